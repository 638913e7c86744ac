// The built program itself, started under Xvfb in a program folder of its own with data
// files that cannot be used: each start says why in Chinese, naming the file. The reason
// the find-database window shows is also written to the program's log (stderr), which is
// what the test reads; the program is then ended.
#include "support/LockHolder.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kReasonLine[] = "vendrel: the data file cannot be opened:";

// Starts `program` under xvfb-run (as the user nobody when `asNobody`), waits for the line
// that tells why the data file cannot be opened and returns the reason; ends the program.
QString ReasonOfStart(const QString& program, const QString& home, bool asNobody)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    // A process group of its own, so that xvfb-run, Xvfb and the program end together.
    p.setChildProcessModifier([] { ::setsid(); });
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{QStringLiteral("-a"), program};
    if (asNobody)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                                       QStringLiteral("xvfb-run")} + args);
    else
        p.start(QStringLiteral("xvfb-run"), args);
    if (!p.waitForStarted(10000))
        return QStringLiteral("not started");
    QByteArray err;
    QString reason = QStringLiteral("no reason written");
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        err += p.readAllStandardError();
        const qsizetype at = err.indexOf(kReasonLine);
        if (at >= 0) {
            const qsizetype end = err.indexOf('\n', at);
            if (end < 0)
                continue;
            reason = QString::fromUtf8(err.mid(at + qsizetype(sizeof kReasonLine) - 1, end - at - qsizetype(sizeof kReasonLine) + 1))
                         .trimmed();
            break;
        }
    }
    if (p.state() == QProcess::Running) {
        ::kill(-pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(5000)) {
            ::kill(-pid_t(p.processId()), SIGKILL);
            p.waitForFinished(5000);
        }
    }
    if (reason == QStringLiteral("no reason written"))
        reason += QStringLiteral(": ") + QString::fromUtf8(err.right(2000));
    return reason;
}

TEST(ProgramLaunchTest, UnusableDataFilesAreExplainedInChineseByTheStartedProgram)
{
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/Vendrel");
    if (!QFileInfo::exists(built) || QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "needs the built program and xvfb-run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/程序");
    const QString home = dir.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Data")));
    ASSERT_TRUE(QDir().mkpath(home));
    const QString program = folder + QStringLiteral("/Vendrel");
    ASSERT_TRUE(QFile::copy(built, program));
    const QString data = folder + QStringLiteral("/Data/Kestal.mdb");
    // Every user may pass through and write the folders (the read-only file is the one
    // thing refused to the user nobody).
    for (const QString& d : {dir.path(), folder, folder + QStringLiteral("/Data"), home})
        ::chmod(QFile::encodeName(d).constData(), 0777);

    auto write = [&](const QByteArray& bytes) {
        QFile::remove(data);
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QByteArray shipped;
    {
        CopyShippedDatabase(data);
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        shipped = f.readAll();
    }
    QByteArray garbage;
    while (garbage.size() < 8192)
        garbage += "Lorem ipsum dolor sit amet, this is no database at all. ";
    const bool root = ::geteuid() == 0;
    const bool canRunAsNobody = !QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty();
    std::unique_ptr<LockHolder> holder;
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
        bool asNobody = false;
    };
    const QList<Case> cases = {
        {"missing", [&] { QFile::remove(data); }, "数据文件不存在"},
        {"garbage", [&] { write(garbage); }, "不是数据库文件"},
        {"truncated", [&] { write(shipped.left(shipped.size() / 2)); }, "已损坏"},
        {"foreign SQLite file",
         [&] {
             QFile::remove(data);
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(data).constData(), &db);
             sqlite3_exec(db, "CREATE TABLE Notes(a); INSERT INTO Notes VALUES ('x')", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "不是本系统的数据库文件"},
        {"read-only",
         [&] {
             write(shipped);
             ::chmod(QFile::encodeName(data).constData(), 0444);
         },
         "只读", root},
        {"locked by another program",
         [&] {
             ::chmod(QFile::encodeName(data).constData(), 0666);
             write(shipped);
             holder = std::make_unique<LockHolder>(data);
         },
         "正被其他程序锁定"},
    };
    // The user nobody reaches the program folder only when every folder above it lets
    // others through (a temporary folder of mode 0700 does not).
    const bool nobodyReaches =
        canRunAsNobody
        && QProcess::execute(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                                        QStringLiteral("test"), QStringLiteral("-x"), folder})
            == 0;
    QStringList notTried;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && !canRunAsNobody) {
            ADD_FAILURE() << "runuser is needed to start the program as a user other than root";
            continue;
        }
        if (c.asNobody && !nobodyReaches) {
            notTried << QString::fromUtf8(c.name);
            continue;
        }
        c.make();
        QFile::remove(folder + QStringLiteral("/Kestal.ini"));
        const QString reason = ReasonOfStart(program, home, c.asNobody);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.says))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(data)) << "names the file: " << reason.toStdString();
        QString rest = reason;
        rest.remove(data);
        EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << reason.toStdString();
    }
    ASSERT_TRUE(holder && holder->Held());
    if (!notTried.isEmpty())
        GTEST_SKIP() << "not tried, the user nobody cannot reach " << folder.toStdString() << " (a folder above is "
                     << "closed to it): " << notTried.join(QStringLiteral(", ")).toStdString();
}

} // namespace
