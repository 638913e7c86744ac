// The statistics windows over the five-year busy shop (FillBusyShop, ending today so that
// each window opens on this year's data), as the user waits for them: for each chart
// window and table the time to open it (shown: the year list and the data read, drawn and
// painted) and to redraw it (its button: read again and painted), each beside its floor,
// the same statements with the same values stepped bare through the SQLite C interface
// on a warm connection of its own. Medians of several runs. Goal: every window painted
// within 300 ms. Then a hundred redraws in a row of a bar chart and a pie: the first ten
// beside the last ten, and the memory the last ninety kept.
// Usage: bench_stat_windows [years=5] [runs=7]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/SqlFragments.h"
#include "core/ui/kit/YearList.h"
#include "finance/StatisticsDao.h"
#include "finance/ui/AssetsLiabilitiesTblFrm.h"
#include "finance/ui/PdtCountChartFrm.h"
#include "finance/ui/ProfitTblFrm.h"
#include "finance/ui/StatChartFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ui/PdtTreeFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kGoalMs = 300;

struct Case {
    const char* name;
    QWidget* window;
    std::function<void()> redraw;
    // The statements of a redraw, with the window's choices as they stand.
    std::function<std::vector<SqlFragment>()> statements;
};

// The year list every window reads when it opens.
SqlFragment YearListSql()
{
    return {QStringLiteral("SELECT %1 FROM (SELECT MIN(OrderDate) AS FirstDate FROM SellOrders WHERE OrderDate > '')")
                .arg(SqlYear(QStringLiteral("FirstDate"))),
            {}};
}

double Bare(sqlite3* db, const std::vector<SqlFragment>& statements)
{
    return ElapsedMs([&] {
        for (const SqlFragment& s : statements)
            RunBareStatement(db, s);
    });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int years = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 7;

    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    const QDate today = QDate::currentDate();
    BusyShopOptions opt;
    opt.first = QDate(today.year() - years + 1, 1, 1);
    opt.days = int(opt.first.daysTo(today)) + 1;
    QElapsedTimer t;
    t.start();
    const BusyShopResult made = FillBusyShop(opt);
    std::printf("Busy shop from %s to %s: %d sales orders, %d purchase orders (%.1f s)\n",
                qPrintable(opt.first.toString(Qt::ISODate)), qPrintable(today.toString(Qt::ISODate)), made.sellOrders,
                made.buyOrders, t.nsecsElapsed() / 1e9);
    sqlite3* bare = nullptr;
    bool allMet = true;
    // The first pass is a session of the program (each window opened and redrawn once),
    // after which the file is closed and opened again as the program does; the second is
    // measured.
    for (const bool measured : {false, true}) {
        if (measured) {
            if (!ReopenAsTheProgramDoes(file))
                return 1;
            if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "cannot open the file bare\n");
                return 1;
            }
        }
        auto byProduct = std::make_unique<TPdtSellByPdtCodeFrm>();
        auto byProductYear = std::make_unique<TPdtSellByPdtCodeFrm>();
        auto byMonth = std::make_unique<TPdtSellByDateFrm>();
        auto bySource = std::make_unique<TPdtSellByClientTypeFrm>();
        auto profit = std::make_unique<TProfitByDateFrm>();
        auto stock = std::make_unique<TPdtCountChartFrm>();
        auto profitTbl = std::make_unique<TProfitTblFrm>();
        auto sheet = std::make_unique<TAssetsLiabilitiesTblFrm>();
        StatisticsDao dao;
        auto month = [](StatChartFrm* w) { return w->ComboBox2 ? w->ComboBox2->currentData().toInt() : 0; };
        auto anyNode = [] {
            PdtFilterNode n;
            n.Any = true;
            return n;
        };
        const std::vector<Case> cases = {
            {"sales per product, this month", byProduct.get(), [&] { byProduct->Button1Click(); },
             [&] { return std::vector{dao.GetPdtSellByPdtCodeQry(SelectedYear(byProduct->ComboBox1), month(byProduct.get()))}; }},
            {"sales per product, whole year", byProductYear.get(),
             [&] {
                 byProductYear->ComboBox2->setCurrentIndex(0);
                 byProductYear->Button1Click();
             },
             // What the window shows: on opening its own month, after the redraw the whole year.
             [&] {
                 return std::vector{dao.GetPdtSellByPdtCodeQry(SelectedYear(byProductYear->ComboBox1),
                                                               month(byProductYear.get()))};
             }},
            {"sales per month", byMonth.get(), [&] { byMonth->Button1Click(); },
             [&] { return std::vector{dao.GetPdtSellByDateQry(SelectedYear(byMonth->ComboBox1))}; }},
            {"sales per client source", bySource.get(), [&] { bySource->Button1Click(); },
             [&] { return std::vector{dao.GetPdtSellByClientTypeQry(SelectedYear(bySource->ComboBox1), month(bySource.get()))}; }},
            {"profit per month", profit.get(), [&] { profit->Button1Click(); },
             [&] { return std::vector{dao.GetProfitByDateQry(SelectedYear(profit->ComboBox1))}; }},
            {"stock count and value", stock.get(), [&] { stock->DrawCharts(); },
             [&] {
                 const PdtDefineInfo* node = stock->PdtTreeFrm1->GetSelectedPdt();
                 const PdtFilterNode filter = node ? ToPdtFilterNode(*node) : anyNode();
                 const QStringList styles = stock->QryFrm1->GetStyleIds();
                 return std::vector{dao.GetPdtCountChartQry(true, filter, styles, stock->SelectedWarehouse()),
                                    dao.GetPdtCountChartQry(false, filter, styles, stock->SelectedWarehouse())};
             }},
            {"profit table", profitTbl.get(), [&] { profitTbl->Button1Click(); },
             [&] { return std::vector{dao.GetProfitTblQry(SelectedYear(profitTbl->ComboBox1))}; }},
            {"balance sheet", sheet.get(), [&] { sheet->Button1Click(); },
             [&] {
                 return std::vector{dao.GetAssetsLiabilitiesTblQry(SelectedYear(sheet->ComboBox1),
                                                                   sheet->ComboBox2->currentIndex() + 1)};
             }},
        };
        if (measured) {
            std::printf("medians of %d runs, ms; open = shown, read, drawn and painted; redraw = its button to "
                        "painted\n",
                        runs);
            std::printf("%-34s %9s %9s %7s %9s %9s %7s  %s\n", "window", "open", "floor", "ratio", "redraw", "floor",
                        "ratio", "goal < 300 ms");
        }
        for (const Case& c : cases) {
            std::vector<double> open, openFloor, redraw, redrawFloor;
            for (int r = 0; r < (measured ? runs : 1); ++r) {
                open.push_back(ElapsedMs([&] {
                    c.window->show();
                    WaitForPaint(c.window);
                }));
                std::vector<SqlFragment> st = c.statements();
                // The stock chart's window reads no year list.
                std::vector<SqlFragment> opening = st;
                if (c.window != stock.get())
                    opening.insert(opening.begin(), YearListSql());
                if (measured)
                    openFloor.push_back(Bare(bare, opening));
                redraw.push_back(ElapsedMs([&] {
                    c.redraw();
                    WaitForPaint(c.window);
                }));
                if (measured)
                    redrawFloor.push_back(Bare(bare, c.statements()));
                c.window->hide();
            }
            if (!measured)
                continue;
            const double o = MedianMs(open), of = MedianMs(openFloor), rd = MedianMs(redraw), rf = MedianMs(redrawFloor);
            const bool met = o < kGoalMs && rd < kGoalMs;
            allMet = allMet && met;
            std::printf("%-34s %9.1f %9.1f %6.2fx %9.1f %9.1f %6.2fx  %s\n", c.name, o, of, o / std::max(1e-9, of), rd,
                        rf, rd / std::max(1e-9, rf), Met(met));
            std::fflush(stdout);
        }
        if (!measured)
            continue;
        // A hundred redraws in a row, as a user pressing the button again and again (or a
        // script) makes them: the first ten and the last ten beside each other, and what
        // the process allocated over the last ninety. A redraw must cost what the first
        // did and keep nothing of the one before.
        std::printf("\n100 redraws in a row: medians of redraws 1-10 and 91-100, ms; memory allocated by the "
                    "last 90, MB\n");
        const std::pair<const char*, StatChartFrm*> repeated[] = {{"sales per month (bars)", byMonth.get()},
                                                                   {"sales per product (pie)", byProduct.get()}};
        for (const auto& [name, w] : repeated) {
            w->show();
            WaitForPaint(w);
            std::vector<double> first, last;
            size_t before = 0;
            for (int r = 1; r <= 100; ++r) {
                if (r == 11)
                    before = mallinfo2().uordblks;
                const double ms = ElapsedMs([&] {
                    w->Button1Click();
                    WaitForPaint(w);
                });
                (r <= 10 ? first : last).push_back(ms);
                if (r == 90)
                    last.clear();
            }
            const double grown = (double(mallinfo2().uordblks) - double(before)) / 1048576.0;
            std::printf("%-34s %9.1f %9.1f %8.1f MB\n", name, MedianMs(first), MedianMs(last), grown);
            w->hide();
        }
    } // the windows go before the connection
    std::printf("\ngoal (every window opened and redrawn within %.0f ms): %s\n", kGoalMs, Met(allMet));
    sqlite3_close(bare);
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
