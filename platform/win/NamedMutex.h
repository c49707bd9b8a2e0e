// Named mutexes shared by every process of the user: a lock file per name in a per-user folder
// ($XDG_RUNTIME_DIR, else the temporary folder with the user id in its name). A name exists while
// some live process holds it; a process that ends, however it ends, lets go of its names. No Qt.
#pragma once

#include <string>

namespace platform {

class NamedMutex
{
public:
    NamedMutex() = default;
    ~NamedMutex() { release(); }
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Holds `name` (several holders may share it); false for a refused name (empty, over 260
    // characters, or holding "\") or when the lock file cannot be made.
    bool create(const std::wstring &name);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // True while some process holds `name`; the text is compared exactly.
    static bool exists(const std::wstring &name);
    // The lock file of `name`; empty for a refused name.
    static std::string lockFilePath(const std::wstring &name);

private:
    int m_fd = -1;
};

} // namespace platform
