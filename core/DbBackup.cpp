#include "core/DbBackup.h"

#include "core/AppPaths.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A backup's signals to whoever waits for it: stop, hand the check over to a process of
// its own (both set from any thread), and whether it is waiting for another workstation's
// lock.
struct BackupControl {
    std::atomic<bool> Cancel{false};
    std::atomic<bool> HandOver{false};
    std::atomic<bool> Waiting{false};
    // Behind the windows: copied in pieces that each take the read lock on their own,
    // checked at a lower priority.
    bool Behind = false;
};

// Pages copied per step of a copy the user waits for (16 MB of 4 KB pages): a request to
// stop is seen within a tenth of a second or so, and the copy costs no more than one made
// in a single step.
constexpr int kPagesPerStep = 4096;
// Pages per piece of a copy behind the windows (4 MB of 4 KB pages, a few milliseconds):
// the longest a save of the program waits for it.
constexpr int kPagesPerPiece = 1024;
// Starts again (the file changed between two pieces) after which a copy behind the
// windows keeps its read lock to the end.
constexpr int kMostStartsAgain = 5;
// A temporary copy changed this recently may belong to a backup that has just created it
// and not yet locked it: the clean-up leaves it.
constexpr int kFreshCopySeconds = 10;
// How long a backup waits for the backup folder's lock, which another backup holds only for
// the moment it puts its copy in place, before it gives up: any longer it is held by another
// program (one that reads the folder), and the exit never waits for that without end.
constexpr int kFolderLockWaitMs = 5000;

std::atomic<int> g_exitCheckWaitMs{500};
// Whether this program's main finishes handed-over checks (IsFinishBackupCall).
std::atomic<bool> g_canHandOver{false};
std::mutex g_hookMutex;
std::function<void()> g_pieceHook;

// Beside a temporary copy "<name>.<pid>-<n>.tmp" handed over: "<name>.<pid>-<n>.备份失败.txt",
// that its backup did not come to its end or why its check failed, for the next login.
// Each finisher writes and removes its own note only. (Earlier versions wrote one note per
// backup, "<name>.备份失败.txt": the login still tells those.)
QString AfterExitNote(const QString& copyPath)
{
    return copyPath.chopped(int(qstrlen(".tmp"))) + QStringLiteral(".备份失败.txt");
}

// What the next login tells of a backup handed over at the last exit: that its copy is not
// in place (the note says why), or that its check found a fault.
QString UnfinishedAfterExitHeading() { return QStringLiteral("上次退出时所做的备份没有完成: "); }
QString FailedAfterExitHeading() { return QStringLiteral("上次退出时所做的备份在程序关闭后检查未通过: "); }

// The names of the program's own backups' files in a backup folder (and in nobody else's
// files there): the temporary copies (group 1 the backup, 2 the tag "<pid>-<n>", empty in
// the form of earlier versions) and their journals; the notes for the next login.
const QRegularExpression& ProgramCopyName()
{
    static const QRegularExpression name(QStringLiteral("^(%1|%2)(?:\\.([0-9]+-[0-9]+))?\\.tmp(?:-journal)?$")
                                             .arg(QRegularExpression::escape(BackupNameAtLogin()),
                                                  QRegularExpression::escape(BackupNameAtExit())));
    return name;
}
const QRegularExpression& ProgramNoteName()
{
    static const QRegularExpression name(QStringLiteral("^(%1|%2)(?:\\.([0-9]+-[0-9]+))?\\.备份失败\\.txt$")
                                             .arg(QRegularExpression::escape(BackupNameAtLogin()),
                                                  QRegularExpression::escape(BackupNameAtExit())));
    return name;
}

// The folder part and the name of `path` as given: "<link>/.." is left for the system to
// follow, as it does when the whole path is opened (a cleaned path would name another folder).
QString FolderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}
QString NamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `st` is a plain file of this account that no other name links to: a file the
// program made in its backup folder (a copy, a note).
bool OwnPlainFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// The names in the open folder `folder`, sorted.
QStringList NamesIn(int folder)
{
    QStringList names;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    names.sort();
    return names;
}

bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

bool Cancelled(const BackupControl* ctl) { return ctl && ctl->Cancel.load(); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// What became of the previous copy.
QString KeptText(const QString& destFile)
{
    return QFile::exists(destFile) ? QStringLiteral("上次的备份没有被覆盖,仍然保留在 %1").arg(Native(destFile))
                                   : QStringLiteral("没有生成备份文件");
}

QString DamagedText(const QString& source, const QString& destFile)
{
    return QStringLiteral("数据文件已损坏: %1 (检查备份副本时发现损坏的数据)。%2。请尽快联系管理员检查数据文件。")
        .arg(Native(source), KeptText(destFile));
}

// `text` (which says the backup was not made), and what became of the previous copy when
// there is one: that no backup was made is said once.
QString WithPreviousCopy(const QString& text, const QString& destFile)
{
    return QFile::exists(destFile) ? text + KeptText(destFile) + QStringLiteral("。") : text;
}

// A handed-over check that never came to its end (the note the hand-over leaves until the
// copy is in place). That this backup was not made is said once: what became of the
// previous copy follows only when there is one.
QString UnfinishedText(const QString& source, const QString& destFile)
{
    const QString text = QStringLiteral("数据文件 %1 的备份副本在程序关闭后没有检查完并放入备份文件夹(检查它的程序在结束前被中止,"
                                        "例如电脑在程序关闭后随即关机或注销),这次的备份没有生成。")
                             .arg(Native(source));
    return WithPreviousCopy(text, destFile);
}

// A backup's note for the next login that has another name besides (a snapshot of the
// backup folder holds it as well): not read, so not what it says.
QString UnreadNoteText(const QString& note)
{
    return QStringLiteral("备份文件夹中有一个备份说明文件 %1,它另有其他文件名(例如备份文件夹的快照中的同一文件),"
                          "程序无法读取它。它可能说明一次没有完成或检查未通过的备份,请打开查看,然后将其删除。")
        .arg(Native(note));
}

// Another program keeps the backup folder locked longer than a backup waits for it.
QString FolderBusyText(const QString& destFile)
{
    return WithPreviousCopy(QStringLiteral("备份文件夹 %1 正被其他程序占用,等待 %2 秒后仍无法放入新的备份。")
                                .arg(Native(FolderPart(destFile)), QString::number(kFolderLockWaitMs / 1000)),
                            destFile);
}

// What a failed backup tells the user (rc: the SQLite result that ended it).
QString FailureText(int rc, const QString& source, const QString& destFile)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbBusyText();
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DamagedText(source, destFile);
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return QStringLiteral("磁盘空间不足或备份文件超过大小上限,无法写入 %1").arg(Native(destFile));
    default:
        return QStringLiteral("无法复制数据文件 %1 (错误代码 %2)").arg(Native(source), QString::number(rc));
    }
}

void RunPieceHook()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_pieceHook;
    }
    if (hook)
        hook();
}

// A copy being made beside its destination, "<dest>.<pid>-<n>.tmp": created for its owner
// only and locked (flock) for as long as a backup works on it, so that no clean-up removes
// it meanwhile. Removed when it is let go of unless it was moved into place or handed over.
struct TempCopy {
    QString Path;
    int Fd = -1;
    // The folder it is reached through (open, not owned) and its name there; without one,
    // by `Path`.
    int Dir = -1;
    QByteArray Name;

    TempCopy() = default;
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    ~TempCopy() { Discard(); }

    bool Create(const QString& destFile)
    {
        static std::atomic<unsigned> made{0};
        // In one pass: a "%1" in the folder's or the file's name stays as it is.
        Path = QStringLiteral("%1.%2-%3.tmp")
                   .arg(destFile, QString::number(::getpid()), QString::number(made.fetch_add(1)));
        Fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Fd < 0)
            return false;
        // The file is new: only a look whether a backup works on it (a clean-up, a login
        // asking after a handed-over check) can hold its lock, for a moment.
        int locked = ::flock(Fd, LOCK_EX | LOCK_NB);
        for (int tries = 0; locked != 0 && errno == EWOULDBLOCK && tries < 100; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            locked = ::flock(Fd, LOCK_EX | LOCK_NB);
        }
        if (::fchmod(Fd, 0600) != 0 || locked != 0) {
            Discard();
            return false;
        }
        return true;
    }

    int At() const { return Dir >= 0 ? Dir : AT_FDCWD; }
    QByteArray NameAt() const { return Dir >= 0 ? Name : QFile::encodeName(Path); }

    // Removes the copy (when its name still holds it; and a journal SQLite left beside it)
    // and lets go of it.
    void Discard()
    {
        if (Fd < 0)
            return;
        const QByteArray name = NameAt(), journal = name + "-journal";
        struct stat ours {}, named {};
        if (::fstat(Fd, &ours) == 0 && ::fstatat(At(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && SameFile(ours, named))
            ::unlinkat(At(), name.constData(), 0);
        if (::fstatat(At(), journal.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && OwnPlainFile(named))
            ::unlinkat(At(), journal.constData(), 0);
        Close();
    }

    // Lets go of the copy (and its lock), leaving the file.
    void Close()
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
};

// Whether the open file `fd` begins with `head`.
bool BeginsWith(int fd, const QByteArray& head)
{
    QByteArray read(head.size(), '\0');
    return ::pread(fd, read.data(), size_t(read.size()), 0) == read.size() && read == head;
}

// Whether an untagged copy (the name earlier versions gave their copies, which a file of the
// user's may bear as well) in the open file `fd` is one the program made: the copy a
// database file (SQLite's header); its journal one with SQLite's journal header, or beside
// a copy that was such a database and is removed in the same clean-up (`baseRemoved`; a
// journal cut off before SQLite first wrote it out holds zeros where its header goes).
bool UntaggedMadeByTheProgram(int fd, bool journal, bool baseRemoved)
{
    static const QByteArray database("SQLite format 3\0", 16);
    static const QByteArray journalHeader("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return journal ? baseRemoved || BeginsWith(fd, journalHeader) : BeginsWith(fd, database);
}

// Removes `name` from the open backup folder `folder` when it is a temporary copy of one of
// the program's backups (or its journal) that a backup left: a plain file of this account,
// unchanged for a while and locked by nobody; under the untagged name of earlier versions
// only one the program made (UntaggedMadeByTheProgram; `removedBefore`: the names this
// clean-up removed before). Any other file stays, whatever its name. A copy dated well
// ahead of the clock (made while the clock ran ahead) was not just made either: it is
// removed as well, not kept until that date. Whether it was removed.
bool RemoveIfLeftover(int folder, const QString& name, const QStringList& removedBefore)
{
    const QRegularExpressionMatch named = ProgramCopyName().match(name);
    if (!named.hasMatch())
        return false;
    const bool journal = name.endsWith(QLatin1String("-journal"));
    const QByteArray n = QFile::encodeName(name);
    const int fd = ::openat(folder, n.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {}, atName {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && OwnPlainFile(st) && std::abs(::time(nullptr) - st.st_mtime) >= kFreshCopySeconds
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 // while it is held, no backup takes the copy up
        && (!named.captured(2).isEmpty()
            || UntaggedMadeByTheProgram(fd, journal,
                                        journal && removedBefore.contains(name.chopped(int(qstrlen("-journal"))))))
        && ::fstatat(folder, n.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, atName)) {
        removed = ::unlinkat(folder, n.constData(), 0) == 0;
        if (!removed)
            qWarning().noquote() << "vendrel: a leftover backup copy cannot be removed:" << name << std::strerror(errno);
    }
    ::close(fd);
    return removed;
}

// Whether the copy reads back whole: PRAGMA integrity_check answers a single "ok". Besides
// the pages it compares every index with its table, so a row whose bytes changed while
// its index entries kept the old values (which a check of the pages alone lets pass) is
// found. It stops at the first fault found. The copy is read through its descriptor `fd`:
// the file checked is the very file put in place, whatever its name leads to. Returns
// SQLITE_OK (whole), SQLITE_CORRUPT (damaged), SQLITE_INTERRUPT (stopped, or to be handed
// over) or the error that stopped it. Without `mayHandOver` (the check is finished here
// after a hand-over was refused) only a request to stop ends it.
int CheckCopy(int fd, const BackupControl* ctl, bool mayHandOver = true)
{
    sqlite3* db = nullptr;
    const QByteArray held = "/proc/self/fd/" + QByteArray::number(fd);
    int rc = sqlite3_open_v2(held.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK && ctl && mayHandOver)
        sqlite3_progress_handler(
            db, 1000,
            [](void* c) {
                const auto* control = static_cast<const BackupControl*>(c);
                return control->Cancel.load() || control->HandOver.load() ? 1 : 0;
            },
            const_cast<BackupControl*>(ctl));
    else if (rc == SQLITE_OK && ctl)
        sqlite3_progress_handler(
            db, 1000, [](void* c) { return static_cast<const BackupControl*>(c)->Cancel.load() ? 1 : 0; },
            const_cast<BackupControl*>(ctl));
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const bool whole = text && qstrcmp(text, "ok") == 0;
            if (!whole)
                qWarning().noquote() << "vendrel: the backup copy is damaged:"
                                     << QString::fromUtf8(text ? text : "").left(300);
            rc = whole ? SQLITE_OK : SQLITE_CORRUPT;
        } else {
            rc = sqlite3_errcode(db);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if ((rc & 0xff) == SQLITE_NOTADB)
        rc = SQLITE_CORRUPT;
    return rc;
}

// Begins a read transaction on `src` (a connection of the backup's own), waiting for a
// lock another workstation holds at most until `deadline`.
int BeginRead(sqlite3* src, Clock::time_point deadline, BackupControl* ctl)
{
    int rc = sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    for (;;) {
        rc = sqlite3_exec(src, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
            break;
        if (ctl)
            ctl->Waiting = true;
        if (Clock::now() >= deadline || Cancelled(ctl))
            break;
        sqlite3_sleep(20);
    }
    if (ctl)
        ctl->Waiting = false;
    if (rc != SQLITE_OK)
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// Copies `src` into `copy` with SQLite's online backup. Returns SQLITE_DONE when the copy
// is whole. Without `ctl` (the program's own connection) in one step. With `ctl` in steps
// that can be stopped between them: the copy the user waits for inside one read
// transaction; one behind the windows in pieces that take the read lock each on their own
// (SQLite starts the copy again when another connection changed the file between two),
// after kMostStartsAgain starts inside one read transaction as well. A lock another
// workstation holds is waited for at most `lockWaitMs` at a time.
int CopyInto(sqlite3* src, TempCopy& copy, int lockWaitMs, BackupControl* ctl)
{
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy.Path).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        qWarning().noquote() << "vendrel: backup file" << copy.Path << ":" << (dst ? sqlite3_errmsg(dst) : "out of memory");
        sqlite3_close(dst);
        return rc;
    }
    // Written out once, before it is moved into place (CheckAndPutInPlace), not with
    // every commit of the copy.
    sqlite3_exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    const auto lockWait = std::chrono::milliseconds(lockWaitMs);
    bool reading = false;
    if (ctl && !ctl->Behind) {
        rc = BeginRead(src, Clock::now() + lockWait, ctl);
        reading = rc == SQLITE_OK;
    }
    sqlite3_backup* b = rc == SQLITE_OK ? sqlite3_backup_init(dst, "main", src, "main") : nullptr;
    if (rc == SQLITE_OK && !b)
        rc = sqlite3_errcode(dst);
    const int pages = !ctl ? -1 : ctl->Behind ? kPagesPerPiece : kPagesPerStep;
    int copied = 0, startsAgain = 0;
    Clock::time_point busySince{};
    while (b) {
        if (ctl)
            RunPieceHook();
        if (Cancelled(ctl)) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        rc = sqlite3_backup_step(b, pages);
        if (ctl && !reading) {
            const int now = sqlite3_backup_pagecount(b) - sqlite3_backup_remaining(b);
            if (now < copied && ++startsAgain >= kMostStartsAgain) {
                const int begun = BeginRead(src, Clock::now() + lockWait, ctl);
                if (begun != SQLITE_OK) {
                    rc = begun;
                    break;
                }
                reading = true;
            }
            copied = now;
        }
        if (rc == SQLITE_OK) {
            busySince = {};
            continue;
        }
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        // A save of this program or another workstation holds the lock.
        if (busySince == Clock::time_point{})
            busySince = Clock::now();
        else if (Clock::now() - busySince >= lockWait)
            break;
        if (ctl)
            ctl->Waiting = Clock::now() - busySince > std::chrono::milliseconds(200);
        sqlite3_sleep(ctl && ctl->Behind ? 2 : 20);
    }
    if (ctl)
        ctl->Waiting = false;
    if (b && sqlite3_backup_finish(b) != SQLITE_OK && rc == SQLITE_DONE)
        rc = sqlite3_errcode(dst);
    if (reading)
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_DONE)
        qWarning().noquote() << "vendrel: backup into" << copy.Path << "failed:" << rc << sqlite3_errmsg(dst);
    sqlite3_close(dst);
    return rc;
}

// Whether `copy` and `dest` are named as what a backup hands over (StartChecker): a backup
// copy "<name>.data" and its temporary copy "<name>.data.<pid>-<n>.tmp" beside it (the
// names only: CheckHandOver checks the files).
bool IsHandedOverCopyOf(const QString& copy, const QString& dest)
{
    static const QRegularExpression tag(QStringLiteral("^\\.[0-9]+-[0-9]+\\.tmp$"));
    const QFileInfo destInfo(dest);
    return destInfo.fileName().endsWith(QLatin1String(".data")) && destInfo.fileName().size() > 5
        && copy.startsWith(dest) && tag.match(copy.mid(dest.size())).hasMatch();
}

// The program's backup folders: the folder "数据库备份" beside the program and the one its
// settings name (as the login and the exit take it).
QStringList ProgramBackupFolders()
{
    QStringList folders{AppPaths::DefaultBackupDir()};
    try {
        const QString named = LoadIniInfo().BakDataPath;
        if (!named.isEmpty())
            folders << AppPaths::BackupDirFromSetting(named);
    } catch (const std::exception& e) {
        qWarning().noquote() << "vendrel: the backup folder of the settings is not known:" << e.what();
    }
    return folders;
}

// The files of a hand-over: the backup folder, open (they are reached through it alone),
// and the names in it of the destination, the copy and the note beside the destination.
struct HandOverFiles {
    int Folder = -1;
    QByteArray Dest, Copy, Note;

    HandOverFiles() = default;
    HandOverFiles(const HandOverFiles&) = delete;
    HandOverFiles& operator=(const HandOverFiles&) = delete;
    ~HandOverFiles()
    {
        if (Folder >= 0)
            ::close(Folder);
    }
};

// Whether a check of `copy` for `dest` may be finished by a process of its own: `dest` is
// one of the program's own backups in one of its backup folders, `copy` its temporary copy
// beside it; the destination, when there, a plain file of this account with no other name
// (not a link); the copy's note, when there, one of this account's (not a link). Opens the
// folder into `files` by the path as given (the folder the system reaches by it);
// `refused` says why not (for the log).
bool CheckHandOver(const QString& copy, const QString& dest, HandOverFiles* files, QString* refused)
{
    if (!IsHandedOverCopyOf(copy, dest) || (NamePart(dest) != BackupNameAtLogin() && NamePart(dest) != BackupNameAtExit()))
        return Fail(refused, QStringLiteral("not a copy of one of the program's backups"));
    files->Folder = ::open(QFile::encodeName(FolderPart(dest)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folder {};
    if (files->Folder < 0 || ::fstat(files->Folder, &folder) != 0)
        return Fail(refused, QStringLiteral("the folder cannot be opened"));
    bool backupFolder = false;
    for (const QString& f : ProgramBackupFolders()) {
        struct stat st {};
        backupFolder = backupFolder
            || (::stat(QFile::encodeName(f).constData(), &st) == 0 && S_ISDIR(st.st_mode) && SameFile(st, folder));
    }
    if (!backupFolder)
        return Fail(refused, QStringLiteral("not in a backup folder of the program"));
    files->Dest = QFile::encodeName(NamePart(dest));
    files->Copy = QFile::encodeName(NamePart(copy));
    files->Note = QFile::encodeName(NamePart(AfterExitNote(copy)));
    struct stat st {};
    if (::fstatat(files->Folder, files->Dest.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? !OwnPlainFile(st)
                                                                                        : errno != ENOENT)
        return Fail(refused, QStringLiteral("the destination is no plain file of this account with one name"));
    if (::fstatat(files->Folder, files->Note.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? !OwnPlainFile(st)
                                                                                        : errno != ENOENT)
        return Fail(refused, QStringLiteral("the copy's note is no plain file of this account"));
    return true;
}

// Whether `fd`, handed over with the command line, is the copy named in `files` with its
// lock: a plain file of this account, the very file the name holds (not reached through
// a link), and no other process holds its lock.
bool HoldsHandedOverCopy(int fd, const HandOverFiles& files, QString* refused)
{
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || !OwnPlainFile(held))
        return Fail(refused, QStringLiteral("the copy handed over is no plain file of this account"));
    if (::fstatat(files.Folder, files.Copy.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, held))
        return Fail(refused, QStringLiteral("the copy handed over is not the file named"));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return Fail(refused, QStringLiteral("another process works on the copy"));
    return true;
}

// Writes `text` as the note `name` of the backup folder `folder` for the next login:
// created for the owner only, never through a link; a note there already is written over
// only when it is a plain file of this account, and not at all when `fresh` (a note this
// process did not write).
bool WriteNote(int folder, const QByteArray& name, const QString& text, bool fresh = false)
{
    int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && !fresh) {
        fd = ::openat(folder, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !OwnPlainFile(st) || ::ftruncate(fd, 0) != 0)) {
            ::close(fd);
            fd = -1;
            errno = EPERM;
        }
    }
    bool ok = fd >= 0;
    if (ok) {
        const QByteArray bytes = text.toUtf8();
        ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
    }
    if (!ok)
        qWarning().noquote() << "vendrel: the note" << QFile::decodeName(name)
                             << "cannot be written:" << std::strerror(errno);
    return ok;
}

// Removes the note `name` of `folder` when it is one of this account's.
void RemoveNote(int folder, const QByteArray& name)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && OwnPlainFile(st))
        ::unlinkat(folder, name.constData(), 0);
}

// The temporary copies of the backup `destName` in the open folder `folder` that a process
// works on (it holds the copy's lock): a backup making one, or the finisher of a
// handed-over check. With `tag`, the copy "<destName>.<tag>.tmp" alone.
std::vector<struct stat> CopiesWorkedOn(int folder, const QString& destName, const QString& tag = QString())
{
    std::vector<struct stat> held;
    // With a tag the one name is looked at, without the folder being read.
    const QStringList names = tag.isEmpty() ? NamesIn(folder)
                                            : QStringList{destName + QLatin1Char('.') + tag + QStringLiteral(".tmp")};
    for (const QString& name : names) {
        if (tag.isEmpty() && !IsHandedOverCopyOf(name, destName))
            continue;
        const int fd = ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd < 0)
            continue;
        if (::fstat(fd, &st) == 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            held.push_back(st);
        ::close(fd);
    }
    return held;
}

// What a finisher found in place of its backup when it took the check over: the copy in
// place then, and the copies other finishers were checking then (made before its own). A
// copy in place at its end that is neither was put there by a later backup.
struct InPlaceBefore {
    bool There = false;
    struct stat Dest {};
    std::vector<struct stat> Earlier;

    bool Later(const struct stat& now) const
    {
        if (There && SameFile(now, Dest))
            return false;
        for (const struct stat& e : Earlier)
            if (SameFile(now, e))
                return false;
        return true;
    }
};

InPlaceBefore SeenInPlace(const HandOverFiles& files, int ours)
{
    InPlaceBefore seen;
    seen.There = ::fstatat(files.Folder, files.Dest.constData(), &seen.Dest, AT_SYMLINK_NOFOLLOW) == 0;
    struct stat own {};
    ::fstat(ours, &own);
    for (const struct stat& st : CopiesWorkedOn(files.Folder, QFile::decodeName(files.Dest)))
        if (!SameFile(st, own))
            seen.Earlier.push_back(st);
    return seen;
}

enum class FolderLock { Held, NotTaken, Cancelled, HandOver, TimedOut };

// Takes the lock of the open backup folder `dir` (one copy moved into place at a time),
// waiting at most kFolderLockWaitMs, and only as long as the backup is neither stopped nor,
// with `mayHandOver`, to be handed over.
FolderLock LockFolder(int dir, const BackupControl* ctl, bool mayHandOver)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kFolderLockWaitMs);
    for (;;) {
        if (::flock(dir, LOCK_EX | LOCK_NB) == 0)
            return FolderLock::Held;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return FolderLock::NotTaken; // a file system without locks
        if (Cancelled(ctl))
            return FolderLock::Cancelled;
        if (mayHandOver && ctl && ctl->HandOver.load() && g_canHandOver.load())
            return FolderLock::HandOver;
        if (Clock::now() >= until)
            return FolderLock::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

enum class Placed { Yes, No, HandOver };

// Moves a checked copy over `destFile`, in the folder `folder` when given (open, as the
// finisher of a handed-over check has it), else in the folder the path leads to. The name
// of the copy must still hold the copy. The copy in hand goes in place, whatever the file
// times say, except for a finisher (`before`) that finds a copy a later backup put there
// since it took the check over: the copy made last stays. No: the copy is removed and
// `why` says why. HandOver (only with `mayHandOver`): the folder is locked and the exit
// hands its checks over; the copy stays as it is.
Placed PutInPlace(TempCopy& copy, const QString& destFile, QString* why, const BackupControl* ctl,
                  bool mayHandOver, int folder = -1, const InPlaceBefore* before = nullptr,
                  const std::function<void(const QString&)>& tellBeforeItGoes = {})
{
    // A copy not put in place is told (the finisher's note) before it goes: while the copy is
    // there with its lock, a login takes its check for one still under way and waits.
    const auto notPlaced = [&](const QString& text) {
        Fail(why, text);
        if (tellBeforeItGoes)
            tellBeforeItGoes(text);
        copy.Discard();
    };
    const int opened = folder >= 0 ? -1
                                   : ::open(QFile::encodeName(FolderPart(destFile)).constData(),
                                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int dir = folder >= 0 ? folder : opened;
    const FolderLock lock = dir >= 0 ? LockFolder(dir, ctl, mayHandOver) : FolderLock::NotTaken;
    const int at = dir >= 0 ? dir : AT_FDCWD;
    const QByteArray dest = QFile::encodeName(dir >= 0 ? NamePart(destFile) : destFile);
    const QByteArray named = QFile::encodeName(dir >= 0 ? NamePart(copy.Path) : copy.Path);
    struct stat there {}, ours {}, atName {};
    Placed placed = Placed::Yes;
    if (lock == FolderLock::HandOver) {
        placed = Placed::HandOver;
    } else if (lock == FolderLock::Cancelled || lock == FolderLock::TimedOut) {
        placed = Placed::No;
        notPlaced(lock == FolderLock::Cancelled ? BackupCancelledText() : FolderBusyText(destFile));
    } else if (before && ::fstatat(at, dest.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && before->Later(there)) {
        copy.Discard(); // a later backup's copy is in place already
    } else if (::fstat(copy.Fd, &ours) != 0 || ::fstatat(at, named.constData(), &atName, AT_SYMLINK_NOFOLLOW) != 0
               || !SameFile(atName, ours) || ::renameat(at, named.constData(), at, dest.constData()) != 0) {
        placed = Placed::No;
        notPlaced(QStringLiteral("无法写入备份文件 %1").arg(Native(destFile)));
    } else {
        copy.Close();
    }
    if (lock == FolderLock::Held)
        ::flock(dir, LOCK_UN);
    if (opened >= 0)
        ::close(opened);
    return placed;
}

std::mutex g_handOverMutex;

// Starts this program again, detached (it outlives this process), to finish the check of
// `copy` and put it in place. The copy's descriptor passes to it with the copy's lock: the
// lock is never let go in between, so neither a clean-up nor anything else comes between
// the two processes (this program closes its own descriptor afterwards). Until that
// process ends, a note beside the destination says the backup was not finished: one
// stopped before its end is told at the next login. False when it cannot be started so
// (also for a destination it would not take, e.g. a backup folder changed in the settings
// meanwhile): the check is then finished here.
bool StartChecker(const TempCopy& copy, const QString& source, const QString& destFile)
{
    if (!g_canHandOver.load())
        return false;
    HandOverFiles files;
    QString refused;
    if (!CheckHandOver(copy.Path, destFile, &files, &refused)) {
        qWarning().noquote() << "vendrel: the check of the backup copy for" << destFile
                             << "is finished here:" << refused;
        return false;
    }
    // A note of that name there already is not this hand-over's: it stays for the login.
    if (!WriteNote(files.Folder, files.Note, UnfinishedAfterExitHeading() + UnfinishedText(source, destFile), true))
        return false;
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    bool started = false;
    {
        // One hand-over at a time: no other finisher inherits this copy's descriptor.
        std::lock_guard<std::mutex> lock(g_handOverMutex);
        const int passed = ::fcntl(copy.Fd, F_DUPFD, 3); // without close-on-exec: the finisher inherits it
        if (passed >= 0) {
            started = QProcess::startDetached(program, {QString::fromLatin1(FinishBackupArgument()), copy.Path,
                                                        destFile, source, QString::number(passed)});
            ::close(passed);
        }
    }
    if (!started) {
        RemoveNote(files.Folder, files.Note);
        qWarning().noquote() << "vendrel: the check of the backup copy cannot be handed over to" << program;
    }
    return started;
}

// Writes a copy made behind the windows out to the disk a few MB at a time, then whole: a
// save of the program, whose commit waits for the disk, then never queues behind the
// whole copy (as it would behind one fsync of it). False when the disk does not take it.
bool WriteOutGently(int fd)
{
    constexpr off_t kPiece = 8 << 20;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    for (off_t at = 0; at < st.st_size; at += kPiece) {
        if (::sync_file_range(fd, at, kPiece,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
            != 0)
            break; // not on this file system: the fsync does it all
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ::fsync(fd) == 0;
}

void LowerThisThreadsPriority() { ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10); }

// Checks a finished copy, writes it out to the disk and puts it in place, or removes it and
// says why. With `ctl` the check stops when asked, or is handed over to a process of its
// own (HandOverBackupChecks).
bool CheckAndPutInPlace(TempCopy& copy, const QString& source, const QString& destFile, QString* why,
                        const BackupControl* ctl)
{
    if (ctl && ctl->Behind)
        LowerThisThreadsPriority(); // the thread ends with the backup
    int rc = ctl && ctl->HandOver ? SQLITE_INTERRUPT : CheckCopy(copy.Fd, ctl);
    if (Cancelled(ctl)) {
        copy.Discard();
        return Fail(why, BackupCancelledText());
    }
    if (rc == SQLITE_INTERRUPT && ctl && ctl->HandOver) {
        if (StartChecker(copy, source, destFile)) {
            copy.Close();
            return true;
        }
        // Finished here: the user waits for it, and "取消" ends it.
        rc = CheckCopy(copy.Fd, ctl, false);
        if (Cancelled(ctl)) {
            copy.Discard();
            return Fail(why, BackupCancelledText());
        }
    }
    if (rc != SQLITE_OK) {
        qWarning().noquote() << "vendrel: the check of the backup copy for" << destFile << "failed:" << rc;
        copy.Discard();
        return Fail(why, FailureText(rc, source, destFile));
    }
    if (!(ctl && ctl->Behind ? WriteOutGently(copy.Fd) : ::fsync(copy.Fd) == 0)) {
        copy.Discard();
        return Fail(why, FailureText(SQLITE_IOERR, source, destFile));
    }
    // Another program holding the folder's lock keeps the exit waiting only until it
    // hands its checks over; the finisher then waits for the folder on its own.
    Placed placed = PutInPlace(copy, destFile, why, ctl, true);
    if (placed == Placed::HandOver) {
        if (StartChecker(copy, source, destFile)) {
            copy.Close();
            return true;
        }
        placed = PutInPlace(copy, destFile, why, ctl, false);
    }
    return placed == Placed::Yes;
}

// A backup of the database of `src` into `destFile`: the folder's leftover copies removed,
// copied, checked and put in place.
bool BackupFrom(sqlite3* src, const QString& destFile, QString* why, int lockWaitMs, BackupControl* ctl)
{
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    RemoveLeftoverCopies(FolderPart(destFile));
    const QString source = QString::fromUtf8(sqlite3_db_filename(src, "main"));
    TempCopy copy;
    if (!copy.Create(destFile)) {
        qWarning().noquote() << "vendrel: backup file" << copy.Path << ":" << std::strerror(errno);
        return Fail(why, QStringLiteral("无法创建备份文件 %1,请检查备份文件夹是否可以写入").arg(Native(destFile)));
    }
    const int rc = CopyInto(src, copy, lockWaitMs, ctl);
    if (Cancelled(ctl)) {
        copy.Discard();
        return Fail(why, BackupCancelledText());
    }
    if (rc != SQLITE_DONE) {
        copy.Discard();
        return Fail(why, FailureText(rc, source, destFile));
    }
    return CheckAndPutInPlace(copy, source, destFile, why, ctl);
}

bool MakeFolder(const QString& backupDir, QString* why)
{
    QDir dir(backupDir);
    if (!dir.exists() && !QDir().mkdir(backupDir))
        return Fail(why, QStringLiteral("无法创建备份文件夹 %1").arg(Native(backupDir)));
    return true;
}

bool CopyDataFile(const QString& sourceFile, const QString& destFile, QString* why, int lockWaitMs,
                  BackupControl* ctl)
{
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "vendrel: backup source" << sourceFile << ":" << (src ? sqlite3_errmsg(src) : "out of memory");
        sqlite3_close(src);
        return Fail(why, QStringLiteral("无法打开数据文件 %1").arg(Native(sourceFile)));
    }
    const bool ok = BackupFrom(src, destFile, why, lockWaitMs, ctl);
    sqlite3_close(src);
    return ok;
}

class ConnectionCopy;

struct BackupJob {
    std::thread Worker;
    BackupDone Done;
    bool Ok = false;
    QString Why;
    BackupControl Control;
    std::atomic<bool> Finished{false};
    bool Delivered = false; // touched on the window thread only
    // The copy made on the window thread from the program's connection, while it copies.
    std::unique_ptr<ConnectionCopy> FromConnection;
    ~BackupJob();
};

std::mutex g_jobsMutex;
std::vector<std::shared_ptr<BackupJob>> g_jobs;

void Deliver(const std::shared_ptr<BackupJob>& job);

// Has a finished job delivered on the event loop's thread.
void Post(const std::weak_ptr<BackupJob>& weak)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [weak] {
                if (std::shared_ptr<BackupJob> j = weak.lock())
                    Deliver(j);
            },
            Qt::QueuedConnection);
}

void EndJob(const std::shared_ptr<BackupJob>& job, bool ok, const QString& why)
{
    job->Ok = ok;
    job->Why = why;
    job->Finished = true;
    Post(job);
}

// Runs the rest of a job on a thread of its own and ends the job with its result.
void StartWorker(const std::shared_ptr<BackupJob>& job, std::function<bool(QString*)> work)
{
    BackupJob* raw = job.get(); // alive in g_jobs until delivered, which joins this thread
    std::weak_ptr<BackupJob> weak = job;
    job->Worker = std::thread([raw, weak, work = std::move(work)] {
        QString why;
        raw->Ok = work(&why);
        raw->Why = why;
        raw->Finished = true;
        Post(weak);
    });
}

// The login's copy made from the program's own connection with SQLite's online backup, a
// slice of a few milliseconds at a time on the window thread (the connection serves that
// thread only). The program's saves never wait for it: they run between two slices, and
// what they write reaches the copy as well, so the copy goes on instead of starting
// again. A change another workstation makes starts it again; after kMostStartsAgain such
// starts the copy is made on a connection of its own instead (CopyDataFile). The finished
// copy is written out, checked and put in place on a thread of its own.
class ConnectionCopy : public QObject {
public:
    ConnectionCopy(const std::shared_ptr<BackupJob>& job, sqlite3* program, QString source, QString destFile,
                   int lockWaitMs)
        : m_job(job), m_program(program), m_source(std::move(source)), m_destFile(std::move(destFile)),
          m_lockWait(lockWaitMs), m_copy(std::make_shared<TempCopy>())
    {
    }
    ~ConnectionCopy() override
    {
        if (m_backup)
            sqlite3_backup_finish(m_backup);
        sqlite3_close(m_dest);
    }

    // Sets the copy up and starts its slices; false when it cannot be made this way.
    bool Begin()
    {
        if (!m_copy->Create(m_destFile))
            return false;
        // Written out once, by the thread that checks it (a commit of the whole copy here
        // would hold the windows).
        if (sqlite3_open_v2(QFile::encodeName(m_copy->Path).constData(), &m_dest, SQLITE_OPEN_READWRITE, nullptr)
                != SQLITE_OK
            || sqlite3_exec(m_dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr)
                != SQLITE_OK
            || !(m_backup = sqlite3_backup_init(m_dest, "main", m_program, "main"))) {
            m_copy->Discard();
            return false;
        }
        // The copy reads the file, not pages the connection holds from earlier reads: a page
        // damaged on the disk since then is copied as it is there, and the check finds it.
        sqlite3_db_release_memory(m_program);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Slice(std::chrono::milliseconds(2)); });
        m_timer.start(0);
        return true;
    }

    sqlite3* Program() const { return m_program; }

    // Copies to the end now (the window thread waits for the copy), waiting for another
    // workstation's lock as a slice does.
    void CopyToEnd()
    {
        while (m_backup) {
            if (DBMgr::InLockWait() || sqlite3_get_autocommit(m_program) == 0) {
                Abandon(); // the program's own statement or transaction is under way
                break;
            }
            Slice(std::chrono::hours(1));
            if (m_backup)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Gives the copy up (the program's connection closes): the previous copy stays.
    void Abandon()
    {
        if (m_backup)
            End(SQLITE_ABORT);
    }

private:
    void Slice(Clock::duration budget)
    {
        std::shared_ptr<BackupJob> job = m_job.lock();
        if (!job || !m_backup)
            return;
        if (Cancelled(&job->Control)) {
            End(SQLITE_INTERRUPT);
            return;
        }
        // Never from inside a statement of the program that handles events while it waits
        // for a lock.
        if (DBMgr::InLockWait())
            return;
        RunPieceHook();
        int rc = SQLITE_OK;
        bool startedAgain = false;
        {
            // A lock another workstation holds is not waited for inside a slice (the windows
            // would stop): a later slice tries again.
            DBMgr::ScopedLockWaitObserver noWait([](int) { return false; });
            const Clock::time_point until = Clock::now() + budget;
            do {
                rc = sqlite3_backup_step(m_backup, 64);
                const int copied = sqlite3_backup_pagecount(m_backup) - sqlite3_backup_remaining(m_backup);
                startedAgain = startedAgain || copied < m_copied;
                m_copied = copied;
            } while (rc == SQLITE_OK && Clock::now() < until);
        }
        if (startedAgain && ++m_startsAgain > kMostStartsAgain) {
            End(SQLITE_BUSY_SNAPSHOT); // the file keeps changing under the copy
            return;
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // The program is inside a transaction of its own, or another workstation holds
            // the lock: only the latter is waited for, at most the lock wait.
            m_timer.setInterval(5);
            if (sqlite3_get_autocommit(m_program) == 0) {
                m_busySince = {};
                return;
            }
            if (m_busySince == Clock::time_point{})
                m_busySince = Clock::now();
            job->Control.Waiting = Clock::now() - m_busySince > std::chrono::milliseconds(200);
            if (Clock::now() - m_busySince >= m_lockWait)
                End(rc);
            return;
        }
        m_timer.setInterval(0);
        m_busySince = {};
        job->Control.Waiting = false;
        if (rc != SQLITE_OK)
            End(rc);
    }

    void End(int rc)
    {
        m_timer.stop();
        sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        sqlite3_close(m_dest);
        m_dest = nullptr;
        std::shared_ptr<BackupJob> job = m_job.lock();
        if (!job) {
            m_copy->Discard();
            return;
        }
        job->Control.Waiting = false;
        const QString source = m_source, dest = m_destFile;
        BackupControl* ctl = &job->Control;
        if (rc == SQLITE_DONE) {
            StartWorker(job, [copy = m_copy, source, dest, ctl](QString* why) {
                return CheckAndPutInPlace(*copy, source, dest, why, ctl);
            });
            return;
        }
        m_copy->Discard();
        if (rc == SQLITE_BUSY_SNAPSHOT) {
            const int lockWaitMs = int(m_lockWait.count());
            StartWorker(job, [source, dest, lockWaitMs, ctl](QString* why) {
                return CopyDataFile(source, dest, why, lockWaitMs, ctl);
            });
            return;
        }
        if (rc != SQLITE_INTERRUPT && rc != SQLITE_ABORT)
            qWarning().noquote() << "vendrel: backup to" << dest << "failed:" << rc;
        EndJob(job, false,
               rc == SQLITE_INTERRUPT || rc == SQLITE_ABORT ? BackupCancelledText() : FailureText(rc, source, dest));
    }

    std::weak_ptr<BackupJob> m_job;
    sqlite3* m_program;
    QString m_source, m_destFile;
    std::chrono::milliseconds m_lockWait;
    std::shared_ptr<TempCopy> m_copy;
    sqlite3* m_dest = nullptr;
    sqlite3_backup* m_backup = nullptr;
    QTimer m_timer;
    int m_copied = 0;
    int m_startsAgain = 0;
    Clock::time_point m_busySince{};
};

BackupJob::~BackupJob() = default;

// The program's connection when `sourceFile` is its data file and this is its thread.
sqlite3* ProgramConnectionTo(const QString& sourceFile)
{
    QCoreApplication* app = QCoreApplication::instance();
    DBMgr* mgr = GetDBMgr();
    if (!app || QThread::currentThread() != app->thread() || !mgr)
        return nullptr;
    sqlite3* h = DBMgr::HandleOf(mgr->GetConnection());
    const char* name = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!name || !*name)
        return nullptr;
    const QString program = QFileInfo(QString::fromUtf8(name)).canonicalFilePath();
    return !program.isEmpty() && program == QFileInfo(sourceFile).canonicalFilePath() ? h : nullptr;
}

// Runs on the window thread: finishes a copy still made there, joins the worker and runs
// `done` once.
void Deliver(const std::shared_ptr<BackupJob>& job)
{
    if (job->FromConnection)
        job->FromConnection->CopyToEnd();
    if (job->Worker.joinable())
        job->Worker.join();
    {
        std::lock_guard<std::mutex> lock(g_jobsMutex);
        std::erase(g_jobs, job);
    }
    if (job->Delivered)
        return;
    job->Delivered = true;
    if (job->Done)
        job->Done(job->Ok, job->Why);
}

std::shared_ptr<BackupJob> AddJob(BackupDone done)
{
    auto job = std::make_shared<BackupJob>();
    job->Done = std::move(done);
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    g_jobs.push_back(job);
    return job;
}

std::vector<std::shared_ptr<BackupJob>> Jobs()
{
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    return g_jobs;
}

} // namespace

QString BackupCancelledText() { return QStringLiteral("备份已取消,上次的备份保留不变"); }

bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why, int lockWaitMs)
{
    sqlite3* src = DBMgr::HandleOf(db);
    if (!src)
        return Fail(why, QStringLiteral("数据库未打开"));
    return BackupFrom(src, destFile, why, lockWaitMs, nullptr);
}

bool BackupDataFile(const QString& sourceFile, const QString& destFile, QString* why, int lockWaitMs)
{
    BackupControl control;
    return CopyDataFile(sourceFile, destFile, why, lockWaitMs, &control);
}

bool BackupToFolder(const QSqlDatabase& db, const QString& backupDir, const QString& fileName, QString* why,
                    int lockWaitMs)
{
    if (!MakeFolder(backupDir, why))
        return false;
    return BackupDatabase(db, QDir(backupDir).filePath(fileName), why, lockWaitMs);
}

void RemoveLeftoverCopies(const QString& backupDir)
{
    const int folder = ::open(QFile::encodeName(backupDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    // Sorted: a copy comes before its journal.
    QStringList removed;
    for (const QString& name : NamesIn(folder))
        if (RemoveIfLeftover(folder, name, removed))
            removed << name;
    ::close(folder);
}

void StartBackgroundBackup(const QString& sourceFile, const QString& backupDir, const QString& fileName,
                           BackupDone done, int lockWaitMs, BackupWait wait)
{
    std::shared_ptr<BackupJob> job = AddJob(std::move(done));
    job->Control.Behind = wait == BackupWait::BehindTheWindows;
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    const QString dest = QDir(backupDir).filePath(fileName);
    if (job->Control.Behind) {
        if (sqlite3* program = ProgramConnectionTo(sourceFile)) {
            QString why;
            if (!MakeFolder(backupDir, &why)) {
                EndJob(job, false, why);
                return;
            }
            RemoveLeftoverCopies(backupDir);
            auto copy = std::make_unique<ConnectionCopy>(job, program, QFileInfo(sourceFile).canonicalFilePath(),
                                                         dest, lockWaitMs);
            if (copy->Begin()) {
                job->FromConnection = std::move(copy);
                return;
            }
        }
    }
    StartWorker(job, [sourceFile, backupDir, dest, lockWaitMs, ctl = &job->Control](QString* why) {
        return MakeFolder(backupDir, why) && CopyDataFile(sourceFile, dest, why, lockWaitMs, ctl);
    });
}

void LetGoOfProgramConnection(sqlite3* program)
{
    for (const auto& job : Jobs())
        if (job->FromConnection && job->FromConnection->Program() == program)
            job->FromConnection->Abandon();
}

void WaitForBackgroundBackups()
{
    for (const auto& job : Jobs())
        Deliver(job);
}

int PendingBackgroundBackups()
{
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    return int(g_jobs.size());
}

bool BackgroundBackupsRunning()
{
    for (const auto& job : Jobs())
        if (!job->Finished)
            return true;
    return false;
}

bool BackgroundBackupWaitsForLock()
{
    for (const auto& job : Jobs())
        if (!job->Finished && job->Control.Waiting)
            return true;
    return false;
}

void CancelBackgroundBackups()
{
    for (const auto& job : Jobs())
        job->Control.Cancel = true;
}

void HandOverBackupChecks()
{
    for (const auto& job : Jobs())
        job->Control.HandOver = true;
}

int ExitCheckWaitMs() { return g_exitCheckWaitMs.load(); }
void SetExitCheckWaitMs(int ms) { g_exitCheckWaitMs.store(std::max(0, ms)); }

const char* FinishBackupArgument() { return "--vendrel-finish-backup"; }

bool IsFinishBackupCall(int argc, char** argv)
{
    g_canHandOver = true;
    return argc >= 2 && std::strcmp(argv[1], FinishBackupArgument()) == 0;
}

// argv: <program> --vendrel-finish-backup <copy> <destination> <data file> <descriptor>
int FinishBackup(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], FinishBackupArgument()) != 0)
        return 2;
    // The copy's descriptor, inherited with its lock: taken over, closed on every path.
    bool number = false;
    const int given = argc == 6 ? QByteArray(argv[5]).toInt(&number) : -1;
    struct Descriptor {
        int Fd;
        ~Descriptor()
        {
            if (Fd >= 0)
                ::close(Fd);
        }
    } held{number && given > STDERR_FILENO ? given : -1};
    if (held.Fd < 0) {
        qWarning().noquote() << "vendrel: no backup copy handed over on this command line";
        return 2;
    }
    ::setpriority(PRIO_PROCESS, 0, 10); // behind whatever the user does next
    const QString copyPath = QFile::decodeName(argv[2]), dest = QFile::decodeName(argv[3]),
                  source = QFile::decodeName(argv[4]);
    HandOverFiles files;
    QString refused;
    if (!CheckHandOver(copyPath, dest, &files, &refused) || !HoldsHandedOverCopy(held.Fd, files, &refused)) {
        qWarning().noquote() << "vendrel: not a backup copy to finish:" << copyPath << "->" << dest << ":" << refused;
        return 2; // moved, removed and written nothing
    }
    const InPlaceBefore before = SeenInPlace(files, held.Fd);
    TempCopy copy; // reached through the folder only
    copy.Path = copyPath;
    copy.Fd = std::exchange(held.Fd, -1);
    copy.Dir = files.Folder;
    copy.Name = files.Copy;
    QString why;
    const int rc = CheckCopy(copy.Fd, nullptr);
    if (rc != SQLITE_OK)
        why = FailureText(rc, source, dest);
    else if (::fsync(copy.Fd) != 0)
        why = FailureText(SQLITE_IOERR, source, dest);
    if (!why.isEmpty()) {
        qWarning().noquote() << "vendrel: the check of the backup copy for" << dest << "failed:" << rc;
        // Before the copy goes: a login between finds one of the two.
        WriteNote(files.Folder, files.Note, FailedAfterExitHeading() + why);
        copy.Discard();
        return 1;
    }
    RunPieceHook();
    const auto tell = [&](const QString& text) {
        qWarning().noquote() << "vendrel: the backup copy for" << dest << "is not put in place:" << text;
        WriteNote(files.Folder, files.Note, UnfinishedAfterExitHeading() + text);
    };
    if (PutInPlace(copy, dest, &why, nullptr, false, files.Folder, &before, tell) == Placed::Yes) {
        RemoveNote(files.Folder, files.Note); // the hand-over's, kept until the copy is in place
        return 0;
    }
    return 1;
}

void ReportChecksFinishedAfterExit(const QString& backupDir, BackupDone done)
{
    const int folder = ::open(QFile::encodeName(backupDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return; // no folder, no notes
    for (const QString& name : NamesIn(folder)) {
        const QRegularExpressionMatch named = ProgramNoteName().match(name);
        if (!named.hasMatch())
            continue; // a file of the user's
        if (!CopiesWorkedOn(folder, named.captured(1), named.captured(2)).empty())
            continue; // told once that check has ended
        const QByteArray n = QFile::encodeName(name);
        const int fd = ::openat(folder, n.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {}, atName {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !OwnPlainFile(st)) {
            // A note of this account with a second name (a snapshot of the folder holds it
            // too) may be a failed backup's: that it is there is told, what it holds is
            // neither read nor shown (the other name may be any file), and it stays.
            const bool secondName = fd >= 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink > 1;
            if (fd >= 0)
                ::close(fd);
            qWarning().noquote() << (secondName ? "vendrel: a note with a second name, told unread and left as it is:"
                                                : "vendrel: not a note of this program, left as it is:")
                                 << QDir(backupDir).filePath(name);
            if (secondName) {
                std::shared_ptr<BackupJob> job = AddJob(done);
                job->Why = UnreadNoteText(QDir(backupDir).filePath(name));
                job->Finished = true;
                Post(job);
            }
            continue;
        }
        QFile note;
        if (!note.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            continue;
        }
        const QString why = QString::fromUtf8(note.read(64 * 1024));
        note.close();
        if (::fstatat(folder, n.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(atName, st))
            ::unlinkat(folder, n.constData(), 0);
        std::shared_ptr<BackupJob> job = AddJob(done);
        // The notes of earlier versions carry no heading: the kind is told by their text.
        job->Why = why.startsWith(QStringLiteral("上次退出时所做的备份")) ? why
                 : why.contains(QStringLiteral("的检查没有完成"))   ? UnfinishedAfterExitHeading() + why
                                                                     : FailedAfterExitHeading() + why;
        job->Finished = true;
        Post(job);
    }
    ::close(folder);
}

void SetBackupPieceHookForTests(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_pieceHook = std::move(hook);
}
