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
#include <sys/stat.h>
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

// The program started again to finish a handed-over check, run as the exit starts it:
// "<program> --vendrel-finish-backup <copy> <destination> <data file> <descriptor>", the
// copy's descriptor open with the copy's lock held, as the exiting program passes it on
// (`locked` false: opened only, the lock held by someone else; `descriptor` false: a
// command line without one). The finisher takes the descriptor over. -1 when the call is
// not taken as a finisher's.
int RunFinisher(const QString& copy, const QString& dest, const QString& source, bool locked = true,
                bool descriptor = true)
{
    int fd = -1;
    if (descriptor) {
        fd = ::open(QFile::encodeName(copy).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
    }
    const QByteArray copyName = QFile::encodeName(copy), destName = QFile::encodeName(dest),
                     sourceName = QFile::encodeName(source), held = QByteArray::number(fd);
    const char* argv[] = {"vendrel", FinishBackupArgument(), copyName.constData(), destName.constData(),
                          sourceName.constData(), held.constData(), nullptr};
    const int argc = descriptor ? 6 : 5;
    if (!IsFinishBackupCall(argc, const_cast<char**>(argv))) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return FinishBackup(argc, const_cast<char**>(argv));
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
        EXPECT_EQ(RunFinisher(copy, dest, DataFile(), !c.lockedElsewhere), c.lockedElsewhere ? 2 : c.damaged ? 1 : 0);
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

// What a file given to the finisher holds.
enum class Holds { Whole, Damaged, Document };

QByteArray Content(Holds holds, const QString& dataFile)
{
    QByteArray bytes = Bytes(dataFile);
    if (holds == Holds::Damaged)
        bytes.replace(8192, 4096, QByteArray(4096, char(0xAB)));
    return holds == Holds::Document ? QByteArray("a document of the user's") : bytes;
}

bool IsLink(const QString& path) { return QFileInfo(path).isSymLink(); }

struct StrayCase {
    const char* name;
    const char* copy; // below the program folder; 数据库备份 is its backup folder
    const char* dest;
    Holds copyHolds;
    const char* destLinksTo = nullptr; // the destination is a link to this file
    const char* copyLinksTo = nullptr; // the copy is a link to this file
    const char* noteLinksTo = nullptr; // the note beside the destination is a link to this file
    bool descriptor = true; // the command line passes the copy's descriptor with its lock
};

// The program started with the hand-over's argument by anything else than a backup: it
// acts only on a copy handed over with its lock, named as a backup names it, beside one of
// the program's own backups in the program's backup folder, none of them a link. For
// anything else it moves, removes and writes nothing (also no note, also not through a
// link) and ends with 2.
TEST_F(DbBackupTest, AStrayFinishCommandLineMovesRemovesAndWritesNothing)
{
    const char* exitsCopy = "数据库备份/数据库备份_运行后.data.9-9.tmp";
    const char* exits = "数据库备份/数据库备份_运行后.data";
    const StrayCase cases[] = {
        {"another file as the copy", "数据库备份/报价单.doc", exits, Holds::Document},
        {"a copy in another folder", "其他/数据库备份_运行后.data.9-9.tmp", exits, Holds::Whole},
        {"a destination that is no backup", "数据库备份/说明.txt.9-9.tmp", "数据库备份/说明.txt", Holds::Whole},
        {"a copy named without its tag", "数据库备份/数据库备份_运行后.data.tmp", exits, Holds::Whole},
        {"a destination outside the backup folder", "其他/数据库备份_运行后.data.9-9.tmp",
         "其他/数据库备份_运行后.data", Holds::Whole},
        {"a document named as a copy outside the backup folder", "其他/数据库备份_运行后.data.9-9.tmp",
         "其他/数据库备份_运行后.data", Holds::Document},
        {"a destination that is not one of the program's backups", "数据库备份/报价.data.9-9.tmp",
         "数据库备份/报价.data", Holds::Whole},
        {"a destination that is a link", exitsCopy, exits, Holds::Whole, "其他/报价单.data"},
        {"a copy that is a link", exitsCopy, exits, Holds::Whole, nullptr, "其他/账本.data"},
        {"a note that is a link (to the settings file)", exitsCopy, exits, Holds::Damaged, nullptr, nullptr,
         "Kestal.ini"},
        {"a command line without the copy's descriptor", exitsCopy, exits, Holds::Whole, nullptr, nullptr, nullptr,
         false},
    };
    const QString root = ProgramDir();
    const QByteArray destBytes("the file named as the destination"), settings("[Infos]\nMainModuleId=3\n");
    for (const StrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"数据库备份", "其他"}) {
            QDir(root + QLatin1Char('/') + QString::fromUtf8(folder)).removeRecursively();
            QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(folder));
        }
        const auto at = [&root](const char* path) { return root + QLatin1Char('/') + QString::fromUtf8(path); };
        const QString copy = at(c.copy), dest = at(c.dest), note = dest + QStringLiteral(".备份失败.txt");
        const QByteArray copyBytes = Content(c.copyHolds, DataFile());
        Write(c.copyLinksTo ? at(c.copyLinksTo) : copy, copyBytes, 600);
        if (c.copyLinksTo)
            ASSERT_TRUE(QFile::link(at(c.copyLinksTo), copy));
        Write(c.destLinksTo ? at(c.destLinksTo) : dest, destBytes, 60);
        if (c.destLinksTo)
            ASSERT_TRUE(QFile::link(at(c.destLinksTo), dest));
        if (c.noteLinksTo) {
            Write(at(c.noteLinksTo), settings, 60);
            ASSERT_TRUE(QFile::link(at(c.noteLinksTo), note));
        }

        EXPECT_EQ(RunFinisher(copy, dest, DataFile(), true, c.descriptor), 2);
        EXPECT_TRUE(Bytes(copy) == copyBytes) << "the file given as the copy stays";
        EXPECT_EQ(IsLink(copy), c.copyLinksTo != nullptr);
        EXPECT_TRUE(Bytes(dest) == destBytes) << "the file given as the destination stays";
        EXPECT_EQ(IsLink(dest), c.destLinksTo != nullptr);
        if (c.noteLinksTo) {
            EXPECT_TRUE(IsLink(note)) << "the linked note stays";
            EXPECT_TRUE(Bytes(at(c.noteLinksTo)) == settings) << "written through the linked note";
        } else {
            EXPECT_FALSE(QFileInfo::exists(note)) << "a note was written";
        }
    }
    QFile::remove(root + QStringLiteral("/Kestal.ini"));
}

// The finisher (running as root, as on a machine set up as root) touches no file of
// another account: neither the destination, nor the copy, nor a note in the way. And the
// next login neither reads nor removes a note of another account.
TEST_F(DbBackupTest, FilesOfAnotherAccountAreLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another account (chown to 65534) needs root";
    enum class Whose { Destination, Copy, Note };
    const struct {
        const char* name;
        Whose whose;
        Holds copyHolds;
    } cases[] = {
        {"the destination", Whose::Destination, Holds::Whole},
        {"the copy", Whose::Copy, Holds::Whole},
        {"a note in the way of a failed check", Whose::Note, Holds::Damaged},
    };
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString dest = folder + QStringLiteral("/数据库备份_运行后.data"), copy = dest + QStringLiteral(".9-9.tmp"),
                  note = dest + QStringLiteral(".备份失败.txt");
    const QByteArray destBytes("another account's backup"), noteBytes("another account's note");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QByteArray copyBytes = Content(c.copyHolds, DataFile());
        Write(copy, copyBytes, 600);
        Write(dest, destBytes, 60);
        if (c.whose == Whose::Note)
            Write(note, noteBytes, 60);
        const QString theirs = c.whose == Whose::Destination ? dest : c.whose == Whose::Copy ? copy : note;
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);

        EXPECT_EQ(RunFinisher(copy, dest, DataFile()), 2);
        EXPECT_TRUE(Bytes(copy) == copyBytes) << "the copy stays";
        EXPECT_TRUE(Bytes(dest) == destBytes) << "the destination stays";
        EXPECT_TRUE(Bytes(note) == (c.whose == Whose::Note ? noteBytes : QByteArray())) << "a note was written";
    }

    QStringList told;
    ReportChecksFinishedAfterExit(folder, [&](bool, const QString& why) { told << why; });
    WaitForBackgroundBackups();
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Bytes(note), noteBytes) << "another account's note is left";
}

// The next login tells the notes the finisher wrote, and reads nothing else named so: not
// a link to another file, not a second name of one (their content is not shown, and they
// and the files they name stay).
TEST_F(DbBackupTest, TheNextLoginReadsOnlyNotesTheFinisherWrote)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString secret = ProgramDir() + QStringLiteral("/Kestal.ini");
    const QByteArray settings("[Infos]\nLastLoginUser=admin\nLastLoginPass=171222333\n");
    Write(secret, settings, 60);
    const QString linked = folder + QStringLiteral("/数据库备份_运行后.data.备份失败.txt");
    const QString secondName = folder + QStringLiteral("/数据库备份_运行前.data.备份失败.txt");
    const QString own = folder + QStringLiteral("/其他.data.备份失败.txt");
    ASSERT_TRUE(QFile::link(secret, linked));
    ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(secondName).constData()), 0);
    Write(own, QByteArray("磁盘空间不足。"), 60);

    QStringList told;
    ReportChecksFinishedAfterExit(folder, [&](bool ok, const QString& why) {
        EXPECT_FALSE(ok);
        told << why;
    });
    WaitForBackgroundBackups();
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told[0].endsWith(QStringLiteral("磁盘空间不足。"))) << told[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(own)) << "a note told is removed";
    EXPECT_TRUE(IsLink(linked));
    EXPECT_TRUE(QFileInfo::exists(secondName));
    EXPECT_EQ(Bytes(secret), settings);
}

} // namespace
