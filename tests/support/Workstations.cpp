/*
 * Forks one child per workstation, holds every child at a shared start pipe, and then releases
 * them all at once. It collects the ints each child wrote to its own pipe and checks that every
 * child exited with 0. Put is how a child writes those ints.
 */
#include "support/Workstations.h"

#include "core/AppError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

#include <sys/wait.h>
#include <unistd.h>

std::vector<std::vector<int>> RunWorkstations(int count, const std::function<int(int index, int out)>& body)
{
    int go[2];
    EXPECT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    std::vector<int> readEnds;
    for (int p = 0; p < count; ++p) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            close(go[1]);
            char c = 0;
            // Each child blocks on the start pipe until the parent closes both ends and the read
            // returns end of file. A failed read ends the child with status 4.
            int status = read(go[0], &c, 1) < 0 ? 4 : 0;
            if (status == 0) {
                try {
                    // The child's exit status is the body's return value, 3 for an AppError, or 5
                    // for any other std::exception.
                    status = body(p, fds[1]);
                } catch (const AppError& e) {
                    std::fprintf(stderr, "workstation %d: %s | %s\n", p, e.UserText().toUtf8().constData(),
                                 e.Detail().toUtf8().constData());
                    status = 3;
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "workstation %d: %s\n", p, e.what());
                    status = 5;
                }
            }
            close(fds[1]);
            // Ends with _exit so the child never goes back to the test runner after its work.
            _exit(status);
        }
        // The parent closes its copy of the write end so that the read loop gets end of file once
        // the child closes its own.
        close(fds[1]);
        pids.push_back(pid);
        readEnds.push_back(fds[0]);
    }
    close(go[0]);
    close(go[1]); // end of file at the start line: every child goes
    std::vector<std::vector<int>> results(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p) {
        int n = 0;
        // Reads whole ints until end of file, so a trailing partial int is dropped.
        while (read(readEnds[size_t(p)], &n, sizeof n) == sizeof n)
            results[size_t(p)].push_back(n);
        close(readEnds[size_t(p)]);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    return results;
}

void Put(int fd, int n)
{
    if (write(fd, &n, sizeof n) != sizeof n)
        _exit(6);
}

