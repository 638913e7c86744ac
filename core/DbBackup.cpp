#include "core/DbBackup.h"

#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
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
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

std::atomic<int> g_exitCheckWaitMs{500};
// Whether this program's main finishes handed-over checks (IsFinishBackupCall).
std::atomic<bool> g_canHandOver{false};
std::mutex g_hookMutex;
std::function<void()> g_pieceHook;

// Beside a copy "<name>": why the check of a handed-over copy failed, for the next login.
QString AfterExitNote(const QString& destFile) { return destFile + QStringLiteral(".备份失败.txt"); }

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
        if (::fchmod(Fd, 0600) != 0 || ::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            Discard();
            return false;
        }
        return true;
    }

    // Takes the lock of a copy made by another process (one handed over).
    bool Take(const QString& path)
    {
        Path = path;
        Fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) != 0)
            Close(); // another process works on it
        return Fd >= 0;
    }

    // Removes the copy (and a journal SQLite left beside it) and lets go of it.
    void Discard()
    {
        if (Fd < 0)
            return;
        ::unlink(QFile::encodeName(Path).constData());
        ::unlink(QFile::encodeName(Path + QStringLiteral("-journal")).constData());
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

// Whether a file of the backup folder is a temporary copy the clean-up may remove: named
// as one, unchanged for a while and locked by nobody.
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

// Whether the copy reads back whole: PRAGMA integrity_check answers a single "ok". Besides
// the pages it compares every index with its table, so a row whose bytes changed while
// its index entries kept the old values (which a check of the pages alone lets pass) is
// found. It stops at the first fault found. Returns SQLITE_OK (whole), SQLITE_CORRUPT
// (damaged), SQLITE_INTERRUPT (stopped, or to be handed over) or the error that stopped it.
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

// Whether `copy` and `dest` name what a backup hands over (StartChecker): a backup copy
// "<name>.data" and its temporary copy "<name>.data.<pid>-<n>.tmp" beside it. The program
// started so moves or removes nothing else, whatever its command line says.
bool IsHandedOverCopyOf(const QString& copy, const QString& dest)
{
    static const QRegularExpression tag(QStringLiteral("^\\.[0-9]+-[0-9]+\\.tmp$"));
    const QFileInfo destInfo(dest);
    return destInfo.fileName().endsWith(QLatin1String(".data")) && destInfo.fileName().size() > 5
        && copy.startsWith(dest) && tag.match(copy.mid(dest.size())).hasMatch();
}

bool Newer(const struct stat& a, const struct stat& b)
{
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Moves a checked copy over `destFile`. Backups of the same copy that end out of order (a
// check finished after the program had ended, and the next run's exit) keep the copy
// made last.
bool PutInPlace(TempCopy& copy, const QString& destFile, QString* why)
{
    const QByteArray dest = QFile::encodeName(destFile);
    const int folder = ::open(QFile::encodeName(QFileInfo(destFile).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        ::flock(folder, LOCK_EX); // one copy moved into place at a time
    struct stat there {}, ours {};
    bool ok = true;
    if (::stat(dest.constData(), &there) == 0 && ::fstat(copy.Fd, &ours) == 0 && Newer(there, ours)) {
        copy.Discard(); // a later copy is in place already
    } else if (std::rename(QFile::encodeName(copy.Path).constData(), dest.constData()) != 0) {
        ok = Fail(why, QStringLiteral("无法写入备份文件 %1").arg(Native(destFile)));
        copy.Discard();
    } else {
        copy.Close();
    }
    if (folder >= 0)
        ::close(folder);
    return ok;
}

// Starts this program again, detached (it outlives this process), to finish the check of
// `copy` and put it in place. False when it cannot be started.
bool StartChecker(const TempCopy& copy, const QString& source, const QString& destFile)
{
    if (!g_canHandOver.load())
        return false;
    // Until the checker holds the copy's lock, its fresh time keeps the clean-up away.
    ::futimens(copy.Fd, nullptr);
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const bool started =
        QProcess::startDetached(program, {QString::fromLatin1(FinishBackupArgument()), copy.Path, destFile, source});
    if (!started)
        qWarning().noquote() << "vendrel: the check of the backup copy cannot be handed over to" << program;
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
    int rc = ctl && ctl->HandOver ? SQLITE_INTERRUPT : CheckCopy(copy.Path, ctl);
    if (Cancelled(ctl)) {
        copy.Discard();
        return Fail(why, BackupCancelledText());
    }
    if (rc == SQLITE_INTERRUPT && ctl && ctl->HandOver) {
        if (StartChecker(copy, source, destFile)) {
            copy.Close();
            return true;
        }
        rc = CheckCopy(copy.Path, nullptr);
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
    return PutInPlace(copy, destFile, why);
}

// A backup of the database of `src` into `destFile`: the folder's leftover copies removed,
// copied, checked and put in place.
bool BackupFrom(sqlite3* src, const QString& destFile, QString* why, int lockWaitMs, BackupControl* ctl)
{
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    RemoveLeftoverCopies(QFileInfo(destFile).absolutePath());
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
    const QFileInfoList files = QDir(backupDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files)
        if (IsLeftover(f) && !QFile::remove(f.absoluteFilePath()))
            qWarning().noquote() << "vendrel: a leftover backup copy cannot be removed:" << f.absoluteFilePath();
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
    return argc == 5 && std::strcmp(argv[1], FinishBackupArgument()) == 0;
}

// argv: <program> --vendrel-finish-backup <copy> <destination> <data file>
int FinishBackup(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], FinishBackupArgument()) != 0)
        return 2;
    ::setpriority(PRIO_PROCESS, 0, 10); // behind whatever the user does next
    const QString copyPath = QFile::decodeName(argv[2]), dest = QFile::decodeName(argv[3]),
                  source = QFile::decodeName(argv[4]);
    if (!IsHandedOverCopyOf(copyPath, dest)) {
        qWarning().noquote() << "vendrel: not a backup copy to finish:" << copyPath << "->" << dest;
        return 2;
    }
    TempCopy copy;
    if (!copy.Take(copyPath))
        return 2; // gone, or another process works on it
    struct stat st {};
    if (::fstat(copy.Fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        copy.Close(); // not a copy this user's backup made: left as it is
        return 2;
    }
    QString why;
    if (CheckAndPutInPlace(copy, source, dest, &why, nullptr))
        return 0;
    QFile note(AfterExitNote(dest));
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(why.toUtf8());
    return 1;
}

void ReportChecksFinishedAfterExit(const QString& backupDir, BackupDone done)
{
    const QFileInfoList notes = QDir(backupDir).entryInfoList({AfterExitNote(QStringLiteral("*"))}, QDir::Files,
                                                              QDir::Name);
    for (const QFileInfo& f : notes) {
        QFile note(f.absoluteFilePath());
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QString why = QString::fromUtf8(note.read(64 * 1024));
        note.close();
        QFile::remove(f.absoluteFilePath());
        std::shared_ptr<BackupJob> job = AddJob(done);
        job->Why = QStringLiteral("上次退出时所做的备份在程序关闭后检查未通过: ") + why;
        job->Finished = true;
        Post(job);
    }
}

void SetBackupPieceHookForTests(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_pieceHook = std::move(hook);
}
