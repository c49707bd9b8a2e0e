// The small subset of COM that our in-process components share: result codes, GUIDs,
// and the reference-counted base interface. Interfaces are plain abstract classes whose
// first three virtual functions are QueryInterface, AddRef and Release.
#pragma once

#include <cstdint>
#include <cstring>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID &;
using REFCLSID = const CLSID &;

inline bool operator==(const GUID &a, const GUID &b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID &a, const GUID &b)
{
    return !(a == b);
}

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces, any letter case.
bool guidFromString(const char *text, GUID *out);

// {00000000-0000-0000-C000-000000000046}
extern const IID IID_IUnknown;
// {00000001-0000-0000-C000-000000000046}
extern const IID IID_IClassFactory;

class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID riid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown
{
public:
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The reference count of an object created with the one reference its creator holds and deleted
// at its last release. An object that answers several interfaces forwards AddRef and Release here
// (a private destructor befriends this class).
class ComRefCount
{
public:
    ULONG add() { return ++m_refs; }
    // The references left; at none the object is deleted.
    template<typename Object> ULONG release(Object *object)
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete object;
        return left;
    }

private:
    ULONG m_refs = 1;
};

// An object that answers IUnknown and one interface, created with the one reference its
// creator holds and deleted at its last release.
template<typename Interface, const IID &InterfaceId> class ComObject : public Interface
{
public:
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != InterfaceId)
            return E_NOINTERFACE;
        *object = static_cast<Interface *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override { return m_refs.release(this); }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    friend class ComRefCount;
    ComRefCount m_refs;
};

// Lets go of an interface pointer's reference, if it holds one, and empties it.
template<typename T> void releaseAndClear(T *&p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}
