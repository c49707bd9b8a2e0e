// Edits and date-time controls: the native window a click or the focus opens over the text,
// typing copied back with "textchanged", Return, hiding, password painting, the number style,
// the native colours; the date text, and Delete, Escape and leaving the picker.
#include "ControlFixture.h"
#include "UIDateTime.h"
#include "UIEdit.h"
#include "WindowSetup.h"

#include <QDate>
#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
using Names = std::vector<std::wstring>;

QString joined(const Names &names)
{
    // One string instead of a list lets a failed comparison print the names; an empty list gives
    // an empty string.
    QStringList list;
    for (const std::wstring &n : names)
        list << QString::fromStdWString(n);
    return list.join(',');
}

QString textOf(CControlUI *control)
{
    return QString::fromWCharArray(control->GetText().GetData());
}

std::wstring windowText(HWND window)
{
    // Holds up to 255 characters and the closing zero. It starts zeroed, so a call that fails
    // yields an empty string.
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

std::pair<DWORD, DWORD> selection(HWND window)
{
    DWORD from = 0, to = 0;
    // The message writes both ends through the pointers. The second is the position behind the
    // last selected character, so all of "hello" reads as 0 and 5.
    SendMessageW(window, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    return {from, to};
}

// The first paint gives the edit the focus (the first tab stop); the tests start without it.
template<typename C> void unfocus(Fixture<C> &f)
{
    // The order matters: the focus goes first, pump() then lets the messages this causes arrive,
    // and only then is the list cleared. Cleared earlier, it could still collect names that the
    // test has not caused.
    f.m().SetFocusedControl(nullptr);
    pump();
    f.listener.types.clear();
}

// Paints one control alone onto a white canvas of its size.
QImage painted(CControlUI *control, CWindowManagerUI &manager)
{
    // The canvas reaches from (0, 0) to the control's far corner, so the control paints at its own
    // coordinates and is cut out afterwards. A control at (0, 40) of 120 × 30 gets a canvas of 120
    // × 70 and yields 120 × 30, which makes controls at different places comparable.
    const RECT r = control->GetBounds();
    Canvas canvas(r.right, r.bottom, qRgba(255, 255, 255, 255));
    control->Paint(canvas.dc, r);
    (void)manager;
    return canvas.image().copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}
} // namespace

// The native window lives only as long as its control has the focus: a click or SetFocusedControl
// creates it, and losing the focus destroys it. The tests pump messages before they check that it
// is gone, and fetch the handle anew after each opening.
class tst_UIEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clickOpensTheNativeWindowWithAllSelected();
    void typingCopiesEveryChangeBack();
    void returnSendsReturnAndInsertsNothing();
    void hidingTheFocusedEditClosesItsWindow();
    void passwordPaintsOneStarPerCharacter();
    void numberOnlyOnAndOffRestoresTheStyle();
    void nativeColoursStayWithoutNativeBackColour();
    void attributes();
    void dateTimeShowsTodaysDate();
    void deleteEmptiesEscapeKeeps_data();
    void deleteEmptiesEscapeKeeps();
    void leavingThePickerWritesItsDate();
};

void tst_UIEdit::initTestCase()
{
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIEdit::clickOpensTheNativeWindowWithAllSelected()
{
    Fixture<CEditUI> f(RECT {10, 10, 210, 40});
    unfocus(f);
    f.control->SetText(L"hello");
    // The window must not exist yet, or the click below would prove nothing.
    QVERIFY(!f.control->GetNativeWindow());
    f.send(WM_LBUTTONDOWN, 50, 20);
    const HWND native = f.control->GetNativeWindow();
    QVERIFY(native);
    QVERIFY(IsWindowVisible(native));
    QCOMPARE(GetParent(native), f.hwnd());
    QCOMPARE(GetFocus(), native);
    QCOMPARE(windowText(native), std::wstring(L"hello"));
    QCOMPARE(selection(native), std::make_pair(DWORD(0), DWORD(5)));
    // Over the text area: inside the padding, as high as the font and centred.
    RECT r {};
    GetWindowRect(native, &r);
    POINT origin {0, 0};
    ClientToScreen(f.hwnd(), &origin);
    const int height = f.m().FontInfoAt(-1)->tm.tmHeight;
    // Bounds 10 to 210 less a padding of 4 on each side give 14 and 206. Vertically, 10 to 40 less
    // 3 on each side leaves 24 pixels from 13 on, in which the window is centred: a font 16 high
    // would start at 13 + 4 = 17. GetWindowRect answers in screen coordinates, hence the
    // subtraction of the client origin.
    QCOMPARE(int(r.left - origin.x), 14);
    QCOMPARE(int(r.right - origin.x), 206);
    QCOMPARE(int(r.bottom - r.top), height);
    QCOMPARE(int(r.top - origin.y), 13 + (24 - height) / 2);
}

void tst_UIEdit::typingCopiesEveryChangeBack()
{
    Fixture<CEditUI> f(RECT {10, 10, 210, 40});
    unfocus(f);
    f.control->SetText(L"ab");
    f.m().SetFocusedControl(f.control);
    const HWND native = f.control->GetNativeWindow();
    QVERIFY(native);
    // Puts the caret behind the text and drops any selection. With all the text selected, as after
    // opening by a click, the first character would replace "ab" instead of following it.
    SendMessageW(native, WM_KEYDOWN, VK_END, 0);
    for (wchar_t c : std::wstring(L"cd"))
        SendMessageW(native, WM_CHAR, WPARAM(c), 1);
    SendMessageW(native, WM_CHAR, VK_BACK, 1);
    // Two characters and one backspace are three changes, "abc", "abcd" and "abc" again, and each
    // is reported once. The messages are sent, not posted, so no pump() is needed before looking.
    QCOMPARE(joined(f.listener.types), QString("textchanged,textchanged,textchanged"));
    QCOMPARE(textOf(f.control), QString("abc"));
    QCOMPARE(windowText(native), std::wstring(L"abc"));
    // Writing the edit's text goes into the open window too.
    f.control->SetText(L"xyz");
    QCOMPARE(windowText(native), std::wstring(L"xyz"));
    QCOMPARE(textOf(f.control), QString("xyz"));
    // The length limit holds in the window.
    f.control->SetMaxChars(4);
    // The caret goes to the end again so that "1" follows "xyz". That fills the limit of 4, and
    // "2" is refused both in the window and in the edit's text.
    SendMessageW(native, WM_KEYDOWN, VK_END, 0);
    SendMessageW(native, WM_CHAR, L'1', 1);
    SendMessageW(native, WM_CHAR, L'2', 1);
    QCOMPARE(textOf(f.control), QString("xyz1"));
}

void tst_UIEdit::returnSendsReturnAndInsertsNothing()
{
    Fixture<CEditUI> f(RECT {10, 10, 210, 40});
    unfocus(f);
    f.control->SetText(L"go");
    f.m().SetFocusedControl(f.control);
    const HWND native = f.control->GetNativeWindow();
    QVERIFY(native);
    // Through the queue as a key press arrives: key down, its character, key up.
    PostMessageW(native, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(native, WM_CHAR, VK_RETURN, 1);
    // The bits of a real release: repeat count 1, key down before, and now going up.
    PostMessageW(native, WM_KEYUP, VK_RETURN, LPARAM(0xC0000001));
    pump();
    // The exact list matters: "return" arrives once, with no "textchanged" beside it, so the
    // posted character did not reach the text either.
    QCOMPARE(joined(f.listener.types), QString("return"));
    QCOMPARE(windowText(native), std::wstring(L"go"));
    QCOMPARE(textOf(f.control), QString("go"));
}

void tst_UIEdit::hidingTheFocusedEditClosesItsWindow()
{
    Fixture<CEditUI> f(RECT {10, 10, 210, 40});
    unfocus(f);
    f.m().SetFocusedControl(f.control);
    const HWND native = f.control->GetNativeWindow();
    QVERIFY(native);
    f.control->SetVisible(false);
    pump();
    QVERIFY(!IsWindow(native));
    // The edit must also forget the handle; a stale one would make it look open, and the reopening
    // below relies on a new window being made.
    QVERIFY(!f.control->GetNativeWindow());
    QVERIFY(!f.m().GetFocusedControl());

    // Losing the focus to another window closes it just the same.
    f.control->SetVisible(true);
    f.m().SetFocusedControl(f.control);
    const HWND again = f.control->GetNativeWindow();
    QVERIFY(again && again != native);
    // Moves the focus through Windows to the host window, not through the manager, so the edit has
    // to notice the loss from its native window.
    SetFocus(f.hwnd());
    pump();
    QVERIFY(!IsWindow(again));
}

void tst_UIEdit::passwordPaintsOneStarPerCharacter()
{
    // Real glyphs, so that a star and a letter differ.
    platform::windows::useTestFont(false);
    Fixture<CEditUI> f(RECT {0, 0, 120, 30});
    unfocus(f);
    f.control->SetText(L"abc");
    f.control->SetAttribute(L"password", L"true");
    // Colour 0 replaces the edit's opaque white default; all three edits get the same, so only
    // their text can differ.
    f.control->SetBackColor(0);
    auto *stars = f.root->Add(new CEditUI);
    stars->SetFixedOrigin(0, 40), stars->SetFixedWidth(120), stars->SetFixedHeight(30);
    stars->SetText(L"***");
    stars->SetBackColor(0);
    auto *plain = f.root->Add(new CEditUI);
    plain->SetFixedOrigin(0, 80), plain->SetFixedWidth(120), plain->SetFixedHeight(30);
    plain->SetText(L"abc");
    plain->SetBackColor(0);
    // Lays out root's children. The two edits added above get their bounds only from this, and
    // painted() reads them. All three are 120 × 30, so their images have the same size.
    f.root->SetBounds(RECT {0, 0, 300, 200});
    const QImage password = painted(f.control, f.m());
    QCOMPARE(password, painted(stars, f.m()));
    // Guards the comparison above, which would also pass if letters and stars were painted alike.
    QVERIFY(password != painted(plain, f.m()));
    // The font switch reaches beyond this test, so the test font is put back for those that
    // follow.
    platform::windows::useTestFont(true);
}

void tst_UIEdit::numberOnlyOnAndOffRestoresTheStyle()
{
    Fixture<CEditUI> f(RECT {10, 10, 210, 40});
    unfocus(f);
    f.m().SetFocusedControl(f.control);
    // Taken from a window opened without the attribute, as the base for both later comparisons.
    // The window is then closed, so that the attribute is set while none is open and the next one
    // is created with it.
    const LONG before = GetWindowLongW(f.control->GetNativeWindow(), GWL_STYLE);
    f.m().SetFocusedControl(nullptr);
    pump();

    f.control->SetAttribute(L"numberonly", L"true");
    QCOMPARE(f.control->GetNativeStyle(), DWORD(ES_NUMBER));
    f.m().SetFocusedControl(f.control);
    HWND native = f.control->GetNativeWindow();
    // Compares the whole style, so the number bit must be added without disturbing another one.
    QCOMPARE(GetWindowLongW(native, GWL_STYLE), LONG(before | LONG(ES_NUMBER)));
    SendMessageW(native, WM_CHAR, L'x', 1);
    SendMessageW(native, WM_CHAR, L'7', 1);
    // The letter is refused by the window and never reaches the edit; only the digit is copied
    // back.
    QCOMPARE(textOf(f.control), QString("7"));
    f.m().SetFocusedControl(nullptr);
    pump();

    f.control->SetAttribute(L"numberonly", L"false");
    QCOMPARE(f.control->GetNativeStyle(), DWORD(0));
    f.m().SetFocusedControl(f.control);
    native = f.control->GetNativeWindow();
    // Back to exactly the first style, so switching the attribute off leaves nothing behind.
    QCOMPARE(GetWindowLongW(native, GWL_STYLE), before);
}

void tst_UIEdit::nativeColoursStayWithoutNativeBackColour()
{
    Fixture<CEditUI> f(RECT {10, 10, 210, 40});
    unfocus(f);
    f.m().SetFocusedControl(f.control);
    HWND native = f.control->GetNativeWindow();
    const HDC dc = GetDC(native);
    // With the native back colour still at its default, the host window answers 0, that is, no
    // brush, and the window keeps its own white.
    QCOMPARE(SendMessageW(f.hwnd(), WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(native)), LRESULT(0));
    ReleaseDC(native, dc);
    UpdateWindow(native);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    QCOMPARE(platform::windows::windowImage(native).pixel(1, 1) & 0xFFFFFF, QRgb(0xFFFFFF));
    f.m().SetFocusedControl(nullptr);
    pump();

    f.control->SetAttribute(L"nativebkcolor", L"#FF00C000");
    f.m().SetFocusedControl(f.control);
    // The earlier handle belongs to a window that closed with the focus, so the new one is fetched
    // here.
    native = f.control->GetNativeWindow();
    // TRUE has the background erased as well, and UpdateWindow paints at once, so the image read
    // next shows the new colour.
    InvalidateRect(native, nullptr, TRUE);
    UpdateWindow(native);
    QCOMPARE(platform::windows::windowImage(native).pixel(1, 1) & 0xFFFFFF, QRgb(0x00C000));
}

void tst_UIEdit::attributes()
{
    CEditUI edit;
    // The defaults are read before any attribute is applied; the geometry expected by the click
    // test rests on this padding.
    QCOMPARE(edit.GetTextPadding().left, 4L);
    QCOMPARE(edit.GetTextPadding().top, 3L);
    QCOMPARE(edit.GetBackColor(), DWORD(0xFFFFFFFF));
    QCOMPARE(edit.GetNativeBkColor(), DWORD(0xFFFFFFFF));
    edit.ApplyAttributeString(L"maxchar=\"12\" readonly=\"true\" password=\"true\" nativebkcolor=\"#FF102030\"");
    QCOMPARE(edit.GetMaxChars(), UINT(12));
    QVERIFY(edit.IsReadOnly());
    QVERIFY(edit.IsPasswordMode());
    QCOMPARE(edit.GetPasswordChar(), L'*');
    QCOMPARE(edit.GetNativeBkColor(), DWORD(0xFF102030));
    // A kind query answers for the edit's own kind and for the label kind as well, and gives the
    // same object. The type name carries "UI" at its end, the kind does not.
    QVERIFY(edit.QueryKind(L"Edit") == &edit);
    QVERIFY(edit.QueryKind(L"Label") == &edit);
    QCOMPARE(std::wstring(edit.GetTypeName()), std::wstring(L"EditUI"));
    QCOMPARE(edit.GetBehaviourFlags(), UINT(UIFLAG_TABSTOP | UIFLAG_SETCURSOR));
    // Disabling takes away both flags, so the edit is no tab stop and sets no cursor.
    edit.SetEnabled(false);
    QCOMPARE(edit.GetBehaviourFlags(), UINT(0));
}

void tst_UIEdit::dateTimeShowsTodaysDate()
{
    CDateTimeUI date;
    // The text is there right after construction, without window or focus, with month and day
    // always in two digits.
    QCOMPARE(QString::fromWCharArray(date.GetText().GetData()), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(std::wstring(date.GetTypeName()), std::wstring(L"DateTimeUI"));
    QVERIFY(date.QueryKind(L"DateTime") == &date);
    QVERIFY(date.QueryKind(L"Label") == &date);
}

void tst_UIEdit::deleteEmptiesEscapeKeeps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("delete") << int(VK_DELETE) << QString();
    QTest::newRow("backspace") << int(VK_BACK) << QString();
    // Escape also closes the picker but leaves the old text, where the two rows above empty it.
    QTest::newRow("escape") << int(VK_ESCAPE) << QString("2020-01-02");
}

void tst_UIEdit::deleteEmptiesEscapeKeeps()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    Fixture<CDateTimeUI> f(RECT {10, 10, 160, 40});
    f.control->SetText(L"2020-01-02");
    f.m().SetFocusedControl(f.control);
    const HWND picker = f.control->GetNativeWindow();
    QVERIFY(picker);
    QCOMPARE(GetFocus(), picker);
    // The picker acts on the key going up, so no key down is sent. The message is pumped
    // afterwards so that the closing can finish.
    SendMessageW(picker, WM_KEYUP, WPARAM(key), 0);
    pump();
    QVERIFY(!IsWindow(picker));
    QVERIFY(!f.control->GetNativeWindow());
    QCOMPARE(textOf(f.control), text);

    // Opened again on an empty text, the picker starts from today.
    f.control->SetText(L"");
    // Clears the focus first, so that the next call is a real change of focus and opens a new
    // picker.
    f.m().SetFocusedControl(nullptr);
    f.m().SetFocusedControl(f.control);
    SYSTEMTIME shown {};
    // GDT_VALID says that the picker holds a date and is not in its empty state, even though the
    // text is empty.
    QCOMPARE(SendMessageW(f.control->GetNativeWindow(), DTM_GETSYSTEMTIME, 0, LPARAM(&shown)), LRESULT(GDT_VALID));
    QCOMPARE(QDate(shown.wYear, shown.wMonth, shown.wDay), QDate::currentDate());
}

void tst_UIEdit::leavingThePickerWritesItsDate()
{
    Fixture<CDateTimeUI> f(RECT {10, 10, 160, 40});
    f.send(WM_LBUTTONDOWN, 20, 20);
    const HWND picker = f.control->GetNativeWindow();
    QVERIFY(picker);
    SYSTEMTIME chosen {};
    // A leap day that is also the last of its month, so one step up has to wrap.
    chosen.wYear = 2024, chosen.wMonth = 2, chosen.wDay = 29;
    QVERIFY(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&chosen)));
    // Up on the day field wraps within the month.
    SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
    f.m().SetFocusedControl(nullptr);
    pump();
    QVERIFY(!IsWindow(picker));
    // The day goes from 29 to 1 while the month stays 2. This differs from the date set above, so
    // the text must have been read from the picker on leaving, after the key press.
    QCOMPARE(textOf(f.control), QString("2024-02-01"));
}

QTEST_MAIN(tst_UIEdit)
#include "tst_uiedit.moc"
