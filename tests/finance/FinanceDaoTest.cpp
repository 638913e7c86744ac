/*
 * Checks the lookups FinanceDao makes for the finance windows, on the database PartnerTest sets
 * up. The SQL conditions for counted sales and purchase orders are run state by state against a
 * one-row table and compared with the C++ rules IsCountedSellOrder and IsCountedBuyOrder.
 * Product-code lookup is checked for exact and prefix matches with wildcard, quote and injection
 * texts taken literally. A style's use is checked as rows are added step by step, and each check
 * must raise DbError, not answer false, when a table it reads is gone.
 */
#include "partners/PartnerFixture.h"

#include "core/DbError.h"
#include "finance/FinanceDao.h"
#include "sales/OrderStates.h"

namespace {

using FinanceDaoTest = PartnerTest;

// kind is bound to State and s to both SellState and BuyState, so one query row serves both
// conditions; COUNT(*) of 1 means the condition held for that row.
TEST_F(FinanceDaoTest, CountedOrderConditionsFollowTheCountedStateLists)
{
    // Every state code against the condition, with and without an alias, and against the
    // C++ rule of the same lists.
    const int states[] = {0, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 110};
    // An empty alias leaves the columns bare; with "o" the derived table gets that alias so
    // conditions written as o.State resolve.
    for (const QString& alias : {QString(), QStringLiteral("o")}) {
        const QString sell = FinanceDao::SellDoneCondition(alias);
        const QString buy = FinanceDao::BuyDoneCondition(alias);
        // The condition is appended straight after "WHERE" with no space between, so it must bring
        // its own leading space.
        ASSERT_TRUE(sell.startsWith(QLatin1Char(' ')));
        ASSERT_TRUE(buy.startsWith(QLatin1Char(' ')));
        const QString from = alias.isEmpty() ? QStringLiteral("(SELECT ? AS State, ? AS SellState, ? AS BuyState)")
                                             : QStringLiteral("(SELECT ? AS State, ? AS SellState, ? AS BuyState) o");
        // 98 is the normal order kind and 99 the held till sale; the sales rule depends on both
        // State and SellState.
        for (int kind : {98, 99}) {
            for (int s : states) {
                const bool sold = Count(QStringLiteral("SELECT COUNT(*) FROM ") + from + QStringLiteral(" WHERE") + sell,
                                        {kind, s, s})
                    == 1;
                EXPECT_EQ(sold, IsCountedSellOrder(kind, s)) << kind << " " << s;
                const bool bought = Count(QStringLiteral("SELECT COUNT(*) FROM ") + from + QStringLiteral(" WHERE") + buy,
                                          {kind, s, s})
                    == 1;
                // The purchase condition reads BuyState only, so for either kind the answer must
                // match IsCountedBuyOrder(s).
                EXPECT_EQ(bought, IsCountedBuyOrder(s)) << kind << " " << s;
            }
        }
    }
    // The rule itself: goods left (90, 91, 110) of a normal order; goods arrived (96, 100).
    EXPECT_TRUE(IsCountedSellOrder(98, 110));
    EXPECT_FALSE(IsCountedSellOrder(99, 91));
    EXPECT_FALSE(IsCountedSellOrder(98, 89));
    EXPECT_TRUE(IsCountedBuyOrder(100));
    EXPECT_FALSE(IsCountedBuyOrder(95));
    // An alias that is not a plain name is refused with DbError instead of being pasted into the
    // SQL.
    EXPECT_THROW(FinanceDao::SellDoneCondition(QStringLiteral("o; drop")), DbError);
}

TEST_F(FinanceDaoTest, ProductCodesMatchExactlyOrAsALiteralPrefix)
{
    // Stock rows with a wildcard and a quote in their codes; the cases below look them up.
    for (const char* code : {"1234", "AB1", "100%X", "O'1"})
        AddStockRow(QString::fromUtf8(code), QStringLiteral("1:1"), 1, 0);
    struct Case {
        const char* code;
        bool prefix;
        bool exists;
    };
    // "12" matches 1234 only as a prefix and "12345" is longer than any code; "A_", "10%", "%" and
    // "_" find nothing, so _ and % are not wildcards; "ab1" finds AB1, so the exact match ignores
    // letter case; "O'" and "O'1" find O'1 through the quote; the OR 1=1 text is looked up as a
    // code and finds nothing.
    const Case cases[] = {
        {"12", true, true},     {"12", false, false},   {"1234", false, true}, {"12345", true, false},
        {"A_", true, false},    {"AB", true, true},     {"ab1", false, true},  {"100%", true, true},
        {"10%", true, false},   {"%", true, false},     {"_", true, false},    {"O'1", false, true},
        {"O'", true, true},     {"' OR 1=1 --", false, false},
    };
    FinanceDao dao;
    for (const Case& c : cases)
        EXPECT_EQ(dao.PdtCodeExists(QString::fromUtf8(c.code), c.prefix), c.exists) << c.code << " " << c.prefix;
}

// A style counts as used only on a line of exactly this code and style on a counted order: a sale
// of kind 98 in 90, 91 or 110, or a purchase in 96 or 100.
TEST_F(FinanceDaoTest, AStyleIsInUseOnlyOnLinesOfCountedOrders)
{
    const QString code = QStringLiteral("P1"), style = QStringLiteral("1:2,2:3");
    FinanceDao dao;
    struct Step {
        const char* name;
        std::function<void()> add;
        bool usedAfter;
    };
    // One counter numbers both sales (XS) and purchases (CG), so every order id is unique; the
    // first sale written becomes XS1, which the later loop moves between states.
    int n = 0;
    // Returns a step instead of writing at once: the inner closure copies the arguments, shares n
    // and the fixture, and writes its rows only when called.
    auto sale = [&](int kind, int sellState, const QString& lineCode, const QString& lineStyle) {
        return [&, kind, sellState, lineCode, lineStyle] {
            SellRow r;
            r.orderId = QStringLiteral("XS%1").arg(++n);
            r.state = kind;
            r.sellState = sellState;
            AddSellRow(r);
            AddSellLine(r.orderId, lineCode, lineStyle, 1);
        };
    };
    auto purchase = [&](int buyState, const QString& lineStyle) {
        return [&, buyState, lineStyle] {
            const QString no = QStringLiteral("CG%1").arg(++n);
            AddBuyRow(no, -1, 1, buyState);
            AddBuyLine(no, code, lineStyle, 1);
        };
    };
    // Steps add up: each keeps what the earlier ones wrote.
    const QList<Step> steps = {
        {"open sales orders", sale(98, 88, code, style), false},
        {"paid, closed", [&] { sale(98, 89, code, style)(); sale(98, 92, code, style)(); }, false},
        {"a held till sale marked done", sale(99, 91, code, style), false},
        {"open and closed purchases", [&] { for (int s : {93, 94, 95, 97}) purchase(s, style)(); }, false},
        {"a counted sale of another style", sale(98, 91, code, QStringLiteral("1:2")), false},
        {"a counted sale of a longer style", sale(98, 91, code, style + QStringLiteral(",3:4")), false},
        {"a counted sale of another product", sale(98, 91, QStringLiteral("P10"), style), false},
        {"a counted purchase of another style", purchase(96, QStringLiteral("1:3,2:3")), false},
        {"delivered, payment outstanding", sale(98, 110, code, style), true},
    };
    for (const Step& s : steps) {
        s.add();
        EXPECT_EQ(dao.PdtStyleUsed(code, style), s.usedAfter) << s.name;
    }
    // Each counted kind on its own.
    for (int st : {90, 91}) {
        // Puts the 110 order back to 88 so nothing counted remains; on the second pass nothing is
        // left to change.
        Exec(QStringLiteral("UPDATE SellOrders SET SellState = 88 WHERE SellState = 110"));
        EXPECT_FALSE(dao.PdtStyleUsed(code, style));
        // XS1 is the first open sale, whose line holds this code and style; setting its state
        // alone must make the style used, and setting it back leaves the next pass starting from
        // false.
        Exec(QStringLiteral("UPDATE SellOrders SET SellState = ? WHERE OrderId = 'XS1'"), {st});
        EXPECT_TRUE(dao.PdtStyleUsed(code, style)) << st;
        Exec(QStringLiteral("UPDATE SellOrders SET SellState = 88 WHERE OrderId = 'XS1'"));
    }
    for (int st : {96, 100}) {
        EXPECT_FALSE(dao.PdtStyleUsed(code, style));
        purchase(st, style)();
        EXPECT_TRUE(dao.PdtStyleUsed(code, style)) << st;
        // Moves the counted purchase just added to 97, a closed state the steps above showed as
        // uncounted, so the next pass starts from false again.
        Exec(QStringLiteral("UPDATE BuyOrders SET BuyState = 97 WHERE BuyState = ?"), {st});
    }
}

TEST_F(FinanceDaoTest, AFailingCheckRaises)
{
    FinanceDao dao;
    // Renaming a table the check reads makes its query fail; the check must raise DbError instead
    // of returning false, and the name is put back before the next check.
    Exec(QStringLiteral("ALTER TABLE PdtCount RENAME TO PdtCountAway"));
    EXPECT_THROW(dao.PdtCodeExists(QStringLiteral("1"), true), DbError);
    Exec(QStringLiteral("ALTER TABLE PdtCountAway RENAME TO PdtCount"));
    Exec(QStringLiteral("ALTER TABLE BuyOrderItem RENAME TO BuyOrderItemAway"));
    EXPECT_THROW(dao.PdtStyleUsed(QStringLiteral("1"), QString()), DbError);
    Exec(QStringLiteral("ALTER TABLE BuyOrderItemAway RENAME TO BuyOrderItem"));
    // This rename is left in place for both delete checks, and each must raise DbError.
    Exec(QStringLiteral("ALTER TABLE ShouldIncomeAmount RENAME TO Away"));
    EXPECT_THROW(dao.ClientCanDelete(1), DbError);
    EXPECT_THROW(dao.SupplierCanDelete(1), DbError);
}

} // namespace
