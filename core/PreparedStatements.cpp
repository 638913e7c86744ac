/*
 * Keeps one prepared QSqlQuery per statement text for the calling thread and its current
 * connection, so that CachedQuery can rerun it with new bound values. The constructor first
 * empties the thread's StatementStore when the driver or connection name has changed. It then
 * takes the kept statement, preparing and inserting it when absent, and marks it in use; if the
 * kept one is already in use, it prepares a statement of its own instead. Release runs from the
 * destructor and on a failed exec; it finishes the query and clears the mark only on the entry it
 * took. MarkRows builds placeholder texts and keeps them per thread.
 */
#include "core/PreparedStatements.h"

#include "core/DbError.h"

#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>

#include <memory>

namespace {

// More distinct texts than this means texts that vary with their input: start afresh.
constexpr int kMaxStatements = 256;

// The shared_ptr lets a running CachedQuery keep its query object even after the store erases the
// entry or is reset.
struct Kept {
    std::shared_ptr<QSqlQuery> query;
    bool inUse = false;
};

struct StatementStore {
    QString connectionName;
    QPointer<QSqlDriver> driver; // null once the connection's driver is gone
    QHash<QString, Kept> kept;

    void Reset()
    {
        kept.clear();
        connectionName.clear();
        driver = nullptr;
    }
};

StatementStore& Store()
{
    // One store per thread, created on that thread's first call.
    thread_local StatementStore store;
    return store;
}

std::shared_ptr<QSqlQuery> Prepare(const QSqlDatabase& db, const QString& statement)
{
    auto q = std::make_shared<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(statement))
        ThrowDbError(*q, statement);
    return q;
}

} // namespace

CachedQuery::CachedQuery(const QSqlDatabase& db, const QString& statement, const QVariantList& params)
{
    StatementStore& s = Store();
    QSqlDriver* driver = db.driver();
    // A null QPointer means the driver was destroyed; that, another driver, or another connection
    // name drops every kept statement before anything is looked up.
    if (s.driver.isNull() || s.driver.data() != driver || s.connectionName != db.connectionName()) {
        s.Reset();
        s.connectionName = db.connectionName();
        s.driver = driver;
    }
    auto it = s.kept.find(statement);
    if (it != s.kept.end() && it->inUse) {
        m_query = Prepare(db, statement); // nested use of the same text
    } else {
        if (it == s.kept.end()) {
            // At the cap, every entry not in use is erased and the in-use ones stay, so the store
            // then holds only the in-use entries plus the new one.
            if (s.kept.size() >= kMaxStatements) {
                for (auto k = s.kept.begin(); k != s.kept.end();)
                    k = k->inUse ? std::next(k) : s.kept.erase(k);
            }
            it = s.kept.insert(statement, Kept{Prepare(db, statement), false});
        }
        m_query = it->query;
        it->inUse = true;
        m_kept = true;
        m_key = statement;
    }
    // Values bind by position 0..n-1, one per ? mark in text order.
    for (int i = 0; i < params.size(); ++i)
        m_query->bindValue(i, params.at(i));
    if (!m_query->exec()) {
        // The error and the connection are read first, because Release finishes the query and
        // drops m_query.
        const QSqlError e = m_query->lastError();
        sqlite3* failedOn = ConnectionOf(*m_query);
        Release();
        ThrowDbError(e, statement, failedOn);
    }
}

void CachedQuery::Release()
{
    if (!m_query)
        return;
    m_query->finish();
    if (m_kept) {
        StatementStore& s = Store();
        auto it = s.kept.find(m_key);
        // The entry may have been erased at the cap or replaced after a reset. Its mark is cleared
        // only when it still holds this very query, so an old query never frees a newer statement
        // of the same text.
        if (it != s.kept.end() && it->query == m_query)
            it->inUse = false;
    }
    m_query.reset();
}

CachedQuery::~CachedQuery() { Release(); }

void CachedQuery::Clear() { Store().Reset(); }

const QString& MarkRows(int rows, int columns)
{
    thread_local QHash<qint64, QString> made;
    // Rows go in the high bits and columns in the low 20. MarkRows(2, 3) has key 2<<20 | 3 =
    // 2097155, and MarkList(3), which is MarkRows(3, 0), has key 3<<20.
    const qint64 key = (qint64(rows) << 20) | qint64(columns);
    auto it = made.find(key);
    if (it == made.end()) {
        QString text;
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                text += QLatin1Char(',');
            // Zero columns is the list form with one bare ? per row, so MarkRows(3, 0) gives
            // "?,?,?"; zero rows gives the empty text.
            if (columns > 0) {
                text += QLatin1Char('(');
                for (int c = 0; c < columns; ++c)
                    text += c > 0 ? QStringLiteral(",?") : QStringLiteral("?");
                text += QLatin1Char(')');
            } else {
                text += QLatin1Char('?');
            }
        }
        it = made.insert(key, text);
    }
    return *it;
}

const QString& MarkList(int count) { return MarkRows(count, 0); }
