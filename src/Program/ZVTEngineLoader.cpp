/*
 * Loads the engine library during static initialisation, before main runs. load() accepts a copy
 * already in the process, else tries two file names in the program's folder, and reports failure
 * only through its result and the log.
 */
#include "ZVTEngineLoader.h"

#include "LibraryName.h"
#include "ProgramFolder.h"
#include "YDKAppLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Must stay above the flag below: objects in one source file are initialised in order, and the
// flag's initialiser calls load() on this one.
ZVTEngineLoader g_engineLoader;
// Written once while the program starts; nothing reads it.
[[maybe_unused]] const bool g_engineAvailable = g_engineLoader.load();

} // namespace

QString ZVTEngineLoader::moduleDirectory()
{
    return platform::programFolder() + platform::pathDelimiter();
}

bool ZVTEngineLoader::fileExists(const QString &path)
{
    // Opening the file also proves it readable; QFile closes it on return.
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

bool ZVTEngineLoader::load()
{
    const QString engineName = platform::libraryFileName(QStringLiteral("ZVTEngine.dll"));
    if (platform::DynamicLibrary::isLoadedInProcess(engineName.toStdString()))
        return true;
    QString path = moduleDirectory() + engineName;
    qCDebug(lcApp).noquote() << path;
    if (!fileExists(path)) {
        path = moduleDirectory() + platform::libraryFileName(QStringLiteral("ZVTEngine1.dll"));
        if (!fileExists(path))
            qCDebug(lcApp).noquote() << path + QStringLiteral("Engine not Exist!");
    }
    // path now holds the first name if that file was usable, otherwise the second, which may be
    // missing too.
    if (fileExists(path)) {
        if (m_library.load(path.toStdString())) {
            qCDebug(lcApp) << "ZVTngine OK!";
            return true;
        }
        qCDebug(lcApp) << "Load ZVTEngine Error!";
    }
    return false;
}
