#include "core/DbBackup.h"

#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A backup's signals to whoever waits for it: stop (set from any thread) and whether it is
// waiting for another workstation's lock.
struct BackupControl {
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Waiting{false};
};

// Pages copied per step of a backup read on a connection of its own (16 MB of 4 KB
// pages): a request to stop is seen within a tenth of a second or so, and the copy costs
// no more than one made in a single step.
constexpr int kPagesPerStep = 4096;

bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

bool Cancelled(const BackupControl* ctl) { return ctl && ctl->Cancel.load(); }

// An empty file that only its owner may read and write; SQLite then writes the copy into
// it (its journal takes the same mode).
bool CreatePrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

QString DamagedText(const QString& source, const QString& destFile)
{
    const QString kept = QFile::exists(destFile)
        ? QStringLiteral("上次的备份没有被覆盖,仍然保留在 %1").arg(QDir::toNativeSeparators(destFile))
        : QStringLiteral("没有生成备份文件");
    return QStringLiteral("数据文件已损坏: %1 (检查备份副本时发现损坏的数据)。%2。请尽快联系管理员检查数据文件")
        .arg(QDir::toNativeSeparators(source), kept);
}

// Whether the copy reads back whole: PRAGMA integrity_check answers a single "ok". Besides
// the pages it compares every index with its table, so a row whose bytes changed while
// its index entries kept the old values (which a check of the pages alone lets pass) is
// found. It stops at the first fault found. Returns SQLITE_OK (whole), SQLITE_CORRUPT
// (damaged) or the error that stopped it.
int CheckCopy(sqlite3* dst, const BackupControl* ctl)
{
    if (ctl)
        sqlite3_progress_handler(
            dst, 1000, [](void* c) { return static_cast<const BackupControl*>(c)->Cancel.load() ? 1 : 0; },
            const_cast<BackupControl*>(ctl));
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(dst, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const bool whole = text && qstrcmp(text, "ok") == 0;
            if (!whole)
                qWarning().noquote() << "vendrel: the backup copy is damaged:"
                                     << QString::fromUtf8(text ? text : "").left(300);
            rc = whole ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(st);
    sqlite3_progress_handler(dst, 0, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_NOTADB)
        rc = SQLITE_CORRUPT;
    return rc;
}

// Begins a read transaction on `src` (a connection of the backup's own), waiting for a
// lock another workstation holds at most until `deadline`.
int BeginRead(sqlite3* src, std::chrono::steady_clock::time_point deadline, BackupControl* ctl)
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
        if (std::chrono::steady_clock::now() >= deadline || Cancelled(ctl))
            break;
        sqlite3_sleep(20);
    }
    if (ctl)
        ctl->Waiting = false;
    return rc;
}

// Copies `src` into a new file beside `destFile`, checks it and moves it over `destFile`.
// With `ctl` (a connection of the backup's own) the copy is made in pieces inside one read
// transaction, so it can be stopped between them and is still the database of one moment.
bool CopyInto(sqlite3* src, const QString& destFile, QString* why, int lockWaitMs, BackupControl* ctl)
{
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    const QString source = QString::fromUtf8(sqlite3_db_filename(src, "main"));
    const QString tmp = destFile + QStringLiteral(".tmp");
    QFile::remove(tmp);
    if (!CreatePrivateFile(tmp))
        return Fail(why, QStringLiteral("无法创建备份文件 %1,请检查备份文件夹是否可以写入").arg(QDir::toNativeSeparators(destFile)));
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "vendrel: backup file" << tmp << ":" << (dst ? sqlite3_errmsg(dst) : "out of memory");
        sqlite3_close(dst);
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("无法创建备份文件 %1,请检查备份文件夹是否可以写入").arg(QDir::toNativeSeparators(destFile)));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs);
    int rc = SQLITE_ERROR;
    bool readOpen = false;
    if (ctl) {
        rc = BeginRead(src, deadline, ctl);
        readOpen = true;
    } else {
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK && !Cancelled(ctl)) {
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        rc = SQLITE_ERROR;
        if (b) {
            // Without a read transaction of its own, one step copies every page in one read
            // transaction of the source: the copy is the database as of one moment. A lock
            // held elsewhere is waited for, but only up to the lock wait.
            const int pages = ctl ? kPagesPerStep : -1;
            for (;;) {
                rc = sqlite3_backup_step(b, pages);
                if (rc == SQLITE_OK && !Cancelled(ctl))
                    continue;
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                if (std::chrono::steady_clock::now() >= deadline || Cancelled(ctl))
                    break;
                sqlite3_sleep(20);
            }
            sqlite3_backup_finish(b);
        }
    }
    if (readOpen)
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
    const QString err = QString::fromUtf8(sqlite3_errmsg(dst));
    const bool stopped = Cancelled(ctl);
    if (rc == SQLITE_DONE && !stopped)
        rc = CheckCopy(dst, ctl) == SQLITE_OK ? SQLITE_DONE : SQLITE_CORRUPT;
    sqlite3_close(dst);
    if (rc != SQLITE_DONE || Cancelled(ctl)) {
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
        if (Cancelled(ctl))
            return Fail(why, BackupCancelledText());
        qWarning().noquote() << "vendrel: backup to" << destFile << "failed:" << rc << err;
        switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fail(why, DbBusyText());
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Fail(why, DamagedText(source, destFile));
        case SQLITE_FULL:
        case SQLITE_IOERR:
            return Fail(why, QStringLiteral("磁盘空间不足或备份文件超过大小上限,无法写入 %1").arg(QDir::toNativeSeparators(destFile)));
        default:
            return Fail(why, QStringLiteral("无法复制数据文件 %1 (错误代码 %2)").arg(QDir::toNativeSeparators(source)).arg(rc));
        }
    }
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destFile).constData()) != 0) {
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("无法写入备份文件 %1").arg(QDir::toNativeSeparators(destFile)));
    }
    return true;
}

bool MakeFolder(const QString& backupDir, QString* why)
{
    QDir dir(backupDir);
    if (!dir.exists() && !QDir().mkdir(backupDir))
        return Fail(why, QStringLiteral("无法创建备份文件夹 %1").arg(QDir::toNativeSeparators(backupDir)));
    return true;
}

bool CopyDataFile(const QString& sourceFile, const QString& destFile, QString* why, int lockWaitMs,
                  BackupControl* ctl)
{
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "vendrel: backup source" << sourceFile << ":" << (src ? sqlite3_errmsg(src) : "out of memory");
        sqlite3_close(src);
        return Fail(why, QStringLiteral("无法打开数据文件 %1").arg(QDir::toNativeSeparators(sourceFile)));
    }
    const bool ok = CopyInto(src, destFile, why, lockWaitMs, ctl);
    sqlite3_close(src);
    return ok;
}

struct BackupJob {
    std::thread Worker;
    BackupDone Done;
    bool Ok = false;
    QString Why;
    BackupControl Control;
    std::atomic<bool> Finished{false};
    bool Delivered = false; // touched on the window thread only
};

std::mutex g_jobsMutex;
std::vector<std::shared_ptr<BackupJob>> g_jobs;

// Runs on the window thread: joins the worker and runs `done` once.
void Deliver(const std::shared_ptr<BackupJob>& job)
{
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
    return CopyInto(src, destFile, why, lockWaitMs, nullptr);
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

void StartBackgroundBackup(const QString& sourceFile, const QString& backupDir, const QString& fileName,
                           BackupDone done, int lockWaitMs)
{
    auto job = std::make_shared<BackupJob>();
    job->Done = std::move(done);
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    {
        std::lock_guard<std::mutex> lock(g_jobsMutex);
        g_jobs.push_back(job);
    }
    // The worker gets its own copies of the texts and a raw pointer to the job, which
    // stays alive in g_jobs until it was delivered (after the join).
    BackupJob* raw = job.get();
    std::weak_ptr<BackupJob> weak = job;
    job->Worker = std::thread([raw, weak, sourceFile, backupDir, fileName, lockWaitMs] {
        QString why;
        bool ok = MakeFolder(backupDir, &why);
        if (ok)
            ok = CopyDataFile(sourceFile, QDir(backupDir).filePath(fileName), &why, lockWaitMs, &raw->Control);
        raw->Ok = ok;
        raw->Why = why;
        raw->Finished = true;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [weak] {
                    if (std::shared_ptr<BackupJob> j = weak.lock())
                        Deliver(j);
                },
                Qt::QueuedConnection);
    });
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
