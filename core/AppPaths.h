#pragma once
#include <QString>

// Where the program keeps its files. The program folder is the executable's folder
// (portable layout); tests point it at a temporary folder.
namespace AppPaths {
QString ProgramDir();                        // without a trailing separator
void SetProgramDirForTests(const QString& dir);
QString DefaultDataFilePath();               // <program>/Data/Kestal.mdb
QString DefaultBackupDir();                  // <program>/数据库备份
QString DataFilePath();                      // the data file in use (default until set)
void SetDataFilePath(const QString& path);
QString BackupDir();                         // the backup folder in use (default until set)
void SetBackupDir(const QString& path);
}
