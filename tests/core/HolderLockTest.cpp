// Whether a program holding something open in the data file still runs, as other
// programs sharing the file tell it: by the lock byte the holder keeps on the file.
#include "core/DBMgr.h"
#include "core/HolderLock.h"
#include "support/HolderElsewhere.h"
#include "support/LockHolder.h"
#include "support/OtherAccount.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class HolderLockTest : public DbTest {
protected:
    // Connects this program to the data file by `path` (the file or a link to it).
    void ConnectBy(const QString& path)
    {
        FreeDBMgr();
        QString why;
        ASSERT_TRUE(SetDBConnection(DBMgr::OpenDataFile(path, &why))) << why.toStdString();
    }
};

// A holder number other than this program's.
qint64 Other(qint64 mine, qint64 wanted) { return wanted == mine ? wanted + 1 : wanted; }

// Whether any lock, of any program, this one's included, lies on bytes [from, from + length)
// of `file` (length 0: to the end), as a descriptor of its own sees it. Tested in a child:
// closing a descriptor here would let go of this process's SQLite locks on the file.
bool Locked(const QString& file, qint64 from, qint64 length = 1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(from);
        fl.l_len = off_t(length);
        _exit(fd >= 0 && fcntl(fd, F_OFD_GETLK, &fl) == 0 ? (fl.l_type != F_UNLCK ? 1 : 0) : 2);
    }
    int status = -1;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Descriptors of this process open on `file`.
int OpenDescriptors(const QString& file)
{
    const QByteArray target = QFile::encodeName(QFileInfo(file).canonicalFilePath());
    const QString folder = QStringLiteral("/proc/%1/fd").arg(getpid());
    int n = 0;
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char path[4096];
        const ssize_t length = readlink(QFile::encodeName(folder + QLatin1Char('/') + fd).constData(), path, sizeof path);
        if (length > 0 && QByteArray(path, int(length)) == target)
            ++n;
    }
    return n;
}
} // namespace

// The holders running are those whose programs keep their bytes locked, whatever path
// reached the data file; holder 0 runs while another program runs at all.
TEST_F(HolderLockTest, AHolderRunsExactlyWhileItsProgramKeepsItsByte)
{
    const qint64 mine = HolderLock::Mine();
    ASSERT_GT(mine, 0);
    EXPECT_EQ(HolderLock::Mine(), mine) << "one number for the whole run";
    EXPECT_TRUE(Locked(DataFile(), HolderLock::ByteOf(mine))) << "this program's byte, on the data file itself";

    const QString symlinked = ProgramDir() + QStringLiteral("/soft/Kestal.mdb");
    const QString hardLinked = ProgramDir() + QStringLiteral("/hard/Kestal.mdb");
    for (const QString& link : {symlinked, hardLinked})
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    ASSERT_EQ(symlink(QFile::encodeName(DataFile()).constData(), QFile::encodeName(symlinked).constData()), 0);
    ASSERT_EQ(link(QFile::encodeName(DataFile()).constData(), QFile::encodeName(hardLinked).constData()), 0);
    HolderElsewhere running(DataFile(), Other(mine, 1001));
    HolderElsewhere onSymlink(symlinked, Other(mine, 1002));
    HolderElsewhere onHardLink(hardLinked, Other(mine, 1003));
    HolderElsewhere killed(DataFile(), Other(mine, 2002));
    for (const HolderElsewhere* h : {&running, &onSymlink, &onHardLink, &killed})
        ASSERT_TRUE(h->Locked());
    killed.Kill();
    const struct {
        const char* name;
        qint64 holder;
        bool runs;
    } cases[] = {
        {"this program", mine, true},
        {"a program elsewhere that runs", running.Holder(), true},
        {"a program elsewhere on a symlink to the file", onSymlink.Holder(), true},
        {"a program elsewhere on a hard link to the file", onHardLink.Holder(), true},
        {"a program killed", killed.Holder(), false},
        {"a number nobody held", Other(mine, 3003), false},
        {"no number, while other programs run", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HolderLock::Running(c.holder), c.runs) << c.name;

    // A child made by fork shares its parent's locks: it takes a number of its own and
    // sees its parent running.
    const pid_t pid = fork();
    if (pid == 0) {
        const qint64 child = HolderLock::Mine();
        _exit(child > 0 && child != mine && HolderLock::Running(mine) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(HolderLock::Running(mine));

    // Once no other program runs, nothing is held under 0 any more.
    for (HolderElsewhere* h : {&running, &onSymlink, &onHardLink})
        h->Kill();
    EXPECT_FALSE(HolderLock::Running(0)) << "no number, no other program running";
    HolderElsewhere underZero(hardLinked, 0);
    ASSERT_TRUE(underZero.Locked());
    EXPECT_TRUE(HolderLock::Running(0)) << "no number, a program without a byte of its own running";
}

// The locks follow the file in use, not its path: reached again by a link the file keeps
// this program's number; on another file this program's locks on the first go (and the
// descriptor with them), but only once no lock of SQLite's lies on it: closing it would
// let go of those too.
TEST_F(HolderLockTest, TheLocksFollowTheFileInUse)
{
    const QString first = DataFile();
    const QString second = ProgramDir() + QStringLiteral("/other/Kestal.mdb");
    CopyShippedDatabase(second);
    const QString symlinked = ProgramDir() + QStringLiteral("/soft/Kestal.mdb");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(symlinked).absolutePath()));
    ASSERT_EQ(symlink(QFile::encodeName(first).constData(), QFile::encodeName(symlinked).constData()), 0);

    const qint64 mine = HolderLock::Mine();
    ASSERT_GT(mine, 0);
    ConnectBy(symlinked);
    EXPECT_EQ(HolderLock::Mine(), mine) << "the same file by a link";
    EXPECT_EQ(OpenDescriptors(first), 2) << "SQLite's and this program's";

    // A save of another connection of this program is under way on the first file.
    LockHolder saving(first);
    ASSERT_TRUE(saving.Held());
    ASSERT_TRUE(Locked(first, 0x40000000, 512)) << "SQLite's lock of the save under way";
    ConnectBy(second);
    const qint64 onSecond = HolderLock::Mine();
    ASSERT_GT(onSecond, 0);
    EXPECT_TRUE(Locked(second, HolderLock::ByteOf(onSecond)));
    EXPECT_FALSE(Locked(first, HolderLock::ByteOf(0), 0)) << "this program's locks on the first file";
    EXPECT_TRUE(Locked(first, 0x40000000, 512)) << "SQLite's lock of the save under way";
    EXPECT_TRUE(saving.Held());
    saving.Release();
    EXPECT_TRUE(HolderLock::Running(onSecond));
    EXPECT_EQ(OpenDescriptors(first), 1) << "the save's connection alone";
}

// A program that can take no byte of its own (here: an account that can only read the
// file, working through a connection opened before) holds under 0; holder 0 then runs
// for every program as long as that program runs.
TEST_F(HolderLockTest, AProgramWithoutAByteOfItsOwnHoldsUnderZeroWhileItRuns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run a program as another account";
    ASSERT_EQ(chmod(QFile::encodeName(ProgramDir()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(DataFile()).constData(), 0444), 0);
    if (!OtherAccountReads(DataFile()))
        GTEST_SKIP() << "the other account cannot reach " << DataFile().toStdString() << " (a folder above is closed to it)";
    const qint64 mine = HolderLock::Mine();
    ASSERT_GT(mine, 0);
    int ready[2], told[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(told), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(told[1]);
        if (!BecomeOtherAccount())
            _exit(2);
        const char ok = HolderLock::Mine() == 0 && HolderLock::Running(0) && HolderLock::Running(mine)
                && !HolderLock::Running(Other(mine, 3003))
            ? 'y'
            : 'n';
        char c = 0;
        if (write(ready[1], &ok, 1) != 1 || read(told[0], &c, 1) < 0)
            _exit(3);
        _exit(0);
    }
    close(ready[1]);
    close(told[0]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y') << "the program without a byte";
    EXPECT_TRUE(HolderLock::Running(0)) << "while it runs";
    close(told[1]);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(ready[0]);
    EXPECT_FALSE(HolderLock::Running(0)) << "once it ended";
}
