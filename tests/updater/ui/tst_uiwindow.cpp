// The window wrapper: class registration, derived classes, modal loops with close codes and
// quit messages, centring on the work area, closing gone windows, the last message, and modal
// loops on a worker thread over an owner on the test's thread.
#include "UIWindow.h"
#include "WindowSetup.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace DuiLib;

namespace {
// Runs real window objects through creation, modal loops, centring and destruction, and judges
// them by the messages they record and by what the window functions report. The subclasses log a
// message before passing it to CWindowWnd, so the default handling still takes place. Work from
// other threads is awaited by serving the test thread's queue, because a message sent to one of
// its windows would otherwise block the sender. The simulated screen is shared state and is set
// again before each test.
class TestWindow : public CWindowWnd
{
public:
    std::vector<UINT> messages;
    int lastMessages = 0;
    HWND lastHandle = nullptr;
    // Optional hook that runs after a message is logged and before the base class handles it, so a
    // test can act from inside a modal loop.
    std::function<void(UINT)> onMessage;

protected:
    LPCWSTR WindowClassName() const override { return L"TestWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        if (onMessage)
            onMessage(message);
        // Passing the message on keeps the default behaviour; lastMessageOnce relies on it to turn
        // WM_CLOSE into the window's destruction.
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    // Counts the calls and keeps the handle passed in, so a test can compare both after the window
    // is gone.
    void OnLastMessage(HWND window) override
    {
        ++lastMessages;
        lastHandle = window;
    }
};

// Takes over the system's tool-tip class under a name of its own, so messages pass through this
// object before they reach the tool-tip procedure.
class ToolTipWindow : public CWindowWnd
{
public:
    std::vector<UINT> seen;

protected:
    LPCWSTR WindowClassName() const override { return L"TestToolTip"; }
    LPCWSTR BaseClassName() const override { return TOOLTIPS_CLASSW; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(message);
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

// Names a base class that is not registered, which makes the class registration and with it Create
// fail.
class MissingBase : public CWindowWnd
{
protected:
    LPCWSTR WindowClassName() const override { return L"TestMissingBase"; }
    LPCWSTR BaseClassName() const override { return L"NoSuchClass"; }
};

RECT rectOf(HWND window)
{
    // Starts at zero, so a failed query gives an empty rectangle instead of random numbers.
    RECT r {};
    GetWindowRect(window, &r);
    return r;
}

// Serves this thread's queue (messages other threads send to its windows) until `done`.
template<typename F> bool pumpUntil(F done)
{
    QElapsedTimer timer;
    timer.start();
    MSG msg;
    while (!done()) {
        // Gives up after ten seconds, so a condition that does not come true fails the test
        // instead of hanging it.
        if (timer.elapsed() > 10000)
            return false;
        // Looking into the queue also lets messages sent by other threads be delivered, and that
        // is what unblocks their senders. The loop empties the queue before the condition is
        // tested again.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        QThread::msleep(1);
    }
    return true;
}

// Position of the first occurrence, or -1 when the message was not recorded.
int indexOf(const std::vector<UINT> &messages, UINT message)
{
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i] == message)
            return int(i);
    return -1;
}
} // namespace

class tst_UIWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void twoWindowsOfOneClass();
    void derivedFromBuiltInClass();
    void missingBaseClassFails();
    void showModalReturnsCloseCode();
    void quitDuringModalLoopIsPostedAgain();
    void centerWindow_data();
    void centerWindow();
    void centerOnOwner();
    void centerOnTheSecondScreen();
    void closeAfterDestruction();
    void lastMessageOnce();
    void modalLoopOnWorkerThreadDisablesOwner();
    void sendToWindowOfAnotherThread();
};

// Runs before each test function and puts back one screen without a task bar, so that the work
// areas and monitors set by the centring tests do not carry over.
void tst_UIWindow::init()
{
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIWindow::twoWindowsOfOneClass()
{
    TestWindow first, second;
    QVERIFY(first.Create(nullptr, L"one", WS_POPUP, 0, 0, 0, 100, 100));
    // The second Create meets a class name that the first one has already registered and must
    // still succeed.
    QVERIFY(second.Create(nullptr, L"two", WS_POPUP, 0, 10, 10, 100, 100));
    QVERIFY(first.GetWindowHandle() != second.GetWindowHandle());
    // Creation order as the system sends it; the object sees WM_NCCREATE first.
    QCOMPARE(first.messages.front(), UINT(WM_NCCREATE));
    QVERIFY(indexOf(first.messages, WM_NCCREATE) < indexOf(first.messages, WM_CREATE));
    QVERIFY(indexOf(first.messages, WM_CREATE) < indexOf(first.messages, WM_SIZE));
    DestroyWindow(first.GetWindowHandle());
    DestroyWindow(second.GetWindowHandle());
}

void tst_UIWindow::derivedFromBuiltInClass()
{
    ToolTipWindow tip;
    QVERIFY(tip.Create(nullptr, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 10, 10));
    // Through the object, then unhandled into the tool-tip class's own procedure.
    QCOMPARE(tip.SendMessage(TTM_GETDELAYTIME, TTDT_INITIAL, 0), LRESULT(500));
    tip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 300);
    QVERIFY(indexOf(tip.seen, TTM_SETMAXTIPWIDTH) >= 0);
    const auto log = platform::windows::toolTipLog(tip.GetWindowHandle());
    // Both messages reached the tool-tip procedure, the query first and the width second, so index
    // 1 is the width.
    QCOMPARE(log.size(), size_t(2));
    QCOMPARE(log[1].first, UINT(TTM_SETMAXTIPWIDTH));
    // The window carries a pointer to its object in this property.
    QVERIFY(GetPropW(tip.GetWindowHandle(), L"WndX") == &tip);
    DestroyWindow(tip.GetWindowHandle());
    // Destroying the window also clears the handle kept in the object, so a handle that is no
    // longer valid is not used later.
    QVERIFY(!tip.GetWindowHandle());
}

void tst_UIWindow::missingBaseClassFails()
{
    MissingBase window;
    QVERIFY(!window.Create(nullptr, nullptr, WS_POPUP, 0, 0, 0, 10, 10));
    QVERIFY(!window.GetWindowHandle());
}

void tst_UIWindow::showModalReturnsCloseCode()
{
    TestWindow owner, dialog;
    owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300);
    dialog.Create(owner.GetWindowHandle(), L"dialog", WS_POPUP, 0, 10, 10, 100, 100);
    bool ownerDisabledInLoop = false;
    dialog.onMessage = [&](UINT message) {
        // Runs while ShowModal is looping, the one time at which the disabled owner can be
        // observed. Close then hands 42 to the loop as its result.
        if (message == WM_USER + 1) {
            ownerDisabledInLoop = !IsWindowEnabled(owner.GetWindowHandle());
            dialog.Close(42);
        }
    };
    // Posted before the loop starts, so the message waits in the queue and is handled inside
    // ShowModal.
    dialog.PostMessage(WM_USER + 1);
    QCOMPARE(dialog.ShowModal(), UINT(42));
    QVERIFY(ownerDisabledInLoop);
    // Once the loop has returned, the owner must be usable again and hold the focus, while the
    // dialog is gone.
    QVERIFY(IsWindowEnabled(owner.GetWindowHandle()));
    QVERIFY(!dialog.GetWindowHandle());
    QCOMPARE(GetFocus(), owner.GetWindowHandle());
    DestroyWindow(owner.GetWindowHandle());
}

void tst_UIWindow::quitDuringModalLoopIsPostedAgain()
{
    TestWindow dialog;
    dialog.Create(nullptr, L"dialog", WS_POPUP, 0, 10, 10, 100, 100);
    // The quit message is queued before the loop begins and ends it without a close code, hence
    // the result 0.
    PostQuitMessage(7);
    QCOMPARE(dialog.ShowModal(), UINT(0));
    QVERIFY(IsWindow(dialog.GetWindowHandle())); // the loop ended, the window stays
    MSG msg;
    // The modal loop took the quit message out of the queue, so it has to post it again with the
    // same exit code 7, or an outer loop would not learn of it.
    QVERIFY(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    QCOMPARE(msg.message, UINT(WM_QUIT));
    QCOMPARE(int(msg.wParam), 7);
    DestroyWindow(dialog.GetWindowHandle());
}

void tst_UIWindow::centerWindow_data()
{
    QTest::addColumn<QRect>("work");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    // Half of the free space on each axis: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234. In
    // the next row the work area starts at 40, so y is 40 + (728 - 300) / 2 = 254.
    QTest::newRow("centred") << QRect(0, 0, 1024, 768) << QSize(400, 300) << QPoint(312, 234);
    QTest::newRow("work area beside a task bar") << QRect(0, 40, 1024, 728) << QSize(400, 300) << QPoint(312, 254);
    // Centring would give x = (1024 - 1200) / 2 = -88. A window larger than the work area is held
    // at its top-left corner instead, so its caption stays reachable.
    QTest::newRow("larger than the work area") << QRect(0, 0, 1024, 768) << QSize(1200, 900) << QPoint(0, 0);
    QTest::newRow("larger, work area offset") << QRect(100, 50, 924, 718) << QSize(1000, 800) << QPoint(100, 50);
}

void tst_UIWindow::centerWindow()
{
    QFETCH(QRect, work);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    // Right and bottom are computed from the size, because QRect::right() and bottom() give the
    // last pixel inside, one less than a RECT needs.
    platform::windows::setVirtualScreen(
        RECT {0, 0, 1024, 768}, RECT {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()});
    TestWindow window;
    window.Create(nullptr, L"", WS_POPUP, 0, 5, 5, size.width(), size.height());
    window.CenterWindow();
    const RECT r = rectOf(window.GetWindowHandle());
    QCOMPARE(QPoint(r.left, r.top), expected);
    QCOMPARE(int(r.right - r.left), size.width());
    DestroyWindow(window.GetWindowHandle());
}

void tst_UIWindow::centerOnOwner()
{
    TestWindow owner, dialog;
    owner.Create(nullptr, L"", WS_POPUP, 0, 100, 100, 400, 300);
    dialog.Create(owner.GetWindowHandle(), L"", WS_POPUP, 0, 0, 0, 200, 100);
    dialog.CenterWindow();
    const RECT r = rectOf(dialog.GetWindowHandle());
    // The owner's centre is 300,250. Half of the dialog's 200 by 100 taken off gives 200,200.
    QCOMPARE(QPoint(r.left, r.top), QPoint(200, 200));
    DestroyWindow(owner.GetWindowHandle()); // takes the owned dialog with it
    QVERIFY(!dialog.GetWindowHandle());
}

void tst_UIWindow::centerOnTheSecondScreen()
{
    // A second screen of 1280 × 1024 right of the primary one, its task bar 40 high.
    platform::windows::setMonitors(
        {{RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768}}, {RECT {1024, 0, 2304, 1024}, RECT {1024, 0, 2304, 984}}});
    TestWindow window, dialog;
    // Lies on the second screen from the start, so the centring has to use that screen and not the
    // primary one.
    window.Create(nullptr, L"", WS_POPUP, 0, 1500, 200, 400, 300);
    window.CenterWindow();
    RECT r = rectOf(window.GetWindowHandle());
    // Gives 1464,342: the middle of 1024 to 2304 less half the width, and the middle of the 984
    // high work area less half the height.
    QCOMPARE(QPoint(r.left, r.top), QPoint((1024 + 2304) / 2 - 200, 984 / 2 - 150));

    // Owned by a window at the screen's bottom-right edge: centred on it, kept on its screen.
    SetWindowPos(window.GetWindowHandle(), nullptr, 2100, 850, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.Create(window.GetWindowHandle(), L"", WS_POPUP, 0, 0, 0, 200, 100);
    dialog.CenterWindow();
    r = rectOf(dialog.GetWindowHandle());
    // The owner's centre is now 2300,1000, so plain centring would put the dialog at 2200,950 and
    // partly off the screen. It is pushed back to 2104,884, flush with the work area's corner.
    QCOMPARE(QPoint(r.left, r.top), QPoint(2304 - 200, 984 - 100));
    DestroyWindow(window.GetWindowHandle());
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIWindow::closeAfterDestruction()
{
    TestWindow window;
    window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10);
    const HWND handle = window.GetWindowHandle();
    DestroyWindow(handle);
    // Both calls must do nothing once the window is gone; the empty queue below shows that no
    // close message was posted.
    window.Close(3);
    window.ShowWindow(true);
    MSG msg;
    QVERIFY(!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    QVERIFY(!IsWindow(handle));
}

void tst_UIWindow::lastMessageOnce()
{
    TestWindow window;
    window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
    const HWND handle = window.GetWindowHandle();
    window.Close(); // WM_CLOSE → DestroyWindow by the default procedure
    MSG msg;
    // The window is tested first, so the loop stops with the message that destroys it. An empty
    // queue ends it too, and the check below then reports the surviving window.
    while (IsWindow(handle) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    QVERIFY(!IsWindow(handle));
    QCOMPARE(window.lastMessages, 1);
    QCOMPARE(window.lastHandle, handle);
    QCOMPARE(window.messages.back(), UINT(WM_DESTROY)); // WM_NCDESTROY goes to OnLastMessage
    // Destroying a handle that is already gone must not trigger the last message again.
    DestroyWindow(handle);
    QCOMPARE(window.lastMessages, 1);
}

void tst_UIWindow::modalLoopOnWorkerThreadDisablesOwner()
{
    TestWindow owner;
    owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300);
    const HWND ownerHandle = owner.GetWindowHandle();
    // Atomics carry the handle and the result from the worker to this thread, which reads them
    // while the worker is still running.
    std::atomic<HWND> dialogHandle {nullptr};
    std::atomic<UINT> result {0};
    std::thread worker([&] {
        // Created inside the worker because a window belongs to the thread that creates it, and
        // that thread has to run its loop.
        TestWindow dialog;
        dialog.Create(ownerHandle, L"box", WS_POPUP, 0, 0, 0, 100, 50);
        dialogHandle = dialog.GetWindowHandle();
        result = dialog.ShowModal();
    });
    // Waiting has to serve the queue: disabling the owner involves this thread, so a plain sleep
    // here could leave the worker stuck.
    QVERIFY(pumpUntil([&] { return dialogHandle.load() && IsWindowVisible(dialogHandle.load()); }));
    QVERIFY(pumpUntil([&] { return !IsWindowEnabled(ownerHandle); }));
    QCOMPARE(GetWindow(dialogHandle.load(), GW_OWNER), ownerHandle);
    // The wParam of WM_CLOSE becomes the close code, so ShowModal returns IDCANCEL. That is not 0,
    // which lets the wait below recognise the end.
    PostMessageW(dialogHandle.load(), WM_CLOSE, IDCANCEL, 0);
    // The loop enables the owner again by a message sent to this thread.
    QVERIFY(pumpUntil([&] { return result.load() != 0; }));
    // Joined after the result has arrived. Joining earlier would stop this thread from serving the
    // message that enables the owner, and both threads would wait for each other.
    worker.join();
    QCOMPARE(result.load(), UINT(IDCANCEL));
    QVERIFY(IsWindowEnabled(ownerHandle));
    DestroyWindow(ownerHandle);
}

void tst_UIWindow::sendToWindowOfAnotherThread()
{
    TestWindow local;
    local.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10);
    const HWND localHandle = local.GetWindowHandle();
    std::atomic<HWND> remote {nullptr};
    std::atomic<bool> stop {false};
    std::thread worker([&] {
        class Answering : public TestWindow
        {
        public:
            HWND back = nullptr;

        protected:
            LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
            {
                // For wParam 20 the answer is 2 * 20 plus the text length 3 of the first window,
                // 43. The sum shows that the inner send really reached the other thread.
                if (message == WM_USER + 5)
                    // A send back to the first thread while it waits for us is served at once.
                    return LRESULT(wParam * 2) + ::SendMessageW(back, WM_GETTEXTLENGTH, 0, 0);
                return TestWindow::HandleMessage(message, wParam, lParam);
            }
        } window;
        // Set before the window exists, so the first request already finds the handle to ask back.
        window.back = localHandle;
        window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10);
        remote = window.GetWindowHandle();
        MSG msg;
        // GetMessageW blocks on an empty queue, so the stop flag alone is not noticed until some
        // message arrives.
        while (!stop && GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        DestroyWindow(window.GetWindowHandle());
    });
    QTRY_VERIFY_WITH_TIMEOUT(remote.load(), 10000);
    SetWindowTextW(localHandle, L"abc");
    QCOMPARE(SendMessageW(remote.load(), WM_USER + 5, 20, 0), LRESULT(43));
    stop = true;
    // An empty message that wakes the worker. It is posted after the flag is set, so the worker
    // sees the flag on its next turn.
    PostMessageW(remote.load(), WM_NULL, 0, 0);
    worker.join();
    // A live window would have answered 2 + 3 = 5; sending to a destroyed one returns 0.
    QCOMPARE(SendMessageW(remote.load(), WM_USER + 5, 1, 0), LRESULT(0)); // gone
    DestroyWindow(localHandle);
}

QTEST_GUILESS_MAIN(tst_UIWindow)
#include "tst_uiwindow.moc"
