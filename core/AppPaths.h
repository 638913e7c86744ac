#pragma once
#include <QString>

// Where the program keeps its files. The program folder is the executable's folder
// (portable layout); tests point it at a temporary folder.
namespace AppPaths {
QString ProgramDir();                        // without a trailing separator
void SetProgramDirForTests(const QString& dir); // also passed on to programs it starts
// In the main of a test or benchmark program started by one (the finisher of a handed-over
// backup check): the program folder of the test that started it. The program's own main
// never calls it.
void TakeProgramDirForTestsFromEnvironment();
QString DefaultDataFilePath();               // <program>/Data/Kestal.mdb
QString DefaultBackupDir();                  // <program>/数据库备份
// The backup folder a setting (BakDataPath) names: an empty one is the default folder, a
// relative one lies below the program folder (as the default does), not below the
// folder the program was started from.
QString BackupDirFromSetting(const QString& bakDataPath);
QString DataFilePath();                      // the data file in use (default until set)
void SetDataFilePath(const QString& path);
}
