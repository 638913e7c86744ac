#include "sales/ui/OrderListDownloadFrm.h"

#include "core/AppPaths.h"
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/PageViewSlot.h"
#include "core/ui/kit/WaitDlg.h"
#include "partners/WarehouseDao.h"
#include "sales/MarketOrderFiles.h"
#include "sales/ui/DownloadSettingFrm.h"
#include "sales/ui/OrderDetailFrm.h"
#include "sales/ui/PdtNameEditFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor kHeaderRow(164, 193, 255);        // an order's header row
const QColor kCurrentHeaderRow(89, 143, 230);  // ... when it is the current row
const QColor kCurrentOrderMark(0, 0, 255);     // column 0 of the current order's header row

// Paints the rows: header rows of orders in blue, the others in the window colour, the
// text in black; column 0 as the grid draws it, blue on the current order's header row.
class OrderRowDelegate : public QStyledItemDelegate {
public:
    explicit OrderRowDelegate(TOrderListDownloadFrm* frm)
        : QStyledItemDelegate(frm)
        , m_frm(frm)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int current = m_frm->CurrentRow();
        if (index.column() == TOrderListDownloadFrm::ColCheck) {
            if (current >= 0 && m_frm->IsHeaderRow(row) && m_frm->HeaderRowOf(current) == row)
                painter->fillRect(option.rect, kCurrentOrderMark);
            QStyleOptionViewItem plain = option;
            plain.state &= ~QStyle::State_Selected;
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        QColor fill = option.palette.color(QPalette::Base);
        if (m_frm->IsHeaderRow(row))
            fill = row == current ? kCurrentHeaderRow : kHeaderRow;
        painter->fillRect(option.rect, fill);
        painter->setPen(Qt::black);
        const QRect text = option.rect.adjusted(8, 2, -2, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }

private:
    TOrderListDownloadFrm* m_frm;
};

QString Number(double v) { return QString::number(v, 'f', 2); }

// What the window says after reading a pair of order files.
QString FilesMessage(const PdtOrderDao::AddResult& added)
{
    const QString counts = QStringLiteral("新增订单%1个（%2行），更新订单状态%3个，没有变化的订单%4个。")
                               .arg(added.NewOrders)
                               .arg(added.NewRows)
                               .arg(added.UpdatedOrders)
                               .arg(added.UnchangedOrders);
    const QString next = QStringLiteral("新增和更新的订单要记入销售订单，请按“同步所有订单”或“同步勾选订单”。");
    if (added.Problems == 0)
        return QStringLiteral("订单文件导入完成：") + counts + QLatin1Char('\n') + next;
    QStringList lines;
    lines << QStringLiteral("订单文件中有%1处不能导入，这些订单没有导入（原因见下）；其余的订单：").arg(added.Problems) + counts;
    if (added.RefusedOrders > 0)
        lines << QStringLiteral("不能导入的订单%1个也列在订单列表中，“同步状态”列以“不能导入：”开头写明原因，"
                                "改正后重新导入这两个文件即可。")
                     .arg(added.RefusedOrders);
    for (const QString& reason : added.FirstProblems)
        lines << reason;
    if (added.Problems > added.FirstProblems.size())
        lines << QStringLiteral("……另有%1处").arg(added.Problems - added.FirstProblems.size());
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
    : FrmBase(QStringLiteral("OrderListDownloadFrm"), QStringLiteral("订单管理"), parent)
{
    QWidget* header = AddHeader(QStringLiteral("Panel4"), 54);
    auto* hints = new QVBoxLayout(header);
    hints->setContentsMargins(16, 4, 16, 4);
    hints->addWidget(Hint(QStringLiteral("提示1："), QStringLiteral("订单下载网址打开时需要先登录淘宝。")));
    hints->addWidget(Hint(QStringLiteral("提示2："),
                          QStringLiteral("订单下载后进入订单库，要向 系统导入销售信息，请在订单库管理中导入销售库。")));

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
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

    StringGrid1 = new QTableWidget(0, ColumnCount);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->setHorizontalHeaderLabels({QString(), QStringLiteral("宝贝名称"), QStringLiteral("买家"),
                                            QStringLiteral("规格"), QStringLiteral("订单金额"),
                                            QStringLiteral("运送方式"), QStringLiteral("单价"), QStringLiteral("数量"),
                                            QStringLiteral("销售员"), QStringLiteral("订单号"), QStringLiteral("RecordId"),
                                            QStringLiteral("OrderId"), QStringLiteral("DetailUrl"),
                                            QStringLiteral("下单时间"), QStringLiteral("ShopId"),
                                            QStringLiteral("店铺"), QStringLiteral("交易状态"),
                                            QStringLiteral("同步状态")});
    for (int c : {int(ColRecordId), int(ColOrderId), int(ColDetailUrl), int(ColShopId)})
        StringGrid1->setColumnHidden(c, true);
    const int widths[ColumnCount] = {28, 240, 150, 120, 80, 100, 70, 50, 80, 130, 0, 0, 0, 130, 0, 90, 90, 130};
    for (int c = 0; c < ColumnCount; ++c)
        if (widths[c] > 0)
            StringGrid1->setColumnWidth(c, widths[c]);
    // The order's state and its import outcome (the reason an order was not imported)
    // are shown next to the buyer, where they are seen without scrolling.
    QHeaderView* columns = StringGrid1->horizontalHeader();
    columns->moveSection(columns->visualIndex(ColState), columns->visualIndex(ColBuyer) + 1);
    columns->moveSection(columns->visualIndex(ColImport), columns->visualIndex(ColState) + 1);
    StringGrid1->setItemDelegate(new OrderRowDelegate(this));
    // The current order's mark in column 0 moves with the current row.
    connect(StringGrid1, &QTableWidget::currentCellChanged, StringGrid1->viewport(), qOverload<>(&QWidget::update));
    v->addWidget(StringGrid1, 1);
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
    RefreshGrid();
}

void TOrderListDownloadFrm::FillLists()
{
    CommonInfo* ci = GetCommonInfo();
    const qint64 sale = GetComboId(ComboBox1), shop = GetComboId(ComboBox3), pageShop = GetComboId(ComboBox2);
    const qint64 loggedIn = ci->GetLoginInfo() ? ci->GetLoginInfo()->UserId : -1;
    FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), true, loggedIn);
    const QList<ShopInfo>& shops = ci->GetInfoList<ShopInfo>();
    ComboBox3->clear();
    ComboBox3->addItem(QStringLiteral("所有店铺"));
    AddRecordsToComboBox(ComboBox3, shops, [](const ShopInfo& s) { return s.Name; });
    ComboBox2->clear();
    AddRecordsToComboBox(ComboBox2, shops, [](const ShopInfo& s) { return s.Name; });
    if (m_listsFilled) { // a later showing keeps the choices
        SelectComboId(ComboBox1, sale);
        SelectComboId(ComboBox3, shop);
        SelectComboId(ComboBox2, pageShop);
    } else {
        ComboBox3->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
        if (Edit1->text().trimmed().isEmpty())
            Edit1->setText(SysDao().GetOrderDownloadUrl());
    }
    m_listsFilled = true;
}

bool TOrderListDownloadFrm::RefreshGrid()
{
    PdtOrderListFilter filter;
    filter.SaleId = int(GetComboId(ComboBox1));
    filter.From = DateTimePicker1->date();
    filter.To = DateTimePicker2->date();
    filter.ShopId = int(GetComboId(ComboBox3));
    filter.StateChoice = qMax(0, ComboBox4->currentIndex());
    filter.PendingOnly = ComboBox5->currentIndex() == 1;
    if (filter.From > filter.To) {
        Msg().Information(this, QStringLiteral("开始日期不能晚于结束日期!"));
        return false;
    }

    QList<PdtOrder> rows;
    QStringList saleNames, shopNames;
    const bool read = Guard(
        [&] {
            const SqlFragment sql = m_dao.GetPdtOrderListSql(filter);
            QSqlQuery q = m_dao.SelectNew(sql.sql, sql.params);
            while (q.next()) {
                rows << PdtOrderDao::ReadPdtOrder(q);
                saleNames << q.value(QStringLiteral("SaleName")).toString();
                shopNames << q.value(QStringLiteral("ShopName")).toString();
            }
        },
        QStringLiteral("读取订单列表失败: "));
    if (!read)
        return false; // the grid keeps what it showed

    // Ticks and the current row stay on the rows that are still listed.
    QSet<int> ticked;
    for (int row : TickedRows())
        ticked.insert(m_rows.at(row).RecordId);
    const int current = CurrentRow() >= 0 ? m_rows.at(CurrentRow()).RecordId : -1;

    m_rows = rows;
    m_saleNames = saleNames;
    m_shopNames = shopNames;
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(int(m_rows.size()));
    int currentRow = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        const PdtOrder& o = m_rows.at(r);
        const bool header = !o.OrderShowId.isEmpty();
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(ticked.contains(o.RecordId) ? Qt::Checked : Qt::Unchecked);
        StringGrid1->setItem(r, ColCheck, check);
        auto set = [&](int col, const QString& text) { StringGrid1->setItem(r, col, new QTableWidgetItem(text)); };
        set(ColPdtName, o.PdtName);
        set(ColStyle, o.StyleStr);
        set(ColPrice, Number(o.Price));
        set(ColAmount, QString::number(o.Amount));
        set(ColSale, m_saleNames.at(r));
        set(ColMarker, o.OrderShowId);
        set(ColRecordId, QString::number(o.RecordId));
        set(ColOrderId, o.OrderId);
        set(ColDetailUrl, o.DetailUrl);
        set(ColShopId, QString::number(o.ShopId));
        if (header) {
            set(ColBuyer, o.NickName + QLatin1Char(' ') + o.UserName);
            set(ColTotal, Number(o.TotalPrice));
            set(ColPost, o.PostType + QLatin1Char(' ') + Number(o.PostFee));
            set(ColOrderDate, o.OrderDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            set(ColShop, m_shopNames.at(r));
            set(ColState, o.State);
            set(ColImport, o.ImportFlg == 1 ? o.ImportStr
                                            : (o.ImportStr.isEmpty() ? QStringLiteral("未同步") : o.ImportStr));
            StringGrid1->item(r, ColImport)->setToolTip(StringGrid1->item(r, ColImport)->text()); // a long reason whole
        }
        if (o.RecordId == current)
            currentRow = r;
    }
    if (currentRow < 0 && !m_rows.isEmpty())
        currentRow = 0;
    SetCurrentRow(currentRow);
    ShowListCount();
    return true;
}

void TOrderListDownloadFrm::ShowListCount()
{
    int orders = 0, pending = 0;
    for (const PdtOrder& o : m_rows)
        if (!o.OrderShowId.isEmpty()) {
            ++orders;
            pending += o.ImportFlg == 0 ? 1 : 0;
        }
    StatusPanel0->setText(QStringLiteral("共%1个订单，其中%2个未同步到销售订单").arg(orders).arg(pending));
}

bool TOrderListDownloadFrm::IsTicked(int row) const
{
    const QTableWidgetItem* item = StringGrid1->item(row, ColCheck);
    return item && item->checkState() == Qt::Checked;
}

void TOrderListDownloadFrm::SetTicked(int row, bool ticked)
{
    if (QTableWidgetItem* item = StringGrid1->item(row, ColCheck))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QList<int> TOrderListDownloadFrm::TickedRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_rows.size(); ++r)
        if (IsTicked(r))
            rows << r;
    return rows;
}

int TOrderListDownloadFrm::CurrentRow() const
{
    const int row = StringGrid1->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void TOrderListDownloadFrm::SetCurrentRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        StringGrid1->setCurrentCell(row, ColPdtName);
    else
        StringGrid1->setCurrentCell(-1, -1);
}

bool TOrderListDownloadFrm::IsHeaderRow(int row) const
{
    return row >= 0 && row < m_rows.size() && !m_rows.at(row).OrderShowId.isEmpty();
}

int TOrderListDownloadFrm::HeaderRowOf(int row) const
{
    for (int r = qMin(row, int(m_rows.size()) - 1); r >= 0; --r)
        if (IsHeaderRow(r))
            return r;
    return -1;
}

void TOrderListDownloadFrm::RadioButton6Click()
{
    for (int r = 0; r < m_rows.size(); ++r)
        SetTicked(r, true);
}

void TOrderListDownloadFrm::RadioButton7Click()
{
    for (int r = 0; r < m_rows.size(); ++r)
        SetTicked(r, false);
}

void TOrderListDownloadFrm::Import(const QStringList& orderIds)
{
    PdtOrderImportResult result;
    const bool ran = Guard(
        [&] {
            const auto warehouse = WarehouseDao().GetShopDefaultWarehouse();
            result = m_dao.ImportPdtOrders(orderIds, warehouse ? std::optional<int>(warehouse->Id) : std::nullopt);
        },
        QStringLiteral("导入订单失败: "));
    RefreshGrid();
    if (!ran)
        return;
    if (result.Succeeded())
        Msg().Information(this, result.Message());
    else
        Msg().Warning(this, result.Message());
}

void TOrderListDownloadFrm::Button5Click() { Import({}); }

void TOrderListDownloadFrm::Button6Click()
{
    // With nothing ticked the list is empty, which imports every pending order.
    QStringList ids;
    for (int r : TickedRows())
        ids << m_rows.at(r).OrderId;
    ids.removeDuplicates();
    Import(ids);
}

void TOrderListDownloadFrm::Button3Click()
{
    const int header = HeaderRowOf(CurrentRow());
    if (header < 0) {
        Msg().Information(this, QStringLiteral("请先选择一个订单!"));
        return;
    }
    // The order comes from its header row in PdtOrder, not from the grid's display texts.
    const QString orderId = m_rows.at(header).OrderId;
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
    const QList<int> ticked = TickedRows();
    if (ticked.isEmpty()) {
        Msg().Information(this, QStringLiteral("请先在编辑行前打勾!"));
        return;
    }
    QList<int> recordIds;
    QStringList orderIds;
    for (int r : ticked) {
        recordIds << m_rows.at(r).RecordId;
        orderIds << m_rows.at(r).OrderId;
    }
    const PdtOrder& last = m_rows.at(ticked.last());
    auto* dlg = Sub<TPdtNameEditFrm>(QStringLiteral("TPdtNameEditFrm"));
    dlg->ShowForOrders(m_dao, last.PdtName, last.SaleId, recordIds, orderIds);
    if (dlg->Changed())
        RefreshGrid();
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
