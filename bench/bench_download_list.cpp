// The marketplace order window ("订单管理") over five years of a busy shop: its history
// (BusyShop.h, about 250,000 sales orders) and five years of downloaded orders, 90 a day
// (MarketHistory.h: about 164,000 orders in 330,000 rows, every one imported), as the user
// waits for it. Each figure beside its floor, measured in the same run:
//   opening  the window shown on its default period (three months back from today) and on
//            a year, from show() to the window painted with its first screen and its count;
//   read     the same list read again without the painting ("查询": statements, model);
//   floor    the same two statements (the list's first page, the count) with the same
//            values stepped bare through the SQLite C interface on a warm connection of
//            its own, reading every column of every row;
//   whole    the period's whole list statement and the count stepped bare: what a window
//            that reads every row of the period (as this one did before it paged) must read;
// and, for scale, the window opened on a period without orders (its own show and paint);
// then the memory of the program (logged in with every window made: the floor) with the
// window over every month of the five years, Ctrl+End pressed (the last row painted,
// beside the statements it ran, bare) and every row ticked, and the time to read every ticked row as the actions over them do (a page at a
// time) beside the whole statement bare. Goals: each opening within 300 ms and within 1.5x its floor; the peak under
// 300 MB. The measure runs in a process of its own (this program started again), so that
// the peak is the program's alone, not the making of the shop; medians of `runs` openings.
//   bench_download_list [shop file] [runs=7]
// With a shop file the shop is kept there, or read from there when the file exists.
#include "BenchShop.h"
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "BusyShop.h"
#include "MarketHistory.h"

#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/LoginLoader.h"
#include "core/SysRecords.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderListDownloadFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr double kGoalMs = 300;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalMb = 300;
constexpr int kYears = 5;

// The window shown as the user waits for it: painted with its first screen and its count.
// The window counts its orders while it is painted; when the count comes after the first
// painting, the status bar is painted again with it.
void ShowWhole(TOrderListDownloadFrm* frm)
{
    frm->show();
    WaitForPaint(frm);
    if (!frm->Counting())
        return;
    while (frm->Counting())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    WaitForPaint(frm->StatusPanel0);
}

// The window as the session and the measure open it: shown on `from` to today.
void OpenOn(TOrderListDownloadFrm* frm, const QDate& from)
{
    frm->hide();
    frm->DateTimePicker1->setDate(from);
    frm->DateTimePicker2->setDate(QDate::currentDate());
    ShowWhole(frm);
}

bool Prepare(const QString& keep)
{
    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return false;
    QElapsedTimer t;
    t.start();
    BusyShopOptions opt;
    opt.days = 365 * kYears;
    opt.first = QDate::currentDate().addDays(-opt.days);
    const BusyShopResult shop = FillBusyShop(opt);
    MarketHistoryOptions market;
    market.first = opt.first;
    market.days = opt.days;
    const MarketHistoryResult downloads = FillMarketHistory(market);
    std::printf("prepared: %d sales orders, %d purchase orders; %d downloaded orders in %d rows; %.1f MB (%.1f s)\n",
                shop.sellOrders, shop.buyOrders, downloads.orders, downloads.rows, QFileInfo(file).size() / 1048576.0,
                t.nsecsElapsed() / 1e9);
    // A session of the program's own: the window opened on its periods, then the file
    // closed as the program closes it (its planner statistics kept current).
    LogInAdministrator();
    {
        RecordedMessages messages;
        SetMessageService(&messages);
        TOrderListDownloadFrm frm;
        ShowWhole(&frm);
        OpenOn(&frm, QDate::currentDate().addYears(-1));
        OpenOn(&frm, market.first);
        frm.hide();
        SetMessageService(nullptr);
    }
    FreeCommonInfo();
    FreeDBMgr();
    QFile::remove(keep);
    return QFile::copy(file, keep);
}

int Measure(const QString& shopFile, int runs)
{
    QTemporaryDir dir;
    QString file;
    if (!OpenShopFileCopy(dir.path(), shopFile, &file))
        return 1;
    RecordedMessages messages;
    SetMessageService(&messages);
    LoginInfo admin;
    admin.UserId = 1;
    admin.UserName = QStringLiteral("admin");
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    LoginLoader::LoadForUser(admin);
    GlobalObjFrm::RegisterAllForms();
    GlobalObjFrm::StoreButtonImages();
    FormRegistry::CreateAllForms();
    const double loggedIn = RssMb();
    auto* frm = FormRegistry::Get<TOrderListDownloadFrm>(QStringLiteral("TOrderListDownloadFrm"));
    if (!frm) {
        std::fprintf(stderr, "no marketplace order window in this build\n");
        return 1;
    }
    const QDate today = QDate::currentDate();
    const QDate first = QDate::fromString(
        BaseDao().Scalar(QStringLiteral("SELECT substr(MIN(OrderDate), 1, 10) FROM PdtOrder")).toString(), Qt::ISODate);
    std::printf("downloaded orders: %d in %d rows, %s to %s\n",
                BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> ''")).toInt(),
                BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")).toInt(),
                qPrintable(first.toString(Qt::ISODate)), qPrintable(today.toString(Qt::ISODate)));

    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Fail("cannot open the file bare", bare);

    // The default period first, as the window opens after the login.
    ShowWhole(frm);
    const QDate defaultFrom = frm->DateTimePicker1->date();
    struct Scope {
        const char* name;
        QDate from, to;
    };
    // A period without orders: what showing and painting the window costs by itself.
    const Scope empty{"no orders (the window alone)", today.addYears(2), today.addYears(2)};
    const Scope scopes[] = {{"three months (default)", defaultFrom, today}, {"one year", today.addYears(-1), today}};
    std::printf("\nmedians of %d runs, ms:\n"
                "  opening  from show() to the window painted with its first screen and its count\n"
                "  read     the same without the painting: the list's first page and count read (\"查询\")\n"
                "  floor    the statements the window ran (first page, count), stepped bare\n"
                "  whole    the period's whole list statement and count stepped bare (all its rows)\n"
                "  %-30s %7s %8s %7s %7s %7s %7s %8s %7s  %s\n",
                runs, "period", "orders", "opening", "read", "floor", "op/fl", "read/fl", "whole", "op/wh",
                "goal: < 300 ms, <= 1.5x floor");
    double sink = 0;
    bool allMet = true;
    auto measure = [&](const Scope& sc, bool judged) {
        std::vector<double> opening, read, floor, whole;
        PdtOrderListFilter filter;
        filter.From = sc.from;
        filter.To = sc.to;
        const SqlFragment count = PdtOrderDao().CountPdtOrderListSql(filter);
        for (int r = 0; r < runs; ++r) {
            frm->hide();
            frm->DateTimePicker1->setDate(sc.from);
            frm->DateTimePicker2->setDate(sc.to);
            opening.push_back(ElapsedMs([&] { ShowWhole(frm); }));
            read.push_back(ElapsedMs([&] { frm->RefreshGrid(); }));
            // What the window ran, bare.
            const PagedSql list = frm->CurrentList();
            floor.push_back(ElapsedMs([&] {
                sink += RunBareStatement(bare, list.Page({}, PagedSqlModel::kPage));
                sink += RunBareStatement(bare, count);
            }));
            whole.push_back(ElapsedMs([&] {
                sink += RunBareStatement(bare, list.rows);
                sink += RunBareStatement(bare, count);
            }));
        }
        const double o = MedianMs(opening), rd = MedianMs(read), f = MedianMs(floor), w = MedianMs(whole);
        const bool met = o < kGoalMs && o <= kGoalRatio * f;
        if (judged)
            allMet = allMet && met;
        std::printf("  %-30s %7d %8.1f %7.1f %7.1f %6.2fx %6.2fx %8.1f %6.2fx  %s\n", sc.name,
                    frm->ListedCount().Orders, o, rd, f, o / std::max(1e-9, f), rd / std::max(1e-9, f), w,
                    o / std::max(1e-9, w), judged ? Met(met) : "");
        std::fflush(stdout);
    };
    measure(empty, false);
    for (const Scope& sc : scopes)
        measure(sc, true);

    // Every month of the five years: shown, scrolled to the last row, every row ticked.
    std::printf("\nresident memory, MB              now    peak\n");
    std::printf("  logged in, windows made     %7.1f %7.1f  (the floor)\n", loggedIn, PeakRssMb());
    std::printf("  after the openings above    %7.1f %7.1f\n", RssMb(), PeakRssMb());
    std::vector<double> wholeBare;
    const double whole = ElapsedMs([&] { OpenOn(frm, first); });
    const PagedSql list = frm->CurrentList();
    wholeBare.push_back(ElapsedMs([&] {
        PdtOrderListFilter filter;
        filter.From = first;
        filter.To = today;
        sink += RunBareStatement(bare, list.Page({}, PagedSqlModel::kPage));
        sink += RunBareStatement(bare, PdtOrderDao().CountPdtOrderListSql(filter));
    }));
    std::printf("  every month shown           %7.1f %7.1f  (%d orders; opened in %.1f ms, floor %.1f ms)\n", RssMb(),
                PeakRssMb(), frm->ListedCount().Orders, whole, wholeBare.back());
    // Ctrl+End on the grid (every row of the list is in the grid from its count on: the
    // last rows are read there), beside the statements it ran, bare.
    auto* m = qobject_cast<PagedSqlModel*>(frm->Model());
    std::vector<SqlFragment> ran;
    m->LogReads(&ran);
    frm->StringGrid1->setFocus();
    const double scroll = ElapsedMs([&] {
        PressKey(frm->StringGrid1, Qt::Key_End, Qt::ControlModifier);
        WaitForPaint(frm->StringGrid1->viewport());
    });
    m->LogReads(nullptr);
    const double scrollFloor = ElapsedMs([&] {
        for (const SqlFragment& f : ran)
            sink += RunBareStatement(bare, f);
    });
    int rows = 0;
    sink += RunBareStatement(bare, list.rows, &rows);
    std::printf("  Ctrl+End to the last row    %7.1f %7.1f  (row %d of %d painted in %.1f ms; its statements bare "
                "%.1f ms)\n",
                RssMb(), PeakRssMb(), frm->CurrentRow() + 1, m->rowCount(), scroll, scrollFloor);
    const double tick = ElapsedMs([&] {
        frm->RadioButton6->setChecked(true);
        frm->RadioButton6Click();
        WaitForPaint(frm);
    });
    int ticked = 0;
    // What an action over the ticked rows reads first: every row, a page at a time.
    const double readTicked = ElapsedMs([&] { ticked = frm->TickCount(); });
    std::printf("  every row ticked            %7.1f %7.1f  (in %.0f ms; %d rows read as the actions read them in %.0f ms)\n",
                RssMb(), PeakRssMb(), tick, ticked, readTicked);
    const double peak = PeakRssMb();
    const bool memoryMet = peak < kGoalMb && m->rowCount() == rows && ticked == rows;
    std::printf("\ngoals: openings within %.0f ms and %.1fx their floor: %s; peak under %.0f MB: %.1f MB, %s\n(sink %.0f)\n",
                kGoalMs, kGoalRatio, Met(allMet), kGoalMb, peak, Met(memoryMet), sink > 0 ? 0.0 : 1.0);
    if (!messages.texts.isEmpty())
        std::printf("messages: %s\n", qPrintable(messages.texts.join(QStringLiteral(" | "))));
    std::fflush(stdout);
    sqlite3_close(bare);
    frm->hide();
    FormRegistry::DestroyAllForms();
    FreeCommonInfo();
    FreeDBMgr();
    SetMessageService(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(QString::fromLocal8Bit(argv[2]), std::max(1, atoi(argv[3])));

    QTemporaryDir scratch;
    const QString keep = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : scratch.filePath(QStringLiteral("shop.mdb"));
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    if (!QFile::exists(keep) && !Prepare(keep))
        return 1;
    QProcess measure;
    measure.setProcessChannelMode(QProcess::ForwardedChannels);
    measure.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), keep, QString::number(runs)});
    if (!measure.waitForFinished(-1))
        return 1;
    return measure.exitCode();
}
