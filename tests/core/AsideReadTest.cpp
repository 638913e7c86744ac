// Reads run beside the window thread: the same rows as on the program's connection, the
// transaction's own writes when one is open, failures reported where the rows are taken,
// the data file the program has open now, and the window told once they can be taken.
#include "core/AsideRead.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/FolderSync.h"
#include "core/Transaction.h"
#include "support/LockHolder.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Reads of a file opened for reading only (the reader's connection) fail with `cause` while
// it is set, as a failing disk fails them: a layer over SQLite's default file system layer,
// made the default for the connections opened while the object lives.
class FailingAsideReads {
public:
    FailingAsideReads()
    {
        s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *s_real; // everything but the opening passed on as it is
        m_vfs.zName = "test-failing-aside-reads";
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = Open;
        sqlite3_vfs_register(&m_vfs, 1);
        AsideRead::Close(); // the reader opens its connection again, on this layer
    }
    ~FailingAsideReads()
    {
        AsideRead::Close();
        s_cause = 0;
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    FailingAsideReads(const FailingAsideReads&) = delete;
    FailingAsideReads& operator=(const FailingAsideReads&) = delete;
    void FailWith(int cause) { s_cause = cause; }

private:
    // A file's methods with the reading replaced; the real ones kept beside them.
    struct Methods {
        sqlite3_io_methods methods;
        const sqlite3_io_methods* real;
    };
    static int Read(sqlite3_file* f, void* buffer, int n, sqlite3_int64 offset)
    {
        if (const int cause = s_cause.load()) {
            errno = cause;
            return SQLITE_IOERR_READ;
        }
        return reinterpret_cast<const Methods*>(f->pMethods)->real->xRead(f, buffer, n, offset);
    }
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, f, flags, outFlags);
        if (rc == SQLITE_OK && f->pMethods && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY)) {
            static Methods m;
            m.real = f->pMethods;
            m.methods = *f->pMethods;
            m.methods.xRead = Read;
            f->pMethods = &m.methods;
        }
        return rc;
    }
    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::atomic<int> s_cause{0};
    sqlite3_vfs m_vfs{};
};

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

// A read of the reader's connection that fails for a cause of the system is told by that
// cause, never by the cause of an earlier, different failure of the program's connection
// (a save refused for permission, a full disk); a cause without a text of its own gets
// the general text.
TEST_F(AsideReadTest, AFailedReadIsToldByTheCauseOfItsOwnConnection)
{
    const QString general = QStringLiteral("读写数据文件失败(磁盘已满、文件超过大小上限或磁盘故障),数据未能保存");
    struct Case {
        int saveCause;           // the program's connection failed a save so first
        const char* saveText;    // as told then
        int readCause;           // then the reader's connection fails a read so
        QString readText;        // told as this
    };
    const Case cases[] = {
        {EBADF, "再保存一次", EIO, DBMgr::IoFailureText(SQLITE_IOERR, EIO)},
        {ENOSPC, "磁盘空间不足", EIO, DBMgr::IoFailureText(SQLITE_IOERR, EIO)},
        {EBADF, "再保存一次", ENXIO, general},
        {EIO, "磁盘出错", ENXIO, general},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(std::strerror(c.saveCause)) + " then " + std::strerror(c.readCause));
        FolderSync::SetFolderSyncForTests([&](int) { return c.saveCause; });
        try {
            BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = ? WHERE SettingType = 'MailAddr'"),
                              {QStringLiteral("x%1@example.com").arg(++n)});
            ADD_FAILURE() << "the save did not fail";
        } catch (const DbStorageError& e) {
            EXPECT_TRUE(e.UserText().contains(QString::fromUtf8(c.saveText))) << e.UserText().toStdString();
        }
        FolderSync::SetFolderSyncForTests({});

        FailingAsideReads disk;
        EXPECT_FALSE(AsideRead(Shops()).Rows().isEmpty()); // the reader's connection open and read
        disk.FailWith(c.readCause);
        AsideRead read(Shops());
        try {
            read.Rows();
            ADD_FAILURE() << "the read did not fail";
        } catch (const DbError& e) {
            EXPECT_EQ(e.UserText(), c.readText);
        }
    }
    // The reader reads again once the disk does.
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
