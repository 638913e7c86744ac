#pragma once
// A second account of the computer, for tests that run as root and work on the data file
// as another account would.
#include <QFile>
#include <QString>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr uid_t kOtherAccount = 65534;

// This process becomes the other account (user and group), for good: call it in a child.
inline bool BecomeOtherAccount()
{
    return setgroups(0, nullptr) == 0 && setgid(kOtherAccount) == 0 && setuid(kOtherAccount) == 0;
}

// Whether the other account can read `path`. A temporary folder closed to other accounts
// (a TMPDIR of mode 0700) keeps it out of everything below it, whatever the modes a test
// gives there; such a test cannot run and is skipped, not failed.
inline bool OtherAccountReads(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(BecomeOtherAccount() && access(name.constData(), R_OK) == 0 ? 0 : 1);
    int status = -1;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
