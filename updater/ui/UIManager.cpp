#include "UIManager.h"

#include "CodePage.h"
#include "ExecutableFile.h"
#include "UIRender.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwctype>
#include <string>

namespace DuiLib {
namespace {
constexpr UINT WM_DELAYED_CLEANUP = WM_APP + 1;

std::atomic<HINSTANCE> moduleInstance {nullptr};

// Process-wide state, always read and written under ProcessLock().
struct ProcessState
{
    CUIPtrArray liveManagers;
    CUIString resourceFolder;
    CUIString zipName;
    bool zipOpen = false;
    UISkinArchive *zip = nullptr;
    bool zipCached = false;
    HPEN dirtyPen = nullptr;
};

ProcessState &state()
{
    static ProcessState s;
    return s;
}

void deleteNotifications(CUIPtrArray &queue)
{
    for (int i = 0; i < queue.GetSize(); ++i)
        delete static_cast<UINotify *>(queue[i]);
    queue.Empty();
}

struct TabSearch
{
    CControlUI *start;
    CControlUI *last;
    bool forward;
    bool nextIsIt;
};

struct ShortcutSearch
{
    wchar_t ch;
    bool found;
};

// 16-bit coordinates of a mouse message, with their signs.
POINT pointOf(LPARAM lParam)
{
    return POINT {short(lParam & 0xFFFF), short((lParam >> 16) & 0xFFFF)};
}
} // namespace

std::recursive_mutex &CWindowManagerUI::ProcessLock()
{
    static std::recursive_mutex lock;
    return lock;
}

CWindowManagerUI::CWindowManagerUI()
{
    {
        std::lock_guard<std::recursive_mutex> lock(ProcessLock());
        if (!state().dirtyPen) {
            state().dirtyPen = CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
            LoadLibraryW(L"msimg32.dll");
        }
    }
    LOGFONTW lf {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    m_DefaultFontInfo.hFont = CreateFontIndirectW(&lf);
    m_DefaultFontInfo.sFontName = lf.lfFaceName;
    m_DefaultFontInfo.iSize = -lf.lfHeight;
    m_DefaultFontInfo.bBold = lf.lfWeight >= FW_BOLD;
    m_DefaultFontInfo.bUnderline = lf.lfUnderline == 1;
    m_DefaultFontInfo.bItalic = lf.lfItalic == 1;
}

CWindowManagerUI::~CWindowManagerUI()
{
    for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i)
        delete static_cast<CControlUI *>(m_aDelayedCleanup[i]);
    m_aDelayedCleanup.Empty();
    deleteNotifications(m_aAsyncNotify);
    m_mNameHash.Resize(0);
    CControlUI *root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    DeleteObject(m_DefaultFontInfo.hFont);
    ClearFonts();
    ClearImages();
    ClearDefaultAttributes();
    ClearOptionGroups();
    ClearTimers();
    if (m_hwndTooltip)
        DestroyWindow(m_hwndTooltip);
    deleteOffscreen();
    deleteLayered();
    if (m_hDcPaint)
        ReleaseDC(m_hWndPaint, m_hDcPaint);
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    state().liveManagers.Remove(state().liveManagers.Find(this));
}

void CWindowManagerUI::Init(HWND window)
{
    m_hWndPaint = window;
    m_hDcPaint = GetDC(window);
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    state().liveManagers.Add(this);
}

void CWindowManagerUI::deleteOffscreen()
{
    if (m_hDcOffscreen)
        DeleteDC(m_hDcOffscreen);
    if (m_hbmpOffscreen)
        DeleteObject(m_hbmpOffscreen);
    m_hDcOffscreen = nullptr;
    m_hbmpOffscreen = nullptr;
}

void CWindowManagerUI::deleteLayered()
{
    if (m_hDcLayered)
        DeleteDC(m_hDcLayered);
    if (m_hbmpLayered)
        DeleteObject(m_hbmpLayered);
    m_hDcLayered = nullptr;
    m_hbmpLayered = nullptr;
    m_pLayeredBits = nullptr;
}

// Tree and focus ---------------------------------------------------------------------------

bool CWindowManagerUI::SetRootControl(CControlUI *control)
{
    SetFocusedControl(nullptr);
    m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
    if (m_pRoot) {
        m_aPostPaintControls.Empty();
        ScheduleDelete(m_pRoot);
    }
    m_pRoot = control;
    m_bUpdateNeeded = m_bFirstLayout = true;
    m_bFocusNeeded = true;
    return AttachControlTree(control, nullptr);
}

bool CWindowManagerUI::AttachControlTree(CControlUI *control, CControlUI *parent)
{
    if (!control)
        return false;
    control->AttachToManager(this, parent ? parent : control->GetParent(), true);
    control->SearchControl(NameMapFinder, this, 0);
    return true;
}

void CWindowManagerUI::ForgetControl(CControlUI *control)
{
    if (control == m_pFocus)
        m_pFocus = nullptr;
    if (control == m_pEventHover)
        m_pEventHover = nullptr;
    if (control == m_pEventClick)
        m_pEventClick = nullptr;
    if (control == m_pEventKey)
        m_pEventKey = nullptr;
    StopControlTimers(control);
    const CUIString name = control->GetName();
    if (!name.IsEmpty() && m_mNameHash.Find(name) == control)
        m_mNameHash.Remove(name);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        auto *n = static_cast<UINotify *>(m_aAsyncNotify[i]);
        if (n->pSender == control)
            n->pSender = nullptr;
    }
}

CControlUI *CWindowManagerUI::NameMapFinder(CControlUI *control, void *data)
{
    auto *manager = static_cast<CWindowManagerUI *>(data);
    const CUIString name = control->GetName();
    if (!name.IsEmpty())
        manager->m_mNameHash.Set(name, control);
    return nullptr;
}

CControlUI *CWindowManagerUI::PointFinder(CControlUI *control, void *data)
{
    const POINT *p = static_cast<const POINT *>(data);
    const RECT &r = control->GetBounds();
    return p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom ? control : nullptr;
}

CControlUI *CWindowManagerUI::LayoutFinder(CControlUI *control, void *)
{
    return control->IsLayoutPending() ? control : nullptr;
}

CControlUI *CWindowManagerUI::TabFinder(CControlUI *control, void *data)
{
    auto *search = static_cast<TabSearch *>(data);
    if (control == search->start) {
        if (search->forward)
            search->nextIsIt = true;
        return search->forward ? nullptr : search->last;
    }
    if (!(control->GetBehaviourFlags() & UIFLAG_TABSTOP))
        return nullptr;
    search->last = control;
    if (search->nextIsIt || !search->start)
        return control;
    return nullptr;
}

CControlUI *CWindowManagerUI::ShortcutFinder(CControlUI *control, void *data)
{
    auto *search = static_cast<ShortcutSearch *>(data);
    if (!control->IsVisible())
        return nullptr;
    if (wchar_t(std::towupper(wint_t(control->GetShortcut()))) == search->ch)
        search->found = true;
    if (CUIString(control->GetTypeName()).Find(L"LabelUI") >= 0)
        return nullptr;
    return search->found ? control : nullptr;
}

CControlUI *CWindowManagerUI::FindControl(const wchar_t *name) const
{
    return static_cast<CControlUI *>(m_mNameHash.Find(name));
}

CControlUI *CWindowManagerUI::FindControlAt(POINT point) const
{
    if (!m_pRoot)
        return nullptr;
    return m_pRoot->SearchControl(PointFinder, &point, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

void CWindowManagerUI::SetFocusedControl(CControlUI *control)
{
    if (GetFocus() != m_hWndPaint && control != m_pFocus && m_hWndPaint)
        ::SetFocus(m_hWndPaint);
    if (control == m_pFocus)
        return;
    if (m_pFocus) {
        UIEvent event;
        initEvent(event, UIEVENT_KILLFOCUS, control);
        CControlUI *old = m_pFocus;
        old->DispatchEvent(event);
        SendNotification(old, L"killfocus");
        m_pFocus = nullptr;
    }
    if (!control || !isOwn(control) || !control->IsVisible() || !control->IsEnabled())
        return;
    m_pFocus = control;
    UIEvent event;
    initEvent(event, UIEVENT_SETFOCUS, control);
    control->DispatchEvent(event);
    SendNotification(control, L"setfocus");
}

void CWindowManagerUI::DeferFocus(CControlUI *control)
{
    if (m_hWndPaint)
        ::SetFocus(m_hWndPaint);
    if (!control)
        return;
    if (m_pFocus) {
        UIEvent event;
        initEvent(event, UIEVENT_KILLFOCUS, control);
        CControlUI *old = m_pFocus;
        old->DispatchEvent(event);
        SendNotification(old, L"killfocus");
        m_pFocus = nullptr;
    }
    TabSearch search {control, nullptr, false, false};
    if (m_pRoot)
        m_pFocus = m_pRoot->SearchControl(TabFinder, &search, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    m_bFocusNeeded = true;
    if (m_pRoot)
        m_pRoot->MarkForLayout();
}

bool CWindowManagerUI::MoveTabFocus(bool forward)
{
    if (m_bUpdateNeeded && forward) {
        m_bFocusNeeded = true;
        if (m_hWndPaint)
            InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return true;
    }
    if (!m_pRoot)
        return true;
    const UINT flags = UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST;
    TabSearch search {m_pFocus, nullptr, forward, false};
    CControlUI *found = m_pRoot->SearchControl(TabFinder, &search, flags);
    if (!found) {
        if (forward) {
            TabSearch first {nullptr, nullptr, true, false};
            found = m_pRoot->SearchControl(TabFinder, &first, flags);
        } else {
            found = search.last;
        }
    }
    if (found)
        SetFocusedControl(found);
    m_bFocusNeeded = false;
    return true;
}

void CWindowManagerUI::CaptureMouse()
{
    SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CWindowManagerUI::ReleaseMouse()
{
    ReleaseCapture();
    m_bMouseCapture = false;
}

void CWindowManagerUI::InvalidateArea(const RECT &rect)
{
    if (m_hWndPaint)
        InvalidateRect(m_hWndPaint, &rect, FALSE);
}

// Geometry and appearance -------------------------------------------------------------------

void CWindowManagerUI::ApplyInitSize(int cx, int cy)
{
    m_szInitWindowSize = SIZE {cx, cy};
    if (!m_pRoot && m_hWndPaint)
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowManagerUI::SetWindowOpacity(int alpha)
{
    m_nOpacity = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    if (!m_hWndPaint)
        return;
    const LONG style = GetWindowLongW(m_hWndPaint, GWL_EXSTYLE);
    const LONG wanted = alpha >= 0 && alpha <= 255 ? LONG(style | WS_EX_LAYERED) : LONG(style & ~WS_EX_LAYERED);
    if (wanted != style)
        SetWindowLongW(m_hWndPaint, GWL_EXSTYLE, wanted);
    SetLayeredWindowAttributes(m_hWndPaint, 0, BYTE(alpha), LWA_ALPHA);
}

bool CWindowManagerUI::SetResourceParent(CWindowManagerUI *parent)
{
    for (CWindowManagerUI *m = parent; m; m = m->m_pParentResourceManager)
        if (m == this)
            return false;
    m_pParentResourceManager = parent;
    return true;
}

const CWindowManagerUI *CWindowManagerUI::topResourceManager() const
{
    const CWindowManagerUI *m = this;
    while (m->m_pParentResourceManager)
        m = m->m_pParentResourceManager;
    return m;
}

DWORD CWindowManagerUI::DisabledTextColor() const
{
    return topResourceManager()->m_dwDefaultDisabledColor;
}

DWORD CWindowManagerUI::DefaultTextColor() const
{
    return topResourceManager()->m_dwDefaultFontColor;
}

DWORD CWindowManagerUI::LinkTextColor() const
{
    return topResourceManager()->m_dwDefaultLinkFontColor;
}

DWORD CWindowManagerUI::LinkHoverTextColor() const
{
    return topResourceManager()->m_dwDefaultLinkHoverFontColor;
}

DWORD CWindowManagerUI::SelectedBackColor() const
{
    return topResourceManager()->m_dwDefaultSelectedBkColor;
}

// Timers ------------------------------------------------------------------------------------

bool CWindowManagerUI::StartTimer(CControlUI *control, UINT id, UINT elapse)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto *t = static_cast<UITimerRecord *>(m_aTimers[i]);
        if (t->pSender == control && t->hWnd == m_hWndPaint && t->nLocalID == id) {
            if (t->bKilled && ::SetTimer(m_hWndPaint, t->uWinTimer, elapse, nullptr)) {
                t->bKilled = false;
                return true;
            }
            return false;
        }
    }
    m_uTimerID = (m_uTimerID + 1) % 0xFF;
    if (!::SetTimer(m_hWndPaint, m_uTimerID, elapse, nullptr))
        return false;
    auto *record = new UITimerRecord {control, id, m_hWndPaint, m_uTimerID, false};
    if (!m_aTimers.Add(record)) {
        delete record;
        return false;
    }
    return true;
}

bool CWindowManagerUI::StopTimer(CControlUI *control, UINT id)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto *t = static_cast<UITimerRecord *>(m_aTimers[i]);
        if (t->pSender == control && t->hWnd == m_hWndPaint && t->nLocalID == id && !t->bKilled) {
            if (IsWindow(m_hWndPaint))
                ::KillTimer(t->hWnd, t->uWinTimer);
            t->bKilled = true;
            return true;
        }
    }
    return false;
}

void CWindowManagerUI::StopControlTimers(CControlUI *control)
{
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        auto *t = static_cast<UITimerRecord *>(m_aTimers[i]);
        if (t->pSender == control && t->hWnd == m_hWndPaint) {
            if (!t->bKilled)
                ::KillTimer(t->hWnd, t->uWinTimer);
            delete t;
            m_aTimers.Remove(i);
        }
    }
}

void CWindowManagerUI::ClearTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto *t = static_cast<UITimerRecord *>(m_aTimers[i]);
        if (t->hWnd == m_hWndPaint) {
            if (!t->bKilled && IsWindow(m_hWndPaint))
                ::KillTimer(t->hWnd, t->uWinTimer);
            delete t;
        }
    }
    m_aTimers.Empty();
}

// Option groups and lists -------------------------------------------------------------------

bool CWindowManagerUI::JoinOptionGroup(const wchar_t *group, CControlUI *option)
{
    if (auto *members = static_cast<CUIPtrArray *>(m_mOptionGroup.Find(group))) {
        if (members->Find(option) >= 0)
            return false;
        members->Add(option);
        return true;
    }
    auto *members = new CUIPtrArray(6);
    members->Add(option);
    m_mOptionGroup.Insert(group, members);
    return true;
}

CUIPtrArray *CWindowManagerUI::OptionGroupMembers(const wchar_t *group) const
{
    return static_cast<CUIPtrArray *>(m_mOptionGroup.Find(group));
}

void CWindowManagerUI::LeaveOptionGroup(const wchar_t *group, CControlUI *option)
{
    auto *members = static_cast<CUIPtrArray *>(m_mOptionGroup.Find(group));
    if (!members)
        return;
    const int at = members->Find(option);
    if (at >= 0)
        members->Remove(at);
    if (members->IsEmpty()) {
        delete members;
        m_mOptionGroup.Remove(group);
    }
}

void CWindowManagerUI::ClearOptionGroups()
{
    for (int i = 0; const wchar_t *key = m_mOptionGroup.GetAt(i); ++i)
        delete static_cast<CUIPtrArray *>(m_mOptionGroup.Find(key, false));
    m_mOptionGroup.Resize();
}

namespace {
bool removeFirst(CUIPtrArray &list, void *item)
{
    const int at = list.Find(item);
    return at >= 0 && list.Remove(at);
}
} // namespace

bool CWindowManagerUI::AddNotifyListener(INotifyUI *listener)
{
    return m_aNotifiers.Add(listener);
}

bool CWindowManagerUI::RemoveNotifyListener(INotifyUI *listener)
{
    return removeFirst(m_aNotifiers, listener);
}

bool CWindowManagerUI::AddPreFilter(IMessageFilterUI *filter)
{
    return m_aPreMessageFilters.Add(filter);
}

bool CWindowManagerUI::RemovePreFilter(IMessageFilterUI *filter)
{
    return removeFirst(m_aPreMessageFilters, filter);
}

bool CWindowManagerUI::AddFilter(IMessageFilterUI *filter)
{
    return m_aMessageFilters.Add(filter);
}

bool CWindowManagerUI::RemoveFilter(IMessageFilterUI *filter)
{
    return removeFirst(m_aMessageFilters, filter);
}

bool CWindowManagerUI::AddAfterPaint(CControlUI *control)
{
    return m_aPostPaintControls.Add(control);
}

bool CWindowManagerUI::RemoveAfterPaint(CControlUI *control)
{
    return removeFirst(m_aPostPaintControls, control);
}

bool CWindowManagerUI::AddAccelerator(ITranslateAccelerator *accelerator)
{
    return m_aTranslateAccelerator.Add(accelerator);
}

bool CWindowManagerUI::RemoveAccelerator(ITranslateAccelerator *accelerator)
{
    return removeFirst(m_aTranslateAccelerator, accelerator);
}

bool CWindowManagerUI::RunAccelerators(MSG *msg)
{
    for (int i = 0; i < m_aTranslateAccelerator.GetSize(); ++i)
        if (static_cast<ITranslateAccelerator *>(m_aTranslateAccelerator[i])->TranslateKeys(msg) == 0)
            return true;
    return false;
}

void CWindowManagerUI::ScheduleDelete(CControlUI *control)
{
    control->AttachToManager(this, nullptr, false);
    m_aDelayedCleanup.Add(control);
    PostMessageW(m_hWndPaint, WM_DELAYED_CLEANUP, 0, 0);
}

// Notifications -----------------------------------------------------------------------------

void CWindowManagerUI::deliver(UINotify &msg)
{
    if (msg.pSender && msg.pSender->OnNotify.HasDelegates())
        msg.pSender->OnNotify.Fire(&msg);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i)
        static_cast<INotifyUI *>(m_aNotifiers[i])->Notify(msg);
}

void CWindowManagerUI::SendNotification(UINotify &msg, bool async)
{
    msg.ptMouse = m_ptLastMousePos;
    msg.dwTimestamp = GetTickCount();
    if (m_bUsedVirtualWnd && msg.pSender)
        msg.sVirtualWnd = msg.pSender->GetVirtualWindow();
    if (async) {
        auto *copy = new UINotify;
        copy->sType = msg.sType;
        copy->pSender = msg.pSender;
        copy->wParam = msg.wParam;
        copy->lParam = msg.lParam;
        copy->ptMouse = msg.ptMouse;
        copy->dwTimestamp = msg.dwTimestamp;
        if (!m_aAsyncNotify.Add(copy))
            delete copy;
        return;
    }
    deliver(msg);
}

void CWindowManagerUI::SendNotification(
    CControlUI *sender, const wchar_t *type, WPARAM wParam, LPARAM lParam, bool async)
{
    UINotify msg;
    msg.pSender = sender;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotification(msg, async);
}

void CWindowManagerUI::drainNotifications()
{
    while (!m_aAsyncNotify.IsEmpty()) {
        auto *msg = static_cast<UINotify *>(m_aAsyncNotify[0]);
        m_aAsyncNotify.Remove(0);
        deliver(*msg);
        delete msg;
    }
}

// Messages ----------------------------------------------------------------------------------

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

void CWindowManagerUI::initEvent(UIEvent &event, int type, CControlUI *target) const
{
    event.Type = type;
    event.pSender = target;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = m_ptLastMousePos;
}

bool CWindowManagerUI::PreTranslate(MSG *msg)
{
    if (!msg)
        return false;
    CWindowManagerUI *decider = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(ProcessLock());
        CUIPtrArray &live = state().liveManagers;
        if (GetWindowLongW(msg->hwnd, GWL_STYLE) & WS_CHILD) {
            for (int i = 0; i < live.GetSize() && !decider; ++i) {
                auto *m = static_cast<CWindowManagerUI *>(live[i]);
                for (HWND w = GetParent(msg->hwnd); w; w = GetParent(w)) {
                    if (w == m->m_hWndPaint) {
                        decider = m;
                        break;
                    }
                }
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
    return decider->RunAccelerators(msg) || decider->PreHandleMessage(msg->message, msg->wParam, msg->lParam);
}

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
    for (int i = 0; i < m_aPreMessageFilters.GetSize(); ++i) {
        bool handled = false;
        static_cast<IMessageFilterUI *>(m_aPreMessageFilters[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled)
            return true;
    }
    switch (message) {
    case WM_KEYDOWN:
        if (wParam != WPARAM(VK_TAB))
            return false;
        if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled()
            && CUIString(m_pFocus->GetTypeName()).Find(L"RichEditUI") >= 0
            && m_pFocus->QueryKind(L"WantTab") != nullptr)
            return false;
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
        return false;
    case WM_SYSCHAR: {
        if (!m_pRoot)
            return false;
        ShortcutSearch search {wchar_t(std::towupper(wint_t(wParam))), false};
        CControlUI *found
            = m_pRoot->SearchControl(ShortcutFinder, &search, UIFIND_ENABLED | UIFIND_ME_FIRST | UIFIND_TOP_FIRST);
        if (found) {
            found->SetFocus();
            found->TriggerAction();
        }
        return true;
    }
    default: return false;
    }
}

bool CWindowManagerUI::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result)
{
    if (!m_hWndPaint)
        return false;
    drainNotifications();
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
        for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i)
            delete static_cast<CControlUI *>(m_aDelayedCleanup[i]);
        m_aDelayedCleanup.Empty();
        break;
    case WM_CLOSE:
        if (m_pEventHover) {
            initEvent(event, UIEVENT_MOUSELEAVE, m_pEventHover);
            m_pEventHover->DispatchEvent(event);
        }
        if (m_pEventClick) {
            initEvent(event, UIEVENT_BUTTONUP, m_pEventClick);
            m_pEventClick->DispatchEvent(event);
        }
        SetFocusedControl(nullptr);
        if (HWND owner = GetWindow(m_hWndPaint, GW_OWNER))
            ::SetFocus(owner);
        break;
    case WM_ERASEBKGND: result = 1; return true;
    case WM_PAINT: paintCycle(); return true;
    case WM_PRINTCLIENT: {
        if (!m_pRoot)
            break;
        RECT client;
        GetClientRect(m_hWndPaint, &client);
        HDC dc = reinterpret_cast<HDC>(wParam);
        const int saved = SaveDC(dc);
        m_pRoot->Paint(dc, client);
        RestoreDC(dc, saved);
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
        if (!isOwn(control))
            break;
        if (message != WM_LBUTTONDBLCLK)
            control->SetFocus();
        CaptureMouse();
        initEvent(event,
            message == WM_LBUTTONDOWN       ? UIEVENT_BUTTONDOWN
                : message == WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN
                                            : UIEVENT_DBLCLICK,
            control);
        event.wKeyState = WORD(wParam);
        if (message != WM_LBUTTONDBLCLK) {
            event.wParam = wParam;
            event.lParam = lParam;
        }
        m_pEventClick = control;
        control->DispatchEvent(event);
        break;
    }
    case WM_LBUTTONUP:
        m_ptLastMousePos = pointOf(lParam);
        if (m_pEventClick) {
            ReleaseMouse();
            CControlUI *control = m_pEventClick;
            m_pEventClick = nullptr;
            initEvent(event, UIEVENT_BUTTONUP, control);
            event.wParam = wParam;
            event.lParam = lParam;
            event.wKeyState = WORD(wParam);
            control->DispatchEvent(event);
        }
        break;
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
        event.wParam = short((wParam >> 16) & 0xFFFF) < 0 ? 1 : 0;
        event.lParam = lParam;
        event.wKeyState = keyState();
        control->DispatchEvent(event);
        SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, LPARAM(WORD(pt.x)) | (LPARAM(WORD(pt.y)) << 16));
        break;
    }
    case WM_KEYDOWN:
        if (m_pFocus) {
            initEvent(event, UIEVENT_KEYDOWN, m_pFocus);
            event.chKey = wchar_t(wParam);
            event.wKeyState = keyState();
            m_pEventKey = m_pFocus;
            m_pFocus->DispatchEvent(event);
        }
        break;
    case WM_KEYUP:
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
        if (LOWORD(lParam) != HTCLIENT)
            break;
        if (m_bMouseCapture)
            return true;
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
        if (header)
            result = SendMessageW(header->hwndFrom, WM_NOTIFY + 0x2000, wParam, lParam);
        return true;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (lParam == 0)
            break;
        result = SendMessageW(reinterpret_cast<HWND>(lParam), message + 0x2000, wParam, lParam);
        return true;
    default: break;
    }
    drainNotifications();
    return false;
}

void CWindowManagerUI::onMouseMove(LPARAM lParam)
{
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT track {sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWndPaint, 400};
        if (m_hwndTooltip)
            track.dwHoverTime = DWORD(SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
        TrackMouseEvent(&track);
        m_bMouseTracking = true;
    }
    m_ptLastMousePos = pointOf(lParam);
    CControlUI *candidate = FindControlAt(m_ptLastMousePos);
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
    static thread_local CUIString tip;
    tip = control->GetToolTip();
    if (tip.IsEmpty())
        return;
    m_ToolTip = TOOLINFOW {};
    m_ToolTip.cbSize = 44;
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWndPaint;
    m_ToolTip.uId = UINT_PTR(m_hWndPaint);
    m_ToolTip.hinst = GetModuleInstance();
    m_ToolTip.lpszText = const_cast<LPWSTR>(tip.GetData());
    m_ToolTip.rect = control->GetBounds();
    if (!m_hwndTooltip) {
        m_hwndTooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
            0, m_hWndPaint, nullptr, GetModuleInstance(), nullptr);
        SendMessageW(m_hwndTooltip, TTM_ADDTOOL, 0, LPARAM(&m_ToolTip));
    }
    SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    SendMessageW(m_hwndTooltip, TTM_SETTOOLINFO, 0, LPARAM(&m_ToolTip));
    SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, LPARAM(&m_ToolTip));
}

// Painting ----------------------------------------------------------------------------------

void CWindowManagerUI::layOut(bool layered)
{
    if (m_bUpdateNeeded) {
        m_bUpdateNeeded = false;
        RECT client;
        GetClientRect(m_hWndPaint, &client);
        if (client.right > client.left && client.bottom > client.top) {
            if (m_pRoot->IsLayoutPending()) {
                m_pRoot->SetBounds(client);
                if (layered)
                    deleteLayered();
                else
                    deleteOffscreen();
            } else {
                while (CControlUI *control
                    = m_pRoot->SearchControl(LayoutFinder, nullptr, UIFIND_VISIBLE | UIFIND_ME_FIRST)) {
                    control->SetBounds(control->GetBounds());
                    // A control that keeps asking would loop for ever; it waits for the next paint.
                    if (control->IsLayoutPending())
                        break;
                }
            }
            if (m_bFirstLayout) {
                m_bFirstLayout = false;
                SendNotification(m_pRoot, L"windowinit");
            }
        }
    }
    if (m_bFocusNeeded)
        MoveTabFocus(true);
}

void CWindowManagerUI::paintCycle()
{
    RECT dirty;
    if (!GetUpdateRect(m_hWndPaint, &dirty, FALSE))
        return;
    PAINTSTRUCT ps {};
    if (!m_pRoot) {
        BeginPaint(m_hWndPaint, &ps);
        EndPaint(m_hWndPaint, &ps);
        return;
    }
    RECT client;
    if (!m_bLayered) {
        layOut(false);
        GetClientRect(m_hWndPaint, &client);
        if (m_bOffscreenPaint && !m_hbmpOffscreen) {
            m_hDcOffscreen = CreateCompatibleDC(m_hDcPaint);
            m_hbmpOffscreen
                = CreateCompatibleBitmap(m_hDcPaint, client.right - client.left, client.bottom - client.top);
        }
        BeginPaint(m_hWndPaint, &ps);
        if (m_bOffscreenPaint && m_hDcOffscreen && m_hbmpOffscreen) {
            HGDIOBJ old = SelectObject(m_hDcOffscreen, m_hbmpOffscreen);
            const int saved = SaveDC(m_hDcOffscreen);
            m_pRoot->Paint(m_hDcOffscreen, ps.rcPaint);
            for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
                static_cast<CControlUI *>(m_aPostPaintControls[i])->PaintAfterChildren(m_hDcOffscreen, ps.rcPaint);
            RestoreDC(m_hDcOffscreen, saved);
            BitBlt(ps.hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                ps.rcPaint.bottom - ps.rcPaint.top, m_hDcOffscreen, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            SelectObject(m_hDcOffscreen, old);
            if (m_bShowUpdateRect) {
                HGDIOBJ oldPen;
                {
                    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
                    oldPen = SelectObject(ps.hdc, state().dirtyPen);
                }
                HGDIOBJ oldBrush = SelectObject(ps.hdc, GetStockObject(HOLLOW_BRUSH));
                Rectangle(ps.hdc, dirty.left, dirty.top, dirty.right, dirty.bottom);
                SelectObject(ps.hdc, oldBrush);
                SelectObject(ps.hdc, oldPen);
            }
        } else {
            const int saved = SaveDC(ps.hdc);
            m_pRoot->Paint(ps.hdc, ps.rcPaint);
            RestoreDC(ps.hdc, saved);
        }
        EndPaint(m_hWndPaint, &ps);
        if (m_bUpdateNeeded)
            InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return;
    }

    const LONG exStyle = GetWindowLongW(m_hWndPaint, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongW(m_hWndPaint, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    BeginPaint(m_hWndPaint, &ps);
    layOut(true);
    GetClientRect(m_hWndPaint, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (m_bOffscreenPaint && !m_hbmpLayered) {
        m_hDcLayered = CreateCompatibleDC(m_hDcPaint);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        info.bmiHeader.biSizeImage = DWORD(width * height * 4);
        void *bits = nullptr;
        m_hbmpLayered = CreateDIBSection(m_hDcPaint, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_pLayeredBits = static_cast<BYTE *>(bits);
    }
    if (m_hDcLayered && m_hbmpLayered && m_pLayeredBits) {
        RECT area {std::max(dirty.left, LONG(0)), std::max(dirty.top, LONG(0)), std::min(dirty.right, LONG(width)),
            std::min(dirty.bottom, LONG(height))};
        auto pixel = [&](int x, int row) { return m_pLayeredBits + (std::size_t(height - 1 - row) * width + x) * 4; };
        for (int r = area.top; r < area.bottom; ++r)
            for (int x = area.left; x < area.right; ++x)
                std::fill_n(pixel(x, r), 4, BYTE(0));
        HGDIOBJ old = SelectObject(m_hDcLayered, m_hbmpLayered);
        m_pRoot->Paint(m_hDcLayered, dirty);
        for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
            static_cast<CControlUI *>(m_aPostPaintControls[i])->PaintAfterChildren(m_hDcLayered, dirty);
        for (int r = area.top; r < area.bottom; ++r) {
            for (int x = area.left; x < area.right; ++x) {
                BYTE *p = pixel(x, r);
                if (p[3] == 0 && (p[0] || p[1] || p[2]))
                    p[3] = 255;
            }
        }
        RECT window;
        GetWindowRect(m_hWndPaint, &window);
        POINT position {window.left, window.top};
        SIZE size {width, height};
        POINT source {0, 0};
        BLENDFUNCTION blend {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(m_hWndPaint, nullptr, &position, &size, m_hDcLayered, &source, 0, &blend, ULW_ALPHA);
        SelectObject(m_hDcLayered, old);
    }
    EndPaint(m_hWndPaint, &ps);
}

// Process-wide settings ---------------------------------------------------------------------

HINSTANCE CWindowManagerUI::GetModuleInstance()
{
    HINSTANCE instance = moduleInstance.load();
    return instance ? instance : GetModuleHandleW(nullptr);
}

void CWindowManagerUI::SetInstance(HINSTANCE instance)
{
    moduleInstance.store(instance);
}

HINSTANCE CWindowManagerUI::GetResourceModule()
{
    return GetModuleInstance();
}

CUIString CWindowManagerUI::GetModuleFolder()
{
    if (!moduleInstance.load())
        return CUIString();
    const std::string path = platform::executableFilePath();
    const std::wstring wide(path.begin(), path.end());
    CUIString file(wide.c_str());
    const int slash = std::max(file.ReverseFind(L'\\'), file.ReverseFind(L'/'));
    return slash < 0 ? CUIString() : file.Left(slash + 1);
}

CUIString CWindowManagerUI::ResourceFolder()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().resourceFolder;
}

void CWindowManagerUI::SetResourceFolder(const wchar_t *path)
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    CUIString &folder = state().resourceFolder;
    folder = path;
    if (!folder.IsEmpty()) {
        const wchar_t last = folder.GetAt(folder.GetLength() - 1);
        if (last != L'\\' && last != L'/')
            folder += L'\\';
    }
}

CUIString CWindowManagerUI::ResourceZipName()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().zipName;
}

bool CWindowManagerUI::IsResourceZipOpen()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().zipOpen;
}

UISkinArchive *CWindowManagerUI::ResourceZipArchive()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().zip;
}

void CWindowManagerUI::UseResourceZipMemory(const void *data, unsigned length)
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    ProcessState &s = state();
    if (s.zipName == L"membuffer")
        return;
    if (s.zip)
        CloseArchive(s.zip);
    s.zipName = L"membuffer";
    s.zipOpen = true;
    s.zip = OpenArchive(data, length);
}

void CWindowManagerUI::UseResourceZipFile(const wchar_t *name, bool keepOpen)
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    ProcessState &s = state();
    if (s.zipName == name && s.zipOpen == keepOpen)
        return;
    if (s.zip)
        CloseArchive(s.zip);
    s.zip = nullptr;
    s.zipName = name;
    s.zipOpen = keepOpen;
    if (keepOpen)
        s.zip = OpenArchive(platform::utf8ToWide(SkinFilePath((s.resourceFolder + s.zipName).GetData())).c_str());
}

void CWindowManagerUI::GetColorShift(short *hue, short *saturation, short *lightness)
{
    if (hue)
        *hue = 180;
    if (saturation)
        *saturation = 100;
    if (lightness)
        *lightness = 100;
}

} // namespace DuiLib
