/*
 * Stateless text and number helpers with no shared state and no required call order. The style
 * builders walk group ids and values in step, up to the shorter list. The three number formats
 * share one decimal rounding routine, which RoundHalfUp and the money words also use. The money
 * words reuse the Chinese numeral conversion for the integer part. The key filters use one refusal
 * helper that nulls the typed character.
 */
#include "core/Utils.h"

#include <algorithm>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------------------------------
// Style strings

namespace {
// Marks a group with no value chosen. The id-value string, the LIKE pattern and the name path test
// for it; the dash string does not.
const QString kUnchosen = QStringLiteral("-1");
}

QString BuildStyleIdValueString(const QList<int>& groupIds, const QStringList& values)
{
    QStringList pairs;
    const qsizetype n = std::min(groupIds.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString v = values.at(i) == kUnchosen ? QStringLiteral("%") : values.at(i);
        pairs << QString::number(groupIds.at(i)) + QLatin1Char(':') + v;
    }
    return pairs.join(QLatin1Char(','));
}

QString BuildStyleLikePattern(const QList<int>& groupIds, const QStringList& values)
{
    QStringList parts;
    const qsizetype n = std::min(groupIds.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (values.at(i) == kUnchosen)
            parts << QStringLiteral("%");
        else
            parts << QString::number(groupIds.at(i)) + QLatin1Char(':') + values.at(i);
    }
    // Each part after the first is preceded by "%", so it may follow any text. With ids [1,2,3]
    // and values ["5","-1","7"] the parts are "1:5", "%" and "3:7".
    return parts.join(QStringLiteral(",%"));
}

QString BuildStyleNamePath(const QList<int>& groupIds, const QStringList& names)
{
    QStringList parts;
    const qsizetype n = std::min(groupIds.size(), names.size());
    for (qsizetype i = 0; i < n; ++i)
        parts << (names.at(i) == kUnchosen ? QStringLiteral("%") : names.at(i));
    return parts.join(QLatin1Char('/'));
}

// A name "-1" is written as it stands here, unlike in the name path.
QString BuildStyleDashString(const QList<int>& groupIds, const QStringList& names)
{
    QString out;
    const qsizetype n = std::min(groupIds.size(), names.size());
    for (qsizetype i = 0; i < n; ++i)
        out += QLatin1Char('-') + names.at(i);
    return out;
}

// ---------------------------------------------------------------------------------------
// Cost

double WeightedAverage(double q1, double c1, double q2, double c2, double e)
{
    // A total within rounding noise of zero has no meaningful average.
    const double q = q1 + q2;
    if (std::abs(q) < 1e-9)
        return 0;
    // Example: q1 = 10 at c1 = 2, adding q2 = 5 at c2 = 4 with e = 3, gives (20 + 20 + 3) / 15 ≈
    // 2.8667.
    return (q1 * c1 + q2 * c2 + e) / q;
}

// ---------------------------------------------------------------------------------------
// Order numbers

QString CreateOrderNo(int counter, int sellFlag, const QDate& date)
{
    const QString prefix = sellFlag != 0 ? QStringLiteral("XS") : QStringLiteral("CG");
    QString number = QString::number(counter);
    // Example: counter 42 with a nonzero flag gives "XS", the six date digits, then "00000042". A
    // counter of nine or more digits is kept whole, so the number grows longer.
    if (number.size() < 8)
        number = QString(8 - number.size(), QLatin1Char('0')) + number;
    return prefix + date.toString(QStringLiteral("yyMMdd")) + number;
}

QString CreateOrderNo(int counter, int sellFlag)
{
    return CreateOrderNo(counter, sellFlag, QDate::currentDate());
}

// ---------------------------------------------------------------------------------------
// Number display

namespace {

// The decimal text of |value| rounded half-up to `decimals` places, as integer digits
// and fraction digits (the fraction exactly `decimals` long). The double is first read
// as its nearest 15-significant-digit decimal, the precision a double holds reliably, so
// a value entered as 2.675 (stored as 2.67499999...) rounds as 2.675 does.
struct DecimalParts {
    QString integer;
    QString fraction;
    bool IsZero() const
    {
        for (QChar c : integer + fraction)
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
};

DecimalParts RoundDecimal(double value, int decimals)
{
    // The clamp keeps point + decimals within a size the digit buffer can be padded to. Negative
    // decimals round to an integer.
    decimals = std::clamp(decimals, 0, 15);
    char buf[64];
    // Scientific notation with 14 fraction digits gives 15 significant digits. The sign is dropped
    // here; Format adds it back.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr); // d.dddddddddddddde[+-]xx
    const auto ePos = text.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    // Example: 0.004 reads as digits "400000000000000" with exponent -3, so point = -2. Three
    // zeros are prefixed, giving "000400…" with point 1.
    int point = exponent + 1; // digits before the decimal point
    if (point < 1) {
        digits.insert(0, static_cast<size_t>(1 - point), '0');
        point = 1;
    }
    // Pads with zeros when the requested places lie beyond the 15 digits read. For example, 1e20
    // has point 21 and needs 23 digits for two decimals.
    if (static_cast<int>(digits.size()) < point + decimals)
        digits.append(static_cast<size_t>(point + decimals) - digits.size(), '0');
    const size_t keep = static_cast<size_t>(point + decimals);
    // Half-up: only the first dropped digit decides. For 2.675 the digits are "2675…" with keep 3,
    // and digits[3] = '5' rounds "267" up to "268".
    const bool up = keep < digits.size() && digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        // The carry ran past the first digit. With 9.999 and two decimals, "999" becomes "000",
        // then "1000" with point 2, giving "10" and "00".
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    DecimalParts parts;
    parts.integer = QString::fromLatin1(digits.substr(0, point));
    parts.fraction = QString::fromLatin1(digits.substr(point));
    // Leading zeros from the prefixing above are dropped, but at least one integer digit is kept.
    while (parts.integer.size() > 1 && parts.integer.startsWith(QLatin1Char('0')))
        parts.integer.remove(0, 1);
    return parts;
}

enum class Pattern { Trimmed, BlankZero, Fixed };

QString Format(double value, int decimals, Pattern pattern)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    DecimalParts p = RoundDecimal(value, decimals);
    // The sign is judged after rounding, so -0.004 with two places gives "0" and not "-0".
    const bool negative = value < 0 && !p.IsZero();
    // Trimmed and BlankZero drop trailing fraction zeros. Fixed keeps exactly `decimals` digits.
    if (pattern != Pattern::Fixed)
        while (p.fraction.endsWith(QLatin1Char('0')))
            p.fraction.chop(1);
    // With a zero integer and an empty fraction, both parts are empty, so 0 formats as "".
    if (pattern == Pattern::BlankZero && p.integer == QLatin1String("0"))
        p.integer.clear();
    QString out = negative ? QStringLiteral("-") : QString();
    out += p.integer;
    if (!p.fraction.isEmpty())
        out += QLatin1Char('.') + p.fraction;
    return out;
}

} // namespace

QString FormatNumber(double value, int maxDecimals) { return Format(value, maxDecimals, Pattern::Trimmed); }
QString FormatNumberBlankZero(double value, int maxDecimals) { return Format(value, maxDecimals, Pattern::BlankZero); }
QString FormatFixed(double value, int decimals) { return Format(value, decimals, Pattern::Fixed); }

double RoundHalfUp(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Round trip through the fixed text: 2.675 gives "2.68" and then 2.68. Infinities and NaN are
    // returned unchanged before Format can turn them into text.
    return Format(value, decimals, Pattern::Fixed).toDouble();
}

double TextToNumber(const QString& text, double fallback)
{
    bool ok = false;
    // The C locale always reads "." as the decimal point, whatever the system locale. Surrounding
    // blanks are trimmed first. A non-finite result also gives the fallback.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// ---------------------------------------------------------------------------------------
// Dates

QString ShortDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString DateRangeText(const QDate& start, const QDate& end)
{
    return ShortDateText(start) + QStringLiteral("至") + ShortDateText(end);
}

// ---------------------------------------------------------------------------------------
// Chinese numerals and money words

namespace {
const QString kDigits[10] = {QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
                             QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
                             QStringLiteral("捌"), QStringLiteral("玖")};

// The position counts from the right, with 0 as the ones digit. Every eighth position takes 亿 and
// the fourth of each eight takes 万. The others take 拾, 佰 or 仟 by position mod 4. For example,
// position 5 gives 5 % 4 = 1, which is 拾.
QString UnitAt(int position)
{
    if (position == 0)
        return QString();
    if (position % 8 == 0)
        return QStringLiteral("亿");
    if (position % 8 == 4)
        return QStringLiteral("万");
    switch (position % 4) {
    case 1:
        return QStringLiteral("拾");
    case 2:
        return QStringLiteral("佰");
    default:
        return QStringLiteral("仟");
    }
}
} // namespace

QString NumberToChinese(const QString& digits)
{
    if (digits.size() > 24)
        return QStringLiteral("数值过大!");
    QString out;
    // Set after a zero inside a four-digit group, so the next nonzero digit writes one 零 however
    // many zeros came before it.
    bool zeroPending = false;
    // Whether a nonzero digit has been written since the last 亿 position. A zero at the 万 position
    // writes 万 only then: "1000000" gives 壹佰万, while "100000000" gives just 壹亿.
    bool groupHasDigit = false;
    const int len = static_cast<int>(digits.size());
    for (int i = 0; i < len; ++i) {
        const QChar c = digits.at(i);
        const int p = len - 1 - i;
        if (c == QLatin1Char(' '))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("输入含非数字字符!");
        const int d = c.unicode() - '0';
        if (d != 0) {
            if (zeroPending)
                out += kDigits[0];
            out += kDigits[d] + UnitAt(p);
            groupHasDigit = true;
        } else if (p % 8 == 0 || (p % 8 == 4 && groupHasDigit)) {
            out += UnitAt(p);
        }
        if (p % 8 == 0)
            groupHasDigit = false;
        // A zero at a group boundary (p % 4 == 0) never leaves 零 pending. For "100010" the zero at
        // p = 4 writes 万 and clears pending, and the later zeros produce 壹拾万零壹拾.
        zeroPending = d == 0 && p % 4 != 0;
    }
    return out.isEmpty() ? kDigits[0] : out;
}

QString MoneyToChinese(double amount)
{
    const QString sign = amount < 0 ? QStringLiteral("负") : QString();
    const double x = std::fabs(amount);
    QString integerWords;
    int j = 0;
    int k = 0;
    bool integerIsZero = false;
    if (x >= 1e15) {
        // The integer part no longer has a plain digit text; the numeral conversion
        // refuses it and its refusal is carried into the words.
        integerWords = QStringLiteral("输入含非数字字符!");
    } else {
        // Rounding to two places always yields exactly two fraction digits: j is the 角 digit and k
        // the 分 digit. Rounding can carry into the integer, so 0.999 gives "1" and "00", and the
        // result is 壹元整.
        const DecimalParts p = RoundDecimal(x, 2);
        j = p.fraction.at(0).unicode() - '0';
        k = p.fraction.at(1).unicode() - '0';
        integerIsZero = p.integer == QLatin1String("0");
        integerWords = integerIsZero ? kDigits[0] : NumberToChinese(p.integer);
    }
    QString fraction;
    if (j == 0 && k == 0) {
        fraction = QStringLiteral("整");
    } else {
        fraction = kDigits[j];
        if (j != 0)
            fraction += QStringLiteral("角");
        // With no integer and no 角, the leading 零 is dropped. For 0.05 this gives 零元伍分, while
        // 10.05 keeps it: 壹拾元零伍分.
        if (integerIsZero && j == 0)
            fraction.clear();
        if (k != 0)
            fraction += kDigits[k] + QStringLiteral("分");
    }
    return sign + integerWords + QStringLiteral("元") + fraction;
}

// ---------------------------------------------------------------------------------------
// Key filters

namespace {
constexpr char16_t kBackspace = 8;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
// Returns false so that each filter can refuse and return in one statement.
bool Refuse(QChar& key)
{
    key = QChar();
    return false;
}
} // namespace

bool FilterDecimalKey(const QString& text, int caret, QChar& key)
{
    if (key == QChar(kBackspace))
        return true;
    if (!IsDigit(key) && key != QLatin1Char('.') && key != QLatin1Char('-'))
        return Refuse(key);
    if (IsDigit(key)) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        // A digit is refused only when the caret is after the dot and two digits already follow
        // it. In "3.14" the caret at 4 is refused, but the caret at 1, before the dot, is allowed.
        if (dot >= 0 && caret > dot && text.size() - dot - 1 >= 2)
            return Refuse(key);
    } else if (key == QLatin1Char('.')) {
        if (text.contains(QLatin1Char('.')))
            return Refuse(key);
    } else if (caret != 0 || text.contains(QLatin1Char('-'))) {
        return Refuse(key);
    }
    return true;
}

bool FilterEmailKey(QChar& key)
{
    if (key == QChar(kBackspace) || IsDigit(key) || IsAsciiLetter(key) || QStringLiteral("_-.@").contains(key))
        return true;
    return Refuse(key);
}

bool FilterDigitKey(QChar& key)
{
    if (key == QChar(kBackspace) || IsDigit(key))
        return true;
    return Refuse(key);
}

bool FilterPhoneKey(QChar& key)
{
    if (key == QChar(kBackspace) || IsDigit(key) || key == QLatin1Char('-'))
        return true;
    return Refuse(key);
}

bool FilterHostKey(QChar& key)
{
    if (key == QChar(kBackspace) || IsDigit(key) || IsAsciiLetter(key) || QStringLiteral("_-.").contains(key))
        return true;
    return Refuse(key);
}

// ---------------------------------------------------------------------------------------
// Format checks

bool IsValidEmail(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    const QChar last = text.back();
    if (first == QLatin1Char('.') || first == QLatin1Char('@') || last == QLatin1Char('.') || last == QLatin1Char('@'))
        return false;
    // This needs an "@" and a dot somewhere, and the first and last characters must not be "." or
    // "@".
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0 || !text.contains(QLatin1Char('.')))
        return false;
    const QString rest = text.mid(at + 1);
    if (rest.contains(QLatin1Char('@')))
        return false;
    return rest.contains(QLatin1Char('.'));
}

bool IsValidPhone(const QString& text)
{
    return !text.startsWith(QLatin1Char('-')) && !text.endsWith(QLatin1Char('-'));
}

bool IsValidHost(const QString& text)
{
    return !text.startsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('.'));
}

bool IsValidMobile(const QString& text)
{
    // Only the length and the first two characters are tested.
    return text.size() == 11 && text.at(0) == QLatin1Char('1') && QStringLiteral("358").contains(text.at(1));
}

// ---------------------------------------------------------------------------------------
// Text functions

void SplitByChar(const QString& text, QChar delimiter, QStringList& list)
{
    QString piece;
    // Holds the opening quote character while inside a quoted stretch. The other kind of quote
    // inside it is kept as plain text.
    QChar quote;
    auto flush = [&] {
        if (!piece.isEmpty())
            list << piece;
        piece.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (quote.isNull())
                quote = c;
            else if (quote == c)
                quote = QChar();
        }
        // A quote character is appended to the piece too, so the quotes stay in it. "\r\n" makes
        // two cuts, but the empty piece between them is dropped. For example, a,'b,c',d cut at ","
        // gives a, 'b,c' and d.
        if (quote.isNull() && (c == delimiter || c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            flush();
            continue;
        }
        piece += c;
    }
    flush();
}

QStringList SplitByString(const QString& text, const QString& separator, int n)
{
    QStringList list;
    if (separator.isEmpty()) {
        list << text;
    } else {
        qsizetype pos = 0;
        int cuts = 0;
        // With n <= 0 the cuts are unlimited. With n = 2, "a::b::c" cut at "::" makes one cut and
        // gives [a, b::c].
        while (n <= 0 || cuts < n - 1) {
            const qsizetype idx = text.indexOf(separator, pos);
            if (idx < 0)
                break;
            const QString piece = text.mid(pos, idx - pos);
            if (!piece.isEmpty())
                list << piece;
            ++cuts;
            pos = idx + separator.size();
        }
        // The remainder is added even when empty. Only n == 0 trims it, so "a,," with a negative n
        // gives [a, ""].
        list << text.mid(pos);
    }
    if (n > 0) {
        while (list.size() < n)
            list << QString();
    } else if (n == 0) {
        while (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
    }
    return list;
}

QString ReplaceChar(const QString& text, QChar from, QChar to)
{
    QString out = text;
    out.replace(from, to);
    return out;
}

QString FoldCodeCase(const QString& code)
{
    const auto upper = [](QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; };
    // Without capitals the input is returned as it is, with no copy made.
    if (std::none_of(code.begin(), code.end(), upper))
        return code;
    QString key = code;
    for (QChar& c : key)
        if (upper(c))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}
