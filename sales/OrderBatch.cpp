// One change made to many orders (the batch window of the order lists): written a part at a
// time, each part in one transaction, each order whole inside its part.
#include "sales/OrderDao.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/PreparedStatements.h"
#include "core/Transaction.h"

#include <QElapsedTimer>
#include <QThread>

#include <optional>

#include <sqlite3.h>

namespace {

// The transaction of the part is gone: SQLite rolled it back as a whole (a full disk, an
// I/O error), so the orders written in it so far are lost with it.
bool TransactionGone(const QSqlDatabase& db)
{
    sqlite3* h = DBMgr::HandleOf(db);
    return h && sqlite3_get_autocommit(h) != 0;
}

const QString& RemarkSql(OrderDao::BatchChange::Kind kind, bool sales)
{
    static const QString replaceSell = QStringLiteral("UPDATE SellOrders SET Rem=?, RowVersion=RowVersion+1 WHERE Id=?");
    static const QString replaceBuy = QStringLiteral("UPDATE BuyOrders SET Rem=?, RowVersion=RowVersion+1 WHERE Id=?");
    static const QString beforeSell =
        QStringLiteral("UPDATE SellOrders SET Rem=? || IFNULL(Rem, ''), RowVersion=RowVersion+1 WHERE Id=?");
    static const QString beforeBuy =
        QStringLiteral("UPDATE BuyOrders SET Rem=? || IFNULL(Rem, ''), RowVersion=RowVersion+1 WHERE Id=?");
    static const QString afterSell =
        QStringLiteral("UPDATE SellOrders SET Rem=IFNULL(Rem, '') || ?, RowVersion=RowVersion+1 WHERE Id=?");
    static const QString afterBuy =
        QStringLiteral("UPDATE BuyOrders SET Rem=IFNULL(Rem, '') || ?, RowVersion=RowVersion+1 WHERE Id=?");
    switch (kind) {
    case OrderDao::BatchChange::PrependRem:
        return sales ? beforeSell : beforeBuy;
    case OrderDao::BatchChange::AppendRem:
        return sales ? afterSell : afterBuy;
    default:
        return sales ? replaceSell : replaceBuy;
    }
}

const QString kGone = QStringLiteral("订单已不存在");

// Longer than a waiting program looks again for the lock (DBMgr's WaitForLock).
constexpr int kPauseBetweenPartsMs = 5;

} // namespace

OrderDao::BatchResult OrderDao::ChangeOrders(const QVector<qint64>& ids, bool sales, const BatchChange& change,
                                             const BatchProgress& progress)
{
    BatchResult result;
    result.Total = int(ids.size());
    const bool remark = change.kind != BatchChange::SetState;
    if (remark && change.kind != BatchChange::ReplaceRem && change.text.isEmpty()) {
        result.Done = result.Total; // every remark stays as it is
        return result;
    }
    const QVariant text = change.text.isNull() ? QVariant(QStringLiteral("")) : QVariant(change.text);

    // One order, inside the part's transaction. False: goods short (nothing written).
    // Throws what fails the order; a state move undoes its own savepoint first.
    const auto changeOne = [&](qint64 id) -> bool {
        if (remark) {
            CachedQuery q(Connection, RemarkSql(change.kind, sales), {text, id});
            if (q.rowsAffected() != 1)
                throw DbError(kGone);
            return true;
        }
        if (sales) {
            SellOrderInfo o;
            o.Id = int(id);
            return MoveSellOrder(o, change.state);
        }
        BuyOrderInfo o;
        o.Id = int(id);
        MoveBuyOrder(o, change.state);
        return true;
    };
    const auto failure = [&](qint64 id, const QString& reason, const QString& detail) {
        const std::optional<QString> number = GetOrderNumber(id, sales);
        return BatchFailure{id, number.value_or(QString()), number ? reason : kGone, detail};
    };

    int done = 0;
    // A statement that waits for another workstation's lock (the part's start; its commit,
    // while another connection still reads) lets the progress go on being told, so the
    // window stays live and "取消" ends the wait: that part is rolled back and not counted.
    bool stoppedInWait = false;
    std::optional<DBMgr::ScopedLockWaitObserver> watch;
    if (progress)
        watch.emplace([&](int) {
            if (!stoppedInWait && !progress(done, result.Total))
                stoppedInWait = true;
            return !stoppedInWait;
        });
    while (done < result.Total) {
        QList<BatchFailure> shortHere, failedHere;
        int n = 0;
        try {
            Transaction tx;
            QElapsedTimer clock;
            clock.start();
            while (done + n < result.Total && n < kBatchOrders) {
                const qint64 id = ids[done + n];
                try {
                    if (!changeOne(id))
                        shortHere << failure(id, QString(), QString());
                } catch (const DbBusyError&) {
                    throw; // not the order's fault: the batch stops
                } catch (const DbStorageError&) {
                    throw;
                } catch (const AppError& e) {
                    if (TransactionGone(Connection))
                        throw;
                    failedHere << failure(id, e.UserText(), e.Detail());
                } catch (const std::exception& e) {
                    if (TransactionGone(Connection))
                        throw;
                    failedHere << failure(id, QStringLiteral("程序内部错误"), QString::fromLocal8Bit(e.what()));
                }
                ++n;
                if (clock.elapsed() >= kBatchMs)
                    break;
            }
            tx.Commit();
        } catch (const AppError& e) {
            if (stoppedInWait) {
                result.Cancelled = true;
                break;
            }
            result.Stopped = e.UserText();
            result.StoppedDetail = e.Detail();
            break;
        } catch (const std::exception& e) {
            result.Stopped = QStringLiteral("程序内部错误");
            result.StoppedDetail = QString::fromLocal8Bit(e.what());
            break;
        }
        done += n;
        result.Done = done;
        result.Short << shortHere;
        result.Failed << failedHere;
        if (progress && !progress(done, result.Total)) {
            result.Cancelled = done < result.Total;
            break;
        }
        // SQLite keeps no queue of those who wait for the lock: they look again now and
        // then (DBMgr: every few milliseconds). A next part begun at once would nearly
        // always find the lock free before them, and another workstation would wait over
        // many parts; the pause lets it have its turn.
        if (done < result.Total)
            QThread::msleep(kPauseBetweenPartsMs);
    }
    return result;
}
