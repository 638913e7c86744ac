// The stock list statement over 50,000 stock rows (2,500 products in 20 warehouses), for
// the root of the product tree: one warehouse and summed over all warehouses, run and
// loaded whole into a query model as the stock list window does. Beside each, the floor:
// the bare select of the same rows (one warehouse; grouped sums) into the same model.
//   bench_stock_list [runs]
#include "BenchSupport.h"

#include "core/BaseDao.h"
#include "core/ui/kit/GridUtils.h"
#include "products/PdtCountQryDao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr int kProducts = 2500;
constexpr int kWarehouses = 20;

void Fill()
{
    QSqlDatabase db = GetDBMgr()->GetConnection();
    Transaction tx;
    QSqlQuery q(db);
    q.exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) "
                          "VALUES ('类', 'P', 'K1', 1, 'P-1')"));
    QSqlQuery p(db), w(db), s(db);
    p.prepare(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, ParentCode, PdtCode, SortFlg, QryCode) "
                             "VALUES (?, 'P-1', ?, 0, ?)"));
    w.prepare(QStringLiteral("INSERT OR IGNORE INTO Warehouse (Id, Name) VALUES (?, ?)"));
    s.prepare(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                             "VALUES (?, '1:1', ?, ?, ?)"));
    for (int k = 1; k <= kWarehouses; ++k) {
        w.addBindValue(k);
        w.addBindValue(QStringLiteral("仓%1").arg(k));
        w.exec();
    }
    for (int i = 0; i < kProducts; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
        p.addBindValue(QStringLiteral("商品%1").arg((i * 7919) % kProducts));
        p.addBindValue(code);
        p.addBindValue(QStringLiteral("P-1-%1").arg(i + 1));
        p.exec();
        for (int k = 1; k <= kWarehouses; ++k) {
            s.addBindValue(code);
            s.addBindValue(k);
            s.addBindValue((i * 31 + k * 17) % 100);
            s.addBindValue(1.0 + ((i + k) % 50) / 10.0);
            if (!s.exec()) {
                std::fprintf(stderr, "insert failed\n");
                std::exit(1);
            }
        }
    }
    tx.Commit();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds to run the statement and load every row into a model.
double Load(const SqlFragment& sql, int* rows)
{
    QElapsedTimer t;
    t.start();
    BaseDao dao;
    QSqlQuery q(dao.GetConnection());
    BaseDao::Run(q, sql.sql, sql.params);
    QSqlQueryModel m;
    m.setQuery(std::move(q));
    FetchAllRows(&m);
    *rows = m.rowCount();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!OpenShippedCopy(dir.path()))
        return 1;
    Fill();

    PdtFilterNode root;
    root.SortFlg = true;
    root.QryCode = QStringLiteral("P");
    struct Case {
        const char* name;
        SqlFragment program;
        SqlFragment floor;
    };
    const Case cases[] = {
        {"one warehouse (2,500 rows)", PdtCountQryDao().GetPdtCountQry(root, {}, 7, 0, false),
         {QStringLiteral("SELECT * FROM PdtCount WHERE WarehouseId=?"), {7}}},
        {"one warehouse, by count desc", PdtCountQryDao().GetPdtCountQry(root, {}, 7, 4, true),
         {QStringLiteral("SELECT * FROM PdtCount WHERE WarehouseId=? ORDER BY PdtCount DESC"), {7}}},
        {"summed over 20 warehouses", PdtCountQryDao().GetPdtCountQry(root, {}, -1, 0, false),
         {QStringLiteral("SELECT PdtCode, PdtStyleString, SUM(PdtCount), SUM(PdtCount*PdtPrice) FROM PdtCount "
                         "GROUP BY PdtCode, PdtStyleString"),
          {}}},
        {"summed, by weighted cost", PdtCountQryDao().GetPdtCountQry(root, {}, -1, 5, false),
         {QStringLiteral("SELECT PdtCode, PdtStyleString, SUM(PdtCount*PdtPrice)/SUM(PdtCount) AS c FROM PdtCount "
                         "GROUP BY PdtCode, PdtStyleString ORDER BY c"),
          {}}},
    };
    std::printf("stock list over %d stock rows (%d products x %d warehouses), median of %d runs\n",
                kProducts * kWarehouses, kProducts, kWarehouses, runs);
    for (const Case& c : cases) {
        std::vector<double> prog, floor;
        int rows = 0, floorRows = 0;
        for (int r = 0; r < runs; ++r) {
            prog.push_back(Load(c.program, &rows));
            floor.push_back(Load(c.floor, &floorRows));
        }
        std::printf("  %-32s %8.1f ms (%d rows incl. totals)   floor %8.1f ms (%d rows)\n", c.name, Median(prog),
                    rows, Median(floor), floorRows);
    }
    std::fflush(stdout);
    FreeDBMgr(); // before the application goes
    return 0;
}
