#include "finance/FinanceDao.h"

#include "core/DbError.h"
#include "core/SqlFragments.h"
#include "sales/OrderStates.h"

#include <QStringList>

#include <algorithm>

namespace {

// "<alias>.<column>", or the column alone without an alias.
QString Column(const QString& alias, const char* column)
{
    const QString name = QString::fromLatin1(column);
    if (alias.isEmpty())
        return name;
    BaseDao::CheckName(alias);
    return alias + QLatin1Char('.') + name;
}

template <size_t N> QString InList(const int (&states)[N])
{
    QStringList items;
    for (int s : states)
        items << QString::number(s);
    return items.join(QLatin1Char(','));
}

void CheckMode(int mode)
{
    if (mode < StatMode::Entry || mode > StatMode::Year)
        throw DbError(QStringLiteral("无效的统计方式: %1").arg(mode));
}

void CheckYear(int year)
{
    if (year < 1 || year > 9998)
        throw DbError(QStringLiteral("无效的年份: %1").arg(year));
}

// Names of the period columns of a mode (mode 0: the date text).
QStringList PeriodNames(int mode)
{
    switch (mode) {
    case StatMode::Day:
        return {QStringLiteral("FYear"), QStringLiteral("FMonth"), QStringLiteral("FDay")};
    case StatMode::Month:
        return {QStringLiteral("FYear"), QStringLiteral("FMonth")};
    case StatMode::Year:
        return {QStringLiteral("FYear")};
    default:
        return {QStringLiteral("fDate")};
    }
}

// The period columns of one part with their names, and the group-by list; mode 0 gives
// the date text and no grouping.
struct PeriodSelect {
    QString select;
    QString groupBy;
};

PeriodSelect PeriodOf(const QString& column, int mode)
{
    if (mode == StatMode::Entry)
        return {SqlConcat({SqlYearText(column), SqlMonthText(column), SqlDayText(column)}) + QStringLiteral(" AS fDate"),
                QString()};
    const QStringList exprs = FinanceDao::PeriodColumns(column, mode);
    const QStringList names = PeriodNames(mode);
    QStringList select;
    for (qsizetype i = 0; i < exprs.size(); ++i)
        select << exprs.at(i) + QStringLiteral(" AS ") + names.at(i);
    // Grouped by one key per period; the texts follow from it.
    const QString key = mode == StatMode::Day ? SqlDayKey(column)
        : mode == StatMode::Month             ? SqlMonthKey(column)
                                              : SqlYearKey(column);
    return {select.join(QStringLiteral(", ")), key};
}

// One column of a statement with totals row: its name and what the totals row shows
// there ("'合计'", "''" or a sum of the column).
struct TotalsColumn {
    QString name;
    enum Kind { Label, Blank, Sum } kind;
};

// The data rows of `data` (a union whose columns are `columns`, then SortKey), then the
// totals row. The union runs once; data rows by SortKey then the further columns.
SqlFragment WithTotals(const SqlFragment& data, const QList<TotalsColumn>& columns, const QStringList& thenBy)
{
    QStringList names, totals;
    for (const TotalsColumn& c : columns) {
        names << c.name;
        switch (c.kind) {
        case TotalsColumn::Label:
            totals << QStringLiteral("'合计'");
            break;
        case TotalsColumn::Blank:
            totals << QStringLiteral("''");
            break;
        case TotalsColumn::Sum:
            totals << BaseDao::GetNullSafeSum(c.name);
            break;
        }
    }
    const QString list = names.join(QStringLiteral(", "));
    QString sql = QStringLiteral("WITH d AS MATERIALIZED (") + data.sql
        + QStringLiteral(") SELECT ") + list + QStringLiteral(", IsSum FROM (SELECT ") + list
        + QStringLiteral(", SortKey, '0' AS IsSum FROM d UNION ALL SELECT ") + totals.join(QStringLiteral(", "))
        + QStringLiteral(", NULL, '1' FROM d) ORDER BY IsSum, SortKey");
    for (const QString& c : thenBy)
        sql += QStringLiteral(", ") + c;
    return SqlFragment{sql, data.params};
}

// The layout of the income, expense, payable and receivable statements of a mode.
QList<TotalsColumn> MoneyColumns(int mode, const QString& kindName, const QString& handlerName)
{
    QList<TotalsColumn> cols;
    const QStringList period = PeriodNames(mode);
    for (qsizetype i = 0; i < period.size(); ++i)
        cols << TotalsColumn{period.at(i), i == 0 ? TotalsColumn::Label : TotalsColumn::Blank};
    cols << TotalsColumn{kindName, TotalsColumn::Blank} << TotalsColumn{QStringLiteral("Counterpart"), TotalsColumn::Blank}
         << TotalsColumn{QStringLiteral("SUMA"), TotalsColumn::Sum};
    if (mode == StatMode::Entry)
        cols << TotalsColumn{handlerName, TotalsColumn::Blank} << TotalsColumn{QStringLiteral("Rem"), TotalsColumn::Blank};
    return cols;
}

// " and <alias>.ShopId = ?" for one shop, nothing for every shop (-1).
SqlFragment ShopCondition(const QString& alias, int shopId)
{
    if (shopId == -1)
        return {};
    return SqlFragment{QStringLiteral(" and %1.ShopId = ?").arg(alias), {shopId}};
}

// One part of a money statement. `kind`, `counterpart`, `handler` and `rem` are
// expressions; `amount` is summed when grouped; `where` restricts the rows (the
// period and the shop are added here); `from` names the tables with their joins.
struct MoneyPart {
    QString dateColumn;
    QString kind;
    QString counterpart;
    QString groupCounterpart; // counterpart when grouped (defaults to counterpart)
    QString amount;
    QString handler;
    QString rem;
    QString from;             // grouped parts use groupFrom when set
    QString groupFrom;
    QString where;
    QString shopAlias;
    QString groupKind;        // extra group-by expression for the kind (may be empty)
    QString table;            // the part's own table with its alias (its totals need no join)
    QString idColumn;         // the row's Id (the key of a row per entry)
    QString entryWhere;       // `where` per entry, when a long table is read in date order
};

SqlFragment PartSql(const MoneyPart& p, const QDate& from, const QDate& to, int mode, int shopId,
                    const QString& kindName, const QString& handlerName)
{
    const PeriodSelect period = PeriodOf(p.dateColumn, mode);
    const SqlFragment cond = FinanceDao::PeriodCondition(from, to, p.dateColumn, mode);
    const SqlFragment shop = ShopCondition(p.shopAlias, shopId);
    SqlFragment f;
    if (mode == StatMode::Entry) {
        f.sql = QStringLiteral("SELECT %1, %2 AS %3, %4 AS Counterpart, %5 AS SUMA, %6 AS %7, %8 AS Rem, %9 AS SortKey FROM %10")
                    .arg(period.select, p.kind, kindName, p.counterpart, p.amount, p.handler, handlerName, p.rem,
                         p.dateColumn)
                    .arg(p.from);
    } else {
        const QString counterpart = p.groupCounterpart.isEmpty() ? p.counterpart : p.groupCounterpart;
        // Groups sort by their period key, then by kind and counterpart.
        const QString key = period.groupBy;
        f.sql = QStringLiteral("SELECT %1, %2 AS %3, %4 AS Counterpart, SUM(%5) AS SUMA, %6 AS SortKey FROM %7")
                    .arg(period.select, p.kind, kindName, counterpart, p.amount, key,
                         p.groupFrom.isEmpty() ? p.from : p.groupFrom);
    }
    f.sql += QStringLiteral(" WHERE") + cond.sql + QStringLiteral(" and ") + p.where;
    f.params = cond.params;
    f += shop;
    if (mode != StatMode::Entry) {
        QStringList group{period.groupBy};
        if (!p.groupKind.isEmpty())
            group << p.groupKind;
        if (!(p.groupCounterpart.isEmpty() ? p.counterpart : p.groupCounterpart).startsWith(QLatin1Char('\'')))
            group << (p.groupCounterpart.isEmpty() ? p.counterpart : p.groupCounterpart);
        f.sql += QStringLiteral(" GROUP BY ") + group.join(QStringLiteral(", "));
    }
    return f;
}

SqlFragment MoneyStatement(const QList<MoneyPart>& parts, const QDate& from, const QDate& to, int mode, int shopId,
                           const QString& kindName, const QString& handlerName)
{
    CheckMode(mode);
    SqlFragment u;
    for (const MoneyPart& p : parts) {
        if (!u.IsEmpty())
            u.sql += QStringLiteral(" UNION ALL ");
        u += PartSql(p, from, to, mode, shopId, kindName, handlerName);
    }
    return WithTotals(u, MoneyColumns(mode, kindName, handlerName),
                      {kindName, QStringLiteral("Counterpart"), QStringLiteral("SUMA")});
}

// ---- A money statement read a page at a time ------------------------------------------
// Each part is one arm of a UNION ALL ordered by the key (SortKey, K1[, K2]): the date
// (per entry) or period key, then the part's own keys: per entry its row Id (negative in
// the other-income part, so that two parts never share a key), grouped what it groups by
// besides the period (a type's Id is an integer, a name a text: two parts never share a
// key either). Each arm carries its share of the page's key condition, and a grouped arm
// groups exactly as the union is ordered (collations written out), so an arm over a long
// table reads from its index in key order and the page stops after `limit` rows.

// A key of a part and whether it holds texts (else integers).
struct ArmKey {
    QString expr;
    bool text = false;
};

// The grouped part's keys besides the period, as the grouping has them.
QList<ArmKey> GroupKeys(const MoneyPart& p)
{
    QList<ArmKey> keys;
    if (!p.groupKind.isEmpty())
        keys << ArmKey{p.groupKind, false};
    const QString counterpart = p.groupCounterpart.isEmpty() ? p.counterpart : p.groupCounterpart;
    if (!counterpart.startsWith(QLatin1Char('\'')))
        keys << ArmKey{counterpart, true};
    return keys;
}

SqlFragment Frag(const QString& sql) { return SqlFragment{sql, {}}; }
SqlFragment Frag(const QString& sql, const QVariant& value) { return SqlFragment{sql, {value}}; }

// Within one key, as the union orders it: NULL first, then integers, then texts (without
// regard to case). A value of the other kind than the key's is compared here, not in SQL
// (SQLite would turn the number into a text). `beyond`: strictly after the value (or,
// `through`, strictly before it); `same`: equal to it.
struct KeyTest {
    SqlFragment beyond;
    SqlFragment same;
};

KeyTest TestKey(const ArmKey& k, const QVariant& v, bool through)
{
    const QString& e = k.expr;
    if (v.isNull())
        return {through ? Frag(QStringLiteral("0")) : Frag(QStringLiteral("%1 IS NOT NULL").arg(e)),
                Frag(QStringLiteral("%1 IS NULL").arg(e))};
    const bool valueText = v.typeId() == QMetaType::QString;
    if (valueText == k.text)
        return {through ? Frag(QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(e), v)
                        : Frag(QStringLiteral("%1 > ?").arg(e), v),
                Frag(QStringLiteral("%1 = ?").arg(e), v)};
    if (valueText) // a text: every integer (and NULL) of this key comes before it
        return {through ? Frag(QStringLiteral("1")) : Frag(QStringLiteral("0")), Frag(QStringLiteral("0"))};
    // An integer: the texts of this key come after it, its NULLs before.
    return {through ? Frag(QStringLiteral("%1 IS NULL").arg(e)) : Frag(QStringLiteral("%1 IS NOT NULL").arg(e)),
            Frag(QStringLiteral("0"))};
}

// The rows whose keys come after `values` (strictly), or up to and including them
// (`through`), in the union's order. A key the part lacks reads as NULL.
SqlFragment KeysBeyond(const QList<ArmKey>& keys, const QVariantList& values, bool through, int i = 0)
{
    const ArmKey k = i < keys.size() ? keys.at(i) : ArmKey{QStringLiteral("NULL"), false};
    const KeyTest t = TestKey(k, values.at(i), through);
    const bool last = i + 1 == values.size();
    SqlFragment f{QStringLiteral("("), {}};
    f += t.beyond;
    f.sql += QStringLiteral(" OR ");
    if (last) {
        if (!through)
            return t.beyond;
        f += t.same;
        f.sql += QStringLiteral(")");
        return f;
    }
    f.sql += QStringLiteral("(");
    f += t.same;
    f.sql += QStringLiteral(" AND ");
    f += KeysBeyond(keys, values, through, i + 1);
    f.sql += QStringLiteral("))");
    return f;
}

struct PagedArm {
    QString head;       // SELECT ... FROM ...
    QString rangeExpr;  // the period: lo <= rangeExpr < hi
    QVariant lo, hi;
    bool rangeOnSort = false; // the period's expression is the SortKey
    SqlFragment rest;   // " and ..." after the period
    QString groupBy;    // " GROUP BY ..." or empty
    QString sortExpr;   // the SortKey
    QList<ArmKey> keys; // K1 (, K2)
};

// The arm's share of "key after `key`" (or "key up to and including `key`"): key is
// (SortKey, K1[, K2]).
SqlFragment ArmKeyCondition(const PagedArm& a, const QVariantList& key, bool through)
{
    const QVariant& sort = key.at(0);
    SqlFragment f{QStringLiteral("%1 %2 ? AND (%1 %3 ? OR (%1 = ? AND ")
                      .arg(a.sortExpr, through ? QStringLiteral("<=") : QStringLiteral(">="),
                           through ? QStringLiteral("<") : QStringLiteral(">")),
                  {sort, sort, sort}};
    f += KeysBeyond(a.keys, key.mid(1), through);
    f.sql += QStringLiteral("))");
    return f;
}

PagedArm MakePagedArm(const MoneyPart& p, const QDate& from, const QDate& to, int mode, int shopId,
                      const QString& kindName, const QString& handlerName)
{
    const PeriodSelect period = PeriodOf(p.dateColumn, mode);
    const PeriodRange range = FinanceDao::PeriodBounds(from, to, mode);
    PagedArm a;
    a.lo = ToDbDate(range.lo);
    a.hi = ToDbDate(range.hi);
    QString where = p.where;
    SqlFragment shop = ShopCondition(p.shopAlias, shopId);
    if (mode == StatMode::Entry) {
        a.sortExpr = p.dateColumn;
        a.keys = {ArmKey{p.idColumn, false}};
        a.head = QStringLiteral("SELECT %1, %2 AS %3, %4 AS Counterpart, %5 AS SUMA, %6 AS %7, %8 AS Rem, "
                                "'0' AS IsSum, %9 AS SortKey, %10 AS K1, NULL AS K2 FROM %11")
                     .arg(period.select, p.kind, kindName, p.counterpart, p.amount, p.handler, handlerName, p.rem,
                          p.dateColumn)
                     .arg(p.idColumn, p.from);
        // An order at 23:59:59 on the last day is in, one at 00:00:00 the next day out.
        a.rangeExpr = p.dateColumn;
        // A long table is read in date order: its other indexes stay out of the planner's way.
        if (!p.entryWhere.isEmpty()) {
            where = p.entryWhere;
            if (shopId != -1)
                shop = SqlFragment{QStringLiteral(" and +%1.ShopId = ?").arg(p.shopAlias), {shopId}};
        }
    } else {
        a.sortExpr = period.groupBy;
        a.keys = GroupKeys(p);
        const QString counterpart = p.groupCounterpart.isEmpty() ? p.counterpart : p.groupCounterpart;
        a.head = QStringLiteral("SELECT %1, %2 AS %3, %4 AS Counterpart, SUM(%5) AS SUMA, '0' AS IsSum, "
                                "%6 AS SortKey, %7 AS K1, %8 AS K2 FROM %9")
                     .arg(period.select, p.kind, kindName, counterpart, p.amount, period.groupBy,
                          a.keys.value(0).expr, a.keys.size() > 1 ? a.keys.at(1).expr : QStringLiteral("NULL"),
                          p.groupFrom.isEmpty() ? p.from : p.groupFrom);
        // The days of the period over the stored day (the key the indexes hold).
        a.rangeExpr = SqlDayKey(p.dateColumn);
        // Grouped exactly as the union is ordered, so that an index in that order serves
        // both and the groups stream.
        QStringList group{period.groupBy + QStringLiteral(" COLLATE BINARY")};
        for (const ArmKey& k : a.keys)
            group << k.expr + QStringLiteral(" COLLATE NOCASE");
        a.groupBy = QStringLiteral(" GROUP BY ") + group.join(QStringLiteral(", "));
    }
    a.rangeOnSort = a.rangeExpr == a.sortExpr;
    a.rest.sql = QStringLiteral(" and ") + where;
    a.rest += shop;
    return a;
}

PagedSql MoneyPaged(const QList<MoneyPart>& parts, const QDate& from, const QDate& to, int mode, int shopId,
                    const QString& kindName, const QString& handlerName)
{
    CheckMode(mode);
    QList<PagedArm> arms;
    int keyCount = 1;
    for (const MoneyPart& p : parts)
        keyCount = std::max(keyCount, mode == StatMode::Entry ? 1 : int(GroupKeys(p).size()));
    for (const MoneyPart& p : parts)
        arms << MakePagedArm(p, from, to, mode, shopId, kindName, handlerName);

    PagedSql paged;
    paged.keyFields = {QStringLiteral("SortKey"), QStringLiteral("K1")};
    QString order = QStringLiteral(" ORDER BY SortKey COLLATE BINARY, K1 COLLATE NOCASE");
    if (keyCount > 1) {
        paged.keyFields << QStringLiteral("K2");
        order += QStringLiteral(", K2 COLLATE NOCASE");
    }
    paged.page = [arms, order](const QVariantList& after, const QVariantList& through, int limit) {
        SqlFragment f;
        for (const PagedArm& a : arms) {
            if (!f.IsEmpty())
                f.sql += QStringLiteral(" UNION ALL ");
            f.sql += a.head + QStringLiteral(" WHERE ");
            // After a key on the period's own expression, the key's bound is the only lower
            // bound: with two, SQLite may walk the index from the period's start.
            if (after.isEmpty() || !a.rangeOnSort) {
                f.sql += QStringLiteral("%1 >= ? and ").arg(a.rangeExpr);
                f.params << a.lo;
            }
            f.sql += QStringLiteral("%1 < ?").arg(a.rangeExpr);
            f.params << a.hi;
            f += a.rest;
            if (!after.isEmpty()) {
                f.sql += QStringLiteral(" and ");
                f += ArmKeyCondition(a, after, false);
            }
            if (!through.isEmpty()) {
                f.sql += QStringLiteral(" and ");
                f += ArmKeyCondition(a, through, true);
            }
            f.sql += a.groupBy;
        }
        f.sql += order;
        if (limit >= 0) {
            f.sql += QStringLiteral(" LIMIT ?");
            f.params << limit;
        }
        return f;
    };
    paged.rows = paged.page({}, {}, -1);

    // The totals row: the amounts summed over each part's own table, no grouping.
    const PeriodRange range = FinanceDao::PeriodBounds(from, to, mode);
    SqlFragment sum;
    for (const MoneyPart& p : parts) {
        sum.sql += sum.IsEmpty() ? QStringLiteral("(") : QStringLiteral(" + (");
        sum.sql += QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? and %3 < ? and %4")
                       .arg(BaseDao::GetNullSafeSum(p.amount), p.table, SqlDayKey(p.dateColumn), p.where);
        sum.params << ToDbDate(range.lo) << ToDbDate(range.hi);
        sum += ShopCondition(p.shopAlias, shopId);
        sum.sql += QStringLiteral(")");
    }
    const QList<TotalsColumn> layout = MoneyColumns(mode, kindName, handlerName);
    SqlFragment totals{QStringLiteral("SELECT "), {}};
    for (const TotalsColumn& c : layout) {
        if (c.kind == TotalsColumn::Sum) {
            totals += sum;
            totals.sql += QStringLiteral(" AS %1, ").arg(c.name);
        } else {
            totals.sql += (c.kind == TotalsColumn::Label ? QStringLiteral("'合计'") : QStringLiteral("''")) +
                          QStringLiteral(" AS %1, ").arg(c.name);
        }
    }
    totals.sql += QStringLiteral("'1' AS IsSum, NULL AS SortKey, NULL AS K1, NULL AS K2");
    paged.totals = totals;
    return paged;
}

const QString kTypeName = QStringLiteral("TypeName");
const QString kHandler = QStringLiteral("Handler");

// Other income rows with their type and handler (and staff member) as left joins.
const QString kOtherIncomeFrom = QStringLiteral(
    "OtherIncome oi LEFT JOIN Codes cd ON cd.Id = oi.IncomeType LEFT JOIN EmployeeInfo ea ON ea.Id = oi.EmployeeId "
    "LEFT JOIN SysUser eb ON eb.Id = oi.OperatorId");
const QString kBuyFrom = QStringLiteral(
    "BuyOrders b LEFT JOIN SupplierInfo si ON si.Id = b.SupplierId LEFT JOIN SysUser su ON su.Id = b.ChargeId");
const QString kBuyGroupFrom = QStringLiteral("BuyOrders b LEFT JOIN SupplierInfo si ON si.Id = b.SupplierId");
const QString kSellFrom = QStringLiteral("SellOrders s LEFT JOIN SysUser su ON su.Id = s.ChargeId");
const QString kSellGroupFrom = QStringLiteral("SellOrders s");

// [1 January of the year, 1 January of the next) over `column`, then the shop.
SqlFragment YearOf(int year, const QString& column, const QString& alias, int shopId)
{
    CheckYear(year);
    return SqlFragment{QStringLiteral(" %1 >= ? and %1 < ?").arg(column),
                       {ToDbDate(QDate(year, 1, 1)), ToDbDate(QDate(year + 1, 1, 1))}}
        + ShopCondition(alias, shopId);
}

// Per month of a year: month number as Mon and `amount` summed as `name`.
SqlFragment MonthlySum(int year, int shopId, const QString& table, const QString& dateColumn, const QString& amount,
                       const QString& name, const QString& where)
{
    const SqlFragment y = YearOf(year, QStringLiteral("t.") + dateColumn, QStringLiteral("t"), shopId);
    SqlFragment f{QStringLiteral("SELECT %1 AS Mon, SUM(%2) AS %3 FROM %4 t WHERE")
                      .arg(SqlMonthNumber(QStringLiteral("t.") + dateColumn), amount, name, table),
                  {}};
    f += y;
    f.sql += QStringLiteral(" and ") + where + QStringLiteral(" GROUP BY Mon");
    return f;
}

// The union of two monthly sums, summed per month.
SqlFragment MonthlyUnion(const SqlFragment& a, const SqlFragment& b, const QString& name)
{
    SqlFragment f{QStringLiteral("SELECT Mon, SUM(%1) AS %1 FROM (").arg(name), {}};
    f += a;
    f.sql += QStringLiteral(" UNION ALL ");
    f += b;
    f.sql += QStringLiteral(") GROUP BY Mon");
    return f;
}

// The account history of one partner's counted orders.
SqlFragment History(const QString& table, const QString& partnerColumn, int partnerId, const QString& done,
                    const QString& item, const QStringList& amounts, const QStringList& names)
{
    SqlFragment h{QStringLiteral("SELECT strftime('%Y年%m月%d日', OrderDate) AS fDate, OrderId AS OrderCode, "
                                 "InitOrderId, '%1' AS fItem, %2 AS %3, %4 AS %5, %6 AS %7, Rem, OrderDate AS SortKey "
                                 "FROM %8 WHERE %9 = ? and")
                      .arg(item, amounts.at(0), names.at(0), amounts.at(1), names.at(1), amounts.at(2), names.at(2),
                           table, partnerColumn)
                      + done,
                  {partnerId}};
    QList<TotalsColumn> cols{{QStringLiteral("fDate"), TotalsColumn::Label},
                             {QStringLiteral("OrderCode"), TotalsColumn::Blank},
                             {QStringLiteral("InitOrderId"), TotalsColumn::Blank},
                             {QStringLiteral("fItem"), TotalsColumn::Blank}};
    for (const QString& n : names)
        cols << TotalsColumn{n, TotalsColumn::Sum};
    cols << TotalsColumn{QStringLiteral("Rem"), TotalsColumn::Blank};
    return WithTotals(h, cols, {QStringLiteral("OrderCode")});
}

// One column of a stock-movement list: its expression on a record row, its name, and its
// expression on the totals row.
struct MoveColumn {
    QString row;
    QString name;
    QString total;
};

// A stock-movement list's statements: the data rows (with their lookups), newest first by
// Id, and the totals row from the record table alone, both under the same condition.
struct MoveStatements {
    SqlFragment rows;   // "SELECT ... WHERE (<condition>)"
    SqlFragment totals; // one row, the same column names
    SqlFragment pageTotals; // the same with the number of records last (PagedSql::CountColumn)
    // The rows read in Id order: a page is the next rows of the table walked newest first,
    // never the whole range sorted (by the date index, a range of every year sorted all of
    // its records to give the first screen).
    SqlFragment pageRows;
};

MoveStatements MovementStatements(const QString& table, const QString& dateColumn, const PdtFilterNode& node,
                                  const QStringList& styleIds, const QDate& from, const QDate& to,
                                  const QString& partnerColumn, int partnerId, const QList<MoveColumn>& columns,
                                  const QString& joins)
{
    SqlFragment where = BuildDateRangePdtFilterSql(node, styleIds, from, to, QStringLiteral("a.") + dateColumn);
    if (!partnerColumn.isEmpty() && partnerId != -1) {
        where.sql += QStringLiteral(" and a.%1 = ?").arg(partnerColumn);
        where.params << partnerId;
    }
    QStringList rowCols, totalCols;
    for (const MoveColumn& c : columns) {
        rowCols << c.row + QStringLiteral(" AS ") + c.name;
        totalCols << c.total + QStringLiteral(" AS ") + c.name;
    }
    const SqlFragment close{QStringLiteral(")"), {}};
    MoveStatements m;
    m.rows = SqlFragment{QStringLiteral("SELECT %1 FROM %2 a %3 WHERE (").arg(rowCols.join(QStringLiteral(", ")), table, joins),
                         {}}
        + where + close;
    m.pageRows = SqlFragment{QStringLiteral("SELECT %1 FROM %2 a%3 %4 WHERE (")
                                 .arg(rowCols.join(QStringLiteral(", ")), table, SqlKeyOrderOnly(), joins),
                             {}}
        + where + close;
    m.totals = SqlFragment{QStringLiteral("SELECT %1 FROM %2 a WHERE (").arg(totalCols.join(QStringLiteral(", ")), table), {}}
        + where + close;
    // Read on its own (the paged list), the totals row counts the records too.
    totalCols << PagedSql::CountColumn();
    m.pageTotals = SqlFragment{QStringLiteral("SELECT %1 FROM %2 a WHERE (").arg(totalCols.join(QStringLiteral(", ")), table),
                               {}}
        + where + close;
    return m;
}

// The list in one statement: the rows, then the totals row (its Id is 0).
SqlFragment MovementList(const MoveStatements& m)
{
    return m.rows + SqlFragment{QStringLiteral(" UNION ALL "), {}} + m.totals
        + SqlFragment{QStringLiteral(" ORDER BY Id DESC"), {}};
}

// The list a page at a time (ListFrm::Paged): by Id, newest first.
PagedSql MovementPages(const MoveStatements& m)
{
    return PagedSql::Ordered(m.pageRows, {QStringLiteral("a.Id")}, {QStringLiteral("Id")}, true, m.pageTotals, true);
}

QString Sum(const QString& expression) { return BaseDao::GetNullSafeSum(expression); }

const char* const PurchaseJoins =
    "LEFT JOIN ProductDefine b ON a.PdtCode = b.PdtCode "
    "LEFT JOIN PdtStyleStringMap c ON a.PdtStyleString = c.PdtStyleString "
    "LEFT JOIN SupplierInfo d ON a.SupplierId = d.Id "
    "LEFT JOIN SysUser e ON a.OperatorId = e.Id";
const char* const SalesJoins =
    "LEFT JOIN ProductDefine b ON a.PdtCode = b.PdtCode "
    "LEFT JOIN PdtStyleStringMap c ON a.PdtStyleString = c.PdtStyleString "
    "LEFT JOIN ClientInfo d ON a.ClientId = d.Id "
    "LEFT JOIN SysUser e ON a.SaleId = e.Id "
    "LEFT JOIN Codes f ON a.ClientFromType = f.Id";

// The purchase-side list of a table (stock in, returns to suppliers): its date, count,
// price and money columns, and the amount (`amount` named `amountName`).
MoveStatements PurchaseList(const QString& table, const QString& dateColumn, const QString& count,
                            const QString& price, const QString& amount, const QString& amountName,
                            const QString& actual, const QString& should, const PdtFilterNode& node,
                            const QStringList& styleIds, const QDate& from, const QDate& to, int supplierId)
{
    const QString a = QStringLiteral("a.");
    const QString blank = QStringLiteral("''");
    const QList<MoveColumn> columns{
        {a + dateColumn, QStringLiteral("fDate"), QStringLiteral("'合计'")},
        {QStringLiteral("a.PdtCode"), QStringLiteral("PdtCode"), blank},
        {QStringLiteral("b.Pdt_Name"), QStringLiteral("Pdt_Name"), blank},
        {QStringLiteral("c.PdtStyleStringName"), QStringLiteral("PdtStyleStringName"), blank},
        {a + count, count, Sum(a + count)},
        {a + price, price, QStringLiteral("0")},
        {QStringLiteral("a.ExtraPay"), QStringLiteral("ExtraPay"), Sum(QStringLiteral("a.ExtraPay"))},
        {amount, amountName, Sum(amount)},
        {a + actual, actual, Sum(a + actual)},
        {a + should, should, Sum(a + should)},
        {QStringLiteral("d.SupplierName"), QStringLiteral("SupplierName"), blank},
        {QStringLiteral("e.UserName"), QStringLiteral("UserName"), blank},
        {QStringLiteral("a.Rem"), QStringLiteral("Rem"), blank},
        {QStringLiteral("'0'"), QStringLiteral("IsSum"), QStringLiteral("'1'")},
        {QStringLiteral("a.Id"), QStringLiteral("Id"), QStringLiteral("0")},
    };
    return MovementStatements(table, dateColumn, node, styleIds, from, to, QStringLiteral("SupplierId"), supplierId,
                              columns, QString::fromLatin1(PurchaseJoins));
}

// The sales-side list of a table whose money columns are `actual` and `should`.
MoveStatements SalesList(const QString& table, const QString& dateColumn, const QString& actual, const QString& should,
                         const PdtFilterNode& node, const QStringList& styleIds, const QDate& from, const QDate& to,
                         int clientId)
{
    const QString a = QStringLiteral("a.");
    const QString blank = QStringLiteral("''");
    const QString amount = QStringLiteral("( a.PdtCount * a.PdtPrice)");
    const QList<MoveColumn> columns{
        {a + dateColumn, QStringLiteral("fDate"), QStringLiteral("'合计'")},
        {QStringLiteral("a.PdtCode"), QStringLiteral("PdtCode"), blank},
        {QStringLiteral("b.Pdt_Name"), QStringLiteral("Pdt_Name"), blank},
        {QStringLiteral("c.PdtStyleStringName"), QStringLiteral("PdtStyleStringName"), blank},
        {QStringLiteral("a.PdtCount"), QStringLiteral("PdtCount"), Sum(QStringLiteral("a.PdtCount"))},
        {QStringLiteral("a.PdtPrice"), QStringLiteral("PdtPrice"), QStringLiteral("0")},
        {amount, QStringLiteral("SumPrice"), Sum(QStringLiteral("a.PdtCount * a.PdtPrice"))},
        {QStringLiteral("a.ExtraPay"), QStringLiteral("ExtraPay"), Sum(QStringLiteral("a.ExtraPay"))},
        {QStringLiteral("a.PdtProfit"), QStringLiteral("PdtProfit"), Sum(QStringLiteral("a.PdtProfit"))},
        {a + actual, actual, Sum(a + actual)},
        {a + should, should, Sum(a + should)},
        {QStringLiteral("d.ClientName"), QStringLiteral("ClientName"), blank},
        {QStringLiteral("f.FullName"), QStringLiteral("ClientFromName"), blank},
        {QStringLiteral("e.UserName"), QStringLiteral("UserName"), blank},
        {QStringLiteral("a.Rem"), QStringLiteral("Rem"), blank},
        {QStringLiteral("'0'"), QStringLiteral("IsSum"), QStringLiteral("'1'")},
        {QStringLiteral("a.Id"), QStringLiteral("Id"), QStringLiteral("0")},
    };
    return MovementStatements(table, dateColumn, node, styleIds, from, to, QStringLiteral("ClientId"), clientId,
                              columns, QString::fromLatin1(SalesJoins));
}

MoveStatements IncStatements(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from, const QDate& to,
                             int supplierId)
{
    return PurchaseList(QStringLiteral("PdtIncRecord"), QStringLiteral("IncDate"), QStringLiteral("IncCount"),
                        QStringLiteral("IncPrice"), QStringLiteral("(a.IncCount*a.IncPrice + a.ExtraPay)"),
                        QStringLiteral("SumPay"), QStringLiteral("ActuallyPay"), QStringLiteral("ShouldPay"), node,
                        styleIds, from, to, supplierId);
}

MoveStatements SupplierReturnStatements(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                        const QDate& to)
{
    return PurchaseList(QStringLiteral("SupplierPdtReturn"), QStringLiteral("ReturnDate"), QStringLiteral("ReturnCount"),
                        QStringLiteral("ReturnPrice"), QStringLiteral("(a.ReturnCount*a.ReturnPrice - a.ExtraPay)"),
                        QStringLiteral("SumIncome"), QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome"),
                        node, styleIds, from, to, -1);
}

MoveStatements DecStatements(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from, const QDate& to,
                             int clientId)
{
    return SalesList(QStringLiteral("PdtDecRecord"), QStringLiteral("DecDate"), QStringLiteral("ActuallyIncome"),
                     QStringLiteral("ShouldIncome"), node, styleIds, from, to, clientId);
}

MoveStatements ClientReturnStatements(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                      const QDate& to)
{
    return SalesList(QStringLiteral("ClientPdtReturn"), QStringLiteral("ReturnDate"), QStringLiteral("ActuallyPay"),
                     QStringLiteral("ShouldPay"), node, styleIds, from, to, -1);
}

} // namespace

QString FinanceDao::SellDoneCondition(const QString& alias)
{
    return QStringLiteral(" (%1 = %2 and %3 in (%4))")
        .arg(Column(alias, "State"))
        .arg(OrderKind::Normal)
        .arg(Column(alias, "SellState"), InList(CountedSellStates));
}

QString FinanceDao::BuyDoneCondition(const QString& alias)
{
    return QStringLiteral(" (%1 in (%2))").arg(Column(alias, "BuyState"), InList(CountedBuyStates));
}

bool FinanceDao::Exists(const QString& select, const QVariantList& params)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT EXISTS (") + select + QStringLiteral(")"), params);
    const bool found = q.next() && q.value(0).toInt() != 0;
    q.finish();
    return found;
}

bool FinanceDao::NamedInAny(std::initializer_list<const char*> tables, const QString& column, int id)
{
    CheckName(column);
    QStringList selects;
    QVariantList params;
    for (const char* table : tables) {
        const QString name = QString::fromLatin1(table);
        CheckName(name);
        selects << QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(name, column);
        params << id;
    }
    return Exists(selects.join(QStringLiteral(" UNION ALL ")), params);
}

bool FinanceDao::ClientCanDelete(int clientId)
{
    return !NamedInAny({"SellOrders", "PdtDecRecord", "ClientPdtReturn", "ShouldIncomeAmount"},
                       QStringLiteral("ClientId"), clientId);
}

bool FinanceDao::SupplierCanDelete(int supplierId)
{
    return !NamedInAny({"BuyOrders", "PdtIncRecord", "SupplierPdtReturn", "ShouldIncomeAmount"},
                       QStringLiteral("SupplierId"), supplierId);
}

bool FinanceDao::PdtCodeExists(const QString& code, bool prefix)
{
    if (!prefix)
        return Exists(QStringLiteral("SELECT 1 FROM PdtCount WHERE PdtCode = ?"), {code});
    const SqlFragment like = LikePrefix(QStringLiteral("PdtCode"), code);
    return Exists(QStringLiteral("SELECT 1 FROM PdtCount WHERE ") + like.sql, like.params);
}

bool FinanceDao::PdtStyleUsed(const QString& code, const QString& styleString)
{
    return Exists(QStringLiteral("SELECT 1 FROM SellOrderItem i JOIN SellOrders o ON o.OrderId = i.OrderId "
                                 "WHERE i.PdtCode = ? AND i.PdtStyleString = ? AND")
                      + SellDoneCondition(QStringLiteral("o"))
                      + QStringLiteral(" UNION ALL "
                                       "SELECT 1 FROM BuyOrderItem i JOIN BuyOrders o ON o.OrderId = i.OrderId "
                                       "WHERE i.PdtCode = ? AND i.PdtStyleString = ? AND")
                      + BuyDoneCondition(QStringLiteral("o")),
                  {code, styleString, code, styleString});
}

// ---------------------------------------------------------------------------------------
// Periods

PeriodRange FinanceDao::PeriodBounds(const QDate& from, const QDate& to, int mode)
{
    CheckMode(mode);
    if (!from.isValid() || !to.isValid())
        throw DbError(QStringLiteral("查询日期无效"));
    switch (mode) {
    case StatMode::Month:
        return {QDate(from.year(), from.month(), 1), QDate(to.year(), to.month(), 1).addMonths(1)};
    case StatMode::Year:
        return {QDate(from.year(), 1, 1), QDate(to.year() + 1, 1, 1)};
    default:
        return {from, to.addDays(1)};
    }
}

QStringList FinanceDao::PeriodColumns(const QString& column, int mode)
{
    CheckMode(mode);
    QStringList all;
    if (column.isEmpty())
        all = {QStringLiteral("'合计'"), QStringLiteral("''"), QStringLiteral("''")};
    else
        all = {SqlYearText(column), SqlMonthText(column), SqlDayText(column)};
    switch (mode) {
    case StatMode::Day:
        return all;
    case StatMode::Month:
        return all.mid(0, 2);
    case StatMode::Year:
        return all.mid(0, 1);
    default:
        return {};
    }
}

SqlFragment FinanceDao::PeriodCondition(const QDate& from, const QDate& to, const QString& column, int mode)
{
    const PeriodRange r = PeriodBounds(from, to, mode);
    // Stored date-times are 'YYYY-MM-DD HH:MM:SS' text: compared with a day's
    // 'YYYY-MM-DD', every time of that day sorts at or after it.
    const QString c = column;
    CheckName(c.section(QLatin1Char('.'), -1));
    if (c.contains(QLatin1Char('.')))
        CheckName(c.section(QLatin1Char('.'), 0, 0));
    return SqlFragment{QStringLiteral(" %1 >= ? and %1 < ?").arg(c), {ToDbDate(r.lo), ToDbDate(r.hi)}};
}

// ---------------------------------------------------------------------------------------
// Income, expense, payable, receivable

namespace {

// SellDoneCondition over alias s with the unary plus on its columns: the planner reads
// the orders by date instead of by state.
QString SellDoneUnindexed()
{
    return QStringLiteral(" (+s.State = %1 and +s.SellState in (%2))").arg(OrderKind::Normal).arg(InList(CountedSellStates));
}

QList<MoneyPart> ExpenseParts()
{
    MoneyPart other;
    other.dateColumn = QStringLiteral("oi.IncomeDate");
    other.kind = QStringLiteral("cd.FullName");
    other.counterpart = QStringLiteral("ea.EmployeeName");
    other.amount = QStringLiteral("-oi.IncomeAmount");
    other.handler = QStringLiteral("eb.UserName");
    other.rem = QStringLiteral("oi.Rem");
    other.from = kOtherIncomeFrom;
    other.where = QStringLiteral("oi.IncomeAmount < 0");
    other.shopAlias = QStringLiteral("oi");
    other.groupKind = QStringLiteral("oi.IncomeType");
    other.table = QStringLiteral("OtherIncome oi");
    other.idColumn = QStringLiteral("-oi.Id");
    MoneyPart buy;
    buy.dateColumn = QStringLiteral("b.OrderDate");
    buy.kind = QStringLiteral("'采购支出'");
    buy.counterpart = QStringLiteral("si.SupplierName");
    buy.amount = QStringLiteral("b.ActuallyPay");
    buy.handler = QStringLiteral("su.UserName");
    buy.rem = QStringLiteral("b.Rem");
    buy.from = kBuyFrom;
    buy.groupFrom = kBuyGroupFrom;
    buy.where = QStringLiteral("b.ActuallyPay <> 0 and") + FinanceDao::BuyDoneCondition(QStringLiteral("b"));
    buy.shopAlias = QStringLiteral("b");
    buy.table = QStringLiteral("BuyOrders b");
    buy.idColumn = QStringLiteral("b.Id");
    return {other, buy};
}

QList<MoneyPart> IncomeParts()
{
    MoneyPart other;
    other.dateColumn = QStringLiteral("oi.IncomeDate");
    other.kind = QStringLiteral("cd.FullName");
    other.counterpart = QStringLiteral("''");
    other.amount = QStringLiteral("oi.IncomeAmount");
    other.handler = QStringLiteral("eb.UserName");
    other.rem = QStringLiteral("oi.Rem");
    other.from = kOtherIncomeFrom;
    other.where = QStringLiteral("oi.IncomeAmount > 0");
    other.shopAlias = QStringLiteral("oi");
    other.groupKind = QStringLiteral("oi.IncomeType");
    other.table = QStringLiteral("OtherIncome oi");
    other.idColumn = QStringLiteral("-oi.Id");
    MoneyPart sell;
    sell.dateColumn = QStringLiteral("s.OrderDate");
    sell.kind = QStringLiteral("'销售收入'");
    sell.counterpart = SqlConcat({QStringLiteral("'订单:'"), QStringLiteral("s.OrderId")});
    sell.groupCounterpart = QStringLiteral("s.NickName");
    sell.amount = QStringLiteral("s.ActuallyIncome");
    sell.handler = QStringLiteral("su.UserName");
    sell.rem = QStringLiteral("s.Rem");
    sell.from = kSellFrom;
    sell.groupFrom = kSellGroupFrom;
    sell.where = QStringLiteral("s.ActuallyIncome <> 0 and") + FinanceDao::SellDoneCondition(QStringLiteral("s"));
    sell.entryWhere = QStringLiteral("s.ActuallyIncome <> 0 and") + SellDoneUnindexed();
    sell.shopAlias = QStringLiteral("s");
    sell.table = QStringLiteral("SellOrders s");
    sell.idColumn = QStringLiteral("s.Id");
    return {other, sell};
}

QList<MoneyPart> PayableParts()
{
    MoneyPart buy;
    buy.dateColumn = QStringLiteral("b.OrderDate");
    buy.kind = QStringLiteral("'采购应付款'");
    buy.counterpart = QStringLiteral("si.SupplierName");
    buy.amount = QStringLiteral("b.ShouldPay");
    buy.handler = QStringLiteral("su.UserName");
    buy.rem = QStringLiteral("b.Rem");
    buy.from = kBuyFrom;
    buy.groupFrom = kBuyGroupFrom;
    buy.where = QStringLiteral("b.ShouldPay <> 0 and") + FinanceDao::BuyDoneCondition(QStringLiteral("b"));
    buy.shopAlias = QStringLiteral("b");
    buy.table = QStringLiteral("BuyOrders b");
    buy.idColumn = QStringLiteral("b.Id");
    return {buy};
}

QList<MoneyPart> ReceivableParts()
{
    MoneyPart sell;
    sell.dateColumn = QStringLiteral("s.OrderDate");
    sell.kind = QStringLiteral("'销售应收款'");
    sell.counterpart = QStringLiteral("s.UserName");
    sell.amount = QStringLiteral("s.ShouldIncome");
    sell.handler = QStringLiteral("su.UserName");
    sell.rem = QStringLiteral("s.Rem");
    sell.from = kSellFrom;
    sell.groupFrom = kSellGroupFrom;
    sell.where = QStringLiteral("s.ShouldIncome <> 0 and") + FinanceDao::SellDoneCondition(QStringLiteral("s"));
    sell.entryWhere = QStringLiteral("s.ShouldIncome <> 0 and") + SellDoneUnindexed();
    sell.shopAlias = QStringLiteral("s");
    sell.table = QStringLiteral("SellOrders s");
    sell.idColumn = QStringLiteral("s.Id");
    return {sell};
}

} // namespace

SqlFragment FinanceDao::GetExpenseSql(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyStatement(ExpenseParts(), from, to, mode, shopId, kTypeName, kHandler);
}

SqlFragment FinanceDao::GetIncomeSql(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyStatement(IncomeParts(), from, to, mode, shopId, kTypeName, kHandler);
}

SqlFragment FinanceDao::GetPayableSql(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyStatement(PayableParts(), from, to, mode, shopId, QStringLiteral("SName"), kHandler);
}

SqlFragment FinanceDao::GetReceivableSql(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyStatement(ReceivableParts(), from, to, mode, shopId, QStringLiteral("SName"), QStringLiteral("ChargeMan"));
}

PagedSql FinanceDao::GetExpensePaged(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyPaged(ExpenseParts(), from, to, mode, shopId, kTypeName, kHandler);
}

PagedSql FinanceDao::GetIncomePaged(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyPaged(IncomeParts(), from, to, mode, shopId, kTypeName, kHandler);
}

PagedSql FinanceDao::GetPayablePaged(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyPaged(PayableParts(), from, to, mode, shopId, QStringLiteral("SName"), kHandler);
}

PagedSql FinanceDao::GetReceivablePaged(const QDate& from, const QDate& to, int mode, int shopId)
{
    return MoneyPaged(ReceivableParts(), from, to, mode, shopId, QStringLiteral("SName"), QStringLiteral("ChargeMan"));
}

// ---------------------------------------------------------------------------------------
// Year summary

SqlFragment FinanceDao::GetMonthlyPaySql(int year, int shopId)
{
    return MonthlyUnion(MonthlySum(year, shopId, QStringLiteral("BuyOrders"), QStringLiteral("OrderDate"),
                                   QStringLiteral("t.ActuallyPay"), QStringLiteral("Pay"), BuyDoneCondition(QStringLiteral("t"))),
                        MonthlySum(year, shopId, QStringLiteral("OtherIncome"), QStringLiteral("IncomeDate"),
                                   QStringLiteral("-t.IncomeAmount"), QStringLiteral("Pay"), QStringLiteral("t.IncomeAmount < 0")),
                        QStringLiteral("Pay"));
}

SqlFragment FinanceDao::GetMonthlyShouldPaySql(int year, int shopId)
{
    return MonthlySum(year, shopId, QStringLiteral("BuyOrders"), QStringLiteral("OrderDate"), QStringLiteral("t.ShouldPay"),
                      QStringLiteral("ShouldPay"), BuyDoneCondition(QStringLiteral("t")));
}

SqlFragment FinanceDao::GetMonthlyIncomeSql(int year, int shopId)
{
    return MonthlyUnion(MonthlySum(year, shopId, QStringLiteral("SellOrders"), QStringLiteral("OrderDate"),
                                   QStringLiteral("t.ActuallyIncome"), QStringLiteral("Income"),
                                   SellDoneCondition(QStringLiteral("t"))),
                        MonthlySum(year, shopId, QStringLiteral("OtherIncome"), QStringLiteral("IncomeDate"),
                                   QStringLiteral("t.IncomeAmount"), QStringLiteral("Income"), QStringLiteral("t.IncomeAmount > 0")),
                        QStringLiteral("Income"));
}

SqlFragment FinanceDao::GetMonthlyShouldIncomeSql(int year, int shopId)
{
    return MonthlySum(year, shopId, QStringLiteral("SellOrders"), QStringLiteral("OrderDate"),
                      QStringLiteral("t.ShouldIncome"), QStringLiteral("ShouldIncome"), SellDoneCondition(QStringLiteral("t")));
}

SqlFragment FinanceDao::GetYearSummarySql(int year, int shopId)
{
    SqlFragment f{QStringLiteral("SELECT ") + SqlConcat({QStringLiteral("CAST(m.Id AS TEXT)"), QStringLiteral("'月'")})
                      + QStringLiteral(" AS Mon, %1 AS Pay, %2 AS Income, %3 AS ShouldPay, %4 AS ShouldIncome "
                                       "FROM MonthInc m LEFT JOIN (")
                            .arg(SqlIfNull(QStringLiteral("p.Pay")), SqlIfNull(QStringLiteral("i.Income")),
                                 SqlIfNull(QStringLiteral("sp.ShouldPay")), SqlIfNull(QStringLiteral("si.ShouldIncome"))),
                  {}};
    f += GetMonthlyPaySql(year, shopId);
    f.sql += QStringLiteral(") p ON p.Mon = m.Id LEFT JOIN (");
    f += GetMonthlyIncomeSql(year, shopId);
    f.sql += QStringLiteral(") i ON i.Mon = m.Id LEFT JOIN (");
    f += GetMonthlyShouldPaySql(year, shopId);
    f.sql += QStringLiteral(") sp ON sp.Mon = m.Id LEFT JOIN (");
    f += GetMonthlyShouldIncomeSql(year, shopId);
    f.sql += QStringLiteral(") si ON si.Mon = m.Id ORDER BY m.Id");
    return f;
}

// ---------------------------------------------------------------------------------------
// Account histories

SqlFragment FinanceDao::GetClientHistorySql(int clientId)
{
    return History(QStringLiteral("SellOrders"), QStringLiteral("ClientId"), clientId, SellDoneCondition(),
                   QStringLiteral("销售收入"),
                   {QStringLiteral("AllIncome + OtherPay"), QStringLiteral("ActuallyIncome + OtherPay"),
                    QStringLiteral("ShouldIncome")},
                   {QStringLiteral("fAmount"), QStringLiteral("fActuallyIncome"), QStringLiteral("fShouldIncome")});
}

SqlFragment FinanceDao::GetSupplierHistorySql(int supplierId)
{
    return History(QStringLiteral("BuyOrders"), QStringLiteral("SupplierId"), supplierId, BuyDoneCondition(),
                   QStringLiteral("采购支出"),
                   {QStringLiteral("AllPay - OtherPay"), QStringLiteral("ActuallyPay - OtherPay"), QStringLiteral("ShouldPay")},
                   {QStringLiteral("fAmount"), QStringLiteral("fActuallyPay"), QStringLiteral("fShouldPay")});
}

SqlFragment FinanceDao::GetPdtIncListSql(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                         const QDate& to, int supplierId)
{
    return MovementList(IncStatements(node, styleIds, from, to, supplierId));
}

SqlFragment FinanceDao::GetSupplierReturnListSql(const PdtFilterNode& node, const QStringList& styleIds,
                                                 const QDate& from, const QDate& to)
{
    return MovementList(SupplierReturnStatements(node, styleIds, from, to));
}

SqlFragment FinanceDao::GetPdtDecListSql(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                         const QDate& to, int clientId)
{
    return MovementList(DecStatements(node, styleIds, from, to, clientId));
}

SqlFragment FinanceDao::GetClientReturnListSql(const PdtFilterNode& node, const QStringList& styleIds,
                                               const QDate& from, const QDate& to)
{
    return MovementList(ClientReturnStatements(node, styleIds, from, to));
}

PagedSql FinanceDao::GetPdtIncListPaged(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                        const QDate& to, int supplierId)
{
    return MovementPages(IncStatements(node, styleIds, from, to, supplierId));
}

PagedSql FinanceDao::GetSupplierReturnListPaged(const PdtFilterNode& node, const QStringList& styleIds,
                                                const QDate& from, const QDate& to)
{
    return MovementPages(SupplierReturnStatements(node, styleIds, from, to));
}

PagedSql FinanceDao::GetPdtDecListPaged(const PdtFilterNode& node, const QStringList& styleIds, const QDate& from,
                                        const QDate& to, int clientId)
{
    return MovementPages(DecStatements(node, styleIds, from, to, clientId));
}

PagedSql FinanceDao::GetClientReturnListPaged(const PdtFilterNode& node, const QStringList& styleIds,
                                              const QDate& from, const QDate& to)
{
    return MovementPages(ClientReturnStatements(node, styleIds, from, to));
}
