#include "core/DbBackup.h"

#include "core/DBMgr.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// Copies `src` into a new file beside `destFile` and moves it over `destFile`.
bool CopyInto(sqlite3* src, const QString& destFile, QString* why, int lockWaitMs)
{
    if (lockWaitMs < 0)
        lockWaitMs = DBMgr::LockWaitMs();
    const QString tmp = destFile + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString err = dst ? QString::fromUtf8(sqlite3_errmsg(dst)) : QStringLiteral("out of memory");
        sqlite3_close(dst);
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("无法创建备份文件 %1: %2").arg(destFile, err));
    }
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    int rc = SQLITE_ERROR;
    if (b) {
        // One step copies every page in one read transaction of the source: the copy is
        // the database as of one moment. A lock held elsewhere is waited for, but only
        // up to the lock wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs);
        for (;;) {
            rc = sqlite3_backup_step(b, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            sqlite3_sleep(20);
        }
        sqlite3_backup_finish(b);
    }
    const QString err = QString::fromUtf8(sqlite3_errmsg(dst));
    sqlite3_close(dst);
    if (rc != SQLITE_DONE) {
        QFile::remove(tmp);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return Fail(why, QStringLiteral("备份数据库失败: ") + DbBusyText());
        if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR)
            return Fail(why, QStringLiteral("备份数据库失败: 磁盘空间不足或备份文件超过大小上限 (%1)").arg(err));
        return Fail(why, QStringLiteral("备份数据库失败: %1").arg(err));
    }
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(destFile).constData()) != 0) {
        QFile::remove(tmp);
        return Fail(why, QStringLiteral("无法写入备份文件 %1").arg(destFile));
    }
    return true;
}

bool MakeFolder(const QString& backupDir, QString* why)
{
    QDir dir(backupDir);
    if (!dir.exists() && !QDir().mkdir(backupDir))
        return Fail(why, QStringLiteral("无法创建备份文件夹 %1").arg(backupDir));
    return true;
}

struct BackupJob {
    std::thread Worker;
    BackupDone Done;
    bool Ok = false;
    QString Why;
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

} // namespace

bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why, int lockWaitMs)
{
    sqlite3* src = DBMgr::HandleOf(db);
    if (!src)
        return Fail(why, QStringLiteral("数据库未打开"));
    return CopyInto(src, destFile, why, lockWaitMs);
}

bool BackupDataFile(const QString& sourceFile, const QString& destFile, QString* why, int lockWaitMs)
{
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString err = src ? QString::fromUtf8(sqlite3_errmsg(src)) : QStringLiteral("out of memory");
        sqlite3_close(src);
        return Fail(why, QStringLiteral("无法打开数据文件 %1: %2").arg(sourceFile, err));
    }
    const bool ok = CopyInto(src, destFile, why, lockWaitMs);
    sqlite3_close(src);
    return ok;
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
            ok = BackupDataFile(sourceFile, QDir(backupDir).filePath(fileName), &why, lockWaitMs);
        raw->Ok = ok;
        raw->Why = why;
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
    std::vector<std::shared_ptr<BackupJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(g_jobsMutex);
        jobs = g_jobs;
    }
    for (const auto& job : jobs)
        Deliver(job);
}

int PendingBackgroundBackups()
{
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    return int(g_jobs.size());
}
