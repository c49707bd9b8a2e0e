// The window manager's life, its control tree and focus, its settings, timers, option groups,
// listeners and notifications. Messages, painting and the process-wide settings have files of
// their own (UIManagerMessages.cpp, UIManagerPaint.cpp, UIManagerProcess.cpp).
#include "UIManager.h"

#include "UIManager_p.h"

#include <cwctype>
#include <mutex>

namespace DuiLib {
using namespace managerdetail;

namespace {
// The array stores bare void pointers, so the queued records have to be deleted by hand.
// Notifications still waiting are dropped without being delivered.
void deleteNotifications(CUIPtrArray &queue)
{
    for (int i = 0; i < queue.GetSize(); ++i)
        delete static_cast<UINotify *>(queue[i]);
    queue.Empty();
}

// What TabFinder carries from control to control during one tree walk. A null start means take the
// first tab stop, last is the latest tab stop passed, and nextIsIt is set once a forward walk has
// passed start.
struct TabSearch
{
    CControlUI *start;
    CControlUI *last;
    bool forward;
    bool nextIsIt;
};
} // namespace

CWindowManagerUI::CWindowManagerUI()
{
    {
        // The pen and the library are shared by all managers of the process, so the first one sets
        // them up under the process lock.
        std::lock_guard<std::recursive_mutex> lock(ProcessLock());
        if (!state().dirtyPen) {
            state().dirtyPen = CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
            LoadLibraryW(L"msimg32.dll");
        }
    }
    LOGFONTW lf {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &lf);
    // Copies the stock GUI font with another character set. The copy belongs to this manager,
    // which is why the destructor may delete it.
    lf.lfCharSet = DEFAULT_CHARSET;
    m_DefaultFontInfo.hFont = CreateFontIndirectW(&lf);
    m_DefaultFontInfo.sFontName = lf.lfFaceName;
    // A negative lfHeight gives the character height, so -11 is kept as size 11.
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
    // Names are dropped before the tree dies, so no lookup can return a control that is being
    // destroyed.
    m_mNameHash.Resize(0);
    CControlUI *root = m_pRoot;
    // Cleared before the delete, so code that runs while the tree is torn down finds no root
    // instead of a half-destroyed one.
    m_pRoot = nullptr;
    delete root;
    DeleteObject(m_DefaultFontInfo.hFont);
    ClearFonts();
    ClearImages();
    ClearDefaultAttributes();
    // Groups and timers go after the tree, so a control that leaves its group or stops its timers
    // while dying still finds the tables intact.
    ClearOptionGroups();
    ClearTimers();
    if (m_hwndTooltip)
        DestroyWindow(m_hwndTooltip);
    deleteOffscreen();
    deleteLayered();
    // Pairs with the GetDC in Init, which holds the device context for the manager's whole life.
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

// Tree and focus ---------------------------------------------------------------------------

bool CWindowManagerUI::SetRootControl(CControlUI *control)
{
    // Must come first: the focused control of the old tree is sent its kill-focus event here and
    // has to be still in place.
    SetFocusedControl(nullptr);
    // These point into the old tree and would dangle once it is deleted.
    m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
    if (m_pRoot) {
        m_aPostPaintControls.Empty();
        // The old tree is queued rather than deleted, so a handler running inside it can replace
        // the root.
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
    // Without a parent argument the control keeps the parent it already has.
    control->AttachToManager(this, parent ? parent : control->GetParent(), true);
    // NameMapFinder returns null for each control, so the search does not stop early and registers
    // the names of the whole subtree.
    control->SearchControl(NameMapFinder, this, 0);
    return true;
}

// Removes the manager's bare pointers to a control: focus, hover, click and key targets, timers,
// name and queued notifications. It does not delete the control.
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
    // The name may by now belong to another control registered later, whose entry has to stay.
    if (!name.IsEmpty() && m_mNameHash.Find(name) == control)
        m_mNameHash.Remove(name);
    // Queued notifications are kept but lose their sender, so listeners must be ready for a null
    // pSender.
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
    // When two controls share a name, the one visited later takes the entry.
    if (!name.IsEmpty())
        manager->m_mNameHash.Set(name, control);
    return nullptr;
}

CControlUI *CWindowManagerUI::PointFinder(CControlUI *control, void *data)
{
    const POINT *p = static_cast<const POINT *>(data);
    const RECT &r = control->GetBounds();
    // Right and bottom are exclusive: a control spanning 0..100 contains 0 but not 100, so
    // neighbours sharing an edge do not both match.
    return p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom ? control : nullptr;
}

CControlUI *CWindowManagerUI::LayoutFinder(CControlUI *control, void *)
{
    return control->IsLayoutPending() ? control : nullptr;
}

CControlUI *CWindowManagerUI::TabFinder(CControlUI *control, void *data)
{
    auto *search = static_cast<TabSearch *>(data);
    // Going backward, the answer is the tab stop passed just before start. With stops A, B, C and
    // start C that is B. For start A it is null, so the walk goes on to the end and leaves C in
    // last, which MoveTabFocus uses to wrap round.
    if (control == search->start) {
        if (search->forward)
            search->nextIsIt = true;
        return search->forward ? nullptr : search->last;
    }
    if (!(control->GetBehaviourFlags() & UIFLAG_TABSTOP))
        return nullptr;
    search->last = control;
    // Reached for tab stops only. It takes the first one after start in a forward walk, or the
    // very first when there is no start.
    if (search->nextIsIt || !search->start)
        return control;
    return nullptr;
}

CControlUI *CWindowManagerUI::ShortcutFinder(CControlUI *control, void *data)
{
    auto *search = static_cast<ShortcutSearch *>(data);
    if (!control->IsVisible())
        return nullptr;
    // Only the control's shortcut is raised to upper case here, so search->ch must already be
    // upper case.
    if (wchar_t(std::towupper(wint_t(control->GetShortcut()))) == search->ch)
        search->found = true;
    // A label with the shortcut marks it as found but is not returned itself. The search goes on
    // to the next visible control that is not a label, so a caption's shortcut leads to the field
    // behind it.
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
    // Keys reach the controls through the window, so it takes the system focus before another
    // control gets the inner one.
    if (GetFocus() != m_hWndPaint && control != m_pFocus && m_hWndPaint)
        ::SetFocus(m_hWndPaint);
    if (control == m_pFocus)
        return;
    if (m_pFocus) {
        UIEvent event;
        initEvent(event, UIEVENT_KILLFOCUS, control);
        // m_pFocus still names the old control while its handlers run and is cleared only
        // afterwards.
        CControlUI *old = m_pFocus;
        old->DispatchEvent(event);
        SendNotification(old, L"killfocus");
        m_pFocus = nullptr;
    }
    // By now the old control has lost the focus, so a target that is foreign, hidden or disabled
    // leaves nothing focused.
    if (!control || !isOwn(control) || !control->IsVisible() || !control->IsEnabled())
        return;
    // Set before the event, so handlers that ask for the focus already see the new control.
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
    // A backward search from control finds the tab stop before it, and the focus pointer is parked
    // there without a set-focus event. With stops A, B, C and control C it parks on B, and a
    // forward MoveTabFocus then lands on C. For A it parks on null, from where a forward move
    // takes the first stop, again A.
    TabSearch search {control, nullptr, false, false};
    if (m_pRoot)
        m_pFocus = m_pRoot->SearchControl(TabFinder, &search, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    m_bFocusNeeded = true;
    if (m_pRoot)
        m_pRoot->MarkForLayout();
}

bool CWindowManagerUI::MoveTabFocus(bool forward)
{
    // While an update is pending, a forward move is only noted and a repaint requested, since the
    // tree may not be laid out yet.
    if (m_bUpdateNeeded && forward) {
        m_bFocusNeeded = true;
        if (m_hWndPaint)
            InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return true;
    }
    if (!m_pRoot)
        return true;
    const UINT flags = UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST;
    // With nothing focused the start is null, and either direction takes the first tab stop.
    TabSearch search {m_pFocus, nullptr, forward, false};
    CControlUI *found = m_pRoot->SearchControl(TabFinder, &search, flags);
    // Nothing beyond the focused control, so the move wraps round. Forward needs a fresh walk for
    // the first tab stop. Backward has already walked the whole tree, and last holds the final
    // one.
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
    // Resizes the window only while it has no root. Later calls just store the size.
    if (!m_pRoot && m_hWndPaint)
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowManagerUI::SetWindowOpacity(int alpha)
{
    m_nOpacity = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    if (!m_hWndPaint)
        return;
    const LONG style = GetWindowLongW(m_hWndPaint, GWL_EXSTYLE);
    // A value from 0 to 255 switches the layered style on and any other switches it off. 300, for
    // example, is stored as 255 and removes the style.
    const LONG wanted = alpha >= 0 && alpha <= 255 ? LONG(style | WS_EX_LAYERED) : LONG(style & ~WS_EX_LAYERED);
    if (wanted != style)
        SetWindowLongW(m_hWndPaint, GWL_EXSTYLE, wanted);
    SetLayeredWindowAttributes(m_hWndPaint, 0, BYTE(alpha), LWA_ALPHA);
}

bool CWindowManagerUI::SetResourceParent(CWindowManagerUI *parent)
{
    // Refuses a parent whose chain leads back to this manager, because topResourceManager follows
    // the chain until it ends and would loop forever. Null passes and detaches the manager.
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
    // This and the following colour getters read the top manager of the chain, so a manager's own
    // values have no effect while it has a parent.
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
            // A stopped timer is revived under its old Windows ID with the new interval. One still
            // running is left alone and the call gives false, so changing an interval takes a
            // StopTimer first.
            if (t->bKilled && ::SetTimer(m_hWndPaint, t->uWinTimer, elapse, nullptr)) {
                t->bKilled = false;
                return true;
            }
            return false;
        }
    }
    // Windows gets a number of the manager's own, and the record links it to the control and its
    // local ID. Two controls can therefore use the same local ID.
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
            // The record stays in the list marked as stopped, so that StartTimer can reuse it.
            // StopControlTimers is what removes it.
            t->bKilled = true;
            return true;
        }
    }
    return false;
}

void CWindowManagerUI::StopControlTimers(CControlUI *control)
{
    // Runs backward because Remove shifts later entries down: taking out entry 2 moves entry 3
    // into its place, and that one has already been visited.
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
            // The window may already be gone when the destructor calls this, and its timers with
            // it.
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
        // An option is listed once per group, and a second join gives false. Groups hold bare
        // pointers, so an option has to leave before it is destroyed.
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
    // The last member to leave takes the group with it, so a pointer from OptionGroupMembers must
    // not be kept across this call.
    if (members->IsEmpty()) {
        delete members;
        m_mOptionGroup.Remove(group);
    }
}

void CWindowManagerUI::ClearOptionGroups()
{
    // The map holds the arrays as plain pointers and does not free them, so each is deleted before
    // the map is emptied.
    for (int i = 0; const wchar_t *key = m_mOptionGroup.GetAt(i); ++i)
        delete static_cast<CUIPtrArray *>(m_mOptionGroup.Find(key, false));
    m_mOptionGroup.Resize();
}

namespace {
// Removes one occurrence, so something added twice has to be removed twice. A missing item gives
// false without touching the list.
bool removeFirst(CUIPtrArray &list, void *item)
{
    const int at = list.Find(item);
    return at >= 0 && list.Remove(at);
}
} // namespace

bool CWindowManagerUI::AddNotifyListener(INotifyUI *listener)
{
    // No check for duplicates: a listener added twice is notified twice. The list borrows the
    // pointer, so the listener must be removed before it dies.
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

// Takes over the control: it is cut from its parent, queued and deleted later, so handlers still
// on the stack can finish with it. The caller must not delete it or queue it twice. Whatever is
// still queued at the end is deleted by the destructor.
void CWindowManagerUI::ScheduleDelete(CControlUI *control)
{
    control->AttachToManager(this, nullptr, false);
    m_aDelayedCleanup.Add(control);
    PostMessageW(m_hWndPaint, WM_DELAYED_CLEANUP, 0, 0);
}

// Notifications -----------------------------------------------------------------------------

void CWindowManagerUI::deliver(UINotify &msg)
{
    // The sender's own handlers run first, then the listeners in the order they were added. A
    // notification without a sender goes to the listeners alone.
    if (msg.pSender && msg.pSender->OnNotify.HasDelegates())
        msg.pSender->OnNotify.Fire(&msg);
    // The size is read anew each round, so a listener added by a handler during delivery is still
    // reached.
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i)
        static_cast<INotifyUI *>(m_aNotifiers[i])->Notify(msg);
}

void CWindowManagerUI::SendNotification(UINotify &msg, bool async)
{
    // Pointer position and time are those of the sending, and the copy keeps them, so a queued
    // notification does not show when it was delivered.
    msg.ptMouse = m_ptLastMousePos;
    msg.dwTimestamp = GetTickCount();
    if (m_bUsedVirtualWnd && msg.pSender)
        msg.sVirtualWnd = msg.pSender->GetVirtualWindow();
    if (async) {
        // The caller's record may live on the stack, as in the overload below, so the queue needs
        // a heap copy of its own. drainNotifications deletes it after delivery.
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
    // Takes the oldest first, and removes it before delivery so that a handler which drains the
    // queue again does not deliver it twice. Notifications queued by handlers meanwhile are
    // delivered in this same loop.
    while (!m_aAsyncNotify.IsEmpty()) {
        auto *msg = static_cast<UINotify *>(m_aAsyncNotify[0]);
        m_aAsyncNotify.Remove(0);
        deliver(*msg);
        delete msg;
    }
}

} // namespace DuiLib
