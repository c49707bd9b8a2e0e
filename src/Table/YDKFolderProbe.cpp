#include "YDKFolderProbe.h"

#include "YDKAtomicFile.h"

#include <QDir>

bool folderAcceptsFiles(const QString &folder)
{
    // A writer that is never committed removes its file.
    const YDKAtomicFile::Writer probe(QDir(folder).filePath(QStringLiteral("write-probe")));
    return probe.isOpen();
}
