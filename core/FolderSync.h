#pragma once
#include <QByteArray>

#include <functional>

// A file made, renamed over another or removed is on the disk only once the folder that
// names it is written out as well; ext4 writes a folder's changes some seconds after they
// were made. A save ends with such a change (the data file's journal removed, the settings
// file renamed over the old one): a power cut before the folder is written out brings the
// journal back, and the next opening rolls the save back, or leaves the old settings. So a
// save is told as done only after its folder is synced.
namespace FolderSync {

// Syncs the folder that holds `file`. 0 when it is on the disk; 0 as well when the folder
// cannot be opened or its file system does not sync folders (some shared and network file
// systems refuse: EINVAL and kin), where nothing more than the file's own sync can be had
// (SQLite takes both so for the folder of a journal it makes; the log says so once). A sync
// that fails is tried twice more, a moment apart. Otherwise the cause the system gave
// (errno): the change may be lost at a power cut.
int SyncFolderOf(const QByteArray& file);

// Puts a layer over SQLite's file system layer, made the default for every connection the
// process opens afterwards: it passes every call on, and when SQLite asks for a removal
// with its folder synced (the journal at the end of a commit, synchronous=EXTRA) it
// removes the file and syncs the folder with SyncFolderOf. A folder its file system does
// not sync fails no commit, as SQLite's own layer would (SQLITE_IOERR_DIR_FSYNC after the
// work is committed); a failing disk does, with its cause. Once per process: a later call
// changes nothing, so a layer put over this one afterwards (a benchmark's clock) stays the
// default.
void UseForSqlite();

// Tests stand in for the file system: `sync` is called with the open folder instead of
// fsync and answers 0 or an errno. An empty function puts the real sync back.
void SetFolderSyncForTests(std::function<int(int folderFd)> sync);

} // namespace FolderSync
