/*
 * Builds two query bars for list windows. TQryFrm shows the chosen product's name and code, one
 * combo box per style group, optional partner and warehouse boxes, a date range with quick-range
 * buttons, and a wrapped scope line summing up the choice. It is placed by hand at fixed
 * coordinates: Init decides which rows show and how wide they are, SetProduct rebuilds the style
 * boxes, and FitRows and FitScopeLine restack the rows; the paths that can change the frame's
 * height emit HeightChanged. TQryFrm3 is laid out by Qt layouts and offers dates, a statistics
 * mode, quick ranges that also pick the mode, and a shop box. Every click handler runs inside
 * RunGuarded, and the query button calls whatever handler Init stored.
 */
#include "core/ui/kit/QryFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MyButton1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The gap kept at panel edges and between a style caption and its combo box.
constexpr int kMargin = 5;
// The least width of TQryFrm3's shop box.
constexpr int kShopBoxWidth = 112;
// Style-row geometry: captions are at least 50 px wide, each style box is 100 px, the first slot
// starts at x 86 (the same x as Edit1), and 21 px are added under the last line of boxes.
constexpr int kMinLabel = 50;
constexpr int kComboWidth = 100;
constexpr int kFirstX = 86;
constexpr int kExtraHeight = 21;

// A boxed frame at a fixed geometry; its children are placed by absolute coordinates, not by
// layouts.
QWidget* MakePanel(QWidget* parent, const QString& name, const QRect& r)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Box);
    p->setGeometry(r);
    return p;
}

// adjustSize runs before the move so that width() is the text's real width, which FitRows and Init
// read to place the next control.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->adjustSize();
    l->move(x, y);
    return l;
}

// The display-only fields of the frame: sky blue, every key refused but Tab and Shift+Tab,
// which still take the focus on to the next control.
class RefuseKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Key presses other than Tab and Backtab are swallowed, and so are input-method events, so no
    // composed text can reach the field; every other event passes through untouched.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        return e->type() == QEvent::InputMethod;
    }
};

// The filter is parented to the edit, so it is destroyed with it; the field's base colour is
// SumRowColor.
QLineEdit* MakeShowEdit(QWidget* parent, const QString& name, const QRect& r)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(r);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, SumRowColor());
    e->setPalette(pal);
    e->installEventFilter(new RefuseKeys(e));
    return e;
}

// Starts at today's date; an empty rectangle suits TQryFrm3, where layouts decide the geometry.
QDateEdit* MakeDate(QWidget* parent, const QString& name, const QRect& r)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setGeometry(r);
    return d;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text, int x, int y)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    r->adjustSize();
    r->move(x, y);
    return r;
}

// Outer edges in the parent's coordinates, used to stack rows 2 px apart.
int Bottom(const QWidget* w) { return w->y() + w->height(); }
int Right(const QWidget* w) { return w->x() + w->width(); }

// What does not fit in its row's width goes on a line of its own below: the warehouse box
// of the product row, the quick ranges of the date row. Then the rows are stacked again
// and the frame takes their height.
void FitRows(TQryFrm* f)
{
    constexpr int kLine = 23;
    // The count of product lines comes from the panel's height: 23 gives 1, and the two-line
    // product panel Init makes (46) gives 2, so a wrapped warehouse box lands on the line after.
    int productLines = std::max(1, f->Panel1->height() / kLine);
    // A narrow one-line row gives the code box what is left of it.
    if (Right(f->Edit2) > f->Panel1->width() - kMargin)
        f->Edit2->resize(std::max(60, f->Panel1->width() - kMargin - f->Edit2->x()), f->Edit2->height());
    // The warehouse caption and box go back to their one-line places on every call, so a box that
    // now fits moves back up.
    f->Label8->move(450, f->Label1->y());
    f->ComboBox2->move(520, f->Edit1->y());
    // A hidden box never wraps. Example: on a 465-wide panel the box spans 520..660, which is past
    // 460, so it moves under the name, to x 86 on the next line, and the panel grows one line.
    if (!f->ComboBox2->isHidden() && Right(f->ComboBox2) > f->Panel1->width() - kMargin) {
        f->Label8->move(f->Label1->x(), f->Label1->y() + productLines * kLine);
        f->ComboBox2->move(f->Edit1->x(), f->Edit1->y() + productLines * kLine);
        ++productLines;
        // A name longer than the whole row: the box ends at the row's end (its list still
        // shows every name whole).
        if (Right(f->ComboBox2) > f->Panel1->width() - kMargin)
            f->ComboBox2->resize(std::max(140, f->Panel1->width() - kMargin - f->ComboBox2->x()), f->ComboBox2->height());
    }
    // The panel's height follows its line count: 1 line is 23 px, 2 lines are 46 px.
    f->Panel1->resize(f->Panel1->width(), productLines * kLine);

    // The quick ranges flow from 8 px after the end date; a wrapped line starts under the start
    // date. The first button never wraps (the x > first test), so a panel that is too narrow
    // cannot add empty lines.
    const int first = Right(f->DateTimePicker3) + 8;
    int x = first, y = 3, dateLines = 1;
    for (QRadioButton* r : {f->RadioButton1, f->RadioButton2, f->RadioButton3, f->RadioButton4, f->RadioButton5,
                            f->RadioButton6}) {
        if (x > first && x + r->width() > f->Panel2->width() - kMargin) {
            x = f->DateTimePicker2->x();
            y += kLine;
            ++dateLines;
        }
        r->move(x, y);
        x += r->width() + 2;
    }
    f->Panel2->resize(f->Panel2->width(), dateLines * kLine);

    // The style row goes under the product row, then each visible row follows 2 px lower, and the
    // frame's height ends at the bottom of the last visible row.
    f->Panel4->move(f->Panel4->x(), Bottom(f->Panel1) + 2);
    QWidget* last = f->Panel4;
    for (QWidget* p : {f->Panel2, f->Panel3})
        if (!p->isHidden()) {
            p->move(p->x(), Bottom(last) + 2);
            last = p;
        }
    f->setFixedSize(f->width(), Bottom(last));
}
} // namespace

// One month back plus a day, so a range that includes both ends spans one month: an end of 15
// March gives 16 February. addMonths clamps to the month's end, so 31 March gives 28 February
// (non-leap), plus a day, 1 March.
QDate QryLastMonthStart(const QDate& end) { return end.addMonths(-1).addDays(1); }

// ---------------------------------------------------------------------------------------
// TQryFrm

TQryFrm::TQryFrm(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QryFrm"));
    KeyboardReach::WalkAsOneBlock(this); // its rows together, beside a tree or over a grid
    // Designer-size starting geometry; Init sizes and stacks everything again.
    resize(798, 95);
    Panel1 = MakePanel(this, QStringLiteral("Panel1"), QRect(0, 0, 793, 23));
    Label1 = MakeLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("商品名称："), 12, 4);
    Edit1 = MakeShowEdit(Panel1, QStringLiteral("Edit1"), QRect(86, 1, 138, 21));
    Label2 = MakeLabel(Panel1, QStringLiteral("Label2"), QStringLiteral("商品编码："), 235, 4);
    Edit2 = MakeShowEdit(Panel1, QStringLiteral("Edit2"), QRect(297, 1, 138, 21));
    Label8 = MakeLabel(Panel1, QStringLiteral("Label8"), QStringLiteral("仓库名称："), 450, 4);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(520, 1, 140, 21);

    Panel4 = MakePanel(this, QStringLiteral("Panel4"), QRect(0, 25, 793, 23));
    Label6 = MakeLabel(Panel4, QStringLiteral("Label6"), QStringLiteral("规格列表："), 12, 4);

    Panel2 = MakePanel(this, QStringLiteral("Panel2"), QRect(0, 50, 793, 23));
    Label7 = MakeLabel(Panel2, QStringLiteral("Label7"), QStringLiteral("客户:"), 420, 4);
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(470, 1, 120, 21);
    Label3 = MakeLabel(Panel2, QStringLiteral("Label3"), QStringLiteral("时间起始段:"), 12, 4);
    DateTimePicker2 = MakeDate(Panel2, QStringLiteral("DateTimePicker2"), QRect(86, 1, 99, 21));
    Label4 = MakeLabel(Panel2, QStringLiteral("Label4"), QStringLiteral("时间结束段:"), 199, 4);
    DateTimePicker3 = MakeDate(Panel2, QStringLiteral("DateTimePicker3"), QRect(277, 1, 121, 21));
    RadioButton1 = MakeRadio(Panel2, QStringLiteral("RadioButton1"), QStringLiteral("自定义"), 600, 3);
    RadioButton2 = MakeRadio(Panel2, QStringLiteral("RadioButton2"), QStringLiteral("最近一月"), 0, 3);
    RadioButton3 = MakeRadio(Panel2, QStringLiteral("RadioButton3"), QStringLiteral("最近10天"), 0, 3);
    RadioButton4 = MakeRadio(Panel2, QStringLiteral("RadioButton4"), QStringLiteral("最近1周"), 0, 3);
    RadioButton5 = MakeRadio(Panel2, QStringLiteral("RadioButton5"), QStringLiteral("最近3天"), 0, 3);
    RadioButton6 = MakeRadio(Panel2, QStringLiteral("RadioButton6"), QStringLiteral("今天"), 0, 3);
    // Puts the radio buttons in a row from x 600 at their adjusted widths; FitRows flows them
    // again after Init.
    int x = 600;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6}) {
        r->move(x, 3);
        x += r->width() + 2;
    }
    // RadioButton1 has no handler: choosing it leaves the dates as they are.
    RadioButton1->setChecked(true);

    Panel3 = MakePanel(this, QStringLiteral("Panel3"), QRect(0, 75, 793, 25));
    Label5 = MakeLabel(Panel3, QStringLiteral("Label5"), QStringLiteral("查询范围："), 12, 5);
    QPalette red = Label5->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label5->setPalette(red);
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Edit3 = new QLabel(Panel3);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // 172 px of the panel stay free, 86 on the left for the caption and 86 on the right for the
    // button: 793 - 172 = 621, so the button sits at 86 + 621 + 6 = 713 and ends at 788.
    Edit3->setGeometry(86, 2, 793 - 172, 21);
    Edit3->setWordWrap(true);
    Edit3->setFrameShape(QFrame::StyledPanel);
    Edit3->setFrameShadow(QFrame::Sunken);
    Edit3->setMargin(1);
    Edit3->setAutoFillBackground(true);
    QPalette scope = Edit3->palette();
    scope.setColor(QPalette::Window, SumRowColor());
    Edit3->setPalette(scope);
    Button1 = new QPushButton(QStringLiteral("查询"), Panel3);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Edit3->x() + Edit3->width() + 6, 1, 75, 23);

    // Maps each quick-range button to its case number in ApplyQuickRange.
    const std::pair<QRadioButton*, int> quick[] = {
        {RadioButton2, 2}, {RadioButton3, 3}, {RadioButton4, 4}, {RadioButton5, 5}, {RadioButton6, 6}};
    for (const auto& [radio, n] : quick)
        connect(radio, &QRadioButton::clicked, this,
                [this, n = n] { RunGuarded(window(), [&] { ApplyQuickRange(n, QDate::currentDate()); }); });
    // Only a date edited by hand gets here; ApplyQuickRange blocks these signals and refreshes the
    // scope text once itself.
    for (QDateEdit* d : {DateTimePicker2, DateTimePicker3})
        connect(d, &QDateEdit::dateChanged, this, [this] { RunGuarded(window(), [this] { UpdateScopeText(); }); });
    // Nothing happens until Init has stored a query handler.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_onQuery)
            RunGuarded(window(), m_onQuery);
    });
    // activated fires only on the user's choice, not on setCurrentIndex, so refilling the box does
    // not call the change callback; when it does fire, the callback gets ComboBox2 as its sender.
    connect(ComboBox2, &QComboBox::activated, this,
            [this] { RunGuarded(window(), [this] { StyleChanged(ComboBox2); }); });
}

TQryFrm::~TQryFrm() = default;

void TQryFrm::Init(Handler onQuery, ChangeCallback onChange, bool dateRow, bool scopeRow, bool twoLineProduct,
                   int width, const QColor& colour, bool client, bool supplier, bool warehouse)
{
    Edit1->clear();
    Edit2->clear();
    m_onQuery = std::move(onQuery);
    m_onChange = std::move(onChange);
    // The flags are stored before ApplyQuickRange, so its UpdateScopeText already knows whether to
    // include the dates.
    m_dateRow = dateRow;
    m_scopeRow = scopeRow;
    m_client = client;
    m_supplier = supplier;
    m_warehouse = warehouse;
    // setChecked emits no clicked signal, so the "today" range is applied directly.
    RadioButton6->setChecked(true);
    ApplyQuickRange(6, QDate::currentDate());

    // Three shapes. With dates: all four rows, 793 wide by default, and a frame 5 px wider. With
    // scope only: 574 wide, and the scope row takes the date row's place. Otherwise: only the
    // product and style rows, 465 wide, and the frame ends at the style row.
    QWidget* bottom = Panel3;
    int frameWidth = 0;
    if (dateRow) {
        const int w = width > 0 ? width : 793;
        Panel2->show();
        Panel3->show();
        for (QWidget* p : {Panel1, Panel2, Panel3, Panel4})
            p->resize(w, p->height());
        frameWidth = w + 5;
    } else if (scopeRow) {
        const int w = width > 0 ? width : 574;
        Panel2->hide();
        Panel3->show();
        for (QWidget* p : {Panel1, Panel3, Panel4})
            p->resize(w, p->height());
        Panel3->move(Panel3->x(), Panel2->y());
        frameWidth = w;
    } else {
        const int w = width > 0 ? width : 465;
        Panel2->hide();
        Panel3->hide();
        for (QWidget* p : {Panel1, Panel4})
            p->resize(w, p->height());
        frameWidth = w + 5;
        bottom = Panel4;
    }
    // The scope text and the button follow the scope row's new width, keeping the same 172 px
    // free.
    Edit3->resize(Panel3->width() - 172, Edit3->height());
    Button1->move(Edit3->x() + Edit3->width() + 6, Button1->y());

    // Name and code are stacked in a 230x46 panel; the frame becomes 235 wide whatever `width`
    // asked for.
    if (twoLineProduct) {
        Panel1->resize(230, 46);
        Label2->move(Label1->x(), Label1->y() + 23);
        Edit2->move(Edit1->x(), Edit1->y() + 23);
        Edit1->resize(113, Edit1->height());
        Edit2->resize(113, Edit2->height());
        Panel4->resize(230, Panel4->height());
        frameWidth = 235;
    } else {
        // Puts back the one-line places, so calling Init again after a two-line layout undoes it.
        Panel1->resize(Panel1->width(), 23);
        Label2->move(235, Label1->y());
        Edit2->move(297, Edit1->y());
        Edit1->resize(138, Edit1->height());
        Edit2->resize(138, Edit2->height());
    }
    // A first stacking; FitRows restacks once the warehouse box and the quick ranges have their
    // final places.
    Panel4->move(Panel4->x(), Bottom(Panel1) + 2);
    if (dateRow)
        Panel2->move(Panel2->x(), Bottom(Panel4) + 2);
    if (scopeRow || dateRow)
        Panel3->move(Panel3->x(), Bottom(dateRow ? Panel2 : Panel4) + 2);
    setFixedSize(frameWidth, Bottom(bottom));

    // The TMyButton1 wrapper around the query button is made once and kept across Init calls.
    if (!m_button)
        m_button.reset(TMyButton1::CreateFromControl(0, Button1));
    // An invalid colour leaves the panels' palettes as they were.
    if (colour.isValid())
        for (QWidget* p : {Panel1, Panel2, Panel3, Panel4}) {
            p->setAutoFillBackground(true);
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window, colour);
            p->setPalette(pal);
        }

    Label8->setVisible(warehouse);
    ComboBox2->setVisible(warehouse);
    // Client and supplier share ComboBox1; client wins when both are set.
    const bool partner = client || supplier;
    Label7->setVisible(partner);
    ComboBox1->setVisible(partner);
    // The date boxes are at least as wide as a date of the display format needs.
    const int dateWidth = DateTimePicker2->sizeHint().width();
    // With a partner box, that box fills x 12..135 of the date row, and the dates shift right from
    // x 140 under shorter captions.
    if (partner) {
        Label3->setText(QStringLiteral("时间段:"));
        Label4->setText(QStringLiteral("至"));
        Label3->adjustSize();
        Label4->adjustSize();
        Label3->move(140, Label3->y());
        // Each control after this one goes at its fixed x or just after the previous control's
        // right edge, whichever is larger, so a wider date format pushes the rest right instead of
        // overlapping them.
        DateTimePicker2->setGeometry(191, DateTimePicker2->y(), std::max(92, dateWidth), DateTimePicker2->height());
        Label4->move(std::max(289, Right(DateTimePicker2) + 6), Label4->y());
        DateTimePicker3->setGeometry(std::max(304, Right(Label4) + 4), DateTimePicker3->y(), std::max(94, dateWidth),
                                     DateTimePicker3->height());
        Label7->setText(client ? QStringLiteral("客户:") : QStringLiteral("供应商:"));
        Label7->adjustSize();
        Label7->move(12, Label7->y());
        // "供应商:" is wider than "客户:": the box starts after the caption and still ends
        // before the period.
        const int comboX = std::max(50, Label7->x() + Label7->width() + 2);
        ComboBox1->setGeometry(comboX, ComboBox1->y(), 135 - comboX, ComboBox1->height());
    } else {
        Label3->setText(QStringLiteral("时间起始段:"));
        Label4->setText(QStringLiteral("时间结束段:"));
        Label3->adjustSize();
        Label4->adjustSize();
        Label3->move(12, Label3->y());
        DateTimePicker2->setGeometry(86, DateTimePicker2->y(), std::max(99, dateWidth), DateTimePicker2->height());
        Label4->move(std::max(199, Right(DateTimePicker2) + 8), Label4->y());
        DateTimePicker3->setGeometry(std::max(277, Right(Label4) + 4), DateTimePicker3->y(), std::max(121, dateWidth),
                                     DateTimePicker3->height());
    }
    FillCombos(); // the warehouse box as wide as its longest name before the rows are fitted
    // The scope line's height is fitted to the texts just set, before FitRows stacks the rows.
    FitScopeLine();
    FitRows(this);
}

// Refills the partner and warehouse boxes from the common lists, each with the fixed first item at
// index 0 and that item selected.
void TQryFrm::FillCombos()
{
    CommonInfo* info = GetCommonInfo();
    auto fill = [](QComboBox* combo, const auto& list) {
        combo->clear();
        combo->addItem(QStringLiteral("所有的"));
        AddRecordsToComboBox(combo, list, [](const auto& r) { return InfoListTraits<std::decay_t<decltype(r)>>::Name(r); });
        combo->setCurrentIndex(0);
    };
    // The partner box is filled only for a client or supplier bar; otherwise it is left untouched.
    if (m_client)
        fill(ComboBox1, info->GetInfoList<ClientInfo>());
    else if (m_supplier)
        fill(ComboBox1, info->GetInfoList<SupplierInfo>());
    if (m_warehouse) {
        fill(ComboBox2, info->GetInfoList<WarehouseInfo>());
        // Wide enough for the longest warehouse name; a box that changed width (a warehouse
        // added or renamed since) may now need a line of its own, or no longer.
        const int before = ComboBox2->width();
        ComboBox2->resize(std::max(140, ComboWidthForItems(ComboBox2)), ComboBox2->height());
        // The rows are refitted only when the warehouse box's width changed, and HeightChanged is
        // emitted only when the frame's height did.
        if (ComboBox2->width() != before) {
            const int height = this->height();
            FitRows(this);
            if (this->height() != height)
                emit HeightChanged();
        }
    }
}

// Each getter gives -1 when its box is not in use; the supplier id also needs m_client false,
// because both share ComboBox1.
qint64 TQryFrm::GetSelClientId() const { return m_client ? GetComboId(ComboBox1) : -1; }
qint64 TQryFrm::GetSelSupplierId() const { return m_supplier && !m_client ? GetComboId(ComboBox1) : -1; }
qint64 TQryFrm::GetSelWarehouseId() const { return m_warehouse ? GetComboId(ComboBox2) : -1; }

// Deletes the style captions and boxes, which are children of Panel4; their signal connections go
// with them.
void TQryFrm::Clear()
{
    qDeleteAll(m_styleLabels);
    qDeleteAll(m_styleCombos);
    m_styleLabels.clear();
    m_styleCombos.clear();
}

// `n` < 0 means no earlier choice: each box selects its first item. Otherwise the last of the
// first `n` entries of `ids` matching the group's id picks the value id at the same place in
// `valueIds`; with no match or an unknown value, the box is left unselected (-1).
void TQryFrm::SetProduct(const PdtDefineInfo* node, bool withAll, const QList<int>& ids, const QList<int>& valueIds,
                         int n)
{
    m_withAll = withAll;
    Clear();
    // No product: the style boxes are gone and the scope text says so, but the frame's height is
    // left as it was.
    if (!node) {
        m_node.reset();
        Edit1->clear();
        Edit2->clear();
        UpdateScopeText();
        return;
    }
    m_node = *node;
    Edit1->setText(node->Pdt_Name);
    Edit2->setText(node->PdtCode);
    int lineTop = 1;
    const QList<StyleInfo> groups = node->Styles ? *node->Styles : QList<StyleInfo>();
    if (!groups.isEmpty()) {
        CommonInfo* info = GetCommonInfo();
        const QList<StyleInfo>& allGroups = info->GetStyleList();
        const QList<StyleAttrInfo>& values = info->GetStyleAttrList();
        int labelWidth = kMinLabel;
        for (const StyleInfo& g : groups) {
            // The name from the common style list wins when its id matches; otherwise the node's
            // own name stays.
            QString name = g.StyleName;
            for (const StyleInfo& s : allGroups)
                if (s.Id == g.Id)
                    name = s.StyleName;
            auto* label = new QLabel(name + QStringLiteral(":"), Panel4);
            label->adjustSize();
            // Every caption shares the widest caption's width (at least 50 px), so the boxes of
            // each line align.
            labelWidth = std::max(labelWidth, label->width());
            auto* combo = new QComboBox(Panel4);
            combo->setObjectName(QStringLiteral("StyleCombo%1").arg(m_styleCombos.size()));
            int sel = -1;
            for (int k = 0; k < n && k < ids.size(); ++k)
                if (ids.at(k) == g.Id)
                    sel = k;
            // The leading catch-all item that GetStyleIds reports as -1.
            if (withAll)
                combo->addItem(QStringLiteral("不限"));
            for (const StyleAttrInfo& v : values)
                if (v.StyleId == g.Id)
                    combo->addItem(v.ItemName, QVariant::fromValue<qint64>(v.Id));
            if (n < 0)
                combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
            else if (sel < 0 || sel >= valueIds.size() || !SelectComboId(combo, valueIds.at(sel)))
                combo->setCurrentIndex(-1);
            connect(combo, &QComboBox::activated, this,
                    [this, combo] { RunGuarded(window(), [&] { StyleChanged(combo); }); });
            m_styleLabels << label;
            m_styleCombos << combo;
        }
        // Flow layout with slots of 10 + labelWidth + 100 px. With labelWidth 50 on a 465-wide
        // row: slot ends at 246 and 406 fit, and a third (ending at 566) wraps to x 86 one box
        // height + 1 lower. The box sits at x + 5 + labelWidth, with its caption right-aligned 5
        // px before it.
        int x = kFirstX;
        for (int i = 0; i < m_styleCombos.size(); ++i) {
            QComboBox* combo = m_styleCombos.at(i);
            QLabel* label = m_styleLabels.at(i);
            if (Panel4->width() < 2 * kMargin + x + labelWidth + kComboWidth) {
                x = kFirstX;
                lineTop += m_styleCombos.first()->sizeHint().height() + 1;
            }
            combo->setGeometry(x + kMargin + labelWidth, lineTop, kComboWidth, combo->sizeHint().height());
            label->move(combo->x() - kMargin - label->width(), lineTop + 3);
            x += 2 * kMargin + labelWidth + kComboWidth;
            label->show();
            combo->show();
        }
    }
    // With no style groups, lineTop stays 1: the row is 23 px and its panel 25 px.
    const int rowHeight = lineTop + 1 + kExtraHeight;
    Panel4->resize(Panel4->width(), rowHeight + 2);
    // Sums the rows and their 2-px gaps without calling FitRows, so a wrapped warehouse box's
    // extra line is not restacked here.
    int h = Panel1->height() + Panel4->height() + 4;
    if (m_dateRow) {
        Panel2->move(Panel2->x(), Bottom(Panel4) + 2);
        h += Panel2->height() + 2;
    }
    if (m_scopeRow || m_dateRow) {
        Panel3->move(Panel3->x(), Bottom(m_dateRow ? Panel2 : Panel4) + 2);
        h += Panel3->height();
    }
    setFixedSize(width(), h);
    emit HeightChanged();
    UpdateScopeText();
}

// One entry per style box, in order: "-1" for no selection or for the leading catch-all item,
// otherwise the selected value's id.
QStringList TQryFrm::GetStyleIds() const
{
    QStringList out;
    for (QComboBox* c : m_styleCombos) {
        if (c->currentIndex() < 0 || (m_withAll && c->currentIndex() == 0))
            out << QStringLiteral("-1");
        else
            out << QString::number(GetComboId(c));
    }
    return out;
}

QString TQryFrm::GetStyleString() const
{
    // No product, or one without style groups, gives an empty string.
    if (!m_node || !m_node->Styles)
        return {};
    return BuildStyleIdValueString(*m_node->Styles, GetStyleIds());
}

QString TQryFrm::GetStyleStringName() const
{
    if (!m_node || !m_node->Styles)
        return {};
    QStringList names;
    // An unselected box contributes a single space in place of its value's name.
    for (QComboBox* c : m_styleCombos)
        names << (c->currentIndex() < 0 ? QStringLiteral(" ") : c->currentText());
    return BuildStyleNamePath(*m_node->Styles, names);
}

QString TQryFrm::GetStyleStringNameAll() const
{
    if (!m_node || !m_node->Styles)
        return {};
    QStringList names;
    for (QComboBox* c : m_styleCombos)
        names << c->currentText();
    return BuildStyleDashString(*m_node->Styles, names);
}

// Names the first group whose box has no real values (its count without the catch-all item is 0),
// with the caption's trailing colon dropped; otherwise it reports any box still unselected, and
// gives an empty string when all is well.
QString TQryFrm::StyleChoiceProblem() const
{
    for (int i = 0; i < m_styleCombos.size(); ++i)
        if (m_styleCombos.at(i)->count() - (m_withAll ? 1 : 0) <= 0) {
            QString group = m_styleLabels.at(i)->text();
            if (group.endsWith(QLatin1Char(':')))
                group.chop(1);
            return QStringLiteral("规格组\"%1\"中还没有规格,请先在\"商品规格管理\"中为它添加规格!").arg(group);
        }
    return IsStyleIncomplete() ? QStringLiteral("还有规格未选!") : QString();
}

bool TQryFrm::IsStyleIncomplete() const
{
    for (QComboBox* c : m_styleCombos)
        if (c->currentIndex() < 0)
            return true;
    return false;
}

// No product means any product; otherwise the filter takes the node's sort flag, codes and style
// group ids.
PdtFilterNode TQryFrm::FilterNode() const
{
    PdtFilterNode f;
    if (!m_node) {
        f.Any = true;
        return f;
    }
    f.SortFlg = m_node->SortFlg;
    f.QryCode = m_node->QryCode;
    f.PdtCode = m_node->PdtCode;
    if (m_node->Styles)
        for (const StyleInfo& s : *m_node->Styles)
            f.StyleIds << s.Id;
    return f;
}

QDate TQryFrm::StartDate() const { return DateTimePicker2->date(); }
QDate TQryFrm::EndDate() const { return DateTimePicker3->date(); }

void TQryFrm::UpdateScopeText()
{
    QString text = QStringLiteral(" 商品选择范围[");
    // SortFlg marks the node as a category, which the text shows with a suffix after its name.
    if (!m_node)
        text += QStringLiteral("所有分类]");
    else if (m_node->SortFlg)
        text += m_node->Pdt_Name + QStringLiteral(" 类]");
    else
        text += m_node->Pdt_Name + QStringLiteral("]");
    if (m_dateRow) {
        const QLocale locale; // the program's: Chinese dates
        text += QStringLiteral(" 时间段[") + locale.toString(StartDate(), QLocale::ShortFormat) + QStringLiteral("至")
              + locale.toString(EndDate(), QLocale::ShortFormat) + QStringLiteral("]");
    }
    text += QStringLiteral(" 商品规格[");
    if (m_styleCombos.isEmpty()) {
        text += QStringLiteral("不限]");
    } else {
        for (int i = 0; i < m_styleCombos.size(); ++i)
            text += m_styleLabels.at(i)->text() + m_styleCombos.at(i)->currentText() + QStringLiteral(" ");
        text += QStringLiteral("]");
    }
    Edit3->setText(text);
    FitScopeLine();
}

void TQryFrm::FitScopeLine()
{
    // The word-wrapped label's height for its width, never under 21 px; the scope row is 4 px
    // taller than the label.
    const int need = std::max(21, Edit3->heightForWidth(Edit3->width()));
    // Unchanged height: returns early, so typing or picking a date emits no HeightChanged.
    if (need == Edit3->height())
        return;
    Edit3->resize(Edit3->width(), need);
    Panel3->resize(Panel3->width(), need + 4);
    // When shown, the scope row is always the bottom row in every Init layout, so the frame ends
    // at its bottom.
    if (!Panel3->isHidden()) {
        setFixedSize(width(), Bottom(Panel3));
        emit HeightChanged();
    }
}

// Both the style boxes and the warehouse box come here: the scope text is updated first, then the
// host's callback gets the box.
void TQryFrm::StyleChanged(QObject* sender)
{
    UpdateScopeText();
    if (m_onChange)
        m_onChange(sender);
}

void TQryFrm::ApplyQuickRange(int radio, const QDate& today)
{
    // Blocking both date edits keeps each setDate from calling UpdateScopeText; one call at the
    // end is enough.
    const QSignalBlocker block(DateTimePicker2);
    const QSignalBlocker block3(DateTimePicker3);
    DateTimePicker3->setDate(today);
    switch (radio) {
    case 2: DateTimePicker2->setDate(QryLastMonthStart(today)); break;
    // Ranges include both ends: -9 days covers 10 days, so 20 May gives 11 May. Any case not
    // listed sets only the end date.
    case 3: DateTimePicker2->setDate(today.addDays(-9)); break;
    case 4: DateTimePicker2->setDate(today.addDays(-6)); break;
    case 5: DateTimePicker2->setDate(today.addDays(-2)); break;
    case 6: DateTimePicker2->setDate(today); break;
    default: break;
    }
    UpdateScopeText();
}

// ---------------------------------------------------------------------------------------
// TQryFrm3

TQryFrm3::TQryFrm3(QWidget* parent) : QFrame(parent)
{
    // Laid out by Qt's layouts at the font in use: the frame's size hint is what its three
    // parts need side by side (dates, mode and query; quick ranges; shop), so a host's layout
    // gives it its whole height and the host window is at least as wide as the frame.
    setObjectName(QStringLiteral("QryFrm3"));
    // Fixed vertical policy: a host layout gives the frame exactly its hinted height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 0, 2, 2);
    row->setSpacing(4);

    auto* box1 = new QGroupBox(Panel1);
    box1->setObjectName(QStringLiteral("GroupBox1"));
    // Two lines: the dates and the query button, then the statistics mode.
    auto* g1 = new QVBoxLayout(box1);
    g1->setContentsMargins(6, 4, 6, 4);
    g1->setSpacing(4);
    auto* dates = new QHBoxLayout;
    dates->addWidget(MakeLabel(box1, QStringLiteral("Label1"), QStringLiteral("时间起始段："), 0, 0));
    DateTimePicker1 = MakeDate(box1, QStringLiteral("DateTimePicker1"), QRect());
    dates->addWidget(DateTimePicker1);
    dates->addSpacing(6);
    dates->addWidget(MakeLabel(box1, QStringLiteral("Label2"), QStringLiteral("时间结束段："), 0, 0));
    DateTimePicker2 = MakeDate(box1, QStringLiteral("DateTimePicker2"), QRect());
    dates->addWidget(DateTimePicker2);
    dates->addSpacing(6);
    Button1 = new QPushButton(QStringLiteral("查询"), box1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The button is as wide as its text plus 16 px, at least 50 px, and 25 px high.
    Button1->setFixedSize(std::max(50, Button1->fontMetrics().horizontalAdvance(Button1->text()) + 16), 25);
    dates->addWidget(Button1);
    dates->addStretch(1);
    g1->addLayout(dates);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    modes->addWidget(MakeLabel(box1, QStringLiteral("Label4"), QStringLiteral("统计方式："), 0, 0));
    RadioButton1 = MakeRadio(box1, QStringLiteral("RadioButton1"), QStringLiteral("按每笔统计"), 0, 0);
    RadioButton2 = MakeRadio(box1, QStringLiteral("RadioButton2"), QStringLiteral("按每天统计"), 0, 0);
    RadioButton3 = MakeRadio(box1, QStringLiteral("RadioButton3"), QStringLiteral("按每月统计"), 0, 0);
    RadioButton13 = MakeRadio(box1, QStringLiteral("RadioButton13"), QStringLiteral("按每年统计"), 0, 0);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton13})
        modes->addWidget(r);
    modes->addStretch(1);
    g1->addLayout(modes);
    row->addWidget(box1);

    auto* box2 = new QGroupBox(Panel1);
    box2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QGridLayout(box2);
    g2->setContentsMargins(6, 4, 6, 4);
    g2->setVerticalSpacing(2);
    g2->addWidget(MakeLabel(box2, QStringLiteral("Label3"), QStringLiteral("时间范围："), 0, 0), 0, 0);
    RadioButton4 = MakeRadio(box2, QStringLiteral("RadioButton4"), QStringLiteral("自定义"), 0, 0);
    RadioButton5 = MakeRadio(box2, QStringLiteral("RadioButton5"), QStringLiteral("今天"), 0, 0);
    RadioButton6 = MakeRadio(box2, QStringLiteral("RadioButton6"), QStringLiteral("近3天"), 0, 0);
    RadioButton7 = MakeRadio(box2, QStringLiteral("RadioButton7"), QStringLiteral("近一周"), 0, 0);
    RadioButton8 = MakeRadio(box2, QStringLiteral("RadioButton8"), QStringLiteral("近10天"), 0, 0);
    RadioButton9 = MakeRadio(box2, QStringLiteral("RadioButton9"), QStringLiteral("近一个月"), 0, 0);
    RadioButton10 = MakeRadio(box2, QStringLiteral("RadioButton10"), QStringLiteral("今年所有月份"), 0, 0);
    RadioButton11 = MakeRadio(box2, QStringLiteral("RadioButton11"), QStringLiteral("去年所有月份"), 0, 0);
    RadioButton12 = MakeRadio(box2, QStringLiteral("RadioButton12"), QStringLiteral("所有年份"), 0, 0);
    g2->addWidget(RadioButton4, 0, 1);
    g2->addWidget(RadioButton5, 0, 2);
    g2->addWidget(RadioButton6, 0, 3);
    g2->addWidget(RadioButton7, 1, 0);
    g2->addWidget(RadioButton8, 1, 1);
    g2->addWidget(RadioButton9, 1, 2);
    g2->addWidget(RadioButton10, 2, 0);
    g2->addWidget(RadioButton11, 2, 1);
    // The last range button spans columns 2 and 3.
    g2->addWidget(RadioButton12, 2, 2, 1, 2);
    row->addWidget(box2);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    static_cast<QFrame*>(Panel2)->setFrameShape(QFrame::Box);
    auto* shop = new QVBoxLayout(Panel2);
    shop->setContentsMargins(6, 6, 6, 6);
    shop->addWidget(MakeLabel(Panel2, QStringLiteral("Label5"), QStringLiteral("统计店铺"), 0, 0));
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(kShopBoxWidth);
    shop->addWidget(ComboBox1);
    shop->addStretch(1);
    row->addWidget(Panel2);
    // The stretch keeps the three parts packed on the left when the frame is wider.
    row->addStretch(1);

    // The mode radio buttons and the range radio buttons are two separate groups.
    const std::pair<QRadioButton*, int> quick[] = {{RadioButton5, 5},  {RadioButton6, 6},   {RadioButton7, 7},
                                                   {RadioButton8, 8},  {RadioButton9, 9},   {RadioButton10, 10},
                                                   {RadioButton11, 11}, {RadioButton12, 12}};
    // RadioButton4 has no handler: the dates stay as typed.
    for (const auto& [radio, n] : quick)
        connect(radio, &QRadioButton::clicked, this,
                [this, n = n] { RunGuarded(window(), [&] { ApplyQuickRange(n, QDate::currentDate()); }); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_onQuery)
            RunGuarded(window(), m_onQuery);
    });
}

TQryFrm3::~TQryFrm3() = default;

// Resets the bar: dates to today, mode per record, range today, shop box refilled with the fixed
// first item selected and widened to its longest name (at least 112 px).
void TQryFrm3::Init(std::function<void()> onQuery)
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    m_onQuery = std::move(onQuery);
    if (!m_button)
        m_button.reset(TMyButton1::CreateFromControl(0, Button1));
    RadioButton1->setChecked(true);
    RadioButton5->setChecked(true);
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("所有的"));
    AddRecordsToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<ShopInfo>(), [](const ShopInfo& s) { return s.Name; });
    ComboBox1->setCurrentIndex(0);
    FitComboToItems(ComboBox1, kShopBoxWidth);
}

qint64 TQryFrm3::GetSelShopId() const { return GetComboId(ComboBox1); }

// 0 to 3, from per record to per year; 0 also when RadioButton1 or no mode button is checked.
int TQryFrm3::Mode() const
{
    if (RadioButton2->isChecked())
        return 1;
    if (RadioButton3->isChecked())
        return 2;
    if (RadioButton13->isChecked())
        return 3;
    return 0;
}

void TQryFrm3::ApplyQuickRange(int radio, const QDate& today)
{
    // Cases 6 to 9 end today and switch to the daily mode; case 5 is today with the per-record
    // mode; any unlisted number returns without changing anything.
    QDate start = today;
    QDate end = today;
    QRadioButton* mode = RadioButton2;
    switch (radio) {
    case 5: mode = RadioButton1; break;
    case 6: start = today.addDays(-2); break;
    case 7: start = today.addDays(-6); break;
    case 8: start = today.addDays(-9); break;
    // A plain month back, without the extra day QryLastMonthStart adds: 15 March gives 15
    // February.
    case 9: start = today.addMonths(-1); break;
    case 10:
        start = QDate(today.year(), 1, 1);
        end = QDate(today.year(), 12, 31);
        mode = RadioButton3;
        break;
    case 11:
        start = QDate(today.year() - 1, 1, 1);
        end = QDate(today.year() - 1, 12, 31);
        mode = RadioButton3;
        break;
    case 12:
        start = QDate(1900, 1, 1);
        // The fixed span 1900..2100 stands for every year, counted per year.
        end = QDate(2100, 12, 31);
        mode = RadioButton13;
        break;
    default: return;
    }
    DateTimePicker1->setDate(start);
    DateTimePicker2->setDate(end);
    mode->setChecked(true);
}
