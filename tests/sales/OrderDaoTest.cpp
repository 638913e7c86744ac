// Plain reads and writes of orders and their lines.
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/HolderLock.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "support/CommitCounter.h"
#include "support/HolderElsewhere.h"
#include "support/LockHolder.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>

#include <functional>

namespace {

// Fixture for every test here: each test starts from what OrderTest::SetUp prepares, plus two
// products coded A and B that the order lines refer to.
class OrderDaoTest : public OrderTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, and the two products are added on top of the data it
        // prepares.
        OrderTest::SetUp();
        AddProduct(QStringLiteral("A"));
        AddProduct(QStringLiteral("B"));
    }
    // Runs one scalar query with positional parameters and reads the value with QVariant::toInt.
    // The 0 is handed to Scalar along with the query, and a value that is not numeric reads as 0.
    static int Count(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        return dao.Scalar(sql, params, 0).toInt();
    }
};

// Texts chosen to trip careless storage: single and double quotes, the LIKE wildcards % and _, a
// trailing backslash, a quote-and-semicolon run that would end a statement if spliced into SQL,
// CJK text with a newline, and leading and trailing spaces. Each must come back exactly as
// written.
const QStringList kAwkward = {QStringLiteral("O'Brien \"x\""), QStringLiteral("50% off_now\\"),
                              QStringLiteral("'); DROP TABLE SellOrders;--"), QStringLiteral("中文「备注」\n第二行"),
                              QStringLiteral("  padded  ")};

TEST_F(OrderDaoTest, SalesOrderRowRoundTripsWithEveryTextUnchanged)
{
    OrderDao dao;
    // For each awkward text, an order is written with that text in its free-text fields. It is
    // then read back, updated whole and given a new remark, with checks after each step.
    for (const QString& t : kAwkward) {
        SellOrderInfo o;
        // The prefix keeps the five order numbers distinct while still carrying the awkward text,
        // so the inserts never collide on the order number.
        o.OrderId = QStringLiteral("XS-") + t;
        o.InitOrderId = t;
        o.OrderDate = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15));
        o.ClientId = 7;
        o.ClientFromType = 4;
        o.WarehouseId = 1;
        o.ShopId = 1;
        o.OrderPrice = 100.25;
        o.OrderCost = 0;
        o.Discount = 0.1;
        o.OtherPay = 2;
        o.PreIncome = 30;
        o.AllIncome = 98.15;
        o.ChargeId = 1;
        o.OperatorId = 1;
        o.State = 98;
        o.NickName = t;
        o.UserName = t;
        o.PostType = t;
        o.PostFee = 12.5;
        o.RemarkState = t + QStringLiteral("-remark");
        o.DetailUrl = QStringLiteral("https://example.com/?a=1&b='2'");
        o.SellState = 88;
        o.Rem = t;
        // AddSellOrder returns the new row id and also stores it into o.Id; both are checked.
        const int id = dao.AddSellOrder(o);
        ASSERT_GT(id, 0);
        EXPECT_EQ(o.Id, id);

        std::optional<SellOrderInfo> back = dao.GetSellOrder(id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->OrderId, o.OrderId);
        EXPECT_EQ(back->InitOrderId, t);
        EXPECT_EQ(back->NickName, t);
        EXPECT_EQ(back->Rem, t);
        EXPECT_EQ(back->RemarkState, o.RemarkState);
        EXPECT_EQ(back->DetailUrl, o.DetailUrl);
        // The read must give back the same date and time, seconds included, and the decimal
        // amounts equal to double precision.
        EXPECT_EQ(back->OrderDate, o.OrderDate);
        EXPECT_DOUBLE_EQ(back->OrderPrice, 100.25);
        EXPECT_DOUBLE_EQ(back->AllIncome, 98.15);
        EXPECT_EQ(back->ClientFromType, 4);

        // A whole-row update leaves the marketplace columns as stored.
        SellOrderInfo changed = *back;
        // Only Rem and SellState are meant to change. RemarkState and DetailUrl are cleared on the
        // copy to show that the whole-row update does not write those two columns, so their stored
        // values survive.
        changed.Rem = t + t;
        changed.RemarkState.clear();
        changed.DetailUrl.clear();
        changed.SellState = 89;
        // The update returns the number of rows changed: 1 for the one order.
        EXPECT_EQ(dao.UpdateSellOrder(changed), 1);
        back = dao.GetSellOrder(id);
        EXPECT_EQ(back->Rem, t + t);
        EXPECT_EQ(back->SellState, 89);
        EXPECT_EQ(back->RemarkState, o.RemarkState);
        EXPECT_EQ(back->DetailUrl, o.DetailUrl);

        // The third argument picks the sales table. The remark goes back from the doubled text to
        // the single one, and the write reports 1 row changed.
        EXPECT_EQ(dao.SetOrderRem(id, t, true), 1);
        EXPECT_EQ(dao.GetSellOrder(id)->Rem, t);
    }
    // One row per awkward text, 5 in all, so no text split or merged an insert.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), kAwkward.size());
}

// The purchase counterpart of the sales round trip. The row id is read from o.Id after
// AddBuyOrder, whose return value is not used here.
TEST_F(OrderDaoTest, PurchaseOrderRowRoundTrips)
{
    OrderDao dao;
    BuyOrderInfo o;
    o.OrderId = QStringLiteral("CG240101");
    o.InitOrderId = kAwkward[0];
    o.OrderDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    o.SupplierId = 3;
    o.SupplierFromType = 2;
    o.WarehouseId = 1;
    o.ShopId = 1;
    o.OrderPrice = 90;
    o.Discount = 4;
    o.OtherPay = 10;
    o.AllPay = 96;
    o.PrePay = 40;
    o.State = 98;
    o.BuyState = 93;
    // The statement-like text goes into Rem and must come back unchanged.
    o.Rem = kAwkward[2];
    dao.AddBuyOrder(o);
    std::optional<BuyOrderInfo> back = dao.GetBuyOrder(o.Id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->InitOrderId, kAwkward[0]);
    EXPECT_EQ(back->Rem, kAwkward[2]);
    EXPECT_DOUBLE_EQ(back->AllPay, 96);
    EXPECT_EQ(back->SupplierFromType, 2);

    // back is edited in place and written whole; then only the remark is replaced through
    // SetOrderRem, with false choosing the purchase table.
    back->Rem = QStringLiteral("x");
    back->BuyState = 95;
    EXPECT_EQ(dao.UpdateBuyOrder(*back), 1);
    EXPECT_EQ(dao.SetOrderRem(o.Id, QStringLiteral("abc"), false), 1);
    EXPECT_EQ(dao.GetBuyOrder(o.Id)->Rem, QStringLiteral("abc"));
    // BuyState keeps the value from the whole-row update, so the remark write touched only the
    // remark.
    EXPECT_EQ(dao.GetBuyOrder(o.Id)->BuyState, 95);

    // The three amounts land in PrePay, ShouldPay and ActuallyPay in that order. Using the
    // distinct values 1, 2 and 3 shows that no two are swapped.
    EXPECT_EQ(dao.SetBuyOrderPay(o.Id, 1, 2, 3), 1);
    back = dao.GetBuyOrder(o.Id);
    EXPECT_DOUBLE_EQ(back->PrePay, 1);
    EXPECT_DOUBLE_EQ(back->ShouldPay, 2);
    EXPECT_DOUBLE_EQ(back->ActuallyPay, 3);
}

// Text fields left unset must be stored as '' rather than NULL, so that an equality test against
// '' finds the row.
TEST_F(OrderDaoTest, NullTextsAreStoredAsEmptyTexts)
{
    OrderDao dao;
    SellOrderInfo o;
    o.OrderId = QStringLiteral("XS1");
    o.OrderDate = QDateTime::currentDateTime();
    o.State = 98;
    o.SellState = 88;
    dao.AddSellOrder(o);
    // If any of the three columns held NULL, the comparison with '' would not be true and the
    // count would be 0.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE Rem='' AND NickName='' AND DetailUrl=''")), 1);

    // A line entered before the order has its number is kept under '' and cleaned away.
    SellOrderItemInfo unsaved;
    unsaved.PdtCode = QStringLiteral("A");
    // This line's OrderId is left as a null QString. It is expected to be stored under '', so a
    // lookup by an empty QString finds it.
    dao.AddSellOrderItem(unsaved);
    SellOrderItemInfo numbered;
    numbered.OrderId = QStringLiteral("XS1");
    numbered.PdtCode = QStringLiteral("A");
    dao.AddSellOrderItem(numbered);
    // Only the unsaved line is found, not the one under XS1.
    EXPECT_EQ(dao.GetSellOrderItems(QString()).size(), 1);
    // true selects sales lines. The return value is the number of lines removed: the single
    // unsaved one, which leaves the line under XS1.
    EXPECT_EQ(dao.DeleteUnsavedOrderItems(true), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 1);
}

// Each refused write must throw DbError and leave no row behind; the counts at the end check the
// second part.
TEST_F(OrderDaoTest, BadInputIsRefusedAndWritesNothing)
{
    OrderDao dao;
    SellOrderInfo noDate;
    noDate.OrderId = QStringLiteral("XS-nodate");
    noDate.State = 98;
    noDate.SellState = 88;
    // The order has no OrderDate, so the insert is refused; the same holds for the purchase below.
    EXPECT_THROW(dao.AddSellOrder(noDate), DbError);
    BuyOrderInfo noDateBuy;
    noDateBuy.OrderId = QStringLiteral("CG-nodate");
    noDateBuy.BuyState = 93;
    EXPECT_THROW(dao.AddBuyOrder(noDateBuy), DbError);

    // One order per number.
    MakeSellOrder(QStringLiteral("XS-dup"), 1, 88, {});
    // A second order under XS-dup, the number MakeSellOrder has just stored, must be refused.
    SellOrderInfo dup;
    dup.OrderId = QStringLiteral("XS-dup");
    dup.OrderDate = QDateTime::currentDateTime();
    dup.SellState = 88;
    EXPECT_THROW(dao.AddSellOrder(dup), DbError);
    // Only the first XS-dup row exists, and the refused purchase left BuyOrders empty.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")), 0);
}

// Line numbers, for both kinds of order.
TEST_F(OrderDaoTest, LinesReadInNumberOrderAndDeletingOneClosesTheGap)
{
    // The same checks run for sales lines (true) and purchase lines (false). Each pass uses its
    // own order number, so lines from the first pass never show in the second.
    for (const bool sales : {true, false}) {
        SCOPED_TRACE(sales ? "sales" : "purchase");
        OrderDao dao;
        const QString no = sales ? QStringLiteral("XS-L") : QStringLiteral("CG-L");
        // Stored out of number order: reads still come in number order.
        QList<int> ids(5);
        for (const int idd : {3, 1, 4, 2}) {
            if (sales) {
                SellOrderItemInfo i;
                i.OrderId = no;
                i.Idd = idd;
                i.PdtCode = QStringLiteral("A");
                // ItemCount is set equal to the line's first number. After renumbering, each (Idd,
                // ItemCount) pair still shows which original line sits where.
                i.ItemCount = idd;
                ids[idd] = dao.AddSellOrderItem(i);
            } else {
                BuyOrderItemInfo i;
                i.OrderId = no;
                i.Idd = idd;
                i.PdtCode = QStringLiteral("A");
                i.ItemCount = idd;
                ids[idd] = dao.AddBuyOrderItem(i);
            }
        }
        // Reads the lines of this order as (Idd, ItemCount) pairs, in the order the DAO returns
        // them.
        auto numbers = [&] {
            QList<std::pair<int, double>> r; // (Idd, ItemCount)
            if (sales)
                for (const SellOrderItemInfo& i : dao.GetSellOrderItems(no))
                    r << std::make_pair(i.Idd, i.ItemCount);
            else
                for (const BuyOrderItemInfo& i : dao.GetBuyOrderItems(no))
                    r << std::make_pair(i.Idd, i.ItemCount);
            return r;
        };
        // The lines were added as 3, 1, 4, 2 but must come back sorted 1 to 4.
        EXPECT_EQ(numbers(), (QList<std::pair<int, double>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));

        // Delete line 2: lines 3 and 4 become 2 and 3.
        dao.RenumberOrderItems(sales, no, ids[2]);
        // RenumberOrderItems was called first, with the id of the line about to go while it was
        // still stored; the delete then removes only that row. The lines with ItemCount 3 and 4
        // now sit at numbers 2 and 3.
        sales ? dao.DeleteSellOrderItem(ids[2]) : dao.DeleteBuyOrderItem(ids[2]);
        EXPECT_EQ(numbers(), (QList<std::pair<int, double>>{{1, 1}, {2, 3}, {3, 4}}));

        // Deleting the last line renumbers nothing.
        EXPECT_EQ(dao.RenumberOrderItems(sales, no, ids[4]), 0);
        // Once the last line goes (number 3, ItemCount 4), RenumberOrderItems has reported 0 lines
        // changed, since no line follows it.
        sales ? dao.DeleteSellOrderItem(ids[4]) : dao.DeleteBuyOrderItem(ids[4]);
        EXPECT_EQ(numbers(), (QList<std::pair<int, double>>{{1, 1}, {2, 3}}));

        // A line id of another order renumbers nothing here.
        EXPECT_EQ(dao.RenumberOrderItems(sales, QStringLiteral("other"), ids[1]), 0);

        // Deleting all lines of the order returns how many went: the two still left.
        EXPECT_EQ(dao.DeleteOrderItems(no, sales), 2);
        EXPECT_TRUE(numbers().isEmpty());
    }
}

TEST_F(OrderDaoTest, LineUpdateRewritesEveryColumn)
{
    // These style rows give products A and B style 1 with an item 2, which matches the line's
    // style string "1:2".
    BaseDao db;
    db.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色')"));
    db.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (2, 1, '红')"));
    db.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('A', 1), ('B', 1)"));
    OrderDao dao;
    SellOrderItemInfo i;
    i.OrderId = QStringLiteral("XS-U");
    i.Idd = 1;
    i.PdtCode = QStringLiteral("A");
    i.PdtStyleString = QStringLiteral("1:2");
    i.PdtStyleStringName = QStringLiteral("红");
    i.ItemPrice = 9.9;
    i.ItemCount = 2;
    i.ItemCost = 5.5;
    i.ItemProfit = 4.4;
    i.Rem = kAwkward[1];
    // AddSellOrderItem fills i.Id, which the update then uses to find the row.
    dao.AddSellOrderItem(i);
    // The product, cost and remark change. ItemProfit and the style name are written again
    // unchanged and must read back the same.
    i.PdtCode = QStringLiteral("B");
    i.ItemCost = 1.25;
    i.Rem = kAwkward[3];
    EXPECT_EQ(dao.UpdateSellOrderItem(i), 1);
    const QList<SellOrderItemInfo> back = dao.GetSellOrderItems(QStringLiteral("XS-U"));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Id, i.Id);
    EXPECT_EQ(back[0].PdtCode, QStringLiteral("B"));
    EXPECT_EQ(back[0].PdtStyleStringName, QStringLiteral("红"));
    EXPECT_DOUBLE_EQ(back[0].ItemCost, 1.25);
    EXPECT_DOUBLE_EQ(back[0].ItemProfit, 4.4);
    EXPECT_EQ(back[0].Rem, kAwkward[3]);
    // SpareId was never set on the line, and the read gives -1.
    EXPECT_EQ(back[0].SpareId, -1);
}

TEST_F(OrderDaoTest, LinesTotal)
{
    OrderDao dao;
    // With no lines under an order number, the total is 0 for both sales and purchases rather than
    // an error.
    EXPECT_DOUBLE_EQ(dao.GetOrderItemsTotal(QStringLiteral("none"), true), 0);
    EXPECT_DOUBLE_EQ(dao.GetOrderItemsTotal(QStringLiteral("none"), false), 0);
    MakeSellOrder(QStringLiteral("XS-T"), 1, 88, {{"A", 2, 10.5}, {"B", 1, 3}});
    MakeBuyOrder(QStringLiteral("CG-T"), 1, 93, {{"A", 5, 10}, {"B", 2, 20}});
    // The total is count times price summed over the lines: 2 × 10.5 + 1 × 3 = 24 for the sale,
    // and 5 × 10 + 2 × 20 = 90 for the purchase.
    EXPECT_DOUBLE_EQ(dao.GetOrderItemsTotal(QStringLiteral("XS-T"), true), 24);
    EXPECT_DOUBLE_EQ(dao.GetOrderItemsTotal(QStringLiteral("CG-T"), false), 90);
    EXPECT_TRUE(dao.GetSellOrderItems(QStringLiteral("none")).isEmpty());
}

TEST_F(OrderDaoTest, LookupBySourceNumber)
{
    OrderDao dao;
    // While no order carries T-1, the lookup returns an empty optional.
    EXPECT_FALSE(dao.GetSellOrderByInitOrderId(QStringLiteral("T-1")).has_value());
    SellOrderInfo held = MakeSellOrder(QStringLiteral("XS-H"), 1, 88, {});
    // Both orders get source number T-1 by direct SQL. XS-H is also set to State 99, while XS-S
    // stays as made, with SellState 89.
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET InitOrderId='T-1', State=99 WHERE Id=?"), {held.Id});
    SellOrderInfo saved = MakeSellOrder(QStringLiteral("XS-S"), 1, 89, {});
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET InitOrderId='T-1' WHERE Id=?"), {saved.Id});
    // The lookup must return the id, sell state and order number of XS-H, not those of XS-S.
    const std::optional<TblIdAndState> r = dao.GetSellOrderByInitOrderId(QStringLiteral("T-1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Id, held.Id);
    EXPECT_EQ(r->SellState, 88);
    EXPECT_EQ(r->OrderId, QStringLiteral("XS-H"));
    // A pattern character is no wildcard here.
    EXPECT_FALSE(dao.GetSellOrderByInitOrderId(QStringLiteral("T-%")).has_value());
}

TEST_F(OrderDaoTest, DeletesRemoveOrdersWithTheirLines)
{
    OrderDao dao;
    SellOrderInfo a = MakeSellOrder(QStringLiteral("XS-A"), 1, 88, {{"A", 1, 1}, {"B", 1, 1}});
    SellOrderInfo keep = MakeSellOrder(QStringLiteral("XS-K"), 1, 88, {{"A", 1, 1}});
    // Deleting by both id and order number removes the row and the lines under that number; the
    // other order and its one line stay.
    dao.DeleteSellOrder(a.Id, a.OrderId);
    EXPECT_FALSE(dao.GetSellOrder(a.Id));
    EXPECT_TRUE(dao.GetSellOrderItems(a.OrderId).isEmpty());
    EXPECT_EQ(dao.GetSellOrder(keep.Id)->Items.size(), 1);

    BuyOrderInfo b = MakeBuyOrder(QStringLiteral("CG-A"), 1, 95, {{"A", 1, 1}});
    dao.DeleteBuyOrder(b.Id, b.OrderId);
    EXPECT_FALSE(dao.GetBuyOrder(b.Id));
    EXPECT_TRUE(dao.GetBuyOrderItems(b.OrderId).isEmpty());

    // Held till sales go with their lines; saved orders stay.
    SellOrderInfo h1 = MakeSellOrder(QStringLiteral("XS-H1"), 1, 88, {{"A", 1, 1}});
    SellOrderInfo h2 = MakeSellOrder(QStringLiteral("XS-H2"), 1, 88, {});
    // Both rows are set to State 99 directly. DeleteSuspendedSellOrders must remove them along
    // with h1's line, so only XS-K and its one line remain, since XS-A was deleted above.
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET State=99 WHERE Id IN (?, ?)"), {h1.Id, h2.Id});
    dao.DeleteSuspendedSellOrders();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")), 1);
    EXPECT_TRUE(dao.GetSellOrder(keep.Id));
}

// A batch whose part waits for another workstation's lock (a long read still open when the
// part commits, a write under way when it begins) keeps telling its progress while it waits,
// and a stop told there ends the wait at once: the batch is cancelled, not failed, and the
// part that waited is rolled back and not counted.
TEST_F(OrderDaoTest, ABatchStoppedWhileItWaitsForAnotherWorkstationsLockIsCancelledAtOnce)
{
    // 15000 ms is three times the 5000 ms bound checked below, so meeting that bound shows that
    // the stop, not the lock wait, ended the call.
    const ScopedLockWaitMs lockWait(15000); // as shipped: far longer than the stop may take
    // n runs across all lock kinds, so each pass makes orders with new numbers XS-W1, XS-W2 and so
    // on.
    int n = 0;
    for (const OtherWorkstationLock& c : kOtherWorkstationLocks) {
        SCOPED_TRACE(c.name);
        QVector<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids << MakeSellOrder(QStringLiteral("XS-W%1").arg(++n), 1, 88, {{"A", 1, 1}}).Id;
        // Another connection takes the lock kind this case names on the data file, and
        // ChangeOrders must then wait on it.
        LockHolder other(DataFile(), c.kind);
        ASSERT_TRUE(other.Held());
        int toldInWait = 0;
        QElapsedTimer clock;
        clock.start();
        OrderDao::BatchChange change;
        change.kind = OrderDao::BatchChange::AppendRem;
        change.text = QStringLiteral("-B");
        // The progress callback is only ever called with nothing done, 0 of 3. It counts the calls
        // made while DBMgr::InLockWait() is true and returns false on the third of them, which
        // asks the batch to stop.
        const OrderDao::BatchResult r = OrderDao().ChangeOrders(ids, true, change, [&](int done, int total) {
            EXPECT_EQ(done, 0);
            EXPECT_EQ(total, 3);
            if (DBMgr::InLockWait())
                ++toldInWait;
            return toldInWait < 3; // the user stops waiting
        });
        // This is measured before the other lock is released, so the time is only the batch's own
        // wait.
        EXPECT_LT(clock.elapsed(), 5000) << "stopped at once, not after the lock wait";
        // Released before the result checks, so the write after them and the next pass are not
        // blocked.
        other.Release();
        EXPECT_EQ(toldInWait, 3);
        // A stop told during the wait marks the batch cancelled. Stopped and Failed stay empty,
        // and no order counts as done, so all 3 are left.
        EXPECT_TRUE(r.Cancelled);
        EXPECT_TRUE(r.Stopped.isEmpty()) << r.Stopped.toStdString();
        EXPECT_EQ(r.Done, 0);
        EXPECT_EQ(r.Left(), 3);
        EXPECT_TRUE(r.Failed.isEmpty());
        // No remark ends in -B, which shows the part that waited was rolled back.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE Rem LIKE '%-B'")), 0);
        // Nothing of the part is left behind: the next batch writes at once.
        const OrderDao::BatchResult again = OrderDao().ChangeOrders(ids, true, change);
        // Without a callback, the same batch now writes all 3 orders. Rem was '' before, so each
        // becomes exactly -B.
        EXPECT_EQ(again.Done, 3);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE Rem = '-B'")), 3);
        // Clearing the remarks lets the next lock kind start with no -B rows.
        BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET Rem = ''"));
    }
}

TEST_F(OrderDaoTest, SettlementAndMoneyWrites)
{
    OrderDao dao;
    SellOrderInfo o = MakeSellOrder(QStringLiteral("XS-M"), 1, 89, {{"A", 2, 50}}, 30);
    // The three amounts go to PreIncome, ShouldIncome and ActuallyIncome in that order, and the
    // call reports 1 row changed.
    EXPECT_EQ(dao.SetSellOrderIncome(o.Id, 5, 20, 75), 1);
    std::optional<SellOrderInfo> back = dao.GetSellOrder(o.Id);
    EXPECT_DOUBLE_EQ(back->PreIncome, 5);
    EXPECT_DOUBLE_EQ(back->ShouldIncome, 20);
    EXPECT_DOUBLE_EQ(back->ActuallyIncome, 75);

    // UpdateSellOrderIncome writes Discount and SellState from the struct; both come back as set.
    back->Discount = 3;
    back->SellState = 88;
    EXPECT_EQ(dao.UpdateSellOrderIncome(*back), 1);
    back = dao.GetSellOrder(o.Id);
    EXPECT_DOUBLE_EQ(back->Discount, 3);
    EXPECT_EQ(back->SellState, 88);

    EXPECT_EQ(dao.SetSellOrderIncome(12345, 1, 1, 1), 0); // no such row: nothing changes
}

// Plain writes may not carry an order across the line that decides where its goods are:
// only the state operations move goods.
TEST_F(OrderDaoTest, PlainWritesNeverCarryAnOrderAcrossTheGoodsLine)
{
    OrderDao dao;
    // A second warehouse, so that moving an order between warehouses can be tried.
    const int w2 = AddWarehouse(QStringLiteral("二号仓"));
    SellOrderInfo pending = MakeSellOrder(QStringLiteral("XS-P"), 1, 88, {{"A", 1, 1}});
    SellOrderInfo shipped = MakeSellOrder(QStringLiteral("XS-O"), 1, 88, {{"A", 1, 1}});
    // The state is set directly in the table, without the DAO's state operations, to get an order
    // onto the far side of the goods line.
    BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET SellState=90 WHERE Id=?"), {shipped.Id});
    shipped = *dao.GetSellOrder(shipped.Id); // the write raised its version
    BuyOrderInfo ordered = MakeBuyOrder(QStringLiteral("CG-P"), 1, 93, {{"A", 1, 1}});
    BuyOrderInfo received = MakeBuyOrder(QStringLiteral("CG-I"), 1, 93, {{"A", 1, 1}});
    BaseDao().ExecSql(QStringLiteral("UPDATE BuyOrders SET BuyState=96 WHERE Id=?"), {received.Id});
    // The purchase is re-read the same way, so that its cases start from the row as now stored and
    // a refusal comes from the rule under test, not from a stale copy.
    received = *dao.GetBuyOrder(received.Id);

    // Each case pairs a write with whether that write must throw DbError. Most cases copy one of
    // the four orders, change one thing and call a plain DAO write. The inserts use new numbers n1
    // to n5, so only the state rule can refuse them.
    struct Case {
        const char* name;
        std::function<void()> write;
        bool refused;
    };
    // Cases run in table order, and the allowed ones change data that later checks see: "sales row
    // 88 other warehouse" moves XS-P to the second warehouse, "sales code 88 -> 89" moves it to
    // 89, and "sales row 90 -> 91 same warehouse" moves XS-O to 91.
    const QList<Case> cases = {
        {"insert sales in 90", [&] { SellOrderInfo o = pending; o.OrderId = "n1"; o.SellState = 90; dao.AddSellOrder(o); }, true},
        {"insert sales in 110", [&] { SellOrderInfo o = pending; o.OrderId = "n2"; o.SellState = 110; dao.AddSellOrder(o); }, true},
        {"insert sales in 92", [&] { SellOrderInfo o = pending; o.OrderId = "n3"; o.SellState = 92; dao.AddSellOrder(o); }, false},
        {"insert purchase in 96", [&] { BuyOrderInfo o = ordered; o.OrderId = "n4"; o.BuyState = 96; dao.AddBuyOrder(o); }, true},
        {"insert purchase in 100", [&] { BuyOrderInfo o = ordered; o.OrderId = "n5"; o.BuyState = 100; dao.AddBuyOrder(o); }, true},
        {"sales row 88 -> 91", [&] { SellOrderInfo o = pending; o.SellState = 91; dao.UpdateSellOrder(o); }, true},
        {"sales row 90 -> 88", [&] { SellOrderInfo o = shipped; o.SellState = 88; dao.UpdateSellOrder(o); }, true},
        {"sales row 90 other warehouse", [&] { SellOrderInfo o = shipped; o.WarehouseId = w2; dao.UpdateSellOrder(o); }, true},
        {"sales row 90 -> 91 same warehouse", [&] { SellOrderInfo o = shipped; o.SellState = 91; dao.UpdateSellOrder(o); }, false},
        {"sales row 88 other warehouse", [&] { SellOrderInfo o = pending; o.WarehouseId = w2; dao.UpdateSellOrder(o); }, false},
        {"sales money 88 -> 90", [&] { SellOrderInfo o = pending; o.SellState = 90; dao.UpdateSellOrderIncome(o); }, true},
        {"sales code 88 -> 110", [&] { dao.SetOrderState("XS-P", 110, true); }, true},
        {"sales code 90 -> 92", [&] { dao.SetOrderState("XS-O", 92, true); }, true},
        {"sales code 88 -> 89", [&] { dao.SetOrderState("XS-P", 89, true); }, false},
        {"purchase row 93 -> 100", [&] { BuyOrderInfo o = ordered; o.BuyState = 100; dao.UpdateBuyOrder(o); }, true},
        {"purchase row 96 other warehouse", [&] { BuyOrderInfo o = received; o.WarehouseId = w2; dao.UpdateBuyOrder(o); }, true},
        {"purchase pay 96 -> 97", [&] { BuyOrderInfo o = received; o.BuyState = 97; dao.UpdateBuyOrderPay(o); }, true},
        {"purchase code 93 -> 96", [&] { dao.SetOrderState("CG-P", 96, false); }, true},
        {"purchase code 93 -> 95", [&] { dao.SetOrderState("CG-P", 95, false); }, false},
        {"delete shipped sales order", [&] { dao.DeleteSellOrder(shipped.Id, shipped.OrderId); }, true},
        {"delete received purchase", [&] { dao.DeleteBuyOrder(received.Id, received.OrderId); }, true},
    };
    // Each case names itself in the trace, so a failure shows which write behaved wrongly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            EXPECT_THROW(c.write(), DbError);
        else
            EXPECT_NO_THROW(c.write());
    }
    // The refused writes left the orders as they were.
    EXPECT_EQ(dao.GetSellOrder(shipped.Id)->WarehouseId, 1);
    // IsSellGoodsOut is checked instead of a fixed code, because an allowed case moved XS-O from
    // 90 to 91.
    EXPECT_TRUE(IsSellGoodsOut(dao.GetSellOrder(shipped.Id)->SellState));
    EXPECT_EQ(dao.GetSellOrder(shipped.Id)->Items.size(), 1);
    EXPECT_EQ(dao.GetBuyOrder(received.Id)->BuyState, 96);
    // XS-P ends at 89 because of the allowed code change.
    EXPECT_EQ(dao.GetSellOrder(pending.Id)->SellState, 89);
    // Of 90, 91 and 110, only XS-O carries one. n3 went in at 92, and the refused inserts left no
    // rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE SellState IN (90, 91, 110)")), 1);
}

} // namespace

// A new order's number is drawn and given back together with the lines stored under it,
// for sales and purchases alike; the number and lines of a stored order are never touched,
// nor the lines of another number.
TEST_F(OrderDaoTest, NewOrderNumbersAreDrawnAndGivenBackWithTheLinesUnderThem)
{
    // Each case drives DrawOrderNumber and GiveBackOrderNumber in one way. It records the line
    // count under the next number afterwards, the change in the counter and the result of the
    // give-back.
    enum class Case { DrawOverLeftLines, DrawOverStoredOrder, GiveBack, GiveBackAfterAnotherDraw, GiveBackOfStoredOrder,
                      GiveBackOfNothingDrawn };
    const struct {
        const char* name;
        Case what;
        int lines;      // under the number afterwards
        int counter;    // counter afterwards, from the value before
        bool givenBack; // what GiveBackOrderNumber returned
    } cases[] = {
        {"drawn over lines left there", Case::DrawOverLeftLines, 0, 1, false},
        {"drawn over a stored order", Case::DrawOverStoredOrder, 1, 1, false},
        {"given back", Case::GiveBack, 0, 0, true},
        {"given back after another number was drawn", Case::GiveBackAfterAnotherDraw, 0, 2, false},
        {"given back while an order is stored under it", Case::GiveBackOfStoredOrder, 1, 1, false},
        {"given back without a number drawn", Case::GiveBackOfNothingDrawn, 2, 0, false},
    };
    // Every case runs for sales and for purchases, each from empty line and order tables, so
    // leftovers from one case cannot change another.
    for (const bool sales : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sales ? "sales: " : "purchases: ") + c.name);
            BaseDao base;
            for (const char* table : {"SellOrderItem", "BuyOrderItem", "SellOrders", "BuyOrders"})
                base.ExecSql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            const int kind = sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind;
            const int before = SysDao().GetOrderInt(kind);
            // next is the number the following draw should yield: the counter plus one, formatted
            // by CreateOrderNo with 1 for sales and 0 for purchases.
            const QString next = CreateOrderNo(before + 1, sales ? 1 : 0);
            OrderDao dao;
            auto addLine = [&](const QString& orderId) {
                if (sales) {
                    SellOrderItemInfo l;
                    l.OrderId = orderId;
                    l.PdtCode = QStringLiteral("A");
                    l.ItemCount = 1;
                    dao.AddSellOrderItem(l);
                } else {
                    BuyOrderItemInfo l;
                    l.OrderId = orderId;
                    l.PdtCode = QStringLiteral("A");
                    l.ItemCount = 1;
                    dao.AddBuyOrderItem(l);
                }
            };
            auto store = [&](const QString& orderId) {
                if (sales)
                    MakeSellOrder(orderId, 1, SellStateCode::Ordered, {{QStringLiteral("A"), 1, 10}});
                else
                    MakeBuyOrder(orderId, 1, BuyStateCode::Ordered, {{QStringLiteral("A"), 1, 10}});
            };
            auto lines = [&](const QString& orderId) {
                return Count(sales ? QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?")
                                   : QStringLiteral("SELECT COUNT(*) FROM BuyOrderItem WHERE OrderId = ?"),
                             {orderId});
            };
            // other is the number just below next. Its one line must survive every case, which
            // shows that draws and give-backs touch only their own number.
            const QString other = CreateOrderNo(before, sales ? 1 : 0);
            addLine(other);

            // In the case where nothing is drawn, drawn stays default-built, and its counter and
            // number are not checked.
            DrawnOrderNumber drawn;
            bool givenBack = false;
            switch (c.what) {
            // Two lines already sit under next. The draw must clear them (0 lines left) and raise
            // the counter by 1.
            case Case::DrawOverLeftLines:
                addLine(next);
                addLine(next);
                drawn = dao.DrawOrderNumber(sales);
                break;
            // A stored order already uses next. The draw still yields next with the counter up by
            // 1, and the stored order keeps its line.
            case Case::DrawOverStoredOrder:
                store(next);
                drawn = dao.DrawOrderNumber(sales);
                break;
            // A plain give-back lowers the counter again, returns true and removes the line. After
            // another draw, the counter stays at +2 and the call returns false, yet the line is
            // still removed. With a stored order under the number, nothing is removed and the call
            // returns false.
            case Case::GiveBack:
            case Case::GiveBackAfterAnotherDraw:
            case Case::GiveBackOfStoredOrder:
                drawn = dao.DrawOrderNumber(sales);
                if (c.what == Case::GiveBackOfStoredOrder)
                    store(drawn.OrderId);
                else
                    addLine(drawn.OrderId);
                if (c.what == Case::GiveBackAfterAnotherDraw)
                    SysDao().DrawOrderInt(kind);
                givenBack = dao.GiveBackOrderNumber(sales, drawn);
                break;
            // DrawnOrderNumber{0, next} has counter 0, meaning nothing was drawn. The give-back
            // returns false and leaves both lines and the counter alone.
            case Case::GiveBackOfNothingDrawn:
                addLine(next);
                addLine(next);
                givenBack = dao.GiveBackOrderNumber(sales, DrawnOrderNumber{0, next});
                break;
            }
            // drawn is checked only where a draw happened: it must carry counter before + 1 and
            // the number next.
            if (c.what != Case::GiveBackOfNothingDrawn) {
                EXPECT_EQ(drawn.Counter, before + 1);
                EXPECT_EQ(drawn.OrderId, next);
            }
            EXPECT_EQ(lines(next), c.lines);
            EXPECT_EQ(SysDao().GetOrderInt(kind), before + c.counter);
            EXPECT_EQ(givenBack, c.givenBack);
            EXPECT_EQ(lines(other), 1) << "lines of another number";
        }
    }
}

// A program without a lock of its own on the data file draws no number: had it held one
// under no lock, other programs would take it for left over and give it back with the
// lines under it while this program still worked on them. The refusal counts nothing,
// holds nothing and leaves the lines under the next number alone.
TEST_F(OrderDaoTest, AProgramWithoutItsLockDrawsNoNumber)
{
    // HolderLock is switched to hold no lock for this test. The scope guard switches it back even
    // when an assertion ends the test early.
    HolderLock::SetNoLocksForTests(true);
    const auto locksBack = qScopeGuard([] { HolderLock::SetNoLocksForTests(false); });
    // A Mine() of 0 is the state under test: this program holds no lock of its own.
    ASSERT_EQ(HolderLock::Mine(), 0);
    for (const bool sales : {true, false}) {
        SCOPED_TRACE(sales ? "sales" : "purchases");
        const int kind = sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind;
        // Both counters are read, so the checks show that a refused draw of one kind moves neither
        // of them.
        const int sellBefore = SysDao().GetOrderInt(SysDao::SellOrderKind);
        const int buyBefore = SysDao().GetOrderInt(SysDao::BuyOrderKind);
        // A line is put under the number a draw would yield, to show that the refusal leaves it
        // alone.
        const QString next = CreateOrderNo(SysDao().GetOrderInt(kind) + 1, sales ? 1 : 0);
        OrderDao dao;
        if (sales) {
            SellOrderItemInfo l;
            l.OrderId = next;
            l.PdtCode = QStringLiteral("A");
            l.ItemCount = 1;
            dao.AddSellOrderItem(l);
        } else {
            BuyOrderItemInfo l;
            l.OrderId = next;
            l.PdtCode = QStringLiteral("A");
            l.ItemCount = 1;
            dao.AddBuyOrderItem(l);
        }
        // said stays empty if no DbError is thrown; ADD_FAILURE then reports the number that was
        // drawn.
        QString said;
        try {
            const DrawnOrderNumber drawn = dao.DrawOrderNumber(sales);
            ADD_FAILURE() << "drew " << drawn.OrderId.toStdString();
        } catch (const DbError& e) {
            said = e.Message();
        }
        // The message must be exactly the NoLockText built around the given text.
        EXPECT_EQ(said, HolderLock::NoLockText(QStringLiteral("不能取新的订单编号")));
        EXPECT_EQ(SysDao().GetOrderInt(SysDao::SellOrderKind), sellBefore);
        EXPECT_EQ(SysDao().GetOrderInt(SysDao::BuyOrderKind), buyBefore);
        // The refused draw wrote no holder row.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
        EXPECT_EQ(Count(sales ? QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?")
                              : QStringLiteral("SELECT COUNT(*) FROM BuyOrderItem WHERE OrderId = ?"),
                        {next}),
                  1)
            << "the lines under the next number";
    }
}

// Numbers that programs drew and never gave back: those of a program that no longer runs
// go back (highest first, so the counter falls below all of them) with the lines no order
// carries; a stored order keeps its lines and number; numbers of running programs, here
// or on another workstation, are not touched; with every holder running nothing is written.
TEST_F(OrderDaoTest, NumbersLeftByProgramsThatNoLongerRunGoBackWithTheirLines)
{
    // mine is this program's holder number. The other holders are base + 1 to base + 3, with a
    // different base for each pass.
    const qint64 mine = HolderLock::Mine();
    for (const bool sales : {true, false}) {
        SCOPED_TRACE(sales ? "sales" : "purchases");
        const qint64 base = sales ? 8000 : 9000; // holder numbers of other programs
        // Two other holders keep locks on the data file: one stays running and one is killed
        // later. neverRan holds no lock at all.
        HolderElsewhere elsewhere(DataFile(), base + 1);
        HolderElsewhere killed(DataFile(), base + 2);
        ASSERT_TRUE(elsewhere.Locked() && killed.Locked());
        const qint64 neverRan = base + 3;
        // The holder numbers must differ from this program's own, or its own hold would be counted
        // as another's.
        ASSERT_TRUE(mine != elsewhere.Holder() && mine != killed.Holder() && mine != neverRan);
        const int kind = sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind;
        const int before = SysDao().GetOrderInt(kind);
        OrderDao dao;
        BaseDao db;
        const QString items = sales ? QStringLiteral("SellOrderItem") : QStringLiteral("BuyOrderItem");
        auto lines = [&](const QString& orderId) {
            return Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderId = ?").arg(items), {orderId});
        };
        // A number drawn here, handed to `holder`, with two lines under it.
        auto draw = [&](qint64 holder) {
            // Draws a number as this program, rewrites its holder row to the given holder, then
            // adds two lines under it.
            const DrawnOrderNumber n = dao.DrawOrderNumber(sales);
            db.ExecSql(QStringLiteral("UPDATE OrderNumberHolder SET Holder = ? WHERE OrderId = ?"), {holder, n.OrderId});
            for (int i = 0; i < 2; ++i) {
                if (sales) {
                    SellOrderItemInfo l;
                    l.OrderId = n.OrderId;
                    l.PdtCode = QStringLiteral("A");
                    dao.AddSellOrderItem(l);
                } else {
                    BuyOrderItemInfo l;
                    l.OrderId = n.OrderId;
                    l.PdtCode = QStringLiteral("A");
                    dao.AddBuyOrderItem(l);
                }
            }
            return n.OrderId;
        };
        const QString stored = draw(killed.Holder()); // a held sale, then the till was killed
        if (sales)
            MakeSellOrder(stored, 1, SellStateCode::Ordered, {});
        else
            MakeBuyOrder(stored, 1, BuyStateCode::Ordered, {});
        // In the order drawn, the numbers are stored = before+1, open = +2, here = +3, left1 = +4
        // and left2 = +5, which the counter check below confirms.
        const QString open = draw(elsewhere.Holder());
        const QString here = draw(mine);
        const QString left1 = draw(killed.Holder());
        const QString left2 = draw(neverRan);
        ASSERT_EQ(SysDao().GetOrderInt(kind), before + 5);
        // After the kill, the holders of stored, left1 and left2 no longer run.
        killed.Kill();

        // Three holds end: those of stored, left1 and left2. The lines of left1 and left2 go,
        // while stored keeps its two because an order carries that number.
        EXPECT_EQ(dao.ReleaseLeftNumbers(), 3);
        EXPECT_EQ(lines(stored), 2) << "the stored order's lines";
        EXPECT_EQ(lines(open), 2) << "the sale open elsewhere";
        EXPECT_EQ(lines(here), 2) << "this program's";
        EXPECT_EQ(lines(left1), 0);
        EXPECT_EQ(lines(left2), 0);
        // left2 (+5) and then left1 (+4) go back, so the counter falls to +3, the number held
        // here.
        EXPECT_EQ(SysDao().GetOrderInt(kind), before + 3) << "both left numbers went back";
        // The two holds left for this kind are those of open and here.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder WHERE Sales = ?"), {sales ? 1 : 0}), 2);
        {
            // CommitCounter counts the commits made while it is in scope, and the braces end it
            // before the writes that follow.
            CommitCounter commits;
            EXPECT_EQ(dao.ReleaseLeftNumbers(), 0);
            EXPECT_EQ(commits.Count(), 0) << "nothing written while every holder runs";
        }
        // The program elsewhere ends too: its lines go; the counter is past its number.
        elsewhere.Kill();
        // Only open is released now. The counter stays at +3 because here, above it, is still
        // held.
        EXPECT_EQ(dao.ReleaseLeftNumbers(), 1);
        EXPECT_EQ(lines(open), 0);
        EXPECT_EQ(lines(here), 2);
        EXPECT_EQ(SysDao().GetOrderInt(kind), before + 3);
        // Giving back here, the highest number, lowers the counter from +3 to +2 and leaves the
        // holder table empty.
        dao.GiveBackOrderNumber(sales, {before + 3, here});
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
        EXPECT_EQ(SysDao().GetOrderInt(kind), before + 2);

        // A new order saved under a drawn number carries it from then on: the hold ends.
        const DrawnOrderNumber saved = dao.DrawOrderNumber(sales);
        // The fresh draw adds exactly one holder row.
        ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 1);
        if (sales) {
            SellOrderInfo o;
            o.OrderId = saved.OrderId;
            o.OrderDate = QDateTime::currentDateTime();
            o.WarehouseId = 1;
            o.SellState = SellStateCode::Ordered;
            SellOrderItemInfo l;
            l.PdtCode = QStringLiteral("A");
            l.ItemCount = 1;
            o.Items << l;
            // For sales the save result is asserted true; the result of SaveBuyOrder is not used.
            ASSERT_TRUE(dao.SaveSellOrder(o, SellStateCode::Ordered));
        } else {
            BuyOrderInfo o;
            o.OrderId = saved.OrderId;
            o.OrderDate = QDateTime::currentDateTime();
            o.WarehouseId = 1;
            o.BuyState = BuyStateCode::Ordered;
            BuyOrderItemInfo l;
            l.PdtCode = QStringLiteral("A");
            l.ItemCount = 1;
            o.Items << l;
            dao.SaveBuyOrder(o, BuyStateCode::Ordered);
        }
        // Saving an order under the drawn number removed that number's holder row.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    }
}

// A number that a program running elsewhere holds stays its own: drawing passes over it,
// giving it back here ends no hold and deletes none of its lines, and the next number
// left over goes back past it. A till's line is stored only under the number of a stored
// order or one this program holds.
TEST_F(OrderDaoTest, ANumberHeldByAProgramThatRunsElsewhereStaysItsOwn)
{
    const qint64 mine = HolderLock::Mine();
    // The other holder is 4242 unless that is this program's own number, in which case it is 4243,
    // so the two always differ.
    HolderElsewhere elsewhere(DataFile(), mine == 4242 ? 4243 : 4242);
    ASSERT_TRUE(elsewhere.Locked());
    BaseDao db;
    OrderDao dao;
    for (const bool sales : {true, false}) {
        SCOPED_TRACE(sales ? "sales" : "purchases");
        const QString items = sales ? QStringLiteral("SellOrderItem") : QStringLiteral("BuyOrderItem");
        auto lines = [&](const QString& orderId) {
            return Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderId = ?").arg(items), {orderId});
        };
        // Returns the holder of a number of this kind, or -1 when no row holds it.
        auto holder = [&](const QString& orderId) {
            return db.Scalar(QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId = ? AND Sales = ?"),
                             {orderId, sales ? 1 : 0}, -1)
                .toLongLong();
        };
        const int kind = sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind;
        const int before = SysDao().GetOrderInt(kind);
        // The program elsewhere holds the next number with a line under it, while the
        // counter stands below it (lowered by a program that took it for left over).
        const QString theirs = CreateOrderNo(before + 1, sales ? 1 : 0);
        // Their hold on before+1 is written directly, with a line under it, while the counter is
        // left at before.
        db.ExecSql(QStringLiteral("INSERT INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (?, ?, ?, ?)"),
                   {sales ? 1 : 0, theirs, before + 1, elsewhere.Holder()});
        db.ExecSql(QStringLiteral("INSERT INTO %1 (OrderId, Idd, PdtCode, ItemCount) VALUES (?, 1, 'A', 1)").arg(items),
                   {theirs});

        // The draw passes over before+1 and yields before+2. Their line and holder row stay, and
        // the new row belongs to this program.
        const DrawnOrderNumber drawn = dao.DrawOrderNumber(sales);
        EXPECT_EQ(drawn.Counter, before + 2) << "their number drawn again";
        EXPECT_EQ(lines(theirs), 1);
        EXPECT_EQ(holder(theirs), elsewhere.Holder()) << "their hold taken over";
        EXPECT_EQ(holder(drawn.OrderId), mine);

        // Giving back before+2 succeeds and lowers the counter only to before+1, because their
        // number sits there.
        EXPECT_TRUE(dao.GiveBackOrderNumber(sales, drawn));
        EXPECT_EQ(SysDao().GetOrderInt(kind), before + 1);
        // Giving their number back from here returns false and changes nothing: the counter, their
        // line and their holder all stay.
        EXPECT_FALSE(dao.GiveBackOrderNumber(sales, {before + 1, theirs})) << "their number given back here";
        EXPECT_EQ(SysDao().GetOrderInt(kind), before + 1);
        EXPECT_EQ(lines(theirs), 1) << "their lines deleted by a give-back here";
        EXPECT_EQ(holder(theirs), elsewhere.Holder()) << "their hold ended here";
        // Their holder still runs, so nothing counts as left over and nothing is released.
        EXPECT_EQ(dao.ReleaseLeftNumbers(), 0);
        EXPECT_EQ(lines(theirs), 1);

        if (sales) {
            // Where a till's line may be stored.
            const QString stored = QStringLiteral("XS-STORED");
            MakeSellOrder(stored, 1, SellStateCode::Ordered, {});
            // ours is a number this program holds, drawn for the append cases.
            const DrawnOrderNumber ours = dao.DrawOrderNumber(true);
            const struct {
                const char* name;
                QString orderId;
                bool stored;
            } cases[] = {
                {"a stored order's number", stored, true},
                {"a number this program holds", ours.OrderId, true},
                {"a number a program elsewhere holds", theirs, false},
                {"a number nobody holds", QStringLiteral("XS-NOBODY"), false},
            };
            // AppendSellOrderItem returns a positive id only when it stores the line. Otherwise
            // the line count under that number must stay as it was.
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                const int was = lines(c.orderId);
                SellOrderItemInfo line;
                line.OrderId = c.orderId;
                line.PdtCode = QStringLiteral("B");
                line.ItemCount = 1;
                const int id = dao.AppendSellOrderItem(line);
                EXPECT_EQ(id > 0, c.stored);
                EXPECT_EQ(lines(c.orderId), was + (c.stored ? 1 : 0));
            }
            dao.GiveBackOrderNumber(true, ours);
            // A till here that holds a sale under their number (one it took for its own)
            // ends no hold of theirs.
            SellOrderInfo sale = HeldTillSale(theirs, 0);
            // The result of HoldPosSale is not checked here; only their hold is.
            dao.HoldPosSale(sale);
            EXPECT_EQ(holder(theirs), elsewhere.Holder()) << "their hold ended by a sale held here";
        }
        // Holder rows and lines are cleared between passes, so the purchase pass starts from its
        // own setup alone.
        db.ExecSql(QStringLiteral("DELETE FROM OrderNumberHolder"));
        db.ExecSql(QStringLiteral("DELETE FROM %1").arg(items));
    }
}

// A till's new sale is held (F8) only as the till shows it and under a number that is
// still its own: when its number passed to a program elsewhere (which took this one for
// gone and drew it again), or another till's line lies under it, nothing is stored, no
// next number is drawn, and the other program's hold and lines stay.
TEST_F(OrderDaoTest, AHeldTillSaleIsStoredOnlyWithItsOwnLines)
{
    const qint64 mine = HolderLock::Mine();
    HolderElsewhere elsewhere(DataFile(), mine == 4242 ? 4243 : 4242);
    ASSERT_TRUE(elsewhere.Locked());
    BaseDao db;
    OrderDao dao;
    // Builds one till line with count 1 and price 10 under the given number.
    auto line = [](const QString& orderId, const QString& code) {
        SellOrderItemInfo l;
        l.OrderId = orderId;
        l.PdtCode = code;
        l.ItemCount = 1;
        l.ItemPrice = 10;
        return l;
    };
    // What happens between the till reading its lines and holding the sale.
    enum class Meanwhile { Nothing, NumberPassedWithTheirLine, NumberPassed, LineAddedElsewhere };
    const struct {
        const char* name;
        Meanwhile meanwhile;
        bool held;
    } cases[] = {
        {"its own number and lines", Meanwhile::Nothing, true},
        {"its number passed elsewhere, with a line of theirs under it", Meanwhile::NumberPassedWithTheirLine, false},
        {"its number passed elsewhere", Meanwhile::NumberPassed, false},
        {"another till's line under its number", Meanwhile::LineAddedElsewhere, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case draws a fresh sales number as this program and appends one line under it, and
        // that append must be stored.
        const DrawnOrderNumber drawn = dao.DrawOrderNumber(true);
        SellOrderItemInfo mineLine = line(drawn.OrderId, QStringLiteral("A"));
        ASSERT_GT(dao.AppendSellOrderItem(mineLine), 0);
        // The lines as the till shows them.
        SellOrderInfo sale = HeldTillSale(drawn.OrderId, 10, dao.GetSellOrderItems(drawn.OrderId));
        // Changes made behind the till's back: the number passes to the other holder, with or
        // without its line swapped for one of theirs, or a second line numbered 2 is added.
        switch (c.meanwhile) {
        case Meanwhile::Nothing: break;
        case Meanwhile::NumberPassedWithTheirLine:
        case Meanwhile::NumberPassed:
            db.ExecSql(QStringLiteral("UPDATE OrderNumberHolder SET Holder = ? WHERE OrderId = ?"),
                       {elsewhere.Holder(), drawn.OrderId});
            if (c.meanwhile == Meanwhile::NumberPassedWithTheirLine) {
                db.ExecSql(QStringLiteral("DELETE FROM SellOrderItem WHERE OrderId = ?"), {drawn.OrderId});
                db.ExecSql(QStringLiteral("INSERT INTO SellOrderItem (OrderId, Idd, PdtCode, ItemCount, ItemPrice) "
                                          "VALUES (?, 1, 'B', 1, 10)"),
                           {drawn.OrderId});
            }
            break;
        case Meanwhile::LineAddedElsewhere:
            db.ExecSql(QStringLiteral("INSERT INTO SellOrderItem (OrderId, Idd, PdtCode, ItemCount, ItemPrice) "
                                      "VALUES (?, 2, 'B', 1, 10)"),
                       {drawn.OrderId});
            break;
        }
        // The counter, line count and holder are read just before holding, for comparison
        // afterwards.
        const int counter = SysDao().GetOrderInt(SysDao::SellOrderKind);
        const int linesBefore = Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {drawn.OrderId});
        const qint64 holderBefore =
            db.Scalar(QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId = ?"), {drawn.OrderId}, -1)
                .toLongLong();
        DrawnOrderNumber next;
        // next receives the following number drawn when the sale is held. On refusal it keeps its
        // default counter of 0.
        const int id = dao.HoldPosSale(sale, &next);
        EXPECT_EQ(id > 0, c.held);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ?"), {drawn.OrderId}),
                  c.held ? 1 : 0);
        // Holding never changes the lines under the number, whether the sale is held or refused.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {drawn.OrderId}),
                  linesBefore);
        if (c.held) {
            // On success, a new number was drawn (counter + 1) and the hold on the sale's number
            // ended; the new number is given back so it stays held by nothing.
            EXPECT_EQ(next.Counter, counter + 1);
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder WHERE OrderId = ?"), {drawn.OrderId}), 0);
            dao.GiveBackOrderNumber(true, next);
        } else {
            // On refusal, no number was drawn, the counter is unchanged and the number keeps
            // whichever holder it had before.
            EXPECT_EQ(next.Counter, 0) << "the next number drawn";
            EXPECT_EQ(SysDao().GetOrderInt(SysDao::SellOrderKind), counter);
            EXPECT_EQ(db.Scalar(QStringLiteral("SELECT Holder FROM OrderNumberHolder WHERE OrderId = ?"), {drawn.OrderId}, -1)
                          .toLongLong(),
                      holderBefore)
                << "the hold on the number";
        }
        // Clearing holders, lines and orders makes each case start from the same state.
        db.ExecSql(QStringLiteral("DELETE FROM OrderNumberHolder"));
        db.ExecSql(QStringLiteral("DELETE FROM SellOrderItem"));
        db.ExecSql(QStringLiteral("DELETE FROM SellOrders"));
    }
}

// Lines that two windows add to one order are numbered after the stored ones.
TEST_F(OrderDaoTest, AppendedLinesAreNumberedAfterTheStoredOnes)
{
    OrderDao dao;
    // Stores XS-H with two lines of product A, numbered 1 and 2.
    MakeSellOrder(QStringLiteral("XS-H"), 1, SellStateCode::Ordered, {{QStringLiteral("A"), 1, 10}, {QStringLiteral("A"), 1, 10}});
    // The second line deleted with the gap closed; then lines appended from two windows
    // that both read the order with its two lines.
    const QList<SellOrderItemInfo> stored = dao.GetSellOrderItems(QStringLiteral("XS-H"));
    ASSERT_EQ(stored.size(), 2);
    // Reads come in number order, so stored[0] is the lowest-numbered line. DeleteOrderItem
    // removes it and closes the gap, leaving one line numbered 1.
    dao.DeleteOrderItem(true, QStringLiteral("XS-H"), stored[0].Id);
    QList<int> numbers;
    for (int window = 0; window < 2; ++window) {
        SellOrderItemInfo l;
        l.OrderId = QStringLiteral("XS-H");
        l.PdtCode = QStringLiteral("B");
        l.Idd = 3; // what the window counted: ignored
        // AppendSellOrderItem numbers the line itself, after the highest stored number, and writes
        // that number back into l.Idd, overwriting the 3 set above.
        dao.AppendSellOrderItem(l);
        numbers << l.Idd;
    }
    // The first append gets 2, after the one remaining line, and the second gets 3, after the
    // first append.
    EXPECT_EQ(numbers, (QList<int>{2, 3}));
    QList<int> all;
    for (const SellOrderItemInfo& l : dao.GetSellOrderItems(QStringLiteral("XS-H")))
        all << l.Idd;
    // The stored lines read back as 1, 2, 3, with no duplicate and no gap.
    EXPECT_EQ(all, (QList<int>{1, 2, 3}));
}
