/*
 * Builds SQL text pieces and SqlFragments, which hold SQL text plus its bound values, for the
 * data-access classes. Column names and aliases given to the fragment builders pass through
 * CheckColumn, which throws DbError for anything other than a plain or alias-qualified name. User
 * text goes only into the parameter lists: EscapeLike escapes its LIKE wildcards, and every LIKE
 * carries ESCAPE '\'. The dialect helpers wrap an expression written in code in SQLite functions
 * without checking it. The product filter combines a category subquery, a product code test and
 * style string patterns.
 */
#include "core/SqlFragments.h"

#include "core/DbError.h"

#include <QRegularExpression>

namespace {
// Appended after each LIKE ? so that '\' escapes the next pattern character, matching what
// EscapeLike writes.
const QString kEscape = QStringLiteral(" ESCAPE '\\'");
// The value that stands for a style group left unchosen.
const QString kUnchosen = QStringLiteral("-1");

// A column name from code: a plain name, optionally qualified by a table alias.
void CheckColumn(const QString& column)
{
    // An optional alias and a dot, then one name: "a.OrderDate" and "OrderDate" pass, while
    // "a.b.c", "x;y" or an empty text throw.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(column).hasMatch())
        throw DbError(QStringLiteral("无效的列名: %1").arg(column));
}

SqlFragment Like(const QString& column, const QString& pattern)
{
    CheckColumn(column);
    // The pattern travels as the fragment's one bound value.
    return SqlFragment{column + QStringLiteral(" LIKE ?") + kEscape, {pattern}};
}
} // namespace

// ---------------------------------------------------------------------------------------
// LIKE

QString EscapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        // Each of the three characters gets a '\' before it, so "50%_off" becomes "50\%\_off".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

SqlFragment LikeContains(const QString& column, const QString& text)
{
    // The wildcards are added after escaping, so only these two act as wildcards: "a_b" becomes
    // "%a\_b%".
    return Like(column, QLatin1Char('%') + EscapeLike(text) + QLatin1Char('%'));
}

SqlFragment LikePrefix(const QString& column, const QString& text)
{
    return Like(column, EscapeLike(text) + QLatin1Char('%'));
}

// ---------------------------------------------------------------------------------------
// Dialect

QString SqlNullSafeSum(const QString& expr) { return QStringLiteral("COALESCE(SUM(%1),0)").arg(expr); }
QString SqlIfNull(const QString& expr, const QString& fallback) { return QStringLiteral("COALESCE(%1,%2)").arg(expr, fallback); }
QString SqlDateOf(const QString& expr) { return QStringLiteral("date(%1)").arg(expr); }
// strftime returns text; the CAST turns "03" into the integer 3.
QString SqlYear(const QString& expr) { return QStringLiteral("CAST(strftime('%Y',%1) AS INTEGER)").arg(expr); }
QString SqlMonth(const QString& expr) { return QStringLiteral("CAST(strftime('%m',%1) AS INTEGER)").arg(expr); }
QString SqlDay(const QString& expr) { return QStringLiteral("CAST(strftime('%d',%1) AS INTEGER)").arg(expr); }
// Stored date-times are 'YYYY-MM-DD HH:MM:SS' (DbTypes.h).
QString SqlYearKey(const QString& expr) { return QStringLiteral("substr(%1,1,4)").arg(expr); }
// The cuts work on the stored text "2017-01-09 08:05:09": 4 characters give "2017", 7 give
// "2017-01", and 10 give "2017-01-09".
QString SqlMonthKey(const QString& expr) { return QStringLiteral("substr(%1,1,7)").arg(expr); }
QString SqlDayKey(const QString& expr) { return QStringLiteral("substr(%1,1,10)").arg(expr); }
// Characters 6 and 7, present in both a month key and a date-time: "2017-01" gives 1.
QString SqlMonthNumber(const QString& expr) { return QStringLiteral("CAST(substr(%1,6,2) AS INTEGER)").arg(expr); }
QString SqlYearText(const QString& expr) { return QStringLiteral("(substr(%1,1,4) || '年')").arg(expr); }
QString SqlMonthText(const QString& expr) { return QStringLiteral("(CAST(substr(%1,6,2) AS INTEGER) || '月')").arg(expr); }
// Characters 9 and 10: "2017-01-09 ..." gives 9 and thus "9日", because the CAST drops the leading
// zero.
QString SqlDayText(const QString& expr) { return QStringLiteral("(CAST(substr(%1,9,2) AS INTEGER) || '日')").arg(expr); }

QString SqlChineseDate(const QString& expr)
{
    // The year stays strftime text while month and day go through CAST, so leading zeros go only
    // from those two: "2017年1月9日".
    return SqlConcat({QStringLiteral("strftime('%Y',%1)").arg(expr), QStringLiteral("'年'"), SqlMonth(expr),
                      QStringLiteral("'月'"), SqlDay(expr), QStringLiteral("'日'")});
}

QString SqlChineseTime(const QString& expr) { return QStringLiteral("strftime('%H时%M分%S秒',%1)").arg(expr); }

QString SqlDayDiff(const QString& fromExpr, const QString& toExpr)
{
    // Both sides are cut to the day before julianday, so the difference is whole days. From
    // "2017-01-09 23:59:00" to "2017-01-10 00:01:00" gives 1.
    return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(fromExpr, toExpr);
}

QString SqlConcat(const QStringList& exprs) { return QLatin1Char('(') + exprs.join(QStringLiteral(" || ")) + QLatin1Char(')'); }

QString SqlNumberText(const QString& expr)
{
    // printf writes two decimals, then trailing zeros are stripped and then a trailing point. 8
    // gives "8.00", then "8.", then "8". 10 gives "10.00", then "10.", then "10", because the
    // point stops the zero strip before the 1 and 0 of the whole part.
    return QStringLiteral("rtrim(rtrim(printf('%.2f', %1), '0'), '.')").arg(expr);
}

// A negative n is clamped to 0, giving LIMIT 0 and so no rows.
QString SqlLimit(int n) { return QStringLiteral(" LIMIT %1").arg(std::max(n, 0)); }

QString SqlKeyOrderOnly() { return QStringLiteral(" NOT INDEXED"); }

// ---------------------------------------------------------------------------------------
// Date ranges

SqlFragment BuildDateRangeSql(const QDate& start, const QDate& end, const QString& column)
{
    CheckColumn(column);
    // An invalid bound gives an always-false clause with no values, which keeps the fragment's
    // marks and values in step.
    if (!start.isValid() || !end.isValid())
        return SqlFragment{QStringLiteral(" 1=0 "), {}};
    // The stored text itself is compared (ISO text sorts as its time does), so an index on
    // the column serves the range; the end is the start of the day after.
    return SqlFragment{QStringLiteral(" %1 >= ? and %1 < ? ").arg(column), {ToDbDate(start), ToDbDate(end.addDays(1))}};
}

SqlFragment BuildDateRangeSql(const QDateTime& start, const QDateTime& end, const QString& column)
{
    // Only the days of the date-times are used; their times are dropped.
    return BuildDateRangeSql(start.date(), end.date(), column);
}

// ---------------------------------------------------------------------------------------
// Product filters

SqlFragment BuildPdtFilterSql(const PdtFilterNode& node, const QStringList& values, const QString& alias)
{
    // No node means an always-true clause; the alias is not even checked then.
    if (node.Any)
        return SqlFragment{QStringLiteral(" 1=1 "), {}};
    CheckColumn(alias);
    const QString code = alias + QStringLiteral(".PdtCode");
    // For a category, the subquery keeps ProductDefine rows with SortFlg 0 whose ParentCode equals
    // QryCode or matches the escaped code plus "-%". For P-1 the second pattern is "P-1-%", which
    // P-10 does not match.
    if (node.SortFlg) {
        return SqlFragment{QStringLiteral(" %1 in (select PdtCode from ProductDefine where SortFlg=0 "
                                          "and (ParentCode = ? or ParentCode LIKE ?%2)) ")
                               .arg(code, kEscape),
                           {node.QryCode, EscapeLike(node.QryCode) + QStringLiteral("-%")}};
    }
    // For a product, its code is always tested; style tests follow only when it has style groups.
    SqlFragment f{QStringLiteral(" %1 = ?").arg(code), {node.PdtCode}};
    if (!node.StyleIds.isEmpty()) {
        // The style pattern of the chosen values; the values are matched literally and
        // only the unchosen groups and the gaps between pairs are wildcards.
        QStringList parts;
        // Only as many groups as both lists cover are used; extra values or extra groups are
        // ignored.
        const qsizetype n = std::min(node.StyleIds.size(), values.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (values.at(i) == kUnchosen)
                parts << QStringLiteral("%");
            else
                parts << QString::number(node.StyleIds.at(i)) + QLatin1Char(':') + EscapeLike(values.at(i));
        }
        // Parts are joined by ",%": ids {3,5} with values {"red","L"} give "3:red,%5:L", and with
        // {"red","-1"} give "3:red,%%".
        const QString pattern = parts.join(QStringLiteral(",%"));
        const QString styles = alias + QStringLiteral(".PdtStyleString");
        f.sql += QStringLiteral(" and (%1 LIKE ?%2 or %1 LIKE ?%2)").arg(styles, kEscape);
        // The first pattern has no added wildcard at either end, so it must match the whole stored
        // string. The second, wrapped in "%," and ",%", needs a comma before and after the matched
        // part.
        f.params << pattern << QStringLiteral("%,") + pattern + QStringLiteral(",%");
    }
    // Ends with a space so that further SQL can be appended directly.
    f.sql += QLatin1Char(' ');
    return f;
}

SqlFragment BuildDateRangePdtFilterSql(const PdtFilterNode& node, const QStringList& values, const QDate& start,
                                       const QDate& end, const QString& column)
{
    // The product filter uses its default alias "a", while the range column is given in full by
    // the caller.
    return BuildDateRangeSql(start, end, column) + SqlFragment{QStringLiteral(" and "), {}} +
           BuildPdtFilterSql(node, values);
}
