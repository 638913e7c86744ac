/*
 * Tests the core helpers one group at a time, each against literal expected results: date texts,
 * half-up number formatting, order numbers, style strings, weighted average, Chinese numerals, key
 * filters, format checks, text splitting and case folding. Only the date test uses a reference: a
 * lambda built on QDateTime::fromString whose results FromDbDateTime must match case by case. The
 * style-string group uses FakeStyle to show that the builders accept several containers of
 * records. The tests share no state, so they can run in any order.
 */
#include "core/Utils.h"
#include "core/DbTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Stored date texts read back as the format parser reads them: the stored form, and
// whatever is not quite it (a date only, a missing second, a letter, a day that does not
// exist) as before.
TEST(DbDateTime, StoredTextsReadAsTheParserReadsThem)
{
    // Reference reading: the full pattern first, then the first ten characters as a date at
    // midnight. "2026-12-15 10:00" fails the full pattern and falls back to 2026-12-15 00:00.
    // "2023-02-29 10:00:00" fails both steps and stays invalid.
    const auto parsed = [](const QString& s) {
        QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid())
            t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        return t;
    };
    // The cases include texts the full pattern refuses but whose first ten characters still form a
    // date, such as hour 24 or a trailing fraction. They also include ones where both steps fail,
    // such as month 13 or the empty text.
    const char* cases[] = {
        "2026-12-15 07:24:53", "2000-01-01 00:00:00", "2024-02-29 23:59:59", "1999-12-31 12:00:00",
        "0999-06-01 08:30:00", "2023-02-29 10:00:00", "2026-13-01 10:00:00", "2026-12-15 24:00:00",
        "2026-12-15 10:60:00", "2026-12-15 10:00:60", "2026-12-15",          "2026-12-15 10:00",
        "2026-12-15T10:00:00", "2026-1a-15 10:00:00", "-026-12-15 10:00:00", "2026-12-15 10:00:00.5",
        "",                    "0000-01-01 00:00:00",
    };
    for (const char* c : cases) {
        const QString s = QString::fromLatin1(c);
        const QDateTime want = parsed(s);
        const QDateTime got = FromDbDateTime(s);
        // Validity, equality and time spec are checked apart because QDateTime equality compares
        // instants, so values in different time specs can still compare equal.
        EXPECT_EQ(got.isValid(), want.isValid()) << c;
        EXPECT_EQ(got, want) << c;
        EXPECT_EQ(got.timeSpec(), want.timeSpec()) << c;
        // The round trip through ToDbDateTime is checked only for valid values, so the text
        // written for an invalid one is left open.
        if (want.isValid())
            EXPECT_EQ(ToDbDateTime(got), ToDbDateTime(want)) << c;
    }
}

// A record with nothing but an Id, enough to show the style builders take any element type with
// that field.
struct FakeStyle {
    int Id;
};

TEST(NumberFormat, ZeroHashPatternRoundsHalfUpOnTheDecimalValue)
{
    struct Case {
        double value;
        const char* expected;
    };
    // The default is two decimals, rounded half-up on the decimal text, with trailing zeros
    // dropped: 2.675 gives "2.68", 3.10 gives "3.1", 9.995 carries to "10".
    const Case cases[] = {
        {2.675, "2.68"},       // binary 2.67499999... must still round up
        {1.005, "1.01"},       // binary 1.00499999...
        {1.015, "1.02"},       {0.125, "0.13"},    {2.5, "2.5"},       {3.0, "3"},
        {3.10, "3.1"},         {0.004, "0"},       {0.005, "0.01"},    {-0.004, "0"}, // no "-0"
        {-2.675, "-2.68"},     {-1.5, "-1.5"},     {-0.005, "-0.01"},  {9.995, "10"},
        {99.999, "100"},       {0.1 + 0.2, "0.3"}, {1.005 * 3, "3.02"}, // 3.0149999999999997 computed
        {123456789.125, "123456789.13"},
        {0, "0"},              {1e-9, "0"},        {1234567.0, "1234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST(NumberFormat, OtherPatternsAndRounding)
{
    // A zero gives an empty text, and a leading zero is dropped with or without a sign: 0.5 gives
    // ".5".
    EXPECT_EQ(FormatNumberBlankZero(0), QString());
    EXPECT_EQ(FormatNumberBlankZero(0.5), QStringLiteral(".5"));
    EXPECT_EQ(FormatNumberBlankZero(-0.5), QStringLiteral("-.5"));
    EXPECT_EQ(FormatNumberBlankZero(12.504), QStringLiteral("12.5"));
    // Exactly two decimals are always kept, and a value that rounds to zero loses its sign: -0.001
    // gives "0.00".
    EXPECT_EQ(FormatFixed(2.675), QStringLiteral("2.68"));
    EXPECT_EQ(FormatFixed(3), QStringLiteral("3.00"));
    EXPECT_EQ(FormatFixed(-0.001), QStringLiteral("0.00"));
    // The second argument is the decimal count; with 0, 2.5 rounds half-up to "3".
    EXPECT_EQ(FormatNumber(1.23456, 4), QStringLiteral("1.2346"));
    EXPECT_EQ(FormatNumber(2.5, 0), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(RoundHalfUp(2.675), 2.68);
    EXPECT_DOUBLE_EQ(RoundHalfUp(-2.675), -2.68);
    // Surrounding blanks are ignored and "abc" reads as 0; the empty text with fallback 7 gives 7.
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("-3")), -3);
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(TextToNumber(QString(), 7), 7);
}

TEST(OrderNo, PrefixDateAndPaddedCounter)
{
    const QDate d(2017, 11, 19);
    // Kind 1 gives the prefix "XS" and kind 0 gives "CG", followed by the date as yyMMdd and the
    // counter padded to eight digits; a nine-digit counter is kept whole.
    EXPECT_EQ(CreateOrderNo(7, 1, d), QStringLiteral("XS17111900000007"));
    EXPECT_EQ(CreateOrderNo(7, 0, d), QStringLiteral("CG17111900000007"));
    EXPECT_EQ(CreateOrderNo(123456789, 0, d), QStringLiteral("CG171119123456789"));
    // Kind 5 also gives "XS".
    EXPECT_EQ(CreateOrderNo(1, 5, QDate(2009, 1, 2)), QStringLiteral("XS09010200000001"));
    // Without a date, today's date is used.
    EXPECT_TRUE(CreateOrderNo(3, 1).startsWith(QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))));
}

TEST(StyleStrings, BuildersOverIdsAndRecordLists)
{
    // Ids and values are paired as id:value joined by commas, and a value "-1" becomes the
    // wildcard "%". The pairing stops at the shorter list, and no ids give an empty text.
    EXPECT_EQ(BuildStyleIdValueString(QList<int>{1, 2}, {QStringLiteral("5"), QStringLiteral("-1")}), QStringLiteral("1:5,2:%"));
    EXPECT_EQ(BuildStyleIdValueString(QList<int>{3, 5}, {QStringLiteral("12"), QStringLiteral("40")}), QStringLiteral("3:12,5:40"));
    EXPECT_EQ(BuildStyleIdValueString(QList<int>{1, 2, 3}, {QStringLiteral("5")}), QStringLiteral("1:5"));
    EXPECT_EQ(BuildStyleIdValueString(QList<int>{}, {QStringLiteral("5")}), QString());
    // The "-1" for id 2 leaves no id, only "%" on both sides of the separators, giving
    // "1:5,%%,%3:7".
    EXPECT_EQ(BuildStyleLikePattern(QList<int>{1, 2, 3}, {QStringLiteral("5"), QStringLiteral("-1"), QStringLiteral("7")}),
              QStringLiteral("1:5,%%,%3:7"));
    // Values are joined with "/", and "-1" becomes "%".
    EXPECT_EQ(BuildStyleNamePath(QList<int>{1, 2}, {QStringLiteral("红色"), QStringLiteral("XL")}), QStringLiteral("红色/XL"));
    EXPECT_EQ(BuildStyleNamePath(QList<int>{1, 2}, {QStringLiteral("红色"), QStringLiteral("-1")}), QStringLiteral("红色/%"));
    // Each value is prefixed with "-", and "-1" is kept literally, giving "-红色--1".
    EXPECT_EQ(BuildStyleDashString(QList<int>{1, 2}, {QStringLiteral("红色"), QStringLiteral("-1")}), QStringLiteral("-红色--1"));

    // Any list of records with an Id: by value, by pointer, null pointer, smart pointers.
    const QList<FakeStyle> styles{{3}, {5}};
    const QStringList values{QStringLiteral("12"), QStringLiteral("40")};
    // Records may come as a list, a pointer to one, a list of pointers, a unique_ptr or an
    // optional; a null pointer or an empty optional gives an empty text.
    EXPECT_EQ(BuildStyleIdValueString(styles, values), QStringLiteral("3:12,5:40"));
    EXPECT_EQ(BuildStyleIdValueString(&styles, values), QStringLiteral("3:12,5:40"));
    const QList<FakeStyle>* none = nullptr;
    EXPECT_EQ(BuildStyleIdValueString(none, values), QString());
    FakeStyle a{3}, b{5};
    const QList<FakeStyle*> pointers{&a, &b};
    EXPECT_EQ(BuildStyleIdValueString(pointers, values), QStringLiteral("3:12,5:40"));
    const auto owned = std::make_unique<QList<FakeStyle>>(styles);
    EXPECT_EQ(BuildStyleIdValueString(owned, values), QStringLiteral("3:12,5:40"));
    const std::optional<QList<FakeStyle>> opt;
    EXPECT_EQ(BuildStyleIdValueString(opt, values), QString());
}

TEST(WeightedAverageCost, AddRemoveAndEmpty)
{
    EXPECT_DOUBLE_EQ(WeightedAverage(10, 2, 10, 4, 0), 3);
    EXPECT_DOUBLE_EQ(WeightedAverage(10, 2, 10, 4, 20), 4);
    EXPECT_DOUBLE_EQ(WeightedAverage(10, 3, -5, 0, -15), 3);
    // The first and third arguments sum to zero here, and the expected result is 0.
    EXPECT_DOUBLE_EQ(WeightedAverage(5, 3, -5, 0, -15), 0);
}

TEST(ChineseNumerals, NumbersAndRefusals)
{
    // The empty text and all-zero texts give "零", and one "零" stands for a run of zeros:
    // "100010000" gives "壹亿零壹万". Too many digits and non-digits each give a refusal text instead.
    const std::pair<const char*, const char*> cases[] = {
        {"10", "壹拾"},          {"10000", "壹万"},      {"100001", "壹拾万零壹"}, {"100010000", "壹亿零壹万"},
        {"0", "零"},             {"", "零"},              {"000", "零"},            {"1005", "壹仟零伍"},
        {"1234", "壹仟贰佰叁拾肆"}, {"12 3", "壹仟贰佰叁"}, // a blank still counts as a position
        {"1000000000000000000000000", "数值过大!"}, {"12a", "输入含非数字字符!"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NumberToChinese(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ChineseNumerals, MoneyWords)
{
    // Whole amounts end in "元整" and negatives take "负". A missing 角 is written "零", as in 1.05.
    // 0.999 rounds up to "壹元整".
    const std::pair<double, const char*> cases[] = {
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"}, {1005, "壹仟零伍元整"}, {0, "零元整"},
        {0.05, "零元伍分"},                   {1.05, "壹元零伍分"},   {1.5, "壹元伍角"},
        {-3, "负叁元整"},                     {0.285, "零元贰角玖分"}, // 0.285 + 0.005 lies below 0.29 in binary
        {2.675, "贰元陆角捌分"},              {0.999, "壹元整"},      {0.5, "零元伍角"},
        {1e15, "输入含非数字字符!元整"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MoneyToChinese(in), QString::fromUtf8(out)) << in;
}

TEST(KeyFilters, DecimalField)
{
    // A refused key is set to null, so the check confirms that the return value agrees with the
    // key the filter leaves behind.
    auto passes = [](const char* text, int caret, char key) {
        QChar k = QLatin1Char(key);
        const bool ok = FilterDecimalKey(QString::fromLatin1(text), caret, k);
        EXPECT_EQ(ok, !k.isNull());
        return ok;
    };
    EXPECT_FALSE(passes("12.34", 5, '5')); // two decimals already
    EXPECT_TRUE(passes("12.34", 1, '5'));
    EXPECT_TRUE(passes("12.3", 4, '5'));
    // A second decimal point is refused.
    EXPECT_FALSE(passes("12.3", 2, '.'));
    EXPECT_TRUE(passes("12", 2, '.'));
    // A minus is accepted only at caret 0 and only when the text has none yet.
    EXPECT_TRUE(passes("12", 0, '-'));
    EXPECT_FALSE(passes("12", 1, '-'));
    EXPECT_FALSE(passes("-12", 0, '-'));
    EXPECT_FALSE(passes("12", 2, 'a'));
    // Backspace passes even when two decimals are already there.
    EXPECT_TRUE(passes("12.34", 5, '\b'));
    // A non-Latin character is refused and nulled, even with an empty text.
    QChar han(0x4E2D);
    EXPECT_FALSE(FilterDecimalKey(QString(), 0, han));
    EXPECT_TRUE(han.isNull());
}

TEST(KeyFilters, CharacterClasses)
{
    // The key is taken by value, so the filter changes only the copy; only the result is checked.
    auto ok = [](bool (*f)(QChar&), QChar c) { return f(c); };
    EXPECT_TRUE(ok(FilterEmailKey, QLatin1Char('@')));
    EXPECT_TRUE(ok(FilterEmailKey, QLatin1Char('Z')));
    EXPECT_FALSE(ok(FilterEmailKey, QLatin1Char(' ')));
    EXPECT_TRUE(ok(FilterDigitKey, QLatin1Char('7')));
    EXPECT_FALSE(ok(FilterDigitKey, QLatin1Char('-')));
    EXPECT_TRUE(ok(FilterPhoneKey, QLatin1Char('-')));
    EXPECT_FALSE(ok(FilterPhoneKey, QLatin1Char('+')));
    EXPECT_TRUE(ok(FilterHostKey, QLatin1Char('_')));
    EXPECT_FALSE(ok(FilterHostKey, QLatin1Char('@')));
    // Character 8, backspace, passes the host filter.
    EXPECT_TRUE(ok(FilterHostKey, QChar(8)));
}

TEST(FormatChecks, EmailPhoneHostMobile)
{
    // The cases need exactly one "@", a non-empty part before it, a dot after it and no trailing
    // dot; "a.b@cd" fails because its only dot comes before the "@".
    EXPECT_TRUE(IsValidEmail(QStringLiteral("a@b.c")));
    EXPECT_FALSE(IsValidEmail(QStringLiteral("a@bc")));
    EXPECT_FALSE(IsValidEmail(QStringLiteral("a.b@cd")));
    EXPECT_FALSE(IsValidEmail(QStringLiteral("a@b@c.d")));
    EXPECT_FALSE(IsValidEmail(QStringLiteral("a@b.c.")));
    EXPECT_FALSE(IsValidEmail(QStringLiteral("@a.b")));
    EXPECT_FALSE(IsValidEmail(QString()));
    // An empty phone number passes; a leading dash does not.
    EXPECT_TRUE(IsValidPhone(QString()));
    EXPECT_TRUE(IsValidPhone(QStringLiteral("0571-8888")));
    EXPECT_FALSE(IsValidPhone(QStringLiteral("-0571")));
    EXPECT_FALSE(IsValidHost(QStringLiteral("smtp.qq.com.")));
    EXPECT_TRUE(IsValidHost(QStringLiteral("smtp.qq.com")));
    // Eleven digits with a prefix of 13 or 18 pass; a prefix of 12, or ten digits, fail.
    EXPECT_TRUE(IsValidMobile(QStringLiteral("13812345678")));
    EXPECT_TRUE(IsValidMobile(QStringLiteral("18812345678")));
    EXPECT_FALSE(IsValidMobile(QStringLiteral("12812345678")));
    EXPECT_FALSE(IsValidMobile(QStringLiteral("1381234567")));
}

TEST(TextFunctions, SplitAndReplace)
{
    // Fields are appended after "keep", empty fields are skipped, CR LF also separates, and quoted
    // fields keep their commas and quotes.
    QStringList list{QStringLiteral("keep")};
    SplitByChar(QStringLiteral("1,2,,3\r\n4,'a,b',\"c,d\""), QLatin1Char(','), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("keep"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("'a,b'"), QStringLiteral("\"c,d\"")}));

    // With 0, empty fields are dropped. With 4, the result is padded to four entries. With 1 or 2,
    // the rest of the text stays in the last entry. With -1, a trailing empty field is kept.
    EXPECT_EQ(SplitByString(QStringLiteral("a,,b,"), QStringLiteral(","), 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(SplitByString(QStringLiteral("a,,b,"), QStringLiteral(","), 4),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QString()}));
    EXPECT_EQ(SplitByString(QStringLiteral("a,b,c"), QStringLiteral(","), 1), QStringList{QStringLiteral("a,b,c")});
    EXPECT_EQ(SplitByString(QStringLiteral("a::b::c::d"), QStringLiteral("::"), 2), (QStringList{QStringLiteral("a"), QStringLiteral("b::c::d")}));
    EXPECT_EQ(SplitByString(QStringLiteral("a,b,"), QStringLiteral(","), -1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));

    EXPECT_EQ(ReplaceChar(QStringLiteral("a-b-中"), QLatin1Char('-'), QLatin1Char('_')), QStringLiteral("a_b_中"));
    EXPECT_EQ(DateRangeText(QDate(2024, 1, 2), QDate(2024, 2, 3)), QStringLiteral("2024-01-02至2024-02-03"));
}

} // namespace

// Only A to Z are lowered. "Ä", Chinese text and the ASCII neighbours of both letter ranges ("@",
// "[", "`", "{") stay as they are.
TEST(FoldCodeCase, ASCIICapitalsOnlyAreFolded)
{
    const struct {
        const char* code;
        const char* folded;
    } cases[] = {{"ABC-01", "abc-01"}, {"abc", "abc"}, {"Ä衬衫Zz", "Ä衬衫zz"}, {"", ""}, {"@[`{", "@[`{"}};
    for (const auto& c : cases)
        EXPECT_EQ(FoldCodeCase(QString::fromUtf8(c.code)), QString::fromUtf8(c.folded)) << c.code;
}
