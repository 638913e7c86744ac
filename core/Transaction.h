#pragma once
#include <QSet>
#include <QSqlDatabase>

// One unit of work on the shared connection. The outermost guard opens
// "BEGIN IMMEDIATE" (so the write lock is taken up front); a guard opened while another
// is active becomes a savepoint, so an inner failure can be undone without losing the
// outer work. A guard that is not committed rolls back when it goes out of scope.
// The outermost commit tells the connection's commit listener which tables were written
// (CommonInfo marks its lists stale); a rollback, also one to a savepoint, forgets the
// tables written since. A lock another workstation holds past the lock wait fails the
// guard with DbBusyError.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();
    bool IsNested() const { return m_level > 1; }

private:
    void Exec(const QString& sql);
    QSqlDatabase m_db;
    int m_level = 0;
    QSet<QString> m_tablesBefore; // a savepoint's: the tables written before it
    bool m_done = false;
};
