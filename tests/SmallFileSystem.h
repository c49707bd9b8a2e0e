// A folder on a file system of its own, for the rows where the disk refuses a write: one filled
// to its last block, one mounted read-only, or one with no inode left. Mounting needs mount
// rights (CI runs as root); a row without them skips, saying so:
//     SmallFileSystem disk(SmallFileSystem::Full);
//     if (!disk.isMounted())
//         QSKIP("a small file system needs mount rights");
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SmallFileSystem
{
public:
    enum Kind {
        Full, // 64 KiB, every block taken by a filler file; new (empty) files can still be made
        ReadOnly, // 64 KiB, mounted read-only
        Empty, // 64 KiB, for the test to fill() once it has laid down what it needs
        NoInodes, // 64 KiB with no inode left: no new file or folder can be made
    };

    // files: name → bytes, laid down before the file system is filled or made read-only.
    // privateRoot: its top folder is the user's own and closed to others, as the print route
    // asks of its folder, rather than shared and sticky as a fresh tmpfs is.
    explicit SmallFileSystem(Kind kind, const QMap<QString, QByteArray> &files = {}, bool privateRoot = false)
    {
        const QString size = kind == NoInodes ? QStringLiteral("size=64k,nr_inodes=1") : QStringLiteral("size=64k");
        if (!m_dir.isValid()
            || QProcess::execute(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                       privateRoot ? size + QStringLiteral(",mode=0700") : size, QStringLiteral("tmpfs"), m_dir.path()})
                != 0)
            return;
        m_mounted = true;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(path(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) {
                unmount();
                return;
            }
        }
        if (kind == ReadOnly) {
            if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), path()})
                != 0)
                unmount();
            return;
        }
        if (kind == Full && !fill())
            unmount();
    }
    ~SmallFileSystem() { unmount(); }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + name;
    }
    // Takes every block left with a filler file; false if the filler cannot be made.
    bool fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
        // The last block, a byte at a time.
        while (filler.write("x", 1) == 1 && filler.flush()) { }
        return true;
    }
    // Room again on a full one: the filler goes.
    bool makeRoom() { return QFile::remove(fillerPath()); }
    // Writes again on a read-only one.
    bool makeWritable()
    {
        return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,rw"), path()})
            == 0;
    }
    // The file names in the folder, hidden ones too, but not the filler.
    QStringList names() const
    {
        QStringList found
            = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll(QStringLiteral(".filler"));
        return found;
    }
    // Those names, each with its file's bytes (none for what cannot be read).
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> found;
        for (const QString &name : names()) {
            QFile file(path(name));
            found.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return found;
    }

private:
    QString fillerPath() const { return path(QStringLiteral(".filler")); }
    void unmount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
        m_mounted = false;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
