// The presenter: our visible top-level windows appear as Qt windows with their geometry and
// region, leave when hidden, and GetMessageW on the GUI thread keeps Qt's events running while
// it waits, returning as soon as another thread posts; the desktop's screens are our monitors,
// and tool tips show as the desktop's tips.
#include "WinGdi.h"
#include "WindowPresenter.h"
#include "WindowSetup.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
// Windows are made and changed here through Win32 calls, and the tests look for the outcome among
// Qt's own top-level windows, polling because it may show only after events have run.
// initTestCase() must come first: its one presenter and its window class, whose procedure leaves
// everything to the default one, serve the tests after it. A window's rectangle is the sole link
// between a handle and its QWindow, so a test that shows a window also hides it again.
LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(w, m, wp, lp);
}

// Compares the exact rectangle; null when no visible window has it. A hidden QWindow with the
// right geometry does not count, which is how the tests see a window leave.
QWindow *shownWindowAt(const QRect &geometry)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->geometry() == geometry)
            return window;
    return nullptr;
}
} // namespace

class tst_WindowPresenter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsAppearAndLeave();
    void getMessageKeepsQtRunning();
    void monitorsAreTheDesktopsScreens();
    void toolTipsLetTheMouseThrough();

private:
    platform::windows::WindowPresenter *m_presenter = nullptr;
};

void tst_WindowPresenter::initTestCase()
{
    m_presenter = new platform::windows::WindowPresenter(this);
    WNDCLASSW wc {};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = L"PresentedWindow";
    QVERIFY(RegisterClassW(&wc));
}

void tst_WindowPresenter::windowsAppearAndLeave()
{
    const HWND window
        = CreateWindowExW(0, L"PresentedWindow", L"", WS_POPUP, 40, 30, 200, 100, nullptr, nullptr, nullptr, nullptr);
    QCoreApplication::processEvents();
    QVERIFY(!shownWindowAt(QRect(40, 30, 200, 100)));
    ShowWindow(window, SW_SHOWNORMAL);
    // CreateRoundRectRgn leaves out its right and bottom edges, so 201 by 101 covers a window of
    // 200 by 100. The rounding cuts off pixel (0, 0), which the mask must then lack.
    SetWindowRgn(window, CreateRoundRectRgn(0, 0, 201, 101, 20, 20), TRUE);
    QTRY_VERIFY_WITH_TIMEOUT(shownWindowAt(QRect(40, 30, 200, 100)), 10000);
    QVERIFY(!shownWindowAt(QRect(40, 30, 200, 100))->mask().contains(QPoint(0, 0)));
    // SWP_NOSIZE has the zero width and height ignored: the window moves and stays 200 by 100.
    SetWindowPos(window, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    QTRY_VERIFY_WITH_TIMEOUT(shownWindowAt(QRect(50, 60, 200, 100)), 10000);
    ShowWindow(window, SW_HIDE);
    QTRY_VERIFY_WITH_TIMEOUT(!shownWindowAt(QRect(50, 60, 200, 100)), 10000);
    DestroyWindow(window);
}

void tst_WindowPresenter::getMessageKeepsQtRunning()
{
    std::atomic<bool> qtRan {false};
    QTimer::singleShot(20, [&qtRan] { qtRan = true; });
    const DWORD me = GetCurrentThreadId();
    // The message comes once Qt's timer ran inside the wait; a wait that runs no Qt timer gets
    // it at a ceiling, and fails below.
    std::thread poster([me, &qtRan] {
        const QDeadlineTimer ceiling(20000);
        while (!qtRan && !ceiling.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A thread message belongs to no window; the GetMessageW below takes it because its window
        // filter is null.
        PostThreadMessageW(me, WM_USER + 9, 3, 4);
    });
    MSG msg;
    QVERIFY(GetMessageW(&msg, nullptr, 0, 0));
    poster.join();
    QCOMPARE(msg.message, UINT(WM_USER + 9));
    QVERIFY(qtRan); // Qt's timer fired while GetMessageW waited
}

void tst_WindowPresenter::monitorsAreTheDesktopsScreens()
{
    QCOMPARE(GetSystemMetrics(SM_CMONITORS), QGuiApplication::screens().size());
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    MONITORINFO info {};
    info.cbSize = sizeof info;
    QVERIFY(GetMonitorInfoW(MonitorFromPoint(POINT {primary.center().x(), primary.center().y()}, 0), &info));
    // A RECT's right and bottom lie just outside it, while QRect's second corner is its last
    // pixel: a right of 1920 becomes column 1919.
    QCOMPARE(QRect(QPoint(info.rcMonitor.left, info.rcMonitor.top),
                 QPoint(info.rcMonitor.right - 1, info.rcMonitor.bottom - 1)),
        primary);
    QCOMPARE(
        QRect(QPoint(info.rcWork.left, info.rcWork.top), QPoint(info.rcWork.right - 1, info.rcWork.bottom - 1)), work);
    QVERIFY(info.dwFlags & MONITORINFOF_PRIMARY);
}

void tst_WindowPresenter::toolTipsLetTheMouseThrough()
{
    const HWND owner
        = CreateWindowExW(0, L"PresentedWindow", L"", WS_POPUP, 40, 30, 200, 100, nullptr, nullptr, nullptr, nullptr);
    const HWND tip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
    wchar_t text[] = L"Close";
    TOOLINFOW info {44, TTF_IDISHWND, owner, UINT_PTR(owner), RECT {}, nullptr, text, 0};
    SendMessageW(tip, TTM_ADDTOOL, 0, LPARAM(&info));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, LPARAM(&info));
    RECT r {};
    // The tip was created with no size, so its rectangle is read only after activation has placed
    // it and fitted it to its text.
    GetWindowRect(tip, &r);
    const QRect geometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    QTRY_VERIFY_WITH_TIMEOUT(shownWindowAt(geometry), 10000);
    QVERIFY(shownWindowAt(geometry)->flags() & Qt::WindowTransparentForInput);
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, LPARAM(&info));
    QTRY_VERIFY_WITH_TIMEOUT(!shownWindowAt(geometry), 10000);
    // Destroying the owner also destroys the tip it owns.
    DestroyWindow(owner);
}

QTEST_MAIN(tst_WindowPresenter)
#include "tst_windowpresenter.moc"
