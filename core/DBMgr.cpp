#include "core/DBMgr.h"

#include "core/AsideRead.h"
#include "core/DbBackup.h"
#include "core/DbError.h"
#include "core/FolderSync.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// SQLite's count of the memory it holds takes one lock of the whole process for every
// allocation: two connections reading at once on two threads (AsideRead) would wait for
// each other at every row. The program never asks for that count. Set before SQLite starts,
// when the program is loaded.
const bool g_noMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The data file of the run's connection, for the texts of failed saves (which may be made
// on any thread). Defined before the DBMgr, whose end clears it.
std::mutex g_runFileMutex;
QString g_runFile;
std::unique_ptr<DBMgr> g_mgr;
std::atomic<int> g_lockWaitMs{15000};
DBMgr::CommitListener& Listener()
{
    static DBMgr::CommitListener listener;
    return listener;
}

// The observer of this thread's lock waits (ScopedLockWaitObserver), or null.
thread_local const DBMgr::LockWaitObserver* t_observer = nullptr;
// How deep this thread is inside a call of its observer (which may handle events).
thread_local int t_observing = 0;

// Waits for another connection's lock: looks again after a short random pause (a few
// hundred microseconds to a few milliseconds), so a waiting workstation gets its turn
// between two transactions of a busy one instead of backing off ever longer, until the
// lock wait is used up. One wait runs at a time per thread, so its start is kept per
// thread.
int WaitForLock(void*, int count)
{
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point started;
    thread_local std::minstd_rand random(unsigned(std::hash<std::thread::id>()(std::this_thread::get_id())
                                                  ^ unsigned(getpid()) ^ unsigned(Clock::now().time_since_epoch().count())));
    const Clock::time_point now = Clock::now();
    if (count == 0)
        started = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - started);
    if (waited >= std::chrono::milliseconds(g_lockWaitMs.load()))
        return 0;
    if (t_observer) {
        ++t_observing;
        const bool goOn = (*t_observer)(int(waited.count()));
        --t_observing;
        if (!goOn)
            return 0; // the user stopped waiting
    }
    const int maxMicros = count < 50 ? 1500 : 5000;
    std::this_thread::sleep_for(std::chrono::microseconds(200 + int(random() % unsigned(maxMicros))));
    return 1;
}

void IgnoreFileSizeSignal()
{
    // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default ends the process; ignored,
    // the write fails with EFBIG and SQLite reports it like a full disk.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

bool Writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

void SetRunFile(const QString& file)
{
    std::lock_guard<std::mutex> hold(g_runFileMutex);
    g_runFile = file;
}

QString RunFile()
{
    std::lock_guard<std::mutex> hold(g_runFileMutex);
    return g_runFile;
}

// The file a path reaches, symbolic links resolved (SQLite opens the file so and writes
// its journal beside it); the absolute path when it cannot be resolved.
QString ReachedFile(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Whether `name` is a name of the file `data` itself (not a symbolic link to it) with a
// journal holding something beside it: what a program that died during a save by that
// name left. A journal that is a symbolic link proves nothing and is passed over.
bool JournalBeside(const QByteArray& name, const struct stat& data)
{
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != data.st_dev
        || st.st_ino != data.st_ino)
        return false;
    const QByteArray journal = name + "-journal";
    return ::lstat(journal.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The name of the file `data` beside which a journal lies: the file the path reaches,
// the path as given, then another name of the file in either one's folder. A file's
// other names cannot be listed; only the entries of these two folders whose names end in
// "-journal" are looked at, and no more than a bounded number of entries per folder.
QString NameWithJournal(const QString& file, const QString& given, const struct stat& data)
{
    for (const QString& name : {file, given})
        if (JournalBeside(QFile::encodeName(name), data))
            return name;
    QStringList folders{QFileInfo(file).absolutePath()};
    if (const QString other = QFileInfo(given).absolutePath(); other != folders.first())
        folders << other;
    constexpr int kMostEntries = 20000;
    constexpr size_t kSuffix = sizeof("-journal") - 1;
    for (const QString& folder : folders) {
        QByteArray dir = QFile::encodeName(folder);
        if (!dir.endsWith('/'))
            dir += '/';
        DIR* d = ::opendir(dir.constData());
        if (!d)
            continue;
        QString found;
        int seen = 0;
        while (const dirent* e = ::readdir(d)) {
            if (++seen > kMostEntries)
                break;
            const size_t length = std::strlen(e->d_name);
            if (length <= kSuffix || std::strcmp(e->d_name + length - kSuffix, "-journal") != 0)
                continue;
            const QByteArray name = dir + QByteArray(e->d_name, qsizetype(length - kSuffix));
            if (JournalBeside(name, data)) {
                found = QFile::decodeName(name);
                break;
            }
        }
        ::closedir(d);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// A journal of this account left beside the data file without the permissions the file
// has (SQLite makes it under the program's umask and then gives it the file's mode; a
// program killed in between leaves it so) fails the saves of every other account that
// may write the file. It gets the file's permission bits, never more. Not in a folder
// where only owners remove files (sticky): another account that can write the journal
// but not remove it would fail at the end of its save and leave the journal to be rolled
// back. The journal is opened without following a link and changed through that handle,
// and only an empty plain file of this account with one name is changed: what a program
// killed there leaves is empty, and SQLite rolls nothing back from an empty journal. A file
// with contents at that name (a journal to roll back, or any file of the user's that came
// to have that name) is left exactly as it is.
void GiveOwnJournalTheFileMode(const QString& file)
{
    struct stat data {}, folder {};
    if (::stat(QFile::encodeName(file).constData(), &data) != 0
        || ::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &folder) != 0
        || (folder.st_mode & S_ISVTX))
        return;
    const int fd = ::open(QFile::encodeName(file + QStringLiteral("-journal")).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat journal {};
    const mode_t mode = data.st_mode & 0777;
    if (::fstat(fd, &journal) == 0 && S_ISREG(journal.st_mode) && journal.st_nlink == 1 && journal.st_size == 0
        && journal.st_uid == ::geteuid() && (mode & ~journal.st_mode) != 0)
        (void)::fchmod(fd, mode);
    ::close(fd);
}

// Before the run's connection closes: the planner's statistics of the tables this
// connection's queries used are brought up to date where they are missing or the table
// grew many times over (SQLite's "PRAGMA optimize", as SQLite advises running it before
// closing), each table analysed from a bounded sample so that closing stays quick on a
// large file. Upkeep only: another workstation's lock is not waited for, and a failure
// leaves the statistics as they were.
void OptimizeBeforeClose(const QSqlDatabase& db)
{
    sqlite3* h = DBMgr::HandleOf(db);
    if (!h || sqlite3_get_autocommit(h) == 0 || sqlite3_db_readonly(h, "main") != 0)
        return;
    sqlite3_busy_handler(h, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA analysis_limit=400; PRAGMA optimize;", nullptr, nullptr, nullptr);
}

void CloseConnection(QSqlDatabase& db)
{
    if (!db.isValid())
        return;
    LetGoOfProgramConnection(DBMgr::HandleOf(db)); // a backup copying from it ends first
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}
// Columns added to the shipped schema after data files were already in use. A data file
// made by an earlier version gets them when it is opened, with their defaults, so no
// stored row changes meaning. Table and column names are constants of this list.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"SellOrders", "RowVersion", "INTEGER NOT NULL DEFAULT 0"},
    {"BuyOrders", "RowVersion", "INTEGER NOT NULL DEFAULT 0"},
    {"PdtOrder", "LineState", "TEXT DEFAULT ''"},
};

// Indexes and their helpers added to the shipped schema later: a data file without the
// named object gets the statements, in order (the last fills what the object indexes).
// An index that later versions widened names its newest column: a data file whose index
// of that name lacks it gets the statements too (the first drops the narrower index).
struct AddedObject {
    const char* name;
    std::initializer_list<const char*> statements;
    const char* newestColumn = nullptr;
};
const AddedObject kAddedObjects[] = {
    {"IX_SellOrders_List",
     {"DROP INDEX IF EXISTS IX_SellOrders_List",
      "CREATE INDEX IX_SellOrders_List ON SellOrders (State, substr(OrderDate,1,10), Id, OrderDate, SellState, "
      "WarehouseId, ShopId, ChargeId, OperatorId, OrderPrice, OrderProfit, Discount, OtherPay, AllIncome, "
      "PreIncome, ActuallyIncome, ShouldIncome, PostFee, UserName, NickName)"},
     "NickName"},
    {"IX_SellOrders_IncomeDay",
     {"CREATE INDEX IX_SellOrders_IncomeDay ON SellOrders (State, substr(OrderDate,1,10), NickName, SellState, "
      "ActuallyIncome, ShopId, OrderDate)"}},
    {"IX_SellOrders_ReceivableDay",
     {"CREATE INDEX IX_SellOrders_ReceivableDay ON SellOrders (State, substr(OrderDate,1,10), UserName, SellState, "
      "ShouldIncome, ShopId, OrderDate)"}},
    {"IX_SellOrders_ChargeSold",
     {"CREATE INDEX IX_SellOrders_ChargeSold "
      "ON SellOrders (ChargeId, State, SellState, OrderDate, ActuallyIncome, ShouldIncome, OrderId)"}},
    {"IX_SellOrderItem_OrderId",
     {"DROP INDEX IF EXISTS IX_SellOrderItem_OrderId",
      "CREATE INDEX IX_SellOrderItem_OrderId ON SellOrderItem (OrderId, Idd, ItemCount)"},
     "ItemCount"},
    {"SellOrderText",
     {"CREATE VIRTUAL TABLE SellOrderText USING fts5(OrderId, InitOrderId, UserName, NickName, "
      "content='SellOrders', content_rowid='Id', tokenize='trigram case_sensitive 0')",
      "CREATE TRIGGER SellOrderText_Insert AFTER INSERT ON SellOrders BEGIN "
      "INSERT INTO SellOrderText (rowid, OrderId, InitOrderId, UserName, NickName) "
      "VALUES (new.Id, new.OrderId, new.InitOrderId, new.UserName, new.NickName); END",
      "CREATE TRIGGER SellOrderText_Delete AFTER DELETE ON SellOrders BEGIN "
      "INSERT INTO SellOrderText (SellOrderText, rowid, OrderId, InitOrderId, UserName, NickName) "
      "VALUES ('delete', old.Id, old.OrderId, old.InitOrderId, old.UserName, old.NickName); END",
      "CREATE TRIGGER SellOrderText_Update AFTER UPDATE OF Id, OrderId, InitOrderId, UserName, NickName "
      "ON SellOrders BEGIN "
      "INSERT INTO SellOrderText (SellOrderText, rowid, OrderId, InitOrderId, UserName, NickName) "
      "VALUES ('delete', old.Id, old.OrderId, old.InitOrderId, old.UserName, old.NickName); "
      "INSERT INTO SellOrderText (rowid, OrderId, InitOrderId, UserName, NickName) "
      "VALUES (new.Id, new.OrderId, new.InitOrderId, new.UserName, new.NickName); END",
      "INSERT INTO SellOrderText (SellOrderText) VALUES ('rebuild')"}},
    {"IX_PdtOrder_Head",
     {"CREATE INDEX IX_PdtOrder_Head ON PdtOrder (ImportFlg = 1, OrderDate, RecordId, ImportFlg, OrderId, ShopId, "
      "SaleId, State) WHERE OrderShowId <> ''"}},
    {"SellOrders_RowVersion",
     {"CREATE TRIGGER SellOrders_RowVersion AFTER UPDATE ON SellOrders WHEN new.RowVersion IS old.RowVersion "
      "BEGIN UPDATE SellOrders SET RowVersion = old.RowVersion + 1 WHERE Id = new.Id; END"}},
    {"BuyOrders_RowVersion",
     {"CREATE TRIGGER BuyOrders_RowVersion AFTER UPDATE ON BuyOrders WHEN new.RowVersion IS old.RowVersion "
      "BEGIN UPDATE BuyOrders SET RowVersion = old.RowVersion + 1 WHERE Id = new.Id; END"}},
    {"OrderNumberHolder",
     {"CREATE TABLE OrderNumberHolder (OrderId TEXT NOT NULL COLLATE NOCASE, Sales INTEGER NOT NULL, "
      "Counter INTEGER NOT NULL, Holder INTEGER NOT NULL, PRIMARY KEY (OrderId, Sales)) WITHOUT ROWID"}},
};

// Adds the missing columns and objects in one transaction; returns the driver's error,
// or an invalid one.
QSqlError AddMissingColumns(QSqlDatabase& db)
{
    QSqlQuery q(db);
    QStringList statements;
    // The columns first: an added object may use them.
    for (const AddedColumn& c : kAddedColumns) {
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1') WHERE name = '%2'")
                        .arg(QLatin1String(c.table), QLatin1String(c.column)))
            || !q.next())
            return q.lastError();
        if (q.value(0).toInt() == 0)
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.definition));
    }
    for (const AddedObject& o : kAddedObjects) {
        const QString present = o.newestColumn
            ? QStringLiteral("SELECT COUNT(*) FROM pragma_index_info('%1') WHERE name = '%2'")
                  .arg(QLatin1String(o.name), QLatin1String(o.newestColumn))
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(o.name));
        if (!q.exec(present) || !q.next())
            return q.lastError();
        if (q.value(0).toInt() == 0)
            for (const char* statement : o.statements)
                statements << QString::fromUtf8(statement);
    }
    if (statements.isEmpty())
        return QSqlError();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return q.lastError();
    for (const QString& statement : statements) {
        if (!q.exec(statement)) {
            const QSqlError error = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return error;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = q.lastError();
        q.exec(QStringLiteral("ROLLBACK"));
        return error;
    }
    return QSqlError();
}

} // namespace

DBMgr::~DBMgr()
{
    if (sqlite3* h = HandleOf(m_connection)) {
        sqlite3_update_hook(h, nullptr, nullptr);
        sqlite3_rollback_hook(h, nullptr, nullptr);
    }
    OptimizeBeforeClose(m_connection);
    CloseConnection(m_connection);
    SetRunFile(QString());
}

void DBMgr::SetConnection(const QSqlDatabase& connection)
{
    if (m_connection.isValid() && m_connection.connectionName() == connection.connectionName())
        return;
    if (sqlite3* h = HandleOf(m_connection)) {
        sqlite3_update_hook(h, nullptr, nullptr);
        sqlite3_rollback_hook(h, nullptr, nullptr);
    }
    OptimizeBeforeClose(m_connection);
    CloseConnection(m_connection);
    m_connection = connection;
    SetRunFile(connection.databaseName());
    m_txDepth = 0;
    m_pendingTables.clear();
    m_lastTable.clear();
    InstallHooks();
}

sqlite3* DBMgr::HandleOf(const QSqlDatabase& db)
{
    return db.isValid() && db.isOpen() ? HandleOf(db.driver()) : nullptr;
}

sqlite3* DBMgr::HandleOf(const QSqlDriver* driver)
{
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

void DBMgr::InstallHooks()
{
    sqlite3* h = HandleOf(m_connection);
    if (!h)
        return;
    sqlite3_busy_handler(h, WaitForLock, nullptr);
    sqlite3_update_hook(h, reinterpret_cast<void (*)(void*, int, const char*, const char*, sqlite3_int64)>(&DBMgr::OnUpdate),
                        this);
    sqlite3_rollback_hook(h, &DBMgr::OnRollback, this);
}

void DBMgr::OnUpdate(void* self, int, const char*, const char* table, long long)
{
    // Called for every row written: the name is converted only when the table changes.
    auto* mgr = static_cast<DBMgr*>(self);
    if (mgr->m_lastTable == table && !mgr->m_pendingTables.isEmpty())
        return;
    mgr->m_lastTable = table;
    mgr->m_pendingTables.insert(QString::fromUtf8(table));
}

void DBMgr::OnRollback(void* self)
{
    auto* mgr = static_cast<DBMgr*>(self);
    mgr->m_pendingTables.clear();
    mgr->m_lastTable.clear();
}

void DBMgr::NotifyCommitted()
{
    if (m_pendingTables.isEmpty())
        return;
    sqlite3* h = HandleOf(m_connection);
    if (h && !sqlite3_get_autocommit(h))
        return; // still inside a transaction: its commit or rollback decides
    const QSet<QString> tables = std::move(m_pendingTables);
    m_pendingTables.clear();
    m_lastTable.clear();
    if (Listener())
        Listener()(tables);
}

DBMgr::CommitListener DBMgr::SetCommitListener(CommitListener listener)
{
    CommitListener previous = std::move(Listener());
    Listener() = std::move(listener);
    return previous;
}

DBMgr::ScopedLockWaitObserver::ScopedLockWaitObserver(LockWaitObserver observer)
    : m_observer(std::move(observer)), m_previous(t_observer)
{
    t_observer = &m_observer;
}

DBMgr::ScopedLockWaitObserver::~ScopedLockWaitObserver() { t_observer = m_previous; }

bool DBMgr::InLockWait() { return t_observing > 0; }

void DBMgr::SetLockWaitMs(int ms) { g_lockWaitMs.store(ms < 0 ? 0 : ms); }
int DBMgr::LockWaitMs() { return g_lockWaitMs.load(); }

QString DBMgr::SecondNameReason(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Through a symbolic link the file the link reaches is told: SQLite opens that one
    // and keeps its journal beside it, whatever name the link itself has.
    const QString file = ReachedFile(path);
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return QString();
    const QString keep = NameWithJournal(file, QFileInfo(path).absoluteFilePath(), st);
    QString advice;
    if (keep.isEmpty())
        advice = QStringLiteral("请只保留它的一个名称,删除其他硬链接(如果某个名称旁有名称后加“-journal”的文件,请保留那个名称,"
                                "否则数据文件会损坏)");
    else if (keep == file || ReachedFile(keep) == file)
        advice = QStringLiteral("请只保留这个名称,删除其他硬链接(这个名称旁有异常退出的程序留下的日志文件 %1,"
                                "只保留其他名称会使数据文件损坏)")
                     .arg(keep + QStringLiteral("-journal"));
    else
        advice = QStringLiteral("请只保留名称 %1,删除其他硬链接(该名称旁有异常退出的程序留下的日志文件 %2,"
                                "只保留其他名称会使数据文件损坏)")
                     .arg(keep, keep + QStringLiteral("-journal"));
    return QStringLiteral("数据文件有%1个名称(硬链接),不同程序通过不同的名称同时使用它时,"
                          "异常退出的程序会使其他程序已保存的数据丢失,因此不能打开。%2;"
                          "需要从别的位置打开时,请改用符号链接: %3")
        .arg(st.st_nlink)
        .arg(advice, file);
}

QString DBMgr::ForeignJournalText(const QString& consequence, const QString& dataFile)
{
    const QString data = dataFile.isEmpty() ? RunFile() : dataFile;
    if (data.isEmpty())
        return QString();
    const QString file = ReachedFile(data);
    const QString journal = file + QStringLiteral("-journal");
    const QString folder = QFileInfo(file).absolutePath();
    struct stat st {}, dir {};
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid == ::geteuid()
        || ::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return QString();
    const bool writable = Writable(journal);
    // In a folder where only owners remove files the journal stays after a save of this
    // account, which fails at its end.
    const bool removable = !(dir.st_mode & S_ISVTX) || dir.st_uid == ::geteuid() || ::geteuid() == 0;
    if (writable && removable)
        return QString();
    QString mend;
    if (st.st_size > 0)
        mend = QStringLiteral("其中有一次未完成的保存,该账户下次启动本程序时会用它恢复数据文件并删除它;请不要删除这个文件。");
    else if (!removable)
        mend = QStringLiteral("该账户下次用本程序保存数据时会删除它;也可以由该账户或管理员删除这个文件(它是空的)。");
    else
        mend = QStringLiteral("该账户下次启动本程序时会修复它;也可以删除这个文件(它是空的)。");
    return QStringLiteral("数据文件旁的日志文件 %1 属于另一个账户,本账户无法%2它,%3。%4")
        .arg(journal, writable ? QStringLiteral("删除") : QStringLiteral("写入"), consequence, mend);
}

QString DBMgr::IoFailureText(int sqliteCode, int systemErrno, const QString& dataFile)
{
    // (A file that cannot be opened may be one of SQLite's temporary files as well: its
    // own text says so.)
    if ((sqliteCode & 0xff) != SQLITE_IOERR)
        return QString();
    const QString data = dataFile.isEmpty() ? RunFile() : dataFile;
    const QString file = data.isEmpty() ? QString() : ReachedFile(data);
    const QString journal = file.isEmpty() ? QString() : file + QStringLiteral("-journal");
    switch (systemErrno) {
    case EBADF:
        // SQLite opens a journal this account may not write (another account's) for
        // reading only, and the save then fails writing it. The data file itself was
        // opened for writing, so the file is the journal. SQLite removes such a journal
        // after the failed save where the folder lets it: the next save may work.
        // (What was not done and how to do it again: a save's words unless the action that
        // failed is another, DbFailureWords.)
        if (journal.isEmpty())
            return QStringLiteral("本账户没有写入数据文件旁的日志文件的权限,%1。请%2,如果仍然失败,请检查数据文件所在文件夹中文件的权限。")
                .arg(DbFailureWords::NotDone(), DbFailureWords::Again());
        return QStringLiteral("本账户没有写入数据文件旁的日志文件 %1 的权限(例如它是另一个账户的程序留下的),%2。%3")
            .arg(journal, DbFailureWords::NotDone(),
                 QFileInfo::exists(journal)
                     ? QStringLiteral("请检查这个文件的权限,然后%1。").arg(DbFailureWords::Again())
                     : QStringLiteral("这个日志文件现已被删除,%1可能会成功。").arg(DbFailureWords::Again()));
    case EACCES:
    case EPERM:
        if (file.isEmpty())
            return QStringLiteral("本账户没有读写数据文件或其日志文件的权限,%1。请检查它们的权限,然后%2。")
                .arg(DbFailureWords::NotDone(), DbFailureWords::Again());
        return QStringLiteral("本账户没有读写数据文件 %1 或它旁边的日志文件 %2 的权限,%3。请检查这两个文件及其所在文件夹的权限,然后%4。")
            .arg(file, journal, DbFailureWords::NotDone(), DbFailureWords::Again());
    case EROFS:
        return DbReadOnlyText();
    case ENOSPC:
    case EDQUOT:
        return DbFullText();
    case EFBIG:
        return QStringLiteral("数据文件已达到系统允许的文件大小上限,数据未能保存");
    case EIO:
        return QStringLiteral("读写数据文件时磁盘出错,数据未能保存。请检查磁盘后再试");
    default:
        return QString();
    }
}

QSqlDatabase DBMgr::OpenDataFile(const QString& path, QString* why, bool* locked, bool* byNames)
{
    IgnoreFileSizeSignal();
    if (locked)
        *locked = false;
    if (byNames)
        *byNames = false;
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return QSqlDatabase();
    };
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(QStringLiteral("数据文件不存在: %1").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("不是一个数据文件: %1").arg(path));
    const QString file = info.absoluteFilePath();
    // SQLite opens the file a symbolic link reaches and writes the journal beside it: the
    // folder that must be writable is that file's.
    const QString folder = QFileInfo(ReachedFile(file)).absolutePath();
    if (::access(QFile::encodeName(file).constData(), R_OK) != 0)
        return fail(QStringLiteral("没有读取数据文件的权限: %1").arg(file));
    // SQLite would open a read-only file for reading only and fail at the first save;
    // the journal is written beside the data file, so its folder must be writable too.
    if (!Writable(file))
        return fail(QStringLiteral("数据文件是只读的,无法保存数据。请取消该文件的只读属性或换一个数据文件: %1").arg(file));
    if (!Writable(folder))
        return fail(QStringLiteral("数据文件所在的文件夹是只读的,无法保存数据。请为该文件夹设置写入权限: %1").arg(folder));
    // A file with a second name (a hard link) is not opened at all, before anything
    // reads or writes it (SecondNameReason says why).
    if (const QString names = SecondNameReason(file); !names.isEmpty()) {
        if (byNames)
            *byNames = true;
        return fail(names);
    }
    GiveOwnJournalTheFileMode(ReachedFile(file));
    // A commit ends by removing the journal; the removal is synced with its folder before
    // the save is told as done (synchronous=EXTRA below, through this layer).
    FolderSync::UseForSqlite();

    const QString name = QStringLiteral("vendrel-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        return fail(QStringLiteral("数据库驱动未能加载 (QSQLITE)"));
    }
    db.setDatabaseName(file);
    auto failAndClose = [&](const QString& reason) {
        CloseConnection(db);
        return fail(reason);
    };
    if (!db.open()) {
        qWarning().noquote() << "vendrel: opening" << file << "failed:" << db.lastError().text();
        return failAndClose(QStringLiteral("无法打开数据文件,请确认该文件可以读写: %1").arg(file));
    }
    if (sqlite3* h = HandleOf(db))
        sqlite3_busy_handler(h, WaitForLock, nullptr);

    // Why a statement of the opening failed, in the user's words (the driver's own text,
    // which is English, goes to the log only).
    auto reason = [&](const QSqlError& e, const QString& otherwise) {
        qWarning().noquote() << "vendrel: opening" << file << "failed:" << e.text();
        bool ok = false;
        const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
        if (ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED)) {
            if (locked)
                *locked = true;
            return QStringLiteral("数据文件正被其他程序锁定,请关闭正在使用它的程序后再试: %1").arg(file);
        }
        // A journal left by a program of another account that this one may not write or
        // remove cannot be rolled back here (SQLite tells it as a file it cannot open).
        if (ok && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_IOERR))
            if (const QString journal = ForeignJournalText(QStringLiteral("无法打开数据文件"), file); !journal.isEmpty())
                return journal;
        if (ok && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN))
            return QStringLiteral("数据文件或其所在的文件夹是只读的,无法保存数据: %1").arg(file);
        if (ok && (code == SQLITE_IOERR || code == SQLITE_FULL))
            return QStringLiteral("读取数据文件失败(磁盘故障或磁盘已满): %1").arg(file);
        if (ok && code == SQLITE_NOTADB)
            return QStringLiteral("该文件不是数据库文件(可能是其他程序的文件,或者已严重损坏),请选择本系统的数据文件: %1")
                .arg(file);
        if (ok && code == SQLITE_CORRUPT)
            return QStringLiteral("数据文件已损坏(可能不完整或被截断),无法打开。请用数据库备份文件夹中的备份文件恢复: %1")
                .arg(file);
        return otherwise.arg(file);
    };
    {
        QSqlQuery q(db);
        // EXTRA: the journal's removal, which commits a save, is on the disk before the
        // commit returns (with FULL it waits in the file system for some seconds, and a
        // power cut meanwhile brings the journal back: the save is rolled back).
        const char* pragmas[] = {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=EXTRA"};
        for (const char* p : pragmas) {
            if (!q.exec(QString::fromLatin1(p))) {
                const QString text = reason(q.lastError(), QStringLiteral("无法打开数据文件(不是有效的数据库文件): %1"));
                q.finish();
                q = QSqlQuery();
                return failAndClose(text);
            }
        }
        // SQLite opens any path; a Vendrel database is one that has its settings table.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SysSetting")) || !q.next()) {
            const QString text =
                reason(q.lastError(), QStringLiteral("该文件不是本系统的数据库文件(其中没有本系统的数据),请选择本系统的数据文件: %1"));
            q = QSqlQuery();
            return failAndClose(text);
        }
    }
    if (sqlite3* h = HandleOf(db); h && sqlite3_db_readonly(h, "main") == 1)
        return failAndClose(QStringLiteral("数据文件是只读的,无法保存数据: %1").arg(file));
    if (const QSqlError e = AddMissingColumns(db); e.isValid())
        return failAndClose(reason(e, QStringLiteral("无法更新数据文件的结构(数据文件可能已损坏): %1")));
    if (why)
        why->clear();
    return db;
}

DBMgr* GetDBMgr()
{
    if (!g_mgr)
        g_mgr = std::make_unique<DBMgr>();
    return g_mgr->HasConnection() ? g_mgr.get() : nullptr;
}

DBMgr* SetDBConnection(const QSqlDatabase& connection)
{
    if (!connection.isValid() || !connection.isOpen())
        return nullptr;
    if (!g_mgr)
        g_mgr = std::make_unique<DBMgr>();
    g_mgr->SetConnection(connection);
    return g_mgr.get();
}

void FreeDBMgr()
{
    AsideRead::Close();
    g_mgr.reset();
}

void DBMgr::WaitForLocksOn(const QSqlDatabase& db)
{
    if (sqlite3* h = HandleOf(db))
        sqlite3_busy_handler(h, WaitForLock, nullptr);
}

QString CreateDBConnectStr(const QString& dataFile, const QString& password)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataFile
        + QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") + password;
}

QString CreateSqlServer2000ConnectStr(const QString& user, const QString& password,
                                      const QString& catalog, const QString& server)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password + QStringLiteral(";User ID=") + user
        + QStringLiteral(";Initial Catalog=") + catalog + QStringLiteral(";Data Source=") + server
        + QStringLiteral(";");
}
