#pragma once
#include "core/DbTypes.h"

#include <QList>
#include <QVariantList>

#include <functional>
#include <memory>

class QObject;

// A read run beside the window thread's own work. A statement whose rows the caller needs a
// little later (a list's counts, while the list's first page is read) runs on a thread and a
// read-only connection of the reader's own, opened on the data file of the program's
// connection, so that the two reads take the time of the longer one, not of both.
//
// The reader sees the file as last committed. While the program's connection is inside a
// transaction the statement runs at once on that connection instead, so that it sees the
// transaction's own writes. A failure is reported where the rows are taken, as DbError,
// exactly as the statement would have failed on the program's connection.
//
// The reader's connection follows the program's: another data file (or the same file opened
// again, after a restore) is opened afresh; FreeDBMgr closes it.
class AsideRead {
public:
    // Starts the statement (or runs it at once, inside a transaction).
    explicit AsideRead(const SqlFragment& statement);
    // Waits for the statement when its rows were never taken.
    ~AsideRead();
    AsideRead(const AsideRead&) = delete;
    AsideRead& operator=(const AsideRead&) = delete;

    // The rows read, each the values of its columns; waits for them. Throws DbError.
    QList<QVariantList> Rows();
    // Runs `done` on the thread of `context`, from its event loop, once the rows can be
    // taken without waiting (read or failed); never once `context` is gone.
    void WhenRead(QObject* context, std::function<void()> done);

    // Closes the reader's connection and ends its thread (the next read starts them again).
    static void Close();

    struct Job;

private:
    std::shared_ptr<Job> m_job;
};
