#pragma once
#include "core/DbBackup.h"
#include "core/SysRecords.h"

#include <QString>

// What the login sets up once the login check accepted a user, without any window: the
// remembered login, the lists every window reads, the logged-in user and the backup made
// at login. The login window calls these in this order.
namespace LoginLoader {

// The name of the backup copy made at every login.
inline QString LoginBackupName() { return BackupNameAtLogin(); }

// Writes the remembered login to the settings file: with `remember` the name and the
// enciphered password, else empty texts and "0". A password the stored code page cannot
// carry is refused (AppError) and nothing is written: it would be remembered altered.
void RememberLogin(const QString& loginName, const QString& password, bool remember);

// Loads everything the windows read (the shared product tree, the code lists and style
// groups, the seven reference lists) and only then makes `login` the logged-in user of
// CommonInfo. All or nothing: a failure throws (AppError) and leaves nobody logged in,
// also not a user logged in before.
void LoadForUser(const LoginInfo& login);

// Starts the login's backup of the connected data file into CommonInfo's backup folder
// (LoginBackupName) in the background (StartBackgroundBackup): the login does not wait
// for it. `done` gets the result on the window thread; exit waits for it
// (WaitForBackgroundBackups). Checks of the last exit's backup that failed after the
// program had ended (ReportChecksFinishedAfterExit) reach `done` first.
void StartLoginBackup(BackupDone done);

} // namespace LoginLoader
