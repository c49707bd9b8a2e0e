// Base of the library's reference-counted objects (the XML model and its collections).
// The count starts at 0; whoever creates an object adds the first reference, and the last
// Release destroys it. Concrete classes forward their interfaces' IUnknown entries here.
#pragma once

#include "ComBase.h"

#include <atomic>

class GInterfaceObject
{
public:
    GInterfaceObject() = default;
    virtual ~GInterfaceObject();

    GInterfaceObject(const GInterfaceObject &) = delete;
    GInterfaceObject &operator=(const GInterfaceObject &) = delete;

    // The current count; for diagnostics and tests, never for ownership decisions across threads.
    int refCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    // Answers only IID_IUnknown (storing primaryUnknown() with a reference added).
    virtual HRESULT internalQueryInterface(REFIID riid, void **object);
    // 1 when the new count is not zero, else 0.
    virtual ULONG internalAddRef();
    // Destroys the object when the count reaches zero and returns 0; otherwise 1.
    virtual ULONG internalRelease();
    // The object seen through its primary interface.
    virtual IUnknown *primaryUnknown() = 0;

private:
    std::atomic<int> m_refCount {0};
};
