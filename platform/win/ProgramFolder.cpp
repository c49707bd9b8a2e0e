#include "ProgramFolder.h"

#include "SystemFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

// The Qt-free lookup holds the override and the environment rule, so the updater and the
// recorder see the same folder as the main program.
QString programFolder()
{
    const std::string folder = programDirectory();
    if (!folder.empty())
        return QDir::cleanPath(QString::fromStdString(folder));
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

QString programFilePath()
{
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty())
        exe = QCoreApplication::applicationFilePath();
    return programFolder() + pathDelimiter() + QFileInfo(exe).fileName();
}

void setProgramFolderOverride(const QString &folder)
{
    setProgramDirectoryOverride(
        folder.isEmpty() ? std::string() : QDir::cleanPath(QDir(folder).absolutePath()).toStdString());
}

} // namespace platform
