// The object root of the recorder's classes: reference count, the module lock each live object
// holds, and aggregation (an outer object gets the non-delegating IUnknown; the interfaces then
// delegate to the outer one).
#pragma once

#include "ComBase.h"

#include <atomic>
#include <new>

class PondrelObject
{
public:
    // The non-delegating IUnknown; the object's identity.
    IUnknown *innerUnknown() { return &m_inner; }

protected:
    explicit PondrelObject(IUnknown *outer);
    virtual ~PondrelObject();
    PondrelObject(const PondrelObject &) = delete;
    PondrelObject &operator=(const PondrelObject &) = delete;

    // The object's own interface for riid besides IUnknown, or null.
    virtual void *interfaceFor(REFIID riid) = 0;

    HRESULT delegatedQueryInterface(REFIID riid, void **object);
    ULONG delegatedAddRef();
    ULONG delegatedRelease();

private:
    class Inner final : public IUnknown
    {
    public:
        explicit Inner(PondrelObject *self)
            : m_self(self)
        {
        }
        HRESULT QueryInterface(REFIID riid, void **object) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        PondrelObject *m_self;
    };

    Inner m_inner {this};
    IUnknown *m_outer;
    std::atomic<ULONG> m_refs {0};
};

// The module's lock count: live objects, LockServer calls, class objects held by clients.
void pondrelLockModule();
void pondrelUnlockModule();
long pondrelModuleLockCount();

// Creates an object of T (plain, or aggregated into outer), queried for riid.
template<typename T> HRESULT createPondrelObject(IUnknown *outer, REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    T *created = new (std::nothrow) T(outer);
    if (!created)
        return E_OUTOFMEMORY;
    IUnknown *inner = created->innerUnknown();
    inner->AddRef();
    const HRESULT hr = inner->QueryInterface(riid, object);
    inner->Release(); // destroys the object when the query failed
    return hr;
}
