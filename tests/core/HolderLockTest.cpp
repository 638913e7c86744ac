// Whether a program holding something open in the data file still runs, as other
// programs sharing the file tell it: by the lock byte the holder keeps.
#include "core/DBMgr.h"
#include "core/HolderLock.h"
#include "support/HolderElsewhere.h"
#include "support/TestEnv.h"

#include <QDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {
class HolderLockTest : public DbTest {};

// A holder number other than this program's.
qint64 Other(qint64 mine, qint64 wanted) { return wanted == mine ? wanted + 1 : wanted; }
} // namespace

TEST_F(HolderLockTest, AHolderRunsExactlyWhileItsProgramKeepsItsByte)
{
    const qint64 mine = HolderLock::Mine();
    ASSERT_GT(mine, 0);
    EXPECT_EQ(HolderLock::Mine(), mine) << "one number for the whole run";

    HolderElsewhere running(DataFile(), Other(mine, 1001));
    ASSERT_TRUE(running.Locked());
    HolderElsewhere killed(DataFile(), Other(mine, 2002));
    ASSERT_TRUE(killed.Locked());
    killed.Kill();
    const struct {
        const char* name;
        qint64 holder;
        bool runs;
    } cases[] = {
        {"this program", mine, true},
        {"a program elsewhere that runs", running.Holder(), true},
        {"a program killed", killed.Holder(), false},
        {"a number nobody held", Other(mine, 3003), false},
        {"no number (held where no lock could be had)", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HolderLock::Running(c.holder), c.runs) << c.name;

    // A child made by fork inherits no lock: it takes a number of its own and sees its
    // parent running.
    const pid_t pid = fork();
    if (pid == 0) {
        const qint64 child = HolderLock::Mine();
        _exit(child > 0 && child != mine && HolderLock::Running(mine) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(HolderLock::Running(mine));
}

// Where no lock can be had beside the data file, nothing counts as left over: this
// program holds under 0 and every holder is taken for running.
TEST_F(HolderLockTest, WithoutALockFileEveryHolderIsTakenForRunning)
{
    const QString file = ProgramDir() + QStringLiteral("/nolock/Kestal.mdb");
    CopyShippedDatabase(file);
    ASSERT_TRUE(QDir().mkpath(HolderLock::LockFileOf(file))); // a folder where the file would be
    QString why;
    ASSERT_TRUE(SetDBConnection(DBMgr::OpenDataFile(file, &why))) << why.toStdString();
    EXPECT_EQ(HolderLock::Mine(), 0);
    EXPECT_TRUE(HolderLock::Running(1001));
    Reconnect();
    EXPECT_GT(HolderLock::Mine(), 0);
}
