// Rich edits: their attributes, editing, selection, undo, Return and scrolling through the
// text services, the plain container they fall back to without the services, and how their
// child controls are clipped.
#include "ControlFixture.h"
#include "UIRichEdit.h"
#include "UIScrollBar.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>

using namespace skintest;

namespace {
QString textOf(const CRichEditUI *edit)
{
    return QString::fromWCharArray(edit->GetText().GetData());
}

// The handled flag starts false, so the caller reads true only when FilterMessage sets it. Passing
// null for the last argument drops the flag.
LRESULT filter(CRichEditUI *edit, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, bool *handled = nullptr)
{
    bool done = false;
    const LRESULT result = edit->FilterMessage(message, wParam, lParam, done);
    if (handled)
        *handled = done;
    return result;
}

// Sends one WM_CHAR per character with a repeat count of 1 and no key-down, straight to the
// control's filter. The control must hold the focus first, or the characters are ignored.
void type(CRichEditUI *edit, const wchar_t *text)
{
    for (const wchar_t *p = text; *p; ++p)
        filter(edit, WM_CHAR, WPARAM(*p), 1);
}
} // namespace

// Qt Test runs initTestCase first and then the slots in declared order. It pairs the _data slot
// with its test by name, so the two must be renamed together.
class tst_UIRichEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void attributes();
    void typingSelectionAndUndo();
    void keysOnlyWhileFocused();
    void returnGoesWhereTheControlWantsIt_data();
    void returnGoesWhereTheControlWantsIt();
    void tallTextShowsTheBarAndScrolls();
    void passwordShowsOneCharacterEach();
    void withoutTextServices();
    void childrenClipAsInAContainer();
};

void tst_UIRichEdit::initTestCase()
{
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIRichEdit::attributes()
{
    CRichEditUI edit;
    QCOMPARE(edit.GetWindowStyles(), DWORD(ES_MULTILINE));
    edit.ApplyAttributeString(L"autovscroll=\"true\" autohscroll=\"true\" wantreturn=\"false\" wanttab=\"false\" "
                              L"rich=\"false\" readonly=\"true\" password=\"true\" align=\"center\" "
                              L"textcolor=\"#FF112233\" multiline=\"false\"");
    // The comparison is exact: multiline="false" has to clear the initial ES_MULTILINE, and the
    // rich and want attributes must add no style bits.
    QCOMPARE(edit.GetWindowStyles(), DWORD(ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY | ES_PASSWORD | ES_CENTER));
    QVERIFY(!edit.IsRich());
    QVERIFY(edit.IsReadOnly());
    QVERIFY(!edit.IsWantTab());
    QCOMPARE(edit.GetTextColor(), DWORD(0xFF112233));
    edit.SetAttribute(L"align", L"right");
    // Masking both alignment bits shows that the new value replaces the old one. Had ES_CENTER (1)
    // stayed beside ES_RIGHT (2), the result would be 3.
    QCOMPARE(edit.GetWindowStyles() & (ES_CENTER | ES_RIGHT), DWORD(ES_RIGHT));
    edit.SetAttribute(L"vscrollbar", L"true");
    QVERIFY(edit.GetWindowStyles() & WS_VSCROLL);
    QVERIFY(edit.GetVerticalScrollBar());
    QCOMPARE(std::wstring(edit.GetTypeName()), std::wstring(L"RichEditUI"));
    QVERIFY(edit.QueryKind(L"RichEdit") == &edit);
    // The tab stop remains although the control is now read-only and does not want Tab.
    QCOMPARE(edit.GetBehaviourFlags(), UINT(UIFLAG_TABSTOP | UIFLAG_SETCURSOR));
}

void tst_UIRichEdit::typingSelectionAndUndo()
{
    Fixture<CRichEditUI> f(RECT {10, 10, 210, 110});
    CRichEditUI *edit = f.control;
    QVERIFY(edit->HasTextServices());
    f.m().SetFocusedControl(edit);
    edit->SetText(L"hello");
    QCOMPARE(textOf(edit), QString("hello"));
    QCOMPARE(edit->GetTextLength(), 5L);
    // At the end, typed on.
    edit->SetSel(-1, -1);
    type(edit, L" you");
    QCOMPARE(textOf(edit), QString("hello you"));
    // Backspace and a replaced selection.
    filter(edit, WM_CHAR, VK_BACK, 1);
    // The backspace left "hello yo". The end of the range is exclusive, so 0 to 5 selects "hello",
    // and the typed J replaces it.
    edit->SetSel(0, 5);
    type(edit, L"J");
    QCOMPARE(textOf(edit), QString("J yo"));
    // Undo takes the typing back; SetText starts a fresh history.
    LRESULT done = 0;
    QCOMPARE(edit->SendToTextServices(EM_UNDO, 0, 0, &done), S_OK);
    // Only a change is required, because how much typing one undo step takes back is up to the
    // text services.
    QVERIFY(textOf(edit) != QString("J yo"));
    edit->SetText(L"fresh");
    QCOMPARE(textOf(edit), QString("fresh"));
    // The mouse places the caret: a press at the far left, then a typed letter goes first.
    filter(edit, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(11, 12));
    // Releasing at the pressed point leaves an empty selection, so the letter is inserted and
    // replaces nothing.
    filter(edit, WM_LBUTTONUP, 0, pointParam(11, 12));
    type(edit, L">");
    QCOMPARE(textOf(edit), QString(">fresh"));
}

void tst_UIRichEdit::keysOnlyWhileFocused()
{
    Fixture<CRichEditUI> f(RECT {10, 10, 210, 110});
    CRichEditUI *edit = f.control;
    f.m().SetFocusedControl(nullptr);
    edit->SetText(L"abc");
    // Starts true so that the false checked below must have come from the filter.
    bool handled = true;
    filter(edit, WM_CHAR, L'x', 1, &handled);
    QVERIFY(!handled);
    QCOMPARE(textOf(edit), QString("abc"));
    f.m().SetFocusedControl(edit);
    filter(edit, WM_CHAR, L'x', 1, &handled);
    QVERIFY(handled);
    // Only the length is checked, 3 + 1, so the test does not depend on where SetText left the
    // caret.
    QCOMPARE(textOf(edit).size(), 4);
    // Tab stays with a focused rich edit that wants it, and moves the focus otherwise.
    QVERIFY(!f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0));
    QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(edit));
    edit->SetWantTab(false);
    // A true result means the manager used the key itself; the false above left it to the edit.
    QVERIFY(f.m().PreHandleMessage(WM_KEYDOWN, VK_TAB, 0));
}

void tst_UIRichEdit::returnGoesWhereTheControlWantsIt_data()
{
    QTest::addColumn<bool>("wantReturn");
    QTest::addColumn<bool>("wantCtrlReturn");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("notified");
    // In each of the first three rows the flag that does not apply is true, so a control that
    // consulted the wrong flag would fail the "not wanted" rows.
    QTest::newRow("wanted") << true << true << false << false;
    QTest::newRow("not wanted") << false << true << false << true;
    QTest::newRow("control, not wanted") << true << false << true << true;
    QTest::newRow("control, wanted") << true << true << true << false;
}

void tst_UIRichEdit::returnGoesWhereTheControlWantsIt()
{
    QFETCH(bool, wantReturn);
    QFETCH(bool, wantCtrlReturn);
    QFETCH(bool, control);
    QFETCH(bool, notified);
    Fixture<CRichEditUI> f(RECT {10, 10, 210, 110});
    CRichEditUI *edit = f.control;
    edit->SetWantReturn(wantReturn);
    edit->SetWantCtrlReturn(wantCtrlReturn);
    f.m().SetFocusedControl(edit);
    edit->SetText(L"ab");
    // The caret sits between the letters, so an inserted break shows up in the middle of the text.
    edit->SetSel(1, 1);
    if (control)
        platform::windows::injectKey(VK_CONTROL, true);
    filter(edit, WM_KEYDOWN, VK_RETURN, 1);
    // A real Return brings a key-down and then a character. The character is sent only where the
    // edit keeps a plain Return; it is what inserts the break.
    if (!notified && !control)
        filter(edit, WM_CHAR, VK_RETURN, 1);
    // Released before the checks, since a failing QCOMPARE leaves the function at once and the key
    // would stay down for the next row.
    if (control)
        platform::windows::injectKey(VK_CONTROL, false);
    pump();
    QCOMPARE(f.listener.types == std::vector<std::wstring>({L"return"}), notified);
    // The break reads back as a single \r. With Control held no character was sent, so the text
    // stays "ab" even when the edit wants the key.
    QCOMPARE(textOf(edit), QString(notified || control ? "ab" : "a\rb"));
}

void tst_UIRichEdit::tallTextShowsTheBarAndScrolls()
{
    // The bar's style reaches the services only when set before the control starts.
    Fixture<LoggingControl> f;
    auto *edit = new CRichEditUI;
    edit->SetAttribute(L"vscrollbar", L"true");
    edit->SetFixedOrigin(10, 110), edit->SetFixedWidth(200), edit->SetFixedHeight(60);
    f.root->Add(edit);
    QVERIFY(edit->HasTextServices());
    CScrollBarUI *bar = edit->GetVerticalScrollBar();
    QVERIFY(bar);
    QString many;
    // Thirty lines overflow the 60 pixel height as soon as a line is taller than 2 pixels,
    // whatever the font.
    for (int i = 0; i < 30; ++i)
        many += QString("line %1\n").arg(i);
    edit->SetText(reinterpret_cast<const wchar_t *>(many.toStdWString().c_str()));
    edit->SetBounds(RECT {10, 10, 210, 70});
    QVERIFY(bar->IsVisible());
    // The later comparisons rest on this: with a range of 0, top and bottom would be the same
    // value.
    QVERIFY(bar->GetRange() > 0);
    // The caret ends at the end of the new text, and the view with it.
    QCOMPARE(bar->GetValue(), bar->GetRange());
    edit->ScrollToTop();
    QCOMPARE(bar->GetValue(), 0);
    edit->ScrollLineDown();
    QVERIFY(bar->GetValue() > 0);
    edit->ScrollToBottom();
    QCOMPARE(bar->GetValue(), bar->GetRange());
    edit->ScrollToTop();
    QCOMPARE(bar->GetValue(), 0);
    // Short again: the bar goes.
    edit->SetText(L"short");
    edit->SetBounds(RECT {10, 10, 210, 70});
    QVERIFY(!bar->IsVisible());
}

void tst_UIRichEdit::passwordShowsOneCharacterEach()
{
    Fixture<LoggingControl> f;
    // The attributes go on before Add so the password style is there when the control starts. The
    // tops 40, 80 and 120 keep the 30 pixel high edits apart.
    auto add = [&](const wchar_t *attributes, const wchar_t *text, int top) {
        auto *edit = new CRichEditUI;
        edit->ApplyAttributeString(attributes);
        edit->SetFixedOrigin(0, top), edit->SetFixedWidth(100), edit->SetFixedHeight(30);
        f.root->Add(edit);
        edit->SetText(text);
        edit->SetBounds(RECT {0, top, 100, top + 30});
        return edit;
    };
    CRichEditUI *password = add(L"password=\"true\"", L"abc", 40);
    CRichEditUI *stars = add(L"", L"***", 80);
    CRichEditUI *plain = add(L"", L"abc", 120);
    QCOMPARE(textOf(password), QString("abc"));
    // Each edit is painted on a fresh canvas and cropped to its own bounds, so the images are all
    // 100 by 30 and comparable despite the different tops.
    auto paint = [](CRichEditUI *edit) {
        const RECT r = edit->GetBounds();
        Canvas canvas(300, 200, qRgba(255, 255, 255, 255));
        edit->Paint(canvas.dc, r);
        return canvas.image().copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    };
    QCOMPARE(paint(password), paint(stars));
    // Guards the comparison above, which would also pass if no text were drawn at all.
    QVERIFY(paint(password) != paint(plain));
}

void tst_UIRichEdit::withoutTextServices()
{
    platform::windows::setTextServicesAvailable(false);
    Fixture<CRichEditUI> f(RECT {10, 10, 210, 110});
    // Switched back on straight after the fixture is built, so that a failed check cannot leave
    // later tests without services. The edit already created stays without them.
    platform::windows::setTextServicesAvailable(true);
    CRichEditUI *edit = f.control;
    QVERIFY(!edit->HasTextServices());
    LRESULT result = 0;
    QCOMPARE(edit->SendToTextServices(WM_CHAR, L'x', 1, &result), S_FALSE);
    edit->SetText(L"kept");
    QCOMPARE(textOf(edit), QString());
    // With the focus set, only the lack of services can be what stops the letter.
    f.m().SetFocusedControl(edit);
    filter(edit, WM_CHAR, L'x', 1);
    QCOMPARE(textOf(edit), QString());
    // Painted as a container: its background colour, and nothing else.
    edit->SetBackColor(0xFF00C000);
    Canvas canvas(300, 200, qRgba(255, 255, 255, 255));
    edit->Paint(canvas.dc, RECT {0, 0, 300, 200});
    QCOMPARE(countNear(canvas, RECT {10, 10, 210, 110}, qRgb(0, 192, 0)), 200 * 100);
}

void tst_UIRichEdit::childrenClipAsInAContainer()
{
    // The edit covers (10, 10)-(210, 110) with an inset of 10: its text lies in (20, 20)-(200, 100).
    Fixture<CRichEditUI> f(RECT {10, 10, 210, 110});
    CRichEditUI *edit = f.control;
    edit->SetAttribute(L"inset", L"10,10,10,10");
    auto *inside = new CControlUI;
    inside->SetAttribute(L"bkcolor", L"#FF00C000");
    // Floating children are clipped to the whole control, not to its inset: one over the
    // inset's top-left corner shows there, one reaching past the right edge stops at it.
    auto *corner = new CControlUI;
    // Floating positions count from the edit's corner at (10, 10), so this child covers (10,
    // 10)-(70, 40).
    corner->ApplyAttributeString(L"float=\"true\" pos=\"0,0,60,30\" bkcolor=\"#FFFF0000\"");
    auto *beyond = new CControlUI;
    // This one would reach (190, 50)-(250, 80); the edit's right edge at 210 leaves 20 of its 60
    // columns.
    beyond->ApplyAttributeString(L"float=\"true\" pos=\"180,40,240,70\" bkcolor=\"#FF0000FF\"");
    QVERIFY(edit->AddChild(inside) && edit->AddChild(corner) && edit->AddChild(beyond));
    // Setting the same bounds again lays out the children just added. The one without a size fills
    // the area within the inset.
    edit->SetBounds(edit->GetBounds());
    QCOMPARE(rect(inside->GetBounds()), QRect(20, 20, 180, 80));

    Canvas canvas(300, 200, qRgba(255, 255, 255, 255));
    edit->Paint(canvas.dc, RECT {0, 0, 300, 200});
    // The full count also shows that the red child is painted over the green one where they
    // overlap, from (20, 20).
    QCOMPARE(countNear(canvas, RECT {10, 10, 70, 40}, qRgb(255, 0, 0)), 60 * 30);
    QCOMPARE(countNear(canvas, RECT {190, 50, 210, 80}, qRgb(0, 0, 255)), 20 * 30);
    QCOMPARE(countNear(canvas, RECT {210, 50, 250, 80}, qRgb(255, 255, 255)), 40 * 30);
    QCOMPARE(canvas.at(100, 60), qRgba(0, 192, 0, 255));

    // A repaint of the inset band alone brings back the floating child there, nothing else.
    Canvas band(300, 200, qRgba(255, 255, 255, 255));
    edit->Paint(band.dc, RECT {10, 10, 210, 20});
    QCOMPARE(countNear(band, RECT {10, 10, 70, 20}, qRgb(255, 0, 0)), 60 * 10);
    // The green child starts at y = 20, just below the repainted band, so these 90 rows must stay
    // white.
    QCOMPARE(countNear(band, RECT {10, 20, 210, 110}, qRgb(255, 255, 255)), 200 * 90);
}

QTEST_MAIN(tst_UIRichEdit)
#include "tst_uirichedit.moc"
