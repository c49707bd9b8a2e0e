// Combo boxes: the arrow's part of the five-state strip for each look, placed in the right-most
// pixels inside the border, and the selected item's text left of the arrow.
#include "ControlFixture.h"
#include "UIComboBox.h"
#include "UIListItem.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

// The arrow is checked through the description handed to the image drawing, so no image file is
// needed. The text is checked by counting coloured pixels.
class tst_UIComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arrowPartForEachLook_data();
    void arrowPartForEachLook();
    void descriptionWithoutSourceDrawsNoArrow();
    void selectedTextBesideTheArrow();
    void typeAndKinds();
};

void tst_UIComboBox::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

// The strip of 100 × 20 holds five cells of 20, so each look starts 20 further right than the one
// before. In the look column, positive values are state bits, while -1 and -2 mark focus and
// disabled, which need calls of their own.
void tst_UIComboBox::arrowPartForEachLook_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("source");
    QTest::newRow("normal") << 0 << "0,0,20,20";
    QTest::newRow("hot") << int(UISTATE_HOT) << "20,0,40,20";
    // Pushed is combined with hot, as it is for a real press. That also makes the number larger
    // than UISTATE_HOT alone, which is how the test below picks its branch.
    QTest::newRow("pushed") << int(UISTATE_PUSHED | UISTATE_HOT) << "40,0,60,20";
    QTest::newRow("focused") << -1 << "60,0,80,20";
    QTest::newRow("disabled") << -2 << "80,0,100,20";
}

void tst_UIComboBox::arrowPartForEachLook()
{
    QFETCH(int, look);
    QFETCH(QString, source);
    Fixture<CComboBoxUI> f(RECT {10, 10, 130, 40});
    CComboBoxUI *combo = f.control;
    // The first paint gave the combo the focus (the first tab stop).
    f.m().SetFocusedControl(nullptr);
    // The fade value is there to show that the rest of the description survives when the source is
    // narrowed and a destination is added.
    combo->ApplyAttributeString(L"bordersize=\"2\" arrowimage=\"file='arrow.png' source='0,0,100,20' fade='200'\"");
    if (look == int(UISTATE_HOT)) {
        UIEvent enter;
        enter.Type = UIEVENT_MOUSEENTER;
        enter.ptMouse = POINT {20, 20};
        combo->HandleEvent(enter);
    } else if (look > int(UISTATE_HOT)) {
        UIEvent enter, press;
        enter.Type = UIEVENT_MOUSEENTER;
        enter.ptMouse = POINT {20, 20};
        combo->HandleEvent(enter);
        press.Type = UIEVENT_BUTTONDOWN;
        press.ptMouse = POINT {20, 20};
        // The press can also open the drop-down, which is why the test looks for a window to
        // destroy at its end.
        combo->HandleEvent(press);
    } else if (look == -1) {
        f.m().SetFocusedControl(combo);
    } else if (look == -2) {
        combo->SetEnabled(false);
    }
    DrawSpy spy;
    Canvas canvas(300, 200);
    combo->PaintStateImage(canvas.dc);
    // 120 × 30 with a border of 2: the arrow's 20 pixels end 2 pixels inside the right edge.
    QStringList drawn;
    for (const std::wstring &m : spy.modifiers())
        drawn << QString::fromStdWString(m);
    // The right edge is 120 - 2 = 118 and the left 118 - 20 = 98, with 2 to 28 in height. The
    // numbers count from the combo's own corner, although it sits at (10, 10) in the window.
    QCOMPARE(drawn, QStringList({"file='arrow.png' source='" + source + "' dest='98,2,118,28' fade='200'"}));
    // One fifth of the strip's width of 100.
    QCOMPARE(combo->GetArrowWidth(), 20);
    if (CComboWnd *open = combo->GetDropDown())
        DestroyWindow(open->GetWindowHandle());
}

// The cells are cut out of the source rectangle, so without one there is nothing to divide and no
// image is drawn. The attribute still reads back as it was given.
void tst_UIComboBox::descriptionWithoutSourceDrawsNoArrow()
{
    Fixture<CComboBoxUI> f(RECT {10, 10, 130, 40});
    f.control->SetAttribute(L"arrowimage", L"file='arrow.png'");
    DrawSpy spy;
    Canvas canvas(300, 200);
    f.control->PaintStateImage(canvas.dc);
    QVERIFY(spy.drawn.empty());
    QCOMPARE(std::wstring(f.control->GetArrowImage().GetData()), std::wstring(L"file='arrow.png'"));
}

void tst_UIComboBox::selectedTextBesideTheArrow()
{
    Fixture<CComboBoxUI> f(RECT {0, 0, 120, 30});
    CComboBoxUI *combo = f.control;
    f.m().SetFocusedControl(nullptr);
    // The normal and the selected item colour are both blue, so the count does not depend on which
    // of them the combo uses.
    combo->ApplyAttributeString(
        L"textpadding=\"4,0,4,0\" itemtextcolor=\"#FF0000FF\" itemselectedtextcolor=\"#FF0000FF\" "
        L"arrowimage=\"file='arrow.png' source='0,0,100,20'\"");
    auto *item = new CListLabelElementUI;
    // The text is made very wide so that it would run on beneath the arrow if it were not cut off.
    item->SetText(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    combo->AddChild(item);
    Canvas canvas(300, 200, qRgba(255, 255, 255, 255));
    combo->Paint(canvas.dc, RECT {0, 0, 120, 30});
    // An item alone shows nothing: its text appears only once it is selected.
    QCOMPARE(countNear(canvas, RECT {0, 0, 120, 30}, qRgb(0, 0, 255)), 0);
    QVERIFY(combo->SelectIndex(0));
    combo->Paint(canvas.dc, RECT {0, 0, 120, 30});
    // The text in the list settings' colour, from the padding up to the arrow's 20 pixels.
    QVERIFY(countNear(canvas, RECT {4, 0, 96, 30}, qRgb(0, 0, 255)) > 0);
    // The text ends at 120 - 20 for the arrow - 4 of right padding = 96.
    QCOMPARE(countNear(canvas, RECT {96, 0, 120, 30}, qRgb(0, 0, 255)), 0);
    // The left padding of 4 must stay free as well.
    QCOMPARE(countNear(canvas, RECT {0, 0, 4, 30}, qRgb(0, 0, 255)), 0);
}

void tst_UIComboBox::typeAndKinds()
{
    CComboBoxUI combo;
    QCOMPARE(std::wstring(combo.GetTypeName()), std::wstring(L"ComboBoxUI"));
    QVERIFY(combo.QueryKind(L"Combo") == &combo);
    // Other attributes are the combo's.
    combo.SetAttribute(L"textpadding", L"1,2,3,4");
    // The four numbers are left, top, right and bottom, so the third is the right padding.
    QCOMPARE(combo.GetTextPadding().right, 3L);
}

QTEST_MAIN(tst_UIComboBox)
#include "tst_uicombobox.moc"
