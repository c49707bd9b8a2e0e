#include "StandardStreams.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct StandardStream
{
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// What 0, 1 and 2 were at the first claim. Written once before main, read after forks only.
StandardStream s_standardStreams[3];
bool s_standardStreamsRecorded = false;

// /dev/null at fd, which is closed or to be replaced; the descriptor it then holds has no
// close-on-exec.
void putNullOn(int fd)
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        // Better closed than the program's own file.
        ::close(fd);
        return;
    }
    if (null != fd) {
        while (::dup2(null, fd) < 0 && errno == EINTR) { }
        ::close(null);
    }
}

bool isStandardStreamOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) >= 0 || errno != EBADF;
}

// Before any static initialiser of the program's own (priority 101 runs first among them): a
// file one of them opens must not become standard output.
__attribute__((constructor(101))) void claimStandardStreamsAtStart()
{
    platform::claimStandardStreams();
}

} // namespace

void platform::claimStandardStreams()
{
    // In order: a closed 0 takes the first /dev/null, so none lands above a closed one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (!isStandardStreamOpen(fd))
            putNullOn(fd);
    }
    if (s_standardStreamsRecorded)
        return;
    s_standardStreamsRecorded = true;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info;
        if (::fstat(fd, &info) == 0)
            s_standardStreams[fd] = {true, info.st_dev, info.st_ino};
    }
}

void platform::settleStandardStreamsForExec()
{
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info;
        const StandardStream &own = s_standardStreams[fd];
        if (::fstat(fd, &info) != 0 || !own.known || info.st_dev != own.device || info.st_ino != own.inode)
            putNullOn(fd);
        else
            ::fcntl(fd, F_SETFD, 0);
    }
}
