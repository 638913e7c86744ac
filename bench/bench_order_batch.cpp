// The batch window of the sales order list over the five-year busy shop (BusyShop.h, about
// 254,000 saved sales orders), as the user meets it: "销售订单管理" listing a scope (every
// year, the last year or the last month), "批量操作", "批量增加字符串于备注后" with a text,
// "确定" and "是". One measurement per run of the program, on a fresh copy of the shop
// (closed and opened again as the program does after a session that read the list). Timed:
//   ids       from "批量操作" to the batch window open (the orders of the list read);
//   batch     from "是" to the closing message; orders per second over it;
//   holds     the write transactions of the program's connection, from the end of each
//             BEGIN to the end of its COMMIT, and each write outside a transaction (SQLite's
//             own statement profile): how many, the longest and the median;
//   others    another workstation writing one row every 50 ms (a connection of its own in a
//             thread of its own, looking for the lock as the program does) while the batch
//             runs: how long each of its writes waited for the lock, longest and median;
//   cancel    with `cancelAt` > 0: "取消" clicked on the progress window that many ms after
//             "是" (a timer of the window thread: the click reaches the window when the user's
//             would); from that moment to the closing message, the progress window gone.
// Afterwards the orders whose remark took the text are counted against the message.
// With a state code the batch moves the orders to that state instead ("批量设置订单状态",
// the goods of each order moving as its state says).
// Usage: bench_order_batch <shop file> [scope=all|year|month] [cancelAt ms=0] [state=0: the remark]
// The shop file: `bench_order_lists 148 1 <shop file>` makes it.
#include "BenchShop.h"
#include "BenchTiming.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ProgressDlg.h"
#include "sales/ui/OrderBatFrm.h"
#include "sales/ui/OrderForms.h"
#include "sales/ui/OrderListFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point a, Clock::time_point b = Clock::now())
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

const QString kText = QStringLiteral("-批量");

// Messages recorded with the moment each came; every question answered Yes.
class TimedMessages : public RecordedMessages {
public:
    std::function<void()> onYes;
    Clock::time_point yesAt, lastAt;
    void Information(QWidget* w, const QString& t, const QString& title) override
    {
        lastAt = Clock::now();
        RecordedMessages::Information(w, t, title);
    }
    void Warning(QWidget* w, const QString& t, const QString& title) override
    {
        lastAt = Clock::now();
        RecordedMessages::Warning(w, t, title);
    }
    Answer YesNo(QWidget* w, const QString& t, const QString& title) override
    {
        const Answer a = RecordedMessages::YesNo(w, t, title);
        yesAt = Clock::now();
        if (onYes)
            onYes();
        return a;
    }
};

// The write transactions of the program's connection, from SQLite's statement profile.
struct Holds {
    bool open = false;
    Clock::time_point began;
    std::vector<double> ms;
    std::vector<double> commitMs; // the COMMIT statements alone (their sync)
    static int Profile(unsigned type, void* self, void* stmt, void* x)
    {
        if (type != SQLITE_TRACE_PROFILE)
            return 0;
        auto* h = static_cast<Holds*>(self);
        auto* s = static_cast<sqlite3_stmt*>(stmt);
        const char* sql = sqlite3_sql(s);
        if (!sql)
            return 0;
        if (!h->open && !sqlite3_stmt_readonly(s) && sqlite3_get_autocommit(sqlite3_db_handle(s))) {
            // A write outside any transaction is one of its own.
            h->ms.push_back(*static_cast<sqlite3_int64*>(x) / 1e6);
            return 0;
        }
        if (qstrnicmp(sql, "BEGIN", 5) == 0) {
            h->open = true;
            h->began = Clock::now();
        } else if ((qstrnicmp(sql, "COMMIT", 6) == 0 || qstrnicmp(sql, "ROLLBACK", 8) == 0) && h->open) {
            h->open = false;
            h->ms.push_back(MsSince(h->began));
            h->commitMs.push_back(*static_cast<sqlite3_int64*>(x) / 1e6);
        }
        return 0;
    }
};

// Another workstation: one row written every 50 ms on a connection of its own, each write
// timed from asking for the lock to having it.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            Fail("cannot open the file for the other workstation", m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
        // Looking for the lock again as the program does (DBMgr): after a random pause of a
        // few hundred microseconds to a few milliseconds.
        sqlite3_busy_handler(
            m_db,
            [](void*, int count) {
                thread_local std::minstd_rand random(std::random_device{}());
                const int maxMicros = count < 50 ? 1500 : 5000;
                std::this_thread::sleep_for(std::chrono::microseconds(200 + int(random() % unsigned(maxMicros))));
                return 1;
            },
            nullptr);
        Exec("CREATE TABLE IF NOT EXISTS BenchOtherWrites (At REAL)");
    }
    ~OtherWorkstation()
    {
        Stop();
        sqlite3_close(m_db);
    }
    void Start()
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const auto asked = Clock::now();
                Exec("BEGIN IMMEDIATE");
                const double waited = MsSince(asked);
                Exec("INSERT INTO BenchOtherWrites VALUES (julianday('now'))");
                Exec("COMMIT");
                std::lock_guard<std::mutex> lock(m_mutex);
                m_waits.push_back(waited);
            }
        });
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<double> Waits()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waits;
    }

private:
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sql, m_db);
    }
    sqlite3* m_db = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<double> m_waits;
};

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    ChooseBenchScreen();
    VendrelApplication app(argc, argv);
    PrintBenchScreen();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_order_batch <shop file> [scope=all|year|month] [cancelAt ms=0]\n");
        return 2;
    }
    const QString keep = QString::fromLocal8Bit(argv[1]);
    const QString scope = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("all");
    const int cancelAt = argc > 3 ? atoi(argv[3]) : 0;
    const int state = argc > 4 ? atoi(argv[4]) : 0;
    TimedMessages msgs;
    SetMessageService(&msgs);

    QTemporaryDir dir;
    QString file;
    if (!QFile::exists(keep) || !OpenShopFileCopy(dir.path(), keep, &file))
        Fail("no shop file (make it with bench_order_lists 148 1 <shop file>)");
    OtherWorkstation other(file); // its table made before the program's session
    LogInAdministrator();
    RegisterOrderForms();
    FormRegistry::CreateAllForms();
    auto* orders = FormRegistry::Get<TSellOrdersFrm>(QStringLiteral("TSellOrdersFrm"));
    auto* batch = FormRegistry::Get<TOrderBatFrm>(QStringLiteral("TOrderBatFrm"));
    if (!orders || !batch)
        Fail("no sales order list or batch window in this build");
    const QDate last = QDate::fromString(
        BaseDao().Scalar(QStringLiteral("SELECT substr(MAX(OrderDate), 1, 10) FROM SellOrders WHERE State = 98")).toString(),
        Qt::ISODate);
    const QDate first = scope == QLatin1String("month") ? last.addMonths(-1).addDays(1)
        : scope == QLatin1String("year")               ? last.addYears(-1).addDays(1)
                                                        : QDate(2000, 1, 1);
    const auto query = [&] {
        orders->DateTimePicker1->setDate(first);
        orders->DateTimePicker2->setDate(last);
        orders->QueryOrders(false);
    };
    // The program's session, then its close and the next start.
    orders->resize(1000, 640);
    ShowAndPaint(orders);
    query();
    if (!ReopenAsTheProgramDoes(file))
        return 1;
    LogInAdministrator();
    query();
    PaintPending();
    const int listed = BaseDao()
                           .Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE State = 98 AND "
                                                  "substr(OrderDate, 1, 10) BETWEEN ? AND ?"),
                                   {first.toString(Qt::ISODate), last.toString(Qt::ISODate)})
                           .toInt();
    std::printf("list: %s, %s to %s, %d orders\n", qPrintable(scope), qPrintable(first.toString(Qt::ISODate)),
                qPrintable(last.toString(Qt::ISODate)), listed);
    std::fflush(stdout);

    Holds holds;
    Clock::time_point cancelDue{}, windowOpen{}, batchEnd{};
    bool cancelClicked = false;
    msgs.onYes = [&] {
        sqlite3_trace_v2(ProgramDb(), SQLITE_TRACE_PROFILE, &Holds::Profile, &holds);
        other.Start();
        if (cancelAt > 0) {
            cancelDue = Clock::now() + std::chrono::milliseconds(cancelAt);
            QTimer::singleShot(cancelAt, Qt::PreciseTimer, [&] {
                if (ProgressDlg* p = ProgressDlg::Current(); p && p->isVisible()) {
                    QTest::mouseClick(p->Button1, Qt::LeftButton);
                    cancelClicked = true;
                }
            });
        }
    };
    SetModalRunner([&](QDialog* d) {
        if (d != batch)
            return d->exec();
        windowOpen = Clock::now();
        ShowAndPaint(batch);
        if (state > 0) {
            if (!SelectComboId(batch->ComboBox1, state))
                Fail("no such state");
        } else {
            batch->RadioButton4->setChecked(true);
            batch->Memo3->setPlainText(kText);
        }
        QTest::mouseClick(batch->Button1, Qt::LeftButton);
        batchEnd = Clock::now();
        const int result = batch->result();
        batch->hide();
        return result;
    });

    const auto clicked = Clock::now();
    orders->BatchClick();
    other.Stop();
    sqlite3_trace_v2(ProgramDb(), 0, nullptr, nullptr);
    const std::vector<double> waits = other.Waits();
    const int changed =
        state > 0 ? BaseDao()
                        .Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE State = 98 AND SellState = ? AND "
                                               "substr(OrderDate, 1, 10) BETWEEN ? AND ?"),
                                {state, first.toString(Qt::ISODate), last.toString(Qt::ISODate)})
                        .toInt()
                  : BaseDao()
                        .Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE State = 98 AND Rem LIKE ? ESCAPE '\\'"),
                                {QStringLiteral("%") + kText})
                        .toInt();

    const double batchMs = MsSince(msgs.yesAt, msgs.lastAt);
    std::printf("ids read (批量操作 to the batch window): %.0f ms\n", MsSince(clicked, windowOpen));
    std::printf("batch (是 to the closing message): %.1f s, %d orders %s, %.0f orders/s\n", batchMs / 1000, changed,
                state > 0 ? "in that state" : "with the text", changed / (batchMs / 1000));
    std::printf("write transactions: %zu, longest %.1f ms, median %.1f ms; their COMMIT alone longest %.1f ms, "
                "median %.1f ms\n",
                holds.ms.size(), Max(holds.ms), holds.ms.empty() ? 0.0 : MedianMs(holds.ms), Max(holds.commitMs),
                holds.commitMs.empty() ? 0.0 : MedianMs(holds.commitMs));
    std::vector<double> longest = holds.ms;
    std::sort(longest.rbegin(), longest.rend());
    longest.resize(std::min<size_t>(longest.size(), 5));
    std::printf("  the longest five:");
    for (double ms : longest)
        std::printf(" %.1f", ms);
    std::printf(" ms\n");
    std::printf("another workstation: %zu writes, waited longest %.1f ms, median %.1f ms\n", waits.size(), Max(waits),
                waits.empty() ? 0.0 : MedianMs(waits));
    if (cancelAt > 0)
        std::printf("取消 %s at %d ms: the closing message %.0f ms after\n", cancelClicked ? "clicked" : "NOT clicked",
                    cancelAt, MsSince(cancelDue, msgs.lastAt));
    std::printf("message: %s\n", qPrintable(msgs.texts.value(msgs.texts.size() - 1).replace(u'\n', u' ')));
    std::printf("(the window closed %.0f ms after the message)\n", MsSince(msgs.lastAt, batchEnd));
    SetModalRunner({});
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
