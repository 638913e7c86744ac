/*
 * Checks PdtStockDao's stock arithmetic and bookkeeping on worked numbers. WorkedExamples empties
 * the stock tables for each case, seeds rows with SetWarehousePdtCount and recomputes this month's
 * value. It then runs one booking and compares the rows, the change of the month's value, the
 * total stock value and which record table got a row. The other tests cover the weighted-average
 * rule, monthly value rows, style names and stock-list edits. They also cover partner balances,
 * the other-income row, movement lists read whole and a page at a time, refused input that must
 * leave Snapshot() unchanged with no transaction open, incomplete style keys, and a failed read
 * that must throw DbError.
 */
#include "StockFixture.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/Transaction.h"
#include "support/ReachCheck.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// One PdtCount row keyed by code, style and warehouse; cost is the row's average unit cost
// (PdtPrice). In these cases warehouse −1 holds the stock that the single purchases and sales
// move.
struct StockRowAt {
    QString code;
    QString style;
    int warehouse;
    double count;
    double cost;
};

// One worked example: stock rows before, the booking, the rows after and the change of
// the current month's value. `tracks`: the month's value equals the total stock value
// afterwards (not for the order-line moves, whose order books the month itself).
struct WorkedCase {
    const char* name;
    QList<StockRowAt> before;
    std::function<void(PdtStockDao&)> act;
    QList<StockRowAt> after;
    // MonthCost() after the booking less MonthCost() before it.
    double monthDelta;
    bool tracks;
    const char* recordTable; // gets exactly one row, or nullptr
    // Further assertions, run after the rows and the month have been compared.
    std::function<void()> check = nullptr;
};

const QString A = QStringLiteral("A1");
const QString S = QStringLiteral("1:3,2:7");

TEST_F(StockTest, WorkedExamples)
{
    const QDate today = Today();
    const QList<WorkedCase> cases = {
        {"purchase line 10 at 5.0 with 10 extra into 10 at 4.0",
         {{A, S, 1, 10, 4.0}},
         [](PdtStockDao& d) {
             TestBuyLine l{A, S, QStringLiteral("红色,XL"), 5.0, 10};
             // 10 at 5.0 plus the 10 extra makes 60, the month change the order books itself; the
             // row averages (10×4.0 + 60) / 20 = 5.0.
             EXPECT_DOUBLE_EQ(d.BuyItemIn(l, 1, 10.0), 60.0);
         },
         {{A, S, 1, 20, 5.0}}, 0, false, nullptr,
         [] { EXPECT_EQ(Value(QStringLiteral("SELECT PdtStyleStringName FROM PdtStyleStringMap WHERE PdtStyleString=?"), {S}).toString(),
                        QStringLiteral("红色,XL")); }},
        {"purchase return of half, the inverse of the purchase",
         {{A, S, 1, 20, 5.0}},
         [](PdtStockDao& d) {
             TestBuyLine l{A, S, QString(), 5.0, 10};
             // The inverse: (20×5.0 − 60) / 10 = 4.0 is left, and −60 comes back for the order to
             // book.
             EXPECT_DOUBLE_EQ(d.BuyReturnItemOut(l, 1, 10.0), -60.0);
         },
         {{A, S, 1, 10, 4.0}}, 0, false, nullptr},
        {"purchase return of the whole quantity",
         {{A, S, 1, 10, 4.0}},
         [](PdtStockDao& d) { TestBuyLine l{A, S, QString(), 5.0, 10}; d.BuyReturnItemOut(l, 1, 3.0); },
         {{A, S, 1, 0, 0.0}}, 0, false, nullptr},
        {"sales line 4 at 6.0 from 10 at 2.5",
         {{A, S, 1, 10, 2.5}},
         [](PdtStockDao& d) {
             TestSellLine l{A, S, QStringLiteral("红色,XL"), 6.0, 4};
             // 4 leave at the row's 2.5: −10 for the month, 2.5 as the line's unit cost, and 6.0 −
             // 2.5 = 3.5 as its unit profit.
             EXPECT_DOUBLE_EQ(d.SellItemOut(l, 1), -10.0);
             EXPECT_DOUBLE_EQ(l.ItemCost, 2.5);
             EXPECT_DOUBLE_EQ(l.ItemProfit, 3.5);
         },
         {{A, S, 1, 6, 2.5}}, 0, false, nullptr},
        {"sales line for a key without a row",
         {},
         [](PdtStockDao& d) {
             TestSellLine l{A, S, QStringLiteral("红色,XL"), 7.0, 3};
             // Warehouse 2 has no row, so one is made at −3 with cost 0, and the whole 7.0 counts
             // as profit.
             d.SellItemOut(l, 2);
             EXPECT_DOUBLE_EQ(l.ItemCost, 0.0);
             EXPECT_DOUBLE_EQ(l.ItemProfit, 7.0);
         },
         {{A, S, 2, -3, 0.0}}, 0, false, nullptr},
        {"sales return into a row of minus its count",
         {{A, S, 1, -3, 1.5}},
         [](PdtStockDao& d) {
             // The seventh value is the line's unit cost (2.0). 3 back into −3 brings the row to
             // 0, which takes average 0, and the line's cost and profit are cleared.
             TestSellLine l{A, S, QString(), 6.0, 3, 4.0, 2.0};
             d.SellReturnItemIn(l, 1);
             EXPECT_EQ(l.ItemCost, 0.0);
             EXPECT_EQ(l.ItemProfit, 0.0);
         },
         {{A, S, 1, 0, 0.0}}, 0, false, nullptr},
        {"sales return at the cost it left with",
         {{A, S, 1, 6, 2.5}},
         [](PdtStockDao& d) { TestSellLine l{A, S, QString(), 9.0, 4, 5.0, 4.0}; EXPECT_DOUBLE_EQ(d.SellReturnItemIn(l, 1), 16.0); },
         {{A, S, 1, 10, 3.1}}, 0, false, nullptr},
        {"loss of 3 from 10 at 2.5",
         {{A, S, 1, 10, 2.5}},
         [today](PdtStockDao& d) { d.PdtLoss(A, S, 1, 3, today, 1, QStringLiteral("破损")); },
         {{A, S, 1, 7, 2.5}}, -7.5, true, "PdtLoss",
         [] {
             // The loss record keeps the count positive and the row's average as its price; the
             // month fell by 3×2.5 = 7.5.
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtCount FROM PdtLoss")).toDouble(), 3.0);
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtPrice FROM PdtLoss")).toDouble(), 2.5);
         }},
        {"loss books the exact average, not the rounded one shown",
         {{A, S, 1, 10, 3.14159}},
         [today](PdtStockDao& d) { d.PdtLoss(A, S, 1, 2, today, 1, QString()); },
         {{A, S, 1, 8, 3.14159}}, -6.28318, true, "PdtLoss",
         [] { EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtPrice FROM PdtLoss")).toDouble(), 3.14159); }},
        {"transfer-in of 5 at 4.0 into 5 at 2.0",
         {{A, S, 1, 5, 2.0}},
         [today](PdtStockDao& d) { d.PdtChange(A, S, QStringLiteral("红色,XL"), 1, 5, 4.0, today, 1, QString()); },
         {{A, S, 1, 10, 3.0}}, 20.0, true, "PdtChange"},
        {"transfer-out of the whole stock at the exact average",
         {{A, S, 1, 10, 3.14159}},
         [today](PdtStockDao& d) { d.PdtChange(A, S, QString(), 1, -10, 3.14, today, 1, QString()); },
         {{A, S, 1, 0, 0.0}}, -31.4159, true, "PdtChange",
         [] {
             // The record keeps the outgoing count negative and the row's exact average, not the
             // 3.14 passed in; 10×3.14159 = 31.4159 leaves the month.
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtCount FROM PdtChange")).toDouble(), -10.0);
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtPrice FROM PdtChange")).toDouble(), 3.14159);
         }},
        {"transfer-out of part keeps the average",
         {{A, S, 1, 10, 3.14159}},
         [today](PdtStockDao& d) { d.PdtChange(A, S, QString(), 1, -4, 3.14, today, 1, QString()); },
         {{A, S, 1, 6, 3.14159}}, -12.56636, true, "PdtChange"},
        {"allocation of 4 from 10 at 3.0 into a warehouse without a row",
         {{A, S, 1, 10, 3.0}},
         [today](PdtStockDao& d) { d.PdtTransfer(A, S, 1, 2, 4, today, 1, QString()); },
         {{A, S, 1, 6, 3.0}, {A, S, 2, 4, 3.0}}, 0, true, "PdtTransfer",
         [] { EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtPrice FROM PdtTransfer")).toDouble(), 3.0); }},
        {"allocation of 4 from 10 at 3.0 into 6 at 5.0",
         {{A, S, 1, 10, 3.0}, {A, S, 2, 6, 5.0}},
         [today](PdtStockDao& d) { d.PdtTransfer(A, S, 1, 2, 4, today, 1, QString()); },
         {{A, S, 1, 6, 3.0}, {A, S, 2, 10, 4.2}}, 0, true, "PdtTransfer"},
        {"allocation into a target of minus its count: the month follows the emptied row",
         {{A, S, 1, 10, 3.0}, {A, S, 2, -4, 5.0}},
         [today](PdtStockDao& d) { d.PdtTransfer(A, S, 1, 2, 4, today, 1, QString()); },
         {{A, S, 1, 6, 3.0}, {A, S, 2, 0, 0.0}}, 8.0, true, "PdtTransfer"},
        {"single purchase 10 at 2.0, extra 5, 10 paid, into a product without a row",
         {{A, S, 1, 10, 4.0}},
         [today](PdtStockDao& d) { d.PdtBuyIn(A, S, 10, 2.0, 5, 10, QStringLiteral("红色,XL"), 7, 1, today, QString()); },
         {{A, S, -1, 10, 2.5}, {A, S, 1, 10, 4.0}}, 25.0, true, "PdtIncRecord",
         [today] {
             PdtStockDao d;
             // 10×2.0 + 5 extra = 25 with 10 paid leaves 15 owed to supplier 7, held as −15 under
             // ClientId −1, and this month's history row the same.
             const auto b = d.GetShouldIncomeAmount(-1, 7);
             ASSERT_TRUE(b.has_value());
             EXPECT_DOUBLE_EQ(b->ShouldIncomeAmount, -15.0);
             EXPECT_EQ(b->ShouldIncomeType, SIT_Purchase);
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ShouldIncomeAmount FROM ShouldIncomeHistory WHERE SupplierId=7 AND ClientId=-1"
                                                   " AND ShouldIncomeYear=? AND ShouldIncomeMonth=?"), {today.year(), today.month()}).toDouble(), -15.0);
             // The purchase record shows the same 15 as a positive amount to pay.
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ShouldPay FROM PdtIncRecord")).toDouble(), 15.0);
         }},
        {"single purchase fully paid writes no balance",
         {},
         [today](PdtStockDao& d) { d.PdtBuyIn(A, S, 10, 2.0, 5, 25, QString(), 7, 1, today, QString()); },
         {{A, S, -1, 10, 2.5}}, 25.0, true, "PdtIncRecord",
         [] {
             // Paying the whole 25 leaves nothing owed, so neither balance table gets a row.
             EXPECT_EQ(Rows(QStringLiteral("ShouldIncomeAmount")), 0);
             EXPECT_EQ(Rows(QStringLiteral("ShouldIncomeHistory")), 0);
         }},
        {"single sale 4 at 6.0 from 10 at 2.5, nothing received; warehouse rows untouched",
         {{A, S, -1, 10, 2.5}, {A, S, 1, 10, 4.0}},
         [today](PdtStockDao& d) { d.PdtSellOut(A, S, 4, 6.0, 0, 0, QString(), 1, today, 1, 5, QString()); },
         {{A, S, -1, 6, 2.5}, {A, S, 1, 10, 4.0}}, -10.0, true, "PdtDecRecord",
         [] {
             PdtStockDao d;
             // 4×6.0 = 24 with nothing received is owed by client 5, held under SupplierId −1.
             const auto b = d.GetShouldIncomeAmount(5, -1);
             ASSERT_TRUE(b.has_value());
             EXPECT_DOUBLE_EQ(b->ShouldIncomeAmount, 24.0);
             EXPECT_EQ(b->ShouldIncomeType, SIT_Sale);
             // Profit is 24 less the 4×2.5 = 10 of stock value that left.
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtProfit FROM PdtDecRecord")).toDouble(), 14.0);
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ShouldIncome FROM PdtDecRecord")).toDouble(), 24.0);
         }},
        {"return from a client of 2 at 6.0 into 6 at 2.5, nothing paid back",
         {{A, S, -1, 6, 2.5}},
         [today](PdtStockDao& d) { d.PdtSellReturn(A, S, 2, 6.0, 0, 0, 1, today, 1, 5, QString()); },
         {{A, S, -1, 8, 2.5}}, 5.0, true, "ClientPdtReturn",
         [] {
             PdtStockDao d;
             // 2 back at 6.0 with nothing paid gives client 5 a balance of −12; the goods come
             // back at the row's 2.5, adding 5 to the month.
             EXPECT_DOUBLE_EQ(d.GetShouldIncomeAmount(5, -1)->ShouldIncomeAmount, -12.0);
             EXPECT_EQ(d.GetShouldIncomeAmount(5, -1)->ShouldIncomeType, SIT_ClientReturn);
             // Profit −7: the 5 of stock value that came back less the 12 owed to the client.
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PdtProfit FROM ClientPdtReturn")).toDouble(), -7.0);
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ShouldPay FROM ClientPdtReturn")).toDouble(), 12.0);
         }},
        {"return to a supplier of 4 at 3.0, extra 1, 5 received, from 10 at 2.5",
         {{A, S, -1, 10, 2.5}},
         [today](PdtStockDao& d) { d.PdtBuyReturn(A, S, 4, 3.0, 1, 5, 7, 1, today, QString()); },
         {{A, S, -1, 6, 2.5}}, -10.0, true, "SupplierPdtReturn",
         [] {
             PdtStockDao d;
             // 4×3.0 less the 1 extra is 11; with 5 received, 6 is still due from supplier 7.
             EXPECT_DOUBLE_EQ(d.GetShouldIncomeAmount(-1, 7)->ShouldIncomeAmount, 6.0);
             EXPECT_EQ(d.GetShouldIncomeAmount(-1, 7)->ShouldIncomeType, SIT_SupplierReturn);
             // 11 less the 4×2.5 = 10 of stock value that left gives the profit of 1.
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Profit FROM SupplierPdtReturn")).toDouble(), 1.0);
             EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ShouldIncome FROM SupplierPdtReturn")).toDouble(), 6.0);
         }},
    };

    // The record tables of the single moves; the order-line cases must write none of them.
    const QStringList records = {QStringLiteral("PdtLoss"), QStringLiteral("PdtChange"), QStringLiteral("PdtTransfer"),
                                 QStringLiteral("PdtIncRecord"), QStringLiteral("SupplierPdtReturn"),
                                 QStringLiteral("PdtDecRecord"), QStringLiteral("ClientPdtReturn")};
    for (const WorkedCase& c : cases) {
        SCOPED_TRACE(c.name);
        BaseDao base;
        // Each case starts from empty tables; sqlite_sequence is kept, so AUTOINCREMENT ids keep
        // rising across cases.
        for (const QString& t : StockTables())
            if (t != QLatin1String("sqlite_sequence"))
                base.ExecSql(QStringLiteral("DELETE FROM ") + t);
        PdtStockDao dao;
        for (const StockRowAt& r : c.before)
            dao.SetWarehousePdtCount(r.code, r.style, r.count, r.cost, r.warehouse);
        // Sets this month's value from the seeded rows, so a case that tracks starts with the
        // month equal to the stock value.
        dao.RecomputeMonthCost(today.year(), today.month());
        const double monthBefore = MonthCost();

        c.act(dao);

        for (const StockRowAt& r : c.after) {
            // Looked up by the full key; a missing row ends the case at once.
            const auto row = dao.GetPdtCountRow(r.code, r.style, r.warehouse);
            ASSERT_TRUE(row.has_value()) << "warehouse " << r.warehouse;
            EXPECT_NEAR(row->PdtCount, r.count, 1e-9) << "warehouse " << r.warehouse;
            EXPECT_NEAR(row->PdtPrice, r.cost, 1e-9) << "warehouse " << r.warehouse;
        }
        // No row beyond those listed may exist, so a booking that leaves a stray row fails here.
        EXPECT_EQ(Rows(QStringLiteral("PdtCount")), c.after.size());
        // For the allocation into −4 at 5.0: the month holds 30 − 20 = 10 before and 18 + 0 = 18
        // after, a change of 8.
        EXPECT_NEAR(MonthCost() - monthBefore, c.monthDelta, 1e-9);
        if (c.tracks) {
            EXPECT_NEAR(MonthCost(), dao.GetTotalStockValue(), 1e-9);
        }
        for (const QString& t : records)
            EXPECT_EQ(Rows(t), c.recordTable && t == QLatin1String(c.recordTable) ? 1 : 0) << t.toStdString();
        if (c.check)
            c.check();
    }
}

TEST_F(StockTest, WeightedAverageRule)
{
    // (10×4 + 10×5 + 10) / 20 = 5: the fifth value is an extra amount added to the total value.
    EXPECT_DOUBLE_EQ(PdtStockDao::WeightedAverage(10, 4, 10, 5, 10), 5.0);
    // A return: (20×5 − 10×5 − 10) / 10 = 4.
    EXPECT_DOUBLE_EQ(PdtStockDao::WeightedAverage(20, 5, -10, 5, -10), 4.0);
    // Counts summing to 0 give 0 rather than a division by zero.
    EXPECT_EQ(PdtStockDao::WeightedAverage(10, 4, -10, 5, 0), 0.0);
    // Counts that cancel only up to rounding still count as 0.
    EXPECT_EQ(PdtStockDao::WeightedAverage(0.1 + 0.2, 4, -0.3, 5, 0), 0.0);
    // An empty row takes the incoming price.
    EXPECT_DOUBLE_EQ(PdtStockDao::WeightedAverage(0, 0, 3, 2, 0), 2.0);
}

TEST_F(StockTest, MonthValueStartsFromTheStockAddsAndRecomputes)
{
    PdtStockDao dao;
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    // 10×2.5 + 4×1.0 = 29 across both warehouses.
    dao.SetWarehousePdtCount(A, S, 4, 1.0, -1);
    // Rows set move this month's value with them: it starts from the stock, then follows.
    EXPECT_DOUBLE_EQ(MonthCost(), 29.0);
    // Row 1 becomes 2×3.0 = 6, so the month follows it to 6 + 4 = 10.
    dao.SetWarehousePdtCount(A, S, 2, 3.0, 1);
    EXPECT_DOUBLE_EQ(MonthCost(), 10.0);
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    EXPECT_DOUBLE_EQ(MonthCost(), 29.0);
    // A month without a row takes the value of every stock row; the amount is not added.
    dao.AddMonthCost(100, 2031, 5);
    // 29 is the value of the stock; the 100 passed in is dropped when the row is created.
    EXPECT_DOUBLE_EQ(dao.GetMonthCost(2031, 5).value(), 29.0);
    dao.AddMonthCost(-4.5, 2031, 5);
    // Once the row exists, amounts add: 29 − 4.5.
    EXPECT_DOUBLE_EQ(dao.GetMonthCost(2031, 5).value(), 24.5);
    dao.AddMonthCost(PdtStockDao::kRecomputeMonthCost, 2031, 5);
    // kRecomputeMonthCost sets the row back to the stock value instead of adding to it.
    EXPECT_DOUBLE_EQ(dao.GetMonthCost(2031, 5).value(), 29.0);
    dao.AddMonthCostByDate(1.0, QDateTime(QDate(2031, 5, 31), QTime(23, 59)));
    // Booked by its date, the last minute of May still belongs to May.
    EXPECT_DOUBLE_EQ(dao.GetMonthCost(2031, 5).value(), 30.0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PdtCost WHERE CostYear = 2031")).toInt(), 1);
    // June was never given an amount, so it has no row.
    EXPECT_FALSE(dao.GetMonthCost(2031, 6).has_value());

    // An empty stock gives 0.
    BaseDao().ExecSql(QStringLiteral("DELETE FROM PdtCount"));
    dao.AddMonthCost(3, 2031, 7);
    // With no stock rows the new month's value is 0, again without the 3.
    EXPECT_EQ(dao.GetMonthCost(2031, 7).value(), 0.0);
}

TEST_F(StockTest, EntryDatedInAnotherMonthChangesThatMonth)
{
    PdtStockDao dao;
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    const QDate today = Today();
    const QDate last = today.addMonths(-1);
    dao.RecomputeMonthCost(today.year(), today.month());
    dao.AddMonthCost(100, last.year(), last.month()); // creates last month's row: 25
    dao.AddMonthCost(75, last.year(), last.month());  // 100
    // A loss dated last month lowers last month's row by 3×2.5 = 7.5 and leaves this month's 25
    // alone.
    dao.PdtLoss(A, S, 1, 3, last, 1, QString());
    EXPECT_DOUBLE_EQ(MonthCost(last), 92.5);
    EXPECT_DOUBLE_EQ(MonthCost(today), 25.0);
}

TEST_F(StockTest, StyleStringNames)
{
    PdtStockDao dao;
    // Neither '0' nor an empty style string is a key that gets a name.
    dao.SetStyleStringMap(QStringLiteral("0"), QStringLiteral("x"));
    dao.SetStyleStringMap(QString(), QStringLiteral("x"));
    EXPECT_EQ(Rows(QStringLiteral("PdtStyleStringMap")), 0);
    dao.SetStyleStringMap(S, QStringLiteral("红色,XL"));
    // A second name for the same key replaces the first.
    dao.SetStyleStringMap(S, QStringLiteral("大红,XL"));
    dao.SetStyleStringMap(S, QString()); // a line without its name keeps the known one
    EXPECT_EQ(Rows(QStringLiteral("PdtStyleStringMap")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT PdtStyleStringName FROM PdtStyleStringMap")).toString(), QStringLiteral("大红,XL"));

    // A name with the closing "/" of lines imported from a marketplace earlier ("红色/L/")
    // reads as the stock list writes names, by a single move and by an order's goods.
    const auto name = [&] {
        return Value(QStringLiteral("SELECT PdtStyleStringName FROM PdtStyleStringMap WHERE PdtStyleString = ?"), {S})
            .toString();
    };
    dao.SetStyleStringMap(S, QStringLiteral("红色/L/"));
    // The closing '/' is dropped.
    EXPECT_EQ(name(), QStringLiteral("红色/L"));
    dao.SetStyleStringMap(S, QStringLiteral(" / "));
    EXPECT_EQ(name(), QStringLiteral("红色/L")) << "no name left: the known one stays";
    QList<OrderGoodsLine> lines{{A, S, QStringLiteral("蓝色/M/"), 1, 5}};
    dao.MoveOrderGoods(OrderGoodsMove::BuyIn, lines, 1);
    EXPECT_EQ(name(), QStringLiteral("蓝色/M"));
}

TEST_F(StockTest, StockListEditAndDelete)
{
    PdtStockDao dao;
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 2);
    dao.SetWarehousePdtCount(A, QStringLiteral("1:4,2:7"), 5, 2.0, 2);
    dao.SetStyleStringMap(S, QStringLiteral("红色,XL"));
    const qint64 id = dao.GetPdtCountRow(A, S, 2)->Id;
    const qint64 other = dao.GetPdtCountRow(A, QStringLiteral("1:4,2:7"), 2)->Id;

    // Changing the style keeps the warehouse; the old style's name stays in the map.
    dao.UpdatePdtCount(id, A, QStringLiteral("1:5,2:7"), QStringLiteral("蓝色"), 8, 3.0);
    const auto row = dao.GetPdtCountById(id);
    EXPECT_EQ(row->WarehouseId, 2);
    EXPECT_EQ(row->PdtStyleString, QStringLiteral("1:5,2:7"));
    EXPECT_DOUBLE_EQ(row->PdtCount, 8.0);
    // 8×3.0 plus the other row's 5×2.0 makes 34.
    EXPECT_DOUBLE_EQ(MonthCost(), 34.0);
    // S's old name row and the new key's row.
    EXPECT_EQ(Rows(QStringLiteral("PdtStyleStringMap")), 2);

    // Moving a row onto the key of another row is refused and changes nothing.
    const QStringList before = Snapshot();
    try {
        dao.UpdatePdtCount(id, A, QStringLiteral("1:4,2:7"), QStringLiteral("绿色"), 1, 1);
        FAIL() << "duplicate key accepted";
    } catch (const StockError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("已有相同商品和规格")));
    }
    EXPECT_EQ(Snapshot(), before);
    // The key is case-insensitive for product codes, as the database compares them.
    EXPECT_THROW(dao.UpdatePdtCount(id, QStringLiteral("a1"), QStringLiteral("1:4,2:7"), QString(), 1, 1), StockError);
    // So is another spelling of the other row's pairs.
    EXPECT_THROW(dao.UpdatePdtCount(id, A, QStringLiteral("2:7,1:4"), QString(), 1, 1), StockError);
    // An id with no row is refused the same way.
    EXPECT_THROW(dao.UpdatePdtCount(9999, A, S, QString(), 1, 1), StockError);
    EXPECT_EQ(Snapshot(), before);

    dao.DeletePdtCount(other);
    EXPECT_FALSE(dao.GetPdtCountById(other).has_value());
    // 34 less the deleted 5×2.0.
    EXPECT_DOUBLE_EQ(MonthCost(), 24.0);
    // Deleting an id that is already gone is refused.
    EXPECT_THROW(dao.DeletePdtCount(other), StockError);
}

TEST_F(StockTest, BalancesOneRowPerPartnerHistoryHoldsMovements)
{
    PdtStockDao dao;
    const QDate today = Today();
    const QDate last = today.addMonths(-1);
    dao.PdtSellReturn(A, S, 1, 6.0, 0, 0, 1, last, 1, 5, QString()); // -6, type 39
    // 24 less the 4 received gives +20; the next sale is 12 less the 1, which gives +11.
    dao.PdtSellOut(A, S, 4, 6.0, 0, 4, QString(), 1, today, 1, 5, QString());   // +20
    dao.PdtSellOut(A, S, 2, 6.0, 1, 0, QString(), 1, today, 1, 5, QString());   // +11
    dao.PdtSellOut(A, S, 2, 6.0, 0, 0, QString(), 1, today, 1, 6, QString());   // other client
    // Three movements of client 5 end in one balance row: −6 + 20 + 11 = 25.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ShouldIncomeAmount WHERE ClientId=5")).toInt(), 1);
    const auto b = dao.GetShouldIncomeAmount(5, -1);
    EXPECT_DOUBLE_EQ(b->ShouldIncomeAmount, 25.0);
    EXPECT_EQ(b->ShouldIncomeType, SIT_ClientReturn); // the type of the first movement stays
    auto history = [&](const QDate& d) {
        return Value(QStringLiteral("SELECT ShouldIncomeAmount FROM ShouldIncomeHistory WHERE ClientId=5 AND SupplierId=-1"
                                    " AND ShouldIncomeYear=? AND ShouldIncomeMonth=?"),
                     {d.year(), d.month()})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(history(last), -6.0);
    // This month sums 20 + 11; client 6's sale makes the third history row.
    EXPECT_DOUBLE_EQ(history(today), 31.0);
    EXPECT_EQ(Rows(QStringLiteral("ShouldIncomeHistory")), 3);
}

TEST_F(StockTest, OtherIncomeRow)
{
    PdtStockDao dao;
    const qint64 id = dao.AddOtherIncome(QDateTime(QDate(2031, 2, 3), QTime(14, 5)), 10, -3000.5, 1, -1, -1, 4, 1,
                                         QStringLiteral("工资 O'Neil"));
    BaseDao base;
    QSqlQuery q = base.SelectNew(QStringLiteral("SELECT IncomeType, IncomeAmount, IncomeDate, ShopId, ClientId, SupplierId,"
                                                " EmployeeId, OperatorId, Rem FROM OtherIncome WHERE Id=?"),
                                 {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), -3000.5);
    // The 14:05 of the time given is not kept.
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2031-02-03 00:00:00"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), -1);
    EXPECT_EQ(q.value(5).toInt(), -1);
    EXPECT_EQ(q.value(6).toInt(), 4);
    EXPECT_EQ(q.value(7).toInt(), 1);
    // The apostrophe comes back unchanged.
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("工资 O'Neil"));
    // An other-income row touches neither stock nor balances.
    EXPECT_EQ(Rows(QStringLiteral("PdtCount")) + Rows(QStringLiteral("ShouldIncomeAmount")), 0);
}

// ---- movement lists ----------------------------------------------------------------------

QList<QList<QVariant>> RunList(const SqlFragment& f)
{
    // Each row comes back as its column values in select order, so the tests address columns by
    // index.
    BaseDao base;
    QSqlQuery q = base.SelectNew(f.sql, f.params);
    QList<QList<QVariant>> rows;
    while (q.next()) {
        QList<QVariant> r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

TEST_F(StockTest, MovementListsNewestFirstWithTotalsLast)
{
    PdtStockDao dao;
    // after lies one day past d3, outside the d1..d3 ranges.
    const QDate d1(2031, 3, 1), d2(2031, 3, 15), d3(2031, 3, 31), after(2031, 4, 1);
    dao.SetStyleStringMap(S, QStringLiteral("红色,XL"));
    // The bookings are made in call order, not date order, so the d3 transfer-in is already on the
    // row when the d2 transfer-out is booked.
    dao.PdtChange(A, S, QStringLiteral("红色,XL"), 1, 10, 2.0, d1, 1, QStringLiteral("期初"));
    dao.PdtChange(A, S, QString(), 1, 6, 3.0, d3, 1, QStringLiteral("50%_off 'q'"));
    dao.PdtChange(A, S, QString(), 1, -4, 0, d2, 1, QString());
    dao.PdtChange(A, S, QString(), 1, 5, 1.0, after, 1, QString());
    dao.PdtLoss(A, S, 1, 2, d2, 1, QString());
    dao.PdtTransfer(A, S, 1, 2, 3, d3, 1, QStringLiteral("调货"));

    // Transfer-in list: both days of the range included, newest record first.
    auto rows = RunList(dao.GetPdtImportQry(d1, d3));
    // The d3 and d1 records and the totals row; the d2 transfer-out and the record dated after are
    // not in this list.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].size(), 10);
    // Column 7 is the remark: '%', '_' and the quote come back as written.
    EXPECT_EQ(rows[0][7].toString(), QStringLiteral("50%_off 'q'"));
    EXPECT_EQ(rows[1][7].toString(), QStringLiteral("期初"));
    EXPECT_EQ(rows[1][0].toString(), A);
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("衬衫"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("红色,XL"));
    // Column 5 is the value, 10×2.0 = 20.
    EXPECT_DOUBLE_EQ(rows[1][5].toDouble(), 20.0);
    EXPECT_EQ(rows[1][6].toString(), QStringLiteral("管理员"));
    EXPECT_EQ(rows[1][8].toString(), QStringLiteral("0"));
    EXPECT_EQ(rows[2][0].toString(), QStringLiteral("合计"));
    EXPECT_EQ(rows[2][8].toString(), QStringLiteral("1"));
    // Totals: 10 + 6 = 16 counted, 20 + 18 = 38 of value.
    EXPECT_DOUBLE_EQ(rows[2][3].toDouble(), 16.0);
    EXPECT_DOUBLE_EQ(rows[2][5].toDouble(), 38.0);

    // Transfer-out list shows the counts positive; booked at the exact average of the
    // row when it was booked (16 at 38/16 = 2.375).
    rows = RunList(dao.GetPdtExportQry(d1, d3));
    ASSERT_EQ(rows.size(), 2);
    // The count is shown positive in column 3 and the unit cost in column 4; the totals row values
    // the 4 at 9.5.
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 2.375);
    EXPECT_DOUBLE_EQ(rows[1][3].toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(rows[1][5].toDouble(), 9.5);

    rows = RunList(dao.GetPdtLossQry(d2, d2));
    ASSERT_EQ(rows.size(), 2);
    // The loss of 2 on d2, as shown in the totals row.
    EXPECT_DOUBLE_EQ(rows[1][3].toDouble(), 2.0);

    rows = RunList(dao.GetPdtTransferQry(d1, d3));
    ASSERT_EQ(rows.size(), 2);
    // The allocation list has 12 columns: the two warehouse names in 3 and 4, the remark in 9 and
    // IsSum in 10.
    ASSERT_EQ(rows[0].size(), 12);
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("默认仓库"));
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("二号仓"));
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 3.0);
    EXPECT_EQ(rows[0][9].toString(), QStringLiteral("调货"));
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("合计"));
    EXPECT_EQ(rows[1][10].toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(rows[1][5].toDouble(), 3.0);

    // A range without records, and a start after the end: the totals row alone, zero.
    for (const SqlFragment& f : {dao.GetPdtLossQry(QDate(2030, 1, 1), QDate(2030, 12, 31)),
                                 dao.GetPdtTransferQry(d3, d1)}) {
        rows = RunList(f);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toString(), QStringLiteral("合计"));
        EXPECT_EQ(rows[0][rows[0].size() - 2].toString(), QStringLiteral("1"));
        // Column 5 holds the count in the 12-column allocation list, and column 3 in the others.
        EXPECT_EQ(rows[0][rows[0].size() == 12 ? 5 : 3].toDouble(), 0.0);
    }

    // The same lists read a page at a time (one record a page, each page after the last
    // key read) with the totals row from its own statement: the same rows, the same names;
    // and read from anywhere (backwards, between keys, by place) the same rows.
    const struct {
        const char* name;
        SqlFragment whole;
        PagedSql paged;
    } pagedCases[] = {
        {"transfers in", dao.GetPdtImportQry(d1, d3), dao.GetPdtImportPaged(d1, d3)},
        {"transfers out", dao.GetPdtExportQry(d1, d3), dao.GetPdtExportPaged(d1, d3)},
        {"losses", dao.GetPdtLossQry(d1, after), dao.GetPdtLossPaged(d1, after)},
        {"allocations", dao.GetPdtTransferQry(d1, d3), dao.GetPdtTransferPaged(d1, d3)},
        {"nothing", dao.GetPdtLossQry(d3, d1), dao.GetPdtLossPaged(d3, d1)},
    };
    // The 'nothing' case reads no page at all, and its totals row counts 0.
    for (const auto& c : pagedCases) {
        SCOPED_TRACE(c.name);
        // Pages are keyed on Id alone.
        EXPECT_EQ(c.paged.keyFields, QStringList{QStringLiteral("Id")});
        QList<QList<QVariant>> pages;
        // An empty key reads the first page; each later page starts after the last column of the
        // previous page's last row, where the key sits.
        for (QVariantList after;;) {
            const auto page = RunList(c.paged.Page(after, 1));
            // An empty page ends the list.
            if (page.isEmpty())
                break;
            pages << page;
            after = {page.last().last()};
        }
        // The totals row read on its own ends with the count of the records.
        QList<QList<QVariant>> totalsRow = RunList(c.paged.totals);
        ASSERT_EQ(totalsRow.size(), 1);
        // The extra last column counts the records, one per page here; once it is removed, the row
        // must equal the whole list's totals row.
        EXPECT_EQ(totalsRow[0].takeLast().toInt(), pages.size());
        pages << totalsRow;
        // Paging must give the same records, in the same order, as the whole statement.
        EXPECT_EQ(pages, RunList(c.whole));
        QSqlQuery whole = BaseDao().SelectNew(c.whole.sql, c.whole.params);
        QSqlQuery totals = BaseDao().SelectNew(c.paged.totals.sql, c.paged.totals.params);
        // The totals statement has the whole list's columns with the same names, plus the count
        // column named countField.
        ASSERT_EQ(totals.record().count(), whole.record().count() + 1);
        for (int i = 0; i < whole.record().count(); ++i)
            EXPECT_EQ(totals.record().fieldName(i), whole.record().fieldName(i));
        EXPECT_EQ(totals.record().fieldName(whole.record().count()), c.paged.countField);
        EXPECT_TRUE(ReachesAsListed(c.paged)) << "read from anywhere";
    }
}

// ---- refused input -------------------------------------------------------------------------

TEST_F(StockTest, BadInputIsRefusedAndLosesNothing)
{
    PdtStockDao dao;
    const QDate today = Today();
    // Warehouse 1 and, through the purchase, warehouse −1 hold the key; warehouse 2 holds none,
    // which the allocation-without-stock case relies on.
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    dao.PdtBuyIn(A, S, 5, 2.0, 0, 0, QString(), 7, 1, today, QString());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TestSellLine sell{A, S, QString(), 6.0, 1};
    TestBuyLine buy{A, S, QString(), 6.0, 1};

    struct Bad {
        const char* name;
        std::function<void()> call;
        const char* says;
    };
    const QList<Bad> cases = {
        {"empty code", [&] { dao.PdtLoss(QString(), S, 1, 1, today, 1, QString()); }, "商品编码不能为空"},
        {"blank code", [&] { dao.PdtBuyIn(QStringLiteral("  "), S, 1, 1, 0, 1, QString(), 7, 1, today, QString()); }, "商品编码不能为空"},
        {"unknown product", [&] { dao.PdtSellOut(QStringLiteral("ZZ9"), S, 1, 1, 0, 1, QString(), 1, today, 1, 5, QString()); }, "不存在"},
        {"category", [&] { dao.PdtChange(QStringLiteral("C0"), S, QString(), 1, 1, 1, today, 1, QString()); }, "类别"},
        {"negative loss", [&] { dao.PdtLoss(A, S, 1, -2, today, 1, QString()); }, "负数"},
        {"zero loss", [&] { dao.PdtLoss(A, S, 1, 0, today, 1, QString()); }, "不能为0"},
        {"zero transfer", [&] { dao.PdtChange(A, S, QString(), 1, 0, 1, today, 1, QString()); }, "不能为0"},
        {"NaN transfer-in", [&] { dao.PdtChange(A, S, QString(), 1, nan, 1, today, 1, QString()); }, "不是有效的数字"},
        {"negative transfer-in price", [&] { dao.PdtChange(A, S, QString(), 1, 2, -1, today, 1, QString()); }, "负数"},
        {"negative allocation", [&] { dao.PdtTransfer(A, S, 1, 2, -3, today, 1, QString()); }, "负数"},
        {"allocation within one warehouse", [&] { dao.PdtTransfer(A, S, 1, 1, 3, today, 1, QString()); }, "调拨仓库不能相同"},
        {"allocation without stock in the source", [&] { dao.PdtTransfer(A, S, 2, 1, 3, today, 1, QString()); }, "没有该商品的库存"},
        {"unknown warehouse", [&] { dao.PdtLoss(A, S, 42, 1, today, 1, QString()); }, "仓库不存在"},
        {"line move into warehouse -1", [&] { dao.SellItemOut(sell, -1); }, "仓库不存在"},
        {"invalid date", [&] { dao.PdtLoss(A, S, 1, 1, QDate(), 1, QString()); }, "日期无效"},
        {"negative purchase", [&] { dao.PdtBuyIn(A, S, -5, 2.0, 0, 0, QString(), 7, 1, today, QString()); }, "负数"},
        {"infinite price", [&] { dao.PdtBuyIn(A, S, 5, inf, 0, 0, QString(), 7, 1, today, QString()); }, "不是有效的数字"},
        {"purchase without a supplier", [&] { dao.PdtBuyIn(A, S, 5, 2.0, 0, 0, QString(), -1, 1, today, QString()); }, "供应商"},
        {"NaN paid back", [&] { dao.PdtSellReturn(A, S, 1, 6.0, 0, nan, 1, today, 1, 5, QString()); }, "不是有效的数字"},
        {"negative return to supplier", [&] { dao.PdtBuyReturn(A, S, -1, 2.0, 0, 0, 7, 1, today, QString()); }, "负数"},
        {"negative sales line", [&] { TestSellLine l = sell; l.ItemCount = -1; dao.SellItemOut(l, 1); }, "负数"},
        {"NaN purchase line", [&] { TestBuyLine l = buy; l.ItemCount = nan; dao.BuyItemIn(l, 1, 0); }, "不是有效的数字"},
        {"unknown product on a line", [&] { TestBuyLine l = buy; l.PdtCode = QStringLiteral("nope"); dao.BuyReturnItemOut(l, 1, 0); }, "不存在"},
        {"negative stock-list count", [&] { dao.UpdatePdtCount(dao.GetPdtCountRow(A, S, 1)->Id, A, S, QString(), -1, 1); }, "负数"},
        {"stock-list edit to an unknown product", [&] { dao.UpdatePdtCount(dao.GetPdtCountRow(A, S, 1)->Id, QStringLiteral("X"), S, QString(), 1, 1); }, "不存在"},
        {"NaN month amount", [&] { dao.AddMonthCost(nan, 2031, 1); }, "不是有效的数字"},
        {"month 13", [&] { dao.AddMonthCost(1, 2031, 13); }, "日期无效"},
    };
    // One snapshot serves every case, since none may write anything.
    const QStringList before = Snapshot();
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const StockError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
        }
        EXPECT_EQ(Snapshot(), before);
        // A refusal leaves no transaction open.
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
    }
}

// A stock row's style string is a whole key. D4 is bound to the groups 颜色 (1) and 尺码
// (2): a row is refused under a value left open, or without a value of each group when it
// would be created; a row that exists already (booked before the groups were bound) may
// still be written, but not one with a value left open.
TEST_F(StockTest, IncompleteStyleKeysAreRefused)
{
    BaseDao db;
    AddProduct(QStringLiteral("D4"), QStringLiteral("外套"));
    BindStyles(QStringLiteral("D4"), {1, 2});
    // The rows inserted next go straight into the table, without passing the checks the dao
    // applies.
    const QString D = QStringLiteral("D4");
    // Stock from before the groups were bound, and a row left by the fault (value open).
    db.ExecSql(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                              "VALUES ('D4', '', 1, 4, 2.0), ('D4', '1:%', 1, 3, 2.0)"));
    PdtStockDao dao;
    const QDate today = Today();
    // Books one purchase line of the key into the given warehouse through an order's goods move.
    auto buyIn = [&](const QString& style, int warehouse) {
        QList<OrderGoodsLine> lines{{D, style, QString(), 2, 3.0}};
        dao.MoveOrderGoods(OrderGoodsMove::BuyIn, lines, warehouse, 0);
    };
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* says; // nullptr: accepted
    };
    const QList<Case> cases = {
        {"transfer-in with a value left open", [&] { dao.PdtChange(D, QStringLiteral("1:%,2:7"), QString(), 2, 1, 1, today, 1, QString()); }, "没有选全"},
        {"transfer-in under the key the empty group gave", [&] { dao.PdtChange(D, QStringLiteral("1:%"), QString(), 1, 1, 1, today, 1, QString()); }, "没有选全"},
        {"purchase line without the size", [&] { buyIn(QStringLiteral("1:5"), 2); }, "尺码"},
        {"purchase line without any style", [&] { buyIn(QString(), 2); }, "颜色"},
        {"purchase line with '_'", [&] { buyIn(QStringLiteral("1:5,2:_"), 2); }, "没有选全"},
        {"loss from a new key without the colour", [&] { dao.PdtLoss(D, QStringLiteral("2:7"), 2, 1, today, 1, QString()); }, "颜色"},
        {"single purchase without the size", [&] { dao.PdtBuyIn(D, QStringLiteral("1:5"), 1, 2.0, 0, 2.0, QString(), 7, 1, today, QString()); }, "尺码"},
        {"stock-list edit to a key without the size", [&] { dao.UpdatePdtCount(dao.GetPdtCountRow(D, QString(), 1)->Id, D, QStringLiteral("1:5"), QString(), 4, 2.0); }, "尺码"},
        {"allocation of the open row", [&] { dao.PdtTransfer(D, QStringLiteral("1:%"), 1, 2, 1, today, 1, QString()); }, "没有选全"},
        {"allocation of the old row into a warehouse without it", [&] { dao.PdtTransfer(D, QString(), 1, 2, 1, today, 1, QString()); }, "颜色"},
        {"whole key", [&] { dao.PdtChange(D, QStringLiteral("1:5,2:7"), QString(), 2, 1, 1, today, 1, QString()); }, nullptr},
        {"whole key, purchase line", [&] { buyIn(QStringLiteral("1:5,2:7"), 3); }, nullptr},
        {"the old row of warehouse 1 still moves", [&] { dao.PdtLoss(D, QString(), 1, 1, today, 1, QString()); }, nullptr},
        {"stock-list edit of the old row keeping its key", [&] { dao.UpdatePdtCount(dao.GetPdtCountRow(D, QString(), 1)->Id, D, QString(), QString(), 2, 2.0); }, nullptr},
        {"stock-list edit of the old row to a whole key", [&] { dao.UpdatePdtCount(dao.GetPdtCountRow(D, QString(), 1)->Id, D, QStringLiteral("1:5,2:7"), QString(), 2, 2.0); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken per case, because accepted cases change the rows the next case sees.
        const QStringList before = Snapshot();
        try {
            c.call();
            // A case meant to be refused must not get here.
            EXPECT_EQ(c.says, nullptr) << "accepted";
        } catch (const StockError& e) {
            if (!c.says)
                ADD_FAILURE() << "refused: " << e.Message().toStdString();
            else
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
            // Every refusal names the product code and writes nothing.
            EXPECT_TRUE(e.Message().contains(D)) << "the message names the product";
            EXPECT_EQ(Snapshot(), before);
        }
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
    }
    // The '1:%' row inserted above is the only key holding '%', so no accepted case wrote an open
    // value.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE instr(PdtStyleString, '%') > 0")).toInt(), 1)
        << "only the row the fault left";
}

TEST_F(StockTest, FailedReadIsAnErrorNotNoStock)
{
    PdtStockDao dao;
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    // Renaming the table makes each read of PdtCount fail.
    BaseDao().ExecSql(QStringLiteral("ALTER TABLE PdtCount RENAME TO PdtCountGone"));
    double count = -1, cost = -1;
    // A failing read throws instead of reporting the count and cost as 0.
    EXPECT_THROW(dao.GetPdtCountAndCost(A, S, 1, count, cost), DbError);
    TestSellLine l{A, S, QString(), 6.0, 4, 0, 99.0};
    EXPECT_THROW(dao.SellItemOut(l, 1), DbError);
    EXPECT_EQ(l.ItemCost, 99.0) << "the line must not look as if it left at cost 0";
    EXPECT_THROW(dao.PdtSellOut(A, S, 1, 6.0, 0, 0, QString(), 1, Today(), 1, 5, QString()), DbError);
    // The failed sale leaves no record and no balance.
    EXPECT_EQ(Rows(QStringLiteral("PdtDecRecord")), 0);
    EXPECT_EQ(Rows(QStringLiteral("ShouldIncomeAmount")), 0);
    EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
}

} // namespace
