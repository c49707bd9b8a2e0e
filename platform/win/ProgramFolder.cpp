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
    // The running file's name does not change while it runs; resolving it walks the file system,
    // and the program asks for its folder at every table it opens.
    static const QString name = [] {
        QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (exe.isEmpty())
            exe = QCoreApplication::applicationFilePath();
        return QFileInfo(exe).fileName();
    }();
    return programFolder() + pathDelimiter() + name;
}

void setProgramFolderOverride(const QString &folder)
{
    setProgramDirectoryOverride(
        folder.isEmpty() ? std::string() : QDir::cleanPath(QDir(folder).absolutePath()).toStdString());
}

} // namespace platform
