/*
 * Replaces a file's content by way of a temporary file in the target's own folder, so the old
 * content stays in place until complete new bytes are ready. write() fills and syncs that file,
 * asks an optional hook, then renames it over the target. removeLeftovers() deletes such files
 * when an interrupted write left them behind. The two meet in the name pattern built from
 * kPartMarker and in the mark set on the open handle.
 */
#include "YDKAtomicFile.h"

#include "FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>

namespace YDKAtomicFile {

namespace {

// ".<target name>.ydk-part-XXXXXX": hidden, never ending in ".ydk", so folder listings of
// tables and the upload queue never take it for a table.
const QString kPartMarker = QStringLiteral(".ydk-part-");

std::function<bool(const QString &)> &beforeRenameHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

bool renameOver(const QString &from, const QString &to)
{
    // std::rename replaces an existing target in one step; QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

void setBeforeRenameHook(std::function<bool(const QString &)> hook)
{
    beforeRenameHook() = std::move(hook);
}

bool isTemporaryName(const QString &fileName)
{
    // For the target "a.ydk" a name such as ".a.ydk.ydk-part-QwErTy" matches; the last six
    // characters replace the XXXXXX of the template in write().
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+") + QRegularExpression::escape(kPartMarker) + QStringLiteral("[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

Result write(
    const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions, const RenameFunction &rename)
{
    const QFileInfo target(path);
    QTemporaryFile temp(
        target.absolutePath() + QLatin1String("/.") + target.fileName() + kPartMarker + QLatin1String("XXXXXX"));
    if (!temp.open()) {
        qWarning("Cannot create a file in %s: %s", qUtf8Printable(target.absolutePath()),
            qUtf8Printable(temp.errorString()));
        return Result::WriteFailed;
    }
    // Held until the handle closes, so a clean-up in another process leaves the file alone.
    platform::markBeingWritten(temp.handle());
    // The bytes must reach the disk before the rename, or a power loss could leave the target's
    // name on incomplete content.
    if (temp.write(bytes) != bytes.size() || !temp.flush() || !platform::syncFileHandle(temp.handle())) {
        qWarning("Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(temp.errorString()));
        return Result::WriteFailed;
    }
    // QTemporaryFile creates its file for the owner alone, so the wanted permissions are set
    // before it takes the target's name.
    temp.setPermissions(permissions);
    if (const auto &hook = beforeRenameHook()) {
        if (!hook(temp.fileName())) {
            // A refusing hook leaves the temporary file on disk, as a crash at this point would.
            temp.setAutoRemove(false);
            return Result::WriteFailed;
        }
    }
    const bool renamed = rename ? rename(temp.fileName(), path) : renameOver(temp.fileName(), path);
    if (!renamed) {
        qWarning("Cannot replace %s", qUtf8Printable(path));
        return Result::RenameFailed;
    }
    temp.setAutoRemove(false);
    // The new content is already in place here, so a failed folder sync brings a warning and the
    // result stays Written.
    if (!platform::syncFolder(target.absolutePath()))
        qWarning("Cannot flush the folder of %s to disk", qUtf8Printable(path));
    return Result::Written;
}

int removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryName(name))
            continue;
        const QString path = dir.filePath(name);
        if (platform::isBeingWritten(path))
            continue;
        if (QFile::remove(path))
            ++removed;
        else
            qWarning("Cannot remove the unfinished file %s", qUtf8Printable(path));
    }
    return removed;
}

} // namespace YDKAtomicFile
