// The sales and purchase order list windows over a five-year busy shop (BusyShop.h:
// about 275,000 sales and purchase orders with about 550,000 lines, its clients,
// suppliers, staff and users). For each list and scope (today, one month, one year,
// everything, a name filter, and a few more filters) it prints:
//   first   the window's "查询": the first screen of rows and the totals row shown
//           (wall time, and the thread's CPU time beside it: the machine may be shared);
//   full    the same plus reading every further row into the grid (scrolled to the end);
//   bare    the same two statements (rows, totals) stepped through the SQLite C
//           interface reading every column of every row: the floor of "full";
//   shell   the same two statements run by the sqlite3 shell (output to /dev/null),
//           process start included;
//   ratio   full / bare, and full / shell.
// Medians of `runs` runs; in each run the window and the bare runs take turns.
// Usage: bench_order_lists [sellOrdersPerDay=148] [runs=5] [shop file]
// With a shop file the shop is kept there, or read from there when the file exists.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "BusyShop.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "sales/OrderDao.h"
#include "sales/ui/OrderListFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The statement as the sqlite3 shell takes it: positional parameters set with .param.
QByteArray ShellScript(const std::vector<SqlFragment>& statements)
{
    QByteArray script = ".output /dev/null\n";
    for (const SqlFragment& f : statements) {
        script += ".param clear\n";
        for (int i = 0; i < f.params.size(); ++i) {
            const QVariant& v = f.params.at(i);
            QString value;
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
                value = v.toString();
            else
            {
                // An SQL text literal, quoted once more for the dot-command's argument.
                QString text = QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                               QLatin1Char('\'');
                text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
                value = QLatin1Char('"') + text + QLatin1Char('"');
            }
            script += QStringLiteral(".param set ?%1 %2\n").arg(i + 1).arg(value).toUtf8();
        }
        script += f.sql.toUtf8() + ";\n";
    }
    return script;
}

double RunShell(const QString& shell, const QString& file, const QByteArray& script)
{
    return ElapsedMs([&] {
        QProcess p;
        p.start(shell, {QStringLiteral("-bail"), file});
        p.write(script);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 shell failed: %s\n", p.readAllStandardError().constData());
            std::exit(1);
        }
    });
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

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
    std::printf("busy shop: %d sales orders (held ones included), %d purchase orders, %d order lines, "
                "2000 clients (%.1f s)\n",
                shop.sellOrders, shop.buyOrders, sellLines + buyLines, t.nsecsElapsed() / 1e9);
    if (!keep.isEmpty() && !QFile::exists(keep))
        QFile::copy(file, keep);

    LoginInfo admin;
    admin.UserId = 1;
    admin.AuthGroupId = 1;
    admin.UserIdInGroup = 1;
    admin.Rights.fill(true);
    GetCommonInfo()->SetLoginInfo(admin);
    GetCommonInfo()->LoadCommonLists();

    sqlite3* bare = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the file bare\n");
        return 1;
    }
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    const QDate last = opt.first.addDays(opt.days - 1);
    auto range = [](const QDate& a, const QDate& b) {
        return [a, b](OrderListFrm& f) {
            f.DateTimePicker1->setDate(a);
            f.DateTimePicker2->setDate(b);
        };
    };
    auto also = [](std::function<void(OrderListFrm&)> first, std::function<void(OrderListFrm&)> then) {
        return [first, then](OrderListFrm& f) {
            first(f);
            then(f);
        };
    };
    const auto today = range(last, last);
    const auto month = range(last.addMonths(-1).addDays(1), last);
    const auto year = range(last.addYears(-1).addDays(1), last);
    const auto all = range(opt.first, last);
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
    TSellOrdersFrm& sell = *sellHolder;
    TBuyOrdersFrm& buy = *buyHolder;
    std::printf("\nMedians of %d runs, ms\n  %-36s %8s %9s %9s %9s %9s %9s %7s %7s\n", runs, "list, scope", "rows",
                "first", "first cpu", "full", "bare", "shell", "/bare", "/shell");
    double sink = 0;
    auto benchList = [&](const char* listName, OrderListFrm& frm, const std::vector<Scope>& scopes) {
        frm.FormShow();
        for (const Scope& sc : scopes) {
            std::vector<double> first, firstCpu, full, floor, viaShell;
            int rows = 0;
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
                QElapsedTimer w;
                const double cpu0 = ThreadCpuMs();
                w.start();
                frm.QueryOrders(false);
                first.push_back(w.nsecsElapsed() / 1e6);
                firstCpu.push_back(ThreadCpuMs() - cpu0);
                QSqlQueryModel* m = frm.Model();
                while (m->canFetchMore())
                    m->fetchMore();
                full.push_back(w.nsecsElapsed() / 1e6);
                rows = m->rowCount();
                // The same statements bare.
                std::vector<SqlFragment> statements;
                if (&frm == &sell) {
                    const OrderDao::PagedList p = OrderDao().GetSellOrderListPaged(
                        frm.Edit1->text(), frm.Edit4->text(), frm.Edit2->text(), frm.Edit3->text(),
                        frm.ComboFilter(frm.ComboBox3), frm.ComboFilter(frm.ComboBox1), frm.ShopFilter(),
                        frm.ComboFilter(frm.ComboBox2), frm.ComboFilter(frm.ComboBox4),
                        QDateTime(frm.DateTimePicker1->date(), QTime()), QDateTime(frm.DateTimePicker2->date(), QTime()));
                    statements = {p.rows, p.totals};
                } else {
                    const OrderDao::PagedList p = OrderDao().GetBuyOrderListPaged(
                        frm.Edit1->text(), frm.Edit3->text(), frm.Edit2->text(), frm.ComboFilter(frm.ComboBox1),
                        frm.ShopFilter(), frm.ComboFilter(frm.ComboBox2), frm.ComboFilter(frm.ComboBox4),
                        frm.ComboFilter(frm.ComboBox3), QDateTime(frm.DateTimePicker1->date(), QTime()),
                        QDateTime(frm.DateTimePicker2->date(), QTime()));
                    statements = {p.rows, p.totals};
                }
                floor.push_back(ElapsedMs([&] {
                    for (const SqlFragment& s : statements)
                        sink += RunBareStatement(bare, s);
                }));
                if (!shell.isEmpty())
                    viaShell.push_back(RunShell(shell, file, ShellScript(statements)));
            }
            const double fl = MedianMs(floor), fu = MedianMs(full);
            const std::string name = std::string(listName) + ", " + sc.name;
            const double sh = viaShell.empty() ? 0.0 : MedianMs(viaShell);
            std::printf("  %-36s %8d %9.1f %9.1f %9.1f %9.1f %9.1f %6.2fx %6.2fx\n", name.c_str(), rows, MedianMs(first),
                        MedianMs(firstCpu), fu, fl, sh, fu / std::max(1e-9, fl), fu / std::max(1e-9, sh));
            std::fflush(stdout);
        }
    };
    benchList("sales", sell, sellScopes);
    benchList("purchases", buy, buyScopes);
    std::printf("\n(sink %.0f)\n", sink > 0 ? 0.0 : 1.0);
    sqlite3_close(bare);
    // Windows, lists and the connection go while Qt is still there: a connection left to the
    // exit handlers outlives the Sql module and crashes the exit.
    sellHolder.reset();
    buyHolder.reset();
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
