// Finance and statistics statements over the five-year busy shop (FillBusyShop: about
// 250,000 sales orders, their purchases, other income, salaries and losses of three
// shops). Each statement is timed as the program runs it (build the statement, run it
// through Qt Sql and fetch every column of every row) beside its floor: the same SQL
// text with the same values run bare through the SQLite C interface on a connection of
// its own, in turns within one run.
// Usage: bench_finance [years=5] [runs=7] [keep]
// With "keep" the database file is left behind for a look with the sqlite3 shell.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "finance/FinanceDao.h"
#include "finance/StatisticsDao.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A benchmark case: the label printed in the table and the builder of its statement. The name
// points into a string held in `names`, not a copy.
struct Case {
    const char* name;
    std::function<SqlFragment()> statement; // built anew on every run, as a window does
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int years = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // At least three runs, so each median is taken over several timings.
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 7;

    QTemporaryDir dir;
    // The folder is kept only when the third argument is exactly "keep"; otherwise it is removed
    // with `dir`.
    dir.setAutoRemove(!(argc > 3 && QByteArray(argv[3]) == "keep"));
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    BusyShopOptions opt;
    // For five years: 5 * 365 + 5 / 4 + 1 = 1825 + 1 + 1 = 1827 days.
    opt.days = years * 365 + years / 4 + 1;
    QElapsedTimer t;
    t.start();
    const BusyShopResult made = FillBusyShop(opt);
    std::printf("Busy shop from %s, %d days: %d sales orders, %d purchase orders, %d other income rows, %d losses "
                "(%.1f s)\n",
                qPrintable(opt.first.toString(Qt::ISODate)), opt.days, made.sellOrders, made.buyOrders, made.otherIncome,
                made.losses, t.nsecsElapsed() / 1e9);

    const QDate last = opt.first.addDays(opt.days - 1);
    const int year = last.year() - 1; // the last whole year
    const QDate monthFirst(year, 3, 1), monthLast(year, 3, 31);
    const QDate yearFirst(year, 1, 1), yearLast(year, 12, 31);
    // The client with the most sales orders. If the table is empty the null result becomes 0
    // through toInt().
    const int client = BaseDao()
                           .Scalar(QStringLiteral("SELECT ClientId FROM SellOrders GROUP BY ClientId ORDER BY COUNT(*) "
                                                  "DESC LIMIT 1"))
                           .toInt();
    const int supplier = BaseDao()
                             .Scalar(QStringLiteral("SELECT SupplierId FROM BuyOrders GROUP BY SupplierId ORDER BY "
                                                    "COUNT(*) DESC LIMIT 1"))
                             .toInt();
    PdtFilterNode category;
    category.SortFlg = true;
    category.QryCode = QStringLiteral("P-1");
    PdtFilterNode product;
    product.PdtCode = QStringLiteral("B000");
    PdtFilterNode all;
    all.Any = true;

    // The two DAOs sit in optionals so they can be destroyed before the reopen and made again
    // after it in the same storage. The references f and s, which every builder captures, stay
    // valid across that.
    std::optional<FinanceDao> financeHolder(std::in_place);
    std::optional<StatisticsDao> statisticsHolder(std::in_place);
    FinanceDao& f = *financeHolder;
    StatisticsDao& s = *statisticsHolder;
    using Fn = std::function<SqlFragment()>;
    std::vector<Case> cases;
    const char* kinds[] = {"income", "expense", "payable", "receivable"};
    // Returns a builder. It copies the kind, period, mode and shop, but holds f by reference, so
    // it always uses the current FinanceDao. Kinds 0 to 3 follow the order of `kinds`. Modes 0 to
    // 3 are labelled per entry, per day, per month and per year, and -1 stands where a label names
    // no shop.
    auto money = [&](int k, const QDate& a, const QDate& b, int mode, int shop) -> Fn {
        return [&, k, a, b, mode, shop] {
            switch (k) {
            case 0:
                return f.GetIncomeSql(a, b, mode, shop);
            case 1:
                return f.GetExpenseSql(a, b, mode, shop);
            case 2:
                return f.GetPayableSql(a, b, mode, shop);
            default:
                return f.GetReceivableSql(a, b, mode, shop);
            }
        };
    };
    // Each case's name is a c_str() into this vector. The reserve keeps the strings from moving: 4
    // kinds * 6 + 14 = 38 cases, under 64.
    std::vector<std::string> names; // keeps the case names alive
    names.reserve(64);
    auto add = [&](const std::string& name, Fn fn) {
        names.push_back(name);
        cases.push_back({names.back().c_str(), std::move(fn)});
    };
    for (int k = 0; k < 4; ++k) {
        const std::string n = kinds[k];
        add(n + " month, per entry", money(k, monthFirst, monthLast, 0, -1));
        add(n + " month, per day", money(k, monthFirst, monthLast, 1, -1));
        add(n + " month, per entry, shop 2", money(k, monthFirst, monthLast, 0, 2));
        add(n + " year, per month", money(k, yearFirst, yearLast, 2, -1));
        add(n + " year, per entry", money(k, yearFirst, yearLast, 0, -1));
        add(n + " all years, per year", money(k, opt.first, last, 3, -1));
    }
    add("year summary", [&] { return f.GetYearSummarySql(year, -1); });
    add("year summary, shop 2", [&] { return f.GetYearSummarySql(year, 2); });
    add("client history (busiest)", [&] { return f.GetClientHistorySql(client); });
    add("supplier history (busiest)", [&] { return f.GetSupplierHistorySql(supplier); });
    add("chart: sales per product, year", [&] { return s.GetPdtSellByPdtCodeQry(year, 0); });
    add("chart: sales per product, month", [&] { return s.GetPdtSellByPdtCodeQry(year, 3); });
    add("chart: sales per month", [&] { return s.GetPdtSellByDateQry(year); });
    add("chart: sales per client source", [&] { return s.GetPdtSellByClientTypeQry(year, 3); });
    add("chart: profit per month", [&] { return s.GetProfitByDateQry(year); });
    add("chart: stock value, category", [&] { return s.GetPdtCountChartQry(false, category, {}, -1); });
    add("chart: stock count, product", [&] { return s.GetPdtCountChartQry(true, product, {}, 2); });
    add("chart: stock count, all", [&] { return s.GetPdtCountChartQry(true, all, {}, -1); });
    add("profit table", [&] { return s.GetProfitTblQry(year); });
    add("balance sheet", [&] { return s.GetAssetsLiabilitiesTblQry(year, 3); });

    // A session of the program first: every statement once, then the file closed and
    // opened again as the program does.
    std::vector<SqlFragment> session;
    // Each builder is run once to make the statements of the session.
    for (const Case& c : cases)
        session.push_back(c.statement());
    // No DAO lives across the close and reopen of the file.
    financeHolder.reset();
    statisticsHolder.reset();
    if (!RunSessionAndReopen(session, file))
        return 1;
    financeHolder.emplace();
    statisticsHolder.emplace();

    sqlite3* bare = nullptr;
    // A read-only connection of its own, used only for the floor timings.
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    std::printf("Year %d, month %d-03, busiest client %d, busiest supplier %d; medians of %d runs\n\n", year, year,
                client, supplier, runs);
    std::printf("  %-42s %7s %12s %12s %7s\n", "statement", "rows", "program ms", "floor ms", "ratio");
    double sink = 0, worst = 0;
    for (const Case& c : cases) {
        std::vector<double> program, floor;
        int rows = 0;
        // Program and floor alternate within each run, so changes in the machine's load fall on
        // both sides alike.
        for (int r = 0; r < runs; ++r) {
            program.push_back(ElapsedMs([&] {
                const SqlFragment st = c.statement();
                QSqlQuery q = BaseDao().SelectNew(st.sql, st.params);
                const int cols = q.record().count();
                // Every column of every row is read as text, as the floor reads it. The lengths go
                // into `sink`, which feeds the final printout.
                while (q.next())
                    for (int col = 0; col < cols; ++col)
                        sink += q.value(col).toString().size();
            }));
            // The statement is built outside the timed part here, while the program timing
            // includes building it.
            const SqlFragment st = c.statement();
            // `rows` is overwritten on every run; the table shows the count from the last run.
            floor.push_back(ElapsedMs([&] { sink += RunBareStatement(bare, st, &rows); }));
        }
        // The ratio is program over floor; for example 12 ms against 8 ms gives 1.50x. The 1e-9
        // keeps a zero floor from dividing by zero.
        const double p = MedianMs(program), fl = MedianMs(floor);
        worst = std::max(worst, p / std::max(1e-9, fl));
        std::printf("  %-42s %7d %12.2f %12.2f %6.2fx\n", c.name, rows, p, fl, p / std::max(1e-9, fl));
    }
    // Prints 0 when anything was read, otherwise 1, so the sink's value reaches the output.
    std::printf("\nWorst ratio %.2fx (sink %.0f)\n", worst, sink > 0 ? 0.0 : 1.0);
    sqlite3_close(bare);
    std::printf("Database file %s\n", qPrintable(file));
    // The DAOs are released before the database manager is freed.
    financeHolder.reset();
    statisticsHolder.reset();
    FreeDBMgr();
    return 0;
}
