// A save told as saved is on the disk when it is told: the data file's commit ends with its
// journal's removal synced with the folder, the settings file's rename the same. A folder
// its file system does not sync fails no save; a disk that fails the sync fails the save.
// The power-cut test cuts a loop-mounted ext4 under the program folder right after the
// save (as root, where the machine allows it).
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/FolderSync.h"
#include "core/IniFile.h"
#include "core/Transaction.h"
#include "sales/OrderDao.h"
#include "support/TestEnv.h"
#include "support/WholeOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The folder an open descriptor names.
QString FolderOfFd(int fd)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

// Stands in for the file system's folder sync for the life of the object: notes each
// folder synced and answers `answers` in turn, the last one from then on.
class FolderSyncStandIn {
public:
    explicit FolderSyncStandIn(int answer = 0) : FolderSyncStandIn(std::vector<int>{answer}) {}
    explicit FolderSyncStandIn(std::vector<int> answers)
    {
        FolderSync::SetFolderSyncForTests([this, answers](int fd) {
            const int answer = answers[std::min(size_t(m_synced.size()), answers.size() - 1)];
            m_synced << FolderOfFd(fd);
            return answer;
        });
    }
    ~FolderSyncStandIn() { FolderSync::SetFolderSyncForTests({}); }
    FolderSyncStandIn(const FolderSyncStandIn&) = delete;
    FolderSyncStandIn& operator=(const FolderSyncStandIn&) = delete;
    const QStringList& Synced() const { return m_synced; }

private:
    QStringList m_synced;
};

void AddProduct()
{
    BaseDao().ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, "
                                     "Unit, QryCode) VALUES ('衬衫', '衬衫', 'P', '100001', 0, '件', 'P-1')"));
}

void SaveOrder(const QString& orderId, int lines) { SaveWholeSellOrder(orderId, lines); }

int CountOf(const QString& sql, const QString& orderId)
{
    QSqlQuery q(BaseDao().GetConnection());
    BaseDao::Run(q, sql, {orderId});
    return q.next() ? q.value(0).toInt() : -1;
}

int OrderRows(const QString& orderId)
{
    return CountOf(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ?"), orderId);
}
int LineRows(const QString& orderId)
{
    return CountOf(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), orderId);
}

class DurableSaveTest : public DbTest {
protected:
    void TearDown() override
    {
        FolderSync::SetFolderSyncForTests({});
        DbTest::TearDown();
    }
    QString DataFolder() const { return QFileInfo(DataFile()).absolutePath(); }
};

// Every way the program's connection commits (a transaction of its own, a single write
// outside one) syncs the data file's folder after the journal is gone, before the save
// returns; reading syncs nothing.
TEST_F(DurableSaveTest, EveryCommitSyncsTheDataFilesFolder)
{
    AddProduct();
    FolderSyncStandIn standIn;
    SaveOrder(QStringLiteral("XS00000001"), 3);
    EXPECT_EQ(standIn.Synced(), QStringList{DataFolder()});
    BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = 'x' WHERE SettingType = 'MailAddr'"));
    EXPECT_EQ(standIn.Synced(), (QStringList{DataFolder(), DataFolder()}));
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("SELECT COUNT(*) FROM SellOrders")).toInt(), 1);
    EXPECT_EQ(standIn.Synced().size(), 2) << "a read synced a folder";
    EXPECT_FALSE(QFile::exists(DataFile() + QStringLiteral("-journal")));
}

// Reached through a symbolic link, the data file's journal lies beside the file the link
// reaches, and so does the settings file the program writes: that folder is synced, not the
// link's.
TEST_F(DurableSaveTest, ThroughALinkTheFolderOfTheFileItReachesIsSynced)
{
    const QString links = ProgramDir() + QStringLiteral("/链接");
    ASSERT_TRUE(QDir().mkpath(links));
    const QString link = links + QStringLiteral("/Kestal.mdb");
    ASSERT_TRUE(QFile::link(DataFile(), link));
    FreeDBMgr();
    QString why;
    ASSERT_NE(SetDBConnection(DBMgr::OpenDataFile(link, &why)), nullptr) << why.toStdString();
    AddProduct();
    {
        FolderSyncStandIn standIn;
        SaveOrder(QStringLiteral("XS00000001"), 1);
        EXPECT_EQ(standIn.Synced(), QStringList{DataFolder()});
    }
    const QString settings = ProgramDir() + QStringLiteral("/设置/Kestal.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    SetMainModuleId(2);
    ASSERT_TRUE(QFile::rename(IniFilePath(), settings));
    ASSERT_TRUE(QFile::link(settings, IniFilePath()));
    {
        FolderSyncStandIn standIn;
        SetMainModuleId(3);
        EXPECT_EQ(standIn.Synced(), QStringList{QFileInfo(settings).absolutePath()});
    }
    EXPECT_TRUE(QFileInfo(IniFilePath()).isSymLink()) << "the link was replaced by a file";
    EXPECT_EQ(GetMainModuleId(), 3);
}

// A file system that does not sync folders (a share that answers EINVAL and kin) fails no
// save: it is in the file, as durable as that file system makes it, and told as saved. A
// disk that fails the sync once and takes it when it is tried again has the save and tells
// it saved; a disk that keeps failing it (EIO, three tries) fails the save with its cause,
// and never as a full disk or a permission; the next save, once the disk syncs again, is
// saved and told so.
TEST_F(DurableSaveTest, AFolderSyncRefusedFailsNoSaveAFailingDiskFailsIt)
{
    AddProduct();
    struct Case {
        const char* what;
        std::vector<int> answers;
        bool told;
        int syncs;
    };
    const Case cases[] = {
        {"EINVAL", {EINVAL}, true, 1},
        {"ENOTSUP", {ENOTSUP}, true, 1},
        {"ENOSYS", {ENOSYS}, true, 1},
        {"EIO once", {EIO, 0}, true, 2},
        {"EIO at every try", {EIO}, false, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QStringLiteral("XS%1").arg(++n, 8, 10, QLatin1Char('0'));
        {
            FolderSyncStandIn standIn(c.answers);
            if (c.told) {
                EXPECT_NO_THROW(SaveOrder(id, 2));
            } else {
                try {
                    SaveOrder(id, 2);
                    ADD_FAILURE() << "a save the disk did not sync was told as saved";
                } catch (const DbStorageError& e) {
                    EXPECT_TRUE(e.UserText().contains(QStringLiteral("磁盘出错"))) << e.UserText().toStdString();
                    EXPECT_FALSE(e.UserText().contains(QStringLiteral("磁盘空间不足")));
                    EXPECT_FALSE(e.UserText().contains(QStringLiteral("权限")));
                }
            }
            EXPECT_EQ(standIn.Synced(), QStringList(c.syncs, DataFolder()));
        }
        if (c.told) {
            EXPECT_EQ(OrderRows(id), 1);
            EXPECT_EQ(LineRows(id), 2);
        }
        // The connection goes on: the next save works and is found.
        const QString next = id + QStringLiteral("b");
        EXPECT_NO_THROW(SaveOrder(next, 1));
        EXPECT_EQ(OrderRows(next), 1);
        EXPECT_EQ(GetDBMgr()->TransactionDepth(), 0);
    }
    Reconnect();
    EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The settings file: its folder synced after the rename; a refused folder sync fails no
// save, a failing disk fails it with its cause.
TEST_F(DurableSaveTest, TheSettingsFileIsSyncedWithItsFolder)
{
    const QString folder = QFileInfo(IniFilePath()).absolutePath();
    {
        FolderSyncStandIn standIn;
        SetMainModuleId(3);
        EXPECT_EQ(standIn.Synced(), QStringList{folder});
    }
    {
        FolderSyncStandIn standIn(EINVAL);
        EXPECT_NO_THROW(SetMainModuleId(4));
        EXPECT_EQ(GetMainModuleId(), 4);
    }
    {
        FolderSyncStandIn standIn(EIO);
        try {
            SetMainModuleId(5);
            ADD_FAILURE() << "a setting the disk did not sync was told as saved";
        } catch (const IniError& e) {
            EXPECT_TRUE(e.UserText().contains(QString::fromLocal8Bit(std::strerror(EIO)))) << e.UserText().toStdString();
        }
    }
}

// ---- A power cut under the program folder --------------------------------------------

#ifndef EXT4_IOC_SHUTDOWN
#define EXT4_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif
constexpr __u32 kGoingDownNoLogFlush = 2; // nothing more reaches the disk, as at a power cut

QString Tool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

bool Run(const QString& tool, const QStringList& args, QString* why)
{
    const QString program = Tool(tool);
    if (program.isEmpty()) {
        *why = tool + QStringLiteral(" not found");
        return false;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = tool + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// A small ext4 file system on a loop device, mounted in a temporary folder, that a test can
// cut as a power cut would and mount again.
class LoopDisk {
public:
    bool Make(QString* why)
    {
        if (::geteuid() != 0) {
            *why = QStringLiteral("needs root (a loop device mounted)");
            return false;
        }
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        m_image = m_dir.filePath(QStringLiteral("disk.img"));
        m_mount = m_dir.filePath(QStringLiteral("mnt"));
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(64 << 20) || !QDir().mkpath(m_mount)) {
            *why = QStringLiteral("cannot make the disk image");
            return false;
        }
        image.close();
        return Run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), m_image}, why)
            && Mount(why);
    }
    bool Mount(QString* why)
    {
        m_mounted = Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("ext4"), QStringLiteral("-o"),
                                                  QStringLiteral("loop"), m_image, m_mount},
                        why);
        return m_mounted;
    }
    // Nothing written after this reaches the disk. *unsupported: the kernel has no such cut.
    bool Cut(QString* why, bool* unsupported)
    {
        const int fd = ::open(QFile::encodeName(m_mount).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        __u32 flags = kGoingDownNoLogFlush;
        const bool ok = fd >= 0 && ::ioctl(fd, EXT4_IOC_SHUTDOWN, &flags) == 0;
        const int err = errno;
        *unsupported = !ok && fd >= 0 && (err == ENOTTY || err == EOPNOTSUPP || err == EINVAL);
        if (!ok)
            *why = QStringLiteral("shutdown ioctl: ") + QString::fromLocal8Bit(std::strerror(err));
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    bool Unmount(QString* why)
    {
        if (!m_mounted)
            return true;
        m_mounted = !Run(QStringLiteral("umount"), {m_mount}, why);
        return !m_mounted;
    }
    ~LoopDisk()
    {
        QString why;
        if (m_mounted && !Unmount(&why))
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount}, &why);
    }
    QString Folder() const { return m_mount; }

private:
    QTemporaryDir m_dir;
    QString m_image, m_mount;
    bool m_mounted = false;
};

class PowerCutTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FreeDBMgr();
        AppPaths::SetProgramDirForTests(QString());
    }
};

// Saved through the program, then the file system cut at once, as a power cut would: after
// mounting it again what was saved is there. Each save is cut alone (the sync of one would
// carry the other's folder to the disk). The order: the data file opened as the program
// opens it, one whole order in a transaction, the program left open as after any save;
// found with all its lines, the file whole. The setting: written as every window writes
// its settings; read back as written. And what is told as not saved is not there: the
// power cut between the journal's removal and its folder's sync (which then fails at every
// try) fails the save with the disk's cause, and after mounting again the order is not
// there (its journal came back and was rolled back), the file whole.
TEST_F(PowerCutTest, WhatWasToldAsSavedIsThereAfterAPowerCut)
{
    struct Case {
        const char* what;
        std::function<void(LoopDisk&)> save;
        std::function<void()> check;
    };
    const QString orderId = QStringLiteral("XS00000042");
    const Case cases[] = {
        {"an order", [&](LoopDisk&) { SaveOrder(orderId, 5); },
         [&] {
             EXPECT_EQ(OrderRows(orderId), 1) << "the order saved before the cut is gone";
             EXPECT_EQ(LineRows(orderId), 5);
         }},
        {"a setting", [](LoopDisk&) { SetMainModuleId(7); },
         [] { EXPECT_EQ(GetMainModuleId(), 7) << "the setting saved before the cut is the old one"; }},
        {"an order cut before its folder's sync",
         [&](LoopDisk& disk) {
             FolderSync::SetFolderSyncForTests([&](int fd) {
                 QString why;
                 bool unsupported = false;
                 disk.Cut(&why, &unsupported);
                 return ::fsync(fd) == 0 ? 0 : errno;
             });
             try {
                 SaveOrder(orderId, 5);
                 ADD_FAILURE() << "a save whose folder was never synced was told as saved";
             } catch (const DbStorageError& e) {
                 EXPECT_TRUE(e.UserText().contains(QStringLiteral("磁盘出错"))) << e.UserText().toStdString();
             }
             FolderSync::SetFolderSyncForTests({});
         },
         [&] {
             EXPECT_EQ(OrderRows(orderId), 0) << "an order told as not saved is there";
             EXPECT_EQ(LineRows(orderId), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopDisk disk;
        QString why;
        if (!disk.Make(&why))
            GTEST_SKIP() << "no file system to cut here: " << why.toStdString();
        const QString program = disk.Folder() + QStringLiteral("/程序");
        const QString file = program + QStringLiteral("/Data/Kestal.mdb");
        AppPaths::SetProgramDirForTests(program);
        CopyShippedDatabase(file);
        SetMainModuleId(3);
        {
            QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
            ASSERT_TRUE(db.isValid()) << why.toStdString();
            ASSERT_NE(SetDBConnection(db), nullptr);
        }
        AddProduct();
        ::sync(); // all of that is on the disk before the save

        c.save(disk);
        bool unsupported = false;
        if (!disk.Cut(&why, &unsupported)) {
            FreeDBMgr();
            AppPaths::SetProgramDirForTests(QString());
            if (unsupported)
                GTEST_SKIP() << "no file system to cut here: " << why.toStdString();
            FAIL() << why.toStdString();
        }

        FreeDBMgr();
        ASSERT_TRUE(disk.Unmount(&why)) << why.toStdString();
        ASSERT_TRUE(disk.Mount(&why)) << why.toStdString();
        QSqlDatabase db = DBMgr::OpenDataFile(file, &why);
        ASSERT_TRUE(db.isValid()) << why.toStdString();
        ASSERT_NE(SetDBConnection(db), nullptr);
        c.check();
        EXPECT_EQ(BaseDao().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        FreeDBMgr();
        AppPaths::SetProgramDirForTests(QString());
    }
}

} // namespace
