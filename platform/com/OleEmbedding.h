// The object-embedding interfaces between a container and an in-process control: the object
// (IOleObject, its view, its in-place object), and what the container offers it (client site,
// in-place site, control site, container, frame). Only the operations that our skin host and
// the controls it hosts call are declared.
#pragma once

#include "ComBase.h"
#include "WinUser.h"

struct IStream;
// The object and site interfaces name each other in their signatures; pointers to incomplete types
// are enough for that.
class IOleClientSite;
class IOleContainer;
class IOleInPlaceActiveObject;

constexpr DWORD DVASPECT_CONTENT = 1;
// Negative verbs are predefined by OLE, while zero and above belong to the object. UI activation
// goes one step beyond in-place activation: the object also takes the focus and may show its own
// tools.
constexpr LONG OLEIVERB_PRIMARY = 0, OLEIVERB_SHOW = -1, OLEIVERB_UIACTIVATE = -4, OLEIVERB_INPLACEACTIVATE = -5;
// Bits of the GetMiscStatus result, to be tested with a mask: 0x20400 means both invisible at run
// time and site first. The latter asks for SetClientSite before the object's state is initialised.
constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400, OLEMISC_NOUIACTIVATE = 0x4000, OLEMISC_SETCLIENTSITEFIRST = 0x20000;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1;
constexpr DWORD ACTIVATE_WINDOWLESS = 1;
// Bits for the flags of the windowless site's GetDC; 6 asks for an offscreen context with the
// background already painted.
constexpr DWORD OLEDC_NODRAW = 1, OLEDC_PAINTBKGND = 2, OLEDC_OFFSCREEN = 4;
// Successive values, not bits, so compare them for equality: a mask test for HITRESULT_TRANSPARENT
// would also match HITRESULT_HIT (3).
constexpr DWORD HITRESULT_OUTSIDE = 0, HITRESULT_TRANSPARENT = 1, HITRESULT_CLOSE = 2, HITRESULT_HIT = 3;
// The top bit is set, so FAILED is true for it although it means "not ready yet"; test for it
// before treating a failure as final.
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT INPLACE_E_NOTOOLSPACE = static_cast<HRESULT>(0x800401A1u);

// Accelerator and frame details that GetWindowContext reports to the object. The object puts the
// structure's size in cb before the call.
struct OLEINPLACEFRAMEINFO
{
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void *haccel;
    UINT cAccelEntries;
};

// Ids are compared by value in QueryInterface, so a definition must match the id the other side
// answers to bit for bit.
extern const IID IID_IOleObject;
extern const IID IID_IOleClientSite;
extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceSite;
extern const IID IID_IOleInPlaceSiteEx;
extern const IID IID_IOleInPlaceSiteWindowless;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceObjectWindowless;
extern const IID IID_IOleInPlaceActiveObject;
extern const IID IID_IOleInPlaceUIWindow;
extern const IID IID_IOleInPlaceFrame;
extern const IID IID_IOleControl;
extern const IID IID_IOleControlSite;
extern const IID IID_IOleContainer;
extern const IID IID_IParseDisplayName;
extern const IID IID_IObjectWithSite;
extern const IID IID_IEnumUnknown;
extern const IID IID_IViewObject;
extern const IID IID_IViewObject2;
extern const IID IID_IViewObjectEx;
extern const IID IID_IPersistStreamInit;

// The container's main handle on an embedded object: give it a site, set its size, activate it
// with a verb, close it. Slots follow declaration order, so the object and its caller must be
// built against the same declaration. The protected destructor keeps callers from deleting through
// the interface; lifetime goes through Release.
class IOleObject : public IUnknown
{
public:
    // Null detaches the object from its site. Object and site usually hold references to each
    // other, so this call is what breaks the cycle at shutdown.
    virtual HRESULT SetClientSite(IOleClientSite *site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite **site) = 0;
    virtual HRESULT SetHostNames(const wchar_t *container, const wchar_t *object) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    // For in-place verbs the object places itself in `parent` at `position`, and calls back into
    // the site before this returns.
    virtual HRESULT DoVerb(
        LONG verb, const MSG *message, IOleClientSite *site, LONG index, HWND parent, const RECT *position)
        = 0;
    // Sizes are in HIMETRIC units, 2540 to the inch: 96 pixels at 96 dpi are 2540, not 96.
    virtual HRESULT SetExtent(DWORD aspect, const SIZEL *size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL *size) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD *status) = 0;

protected:
    ~IOleObject() = default;
};

// A control's marker interface; creation by class id asks for it.
class IOleControl : public IUnknown
{
protected:
    ~IOleControl() = default;
};

class IPersistStreamInit : public IUnknown
{
public:
    // Gives a new object its default state, in place of loading a saved one.
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

// A lighter way to hand an object its site than IOleObject, for objects that need no embedding.
// GetSite asks the stored site for `riid`, so the caller gets a reference to release.
class IObjectWithSite : public IUnknown
{
public:
    virtual HRESULT SetSite(IUnknown *site) = 0;
    virtual HRESULT GetSite(REFIID riid, void **site) = 0;

protected:
    ~IObjectWithSite() = default;
};

class IViewObject : public IUnknown
{
public:
    // Draws the aspect into `dc` at `bounds` (device pixels).
    virtual HRESULT Draw(DWORD aspect, LONG index, void *aspectInfo, void *targetDevice, HDC targetDc, HDC dc,
        const RECT *bounds, const RECT *windowBounds, void *cont, ULONG_PTR contValue)
        = 0;

protected:
    ~IViewObject() = default;
};

class IViewObject2 : public IViewObject
{
public:
    // Differs in parameters from IOleObject::GetExtent, so a control with both interfaces has to
    // override both.
    virtual HRESULT GetExtent(DWORD aspect, LONG index, void *targetDevice, SIZEL *size) = 0;

protected:
    ~IViewObject2() = default;
};

class IViewObjectEx : public IViewObject2
{
public:
    // HITRESULT_* for a point in the object's bounds.
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT *bounds, POINT location, LONG closeHint, DWORD *hit) = 0;

protected:
    ~IViewObjectEx() = default;
};

// Base of interfaces on both sides. A class that derives from two of its descendants contains two
// IOleWindow and two IUnknown parts, so a cast to either must go through one chosen branch, the
// same one each time for IUnknown.
class IOleWindow : public IUnknown
{
public:
    // A windowless control has no window to give and answers with a failure code.
    virtual HRESULT GetWindow(HWND *window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;

protected:
    ~IOleWindow() = default;
};

class IOleInPlaceObject : public IOleWindow
{
public:
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // `position` is the object's full rectangle and `clip` the part that may show, both in the
    // parent window's client coordinates.
    virtual HRESULT SetObjectRects(const RECT *position, const RECT *clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

class IOleInPlaceObjectWindowless : public IOleInPlaceObject
{
public:
    // S_FALSE means the object did not handle the message and `result` does not count. SUCCEEDED
    // accepts S_FALSE, so compare with S_OK.
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) = 0;
    virtual HRESULT GetDropTarget(void **target) = 0;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

class IOleInPlaceActiveObject : public IOleWindow
{
public:
    // S_OK means the key was consumed; S_FALSE leaves it to the caller's own handling.
    virtual HRESULT TranslateAccelerator(MSG *message) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

class IOleInPlaceUIWindow : public IOleWindow
{
public:
    virtual HRESULT GetBorder(RECT *border) = 0;
    // The rectangle carries the widths wanted on the four sides, not coordinates. An object asks
    // here first and then claims the space with SetBorderSpace.
    virtual HRESULT RequestBorderSpace(const RECT *widths) = 0;
    virtual HRESULT SetBorderSpace(const RECT *widths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject *object, const wchar_t *name) = 0;

protected:
    ~IOleInPlaceUIWindow() = default;
};

class IOleInPlaceFrame : public IOleInPlaceUIWindow
{
public:
    virtual HRESULT SetStatusText(const wchar_t *text) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    // Differs from the IOleControlSite overload just in WORD against DWORD, so a class with both
    // must spell out the exact type in each override.
    virtual HRESULT TranslateAccelerator(MSG *message, WORD id) = 0;

protected:
    ~IOleInPlaceFrame() = default;
};

class IOleClientSite : public IUnknown
{
public:
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IUnknown **moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer **container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

// Callbacks an object makes while it changes state: CanInPlaceActivate, OnInPlaceActivate,
// GetWindowContext, then OnUIActivate, with the UI and in-place deactivation calls undoing them in
// reverse.
class IOleInPlaceSite : public IOleWindow
{
public:
    // Refusal is S_FALSE, which SUCCEEDED lets through; only S_OK permits activation.
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // The frame and document come back as references the object releases. The document may be null
    // when it is the same window as the frame.
    virtual HRESULT GetWindowContext(
        IOleInPlaceFrame **frame, IOleInPlaceUIWindow **document, RECT *position, RECT *clip, OLEINPLACEFRAMEINFO *info)
        = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECT *position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

class IOleInPlaceSiteEx : public IOleInPlaceSite
{
public:
    virtual HRESULT OnInPlaceActivateEx(BOOL *noRedraw, DWORD flags) = 0;
    virtual HRESULT OnInPlaceDeactivateEx(BOOL noRedraw) = 0;
    virtual HRESULT RequestUIActivate() = 0;

protected:
    ~IOleInPlaceSiteEx() = default;
};

// Stands in for the window a windowless control lacks: capture, focus, drawing contexts and
// repainting are requested from the site, which applies them to its own window.
class IOleInPlaceSiteWindowless : public IOleInPlaceSiteEx
{
public:
    virtual HRESULT CanWindowlessActivate() = 0;
    virtual HRESULT GetCapture() = 0;
    virtual HRESULT SetCapture(BOOL capture) = 0;
    virtual HRESULT GetFocus() = 0;
    virtual HRESULT SetFocus(BOOL focus) = 0;
    // Each context obtained here goes back through ReleaseDC, which is also when offscreen drawing
    // reaches the screen.
    virtual HRESULT GetDC(const RECT *rect, DWORD flags, HDC *dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT InvalidateRect(const RECT *rect, BOOL erase) = 0;
    virtual HRESULT InvalidateRgn(HRGN region, BOOL erase) = 0;
    virtual HRESULT ScrollRect(int dx, int dy, const RECT *scroll, const RECT *clip) = 0;
    virtual HRESULT AdjustRect(RECT *rect) = 0;
    virtual HRESULT OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) = 0;

protected:
    ~IOleInPlaceSiteWindowless() = default;
};

class IOleControlSite : public IUnknown
{
public:
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    virtual HRESULT GetExtendedControl(IUnknown **control) = 0;
    // One point is the input and the other the output; the flags choose the direction and whether
    // a position or a size is converted.
    virtual HRESULT TransformCoords(POINT *himetric, POINT *container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG *message, DWORD modifiers) = 0;
    virtual HRESULT OnFocus(BOOL got) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;

protected:
    ~IOleControlSite() = default;
};

class IEnumUnknown : public IUnknown
{
public:
    // Fewer items than asked for gives S_FALSE, with the number delivered in `fetched`. The caller
    // releases each item.
    virtual HRESULT Next(ULONG count, IUnknown **items, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumUnknown **copy) = 0;

protected:
    ~IEnumUnknown() = default;
};

class IParseDisplayName : public IUnknown
{
public:
    virtual HRESULT ParseDisplayName(void *context, wchar_t *name, ULONG *eaten, IUnknown **moniker) = 0;

protected:
    ~IParseDisplayName() = default;
};

class IOleContainer : public IParseDisplayName
{
public:
    virtual HRESULT EnumObjects(DWORD flags, IEnumUnknown **objects) = 0;
    virtual HRESULT LockContainer(BOOL lock) = 0;

protected:
    ~IOleContainer() = default;
};

// Keeps an object running while a container holds it (nothing to do in process).
HRESULT OleLockRunning(IUnknown *object, BOOL lock, BOOL lastUnlockCloses);
