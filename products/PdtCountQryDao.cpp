#include "products/PdtCountQryDao.h"

namespace {

// The sort keys, by the result columns' names (a compound select sorts by them). The
// summed form's PdtCount and PdtPrice are its sum and weighted cost, as the user sees.
QString OrderBy(int sort, bool descending, bool perWarehouse)
{
    QStringList keys;
    switch (sort) {
    case 1: keys = {QStringLiteral("Pdt_Name"), QStringLiteral("PdtCount")}; break;
    case 2: keys = {QStringLiteral("Pdt_Name"), QStringLiteral("PdtPrice")}; break;
    case 3: keys = {QStringLiteral("PdtStyleStringName")}; break;
    case 4: keys = {QStringLiteral("PdtCount")}; break;
    case 5: keys = {QStringLiteral("PdtPrice")}; break;
    default: keys = {QStringLiteral("Pdt_Name"), QStringLiteral("PdtStyleStringName")}; break;
    }
    if (descending)
        keys.last() += QStringLiteral(" DESC");
    // The totals row ends the list; equal rows keep one order.
    keys.prepend(QStringLiteral("IsSum"));
    keys << QStringLiteral("PdtCode");
    if (perWarehouse)
        keys << QStringLiteral("PdtStyleString");
    return QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

const QString kFrom = QStringLiteral(" FROM PdtCount a LEFT JOIN ProductDefine b ON a.PdtCode=b.PdtCode"
                                     " LEFT JOIN PdtStyleStringMap c ON a.PdtStyleString=c.PdtStyleString"
                                     " WHERE ");

} // namespace

SqlFragment PdtCountQryDao::GetPdtCountQry(const PdtFilterNode& node, const QStringList& styleIds,
                                           qint64 warehouseId, int sort, bool descending) const
{
    const bool perWarehouse = warehouseId != kAllWarehouses;
    SqlFragment where = BuildPdtFilterSql(node, styleIds);
    // With a product or a category chosen, its stock rows are read by their key and the
    // warehouse tested on them: the unary plus keeps the warehouse's index out, which
    // without planner statistics looks as narrow as the product's and would read every
    // row of the warehouse.
    if (perWarehouse)
        where += SqlFragment{QStringLiteral(" AND %1a.WarehouseId=?").arg(node.Any ? QString() : QStringLiteral("+")),
                             {warehouseId}};

    const QString value = QStringLiteral("a.PdtCount*a.PdtPrice");
    SqlFragment out;
    if (perWarehouse) {
        out.sql = QStringLiteral("SELECT a.PdtCode AS PdtCode, b.Pdt_Name AS Pdt_Name, "
                                 "c.PdtStyleStringName AS PdtStyleStringName, a.PdtCount AS PdtCount, "
                                 "a.PdtPrice AS PdtPrice, ")
            + value
            + QStringLiteral(" AS Cost, b.Rem AS Rem, '0' AS IsSum, a.Id AS Id, a.PdtStyleString AS PdtStyleString")
            + kFrom;
        out += where;
        out.sql += QStringLiteral(" UNION ALL SELECT '合计', '', '', ") + SqlNullSafeSum(QStringLiteral("a.PdtCount"))
            + QStringLiteral(", 0, ") + SqlNullSafeSum(value)
            + QStringLiteral(", '', '1', -1, '' FROM PdtCount a WHERE ");
        out += where;
    } else {
        // Counts summing to (about) 0 give no weight: the plain mean of the unit costs.
        const QString cost = QStringLiteral(
            "CASE WHEN ABS(SUM(a.PdtCount))<1e-9 THEN SUM(a.PdtPrice)*1.0/COUNT(a.PdtCount) "
            "ELSE SUM(a.PdtPrice*a.PdtCount)*1.0/SUM(a.PdtCount) END");
        out.sql = QStringLiteral("SELECT a.PdtCode AS PdtCode, MAX(b.Pdt_Name) AS Pdt_Name, "
                                 "MAX(c.PdtStyleStringName) AS PdtStyleStringName, SUM(a.PdtCount) AS PdtCount, ")
            + cost + QStringLiteral(" AS PdtPrice, SUM(") + value
            + QStringLiteral(") AS Cost, '0' AS IsSum, a.PdtStyleString AS PdtStyleString") + kFrom;
        out += where;
        // One row per product and style string (two unnamed styles are two rows).
        out.sql += QStringLiteral(" GROUP BY a.PdtCode, a.PdtStyleString UNION ALL SELECT '合计', '', '', ")
            + SqlNullSafeSum(QStringLiteral("a.PdtCount")) + QStringLiteral(", 0, ") + SqlNullSafeSum(value)
            + QStringLiteral(", '1', '' FROM PdtCount a WHERE ");
        out += where;
    }
    out.sql += OrderBy(sort, descending, true);
    return out;
}
