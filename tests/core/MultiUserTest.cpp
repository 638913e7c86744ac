// Several workstations on one data file: locks met and waited for (with a bound), the
// whole-tree save against a newer tree, and a data file that cannot be written (held
// locked, read-only, full disk). Workstations are child processes of the test, each with
// a connection of its own.
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/Cipher.h"
#include "core/IniFile.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/Transaction.h"
#include "products/ProductLists.h"
#include "products/PdtStockDao.h"
#include "products/ProductTree.h"
#include "sales/OrderDao.h"
#include "support/LockHolder.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Opens the data file as this process's connection. The lock tests make many short
// transactions: the children skip the disk flushes to keep the run short, and instead
// each commit pauses for `commitPauseUs` while it holds the write lock, as the flush of a
// workstation's disk would (the locks taken are the same).
int CommitPause(void* micros)
{
    usleep(useconds_t(*static_cast<int*>(micros)));
    return 0;
}

void ConnectWorkstation(const QString& file, int commitPauseUs = 0)
{
    FreeCommonInfo();
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why)))
        throw AppError(why);
    BaseDao().ExecSql(QStringLiteral("PRAGMA synchronous=OFF"));
    static int pause = 0;
    pause = commitPauseUs;
    if (pause > 0)
        sqlite3_commit_hook(DBMgr::HandleOf(GetDBMgr()->GetConnection()), CommitPause, &pause);
}

class MultiUserTest : public DbTest {
protected:
    void TearDown() override
    {
        DBMgr::SetLockWaitMs(15000);
        FreeCommonInfo(); // its shared tree holds the connection
        DbTest::TearDown();
    }
};

// Four workstations draw order numbers back to back while three save orders (each
// drawing its number and writing the order and its line in one transaction): every
// number is handed out once, none is lost, and no workstation sees an error. (With a
// lock wait that backs off to ever longer pauses, some workstation here starves past
// its wait and reports the lock within a few thousand draws.)
TEST_F(MultiUserTest, WorkstationsDrawingAndSavingOrdersNeitherCollideNorFail)
{
    constexpr int drawers = 4, drawsEach = 5000, writers = 3, ordersEach = 300;
    const QString file = DataFile();
    const int start = SysDao().GetOrderInt(SysDao::SellOrderKind);
    BaseDao().ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, "
                                     "Unit, QryCode) VALUES ('衬衫', '衬衫', 'P', '100001', 0, '件', 'P-1')"));
    FreeDBMgr();

    const auto results = RunWorkstations(drawers + writers, [&](int index, int out) {
        ConnectWorkstation(file, 500);
        SysDao sys;
        if (index < drawers) {
            for (int i = 0; i < drawsEach; ++i)
                Put(out, sys.DrawOrderInt(SysDao::SellOrderKind));
            return 0;
        }
        OrderDao orders;
        for (int i = 0; i < ordersEach; ++i) {
            Transaction tx;
            const int n = sys.DrawOrderInt(SysDao::SellOrderKind);
            const QString orderId = QStringLiteral("XS%1").arg(n, 8, 10, QLatin1Char('0'));
            SellOrderItemInfo item;
            item.Idd = 1;
            item.OrderId = orderId;
            item.PdtCode = QStringLiteral("100001");
            item.PdtStyleString = QStringLiteral("");
            item.ItemCount = 1;
            item.ItemPrice = 10;
            orders.AddSellOrderItem(item);
            SellOrderInfo o;
            o.OrderId = orderId;
            o.OrderDate = QDateTime::currentDateTime();
            o.ClientId = -1;
            o.ClientFromType = 1;
            o.WarehouseId = 1;
            o.ShopId = 1;
            o.ChargeId = 1;
            o.OperatorId = 1;
            o.State = OrderKind::Normal;
            o.SellState = SellStateCode::Paid;
            o.OrderPrice = 10;
            o.AllIncome = 10;
            orders.AddSellOrder(o);
            tx.Commit();
            Put(out, n);
        }
        return 0;
    });
    Reconnect();

    QList<int> drawn;
    for (const auto& r : results)
        for (int n : r)
            drawn << n;
    const int total = drawers * drawsEach + writers * ordersEach;
    ASSERT_EQ(drawn.size(), total);
    const QSet<int> distinct(drawn.begin(), drawn.end());
    EXPECT_EQ(distinct.size(), total) << "a number was handed out twice";
    QSet<int> expected;
    for (int n = start + 1; n <= start + total; ++n)
        expected.insert(n);
    EXPECT_EQ(distinct, expected) << "a number was lost";
    EXPECT_EQ(SysDao().GetOrderInt(SysDao::SellOrderKind), start + total);
    BaseDao dao;
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders")).toInt(), writers * ordersEach);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem")).toInt(), writers * ordersEach);
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders a WHERE NOT EXISTS "
                                        "(SELECT 1 FROM SellOrderItem b WHERE b.OrderId = a.OrderId)"))
                  .toInt(),
              0);
}

// A lock another workstation holds longer than the lock wait: the write, the backup (in
// the foreground and in the background) and the opening of the file each give up with
// their message while the lock is still held, and nothing was written.
TEST_F(MultiUserTest, LockHeldPastTheWaitIsReportedInBoundedTime)
{
    const int before = SysDao().GetOrderInt(SysDao::SellOrderKind);
    DBMgr::SetLockWaitMs(300);
    LockHolder holder(DataFile());
    ASSERT_TRUE(holder.Held());

    try {
        SysDao().DrawOrderInt(SysDao::SellOrderKind);
        ADD_FAILURE() << "the draw did not fail";
    } catch (const DbBusyError& e) {
        EXPECT_EQ(e.UserText(), QStringLiteral("数据库正被其他用户使用,请稍后再试"));
        EXPECT_FALSE(e.UserText().contains(QLatin1String("locked")));
        EXPECT_TRUE(e.Detail().contains(QLatin1String("BEGIN IMMEDIATE"))) << e.Detail().toStdString();
    }
    EXPECT_THROW(BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = '1' WHERE SettingType = 'MailAddr'")),
                 DbBusyError);

    const QString backupDir = ProgramDir() + QStringLiteral("/备份");
    QString why;
    EXPECT_FALSE(BackupToFolder(GetDBMgr()->GetConnection(), backupDir, QStringLiteral("a.data"), &why, 300));
    EXPECT_TRUE(why.contains(QStringLiteral("数据库正被其他用户使用"))) << why.toStdString();
    EXPECT_TRUE(holder.Held()) << "the backup gave up while the lock was still held";

    bool reported = false;
    StartBackgroundBackup(DataFile(), backupDir, QStringLiteral("b.data"), [&](bool ok, const QString& w) {
        reported = true;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(w.contains(QStringLiteral("数据库正被其他用户使用"))) << w.toStdString();
    }, 300);
    WaitForBackgroundBackups();
    EXPECT_TRUE(reported);
    EXPECT_TRUE(holder.Held());
    EXPECT_FALSE(QFile::exists(backupDir + QStringLiteral("/a.data")));
    EXPECT_FALSE(QFile::exists(backupDir + QStringLiteral("/b.data")));

    why.clear();
    EXPECT_FALSE(DBMgr::OpenDataFile(DataFile(), &why).isValid());
    EXPECT_TRUE(why.contains(QStringLiteral("正被其他程序锁定"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("不是有效的数据库文件")));
    EXPECT_TRUE(holder.Held());

    holder.Release();
    EXPECT_EQ(SysDao().DrawOrderInt(SysDao::SellOrderKind), before + 1);
    EXPECT_TRUE(BackupToFolder(GetDBMgr()->GetConnection(), backupDir, QStringLiteral("a.data"), &why, 300))
        << why.toStdString();
}

// Two workstations load the same tree; this process adds a product and saves, then the
// other one, from its older copy, adds another and saves: refused, nothing of the first
// save is lost. After reloading, the second one's save goes through and keeps both.
TEST_F(MultiUserTest, SecondTreeSaveFromAnOlderCopyIsRefused)
{
    {
        ProductTree tree;
        tree.CreateTreeView();
        tree.LoadTree();
        PdtTreeNode* cat = tree.AddChildNodeNoWeb(tree.RootNode, QStringLiteral("上衣"), QStringLiteral("上衣"),
                                                  QStringLiteral("20001"), 0, QString(), QString(), QString(), true, nullptr);
        for (int i = 0; i < 5; ++i)
            tree.AddChildNodeNoWeb(cat, QStringLiteral("衬衫%1").arg(i), QStringLiteral("衬衫%1").arg(i),
                                   QStringLiteral("1000%1").arg(i), 10, QString(), QStringLiteral("件"), QString(), false,
                                   nullptr);
        tree.SaveTree();
    }
    const QString file = DataFile();
    FreeCommonInfo();
    FreeDBMgr();

    // Pipes: the child says 'L' (loaded) and 'R' (refused); the parent says 'G' (saved,
    // go) and 'C' (checked, continue). The child's exit status tells the rest.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(toParent[0]);
        close(toChild[1]);
        int status = 0;
        try {
            ConnectWorkstation(file);
            CommonInfo* ci = GetCommonInfo();
            ProductTree frame;
            frame.CreateTreeView();
            frame.CopyNodesFrom(ci->SetProductTree());
            char c = 'L';
            if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1 || c != 'G')
                _exit(20);
            frame.AddChildNodeNoWeb(frame.RootNode->Child(0), QStringLiteral("B001"), QStringLiteral("B001"),
                                    QStringLiteral("B001"), 5, QString(), QString(), QString(), false, nullptr);
            status = 21; // saved: not refused
            try {
                SaveProductTree(frame);
            } catch (const StaleTreeError& e) {
                status = e.UserText() == QStringLiteral("商品资料已被其他用户修改,请重新载入后再保存") ? 0 : 22;
            }
            c = 'R';
            if (status != 0 || write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1 || c != 'C')
                _exit(status ? status : 23);
            ReloadProductTree();
            if (!frame.RefreshFrom(ci->GetProductTree()))
                _exit(24);
            frame.AddChildNodeNoWeb(frame.RootNode->Child(0), QStringLiteral("B001"), QStringLiteral("B001"),
                                    QStringLiteral("B001"), 5, QString(), QString(), QString(), false, nullptr);
            SaveProductTree(frame);
        } catch (const AppError& e) {
            std::fprintf(stderr, "second workstation: %s | %s\n", e.UserText().toUtf8().constData(),
                         e.Detail().toUtf8().constData());
            status = 25;
        }
        _exit(status);
    }
    close(toParent[1]);
    close(toChild[0]);
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');

    // This workstation starts from the same stored tree.
    Reconnect();
    ProductTree frame;
    frame.CreateTreeView();
    frame.CopyNodesFrom(GetCommonInfo()->SetProductTree());
    frame.AddChildNodeNoWeb(frame.RootNode->Child(0), QStringLiteral("A001"), QStringLiteral("A001"),
                            QStringLiteral("A001"), 5, QString(), QString(), QString(), false, nullptr);
    SaveProductTree(frame);
    c = 'G';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);

    auto codes = [] {
        QStringList list;
        QSqlQuery q = BaseDao().SelectNew(QStringLiteral("SELECT PdtCode FROM ProductDefine ORDER BY PdtCode"));
        while (q.next())
            list << q.value(0).toString();
        return list;
    };
    const QStringList afterFirst{QStringLiteral("10000"), QStringLiteral("10001"), QStringLiteral("10002"),
                                 QStringLiteral("10003"), QStringLiteral("10004"), QStringLiteral("20001"),
                                 QStringLiteral("A001")};
    const bool refused = read(toParent[0], &c, 1) == 1 && c == 'R';
    EXPECT_TRUE(refused) << "the second save was not refused";
    if (refused)
        EXPECT_EQ(codes(), afterFirst) << "the refused save changed the stored tree";
    c = 'C';
    (void)!write(toChild[1], &c, 1);
    close(toChild[1]);
    close(toParent[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "second workstation status " << status;
    QStringList both = afterFirst;
    both << QStringLiteral("B001");
    EXPECT_EQ(codes(), both) << "after reloading, the second save keeps the first one's products";
}

// A tree of one category (20001) with the products 10001 and 10002, saved.
void SaveSmallTree()
{
    ProductTree tree;
    tree.CreateTreeView();
    tree.LoadTree();
    PdtTreeNode* cat = tree.AddChildNodeNoWeb(tree.RootNode, QStringLiteral("上衣"), QStringLiteral("上衣"),
                                              QStringLiteral("20001"), 0, QString(), QString(), QString(), true, nullptr);
    for (const char* code : {"10001", "10002"})
        tree.AddChildNodeNoWeb(cat, QString::fromLatin1(code), QString::fromLatin1(code), QString::fromLatin1(code), 10,
                               QString(), QStringLiteral("件"), QString(), false, nullptr);
    tree.SaveTree();
}

PdtTreeNode* FindNode(ProductTree& tree, const QString& code)
{
    PdtTreeNode* found = nullptr;
    tree.View->ForEach([&](PdtTreeNode* n) {
        if (!found && n->Data && n->Data->PdtCode == code)
            found = n;
    });
    return found;
}

int OrphanStockRows()
{
    return BaseDao()
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtCount c WHERE NOT EXISTS "
                               "(SELECT 1 FROM ProductDefine d WHERE d.PdtCode = c.PdtCode)"))
        .toInt();
}

// A tree editor deletes product 10001 (nothing names it yet), then another workstation
// receives a purchase of it, then the editor saves: refused, naming the product; nothing
// is written and the stock row keeps its product.
TEST_F(MultiUserTest, TreeSaveRefusesRemovingAProductReceivedMeanwhile)
{
    SaveSmallTree();
    const QString file = DataFile();
    FreeCommonInfo();
    FreeDBMgr();

    // Pipes: the editor says 'L' (deleted in its copy) and 'R' (refused); the parent says
    // 'G' (received, go on).
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(toParent[0]);
        close(toChild[1]);
        int status = 0;
        try {
            ConnectWorkstation(file);
            ProductTree editor;
            editor.CreateTreeView();
            editor.CopyNodesFrom(GetCommonInfo()->SetProductTree());
            PdtTreeNode* p = FindNode(editor, QStringLiteral("10001"));
            if (!p || PdtStockDao().PdtCodeHasRecords(QStringLiteral("10001")))
                _exit(30); // the delete button would have refused
            editor.DeleteNode(p);
            char c = 'L';
            if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1 || c != 'G')
                _exit(31);
            status = 32; // saved: not refused
            try {
                SaveProductTree(editor);
            } catch (const ProductInUseError& e) {
                status = e.Products() == QStringList{QStringLiteral("[10001]10001")}
                            && e.UserText().contains(QStringLiteral("[10001]10001"))
                        ? 0
                        : 33;
            }
        } catch (const AppError& e) {
            std::fprintf(stderr, "editor: %s | %s\n", e.UserText().toUtf8().constData(), e.Detail().toUtf8().constData());
            status = 34;
        }
        _exit(status);
    }
    close(toParent[1]);
    close(toChild[0]);
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    Reconnect();
    const int version = int(ProductTree().ReadStoredVersion());
    PdtStockDao().BuyItemIn(QStringLiteral("10001"), QString(), QString(), 5, 2.0, 0, 1);
    c = 'G';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    close(toChild[1]);
    close(toParent[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "editor status " << status;
    BaseDao dao;
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductDefine")).toInt(), 3);
    EXPECT_EQ(int(ProductTree().ReadStoredVersion()), version) << "nothing of the refused save was written";
    EXPECT_EQ(OrphanStockRows(), 0);
    EXPECT_DOUBLE_EQ(dao.Scalar(QStringLiteral("SELECT PdtCount FROM PdtCount WHERE PdtCode = '10001'")).toDouble(), 5);
    // The purchase can still be returned.
    PdtStockDao().BuyReturnItemOut(QStringLiteral("10001"), QString(), 5, 2.0, 0, 1);
}

// An editor deleting and adding back product 10001 and saving, against a workstation
// receiving purchases of it and taking the row away again: whatever the interleaving,
// a purchase is either refused (the product is gone) or leaves a row whose product stays
// until the row is gone, and no stock row ever outlives its product.
TEST_F(MultiUserTest, TreeSavesRacingPurchasesLeaveNoOrphanedStock)
{
    SaveSmallTree();
    const QString file = DataFile();
    FreeCommonInfo();
    FreeDBMgr();
    // The editor goes on until several of its saves went through (it says so with a table
    // of its own); the purchaser leaves short gaps without a stock row, so that saves can.
    const auto results = RunWorkstations(2, [&](int index, int out) {
        ConnectWorkstation(file, 200);
        if (index == 0) {
            int saved = 0, refused = 0;
            for (int i = 0; (saved < 40 || i < 200) && i < 5000; ++i) {
                ProductTree tree;
                tree.CreateTreeView();
                tree.LoadTree();
                if (PdtTreeNode* p = FindNode(tree, QStringLiteral("10001")))
                    tree.DeleteNode(p);
                else
                    tree.AddChildNodeNoWeb(FindNode(tree, QStringLiteral("20001")), QStringLiteral("10001"),
                                           QStringLiteral("10001"), QStringLiteral("10001"), 10, QString(),
                                           QStringLiteral("件"), QString(), false, nullptr);
                try {
                    tree.SaveTree();
                    ++saved;
                } catch (const ProductInUseError&) {
                    ++refused;
                }
            }
            BaseDao().ExecSql(QStringLiteral("CREATE TABLE RaceDone (a)"));
            Put(out, saved);
            Put(out, refused);
            return 0;
        }
        // The purchase's look-up of its product takes a while, as on a slow network share:
        // a tree save landing between that look-up and the stock row's write would leave
        // the row without its product.
        sqlite3_trace_v2(
            DBMgr::HandleOf(GetDBMgr()->GetConnection()), SQLITE_TRACE_STMT,
            [](unsigned, void*, void* statement, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                if (sql && std::strstr(sql, "SELECT SortFlg FROM ProductDefine"))
                    usleep(3000);
                return 0;
            },
            nullptr);
        int received = 0, gone = 0, orphans = 0;
        PdtStockDao stock;
        BaseDao dao;
        for (int i = 0; i < 20000; ++i) {
            if (dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'RaceDone'")).toInt() != 0)
                break;
            try {
                stock.BuyItemIn(QStringLiteral("10001"), QString(), QString(), 1, 2.0, 0, 1);
                ++received;
                // The row names its product until this workstation takes it away again.
                if (OrphanStockRows() != 0)
                    ++orphans;
                stock.DeletePdtCount(stock.GetPdtCountRow(QStringLiteral("10001"), QString(), 1)->Id);
            } catch (const StockError&) {
                ++gone; // the product was deleted
            }
            usleep(2000);
        }
        Put(out, received);
        Put(out, gone);
        Put(out, orphans);
        return 0;
    });
    Reconnect();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[0].size(), 2u);
    ASSERT_EQ(results[1].size(), 3u);
    EXPECT_EQ(results[1][2], 0) << "a stock row outlived its product";
    EXPECT_EQ(OrphanStockRows(), 0);
    EXPECT_GT(results[1][0], 0) << "no purchase went through: nothing was raced";
    EXPECT_GT(results[0][0], 0) << "no tree save went through: nothing was raced";
}

// Runs `body` in a child process as a user other than root (nobody) when this test runs
// as root, else in a child as this user; returns the text the child reported.
QString RunAsOtherUser(const std::function<QString()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        // Whatever the body does, the child ends here (it never goes on to the runner's
        // next tests); a failure is the text it reports.
        QByteArray text;
        int status = 0;
        try {
            text = body().toUtf8();
        } catch (const std::exception& e) {
            text = QByteArrayLiteral("the other user's work failed: ") + e.what();
            status = 3;
        }
        (void)!write(fds[1], text.constData(), size_t(text.size()));
        close(fds[1]);
        _exit(status);
    }
    close(fds[1]);
    QByteArray text;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << ": " << text.constData();
    return QString::fromUtf8(text);
}

// Whether the other user of RunAsOtherUser reaches `folder`: a temporary folder closed to
// other users (TMPDIR of mode 0700) keeps it out of every folder below it, whatever their
// own modes.
bool OtherUserReaches(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    return RunAsOtherUser([&] { return QString::number(access(name.constData(), X_OK)); }) == QStringLiteral("0");
}

// A data file or folder the user may not write is reported at opening, naming which; the
// same file with write access opens (so the refusals are about the modes).
TEST_F(MultiUserTest, ReadOnlyDataFileOrFolderIsReportedAtOpening)
{
    FreeDBMgr();
    // The folders on the way must let the other user through.
    const QString folder = QFileInfo(DataFile()).absolutePath();
    for (const QString& dir : {ProgramDir(), folder})
        ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), 0755), 0);
    if (!OtherUserReaches(folder))
        GTEST_SKIP() << "the other user cannot reach " << folder.toStdString() << " (a folder above is closed to it)";
    const QByteArray fileName = QFile::encodeName(DataFile());
    const QByteArray folderName = QFile::encodeName(folder);
    auto open = [&] {
        return RunAsOtherUser([&] {
            QString why;
            QSqlDatabase db = DBMgr::OpenDataFile(QString::fromUtf8(fileName), &why);
            return db.isValid() ? QStringLiteral("opened") : why;
        });
    };
    struct Case {
        const char* what;
        mode_t file, folder;
        const char* says;
    } cases[] = {
        {"writable file and folder", 0666, 0777, "opened"},
        {"read-only file", 0444, 0777, "数据文件是只读的"},
        {"read-only folder", 0666, 0555, "数据文件所在的文件夹是只读的"},
    };
    if (geteuid() != 0 && access(fileName.constData(), W_OK) != 0)
        GTEST_SKIP() << "the file modes cannot be set up for this user";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(fileName.constData(), c.file), 0);
        ASSERT_EQ(chmod(folderName.constData(), c.folder), 0);
        const QString said = open();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        if (QString::fromUtf8(c.says) != QStringLiteral("opened"))
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.file == 0444 ? fileName : folderName)))
                << "the message names which: " << said.toStdString();
    }
    chmod(folderName.constData(), 0700);
    chmod(fileName.constData(), 0600);
    Reconnect();
}

// A program on `name` dies in the middle of a save larger than its cache: part of the save
// is in the file already, the journal beside that name holds what was there.
void DieDuringASave(const QString& name)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(name).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(2);
        const char* save = "PRAGMA cache_size=10; BEGIN IMMEDIATE; CREATE TABLE Crash(x); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO Crash SELECT randomblob(300) FROM n;";
        _exit(sqlite3_exec(db, save, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 3);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(QFileInfo(name + QStringLiteral("-journal")).size(), 0) << "the dead program's journal";
}

int Link(const QString& from, const QString& to)
{
    return link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

int Symlink(const QString& target, const QString& name)
{
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData());
}

// A data file with a second name (a hard link): SQLite keeps a save's journal beside the
// name it opened, so what a program that died during a save on one name left is never seen
// on the other, and rolled back later over the work saved since. Such a file is refused by
// either name, saying why and what to do, and nothing of it is read or written: the file
// and the dead program's journal stay as they were. With one name again the file opens,
// also through a symbolic link, and the dead program's save is rolled back.
TEST_F(MultiUserTest, ADataFileWithTwoNamesIsRefusedAndLeftAsItWas)
{
    const QString file = DataFile();
    const QString second = ProgramDir() + QStringLiteral("/共享/Kestal.mdb");
    const QString symlinked = ProgramDir() + QStringLiteral("/soft/Kestal.mdb");
    for (const QString& name : {second, symlinked})
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).absolutePath()));
    ASSERT_EQ(Link(file, second), 0);
    ASSERT_EQ(Symlink(file, symlinked), 0);
    FreeDBMgr();
    ASSERT_NO_FATAL_FAILURE(DieDuringASave(file));
    const QString journal = file + QStringLiteral("-journal");
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray fileBefore = bytes(file), journalBefore = bytes(journal);
    ASSERT_FALSE(journalBefore.isEmpty()) << "the dead program's journal";

    for (const QString& name : {second, file, symlinked}) {
        SCOPED_TRACE(name.toStdString());
        QString why;
        bool locked = true;
        EXPECT_FALSE(DBMgr::OpenDataFile(name, &why, &locked).isValid());
        EXPECT_FALSE(locked) << "told as a lock";
        // Which name to keep is told by TheRefusalOfAFileWithTwoNamesSaysWhichToKeep.
        for (const QString& word : {QStringLiteral("2个名称(硬链接)"), QStringLiteral("符号链接"),
                                    QFileInfo(name).canonicalFilePath()})
            EXPECT_TRUE(why.contains(word)) << why.toStdString();
        EXPECT_TRUE(bytes(file) == fileBefore) << "the data file was written";
        EXPECT_TRUE(bytes(journal) == journalBefore) << "the journal was rolled back or removed";
    }

    ASSERT_EQ(unlink(QFile::encodeName(second).constData()), 0);
    QString why;
    QSqlDatabase db = DBMgr::OpenDataFile(symlinked, &why);
    ASSERT_TRUE(db.isValid()) << why.toStdString();
    ASSERT_TRUE(SetDBConnection(db));
    BaseDao dao;
    EXPECT_EQ(dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Crash'")).toInt(), 0)
        << "the dead program's save";
    EXPECT_EQ(dao.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFile::exists(journal));
    FreeDBMgr();
    Reconnect();
}

// The refusal of a file with two names says which name to keep: the one beside which a
// dead program's journal lies (keeping another name leaves a damaged file), found beside
// the name given, beside the file a symbolic link reaches, or beside another name in that
// file's folder. Through a link it names the file the link reaches, never the link.
// Without such a journal (one that is itself a symbolic link proves nothing) it claims no
// name.
TEST_F(MultiUserTest, TheRefusalOfAFileWithTwoNamesSaysWhichToKeep)
{
    const QString folder = ProgramDir() + QStringLiteral("/两个名称");
    const QString links = ProgramDir() + QStringLiteral("/链接");
    for (const QString& dir : {folder, links})
        ASSERT_TRUE(QDir().mkpath(dir));
    const QString first = folder + QStringLiteral("/Kestal.mdb"), second = folder + QStringLiteral("/副本.mdb");
    const QString toFirst = links + QStringLiteral("/Kestal.mdb"), toSecond = links + QStringLiteral("/副本.mdb");
    ASSERT_TRUE(QFile::copy(DataFile(), first));
    ASSERT_EQ(Link(first, second), 0);
    ASSERT_EQ(Symlink(first, toFirst), 0);
    ASSERT_EQ(Symlink(second, toSecond), 0);
    ASSERT_NO_FATAL_FAILURE(DieDuringASave(first));
    const QString journal = first + QStringLiteral("-journal");
    const QString aside = ProgramDir() + QStringLiteral("/日志.aside");
    const QString secondJournal = second + QStringLiteral("-journal");

    enum Journal { BesideFirst, Nowhere, LinkBesideSecond };
    struct Case {
        const char* what;
        QString open;
        Journal journal;
        QString keep;  // the name the message says to keep; empty: none is claimed
        bool thisName; // told as "this name" (the file the path reaches)
    };
    const Case cases[] = {
        {"journal beside the name given", first, BesideFirst, first, true},
        {"journal beside the other name", second, BesideFirst, first, false},
        {"no journal", second, Nowhere, QString(), false},
        {"through a symbolic link", toFirst, BesideFirst, first, true},
        {"symbolic link to the other name", toSecond, BesideFirst, first, false},
        {"a journal that is a symbolic link", second, LinkBesideSecond, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.journal == BesideFirst && !QFile::exists(journal))
            ASSERT_TRUE(QFile::rename(aside, journal));
        if (c.journal != BesideFirst && QFile::exists(journal))
            ASSERT_TRUE(QFile::rename(journal, aside));
        unlink(QFile::encodeName(secondJournal).constData());
        if (c.journal == LinkBesideSecond)
            ASSERT_EQ(Symlink(aside, secondJournal), 0);

        QString why;
        bool byNames = false;
        EXPECT_FALSE(DBMgr::OpenDataFile(c.open, &why, nullptr, &byNames).isValid());
        EXPECT_TRUE(byNames);
        EXPECT_TRUE(why.contains(QStringLiteral("2个名称(硬链接)"))) << why.toStdString();
        EXPECT_TRUE(why.endsWith(QStringLiteral(": ") + QFileInfo(c.open).canonicalFilePath())) << why.toStdString();
        EXPECT_FALSE(why.contains(links)) << "names the link: " << why.toStdString();
        const QString keep = QFileInfo(c.keep).canonicalFilePath();
        if (c.keep.isEmpty()) {
            EXPECT_TRUE(why.contains(QStringLiteral("请只保留它的一个名称"))) << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("请只保留这个名称")) || why.contains(QStringLiteral("请只保留名称")))
                << why.toStdString();
        } else if (c.thisName) {
            EXPECT_TRUE(why.contains(QStringLiteral("请只保留这个名称"))) << why.toStdString();
            EXPECT_TRUE(why.contains(keep + QStringLiteral("-journal"))) << why.toStdString();
        } else {
            EXPECT_TRUE(why.contains(QStringLiteral("请只保留名称 ") + keep + QStringLiteral(","))) << why.toStdString();
        }
    }
}

// SQLite opens the file a symbolic link reaches and writes its journal beside it: the
// folder whose write access counts is that file's, not the link's. A link in a read-only
// folder to a file in a writable one opens and saves; a link in a writable folder to a
// file in a read-only one is refused, naming the folder of the file.
TEST_F(MultiUserTest, ALinkedDataFileIsCheckedInTheFolderOfTheFileItReaches)
{
    ASSERT_EQ(chmod(QFile::encodeName(ProgramDir()).constData(), 0755), 0);
    const QString writable = ProgramDir() + QStringLiteral("/可写");
    const QString readOnly = ProgramDir() + QStringLiteral("/只读");
    for (const QString& dir : {writable, readOnly}) {
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(QFile::copy(DataFile(), dir + QStringLiteral("/Kestal.mdb")));
        ASSERT_EQ(chmod(QFile::encodeName(dir + QStringLiteral("/Kestal.mdb")).constData(), 0666), 0);
    }
    ASSERT_EQ(Symlink(writable + QStringLiteral("/Kestal.mdb"), readOnly + QStringLiteral("/链接.mdb")), 0);
    ASSERT_EQ(Symlink(readOnly + QStringLiteral("/Kestal.mdb"), writable + QStringLiteral("/链接.mdb")), 0);
    ASSERT_EQ(chmod(QFile::encodeName(writable).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    if (!OtherUserReaches(writable))
        GTEST_SKIP() << "the other user cannot reach " << writable.toStdString() << " (a folder above is closed to it)";
    struct Case {
        const char* what;
        QString open;
        QString says;
    } cases[] = {
        {"link in a read-only folder to a file in a writable one", readOnly + QStringLiteral("/链接.mdb"),
         QStringLiteral("saved")},
        {"link in a writable folder to a file in a read-only one", writable + QStringLiteral("/链接.mdb"),
         QStringLiteral("数据文件所在的文件夹是只读的,无法保存数据。请为该文件夹设置写入权限: ")
             + QFileInfo(readOnly).canonicalFilePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString said = RunAsOtherUser([&] {
            QString why;
            QSqlDatabase db = DBMgr::OpenDataFile(c.open, &why);
            if (!db.isValid())
                return why;
            QSqlQuery q(db);
            return q.exec(QStringLiteral("INSERT INTO ClientInfo(ClientName) VALUES('链接')"))
                ? QStringLiteral("saved")
                : QStringLiteral("opened, not saved: ") + q.lastError().text();
        });
        EXPECT_EQ(said, c.says);
    }
    chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// A program of another account killed after SQLite made the journal of its save, before
// SQLite gave it the data file's permissions, leaves it where this account may not write
// it (or, in a folder where only owners remove files, not remove it): this account's
// saves fail while it lies there, and the failure names the journal, says it belongs to
// another account and what mends it (not a full or failing disk). A journal with a save
// to roll back, met so at opening, is told the same way (and is not to be removed).
TEST_F(MultiUserTest, AJournalOfAnotherAccountIsNamedWhenItFailsASave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a journal of another account is made by root only";
    ASSERT_EQ(chmod(QFile::encodeName(ProgramDir()).constData(), 0755), 0);
    const QString shared = ProgramDir() + QStringLiteral("/共享");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    if (!OtherUserReaches(shared))
        GTEST_SKIP() << "the other user cannot reach " << shared.toStdString() << " (a folder above is closed to it)";
    const QString file = QFileInfo(shared).canonicalFilePath() + QStringLiteral("/Kestal.mdb");
    const QString journal = file + QStringLiteral("-journal");
    struct Case {
        const char* what;
        bool withSave; // the journal holds a save to roll back (else it is empty)
        mode_t mode;
        bool atOpening; // met at opening (else by a save)
        const char* cannot;
        const char* mends;
    } cases[] = {
        {"empty journal this account cannot write", false, 0644, false, "无法写入", "该账户下次用本程序保存数据时会删除它"},
        {"empty journal this account cannot remove", false, 0666, false, "无法删除", "请不要删除这个文件"},
        {"journal with a save to roll back, at opening", true, 0644, true, "无法写入", "请不要删除这个文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(journal);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(DataFile(), file));
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
        if (c.withSave) {
            ASSERT_NO_FATAL_FAILURE(DieDuringASave(file));
        } else {
            QFile empty(journal);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(chmod(QFile::encodeName(journal).constData(), c.mode), 0);
        const QString said = RunAsOtherUser([&] {
            if (c.atOpening) {
                QString why;
                return DBMgr::OpenDataFile(file, &why).isValid() ? QStringLiteral("opened") : why;
            }
            ConnectWorkstation(file);
            try {
                BaseDao().ExecSql(QStringLiteral("INSERT INTO ClientInfo(ClientName) VALUES('另一个账户')"));
            } catch (const DbStorageError& e) {
                return e.UserText();
            }
            return QStringLiteral("saved");
        });
        for (const QString& word : {journal, QStringLiteral("属于另一个账户"), QString::fromUtf8(c.cannot),
                                    QString::fromUtf8(c.mends),
                                    c.atOpening ? QStringLiteral("无法打开数据文件") : QStringLiteral("数据未能保存")})
            EXPECT_TRUE(said.contains(word)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("磁盘"))) << said.toStdString();
    }
}

// In a folder every account may write (not one where only owners remove files), a save
// that meets an empty journal another account left where this one may not write it fails:
// SQLite opens that journal for reading only, fails to write it and removes it before the
// failure is told. It is told as a permission, naming the journal and saying that saving
// again may work (never as a full or failing disk); the next save works.
TEST_F(MultiUserTest, ASaveRefusedForPermissionIsToldAsSuch)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a journal of another account is made by root only";
    ASSERT_EQ(chmod(QFile::encodeName(ProgramDir()).constData(), 0755), 0);
    const QString shared = ProgramDir() + QStringLiteral("/共享");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 0777), 0);
    if (!OtherUserReaches(shared))
        GTEST_SKIP() << "the other user cannot reach " << shared.toStdString() << " (a folder above is closed to it)";
    const QString file = QFileInfo(shared).canonicalFilePath() + QStringLiteral("/Kestal.mdb");
    const QString journal = file + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(DataFile(), file));
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
    QFile empty(journal);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_EQ(chmod(QFile::encodeName(journal).constData(), 0644), 0);

    const QStringList told = RunAsOtherUser([&] {
                                 ConnectWorkstation(file);
                                 QStringList saves;
                                 for (int save = 1; save <= 2; ++save) {
                                     try {
                                         BaseDao().ExecSql(QStringLiteral("INSERT INTO ClientInfo(ClientName) VALUES(?)"),
                                                           {QStringLiteral("另一个账户%1").arg(save)});
                                         saves << QStringLiteral("saved");
                                     } catch (const DbError& e) {
                                         saves << e.UserText();
                                     }
                                 }
                                 return saves.join(QLatin1Char('\n'));
                             }).split(QLatin1Char('\n'));
    ASSERT_EQ(told.size(), 2) << told.join(QLatin1Char('|')).toStdString();
    for (const QString& word : {QStringLiteral("没有写入"), QStringLiteral("的权限"), journal,
                                QStringLiteral("数据未能保存"), QStringLiteral("再保存一次")})
        EXPECT_TRUE(told[0].contains(word)) << word.toStdString() << " not in " << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(QStringLiteral("磁盘"))) << told[0].toStdString();
    EXPECT_EQ(told[1], QStringLiteral("saved"));
}

// A failed read or write of the data file or its journal is told by the cause the system
// gave; a cause without a text of its own leaves the general one.
TEST(IoFailureTextTest, TellsTheCauseTheSystemGave)
{
    const QString file = QStringLiteral("/srv/共享/Kestal.mdb");
    const struct {
        int code, cause;
        QString says; // empty: no text of its own
        bool disk;    // the text speaks of the disk
    } cases[] = {
        {SQLITE_IOERR_WRITE, EBADF, QStringLiteral("没有写入数据文件旁的日志文件 ") + file + QStringLiteral("-journal 的权限"), false},
        {SQLITE_IOERR_WRITE, EACCES, QStringLiteral("没有读写数据文件 ") + file, false},
        {SQLITE_IOERR_DELETE, EPERM, QStringLiteral("没有读写数据文件 ") + file, false},
        {SQLITE_IOERR_WRITE, EFBIG, QStringLiteral("大小上限"), false},
        {SQLITE_IOERR_FSYNC, ENOSPC, QStringLiteral("磁盘空间不足"), true},
        {SQLITE_IOERR_READ, EIO, QStringLiteral("磁盘出错"), true},
        {SQLITE_IOERR_WRITE, EROFS, QStringLiteral("只读"), false},
        {SQLITE_IOERR_WRITE, 0, QString(), false},
        {SQLITE_BUSY, EACCES, QString(), false},
        {SQLITE_CANTOPEN, EACCES, QString(), false}, // (perhaps a temporary file: its own text)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.code << ", errno " << c.cause);
        const QString text = DBMgr::IoFailureText(c.code, c.cause, file);
        if (c.says.isEmpty()) {
            EXPECT_EQ(text, QString());
            continue;
        }
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("磁盘")), c.disk) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("数据未能保存"))) << text.toStdString();
    }
}

// A journal of this account left beside the data file without the file's permissions (a
// program killed between SQLite making it and giving it the file's mode) gets the file's
// permission bits when the file is opened, so other accounts that may write the file can
// save. Nothing else is changed: a journal that already has them, one of another account,
// a symbolic link (nor the file it reaches), one with two names, one in a folder where
// only owners remove files (another account could write it there but not remove it), and
// a file with contents at the journal's name (in a folder every account may write another
// account can rename a private file of this account to that name): its mode and its
// contents stay as they were.
TEST_F(MultiUserTest, OwnLeftoverJournalGetsTheDataFilesPermissionsAtOpening)
{
    enum Kind { Plain, OtherAccount, SymbolicLink, TwoNames, WithContents };
    struct Case {
        const char* what;
        mode_t data, journal;
        Kind kind;
        bool sticky;
        mode_t after;
    } cases[] = {
        {"shared file", 0666, 0644, Plain, false, 0666},
        {"file shared with the group", 0660, 0600, Plain, false, 0660},
        {"journal with more than the file", 0600, 0644, Plain, false, 0644},
        {"journal of another account", 0666, 0644, OtherAccount, false, 0644},
        {"journal that is a symbolic link", 0666, 0644, SymbolicLink, false, 0644},
        {"journal with two names", 0666, 0644, TwoNames, false, 0644},
        {"folder where only owners remove files", 0666, 0644, Plain, true, 0644},
        {"a private file with contents at the journal's name", 0666, 0600, WithContents, false, 0600},
        {"a private file with contents, the data file shared with the group", 0660, 0600, WithContents, false, 0600},
    };
    // Contents SQLite does not take for a journal to roll back (it starts with a zero byte),
    // so the file stays where it is after the opening.
    const QByteArray contents("\0private data of this account", 30);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == OtherAccount && geteuid() != 0)
            continue; // a file of another account is made by root only
        const QString folder = ProgramDir() + QStringLiteral("/日志%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/Kestal.mdb");
        const QString journal = file + QStringLiteral("-journal");
        const QString target = c.kind == SymbolicLink ? ProgramDir() + QStringLiteral("/别处%1").arg(n) : journal;
        ASSERT_TRUE(QFile::copy(DataFile(), file));
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), c.data), 0);
        QFile empty(target);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        if (c.kind == WithContents)
            ASSERT_EQ(empty.write(contents), contents.size());
        empty.close();
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), c.journal), 0);
        if (c.kind == SymbolicLink)
            ASSERT_EQ(Symlink(target, journal), 0);
        if (c.kind == TwoNames)
            ASSERT_EQ(Link(journal, folder + QStringLiteral("/另一个名称")), 0);
        if (c.kind == OtherAccount)
            ASSERT_EQ(chown(QFile::encodeName(journal).constData(), 65534, 65534), 0);
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.sticky ? 01777 : 0777), 0);

        QString why;
        QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
        ASSERT_TRUE(db.isValid()) << why.toStdString();
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);

        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << (st.st_mode & 07777);
        ASSERT_EQ(lstat(QFile::encodeName(journal).constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.kind == SymbolicLink);
        if (c.kind == WithContents) {
            QFile kept(journal);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), contents);
        }
    }
}

// The settings file (it holds the remembered password) and the backup copies are made
// readable by their owner only, also when the file they replace was readable by all;
// checked as a user other than root, with the usual umask.
TEST_F(MultiUserTest, SettingsAndBackupsAreReadableByTheirOwnerOnly)
{
    FreeDBMgr();
    const QString folder = QFileInfo(DataFile()).absolutePath();
    for (const QString& dir : {ProgramDir(), folder})
        ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(DataFile()).constData(), 0644), 0);
    if (!OtherUserReaches(folder))
        GTEST_SKIP() << "the other user cannot reach " << folder.toStdString() << " (a folder above is closed to it)";
    const QString programDir = ProgramDir();
    const QString dataFile = DataFile();
    const QString said = RunAsOtherUser([&] {
        umask(022);
        AppPaths::SetProgramDirForTests(programDir);
        auto mode = [](const QString& path) {
            struct stat st {};
            if (stat(QFile::encodeName(path).constData(), &st) != 0)
                return QStringLiteral("missing");
            return QString::number(st.st_mode & 0777, 8);
        };
        QStringList modes;
        // A settings file left readable by all by an older version, then one made anew.
        QFile old(IniFilePath());
        old.open(QIODevice::WriteOnly);
        old.write("[Infos]\nMainModuleId=3\n");
        old.close();
        modes << mode(IniFilePath());
        const LastLoginInfo remembered{QStringLiteral("admin"), EncryptText(QStringLiteral("admin")), QStringLiteral("1")};
        SaveLastLoginInfo(remembered);
        modes << mode(IniFilePath());
        // Opened to all again, then the same login remembered: no line changes, the mode does.
        chmod(QFile::encodeName(IniFilePath()).constData(), 0644);
        SaveLastLoginInfo(remembered);
        modes << mode(IniFilePath());
        QFile::remove(IniFilePath());
        SetMainModuleId(2);
        modes << mode(IniFilePath());
        // A backup made anew, and one replacing a copy readable by all.
        const QString backups = programDir + QStringLiteral("/数据库备份");
        QString why;
        QDir().mkdir(backups);
        const bool first = BackupDataFile(dataFile, backups + QStringLiteral("/a.data"), &why);
        modes << (first ? mode(backups + QStringLiteral("/a.data")) : why);
        QFile b(backups + QStringLiteral("/b.data"));
        b.open(QIODevice::WriteOnly);
        b.close();
        modes << mode(backups + QStringLiteral("/b.data"));
        bool second = false;
        StartBackgroundBackup(dataFile, backups, QStringLiteral("b.data"), [&](bool ok, const QString&) { second = ok; });
        WaitForBackgroundBackups();
        modes << (second ? mode(backups + QStringLiteral("/b.data")) : QStringLiteral("failed"));
        return modes.join(QLatin1Char(' '));
    });
    EXPECT_EQ(said, QStringLiteral("644 600 600 600 600 644 600"));
    chmod(QFile::encodeName(DataFile()).constData(), 0600);
    chmod(QFile::encodeName(folder).constData(), 0700);
    Reconnect();
}

// A write that meets a full disk (here: the file-size limit) fails with its message; the
// size-limit signal no longer ends the program, and the data file is unharmed.
TEST_F(MultiUserTest, FullDiskIsAReportedError)
{
    const int clients = BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM ClientInfo")).toInt();
    const qint64 size = QFileInfo(DataFile()).size();
    const QString file = DataFile();
    FreeDBMgr();
    const auto results = RunWorkstations(1, [&](int, int out) {
        ConnectWorkstation(file);
        struct rlimit limit {rlim_t(size + 16 * 1024), rlim_t(size + 16 * 1024)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 30;
        try {
            BaseDao().ExecSql(QStringLiteral("INSERT INTO ClientInfo(ClientName, Rem) VALUES('大客户', ?)"),
                              {QString(200000, QLatin1Char('x'))});
        } catch (const DbStorageError& e) {
            const bool says = e.UserText().contains(QStringLiteral("大小上限")) && !e.UserText().contains(QLatin1String("disk"));
            Put(out, says ? 1 : 2);
            // The next small write after the failure is reported the same way or works;
            // either way the process is still here.
            return 0;
        }
        Put(out, 3); // the write went through: the limit did not bite
        return 0;
    });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::vector<int>{1}) << "1: reported with its message; 2: other text; 3: not refused";
    Reconnect();
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM ClientInfo")).toInt(), clients);
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace
