/*
 * Runs one seeded property test over the stock DAO. Each of 3000 steps picks a product, key,
 * warehouse, count, price and one of 15 operations, then books it. Before each step the test
 * snapshots the record-table row counts and the total stock value, so a StockError refusal can be
 * shown to leave both unchanged. After every step the month cost must match the total stock value,
 * and each record table may grow only by the one row its operation expects.
 */
#include "StockFixture.h"

#include "core/Transaction.h"

#include <cmath>
#include <random>

namespace {

// A long seeded run of every kind of booking, dated in the current month. After each:
// the month's stock value equals the value of all stock rows, an allocation leaves that
// value as it was, and a successful entry wrote exactly one record row. Refused bookings
// change nothing.
TEST_F(StockTest, RandomBookingsKeepTheMonthValueWithTheStock)
{
    BaseDao base;
    base.ExecSql(QStringLiteral("PRAGMA synchronous=OFF")); // durability is not what is tested here
    AddProduct(QStringLiteral("D3"), QStringLiteral("帽子"));
    const QStringList codes = {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("D3")};
    // The keys of each product (D3 has no style groups); "2:8,1:4" is another order of a
    // key's pairs, booked on the same rows as "1:4,2:8".
    const QList<QStringList> stylesOf = {
        {QStringLiteral("1:3,2:7"), QStringLiteral("1:4,2:8"), QStringLiteral("2:8,1:4")},
        {QStringLiteral("1:3,2:7"), QStringLiteral("1:5,2:7")},
        {QString()}};
    const QList<int> warehouses = {1, 2, 3};
    // The list order gives the record indices set in the switch: 0 is PdtLoss for op 4, 1 is
    // PdtChange for ops 5 and 6, and so on up to 6, ClientPdtReturn, for op 12.
    const QStringList records = {QStringLiteral("PdtLoss"),      QStringLiteral("PdtChange"),
                                 QStringLiteral("PdtTransfer"),  QStringLiteral("PdtIncRecord"),
                                 QStringLiteral("SupplierPdtReturn"), QStringLiteral("PdtDecRecord"),
                                 QStringLiteral("ClientPdtReturn")};

    // A fixed seed replays the same steps on every run, so a failure at a traced step can be
    // reproduced.
    std::mt19937 rng(20260614);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // For example, pick(16) returning 3 gives (1+3)/2.0 = 2.0.
    auto count = [&] { return (1 + pick(16)) / 2.0; };    // 0.5 .. 8 in halves, so rows land on 0
    auto price = [&] { return (50 + pick(950)) / 100.0; }; // 0.50 .. 9.99

    PdtStockDao dao;
    const QDate today = Today();
    // Brings the month's cost in line with the stock before the first step is checked against it.
    dao.RecomputeMonthCost(today.year(), today.month());
    auto recordCounts = [&] {
        QList<int> n;
        for (const QString& t : records)
            n << Rows(t);
        return n;
    };
    // The sum of absolute row values sizes the tolerance. Rows worth +50 and -50 give a total of 0
    // but a scale of 100, so rounding in large cancelling values does not fail the check.
    auto absValue = [&] {
        return Value(QStringLiteral("SELECT COALESCE(SUM(ABS(PdtCount*PdtPrice)),0) FROM PdtCount")).toDouble();
    };

    const int steps = 3000;
    int refused = 0, booked = 0, landedOnZero = 0;
    for (int step = 0; step < steps; ++step) {
        const int product = pick(codes.size());
        const QString code = codes[product];
        const QString style = stylesOf[product][pick(stylesOf[product].size())];
        const int wh = warehouses[pick(warehouses.size())];
        const double n = count();
        const double p = price();
        // Ops 0 to 3 are order-line moves, 4 to 12 are single bookings with a record table, and 13
        // to 14 edit or delete a stock row. Transfers and row edits each get two ops, so they come
        // up twice as often.
        const int op = pick(15);
        SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);

        const QList<int> recordsBefore = recordCounts();
        const double totalBefore = dao.GetTotalStockValue();
        // It stays -1 for order-line moves and row edits, which expect no record row.
        int record = -1;               // index of the record table that gets a row
        bool allocation = false;
        bool success = false;
        double allocationChange = 0;   // the value an allocation can only change at a 0 landing
        try {
            switch (op) {
            case 0: case 1: case 2: case 3: { // the order-line moves, as an order books them
                // If a booking or the month update throws, order leaves scope without Commit, and
                // the catch below then expects nothing to have changed.
                Transaction order;
                double v = 0;
                if (op == 0) {
                    TestSellLine l{code, style, QStringLiteral("名"), p, n};
                    v = dao.SellItemOut(l, wh);
                } else if (op == 1) {
                    TestSellLine l{code, style, QString(), p, n, 0, price()};
                    v = dao.SellReturnItemIn(l, wh);
                } else if (op == 2) {
                    TestBuyLine l{code, style, QStringLiteral("名"), p, n};
                    // pick(3) - 1.0 passes -1, 0 or 1.
                    v = dao.BuyItemIn(l, wh, pick(3) - 1.0);
                } else {
                    TestBuyLine l{code, style, QString(), p, n};
                    v = dao.BuyReturnItemOut(l, wh, pick(3) - 1.0);
                }
                // The moved value is added to the month cost here by hand; without this the
                // month-versus-stock check would fail for ops 0 to 3.
                dao.AddMonthCostByDate(v, QDateTime(today, QTime(12, 0)));
                order.Commit();
                break;
            }
            case 4:
                dao.PdtLoss(code, style, wh, n, today, 1, QString());
                record = 0;
                break;
            case 5:
                dao.PdtChange(code, style, QStringLiteral("名"), wh, n, p, today, 1, QString());
                record = 1;
                break;
            case 6:
                dao.PdtChange(code, style, QString(), wh, -n, p, today, 1, QString());
                record = 1;
                break;
            case 7: case 8: {
                // Adding 1 or 2 modulo 3 always gives a different warehouse; wh = 3 is index 2,
                // and with pick = 1 that gives (2+2) % 3 = 1, so warehouse 2.
                const int to = warehouses[(warehouses.indexOf(wh) + 1 + pick(2)) % warehouses.size()];
                const auto source = dao.GetPdtCountRow(code, style, wh);
                const auto target = dao.GetPdtCountRow(code, style, to);
                // A value change is expected only when the target row lands exactly on 0. For
                // example, n = 2 with target price 5 and source price 3 gives an expected change
                // of 4; otherwise allocationChange stays 0.
                if (source && target && std::abs(target->PdtCount + n) < 1e-9) {
                    allocationChange = n * (target->PdtPrice - source->PdtPrice);
                    ++landedOnZero;
                }
                allocation = true;
                dao.PdtTransfer(code, style, wh, to, n, today, 1, QString());
                // This is reached only when the transfer did not throw, so any booked transfer
                // must have had a source row.
                EXPECT_TRUE(source.has_value()) << "allocation without a source row was booked";
                record = 2;
                break;
            }
            case 9:
                dao.PdtBuyIn(code, style, n, p, pick(3), n * p * pick(2), QStringLiteral("名"), 7 + pick(2), 1, today, QString());
                record = 3;
                break;
            case 10:
                dao.PdtBuyReturn(code, style, n, p, pick(2), 0, 7 + pick(2), 1, today, QString());
                record = 4;
                break;
            case 11:
                dao.PdtSellOut(code, style, n, p, pick(2), pick(2) * n, QString(), 1, today, 1, 4 + pick(3), QString());
                record = 5;
                break;
            case 12:
                dao.PdtSellReturn(code, style, n, p, 0, 0, 1, today, 1, 4 + pick(3), QString());
                record = 6;
                break;
            case 13: case 14: {
                // Picks a random row by offset; std::max keeps pick's range valid when the table
                // is empty.
                const qint64 id = Value(QStringLiteral("SELECT Id FROM PdtCount ORDER BY Id LIMIT 1 OFFSET ?"),
                                        {pick(std::max(1, Rows(QStringLiteral("PdtCount"))))})
                                      .toLongLong();
                // An id of 0 skips the step through continue, before success is set and before the
                // checks below.
                if (id == 0)
                    continue;
                // Op 13 always updates; op 14 updates three times in four and deletes otherwise.
                if (op == 13 || pick(4) != 0) {
                    const auto row = dao.GetPdtCountById(id);
                    // Now and then onto another style, which may be refused as a duplicate key.
                    dao.UpdatePdtCount(id, row->PdtCode, pick(4) == 0 ? style : row->PdtStyleString, QString(),
                                       pick(20), p);
                } else {
                    dao.DeletePdtCount(id);
                }
                break;
            }
            }
            success = true;
            ++booked;
        } catch (const StockError&) {
            ++refused;
            EXPECT_EQ(recordCounts(), recordsBefore);
            EXPECT_EQ(dao.GetTotalStockValue(), totalBefore);
        }

        const double total = dao.GetTotalStockValue();
        const double month = MonthCost(today);
        // Checked after refusals as well, so a failed booking that left the month and the stock
        // apart is caught.
        ASSERT_NEAR(month, total, 1e-6 * std::max(1.0, absValue()));
        if (allocation) {
            ASSERT_NEAR(total - totalBefore, allocationChange, 1e-6 * std::max(1.0, absValue()));
        }
        QList<int> expected = recordsBefore;
        const QList<int> after = recordCounts();
        // Only a successful booking with a record index expects one more row; refusals and index
        // -1 expect the counts unchanged.
        if (success && record >= 0)
            ++expected[record];
        ASSERT_EQ(after, expected);
    }
    // The run covered what it claims to cover.
    EXPECT_GT(booked, steps * 9 / 10);
    EXPECT_GT(refused, 0);
    EXPECT_GT(landedOnZero, 0);
    EXPECT_GT(Rows(QStringLiteral("PdtCount")), 20);
    EXPECT_GT(Value(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE PdtCount<0")).toInt(), 0);
    // Because "2:8,1:4" books onto the same rows as "1:4,2:8", no row may be stored under the
    // reordered string.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE PdtStyleString = '2:8,1:4'")).toInt(), 0)
        << "stock of one goods under two keys";
}

} // namespace
