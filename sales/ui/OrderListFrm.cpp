/*
 * The sales and purchase order lists. OrderListFrm builds the shared filter bar, fills it each
 * time the window is shown, and turns the filters into the paged statements that ListFrm reads.
 * TSellOrdersFrm and TBuyOrdersFrm add their tool pictures, columns, hidden fields and the state
 * checks made before each action. Actions open other windows through OrderListCalls, which finds
 * them by class name in FormRegistry and calls either an opener registered for that class or a
 * method invoked by name. A true result from such a window makes the list query again.
 */
#include "sales/ui/OrderListFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "partners/ShopDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// Shown by CurrentState when the grid has no current row, so every action that needs an order
// reports it the same way.
const QString kNoOrder = QStringLiteral("无订单可操作！");
constexpr int kRightProfit = 31; // see the profit of sales
constexpr int kRightCost = 32;   // see the money of purchases

// The openers by class name. Being a function-local static, the table is built on the first call,
// whether that comes from RegisterEditor or ShowOrder.
QHash<QString, OrderListCalls::EditorOpener>& Editors()
{
    static QHash<QString, OrderListCalls::EditorOpener> editors;
    return editors;
}

// Both pickers go through this, so each end of the range is passed as midnight of its day. How the
// end day is bounded is up to the statements built from it.
QDateTime DayOf(const QDateEdit* edit) { return QDateTime(edit->date(), QTime(0, 0)); }

// The state column: at least `width`, and as wide as the longest state name of the code
// list with room after it as the program spaces its controls (a column fitted to its texts
// alone has "买家已收货款未清" run up to the next column).
ListColumn StateColumn(const QTableView* grid, int codeList, int width)
{
    // The widths are measured with the grid's own font, so a changed font changes the column.
    // Example: with a focus margin of 2 and a spacing of 6, a widest name of 97.3 gives 3 + 98 + 6
    // + 1 = 108, and state(100) becomes 108.
    const QFontMetricsF metrics(grid->font());
    qreal widest = 0;
    // Every code of the list is measured, not only the states listed now, so the width does not
    // change with the rows read.
    for (const CodeInfo& code : GetCommonInfo()->GetCodeList(codeList))
        widest = std::max(widest, metrics.horizontalAdvance(code.FullName));
    const QStyle* style = grid->style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int room = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, grid);
    const int needed = textMargin + int(std::ceil(widest)) + room + 1; // and the grid line
    return {QStringLiteral("StateName"), QStringLiteral("订单状态"), std::max(width, needed)};
}

} // namespace

// ---- Calls out ----------------------------------------------------------------------------

void OrderListCalls::RegisterEditor(const QString& className, EditorOpener open)
{
    // An empty opener removes the class's entry, so a later ShowOrder for it returns false.
    if (open)
        Editors()[className] = std::move(open);
    else
        Editors().remove(className);
}

bool OrderListCalls::ShowOrder(const QString& className, int mode, const QAbstractItemView* grid)
{
    // Without an open window of that class, the call fails before the openers are looked at.
    QWidget* w = FormRegistry::Find(className);
    if (!w)
        return false;
    const auto it = Editors().constFind(className);
    // False also when no opener is registered or the opener itself returns false. Callers query
    // again only on true.
    return it != Editors().constEnd() && (*it)(w, mode, grid);
}

bool OrderListCalls::ShowOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    // Called by name through the meta-object, so the window needs an invokable
    // ShowOrderBatch(QVector<qint64>, int) returning bool. DirectConnection runs it at once on
    // this thread. When the window or the method is missing, `done` stays false and the list is
    // not read again.
    QWidget* w = FormRegistry::Find(QStringLiteral("TOrderBatFrm"));
    bool done = false;
    if (w)
        QMetaObject::invokeMethod(w, "ShowOrderBatch", Qt::DirectConnection, Q_RETURN_ARG(bool, done),
                                  Q_ARG(QVector<qint64>, orderIds), Q_ARG(int, kind));
    return done;
}

bool OrderListCalls::ShowDeal(qint64 orderId, int kind)
{
    // The same pattern for the dealing window. The sales list passes kind 1 and the purchase list
    // passes kind 0.
    QWidget* w = FormRegistry::Find(QStringLiteral("TDealShouldAmountFrm"));
    bool done = false;
    if (w)
        QMetaObject::invokeMethod(w, "ShowDeal", Qt::DirectConnection, Q_RETURN_ARG(bool, done),
                                  Q_ARG(qint64, orderId), Q_ARG(int, kind));
    return done;
}

// ---- The common list ----------------------------------------------------------------------

OrderListFrm::OrderListFrm(const QString& objectName, const QString& title, bool sales, QWidget* parent)
    : ListFrm(objectName, title, parent), m_sales(sales)
{
    resize(1000, 640);
}

// Pairs of a label and a control are placed five to a row, each pair taking two grid columns. That
// is why the dates row spans ten columns.
void OrderListFrm::AddFilterBar(bool sales)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    int col = 0, row = 0;
    // Places the label right-aligned in the even column and the control in the odd one, then wraps
    // after the fifth pair.
    auto place = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, panel), row, col * 2, Qt::AlignRight);
        grid->addWidget(w, row, col * 2 + 1);
        if (++col == 5) {
            col = 0;
            ++row;
        }
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(90);
        return e;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(panel);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(90);
        return c;
    };
    // Edit1 to Edit3 exist in both lists. Edit4 is made only for sales, so it stays null for
    // purchases and FormShow checks it. In the purchase list Edit3 carries the 原始单号 filter and
    // Edit2 the supplier.
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    place(QStringLiteral("订单编号"), Edit1);
    if (sales) {
        Edit4 = edit("Edit4");
        place(QStringLiteral("原始单号"), Edit4);
        place(QStringLiteral("客户名"), Edit2);
        place(QStringLiteral("旺旺"), Edit3);
    } else {
        place(QStringLiteral("原始单号"), Edit3);
        place(QStringLiteral("供应商"), Edit2);
    }
    ComboBox1 = combo("ComboBox1");
    ComboBox2 = combo("ComboBox2");
    ComboBox3 = combo("ComboBox3");
    ComboBox4 = combo("ComboBox4");
    ComboBox5 = combo("ComboBox5");
    // The state box ComboBox3 is placed after the operator box ComboBox4, so the order on screen
    // is not the order of the names.
    place(QStringLiteral("仓库"), ComboBox1);
    place(QStringLiteral("经手人"), ComboBox2);
    place(QStringLiteral("操作员"), ComboBox4);
    place(QStringLiteral("订单状态"), ComboBox3);
    place(sales ? QStringLiteral("销售店铺") : QStringLiteral("采购店铺"), ComboBox5);

    DateTimePicker1 = new QDateEdit(panel);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(panel);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // The date row always starts on a fresh row. Sales place 4 text pairs and 5 boxes: row 0 is
    // full, 4 pairs are on row 1, and col is 4, so the row is wrapped. Purchases place 8 pairs,
    // leaving col at 3.
    if (col != 0) {
        col = 0;
        ++row;
    }
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("时间段从"), panel));
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), panel));
    dates->addWidget(DateTimePicker2);
    auto* group = new QButtonGroup(panel);
    const struct {
        const char* name;
        const char* caption;
        int days;
    } ranges[] = {{"RadioButton1", "自定义", -1}, {"RadioButton2", "最近3个月", 90}, {"RadioButton3", "最近1个月", 30},
                  {"RadioButton4", "最近1周", 7},  {"RadioButton5", "最近3天", 3},     {"RadioButton6", "今天", 0}};
    for (const auto& r : ranges) {
        auto* radio = new QRadioButton(QString::fromUtf8(r.caption), panel);
        radio->setObjectName(QString::fromLatin1(r.name));
        group->addButton(radio);
        dates->addWidget(radio);
        if (r.days < 0) {
            RadioButton1 = radio;
            continue;
        }
        const int days = r.days;
        // `days` is copied into the lambda because `r` is the loop variable.
        connect(radio, &QRadioButton::clicked, this, [this, days] {
            Guard([this, days] { SetQuickRange(days, QDate::currentDate()); });
        });
    }
    dates->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("查询"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(90, 30);
    // The picture takes the button's place in the layout only once both are in the window.
    dates->addWidget(Button1);
    grid->addLayout(dates, row, 0, 1, 10);
    // The picture runs a new query, QueryOrders(false), which drops the current row.
    MakePictureButton(Button1, [this] { QueryOrders(false); });
    ArrangeQueryList(panel);
}

// Index 0 and no choice (-1) both give -1, meaning no filter. Index 0 is the "所有的" entry where
// FormShow adds one. Otherwise the id stored with the item is returned.
int OrderListFrm::ComboFilter(const QComboBox* combo) const
{
    if (combo->currentIndex() <= 0)
        return -1;
    return int(GetComboId(combo));
}

int OrderListFrm::ShopFilter() const
{
    // A user outside the administrators' group is held to the own shop by its id, also
    // when that shop is not in the box (then no order matches rather than all).
    if (m_fixedShop != -1)
        return m_fixedShop;
    return ComboFilter(ComboBox5);
}

void OrderListFrm::FormShow()
{
    CommonInfo* ci = GetCommonInfo();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    if (Edit4)
        Edit4->clear();
    // The state box keeps its choice from one showing to the next.
    if (ComboBox3->count() == 0)
        FillCodeCombo(ComboBox3,
                      ci->GetCodeList(m_sales ? CodeListIndex::SellOrderState : CodeListIndex::BuyOrderState), true);
    // The warehouses and shops are reloaded on every showing, and the boxes go back to "所有的".
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("所有的"));
    AddWarehousesToComboBox(ComboBox1, ci->GetInfoList<WarehouseInfo>());
    ComboBox1->setCurrentIndex(0);
    ComboBox5->clear();
    ComboBox5->addItem(QStringLiteral("所有的"));
    AddItemsToComboBox(ComboBox5, ci->GetInfoList<ShopInfo>());
    ComboBox5->setCurrentIndex(0);
    // Reset first, so a user of the group set below gets the box back enabled and unfixed.
    m_fixedShop = -1;
    ComboBox5->setEnabled(true);
    // Having no login info also counts as being outside the group. Example: own shop 5 fixes the
    // filter at 5 and moves the disabled box to shop 5 when it is listed; no login, or an id of 0
    // or less, fixes it at 0.
    if (!ci->LoginInfo || ci->LoginInfo->AuthGroupId != 1) {
        const int own = ci->LoginInfo ? ShopDao().GetLoginShopId() : -1;
        m_fixedShop = own > 0 ? own : 0;
        for (int i = 1; i < ComboBox5->count(); ++i)
            if (ComboBox5->itemData(i).toLongLong() == own) {
                ComboBox5->setCurrentIndex(i);
                break;
            }
        ComboBox5->setEnabled(false);
    }
    // The current user's id goes to both user boxes, -1 without a login.
    const qint64 me = ci->LoginInfo ? ci->LoginInfo->UserId : -1;
    FillSysUserCombo(ComboBox2, ci->GetInfoList<SysUserInfo>(), true, me);
    FillSysUserCombo(ComboBox4, ci->GetInfoList<SysUserInfo>(), true, me);
    // The custom choice is checked with both pickers on today, so the first query covers that
    // single day.
    RadioButton1->setChecked(true);
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    QueryOrders(false);
}

// m_statements stays set until QueryOrders resets it. Until then the filters are read only to
// build it.
const OrderDao::PagedList& OrderListFrm::Statements() const
{
    // The rows and the totals of the last query; a batch or an export after it acts on
    // exactly the orders listed, whatever was typed into the filters since. Only the
    // next query reads the filters again.
    if (!m_statements)
        m_statements = BuildStatements();
    return *m_statements;
}

bool OrderListFrm::QueryOrders(bool keepSelection)
{
    // Moving out of an optional leaves it engaged with a moved-from value, so the reset is needed
    // for Statements() to build again from the filters.
    const std::optional<OrderDao::PagedList> last = std::move(m_statements);
    m_statements.reset();
    // After a change made from the list, with the filters of the last query: its page is
    // read again, not the whole list from the start.
    if (keepSelection && last && last->rows.sql == Statements().rows.sql &&
        last->rows.params == Statements().rows.params && last->totals.params == Statements().totals.params)
        return RefreshCurrentPage();
    // A new query starts with no current row. With keepSelection the row stays for ListFrm to find
    // again.
    if (!keepSelection)
        DBGrid1->setCurrentIndex(QModelIndex());
    const bool ok = RefreshList();
    // After a successful read that left no current row, the first row becomes current when there
    // is one.
    if (ok && CurrentRow() < 0 && Model()->rowCount() > 0)
        SetCurrentRow(0);
    return ok;
}

// 90 and 30 go back three months and one month by the calendar, plus a day, so both ends count:
// from the 15th, three months back is the 15th and the range starts on the 16th. Any other value
// goes back that many days, so 7 spans eight days counting both ends, and 0 covers today only.
void OrderListFrm::SetQuickRange(int days, const QDate& today)
{
    QDate from;
    if (days == 90)
        from = today.addMonths(-3).addDays(1);
    else if (days == 30)
        from = today.addMonths(-1).addDays(1);
    else
        from = today.addDays(-days);
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(today);
}

// Reads SellState or BuyState of the current row. These are among the hidden fields, so they are
// in the statement without being shown. `silent` only drops the message; the result is still
// empty.
std::optional<int> OrderListFrm::CurrentState(bool silent)
{
    if (CurrentRow() < 0) {
        if (!silent)
            Msg().Information(this, kNoOrder);
        return std::nullopt;
    }
    return CurrentValue(m_sales ? QStringLiteral("SellState") : QStringLiteral("BuyState")).toInt();
}

// Every key ListFrm gives for the list, turned into qint64 for the batch window.
QVector<qint64> OrderListFrm::AllOrderIds()
{
    QVector<qint64> ids;
    for (const QVariant& k : AllKeys())
        ids << k.toLongLong();
    return ids;
}

// ---- Sales ----------------------------------------------------------------------------------

TSellOrdersFrm::TSellOrdersFrm(QWidget* parent) : OrderListFrm(QStringLiteral("SellOrdersFrm"), QStringLiteral("销售订单管理"), true, parent)
{
    AddCaptionedToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("新增订单"), [this] { NewClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改订单"), [this] { ModifyClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除订单"), [this] { DeleteClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image6"), QStringLiteral("view"), QStringLiteral("订单详情"), [this] { ViewClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image5"), QStringLiteral("state"), QStringLiteral("状态修改"), [this] { StateClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image8"), QStringLiteral("return"), QStringLiteral("整单退货"), [this] { ReturnClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image9"), QStringLiteral("exchange"), QStringLiteral("商品退换"), [this] { ExchangeClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image10"), QStringLiteral("collect"), QStringLiteral("收应收款"), [this] { CollectClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image11"), QStringLiteral("batch"), QStringLiteral("批量操作"), [this] { BatchClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"), [this] { ExportClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { accept(); });
    AddFilterBar(true);
}

// Edit4 exists only in the sales list. The order of the combo filters here differs from the
// purchase call: the state comes before the warehouse.
OrderDao::PagedList TSellOrdersFrm::BuildStatements() const
{
    return OrderDao().GetSellOrderListPaged(Edit1->text(), Edit4->text(), Edit2->text(), Edit3->text(),
                                            ComboFilter(ComboBox3), ComboFilter(ComboBox1), ShopFilter(),
                                            ComboFilter(ComboBox2), ComboFilter(ComboBox4), DayOf(DateTimePicker1),
                                            DayOf(DateTimePicker2));
}

QList<ListColumn> TSellOrdersFrm::Columns() const
{
    const auto money = [](const char* field, const char* caption, int width) {
        return AmountColumn(field, caption, width);
    };
    // The sales state column is at least 100 wide, wider when a state name needs more room.
    const auto state = [this](int width) { return StateColumn(DBGrid1, CodeListIndex::SellOrderState, width); };
    constexpr auto text = TextColumn;
    return {text("OrderId", "订单编号", 105),       text("OrderDate", "日期", 65),
            text("UserName", "客户名称", 62),       text("NickName", "旺旺名称", 62),
            text("ClientFrom", "客户来源", 58),     text("WarehouseName", "出库仓库", 60),
            money("OrderPrice", "订单总价", 55),    money("OrderProfit", "订单利润", 55),
            money("Discount", "优惠", 50),          money("OtherPay", "其他支付", 55),
            money("AllIncome", "总额", 55),         money("PreIncome", "预收", 55),
            money("ActuallyIncome", "实收", 55),    money("ShouldIncome", "应收", 55),
            state(100),                             text("PostType", "寄送方式", 65),
            money("PostFee", "邮费", 40),           text("RemarkState", "评价状态", 80),
            text("ChargeName", "经手人", 60),       text("OperatorName", "操作员", 60),
            text("InitOrderId", "原始单号", 80),    text("ShopName", "销售店铺", 200),
            text("Rem", "备注", 100)};
}

QStringList TSellOrdersFrm::HiddenFields() const
{
    // These fields are read by CurrentState and CurrentValue but not shown. The profit is hidden
    // as well from users without the right.
    QStringList hidden{QStringLiteral("SellState"), QStringLiteral("OrderCost"), QStringLiteral("ClientId"),
                       QStringLiteral("WarehouseId")};
    if (!GetCommonInfo()->HasRight(kRightProfit))
        hidden << QStringLiteral("OrderProfit");
    return hidden;
}

void TSellOrdersFrm::Open(int mode)
{
    // Mode 0 passes no grid; the other modes pass DBGrid1 to the opener. The list is read again
    // only when the window reports a change.
    if (OrderListCalls::ShowOrder(QStringLiteral("TSellOrderDetailFrm"), mode, mode == 0 ? nullptr : DBGrid1))
        QueryOrders();
}

void TSellOrdersFrm::NewClick() { Open(0); }

void TSellOrdersFrm::ModifyClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // Modifying is refused for the same states as deleting.
    if (IsSellGoodsOut(*state) || *state == SellStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此状态下订单不允许被修改！"));
        return;
    }
    Open(1);
}

void TSellOrdersFrm::DeleteClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // Offered only before the goods leave: never for 90, 91, 110, nor the closed 92.
    if (IsSellGoodsOut(*state) || *state == SellStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此状态下订单不允许被删除！"));
        return;
    }
    // Both keys are read before the question is asked.
    const int id = CurrentValue(QStringLiteral("Id")).toInt();
    const QString orderId = CurrentValue(QStringLiteral("OrderId")).toString();
    if (!AskDelete())
        return;
    // The list is queried again after the deletion, whether or not Guard reported a failure.
    Guard([&] { OrderDao().DeleteSellOrder(id, orderId); }, QStringLiteral("删除订单失败: "));
    QueryOrders();
}

void TSellOrdersFrm::ViewClick()
{
    // Viewing needs only a current row; no state is refused.
    if (CurrentState())
        OrderListCalls::ShowOrder(QStringLiteral("TSellOrderDetailFrm"), 3, DBGrid1);
}

void TSellOrdersFrm::StateClick()
{
    if (CurrentState())
        Open(2);
}

void TSellOrdersFrm::ReturnClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    if (*state == SellStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此状态下状态不允许整单退换！"));
        return;
    }
    Open(5);
}

void TSellOrdersFrm::ExchangeClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    if (*state == SellStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此状态下状态不允许退换货！"));
        return;
    }
    Open(4);
}

void TSellOrdersFrm::CollectClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // Collecting is offered in exactly one state. Any other state is refused with the message.
    if (*state != SellStateCode::ReceivedOwing) {
        Msg().Information(this, QStringLiteral("只有销售订单状态为'买方已收货款未清'时才允许收应收款！"));
        return;
    }
    if (OrderListCalls::ShowDeal(CurrentValue(QStringLiteral("Id")).toLongLong(), 1))
        QueryOrders();
}

void TSellOrdersFrm::BatchClick()
{
    if (!CurrentState())
        return;
    // A current row is required, but the batch gets the keys of every listed order, not only that
    // row.
    if (OrderListCalls::ShowOrderBatch(AllOrderIds(), 1))
        QueryOrders();
}

// ---- Purchases ------------------------------------------------------------------------------

TBuyOrdersFrm::TBuyOrdersFrm(QWidget* parent) : OrderListFrm(QStringLiteral("BuyOrdersFrm"), QStringLiteral("采购订单管理"), false, parent)
{
    AddCaptionedToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("新增订单"), [this] { NewClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改订单"), [this] { ModifyClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除订单"), [this] { DeleteClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image6"), QStringLiteral("view"), QStringLiteral("订单详情"), [this] { ViewClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image5"), QStringLiteral("state"), QStringLiteral("状态修改"), [this] { StateClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image9"), QStringLiteral("return"), QStringLiteral("采购退货"), [this] { ReturnClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image8"), QStringLiteral("pay"), QStringLiteral("付应付款"), [this] { PayClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image10"), QStringLiteral("batch"), QStringLiteral("批量操作"), [this] { BatchClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"), [this] { ExportClick(); });
    AddCaptionedToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { accept(); });
    AddFilterBar(false);
}

OrderDao::PagedList TBuyOrdersFrm::BuildStatements() const
{
    // Purchases have no Edit4. Edit3 goes in the original-order slot and the state filter comes
    // last among the combos.
    return OrderDao().GetBuyOrderListPaged(Edit1->text(), Edit3->text(), Edit2->text(), ComboFilter(ComboBox1),
                                           ShopFilter(), ComboFilter(ComboBox2), ComboFilter(ComboBox4),
                                           ComboFilter(ComboBox3), DayOf(DateTimePicker1), DayOf(DateTimePicker2));
}

QList<ListColumn> TBuyOrdersFrm::Columns() const
{
    const auto money = [](const char* field, const char* caption, int width) {
        return AmountColumn(field, caption, width);
    };
    // The purchase state column is at least 85 wide.
    const auto state = [this](int width) { return StateColumn(DBGrid1, CodeListIndex::BuyOrderState, width); };
    constexpr auto text = TextColumn;
    return {text("OrderId", "订单编号", 105),     text("OrderDate", "日期", 65),
            text("SupplierName", "供应商", 70),   text("SupplierFrom", "供应商来源", 75),
            text("WarehouseName", "入库仓库", 70), money("OrderPrice", "订单总价", 65),
            money("Discount", "优惠", 50),        money("OtherPay", "其他支付", 55),
            money("AllPay", "总额", 55),          money("PrePay", "预付", 55),
            money("ActuallyPay", "实付", 55),     money("ShouldPay", "应付", 55),
            state(85),                            text("ChargeName", "经手人", 65),
            text("OperatorName", "操作员", 65),   text("InitOrderId", "原始单号", 80),
            text("ShopName", "采购店铺", 200),    text("Rem", "备注", 100)};
}

QStringList TBuyOrdersFrm::HiddenFields() const
{
    // Without the right, every money column of the purchase list is hidden. PayClick refuses for
    // the same reason.
    QStringList hidden{QStringLiteral("BuyState"), QStringLiteral("WarehouseId")};
    if (!GetCommonInfo()->HasRight(kRightCost))
        hidden << QStringLiteral("OrderPrice") << QStringLiteral("Discount") << QStringLiteral("OtherPay")
               << QStringLiteral("AllPay") << QStringLiteral("PrePay") << QStringLiteral("ActuallyPay")
               << QStringLiteral("ShouldPay");
    return hidden;
}

// Same rule as in the sales list: mode 0 has no grid, and a true result reads the list again.
void TBuyOrdersFrm::Open(int mode)
{
    if (OrderListCalls::ShowOrder(QStringLiteral("TBuyOrderDetailFrm"), mode, mode == 0 ? nullptr : DBGrid1))
        QueryOrders();
}

void TBuyOrdersFrm::NewClick() { Open(0); }

void TBuyOrdersFrm::ModifyClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // The modify check of the sales list, using the purchase states.
    if (IsBuyGoodsIn(*state) || *state == BuyStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此订单状态下订单不允许被修改！"));
        return;
    }
    Open(1);
}

void TBuyOrdersFrm::DeleteClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // Offered only before the goods come in: never for 96, 100, nor the closed 97.
    if (IsBuyGoodsIn(*state) || *state == BuyStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此订单状态下订单不允许被删除！"));
        return;
    }
    const int id = CurrentValue(QStringLiteral("Id")).toInt();
    const QString orderId = CurrentValue(QStringLiteral("OrderId")).toString();
    if (!AskDelete())
        return;
    // As in the sales list, the query follows the deletion whatever Guard reported.
    Guard([&] { OrderDao().DeleteBuyOrder(id, orderId); }, QStringLiteral("删除订单失败: "));
    QueryOrders();
}

void TBuyOrdersFrm::ViewClick()
{
    if (CurrentState())
        OrderListCalls::ShowOrder(QStringLiteral("TBuyOrderDetailFrm"), 3, DBGrid1);
}

void TBuyOrdersFrm::StateClick()
{
    // Without an order this action stays silent.
    if (CurrentState(true))
        Open(2);
}

void TBuyOrdersFrm::ReturnClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // Only the closed state is refused for a return. Other states go to the window with mode 6.
    if (*state == BuyStateCode::Closed) {
        Msg().Information(this, QStringLiteral("此关闭状态下订单不允许被退货！"));
        return;
    }
    Open(6);
}

void TBuyOrdersFrm::PayClick()
{
    const std::optional<int> state = CurrentState();
    if (!state)
        return;
    // The dialog shows the money this user may not see in the list.
    if (!GetCommonInfo()->HasRight(kRightCost)) {
        Msg().Information(this, QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return;
    }
    if (*state != BuyStateCode::ReceivedOwing) {
        Msg().Information(this, QStringLiteral("只有采购订单状态为'已收货(款未清)'时才允许付应付款！"));
        return;
    }
    if (OrderListCalls::ShowDeal(CurrentValue(QStringLiteral("Id")).toLongLong(), 0))
        QueryOrders();
}

void TBuyOrdersFrm::BatchClick()
{
    if (!CurrentState())
        return;
    // Kind 0 marks purchases for the batch window, and kind 1 marks sales.
    if (OrderListCalls::ShowOrderBatch(AllOrderIds(), 0))
        QueryOrders();
}
