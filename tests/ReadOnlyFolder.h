// A folder that its mode closes to writing while this lives, as an ordinary user meets one (no
// mount rights needed); it gets its mode back when this goes. Root writes past a folder's mode,
// so a run as root closes the folder by a read-only mount instead (modeStops() tells which):
//     std::optional<ReadOnlyFolder> closed;
//     if (ReadOnlyFolder::modeStops())
//         QVERIFY(closed.emplace(folder).isSet());
//     else if (/* the mount */)
//         QSKIP("a read-only folder needs mount rights");
#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    // Whether a folder's mode stops the account running the test: not root's.
    static bool modeStops() { return ::geteuid() != 0; }

    explicit ReadOnlyFolder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        struct stat info;
        if (::stat(m_path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return;
        m_mode = info.st_mode & 07777;
        m_set = ::chmod(m_path.constData(), m_mode & ~mode_t(0222)) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_set)
            ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool isSet() const { return m_set; }

private:
    const QByteArray m_path;
    mode_t m_mode = 0;
    bool m_set = false;
};
