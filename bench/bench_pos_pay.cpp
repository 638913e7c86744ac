// The till's payment on the five-year busy shop (BusyShop.h), as the cashier does it: a
// sale of five lines on the till, F5 opens "POS收银", F5 there pays. Timed from the F5 in
// the payment window to the till painted with the next sale (the sale stored with its
// goods out of stock, the next sale's number drawn, the window closed, the till's lines
// read again, the widgets that changed repainted). Beside it, in the same round, the
// floor: one bare transaction through the SQLite C interface on a second, warm
// connection to the same file (journal_mode=DELETE, synchronous=EXTRA, as the program
// opens it) writing the rows a payment must write - the order row (a copy of the one
// just paid, under another number), the five stock rows, the five lines' unit cost and
// profit, the month's stock value, the sales counter, the paid number's hold let go and
// the next number's held - then committing (fsync'd).
// Commits and rows written are counted on each connection. Medians of `runs` rounds; the
// commit time measured (the floor) is printed with its range, since the ratio depends on
// the disk (a slow commit hides the program's own work). The time both spent waiting for
// the disk (BenchDisk.h) is printed too, and the time besides it: on a disk shared with
// other work the commits vary from round to round, the rest is each side's own work. The
// program's own work is set beside the floor too: the median of (payment - its disk wait)
// over the median floor (disk wait included: a slower disk makes it read better), and
// beside it both sides without their disk wait: the median of (payment - its disk wait)
// over the median of (floor - its disk wait).
// The payment window runs modally (its own event loop), as in the program. Under an X
// server (`xvfb-run -a bench_pos_pay ...`) the windows are the program's own X windows
// and "painted" means on the server's screen (BenchScreen.h): the window closed, the
// till's uncovered part and its changes sent to the server and taken by it; without a
// display the offscreen platform.
// Usage: bench_pos_pay [runs=15] [shop file]
// With a shop file the shop is kept there, or read from there when the file exists.
#include "BenchDisk.h"
#include "BenchShop.h"
#include "BenchTiming.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "sales/OrderDao.h"
#include "sales/ui/PosSaleFrm.h"
#include "sales/ui/PosSalePayFrm.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 5;
constexpr double kGoal = 2.0;

int CountCommit(void* count)
{
    ++*static_cast<int*>(count);
    return 0;
}

const char* kOrderColumns =
    "OrderId, InitOrderId, OrderDate, ClientId, ClientFromType, WarehouseId, ShopId, OrderPrice, Discount, OtherPay, "
    "PreIncome, AllIncome, ActuallyIncome, ShouldIncome, ChargeId, OperatorId, State, NickName, UserName, PostType, "
    "PostFee, RemarkState, DetailUrl, SellState, Rem, OrderCost, OrderProfit";
constexpr int kOrderColumnCount = 27;

// The bare connection and its statements, prepared once.
class Floor {
public:
    explicit Floor(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            Fail("cannot open the file bare", m_db);
        Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; PRAGMA busy_timeout=5000");
        m_readOrder = Prepare(QByteArray("SELECT ") + kOrderColumns + " FROM SellOrders WHERE OrderId=?");
        QByteArray marks = "?";
        for (int i = 1; i < kOrderColumnCount; ++i)
            marks += ",?";
        m_insert = Prepare(QByteArray("INSERT INTO SellOrders (") + kOrderColumns + ") VALUES (" + marks + ")");
        m_readLines = Prepare("SELECT i.Id, i.ItemCost, i.ItemProfit, p.Id, p.PdtCount, p.PdtPrice FROM SellOrderItem i "
                              "JOIN PdtCount p ON p.PdtCode = i.PdtCode AND p.PdtStyleString = i.PdtStyleString "
                              "AND p.WarehouseId = ? WHERE i.OrderId = ? ORDER BY i.Idd");
        m_stock = Prepare("UPDATE PdtCount SET PdtCount=?, PdtPrice=? WHERE Id=?");
        m_line = Prepare("UPDATE SellOrderItem SET ItemCost=?, ItemProfit=? WHERE Id=?");
        m_month = Prepare("UPDATE PdtCost SET Cost=Cost+? WHERE CostYear=? AND CostMonth=?");
        m_counter = Prepare("UPDATE SysSetting SET SettingValue = CAST(COALESCE(CAST(SettingValue AS INTEGER), 0) + 1 "
                            "AS TEXT) WHERE SettingType = 'SellOrderInt'");
        m_endHold = Prepare("DELETE FROM OrderNumberHolder WHERE OrderId=? AND Sales=1");
        m_hold = Prepare("INSERT OR REPLACE INTO OrderNumberHolder (Sales, OrderId, Counter, Holder) VALUES (1, ?, 0, 0)");
    }
    ~Floor()
    {
        for (sqlite3_stmt* s : {m_readOrder, m_insert, m_readLines, m_stock, m_line, m_month, m_counter, m_endHold, m_hold})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    sqlite3* Db() const { return m_db; }

    // Reads what the program wrote for the sale `orderId` (untimed).
    void Take(const QString& orderId, int warehouseId, const QString& floorOrderId)
    {
        for (sqlite3_value* v : m_order)
            sqlite3_value_free(v);
        m_order.clear();
        const QByteArray no = orderId.toUtf8();
        sqlite3_bind_text(m_readOrder, 1, no.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(m_readOrder) != SQLITE_ROW)
            Fail("the paid sale is not stored", m_db);
        for (int c = 0; c < kOrderColumnCount; ++c)
            m_order.push_back(sqlite3_value_dup(sqlite3_column_value(m_readOrder, c)));
        sqlite3_reset(m_readOrder);
        m_floorNo = floorOrderId.toUtf8();
        m_lines.clear();
        sqlite3_bind_int(m_readLines, 1, warehouseId);
        sqlite3_bind_text(m_readLines, 2, no.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(m_readLines) == SQLITE_ROW)
            m_lines.push_back({sqlite3_column_int64(m_readLines, 0), sqlite3_column_double(m_readLines, 1),
                               sqlite3_column_double(m_readLines, 2), sqlite3_column_int64(m_readLines, 3),
                               sqlite3_column_double(m_readLines, 4), sqlite3_column_double(m_readLines, 5)});
        sqlite3_reset(m_readLines);
        if (m_lines.size() != kLines)
            Fail("the paid sale's lines are not stored");
        // The floor's sale holds its number as the till's does; the hold the last round
        // moved on is let go.
        Exec("BEGIN");
        Hold(m_endHold, m_nextNo);
        Hold(m_hold, m_floorNo);
        Exec("COMMIT");
        m_nextNo = m_floorNo + "N";
    }

    // The payment's rows in one transaction.
    void Write()
    {
        Exec("BEGIN IMMEDIATE");
        for (int c = 0; c < kOrderColumnCount; ++c) {
            if (c == 0)
                sqlite3_bind_text(m_insert, 1, m_floorNo.constData(), -1, SQLITE_STATIC);
            else
                sqlite3_bind_value(m_insert, c + 1, m_order[size_t(c)]);
        }
        Step(m_insert);
        for (const Line& l : m_lines) {
            sqlite3_bind_double(m_stock, 1, l.count);
            sqlite3_bind_double(m_stock, 2, l.price);
            sqlite3_bind_int64(m_stock, 3, l.stockId);
            Step(m_stock);
            sqlite3_bind_double(m_line, 1, l.cost);
            sqlite3_bind_double(m_line, 2, l.profit);
            sqlite3_bind_int64(m_line, 3, l.lineId);
            Step(m_line);
        }
        const QDate today = QDate::currentDate();
        sqlite3_bind_double(m_month, 1, 0.0);
        sqlite3_bind_int(m_month, 2, today.year());
        sqlite3_bind_int(m_month, 3, today.month());
        Step(m_month);
        Step(m_counter);
        Hold(m_endHold, m_floorNo); // the paid sale's number no longer held
        Hold(m_hold, m_nextNo);     // the next sale's held
        Exec("COMMIT");
    }

private:
    struct Line {
        qint64 lineId;
        double cost, profit;
        qint64 stockId;
        double count, price;
    };
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sql, m_db);
    }
    sqlite3_stmt* Prepare(const QByteArray& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            Fail(sql.constData(), m_db);
        return s;
    }
    void Hold(sqlite3_stmt* s, const QByteArray& orderId)
    {
        sqlite3_bind_text(s, 1, orderId.constData(), -1, SQLITE_TRANSIENT);
        Step(s);
    }
    void Step(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            Fail("bare write failed", m_db);
        sqlite3_reset(s);
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_readOrder = nullptr, *m_insert = nullptr, *m_readLines = nullptr, *m_stock = nullptr,
                 *m_line = nullptr, *m_month = nullptr, *m_counter = nullptr, *m_endHold = nullptr, *m_hold = nullptr;
    std::vector<sqlite3_value*> m_order;
    QByteArray m_floorNo, m_nextNo;
    std::vector<Line> m_lines;
};

// The sale's lines as the till stores them when they are entered, and shown (untimed).
void EnterSale(TPosSaleFrm& till, int round)
{
    OrderDao dao;
    for (int i = 0; i < kLines; ++i) {
        const int p = (round * kLines + i) % busyshop::kProducts;
        SellOrderItemInfo line;
        line.OrderId = till.OrderNo;
        line.SpareId = -1;
        line.Idd = i + 1;
        line.PdtCode = busyshop::Code(p);
        line.PdtStyleString = busyshop::Style(0);
        line.PdtStyleStringName = QStringLiteral("红色");
        line.ItemCount = 1;
        line.ItemPrice = busyshop::UnitPrice(p);
        dao.AddSellOrderItem(line);
    }
    till.RefreshLines();
    if (till.LineCount != kLines)
        Fail("the till does not show the sale's lines");
    PaintPending(); // on the screen before F5
}

struct Payment {
    double ms = 0;     // F5 to the till painted
    double stored = 0; // F5 to the payment window closed
    double shown = 0;  // F5 to the till showing the next sale, before its painting
    double disk = 0;   // of ms, waiting for the disk (syncs, the journal removed)
    int commits = 0;
    qint64 rows = 0;
};

// F5 on the till, then F5 in the payment window, which runs modally as in the program;
// the clock runs from the second F5 to the till painted with the next sale. The keys are
// let go as a cashier lets go of them: the till's F5 once the payment window is up, the
// payment's F5 after the till shows the next sale (a key is held longer than a payment
// takes).
Payment Pay(TPosSaleFrm& till)
{
    Payment p;
    QElapsedTimer clock;
    qint64 rowsBefore = 0;
    SetModalRunner([&](QDialog* d) {
        auto* pay = qobject_cast<TPosSalePayFrm*>(d);
        if (!pay)
            return int(QDialog::Rejected);
        // Once the window is in front and painted, inside its own event loop.
        QTimer::singleShot(0, pay, [&, pay] {
            if (!QTest::qWaitForWindowActive(pay))
                Fail("the payment window did not come to the front");
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_F5);
            PaintPending();
            sqlite3_commit_hook(ProgramDb(), &CountCommit, &p.commits);
            rowsBefore = sqlite3_total_changes64(ProgramDb());
            p.disk = -DiskWaitMs();
            clock.start();
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_F5);
            p.stored = clock.nsecsElapsed() / 1e6;
        });
        return pay->exec();
    });
    const QString paid = till.OrderNo;
    QTest::keyPress(till.Edit1, Qt::Key_F5);
    p.shown = clock.nsecsElapsed() / 1e6;
    PaintPending();
    p.ms = clock.nsecsElapsed() / 1e6;
    p.disk += DiskWaitMs();
    p.rows = sqlite3_total_changes64(ProgramDb()) - rowsBefore;
    sqlite3_commit_hook(ProgramDb(), nullptr, nullptr);
    SetModalRunner({});
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : &till, Qt::Key_F5);
    PaintPending();
    if (till.OrderNo == paid || till.LineCount != 0)
        Fail("the payment did not go through");
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    ChooseBenchScreen();
    InstallDiskClock();
    VendrelApplication app(argc, argv);
    PrintBenchScreen();
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    RecordedMessages msgs;
    SetMessageService(&msgs);

    QTemporaryDir dir;
    QString file;
    BusyShopOptions opt;
    opt.sellOrdersPerDay = 148; // about 270,000 sales orders over five years
    opt.clients = 2000;
    const auto open = [](TPosSaleFrm& till) {
        if (!till.PrepareTill())
            Fail("the till did not open");
        till.show();
        till.activateWindow();
        if (!QTest::qWaitForWindowActive(&till))
            Fail("the till did not come to the front");
        till.Edit1->setFocus();
    };
    // The program's own work before the file is closed once: a sale paid at the till.
    if (!OpenBusyShop(dir.path(), keep, opt, &file, [&] {
            TPosSaleFrm first;
            open(first);
            EnterSale(first, 0);
            Pay(first);
            first.reject();
        }))
        return 1;
    BaseDao().ExecSql(QStringLiteral("UPDATE PdtCount SET PdtCount = PdtCount + 1000 WHERE WarehouseId = 1"));
    auto holder = std::make_unique<TPosSaleFrm>();
    TPosSaleFrm& till = *holder;
    open(till);
    std::printf("till on warehouse %d; file %s\n", till.WarehouseId, qPrintable(file));

    Floor floor(file);
    std::vector<double> program, stored, shown, bare, rows, bareRows, commits, ownWork, bareOwnWork, disk, bareDisk;
    for (int r = 0; r <= runs; ++r) {
        EnterSale(till, r);
        const QString paid = till.OrderNo;
        const Payment p = Pay(till);
        floor.Take(paid, till.WarehouseId, QStringLiteral("XSF%1").arg(r, 6, 10, QLatin1Char('0')) + paid);
        const qint64 before = sqlite3_total_changes64(floor.Db());
        const double diskBefore = DiskWaitMs();
        const double b = ElapsedMs([&] { floor.Write(); });
        const double bd = DiskWaitMs() - diskBefore;
        if (r == 0)
            continue; // the first round warms both
        program.push_back(p.ms);
        stored.push_back(p.stored);
        shown.push_back(p.shown);
        rows.push_back(double(p.rows));
        commits.push_back(p.commits);
        bare.push_back(b);
        disk.push_back(p.disk);
        bareDisk.push_back(bd);
        ownWork.push_back(p.ms - p.disk);
        bareOwnWork.push_back(b - bd);
        bareRows.push_back(double(sqlite3_total_changes64(floor.Db()) - before));
    }
    const double ratio = MedianMs(program) / std::max(1e-9, MedianMs(bare));
    std::printf("\nTill payment of a %d-line sale, medians of %d rounds, ms\n", kLines, runs);
    std::printf("  %-28s %9.2f   (%.0f commit, %.0f rows)\n", "payment (F5 to till painted)", MedianMs(program),
                MedianMs(commits), MedianMs(rows));
    std::printf("  %-28s %9.2f\n", "  of which stored, closed", MedianMs(stored));
    std::printf("  %-28s %9.2f\n", "  next sale on the till", MedianMs(shown));
    std::printf("  %-28s %9.2f   (1 commit, %.0f rows)\n", "floor (one bare commit)", MedianMs(bare), MedianMs(bareRows));
    const double ownRatio = MedianMs(ownWork) / std::max(1e-9, MedianMs(bare));
    const double besidesRatio = MedianMs(ownWork) / std::max(1e-9, MedianMs(bareOwnWork));
    std::printf("  %-28s %8.2fx\n", "ratio", ratio);
    std::printf("  %-28s %8.2fx   (median of payment - its disk wait, over the floor with its disk wait)\n",
                "own work ratio", ownRatio);
    std::printf("  %-28s %8.2fx   (median of payment - its disk wait, over the median of floor - its disk wait)\n",
                "  both without disk wait", besidesRatio);
    std::printf("  waiting for the disk (syncs, journal removed): payment %.2f, floor %.2f; besides: payment %.2f, "
                "floor %.2f\n",
                MedianMs(disk), MedianMs(bareDisk), MedianMs(ownWork), MedianMs(bareOwnWork));
    std::printf("\ncommit measured on this disk (the floor, one fsync'd commit of the same rows): median %.2f ms, "
                "%.2f-%.2f ms\n",
                MedianMs(bare), *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
    std::printf("goal: payment <= %.1fx that commit: %s; the program's own work <= %.1fx: %s\n", kGoal,
                ratio <= kGoal ? "met" : "NOT met", kGoal, ownRatio <= kGoal ? "met" : "NOT met");

    till.reject();
    holder.reset();
    SetMessageService(nullptr);
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
