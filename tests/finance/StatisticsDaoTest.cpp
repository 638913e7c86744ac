/*
 * Checks the statistics DAO against one fixed year of data. It covers which sales each chart
 * counts, the month-by-month profit table, and the two-row balance table of a month, including how
 * it chains from the month before. It also covers stock charts filtered by product node and
 * warehouse, names for chart groups that lack a name row, and that bad input or a failing
 * statement raises DbError. SetUp writes every table the statements read. The tests then call
 * chart methods directly or run statement fragments through Fetch and index the raw rows. Expected
 * ChartData is compared in order, so each expectation also fixes the order of slices.
 */
#include "partners/PartnerFixture.h"

#include "core/DbError.h"
#include "finance/StatementRows.h"
#include "finance/StatisticsDao.h"

#include <QSqlRecord>

namespace {


// One year of a small shop: March has sales of 500 at cost 300 in counted orders (one
// completed, one delivered with payment outstanding), other income 100, a salary of 80
// and a loss of 2 items at 10; a closed order, a held till sale and an unpaid order that
// must count nowhere; a January sale of a product no longer defined; stock values
// recorded for December, January and April only.
class StatisticsDaoTest : public PartnerTest {
protected:
    // Runs after PartnerTest::SetUp so the rows land in its database; OrderProfit is written as
    // price minus cost, e.g. 300 - 180 = 120 for S1.
    void SetUp() override
    {
        PartnerTest::SetUp();
        struct Order {
            const char* no;
            const char* date;
            int state, sellState;
            double price, cost, actually, should;
            int source;
        };
        // S3, S4 and S6 carry distinct totals (999, 888, 77), so any chart that wrongly counted
        // one of them would miss its expected figure; S5 is the only January order.
        const Order orders[] = {
            {"S1", "2026-03-05 10:00:00", 98, 91, 300, 180, 300, 0, 1},
            {"S2", "2026-03-20 10:00:00", 98, 110, 200, 120, 50, 150, 2},
            {"S3", "2026-03-21 10:00:00", 98, 92, 999, 500, 999, 0, 1},
            {"S4", "2026-03-22 10:00:00", 99, 91, 888, 400, 888, 0, 1},
            {"S5", "2026-01-10 10:00:00", 98, 90, 40, 10, 40, 0, 1},
            {"S6", "2026-03-31 23:59:59", 98, 88, 77, 7, 0, 77, 1},
        };
        for (const Order& o : orders)
            Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, State, SellState, OrderPrice, OrderCost, "
                                "OrderProfit, ActuallyIncome, ShouldIncome, ClientFromType) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {QString::fromLatin1(o.no), QString::fromLatin1(o.date), o.state, o.sellState, o.price, o.cost,
                  o.price - o.cost, o.actually, o.should, o.source});
        struct Line {
            const char* no;
            const char* code;
            double price, count;
        };
        // S3 and S4 hold A_1 lines at 111, so counting either would change 甲品; GONE has no
        // ProductDefine row, so its slice can only be labelled with the code itself.
        const Line lines[] = {{"S1", "A_1", 100, 2}, {"S1", "AB1", 100, 1}, {"S2", "AB1", 100, 2},
                              {"S3", "A_1", 111, 9}, {"S4", "A_1", 111, 8}, {"S5", "GONE", 40, 1},
                              {"S6", "AB1", 77, 1}};
        for (const Line& l : lines)
            Exec(QStringLiteral("INSERT INTO SellOrderItem (OrderId, PdtCode, ItemPrice, ItemCount) VALUES (?,?,?,?)"),
                 {QString::fromLatin1(l.no), QString::fromLatin1(l.code), l.price, l.count});
        // Only B1 and B2 reach March's balance: 60 + 10 paid out and B2's 30 still payable; B3's
        // 500 appears in no expected figure.
        Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, BuyState, ActuallyPay, ShouldPay) VALUES "
                            "('B1', '2026-03-10 10:00:00', 96, 60, 0), ('B2', '2026-03-11 10:00:00', 100, 10, 30), "
                            "('B3', '2026-03-12 10:00:00', 94, 500, 0)"));
        // The salary is dated at the last second of March and the 1000 at the first second of
        // April, so month boundaries are exercised: March takes -80 and April takes 1000.
        Exec(QStringLiteral("INSERT INTO OtherIncome (IncomeType, IncomeAmount, IncomeDate) VALUES "
                            "(8, 100, '2026-03-02 10:00:00'), (10, -80, '2026-03-31 23:59:59'), "
                            "(8, 1000, '2026-04-01 00:00:00')"));
        // Two items lost at 10 each give March's loss column of -20.
        Exec(QStringLiteral("INSERT INTO PdtLoss (PdtCode, PdtCount, PdtPrice, LossDate) VALUES "
                            "('A_1', 2, 10, '2026-03-15 10:00:00')"));
        // Stock values exist only for 2025-12, 2026-01 and 2026-04, so every other month must fall
        // back to the latest earlier record.
        Exec(QStringLiteral("INSERT INTO PdtCost (Cost, CostYear, CostMonth) VALUES (700, 2025, 12), (1000, 2026, 1), "
                            "(2000, 2026, 4)"));
        // Category rows have SortFlg 1, and product QryCodes extend their category's code;
        // 'P-10-1' also begins with 'P-1', which the stock cases use to check that node P-1 does
        // not take P-10's products.
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) VALUES "
                            "('类一', 'P', 'C1', 1, 'P-1'), ('甲品', 'P-1', 'A_1', 0, 'P-1-1'), "
                            "('乙品', 'P-1', 'AB1', 0, 'P-1-2'), ('类十', 'P', 'C10', 1, 'P-10'), "
                            "('丙品', 'P-10', 'X9', 0, 'P-10-1')"));
        // A_1 is split over two style strings and two warehouses (5 and 3, both at price 2); X9's
        // 100 only appears for a node that reaches P-10 or for no node at all.
        Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) VALUES "
                            "('A_1', '1:1', 1, 5, 2), ('A_1', '1:2', 2, 3, 2), ('AB1', '', 1, 4, 10), "
                            "('X9', '', 1, 100, 1)"));
        Exec(QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES "
                            "('1:1', '红'), ('1:2', '蓝')"));
    }

    static Table Fetch(const SqlFragment& f) { return FetchAll(f); }
    // Keeps the pairs in the order given, since ChartData equality is order-sensitive.
    static ChartData Points(std::initializer_list<std::pair<const char*, double>> list)
    {
        ChartData d;
        for (const auto& [label, value] : list)
            d << ChartPoint{QString::fromUtf8(label), value};
        return d;
    }
    // A category node is marked by SortFlg and matched on QryCode; Product below matches on
    // PdtCode, with optional style ids.
    static PdtFilterNode Category(const QString& qry)
    {
        PdtFilterNode n;
        n.SortFlg = true;
        n.QryCode = qry;
        return n;
    }
    static PdtFilterNode Product(const QString& code, QList<int> styles = {})
    {
        PdtFilterNode n;
        n.PdtCode = code;
        n.StyleIds = std::move(styles);
        return n;
    }
};

TEST_F(StatisticsDaoTest, ChartsCountTheCountedSalesOfTheirPeriod)
{
    StatisticsDao dao;
    // The order in 110 counts; the closed one, the held sale and the unpaid one do not.
    EXPECT_EQ(dao.SellByProduct(2026, 0), Points({{"乙品", 300}, {"甲品", 200}, {"GONE", 40}}));
    EXPECT_EQ(dao.SellByProduct(2026, 3), Points({{"乙品", 300}, {"甲品", 200}}));
    EXPECT_TRUE(dao.SellByProduct(2026, 2).isEmpty());
    // 2025 has no orders at all, so the chart is empty rather than holding zero-valued slices.
    EXPECT_TRUE(dao.SellByProduct(2025, 0).isEmpty());

    // Month points are labelled "N月"; March's 500 is 300 from S1 plus 200 from S2.
    const ChartData months = dao.SellByMonth(2026);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months[0], (ChartPoint{QStringLiteral("1月"), 40}));
    EXPECT_EQ(months[1], (ChartPoint{QStringLiteral("2月"), 0}));
    EXPECT_EQ(months[2], (ChartPoint{QStringLiteral("3月"), 500}));
    // The statement itself keeps an empty month empty.
    EXPECT_TRUE(Fetch(dao.GetPdtSellByDateQry(2026))[1][1].isNull());
    // January 30 is the 40 sale less its 10 cost; March's 200 is the profit worked out in the
    // profit table test below.
    const ChartData profit = dao.ProfitByMonth(2026);
    ASSERT_EQ(profit.size(), 12);
    EXPECT_EQ(profit[0].value, 30);
    EXPECT_EQ(profit[2].value, 200);

    // Sources 1 and 2 are named; the other sources have no counted sales in March.
    EXPECT_EQ(dao.SellByClientSource(2026, 3), Points({{"淘宝网店", 300}, {"线下批发市场", 200}}));
    EXPECT_TRUE(dao.SellByClientSource(2026, 2).isEmpty());

    // Bad input is refused before any statement runs.
    EXPECT_THROW(dao.SellByProduct(2026, 13), DbError);
    // Unlike SellByProduct, SellByClientSource refuses month 0 instead of taking it as the whole
    // year.
    EXPECT_THROW(dao.SellByClientSource(2026, 0), DbError);
    EXPECT_THROW(dao.SellByMonth(0), DbError);
}

TEST_F(StatisticsDaoTest, ProfitTableColumnsFollowFromTheMonthsRows)
{
    const Table t = Fetch(StatisticsDao().GetProfitTblQry(2026));
    ASSERT_EQ(t.size(), 12);
    EXPECT_EQ(t[0][0].toString(), QStringLiteral("1月"));
    EXPECT_EQ(t[11][0].toString(), QStringLiteral("12月"));
    auto row = [&](int month) {
        QList<double> v;
        for (int c = 1; c <= 6; ++c) {
            EXPECT_FALSE(t[month - 1][c].isNull()) << month << " " << c;
            v << t[month - 1][c].toDouble();
        }
        return v;
    };
    // Cost, salary and loss come out negative, and column 6 is the sum of all five: 500 - 300 +
    // 100 - 80 - 20 = 200.
    EXPECT_EQ(row(3), (QList<double>{500, -300, 100, -80, -20, 200}));
    EXPECT_EQ(row(1), (QList<double>{40, -10, 0, 0, 0, 30}));
    EXPECT_EQ(row(4), (QList<double>{0, 0, 1000, 0, 0, 1000}));
    // July has no data at all, yet each column holds 0, never null.
    EXPECT_EQ(row(7), (QList<double>{0, 0, 0, 0, 0, 0}));
}

TEST_F(StatisticsDaoTest, BalanceSheetRowsAndTheirOpeningMonth)
{
    StatisticsDao dao;
    auto rows = [&](int y, int m) { return Fetch(dao.GetAssetsLiabilitiesTblQry(y, m)); };
    // Each call gives two rows, opening then closing, with the label in column 0.
    const Table march = rows(2026, 3);
    ASSERT_EQ(march.size(), 2);
    EXPECT_EQ(march[0][0].toString(), QStringLiteral("期初"));
    EXPECT_EQ(march[1][0].toString(), QStringLiteral("期末"));
    // March: cash 300 + 50 received, 100 - 80 other, 60 + 10 paid; receivable 150 (the
    // order in 110); no stock value for March, so January's 1000; payable 30.
    QList<double> closing;
    for (int c = 1; c <= 7; ++c)
        closing << march[1][c].toDouble();
    EXPECT_EQ(closing, (QList<double>{300, 150, 1000, 1450, 30, 1420, 1450}));

    // Every opening row is the closing row of the month before; January opens with the
    // December of the year before.
    for (int m = 1; m <= 12; ++m) {
        const Table now = rows(2026, m);
        const Table before = m == 1 ? rows(2025, 12) : rows(2026, m - 1);
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(now[0][c].toDouble(), before[1][c].toDouble()) << m << " " << c;
        for (const QVariantList& r : now) {
            // These identities hold for opening and closing rows alike: column 4 sums columns 1 to
            // 3, column 6 is column 4 less payable, and column 7 repeats column 4.
            EXPECT_EQ(r[4].toDouble(), r[1].toDouble() + r[2].toDouble() + r[3].toDouble()) << m;
            EXPECT_EQ(r[6].toDouble(), r[4].toDouble() - r[5].toDouble()) << m;
            EXPECT_EQ(r[7].toDouble(), r[4].toDouble()) << m;
        }
    }
    // January opens with December 2025's 700, April closes with its own 2000, and April's cash is
    // the 1000 dated 1 April.
    EXPECT_EQ(rows(2026, 1)[0][3].toDouble(), 700);
    EXPECT_EQ(rows(2026, 4)[1][3].toDouble(), 2000);
    EXPECT_EQ(rows(2026, 4)[1][1].toDouble(), 1000);
    // Before any recorded value: 0, not empty.
    const Table early = rows(2020, 5);
    EXPECT_EQ(early[1][3].toDouble(), 0);
    EXPECT_FALSE(early[1][3].isNull());
    // Month 0 is refused before any statement runs.
    EXPECT_THROW(dao.GetAssetsLiabilitiesTblQry(2026, 0), DbError);
}

TEST_F(StatisticsDaoTest, StockChartUnderANodeAndAWarehouse)
{
    StatisticsDao dao;
    struct Case {
        const char* what;
        PdtFilterNode node;
        QStringList values;
        bool byCount;
        int warehouse;
        ChartData expected;
    };
    // A node with Any set applies no product filter.
    PdtFilterNode any;
    any.Any = true;
    // Value multiplies count by PdtPrice: A_1 gives (5 + 3) × 2 = 16 and AB1 gives 4 × 10 = 40.
    // Warehouse -1 takes every warehouse.
    const Case cases[] = {
        {"category by count", Category(QStringLiteral("P-1")), {}, true, -1, Points({{"甲品", 8}, {"乙品", 4}})},
        {"category by value", Category(QStringLiteral("P-1")), {}, false, -1, Points({{"甲品", 16}, {"乙品", 40}})},
        {"category, warehouse 2", Category(QStringLiteral("P-1")), {}, true, 2, Points({{"甲品", 3}})},
        {"P-10 only", Category(QStringLiteral("P-10")), {}, true, -1, Points({{"丙品", 100}})},
        {"no node", any, {}, true, -1, Points({{"甲品", 8}, {"乙品", 4}, {"丙品", 100}})},
        {"product by style", Product(QStringLiteral("A_1")), {}, true, -1, Points({{"红", 5}, {"蓝", 3}})},
        {"product, one value", Product(QStringLiteral("A_1"), {1}), {QStringLiteral("2")}, false, -1,
         Points({{"蓝", 6}})},
        {"code with _ is literal", Product(QStringLiteral("A_1")), {}, true, 1, Points({{"红", 5}})},
        {"AB1 is not A_1", Product(QStringLiteral("A%1")), {}, true, -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dao.StockByNode(c.byCount, c.node, c.values, c.warehouse), c.expected) << c.what;
}

TEST_F(StatisticsDaoTest, ChartGroupsWithoutANameRowAreNamedAfterWhatTheyCount)
{
    // A style string without a display name, and a client source whose code row is gone
    // or has no name: no slice goes unnamed.
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) VALUES "
                        "('X9', '1:9', 2, 7, 1)"));
    // A map row for the empty style string exists, but its name is empty.
    Exec(QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES ('', '')"));
    // Source 978 has a code row with an empty name; 977 has no row at all.
    Exec(QStringLiteral("INSERT INTO Codes (Id, Code, FullName) VALUES (978, 'ComeFrom', '')"));
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, State, SellState, OrderPrice, ClientFromType) "
                        "VALUES ('S7', '2026-03-06 10:00:00', 98, 91, 60, 977), "
                        "('S8', '2026-03-07 10:00:00', 98, 91, 70, 978)"));
    StatisticsDao dao;
    struct Case {
        const char* what;
        ChartData got, expected;
    };
    const Case cases[] = {
        {"product without styles", dao.StockByNode(true, Product(QStringLiteral("AB1")), {}, -1), Points({{"乙品", 4}})},
        {"style string without a name", dao.StockByNode(true, Product(QStringLiteral("X9")), {}, -1),
         Points({{"丙品", 100}, {"丙品", 7}})},
        {"named styles keep their names", dao.StockByNode(true, Product(QStringLiteral("A_1")), {}, -1),
         Points({{"红", 5}, {"蓝", 3}})},
        {"client sources", dao.SellByClientSource(2026, 3),
         Points({{"淘宝网店", 300}, {"线下批发市场", 200}, {"977", 60}, {"978", 70}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(StatisticsDaoTest, AFailingStatementRaises)
{
    // The profit statement reads PdtLoss, so building the fragment still works, but running it
    // must raise DbError rather than return rows.
    Exec(QStringLiteral("DROP TABLE PdtLoss"));
    StatisticsDao dao;
    const SqlFragment f = dao.GetProfitTblQry(2026);
    EXPECT_THROW(dao.Select(f.sql, f.params), DbError);
}

} // namespace
