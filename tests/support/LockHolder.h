#pragma once
#include "core/DBMgr.h"

#include <QFile>
#include <QString>

#include <sqlite3.h>

// A second connection of this process that holds the write lock of the whole file
// (readers are kept out too), as another workstation in the middle of a save would, until
// it is released. A Reader holds a read transaction open instead, as another workstation
// in the middle of a long report would: others may begin to write, but no write is
// committed until it is released.
class LockHolder {
public:
    enum Kind { Writer, Reader };
    explicit LockHolder(const QString& file, Kind kind = Writer)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_held = sqlite3_exec(m_db, kind == Writer ? "BEGIN EXCLUSIVE" : "BEGIN; SELECT COUNT(*) FROM sqlite_master",
                              nullptr, nullptr, nullptr)
            == SQLITE_OK;
    }
    ~LockHolder()
    {
        Release();
        sqlite3_close(m_db);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Held() const { return m_held && !sqlite3_get_autocommit(m_db); }
    void Release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// The two ways another workstation's lock meets a part of a batch: a long read still open
// when the part commits, a write under way when it begins.
struct OtherWorkstationLock {
    const char* name;
    LockHolder::Kind kind;
};
inline constexpr OtherWorkstationLock kOtherWorkstationLocks[] = {
    {"a long read holds the part's commit", LockHolder::Reader},
    {"a write under way holds the part's start", LockHolder::Writer},
};

// The lock wait of every connection set to `ms` for a scope, and back afterwards.
class ScopedLockWaitMs {
public:
    explicit ScopedLockWaitMs(int ms) { DBMgr::SetLockWaitMs(ms); }
    ~ScopedLockWaitMs() { DBMgr::SetLockWaitMs(m_before); }
    ScopedLockWaitMs(const ScopedLockWaitMs&) = delete;
    ScopedLockWaitMs& operator=(const ScopedLockWaitMs&) = delete;

private:
    const int m_before = DBMgr::LockWaitMs();
};
