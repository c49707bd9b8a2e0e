/*
 * Qt face of the private temporary folders: paths are turned into the file system's bytes, handed
 * to the Qt-free functions and decoded again, and the listing checks each match on disk before
 * returning it.
 */
#include "PrivateFolder.h"

#include "PrivateFolderSys.h"
#include "SystemFolders.h"

#include <QDir>
#include <QFile>

namespace platform {

bool isPrivateFolder(const QString &path)
{
    return isPrivateFolder(QFile::encodeName(path).toStdString());
}

QString privateTempFolder(const QString &prefix)
{
    return QFile::decodeName(privateTempFolder(QFile::encodeName(prefix).toStdString()).c_str());
}

QString privateTempParent()
{
    std::string temporary = temporaryFolder();
    temporary.pop_back(); // its trailing "/"
    return QFile::decodeName(temporary.c_str());
}

QStringList privateTempFolders(const QString &prefix)
{
    // Where privateTempFolder looks, by the same road and spelt as it spells them.
    const QString temp = privateTempParent() + QLatin1Char('/');
    const QString fixedName = QFile::decodeName(userFolderName(QFile::encodeName(prefix).toStdString()).c_str());
    QStringList folders;
    // The six "?" match the suffix mkdtemp puts in place of "XXXXXX". A match proves only the
    // name, so isPrivateFolder then drops links and other users' folders.
    for (const QString &name : QDir(temp).entryList({fixedName, fixedName + QStringLiteral("-??????")},
             QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = temp + name;
        if (isPrivateFolder(path))
            folders << path;
    }
    return folders;
}

} // namespace platform
