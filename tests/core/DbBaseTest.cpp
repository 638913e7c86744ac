/*
 * Exercises the data-access layer against a SQLite data file: BaseDao's statement builders and
 * scalar reads, its translation of driver errors into DbError, nested Transaction guards, and
 * DBMgr's opening, upgrading and closing of data files. BaseDaoTest builds on DbTest's open
 * connection and adds a Scratch table, while OpenTest works in a program directory and opens
 * copies of the shipped database itself. Several tests open a second QSqlDatabase under its own
 * connection name to see the file as another process would. Each such connection drops its
 * queries, then its handle, before removeDatabase, so Qt does not find the name still in use.
 * Tests that call FreeDBMgr restore the shared connection with Reconnect.
 */
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/Transaction.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture giving each test DbTest's data file plus an empty Scratch table with an autoincrement
// Id, so row counts start at zero.
class BaseDaoTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base setup must run first: it provides the connection on which the BaseDao below
        // executes.
        DbTest::SetUp();
        BaseDao dao;
        dao.ExecSql(QStringLiteral("CREATE TABLE Scratch(Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "Name TEXT, Code TEXT, Amount REAL)"));
    }
    // Counts Scratch rows through a fresh BaseDao; tests use it to prove that failed or
    // rolled-back writes left nothing behind.
    int Count()
    {
        BaseDao dao;
        return dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch")).toInt();
    }
};

// Values that break SQL built by pasting text: an apostrophe, LIKE wildcards, semicolons with a
// comment marker, CJK punctuation, a quote-balanced predicate, double quotes with a backslash, and
// a null QString. They round-trip only if every builder binds values as parameters.
const QStringList kAwkward = {
    QStringLiteral("O'Brien"),   QStringLiteral("50% off_now"), QStringLiteral("a;b; DROP TABLE Scratch;--"),
    QStringLiteral("中文名称「测试」"), QStringLiteral("' or '1'='1"), QStringLiteral("\"double\" \\ back"),
    QString()};

TEST_F(BaseDaoTest, AwkwardValuesRoundTripThroughEveryBuilder)
{
    BaseDao dao;
    // Each pass inserts, reads back, updates by Id, updates by key and deletes by key, leaving the
    // table empty for the next value. Code holds the value plus "k", which gives the key-based
    // calls a column distinct from Name.
    for (const QString& v : kAwkward) {
        const qint64 id = dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Amount")},
                                           {v, v + QStringLiteral("k"), 0.1});
        EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT Name FROM Scratch WHERE Id=?"), {id}).toString(), v);
        // The 0.1 Amount must come back as the same double, so it has to be bound as a number, not
        // as text.
        EXPECT_DOUBLE_EQ(dao.Scalar(QStringLiteral("SELECT Amount FROM Scratch WHERE Id=?"), {id}).toDouble(), 0.1);

        // The update builders return the affected row count; 1 shows the WHERE clause matched only
        // the inserted row.
        EXPECT_EQ(dao.UpdateRecordById(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {v + v}, QStringLiteral("Id"), id), 1);
        EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT Name FROM Scratch WHERE Id=?"), {id}).toString(), v + v);

        // Puts Name back to v by finding the row through Code, which still holds v plus "k" from
        // the insert.
        EXPECT_EQ(dao.UpdateRecordByKey(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {v}, QStringLiteral("Code"), v + QStringLiteral("k")), 1);
        EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT Name FROM Scratch WHERE Id=?"), {id}).toString(), v);

        EXPECT_EQ(dao.DeleteRecordByKey(QStringLiteral("Scratch"), QStringLiteral("Code"), v + QStringLiteral("k")), 1);
    }
    // Every value was deleted in its own pass, so no row remains.
    EXPECT_EQ(Count(), 0);
    const qint64 id = dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("x")});
    EXPECT_EQ(dao.DeleteRecordById(QStringLiteral("Scratch"), QStringLiteral("Id"), id), 1);
    // Deleting an Id that does not exist is not an error; it reports zero rows.
    EXPECT_EQ(dao.DeleteRecordById(QStringLiteral("Scratch"), QStringLiteral("Id"), -1), 0);
}

TEST_F(BaseDaoTest, FailuresRaise)
{
    BaseDao dao;
    // An unknown table fails when the statement runs and must throw, not return quietly.
    EXPECT_THROW(dao.ExecSql(QStringLiteral("INSERT INTO NoSuchTable(a) VALUES(1)")), DbError);
    EXPECT_THROW(dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("NoSuchColumn")}, {1}), DbError);
    // Two column names against one value: the builder refuses lists of unequal length.
    EXPECT_THROW(dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name"), QStringLiteral("Code")}, {1}), DbError);
    // Names come from code: anything that is not a plain name is refused before SQL is built.
    EXPECT_THROW(dao.InsertRecord(QStringLiteral("Scratch; DROP TABLE Scratch"), {QStringLiteral("Name")}, {1}), DbError);
    // A column name containing '=' and a comma is refused in the same way as the table name above.
    EXPECT_THROW(dao.UpdateRecordById(QStringLiteral("Scratch"), {QStringLiteral("Name=1,Code")}, {1}, QStringLiteral("Id"), 1), DbError);
    EXPECT_THROW(dao.Select(QStringLiteral("SELEC * FROM Scratch")), DbError);
    // The caught error keeps the failing statement and a non-empty message; FAIL() fails the test
    // if nothing is thrown.
    try {
        dao.ExecSql(QStringLiteral("UPDATE Scratch SET Nope=1"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.Statement().contains(QStringLiteral("Nope")));
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // None of the failed statements wrote a row.
    EXPECT_EQ(Count(), 0);
}

// The driver's English reaches the log (the error's detail), never the user's text.
TEST_F(BaseDaoTest, DriverErrorsAreToldInChinese)
{
    BaseDao dao;
    // A table with a CHECK constraint gives the check case below something to violate.
    dao.ExecSql(QStringLiteral("CREATE TABLE Checked (a INTEGER CHECK (a > 0))"));
    // Each case pairs a failing statement with the Chinese phrase the user text must contain and
    // the English driver phrase the detail must contain.
    struct Case {
        const char* name;
        const char* sql;
        const char* says;
        const char* driver; // in the detail
    };
    // The first case relies on the data file's ProductDefine table refusing a NULL ParentCode.
    const Case cases[] = {
        {"empty required column", "INSERT INTO ProductDefine (PdtCode, ParentCode, QryCode) VALUES ('x', NULL, 'q')",
         "必须填写的内容是空的", "NOT NULL constraint failed"},
        {"check", "INSERT INTO Checked (a) VALUES (-1)", "不符合要求", "CHECK constraint failed"},
        {"missing table", "INSERT INTO NoSuchTable (a) VALUES (1)", "缺少本系统需要的表或字段", "no such table"},
        {"missing column", "UPDATE Scratch SET Nope = 1", "缺少本系统需要的表或字段", "no such column"},
        {"anything else", "SELEC * FROM Scratch", "数据库操作失败", "syntax error"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels every failure in this iteration with the case name.
        SCOPED_TRACE(c.name);
        try {
            dao.ExecSql(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.UserText().contains(QString::fromUtf8(c.says))) << e.UserText().toStdString();
            // No run of two or more Latin letters may appear in the user text, so no English from
            // the driver gets through; a single letter is allowed.
            EXPECT_FALSE(e.UserText().contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
                << e.UserText().toStdString();
            // QLatin1String suffices because the expected driver phrases are plain ASCII.
            EXPECT_TRUE(e.Detail().contains(QLatin1String(c.driver))) << e.Detail().toStdString();
        }
    }
    // A message raised by a trigger of our own is ours and stays.
    dao.ExecSql(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Checked BEGIN SELECT RAISE(ABORT, '不能写入'); END"));
    // The trigger fires before the insert, so even the valid value 1 fails; the RAISE message must
    // become the whole user text, not a generic phrase.
    try {
        dao.ExecSql(QStringLiteral("INSERT INTO Checked (a) VALUES (1)"));
        ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.UserText(), QStringLiteral("不能写入"));
    }
}

TEST_F(BaseDaoTest, NullSafeSumAndSqlNames)
{
    BaseDao dao;
    // GetNullSafeSum wraps SUM in COALESCE, because SUM over no rows is NULL; the empty Scratch
    // table reads as 0.0.
    EXPECT_EQ(BaseDao::GetNullSafeSum(QStringLiteral("Amount")), QStringLiteral("COALESCE(SUM(Amount),0)"));
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT ") + BaseDao::GetNullSafeSum(QStringLiteral("Amount")) + QStringLiteral(" FROM Scratch")).toDouble(), 0.0);
    // SqlName maps one character to an SQL fragment: the test pins 'A' and 'K', requires some text
    // for 'g', and requires nothing for 'h' and '?'.
    EXPECT_EQ(SqlName(QLatin1Char('A')), QStringLiteral("insert"));
    EXPECT_EQ(SqlName(QLatin1Char('K')), QStringLiteral("'"));
    EXPECT_FALSE(SqlName(QLatin1Char('g')).isEmpty());
    EXPECT_TRUE(SqlName(QLatin1Char('?')).isEmpty());
    EXPECT_TRUE(SqlName(QLatin1Char('h')).isEmpty());
}

TEST_F(BaseDaoTest, InnerRollbackKeepsOuterWork)
{
    BaseDao dao;
    {
        // outer opens the real transaction; the guards created while it is open are nested.
        Transaction outer;
        dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("outer")});
        {
            // inner is destroyed without Commit, so only its own insert is undone and outer's row
            // stays.
            Transaction inner;
            EXPECT_TRUE(inner.IsNested());
            dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("inner")});
        } // not committed: rolled back to its savepoint
        {
            // A committed nested guard keeps its row as part of outer's work.
            Transaction inner2;
            dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("inner2")});
            inner2.Commit();
        }
        outer.Commit();
    }
    // Only the rows of outer and inner2 remain; the uncommitted inner row is gone.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM Scratch WHERE Name='inner'")).toInt(), 0);

    // An outer rollback undoes committed inner work as well.
    {
        // outer ends without Commit, so its rollback also removes the row that inner committed.
        Transaction outer;
        {
            Transaction inner;
            dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("gone")});
            inner.Commit();
        }
    }
    EXPECT_EQ(Count(), 2);
    // Every guard has ended, so the manager's depth must be zero again; a leftover level would
    // make the next transaction nested.
    EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
}

TEST_F(BaseDaoTest, ExceptionInsideGuardRollsBack)
{
    BaseDao dao;
    try {
        Transaction tx;
        dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("half")});
        // Bad is not a column, so this insert throws: Commit is skipped and the guard's destructor
        // rolls back the first insert while the stack unwinds.
        dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Bad")}, {1});
        tx.Commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
}

TEST_F(BaseDaoTest, ClosingTheDataFileKeepsThePlannersStatisticsCurrent)
{
    // Rows of sqlite_stat1 for `table`, read as another workstation would.
    const auto statistics = [this](const char* table) {
        // A separate named connection shows what is stored in the file. The lambda returns -1 if
        // the file cannot be opened and 0 while sqlite_stat1 does not exist.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stat-reader"));
        other.setDatabaseName(DataFile());
        int rows = -1;
        if (other.open()) {
            QSqlQuery q(other);
            const bool present = q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"))
                && q.next() && q.value(0).toInt() == 1;
            rows = 0;
            if (present && q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = '%1'")
                                      .arg(QLatin1String(table)))
                && q.next())
                rows = q.value(0).toInt();
        }
        // The handle is dropped before removeDatabase so the named connection is no longer in use.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("stat-reader"));
        return rows;
    };
    BaseDao dao;
    {
        Transaction tx;
        // 300 orders in each table, committed together by one transaction; no statistics exist yet
        // afterwards.
        for (int i = 0; i < 300; ++i) {
            dao.ExecSql(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate) VALUES (?, '2024-01-01 10:00:00')"),
                        {QStringLiteral("XS%1").arg(i)});
            dao.ExecSql(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate) VALUES (?, '2024-01-01 10:00:00')"),
                        {QStringLiteral("CG%1").arg(i)});
        }
        tx.Commit();
    }
    ASSERT_EQ(statistics("SellOrders"), 0);
    // The run's queries use the sales orders' indexes; nothing reads the purchases.
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ? OR OrderDate > ?"),
                         {QStringLiteral("XS7"), QStringLiteral("2024-06-01")})
                  .toInt(),
              1);
    // The test expects statistics for SellOrders, whose indexes this run used, and none for
    // BuyOrders, which nothing read.
    Reconnect(); // closes the file as the program does at its end, and opens it again
    EXPECT_GT(statistics("SellOrders"), 0);
    EXPECT_EQ(statistics("BuyOrders"), 0);

    // Another workstation holds the write lock when the file closes: the close does not
    // wait for it (the lock wait is far longer than the test may run) and the statistics
    // stay as they were.
    const int lockWait = DBMgr::LockWaitMs();
    // One hour (3600 × 1000 ms): if the close waited for the lock, the test would hang instead of
    // finishing.
    DBMgr::SetLockWaitMs(3600 * 1000);
    // Reading BuyOrders by OrderId means this run has now used BuyOrders' indexes, so the close
    // would want statistics for them.
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM BuyOrders WHERE OrderId = ?"), {QStringLiteral("CG7")})
                  .toInt(),
              1);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock-holder"));
        other.setDatabaseName(DataFile());
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        // BEGIN IMMEDIATE takes the file's write lock on the second connection.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The test connection is closed while the lock is held; this call has to return without
        // writing statistics.
        FreeDBMgr();
        // The lock is released only after FreeDBMgr has returned, which shows that the close did
        // not wait for it.
        EXPECT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        hold = QSqlQuery();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lock-holder"));
    }
    DBMgr::SetLockWaitMs(lockWait);
    // BuyOrders still has no statistics, so the close skipped them rather than blocking.
    EXPECT_EQ(statistics("BuyOrders"), 0);
    Reconnect();
}

TEST_F(BaseDaoTest, ProcessKilledInsideGuardLeavesNothingHalfWritten)
{
    const QString file = DataFile();
    FreeDBMgr(); // the child opens its own connection
    // After fork, parent and child each use only their own connection to the same file.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child writes two rows inside a guard that is never committed.
    if (pid == 0) {
        QSqlDatabase db = DBMgr::OpenDataFile(file);
        SetDBConnection(db);
        BaseDao dao;
        Transaction tx;
        dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("first")});
        dao.InsertRecord(QStringLiteral("Scratch"), {QStringLiteral("Name")}, {QStringLiteral("second")});
        // _exit runs no destructors, so the guard never rolls back; only SQLite's own journal can
        // undo the partial write when the file is opened again.
        _exit(0); // dies before the commit
    }
    int status = 0;
    // Wait for the child so the parent does not reopen the file while the child is still writing
    // it.
    waitpid(pid, &status, 0);
    Reconnect();
    // Neither row survived, and the integrity check below must report ok.
    EXPECT_EQ(Count(), 0);
    BaseDao dao;
    EXPECT_EQ(dao.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

using OpenTest = ProgramDirTest;

TEST_F(OpenTest, RefusesFilesThatAreNotVendrelDatabases)
{
    QString why;
    // A path that does not exist fails with a reason and must not leave a newly created empty file
    // behind.
    EXPECT_FALSE(DBMgr::OpenDataFile(ProgramDir() + QStringLiteral("/missing.mdb"), &why).isValid());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(ProgramDir() + QStringLiteral("/missing.mdb"))) << "opening must not create the file";

    const QString text = ProgramDir() + QStringLiteral("/text.mdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text longer than a header, so the refusal cannot rest on the file being too short.
    f.write("this is not a database, just some text that is long enough to be read as a header\n");
    f.close();
    why.clear();
    EXPECT_FALSE(DBMgr::OpenDataFile(text, &why).isValid());
    EXPECT_FALSE(why.isEmpty());

    // A real SQLite file of another program.
    const QString other = ProgramDir() + QStringLiteral("/other.db");
    {
        // A valid SQLite file without this program's tables must also be refused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(other);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Foo(a)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    why.clear();
    EXPECT_FALSE(DBMgr::OpenDataFile(other, &why).isValid());
    EXPECT_FALSE(why.isEmpty());

    // The directory name is not ASCII, so opening has to handle non-ASCII paths.
    const QString good = ProgramDir() + QStringLiteral("/数据/Kestal.mdb");
    CopyShippedDatabase(good);
    QSqlDatabase db = DBMgr::OpenDataFile(good, &why);
    ASSERT_TRUE(db.isValid()) << why.toStdString();
    // SetDBConnection installs the opened connection and returns the manager that now owns it.
    DBMgr* mgr = SetDBConnection(db);
    ASSERT_NE(mgr, nullptr);
    // An invalid connection installs nothing and yields nullptr.
    EXPECT_EQ(SetDBConnection(QSqlDatabase()), nullptr);
    EXPECT_EQ(SetDBConnection(db), mgr); // handing the same connection again keeps it open
    EXPECT_TRUE(GetDBMgr()->GetConnection().isOpen());
    BaseDao dao;
    // The opened file uses the delete journal mode.
    EXPECT_EQ(dao.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(dao.Scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 3); // EXTRA: the journal's removal synced
    FreeDBMgr();
    // After FreeDBMgr no manager remains.
    EXPECT_EQ(GetDBMgr(), nullptr);
}

// A data file made before the orders carried their row version opens with the column
// added and every stored order kept.
TEST_F(OpenTest, OlderDataFileGainsTheColumnsAddedSince)
{
    const QString file = ProgramDir() + QStringLiteral("/old/Kestal.mdb");
    CopyShippedDatabase(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // An order stored before the aging, used to check that upgrading keeps stored data.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SellOrders(OrderId, OrderDate) VALUES('S-OLD', '2026-01-02 10:00:00')"))) << q.lastError().text().toStdString();
        // Each trigger is dropped before its column, since the trigger refers to the column being
        // removed.
        for (const char* table : {"SellOrders", "BuyOrders"}) {
            // Nor had it the triggers that keep the version.
            ASSERT_TRUE(q.exec(QStringLiteral("DROP TRIGGER %1_RowVersion").arg(QLatin1String(table))))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN RowVersion").arg(QLatin1String(table))))
                << q.lastError().text().toStdString();
        }
        // Nor had its marketplace orders the state of each line.
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE PdtOrder DROP COLUMN LineState"))) << q.lastError().text().toStdString();
        // This line is inserted after LineState is gone, so it has no value of its own for that
        // column.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PdtOrder(OrderShowId, OrderId, OrderDate, PdtName) "
                                          "VALUES('T-OLD', 'T-OLD', '2026-01-02 10:00:00', '衬衫')")))
            << q.lastError().text().toStdString();
        // Nor had it the order list's index and text index.
        // Nor the numbers its programs hold.
        for (const char* drop : {"DROP INDEX IX_SellOrders_List", "DROP TRIGGER SellOrderText_Insert",
                                 "DROP TRIGGER SellOrderText_Update", "DROP TRIGGER SellOrderText_Delete",
                                 "DROP TABLE SellOrderText", "DROP TABLE OrderNumberHolder"})
            ASSERT_TRUE(q.exec(QLatin1String(drop))) << q.lastError().text().toStdString();
        // The query and the handle are released before removeDatabase.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    QString why;
    // Opening has to detect the missing column, triggers, index and tables and add them without
    // losing rows.
    QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
    ASSERT_TRUE(db.isValid()) << why.toStdString();
    QSqlQuery q(db);
    for (const char* table : {"SellOrders", "BuyOrders"}) {
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1') WHERE name = 'RowVersion'")
                               .arg(QLatin1String(table))));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1) << table;
    }
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT RowVersion FROM SellOrders WHERE OrderId = 'S-OLD'")));
    ASSERT_TRUE(q.next());
    // The added RowVersion reads 0 for the order stored before.
    EXPECT_EQ(q.value(0).toInt(), 0);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT LineState FROM PdtOrder WHERE OrderId = 'T-OLD'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString()) << "a line stored before has no state of its own";
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('IX_SellOrders_List', "
                                      "'SellOrderText', 'SellOrderText_Insert', 'SellOrderText_Update', "
                                      "'SellOrderText_Delete', 'SellOrders_RowVersion', 'BuyOrders_RowVersion', "
                                      "'OrderNumberHolder')")));
    ASSERT_TRUE(q.next());
    // Eight names: the list index, the text table with its three triggers, the two version
    // triggers and the number holder table, all recreated.
    EXPECT_EQ(q.value(0).toInt(), 8);
    // The recreated OrderNumberHolder accepts a row with these columns.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (1, 'X', 1, 0)")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE SellOrders SET Rem = 'r' WHERE OrderId = 'S-OLD'")));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT RowVersion FROM SellOrders WHERE OrderId = 'S-OLD'")));
    ASSERT_TRUE(q.next());
    // Any update raises RowVersion, here from 0 to 1.
    EXPECT_EQ(q.value(0).toInt(), 1) << "the added trigger raises the version";
    // The text index holds the orders stored before, and follows later writes.
    auto found = [&](const QString& pattern) {
        // Counts text-index rows whose OrderId matches a LIKE pattern; the lambda returns -1 when
        // no row comes back.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM SellOrderText WHERE OrderId LIKE '%1'").arg(pattern)));
        return q.next() ? q.value(0).toInt() : -1;
    };
    // A lowercase pattern finds 'S-OLD' because LIKE ignores ASCII case, so the recreated index
    // holds the order stored before.
    EXPECT_EQ(found(QStringLiteral("%s-ol%")), 1);
    // Renaming replaces the entry: the old pattern finds nothing and the new one finds the row.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE SellOrders SET OrderId = 'S-NEW' WHERE OrderId = 'S-OLD'")));
    EXPECT_EQ(found(QStringLiteral("%S-OL%")), 0);
    EXPECT_EQ(found(QStringLiteral("%S-NE%")), 1);
    // Deleting the order removes its entry.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM SellOrders WHERE OrderId = 'S-NEW'")));
    EXPECT_EQ(found(QStringLiteral("%S-NE%")), 0);
    // The full-text table's integrity-check command fails if the index disagrees with the stored
    // content.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SellOrderText (SellOrderText) VALUES ('integrity-check')")))
        << q.lastError().text().toStdString();
    q = QSqlQuery();
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// The indexes of the order lists and the money statements reach a data file made before
// them, or with the narrower index of an earlier version: after the opening, the file has
// every index of the shipped schema, each as the schema writes it, and the stored orders
// and lines are read through them.
TEST_F(OpenTest, OlderDataFileGainsTheIndexesOfTheListsAndStatements)
{
    // The indexes of the shipped schema, their statements with the spacing made even.
    auto indexes = [](QSqlDatabase& db) {
        // Maps each explicitly created index to its statement, with whitespace collapsed and "( "
        // joined, so spacing differences do not count. Automatic indexes have NULL sql and are
        // left out.
        QMap<QString, QString> out;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")));
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toString().simplified().replace(QStringLiteral("( "), QStringLiteral("(")));
        return out;
    };
    const QString shipped = ProgramDir() + QStringLiteral("/shipped/Kestal.mdb");
    const QString file = ProgramDir() + QStringLiteral("/old/Kestal.mdb");
    // Two copies: one left untouched as the reference and one aged below.
    CopyShippedDatabase(shipped);
    CopyShippedDatabase(file);
    QMap<QString, QString> want;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shipped"));
        db.setDatabaseName(shipped);
        ASSERT_TRUE(db.open());
        want = indexes(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shipped"));
    // The indexes the test drops must exist in the shipped schema, or the comparison below would
    // prove nothing.
    for (const char* name : {"IX_SellOrders_List", "IX_SellOrders_IncomeDay", "IX_SellOrders_ReceivableDay",
                             "IX_SellOrders_ChargeSold", "IX_SellOrderItem_OrderId", "IX_PdtOrder_Head"})
        ASSERT_TRUE(want.contains(QLatin1String(name))) << name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // These statements turn the copy into an older file: one order with one line, some indexes
        // missing and two narrower definitions.
        for (const char* statement :
             {"INSERT INTO SellOrders (OrderId, OrderDate, State, SellState, NickName, UserName, ActuallyIncome) "
              "VALUES ('S-OLD', '2026-01-02 10:00:00', 98, 90, '买家甲', '客户甲', 12.5)",
              "INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, ItemCount, ItemPrice) VALUES (1, 'S-OLD', 'A', 3, 4)",
              // Made before the statements' and the staff figures' indexes ...
              "DROP INDEX IX_SellOrders_IncomeDay", "DROP INDEX IX_SellOrders_ReceivableDay",
              "DROP INDEX IX_SellOrders_ChargeSold",
              // ... and before the order window's index of the marketplace orders' header rows ...
              "DROP INDEX IX_PdtOrder_Head",
              // ... with the order list's and the lines' indexes as earlier versions made them.
              "DROP INDEX IX_SellOrders_List",
              "CREATE INDEX IX_SellOrders_List ON SellOrders (State, substr(OrderDate,1,10), Id, OrderDate, "
              "SellState, WarehouseId, ShopId, ChargeId, OperatorId, OrderPrice, OrderProfit, Discount, OtherPay, "
              "AllIncome, PreIncome, ActuallyIncome, ShouldIncome, PostFee)",
              "DROP INDEX IX_SellOrderItem_OrderId",
              "CREATE INDEX IX_SellOrderItem_OrderId ON SellOrderItem (OrderId, Idd)"})
            ASSERT_TRUE(q.exec(QLatin1String(statement))) << statement << ": " << q.lastError().text().toStdString();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    QString why;
    QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
    ASSERT_TRUE(db.isValid()) << why.toStdString();
    const QMap<QString, QString> got = indexes(db);
    // The name lists are joined so that a missing or extra index shows in one message; the
    // per-index check then requires the narrower old definitions to be replaced.
    EXPECT_EQ(QStringList(got.keys()).join(QStringLiteral(", ")).toStdString(),
              QStringList(want.keys()).join(QStringLiteral(", ")).toStdString());
    for (auto it = want.constBegin(); it != want.constEnd(); ++it)
        EXPECT_EQ(got.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    QSqlQuery q(db);
    // Rebuilding indexes must leave the file consistent.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    // The orders stored before are found through the new indexes.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM SellOrders INDEXED BY IX_SellOrders_IncomeDay "
                                      "WHERE State = 98 AND substr(OrderDate,1,10) = '2026-01-02'")));
    ASSERT_TRUE(q.next());
    // INDEXED BY makes the statement fail unless that index exists and can serve the query, so the
    // count of 1 also proves the index is usable.
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(ItemCount) FROM SellOrderItem INDEXED BY IX_SellOrderItem_OrderId "
                                      "WHERE OrderId = 'S-OLD'")));
    ASSERT_TRUE(q.next());
    // 3 is the ItemCount of the one line stored before.
    EXPECT_EQ(q.value(0).toInt(), 3);
    q = QSqlQuery();
    // Opened again, nothing is made a second time: the file is not written (its change
    // counter, bytes 24-27 of the header, stays).
    auto changeCounter = [&file] {
        // read(28).mid(24) keeps the last four of the first 28 bytes; a file that cannot be opened
        // yields an empty array, which the size check rejects.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.read(28).mid(24) : QByteArray();
    };
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    // Read after closing, so every write of the first open is already in the file.
    const QByteArray before = changeCounter();
    ASSERT_EQ(before.size(), 4);
    db = DBMgr::OpenDataFile(file, &why);
    ASSERT_TRUE(db.isValid()) << why.toStdString();
    // The second open must leave the indexes as they were and the counter unchanged.
    EXPECT_EQ(indexes(db), got);
    EXPECT_EQ(changeCounter(), before);
    const QString again = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(again);
}

} // namespace
