// Whole-order writes: saves of sales and purchase orders with their lines in every state,
// the exchange of a delivered order, line writes refused while the goods are out (in),
// and writes from stale copies.
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "partners/ClientDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <functional>

namespace {

// Tolerance for comparing stored counts and money with computed doubles.
constexpr double kEps = 1e-9;

// Fixture with stock in two warehouses, a starting snapshot of the counts, and helpers that bring
// orders into a given state and check that stock, order costs and the month's value agree.
class WholeOrderTest : public OrderTest {
protected:
    // Warehouse 1 holds A, B and C, 20 each at costs 4, 7 and 2; warehouse 2 holds 20 of A at 5.
    // SellOrderIn's cost 3x4 + 2x7 = 26 rests on these numbers.
    void SetUp() override
    {
        OrderTest::SetUp();
        w2 = AddWarehouse(QStringLiteral("二号仓"));
        for (const char* code : {"A", "B", "C"})
            AddProduct(QString::fromLatin1(code));
        SetStock(QStringLiteral("A"), QString(), 1, 20, 4);
        SetStock(QStringLiteral("B"), QString(), 1, 20, 7);
        SetStock(QStringLiteral("C"), QString(), 1, 20, 2);
        SetStock(QStringLiteral("A"), QString(), w2, 20, 5);
        // The month's value is synchronised before the baseline, so CheckBooks' last comparison
        // starts out equal.
        SyncMonthCost();
        // Counts before any order; CheckBooks adds every stocked order's goods to it. Tests that
        // add stock later take it again.
        baseline = StockCounts();
    }
    int w2 = 0;
    QHash<QString, double> baseline;

    // The code is upper-cased, so codes that differ only in case share one key; style and
    // warehouse stay distinct.
    static QString Key(const QString& code, const QString& style, int warehouse)
    {
        return code.toUpper() + QLatin1Char('|') + style + QLatin1Char('|') + QString::number(warehouse);
    }
    // Sums with += so that several rows mapping to one key add up rather than overwrite.
    static QHash<QString, double> StockCounts()
    {
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT PdtCode, PdtStyleString, WarehouseId, PdtCount FROM PdtCount"));
        QHash<QString, double> r;
        while (q.next())
            r[Key(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt())] += q.value(3).toDouble();
        return r;
    }
    // The books agree: every stock row holds its starting count plus the goods of the
    // purchases in 96/100 minus those of the sales in 90/91/110; a delivered order's cost
    // and profit are those of its lines; the month's value is the stock's value.
    void CheckBooks() const
    {
        // Starts from the baseline and adds each purchase line in 96/100 and subtracts each sales
        // line in 90/91/110, by the order's warehouse.
        QHash<QString, double> expected = baseline;
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(QStringLiteral(
            "SELECT i.PdtCode, i.PdtStyleString, o.WarehouseId, i.ItemCount FROM BuyOrderItem i "
            "JOIN BuyOrders o ON o.OrderId = i.OrderId WHERE o.BuyState IN (96, 100) "
            "UNION ALL SELECT i.PdtCode, i.PdtStyleString, o.WarehouseId, -i.ItemCount FROM SellOrderItem i "
            "JOIN SellOrders o ON o.OrderId = i.OrderId WHERE o.SellState IN (90, 91, 110)"));
        while (q.next())
            expected[Key(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt())] += q.value(3).toDouble();
        const QHash<QString, double> actual = StockCounts();
        // Checking both directions catches a stock row that is missing (value() gives 0) as well
        // as one that exists only in the table.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_NEAR(actual.value(it.key()), it.value(), 1e-6) << it.key().toStdString();
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            EXPECT_NEAR(it.value(), expected.value(it.key()), 1e-6) << it.key().toStdString();
        // For each order with goods out: OrderCost must equal the sum of count x cost, and
        // OrderProfit the sum of count x ItemProfit. That sum must equal count x (price - cost),
        // so every line's profit is its price minus its cost. LEFT JOIN with COALESCE means an
        // order without lines must show zero cost and profit.
        QSqlQuery c = dao.SelectNew(QStringLiteral(
            "SELECT o.OrderId, o.OrderCost, o.OrderProfit, COALESCE(SUM(i.ItemCount * i.ItemCost), 0), "
            "COALESCE(SUM(i.ItemCount * i.ItemProfit), 0), COALESCE(SUM(i.ItemCount * (i.ItemPrice - i.ItemCost)), 0) "
            "FROM SellOrders o LEFT JOIN SellOrderItem i ON i.OrderId = o.OrderId "
            "WHERE o.SellState IN (90, 91, 110) GROUP BY o.Id"));
        while (c.next()) {
            SCOPED_TRACE(c.value(0).toString().toStdString());
            EXPECT_NEAR(c.value(1).toDouble(), c.value(3).toDouble(), 1e-6);
            EXPECT_NEAR(c.value(2).toDouble(), c.value(4).toDouble(), 1e-6);
            EXPECT_NEAR(c.value(4).toDouble(), c.value(5).toDouble(), 1e-6);
        }
        EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-6);
    }
    // Every row of the tables an order write touches, for "exactly as before".
    static QStringList Snapshot()
    {
        BaseDao dao;
        QStringList out;
        for (const char* t : {"PdtCount", "PdtCost", "PdtStyleStringMap", "SellOrders", "SellOrderItem", "BuyOrders",
                              "BuyOrderItem"}) {
            QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t)
                                        + QStringLiteral(" ORDER BY 1"));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << QString::fromLatin1(t) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }
    // Re-reads the order by Id, giving the stored RowVersion, money and lines after a write.
    static SellOrderInfo Stored(const SellOrderInfo& o) { return *OrderDao().GetSellOrder(o.Id); }
    static BuyOrderInfo Stored(const BuyOrderInfo& o) { return *OrderDao().GetBuyOrder(o.Id); }

    // A sales order of A x3 and B x2 (AllIncome 50, advance 10) brought to `state`
    // through the state machine.
    SellOrderInfo SellOrderIn(const QString& no, int state)
    {
        // Every helper sales order starts in 88 and is then moved, so a test opens it with the
        // version and costs the state change left behind.
        SellOrderInfo o = MakeSellOrder(no, 1, 88, {{"A", 3, 10}, {"B", 2, 10}}, 10);
        OrderDao dao;
        bool ok = true;
        // 89 changes only the state. 90, 91 and 110 go through their own setters, which may return
        // false. Every other state, 92 included, goes through SetSellStateOther. ok stays true for
        // 88 and 89.
        switch (state) {
        case 88: break;
        case 89: dao.SetOrderState(o.OrderId, 89, true); break;
        case 90: ok = dao.SetSellState90(o); break;
        case 91: ok = dao.SetSellState91(o); break;
        case 110: ok = dao.SetSellState110(o); break;
        default: ok = dao.SetSellStateOther(o, state); break;
        }
        EXPECT_TRUE(ok);
        return Stored(o);
    }
    // A purchase order of A x5 at 10 and B x2 at 20, OtherPay 10, Discount 4 (AllPay 96),
    // brought to `state`.
    BuyOrderInfo BuyOrderIn(const QString& no, int state)
    {
        BuyOrderInfo o = MakeBuyOrder(no, 1, 93, {{"A", 5, 10}, {"B", 2, 20}}, 40, 4, 10);
        OrderDao dao;
        // 94 and 95 change only the state, with false for a purchase. The goods setters' return
        // values are not checked here.
        switch (state) {
        case 93: break;
        case 94:
        case 95: dao.SetOrderState(o.OrderId, state, false); break;
        case 96: dao.SetBuyState96(o); break;
        case 100: dao.SetBuyState100(o); break;
        default: dao.SetBuyStateOther(o, state); break;
        }
        return Stored(o);
    }
    // The style is set to an explicit empty string (not a null QString), and no Id or OrderId is
    // set, so the line counts as new.
    template <class Line> static Line NewLine(const QString& code, double count, double price)
    {
        Line l;
        l.PdtCode = code;
        l.PdtStyleString = QStringLiteral("");
        l.ItemCount = count;
        l.ItemPrice = price;
        return l;
    }
};

// The goods-out states of CheckBooks (90, 91, 110) and the goods-in states (96, 100) lie among
// these, together with 92 and 97, which the save loops use to close each case.
const QList<int> kSellStates = {88, 89, 90, 91, 92, 110};
const QList<int> kBuyStates = {93, 94, 95, 96, 97, 100};

// ---- Line and discount writes while the goods are out or in ---------------------------

TEST_F(WholeOrderTest, PlainLineAndDiscountWritesAreRefusedWhileGoodsAreOutOrIn)
{
    // One write on each kind of order, run from a freshly made order in every state.
    struct Write {
        const char* name;
        std::function<void(SellOrderInfo&)> sell;
        std::function<void(BuyOrderInfo&)> buy;
    };
    const QList<Write> writes = {
        {"add a line",
         [](SellOrderInfo& o) { auto l = NewLine<SellOrderItemInfo>("C", 1, 5); l.OrderId = o.OrderId; l.Idd = 3; OrderDao().AddSellOrderItem(l); },
         [](BuyOrderInfo& o) { auto l = NewLine<BuyOrderItemInfo>("C", 1, 5); l.OrderId = o.OrderId; l.Idd = 3; OrderDao().AddBuyOrderItem(l); }},
        {"change a line",
         [](SellOrderInfo& o) { auto l = o.Items[0]; l.ItemCount = 9; OrderDao().UpdateSellOrderItem(l); },
         [](BuyOrderInfo& o) { auto l = o.Items[0]; l.ItemCount = 9; OrderDao().UpdateBuyOrderItem(l); }},
        {"delete a line", [](SellOrderInfo& o) { OrderDao().DeleteSellOrderItem(o.Items[0].Id); },
         [](BuyOrderInfo& o) { OrderDao().DeleteBuyOrderItem(o.Items[0].Id); }},
        {"renumber", [](SellOrderInfo& o) { OrderDao().RenumberOrderItems(true, o.OrderId, o.Items[0].Id); },
         [](BuyOrderInfo& o) { OrderDao().RenumberOrderItems(false, o.OrderId, o.Items[0].Id); }},
        {"delete one line and renumber", [](SellOrderInfo& o) { OrderDao().DeleteOrderItem(true, o.OrderId, o.Items[0].Id); },
         [](BuyOrderInfo& o) { OrderDao().DeleteOrderItem(false, o.OrderId, o.Items[0].Id); }},
        {"delete every line", [](SellOrderInfo& o) { OrderDao().DeleteOrderItems(o.OrderId, true); },
         [](BuyOrderInfo& o) { OrderDao().DeleteOrderItems(o.OrderId, false); }},
        {"discount in the whole row", [](SellOrderInfo& o) { o.Discount += 5; OrderDao().UpdateSellOrder(o); },
         [](BuyOrderInfo& o) { o.Discount += 5; OrderDao().UpdateBuyOrder(o); }},
        {"other payment in the money", [](SellOrderInfo& o) { o.OtherPay += 5; OrderDao().UpdateSellOrderIncome(o); },
         [](BuyOrderInfo& o) { o.OtherPay += 5; OrderDao().UpdateBuyOrderPay(o); }},
    };
    // Gives every case its own order number, so orders from earlier cases never collide.
    int n = 0;
    for (const Write& w : writes) {
        for (int i = 0; i < kSellStates.size(); ++i) {
            const int state = kSellStates[i];
            SCOPED_TRACE(testing::Message() << w.name << ", sales order in " << state);
            SellOrderInfo o = SellOrderIn(QStringLiteral("XS-L%1").arg(++n), state);
            const QStringList before = Snapshot();
            const int version = o.RowVersion;
            // While goods are out, each write must throw a DbError naming the order and leave
            // every table as it was. Otherwise it must succeed.
            if (IsSellGoodsOut(state)) {
                try {
                    w.sell(o);
                    ADD_FAILURE() << "not refused";
                } catch (const DbError& e) {
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("订单"))) << e.Message().toStdString();
                }
                EXPECT_EQ(Snapshot(), before);
            } else {
                EXPECT_NO_THROW(w.sell(o));
                EXPECT_GT(Stored(o).RowVersion, version); // a copy read before is now stale
            }
            // Both the refused and the accepted paths must leave no transaction open on the shared
            // connection.
            EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
        }
        // Purchase refusals are checked only for the exception type and for no change to the
        // tables.
        for (const int state : kBuyStates) {
            SCOPED_TRACE(testing::Message() << w.name << ", purchase order in " << state);
            BuyOrderInfo o = BuyOrderIn(QStringLiteral("CG-L%1").arg(++n), state);
            const QStringList before = Snapshot();
            if (IsBuyGoodsIn(state)) {
                EXPECT_THROW(w.buy(o), DbError);
                EXPECT_EQ(Snapshot(), before);
            } else {
                EXPECT_NO_THROW(w.buy(o));
            }
        }
    }
    // One check after all writes covers every accepted write together with the stock the delivered
    // orders took.
    CheckBooks();
}

TEST_F(WholeOrderTest, DeletingALineRenumbersInOneTransaction)
{
    // Three lines A, B, C numbered 1 to 3, in state 88 so line writes are allowed.
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-D"), 1, 88, {{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}});
    OrderDao dao;
    // A temporary SQLite trigger that aborts every delete on SellOrderItem, so DeleteOrderItem
    // fails after it may already have renumbered.
    BaseDao().ExecSql(QStringLiteral("CREATE TEMP TRIGGER injected_failure BEFORE DELETE ON SellOrderItem "
                                     "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    const QStringList before = Snapshot();
    EXPECT_THROW(dao.DeleteOrderItem(true, o.OrderId, o.Items[1].Id), DbError);
    EXPECT_EQ(Snapshot(), before); // the renumbering went back with the failed delete
    BaseDao().ExecSql(QStringLiteral("DROP TRIGGER injected_failure"));
    // Without the trigger, deleting B returns 1 for the one line removed. A and C are then
    // renumbered 1 and 2.
    EXPECT_EQ(dao.DeleteOrderItem(true, o.OrderId, o.Items[1].Id), 1);
    const SellOrderInfo s = Stored(o);
    ASSERT_EQ(s.Items.size(), 2);
    EXPECT_EQ(s.Items[0].Idd, 1);
    EXPECT_EQ(s.Items[1].Idd, 2);
    EXPECT_EQ(s.Items[1].PdtCode, QStringLiteral("C"));
    // A real line Id under another order's number deletes nothing and returns 0.
    EXPECT_EQ(dao.DeleteOrderItem(true, QStringLiteral("XS-other"), s.Items[0].Id), 0); // not a line of that order
    EXPECT_EQ(Stored(o).Items.size(), 2);
}

// ---- Whole-order saves -----------------------------------------------------------------

// How the editor changes the lines of an opened order.
struct LineEdit {
    const char* name;
    std::function<void(QList<SellOrderItemInfo>&)> sell;
    std::function<void(QList<BuyOrderItemInfo>&)> buy;
};

const QList<LineEdit>& LineEdits()
{
    static const QList<LineEdit> edits = {
        {"line added",
         [](QList<SellOrderItemInfo>& l) {
             // The added line has no Id, OrderId or Idd; the save must insert it, number it and
             // write its Id back.
             SellOrderItemInfo n;
             n.PdtCode = "C";
             n.ItemCount = 4;
             n.ItemPrice = 6;
             l << n;
         },
         [](QList<BuyOrderItemInfo>& l) {
             BuyOrderItemInfo n;
             n.PdtCode = "C";
             n.ItemCount = 4;
             n.ItemPrice = 3;
             l << n;
         }},
        {"line removed", [](QList<SellOrderItemInfo>& l) { l.removeAt(0); }, [](QList<BuyOrderItemInfo>& l) { l.removeAt(0); }},
        {"count changed", [](QList<SellOrderItemInfo>& l) { l[1].ItemCount = 5; }, [](QList<BuyOrderItemInfo>& l) { l[1].ItemCount = 5; }},
        {"product changed", [](QList<SellOrderItemInfo>& l) { l[0].PdtCode = "C"; }, [](QList<BuyOrderItemInfo>& l) { l[0].PdtCode = "C"; }},
        {"price changed only", [](QList<SellOrderItemInfo>& l) { l[0].ItemPrice = 12; }, [](QList<BuyOrderItemInfo>& l) { l[0].ItemPrice = 12; }},
        {"nothing changed", [](QList<SellOrderItemInfo>&) {}, [](QList<BuyOrderItemInfo>&) {}},
    };
    return edits;
}

// 6 edits x 6 starting states x 6 target states = 216 saves, each from a fresh order, with the
// books checked after every save.
TEST_F(WholeOrderTest, SalesSavesInEveryStateKeepStockCostAndProfitConsistent)
{
    int n = 0;
    for (const LineEdit& e : LineEdits()) {
        for (const int from : kSellStates) {
            for (const int to : kSellStates) {
                SCOPED_TRACE(testing::Message() << e.name << ", " << from << " -> " << to);
                SellOrderInfo copy = SellOrderIn(QStringLiteral("XS-S%1").arg(++n), from);
                const SellOrderInfo opened = copy;
                e.sell(copy.Items);
                // The money is recomputed from the edited lines, for example "line added": 3x10 +
                // 2x10 + 4x6 = 74. AllIncome is set equal to it.
                copy.OrderPrice = 0;
                for (const SellOrderItemInfo& l : copy.Items)
                    copy.OrderPrice += l.ItemCount * l.ItemPrice;
                copy.AllIncome = copy.OrderPrice;
                copy.Rem = QStringLiteral("整单保存");
                const double month = MonthCost();
                // SaveSellOrder writes into `copy`; the checks below compare the stored order with
                // it.
                ASSERT_TRUE(OrderDao().SaveSellOrder(copy, to));
                const SellOrderInfo s = Stored(copy);
                EXPECT_EQ(s.SellState, to);
                EXPECT_EQ(s.Rem, QStringLiteral("整单保存"));
                // A save raises the version by exactly one, even when it also changes the state
                // and moves goods.
                EXPECT_EQ(s.RowVersion, opened.RowVersion + 1);
                // The save writes the new version and the Ids of new lines back into the caller's
                // copy, so the copy can be saved again.
                EXPECT_EQ(copy.RowVersion, s.RowVersion); // the record is what was stored
                ASSERT_EQ(s.Items.size(), copy.Items.size());
                for (int i = 0; i < s.Items.size(); ++i) {
                    // Lines are renumbered 1..n in list order, whatever numbering the edit left
                    // behind.
                    EXPECT_EQ(s.Items[i].Idd, i + 1);
                    EXPECT_EQ(s.Items[i].Id, copy.Items[i].Id);
                    EXPECT_EQ(s.Items[i].PdtCode, copy.Items[i].PdtCode);
                    EXPECT_NEAR(s.Items[i].ItemCount, copy.Items[i].ItemCount, kEps);
                }
                // Only a save without a state change is required to keep AllIncome as given; a
                // state change may recompute the money.
                if (from == to) // the money as the editor gave it
                    EXPECT_NEAR(s.AllIncome, copy.OrderPrice, kEps);
                // Saving into 92 leaves no cost and no actual income on the order.
                if (to == 92) {
                    EXPECT_NEAR(s.OrderCost, 0, kEps);
                    EXPECT_NEAR(s.ActuallyIncome, 0, kEps);
                }
                // When neither state has goods out, the month's value must not move. Other
                // combinations are left to CheckBooks.
                if (!IsSellGoodsOut(from) && !IsSellGoodsOut(to))
                    EXPECT_NEAR(MonthCost(), month, kEps); // no goods moved
                CheckBooks();
                // Stops at the first failing case, since later cases would build on wrong stock
                // and pile up follow-on failures.
                if (HasFailure())
                    return;
                // Back to the start for the next case: the order leaves the stock.
                SellOrderInfo done = s;
                // Uses the stored copy so its version is current and the state change is not
                // refused as stale.
                ASSERT_TRUE(OrderDao().SetSellState92(done));
            }
        }
    }
}

TEST_F(WholeOrderTest, SalesSaveMovesNoGoodsThatStayOutAsTheyAre)
{
    // Cost of 3 A at 4 plus 2 B at 7 = 26, taken when the goods left.
    SellOrderInfo copy = SellOrderIn(QStringLiteral("XS-K"), 91);
    EXPECT_NEAR(copy.OrderCost, 3 * 4 + 2 * 7, kEps);
    // Goods bought meanwhile at another price change the average; an order whose goods
    // stay out as they are keeps the cost they left at.
    SetStock(QStringLiteral("A"), QString(), 1, 40, 9);
    SyncMonthCost();
    const double month = MonthCost();
    // Only the price changes, so the goods stay out and nothing is returned and taken again.
    copy.Items[0].ItemPrice = 11; // the price, not the goods
    copy.OrderPrice = 3 * 11 + 2 * 10;
    copy.AllIncome = copy.ActuallyIncome = copy.OrderPrice;
    ASSERT_TRUE(OrderDao().SaveSellOrder(copy, 91));
    const SellOrderInfo s = Stored(copy);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 40, kEps);
    // Cost stays 26. Profit is 3 x (11 - 4) + 2 x (10 - 7) = 27, and ActuallyIncome is 3x11 + 2x10
    // = 53.
    EXPECT_NEAR(s.OrderCost, 26, kEps);
    EXPECT_NEAR(s.OrderProfit, 3 * 7 + 2 * 3, kEps);
    EXPECT_NEAR(s.Items[0].ItemCost, 4, kEps);
    EXPECT_NEAR(s.ActuallyIncome, 53, kEps);
    EXPECT_NEAR(MonthCost(), month, kEps);
}

// The goods go back to warehouse 1 (A and B both return to 20), and 3 A leave warehouse 2 at its
// cost 5, so the cost is 15.
TEST_F(WholeOrderTest, SalesSaveToAnotherWarehouseMovesTheGoodsThere)
{
    SellOrderInfo copy = SellOrderIn(QStringLiteral("XS-W"), 90);
    copy.WarehouseId = w2;
    copy.Items.removeAt(1); // warehouse 2 holds only A
    ASSERT_TRUE(OrderDao().SaveSellOrder(copy, 90));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 20, kEps);
    EXPECT_NEAR(GetStock("B", QString(), 1).count, 20, kEps);
    EXPECT_NEAR(GetStock("A", QString(), w2).count, 17, kEps);
    EXPECT_NEAR(Stored(copy).OrderCost, 15, kEps);
    CheckBooks();
}

// An order with Id 0 is inserted and brought to the target state in one save. The advance, actual
// income and should-income follow the target.
TEST_F(WholeOrderTest, NewSalesOrderIsInsertedAndMovedInOneStep)
{
    struct Case {
        int target;
        double actually, should, pre, stockA;
    };
    // AllIncome 50 (A x3 + B x2 at 10), advance 30.
    const QList<Case> cases = {
        {88, 0, 0, 30, 20}, {89, 0, 0, 30, 20}, {90, 30, 20, 0, 17},
        {110, 30, 20, 0, 14}, {91, 50, 0, 30, 11}, {92, 0, 0, 0, 11},
    };
    OrderDao dao;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SellOrderInfo o;
        o.OrderId = QStringLiteral("XS-N%1").arg(++n);
        o.OrderDate = QDateTime::currentDateTime();
        o.WarehouseId = 1;
        o.State = 98;
        o.SellState = 88;
        o.AllIncome = o.OrderPrice = 50;
        o.PreIncome = 30;
        // The stored cost is 26 or 0 whatever the copy says.
        o.OrderCost = 999; // not the editor's to set
        o.Items = {NewLine<SellOrderItemInfo>("A", 3, 10), NewLine<SellOrderItemInfo>("B", 2, 10)};
        // Lines left under the number by an earlier window are replaced.
        SellOrderItemInfo stray = NewLine<SellOrderItemInfo>("C", 7, 1);
        stray.OrderId = o.OrderId;
        dao.AddSellOrderItem(stray);
        ASSERT_TRUE(dao.SaveSellOrder(o, c.target));
        // The new Id is written back into the caller's copy.
        EXPECT_GT(o.Id, 0);
        const SellOrderInfo s = Stored(o);
        EXPECT_EQ(s.SellState, c.target);
        EXPECT_EQ(s.Items.size(), 2);
        EXPECT_NEAR(s.ActuallyIncome, c.actually, kEps);
        EXPECT_NEAR(s.ShouldIncome, c.should, kEps);
        EXPECT_NEAR(s.PreIncome, c.pre, kEps);
        EXPECT_NEAR(s.OrderCost, IsSellGoodsOut(c.target) ? 26 : 0, kEps);
        EXPECT_NEAR(GetStock("A", QString(), 1).count, c.stockA, kEps);
        // The same new copy saved again is refused.
        SellOrderInfo again = o;
        again.Id = 0;
        again.SellState = 88;
        EXPECT_THROW(dao.SaveSellOrder(again, c.target), DbError);
        CheckBooks();
    }
    // Short stock: false, and nothing stored (the stray lines stay as they were).
    SellOrderInfo big;
    big.OrderId = QStringLiteral("XS-BIG");
    big.OrderDate = QDateTime::currentDateTime();
    big.WarehouseId = 1;
    big.State = 98;
    big.SellState = 88;
    big.Items = {NewLine<SellOrderItemInfo>("B", 500, 1)};
    SellOrderItemInfo stray = NewLine<SellOrderItemInfo>("C", 7, 1);
    stray.OrderId = big.OrderId;
    dao.AddSellOrderItem(stray);
    const QStringList before = Snapshot();
    EXPECT_FALSE(dao.SaveSellOrder(big, 91));
    // The caller's copy keeps Id 0, so a false return leaves it as it was.
    EXPECT_EQ(big.Id, 0);
    EXPECT_EQ(Snapshot(), before);
    // A new order cannot be entered in a goods state: it is saved, then moved.
    big.SellState = 90;
    EXPECT_THROW(dao.SaveSellOrder(big, 90), DbError);
    EXPECT_EQ(Snapshot(), before);
}

// Same 216-case sweep for purchases. The stock value must change by exactly this order's AllPay,
// moved in or out.
TEST_F(WholeOrderTest, PurchaseSavesInEveryStateKeepStockAndValueConsistent)
{
    int n = 0;
    for (const LineEdit& e : LineEdits()) {
        for (const int from : kBuyStates) {
            for (const int to : kBuyStates) {
                SCOPED_TRACE(testing::Message() << e.name << ", " << from << " -> " << to);
                BuyOrderInfo copy = BuyOrderIn(QStringLiteral("CG-S%1").arg(++n), from);
                const BuyOrderInfo opened = copy;
                e.buy(copy.Items);
                copy.OrderPrice = 0;
                for (const BuyOrderItemInfo& l : copy.Items)
                    copy.OrderPrice += l.ItemCount * l.ItemPrice;
                // OtherPay is set to 16 against the stored 10, so the value taken into stock must
                // follow the new extra cost. For example "line added": 50 + 40 + 4x3 - 4 + 16 =
                // 114.
                copy.OtherPay = 16; // the extra cost changes with the lines
                copy.AllPay = copy.OrderPrice - copy.Discount + copy.OtherPay;
                const double valueBefore = TotalStockValue();
                OrderDao().SaveBuyOrder(copy, to);
                const BuyOrderInfo s = Stored(copy);
                EXPECT_EQ(s.BuyState, to);
                EXPECT_EQ(s.RowVersion, opened.RowVersion + 1);
                ASSERT_EQ(s.Items.size(), copy.Items.size());
                EXPECT_NEAR(s.OtherPay, 16, kEps);
                // The stock holds exactly this order's goods at their cost with the extra
                // cost spread over them, or none of them.
                const double openedValue = IsBuyGoodsIn(from) ? 96 : 0;
                const double value = IsBuyGoodsIn(to) ? copy.AllPay : 0;
                EXPECT_NEAR(TotalStockValue() - valueBefore, value - openedValue, 1e-6);
                CheckBooks();
                if (HasFailure())
                    return;
                BuyOrderInfo done = s;
                // Closes the case on the stored copy so its version is current.
                OrderDao().SetBuyState97(done);
            }
        }
    }
}

// ---- The exchange of a delivered order ---------------------------------------------------

TEST_F(WholeOrderTest, RefusedOrFailedExchangeLeavesRowLinesAndStockAsBefore)
{
    // Sizes of one product at the same cost: an exchange of size M (1:2) for size S (1:1)
    // costs the same, so only the goods tell the two copies apart.
    AddProduct(QStringLiteral("Z"));
    // Style group 1 with values 1 (S) and 2 (M), bound to Z; the style strings "1:1" and "1:2"
    // name S and M.
    AddStyleGroup(1, QStringLiteral("尺码"), {{1, QStringLiteral("S")}, {2, QStringLiteral("M")}});
    BindStyles(QStringLiteral("Z"), {1});
    SetStock(QStringLiteral("Z"), QStringLiteral("1:1"), 1, 5, 4);
    SetStock(QStringLiteral("Z"), QStringLiteral("1:2"), 1, 5, 4);
    SyncMonthCost();
    // Taken again because Z's stock was added after SetUp's baseline.
    baseline = StockCounts();

    struct Case {
        const char* name;
        // Text placed after CREATE TEMP TRIGGER's name, so it picks the table, the event and an
        // optional WHEN.
        const char* trigger;                                           // made before the exchange, dropped after
        std::function<void(SellOrderInfo& opened, SellOrderInfo& edited)> prepare; // the editor's part
        // stale means the refusal must begin with the stale-copy message. shortStock means a false
        // return instead of an exception.
        bool stale;
        bool shortStock;
    };
    auto sizeLine = [](const QString& size) {
        SellOrderItemInfo l = NewLine<SellOrderItemInfo>("Z", 1, 10);
        l.PdtStyleString = size;
        return l;
    };
    // Four cases are refused before any write (short stock, or one of three kinds of stale copy).
    // Four fail inside the exchange at one step each, and all of these must roll back.
    const QList<Case> cases = {
        {"new goods short", nullptr,
         [&](SellOrderInfo&, SellOrderInfo& e) { e.Items = {NewLine<SellOrderItemInfo>("B", 21, 10)}; }, false, true},
        {"a size exchange of equal cost made meanwhile from another copy", nullptr,
         [&](SellOrderInfo& opened, SellOrderInfo& e) {
             SellOrderInfo other = opened, otherEdited = opened;
             otherEdited.Items = {sizeLine("1:2")};
             ASSERT_TRUE(OrderDao().ChangeDeliveredSellOrder(other, otherEdited));
             e.Items = {sizeLine("1:2")};
         },
         true, false},
        {"the state changed meanwhile", nullptr,
         [&](SellOrderInfo& opened, SellOrderInfo& e) {
             SellOrderInfo other = opened;
             ASSERT_TRUE(OrderDao().SetSellState91(other));
             e.Items = {sizeLine("1:2")};
         },
         true, false},
        {"the copy's lines are not the stored goods", nullptr,
         [&](SellOrderInfo& opened, SellOrderInfo& e) {
             // Only the opened copy's lines change. Both sizes cost 4, so a check of cost alone
             // would not see that the copy does not match the stored goods.
             opened.Items = {sizeLine("1:2")}; // same cost, other goods
             e.Items = {sizeLine("1:2")};
         },
         true, false},
        {"the new lines fail to be stored", "BEFORE INSERT ON SellOrderItem",
         [&](SellOrderInfo&, SellOrderInfo& e) { e.Items = {sizeLine("1:2")}; }, false, false},
        {"the new goods fail to leave", "BEFORE UPDATE ON PdtCount WHEN old.PdtStyleString='1:2'",
         [&](SellOrderInfo&, SellOrderInfo& e) { e.Items = {sizeLine("1:2")}; }, false, false},
        {"the month's value fails", "BEFORE UPDATE ON PdtCost",
         [&](SellOrderInfo&, SellOrderInfo& e) { e.Items = {sizeLine("1:2")}; }, false, false},
        {"the row fails", "BEFORE UPDATE ON SellOrders",
         [&](SellOrderInfo&, SellOrderInfo& e) { e.Items = {sizeLine("1:2")}; }, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own order of one Z in size S, delivered in 90.
        SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-X%1").arg(++n), 1, 88, {{"Z", 1, 10, "1:1"}});
        ASSERT_TRUE(OrderDao().SetSellState90(o));
        SellOrderInfo opened = Stored(o);
        SellOrderInfo edited = opened;
        edited.Rem = QStringLiteral("换货");
        // Both copies are passed by reference; some cases also change the opened copy or write
        // through another copy first.
        c.prepare(opened, edited);
        BaseDao base;
        if (c.trigger)
            base.ExecSql(QStringLiteral("CREATE TEMP TRIGGER injected_failure ") + QString::fromLatin1(c.trigger)
                         + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
        const QStringList before = Snapshot();
        // Kept to check that the failed exchange does not write a new version into the caller's
        // opened copy.
        const SellOrderInfo openedBefore = opened;
        if (c.shortStock) {
            EXPECT_FALSE(OrderDao().ChangeDeliveredSellOrder(opened, edited));
        } else {
            try {
                OrderDao().ChangeDeliveredSellOrder(opened, edited);
                ADD_FAILURE() << "not refused";
            } catch (const DbError& e) {
                if (c.stale)
                    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("订单已被修改"))) << e.Message().toStdString();
                else
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("injected failure"))) << e.Message().toStdString();
            }
        }
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(opened.RowVersion, openedBefore.RowVersion); // the records stay as they were
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
        if (c.trigger)
            base.ExecSql(QStringLiteral("DROP TRIGGER injected_failure"));
        CheckBooks();
        // A later return puts back exactly what left.
        SellOrderInfo back = Stored(o);
        ASSERT_TRUE(OrderDao().SetSellState92(back));
        CheckBooks();
        if (HasFailure())
            return;
    }
    // After every case has returned its order, both sizes are back at 5, including after the
    // exchange from the other copy.
    EXPECT_NEAR(GetStock("Z", QStringLiteral("1:1"), 1).count, 5, kEps);
    EXPECT_NEAR(GetStock("Z", QStringLiteral("1:2"), 1).count, 5, kEps);
}

// ---- Rows a save writes ---------------------------------------------------------------

// Counts the rows written to the order and stock tables, by table and kind ("SellOrderItem
// insert"), through temporary triggers on the test's connection; "text" counts the order
// row writes that reach the order list's text index (number, buyer, nickname).
class WriteLog {
public:
    // One AFTER trigger per table and per operation (5 x 3). Each writes "table op", for example
    // "SellOrderItem insert". main. points the temporary triggers at the real tables.
    WriteLog()
    {
        BaseDao dao;
        dao.ExecSql(QStringLiteral("CREATE TEMP TABLE WriteLog (What TEXT)"));
        for (const char* table : {"SellOrders", "SellOrderItem", "BuyOrders", "BuyOrderItem", "PdtCount"})
            for (const char* op : {"insert", "update", "delete"})
                dao.ExecSql(QStringLiteral("CREATE TEMP TRIGGER WriteLog_%1_%2 AFTER %2 ON main.%1 "
                                           "BEGIN INSERT INTO WriteLog VALUES ('%1 %2'); END")
                                .arg(QLatin1String(table), QLatin1String(op)));
        // UPDATE OF fires when the statement's SET names one of these columns, whatever the
        // values. A count of 1 therefore shows the save named these columns only when one of them
        // changed.
        dao.ExecSql(QStringLiteral("CREATE TEMP TRIGGER WriteLog_text AFTER UPDATE OF OrderId, InitOrderId, UserName, "
                                   "NickName ON main.SellOrders BEGIN INSERT INTO WriteLog VALUES ('text'); END"));
    }
    ~WriteLog() { BaseDao().ExecSql(QStringLiteral("DROP TABLE temp.WriteLog")); }
    // Called right before each save, so the counts belong to that save alone.
    void Clear() { BaseDao().ExecSql(QStringLiteral("DELETE FROM WriteLog")); }
    // Counts by text. QMap keeps them sorted by key, so Describe gives the same string for equal
    // counts.
    QMap<QString, int> Counts() const
    {
        QMap<QString, int> r;
        QSqlQuery q = BaseDao().SelectNew(QStringLiteral("SELECT What, COUNT(*) FROM WriteLog GROUP BY What"));
        while (q.next())
            r[q.value(0).toString()] = q.value(1).toInt();
        return r;
    }
};

// "key: n" pairs joined by ", "; an empty map gives an empty string. Comparing strings prints both
// lists readably on failure.
QString Describe(const QMap<QString, int>& counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

// Line Ids in list order, used to tell lines kept in place from lines deleted and inserted again.
template <class Line> QList<int> LineIds(const QList<Line>& lines)
{
    QList<int> ids;
    for (const Line& l : lines)
        ids << l.Id;
    return ids;
}

TEST_F(WholeOrderTest, SavesWriteOnlyTheRowsThatChange)
{
    using Counts = QMap<QString, int>;
    struct SellCase {
        const char* name;
        int from, to;
        std::function<void(SellOrderInfo&)> edit;
        Counts written;
    };
    // A generic no-op that converts to both the sales and the purchase edit function.
    const auto none = [](auto&) {};
    // Worked rows: 88 to 90 writes each line's cost (2 line updates) and 2 stock rows. 91 to 88
    // returns the goods through 2 stock updates without touching the lines. A change to any line,
    // even a remark, deletes and inserts both lines.
    const QList<SellCase> sellCases = {
        {"88 to 89", 88, 89, none, {{"SellOrders update", 1}}},
        {"88 to 90: the goods leave at their cost", 88, 90, none,
         {{"SellOrders update", 1}, {"SellOrderItem update", 2}, {"PdtCount update", 2}}},
        {"90 to 91: the goods stay out", 90, 91, none, {{"SellOrders update", 1}}},
        {"91 to 88: the goods come back", 91, 88, none, {{"SellOrders update", 1}, {"PdtCount update", 2}}},
        {"nothing changed", 90, 90, none, {}},
        {"a remark", 88, 88, [](SellOrderInfo& o) { o.Rem = QStringLiteral("备注"); }, {{"SellOrders update", 1}}},
        {"the buyer", 88, 88, [](SellOrderInfo& o) { o.UserName = QStringLiteral("李四"); },
         {{"SellOrders update", 1}, {"text", 1}}},
        {"a line's remark", 90, 90, [](SellOrderInfo& o) { o.Items[1].Rem = QStringLiteral("加急"); },
         {{"SellOrders update", 1}, {"SellOrderItem delete", 2}, {"SellOrderItem insert", 2}}},
        {"a line's quantity", 88, 88, [](SellOrderInfo& o) { o.Items[1].ItemCount = 1; },
         {{"SellOrders update", 1}, {"SellOrderItem delete", 2}, {"SellOrderItem insert", 2}}},
    };
    WriteLog log;
    int n = 0;
    for (const SellCase& c : sellCases) {
        SCOPED_TRACE(c.name);
        SellOrderInfo copy = SellOrderIn(QStringLiteral("XS-R%1").arg(++n), c.from);
        const SellOrderInfo opened = copy;
        c.edit(copy);
        copy.OrderPrice = 0;
        for (const SellOrderItemInfo& l : copy.Items)
            copy.OrderPrice += l.ItemCount * l.ItemPrice;
        // Money is recomputed the same way as stored, so an unedited copy carries equal values and
        // the save finds nothing to write.
        copy.AllIncome = copy.OrderPrice - copy.Discount - copy.OtherPay;
        log.Clear();
        ASSERT_TRUE(OrderDao().SaveSellOrder(copy, c.to));
        EXPECT_EQ(Describe(log.Counts()), Describe(c.written));
        const SellOrderInfo s = Stored(copy);
        EXPECT_EQ(s.SellState, c.to);
        // A save with nothing to write also leaves the version unchanged.
        EXPECT_EQ(s.RowVersion, opened.RowVersion + (c.written.isEmpty() ? 0 : 1));
        EXPECT_EQ(copy.RowVersion, s.RowVersion);
        EXPECT_EQ(LineIds(copy.Items), LineIds(s.Items));
        // Line Ids change exactly when the lines were inserted again.
        EXPECT_EQ(LineIds(s.Items) == LineIds(opened.Items), !c.written.contains(QStringLiteral("SellOrderItem insert")));
        CheckBooks();
    }

    struct BuyCase {
        const char* name;
        int from, to;
        std::function<void(BuyOrderInfo&)> edit;
        Counts written;
    };
    const QList<BuyCase> buyCases = {
        {"93 to 94", 93, 94, none, {{"BuyOrders update", 1}}},
        {"93 to 96: the goods come in", 93, 96, none, {{"BuyOrders update", 1}, {"PdtCount update", 2}}},
        {"96 to 100: the goods stay in", 96, 100, none, {{"BuyOrders update", 1}}},
        {"nothing changed", 96, 96, none, {}},
        {"a line's price", 93, 93, [](BuyOrderInfo& o) { o.Items[0].ItemPrice = 11; },
         {{"BuyOrders update", 1}, {"BuyOrderItem delete", 2}, {"BuyOrderItem insert", 2}}},
    };
    for (const BuyCase& c : buyCases) {
        SCOPED_TRACE(c.name);
        BuyOrderInfo copy = BuyOrderIn(QStringLiteral("CG-R%1").arg(++n), c.from);
        const BuyOrderInfo opened = copy;
        c.edit(copy);
        copy.OrderPrice = 0;
        for (const BuyOrderItemInfo& l : copy.Items)
            copy.OrderPrice += l.ItemCount * l.ItemPrice;
        // Purchase money adds OtherPay where sales money subtracts it.
        copy.AllPay = copy.OrderPrice - copy.Discount + copy.OtherPay;
        log.Clear();
        OrderDao().SaveBuyOrder(copy, c.to);
        EXPECT_EQ(Describe(log.Counts()), Describe(c.written));
        const BuyOrderInfo s = Stored(copy);
        EXPECT_EQ(s.BuyState, c.to);
        EXPECT_EQ(s.RowVersion, opened.RowVersion + (c.written.isEmpty() ? 0 : 1));
        EXPECT_EQ(LineIds(copy.Items), LineIds(s.Items));
        CheckBooks();
    }
}

// ---- Two copies of one order ----------------------------------------------------------

TEST_F(WholeOrderTest, TheSecondOfTwoCopiesSavedInTurnIsRefused)
{
    // The same write made from two copies of one stored version: the first must succeed, and the
    // second must be refused with the stale-copy message and write nothing.
    struct Case {
        const char* name;
        int state;
        std::function<void(SellOrderInfo&)> sell; // the write each window makes from its copy
        std::function<void(BuyOrderInfo&)> buy;
    };
    const QList<Case> cases = {
        {"whole save, not delivered", 88, [](SellOrderInfo& o) { o.Items[0].ItemCount += 1; OrderDao().SaveSellOrder(o, 88); },
         [](BuyOrderInfo& o) { o.Items[0].ItemCount += 1; OrderDao().SaveBuyOrder(o, 93); }},
        {"whole save, delivered", 90, [](SellOrderInfo& o) { o.Items[0].ItemCount += 1; OrderDao().SaveSellOrder(o, 90); },
         [](BuyOrderInfo& o) { o.Items[0].ItemCount += 1; OrderDao().SaveBuyOrder(o, 96); }},
        {"whole save with a state change", 89, [](SellOrderInfo& o) { OrderDao().SaveSellOrder(o, 91); },
         [](BuyOrderInfo& o) { OrderDao().SaveBuyOrder(o, 100); }},
        {"whole row", 88, [](SellOrderInfo& o) { o.Rem = "x"; OrderDao().UpdateSellOrder(o); },
         [](BuyOrderInfo& o) { o.Rem = "x"; OrderDao().UpdateBuyOrder(o); }},
        {"money", 89, [](SellOrderInfo& o) { o.PreIncome = 1; OrderDao().UpdateSellOrderIncome(o); },
         [](BuyOrderInfo& o) { o.PrePay = 1; OrderDao().UpdateBuyOrderPay(o); }},
        {"exchange", 91,
         [](SellOrderInfo& o) { SellOrderInfo e = o; e.Items[0].ItemCount += 1; OrderDao().ChangeDeliveredSellOrder(o, e); },
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SellOrderInfo o = SellOrderIn(QStringLiteral("XS-C%1").arg(++n), c.state);
        // Return values of the first write are not checked; the point is that it raises the
        // version that the second copy still holds.
        SellOrderInfo first = o, second = o;
        c.sell(first);
        const QStringList before = Snapshot();
        try {
            c.sell(second);
            ADD_FAILURE() << "the second copy was saved";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("订单已被修改"))) << e.Message().toStdString();
        }
        EXPECT_EQ(Snapshot(), before);
        if (c.buy) {
            // The purchase runs in 96 when the sale is delivered (90), and in 93 otherwise.
            const BuyOrderInfo b = BuyOrderIn(QStringLiteral("CG-C%1").arg(n), c.state == 90 ? 96 : 93);
            BuyOrderInfo bFirst = b, bSecond = b;
            c.buy(bFirst);
            const QStringList buyBefore = Snapshot();
            try {
                c.buy(bSecond);
                ADD_FAILURE() << "the second purchase copy was saved";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("订单已被修改"))) << e.Message().toStdString();
            }
            EXPECT_EQ(Snapshot(), buyBefore);
        }
    }
    CheckBooks();
}

// A write of an order row that does not raise the version itself - a client's new name
// written onto its orders, a plain statement - raises it all the same: a window's older
// copy saved afterwards is refused instead of writing the old name back.
TEST_F(WholeOrderTest, EveryWriteOfAnOrderRowRaisesItsVersion)
{
    ClientInfo client;
    client.ClientName = QStringLiteral("张三");
    // AddClient's return value is taken as the client's Id.
    client.Id = ClientDao().AddClient(client);
    const SellOrderInfo o = SellOrderIn(QStringLiteral("XS-R1"), 88);
    {
        // Links the order to the client, so the rename below reaches it.
        SellOrderInfo mine = o;
        mine.ClientId = client.Id;
        mine.UserName = client.ClientName;
        OrderDao().SaveSellOrder(mine, 88);
    }
    const SellOrderInfo copy = Stored(o); // an editor's copy
    client.ClientName = QStringLiteral("李四");
    ClientDao().UpdateClient(client);
    EXPECT_EQ(Stored(o).UserName, QStringLiteral("李四"));
    // The rename writes the new name onto the order and raises its version by exactly one.
    EXPECT_EQ(Stored(o).RowVersion, copy.RowVersion + 1);
    SellOrderInfo old = copy;
    old.Rem = QStringLiteral("编辑器里改的备注");
    const QStringList before = Snapshot();
    try {
        OrderDao().SaveSellOrder(old, 88);
        ADD_FAILURE() << "the copy from before the rename was saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("订单已被修改"))) << e.Message().toStdString();
    }
    // The refusal leaves the tables as they were, so the renamed buyer stays.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Stored(o).UserName, QStringLiteral("李四"));

    // Any statement: raised by one, also when it raises the version itself.
    const BuyOrderInfo b = BuyOrderIn(QStringLiteral("CG-R1"), 93);
    struct Case {
        const char* table;
        qint64 id;
        const char* set;
    };
    // A plain SET and one that also raises RowVersion itself, on both order tables.
    const QList<Case> cases = {
        {"SellOrders", o.Id, "Rem = 'a'"},
        {"SellOrders", o.Id, "NickName = 'b', RowVersion = RowVersion + 1"},
        {"BuyOrders", b.Id, "Rem = 'a'"},
        {"BuyOrders", b.Id, "Rem = 'c', RowVersion = RowVersion + 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const QString version = QStringLiteral("SELECT RowVersion FROM %1 WHERE Id = ?").arg(QLatin1String(c.table));
        const qint64 was = BaseDao().Scalar(version, {c.id}).toLongLong();
        BaseDao().ExecSql(QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?").arg(QLatin1String(c.table), QLatin1String(c.set)),
                          {c.id});
        // Exactly one higher either way, so a statement that raises the version itself is not
        // raised twice.
        EXPECT_EQ(BaseDao().Scalar(version, {c.id}).toLongLong(), was + 1);
    }
}

// ---- Lines naming a product that is gone ------------------------------------------------

// An editor opened before a tree save removed a product (or made it a category) still
// holds a line of it: every save that stores such a line refuses, naming the line and the
// product, and writes nothing. Lines the stored order already has are left alone, so an
// order whose product went another way can still be closed.
TEST_F(WholeOrderTest, SavesRefuseLinesNamingAProductThatIsGone)
{
    // Becomes a category later in the test.
    AddProduct(QStringLiteral("KIND"));
    const auto gone = [](const QString& style = QString()) {
        // The style name is what the refusal shows in parentheses after the code.
        auto l = NewLine<SellOrderItemInfo>("GONE", 2, 10);
        l.PdtStyleStringName = style;
        return l;
    };
    const auto goneBuy = [] { return NewLine<BuyOrderItemInfo>("GONE", 2, 10); };
    const auto newSale = [](const QString& no, const QList<SellOrderItemInfo>& lines) {
        SellOrderInfo o;
        o.OrderId = no;
        o.OrderDate = QDateTime::currentDateTime();
        o.WarehouseId = 1;
        o.State = 98;
        o.SellState = 88;
        o.AllIncome = o.OrderPrice = 30;
        o.Items = lines;
        return o;
    };
    const auto newPurchase = [](const QString& no, const QList<BuyOrderItemInfo>& lines) {
        BuyOrderInfo o;
        o.OrderId = no;
        o.OrderDate = QDateTime::currentDateTime();
        o.WarehouseId = 1;
        o.BuyState = 93;
        o.AllPay = o.OrderPrice = 30;
        o.Items = lines;
        return o;
    };
    // Each case builds or opens its copy while GONE still exists and defers the save until after
    // it is removed.
    struct Case {
        const char* name;
        // Reads the order into an editor's copy (before the product goes) and returns the
        // save to try afterwards.
        std::function<std::function<void()>()> open;
        // Part of the refusal text: the 1-based line number and the code as the line spells it.
        const char* said; // what the refusal names
    };
    // Captured by reference, so each case takes its number when opened.
    int n = 0;
    const QList<Case> cases = {
        {"new sale", [&] {
             // shared_ptr keeps the copy alive inside the returned save closure after open
             // returns.
             auto o = std::make_shared<SellOrderInfo>(newSale(QStringLiteral("XS-G%1").arg(++n),
                                                              {NewLine<SellOrderItemInfo>("A", 1, 10), gone()}));
             return std::function<void()>([o] { OrderDao().SaveSellOrder(*o, 88); });
         }, "第2行的商品\"GONE\""},
        {"new sale saved shipped", [&] {
             auto o = std::make_shared<SellOrderInfo>(newSale(QStringLiteral("XS-G%1").arg(++n), {gone(QStringLiteral("颜色:红色"))}));
             return std::function<void()>([o] { OrderDao().SaveSellOrder(*o, 90); });
         }, "第1行的商品\"GONE\"(颜色:红色)"},
        {"opened sale, line added", [&] {
             auto o = std::make_shared<SellOrderInfo>(SellOrderIn(QStringLiteral("XS-G%1").arg(++n), 88));
             o->Items << gone();
             return std::function<void()>([o] { OrderDao().SaveSellOrder(*o, 88); });
         }, "第3行的商品\"GONE\""},
        {"opened sale, line added, state changed", [&] {
             auto o = std::make_shared<SellOrderInfo>(SellOrderIn(QStringLiteral("XS-G%1").arg(++n), 88));
             o->Items << gone();
             return std::function<void()>([o] { OrderDao().SaveSellOrder(*o, 89); });
         }, "第3行的商品\"GONE\""},
        {"opened sale, line changed to it, shipped", [&] {
             auto o = std::make_shared<SellOrderInfo>(SellOrderIn(QStringLiteral("XS-G%1").arg(++n), 88));
             // Lower case still matches GONE, and the refusal repeats the code as the line wrote
             // it.
             o->Items[0].PdtCode = QStringLiteral("gone"); // codes compare without case
             return std::function<void()>([o] { OrderDao().SaveSellOrder(*o, 90); });
         }, "第1行的商品\"gone\""},
        {"exchange of a delivered sale", [&] {
             auto opened = std::make_shared<SellOrderInfo>(SellOrderIn(QStringLiteral("XS-G%1").arg(++n), 90));
             auto edited = std::make_shared<SellOrderInfo>(*opened);
             edited->Items = {opened->Items[0], gone()};
             return std::function<void()>([opened, edited] { OrderDao().ChangeDeliveredSellOrder(*opened, *edited); });
         }, "第2行的商品\"GONE\""},
        {"new purchase", [&] {
             auto o = std::make_shared<BuyOrderInfo>(newPurchase(QStringLiteral("CG-G%1").arg(++n),
                                                                 {NewLine<BuyOrderItemInfo>("A", 1, 10), goneBuy()}));
             return std::function<void()>([o] { OrderDao().SaveBuyOrder(*o, 93); });
         }, "第2行的商品\"GONE\""},
        {"new purchase saved received", [&] {
             auto o = std::make_shared<BuyOrderInfo>(newPurchase(QStringLiteral("CG-G%1").arg(++n), {goneBuy()}));
             return std::function<void()>([o] { OrderDao().SaveBuyOrder(*o, 96); });
         }, "第1行的商品\"GONE\""},
        {"opened purchase, line added", [&] {
             auto o = std::make_shared<BuyOrderInfo>(BuyOrderIn(QStringLiteral("CG-G%1").arg(++n), 93));
             o->Items << goneBuy();
             return std::function<void()>([o] { OrderDao().SaveBuyOrder(*o, 93); });
         }, "第3行的商品\"GONE\""},
        {"opened purchase, line added, state changed", [&] {
             auto o = std::make_shared<BuyOrderInfo>(BuyOrderIn(QStringLiteral("CG-G%1").arg(++n), 93));
             o->Items << goneBuy();
             return std::function<void()>([o] { OrderDao().SaveBuyOrder(*o, 95); });
         }, "第3行的商品\"GONE\""},
        {"opened purchase, line added, received", [&] {
             auto o = std::make_shared<BuyOrderInfo>(BuyOrderIn(QStringLiteral("CG-G%1").arg(++n), 94));
             o->Items << goneBuy();
             return std::function<void()>([o] { OrderDao().SaveBuyOrder(*o, 100); });
         }, "第3行的商品\"GONE\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores GONE because the previous case deleted it.
        AddProduct(QStringLiteral("GONE")); // back for the next editor
        const std::function<void()> save = c.open();
        // The tree save of another workstation removes it.
        BaseDao().ExecSql(QStringLiteral("DELETE FROM ProductDefine WHERE PdtCode = 'GONE'"));
        const QStringList before = Snapshot();
        try {
            save();
            ADD_FAILURE() << "saved";
        } catch (const AppError& e) { // a stock move's refusal too: the refusal must come first
            // Catching AppError also catches a stock refusal, so these checks prove the
            // missing-product refusal came before any stock move.
            EXPECT_TRUE(e.UserText().contains(QString::fromUtf8(c.said))) << e.UserText().toStdString();
            EXPECT_TRUE(e.UserText().contains(QStringLiteral("已不在商品库中"))) << e.UserText().toStdString();
        }
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
    }

    // A product made a category, and two gone lines in one order: each named.
    BaseDao().ExecSql(QStringLiteral("UPDATE ProductDefine SET SortFlg = 1 WHERE PdtCode = 'KIND'"));
    SellOrderInfo both = newSale(QStringLiteral("XS-G-BOTH"), {NewLine<SellOrderItemInfo>("KIND", 1, 1),
                                                               NewLine<SellOrderItemInfo>("A", 1, 1), gone()});
    const QStringList before = Snapshot();
    try {
        OrderDao().SaveSellOrder(both, 88);
        ADD_FAILURE() << "saved";
    } catch (const DbError& e) {
        // Both bad lines are named in one message; A, which exists, is not named.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("第1行的商品\"KIND\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("第3行的商品\"GONE\""))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("\"A\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(both.Id, 0) << "the caller's copy stays as it was";
    EXPECT_EQ(both.Items.size(), 3);

    // An order that already holds a line of a product gone another way is still saved
    // and closed: only lines the save adds are looked up.
    AddProduct(QStringLiteral("OLD"));
    // Stored while OLD still exists, so its line is already part of the order.
    SellOrderInfo old = MakeSellOrder(QStringLiteral("XS-G-OLD"), 1, 88, {{"OLD", 1, 5}, {"A", 1, 5}});
    BaseDao().ExecSql(QStringLiteral("DELETE FROM ProductDefine WHERE PdtCode = 'OLD'"));
    old.Rem = QStringLiteral("买家取消");
    // The save keeps the OLD line as stored and only changes the remark and state, so no lookup
    // refuses it.
    EXPECT_TRUE(OrderDao().SaveSellOrder(old, 92));
    EXPECT_EQ(Stored(old).SellState, 92);
    CheckBooks();
}

} // namespace
