/*
 * Checks FinanceDao's four period statements (income, expense, payable, receivable), the year
 * summary, the client and supplier histories and the paged reads against rows SetUp writes from
 * the fixture arrays. Expected totals are worked out in C++ from the same arrays with
 * IsCountedSellOrder and IsCountedBuyOrder and compared with the statement's totals row. Mode 0
 * lists single rows, and modes 1 to 3 group by day, month and year over bounds that PeriodBounds
 * widens. CheckedTotal checks the layout (width per mode, an IsSum flag in the last column, a 合计
 * totals row equal to the sum of the rows above it), and the paged tests walk the same statements
 * page by page by key.
 */
#include "partners/PartnerFixture.h"

#include "core/DbError.h"
#include "finance/StatementRows.h"
#include "finance/FinanceDao.h"
#include "sales/OrderStates.h"

#include <QSqlRecord>

#include <functional>
#include <map>

namespace {

// An OtherIncome row: a positive amount counts as income, a negative one as expense, 0 as neither;
// employee -1 means no staff member.
struct Other {
    const char* date;
    int type;
    double amount;
    int shop;
    int employee;
};
// A SellOrders row: actually and should go to ActuallyIncome and ShouldIncome, nick to both
// NickName and UserName; charge 999 names a person in charge who does not exist.
struct Sell {
    const char* date;
    int state;
    int sellState;
    double actually;
    double should;
    int shop;
    int charge;
    const char* nick;
};
// A BuyOrders row: actually and should go to ActuallyPay and ShouldPay; supplier and charge 999
// name a supplier and person in charge who do not exist.
struct Buy {
    const char* date;
    int buyState;
    double actually;
    double should;
    int shop;
    int supplier;
    int charge;
};

// Rows of every kind the statements must handle: an expense without a staff member, a
// salary, an amount of 0, a purchase whose supplier and person in charge are gone, a
// cancelled order, a held till sale, an order delivered with payment outstanding (110),
// amounts on the last second of a day and month and on the first second of the next.
const Other kOther[] = {
    {"2025-12-31 23:59:59", 8, 15, 1, -1},   {"2026-01-15 09:00:00", 8, 100, 1, -1},
    {"2026-02-10 18:00:00", 10, -3000, 1, 1}, {"2026-02-28 23:59:59", 11, -50, 2, -1},
    {"2026-02-28 12:00:00", 9, 0, 1, -1},     {"2026-03-01 00:00:00", 9, 30, 2, -1},
    {"2026-03-31 10:00:00", 11, -7.5, 1, 1},  {"2027-01-01 00:00:00", 8, 11, 1, -1},
};
// Written in this order as XS1 to XS12, every one for client 7.
const Sell kSell[] = {
    {"2026-01-05 10:00:00", 98, 91, 200, 0, 1, 1, "amy"},   {"2026-01-20 11:00:00", 98, 110, 50, 70, 2, 1, "bob"},
    {"2026-01-20 12:00:00", 98, 92, 40, 0, 1, 1, "amy"},    {"2026-02-03 08:00:00", 99, 91, 60, 0, 1, 1, "amy"},
    {"2026-02-03 09:00:00", 98, 90, 0, 80, 1, 999, "cat"},  {"2026-02-28 23:59:59", 98, 91, 12.5, 0, 2, 1, "amy"},
    {"2026-03-01 00:00:00", 98, 91, 25, 5, 1, 1, "amy"},    {"2026-03-02 00:00:00", 98, 88, 70, 0, 1, 1, "bob"},
    {"2026-03-15 10:00:00", 98, 110, 0, 44, 1, 1, "bob"},   {"2025-12-31 23:59:59", 98, 91, 9, 1, 1, 1, "bob"},
    {"2026-12-31 23:59:59", 98, 90, 3, 4, 2, 1, "cat"},     {"2027-01-01 00:00:00", 98, 91, 1000, 1000, 1, 1, "cat"},
};
// Not in date order (the last row is from 20 February), so the statements must sort by date
// themselves.
const Buy kBuy[] = {
    {"2026-01-10 10:00:00", 96, 300, 0, 1, 1, 1},     {"2026-02-10 10:00:00", 100, 20, 80, 2, 999, 999},
    {"2026-02-11 10:00:00", 95, 70, 0, 1, 1, 1},      {"2026-02-12 10:00:00", 100, 0, 40, 1, 1, 1},
    {"2026-03-31 23:59:59", 96, 10, 0, 1, 1, 1},      {"2026-04-01 00:00:00", 96, 99, 0, 1, 1, 1},
    {"2026-02-20 10:00:00", 97, 5, 5, 1, 1, 1},
};


class FinanceStatementsTest : public PartnerTest {
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        // Only supplier 1 and employee 1 exist; any other id looks up to NULL in the statements.
        Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (1, '供货甲')"));
        Exec(QStringLiteral("INSERT INTO EmployeeInfo (Id, EmployeeName) VALUES (1, '员工甲')"));
        for (const Other& o : kOther)
            Exec(QStringLiteral("INSERT INTO OtherIncome (IncomeType, IncomeAmount, IncomeDate, ShopId, EmployeeId, "
                                "OperatorId) VALUES (?, ?, ?, ?, ?, 1)"),
                 {o.type, o.amount, QString::fromLatin1(o.date), o.shop, o.employee});
        // Shared by both loops, so the purchases continue the numbering as CG13 onward.
        int n = 0;
        // AllIncome is actually + should - 1 with OtherPay 1; the client history test relies on
        // these two numbers.
        for (const Sell& s : kSell)
            Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, State, SellState, ActuallyIncome, "
                                "ShouldIncome, AllIncome, OtherPay, ShopId, ChargeId, NickName, UserName) "
                                "VALUES (?, ?, 7, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
                 {QStringLiteral("XS%1").arg(++n), QString::fromLatin1(s.date), s.state, s.sellState, s.actually,
                  s.should, s.actually + s.should - 1, s.shop, s.charge, QString::fromLatin1(s.nick),
                  QString::fromLatin1(s.nick)});
        // AllPay is actually + should + 2 with OtherPay 2, so AllPay - OtherPay gives actually +
        // should back.
        for (const Buy& b : kBuy)
            Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, SupplierId, BuyState, ActuallyPay, ShouldPay, "
                                "AllPay, OtherPay, ShopId, ChargeId) VALUES (?, ?, ?, ?, ?, ?, ?, 2, ?, ?)"),
                 {QStringLiteral("CG%1").arg(++n), QString::fromLatin1(b.date), b.supplier, b.buyState, b.actually,
                  b.should, b.actually + b.should + 2, b.shop, b.charge});
    }

    static Table Fetch(const SqlFragment& f) { return FetchAll(f); }
    // Mode 0 has 7 columns; modes 1, 2 and 3 have 4 plus 3, 2 or 1 period columns, giving 7, 6 and
    // 5. The IsSum flag is always last.
    static int Width(int mode) { return mode == 0 ? 7 : 4 + (mode == 1 ? 3 : mode == 2 ? 2 : 1); }
    // The amount sits at column 3 in mode 0 and just before IsSum otherwise: mode 2 has width 6,
    // so the amount is column 4.
    static int AmountColumn(int mode) { return mode == 0 ? 3 : Width(mode) - 2; }

    // Checks the layout of a statement with a totals row and returns its total.
    static double CheckedTotal(const Table& rows, int mode, const std::string& what)
    {
        EXPECT_FALSE(rows.isEmpty()) << what;
        // An empty result is already recorded as a failure; returning 0 keeps the indexing below
        // from running.
        if (rows.isEmpty())
            return 0;
        const int amount = AmountColumn(mode);
        double sum = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].size(), Width(mode)) << what;
            const bool last = i + 1 == rows.size();
            // IsSum reads "1" on the final row only, so a totals row anywhere else, or a missing
            // one, fails.
            EXPECT_EQ(rows[i].last().toString(), last ? QStringLiteral("1") : QStringLiteral("0")) << what;
            if (!last) {
                // Detail rows must carry a nonzero amount: rows of amount 0 in the fixture, such
                // as the OtherIncome row of 0, are expected to be left out.
                EXPECT_NE(rows[i][amount].toDouble(), 0.0) << what << " row " << i;
                sum += rows[i][amount].toDouble();
            }
        }
        EXPECT_EQ(rows.last()[0].toString(), QStringLiteral("合计")) << what;
        // Every shown column of the totals row other than the label and the amount must be empty;
        // the loop stops before the IsSum column.
        for (int c = 1; c < Width(mode) - 1; ++c)
            if (c != amount)
                EXPECT_EQ(rows.last()[c].toString(), QString()) << what << " column " << c;
        // The stated total must equal the sum of the detail rows; it is what the callers compare
        // with Expected.
        EXPECT_NEAR(rows.last()[amount].toDouble(), sum, 1e-9) << what;
        return rows.last()[amount].toDouble();
    }

    // What each statement must total over [lo, hi), worked out from the fixture rows.
    static double Expected(const QString& which, const QDate& lo, const QDate& hi, int shop)
    {
        // Reads only the first 10 characters as the date and takes [lo, hi) with shop -1 for every
        // shop: with hi 2026-03-01, "2026-02-28 23:59:59" is in and "2026-03-01 00:00:00" is out.
        auto in = [&](const char* date, int rowShop) {
            const QDate d = QDate::fromString(QString::fromLatin1(date).left(10), QStringLiteral("yyyy-MM-dd"));
            return d >= lo && d < hi && (shop == -1 || shop == rowShop);
        };
        double sum = 0;
        for (const Other& o : kOther) {
            if (!in(o.date, o.shop))
                continue;
            // Positive amounts add to income; negative ones add to expense with their sign turned,
            // so -3000 adds 3000; 0 adds to neither.
            if (which == QLatin1String("income") && o.amount > 0)
                sum += o.amount;
            if (which == QLatin1String("expense") && o.amount < 0)
                sum -= o.amount;
        }
        for (const Sell& s : kSell) {
            // Only counted sales count: income takes ActuallyIncome and receivable ShouldIncome.
            if (!in(s.date, s.shop) || !IsCountedSellOrder(s.state, s.sellState))
                continue;
            if (which == QLatin1String("income"))
                sum += s.actually;
            if (which == QLatin1String("receivable"))
                sum += s.should;
        }
        for (const Buy& b : kBuy) {
            // Only counted purchases count: expense takes ActuallyPay and payable ShouldPay.
            if (!in(b.date, b.shop) || !IsCountedBuyOrder(b.buyState))
                continue;
            if (which == QLatin1String("expense"))
                sum += b.actually;
            if (which == QLatin1String("payable"))
                sum += b.should;
        }
        return sum;
    }

    // Maps a statement name to its builder; any name other than the first three gets the
    // receivable statement.
    static SqlFragment Statement(FinanceDao& dao, const QString& which, const QDate& from, const QDate& to, int mode,
                                 int shop)
    {
        if (which == QLatin1String("income"))
            return dao.GetIncomeSql(from, to, mode, shop);
        if (which == QLatin1String("expense"))
            return dao.GetExpenseSql(from, to, mode, shop);
        if (which == QLatin1String("payable"))
            return dao.GetPayableSql(from, to, mode, shop);
        return dao.GetReceivableSql(from, to, mode, shop);
    }
};

const QStringList kStatements{QStringLiteral("income"), QStringLiteral("expense"), QStringLiteral("payable"),
                              QStringLiteral("receivable")};

// The same mapping for the paged form of each statement.
PagedSql PagedStatement(FinanceDao& dao, const QString& which, const QDate& from, const QDate& to, int mode, int shop)
{
    if (which == QLatin1String("income"))
        return dao.GetIncomePaged(from, to, mode, shop);
    if (which == QLatin1String("expense"))
        return dao.GetExpensePaged(from, to, mode, shop);
    if (which == QLatin1String("payable"))
        return dao.GetPayablePaged(from, to, mode, shop);
    return dao.GetReceivablePaged(from, to, mode, shop);
}

// The first `n` columns of each row, as texts, sorted: rows compared whatever their order.
QStringList Shown(const Table& rows, int n)
{
    QStringList out;
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (int c = 0; c < n; ++c)
            cells << (r.value(c).isNull() ? QStringLiteral("<null>") : r.value(c).toString());
        out << cells.join(QLatin1Char('|'));
    }
    // Sorting makes the comparison ignore row order.
    out.sort();
    return out;
}

TEST_F(FinanceStatementsTest, PeriodBoundsWidenPerModeAndAreHalfOpen)
{
    const QDate from(2008, 11, 20), to(2009, 2, 3);
    struct Case {
        int mode;
        QDate lo, hi;
    };
    // Modes 0 and 1 keep the dates and end the day after to; mode 2 widens to the first of from's
    // month and the first of the month after to's (2009-02-03 gives 2009-03-01); mode 3 widens to
    // whole years.
    const Case cases[] = {{0, from, QDate(2009, 2, 4)},
                          {1, from, QDate(2009, 2, 4)},
                          {2, QDate(2008, 11, 1), QDate(2009, 3, 1)},
                          {3, QDate(2008, 1, 1), QDate(2010, 1, 1)}};
    for (const Case& c : cases) {
        const PeriodRange r = FinanceDao::PeriodBounds(from, to, c.mode);
        EXPECT_EQ(r.lo, c.lo) << c.mode;
        EXPECT_EQ(r.hi, c.hi) << c.mode;
    }
    // December widens into the next year.
    EXPECT_EQ(FinanceDao::PeriodBounds(QDate(2009, 12, 5), QDate(2009, 12, 5), 2).hi, QDate(2010, 1, 1));

    // The edges against stored values: the last second of the last day in, the first
    // second of the next day out, in every mode.
    for (int mode = 0; mode <= 3; ++mode) {
        // The condition is SQL text plus its own parameters; it is tried on a one-row table whose
        // d is bound first, ahead of c.params.
        const SqlFragment c = FinanceDao::PeriodCondition(QDate(2009, 1, 1), QDate(2009, 12, 31), QStringLiteral("d"), mode);
        auto in = [&](const char* d) {
            return Count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ? AS d) WHERE") + c.sql,
                         QVariantList{QString::fromLatin1(d)} + c.params) == 1;
        };
        // Stored dates carry a time, so the last day must be closed by the next day's start:
        // compared as text with "2009-12-31" alone, "2009-12-31 23:59:59" would be greater and
        // drop out.
        EXPECT_TRUE(in("2009-12-31 23:59:59")) << mode;
        EXPECT_TRUE(in("2009-01-01 00:00:00")) << mode;
        EXPECT_FALSE(in("2010-01-01 00:00:00")) << mode;
        EXPECT_FALSE(in("2008-12-31 23:59:59")) << mode;
    }

    // With no alias the period columns become the totals row's texts: the label and one empty text
    // for mode 2's two columns; mode 0 has none.
    EXPECT_EQ(FinanceDao::PeriodColumns(QString(), 2), (QStringList{QStringLiteral("'合计'"), QStringLiteral("''")}));
    EXPECT_TRUE(FinanceDao::PeriodColumns(QString(), 0).isEmpty());
    EXPECT_EQ(FinanceDao::PeriodColumns(QStringLiteral("d"), 1).size(), 3);
    // The period texts of 5 March 2009.
    const QStringList p = FinanceDao::PeriodColumns(QStringLiteral("d"), 1);
    // Mode 1's three columns joined with || make the day text of the stored value.
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + p.join(QStringLiteral(" || ")) + QStringLiteral(" FROM (SELECT ? AS d)"),
                    {QStringLiteral("2009-03-05 10:00:00")})
                  .toString(),
              QStringLiteral("2009年3月5日"));

    // Bad input: a clear error, no statement.
    EXPECT_THROW(FinanceDao::PeriodBounds(QDate(), to, 0), DbError);
    EXPECT_THROW(FinanceDao::PeriodColumns(QStringLiteral("d"), 4), DbError);
    EXPECT_THROW(FinanceDao::PeriodCondition(from, to, QStringLiteral("d; drop"), 0), DbError);
    FinanceDao dao;
    EXPECT_THROW(dao.GetIncomeSql(from, to, -1, -1), DbError);
    EXPECT_THROW(dao.GetYearSummarySql(0, -1), DbError);
}

TEST_F(FinanceStatementsTest, TotalsMatchTheCountedRowsInEveryModeAndShop)
{
    FinanceDao dao;
    struct Period {
        QDate from, to;
    };
    // The last period runs backwards, which leaves only the totals row with a total of 0.
    const Period periods[] = {
        {QDate(2026, 1, 1), QDate(2026, 3, 31)},  {QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {QDate(2026, 2, 10), QDate(2026, 3, 1)},  {QDate(2025, 6, 1), QDate(2027, 6, 1)},
        {QDate(2026, 3, 2), QDate(2026, 2, 1)}, // first date after the last: totals row alone
    };
    for (const QString& which : kStatements) {
        for (const Period& p : periods) {
            for (int mode = 0; mode <= 3; ++mode) {
                // Expected works over the widened bounds, since in modes 2 and 3 the statement
                // covers whole months or years.
                const PeriodRange r = FinanceDao::PeriodBounds(p.from, p.to, mode);
                double shopsSum = 0;
                for (int shop : {-1, 1, 2}) {
                    const std::string what = QStringLiteral("%1 %2..%3 mode %4 shop %5")
                                                 .arg(which, p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate))
                                                 .arg(mode)
                                                 .arg(shop)
                                                 .toStdString();
                    const double total = CheckedTotal(Fetch(Statement(dao, which, p.from, p.to, mode, shop)), mode, what);
                    EXPECT_NEAR(total, Expected(which, r.lo, r.hi, shop), 1e-9) << what;
                    // Every fixture row belongs to shop 1 or 2, so the two shops' totals must add
                    // up to the all-shops total.
                    if (shop != -1)
                        shopsSum += total;
                }
                EXPECT_NEAR(shopsSum, Expected(which, r.lo, r.hi, -1), 1e-9) << which.toStdString() << " shops";
            }
        }
    }
}

TEST_F(FinanceStatementsTest, ModesAgreeOverWholeMonthsAndYears)
{
    FinanceDao dao;
    auto total = [&](const QString& which, const QDate& a, const QDate& b, int mode) {
        const Table rows = Fetch(Statement(dao, which, a, b, mode, -1));
        return rows.last()[AmountColumn(mode)].toDouble();
    };
    for (const QString& which : kStatements) {
        // Whole months: modes 0-2 from the first to the last day; mode 2 from any day.
        const double months = total(which, QDate(2026, 1, 1), QDate(2026, 3, 31), 0);
        EXPECT_EQ(total(which, QDate(2026, 1, 1), QDate(2026, 3, 31), 1), months) << which.toStdString();
        EXPECT_EQ(total(which, QDate(2026, 1, 17), QDate(2026, 3, 2), 2), months) << which.toStdString();
        const double year = total(which, QDate(2026, 1, 1), QDate(2026, 12, 31), 0);
        for (int mode = 1; mode <= 2; ++mode)
            EXPECT_EQ(total(which, QDate(2026, 1, 1), QDate(2026, 12, 31), mode), year) << which.toStdString();
        // Mode 3 widens any day of 2026 to the whole year, so 7 July alone must give the year's
        // total.
        EXPECT_EQ(total(which, QDate(2026, 7, 7), QDate(2026, 7, 7), 3), year) << which.toStdString();
    }
}

TEST_F(FinanceStatementsTest, RowsNameTheirLookupsAndComeInDateOrder)
{
    FinanceDao dao;
    // Detail expense of February: the salary with its staff member, the rent without one
    // (EmployeeId -1), the purchase whose supplier and user were deleted; nothing of
    // amount 0, nothing of the uncounted or closed purchases.
    const Table expense = Fetch(dao.GetExpenseSql(QDate(2026, 2, 1), QDate(2026, 2, 28), 0, -1));
    ASSERT_EQ(expense.size(), 4);
    EXPECT_EQ(expense[0][0].toString(), QStringLiteral("2026年2月10日"));
    EXPECT_EQ(expense[0][1].toString(), QStringLiteral("采购支出"));
    // The supplier (column 2) and person in charge (column 4) of this purchase are ids 999, which
    // do not exist, so both read NULL.
    EXPECT_TRUE(expense[0][2].isNull());
    EXPECT_TRUE(expense[0][4].isNull());
    EXPECT_EQ(expense[0][3].toDouble(), 20);
    EXPECT_EQ(expense[1][1].toString(), QStringLiteral("员工工资"));
    EXPECT_EQ(expense[1][2].toString(), QStringLiteral("员工甲"));
    EXPECT_EQ(expense[1][3].toDouble(), 3000);
    EXPECT_EQ(expense[2][0].toString(), QStringLiteral("2026年2月28日"));
    EXPECT_TRUE(expense[2][2].isNull());
    EXPECT_EQ(expense[3][3].toDouble(), 3070);

    // Income grouped by month: months in calendar order, the order income by nickname;
    // the order in 110 counts, the held till sale and the closed order do not.
    const Table income = Fetch(dao.GetIncomeSql(QDate(2025, 12, 1), QDate(2026, 12, 1), 2, -1));
    QStringList seen;
    // Columns 0 and 1 are the year and month texts, then kind, nickname and amount; other income
    // has no nickname, so its line shows two spaces.
    for (const QVariantList& r : income)
        seen << r[0].toString() + r[1].toString() + QLatin1Char(' ') + r[2].toString() + QLatin1Char(' ')
                + r[3].toString() + QLatin1Char(' ') + r[4].toString();
    // Within a month the other-income line comes before the sales lines, and sales give one line
    // per nickname.
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("2025年12月 平台返利收入  15"), QStringLiteral("2025年12月 销售收入 bob 9"),
                        QStringLiteral("2026年1月 平台返利收入  100"), QStringLiteral("2026年1月 销售收入 amy 200"),
                        QStringLiteral("2026年1月 销售收入 bob 50"), QStringLiteral("2026年2月 销售收入 amy 12.5"),
                        QStringLiteral("2026年3月 利息收入  30"), QStringLiteral("2026年3月 销售收入 amy 25"),
                        QStringLiteral("2026年12月 销售收入 cat 3"), QStringLiteral("合计   444.5"),
                    }));

    // Receivables list the order in 110 with its person in charge, and one whose user
    // is gone.
    const Table receivable = Fetch(dao.GetReceivableSql(QDate(2026, 1, 1), QDate(2026, 3, 31), 0, -1));
    ASSERT_EQ(receivable.size(), 5);
    EXPECT_EQ(receivable[0][1].toString(), QStringLiteral("销售应收款"));
    EXPECT_EQ(receivable[0][2].toString(), QStringLiteral("bob"));
    EXPECT_EQ(receivable[0][3].toDouble(), 70);
    EXPECT_FALSE(receivable[0][4].toString().isEmpty());
    // Row 1 is the order whose person in charge (999) does not exist, so column 4 reads NULL.
    EXPECT_TRUE(receivable[1][4].isNull());
    EXPECT_EQ(receivable[3][3].toDouble(), 44);
}

TEST_F(FinanceStatementsTest, YearSummaryMonthsMatchTheMonthlyStatements)
{
    FinanceDao dao;
    for (int shop : {-1, 1, 2}) {
        const Table summary = Fetch(dao.GetYearSummarySql(2026, shop));
        // One row per month; column 0 is the month text and columns 1 to 4 hold expense, income,
        // payable and receivable in that order.
        ASSERT_EQ(summary.size(), 12);
        double sums[4] = {0, 0, 0, 0};
        for (int m = 1; m <= 12; ++m) {
            const QVariantList& r = summary[m - 1];
            EXPECT_EQ(r[0].toString(), QStringLiteral("%1月").arg(m));
            const QDate first(2026, m, 1), last = first.addMonths(1).addDays(-1);
            const QString order[] = {QStringLiteral("expense"), QStringLiteral("income"), QStringLiteral("payable"),
                                     QStringLiteral("receivable")};
            for (int k = 0; k < 4; ++k) {
                const Table month = Fetch(Statement(dao, order[k], first, last, 2, shop));
                // Each month's value must equal the totals row of that statement in mode 2 over
                // the same month and shop.
                EXPECT_NEAR(r[k + 1].toDouble(), month.last()[AmountColumn(2)].toDouble(), 1e-9)
                    << shop << " " << m << " " << k;
                sums[k] += r[k + 1].toDouble();
            }
        }
        const QString order[] = {QStringLiteral("expense"), QStringLiteral("income"), QStringLiteral("payable"),
                                 QStringLiteral("receivable")};
        for (int k = 0; k < 4; ++k) {
            // The twelve months must add up to the mode 3 total over the year.
            const Table year = Fetch(Statement(dao, order[k], QDate(2026, 1, 1), QDate(2026, 12, 31), 3, shop));
            EXPECT_NEAR(sums[k], year.last()[AmountColumn(3)].toDouble(), 1e-9) << shop << " " << k;
        }
    }
    // A month without rows reads 0, not null.
    const Table summary = Fetch(dao.GetYearSummarySql(2026, -1));
    // Index 5 is June, which has no fixture rows; the sum must come back as 0, not NULL.
    EXPECT_EQ(summary[5][1].toDouble(), 0);
    EXPECT_FALSE(summary[5][1].isNull());
}

TEST_F(FinanceStatementsTest, AccountHistoriesListCountedOrdersWithTheirTotals)
{
    FinanceDao dao;
    // Client 7 holds every sales order; counted are those in 90, 91 and 110 of State 98.
    const Table client = Fetch(dao.GetClientHistorySql(7));
    int counted = 0;
    double amount = 0, received = 0, due = 0;
    for (const Sell& s : kSell)
        if (IsCountedSellOrder(s.state, s.sellState)) {
            ++counted;
            // Amount is AllIncome + OtherPay, (actually + should - 1) + 1; received is
            // ActuallyIncome + OtherPay; due is ShouldIncome.
            amount += s.actually + s.should - 1 + 1;
            received += s.actually + 1;
            due += s.should;
        }
    ASSERT_EQ(client.size(), counted + 1);
    // The earliest counted order, the 2025-12-31 one, comes first.
    EXPECT_EQ(client[0][0].toString(), QStringLiteral("2025年12月31日"));
    EXPECT_EQ(client[0][3].toString(), QStringLiteral("销售收入"));
    for (int i = 1; i < counted; ++i)
        EXPECT_LE(client[i - 1][0].toString(), client[i][0].toString());
    const QVariantList& total = client.last();
    EXPECT_EQ(total[0].toString(), QStringLiteral("合计"));
    EXPECT_EQ(total[4].toDouble(), amount);
    EXPECT_EQ(total[5].toDouble(), received);
    EXPECT_EQ(total[6].toDouble(), due);
    // Column 8 is IsSum, so the totals row is flagged "1".
    EXPECT_EQ(total[8].toString(), QStringLiteral("1"));

    // Supplier 1: AllPay - OtherPay and ActuallyPay - OtherPay (OtherPay 2 on every row).
    const Table supplier = Fetch(dao.GetSupplierHistorySql(1));
    ASSERT_EQ(supplier.size(), 5); // 96, 100, 96, 96, totals
    EXPECT_EQ(supplier[0][3].toString(), QStringLiteral("采购支出"));
    // For the 300 purchase, 300 is AllPay - OtherPay (302 - 2) and 298 is ActuallyPay - OtherPay;
    // column 6 of the totals row is the ShouldPay sum, 40 from the purchase in 100.
    EXPECT_EQ(supplier[0][4].toDouble(), 300);
    EXPECT_EQ(supplier[0][5].toDouble(), 298);
    EXPECT_EQ(supplier.last()[6].toDouble(), 40);

    // Nobody's history: the totals row alone with zeros.
    const Table none = Fetch(dao.GetSupplierHistorySql(12345));
    // A history with no orders is still one row, the totals row, and its sums read 0, not NULL.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0][4].toDouble(), 0);
    EXPECT_FALSE(none[0][4].isNull());
}

TEST_F(FinanceStatementsTest, AFailingStatementRaises)
{
    FinanceDao dao;
    // The statement is built while the table exists; the rename makes running it fail, and running
    // it must raise DbError.
    const SqlFragment income = dao.GetIncomeSql(QDate(2026, 1, 1), QDate(2026, 1, 31), 2, -1);
    Exec(QStringLiteral("ALTER TABLE OtherIncome RENAME TO OtherIncomeGone"));
    EXPECT_THROW(dao.Select(income.sql, income.params), DbError);
    // The year summary is built after the rename; fetching it must raise DbError as well.
    EXPECT_THROW(Fetch(dao.GetYearSummarySql(2026, -1)), DbError);
}

// The statements of the period windows, read a page at a time by their key: every row of
// the whole statement once, in key order, whatever the page size (rows whose staff
// member or supplier is gone have NULL keys), a page read again by its key range the
// same, and the totals row of the statement.
TEST_F(FinanceStatementsTest, PagedStatementsHoldTheStatementsRowsPageByPage)
{
    FinanceDao dao;
    // A period over every fixture row, so each statement holds every case the rows give.
    const QDate from(2025, 12, 1), to(2027, 12, 31);
    for (const QString& which : kStatements)
        for (int mode = 0; mode <= 3; ++mode)
            for (int shop : {-1, 1, 2}) {
                const std::string what = which.toStdString() + " mode " + std::to_string(mode) + " shop " +
                                         std::to_string(shop);
                const Table whole = Fetch(Statement(dao, which, from, to, mode, shop));
                ASSERT_FALSE(whole.isEmpty()) << what;
                // The statement's rows without its totals row.
                const Table rows = whole.mid(0, whole.size() - 1);
                const int width = Width(mode) - 1; // the shown columns, then IsSum
                const PagedSql paged = PagedStatement(dao, which, from, to, mode, shop);
                const Table all = Fetch(paged.rows);
                // paged.rows returns the statement's rows all at once; compared on the shown
                // columns plus IsSum, in any order.
                EXPECT_EQ(Shown(all, width + 1), Shown(rows, width + 1)) << what;
                const Table totals = Fetch(paged.totals);
                ASSERT_EQ(totals.size(), 1) << what;
                EXPECT_EQ(Shown(totals, width + 1), Shown(whole.mid(whole.size() - 1), width + 1)) << what;
                // The totals row must have as many columns as the rows, key columns included; with
                // no rows it is compared with itself.
                ASSERT_EQ(totals[0].size(), all.isEmpty() ? totals[0].size() : all[0].size()) << what;

                const int keyAt = int(totals[0].size()) - 3; // SortKey, K1, K2 (the key: SortKey, K1[, K2])
                for (int limit : {1, 3}) {
                    Table read;
                    QVariantList after;
                    // At most 100 pages, so the walk ends even if Page never returns an empty
                    // page.
                    for (int guard = 0; guard < 100; ++guard) {
                        // An empty after reads from the start; otherwise the page starts after
                        // that key and holds at most limit rows.
                        const Table page = Fetch(paged.Page(after, limit));
                        if (page.isEmpty())
                            break;
                        // Read again by its key range: the same rows.
                        const QVariantList last = page.last().mid(keyAt, paged.keyFields.size());
                        // The rows after after up to and including last, with no limit (-1), must
                        // be the page itself.
                        EXPECT_EQ(Fetch(paged.page(after, last, -1)), page) << what << " limit " << limit;
                        read += page;
                        after = last;
                        // A page shorter than limit is the last one; a full page may be followed
                        // by an empty one.
                        if (page.size() < limit)
                            break;
                    }
                    // The pages joined must equal paged.rows in the same order, so every row comes
                    // once and the pages follow the key order.
                    EXPECT_EQ(read, all) << what << " limit " << limit;
                }
            }
}

} // namespace

