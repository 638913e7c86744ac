#include "core/HolderLock.h"

#include "core/DBMgr.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) >= 8, "the holder bytes lie beyond 2^40");

namespace {
// The holder bytes: 2^40 on, far above SQLite's lock bytes (2^30 on) and beyond any data
// a shop's file reaches, so a share that enforces byte locks never meets a read or write
// of the file there.
constexpr qint64 kFirstByte = qint64(1) << 40;
constexpr qint64 kHolders = qint64(1) << 31; // holders are drawn in [1, kHolders)

// The data file in use and this process's descriptor of it. Its locks belong to the open
// file description: SQLite closing its own descriptors of the file leaves them, and only
// closing this descriptor (or the process ending) lets go of them. Closing it would also
// let go of every POSIX lock this process holds on the file, SQLite's included, so it is
// closed only once the file is no longer in use and nobody holds a lock of SQLite's on it.
struct State {
    pid_t pid = 0;
    QString connection; // the connection the file was looked at for
    bool file = false;  // a data file is in use; dev and ino say which
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
    qint64 mine = 0; // the byte this process holds write-locked; 0 none
};

std::mutex g_mutex;
State g_state;
bool g_noLocks = false; // tests: a file system without locks
// Descriptors of data files no longer in use, their holder locks let go, waiting to be
// closed.
std::vector<int> g_left;

// The connection in use: its name (each connection opened has its own) and its data file.
struct InUse {
    QString connection;
    QString file; // empty: no data file (no connection, a database in memory)
};

InUse CurrentConnection()
{
    DBMgr* mgr = GetDBMgr();
    if (!mgr || !mgr->HasConnection())
        return {};
    const QSqlDatabase db = mgr->GetConnection();
    const QString name = db.databaseName();
    if (name.isEmpty() || name == QLatin1String(":memory:") || name.startsWith(QLatin1String("file:")))
        return {db.connectionName(), QString()};
    return {db.connectionName(), QFileInfo(name).absoluteFilePath()};
}

struct flock Range(short type, qint64 start, qint64 length)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length); // 0: to the end of any file
    fl.l_pid = 0;             // as locks of an open file description need
    return fl;
}

bool SetLock(int fd, short type, qint64 at)
{
    struct flock fl = Range(type, at, 1);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Closes the descriptors left whose file nobody holds a lock of SQLite's on (below the
// holder bytes; this process's own locks count, as they belong to another owner).
void CloseLeft()
{
    for (auto it = g_left.begin(); it != g_left.end();) {
        struct flock fl = Range(F_WRLCK, 0, kFirstByte);
        if (::fcntl(*it, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK) {
            ::close(*it);
            it = g_left.erase(it);
        } else {
            ++it;
        }
    }
}

// The file is no longer in use: this program's holder locks on it go at once, the
// descriptor once it can be closed.
void Leave(State& s)
{
    if (s.fd < 0)
        return;
    struct flock fl = Range(F_UNLCK, kFirstByte, 0);
    ::fcntl(s.fd, F_OFD_SETLK, &fl);
    g_left.push_back(s.fd);
    s.fd = -1;
    CloseLeft();
}

// Opens the data file and takes this program's locks: the read lock every program holds,
// then a byte of its own.
void Take(State& s, const QByteArray& path)
{
    s.fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    const bool writable = s.fd >= 0;
    if (!writable) // a file this account can only read: its locks can still be tested
        s.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (s.fd < 0)
        return;
    struct stat st;
    if (::fstat(s.fd, &st) == 0) {
        s.dev = st.st_dev;
        s.ino = st.st_ino;
    }
    if (g_noLocks)
        return;
    SetLock(s.fd, F_RDLCK, HolderLock::ByteOf(0));
    if (!writable)
        return; // no write lock on a descriptor open for reading: hold under 0
    // A byte nobody else holds: chosen at random among two thousand million, so two
    // programs hardly ever meet, and one held by a running program is never shared.
    for (int attempt = 0; attempt < 32; ++attempt) {
        const qint64 holder = QRandomGenerator::system()->bounded(qint64(1), kHolders);
        if (SetLock(s.fd, F_WRLCK, HolderLock::ByteOf(holder))) {
            s.mine = holder;
            break;
        }
        if (errno != EAGAIN && errno != EACCES)
            break; // no locks here: hold under 0
    }
}

// The state for the data file in use by this process, its locks taken when they can be.
State& Current()
{
    const pid_t pid = ::getpid();
    if (g_state.pid != pid) {
        // A child made by fork shares its parent's descriptors and, with them, the
        // parent's locks: letting go here would let go of the parent's, and closing could
        // let go of this process's own SQLite locks. They are left as they are; the child
        // takes locks of its own.
        g_state = State();
        g_state.pid = pid;
        g_left.clear();
    }
    if (!g_left.empty())
        CloseLeft();
    const InUse inUse = CurrentConnection();
    // The file is looked at once per connection, as SQLite opened it.
    if (!inUse.connection.isEmpty() && inUse.connection == g_state.connection)
        return g_state;
    if (inUse.file.isEmpty()) {
        Leave(g_state);
        g_state = State();
        g_state.pid = pid;
        g_state.connection = inUse.connection;
        return g_state;
    }
    const QByteArray path = QFile::encodeName(inUse.file);
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return g_state; // the file cannot be looked at just now: what is held stays held
    g_state.connection = inUse.connection;
    // The file itself, not the path that names it: a link to the file in use is that file.
    if (g_state.file && st.st_dev == g_state.dev && st.st_ino == g_state.ino)
        return g_state;
    Leave(g_state);
    g_state = State();
    g_state.pid = pid;
    g_state.connection = inUse.connection;
    g_state.file = true;
    g_state.dev = st.st_dev;
    g_state.ino = st.st_ino;
    Take(g_state, path);
    return g_state;
}
} // namespace

qint64 HolderLock::ByteOf(qint64 holder) { return kFirstByte + holder; }

qint64 HolderLock::Mine()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Current().mine;
}

bool HolderLock::Running(qint64 holder)
{
    if (holder < 0)
        return true;
    std::lock_guard<std::mutex> lock(g_mutex);
    const State& s = Current();
    // This program's own number; holder 0 while this program holds under 0 itself.
    if (holder == s.mine || s.fd < 0 || g_noLocks)
        return true;
    // A write lock on the byte would meet the holder's write lock, or for holder 0 the
    // read lock of any other program; this program's own locks never meet it.
    struct flock fl = Range(F_WRLCK, ByteOf(holder), 1);
    if (::fcntl(s.fd, F_OFD_GETLK, &fl) != 0)
        return true;
    return fl.l_type != F_UNLCK;
}

QString HolderLock::NoLockText(const QString& what)
{
    return QStringLiteral("无法锁定数据文件(所在磁盘或共享文件夹不支持文件锁，或本账户无权写入该文件)，%1："
                          "其他程序无法知道本程序正在使用哪些订单编号，会把它们连同商品一起清除。"
                          "请把数据文件放在支持文件锁的磁盘或共享文件夹中，并使用可以写入该文件的账户。")
        .arg(what);
}

void HolderLock::SetNoLocksForTests(bool noLocks)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_noLocks = noLocks;
    // Looked at again at the next use: its locks let go now, or taken then.
    Current();
    Leave(g_state);
    const pid_t pid = g_state.pid;
    g_state = State();
    g_state.pid = pid;
}
