#include "ClassRegistry.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace {
struct Entry
{
    IClassFactory *factory;
    std::wstring progId;
};

struct GuidLess
{
    bool operator()(const GUID &a, const GUID &b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct Registry
{
    std::mutex lock;
    std::map<GUID, Entry, GuidLess> classes;
};

Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

std::wstring folded(const wchar_t *text)
{
    std::wstring result(text ? text : L"");
    for (wchar_t &c : result)
        c = wchar_t(std::towlower(wint_t(c)));
    return result;
}
} // namespace

HRESULT registerClassFactory(REFCLSID clsid, const wchar_t *progId, IClassFactory *factory)
{
    if (!factory)
        return E_POINTER;
    factory->AddRef();
    IClassFactory *previous = nullptr;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.lock);
        auto found = r.classes.find(clsid);
        if (found != r.classes.end())
            previous = found->second.factory;
        r.classes[clsid] = Entry {factory, folded(progId)};
    }
    if (previous)
        previous->Release();
    return S_OK;
}

HRESULT unregisterClassFactory(REFCLSID clsid)
{
    IClassFactory *factory = nullptr;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.lock);
        auto found = r.classes.find(clsid);
        if (found == r.classes.end())
            return S_FALSE;
        factory = found->second.factory;
        r.classes.erase(found);
    }
    factory->Release();
    return S_OK;
}

HRESULT CLSIDFromString(const wchar_t *text, CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID {};
    if (!text || text[0] != L'{')
        return CO_E_CLASSSTRING;
    std::string narrow;
    for (const wchar_t *p = text; *p; ++p) {
        if (*p > 0x7F)
            return CO_E_CLASSSTRING;
        narrow += char(*p);
    }
    return guidFromString(narrow.c_str(), clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CLSIDFromProgID(const wchar_t *progId, CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID {};
    const std::wstring name = folded(progId);
    if (name.empty())
        return CO_E_CLASSSTRING;
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    for (const auto &entry : r.classes) {
        if (entry.second.progId == name) {
            *clsid = entry.first;
            return S_OK;
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoGetClassObject(REFCLSID clsid, REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory *factory = nullptr;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.lock);
        auto found = r.classes.find(clsid);
        if (found == r.classes.end())
            return REGDB_E_CLASSNOTREG;
        factory = found->second.factory;
        factory->AddRef();
    }
    const HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, std::uint32_t context, REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    IClassFactory *factory = nullptr;
    const HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (FAILED(hr))
        return hr;
    const HRESULT created = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return created;
}
