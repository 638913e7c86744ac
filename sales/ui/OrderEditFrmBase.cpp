/*
 * Provides the common part of the order entry windows: the head fields, the money panel, the lines
 * panel with quick add, and the save, abandon and print buttons. A subclass supplies the
 * OrderEditKind (labels, report, counter, id column) and the virtual steps this code calls:
 * loading, line editing, saving and refusal texts. ShowOrder runs PrepareOrder, which fills the
 * boxes and, for a new order, draws a number. RunModal follows, and FormShow then sets editability
 * by Mode (0 new, 2 state change, 3 view) and fills the fields. Edits set Changed. Every close
 * passes through done and ClosePath, which asks whether to save, saves in the mode's way, or gives
 * a new order's number back. CloseAnswer carries the answer between Button4Click and ClosePath: 6
 * yes, 7 no, 2 cancel.
 */
#include "sales/ui/OrderEditFrmBase.h"

#include "core/AppError.h"
#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/HolderLock.h"
#include "core/IniFile.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/Theme.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "partners/ShopDao.h"
#include "partners/WarehouseDao.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ReportText.h"
#include "platform/report/ui/ReportOutput.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "sales/OrderDao.h"
#include "sales/ui/QuickAddProduct.h"
#include "sales/ui/OrderLinesModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

// Only the head fields shared by every kind are made here. The money and lines panels come from
// BuildMoney and BuildLines, which the subclass calls before FinishBuilding.
TOrderEditFrmBase::TOrderEditFrmBase(const QString& name, const QString& title, OrderEditKind kind, QWidget* parent)
    : FrmBase(name, title, parent), m_kind(std::move(kind))
{
    // Edit1 shows the order number and is never typed into.
    Edit1 = Field(this, QStringLiteral("Edit1"), true);
    DateTimePicker1 = new QDateTimeEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox2 = Box(this, QStringLiteral("ComboBox2"));
    ComboBox3 = Box(this, QStringLiteral("ComboBox3"));
    ComboBox4 = Box(this, QStringLiteral("ComboBox4"));
    ComboBox5 = Box(this, QStringLiteral("ComboBox5"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(48);
    Memo1->setTabChangesFocus(true); // Tab moves on, as in every field of the window
}

// A read-only field goes through SetReadOnly so that its look matches the fields switched later in
// FormShow.
QLineEdit* TOrderEditFrmBase::Field(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (readOnly)
        SetReadOnly(e, true);
    return e;
}

QComboBox* TOrderEditFrmBase::Box(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// The object name is set only when one is given. Plain captions stay unnamed.
QLabel* TOrderEditFrmBase::Caption(QWidget* parent, const QString& text, const QString& name)
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLabel* TOrderEditFrmBase::SectionHeader(QWidget* parent, const QString& text, const QString& name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // Without autoFillBackground the label would not paint the Window colour set below.
    l->setAutoFillBackground(true);
    l->setContentsMargins(6, 2, 6, 2);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, Theme::SkyBlue());
    // Dark enough a red to be read on sky blue.
    pal.setColor(QPalette::WindowText, QColor(150, 0, 0));
    l->setPalette(pal);
    return l;
}

void TOrderEditFrmBase::SetReadOnly(QLineEdit* e, bool readOnly)
{
    e->setReadOnly(readOnly);
    Theme::SetReadOnlyLook(e, readOnly);
}

void TOrderEditFrmBase::ShowButton(QPushButton* button, bool shown) { button->setVisible(shown); }

// Each message of the window goes through the guarded message service.
void TOrderEditFrmBase::Say(const QString& text) { Msg().ShowMessageGuarded(this, text); }

// After the message, the keyboard goes to the field the refusal names, but only when such a field
// exists and is enabled.
void TOrderEditFrmBase::Refuse(const QString& text)
{
    Say(text);
    if (QWidget* field = FieldOfRefusal(text); field && field->isEnabled())
        TakeKeyboardBack(this, field);
}

// A refusal text is matched exactly against "请选择X!" and "请先选择X!" for each of the four labels. For
// example, "请选择来源!" gives ComboBox2. Any other text gives null.
QWidget* TOrderEditFrmBase::FieldOfRefusal(const QString& refusal) const
{
    const std::pair<QString, QComboBox*> boxes[] = {
        {m_kind.warehouseLabel, ComboBox3}, {QStringLiteral("来源"), ComboBox2},
        {QStringLiteral("经手人"), ComboBox4}, {QStringLiteral("操作员"), ComboBox5},
    };
    for (const auto& [label, box] : boxes)
        if (refusal == QStringLiteral("请选择%1!").arg(label) || refusal == QStringLiteral("请先选择%1!").arg(label))
            return box;
    return nullptr;
}

// Four caption and field pairs go on each row. Cell i goes to row firstRow + i/4, with its caption
// in column (i%4)*2 and its field in the next column. For example, i = 5 with firstRow 1 lands in
// row 2, columns 2 and 3.
void TOrderEditFrmBase::PlaceCells(QGridLayout* g, QWidget* panel, const QList<std::pair<QString, QWidget*>>& cells,
                                   int firstRow)
{
    for (int i = 0; i < cells.size(); ++i) {
        g->addWidget(Caption(panel, cells[i].first), firstRow + i / 4, (i % 4) * 2);
        g->addWidget(cells[i].second, firstRow + i / 4, (i % 4) * 2 + 1);
    }
}

QWidget* TOrderEditFrmBase::BuildMoney(const QString& paid, const QString& owed)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel3"));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    // Edit2, Edit5 and Edit7 are read-only because they are computed. Edit3, Edit4 and Edit6 are
    // typed and take only decimals.
    Edit2 = Field(panel, QStringLiteral("Edit2"), true);
    Edit3 = Field(panel, QStringLiteral("Edit3"));
    Edit4 = Field(panel, QStringLiteral("Edit4"));
    Edit5 = Field(panel, QStringLiteral("Edit5"), true);
    Edit6 = Field(panel, QStringLiteral("Edit6"));
    Edit7 = Field(panel, QStringLiteral("Edit7"), true);
    for (QLineEdit* e : {Edit3, Edit4, Edit6})
        InstallKeyFilter(e, KeyFilterKind::Decimal);
    Label10 = Caption(panel, paid, QStringLiteral("Label10"));
    const QList<std::pair<QWidget*, QLineEdit*>> cells = {
        {Caption(panel, QStringLiteral("订单总价")), Edit2}, {Caption(panel, QStringLiteral("优惠")), Edit3},
        {Caption(panel, QStringLiteral("其他支付")), Edit4}, {Caption(panel, QStringLiteral("总额")), Edit5},
        {Label10, Edit6}, {Caption(panel, owed), Edit7},
    };
    for (const auto& [label, edit] : cells) {
        h->addWidget(label);
        h->addWidget(edit);
    }
    return panel;
}

// The names in QuickBarNames become the object names of the quick-add widgets. A price box is made
// only when names.price is not empty, so m_quickPrice can stay null, and IsQuickBox and FormShow
// check for that.
QWidget* TOrderEditFrmBase::BuildLines(const QuickBarNames& names)
{
    auto* panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    // A bar of its own height beside the line tools; the whole row where they are hidden.
    top->addWidget(SectionHeader(panel, QStringLiteral("商品列表"), QStringLiteral("Panel7")), 0, Qt::AlignVCenter);
    m_lineTools = new QWidget(panel);
    m_lineTools->setObjectName(QStringLiteral("Panel10"));
    auto* bar = new QHBoxLayout(m_lineTools);
    bar->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* buttons = AddButtonRow(bar);
    AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("添加"), [this] { Button1Click(); }, 60, 24);
    AddButton(buttons, QStringLiteral("Button2"), QStringLiteral("修改"), [this] { Button2Click(); }, 60, 24);
    AddButton(buttons, QStringLiteral("Button3"), QStringLiteral("删除"), [this] { Button3Click(); }, 60, 24);
    m_quickLabel = Caption(m_lineTools, QStringLiteral("   商品编号"), names.label);
    m_quickCode = Field(m_lineTools, names.code);
    m_quickCount = Field(m_lineTools, names.count);
    m_quickCount->setMaximumWidth(50);
    InstallKeyFilter(m_quickCount, KeyFilterKind::Decimal);
    // Numpad + and - step the quantity: they are never typed into the quick-add boxes.
    InstallKeypadCommandFilter(m_quickCode);
    // The quantity takes no sign from the main keys either: it is never made negative by
    // typing, as at the till.
    InstallKeypadCommandFilter(m_quickCount, true);
    bar->addWidget(m_quickLabel);
    bar->addWidget(m_quickCode);
    bar->addWidget(Caption(m_lineTools, QStringLiteral("数量")));
    bar->addWidget(m_quickCount);
    if (!names.price.isEmpty()) {
        m_quickPrice = Field(m_lineTools, names.price);
        m_quickPrice->setMaximumWidth(60);
        InstallKeyFilter(m_quickPrice, KeyFilterKind::Decimal);
        InstallKeypadCommandFilter(m_quickPrice);
        bar->addWidget(Caption(m_lineTools, QStringLiteral("单价")));
        bar->addWidget(m_quickPrice);
    }
    ComboBox7 = Box(m_lineTools, QStringLiteral("ComboBox7"));
    ComboBox7->addItems({QStringLiteral("商品编号输入"), QStringLiteral("商品条形码输入")});
    bar->addWidget(ComboBox7);
    AddButton(bar, names.button, QStringLiteral("添加"), [this] { QuickAddItem(); }, 60, 24);
    top->addWidget(m_lineTools, 1);
    v->addLayout(top);

    // The grid is read-only. Lines change only through the buttons, quick add and the keys handled
    // in HookKey.
    DBGrid1 = new QTableView(panel);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(LineModel());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setTabKeyNavigation(false); // Tab leaves the lines; the arrow keys walk them
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumSize(720, 220);
    // A code typed while the lines have the keyboard goes into the quick-add box.
    KeyboardReach::TypeIntoField(DBGrid1, m_quickCode);
    // Widths are given for the first nine columns. The c < 9 test keeps the index inside this
    // array when the model has more columns.
    static const int widths[] = {30, 55, 120, 110, 40, 40, 40, 40, 125};
    for (int c = 0; c < LineModel()->columnCount(); ++c) {
        // Every column from OrderLineCol::IsSum on is hidden from the grid.
        DBGrid1->setColumnHidden(c, c >= OrderLineCol::IsSum);
        if (c < 9)
            DBGrid1->setColumnWidth(c, widths[c]);
    }
    // Every change of the lines may bring a longer name or style: the columns follow.
    const auto fit = [this] { FitGridColumns(DBGrid1); };
    connect(LineModel(), &QAbstractItemModel::modelReset, DBGrid1, fit);
    connect(LineModel(), &QAbstractItemModel::rowsInserted, DBGrid1, fit);
    connect(LineModel(), &QAbstractItemModel::dataChanged, DBGrid1, fit);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(DBGrid1, 1);
    auto* help = Caption(panel, QStringLiteral("快速添加快捷键\n\n回车：快速添加\n小键盘+:增加数量\n小键盘-:减少数量\nDelete:删除项目"),
                         QStringLiteral("Panel9"));
    help->setFixedWidth(122);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_keyHelp = help;
    gridRow->addWidget(help);
    v->addLayout(gridRow);
    return panel;
}

// This must run after BuildMoney and BuildLines, because it connects Edit2 to Edit7, m_quickCount
// and ComboBox7, which are made there.
void TOrderEditFrmBase::FinishBuilding()
{
    QHBoxLayout* row = AddButtonRow();
    Button4 = AddButton(row, QStringLiteral("Button4"), QStringLiteral("保存订单"), [this] { Button4Click(); }, 110);
    Button5 = AddButton(row, QStringLiteral("Button5"), QStringLiteral("放弃保存返回"), [this] { Button5Click(); }, 110);
    Button6 = AddButton(row, QStringLiteral("Button6"), QStringLiteral("打印单据"), [this] { Button6Click(); }, 110);
    // Viewing has no save button: its place stays, so the other two never move.
    QSizePolicy keepPlace = Button4->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Button4->setSizePolicy(keepPlace);
    // Enter belongs to the quick add, never to a button of the window.
    SetDefaultButton(nullptr);

    // The total and the owed amount only mark the order changed. Edit2 to Edit4 also recompute the
    // total, and Edit6 runs PaidEdited.
    for (QLineEdit* e : {Edit5, Edit7})
        connect(e, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { MarkChanged(); });
    for (QComboBox* c : {ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    connect(DateTimePicker1, &QDateTimeEdit::dateTimeChanged, this, [this] { MarkChanged(); });
    for (QLineEdit* e : {Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, Guarded(this, [this] {
                    UpdateTotal();
                    MarkChanged();
                }));
    connect(Edit6, &QLineEdit::textChanged, this, Guarded(this, [this] {
                PaidEdited();
                MarkChanged();
            }));
    // Text that is not a number gives 0. An empty box gives 0, not 1.
    connect(m_quickCount, &QLineEdit::textChanged, this,
            [this] { QuickCount = TextToNumber(m_quickCount->text(), 0); });
    // Every key the hook catches for the window goes to HookKey with the widget it was meant for.
    new WindowKeyHook(this, [this](QWidget* target, const QKeyEvent& key) { HookKey(target, key); });
    connect(ComboBox7, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_quickLabel->setText(i == 1 ? QStringLiteral("商品条形码") : QStringLiteral("   商品编号"));
    });
    FixSize();
}

// The size is measured with the editing parts and the save button shown, the largest layout.
// expandedTo keeps the largest size seen so far, so the fixed window never shrinks from one order
// to the next, and hiding parts in FormShow does not change it.
void TOrderEditFrmBase::FixSize()
{
    ShowEditingParts(true);
    ShowButton(Button4, true);
    Outer()->invalidate();
    Outer()->activate();
    m_fixedSize = sizeHint().expandedTo(m_fixedSize);
    setFixedSize(m_fixedSize);
}

void TOrderEditFrmBase::PrepareOrder(int mode, const QAbstractItemView* grid)
{
    // A number drawn by an earlier PrepareOrder that was never shown goes back first, so a reused
    // window holds at most one drawn number.
    GiveBackUnshownNumber();
    Saved = false;
    // Throwing here reaches the Guard in ShowOrder, which then opens no window.
    if (!ModeOffered(mode))
        throw AppError(QStringLiteral("此订单操作尚未提供。"));
    // A new order's number is held while it is entered: without a lock of its own on the
    // data file other programs would take it for left over and give it back, lines and all.
    if (mode == 0 && HolderLock::Mine() == 0)
        throw AppError(HolderLock::NoLockText(QStringLiteral("不能新建订单")));
    ForgetStoredOrder();
    if (mode != 0) {
        // A null grid, or one without a current row, refuses every mode except 0.
        const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
        if (!current.isValid())
            throw AppError(QStringLiteral("请先选择一个订单!"));
        // The order id is read from the current row's column m_kind.idColumn, whichever column the
        // cursor is on.
        const int id = current.sibling(current.row(), m_kind.idColumn).data().toInt();
        if (!LoadStoredOrder(id))
            throw AppError(QStringLiteral("此订单已不存在,请刷新订单列表!"));
    }
    Mode = mode;
    // The result stays Rejected unless a later step sets another.
    setResult(QDialog::Rejected);
    CommonInfo* ci = GetCommonInfo();
    // Without login information -1 is passed as the current user.
    const qint64 me = ci->LoginInfo ? ci->LoginInfo->UserId : -1;
    ComboBox3->clear();
    AddWarehousesToComboBox(ComboBox3, ci->GetInfoList<WarehouseInfo>());
    FillSysUserCombo(ComboBox4, ci->GetInfoList<SysUserInfo>(), false, me);
    FillSysUserCombo(ComboBox5, ci->GetInfoList<SysUserInfo>(), false, me);
    FillCodeCombo(ComboBox2, ci->GetCodeList(CodeListIndex::ComeFrom), false);
    FillKindBoxes();
    // The boxes may hold longer names than before.
    FixSize();
    // Last: nothing after it can fail and leave its number drawn.
    if (mode == 0)
        BeginNewOrder();
}

void TOrderEditFrmBase::ShowOrder(int mode, const QAbstractItemView* grid)
{
    // A new order that cannot be started opens no window, as one that cannot be read.
    if (!Guard([&] { PrepareOrder(mode, grid); }, QStringLiteral("打开订单失败: ")))
        return;
    // On return, a number drawn in PrepareOrder but not taken over by StartNewOrder is given back.
    // This happens only when the new order was never shown.
    RunModal(this);
    GiveBackUnshownNumber();
}

void TOrderEditFrmBase::FormShow()
{
    // m_loading keeps MarkChanged quiet while the fields are filled. The flags are cleared again
    // at the end in any case.
    m_loading = true;
    const bool editable = EditableMode();
    for (QLineEdit* e : EditableFields())
        SetReadOnly(e, !editable);
    Memo1->setReadOnly(!editable);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox2, ComboBox3, ComboBox4, ComboBox5, DateTimePicker1})
        w->setEnabled(editable);
    m_lineTools->setEnabled(editable);
    Button4->setText(SaveCaption());
    // The picture takes the mode's caption now, not at the button's next repaint.
    if (TMyButton1* picture = PictureOf(Button4))
        picture->SetCaption(Button4->text());
    // Viewing (mode 3) hides the save button. Its space is kept by the size policy set in
    // FinishBuilding.
    ShowButton(Button4, Mode != 3);
    // The state box is enabled only in mode 2, even when the rest of the window is editable.
    StateBox()->setEnabled(Mode == 2);
    if (Mode == 0)
        ShowNewOrder();
    else
        ShowOpenOrder();
    // The money fields follow from the texts just set, whether or not a text changed: a
    // change signal does not fire for a text equal to the one of the order shown before.
    UpdateTotal();
    m_quickCount->setText(QStringLiteral("1"));
    m_quickCode->clear();
    if (m_quickPrice)
        m_quickPrice->clear();
    // Set directly as well, because the text change above fires no signal when the box already
    // reads "1".
    QuickCount = 1;
    // The remembered input mode of this kind: any non-zero value selects barcode input (index 1).
    ComboBox7->setCurrentIndex(GetInputMode(m_kind.inputKind) != 0 ? 1 : 0);
    m_quickLabel->setText(ComboBox7->currentIndex() == 1 ? QStringLiteral("商品条形码") : QStringLiteral("   商品编号"));
    ShowEditingParts(editable);
    AfterShow();
    // Filling the window counts as no change. CloseAnswer 7 makes the next close ask its question.
    Changed = ItemsChanged = Saved = false;
    CloseAnswer = 7;
    m_loading = false;
    if (editable)
        m_quickCode->setFocus();
}

void TOrderEditFrmBase::BeginNewOrder()
{
    // The shop's default warehouse is read before the number is drawn and becomes the warehouse
    // box's first choice. It is -1 when there is none.
    const std::optional<WarehouseInfo> warehouse = WarehouseDao().GetShopDefaultWarehouse();
    // Numbers that order windows and tills gone without a word (killed, their workstation
    // lost) still hold go back first, with the lines under them, so the counter draws the
    // first of them again; a failure here stops no order.
    Guard([] { OrderDao().ReleaseLeftNumbers(); }, QStringLiteral("清除遗留的未保存订单商品失败: "));
    // A new number from the counter, without lines left under it; given back when the
    // order is never saved. A draw that fails fails the opening: its text promises no save.
    const DbFailureWords opening(QStringLiteral("新订单未能开始"), QStringLiteral("再打开一次"));
    // A failure of the draw is not guarded here. It leaves BeginNewOrder, and with it
    // PrepareOrder, with m_started unset.
    const DrawnOrderNumber drawn = OrderDao().DrawOrderNumber(m_kind.counterKind == SysDao::SellOrderKind);
    m_started = StartedOrder{drawn.Counter, drawn.OrderId, warehouse ? warehouse->Id : -1};
}

void TOrderEditFrmBase::GiveBackUnshownNumber()
{
    if (!m_started)
        return;
    // m_started is cleared before the give-back, so a give-back that fails inside Guard is not
    // attempted again by a later call.
    const DrawnOrderNumber drawn{m_started->counter, m_started->orderId};
    m_started.reset();
    Guard([&] { OrderDao().GiveBackOrderNumber(m_kind.counterKind == SysDao::SellOrderKind, drawn); },
          QStringLiteral("归还订单编号失败: "));
}

// Takes the drawn number out of m_started. From then on it lives in OrderKey and CurOrderId, and
// only GiveBackNumber returns it on a close without saving.
void TOrderEditFrmBase::StartNewOrder()
{
    DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    StateBox()->setCurrentIndex(0);
    for (QComboBox* c : {ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        c->setCurrentIndex(-1);
    Memo1->clear();
    if (!m_started)
        BeginNewOrder(); // shown without PrepareOrder
    const StartedOrder started = *m_started;
    m_started.reset();
    if (started.warehouseId >= 0)
        SelectComboId(ComboBox3, started.warehouseId);
    const CommonInfo* ci = GetCommonInfo();
    if (ci->LoginInfo) {
        SelectComboId(ComboBox4, ci->LoginInfo->UserId);
        SelectComboId(ComboBox5, ci->LoginInfo->UserId);
    }
    SelectComboId(ComboBox2, 1);
    OrderKey = started.counter;
    CurOrderId = started.orderId;
    Edit1->setText(CurOrderId);
    SetNoLines();
    // SetNoLines has just emptied the lines, so Edit2 shows the total of an empty list.
    Edit2->setText(FormatNumber(LinesTotal()));
}

void TOrderEditFrmBase::GiveBackNumber()
{
    Guard([&] { OrderDao().GiveBackOrderNumber(m_kind.counterKind == SysDao::SellOrderKind, {OrderKey, CurOrderId}); },
          QStringLiteral("归还订单编号失败: "));
}

bool TOrderEditFrmBase::IsQuickBox(const QWidget* w) const
{
    // m_quickPrice is compared only when the price box was built.
    return w && (w == m_quickCode || w == m_quickCount || (m_quickPrice && w == m_quickPrice));
}

void TOrderEditFrmBase::HookKey(QWidget* target, const QKeyEvent& key)
{
    // In viewing and other non-editable modes no key is taken as a command.
    if (!EditableMode())
        return;
    // In a field the user writes in (remark, client, money) Delete and the numpad signs
    // edit the text; they are commands on the lines, the quick-add boxes and the rest.
    const bool writing = IsTextField(target) && !IsQuickBox(target);
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter adds a line only from a quick-add box. Elsewhere the key is left to the widget.
        if (IsQuickBox(target))
            QuickAddItem();
        break;
    case Qt::Key_Delete:
        // Delete removes the current line only outside text fields and only when there is a line.
        if (!IsTextField(target) && LineCount() > 0)
            Button3Click();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!(key.modifiers() & Qt::KeypadModifier) || writing)
            break;
        // The step is 1 and the count never drops below 1. For example, 1 with minus gives 0,
        // which is raised back to 1, and 3 with plus gives 4. The new count is written back into
        // the quantity box.
        QuickCount += key.key() == Qt::Key_Plus ? 1 : -1;
        if (QuickCount < 1)
            QuickCount = 1;
        m_quickCount->setText(FormatNumber(QuickCount));
        break;
    default: break;
    }
}

void TOrderEditFrmBase::MarkChanged()
{
    // Changes made while FormShow fills the window are ignored.
    if (!m_loading)
        Changed = true;
}

void TOrderEditFrmBase::ItemsEdited()
{
    Changed = ItemsChanged = true;
    // Writing Edit2 fires its textChanged, which recomputes the total through UpdateTotal.
    Edit2->setText(FormatNumber(LinesTotal()));
}

int TOrderEditFrmBase::CurrentLineRow() const
{
    // Without a current index row 0 is used, so modify and delete then act on the first line.
    return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
}

// Returns the selected id. With nothing selected it returns the stored id for an open order,
// otherwise -1. For example, an empty box with open true and stored 4 gives 4.
int TOrderEditFrmBase::ChosenId(const QComboBox* box, int stored, bool open) const
{
    const qint64 id = GetComboId(box);
    return id >= 0 ? int(id) : (open ? stored : -1);
}

// Returns the label of the first id that is not positive, in the order warehouse, source, handler,
// operator. For example, ids (3, 0, 0, 5) give "来源". When all four are positive the result is
// empty.
QString TOrderEditFrmBase::MissingBox(int warehouseId, int sourceId, int chargeId, int operatorId) const
{
    const std::pair<int, QString> boxes[] = {
        {warehouseId, m_kind.warehouseLabel}, {sourceId, QStringLiteral("来源")},
        {chargeId, QStringLiteral("经手人")}, {operatorId, QStringLiteral("操作员")},
    };
    for (const auto& [id, label] : boxes)
        if (id <= 0)
            return label;
    return {};
}

void TOrderEditFrmBase::Button1Click()
{
    // Lines are edited against a warehouse, so adding needs one chosen. The -1 row passed next
    // means a new line.
    if (GetComboId(ComboBox3) < 0) {
        Refuse(QStringLiteral("请先选择%1!").arg(m_kind.warehouseLabel));
        return;
    }
    // The lines count as edited only when EditLines reports a change.
    if (EditLines(-1, int(GetComboId(ComboBox3))))
        ItemsEdited();
}

void TOrderEditFrmBase::Button2Click()
{
    // With no lines there is nothing to modify, and the warehouse is not checked.
    if (LineCount() == 0) {
        Say(QStringLiteral("无可修改项!"));
        return;
    }
    if (GetComboId(ComboBox3) < 0) {
        Refuse(QStringLiteral("请先选择%1!").arg(m_kind.warehouseLabel));
        return;
    }
    if (EditLines(CurrentLineRow(), int(GetComboId(ComboBox3))))
        ItemsEdited();
}

void TOrderEditFrmBase::Button3Click()
{
    if (LineCount() == 0) {
        Say(QStringLiteral("无可删除项!"));
        return;
    }
    // The current row, or row 0 when none is current, is removed without a question.
    RemoveLine(CurrentLineRow());
    ItemsEdited();
}

void TOrderEditFrmBase::QuickAddItem()
{
    const QString code = m_quickCode->text().trimmed();
    // An empty code does nothing, and the keyboard stays where it is.
    if (code.isEmpty())
        return;
    // Whatever the add shows (a refusal, the style picker), the keyboard comes back to the
    // code box for the next code.
    struct Back {
        TOrderEditFrmBase* w;
        QWidget* to;
        ~Back() { TakeKeyboardBack(w, to); }
    } back{this, m_quickCode};
    // Back's destructor runs on every return from here on, including after a refusal or a
    // cancelled style picker.
    if (!QuickAddReady(back.to))
        return;
    if (QuickCount < 0) {
        Say(QStringLiteral("数量不能为负数!"));
        return;
    }
    // The code is taken as a barcode when ComboBox7 is at index 1. The style picker is made only
    // when a product needs a style.
    const std::optional<QuickAddProduct> found = FindQuickAddProduct(
        this, code, ComboBox7->currentIndex() == 1, QStringLiteral("此输入编号对应的商品不存在，请检查商品树定义!"),
        [this] { return Sub<TPdtStyleSelFrm>(QStringLiteral("TPdtStyleSelFrm")); });
    if (!found)
        return; // no such product (said), or the style picker was cancelled
    AddQuickLine(found->product, found->styleString, found->styleName);
    ItemsEdited();
    // The code is cleared only after a successful add, so a refused code stays in the box to be
    // corrected.
    m_quickCode->clear();
}

bool TOrderEditFrmBase::ClosePath()
{
    // An unchanged window closes without a question. A new order's unsaved number goes back.
    if (!Changed) {
        if (Mode == 0)
            GiveBackNumber();
        return true;
    }
    // Button4Click sets 6 beforehand, so a save from the button is not asked about again.
    if (CloseAnswer != 6) {
        const auto a = Msg().YesNoCancel(this, QStringLiteral("您关闭当前窗口前是否先保存订单？"),
                                         QStringLiteral("是否保存订单?"));
        // Yes maps to 6, No to 7, and Cancel to 2, which keeps the window open below.
        CloseAnswer = a == MessageService::Yes ? 6 : a == MessageService::No ? 7 : 2;
    }
    if (CloseAnswer == 6) {
        const QString refusal = SaveRefusal();
        if (!refusal.isEmpty()) {
            Refuse(refusal);
            // Resetting to 7 makes the next close ask again instead of retrying the save silently.
            CloseAnswer = 7;
            return false;
        }
        bool close = false;
        // The save path depends on the mode: a state change, an open order or a new order. A new
        // order's number is given back only on the No path, never after a save.
        if (StateMode())
            close = SaveState();
        else if (Mode != 0)
            close = SaveOpenOrder(); // a failed save keeps the window and its edits
        else
            return SaveNewOrder() ? (AfterSaveYes(), true) : false;
        if (!close) {
            CloseAnswer = 7; // the next close asks again
            return false;
        }
        AfterSaveYes();
        return true;
    }
    if (CloseAnswer == 7) {
        if (Mode == 0)
            GiveBackNumber();
        return true;
    }
    return false; // Cancel
}

// Every close goes through here, whether from Button4, Button5 or the window's own close. An
// exception in ClosePath is reported and the window stays open.
void TOrderEditFrmBase::done(int r)
{
    bool close = false;
    if (!Guard([&] { close = ClosePath(); }, QStringLiteral("关闭订单失败: ")))
        return;
    if (!close)
        return;
    // The quick-add kind is remembered for the next order.
    Guard([this] { SetInputMode(ComboBox7->currentIndex(), m_kind.inputKind); },
          QStringLiteral("保存输入方式失败: "));
    FrmBase::done(r);
}

void TOrderEditFrmBase::Button4Click()
{
    if (Mode == 3)
        return; // viewing saves nothing
    if (const QString refusal = SaveButtonRefusal(); !refusal.isEmpty()) {
        Refuse(refusal);
        return;
    }
    // In return mode the save runs even without edits.
    if (ReturnMode())
        Changed = true;
    if (!Changed) {
        Say(QStringLiteral("无信息可保存！"));
        return;
    }
    CloseAnswer = 6;
    // Setting CloseAnswer to 6 makes ClosePath save without asking.
    done(QDialog::Accepted);
}

void TOrderEditFrmBase::Button5Click()
{
    // With Changed cleared, ClosePath takes its unchanged path: no question, and a new order's
    // number goes back.
    Changed = false;
    done(QDialog::Rejected);
}

void TOrderEditFrmBase::Button6Click()
{
    // Prints what the window shows; a new order can be printed before it is saved.
    if (const QString refusal = PrintRefusal(); !refusal.isEmpty()) {
        Refuse(refusal);
        return;
    }
    Guard(
        [&] {
            ReportProject project = ReportProject::Open(ReportProject::ProjectPath(m_kind.report));
            // Each pair from ReportTexts is written into the report by name before the preview.
            for (const auto& [name, text] : ReportTexts())
                SetReportText(project, m_kind.report, name, text);
            // The preview prints the lines from LineModel, and its name is the report name joined
            // to the order number by "-".
            ReportOutput::Preview(this, project, m_kind.report, LineModel(),
                                  m_kind.report + QLatin1Char('-') + CurOrderId);
        },
        QStringLiteral("打印单据失败: "));
}

// Builds the texts every kind's report shares. The shop name is empty when no login shop is found.
// TotalU is MoneyToChinese of Edit5's number (0 when the text is not a number), while Total and
// TotalL are Edit5's text as shown.
QList<std::pair<QString, QString>> TOrderEditFrmBase::CommonReportTexts() const
{
    QString shop;
    if (auto s = ShopDao().GetLoginShop())
        shop = s->Name.trimmed();
    return {
        {QStringLiteral("ShopName"), shop},
        {QStringLiteral("OrderId"), CurOrderId},
        {QStringLiteral("OrderDate"), DateTimePicker1->date().toString(QStringLiteral("yyyy年MM月dd日"))},
        {QStringLiteral("Warehouse"), ComboBox3->currentText().trimmed()},
        {QStringLiteral("Discount"), Edit3->text()},
        {QStringLiteral("OtherPay"), Edit4->text()},
        {QStringLiteral("Total"), Edit5->text()},
        {QStringLiteral("TotalU"), MoneyToChinese(TextToNumber(Edit5->text(), 0))},
        {QStringLiteral("TotalL"), Edit5->text()},
        {QStringLiteral("Rem"), Memo1->toPlainText()},
        {QStringLiteral("Charge"), ComboBox4->currentText()},
        {QStringLiteral("Operator"), ComboBox5->currentText()},
    };
}
