#include "core/FolderSync.h"

#include <QDebug>
#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace FolderSync {

namespace {

std::mutex g_syncMutex;
std::function<int(int)> g_sync; // a test's stand-in for the file system

// The file system cannot sync a folder (some shared and network file systems).
bool Refused(int err) { return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

int Sync(int fd)
{
    {
        std::lock_guard<std::mutex> hold(g_syncMutex);
        if (g_sync)
            return g_sync(fd);
    }
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// ---- The layer over SQLite's default file system layer -------------------------------

sqlite3_vfs* g_real = nullptr; // the layer it passes every call on to
sqlite3_vfs g_layer;

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    return g_real->xOpen(g_real, name, file, flags, outFlags);
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder)
{
    const int rc = g_real->xDelete(g_real, name, 0);
    if (rc != SQLITE_OK || !(syncFolder & 1))
        return rc;
    if (const int err = SyncFolderOf(QByteArray(name)); err != 0) {
        errno = err; // what SQLite reads as the cause (xGetLastError)
        return SQLITE_IOERR_DIR_FSYNC;
    }
    return SQLITE_OK;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*DlSym(sqlite3_vfs*, void* lib, const char* sym))(void) { return g_real->xDlSym(g_real, lib, sym); }
void DlClose(sqlite3_vfs*, void* lib) { g_real->xDlClose(g_real, lib); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* now) { return g_real->xCurrentTime(g_real, now); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return g_real->xCurrentTimeInt64(g_real, now); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

} // namespace

int SyncFolderOf(const QByteArray& file)
{
    QByteArray folder = file;
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : folder.left(slash);
    // Said once in the log, where the folder's sync cannot be had: the saves there are as
    // durable as without it (as before), which is no failure of theirs.
    const auto notSynced = [&](const char* why, int err) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            qWarning().noquote() << "vendrel: the folder" << QFile::decodeName(folder) << why << "(errno" << err
                                 << "): saves there are as durable as its file system makes them without it";
        return 0;
    };
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return notSynced("cannot be opened to sync it", errno);
    // A disk that fails the sync may take it a moment later (a passing fault): only a sync
    // that keeps failing fails the save. Once done, the folder's changes are on the disk.
    int err = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            ::usleep(useconds_t(20000 * attempt));
        err = Sync(fd);
        if (err == 0 || Refused(err))
            break;
    }
    ::close(fd);
    if (err != 0 && Refused(err))
        return notSynced("is on a file system that does not sync folders", err);
    return err;
}

void UseForSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real)
            return;
        g_layer = sqlite3_vfs{};
        g_layer.iVersion = g_real->iVersion < 3 ? g_real->iVersion : 3;
        g_layer.szOsFile = g_real->szOsFile;
        g_layer.mxPathname = g_real->mxPathname;
        g_layer.zName = "vendrel-folder-sync";
        g_layer.xOpen = Open;
        g_layer.xDelete = Delete;
        g_layer.xAccess = Access;
        g_layer.xFullPathname = FullPathname;
        g_layer.xDlOpen = DlOpen;
        g_layer.xDlError = DlError;
        g_layer.xDlSym = DlSym;
        g_layer.xDlClose = DlClose;
        g_layer.xRandomness = Randomness;
        g_layer.xSleep = Sleep;
        g_layer.xCurrentTime = CurrentTime;
        g_layer.xGetLastError = GetLastError;
        if (g_layer.iVersion >= 2)
            g_layer.xCurrentTimeInt64 = CurrentTimeInt64;
        if (g_layer.iVersion >= 3) {
            g_layer.xSetSystemCall = SetSystemCall;
            g_layer.xGetSystemCall = GetSystemCall;
            g_layer.xNextSystemCall = NextSystemCall;
        }
        sqlite3_vfs_register(&g_layer, 1);
    });
}

void SetFolderSyncForTests(std::function<int(int folderFd)> sync)
{
    std::lock_guard<std::mutex> hold(g_syncMutex);
    g_sync = std::move(sync);
}

} // namespace FolderSync
