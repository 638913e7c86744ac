#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_programDir;
QString g_dataFile;
QString g_backupDir;
}

namespace AppPaths {

QString ProgramDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetProgramDirForTests(const QString& dir)
{
    g_programDir = QDir::cleanPath(dir);
    g_dataFile.clear();
    g_backupDir.clear();
}

QString DefaultDataFilePath() { return ProgramDir() + QStringLiteral("/Data/Kestal.mdb"); }
QString DefaultBackupDir() { return ProgramDir() + QStringLiteral("/数据库备份"); }

QString DataFilePath() { return g_dataFile.isEmpty() ? DefaultDataFilePath() : g_dataFile; }
void SetDataFilePath(const QString& path) { g_dataFile = path; }
QString BackupDir() { return g_backupDir.isEmpty() ? DefaultBackupDir() : g_backupDir; }
void SetBackupDir(const QString& path) { g_backupDir = path; }

} // namespace AppPaths
