// A started program that says what it was given as standard input, output and error: at its
// start it writes what its descriptors 0, 1 and 2 lead to ("/dev/null", "pipe:[…]", a file's
// path, "closed") into the file named by its own path and ".streams", one line each ("0 …"),
// and the numbers of all its open descriptors ("fds 0 1 2"), then ends. It claims nothing
// itself: what it reports is what its start gave it. Whatever arguments it is given are left alone, so it can stand in
// for a program started with its own command line (the updater, an installer).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <unistd.h>

int main(int, char **argv)
{
    // Read before anything is opened: a file of its own could take a closed number.
    std::string text;
    for (int fd = 0; fd <= 2; ++fd) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        text += std::to_string(fd) + ' ' + (length > 0 ? std::string(target, std::size_t(length)) : "closed") + '\n';
    }
    text += "fds";
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        while (dirent *entry = ::readdir(fds)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(fds))
                text += ' ' + std::string(entry->d_name);
        }
        ::closedir(fds);
    }
    text += '\n';
    const std::string report = std::string(argv[0]) + ".streams";
    const std::string part = report + ".part";
    std::FILE *out = std::fopen(part.c_str(), "we");
    if (!out)
        return 1;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written)
        return 1;
    return std::rename(part.c_str(), report.c_str()) == 0 ? 0 : 1;
}
