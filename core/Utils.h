#pragma once
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <iterator>
#include <type_traits>

// Small stateless helpers shared by every subsystem: style strings, average cost, order
// numbers, number display, Chinese numerals and money words, key filters of entry
// fields, format checks and text splitting. Nothing here touches the database or a
// window; the SQL fragments live in core/SqlFragments.h.

// ---------------------------------------------------------------------------------------
// Style group lists. The style builders only read each group's Id. They take the ids
// directly, or any list of records with an `Id` member (values, pointers or smart
// pointers, the list itself held by value, by pointer or in an optional); a null list and
// an empty list both mean "the product has no style groups".
namespace utils_detail {
template <class T>
concept HasIdMember = requires(const T& t) { t.Id; };
template <class T>
concept PointerLike = requires(const T& t) {
    *t;
    static_cast<bool>(t);
};
template <class T>
concept Iterable = requires(const T& t) {
    std::begin(t);
    std::end(t);
};
template <class T>
int IdOf(const T& item)
{
    if constexpr (HasIdMember<T>)
        return static_cast<int>(item.Id);
    else
        return static_cast<int>((*item).Id);
}
} // namespace utils_detail

template <class T>
QList<int> StyleGroupIds(const T& styles)
{
    if constexpr (std::is_convertible_v<const T&, const QList<int>&>) {
        return styles;
    } else if constexpr (utils_detail::Iterable<T>) {
        QList<int> ids;
        for (const auto& s : styles)
            ids << utils_detail::IdOf(s);
        return ids;
    } else {
        static_assert(utils_detail::PointerLike<T>, "a style group list is a list of records with an Id");
        if (!styles)
            return {};
        return StyleGroupIds(*styles);
    }
}

// "3:12,5:40": each group id and its value joined by ":", the pairs by ","; a value of
// "-1" (nothing chosen) is written "%". Pairs are written for the indexes below the
// smaller of the two counts. All values chosen, this is the style string of a stock row.
QString BuildStyleIdValueString(const QList<int>& groupIds, const QStringList& values);
// A LIKE pattern over style strings: each chosen pair as above, an unchosen group as "%"
// alone, the parts joined by ",%". Example: 1:5,%%,%3:7. The pattern is raw LIKE text
// (values are written as they are); BuildPdtFilterSql escapes the values itself.
QString BuildStyleLikePattern(const QList<int>& groupIds, const QStringList& values);
// Display name of a style string: the value names joined by "/" ("红色/XL"); a name
// "-1" is written "%".
QString BuildStyleNamePath(const QList<int>& groupIds, const QStringList& names);
// Each value name preceded by "-": "-红色-XL".
QString BuildStyleDashString(const QList<int>& groupIds, const QStringList& names);

template <class Styles>
    requires(!std::is_convertible_v<const Styles&, const QList<int>&>)
QString BuildStyleIdValueString(const Styles& styles, const QStringList& values)
{
    return BuildStyleIdValueString(StyleGroupIds(styles), values);
}
template <class Styles>
    requires(!std::is_convertible_v<const Styles&, const QList<int>&>)
QString BuildStyleLikePattern(const Styles& styles, const QStringList& values)
{
    return BuildStyleLikePattern(StyleGroupIds(styles), values);
}
template <class Styles>
    requires(!std::is_convertible_v<const Styles&, const QList<int>&>)
QString BuildStyleNamePath(const Styles& styles, const QStringList& names)
{
    return BuildStyleNamePath(StyleGroupIds(styles), names);
}
template <class Styles>
    requires(!std::is_convertible_v<const Styles&, const QList<int>&>)
QString BuildStyleDashString(const Styles& styles, const QStringList& names)
{
    return BuildStyleDashString(StyleGroupIds(styles), names);
}

// ---------------------------------------------------------------------------------------
// Cost: the weighted-average unit cost after adding q2 at unit price c2 and an extra
// amount e to q1 held at unit cost c1; 0 when nothing is left. A removal passes a
// negative q2 and e.
// A product code as the code columns compare it: ASCII letters without regard to case
// (the code itself, shared, when it has no capital letter).
QString FoldCodeCase(const QString& code);

double WeightedAverage(double q1, double c1, double q2, double c2, double e);

// ---------------------------------------------------------------------------------------
// Order numbers: "XS" (sales, nonzero flag) or "CG" (purchases), the date as yyMMdd and
// the counter left-padded with zeros to 8 digits (longer counters are written whole).
QString CreateOrderNo(int counter, int sellFlag);
QString CreateOrderNo(int counter, int sellFlag, const QDate& date);

// ---------------------------------------------------------------------------------------
// Numbers shown to the user. Rounding is half-up on the absolute value, done on the
// decimal value the double stands for (15 significant digits), so 2.675 shows as 2.68
// and 1.005 as 1.01 even though their binary forms lie just below.
//
// Pattern "0.##": at most `maxDecimals` decimals, trailing zeros dropped, at least one
// integer digit, no "-0". Examples: 2.5 -> "2.5", 3.0 -> "3", -0.004 -> "0".
QString FormatNumber(double value, int maxDecimals = 2);
// Pattern ".##": as FormatNumber, but without the lone integer zero: 0.5 -> ".5",
// 0 -> "" (empty), -0.5 -> "-.5", 12.5 -> "12.5".
QString FormatNumberBlankZero(double value, int maxDecimals = 2);
// Pattern "0.00": exactly `decimals` decimals.
QString FormatFixed(double value, int decimals = 2);
// The value rounded half-up to `decimals` places (as FormatFixed would show it).
double RoundHalfUp(double value, int decimals = 2);
// A number typed by the user ("12.5", " -3 ", "1e3"); `fallback` (0) when the text is
// not a number.
double TextToNumber(const QString& text, double fallback = 0);

// ---------------------------------------------------------------------------------------
// Dates as the windows show them: "yyyy-MM-dd", and a range as "<start>至<end>".
QString ShortDateText(const QDate& date);
QString DateRangeText(const QDate& start, const QDate& end);

// ---------------------------------------------------------------------------------------
// Chinese capital numerals of a text of up to 24 decimal digits (blanks skipped);
// "数值过大!" for longer texts, "输入含非数字字符!" for any other character; "零" for
// an empty or all-zero text. Example: "100001" -> 壹拾万零壹.
QString NumberToChinese(const QString& digits);
// Money words: 1234.56 -> 壹仟贰佰叁拾肆元伍角陆分, 1005 -> 壹仟零伍元整, -3 -> 负叁元整.
// Cents are rounded half-up on the absolute value.
QString MoneyToChinese(double amount);

// ---------------------------------------------------------------------------------------
// Key filters of entry fields. Each looks at one typed character and refuses it by
// setting it to the null character (and returning false); backspace (character 8)
// always passes. FilterDecimalKey also needs the field's text and caret position
// (number of characters before the caret). core/ui/KeyFilter.h installs them on fields.
bool FilterDecimalKey(const QString& text, int caret, QChar& key);
bool FilterEmailKey(QChar& key);
bool FilterDigitKey(QChar& key);
bool FilterPhoneKey(QChar& key);
bool FilterHostKey(QChar& key);

// Format checks (the windows show their own messages).
bool IsValidEmail(const QString& text);
bool IsValidPhone(const QString& text);
bool IsValidHost(const QString& text);
bool IsValidMobile(const QString& text);

// ---------------------------------------------------------------------------------------
// Text functions.
// Appends to `list` the pieces of `text` cut at `delimiter` and at line breaks; a stretch
// in single or double quotes is not cut and keeps its quotes; empty pieces are dropped.
void SplitByChar(const QString& text, QChar delimiter, QStringList& list);
// Cuts `text` at `separator` from the left. n > 0: at most n - 1 cuts, the last piece
// holds the rest, the list padded with empty items to n. Empty pieces are dropped but
// count as cuts; the remainder is always added. n == 0: trailing empty items removed.
// Example: "a,,b," -> [a, b] with n = 0, [a, b, "", ""] with n = 4.
QStringList SplitByString(const QString& text, const QString& separator, int n);
QString ReplaceChar(const QString& text, QChar from, QChar to);
