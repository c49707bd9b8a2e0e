/*
 * Turns a library name into one loaded engine and hands out interface references to it. A request
 * passes from getEngine() through the shared CVKPEngineUtils to getEngineFileName(), whose cleaned
 * path is the key in m_engines; only a path not yet listed constructs a _VKPEngine.
 * checkEngineResult() is the common gate that turns failing interface codes into exceptions.
 * Everything obtained from an engine must be released before its library is unloaded, because the
 * code behind those interfaces lives there.
 */
#include "VKPEngineUtils.h"
#include "VKPLog.h"

#include "ErrorInfo.h"
#include "LibraryName.h"
#include "RVNBaseUtils.h"

#include <QDebug>
#include <QDir>

namespace {
const char notExist[] = QT_TRANSLATE_NOOP("VKP", "Platform engine file %1 does not exist");
const char notRegistered[] = QT_TRANSLATE_NOOP("VKP", "Platform engine file %1 is not registered");
const char initFailed[]
    = QT_TRANSLATE_NOOP("VKP", "Failed to initialize the platform engine file %1, error message: %2");
const char createFailed[] = QT_TRANSLATE_NOOP("VKP", "Failed to Create Engine object %1. Reason: %2");

// The list stores plain object handles, so the pointer put in by engineByFile() is cast back here;
// the index must be valid.
vkp::_VKPEngine *engineAt(const GStringObjectList &list, int index)
{
    return reinterpret_cast<vkp::_VKPEngine *>(list.object(index));
}
} // namespace

HRESULT checkEngineResult(HRESULT code)
{
    // Success codes other than S_OK, such as S_FALSE, also pass through unchanged.
    if (SUCCEEDED(code))
        return code;
    QString message;
    IErrorInfo *info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so the description can be
    // read once. It returns S_FALSE when there is none, hence the exact comparison with S_OK.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description)))
            message = bstrToString(description);
        SysFreeString(description);
        info->Release();
    }
    if (message.isEmpty()) {
        char buffer[128];
        message = QString::fromUtf8(resultCodeMessage(code, buffer, sizeof buffer));
    }
    raiseRVNException(message, -1);
}

namespace vkp {

_VKPEngine::_VKPEngine(const QString &fileName)
    : m_fileName(fileName)
{
    m_library.setFileName(fileName);
    if (!m_library.load())
        throw VKPException(trVKP(initFailed).arg(fileName, m_library.errorString()), -1);

    // The entry is looked up by its exact, undecorated export name.
    const auto entry = reinterpret_cast<GetVKPEngineFunction>(m_library.resolve("_GetVKPEngine"));
    if (!entry) {
        // The reason is read before unload(), which can change the library's error text.
        const QString reason = m_library.errorString();
        m_library.unload();
        throw VKPException(trVKP(createFailed).arg(fileName, reason), -1);
    }
    IVKPEngine *engine = nullptr;
    const HRESULT result = entry(&engine);
    // A constructor that throws gets no destructor call, so the engine and the library are given
    // back here, in that order, before the exception goes on.
    try {
        checkEngineResult(result);
    } catch (...) {
        if (engine)
            engine->Release();
        m_library.unload();
        throw;
    }
    // An entry may report success and still deliver no engine; that counts as a failed creation.
    if (!engine) {
        const QString reason = m_library.errorString();
        m_library.unload();
        throw VKPException(trVKP(createFailed).arg(fileName, reason), -1);
    }
    m_engine = VKPEngine(ComPtr<IVKPEngine>::attach(engine));
}

_VKPEngine::~_VKPEngine()
{
    // The engine's code lives in the library: release first, unload after.
    m_engine.reset();
    m_library.unload();
}

CVKPEngineUtils::CVKPEngineUtils()
{
    m_engines.setSorted(true);
    m_engines.setCaseSensitive(false);
    m_engines.setDuplicates(GStringObjectList::DupError);
}

CVKPEngineUtils::~CVKPEngineUtils()
{
    unloadAll();
}

CVKPEngineUtils &CVKPEngineUtils::instance()
{
    static CVKPEngineUtils utils;
    return utils;
}

QString CVKPEngineUtils::getEngineFileName(const QString &fileName) const
{
    QString path;
    if (fileName.isEmpty()) {
        path = !m_cachedFileName.isEmpty() ? m_cachedFileName
                                           : exePath() + platform::libraryFileName(QStringLiteral("VKPEngine.dll"));
    } else {
        path = expandFileName(platform::libraryFileName(fileName));
    }
    // The environment variable is tried for a given name as well as for the empty one. The second
    // existence check below decides whether the result is usable.
    if (!fileExists(path)) {
        qCWarning(lcDataEngine).noquote() << "VKPEngine dll not exist :" << path;
        path = platform::libraryFileName(envValue(QStringLiteral("VKPEngine")));
        qCWarning(lcDataEngine).noquote() << "Try VKPEngine in environment Config";
    }
    // Cleaned, so that every spelling of one file finds the same loaded library.
    path = QDir::cleanPath(expandFileName(path));
    qCDebug(lcDataEngine).noquote() << "Use VKPEngine :" << path;
    if (fileExists(path))
        return path;
    qCCritical(lcDataEngine).noquote() << "VKPEngine dll not exist :" << path;
    throw VKPException(trVKP(notExist).arg(path), -1);
}

VKPEngine CVKPEngineUtils::engineByFile(const QString &fileName)
{
    const QString path = getEngineFileName(fileName);
    int index = -1;
    if (!m_engines.find(path, index)) {
        auto *loaded = new _VKPEngine(path); // throws before anything is listed
        // The list only carries the pointer; unloadEngine() and unloadAll() delete the object.
        index = m_engines.addObject(path, reinterpret_cast<GStringObject>(loaded));
    }
    return engineAt(m_engines, index)->engine();
}

VKPEngine CVKPEngineUtils::engine(const QString &fileName)
{
    if (!fileName.isEmpty())
        return engineByFile(fileName);
    if (m_defaultEngine.isNull())
        m_defaultEngine = engineByFile(QString());
    return m_defaultEngine;
}

void CVKPEngineUtils::unloadEngine(const QString &path)
{
    // The path is looked up without the expansion and cleaning done by getEngineFileName(), so
    // pass the full path under which the library was listed.
    int index = -1;
    if (!m_engines.find(path, index))
        throw VKPException(trVKP(notRegistered).arg(path), -1);
    _VKPEngine *loaded = engineAt(m_engines, index);
    // The kept default engine must not outlive its library.
    if (m_defaultEngine.get() == loaded->engine().get())
        m_defaultEngine.reset();
    delete loaded;
    m_engines.removeAt(index);
}

void CVKPEngineUtils::unloadAll()
{
    // The kept reference goes first, while the library that implements its Release is still
    // loaded.
    m_defaultEngine.reset();
    for (int i = m_engines.count() - 1; i >= 0; --i)
        delete engineAt(m_engines, i);
    m_engines.clear();
}

VKPEngine getEngine(const QString &fileName)
{
    return CVKPEngineUtils::instance().engine(fileName);
}

} // namespace vkp
