/*
 * Runs one nested unit of work on the manager's connection: the constructor reads the manager's
 * depth counter, opens BEGIN IMMEDIATE at level one or a numbered savepoint deeper, and raises the
 * depth to its own level. Commit and Rollback each act once, guarded by m_done, and write back
 * their level minus one, so the depth stays right only when guards close in reverse order of
 * opening. A guard destroyed without either rolls back.
 */
#include "core/Transaction.h"

#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

Transaction::Transaction()
{
    DBMgr* mgr = GetDBMgr();
    if (!mgr)
        throw DbError(QStringLiteral("数据库尚未连接"));
    m_db = mgr->GetConnection();
    int& depth = mgr->TransactionDepthRef();
    m_level = depth + 1;
    if (m_level > 1)
        m_tablesBefore = mgr->PendingTables();
    Exec(m_level == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT vtx%1").arg(m_level));
    depth = m_level;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        Rollback();
    } catch (...) {
        // Nothing more can be done from a destructor; the connection's own rollback on
        // close or the next BEGIN's failure will surface the problem.
    }
}

void Transaction::Exec(const QString& sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        ThrowDbError(q, sql);
}

void Transaction::Commit()
{
    if (m_done)
        return;
    DBMgr* mgr = GetDBMgr();
    if (m_level == 1)
        Exec(QStringLiteral("COMMIT"));
    else
        Exec(QStringLiteral("RELEASE vtx%1").arg(m_level));
    m_done = true;
    if (mgr) {
        mgr->TransactionDepthRef() = m_level - 1;
        if (m_level == 1)
            mgr->NotifyCommitted();
    }
}

void Transaction::Rollback()
{
    if (m_done)
        return;
    // The guard is marked done and the depth lowered before any SQL runs, so a failing ROLLBACK
    // still leaves the guard finished and the depth one below its level.
    m_done = true;
    DBMgr* mgr = GetDBMgr();
    if (mgr)
        mgr->TransactionDepthRef() = m_level - 1;
    if (m_level == 1) {
        Exec(QStringLiteral("ROLLBACK"));
    } else {
        Exec(QStringLiteral("ROLLBACK TO vtx%1").arg(m_level));
        // ROLLBACK TO leaves the savepoint on SQLite's stack, so it is released to drop it.
        Exec(QStringLiteral("RELEASE vtx%1").arg(m_level));
        if (mgr)
            mgr->RestorePendingTables(m_tablesBefore);
    }
}
