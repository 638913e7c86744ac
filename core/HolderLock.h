#pragma once
#include <QString>
#include <QtGlobal>

// Which programs sharing the data file still run. A program that holds something open in
// the data file (the number of the sale on its till, of an order being entered) marks it
// with its holder number: the number of a byte of the file beside the data file
// ("<data file>-holders") on which this program holds a lock. The system lets go of such
// a lock when the program ends in any way (closed, killed, its workstation switched off),
// so another program tests the byte to know whether the holder still runs. These are the
// locks SQLite itself shares the data file with, so they reach every workstation that
// can share the file at all.
namespace HolderLock {
// This program's holder number on the data file of the shared connection, locked on first
// use (again after the connection moves to another file, and in a child process made by
// fork, which inherits no lock). 0 when no lock can be had there (the file beside the
// data file cannot be made, the file system has no locks): whatever is held under 0 is
// never taken for left over.
qint64 Mine();
// Whether the holder still runs: true for this program's own number, for 0 and whenever
// the byte cannot be tested, so that nothing is taken for left over on a doubt.
bool Running(qint64 holder);
// The file whose bytes are locked, for the data file at `dataFile`.
QString LockFileOf(const QString& dataFile);
} // namespace HolderLock
