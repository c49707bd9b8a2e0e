// A project's Edit folder that refuses table files while its upload queue (Edit/Cache) still takes
// them, as a user meets it: the folder made read-only (the queue keeps its own rights), or the
// disk under the folder full (the queue on another disk). For an ordinary user the folder's mode
// closes it; root, whom no mode stops, and the full disk need a mount, and mounting needs mount
// rights (CI runs as root); without them isSet() is false and the row skips:
//     EditFolderObstacle obstacle(EditFolderObstacle::ReadOnly, project->editPath(), project->cachePath());
//     if (!obstacle.isSet())
//         QSKIP("an unwritable Edit folder needs mount rights");
#pragma once

#include "ReadOnlyFolder.h"
#include "SmallFileSystem.h"
#include "TemporaryFolderAt.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class EditFolderObstacle
{
public:
    enum Kind {
        None, // a working folder
        ReadOnly,
        DiskFull,
    };

    EditFolderObstacle(Kind kind, const QString &editFolder, const QString &cacheFolder)
        : m_edit(QDir::cleanPath(editFolder))
        , m_cache(QDir::cleanPath(cacheFolder))
    {
        if (kind == None) {
            m_set = true;
            return;
        }
        if (kind == ReadOnly && ReadOnlyFolder::modeStops()) {
            m_closed = std::make_unique<ReadOnlyFolder>(m_edit);
            m_set = m_closed->isSet();
            return;
        }
        if (kind == ReadOnly) {
            m_set = mount({QStringLiteral("--bind"), m_edit, m_edit}, m_edit)
                && mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), m_edit}, QString())
                && mount({QStringLiteral("--bind"), m_cache, m_cache}, m_cache)
                && mount({QStringLiteral("-o"), QStringLiteral("remount,rw,bind"), m_cache}, QString());
            return;
        }
        // The Edit folder's files move onto a small disk mounted over it; the queue's files onto
        // a folder of the big disk mounted over its Cache.
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(m_edit).entryList(QDir::Files)) {
            QFile file(m_edit + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
        m_disk = std::make_unique<SmallFileSystem>(SmallFileSystem::Empty, files);
        if (!m_disk->isMounted() || !QDir(m_disk->path()).mkdir(QStringLiteral("Cache")) || !m_queue.isValid())
            return;
        for (const QString &name : QDir(m_cache).entryList(QDir::Files))
            QFile::copy(m_cache + QLatin1Char('/') + name, m_queue.filePath(name));
        m_set = mount({QStringLiteral("--bind"), m_disk->path(), m_edit}, m_edit)
            && mount({QStringLiteral("--bind"), m_queue.path(), m_cache}, m_cache) && m_disk->fill();
    }
    ~EditFolderObstacle() { remove(); }
    EditFolderObstacle(const EditFolderObstacle &) = delete;
    EditFolderObstacle &operator=(const EditFolderObstacle &) = delete;

    bool isSet() const { return m_set; }

    // The folder works again. The queue's files written meanwhile are in the real queue after.
    void remove()
    {
        m_closed.reset();
        for (const QString &point : qAsConst(m_mounted))
            QProcess::execute(QStringLiteral("umount"), {point});
        m_mounted.clear();
        if (m_disk) {
            for (const QString &name : QDir(m_cache).entryList(QDir::Files))
                QFile::remove(m_cache + QLatin1Char('/') + name);
            for (const QString &name : QDir(m_queue.path()).entryList(QDir::Files))
                QFile::copy(m_queue.filePath(name), m_cache + QLatin1Char('/') + name);
            m_disk.reset();
        }
    }

private:
    bool mount(const QStringList &args, const QString &point)
    {
        if (QProcess::execute(QStringLiteral("mount"), args) != 0)
            return false;
        if (!point.isEmpty())
            m_mounted.prepend(point);
        return true;
    }

    const QString m_edit;
    const QString m_cache;
    std::unique_ptr<SmallFileSystem> m_disk;
    std::unique_ptr<ReadOnlyFolder> m_closed;
    QTemporaryDir m_queue;
    QStringList m_mounted;
    bool m_set = false;
};

// The save's temporary folder on a full small disk while this lives; without mount rights
// isSet() is false.
class FullTemporaryFolder
{
public:
    FullTemporaryFolder()
        : m_disk(SmallFileSystem::Full)
    {
        if (m_disk.isMounted())
            m_at.emplace(m_disk.path());
    }

    bool isSet() const { return m_at.has_value(); }
    SmallFileSystem &disk() { return m_disk; }

private:
    SmallFileSystem m_disk;
    std::optional<TemporaryFolderAt> m_at; // goes first: TMPDIR is back before the disk is
};

// What a failed save tells below its question, by cause; %1: the folder.
namespace savecause {
inline const QString kDiskFull = QStringLiteral("空间不足：文件夹 %1 所在的磁盘已满\n请清理该磁盘的空间后再保存。");
inline const QString kReadOnly
    = QStringLiteral("不能写入：文件夹 %1 只读或没有写入权限\n请取得该文件夹的写入权限后再保存。");
inline const QString kHeld
    = QStringLiteral("文件被占用：文件夹 %1 中的文件正被系统或其他程序占用\n请关闭占用该文件的程序后再保存。");
} // namespace savecause
