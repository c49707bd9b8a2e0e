// The built-in control classes: the single-line edit's typing, keys, selection, limit, number
// and read-only styles and its notifications to the parent; the date picker's date and its
// field editing; the tool tip's size, place and text; printing the controls on a context.
#include "WinControls.h"
#include "WinGdi.h"
#include "WindowSetup.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// The high words of the WM_COMMAND messages parentProc receives, in the order they came. One list
// serves every EditWindow, and building another one empties it, so a test must look at its codes
// before it makes a second window.
std::vector<WORD> g_codes;

// Records the code of each WM_COMMAND, whichever child sent it, then hands the message on to the
// default handling like any other.
LRESULT parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_codes.push_back(HIWORD(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes at most 127 characters, as the buffer's last place is kept for the closing null. The
// buffer starts zeroed, so a window without text gives an empty string.
std::wstring textOf(HWND window)
{
    wchar_t buffer[128] = {};
    GetWindowTextW(window, buffer, 128);
    return buffer;
}

// A parent window with one edit child of 200 × 24.
struct EditWindow
{
    HWND parent;
    HWND edit;
    // The default style lets text scroll past the edit's width; passing 0 makes an edit without
    // that. The class is registered anew for each window: after the first time this fails because
    // the class is already there, and the result is ignored.
    explicit EditWindow(DWORD style = ES_AUTOHSCROLL)
    {
        WNDCLASSW wc {};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = L"ControlClassesParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(
            0, L"ControlClassesParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowExW(
            0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, parent, nullptr, nullptr, nullptr);
        // Whatever the edit reported while it was being created is dropped, so a test sees only
        // the codes its own messages cause.
        g_codes.clear();
    }
    // Destroying the parent takes its child windows along, and the tool tip it owns, so tests
    // destroy none of them.
    ~EditWindow() { DestroyWindow(parent); }
    // Sends each character straight to the edit as WM_CHAR. SendMessageW returns only once it is
    // handled, so the text can be checked directly afterwards.
    void type(const wchar_t *text)
    {
        for (const wchar_t *p = text; *p; ++p)
            SendMessageW(edit, WM_CHAR, WPARAM(*p), 1);
    }
    // Sends the key press alone. No message loop translates it, so no WM_CHAR follows, and a key
    // the edit handles as a character has to be sent as one.
    void key(int k) { SendMessageW(edit, WM_KEYDOWN, WPARAM(k), 1); }
    std::pair<DWORD, DWORD> selection()
    {
        DWORD from = 0, to = 0;
        SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
        return {from, to};
    }
};
} // namespace

// Qt Test runs initTestCase once before the others, and editing once for each row of editing_data.
// The other tests each build their own windows; what they share is g_codes, the injected input
// state and the screen and font set at the start.
class tst_ControlClasses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editing_data();
    void editing();
    void notificationsAndLimit();
    void selectionMessages();
    void datePicker();
    void toolTipShowsItsToolBelowThePointer();
    void controlsPrintAsTheyPaint();
};

void tst_ControlClasses::initTestCase()
{
    // Fixed character sizes make the tool tip's expected pixel sizes hold whatever fonts the
    // machine has.
    platform::windows::useTestFont(true);
    // The tool tip test counts on this size when it puts the pointer near the right and bottom
    // edges.
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

// In each row the keys are played on the starting text first, then the typed text is sent, and the
// result is what the edit must hold at the end.
void tst_ControlClasses::editing_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Keys: < left, > right, H home, E end, D delete, B backspace, S shift+left (held for one).
    QTest::newRow("typed at the end") << 0 << "ab"
                                      << "E"
                                      << "cd"
                                      << "abcd";
    QTest::newRow("typed at the start") << 0 << "ab"
                                        << "H"
                                        << "x"
                                        << "xab";
    QTest::newRow("between") << 0 << "ab"
                             << "H>"
                             << "-"
                             << "a-b";
    QTest::newRow("delete") << 0 << "abc"
                            << "H>D"
                            << ""
                            << "ac";
    QTest::newRow("backspace") << 0 << "abc"
                               << "EB"
                               << ""
                               << "ab";
    QTest::newRow("backspace at the start") << 0 << "abc"
                                            << "HB"
                                            << ""
                                            << "abc";
    // End puts the caret at 4 and two shifted lefts select 2 to 4, \"cd\"; the X takes its place,
    // giving \"abX\".
    QTest::newRow("selection replaced") << 0 << "abcd"
                                        << "ESS"
                                        << "X"
                                        << "abX";
    // Characters are judged one by one: from \"a2b3\" the digits get in behind the 1 and the
    // letters are dropped.
    QTest::newRow("number style refuses letters") << int(ES_NUMBER) << "1"
                                                  << "E"
                                                  << "a2b3"
                                                  << "123";
    QTest::newRow("read-only") << int(ES_READONLY) << "keep"
                               << "ED"
                               << "x"
                               << "keep";
}

void tst_ControlClasses::editing()
{
    QFETCH(int, style);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    EditWindow w(ES_AUTOHSCROLL | DWORD(style));
    SetWindowTextW(w.edit, start.toStdWString().c_str());
    for (QChar k : keys) {
        switch (k.unicode()) {
        case '<': w.key(VK_LEFT); break;
        case '>': w.key(VK_RIGHT); break;
        case 'H': w.key(VK_HOME); break;
        case 'E': w.key(VK_END); break;
        case 'D': w.key(VK_DELETE); break;
        // Backspace reaches an edit as a character, not as a key press, unlike Delete.
        case 'B': SendMessageW(w.edit, WM_CHAR, VK_BACK, 1); break;
        case 'S':
            // WM_KEYDOWN does not say whether Shift is held, so the keyboard state has to. It is
            // released straight after, or later keys would extend the selection too.
            platform::windows::injectKey(VK_SHIFT, true);
            w.key(VK_LEFT);
            platform::windows::injectKey(VK_SHIFT, false);
            break;
        }
    }
    w.type(typed.toStdWString().c_str());
    QCOMPARE(QString::fromStdWString(textOf(w.edit)), result);
}

void tst_ControlClasses::notificationsAndLimit()
{
    EditWindow w;
    w.type(L"ab");
    // Each change: update, then change; Return, Tab and Escape change nothing in one line.
    QCOMPARE(g_codes, std::vector<WORD>({EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    // Emptied so that the check below covers the next three keys alone.
    g_codes.clear();
    SendMessageW(w.edit, WM_CHAR, VK_RETURN, 1);
    SendMessageW(w.edit, WM_CHAR, VK_TAB, 1);
    SendMessageW(w.edit, WM_CHAR, VK_ESCAPE, 1);
    QVERIFY(g_codes.empty());
    QCOMPARE(textOf(w.edit), std::wstring(L"ab"));
    QVERIFY(SendMessageW(w.edit, EM_GETMODIFY, 0, 0));
    // The limit counts the whole text, not what is added: with \"ab\" there, the c still fits as
    // the third character and the d is refused with EN_MAXTEXT.
    SendMessageW(w.edit, EM_LIMITTEXT, 3, 0);
    w.type(L"cd");
    QCOMPARE(textOf(w.edit), std::wstring(L"abc"));
    QVERIFY(std::find(g_codes.begin(), g_codes.end(), WORD(EN_MAXTEXT)) != g_codes.end());
    // A line without horizontal scrolling takes no more than it shows.
    EditWindow narrow(0);
    // A limit of 0 means the largest the control allows, so the edit's width is left as the thing
    // that stops the typing.
    SendMessageW(narrow.edit, EM_LIMITTEXT, 0, 0);
    narrow.type(std::wstring(200, L'w').c_str());
    QVERIFY(textOf(narrow.edit).size() < 200);
    QVERIFY(!textOf(narrow.edit).empty());
}

void tst_ControlClasses::selectionMessages()
{
    EditWindow w;
    SetWindowTextW(w.edit, L"hello");
    // Positions lie between characters and the end is not included: 1 to 3 of \"hello\" is \"el\",
    // which the replacement below turns into \"EL\".
    SendMessageW(w.edit, EM_SETSEL, 1, 3);
    QCOMPARE(w.selection(), std::make_pair(DWORD(1), DWORD(3)));
    SendMessageW(w.edit, EM_REPLACESEL, TRUE, LPARAM(L"EL"));
    QCOMPARE(textOf(w.edit), std::wstring(L"hELlo"));
    SendMessageW(w.edit, EM_SETSEL, 0, -1);
    QCOMPARE(w.selection(), std::make_pair(DWORD(0), DWORD(5)));
    // Past the end is the end; -1 as start removes the selection.
    SendMessageW(w.edit, EM_SETSEL, 2, 99);
    QCOMPARE(w.selection(), std::make_pair(DWORD(2), DWORD(5)));
    SendMessageW(w.edit, EM_SETSEL, WPARAM(-1), 0);
    QCOMPARE(w.selection().first, w.selection().second);
    // The edit was created without ES_PASSWORD; setting a password character must add the style as
    // well.
    SendMessageW(w.edit, EM_SETPASSWORDCHAR, L'#', 0);
    QCOMPARE(SendMessageW(w.edit, EM_GETPASSWORDCHAR, 0, 0), LRESULT(L'#'));
    QVERIFY(GetWindowLongW(w.edit, GWL_STYLE) & ES_PASSWORD);
    // The flags choose which margins are set; the left one is in the low word and the right one in
    // the high word. EM_GETMARGINS packs them the same way.
    SendMessageW(w.edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 5));
    QCOMPARE(SendMessageW(w.edit, EM_GETMARGINS, 0, 0), MAKELPARAM(3, 5));
}

void tst_ControlClasses::datePicker()
{
    // Only its parent window is needed here, to hold the picker.
    EditWindow w;
    const HWND picker = CreateWindowExW(
        0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 40, 160, 24, w.parent, nullptr, nullptr, nullptr);
    QVERIFY(picker);
    SYSTEMTIME now {}, shown {};
    GetLocalTime(&now);
    QCOMPARE(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown)), LRESULT(GDT_VALID));
    QCOMPARE(shown.wYear, now.wYear);

    SYSTEMTIME date {};
    date.wYear = 2023, date.wMonth = 1, date.wDay = 31;
    QVERIFY(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&date)));
    // Month up: February has no 31st, the day is cut to the month.
    SendMessageW(picker, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
    QCOMPARE(int(shown.wMonth), 2);
    QCOMPARE(int(shown.wDay), 28);
    // Typed digits fill the chosen field.
    SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(picker, WM_CHAR, L'1', 0);
    // The second digit joins the first: 1 and then 5 must give 15, not 5.
    SendMessageW(picker, WM_CHAR, L'5', 0);
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
    QCOMPARE(int(shown.wDay), 15);
    // An impossible date is refused and the shown one stays; "no date" is kept as such.
    SYSTEMTIME bad {};
    bad.wYear = 2023, bad.wMonth = 2, bad.wDay = 30;
    QVERIFY(!SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&bad)));
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
    QCOMPARE(int(shown.wDay), 15);
    QVERIFY(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    QCOMPARE(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown)), LRESULT(GDT_NONE));
}

void tst_ControlClasses::toolTipShowsItsToolBelowThePointer()
{
    EditWindow w;
    // Created without a size, since the tip takes its size from the text when it is shown.
    const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
        w.parent, nullptr, nullptr, nullptr);
    QVERIFY(tip);
    wchar_t text[] = L"Minimize";
    // With TTF_IDISHWND the tool is named by a window handle, here the parent itself, so the whole
    // window is the tool and the rectangle does not count.
    TOOLINFOW info {44, TTF_IDISHWND, w.parent, UINT_PTR(w.parent), RECT {0, 0, 300, 100}, nullptr, text, 0};
    QVERIFY(SendMessageW(tip, TTM_ADDTOOL, 0, LPARAM(&info)));
    QVERIFY(!IsWindowVisible(tip));

    // The test font's characters are 6 pixels wide and 12 high; the frame and margins add 10 and 6.
    platform::windows::injectMouseMove(POINT {100, 50});
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, LPARAM(&info));
    QVERIFY(IsWindowVisible(tip));
    RECT r {};
    GetWindowRect(tip, &r);
    // \"Minimize\" has 8 characters, so the tip is 58 by 18 pixels, and its top lies 20 below the
    // pointer at (100, 50).
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(100, 70, 8 * 6 + 10, 12 + 6));
    // It lets the mouse through to the window beneath and leaves the activation where it was.
    QCOMPARE(WindowFromPoint(POINT {110, 75}), w.parent);
    QCOMPARE(GetActiveWindow(), w.parent);
    UpdateWindow(tip);
    const QImage image = platform::windows::windowImage(tip);
    int dark = 0;
    // The loops cover just the text: half of the added 10 and 6 pixels lies on each side, leaving
    // 48 by 12. More than 20 dark pixels per character on average show that text was really drawn.
    for (int y = 3; y < 15; ++y)
        for (int x = 5; x < 53; ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    QVERIFY2(dark > 8 * 20, qPrintable(QString::number(dark)));

    // A maximum width wraps a longer text onto lines; near the screen's corner the tip stays on
    // the work area, above the pointer.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 70);
    wchar_t longer[] = L"one two three four";
    info.lpszText = longer;
    // Placed as before, the 70 by 30 tip would reach to 1090 across and 810 down, beyond the 1024
    // by 768 screen, so it has to move left and above the pointer.
    platform::windows::injectMouseMove(POINT {1020, 760});
    // The tip is still shown and is not activated again, so the new text must be measured and
    // placed without another activation.
    SendMessageW(tip, TTM_SETTOOLINFO, 0, LPARAM(&info));
    GetWindowRect(tip, &r);
    // 60 pixels of text: "one two" and "three four" (10 characters) on two lines.
    QCOMPARE(QSize(r.right - r.left, r.bottom - r.top), QSize(70, 2 * 12 + 6));
    QVERIFY(r.right <= 1024 && r.bottom <= 760);

    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, LPARAM(&info));
    QVERIFY(!IsWindowVisible(tip));
    // A tool that is gone is not shown again.
    SendMessageW(tip, TTM_DELTOOLW, 0, LPARAM(&info));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, LPARAM(&info));
    QVERIFY(!IsWindowVisible(tip));
}

void tst_ControlClasses::controlsPrintAsTheyPaint()
{
    EditWindow w;
    w.type(L"printed");
    const HWND picker = CreateWindowExW(
        0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 40, 160, 24, w.parent, nullptr, nullptr, nullptr);
    for (const HWND control : {w.edit, picker}) {
        // Any pending painting is done now, so the image read next shows the finished control.
        UpdateWindow(control);
        const QImage painted = platform::windows::windowImage(control);
        RECT r {};
        GetClientRect(control, &r);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = r.right;
        // A negative height puts the top row first in memory, the order QImage expects; at 32 bits
        // a pixel the rows need no padding either.
        info.bmiHeader.biHeight = -r.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        const HBITMAP pixels = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, pixels);
        SendMessageW(control, WM_PRINT, WPARAM(dc), PRF_CLIENT | PRF_NONCLIENT);
        // The image built on the bitmap's memory does not own it; copy() takes the pixels before
        // DeleteObject frees them.
        const QImage printed
            = QImage(static_cast<const uchar *>(bits), r.right, r.bottom, QImage::Format_ARGB32_Premultiplied).copy();
        // The first bitmap goes back into the context, because one that is still selected cannot
        // be deleted properly.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(pixels);
        QCOMPARE(printed.size(), painted.size());
        // Images of different formats compare as unequal, so the painted one is first brought to
        // the format of the printed one.
        QVERIFY(printed == painted.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// Runs the tests under a QCoreApplication; QImage works without a GUI application. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_ControlClasses)
#include "tst_controlclasses.moc"
