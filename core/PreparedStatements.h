#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// Statements that run many times (the order and stock moves) are prepared once per
// connection and kept: a CachedQuery runs the kept statement of its text with new bound
// values and resets it when it goes out of scope, so the statement is ready for the next
// use. The kept statements belong to the calling thread and to one connection; a new
// connection (another data file, the next test) starts with none.
//
// Only fixed statement texts belong here; values are always bound. A text still in use by
// another CachedQuery gets a statement of its own for the time being.
class CachedQuery {
public:
    // Runs the statement with the values; throws DbError (or UniqueKeyError) on failure.
    CachedQuery(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});
    ~CachedQuery();
    CachedQuery(const CachedQuery&) = delete;
    CachedQuery& operator=(const CachedQuery&) = delete;

    bool next() { return m_query->next(); }
    QVariant value(int column) const { return m_query->value(column); }
    QSqlQuery& query() { return *m_query; }
    // Rows changed by a write.
    int rowsAffected() const { return m_query->numRowsAffected(); }
    QVariant lastInsertId() const { return m_query->lastInsertId(); }

    // Drops every kept statement of the calling thread (for a connection about to close).
    static void Clear();

private:
    void Release();
    std::shared_ptr<QSqlQuery> m_query;
    QString m_key;
    bool m_kept = false; // the statement is the kept one (marked in use while this lives)
};

// Marks for statements whose length follows their input (kept, so building the text
// costs nothing): MarkList(3) is "?,?,?", MarkRows(2, 3) is "(?,?,?),(?,?,?)".
const QString& MarkList(int count);
const QString& MarkRows(int rows, int columns);
