// The backup copies of the data file: temporary copies left by backups that never ended,
// the login's copy letting the program's saves through, and the check of a copy finished
// by the program started again after it has ended.
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using DbBackupTest = DbTest;

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& file, const QByteArray& bytes, int ageSeconds)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// A setting of a copy, read on a connection of its own.
QString SettingIn(const QString& file, const char* type = "MailAddr")
{
    sqlite3* db = nullptr;
    QString value = QStringLiteral("(unreadable)");
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT SettingValue FROM SysSetting WHERE SettingType = ?", -1, &st, nullptr)
                == SQLITE_OK
            && sqlite3_bind_text(st, 1, type, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

void SetMailAddr(const QString& value)
{
    BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = ? WHERE SettingType = 'MailAddr'"), {value});
}

enum class Way { Now, Behind };

struct LeftoverCase {
    const char* name;
    int ageSeconds;
    bool lockedByABackup; // a backup of some program still works on it
    bool removed;
};

std::string WayName(const ::testing::TestParamInfo<Way>& i) { return i.param == Way::Now ? "Now" : "BehindTheWindows"; }

// The data file `source` backed up into `folder` as `name`, now or behind the windows.
bool BackUp(Way way, const QString& source, const QString& folder, const QString& name, QString* why)
{
    if (way == Way::Now)
        return BackupDataFile(source, folder + QLatin1Char('/') + name, why);
    bool ok = false;
    StartBackgroundBackup(source, folder, name, [&](bool done, const QString& w) {
        ok = done;
        *why = w;
    });
    WaitForBackgroundBackups();
    return ok;
}

class LeftoverCopiesTest : public DbTest, public ::testing::WithParamInterface<Way> {};

// A backup, made now or behind the windows, removes the temporary copies of backups that
// never ended, in the old and the present form, with their journals; it keeps copies a
// backup still works on (it holds their lock, or has just made them), the backups
// themselves and any other file.
TEST_P(LeftoverCopiesTest, AnyBackupRemovesTheCopiesNoBackupWorksOn)
{
    const LeftoverCase cases[] = {
        {"数据库备份_运行后.data.tmp", 3600, false, true},
        {"数据库备份_运行后.data.tmp-journal", 3600, false, true},
        {"数据库备份_运行前.data.4242-0.tmp", 120, false, true},
        {"数据库备份_运行前.data.4242-0.tmp-journal", 120, false, true},
        {"数据库备份_运行后.data.77-3.tmp", 3600, true, false},
        {"数据库备份_运行前.data.78-0.tmp", 0, false, false},
        {"数据库备份_运行后.data", 3600, false, false},
        {"数据库备份_运行后.data.备份失败.txt", 3600, false, false},
        {"笔记.tmp", 3600, false, false},
        {"数据库备份_运行前.tmp", 3600, false, false},
    };
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    std::vector<int> locks;
    for (const LeftoverCase& c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        Write(path, QByteArray(8192, 'x'), c.ageSeconds);
        if (c.lockedByABackup) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
    }
    QString why;
    EXPECT_TRUE(BackUp(GetParam(), DataFile(), folder, QStringLiteral("其他.data"), &why)) << why.toStdString();
    for (const LeftoverCase& c : cases)
        EXPECT_EQ(!QFile::exists(folder + QLatin1Char('/') + QString::fromUtf8(c.name)), c.removed) << c.name;
    const QStringList left = QDir(folder).entryList({QStringLiteral("其他.data*")}, QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("其他.data")}) << "the backup leaves no temporary copy of its own";
    for (int fd : locks)
        ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeftoverCopiesTest, ::testing::Values(Way::Now, Way::Behind), WayName);

class BackupFolderTest : public DbTest, public ::testing::WithParamInterface<Way> {};

// A backup folder and a copy whose names hold "%1", "%2" (a percentage in a folder's
// name) take the backup under those names, and nowhere else.
TEST_P(BackupFolderTest, ANameHoldingPercentSignsTakesTheBackupAsNamed)
{
    const QString folder = ProgramDir() + QStringLiteral("/备份%1%2%3");
    const QString name = QStringLiteral("库%2.data");
    if (GetParam() == Way::Now)
        ASSERT_TRUE(QDir().mkpath(folder)); // a copy made now goes into a folder that is there
    SetMailAddr(QStringLiteral("shop@example.com"));
    QString why;
    EXPECT_TRUE(BackUp(GetParam(), DataFile(), folder, name, &why)) << why.toStdString();
    EXPECT_EQ(SettingIn(folder + QLatin1Char('/') + name), QStringLiteral("shop@example.com"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{name}) << "no temporary copy is left";
    EXPECT_EQ(QDir(ProgramDir()).entryList({QStringLiteral("备份*")}, QDir::Dirs), QStringList{QStringLiteral("备份%1%2%3")});
}

INSTANTIATE_TEST_SUITE_P(Ways, BackupFolderTest, ::testing::Values(Way::Now, Way::Behind), WayName);

// A data file large enough that its copy takes several pieces.
void Grow(int megabytes)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("CREATE TABLE Filler(a BLOB)"));
    dao.ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO Filler SELECT randomblob(1000) FROM n"),
                {megabytes * 1000});
}

// A hook into the backups' copying for one test: ended, and the backups with it, however
// the test ends (declared after what the hook uses).
class PieceHook {
public:
    explicit PieceHook(std::function<void()> hook) { SetBackupPieceHookForTests(std::move(hook)); }
    ~PieceHook()
    {
        SetBackupPieceHookForTests({});
        WaitForBackgroundBackups();
    }
    PieceHook(const PieceHook&) = delete;
    PieceHook& operator=(const PieceHook&) = delete;
};

// Saves made while the login's copy is under way (a save every few milliseconds, the copy
// kept 300 ms at its second piece) never wait for it, and reach the copy: it holds at
// least every save made before its last piece.
TEST_F(DbBackupTest, SavesDuringTheLoginsCopyDoNotWaitForItAndReachTheCopy)
{
    Grow(12);
    std::atomic<int> pieces{0}, saves{0}, savedBeforeLastPiece{0};
    PieceHook hook([&] {
        savedBeforeLastPiece = saves.load();
        if (++pieces == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    bool ok = false;
    QString why;
    StartBackgroundBackup(DataFile(), folder, QStringLiteral("数据库备份_运行前.data"), [&](bool done, const QString& w) {
        ok = done;
        why = w;
    });
    int waited = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (BackgroundBackupsRunning() && std::chrono::steady_clock::now() < until) {
        DBMgr::ScopedLockWaitObserver watch([&waited](int ms) {
            waited = std::max(waited, ms);
            return true;
        });
        SetMailAddr(QStringLiteral("save%1@example.com").arg(saves + 1));
        ++saves;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_FALSE(BackgroundBackupsRunning()) << "the saves kept the copy from ending";
    WaitForBackgroundBackups();
    EXPECT_GE(pieces.load(), 2) << "the copy ended before its second piece";
    EXPECT_LT(waited, 200) << "a save waited for the copy's lock";
    ASSERT_TRUE(ok) << why.toStdString();
    const QString copied = SettingIn(folder + QStringLiteral("/数据库备份_运行前.data"));
    ASSERT_TRUE(copied.startsWith(QStringLiteral("save"))) << copied.toStdString();
    EXPECT_GE(copied.mid(4, copied.indexOf(QLatin1Char('@')) - 4).toInt(), savedBeforeLastPiece.load())
        << copied.toStdString() << " of " << saves.load() << " saves";
}

struct FinishCase {
    const char* name;
    bool damaged;
    int copyAgeSeconds; // against the copy in place, made 60 s ago
    bool lockedElsewhere; // another process checks it already
    bool replaced;
    bool noted;
};

// The program started again after it has ended finishes a handed-over check: a whole copy
// replaces the copy in place unless that one was made later (a later exit's), a damaged
// one never does, and why is written beside it for the next login, which tells it once.
// A copy another process holds is left to it.
TEST_F(DbBackupTest, AFinishedCheckPutsAWholeCopyInPlaceOrLeavesWhyForTheNextLogin)
{
    const FinishCase cases[] = {
        {"whole, made after the copy in place", false, 0, false, true, false},
        {"whole, made before the copy in place", false, 600, false, false, false},
        {"damaged", true, 0, false, false, true},
        {"whole, checked by another process", false, 0, true, false, false},
    };
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString dest = folder + QStringLiteral("/数据库备份_运行后.data");
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray inPlace("the copy in place");
        Write(dest, inPlace, 60);
        const QString copy = dest + QStringLiteral(".9-9.tmp");
        QByteArray bytes = Bytes(DataFile());
        if (c.damaged)
            bytes.replace(8192, 4096, QByteArray(4096, char(0xAB)));
        Write(copy, bytes, c.copyAgeSeconds);
        const int lock = c.lockedElsewhere ? ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.lockedElsewhere)
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        const QByteArray copyName = QFile::encodeName(copy), destName = QFile::encodeName(dest),
                         source = QFile::encodeName(DataFile());
        const char* argv[] = {"vendrel", FinishBackupArgument(), copyName.constData(), destName.constData(),
                              source.constData(), nullptr};
        ASSERT_TRUE(IsFinishBackupCall(5, const_cast<char**>(argv)));
        EXPECT_EQ(FinishBackup(5, const_cast<char**>(argv)), c.lockedElsewhere ? 2 : c.damaged ? 1 : 0);
        EXPECT_EQ(Bytes(dest) != inPlace, c.replaced);
        if (c.replaced)
            EXPECT_EQ(Bytes(dest), bytes);
        EXPECT_EQ(QFile::exists(copy), c.lockedElsewhere) << "the copy is left behind, or taken from its process";
        if (lock >= 0) {
            ::close(lock);
            QFile::remove(copy);
        }

        QStringList told;
        ReportChecksFinishedAfterExit(folder, [&](bool ok, const QString& why) {
            EXPECT_FALSE(ok);
            told << why;
        });
        WaitForBackgroundBackups();
        ASSERT_EQ(told.size(), c.noted ? 1 : 0);
        if (c.noted) {
            EXPECT_TRUE(told[0].contains(QStringLiteral("数据文件已损坏"))) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(DataFile())));
            EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(dest))) << "names the copy kept";
            EXPECT_TRUE(told[0].endsWith(QStringLiteral("。"))) << told[0].toStdString();
        }
        told.clear();
        ReportChecksFinishedAfterExit(folder, [&](bool, const QString& why) { told << why; });
        WaitForBackgroundBackups();
        EXPECT_TRUE(told.isEmpty()) << "told once";
    }
}

struct StrayCase {
    const char* name;
    const char* copy; // under the test's folder
    const char* dest;
    bool wholeCopy; // the copy holds a whole data file (else bytes of another kind)
};

// The program started with the hand-over's argument by anything else than a backup: it
// moves and removes only a temporary copy named as a backup names it, beside a backup
// copy; any other file stays as it is, and so does the file it names as the destination.
TEST_F(DbBackupTest, AStrayFinishCommandLineMovesAndRemovesNothingElse)
{
    const StrayCase cases[] = {
        {"another file as the copy", "数据库备份/报价单.doc", "数据库备份/数据库备份_运行后.data", false},
        {"a copy in another folder", "其他/数据库备份_运行后.data.9-9.tmp", "数据库备份/数据库备份_运行后.data", true},
        {"a destination that is no backup", "数据库备份/说明.txt.9-9.tmp", "数据库备份/说明.txt", true},
        {"a copy named without its tag", "数据库备份/数据库备份_运行后.data.tmp", "数据库备份/数据库备份_运行后.data", true},
    };
    const QString root = ProgramDir() + QStringLiteral("/stray");
    QDir().mkpath(root + QStringLiteral("/数据库备份"));
    QDir().mkpath(root + QStringLiteral("/其他"));
    const QByteArray whole = Bytes(DataFile());
    for (const StrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = root + QLatin1Char('/') + QString::fromUtf8(c.copy);
        const QString dest = root + QLatin1Char('/') + QString::fromUtf8(c.dest);
        const QByteArray copyBytes = c.wholeCopy ? whole : QByteArray("a document of the user's");
        const QByteArray destBytes("the file named as the destination");
        Write(copy, copyBytes, 600);
        Write(dest, destBytes, 60);
        const QByteArray copyName = QFile::encodeName(copy), destName = QFile::encodeName(dest),
                         source = QFile::encodeName(DataFile());
        const char* argv[] = {"vendrel", FinishBackupArgument(), copyName.constData(), destName.constData(),
                              source.constData(), nullptr};
        ASSERT_TRUE(IsFinishBackupCall(5, const_cast<char**>(argv)));
        EXPECT_EQ(FinishBackup(5, const_cast<char**>(argv)), 2);
        EXPECT_EQ(Bytes(copy), copyBytes) << "the file given as the copy stays";
        EXPECT_EQ(Bytes(dest), destBytes) << "the file given as the destination stays";
        EXPECT_FALSE(QFile::exists(dest + QStringLiteral(".备份失败.txt")));
        QFile::remove(copy);
        QFile::remove(dest);
    }
}

} // namespace
