#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct sqlite3;

// Copies the open database to `destFile`, so the copy is a consistent database even while
// the program (or another workstation) uses the file: the data file's pages are copied as
// they stand while a read lock keeps every writer out, into a new file beside the
// destination (readable by its owner only). The copy is checked whole (PRAGMA
// integrity_check: its pages, and every index against its table) and only then moved over
// the destination, so neither a failed backup nor the copy of a damaged data file ever
// replaces the previous copy. A lock another workstation holds is waited for at most
// `lockWaitMs` (-1: DBMgr::LockWaitMs()); then the backup gives up. Before it copies, a
// backup removes the temporary copies that backups which never ended left in the folder
// (RemoveLeftoverCopies). Returns false and says why on failure, in one sentence for the
// user (without a "backup failed" heading of its own; the caller puts that in front
// once); a damaged data file is named.
bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why = nullptr, int lockWaitMs = -1);

// The same from the data file `sourceFile`, read on a connection of its own (read only).
bool BackupDataFile(const QString& sourceFile, const QString& destFile, QString* why = nullptr,
                    int lockWaitMs = -1);

// The backup made at login / at exit: creates the backup folder (one level) when it is
// missing and copies the data file into it under `fileName`.
bool BackupToFolder(const QSqlDatabase& db, const QString& backupDir, const QString& fileName,
                    QString* why = nullptr, int lockWaitMs = -1);

// Removes from `backupDir` the temporary copies (and their journals) of backups that did
// not end, e.g. a program killed while it copied. A temporary copy is "<copy>.tmp" or
// "<copy>.<tag>.tmp" of a copy named "*.data". One that a backup of this or another
// program (on this or another workstation) is still writing or checking is left alone:
// the backup holds a lock on it for as long as it works on it, and a copy changed in the
// last seconds is kept as well (its backup may not have taken the lock yet).
void RemoveLeftoverCopies(const QString& backupDir);

// What a backup started in the background hands back: whether it worked and why not.
using BackupDone = std::function<void(bool ok, const QString& why)>;

// Who waits for a background backup: nobody (the login's: the user works on meanwhile),
// or the user (the exit's).
enum class BackupWait { BehindTheWindows, UserWaits };

// A backup off the window thread: copies the data file `sourceFile` into `backupDir`
// (made when missing, one level) under `fileName`, on a thread and a connection of its own
// (the one exception to the single connection of the run). The copy is consistent: it is
// read in one read transaction. Behind the windows it steps aside for the program's own
// saves: when a connection of this program waits for the lock the copy holds, the copy
// lets go of it within one piece (a few milliseconds) and goes on once the save is done,
// from the start when the save changed the file; and it checks the copy at a lower
// priority than the windows. When it ends, `done` runs on the thread of the application's
// event loop (queued), so a failure can be reported through the message service;
// WaitForBackgroundBackups hands over what the event loop has not delivered yet.
void StartBackgroundBackup(const QString& sourceFile, const QString& backupDir, const QString& fileName,
                           BackupDone done, int lockWaitMs = -1,
                           BackupWait wait = BackupWait::BehindTheWindows);

// Whether a background backup is still copying or waiting (its `done` may not have run).
bool BackgroundBackupsRunning();
// Whether one of them is waiting for a lock another workstation holds.
bool BackgroundBackupWaitsForLock();
// Asks every running background backup to stop: each gives up within a fraction of a second,
// keeps the previous copy and reports BackupCancelledText().
void CancelBackgroundBackups();
QString BackupCancelledText();

// At exit, when the check of a copy would keep the user waiting: every background backup
// that is checking its copy, or gets there later, hands the check over to a process of its
// own that goes on after the program has ended (the same program started again with
// FinishBackupArgument()). That process finishes the check and moves the copy over the
// previous one, or leaves the previous one and writes why into the backup folder, which
// the next login tells (ReportBackupsFinishedAfterExit). A backup whose check was handed
// over reports success now. When that process cannot be started, the check is finished
// here. Returns at once.
void HandOverBackupChecks();

// How long the exit waits for the check of its copy before it hands the check over
// (milliseconds from the start of the exit's backup, 800 unless set; tests set it). A
// backup the user waits for does not begin a check that cannot end by then even at the
// fastest (judged by the size of the copy): it hands it over at once. One whose copy and
// check together cannot end by then is not even copied: it reports success and is left
// whole for StartBackupsLeftForAfterExit.
int ExitCheckWaitMs();
void SetExitCheckWaitMs(int ms);

// At the very end, once the program has closed its data file (so the copy holds what the
// windows and the connection wrote as they closed, and nothing waits for the copy's read
// lock): starts the program again, detached, for each exit's backup left whole, to make,
// check and put it in place after the program has ended; a failure is written into the
// backup folder for the next login (ReportBackupsFinishedAfterExit). When that process
// cannot be started the backup is made here.
void StartBackupsLeftForAfterExit();

// The program started again to finish a handed-over check: every program that can make
// a backup starts with "if (IsFinishBackupCall(argc, argv)) return FinishBackup(argc,
// argv);" before anything else.
const char* FinishBackupArgument();
bool IsFinishBackupCall(int argc, char** argv);
int FinishBackup(int argc, char** argv);

// The failures of checks finished after the program had ended, written into `backupDir`:
// each is handed to `done` (ok false, why naming the exit's backup) like the result of a
// background backup (queued; WaitForBackgroundBackups hands over what is left), once.
void ReportBackupsFinishedAfterExit(const QString& backupDir, BackupDone done);

// Blocks until every background backup has ended and runs the `done` of each that has
// not run yet, on the calling thread (the window thread; at exit, before the connection
// closes). Returns at once when none was started.
void WaitForBackgroundBackups();
// How many background backups were started and not yet handed over.
int PendingBackgroundBackups();

// The program's connection `program` is about to close: a login's copy still made from it
// is abandoned (the previous copy stays; reported as cancelled).
void LetGoOfProgramConnection(sqlite3* program);

// Tests: runs before a background backup copies each piece of the data file: on its
// thread while it holds its read lock, or on the window thread before each slice of a copy
// made from the program's connection (empty: nothing).
void SetBackupPieceHookForTests(std::function<void()> hook);
