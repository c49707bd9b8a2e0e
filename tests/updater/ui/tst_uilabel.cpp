// Labels, progress bars and text controls: the align words, the measured height, default text
// colours taken at the first paint, effect text and its painting, the progress bar's image
// modifiers and range, shadow offsets, and the text control's links and measured wrap.
#include "ControlFixture.h"
#include "UILabel.h"
#include "UIProgress.h"
#include "UIText.h"
#include "WinGdi.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

// QtTest runs initTestCase first and then the other slots in the order declared here. A slot whose
// name ends in _data fills a table, and the slot with the same name without the ending runs once
// for each row, so the two names must stay in step.
class tst_UILabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void alignWords_data();
    void alignWords();
    void measuredHeightIsTheFontsPlusFour();
    void zeroTextColourTakesTheDefaultAtTheFirstPaint();
    void disabledTextUsesTheDisabledColour();
    void effectTextReplacesTheTextWithoutRepaint();
    void effectsDrawTextShadowAndOutline();
    void renderingHintOutOfRangeBecomesZero();
    void shadowOffset_data();
    void shadowOffset();
    void progressModifiers_data();
    void progressModifiers();
    void progressValueOutsideTheRangeIsIgnored();
    void progressRangeIsPutRightAtPaint();
    void clickOnTheThirdLinkSendsItsIndex();
    void leavingClearsTheLinkHighlight();
    void plainTextHasNoLinks();
    void textWrapsAtTheFixedWidth();
};

void tst_UILabel::initTestCase()
{
    // The sizes and pixel checks below are exact numbers, so the font and the screen are fixed
    // once, before the first test.
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UILabel::alignWords_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<uint>("style");
    // The last row shows the starting style: an unknown word changes nothing and leaves
    // DT_VCENTER. "center" adds to that style, while "left" and "right" also take DT_VCENTER away.
    QTest::newRow("center keeps the default vcenter") << "center" << uint(DT_VCENTER | DT_CENTER);
    QTest::newRow("vcenter also centres") << "vcenter" << uint(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    QTest::newRow("left vcenter still centres") << "left vcenter" << uint(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // DT_LEFT and DT_TOP are both zero in the Windows API, so left alignment can only show as the
    // absence of the other flags. "top" is told apart from "left" by DT_SINGLELINE alone.
    QTest::newRow("left") << "left" << uint(0);
    QTest::newRow("right") << "right" << uint(DT_RIGHT);
    QTest::newRow("right bottom") << "right bottom" << uint(DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    QTest::newRow("top") << "top" << uint(DT_SINGLELINE);
    QTest::newRow("unknown word") << "middle" << uint(DT_VCENTER);
}

void tst_UILabel::alignWords()
{
    QFETCH(QString, align);
    CLabelUI label;
    label.SetAttribute(L"align", align.toStdWString().c_str());
    QTEST(uint(label.GetTextStyle()), "style");
    label.SetAttribute(L"endellipsis", L"true");
    QVERIFY(label.GetTextStyle() & DT_END_ELLIPSIS);
    // The value is compared with its case. "TRUE" does not count as true, and it is not ignored
    // either: it clears the flag that "true" has just set.
    label.SetAttribute(L"endellipsis", L"TRUE");
    QVERIFY(!(label.GetTextStyle() & DT_END_ELLIPSIS));
}

void tst_UILabel::measuredHeightIsTheFontsPlusFour()
{
    Fixture<CLabelUI> f;
    f.m().SetBaseFont(L"Base", 16, false, false, false);
    f.control->SetFixedWidth(70);
    // A fixed height of zero asks for the measured one, here the font's 16 plus 4, which makes 20.
    // Any other fixed height, like the 9 below, is returned as it is. The fixed width of 70 wins
    // over the 500 offered.
    f.control->SetFixedHeight(0);
    const SIZE size = f.control->MeasureSize(SIZE {500, 500});
    QCOMPARE(size.cx, LONG(70));
    QCOMPARE(size.cy, LONG(20));
    f.control->SetFixedHeight(9);
    QCOMPARE(f.control->MeasureSize(SIZE {500, 500}).cy, LONG(9));
}

void tst_UILabel::zeroTextColourTakesTheDefaultAtTheFirstPaint()
{
    // This label has never been painted, so its colour is still zero, the mark for "not set".
    QCOMPARE(CLabelUI().GetTextColor(), DWORD(0));
    // The fixture's window has painted the label once.
    Fixture<CLabelUI> f;
    QCOMPARE(f.control->GetTextColor(), DWORD(0xFF000000));
    // The text is set only now because the pixel count further down needs glyphs to find.
    f.control->SetText(L"abc");
    Canvas c(100, 30, qRgb(255, 255, 255));
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QCOMPARE(f.control->GetDisabledTextColor(), f.m().DisabledTextColor());
    QVERIFY(countNear(c, RECT {0, 0, 100, 30}, qRgb(0, 0, 0)) > 0);
    // Kept for good: a later default does not change it.
    f.m().SetDefaultTextColor(0xFFFF0000);
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QCOMPARE(f.control->GetTextColor(), DWORD(0xFF000000));
}

void tst_UILabel::disabledTextUsesTheDisabledColour()
{
    Fixture<CLabelUI> f;
    // Colours are written as alpha, red, green, blue: the normal colour here is opaque blue and
    // the disabled one opaque red. Finding red and no blue at all shows that the disabled colour
    // replaces the normal one.
    f.control->ApplyAttributeString(
        LR"(text="abc" textcolor="#FF0000FF" disabledtextcolor="#FFFF0000" enabled="false")");
    Canvas c(100, 30, qRgb(255, 255, 255));
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QVERIFY(countNear(c, RECT {0, 0, 100, 30}, qRgb(255, 0, 0)) > 0);
    QCOMPARE(countNear(c, RECT {0, 0, 100, 30}, qRgb(0, 0, 255)), 0);
}

void tst_UILabel::effectTextReplacesTheTextWithoutRepaint()
{
    Fixture<CLabelUI> f;
    f.control->SetText(L"plain");
    f.control->SetAttribute(L"enabledeffect", L"true");
    // ValidateRect empties the window's update region. Without it a repaint left over from the
    // calls above would be taken for one asked by the next SetText.
    ValidateRect(f.hwnd(), nullptr);
    f.control->SetText(L"effect");
    QVERIFY(!f.repaintAsked());
    QCOMPARE(std::wstring(f.control->GetText()), std::wstring(L"effect"));
    // The label keeps two texts. While effects are on, SetText and GetText work on the effect text
    // only, so turning effects off brings "plain" back untouched.
    f.control->SetEffectEnabled(false);
    QCOMPARE(std::wstring(f.control->GetText()), std::wstring(L"plain"));
}

void tst_UILabel::effectsDrawTextShadowAndOutline()
{
    // Text, shadow and outline get pure red, blue and green, so that counting one colour tells
    // which of them was drawn. The shadow and outline colours are set in every case. Only the
    // enabling attribute in the case's extra string decides whether they appear.
    const wchar_t *common = LR"(enabledeffect="true" textcolor="#FFFF0000" transtext="255" transtext1="255" )"
                            LR"(textshadowcolora="#FF0000FF" transshadow="255" transshadow1="255" )"
                            LR"(strokecolor="#FF00FF00" textpadding="10,10,10,10")";
    struct Case
    {
        const wchar_t *extra;
        bool shadow, stroke;
    } cases[]
        = {{L"", false, false}, {LR"(enabledshadow="true")", true, false}, {LR"(enabledstroke="true")", false, true}};
    for (const Case &k : cases) {
        // A label without a window can be painted as long as it has bounds. A new one for each
        // case keeps an effect enabled by one case out of the next.
        CLabelUI label;
        label.ApplyAttributeString(common);
        label.ApplyAttributeString(k.extra);
        label.SetText(L"WW");
        label.SetBounds(RECT {0, 0, 120, 40});
        // Six pixels right and down.
        label.SetShadowOffset(6, -135);
        Canvas c(120, 40, qRgb(255, 255, 255));
        label.Paint(c.dc, RECT {0, 0, 120, 40});
        QVERIFY(countNear(c, RECT {0, 0, 120, 40}, qRgb(255, 0, 0)) > 0);
        QCOMPARE(countNear(c, RECT {0, 0, 120, 40}, qRgb(0, 0, 255)) > 0, k.shadow);
        QCOMPARE(countNear(c, RECT {0, 0, 120, 40}, qRgb(0, 255, 0)) > 0, k.stroke);
    }
}

void tst_UILabel::renderingHintOutOfRangeBecomesZero()
{
    CLabelUI label;
    label.SetAttribute(L"rhaa", L"4");
    QCOMPARE(label.GetRenderingHint(), 4);
    // Starting from 4 separates the possible outcomes: an ignored value would leave 4, but an
    // out-of-range one resets the hint to 0.
    label.SetAttribute(L"rhaa", L"6");
    QCOMPARE(label.GetRenderingHint(), 0);
}

void tst_UILabel::shadowOffset_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    // The angle only picks a direction for each axis, and the distance is not projected. At 45
    // degrees a distance of 2 gives -2 on both axes, not about -1.41. The multiples of 90 used
    // here leave one axis at zero.
    QTest::newRow("2,45 moves left and up") << "2,45" << -2.0f << -2.0f;
    QTest::newRow("2,-135 moves right and down") << "2,-135" << 2.0f << 2.0f;
    QTest::newRow("angle -180 keeps x") << "2,-180" << 0.0f << 2.0f;
    QTest::newRow("angle -90 keeps y") << "2,-90" << 2.0f << 0.0f;
    // One bad part drops the whole value: the valid distance of 2 is not kept either.
    QTest::newRow("angle out of range is ignored") << "2,181" << 0.0f << 0.0f;
}

void tst_UILabel::shadowOffset()
{
    QFETCH(QString, value);
    CLabelUI label;
    label.SetAttribute(L"shadowoffset", value.toStdWString().c_str());
    QTEST(label.GetShadowOffsetX(), "x");
    QTEST(label.GetShadowOffsetY(), "y");
}

void tst_UILabel::progressModifiers_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("modifier");
    // A value of 25 fills a quarter: 100 of the 400 pixels of width. With stretching off the
    // source rectangle is cut to the same size. Otherwise only the destination is given, and the
    // image is scaled into it.
    QTest::newRow("horizontal, cut") << R"(value="25" isstretchfore="false")" << QRect(0, 0, 400, 29)
                                     << "dest='0,0,100,29' source='0,0,100,29'";
    // A vertical bar grows from the bottom. A quarter of 200 is 50, so the filled part runs from
    // 150 to 200.
    QTest::newRow("vertical, stretched") << R"(value="25" hor="false")" << QRect(0, 0, 20, 200)
                                         << "dest='0,150,20,200'";
    // The bounds start at 10,10 but the destination starts at 0,0: the modifier is relative to the
    // control's own corner.
    QTest::newRow("full") << R"(value="100")" << QRect(10, 10, 50, 12) << "dest='0,0,50,12'";
}

void tst_UILabel::progressModifiers()
{
    QFETCH(QString, attributes);
    QFETCH(QRect, bounds);
    QFETCH(QString, modifier);
    DrawSpy spy;
    CProgressUI progress;
    progress.ApplyAttributeString((LR"(foreimage="file='fore.png'" )" + attributes.toStdWString()).c_str());
    // QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it. A
    // width of 400 gives right() = 399, hence the added one.
    progress.SetBounds(RECT {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1});
    Canvas c(500, 250);
    progress.Paint(c.dc, RECT {0, 0, 500, 250});
    QCOMPARE(spy.descriptions(), (std::vector<std::wstring> {L"file='fore.png'"}));
    QCOMPARE(QString::fromStdWString(spy.drawn[0].modifier), modifier);
    // No image file: the description is dropped and not tried again.
    progress.Paint(c.dc, RECT {0, 0, 500, 250});
    QCOMPARE(spy.drawn.size(), size_t(1));
}

void tst_UILabel::progressValueOutsideTheRangeIsIgnored()
{
    CProgressUI progress;
    QCOMPARE(progress.GetTextStyle(), UINT(DT_SINGLELINE | DT_CENTER));
    QCOMPARE(progress.GetFixedHeight(), 12);
    progress.SetValue(40);
    // A value outside the range is dropped, not clamped: 150 leaves 40 and does not become 100.
    // Both the range check and the last step below treat the maximum itself as valid.
    progress.SetValue(150);
    QCOMPARE(progress.GetValue(), 40);
    progress.SetValue(-1);
    QCOMPARE(progress.GetValue(), 40);
    progress.SetValue(100);
    QCOMPARE(progress.GetValue(), 100);
}

void tst_UILabel::progressRangeIsPutRightAtPaint()
{
    CProgressUI progress;
    // Setting both ends to zero makes an empty range, in which no filled fraction can be worked
    // out. The maximum becomes 1 by the time the paint is over, so it is read only after Paint.
    progress.SetMaxValue(0);
    progress.SetMinValue(0);
    progress.SetBounds(RECT {0, 0, 40, 12});
    Canvas c(40, 12);
    progress.Paint(c.dc, RECT {0, 0, 40, 12});
    QCOMPARE(progress.GetMaxValue(), 1);
    QCOMPARE(progress.GetValue(), 0);
}

void tst_UILabel::clickOnTheThirdLinkSendsItsIndex()
{
    Fixture<CTextUI> f(RECT {0, 0, 280, 30});
    f.control->ApplyAttributeString(LR"(showhtml="true" text="<a one>aa</a> <a two>bb</a> <a three>cc</a>")");
    // UpdateWindow delivers the pending WM_PAINT at once, with no message loop running here. The
    // text has therefore been laid out with its new markup before the link rectangles are read.
    UpdateWindow(f.hwnd());
    QCOMPARE(f.control->GetLinkCount(), 3);
    // The link's text is what stands after the "a" inside the tag, not the visible "cc". Indexes
    // start at zero, so 2 is the third link, and the same number arrives as the notification's
    // wParam.
    QCOMPARE(std::wstring(f.control->GetLinkText(2)), std::wstring(L"three"));
    QCOMPARE(f.control->GetBehaviourFlags(), UINT(UIFLAG_SETCURSOR));
    const RECT third = f.control->GetLinkRect(2);
    // One pixel in from the corner is surely inside the link. The press and the release both land
    // there and together give a single notification.
    f.send(WM_LBUTTONDOWN, third.left + 1, third.top + 1);
    f.send(WM_LBUTTONUP, third.left + 1, third.top + 1);
    QCOMPARE(f.listener.types, (std::vector<std::wstring> {L"link"}));
    QCOMPARE(f.listener.wParams, (std::vector<WPARAM> {2}));

    // A click beside the links sends nothing.
    f.send(WM_LBUTTONDOWN, 270, 25);
    f.send(WM_LBUTTONUP, 270, 25);
    QCOMPARE(f.listener.types.size(), size_t(1));
}

void tst_UILabel::leavingClearsTheLinkHighlight()
{
    Fixture<CTextUI> f(RECT {0, 0, 280, 30});
    f.control->ApplyAttributeString(LR"(showhtml="true" text="<a one>aa</a> <a two>bb</a>")");
    UpdateWindow(f.hwnd());
    const RECT second = f.control->GetLinkRect(1);
    f.send(WM_MOUSEMOVE, second.left + 1, second.top + 1);
    QCOMPARE(f.control->GetHoveredLink(), 1);
    // The hover above may have asked for a repaint of its own. Clearing it makes the check at the
    // end speak for the leave event alone.
    ValidateRect(f.hwnd(), nullptr);
    UIEvent leave;
    leave.Type = UIEVENT_MOUSELEAVE;
    f.control->HandleEvent(leave);
    QCOMPARE(f.control->GetHoveredLink(), -1);
    QVERIFY(f.repaintAsked());
}

void tst_UILabel::plainTextHasNoLinks()
{
    Fixture<CTextUI> f(RECT {0, 0, 280, 30});
    // Without showhtml the tags are ordinary characters.
    f.control->SetText(L"<a one>aa</a>");
    UpdateWindow(f.hwnd());
    f.send(WM_LBUTTONDOWN, 5, 5);
    f.send(WM_LBUTTONUP, 5, 5);
    QVERIFY(f.listener.types.empty());
    // The link count itself is not required to be zero. What matters is that no entry has an area
    // that a click could hit.
    for (int i = 0; i < f.control->GetLinkCount(); ++i)
        QVERIFY(CUIRect(f.control->GetLinkRect(i)).IsNull());
}

void tst_UILabel::textWrapsAtTheFixedWidth()
{
    Fixture<CTextUI> f(RECT {0, 0, 200, 0});
    f.m().SetBaseFont(L"Base", 10, false, false, false);
    f.control->SetFixedHeight(0);
    // Ten-pixel cells advance 5: 40 words of 3 letters and a blank take 20 pixels each.
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += L"abc ";
    f.control->SetText(text.c_str());
    // The width offered is only 100, yet the result must be above 100 and at most 200: the text
    // wraps at the control's own width and not at the one offered.
    const SIZE size = f.control->MeasureSize(SIZE {100, 0});
    QVERIFY2(size.cx <= 200 && size.cx > 100, qPrintable(QString::number(size.cx)));
    // 196 pixels hold 9 words a line (180); 40 words take 5 lines of 10 pixels.
    QCOMPARE(size.cy, LONG(50));
}

// This main creates a QCoreApplication, so tests added here cannot use Qt classes that need a GUI
// application. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_UILabel)
#include "tst_uilabel.moc"
