// The window manager's messages: pre-translation across the live managers, the message loop,
// the pre-filters and keys, and the window messages turned into control events.
#include "UIManager.h"

#include "UIManager_p.h"

#include <cwctype>
#include <mutex>

namespace DuiLib {
using namespace managerdetail;

namespace {
// 16-bit coordinates of a mouse message, with their signs.
POINT pointOf(LPARAM lParam)
{
    // The casts to short keep the sign: 0xFFF6 becomes -10, as happens when a captured mouse moves
    // left of the window. An lParam of -1 gives the point (-1, -1).
    return POINT {short(lParam & 0xFFFF), short((lParam >> 16) & 0xFFFF)};
}

// Each child window prints itself at its place on `dc`. The child draws on a copy of what lies
// beneath it, with its client origin at the copy's corner, and the copy goes back to its place:
// the child's drawing lands where the child is and stays within it.
void printChildWindows(HWND window, HDC dc, LPARAM flags)
{
    // Visits direct children alone. Deeper windows are left to each child's own WM_PRINT, which
    // gets the same flags, PRF_CHILDREN included.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r {};
        GetWindowRect(child, &r);
        // The rectangle arrives in screen coordinates. A null source window means the screen, and
        // the 2 converts both corners.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (width <= 0 || height <= 0)
            continue;
        const HDC copy = CreateCompatibleDC(dc);
        // Made compatible with `dc` and not with `copy`: a new memory DC holds a monochrome
        // bitmap, and one modelled on it would lose the colours.
        const HBITMAP pixels = CreateCompatibleBitmap(dc, width, height);
        if (copy && pixels) {
            const HGDIOBJ old = SelectObject(copy, pixels);
            BitBlt(copy, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
            // SendMessageW returns after the child has drawn, so the copy is complete before it
            // goes back.
            SendMessageW(child, WM_PRINT, WPARAM(copy), flags);
            BitBlt(dc, r.left, r.top, width, height, copy, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while a DC has it selected, so the old one goes back
            // first. If one of the two creations failed, the child is left out and the other
            // object is still released.
            SelectObject(copy, old);
        }
        if (pixels)
            DeleteObject(pixels);
        if (copy)
            DeleteDC(copy);
    }
}
} // namespace

// GetKeyState is negative while a key is down, as of the last message this thread took from its
// queue, so the answer fits the message in hand. Shift with Ctrl gives 0x04 | 0x08 = 0x0C, and Alt
// adds 0x20.
WORD CWindowManagerUI::keyState()
{
    WORD state = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        state |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        state |= MK_RBUTTON;
    if (GetKeyState(VK_SHIFT) < 0)
        state |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0)
        state |= 0x20;
    return state;
}

// Sets four fields and leaves the others as they were, so an event object that is used again keeps
// its old chKey, wKeyState, wParam and lParam. The position comes from m_ptLastMousePos: a mouse
// handler has to update that first.
void CWindowManagerUI::initEvent(UIEvent &event, int type, CControlUI *target) const
{
    event.Type = type;
    event.pSender = target;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = m_ptLastMousePos;
}

// Finds the manager responsible for the message's window and offers it the message before
// dispatch. True means it was consumed and must be neither translated nor dispatched; with no
// responsible manager the answer is false.
bool CWindowManagerUI::PreTranslate(MSG *msg)
{
    if (!msg)
        return false;
    CWindowManagerUI *decider = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(ProcessLock());
        CUIPtrArray &live = state().liveManagers;
        // A child window, such as a native edit box inside a skin window, has no manager of its
        // own as a rule, so its ancestors are searched. Any other window must be a manager's
        // window itself.
        if (GetWindowLongW(msg->hwnd, GWL_STYLE) & WS_CHILD) {
            for (int i = 0; i < live.GetSize() && !decider; ++i) {
                auto *m = static_cast<CWindowManagerUI *>(live[i]);
                for (HWND w = GetParent(msg->hwnd); w; w = GetParent(w)) {
                    if (w == m->m_hWndPaint) {
                        decider = m;
                        break;
                    }
                }
                // The child may itself be a managed window; the walk above began at its parent and
                // could not notice that.
                if (m->m_hWndPaint == msg->hwnd)
                    decider = m;
            }
        } else {
            for (int i = 0; i < live.GetSize() && !decider; ++i) {
                auto *m = static_cast<CWindowManagerUI *>(live[i]);
                if (m->m_hWndPaint == msg->hwnd)
                    decider = m;
            }
        }
    }
    // The manager of a window lives on the window's thread, which is this one: it is called
    // without the lock so that its controls may open windows of their own.
    if (!decider)
        return false;
    // Accelerators come first, and once one takes the message the pre-filters do not see it.
    return decider->RunAccelerators(msg) || decider->PreHandleMessage(msg->message, msg->wParam, msg->lParam);
}

// Serves the windows of the calling thread until WM_QUIT makes GetMessageW return 0. A message
// taken by PreTranslate skips TranslateMessage too: a Tab that moves the focus yields no WM_CHAR.
void CWindowManagerUI::MessageLoop()
{
    MSG msg {};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (!PreTranslate(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

bool CWindowManagerUI::PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The size is read again on each round, so a filter that shortens the list does not send the
    // loop past its end.
    for (int i = 0; i < m_aPreMessageFilters.GetSize(); ++i) {
        bool handled = false;
        static_cast<IMessageFilterUI *>(m_aPreMessageFilters[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled)
            return true;
    }
    switch (message) {
    case WM_KEYDOWN:
        // Other keys go on to dispatch and reach the focused control through HandleWindowMessage.
        if (wParam != WPARAM(VK_TAB))
            return false;
        // A visible, enabled rich edit that answers to WantTab keeps the key as input. The type
        // name is searched for the text, so a longer name containing it qualifies as well.
        if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled()
            && CUIString(m_pFocus->GetTypeName()).Find(L"RichEditUI") >= 0
            && m_pFocus->QueryKind(L"WantTab") != nullptr)
            return false;
        // A non-negative state means Shift is up, hence forward. The key is swallowed even when
        // the focus finds nowhere to go, since the result is not looked at.
        MoveTabFocus(GetKeyState(VK_SHIFT) >= 0);
        return true;
    case WM_SYSKEYDOWN:
        if (m_pFocus) {
            UIEvent event;
            initEvent(event, UIEVENT_SYSKEY, m_pFocus);
            event.chKey = wchar_t(wParam);
            event.wKeyState = keyState();
            m_pFocus->DispatchEvent(event);
        }
        // The control has seen the key, but the message still goes on, so system keys such as
        // Alt+F4 keep working.
        return false;
    case WM_SYSCHAR: {
        if (!m_pRoot)
            return false;
        // The typed character is raised to upper case, so Alt+s and Alt+S search for the same
        // shortcut.
        ShortcutSearch search {wchar_t(std::towupper(wint_t(wParam))), false};
        CControlUI *found
            = m_pRoot->SearchControl(ShortcutFinder, &search, UIFIND_ENABLED | UIFIND_ME_FIRST | UIFIND_TOP_FIRST);
        if (found) {
            // Focus moves before the action runs, so the action already finds this control
            // focused.
            found->SetFocus();
            found->TriggerAction();
        }
        // Returned without a match too: once there is a root, WM_SYSCHAR never gets as far as
        // dispatch.
        return true;
    }
    default: return false;
    }
}

bool CWindowManagerUI::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result)
{
    if (!m_hWndPaint)
        return false;
    // Runs ahead of the filters on each message, and again at the bottom for the cases that break
    // out of the switch. Cases that return early skip the second run.
    drainNotifications();
    // The first filter to set handled ends the processing: its answer becomes the result, and no
    // control gets an event from the message.
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i) {
        bool handled = false;
        const LRESULT answer
            = static_cast<IMessageFilterUI *>(m_aMessageFilters[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    UIEvent event;
    switch (message) {
    case WM_DELAYED_CLEANUP:
        // The size is read on each round, so a control added by a destructor during the loop is
        // deleted in the same pass. The list is emptied afterwards, so nothing is deleted again at
        // the next cleanup.
        for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i)
            delete static_cast<CControlUI *>(m_aDelayedCleanup[i]);
        m_aDelayedCleanup.Empty();
        break;
    case WM_CLOSE:
        // A control that saw an enter or a press gets the matching leave or release before the
        // window goes, and the focused one then loses the focus.
        if (m_pEventHover) {
            initEvent(event, UIEVENT_MOUSELEAVE, m_pEventHover);
            m_pEventHover->DispatchEvent(event);
        }
        if (m_pEventClick) {
            initEvent(event, UIEVENT_BUTTONUP, m_pEventClick);
            m_pEventClick->DispatchEvent(event);
        }
        SetFocusedControl(nullptr);
        // Focus goes back to the owner while this window still exists; otherwise Windows might
        // activate some unrelated window when it closes.
        if (HWND owner = GetWindow(m_hWndPaint, GW_OWNER))
            ::SetFocus(owner);
        break;
    // Claims the background as erased, so Windows does not fill it before WM_PAINT, which would
    // flicker.
    case WM_ERASEBKGND: result = 1; return true;
    case WM_PAINT: paintCycle(); return true;
    case WM_PRINTCLIENT: {
        if (!m_pRoot)
            break;
        RECT client;
        GetClientRect(m_hWndPaint, &client);
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Restores the caller's DC after the tree has painted. It happens before the children
        // print, so a clip region left by Paint cannot cut them off.
        const int saved = SaveDC(dc);
        m_pRoot->Paint(dc, client);
        RestoreDC(dc, saved);
        // PRF_NONCLIENT is added so that the children's borders and scroll bars are printed along
        // with their contents.
        if (lParam & PRF_CHILDREN)
            printChildWindows(m_hWndPaint, dc, lParam | PRF_NONCLIENT);
        break;
    }
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        if (!info)
            break;
        if (m_szMinWindow.cx > 0)
            info->ptMinTrackSize.x = m_szMinWindow.cx;
        if (m_szMinWindow.cy > 0)
            info->ptMinTrackSize.y = m_szMinWindow.cy;
        if (m_szMaxWindow.cx > 0)
            info->ptMaxTrackSize.x = m_szMaxWindow.cx;
        if (m_szMaxWindow.cy > 0)
            info->ptMaxTrackSize.y = m_szMaxWindow.cy;
        break;
    }
    case WM_SIZE:
        // The focused control hears of the resize before the root is marked for a new layout.
        if (m_pFocus) {
            initEvent(event, UIEVENT_WINDOWSIZE, m_pFocus);
            m_pFocus->DispatchEvent(event);
        }
        if (m_pRoot)
            m_pRoot->MarkForLayout();
        return true;
    case WM_TIMER:
        for (int i = 0; i < m_aTimers.GetSize(); ++i) {
            auto *t = static_cast<UITimerRecord *>(m_aTimers[i]);
            // The match is made on the window's timer id, and the control gets its own id back.
            // The loop stops after one dispatch, because the handler may start or stop timers and
            // change the list.
            if (t->hWnd == m_hWndPaint && t->uWinTimer == wParam && !t->bKilled) {
                initEvent(event, UIEVENT_TIMER, t->pSender);
                event.wParam = t->nLocalID;
                t->pSender->DispatchEvent(event);
                break;
            }
        }
        break;
    case WM_MOUSEHOVER: onMouseHover(lParam); return true;
    case WM_MOUSELEAVE:
        if (m_hwndTooltip)
            SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, LPARAM(&m_ToolTip));
        // The position -1 decodes to (-1, -1), outside the window, so onMouseMove sends the
        // hovered control its leave event. The tracking flag is cleared afterwards: with it false,
        // onMouseMove would ask for tracking again although the mouse has gone.
        if (m_bMouseTracking)
            SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, LPARAM(-1));
        m_bMouseTracking = false;
        break;
    case WM_MOUSEMOVE: onMouseMove(lParam); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        ::SetFocus(m_hWndPaint);
        m_ptLastMousePos = pointOf(lParam);
        CControlUI *control = FindControlAt(m_ptLastMousePos);
        // With no control of this window under the cursor the press is dropped: nothing is
        // captured and m_pEventClick stays as it was.
        if (!isOwn(control))
            break;
        // A double click follows an ordinary press that has already set the focus.
        if (message != WM_LBUTTONDBLCLK)
            control->SetFocus();
        // With the capture, the release arrives here even if the button comes up outside the
        // window.
        CaptureMouse();
        initEvent(event,
            message == WM_LBUTTONDOWN       ? UIEVENT_BUTTONDOWN
                : message == WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN
                                            : UIEVENT_DBLCLICK,
            control);
        event.wKeyState = WORD(wParam);
        // For a double click wParam and lParam stay 0, and the handler has just wKeyState to go
        // by.
        if (message != WM_LBUTTONDBLCLK) {
            event.wParam = wParam;
            event.lParam = lParam;
        }
        // Recorded before the dispatch, so that moves and a release arriving while the handler
        // runs already go to this control.
        m_pEventClick = control;
        control->DispatchEvent(event);
        break;
    }
    case WM_LBUTTONUP:
        m_ptLastMousePos = pointOf(lParam);
        if (m_pEventClick) {
            ReleaseMouse();
            // The capture and the member are given up before the event is sent. The handler may
            // open a dialog or remove the control, and by then no later message can reach it
            // through m_pEventClick.
            CControlUI *control = m_pEventClick;
            m_pEventClick = nullptr;
            initEvent(event, UIEVENT_BUTTONUP, control);
            event.wParam = wParam;
            event.lParam = lParam;
            event.wKeyState = WORD(wParam);
            control->DispatchEvent(event);
        }
        break;
    // Ends a right-button press: there is no case for WM_RBUTTONUP, whose default processing
    // produces this message. The position is in screen coordinates, unlike that of the button
    // messages.
    case WM_CONTEXTMENU: {
        POINT pt = pointOf(lParam);
        ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        if (m_pEventClick) {
            ReleaseMouse();
            CControlUI *control = m_pEventClick;
            m_pEventClick = nullptr;
            initEvent(event, UIEVENT_CONTEXTMENU, control);
            event.wKeyState = WORD(wParam);
            event.lParam = LPARAM(control);
            control->DispatchEvent(event);
        }
        break;
    }
    case WM_MOUSEWHEEL: {
        POINT pt = pointOf(lParam);
        ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        CControlUI *control = FindControlAt(pt);
        if (!isOwn(control))
            break;
        initEvent(event, UIEVENT_SCROLLWHEEL, control);
        // The high word is the signed wheel distance: -120 gives 1, down, and +120 gives 0, up.
        // The size of the step is not passed on; lParam keeps the original screen position.
        event.wParam = short((wParam >> 16) & 0xFFFF) < 0 ? 1 : 0;
        event.lParam = lParam;
        event.wKeyState = keyState();
        control->DispatchEvent(event);
        // Scrolling can put another control under a cursor that has not moved, so a move is sent
        // to refresh the hover. The WORD casts keep a negative x from spilling into y: -10 is
        // packed as 0xFFF6, and pointOf turns it back into -10.
        SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, LPARAM(WORD(pt.x)) | (LPARAM(WORD(pt.y)) << 16));
        break;
    }
    case WM_KEYDOWN:
        if (m_pFocus) {
            initEvent(event, UIEVENT_KEYDOWN, m_pFocus);
            event.chKey = wchar_t(wParam);
            event.wKeyState = keyState();
            // Noted before the dispatch, because the handler may move the focus and the key-up
            // must still find this control.
            m_pEventKey = m_pFocus;
            m_pFocus->DispatchEvent(event);
        }
        break;
    case WM_KEYUP:
        // A key-up without a recorded key-down is ignored, as after a Tab that was swallowed
        // before dispatch.
        if (m_pEventKey) {
            CControlUI *control = m_pEventKey;
            m_pEventKey = nullptr;
            initEvent(event, UIEVENT_KEYUP, control);
            event.chKey = wchar_t(wParam);
            event.wKeyState = keyState();
            control->DispatchEvent(event);
        }
        break;
    case WM_CHAR:
        if (m_pFocus) {
            initEvent(event, UIEVENT_CHAR, m_pFocus);
            event.chKey = wchar_t(wParam);
            event.wKeyState = keyState();
            m_pFocus->DispatchEvent(event);
        }
        break;
    case WM_SETCURSOR: {
        // Borders and caption are left to default processing, which shows the sizing arrows.
        if (LOWORD(lParam) != HTCLIENT)
            break;
        // During a capture the cursor stays as it is, whatever the mouse passes over.
        if (m_bMouseCapture)
            return true;
        // The message carries no position, so the current one is fetched. It goes into this event
        // alone and m_ptLastMousePos is unchanged.
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(m_hWndPaint, &pt);
        CControlUI *control = FindControlAt(pt);
        if (!control || !(control->GetBehaviourFlags() & UIFLAG_SETCURSOR))
            break;
        initEvent(event, UIEVENT_SETCURSOR, control);
        event.ptMouse = pt;
        event.wParam = wParam;
        event.lParam = lParam;
        event.wKeyState = keyState();
        control->DispatchEvent(event);
        return true;
    }
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        // The notification is sent back to the child it came from, raised by 0x2000 so that the
        // child can tell it from one of its own children's. Its answer becomes the result.
        if (header)
            result = SendMessageW(header->hwndFrom, WM_NOTIFY + 0x2000, wParam, lParam);
        return true;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // WM_COMMAND from a menu or an accelerator has no control window to send back to, so it
        // goes on to default processing. Otherwise the child gets the raised number: WM_COMMAND,
        // 0x0111, arrives as 0x2111.
        if (lParam == 0)
            break;
        result = SendMessageW(reinterpret_cast<HWND>(lParam), message + 0x2000, wParam, lParam);
        return true;
    default: break;
    }
    drainNotifications();
    return false;
}

// Works out what the cursor is over and sends leave, enter and move in that order. In a drag from
// control A onto B, A gets the leave and B the enter, but the moves continue to go to A as the
// pressed control.
void CWindowManagerUI::onMouseMove(LPARAM lParam)
{
    if (!m_bMouseTracking) {
        // The hover delay is 400 milliseconds until a tooltip window exists; from then on the
        // tooltip's own initial delay is used.
        TRACKMOUSEEVENT track {sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWndPaint, 400};
        if (m_hwndTooltip)
            track.dwHoverTime = DWORD(SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
        TrackMouseEvent(&track);
        m_bMouseTracking = true;
    }
    m_ptLastMousePos = pointOf(lParam);
    CControlUI *candidate = FindControlAt(m_ptLastMousePos);
    // Over another manager's control nothing is sent, and the hovered control stays as it was.
    if (candidate && !isOwn(candidate))
        return;
    UIEvent event;
    if (m_pEventHover && m_pEventHover != candidate) {
        CControlUI *left = m_pEventHover;
        initEvent(event, UIEVENT_MOUSELEAVE, left);
        left->DispatchEvent(event);
        m_pEventHover = nullptr;
        if (m_hwndTooltip)
            SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, LPARAM(&m_ToolTip));
    }
    // Here m_pEventHover is either null or the candidate itself, so moving about within one
    // control sends no second enter.
    if (candidate && candidate != m_pEventHover) {
        initEvent(event, UIEVENT_MOUSEENTER, candidate);
        candidate->DispatchEvent(event);
        m_pEventHover = candidate;
    }
    if (CControlUI *target = m_pEventClick ? m_pEventClick : candidate) {
        initEvent(event, UIEVENT_MOUSEMOVE, target);
        target->DispatchEvent(event);
    }
}

void CWindowManagerUI::onMouseHover(LPARAM lParam)
{
    // The hover request is used up once it fires; clearing the flag lets the next move ask for
    // another.
    m_bMouseTracking = false;
    const POINT pt = pointOf(lParam);
    CControlUI *control = FindControlAt(pt);
    if (!control)
        return;
    if (m_pEventHover) {
        UIEvent event;
        initEvent(event, UIEVENT_MOUSEHOVER, m_pEventHover);
        m_pEventHover->DispatchEvent(event);
    }
    // The event may have removed controls: look again.
    control = FindControlAt(pt);
    if (!control)
        return;
    // m_ToolTip keeps a pointer to this text after the function returns, so a plain local would
    // leave it dangling. Each thread has its own copy, since windows may run on several threads.
    static thread_local CUIString tip;
    tip = control->GetToolTip();
    if (tip.IsEmpty())
        return;
    m_ToolTip = TOOLINFOW {};
    m_ToolTip.cbSize = 44;
    // The whole window is registered as one tool, identified by its handle. Text and rectangle are
    // replaced at each hover, so controls need no tools of their own.
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWndPaint;
    m_ToolTip.uId = UINT_PTR(m_hWndPaint);
    m_ToolTip.hinst = GetModuleInstance();
    m_ToolTip.lpszText = const_cast<LPWSTR>(tip.GetData());
    m_ToolTip.rect = control->GetBounds();
    // The window is made and the tool added once; later hovers only update them.
    if (!m_hwndTooltip) {
        m_hwndTooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
            0, m_hWndPaint, nullptr, GetModuleInstance(), nullptr);
        SendMessageW(m_hwndTooltip, TTM_ADDTOOL, 0, LPARAM(&m_ToolTip));
    }
    // Width and text are set before the tip is activated, so it does not appear with the previous
    // control's contents.
    SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    SendMessageW(m_hwndTooltip, TTM_SETTOOLINFO, 0, LPARAM(&m_ToolTip));
    SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, LPARAM(&m_ToolTip));
}

} // namespace DuiLib
