// The per-window engine of skin windows: it turns the window's messages into events for the
// controls, paints the control tree off screen (or into a layered window), keeps focus, hover,
// capture, tab order, shortcuts, timers and the notifications controls send, and holds the
// window's fonts, images and default attributes. A few settings are process-wide: the module
// instance, the skin folder and the skin zip.
#pragma once

#include "UIControl.h"
#include "UIPtrArray.h"
#include "UIString.h"
#include "UIStringMap.h"
#include "UIZip.h"
#include "WinGdi.h"
#include "WinUser.h"

#include <mutex>

namespace DuiLib {

// The declarations below use this type through pointers alone, so a forward declaration is enough
// here.
struct UIImageInfo;

// UIEVENT_MOUSE_FIRST and UIEVENT_MOUSE_LAST are bounds for range tests: the wheel event, 18,
// falls between 8 and 19, while UIEVENT_KILLFOCUS, 20, falls outside. A new mouse event needs a
// value inside the bounds, or a range test will miss it.
enum UIEventType {
    UIEVENT_KEYDOWN = 3,
    UIEVENT_KEYUP = 4,
    UIEVENT_CHAR = 5,
    UIEVENT_SYSKEY = 6,
    UIEVENT_MOUSE_FIRST = 8,
    UIEVENT_MOUSEMOVE = 9,
    UIEVENT_MOUSELEAVE = 10,
    UIEVENT_MOUSEENTER = 11,
    UIEVENT_MOUSEHOVER = 12,
    UIEVENT_BUTTONDOWN = 13,
    UIEVENT_BUTTONUP = 14,
    UIEVENT_RBUTTONDOWN = 15,
    UIEVENT_DBLCLICK = 16,
    UIEVENT_CONTEXTMENU = 17,
    UIEVENT_SCROLLWHEEL = 18,
    UIEVENT_MOUSE_LAST = 19,
    UIEVENT_KILLFOCUS = 20,
    UIEVENT_SETFOCUS = 21,
    UIEVENT_WINDOWSIZE = 22,
    UIEVENT_SETCURSOR = 23,
    UIEVENT_TIMER = 24,
};

// Search flags of SearchControl.
constexpr UINT UIFIND_VISIBLE = 0x00000001, UIFIND_ENABLED = 0x00000002, UIFIND_HITTEST = 0x00000004,
               UIFIND_TOP_FIRST = 0x00000008, UIFIND_ME_FIRST = 0x80000000;
// Behaviour flags of GetBehaviourFlags.
constexpr UINT UIFLAG_TABSTOP = 0x00000001, UIFLAG_SETCURSOR = 0x00000002;

// One input event on its way to a control. The manager builds it on the stack and passes it to
// DispatchEvent, so a control that needs the data later has to copy it. initEvent fills the first
// four fields; each message case adds what its event type calls for.
struct UIEvent
{
    int Type = 0;
    // The control the event is aimed at, such as the focused or the pressed one, and not the
    // source of the input.
    CControlUI *pSender = nullptr;
    DWORD dwTimestamp = 0;
    // Client coordinates of the window. They repeat the last recorded mouse position even for key
    // and timer events; the cursor event replaces them with the current position.
    POINT ptMouse {0, 0};
    // Holds a character for UIEVENT_CHAR, but a virtual-key code for the key-down, key-up and
    // system-key events.
    wchar_t chKey = 0;
    // Bits in the MK_ style. They come from keyState() for keys, wheel and cursor, and from the
    // message's own wParam for the mouse buttons.
    WORD wKeyState = 0;
    // The meaning depends on Type: the control's own timer id for UIEVENT_TIMER, and 1 for down or
    // 0 for up for UIEVENT_SCROLLWHEEL.
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct UINotify
{
    CUIString sType;
    CUIString sVirtualWnd;
    CControlUI *pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct UIFontInfo
{
    HFONT hFont = nullptr;
    CUIString sFontName;
    int iSize = 0;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    TEXTMETRICW tm {};
};

// Ties a window timer to the control that asked for it. WM_TIMER is matched on hWnd and uWinTimer,
// and the control then receives nLocalID. Two controls may therefore both use local id 1: their
// records differ in uWinTimer. The fields have no defaults, so the creator must set each one.
struct UITimerRecord
{
    CControlUI *pSender;
    UINT nLocalID;
    HWND hWnd;
    UINT uWinTimer;
    // A killed timer can still have a WM_TIMER waiting in the queue. The flag makes the timer case
    // pass over the record, so the control gets no late event.
    bool bKilled;
};

class INotifyUI
{
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(UINotify &msg) = 0;
};

// Used at two stages with different rules. A pre-filter sees the message before it is dispatched,
// and its return value is ignored: setting handled simply swallows the message. A filter of the
// second kind runs inside HandleWindowMessage, where its return value becomes the window
// procedure's result. handled is false on entry to each call.
class IMessageFilterUI
{
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) = 0;
};

// Asked before the pre-filters and the Tab and shortcut keys. A message that RunAccelerators
// reports as taken is neither translated nor dispatched.
class ITranslateAccelerator
{
public:
    virtual ~ITranslateAccelerator() = default;
    // 0 when the message was consumed.
    virtual LRESULT TranslateKeys(MSG *msg) = 0;
};

// The manager belongs to the thread of its window, and its per-window members have no lock of
// their own. Another thread must not call into it directly; ProcessLock covers the static,
// process-wide part.
class CWindowManagerUI
{
public:
    CWindowManagerUI();
    // A copy would share device contexts, bitmaps and control pointers with the original, with no
    // telling which of the two has to release them.
    CWindowManagerUI(const CWindowManagerUI &) = delete;
    CWindowManagerUI &operator=(const CWindowManagerUI &) = delete;
    ~CWindowManagerUI();

    void Init(HWND window);
    HWND PaintWindow() const { return m_hWndPaint; }
    HDC PaintDC() const { return m_hDcPaint; }
    CControlUI *GetRootControl() const { return m_pRoot; }
    bool SetRootControl(CControlUI *control);
    bool AttachControlTree(CControlUI *control, CControlUI *parent = nullptr);
    void ForgetControl(CControlUI *control);

    // True means the message is finished and `result` is the answer; false leaves it to default
    // processing, even if controls have already received an event for it. Several cases return
    // true without writing `result`, WM_PAINT and WM_SIZE among them, so the caller must
    // initialise it.
    bool HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    bool PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static bool PreTranslate(MSG *msg);
    static void MessageLoop();

    SIZE GetInitialSize() const { return m_szInitWindowSize; }
    void ApplyInitSize(int cx, int cy);
    RECT GetResizeBorder() const { return m_rcSizeBox; }
    void SetResizeBorder(const RECT &rect) { m_rcSizeBox = rect; }
    RECT GetCaptionArea() const { return m_rcCaption; }
    void SetCaptionArea(const RECT &rect) { m_rcCaption = rect; }
    SIZE GetCornerSize() const { return m_szRoundCorner; }
    void SetCornerSize(int cx, int cy) { m_szRoundCorner = SIZE {cx, cy}; }
    SIZE GetMinimumSize() const { return m_szMinWindow; }
    // Stores the limit without resizing the window; it takes effect at the next WM_GETMINMAXINFO.
    // Each axis counts by itself, and zero leaves it to the system: with 300 and 0 just the width
    // is limited.
    void SetMinimumSize(int cx, int cy) { m_szMinWindow = SIZE {cx, cy}; }
    void SetMaximumSize(int cx, int cy) { m_szMaxWindow = SIZE {cx, cy}; }
    int GetWindowOpacity() const { return m_nOpacity; }
    void SetWindowOpacity(int alpha);
    bool IsLayeredPainting() const { return m_bLayered; }
    // Sets the painting mode alone; the window's extended style is not touched here.
    void SetLayeredPainting(bool on) { m_bLayered = on; }
    void SetShowDirty(bool on) { m_bShowUpdateRect = on; }
    void SetOffscreenPainting(bool on) { m_bOffscreenPaint = on; }
    POINT LastMousePoint() const { return m_ptLastMousePos; }
    CWindowManagerUI *GetResourceParent() const { return m_pParentResourceManager; }
    bool SetResourceParent(CWindowManagerUI *parent);
    void SetVirtualWindowNames(bool on) { m_bUsedVirtualWnd = on; }

    DWORD DisabledTextColor() const;
    void SetDisabledTextColor(DWORD colour) { m_dwDefaultDisabledColor = colour; }
    DWORD DefaultTextColor() const;
    void SetDefaultTextColor(DWORD colour) { m_dwDefaultFontColor = colour; }
    DWORD LinkTextColor() const;
    void SetLinkTextColor(DWORD colour) { m_dwDefaultLinkFontColor = colour; }
    DWORD LinkHoverTextColor() const;
    void SetLinkHoverTextColor(DWORD colour) { m_dwDefaultLinkHoverFontColor = colour; }
    DWORD SelectedBackColor() const;
    void SetSelectedBackColor(DWORD colour) { m_dwDefaultSelectedBkColor = colour; }

    void InvalidateArea(const RECT &rect);
    // Sets the flag and nothing more: no area is invalidated by this call.
    void RequestLayout() { m_bUpdateNeeded = true; }
    CControlUI *GetFocusedControl() const { return m_pFocus; }
    void SetFocusedControl(CControlUI *control);
    void DeferFocus(CControlUI *control);
    bool MoveTabFocus(bool forward);
    void CaptureMouse();
    void ReleaseMouse();
    bool IsMouseCaptured() const { return m_bMouseCapture; }

    bool StartTimer(CControlUI *control, UINT id, UINT elapse);
    bool StopTimer(CControlUI *control, UINT id);
    void StopControlTimers(CControlUI *control);
    void ClearTimers();

    bool JoinOptionGroup(const wchar_t *group, CControlUI *option);
    CUIPtrArray *OptionGroupMembers(const wchar_t *group) const;
    void LeaveOptionGroup(const wchar_t *group, CControlUI *option);
    void ClearOptionGroups();

    CControlUI *FindControl(const wchar_t *name) const;
    CControlUI *FindControlAt(POINT point) const;

    bool AddNotifyListener(INotifyUI *listener);
    bool RemoveNotifyListener(INotifyUI *listener);
    bool AddPreFilter(IMessageFilterUI *filter);
    bool RemovePreFilter(IMessageFilterUI *filter);
    bool AddFilter(IMessageFilterUI *filter);
    bool RemoveFilter(IMessageFilterUI *filter);
    bool AddAfterPaint(CControlUI *control);
    bool RemoveAfterPaint(CControlUI *control);
    bool AddAccelerator(ITranslateAccelerator *accelerator);
    bool RemoveAccelerator(ITranslateAccelerator *accelerator);
    bool RunAccelerators(MSG *msg);

    void ScheduleDelete(CControlUI *control);
    void SendNotification(UINotify &msg, bool async = false);
    void SendNotification(
        CControlUI *sender, const wchar_t *type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);

    UIFontInfo *DefaultFontInfo();
    void SetBaseFont(const wchar_t *face, int size, bool bold, bool underline, bool italic);
    HFONT RegisterFont(const wchar_t *face, int size, bool bold, bool underline, bool italic);
    HFONT FontHandleAt(int index);
    UIFontInfo *FontInfoAt(int index);
    HFONT FindFontHandle(const wchar_t *face, int size, bool bold, bool underline, bool italic) const;
    UIFontInfo *FontInfoOf(HFONT font);
    // Counts the registered fonts; the default font is kept apart in m_DefaultFontInfo and is not
    // included.
    int FontCount() const { return m_aCustomFonts.GetSize(); }
    void ClearFonts();

    UIImageInfo *CachedImage(const wchar_t *name) const;
    UIImageInfo *CacheImage(const wchar_t *name, const wchar_t *type = nullptr, DWORD mask = 0);
    UIImageInfo *GetOrCacheImage(const wchar_t *name, const wchar_t *type = nullptr, DWORD mask = 0);
    void ClearImages();

    void AddDefaultAttributes(const wchar_t *className, const wchar_t *attributes);
    const wchar_t *DefaultAttributesFor(const wchar_t *className) const;
    void ClearDefaultAttributes();

    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetModuleInstance();
    static HINSTANCE GetResourceModule();
    static CUIString GetModuleFolder();
    static CUIString ResourceFolder();
    static void SetResourceFolder(const wchar_t *path);
    static CUIString ResourceZipName();
    static bool IsResourceZipOpen();
    static UISkinArchive *ResourceZipArchive();
    static void UseResourceZipMemory(const void *data, unsigned length);
    static void UseResourceZipFile(const wchar_t *name, bool keepOpen = false);
    static void GetColorShift(short *hue, short *saturation, short *lightness);
    // The lock over the process-wide state (live managers, skin folder, skin zip and the entry
    // being read from it): message boxes run their own windows on worker threads.
    static std::recursive_mutex &ProcessLock();

private:
    // Callbacks for SearchControl, which has a single signature for them. `data` is an untyped
    // pointer to whatever that search needs, so caller and finder must agree on its type:
    // ShortcutFinder, for one, is given a ShortcutSearch.
    static CControlUI *NameMapFinder(CControlUI *control, void *data);
    static CControlUI *PointFinder(CControlUI *control, void *data);
    static CControlUI *TabFinder(CControlUI *control, void *data);
    static CControlUI *ShortcutFinder(CControlUI *control, void *data);
    static CControlUI *LayoutFinder(CControlUI *control, void *data);

    // A hit test can return a control that belongs to another manager. The mouse handlers use this
    // check to leave such a control alone, and null counts as not owned.
    bool isOwn(CControlUI *control) const { return control && control->GetWindowManager() == this; }
    void initEvent(UIEvent &event, int type, CControlUI *target) const;
    void drainNotifications();
    void deliver(UINotify &msg);
    void paintCycle();
    void layOut(bool layered);
    void deleteOffscreen();
    void deleteLayered();
    void fillMetrics(UIFontInfo *font);
    HFONT makeFont(const wchar_t *face, int size, bool bold, bool underline, bool italic) const;
    void onMouseMove(LPARAM lParam);
    void onMouseHover(LPARAM lParam);
    static WORD keyState();
    const CWindowManagerUI *topResourceManager() const;

    // Null means there is no window yet: HandleWindowMessage then returns false before it runs a
    // filter or looks at the message.
    HWND m_hWndPaint = nullptr;
    int m_nOpacity = 255;
    HDC m_hDcPaint = nullptr;
    HDC m_hDcOffscreen = nullptr;
    HBITMAP m_hbmpOffscreen = nullptr;
    HDC m_hDcLayered = nullptr;
    HBITMAP m_hbmpLayered = nullptr;
    BYTE *m_pLayeredBits = nullptr;
    // Created at the first hover over a control that has a tip, and null until then, which is why
    // the mouse handlers test it.
    HWND m_hwndTooltip = nullptr;
    // Kept after the tip is shown, because hiding it from the move and leave handlers needs the
    // same tool description again.
    TOOLINFOW m_ToolTip {};

    bool m_bShowUpdateRect = false;
    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = false;
    bool m_bFocusNeeded = false;
    bool m_bOffscreenPaint = true;
    bool m_bLayered = false;
    // True while a TrackMouseEvent request is pending. Windows drops the request once it has
    // fired, so the hover and leave handlers clear the flag and the next move can make a new one.
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bUsedVirtualWnd = false;

    CControlUI *m_pRoot = nullptr;
    CControlUI *m_pFocus = nullptr;
    // Bare pointers, like the focus, click and key ones around it. A control that is destroyed
    // must no longer be held in them, or the next mouse or key message would reach freed memory.
    CControlUI *m_pEventHover = nullptr;
    // The control that took the last button press. It receives the moves and the release until the
    // button comes up, wherever the cursor is by then.
    CControlUI *m_pEventClick = nullptr;
    // The control that got the last key-down. If its handler moves the focus, the key-up still
    // goes to this one, so press and release stay paired.
    CControlUI *m_pEventKey = nullptr;

    // A point outside the client area until the first mouse message arrives. WM_MOUSELEAVE brings
    // the same value back.
    POINT m_ptLastMousePos {-1, -1};
    SIZE m_szMinWindow {0, 0};
    SIZE m_szMaxWindow {0, 0};
    SIZE m_szInitWindowSize {0, 0};
    RECT m_rcSizeBox {0, 0, 0, 0};
    SIZE m_szRoundCorner {0, 0};
    RECT m_rcCaption {0, 0, 0, 0};
    UINT m_uTimerID = 0x1000;

    CUIPtrArray m_aNotifiers;
    CUIPtrArray m_aTimers;
    CUIPtrArray m_aPreMessageFilters;
    CUIPtrArray m_aMessageFilters;
    CUIPtrArray m_aPostPaintControls;
    // Deleted when WM_DELAYED_CLEANUP arrives, so a control can be given up while one of its own
    // handlers is still running.
    CUIPtrArray m_aDelayedCleanup;
    CUIPtrArray m_aAsyncNotify;
    CUIPtrArray m_aCustomFonts;
    CUIPtrArray m_aTranslateAccelerator;

    CUIStringMap m_mNameHash;
    CUIStringMap m_mOptionGroup;
    CUIStringMap m_mImageHash;
    CUIStringMap m_DefaultAttrHash;

    CWindowManagerUI *m_pParentResourceManager = nullptr;

    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultLinkHoverFontColor = 0xFFD3215F;
    DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;
    UIFontInfo m_DefaultFontInfo;
};

} // namespace DuiLib
