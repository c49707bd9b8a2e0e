#include "ProcessStart.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

platform::DetachedStartHandler &startHandler()
{
    static platform::DetachedStartHandler h;
    return h;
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
            // The program starts as from a shell: no signal blocked, a broken pipe ends it.
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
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
