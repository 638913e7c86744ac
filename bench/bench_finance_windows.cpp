// The finance windows over the five-year busy shop (FillBusyShop, ending today so that the
// windows open on data), as the user waits for them: each window opened as the container
// opens it (shown, data read, grid filled and painted), and for the statement windows
// each statistics mode over this year so far and over every year ("查询" to the window
// painted with its first screen and its totals row), beside the floor: the same SQL text
// with the same values run bare through the SQLite C interface on a warm connection of
// its own (for a statement window: its first page and its totals row). Medians of
// several runs. The goals: the income statement over every year per day and per entry,
// and the receivables over every year per day, painted within 300 ms and within 1.5
// times their floor. The windows are the registered ones of the finance subsystem,
// looked up by class name; a window that is not part of the build is skipped.
// Usage: bench_finance_windows [years=5] [runs=7]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/LoginLoader.h"
#include "core/SysDao.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/FinanceDao.h"
#include "finance/ui/ExpensesEditFrm.h"
#include "finance/ui/FinanceForms.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "finance/ui/OtherIncomeEditFrm.h"
#include "finance/ui/PdtDetailFrm.h"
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

void Render(QWidget* w) { WaitForPaint(w); }

struct Figures {
    double program = 0;
    double floor = -1; // no floor
    int rows = -1;
};

void Print(const std::string& name, const Figures& f)
{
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
    std::vector<double> p, fl;
    Figures out;
    for (int r = 0; r < runs; ++r) {
        p.push_back(ElapsedMs(program));
        if (after)
            after();
        if (statement) {
            const SqlFragment st = statement();
            fl.push_back(ElapsedMs([&] { RunBareStatement(bare, st, &out.rows); }));
        }
    }
    out.program = MedianMs(p);
    if (statement)
        out.floor = MedianMs(fl);
    return out;
}

// The same with several statements as the floor (each stepped bare in turn).
Figures TimeAll(int runs, const std::function<void()>& program, sqlite3* bare,
                const std::function<std::vector<SqlFragment>()>& statements, const std::function<void()>& after = {})
{
    std::vector<double> p, fl;
    Figures out;
    for (int r = 0; r < runs; ++r) {
        p.push_back(ElapsedMs(program));
        if (after)
            after();
        const std::vector<SqlFragment> st = statements();
        fl.push_back(ElapsedMs([&] {
            int rows = 0;
            out.rows = 0;
            for (const SqlFragment& f : st) {
                RunBareStatement(bare, f, &rows);
                out.rows += rows;
            }
        }));
    }
    out.program = MedianMs(p);
    out.floor = MedianMs(fl);
    return out;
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
    // Staff member 2 gets the login of user 2 (who holds about a quarter of the sales) and
    // this year's attendance, so the salary tab reads real figures.
    constexpr int kStaff = 2, kStaffUser = 2;
    {
        Transaction tx;
        BaseDao dao;
        dao.ExecSql(QStringLiteral("UPDATE SysUser SET AuthGroupId = 2, UserIdInGroup = ? WHERE Id = ?"),
                    {kStaff, kStaffUser});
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
        std::vector<SqlFragment> session;
        FinanceDao f;
        const QDate yearFirst(today.year(), 1, 1);
        for (auto statement : {&FinanceDao::GetIncomePaged, &FinanceDao::GetExpensePaged,
                               &FinanceDao::GetReceivablePaged, &FinanceDao::GetPayablePaged})
            for (int mode = 0; mode < 4; ++mode) {
                const PagedSql p = (f.*statement)(yearFirst, today, mode, -1);
                session.push_back(p.Page({}, PagedSqlModel::kPage));
                session.push_back(p.totals);
            }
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
    admin.Rights.fill(true);
    LoginLoader::LoadForUser(admin);
    RegisterFinanceForms();
    FormRegistry::CreateAllForms();

    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    std::optional<FinanceDao> daoHolder(std::in_place);
    FinanceDao& dao = *daoHolder;
    const QDate yearFirst(today.year(), 1, 1);
    std::printf("Today %s; medians of %d runs; open = show, query, fill, render once\n\n",
                qPrintable(today.toString(Qt::ISODate)), runs);
    std::printf("  %-46s %7s %12s %12s %7s\n", "window", "rows", "program ms", "floor ms", "ratio");

    // The four period statements: opened (today, per entry), then this year so far and
    // every year in each statistics mode. The window reads its first page and its totals.
    const struct {
        const char* className;
        const char* name;
        PagedSql (FinanceDao::*statement)(const QDate&, const QDate&, int, int);
    } periods[] = {
        {"TIncomeQryFrm", "income", &FinanceDao::GetIncomePaged},
        {"TExpensesQryFrm", "expense", &FinanceDao::GetExpensePaged},
        {"TShouldIncomeQryFrm", "receivable", &FinanceDao::GetReceivablePaged},
        {"TShouldPayQryFrm", "payable", &FinanceDao::GetPayablePaged},
    };
    auto firstScreen = [](const PagedSql& p) {
        SqlFragment both = p.Page({}, PagedSqlModel::kPage);
        return std::pair{both, p.totals};
    };
    const char* modeNames[] = {"per entry", "per day", "per month", "per year"};
    const QDate allFirst(1900, 1, 1), allLast(2100, 12, 31); // "所有年份"
    struct Goal {
        std::string name;
        Figures f;
    };
    std::vector<Goal> goals;
    for (const auto& k : periods) {
        auto* w = FormRegistry::Get<TPeriodStatementFrm>(QString::fromLatin1(k.className));
        if (!w) {
            std::printf("  %-46s skipped (not in this build)\n", k.className);
            continue;
        }
        const std::string name = k.name;
        auto floorOf = [&](const QDate& a, const QDate& b, int mode) {
            return [&, a, b, mode] {
                const auto [page, totals] = firstScreen((dao.*k.statement)(a, b, mode, -1));
                return std::vector<SqlFragment>{page, totals};
            };
        };
        Print(name + " open (today, per entry)", TimeAll(
                                                     runs,
                                                     [&] {
                                                         w->show();
                                                         Render(w);
                                                     },
                                                     bare, floorOf(today, today, 0), [&] { w->hide(); }));
        w->show();
        Render(w);
        QRadioButton* radios[] = {w->QryFrm3->RadioButton1, w->QryFrm3->RadioButton2, w->QryFrm3->RadioButton3,
                                  w->QryFrm3->RadioButton13};
        for (const auto& [from, to, span] : {std::tuple{yearFirst, today, "this year"}, std::tuple{allFirst, allLast, "every year"}})
            for (int mode = 0; mode < 4; ++mode) {
                w->QryFrm3->DateTimePicker1->setDate(from);
                w->QryFrm3->DateTimePicker2->setDate(to);
                radios[mode]->setChecked(true);
                const std::string label = name + " " + span + ", " + modeNames[mode];
                const Figures f = TimeAll(
                    runs,
                    [&] {
                        w->RunQuery();
                        Render(w);
                    },
                    bare, floorOf(from, to, mode));
                Print(label, f);
                if (std::string(span) == "every year" &&
                    ((name == "income" && mode <= 1) || (name == "receivable" && mode == 1)))
                    goals.push_back({label, f});
            }
        w->hide();
    }
    std::printf("\n  goals: first screen and totals painted within 300 ms and within 1.5x the floor\n");
    for (const Goal& g : goals) {
        const bool met = g.f.program < 300 && g.f.program <= 1.5 * g.f.floor;
        std::printf("  %-46s %8.1f ms, %5.2fx the floor: %s\n", g.name.c_str(), g.f.program,
                    g.f.program / std::max(1e-9, g.f.floor), Met(met));
    }
    std::printf("\n");

    // Account histories: opened for the kind (first partner), then the busiest partner.
    if (auto* h = FormRegistry::Get<TFinanceHistoryFrm>(QStringLiteral("TFinanceHistoryFrm"))) {
        // The busiest partner among those the window lists.
        const int client = BaseDao()
                               .Scalar(QStringLiteral("SELECT o.ClientId FROM SellOrders o JOIN ClientInfo c "
                                                      "ON c.Id = o.ClientId GROUP BY o.ClientId "
                                                      "ORDER BY COUNT(*) DESC LIMIT 1"),
                                       {}, -1)
                               .toInt();
        const int supplier = BaseDao()
                                 .Scalar(QStringLiteral("SELECT o.SupplierId FROM BuyOrders o JOIN SupplierInfo s "
                                                        "ON s.Id = o.SupplierId GROUP BY o.SupplierId "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"),
                                         {}, -1)
                                 .toInt();
        for (const auto& [kind, busiest, name] :
             {std::tuple{0, client, "client history"}, std::tuple{1, supplier, "supplier history"}}) {
            h->Prepare(kind);
            const int first = int(GetComboId(h->ComboBox1));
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
            if (!SelectComboId(h->ComboBox1, busiest)) {
                std::printf("  %-46s skipped (no listed partner with orders)\n", (std::string(name) + " busiest").c_str());
                h->hide();
                continue;
            }
            Print(std::string(name) + " busiest partner", Time(
                                                              runs,
                                                              [&, busiest = busiest] {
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
                                                     w->ComboBox8Change();
                                                     Render(w);
                                                 },
                                                 bare, monthSales));
        w->hide();
    }

    // Windows of the finance subsystem that may not be part of this build: opened as the
    // container opens them; the year totals beside their statement.
    // The detail lists open on the whole catalogue and the frame's dates, all partners.
    auto detail = [&](const char* className, bool sales) -> std::function<SqlFragment()> {
        return [&, className, sales] {
            auto* w = FormRegistry::Get<TPdtDetailFrmBase>(QString::fromLatin1(className));
            TQryFrm* q = w->QryFrm;
            return sales ? dao.GetPdtDecListSql(q->FilterNode(), q->GetStyleIds(), q->StartDate(), q->EndDate(),
                                                int(q->GetSelClientId()))
                         : dao.GetPdtIncListSql(q->FilterNode(), q->GetStyleIds(), q->StartDate(), q->EndDate(),
                                                int(q->GetSelSupplierId()));
        };
    };
    const struct {
        const char* className;
        std::function<SqlFragment()> statement; // none: the window runs no statement when opened
    } others[] = {
        {"TSumIncomeExpenseQryFrm", [&] { return dao.GetYearSummarySql(today.year(), -1); }},
        {"TPdtBuyDetailFrm", detail("TPdtBuyDetailFrm", false)},
        {"TPdtSellDetailFrm", detail("TPdtSellDetailFrm", true)},
        {"TFinanceFuncsFrm", {}},
    };
    for (const auto& o : others) {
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

    sqlite3_close(bare);
    daoHolder.reset();
    FormRegistry::DestroyAllForms();
    FormRegistry::Clear();
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
