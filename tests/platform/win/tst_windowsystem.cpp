// Our own window system: what the queues make up (paint, timers, hover), the default
// procedure's reactions (close, system commands, hit tests, caption drags and border resizes),
// focus and capture messages, key translation, the mouse path to the right window and the
// monitors windows lie on.
#include "WinUser.h"
#include "WindowSetup.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

#include <functional>
#include <map>
#include <vector>

namespace {
// The tests inject input, post messages and move a test clock, then compare what came out with
// what was expected. The test windows' procedure records each message in its window's log before
// acting on it, and pump() takes the calling thread's queue until it is empty. A log thus shows
// sent and posted messages alike, while pump() returns just those taken from the queue. Monitors
// and clock are shared by all tests, so a test that changes them sets them back, and cleanup()
// removes windows, logs and queued messages in between.
struct Log
{
    std::vector<MSG> messages;
    // Lets a test answer a message itself: with the last argument set to true its result is
    // returned, otherwise the result is dropped and the usual handling follows.
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool &)> handler;
    // Counts over the window's whole life, not since the last pump(), so a second leave is
    // expected as 2.
    int count(UINT message) const
    {
        int n = 0;
        for (const MSG &m : messages)
            n += m.message == message;
        return n;
    }
};

// Entries appear on first use and outlive their windows, so a test can still read the messages of
// a destroyed one. References to a map's entries stay valid when other windows are added, which
// logProc relies on while it handles nested messages.
std::map<HWND, Log> &logs()
{
    static std::map<HWND, Log> all;
    return all;
}

LRESULT logProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log &log = logs()[window];
    // Recorded before any handling, so messages sent from within the handling follow it in the
    // log. Time and position are not passed to a window procedure and stay zero.
    log.messages.push_back(MSG {window, message, wParam, lParam, 0, {0, 0}});
    if (log.handler) {
        bool handled = false;
        const LRESULT result = log.handler(window, message, wParam, lParam, handled);
        if (handled)
            return result;
    }
    if (message == WM_PAINT) {
        // Empties the update region. With a region left over, WM_PAINT would be made up again and
        // again, and pump() would not end.
        ValidateRect(window, nullptr);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the class on the first call. By default the window is visible at once, so its creation
// and first paint leave messages behind; most tests call pump() before they measure. For a child,
// x and y count from the parent's client area.
HWND makeWindow(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc {};
        wc.lpfnWndProc = logProc;
        wc.lpszClassName = L"LogWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"LogWindow", L"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

// Dispatches everything queued now; returns the messages taken, in order.
std::vector<UINT> pump()
{
    std::vector<UINT> taken;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg.message);
        if (msg.message == WM_QUIT)
            break;
        // Puts WM_CHAR into the queue for a key press that makes a character, so a later turn of
        // this same loop takes it.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return taken;
}
} // namespace

class tst_WindowSystem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void paintAfterPostedMessages();
    void timerWhenQueueEmpty();
    void closeAndSystemCommands();
    void captionDragAndBorderResize();
    void hoverAndLeave();
    void focusAndCapture();
    void keysAreTranslated();
    void disabledWindowsGetNoMouse();
    void doubleClickOnlyForDoubleClickClasses();
    void windowsEndWithTheirThread();
    void messageBoxOnWorkerThread_data();
    void messageBoxOnWorkerThread();
    void monitors();
};

void tst_WindowSystem::initTestCase()
{
    // From here tests move time themselves with advanceTestClock(), so a timer of 100 ms needs no
    // real wait.
    platform::windows::useTestClock(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
}

void tst_WindowSystem::cleanup()
{
    // Destroying a window sends it messages, which go into the logs, so these are cleared only
    // afterwards. For a window that a test or its parent has already destroyed, the call merely
    // fails.
    for (auto &entry : logs())
        DestroyWindow(entry.first);
    logs().clear();
    pump();
}

void tst_WindowSystem::paintAfterPostedMessages()
{
    const HWND w = makeWindow(0, 0, 100, 100);
    pump();
    QVERIFY(!GetUpdateRect(w, nullptr, FALSE));
    RECT part {10, 10, 20, 30};
    InvalidateRect(w, &part, FALSE);
    PostMessageW(w, WM_USER, 0, 0);
    RECT update;
    QVERIFY(GetUpdateRect(w, &update, FALSE));
    // The right and bottom edges are exclusive: from (10, 10) to (20, 30) is 10 wide and 20 high.
    QCOMPARE(
        QRect(update.left, update.top, update.right - update.left, update.bottom - update.top), QRect(10, 10, 10, 20));
    // The area was invalidated before the post, yet WM_PAINT comes second: it is made up only when
    // no posted message is left. Painting validates the window, so the next pump() finds nothing.
    QCOMPARE(pump(), std::vector<UINT>({WM_USER, WM_PAINT}));
    QCOMPARE(pump(), std::vector<UINT>());
    // A hidden window is not painted.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, FALSE);
    QCOMPARE(pump(), std::vector<UINT>());
}

void tst_WindowSystem::timerWhenQueueEmpty()
{
    const HWND w = makeWindow(0, 0, 10, 10);
    pump();
    QCOMPARE(SetTimer(w, 7, 100, nullptr), UINT_PTR(7));
    QCOMPARE(pump(), std::vector<UINT>());
    platform::windows::advanceTestClock(100);
    PostMessageW(w, WM_USER, 0, 0);
    // The timer was due before WM_USER was posted, but like painting it waits until the posted
    // messages are gone.
    QCOMPARE(pump(), std::vector<UINT>({WM_USER, WM_TIMER}));
    QCOMPARE(logs()[w].messages.back().wParam, WPARAM(7));
    // The timer repeats: 50 ms into the second period nothing is due, and another 50 ms complete
    // it.
    platform::windows::advanceTestClock(50);
    QCOMPARE(pump(), std::vector<UINT>());
    platform::windows::advanceTestClock(50);
    QCOMPARE(pump(), std::vector<UINT>({WM_TIMER}));
    QVERIFY(KillTimer(w, 7));
    platform::windows::advanceTestClock(500);
    QCOMPARE(pump(), std::vector<UINT>());
    // Killing a timer that no longer exists reports failure.
    QVERIFY(!KillTimer(w, 7));
}

void tst_WindowSystem::closeAndSystemCommands()
{
    const HWND w = makeWindow(100, 100, 200, 150);
    pump();
    // Hit tests take screen coordinates: (150, 150) lies within the window's 100 to 300 by 100 to
    // 250, (5, 5) outside it.
    QCOMPARE(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), LRESULT(HTCLIENT));
    QCOMPARE(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), LRESULT(HTNOWHERE));
    SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    QVERIFY(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(0, 0, 1024, 728)); // the work area
    QCOMPARE(logs()[w].messages.back().message, UINT(WM_MOVE));
    QVERIFY(logs()[w].count(WM_SIZE) >= 2);
    SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    GetWindowRect(w, &r);
    // Restoring brings back the rectangle the window had before it was maximised.
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(100, 100, 200, 150));
    SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    QVERIFY(IsIconic(w));
    QVERIFY(platform::windows::visibleTopLevelWindows().empty());
    SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    QVERIFY(!IsIconic(w));
    // The default procedure turns SC_CLOSE into WM_CLOSE and that into destruction, all inside
    // this call, so no pump() is needed before the check.
    SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    QVERIFY(!IsWindow(w));
    const std::vector<MSG> &seen = logs()[w].messages;
    QCOMPARE(seen.back().message, UINT(WM_NCDESTROY));
    QCOMPARE(logs()[w].count(WM_CLOSE), 1);
}

void tst_WindowSystem::captionDragAndBorderResize()
{
    const HWND w = makeWindow(100, 100, 200, 150);
    // The limits are fixed screen positions and do not follow the window. At first 296 marks its
    // last 4 columns and 120 the end of its top 20 rows. Once it has moved to (130, 130), no row
    // of it is above 120, so it has no caption left, and x = 328 is still the right border.
    logs()[w].handler = [](HWND, UINT message, WPARAM, LPARAM lParam, bool &handled) -> LRESULT {
        if (message != WM_NCHITTEST)
            return 0;
        handled = true;
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x >= 296)
            return HTRIGHT;
        return y < 120 ? HTCAPTION : HTCLIENT;
    };
    pump();
    using namespace platform::windows;
    injectMouseMove(POINT {150, 110});
    injectMouseButton(VK_LBUTTON, true, POINT {150, 110});
    // Taking the press first lets the default procedure start the drag, so that the next move
    // already belongs to it.
    pump();
    QCOMPARE(logs()[w].count(WM_NCLBUTTONDOWN), 1);
    injectMouseMove(POINT {180, 140});
    pump();
    injectMouseButton(VK_LBUTTON, false, POINT {180, 140});
    pump();
    RECT r;
    GetWindowRect(w, &r);
    // The mouse went 30 right and 30 down, and the window with it, its size unchanged.
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(130, 130, 200, 150));
    // The right border widens the window.
    injectMouseMove(POINT {328, 200});
    injectMouseButton(VK_LBUTTON, true, POINT {328, 200});
    pump();
    injectMouseMove(POINT {358, 260});
    pump();
    injectMouseButton(VK_LBUTTON, false, POINT {358, 260});
    pump();
    GetWindowRect(w, &r);
    // Only the 30 pixels to the right count, from 200 to 230 wide; the 60 pixels down leave the
    // height alone.
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(130, 130, 230, 150));
    // In the client area the window gets client messages in client coordinates.
    injectMouseButton(VK_LBUTTON, true, POINT {140, 200});
    injectMouseButton(VK_LBUTTON, false, POINT {140, 200});
    pump();
    QCOMPARE(logs()[w].count(WM_LBUTTONDOWN), 1);
    // The window's corner is at (130, 130), so the click at (140, 200) arrives as (10, 70).
    for (const MSG &m : logs()[w].messages)
        if (m.message == WM_LBUTTONDOWN)
            QCOMPARE(QPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)), QPoint(10, 70));
}

void tst_WindowSystem::hoverAndLeave()
{
    using namespace platform::windows;
    const HWND a = makeWindow(0, 0, 100, 100);
    const HWND b = makeWindow(200, 0, 100, 100);
    pump();
    injectMouseMove(POINT {50, 50});
    pump();
    // One request for both messages. The default hover time is 400 ms here: nothing after 399, the
    // hover after one more.
    TRACKMOUSEEVENT track {sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, a, HOVER_DEFAULT};
    QVERIFY(TrackMouseEvent(&track));
    advanceTestClock(399);
    pump();
    QCOMPARE(logs()[a].count(WM_MOUSEHOVER), 0);
    advanceTestClock(1);
    pump();
    QCOMPARE(logs()[a].count(WM_MOUSEHOVER), 1);
    advanceTestClock(1000);
    pump();
    QCOMPARE(logs()[a].count(WM_MOUSEHOVER), 1); // once per request
    injectMouseMove(POINT {250, 50});
    pump();
    // The leave uses up its request too, so the next one has to be asked for again.
    QCOMPARE(logs()[a].count(WM_MOUSELEAVE), 1);
    QCOMPARE(logs()[b].count(WM_MOUSEMOVE), 1);
    // Asked while the mouse is elsewhere: the leave comes at once.
    QVERIFY(TrackMouseEvent(&track));
    pump();
    QCOMPARE(logs()[a].count(WM_MOUSELEAVE), 2);

    // From the client area onto the window's caption (its top 20 pixels) is a leave as well.
    logs()[b].handler = [](HWND w, UINT m, WPARAM, LPARAM l, bool &handled) {
        RECT r;
        GetWindowRect(w, &r);
        // Set on each call, so the caption answer counts only for hit tests in the top 20 rows and
        // is ignored for other messages.
        handled = m == WM_NCHITTEST && GET_Y_LPARAM(l) < r.top + 20;
        return LRESULT(HTCAPTION);
    };
    track.hwndTrack = b;
    QVERIFY(TrackMouseEvent(&track));
    injectMouseMove(POINT {250, 10});
    pump();
    // The pointer never left the window's rectangle: going from (250, 50) to (250, 10) ends the
    // stay in the client area, and the move itself is reported as a non-client one.
    QCOMPARE(logs()[b].count(WM_MOUSELEAVE), 1);
    QCOMPARE(logs()[b].count(WM_NCMOUSEMOVE), 1);
}

void tst_WindowSystem::focusAndCapture()
{
    const HWND a = makeWindow(0, 0, 100, 100);
    const HWND child = makeWindow(10, 10, 20, 20, WS_CHILD | WS_VISIBLE, a);
    pump();
    QCOMPARE(GetFocus(), a);
    // SetFocus returns the window that had the focus before. Both focus messages are sent during
    // the call, so they are logged without a pump().
    QCOMPARE(SetFocus(child), a);
    QCOMPARE(logs()[a].messages.back().message, UINT(WM_KILLFOCUS));
    QCOMPARE(logs()[child].messages.back().message, UINT(WM_SETFOCUS));
    QCOMPARE(GetAncestor(child, GA_ROOT), a);
    QCOMPARE(GetParent(child), a);
    POINT p {0, 0};
    ClientToScreen(child, &p);
    QCOMPARE(QPoint(p.x, p.y), QPoint(10, 10));
    SetCapture(a);
    using namespace platform::windows;
    injectMouseMove(POINT {500, 500}); // outside, yet to the capturing window
    pump();
    // A reference into the log's vector, good only until the next message is recorded.
    // ReleaseCapture() below records one, so it must not be used after that.
    const MSG &last = logs()[a].messages.back();
    QCOMPARE(last.message, UINT(WM_MOUSEMOVE));
    QCOMPARE(QPoint(GET_X_LPARAM(last.lParam), GET_Y_LPARAM(last.lParam)), QPoint(500, 500));
    ReleaseCapture();
    QCOMPARE(logs()[a].messages.back().message, UINT(WM_CAPTURECHANGED));
    QCOMPARE(GetCapture(), HWND(nullptr));
}

void tst_WindowSystem::keysAreTranslated()
{
    const HWND w = makeWindow(0, 0, 100, 100);
    pump();
    using namespace platform::windows;
    // The key state is the injected one, so each key is taken before the next comes.
    injectKey(VK_SHIFT, true);
    injectKey('A', true);
    // Translation reads the key state of the moment, so Shift must still be down when 'A' is
    // taken; released earlier, it would give 'a'.
    pump();
    injectKey('A', false);
    injectKey(VK_SHIFT, false);
    injectKey('B', true);
    // A negative value means the key is down. The state changes with the injection, before the
    // message is taken.
    QVERIFY(GetKeyState('B') < 0);
    injectKey('B', false);
    QVERIFY(GetKeyState('B') >= 0);
    pump();
    std::vector<WPARAM> chars;
    for (const MSG &m : logs()[w].messages)
        if (m.message == WM_CHAR)
            chars.push_back(m.wParam);
    QCOMPARE(chars, std::vector<WPARAM>({'A', 'b'}));
}

void tst_WindowSystem::disabledWindowsGetNoMouse()
{
    const HWND w = makeWindow(0, 0, 100, 100);
    pump();
    EnableWindow(w, FALSE);
    QCOMPARE(logs()[w].messages.back().message, UINT(WM_ENABLE));
    using namespace platform::windows;
    injectMouseButton(VK_LBUTTON, true, POINT {50, 50});
    injectMouseButton(VK_LBUTTON, false, POINT {50, 50});
    pump();
    QCOMPARE(logs()[w].count(WM_LBUTTONDOWN), 0);
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // succeeded.
    QVERIFY(EnableWindow(w, TRUE)); // it was disabled
    QVERIFY(IsWindowEnabled(w));
}

void tst_WindowSystem::doubleClickOnlyForDoubleClickClasses()
{
    WNDCLASSW wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = logProc;
    wc.lpszClassName = L"LogWindowDoubleClicks";
    RegisterClassW(&wc);
    const HWND plain = makeWindow(0, 0, 100, 100);
    const HWND doubles = CreateWindowExW(
        0, L"LogWindowDoubleClicks", L"", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    pump();
    using namespace platform::windows;
    // Each window gets clicks at 0, 100 and 800 ms, the third 700 ms after the second. The
    // messages are taken only after the loop, so the gaps have to count from when the clicks were
    // injected.
    for (POINT p : {POINT {50, 50}, POINT {250, 50}}) {
        for (int i = 0; i < 2; ++i) {
            injectMouseButton(VK_LBUTTON, true, p);
            injectMouseButton(VK_LBUTTON, false, p);
            advanceTestClock(100);
        }
        // Too late for a double click.
        advanceTestClock(600);
        injectMouseButton(VK_LBUTTON, true, p);
        injectMouseButton(VK_LBUTTON, false, p);
        advanceTestClock(600);
    }
    pump();
    QCOMPARE(logs()[plain].count(WM_LBUTTONDOWN), 3);
    QCOMPARE(logs()[plain].count(WM_LBUTTONDBLCLK), 0);
    // With CS_DBLCLKS the second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN,
    // leaving two plain presses; the other class gets three.
    QCOMPARE(logs()[doubles].count(WM_LBUTTONDOWN), 2);
    QCOMPARE(logs()[doubles].count(WM_LBUTTONDBLCLK), 1);
}

void tst_WindowSystem::windowsEndWithTheirThread()
{
    std::atomic<HWND> made {nullptr};
    std::thread worker([&made] {
        made = CreateWindowExW(
            0, L"LogWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    });
    // The worker never destroys its window; its end does, so the handle is checked only after the
    // join.
    worker.join();
    QVERIFY(made.load());
    QVERIFY(!IsWindow(made.load()));
    QVERIFY(!PostMessageW(made.load(), WM_USER, 0, 0));
    logs().erase(made.load());
}

void tst_WindowSystem::messageBoxOnWorkerThread_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK clicked") << uint(MB_OK) << true << 0 << IDOK;
    QTest::newRow("OK by Enter") << uint(MB_OK) << false << VK_RETURN << IDOK;
    QTest::newRow("Cancel by Escape") << uint(MB_OKCANCEL) << false << VK_ESCAPE << IDCANCEL;
    QTest::newRow("Yes of Yes/No by Enter") << uint(MB_YESNO) << false << VK_RETURN << IDYES;
}

void tst_WindowSystem::messageBoxOnWorkerThread()
{
    QFETCH(uint, type);
    QFETCH(bool, click);
    QFETCH(int, key);
    QFETCH(int, expected);
    platform::windows::useTestClock(false);
    const HWND owner = makeWindow(100, 100, 400, 300);
    pump();
    // The button ids are positive, so -1 means that the box has not been answered yet.
    std::atomic<int> result {-1};
    std::thread worker([&] { result = MessageBoxW(owner, L"The update is ready.", L"Hopvane", type); });
    // The box disables its owner by a message sent to this thread.
    QElapsedTimer timer;
    // One budget of ten seconds covers all the waits below, not ten seconds each.
    timer.start();
    while (IsWindowEnabled(owner) && timer.elapsed() < 10000) {
        // A message sent from another thread waits until this one looks at its queue; sleeping
        // without pump() would hold the worker up.
        pump();
        QThread::msleep(1);
    }
    QVERIFY(!IsWindowEnabled(owner));
    HWND box = nullptr;
    while (!box && timer.elapsed() < 10000) {
        // The box's handle stays inside MessageBoxW, so it is found as the visible window owned by
        // this test's owner.
        for (HWND w : platform::windows::visibleTopLevelWindows())
            if (GetWindow(w, GW_OWNER) == owner)
                box = w;
        pump();
        QThread::msleep(1);
    }
    // The check below leaves the function when it fails, and destroying a thread that is neither
    // joined nor detached ends the whole program.
    if (!box)
        worker.detach();
    QVERIFY(box);
    RECT r;
    GetWindowRect(box, &r);
    // Centred on the owner, with its caption bar painted.
    QCOMPARE((r.left + r.right) / 2, 300);
    // The box's thread paints its face before its caption: wait for the caption, not any paint.
    const QRgb caption = QColor(46, 110, 190).rgba();
    while (platform::windows::windowImage(box).pixel(5, 5) != caption && timer.elapsed() < 10000)
        QThread::msleep(1);
    QCOMPARE(platform::windows::windowImage(box).pixel(5, 5), caption);
    if (click) {
        const POINT ok {r.right - 16 - 40, r.bottom - 16 - 13};
        platform::windows::injectMouseButton(VK_LBUTTON, true, ok);
        platform::windows::injectMouseButton(VK_LBUTTON, false, ok);
    } else {
        platform::windows::injectKey(key, true);
        platform::windows::injectKey(key, false);
    }
    // Pumping goes on while the box closes, as enabling the owner again also concerns a window of
    // this thread.
    while (result.load() < 0 && timer.elapsed() < 10000) {
        pump();
        QThread::msleep(1);
    }
    worker.join();
    QCOMPARE(result.load(), expected);
    pump();
    QVERIFY(IsWindowEnabled(owner));
    platform::windows::useTestClock(true);
}

void tst_WindowSystem::monitors()
{
    // A second monitor of 1280 × 1024 to the right of the primary one, each with a task bar.
    platform::windows::setMonitors(
        {{RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728}}, {RECT {1024, 0, 2304, 1024}, RECT {1024, 0, 2304, 984}}});
    // Turns a monitor into a short text, "none" for a null handle, so that a failed comparison
    // prints the rectangles instead of bare handles.
    const auto screenOf = [](HMONITOR monitor) {
        MONITORINFO info {};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info))
            return QString("none");
        const RECT &r = info.rcMonitor;
        return QString("%1,%2 %3x%4%5")
            .arg(r.left)
            .arg(r.top)
            .arg(r.right - r.left)
            .arg(r.bottom - r.top)
            .arg(info.dwFlags & MONITORINFOF_PRIMARY ? " primary" : "");
    };
    const QString primary = "0,0 1024x768 primary", second = "1024,0 1280x1024";

    const HWND onSecond = makeWindow(1100, 100, 200, 100);
    // It spans 900 to 1200: 124 columns on the first monitor and 176 on the second.
    const HWND straddling = makeWindow(900, 100, 300, 100); // more of it on the second
    QCOMPARE(screenOf(MonitorFromWindow(onSecond, MONITOR_DEFAULTTONULL)), second);
    QCOMPARE(screenOf(MonitorFromWindow(straddling, MONITOR_DEFAULTTONEAREST)), second);
    QCOMPARE(screenOf(MonitorFromPoint(POINT {10, 10}, MONITOR_DEFAULTTONULL)), primary);
    QCOMPARE(screenOf(MonitorFromPoint(POINT {2000, 1000}, MONITOR_DEFAULTTONULL)), second);
    // Off every monitor: none, the nearest or the primary, as asked.
    QCOMPARE(screenOf(MonitorFromPoint(POINT {2000, 1500}, MONITOR_DEFAULTTONULL)), QString("none"));
    QCOMPARE(screenOf(MonitorFromPoint(POINT {2000, 1500}, MONITOR_DEFAULTTONEAREST)), second);
    QCOMPARE(screenOf(MonitorFromPoint(POINT {2000, 1500}, MONITOR_DEFAULTTOPRIMARY)), primary);
    // Below the first monitor by 132 rows (900 against 768), but only 14 columns left of the
    // second (1010 against 1024), so the second is nearer.
    const RECT below {1000, 900, 1010, 910};
    QCOMPARE(screenOf(MonitorFromRect(&below, MONITOR_DEFAULTTONEAREST)), second);

    QCOMPARE(GetSystemMetrics(SM_CXSCREEN), 1024);
    // The virtual screen encloses both monitors: 1024 + 1280 wide and as high as the taller one.
    // SM_CXSCREEN above is the primary's width alone.
    QCOMPARE(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
    QCOMPARE(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1024);
    QCOMPARE(GetSystemMetrics(SM_CMONITORS), 2);
    RECT work {};
    // This asks for the primary monitor's work area only, hence 728 and not 984.
    QVERIFY(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    QCOMPARE(work.bottom, LONG(728));

    // Maximised, a window fills the work area of its own monitor.
    ShowWindow(onSecond, SW_SHOWMAXIMIZED);
    RECT r {};
    GetWindowRect(onSecond, &r);
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(1024, 0, 1280, 984));
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
}

// Runs without a GUI application: these windows live in the window system under test and need no
// desktop.
QTEST_GUILESS_MAIN(tst_WindowSystem)
#include "tst_windowsystem.moc"
