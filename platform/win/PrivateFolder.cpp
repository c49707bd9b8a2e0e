#include "PrivateFolder.h"

#include "PrivateFolderSys.h"

#include <QDir>
#include <QFile>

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
    return isPrivateFolder(QFile::encodeName(path).toStdString());
}

QString privateTempFolder(const QString &prefix)
{
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    const QByteArray name = QFile::encodeName(prefix + QLatin1Char('-') + QString::number(::getuid()));
    return QFile::decodeName(privateFolder(temp.toStdString(), name.toStdString()).c_str());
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
