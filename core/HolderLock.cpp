#include "core/HolderLock.h"

#include "core/DBMgr.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The lock file of the data file in use, open for this process. Its locks belong to the
// process (POSIX record locks): they are never inherited by a forked child, and closing
// any descriptor of the file lets go of all of them, so the file is opened once per
// process and data file and never a second time.
struct State {
    pid_t pid = 0;
    QString dataFile;
    int fd = -1;
    qint64 mine = 0;      // the byte this process holds locked; 0 none (yet)
    bool tried = false;   // a lock was tried on this file
};

std::mutex g_mutex;
State g_state;

QString CurrentDataFile()
{
    DBMgr* mgr = GetDBMgr();
    if (!mgr || !mgr->HasConnection())
        return QString();
    const QString name = mgr->GetConnection().databaseName();
    if (name.isEmpty() || name == QLatin1String(":memory:") || name.startsWith(QLatin1String("file:")))
        return QString();
    return QFileInfo(name).absoluteFilePath();
}

// The state for the current data file of this process, its lock file opened when it can be.
State& Current()
{
    const pid_t pid = ::getpid();
    const QString file = CurrentDataFile();
    if (g_state.pid == pid && g_state.dataFile == file)
        return g_state;
    // Another file, or a child that inherited its parent's descriptor (closing it lets go
    // of no lock of the parent's): start afresh.
    if (g_state.fd >= 0)
        ::close(g_state.fd);
    g_state = State();
    g_state.pid = pid;
    g_state.dataFile = file;
    if (!file.isEmpty())
        g_state.fd = ::open(QFile::encodeName(HolderLock::LockFileOf(file)).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                            0666);
    return g_state;
}

struct flock Byte(short type, qint64 at)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(at);
    fl.l_len = 1;
    return fl;
}
} // namespace

QString HolderLock::LockFileOf(const QString& dataFile) { return dataFile + QStringLiteral("-holders"); }

qint64 HolderLock::Mine()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    State& s = Current();
    if (s.tried || s.fd < 0)
        return s.mine;
    s.tried = true;
    // A byte nobody else holds: chosen at random among two thousand million, so two
    // programs hardly ever meet, and one held by a running program is never shared.
    for (int attempt = 0; attempt < 32; ++attempt) {
        const qint64 at = QRandomGenerator::system()->bounded(qint64(1), qint64(1) << 31);
        struct flock fl = Byte(F_WRLCK, at);
        if (::fcntl(s.fd, F_SETLK, &fl) == 0) {
            s.mine = at;
            break;
        }
        if (errno != EAGAIN && errno != EACCES)
            break; // no locks here: hold under 0
    }
    return s.mine;
}

bool HolderLock::Running(qint64 holder)
{
    if (holder <= 0)
        return true;
    std::lock_guard<std::mutex> lock(g_mutex);
    State& s = Current();
    if (holder == s.mine || s.fd < 0)
        return true;
    struct flock fl = Byte(F_WRLCK, holder);
    if (::fcntl(s.fd, F_GETLK, &fl) != 0)
        return true;
    return fl.l_type != F_UNLCK;
}
