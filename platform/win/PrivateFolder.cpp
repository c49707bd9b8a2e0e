#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString baseName(const QString &prefix)
{
    return QDir::tempPath() + QLatin1Char('/') + prefix + QLatin1Char('-') + QString::number(::getuid());
}

} // namespace

bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString privateTempFolder(const QString &prefix)
{
    const QString fixed = baseName(prefix);
    const QByteArray encoded = QFile::encodeName(fixed);
    if (::mkdir(encoded.constData(), S_IRWXU) == 0 || (errno == EEXIST && isPrivateFolder(fixed)))
        return fixed;
    QByteArray unique = encoded + "-XXXXXX";
    if (::mkdtemp(unique.data()))
        return QFile::decodeName(unique);
    return QString();
}

QStringList privateTempFolders(const QString &prefix)
{
    const QString fixed = baseName(prefix);
    const QString fixedName = fixed.mid(fixed.lastIndexOf(QLatin1Char('/')) + 1);
    QStringList folders;
    const QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({fixedName, fixedName + QStringLiteral("-??????")},
             QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = temp.filePath(name);
        if (isPrivateFolder(path))
            folders << path;
    }
    return folders;
}

} // namespace platform
