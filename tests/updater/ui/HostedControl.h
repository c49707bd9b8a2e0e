// A small windowless in-process control for the host tests and the gallery: it fills its
// bounds with green, reports a hit in its left half, and logs what its container does to it.
#pragma once

#include "OleEmbedding.h"
#include "WinGdi.h"

#include <vector>

namespace skintest {

// {5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071}
inline const CLSID kDrawableId = {0x5E1A0C3B, 0x7D21, 0x4F6E, {0x9A, 0x51, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
// The gallery's inputs page names its host control by this same text in a clsid attribute, so the
// two must change together.
inline const wchar_t kDrawableName[] = L"Test.Drawable";

// What the test control saw; shared by all its instances.
struct Log
{
    // Goes up in Drawable's constructor and down in its destructor, so it is back at 0 once the
    // last reference to every instance has been released.
    int live = 0;
    int closed = 0;
    SIZEL extent {0, 0};
    RECT objectRect {0, 0, 0, 0};
    // Message numbers in the order OnWindowMessage received them. Instances append to the same
    // list and nothing here empties it, so entries from an earlier control stay.
    std::vector<UINT> messages;
    // Activate in a window of the container's instead of windowless.
    bool windowed = false;
};
// Being inline, this is one object for every source file that includes the header, so a test reads
// the same log that a control made by Factory elsewhere writes.
inline Log g_log;

// A windowless control that fills its bounds with green and reports a hit in its left half.
class Drawable final : public IOleControl, public IOleObject, public IViewObjectEx, public IOleInPlaceObjectWindowless
{
public:
    // The matching decrement is in the destructor, which runs when the last reference goes.
    Drawable() { ++g_log.live; }
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown is a base of several of the inherited interfaces, so the cast has to pick one.
        // Answering through IOleControl each time gives a single IUnknown pointer per object,
        // which COM callers compare for identity.
        if (riid == IID_IUnknown || riid == IID_IOleControl)
            *object = static_cast<IOleControl *>(this);
        else if (riid == IID_IOleObject)
            *object = static_cast<IOleObject *>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx)
            *object = static_cast<IViewObjectEx *>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject || riid == IID_IOleInPlaceObjectWindowless)
            *object = static_cast<IOleInPlaceObjectWindowless *>(this);
        if (!*object)
            return E_NOINTERFACE;
        // Counted only after a match: an unknown interface leaves the caller's pointer null and
        // the count unchanged.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override { return m_refs.release(this); }
    HRESULT SetClientSite(IOleClientSite *site) override
    {
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot drop its last reference in between. Null simply detaches.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite **site) override
    {
        *site = m_site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(const wchar_t *, const wchar_t *) override { return S_OK; }
    HRESULT Close(DWORD) override
    {
        // Closing is only counted. The site reference stays until SetClientSite replaces it or the
        // control is destroyed.
        ++g_log.closed;
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, const MSG *, IOleClientSite *site, LONG, HWND, const RECT *) override
    {
        // In-place activation is the one verb supported, and it needs a site to negotiate with.
        if (verb != OLEIVERB_INPLACEACTIVATE || !site)
            return E_NOTIMPL;
        IOleInPlaceSiteWindowless *inPlace = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void **>(&inPlace))))
            return E_FAIL;
        BOOL noRedraw = FALSE;
        const DWORD flags = g_log.windowed ? 0 : ACTIVATE_WINDOWLESS;
        // Activation goes ahead only on exactly S_OK. S_FALSE is a success code too, but here it
        // means no and becomes E_FAIL. The question is asked even when g_log.windowed leaves the
        // windowless flag out.
        const HRESULT hr
            = inPlace->CanWindowlessActivate() == S_OK ? inPlace->OnInPlaceActivateEx(&noRedraw, flags) : E_FAIL;
        inPlace->Release();
        return hr;
    }
    HRESULT SetExtent(DWORD, const SIZEL *size) override
    {
        // Kept in the shared log, so both GetExtent methods of every instance report the size set
        // last.
        g_log.extent = *size;
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL *size) override
    {
        *size = g_log.extent;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD *status) override
    {
        *status = 0;
        return S_OK;
    }
    HRESULT Draw(DWORD, LONG, void *, void *, HDC, HDC dc, const RECT *bounds, const RECT *, void *, ULONG_PTR) override
    {
        const HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dc, bounds, green);
        DeleteObject(green);
        return S_OK;
    }
    HRESULT GetExtent(DWORD, LONG, void *, SIZEL *size) override
    {
        *size = g_log.extent;
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD, const RECT *bounds, POINT p, LONG, DWORD *hit) override
    {
        // The hit area ends at the middle of the bounds, not at half the width: bounds from 340 to
        // 600 give (340 + 600) / 2 = 470, so x = 469 hits and x = 470 is outside.
        const bool left = p.x >= bounds->left && p.x < (bounds->left + bounds->right) / 2 && p.y >= bounds->top
            && p.y < bounds->bottom;
        *hit = left ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    HRESULT GetWindow(HWND *) override { return E_FAIL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT *position, const RECT *) override
    {
        g_log.objectRect = *position;
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT *result) override
    {
        // S_OK with a zero result tells the container that the message was handled.
        g_log.messages.push_back(message);
        *result = 0;
        return S_OK;
    }
    HRESULT GetDropTarget(void **) override { return E_NOTIMPL; }

private:
    // The destructor is private, so an instance cannot live on the stack or be deleted directly.
    // Release passes this to ComRefCount, which therefore needs access.
    friend class ::ComRefCount;
    ~Drawable()
    {
        if (m_site)
            m_site->Release();
        --g_log.live;
    }
    ComRefCount m_refs;
    IOleClientSite *m_site = nullptr;
};

class Factory final : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Reaching zero deletes nothing, so the factory can be a plain global, and whoever declares it
    // must keep it alive while it is registered.
    ULONG Release() override { return --m_refs; }
    HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **object) override
    {
        // Drawable does not forward its IUnknown calls to an outer object, so it cannot be
        // aggregated.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto *created = new Drawable;
        const HRESULT hr = created->QueryInterface(riid, object);
        // Gives up the creation reference, counting on a new Drawable starting with one. After a
        // successful QueryInterface the caller's reference remains; after a failed one this
        // destroys the object.
        created->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ULONG m_refs = 1;
};

} // namespace skintest
