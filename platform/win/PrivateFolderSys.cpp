/*
 * Finds or makes a folder closed to other users by trying the fixed name, then an earlier suffixed
 * folder, then a new one. An existing folder is reused only after isPrivateFolder accepts it.
 */
#include "PrivateFolderSys.h"

#include "SystemFolders.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isPrivateFolder(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    // lstat describes a link itself, so a link fails S_ISDIR even when it leads to a private
    // folder.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string privateFolder(const std::string &parent, const std::string &name)
{
    const std::string fixed = parent + '/' + name;
    if (::mkdir(fixed.c_str(), S_IRWXU) == 0 || (errno == EEXIST && isPrivateFolder(fixed)))
        return fixed;
    // The name is taken: one of ours made on an earlier such occasion keeps things together.
    const std::string prefix = name + '-';
    if (DIR *folder = ::opendir(parent.c_str())) {
        std::string found;
        while (const dirent *entry = ::readdir(folder)) {
            const std::string entryName = entry->d_name;
            // Exactly six characters must follow the prefix: for name "app-1000" the prefix has 9
            // characters, so only 15-character names such as "app-1000-a1B2c3" go on to the
            // ownership check.
            if (entryName.size() == prefix.size() + 6 && entryName.compare(0, prefix.size(), prefix) == 0
                && isPrivateFolder(parent + '/' + entryName)) {
                found = parent + '/' + entryName;
                break;
            }
        }
        ::closedir(folder);
        if (!found.empty())
            return found;
    }
    std::string unique = fixed + "-XXXXXX";
    // mkdtemp writes the chosen suffix into unique itself and makes the folder with mode 0700.
    if (::mkdtemp(&unique[0]))
        return unique;
    return std::string();
}

std::string userFolderName(const std::string &prefix)
{
    return prefix + "-" + std::to_string(::geteuid());
}

std::string privateTempFolder(const std::string &prefix)
{
    std::string temporary = temporaryFolder();
    temporary.pop_back(); // its trailing "/"
    return privateFolder(temporary, userFolderName(prefix));
}

} // namespace platform
