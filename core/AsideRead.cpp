/*
 * Runs one select either at once on the program's connection or, queued, on a single reader thread
 * with a read-only SQLite connection of its own. The rows come back through a promise held in a
 * Job that the AsideRead and the reader share. The constructor chooses the path, and the reader
 * thread starts with the first queued job and reads jobs in the order they came. Rows takes the
 * result from the future, and WhenRead registers a callback that Finish posts once the job ends.
 * The reader reopens its connection whenever a job names another program connection or file, and
 * Close ends the thread.
 */
#include "core/AsideRead.h"

#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

// Shared by the AsideRead and the reader through shared_ptr, so whichever lets go last frees it.
struct AsideRead::Job {
    SqlFragment statement;
    QString file;       // the data file
    QString connection; // the program's connection it was opened for
    std::promise<QList<QVariantList>> promise;
    // The future is taken from the promise once, when the job is made; a std::future gives its
    // value to get only once.
    std::future<QList<QVariantList>> rows = promise.get_future();
    // Set by Rows, so the destructor does not wait on a future whose value get has already taken,
    // which std::future does not allow.
    bool taken = false;
    // Told when the rows can be taken (WhenRead). Posted before the promise is kept, so that
    // the owner, which waits for the promise before it goes, is still there when it is.
    std::mutex mutex;
    bool read = false;
    QObject* context = nullptr;
    std::function<void()> done;

    template <typename Keep>
    void Finish(Keep keep)
    {
        {
            std::lock_guard lock(mutex);
            read = true;
            // done is set only when WhenRead came first. A WhenRead after this point sees read
            // true under the same mutex and posts its callback itself, so the callback is posted
            // whichever order the two happen in.
            if (done)
                QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        }
        keep();
    }
};

namespace {

QList<QVariantList> ReadRows(QSqlQuery& q, const SqlFragment& statement)
{
    // Every row is read into memory here, on the thread that runs the statement, so the caller
    // never touches this query.
    BaseDao::Run(q, statement.sql, statement.params);
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    // next() also returns false on an error, so only this check tells a failed read apart from the
    // end of the rows.
    if (q.lastError().isValid())
        ThrowDbError(q, statement.sql);
    // Releases the statement so the connection keeps no open read.
    q.finish();
    return rows;
}

// The reader's thread and connection; jobs are run in the order they came.
class Reader {
public:
    ~Reader() { Stop(); }

    void Add(std::shared_ptr<AsideRead::Job> job)
    {
        std::lock_guard lock(m_mutex);
        // The thread starts lazily on the first job, and again after Stop; m_stop is cleared so
        // the new thread does not end at once.
        if (!m_thread.joinable()) {
            m_stop = false;
            m_thread = std::thread([this] { Loop(); });
        }
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
    }

    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stop = true;
            m_wake.notify_one();
        }
        // Joined outside the lock, since Loop needs m_mutex to take its remaining jobs and end.
        m_thread.join();
        m_thread = std::thread();
    }

private:
    void Loop()
    {
        QString name; // this thread's connection
        QString openedFor, openedFile;
        // The QSqlDatabase handle is scoped so it is gone before removeDatabase, which Qt
        // otherwise reports as a connection still in use.
        const auto close = [&] {
            if (name.isEmpty())
                return;
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            name.clear();
        };
        for (;;) {
            std::shared_ptr<AsideRead::Job> job;
            {
                std::unique_lock lock(m_mutex);
                // After Stop, jobs already queued are still read; the loop ends only once the
                // queue is empty.
                m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty()) // stopped, nothing left to read
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            try {
                // The same file under another program connection counts as a change, so a file
                // opened again after a restore gets a fresh reader connection.
                if (!name.isEmpty() && (openedFor != job->connection || openedFile != job->file))
                    close();
                if (name.isEmpty()) {
                    // A new unique name for each opening keeps the old connection's removal apart
                    // from the new one's registration.
                    name = QStringLiteral("vendrel-aside-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                    db.setDatabaseName(job->file);
                    // Read-only: the reader only selects, and sees the file as last committed.
                    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                    if (!db.open()) {
                        const QSqlError e = db.lastError();
                        close();
                        // (A connection that did not open keeps no cause of its own.)
                        ThrowDbError(e, job->statement.sql, nullptr);
                    }
                    DBMgr::WaitForLocksOn(db);
                    openedFor = job->connection;
                    openedFile = job->file;
                }
                QSqlQuery q(QSqlDatabase::database(name, false));
                QList<QVariantList> rows = ReadRows(q, job->statement);
                job->Finish([&] { job->promise.set_value(std::move(rows)); });
            } catch (...) {
                // Any failure, opening included, goes to the caller through the future and is
                // rethrown by Rows.
                job->Finish([&] { job->promise.set_exception(std::current_exception()); });
            }
        }
        close();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<AsideRead::Job>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

Reader& TheReader()
{
    static Reader reader;
    return reader;
}

} // namespace

AsideRead::AsideRead(const SqlFragment& statement)
    : m_job(std::make_shared<Job>())
{
    m_job->statement = statement;
    DBMgr* mgr = GetDBMgr();
    // Without a manager the connection is invalid and its handle null, so the statement runs at
    // once below and fails through ReadRows.
    const QSqlDatabase connection = mgr ? mgr->GetConnection() : QSqlDatabase();
    // A null handle, an open transaction (autocommit 0), an empty name or ":memory:", which a
    // second connection cannot open as the same database, each send the statement to the program's
    // own connection.
    sqlite3* handle = DBMgr::HandleOf(connection);
    // Inside a transaction (or without a file to open beside it) the program's own
    // connection reads it, now.
    if (!handle || sqlite3_get_autocommit(handle) == 0 || connection.databaseName().isEmpty()
        || connection.databaseName() == QLatin1String(":memory:")) {
        try {
            QSqlQuery q(connection);
            QList<QVariantList> rows = ReadRows(q, statement);
            // No callback is posted here, as WhenRead cannot have been called yet; a later
            // WhenRead finds read set and posts at once.
            m_job->Finish([&] { m_job->promise.set_value(std::move(rows)); });
        } catch (...) {
            m_job->Finish([&] { m_job->promise.set_exception(std::current_exception()); });
        }
        return;
    }
    m_job->file = connection.databaseName();
    m_job->connection = connection.connectionName();
    // Only the file and connection name cross to the reader thread; it opens a connection of its
    // own, as a Qt connection is used only on the thread that made it.
    TheReader().Add(m_job);
}

AsideRead::~AsideRead()
{
    // Waiting keeps a queued read from running on after its owner is gone.
    if (m_job && !m_job->taken)
        m_job->rows.wait();
}

QList<QVariantList> AsideRead::Rows()
{
    // Rows may be called once, since a second get on the same future is not allowed; a failed read
    // rethrows its DbError here.
    m_job->taken = true;
    return m_job->rows.get();
}

void AsideRead::WhenRead(QObject* context, std::function<void()> done)
{
    // Same mutex as Finish, so read and done are always seen together.
    std::lock_guard lock(m_job->mutex);
    if (m_job->read) {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        return;
    }
    m_job->context = context;
    m_job->done = std::move(done);
}

// Jobs already queued are read before the thread ends; the next queued AsideRead starts a new
// thread.
void AsideRead::Close() { TheReader().Stop(); }
