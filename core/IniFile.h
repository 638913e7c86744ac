#pragma once
#include "core/AppError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// Workstation settings in Kestal.ini in the program folder, section [Infos].
// Every reader sees the last write (also one made by another running copy, or by hand):
// the file's text is kept in memory only while the file on disk is the same file with
// the same size and times, and those times lie a moment in the past.
// The file is UTF-8 text of "key=value" lines; a write keeps every other section, key,
// comment and blank line as it was and replaces the file atomically (a failed write
// leaves the old file untouched); a write that would change no line leaves the file
// alone. A missing file or key reads as the empty text or 0, and the file is created by
// the first write. Every write leaves the file readable and writable by its owner only
// (it holds the remembered password), also one that changes no line.

// A settings file that cannot be written (or, before a write, read back). The message
// names the file and is meant to be shown to the user.
class IniError : public AppError {
public:
    explicit IniError(const QString& message);
    QString Message() const { return UserText(); }
};

// The data file and the backup folder.
class IniInfo {
public:
    QString DataPath;
    QString BakDataPath;
};

// The remembered login. LastLoginPass is in triplet form (EncryptText);
// RememberLastLogin is "1" when the login is remembered, "0" when not.
class LastLoginInfo {
public:
    QString LastLoginUser;
    QString LastLoginPass;
    QString RememberLastLogin;
};

// Full path of the settings file.
QString IniFilePath();

IniInfo LoadIniInfo();
void SaveIniInfo(const IniInfo& info);  // throws IniError

LastLoginInfo LoadLastLoginInfo();
void SaveLastLoginInfo(const LastLoginInfo& info);  // throws IniError

// The main module shown when the main window opens (0..10).
int GetMainModuleId();
void SetMainModuleId(int value);  // throws IniError

// Input kinds: 0 BuyInput, 1 SellInput, 2 PosInput, 3 PdtTreeInput. A kind outside
// 0..3 is a programming error and throws std::out_of_range.
int GetInputMode(int kind);
void SetInputMode(int value, int kind);  // throws IniError

// 1 when the till prints its receipt, else 0.
int GetPrintPosOrder();
void SetPrintPosOrder(int value);  // throws IniError

// The stock list's sort order, stored as one number.
int GetPdtCountOrderBy();
void SetPdtCountOrderBy(int value);  // throws IniError

// The 8-byte key of the stored-text cipher from the "EncryptKey" setting (16 hex
// digits); the built-in key when the setting is missing or malformed.
QByteArray LoadEncryptKeySetting();

// Whether GetServerTime reads the local clock (the default) or the clock of the file
// server that holds the data file.
bool UseLocalClock();
void SetUseLocalClock(bool value);

// The logged-in user's id, which keeps the server-time probe file of each user apart.
void SetServerTimeUserId(int userId);

// The current date and time: the local clock, or - when UseLocalClock is off - the
// last-write time (to two seconds) of a probe file created beside the data file and
// removed again. 1899-01-01 00:00 when the probe file cannot be created or read.
QDateTime GetServerTime();
