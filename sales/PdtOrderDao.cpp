// Marketplace orders: the import of PdtOrder rows into sales orders, the writes of item
// name and salesperson, and the queries of the detail and list windows.
#include "sales/PdtOrderDao.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SqlFragments.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "core/Utils.h"
#include "products/PdtStyleDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kImported = QStringLiteral("已导入");
const QString kNameNotFound = QStringLiteral("商品名称不存在库中");
const QString kStyleMismatch = QStringLiteral("商品规格和库中不匹配");
const QString kStockShort = QStringLiteral("库存不足");

// How far a marketplace order got in the first pass.
enum class BuildStatus { NameNotFound = 0, StyleMismatch = 1, Matched = 2 };

struct BuiltOrder {
    SellOrderInfo order;
    double marketTotal = 0;
    BuildStatus status = BuildStatus::Matched;
};

// A style group met during one run, with its values.
struct CachedGroup {
    StyleInfo group;
    QList<StyleAttrInfo> values;
};

// "OrderId IN (...)" over a list of order numbers, bound as one JSON array so a list of
// any length is one value; an empty fragment for an empty list.
SqlFragment OrderIdIn(const QString& column, const QStringList& orderIds)
{
    QJsonArray ids;
    for (const QString& id : orderIds)
        ids.append(id);
    return SqlFragment{column + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                       {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}};
}

QString K(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

// ---- Results -----------------------------------------------------------------------------

int PdtOrderImportResult::Count(PdtOrderImportOutcome::Status status) const
{
    int n = 0;
    for (const PdtOrderImportOutcome& o : Orders)
        n += o.status == status ? 1 : 0;
    return n;
}

bool PdtOrderImportResult::Succeeded() const
{
    return StopMessage.isEmpty() && Count(PdtOrderImportOutcome::Failed) == 0;
}

QString PdtOrderImportResult::Message() const
{
    if (!StopMessage.isEmpty())
        return StopMessage;
    if (Succeeded())
        return QStringLiteral("导入完成!");
    QStringList lines;
    lines << QStringLiteral("导入未全部完成：以下订单因数据库错误未导入，订单保持原样，可稍后重新导入。");
    for (const PdtOrderImportOutcome& o : Orders)
        if (o.status == PdtOrderImportOutcome::Failed)
            lines << QStringLiteral("订单%1：%2").arg(o.InitOrderId, o.Text);
    return lines.join(QLatin1Char('\n'));
}

// ---- States ------------------------------------------------------------------------------

const QStringList& PdtOrderDao::MarketStateTexts()
{
    static const QStringList texts{QStringLiteral("等待买家付款"), QStringLiteral("买家已付款"),
                                   QStringLiteral("卖家已发货"), QStringLiteral("交易成功"), QStringLiteral("交易关闭")};
    return texts;
}

int PdtOrderDao::GetSellStateByText(const QString& text)
{
    static const int codes[] = {SellStateCode::Ordered, SellStateCode::Paid, SellStateCode::Shipped,
                                SellStateCode::Done, SellStateCode::Closed};
    const int i = int(MarketStateTexts().indexOf(text));
    return i >= 0 ? codes[i] : 0;
}

// ---- Steps -------------------------------------------------------------------------------

QString PdtOrderDao::GetPdtCodeByFullName(const QString& name)
{
    // Products only: a category of the tree is no goods to sell.
    const QVariant code = Scalar(QStringLiteral("SELECT PdtCode FROM ProductDefine WHERE Pdt_FullName = ? AND SortFlg = 0 "
                                                "ORDER BY Id LIMIT 1"),
                                 {K(name)});
    return code.isValid() && !code.isNull() ? code.toString() : QStringLiteral("0");
}

bool PdtOrderDao::PdtHasStyles(const QString& pdtCode)
{
    return Scalar(QStringLiteral("SELECT Id FROM PdtStyle WHERE PdtCode = ? LIMIT 1"), {K(pdtCode)}).isValid();
}

QString PdtOrderDao::JoinStyleNames(const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names)
        parts << name.trimmed();
    return parts.join(QLatin1Char('/'));
}

int PdtOrderDao::SetImportResult(const QString& orderId, bool imported, const QString& text)
{
    return UpdateRecordByKey(QStringLiteral("PdtOrder"), {QStringLiteral("ImportFlg"), QStringLiteral("ImportStr")},
                             {imported ? 1 : 0, text}, QStringLiteral("OrderId"), K(orderId));
}

PdtOrder PdtOrderDao::ReadPdtOrder(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    const auto v = [&](const char* name) { return r.value(QLatin1String(name)); };
    PdtOrder o;
    o.RecordId = v("RecordId").toInt();
    o.OrderShowId = v("OrderShowId").toString();
    o.OrderId = v("OrderId").toString();
    o.OrderDate = FromDbDateTime(v("OrderDate").toString());
    o.NickName = v("NickName").toString();
    o.UserName = v("UserName").toString();
    o.State = v("State").toString();
    o.TotalPrice = v("TotalPrice").toDouble();
    o.PostType = v("PostType").toString();
    o.PostFee = v("PostFee").toDouble();
    o.RemarkState = v("RemarkState").toString();
    o.ShopId = v("ShopId").toInt();
    o.PdtName = v("PdtName").toString();
    o.StyleStr = v("StyleStr").toString();
    o.Price = v("Price").toDouble();
    o.Amount = v("Amount").toDouble();
    o.SaleId = v("SaleId").toInt();
    o.DetailUrl = v("DetailUrl").toString();
    o.ImportFlg = v("ImportFlg").toInt();
    o.ImportStr = v("ImportStr").toString();
    return o;
}

// ---- Import ------------------------------------------------------------------------------

namespace {

// The first pass: the pending rows, in order, turned into sales orders in memory.
class OrderBuilder {
public:
    explicit OrderBuilder(PdtOrderDao& dao) : m_dao(dao), m_groups(GetCommonInfo()->GetStyleList()) {}

    void Add(const PdtOrder& row)
    {
        if (!row.OrderShowId.isEmpty()) {
            BuiltOrder b;
            SellOrderInfo& o = b.order;
            o.InitOrderId = row.OrderId;
            o.OrderDate = row.OrderDate;
            o.NickName = row.NickName;
            o.UserName = row.UserName;
            o.PostType = row.PostType;
            o.PostFee = row.PostFee;
            o.RemarkState = row.RemarkState;
            o.DetailUrl = row.DetailUrl;
            o.ShopId = row.ShopId;
            o.OrderPrice = row.TotalPrice;
            o.SellState = PdtOrderDao::GetSellStateByText(row.State);
            b.marketTotal = row.TotalPrice;
            m_orders.append(b);
        }
        // A line joins the order whose header row came last, and only when it carries
        // that order's number: a line before any header row, or one that strayed into
        // another order's run, is left pending rather than sold under a wrong order.
        if (m_orders.isEmpty() || m_orders.last().order.InitOrderId != row.OrderId)
            return;
        BuiltOrder& b = m_orders.last();
        SellOrderItemInfo line;
        line.ItemPrice = row.Price;
        line.ItemCount = row.Amount;
        line.Idd = int(b.order.Items.size()) + 1;
        line.SpareId = -1;
        line.Rem = QStringLiteral("");
        line.ItemCost = 0;
        line.ItemProfit = 0;
        line.PdtStyleString = QStringLiteral("");
        line.PdtStyleStringName = QStringLiteral("");
        const QString code = m_dao.GetPdtCodeByFullName(row.PdtName);
        if (code == QStringLiteral("0")) {
            b.status = BuildStatus::NameNotFound;
            b.order.Items.append(line);
            return;
        }
        line.PdtCode = code;
        if (!MatchStyle(row.StyleStr, line))
            b.status = BuildStatus::StyleMismatch;
        b.order.Items.append(line);
    }

    QList<BuiltOrder>& Orders() { return m_orders; }

private:
    // Fills the line's style strings from the style text; false when it does not match.
    bool MatchStyle(const QString& styleText, SellOrderItemInfo& line)
    {
        QStringList pieces;
        SplitByChar(styleText, QLatin1Char('/'), pieces);
        if (pieces.isEmpty())
            return !m_dao.PdtHasStyles(line.PdtCode);
        QList<StyleInfo> chosen;
        QStringList valueIds, valueNames;
        bool matched = true;
        for (const QString& piece : pieces) {
            const int colon = int(piece.indexOf(QLatin1Char(':')));
            const QString groupName = colon < 0 ? piece : piece.left(colon);
            QString valueName = colon < 0 ? QString() : piece.mid(colon + 1);
            const int next = int(valueName.indexOf(QLatin1Char(':')));
            if (next >= 0)
                valueName = valueName.left(next);
            const CachedGroup* group = valueName.isEmpty() ? nullptr : FindGroup(groupName);
            const StyleAttrInfo* value = nullptr;
            if (group) {
                for (const StyleAttrInfo& v : group->values)
                    if (v.ItemName == valueName) {
                        value = &v;
                        break;
                    }
            }
            if (!value) {
                matched = false;
                break;
            }
            const int at = FindStyleInsertIndex(chosen, group->group);
            chosen.insert(at, group->group);
            valueIds.insert(at, QString::number(value->Id));
            valueNames.insert(at, value->ItemName);
        }
        line.PdtStyleString = BuildStyleIdValueString(chosen, valueIds);
        line.PdtStyleStringName = PdtOrderDao::JoinStyleNames(valueNames);
        return matched;
    }

    const CachedGroup* FindGroup(const QString& name)
    {
        for (const CachedGroup& g : m_cache)
            if (g.group.StyleName == name)
                return &g;
        for (const StyleInfo& s : m_groups) {
            if (s.StyleName != name)
                continue;
            CachedGroup g;
            g.group.Assign(s);
            PdtStyleDao styles;
            g.values = styles.GetStyleItems(s.Id).value_or(QList<StyleAttrInfo>());
            m_cache.append(g);
            return &m_cache.last();
        }
        return nullptr;
    }

    PdtOrderDao& m_dao;
    const QList<StyleInfo> m_groups;
    QList<CachedGroup> m_cache;
    QList<BuiltOrder> m_orders;
};

// The money of an order from its lines and the marketplace total, for state `state`.
void SetImportMoney(SellOrderInfo& o, double marketTotal, int state)
{
    double sum = 0;
    for (const SellOrderItemInfo& line : o.Items)
        sum += line.ItemPrice * line.ItemCount;
    o.Discount = sum - marketTotal;
    o.OrderPrice = sum;
    o.OtherPay = 0;
    o.AllIncome = o.OrderPrice - o.Discount;
    o.PreIncome = 0;
    o.OrderCost = 0;
    o.OrderProfit = 0;
    OrderDao::ApplySellStateIncome(o, state);
}

// Moves a stored order to the marketplace's state through the state operations, so the
// goods follow the state. False when the stock is short.
bool MoveToMarketState(OrderDao& orders, SellOrderInfo& o, int state)
{
    switch (state) {
    case SellStateCode::Shipped:
        return orders.SetSellState90(o);
    case SellStateCode::Done:
        return orders.SetSellState91(o);
    case SellStateCode::Closed:
        return orders.SetSellState92(o);
    default:
        return orders.SetSellStateOther(o, state);
    }
}

} // namespace

PdtOrderImportResult PdtOrderDao::ImportPdtOrders(const QStringList& orderIds, std::optional<int> defaultWarehouseId)
{
    PdtOrderImportResult result;
    if (!defaultWarehouseId || *defaultWarehouseId <= 0) {
        result.StopMessage = QStringLiteral("当前用户所属店铺没有设置默认仓库，无法导入订单。请先为店铺设置默认仓库，再导入订单。");
        return result;
    }

    // First pass: read the pending rows on a query of their own and build the orders.
    SqlFragment select{QStringLiteral("SELECT * FROM PdtOrder WHERE ImportFlg = 0"), {}};
    if (!orderIds.isEmpty())
        select += SqlFragment{QStringLiteral(" AND "), {}} + OrderIdIn(QStringLiteral("OrderId"), orderIds);
    select.sql += QStringLiteral(" ORDER BY OrderDate, RecordId DESC");
    OrderBuilder builder(*this);
    {
        QSqlQuery rows = SelectNew(select.sql, select.params);
        while (rows.next())
            builder.Add(ReadPdtOrder(rows));
    }

    const ::LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    const int userId = login ? login->UserId : -1;

    // Second pass: one transaction per marketplace order.
    for (BuiltOrder& b : builder.Orders()) {
        PdtOrderImportOutcome outcome;
        outcome.InitOrderId = b.order.InitOrderId;
        try {
            Transaction tx;
            if (b.status == BuildStatus::NameNotFound) {
                outcome.status = PdtOrderImportOutcome::NameNotFound;
                outcome.Text = kNameNotFound;
            } else if (b.status == BuildStatus::StyleMismatch) {
                outcome.status = PdtOrderImportOutcome::StyleMismatch;
                outcome.Text = kStyleMismatch;
            } else {
                OrderDao orders;
                SellOrderInfo& o = b.order;
                const int target = o.SellState;
                bool moved = true;
                if (const std::optional<TblIdAndState> found = orders.GetSellOrderByInitOrderId(o.InitOrderId)) {
                    // Imported before: the stored order, its lines and its warehouse.
                    std::optional<SellOrderInfo> stored = orders.GetSellOrder(found->Id);
                    if (!stored)
                        throw DbError(QStringLiteral("销售订单\"%1\"已不存在。").arg(found->OrderId));
                    if (stored->SellState == SellStateCode::Ordered) {
                        SetImportMoney(*stored, b.marketTotal, SellStateCode::Ordered);
                        orders.UpdateSellOrderIncome(*stored);
                    }
                    if (stored->SellState != target)
                        moved = MoveToMarketState(orders, *stored, target);
                    outcome.SellOrderId = stored->OrderId;
                } else {
                    SysDao sys;
                    o.OrderId = CreateOrderNo(sys.AddOrderInt(SysDao::SellOrderKind, 1), 1);
                    for (SellOrderItemInfo& line : o.Items)
                        line.OrderId = o.OrderId;
                    SetImportMoney(o, b.marketTotal, SellStateCode::Ordered);
                    o.State = OrderKind::Normal;
                    o.ClientId = -1;
                    o.ClientFromType = 1;
                    o.WarehouseId = *defaultWarehouseId;
                    o.ChargeId = userId;
                    o.OperatorId = userId;
                    o.SellState = SellStateCode::Ordered;
                    orders.SaveSellOrder(o, SellStateCode::Ordered);
                    if (target != SellStateCode::Ordered)
                        moved = MoveToMarketState(orders, o, target);
                    outcome.SellOrderId = o.OrderId;
                }
                outcome.status = moved ? PdtOrderImportOutcome::Imported : PdtOrderImportOutcome::StockShort;
                outcome.Text = moved ? kImported : kStockShort;
            }
            SetImportResult(b.order.InitOrderId, outcome.status == PdtOrderImportOutcome::Imported, outcome.Text);
            tx.Commit();
        } catch (const DbError& e) {
            outcome.status = PdtOrderImportOutcome::Failed;
            outcome.Text = e.Message();
            outcome.SellOrderId.clear();
        }
        result.Orders.append(outcome);
    }
    return result;
}

// ---- Item name and salesperson -----------------------------------------------------------

int PdtOrderDao::UpdatePdtOrderPdtName(const QString& name, int recordId)
{
    return ExecSql(QStringLiteral("UPDATE PdtOrder SET PdtName = ? WHERE RecordId = ?"), {K(name), recordId});
}

int PdtOrderDao::UpdatePdtOrderSaleId(int saleId, const QString& orderId)
{
    return ExecSql(QStringLiteral("UPDATE PdtOrder SET SaleId = ? WHERE OrderId = ?"), {saleId, K(orderId)});
}

// ---- Queries -----------------------------------------------------------------------------

SqlFragment PdtOrderDao::GetPdtOrderPrintQry(const QString& orderId, const QStringList& orderIds) const
{
    const auto condition = [&](const QString& column) {
        return orderIds.isEmpty() ? SqlFragment{column + QStringLiteral(" = ?"), {K(orderId)}}
                                  : OrderIdIn(column, orderIds);
    };
    SqlFragment f{QStringLiteral("SELECT (SELECT COUNT(*) + 1 FROM PdtOrder c WHERE c.RecordId > b.RecordId AND "), {}};
    f += condition(QStringLiteral("c.OrderId"));
    f += SqlFragment{QStringLiteral(") AS Id, ")
                         + SqlConcat({SqlIfNull(QStringLiteral("b.PdtName"), QStringLiteral("''")), QStringLiteral("'  '"),
                                      SqlIfNull(QStringLiteral("b.StyleStr"), QStringLiteral("''"))})
                         + QStringLiteral(" AS PdtName, b.Price, b.Amount, b.Price * b.Amount AS PA, b.PostFee, "
                                          "b.TotalPrice FROM PdtOrder AS b WHERE "),
                     {}};
    f += condition(QStringLiteral("b.OrderId"));
    f.sql += QStringLiteral(" ORDER BY Id");
    return f;
}

double PdtOrderDao::GetPdtOrderPrintTotal(const QString& orderId, const QStringList& orderIds)
{
    SqlFragment f{QStringLiteral("SELECT ") + SqlNullSafeSum(QStringLiteral("Price * Amount")) + QStringLiteral(" FROM PdtOrder WHERE "), {}};
    f += orderIds.isEmpty() ? SqlFragment{QStringLiteral("OrderId = ?"), {K(orderId)}} : OrderIdIn(QStringLiteral("OrderId"), orderIds);
    return Scalar(f.sql, f.params, 0.0).toDouble();
}

SqlFragment PdtOrderDao::GetPdtOrderListSql(const PdtOrderListFilter& filter) const
{
    // The conditions on the orders' header rows.
    SqlFragment header{QStringLiteral("SELECT h.OrderId FROM PdtOrder h WHERE h.OrderShowId <> ''"), {}};
    if (filter.SaleId != -1)
        header += SqlFragment{QStringLiteral(" AND h.SaleId = ?"), {filter.SaleId}};
    if (filter.ShopId != -1)
        header += SqlFragment{QStringLiteral(" AND h.ShopId = ?"), {filter.ShopId}};
    if (!filter.From.isNull())
        header += SqlFragment{QStringLiteral(" AND h.OrderDate >= ?"), {ToDbDayStart(filter.From)}};
    if (!filter.To.isNull())
        header += SqlFragment{QStringLiteral(" AND h.OrderDate < ?"), {ToDbDayStart(filter.To.addDays(1))}};
    const QStringList& states = MarketStateTexts();
    const QString closed = states.at(4), unpaid = states.at(0);
    switch (filter.StateChoice) {
    case 1: case 2: case 3: case 4: case 5:
        header += SqlFragment{QStringLiteral(" AND h.State = ?"), {states.at(filter.StateChoice - 1)}};
        break;
    case 6:
        header += SqlFragment{QStringLiteral(" AND COALESCE(h.State, '') <> ?"), {closed}};
        break;
    case 7:
        header += SqlFragment{QStringLiteral(" AND COALESCE(h.State, '') <> ?"), {unpaid}};
        break;
    case 8:
        header += SqlFragment{QStringLiteral(" AND COALESCE(h.State, '') NOT IN (?, ?)"), {closed, unpaid}};
        break;
    default:
        break;
    }

    SqlFragment f{QStringLiteral(
                      "SELECT a.RecordId, a.OrderShowId, a.OrderId, a.OrderDate, a.NickName, a.UserName, a.State, "
                      "a.TotalPrice, a.PostType, a.PostFee, a.RemarkState, a.ShopId, COALESCE(s.Name, '') AS ShopName, "
                      "a.PdtName, a.StyleStr, a.Price, a.Amount, a.SaleId, COALESCE(u.UserName, '') AS SaleName, "
                      "a.DetailUrl, a.ImportFlg, a.ImportStr FROM PdtOrder a "
                      "LEFT JOIN Shop s ON s.Id = a.ShopId LEFT JOIN SysUser u ON u.Id = a.SaleId "
                      "WHERE a.OrderId IN ("),
                  {}};
    f += header;
    f.sql += QLatin1Char(')');
    if (filter.PendingOnly)
        f.sql += QStringLiteral(" AND a.ImportFlg = 0");
    f.sql += QStringLiteral(" ORDER BY a.OrderDate, a.OrderId, a.RecordId DESC");
    return f;
}

QList<PdtOrder> PdtOrderDao::GetPdtOrderRows(const QString& orderId)
{
    QList<PdtOrder> rows;
    QSqlQuery& q = Select(QStringLiteral("SELECT * FROM PdtOrder WHERE OrderId = ? ORDER BY RecordId DESC"), {K(orderId)});
    while (q.next())
        rows << ReadPdtOrder(q);
    q.finish();
    return rows;
}

std::optional<WebOrderInfo> PdtOrderDao::GetWebOrder(const QString& orderId)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT * FROM PdtOrder WHERE OrderId = ? AND OrderShowId <> '' "
                                         "ORDER BY RecordId DESC LIMIT 1"),
                          {K(orderId)});
    std::optional<WebOrderInfo> order;
    if (q.next()) {
        const PdtOrder row = ReadPdtOrder(q);
        order.emplace();
        order->OrderId = row.OrderId;
        order->OrderDate = row.OrderDate;
        order->BuyerText1 = row.NickName;
        order->BuyerText2 = row.UserName;
        order->TotalPrice = row.TotalPrice;
        order->PostType = row.PostType;
        order->PostFee = row.PostFee;
        order->DetailUrl = row.DetailUrl;
        order->ShopId = row.ShopId;
    }
    q.finish();
    return order;
}
