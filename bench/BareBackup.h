// The floors of the backup benchmarks: SQLite's online backup and its checks, bare through
// the C interface, as a program with nothing of its own around them would make them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace bench {

// The online backup as it was made before the copies were checked: one step, then the
// copy's file is flushed by SQLite's own commit.
inline void BareBackup(const QString& source, const QString& dest)
{
    QFile::remove(dest);
    sqlite3 *src = nullptr, *dst = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(dest).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE)
        std::fprintf(stderr, "bare backup failed\n");
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
    sqlite3_close(src);
}

// One check (`pragma`: "PRAGMA quick_check" or "PRAGMA integrity_check") of a finished copy
// on a fresh connection with SQLite's default page cache.
inline void BareCheck(const QString& file, const char* pragma)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
    const unsigned char* answer = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
    if (!answer || std::strcmp(reinterpret_cast<const char*>(answer), "ok") != 0)
        std::fprintf(stderr, "%s failed\n", pragma);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace bench
