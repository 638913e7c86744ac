#pragma once
#include <QFile>
#include <QString>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Another process holding a shared lock (flock) on a folder, as a program that reads the
// folder may (only read access is needed), until it is released or `seconds` have passed.
// The child keeps none of this process's files open, so it holds no lock of the test's.
class FolderLockHolder {
public:
    explicit FolderLockHolder(const QString& folder, int seconds = 60)
    {
        const QByteArray path = QFile::encodeName(folder);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int tell = ready[1];
            ::close_range(tell + 1, ~0U, 0);
            if (tell > 3)
                ::close_range(3, tell - 1, 0);
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
            const char held = fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? 1 : 0;
            [[maybe_unused]] const ssize_t told = ::write(tell, &held, 1);
            ::sleep(unsigned(seconds));
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 0;
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~FolderLockHolder() { Release(); }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;

    bool Held() const { return m_held; }
    void Release()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};
