// Buttons, options and check boxes: press and release inside and outside, the click keys, the
// image and text colour chosen for each look, toggling, group exclusivity and its notifications,
// the selected background colour, leaving a group, and empty text.
#include "ControlFixture.h"
#include "UIButton.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
using Names = std::vector<std::wstring>;
} // namespace

// Each test builds its own fixture, so control state, focus and recorded notifications never carry
// over from one test to the next. Only the font and screen settings of initTestCase are shared.
// QtTest runs a slot ending in _data first and then calls the slot of the same name once for each
// row.
class tst_UIButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pressAndReleaseInsideAndOutside();
    void clickKeys_data();
    void clickKeys();
    void disablingClearsTheState();
    void stateImages_data();
    void stateImages();
    void textColourFollowsTheLook();
    void optionWithoutGroupToggles();
    void groupIsExclusiveWithOneSelectChanged();
    void selectedBackColourPaintsNoForeImage();
    void emptiedGroupLeavesTheList();
    void selectedTextColourLastsOnePaint();
    void kindsAndTypeNames();
};

void tst_UIButton::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

// The button covers x 10 to 110 and y 10 to 40, so (20, 20) and (30, 30) lie inside it, while
// (200, 20) is past its right edge.
void tst_UIButton::pressAndReleaseInsideAndOutside()
{
    Fixture<CButtonUI> f(RECT {10, 10, 110, 40});
    CButtonUI *b = f.control;
    deliver(b, UIEVENT_BUTTONDOWN, 20, 20);
    // Both bits are masked and compared together, so the check fails if either of them is missing.
    QCOMPARE(b->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED), UINT(UISTATE_PUSHED | UISTATE_CAPTURED));
    deliver(b, UIEVENT_MOUSEMOVE, 200, 20);
    // Leaving with the button held drops only the pushed look. The press is still pending, which
    // is why moving back in can push the button again further down.
    QVERIFY(!(b->GetState() & UISTATE_PUSHED));
    deliver(b, UIEVENT_BUTTONUP, 200, 20);
    // A release outside cancels the press: nothing is sent, and the capture must still end, or
    // later mouse input would stay tied to this button.
    QVERIFY(f.listener.types.empty());
    QCOMPARE(b->GetState() & UISTATE_CAPTURED, UINT(0));

    // Back inside before the release: pushed again, and the release clicks.
    deliver(b, UIEVENT_BUTTONDOWN, 20, 20);
    deliver(b, UIEVENT_MOUSEMOVE, 200, 20);
    deliver(b, UIEVENT_MOUSEMOVE, 30, 30);
    QVERIFY(b->GetState() & UISTATE_PUSHED);
    deliver(b, UIEVENT_BUTTONUP, 30, 30);
    // One click in all. The cancelled press above and the trip out and back in add none.
    QCOMPARE(f.listener.types, Names({L"click"}));
    QCOMPARE(b->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED), UINT(0));

    // A release without a press, and a press outside, do nothing.
    deliver(b, UIEVENT_BUTTONUP, 30, 30);
    // (5, 5) is above and to the left of the corner at (10, 10), so this press misses the button.
    deliver(b, UIEVENT_BUTTONDOWN, 5, 5);
    QCOMPARE(b->GetState() & UISTATE_CAPTURED, UINT(0));
    // The list was never cleared, so its size of 1 is the click recorded above.
    QCOMPARE(f.listener.types.size(), size_t(1));
}

void tst_UIButton::clickKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("space") << int(VK_SPACE) << true << true << true;
    QTest::newRow("return") << int(VK_RETURN) << true << true << true;
    // A letter stands for the keys that must not click, with every other condition for a click
    // met.
    QTest::newRow("other key") << int('A') << true << true << false;
    // Space clicks in the first row, so the keyboard setting alone makes the difference here. The
    // next row does the same with Return and the enabled setting.
    QTest::newRow("keyboard off") << int(VK_SPACE) << false << true << false;
    QTest::newRow("disabled") << int(VK_RETURN) << true << false << false;
}

// Both settings are applied before the key arrives. The complete list of notifications is
// compared, so a key that clicked twice would fail as well as one that did not click.
void tst_UIButton::clickKeys()
{
    QFETCH(int, key);
    QFETCH(bool, keyboard);
    QFETCH(bool, enabled);
    QFETCH(bool, clicks);
    Fixture<CButtonUI> f;
    f.control->SetKeyboardEnabled(keyboard);
    f.control->SetEnabled(enabled);
    deliver(f.control, UIEVENT_KEYDOWN, 0, 0, wchar_t(key));
    QCOMPARE(f.listener.types, clicks ? Names({L"click"}) : Names());
    // The tab stop depends on the keyboard setting alone: in the "disabled" row the button keeps
    // it.
    QCOMPARE(bool(f.control->GetBehaviourFlags() & UIFLAG_TABSTOP), keyboard);
    // The cursor flag depends on the enabled setting alone: in the "keyboard off" row it stays
    // set.
    QCOMPARE(bool(f.control->GetBehaviourFlags() & UIFLAG_SETCURSOR), enabled);
}

void tst_UIButton::disablingClearsTheState()
{
    Fixture<CButtonUI> f;
    // Hover and press come first so that disabling has hot, pushed and captured bits to clear.
    deliver(f.control, UIEVENT_MOUSEENTER, 5, 5);
    deliver(f.control, UIEVENT_BUTTONDOWN, 5, 5);
    f.control->SetEnabled(false);
    // The entire state word is compared with 0, so no bit at all may survive.
    QCOMPARE(f.control->GetState(), UINT(0));
    // A disabled button takes no hover.
    deliver(f.control, UIEVENT_MOUSEENTER, 5, 5);
    QCOMPARE(f.control->GetState(), UINT(0));

    Fixture<COptionUI> o;
    deliver(o.control, UIEVENT_MOUSEENTER, 5, 5);
    o.control->SetSelected(true);
    o.control->SetEnabled(false);
    // Selection is a value the user chose and not a trace of the mouse, so it outlives disabling
    // while the hover does not.
    QCOMPARE(o.control->GetState(), UINT(UISTATE_SELECTED));
}

// The look column is a list of words that stateImages searches for, and drawn holds the image
// descriptions in painting order: the image of the state first, the fore image on top of it.
void tst_UIButton::stateImages_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("look");
    QTest::addColumn<QStringList>("drawn");
    // The string ends in a space so that a row can append further attributes, as the one with the
    // hot fore image does.
    const QString all = R"(normalimage="n" hotimage="h" pushedimage="p" focusedimage="f" disabledimage="d" )"
                        R"(foreimage="fore" )";
    QTest::newRow("normal") << all << "" << QStringList {"n", "fore"};
    QTest::newRow("focused") << all << "focused" << QStringList {"f", "fore"};
    QTest::newRow("hot beats focused") << all << "hot focused" << QStringList {"h", "fore"};
    QTest::newRow("pushed beats hot") << all << "hot pushed" << QStringList {"p", "fore"};
    QTest::newRow("hot with hot fore image") << all + R"(hotforeimage="hf")"
                                             << "hot" << QStringList {"h", "hf"};
    QTest::newRow("hot without hot fore image") << all << "hot" << QStringList {"h", "fore"};
    QTest::newRow("disabled beats pushed") << all << "pushed disabled" << QStringList {"d", "fore"};
    // The press comes without a hover and no pushed image is given, so the normal image stands in.
    QTest::newRow("no pushed image") << R"(normalimage="n")"
                                     << "pushed" << QStringList {"n"};
    // With a hot colour but no hot image, the colour takes the place of both the normal and the
    // fore image, so nothing is drawn as an image.
    QTest::newRow("hot colour only") << R"(normalimage="n" foreimage="fore" hotbkcolor="#FF00FF00")"
                                     << "hot" << QStringList {};
}

// The look is built up in the order focus, hover, press, disable. Disabling has to come last,
// because a disabled button takes no hover.
void tst_UIButton::stateImages()
{
    QFETCH(QString, attributes);
    QFETCH(QString, look);
    QFETCH(QStringList, drawn);
    Fixture<CButtonUI> f;
    f.control->ApplyAttributeString(attributes.toStdWString().c_str());
    // The window gives its first tab stop the focus.
    if (!look.contains("focused"))
        f.m().SetFocusedControl(nullptr);
    // Confirms the starting point: a button that kept the focus by accident would show the focused
    // image in the "normal" row.
    QCOMPARE(f.control->IsFocused(), look.contains("focused"));
    if (look.contains("hot"))
        deliver(f.control, UIEVENT_MOUSEENTER, 5, 5);
    if (look.contains("pushed"))
        deliver(f.control, UIEVENT_BUTTONDOWN, 5, 5);
    if (look.contains("disabled"))
        f.control->SetEnabled(false);
    // The spy is created after the set-up, so that the list holds the draws of the one Paint call
    // below.
    DrawSpy spy;
    Canvas c(100, 30, qRgb(255, 255, 255));
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QStringList seen;
    for (const std::wstring &d : spy.descriptions())
        seen << QString::fromStdWString(d);
    QCOMPARE(seen, drawn);
    // All 3000 pixels must be green, which shows that the colour fills the whole button and that
    // nothing covers it.
    if (attributes.contains("hotbkcolor"))
        QCOMPARE(countNear(c, RECT {0, 0, 100, 30}, qRgb(0, 255, 0)), 100 * 30);
}

void tst_UIButton::textColourFollowsTheLook()
{
    Fixture<CButtonUI> f;
    f.control->ApplyAttributeString(LR"(text="Mmm" textcolor="#FF000000" hottextcolor="#FFFF0000" )"
                                    LR"(pushedtextcolor="#FF0000FF")");
    // Each call paints on a fresh white canvas, so a colour left by an earlier look cannot be
    // counted.
    const auto paintedIn = [&](QRgb colour) {
        Canvas c(100, 30, qRgb(255, 255, 255));
        f.control->Paint(c.dc, RECT {0, 0, 100, 30});
        return countNear(c, RECT {0, 0, 100, 30}, colour) > 0;
    };
    QVERIFY(paintedIn(qRgb(0, 0, 0)));
    deliver(f.control, UIEVENT_MOUSEENTER, 5, 5);
    QVERIFY(paintedIn(qRgb(255, 0, 0)));
    deliver(f.control, UIEVENT_BUTTONDOWN, 5, 5);
    QVERIFY(paintedIn(qRgb(0, 0, 255)));
    // The button is still hovered while it is pressed, so this shows that the pushed colour
    // replaces the hot one.
    QVERIFY(!paintedIn(qRgb(255, 0, 0)));
}

// Mouse, keyboard and program all reach the same toggle: TriggerAction selects, then the space key
// deselects. Each time the click is sent before the selectchanged.
void tst_UIButton::optionWithoutGroupToggles()
{
    Fixture<COptionUI> f;
    QVERIFY(f.control->TriggerAction());
    QVERIFY(f.control->IsSelected());
    QCOMPARE(f.listener.types, Names({L"click", L"selectchanged"}));
    deliver(f.control, UIEVENT_KEYDOWN, 0, 0, VK_SPACE);
    QVERIFY(!f.control->IsSelected());
    QCOMPARE(f.listener.types, Names({L"click", L"selectchanged", L"click", L"selectchanged"}));
    f.control->SetVisible(false);
    // A hidden option refuses the action and reports that by returning false.
    QVERIFY(!f.control->TriggerAction());
}

// An option and a check box share one group, one joining through SetGroup and the other through
// the attribute, so both ways must lead to the same list.
void tst_UIButton::groupIsExclusiveWithOneSelectChanged()
{
    Fixture<COptionUI> f;
    COptionUI *first = f.control;
    first->SetGroup(L"g");
    auto *second = f.root->Add(new CCheckBoxUI);
    second->SetAttribute(L"group", L"g");
    QCOMPARE(f.m().OptionGroupMembers(L"g")->GetSize(), 2);

    // The fixture's listener is read for notification types only, so a second listener records who
    // sent each selectchanged.
    std::vector<CControlUI *> senders;
    struct Senders : INotifyUI
    {
        std::vector<CControlUI *> *out;
        void Notify(UINotify &msg) override
        {
            if (msg.sType == L"selectchanged")
                out->push_back(msg.pSender);
        }
    } senderLog;
    // The pointer has to be set before the listener is registered, since Notify follows it without
    // a check.
    senderLog.out = &senders;
    f.m().AddNotifyListener(&senderLog);

    first->TriggerAction();
    QVERIFY(first->IsSelected());
    // Clicking the selected option keeps it selected and sends only the click.
    first->TriggerAction();
    QVERIFY(first->IsSelected());
    QCOMPARE(f.listener.types, Names({L"click", L"selectchanged", L"click"}));

    second->TriggerAction();
    QVERIFY(second->IsChecked());
    QVERIFY(!first->IsSelected());
    // The second option adds one click and one selectchanged to the three entries before. The
    // first option loses its selection without a notification of its own.
    QCOMPARE(f.listener.types, Names({L"click", L"selectchanged", L"click", L"click", L"selectchanged"}));
    QCOMPARE(senders, std::vector<CControlUI *>({first, second}));
    // The log is a local declared after the fixture and so is destroyed before it. Unless it were
    // removed here, the manager would be left with a dangling pointer.
    f.m().RemoveNotifyListener(&senderLog);
}

void tst_UIButton::selectedBackColourPaintsNoForeImage()
{
    Fixture<COptionUI> f;
    f.control->ApplyAttributeString(LR"(selectedbkcolor="#FF00FF00" foreimage="fore" normalimage="n")");
    f.m().SetFocusedControl(nullptr);
    DrawSpy spy;
    Canvas c(100, 30, qRgb(255, 255, 255));
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QCOMPARE(spy.descriptions(), Names({L"n", L"fore"}));
    // The selected colour must not show while the option is unselected.
    QCOMPARE(countNear(c, RECT {0, 0, 100, 30}, qRgb(0, 255, 0)), 0);

    // Cleared so that the check below sees the second paint alone.
    spy.drawn.clear();
    f.control->SetSelected(true);
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QVERIFY(spy.drawn.empty());
    // The canvas still holds the first painting, so 3000 green pixels mean the fill covered all of
    // it.
    QCOMPARE(countNear(c, RECT {0, 0, 100, 30}, qRgb(0, 255, 0)), 100 * 30);
}

void tst_UIButton::emptiedGroupLeavesTheList()
{
    Fixture<COptionUI> f;
    auto *other = f.root->Add(new COptionUI);
    f.control->SetGroup(L"g");
    other->SetGroup(L"g");
    // An empty name takes the option out of its group. The list for "g" must survive, because the
    // other option is still in it.
    f.control->SetGroup(L"");
    const CUIPtrArray *members = f.m().OptionGroupMembers(L"g");
    QVERIFY(members);
    QCOMPARE(members->GetSize(), 1);
    QCOMPARE(members->GetAt(0), static_cast<void *>(other));
    // Without a group again, the option toggles.
    f.control->TriggerAction();
    // This second action has to undo the first. In a group it would leave the option selected.
    f.control->TriggerAction();
    QVERIFY(!f.control->IsSelected());
}

void tst_UIButton::selectedTextColourLastsOnePaint()
{
    Fixture<COptionUI> f;
    f.control->ApplyAttributeString(LR"(textcolor="#FF0000FF" selectedtextcolor="#FFFF0000" selected="true")");
    Canvas c(100, 30, qRgb(255, 255, 255));
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    // The text is still empty, so not one of the 3000 white pixels may change, even though the
    // option is selected and has a colour for that.
    QCOMPARE(countNear(c, RECT {0, 0, 100, 30}, qRgb(255, 255, 255)), 100 * 30);
    // The selected colour serves only while painting: the option's own text colour reads blue
    // again afterwards, with empty text here and with real text below.
    QCOMPARE(f.control->GetTextColor(), DWORD(0xFF0000FF));

    f.control->SetText(L"Mmm");
    f.control->Paint(c.dc, RECT {0, 0, 100, 30});
    QVERIFY(countNear(c, RECT {0, 0, 100, 30}, qRgb(255, 0, 0)) > 0);
    // Red without any blue shows that the text was painted once, in the selected colour alone.
    QCOMPARE(countNear(c, RECT {0, 0, 100, 30}, qRgb(0, 0, 255)), 0);
    QCOMPARE(f.control->GetTextColor(), DWORD(0xFF0000FF));
}

// Controls can be created and asked for their kind without a window or a manager.
void tst_UIButton::kindsAndTypeNames()
{
    CCheckBoxUI box;
    QCOMPARE(std::wstring(box.GetTypeName()), std::wstring(L"CheckBoxUI"));
    // A check box answers to the kinds it builds on, and each answer is the same address as the
    // object itself.
    for (const wchar_t *kind : {L"Option", L"Button", L"Label", L"Control"})
        QCOMPARE(box.QueryKind(kind), static_cast<void *>(&box));
    QCOMPARE(box.QueryKind(L"CheckBox"), nullptr);
    CButtonUI button;
    // Kinds go one way only: an option is a button, but a plain button is not an option.
    QCOMPARE(button.QueryKind(L"Option"), nullptr);
    QCOMPARE(button.GetTextStyle(), UINT(DT_SINGLELINE | DT_VCENTER | DT_CENTER));
}

QTEST_MAIN(tst_UIButton)
#include "tst_uibutton.moc"
