// The stock list window over 50,000 stock rows (2,500 products in 20 warehouses), as the
// user waits for it: the root of the product tree chosen, "查询" to the window painted,
// per warehouse and summed over all warehouses, in two sorts each. Beside each, the
// floor: the statement the window ran, with the same values, stepped bare through the
// SQLite C interface on a warm connection of its own. Goal: painted within 300 ms.
//   bench_stock_list [runs]
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BenchWindows.h"

#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtCountQryDao.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtTreeFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 2500;
constexpr int kWarehouses = 20;
constexpr double kGoalMs = 300;

// Writes the whole catalogue inside one Transaction that is committed at the end: one category row
// (PdtCode 'K1', QryCode 'P-1') under 'P', then 2,500 products under that category with QryCode
// 'P-1-1' upward, 20 warehouses, and one stock row for each product in each warehouse.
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
    // INSERT OR IGNORE keeps a warehouse id that already exists in the shipped copy and goes on
    // without an error.
    for (int k = 1; k <= kWarehouses; ++k) {
        w.addBindValue(k);
        w.addBindValue(QStringLiteral("仓%1").arg(k));
        w.exec();
    }
    for (int i = 0; i < kProducts; ++i) {
        // Codes are padded to five digits, so i = 42 gives "S00042", and code order is the order
        // of creation.
        const QString code = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
        // 7919 and 2,500 share no factor, so the names are a permutation with each used once: i =
        // 1 gives "商品419". Sorting by name therefore differs from sorting by code.
        p.addBindValue(QStringLiteral("商品%1").arg((i * 7919) % kProducts));
        p.addBindValue(code);
        p.addBindValue(QStringLiteral("P-1-%1").arg(i + 1));
        p.exec();
        for (int k = 1; k <= kWarehouses; ++k) {
            s.addBindValue(code);
            s.addBindValue(k);
            // The count runs from 0 to 99 and the price from 1.0 to 5.9. For i = 0 and k = 1 the
            // count is 17 and the price is 1.1.
            s.addBindValue((i * 31 + k * 17) % 100);
            s.addBindValue(1.0 + ((i + k) % 50) / 10.0);
            // A failed stock insert ends the process with exit code 1 before the commit.
            if (!s.exec()) {
                std::fprintf(stderr, "insert failed\n");
                std::exit(1);
            }
        }
    }
    tx.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    Fill();
    // A session of the program first (the four lists once), after which the file is
    // closed and opened again as the program does (its planner statistics kept current).
    {
        PdtFilterNode root;
        root.SortFlg = true;
        root.QryCode = QStringLiteral("P");
        PdtCountQryDao dao;
        // These four argument sets are the four cases below (warehouse 7 ascending, warehouse 7 by
        // sort 3 descending, all warehouses, all by sort 4), so the warm-up session runs the
        // statements that are measured later.
        if (!RunSessionAndReopen({dao.GetPdtCountQry(root, {}, 7, 0, false), dao.GetPdtCountQry(root, {}, 7, 3, true),
                                  dao.GetPdtCountQry(root, {}, -1, 0, false), dao.GetPdtCountQry(root, {}, -1, 4, false)},
                                 file))
            return 1;
    }
    sqlite3* bare = nullptr;
    // The bare read-only connection is opened only after the reopen, so it reads the filled and
    // reopened file.
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    // An administrator with every right is logged in, and the common lists and product tree are
    // loaded, before TPdtCountFrm is created below.
    LoginInfo admin;
    admin.UserId = 1;
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    CommonInfo* ci = GetCommonInfo();
    ci->SetLoginInfo(admin);
    ci->LoadCommonLists();
    ci->SetProductTree();

    bool allMet = true;
    {
        auto frm = std::make_unique<TPdtCountFrm>();
        // A fixed size makes each painted run cover the same area.
        frm->resize(1000, 640);
        frm->show();
        WaitForPaint(frm.get());
        // The whole catalogue: the root of the tree.
        frm->PdtTreeFrm->SelectByPdtCode(QStringLiteral("000"));
        struct Case {
            const char* name;
            int warehouse; // -1: summed over all
            // An index into SortButtons. The case names tie 3 to count and 4 to weighted cost.
            int sort;
            bool desc;
        };
        const Case cases[] = {
            {"one warehouse (2,500 rows)", 7, 0, false},
            {"one warehouse, by count desc", 7, 3, true},
            {"summed over 20 warehouses", -1, 0, false},
            {"summed, by weighted cost", -1, 4, false},
        };
        std::printf("stock list over %d stock rows (%d products x %d warehouses), medians of %d runs, ms\n"
                    "  query = \"查询\" to the window painted\n",
                    kProducts * kWarehouses, kProducts, kWarehouses, runs);
        std::printf("  %-32s %7s %9s %9s %7s  %s\n", "case", "rows", "query", "floor", "ratio", "goal < 300 ms");
        for (const Case& c : cases) {
            QComboBox* wh = frm->QryFrm->ComboBox2;
            // A negative warehouse picks entry 0 of the combo. Other warehouses are found by item
            // data passed as qint64.
            wh->setCurrentIndex(c.warehouse < 0 ? 0 : wh->findData(QVariant::fromValue<qint64>(c.warehouse)));
            // Warehouse, sort and direction are set once per case outside the timing, so each
            // timed run covers only RunQuery and the paint.
            frm->SortButtons[c.sort]->click();
            (c.desc ? frm->RadioButton8 : frm->RadioButton7)->click();
            std::vector<double> prog, floor;
            int rows = 0;
            for (int r = 0; r < runs; ++r) {
                prog.push_back(ElapsedMs([&] {
                    frm->RunQuery();
                    WaitForPaint(frm.get());
                }));
                // The row count is read from the window's model after each run, and the last value
                // is printed.
                rows = frm->Model()->rowCount();
                // The floor statement is rebuilt from the window's own current choices, so it
                // carries the values the window ran with, not the case table's.
                const SqlFragment sql = PdtCountQryDao().GetPdtCountQry(
                    frm->QryFrm->FilterNode(), frm->QryFrm->GetStyleIds(), int(frm->QryFrm->GetSelWarehouseId()),
                    frm->SortIndex(), frm->Descending());
                floor.push_back(ElapsedMs([&] { RunBareStatement(bare, sql); }));
            }
            const double pm = MedianMs(prog), fm = MedianMs(floor);
            // Only the program's median is checked against the goal. The floor is printed for
            // comparison only.
            const bool met = pm < kGoalMs;
            allMet = allMet && met;
            std::printf("  %-32s %7d %9.1f %9.1f %6.2fx  %s\n", c.name, rows, pm, fm, pm / std::max(1e-9, fm), Met(met));
        }
        frm->hide();
    }
    std::printf("\ngoal (every case painted within %.0f ms): %s\n", kGoalMs, Met(allMet));
    std::fflush(stdout);
    sqlite3_close(bare);
    FreeCommonInfo();
    FreeDBMgr(); // before the application goes
    return 0;
}
