// The end and the words of a child process a test forked, awaited with a ceiling: a child that
// hangs (on a lock another thread of the test held at the fork, or waiting for what never comes)
// is killed, and its test fails at once instead of at the test's own ceiling. A child forked from
// a test, which has threads of its own (QtTest's watchdog, the program's), does only what is safe
// after a fork: system calls on what was prepared before it, or starting a program.
#pragma once

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace forkedchild {

// A ceiling for a hang: what the children do takes milliseconds.
constexpr int kCeilingMs = 60000;

// True with the child's status once it ended; false when it cannot be waited for or was still
// running at the ceiling (it is killed then).
inline bool ended(pid_t child, int *status)
{
    const QDeadlineTimer deadline(kCeilingMs);
    for (;;) {
        const pid_t got = ::waitpid(child, status, WNOHANG);
        if (got == child)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, status, 0);
            return false;
        }
        ::usleep(2000);
    }
}

// Reads what the child writes into fd until size bytes came or the child closed its end: the
// count read; -1 on an error or when nothing more came by the ceiling (child is killed then).
inline ssize_t readFrom(pid_t child, int fd, char *buffer, size_t size)
{
    const QDeadlineTimer deadline(kCeilingMs);
    size_t got = 0;
    while (got < size) {
        pollfd ready {fd, POLLIN, 0};
        const int seen = ::poll(&ready, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (seen < 0 && errno != EINTR)
            return -1;
        if (seen <= 0) {
            if (!deadline.hasExpired())
                continue;
            ::kill(child, SIGKILL);
            return -1;
        }
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

} // namespace forkedchild
