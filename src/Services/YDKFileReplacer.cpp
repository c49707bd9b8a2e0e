#include "YDKFileReplacer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

bool renameOver(const QString &from, const QString &to)
{
    // std::rename replaces an existing target in one step; QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

YDKFileReplacer::RenameFunction &renameFunction()
{
    static YDKFileReplacer::RenameFunction function;
    return function;
}

} // namespace

void YDKFileReplacer::setRenameFunction(RenameFunction rename)
{
    renameFunction() = std::move(rename);
}

YDKFileReplacer::Result YDKFileReplacer::replace(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const bool oldFile = target.exists() && !target.isDir();
    if (oldFile && !(target.permissions() & QFileDevice::WriteOwner))
        return OldFileKept;

    QTemporaryFile temp(target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    if (!temp.open()) {
        qWarning("Cannot create a file in %s: %s", qUtf8Printable(target.absolutePath()),
            qUtf8Printable(temp.errorString()));
        return WriteFailed;
    }
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        qWarning("Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(temp.errorString()));
        return WriteFailed;
    }
    temp.close();
    // QTemporaryFile creates its file readable by the owner only; a downloaded file gets the
    // permissions a newly created one would.
    temp.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    const RenameFunction &rename = renameFunction();
    const bool renamed = rename ? rename(temp.fileName(), path) : renameOver(temp.fileName(), path);
    if (!renamed) {
        qWarning("Cannot replace %s", qUtf8Printable(path));
        return oldFile ? OldFileKept : WriteFailed;
    }
    temp.setAutoRemove(false);
    return Replaced;
}
