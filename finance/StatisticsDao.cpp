/*
 * Builds the read-only statements behind the statistics charts, the yearly profit table and the
 * balance sheet, and runs the chart statements into label/value lists. Each public statement is
 * put together from SqlFragment pieces. The helpers in the anonymous namespace check the year and
 * month, turn them into half-open date ranges with bound values, and add the counted-order
 * conditions from FinanceDao. The order of the `+=` and `<<` steps matters, because bound values
 * are appended in the same order as their `?` placeholders appear in the text. The `...Qry`
 * methods only build a statement; Fetch runs one and reads column 0 as the label and column 1 as
 * the value.
 */
#include "finance/StatisticsDao.h"

#include "core/DbError.h"
#include "finance/FinanceDao.h"

namespace {

void CheckYear(int year)
{
    // The upper bound 9998 keeps the exclusive end date that Within builds for a whole year, the
    // first day of the next year, at year 9999 or below.
    if (year < 1 || year > 9998)
        throw DbError(QStringLiteral("无效的年份: %1").arg(year));
}

void CheckMonth(int month, bool wholeYearAllowed)
{
    // Month 0 passes only when the caller allows the whole year: CheckMonth(0, true) passes,
    // CheckMonth(0, false) throws, and 13 always throws.
    if (month < (wholeYearAllowed ? 0 : 1) || month > 12)
        throw DbError(QStringLiteral("无效的月份: %1").arg(month));
}

// " <column> >= ? and <column> < ?" over one month of a year, or the whole year (month 0).
SqlFragment Within(const QString& column, int year, int month)
{
    // The checks run before any QDate is built, because an out-of-range month such as 13 would
    // give an invalid QDate instead of an error.
    CheckYear(year);
    CheckMonth(month, true);
    // The range is half-open, [lo, hi). Year 2023 with month 2 gives 2023-02-01 to 2023-03-01, and
    // month 0 gives 2023-01-01 to 2024-01-01, so the end date itself is never included.
    const QDate lo(year, month == 0 ? 1 : month, 1);
    const QDate hi = month == 0 ? lo.addYears(1) : lo.addMonths(1);
    // %1 puts the column into both comparisons; the two dates are bound in the order of the two
    // placeholders, lower bound first.
    return SqlFragment{QStringLiteral(" %1 >= ? and %1 < ?").arg(column), {ToDbDate(lo), ToDbDate(hi)}};
}

QString MonthLabel(const QString& idExpr)
{
    // Builds the month label in SQL, for example id 3 gives "3月", by casting the id to text and
    // joining it with the literal.
    return SqlConcat({QStringLiteral("CAST(%1 AS TEXT)").arg(idExpr), QStringLiteral("'月'")});
}

// Id 1-12 with the month's sum of `amount` over the year's counted sales, as `name`.
SqlFragment SellPerMonth(int year, const QString& amount, const QString& name)
{
    // MonthInc drives a left join to the per-month sums, so each of its month ids gets a row even
    // without sales. Such a month has a null sum, which Fetch reads as 0.
    SqlFragment f{QStringLiteral("SELECT m.Id, b.%1 FROM MonthInc m LEFT JOIN (SELECT %2 AS Mon, SUM(%3) AS %1 "
                                 "FROM SellOrders s WHERE")
                      .arg(name, SqlMonthNumber(QStringLiteral("s.OrderDate")), amount),
                  {}};
    // Always covers the whole year (month 0); the grouping key Mon is the month number of the same
    // order date.
    f += Within(QStringLiteral("s.OrderDate"), year, 0);
    // Only sales orders that meet SellDoneCondition are summed, and each group is matched to its
    // month row through b.Mon = m.Id.
    f.sql += QStringLiteral(" and") + FinanceDao::SellDoneCondition(QStringLiteral("s"))
        + QStringLiteral(" GROUP BY Mon) b ON b.Mon = m.Id ORDER BY m.Id");
    return f;
}

// Per month of a year: Mon and the sums, from `table` t over `where`.
SqlFragment PerMonth(int year, const QString& table, const QString& dateColumn, const QString& sums,
                     const QString& where)
{
    // The table is aliased t, so callers write their sums and their `where` against t.*. The month
    // number of the date column is the grouping key.
    SqlFragment f{QStringLiteral("SELECT %1 AS Mon, %2 FROM %3 t WHERE").arg(SqlMonthNumber(QStringLiteral("t.") + dateColumn), sums, table),
                  {}};
    f += Within(QStringLiteral("t.") + dateColumn, year, 0);
    // An empty `where` adds no condition, so the PdtLoss part of the profit table sums every row
    // of the year.
    if (!where.isEmpty())
        f.sql += QStringLiteral(" and ") + where;
    // Months without rows give no row here; the caller left-joins these groups to MonthInc to get
    // all twelve months.
    f.sql += QStringLiteral(" GROUP BY Mon");
    return f;
}

// One row of the balance sheet: the month's figures under `label`.
SqlFragment BalanceRow(const QString& label, int year, int month)
{
    // Month 0 is refused, because each balance row covers exactly one month.
    CheckYear(year);
    CheckMonth(month, false);
    const QString s = QStringLiteral("s.OrderDate"), b = QStringLiteral("b.OrderDate"), o = QStringLiteral("o.IncomeDate");
    // The outer select derives c4 and c7 as a + r + k and c6 as that minus p. The cash figure a is
    // the sum of three partial sums joined by UNION ALL, with purchases negated. COALESCE turns a
    // month with none of the three into 0.
    SqlFragment f{QStringLiteral("SELECT '%1' AS c0, a AS c1, r AS c2, k AS c3, a + r + k AS c4, p AS c5, "
                                 "a + r + k - p AS c6, a + r + k AS c7 FROM (SELECT "
                                 "(SELECT COALESCE(SUM(x), 0) FROM ("
                                 "SELECT SUM(s.ActuallyIncome) AS x FROM SellOrders s WHERE")
                      .arg(label),
                  {}};
    f += Within(s, year, month);
    f.sql += QStringLiteral(" and") + FinanceDao::SellDoneCondition(QStringLiteral("s"))
        + QStringLiteral(" UNION ALL SELECT SUM(o.IncomeAmount) FROM OtherIncome o WHERE");
    f += Within(o, year, month);
    f.sql += QStringLiteral(" UNION ALL SELECT -SUM(b.ActuallyPay) FROM BuyOrders b WHERE");
    f += Within(b, year, month);
    f.sql += QStringLiteral(" and") + FinanceDao::BuyDoneCondition(QStringLiteral("b"))
        + QStringLiteral(")) AS a, (SELECT %1 FROM SellOrders s WHERE").arg(BaseDao::GetNullSafeSum(QStringLiteral("s.ShouldIncome")));
    f += Within(s, year, month);
    f.sql += QStringLiteral(" and") + FinanceDao::SellDoneCondition(QStringLiteral("s"))
        + QStringLiteral(") AS r, %1 AS k, (SELECT %2 FROM BuyOrders b WHERE")
              .arg(SqlIfNull(QStringLiteral("(SELECT Cost FROM PdtCost WHERE CostYear < ? or (CostYear = ? and CostMonth <= ?) "
                                            "ORDER BY CostYear DESC, CostMonth DESC")
                             + SqlLimit(1) + QStringLiteral(")")),
                   BaseDao::GetNullSafeSum(QStringLiteral("b.ShouldPay")));
    // year, year and month fill the three placeholders of the stock-cost subquery. They are pushed
    // here, after r's date range and before p's, because that subquery's text sits between the two
    // ranges in the statement.
    f.params << year << year << month;
    f += Within(b, year, month);
    f.sql += QStringLiteral(" and") + FinanceDao::BuyDoneCondition(QStringLiteral("b")) + QStringLiteral(") AS p)");
    return f;
}

} // namespace

// Month 0 is allowed here and gives the whole year. Line sums are grouped by product code before
// ProductDefine is joined, so a code without a product row still yields a row named by its code.
// Equal amounts are ordered by code.
SqlFragment StatisticsDao::GetPdtSellByPdtCodeQry(int year, int month)
{
    SqlFragment f{QStringLiteral("SELECT %1 AS Pdt_Name, a.SellAmount FROM (SELECT i.PdtCode, SUM(i.ItemPrice * i.ItemCount) "
                                 "AS SellAmount FROM SellOrders s JOIN SellOrderItem i ON i.OrderId = s.OrderId WHERE")
                      .arg(SqlIfNull(QStringLiteral("p.Pdt_Name"), QStringLiteral("a.PdtCode"))),
                  {}};
    f += Within(QStringLiteral("s.OrderDate"), year, month);
    f.sql += QStringLiteral(" and") + FinanceDao::SellDoneCondition(QStringLiteral("s"))
        + QStringLiteral(" GROUP BY i.PdtCode) a LEFT JOIN ProductDefine p ON p.PdtCode = a.PdtCode "
                         "ORDER BY a.SellAmount DESC, a.PdtCode");
    return f;
}

SqlFragment StatisticsDao::GetPdtSellByDateQry(int year)
{
    // The monthly sum of OrderPrice over the year's counted sales.
    return SellPerMonth(year, QStringLiteral("s.OrderPrice"), QStringLiteral("SellAmount"));
}

SqlFragment StatisticsDao::GetProfitByDateQry(int year)
{
    // The same monthly layout, summing OrderProfit instead.
    return SellPerMonth(year, QStringLiteral("s.OrderProfit"), QStringLiteral("Profit"));
}

SqlFragment StatisticsDao::GetPdtSellByClientTypeQry(int year, int month)
{
    // Month 0 is refused here even though Within would accept it, so this chart always covers a
    // single month. The year is checked inside Within.
    CheckMonth(month, false);
    // NULLIF turns an empty FullName into null, so an empty name falls back to the source's code
    // number as text, just as a missing code row does.
    SqlFragment f{QStringLiteral("SELECT %1 AS FullName, a.SellAmount FROM (SELECT s.ClientFromType, SUM(s.OrderPrice) AS "
                                 "SellAmount FROM SellOrders s WHERE")
                      .arg(SqlIfNull(QStringLiteral("NULLIF(c.FullName, '')"),
                                     QStringLiteral("CAST(a.ClientFromType AS TEXT)"))),
                  {}};
    f += Within(QStringLiteral("s.OrderDate"), year, month);
    f.sql += QStringLiteral(" and") + FinanceDao::SellDoneCondition(QStringLiteral("s"))
        + QStringLiteral(" GROUP BY s.ClientFromType) a LEFT JOIN Codes c ON c.Id = a.ClientFromType "
                         "ORDER BY a.ClientFromType");
    return f;
}

SqlFragment StatisticsDao::GetPdtCountChartQry(bool byCount, const PdtFilterNode& node, const QStringList& styleValues,
                                               int warehouseId)
{
    // When the node has neither Any nor SortFlg set, the rows are grouped by style string;
    // otherwise they are grouped by product code.
    const bool perStyle = !node.Any && !node.SortFlg;
    const QString value = byCount ? QStringLiteral("PdtCount") : QStringLiteral("PdtCost");
    // A style string without a display name (a product without styles has '') is named
    // by its product, so no slice goes unnamed.
    const QString name = perStyle
        ? SqlIfNull(QStringLiteral("NULLIF(n.PdtStyleStringName, '')"), SqlIfNull(QStringLiteral("p.Pdt_Name"), QStringLiteral("aa.P")))
        : SqlIfNull(QStringLiteral("n.Pdt_Name"), QStringLiteral("aa.G"));
    const QString join = perStyle ? QStringLiteral("PdtStyleStringMap n ON n.PdtStyleString = aa.G "
                                                   "LEFT JOIN ProductDefine p ON p.PdtCode = aa.P")
                                  : QStringLiteral("ProductDefine n ON n.PdtCode = aa.G");
    // MAX(a.PdtCode) gives each style-string group one product code for the name fallback; in the
    // per-product grouping, G is already the code. aa.%2 picks the count or the cost column.
    SqlFragment f{QStringLiteral("SELECT %1 AS Pdt_Name, aa.%2 FROM (SELECT a.%3 AS G, MAX(a.PdtCode) AS P, "
                                 "SUM(a.PdtCount) AS PdtCount, SUM(a.PdtCount * a.PdtPrice) AS PdtCost FROM PdtCount a "
                                 "WHERE")
                      .arg(name, value, perStyle ? QStringLiteral("PdtStyleString") : QStringLiteral("PdtCode")),
                  {}};
    // BuildPdtFilterSql supplies the condition after WHERE together with its bound values; the
    // warehouse value, when there is one, is bound after them.
    f += BuildPdtFilterSql(node, styleValues);
    // The chosen products' stock rows by their key, the warehouse tested on them (as the
    // stock list does).
    if (warehouseId != -1)
        f += SqlFragment{QStringLiteral(" and %1a.WarehouseId = ?").arg(node.Any ? QString() : QStringLiteral("+")),
                         {warehouseId}};
    // The groups are named through a left join, so a group without a name row still shows, and
    // rows follow the group key.
    f.sql += QStringLiteral(" GROUP BY G) aa LEFT JOIN ") + join + QStringLiteral(" ORDER BY aa.G");
    return f;
}

SqlFragment StatisticsDao::GetProfitTblQry(int year)
{
    CheckYear(year);
    // Each joined sum is wrapped in SqlIfNull, so a month with no rows shows 0. The cost columns
    // are already negative, so Profit is a plain sum. For example, sales 1000, cost -600, other
    // income 50, expenses -100 and loss -20 give 330.
    const QString c1 = SqlIfNull(QStringLiteral("b.Sell")), c2 = SqlIfNull(QStringLiteral("b.SellCost")),
                  c3 = SqlIfNull(QStringLiteral("c.OtherIncome")), c4 = SqlIfNull(QStringLiteral("d.OtherPay")),
                  c5 = SqlIfNull(QStringLiteral("e.PdtLoss"));
    SqlFragment f{QStringLiteral("SELECT %1 AS Mon, %2 AS c1, %3 AS c2, %4 AS c3, %5 AS c4, %6 AS c5, "
                                 "%2 + %3 + %4 + %5 + %6 AS Profit FROM MonthInc m LEFT JOIN (")
                      .arg(MonthLabel(QStringLiteral("m.Id")), c1, c2, c3, c4, c5),
                  {}};
    f += PerMonth(year, QStringLiteral("SellOrders"), QStringLiteral("OrderDate"),
                  QStringLiteral("SUM(t.OrderPrice) AS Sell, SUM(-t.OrderCost) AS SellCost"),
                  FinanceDao::SellDoneCondition(QStringLiteral("t")).trimmed());
    f.sql += QStringLiteral(") b ON b.Mon = m.Id LEFT JOIN (");
    // Other income is split by sign: positive amounts go to c3, negative amounts to c4, and zero
    // amounts to neither.
    f += PerMonth(year, QStringLiteral("OtherIncome"), QStringLiteral("IncomeDate"),
                  QStringLiteral("SUM(t.IncomeAmount) AS OtherIncome"), QStringLiteral("t.IncomeAmount > 0"));
    f.sql += QStringLiteral(") c ON c.Mon = m.Id LEFT JOIN (");
    f += PerMonth(year, QStringLiteral("OtherIncome"), QStringLiteral("IncomeDate"),
                  QStringLiteral("SUM(t.IncomeAmount) AS OtherPay"), QStringLiteral("t.IncomeAmount < 0"));
    f.sql += QStringLiteral(") d ON d.Mon = m.Id LEFT JOIN (");
    f += PerMonth(year, QStringLiteral("PdtLoss"), QStringLiteral("LossDate"),
                  QStringLiteral("SUM(-t.PdtCount * t.PdtPrice) AS PdtLoss"), QString());
    f.sql += QStringLiteral(") e ON e.Mon = m.Id ORDER BY m.Id");
    return f;
}

SqlFragment StatisticsDao::GetAssetsLiabilitiesTblQry(int openYear, int openMonth, int year, int month)
{
    // The opening row comes first, then UNION ALL, then the closing row; the bound values of both
    // rows are appended in that same order.
    SqlFragment f = BalanceRow(QStringLiteral("期初"), openYear, openMonth);
    f.sql += QStringLiteral(" UNION ALL ");
    f += BalanceRow(QStringLiteral("期末"), year, month);
    return f;
}

SqlFragment StatisticsDao::GetAssetsLiabilitiesTblQry(int year, int month)
{
    CheckYear(year);
    CheckMonth(month, false);
    // This is the month before the chosen one; January 2024 gives December 2023.
    const QDate before = QDate(year, month, 1).addMonths(-1);
    // For January of year 1, the month before falls before year 1, so it is refused with the
    // chosen year in the message.
    if (before.year() < 1)
        throw DbError(QStringLiteral("无效的年份: %1").arg(year));
    return GetAssetsLiabilitiesTblQry(before.year(), before.month(), year, month);
}

ChartData StatisticsDao::Fetch(const SqlFragment& statement, bool monthLabels)
{
    ChartData points;
    QSqlQuery q = SelectNew(statement.sql, statement.params);
    while (q.next()) {
        ChartPoint p;
        // With monthLabels, column 0 is a month number that becomes "N月", for example 3 becomes
        // "3月"; otherwise the column's text is used as the label.
        p.label = monthLabels ? QStringLiteral("%1月").arg(q.value(0).toInt()) : q.value(0).toString();
        p.value = q.value(1).toDouble(); // null (a month without sales) reads 0
        points << p;
    }
    return points;
}

// Product and client-source charts use their name column as the label; the two month charts pass
// true so the numeric id is relabelled.
ChartData StatisticsDao::SellByProduct(int year, int month) { return Fetch(GetPdtSellByPdtCodeQry(year, month), false); }
ChartData StatisticsDao::SellByMonth(int year) { return Fetch(GetPdtSellByDateQry(year), true); }
ChartData StatisticsDao::SellByClientSource(int year, int month)
{
    return Fetch(GetPdtSellByClientTypeQry(year, month), false);
}
ChartData StatisticsDao::ProfitByMonth(int year) { return Fetch(GetProfitByDateQry(year), true); }
