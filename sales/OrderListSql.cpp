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

} // namespace

SqlFragment OrderDao::GetBuyOrderListSql(const QString& orderId, const QString& initOrderId,
                                         const QString& supplierName, int warehouseId, int shopId,
                                         int chargeId, int operatorId, int buyState,
                                         const QDateTime& from, const QDateTime& to) const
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

    SqlFragment r;
    r.sql = QStringLiteral(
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
        "WHERE").arg(SqlDateOf(QStringLiteral("a.OrderDate")));
    r += cond;
    r.sql += QStringLiteral(" UNION ALL SELECT '合计', '', '', '', '', ");
    const QStringList sums = {QStringLiteral("a.OrderPrice"), QStringLiteral("a.Discount"), QStringLiteral("a.OtherPay"),
                              QStringLiteral("a.AllPay"),     QStringLiteral("a.PrePay"),   QStringLiteral("a.ActuallyPay"),
                              QStringLiteral("a.ShouldPay")};
    QStringList sumSql;
    for (const QString& s : sums)
        sumSql << GetNullSafeSum(s);
    r.sql += sumSql.join(QStringLiteral(", "));
    r.sql += QStringLiteral(", '', '', '', '', '', '', '1', 0, 0, 0 "
                            "FROM BuyOrders a LEFT JOIN SupplierInfo b ON a.SupplierId = b.Id WHERE");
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
    r.sql = QStringLiteral(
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
        "WHERE").arg(SqlDateOf(QStringLiteral("a.OrderDate")));
    r += cond;
    r.sql += QStringLiteral(" UNION ALL SELECT '合计', '', '', '', '', '', ");
    const QStringList sums = {QStringLiteral("a.OrderPrice"), QStringLiteral("a.OrderProfit"),
                              QStringLiteral("a.Discount"),   QStringLiteral("a.OtherPay"),
                              QStringLiteral("a.AllIncome"),  QStringLiteral("a.PreIncome"),
                              QStringLiteral("a.ActuallyIncome"), QStringLiteral("a.ShouldIncome")};
    QStringList sumSql;
    for (const QString& s : sums)
        sumSql << GetNullSafeSum(s);
    r.sql += sumSql.join(QStringLiteral(", "));
    r.sql += QStringLiteral(", '', '', ") + GetNullSafeSum(QStringLiteral("a.PostFee")) +
             QStringLiteral(", '', '', '', '', '', '', '1', 0, 0, 0, 0, 0 FROM SellOrders a WHERE");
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
    r.sql = QStringLiteral("SELECT OrderId, '挂单时刻:' || OrderDate AS HoldTime, Id FROM SellOrders "
                           "WHERE State = ? ORDER BY Id");
    r.params << OrderKind::Held;
    return r;
}
