// Staff sales figures over the order benchmark's books (250,000 orders, 500,000 lines by
// default; FillBenchSellOrders): one user's year summary (twelve months) and one month's
// totals (the commission figure), each read through EmployeeDao as the windows and the
// salary payment do, beside its floor: the same SQL text with the same values run bare
// through the SQLite C interface on a connection of its own.
// Usage: bench_staff_sales [orders=250000] [users=1] [runs=15] [keep]
// With "keep" the database file is left behind for a look with the sqlite3 shell.
// With users=1 every order is the user's (the heaviest case); with more users the orders
// are shared out in turn.
#include "BenchSupport.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/Transaction.h"
#include "finance/FinanceDao.h"
#include "partners/EmployeeDao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Runs a statement bare: prepare, bind, step through every row reading every column.
double RunBare(sqlite3* db, const SqlFragment& f)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = f.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    for (int i = 0; i < f.params.size(); ++i) {
        const QVariant& v = f.params.at(i);
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_double(st, c);
    sqlite3_finalize(st);
    return sink;
}

void Report(const char* name, const std::vector<double>& program, const std::vector<double>& floor)
{
    const double p = Median(program), f = Median(floor);
    std::printf("  %-34s program median %8.2f ms   floor median %8.2f ms   ratio %5.2f x\n", name, p, f,
                p / std::max(1e-9, f));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int orders = argc > 1 ? std::max(1000, atoi(argv[1])) : 250000;
    const int users = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    const int runs = argc > 3 ? std::max(3, atoi(argv[3])) : 15;

    QTemporaryDir dir;
    dir.setAutoRemove(!(argc > 4 && QByteArray(argv[4]) == "keep"));
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    QElapsedTimer t;
    t.start();
    FillBenchSellOrders(orders, users);
    std::printf("Filled %d orders with %d lines, %d user(s) in charge: %.2f s\n\n", orders, orders * 2, users,
                t.nsecsElapsed() / 1e9);

    const int user = 1, year = 2021, month = 3;
    std::optional<EmployeeDao> daoHolder(std::in_place);
    EmployeeDao& dao = *daoHolder;

    // What the windows show.
    std::printf("Year summary of user %d, %d:\n", user, year);
    const SqlFragment yearSql = dao.GetStaffSellByMonthSql(user, year);
    {
        QSqlQuery q = dao.SelectNew(yearSql.sql, yearSql.params);
        while (q.next())
            std::printf("  %-5s pieces %9.0f   amount %13.2f\n", qPrintable(q.value(0).toString()), q.value(1).toDouble(),
                        q.value(2).toDouble());
    }
    const StaffSellTotals totals = dao.GetStaffMonthSellTotals(user, year, month);
    std::printf("Totals of %d-%02d: pieces %.0f, amount %.2f\n\n", year, month, totals.PdtCount, totals.SellAmount);
    // That was the program's session: the file is closed and opened again as the program
    // does before the measured runs.
    daoHolder.reset();
    if (!ReopenAsTheProgramDoes(file))
        return 1;
    daoHolder.emplace();

    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    // The totals' statement exactly as GetStaffMonthSellTotals runs it.
    const SqlFragment totalsSql = dao.GetStaffMonthSellTotalsSql(user, year, month);

    std::vector<double> yearProgram, yearFloor, monthProgram, monthFloor;
    double sink = 0;
    for (int r = 0; r < runs; ++r) {
        yearProgram.push_back(TimeMs([&] {
            EmployeeDao d;
            const SqlFragment f = d.GetStaffSellByMonthSql(user, year);
            QSqlQuery q = d.SelectNew(f.sql, f.params);
            const int cols = q.record().count();
            while (q.next())
                for (int c = 0; c < cols; ++c)
                    sink += q.value(c).toDouble();
        }));
        yearFloor.push_back(TimeMs([&] { sink += RunBare(bare, yearSql); }));
        monthProgram.push_back(TimeMs([&] {
            EmployeeDao d;
            sink += d.GetStaffMonthSellTotals(user, year, month).SellAmount;
        }));
        monthFloor.push_back(TimeMs([&] { sink += RunBare(bare, totalsSql); }));
    }
    std::printf("Medians of %d runs:\n", runs);
    Report("year summary (12 rows)", yearProgram, yearFloor);
    Report("month totals", monthProgram, monthFloor);
    if (sink < 0)
        std::printf("!");
    sqlite3_close(bare);
    std::printf("Database file %s\n", qPrintable(file));
    daoHolder.reset();
    FreeDBMgr();
    return 0;
}
