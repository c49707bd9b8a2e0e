// The window manager: hover, capture and the leave move; the cursor while captured; tab order
// and shortcuts; control timers; queued notifications; deferred deletion; the painting cycle
// on the normal and the layered path; printing with child windows; fonts, default attributes, resource parents, the
// skin zip and the image cache.
#include "DrawFixture.h"
#include "SkinFixture.h"
#include "UIRender.h"
#include "WinControls.h"
#include "WinGdi.h"
#include "WindowSetup.h"
#include "ZipFixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace skintest;

namespace {
// types and senders grow together, so entry i of both describes the same notification; a test that
// clears one and compares both must clear the other too. Senders are stored as bare pointers, good
// for comparing even after a control is gone, not for calling.
struct Listener : INotifyUI
{
    std::vector<std::wstring> types;
    std::vector<CControlUI *> senders;
    void Notify(UINotify &msg) override
    {
        types.push_back(msg.sType.GetData());
        senders.push_back(msg.pSender);
    }
};

// Lets a test prove order: at every message it notes how many notifications the listener had
// already received. It leaves the handled flag alone, so messages go on to the manager as usual.
struct RecordingFilter : IMessageFilterUI
{
    std::vector<UINT> seen;
    Listener *listener = nullptr;
    size_t notificationsBefore = 0;
    LRESULT FilterMessage(UINT message, WPARAM, LPARAM, bool &) override
    {
        seen.push_back(message);
        // Overwritten on each call, so it describes only the latest message, the one at
        // seen.back(); without a listener it is 0.
        notificationsBefore = listener ? listener->types.size() : 0;
        return 0;
    }
};

// A window of 200 × 100 at (100, 100) with a root box holding the given children.
struct Fixture
{
    SkinWindow window;
    // Ours until SetRootControl hands it over. Tests that need no controls never do that, which is
    // why the destructor compares it with the manager's root before deleting it.
    Box *root = new Box(L"root");
    Listener listener;

    explicit Fixture(bool show = true)
    {
        window.Create(nullptr, L"skin", WS_POPUP | (show ? WS_VISIBLE : 0), 0, 100, 100, 200, 100);
        // Registered before any root exists, so what the first paint sends, such as "windowinit",
        // is recorded as well.
        window.manager.AddNotifyListener(&listener);
    }
    ~Fixture()
    {
        // A root never handed to the manager stays ours.
        if (m().GetRootControl() != root)
            delete root;
        // A test may have destroyed the window itself, so the handle is checked first.
        if (IsWindow(window.GetWindowHandle()))
            DestroyWindow(window.GetWindowHandle());
    }
    CWindowManagerUI &m() { return window.manager; }
    HWND hwnd() { return window.GetWindowHandle(); }
    // The four numbers are edges, not a position and a size: 50, 0, 100, 50 is a control 50 wide.
    // The order of the calls matters, because Tab follows it and shortcut search runs against it.
    LoggingControl *add(
        const wchar_t *name, int l, int t, int r, int b, UINT flags = 0, const wchar_t *type = L"ControlUI")
    {
        auto *c = root->Add(new LoggingControl(name, flags, type));
        c->Place(l, t, r, b);
        return c;
    }
    // UpdateWindow paints at once instead of waiting for a message loop. That first paint does the
    // layout, sends "windowinit" and focuses the first tab stop, so controls are added before this
    // call and tests clear their logs after it.
    void install()
    {
        m().SetRootControl(root);
        UpdateWindow(hwnd());
    }
    // Goes straight to the manager, past the window procedure. Whether the message was handled is
    // dropped here, and a result the manager does not write stays 0; tests that need the handled
    // answer call HandleWindowMessage themselves.
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        LRESULT result = 0;
        m().HandleWindowMessage(message, wParam, lParam, result);
        return result;
    }
};

// The tool-tip window that `owner` owns, or null.
HWND toolTipOf(HWND owner)
{
    // A tool tip is an owned top-level window, not a child, so it is found among the owner's
    // siblings: first climb to the top of the z-order, then walk all the way down.
    HWND w = owner;
    while (HWND previous = GetWindow(w, GW_HWNDPREV))
        w = previous;
    wchar_t name[64];
    for (; w; w = GetWindow(w, GW_HWNDNEXT)) {
        GetClassNameW(w, name, 64);
        // Both tests are needed: the owner may own other popups, and other windows may have tool
        // tips of their own.
        if (GetWindow(w, GW_OWNER) == owner && std::wstring(name) == TOOLTIPS_CLASSW)
            return w;
    }
    return nullptr;
}

} // namespace

// Every test builds its own window or managers, but the test font, virtual screen, resource folder
// and skin zip belong to the whole process. A test that changes the folder or the zip resets it at
// its end so the next one starts clean.
class tst_UIManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void hoverFollowsTheMouseAndCaptureHoldsIt();
    void leavingTheWindowLeavesTheHoverControl();
    void cursorStaysWhileCaptured();
    void tabWrapsBothWays();
    void labelShortcutTriggersTheControlAfterIt();
    void timersRestartWithTheirWindowId();
    void queuedNotificationsArriveInOrderBeforeTheNextMessage();
    void scheduledDeletionWaitsForItsMessage();
    void hoverShowsTheToolTip();
    void deferredFocusLandsAtTheNextPaint();
    void trackSizesReplacePositiveLimits();
    void preTranslationAsksFiltersAndAccelerators();
    void commandsAreReflectedToTheirWindow();
    void firstPaintLaysOutInitialisesAndFocuses();
    void layeredPaintKeepsUntouchedPixelsTransparent();
    void printClientWithChildWindows();
    void opacityOutOfRangeDropsTheLayeredStyle();
    void showDirtyOutlinesTheRepaintedRectangle();
    void fontsFallBackToTheDefault();
    void defaultAttributesKeepTheFirstText();
    void resourceParentsRefuseCycles();
    void secondMemoryZipKeepsTheFirst();
    void secondImageUnderACachedNameIsRefused();
};

void tst_UIManager::initTestCase()
{
    // Pixel checks on text rely on this font, whose glyphs are plain boxes of known size.
    platform::windows::useTestFont(true);
}

void tst_UIManager::init()
{
    // Qt Test calls init before each test function, so every test starts with the same single 1024
    // × 768 screen.
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIManager::hoverFollowsTheMouseAndCaptureHoldsIt()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 0, 0, 50, 50);
    LoggingControl *b = f.add(L"b", 50, 0, 100, 50);
    f.install();
    f.send(WM_MOUSEMOVE, 0, pointParam(10, 10));
    QCOMPARE(a->events, (std::vector<int> {UIEVENT_MOUSEENTER, UIEVENT_MOUSEMOVE}));
    a->events.clear();
    f.send(WM_MOUSEMOVE, 0, pointParam(60, 10));
    // One move message does three things: a is left, b is entered, and b gets the move itself.
    QCOMPARE(a->events, (std::vector<int> {UIEVENT_MOUSELEAVE}));
    QCOMPARE(b->events, (std::vector<int> {UIEVENT_MOUSEENTER, UIEVENT_MOUSEMOVE}));
    // Points are in window coordinates, not relative to the control: b starts at x = 50 and still
    // sees 60.
    QCOMPARE(b->points.back().x, LONG(60));

    // A holds the mouse after a button-down: moves over B still go to A.
    f.send(WM_MOUSEMOVE, 0, pointParam(10, 10));
    a->events.clear();
    b->events.clear();
    f.send(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(10, 10));
    QVERIFY(f.m().IsMouseCaptured());
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(a));
    f.send(WM_MOUSEMOVE, MK_LBUTTON, pointParam(60, 10));
    QCOMPARE(a->count(UIEVENT_MOUSEMOVE), 1);
    QCOMPARE(b->count(UIEVENT_MOUSEMOVE), 0);
    // Capture redirects moves, not hover. b's log was cleared before the button went down, so this
    // one enter comes from the captured move to (60, 10).
    QCOMPARE(b->count(UIEVENT_MOUSEENTER), 1);
    // Released over b, yet the button-up still goes to a, and it ends the capture.
    f.send(WM_LBUTTONUP, 0, pointParam(60, 10));
    QCOMPARE(a->count(UIEVENT_BUTTONUP), 1);
    QVERIFY(!f.m().IsMouseCaptured());
}

void tst_UIManager::leavingTheWindowLeavesTheHoverControl()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 0, 0, 50, 50);
    f.install();
    f.send(WM_MOUSEMOVE, 0, pointParam(10, 10));
    a->events.clear();
    f.send(WM_MOUSELEAVE);
    QCOMPARE(a->events, (std::vector<int> {UIEVENT_MOUSELEAVE}));
    // The last point is reset to (-1, -1), which lies over no control, so the old position is not
    // taken for a current one.
    QCOMPARE(f.m().LastMousePoint().x, LONG(-1));
    QCOMPARE(f.m().LastMousePoint().y, LONG(-1));
}

void tst_UIManager::cursorStaysWhileCaptured()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 0, 0, 50, 50, UIFLAG_SETCURSOR);
    f.install();
    // WM_SETCURSOR carries no coordinates, so the real cursor has to be placed. The window starts
    // at (100, 100) and has no border, which makes screen (110, 110) client (10, 10), inside a.
    SetCursorPos(110, 110);
    QCOMPARE(f.send(WM_SETCURSOR, WPARAM(f.hwnd()), HTCLIENT), LRESULT(0));
    LRESULT result = 0;
    QVERIFY(f.m().HandleWindowMessage(WM_SETCURSOR, WPARAM(f.hwnd()), HTCLIENT, result));
    QCOMPARE(a->count(UIEVENT_SETCURSOR), 2);
    // During capture the message still counts as handled, but the control is not asked again: its
    // count stays at 2.
    f.m().CaptureMouse();
    QVERIFY(f.m().HandleWindowMessage(WM_SETCURSOR, WPARAM(f.hwnd()), HTCLIENT, result));
    QCOMPARE(a->count(UIEVENT_SETCURSOR), 2);
    f.m().ReleaseMouse();
    // Outside the client area the manager leaves the cursor to the window.
    QVERIFY(!f.m().HandleWindowMessage(WM_SETCURSOR, WPARAM(f.hwnd()), HTCAPTION, result));
}

void tst_UIManager::tabWrapsBothWays()
{
    Fixture f;
    LoggingControl *first = f.add(L"first", 0, 0, 10, 10, UIFLAG_TABSTOP);
    f.add(L"plain", 10, 0, 20, 10);
    LoggingControl *second = f.add(L"second", 20, 0, 30, 10, UIFLAG_TABSTOP);
    LoggingControl *last = f.add(L"last", 30, 0, 40, 10, UIFLAG_TABSTOP);
    f.m().SetRootControl(f.root);
    UpdateWindow(f.hwnd());
    // The first paint placed the focus on the first tab stop.
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(first));
    // With nothing focused, Tab starts at the first tab stop.
    f.m().SetFocusedControl(nullptr);
    QVERIFY(f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0));
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(first));
    // The control between first and second has no UIFLAG_TABSTOP and is passed over.
    f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0);
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(second));
    // Two steps: from second to last, then past the end and round to first.
    f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0);
    f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0);
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(first));

    // A WM_KEYDOWN for Tab does not say whether Shift is down, so the key state itself is set. It
    // is released right after the one Tab, or later Tabs would run backwards too. From first,
    // backwards wraps to last.
    platform::windows::injectKey(VK_SHIFT, true);
    f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0);
    platform::windows::injectKey(VK_SHIFT, false);
    pump();
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(last));
    QVERIFY(first->count(UIEVENT_KILLFOCUS) >= 1);
    QVERIFY(last->IsFocused());
    QCOMPARE(f.listener.types.back(), std::wstring(L"setfocus"));
}

void tst_UIManager::labelShortcutTriggersTheControlAfterIt()
{
    Fixture f;
    // Shortcuts are searched topmost first: the control found after the label comes before
    // it among the children.
    LoggingControl *target = f.add(L"target", 0, 0, 10, 10, UIFLAG_TABSTOP);
    // The type text is what tells the manager this is a label; otherwise it is the same
    // LoggingControl as its neighbours. A label does not take its own shortcut but passes it on to
    // the next control found.
    LoggingControl *label = f.add(L"label", 10, 0, 20, 10, 0, L"LabelUI");
    LoggingControl *other = f.add(L"other", 20, 0, 30, 10, UIFLAG_TABSTOP);
    label->SetShortcut(L'n');
    f.install();
    // The shortcut was set as a small n and is pressed as a capital: case does not matter.
    QVERIFY(f.m().PreHandleMessage(WM_SYSCHAR, L'N', 0));
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(target));
    QCOMPARE(target->triggered, 1);
    QCOMPARE(label->triggered, 0);
    // The search runs other, label, target. other was passed before the label matched, so it is
    // not the control after it.
    QCOMPARE(other->triggered, 0);

    // An Alt key that no control answers is still consumed and changes nothing.
    QVERIFY(f.m().PreHandleMessage(WM_SYSCHAR, L'q', 0));
    QCOMPARE(target->triggered, 1);
}

void tst_UIManager::timersRestartWithTheirWindowId()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 0, 0, 10, 10);
    LoggingControl *b = f.add(L"b", 10, 0, 20, 10);
    f.install();
    QVERIFY(f.m().StartTimer(a, 5, 1000));
    // A timer is known by its control and id together: the same pair is refused while it runs, but
    // b may use id 5 as well.
    QVERIFY(!f.m().StartTimer(a, 5, 1000));
    QVERIFY(f.m().StartTimer(b, 5, 1000));
    // Window timer ids count on from 4096 modulo 255: the first is 17.
    f.send(WM_TIMER, 17);
    // 4097 is 16 × 255 + 17, hence 17 for a. The refused second start used up no number, so b has
    // 18. Sending WM_TIMER by hand saves waiting out the 1000 ms.
    QCOMPARE(a->count(UIEVENT_TIMER), 1);
    // The control is given its own id 5, not the window's 17.
    QCOMPARE(a->lastWParam, WPARAM(5));
    QCOMPARE(f.listener.types.back(), std::wstring(L"timer"));
    f.send(WM_TIMER, 18);
    QCOMPARE(b->count(UIEVENT_TIMER), 1);

    QVERIFY(f.m().StopTimer(a, 5));
    QVERIFY(!f.m().StopTimer(a, 5));
    // A tick that still arrives for a stopped timer must reach nobody, so the count stays at 1.
    f.send(WM_TIMER, 17);
    QCOMPARE(a->count(UIEVENT_TIMER), 1);
    // Starting the same pair again brings back window id 17 instead of taking a new number.
    QVERIFY(f.m().StartTimer(a, 5, 1000));
    f.send(WM_TIMER, 17);
    QCOMPARE(a->count(UIEVENT_TIMER), 2);

    // A removed control's timers go with it.
    f.root->children.erase(f.root->children.begin() + 1);
    // Already taken out of the root's children, so the root does not delete it a second time.
    delete b;
    // Nothing is compared here: the point is that a late tick for id 18 does not touch the deleted
    // control.
    f.send(WM_TIMER, 18);
}

void tst_UIManager::queuedNotificationsArriveInOrderBeforeTheNextMessage()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 0, 0, 10, 10);
    LoggingControl *b = f.add(L"b", 10, 0, 20, 10);
    f.install();
    RecordingFilter filter;
    filter.listener = &f.listener;
    f.m().AddFilter(&filter);
    f.listener.types.clear();
    f.listener.senders.clear();

    // The last argument asks for queueing: the listener hears nothing until the window handles its
    // next message, whatever that is.
    f.m().SendNotification(a, L"one", 0, 0, true);
    f.m().SendNotification(b, L"two", 0, 0, true);
    f.m().SendNotification(a, L"three", 0, 0, true);
    QVERIFY(f.listener.types.empty());
    f.root->children.erase(f.root->children.begin() + 1);
    delete b;
    f.send(WM_USER + 7);
    QCOMPARE(f.listener.types, (std::vector<std::wstring> {L"one", L"two", L"three"}));
    // Deleting b does not drop its queued notification. "two" keeps its place in the order and
    // arrives with a null sender, so listeners must expect one.
    QCOMPARE(f.listener.senders, (std::vector<CControlUI *> {a, nullptr, a}));
    // All three had arrived when the filter was asked, so the queue is emptied before the filters
    // see the message.
    QCOMPARE(filter.notificationsBefore, size_t(3));
    QCOMPARE(filter.seen.back(), UINT(WM_USER + 7));
    // The filter is destroyed before f, and closing the window in f's destructor sends further
    // messages, so it must be unhooked here.
    f.m().RemoveFilter(&filter);
}

void tst_UIManager::scheduledDeletionWaitsForItsMessage()
{
    Fixture f;
    f.install();
    bool destroyed = false;
    // Sets the flag through a pointer when the control reports its own destruction; the control
    // cannot be asked once it is gone.
    struct Watcher
    {
        bool *flag;
        bool gone(void *)
        {
            *flag = true;
            return true;
        }
    } watcher {&destroyed};
    auto *doomed = new LoggingControl(L"doomed");
    doomed->OnDestroy += MakeDelegate(&watcher, &Watcher::gone);
    // From here the manager owns the control. It stays alive until the message loop runs, so code
    // still inside one of its methods can return first; after pump() the pointer is dead.
    f.m().ScheduleDelete(doomed);
    QVERIFY(!destroyed);
    pump();
    QVERIFY(destroyed);
}

void tst_UIManager::hoverShowsTheToolTip()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 0, 0, 50, 50);
    f.add(L"b", 50, 0, 100, 50);
    a->SetToolTip(L"one<n>two");
    a->SetToolTipWidth(120);
    // In tip texts <n> stands for a line break and is stored as CR LF.
    QCOMPARE(std::wstring(a->GetToolTip()), std::wstring(L"one\r\ntwo"));
    f.install();
    f.send(WM_MOUSEMOVE, 0, pointParam(10, 10));
    // Over a control without a tip nothing is shown.
    f.send(WM_MOUSEHOVER, 0, pointParam(60, 10));
    QVERIFY(!toolTipOf(f.hwnd()));
    f.send(WM_MOUSEHOVER, 0, pointParam(10, 10));
    // Both hover events went to a, the control the last move entered, although the first message
    // pointed at b. The tip goes by the point instead, which is why the first message showed none.
    QCOMPARE(a->count(UIEVENT_MOUSEHOVER), 2);
    const HWND tip = toolTipOf(f.hwnd());
    QVERIFY(tip);
    const auto log = platform::windows::toolTipLog(tip);
    // The tool is registered and its width set before the text is filled in and the tip is
    // switched on; the TRUE is what shows it.
    const std::vector<std::pair<UINT, WPARAM>> expected {
        {TTM_ADDTOOL, 0}, {TTM_SETMAXTIPWIDTH, 0}, {TTM_SETTOOLINFO, 0}, {TTM_TRACKACTIVATE, TRUE}};
    QCOMPARE(log, expected);
    f.send(WM_MOUSELEAVE);
    // Leaving only hides the tip. Its window lives on, so the handle found above is still good.
    QCOMPARE(platform::windows::toolTipLog(tip).back(), (std::pair<UINT, WPARAM>(TTM_TRACKACTIVATE, FALSE)));
}

void tst_UIManager::deferredFocusLandsAtTheNextPaint()
{
    Fixture f;
    LoggingControl *first = f.add(L"first", 0, 0, 10, 10, UIFLAG_TABSTOP);
    LoggingControl *second = f.add(L"second", 10, 0, 20, 10, UIFLAG_TABSTOP);
    f.install();
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(first));
    f.m().DeferFocus(second);
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(first));
    // Deferring splits the state for a while: first has already lost its focused state, while the
    // manager goes on naming it until the next paint.
    QVERIFY(!first->IsFocused());
    // UpdateWindow paints only if part of the window is invalid, so this also shows that deferring
    // the focus left something to repaint.
    UpdateWindow(f.hwnd());
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(second));
    QVERIFY(second->IsFocused());
}

void tst_UIManager::trackSizesReplacePositiveLimits()
{
    Fixture f;
    // A limit of 0 means none, per direction. The width minimum 120 replaces the 1 and the height
    // maximum 500 replaces the 4, while the system's 2 and 3 stay.
    f.m().SetMinimumSize(120, 0);
    f.m().SetMaximumSize(0, 500);
    MINMAXINFO info {};
    info.ptMinTrackSize = POINT {1, 2};
    info.ptMaxTrackSize = POINT {3, 4};
    f.send(WM_GETMINMAXINFO, 0, LPARAM(&info));
    QCOMPARE(info.ptMinTrackSize.x, LONG(120));
    QCOMPARE(info.ptMinTrackSize.y, LONG(2));
    QCOMPARE(info.ptMaxTrackSize.x, LONG(3));
    QCOMPARE(info.ptMaxTrackSize.y, LONG(500));
}

namespace {
// An answer of 0 means the key was translated and ends the asking; anything else, like the 1 it
// starts with, leaves the key to the next accelerator.
struct Accelerator : ITranslateAccelerator
{
    LRESULT answer = 1;
    int asked = 0;
    LRESULT TranslateKeys(MSG *) override
    {
        ++asked;
        return answer;
    }
};

struct Swallow : IMessageFilterUI
{
    explicit Swallow(UINT m)
        : message(m)
    {
    }
    UINT message;
    LRESULT FilterMessage(UINT m, WPARAM, LPARAM, bool &handled) override
    {
        // Written on every call, so other messages are expressly left unhandled; the 42 counts
        // only when this is true.
        handled = m == message;
        return 42;
    }
};

// A child window that answers reflected messages with their number.
LRESULT reflector(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Reflected messages are the original number plus 0x2000: WM_COMMAND, 0x0111, comes back as
    // 0x2111.
    if (message >= 0x2000 && message < 0x3000)
        return LRESULT(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND reflectingChild(HWND parent)
{
    WNDCLASSW child {};
    child.lpfnWndProc = reflector;
    child.lpszClassName = L"TestReflector";
    // The second test to get here finds the class already registered and this call fails. That
    // does no harm, since the window is then made from the first registration.
    RegisterClassW(&child);
    return CreateWindowExW(
        0, L"TestReflector", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}
} // namespace

void tst_UIManager::preTranslationAsksFiltersAndAccelerators()
{
    Fixture f;
    f.install();
    MSG msg {f.hwnd(), WM_KEYDOWN, WPARAM('A'), 0, 0, {0, 0}};
    Accelerator first, second;
    f.m().AddAccelerator(&first);
    f.m().AddAccelerator(&second);
    // Both accelerators decline, so both were asked and the key goes on to normal handling.
    QVERIFY(!CWindowManagerUI::PreTranslate(&msg));
    QCOMPARE(second.asked, 1);
    first.answer = 0;
    QVERIFY(CWindowManagerUI::PreTranslate(&msg));
    // Still 1: first took the key, so second was not asked again.
    QCOMPARE(second.asked, 1);
    QVERIFY(f.m().RemoveAccelerator(&first));
    QVERIFY(!f.m().RemoveAccelerator(&first));

    Swallow swallow(WM_CHAR);
    // Pre-filters act here, before the message is dispatched; filters added with AddFilter act
    // later, in HandleWindowMessage.
    f.m().AddPreFilter(&swallow);
    MSG character {f.hwnd(), WM_CHAR, WPARAM('a'), 0, 0, {0, 0}};
    QVERIFY(CWindowManagerUI::PreTranslate(&character));
    f.m().RemovePreFilter(&swallow);
    QVERIFY(!CWindowManagerUI::PreTranslate(&character));

    // A child window's message is decided by the manager of its top-level ancestor.
    HWND inner = reflectingChild(f.hwnd());
    MSG childMsg {inner, WM_KEYDOWN, WPARAM('A'), 0, 0, {0, 0}};
    first.answer = 0;
    f.m().AddAccelerator(&first);
    QVERIFY(CWindowManagerUI::PreTranslate(&childMsg));
    // The accelerators are locals that die before f, so the manager must let go of them first.
    f.m().RemoveAccelerator(&first);
    f.m().RemoveAccelerator(&second);
}

void tst_UIManager::commandsAreReflectedToTheirWindow()
{
    Fixture f;
    HWND inner = reflectingChild(f.hwnd());
    LRESULT result = 0;
    QVERIFY(f.m().HandleWindowMessage(WM_COMMAND, 1, LPARAM(inner), result));
    QCOMPARE(result, LRESULT(WM_COMMAND + 0x2000));
    // Without a control's handle, as for a menu command, there is nobody to reflect to and the
    // message is left to the window.
    QVERIFY(!f.m().HandleWindowMessage(WM_COMMAND, 1, 0, result));
    QVERIFY(f.m().HandleWindowMessage(WM_CTLCOLOREDIT, 0, LPARAM(inner), result));
    QCOMPARE(result, LRESULT(WM_CTLCOLOREDIT + 0x2000));
    // WM_NOTIFY names its sender inside the header, not in a parameter, so the target window is
    // read from there.
    NMHDR header {inner, 0, 0};
    QVERIFY(f.m().HandleWindowMessage(WM_NOTIFY, 0, LPARAM(&header), result));
    QCOMPARE(result, LRESULT(WM_NOTIFY + 0x2000));
    // A null header is accepted too: the message counts as handled although no sender can be read.
    QVERIFY(f.m().HandleWindowMessage(WM_NOTIFY, 0, 0, result));

    // A filter that handles a message answers for it, before the manager looks at it.
    Swallow swallow(WM_COMMAND);
    f.m().AddFilter(&swallow);
    QVERIFY(f.m().HandleWindowMessage(WM_COMMAND, 1, LPARAM(inner), result));
    QCOMPARE(result, LRESULT(42));
    f.m().RemoveFilter(&swallow);
}

void tst_UIManager::firstPaintLaysOutInitialisesAndFocuses()
{
    Fixture f;
    LoggingControl *a = f.add(L"a", 10, 10, 60, 40, UIFLAG_TABSTOP);
    a->SetBackColor(0xFF00FF00);
    f.root->SetBackColor(0xFFFFFFFF);
    f.m().SetRootControl(f.root);
    // Names can be looked up as soon as the root is set, before any layout.
    QCOMPARE(f.m().FindControl(L"a"), static_cast<CControlUI *>(a));
    UpdateWindow(f.hwnd());
    // The root was never placed; the first paint stretches it over the whole client area.
    QCOMPARE(CUIRect(f.root->GetBounds()).GetWidth(), LONG(200));
    QCOMPARE(a->GetBounds().left, LONG(10));
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(a));
    auto inits = [&] { return std::count(f.listener.types.begin(), f.listener.types.end(), L"windowinit"); };
    QCOMPARE(inits(), 1);
    const QImage image = platform::windows::windowImage(f.hwnd());
    QCOMPARE(image.pixel(20, 20), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));

    // A later layout request lays out only what asked, and sends no second "windowinit".
    a->SetFixedWidth(20);
    UpdateWindow(f.hwnd());
    QCOMPARE(inits(), 1);
    QCOMPARE(CUIRect(a->GetBounds()).GetWidth(), LONG(20));
    // The control used to cover x from 10 to 59 and now ends at 29. Pixel 40 was green and must be
    // white again, so the area it gave up is repainted as well.
    QCOMPARE(platform::windows::windowImage(f.hwnd()).pixel(40, 20), qRgb(255, 255, 255));
}

void tst_UIManager::layeredPaintKeepsUntouchedPixelsTransparent()
{
    Fixture f;
    LoggingControl *text = f.add(L"text", 0, 0, 200, 40);
    text->paintText = [&](HDC dc, const RECT &r) {
        RECT box = r;
        CUIPainter::DrawPlainText(dc, &f.m(), box, L"Hello", 0xFF000000, -1, DT_SINGLELINE);
    };
    // Set before the root is installed, so that the paint being checked already takes the layered
    // path.
    f.m().SetLayeredPainting(true);
    f.install();
    QVERIFY(GetWindowLongW(f.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    const QImage image = platform::windows::windowImage(f.hwnd());
    // The test font draws each glyph as a box: the first one covers (1..4, 3..8) at height 12.
    QCOMPARE(qAlpha(image.pixel(2, 5)), 255);
    // The text was drawn in pure black but comes out with blue at 1. That keeps it apart from
    // untouched pixels, which end up with alpha 0.
    QCOMPARE(image.pixel(2, 5), qRgba(0, 0, 1, 255));
    QCOMPARE(qAlpha(image.pixel(150, 60)), 0);
    // Inside the text control but far right of the five glyphs: transparency is decided per pixel,
    // not by a control's rectangle.
    QCOMPARE(qAlpha(image.pixel(150, 20)), 0);
}

void tst_UIManager::printClientWithChildWindows()
{
    Fixture f;
    f.root->SetBackColor(0xFF3366AA);
    f.install();
    // A native edit over the skin, as an edit control opens one while it is being typed in.
    const HWND edit = CreateWindowExW(
        0, WC_EDITW, L"child text", WS_CHILD | WS_VISIBLE, 20, 30, 120, 24, f.hwnd(), nullptr, nullptr, nullptr);
    QVERIFY(edit);
    // The skin is painted again first and the edit after it, so the reference picture has the edit
    // on top.
    InvalidateRect(f.hwnd(), nullptr, FALSE);
    UpdateWindow(f.hwnd());
    UpdateWindow(edit);
    // QImages of different formats never compare equal, so the screen is converted before the
    // comparison with the canvas.
    const QImage screen = platform::windows::windowImage(f.hwnd()).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // With its children the print is what the screen shows, pixel for pixel.
    Canvas withChildren(200, 100);
    SendMessageW(f.hwnd(), WM_PRINTCLIENT, WPARAM(withChildren.dc), PRF_CLIENT | PRF_CHILDREN);
    QVERIFY(withChildren.image() == screen);

    // Without them the skin alone: the edit's place shows the root's background.
    Canvas skinOnly(200, 100);
    SendMessageW(f.hwnd(), WM_PRINTCLIENT, WPARAM(skinOnly.dc), PRF_CLIENT);
    // The edit covers x 20 to 139 and y 30 to 53, so (30, 40) lies inside it and (5, 5) outside.
    QCOMPARE(skinOnly.at(30, 40), qRgba(0x33, 0x66, 0xAA, 0xFF));
    QCOMPARE(withChildren.at(30, 40), screen.pixel(30, 40));
    // Guards the test itself: if the edit looked like the background here, the two prints could
    // not be told apart.
    QVERIFY(screen.pixel(30, 40) != skinOnly.at(30, 40));
    QCOMPARE(skinOnly.at(5, 5), screen.pixel(5, 5));
    DestroyWindow(edit);
}

void tst_UIManager::opacityOutOfRangeDropsTheLayeredStyle()
{
    Fixture f;
    f.m().SetWindowOpacity(128);
    QVERIFY(GetWindowLongW(f.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    QCOMPARE(f.m().GetWindowOpacity(), 128);
    f.m().SetWindowOpacity(300);
    // 300 is cut to 255, fully opaque, which needs no layered style; -5 below is cut to 0.
    QCOMPARE(f.m().GetWindowOpacity(), 255);
    QVERIFY(!(GetWindowLongW(f.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED));
    f.m().SetWindowOpacity(-5);
    QCOMPARE(f.m().GetWindowOpacity(), 0);
}

void tst_UIManager::showDirtyOutlinesTheRepaintedRectangle()
{
    Fixture f;
    f.root->SetBackColor(0xFFFFFFFF);
    f.m().SetShowDirty(true);
    f.install();
    // Right and bottom are exclusive, so the outline's last corner is pixel (59, 49). The middle
    // keeps the root's white because only the edge is drawn.
    RECT dirty {20, 20, 60, 50};
    InvalidateRect(f.hwnd(), &dirty, FALSE);
    UpdateWindow(f.hwnd());
    const QImage image = platform::windows::windowImage(f.hwnd());
    QCOMPARE(image.pixel(20, 20), qRgb(220, 0, 0));
    QCOMPARE(image.pixel(59, 49), qRgb(220, 0, 0));
    QCOMPARE(image.pixel(40, 35), qRgb(255, 255, 255));
}

void tst_UIManager::fontsFallBackToTheDefault()
{
    Fixture f;
    UIFontInfo *base = f.m().DefaultFontInfo();
    QVERIFY(base->hFont);
    QCOMPARE(base->iSize, 12);
    QVERIFY(base->tm.tmHeight > 0);
    // Any index outside the table, whether -1 or one past the end, gives the default font instead
    // of null, so a wrong font number in a skin still draws text.
    QCOMPARE(f.m().FontHandleAt(-1), base->hFont);
    QCOMPARE(f.m().FontInfoAt(0), base);
    HFONT bold = f.m().RegisterFont(L"Face", 20, true, false, false);
    QVERIFY(bold);
    QCOMPARE(f.m().FontHandleAt(0), bold);
    QCOMPARE(f.m().FontInfoAt(f.m().FontCount()), base);
    QCOMPARE(f.m().FontHandleAt(f.m().FontCount()), base->hFont);
    QCOMPARE(f.m().FindFontHandle(L"Face", 20, true, false, false), bold);
    // Face names are compared with case, and an unknown font gives null here, with no fallback.
    QVERIFY(!f.m().FindFontHandle(L"face", 20, true, false, false));
    QCOMPARE(f.m().FontInfoOf(bold)->tm.tmHeight, LONG(20));

    // A child manager finds its parent's fonts and default font.
    CWindowManagerUI child;
    QVERIFY(child.SetResourceParent(&f.m()));
    QCOMPARE(child.FindFontHandle(L"Face", 20, true, false, false), bold);
    f.m().SetBaseFont(L"Other", 16, false, false, false);
    // Changed after the child was attached: the child asks its parent each time rather than
    // keeping a copy.
    QCOMPARE(child.DefaultFontInfo()->iSize, 16);
}

void tst_UIManager::defaultAttributesKeepTheFirstText()
{
    CWindowManagerUI parent, m;
    m.AddDefaultAttributes(L"Button", L"width=\"10\"");
    m.AddDefaultAttributes(L"Button", L"width=\"20\"");
    QCOMPARE(std::wstring(m.DefaultAttributesFor(L"Button")), std::wstring(L"width=\"10\""));
    parent.AddDefaultAttributes(L"Label", L"text=\"x\"");
    // Null as long as no parent is set; the same question is answered from the parent below.
    QVERIFY(!m.DefaultAttributesFor(L"Label"));
    m.SetResourceParent(&parent);
    QCOMPARE(std::wstring(m.DefaultAttributesFor(L"Label")), std::wstring(L"text=\"x\""));
}

void tst_UIManager::resourceParentsRefuseCycles()
{
    CWindowManagerUI a, b, c;
    QVERIFY(b.SetResourceParent(&a));
    QVERIFY(c.SetResourceParent(&b));
    // c already leads to a through b. Accepting this would close a ring, and a lookup that climbs
    // from parent to parent would never end.
    QVERIFY(!a.SetResourceParent(&c));
    QVERIFY(!a.SetResourceParent(&a));
    QVERIFY(!a.GetResourceParent());
    a.SetLinkTextColor(0xFF112233);
    QCOMPARE(c.LinkTextColor(), DWORD(0xFF112233));
    c.SetLinkTextColor(0xFF445566);
    // The value set on c is kept but hidden while it has a parent, and shows once the parent is
    // removed.
    QCOMPARE(c.LinkTextColor(), DWORD(0xFF112233));
    QVERIFY(c.SetResourceParent(nullptr));
    QCOMPARE(c.LinkTextColor(), DWORD(0xFF445566));
}

void tst_UIManager::secondMemoryZipKeepsTheFirst()
{
    QTemporaryDir dir;
    auto zipWith = [&](const QString &name, const QImage &image) {
        // Both archives hold the same file name in different colours, so the colour loaded tells
        // which archive is in use.
        return makeZip(dir.filePath(name + ".zip"), {{"Skin.png", png(image), true}});
    };
    QImage red(2, 2, QImage::Format_ARGB32), blue(2, 2, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    blue.fill(qRgb(0, 0, 255));
    // Static, so the memory handed to the manager stays valid even if a failed check leaves the
    // test before the zip is closed.
    static QByteArray first, second;
    first = zipWith("first", red);
    second = zipWith("second", blue);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    CWindowManagerUI::UseResourceZipMemory(first.constData(), unsigned(first.size()));
    CWindowManagerUI::UseResourceZipMemory(second.constData(), unsigned(second.size()));
    QCOMPARE(std::wstring(CWindowManagerUI::ResourceZipName()), std::wstring(L"membuffer"));
    QVERIFY(CWindowManagerUI::IsResourceZipOpen());
    // Asked for as SKIN.png but stored as Skin.png: names in the zip are found regardless of case.
    // The image must go back through FreeSkinImage, hence the custom deleter.
    std::unique_ptr<UIImageInfo, void (*)(UIImageInfo *)> image(
        CUIPainter::LoadSkinImage(L"SKIN.png", nullptr, 0), CUIPainter::FreeSkinImage);
    QVERIFY(image);
    BITMAP info {};
    GetObjectW(image->hBitmap, sizeof(info), &info);
    const BYTE *pixel = static_cast<const BYTE *>(info.bmBits);
    // Bitmap bytes run blue, green, red, alpha, so index 2 is red and index 0 is blue.
    QCOMPARE(int(pixel[2]), 255);
    QCOMPARE(int(pixel[0]), 0);
    // An empty name closes the zip, which is shared by all managers, so the next test reads from
    // its folder again.
    CWindowManagerUI::UseResourceZipFile(L"");
    QVERIFY(!CWindowManagerUI::IsResourceZipOpen());
}

void tst_UIManager::secondImageUnderACachedNameIsRefused()
{
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    image.save(dir.filePath("a.png"));
    CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(dir.path()).toStdWString().c_str());
    CWindowManagerUI m;
    UIImageInfo *cached = m.CacheImage(L"a.png");
    QVERIFY(cached);
    QCOMPARE(cached->nX, 3);
    // Null means refused, not only failed: the first image stays cached and its pointer stays
    // good. GetOrCacheImage is the call that returns an existing entry.
    QVERIFY(!m.CacheImage(L"a.png"));
    QCOMPARE(m.CachedImage(L"a.png"), cached);
    QCOMPARE(m.GetOrCacheImage(L"a.png"), cached);
    QVERIFY(!m.CacheImage(L"missing.png"));
    // A typed image needs a resource number.
    QVERIFY(!m.CacheImage(L"a.png", L"PNG"));
    // The temporary folder is deleted when the test returns, so no later lookup may point into it.
    CWindowManagerUI::SetResourceFolder(L"");
}

QTEST_GUILESS_MAIN(tst_UIManager)
#include "tst_uimanager.moc"
