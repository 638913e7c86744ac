// Over long random sequences of state changes, whole-order saves and exchanges on random
// orders (seeded), made from copies that may be stale, the stock rows always hold exactly
// the goods of the orders in goods states (purchases in 96/100 in, sales in 90/91/110
// out), a delivered order's cost is the cost of its lines, and the month's stock value
// equals the sum of count x unit cost over the stock rows. A write from a stale copy is
// refused and changes nothing.
#include "core/BaseDao.h"
#include "core/DbError.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <random>

namespace {

class OrderPropertyTest : public OrderTest {
protected:
    struct Key {
        QString code, style;
        int warehouse;
        bool operator==(const Key&) const = default;
    };

    // Runs the base setup first, then adds a second warehouse, so `warehouses` holds Id 1 and the
    // new warehouse's Id.
    void SetUp() override
    {
        OrderTest::SetUp();
        warehouses = {1, AddWarehouse(QStringLiteral("二号仓"))};
        // Every product comes in the two values of one style group.
        BaseDao db;
        db.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色')"));
        db.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (1, 1, '红色'), (2, 1, '蓝色')"));
        // Creates four products, P0 to P3, and links each one to style group 1. Every generated
        // line can then use either of the two style strings below.
        for (int i = 0; i < 4; ++i) {
            products << QStringLiteral("P%1").arg(i);
            AddProduct(products.last());
            db.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES (?, 1)"), {products.last()});
        }
    }

    QList<int> warehouses;
    QStringList products;
    // Each string pairs style group 1 with one of the two values inserted by SetUp.
    const QStringList styles = {QStringLiteral("1:1"), QStringLiteral("1:2")};

    // Builds one to three lines for an order, numbered by Idd from 1 upward. Each line gets a
    // product and style drawn at random, plus a count and a price.
    template <class Line>
    QList<Line> RandomLines(std::mt19937& rng, const QString& orderId, double maxCount, double maxPrice)
    {
        std::uniform_int_distribution<int> nLines(1, 3), pick(0, 1000);
        QList<Line> lines;
        const int n = nLines(rng);
        for (int i = 0; i < n; ++i) {
            Line l;
            l.OrderId = orderId;
            l.Idd = i + 1;
            // `pick` runs from 0 to 1000, so taking it modulo a small list size is a nearly even
            // choice of index.
            l.PdtCode = products[pick(rng) % products.size()];
            l.PdtStyleString = styles[pick(rng) % styles.size()];
            // Counts go up in steps of 0.25 and start at 1. For maxCount 10, `pick % 40` is 0 to
            // 39, which gives counts from 1 to 10.75. Quarters are exact in binary, so sums of
            // counts carry no rounding error.
            l.ItemCount = 1 + (pick(rng) % static_cast<int>(maxCount * 4)) / 4.0; // quarters
            // Prices start at 1 and go up in steps of 0.01.
            l.ItemPrice = 1 + (pick(rng) % static_cast<int>(maxPrice * 100)) / 100.0;
            lines << l;
        }
        return lines;
    }

    // The editor's changes to a copy's lines: a line removed, added or recounted.
    template <class Line> void MutateLines(std::mt19937& rng, QList<Line>& lines, const QString& orderId)
    {
        std::uniform_int_distribution<int> pick(0, 1000);
        // The value 0 removes a line, 1 adds one and 2 recounts one. Removal is only done while
        // more than one line is left, so an edited order never loses its last line this way.
        const int what = pick(rng) % 3;
        if (what == 0 && lines.size() > 1) {
            lines.removeAt(pick(rng) % lines.size());
        } else if (what == 1 || lines.isEmpty()) {
            // The added line is the first of a fresh random set, so its Idd is 1.
            lines << RandomLines<Line>(rng, orderId, 4, 60).first();
        } else {
            Line& l = lines[pick(rng) % lines.size()];
            // The new count is 1 to 3.75 in quarters.
            l.ItemCount = 1 + (pick(rng) % 12) / 4.0;
        }
    }

    // A refused write left the order as it was.
    template <class Write> bool RefusedAsStale(Write write)
    {
        // Returns true only when the write throws DbError, and then checks that the message has
        // the stale-order prefix. Any other exception propagates to the test. A normal return,
        // whatever its value, counts as not refused.
        try {
            write();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("订单已被修改"))) << e.Message().toStdString();
            return true;
        }
        return false;
    }

    // Expected count of every stock key, from the orders alone.
    static QHash<QString, double> ExpectedStock()
    {
        BaseDao dao;
        // Purchase lines add their counts and sales lines subtract theirs, grouped by product,
        // style string and warehouse. UNION ALL keeps both rows when a key appears on both sides,
        // and the `+=` below nets them.
        QSqlQuery q = dao.SelectNew(QStringLiteral(
            "SELECT i.PdtCode, i.PdtStyleString, o.WarehouseId, SUM(i.ItemCount) FROM BuyOrderItem i "
            "JOIN BuyOrders o ON o.OrderId = i.OrderId WHERE o.BuyState IN (96, 100) GROUP BY 1, 2, 3 "
            "UNION ALL "
            "SELECT i.PdtCode, i.PdtStyleString, o.WarehouseId, -SUM(i.ItemCount) FROM SellOrderItem i "
            "JOIN SellOrders o ON o.OrderId = i.OrderId WHERE o.SellState IN (90, 91, 110) GROUP BY 1, 2, 3"));
        QHash<QString, double> r;
        while (q.next())
            r[q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString()] += q.value(3).toDouble();
        return r;
    }
    static QHash<QString, double> ActualStock()
    {
        BaseDao dao;
        // Reads the stock table as stored, keyed in the same way as ExpectedStock, so the two maps
        // can be compared entry by entry.
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT PdtCode, PdtStyleString, WarehouseId, PdtCount FROM PdtCount"));
        QHash<QString, double> r;
        while (q.next())
            r[q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString()] += q.value(3).toDouble();
        return r;
    }
    static void CheckInvariant(int step)
    {
        // The keys of both maps are merged. A stock row that no order explains, or an order key
        // with no stock row, is then compared with 0, because `value()` returns 0 for a missing
        // key.
        const QHash<QString, double> expected = ExpectedStock(), actual = ActualStock();
        QSet<QString> keys;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            keys << it.key();
        for (auto it = actual.begin(); it != actual.end(); ++it)
            keys << it.key();
        for (const QString& k : keys)
            ASSERT_NEAR(actual.value(k), expected.value(k), 1e-6) << "step " << step << " key " << k.toStdString();
        BaseDao dao;
        // The LEFT JOIN with COALESCE makes a delivered order with no lines need an OrderCost of
        // 0. Rows are grouped per order Id, so each order is checked on its own.
        QSqlQuery cost = dao.SelectNew(QStringLiteral(
            "SELECT o.OrderId, o.OrderCost, COALESCE(SUM(i.ItemCount * i.ItemCost), 0) FROM SellOrders o "
            "LEFT JOIN SellOrderItem i ON i.OrderId = o.OrderId WHERE o.SellState IN (90, 91, 110) GROUP BY o.Id"));
        while (cost.next())
            ASSERT_NEAR(cost.value(1).toDouble(), cost.value(2).toDouble(), 1e-6)
                << "step " << step << " order " << cost.value(0).toString().toStdString();
        // The tolerance is relative once the total is above 1. For example, a total of 5000 allows
        // a difference of 0.005. When there is no month cost record, the stock value itself must
        // be zero.
        const double total = TotalStockValue();
        if (MonthCostExists())
            ASSERT_NEAR(MonthCost(), total, 1e-6 * std::max(1.0, std::abs(total))) << "step " << step;
        else
            ASSERT_NEAR(total, 0, 1e-9) << "step " << step;
    }

    // Builds 10 purchases and 14 sales from seeded randomness. It then applies `steps` random
    // actions and checks the invariant after each one. Finally it asserts that every kind of
    // outcome happened at least once.
    void Run(unsigned seed, int steps)
    {
        // A fixed seed makes each sequence, and any failure in it, repeatable.
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pct(0, 99), pick(0, 1 << 20);
        OrderDao dao;
        // The three seeds run in one test and share one database, so the seed prefix keeps the
        // order numbers of each run distinct.
        const QString tag = QStringLiteral("S%1-").arg(seed);

        // Orders as a window would hold them: possibly stale copies.
        QList<BuyOrderInfo> buys;
        QList<SellOrderInfo> sells;
        // Purchases start in state 98/93 with their lines stored before the order itself.
        // OrderPrice is the sum of count times price, and AllPay applies the discount and the
        // other pay to it.
        for (int i = 0; i < 10; ++i) {
            BuyOrderInfo b;
            b.OrderId = tag + QStringLiteral("CG%1").arg(i);
            b.OrderDate = QDateTime::currentDateTime();
            b.WarehouseId = warehouses[pick(rng) % 2];
            b.State = 98;
            b.BuyState = 93;
            b.Items = RandomLines<BuyOrderItemInfo>(rng, b.OrderId, 10, 50);
            for (BuyOrderItemInfo& l : b.Items) {
                dao.AddBuyOrderItem(l);
                b.OrderPrice += l.ItemCount * l.ItemPrice;
            }
            b.OtherPay = pick(rng) % 20;
            b.Discount = pick(rng) % 15;
            b.AllPay = b.OrderPrice - b.Discount + b.OtherPay;
            b.PrePay = pick(rng) % 30;
            dao.AddBuyOrder(b);
            buys << b;
        }
        // Sales start in state 88, and their AllIncome equals their line total.
        for (int i = 0; i < 14; ++i) {
            SellOrderInfo s;
            s.OrderId = tag + QStringLiteral("XS%1").arg(i);
            s.OrderDate = QDateTime::currentDateTime();
            s.WarehouseId = warehouses[pick(rng) % 2];
            s.State = 98;
            s.SellState = 88;
            s.Items = RandomLines<SellOrderItemInfo>(rng, s.OrderId, 4, 80);
            for (SellOrderItemInfo& l : s.Items) {
                dao.AddSellOrderItem(l);
                s.OrderPrice += l.ItemCount * l.ItemPrice;
            }
            s.AllIncome = s.OrderPrice;
            s.PreIncome = pick(rng) % 20;
            dao.AddSellOrder(s);
            sells << s;
        }

        const QList<int> buyTargets = {93, 94, 95, 96, 97, 100};
        const QList<int> sellTargets = {88, 89, 90, 91, 92, 110};
        int moved = 0, refused = 0, saved = 0, staleRefused = 0, refusedShort = 0;
        for (int step = 0; step < steps; ++step) {
            // Rolls 0 to 29 move a purchase and 30 to 59 move a sale. Rolls 60 to 79 save or
            // exchange a sale and 80 to 89 save a purchase. Rolls 90 to 99 force a purchase to 96.
            const int roll = pct(rng);
            if (roll < 30) {
                BuyOrderInfo& b = buys[pick(rng) % buys.size()];
                const int target = buyTargets[pick(rng) % buyTargets.size()];
                // The results of the purchase state calls are not checked. Every attempt counts as
                // moved.
                BuyOrderInfo record = b; // may be stale
                switch (target) {
                case 96: dao.SetBuyState96(record); break;
                case 100: dao.SetBuyState100(record); break;
                case 97: dao.SetBuyState97(record); break;
                default: dao.SetBuyStateOther(record, target); break;
                }
                if (pct(rng) < 70)
                    b = record; // the window reloads; otherwise it keeps its stale copy
                ++moved;
            } else if (roll < 60) {
                SellOrderInfo& s = sells[pick(rng) % sells.size()];
                const int target = sellTargets[pick(rng) % sellTargets.size()];
                SellOrderInfo record = s;
                // A sales state change can return false. That is counted as refused, and the
                // window's copy is kept unchanged.
                bool ok = true;
                switch (target) {
                case 90: ok = dao.SetSellState90(record); break;
                case 110: ok = dao.SetSellState110(record); break;
                case 91: ok = dao.SetSellState91(record); break;
                case 92: ok = dao.SetSellState92(record); break;
                default: ok = dao.SetSellStateOther(record, target); break;
                }
                ok ? ++moved : ++refused;
                if (ok && pct(rng) < 70)
                    s = record;
            } else if (roll < 90) {
                // A whole-order save or an exchange from the window's copy, which may be stale.
                const bool sales = roll < 80;
                const int kind = pick(rng) % 2; // sales: 0 save, 1 exchange
                if (sales) {
                    SellOrderInfo& s = sells[pick(rng) % sells.size()];
                    // The stored order is read fresh. The window's copy is stale exactly when its
                    // RowVersion differs from the stored one.
                    const SellOrderInfo stored = *dao.GetSellOrder(s.Id);
                    const bool stale = stored.RowVersion != s.RowVersion;
                    SellOrderInfo edited = s;
                    MutateLines(rng, edited.Items, s.OrderId);
                    // The totals are recomputed from the mutated lines, so the edited copy is
                    // consistent with itself before it is written.
                    edited.OrderPrice = 0;
                    for (const SellOrderItemInfo& l : edited.Items)
                        edited.OrderPrice += l.ItemCount * l.ItemPrice;
                    edited.AllIncome = edited.OrderPrice;
                    bool ok = false;
                    const bool refused = RefusedAsStale([&] {
                        if (kind == 0) {
                            // The save also asks for a random target state, drawn inside the
                            // lambda.
                            ok = dao.SaveSellOrder(edited, sellTargets[pick(rng) % sellTargets.size()]);
                        } else {
                            // The exchange gets the window's copy as the order as opened and the
                            // edited copy as the replacement.
                            SellOrderInfo opened = s;
                            ok = dao.ChangeDeliveredSellOrder(opened, edited);
                        }
                    });
                    // A write must be refused as stale if and only if the copy was stale.
                    EXPECT_EQ(refused, stale) << "step " << step;
                    // Whether refused as stale or just declined by returning false, the stored
                    // RowVersion must be left unchanged.
                    if (refused || !ok)
                        EXPECT_EQ(dao.GetSellOrder(s.Id)->RowVersion, stored.RowVersion) << "step " << step;
                    if (refused) {
                        ++staleRefused;
                        if (pct(rng) < 70)
                            s = stored; // the user reopens the order
                    } else if (ok) {
                        ++saved;
                        s = edited;
                    } else {
                        // Not stale, yet the write returned false: counted separately from stale
                        // refusals.
                        ++refusedShort;
                    }
                } else {
                    BuyOrderInfo& b = buys[pick(rng) % buys.size()];
                    const BuyOrderInfo stored = *dao.GetBuyOrder(b.Id);
                    const bool stale = stored.RowVersion != b.RowVersion;
                    BuyOrderInfo edited = b;
                    MutateLines(rng, edited.Items, b.OrderId);
                    edited.OrderPrice = 0;
                    for (const BuyOrderItemInfo& l : edited.Items)
                        edited.OrderPrice += l.ItemCount * l.ItemPrice;
                    // OtherPay is redrawn while Discount is kept, and AllPay follows from both.
                    edited.OtherPay = pick(rng) % 20;
                    edited.AllPay = edited.OrderPrice - edited.Discount + edited.OtherPay;
                    // The return value of SaveBuyOrder is ignored. Only a thrown DbError counts as
                    // a refusal here.
                    const bool refused = RefusedAsStale(
                        [&] { dao.SaveBuyOrder(edited, buyTargets[pick(rng) % buyTargets.size()]); });
                    EXPECT_EQ(refused, stale) << "step " << step;
                    if (refused) {
                        EXPECT_EQ(dao.GetBuyOrder(b.Id)->RowVersion, stored.RowVersion) << "step " << step;
                        ++staleRefused;
                        if (pct(rng) < 70)
                            b = stored;
                    } else {
                        ++saved;
                        b = edited;
                    }
                }
            } else {
                // Stock bought in by hand keeps the sales side busy (through a purchase).
                BuyOrderInfo& b = buys[pick(rng) % buys.size()];
                // Always reloads the window's copy afterwards, so this copy is not left stale.
                BuyOrderInfo record = b;
                dao.SetBuyState96(record);
                b = record;
            }
            CheckInvariant(step);
            // An ASSERT failing inside CheckInvariant only leaves that helper, so this check is
            // needed to stop the run.
            if (HasFatalFailure())
                return;
        }
        // The sequence really exercised the machine.
        EXPECT_GT(moved, steps / 3);
        // At least one sales write must have been declined, whether by a state change or by a save
        // or exchange.
        EXPECT_GT(refused + refusedShort, 0);
        EXPECT_GT(saved, 0);
        EXPECT_GT(staleRefused, 0);
    }
};

TEST_F(OrderPropertyTest, StockAlwaysMatchesTheOrdersInGoodsStates)
{
    // The seeds run one after another in the same fixture, on top of each other's orders. The
    // invariant still has to hold across all of them.
    for (const unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Run(seed, 300);
        // A fatal failure under one seed skips the remaining seeds.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
