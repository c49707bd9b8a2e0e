/*
 * Turns a plain window into one whose frame and content come from a skin. HandleMessage offers
 * each message to the matching handler, then to HandleCustomMessage, then to m_manager, and last
 * to the window procedure in CWindowWnd. OnCreate strips the caption, selects the skin source,
 * builds the controls and connects this object to m_manager; OnLastMessage undoes that connection.
 * The frame handlers stand in for the system's frame, using the border, caption area, minimum size
 * and corners that m_manager holds.
 */
#include "UIWindowImplBase.h"

#include "UIAttribute_p.h"
#include "UIControl.h"
#include "WinGdi.h"
#include "WinResource.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace DuiLib {

UI_BEGIN_NOTIFY_MAP(WindowImplBase, CNotifyPump)
UI_NOTIFY(L"click", OnClick)
UI_END_NOTIFY_MAP()

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() = default;

void WindowImplBase::InitWindow() { }

// Runs the standard caption buttons by control name. The three size buttons send WM_SYSCOMMAND,
// which HandleSysCommand passes on to the window procedure. "closebtn" only posts its close, so
// this notification finishes before the window goes; its code 1 equals IDOK, the default of Close,
// so ShowModal returns the same for both.
void WindowImplBase::OnClick(UINotify &msg)
{
    if (!msg.pSender)
        return;
    const CUIString name = msg.pSender->GetName();
    if (name == L"closebtn")
        Close(1);
    else if (name == L"minbtn")
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == L"maxbtn")
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == L"restorebtn")
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

void WindowImplBase::Notify(UINotify &msg)
{
    // Goes through the notify map above, by which a "click" reaches OnClick.
    PumpNotification(msg);
}

LRESULT WindowImplBase::FilterMessage(UINT message, WPARAM wParam, LPARAM, bool &)
{
    // The answer of HandleDefaultKey becomes the result, 1 for a key taken and 0 otherwise; the
    // last parameter is left as it came.
    if (message == WM_KEYDOWN && (wParam == WPARAM(VK_RETURN) || wParam == WPARAM(VK_ESCAPE)))
        return HandleDefaultKey(wParam);
    return 0;
}

CControlUI *WindowImplBase::CreateCustomControl(const wchar_t *)
{
    // OnCreate hands this object to the builder as its callback; a subclass with tags of its own
    // overrides this to create their controls.
    return nullptr;
}

UINT WindowImplBase::ClassStyle() const
{
    // Without this style Windows sends no double-click messages to the window.
    return CS_DBLCLKS;
}

// Removes what OnCreate registered. An override that deletes the object has to call this first,
// because it works on the member m_manager. The root is null when the window ends before a skin
// was installed.
void WindowImplBase::OnLastMessage(HWND)
{
    m_manager.RemovePreFilter(this);
    m_manager.RemoveNotifyListener(this);
    if (CControlUI *root = m_manager.GetRootControl())
        m_manager.ForgetControl(root);
}

bool WindowImplBase::HandleDefaultKey(WPARAM key)
{
    if (key != WPARAM(VK_ESCAPE))
        return false;
    Close(1);
    return true;
}

UINT WindowImplBase::SkinSourceKind() const
{
    return UISKIN_FILE;
}

CUIString WindowImplBase::SkinZipName()
{
    return CUIString();
}

LPCWSTR WindowImplBase::SkinResourceId()
{
    return L"";
}

LONG WindowImplBase::WindowStyle()
{
    return LONG(DWORD(GetWindowLongW(m_hWnd, GWL_STYLE)) & ~WS_CAPTION);
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Starts true, so a handler that does not touch it ends the processing and its result goes
    // back to Windows. WM_NCPAINT, for example, stops at HandleNcPaint, while WM_KEYDOWN passes
    // through all the stages unless one of them takes it.
    bool handled = true;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE: result = OnCreate(message, wParam, lParam, handled); break;
    case WM_CLOSE: result = HandleClose(message, wParam, lParam, handled); break;
    case WM_DESTROY: result = HandleDestroy(message, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = HandleNcActivate(message, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = HandleNcCalcSize(message, wParam, lParam, handled); break;
    case WM_NCPAINT: result = HandleNcPaint(message, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = HandleNcHitTest(message, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: result = HandleGetMinMaxInfo(message, wParam, lParam, handled); break;
    case WM_MOUSEWHEEL: result = HandleMouseWheel(message, wParam, lParam, handled); break;
    case WM_MOUSEHOVER: result = HandleMouseHover(message, wParam, lParam, handled); break;
    case WM_SIZE: result = HandleSize(message, wParam, lParam, handled); break;
    case WM_CHAR: result = HandleChar(message, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: result = HandleSysCommand(message, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = HandleKeyDown(message, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = HandleKillFocus(message, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = HandleSetFocus(message, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = HandleLButtonDown(message, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = HandleLButtonUp(message, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: result = HandleMouseMove(message, wParam, lParam, handled); break;
    default: handled = false; break;
    }
    if (handled)
        return result;
    // At this point `handled` comes in false, unlike for the handlers above: an override has to
    // set it to true to keep a message.
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    // When the manager takes the message, it supplies the answer through the last argument.
    if (m_manager.HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// Handlers that leave the message to the manager -----------------------------------------------

#define UI_NOT_HANDLED(handler)                                                                                        \
    LRESULT WindowImplBase::handler(UINT, WPARAM, LPARAM, bool &handled)                                               \
    {                                                                                                                  \
        handled = false;                                                                                               \
        return 0;                                                                                                      \
    }

// The 0 these handlers return is dropped, since HandleMessage overwrites it in the next stage. An
// override that leaves `handled` alone takes the message away from the manager, so set it to false
// to add behaviour without replacing any.
UI_NOT_HANDLED(HandleClose)
UI_NOT_HANDLED(HandleDestroy)
UI_NOT_HANDLED(HandleMouseWheel)
UI_NOT_HANDLED(HandleMouseHover)
UI_NOT_HANDLED(HandleChar)
UI_NOT_HANDLED(HandleKeyDown)
UI_NOT_HANDLED(HandleKillFocus)
UI_NOT_HANDLED(HandleSetFocus)
UI_NOT_HANDLED(HandleLButtonDown)
UI_NOT_HANDLED(HandleLButtonUp)
UI_NOT_HANDLED(HandleMouseMove)
UI_NOT_HANDLED(HandleCustomMessage)

#undef UI_NOT_HANDLED

// The frame -------------------------------------------------------------------------------------

LRESULT WindowImplBase::HandleNcActivate(UINT, WPARAM wParam, LPARAM, bool &handled)
{
    // Keeping the message from the default procedure stops Windows from drawing its own title bar
    // on activation; a minimized window still gets the default treatment. TRUE for wParam 0 lets
    // the deactivation proceed, and for activation Windows ignores the value.
    if (IsIconic(m_hWnd))
        handled = false;
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::HandleNcCalcSize(UINT, WPARAM, LPARAM lParam, bool &)
{
    // Answering 0 with the rectangle unchanged makes the whole window client area, which leaves no
    // room for a system frame.
    if (!IsZoomed(m_hWnd) || !lParam)
        return 0;
    // The first rectangle of either parameter form.
    RECT *rect = reinterpret_cast<RECT *>(lParam);
    // GetMonitorInfoW fails unless the size field is filled in first.
    MONITORINFO monitor {sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // A maximized window gets a client area the size of the monitor's work area, starting at the
    // given left and top. From 0,0 with a work area of 1920 by 1040, right becomes 1920 and bottom
    // 1040, clear of the taskbar.
    rect->right = rect->left + (monitor.rcWork.right - monitor.rcWork.left);
    rect->bottom = rect->top + (monitor.rcWork.bottom - monitor.rcWork.top);
    return 0x300; // WVR_REDRAW
}

LRESULT WindowImplBase::HandleNcPaint(UINT, WPARAM, LPARAM, bool &)
{
    // Taking the message without drawing keeps the system's frame from being painted over the
    // skin.
    return 0;
}

LRESULT WindowImplBase::HandleNcHitTest(UINT, WPARAM, LPARAM lParam, bool &)
{
    // The macros keep the sign, which matters on monitors left of or above the primary one: x =
    // -100 read as an unsigned word would be 65436.
    POINT pt {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client {};
    GetClientRect(m_hWnd, &client);

    // A maximized window offers no resize edges, so its outermost pixels go on to the caption
    // test.
    if (!IsZoomed(m_hWnd)) {
        const RECT border = m_manager.GetResizeBorder();
        // With a client width of 800 and borders of 4, x from 0 to 3 counts as left and from 797
        // to 799 as right. Top and bottom are tested before the sides, so that a corner gets its
        // diagonal code: the point 2,1 gives HTTOPLEFT.
        const bool left = pt.x < client.left + border.left;
        const bool right = pt.x > client.right - border.right;
        if (pt.y < client.top + border.top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (pt.y > client.bottom - border.bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }

    // In this rectangle left and right are distances from the window's edges, but top and bottom
    // are y positions. {0, 0, 0, 32} covers the full width for y from 0 to 31.
    const RECT caption = m_manager.GetCaptionArea();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top
        && pt.y < caption.bottom) {
        // Buttons, options and texts in the caption stay clickable; everything else drags.
        CControlUI *control = m_manager.FindControlAt(pt);
        // HTCAPTION leaves dragging the window to Windows, and keeps the click from arriving as a
        // client mouse message. A caption point with no control under it is not draggable and ends
        // as HTCLIENT.
        if (control) {
            const CUIString type = control->GetTypeName();
            if (type.CompareNoCase(L"ButtonUI") != 0 && type.CompareNoCase(L"OptionUI") != 0
                && type.CompareNoCase(L"TextUI") != 0)
                return HTCAPTION;
        }
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::HandleGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool &handled)
{
    auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
    MONITORINFO monitor {sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;
    // The position is relative to the window's monitor, not to the desktop. On a monitor starting
    // at 1920 with a taskbar 60 wide at its left, the work area starts at 1980, so x is 60.
    info->ptMaxPosition = POINT {work.left - monitor.rcMonitor.left, work.top - monitor.rcMonitor.top};
    // Limits the window to the size of the work area, which also keeps it off the taskbar when
    // maximized.
    info->ptMaxTrackSize = POINT {work.right - work.left, work.bottom - work.top};
    const SIZE minimum = m_manager.GetMinimumSize();
    info->ptMinTrackSize = POINT {minimum.cx, minimum.cy};
    // The filled structure travels on, so HandleCustomMessage and the manager can still adjust it.
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleSize(UINT, WPARAM, LPARAM, bool &handled)
{
    const SIZE corner = m_manager.GetCornerSize();
    // The region does not grow with the window, so each resize needs a new one or the old shape
    // would clip the content. Minimized windows and skins without corners are left alone.
    if (!IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
        RECT window {};
        GetWindowRect(m_hWnd, &window);
        const int width = window.right - window.left, height = window.bottom - window.top;
        // Our round regions end at the right and bottom edges given, so the window's own size
        // rounds all four corners alike (one pixel more would leave the bottom-right corner
        // square). The window takes the region over and frees it itself: deleting it here as
        // well would free it twice.
        SetWindowRgn(m_hWnd, CreateRoundRectRgn(0, 0, width, height, corner.cx, corner.cy), TRUE);
    }
    // Lets the manager see the new size as well.
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool &)
{
    // This WM_CLOSE is sent, not posted, so the loop in ShowModal never sees it and returns 0 for
    // such a close.
    if (wParam == WPARAM(SC_CLOSE)) {
        SendMessage(WM_CLOSE, 0, 0);
        return 0;
    }
    // `handled` stays true, so system commands skip HandleCustomMessage and the manager and go
    // directly to the window procedure.
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// The skin -------------------------------------------------------------------------------------

bool WindowImplBase::useZipResource()
{
    const HINSTANCE module = CWindowManagerUI::GetResourceModule();
    const HRSRC resource = FindResourceW(module, SkinResourceId(), L"ZIPRES");
    if (!resource)
        return false;
    const HGLOBAL data = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void *bytes = data ? LockResource(data) : nullptr;
    if (!bytes || size == 0)
        return false;
    // Testing for a memory zip and installing one has to be a single step; otherwise two threads
    // creating windows could each install their own.
    std::lock_guard<std::recursive_mutex> lock(CWindowManagerUI::ProcessLock());
    // The process keeps the first memory zip it is given, open over its block, for every later
    // window; a copy is made only when no memory zip is in use, and is never freed.
    if (CWindowManagerUI::ResourceZipName() != L"membuffer") {
        // Allocated with new and never destroyed, so the bytes outlive static destruction at
        // process exit. Should the outer vector grow, the inner ones are moved and their data
        // stays at the address the manager was given.
        static auto *blocks = new std::vector<std::vector<unsigned char>>;
        const auto *first = static_cast<const unsigned char *>(bytes);
        blocks->emplace_back(first, first + size);
        CWindowManagerUI::UseResourceZipMemory(blocks->back().data(), unsigned(blocks->back().size()));
    }
    return true;
}

void WindowImplBase::skinLoadFailed()
{
    MessageBoxW(nullptr, SkinLoadFailedText(), SkinLoadFailedCaption(), MB_ICONERROR);
    // Ends at once, as the process exit of the system does, without unwinding the windows and
    // their owners that are still on the stack.
    std::_Exit(1);
}

// The order matters: the manager needs the window first, the skin source must be selected before
// the builder reads from it, and the root must be in place before InitWindow. Returning 0 lets the
// creation of the window continue.
LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool &)
{
    const DWORD style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE)) & ~WS_CAPTION;
    // Clipping keeps painting off child and sibling windows. The style only takes effect on the
    // frame through SWP_FRAMECHANGED below, which makes Windows send WM_NCCALCSIZE again.
    SetWindowLongW(m_hWnd, GWL_STYLE, LONG(style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    RECT client {};
    // HandleNcCalcSize has already run by now and made the client area as large as the window, so
    // these are the window's full dimensions.
    GetClientRect(m_hWnd, &client);
    // The client rectangle starts at 0,0: moving there would throw the window into the screen's
    // corner, so only the frame and size are renewed.
    SetWindowPos(m_hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    m_manager.Init(m_hWnd);
    m_manager.AddPreFilter(this);

    // The folder is shared by the whole process: the first skin window to find it empty sets it,
    // and later ones keep it whatever their own SkinFolder says.
    if (CWindowManagerUI::ResourceFolder().IsEmpty())
        CWindowManagerUI::SetResourceFolder(CWindowManagerUI::GetModuleFolder() + SkinFolder());

    // UISKIN_FILE and UISKIN_RESOURCE need no preparation. When the "ZIPRES" resource is missing
    // or empty, the method returns early: the window exists, but without a root or notify
    // listener, and InitWindow is not called.
    const UINT kind = SkinSourceKind();
    if (kind == UISKIN_ZIP)
        CWindowManagerUI::UseResourceZipFile(SkinZipName(), true);
    else if (kind == UISKIN_ZIPRESOURCE && !useZipResource())
        return 0;

    CSkinBuilder builder;
    const CUIString skin = SkinFile();
    // For a resource, the text "101" becomes the integer resource 101; WORD is used because such
    // identifiers have 16 bits. Otherwise the text is the name of the skin XML.
    CControlUI *root = kind == UISKIN_RESOURCE
        ? builder.BuildFrom(MAKEINTRESOURCEW(WORD(attr::number(skin.GetData()))), L"xml", this, &m_manager)
        : builder.BuildFrom(skin, nullptr, this, &m_manager);
    // skinLoadFailed does not return, so root is not null from here on.
    if (!root)
        skinLoadFailed();

    m_manager.SetRootControl(root);
    m_manager.AddNotifyListener(this);
    m_manager.SetLayeredPainting(true);
    // Comes last, so that an override finds the controls in place and notifications already
    // connected.
    InitWindow();
    return 0;
}

} // namespace DuiLib
