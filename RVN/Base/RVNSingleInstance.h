// Tells whether another copy of the program already runs for the same user and data folder. The
// first instance holds an exclusive lock on a file in the user's own data folder
// ($XDG_DATA_HOME, else $XDG_RUNTIME_DIR). The system drops the lock when the process ends, however it
// ends, so a crash never blocks later starts; other users and another TMPDIR do not share it.
#pragma once

#include <QString>

class RVNUniqueAppInstance
{
public:
    explicit RVNUniqueAppInstance(const QString &key);
    ~RVNUniqueAppInstance();
    RVNUniqueAppInstance(const RVNUniqueAppInstance &) = delete;
    RVNUniqueAppInstance &operator=(const RVNUniqueAppInstance &) = delete;

    // Whether another living instance held the key when this object was built. A lock file
    // that cannot be made is logged ("Unable to create single instance.") and counts as alone.
    bool isRunning() const { return m_running; }

    // The lock file for the key.
    static QString lockFilePath(const QString &key);

private:
    bool m_running = false;
    int m_fd = -1;
};
