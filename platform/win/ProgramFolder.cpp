#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform {
namespace {
// Made on first use: global objects of the program ask for the folder before this file's
// own globals would be constructed.
QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString realProgramFile()
{
    // Works before a QCoreApplication exists (global objects, the recorder library).
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return exe;
    return QCoreApplication::applicationFilePath();
}
} // namespace

QString programFolder()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!overrideFolder().isEmpty())
            return overrideFolder();
    }
    const QString env = qEnvironmentVariable("YDK_PROGRAM_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return QFileInfo(realProgramFile()).absolutePath();
}

QString programFilePath()
{
    return programFolder() + pathDelimiter() + QFileInfo(realProgramFile()).fileName();
}

void setProgramFolderOverride(const QString &folder)
{
    QMutexLocker lock(&overrideMutex());
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace platform
