/*
 * Keeps one lazily created client that loads the recorder library, obtains its COM-style objects
 * and passes records to them. The first getInstance call runs init; a failure on the way leaves
 * m_operating null, and writeRecord then drops its records. Shutdown goes through releaseInstance,
 * whose delete runs done. The hook is separate from the client and is tested first.
 */
#include "YDKPublicUserDataLogUtils.h"

#include "DynamicLibrary.h"
#include "LibraryName.h"
#include "PondrelInterfaces.h"
#include "RVNBaseUtils.h"
#include "YDKShellLog.h"

// Null before the first use and again after releaseInstance; a later getInstance then creates a
// new client and loads the library again.
YDKPublicUserDataLogUtils *YDKPublicUserDataLogUtils::s_Instance = nullptr;

namespace {

// A function-local static is built on first call, so the hook can be set or tested during the
// start-up of other static objects.
YDKPublicUserDataLogUtils::RecordHook &recordHook()
{
    static YDKPublicUserDataLogUtils::RecordHook hook;
    return hook;
}

// An object of the class through the library's class object; the factory is not kept.
template<typename Interface>
Interface *createObject(DllGetClassObjectFunction getClassObject, REFCLSID clsid, REFIID iid)
{
    // The factory reference is released whether or not the creation succeeds. The returned object
    // carries its own reference, which done() gives back.
    IClassFactory *factory = nullptr;
    if (FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory))) || !factory)
        return nullptr;
    Interface *object = nullptr;
    // Resetting the pointer on failure lets callers judge success by the pointer alone.
    if (FAILED(factory->CreateInstance(nullptr, iid, reinterpret_cast<void **>(&object))))
        object = nullptr;
    factory->Release();
    return object;
}

// Empty texts travel as null strings; the caller frees what it allocated.
BSTR toBstr(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    // The length counts UTF-16 units, without the terminator: "删除工程" is passed as 4.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}

} // namespace

YDKPublicUserDataLogUtils::YDKPublicUserDataLogUtils()
    : m_library(std::make_unique<platform::DynamicLibrary>())
{
    init();
}

YDKPublicUserDataLogUtils::~YDKPublicUserDataLogUtils()
{
    done();
}

void YDKPublicUserDataLogUtils::init()
{
    // The two parts are joined without adding a separator, so the path returned by exePath() has
    // to end with one.
    const QString path = exePath() + platform::libraryFileName(QStringLiteral("Pondrel.dll"));
    if (!m_library->load(path.toStdString())) {
        qCDebug(lcShell) << "No operation recorder:" << QString::fromStdString(m_library->errorText());
        return;
    }
    // From here on an early return leaves the library loaded; done() unloads it when the client is
    // destroyed.
    const auto getClassObject = m_library->function<DllGetClassObjectFunction>("DllGetClassObject");
    if (!getClassObject) {
        qCDebug(lcShell) << "The operation recorder has no DllGetClassObject";
        return;
    }
    m_getClassObject = getClassObject;
    m_operating
        = createObject<IRecordUserOperating>(getClassObject, CLSID_RecordUserOperating, IID_IRecordUserOperating);
    if (!m_operating) {
        qCDebug(lcShell) << "The operation recorder gave no recorder object";
        return;
    }
    m_uploadInfo = createObject<IUploadInfo>(getClassObject, CLSID_UploadInfo, IID_IUploadInfo);
    long result = 0;
    m_operating->InitResources(&result);
    // The recorder then refuses every record; the program goes on without its records.
    if (result != 0)
        qCWarning(lcShell) << "The operation recorder cannot store records (result" << result << ")";
    // Without an upload object the recorder still stores records locally.
    if (m_uploadInfo)
        m_operating->UploadCallBack(m_uploadInfo, &result);
    // Uploading starts last, after the resources are initialised and any callback is registered.
    m_operating->StartUpload();
}

void YDKPublicUserDataLogUtils::done()
{
    // Init may have stopped early, so each object is tested on its own. The callback is withdrawn
    // while m_uploadInfo is still alive, and that object is released afterwards.
    if (m_operating) {
        m_operating->StopUpload();
        m_operating->UninitResources();
        m_operating->FreeUploadCallBack();
        m_operating->Release();
        m_operating = nullptr;
    }
    // Released before the unload: the objects' code lives in the library.
    if (m_uploadInfo) {
        m_uploadInfo->Release();
        m_uploadInfo = nullptr;
    }
    m_getClassObject = nullptr;
    m_library->unload();
}

// The client is a plain pointer that nothing deletes at program exit, so the recorder is stopped
// only if releaseInstance is called.
YDKPublicUserDataLogUtils &YDKPublicUserDataLogUtils::getInstance()
{
    if (!s_Instance)
        s_Instance = new YDKPublicUserDataLogUtils;
    return *s_Instance;
}

// Creates the client if necessary. The pointer becomes invalid with releaseInstance, so it should
// not be stored.
IRecordUserOperating *YDKPublicUserDataLogUtils::getOperating()
{
    return getInstance().m_operating;
}

void YDKPublicUserDataLogUtils::releaseInstance()
{
    delete s_Instance;
    s_Instance = nullptr;
}

QString YDKPublicUserDataLogUtils::targetProduct()
{
    return QStringLiteral("YDK");
}

void YDKPublicUserDataLogUtils::writeRecord(const QString &userName, const QString &function, const QString &data,
    const QString &remarks, const QString &computerInfo, const QString &tags)
{
    // Tested before getOperating, because that call would create the client and load the library.
    if (recordHook()) {
        recordHook()({userName, function, data, remarks, computerInfo, targetProduct(), tags});
        return;
    }
    IRecordUserOperating *operating = getOperating();
    if (!operating)
        return;
    // The recorder takes its values by position, so this order must match the hook's list above,
    // with the product code sixth.
    BSTR values[] = {toBstr(userName), toBstr(function), toBstr(data), toBstr(remarks), toBstr(computerInfo),
        toBstr(targetProduct()), toBstr(tags)};
    long result = 0;
    operating->WriteRecord(values[0], values[1], values[2], values[3], values[4], values[5], values[6], &result);
    // The strings remain ours after the call. SysFreeString accepts null, so the entries of empty
    // texts need no test.
    for (BSTR value : values)
        SysFreeString(value);
}

// Passing an empty function removes the hook and sends records to the recorder again.
void YDKPublicUserDataLogUtils::setRecordHook(RecordHook hook)
{
    recordHook() = std::move(hook);
}
