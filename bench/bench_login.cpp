// What a login costs on a large shop: a data file of about 200 MB holding 20,000
// products (with two style groups each), 5,000 clients and a long order history.
// Prints the time of each step the login runs: the product tree, the user's lists, the
// start of the backup copy (which runs on a thread of its own) and the creation of every
// window; then the login's total beside its floor (the password check and one bare read
// of the tree's rows, which no login can skip).
//   bench_login [size in MB, default 200]
#include "bench/BenchSupport.h"
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/LoginLoader.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/GlobalObjFrm.h"
#include "products/PdtStyleDao.h"
#include "products/ProductLists.h"
#include "products/ProductTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <sqlite3.h>
#include <vector>

namespace {

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const qint64 targetMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;
    QString why;
    QElapsedTimer t;
    t.start();
    BuildProducts(20000);
    BuildHistory(targetMb * 1024 * 1024, file);
    std::printf("prepared: %.1f MB data file in %.0f ms\n", double(QFileInfo(file).size()) / 1048576.0, Ms(t));

    // A fresh run: reopen, as the start-up does.
    FreeCommonInfo();
    FreeDBMgr();
    SetDBConnection(DBMgr::OpenDataFile(file, &why));
    GlobalObjFrm::RegisterAllForms();
    CommonInfo* ci = GetCommonInfo();
    ci->SetDataPath(file);
    ci->SetBakDataPath(dir.path() + QStringLiteral("/数据库备份"));

    // The floor: what no login can skip, the password check (slow on purpose) and one
    // bare pass over the tree's rows on a connection of its own (values read, nothing built).
    double floorMs = 0;
    {
        LoginInfo probe;
        SysDao sys;
        t.restart();
        sys.CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), probe);
        floorMs += Ms(t);
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        t.restart();
        sqlite3_prepare_v2(raw,
                           "SELECT p.Id, p.Pdt_Name, p.Pdt_FullName, p.ParentCode, p.PdtCode, p.PdtCodeInt, p.PdtIndex, "
                           "p.SortFlg, p.WebId, p.WebUrl, p.Rem, p.DefaultPrice, p.BarCode, p.Unit, p.QryCode "
                           "FROM ProductDefine p ORDER BY p.PdtIndex, p.Id",
                           -1, &st, nullptr);
        long long bytes = 0;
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
        floorMs += Ms(t);
        sqlite3_close(raw);
        (void)bytes;
    }

    QElapsedTimer all;
    all.start();
    t.restart();
    LoginInfo login;
    SysDao sys;
    const int result = sys.CheckLogIn(QStringLiteral("admin"), QStringLiteral("admin"), login);
    std::printf("login check (PBKDF2):   %8.1f ms (result %d)\n", Ms(t), result);
    t.restart();
    ci->SetProductTree();
    std::printf("product tree:           %8.1f ms (%d nodes)\n", Ms(t), ci->GetProductTree().View ? ci->GetProductTree().View->NodeCount() : 0);
    t.restart();
    LoginLoader::LoadForUser(login);
    std::printf("code and reference lists:%7.1f ms\n", Ms(t));
    t.restart();
    QElapsedTimer backupClock;
    backupClock.start();
    double backupMs = 0;
    QString backupWhy;
    bool backed = false;
    LoginLoader::StartLoginBackup([&](bool ok, const QString& w) {
        backed = ok;
        backupWhy = w;
        backupMs = Ms(backupClock);
    });
    std::printf("backup started:         %8.1f ms (copies on its own thread)\n", Ms(t));
    t.restart();
    FormRegistry::CreateAllForms();
    std::printf("window creation:        %8.1f ms\n", Ms(t));
    const double total = Ms(all);
    WaitForBackgroundBackups();
    std::printf("backup copy finished:   %8.1f ms after it started (%s)\n", backupMs,
                backed ? "ok" : qPrintable(backupWhy));
    std::printf("login total:            %8.1f ms   floor %8.1f ms (password check + bare read of the tree rows)\n",
                total, floorMs);
    GlobalObjFrm::FreeGlobals();
    return 0;
}
