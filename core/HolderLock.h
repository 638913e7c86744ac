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
// on the file meets them whatever path reached it (a symlink, a mapped share) and
// whichever account it runs as: whoever may write the file may lock it. (A file with a
// second name, a hard link, is never opened for work: DBMgr::OpenDataFile refuses it.) They are
// locks of an open file description (Linux OFD locks) on a descriptor of this program's
// own, far above SQLite's lock bytes and any data: SQLite closing a descriptor of the file
// does not let go of them, and they never meet what SQLite locks.
//
// Besides its own byte every program keeps a read lock on the byte of holder 0 while it
// runs, so that another program can tell whether any program but itself runs: numbers
// held under 0 are left over once none does.
//
// A program that can take no byte of its own (Mine() is 0) cannot show other programs
// that it runs: where it has no lock at all, they take whatever it holds for left over.
// So it holds nothing: it draws no order numbers (OrderDao::DrawOrderNumber refuses),
// and its till and its new orders are refused with NoLockText. Numbers held under 0 are
// only those that earlier versions drew so.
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
// Why a program without a lock of its own (Mine() 0) starts no sale or order, in the
// user's words; `what` names what is refused ("不能进行POS销售", "不能新建订单").
QString NoLockText(const QString& what);

// Tests: this process takes no lock on the data file from now on (its locks let go at
// once), as on a file system without locks, where no byte can be tested either; false
// takes them again at the next use.
void SetNoLocksForTests(bool noLocks);
} // namespace HolderLock
