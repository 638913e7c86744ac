#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Copies the open database to `destFile` with SQLite's online backup, so the copy is a
// consistent database even while the program (or another workstation) uses the file.
// The copy is written beside the destination first (readable by its owner only),
// checked whole (PRAGMA integrity_check: its pages, and every index against its table)
// and only then moved over the destination, so neither a failed backup nor the copy of a
// damaged data file ever replaces the previous copy. A lock another workstation holds is waited for at most `lockWaitMs` (-1:
// DBMgr::LockWaitMs()); then the backup gives up. Returns false and says why on failure,
// in one sentence for the user (without a "backup failed" heading of its own; the caller
// puts that in front once); a damaged data file is named.
bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why = nullptr, int lockWaitMs = -1);

// The same from the data file `sourceFile`, read on a connection of its own (read only).
bool BackupDataFile(const QString& sourceFile, const QString& destFile, QString* why = nullptr,
                    int lockWaitMs = -1);

// The backup made at login / at exit: creates the backup folder (one level) when it is
// missing and copies the data file into it under `fileName`.
bool BackupToFolder(const QSqlDatabase& db, const QString& backupDir, const QString& fileName,
                    QString* why = nullptr, int lockWaitMs = -1);

// What a backup started in the background hands back: whether it worked and why not.
using BackupDone = std::function<void(bool ok, const QString& why)>;

// The login's backup, off the window thread: copies the data file `sourceFile` into
// `backupDir` (made when missing, one level) under `fileName`, on a thread and a
// connection of its own (the one exception to the single connection of the run). The
// copy is consistent: it is read in one read transaction. When it ends, `done` runs on
// the thread of the application's event loop (queued), so a failure can be reported
// through the message service; WaitForBackgroundBackups hands over what the event loop
// has not delivered yet.
void StartBackgroundBackup(const QString& sourceFile, const QString& backupDir, const QString& fileName,
                           BackupDone done, int lockWaitMs = -1);

// Whether a background backup is still copying or waiting (its `done` may not have run).
bool BackgroundBackupsRunning();
// Whether one of them is waiting for a lock another workstation holds.
bool BackgroundBackupWaitsForLock();
// Asks every running background backup to stop: each gives up within a fraction of a second,
// keeps the previous copy and reports BackupCancelledText().
void CancelBackgroundBackups();
QString BackupCancelledText();

// Blocks until every background backup has ended and runs the `done` of each that has
// not run yet, on the calling thread (the window thread; at exit, before the connection
// closes). Returns at once when none was started.
void WaitForBackgroundBackups();
// How many background backups were started and not yet handed over.
int PendingBackgroundBackups();
