#pragma once
#include <QString>
#include <QtGlobal>

// Which programs sharing the data file still run. A program that holds something open in
// the data file (the number of the sale on its till, of an order being entered) marks it
// with its holder number: the number of a byte of the data file itself on which this
// program holds a lock (ByteOf). The system lets go of such a lock when the program ends
// in any way (closed, killed, its workstation switched off), so another program tests the
// byte to know whether the holder still runs.
//
// The locks are taken on the data file, as SQLite's own are, so every program that works
// on the file meets them whatever path reached it (a symlink, a hard link, a mapped share)
// and whichever account it runs as: whoever may write the file may lock it. They are
// locks of an open file description (Linux OFD locks) on a descriptor of this program's
// own, far above SQLite's lock bytes and any data: SQLite closing a descriptor of the file
// does not let go of them, and they never meet what SQLite locks.
//
// Besides its own byte every program keeps a read lock on the byte of holder 0 while it
// runs, so that another program can tell whether any program but itself runs: numbers
// held under 0 (by a program that could take no lock of its own) are left over once none
// does.
namespace HolderLock {
// This program's holder number on the data file of the shared connection, locked on first
// use (again after the connection moves to another file, and in a child process made by
// fork, which shares its parent's locks and takes its own). 0 when no lock of its own can
// be had there (the file system has no locks, the file can only be read).
qint64 Mine();
// Whether the holder still runs: true for this program's own number, and whenever the
// byte cannot be tested, so that nothing is taken for left over on a doubt. Holder 0 runs
// while this program holds under 0 itself or any other program runs on the file.
bool Running(qint64 holder);
// The byte of the data file that holder `holder` keeps locked while it runs (holders are
// drawn in [1, 2^31)); the byte of holder 0 is the one every program keeps read-locked.
qint64 ByteOf(qint64 holder);
} // namespace HolderLock
