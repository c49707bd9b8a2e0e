// Tells whether another copy of the program already runs, by a named shared-memory segment that
// the first instance creates and holds for its lifetime. A crashed or killed instance cannot
// block later starts: liveness is decided by a lock file of the same key that the system frees
// with its process, and a segment left behind by a dead instance is cleared.
#pragma once

#include <QLockFile>
#include <QSharedMemory>
#include <QString>

class RVNUniqueAppInstance
{
public:
    explicit RVNUniqueAppInstance(const QString &key);
    RVNUniqueAppInstance(const RVNUniqueAppInstance &) = delete;
    RVNUniqueAppInstance &operator=(const RVNUniqueAppInstance &) = delete;

    // Whether another living instance held the key when this object was built.
    bool isRunning() const { return m_running; }

private:
    bool m_running = false;
    QString m_key;
    QLockFile m_lock;
    QSharedMemory m_segment;
};
