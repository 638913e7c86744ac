// Order engine figures on a file database (journal_mode=DELETE, synchronous=FULL, as the
// program opens it):
//  1. one state change of a 20-line sales order (stock check, 20 stock rows, 20 lines,
//     the month's value and the order row in one transaction) against its floor, a bare
//     transaction that updates a single row (the same fsyncs), both measured in this run;
//  2. the sales order list over 250,000 orders with 500,000 lines, unfiltered and with
//     typical filters, reading every row as a grid does.
// Usage: bench_orders [orders=250000] [state-change rounds=40] [keep]
// With "keep" the database file is left behind for a look with the sqlite3 shell.
#include "BenchSupport.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/Transaction.h"
#include "sales/OrderDao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Exec(QSqlQuery& q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "statement failed\n");
        std::exit(1);
    }
}

// Lines and stock for a 20-line order, then alternate 88 -> 90 -> 88.
void BenchStateChange(int rounds)
{
    BaseDao base;
    OrderDao dao;
    {
        Transaction tx;
        for (int i = 0; i < 20; ++i) {
            const QString code = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
            base.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, "
                                        "SortFlg, QryCode) VALUES (?, ?, 'P', ?, 0, ?)"),
                         {code, code, code, QStringLiteral("P-") + code});
            base.ExecSql(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                                        "VALUES (?, '1:1', 1, 1000000, 3.5)"),
                         {code});
        }
        tx.Commit();
    }
    SellOrderInfo o;
    o.OrderId = QStringLiteral("XS-BENCH-20");
    o.OrderDate = QDateTime::currentDateTime();
    o.WarehouseId = 1;
    o.State = 98;
    o.SellState = 88;
    {
        Transaction tx;
        for (int i = 0; i < 20; ++i) {
            SellOrderItemInfo l;
            l.OrderId = o.OrderId;
            l.Idd = i + 1;
            l.PdtCode = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
            l.PdtStyleString = QStringLiteral("1:1");
            l.ItemCount = 2;
            l.ItemPrice = 9.9;
            dao.AddSellOrderItem(l);
            o.OrderPrice += l.ItemCount * l.ItemPrice;
        }
        o.AllIncome = o.OrderPrice;
        dao.AddSellOrder(o);
        tx.Commit();
    }

    // The order's state changes and the bare transactions alternate, so both meet the
    // same state of the disk and of the page cache.
    std::vector<double> moveMs, bareMs;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        const bool ok = (r % 2 == 0) ? dao.SetSellState90(o) : dao.SetSellStateOther(o, 88);
        moveMs.push_back(t.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "state change refused\n");
            std::exit(1);
        }
        t.start();
        Transaction tx;
        base.ExecSql(QStringLiteral("UPDATE SellOrders SET Rem=? WHERE Id=?"), {QString::number(r), o.Id});
        tx.Commit();
        bareMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("State change of a 20-line sales order (88 <-> 90), %d rounds:\n", rounds);
    std::printf("  state change                     median %8.3f ms  (min %.3f, max %.3f)\n", Median(moveMs),
                *std::min_element(moveMs.begin(), moveMs.end()), *std::max_element(moveMs.begin(), moveMs.end()));
    std::printf("  bare single-row update + commit  median %8.3f ms  (min %.3f, max %.3f)\n", Median(bareMs),
                *std::min_element(bareMs.begin(), bareMs.end()), *std::max_element(bareMs.begin(), bareMs.end()));
    std::printf("  ratio                            %8.2f x\n", Median(moveMs) / std::max(1e-9, Median(bareMs)));
}

void Fill(int orders)
{
    QElapsedTimer t;
    t.start();
    FillBenchSellOrders(orders);
    std::printf("\nFilled %d orders with %d lines in one transaction: %.2f s\n", orders, orders * 2,
                t.nsecsElapsed() / 1e9);
}

void BenchList(const char* name, const SqlFragment& f, int repeats)
{
    BaseDao base;
    std::vector<double> ms;
    int rows = 0;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = base.SelectNew(f.sql, f.params);
        rows = 0;
        const int cols = q.record().count();
        double sink = 0;
        while (q.next()) {
            ++rows;
            for (int c = 0; c < cols; c += 6)
                sink += q.value(c).toString().size();
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (sink < 0)
            std::printf("!");
    }
    std::printf("  %-44s %8d rows  median %9.1f ms\n", name, rows, Median(ms));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int orders = argc > 1 ? std::max(1000, atoi(argv[1])) : 250000;
    const int rounds = argc > 2 ? std::max(2, atoi(argv[2])) : 40;

    QTemporaryDir dir;
    dir.setAutoRemove(!(argc > 3 && QByteArray(argv[3]) == "keep"));
    const QString file = dir.path() + QStringLiteral("/Kestal.mdb");
    if (!QFile::copy(QStringLiteral(VENDREL_SHIPPED_DB), file)) {
        std::fprintf(stderr, "shipped database missing\n");
        return 1;
    }
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
    if (!db.isValid() || !SetDBConnection(db)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(why));
        return 1;
    }
    std::printf("Database file %s (journal_mode=DELETE, synchronous=FULL)\n\n", qPrintable(file));

    {
        BenchStateChange(rounds);
    }
    Fill(orders);
    {
        Transaction tx; // let the planner see the new table sizes
        BaseDao().ExecSql(QStringLiteral("ANALYZE"));
        tx.Commit();
    }

    {
    OrderDao dao;
    const QDateTime from(QDate(2000, 1, 1), QTime(0, 0)), to(QDate(2100, 1, 1), QTime(0, 0));
    std::printf("Sales order list (every row read):\n");
    BenchList("no filter, all dates", dao.GetSellOrderListSql("0", "0", "0", "0", -1, -1, -1, -1, -1, from, to), 3);
    BenchList("one month", dao.GetSellOrderListSql("0", "0", "0", "0", -1, -1, -1, -1, -1,
                                                   QDateTime(QDate(2021, 3, 1), QTime(0, 0)),
                                                   QDateTime(QDate(2021, 3, 31), QTime(0, 0))),
              5);
    BenchList("state 91, all dates", dao.GetSellOrderListSql("0", "0", "0", "0", 91, -1, -1, -1, -1, from, to), 3);
    BenchList("order number contains '0012345'",
              dao.GetSellOrderListSql("0012345", "0", "0", "0", -1, -1, -1, -1, -1, from, to), 5);
    BenchList("buyer name contains '买家1234'", dao.GetSellOrderListSql("0", "0", "买家1234", "0", -1, -1, -1, -1, -1, from, to), 5);
    BenchList("lines of one order", dao.GetOrderItemListSql(true, QStringLiteral("XS000000123456")), 20);
    }
    FreeDBMgr();
    return 0;
}
