/*
 * Checks that each PdtStockDao booking is all or nothing. For each case a temporary trigger raises
 * ABORT at a late step of one booking. The DbError must reach the caller, Snapshot() must equal
 * the one taken before, and TransactionDepth() must be 0. Once the trigger is dropped, the same
 * booking must change the rows. Further tests nest single moves in a caller's Transaction, and
 * kill a child process inside a sale before checking the reopened file.
 */
#include "StockFixture.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/Transaction.h"
#include "support/DyingChild.h"

#include <functional>

namespace {

const QString A = QStringLiteral("A1");
const QString S = QStringLiteral("1:3,2:7");

// Stock and balances in place before each interrupted booking, so every step of the
// bookings has something to change.
void Prepare()
{
    PdtStockDao dao;
    const QDate today = QDate::currentDate();
    // Warehouses 1 and 2 both hold the key, so an allocation from 1 to 2 updates two existing
    // rows.
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    dao.SetWarehousePdtCount(A, S, 6, 5.0, 2);
    // Paying nothing opens supplier 7's balance and this month's history row, so later purchases
    // update them and the UPDATE trigger on ShouldIncomeHistory has a row to fire on; the name
    // gives the key a PdtStyleStringMap row for the name triggers.
    dao.PdtBuyIn(A, S, 10, 2.0, 5, 0, QStringLiteral("红色,XL"), 7, 1, today, QString());
    // This opens client 5's balance; the case for client 9 finds none and has to insert one, which
    // is where its trigger fires.
    dao.PdtSellOut(A, S, 1, 6.0, 0, 0, QStringLiteral("红色,XL"), 1, today, 1, 5, QString());
}

struct Interrupted {
    const char* name;
    const char* trigger; // statement that makes a late step of the booking fail
    std::function<void(PdtStockDao&)> booking;
};

TEST_F(StockTest, BookingInterruptedHalfwayLeavesEveryRowAsBefore)
{
    Prepare();
    const QDate today = Today();
    // Warehouse 3 has no row of the key, so that allocation inserts the target before the source
    // row's update fails; into warehouse 2 both rows update and only the record insert fails.
    const QList<Interrupted> cases = {
        {"loss, its record fails", "BEFORE INSERT ON PdtLoss",
         [&](PdtStockDao& d) { d.PdtLoss(A, S, 1, 3, today, 1, QString()); }},
        {"transfer-in, the style name fails after the record", "BEFORE UPDATE ON PdtStyleStringMap",
         [&](PdtStockDao& d) { d.PdtChange(A, S, QStringLiteral("新名"), 1, 5, 4.0, today, 1, QString()); }},
        {"transfer-out, its record fails", "BEFORE INSERT ON PdtChange",
         [&](PdtStockDao& d) { d.PdtChange(A, S, QString(), 1, -5, 0, today, 1, QString()); }},
        {"allocation, the source row fails after the target was written", "BEFORE UPDATE ON PdtCount WHEN old.WarehouseId=1",
         [&](PdtStockDao& d) { d.PdtTransfer(A, S, 1, 3, 4, today, 1, QString()); }},
        {"allocation, its record fails", "BEFORE INSERT ON PdtTransfer",
         [&](PdtStockDao& d) { d.PdtTransfer(A, S, 1, 2, 4, today, 1, QString()); }},
        {"purchase, the month history fails", "BEFORE UPDATE ON ShouldIncomeHistory",
         [&](PdtStockDao& d) { d.PdtBuyIn(A, S, 4, 3.0, 0, 0, QStringLiteral("新名"), 7, 1, today, QString()); }},
        {"purchase, the style name fails last", "BEFORE UPDATE ON PdtStyleStringMap",
         [&](PdtStockDao& d) { d.PdtBuyIn(A, S, 4, 3.0, 0, 0, QStringLiteral("新名"), 7, 1, today, QString()); }},
        {"return to supplier, its record fails", "BEFORE INSERT ON SupplierPdtReturn",
         [&](PdtStockDao& d) { d.PdtBuyReturn(A, S, 2, 3.0, 0, 0, 7, 1, today, QString()); }},
        {"sale, its record fails", "BEFORE INSERT ON PdtDecRecord",
         [&](PdtStockDao& d) { d.PdtSellOut(A, S, 2, 6.0, 0, 0, QString(), 1, today, 1, 5, QString()); }},
        {"sale to a new client, the new balance's history fails", "BEFORE INSERT ON ShouldIncomeHistory",
         [&](PdtStockDao& d) { d.PdtSellOut(A, S, 2, 6.0, 0, 0, QString(), 1, today, 1, 9, QString()); }},
        {"return from client, its record fails", "BEFORE INSERT ON ClientPdtReturn",
         [&](PdtStockDao& d) { d.PdtSellReturn(A, S, 1, 6.0, 0, 0, 1, today, 1, 5, QString()); }},
        {"stock-list edit, the month recomputation fails", "BEFORE UPDATE ON PdtCost",
         [&](PdtStockDao& d) { d.UpdatePdtCount(d.GetPdtCountRow(A, S, 1)->Id, A, S, QStringLiteral("新名"), 99, 9); }},
        {"stock-list delete, the month recomputation fails", "BEFORE UPDATE ON PdtCost",
         [&](PdtStockDao& d) { d.DeletePdtCount(d.GetPdtCountRow(A, S, 2)->Id); }},
        {"purchase line, the style name fails after the row", "BEFORE UPDATE ON PdtStyleStringMap",
         [&](PdtStockDao& d) { TestBuyLine l{A, S, QStringLiteral("新名"), 5.0, 10}; d.BuyItemIn(l, 1, 10.0); }},
    };
    for (const Interrupted& c : cases) {
        SCOPED_TRACE(c.name);
        BaseDao base;
        // A temp trigger lives only on this connection; RAISE(ABORT) fails the statement that
        // fires it, so the booking's transaction must undo the writes made before it.
        base.ExecSql(QStringLiteral("CREATE TEMP TRIGGER injected_failure ") + QString::fromUtf8(c.trigger)
                     + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
        // Taken per case, since each retry below changes the rows the next case starts from.
        const QStringList before = Snapshot();
        PdtStockDao dao;
        try {
            c.booking(dao);
            ADD_FAILURE() << "the injected failure did not reach the caller";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("injected failure"))) << e.Message().toStdString();
        }
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
        base.ExecSql(QStringLiteral("DROP TRIGGER injected_failure"));
        // Without the failure the same booking goes through.
        c.booking(dao);
        // The retry must change the rows, so the equal snapshot above came from a rollback and not
        // from a booking that writes nothing.
        EXPECT_NE(Snapshot(), before);
    }
}

// An order holds its own transaction around its line moves: a failing move gives back
// only its own writes, and the caller decides about the rest.
TEST_F(StockTest, FailedMoveInsideCallersTransactionUndoesOnlyItself)
{
    PdtStockDao dao;
    dao.SetWarehousePdtCount(A, S, 10, 2.5, 1);
    BaseDao base;
    // Fires only for the second line's key '1:4,2:8', so the first line and its key S book
    // normally.
    base.ExecSql(QStringLiteral("CREATE TEMP TRIGGER injected_failure BEFORE INSERT ON PdtStyleStringMap"
                                " WHEN new.PdtStyleString='1:4,2:8' BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    {
        Transaction order;
        TestSellLine first{A, S, QStringLiteral("红色,XL"), 6.0, 4};
        // v is the month change left for the order to book: −10, as 4 leave at 2.5.
        const double v = dao.SellItemOut(first, 1);
        TestSellLine second{A, QStringLiteral("1:4,2:8"), QStringLiteral("坏"), 6.0, 2};
        EXPECT_THROW(dao.SellItemOut(second, 1), DbError);
        EXPECT_FALSE(dao.GetPdtCountRow(A, QStringLiteral("1:4,2:8"), 1).has_value());
        dao.AddMonthCostByDate(v, QDateTime::currentDateTime());
        order.Commit();
    }
    // 10 less the first line's 4; the month's 25 from the seeded row plus the booked v of −10
    // makes 15.
    EXPECT_DOUBLE_EQ(dao.GetPdtCountRow(A, S, 1)->PdtCount, 6.0);
    EXPECT_FALSE(dao.GetPdtCountRow(A, QStringLiteral("1:4,2:8"), 1).has_value());
    EXPECT_DOUBLE_EQ(MonthCost(), 15.0);

    // An order that gives up rolls back every move it made.
    const QStringList before = Snapshot();
    {
        Transaction order;
        TestSellLine line{A, S, QString(), 6.0, 1};
        dao.SellItemOut(line, 1);
        dao.PdtLoss(A, S, 1, 1, Today(), 1, QString());
    }
    // The scope ended without Commit(), so the sale and the loss inside it are both gone.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
}

// ---- a process that dies in the middle of a booking --------------------------------------

TEST_F(StockTest, ProcessKilledMidBookingLeavesEveryRowAsBefore)
{
    Prepare();
    const QStringList before = Snapshot();
    // The lambda runs in a child process on the same data file; the trigger calls die_now() right
    // after the sale's record is inserted, before the booking can commit.
    const int exit = RunInDyingChild(DataFile(), [] {
        BaseDao().ExecSql(QStringLiteral("CREATE TEMP TRIGGER die_on_record AFTER INSERT ON PdtDecRecord"
                                         " BEGIN SELECT die_now(); END"));
        // Stock row, month value, balance and history are written before the record.
        PdtStockDao().PdtSellOut(A, S, 3, 6.0, 0, 0, QStringLiteral("红色,XL"), 1, QDate::currentDate(), 1, 5, QString());
    });
    EXPECT_EQ(exit, kDiedExitCode) << "the child did not die inside the booking";
    // A new connection opens the file as the dead process left it, with SQLite rolling back the
    // unfinished transaction.
    Reconnect();
    EXPECT_EQ(Snapshot(), before);
    // integrity_check answers a single 'ok' when it finds no damage.
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace
