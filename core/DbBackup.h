#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct sqlite3;

// Copies the open database to `destFile` with SQLite's online backup, so the copy is a
// consistent database even while the program (or another workstation) uses the file.
// The copy is written beside the destination first, as "<destFile>.<pid>-<n>.tmp"
// (readable by its owner only, locked with flock while a backup works on it), checked
// whole (PRAGMA integrity_check: its pages, and every index against its table) and only
// then moved over the destination, so neither a failed backup nor the copy of a damaged
// data file ever replaces the previous copy; a whole copy always does, whatever the file
// times say (a previous copy dated ahead by a clock set back is replaced all the same). The
// copy is moved under the backup folder's lock (one move at a time), which is waited for a
// few seconds at most (another program may hold it): then the backup gives up. Before it
// copies, a backup removes the temporary copies that backups which never ended left in the
// folder (RemoveLeftoverCopies). A lock another workstation holds on the data file is
// waited for at most `lockWaitMs` (-1: DBMgr::LockWaitMs()); then the backup gives up. Returns false and
// says why on failure, in sentences for the user (without a "backup failed" heading of
// its own; the caller puts that in front once); a damaged data file is named.
bool BackupDatabase(const QSqlDatabase& db, const QString& destFile, QString* why = nullptr, int lockWaitMs = -1);

// The same from the data file `sourceFile`, read on a connection of its own (read only).
bool BackupDataFile(const QString& sourceFile, const QString& destFile, QString* why = nullptr,
                    int lockWaitMs = -1);

// The backup made at login / at exit: creates the backup folder (one level) when it is
// missing and copies the data file into it under `fileName`.
bool BackupToFolder(const QSqlDatabase& db, const QString& backupDir, const QString& fileName,
                    QString* why = nullptr, int lockWaitMs = -1);

// Removes from `backupDir` the temporary copies (and their journals) of the program's own
// backups (BackupNameAtLogin, BackupNameAtExit) that did not end, e.g. a program killed
// while it copied: "<backup>.<pid>-<n>.tmp" (and "<backup>.tmp" of earlier versions when it
// is a database file, its journal when it is a SQLite journal or goes with such a copy),
// plain files of this account. Nothing else is touched: the folder may be one the user chose,
// holding the user's own files (a "report.data.tmp") or, shared, other accounts'. One that
// a backup (of this or another program) still works on is left: that backup holds its lock
// (for a check handed over to a process of its own, that process, the lock passed on with
// the copy), and one changed in the last seconds is kept too (a backup that has just
// created it takes its lock a moment later).
void RemoveLeftoverCopies(const QString& backupDir);

// What a backup started in the background hands back: whether it worked and why not.
using BackupDone = std::function<void(bool ok, const QString& why)>;

// Who waits for a background backup: nobody (the login's: the user works on meanwhile),
// or the user (the exit's).
enum class BackupWait { BehindTheWindows, UserWaits };

// A backup that runs while the program goes on: copies the data file `sourceFile` into
// `backupDir` (made when missing, one level) under `fileName`, and checks the copy on a
// thread of its own. The copy is consistent. The exit's copy is read on a connection of
// its own (the one exception to the single connection of the run) in one read
// transaction. Behind the windows, when `sourceFile` is the program's data file, the copy
// is read through the program's own connection a slice of a few milliseconds at a time on
// the window thread, so a save of the program never waits for it and reaches the copy
// too; otherwise, or when other workstations keep changing the file under the copy, it is
// read on a connection of its own a few MB at a time, each piece under a read lock of its
// own (after a few starts again, under one read lock to the end). The check behind the
// windows runs at a lower priority than the windows. When it ends, `done` runs on the
// thread of the application's event loop (queued), so a failure can be reported through
// the message service; WaitForBackgroundBackups hands over what the event loop has not
// delivered yet.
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
// own that goes on after the program has ended (this program started again with
// FinishBackupArgument()) and reports success now; so does a backup whose checked copy
// waits for the backup folder's lock (another program holds it). The copy's lock passes to
// that process with the copy, so nothing comes between the two. The hand-over writes a
// note of its own beside the copy ("<copy without .tmp>.备份失败.txt") saying the backup
// did not come to its end; that process finishes the check and moves the copy over the
// previous one and only then removes that note, or removes the copy and writes why into
// it (the check failed, or the folder stayed locked). The next login tells what a note
// says (ReportChecksFinishedAfterExit): also when that process was stopped before its end
// (the computer shut down). When the program cannot be started so (its main does not call
// IsFinishBackupCall, it fails to start, or the destination is not one it would take), the
// check is finished here.
void HandOverBackupChecks();

// How long the exit waits for its backup before it hands the check over (milliseconds
// from the start of the exit's backup; 500 unless set; tests set it).
int ExitCheckWaitMs();
void SetExitCheckWaitMs(int ms);

// The program started again to finish a handed-over check: a program that can exit from
// the main window starts with "if (IsFinishBackupCall(argc, argv)) return
// FinishBackup(argc, argv);" before anything else (which also lets it hand checks over).
// Its command line: <program> FinishBackupArgument() <copy> <destination> <data file>
// <descriptor of the copy, its lock held>. FinishBackup acts only on a copy handed over so,
// named as a backup names it ("<destination>.<pid>-<n>.tmp"), beside one of the program's
// own backups (BackupNameAtLogin, BackupNameAtExit) in one of its backup folders (the
// folder "数据库备份" beside the program, or the one its settings name; the folder is the
// one the system reaches by the path as given, "<link>/.." included); the copy, the
// destination (when there) and the copy's note (when there) plain files of this account
// with one name, none a link. It checks the very file the descriptor holds and moves and
// removes in that folder only. For anything else it moves, removes and writes nothing and
// returns 2 (as for a copy another process checks). 0: the copy is in place, or a later
// backup put its own there meanwhile (which stays); 1: the check failed or the copy could
// not be put in place, why is written in the copy's note. Any command line starting with
// the argument is taken (a stray one never opens the program's windows).
const char* FinishBackupArgument();
bool IsFinishBackupCall(int argc, char** argv);
int FinishBackup(int argc, char** argv);

// The program's own backups in its backup folder: the one made at login and at exit.
inline QString BackupNameAtLogin() { return QStringLiteral("数据库备份_运行前.data"); }
inline QString BackupNameAtExit() { return QStringLiteral("数据库备份_运行后.data"); }

// The failures of checks finished after the program had ended (and checks that never
// came to their end), written into `backupDir`: each is handed to `done` (ok false) like
// the result of a background backup (queued; WaitForBackgroundBackups hands over what is
// left), once, headed by what became of the backup ("上次退出时所做的备份没有完成: " or
// "...检查未通过: "). Only the notes of the program's own backups are read (per copy, and
// the one per backup earlier versions wrote), each only when it is a plain file of this
// account (not a link, not a second name of another file); any other file stays unread.
// A note of this account with a second name (a snapshot of the folder took it) is told
// without being read, naming the file, at every login while it stays; it is not removed.
// One whose check still runs is told at a later login.
void ReportChecksFinishedAfterExit(const QString& backupDir, BackupDone done);

// The program's connection `program` is about to close: a copy still made from it is
// given up (the previous copy stays; reported as cancelled).
void LetGoOfProgramConnection(sqlite3* program);

// Tests: runs before a background backup copies each piece of the data file: on its
// thread, or on the window thread before each slice of a copy made from the program's
// connection; and in the finisher of a handed-over check before it puts the checked copy in
// place (empty: nothing).
void SetBackupPieceHookForTests(std::function<void()> hook);

// Blocks until every background backup has ended and runs the `done` of each that has
// not run yet, on the calling thread (the window thread; at exit, before the connection
// closes). Returns at once when none was started.
void WaitForBackgroundBackups();
// How many background backups were started and not yet handed over.
int PendingBackgroundBackups();
