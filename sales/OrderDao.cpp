#include "sales/OrderDao.h"

#include "core/DbError.h"
#include "core/Transaction.h"

#include <QSqlQuery>

#include <climits>

namespace {

const QString kSellOrders = QStringLiteral("SellOrders");
const QString kBuyOrders = QStringLiteral("BuyOrders");
const QString kSellItems = QStringLiteral("SellOrderItem");
const QString kBuyItems = QStringLiteral("BuyOrderItem");

// A warehouse that a write does not change.
constexpr int kWarehouseUnchanged = INT_MIN;

// Columns of a whole sales order row, in the order they are written.
const QStringList& SellOrderColumns()
{
    static const QStringList c = {
        QStringLiteral("OrderId"),        QStringLiteral("InitOrderId"),  QStringLiteral("OrderDate"),
        QStringLiteral("ClientId"),       QStringLiteral("ClientFromType"), QStringLiteral("WarehouseId"),
        QStringLiteral("ShopId"),         QStringLiteral("OrderPrice"),   QStringLiteral("Discount"),
        QStringLiteral("OtherPay"),       QStringLiteral("PreIncome"),    QStringLiteral("AllIncome"),
        QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome"), QStringLiteral("ChargeId"),
        QStringLiteral("OperatorId"),     QStringLiteral("State"),        QStringLiteral("NickName"),
        QStringLiteral("UserName"),       QStringLiteral("PostType"),     QStringLiteral("PostFee"),
        QStringLiteral("RemarkState"),    QStringLiteral("DetailUrl"),    QStringLiteral("SellState"),
        QStringLiteral("Rem"),            QStringLiteral("OrderCost"),    QStringLiteral("OrderProfit")};
    return c;
}

// A text as it is stored: a null text would bind as SQL NULL, so it goes in as ''.
QVariant T(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The same for a key text given to the row builders.
QString K(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QString DateText(const QDateTime& date)
{
    if (!date.isValid())
        throw DbError(QStringLiteral("订单日期无效"));
    return ToDbDateTime(date);
}

QVariantList SellOrderValues(const SellOrderInfo& o)
{
    return {T(o.OrderId),     T(o.InitOrderId), DateText(o.OrderDate), o.ClientId,     o.ClientFromType,
            o.WarehouseId,    o.ShopId,         o.OrderPrice,          o.Discount,     o.OtherPay,
            o.PreIncome,      o.AllIncome,      o.ActuallyIncome,      o.ShouldIncome, o.ChargeId,
            o.OperatorId,     o.State,          T(o.NickName),         T(o.UserName),  T(o.PostType),
            o.PostFee,        T(o.RemarkState), T(o.DetailUrl),        o.SellState,    T(o.Rem),
            o.OrderCost,      o.OrderProfit};
}

const QStringList& BuyOrderColumns()
{
    static const QStringList c = {
        QStringLiteral("OrderId"),     QStringLiteral("InitOrderId"), QStringLiteral("OrderDate"),
        QStringLiteral("SupplierId"),  QStringLiteral("SupplierFromType"), QStringLiteral("WarehouseId"),
        QStringLiteral("ShopId"),      QStringLiteral("OrderPrice"),  QStringLiteral("Discount"),
        QStringLiteral("OtherPay"),    QStringLiteral("AllPay"),      QStringLiteral("PrePay"),
        QStringLiteral("ActuallyPay"), QStringLiteral("ShouldPay"),   QStringLiteral("ChargeId"),
        QStringLiteral("OperatorId"),  QStringLiteral("State"),       QStringLiteral("BuyState"),
        QStringLiteral("Rem")};
    return c;
}

QVariantList BuyOrderValues(const BuyOrderInfo& o)
{
    return {T(o.OrderId),  T(o.InitOrderId), DateText(o.OrderDate), o.SupplierId, o.SupplierFromType,
            o.WarehouseId, o.ShopId,        o.OrderPrice,          o.Discount,   o.OtherPay,
            o.AllPay,      o.PrePay,        o.ActuallyPay,         o.ShouldPay,  o.ChargeId,
            o.OperatorId,  o.State,         o.BuyState,            T(o.Rem)};
}

const QStringList& SellItemColumns()
{
    static const QStringList c = {
        QStringLiteral("OrderId"),   QStringLiteral("SpareId"),   QStringLiteral("PdtCode"),
        QStringLiteral("PdtStyleString"), QStringLiteral("PdtStyleStringName"), QStringLiteral("ItemPrice"),
        QStringLiteral("ItemCount"), QStringLiteral("ItemCost"),  QStringLiteral("ItemProfit"),
        QStringLiteral("Idd"),       QStringLiteral("Rem")};
    return c;
}

QVariantList SellItemValues(const SellOrderItemInfo& i)
{
    return {T(i.OrderId), i.SpareId,  T(i.PdtCode),  T(i.PdtStyleString), T(i.PdtStyleStringName), i.ItemPrice,
            i.ItemCount,  i.ItemCost, i.ItemProfit,  i.Idd,                T(i.Rem)};
}

const QStringList& BuyItemColumns()
{
    static const QStringList c = {
        QStringLiteral("OrderId"),   QStringLiteral("SpareId"), QStringLiteral("PdtCode"),
        QStringLiteral("PdtStyleString"), QStringLiteral("PdtStyleStringName"), QStringLiteral("ItemPrice"),
        QStringLiteral("ItemCount"), QStringLiteral("Idd"),     QStringLiteral("Rem")};
    return c;
}

QVariantList BuyItemValues(const BuyOrderItemInfo& i)
{
    return {T(i.OrderId), i.SpareId, T(i.PdtCode), T(i.PdtStyleString), T(i.PdtStyleStringName), i.ItemPrice,
            i.ItemCount,  i.Idd,     T(i.Rem)};
}

// The columns sales and purchase lines share.
template <class Item> Item ReadItemCommon(const QSqlQuery& q)
{
    Item i;
    i.Id = q.value(QStringLiteral("Id")).toInt();
    i.Idd = q.value(QStringLiteral("Idd")).toInt();
    i.OrderId = q.value(QStringLiteral("OrderId")).toString();
    i.SpareId = q.value(QStringLiteral("SpareId")).toInt();
    i.PdtCode = q.value(QStringLiteral("PdtCode")).toString();
    i.PdtStyleString = q.value(QStringLiteral("PdtStyleString")).toString();
    i.PdtStyleStringName = q.value(QStringLiteral("PdtStyleStringName")).toString();
    i.ItemPrice = q.value(QStringLiteral("ItemPrice")).toDouble();
    i.ItemCount = q.value(QStringLiteral("ItemCount")).toDouble();
    i.Rem = q.value(QStringLiteral("Rem")).toString();
    return i;
}

SellOrderItemInfo ReadSellItem(const QSqlQuery& q)
{
    SellOrderItemInfo i = ReadItemCommon<SellOrderItemInfo>(q);
    i.ItemCost = q.value(QStringLiteral("ItemCost")).toDouble();
    i.ItemProfit = q.value(QStringLiteral("ItemProfit")).toDouble();
    return i;
}

BuyOrderItemInfo ReadBuyItem(const QSqlQuery& q) { return ReadItemCommon<BuyOrderItemInfo>(q); }

SellOrderInfo ReadSellOrder(const QSqlQuery& q)
{
    SellOrderInfo o;
    o.Id = q.value(QStringLiteral("Id")).toInt();
    o.OrderId = q.value(QStringLiteral("OrderId")).toString();
    o.InitOrderId = q.value(QStringLiteral("InitOrderId")).toString();
    o.OrderDate = FromDbDateTime(q.value(QStringLiteral("OrderDate")).toString());
    o.ClientId = q.value(QStringLiteral("ClientId")).toInt();
    o.ClientFromType = q.value(QStringLiteral("ClientFromType")).toInt();
    o.WarehouseId = q.value(QStringLiteral("WarehouseId")).toInt();
    o.ShopId = q.value(QStringLiteral("ShopId")).toInt();
    o.OrderCost = q.value(QStringLiteral("OrderCost")).toDouble();
    o.OrderPrice = q.value(QStringLiteral("OrderPrice")).toDouble();
    o.OrderProfit = q.value(QStringLiteral("OrderProfit")).toDouble();
    o.Discount = q.value(QStringLiteral("Discount")).toDouble();
    o.OtherPay = q.value(QStringLiteral("OtherPay")).toDouble();
    o.PreIncome = q.value(QStringLiteral("PreIncome")).toDouble();
    o.AllIncome = q.value(QStringLiteral("AllIncome")).toDouble();
    o.ActuallyIncome = q.value(QStringLiteral("ActuallyIncome")).toDouble();
    o.ShouldIncome = q.value(QStringLiteral("ShouldIncome")).toDouble();
    o.ChargeId = q.value(QStringLiteral("ChargeId")).toInt();
    o.OperatorId = q.value(QStringLiteral("OperatorId")).toInt();
    o.State = q.value(QStringLiteral("State")).toInt();
    o.NickName = q.value(QStringLiteral("NickName")).toString();
    o.UserName = q.value(QStringLiteral("UserName")).toString();
    o.PostType = q.value(QStringLiteral("PostType")).toString();
    o.PostFee = q.value(QStringLiteral("PostFee")).toDouble();
    o.RemarkState = q.value(QStringLiteral("RemarkState")).toString();
    o.DetailUrl = q.value(QStringLiteral("DetailUrl")).toString();
    o.SellState = q.value(QStringLiteral("SellState")).toInt();
    o.Rem = q.value(QStringLiteral("Rem")).toString();
    return o;
}

BuyOrderInfo ReadBuyOrder(const QSqlQuery& q)
{
    BuyOrderInfo o;
    o.Id = q.value(QStringLiteral("Id")).toInt();
    o.OrderId = q.value(QStringLiteral("OrderId")).toString();
    o.InitOrderId = q.value(QStringLiteral("InitOrderId")).toString();
    o.OrderDate = FromDbDateTime(q.value(QStringLiteral("OrderDate")).toString());
    o.SupplierId = q.value(QStringLiteral("SupplierId")).toInt();
    o.SupplierFromType = q.value(QStringLiteral("SupplierFromType")).toInt();
    o.WarehouseId = q.value(QStringLiteral("WarehouseId")).toInt();
    o.ShopId = q.value(QStringLiteral("ShopId")).toInt();
    o.OrderPrice = q.value(QStringLiteral("OrderPrice")).toDouble();
    o.Discount = q.value(QStringLiteral("Discount")).toDouble();
    o.OtherPay = q.value(QStringLiteral("OtherPay")).toDouble();
    o.AllPay = q.value(QStringLiteral("AllPay")).toDouble();
    o.PrePay = q.value(QStringLiteral("PrePay")).toDouble();
    o.ActuallyPay = q.value(QStringLiteral("ActuallyPay")).toDouble();
    o.ShouldPay = q.value(QStringLiteral("ShouldPay")).toDouble();
    o.ChargeId = q.value(QStringLiteral("ChargeId")).toInt();
    o.OperatorId = q.value(QStringLiteral("OperatorId")).toInt();
    o.State = q.value(QStringLiteral("State")).toInt();
    o.BuyState = q.value(QStringLiteral("BuyState")).toInt();
    o.Rem = q.value(QStringLiteral("Rem")).toString();
    return o;
}

const QString kCrossSellLine =
    QStringLiteral("销售订单的发货状态只能通过设置订单状态来改变（库存随之变动），不能直接写入。");
const QString kCrossBuyLine =
    QStringLiteral("采购订单的入库状态只能通过设置订单状态来改变（库存随之变动），不能直接写入。");

} // namespace

// ---- Guards --------------------------------------------------------------------------

// A plain row write may not carry an order across the goods line (its goods would not
// move), nor change the warehouse of goods already moved. `keyColumn` is "Id" or "OrderId".
void OrderDao::GuardStateWrite(bool sales, const QString& keyColumn, const QVariant& key, int newState,
                               int newWarehouse)
{
    CheckName(keyColumn);
    const QString sql = sales ? QStringLiteral("SELECT SellState, WarehouseId FROM SellOrders WHERE %1=?")
                              : QStringLiteral("SELECT BuyState, WarehouseId FROM BuyOrders WHERE %1=?");
    const auto goodsMoved = [sales](int state) { return sales ? IsSellGoodsOut(state) : IsBuyGoodsIn(state); };
    QSqlQuery q = SelectNew(sql.arg(keyColumn), {key});
    while (q.next()) {
        const int stored = q.value(0).toInt();
        if (goodsMoved(stored) != goodsMoved(newState))
            throw DbError(sales ? kCrossSellLine : kCrossBuyLine);
        if (goodsMoved(stored) && newWarehouse != kWarehouseUnchanged && newWarehouse != q.value(1).toInt())
            throw DbError(sales ? QStringLiteral("已发货订单的商品已从原仓库出库，不能直接更换仓库。")
                                : QStringLiteral("已入库订单的商品已在原仓库，不能直接更换仓库。"));
    }
}

// ---- Whole rows ----------------------------------------------------------------------

int OrderDao::InsertSellOrderRow(SellOrderInfo& order)
{
    order.Id = static_cast<int>(InsertRecord(kSellOrders, SellOrderColumns(), SellOrderValues(order)));
    return order.Id;
}

int OrderDao::AddSellOrder(SellOrderInfo& order)
{
    if (IsSellGoodsOut(order.SellState))
        throw DbError(kCrossSellLine);
    return InsertSellOrderRow(order);
}

int OrderDao::AddBuyOrder(BuyOrderInfo& order)
{
    if (IsBuyGoodsIn(order.BuyState))
        throw DbError(kCrossBuyLine);
    order.Id = static_cast<int>(InsertRecord(kBuyOrders, BuyOrderColumns(), BuyOrderValues(order)));
    return order.Id;
}

int OrderDao::AddSellOrderItem(SellOrderItemInfo& item)
{
    item.Id = static_cast<int>(InsertRecord(kSellItems, SellItemColumns(), SellItemValues(item)));
    return item.Id;
}

int OrderDao::AddBuyOrderItem(BuyOrderItemInfo& item)
{
    item.Id = static_cast<int>(InsertRecord(kBuyItems, BuyItemColumns(), BuyItemValues(item)));
    return item.Id;
}

int OrderDao::WriteSellOrderRow(const SellOrderInfo& order)
{
    // Every column but the two marketplace columns, which no window carries.
    QStringList columns;
    QVariantList values;
    const QStringList& all = SellOrderColumns();
    const QVariantList allValues = SellOrderValues(order);
    for (int i = 0; i < all.size(); ++i) {
        if (all[i] == QLatin1String("RemarkState") || all[i] == QLatin1String("DetailUrl"))
            continue;
        columns << all[i];
        values << allValues[i];
    }
    return UpdateRecordById(kSellOrders, columns, values, QStringLiteral("Id"), order.Id);
}

int OrderDao::UpdateSellOrder(const SellOrderInfo& order)
{
    Transaction tx;
    GuardStateWrite(true, QStringLiteral("Id"), order.Id, order.SellState, order.WarehouseId);
    const int n = WriteSellOrderRow(order);
    tx.Commit();
    return n;
}

int OrderDao::UpdateBuyOrder(const BuyOrderInfo& order)
{
    Transaction tx;
    GuardStateWrite(false, QStringLiteral("Id"), order.Id, order.BuyState, order.WarehouseId);
    const int n = UpdateRecordById(kBuyOrders, BuyOrderColumns(), BuyOrderValues(order), QStringLiteral("Id"), order.Id);
    tx.Commit();
    return n;
}

int OrderDao::UpdateSellOrderItem(const SellOrderItemInfo& item)
{
    return UpdateRecordById(kSellItems, SellItemColumns(), SellItemValues(item), QStringLiteral("Id"), item.Id);
}

int OrderDao::UpdateBuyOrderItem(const BuyOrderItemInfo& item)
{
    return UpdateRecordById(kBuyItems, BuyItemColumns(), BuyItemValues(item), QStringLiteral("Id"), item.Id);
}

// ---- Money, state and remark ---------------------------------------------------------

int OrderDao::UpdateSellOrderIncome(const SellOrderInfo& o)
{
    Transaction tx;
    GuardStateWrite(true, QStringLiteral("OrderId"), K(o.OrderId), o.SellState, kWarehouseUnchanged);
    const int n = UpdateRecordByKey(
        kSellOrders,
        {QStringLiteral("OrderPrice"), QStringLiteral("Discount"), QStringLiteral("OtherPay"),
         QStringLiteral("AllIncome"), QStringLiteral("PreIncome"), QStringLiteral("ActuallyIncome"),
         QStringLiteral("ShouldIncome"), QStringLiteral("OrderCost"), QStringLiteral("OrderProfit"),
         QStringLiteral("SellState")},
        {o.OrderPrice, o.Discount, o.OtherPay, o.AllIncome, o.PreIncome, o.ActuallyIncome, o.ShouldIncome,
         o.OrderCost, o.OrderProfit, o.SellState},
        QStringLiteral("OrderId"), K(o.OrderId));
    tx.Commit();
    return n;
}

int OrderDao::UpdateBuyOrderPay(const BuyOrderInfo& o)
{
    Transaction tx;
    GuardStateWrite(false, QStringLiteral("OrderId"), K(o.OrderId), o.BuyState, kWarehouseUnchanged);
    const int n = UpdateRecordByKey(
        kBuyOrders,
        {QStringLiteral("OrderPrice"), QStringLiteral("Discount"), QStringLiteral("OtherPay"),
         QStringLiteral("AllPay"), QStringLiteral("PrePay"), QStringLiteral("ActuallyPay"),
         QStringLiteral("ShouldPay"), QStringLiteral("BuyState")},
        {o.OrderPrice, o.Discount, o.OtherPay, o.AllPay, o.PrePay, o.ActuallyPay, o.ShouldPay, o.BuyState},
        QStringLiteral("OrderId"), K(o.OrderId));
    tx.Commit();
    return n;
}

int OrderDao::SetSellOrderIncome(int id, double preIncome, double shouldIncome, double actuallyIncome)
{
    return UpdateRecordById(kSellOrders,
                            {QStringLiteral("PreIncome"), QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome")},
                            {preIncome, actuallyIncome, shouldIncome}, QStringLiteral("Id"), id);
}

int OrderDao::SetBuyOrderPay(int id, double prePay, double shouldPay, double actuallyPay)
{
    return UpdateRecordById(kBuyOrders,
                            {QStringLiteral("PrePay"), QStringLiteral("ActuallyPay"), QStringLiteral("ShouldPay")},
                            {prePay, actuallyPay, shouldPay}, QStringLiteral("Id"), id);
}

int OrderDao::SetOrderRem(int id, const QString& rem, bool sales)
{
    return UpdateRecordById(sales ? kSellOrders : kBuyOrders, {QStringLiteral("Rem")}, {T(rem)}, QStringLiteral("Id"), id);
}

int OrderDao::SetOrderState(const QString& orderId, int state, bool sales)
{
    Transaction tx;
    GuardStateWrite(sales, QStringLiteral("OrderId"), K(orderId), state, kWarehouseUnchanged);
    const int n = ExecSql(sales ? QStringLiteral("UPDATE SellOrders SET SellState=? WHERE OrderId=?")
                                : QStringLiteral("UPDATE BuyOrders SET BuyState=? WHERE OrderId=?"),
                          {state, T(orderId)});
    tx.Commit();
    return n;
}

// ---- Deletes and line numbers --------------------------------------------------------

void OrderDao::DeleteSellOrder(int id, const QString& orderId)
{
    Transaction tx;
    const QVariant out = Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE (Id=? OR OrderId=?) "
                                               "AND SellState IN (?,?,?)"),
                                {id, K(orderId), SellStateCode::Shipped, SellStateCode::Done, SellStateCode::ReceivedOwing},
                                0);
    if (out.toInt() > 0)
        throw DbError(QStringLiteral("此状态下订单不允许被删除！"));
    DeleteRecordById(kSellOrders, QStringLiteral("Id"), id);
    DeleteRecordByKey(kSellItems, QStringLiteral("OrderId"), K(orderId));
    tx.Commit();
}

void OrderDao::DeleteBuyOrder(int id, const QString& orderId)
{
    Transaction tx;
    const QVariant in = Scalar(QStringLiteral("SELECT COUNT(*) FROM BuyOrders WHERE (Id=? OR OrderId=?) "
                                              "AND BuyState IN (?,?)"),
                               {id, K(orderId), BuyStateCode::Done, BuyStateCode::ReceivedOwing}, 0);
    if (in.toInt() > 0)
        throw DbError(QStringLiteral("此订单状态下订单不允许被删除！"));
    DeleteRecordById(kBuyOrders, QStringLiteral("Id"), id);
    DeleteRecordByKey(kBuyItems, QStringLiteral("OrderId"), K(orderId));
    tx.Commit();
}

int OrderDao::DeleteSellOrderItem(int itemId)
{
    return DeleteRecordById(kSellItems, QStringLiteral("Id"), itemId);
}

int OrderDao::DeleteBuyOrderItem(int itemId)
{
    return DeleteRecordById(kBuyItems, QStringLiteral("Id"), itemId);
}

int OrderDao::DeleteOrderItems(const QString& orderId, bool sales)
{
    return DeleteRecordByKey(sales ? kSellItems : kBuyItems, QStringLiteral("OrderId"), K(orderId));
}

int OrderDao::RenumberOrderItems(bool sales, const QString& orderId, int itemId)
{
    // By line number, so the numbers stay 1..n even when row ids do not follow them.
    const QString table = sales ? kSellItems : kBuyItems;
    return ExecSql(QStringLiteral("UPDATE %1 SET Idd=Idd-1 WHERE OrderId=? AND "
                                  "Idd>(SELECT Idd FROM %1 WHERE Id=? AND OrderId=?)")
                       .arg(table),
                   {K(orderId), itemId, K(orderId)});
}

void OrderDao::DeleteSuspendedSellOrders()
{
    Transaction tx;
    ExecSql(QStringLiteral("DELETE FROM SellOrderItem WHERE OrderId IN (SELECT OrderId FROM SellOrders WHERE State=?)"),
            {OrderKind::Held});
    ExecSql(QStringLiteral("DELETE FROM SellOrders WHERE State=?"), {OrderKind::Held});
    tx.Commit();
}

int OrderDao::DeleteUnsavedOrderItems(bool sales)
{
    return DeleteRecordByKey(sales ? kSellItems : kBuyItems, QStringLiteral("OrderId"), QStringLiteral(""));
}

// ---- Reads ---------------------------------------------------------------------------

QList<SellOrderItemInfo> OrderDao::GetSellOrderItems(const QString& orderId)
{
    QList<SellOrderItemInfo> items;
    QSqlQuery& q = Select(QStringLiteral("SELECT * FROM SellOrderItem WHERE OrderId=? ORDER BY Idd, Id"), {K(orderId)});
    while (q.next())
        items << ReadSellItem(q);
    q.finish();
    return items;
}

QList<BuyOrderItemInfo> OrderDao::GetBuyOrderItems(const QString& orderId)
{
    QList<BuyOrderItemInfo> items;
    QSqlQuery& q = Select(QStringLiteral("SELECT * FROM BuyOrderItem WHERE OrderId=? ORDER BY Idd, Id"), {K(orderId)});
    while (q.next())
        items << ReadBuyItem(q);
    q.finish();
    return items;
}

double OrderDao::GetOrderItemsTotal(const QString& orderId, bool sales)
{
    return Scalar(QStringLiteral("SELECT %1 AS price FROM %2 WHERE OrderId=?")
                      .arg(GetNullSafeSum(QStringLiteral("ItemPrice * ItemCount")), sales ? kSellItems : kBuyItems),
                  {K(orderId)}, 0.0)
        .toDouble();
}

std::optional<TblIdAndState> OrderDao::GetSellOrderByInitOrderId(const QString& initOrderId)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, SellState, OrderId FROM SellOrders WHERE InitOrderId=? "
                                         "ORDER BY Id LIMIT 1"),
                          {K(initOrderId)});
    std::optional<TblIdAndState> r;
    if (q.next())
        r = TblIdAndState{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    q.finish();
    return r;
}

namespace {
// The first order row of a query, with its lines; nullopt when there is none.
template <class Info, class ReadRow, class ReadLines>
std::optional<Info> FirstOrder(QSqlQuery q, ReadRow readRow, ReadLines readLines)
{
    if (!q.next())
        return std::nullopt;
    Info o = readRow(q);
    q.finish();
    o.Items = readLines(o.OrderId);
    return o;
}
} // namespace

std::optional<SellOrderInfo> OrderDao::GetSellOrder(int id)
{
    return FirstOrder<SellOrderInfo>(SelectNew(QStringLiteral("SELECT * FROM SellOrders WHERE Id=?"), {id}),
                                     ReadSellOrder, [this](const QString& o) { return GetSellOrderItems(o); });
}

std::optional<SellOrderInfo> OrderDao::GetSellOrderByOrderId(const QString& orderId)
{
    return FirstOrder<SellOrderInfo>(
        SelectNew(QStringLiteral("SELECT * FROM SellOrders WHERE OrderId=? ORDER BY Id LIMIT 1"), {K(orderId)}),
        ReadSellOrder, [this](const QString& o) { return GetSellOrderItems(o); });
}

std::optional<BuyOrderInfo> OrderDao::GetBuyOrder(int id)
{
    return FirstOrder<BuyOrderInfo>(SelectNew(QStringLiteral("SELECT * FROM BuyOrders WHERE Id=?"), {id}),
                                    ReadBuyOrder, [this](const QString& o) { return GetBuyOrderItems(o); });
}

std::optional<BuyOrderInfo> OrderDao::GetBuyOrderByOrderId(const QString& orderId)
{
    return FirstOrder<BuyOrderInfo>(
        SelectNew(QStringLiteral("SELECT * FROM BuyOrders WHERE OrderId=? ORDER BY Id LIMIT 1"), {K(orderId)}),
        ReadBuyOrder, [this](const QString& o) { return GetBuyOrderItems(o); });
}
