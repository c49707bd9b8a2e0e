/*
 * Gives the library's objects their lifetime and their IUnknown. Each object holds a module lock
 * from constructor to destructor. Interface calls pass through the delegated methods, to the outer
 * object when there is one and otherwise to Inner, which keeps the object's own count and deletes
 * it at zero.
 */
#include "PondrelObject.h"

namespace {
std::atomic<long> moduleLocks {0};
}

void pondrelLockModule()
{
    ++moduleLocks;
}

void pondrelUnlockModule()
{
    --moduleLocks;
}

long pondrelModuleLockCount()
{
    return moduleLocks.load();
}

PondrelObject::PondrelObject(IUnknown *outer)
    : m_outer(outer)
{
    pondrelLockModule();
}

PondrelObject::~PondrelObject()
{
    pondrelUnlockModule();
}

HRESULT PondrelObject::delegatedQueryInterface(REFIID riid, void **object)
{
    return m_outer ? m_outer->QueryInterface(riid, object) : m_inner.QueryInterface(riid, object);
}

ULONG PondrelObject::delegatedAddRef()
{
    return m_outer ? m_outer->AddRef() : m_inner.AddRef();
}

ULONG PondrelObject::delegatedRelease()
{
    return m_outer ? m_outer->Release() : m_inner.Release();
}

HRESULT PondrelObject::Inner::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown) {
        *object = this;
        AddRef();
        return S_OK;
    }
    void *found = m_self->interfaceFor(riid);
    if (!found)
        return E_NOINTERFACE;
    *object = found;
    // Counted where the interface's own Release will go, which is the outer object under
    // aggregation. A plain AddRef here would unbalance both counts.
    m_self->delegatedAddRef();
    return S_OK;
}

ULONG PondrelObject::Inner::AddRef()
{
    return ++m_self->m_refs;
}

ULONG PondrelObject::Inner::Release()
{
    const ULONG left = --m_self->m_refs;
    if (left == 0)
        delete m_self;
    // Returns the local copy, because this Inner is a part of the object just deleted.
    return left;
}
