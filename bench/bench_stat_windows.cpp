// The statistics windows over the five-year busy shop (FillBusyShop, ending today so that
// each window opens on this year's data): for each chart window and table, the time to
// open it (show: read the data, draw, and render it once) and to redraw it (its button:
// read again and render), as medians of several runs.
// Usage: bench_stat_windows [years=5] [runs=7]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "finance/ui/AssetsLiabilitiesTblFrm.h"
#include "finance/ui/PdtCountChartFrm.h"
#include "finance/ui/ProfitTblFrm.h"
#include "finance/ui/StatChartFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
struct Case {
    const char* name;
    QWidget* window;
    std::function<void()> redraw;
};

void Render(QWidget* w)
{
    QApplication::processEvents();
    (void)w->grab();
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

    // The first pass is a session of the program (each window opened and redrawn once),
    // after which the file is closed and opened again as the program does; the second is
    // measured.
    for (const bool measured : {false, true}) {
        if (measured && !ReopenAsTheProgramDoes(file))
            return 1;
        TPdtSellByPdtCodeFrm byProduct;
        TPdtSellByPdtCodeFrm byProductYear;
        TPdtSellByDateFrm byMonth;
        TPdtSellByClientTypeFrm bySource;
        TProfitByDateFrm profit;
        TPdtCountChartFrm stock;
        TProfitTblFrm profitTbl;
        TAssetsLiabilitiesTblFrm sheet;
        const std::vector<Case> cases = {
            {"sales per product, this month", &byProduct, [&] { byProduct.Button1Click(); }},
            {"sales per product, whole year", &byProductYear,
             [&] {
                 byProductYear.ComboBox2->setCurrentIndex(0);
                 byProductYear.Button1Click();
             }},
            {"sales per month", &byMonth, [&] { byMonth.Button1Click(); }},
            {"sales per client source", &bySource, [&] { bySource.Button1Click(); }},
            {"profit per month", &profit, [&] { profit.Button1Click(); }},
            {"stock count and value", &stock, [&] { stock.DrawCharts(); }},
            {"profit table", &profitTbl, [&] { profitTbl.Button1Click(); }},
            {"balance sheet", &sheet, [&] { sheet.Button1Click(); }},
        };
        if (measured)
            std::printf("%-34s %12s %12s\n", "window", "open ms", "redraw ms");
        for (const Case& c : cases) {
            std::vector<double> open, redraw;
            for (int r = 0; r < (measured ? runs : 1); ++r) {
                open.push_back(ElapsedMs([&] {
                    c.window->show();
                    Render(c.window);
                }));
                redraw.push_back(ElapsedMs([&] {
                    c.redraw();
                    Render(c.window);
                }));
                c.window->hide();
            }
            if (measured)
                std::printf("%-34s %12.1f %12.1f\n", c.name, MedianMs(open), MedianMs(redraw));
        }
    } // the windows go before the connection
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
