#include "sales/ui/OrderListDownloadFrm.h"

#include "core/AppPaths.h"
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/LightPaint.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/PageViewSlot.h"
#include "core/ui/kit/ProgressDlg.h"
#include "core/ui/kit/WaitDlg.h"
#include "sales/MarketOrderFiles.h"
#include "sales/ui/DownloadSettingFrm.h"
#include "sales/ui/OrderDetailFrm.h"
#include "sales/ui/PdtNameEditFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QColor kHeaderRow(164, 193, 255);        // an order's header row
const QColor kCurrentHeaderRow(89, 143, 230);  // ... when it is the current row
const QColor kCurrentOrderMark(0, 0, 255);     // column 0 of the current order's header row

const QColor kRefused(192, 0, 0);              // the outcome of an order that was not imported

// Paints the rows: header rows of orders in blue, the others in the window colour, the
// text in black; column 0 carries the row's tick, on the current order's header row over
// blue. Amounts are shown as "0.##". A click on the tick (or Space on the row) ticks or
// unticks the row; a cell's tip shows its text whole. The outcome of an order that was
// not imported and has a reason is written in red.
class OrderRowDelegate : public SumRowDelegate {
public:
    explicit OrderRowDelegate(TOrderListDownloadFrm* frm)
        : SumRowDelegate(frm)
        , m_frm(frm)
    {
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        if (value.typeId() == QMetaType::Double)
            return FormatNumber(value.toDouble(), 2);
        return QStyledItemDelegate::displayText(value, locale);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int current = m_frm->StringGrid1->currentIndex().row();
        if (index.column() == TOrderListDownloadFrm::ColCheck && current >= 0 && m_frm->IsHeaderRow(row)
            && m_frm->HeaderRowOf(current) == row)
            painter->fillRect(option.rect, kCurrentOrderMark);
        SumRowDelegate::paint(painter, option, index);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const int row = index.row();
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            if (index.column() != TOrderListDownloadFrm::ColCheck)
                return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !CheckRect(option, index).contains(mouse->position().toPoint()))
                return false;
            if (event->type() == QEvent::MouseButtonRelease)
                m_frm->SetTicked(row, !m_frm->IsTicked(row));
            return true; // a double click on the box is no second click
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            m_frm->SetTicked(row, !m_frm->IsTicked(row));
            return true;
        }
        default:
            return false;
        }
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = displayText(index.data(), view->locale());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), text, view);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row();
        // The current row is shown by its order's colours, not by a selection colour.
        option->state &= ~QStyle::State_Selected;
        if (option->palette.color(QPalette::Text) != Qt::black) // a palette set is a copy made
            option->palette.setColor(QPalette::Text, Qt::black);
        if (index.column() == TOrderListDownloadFrm::ColCheck) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = m_frm->IsTicked(row) ? Qt::Checked : Qt::Unchecked;
            return;
        }
        const bool header = m_frm->IsHeaderRow(row);
        if (header)
            option->backgroundBrush = row == m_frm->StringGrid1->currentIndex().row() ? kCurrentHeaderRow : kHeaderRow;
        else
            option->backgroundBrush = option->palette.color(QPalette::Base);
        if (index.column() == TOrderListDownloadFrm::ColImport && header && m_frm->IsRefusedRow(row))
            option->palette.setColor(QPalette::Text, kRefused);
    }

private:
    QRect CheckRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    }

    TOrderListDownloadFrm* m_frm;
};

// What the window says after reading a pair of order files.
QString FilesMessage(const PdtOrderDao::AddResult& added)
{
    const QString counts = QStringLiteral("新增订单%1个（%2行），更新订单状态%3个，没有变化的订单%4个。")
                               .arg(added.NewOrders)
                               .arg(added.NewRows)
                               .arg(added.UpdatedOrders)
                               .arg(added.UnchangedOrders);
    const QString next = added.NewOrders + added.UpdatedOrders > 0
                             ? QStringLiteral("新增和更新的订单要记入销售订单，请按“同步所有订单”或“同步勾选订单”。")
                             : QStringLiteral("没有新增或更新的订单。");
    if (added.Problems == 0)
        return QStringLiteral("订单文件导入完成：") + counts + QLatin1Char('\n') + next;
    QStringList lines;
    lines << QStringLiteral("订单文件中有%1处不能导入，这些订单没有导入（原因见下）；其余的订单：").arg(added.Problems) + counts;
    // Refused orders the list holds usable as read before keep that state: they are not
    // listed as refused.
    if (const int listed = added.RefusedOrders - added.RefusedKept; listed > 0)
        lines << QStringLiteral("不能导入的订单%1个也列在订单列表中，“同步状态”列以“不能导入：”开头写明原因，"
                                "改正后重新导入这两个文件即可。")
                     .arg(listed);
    if (added.RefusedKept > 0)
        lines << QStringLiteral("其中%1个订单以前已导入订单库，这次没有改动，在订单列表中保持原来的状态。").arg(added.RefusedKept);
    // One line per reason: the orders refused for the same thing together.
    int shown = 0;
    for (const PdtOrderDao::AddResult::ProblemGroup& g : added.Groups) {
        shown += g.Count;
        lines << g.Line();
    }
    if (added.Problems > shown)
        lines << QStringLiteral("……另有%1处，其中的订单在订单列表的“同步状态”列写明原因").arg(added.Problems - shown);
    lines << next;
    return lines.join(QLatin1Char('\n'));
}

QLabel* Hint(const QString& title, const QString& text)
{
    auto* l = new QLabel(QStringLiteral("<b>%1</b>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

TOrderListDownloadFrm::TOrderListDownloadFrm(QWidget* parent)
    : ListFrm(QStringLiteral("OrderListDownloadFrm"), QStringLiteral("订单管理"), parent)
{
    QWidget* header = AddHeader(QStringLiteral("Panel4"), 54);
    auto* hints = new QVBoxLayout(header);
    hints->setContentsMargins(16, 4, 16, 4);
    hints->addWidget(Hint(QStringLiteral("提示1："), QStringLiteral("订单下载网址打开时需要先登录淘宝。")));
    hints->addWidget(Hint(QStringLiteral("提示2："),
                          QStringLiteral("订单下载后进入订单库，要向 系统导入销售信息，请在订单库管理中导入销售库。")));

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    LightPageFrame(PageControl1);
    PageControl1->addTab(BuildListTab(), QStringLiteral("已下载订单管理"));
    PageControl1->addTab(BuildDownloadTab(), QStringLiteral("订单下载"));
    Outer()->addWidget(PageControl1, 1);
    // The page view is made when its tab is first opened, never at login; the window is
    // readied for it so that it stays as it is on the screen then.
    PageViews::PrepareHost(this);
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, [this] {
                if (PageControl1->currentIndex() == 1)
                    EnsurePageView();
            }));

    auto* status = new QStatusBar;
    status->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = new QLabel;
    StatusPanel0->setFixedWidth(700);
    status->addWidget(StatusPanel0);
    Outer()->addWidget(status);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(997, 666);
}

TOrderListDownloadFrm::~TOrderListDownloadFrm() = default;

QWidget* TOrderListDownloadFrm::BuildListTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto* v = new QVBoxLayout(tab);

    auto* filters = new QGroupBox(QStringLiteral("过滤条件"));
    auto* f = new QHBoxLayout(filters);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    DateTimePicker1 = new QDateEdit;
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit;
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    DateTimePicker1->setDate(QDate::currentDate().addMonths(-3));
    DateTimePicker2->setDate(QDate::currentDate());
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox4 = new QComboBox;
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->addItem(QStringLiteral("所有交易状态订单"));
    ComboBox4->addItems(PdtOrderDao::MarketStateTexts());
    ComboBox4->addItems({QStringLiteral("不显示关闭订单"), QStringLiteral("不显示未付款订单"),
                         QStringLiteral("不显示关闭及未付款")});
    ComboBox5 = new QComboBox;
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    ComboBox5->addItems({QStringLiteral("所有同步状态订单"), QStringLiteral("只显示库存未同步订单")});
    f->addWidget(new QLabel(QStringLiteral("销售员")));
    f->addWidget(ComboBox1);
    f->addWidget(new QLabel(QStringLiteral("从")));
    f->addWidget(DateTimePicker1);
    f->addWidget(new QLabel(QStringLiteral("至")));
    f->addWidget(DateTimePicker2);
    f->addWidget(new QLabel(QStringLiteral("隶属店铺")));
    f->addWidget(ComboBox3);
    f->addWidget(new QLabel(QStringLiteral("订单状态")));
    f->addWidget(ComboBox4);
    f->addWidget(ComboBox5);
    f->addStretch(1); // the button goes in before the row's end
    Button4 = AddButton(f, QStringLiteral("Button4"), QStringLiteral("查询"), [this] { Button4Click(); }, 70);
    v->addWidget(filters);

    auto* ops = new QGroupBox(QStringLiteral("基本操作"));
    auto* o = new QHBoxLayout(ops);
    RadioButton6 = new QRadioButton(QStringLiteral("勾选全部"));
    RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
    RadioButton7 = new QRadioButton(QStringLiteral("全部取消勾选"));
    RadioButton7->setObjectName(QStringLiteral("RadioButton7"));
    RadioButton7->setChecked(true);
    connect(RadioButton6, &QRadioButton::clicked, this, Guarded(this, [this] { RadioButton6Click(); }));
    connect(RadioButton7, &QRadioButton::clicked, this, Guarded(this, [this] { RadioButton7Click(); }));
    o->addWidget(RadioButton6);
    o->addWidget(RadioButton7);
    // Each group of buttons goes in before the spacer that ends it.
    o->addSpacing(8);
    Button3 = AddButton(o, QStringLiteral("Button3"), QStringLiteral("订单详情/打印"), [this] { Button3Click(); }, 110);
    Button7 = AddButton(o, QStringLiteral("Button7"), QStringLiteral("批量订单修改"), [this] { Button7Click(); }, 110);
    o->addStretch(1);
    o->addWidget(new QLabel(QStringLiteral("同步下载订单库存:")));
    o->addSpacing(0);
    Button5 = AddButton(o, QStringLiteral("Button5"), QStringLiteral("同步所有订单"), [this] { Button5Click(); }, 110);
    Button6 = AddButton(o, QStringLiteral("Button6"), QStringLiteral("同步勾选订单"), [this] { Button6Click(); }, 110);
    v->addWidget(ops);
    SetDefaultButton(Button4);

    // The kit's paged grid, in this tab.
    StringGrid1 = DBGrid1;
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setItemDelegate(new OrderRowDelegate(this));
    Outer()->removeWidget(GridArea());
    v->addWidget(GridArea(), 1);
    return tab;
}

QWidget* TOrderListDownloadFrm::BuildDownloadTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    auto* v = new QVBoxLayout(tab);
    // Each row is in the tab before its buttons are made, so their pictures stand in it.
    auto* row1 = new QHBoxLayout;
    v->addLayout(row1);
    row1->addWidget(new QLabel(QStringLiteral("网址：")));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    row1->addWidget(Edit1, 1);
    row1->addStretch(0); // the buttons go in before the row's end
    Button1 = AddButton(row1, QStringLiteral("Button1"), QStringLiteral("浏览网页"), [this] { Button1Click(); });
    Button9 = AddButton(row1, QStringLiteral("Button9"), QStringLiteral("下载设置"), [this] { Button9Click(); });
    auto* row2 = new QHBoxLayout;
    v->addLayout(row2);
    row2->addWidget(new QLabel(QStringLiteral("此订单页隶属店铺")));
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    row2->addWidget(ComboBox2);
    row2->addWidget(new QLabel(QStringLiteral("下载时间段 从")));
    DateTimePicker4 = new QDateEdit(QDate::currentDate().addMonths(-1));
    DateTimePicker4->setObjectName(QStringLiteral("DateTimePicker4"));
    DateTimePicker4->setCalendarPopup(true);
    DateTimePicker4->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    row2->addWidget(DateTimePicker4);
    row2->addWidget(new QLabel(QStringLiteral("-")));
    row2->addWidget(new QLabel(QStringLiteral("当前时间")));
    row2->addStretch(1);
    Button2 = AddButton(row2, QStringLiteral("Button2"), QStringLiteral("开始下载"), [this] { Button2Click(); });
    Button8 = AddButton(row2, QStringLiteral("Button8"), QStringLiteral("导入订单文件"), [this] { Button8Click(); }, 110);
    auto* how = new QLabel(QStringLiteral(
        "在网页上打开“已卖出的宝贝”，导出订单：得到订单文件和宝贝明细文件两个CSV文件，"
        "再按“导入订单文件”选择这两个文件，订单即进入订单库（已有的订单只更新交易状态）。"));
    how->setWordWrap(true);
    v->addWidget(how);
    auto* page = new QWidget;
    m_pageArea = new QVBoxLayout(page);
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    v->addWidget(page, 1);
    return tab;
}

void TOrderListDownloadFrm::FormShow()
{
    FillLists();
    // The window is painted with its first page while its orders are counted.
    ReadList(true);
}

void TOrderListDownloadFrm::FillLists()
{
    CommonInfo* ci = GetCommonInfo();
    const qint64 loggedIn = ci->GetLoginInfo() ? ci->GetLoginInfo()->UserId : -1;
    const QList<IdText> users =
        QList<IdText>{{-1, QStringLiteral("不限")}}
        + RecordItems(ci->GetInfoList<SysUserInfo>(), [](const SysUserInfo& u) { return u.UserName; });
    const QList<IdText> shops = RecordItems(ci->GetInfoList<ShopInfo>(), [](const ShopInfo& s) { return s.Name; });
    const QList<IdText> shopFilter = QList<IdText>{{-1, QStringLiteral("所有店铺")}} + shops;
    // A later showing keeps the choices; a box whose list has not changed is left as it is.
    const bool again = m_listsFilled;
    const auto refill = [again](QComboBox* box, const QList<IdText>& items, const std::function<void()>& fill) {
        if (again && ComboHolds(box, items))
            return;
        const qint64 chosen = GetComboId(box);
        fill();
        if (again)
            SelectComboId(box, chosen);
    };
    refill(ComboBox1, users, [&] { FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), true, loggedIn); });
    refill(ComboBox3, shopFilter, [&] {
        ComboBox3->clear();
        ComboBox3->addItem(QStringLiteral("所有店铺"));
        AddIdItems(ComboBox3, shops);
        ComboBox3->setCurrentIndex(0);
    });
    refill(ComboBox2, shops, [&] {
        ComboBox2->clear();
        AddIdItems(ComboBox2, shops);
        ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    });
    if (!again && Edit1->text().trimmed().isEmpty())
        Edit1->setText(SysDao().GetOrderDownloadUrl());
    m_listsFilled = true;
    // The salespeople and shops are read each time the window is shown: each box is at
    // least as wide as the longest name it lists now (a crowded row would otherwise squeeze
    // it to the width of the empty box the window was laid out with).
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3})
        FitComboToItems(box);
}

QList<ListColumn> TOrderListDownloadFrm::Columns() const
{
    // Every column in the statement's order; the hidden ones carry the row's keys. Widths
    // grow to the values shown (FitGridColumns), as in the other lists.
    return {TextColumn("Tick", "", 28),
            TextColumn("PdtName", "宝贝名称", 240),
            TextColumn("Buyer", "买家", 150),
            TextColumn("StyleStr", "规格", 120),
            TextColumn("Total", "订单金额", 80),
            TextColumn("Post", "运送方式", 100),
            TextColumn("Price", "单价", 70),
            TextColumn("Amount", "数量", 50),
            TextColumn("SaleName", "销售员", 80),
            TextColumn("Marker", "订单号", 130),
            TextColumn("ShownDate", "下单时间", 130),
            TextColumn("ShopName", "店铺", 90),
            TextColumn("ShownState", "交易状态", 90),
            TextColumn("Outcome", "同步状态", 130)};
}

PdtOrderListFilter TOrderListDownloadFrm::FilterShown() const
{
    PdtOrderListFilter filter;
    filter.SaleId = int(GetComboId(ComboBox1));
    filter.From = DateTimePicker1->date();
    filter.To = DateTimePicker2->date();
    filter.ShopId = int(GetComboId(ComboBox3));
    filter.StateChoice = qMax(0, ComboBox4->currentIndex());
    filter.PendingOnly = ComboBox5->currentIndex() == 1;
    return filter;
}

PagedSql TOrderListDownloadFrm::PagedListSql() const { return m_dao.GetPdtOrderListPaged(m_filter); }

bool TOrderListDownloadFrm::RefreshGrid() { return ReadList(false); }

bool TOrderListDownloadFrm::ReadList(bool countLater)
{
    m_counting.reset(); // a count still being read is of the list before
    const PdtOrderListFilter filter = FilterShown();
    if (filter.From > filter.To) {
        Msg().Information(this, QStringLiteral("开始日期不能晚于结束日期!"));
        return false;
    }
    if (m_allTicked && !(filter == m_filter)) {
        // Another list: the rows ticked are those of the list shown, named one by one, so
        // that the rows the new list adds come unticked. Over years of orders that takes a
        // while; cancelled, the list stays as it was, ticks included.
        QSet<qint64> ticked;
        bool read = false;
        {
            ProgressDlg progress(this, QStringLiteral("查询"),
                                 QStringLiteral("正在记下勾选的订单，查询后它们仍然勾选…\n按“取消”不查询，列表保持原样。"),
                                 QStringLiteral("个订单"));
            const auto note = [&](const PdtOrderDao::ListedRow& o) { ticked.insert(o.RecordId); };
            if (!Guard([&] { read = ForEachTicked(note, &progress); }, RefreshFailText()))
                return false;
        }
        if (!read)
            return false;
        m_ticked = ticked;
        m_allTicked = false;
    }
    const PdtOrderListFilter shown = m_filter;
    m_filter = filter;
    // The counts are read beside the list's first page; the window waits for the longer.
    std::unique_ptr<PdtOrderDao::CountAside> count;
    if (!Guard([&] { count = m_dao.StartCountPdtOrderList(m_filter); }, RefreshFailText()))
        return false;
    if (!RefreshList()) {
        m_filter = shown; // the grid keeps what it showed, and so do the actions on it
        return false;
    }
    m_listed = true;
    if (CurrentRow() < 0 && Model()->rowCount() > 0)
        SetCurrentRow(0);
    AfterRead();
    if (countLater) {
        m_counting = std::move(count);
        StatusPanel0->setText(QStringLiteral("正在统计订单数…"));
        PdtOrderDao::CountAside* counting = m_counting.get();
        m_counting->WhenRead(this, [this, counting] {
            if (m_counting.get() == counting)
                ShowCounted();
        });
        return true;
    }
    return ShowListCount([&] { return count->Take(); });
}

bool TOrderListDownloadFrm::ShowCounted()
{
    const std::unique_ptr<PdtOrderDao::CountAside> counted = std::move(m_counting);
    return counted && ShowListCount([&] { return counted->Take(); });
}

PdtOrderDao::ListCount TOrderListDownloadFrm::ListedCount()
{
    if (m_counting)
        ShowCounted();
    return m_count;
}

bool TOrderListDownloadFrm::RefreshChanged()
{
    m_counting.reset();
    if (!m_listed)
        return RefreshGrid();
    const bool read = RefreshCurrentPage();
    AfterRead();
    return ShowListCount() && read;
}

void TOrderListDownloadFrm::AfterRead()
{
    // The order's state and its import outcome (the reason an order was not imported) are
    // shown next to the buyer, where they are seen without scrolling; a new statement
    // gives the columns their places again.
    QHeaderView* columns = StringGrid1->horizontalHeader();
    if (columns->count() > ColImport && columns->visualIndex(ColState) != columns->visualIndex(ColBuyer) + 1) {
        columns->moveSection(columns->visualIndex(ColState), columns->visualIndex(ColBuyer) + 1);
        columns->moveSection(columns->visualIndex(ColImport), columns->visualIndex(ColState) + 1);
    }
    m_importFlgColumn = FindColumn(Model(), QStringLiteral("ImportFlg"));
    m_importStrColumn = FindColumn(Model(), QStringLiteral("ImportStr"));
    // The current order's mark in column 0 moves with the current row.
    if (QItemSelectionModel* selection = StringGrid1->selectionModel(); selection && selection != m_watched) {
        m_watched = selection;
        connect(selection, &QItemSelectionModel::currentChanged, StringGrid1->viewport(), qOverload<>(&QWidget::update));
    }
    StringGrid1->viewport()->update();
}

bool TOrderListDownloadFrm::ShowListCount()
{
    return ShowListCount([this] { return m_dao.CountPdtOrderList(m_filter); });
}

bool TOrderListDownloadFrm::ShowListCount(const std::function<PdtOrderDao::ListCount()>& read)
{
    PdtOrderDao::ListCount count;
    if (!Guard([&] { count = read(); }, RefreshFailText()))
        return false;
    m_count = count;
    StatusPanel0->setText(QStringLiteral("共%1个订单，其中%2个未同步到销售订单").arg(count.Orders).arg(count.Pending));
    // The grid has every row of the list from now on.
    ShowListLength(count.Rows);
    return true;
}

int TOrderListDownloadFrm::RowCount() const { return Model()->rowCount(); }

PdtOrder TOrderListDownloadFrm::RowAt(int row) const
{
    return PdtOrderDao::ReadPdtOrder([&](const QString& name) { return Value(row, name); });
}

QString TOrderListDownloadFrm::CellText(int row, int column) const
{
    const QModelIndex i = Model()->index(row, column);
    auto* d = qobject_cast<QStyledItemDelegate*>(StringGrid1->itemDelegateForIndex(i));
    return d ? d->displayText(i.data(), StringGrid1->locale()) : i.data().toString();
}

qint64 TOrderListDownloadFrm::RecordIdAt(int row) const
{
    if (row < 0 || row >= Model()->rowCount())
        return -1;
    // A row that left the list since its page was read shows empty.
    const QVariant id = Model()->index(row, ColRecordId).data();
    return id.isValid() ? id.toLongLong() : -1;
}

bool TOrderListDownloadFrm::IsTicked(int row) const
{
    const qint64 id = RecordIdAt(row);
    return id >= 0 && m_allTicked != m_ticked.contains(id);
}

void TOrderListDownloadFrm::SetTicked(int row, bool ticked)
{
    const qint64 id = RecordIdAt(row);
    if (id < 0)
        return;
    // With every row ticked the set holds the rows unticked since.
    if (ticked != m_allTicked)
        m_ticked.insert(id);
    else
        m_ticked.remove(id);
    StringGrid1->update(Model()->index(row, ColCheck));
}

bool TOrderListDownloadFrm::ForEachTicked(const std::function<void(const PdtOrderDao::ListedRow&)>& fn,
                                          ProgressDlg* progress)
{
    if (!m_allTicked && m_ticked.isEmpty())
        return true;
    // The list as last read, whatever the filters say since; rows ticked and then left out
    // of it by a later query do not count. Each row is handed on as it is read. The
    // progress counts orders (the rows of an order follow each other): with every row
    // ticked, of the orders the list holds.
    if (progress)
        progress->SetTotal(m_allTicked ? ListedCount().Orders : 0);
    int orders = 0;
    QString order;
    return m_dao.ReadPdtOrderListRowsOf(
        m_filter, QList<qint64>(m_ticked.begin(), m_ticked.end()), m_allTicked,
        [&](const PdtOrderDao::ListedRow& o) {
            if (orders == 0 || o.OrderId != order) {
                ++orders;
                order = o.OrderId;
            }
            fn(o);
        },
        [&](int) { return !progress || progress->Step(orders); });
}

QList<PdtOrderDao::ListedRow> TOrderListDownloadFrm::TickedRows()
{
    QList<PdtOrderDao::ListedRow> rows;
    ForEachTicked([&](const PdtOrderDao::ListedRow& o) { rows << o; });
    return rows;
}

int TOrderListDownloadFrm::TickCount()
{
    if (!m_allTicked)
        return int(m_ticked.size());
    int n = 0;
    ForEachTicked([&](const PdtOrderDao::ListedRow&) { ++n; });
    return n;
}

bool TOrderListDownloadFrm::IsRefusedRow(int row) const
{
    if (m_importFlgColumn < 0 || m_importStrColumn < 0)
        return false;
    const QAbstractItemModel* m = Model();
    return m->index(row, m_importFlgColumn).data().toInt() != 1
        && !m->index(row, m_importStrColumn).data().toString().trimmed().isEmpty();
}

bool TOrderListDownloadFrm::IsHeaderRow(int row) const
{
    return row >= 0 && row < Model()->rowCount() && !Model()->index(row, ColMarker).data().toString().isEmpty();
}

int TOrderListDownloadFrm::HeaderRowOf(int row) const
{
    for (int r = qMin(row, Model()->rowCount() - 1); r >= 0; --r)
        if (IsHeaderRow(r))
            return r;
    return -1;
}

void TOrderListDownloadFrm::RadioButton6Click()
{
    // Every row of the list, read or not: nothing is read for it.
    m_allTicked = true;
    m_ticked.clear();
    StringGrid1->viewport()->update();
}

void TOrderListDownloadFrm::RadioButton7Click()
{
    m_allTicked = false;
    m_ticked.clear();
    StringGrid1->viewport()->update();
}

void TOrderListDownloadFrm::Import(const QStringList& orderIds, ProgressDlg& progress)
{
    // One transaction per order: a cancel between two orders leaves every order either
    // taken in whole or as it was.
    progress.Label1->setText(QStringLiteral("正在同步订单到销售订单…\n按“取消”停止：已同步的订单保持同步，其余的订单保持原样。"));
    PdtOrderImportResult result;
    const bool ran = Guard(
        [&] {
            bool counted = false;
            result = m_dao.ImportPdtOrders(orderIds, [&](int done, int total) {
                if (!counted) {
                    progress.SetTotal(total);
                    counted = true;
                }
                return progress.Step(done);
            });
        },
        QStringLiteral("导入订单失败: "));
    progress.hide();
    // The outcome is told as the progress window closes; the list is read again after it
    // (over years of orders that takes a while).
    if (ran) {
        if (result.Succeeded() || (result.Cancelled() && result.Count(PdtOrderImportOutcome::Failed) == 0))
            Msg().Information(this, result.Message());
        else
            Msg().Warning(this, result.Message());
    }
    RefreshChanged();
}

void TOrderListDownloadFrm::Button5Click()
{
    ProgressDlg progress(this, QStringLiteral("同步所有订单"), QString(), QStringLiteral("个订单"));
    Import({}, progress);
}

void TOrderListDownloadFrm::Button6Click()
{
    // With nothing ticked the list is empty, which imports every pending order.
    const bool ticked = m_allTicked || !m_ticked.isEmpty();
    ProgressDlg progress(this, QStringLiteral("同步勾选订单"),
                         QStringLiteral("正在读取勾选的订单…\n按“取消”停止，不同步任何订单。"), QStringLiteral("个订单"));
    QStringList ids;
    bool read = false;
    if (!Guard(
            [&] {
                read = ForEachTicked(
                    [&](const PdtOrderDao::ListedRow& o) {
                        if (ids.isEmpty() || ids.last() != o.OrderId) // the rows of an order follow each other
                            ids << o.OrderId;
                    },
                    &progress);
            },
            QStringLiteral("读取勾选的订单失败: ")))
        return;
    if (!read) {
        progress.hide();
        Msg().Information(this, QStringLiteral("已取消同步勾选订单，没有同步任何订单。"));
        return;
    }
    ids.removeDuplicates();
    // Rows ticked that are no longer listed never make "all pending orders".
    if (ticked && ids.isEmpty()) {
        progress.hide();
        Msg().Information(this, QStringLiteral("列表中没有勾选的订单，没有同步任何订单。"));
        return;
    }
    Import(ids, progress);
}

void TOrderListDownloadFrm::Button3Click()
{
    const int header = HeaderRowOf(CurrentRow());
    if (header < 0) {
        Msg().Information(this, QStringLiteral("请先选择一个订单!"));
        return;
    }
    // The order comes from its header row in PdtOrder, not from the grid's display texts.
    const QString orderId = RowAt(header).OrderId;
    const std::optional<WebOrderInfo> order = m_dao.GetWebOrder(orderId);
    if (!order) {
        Msg().Information(this, QStringLiteral("此订单已不在订单库中,请重新查询!"));
        return;
    }
    // The lines of this order only: ticks left on other orders do not put their lines
    // under this buyer's header.
    Sub<TOrderDetailFrm>(QStringLiteral("TOrderDetailFrm"))->ShowOrder(*order, {});
}

void TOrderListDownloadFrm::Button7Click()
{
    QList<int> recordIds;
    QStringList orderIds;
    PdtOrderDao::ListedRow last;
    if (m_allTicked || !m_ticked.isEmpty()) {
        ProgressDlg progress(this, QStringLiteral("批量订单修改"),
                             QStringLiteral("正在读取勾选的订单…\n按“取消”停止，不修改任何订单。"), QStringLiteral("个订单"));
        bool read = false;
        if (!Guard(
                [&] {
                    read = ForEachTicked(
                        [&](const PdtOrderDao::ListedRow& o) {
                            recordIds << o.RecordId;
                            orderIds << o.OrderId;
                            last = o;
                        },
                        &progress);
                },
                QStringLiteral("读取勾选的订单失败: ")))
            return;
        if (!read) {
            progress.hide();
            Msg().Information(this, QStringLiteral("已取消批量订单修改，没有修改任何订单。"));
            return;
        }
    }
    if (recordIds.isEmpty()) {
        Msg().Information(this, QStringLiteral("请先在编辑行前打勾!"));
        return;
    }
    auto* dlg = Sub<TPdtNameEditFrm>(QStringLiteral("TPdtNameEditFrm"));
    dlg->ShowForOrders(m_dao, last.PdtName, last.SaleId, recordIds, orderIds);
    if (dlg->Changed())
        RefreshChanged();
}

void TOrderListDownloadFrm::EnsurePageView()
{
    if (m_pageMade)
        return;
    m_pageMade = true;
    m_view = PageViews::CreateInto(m_pageArea, this);
    if (!m_view)
        return;
    QPointer<TOrderListDownloadFrm> self(this);
    m_view->LoadFinished = [self](bool ok) {
        if (self)
            self->Guard([&] { self->PageLoaded(ok); });
    };
    m_view->SetDownloadFolder(DownloadFolder());
    m_view->Downloaded = [self](const QString& path, bool ok) {
        if (self)
            self->Guard([&] { self->FileDownloaded(path, ok); });
    };
}

QString TOrderListDownloadFrm::DownloadFolder() { return AppPaths::ProgramDir() + QStringLiteral("/订单下载"); }

void TOrderListDownloadFrm::FileDownloaded(const QString& path, bool ok)
{
    const QString name = QFileInfo(path).fileName();
    if (!ok) {
        StatusPanel0->setText(QStringLiteral("“%1”没有下载完成，请重新下载。").arg(name));
        return;
    }
    m_downloaded.removeAll(path);
    m_downloaded << path;
    StatusPanel0->setText(QStringLiteral("已下载“%1”，保存在“%2”。订单文件和宝贝明细文件都下载后，按“导入订单文件”导入。")
                              .arg(name, QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
}

void TOrderListDownloadFrm::PageLoaded(bool ok)
{
    if (m_downloadPage <= 0)
        return; // no download started
    if (m_pageShown)
        ++m_downloadPage; // the next page of the list
    m_pageShown = true;
    StatusPanel0->setText(ok ? QStringLiteral("已打开订单第%1页：导出订单文件和宝贝明细文件后，按“导入订单文件”导入。")
                                   .arg(m_downloadPage)
                             : QStringLiteral("订单第%1页没有打开，请检查网址和网络后重试。").arg(m_downloadPage));
}

void TOrderListDownloadFrm::Button1Click()
{
    EnsurePageView();
    if (m_view)
        m_view->Navigate(Edit1->text());
}

void TOrderListDownloadFrm::Button2Click()
{
    const auto shop = GetCommonInfo()->FindShop(int(GetComboId(ComboBox2)));
    if (!shop) {
        Msg().Information(this, QStringLiteral("请选择此订单页隶属的店铺!"));
        return;
    }
    if (Msg().YesNo(this, QStringLiteral("确认下载隶属于") + shop->ShortName + QStringLiteral("的网上订单吗？"),
                    QStringLiteral("确认下载")) != MessageService::Yes)
        return;
    EnsurePageView();
    if (!m_view)
        return;
    if (!m_view->Navigate(Edit1->text()))
        return;
    m_downloadPage = 1;
    m_pageShown = false;
    StatusPanel0->setText(QStringLiteral("正在下载订单第%1页...").arg(m_downloadPage));
}

void TOrderListDownloadFrm::Button8Click()
{
    if (!GetCommonInfo()->FindShop(int(GetComboId(ComboBox2)))) {
        Msg().Information(this, QStringLiteral("请选择此订单页隶属的店铺!"));
        return;
    }
    // The two files the page view downloaded last, when the user takes them.
    while (!m_downloaded.isEmpty() && !QFileInfo::exists(m_downloaded.first()))
        m_downloaded.removeFirst();
    if (m_downloaded.size() >= 2) {
        const QString a = m_downloaded.at(m_downloaded.size() - 2), b = m_downloaded.last();
        if (Msg().YesNo(this, QStringLiteral("是否导入刚下载的“%1”和“%2”？").arg(QFileInfo(a).fileName(), QFileInfo(b).fileName()),
                        QStringLiteral("导入订单文件")) == MessageService::Yes) {
            m_downloaded.clear();
            ImportOrderFiles(a, b);
            return;
        }
    }
    const QString filter = QStringLiteral("订单列表文件 (*.csv *.txt);;所有文件 (*)");
    const QString orders = FileDialogs::OpenFile(this, QStringLiteral("选择订单文件"), filter);
    if (orders.isEmpty())
        return;
    const QString items = FileDialogs::OpenFile(this, QStringLiteral("选择宝贝明细文件"), filter);
    if (items.isEmpty())
        return;
    ImportOrderFiles(orders, items);
}

void TOrderListDownloadFrm::ImportOrderFiles(const QString& ordersFile, const QString& itemsFile)
{
    const auto shop = GetCommonInfo()->FindShop(int(GetComboId(ComboBox2)));
    if (!shop) {
        Msg().Information(this, QStringLiteral("请选择此订单页隶属的店铺!"));
        return;
    }
    // The files are read and stored in one go, showing how far it got once it takes a
    // while; "取消" stops it with nothing stored.
    PdtOrderDao::FilesResult added;
    WaitDlg wait(this);
    wait.setWindowTitle(QStringLiteral("导入订单文件"));
    QElapsedTimer clock;
    clock.start();
    const QString names = QStringLiteral("“%1”和“%2”").arg(QFileInfo(ordersFile).fileName(), QFileInfo(itemsFile).fileName());
    const auto progress = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : 0;
        return wait.Poll(int(clock.elapsed()),
                         QStringLiteral("正在读取订单文件%1，已完成%2%。\n按“取消”停止，不导入任何订单。").arg(names).arg(percent));
    };
    const bool stored = Guard([&] { added = m_dao.StoreMarketFiles(ordersFile, itemsFile, shop->Id, progress); },
                              QStringLiteral("导入订单文件失败，没有导入任何订单: "));
    wait.hide();
    if (!stored)
        return;
    if (added.Cancelled) {
        Msg().Information(this, QStringLiteral("已取消导入订单文件，没有导入任何订单。"));
        return;
    }
    if (!added.Refusal.isEmpty()) {
        Msg().Warning(this, added.Refusal + QStringLiteral("。没有导入任何订单。"));
        return;
    }
    if (added.FileOrders == 0 && added.Problems == 0) {
        Msg().Information(this, QStringLiteral("订单文件%1中没有订单（只有列名），没有导入任何订单。"
                                               "请在网店“已卖出的宝贝”中选好要导出的订单，重新导出订单文件和宝贝明细文件。")
                                    .arg(names));
        return;
    }

    // The list shows every order of the files: no filter but days that cover them.
    ComboBox1->setCurrentIndex(0);
    ComboBox3->setCurrentIndex(0);
    ComboBox4->setCurrentIndex(0);
    QDate first = DateTimePicker1->date(), last = qMax(DateTimePicker2->date(), QDate::currentDate());
    if (!added.FirstDay.isNull())
        first = qMin(first, added.FirstDay);
    if (!added.LastDay.isNull())
        last = qMax(last, added.LastDay);
    DateTimePicker1->setDate(first);
    DateTimePicker2->setDate(last);
    PageControl1->setCurrentIndex(0);
    RefreshGrid();
    if (added.Problems == 0)
        Msg().Information(this, FilesMessage(added));
    else
        Msg().Warning(this, FilesMessage(added));
}

void TOrderListDownloadFrm::Button9Click()
{
    auto* settings = Sub<TDownloadSettingFrm>(QStringLiteral("TDownloadSettingFrm"));
    if (RunModal(settings) != QDialog::Accepted)
        return;
    const QString address = SysDao().GetOrderDownloadUrl();
    if (!address.isEmpty())
        Edit1->setText(address);
}
