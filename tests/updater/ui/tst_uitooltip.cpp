// Tool tips as a user meets them in the updater's shipped skin: resting the mouse on the
// progress window's minimise and close buttons and on a message box's buttons brings up a tip
// window that shows the button's tip text, and the tip goes when the mouse moves on.
#include "GMessageBox.h"
#include "HopvaneDialog.h"
#include "UpdaterStrings.h"
#include "WinGdi.h"
#include "WindowSetup.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QtTest>

#include <string>

using namespace hopvane;
using namespace DuiLib;

namespace {
void pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The mouse comes to rest at a screen point: it moves there, then stays past the hover time.
void restAt(POINT screen)
{
    platform::windows::injectMouseMove(screen);
    pump();
    platform::windows::advanceTestClock(600);
    pump();
}

POINT centreOf(HWND window, CControlUI *control)
{
    const RECT r = control->GetBounds();
    POINT p {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    return p;
}

// The visible tool-tip window, or null.
HWND shownTip()
{
    for (HWND window : platform::windows::visibleTopLevelWindows()) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == TOOLTIPS_CLASSW)
            return window;
    }
    return nullptr;
}

// How wide the tip's text is in the tip's font.
int textWidth(const std::wstring &text)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size {0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// The columns of the tip's image that hold dark (text) pixels inside its frame: first and last.
QPair<int, int> textColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 1; x < image.width() - 1; ++x)
        for (int y = 1; y < image.height() - 1; ++y)
            if (qGray(image.pixel(x, y)) < 80) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Checks that a tip is up below the pointer, sized to `text` and showing it.
void verifyTipShows(const std::wstring &text, POINT pointer)
{
    const HWND tip = shownTip();
    QVERIFY2(tip, "no tool tip is shown");
    RECT r {};
    GetWindowRect(tip, &r);
    QCOMPARE(r.right - r.left, LONG(textWidth(text) + 10));
    QVERIFY2(r.top > pointer.y && r.left == pointer.x, qPrintable(QString("tip at %1,%2").arg(r.left).arg(r.top)));
    UpdateWindow(tip);
    const QImage image = platform::windows::windowImage(tip);
    QVERIFY(!image.isNull());
    // The light tip colour around the text, the text across the text's width.
    QCOMPARE(QColor(image.pixel(2, 1)).name(), QString("#ffffe1"));
    const auto columns = textColumns(image);
    QVERIFY2(columns.first >= 5 && columns.first < 8, qPrintable(QString::number(columns.first)));
    QVERIFY2(columns.second > image.width() - 5 - 4 && columns.second < image.width() - 5,
        qPrintable(QString::number(columns.second)));
}
} // namespace

class tst_UIToolTip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void progressWindowButtons_data();
    void progressWindowButtons();
    void messageBoxButtons();
};

void tst_UIToolTip::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::useTestClock(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    registerUpdaterStrings();
    registerSkinResource();
}

void tst_UIToolTip::progressWindowButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");
    QTest::newRow("minimise") << "btnMinimize"
                              << "Minimize";
    QTest::newRow("close") << "btnClose"
                           << "Close";
}

void tst_UIToolTip::progressWindowButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, tip);
    UpdateParams params;
    HopvaneDlg *dialog = createMainWindow(true, params);
    QVERIFY(dialog);
    const HWND window = dialog->GetWindowHandle();
    UpdateWindow(window);
    CWindowManagerUI &manager = dialog->GetWindowManager();
    CControlUI *control = manager.FindControl(button.toStdWString().c_str());
    QVERIFY(control);

    // Over the title label, which has no tip, nothing comes up.
    restAt(centreOf(window, manager.FindControl(L"lblTitle")));
    QVERIFY(!shownTip());

    const POINT over = centreOf(window, control);
    restAt(over);
    verifyTipShows(tip.toStdWString(), over);

    // On to the status line: the tip goes with the button's hover.
    platform::windows::injectMouseMove(centreOf(window, manager.FindControl(L"lblStatus")));
    pump();
    QVERIFY(!shownTip());

    // Back on the button, then out of the window altogether.
    restAt(over);
    QVERIFY(shownTip());
    RECT r {};
    GetWindowRect(window, &r);
    platform::windows::injectMouseMove(POINT {r.right + 50, r.bottom + 50});
    pump();
    QVERIFY(!shownTip());
    DestroyWindow(window);
    pump();
}

void tst_UIToolTip::messageBoxButtons()
{
    GMessageBox box(L"岚迪科自动更新器", L"更新文件已经准备好，是否开始安装？", 36);
    const HWND window = box.create(nullptr);
    QVERIFY(window);
    box.CenterWindow();
    UpdateWindow(window);
    CWindowManagerUI &manager = box.GetWindowManager();
    for (const wchar_t *slot : {L"btn1", L"btn2", L"btnClose"}) {
        CControlUI *button = manager.FindControl(slot);
        QVERIFY(button);
        const POINT over = centreOf(window, button);
        restAt(over);
        verifyTipShows(button->GetToolTip().GetData(), over);
        platform::windows::injectMouseMove(centreOf(window, manager.FindControl(L"textcontent")));
        pump();
        QVERIFY(!shownTip());
    }
    DestroyWindow(window);
    pump();
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tst_UIToolTip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uitooltip.moc"
