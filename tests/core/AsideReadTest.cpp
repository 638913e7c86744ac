// Reads run beside the window thread: the same rows as on the program's connection, the
// transaction's own writes when one is open, failures reported where the rows are taken,
// the data file the program has open now, and the window told once they can be taken.
#include "core/AsideRead.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/Transaction.h"
#include "support/LockHolder.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace {

class AsideReadTest : public DbTest {
protected:
    static SqlFragment Shops() { return {QStringLiteral("SELECT Id, Name FROM Shop WHERE Id >= ? ORDER BY Id"), {1}}; }
    static QList<QVariantList> OnProgramConnection(const SqlFragment& f)
    {
        BaseDao dao;
        QSqlQuery q(dao.GetConnection());
        BaseDao::Run(q, f.sql, f.params);
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1)};
        return rows;
    }
    static bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

TEST_F(AsideReadTest, ReadsWhatTheProgramsConnectionReads)
{
    BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (7, '七店', '七', 1)"));
    const QList<QVariantList> expected = OnProgramConnection(Shops());
    ASSERT_GE(expected.size(), 2);
    // Several at once, and one after another on the same reader.
    std::vector<std::unique_ptr<AsideRead>> reads;
    for (int i = 0; i < 4; ++i)
        reads.push_back(std::make_unique<AsideRead>(Shops()));
    for (auto& r : reads)
        EXPECT_EQ(r->Rows(), expected);
    // A read whose rows are never taken is waited for when it goes.
    { AsideRead untaken(Shops()); }
    EXPECT_EQ(AsideRead(Shops()).Rows(), expected);
}

TEST_F(AsideReadTest, InsideATransactionItSeesTheTransactionsOwnWrites)
{
    Transaction tx;
    BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (8, '八店', '八', 1)"));
    const QList<QVariantList> rows = AsideRead(Shops()).Rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().at(1).toString(), QStringLiteral("八店"));
    tx.Rollback();
}

TEST_F(AsideReadTest, AFailureIsThrownWhereTheRowsAreTaken)
{
    struct Case {
        const char* what;
        std::function<SqlFragment()> statement;
        std::function<void()> around;
    };
    std::unique_ptr<LockHolder> lock;
    const int wait = DBMgr::LockWaitMs();
    const Case cases[] = {
        {"a table that is not there", [] { return SqlFragment{QStringLiteral("SELECT * FROM NoSuchTable"), {}}; }, [] {}},
        {"another workstation holds the file past the lock wait", [] { return Shops(); },
         [&] {
             lock = std::make_unique<LockHolder>(DataFile());
             ASSERT_TRUE(lock->Held());
             DBMgr::SetLockWaitMs(200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.around();
        AsideRead read(c.statement());
        EXPECT_THROW(read.Rows(), DbError);
        lock.reset();
        DBMgr::SetLockWaitMs(wait);
    }
    // The reader goes on reading after a failure.
    EXPECT_EQ(AsideRead(Shops()).Rows(), OnProgramConnection(Shops()));
}

TEST_F(AsideReadTest, ItReadsTheFileTheProgramHasOpenNow)
{
    EXPECT_EQ(AsideRead(Shops()).Rows().size(), OnProgramConnection(Shops()).size());
    // Another data file, with a shop the first one does not have.
    const QString other = QDir(ProgramDir()).filePath(QStringLiteral("other.mdb"));
    CopyShippedDatabase(other);
    ExecAsOtherWorkstation(other, QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (9, '九店', '九', 1)"));
    QString why;
    const QSqlDatabase db = DBMgr::OpenDataFile(other, &why);
    ASSERT_TRUE(db.isOpen()) << why.toStdString();
    SetDBConnection(db);
    const QList<QVariantList> rows = AsideRead(Shops()).Rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().at(1).toString(), QStringLiteral("九店"));
    EXPECT_EQ(rows, OnProgramConnection(Shops()));
    FreeDBMgr();
    Reconnect();
    EXPECT_EQ(AsideRead(Shops()).Rows(), OnProgramConnection(Shops()));
}

TEST_F(AsideReadTest, TheOwnerIsToldOnItsOwnThreadAndNeverOnceItIsGone)
{
    auto owner = std::make_unique<QObject>();
    AsideRead read(Shops());
    QThread* toldOn = nullptr;
    read.WhenRead(owner.get(), [&] { toldOn = QThread::currentThread(); });
    ASSERT_TRUE(WaitFor([&] { return toldOn != nullptr; }));
    EXPECT_EQ(toldOn, QThread::currentThread());
    EXPECT_FALSE(read.Rows().isEmpty());

    // Asked after the rows were read: told all the same. Gone before: never told.
    bool told = false;
    read.WhenRead(owner.get(), [&] { told = true; });
    EXPECT_TRUE(WaitFor([&] { return told; }));
    bool toldGone = false;
    {
        AsideRead late(Shops());
        late.WhenRead(owner.get(), [&] { toldGone = true; });
        EXPECT_FALSE(late.Rows().isEmpty());
        owner.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(toldGone);
}

} // namespace
