// Tells whether another copy of the program already runs on the same data. Two exclusive locks
// are held: one on a file in the user's own data folder ($XDG_DATA_HOME, else $XDG_RUNTIME_DIR),
// where the user's recorder store lives, and one on a file in the program folder, where the
// projects, the upload queue and the saved login of every user of the machine live. A start
// that finds either taken is the second one. The system drops the locks when the process ends,
// however it ends, so a crash never blocks later starts.
#pragma once

#include <QString>

class RVNUniqueAppInstance
{
public:
    explicit RVNUniqueAppInstance(const QString &key);
    ~RVNUniqueAppInstance();
    RVNUniqueAppInstance(const RVNUniqueAppInstance &) = delete;
    RVNUniqueAppInstance &operator=(const RVNUniqueAppInstance &) = delete;

    // Whether another living instance held either lock when this object was built. A lock a
    // living instance holds counts as held whatever stands at its name now (a second name, a lost
    // write bit, another owner). A link, a FIFO, a folder, a file with a second name or (for the
    // user's lock) another account's file at a lock's name that no instance holds is removed and
    // the lock made anew where only the user could have put it (a folder with things in it is
    // locked in the lock's place), and is never locked nor changed elsewhere
    // (platform::takeLockFile). A lock that cannot be taken (its file cannot be made, something
    // at its name in a folder others share, or the file system has no locks) counts as free and
    // is logged as a warning ("Unable to create single instance: ...") naming its folder.
    bool isRunning() const { return m_running; }

    // The user's lock file for the key.
    static QString lockFilePath(const QString &key);
    // The program folder's lock file for the key.
    static QString programLockFilePath(const QString &key);

private:
    bool m_running = false;
    int m_userFd = -1;
    int m_programFd = -1;
};
