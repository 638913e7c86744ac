// What the backup at exit makes the user wait for on a large data file: the copy made on
// a connection of its own, checked page by page before it replaces the previous copy,
// beside its floor, the bare online backup of the same file in one step (no check), and
// the bare check of a finished copy alone.
//   bench_backup [size in MB, default 200] [runs, default 5]
#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "core/BaseDao.h"
#include "core/DbBackup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

void Grow(qint64 targetBytes, const QString& file)
{
    BaseDao dao;
    int batch = 0;
    while (QFileInfo(file).size() < targetBytes && batch < 1000) {
        Transaction tx;
        dao.ExecSql(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 20000) "
                        "INSERT INTO SellOrders(OrderId, OrderDate, ClientId, State, SellState, Rem) "
                        "SELECT 'XS' || ? || '-' || i, '2026-01-01 10:00:00', -1, 98, 91, hex(randomblob(500)) FROM n"),
                    {batch});
        tx.Commit();
        ++batch;
    }
}

// The online backup as it was made before the copies were checked: one step, then the
// copy's file is flushed by SQLite's own commit.
void BareBackup(const QString& source, const QString& dest)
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

void BareCheck(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW || qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") != 0)
        std::fprintf(stderr, "check failed\n");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 targetMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    QString file;
    if (!dir.isValid() || !OpenShippedCopy(dir.path(), &file))
        return 1;
    Grow(targetMb * 1024 * 1024, file);
    FreeDBMgr();
    std::printf("data file: %.1f MB\n", double(QFileInfo(file).size()) / 1048576.0);
    const QString folder = dir.path() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString checked = folder + QStringLiteral("/数据库备份_运行后.data");
    const QString bare = folder + QStringLiteral("/bare.data");
    std::vector<double> program, floor, check;
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that neither profits more from the page cache.
        floor.push_back(ElapsedMs([&] { BareBackup(file, bare); }));
        program.push_back(ElapsedMs([&] {
            QString why;
            if (!BackupDataFile(file, checked, &why))
                std::fprintf(stderr, "backup failed: %s\n", qPrintable(why));
        }));
        check.push_back(ElapsedMs([&] { BareCheck(bare); }));
    }
    std::printf("exit backup (copy in pieces, checked, moved over the last copy): median %8.1f ms of %d runs\n",
                MedianMs(program), runs);
    std::printf("floor: bare online backup in one step, unchecked:                median %8.1f ms\n", MedianMs(floor));
    std::printf("of which a bare quick_check of the copy:                         median %8.1f ms\n", MedianMs(check));
    return 0;
}
