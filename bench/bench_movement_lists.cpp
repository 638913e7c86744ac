// The four lists of single stock movements (purchases, returns to suppliers, sales and
// client returns) over 200,000 records each, spread over five years and 200 products
// with one style group. Each list is timed as the program runs it (build the statement,
// run it through Qt Sql, fetch every column of every row) beside its floor: the same SQL
// with the same values run bare through the SQLite C interface, in turns within a run.
// Then the windows that show them, and the four stock-movement query windows (losses,
// transfers in and out, allocations, as many records each), as the user waits for them:
// "查询" to the window painted, for a month and for every year, beside the statements the
// window ran stepped bare. Goal: every window painted within a second.
// Usage: bench_movement_lists [records=200000] [runs=7]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/Transaction.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/FinanceDao.h"
#include "finance/ui/PdtDetailFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtExportQryFrm.h"
#include "products/ui/PdtImportQryFrm.h"
#include "products/ui/PdtLossQryFrm.h"
#include "products/ui/PdtTransferQryFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "sales/ui/ReturnQryFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QSqlQueryModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Products are coded B000 to B199 (zero-padded to three digits), and every record draws its
// product as a random index below this count.
constexpr int kProducts = 200;

// Fills the file in one transaction, committed at the end. It adds a category, its products, five
// style values and 50 clients and suppliers. It then writes `records` rows of each of losses,
// changes and transfers, and `records` rows of each of the four movement tables. The i-th record
// of every table is dated `first` plus i*days/records days, so dates never go backwards. Example:
// with 200,000 records over 1,826 days, record 100,000 falls on day 913. The product is taken in
// 64 bits so large counts times days cannot overflow an int.
void Fill(int records, const QDate& first, int days)
{
    BaseDao dao;
    Transaction tx;
    // The category's QryCode 'P-1' is the ParentCode the products below are given, so they sit
    // under it in the tree.
    dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) VALUES "
                               "('类一', 'P', 'C1', 1, 'P-1')"));
    for (int p = 0; p < kProducts; ++p)
        dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) "
                                   "VALUES (?, 'P-1', ?, 0, ?)"),
                    {QStringLiteral("品%1").arg(p), QStringLiteral("B%1").arg(p, 3, 10, QLatin1Char('0')),
                     QStringLiteral("P-1-%1").arg(p + 1)});
    // Style strings 1:1 to 1:5 get names here; every record draws one of these five.
    for (int v = 1; v <= 5; ++v)
        dao.ExecSql(QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES (?, ?)"),
                    {QStringLiteral("1:%1").arg(v), QStringLiteral("色%1").arg(v)});
    // Records draw their client or supplier id from 1 to 50, matching the number of names inserted
    // here.
    for (int c = 1; c <= 50; ++c) {
        dao.ExecSql(QStringLiteral("INSERT INTO ClientInfo (ClientName) VALUES (?)"), {QStringLiteral("客户%1").arg(c)});
        dao.ExecSql(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES (?)"),
                    {QStringLiteral("供应商%1").arg(c)});
    }
    // A fixed seed makes the data the same on every run. The draws are shared by all loops in a
    // fixed order, so one added draw shifts every later value.
    std::mt19937 rng(7);
    // All four statements take their parameters in the same order (date, product, style, count,
    // price, extra, actual, should, partner), which lets one bind loop serve every table.
    const struct {
        const char* sql;
    } tables[] = {
        {"INSERT INTO PdtIncRecord (IncDate, PdtCode, PdtStyleString, IncCount, IncPrice, ExtraPay, ActuallyPay, "
         "ShouldPay, SupplierId, OperatorId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"},
        {"INSERT INTO SupplierPdtReturn (ReturnDate, PdtCode, PdtStyleString, ReturnCount, ReturnPrice, ExtraPay, "
         "ActuallyIncome, ShouldIncome, SupplierId, OperatorId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"},
        {"INSERT INTO PdtDecRecord (DecDate, PdtCode, PdtStyleString, PdtCount, PdtPrice, ExtraPay, ActuallyIncome, "
         "ShouldIncome, ClientId, SaleId, ClientFromType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"},
        {"INSERT INTO ClientPdtReturn (ReturnDate, PdtCode, PdtStyleString, PdtCount, PdtPrice, ExtraPay, "
         "ActuallyPay, ShouldPay, ClientId, SaleId, ClientFromType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"},
    };
    // The stock entries: losses, transfers in and out (half each), allocations.
    {
        // The three statements are prepared once and reused for every record.
        QSqlQuery loss(dao.GetConnection()), change(dao.GetConnection()), transfer(dao.GetConnection());
        loss.prepare(QStringLiteral("INSERT INTO PdtLoss (PdtCode, PdtStyleString, PdtCount, PdtPrice, LossDate, "
                                    "OperatorId, Rem) VALUES (?, ?, ?, ?, ?, 1, '损')"));
        change.prepare(QStringLiteral("INSERT INTO PdtChange (PdtCode, PdtStyleString, PdtCount, PdtPrice, ChangeDate, "
                                      "OperatorId, Rem) VALUES (?, ?, ?, ?, ?, 1, '转')"));
        transfer.prepare(QStringLiteral("INSERT INTO PdtTransfer (PdtCode, PdtStyleString, TransferDate, "
                                        "FromWarehouseId, ToWarehouseId, PdtCount, PdtPrice, OperatorId, Rem) "
                                        "VALUES (?, ?, ?, 1, 1, ?, ?, 1, '调')"));
        // Each index draws one product, style, count and price, and writes them to all three
        // tables on the same day.
        for (int i = 0; i < records; ++i) {
            const QString day = first.addDays(qint64(i) * days / records).toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
            const QString code = QStringLiteral("B%1").arg(int(rng() % kProducts), 3, 10, QLatin1Char('0'));
            const QString style = QStringLiteral("1:%1").arg(int(rng() % 5) + 1);
            // Count runs from 1 to 10; price runs from 0.0 to 99.9 in tenths.
            const double count = double(rng() % 10 + 1), price = double(rng() % 1000) / 10;
            for (QSqlQuery* q : {&loss, &change, &transfer}) {
                // addBindValue binds by position. PdtTransfer lists its date third while the other
                // two list it last, so the order of binds must follow each VALUES list.
                if (q == &transfer) {
                    q->addBindValue(code);
                    q->addBindValue(style);
                    q->addBindValue(day);
                } else {
                    q->addBindValue(code);
                    q->addBindValue(style);
                }
                // Odd indices negate the count for PdtChange only, so half its rows are negative.
                // Example: i=3 with count 4 stores -4.
                q->addBindValue(q == &change && i % 2 ? -count : count);
                q->addBindValue(price);
                if (q != &transfer)
                    q->addBindValue(day);
                if (!q->exec()) {
                    std::fprintf(stderr, "fill failed\n");
                    std::exit(1);
                }
            }
        }
    }
    for (const auto& t : tables) {
        QSqlQuery q(dao.GetConnection());
        q.prepare(QString::fromLatin1(t.sql));
        for (int i = 0; i < records; ++i) {
            // Records in date order, as they are booked.
            const QDate day = first.addDays(qint64(i) * days / records);
            q.addBindValue(day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00"));
            q.addBindValue(QStringLiteral("B%1").arg(int(rng() % kProducts), 3, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("1:%1").arg(int(rng() % 5) + 1));
            // Count is 1 to 10, price 0 to 99.9, extra pay 0 to 4, actual 0 to 99, should 0 to 49,
            // and the partner id 1 to 50.
            q.addBindValue(double(rng() % 10 + 1));
            q.addBindValue(double(rng() % 1000) / 10);
            q.addBindValue(double(rng() % 5));
            q.addBindValue(double(rng() % 100));
            q.addBindValue(double(rng() % 50));
            q.addBindValue(int(rng() % 50) + 1);
            if (!q.exec()) {
                std::fprintf(stderr, "fill failed\n");
                std::exit(1);
            }
        }
    }
    tx.Commit();
}

} // namespace

// One list window as the user meets it: its dates set, "查询" pressed, the window painted.
struct Window {
    const char* name;
    ListFrm* frm;
    // Writes the window's own two date pickers; which pickers depends on the kind of window.
    std::function<void(const QDate& a, const QDate& b)> setDates;
    // Presses "查询" on the window.
    std::function<void()> query;
    // The statements the window runs for its dates (the whole list when not paged: the
    // rows statement alone, totals empty).
    std::function<PagedSql()> statements;
    // Chooses whether BareWindow steps the first page and the totals, or the whole rows statement.
    bool paged;
};

// The statements of a query stepped bare: a paged list's first page and its totals, or
// the whole list.
double BareWindow(sqlite3* db, const Window& w)
{
    // Built outside the timed part, so the floor counts only the stepping.
    const PagedSql list = w.statements();
    return ElapsedMs([&] {
        if (w.paged) {
            // The first page, of PagedSqlModel::kPage rows, followed by the totals.
            RunBareStatement(db, list.Page({}, PagedSqlModel::kPage));
            RunBareStatement(db, list.totals);
        } else {
            RunBareStatement(db, list.rows);
        }
    });
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 1,000 records and three runs, so there is always a median of three or more.
    const int records = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 7;

    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    const QDate first(2021, 1, 1);
    // 5*365+1 = 1,826 days, which takes in 2024's leap day, so `last` is 2025-12-31.
    const int days = 5 * 365 + 1;
    QElapsedTimer t;
    t.start();
    Fill(records, first, days);
    std::printf("%d records in each of the four tables over %d days, %d products (%.1f s)\n", records, days,
                kProducts, t.nsecsElapsed() / 1e9);

    const QDate last = first.addDays(days - 1);
    // March 2024 lies inside the range. At 200,000 records over 1,826 days that is about 31*109.5
    // ≈ 3,400 rows per table.
    const QDate monthFirst(2024, 3, 1), monthLast(2024, 3, 31);
    PdtFilterNode root;
    root.SortFlg = true;
    root.QryCode = QStringLiteral("P");
    // Narrows a list to product B007 in style group 1, with the style value "3" passed alongside.
    PdtFilterNode product;
    product.PdtCode = QStringLiteral("B007");
    product.StyleIds = {1};
    const QStringList styleValue{QStringLiteral("3")};

    // The optional lets the DAO be destroyed before the reopen and built again after it. emplace
    // constructs into the same storage, so the reference `f` that the lambdas hold stays valid.
    std::optional<FinanceDao> holder(std::in_place);
    FinanceDao& f = *holder;
    using Fn = std::function<SqlFragment(const PdtFilterNode&, const QStringList&, const QDate&, const QDate&)>;
    // Each list is a FinanceDao statement built from a node, style values and two dates.
    const std::pair<const char*, Fn> lists[] = {
        {"stock in", [&](auto& n, auto& s, auto& a, auto& b) { return f.GetPdtIncListSql(n, s, a, b); }},
        {"return to supplier", [&](auto& n, auto& s, auto& a, auto& b) { return f.GetSupplierReturnListSql(n, s, a, b); }},
        {"stock out", [&](auto& n, auto& s, auto& a, auto& b) { return f.GetPdtDecListSql(n, s, a, b); }},
        {"client return", [&](auto& n, auto& s, auto& a, auto& b) { return f.GetClientReturnListSql(n, s, a, b); }},
    };
    struct Scope {
        const char* name;
        const PdtFilterNode* node;
        QStringList values;
        QDate a, b;
    };
    // Two date ranges, each with the whole tree and with one product plus style: 16 statements
    // over the four lists.
    const Scope scopes[] = {
        {"month, root", &root, {}, monthFirst, monthLast},
        {"month, product + style", &product, styleValue, monthFirst, monthLast},
        {"all years, root", &root, {}, first, last},
        {"all years, product + style", &product, styleValue, first, last},
    };

    // A session of the program first: every list once, then the file closed and opened
    // again as the program does.
    std::vector<SqlFragment> session;
    // Every statement of the timed loop is run once in the session, so the reopened file is met as
    // the program leaves it.
    for (const auto& [listName, fn] : lists)
        for (const Scope& sc : scopes)
            session.push_back(fn(*sc.node, sc.values, sc.a, sc.b));
    holder.reset();
    if (!RunSessionAndReopen(session, file))
        return 1;
    holder.emplace();

    // A separate read-only C connection for the floor, opened after the reopen so it reads the
    // filled file.
    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    std::printf("Medians of %d runs\n\n  %-48s %7s %12s %12s %7s\n", runs, "list", "rows", "program ms", "floor ms",
                "ratio");
    // Every fetched value adds to `sink`, and `sink` is printed as 0 or 1, so the reads have a
    // visible use.
    double sink = 0;
    for (const auto& [listName, fn] : lists) {
        for (const Scope& sc : scopes) {
            std::vector<double> program, floor;
            int rows = 0;
            // Program and floor alternate within each run, so any drift over the runs touches
            // both.
            for (int r = 0; r < runs; ++r) {
                program.push_back(ElapsedMs([&] {
                    // Building the statement is part of the program's time, as it is when the
                    // program runs a list.
                    const SqlFragment st = fn(*sc.node, sc.values, sc.a, sc.b);
                    QSqlQuery q = BaseDao().SelectNew(st.sql, st.params);
                    // Every column of every row is read and turned into text.
                    const int cols = q.record().count();
                    while (q.next())
                        for (int col = 0; col < cols; ++col)
                            sink += q.value(col).toString().size();
                }));
                const SqlFragment st = fn(*sc.node, sc.values, sc.a, sc.b);
                // `rows` is set by the bare run; the printed count is that of the last run.
                floor.push_back(ElapsedMs([&] { sink += RunBareStatement(bare, st, &rows); }));
            }
            const double p = MedianMs(program), fl = MedianMs(floor);
            const std::string name = std::string(listName) + ", " + sc.name;
            std::printf("  %-48s %7d %12.2f %12.2f %6.2fx\n", name.c_str(), rows, p, fl, p / std::max(1e-9, fl));
        }
    }
    std::printf("\n(sink %.0f)\n", sink > 0 ? 0.0 : 1.0);
    holder.reset();

    // The windows.
    LoginInfo admin;
    admin.UserId = 1;
    admin.UserName = QStringLiteral("admin");
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    CommonInfo* ci = GetCommonInfo();
    ci->SetLoginInfo(admin);
    // The common lists and the product tree are loaded before the windows are constructed.
    ci->LoadCommonLists();
    ci->SetProductTree();
    bool allMet = true;
    {
        TPdtBuyDetailFrm buy;
        TSupplierReturnQryFrm supplierReturn;
        TPdtSellDetailFrm sell;
        TClientReturnQryFrm clientReturn;
        TPdtLossQryFrm loss;
        TPdtImportQryFrm in;
        TPdtExportQryFrm out;
        TPdtTransferQryFrm transfer;
        // Tree-filtered windows keep their range in DateTimePicker2 and DateTimePicker3 of their
        // query form.
        auto treeDates = [](TQryFrm* q) {
            return [q](const QDate& a, const QDate& b) {
                q->DateTimePicker2->setDate(a);
                q->DateTimePicker3->setDate(b);
            };
        };
        // Stock-movement windows keep theirs in DateTimePicker1 and DateTimePicker2.
        auto moveDates = [](StockMoveQryFrm* f) {
            return [f](const QDate& a, const QDate& b) {
                f->DateTimePicker1->setDate(a);
                f->DateTimePicker2->setDate(b);
            };
        };
        // Takes a PdtStockDao member by pointer and calls it on a new DAO with the pickers'
        // current dates each time.
        auto stockList = [](StockMoveQryFrm* f, PagedSql (PdtStockDao::*statement)(const QDate&, const QDate&) const) {
            return [f, statement] { return (PdtStockDao().*statement)(f->DateTimePicker1->date(), f->DateTimePicker2->date()); };
        };
        FinanceDao fin;
        // Every window is marked paged, so each floor steps a first page and the totals.
        const std::vector<Window> windows = {
            {"stock in (采购明细查询)", &buy, treeDates(buy.QryFrm), [&] { buy.RunQuery(); },
             [&] { return fin.GetPdtIncListPaged(buy.QryFrm->FilterNode(), buy.QryFrm->GetStyleIds(), buy.QryFrm->StartDate(),
                                                 buy.QryFrm->EndDate(), -1); }, true},
            {"return to supplier", &supplierReturn, treeDates(supplierReturn.QryFrm), [&] { supplierReturn.RunQuery(); },
             [&] { return fin.GetSupplierReturnListPaged(supplierReturn.QryFrm->FilterNode(),
                                                         supplierReturn.QryFrm->GetStyleIds(),
                                                         supplierReturn.QryFrm->StartDate(),
                                                         supplierReturn.QryFrm->EndDate()); }, true},
            {"stock out (销售明细查询)", &sell, treeDates(sell.QryFrm), [&] { sell.RunQuery(); },
             [&] { return fin.GetPdtDecListPaged(sell.QryFrm->FilterNode(), sell.QryFrm->GetStyleIds(),
                                                 sell.QryFrm->StartDate(), sell.QryFrm->EndDate(), -1); }, true},
            {"client return", &clientReturn, treeDates(clientReturn.QryFrm), [&] { clientReturn.RunQuery(); },
             [&] { return fin.GetClientReturnListPaged(clientReturn.QryFrm->FilterNode(),
                                                       clientReturn.QryFrm->GetStyleIds(),
                                                       clientReturn.QryFrm->StartDate(), clientReturn.QryFrm->EndDate()); },
             true},
            {"losses (库存损耗查询)", &loss, moveDates(&loss), [&] { loss.RunQuery(); },
             stockList(&loss, &PdtStockDao::GetPdtLossPaged), true},
            {"transfers in", &in, moveDates(&in), [&] { in.RunQuery(); }, stockList(&in, &PdtStockDao::GetPdtImportPaged),
             true},
            {"transfers out", &out, moveDates(&out), [&] { out.RunQuery(); },
             stockList(&out, &PdtStockDao::GetPdtExportPaged), true},
            {"allocations", &transfer, moveDates(&transfer), [&] { transfer.RunQuery(); },
             stockList(&transfer, &PdtStockDao::GetPdtTransferPaged), true},
        };
        constexpr double kGoalMs = 1000;
        std::printf("\nWindows: \"查询\" to the window painted, medians of %d runs, ms; floor: the statements the "
                    "window ran, stepped bare\n  %-30s %-10s %8s %10s %10s %7s  %s\n",
                    runs, "window", "range", "rows", "window ms", "floor ms", "ratio", "goal < 1 s");
        for (const Window& w : windows) {
            w.frm->resize(1100, 600);
            w.frm->show();
            WaitForPaint(w.frm);
            // Only windows with a product tree get a product chosen, which is then passed on to
            // their query form.
            if (auto* tree = w.frm->findChild<TPdtTreeFrm*>()) {
                tree->SelectByPdtCode(QStringLiteral("000")); // every product
                if (auto* q = w.frm->findChild<TQryFrm*>())
                    q->SetProduct(tree->GetSelectedPdt(), true);
            }
            const std::pair<const char*, std::pair<QDate, QDate>> ranges[] = {{"month", {monthFirst, monthLast}},
                                                                               {"all years", {first, last}}};
            // The dates are set once per range; each run then presses "查询" again on them.
            for (const auto& [range, dates] : ranges) {
                w.setDates(dates.first, dates.second);
                std::vector<double> program, floor;
                for (int r = 0; r < runs; ++r) {
                    program.push_back(ElapsedMs([&] {
                        w.query();
                        WaitForPaint(w.frm);
                    }));
                    // The floor runs right after the window's query in the same run.
                    floor.push_back(BareWindow(bare, w));
                }
                // The rows the model holds after the last run; for a paged list this is what it
                // has loaded so far.
                const int rows = w.frm->Model()->rowCount();
                const double p = MedianMs(program), f = MedianMs(floor);
                const bool met = p < kGoalMs;
                allMet = allMet && met;
                std::printf("  %-30s %-10s %8d %10.1f %10.1f %6.2fx  %s\n", w.name, range, rows, p, f,
                            p / std::max(1e-9, f), Met(met));
                // Each line is flushed as its window finishes, so progress shows while later
                // windows run.
                std::fflush(stdout);
            }
            w.frm->hide();
        }
    }
    std::printf("\n(rows: the rows the grid holds after the query; a paged list reads more as it scrolls)\n"
                "goal (every window painted within a second): %s\n",
                Met(allMet));
    // The bare connection is closed before the program's own connection is freed.
    sqlite3_close(bare);
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
