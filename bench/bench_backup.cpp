// A backup of a large data file made and waited for whole (BackupDataFile): the copy made
// on a connection of its own, checked whole (its pages, and every index against its
// table) before it replaces the previous copy, beside its floor, the bare online backup of
// the same file in one step (no check), and beside the bare checks of a finished copy
// alone: the whole check the backup makes and the check of the pages alone. (What the
// exit makes the user wait for, and the saves during the login's backup: bench_exit.)
//   bench_backup [data: "shop" (default) or a size in MB] [runs, default 5] [shop file]
// "shop": the five-year busy shop (BusyShop.h; with a shop file it is kept there, or read
// from there when the file exists). A size: the shipped database grown with sales orders
// of long remarks to that size (few indexes per megabyte).
#include "bench/BareBackup.h"
#include "bench/BenchShop.h"
#include "bench/BenchTiming.h"
#include "core/BaseDao.h"
#include "core/DbBackup.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

using bench::BareBackup;
using bench::BareCheck;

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray("shop");
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    RecordedMessages msgs;
    SetMessageService(&msgs);
    QTemporaryDir dir;
    QString file;
    if (!dir.isValid())
        return 1;
    if (what == "shop") {
        BusyShopOptions opt;
        opt.sellOrdersPerDay = 148; // the shop of the order benchmarks: about 270,000 sales orders
        opt.clients = 2000;
        if (!OpenBusyShop(dir.path(), keep, opt, &file, [] {}))
            return 1;
    } else {
        if (!OpenShippedCopy(dir.path(), &file))
            return 1;
        Grow(what.toLongLong() * 1024 * 1024, file);
    }
    FreeCommonInfo();
    FreeDBMgr();
    std::printf("data file: %.1f MB (%s)\n", double(QFileInfo(file).size()) / 1048576.0,
                what == "shop" ? "five-year busy shop" : "grown with long remarks");
    const QString folder = dir.path() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString checked = folder + QStringLiteral("/数据库备份_运行后.data");
    const QString bare = folder + QStringLiteral("/bare.data");
    std::vector<double> program, floor, whole, pages;
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that neither profits more from the page cache.
        floor.push_back(ElapsedMs([&] { BareBackup(file, bare); }));
        program.push_back(ElapsedMs([&] {
            QString why;
            if (!BackupDataFile(file, checked, &why))
                std::fprintf(stderr, "backup failed: %s\n", qPrintable(why));
        }));
        whole.push_back(ElapsedMs([&] { BareCheck(bare, "PRAGMA integrity_check"); }));
        pages.push_back(ElapsedMs([&] { BareCheck(bare, "PRAGMA quick_check"); }));
    }
    std::printf("backup made whole (copied, checked whole, moved over the last copy):   median %8.1f ms of %d runs\n",
                MedianMs(program), runs);
    std::printf("floor: bare online backup in one step, unchecked:                      median %8.1f ms\n",
                MedianMs(floor));
    std::printf("bare whole check of a copy alone (integrity_check):                    median %8.1f ms\n",
                MedianMs(whole));
    std::printf("bare check of its pages alone (quick_check, the check made before):    median %8.1f ms\n",
                MedianMs(pages));
    return 0;
}
