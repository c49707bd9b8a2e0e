/*
 * Hosts one OLE object for each CActiveXUI, with a reference-counted CActiveXCtrl answering the
 * object's calls to its container. CreateHostedObject makes the object, gives it the site and
 * sends it the in-place verb. The object then calls back into OnInPlaceActivateEx, which settles
 * between windowless and windowed hosting. After that a windowless object depends on Paint and
 * FilterMessage, while a windowed one gets its messages through the CActiveXWnd child window.
 * ReleaseHostedObject takes this apart in a fixed order and clears the site's pointer to the
 * control, because the object may hold the site longer than the control lives.
 */
#include "UIActiveX.h"

#include "ClassRegistry.h"
#include "Dispatch.h"
#include "UIAttribute_p.h"
#include "UIWindow.h"
#include "WinGdi.h"

#include <cstring>

namespace DuiLib {
namespace {
// Keeps the size and moves the corner to zero: {10, 20, 110, 70} becomes {0, 0, 100, 50}. Bounds
// are in skin window coordinates, but an object in a child window counts from that window's own
// corner.
RECT atOrigin(const RECT &r)
{
    return RECT {0, 0, r.right - r.left, r.bottom - r.top};
}

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void **);
} // namespace

// The child window of a windowed object.
class CActiveXWnd final : public CWindowWnd
{
public:
    explicit CActiveXWnd(CActiveXCtrl *site)
        : m_site(site)
    {
    }
    HWND Init(HWND parent);

protected:
    LPCWSTR WindowClassName() const override { return L"ActiveXWnd"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void doVerb(LONG verb);

    // Not counted. The site creates this window and deletes it in destroyChildWindow, which its
    // destructor also calls, so the pointer holds for the window's whole life.
    CActiveXCtrl *m_site;
};

// Hands out the hosted object once.
class CActiveXEnum final : public ComObject<IEnumUnknown, IID_IEnumUnknown>
{
public:
    explicit CActiveXEnum(IUnknown *object)
        : m_object(object)
    {
        // Held until the destructor, so the enumerator stays usable even if the control drops the
        // object meanwhile.
        m_object->AddRef();
    }
    HRESULT Next(ULONG count, IUnknown **items, ULONG *fetched) override
    {
        if (fetched)
            *fetched = 0;
        // The position moves before it is tested: the first call after creation or Reset sees 1
        // and delivers, the next sees 2 and ends with S_FALSE. After Skip(1) the first call
        // already sees 2.
        if (++m_position > 1 || count == 0 || !items)
            return S_FALSE;
        items[0] = m_object;
        // This second reference belongs to the caller, apart from the one the enumerator keeps.
        m_object->AddRef();
        if (fetched)
            *fetched = 1;
        return S_OK;
    }
    HRESULT Skip(ULONG count) override
    {
        m_position += LONG(count);
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumUnknown **) override { return E_NOTIMPL; }

private:
    ~CActiveXEnum() { m_object->Release(); }
    LONG m_position = 0;
    IUnknown *m_object;
};

// The in-place frame: the skin window itself, with no tool space.
class CActiveXFrameWnd final : public IOleInPlaceFrame
{
public:
    explicit CActiveXFrameWnd(CActiveXUI *owner)
        : m_owner(owner)
    {
    }
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IOleWindow && riid != IID_IOleInPlaceFrame
            && riid != IID_IOleInPlaceUIWindow)
            return E_NOINTERFACE;
        *object = static_cast<IOleInPlaceFrame *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override { return m_refs.release(this); }
    HRESULT GetWindow(HWND *window) override
    {
        if (!m_owner || !window)
            return E_UNEXPECTED;
        *window = m_owner->GetWindowManager()->PaintWindow();
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT GetBorder(RECT *) override { return S_OK; }
    // Refusing border space tells the object that it cannot put toolbars around the skin window's
    // client area.
    HRESULT RequestBorderSpace(const RECT *) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT SetBorderSpace(const RECT *) override { return S_OK; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject *object, const wchar_t *) override
    {
        // The new object is counted before the old one is released, so setting the same object
        // again cannot destroy it in between. Null just clears the entry.
        if (object)
            object->AddRef();
        releaseAndClear(m_active);
        m_active = object;
        return S_OK;
    }
    HRESULT SetStatusText(const wchar_t *) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(MSG *, WORD) override { return S_FALSE; }

private:
    // The destructor is private so that the object goes only through its count; the counter needs
    // friendship to delete it.
    friend class ::ComRefCount;
    ~CActiveXFrameWnd() { releaseAndClear(m_active); }
    ComRefCount m_refs;
    CActiveXUI *m_owner;
    IOleInPlaceActiveObject *m_active = nullptr;
};

// The container site of one hosted object.
class CActiveXCtrl final : public IOleClientSite,
                           public IOleInPlaceSiteWindowless,
                           public IOleControlSite,
                           public IObjectWithSite,
                           public IOleContainer
{
    friend class CActiveXUI;
    friend class CActiveXWnd;
    friend class ::ComRefCount;

public:
    CActiveXCtrl() = default;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Each base interface has its own table of methods, so the pointer must be cast to the
        // base that was asked for. IUnknown has to give the same pointer on every query, since COM
        // compares objects by it; here it shares the branch of the in-place site interfaces, which
        // derive from one another.
        if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx
            || riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
            *object = static_cast<IOleInPlaceSiteWindowless *>(this);
        else if (riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite *>(this);
        else if (riid == IID_IOleControlSite)
            *object = static_cast<IOleControlSite *>(this);
        else if (riid == IID_IOleContainer)
            *object = static_cast<IOleContainer *>(this);
        else if (riid == IID_IObjectWithSite)
            *object = static_cast<IObjectWithSite *>(this);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override { return m_refs.release(this); }

    // IObjectWithSite
    HRESULT SetSite(IUnknown *site) override
    {
        // Counted before the old site is released, for the case that both are the same object.
        if (site)
            site->AddRef();
        releaseAndClear(m_pUnkSite);
        m_pUnkSite = site;
        return S_OK;
    }
    HRESULT GetSite(REFIID riid, void **site) override
    {
        if (!site)
            return E_POINTER;
        *site = nullptr;
        return m_pUnkSite ? m_pUnkSite->QueryInterface(riid, site) : E_FAIL;
    }

    // IOleClientSite
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown **moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IOleContainer **container) override
    {
        if (!container)
            return E_POINTER;
        *container = nullptr;
        // A container offered by the outer site comes first; without a site, or when it has no
        // such interface, this object serves as the container itself.
        if (m_pUnkSite
            && SUCCEEDED(m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void **>(container))))
            return S_OK;
        return QueryInterface(IID_IOleContainer, reinterpret_cast<void **>(container));
    }
    // Draws the object at once into the host window, outside the normal paint cycle. An object
    // without a view interface is still answered with S_OK.
    HRESULT ShowObject() override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        const HDC dc = ::GetDC(m_pOwner->m_hwndHost);
        if (!dc)
            return E_FAIL;
        if (m_pViewObject) {
            const RECT r = m_pOwner->GetBounds();
            m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &r, &r, nullptr, 0);
        }
        ::ReleaseDC(m_pOwner->m_hwndHost, dc);
        return S_OK;
    }
    HRESULT OnShowWindow(BOOL) override { return E_NOTIMPL; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    HRESULT GetWindow(HWND *window) override
    {
        if (!window)
            return E_POINTER;
        if (!m_pOwner)
            return E_UNEXPECTED;
        // An object may ask for its window before it has activated. No host is set at that point,
        // so the child window is made on demand; after windowless activation the host is the skin
        // window and nothing is created.
        if (!m_pOwner->m_hwndHost)
            createChildWindow();
        *window = m_pOwner->m_hwndHost;
        return *window ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }

    // IOleInPlaceSite
    HRESULT CanInPlaceActivate() override { return S_OK; }
    // The plain call carries no flags, so ACTIVATE_WINDOWLESS is absent and the object gets a
    // child window.
    HRESULT OnInPlaceActivate() override
    {
        BOOL noRedraw = FALSE;
        return OnInPlaceActivateEx(&noRedraw, 0);
    }
    HRESULT OnUIActivate() override
    {
        m_bUIActivated = true;
        return S_OK;
    }
    // Each call hands out a new frame object whose reference passes to the caller. The null
    // document window tells the object that document and frame share one window.
    HRESULT GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **document, RECT *position, RECT *clip,
        OLEINPLACEFRAMEINFO *info) override
    {
        if (!frame || !document || !position || !clip || !info)
            return E_POINTER;
        if (!m_pOwner)
            return E_UNEXPECTED;
        if (m_pWindow) {
            ::GetClientRect(m_pWindow->GetWindowHandle(), position);
            ::GetClientRect(m_pWindow->GetWindowHandle(), clip);
        }
        *frame = new CActiveXFrameWnd(m_pOwner);
        *document = nullptr;
        // One empty accelerator entry: the objects look for a table, and there is nothing in it.
        static const char emptyTable[8] = {};
        info->cb = 20;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_pOwner->GetWindowManager()->PaintWindow();
        info->haccel = const_cast<char *>(emptyTable);
        info->cAccelEntries = 1;
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override
    {
        m_bUIActivated = false;
        return S_OK;
    }
    HRESULT OnInPlaceDeactivate() override { return OnInPlaceDeactivateEx(TRUE); }
    HRESULT DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnPosRectChange(const RECT *) override { return E_NOTIMPL; }

    // IOleInPlaceSiteEx
    HRESULT OnInPlaceActivateEx(BOOL *, DWORD flags) override
    {
        if (!m_pOwner || !m_pOwner->m_pUnk)
            return E_UNEXPECTED;
        OleLockRunning(m_pOwner->m_pUnk, TRUE, FALSE);
        // Starting from failure sends two cases into the windowed branch below: an object that did
        // not ask for windowless activation, and one that asked but does not offer
        // IOleInPlaceObjectWindowless.
        HRESULT hr = E_FAIL;
        if (flags & ACTIVATE_WINDOWLESS) {
            m_bWindowless = true;
            hr = m_pOwner->m_pUnk->QueryInterface(
                IID_IOleInPlaceObjectWindowless, reinterpret_cast<void **>(&m_pInPlaceObject));
            // The skin window becomes the host, so device contexts, capture and invalidation
            // requested through this site all act on it.
            m_pOwner->m_hwndHost = m_pOwner->GetWindowManager()->PaintWindow();
            m_pOwner->GetWindowManager()->AddFilter(m_pOwner);
        }
        if (FAILED(hr)) {
            // Must be cleared before the rectangles are computed below. It also makes
            // FilterMessage and Paint leave the object alone, even if the filter was added a
            // moment ago.
            m_bWindowless = false;
            hr = createChildWindow();
            if (FAILED(hr))
                return hr;
            hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void **>(&m_pInPlaceObject));
        }
        if (m_pInPlaceObject) {
            // A windowless object is placed in skin window coordinates, a windowed one relative to
            // its child window: bounds {10, 20, 110, 70} are passed on as they are or as {0, 0,
            // 100, 50}.
            const RECT r = m_bWindowless ? m_pOwner->GetBounds() : atOrigin(m_pOwner->GetBounds());
            m_pInPlaceObject->SetObjectRects(&r, &r);
        }
        m_bInPlaceActive = SUCCEEDED(hr);
        return hr;
    }
    // Undoes the activation but keeps the object and its site, so it can be activated again. The
    // message filter stays registered until ReleaseHostedObject; with the active flag cleared,
    // FilterMessage passes nothing on.
    HRESULT OnInPlaceDeactivateEx(BOOL) override
    {
        m_bInPlaceActive = false;
        releaseAndClear(m_pInPlaceObject);
        destroyChildWindow();
        return S_OK;
    }
    HRESULT RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    HRESULT CanWindowlessActivate() override { return S_OK; }
    HRESULT GetCapture() override { return m_bCaptured ? S_OK : S_FALSE; }
    HRESULT SetCapture(BOOL capture) override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        // The flag does more than answer GetCapture: while it is set, FilterMessage skips its hit
        // test, so a drag that leaves the object's rectangle still reaches it.
        m_bCaptured = capture != FALSE;
        if (m_bCaptured)
            ::SetCapture(m_pOwner->m_hwndHost);
        else
            ::ReleaseCapture();
        return S_OK;
    }
    HRESULT GetFocus() override { return m_bFocused ? S_OK : S_FALSE; }
    HRESULT SetFocus(BOOL focus) override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        // Gaining focus also moves the skin's focus to the control, which FilterMessage checks
        // before it passes on key messages. Losing it only changes the flag.
        if (focus)
            m_pOwner->SetFocus();
        m_bFocused = focus != FALSE;
        return S_OK;
    }
    HRESULT GetDC(const RECT *, DWORD flags, HDC *dc) override
    {
        if (!dc)
            return E_POINTER;
        if (!m_pOwner)
            return E_UNEXPECTED;
        *dc = ::GetDC(m_pOwner->m_hwndHost);
        // The object asked for a context with its background already painted. The whole bounds are
        // filled white, whatever rectangle was requested.
        if (flags & OLEDC_PAINTBKGND) {
            const RECT r = m_bWindowless ? m_pOwner->GetBounds() : atOrigin(m_pOwner->GetBounds());
            ::FillRect(*dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        return S_OK;
    }
    HRESULT ReleaseDC(HDC dc) override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        return ::ReleaseDC(m_pOwner->m_hwndHost, dc) ? S_OK : E_FAIL;
    }
    HRESULT InvalidateRect(const RECT *rect, BOOL erase) override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        // For a windowless object the rectangle is already in the host window's coordinates, so it
        // needs no shift. A null rectangle invalidates the entire host, which is then the whole
        // skin window.
        return ::InvalidateRect(m_pOwner->m_hwndHost, rect, erase) ? S_OK : E_FAIL;
    }
    HRESULT InvalidateRgn(HRGN, BOOL erase) override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        // The region is not evaluated; invalidating the whole host window covers it at the cost of
        // extra painting.
        return ::InvalidateRect(m_pOwner->m_hwndHost, nullptr, erase) ? S_OK : E_FAIL;
    }
    HRESULT ScrollRect(int, int, const RECT *, const RECT *) override { return S_OK; }
    HRESULT AdjustRect(RECT *) override { return S_OK; }
    HRESULT OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        // A windowless object has no window procedure of its own, so default handling is done on
        // the host window for it.
        const LRESULT answer = ::DefWindowProcW(m_pOwner->m_hwndHost, message, wParam, lParam);
        if (result)
            *result = answer;
        return S_OK;
    }

    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IUnknown **control) override
    {
        if (!control)
            return E_POINTER;
        *control = nullptr;
        if (!m_pOwner || !m_pOwner->m_pUnk)
            return E_UNEXPECTED;
        // The site puts no wrapper around the object, so its own IDispatch stands in for the
        // extended control.
        return m_pOwner->m_pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(control));
    }
    HRESULT TransformCoords(POINT *, POINT *, DWORD) override { return S_OK; }
    HRESULT TranslateAccelerator(MSG *, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL got) override
    {
        m_bFocused = got != FALSE;
        return S_OK;
    }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    // IOleContainer
    HRESULT ParseDisplayName(void *, wchar_t *, ULONG *, IUnknown **) override { return E_NOTIMPL; }
    HRESULT EnumObjects(DWORD, IEnumUnknown **objects) override
    {
        if (!objects)
            return E_POINTER;
        *objects = nullptr;
        if (!m_pOwner || !m_pOwner->m_pUnk)
            return E_UNEXPECTED;
        *objects = new CActiveXEnum(m_pOwner->m_pUnk);
        return S_OK;
    }
    HRESULT LockContainer(BOOL lock) override
    {
        m_bLocked = lock != FALSE;
        return S_OK;
    }

private:
    // When ReleaseHostedObject drops the last reference, the owner is already null, so nothing
    // here reaches back into the control.
    ~CActiveXCtrl()
    {
        destroyChildWindow();
        releaseAndClear(m_pUnkSite);
        releaseAndClear(m_pViewObject);
        releaseAndClear(m_pInPlaceObject);
    }
    HRESULT createChildWindow()
    {
        if (!m_pOwner)
            return E_UNEXPECTED;
        if (!m_pWindow)
            m_pWindow = new CActiveXWnd(this);
        m_pOwner->m_hwndHost = m_pWindow->Init(m_pOwner->GetWindowManager()->PaintWindow());
        return m_pOwner->m_hwndHost ? S_OK : E_FAIL;
    }
    void destroyChildWindow()
    {
        if (!m_pWindow)
            return;
        // Windows sends messages such as WM_DESTROY while DestroyWindow runs, and they still
        // arrive at the CActiveXWnd. It may therefore be deleted only afterwards.
        if (const HWND window = m_pWindow->GetWindowHandle())
            ::DestroyWindow(window);
        delete m_pWindow;
        m_pWindow = nullptr;
        // A windowless object's host handle is the skin window, which lives on, so it is left in
        // place.
        if (m_pOwner && !m_bWindowless)
            m_pOwner->m_hwndHost = nullptr;
    }

    ComRefCount m_refs;
    // Not counted, and null once the control has released the object. The object may still hold
    // the site then, so the methods that need the control test this first and return E_UNEXPECTED.
    CActiveXUI *m_pOwner = nullptr;
    CActiveXWnd *m_pWindow = nullptr;
    IUnknown *m_pUnkSite = nullptr;
    IViewObject *m_pViewObject = nullptr;
    // The view object answers hit tests (it is an IViewObjectEx).
    bool m_bViewObjectEx = false;
    // Set only between in-place activation and deactivation. While m_bWindowless is true it holds
    // an IOleInPlaceObjectWindowless, and FilterMessage casts it back on that condition.
    IOleInPlaceObject *m_pInPlaceObject = nullptr;
    bool m_bLocked = false;
    bool m_bFocused = false;
    bool m_bCaptured = false;
    bool m_bUIActivated = false;
    bool m_bInPlaceActive = false;
    // True until an activation decides otherwise, so Paint also draws an object that has a view
    // but has not been activated in place.
    bool m_bWindowless = true;
};

HWND CActiveXWnd::Init(HWND parent)
{
    // Created with no size; CActiveXUI::SetBounds moves it to the laid-out rectangle.
    Create(parent, L"UIActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
    return m_hWnd;
}

// Runs a verb on the hosted object with this child window as its parent. Does nothing when the
// control is gone or hosts no object.
void CActiveXWnd::doVerb(LONG verb)
{
    if (!m_site->m_pOwner)
        return;
    IOleObject *object = nullptr;
    if (FAILED(m_site->m_pOwner->QueryHostedObject(IID_IOleObject, reinterpret_cast<void **>(&object))))
        return;
    const RECT r = m_site->m_pOwner->GetBounds();
    object->DoVerb(verb, nullptr, static_cast<IOleClientSite *>(m_site), 0, m_hWnd, &r);
    object->Release();
}

LRESULT CActiveXWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        m_site->m_bFocused = true;
        // The object reports back through OnUIActivate, which sets the flag, so later focus
        // changes do not repeat the verb until OnUIDeactivate clears it.
        if (!m_site->m_bUIActivated)
            doVerb(OLEIVERB_UIACTIVATE);
        break;
    case WM_KILLFOCUS: m_site->m_bFocused = false; break;
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        // Nothing is drawn here, but the pair must run: it validates the update region, and
        // without it Windows would keep sending WM_PAINT.
        BeginPaint(m_hWnd, &ps);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, so the default fill does not flicker beneath an object
        // that draws itself.
        if (m_site->m_pViewObject)
            return 1;
        break;
    case WM_MOUSEACTIVATE: {
        IOleObject *object = nullptr;
        if (m_site->m_pOwner
            && SUCCEEDED(m_site->m_pOwner->QueryHostedObject(IID_IOleObject, reinterpret_cast<void **>(&object)))) {
            DWORD status = 0;
            object->GetMiscStatus(DVASPECT_CONTENT, &status);
            object->Release();
            // A click activates an object that is not active yet, unless it declares that it does
            // not want this. The message then still goes to the default handling.
            if (!(status & OLEMISC_NOUIACTIVATE) && !m_site->m_bInPlaceActive)
                doVerb(OLEIVERB_INPLACEACTIVATE);
        }
        break;
    }
    // Stops the wheel here; default handling would hand the message on to the parent window.
    case WM_MOUSEWHEEL: return 0;
    default: break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

CActiveXUI::CActiveXUI() = default;

CActiveXUI::~CActiveXUI()
{
    // The derived parts are already destroyed at this point, so only this class's version can run;
    // the qualified name makes that visible.
    CActiveXUI::ReleaseHostedObject();
}

const wchar_t *CActiveXUI::GetTypeName() const
{
    return L"ActiveXUI";
}

// The result is an untyped pointer, so a caller that asks for "ActiveX" must cast it back to
// exactly CActiveXUI: with several bases, another type may lie at a different address.
void *CActiveXUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ActiveX")
        return this;
    return CControlUI::QueryKind(kind);
}

bool CActiveXUI::SetClassIdText(const wchar_t *text)
{
    wchar_t buffer[100] = {};
    // At most 99 characters are copied into the zeroed buffer of 100, so the text always ends with
    // a null; longer text is cut.
    if (text)
        std::wcsncpy(buffer, text, 99);
    // The conversion results are not tested. A failure shows as the zero id, which SetClassId
    // turns down.
    CLSID clsid {};
    if (buffer[0] == L'{')
        CLSIDFromString(buffer, &clsid);
    else
        CLSIDFromProgID(buffer, &clsid);
    return SetClassId(clsid);
}

bool CActiveXUI::SetClassId(REFCLSID clsid)
{
    // A rejected id leaves the current class and any hosted object as they are.
    if (clsid == CLSID {})
        return false;
    m_clsid = clsid;
    // Makes the next SetBounds create an object of the new class. Until then the former object
    // stays, because CreateHostedObject is what releases it.
    m_bCreated = false;
    if (!m_bDelayCreate)
        CreateHostedObject();
    return true;
}

void CActiveXUI::SetCreateDeferred(bool deferred)
{
    if (m_bDelayCreate == deferred)
        return;
    // Turning deferral off makes up for a creation that was held back, provided a class is known
    // and none has been tried yet. This lets "clsid" and "delaycreate" come in either order.
    if (!deferred && !m_bCreated && m_clsid != CLSID {})
        CreateHostedObject();
    m_bDelayCreate = deferred;
}

HRESULT CActiveXUI::QueryHostedObject(REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!m_pUnk)
        return E_PENDING;
    return m_pUnk->QueryInterface(iid, object);
}

bool CActiveXUI::CreateHostedObject()
{
    ReleaseHostedObject();
    // Set before anything can fail, so a failed creation is not repeated at every layout; a new
    // class id clears it again.
    m_bCreated = true;
    IOleControl *control = nullptr;
    if (!m_sModuleName.IsEmpty()) {
        // A server module that is not registered: its own class factory, loaded by name.
        if (const HMODULE module = LoadLibraryW(m_sModuleName)) {
            // The object's code runs from this module, so it has to stay loaded as long as the
            // object lives.
            const auto getClassObject
                = reinterpret_cast<GetClassObjectFunction>(GetProcAddress(module, "DllGetClassObject"));
            IClassFactory *factory = nullptr;
            if (getClassObject
                && SUCCEEDED(getClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory)))
                && factory) {
                factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void **>(&control));
                factory->Release();
            }
        }
    }
    // Reached with no object when no module is named or the module yields none; the registered
    // server is then used.
    if (!control
        && FAILED(CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl, reinterpret_cast<void **>(&control))))
        return false;
    // The query gives m_pUnk a reference of its own, which keeps the object alive after the first
    // pointer is released.
    const HRESULT asObject = control->QueryInterface(IID_IOleObject, reinterpret_cast<void **>(&m_pUnk));
    control->Release();
    if (FAILED(asObject))
        return false;

    // The creation reference stays with m_pControl until ReleaseHostedObject; the object takes its
    // own when it is given the site.
    m_pControl = new CActiveXCtrl;
    m_pControl->m_pOwner = this;
    DWORD status = 0;
    m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &status);
    IOleClientSite *site = nullptr;
    m_pControl->QueryInterface(IID_IOleClientSite, reinterpret_cast<void **>(&site));
    // Some objects need their site before their state is initialised and say so in this bit; the
    // others get it after InitNew. Just one of the two SetClientSite calls runs.
    if (status & OLEMISC_SETCLIENTSITEFIRST)
        m_pUnk->SetClientSite(site);
    IPersistStreamInit *persist = nullptr;
    // Optional: an object without this interface has nothing to initialise and creation goes on.
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void **>(&persist)))) {
        const HRESULT initialised = persist->InitNew();
        persist->Release();
        if (FAILED(initialised)) {
            // A failed creation leaves no object behind (and is not tried again by itself).
            site->Release();
            CActiveXUI::ReleaseHostedObject();
            return false;
        }
    }
    if (!(status & OLEMISC_SETCLIENTSITEFIRST))
        m_pUnk->SetClientSite(site);

    // The richest view interface is tried first. IViewObjectEx extends IViewObject2, which extends
    // IViewObject, so one pointer can hold whichever answers. The flag beside it records whether
    // the hit test may be called.
    void **view = reinterpret_cast<void **>(&m_pControl->m_pViewObject);
    HRESULT viewed = m_pUnk->QueryInterface(IID_IViewObjectEx, view);
    m_pControl->m_bViewObjectEx = SUCCEEDED(viewed);
    if (FAILED(viewed))
        viewed = m_pUnk->QueryInterface(IID_IViewObject2, view);
    if (FAILED(viewed))
        viewed = m_pUnk->QueryInterface(IID_IViewObject, view);

    m_pUnk->SetHostNames(L"UIActiveX", nullptr);
    // Sent before activation, so a listener can already query the object and set it up before it
    // shows.
    if (m_pManager)
        m_pManager->SendNotification(this, L"showactivex");
    // Stands as the result only if activation is skipped, for an object invisible at run time or a
    // control without a manager; otherwise the verb's result replaces it.
    HRESULT hr = viewed;
    if (!(status & OLEMISC_INVISIBLEATRUNTIME) && m_pManager) {
        const RECT r = m_rcBounds;
        // The object calls the site back during this verb, so the choice of hosting and the
        // in-place pointer are normally settled when it returns.
        hr = m_pUnk->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, m_pManager->PaintWindow(), &r);
    }
    IObjectWithSite *withSite = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void **>(&withSite)))) {
        // The object may count the site through this interface as well, which is why
        // ReleaseHostedObject sets it back to null.
        withSite->SetSite(static_cast<IOleClientSite *>(m_pControl));
        withSite->Release();
    }
    site->Release();
    return SUCCEEDED(hr);
}

// The order matters. Close may still call the site to deactivate and needs the owner pointer, so
// that is cleared only after the object is released. Resetting both kinds of site makes the object
// drop its references, which would otherwise keep the two alive through each other.
void CActiveXUI::ReleaseHostedObject()
{
    m_hwndHost = nullptr;
    if (m_pUnk) {
        IObjectWithSite *withSite = nullptr;
        if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void **>(&withSite)))) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        m_pUnk->Close(OLECLOSE_NOSAVE);
        m_pUnk->SetClientSite(nullptr);
        m_pUnk->Release();
        m_pUnk = nullptr;
    }
    if (m_pControl) {
        m_pControl->m_pOwner = nullptr;
        m_pControl->Release();
        m_pControl = nullptr;
    }
    if (m_pManager)
        m_pManager->RemoveFilter(this);
}

void CActiveXUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    // The first layout triggers a deferred creation. It comes after the base call because creation
    // activates the object with m_rcBounds.
    if (!m_bCreated)
        CreateHostedObject();
    if (!m_pUnk || !m_pControl)
        return;
    const HDC screen = GetDC(nullptr);
    const int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    // OLE extents are in hundredths of a millimetre, 2540 to the inch: 300 pixels at 96 dpi give
    // 762000 / 96 = 7937, the fraction dropped. The product is formed in 64 bits so that a large
    // size cannot overflow before the division.
    const SIZEL himetric {LONG(std::int64_t(2540) * (m_rcBounds.right - m_rcBounds.left) / dpiX),
        LONG(std::int64_t(2540) * (m_rcBounds.bottom - m_rcBounds.top) / dpiY)};
    m_pUnk->SetExtent(DVASPECT_CONTENT, &himetric);
    if (m_pControl->m_pInPlaceObject) {
        const RECT r = m_pControl->m_bWindowless ? RECT(m_rcBounds) : atOrigin(m_rcBounds);
        m_pControl->m_pInPlaceObject->SetObjectRects(&r, &r);
    }
    if (!m_pControl->m_bWindowless && m_hwndHost)
        MoveWindow(m_hwndHost, m_rcBounds.left, m_rcBounds.top, m_rcBounds.right - m_rcBounds.left,
            m_rcBounds.bottom - m_rcBounds.top, TRUE);
}

void CActiveXUI::showHostWindow()
{
    // Only a child window may be shown or hidden here. For a windowless object the handle is the
    // skin window, and hiding that would hide the whole interface.
    if (m_pControl && !m_pControl->m_bWindowless && m_hwndHost)
        ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetVisible(bool visible)
{
    // The base call goes first because showHostWindow reads the new state through IsVisible.
    CControlUI::SetVisible(visible);
    showHostWindow();
}

void CActiveXUI::SetInheritedVisible(bool visible)
{
    CControlUI::SetInheritedVisible(visible);
    showHostWindow();
}

void CActiveXUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    // With creation not deferred, "clsid" creates the object at once, so "modulename" has to be
    // set before it to have an effect on that object.
    if (n == L"clsid")
        SetClassIdText(value);
    else if (n == L"modulename")
        SetServerModule(value);
    else if (n == L"delaycreate")
        SetCreateDeferred(attr::isTrue(value));
    else
        CControlUI::SetAttribute(name, value);
}

void CActiveXUI::Paint(HDC dc, const RECT &dirty)
{
    // A windowed object paints in its child window, so only a windowless one with a view interface
    // is drawn here.
    if (!RectsMeet(dirty, m_rcBounds) || !m_pControl || !m_pControl->m_bWindowless || !m_pControl->m_pViewObject)
        return;
    const RECT r = m_rcBounds;
    // The dirty rectangle only decides whether to draw; the object is given its full bounds, since
    // a smaller rectangle would scale it.
    m_pControl->m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &r, &r, nullptr, 0);
}

LRESULT CActiveXUI::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled)
{
    // Only windowless objects take the window's messages from here; windowed ones have their own.
    if (!m_pControl || !m_pControl->m_bInPlaceActive || !m_pControl->m_pInPlaceObject || !m_pControl->m_bWindowless)
        return 0;
    const bool mouse = message >= WM_MOUSEMOVE && message <= 0x020D;
    if (!IsMouseEnabled() && mouse)
        return 0;
    bool markHandled = true;
    if (mouse || message == WM_SETCURSOR) {
        // With capture held, the object gets mouse messages wherever the pointer is. Otherwise it
        // must confirm a hit first, and one that cannot answer hit tests gets none.
        if (!m_pControl->m_bCaptured) {
            if (!m_pControl->m_bViewObjectEx)
                return 0;
            DWORD hit = HITRESULT_OUTSIDE;
            const RECT r = m_rcBounds;
            const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            static_cast<IViewObjectEx *>(m_pControl->m_pViewObject)->QueryHitPoint(DVASPECT_CONTENT, &r, p, 0, &hit);
            // Only a definite hit counts; a transparent or merely close point leaves the message
            // to the rest of the skin.
            if (hit != HITRESULT_HIT)
                return 0;
        }
        // The object sees the message, but it is not marked as handled whatever the object
        // answers.
        if (message == WM_SETCURSOR)
            markHandled = false;
    } else if (message == 0x0053 || message == WM_CONTEXTMENU) {
        markHandled = false;
    } else if (message >= WM_KEYDOWN && message <= 0x0108) {
        // Keys go to the object only while this control has the skin's focus.
        if (!IsFocused())
            return 0;
    } else {
        return 0;
    }
    LRESULT result = 0;
    auto *windowless = static_cast<IOleInPlaceObjectWindowless *>(m_pControl->m_pInPlaceObject);
    // S_OK means the object processed the message. With another answer, such as S_FALSE, handled
    // keeps the value it came in with.
    if (windowless->OnWindowMessage(message, wParam, lParam, &result) == S_OK)
        handled = markHandled;
    return result;
}

} // namespace DuiLib
