// The sales and purchase state machines: every transition with its stock, stock value and
// money, the stock check, repeated and stale moves, the exchange, the till, and rollback.
#include "core/BaseDao.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "core/Utils.h"
#include "products/PdtStockDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"

#include <cmath>
#include <functional>
#include <numeric>

namespace {

constexpr double kEps = 1e-9;

class StateMachineTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        w2 = AddWarehouse(QStringLiteral("二号仓"));
    }
    int w2 = 0;

    // Moves a sales order by the target code through the method its callers use.
    static bool MoveSell(SellOrderInfo& o, int target)
    {
        OrderDao dao;
        switch (target) {
        case 90: return dao.SetSellState90(o);
        case 110: return dao.SetSellState110(o);
        case 91: return dao.SetSellState91(o);
        case 92: return dao.SetSellState92(o);
        default: return dao.SetSellStateOther(o, target);
        }
    }
    static void MoveBuy(BuyOrderInfo& o, int target)
    {
        OrderDao dao;
        switch (target) {
        case 96: dao.SetBuyState96(o); break;
        case 100: dao.SetBuyState100(o); break;
        case 97: dao.SetBuyState97(o); break;
        default: dao.SetBuyStateOther(o, target); break;
        }
    }
    static SellOrderInfo Stored(const SellOrderInfo& o) { return *OrderDao().GetSellOrder(o.Id); }
    static BuyOrderInfo Stored(const BuyOrderInfo& o) { return *OrderDao().GetBuyOrder(o.Id); }
};

// ---- Sales: every transition -------------------------------------------------------

// Each case: an order of 2 + 1 units of one product at 10.0 (AllIncome 30, advance 6) in
// warehouse 1, whose row holds 10 at 4.0 (warehouse 2 holds 100 at 7.0 and plays no
// part). The order is brought to `from` through the state machine, then moved to `to`.
struct SellCase {
    int from, to;
    double stock;      // warehouse 1 row afterwards
    double monthDelta; // change of the month's stock value by the move
    double actually, should, pre, cost;
};

const SellCase kSellCases[] = {
    // from 88 (received 0, receivable 0, advance 6, cost 0)
    {88, 88, 10, 0, 0, 0, 6, 0},     {88, 89, 10, 0, 0, 0, 6, 0},
    {88, 90, 7, -12, 6, 24, 0, 12},  {88, 110, 7, -12, 6, 24, 0, 12},
    {88, 91, 7, -12, 30, 0, 6, 12},  {88, 92, 10, 0, 0, 0, 0, 0},
    // from 89: as from 88
    {89, 88, 10, 0, 0, 0, 6, 0},     {89, 90, 7, -12, 6, 24, 0, 12},
    {89, 91, 7, -12, 30, 0, 6, 12},  {89, 92, 10, 0, 0, 0, 0, 0},
    // from 90 (6, 24, 0, 12; goods out)
    {90, 88, 10, 12, 0, 0, 0, 12},   {90, 89, 10, 12, 0, 0, 0, 12},
    {90, 90, 7, 0, 6, 24, 0, 12},    {90, 110, 7, 0, 6, 24, 0, 12},
    {90, 91, 7, 0, 30, 0, 0, 12},    {90, 92, 10, 12, 0, 0, 0, 0},
    // from 110: as from 90
    {110, 88, 10, 12, 0, 0, 0, 12},  {110, 90, 7, 0, 6, 24, 0, 12},
    {110, 110, 7, 0, 6, 24, 0, 12},  {110, 91, 7, 0, 30, 0, 0, 12},
    {110, 92, 10, 12, 0, 0, 0, 0},
    // from 91 reached straight from 88 (30, 0, advance kept 6, 12)
    {91, 88, 10, 12, 0, 0, 6, 12},   {91, 89, 10, 12, 0, 0, 6, 12},
    {91, 90, 7, 0, 6, 24, 0, 12},    {91, 110, 7, 0, 6, 24, 0, 12},
    {91, 91, 7, 0, 30, 0, 6, 12},    {91, 92, 10, 12, 0, 0, 0, 0},
    // from 92 (all 0)
    {92, 88, 10, 0, 0, 0, 0, 0},     {92, 89, 10, 0, 0, 0, 0, 0},
    {92, 90, 7, -12, 0, 30, 0, 12},  {92, 110, 7, -12, 0, 30, 0, 12},
    {92, 91, 7, -12, 30, 0, 0, 12},  {92, 92, 10, 0, 0, 0, 0, 0},
};

TEST_F(StateMachineTest, SalesTransitions)
{
    int n = 0;
    for (const SellCase& c : kSellCases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const QString code = QStringLiteral("S%1").arg(++n);
        AddProduct(code);
        SetStock(code, QString(), 1, 10, 4.0);
        SetStock(code, QString(), w2, 100, 7.0);
        SyncMonthCost();
        SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-%1").arg(n), 1, 88, {{code, 2, 10}, {code, 1, 10}}, 6);
        OrderDao dao;
        if (c.from == 89)
            dao.SetOrderState(o.OrderId, 89, true);
        else if (c.from != 88)
            ASSERT_TRUE(MoveSell(o, c.from));

        const double monthBefore = MonthCost();
        SellOrderInfo record = o;
        ASSERT_TRUE(MoveSell(record, c.to));

        const SellOrderInfo s = Stored(o);
        EXPECT_EQ(s.SellState, c.to);
        EXPECT_NEAR(GetStock(code, QString(), 1).count, c.stock, kEps);
        EXPECT_NEAR(GetStock(code, QString(), 1).price, 4.0, kEps);
        EXPECT_NEAR(GetStock(code, QString(), w2).count, 100, kEps);
        EXPECT_NEAR(MonthCost() - monthBefore, c.monthDelta, 1e-6);
        EXPECT_NEAR(s.ActuallyIncome, c.actually, kEps);
        EXPECT_NEAR(s.ShouldIncome, c.should, kEps);
        EXPECT_NEAR(s.PreIncome, c.pre, kEps);
        EXPECT_NEAR(s.OrderCost, c.cost, kEps);
        EXPECT_NEAR(s.OrderProfit, c.cost == 0 ? 0 : 18, kEps);
        EXPECT_NEAR(s.AllIncome, 30, kEps);
        EXPECT_NEAR(s.OrderPrice, 30, kEps);
        if (IsSellGoodsOut(c.to)) {
            for (const SellOrderItemInfo& line : s.Items) {
                EXPECT_NEAR(line.ItemCost, 4.0, kEps);
                EXPECT_NEAR(line.ItemProfit, 6.0, kEps);
            }
        }
        // The caller's record now shows the stored order.
        EXPECT_EQ(record.SellState, c.to);
        EXPECT_NEAR(record.ActuallyIncome, c.actually, kEps);
        EXPECT_NEAR(record.OrderCost, c.cost, kEps);
        EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-6);
    }
}

// ---- Sales: the stock check ----------------------------------------------------------

TEST_F(StateMachineTest, StockCheckCountsTheOrdersOwnWarehouseWithTheWholeQuantity)
{
    struct Case {
        const char* name;
        double own, other;      // stock of the product in warehouse 1 and 2 (no row when < 0)
        QList<double> quantities; // lines of the product
        bool passes;
    };
    const QList<Case> cases = {
        {"enough in own warehouse", 5, -1, {2, 3}, true},
        {"exactly the stock", 3, -1, {3}, true},
        {"only another warehouse holds it", -1, 50, {1}, false},
        {"own warehouse empty, other full", 0, 50, {1}, false},
        {"each line fits, together they do not", 4, 50, {3, 2}, false},
        {"a fraction above the stock", 2, -1, {2.5}, false},
        {"no stock row anywhere", -1, -1, {1}, false},
        {"no lines", -1, -1, {}, true},
    };
    AddStyleGroup(1, QStringLiteral("颜色"), {{2, QStringLiteral("红色")}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("K%1").arg(++n);
        AddProduct(code);
        BindStyles(code, {1});
        if (c.own >= 0)
            SetStock(code, QStringLiteral("1:2"), 1, c.own, 5);
        if (c.other >= 0)
            SetStock(code, QStringLiteral("1:2"), w2, c.other, 5);
        QList<Line> lines;
        for (const double q : c.quantities)
            lines << Line{code, q, 9, QStringLiteral("1:2")};
        SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-K%1").arg(n), 1, 89, lines, 10);
        EXPECT_EQ(OrderDao().CheckSellOrderStock(o), c.passes);

        const double month = MonthCost();
        const bool monthExisted = MonthCostExists();
        SellOrderInfo record = o;
        EXPECT_EQ(OrderDao().SetSellState90(record), c.passes);
        const SellOrderInfo s = Stored(o);
        if (c.passes) {
            EXPECT_EQ(s.SellState, 90);
            EXPECT_NEAR(GetStock(code, QStringLiteral("1:2"), 1).count,
                        std::max(c.own, 0.0) - std::accumulate(c.quantities.begin(), c.quantities.end(), 0.0), kEps);
        } else {
            // Refused: neither the database nor the caller's record changed.
            EXPECT_EQ(s.SellState, 89);
            EXPECT_NEAR(s.PreIncome, 10, kEps);
            EXPECT_EQ(record.SellState, 89);
            EXPECT_NEAR(record.PreIncome, 10, kEps);
            EXPECT_NEAR(GetStock(code, QStringLiteral("1:2"), 1).count, std::max(c.own, 0.0), kEps);
            EXPECT_EQ(MonthCostExists(), monthExisted);
            EXPECT_NEAR(MonthCost(), month, kEps);
        }
    }
}

TEST_F(StateMachineTest, OrderWithoutLinesMovesNoGoods)
{
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-E"), 1, 88, {}, 0);
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET AllIncome=50, PreIncome=20 WHERE Id=?"), {o.Id});
    ASSERT_TRUE(OrderDao().SetSellState90(o));
    const SellOrderInfo s = Stored(o);
    EXPECT_EQ(s.SellState, 90);
    EXPECT_NEAR(s.OrderCost, 0, kEps);
    EXPECT_NEAR(s.ActuallyIncome, 20, kEps);
    EXPECT_NEAR(s.ShouldIncome, 30, kEps);
    EXPECT_FALSE(MonthCostExists());
}

// ---- Sales: moves decide by the stored order ----------------------------------------

TEST_F(StateMachineTest, RepeatedAndStaleSalesMovesNeverMoveGoodsTwice)
{
    AddProduct(QStringLiteral("A"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 4);
    SetStock(QStringLiteral("A"), QString(), w2, 10, 4);
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-R"), 1, 88, {{"A", 3, 10}}, 5);
    const SellOrderInfo stale = o; // SellState 88, as a window read it

    SellOrderInfo first = stale;
    ASSERT_TRUE(OrderDao().SetSellState90(first));
    SellOrderInfo again = stale;
    ASSERT_TRUE(OrderDao().SetSellState90(again)); // the stored order is in 90 already
    SellOrderInfo viaOther = stale;
    ASSERT_TRUE(OrderDao().SetSellState91(viaOther));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 7, kEps);

    // A record that names another warehouse, other money and other lines changes nothing
    // of what moves: the stored order decides.
    SellOrderInfo forged = stale;
    forged.WarehouseId = w2;
    forged.PreIncome = 1000;
    forged.Items[0].ItemCount = 99;
    ASSERT_TRUE(OrderDao().SetSellState92(forged));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_NEAR(GetStock("A", QString(), w2).count, 10, kEps);
    ASSERT_TRUE(OrderDao().SetSellState92(forged));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_EQ(forged.SellState, 92);
    EXPECT_NEAR(forged.PreIncome, 0, kEps);
    EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);

    // A code that is one of the named moves takes that move.
    SellOrderInfo other = stale;
    ASSERT_TRUE(OrderDao().SetSellStateOther(other, 110));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 7, kEps);

    SellOrderInfo missing;
    missing.Id = 4242;
    missing.OrderId = QStringLiteral("nope");
    EXPECT_THROW(OrderDao().SetSellState90(missing), DbError);
}

TEST_F(StateMachineTest, TakeOutUsesTheAverageCostAndReturnRestoresTheValue)
{
    AddProduct(QStringLiteral("A"));
    AddProduct(QStringLiteral("B"));
    AddStyleGroup(1, QStringLiteral("颜色"), {{1, QStringLiteral("红色")}});
    BindStyles(QStringLiteral("B"), {1});
    SetStock(QStringLiteral("A"), QString(), 1, 4, 2.5);
    SetStock(QStringLiteral("B"), QStringLiteral("1:1"), 1, 10, 3.0);
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-C"), 1, 88, {{"A", 4, 5}, {"B", 2, 2, "1:1"}});
    ASSERT_TRUE(OrderDao().SetSellState91(o));
    SellOrderInfo s = Stored(o);
    ASSERT_EQ(s.Items.size(), 2);
    EXPECT_NEAR(s.Items[0].ItemCost, 2.5, kEps);
    EXPECT_NEAR(s.Items[0].ItemProfit, 2.5, kEps);
    EXPECT_NEAR(s.Items[1].ItemCost, 3.0, kEps);
    EXPECT_NEAR(s.Items[1].ItemProfit, -1.0, kEps);
    EXPECT_NEAR(s.OrderCost, 16, kEps);
    EXPECT_NEAR(s.OrderProfit, 8, kEps);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 0, kEps);

    // Goods bought meanwhile at another price change the average; the return puts the
    // goods back at the cost they left with.
    SetStock(QStringLiteral("A"), QString(), 1, 4, 5.0);
    const double before = MonthCost();
    ASSERT_TRUE(OrderDao().SetSellStateOther(o, 88));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 8, kEps);
    EXPECT_NEAR(GetStock("A", QString(), 1).price, 3.75, kEps);
    EXPECT_NEAR(GetStock("B", "1:1", 1).count, 10, kEps);
    EXPECT_NEAR(MonthCost() - before, 16, 1e-9);
    // The stored lines keep the cost they left with; cost and profit stay on the order.
    s = Stored(o);
    EXPECT_NEAR(s.Items[0].ItemCost, 2.5, kEps);
    EXPECT_NEAR(s.OrderCost, 16, kEps);
}

// ---- Purchases: every transition -----------------------------------------------------

// Each case: lines 5 x 10.0 and 2 x 20.0 of two products, OtherPay 10, Discount 4
// (AllPay 96), advance 40, into an empty warehouse 1. In stock the rows hold 5 at 10.6
// and 2 at 21.5.
struct BuyCase {
    int from, to;
    bool inStock;
    double monthDelta;
    double actually, should, pre;
};

const BuyCase kBuyCases[] = {
    // from 93 (0, 0, 40)
    {93, 93, false, 0, 0, 0, 40},   {93, 94, false, 0, 0, 0, 40},  {93, 95, false, 0, 0, 0, 40},
    {93, 96, true, 96, 96, 0, 0},   {93, 100, true, 96, 40, 56, 0}, {93, 97, false, 0, 0, 0, 0},
    {93, 120, false, 0, 0, 0, 40},
    // from 94 and 95: as from 93
    {94, 93, false, 0, 0, 0, 40},   {94, 96, true, 96, 96, 0, 0},  {94, 97, false, 0, 0, 0, 0},
    {95, 100, true, 96, 40, 56, 0}, {95, 94, false, 0, 0, 0, 40},
    // from 96 (96, 0, 0; in stock)
    {96, 93, false, -96, 0, 0, 0},  {96, 94, false, -96, 0, 0, 0}, {96, 95, false, -96, 0, 0, 0},
    {96, 96, true, 0, 96, 0, 0},    {96, 100, true, 0, 0, 96, 0},  {96, 97, false, -96, 0, 0, 0},
    {96, 120, false, -96, 96, 0, 0},
    // from 100 (40, 56, 0; in stock)
    {100, 93, false, -96, 0, 0, 0}, {100, 96, true, 0, 96, 0, 0},  {100, 100, true, 0, 40, 56, 0},
    {100, 97, false, -96, 0, 0, 0}, {100, 120, false, -96, 40, 56, 0},
    // from 97 (0, 0, 0)
    {97, 93, false, 0, 0, 0, 0},    {97, 96, true, 96, 96, 0, 0},  {97, 100, true, 96, 0, 96, 0},
    {97, 97, false, 0, 0, 0, 0},    {97, 120, false, 0, 0, 0, 0},
};

TEST_F(StateMachineTest, PurchaseTransitions)
{
    int n = 0;
    for (const BuyCase& c : kBuyCases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ++n;
        const QString a = QStringLiteral("PA%1").arg(n), b = QStringLiteral("PB%1").arg(n);
        AddProduct(a);
        AddProduct(b);
        BuyOrderInfo o = MakeBuyOrder(QStringLiteral("CG-%1").arg(n), 1, 93, {{a, 5, 10.0}, {b, 2, 20.0}}, 40, 4, 10);
        ASSERT_NEAR(o.AllPay, 96, kEps);
        if (c.from == 94 || c.from == 95)
            OrderDao().SetOrderState(o.OrderId, c.from, false);
        else if (c.from != 93)
            MoveBuy(o, c.from);

        const double monthBefore = MonthCost();
        BuyOrderInfo record = o;
        MoveBuy(record, c.to);

        const BuyOrderInfo s = Stored(o);
        EXPECT_EQ(s.BuyState, c.to);
        EXPECT_EQ(record.BuyState, c.to);
        const Stock sa = GetStock(a, QString(), 1), sb = GetStock(b, QString(), 1);
        EXPECT_NEAR(sa.count, c.inStock ? 5 : 0, kEps);
        EXPECT_NEAR(sa.price, c.inStock ? 10.6 : 0, 1e-9);
        EXPECT_NEAR(sb.count, c.inStock ? 2 : 0, kEps);
        EXPECT_NEAR(sb.price, c.inStock ? 21.5 : 0, 1e-9);
        EXPECT_NEAR(MonthCost() - monthBefore, c.monthDelta, 1e-6);
        EXPECT_NEAR(s.ActuallyPay, c.actually, kEps);
        EXPECT_NEAR(s.ShouldPay, c.should, kEps);
        EXPECT_NEAR(s.PrePay, c.pre, kEps);
        EXPECT_NEAR(s.AllPay, 96, kEps);
        EXPECT_NEAR(record.ActuallyPay, c.actually, kEps);
        EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-6);
    }
}

TEST_F(StateMachineTest, PurchaseWithoutLinesMovesOnlyMoney)
{
    BuyOrderInfo o = MakeBuyOrder(QStringLiteral("CG-E"), 1, 93, {}, 10, 4, 10);
    BaseDao().ExecSql(QStringLiteral("UPDATE BuyOrders SET AllPay=50 WHERE Id=?"), {o.Id});
    OrderDao().SetBuyState100(o);
    BuyOrderInfo s = Stored(o);
    EXPECT_EQ(s.BuyState, 100);
    EXPECT_NEAR(s.ActuallyPay, 10, kEps);
    EXPECT_NEAR(s.ShouldPay, 40, kEps);
    EXPECT_FALSE(MonthCostExists());
    OrderDao().SetBuyState97(o);
    s = Stored(o);
    EXPECT_EQ(s.BuyState, 97);
    EXPECT_NEAR(s.ActuallyPay, 0, kEps);
    EXPECT_FALSE(MonthCostExists());
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtCount")).toInt(), 0);
}

TEST_F(StateMachineTest, RepeatedPurchaseMovesNeverMoveGoodsTwice)
{
    AddProduct(QStringLiteral("A"));
    BuyOrderInfo o = MakeBuyOrder(QStringLiteral("CG-R"), 1, 93, {{"A", 4, 2.5}});
    const BuyOrderInfo stale = o;
    for (int i = 0; i < 3; ++i) {
        BuyOrderInfo r = stale;
        OrderDao().SetBuyState96(r);
    }
    BuyOrderInfo r = stale;
    OrderDao().SetBuyState100(r);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 4, kEps);
    for (int i = 0; i < 2; ++i) {
        BuyOrderInfo back = stale;
        back.BuyState = 96; // whatever the record claims
        OrderDao().SetBuyState97(back);
    }
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 0, kEps);
    EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);
}

// ---- Transactions and failures -------------------------------------------------------

TEST_F(StateMachineTest, AFailingLineUndoesTheWholeMove)
{
    AddProduct(QStringLiteral("A"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 4);
    // The second line names a product that is not in the catalogue: the stock engine
    // refuses it after the first line was taken out.
    BuyOrderInfo buy = MakeBuyOrder(QStringLiteral("CG-F"), 1, 93, {{"A", 3, 1}, {"UNKNOWN", 1, 1}});
    const double month = MonthCost();
    EXPECT_ANY_THROW(OrderDao().SetBuyState96(buy));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_EQ(Stored(buy).BuyState, 93);
    EXPECT_NEAR(MonthCost(), month, kEps);

    // The same on the sales side: a line whose stock row exists but whose product left
    // the catalogue.
    SetStock(QStringLiteral("GONE"), QString(), 1, 10, 1);
    SellOrderInfo sell = MakeSellOrder(QStringLiteral("XS-F"), 1, 88, {{"A", 3, 9}, {"GONE", 1, 9}});
    EXPECT_ANY_THROW(OrderDao().SetSellState90(sell));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_EQ(Stored(sell).SellState, 88);
    EXPECT_NEAR(Stored(sell).Items[0].ItemCost, 0, kEps);
    EXPECT_NEAR(MonthCost(), month, kEps);
}

TEST_F(StateMachineTest, MovesJoinTheCallersTransaction)
{
    AddProduct(QStringLiteral("A"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 4);
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-T"), 1, 88, {{"A", 3, 9}});
    BuyOrderInfo b = MakeBuyOrder(QStringLiteral("CG-T"), 1, 93, {{"A", 2, 5}});
    {
        Transaction outer;
        ASSERT_TRUE(OrderDao().SetSellState91(o));
        OrderDao().SetBuyState96(b);
        EXPECT_NEAR(GetStock("A", QString(), 1).count, 9, kEps);
        // not committed: everything goes back
    }
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_EQ(Stored(o).SellState, 88);
    EXPECT_EQ(Stored(b).BuyState, 93);
    EXPECT_FALSE(MonthCostExists());
    {
        Transaction outer;
        ASSERT_TRUE(OrderDao().SetSellState91(o));
        outer.Commit();
    }
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 7, kEps);
}

// ---- Exchange of a delivered order ---------------------------------------------------

class ExchangeTest : public StateMachineTest {
protected:
    void SetUp() override
    {
        StateMachineTest::SetUp();
        AddProduct(QStringLiteral("A"));
        AddProduct(QStringLiteral("B"));
        SetStock(QStringLiteral("A"), QString(), 1, 10, 4);
        SetStock(QStringLiteral("B"), QString(), 1, 5, 7);
    }
    // The editor's part: the new lines (line 1 of A replaced by `bCount` of B) and the
    // money; `opened` is the order as it was opened. Nothing is stored before the exchange.
    SellOrderInfo EditLines(const SellOrderInfo& opened, double bCount)
    {
        SellOrderItemInfo line;
        line.OrderId = opened.OrderId;
        line.Idd = 1;
        line.PdtCode = QStringLiteral("B");
        line.ItemCount = bCount;
        line.ItemPrice = 20;
        SellOrderInfo edited = opened;
        edited.Items = {line};
        edited.OrderPrice = bCount * 20;
        edited.AllIncome = bCount * 20;
        edited.ActuallyIncome = bCount * 20;
        edited.ShouldIncome = 0;
        edited.Rem = QStringLiteral("换货");
        return edited;
    }
};

TEST_F(ExchangeTest, DeliveredOrderSwapsItsGoods)
{
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-X"), 1, 88, {{"A", 3, 10}});
    ASSERT_TRUE(OrderDao().SetSellState91(o));
    SellOrderInfo opened = Stored(o);
    SellOrderInfo edited = EditLines(opened, 2);
    ASSERT_TRUE(OrderDao().ChangeDeliveredSellOrder(opened, edited));

    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_NEAR(GetStock("B", QString(), 1).count, 3, kEps);
    const SellOrderInfo s = Stored(o);
    EXPECT_EQ(s.SellState, 91);
    EXPECT_NEAR(s.OrderCost, 14, kEps);
    EXPECT_NEAR(s.OrderProfit, 26, kEps);
    EXPECT_NEAR(s.ActuallyIncome, 40, kEps); // money as the caller set it
    EXPECT_EQ(s.Rem, QStringLiteral("换货"));
    ASSERT_EQ(s.Items.size(), 1);
    EXPECT_NEAR(s.Items[0].ItemCost, 7, kEps);
    EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);

    // Calling again with the records as they now are moves nothing more.
    ASSERT_TRUE(OrderDao().ChangeDeliveredSellOrder(opened, edited));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_NEAR(GetStock("B", QString(), 1).count, 3, kEps);
    // A stale copy of the order as first opened is refused: its goods are no longer out.
    SellOrderInfo staleOpened = opened;
    staleOpened.Items = {SellOrderItemInfo{0, 1, o.OrderId, -1, "A", "", "", 10, 3, 6, 4, ""}};
    SellOrderInfo again = edited;
    EXPECT_THROW(OrderDao().ChangeDeliveredSellOrder(staleOpened, again), DbError);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_NEAR(GetStock("B", QString(), 1).count, 3, kEps);
}

TEST_F(ExchangeTest, ShortNewGoodsChangeNothing)
{
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-Y"), 1, 88, {{"A", 3, 10}});
    ASSERT_TRUE(OrderDao().SetSellState90(o));
    SellOrderInfo opened = Stored(o);
    const double month = MonthCost();
    SellOrderInfo edited = EditLines(opened, 6); // B holds 5
    EXPECT_FALSE(OrderDao().ChangeDeliveredSellOrder(opened, edited));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 7, kEps);
    EXPECT_NEAR(GetStock("B", QString(), 1).count, 5, kEps);
    EXPECT_NEAR(MonthCost(), month, kEps);
    const SellOrderInfo s = Stored(o);
    EXPECT_NEAR(s.OrderCost, 12, kEps);
    EXPECT_TRUE(s.Rem.isEmpty());
}

TEST_F(ExchangeTest, AnErrorInsideTheExchangeRollsEverythingBack)
{
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-Z"), 1, 88, {{"A", 3, 10}});
    ASSERT_TRUE(OrderDao().SetSellState110(o));
    SellOrderInfo opened = Stored(o);
    const double month = MonthCost();
    // The new line's product has stock but is not in the catalogue: the take-out fails
    // after the old goods were already put back.
    SetStock(QStringLiteral("GONE"), QString(), 1, 5, 1);
    OrderDao dao;
    SellOrderItemInfo line;
    line.OrderId = opened.OrderId;
    line.Idd = 1;
    line.PdtCode = QStringLiteral("GONE");
    line.ItemCount = 1;
    SellOrderInfo edited = opened;
    edited.Items = {line};
    EXPECT_ANY_THROW(dao.ChangeDeliveredSellOrder(opened, edited));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 7, kEps);
    EXPECT_NEAR(GetStock("GONE", QString(), 1).count, 5, kEps);
    EXPECT_NEAR(MonthCost(), month, kEps);
    EXPECT_EQ(Stored(o).SellState, 110);
    // The lines stayed with the goods: a later return puts back what really left.
    const SellOrderInfo s = Stored(o);
    ASSERT_EQ(s.Items.size(), 1);
    EXPECT_EQ(s.Items[0].PdtCode, QStringLiteral("A"));
    EXPECT_EQ(s.RowVersion, opened.RowVersion);
}

TEST_F(ExchangeTest, UndeliveredOrderOnlyRewritesTheRow)
{
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-W"), 1, 89, {{"A", 3, 10}});
    SellOrderInfo opened = Stored(o);
    SellOrderInfo edited = EditLines(opened, 2);
    edited.SellState = 90; // an exchange never changes the state
    ASSERT_TRUE(OrderDao().ChangeDeliveredSellOrder(opened, edited));
    EXPECT_NEAR(GetStock("A", QString(), 1).count, 10, kEps);
    EXPECT_NEAR(GetStock("B", QString(), 1).count, 5, kEps);
    const SellOrderInfo s = Stored(o);
    EXPECT_EQ(s.SellState, 89);
    EXPECT_EQ(s.Rem, QStringLiteral("换货"));
    EXPECT_FALSE(MonthCostExists());
}

// ---- Till ----------------------------------------------------------------------------

TEST_F(StateMachineTest, TillSalesTakeTheStoredLinesOutOnce)
{
    AddProduct(QStringLiteral("A"));
    SetStock(QStringLiteral("A"), QString(), 1, 2, 3); // the till does not check stock
    OrderDao dao;
    SellOrderInfo sale = MakeTillSale(QStringLiteral("XS-POS1"), QStringLiteral("A"), 3, 8);
    SellOrderItemInfo line = sale.Items[0];
    EXPECT_GT(sale.Id, 0);
    SellOrderInfo s = Stored(sale);
    EXPECT_NEAR(s.OrderCost, 9, kEps);
    EXPECT_NEAR(s.OrderProfit, 15, kEps);
    EXPECT_NEAR(s.Items[0].ItemCost, 3, kEps);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, -1, kEps);
    SellOrderInfo twice = sale;
    EXPECT_THROW(dao.SavePosSale(twice), DbError);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, -1, kEps);

    // A held sale (State 99, 88) moves no stock; completing it takes its goods out once.
    line.OrderId = QStringLiteral("XS-POS2");
    line.ItemCount = 1;
    dao.AddSellOrderItem(line);
    SellOrderInfo held = sale;
    held.OrderId = QStringLiteral("XS-POS2");
    held.State = 99;
    held.SellState = 88;
    held.ActuallyIncome = 0;
    dao.AddSellOrder(held);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, -1, kEps);
    SellOrderInfo pay = held;
    pay.State = 98;
    pay.SellState = 91;
    pay.AllIncome = 8;
    pay.Items = {line};
    EXPECT_TRUE(dao.UpdatePosSale(pay));
    s = Stored(held);
    EXPECT_EQ(s.State, 98);
    EXPECT_EQ(s.SellState, 91);
    EXPECT_NEAR(s.ActuallyIncome, 8, kEps);
    EXPECT_NEAR(s.ShouldIncome, 0, kEps);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, -2, kEps);
    SellOrderInfo payAgain = held;
    payAgain.State = 98;
    payAgain.SellState = 91;
    EXPECT_THROW(dao.UpdatePosSale(payAgain), DbError);
    EXPECT_NEAR(GetStock("A", QString(), 1).count, -2, kEps);
    // A paid sale must carry a state whose goods are out.
    SellOrderInfo wrong = sale;
    wrong.OrderId = QStringLiteral("XS-POS3");
    wrong.SellState = 88;
    EXPECT_THROW(dao.SavePosSale(wrong), DbError);
    EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);
}

// The till pays the lines it shows: when the lines stored under the sale's number are not
// those (another till changed the held sale both restored), a new sale and a restored
// held sale alike are refused with nothing written and no number drawn.
TEST_F(StateMachineTest, TillPaysOnlyTheLinesItShows)
{
    AddProduct(QStringLiteral("A"));
    AddProduct(QStringLiteral("B"));
    SetStock(QStringLiteral("A"), QString(), 1, 10, 3);
    SyncMonthCost();
    using Lines = QList<SellOrderItemInfo>;
    const struct {
        const char* name;
        std::function<void(Lines&)> shown; // from the stored lines to what the till shows
    } cases[] = {
        {"a stored line not shown", [](Lines& l) { l.removeLast(); }},
        {"a line shown that is not stored", [](Lines& l) { l << l[0]; l.last().Id += 1000; }},
        {"another quantity", [](Lines& l) { l[0].ItemCount = 5; }},
        {"another price", [](Lines& l) { l[1].ItemPrice = 1; }},
        {"another product", [](Lines& l) { l[0].PdtCode = QStringLiteral("B"); }},
        {"another line order", [](Lines& l) { l.swapItemsAt(0, 1); }},
        {"as stored", [](Lines&) {}},
    };
    OrderDao dao;
    int n = 0;
    for (const bool held : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(held ? "held sale: " : "new sale: ") + c.name);
            const bool pays = std::string(c.name) == "as stored";
            SellOrderInfo sale;
            sale.OrderId = QStringLiteral("XS-SHOWN%1").arg(++n);
            sale.OrderDate = QDateTime::currentDateTime();
            sale.WarehouseId = 1;
            sale.ClientFromType = 4;
            int idd = 0;
            for (const auto& [count, price] : {std::pair{2.0, 8.0}, std::pair{1.0, 9.0}}) {
                SellOrderItemInfo line;
                line.OrderId = sale.OrderId;
                line.Idd = ++idd;
                line.PdtCode = QStringLiteral("A");
                line.ItemCount = count;
                line.ItemPrice = price;
                dao.AddSellOrderItem(line);
            }
            sale.OrderPrice = sale.AllIncome = 25;
            if (held) {
                sale.State = 99;
                sale.SellState = 88;
                dao.AddSellOrder(sale);
            }
            sale.State = 98;
            sale.SellState = 91;
            sale.ActuallyIncome = 25;
            sale.Items = dao.GetSellOrderItems(sale.OrderId);
            c.shown(sale.Items);
            const double stock = GetStock("A", QString(), 1).count;
            const int counter = SysDao().GetOrderInt(SysDao::SellOrderKind);

            DrawnOrderNumber next;
            const bool paid = held ? dao.UpdatePosSale(sale, &next) : dao.SavePosSale(sale, &next);
            EXPECT_EQ(paid, pays);
            const std::optional<SellOrderInfo> stored = dao.GetSellOrderByOrderId(sale.OrderId);
            if (pays) {
                EXPECT_NEAR(GetStock("A", QString(), 1).count, stock - 3, kEps);
                ASSERT_TRUE(stored);
                EXPECT_EQ(stored->State, 98);
                EXPECT_EQ(next.Counter, counter + 1);
                EXPECT_EQ(next.OrderId, CreateOrderNo(counter + 1, 1));
            } else {
                EXPECT_NEAR(GetStock("A", QString(), 1).count, stock, kEps);
                EXPECT_EQ(bool(stored), held);
                if (stored)
                    EXPECT_EQ(stored->State, 99);
                EXPECT_EQ(next.Counter, 0);
                EXPECT_EQ(SysDao().GetOrderInt(SysDao::SellOrderKind), counter) << "a number was drawn";
                for (const SellOrderItemInfo& line : dao.GetSellOrderItems(sale.OrderId))
                    EXPECT_EQ(line.ItemCost, 0) << "a line's cost was written";
            }
            EXPECT_NEAR(MonthCost(), TotalStockValue(), 1e-9);
        }
    }
}

} // namespace
