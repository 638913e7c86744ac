// The sales and purchase order list windows over a five-year busy shop (BusyShop.h:
// about 275,000 sales and purchase orders with about 550,000 lines, its clients,
// suppliers, staff and users), as the user waits for them. The window is open; for each
// list and scope (today, one month, one year, everything, name and number filters, a
// state, a shop) it prints:
//   query   from "查询" to the window painted with its first screen and its totals row;
//   floor   the same two statements (the first page, the totals row) with the same
//           values stepped bare through the SQLite C interface on a warm connection of
//           its own, reading every column of every row;
//   ratio   query / floor;
//   end     Ctrl+End sent to the grid, to the grid painted with the last order (the list
//           spans every order from the query on: the rows of the end are read there),
//           beside its floor, the statements the grid ran for it stepped bare;
//   middle  the scroll bar's slider moved to the middle, to the grid painted with the
//           orders there, beside the statements it ran, bare;
// and the goals (the first screen with its totals painted within 300 ms; the last order
// after Ctrl+End over everything within 300 ms and 1.5x its floor) with whether they are
// met. Medians of `runs` runs; in each run the window and the bare runs take turns.
// Usage: bench_order_lists [sellOrdersPerDay=148] [runs=5] [shop file]
// With a shop file the shop is kept there, or read from there when the file exists.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BenchWindows.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "sales/OrderDao.h"
#include "sales/ui/OrderListFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kGoalMs = 300;

bool OpenShippedCopyAt(const QString& file)
{
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why))) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(why));
        return false;
    }
    return true;
}

struct Scope {
    std::string name;
    std::function<void(OrderListFrm&)> set;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BusyShopOptions opt;
    opt.sellOrdersPerDay = argc > 1 ? std::max(1, atoi(argv[1])) : 148;
    opt.clients = 2000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    QTemporaryDir dir;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    QElapsedTimer t;
    t.start();
    BusyShopResult shop;
    if (!keep.isEmpty() && QFile::exists(keep)) {
        FreeDBMgr();
        QFile::remove(file);
        if (!QFile::copy(keep, file) || !OpenShippedCopyAt(file))
            return 1;
        shop.sellOrders = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders")).toInt();
        shop.buyOrders = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM BuyOrders")).toInt();
    } else {
        shop = FillBusyShop(opt);
    }
    BaseDao dao;
    const int sellLines = dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")).toInt();
    const int buyLines = dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM BuyOrderItem")).toInt();
    const QDate first = QDate::fromString(dao.Scalar(QStringLiteral("SELECT substr(MIN(OrderDate), 1, 10) FROM SellOrders"))
                                              .toString(),
                                          Qt::ISODate);
    const QDate last = QDate::fromString(dao.Scalar(QStringLiteral("SELECT substr(MAX(OrderDate), 1, 10) FROM SellOrders"))
                                             .toString(),
                                         Qt::ISODate);
    std::printf("busy shop: %d sales orders (held ones included), %d purchase orders, %d order lines, "
                "2000 clients, %s to %s (%.1f s)\n",
                shop.sellOrders, shop.buyOrders, sellLines + buyLines, qPrintable(first.toString(Qt::ISODate)),
                qPrintable(last.toString(Qt::ISODate)), t.nsecsElapsed() / 1e9);
    if (!keep.isEmpty() && !QFile::exists(keep))
        QFile::copy(file, keep);

    LoginInfo admin;
    admin.UserId = 1;
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    auto logIn = [&] {
        GetCommonInfo()->SetLoginInfo(admin);
        GetCommonInfo()->LoadCommonLists();
    };
    logIn();

    sqlite3* bare = nullptr;

    auto range = [](const QDate& a, const QDate& b) {
        return [a, b](OrderListFrm& f) {
            f.DateTimePicker1->setDate(a);
            f.DateTimePicker2->setDate(b);
        };
    };
    auto also = [](std::function<void(OrderListFrm&)> one, std::function<void(OrderListFrm&)> then) {
        return [one, then](OrderListFrm& f) {
            one(f);
            then(f);
        };
    };
    const auto today = range(last, last);
    const auto month = range(last.addMonths(-1).addDays(1), last);
    const auto year = range(last.addYears(-1).addDays(1), last);
    const auto all = range(first, last);
    auto comboAt = [](QComboBox* OrderListFrm::*box, qint64 id) {
        return [box, id](OrderListFrm& f) {
            QComboBox* c = f.*box;
            c->setCurrentIndex(c->findData(QVariant::fromValue<qint64>(id)));
        };
    };
    const std::vector<Scope> sellScopes = {
        {"today", today},
        {"one month", month},
        {"one year", year},
        {"everything", all},
        {"everything, name 买家1234", also(all, [](OrderListFrm& f) { f.Edit2->setText(QStringLiteral("买家1234")); })},
        {"everything, name 买家", also(all, [](OrderListFrm& f) { f.Edit2->setText(QStringLiteral("买家")); })},
        {"everything, number 12345", also(all, [](OrderListFrm& f) { f.Edit1->setText(QStringLiteral("12345")); })},
        {"everything, state 110", also(all, comboAt(&OrderListFrm::ComboBox3, 110))},
        {"everything, shop 2", also(all, comboAt(&OrderListFrm::ComboBox5, 2))},
    };
    const std::vector<Scope> buyScopes = {
        {"today", today},
        {"one month", month},
        {"one year", year},
        {"everything", all},
        {"everything, supplier 供应商1", also(all, [](OrderListFrm& f) { f.Edit2->setText(QStringLiteral("供应商1")); })},
    };

    // Held so they can go before the data file is closed at the end.
    auto sellHolder = std::make_unique<TSellOrdersFrm>();
    auto buyHolder = std::make_unique<TBuyOrdersFrm>();
    std::printf("\nMedians of %d runs, ms; query = from \"查询\" to the window painted with the first screen and "
                "totals; end = Ctrl+End to the last order painted; middle = the slider moved to the middle, painted\n"
                "  %-34s %8s %8s %8s %7s %8s %8s %7s %8s %8s %7s  %s\n",
                runs, "list, scope", "rows", "query", "floor", "ratio", "end", "floor", "ratio", "middle", "floor",
                "ratio", "goal < 300 ms");
    double sink = 0;
    bool allMet = true;
    bool endMet = true;
    // A session of the program first (each scope queried once), after which the file is
    // closed and opened again as the program does (its planner statistics kept current).
    for (auto [frm, scopes] : {std::pair{static_cast<OrderListFrm*>(sellHolder.get()), &sellScopes},
                               std::pair{static_cast<OrderListFrm*>(buyHolder.get()), &buyScopes}}) {
        frm->FormShow();
        for (const Scope& sc : *scopes) {
            sc.set(*frm);
            frm->QueryOrders(false);
        }
    }
    if (!ReopenAsTheProgramDoes(file))
        return 1;
    logIn();
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }

    auto benchList = [&](const char* listName, OrderListFrm& frm, const std::vector<Scope>& scopes) {
        frm.resize(1000, 640);
        frm.show();
        WaitForPaint(&frm);
        for (const Scope& sc : scopes) {
            std::vector<double> query, floor, end, endFloor, middle, middleFloor;
            int rows = 0;
            bool atEnd = true;
            for (int r = 0; r < runs; ++r) {
                // A fresh filter bar, then the scope's filters and "查询".
                frm.Edit1->clear();
                frm.Edit2->clear();
                frm.Edit3->clear();
                if (frm.Edit4)
                    frm.Edit4->clear();
                frm.ComboBox3->setCurrentIndex(0);
                frm.ComboBox5->setCurrentIndex(0);
                sc.set(frm);
                query.push_back(ElapsedMs([&] {
                    frm.QueryOrders(false);
                    WaitForPaint(&frm);
                }));
                // The same statements bare: what the window ran.
                const PagedSql list = frm.CurrentList();
                floor.push_back(ElapsedMs([&] {
                    sink += RunBareStatement(bare, list.Page({}, PagedSqlModel::kPage));
                    sink += RunBareStatement(bare, list.totals);
                }));
                auto* m = qobject_cast<PagedSqlModel*>(frm.Model());
                QTableView* grid = frm.DBGrid1;
                grid->setFocus();
                rows = m->rowCount();
                // Ctrl+End: the last order painted; then the statements it ran, bare.
                std::vector<SqlFragment> ran;
                m->LogReads(&ran);
                end.push_back(ElapsedMs([&] {
                    PressKey(grid, Qt::Key_End, Qt::ControlModifier);
                    WaitForPaint(grid->viewport());
                }));
                m->LogReads(nullptr);
                atEnd = atEnd && (rows == 0 || (frm.CurrentRow() == rows - 1 &&
                                                m->data(m->index(rows - 1, 0)).isValid() && m->rowCount() == rows));
                endFloor.push_back(ElapsedMs([&] {
                    for (const SqlFragment& f : ran)
                        sink += RunBareStatement(bare, f);
                }));
                // The slider in the middle.
                ran.clear();
                m->LogReads(&ran);
                QScrollBar* bar = grid->verticalScrollBar();
                middle.push_back(ElapsedMs([&] {
                    bar->setSliderPosition(bar->maximum() / 2);
                    WaitForPaint(grid->viewport());
                }));
                m->LogReads(nullptr);
                middleFloor.push_back(ElapsedMs([&] {
                    for (const SqlFragment& f : ran)
                        sink += RunBareStatement(bare, f);
                }));
            }
            const double q = MedianMs(query), fl = MedianMs(floor), e = MedianMs(end), ef = MedianMs(endFloor),
                         mi = MedianMs(middle), mf = MedianMs(middleFloor);
            const bool met = q < kGoalMs;
            allMet = allMet && met;
            if (sc.name == "everything" && std::string(listName) == "sales")
                endMet = e < kGoalMs && e <= 1.5 * ef;
            const std::string name = std::string(listName) + ", " + sc.name;
            // A move that read nothing (the rows there were read with the first page) has no
            // floor: it is the grid's painting alone.
            const auto ratio = [](double ms, double floorMs) {
                char text[32];
                if (floorMs < 0.01)
                    std::snprintf(text, sizeof text, "%8s %7s", "-", "-");
                else
                    std::snprintf(text, sizeof text, "%8.1f %6.2fx", floorMs, ms / floorMs);
                return std::string(text);
            };
            std::printf("  %-34s %8d %8.1f %8.1f %6.2fx %8.1f %s %8.1f %s  %s%s\n", name.c_str(), rows, q, fl,
                        q / std::max(1e-9, fl), e, ratio(e, ef).c_str(), mi, ratio(mi, mf).c_str(), Met(met),
                        atEnd ? "" : "  (the last order was NOT shown)");
            std::fflush(stdout);
        }
        frm.hide();
    };
    benchList("sales", *sellHolder, sellScopes);
    benchList("purchases", *buyHolder, buyScopes);
    std::printf("\ngoal (every first screen with its totals painted within %.0f ms): %s\n", kGoalMs, Met(allMet));
    std::printf("goal (the sales list over everything: Ctrl+End paints the last order within %.0f ms and 1.5x its "
                "floor): %s\n(sink %.0f)\n",
                kGoalMs, Met(endMet), sink > 0 ? 0.0 : 1.0);
    sqlite3_close(bare);
    // Windows, lists and the connection go while Qt is still there: a connection left to the
    // exit handlers outlives the Sql module and crashes the exit.
    sellHolder.reset();
    buyHolder.reset();
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
