#pragma once
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct sqlite3;
class QSqlDriver;

// Holder of the one database connection of the run. Every data-access object queries
// through this connection; the start-up hands it over once and the shutdown frees it.
class DBMgr {
public:
    DBMgr() = default;
    ~DBMgr();
    DBMgr(const DBMgr&) = delete;
    DBMgr& operator=(const DBMgr&) = delete;

    // Holds the given connection; a different one held before is closed first.
    void SetConnection(const QSqlDatabase& connection);
    QSqlDatabase GetConnection() const { return m_connection; }
    bool HasConnection() const { return m_connection.isValid() && m_connection.isOpen(); }

    // Nesting depth of the transaction guards currently open on the connection.
    int TransactionDepth() const { return m_txDepth; }
    int& TransactionDepthRef() { return m_txDepth; }

    // Opens a Vendrel data file: refuses a missing file, a file that is not a Vendrel
    // database, a data file or folder that is read-only (naming which; the folder is the
    // one of the file a symbolic link reaches, where SQLite writes its journal), a file
    // with more than one name (SecondNameReason; nothing is read or written then) and a
    // file another program holds locked past the lock wait; sets the connection's
    // pragmas and its lock wait. On failure returns an invalid connection and says why in
    // *why (in Chinese, for the find-database window); *locked tells whether the only
    // fault was the lock (the file itself is the data file: choosing another one is no
    // remedy), *byNames whether the file was refused for its names alone (it was not
    // read: nothing is known against its contents). A journal of this account left
    // beside the file without the file's permissions (a program killed while SQLite made
    // it) gets them, so other accounts that may write the file can save again. Also
    // makes sure a file-size limit signal (SIGXFSZ) no longer ends the program: the write
    // fails and is reported instead.
    static QSqlDatabase OpenDataFile(const QString& path, QString* why = nullptr, bool* locked = nullptr,
                                     bool* byNames = nullptr);
    // Why the data file at `path` is not used for its names: it has more than one (hard
    // links). SQLite keeps a save's journal beside the name it opened the file by, so
    // programs on two names lose each other's saves after a crash, and keeping a name
    // other than the one a dead program's journal lies beside leaves a damaged file. The
    // text says which name to keep where that journal is found (beside the file the path
    // reaches, or beside another name of the file in its folder or the path's folder);
    // through a symbolic link it names the file the link reaches. Empty when the file has
    // one name or cannot be looked at (OpenDataFile tells what is wrong then).
    static QString SecondNameReason(const QString& path);
    // When the journal beside the data file (`dataFile`; the data file of the run's
    // connection when empty) belongs to another account and this one cannot write it, or
    // cannot remove it (a folder where only owners remove files), which fails its saves:
    // the text that names the journal, says so, what it kept from happening
    // (`consequence`) and what mends it. Empty otherwise.
    static QString ForeignJournalText(const QString& consequence, const QString& dataFile = QString());
    // A failed read or write of the data file or its journal (an SQLite IOERR result)
    // told by the cause the system gave (`systemErrno`): no permission (naming the
    // journal or the files, and that saving again may work; the action's own words where
    // it is not a save, DbFailureWords), a read-only disk, a full
    // disk, a file at its size limit, a failing disk. `dataFile` as above. Empty for
    // another result or a cause without a text of its own.
    static QString IoFailureText(int sqliteCode, int systemErrno, const QString& dataFile = QString());

    // ---- Locks of other workstations ------------------------------------------------
    // How long a statement waits, looking again every few milliseconds, for a lock
    // another connection holds before it fails with DbBusyError. 15 s unless set (tests
    // shorten it). Applies to every connection of the process, also to one open already.
    static void SetLockWaitMs(int ms);
    static int LockWaitMs();
    // Whether this thread is inside such a wait, in its observer (which may handle events
    // while a statement of the connection has not returned).
    static bool InLockWait();

    // While a statement of this thread waits for such a lock, the observer is called
    // every few milliseconds with how long it has waited so far; returning false ends the
    // wait at once (the statement then fails like one that waited in vain). A window uses
    // it to show what the program waits for and to let the user stop waiting. One
    // observer per thread, for the lifetime of the scope object; scopes nest.
    using LockWaitObserver = std::function<bool(int waitedMs)>;
    class ScopedLockWaitObserver {
    public:
        explicit ScopedLockWaitObserver(LockWaitObserver observer);
        ~ScopedLockWaitObserver();
        ScopedLockWaitObserver(const ScopedLockWaitObserver&) = delete;
        ScopedLockWaitObserver& operator=(const ScopedLockWaitObserver&) = delete;

    private:
        LockWaitObserver m_observer;
        const LockWaitObserver* m_previous;
    };

    // ---- Tables written --------------------------------------------------------------
    // The connection notes every table a statement writes. When the writes are committed
    // (the outermost Transaction commits, or a write outside any transaction ends) the
    // commit listener gets the table names; a rollback forgets them.
    using CommitListener = std::function<void(const QSet<QString>& tables)>;
    // Sets the one listener (CommonInfo's); returns the previous one.
    static CommitListener SetCommitListener(CommitListener listener);
    // Tables written and not yet committed or forgotten (a savepoint keeps a copy, so
    // that rolling back to it forgets only what came after).
    const QSet<QString>& PendingTables() const { return m_pendingTables; }
    void RestorePendingTables(const QSet<QString>& tables)
    {
        m_pendingTables = tables;
        m_lastTable.clear();
    }
    // Hands the pending tables to the listener when the connection is outside any
    // transaction (i.e. they are committed); does nothing inside one.
    void NotifyCommitted();

    // The SQLite handle of a connection (null when it is not an open SQLite connection).
    static sqlite3* HandleOf(const QSqlDatabase& db);
    // The same for a driver (a query's), null when it is not an open SQLite connection.
    static sqlite3* HandleOf(const QSqlDriver* driver);
    // Another connection of the program (a reader of its own) waits for a workstation's
    // lock as the program's connection does.
    static void WaitForLocksOn(const QSqlDatabase& db);

private:
    void InstallHooks();
    static void OnUpdate(void* self, int op, const char* db, const char* table, long long rowid);
    static void OnRollback(void* self);

    QSqlDatabase m_connection;
    int m_txDepth = 0;
    QSet<QString> m_pendingTables;
    QByteArray m_lastTable;
};

// The single DBMgr when it holds an open connection, else null.
DBMgr* GetDBMgr();
// Hands a connection over; an invalid connection returns null and changes nothing.
DBMgr* SetDBConnection(const QSqlDatabase& connection);
// Shutdown: frees the DBMgr and closes its connection.
void FreeDBMgr();

// Connection texts kept for the database-location windows.
QString CreateDBConnectStr(const QString& dataFile, const QString& password);
QString CreateSqlServer2000ConnectStr(const QString& user, const QString& password,
                                      const QString& catalog, const QString& server);
