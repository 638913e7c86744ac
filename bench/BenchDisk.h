#pragma once
// The time a benchmark's connections spend waiting for the disk: SQLite's file syncs and
// file deletions (the rollback journal removed, with the folder synced), measured on every
// connection of the process, the program's and the floor's alike. On a disk shared with
// other work a commit can take 2 ms or 20 ms from one round to the next; the time besides
// these waits is the part of a figure that is the program's own (or the floor's own)
// work, and stays comparable.
//
// InstallDiskClock() must run before the first connection is opened: it puts a thin layer
// over SQLite's default file system layer (a VFS of its own, made the default) that passes
// every call on and clocks the syncs and deletions.
#include "core/FolderSync.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchdisk {

inline qint64& WaitedNs()
{
    static qint64 ns = 0;
    return ns;
}

inline sqlite3_vfs*& Real()
{
    static sqlite3_vfs* real = nullptr;
    return real;
}

// A file of the layer: SQLite's file header, then the real file.
struct File {
    sqlite3_file base;
    const sqlite3_io_methods* realMethods;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

template <class Call>
int Clocked(Call call)
{
    QElapsedTimer t;
    t.start();
    const int rc = call();
    WaitedNs() += t.nsecsElapsed();
    return rc;
}

inline int Close(sqlite3_file* f)
{
    File* s = Of(f);
    return s->realMethods->xClose(s->Real());
}
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    File* s = Of(f);
    return s->realMethods->xRead(s->Real(), b, n, o);
}
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    File* s = Of(f);
    return s->realMethods->xWrite(s->Real(), b, n, o);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    File* s = Of(f);
    return s->realMethods->xTruncate(s->Real(), size);
}
inline int Sync(sqlite3_file* f, int flags)
{
    File* s = Of(f);
    return Clocked([&] { return s->realMethods->xSync(s->Real(), flags); });
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    File* s = Of(f);
    return s->realMethods->xFileSize(s->Real(), size);
}
inline int Lock(sqlite3_file* f, int l)
{
    File* s = Of(f);
    return s->realMethods->xLock(s->Real(), l);
}
inline int Unlock(sqlite3_file* f, int l)
{
    File* s = Of(f);
    return s->realMethods->xUnlock(s->Real(), l);
}
inline int CheckReservedLock(sqlite3_file* f, int* out)
{
    File* s = Of(f);
    return s->realMethods->xCheckReservedLock(s->Real(), out);
}
inline int FileControl(sqlite3_file* f, int op, void* arg)
{
    File* s = Of(f);
    return s->realMethods->xFileControl(s->Real(), op, arg);
}
inline int SectorSize(sqlite3_file* f)
{
    File* s = Of(f);
    return s->realMethods->xSectorSize(s->Real());
}
inline int DeviceCharacteristics(sqlite3_file* f)
{
    File* s = Of(f);
    return s->realMethods->xDeviceCharacteristics(s->Real());
}
inline int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p)
{
    File* s = Of(f);
    return s->realMethods->xShmMap(s->Real(), region, size, extend, p);
}
inline int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    File* s = Of(f);
    return s->realMethods->xShmLock(s->Real(), offset, n, flags);
}
inline void ShmBarrier(sqlite3_file* f)
{
    File* s = Of(f);
    s->realMethods->xShmBarrier(s->Real());
}
inline int ShmUnmap(sqlite3_file* f, int deleteFlag)
{
    File* s = Of(f);
    return s->realMethods->xShmUnmap(s->Real(), deleteFlag);
}
inline int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p)
{
    File* s = Of(f);
    return s->realMethods->xFetch(s->Real(), o, n, p);
}
inline int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p)
{
    File* s = Of(f);
    return s->realMethods->xUnfetch(s->Real(), o, p);
}

// The methods of the layer's files, of the version of the real file's methods.
inline const sqlite3_io_methods* Methods(int version)
{
    static sqlite3_io_methods m[4];
    static bool made = false;
    if (!made) {
        for (int v = 1; v <= 3; ++v) {
            m[v] = {v,         Close,       Read,      Write,          Truncate,          Sync,
                    FileSize,  Lock,        Unlock,    CheckReservedLock, FileControl,    SectorSize,
                    DeviceCharacteristics,  v >= 2 ? ShmMap : nullptr, v >= 2 ? ShmLock : nullptr,
                    v >= 2 ? ShmBarrier : nullptr, v >= 2 ? ShmUnmap : nullptr, v >= 3 ? Fetch : nullptr,
                    v >= 3 ? Unfetch : nullptr};
        }
        made = true;
    }
    return &m[version < 1 ? 1 : version > 3 ? 3 : version];
}

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* s = Of(f);
    s->base.pMethods = nullptr;
    const int rc = Real()->xOpen(Real(), name, s->Real(), flags, outFlags);
    if (s->Real()->pMethods) {
        s->realMethods = s->Real()->pMethods;
        s->base.pMethods = Methods(s->realMethods->iVersion);
    }
    return rc;
}

inline int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    return Clocked([&] { return Real()->xDelete(Real(), name, syncDir); });
}

} // namespace benchdisk

// Puts the clocking layer over SQLite's default VFS and makes it the default.
inline void InstallDiskClock()
{
    static sqlite3_vfs vfs;
    if (benchdisk::Real())
        return;
    sqlite3_initialize();
    // The program's own layer (the journal's removal synced with its folder) under the
    // clock, so that the clock sees that sync as part of the removal.
    FolderSync::UseForSqlite();
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real) {
        std::fprintf(stderr, "no SQLite VFS\n");
        std::exit(1);
    }
    benchdisk::Real() = real;
    vfs = *real; // everything else passed on as it is
    vfs.szOsFile = int(sizeof(benchdisk::File)) + real->szOsFile;
    vfs.zName = "bench-disk-clock";
    vfs.pNext = nullptr;
    vfs.xOpen = benchdisk::Open;
    vfs.xDelete = benchdisk::Delete;
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
        std::fprintf(stderr, "cannot register the disk clock\n");
        std::exit(1);
    }
}

// Time waited for the disk so far, in ms.
inline double DiskWaitMs() { return benchdisk::WaitedNs() / 1e6; }
