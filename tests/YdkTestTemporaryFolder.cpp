// Linked into every test: with YDK_TEST_TMPDIR_ROOT set, the test's temporary folder (TMPDIR,
// which ctest points at tmp_<test> in the build) moves below that folder under the same name,
// and the shared documents folder with it where it was the same. A run as an ordinary user
// (scripts/test-as-user) so puts it below a folder root made in the shared temporary folder, as
// a user's files often lie. Made before main, while the test has no thread and nothing has read
// the variables yet.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {
struct MovedTemporaryFolder
{
    MovedTemporaryFolder()
    {
        const char *root = std::getenv("YDK_TEST_TMPDIR_ROOT");
        const char *current = std::getenv("TMPDIR");
        if (!root || !*root || !current || !*current)
            return;
        std::string name = current;
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        name = name.substr(name.rfind('/') + 1);
        const std::string moved = std::string(root) + '/' + name;
        struct stat info;
        if (::mkdir(moved.c_str(), 0700) != 0
            && !(errno == EEXIST && ::stat(moved.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
            // The run asked for it: a test in the build's folder instead would prove nothing.
            std::fprintf(
                stderr, "cannot make the test's temporary folder %s: %s\n", moved.c_str(), std::strerror(errno));
            std::_Exit(1);
        }
        const char *documents = std::getenv("YDK_COMMON_DOCUMENTS_DIR");
        if (documents && std::strcmp(documents, current) == 0)
            ::setenv("YDK_COMMON_DOCUMENTS_DIR", moved.c_str(), 1);
        ::setenv("TMPDIR", moved.c_str(), 1);
    }
};

const MovedTemporaryFolder movedTemporaryFolder;
} // namespace
