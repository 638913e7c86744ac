#pragma once
// A program on another workstation that holds something open in the data file: a child
// process that locks the data file (reached by `dataFile`, which may be a link to it) as
// a running program does (core/HolderLock.h): the byte every program read-locks and its
// holder's own byte, until it is killed (kill -9).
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
            const int fd = open(QFile::encodeName(dataFile).constData(), O_RDWR);
            auto lock = [fd](short type, qint64 at) {
                struct flock fl = {};
                fl.l_type = type;
                fl.l_whence = SEEK_SET;
                fl.l_start = off_t(at);
                fl.l_len = 1;
                return fcntl(fd, F_OFD_SETLK, &fl) == 0;
            };
            // Holder 0: a program that could take no byte of its own.
            const char ok = fd >= 0 && lock(F_RDLCK, HolderLock::ByteOf(0))
                    && (holder == 0 || lock(F_WRLCK, HolderLock::ByteOf(holder)))
                ? 'L'
                : 'F';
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
