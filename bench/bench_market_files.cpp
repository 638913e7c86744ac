// "导入订单文件" on a large pair of the marketplace's order files, as the user has it in the
// program: an orders file of about `MB` megabytes in GBK as the seller pages export it
// (about 300 bytes an order: 169,000 orders in 50 MB) and its items file (one or two items
// an order, a third of them with style values holding "/", some refunded lines). Each run
// is a process of its own on a fresh copy of the shipped data file, the program's own
// way: started and logged in through the login window (every window made as the login
// makes them, the login's backup), the main window shown, the marketplace order window
// opened on it and its download tab chosen (which makes the page view; the browser engine
// when the program has one), the shop chosen, then the window's "导入订单文件" pressed and
// the two files chosen in its file dialogs. Printed per run: the time from the press to
// the list shown with its message; the resident memory logged in, with the window open,
// with its download tab chosen, at its peak, after the import and a second later (with
// BENCH_TRACE set, also as the reading goes, on stderr); the longest stretch without a change
// of the wait window (how long the window would show no sign of life); the rows stored.
// Beside it the floor, in the same process: both files' bytes read once and one bare
// fsync'd transaction inserting the same number of PdtOrder rows through the SQLite C
// interface (statement prepared once); and the reading alone (every order read and handed
// to nothing). Goal: peak memory under 300 MB.
//   bench_market_files [MB=50] [runs=3] [folder] [shop file|-] [imports=1]
// The files are made in `folder` (kept there and used again), else in a temporary folder.
// With a shop file each run starts from a copy of the five-year busy shop (BusyShop.h)
// with five years of downloaded orders (MarketHistory.h) instead of the shipped file: the
// shop is kept there, or read from there when the file exists; its pair is made of orders
// the shop has not downloaded before (files of their own beside the others). imports=2:
// the user presses "导入订单文件" again with the same files once the first import has
// ended (the download tab chosen again); printed besides, that second import's time and
// memory (its peak its own: the peak is started again just before it).
// Under xvfb-run the program's window system and page view are used, else the offscreen
// window system, where the window has no page view.
#include "BenchShop.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "MarketFilePair.h"
#include "MarketHistory.h"

#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/LoginFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/WaitDlg.h"
#include "platform/web/ui/WebPageView.h"
#include "platform/web/ui/WebPageViews.h"
#include "sales/MarketOrderFiles.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderListDownloadFrm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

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
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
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

// With BENCH_TRACE set: the memory of this process at `stage` on stderr, anonymous
// (the program's heap and the browser engine's) and file-backed (its libraries).
void Trace(const char* stage)
{
    if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        std::fprintf(stderr, "  %-28s RSS %6.1f MB (anonymous %6.1f, files %6.1f), peak %6.1f MB\n", stage, RssMb(),
                     StatusMb("RssAnon"), StatusMb("RssFile"), PeakRssMb());
}

// Handles events for `ms` milliseconds, as the program does while the user looks.
void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The figures of one press of "导入订单文件".
struct ImportFigures {
    double ms = 0, peakMb = 0, afterMb = 0, settledMb = 0;
    qint64 longestGapMs = 0;
};

// One run, in a process of its own, the program's own way: the data file (a copy of the
// shipped one, or of `shop` when one is named) opened as at start-up, the login through
// the login window (every window made, the login's backup), the main window shown, the
// order window opened on it and its download tab chosen (which makes the page view), then
// "导入订单文件" pressed with the files chosen in the file dialogs; `imports` 2: the
// download tab chosen again and the button pressed again with the same files. Prints "ms
// loginMb listMb openMb peakMb afterMb settledMb longestGapMs rows newOrders refused readMs
// floorMs", and after a second import "beforeMb ms peakMb afterMb settledMb longestGapMs
// rows" of it (rows: those it added).
int Measure(const QString& orders, const QString& items, const QString& dir, const QString& shop, int imports)
{
    const QString program = dir + QStringLiteral("/run"), bare = dir + QStringLiteral("/bare.mdb");
    QDir(program).removeRecursively();
    QString file;
    if (shop.isEmpty() ? !OpenShippedCopy(program, &file) : !OpenShopFileCopy(program, shop, &file))
        return 1;
    FreeDBMgr();
    // The floor's rows go into a copy of the same file.
    QFile::remove(bare);
    if (!QFile::copy(shop.isEmpty() ? QStringLiteral(VENDREL_SHIPPED_DB) : shop, bare))
        return 1;
    QFile(bare).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    RecordedMessages messages;
    SetMessageService(&messages);
    GlobalObjFrm::RegisterAllForms();
    GlobalObjFrm::StoreButtonImages();
    TFindDatabaseFrm find;
    if (!GlobalObjFrm::StartUp(find))
        return 1;
    TLoginFrm login;
    login.FormShow();
    login.Edit1->setText(QStringLiteral("admin"));
    login.Edit2->setText(QStringLiteral("admin"));
    if (!login.Button1Click(false)) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(messages.texts.join(QLatin1Char('\n'))));
        return 1;
    }
    WaitForBackgroundBackups();
    auto* main = FormRegistry::Get<QWidget>(QStringLiteral("TMainFrm"));
    auto* frm = FormRegistry::Get<TOrderListDownloadFrm>(QStringLiteral("TOrderListDownloadFrm"));
    if (!main || !frm) {
        std::fprintf(stderr, "the windows were not made\n");
        return 1;
    }
    main->show();
    WaitForPaint(main);
    Settle(300);
    const double loginMb = RssMb();
    Trace("logged in");

    frm->open();
    WaitForPaint(frm);
    Settle(300);
    const double listMb = RssMb();
    Trace("order window open");
    QTabBar* tabs = frm->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    if (!SelectComboId(frm->ComboBox2, 1)) {
        std::fprintf(stderr, "the shop of the files is not in the list\n");
        return 1;
    }
    WaitForPaint(frm);
    Settle(300);
    const double openMb = RssMb();
    Trace("its download tab chosen");

    // The rows and orders the files add (a shop has its downloads already).
    const auto rowCount = [] { return BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")).toInt(); };
    const auto orderCount = [](int importFlg) {
        return BaseDao()
            .Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> '' AND ImportFlg = ?"), {importFlg})
            .toInt();
    };
    const int rowsBefore = rowCount(), newBefore = orderCount(0), refusedBefore = orderCount(2);

    auto files = std::make_shared<QStringList>();
    FileDialogs::SetChooser([files](FileDialogs::Kind, const QString&, const QString&) {
        return files->isEmpty() ? QString() : files->takeFirst();
    });
    // "导入订单文件" pressed on the download tab, the two files chosen in its dialogs; the
    // figures of it in `figures`, its stages traced after `again` ("" the first time).
    const auto press = [&](const QString& again, ImportFigures* figures) {
        *files = QStringList{orders, items};
        // How long the window went without a sign of life: the wait window's text changes.
        QElapsedTimer gap;
        qint64 longest = 0;
        QString shown;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const WaitDlg* wait = WaitDlg::Current();
            const QString text = wait ? wait->Text() : QString();
            if (text != shown) {
                shown = text;
                longest = std::max(longest, gap.restart());
                static const QRegularExpression percent(QStringLiteral("\\d+%"));
                Trace(qPrintable(again + QStringLiteral("reading ") + percent.match(text).captured()));
            }
        });
        messages.texts.clear();
        QPushButton* button = frm->Button8;
        TMyButton1* picture = frm->PictureOf(button);
        QWidget* target = picture && picture->ClickArea() && picture->ClickArea()->isVisible()
                              ? picture->ClickArea()
                              : static_cast<QWidget*>(button);
        gap.start();
        watch.start();
        figures->ms = ElapsedMs([&] { QTest::mouseClick(target, Qt::LeftButton); });
        watch.stop();
        figures->longestGapMs = longest;
        figures->afterMb = RssMb();
        figures->peakMb = PeakRssMb();
        Trace(qPrintable(again + QStringLiteral("imported")));
        Settle(1000);
        figures->settledMb = RssMb();
        Trace(qPrintable(again + QStringLiteral("a second later")));
        if (messages.texts.isEmpty() || !messages.texts.last().startsWith(QStringLiteral("订单文件导入完成"))) {
            std::fprintf(stderr, "the import did not end as expected: %s\n",
                         qPrintable(messages.texts.join(QLatin1Char('\n'))));
            return false;
        }
        return true;
    };
    ImportFigures first;
    if (!press(QString(), &first))
        return 1;
    const double ms = first.ms, peakMb = first.peakMb, afterMb = first.afterMb, settledMb = first.settledMb;
    const qint64 longest = first.longestGapMs;
    const int rows = rowCount() - rowsBefore;
    const int newOrders = orderCount(0) - newBefore, refused = orderCount(2) - refusedBefore;
    // The same files again, once the first import has ended: the download tab chosen again
    // (the import showed the list), then the button.
    ImportFigures second;
    double againMb = 0;
    int againRows = 0;
    if (imports > 1) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        WaitForPaint(frm);
        Settle(300);
        againMb = RssMb();
        Trace("its download tab again");
        if (!ResetPeakRss()) {
            std::fprintf(stderr, "the peak memory cannot be started again here (/proc/self/clear_refs)\n");
            return 1;
        }
        if (!press(QStringLiteral("again: "), &second))
            return 1;
        againRows = rowCount() - rowsBefore - rows;
    }
    FileDialogs::SetChooser({});
    frm->reject();
    main->hide();
    GlobalObjFrm::FreeGlobals();
    SetMessageService(nullptr);

    // The reading alone, every order handed to nothing.
    int handed = 0;
    const double readMs = ElapsedMs([&] {
        MarketOrderFiles::Handlers h;
        h.Order = [&](const MarketFileOrder&) { ++handed; };
        QString why;
        MarketOrderFiles::ReadPair(orders, items, h, &why);
    });
    const double floor = FloorMs(orders, items, bare, rows);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %lld %d %d %d %.1f %.1f", ms, loginMb, listMb, openMb, peakMb, afterMb,
                settledMb, static_cast<long long>(longest), rows, newOrders, refused, readMs, floor);
    if (imports > 1)
        std::printf(" %.1f %.1f %.1f %.1f %.1f %lld %d", againMb, second.ms, second.peakMb, second.afterMb, second.settledMb,
                    static_cast<long long>(second.longestGapMs), againRows);
    std::printf("\n");
    return 0;
}

// The five-year busy shop with five years of its downloaded orders, both up to today,
// kept in `keep`: filled, then a session of the program's own on the order window, then
// closed as the program closes it (so the planner sees the file as the program leaves it).
bool MakeShop(const QString& keep)
{
    QTemporaryDir dir;
    BusyShopOptions opt;
    opt.days = 365 * 5;
    opt.first = QDate::currentDate().addDays(-opt.days);
    QString file;
    const bool made = OpenBusyShop(dir.path(), keep, opt, &file, [&] {
        MarketHistoryOptions market;
        market.first = opt.first;
        market.days = opt.days;
        const MarketHistoryResult downloads = FillMarketHistory(market);
        std::printf("downloaded orders: %d in %d rows\n", downloads.orders, downloads.rows);
        RecordedMessages messages;
        SetMessageService(&messages);
        {
            TOrderListDownloadFrm frm;
            ShowAndPaint(&frm);
            frm.hide();
        }
        SetMessageService(nullptr);
    });
    FreeCommonInfo();
    FreeDBMgr();
    return made && QFile::exists(keep);
}

} // namespace

int main(int argc, char** argv)
{
    // The program's window system when there is a display (run under xvfb-run), with the
    // page view's browser engine as the program starts it (no sandbox as root), but without
    // its GPU on the virtual display, which the program keeps (the program's memory is
    // 7-10 MiB over what is measured here). Without a display the offscreen one, where the
    // engine cannot draw: the window then has no page view.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (display) {
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--disable-gpu"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
        PrepareWebEngineBeforeApplication();
    }
    VendrelApplication app(argc, argv);
    if (display)
        InstallWebPageViews();
    if (argc > 6 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                       QString::fromLocal8Bit(argv[5]), std::atoi(argv[6]));
    const int mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The shipped file, or the five-year shop kept in the file named (made when it is not there).
    const bool onShop = argc > 4 && argv[4][0] && std::strcmp(argv[4], "-") != 0;
    const QString shop = onShop ? QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath() : QString();
    const int imports = argc > 5 ? std::clamp(std::atoi(argv[5]), 1, 2) : 1;

    // The files and the runs' data files: in the folder given (the files are made once and
    // kept there), else in a temporary one.
    QTemporaryDir scratch;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : scratch.path();
    QDir().mkpath(dir);
    // On the shop, orders it has not downloaded before (its downloads are numbered as the
    // shipped file's pair).
    const QString fresh = shop.isEmpty() ? QString() : QStringLiteral("-new");
    const QString orders = dir + QStringLiteral("/ExportOrderList-%1MB%2.csv").arg(mb).arg(fresh);
    const QString items = dir + QStringLiteral("/ExportOrderDetailList-%1MB%2.csv").arg(mb).arg(fresh);
    if (!QFile::exists(orders) || !QFile::exists(items)) {
        if (WriteMarketFilePair(orders, items, qint64(mb) * 1024 * 1024,
                                shop.isEmpty() ? 3100000000000000000LL : 3200000000000000000LL)
            == 0)
            return 1;
    }
    if (!shop.isEmpty() && !QFile::exists(shop) && !MakeShop(shop))
        return 1;
    std::printf("bench_market_files: orders file %.1f MB, items file %.1f MB, %d runs (%s)\n",
                QFile(orders).size() / 1048576.0, QFile(items).size() / 1048576.0, runs,
                display ? "the program's window system and page view" : "offscreen, without the page view");
    if (!shop.isEmpty())
        std::printf("  on the five-year shop with its downloads (%s), the files' orders new to it\n", qPrintable(shop));
    if (imports > 1)
        std::printf("  the files imported twice in each session (the second once the first has ended)\n");
    std::printf("  resident memory, MB: logged in / order window open / its download tab chosen (the page view "
                "made) / peak / after the import / a second later\n");
    std::vector<double> times, logins, lists, opens, peaks, afters, settleds, floors, gaps, reads;
    // The second import: the download tab chosen again, its time, its own peak, after it,
    // a second later, its longest stretch without progress.
    std::vector<double> againOpens, againTimes, againPeaks, againAfters, againSettleds, againGaps;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), orders, items, dir, shop, QString::number(imports)});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "run failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() < (imports > 1 ? 20 : 13))
            return 1;
        std::printf("  run %d: %8.0f ms (the reading alone %.0f ms, floor %.0f ms); memory %.0f / %.0f / %.0f / %.0f / "
                    "%.0f / %.0f MB; longest without progress %lld ms; %d rows (%d orders, %d refused)\n",
                    run + 1, f[0].toDouble(), f[11].toDouble(), f[12].toDouble(), f[1].toDouble(), f[2].toDouble(),
                    f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble(), f[7].toLongLong(), f[8].toInt(),
                    f[9].toInt(), f[10].toInt());
        std::fflush(stdout);
        times.push_back(f[0].toDouble());
        logins.push_back(f[1].toDouble());
        lists.push_back(f[2].toDouble());
        opens.push_back(f[3].toDouble());
        peaks.push_back(f[4].toDouble());
        afters.push_back(f[5].toDouble());
        settleds.push_back(f[6].toDouble());
        gaps.push_back(f[7].toDouble());
        reads.push_back(f[11].toDouble());
        floors.push_back(f[12].toDouble());
        if (imports > 1) {
            std::printf("    again: %8.0f ms; memory %.0f with the download tab again / peak %.0f / %.0f / %.0f MB; "
                        "longest without progress %lld ms; %d rows added\n",
                        f[14].toDouble(), f[13].toDouble(), f[15].toDouble(), f[16].toDouble(), f[17].toDouble(),
                        f[18].toLongLong(), f[19].toInt());
            std::fflush(stdout);
            againOpens.push_back(f[13].toDouble());
            againTimes.push_back(f[14].toDouble());
            againPeaks.push_back(f[15].toDouble());
            againAfters.push_back(f[16].toDouble());
            againSettleds.push_back(f[17].toDouble());
            againGaps.push_back(f[18].toDouble());
        }
    }
    const double peak = MedianMs(peaks);
    const auto range = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return QStringLiteral("%1-%2").arg(v.front(), 0, 'f', 0).arg(v.back(), 0, 'f', 0);
    };
    std::printf("median: read and stored in %.0f ms (%s; floor %.0f ms, %.2fx; the reading alone %.0f ms); longest "
                "without progress %.0f ms\n",
                MedianMs(times), qPrintable(range(times)), MedianMs(floors), MedianMs(times) / std::max(1.0, MedianMs(floors)),
                MedianMs(reads), MedianMs(gaps));
    std::printf("memory, MB (median, range): logged in %.0f (%s), window open %.0f (%s), download tab %.0f (%s), peak "
                "%.0f (%s), after %.0f (%s), a second later %.0f (%s)\n",
                MedianMs(logins), qPrintable(range(logins)), MedianMs(lists), qPrintable(range(lists)), MedianMs(opens),
                qPrintable(range(opens)), peak,
                qPrintable(range(peaks)), MedianMs(afters), qPrintable(range(afters)), MedianMs(settleds),
                qPrintable(range(settleds)));
    if (imports == 1) {
        std::printf("goal (peak memory under 300 MB): %s\n", Met(peak > 0 && peak < 300));
        return 0;
    }
    const double againPeak = MedianMs(againPeaks);
    std::printf("the second import: read in %.0f ms (%s); longest without progress %.0f ms\n", MedianMs(againTimes),
                qPrintable(range(againTimes)), MedianMs(againGaps));
    std::printf("memory, MB (median, range): download tab again %.0f (%s), peak %.0f (%s), after %.0f (%s), a second "
                "later %.0f (%s)\n",
                MedianMs(againOpens), qPrintable(range(againOpens)), againPeak, qPrintable(range(againPeaks)),
                MedianMs(againAfters), qPrintable(range(againAfters)), MedianMs(againSettleds),
                qPrintable(range(againSettleds)));
    std::printf("goal (peak memory under 300 MB in both imports): %s\n",
                Met(peak > 0 && peak < 300 && againPeak > 0 && againPeak < 300));
    return 0;
}
