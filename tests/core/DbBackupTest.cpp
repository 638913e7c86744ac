// The backup copies of the data file: temporary copies left by backups that never ended,
// the login's copy letting the program's saves through, and the check of a copy finished
// by the program started again after it has ended.
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/IniFile.h"
#include "support/FolderLockHolder.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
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

// What a file named as a temporary copy (or its journal) holds.
enum class CopyHolds { Text, Database, Journal, UnsyncedJournal };

// SQLite's rollback journal header begins with these bytes; a journal cut off before its
// first sync holds zeros there instead.
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

QByteArray Bytes(CopyHolds holds, const QString& dataFile)
{
    switch (holds) {
    case CopyHolds::Database:
        return Bytes(dataFile);
    case CopyHolds::Journal:
        return kJournalMagic + QByteArray(504, '\0') + QByteArray(4100, 'p');
    case CopyHolds::UnsyncedJournal:
        return QByteArray(512, '\0') + QByteArray(4100, 'p');
    case CopyHolds::Text:
        break;
    }
    return QByteArray(8192, 'x');
}

struct LeftoverCase {
    const char* name;
    int ageSeconds;
    bool lockedByABackup; // a backup of some program still works on it
    bool removed;
    bool anotherAccounts = false; // (only as root: given to another account)
    CopyHolds holds = CopyHolds::Text;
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

// A backup, made now or behind the windows, removes the temporary copies of the program's
// two backups that never ended, in the old form (a database, see the next test) and the
// present form, with their journals; it keeps copies a backup still works on (it holds
// their lock, or has just made them), the backups themselves and any other file: the
// user's own files named much like a copy (the backup folder may be one the user chose),
// and in a shared folder another account's.
TEST_P(LeftoverCopiesTest, AnyBackupRemovesTheCopiesNoBackupWorksOn)
{
    const LeftoverCase cases[] = {
        {"数据库备份_运行后.data.tmp", 3600, false, true, false, CopyHolds::Database},
        {"数据库备份_运行后.data.tmp-journal", 3600, false, true, false, CopyHolds::UnsyncedJournal},
        {"数据库备份_运行前.data.tmp-journal", 3600, false, true, false, CopyHolds::Journal},
        {"数据库备份_运行前.data.4242-0.tmp", 120, false, true},
        {"数据库备份_运行前.data.4242-0.tmp-journal", 120, false, true},
        {"数据库备份_运行后.data.4243-0.tmp", -366 * 24 * 3600, false, true}, // made while the clock ran ahead
        {"数据库备份_运行后.data.77-3.tmp", 3600, true, false},
        {"数据库备份_运行前.data.78-0.tmp", 0, false, false},
        {"数据库备份_运行后.data", 3600, false, false},
        {"数据库备份_运行后.data.备份失败.txt", 3600, false, false},
        {"笔记.tmp", 3600, false, false},
        {"数据库备份_运行前.tmp", 3600, false, false},
        {"thesis.data.7-7.tmp", 3600, false, false},
        {"report.data.tmp", 3600, false, false},
        {"notes.data.final.tmp", 3600, false, false},
        {"报价.data.12-3.tmp-journal", 3600, false, false},
        {"数据库备份_运行后.data.final.tmp", 3600, false, false},
        {"bob.数据库备份_运行后.data.5-5.tmp", 3600, false, false},
        {"数据库备份_运行后.data.5-5.tmp", 3600, false, false, true},
    };
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    std::vector<int> locks;
    const bool root = ::geteuid() == 0;
    for (const LeftoverCase& c : cases) {
        if (c.anotherAccounts && !root)
            continue; // giving a file to another account needs root
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        Write(path, Bytes(c.holds, DataFile()), c.ageSeconds);
        if (c.anotherAccounts)
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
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
        if (root || !c.anotherAccounts)
            EXPECT_EQ(!QFile::exists(folder + QLatin1Char('/') + QString::fromUtf8(c.name)), c.removed) << c.name;
    const QStringList left = QDir(folder).entryList({QStringLiteral("其他.data*")}, QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("其他.data")}) << "the backup leaves no temporary copy of its own";
    for (int fd : locks)
        ::close(fd);
}

// Under the untagged name of earlier versions' copies ("数据库备份_运行后.data.tmp", and its
// "-journal"), a file of the user's may sit as well: the clean-up removes such a copy only
// when it is a database file, and such a journal only when it holds SQLite's journal header
// or its database copy is removed with it. A text of the user's stays, under either name.
TEST_P(LeftoverCopiesTest, AnUntaggedCopyIsRemovedOnlyWhenItIsADatabase)
{
    const std::optional<CopyHolds> none;
    const struct {
        const char* name;
        std::optional<CopyHolds> copy, journal;
        bool copyRemoved, journalRemoved;
    } cases[] = {
        {"a database", CopyHolds::Database, none, true, false},
        {"a text of the user's", CopyHolds::Text, none, false, false},
        {"a database and its journal cut off before its header", CopyHolds::Database, CopyHolds::UnsyncedJournal, true,
         true},
        {"a text of the user's, a zeroed file beside it named as its journal", CopyHolds::Text,
         CopyHolds::UnsyncedJournal, false, false},
        {"a text of the user's and a journal with SQLite's header", CopyHolds::Text, CopyHolds::Journal, false, true},
        {"a journal with SQLite's header alone", none, CopyHolds::Journal, false, true},
        {"a text of the user's named as a journal alone", none, CopyHolds::Text, false, false},
    };
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString copy = folder + QLatin1Char('/') + BackupNameAtExit() + QStringLiteral(".tmp"),
                  journal = copy + QStringLiteral("-journal");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (c.copy)
            Write(copy, Bytes(*c.copy, DataFile()), 3600);
        if (c.journal)
            Write(journal, Bytes(*c.journal, DataFile()), 3600);
        QString why;
        EXPECT_TRUE(BackUp(GetParam(), DataFile(), folder, QStringLiteral("其他.data"), &why)) << why.toStdString();
        EXPECT_EQ(QFileInfo::exists(copy), c.copy && !c.copyRemoved) << "the copy";
        EXPECT_EQ(QFileInfo::exists(journal), c.journal && !c.journalRemoved) << "the journal";
        if (c.copy && !c.copyRemoved)
            EXPECT_TRUE(Bytes(copy) == Bytes(*c.copy, DataFile())) << "the copy kept as it was";
        if (c.journal && !c.journalRemoved)
            EXPECT_TRUE(Bytes(journal) == Bytes(*c.journal, DataFile())) << "the journal kept as it was";
    }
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
// command line without one; `descriptorOf`: the descriptor is of that file instead). The finisher
// takes the descriptor over. -1 when the call is not taken as a finisher's.
int RunFinisher(const QString& copy, const QString& dest, const QString& source, bool locked = true,
                bool descriptor = true, const QString& descriptorOf = QString())
{
    int fd = -1;
    if (descriptor) {
        fd = ::open(QFile::encodeName(descriptorOf.isEmpty() ? copy : descriptorOf).constData(), O_RDWR | O_CLOEXEC);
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

// Which copy a finisher leaves in place: the one there before, its own, or one a later
// backup put there while it checked its own.
enum class InPlace { Before, Its, Later };

struct FinishCase {
    const char* name;
    bool damaged;
    int copyAgeSeconds;
    int inPlaceAgeSeconds; // of the copy in place (negative: dated ahead)
    bool lockedElsewhere;  // another process checks it already
    bool laterBackup;      // another backup puts its copy in place while this one is checked
    InPlace after;
    bool noted;
};

// The program started again after it has ended finishes a handed-over check: a whole copy
// replaces the copy in place, whatever the file times say, unless a later backup put its
// own there meanwhile; a damaged one never does, and why is written beside it for the next
// login, which tells it once. A copy another process holds is left to it.
TEST_F(DbBackupTest, AFinishedCheckPutsAWholeCopyInPlaceOrLeavesWhyForTheNextLogin)
{
    constexpr int kYear = 366 * 24 * 3600;
    const FinishCase cases[] = {
        {"whole, made after the copy in place", false, 0, 60, false, false, InPlace::Its, false},
        {"whole, dated before the copy in place", false, 600, 60, false, false, InPlace::Its, false},
        {"whole, the copy in place dated next year", false, 0, -kYear, false, false, InPlace::Its, false},
        {"damaged", true, 0, 60, false, false, InPlace::Before, true},
        {"whole, checked by another process", false, 0, 60, true, false, InPlace::Before, false},
        {"whole, a later backup's copy put in place meanwhile", false, 0, 60, false, true, InPlace::Later, false},
    };
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString dest = folder + QStringLiteral("/数据库备份_运行后.data");
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetMailAddr(QStringLiteral("handed-over@example.com"));
        const QByteArray inPlace("the copy in place");
        Write(dest, inPlace, c.inPlaceAgeSeconds);
        const QString copy = dest + QStringLiteral(".9-9.tmp");
        QByteArray bytes = Bytes(DataFile());
        if (c.damaged)
            bytes.replace(8192, 4096, QByteArray(4096, char(0xAB)));
        Write(copy, bytes, c.copyAgeSeconds);
        const int lock = c.lockedElsewhere ? ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.lockedElsewhere)
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        {
            bool laterMade = !c.laterBackup;
            PieceHook later([&] {
                if (laterMade)
                    return;
                laterMade = true; // (its own pieces run the hook as well)
                SetMailAddr(QStringLiteral("later@example.com"));
                QString why;
                EXPECT_TRUE(BackupDataFile(DataFile(), dest, &why)) << why.toStdString();
            });
            EXPECT_EQ(RunFinisher(copy, dest, DataFile(), !c.lockedElsewhere),
                      c.lockedElsewhere ? 2 : c.damaged ? 1 : 0);
            EXPECT_TRUE(laterMade) << "the later backup was not made";
        }
        EXPECT_EQ(Bytes(dest) == inPlace, c.after == InPlace::Before);
        if (c.after == InPlace::Its)
            EXPECT_EQ(Bytes(dest), bytes);
        if (c.after == InPlace::Later)
            EXPECT_EQ(SettingIn(dest), QStringLiteral("later@example.com"));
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
            EXPECT_TRUE(told[0].startsWith(QStringLiteral("上次退出时所做的备份在程序关闭后检查未通过: 数据文件已损坏")))
                << told[0].toStdString();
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

// The note the hand-over leaves beside its copy ("not finished") stays until the finisher
// has put the copy in place: a finisher stopped on its way there (the computer shut down
// while it waits for the backup folder) leaves it for the next login. Once the copy is in
// place the note is gone.
TEST_F(DbBackupTest, AFinisherKeepsTheHandOversNoteUntilItsCopyIsInPlace)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString dest = folder + QStringLiteral("/数据库备份_运行后.data"), copy = dest + QStringLiteral(".9-9.tmp"),
                  note = dest + QStringLiteral(".9-9.备份失败.txt");
    Write(dest, QByteArray("the copy in place"), 60);
    const QByteArray bytes = Bytes(DataFile()), unfinished("上次退出时所做的备份没有完成: 电脑关机。");
    Write(copy, bytes, 0);
    Write(note, unfinished, 0);
    QByteArray noteOnTheWay("(not reached)");
    {
        PieceHook onTheWay([&] { noteOnTheWay = Bytes(note); });
        EXPECT_EQ(RunFinisher(copy, dest, DataFile()), 0);
    }
    EXPECT_EQ(noteOnTheWay, unfinished) << "a finisher stopped before its copy is in place leaves no word";
    EXPECT_EQ(Bytes(dest), bytes);
    EXPECT_FALSE(QFile::exists(note)) << "the note of a copy put in place";
}

// The finisher of a handed-over check that cannot put its checked copy in place (another
// program holds the backup folder past the wait) writes why into its note before its copy
// goes: the folder sees the note written before the copy removed. (A login in between takes
// a copy there with its lock for a check under way, and one that is gone for one that has
// ended, so it must find the note saying why by then.)
TEST_F(DbBackupTest, AFinisherThatCannotPutItsCopyInPlaceTellsWhyBeforeTheCopyGoes)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString name = BackupNameAtExit() + QStringLiteral(".9-9");
    const QString dest = folder + QLatin1Char('/') + BackupNameAtExit(), copy = folder + QLatin1Char('/') + name + QStringLiteral(".tmp"),
                  note = folder + QLatin1Char('/') + name + QStringLiteral(".备份失败.txt");
    const QByteArray inPlace("the copy in place");
    Write(dest, inPlace, 60);
    Write(copy, Bytes(DataFile()), 0);
    Write(note, QByteArray("上次退出时所做的备份没有完成: 电脑关机。"), 0);
    FolderLockHolder holder(folder, 30);
    ASSERT_TRUE(holder.Held());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_DELETE), 0);

    EXPECT_EQ(RunFinisher(copy, dest, DataFile()), 1);
    QStringList seen; // "written <name>", "removed <name>", in the order they happened
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            const QString file = e->len ? QFile::decodeName(e->name) : QString();
            seen << ((e->mask & IN_DELETE) ? QStringLiteral("removed ") : QStringLiteral("written ")) + file;
            at += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    const qsizetype written = seen.indexOf(QStringLiteral("written ") + QFileInfo(note).fileName()),
                    removed = seen.indexOf(QStringLiteral("removed ") + QFileInfo(copy).fileName());
    EXPECT_GE(removed, 0) << "the copy was not removed: " << seen.join(QStringLiteral(", ")).toStdString();
    EXPECT_GE(written, 0) << "the note was not written: " << seen.join(QStringLiteral(", ")).toStdString();
    EXPECT_LT(written, removed) << "the copy went before its note said why: " << seen.join(QStringLiteral(", ")).toStdString();
    const QString told = QString::fromUtf8(Bytes(note));
    EXPECT_TRUE(told.startsWith(QStringLiteral("上次退出时所做的备份没有完成: 备份文件夹"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("正被其他程序占用"))) << told.toStdString();
    EXPECT_EQ(Bytes(dest), inPlace);
}

// A backup folder another program keeps locked past the wait: the note says once that the
// new backup could not be placed, and what became of the previous copy only when there is
// one (with none it said "…仍无法放入新的备份。没有生成备份文件。").
TEST_F(DbBackupTest, AFolderLockedPastTheWaitIsToldOnce)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString dest = folder + QLatin1Char('/') + BackupNameAtExit();
    for (const bool backupInPlace : {false, true}) {
        SCOPED_TRACE(backupInPlace ? "a previous backup in place" : "no backup in place yet");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString name = BackupNameAtExit() + QStringLiteral(".9-9");
        const QString copy = folder + QLatin1Char('/') + name + QStringLiteral(".tmp"),
                      note = folder + QLatin1Char('/') + name + QStringLiteral(".备份失败.txt");
        if (backupInPlace)
            Write(dest, QByteArray("the copy in place"), 60);
        Write(copy, Bytes(DataFile()), 0);
        Write(note, QByteArray("上次退出时所做的备份没有完成: 电脑关机。"), 0);
        FolderLockHolder holder(folder, 30);
        ASSERT_TRUE(holder.Held());
        EXPECT_EQ(RunFinisher(copy, dest, DataFile()), 1);
        const QString told = QString::fromUtf8(Bytes(note));
        EXPECT_EQ(told.count(QStringLiteral("正被其他程序占用")), 1) << told.toStdString();
        EXPECT_EQ(told.count(QStringLiteral("无法放入新的备份")), 1) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("没有生成"))) << "said twice: " << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("上次的备份没有被覆盖,仍然保留在 ") + QDir::toNativeSeparators(dest)),
                  backupInPlace)
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("。"))) << told.toStdString();
        EXPECT_EQ(QFileInfo::exists(dest), backupInPlace);
    }
}

// The finisher removes the copy it gives up by its name in the folder it opened, and only
// while that name holds its copy: a file of the user's that took the copy's name (or a
// second name of one as its journal) stays, and so does a file of that name in the folder
// the path given leads to by now (its "<link>/.." pointed elsewhere meanwhile).
TEST_F(DbBackupTest, AFinisherRemovesItsCopyOnlyByItsNameInTheFolderItOpened)
{
    const QString root = ProgramDir();
    IniInfo ini;
    ini.BakDataPath = root + QStringLiteral("/其他/数据库备份"); // the folder "lnk/../数据库备份" reaches first
    SaveIniInfo(ini);
    const QString copyName = BackupNameAtExit() + QStringLiteral(".9-9.tmp");
    const QByteArray inPlace("the copy in place"), document("用户的文件"), journalBytes("用户的日志"),
                     elsewhereBytes("别处的文件");
    for (const bool viaLink : {false, true}) {
        SCOPED_TRACE(viaLink ? "the path given leads to another folder by now" : "the copy's name taken by a document");
        QFile::remove(root + QStringLiteral("/lnk"));
        for (const char* f : {"数据库备份", "其他", "别处"})
            QDir(root + QLatin1Char('/') + QString::fromUtf8(f)).removeRecursively();
        for (const char* f : {"数据库备份", "其他/深", "其他/数据库备份", "别处/深", "别处/数据库备份"})
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(f)));
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/其他/深"), root + QStringLiteral("/lnk")));
        const QString given = root + (viaLink ? QStringLiteral("/lnk/../数据库备份") : QStringLiteral("/数据库备份"));
        const QString real = root + (viaLink ? QStringLiteral("/其他/数据库备份") : QStringLiteral("/数据库备份"));
        const QString dest = given + QLatin1Char('/') + BackupNameAtExit(), copy = given + QLatin1Char('/') + copyName;
        const QString realCopy = real + QLatin1Char('/') + copyName, journal = realCopy + QStringLiteral("-journal"),
                      elsewhere = root + QStringLiteral("/别处/数据库备份/") + copyName;
        Write(real + QLatin1Char('/') + BackupNameAtExit(), inPlace, 60);
        Write(realCopy, Bytes(DataFile()), 0);
        Write(root + QStringLiteral("/其他/日志.txt"), journalBytes, 60);
        Write(elsewhere, elsewhereBytes, 60);
        {
            // Between its check and its move: the copy's name is taken (a second name of a
            // file as its journal beside), the link re-pointed.
            PieceHook meanwhile([&] {
                ASSERT_TRUE(QFile::rename(realCopy, realCopy + QStringLiteral(".moved")));
                Write(realCopy, document, 0);
                ASSERT_EQ(::link(QFile::encodeName(root + QStringLiteral("/其他/日志.txt")).constData(),
                                 QFile::encodeName(journal).constData()),
                          0);
                if (viaLink) {
                    QFile::remove(root + QStringLiteral("/lnk"));
                    ASSERT_TRUE(QFile::link(root + QStringLiteral("/别处/深"), root + QStringLiteral("/lnk")));
                }
            });
            EXPECT_EQ(RunFinisher(copy, dest, DataFile()), 1);
        }
        EXPECT_EQ(Bytes(realCopy), document) << "the document that took the copy's name";
        EXPECT_EQ(Bytes(journal), journalBytes) << "the second name of a file as the copy's journal";
        EXPECT_EQ(Bytes(elsewhere), elsewhereBytes) << "the file of the copy's name where the path leads by now";
        EXPECT_EQ(Bytes(real + QLatin1Char('/') + BackupNameAtExit()), inPlace);
    }
    QFile::remove(root + QStringLiteral("/lnk"));
    QFile::remove(root + QStringLiteral("/Kestal.ini"));
}

// The finisher of a handed-over check is stopped before its end (as when the computer is
// shut down right after the exit).
class FinisherStopped {
public:
    FinisherStopped() { qputenv("VENDREL_TESTS_STOP_FINISHER", "1"); }
    ~FinisherStopped() { qunsetenv("VENDREL_TESTS_STOP_FINISHER"); }
    FinisherStopped(const FinisherStopped&) = delete;
    FinisherStopped& operator=(const FinisherStopped&) = delete;
};

// The exit's backup of the data file `source` into `folder`, its check handed over to the
// program started again, as the exit hands it over on a large file (`whileCopying` runs
// before each piece of the copy): whether it reported success, and why not.
bool ExitsBackupHandedOver(const QString& source, const QString& folder, QString* why,
                           const std::function<void()>& whileCopying = {})
{
    bool ok = false;
    PieceHook handOver([&] {
        if (whileCopying)
            whileCopying();
        HandOverBackupChecks();
    });
    StartBackgroundBackup(
        source, folder, BackupNameAtExit(),
        [&](bool done, const QString& w) {
            ok = done;
            *why = w;
        },
        -1, BackupWait::UserWaits);
    WaitForBackgroundBackups();
    return ok;
}

// Waits until no process works on a temporary copy in `folder` (holds its lock), at most a
// minute; whether it came to that.
bool WaitUntilNoCopyIsWorkedOn(const QString& folder)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        bool held = false;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files)) {
            const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            held = held || ::flock(fd, LOCK_SH | LOCK_NB) != 0;
            ::close(fd);
        }
        if (!held)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What the next login tells of the notes in `folder`.
QStringList ToldAtTheNextLogin(const QString& folder)
{
    QStringList told;
    ReportChecksFinishedAfterExit(folder, [&](bool, const QString& why) { told << why; });
    WaitForBackgroundBackups();
    return told;
}

// A handed-over check whose finisher was stopped before its end is told at the next login
// as a backup not made, said once: naming the previous backup kept when there is one, and
// without a second sentence saying the same when there is none yet.
TEST_F(DbBackupTest, AHandedOverCheckThatNeverEndedIsToldOnce)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString dest = folder + QLatin1Char('/') + BackupNameAtExit();
    for (const bool backupInPlace : {true, false}) {
        SCOPED_TRACE(backupInPlace ? "a previous backup in place" : "no backup in place yet");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (backupInPlace)
            ASSERT_TRUE(BackupDataFile(DataFile(), dest));
        const QByteArray last = Bytes(dest);
        {
            FinisherStopped stopped;
            QString why;
            EXPECT_TRUE(ExitsBackupHandedOver(DataFile(), folder, &why)) << why.toStdString();
        }
        ASSERT_TRUE(WaitUntilNoCopyIsWorkedOn(folder)) << "the finisher was not stopped";
        const QStringList told = ToldAtTheNextLogin(folder);
        ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
        const QString& text = told.first();
        EXPECT_TRUE(text.startsWith(QStringLiteral("上次退出时所做的备份没有完成: "))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("没有生成")), 1) << "said more than once: " << text.toStdString();
        EXPECT_EQ(text.contains(QDir::toNativeSeparators(dest)), backupInPlace) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("。"))) << text.toStdString();
        EXPECT_TRUE(Bytes(dest) == last) << "the backup in place changed";
        EXPECT_EQ(QFileInfo::exists(dest), backupInPlace);
    }
}

// A note there already under the name the hand-over gives its own (an earlier run's, the
// process id come round again) is not written over: it stays for the next login, which
// tells it, and the check is finished here instead, its copy put in place.
TEST_F(DbBackupTest, AHandOverLeavesANoteOfItsNameThereAlreadyAsItIs)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString dest = folder + QLatin1Char('/') + BackupNameAtExit();
    SetMailAddr(QStringLiteral("exit@example.com"));
    const QByteArray earlier("上次退出时所做的备份在程序关闭后检查未通过: 更早一次运行的说明。");
    QString note;
    QString why;
    EXPECT_TRUE(ExitsBackupHandedOver(DataFile(), folder, &why, [&] {
        if (!note.isEmpty())
            return;
        const QStringList copies = QDir(folder).entryList({BackupNameAtExit() + QStringLiteral(".*.tmp")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        note = folder + QLatin1Char('/') + copies.first().chopped(4) + QStringLiteral(".备份失败.txt");
        Write(note, earlier, 3600);
    })) << why.toStdString();
    ASSERT_FALSE(note.isEmpty()) << "the copy was not seen";
    ASSERT_TRUE(WaitUntilNoCopyIsWorkedOn(folder));
    EXPECT_EQ(Bytes(note), earlier) << "the note there already was written over or removed";
    EXPECT_EQ(SettingIn(dest), QStringLiteral("exit@example.com")) << "the copy was not put in place";
    EXPECT_EQ(ToldAtTheNextLogin(folder).join(QLatin1Char('|')).toStdString(), earlier.toStdString());
}

// A data file whose whole check takes seconds: rows with two indexes to compare.
void GrowIndexed(int rows)
{
    BaseDao dao;
    dao.ExecSql(QStringLiteral("CREATE TABLE Indexed(a INTEGER, b TEXT)"));
    dao.ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO Indexed SELECT i, hex(randomblob(16)) FROM n"),
                {rows});
    dao.ExecSql(QStringLiteral("CREATE INDEX Indexed_a ON Indexed(a)"));
    dao.ExecSql(QStringLiteral("CREATE INDEX Indexed_b ON Indexed(b)"));
}

// Where the exit's hand-over is refused (here: a backup folder the program does not take
// as its own), the exit checks its copy itself, and the user waits for that check: "取消"
// (CancelBackgroundBackups) ends it within a moment, not when the check is through.
TEST_F(DbBackupTest, AnExitsCheckKeptAfterARefusedHandOverEndsOnCancel)
{
    GrowIndexed(500000);
    const QString folder = ProgramDir() + QStringLiteral("/别的备份");
    const QString dest = folder + QLatin1Char('/') + BackupNameAtExit();
    const qint64 size = QFileInfo(DataFile()).size();
    bool ok = true;
    QString why;
    PieceHook handOver([] { HandOverBackupChecks(); });
    StartBackgroundBackup(
        DataFile(), folder, BackupNameAtExit(),
        [&](bool done, const QString& w) {
            ok = done;
            why = w;
        },
        -1, BackupWait::UserWaits);
    // The copy is whole: its check comes next.
    const auto copied = [&] {
        for (const QFileInfo& f : QDir(folder).entryInfoList({BackupNameAtExit() + QStringLiteral(".*.tmp")}, QDir::Files))
            if (f.size() == size)
                return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!copied() && BackgroundBackupsRunning() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(BackgroundBackupsRunning()) << "the check was through before 取消: make it longer";
    QElapsedTimer cancelled;
    cancelled.start();
    CancelBackgroundBackups();
    while (BackgroundBackupsRunning() && cancelled.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LT(cancelled.elapsed(), 1000) << "取消 waited for the check";
    WaitForBackgroundBackups();
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, BackupCancelledText());
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty()) << "the copy was left";
}

// A backup folder the settings name by a relative path lies below the program folder, as
// the default one does, wherever the program was started from: the finisher takes a copy
// handed over there.
TEST_F(DbBackupTest, AFinisherTakesTheBackupFolderOfARelativeSetting)
{
    IniInfo ini;
    ini.BakDataPath = QStringLiteral("相对备份");
    SaveIniInfo(ini);
    const QString startedFrom = ProgramDir() + QStringLiteral("/启动位置");
    ASSERT_TRUE(QDir().mkpath(startedFrom));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedFrom));
    const QString folder = ProgramDir() + QStringLiteral("/相对备份");
    QDir().mkpath(folder);
    const QString dest = folder + QStringLiteral("/数据库备份_运行后.data"), copy = dest + QStringLiteral(".9-9.tmp");
    Write(dest, QByteArray("the copy in place"), 60);
    const QByteArray bytes = Bytes(DataFile());
    Write(copy, bytes, 0);
    EXPECT_EQ(RunFinisher(copy, dest, DataFile()), 0);
    EXPECT_EQ(Bytes(dest), bytes);
    QDir::setCurrent(previous);
    QFile::remove(ProgramDir() + QStringLiteral("/Kestal.ini"));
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

// Every file and link below `root` (not followed) with what it holds or links to.
QMap<QString, QByteArray> Tree(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        const QString name = QDir(root).relativeFilePath(f.filePath());
        tree[name] = f.isSymLink() ? "link to " + QFile::encodeName(f.symLinkTarget())
                   : f.isDir()     ? QByteArray("folder")
                                   : Bytes(f.filePath());
    }
    return tree;
}

struct StrayCase {
    const char* name;
    const char* copy; // below the program folder; 数据库备份 is its backup folder
    const char* dest;
    Holds copyHolds;
    const char* destLinksTo = nullptr; // the destination is a link to this file
    const char* copyLinksTo = nullptr; // the copy is a link to this file
    const char* noteLinksTo = nullptr; // the copy's note is a link to this file
    bool descriptor = true; // the command line passes the copy's descriptor with its lock
    const char* destAlsoNamed = nullptr; // the destination has this second name
    const char* descriptorOf = nullptr; // the descriptor passed is of this file, a document
};

// The program started with the hand-over's argument by anything else than a backup: it
// acts only on a copy handed over with its lock, named as a backup names it, beside one of
// the program's own backups in the program's backup folder, none of them a link or a
// second name; the folder is the one the system reaches by the path given. For anything
// else it moves, removes and writes nothing (also no note, also not through a link) and
// ends with 2.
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
        {"a destination with a second name", exitsCopy, exits, Holds::Whole, nullptr, nullptr, nullptr, true,
         "其他/报价单.data"},
        // "lnk" links to 其他/深: by "lnk/.." the system reaches 其他, a cleaned path the program folder.
        {"a copy reached by <link>/.. (a whole decoy there, a document in the backup folder)",
         "lnk/../数据库备份/数据库备份_运行后.data.9-9.tmp", "lnk/../数据库备份/数据库备份_运行后.data", Holds::Whole,
         nullptr, nullptr, nullptr, true, nullptr, exitsCopy},
    };
    const QString root = ProgramDir();
    const QByteArray destBytes("the file named as the destination"), settings("[Infos]\nMainModuleId=3\n");
    for (const StrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(root + QStringLiteral("/lnk"));
        for (const char* folder : {"数据库备份", "其他"}) {
            QDir(root + QLatin1Char('/') + QString::fromUtf8(folder)).removeRecursively();
            QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(folder));
        }
        const auto at = [&root](const char* path) { return root + QLatin1Char('/') + QString::fromUtf8(path); };
        QDir().mkpath(at("其他/深"));
        QDir().mkpath(at("其他/数据库备份"));
        ASSERT_TRUE(QFile::link(at("其他/深"), at("lnk")));
        const QString copy = at(c.copy), dest = at(c.dest),
                      note = copy.endsWith(QLatin1String(".tmp")) ? copy.chopped(4) + QStringLiteral(".备份失败.txt")
                                                                  : copy + QStringLiteral(".备份失败.txt");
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
        if (c.destAlsoNamed)
            ASSERT_EQ(::link(QFile::encodeName(dest).constData(), QFile::encodeName(at(c.destAlsoNamed)).constData()), 0);
        if (c.descriptorOf)
            Write(at(c.descriptorOf), Content(Holds::Document, DataFile()), 0);
        if (!QFileInfo::exists(at(exits)))
            Write(at(exits), QByteArray("the program's backup"), 60);
        const QMap<QString, QByteArray> before = Tree(root);

        EXPECT_EQ(RunFinisher(copy, dest, DataFile(), true, c.descriptor,
                              c.descriptorOf ? at(c.descriptorOf) : QString()),
                  2);
        const QMap<QString, QByteArray> now = Tree(root);
        QStringList changed;
        for (const QString& name : QSet<QString>(before.keyBegin(), before.keyEnd()) | QSet<QString>(now.keyBegin(), now.keyEnd()))
            if (before.value(name, "(none)") != now.value(name, "(none)"))
                changed << name;
        EXPECT_TRUE(changed.isEmpty()) << "moved, removed or wrote: " << changed.join(QStringLiteral(", ")).toStdString();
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
    QFile::remove(root + QStringLiteral("/lnk"));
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
                  note = dest + QStringLiteral(".9-9.备份失败.txt");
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

// The next login tells the notes of the program's own backups, each once, headed by what
// became of that backup: the finisher's (one per copy) and the one per backup of earlier
// versions, whose kind it tells by their text. It reads nothing else: not a link to another
// file, not a second name of one, not a file of the user's named like a note (the backup
// folder may be one the user chose); those are neither shown nor removed. A note of this
// account that has a second name (a snapshot of the backup folder, "cp -al", took it; or
// it is a second name of another file) is told without being read, naming the file, at
// every login while it stays.
TEST_F(DbBackupTest, TheNextLoginReadsOnlyNotesTheFinisherWrote)
{
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    QDir().mkpath(folder);
    const QString secret = ProgramDir() + QStringLiteral("/Kestal.ini");
    const QByteArray settings("[Infos]\nLastLoginUser=admin\nLastLoginPass=171222333\n");
    Write(secret, settings, 60);
    const QString snapshot = ProgramDir() + QStringLiteral("/快照");
    QDir().mkpath(snapshot);
    enum class Note { LinkToSettings, SecondNameOfSettings, Own, OwnInASnapshot, Users };
    const struct {
        const char* name;
        Note note;
        const char* holds;
        const char* told; // nullptr: not told, or told unread (a second name)
    } cases[] = {
        {"数据库备份_运行后.data.9-9.备份失败.txt", Note::LinkToSettings, "", nullptr},
        {"数据库备份_运行前.data.9-9.备份失败.txt", Note::SecondNameOfSettings, "", nullptr},
        {"数据库备份_运行后.data.4-2.备份失败.txt", Note::Own, "上次退出时所做的备份没有完成: 备份文件夹正被其他程序占用。",
         "上次退出时所做的备份没有完成: 备份文件夹正被其他程序占用。"},
        {"数据库备份_运行后.data.5-1.备份失败.txt", Note::OwnInASnapshot,
         "上次退出时所做的备份在程序关闭后检查未通过: 快照里的说明。", nullptr},
        {"数据库备份_运行前.data.备份失败.txt", Note::Own, "磁盘空间不足。",
         "上次退出时所做的备份在程序关闭后检查未通过: 磁盘空间不足。"},
        {"数据库备份_运行后.data.备份失败.txt", Note::Own, "数据文件 D 的备份副本的检查没有完成(电脑关机),这次的备份没有生成。",
         "上次退出时所做的备份没有完成: 数据文件 D 的备份副本的检查没有完成(电脑关机),这次的备份没有生成。"},
        {"客户.备份失败.txt", Note::Users, "客户张三的退货记录", nullptr},
        {"其他.data.备份失败.txt", Note::Users, "磁盘空间不足。", nullptr},
        {"数据库备份_运行后.data.final.备份失败.txt", Note::Users, "我的笔记", nullptr},
    };
    QStringList unread; // the notes with a second name
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        if (c.note == Note::LinkToSettings)
            ASSERT_TRUE(QFile::link(secret, path));
        else if (c.note == Note::SecondNameOfSettings)
            ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(path).constData()), 0);
        else
            Write(path, QByteArray(c.holds), 3600);
        if (c.note == Note::OwnInASnapshot)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(snapshot + QLatin1Char('/') + QString::fromUtf8(c.name)).constData()),
                      0);
        if (c.note == Note::SecondNameOfSettings || c.note == Note::OwnInASnapshot)
            unread << QDir::toNativeSeparators(path);
    }

    QStringList told;
    const auto login = [&] {
        told.clear();
        ReportChecksFinishedAfterExit(folder, [&](bool ok, const QString& why) {
            EXPECT_FALSE(ok);
            told << why;
        });
        WaitForBackgroundBackups();
    };
    // A note told unread: that a note named so is there and cannot be read, nothing of it.
    const auto toldUnread = [&](const QString& note) {
        const QStringList of = told.filter(note);
        if (of.size() != 1)
            return ::testing::AssertionFailure() << note.toStdString() << " told " << of.size() << " times";
        const QString& text = of.first();
        if (!text.contains(QStringLiteral("无法读取")) || !text.endsWith(QStringLiteral("。")))
            return ::testing::AssertionFailure() << text.toStdString();
        for (const auto& c : cases)
            if (*c.holds && text.contains(QString::fromUtf8(c.holds)))
                return ::testing::AssertionFailure() << "shows what a note holds: " << text.toStdString();
        if (text.contains(QStringLiteral("171222333")) || text.contains(QStringLiteral("LastLogin")))
            return ::testing::AssertionFailure() << "shows the settings: " << text.toStdString();
        return ::testing::AssertionSuccess();
    };
    login();
    QStringList expected;
    for (const auto& c : cases)
        if (c.told)
            expected << QString::fromUtf8(c.told);
    QStringList read = told;
    for (const QString& note : unread) {
        EXPECT_TRUE(toldUnread(note));
        read.removeAll(told.filter(note).value(0));
    }
    read.sort();
    expected.sort();
    EXPECT_EQ(read, expected);
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        EXPECT_EQ(QFileInfo::exists(path) || IsLink(path), c.told == nullptr) << c.name << ": a note told is removed";
        if (c.note == Note::Users || c.note == Note::OwnInASnapshot)
            EXPECT_EQ(Bytes(path), QByteArray(c.holds)) << c.name;
    }
    EXPECT_TRUE(IsLink(folder + QStringLiteral("/数据库备份_运行后.data.9-9.备份失败.txt")));
    EXPECT_EQ(Bytes(secret), settings);

    // The next login: only the notes with a second name are there still, and told again.
    login();
    EXPECT_EQ(told.size(), unread.size()) << told.join(QLatin1Char('|')).toStdString();
    for (const QString& note : unread)
        EXPECT_TRUE(toldUnread(note));
    EXPECT_EQ(Bytes(secret), settings);
}

} // namespace
