#pragma once
// Counts the write transactions committed on the run's connection while it lives
// (SQLite's commit hook): what a user waits for on the disk when a window saves.
#include "core/DBMgr.h"

#include <sqlite3.h>

class CommitCounter {
public:
    CommitCounter() : m_db(DBMgr::HandleOf(GetDBMgr()->GetConnection())) { sqlite3_commit_hook(m_db, &Hook, this); }
    ~CommitCounter() { sqlite3_commit_hook(m_db, nullptr, nullptr); }
    CommitCounter(const CommitCounter&) = delete;
    CommitCounter& operator=(const CommitCounter&) = delete;
    int Count() const { return m_count; }

private:
    static int Hook(void* self)
    {
        ++static_cast<CommitCounter*>(self)->m_count;
        return 0; // the commit goes ahead
    }
    sqlite3* m_db;
    int m_count = 0;
};
