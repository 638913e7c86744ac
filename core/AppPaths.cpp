#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString g_programDir;
QString g_dataFile;
// What a test's program folder is passed on in to a program it starts (the finisher of a
// handed-over backup check).
constexpr char kTestsProgramDir[] = "VENDREL_TESTS_PROGRAM_DIR";
}

namespace AppPaths {

QString ProgramDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object (the finisher of a backup check): the executable's
    // folder all the same.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QDir::currentPath() : QFileInfo(program).absolutePath();
}

void SetProgramDirForTests(const QString& dir)
{
    g_programDir = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
    g_dataFile.clear();
    if (g_programDir.isEmpty())
        qunsetenv(kTestsProgramDir);
    else
        qputenv(kTestsProgramDir, QFile::encodeName(g_programDir));
}

void TakeProgramDirForTestsFromEnvironment()
{
    const QByteArray dir = qgetenv(kTestsProgramDir);
    if (!dir.isEmpty())
        SetProgramDirForTests(QFile::decodeName(dir));
}

QString DefaultDataFilePath() { return ProgramDir() + QStringLiteral("/Data/Kestal.mdb"); }
QString DefaultBackupDir() { return ProgramDir() + QStringLiteral("/数据库备份"); }

QString BackupDirFromSetting(const QString& bakDataPath)
{
    const QString folder = QDir::fromNativeSeparators(bakDataPath);
    if (folder.isEmpty())
        return DefaultBackupDir();
    // Not cleaned: "<link>/.." reaches what the system reaches by it.
    return QDir::isRelativePath(folder) ? ProgramDir() + QLatin1Char('/') + folder : folder;
}

QString DataFilePath() { return g_dataFile.isEmpty() ? DefaultDataFilePath() : g_dataFile; }
void SetDataFilePath(const QString& path) { g_dataFile = path; }

} // namespace AppPaths
