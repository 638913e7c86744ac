/*
 * Forks a child that opens its own connection to the data file, adds a die_now() SQL function that
 * ends the process at once, and runs the work there. The parent waits for the child and returns
 * its exit code.
 */
#include "support/DyingChild.h"

#include "core/DBMgr.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void DieNow(sqlite3_context*, int, sqlite3_value**) { _exit(kDiedExitCode); }
} // namespace

int RunInDyingChild(const QString& dataFile, const std::function<void()>& work)
{
    FreeDBMgr(); // the child opens its own connection
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        QSqlDatabase db = DBMgr::OpenDataFile(dataFile);
        if (!SetDBConnection(db))
            _exit(2);
        const QVariant h = db.driver()->handle();
        // The driver's handle variant holds the sqlite3 pointer; when it is invalid the child
        // exits with 3.
        sqlite3* handle = h.isValid() ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
        if (!handle || sqlite3_create_function(handle, "die_now", 0, SQLITE_UTF8, nullptr, DieNow, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        try {
            work();
        } catch (...) {
            _exit(4);
        }
        _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
