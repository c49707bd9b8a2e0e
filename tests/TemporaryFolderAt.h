// TMPDIR pointed at a folder of the test's choosing (one with no room, say) while this lives, and
// set back as it was, or unset if it was unset, when it goes or restore() is called:
//     TemporaryFolderAt temporary(disk.path());
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const QString &folder)
        : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderAt() { restore(); }
    TemporaryFolderAt(const TemporaryFolderAt &) = delete;
    TemporaryFolderAt &operator=(const TemporaryFolderAt &) = delete;

    // The program's own temporary folder again, before the test ends (once there is room).
    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        if (m_old.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }

private:
    const QByteArray m_old;
    bool m_restored = false;
};
