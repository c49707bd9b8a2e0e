// Finds, loads and keeps the data-engine libraries. The default library is "VKPEngine.dll"
// under the platform's library name in the program folder, else the file named by the
// environment variable "VKPEngine". Each library is loaded once per full path and stays
// loaded until exit. GUI thread only.
#pragma once

#include "GStringObjectList.h"
#include "VKPEngine.h"
#include "VKPException.h"

#include <QLibrary>
#include <QString>

namespace vkp {

// One loaded engine library and the engine its entry _GetVKPEngine returned.
class _VKPEngine
{
public:
    // Loads the library and starts its engine; throws VKPException (or RVNException with the
    // engine's own description when the entry fails) and leaves nothing loaded on failure.
    explicit _VKPEngine(const QString &fileName);
    ~_VKPEngine();
    _VKPEngine(const _VKPEngine &) = delete;
    _VKPEngine &operator=(const _VKPEngine &) = delete;

    VKPEngine engine() const { return m_engine; }
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QLibrary m_library;
    VKPEngine m_engine;
};

class CVKPEngineUtils
{
public:
    CVKPEngineUtils();
    ~CVKPEngineUtils();
    CVKPEngineUtils(const CVKPEngineUtils &) = delete;
    CVKPEngineUtils &operator=(const CVKPEngineUtils &) = delete;

    // The process-wide object, destroyed at exit (which unloads everything).
    static CVKPEngineUtils &instance();

    // Full path of an existing engine library for the name (empty: the default library);
    // throws VKPException "Platform engine file %1 does not exist".
    QString getEngineFileName(const QString &fileName) const;
    // The engine of that library, loading it on first use.
    VKPEngine engineByFile(const QString &fileName);
    // An empty name gives the default engine, looked up once and kept.
    VKPEngine engine(const QString &fileName = QString());
    // Throws VKPException "Platform engine file %1 is not registered" for a path never loaded.
    void unloadEngine(const QString &path);
    void unloadAll();

private:
    QString m_cachedFileName;
    VKPEngine m_defaultEngine;
    GStringObjectList m_engines;
};

VKPEngine getEngine(const QString &fileName = QString());

} // namespace vkp

// Returns a succeeding code; a failing one throws RVNException (code -1) with the thread's
// error description from the engine, or the system's text for the code when there is none.
HRESULT checkEngineResult(HRESULT code);
