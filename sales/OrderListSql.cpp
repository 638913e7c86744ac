// The SQL of the order lists: purchase and sales order lists with their totals row, the
// lines of one order, and the held till sales. The windows address the columns by
// position, so the column order is fixed.
#include "sales/OrderDao.h"

#include "core/SqlFragments.h"

namespace {

// "0" stands for no value throughout the program; blanks are no filter either.
bool TextFilterApplies(const QString& value)
{
    return value != QLatin1String("0") && !value.trimmed().isEmpty();
}

void AddLike(SqlFragment& cond, const QString& column, const QString& value)
{
    if (!TextFilterApplies(value))
        return;
    cond.sql += QLatin1Char(' ');
    cond += LikeContains(column, value.trimmed());
    cond.sql += QStringLiteral(" AND");
}

void AddEquals(SqlFragment& cond, const QString& column, int value)
{
    if (value == -1)
        return;
    cond.sql += QStringLiteral(" %1 = ? AND").arg(column);
    cond.params << value;
}

// Rows whose date-time column falls on a day from `from` to `to`, both included.
void AddDayRange(SqlFragment& cond, const QString& column, const QDateTime& from, const QDateTime& to)
{
    const SqlFragment range = BuildDateRangeSql(from, to, column);
    cond.sql += QStringLiteral(" ") + range.sql.trimmed();
    cond.params << range.params;
}

// The order rows of the purchase order list up to its WHERE.
QString BuyRowsSelect()
{
    return QStringLiteral(
               "SELECT a.OrderId AS OrderId, %1 AS OrderDate, b.SupplierName AS SupplierName, "
               "c.FullName AS SupplierFrom, d.Name AS WarehouseName, a.OrderPrice AS OrderPrice, "
               "a.Discount AS Discount, a.OtherPay AS OtherPay, a.AllPay AS AllPay, a.PrePay AS PrePay, "
               "a.ActuallyPay AS ActuallyPay, a.ShouldPay AS ShouldPay, g.FullName AS StateName, "
               "e.UserName AS ChargeName, f.UserName AS OperatorName, a.InitOrderId AS InitOrderId, "
               "h.ShortName AS ShopName, a.Rem AS Rem, '0' AS IsSum, a.Id AS Id, a.BuyState AS BuyState, "
               "a.WarehouseId AS WarehouseId "
               "FROM BuyOrders a "
               "LEFT JOIN SupplierInfo b ON a.SupplierId = b.Id "
               "LEFT JOIN Codes c ON a.SupplierFromType = c.Id "
               "LEFT JOIN Warehouse d ON a.WarehouseId = d.Id "
               "LEFT JOIN SysUser e ON a.ChargeId = e.Id "
               "LEFT JOIN SysUser f ON a.OperatorId = f.Id "
               "LEFT JOIN Codes g ON a.BuyState = g.Id "
               "LEFT JOIN Shop h ON a.ShopId = h.Id "
               "WHERE")
        .arg(SqlDateOf(QStringLiteral("a.OrderDate")));
}

// The totals row of the purchase order list up to its WHERE; `named` gives every column
// the name of the order rows' column (a totals row read on its own, which counts the
// rows too).
QString BuyTotalsSelect(bool named)
{
    const QStringList sums = {QStringLiteral("OrderPrice"), QStringLiteral("Discount"),   QStringLiteral("OtherPay"),
                              QStringLiteral("AllPay"),     QStringLiteral("PrePay"),     QStringLiteral("ActuallyPay"),
                              QStringLiteral("ShouldPay")};
    auto as = [named](const QString& value, const char* name) {
        return named ? value + QStringLiteral(" AS ") + QLatin1String(name) : value;
    };
    QStringList cols;
    cols << as(QStringLiteral("'合计'"), "OrderId") << as(QStringLiteral("''"), "OrderDate")
         << as(QStringLiteral("''"), "SupplierName") << as(QStringLiteral("''"), "SupplierFrom")
         << as(QStringLiteral("''"), "WarehouseName");
    for (const QString& s : sums)
        cols << (named ? SqlNullSafeSum(QStringLiteral("a.") + s) + QStringLiteral(" AS ") + s
                       : SqlNullSafeSum(QStringLiteral("a.") + s));
    cols << as(QStringLiteral("''"), "StateName") << as(QStringLiteral("''"), "ChargeName")
         << as(QStringLiteral("''"), "OperatorName") << as(QStringLiteral("''"), "InitOrderId")
         << as(QStringLiteral("''"), "ShopName") << as(QStringLiteral("''"), "Rem") << as(QStringLiteral("'1'"), "IsSum")
         << as(QStringLiteral("0"), "Id") << as(QStringLiteral("0"), "BuyState") << as(QStringLiteral("0"), "WarehouseId");
    if (named)
        cols << PagedSql::CountColumn();
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM BuyOrders a LEFT JOIN SupplierInfo b ON a.SupplierId = b.Id WHERE");
}

// The order rows of the sales order list up to its WHERE. The day is the stored text's
// (the key of the paged list: never NULL, as the stored date is not).
QString SellRowsSelect()
{
    return QStringLiteral(
               "SELECT a.OrderId AS OrderId, %1 AS OrderDate, a.UserName AS UserName, "
               "a.NickName AS NickName, c.FullName AS ClientFrom, d.Name AS WarehouseName, "
               "a.OrderPrice AS OrderPrice, a.OrderProfit AS OrderProfit, a.Discount AS Discount, "
               "a.OtherPay AS OtherPay, a.AllIncome AS AllIncome, a.PreIncome AS PreIncome, "
               "a.ActuallyIncome AS ActuallyIncome, a.ShouldIncome AS ShouldIncome, g.FullName AS StateName, "
               "a.PostType AS PostType, a.PostFee AS PostFee, a.RemarkState AS RemarkState, "
               "e.UserName AS ChargeName, f.UserName AS OperatorName, a.InitOrderId AS InitOrderId, "
               "h.ShortName AS ShopName, a.Rem AS Rem, '0' AS IsSum, a.Id AS Id, a.SellState AS SellState, "
               "a.OrderCost AS OrderCost, a.ClientId AS ClientId, a.WarehouseId AS WarehouseId "
               "FROM SellOrders a "
               "LEFT JOIN Codes c ON a.ClientFromType = c.Id "
               "LEFT JOIN Warehouse d ON a.WarehouseId = d.Id "
               "LEFT JOIN SysUser e ON a.ChargeId = e.Id "
               "LEFT JOIN SysUser f ON a.OperatorId = f.Id "
               "LEFT JOIN Codes g ON a.SellState = g.Id "
               "LEFT JOIN Shop h ON a.ShopId = h.Id "
               "WHERE")
        .arg(SqlDayKey(QStringLiteral("a.OrderDate")));
}

QString SellTotalsSelect(bool named)
{
    auto as = [named](const QString& value, const char* name) {
        return named ? value + QStringLiteral(" AS ") + QLatin1String(name) : value;
    };
    auto sum = [&](const char* column) {
        return as(SqlNullSafeSum(QStringLiteral("a.") + QLatin1String(column)), column);
    };
    QStringList cols;
    cols << as(QStringLiteral("'合计'"), "OrderId") << as(QStringLiteral("''"), "OrderDate")
         << as(QStringLiteral("''"), "UserName") << as(QStringLiteral("''"), "NickName")
         << as(QStringLiteral("''"), "ClientFrom") << as(QStringLiteral("''"), "WarehouseName");
    for (const char* s : {"OrderPrice", "OrderProfit", "Discount", "OtherPay", "AllIncome", "PreIncome",
                          "ActuallyIncome", "ShouldIncome"})
        cols << sum(s);
    cols << as(QStringLiteral("''"), "StateName") << as(QStringLiteral("''"), "PostType") << sum("PostFee")
         << as(QStringLiteral("''"), "RemarkState") << as(QStringLiteral("''"), "ChargeName")
         << as(QStringLiteral("''"), "OperatorName") << as(QStringLiteral("''"), "InitOrderId")
         << as(QStringLiteral("''"), "ShopName") << as(QStringLiteral("''"), "Rem") << as(QStringLiteral("'1'"), "IsSum")
         << as(QStringLiteral("0"), "Id") << as(QStringLiteral("0"), "SellState") << as(QStringLiteral("0"), "OrderCost")
         << as(QStringLiteral("0"), "ClientId") << as(QStringLiteral("0"), "WarehouseId");
    // Read on its own, it counts the rows too.
    if (named)
        cols << PagedSql::CountColumn();
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM SellOrders a WHERE");
}

// The condition of the purchase order list (after its WHERE).
SqlFragment BuyListCondition(const QString& orderId, const QString& initOrderId, const QString& supplierName,
                             int warehouseId, int shopId, int chargeId, int operatorId, int buyState,
                             const QDateTime& from, const QDateTime& to)
{
    SqlFragment cond;
    AddLike(cond, QStringLiteral("a.OrderId"), orderId);
    AddLike(cond, QStringLiteral("a.InitOrderId"), initOrderId);
    AddLike(cond, QStringLiteral("b.SupplierName"), supplierName);
    AddEquals(cond, QStringLiteral("a.WarehouseId"), warehouseId);
    AddEquals(cond, QStringLiteral("a.ChargeId"), chargeId);
    AddEquals(cond, QStringLiteral("a.OperatorId"), operatorId);
    AddEquals(cond, QStringLiteral("a.BuyState"), buyState);
    AddEquals(cond, QStringLiteral("a.ShopId"), shopId);
    AddDayRange(cond, QStringLiteral("a.OrderDate"), from, to);
    cond.sql += QStringLiteral(" AND a.State = ?");
    cond.params << OrderKind::Normal;
    return cond;
}

} // namespace

SqlFragment OrderDao::GetBuyOrderListSql(const QString& orderId, const QString& initOrderId,
                                         const QString& supplierName, int warehouseId, int shopId,
                                         int chargeId, int operatorId, int buyState,
                                         const QDateTime& from, const QDateTime& to) const
{
    const SqlFragment cond = BuyListCondition(orderId, initOrderId, supplierName, warehouseId, shopId, chargeId,
                                              operatorId, buyState, from, to);

    SqlFragment r;
    r.sql = BuyRowsSelect();
    r += cond;
    r.sql += QStringLiteral(" UNION ALL ") + BuyTotalsSelect(false);
    r += cond;
    r.sql += QStringLiteral(" ORDER BY IsSum, Id DESC");
    return r;
}

SqlFragment OrderDao::GetSellOrderListSql(const QString& orderId, const QString& initOrderId,
                                          const QString& userName, const QString& nickName, int sellState,
                                          int warehouseId, int shopId, int chargeId, int operatorId,
                                          const QDateTime& from, const QDateTime& to) const
{
    SqlFragment cond;
    AddLike(cond, QStringLiteral("a.OrderId"), orderId);
    AddLike(cond, QStringLiteral("a.InitOrderId"), initOrderId);
    AddLike(cond, QStringLiteral("a.UserName"), userName);
    AddLike(cond, QStringLiteral("a.NickName"), nickName);
    AddEquals(cond, QStringLiteral("a.SellState"), sellState);
    AddEquals(cond, QStringLiteral("a.WarehouseId"), warehouseId);
    AddEquals(cond, QStringLiteral("a.ChargeId"), chargeId);
    AddEquals(cond, QStringLiteral("a.OperatorId"), operatorId);
    AddEquals(cond, QStringLiteral("a.ShopId"), shopId);
    AddDayRange(cond, QStringLiteral("a.OrderDate"), from, to);
    cond.sql += QStringLiteral(" AND a.State = ?");
    cond.params << OrderKind::Normal;

    SqlFragment r;
    r.sql = SellRowsSelect();
    r += cond;
    r.sql += QStringLiteral(" UNION ALL ") + SellTotalsSelect(false);
    r += cond;
    // Totals last; orders of one day newest-entered first.
    r.sql += QStringLiteral(" ORDER BY IsSum, OrderDate DESC, Id DESC");
    return r;
}

SqlFragment OrderDao::GetOrderItemListSql(bool sales, const QString& orderId) const
{
    SqlFragment r;
    r.sql = QStringLiteral(
        "SELECT CAST(a.Idd AS TEXT) AS LineNo, a.PdtCode AS PdtCode, b.Pdt_Name AS Pdt_Name, "
        "a.PdtStyleStringName AS PdtStyleStringName, b.Unit AS Unit, a.ItemCount AS ItemCount, "
        "a.ItemPrice AS ItemPrice, a.ItemPrice * a.ItemCount AS TotalPrice, a.Rem AS Rem, 0 AS IsSum, "
        "a.PdtStyleString AS PdtStyleString, a.Id AS Id, a.Idd AS Idd");
    if (sales)
        r.sql += QStringLiteral(", a.ItemCost AS ItemCost, a.ItemProfit AS ItemProfit");
    // Every line is listed, also one whose product has left the catalogue (empty name),
    // so that no line moves stock unseen.
    r.sql += QStringLiteral(" FROM %1 a LEFT JOIN ProductDefine b ON a.PdtCode = b.PdtCode "
                            "WHERE a.OrderId = ? ORDER BY a.Idd, a.Id")
                 .arg(sales ? QStringLiteral("SellOrderItem") : QStringLiteral("BuyOrderItem"));
    r.params << (orderId.isNull() ? QStringLiteral("") : orderId);
    return r;
}

SqlFragment OrderDao::GetSuspendedSellOrderListSql() const
{
    SqlFragment r;
    // A held sale without a line (emptied on a till that then ended) is nothing to restore.
    r.sql = QStringLiteral("SELECT OrderId, '挂单时刻:' || OrderDate AS HoldTime, Id FROM SellOrders "
                           "WHERE State = ? "
                           "AND EXISTS (SELECT 1 FROM SellOrderItem i WHERE i.OrderId = SellOrders.OrderId) "
                           "ORDER BY Id");
    r.params << OrderKind::Held;
    return r;
}

namespace {

// Equality filters of the paged lists: the unary plus keeps the planner on the list
// index (date order), whose columns carry these values, instead of a one-column index
// that would make it sort the whole range before the first row.
void AddListEquals(SqlFragment& cond, const QString& column, int value)
{
    if (value == -1)
        return;
    cond.sql += QStringLiteral(" AND +%1 = ?").arg(column);
    cond.params << value;
}

// At most this many candidates from the text index make it drive the sales list: the
// orders are then read by Id and sorted, which beats walking the list index only while
// the candidates are few.
constexpr int kTextIndexCandidates = 5000;

// A "contains" filter of the sales list. A text of three characters or more without
// LIKE wildcards can be looked up in the trigram index SellOrderText (its candidates
// are a superset: the LIKE stays the judge of what matches).
struct ListLike {
    QString column;
    QString text;
    bool indexed = false;
};

void AddListLike(QList<ListLike>& likes, const QString& column, const QString& value)
{
    if (!TextFilterApplies(value))
        return;
    const QString text = value.trimmed();
    const bool plain = !text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('_')) &&
                       !text.contains(QLatin1Char('\\'));
    likes << ListLike{column, text, plain && text.size() >= 3};
}

QString IndexPattern(const ListLike& l) { return QStringLiteral("%") + l.text + QStringLiteral("%"); }

// The indexed filter with the fewest candidates, when that is few enough to drive the
// list; -1 otherwise.
int DrivingTextFilter(const QList<ListLike>& likes)
{
    int best = -1;
    int bestCount = kTextIndexCandidates + 1;
    BaseDao dao;
    for (int i = 0; i < likes.size(); ++i) {
        if (!likes[i].indexed)
            continue;
        const int n = dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SellOrderText WHERE %1 LIKE ? "
                                                "LIMIT ?)")
                                     .arg(likes[i].column),
                                 {IndexPattern(likes[i]), kTextIndexCandidates + 1}, 0)
                          .toInt();
        if (n < bestCount) {
            best = i;
            bestCount = n;
        }
    }
    return best;
}

} // namespace

OrderDao::PagedList OrderDao::GetBuyOrderListPaged(const QString& orderId, const QString& initOrderId,
                                                   const QString& supplierName, int warehouseId, int shopId,
                                                   int chargeId, int operatorId, int buyState, const QDateTime& from,
                                                   const QDateTime& to) const
{
    // Purchases are few (a few a day): the plain list's condition serves.
    const SqlFragment cond = BuyListCondition(orderId, initOrderId, supplierName, warehouseId, shopId, chargeId,
                                              operatorId, buyState, from, to);

    SqlFragment rows{BuyRowsSelect(), {}};
    rows += cond;
    SqlFragment totals{BuyTotalsSelect(true), {}};
    totals += cond;
    return PagedSql::Ordered(rows, {QStringLiteral("a.Id")}, {QStringLiteral("Id")}, true, totals, true);
}

OrderDao::PagedList OrderDao::GetSellOrderListPaged(const QString& orderId, const QString& initOrderId,
                                                    const QString& userName, const QString& nickName, int sellState,
                                                    int warehouseId, int shopId, int chargeId, int operatorId,
                                                    const QDateTime& from, const QDateTime& to) const
{
    QList<ListLike> likes;
    AddListLike(likes, QStringLiteral("OrderId"), orderId);
    AddListLike(likes, QStringLiteral("InitOrderId"), initOrderId);
    AddListLike(likes, QStringLiteral("UserName"), userName);
    AddListLike(likes, QStringLiteral("NickName"), nickName);
    const int driving = DrivingTextFilter(likes);
    // Without a driving text filter the list index (IX_SellOrders_List) is walked in list
    // order over the day range; with one, its candidates are read by Id (the unary plus
    // keeps the planner off the list index) and the few rows sorted.
    const QString plus = driving >= 0 ? QStringLiteral("+") : QString();
    const QString day = SqlDayKey(QStringLiteral("a.OrderDate"));
    const bool dated = from.isValid() && to.isValid();
    const QString first = dated ? ToDbDate(from.date()) : QString();
    const QString last = dated ? ToDbDate(to.date()) : QString();
    SqlFragment state{QStringLiteral(" %1a.State = ?").arg(plus), {OrderKind::Normal}};
    SqlFragment cond;
    AddListEquals(cond, QStringLiteral("a.SellState"), sellState);
    AddListEquals(cond, QStringLiteral("a.WarehouseId"), warehouseId);
    AddListEquals(cond, QStringLiteral("a.ChargeId"), chargeId);
    AddListEquals(cond, QStringLiteral("a.OperatorId"), operatorId);
    AddListEquals(cond, QStringLiteral("a.ShopId"), shopId);
    if (driving >= 0) {
        cond.sql += QStringLiteral(" AND a.Id IN (SELECT rowid FROM SellOrderText WHERE %1 LIKE ?)")
                        .arg(likes[driving].column);
        cond.params << IndexPattern(likes[driving]);
    }
    for (const ListLike& l : likes) {
        cond.sql += QStringLiteral(" AND ");
        cond += LikeContains(QStringLiteral("a.") + l.column, l.text);
    }
    // The days of the list (the same days as the stored-text range of the plain list),
    // from `lo` to `hi`.
    auto days = [=](const QVariant& lo, const QVariant& hi) {
        if (!dated)
            return SqlFragment{QStringLiteral(" AND 1=0"), {}};
        return SqlFragment{QStringLiteral(" AND %1%2 BETWEEN ? AND ?").arg(plus, day), {lo, hi}};
    };

    PagedSql r;
    const QStringList keyFields{QStringLiteral("OrderDate"), QStringLiteral("Id")};
    r.keyFields = keyFields;
    r.totals.sql = SellTotalsSelect(true);
    r.totals += state + days(first, last) + cond;
    r.countField = PagedSql::CountName();
    // Orders of one day newest-entered first; the list index holds this order. A page
    // after the key (d, id) reads the days up to d (the key's day is the only upper bound
    // of the day, so the index is walked from there, not from the list's last day) and on
    // day d the orders before id; read again up to (d2, id2), the days from d2 and on day
    // d2 the orders from id2. Backwards the same days are walked the other way. The keys
    // alone come from the list index (the lookups of the shown columns are dropped).
    r.SetReach([=](const PagedSql::Reach& read) {
        const QVariantList& after = read.after;
        const QVariantList& through = read.through;
        SqlFragment f{SellRowsSelect(), {}};
        f += state;
        f += days(through.isEmpty() ? QVariant(first) : through.at(0), after.isEmpty() ? QVariant(last) : after.at(0));
        if (!after.isEmpty())
            f += SqlFragment{QStringLiteral(" AND (%1 < ? OR a.Id < ?)").arg(day), {after.at(0), after.at(1)}};
        if (!through.isEmpty())
            f += SqlFragment{QStringLiteral(" AND (%1 > ? OR a.Id >= ?)").arg(day), {through.at(0), through.at(1)}};
        f += cond;
        const QString order = read.backwards ? QString() : QStringLiteral(" DESC");
        f.sql += QStringLiteral(" ORDER BY %1%2, a.Id%2").arg(day, order);
        if (read.keysOnly)
            return KeysOver(keyFields, f, read.limit, read.offset);
        f += KeyLimit(read.limit, read.offset);
        return f;
    });
    r.rows = r.page({}, {}, -1);
    return r;
}
