#include "core/DbBackup.h"

#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A backup's signals to whoever waits for it: stop, hand the check over to a process of
// its own (both set from any thread), whether it is waiting for another workstation's
// lock, and whether its copy steps aside for this program's saves.
struct BackupControl {
    std::atomic<bool> Cancel{false};
    std::atomic<bool> HandOver{false};
    std::atomic<bool> Waiting{false};
    bool StepAside = false;
    // Nobody waits for its check, which runs at a lower priority than the windows.
    bool CheckBehind = false;
    // The user waits for it (the exit's), since then.
    bool UserWaits = false;
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
};

// Bytes of the data file copied per piece (a few milliseconds of copying): between two
// pieces a request to stop is seen, and the copy steps aside for a save that waits.
constexpr qint64 kPieceBytes = 4 << 20;
// A save counts as waiting for the copy while a connection of the program noted a lock
// wait this recently (it notes one every few milliseconds while it waits).
constexpr auto kSaveWaitSeen = std::chrono::milliseconds(10);
// A temporary copy changed this recently may belong to a backup that has just created it
// and not yet locked it: the clean-up leaves it.
constexpr int kFreshCopySeconds = 10;
// The fastest whole check measured, per MB of data file (a file of few indexes; the
// five-year busy shop with its sales orders' 12 indexes takes about three times as long),
// and the fastest copy and check together (the copy is written at the disk's pace).
constexpr int kFastestCheckMsPerMb = 6;
constexpr int kFastestBackupMsPerMb = 8;
// Beside a copy "<name>": why the check of a handed-over copy failed, for the next login.
const QString kAfterExitNote = QStringLiteral(".备份失败.txt");

std::atomic<int> g_exitCheckWaitMs{800};
// Backups (data file, copy) to be made after the program has closed its data file.
std::mutex g_afterExitMutex;
std::vector<std::pair<QString, QString>> g_afterExit;
std::mutex g_hookMutex;
std::function<void()> g_pieceHook;

bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

bool Cancelled(const BackupControl* ctl) { return ctl && ctl->Cancel.load(); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString DamagedText(const QString& source, const QString& destFile)
{
    const QString kept = QFile::exists(destFile)
        ? QStringLiteral("上次的备份没有被覆盖,仍然保留在 %1").arg(Native(destFile))
        : QStringLiteral("没有生成备份文件");
    return QStringLiteral("数据文件已损坏: %1 (检查备份副本时发现损坏的数据)。%2。请尽快联系管理员检查数据文件。")
        .arg(Native(source), kept);
}

QString CannotCreateText(const QString& destFile)
{
    return QStringLiteral("无法创建备份文件 %1,请检查备份文件夹是否可以写入").arg(Native(destFile));
}

QString DiskFullText(const QString& destFile)
{
    return QStringLiteral("磁盘空间不足或备份文件超过大小上限,无法写入 %1").arg(Native(destFile));
}

// What a failed step of a backup tells the user (rc: the SQLite result that ended it).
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
        return DiskFullText(destFile);
    default:
        return QStringLiteral("无法复制数据文件 %1 (错误代码 %2)").arg(Native(source)).arg(rc);
    }
}

// ---- The temporary copy ---------------------------------------------------------------

// A copy being made beside its destination "<dest>.<tag>.tmp": created only for its owner
// and locked (flock) for as long as a backup works on it, so that no clean-up removes it
// meanwhile; the lock goes with the open file to a process the check is handed over to.
struct TempCopy {
    QString Path;
    int Fd = -1;

    TempCopy() = default;
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    ~TempCopy() { Discard(); }

    bool Create(const QString& destFile)
    {
        static std::atomic<unsigned> made{0};
        for (int attempt = 0; attempt < 100 && Fd < 0; ++attempt) {
            Path = QStringLiteral("%1.%2-%3.tmp").arg(destFile).arg(::getpid()).arg(made.fetch_add(1));
            Fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (Fd < 0 && errno != EEXIST)
                break;
        }
        if (Fd < 0)
            return false;
        if (::fchmod(Fd, 0600) != 0 || ::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            Discard();
            return false;
        }
        return true;
    }

    // Removes the copy and lets go of it.
    void Discard()
    {
        if (Fd < 0)
            return;
        ::unlink(QFile::encodeName(Path).constData());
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

bool WriteAll(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Whether a temporary copy is one the clean-up may remove: its name is that of a copy
// being made, nobody holds its lock and it has not changed for a while.
bool IsLeftover(const QFileInfo& file)
{
    static const QRegularExpression name(QStringLiteral("^.+\\.data(\\.[^./]+)?\\.tmp(-journal)?$"));
    if (!file.isFile() || !name.match(file.fileName()).hasMatch())
        return false;
    if (file.lastModified().secsTo(QDateTime::currentDateTime()) < kFreshCopySeconds)
        return false;
    const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unused;
}

// ---- Copying ---------------------------------------------------------------------------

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
        sqlite3_sleep(5);
    }
    if (ctl)
        ctl->Waiting = false;
    if (rc != SQLITE_OK)
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

bool SaveWaits() { return Clock::now() - DBMgr::LastLockWait() < kSaveWaitSeen; }

// The size of the database as the open read transaction of `src` sees it, and the
// file's change counter (which every write transaction moves).
int ReadShape(sqlite3* src, sqlite3_file* file, qint64* bytes, quint32* changes)
{
    sqlite3_stmt* st = nullptr;
    qint64 values[2] = {0, 0};
    const char* pragmas[] = {"PRAGMA page_size", "PRAGMA page_count"};
    for (int i = 0; i < 2; ++i) {
        int rc = sqlite3_prepare_v2(src, pragmas[i], -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(src);
        if (rc == SQLITE_OK)
            values[i] = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK)
            return rc;
    }
    *bytes = values[0] * values[1];
    unsigned char header[28] = {};
    const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
    if (rc != SQLITE_OK)
        return rc;
    // A file in write-ahead-log mode keeps recent changes beside it, so its bytes alone
    // are not the database. The program opens every data file in rollback-journal mode
    // before it backs it up; any other is refused rather than copied short.
    if (header[18] != 1 || header[19] != 1)
        return SQLITE_ERROR;
    *changes = (quint32(header[24]) << 24) | (quint32(header[25]) << 16) | (quint32(header[26]) << 8) | header[27];
    return SQLITE_OK;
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

// Copies the database of `src` (a read-only connection of the backup's own) into `out`
// byte for byte, as it stands inside one read transaction: while the read lock is held no
// workstation can change the file, so its bytes are the database of that moment (the
// page cache of the connection is bypassed; the bytes are read through SQLite's own
// handle of the file, so no descriptor of the data file is opened and closed beside it,
// which would drop the locks this program holds on it). With `StepAside` the read lock is
// let go whenever a save of this program waits for it; once the save is done the copy
// goes on, from the start when the file changed meanwhile. Saves that follow each other
// without a break long enough for a whole copy would keep it from ever ending: after
// kMostStartsAgain such starts the copy keeps its lock to the end.
int CopyPages(sqlite3* src, int out, int lockWaitMs, BackupControl* ctl)
{
    constexpr int kMostStartsAgain = 3;
    int startsAgain = 0;
    auto deadline = [lockWaitMs] { return Clock::now() + std::chrono::milliseconds(lockWaitMs); };
    int rc = BeginRead(src, deadline(), ctl);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
        return SQLITE_ERROR;
    }
    qint64 bytes = 0;
    quint32 changes = 0;
    rc = ReadShape(src, file, &bytes, &changes);
    std::vector<char> piece(static_cast<size_t>(kPieceBytes));
    qint64 at = 0;
    while (rc == SQLITE_OK && at < bytes) {
        RunPieceHook();
        if (Cancelled(ctl)) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        if (ctl && ctl->StepAside && startsAgain < kMostStartsAgain && SaveWaits()) {
            sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
            while (SaveWaits() && !Cancelled(ctl))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            rc = BeginRead(src, deadline(), ctl);
            if (rc != SQLITE_OK)
                return rc;
            qint64 nowBytes = 0;
            quint32 nowChanges = 0;
            rc = ReadShape(src, file, &nowBytes, &nowChanges);
            if (rc == SQLITE_OK && (nowChanges != changes || nowBytes != bytes)) {
                bytes = nowBytes;
                changes = nowChanges;
                at = 0;
                ++startsAgain;
            }
            continue;
        }
        const int n = int(std::min(kPieceBytes, bytes - at));
        rc = file->pMethods->xRead(file, piece.data(), n, at);
        if (rc == SQLITE_IOERR_SHORT_READ)
            rc = SQLITE_CORRUPT; // the file is shorter than its header says
        if (rc == SQLITE_OK && !WriteAll(out, piece.data(), n, at))
            rc = (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) ? SQLITE_FULL : SQLITE_IOERR;
        at += n;
    }
    sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && ::ftruncate(out, off_t(bytes)) != 0)
        rc = SQLITE_IOERR;
    return rc == SQLITE_OK ? SQLITE_DONE : rc;
}

// ---- Checking and putting in place ---------------------------------------------------

// Whether the copy reads back whole: PRAGMA integrity_check answers a single "ok". Besides
// the pages it compares every index with its table, so a row whose bytes changed while
// its index entries kept the old values (which a check of the pages alone lets pass) is
// found. It stops at the first fault found. Returns SQLITE_OK (whole), SQLITE_CORRUPT
// (damaged), SQLITE_INTERRUPT (stopped or to be handed over) or the error that stopped it.
int CheckCopy(const QString& copy, const BackupControl* ctl)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK && ctl)
        sqlite3_progress_handler(
            db, 1000,
            [](void* c) {
                const auto* control = static_cast<const BackupControl*>(c);
                return control->Cancel.load() || control->HandOver.load() ? 1 : 0;
            },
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

bool Newer(const struct stat& a, const struct stat& b)
{
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Moves a checked copy over `destFile`, written to the disk first. Backups of the same
// copy that end out of order (a check handed over after an exit, and the next exit's)
// keep the copy made last.
bool PutInPlace(TempCopy& copy, const QString& destFile, QString* why)
{
    if (::fsync(copy.Fd) != 0)
        return Fail(why, DiskFullText(destFile));
    const QByteArray dest = QFile::encodeName(destFile);
    const int folder = ::open(QFile::encodeName(QFileInfo(destFile).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        ::flock(folder, LOCK_EX);
    struct stat there {}, ours {};
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bool ok = true;
    if (::stat(dest.constData(), &there) == 0 && ::fstat(copy.Fd, &ours) == 0 && Newer(there, ours)
        && there.st_mtim.tv_sec <= now.tv_sec) {
        copy.Discard(); // a later copy is in place already
    } else if (std::rename(QFile::encodeName(copy.Path).constData(), dest.constData()) != 0) {
        ok = Fail(why, QStringLiteral("无法写入备份文件 %1").arg(Native(destFile)));
        copy.Discard();
    } else {
        if (folder >= 0)
            ::fsync(folder);
        copy.Close();
    }
    if (folder >= 0)
        ::close(folder);
    return ok;
}

// Checks a finished copy and puts it in place, or removes it and says why.
bool FinishCopy(TempCopy& copy, const QString& source, const QString& destFile, QString* why)
{
    const int rc = CheckCopy(copy.Path, nullptr);
    if (rc != SQLITE_OK) {
        qWarning().noquote() << "vendrel: the check of the backup copy for" << destFile << "failed:" << rc;
        copy.Discard();
        return Fail(why, FailureText(rc, source, destFile));
    }
    return PutInPlace(copy, destFile, why);
}

// Starts this program again, detached (it outlives this process), to finish the backup of
// `source` into `destFile`: the check of `copy` (its descriptor, with its lock, is passed
// on), or without a copy the whole backup. False when it could not be started.
bool StartFinisher(const TempCopy* copy, const QString& source, const QString& destFile)
{
    const std::string exe = "/proc/self/exe";
    const std::string fd = copy ? std::to_string(copy->Fd) : std::string("-");
    const int copyFd = copy ? copy->Fd : -1;
    const QByteArray copyPath = copy ? QFile::encodeName(copy->Path) : QByteArray("-"),
                     dest = QFile::encodeName(destFile), from = QFile::encodeName(source);
    const char* argv[] = {"vendrel", FinishBackupArgument(), fd.c_str(), copyPath.constData(), dest.constData(),
                          from.constData(), nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Two forks, so the process that checks belongs to nobody (no zombie is left behind)
    // and a session of its own (it is not ended with this program's terminal). Between
    // fork and exec only calls that are safe there.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2)
                ::close(null);
        }
        if (copyFd >= 0)
            ::fcntl(copyFd, F_SETFD, 0); // the copy's descriptor stays open across exec
        ::execv(exe.c_str(), const_cast<char* const*>(argv));
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t n;
        do
            n = ::read(report[0], &error, sizeof error);
        while (n < 0 && errno == EINTR);
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
        if (!started)
            qWarning().noquote() << "vendrel: the backup could not be handed over:"
                                 << (n > 0 ? std::strerror(error) : "fork failed");
    }
    ::close(report[0]);
    return started;
}

void LowerThisThreadsPriority() { ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10); }

// Writes a copy made behind the windows out to the disk a few MB at a time: a save of the
// program, whose commit waits for the disk, then never queues behind the whole copy (as it
// would behind one fsync of it).
void WriteOutGently(int fd, const BackupControl* ctl)
{
    constexpr off_t kPiece = 8 << 20;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    for (off_t at = 0; at < st.st_size && !Cancelled(ctl) && !ctl->HandOver; at += kPiece) {
        if (::sync_file_range(fd, at, kPiece,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
            != 0)
            return; // not on this file system: the fsync before the copy is put in place does it
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The check of a finished copy and its putting in place, for a backup with `ctl`: stopped
// when asked, or handed over to a process of its own (HandOverBackupChecks).
bool CheckAndPutInPlace(TempCopy& copy, const QString& source, const QString& destFile, QString* why,
                        BackupControl* ctl)
{
    if (ctl->CheckBehind) {
        LowerThisThreadsPriority();
        WriteOutGently(copy.Fd, ctl);
    }
    if (ctl->UserWaits) {
        // A check that cannot end within the exit's wait even at the fastest is not begun.
        struct stat st {};
        const qint64 mb = ::fstat(copy.Fd, &st) == 0 ? qint64(st.st_size) >> 20 : 0;
        if (Clock::now() - ctl->Started + std::chrono::milliseconds(mb * kFastestCheckMsPerMb)
            > std::chrono::milliseconds(ExitCheckWaitMs()))
            ctl->HandOver = true;
    }
    int rc = ctl->HandOver ? SQLITE_INTERRUPT : CheckCopy(copy.Path, ctl);
    if (Cancelled(ctl))
        return Fail(why, BackupCancelledText());
    if (rc == SQLITE_INTERRUPT && ctl->HandOver) {
        if (StartFinisher(&copy, source, destFile)) {
            copy.Close();
            return true;
        }
        rc = CheckCopy(copy.Path, nullptr);
    }
    if (rc != SQLITE_OK) {
        copy.Discard();
        return Fail(why, FailureText(rc, source, destFile));
    }
    return PutInPlace(copy, destFile, why);
}

// A backup of the data file `sourceFile` into `destFile`: copied (on a read-only
// connection of its own), checked and put in place. With `ctl` it can be stopped, steps
// aside for the program's saves when asked, and hands its check over when asked.
bool RunBackup(const QString& sourceFile, const QString& destFile, QString* why, int lockWaitMs, BackupControl* ctl)
{
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    // A backup the user would wait for longer than the exit's wait even at the fastest is
    // made once the program has closed its data file (StartBackupsLeftForAfterExit).
    if (ctl && ctl->UserWaits && (QFileInfo(sourceFile).size() >> 20) * kFastestBackupMsPerMb > ExitCheckWaitMs()) {
        std::lock_guard<std::mutex> lock(g_afterExitMutex);
        g_afterExit.emplace_back(QFileInfo(sourceFile).absoluteFilePath(), destFile);
        return true;
    }
    RemoveLeftoverCopies(QFileInfo(destFile).absolutePath());
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "vendrel: backup source" << sourceFile << ":" << (src ? sqlite3_errmsg(src) : "out of memory");
        sqlite3_close(src);
        return Fail(why, QStringLiteral("无法打开数据文件 %1").arg(Native(sourceFile)));
    }
    const QString source = QString::fromUtf8(sqlite3_db_filename(src, "main"));
    TempCopy copy;
    if (!copy.Create(destFile)) {
        qWarning().noquote() << "vendrel: backup file" << copy.Path << ":" << std::strerror(errno);
        sqlite3_close(src);
        return Fail(why, CannotCreateText(destFile));
    }
    int rc = CopyPages(src, copy.Fd, lockWaitMs, ctl);
    const QString err = QString::fromUtf8(sqlite3_errmsg(src));
    sqlite3_close(src);
    if (Cancelled(ctl))
        return Fail(why, BackupCancelledText());
    if (rc != SQLITE_DONE) {
        qWarning().noquote() << "vendrel: backup to" << destFile << "failed:" << rc << err;
        copy.Discard();
        return Fail(why, FailureText(rc, source, destFile));
    }
    return ctl ? CheckAndPutInPlace(copy, source, destFile, why, ctl) : FinishCopy(copy, source, destFile, why);
}

bool MakeFolder(const QString& backupDir, QString* why)
{
    QDir dir(backupDir);
    if (!dir.exists() && !QDir().mkdir(backupDir))
        return Fail(why, QStringLiteral("无法创建备份文件夹 %1").arg(Native(backupDir)));
    return true;
}

// Leaves why a backup finished after the program had ended failed beside its copy, for
// the next login (ReportBackupsFinishedAfterExit).
void WriteAfterExitNote(const QString& destFile, const QString& why)
{
    QFile note(destFile + kAfterExitNote);
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        note.write(why.toUtf8());
        note.close();
    }
}

// ---- Background backups ----------------------------------------------------------------

class ConnectionCopy;

struct BackupJob {
    std::thread Worker;
    BackupDone Done;
    bool Ok = false;
    QString Why;
    BackupControl Control;
    std::atomic<bool> Finished{false};
    bool Delivered = false; // touched on the window thread only
    // The copy made from the program's connection on the window thread, while it copies.
    std::unique_ptr<ConnectionCopy> FromConnection;
};

std::mutex g_jobsMutex;
std::vector<std::shared_ptr<BackupJob>> g_jobs;

void Deliver(const std::shared_ptr<BackupJob>& job);

// Registers a job and has it delivered on the event loop's thread once it has finished.
void Post(const std::shared_ptr<BackupJob>& job)
{
    std::weak_ptr<BackupJob> weak = job;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [weak] {
                if (std::shared_ptr<BackupJob> j = weak.lock())
                    Deliver(j);
            },
            Qt::QueuedConnection);
}

// Ends a job with its result.
void EndJob(const std::shared_ptr<BackupJob>& job, bool ok, const QString& why)
{
    job->Ok = ok;
    job->Why = why;
    job->Finished = true;
    Post(job);
}

// The rest of a job on a thread of its own: the whole backup (RunBackup), or the check and
// putting in place of a copy made already.
void StartWorker(const std::shared_ptr<BackupJob>& job, std::function<bool(QString*)> work)
{
    std::weak_ptr<BackupJob> weak = job;
    BackupJob* raw = job.get(); // alive in g_jobs until delivered, which joins this thread
    job->Worker = std::thread([raw, weak, work = std::move(work)] {
        QString why;
        const bool ok = work(&why);
        raw->Ok = ok;
        raw->Why = why;
        raw->Finished = true;
        if (std::shared_ptr<BackupJob> j = weak.lock())
            Post(j);
    });
}

// The login's copy made from the program's own connection with SQLite's online backup, a
// few pages at a time on the window thread (the connection serves one thread only). The
// program's saves never wait for it: between two slices the connection is free, and what
// a save writes reaches the copy as well, so the copy goes on instead of starting again.
// A change made by another workstation starts the copy again; after a few such starts
// the copy is made on a connection of its own instead (RunBackup). The checked copy is
// put in place on a thread of its own.
class ConnectionCopy : public QObject {
public:
    // Pages copied per step, and how long one slice of steps may keep the window thread.
    static constexpr int kPagesPerStep = 32;
    static constexpr auto kSlice = std::chrono::milliseconds(2);
    static constexpr int kMostStartsAgain = 2;

    ConnectionCopy(std::weak_ptr<BackupJob> job, sqlite3* program, QString source, QString destFile, int lockWaitMs)
        : m_job(std::move(job)), m_program(program), m_source(std::move(source)), m_destFile(std::move(destFile)),
          m_lockWaitMs(lockWaitMs)
    {
    }
    ~ConnectionCopy() override { LetGo(); }

    // Sets up the copy; false when it cannot be made this way.
    bool Begin()
    {
        m_copy = std::make_unique<TempCopy>();
        if (!m_copy->Create(m_destFile))
            return false;
        if (sqlite3_open_v2(QFile::encodeName(m_copy->Path).constData(), &m_dest, SQLITE_OPEN_READWRITE, nullptr)
                != SQLITE_OK
            || sqlite3_exec(m_dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr)
                != SQLITE_OK)
            return false;
        // The copy reads the file, not pages the connection holds from earlier reads: a page
        // damaged on the disk since then is copied as it is there, and the check finds it.
        sqlite3_db_release_memory(m_program);
        m_backup = sqlite3_backup_init(m_dest, "main", m_program, "main");
        if (!m_backup)
            return false;
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Slice(kSlice); });
        m_timer.start();
        return true;
    }

    sqlite3* Program() const { return m_program; }
    bool Copying() const { return m_backup != nullptr; }

    // Copies until done, waiting for another workstation's lock as the copy does (the
    // window thread waits for the copy: at exit, or a test).
    void CopyToEnd()
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(m_lockWaitMs);
        while (Copying()) {
            Slice(std::chrono::hours(1));
            if (!Copying())
                break;
            if (Clock::now() >= until) {
                End(SQLITE_BUSY);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Abandons the copy (the program's connection is closing): the previous copy stays.
    void Abandon()
    {
        if (Copying())
            End(SQLITE_ABORT);
    }

private:
    void Slice(std::chrono::steady_clock::duration budget)
    {
        std::shared_ptr<BackupJob> job = m_job.lock();
        if (!job || !m_backup)
            return;
        if (Cancelled(&job->Control)) {
            End(SQLITE_INTERRUPT);
            return;
        }
        RunPieceHook();
        // Never from inside a statement of the program that handles events while it
        // waits for a lock.
        if (DBMgr::InLockWait())
            return;
        // A lock held elsewhere is not waited for here (the window would hang): the next
        // slice tries again.
        sqlite3_busy_handler(m_program, nullptr, nullptr);
        const Clock::time_point until = Clock::now() + budget;
        int rc = SQLITE_OK;
        bool startedAgain = false;
        do {
            rc = sqlite3_backup_step(m_backup, kPagesPerStep);
            // Pages copied so far: fewer than before when the copy started again.
            const int copied = sqlite3_backup_pagecount(m_backup) - sqlite3_backup_remaining(m_backup);
            startedAgain = startedAgain || copied < m_copied;
            m_copied = copied;
        } while (rc == SQLITE_OK && Clock::now() < until);
        DBMgr::WaitForLocksOn(m_program);
        if (startedAgain && ++m_startsAgain > kMostStartsAgain) {
            End(SQLITE_BUSY_SNAPSHOT); // the file keeps changing under the copy
            return;
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // The program is inside a transaction of its own, or another workstation holds
            // the lock: only the latter is waited for at most the lock wait.
            if (sqlite3_get_autocommit(m_program) == 0) {
                m_busySince = {};
                return;
            }
            if (m_busySince == Clock::time_point{})
                m_busySince = Clock::now();
            job->Control.Waiting = true;
            if (Clock::now() - m_busySince >= std::chrono::milliseconds(m_lockWaitMs))
                End(rc);
            return;
        }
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
            m_copy.reset();
            return;
        }
        job->Control.Waiting = false;
        const QString source = m_source, dest = m_destFile;
        if (rc == SQLITE_DONE) {
            std::shared_ptr<TempCopy> copy(m_copy.release());
            StartWorker(job, [copy, source, dest, ctl = &job->Control](QString* why) {
                return CheckAndPutInPlace(*copy, source, dest, why, ctl);
            });
            return;
        }
        m_copy.reset();
        if (rc == SQLITE_BUSY_SNAPSHOT) {
            const int lockWaitMs = m_lockWaitMs;
            StartWorker(job, [source, dest, lockWaitMs, ctl = &job->Control](QString* why) {
                return RunBackup(source, dest, why, lockWaitMs, ctl);
            });
            return;
        }
        if (rc != SQLITE_INTERRUPT && rc != SQLITE_ABORT)
            qWarning().noquote() << "vendrel: backup to" << dest << "failed:" << rc;
        EndJob(job, false,
               rc == SQLITE_INTERRUPT || rc == SQLITE_ABORT ? BackupCancelledText() : FailureText(rc, source, dest));
    }

    void LetGo()
    {
        m_timer.stop();
        if (m_backup)
            sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        sqlite3_close(m_dest);
        m_dest = nullptr;
    }

    std::weak_ptr<BackupJob> m_job;
    sqlite3* m_program;
    QString m_source, m_destFile;
    int m_lockWaitMs;
    std::unique_ptr<TempCopy> m_copy;
    sqlite3* m_dest = nullptr;
    sqlite3_backup* m_backup = nullptr;
    QTimer m_timer;
    int m_copied = 0;
    int m_startsAgain = 0;
    Clock::time_point m_busySince{};
};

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
    if (ConnectionCopy* copy = job->FromConnection.release())
        copy->deleteLater(); // Deliver may run from inside one of its slices
    if (job->Delivered)
        return;
    job->Delivered = true;
    if (job->Done)
        job->Done(job->Ok, job->Why);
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
    return RunBackup(QString::fromUtf8(sqlite3_db_filename(src, "main")), destFile, why, lockWaitMs, nullptr);
}

bool BackupDataFile(const QString& sourceFile, const QString& destFile, QString* why, int lockWaitMs)
{
    BackupControl control;
    return RunBackup(sourceFile, destFile, why, lockWaitMs, &control);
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
    const QFileInfoList files = QDir(backupDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files)
        if (IsLeftover(f) && !QFile::remove(f.absoluteFilePath()))
            qWarning().noquote() << "vendrel: a leftover backup copy cannot be removed:" << f.absoluteFilePath();
}

void StartBackgroundBackup(const QString& sourceFile, const QString& backupDir, const QString& fileName,
                           BackupDone done, int lockWaitMs, BackupWait wait)
{
    auto job = std::make_shared<BackupJob>();
    job->Done = std::move(done);
    job->Control.StepAside = wait == BackupWait::BehindTheWindows;
    job->Control.CheckBehind = wait == BackupWait::BehindTheWindows;
    job->Control.UserWaits = wait == BackupWait::UserWaits;
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    {
        std::lock_guard<std::mutex> lock(g_jobsMutex);
        g_jobs.push_back(job);
    }
    const QString dest = QDir(backupDir).filePath(fileName);
    if (job->Control.StepAside) {
        if (sqlite3* program = ProgramConnectionTo(sourceFile)) {
            QString why;
            if (!MakeFolder(backupDir, &why)) {
                EndJob(job, false, why);
                return;
            }
            RemoveLeftoverCopies(backupDir);
            auto copy = std::make_unique<ConnectionCopy>(job, program, QFileInfo(sourceFile).absoluteFilePath(), dest,
                                                         lockWaitMs);
            if (copy->Begin()) {
                job->FromConnection = std::move(copy);
                return;
            }
        }
    }
    StartWorker(job, [sourceFile, backupDir, dest, lockWaitMs, ctl = &job->Control](QString* why) {
        return MakeFolder(backupDir, why) && RunBackup(sourceFile, dest, why, lockWaitMs, ctl);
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

void StartBackupsLeftForAfterExit()
{
    std::vector<std::pair<QString, QString>> left;
    {
        std::lock_guard<std::mutex> lock(g_afterExitMutex);
        left.swap(g_afterExit);
    }
    for (const auto& [source, dest] : left) {
        if (StartFinisher(nullptr, source, dest))
            continue;
        // It cannot be made after the program has ended: made now, told at the next login.
        QString why;
        if (!RunBackup(source, dest, &why, -1, nullptr))
            WriteAfterExitNote(dest, why);
    }
}

int ExitCheckWaitMs() { return g_exitCheckWaitMs.load(); }
void SetExitCheckWaitMs(int ms) { g_exitCheckWaitMs.store(std::max(0, ms)); }

const char* FinishBackupArgument() { return "--vendrel-finish-backup"; }

bool IsFinishBackupCall(int argc, char** argv)
{
    return argc >= 6 && std::strcmp(argv[1], FinishBackupArgument()) == 0;
}

// argv: <program> --vendrel-finish-backup <descriptor of the copy> <copy> <destination> <data file>,
// or with "-" for both descriptor and copy: the whole backup.
int FinishBackup(int argc, char** argv)
{
    if (!IsFinishBackupCall(argc, argv))
        return 2;
    const QString dest = QFile::decodeName(argv[4]), source = QFile::decodeName(argv[5]);
    QString why;
    bool ok = false;
    if (std::strcmp(argv[2], "-") == 0) {
        BackupControl control;
        control.CheckBehind = true;
        ok = RunBackup(source, dest, &why, -1, &control);
    } else {
        TempCopy copy;
        copy.Fd = std::atoi(argv[2]);
        copy.Path = QFile::decodeName(argv[3]);
        struct stat byFd {}, byName {};
        if (copy.Fd < 0 || ::fstat(copy.Fd, &byFd) != 0 || ::stat(argv[3], &byName) != 0
            || byFd.st_ino != byName.st_ino || byFd.st_dev != byName.st_dev) {
            copy.Fd = -1; // not the copy that was handed over: leave it
            return 2;
        }
        ::fcntl(copy.Fd, F_SETFD, FD_CLOEXEC);
        LowerThisThreadsPriority();
        ok = FinishCopy(copy, source, dest, &why);
    }
    if (ok)
        return 0;
    WriteAfterExitNote(dest, why);
    return 1;
}

void ReportBackupsFinishedAfterExit(const QString& backupDir, BackupDone done)
{
    const QFileInfoList notes =
        QDir(backupDir).entryInfoList({QStringLiteral("*") + kAfterExitNote}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : notes) {
        QFile note(f.absoluteFilePath());
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QString why = QString::fromUtf8(note.read(64 * 1024));
        note.close();
        QFile::remove(f.absoluteFilePath());
        auto job = std::make_shared<BackupJob>();
        job->Done = done;
        job->Ok = false;
        job->Why = QStringLiteral("上次退出时所做的备份在程序关闭后检查未通过: ") + why;
        job->Finished = true;
        {
            std::lock_guard<std::mutex> lock(g_jobsMutex);
            g_jobs.push_back(job);
        }
        Post(job);
    }
}

void SetBackupPieceHookForTests(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_pieceHook = std::move(hook);
}
