#pragma once
// A program on another workstation that holds something open in the data file: a child
// process holding its lock byte of the data file's lock file (core/HolderLock.h), as a
// running program does, until it is killed (kill -9).
#include "core/HolderLock.h"

#include <QFile>
#include <QString>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class HolderElsewhere {
public:
    HolderElsewhere(const QString& dataFile, qint64 holder) : m_holder(holder)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            const int fd = open(QFile::encodeName(HolderLock::LockFileOf(dataFile)).constData(), O_RDWR | O_CREAT, 0666);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = off_t(holder);
            fl.l_len = 1;
            const char ok = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 'L' : 'F';
            if (write(ready[1], &ok, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char ok = 0;
        m_locked = m_pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 'L';
        close(ready[0]);
    }
    ~HolderElsewhere() { Kill(); }
    HolderElsewhere(const HolderElsewhere&) = delete;
    HolderElsewhere& operator=(const HolderElsewhere&) = delete;

    qint64 Holder() const { return m_holder; }
    bool Locked() const { return m_locked; }
    // The program ends as a killed one does.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

private:
    qint64 m_holder;
    pid_t m_pid = 0;
    bool m_locked = false;
};
