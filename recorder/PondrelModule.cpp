// The library module: cached class objects for the two creatable classes, the exports and the
// registration of the classes, their ProgIDs and the type library.
#include "PondrelExports.h"
#include "PondrelInterfaces.h"
#include "PondrelObject.h"
#include "PondrelRegistration.h"
#include "RecordUserOperating.h"
#include "UploadInfo.h"

#include <atomic>

namespace {

using Creator = HRESULT (*)(IUnknown *outer, REFIID riid, void **object);

// Kept for the life of the library; it holds a module lock only while clients hold it.
class ClassFactory final : public IClassFactory
{
public:
    explicit ClassFactory(Creator create)
        : m_create(create)
    {
    }
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        // Only the step from 0 to 1 takes the module lock and only the step back to 0 drops it, so
        // several client references still count as one lock.
        const ULONG refs = ++m_refs;
        if (refs == 1)
            pondrelLockModule();
        return refs + 1; // the library's own reference
    }
    ULONG Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0)
            pondrelUnlockModule();
        // Balanced calls get 1 back at the lowest, and nothing is deleted at zero: the factory is
        // a static object and can be handed out again.
        return refs + 1;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **object) override
    {
        // The creator checks the aggregation rules and clears *object itself.
        return m_create(outer, riid, object);
    }
    HRESULT LockServer(bool lock) override
    {
        // Calls must come in pairs, since each one moves the shared module count by one.
        lock ? pondrelLockModule() : pondrelUnlockModule();
        return S_OK;
    }

private:
    Creator m_create;
    std::atomic<ULONG> m_refs {0}; // the clients' references
};

ClassFactory *classObjectFor(REFCLSID clsid)
{
    if (clsid == CLSID_RecordUserOperating) {
        // Built on the first request for this class and reused afterwards, so the returned pointer
        // stays valid between requests.
        static ClassFactory factory(&createPondrelObject<CRecordUserOperating>);
        return &factory;
    }
    if (clsid == CLSID_UploadInfo) {
        static ClassFactory factory(&createPondrelObject<CUploadInfo>);
        return &factory;
    }
    return nullptr;
}

// The caller tests cmdLine for null first, as it is read here at once.
bool isUser(const char16_t *cmdLine)
{
    static const char16_t user[] = u"user";
    int i = 0;
    for (; cmdLine[i] && user[i]; ++i) {
        const char16_t c = cmdLine[i] >= u'A' && cmdLine[i] <= u'Z' ? char16_t(cmdLine[i] + 32) : cmdLine[i];
        if (c != user[i])
            return false;
    }
    // Both strings must end here: "use" and "users" are refused, "USER" is accepted.
    return cmdLine[i] == 0 && user[i] == 0;
}

} // namespace

extern "C" {

HRESULT DllCanUnloadNow()
{
    return pondrelModuleLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ClassFactory *factory = classObjectFor(clsid);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The query adds the client's reference, and with it the module lock. If riid is refused, the
    // count stays as it was.
    return factory->QueryInterface(riid, object);
}

HRESULT DllRegisterServer()
{
    return pondrelRegister(true);
}

HRESULT DllUnregisterServer()
{
    return pondrelRegister(false);
}

HRESULT DllInstall(bool install, const char16_t *cmdLine)
{
    // Comes before either branch, so that removal looks under the same root as registration.
    if (cmdLine && isUser(cmdLine))
        pondrelSetPerUserRegistration(true);
    if (!install)
        return DllUnregisterServer();
    const HRESULT hr = DllRegisterServer();
    // The result of the undo is dropped, so the caller sees why the registration failed.
    if (FAILED(hr))
        DllUnregisterServer();
    return hr;
}
}
