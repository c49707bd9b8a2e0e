/*
 * Tests a folder by opening a temporary file in it, and builds the failure text from an error
 * number or, without one, from the folder's present state.
 */
#include "YDKFolderProbe.h"

#include "YDKAtomicFile.h"
#include "YDKUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

bool folderAcceptsFiles(const QString &folder)
{
    // A writer that is never committed removes its file.
    const YDKAtomicFile::Writer probe(QDir(folder).filePath(QStringLiteral("write-probe")));
    return probe.isOpen();
}

QString folderWriteFailedText(const QString &folder, int errorNumber)
{
    QString text = kTextFileCreateFailed + QStringLiteral("：无法写入文件夹 ") + QDir::cleanPath(folder);
    const QFileInfo info(folder);
    bool readOnly = errorNumber == EROFS || errorNumber == EACCES || errorNumber == EPERM;
    bool full = errorNumber == ENOSPC || errorNumber == EDQUOT;
    // A missing folder skips the storage query and gets its own reason below.
    if (errorNumber == 0 && info.isDir()) {
        const QStorageInfo storage(folder);
        readOnly = storage.isReadOnly() || !info.isWritable();
        // Read-only takes precedence over full, so the text names one reason at most.
        full = !readOnly && storage.isValid() && storage.bytesAvailable() == 0;
    }
    if (readOnly)
        text += QStringLiteral("（文件夹只读，没有写入权限）");
    else if (full)
        text += QStringLiteral("（磁盘空间不足）");
    else if (errorNumber == 0 && !info.exists())
        text += QStringLiteral("（文件夹不存在）");
    // An error number outside both groups leaves the text without a reason.
    return text;
}
