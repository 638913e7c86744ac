// The import of downloaded marketplace orders into sales orders, on a data file with a
// shop's history (the busy shop of BusyShop.h) and the orders it downloaded over the same
// years (MarketHistory.h: 90 a day, all imported), five years by default: 1,000 two-line
// orders in the marketplace's five states (40% 交易成功, 30% 卖家已发货, 20% 买家已付款,
// 5% 等待买家付款, 5% 交易关闭; the shipped and completed ones take their goods out of
// stock), imported with "同步所有订单" on the order window open on its default period
// (three months) as the user waits for it (the import, the list read again and painted),
// and by the data access alone. Beside it the floor, measured in the same run on the same
// file: one bare fsync'd transaction per order writing the same rows through SQLite's C
// interface (counter, order row, two lines, for the goods two stock rows and the month's
// value, the order's PdtOrder rows), statements prepared once. Every run starts from a
// copy of the same file, left as the program leaves it after a session of its own (an
// import of 50 other orders and the window opened, then the file closed). Prints medians
// and whether the goal (the click within 2x the floor) is met. years=0: no history.
// With a shop file the prepared file is kept there, or read from there when it exists
// ("-": none).
//
// A seller's first session, and every session after the program was not closed, meets the
// file without SQLite's planner statistics (the program writes them at its close). Each
// measure runs on both: the file as the program leaves it and the same file without its
// statistics; the goal is the first session within 1.5x of the other, per order. Measured
// on both besides the import above: "同步所有订单" with `pending` orders waiting (per order,
// over its first `orders` orders, then "取消"), and a pair of order files of `pair MB`
// (MarketFilePair.h, orders not stored before) read with the wrong shop chosen (every
// order refused and kept with its reason) and then with the right one (the refusals
// cleared, the orders stored), per order; with each, the longest stretch without a
// progress report (how long "取消" would wait for an answer; for the sync also the part
// before its first report), beside the floor's longest transaction (the disk's own wait).
//   bench_market_import [years=5] [orders=1000] [runs=5] [shop file|-] [pending=20000] [pair MB=5]
#include "BenchShop.h"
#include "BenchTiming.h"
#include "MarketFilePair.h"
#include "MarketHistory.h"

#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/kit/MessageService.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/OrderListDownloadFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Message boxes would wait for a click: the benchmark only counts them.
class SilentMessages : public MessageService {
public:
    void Information(QWidget*, const QString& text, const QString&) override { last = text; }
    void Warning(QWidget*, const QString& text, const QString&) override { last = text; }
    void Error(QWidget*, const QString& text, const QString&) override { last = text; }
    QString last;
};

const char* const kStates[] = {"交易成功", "卖家已发货", "买家已付款", "等待买家付款", "交易关闭"};
int StateOf(int i)
{
    const int k = i % 20;
    return k < 8 ? 0 : k < 14 ? 1 : k < 18 ? 2 : k < 19 ? 3 : 4;
}
QString Product(int i, int line) { return QStringLiteral("商品%1").arg((i * 7 + line * 3) % busyshop::kProducts); }
double Price(int i, int line) { return busyshop::UnitPrice((i * 7 + line * 3) % busyshop::kProducts); }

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

void Run(QSqlQuery& q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "statement failed: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// The downloaded orders: two lines each (the header row last), one second apart from 8
// o'clock of `day` (today by default), numbered from `first`.
void AddMarketOrders(int orders, int first = 0, QDate day = QDate())
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(QStringLiteral(
        "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
        "PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, SaleId, DetailUrl, ImportFlg, ImportStr) "
        "VALUES (?, ?, ?, ?, '收货人', ?, ?, '快递', 8, '', 1, ?, ?, ?, ?, -1, '', 0, '')"));
    Transaction tx;
    const QDateTime start(day.isValid() ? day : QDate::currentDate(), QTime(8, 0));
    for (int i = first; i < first + orders; ++i) {
        const QString id = QStringLiteral("TB%1").arg(900000000 + i);
        const QString date = ToDbDateTime(start.addSecs(i - first));
        const double total = Price(i, 0) * 2 + Price(i, 1) + 8;
        for (int line = 1; line >= 0; --line) {
            const bool header = line == 0;
            q.bindValue(0, header ? id : QStringLiteral(""));
            q.bindValue(1, id);
            q.bindValue(2, date);
            q.bindValue(3, QStringLiteral("买家%1").arg(i % 700));
            q.bindValue(4, header ? QString::fromUtf8(kStates[StateOf(i)]) : QStringLiteral(""));
            q.bindValue(5, header ? total : 0.0);
            q.bindValue(6, Product(i, line));
            q.bindValue(7, QStringLiteral("颜色:%1").arg((i + line) % 2 ? QStringLiteral("蓝色") : QStringLiteral("红色")));
            q.bindValue(8, Price(i, line));
            q.bindValue(9, line == 0 ? 2.0 : 1.0);
            Run(q);
        }
    }
    tx.Commit();
}

// The floor: the same rows, one bare transaction per order; the longest of them in
// `longestMs` (a commit the disk kept waiting).
double Floor(int orders, double* longestMs)
{
    // The run's own connection (synchronous=EXTRA, journal_mode=DELETE), warm.
    const QVariant handle = GetDBMgr()->GetConnection().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        return st;
    };
    auto step = [&](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
    };
    auto text = [](sqlite3_stmt* st, int i, const QString& s) {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare("COMMIT");
    sqlite3_stmt* counter = prepare("UPDATE SysSetting SET SettingValue = CAST(CAST(SettingValue AS INTEGER) + 1 AS TEXT) "
                                    "WHERE SettingType = 'SellOrderInt'");
    sqlite3_stmt* order = prepare(
        "INSERT INTO SellOrders (OrderId, InitOrderId, OrderDate, ClientId, ClientFromType, WarehouseId, ShopId, OrderPrice, "
        "Discount, OtherPay, AllIncome, PreIncome, ActuallyIncome, ShouldIncome, ChargeId, OperatorId, State, NickName, "
        "UserName, PostType, PostFee, SellState, OrderCost, OrderProfit) VALUES (?, ?, ?, -1, 1, 1, 1, ?, ?, 0, ?, 0, ?, ?, "
        "1, 1, 98, ?, '收货人', '快递', 8, ?, ?, ?)");
    sqlite3_stmt* line = prepare("INSERT INTO SellOrderItem (Idd, OrderId, PdtCode, PdtStyleString, PdtStyleStringName, "
                                 "ItemPrice, ItemCount, ItemCost, ItemProfit, SpareId, Rem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, -1, '')");
    sqlite3_stmt* stock = prepare("UPDATE PdtCount SET PdtCount = PdtCount - ? WHERE PdtCode = ? AND PdtStyleString = ? "
                                  "AND WarehouseId = 1");
    sqlite3_stmt* month = prepare("UPDATE PdtCost SET Cost = Cost - ? WHERE CostYear = ? AND CostMonth = ?");
    sqlite3_stmt* done = prepare("UPDATE PdtOrder SET ImportFlg = 1, ImportStr = '已导入' WHERE OrderId = ?");
    const QDate today = QDate::currentDate();
    const QDateTime start(today, QTime(8, 0));
    // The numbers go on from the sales counter, as the import's do.
    const int counted = BaseDao().Scalar(QStringLiteral("SELECT CAST(SettingValue AS INTEGER) FROM SysSetting "
                                                        "WHERE SettingType = 'SellOrderInt'")).toInt();
    QElapsedTimer each;
    *longestMs = 0;
    return ElapsedMs([&] {
        for (int i = 0; i < orders; ++i) {
            each.start();
            static const int codes[] = {91, 90, 89, 88, 92}; // the sales states of kStates
            const int state = codes[StateOf(i)];
            const bool out = state == 90 || state == 91;
            const QString no = QStringLiteral("XS%1%2").arg(today.toString(QStringLiteral("yyMMdd"))).arg(counted + i + 1, 8, 10, QLatin1Char('0'));
            const double sum = Price(i, 0) * 2 + Price(i, 1), total = sum + 8;
            step(begin);
            step(counter);
            text(order, 1, no);
            text(order, 2, QStringLiteral("TB%1").arg(900000000 + i));
            text(order, 3, ToDbDateTime(start.addSecs(i)));
            sqlite3_bind_double(order, 4, sum);
            sqlite3_bind_double(order, 5, sum - total);
            sqlite3_bind_double(order, 6, total);
            sqlite3_bind_double(order, 7, state == 91 ? total : 0);
            sqlite3_bind_double(order, 8, state == 90 ? total : 0);
            text(order, 9, QStringLiteral("买家%1").arg(i % 700));
            sqlite3_bind_int(order, 10, state);
            sqlite3_bind_double(order, 11, out ? sum * 0.6 : 0);
            sqlite3_bind_double(order, 12, out ? sum * 0.4 : 0);
            step(order);
            for (int l = 0; l < 2; ++l) {
                const int p = (i * 7 + l * 3) % busyshop::kProducts;
                const QString style = QStringLiteral("1:%1").arg((i + l) % 2 ? 2 : 1);
                sqlite3_bind_int(line, 1, l + 1);
                text(line, 2, no);
                text(line, 3, busyshop::Code(p));
                text(line, 4, style);
                text(line, 5, (i + l) % 2 ? QStringLiteral("蓝色/") : QStringLiteral("红色/"));
                sqlite3_bind_double(line, 6, Price(i, l));
                sqlite3_bind_double(line, 7, l == 0 ? 2 : 1);
                sqlite3_bind_double(line, 8, out ? busyshop::UnitCost(p) : 0);
                sqlite3_bind_double(line, 9, out ? Price(i, l) - busyshop::UnitCost(p) : 0);
                step(line);
                if (out) {
                    sqlite3_bind_double(stock, 1, l == 0 ? 2 : 1);
                    text(stock, 2, busyshop::Code(p));
                    text(stock, 3, style);
                    step(stock);
                }
            }
            if (out) {
                sqlite3_bind_double(month, 1, sum * 0.6);
                sqlite3_bind_int(month, 2, today.year());
                sqlite3_bind_int(month, 3, today.month());
                step(month);
            }
            text(done, 1, QStringLiteral("TB%1").arg(900000000 + i));
            step(done);
            step(commit);
            *longestMs = std::max(*longestMs, each.nsecsElapsed() / 1e6);
        }
        for (sqlite3_stmt* st : {begin, commit, counter, order, line, stock, month, done})
            sqlite3_finalize(st);
    });
}

// Medians with their ranges, as "12.3 (11.0-14.2)".
QString Spread(const std::vector<double>& v, double scale = 1, int decimals = 1)
{
    if (v.empty())
        return QStringLiteral("-");
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(MedianMs(v) * scale, 0, 'f', decimals)
        .arg(*lo * scale, 0, 'f', decimals)
        .arg(*hi * scale, 0, 'f', decimals);
}

// A fresh copy of `from` as the run's data file `file`, opened as the program opens it.
bool Fresh(const QString& from, const QString& file)
{
    FreeCommonInfo();
    FreeDBMgr();
    QFile::remove(file);
    return QFile::copy(from, file) && Open(file);
}

// The longest stretch between two progress reports (and before the first and after the
// last): how long a press of "取消" would wait for its answer.
class Gaps {
public:
    Gaps() { m_clock.start(); }
    void Tick()
    {
        const qint64 gap = m_clock.restart();
        if (m_first < 0)
            m_first = gap;
        m_longest = std::max(m_longest, gap);
    }
    double LongestMs()
    {
        Tick();
        return double(m_longest);
    }
    // Before the first report (what the work reads before its first step).
    double FirstMs() const { return double(std::max<qint64>(m_first, 0)); }

private:
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_first = -1;
};

// One variant of the file: the one the program leaves, or the same without statistics.
struct Variant {
    const char* name = "";
    QString file;
    std::vector<double> click, dao, pendingPerOrder, pendingGap, pendingFirst, wrongPerOrder, wrongGap, rightPerOrder,
        rightGap;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int years = argc > 1 ? std::max(0, atoi(argv[1])) : 5;
    const int orders = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    const QString keep = argc > 4 && strcmp(argv[4], "-") != 0 ? QString::fromLocal8Bit(argv[4]) : QString();
    const int pending = argc > 5 ? std::max(0, atoi(argv[5])) : 20000;
    const int pairMb = argc > 6 ? std::max(0, atoi(argv[6])) : 5;

    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    const QString prepared = dir.filePath(QStringLiteral("prepared.mdb"));
    QElapsedTimer made;
    made.start();
    if (!keep.isEmpty() && QFile::exists(keep)) {
        FreeDBMgr();
        if (!QFile::copy(keep, prepared))
            return 1;
    } else {
        if (years > 0) {
            BusyShopOptions opt;
            opt.days = 365 * years;
            opt.first = QDate::currentDate().addDays(-opt.days);
            FillBusyShop(opt);
            MarketHistoryOptions market;
            market.first = opt.first;
            market.days = opt.days;
            FillMarketHistory(market);
        }
        {
            // The busy shop's products under their names, with the colour group of their
            // stock rows (1:1 红色, 1:2 蓝色), and plenty of stock in the default warehouse.
            BaseDao dao;
            Transaction tx;
            if (years == 0)
                for (int p = 0; p < busyshop::kProducts; ++p)
                    dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) "
                                               "VALUES (?, 'P', ?, 0, ?)"),
                                {QStringLiteral("商品%1").arg(p), busyshop::Code(p), QStringLiteral("P-%1").arg(p + 1)});
            dao.ExecSql(QStringLiteral("UPDATE ProductDefine SET Pdt_FullName = Pdt_Name WHERE SortFlg = 0"));
            dao.ExecSql(QStringLiteral("INSERT OR IGNORE INTO StyleDefine (Id, StyleName) VALUES (1, '颜色')"));
            dao.ExecSql(QStringLiteral("INSERT OR IGNORE INTO AllStyle (Id, StyleId, ItemName) VALUES (1, 1, '红色'), (2, 1, '蓝色')"));
            for (int p = 0; p < busyshop::kProducts; ++p) {
                dao.ExecSql(QStringLiteral("INSERT OR IGNORE INTO PdtStyle (PdtCode, StyleId) VALUES (?, 1)"), {busyshop::Code(p)});
                for (int s = 0; s < 2; ++s)
                    dao.ExecSql(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                                               "VALUES (?, ?, 1, 100000, ?) ON CONFLICT (PdtCode, PdtStyleString, WarehouseId) "
                                               "DO UPDATE SET PdtCount = PdtCount + 100000"),
                                {busyshop::Code(p), busyshop::Style(s), busyshop::UnitCost(p)});
            }
            const QDate today = QDate::currentDate();
            dao.ExecSql(QStringLiteral("INSERT INTO PdtCost (Cost, CostYear, CostMonth) VALUES "
                                       "((SELECT SUM(PdtCount * PdtPrice) FROM PdtCount), ?, ?) "
                                       "ON CONFLICT (CostYear, CostMonth) DO UPDATE SET Cost = excluded.Cost"),
                        {today.year(), today.month()});
            tx.Commit();
        }
        // A session of the program's own work before the measured runs (an import of other
        // orders, the order window opened), then the file closed as the program closes it:
        // the planner sees the file as the program leaves it.
        LogInAdministrator();
        AddMarketOrders(50, 5000000, QDate::currentDate().addDays(-10));
        if (PdtOrderDao().ImportPdtOrders({}, 1).Count(PdtOrderImportOutcome::Imported) != 50) {
            std::fprintf(stderr, "the session's import did not go through\n");
            return 1;
        }
        {
            SilentMessages session;
            SetMessageService(&session);
            TOrderListDownloadFrm frm;
            ShowAndPaint(&frm);
            frm.hide();
            SetMessageService(nullptr);
        }
        if (!ReopenAsTheProgramDoes(file))
            return 1;
        FreeCommonInfo();
        FreeDBMgr();
        if (!QFile::copy(file, prepared))
            return 1;
        if (!keep.isEmpty())
            QFile::copy(prepared, keep);
    }
    if (!QFile::remove(file) || !QFile::copy(prepared, file) || !Open(file))
        return 1;
    // The same file as a first session meets it.
    const QString bare = dir.filePath(QStringLiteral("bare.mdb"));
    if (!QFile::copy(prepared, bare) || !DropPlannerStatistics(bare))
        return 1;
    if (!QFile::remove(file) || !QFile::copy(prepared, file) || !Open(file))
        return 1;
    const int sellOrders = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders")).toInt();
    const int buyOrders = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")).toInt();
    const int downloaded = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> ''")).toInt();
    const int downloadedRows = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")).toInt();
    const int statRows = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")).toInt() > 0
        ? BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1")).toInt()
        : 0;
    FreeDBMgr();
    std::printf("history: %d years, %d sales orders, %d purchase orders, %d downloaded orders in %d rows "
                "(%.1f s to make or copy); %d rows of planner statistics\n",
                years, sellOrders, buyOrders, downloaded, downloadedRows, made.nsecsElapsed() / 1e9, statRows);
    std::printf("import of %d two-line marketplace orders, medians of %d runs:\n", orders, runs);

    const QString ordersFile = dir.filePath(QStringLiteral("ExportOrderList.csv"));
    const QString itemsFile = dir.filePath(QStringLiteral("ExportOrderDetailList.csv"));
    const int pairOrders = pairMb > 0 ? WriteMarketFilePair(ordersFile, itemsFile, qint64(pairMb) * 1024 * 1024,
                                                            3200000000000000000LL)
                                      : 0;

    SilentMessages messages;
    SetMessageService(&messages);
    Variant variants[2];
    variants[0].name = "with statistics";
    variants[0].file = prepared;
    variants[1].name = "first session";
    variants[1].file = bare;
    std::vector<double> floor, floorLongest, refresh, query, opening;
    int listed = 0;
    for (int run = 0; run < runs; ++run) {
        // The floor, on the file as the program leaves it.
        if (!Fresh(prepared, file))
            return 1;
        AddMarketOrders(orders);
        LogInAdministrator();
        double longest = 0;
        floor.push_back(Floor(orders, &longest));
        floorLongest.push_back(longest);
        for (Variant& v : variants) {
            // The window: "同步所有订单" on the list shown on its default period.
            if (!Fresh(v.file, file))
                return 1;
            AddMarketOrders(orders);
            LogInAdministrator();
            {
                TOrderListDownloadFrm frm;
                frm.resize(1000, 700);
                const double shown = ElapsedMs([&] { ShowAndPaint(&frm); });
                const double ms = ElapsedMs([&] {
                    frm.Button5Click();
                    PaintPending();
                });
                if (messages.last != QStringLiteral("导入完成!") || frm.ListedCount().Pending != 0
                    || frm.ListedCount().Orders < orders || frm.RowCount() == 0) {
                    std::fprintf(stderr, "the import did not go through: %s (%d orders listed, %d pending)\n",
                                 qPrintable(messages.last), frm.ListedCount().Orders, frm.ListedCount().Pending);
                    return 1;
                }
                v.click.push_back(ms);
                if (&v == &variants[0]) {
                    opening.push_back(shown);
                    listed = frm.ListedCount().Orders;
                    // What the click read again (the current page and the count), and "查询".
                    refresh.push_back(ElapsedMs([&] {
                        frm.RefreshChanged();
                        PaintPending();
                    }));
                    query.push_back(ElapsedMs([&] {
                        frm.RefreshGrid();
                        PaintPending();
                    }));
                }
                frm.hide();
            }
            // The data access alone.
            if (!Fresh(v.file, file))
                return 1;
            AddMarketOrders(orders);
            LogInAdministrator();
            PdtOrderImportResult r;
            v.dao.push_back(ElapsedMs([&] { r = PdtOrderDao().ImportPdtOrders({}, 1); }));
            if (r.Count(PdtOrderImportOutcome::Imported) != orders) {
                std::fprintf(stderr, "only %d orders imported: %s\n", r.Count(PdtOrderImportOutcome::Imported),
                             qPrintable(r.Message()));
                return 1;
            }
            // "同步所有订单" with many orders waiting: its first orders, then "取消".
            if (pending > 0) {
                if (!Fresh(v.file, file))
                    return 1;
                AddMarketOrders(pending, 1000000);
                LogInAdministrator();
                const int first = std::min(orders, pending);
                Gaps gaps;
                PdtOrderImportResult p;
                const double ms = ElapsedMs([&] {
                    p = PdtOrderDao().ImportPdtOrders({}, [&](int done, int) {
                        gaps.Tick();
                        return done < first;
                    });
                });
                if (p.Count(PdtOrderImportOutcome::Imported) != first || p.Left != pending - first) {
                    std::fprintf(stderr, "the sync with %d waiting: %d imported, %d left: %s\n", pending,
                                 p.Count(PdtOrderImportOutcome::Imported), p.Left, qPrintable(p.Message()));
                    return 1;
                }
                v.pendingPerOrder.push_back(ms / first);
                v.pendingGap.push_back(gaps.LongestMs());
                v.pendingFirst.push_back(gaps.FirstMs());
            }
            // The order files with the wrong shop chosen, then with the right one.
            if (pairOrders > 0) {
                if (!Fresh(v.file, file))
                    return 1;
                LogInAdministrator();
                BaseDao().ExecSql(QStringLiteral("INSERT OR IGNORE INTO Shop (Id, Name, ShortName, DefaultWarehouse) "
                                                 "VALUES (2, '店铺2', '店2', 1)"));
                for (int shop : {2, 1}) {
                    Gaps gaps;
                    PdtOrderDao::FilesResult f;
                    const double ms = ElapsedMs([&] {
                        f = PdtOrderDao().StoreMarketFiles(ordersFile, itemsFile, shop, [&](qint64, qint64) {
                            gaps.Tick();
                            return true;
                        });
                    });
                    const int stored = shop == 2 ? f.RefusedOrders : f.NewOrders;
                    if (!f.Refusal.isEmpty() || f.Cancelled || stored != pairOrders) {
                        std::fprintf(stderr, "the files with shop %d: %d of %d orders %s %s\n", shop, stored, pairOrders,
                                     shop == 2 ? "refused" : "stored", qPrintable(f.Refusal));
                        return 1;
                    }
                    (shop == 2 ? v.wrongPerOrder : v.rightPerOrder).push_back(ms / pairOrders);
                    (shop == 2 ? v.wrongGap : v.rightGap).push_back(gaps.LongestMs());
                }
                if (BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 2")).toInt() != 0) {
                    std::fprintf(stderr, "refusals left after the right shop\n");
                    return 1;
                }
            }
            FreeCommonInfo();
            FreeDBMgr();
        }
    }
    SetMessageService(nullptr);
    const Variant& with = variants[0];
    const double c = MedianMs(with.click), d = MedianMs(with.dao), f = MedianMs(floor), g = MedianMs(refresh),
                 q = MedianMs(query), o = MedianMs(opening);
    std::printf("  the window opened on its default period (%d orders after the import): %.0f ms\n", listed, o);
    std::printf("  同步所有订单 (import, list read again and painted): %8.0f ms  (%.2f ms per order)\n", c, c / orders);
    std::printf("  the import alone (PdtOrderDao::ImportPdtOrders):    %8.0f ms\n", d);
    std::printf("  the page and count read again and painted alone:    %8.1f ms\n", g);
    std::printf("  \"查询\" (the list from its first page) and painted:  %8.1f ms\n", q);
    std::printf("  floor: %d bare fsync'd transactions, same rows:    %8.0f ms  (%s ms per order)\n", orders, f,
                qPrintable(Spread(floor, 1.0 / orders, 2)));
    std::printf("  the floor's longest transaction (the disk's own wait): %s ms\n", qPrintable(Spread(floorLongest)));
    std::printf("  click / floor %.2fx, import / floor %.2fx; goal: click <= 2x floor: %s\n", c / f, d / f,
                c <= 2 * f ? "met" : "NOT met");

    // The first session beside the file as the program leaves it.
    const Variant& none = variants[1];
    std::printf("a first session (the same file without planner statistics), medians (ranges) of %d runs:\n", runs);
    std::printf("  %64s %22s %22s %7s\n", "", "with statistics", "first session", "ratio");
    bool met = true;
    auto line = [&](const char* what, const std::vector<double> Variant::*m, double scale, bool goal) {
        const std::vector<double>& a = with.*m;
        const std::vector<double>& b = none.*m;
        if (a.empty())
            return;
        const double ratio = MedianMs(b) / std::max(1e-9, MedianMs(a));
        if (goal)
            met = met && ratio <= 1.5;
        // Padded to its width on the terminal (a Chinese character takes two columns).
        QString text = QString::fromUtf8(what);
        int width = 0;
        for (QChar c : text)
            width += c.unicode() >= 0x2e80 ? 2 : 1;
        text += QString(std::max(0, 64 - width), QLatin1Char(' '));
        std::printf("  %s %22s %22s %6.2fx\n", qPrintable(text), qPrintable(Spread(a, scale, 2)),
                    qPrintable(Spread(b, scale, 2)), ratio);
    };
    const QByteArray syncLine = QStringLiteral("同步所有订单 of %1 orders, ms per order").arg(orders).toUtf8();
    const QByteArray pendingLine =
        QStringLiteral("同步所有订单 with %1 waiting, ms per order of the first %2").arg(pending).arg(std::min(orders, pending)).toUtf8();
    const QByteArray wrongLine = QStringLiteral("order files, %1 orders, wrong shop (all refused), ms per order").arg(pairOrders).toUtf8();
    const QByteArray rightLine = QStringLiteral("the same, right shop (refusals cleared), ms per order").toUtf8();
    line(syncLine.constData(), &Variant::click, 1.0 / orders, true);
    line("  the import alone, ms per order", &Variant::dao, 1.0 / orders, true);
    line(pendingLine.constData(), &Variant::pendingPerOrder, 1, true);
    line("  longest without a progress report, ms", &Variant::pendingGap, 1, false);
    line("  before the first report (the waiting orders read), ms", &Variant::pendingFirst, 1, false);
    line(wrongLine.constData(), &Variant::wrongPerOrder, 1, true);
    line("  longest without a progress report, ms", &Variant::wrongGap, 1, false);
    line(rightLine.constData(), &Variant::rightPerOrder, 1, true);
    line("  longest without a progress report, ms", &Variant::rightGap, 1, false);
    std::printf("  goal (a first session within 1.5x per order): %s\n", met ? "met" : "NOT met");
    return 0;
}
