// The finance windows over the five-year busy shop (FillBusyShop, ending today so that the
// windows open on data): the time to open each window as the container opens it (show:
// read the data, fill the grid, render once), and for the statement windows the time to
// run each statistics mode over this year so far, beside the floor: the same SQL text
// with the same values run bare through the SQLite C interface on a connection of its
// own. Medians of several runs. The windows are the registered ones of the finance
// subsystem, looked up by class name; a window that is not part of the build is skipped.
// Usage: bench_finance_windows [years=5] [runs=7]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/LoginLoader.h"
#include "core/SysDao.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/FinanceDao.h"
#include "finance/ui/ExpensesEditFrm.h"
#include "finance/ui/FinanceForms.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/OtherIncomeEditFrm.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "partners/EmployeeDao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Processes pending events so the layout and paint work queued by show() or a query runs, then
// grabs the widget into a pixmap, which forces a full paint even on the offscreen platform; the
// pixmap is thrown away and only the time spent counts.
void Render(QWidget* w)
{
    // Without this, the grab could run before queued events are handled, and the timed run would
    // leave that work out.
    QApplication::processEvents();
    (void)w->grab();
}

// One printed row: the median program time, the median floor time and the row count of the floor
// statement; floor and rows stay -1 when Time was given no statement.
struct Figures {
    double program = 0;
    double floor = -1; // no floor
    // Left at -1 when there is no floor statement; otherwise its address is handed to the bare
    // run.
    int rows = -1;
};

// Prints one aligned row; the ratio is program over floor, so a program of 12.0 ms against a floor
// of 4.0 ms prints 3.00x.
void Print(const std::string& name, const Figures& f)
{
    // A negative floor means no statement was timed, so the rows, floor and ratio columns are left
    // blank or '-'; otherwise the floor is clamped to 1e-9 so a zero floor cannot divide by zero.
    if (f.floor < 0)
        std::printf("  %-46s %7s %12.2f %12s %7s\n", name.c_str(), "", f.program, "-", "");
    else
        std::printf("  %-46s %7d %12.2f %12.2f %6.2fx\n", name.c_str(), f.rows, f.program, f.floor,
                    f.program / std::max(1e-9, f.floor));
}

// Runs `program` and, when given, the floor statement in turns; medians of `runs`.
Figures Time(int runs, const std::function<void()>& program, sqlite3* bare,
             const std::function<SqlFragment()>& statement = {}, const std::function<void()>& after = {})
{
    // p holds one program time per run, and fl holds one floor time per run when a statement is
    // given.
    std::vector<double> p, fl;
    Figures out;
    for (int r = 0; r < runs; ++r) {
        p.push_back(ElapsedMs(program));
        // after runs outside the timing, usually to hide the window so the next run opens it again
        // rather than finding it already shown.
        if (after)
            after();
        // Program and floor alternate within each run, so both see a similar cache state; the
        // statement is built outside the floor timing, so only its bare execution is timed.
        if (statement) {
            const SqlFragment st = statement();
            fl.push_back(ElapsedMs([&] { RunBareStatement(bare, st, &out.rows); }));
        }
    }
    out.program = MedianMs(p);
    // Without a statement floor keeps its -1, which Print reads as no floor.
    if (statement)
        out.floor = MedianMs(fl);
    return out;
}

} // namespace

// Builds the shop and staff data, runs one warm session, logs in as admin, creates every
// registered form, then times each window against its bare floor and frees everything in order.
int main(int argc, char** argv)
{
    // The offscreen platform lets the windows show and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // years is clamped to at least 1 and runs to at least 3, so the arguments "0 1" give 1 year
    // and 3 runs, and a non-numeric argument (atoi gives 0) is clamped the same way.
    const int years = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 7;

    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    const QDate today = QDate::currentDate();
    BusyShopOptions opt;
    // The shop opens on 1 January of the earliest year, so with years 5 it spans this year and the
    // four before it.
    opt.first = QDate(today.year() - years + 1, 1, 1);
    // daysTo excludes the last day, hence +1: the shop runs through today, the day the windows
    // open on.
    opt.days = int(opt.first.daysTo(today)) + 1;
    // Times the shop filling, the staff setup and the warm session together for the summary line.
    QElapsedTimer t;
    t.start();
    const BusyShopResult made = FillBusyShop(opt);
    // Staff member 2 gets the login of user 2 (who holds about a quarter of the sales) and
    // this year's attendance, so the salary tab reads real figures.
    constexpr int kStaff = 2, kStaffUser = 2;
    {
        // One transaction, so the login change and every attendance row commit together.
        Transaction tx;
        BaseDao dao;
        // The values bind in order: UserIdInGroup gets kStaff and the row updated is user
        // kStaffUser.
        dao.ExecSql(QStringLiteral("UPDATE SysUser SET AuthGroupId = 2, UserIdInGroup = ? WHERE Id = ?"),
                    {kStaff, kStaffUser});
        // Weekdays only (Qt numbers Monday 1 to Sunday 7), from 1 January through today inclusive.
        for (QDate d(today.year(), 1, 1); d <= today; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                dao.ExecSql(QStringLiteral("INSERT INTO EmployeeWork (UserId, WorkDate, WorkTime, OffWorkTime, WorkState) "
                                           "VALUES (?, ?, '09:00:00', '18:00:00', 34)"),
                            {kStaffUser, d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
        tx.Commit();
    }
    SysDao().SaveWorkDays(today.year(), today.month(), 22);
    // A session of the program first: the statements of these windows once, then the
    // file closed and opened again as the program does.
    {
        // Sixteen period statements (four kinds by four modes over this year), both histories for
        // partner 1, the year summary and the staff month sales.
        std::vector<SqlFragment> session;
        FinanceDao f;
        const QDate yearFirst(today.year(), 1, 1);
        // Each pointer to member is called on f through .*, once for each mode 0 to 3.
        for (auto statement : {&FinanceDao::GetIncomeSql, &FinanceDao::GetExpenseSql, &FinanceDao::GetReceivableSql,
                               &FinanceDao::GetPayableSql})
            for (int mode = 0; mode < 4; ++mode)
                session.push_back((f.*statement)(yearFirst, today, mode, -1));
        session.push_back(f.GetClientHistorySql(1));
        session.push_back(f.GetSupplierHistorySql(1));
        session.push_back(f.GetYearSummarySql(today.year(), -1));
        session.push_back(EmployeeDao().GetStaffMonthSellTotalsSql(kStaffUser, today.year(), today.month()));
        if (!RunSessionAndReopen(session, file))
            return 1;
    }
    std::printf("Busy shop from %s to %s: %d sales orders, %d purchase orders, %d other income rows (%.1f s)\n",
                qPrintable(opt.first.toString(Qt::ISODate)), qPrintable(today.toString(Qt::ISODate)), made.sellOrders,
                made.buyOrders, made.otherIncome, t.nsecsElapsed() / 1e9);

    LoginInfo admin;
    admin.UserId = 1;
    admin.UserName = QStringLiteral("管理员");
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    // Every right flag of the admin login is set.
    admin.Rights.fill(true);
    LoginLoader::LoadForUser(admin);
    // The finance forms must be registered before CreateAllForms, or the lookups by class name
    // below find nothing.
    RegisterFinanceForms();
    FormRegistry::CreateAllForms();

    sqlite3* bare = nullptr;
    // The floor runs on a connection of its own, read-only, separate from the program's
    // connection.
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    // Held in an optional so it can be destroyed explicitly before the forms and global state are
    // freed at the end.
    std::optional<FinanceDao> daoHolder(std::in_place);
    FinanceDao& dao = *daoHolder;
    const QDate yearFirst(today.year(), 1, 1);
    std::printf("Today %s; medians of %d runs; open = show, query, fill, render once\n\n",
                qPrintable(today.toString(Qt::ISODate)), runs);
    std::printf("  %-46s %7s %12s %12s %7s\n", "window", "rows", "program ms", "floor ms", "ratio");

    // The four period statements: opened (today, per entry), then this year so far in
    // each statistics mode.
    const struct {
        const char* className;
        const char* name;
        // Pointer to the FinanceDao member that builds this window's statement from a date range,
        // a mode and a last argument.
        SqlFragment (FinanceDao::*statement)(const QDate&, const QDate&, int, int);
    } periods[] = {
        {"TIncomeQryFrm", "income", &FinanceDao::GetIncomeSql},
        {"TExpensesQryFrm", "expense", &FinanceDao::GetExpenseSql},
        {"TShouldIncomeQryFrm", "receivable", &FinanceDao::GetReceivableSql},
        {"TShouldPayQryFrm", "payable", &FinanceDao::GetPayableSql},
    };
    // The index is the mode passed to the statements and matches the order of the radio buttons
    // below.
    const char* modeNames[] = {"per entry", "per day", "per month", "per year"};
    for (const auto& k : periods) {
        // Null when the class is not registered, in which case the window is skipped.
        auto* w = FormRegistry::Get<TPeriodStatementFrm>(QString::fromLatin1(k.className));
        if (!w) {
            std::printf("  %-46s skipped (not in this build)\n", k.className);
            continue;
        }
        const std::string name = k.name;
        Print(name + " open (today, per entry)",
              Time(
                  runs,
                  [&] {
                      w->show();
                      Render(w);
                  },
                  bare, [&] { return (dao.*k.statement)(today, today, 0, -1); }, [&] { w->hide(); }));
        // Shown once and kept open through all four modes; it is hidden only after the last.
        w->show();
        Render(w);
        // Indexed by mode, in the same order as modeNames.
        QRadioButton* radios[] = {w->QryFrm3->RadioButton1, w->QryFrm3->RadioButton2, w->QryFrm3->RadioButton3,
                                  w->QryFrm3->RadioButton13};
        for (int mode = 0; mode < 4; ++mode) {
            // The dates and mode are set before each Time call, outside the timed lambda, so only
            // RunQuery and the paint are timed.
            w->QryFrm3->DateTimePicker1->setDate(yearFirst);
            w->QryFrm3->DateTimePicker2->setDate(today);
            radios[mode]->setChecked(true);
            Print(name + " this year, " + modeNames[mode], Time(
                                                                runs,
                                                                [&] {
                                                                    w->RunQuery();
                                                                    Render(w);
                                                                },
                                                                bare,
                                                                [&] {
                                                                    // mode is captured by reference, which holds because
                                                                    // Time finishes within this iteration.
                                                                    return (dao.*k.statement)(yearFirst, today, mode,
                                                                                              -1);
                                                                }));
        }
        w->hide();
    }

    // Account histories: opened for the kind (first partner), then the busiest partner.
    if (auto* h = FormRegistry::Get<TFinanceHistoryFrm>(QStringLiteral("TFinanceHistoryFrm"))) {
        // The busiest partner among those the window lists.
        const int client = BaseDao()
                               .Scalar(QStringLiteral("SELECT o.ClientId FROM SellOrders o JOIN ClientInfo c "
                                                      "ON c.Id = o.ClientId GROUP BY o.ClientId "
                                                      "ORDER BY COUNT(*) DESC LIMIT 1"),
                                       {}, -1)
                               .toInt();
        // Scalar gives -1 when no order has a listed supplier; SelectComboId then fails and the
        // busiest row is skipped.
        const int supplier = BaseDao()
                                 .Scalar(QStringLiteral("SELECT o.SupplierId FROM BuyOrders o JOIN SupplierInfo s "
                                                        "ON s.Id = o.SupplierId GROUP BY o.SupplierId "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"),
                                         {}, -1)
                                 .toInt();
        // C++17 lambdas cannot capture structured bindings, hence the init-captures kind = kind
        // and busiest = busiest below.
        for (const auto& [kind, busiest, name] :
             {std::tuple{0, client, "client history"}, std::tuple{1, supplier, "supplier history"}}) {
            // Prepared before the combo is read, so first is the first partner the window lists
            // for this kind.
            h->Prepare(kind);
            const int first = int(GetComboId(h->ComboBox1));
            // Chooses the client or supplier history statement by kind, so one lambda serves both
            // rows.
            auto history = [&, kind = kind](int partner) {
                return kind == 0 ? dao.GetClientHistorySql(partner) : dao.GetSupplierHistorySql(partner);
            };
            Print(std::string(name) + " open (first partner)", Time(
                                                                   runs,
                                                                   [&, kind = kind] {
                                                                       h->Prepare(kind);
                                                                       h->show();
                                                                       Render(h);
                                                                   },
                                                                   bare, [&] { return history(first); },
                                                                   [&] { h->hide(); }));
            h->show();
            // busiest may be -1 or absent from the combo; the window is hidden before skipping so
            // the next kind opens on a hidden window.
            if (!SelectComboId(h->ComboBox1, busiest)) {
                std::printf("  %-46s skipped (no listed partner with orders)\n", (std::string(name) + " busiest").c_str());
                h->hide();
                continue;
            }
            Print(std::string(name) + " busiest partner", Time(
                                                              runs,
                                                              [&, busiest = busiest] {
                                                                  // Reselected on each run before Button1Click reloads
                                                                  // the history for that partner.
                                                                  SelectComboId(h->ComboBox1, busiest);
                                                                  h->Button1Click();
                                                                  Render(h);
                                                              },
                                                              bare, [&, busiest = busiest] { return history(busiest); }));
            h->hide();
        }
    }

    // The entry windows: opened as the container opens them.
    if (auto* w = FormRegistry::Get<TOtherIncomeEditFrm>(QStringLiteral("TOtherIncomeEditFrm")))
        Print("other income entry open", Time(
                                             runs,
                                             [&] {
                                                 w->show();
                                                 Render(w);
                                             },
                                             bare, {}, [&] { w->hide(); }));
    if (auto* w = FormRegistry::Get<TExpensesEditFrm>(QStringLiteral("TExpensesEditFrm"))) {
        // The window keeps the chosen member between showings: the member with sales.
        w->show();
        SelectComboId(w->ComboBox8, kStaff);
        w->ComboBox8Change();
        w->hide();
        // Both expense rows share this floor: the staff user's sales totals for the current month.
        auto monthSales = [&] { return EmployeeDao().GetStaffMonthSellTotalsSql(kStaffUser, today.year(), today.month()); };
        Print("expense entry open (staff with sales)", Time(
                                                           runs,
                                                           [&] {
                                                               w->show();
                                                               Render(w);
                                                           },
                                                           bare, monthSales, [&] { w->hide(); }));
        w->show();
        Print("expense entry, staff chosen", Time(
                                                 runs,
                                                 [&] {
                                                     // Re-runs the member change with the same member
                                                     // still selected, timing the reload alone.
                                                     w->ComboBox8Change();
                                                     Render(w);
                                                 },
                                                 bare, monthSales));
        w->hide();
    }

    // Windows of the finance subsystem that may not be part of this build: opened as the
    // container opens them; the year totals beside their statement.
    const struct {
        const char* className;
        // Left empty for windows with no matching statement, which then print no floor.
        std::function<SqlFragment()> statement;
    } others[] = {
        {"TSumIncomeExpenseQryFrm", [&] { return dao.GetYearSummarySql(today.year(), -1); }},
        {"TPdtBuyDetailFrm", {}},
        {"TPdtSellDetailFrm", {}},
        {"TFinanceFuncsFrm", {}},
    };
    for (const auto& o : others) {
        // Find returns a plain QWidget, which is all show and Render need for these classes.
        QWidget* w = FormRegistry::Find(QString::fromLatin1(o.className));
        if (!w) {
            std::printf("  %-46s skipped (not in this build)\n", o.className);
            continue;
        }
        Print(std::string(o.className) + " open", Time(
                                                      runs,
                                                      [&] {
                                                          w->show();
                                                          Render(w);
                                                      },
                                                      bare, o.statement, [&] { w->hide(); }));
    }

    // Freed in order: the bare connection, then the dao, then the forms destroyed and the registry
    // cleared, then the common info and database manager.
    sqlite3_close(bare);
    daoHolder.reset();
    FormRegistry::DestroyAllForms();
    FormRegistry::Clear();
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
