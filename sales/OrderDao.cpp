/*
 * Reads and writes sales and purchase orders and their lines in SQLite for OrderDao, and every
 * UPDATE of an order row in it raises that row's RowVersion. One column order per table is kept by
 * a column list, a value builder and a row reader. Guards run inside each write's transaction
 * before the write: GuardStateWrite checks a row or money write against the stored state,
 * warehouse, amounts and version, and GuardLineWrite raises the order's version or refuses a line
 * change once goods have moved. New order numbers are drawn under a hold in OrderNumberHolder tied
 * to HolderLock, and are given back with any lines left under them when the hold ends or its
 * holder is found gone. A save compares the stored copy with the fresh one and writes only the
 * changed columns and, where they differ, the lines.
 */
#include "sales/OrderDao.h"

#include "products/StockKey.h"

#include "core/DbError.h"
#include "core/HolderLock.h"
#include "core/PreparedStatements.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "core/Utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Table names spliced into the built INSERT and UPDATE texts and into the deletes by key; the
// SELECT texts elsewhere name the same tables literally.
const QString kSellOrders = QStringLiteral("SellOrders");
const QString kBuyOrders = QStringLiteral("BuyOrders");
const QString kSellItems = QStringLiteral("SellOrderItem");
const QString kBuyItems = QStringLiteral("BuyOrderItem");

// A warehouse that a write does not change.
constexpr int kWarehouseUnchanged = INT_MIN;

// Columns of a whole sales order row, in the order they are written.
const QStringList& SellOrderColumns()
{
    // The order of this list is the contract: SellOrderValues gives its 27 values in the same
    // order, and ReadSellOrder reads them from position 1 on, after the Id at 0 and before
    // RowVersion at 28.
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

// Throws before any statement is built, so an order with an invalid date never reaches an INSERT
// or UPDATE; the readers turn the stored text back with FromDbDateTime.
QString DateText(const QDateTime& date)
{
    if (!date.isValid())
        throw DbError(QStringLiteral("订单日期无效"));
    return ToDbDateTime(date);
}

// Values in the order of SellOrderColumns(), with the texts through T so a null QString is stored
// as '' and the date through DateText, which may throw.
QVariantList SellOrderValues(const SellOrderInfo& o)
{
    return {T(o.OrderId),     T(o.InitOrderId), DateText(o.OrderDate), o.ClientId,     o.ClientFromType,
            o.WarehouseId,    o.ShopId,         o.OrderPrice,          o.Discount,     o.OtherPay,
            o.PreIncome,      o.AllIncome,      o.ActuallyIncome,      o.ShouldIncome, o.ChargeId,
            o.OperatorId,     o.State,          T(o.NickName),         T(o.UserName),  T(o.PostType),
            o.PostFee,        T(o.RemarkState), T(o.DetailUrl),        o.SellState,    T(o.Rem),
            o.OrderCost,      o.OrderProfit};
}

// Same contract as SellOrderColumns: BuyOrderValues follows this order of 19 columns and
// ReadBuyOrder reads it from position 1, with RowVersion at 20.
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

// ItemCost sits at position 7 and ItemProfit at 8 of this list; StoreSellLines looks both up by
// name, but ReadSellItem reads fixed positions, so it must follow any change to this order.
const QStringList& SellItemColumns()
{
    static const QStringList c = {
        QStringLiteral("OrderId"),   QStringLiteral("SpareId"),   QStringLiteral("PdtCode"),
        QStringLiteral("PdtStyleString"), QStringLiteral("PdtStyleStringName"), QStringLiteral("ItemPrice"),
        QStringLiteral("ItemCount"), QStringLiteral("ItemCost"),  QStringLiteral("ItemProfit"),
        QStringLiteral("Idd"),       QStringLiteral("Rem")};
    return c;
}

// Values in SellItemColumns() order; the line's own Id is not among them, so inserts get a fresh
// Id and the update binds the Id after these values.
QVariantList SellItemValues(const SellOrderItemInfo& i)
{
    return {T(i.OrderId), i.SpareId,  T(i.PdtCode),  T(i.PdtStyleString), T(i.PdtStyleStringName), i.ItemPrice,
            i.ItemCount,  i.ItemCost, i.ItemProfit,  i.Idd,                T(i.Rem)};
}

// Like SellItemColumns but without cost and profit, so Idd falls at 7 here and at 8 once the
// select puts Id first.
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

// The statements that read whole rows name their columns: the row's Id, then the
// columns in the order they are written, then (orders) RowVersion.
QString SelectColumns(const QStringList& columns, bool version)
{
    // For example SelectColumns({"A", "B"}, true) gives "Id, A, B, RowVersion"; the line selects
    // pass false and read no version.
    return QStringLiteral("Id, ") + columns.join(QStringLiteral(", ")) + (version ? QStringLiteral(", RowVersion") : QString());
}

// The columns sales and purchase lines share, first in both line selects: Id, OrderId,
// SpareId, PdtCode, PdtStyleString, PdtStyleStringName, ItemPrice, ItemCount. Idd and
// Rem follow at `idd` and `idd` + 1.
template <class Item> Item ReadItemCommon(const CachedQuery& q, int idd)
{
    Item i;
    i.Id = q.value(0).toInt();
    i.OrderId = q.value(1).toString();
    i.SpareId = q.value(2).toInt();
    i.PdtCode = q.value(3).toString();
    i.PdtStyleString = q.value(4).toString();
    i.PdtStyleStringName = q.value(5).toString();
    i.ItemPrice = q.value(6).toDouble();
    i.ItemCount = q.value(7).toDouble();
    // Positions after ItemCount differ by table, so the caller gives where Idd is: 10 for sales
    // lines, which carry ItemCost and ItemProfit before it, and 8 for purchase lines.
    i.Idd = q.value(idd).toInt();
    i.Rem = q.value(idd + 1).toString();
    return i;
}

// Reads one row of SelectSellItems(); ItemCost and ItemProfit at 8 and 9 are the only columns the
// shared reader does not take.
SellOrderItemInfo ReadSellItem(const CachedQuery& q)
{
    // ... ItemCount, ItemCost, ItemProfit, Idd, Rem
    SellOrderItemInfo i = ReadItemCommon<SellOrderItemInfo>(q, 10);
    i.ItemCost = q.value(8).toDouble();
    i.ItemProfit = q.value(9).toDouble();
    return i;
}

// Purchase lines carry nothing beyond the shared columns: Idd at 8 and Rem at 9 of
// SelectBuyItems().
BuyOrderItemInfo ReadBuyItem(const CachedQuery& q) { return ReadItemCommon<BuyOrderItemInfo>(q, 8); }

SellOrderInfo ReadSellOrder(const CachedQuery& q)
{
    // Id, then the columns of SellOrderColumns(), then RowVersion.
    SellOrderInfo o;
    o.Id = q.value(0).toInt();
    o.OrderId = q.value(1).toString();
    o.InitOrderId = q.value(2).toString();
    // Each position here is the position in SellOrderColumns() plus one for the leading Id.
    o.OrderDate = FromDbDateTime(q.value(3).toString());
    o.ClientId = q.value(4).toInt();
    o.ClientFromType = q.value(5).toInt();
    o.WarehouseId = q.value(6).toInt();
    o.ShopId = q.value(7).toInt();
    o.OrderPrice = q.value(8).toDouble();
    o.Discount = q.value(9).toDouble();
    o.OtherPay = q.value(10).toDouble();
    o.PreIncome = q.value(11).toDouble();
    o.AllIncome = q.value(12).toDouble();
    o.ActuallyIncome = q.value(13).toDouble();
    o.ShouldIncome = q.value(14).toDouble();
    o.ChargeId = q.value(15).toInt();
    o.OperatorId = q.value(16).toInt();
    o.State = q.value(17).toInt();
    o.NickName = q.value(18).toString();
    o.UserName = q.value(19).toString();
    o.PostType = q.value(20).toString();
    o.PostFee = q.value(21).toDouble();
    o.RemarkState = q.value(22).toString();
    o.DetailUrl = q.value(23).toString();
    o.SellState = q.value(24).toInt();
    o.Rem = q.value(25).toString();
    o.OrderCost = q.value(26).toDouble();
    o.OrderProfit = q.value(27).toDouble();
    // RowVersion, last in the select, is what GuardStateWrite later compares with the caller's
    // copy to find a stale one.
    o.RowVersion = q.value(28).toInt();
    return o;
}

BuyOrderInfo ReadBuyOrder(const CachedQuery& q)
{
    // Id, then the columns of BuyOrderColumns(), then RowVersion.
    BuyOrderInfo o;
    o.Id = q.value(0).toInt();
    o.OrderId = q.value(1).toString();
    o.InitOrderId = q.value(2).toString();
    o.OrderDate = FromDbDateTime(q.value(3).toString());
    o.SupplierId = q.value(4).toInt();
    o.SupplierFromType = q.value(5).toInt();
    o.WarehouseId = q.value(6).toInt();
    o.ShopId = q.value(7).toInt();
    o.OrderPrice = q.value(8).toDouble();
    o.Discount = q.value(9).toDouble();
    o.OtherPay = q.value(10).toDouble();
    o.AllPay = q.value(11).toDouble();
    o.PrePay = q.value(12).toDouble();
    o.ActuallyPay = q.value(13).toDouble();
    o.ShouldPay = q.value(14).toDouble();
    o.ChargeId = q.value(15).toInt();
    o.OperatorId = q.value(16).toInt();
    o.State = q.value(17).toInt();
    o.BuyState = q.value(18).toInt();
    o.Rem = q.value(19).toString();
    // RowVersion at 20, after the 19 columns of BuyOrderColumns() and the leading Id.
    o.RowVersion = q.value(20).toInt();
    return o;
}

const QString& SelectSellItems()
{
    // Built once on first use: Id first, then the line columns, ordered by Idd and then Id so
    // lines with equal numbers still come back in a fixed order.
    static const QString sql = QStringLiteral("SELECT ") + SelectColumns(SellItemColumns(), false)
        + QStringLiteral(" FROM SellOrderItem WHERE OrderId=? ORDER BY Idd, Id");
    return sql;
}

const QString& SelectBuyItems()
{
    static const QString sql = QStringLiteral("SELECT ") + SelectColumns(BuyItemColumns(), false)
        + QStringLiteral(" FROM BuyOrderItem WHERE OrderId=? ORDER BY Idd, Id");
    return sql;
}

// "INSERT INTO t(c1,...) VALUES(?,...)".
QString InsertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Table and column names go into the text, not bound; every caller passes one of the fixed
    // table names and column lists above.
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// "UPDATE t SET c1=?, ..., RowVersion=RowVersion+1 WHERE key=?": every write of an order
// row raises its version.
QString UpdateOrderSql(const QString& table, const QStringList& columns, const QString& key)
{
    // For columns A, B and key Id this gives "UPDATE t SET A=?, B=?, RowVersion=RowVersion+1 WHERE
    // Id=?", so callers bind the column values in order and then the key.
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=?");
    sets << QStringLiteral("RowVersion=RowVersion+1");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(table, sets.join(QStringLiteral(", ")), key);
}

// The whole sales row as a save rewrites it: every column but the two marketplace ones.
const QStringList& SellRowWriteColumns()
{
    // Filtered once from SellOrderColumns(), keeping its order, to 25 columns; RemarkState and
    // DetailUrl are written on insert but not by WriteSellOrderRow or WriteSellOrderChanges.
    static const QStringList c = [] {
        QStringList r;
        for (const QString& col : SellOrderColumns())
            if (col != QLatin1String("RemarkState") && col != QLatin1String("DetailUrl"))
                r << col;
        return r;
    }();
    return c;
}

QVariantList SellRowWriteValues(const SellOrderInfo& o)
{
    QVariantList r;
    const QStringList& all = SellOrderColumns();
    const QVariantList values = SellOrderValues(o);
    // Filters by the same names in the same loop order as SellRowWriteColumns(), so value i
    // matches column i; the full list is still built first, so DateText still throws on an invalid
    // date.
    for (int i = 0; i < all.size(); ++i)
        if (all[i] != QLatin1String("RemarkState") && all[i] != QLatin1String("DetailUrl"))
            r << values[i];
    return r;
}

// The columns UpdateSellOrderIncome writes; SellState is among them, so that write can change the
// state, which GuardStateWrite checks first.
const QStringList& SellMoneyColumns()
{
    static const QStringList c = {
        QStringLiteral("OrderPrice"),  QStringLiteral("Discount"),       QStringLiteral("OtherPay"),
        QStringLiteral("AllIncome"),   QStringLiteral("PreIncome"),      QStringLiteral("ActuallyIncome"),
        QStringLiteral("ShouldIncome"), QStringLiteral("OrderCost"),     QStringLiteral("OrderProfit"),
        QStringLiteral("SellState")};
    return c;
}

QVariantList SellMoneyValues(const SellOrderInfo& o)
{
    // Must follow SellMoneyColumns() position by position; AllIncome comes before PreIncome in
    // both lists.
    return {o.OrderPrice,   o.Discount,  o.OtherPay,    o.AllIncome,   o.PreIncome,
            o.ActuallyIncome, o.ShouldIncome, o.OrderCost, o.OrderProfit, o.SellState};
}

const QStringList& BuyMoneyColumns()
{
    // BuyState is last here as well; BuyMoneyValues follows the same order.
    static const QStringList c = {QStringLiteral("OrderPrice"), QStringLiteral("Discount"),
                                  QStringLiteral("OtherPay"),   QStringLiteral("AllPay"),
                                  QStringLiteral("PrePay"),     QStringLiteral("ActuallyPay"),
                                  QStringLiteral("ShouldPay"),  QStringLiteral("BuyState")};
    return c;
}

QVariantList BuyMoneyValues(const BuyOrderInfo& o)
{
    return {o.OrderPrice, o.Discount, o.OtherPay, o.AllPay, o.PrePay, o.ActuallyPay, o.ShouldPay, o.BuyState};
}

// Refusal texts: the two cross texts when a write would carry an order across the goods line
// without a state move, the two locked texts when lines of an order whose goods moved would be
// changed directly.
const QString kCrossSellLine =
    QStringLiteral("销售订单的发货状态只能通过设置订单状态来改变（库存随之变动），不能直接写入。");
const QString kCrossBuyLine =
    QStringLiteral("采购订单的入库状态只能通过设置订单状态来改变（库存随之变动），不能直接写入。");
// Taken from StaleCopyMessage(), so the text thrown here and the one callers can compare with are
// the same.
const QString kStaleCopy = OrderDao::StaleCopyMessage();
const QString kSellLinesLocked =
    QStringLiteral("订单商品已出库，不能直接修改订单明细，请通过保存订单或退换货来修改。");
const QString kBuyLinesLocked = QStringLiteral("订单商品已入库，不能直接修改订单明细，请通过保存订单来修改。");

// Relative tolerance with a floor of 1: for 100 and 100.00000005 the bound is 1e-7 and the gap
// 5e-8, so they count as the same; for values below 1 in size the bound stays 1e-9.
bool SameAmount(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b))); }

// Whether a column would store the same value: numbers exactly, everything else as the
// driver binds it.
bool SameStored(const QVariant& a, const QVariant& b)
{
    // A double on either side compares numerically, so a stored int 5 and a fresh 5.0 are the
    // same; texts went through T before, so a null text on either side is already ''.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// The positions in `now` whose values differ from `was`.
QList<int> ChangedColumns(const QVariantList& was, const QVariantList& now)
{
    // Compares position by position over `now`; the callers build both lists with the same value
    // builder, so both have the same length and column order.
    QList<int> changed;
    for (int i = 0; i < now.size(); ++i)
        if (!SameStored(was.value(i), now[i]))
            changed << i;
    return changed;
}

// Writes the columns of an order row whose values differ between `was` and `now` (the
// names are the program's own column lists) and raises its version; nothing when no
// column changed and no line was written. False when nothing was written; throws the
// stale-copy error when the row is gone.
bool WriteChangedColumns(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                         const QVariantList& was, const QVariantList& now, const QVariant& id, bool linesWritten)
{
    QStringList sets;
    QVariantList values;
    // Only positions that changed go into SET, with their values in the same order; when only Rem
    // changed on a sales order this gives "UPDATE SellOrders SET Rem=?, RowVersion=RowVersion+1
    // WHERE Id=?" bound to the new Rem and the Id.
    for (int i : ChangedColumns(was, now)) {
        sets << columns[i] + QStringLiteral("=?");
        values << now[i];
    }
    // With no changed column but lines written, the UPDATE still runs with the version raise
    // alone, so other open copies of the order turn stale after a save that changed only lines.
    if (sets.isEmpty() && !linesWritten)
        return false;
    sets << QStringLiteral("RowVersion=RowVersion+1");
    values << id;
    CachedQuery q(db, QStringLiteral("UPDATE %1 SET %2 WHERE Id=?").arg(table, sets.join(QStringLiteral(", "))), values);
    // Zero rows means no order row has this Id any more, which is reported as the stale-copy
    // error.
    if (q.rowsAffected() != 1)
        throw DbError(kStaleCopy);
    return true;
}

// A save keeps the stored line rows when the new lines are those rows (same Ids, in
// order) with the same stored values, apart from the columns at `skip`.
bool SameLineRows(const QList<int>& storedIds, const QList<int>& freshIds, const QList<QVariantList>& was,
                  const QList<QVariantList>& now, const QList<int>& skip)
{
    // Different Ids, or the same Ids in another order, mean the set of lines itself changed.
    if (storedIds != freshIds)
        return false;
    for (int i = 0; i < storedIds.size(); ++i) {
        // An Id of 0 or less is a line not stored yet, so it can never be kept as a stored row.
        if (storedIds[i] <= 0)
            return false;
        // Only changes outside `skip` count; StoreSellLines passes the cost and profit positions,
        // StoreBuyLines passes none.
        for (int c : ChangedColumns(was[i], now[i]))
            if (!skip.contains(c))
                return false;
    }
    return true;
}

} // namespace

// kStaleCopy is built from this, so every stale-copy refusal in this file carries this one text.
QString OrderDao::StaleCopyMessage() { return QStringLiteral("订单已被修改，请重新打开订单后再操作。"); }

// ---- Guards --------------------------------------------------------------------------

// A plain row write may not carry an order across the goods line (its goods would not
// move), nor change the warehouse, Discount or OtherPay of goods already moved, nor come
// from a stale copy. `keyColumn` is "Id" or "OrderId".
void OrderDao::GuardStateWrite(bool sales, const QString& keyColumn, const QVariant& key, int newState,
                               int newWarehouse, const double* discount, const double* otherPay, int rowVersion)
{
    // The key column is spliced into the SQL text with arg, not bound, and is passed to CheckName
    // before that.
    CheckName(keyColumn);
    const QString sql =
        sales ? QStringLiteral("SELECT SellState, WarehouseId, Discount, OtherPay, RowVersion FROM SellOrders WHERE %1=?")
              : QStringLiteral("SELECT BuyState, WarehouseId, Discount, OtherPay, RowVersion FROM BuyOrders WHERE %1=?");
    const auto goodsMoved = [sales](int state) { return sales ? IsSellGoodsOut(state) : IsBuyGoodsIn(state); };
    CachedQuery q(Connection, sql.arg(keyColumn), {key});
    // Every row matching the key is checked, since an OrderId key can match more than one; a key
    // with no row passes, and the write that follows then changes nothing.
    while (q.next()) {
        // A negative rowVersion skips the stale check; otherwise any write since the copy was read
        // has raised the stored version and makes this throw.
        if (rowVersion >= 0 && q.value(4).toInt() != rowVersion)
            throw DbError(kStaleCopy);
        const int stored = q.value(0).toInt();
        // Crossing the goods line in either direction is refused: the write that follows moves no
        // stock, so only a state move may carry an order across.
        if (goodsMoved(stored) != goodsMoved(newState))
            throw DbError(sales ? kCrossSellLine : kCrossBuyLine);
        // While no goods have moved, the warehouse and the amounts are free to change.
        if (!goodsMoved(stored))
            continue;
        // kWarehouseUnchanged means the caller's write does not touch WarehouseId, so that check
        // is skipped.
        if (newWarehouse != kWarehouseUnchanged && newWarehouse != q.value(1).toInt())
            throw DbError(sales ? QStringLiteral("已发货订单的商品已从原仓库出库，不能直接更换仓库。")
                                : QStringLiteral("已入库订单的商品已在原仓库，不能直接更换仓库。"));
        // A null pointer skips that amount's check; UpdateSellOrder, UpdateBuyOrder and the money
        // writes pass both amounts.
        if ((discount && !SameAmount(*discount, q.value(2).toDouble()))
            || (otherPay && !SameAmount(*otherPay, q.value(3).toDouble())))
            throw DbError(sales ? QStringLiteral("订单商品已出库，优惠和其他支付只能通过保存订单来修改。")
                                : QStringLiteral("订单商品已入库，优惠和其他费用只能通过保存订单来修改。"));
    }
}

void OrderDao::GuardLineWrite(bool sales, const QString& orderId)
{
    // One statement in the usual case: the order's version rises unless its goods moved.
    CachedQuery bump(Connection,
                     sales ? QStringLiteral("UPDATE SellOrders SET RowVersion=RowVersion+1 WHERE OrderId=? "
                                            "AND SellState NOT IN (90, 91, 110)")
                           : QStringLiteral("UPDATE BuyOrders SET RowVersion=RowVersion+1 WHERE OrderId=? "
                                            "AND BuyState NOT IN (96, 100)"),
                     {K(orderId)});
    // A raised row means the order exists and its lines may change; its version rose, so any open
    // copy of the order is now stale.
    if (bump.rowsAffected() > 0)
        return;
    CachedQuery q(Connection,
                  sales ? QStringLiteral("SELECT 1 FROM SellOrders WHERE OrderId=?")
                        : QStringLiteral("SELECT 1 FROM BuyOrders WHERE OrderId=?"),
                  {K(orderId)});
    // Nothing raised means either no stored order has this number, and the lines of an unsaved
    // order may change, or the order is in one of the listed states and the change is refused.
    if (q.next())
        throw DbError(sales ? kSellLinesLocked : kBuyLinesLocked);
}

// The number of the order a stored line is under now, or nullopt when no line has that Id; the
// line update and delete use it to guard that order too, not only the one the caller names.
std::optional<QString> OrderDao::LineOrderId(bool sales, int itemId)
{
    CachedQuery q(Connection,
                  sales ? QStringLiteral("SELECT OrderId FROM SellOrderItem WHERE Id=?")
                        : QStringLiteral("SELECT OrderId FROM BuyOrderItem WHERE Id=?"),
                  {itemId});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// ---- Numbers of new orders -------------------------------------------------------------

namespace {
// The lines stored under a number that no stored order has, deleted in one statement.
void DeleteLinesOfUnstoredOrder(const QSqlDatabase& db, bool sales, const QString& orderId)
{
    // Both placeholders take the same number: lines go only when no order row carries it, so a
    // stored order's lines are never deleted here.
    static const QString sellSql = QStringLiteral(
        "DELETE FROM SellOrderItem WHERE OrderId=? AND NOT EXISTS (SELECT 1 FROM SellOrders WHERE OrderId=?)");
    static const QString buySql = QStringLiteral(
        "DELETE FROM BuyOrderItem WHERE OrderId=? AND NOT EXISTS (SELECT 1 FROM BuyOrders WHERE OrderId=?)");
    CachedQuery(db, sales ? sellSql : buySql, {K(orderId), K(orderId)});
}

// The holder of a held number; nullopt when nobody holds it.
std::optional<qint64> HolderOf(const QSqlDatabase& db, bool sales, const QString& orderId)
{
    static const QString sql = QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId=? AND Sales=?");
    // Sales is stored as 1 or 0, so a sales and a purchase number with the same text are held
    // apart.
    CachedQuery q(db, sql, {K(orderId), sales ? 1 : 0});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// This program's hold on a number it drew (a row left for the same number by a program
// gone is taken over; DrawOrderNumber never draws one a running program holds).
void HoldNumber(const QSqlDatabase& db, bool sales, const DrawnOrderNumber& drawn)
{
    static const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (?, ?, ?, ?)");
    // The hold records the counter value too, which ReleaseLeftNumbers reads to give the number
    // back for a holder that is gone.
    CachedQuery(db, sql, {sales ? 1 : 0, K(drawn.OrderId), drawn.Counter, HolderLock::Mine()});
}

// The holders of held numbers that no longer run.
QList<qint64> GoneHolders(const QSqlDatabase& db)
{
    QList<qint64> gone;
    // DISTINCT, so each holder is tested for running once however many numbers it holds.
    CachedQuery q(db, QStringLiteral("SELECT DISTINCT Holder FROM OrderNumberHolder"));
    while (q.next()) {
        const qint64 holder = q.value(0).toLongLong();
        if (!HolderLock::Running(holder))
            gone << holder;
    }
    return gone;
}
} // namespace

void OrderDao::EndHold(bool sales, const QString& orderId)
{
    static const QString sql = QStringLiteral("DELETE FROM OrderNumberHolder WHERE OrderId=? AND Sales=? AND Holder=?");
    // Holder=Mine() limits the delete to this program's own hold; a number taken over by another
    // program keeps that program's hold.
    CachedQuery(Connection, sql, {K(orderId), sales ? 1 : 0, HolderLock::Mine()});
}

bool OrderDao::HeldByAnother(bool sales, const QString& orderId)
{
    // No hold row and a hold by this program both give false.
    const std::optional<qint64> holder = HolderOf(Connection, sales, orderId);
    return holder && *holder != HolderLock::Mine();
}

DrawnOrderNumber OrderDao::DrawOrderNumber(bool sales)
{
    // Held under no lock of its own, the number would look left over to other programs,
    // which would give it back, lines and all, while this program still works on it.
    if (HolderLock::Mine() == 0)
        throw DbError(HolderLock::NoLockText(QStringLiteral("不能取新的订单编号")));
    // The draw, the clearing of stray lines and the new hold are committed together.
    Transaction tx;
    DrawnOrderNumber drawn;
    // A number that a running program holds (its counter value lowered past it meanwhile)
    // stays its own, lines and all: the next one is drawn.
    for (;;) {
        // Each pass takes a new counter value; a number held by a running program is passed over
        // and the loop draws again, while a hold by a program that is gone is taken over by
        // HoldNumber below.
        drawn.Counter = SysDao().DrawOrderInt(sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind);
        drawn.OrderId = CreateOrderNo(drawn.Counter, sales ? 1 : 0);
        const std::optional<qint64> holder = HolderOf(Connection, sales, drawn.OrderId);
        if (!holder || !HolderLock::Running(*holder))
            break;
    }
    // Lines left under the number with no stored order are cleared, so the new order starts with
    // none.
    DeleteLinesOfUnstoredOrder(Connection, sales, drawn.OrderId);
    HoldNumber(Connection, sales, drawn);
    tx.Commit();
    return drawn;
}

bool OrderDao::GiveBackOrderNumber(bool sales, const DrawnOrderNumber& drawn)
{
    return GiveBackHeldNumber(sales, drawn, HolderLock::Mine());
}

bool OrderDao::GiveBackHeldNumber(bool sales, const DrawnOrderNumber& drawn, qint64 holder)
{
    // A counter of 0 or less or a blank number was never drawn, so nothing goes back.
    if (drawn.Counter <= 0 || K(drawn.OrderId).trimmed().isEmpty())
        return false;
    Transaction tx;
    // Held by another program (taken over once this one was taken for gone): its number
    // and its lines.
    const std::optional<qint64> heldBy = HolderOf(Connection, sales, drawn.OrderId);
    // Committed with nothing written; false tells the caller that the number did not go back.
    if (heldBy && *heldBy != holder) {
        tx.Commit();
        return false;
    }
    static const QString endSql =
        QStringLiteral("DELETE FROM OrderNumberHolder WHERE OrderId=? AND Sales=? AND Holder=?");
    // The hold ends before the stored-order test, so a stored order keeps its number without any
    // hold left on it.
    CachedQuery(Connection, endSql, {K(drawn.OrderId), sales ? 1 : 0, holder});
    static const QString sellSql = QStringLiteral("SELECT 1 FROM SellOrders WHERE OrderId=?");
    static const QString buySql = QStringLiteral("SELECT 1 FROM BuyOrders WHERE OrderId=?");
    // A stored order owns the number: its hold is gone, but its lines and its counter value stay.
    if (CachedQuery(Connection, sales ? sellSql : buySql, {K(drawn.OrderId)}).next()) {
        tx.Commit();
        return false; // stored: the number and its lines are the order's
    }
    DeleteLinesOfUnstoredOrder(Connection, sales, drawn.OrderId);
    // The result is what SysDao reports for giving the counter back; the lines were cleared above
    // in either case.
    const bool back = SysDao().GiveBackOrderInt(sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind, drawn.Counter);
    tx.Commit();
    return back;
}

int OrderDao::ReleaseLeftNumbers()
{
    // Read first without the write lock: usually every holder runs and nothing is written.
    if (GoneHolders(Connection).isEmpty())
        return 0;
    Transaction tx;
    // Tested again under the write lock: a program that took a holder's byte since cannot
    // have stored a hold yet, and one that holds it now is seen running.
    const QList<qint64> gone = GoneHolders(Connection);
    struct Left {
        bool sales;
        DrawnOrderNumber number;
        qint64 holder;
    };
    QList<Left> left;
    for (const qint64 holder : gone) {
        CachedQuery q(Connection, QStringLiteral("SELECT Sales, OrderId, Counter FROM OrderNumberHolder WHERE Holder=?"),
                      {holder});
        // Each left hold becomes one entry with its kind, number, counter and holder, all read
        // before any number is given back.
        while (q.next())
            left.append({q.value(0).toInt() != 0, {q.value(2).toInt(), q.value(1).toString()}, holder});
    }
    // The highest first, so that numbers drawn one after another all go back.
    std::sort(left.begin(), left.end(), [](const Left& a, const Left& b) { return a.number.Counter > b.number.Counter; });
    // Each number goes back as its own holder, so GiveBackHeldNumber's test that nobody else holds
    // it compares with that holder and not with this program.
    for (const Left& l : left)
        GiveBackHeldNumber(l.sales, l.number, l.holder);
    // Any row still naming a gone holder is removed, so the next call finds none of these holders
    // left.
    for (const qint64 holder : gone)
        CachedQuery(Connection, QStringLiteral("DELETE FROM OrderNumberHolder WHERE Holder=?"), {holder});
    tx.Commit();
    // The count is of held numbers found, not of those GiveBackHeldNumber actually gave back.
    return int(left.size());
}

// ---- Whole rows ----------------------------------------------------------------------

int OrderDao::InsertSellOrderRow(SellOrderInfo& order)
{
    // Built once; the Id is not among the columns, so the database assigns it and lastInsertId
    // reads it back into the caller's order.
    static const QString sql = InsertSql(kSellOrders, SellOrderColumns());
    CachedQuery q(Connection, sql, SellOrderValues(order));
    order.Id = q.lastInsertId().toInt();
    // The copy's version is set to 0 here without reading the row back.
    order.RowVersion = 0;
    return order.Id;
}

int OrderDao::InsertBuyOrderRow(BuyOrderInfo& order)
{
    static const QString sql = InsertSql(kBuyOrders, BuyOrderColumns());
    CachedQuery q(Connection, sql, BuyOrderValues(order));
    order.Id = q.lastInsertId().toInt();
    order.RowVersion = 0;
    return order.Id;
}

int OrderDao::AddSellOrder(SellOrderInfo& order)
{
    // A new order may not start on the goods side of the line: the goods move only through a state
    // move.
    if (IsSellGoodsOut(order.SellState))
        throw DbError(kCrossSellLine);
    return InsertSellOrderRow(order);
}

int OrderDao::AddBuyOrder(BuyOrderInfo& order)
{
    if (IsBuyGoodsIn(order.BuyState))
        throw DbError(kCrossBuyLine);
    return InsertBuyOrderRow(order);
}

void OrderDao::InsertSellLines(QList<SellOrderItemInfo>& items)
{
    static const QString sql = InsertSql(kSellItems, SellItemColumns());
    for (SellOrderItemInfo& item : items) {
        CachedQuery q(Connection, sql, SellItemValues(item));
        // The new Id is written back into the caller's list, which is how StoreSellLines leaves
        // fresh lines carrying their stored Ids after a rewrite.
        item.Id = q.lastInsertId().toInt();
    }
}

void OrderDao::InsertBuyLines(QList<BuyOrderItemInfo>& items)
{
    static const QString sql = InsertSql(kBuyItems, BuyItemColumns());
    for (BuyOrderItemInfo& item : items) {
        CachedQuery q(Connection, sql, BuyItemValues(item));
        item.Id = q.lastInsertId().toInt();
    }
}

QString OrderDao::LineStyleKey(bool sales, int itemId, const QString& pdtCode, const QString& styleString)
{
    // The stored key is compared with the caller's key after a null text has become ''.
    const QString key = K(styleString);
    if (itemId > 0) {
        // A line rewritten with the product and key it has keeps its key as stored.
        CachedQuery q(Connection,
                      sales ? QStringLiteral("SELECT PdtCode, PdtStyleString FROM SellOrderItem WHERE Id=?")
                            : QStringLiteral("SELECT PdtCode, PdtStyleString FROM BuyOrderItem WHERE Id=?"),
                      {itemId});
        // The product code compares without case and the key exactly: a line that keeps both keeps
        // its stored key even if normalizing would now give another.
        if (q.next() && q.value(0).toString().compare(pdtCode, Qt::CaseInsensitive) == 0
            && q.value(1).toString() == key)
            return key;
    }
    StockKeyForm form(Connection);
    // A code that names no product is left to the order's own product check.
    return form.IsProduct(pdtCode) ? form.Normalize(pdtCode, key) : key;
}

int OrderDao::AddSellOrderItem(SellOrderItemInfo& item)
{
    Transaction tx;
    // Guarded first: the order's version rises, or the insert is refused for an order whose goods
    // moved.
    GuardLineWrite(true, item.OrderId);
    QList<SellOrderItemInfo> one{item};
    // An item Id of 0 means there is no stored line to keep, so the key is normalized whenever the
    // code names a product.
    one[0].PdtStyleString = LineStyleKey(true, 0, item.PdtCode, item.PdtStyleString);
    InsertSellLines(one);
    tx.Commit();
    // The new Id and the normalized key reach the caller only after the commit.
    item.Id = one[0].Id;
    item.PdtStyleString = one[0].PdtStyleString;
    return item.Id;
}

int OrderDao::AppendSellOrderItem(SellOrderItemInfo& item)
{
    Transaction tx;
    {
        // Under a stored order or this program's own hold only: lines under a number
        // nobody holds would stay there for good, and those under another program's
        // number would join its sale.
        static const QString sql = QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM SellOrders WHERE OrderId=?) "
            "OR EXISTS (SELECT 1 FROM OrderNumberHolder WHERE OrderId=? AND Sales=1 AND Holder=?)");
        // Both order placeholders take the line's number; the holder placeholder is this program's
        // lock, so a hold by another program does not count.
        CachedQuery q(Connection, sql, {K(item.OrderId), K(item.OrderId), HolderLock::Mine()});
        // Returns 0 with nothing written when neither a stored order nor this program's hold is
        // found.
        if (!q.next() || !q.value(0).toBool())
            return 0;
    }
    int last = 0;
    {
        // COALESCE turns no lines into 0, so the first line gets Idd 1; with lines numbered 1, 2
        // and 5 the new one gets 6.
        CachedQuery q(Connection, QStringLiteral("SELECT COALESCE(MAX(Idd), 0) FROM SellOrderItem WHERE OrderId=?"),
                      {K(item.OrderId)});
        if (q.next())
            last = q.value(0).toInt();
    }
    SellOrderItemInfo line = item;
    line.Idd = last + 1;
    // AddSellOrderItem does the guard, the key normalizing and the insert; the caller's item is
    // replaced by the stored copy only after the commit.
    AddSellOrderItem(line);
    tx.Commit();
    item = line;
    return item.Id;
}

int OrderDao::AddBuyOrderItem(BuyOrderItemInfo& item)
{
    Transaction tx;
    GuardLineWrite(false, item.OrderId);
    QList<BuyOrderItemInfo> one{item};
    one[0].PdtStyleString = LineStyleKey(false, 0, item.PdtCode, item.PdtStyleString);
    InsertBuyLines(one);
    tx.Commit();
    item.Id = one[0].Id;
    item.PdtStyleString = one[0].PdtStyleString;
    return item.Id;
}

int OrderDao::WriteSellOrderRow(const SellOrderInfo& order)
{
    // Every write column of the row is set and the version raised, keyed by Id; the returned count
    // is 0 when no row has that Id.
    static const QString sql = UpdateOrderSql(kSellOrders, SellRowWriteColumns(), QStringLiteral("Id"));
    QVariantList values = SellRowWriteValues(order);
    values << order.Id;
    return CachedQuery(Connection, sql, values).rowsAffected();
}

int OrderDao::WriteBuyOrderRow(const BuyOrderInfo& order)
{
    static const QString sql = UpdateOrderSql(kBuyOrders, BuyOrderColumns(), QStringLiteral("Id"));
    QVariantList values = BuyOrderValues(order);
    values << order.Id;
    return CachedQuery(Connection, sql, values).rowsAffected();
}

bool OrderDao::WriteSellOrderChanges(const SellOrderInfo& stored, const SellOrderInfo& fresh, bool linesWritten)
{
    // Only the columns that change: the text index of the order list is written only
    // when a searched text (number, buyer, nickname) changes.
    return WriteChangedColumns(Connection, QStringLiteral("SellOrders"), SellRowWriteColumns(),
                               SellRowWriteValues(stored), SellRowWriteValues(fresh), fresh.Id, linesWritten);
}

bool OrderDao::WriteBuyOrderChanges(const BuyOrderInfo& stored, const BuyOrderInfo& fresh, bool linesWritten)
{
    // All 19 purchase columns are compared, since no purchase column is held out of a save.
    return WriteChangedColumns(Connection, QStringLiteral("BuyOrders"), BuyOrderColumns(), BuyOrderValues(stored),
                               BuyOrderValues(fresh), fresh.Id, linesWritten);
}

bool OrderDao::StoreSellLines(const QString& orderId, const QList<SellOrderItemInfo>& stored,
                              QList<SellOrderItemInfo>& fresh)
{
    // Positions of cost and profit in the line values, looked up once: 7 and 8 with the present
    // column list.
    static const int costAt = SellItemColumns().indexOf(QStringLiteral("ItemCost"));
    static const int profitAt = SellItemColumns().indexOf(QStringLiteral("ItemProfit"));
    QList<int> storedIds, freshIds;
    QList<QVariantList> was, now;
    for (const SellOrderItemInfo& l : stored) {
        storedIds << l.Id;
        was << SellItemValues(l);
    }
    for (const SellOrderItemInfo& l : fresh) {
        freshIds << l.Id;
        now << SellItemValues(l);
    }
    // Any difference beyond cost and profit rewrites every line of the order: delete by number,
    // then insert the fresh lines, which get new Ids.
    if (!SameLineRows(storedIds, freshIds, was, now, {costAt, profitAt})) {
        CachedQuery(Connection, QStringLiteral("DELETE FROM SellOrderItem WHERE OrderId=?"), {K(orderId)});
        InsertSellLines(fresh);
        return true;
    }
    bool written = false;
    for (int i = 0; i < fresh.size(); ++i) {
        // With the same lines, only a line whose cost or profit differs is updated, by its Id; the
        // result says whether any line was.
        if (SameStored(was[i][costAt], now[i][costAt]) && SameStored(was[i][profitAt], now[i][profitAt]))
            continue;
        CachedQuery(Connection, QStringLiteral("UPDATE SellOrderItem SET ItemCost=?, ItemProfit=? WHERE Id=?"),
                    {fresh[i].ItemCost, fresh[i].ItemProfit, fresh[i].Id});
        written = true;
    }
    return written;
}

bool OrderDao::StoreBuyLines(const QString& orderId, const QList<BuyOrderItemInfo>& stored,
                             QList<BuyOrderItemInfo>& fresh)
{
    QList<int> storedIds, freshIds;
    QList<QVariantList> was, now;
    for (const BuyOrderItemInfo& l : stored) {
        storedIds << l.Id;
        was << BuyItemValues(l);
    }
    for (const BuyOrderItemInfo& l : fresh) {
        freshIds << l.Id;
        now << BuyItemValues(l);
    }
    // Purchase lines skip no column, so any difference rewrites them all; false means nothing was
    // written.
    if (SameLineRows(storedIds, freshIds, was, now, {}))
        return false;
    CachedQuery(Connection, QStringLiteral("DELETE FROM BuyOrderItem WHERE OrderId=?"), {K(orderId)});
    InsertBuyLines(fresh);
    return true;
}

int OrderDao::UpdateSellOrder(const SellOrderInfo& order)
{
    Transaction tx;
    // Checked against the stored row by Id, with the new state, warehouse, amounts and the copy's
    // version, before the whole row is written.
    GuardStateWrite(true, QStringLiteral("Id"), order.Id, order.SellState, order.WarehouseId, &order.Discount,
                    &order.OtherPay, order.RowVersion);
    // The count is 0 when no row has the Id; GuardStateWrite then found no row to check either.
    const int n = WriteSellOrderRow(order);
    tx.Commit();
    return n;
}

int OrderDao::UpdateBuyOrder(const BuyOrderInfo& order)
{
    Transaction tx;
    GuardStateWrite(false, QStringLiteral("Id"), order.Id, order.BuyState, order.WarehouseId, &order.Discount,
                    &order.OtherPay, order.RowVersion);
    const int n = WriteBuyOrderRow(order);
    tx.Commit();
    return n;
}

int OrderDao::UpdateSellOrderItem(const SellOrderItemInfo& item)
{
    Transaction tx;
    // A line moved to another order guards both orders: the one it leaves and the one it joins.
    const std::optional<QString> owner = LineOrderId(true, item.Id);
    if (owner && *owner != K(item.OrderId))
        GuardLineWrite(true, *owner);
    GuardLineWrite(true, item.OrderId);
    SellOrderItemInfo line = item;
    line.PdtStyleString = LineStyleKey(true, item.Id, item.PdtCode, item.PdtStyleString);
    QVariantList values = SellItemValues(line);
    values << item.Id;
    // Joining with "=?, " and the trailing "=?" gives "UPDATE SellOrderItem SET OrderId=?,
    // SpareId=?, ..., Rem=? WHERE Id=?", so the values are the line's columns followed by its Id.
    static const QString sql = QStringLiteral("UPDATE SellOrderItem SET %1=? WHERE Id=?")
                                   .arg(SellItemColumns().join(QStringLiteral("=?, ")));
    const int n = CachedQuery(Connection, sql, values).rowsAffected();
    tx.Commit();
    return n;
}

int OrderDao::UpdateBuyOrderItem(const BuyOrderItemInfo& item)
{
    Transaction tx;
    const std::optional<QString> owner = LineOrderId(false, item.Id);
    if (owner && *owner != K(item.OrderId))
        GuardLineWrite(false, *owner);
    GuardLineWrite(false, item.OrderId);
    BuyOrderItemInfo line = item;
    line.PdtStyleString = LineStyleKey(false, item.Id, item.PdtCode, item.PdtStyleString);
    QVariantList values = BuyItemValues(line);
    values << item.Id;
    static const QString sql = QStringLiteral("UPDATE BuyOrderItem SET %1=? WHERE Id=?")
                                   .arg(BuyItemColumns().join(QStringLiteral("=?, ")));
    const int n = CachedQuery(Connection, sql, values).rowsAffected();
    tx.Commit();
    return n;
}

// ---- Money, state and remark ---------------------------------------------------------

int OrderDao::UpdateSellOrderIncome(const SellOrderInfo& o)
{
    Transaction tx;
    // Keyed by order number; the warehouse is not written here, so kWarehouseUnchanged skips that
    // check.
    GuardStateWrite(true, QStringLiteral("OrderId"), K(o.OrderId), o.SellState, kWarehouseUnchanged, &o.Discount,
                    &o.OtherPay, o.RowVersion);
    // SellState is among the money columns, so the guard's state check is what keeps this write on
    // its side of the goods line.
    static const QString sql = UpdateOrderSql(kSellOrders, SellMoneyColumns(), QStringLiteral("OrderId"));
    QVariantList values = SellMoneyValues(o);
    // The key goes last, for the WHERE placeholder UpdateOrderSql puts after the SET list.
    values << K(o.OrderId);
    const int n = CachedQuery(Connection, sql, values).rowsAffected();
    tx.Commit();
    return n;
}

int OrderDao::UpdateBuyOrderPay(const BuyOrderInfo& o)
{
    Transaction tx;
    GuardStateWrite(false, QStringLiteral("OrderId"), K(o.OrderId), o.BuyState, kWarehouseUnchanged, &o.Discount,
                    &o.OtherPay, o.RowVersion);
    static const QString sql = UpdateOrderSql(kBuyOrders, BuyMoneyColumns(), QStringLiteral("OrderId"));
    QVariantList values = BuyMoneyValues(o);
    values << K(o.OrderId);
    const int n = CachedQuery(Connection, sql, values).rowsAffected();
    tx.Commit();
    return n;
}

int OrderDao::SetSellOrderIncome(int id, double preIncome, double shouldIncome, double actuallyIncome)
{
    // No guard and no version check: the three amounts are written as given, bound in the SET
    // order PreIncome, ActuallyIncome, ShouldIncome rather than in the order of the parameters.
    return ExecSql(QStringLiteral("UPDATE SellOrders SET PreIncome=?, ActuallyIncome=?, ShouldIncome=?, "
                                  "RowVersion=RowVersion+1 WHERE Id=?"),
                   {preIncome, actuallyIncome, shouldIncome, id});
}

int OrderDao::SetBuyOrderPay(int id, double prePay, double shouldPay, double actuallyPay)
{
    return ExecSql(QStringLiteral("UPDATE BuyOrders SET PrePay=?, ActuallyPay=?, ShouldPay=?, "
                                  "RowVersion=RowVersion+1 WHERE Id=?"),
                   {prePay, actuallyPay, shouldPay, id});
}

int OrderDao::SetOrderRem(int id, const QString& rem, bool sales)
{
    // Replaces the remark outright; a null text is stored as ''.
    return ExecSql(sales ? QStringLiteral("UPDATE SellOrders SET Rem=?, RowVersion=RowVersion+1 WHERE Id=?")
                         : QStringLiteral("UPDATE BuyOrders SET Rem=?, RowVersion=RowVersion+1 WHERE Id=?"),
                   {T(rem), id});
}

int OrderDao::AddToOrderRem(qint64 id, const QString& before, const QString& after, bool sales)
{
    // IFNULL makes a missing remark count as '', so before "A", a stored NULL and after "B" leave
    // "AB".
    return ExecSql(sales ? QStringLiteral("UPDATE SellOrders SET Rem=? || IFNULL(Rem, '') || ?, "
                                          "RowVersion=RowVersion+1 WHERE Id=?")
                         : QStringLiteral("UPDATE BuyOrders SET Rem=? || IFNULL(Rem, '') || ?, "
                                          "RowVersion=RowVersion+1 WHERE Id=?"),
                   {T(before), T(after), id});
}

namespace {
void CheckSettlementAmount(double amount)
{
    // NaN and the infinities are refused before they reach an UPDATE.
    if (!std::isfinite(amount))
        throw DbError(QStringLiteral("金额不是有效的数字。"));
}
} // namespace

bool OrderDao::CollectSellOrderIncome(qint64 id, double amount)
{
    CheckSettlementAmount(amount);
    // Moves the amount from due to received: with 30 received, 70 due and 20 collected the row
    // ends at 50 and 50. True only when exactly one row matched as a normal order in the owing
    // state; any other Id, kind or state leaves the row as it is.
    return ExecSql(QStringLiteral("UPDATE SellOrders SET ActuallyIncome=ActuallyIncome+?, ShouldIncome=ShouldIncome-?, "
                                  "RowVersion=RowVersion+1 WHERE Id=? AND State=? AND SellState=?"),
                   {amount, amount, id, OrderKind::Normal, SellStateCode::ReceivedOwing})
        == 1;
}

bool OrderDao::PayBuyOrderPayable(qint64 id, double amount)
{
    CheckSettlementAmount(amount);
    return ExecSql(QStringLiteral("UPDATE BuyOrders SET ActuallyPay=ActuallyPay+?, ShouldPay=ShouldPay-?, "
                                  "RowVersion=RowVersion+1 WHERE Id=? AND State=? AND BuyState=?"),
                   {amount, amount, id, OrderKind::Normal, BuyStateCode::ReceivedOwing})
        == 1;
}

std::optional<OrderSettlementInfo> OrderDao::GetOrderSettlement(qint64 id, bool sales)
{
    // The LEFT JOIN keeps an order whose state has no Codes row; its state name then reads as an
    // empty text.
    static const QString sellSql = QStringLiteral(
        "SELECT a.OrderId, a.UserName, a.State, a.SellState, g.FullName, a.AllIncome, a.PreIncome, "
        "a.ActuallyIncome, a.ShouldIncome FROM SellOrders a LEFT JOIN Codes g ON a.SellState = g.Id WHERE a.Id=?");
    // The purchase partner comes from SupplierInfo by SupplierId; the sales partner is the order's
    // own UserName column.
    static const QString buySql = QStringLiteral(
        "SELECT a.OrderId, b.SupplierName, a.State, a.BuyState, g.FullName, a.AllPay, a.PrePay, "
        "a.ActuallyPay, a.ShouldPay FROM BuyOrders a LEFT JOIN SupplierInfo b ON a.SupplierId = b.Id "
        "LEFT JOIN Codes g ON a.BuyState = g.Id WHERE a.Id=?");
    CachedQuery q(Connection, sales ? sellSql : buySql, {id});
    if (!q.next())
        return std::nullopt;
    OrderSettlementInfo r;
    r.Id = id;
    r.OrderId = q.value(0).toString();
    r.PartnerName = q.value(1).toString();
    r.State = q.value(2).toInt();
    r.OrderState = q.value(3).toInt();
    r.StateName = q.value(4).toString();
    r.Total = q.value(5).toDouble();
    r.Pre = q.value(6).toDouble();
    r.Actual = q.value(7).toDouble();
    r.Due = q.value(8).toDouble();
    return r;
}

std::optional<QString> OrderDao::GetOrderNumber(qint64 id, bool sales)
{
    // An invalid value from Scalar is taken as no such order.
    const QVariant v = Scalar(sales ? QStringLiteral("SELECT OrderId FROM SellOrders WHERE Id=?")
                                    : QStringLiteral("SELECT OrderId FROM BuyOrders WHERE Id=?"),
                              {id});
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

SqlFragment OrderDao::OrderNumbersStatement(const QVector<qint64>& ids, bool sales)
{
    // The Ids bound as one JSON array, so that a list of any length is one value; the
    // numbers come back as one JSON object, so that a list of any length is one value too.
    QByteArray array("[");
    // For Ids 3 and 7 this builds "[3,7," and the last comma becomes "]", giving "[3,7]"; no Ids
    // give "[]".
    for (qint64 id : ids)
        array.append(QByteArray::number(id)).append(',');
    if (ids.isEmpty())
        array.append(']');
    else
        array.back() = ']';
    // json_each turns the bound array into rows, and json_group_object folds the matching orders
    // into one object text keyed by Id.
    return {sales ? QStringLiteral("SELECT json_group_object(Id, OrderId) FROM SellOrders "
                                   "WHERE Id IN (SELECT value FROM json_each(?))")
                  : QStringLiteral("SELECT json_group_object(Id, OrderId) FROM BuyOrders "
                                   "WHERE Id IN (SELECT value FROM json_each(?))"),
            {QString::fromLatin1(array)}};
}

QHash<qint64, QString> OrderDao::OrderNumbersRead(const QList<QVariantList>& rows)
{
    QHash<qint64, QString> numbers;
    // No row or no column gives an empty hash; the object text is read from the first column of
    // the first row.
    if (rows.isEmpty() || rows.front().isEmpty())
        return numbers;
    // A text that is not a JSON object gives an empty object, so the hash stays empty.
    const QJsonObject object = QJsonDocument::fromJson(rows.front().front().toString().toUtf8()).object();
    numbers.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        numbers.insert(it.key().toLongLong(), it.value().toString());
    return numbers;
}

int OrderDao::SetOrderState(const QString& orderId, int state, bool sales)
{
    Transaction tx;
    // The state check uses the same state the write stores; no amounts are passed and the
    // warehouse is marked as unchanged.
    GuardStateWrite(sales, QStringLiteral("OrderId"), K(orderId), state, kWarehouseUnchanged);
    // Every order row with this number gets the state and a version raise; the count says how many
    // rows did.
    const int n = ExecSql(sales ? QStringLiteral("UPDATE SellOrders SET SellState=?, RowVersion=RowVersion+1 WHERE OrderId=?")
                                : QStringLiteral("UPDATE BuyOrders SET BuyState=?, RowVersion=RowVersion+1 WHERE OrderId=?"),
                          {state, T(orderId)});
    tx.Commit();
    return n;
}

// ---- Deletes and line numbers --------------------------------------------------------

void OrderDao::DeleteSellOrder(int id, const QString& orderId)
{
    Transaction tx;
    // Counts the rows matched by Id or by number that are in the three listed states; any such row
    // blocks the delete.
    const QVariant out = Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE (Id=? OR OrderId=?) "
                                               "AND SellState IN (?,?,?)"),
                                {id, K(orderId), SellStateCode::Shipped, SellStateCode::Done, SellStateCode::ReceivedOwing},
                                0);
    if (out.toInt() > 0)
        throw DbError(QStringLiteral("此状态下订单不允许被删除！"));
    // The order row goes by Id and its lines by number inside one transaction, so the commit keeps
    // neither without the other.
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
    Transaction tx;
    // A line that is not found skips the guard; the delete then removes nothing and returns 0.
    if (const std::optional<QString> owner = LineOrderId(true, itemId))
        GuardLineWrite(true, *owner);
    const int n = DeleteRecordById(kSellItems, QStringLiteral("Id"), itemId);
    tx.Commit();
    return n;
}

int OrderDao::DeleteBuyOrderItem(int itemId)
{
    Transaction tx;
    if (const std::optional<QString> owner = LineOrderId(false, itemId))
        GuardLineWrite(false, *owner);
    const int n = DeleteRecordById(kBuyItems, QStringLiteral("Id"), itemId);
    tx.Commit();
    return n;
}

int OrderDao::DeleteOrderItems(const QString& orderId, bool sales)
{
    Transaction tx;
    GuardLineWrite(sales, orderId);
    const int n = DeleteRecordByKey(sales ? kSellItems : kBuyItems, QStringLiteral("OrderId"), K(orderId));
    tx.Commit();
    return n;
}

int OrderDao::RenumberOrderItems(bool sales, const QString& orderId, int itemId)
{
    Transaction tx;
    GuardLineWrite(sales, orderId);
    // By line number, so the numbers stay 1..n even when row ids do not follow them.
    const QString table = sales ? kSellItems : kBuyItems;
    // With lines numbered 1 to 4 and the one numbered 2 being removed, 3 and 4 become 2 and 3
    // while the removed line keeps its number. An itemId not under this order gives a NULL
    // subquery and changes nothing.
    const int n = ExecSql(QStringLiteral("UPDATE %1 SET Idd=Idd-1 WHERE OrderId=? AND "
                                         "Idd>(SELECT Idd FROM %1 WHERE Id=? AND OrderId=?)")
                              .arg(table),
                          {K(orderId), itemId, K(orderId)});
    tx.Commit();
    return n;
}

int OrderDao::DeleteOrderItem(bool sales, const QString& orderId, int itemId)
{
    Transaction tx;
    // Renumbered before the delete: the subquery reads the removed line's number, which cannot be
    // read once the row is gone.
    RenumberOrderItems(sales, orderId, itemId);
    const QString table = sales ? kSellItems : kBuyItems;
    const int n = ExecSql(QStringLiteral("DELETE FROM %1 WHERE Id=? AND OrderId=?").arg(table), {itemId, K(orderId)});
    tx.Commit();
    return n;
}

void OrderDao::DeleteSuspendedSellOrders()
{
    Transaction tx;
    // Lines first: they are found through the held order rows, which the next statement deletes.
    ExecSql(QStringLiteral("DELETE FROM SellOrderItem WHERE OrderId IN (SELECT OrderId FROM SellOrders WHERE State=?)"),
            {OrderKind::Held});
    ExecSql(QStringLiteral("DELETE FROM SellOrders WHERE State=?"), {OrderKind::Held});
    tx.Commit();
}

bool OrderDao::LeaveHeldSale(int id, const QString& orderId)
{
    Transaction tx;
    // The held order row goes only when no line is left under its number; the result says whether
    // it went.
    const bool gone = ExecSql(QStringLiteral("DELETE FROM SellOrders WHERE Id=? AND OrderId=? AND State=? "
                                             "AND NOT EXISTS (SELECT 1 FROM SellOrderItem WHERE OrderId=?)"),
                              {id, K(orderId), OrderKind::Held, K(orderId)})
        > 0;
    // Lines under the number then go only when no order row and no hold of any program keeps them,
    // so a number still held keeps its lines.
    ExecSql(QStringLiteral("DELETE FROM SellOrderItem WHERE OrderId=? AND NOT EXISTS (SELECT 1 FROM SellOrders WHERE "
                           "OrderId=?) AND NOT EXISTS (SELECT 1 FROM OrderNumberHolder WHERE OrderId=? AND Sales=1)"),
            {K(orderId), K(orderId), K(orderId)});
    tx.Commit();
    return gone;
}

int OrderDao::DeleteUnsavedOrderItems(bool sales)
{
    // Lines stored under an empty order number, on the sales or the purchase side.
    return DeleteRecordByKey(sales ? kSellItems : kBuyItems, QStringLiteral("OrderId"), QStringLiteral(""));
}

// ---- Reads ---------------------------------------------------------------------------

QList<SellOrderItemInfo> OrderDao::GetSellOrderItems(const QString& orderId)
{
    QList<SellOrderItemInfo> items;
    CachedQuery q(Connection, SelectSellItems(), {K(orderId)});
    while (q.next())
        items << ReadSellItem(q);
    return items;
}

QList<BuyOrderItemInfo> OrderDao::GetBuyOrderItems(const QString& orderId)
{
    QList<BuyOrderItemInfo> items;
    CachedQuery q(Connection, SelectBuyItems(), {K(orderId)});
    while (q.next())
        items << ReadBuyItem(q);
    return items;
}

double OrderDao::GetOrderItemsTotal(const QString& orderId, bool sales)
{
    // Read after every line the till adds and after every payment: the statement is kept.
    static const QString sellSql = QStringLiteral("SELECT %1 AS price FROM %2 WHERE OrderId=?")
                                       .arg(GetNullSafeSum(QStringLiteral("ItemPrice * ItemCount")), kSellItems);
    static const QString buySql = QStringLiteral("SELECT %1 AS price FROM %2 WHERE OrderId=?")
                                      .arg(GetNullSafeSum(QStringLiteral("ItemPrice * ItemCount")), kBuyItems);
    CachedQuery q(Connection, sales ? sellSql : buySql, {K(orderId)});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

std::optional<TblIdAndState> OrderDao::GetSellOrderByInitOrderId(const QString& initOrderId)
{
    // The lowest Id wins when several rows share the InitOrderId; finish releases the query once
    // the first row is read.
    QSqlQuery& q = Select(QStringLiteral("SELECT Id, SellState, OrderId FROM SellOrders WHERE InitOrderId=? "
                                         "ORDER BY Id LIMIT 1"),
                          {K(initOrderId)});
    std::optional<TblIdAndState> r;
    if (q.next())
        r = TblIdAndState{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    q.finish();
    return r;
}

std::optional<SellOrderInfo> OrderDao::ReadSellOrderRow(const QString& where, const QVariant& key)
{
    // The where text is appended as given, so callers pass fixed clauses with one placeholder for
    // the key.
    static const QString select = QStringLiteral("SELECT ") + SelectColumns(SellOrderColumns(), true)
        + QStringLiteral(" FROM SellOrders WHERE ");
    std::optional<SellOrderInfo> o;
    {
        // The row is read inside its own block, so its query has ended before GetSellOrderItems
        // runs another.
        CachedQuery q(Connection, select + where, {key});
        if (!q.next())
            return std::nullopt;
        o = ReadSellOrder(q);
    }
    // Lines are read by the order number just read, not by the key the caller gave.
    o->Items = GetSellOrderItems(o->OrderId);
    return o;
}

std::optional<BuyOrderInfo> OrderDao::ReadBuyOrderRow(const QString& where, const QVariant& key)
{
    static const QString select = QStringLiteral("SELECT ") + SelectColumns(BuyOrderColumns(), true)
        + QStringLiteral(" FROM BuyOrders WHERE ");
    std::optional<BuyOrderInfo> o;
    {
        CachedQuery q(Connection, select + where, {key});
        if (!q.next())
            return std::nullopt;
        o = ReadBuyOrder(q);
    }
    // As for sales orders, the lines are read by the stored number after the row's query has
    // ended.
    o->Items = GetBuyOrderItems(o->OrderId);
    return o;
}

std::optional<SellOrderInfo> OrderDao::GetSellOrder(int id)
{
    return ReadSellOrderRow(QStringLiteral("Id=?"), id);
}

std::optional<SellOrderInfo> OrderDao::GetSellOrderByOrderId(const QString& orderId)
{
    // When several rows share the number, the one with the lowest Id is returned.
    return ReadSellOrderRow(QStringLiteral("OrderId=? ORDER BY Id LIMIT 1"), K(orderId));
}

std::optional<BuyOrderInfo> OrderDao::GetBuyOrder(int id)
{
    return ReadBuyOrderRow(QStringLiteral("Id=?"), id);
}

std::optional<BuyOrderInfo> OrderDao::GetBuyOrderByOrderId(const QString& orderId)
{
    return ReadBuyOrderRow(QStringLiteral("OrderId=? ORDER BY Id LIMIT 1"), K(orderId));
}
