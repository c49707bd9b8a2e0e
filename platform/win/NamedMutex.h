// Named mutexes shared by every process of the user: a lock file per name in a folder of the
// user's own that no other account can write or replace ($XDG_RUNTIME_DIR when it is the user's
// own and closed, else the user's data folder). A name exists while some live process of the user
// holds it; a process that ends, however it ends, lets go of its names. No Qt.
//
// A lock lives in its file: when $XDG_RUNTIME_DIR is removed while a process holds a name (the
// end of the user's last session removes it, a clean-up may), later starts make the folder and
// the lock file anew and cannot see that process, which runs on: exists() is false for its names
// and a second copy (a second updater) takes them too.
#pragma once

#include <string>
#include <vector>

namespace platform {

// A folder the named locks were tried in, and why no lock could be had there.
struct LockFolderAttempt
{
    enum class Place { Runtime, Data, Temporary };
    enum class Cause {
        NotSet, // the variables that name it are not set
        Missing, // it, or a folder on its path, does not exist
        NotUsersOwn, // not a folder of the user's own closed to others
        Full, // its disk has no room (or no file entry) left
        Unwritable, // the user may not write it, or its disk is read-only
        SomethingAtName, // something else stands at the lock's name and was left there
        Other,
    };
    Place place;
    std::string folder; // the folder tried (empty with NotSet)
    std::string at; // where the cause stands: the folder, or the lock's name
    Cause cause;
    int error; // the errno met
};

class NamedMutex
{
public:
    NamedMutex() = default;
    ~NamedMutex() { release(); }
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Holds `name` (several holders may share it); false for a refused name (empty, over 260
    // characters, or holding "\") or when the lock file cannot be made. Anything but a regular
    // file of the user's own with one name at the lock's name (a link, a FIFO, a second name of a
    // file) is never opened: when no start holds it, it is removed and the lock file made anew,
    // and a lock whose name changed meanwhile is taken anew (platform::takeLockFile). A lock
    // folder removed meanwhile is found again, made anew.
    bool create(const std::wstring &name);
    // After a create() that failed: the folders tried, in order, each with what was met there.
    const std::vector<LockFolderAttempt> &attempts() const { return m_attempts; }
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // True while some process holds `name`, by create()'s rule: whatever stands at the lock's
    // name and is held counts (platform::isLockHeld); the text is compared exactly, and it is
    // looked at without waiting.
    static bool exists(const std::wstring &name);
    // The lock file of `name`; empty for a refused name or when no folder of the user's own could
    // be had.
    static std::string lockFilePath(const std::wstring &name);
    // The folder of the lock files (made when missing); empty when none could be had.
    static std::string lockFolder();

private:
    int m_fd = -1;
    std::vector<LockFolderAttempt> m_attempts;
};

} // namespace platform
