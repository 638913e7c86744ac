// The login as the user waits for it, on a large shop: a data file of about 200 MB holding
// 20,000 products (with two style groups each), 5,000 clients and a long order history.
// Each run is a fresh start of the program's own path, in a process of its own:
//   start    program start (the process started) to the login window painted: the
//            paths settled, the data file opened and checked, the login window shown
//            with its remembered login;
//   login    Return on the login window to the main window painted: the password
//            checked, the remembered login saved, the product tree, lists and user
//            loaded, the backup copy started (it copies on a thread of its own), every
//            window created, the main window shown and painted;
// beside the floor, what no login can skip: the file opened bare with its check read,
// the password check (slow on purpose), and one bare pass over the rows of the product
// tree and its style groups. Goal: login within 1 s. Medians of several runs; the
// backup copy of each run ends before the next run starts.
//   bench_login [size in MB, default 200] [runs, default 5]
#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/LoginFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "products/PdtStyleDao.h"
#include "products/ProductTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <sqlite3.h>

namespace {

constexpr double kGoalMs = 1000;

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Milliseconds on the machine's monotonic clock (the same in every process).
double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BuildProducts(int total)
{
    PdtStyleDao styles;
    QList<StyleInfo> groups;
    for (const char* name : {"颜色", "尺码"}) {
        StyleInfo s;
        s.StyleName = QString::fromUtf8(name);
        s.Id = int(styles.AddStyle(s));
        s.Index = int(groups.size());
        groups << s;
    }
    ProductTree tree;
    tree.SetConnection();
    tree.CreateTreeView();
    tree.LoadTree();
    std::vector<PdtTreeNode*> level{tree.RootNode};
    int made = 0;
    for (int depth = 1; depth <= 4; ++depth) {
        std::vector<PdtTreeNode*> next;
        for (PdtTreeNode* parent : level)
            for (int k = 0; k < 5; ++k) {
                ++made;
                const QString name = QStringLiteral("类别%1").arg(made);
                next.push_back(tree.AddChildNodeNoWeb(parent, name, name, QStringLiteral("2%1").arg(made, 5, 10, QLatin1Char('0')),
                                                      0, QString(), QString(), QString(), true, nullptr));
            }
        level = std::move(next);
    }
    for (int i = 0; i < total; ++i) {
        const QString name = QStringLiteral("商品%1").arg(i);
        tree.AddChildNodeNoWeb(level[size_t(i) % level.size()], name + QStringLiteral("全称"), name,
                               QStringLiteral("1%1").arg(i, 6, 10, QLatin1Char('0')), 10 + i % 50,
                               QStringLiteral("69%1").arg(i), QStringLiteral("件"), QString(), false, &groups);
    }
    tree.SaveTree();
}

void BuildHistory(qint64 targetBytes, const QString& file)
{
    BaseDao dao;
    {
        Transaction tx;
        dao.ExecSql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 5000) "
            "INSERT INTO ClientInfo(ClientName, Addr, Rem) SELECT '客户' || i, '地址' || i, '' FROM n"));
        tx.Commit();
    }
    // Orders with a remark of about 1 KB each, in batches, until the file is large enough.
    int batch = 0;
    while (QFileInfo(file).size() < targetBytes && batch < 1000) {
        Transaction tx;
        dao.ExecSql(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 20000) "
                        "INSERT INTO SellOrders(OrderId, OrderDate, ClientId, State, SellState, Rem) "
                        "SELECT 'XS' || ? || '-' || i, '2026-01-01 10:00:00', i % 5000 + 1, 98, 91, hex(randomblob(500)) FROM n"),
                    {batch});
        tx.Commit();
        ++batch;
    }
}

// Ends the main window's modal loop right after its first paint, noting when that paint
// was done.
class MainPainted : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double at = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && at < 0 && !m_seen) {
            auto* main = qobject_cast<QDialog*>(FormRegistry::Find(QStringLiteral("TMainFrm")));
            if (main && o == main) {
                m_seen = true;
                // Posted: runs once this paint (and the children's) is on the screen.
                QTimer::singleShot(0, main, [this, main] {
                    at = Ms(*clock);
                    main->done(QDialog::Rejected);
                });
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

double Floor(const QString& file)
{
    QElapsedTimer t;
    t.start();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    long long bytes = 0;
    sqlite3_prepare_v2(raw, "SELECT SettingValue FROM SysSetting LIMIT 1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(st, 0);
    sqlite3_finalize(st);
    {
        LoginInfo probe;
        SysDao().CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), probe);
    }
    sqlite3_prepare_v2(raw,
                       "SELECT p.Id, p.Pdt_Name, p.Pdt_FullName, p.ParentCode, p.PdtCode, p.PdtCodeInt, p.PdtIndex, "
                       "p.SortFlg, p.WebId, p.WebUrl, p.Rem, p.DefaultPrice, p.BarCode, p.Unit, p.QryCode "
                       "FROM ProductDefine p ORDER BY p.PdtIndex, p.Id",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 15; ++c)
            bytes += sqlite3_column_bytes16(st, c);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(raw, "SELECT ps.PdtCode, s.Id, s.StyleCode, s.StyleName FROM PdtStyle ps "
                            "JOIN StyleDefine s ON s.Id = ps.StyleId", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c)
            bytes += sqlite3_column_bytes16(st, c);
    sqlite3_finalize(st);
    sqlite3_close(raw);
    (void)bytes;
    return Ms(t);
}

// One start of the program in this process: prints "start <ms> login <ms> floor <ms>",
// start counted from `startedAt` (the monotonic time at which the process was started).
int RunOnce(int argc, char** argv, const QString& dir, double startedAt)
{
    QApplication app(argc, argv);
    AppPaths::SetProgramDirForTests(dir);
    const QString file = dir + QStringLiteral("/Data/Kestal.mdb");
    GlobalObjFrm::RegisterAllForms();
    GlobalObjFrm::StoreButtonImages();
    double startMs = -1, loginMs = -1;
    {
        TFindDatabaseFrm findDatabase;
        TLoginFrm loginFrm;
        if (!GlobalObjFrm::StartUp(findDatabase)) {
            std::fprintf(stderr, "the data file did not open\n");
            return 1;
        }
        loginFrm.show();
        WaitForPaint(&loginFrm);
        startMs = MonotonicMs() - startedAt;

        loginFrm.Edit1->setText(QStringLiteral("admin"));
        loginFrm.Edit2->setText(QStringLiteral("admin"));
        loginFrm.CheckBox1->setChecked(true);
        MainPainted painted;
        QElapsedTimer fromReturn;
        painted.clock = &fromReturn;
        app.installEventFilter(&painted);
        fromReturn.start();
        loginFrm.Button1->click(); // Return presses the default button; the main window's loop runs inside
        app.removeEventFilter(&painted);
        loginMs = painted.at;
    }
    if (loginMs < 0) {
        std::fprintf(stderr, "the main window was not painted\n");
        return 1;
    }
    WaitForBackgroundBackups();
    const double floorMs = Floor(file); // while the program's connection is open (the password check reads through it)
    GlobalObjFrm::FreeGlobals();
    std::printf("start %.3f login %.3f floor %.3f\n", startMs, loginMs, floorMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const double startedAt = MonotonicMs();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 3 && std::strcmp(argv[1], "--run") == 0)
        return RunOnce(argc, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toDouble());
    QApplication app(argc, argv);
    (void)startedAt;
    const qint64 targetMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    QElapsedTimer t;
    t.start();
    BuildProducts(20000);
    BuildHistory(targetMb * 1024 * 1024, file);
    std::printf("prepared: %.1f MB data file with 20,000 products in %.0f ms\n",
                double(QFileInfo(file).size()) / 1048576.0, Ms(t));
    FreeCommonInfo();
    FreeDBMgr();

    std::vector<double> start, login, floor;
    for (int r = 0; r < runs; ++r) {
        QProcess run;
        run.setProcessChannelMode(QProcess::SeparateChannels);
        const double at = MonotonicMs();
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--run"), dir.path(), QString::number(at, 'f', 3)});
        if (!run.waitForFinished(600000) || run.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed: %s\n", r + 1, run.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> words = run.readAllStandardOutput().trimmed().split(' ');
        const int n = int(words.size());
        if (n < 6) {
            std::fprintf(stderr, "run %d printed nothing\n", r + 1);
            return 1;
        }
        start.push_back(words[n - 5].toDouble());
        login.push_back(words[n - 3].toDouble());
        floor.push_back(words[n - 1].toDouble());
        std::printf("run %d: start %.1f ms, login %.1f ms, floor %.1f ms\n", r + 1, start.back(), login.back(),
                    floor.back());
    }
    const double st = MedianMs(start), l = MedianMs(login), f = MedianMs(floor);
    std::printf("\nmedians of %d runs, each a fresh process\n", runs);
    std::printf("  start to login window painted:     %8.1f ms (from the process's start)\n", st);
    std::printf("  Return to main window painted:     %8.1f ms   floor %8.1f ms (file opened bare, password check, "
                "bare read of the tree rows)  %5.2fx\n",
                l, f, l / std::max(1e-9, f));
    std::printf("  goal (login within %.0f ms): %s\n", kGoalMs, Met(l < kGoalMs));
    return 0;
}
