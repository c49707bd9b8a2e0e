#include "YDKSaveTempFile.h"

#include "FileSync.h"
#include "PrivateFolder.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryFile>

#include <cerrno>

namespace {

const QString kFolderPrefix = QStringLiteral("ydk-save");

} // namespace

YDKSaveTempFile::YDKSaveTempFile(int attempt)
{
    errno = 0;
    const QString dir = folder();
    if (dir.isEmpty()) {
        m_errorNumber = errno;
        m_folderTried = QDir::tempPath();
        return;
    }
    m_folderTried = dir;
    // The atomic writer's temporary-name pattern, so the clean-up knows these files as well.
    auto file = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/.ydksave%1.ydk-part-XXXXXX").arg(attempt));
    if (!file->open()) {
        m_errorNumber = errno;
        qWarning("Cannot create a save file in %s: %s", qUtf8Printable(dir), qUtf8Printable(file->errorString()));
        return;
    }
    platform::markBeingWritten(file->handle());
    // Qt may open the file without a name and link it at the first ask: named now, so the
    // file is in its folder from the start, whoever lists it first.
    file->fileName();
    m_file = std::move(file);
}

YDKSaveTempFile::~YDKSaveTempFile() = default;

QString YDKSaveTempFile::path() const
{
    return m_file ? m_file->fileName() : QString();
}

QString YDKSaveTempFile::folder()
{
    // Kept for the run, so a taken fixed name costs one spare folder, not one per save; checked
    // again at each use in case it was removed or changed meanwhile.
    static QMutex mutex;
    static QString current, base;
    QMutexLocker lock(&mutex);
    if (current.isEmpty() || base != QDir::tempPath() || !platform::isPrivateFolder(current)) {
        base = QDir::tempPath();
        current = platform::privateTempFolder(kFolderPrefix);
    }
    return current;
}

int YDKSaveTempFile::removeLeftovers()
{
    int removed = 0;
    for (const QString &path : platform::privateTempFolders(kFolderPrefix)) {
        const QDir dir(path);
        // Everything in these folders is a save's: the control's own half-written files too.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString file = dir.filePath(name);
            if (!platform::isBeingWritten(file) && QFile::remove(file))
                ++removed;
        }
        // Spare folders of earlier runs go; the one in use stays.
        if (path != folder())
            dir.rmdir(path);
    }
    return removed;
}
