// Order-line stock moves per second on a file database with synchronous=EXTRA (a copy of
// the shipped database): 100,000 moves across 20,000 stock rows, once inside one
// transaction and once with one transaction per order of 10 lines.
//   bench_stock_moves [moves]
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/Transaction.h"
#include "products/PdtStockDao.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

constexpr int kProducts = 1000;
constexpr int kStyles = 5;
constexpr int kWarehouses = 4; // 1000 x 5 x 4 = 20,000 stock rows
constexpr int kLinesPerOrder = 10;

// Braced in the field order shown: code, style key, style name, price, count, profit, cost. The
// stock calls in BookOrder take it.
struct Line {
    QString PdtCode, PdtStyleString, PdtStyleStringName;
    double ItemPrice = 0, ItemCount = 0, ItemProfit = 0, ItemCost = 0;
};

QString Code(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }
// Value i+1 of group 1 and value 10+i of group 2, so i = 0 gives "1:1,2:10". These match the
// AllStyle ids inserted in OpenCopy.
QString Style(int i) { return QStringLiteral("1:%1,2:%2").arg(i + 1).arg(10 + i); }

// Gives each mode a fresh copy of the shipped database with the same 20,000 stock rows. The month
// cost is recomputed once before any move is timed.
bool OpenCopy(const QString& file)
{
    // The previous mode's connection is released before its file is removed and copied over.
    FreeDBMgr();
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(VENDREL_SHIPPED_DB), file))
        return false;
    // Set to owner read and write so the copy can be written whatever mode the shipped file has.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
    if (!db.isValid()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(why));
        return false;
    }
    SetDBConnection(db);

    BaseDao dao;
    Transaction tx;
    // Every product is bound to two style groups; its stock keys name one value of each.
    dao.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色'), (2, '尺码')"));
    for (int s = 0; s < kStyles; ++s)
        dao.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (?, 1, ?), (?, 2, ?)"),
                    {s + 1, QStringLiteral("颜色%1").arg(s + 1), 10 + s, QStringLiteral("尺码%1").arg(10 + s)});
    // Only warehouses 2 to 4 are inserted, while stock rows below use ids 1 to 4, so id 1 is taken
    // from the shipped copy.
    for (int w = 2; w <= kWarehouses; ++w)
        dao.InsertRecord(QStringLiteral("Warehouse"), {QStringLiteral("Id"), QStringLiteral("Name")},
                         {w, QStringLiteral("仓库%1").arg(w)});
    for (int p = 0; p < kProducts; ++p) {
        dao.InsertRecord(QStringLiteral("ProductDefine"),
                         {QStringLiteral("Pdt_Name"), QStringLiteral("ParentCode"), QStringLiteral("PdtCode"),
                          QStringLiteral("SortFlg"), QStringLiteral("QryCode")},
                         {QStringLiteral("商品%1").arg(p), QStringLiteral("P"), Code(p), 0, QStringLiteral("P-%1").arg(p + 1)});
        dao.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES (?, 1), (?, 2)"), {Code(p), Code(p)});
        for (int s = 0; s < kStyles; ++s)
            for (int w = 1; w <= kWarehouses; ++w)
                dao.InsertRecord(QStringLiteral("PdtCount"),
                                 {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("WarehouseId"),
                                  QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                                 {Code(p), Style(s), w, 100.0, 2.5 + p % 7});
    }
    tx.Commit();
    PdtStockDao stock;
    const QDate today = QDate::currentDate();
    stock.RecomputeMonthCost(today.year(), today.month());
    return true;
}

// One order: 10 lines of one kind in one warehouse, then the month's value.
void BookOrder(PdtStockDao& dao, std::mt19937& rng)
{
    std::uniform_int_distribution<int> product(0, kProducts - 1), style(0, kStyles - 1),
        warehouse(1, kWarehouses), kind(0, 9), qty(1, 5);
    const int wh = warehouse(rng);
    // With kind uniform over 0 to 9, 40% of orders are sales, 40% purchases, and 10% each kind of
    // return.
    const int k = kind(rng); // 0-3 sale, 4-7 purchase, 8 sales return, 9 purchase return
    double value = 0;
    for (int i = 0; i < kLinesPerOrder; ++i) {
        Line l{Code(product(rng)), Style(style(rng)), QStringLiteral("红色,XL"), 3.0 + i, double(qty(rng)), 0, 2.5};
        if (k < 4)
            value += dao.SellItemOut(l, wh);
        else if (k < 8)
            value += dao.BuyItemIn(l, wh, 0.5);
        else if (k == 8)
            value += dao.SellReturnItemIn(l, wh);
        else
            value += dao.BuyReturnItemOut(l, wh, 0.5);
    }
    // The ten calls' returned values are summed and booked once per order at the current time.
    dao.AddMonthCostByDate(value, QDateTime::currentDateTime());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 moves. Orders round down, so 105 moves give 10 orders and 100 booked lines.
    const int moves = argc > 1 ? std::max(kLinesPerOrder, std::atoi(argv[1])) : 100000;
    const int orders = moves / kLinesPerOrder;
    // A real file on disk beside the program, so synchronous=EXTRA pays its fsyncs.
    QTemporaryDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_stock_XXXXXX")));
    if (!dir.isValid())
        return 1;
    const QString file = dir.filePath(QStringLiteral("Kestal.mdb"));

    std::printf("stock moves: %d order-line moves in orders of %d lines, %d stock rows, synchronous=EXTRA\n",
                orders * kLinesPerOrder, kLinesPerOrder, kProducts * kStyles * kWarehouses);
    for (int mode = 0; mode < 2; ++mode) {
        if (!OpenCopy(file))
            return 1;
        // Both modes use seed 42 and start from a fresh copy, so they book the same sequence of
        // orders.
        std::mt19937 rng(42);
        QElapsedTimer timer;
        try {
            PdtStockDao dao;
            timer.start();
            // Mode 0 holds one Transaction over all orders. Mode 1 commits after every order, so
            // synchronous=EXTRA pays once per order.
            if (mode == 0) {
                Transaction tx;
                for (int o = 0; o < orders; ++o)
                    BookOrder(dao, rng);
                tx.Commit();
            } else {
                for (int o = 0; o < orders; ++o) {
                    Transaction tx;
                    BookOrder(dao, rng);
                    tx.Commit();
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "booking failed: %s\n", e.what());
            return 1;
        }
        // Read after the try block, so the time includes every booking and every commit.
        const double secs = timer.nsecsElapsed() / 1e9;
        PdtStockDao check;
        const QDate today = QDate::currentDate();
        // A month with no cost record counts as 0.
        const double month = check.GetMonthCost(today.year(), today.month()).value_or(0);
        const double total = check.GetTotalStockValue();
        std::printf("%-34s %8.2f s  %10.0f bookings/s  (month value %.2f, stock value %.2f)\n",
                    mode == 0 ? "one transaction for all:" : "one transaction per order:", secs,
                    orders * kLinesPerOrder / secs, month, total);
    }
    FreeDBMgr();
    return 0;
}
