// The four lists of single stock movements (purchases, returns to suppliers, sales and
// client returns) over 200,000 records each, spread over five years and 200 products
// with one style group. Each list is timed as the program runs it (build the statement,
// run it through Qt Sql, fetch every column of every row) beside its floor: the same SQL
// with the same values run bare through the SQLite C interface, in turns within a run.
// Usage: bench_movement_lists [records=200000] [runs=7]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "core/BaseDao.h"
#include "core/Transaction.h"
#include "finance/FinanceDao.h"

#include <QCoreApplication>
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

constexpr int kProducts = 200;

void Fill(int records, const QDate& first, int days)
{
    BaseDao dao;
    Transaction tx;
    dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) VALUES "
                               "('类一', 'P', 'C1', 1, 'P-1')"));
    for (int p = 0; p < kProducts; ++p)
        dao.ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) "
                                   "VALUES (?, 'P-1', ?, 0, ?)"),
                    {QStringLiteral("品%1").arg(p), QStringLiteral("B%1").arg(p, 3, 10, QLatin1Char('0')),
                     QStringLiteral("P-1-%1").arg(p + 1)});
    for (int v = 1; v <= 5; ++v)
        dao.ExecSql(QStringLiteral("INSERT INTO PdtStyleStringMap (PdtStyleString, PdtStyleStringName) VALUES (?, ?)"),
                    {QStringLiteral("1:%1").arg(v), QStringLiteral("色%1").arg(v)});
    for (int c = 1; c <= 50; ++c) {
        dao.ExecSql(QStringLiteral("INSERT INTO ClientInfo (ClientName) VALUES (?)"), {QStringLiteral("客户%1").arg(c)});
        dao.ExecSql(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES (?)"),
                    {QStringLiteral("供应商%1").arg(c)});
    }
    std::mt19937 rng(7);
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
    for (const auto& t : tables) {
        QSqlQuery q(dao.GetConnection());
        q.prepare(QString::fromLatin1(t.sql));
        for (int i = 0; i < records; ++i) {
            // Records in date order, as they are booked.
            const QDate day = first.addDays(qint64(i) * days / records);
            q.addBindValue(day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00"));
            q.addBindValue(QStringLiteral("B%1").arg(int(rng() % kProducts), 3, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("1:%1").arg(int(rng() % 5) + 1));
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 7;

    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    const QDate first(2021, 1, 1);
    const int days = 5 * 365 + 1;
    QElapsedTimer t;
    t.start();
    Fill(records, first, days);
    std::printf("%d records in each of the four tables over %d days, %d products (%.1f s)\n", records, days,
                kProducts, t.nsecsElapsed() / 1e9);

    const QDate last = first.addDays(days - 1);
    const QDate monthFirst(2024, 3, 1), monthLast(2024, 3, 31);
    PdtFilterNode root;
    root.SortFlg = true;
    root.QryCode = QStringLiteral("P");
    PdtFilterNode product;
    product.PdtCode = QStringLiteral("B007");
    product.StyleIds = {1};
    const QStringList styleValue{QStringLiteral("3")};

    std::optional<FinanceDao> holder(std::in_place);
    FinanceDao& f = *holder;
    using Fn = std::function<SqlFragment(const PdtFilterNode&, const QStringList&, const QDate&, const QDate&)>;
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
    const Scope scopes[] = {
        {"month, root", &root, {}, monthFirst, monthLast},
        {"month, product + style", &product, styleValue, monthFirst, monthLast},
        {"all years, root", &root, {}, first, last},
        {"all years, product + style", &product, styleValue, first, last},
    };

    // A session of the program first: every list once, then the file closed and opened
    // again as the program does.
    std::vector<SqlFragment> session;
    for (const auto& [listName, fn] : lists)
        for (const Scope& sc : scopes)
            session.push_back(fn(*sc.node, sc.values, sc.a, sc.b));
    holder.reset();
    if (!RunSessionAndReopen(session, file))
        return 1;
    holder.emplace();

    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    std::printf("Medians of %d runs\n\n  %-48s %7s %12s %12s %7s\n", runs, "list", "rows", "program ms", "floor ms",
                "ratio");
    double sink = 0;
    for (const auto& [listName, fn] : lists) {
        for (const Scope& sc : scopes) {
            std::vector<double> program, floor;
            int rows = 0;
            for (int r = 0; r < runs; ++r) {
                program.push_back(ElapsedMs([&] {
                    const SqlFragment st = fn(*sc.node, sc.values, sc.a, sc.b);
                    QSqlQuery q = BaseDao().SelectNew(st.sql, st.params);
                    const int cols = q.record().count();
                    while (q.next())
                        for (int col = 0; col < cols; ++col)
                            sink += q.value(col).toString().size();
                }));
                const SqlFragment st = fn(*sc.node, sc.values, sc.a, sc.b);
                floor.push_back(ElapsedMs([&] { sink += RunBareStatement(bare, st, &rows); }));
            }
            const double p = MedianMs(program), fl = MedianMs(floor);
            const std::string name = std::string(listName) + ", " + sc.name;
            std::printf("  %-48s %7d %12.2f %12.2f %6.2fx\n", name.c_str(), rows, p, fl, p / std::max(1e-9, fl));
        }
    }
    std::printf("\n(sink %.0f)\n", sink > 0 ? 0.0 : 1.0);
    sqlite3_close(bare);
    holder.reset();
    FreeDBMgr();
    return 0;
}
