// The control base: the shared skin attributes and attribute strings, repaint and layout
// requests that only real changes make, focus on hiding, inverted bounds, events climbing to
// the root, and the five painting steps with the border cases, probed by pixel.
#include "DrawFixture.h"
#include "SkinFixture.h"
#include "WinGdi.h"
#include "WindowSetup.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace skintest;

namespace {
// A window of 200 × 100 whose root box holds one control at (10, 10, 60, 40), painted once.
struct Fixture
{
    // The window is declared first, so its manager exists before the controls are built. Root goes
    // to the manager in the constructor, and this struct never deletes it itself.
    SkinWindow window;
    Box *root = new Box(L"root");
    LoggingControl *control;

    Fixture()
    {
        // A popup style without a frame leaves the whole 200 × 100 as client area, and the window
        // is visible at once, so that there is something to paint.
        window.Create(nullptr, L"control", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100);
        control = root->Add(new LoggingControl(L"c"));
        control->Place(10, 10, 60, 40);
        window.manager.SetRootControl(root);
        // UpdateWindow runs the pending paint directly instead of through the message queue, and
        // ValidateRect then drops whatever is still marked. A later repaintAsked() therefore
        // answers only for what the test did after this point.
        UpdateWindow(hwnd());
        ValidateRect(hwnd(), nullptr);
    }
    ~Fixture() { DestroyWindow(hwnd()); }
    HWND hwnd() { return window.GetWindowHandle(); }
    // True while some part of the window waits for painting. Asking does not clear the region, so
    // a test that wants to look at a second change must call ValidateRect in between.
    bool repaintAsked()
    {
        RECT r {};
        return GetUpdateRect(hwnd(), &r, FALSE);
    }
};

// Logs the order of the painting steps.
class StepControl : public CControlUI
{
public:
    // The overrides below do not call the base versions, so these steps draw nothing and leave
    // only their names in call order. The list is never cleared; a test must check that it is
    // empty before the paint that is meant to fill it.
    std::vector<std::string> steps;
    void PaintBackColor(HDC) override { steps.push_back("back colour"); }
    void PaintBackImage(HDC) override { steps.push_back("back image"); }
    void PaintStateImage(HDC) override { steps.push_back("state image"); }
    void PaintText(HDC) override { steps.push_back("text"); }
    void PaintBorder(HDC) override { steps.push_back("border"); }
};

} // namespace

// Qt Test runs initTestCase first and then the tests in the order declared; a slot ending in _data
// supplies the rows for the test of the same name. Each test builds its own controls, so apart
// from the setup in initTestCase none depends on an earlier one.
class tst_UIControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void attributes_data();
    void attributes();
    void attributeStringStopsAtTheFirstMalformedPair_data();
    void attributeStringStopsAtTheFirstMalformedPair();
    void unchangedTextOrImageAsksNoRepaint();
    void hidingTheFocusedControlLeavesNoFocus();
    void sizeLimitsIgnoreHeldAndNegativeValues_data();
    void sizeLimitsIgnoreHeldAndNegativeValues();
    void invertedBoundsBecomeEmpty();
    void unhandledEventsClimbToTheRoot_data();
    void unhandledEventsClimbToTheRoot();
    void paintingStepsRunInOrderInsideTheDirtyRectangle();
    void backColours_data();
    void backColours();
    void borders_data();
    void borders();
    void failingBackImageIsNotTriedAgain();
};

void tst_UIControl::initTestCase()
{
    // Set before any control or window is made, and not changed back in this class, so the font
    // choice and the 1024 × 768 screen hold for all the tests.
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIControl::attributes_data()
{
    QTest::addColumn<QString>("attributes");
    // Each row compares one string holding all the values, so a row also shows that its attributes
    // left the other values at 0.
    QTest::addColumn<QString>("expected");
    // expected: origin x, y, fixed width, height, border size, side sizes l t r b, colours.
    QTest::newRow("pos with a negative left counts from the right") << R"(pos="-50,10,-10,30")"
                                                                    << "-10 10 40 20 | 0 | 0 0 0 0 | 0 0";
    // The side size comes first on purpose: only then is there something for the later uniform
    // size to clear, and the left side reads 0 instead of 3.
    QTest::newRow("bordersize without comma is uniform and clears sides") << R"(leftbordersize="3" bordersize="2")"
                                                                          << "0 0 0 0 | 2 | 0 0 0 0 | 0 0";
    // The reverse order: the uniform 5 is set first and must survive the comma form, which fills
    // left, top, right and bottom with 0, 1, 0, 1.
    QTest::newRow("bordersize with commas sets only sides") << R"(bordersize="5" bordersize="0,1,0,1")"
                                                            << "0 0 0 0 | 5 | 0 1 0 1 | 0 0";
    // The alpha byte is the leading pair and is kept as written: 80 stays 80 and is not raised to
    // ff.
    QTest::newRow("colours skip one hash, back colour also blanks")
        << R"(bkcolor="  #FF102030" bordercolor="#80FFFFFF")"
        << "0 0 0 0 | 0 | 0 0 0 0 | ff102030 80ffffff";
    QTest::newRow("bkcolor1 is bkcolor") << R"(bkcolor1="FF00FF00")"
                                         << "0 0 0 0 | 0 | 0 0 0 0 | ff00ff00 0";
    QTest::newRow("numbers stop at a non-digit; none read as 0") << R"(width="12px" height="x")"
                                                                 << "0 0 12 0 | 0 | 0 0 0 0 | 0 0";
    // The valid 30 comes first, so an ignored -4 can be told from one that is stored or that
    // resets the width to 0.
    QTest::newRow("negative sizes are ignored") << R"(width="30" width="-4")"
                                                << "0 0 30 0 | 0 | 0 0 0 0 | 0 0";
}

void tst_UIControl::attributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    CControlUI c;
    // The temporary wide string lives until the end of this statement, so the pointer is valid for
    // the call and not after it.
    c.ApplyAttributeString(attributes.toStdWString().c_str());
    const RECT sides = c.GetBorderSizes();
    // Each arg() fills the lowest numbered marker still left, so the calls must stay in the order
    // of the markers. Colours are printed in base 16, lower case and without leading zeros: an
    // unset colour gives "0", not eight digits.
    const QString actual = QString("%1 %2 %3 %4 | %5 | %6 %7 %8 %9 | %10 %11")
                               .arg(c.GetFixedOrigin().x)
                               .arg(c.GetFixedOrigin().y)
                               .arg(c.GetFixedWidth())
                               .arg(c.GetFixedHeight())
                               .arg(c.GetBorderSize())
                               .arg(sides.left)
                               .arg(sides.top)
                               .arg(sides.right)
                               .arg(sides.bottom)
                               .arg(c.GetBackColor(), 0, 16)
                               .arg(c.GetBorderColor(), 0, 16);
    QCOMPARE(actual, expected);
}

void tst_UIControl::attributeStringStopsAtTheFirstMalformedPair_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("userdata");
    // One blank separates two pairs, so the second one becomes part of the next name. " tooltip"
    // is then an unknown name and is skipped, which leaves the tool tip empty, while userdata
    // after it is read normally.
    QTest::newRow("two blanks make a name with a blank; later pairs still apply")
        << R"(name="a"  tooltip="t" userdata="u")"
        << "a"
        << ""
        << "u";
    QTest::newRow("tool tip line breaks") << R"(tooltip="a<n>b")"
                                          << ""
                                          << "a\r\nb"
                                          << "";
    // Stopping drops the rest of the string but keeps what was applied before: name is "a", and
    // even the well-formed userdata behind the fault stays empty.
    QTest::newRow("no quote after the equals sign stops") << R"(name="a" tooltip=t userdata="u")"
                                                          << "a"
                                                          << ""
                                                          << "";
    // The value is dropped as a whole; it is not taken as running to the end of the string, which
    // would give "t".
    QTest::newRow("an unclosed value stops") << R"(name="a" tooltip="t)"
                                             << "a"
                                             << ""
                                             << "";
    // The pair before the comma is already applied when the missing blank is noticed, so name
    // holds "a" and only userdata is lost.
    QTest::newRow("no blank after a value stops") << R"(name="a",userdata="u")"
                                                  << "a"
                                                  << ""
                                                  << "";
    // An unknown name is no malformed pair: its value is read past and parsing goes on to
    // name="b".
    QTest::newRow("unknown names are ignored") << R"(colour="red" name="b")"
                                               << "b"
                                               << ""
                                               << "";
}

void tst_UIControl::attributeStringStopsAtTheFirstMalformedPair()
{
    QFETCH(QString, attributes);
    CControlUI c;
    // The control returns itself for the strings that stop early too, so the result reports no
    // parsing error.
    QCOMPARE(c.ApplyAttributeString(attributes.toStdWString().c_str()), &c);
    // QTEST compares with the named column of the current row, which is why the expected values
    // are not fetched above.
    QTEST(QString::fromWCharArray(c.GetName()), "name");
    QTEST(QString::fromWCharArray(c.GetToolTip()), "tooltip");
    QTEST(QString::fromWCharArray(c.GetUserData()), "userdata");
}

void tst_UIControl::unchangedTextOrImageAsksNoRepaint()
{
    Fixture f;
    f.control->SetText(L"same");
    f.control->SetBackImage(L"file='a.png'");
    // Shows that real changes do ask for a repaint; without it the negative check below could pass
    // for a control that never asks.
    QVERIFY(f.repaintAsked());
    ValidateRect(f.hwnd(), nullptr);
    f.control->SetText(L"same");
    f.control->SetBackImage(L"file='a.png'");
    // 0 is the colour an untouched control holds, so this too changes nothing.
    f.control->SetBackColor(0);
    QVERIFY(!f.repaintAsked());
    // Differs from the held text only in case, so the comparison with the old text must be
    // case-sensitive.
    f.control->SetText(L"Same");
    QVERIFY(f.repaintAsked());
}

void tst_UIControl::hidingTheFocusedControlLeavesNoFocus()
{
    Fixture f;
    f.control->SetFocus();
    QCOMPARE(f.window.manager.GetFocusedControl(), f.control);
    QVERIFY(f.control->IsFocused());
    // The fixture's first paint has settled the layout. This must hold here, or the pending layout
    // found after hiding would prove nothing.
    QVERIFY(!f.root->IsLayoutPending());
    f.control->SetVisible(false);
    QVERIFY(!f.control->IsFocused());
    QCOMPARE(f.window.manager.GetFocusedControl(), static_cast<CControlUI *>(nullptr));
    QVERIFY(f.root->IsLayoutPending());

    // Showing a control whose parent hides it changes nothing that is seen: no layout.
    f.root->SetBounds(f.root->GetBounds());
    // The SetBounds above passes the bounds root already has; it is there to settle the layout
    // that hiding left pending, which the last check would otherwise still see. The inherited flag
    // must be off before the control's own flag goes on, so that the control stays unseen
    // throughout.
    f.control->SetInheritedVisible(false);
    f.control->SetVisible(true);
    QVERIFY(!f.root->IsLayoutPending());
}

void tst_UIControl::sizeLimitsIgnoreHeldAndNegativeValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("layout");
    // 0 is the minimum width a new control holds, so this row sets the value already there.
    QTest::newRow("held value") << 0 << false;
    QTest::newRow("negative") << -5 << false;
    QTest::newRow("new value") << 8 << true;
}

void tst_UIControl::sizeLimitsIgnoreHeldAndNegativeValues()
{
    QFETCH(int, value);
    QFETCH(bool, layout);
    Fixture f;
    QVERIFY(!f.root->IsLayoutPending());
    f.control->SetMinWidth(value);
    // The limit is set on the child but the request is read at the root, whose layout has to give
    // the child its place. A refused value must leave both untouched: after -5 the width is still
    // 0 and no layout is pending.
    QCOMPARE(f.root->IsLayoutPending(), layout);
    QCOMPARE(f.control->GetMinWidth(), layout ? value : 0);
}

void tst_UIControl::invertedBoundsBecomeEmpty()
{
    CControlUI c;
    // Right 10 lies before left 50 and bottom 20 above top 40. Left and top win and the other two
    // are pulled up to them, giving 50, 40, 50, 40; the edges are not swapped.
    c.SetBounds(RECT {50, 40, 10, 20});
    const RECT b = c.GetBounds();
    QCOMPARE(b.left, LONG(50));
    QCOMPARE(b.right, LONG(50));
    QCOMPARE(b.top, LONG(40));
    QCOMPARE(b.bottom, LONG(40));
}

void tst_UIControl::unhandledEventsClimbToTheRoot_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("climbs");
    QTest::newRow("button down") << int(UIEVENT_BUTTONDOWN) << true;
    QTest::newRow("key down") << int(UIEVENT_KEYDOWN) << true;
    QTest::newRow("context menu without menu") << int(UIEVENT_CONTEXTMENU) << true;
    QTest::newRow("set focus") << int(UIEVENT_SETFOCUS) << false;
    QTest::newRow("set cursor") << int(UIEVENT_SETCURSOR) << false;
    QTest::newRow("timer") << int(UIEVENT_TIMER) << false;
}

void tst_UIControl::unhandledEventsClimbToTheRoot()
{
    QFETCH(int, type);
    QFETCH(bool, climbs);
    Fixture f;
    // Gives a chain of three: leaf, middle, root. The boxes need no layout, since the event is
    // dispatched to the leaf directly and not found by position.
    Box *middle = f.root->Add(new Box(L"middle"));
    LoggingControl *leaf = middle->Add(new LoggingControl(L"leaf"));
    UIEvent event;
    event.Type = type;
    event.pSender = leaf;
    leaf->DispatchEvent(event);
    // Exact counts also catch a double delivery: a button down must give 1, 1, 1 from leaf to
    // root, a timer 1, 0, 0.
    QCOMPARE(leaf->count(type), 1);
    QCOMPARE(middle->count(type), climbs ? 1 : 0);
    QCOMPARE(f.root->count(type), climbs ? 1 : 0);
}

void tst_UIControl::paintingStepsRunInOrderInsideTheDirtyRectangle()
{
    StepControl c;
    c.SetBounds(RECT {10, 10, 30, 30});
    Canvas canvas(40, 40);
    // The control ends at x = 30, where this dirty rectangle begins. The right edge is exclusive,
    // so the two only touch, and not one step may run.
    c.Paint(canvas.dc, RECT {30, 0, 40, 40});
    QVERIFY(c.steps.empty());
    c.Paint(canvas.dc, RECT {0, 0, 20, 20});
    // The parentheses around the vector keep the commas inside the braces from splitting the
    // macro's arguments.
    QCOMPARE(c.steps, (std::vector<std::string> {"back colour", "back image", "state image", "text", "border"}));

    // Only the part inside the dirty rectangle is filled.
    CControlUI fill;
    fill.SetBounds(RECT {10, 10, 30, 30});
    fill.SetBackColor(0xFFFF0000);
    fill.Paint(canvas.dc, RECT {0, 0, 20, 20});
    // (15, 15) lies in both the control and the dirty rectangle; (25, 25) lies in the control but
    // beyond the dirty edge at 20, so it keeps the black of the canvas. The canvas can be reused
    // because StepControl drew nothing on it.
    QCOMPARE(canvas.at(15, 15), qRgb(255, 0, 0));
    QCOMPARE(canvas.at(25, 25), qRgb(0, 0, 0));

    // Rounded corners keep the fill off the corner pixels.
    Canvas round(40, 40);
    // Needs the fresh canvas: the square fill above has already turned (10, 10) red on the first
    // one.
    fill.SetBorderRound(10, 10);
    fill.Paint(round.dc, RECT {0, 0, 40, 40});
    QCOMPARE(round.at(10, 10), qRgb(0, 0, 0));
    QCOMPARE(round.at(20, 20), qRgb(255, 0, 0));
}

void tst_UIControl::backColours_data()
{
    QTest::addColumn<DWORD>("first");
    QTest::addColumn<DWORD>("second");
    QTest::addColumn<DWORD>("third");
    QTest::addColumn<QRgb>("top");
    QTest::addColumn<QRgb>("bottom");
    // Colour 0 means no colour: nothing is filled and the canvas stays black. In the other rows a
    // 0 likewise marks the second or third colour as unused.
    QTest::newRow("none") << DWORD(0) << DWORD(0) << DWORD(0) << qRgb(0, 0, 0) << qRgb(0, 0, 0);
    QTest::newRow("one opaque colour") << DWORD(0xFF00FF00) << DWORD(0) << DWORD(0) << qRgb(0, 255, 0)
                                       << qRgb(0, 255, 0);
    QTest::newRow("two colours run top to bottom")
        << DWORD(0xFFFF0000) << DWORD(0xFF0000FF) << DWORD(0) << qRgb(255, 0, 0) << qRgb(0, 0, 255);
    QTest::newRow("three colours: the second in the middle")
        << DWORD(0xFFFF0000) << DWORD(0xFF00FF00) << DWORD(0xFF0000FF) << qRgb(255, 0, 0) << qRgb(0, 0, 255);
}

void tst_UIControl::backColours()
{
    QFETCH(DWORD, first);
    QFETCH(DWORD, second);
    QFETCH(DWORD, third);
    CControlUI c;
    c.SetBounds(RECT {0, 0, 32, 64});
    c.SetBackColor(first);
    c.SetBackColor2(second);
    c.SetBackColor3(third);
    Canvas canvas(32, 64);
    c.Paint(canvas.dc, RECT {0, 0, 32, 64});
    // Gradients are drawn in bands, so the ends come near their colours.
    auto near = [](QRgb a, QRgb b) {
        // Allows a difference of up to 39 in each channel; alpha is not compared.
        return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
    };
    QFETCH(QRgb, top);
    QFETCH(QRgb, bottom);
    // With a height of 64, rows 0 and 63 are the first and the last of the gradient; the hex
    // colour found is printed on failure.
    QVERIFY2(near(canvas.at(16, 0), top), qPrintable(QString::number(canvas.at(16, 0), 16)));
    QVERIFY2(near(canvas.at(16, 63), bottom), qPrintable(QString::number(canvas.at(16, 63), 16)));
    // Row 32 is half of 64, where the second colour should be strongest. Were it skipped, red to
    // blue would give about half of each here and hardly any green, so the ends alone could not
    // show the fault.
    if (third != 0) {
        const QRgb middle = canvas.at(16, 32);
        QVERIFY2(
            qGreen(middle) > 200 && qRed(middle) < 60 && qBlue(middle) < 60, qPrintable(QString::number(middle, 16)));
    }
}

void tst_UIControl::borders_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("focused");
    // Probed pixels: left edge, top edge, inside, bottom edge.
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("top");
    QTest::addColumn<QRgb>("inside");
    QTest::addColumn<QRgb>("bottom");
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    // The border colour stays 0, so the size of 2 alone draws nothing.
    QTest::newRow("no colour: nothing") << R"(bordersize="2")" << false << black << black << black << black;
    QTest::newRow("uniform frame") << R"(bordersize="2" bordercolor="#FFFF0000")" << false << red << red << black
                                   << red;
    QTest::newRow("focus colour when focused")
        << R"(bordersize="2" bordercolor="#FFFF0000" focusbordercolor="#FF0000FF")" << true << blue << blue << black
        << blue;
    QTest::newRow("focus colour unused when not focused")
        << R"(bordersize="2" bordercolor="#FFFF0000" focusbordercolor="#FF0000FF")" << false << red << red << black
        << red;
    // The four sizes are left, top, right, bottom, so only the top has width. The left probe at
    // (0, 10) lies well below that band of 2 pixels and stays black.
    QTest::newRow("sides only where wide")
        << R"(bordersize="0,2,0,0" bordercolor="#FFFF0000")" << false << black << red << black << black;
}

void tst_UIControl::borders()
{
    QFETCH(QString, attributes);
    QFETCH(bool, focused);
    LoggingControl c;
    c.ApplyAttributeString(attributes.toStdWString().c_str());
    c.SetBounds(RECT {0, 0, 20, 20});
    // This control has no window or manager to give it the focus, so the event is handed to it
    // directly.
    if (focused) {
        UIEvent focus;
        focus.Type = UIEVENT_SETFOCUS;
        c.HandleEvent(focus);
    }
    Canvas canvas(24, 24);
    c.Paint(canvas.dc, RECT {0, 0, 24, 24});
    // The control covers 0 to 19 in both directions, so row 19 is its last one and belongs to the
    // bottom border, while (10, 10) is clear of a frame 2 pixels wide.
    QTEST(canvas.at(0, 10), "left");
    QTEST(canvas.at(10, 0), "top");
    QTEST(canvas.at(10, 10), "inside");
    QTEST(canvas.at(10, 19), "bottom");
}

void tst_UIControl::failingBackImageIsNotTriedAgain()
{
    // Must exist before the first paint, so that it sees both attempts.
    DrawSpy spy;
    CControlUI c;
    c.SetBounds(RECT {0, 0, 10, 10});
    c.SetBackImage(L"file='missing.png'");
    Canvas canvas(10, 10);
    c.Paint(canvas.dc, RECT {0, 0, 10, 10});
    c.Paint(canvas.dc, RECT {0, 0, 10, 10});
    // Two paints but one recorded attempt: the failure empties the stored image, so the second
    // paint finds nothing to draw.
    QCOMPARE(spy.descriptions(), (std::vector<std::wstring> {L"file='missing.png'"}));
    QVERIFY(c.GetBackImage().IsEmpty());
}

// An application object without GUI is enough, since the window comes from the Windows calls and
// not from Qt. The moc include has to follow because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(tst_UIControl)
#include "tst_uicontrol.moc"
