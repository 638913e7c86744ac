// The reading of a large pair of the marketplace's order files into the order list
// ("导入订单文件"): an orders file of about `MB` megabytes in GBK as the seller pages export
// it (about 300 bytes an order: 169,000 orders in 50 MB) and its items file (one or two
// items an order, a third of them with style values holding "/", some refunded lines),
// read and stored by PdtOrderDao::StoreMarketFiles as the window runs it, each run in a
// process of its own on a fresh copy of the shipped data file. Printed per run: the time,
// the resident memory before and at its peak, the longest stretch without a progress
// report (how long the window would show no sign of life), the rows stored, and the
// reading alone (every order read and handed to nothing, before the store). Beside
// it the floor, in the same process: both files' bytes read once, and one bare fsync'd
// transaction inserting the same number of PdtOrder rows through the SQLite C interface
// (statement prepared once). Goal: peak memory under 300 MB.
//   bench_market_files [MB=50] [runs=3]      (BENCH_KEEP=1 keeps the files it made)
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "MarketFilePair.h"

#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "sales/MarketOrderFiles.h"
#include "sales/PdtOrderDao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

bool Open(const QString& file)
{
    FreeDBMgr();
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why))) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(why));
        return false;
    }
    return true;
}

// The floor: the files' bytes read once, and the rows inserted in one bare transaction.
double FloorMs(const QString& orders, const QString& items, const QString& file, int rows)
{
    return ElapsedMs([&] {
        qint64 sink = 0;
        for (const QString& path : {orders, items}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                while (!f.atEnd())
                    sink += f.read(256 * 1024).size();
        }
        sqlite3* db = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
            std::exit(1);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, "
                           "PostType, PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, "
                           "ImportFlg, ImportStr, LineState) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?, 0, '', ?)",
                           -1, &st, nullptr);
        const QByteArray name = QStringLiteral("春季新款纯棉休闲衬衫 男士长袖 款式12").toUtf8();
        const QByteArray style = QStringLiteral("颜色分类:红色/白色拼接/尺码:175/92A").toUtf8();
        const QByteArray state = QStringLiteral("交易成功").toUtf8();
        for (int r = 0; r < rows; ++r) {
            const QByteArray id = QByteArray::number(3100000000000000000LL + r);
            sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, "2025-01-01 08:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, "买家昵称12", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, "收货人12", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, state.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 7, 99);
            sqlite3_bind_text(st, 8, "快递", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 9, 0);
            sqlite3_bind_text(st, 10, "", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 11, 1);
            sqlite3_bind_text(st, 12, name.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 13, style.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 14, 59);
            sqlite3_bind_double(st, 15, 1);
            sqlite3_bind_text(st, 16, "", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 17, state.constData(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE)
                std::exit(1);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (sink == 0)
            std::exit(1);
    });
}

// One run, in a process of its own: prints "ms rssBeforeMb peakMb longestGapMs rows floorMs".
int Measure(const QString& orders, const QString& items, const QString& dir)
{
    const QString file = dir + QStringLiteral("/run.mdb"), bare = dir + QStringLiteral("/bare.mdb");
    for (const QString& f : {file, bare}) {
        QFile::remove(f);
        if (!QFile::copy(QStringLiteral(VENDREL_SHIPPED_DB), f))
            return 1;
        QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!Open(file))
        return 1;
    const double before = RssMb();
    // The reading alone, every order handed to nothing.
    int handed = 0;
    const double readMs = ElapsedMs([&] {
        MarketOrderFiles::Handlers h;
        h.Order = [&](const MarketFileOrder&) { ++handed; };
        QString why;
        MarketOrderFiles::ReadPair(orders, items, h, &why);
    });
    QElapsedTimer gap;
    gap.start();
    qint64 longest = 0;
    PdtOrderDao::FilesResult r;
    const double ms = ElapsedMs([&] {
        r = PdtOrderDao().StoreMarketFiles(orders, items, 1, [&](qint64, qint64) {
            longest = std::max(longest, gap.restart());
            return true;
        });
    });
    longest = std::max(longest, gap.elapsed());
    const double peak = PeakRssMb();
    if (!r.Refusal.isEmpty() || r.Cancelled) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(r.Refusal));
        return 1;
    }
    const int rows = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")).toInt();
    FreeDBMgr();
    const double floor = FloorMs(orders, items, bare, rows);
    std::printf("%.1f %.1f %.1f %lld %d %.1f %d %d %.1f\n", ms, before, peak, static_cast<long long>(longest), rows, floor,
                r.NewOrders, r.RefusedOrders, readMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 4 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    const int mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP"))
        dir.setAutoRemove(false); // the files stay for a run of --measure alone
    const QString orders = dir.filePath(QStringLiteral("ExportOrderList.csv"));
    const QString items = dir.filePath(QStringLiteral("ExportOrderDetailList.csv"));
    const int n = WriteMarketFilePair(orders, items, qint64(mb) * 1024 * 1024);
    std::printf("bench_market_files: orders file %.1f MB (%d orders), items file %.1f MB, %d runs%s%s\n",
                QFile(orders).size() / 1048576.0, n, QFile(items).size() / 1048576.0, runs,
                dir.autoRemove() ? "" : ", files kept in ", dir.autoRemove() ? "" : qPrintable(dir.path()));
    std::vector<double> times, peaks, floors, gaps, reads;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), orders, items, dir.path()});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "run failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() < 9)
            return 1;
        std::printf("  run %d: %8.0f ms (the reading alone %.0f ms), memory %.0f MB before, peak %.0f MB, longest "
                    "without progress %lld ms, %d rows (%d orders, %d refused); floor %.0f ms\n",
                    run + 1, f[0].toDouble(), f[8].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toLongLong(),
                    f[4].toInt(), f[6].toInt(), f[7].toInt(), f[5].toDouble());
        reads.push_back(f[8].toDouble());
        times.push_back(f[0].toDouble());
        peaks.push_back(f[2].toDouble());
        gaps.push_back(f[3].toDouble());
        floors.push_back(f[5].toDouble());
    }
    const double peak = MedianMs(peaks);
    std::printf("median: read and stored in %.0f ms (floor %.0f ms, %.2fx; the reading alone %.0f ms); peak memory "
                "%.0f MB; longest without progress %.0f ms\n",
                MedianMs(times), MedianMs(floors), MedianMs(times) / std::max(1.0, MedianMs(floors)), MedianMs(reads), peak,
                MedianMs(gaps));
    std::printf("goal (peak memory under 300 MB): %s\n", Met(peak > 0 && peak < 300));
    return 0;
}
