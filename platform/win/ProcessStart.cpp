#include "ProcessStart.h"

#include "StandardStreams.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

platform::DetachedStartHandler &startHandler()
{
    static platform::DetachedStartHandler h;
    return h;
}

// The started program begins as from a login shell, owing nothing to the program that started
// it: standard input, output and error only, each the starter's own or /dev/null (a file, socket
// or pipe the starter opened at one of those numbers, or one closed at the call, would become
// the program's input or output), every signal at its default and none blocked. Without this it
// would hold the starter's files, sockets and locks open for as long as it runs, and ignore the
// hang-up and interrupts the starter chose to ignore. Only calls that are safe after a fork.
void startClean(int keep, int openLimit)
{
    platform::settleStandardStreamsForExec();
    // keep, the report pipe, closes at the exec itself.
#ifdef SYS_close_range
    const bool ranged = keep < 3 ? ::syscall(SYS_close_range, 3U, ~0U, 0U) == 0
                                 : ((keep == 3 || ::syscall(SYS_close_range, 3U, unsigned(keep - 1), 0U) == 0)
                                     && ::syscall(SYS_close_range, unsigned(keep + 1), ~0U, 0U) == 0);
#else
    const bool ranged = false;
#endif
    if (!ranged) {
        for (int fd = 3; fd < openLimit; ++fd) {
            if (fd != keep)
                ::close(fd);
        }
    }
    struct sigaction standard;
    std::memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &standard, nullptr);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts the program as a grandchild in a session of its own, so it outlives the caller and
// leaves no child to reap; 0 when it runs, else the errno of its exec (or of a fork). The exec's
// own answer says why a program did not start: a file system that forbids running programs,
// an interpreter that is missing, a file of a format this system does not run.
int spawnDetached(const QByteArray &program, const QList<QByteArray> &arguments)
{
    // Everything the children use is made before the fork: they call the system alone.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    // A caller whose standard input, output or error is closed would get the pipe there: the
    // program would find it closed at its exec instead of on /dev/null, and its first file in
    // its place.
    for (int &end : report) {
        if (end > 2)
            continue;
        const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
        const int error = errno;
        ::close(end);
        end = moved;
        if (moved < 0) {
            ::close(report[0] == moved ? report[1] : report[0]);
            return error;
        }
    }
    rlimit limit {};
    const int openLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        ? int(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
        : 1 << 16;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            startClean(report[1], openLimit);
            ::execv(argv[0], argv.data());
        }
        if (grandchild <= 0) {
            const int error = errno;
            while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) { }
        }
        ::_exit(grandchild > 0 ? 0 : 127);
    }
    ::close(report[1]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    // The write end closes with the exec that succeeds: nothing to read then.
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) { }
    ::close(report[0]);
    return got == ssize_t(sizeof error) ? error : 0;
}

} // namespace

bool platform::startDetached(const QString &program, const QStringList &arguments, int *error)
{
    if (error)
        *error = 0;
    if (startHandler())
        return startHandler()(program, arguments);
    // A bare name is not looked up in PATH: callers always name a file.
    QList<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.append(argument.toLocal8Bit());
    const int failed = program.isEmpty() ? ENOENT : spawnDetached(QFile::encodeName(program), encoded);
    if (error)
        *error = failed;
    return failed == 0;
}

void platform::setDetachedStartHandler(DetachedStartHandler handler)
{
    startHandler() = std::move(handler);
}
