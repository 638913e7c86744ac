// Collecting a receivable and paying a payable by order Id, and the remark written before
// or after the stored one: what is stored, what is refused, and that a stale caller's
// values never overwrite the stored ones.
#include "core/BaseDao.h"
#include "core/DbError.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"

#include <limits>

namespace {

class OrderSettlementTest : public OrderTest {
protected:
    // Adds a warehouse and product A1, gives A1 stock with an empty style string in that
    // warehouse, then calls SyncMonthCost.
    void SetUp() override
    {
        OrderTest::SetUp();
        wh = AddWarehouse(QStringLiteral("一号仓"));
        AddProduct(QStringLiteral("A1"));
        SetStock(QStringLiteral("A1"), QString(), wh, 100, 4);
        SyncMonthCost();
    }

    // The tests below rely on a receivable starting at a total of 100, with 30 received, 70 open,
    // a prepayment of 5 and SellState 110.
    SellOrderInfo Receivable(const QString& number) { return MakeReceivable(number, wh, QStringLiteral("A1")); }
    // The tests below rely on a payable starting with 100 open and nothing paid, in BuyState 100.
    BuyOrderInfo Payable(const QString& number) { return MakePayable(number, wh, QStringLiteral("A1")); }
    int wh = 0;
};

} // namespace

TEST_F(OrderSettlementTest, CollectingMovesTheAmountFromReceivableToReceivedAndKeepsTheState)
{
    // Holds an amount to collect and the ActuallyIncome and ShouldIncome expected afterwards.
    struct Case {
        double amount;
        double actually, should;
    };
    // Starting from 30/70, the received amount becomes 30 + amount and the open amount 70 −
    // amount. For example, collecting 90 gives 120 and −20, so the open amount may go negative.
    const Case cases[] = {
        {50, 80, 20},   // part of it
        {70, 100, 0},   // all of it: still 110
        {90, 120, -20}, // more than is open
        {-10, 20, 80},  // a correction
        {0.01, 30.01, 69.99},
    };
    // Each case gets its own fresh order, XS1, XS2 and so on, so no case sees another's
    // collection.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const SellOrderInfo before = Receivable(QStringLiteral("XS%1").arg(++n));
        ASSERT_DOUBLE_EQ(before.ActuallyIncome, 30);
        ASSERT_DOUBLE_EQ(before.ShouldIncome, 70);
        EXPECT_TRUE(OrderDao().CollectSellOrderIncome(before.Id, c.amount));
        const SellOrderInfo after = *OrderDao().GetSellOrder(before.Id);
        EXPECT_NEAR(after.ActuallyIncome, c.actually, 1e-9);
        EXPECT_NEAR(after.ShouldIncome, c.should, 1e-9);
        // Collecting changes only the received and open amounts. The prepayment, the total and the
        // state stay as they were, and RowVersion rises by exactly one.
        EXPECT_DOUBLE_EQ(after.PreIncome, 5);
        EXPECT_DOUBLE_EQ(after.AllIncome, before.AllIncome);
        EXPECT_EQ(after.SellState, 110);
        EXPECT_EQ(after.RowVersion, before.RowVersion + 1);
    }
}

TEST_F(OrderSettlementTest, PayingMovesTheAmountFromPayableToPaid)
{
    const BuyOrderInfo before = Payable(QStringLiteral("CG1"));
    ASSERT_DOUBLE_EQ(before.ShouldPay, 100);
    ASSERT_DOUBLE_EQ(before.ActuallyPay, 0);
    // Overpaying is accepted: 100 − 120 leaves −20 open.
    EXPECT_TRUE(OrderDao().PayBuyOrderPayable(before.Id, 120));
    const BuyOrderInfo after = *OrderDao().GetBuyOrder(before.Id);
    EXPECT_DOUBLE_EQ(after.ShouldPay, -20);
    EXPECT_DOUBLE_EQ(after.ActuallyPay, 120);
    EXPECT_DOUBLE_EQ(after.PrePay, before.PrePay);
    EXPECT_EQ(after.BuyState, 100);
    EXPECT_EQ(after.RowVersion, before.RowVersion + 1);
}

TEST_F(OrderSettlementTest, EachSettlementAddsToWhatIsStoredNotToWhatTheCallerSaw)
{
    // Two windows opened from one list both saw 30 / 70; both amounts count.
    const SellOrderInfo seen = Receivable(QStringLiteral("XS1"));
    // The calls take only the Id, so each amount applies to the stored values: 30 + 20 + 30 = 80
    // received and 70 − 50 = 20 open.
    EXPECT_TRUE(OrderDao().CollectSellOrderIncome(seen.Id, 20));
    EXPECT_TRUE(OrderDao().CollectSellOrderIncome(seen.Id, 30));
    const SellOrderInfo after = *OrderDao().GetSellOrder(seen.Id);
    EXPECT_DOUBLE_EQ(after.ActuallyIncome, 80);
    EXPECT_DOUBLE_EQ(after.ShouldIncome, 20);

    const BuyOrderInfo bought = Payable(QStringLiteral("CG1"));
    EXPECT_TRUE(OrderDao().PayBuyOrderPayable(bought.Id, 40));
    // Paying 40 and then 60 settles the 100 exactly.
    EXPECT_TRUE(OrderDao().PayBuyOrderPayable(bought.Id, 60));
    EXPECT_DOUBLE_EQ(OrderDao().GetBuyOrder(bought.Id)->ShouldPay, 0);
    EXPECT_DOUBLE_EQ(OrderDao().GetBuyOrder(bought.Id)->ActuallyPay, 100);
}

TEST_F(OrderSettlementTest, OrdersNotOpenForSettlementAreLeftAlone)
{
    // Sales: moved on to 91 or back to 88, a held till sale in 110, no such order.
    SellOrderInfo done = Receivable(QStringLiteral("XS1"));
    // Moves the order out of 110 into 91, and XS2 back to 88, through the regular state calls.
    ASSERT_TRUE(OrderDao().SetSellState91(done));
    SellOrderInfo back = Receivable(QStringLiteral("XS2"));
    ASSERT_TRUE(OrderDao().SetSellStateOther(back, 88));
    const SellOrderInfo held = Receivable(QStringLiteral("XS3"));
    // Sets State to 99 directly in the database, with SellState still 110, bypassing the data
    // access layer.
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET State=99 WHERE Id=?"), {held.Id});
    // Id 99999 is taken to be absent. For it, both reads must be empty.
    for (int id : {done.Id, back.Id, held.Id, 99999}) {
        SCOPED_TRACE(id);
        const std::optional<SellOrderInfo> before = OrderDao().GetSellOrder(id);
        // A refused collection returns false and leaves the amounts and RowVersion unchanged.
        EXPECT_FALSE(OrderDao().CollectSellOrderIncome(id, 50));
        const std::optional<SellOrderInfo> after = OrderDao().GetSellOrder(id);
        ASSERT_EQ(before.has_value(), after.has_value());
        if (before) {
            EXPECT_DOUBLE_EQ(after->ActuallyIncome, before->ActuallyIncome);
            EXPECT_DOUBLE_EQ(after->ShouldIncome, before->ShouldIncome);
            EXPECT_EQ(after->RowVersion, before->RowVersion);
        }
    }

    // Purchases: completed (96), not received (93), no such order.
    BuyOrderInfo complete = Payable(QStringLiteral("CG1"));
    // The return value of SetBuyState96 is not checked here.
    OrderDao().SetBuyState96(complete);
    const BuyOrderInfo ordered = MakeBuyOrder(QStringLiteral("CG2"), wh, 93, {{QStringLiteral("A1"), 1, 10}});
    for (int id : {complete.Id, ordered.Id, 99999}) {
        SCOPED_TRACE(id);
        const std::optional<BuyOrderInfo> before = OrderDao().GetBuyOrder(id);
        EXPECT_FALSE(OrderDao().PayBuyOrderPayable(id, 50));
        const std::optional<BuyOrderInfo> after = OrderDao().GetBuyOrder(id);
        // For the missing Id there is nothing to compare, so only the false result is checked.
        if (before) {
            EXPECT_DOUBLE_EQ(after->ActuallyPay, before->ActuallyPay);
            EXPECT_DOUBLE_EQ(after->ShouldPay, before->ShouldPay);
            EXPECT_EQ(after->RowVersion, before->RowVersion);
        }
    }
    // A sales order's Id is no purchase order.
    const SellOrderInfo open = Receivable(QStringLiteral("XS4"));
    // Relies on no purchase order having this Id.
    EXPECT_FALSE(OrderDao().PayBuyOrderPayable(open.Id + 1000, 1));
}

TEST_F(OrderSettlementTest, AnAmountThatIsNoNumberIsRefused)
{
    const SellOrderInfo o = Receivable(QStringLiteral("XS1"));
    // Both NaN and infinity must throw DbError from both calls. The order must still show 30/70
    // afterwards.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(OrderDao().CollectSellOrderIncome(o.Id, bad), DbError);
        EXPECT_THROW(OrderDao().PayBuyOrderPayable(o.Id, bad), DbError);
    }
    const SellOrderInfo after = *OrderDao().GetSellOrder(o.Id);
    EXPECT_DOUBLE_EQ(after.ActuallyIncome, 30);
    EXPECT_DOUBLE_EQ(after.ShouldIncome, 70);
}

TEST_F(OrderSettlementTest, SettlementViewReadsTheOrderByItsId)
{
    const SellOrderInfo sale = Receivable(QStringLiteral("XS1"));
    // `true` reads a sales order and `false` a purchase order, for the same Id space.
    const std::optional<OrderSettlementInfo> s = OrderDao().GetOrderSettlement(sale.Id, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->OrderId, QStringLiteral("XS1"));
    EXPECT_EQ(s->PartnerName, QStringLiteral("张三"));
    EXPECT_EQ(s->State, 98);
    EXPECT_EQ(s->OrderState, 110);
    // StateName is the display name for SellState 110, read together with the amounts.
    EXPECT_EQ(s->StateName, QStringLiteral("买家已收货款未清"));
    // The settlement amounts are the receivable's total, prepayment, received and open amounts.
    EXPECT_DOUBLE_EQ(s->Total, 100);
    EXPECT_DOUBLE_EQ(s->Pre, 5);
    EXPECT_DOUBLE_EQ(s->Actual, 30);
    EXPECT_DOUBLE_EQ(s->Due, 70);

    // Inserts a supplier and links it by direct SQL, so PartnerName is read through SupplierId.
    const qint64 supplier = BaseDao().InsertRecord(QStringLiteral("SupplierInfo"), {QStringLiteral("SupplierName")},
                                                   {QStringLiteral("大华")});
    const BuyOrderInfo buy = Payable(QStringLiteral("CG1"));
    BaseDao().ExecSql(QStringLiteral("UPDATE BuyOrders SET SupplierId=? WHERE Id=?"), {supplier, buy.Id});
    const std::optional<OrderSettlementInfo> b = OrderDao().GetOrderSettlement(buy.Id, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->OrderId, QStringLiteral("CG1"));
    EXPECT_EQ(b->PartnerName, QStringLiteral("大华"));
    EXPECT_EQ(b->OrderState, 100);
    EXPECT_DOUBLE_EQ(b->Total, 100);
    // Due for a purchase is its open payable of 100.
    EXPECT_DOUBLE_EQ(b->Due, 100);

    // An absent Id gives an empty optional from both lookups.
    EXPECT_FALSE(OrderDao().GetOrderSettlement(99999, true));
    EXPECT_EQ(OrderDao().GetOrderNumber(buy.Id, false), QStringLiteral("CG1"));
    EXPECT_FALSE(OrderDao().GetOrderNumber(99999, false));
}

TEST_F(OrderSettlementTest, TextBeforeOrAfterTheStoredRemarkKeepsEveryCharacter)
{
    // Holds the Rem to store, the text to put before and after it, and the Rem expected
    // afterwards.
    struct Case {
        QVariant stored; // null: no remark at all
        QString before, after;
        QString result;
    };
    const QString quoted = QStringLiteral("它's \"引号\"\n第二行");
    // An empty stored Rem and a null one give the same result. The last case checks that quotes,
    // an apostrophe and a newline are kept exactly as written.
    const Case cases[] = {
        {QStringLiteral("x"), QStringLiteral("A-"), QString(), QStringLiteral("A-x")},
        {QStringLiteral(""), QStringLiteral("A-"), QString(), QStringLiteral("A-")},
        {QVariant(), QStringLiteral("A-"), QString(), QStringLiteral("A-")},
        {QStringLiteral("x"), QString(), QStringLiteral("-B"), QStringLiteral("x-B")},
        {QVariant(), QString(), QStringLiteral("-B"), QStringLiteral("-B")},
        {quoted, QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("'") + quoted + QStringLiteral("\"")},
    };
    int n = 0;
    // The same cases run on sales and then on purchases. The counter keeps running, so the numbers
    // R1 to R12 stay unique.
    for (bool sales : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.result.toStdString());
            const QString number = QStringLiteral("R%1").arg(++n);
            const int id = sales ? MakeSellOrder(number, wh, 88, {}).Id : MakeBuyOrder(number, wh, 93, {}).Id;
            const QString table = sales ? QStringLiteral("SellOrders") : QStringLiteral("BuyOrders");
            // Writes Rem directly, including a null value through an empty QVariant.
            BaseDao().ExecSql(QStringLiteral("UPDATE %1 SET Rem=? WHERE Id=?").arg(table), {c.stored, id});
            const int version = BaseDao().Scalar(QStringLiteral("SELECT RowVersion FROM %1 WHERE Id=?").arg(table), {id}).toInt();
            // Returns the number of rows changed, which is 1 here, and raises RowVersion by
            // exactly one.
            EXPECT_EQ(OrderDao().AddToOrderRem(id, c.before, c.after, sales), 1);
            EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT Rem FROM %1 WHERE Id=?").arg(table), {id}).toString(), c.result);
            EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT RowVersion FROM %1 WHERE Id=?").arg(table), {id}).toInt(),
                      version + 1);
        }
    }
    // An absent Id changes no row and returns 0.
    EXPECT_EQ(OrderDao().AddToOrderRem(99999, QStringLiteral("a"), QString(), true), 0);
}
