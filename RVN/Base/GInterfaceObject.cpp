/*
 * Counts references atomically and deletes the object on the last release, reporting only whether
 * references remain (1 or 0) instead of the count.
 */
#include "GInterfaceObject.h"

GInterfaceObject::~GInterfaceObject() = default;

HRESULT GInterfaceObject::internalQueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown) {
        IUnknown *unknown = primaryUnknown();
        *object = unknown;
        unknown->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG GInterfaceObject::internalAddRef()
{
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1 != 0 ? 1 : 0;
}

ULONG GInterfaceObject::internalRelease()
{
    // acq_rel makes writes by other releasing threads visible before the delete.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0) {
        delete this;
        return 0;
    }
    return 1;
}
