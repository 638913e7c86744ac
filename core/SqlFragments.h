#pragma once
#include "core/DbTypes.h"
#include "core/Utils.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The SQL pieces that the data-access classes share, and every piece of SQL dialect the
// program uses (null-safe sums, date parts, day differences, concatenation, row limits),
// kept in this one place so that another engine could be added later. Everything that
// comes from the user travels as a bound value of a SqlFragment; the expressions and
// column names taken here come from code only.

// ---------------------------------------------------------------------------------------
// LIKE patterns. Every pattern built here is used with ESCAPE '\'.

// The text with '\', '%' and '_' escaped by '\', to be matched literally.
QString EscapeLike(const QString& text);
// "<column> LIKE ? ESCAPE '\'" matching values that contain `text` literally.
SqlFragment LikeContains(const QString& column, const QString& text);
// "<column> LIKE ? ESCAPE '\'" matching values that start with `text` literally.
SqlFragment LikePrefix(const QString& column, const QString& text);

// ---------------------------------------------------------------------------------------
// Dialect pieces (SQLite text; `expr` is an expression written in code).

// COALESCE(SUM(expr),0): a sum that reads 0 over no rows.
QString SqlNullSafeSum(const QString& expr);
// COALESCE(expr,fallback).
QString SqlIfNull(const QString& expr, const QString& fallback = QStringLiteral("0"));
// The day of a stored date-time as 'YYYY-MM-DD'.
QString SqlDateOf(const QString& expr);
// Year, month and day of a stored date-time as integers.
QString SqlYear(const QString& expr);
QString SqlMonth(const QString& expr);
QString SqlDay(const QString& expr);
// Period keys of a stored date-time, cut from its stored text (cheap enough to group
// hundreds of thousands of rows): 'YYYY', 'YYYY-MM', 'YYYY-MM-DD'; they sort like the dates.
QString SqlYearKey(const QString& expr);
QString SqlMonthKey(const QString& expr);
QString SqlDayKey(const QString& expr);
// The month 1-12 of a stored date-time or of a month key.
QString SqlMonthNumber(const QString& expr);
// The texts "2009年", "3月", "5日" of a stored date-time or of a period key long enough
// to hold the part.
QString SqlYearText(const QString& expr);
QString SqlMonthText(const QString& expr);
QString SqlDayText(const QString& expr);
// A stored date-time as "2017年1月9日" and its time as "08时05分09秒".
QString SqlChineseDate(const QString& expr);
QString SqlChineseTime(const QString& expr);
// Whole days from the day of `fromExpr` to the day of `toExpr` (negative when `to` is
// earlier); the time of day is ignored.
QString SqlDayDiff(const QString& fromExpr, const QString& toExpr);
// Text concatenation of the expressions.
QString SqlConcat(const QStringList& exprs);
// A number as the grids show it ("0.##"): at most two decimals, trailing zeros and a
// trailing point dropped ("8", "8.5", "12.25").
QString SqlNumberText(const QString& expr);
// " LIMIT n" for the end of a select.
QString SqlLimit(int n);
// Written after a table of a FROM clause: the table is read in the order of its key (the
// row id), none of its indexes used. A long list read a page at a time newest first by
// Id then walks the table from where the last page ended, instead of sorting every record
// of its range (by a date index) for each page.
QString SqlKeyOrderOnly();

// ---------------------------------------------------------------------------------------
// Date ranges: rows whose `column` (a stored date-time) falls on a day from `start` to
// `end`, both days included; the time of day of the bounds is ignored, and an invalid
// bound matches nothing. The stored text is compared as it is, so the column's index
// serves the range. The column is a
// plain name, optionally with a table alias ("a.OrderDate"); anything else throws DbError.
SqlFragment BuildDateRangeSql(const QDate& start, const QDate& end, const QString& column);
SqlFragment BuildDateRangeSql(const QDateTime& start, const QDateTime& end, const QString& column);

// ---------------------------------------------------------------------------------------
// Product filters on a query whose stock or line table has the alias `a` (columns
// a.PdtCode and a.PdtStyleString).
//
// A category restricts to the products at any depth below it: products whose
// ParentCode is the category's QryCode or starts with that code followed by "-" (so
// category P-1 covers P-1 and P-1-5 but not P-10 or P-11-3; the root "P" covers all).
// A product restricts to its code and, when it has style groups, to the style strings
// that match the chosen values (an unchosen value, "-1", matches any).
struct PdtFilterNode {
    bool Any = false;     // no node chosen: no restriction ("1=1")
    bool SortFlg = false; // a category
    QString QryCode;
    QString PdtCode;
    QList<int> StyleIds; // ids of the product's style groups, in its group order
};

SqlFragment BuildPdtFilterSql(const PdtFilterNode& node, const QStringList& values,
                              const QString& alias = QStringLiteral("a"));
// The date range of `column`, " and ", then the product filter.
SqlFragment BuildDateRangePdtFilterSql(const PdtFilterNode& node, const QStringList& values, const QDate& start,
                                       const QDate& end, const QString& column);

// Any product-tree node record (or pointer to one) with SortFlg, QryCode, PdtCode and
// Styles (a list of style groups, see StyleGroupIds); a null node gives a filter node
// without restriction.
template <class Node>
PdtFilterNode ToPdtFilterNode(const Node& node)
{
    if constexpr (std::is_same_v<Node, PdtFilterNode>) {
        return node;
    } else if constexpr (requires { node.QryCode; }) {
        PdtFilterNode f;
        f.SortFlg = static_cast<bool>(node.SortFlg);
        f.QryCode = node.QryCode;
        f.PdtCode = node.PdtCode;
        f.StyleIds = StyleGroupIds(node.Styles);
        return f;
    } else {
        if (!node) {
            PdtFilterNode any;
            any.Any = true;
            return any;
        }
        return ToPdtFilterNode(*node);
    }
}

template <class Node>
    requires(!std::is_same_v<Node, PdtFilterNode>)
SqlFragment BuildPdtFilterSql(const Node& node, const QStringList& values, const QString& alias = QStringLiteral("a"))
{
    return BuildPdtFilterSql(ToPdtFilterNode(node), values, alias);
}

template <class Node>
    requires(!std::is_same_v<Node, PdtFilterNode>)
SqlFragment BuildDateRangePdtFilterSql(const Node& node, const QStringList& values, const QDate& start,
                                       const QDate& end, const QString& column)
{
    return BuildDateRangePdtFilterSql(ToPdtFilterNode(node), values, start, end, column);
}
