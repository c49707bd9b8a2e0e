// Combos and sliders: where the drop-down window opens and how tall it is, Escape restoring the
// selection it opened with, the keys, removing the selected item; the slider's value at a
// release point, the wheel at the maximum, and a drag reported when it ends.
#include "ControlFixture.h"
#include "UICombo.h"
#include "UIListItem.h"
#include "UISlider.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
using Names = std::vector<std::wstring>;

// Adds items of a fixed 20 pixels in height, so that the drop-down's height can be worked out from
// the count. The pointers come back in list order: items[1] is "choice 1" at index 1. They are
// valid only until the combo removes the items.
std::vector<CListLabelElementUI *> addItems(CComboUI *combo, int count)
{
    std::vector<CListLabelElementUI *> items;
    for (int i = 0; i < count; ++i) {
        auto *item = new CListLabelElementUI;
        item->SetFixedHeight(20);
        item->SetText((L"choice " + std::to_wstring(i)).c_str());
        combo->AddChild(item);
        items.push_back(item);
    }
    return items;
}

QRect dropDownRect(CComboUI *combo)
{
    // Stays all zero when no drop-down is open, so a list that failed to open shows up as a wrong
    // rectangle and not as a crash.
    RECT r {};
    if (CComboWnd *window = combo->GetDropDown())
        GetWindowRect(window->GetWindowHandle(), &r);
    return rect(r);
}

// Closing is finished through the message queue, so the messages are pumped before a caller checks
// that GetDropDown returns null.
void closeDropDown(CComboUI *combo)
{
    if (CComboWnd *window = combo->GetDropDown())
        window->Close();
    pump();
}
} // namespace

// Each test opens its own window. The monitor layout is shared by the process, so it is the one
// thing that has to be put back between tests.
class tst_UICombo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void emptyDropDownIsTheBorder();
    void dropDownPlace_data();
    void dropDownPlace();
    void escapeRestoresTheSelection();
    void refillingWhenDroppedDown();
    void keys_data();
    void keys();
    void removingTheSelectedItem_data();
    void removingTheSelectedItem();
    void sliderValueAtRelease_data();
    void sliderValueAtRelease();
    void sliderWheelAndDrag();
};

void tst_UICombo::initTestCase()
{
    platform::windows::useTestFont(true);
}

// QtTest calls this after every test and every data row, even when a check failed and returned
// early. The two monitors set by dropDownPlace therefore never reach another test.
void tst_UICombo::cleanup()
{
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UICombo::emptyDropDownIsTheBorder()
{
    Fixture<CComboUI> f(RECT {10, 10, 110, 30});
    CComboUI *combo = f.control;
    deliver(combo, UIEVENT_BUTTONDOWN, 20, 20);
    QVERIFY(combo->GetDropDown());
    // The list opens right under the combo's bottom edge at 30 and is as wide as the combo, 100.
    // Without items only the border's 4 pixels of height remain.
    QCOMPARE(dropDownRect(combo), QRect(10, 30, 100, 4));
    QCOMPARE(f.listener.types, Names({L"dropdown"}));
    // Pushed lasts while the list is open; the release only ends the capture.
    deliver(combo, UIEVENT_BUTTONUP, 20, 20);
    QCOMPARE(combo->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED), UINT(UISTATE_PUSHED));
    // A second activation opens nothing more.
    QVERIFY(combo->TriggerAction());
    // TriggerAction returned true, yet the count stays at 1: the open list was left alone and no
    // second dropdown was sent.
    QCOMPARE(f.listener.types.size(), size_t(1));
    closeDropDown(combo);
    QVERIFY(!combo->GetDropDown());
    // Pushed marks the open list, so it has to go when the list closes.
    QCOMPARE(combo->GetState() & UISTATE_PUSHED, UINT(0));
}

// The dropbox column is the drop-down size as "width,height", left empty to keep the default.
// Expected rectangles are in screen coordinates, so they include the position of the window.
void tst_UICombo::dropDownPlace_data()
{
    QTest::addColumn<int>("workBottom");
    QTest::addColumn<QPoint>("windowAt");
    QTest::addColumn<QString>("dropbox");
    QTest::addColumn<QRect>("expected");
    // Three items of 20 and the border: 64 high, below the combo at 60..80.
    QTest::newRow("below") << 768 << QPoint(0, 0) << "" << QRect(10, 80, 100, 64);
    // A width of 0 keeps the combo's 100, while the height of 50 cuts the 64 that the items need.
    QTest::newRow("capped by the drop-down height") << 768 << QPoint(0, 0) << "0,50" << QRect(10, 80, 100, 50);
    // The height is a limit and not a fixed size: 150 leaves the list at 64, but the width of 160
    // is used as given.
    QTest::newRow("own width") << 768 << QPoint(0, 0) << "160,150" << QRect(10, 80, 160, 64);
    // Below the combo the list would end at 80 + 64 = 144, past the work area's 120. It goes above
    // instead, with its top at 60 - 64 = -4.
    QTest::newRow("above near the bottom of the work area") << 120 << QPoint(0, 0) << "" << QRect(10, -4, 100, 64);
    // The second screen (1024..2304 × 0..1024, work area to 984) is taller than the primary.
    QTest::newRow("second screen, below the primary's bottom")
        << 768 << QPoint(1100, 700) << "" << QRect(1110, 780, 100, 64);
    // With the window at y 900 the combo spans 960 to 980. Below it the list would end at 1044,
    // past 984, so it opens above at 960 - 64 = 896. In the row before, an end at 844 still fits,
    // although the primary screen stops at 768.
    QTest::newRow("second screen, near its own bottom") << 768 << QPoint(1100, 900) << "" << QRect(1110, 896, 100, 64);
}

void tst_UICombo::dropDownPlace()
{
    QFETCH(int, workBottom);
    QFETCH(QPoint, windowAt);
    QFETCH(QString, dropbox);
    QFETCH(QRect, expected);
    // The monitors are in place before the window is moved and the list opened, because the place
    // of the list depends on them.
    platform::windows::setMonitors({{RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, workBottom}},
        {RECT {1024, 0, 2304, 1024}, RECT {1024, 0, 2304, 984}}});
    Fixture<CComboUI> f(RECT {10, 60, 110, 80});
    // Only the position changes: SWP_NOSIZE makes the call ignore the two zeros for the size.
    SetWindowPos(f.hwnd(), nullptr, windowAt.x(), windowAt.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    addItems(f.control, 3);
    if (!dropbox.isEmpty())
        f.control->SetAttribute(L"dropboxsize", dropbox.toStdWString().c_str());
    QVERIFY(f.control->TriggerAction());
    QCOMPARE(dropDownRect(f.control), expected);
    closeDropDown(f.control);
}

void tst_UICombo::escapeRestoresTheSelection()
{
    Fixture<CComboUI> f(RECT {10, 10, 110, 30});
    CComboUI *combo = f.control;
    auto items = addItems(combo, 3);
    combo->SelectIndex(1);
    QCOMPARE(std::wstring(combo->GetText().GetData()), std::wstring(L"choice 1"));
    QVERIFY(combo->TriggerAction());
    // The handle is kept because GetDropDown returns null once the list has closed, and IsWindow
    // still needs something to ask about.
    const HWND list = combo->GetDropDown()->GetWindowHandle();
    // While open, the items live in the drop-down's window.
    QCOMPARE(items[0]->GetWindowManager(), &combo->GetDropDown()->Manager());

    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    // Moving in the open list already changes the combo's selection, which is what gives Escape
    // something to undo.
    QCOMPARE(combo->GetSelectedIndex(), 2);
    SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    // Checked before the messages are pumped: the selection is restored by the key itself, not by
    // the later destruction of the window.
    QCOMPARE(combo->GetSelectedIndex(), 1);
    pump();
    QVERIFY(!combo->GetDropDown());
    QVERIFY(!IsWindow(list));
    // Asked again because closing the window must not change the restored selection.
    QCOMPARE(combo->GetSelectedIndex(), 1);
    // The items are the combo's again, and take no room in it.
    for (auto *item : items) {
        QCOMPARE(item->GetWindowManager(), &f.m());
        QCOMPARE(item->GetParent(), static_cast<CControlUI *>(combo));
        QCOMPARE(rect(item->GetBounds()), QRect());
    }
}

void tst_UICombo::refillingWhenDroppedDown()
{
    Fixture<CComboUI> f(RECT {10, 10, 110, 30});
    CComboUI *combo = f.control;
    addItems(combo, 3);
    combo->SelectIndex(1);
    // A program that fills the list afresh each time it drops down.
    struct Refill : INotifyUI
    {
        CComboUI *combo;
        void Notify(UINotify &msg) override
        {
            if (msg.sType != L"dropdown")
                return;
            // Replaces the items from within the notification, that is, while TriggerAction is
            // still running.
            combo->RemoveAllChildren();
            addItems(combo, 2);
        }
    } refill;
    refill.combo = combo;
    f.m().AddNotifyListener(&refill);
    QVERIFY(combo->TriggerAction());
    CComboWnd *window = combo->GetDropDown();
    QVERIFY(window);
    // The open list shows the new items, on its own manager, and none of the old ones.
    auto *layout = static_cast<CContainerUI *>(window->Manager().GetRootControl());
    QCOMPARE(layout->GetChildCount(), 2);
    // The same object is a child of both the list's layout and the combo, so an index means the
    // same item in either.
    QCOMPARE(layout->GetChildAt(0), combo->GetChildAt(0));
    QCOMPARE(combo->GetChildAt(1)->GetWindowManager(), &window->Manager());
    // The selected item went with the old ones, and the new items do not inherit its index.
    QCOMPARE(combo->GetSelectedIndex(), -1);
    SendMessageW(window->GetWindowHandle(), WM_KEYDOWN, VK_DOWN, 0);
    // With nothing selected, Down starts at the first item.
    QCOMPARE(combo->GetSelectedIndex(), 0);
    pump();
    QVERIFY(!combo->GetDropDown());
    QCOMPARE(combo->GetChildAt(1)->GetWindowManager(), &f.m());
    // The listener is a local that goes before the fixture does, so the manager must forget it
    // first.
    f.m().RemoveNotifyListener(&refill);
}

// Every row starts with item 0 of three selected. A disabled value of -1 means that all the items
// are enabled.
void tst_UICombo::keys_data()
{
    QTest::addColumn<int>("disabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");
    QTest::newRow("down") << -1 << int(VK_DOWN) << 1;
    QTest::newRow("up from the first stays") << -1 << int(VK_UP) << 0;
    QTest::newRow("end") << -1 << int(VK_END) << 2;
    // End aims at index 2 and nothing else. As that item is disabled, the selection becomes -1 and
    // does not fall back to index 1.
    QTest::newRow("end with the last disabled selects nothing") << 2 << int(VK_END) << -1;
    // Down skips ahead, unlike End: index 1 is disabled, so the selection goes from 0 to 2.
    QTest::newRow("down onto a disabled item skips it") << 1 << int(VK_DOWN) << 2;
}

void tst_UICombo::keys()
{
    QFETCH(int, disabled);
    QFETCH(int, key);
    QFETCH(int, selected);
    Fixture<CComboUI> f(RECT {10, 10, 110, 30});
    auto items = addItems(f.control, 3);
    if (disabled >= 0)
        items[size_t(disabled)]->SetEnabled(false);
    f.control->SelectIndex(0);
    deliver(f.control, UIEVENT_KEYDOWN, 0, 0, wchar_t(key));
    QCOMPARE(f.control->GetSelectedIndex(), selected);
    // The combo shows text exactly when something is selected, so the text has to be empty for -1.
    QCOMPARE(f.control->GetText().IsEmpty(), selected < 0);
}

void tst_UICombo::removingTheSelectedItem_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<int>("expected");
    // Expected values are indexes after the removal. Without item 1 the old item 2 moves up to
    // index 1 and is selected.
    QTest::newRow("the next item takes its place") << 1 << -1 << 1;
    // The old item 2 now sits at index 1 but is disabled, so the search turns back to index 0.
    QTest::newRow("the next is disabled: the one before") << 1 << 2 << 0;
    // Once item 0 is gone, the disabled item is at index 0 and nothing comes before it. The search
    // from the top passes it and finds index 1.
    QTest::newRow("none before: the first from the top") << 0 << 1 << 1;
}

void tst_UICombo::removingTheSelectedItem()
{
    QFETCH(int, selected);
    QFETCH(int, disabled);
    QFETCH(int, expected);
    Fixture<CComboUI> f(RECT {10, 10, 110, 30});
    auto items = addItems(f.control, 4);
    if (disabled >= 0)
        items[size_t(disabled)]->SetEnabled(false);
    f.control->SelectIndex(selected);
    // SelectIndex may have notified already, so both lists are emptied to leave only what the
    // removal sends.
    f.listener.types.clear();
    f.listener.lParams.clear();
    QVERIFY(f.control->RemoveChild(items[size_t(selected)]));
    QCOMPARE(f.control->GetSelectedIndex(), expected);
    QCOMPARE(f.listener.types, Names({L"itemselect"}));
    // The notification carries -1 in every row, even though a new item is selected, so a listener
    // has to ask the combo for the new index.
    QCOMPARE(f.listener.lParams, std::vector<LPARAM>({-1}));
    // Items store their own index, and those after the removed one must have been renumbered.
    for (int i = 0; i < f.control->GetChildCount(); ++i)
        QCOMPARE(static_cast<CListLabelElementUI *>(f.control->GetChildAt(i))->GetListIndex(), i);
    pump();
}

// The slider is 110 wide with a thumb of 10, which leaves 100 pixels for values 0 to 100. The
// thumb is centred on the mouse, so the value is x - 5: 55 gives 50 and 30 gives 25.
void tst_UICombo::sliderValueAtRelease_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("value");
    QTest::newRow("middle") << 55 << 50;
    QTest::newRow("within half a thumb of the left") << 5 << 0;
    QTest::newRow("within half a thumb of the right") << 105 << 100;
    QTest::newRow("a quarter") << 30 << 25;
}

void tst_UICombo::sliderValueAtRelease()
{
    QFETCH(int, x);
    QFETCH(int, value);
    Fixture<CSliderUI> f(RECT {0, 0, 110, 20});
    // Starts from a value other than the expected one, so the release has to change it.
    f.control->SetValue(value == 0 ? 1 : 0);
    // A click anywhere moves the value to the release point.
    deliver(f.control, UIEVENT_BUTTONUP, x, 10);
    QCOMPARE(f.control->GetValue(), value);
    QCOMPARE(f.listener.types, Names({L"valuechanged"}));
    const RECT thumb = f.control->GetThumbRect();
    // At one pixel per unit the thumb's left edge equals the value. Its top is (20 - 10) / 2 = 5.
    QCOMPARE(rect(thumb), QRect(value, 5, 10, 10));
}

void tst_UICombo::sliderWheelAndDrag()
{
    Fixture<CSliderUI> f(RECT {0, 0, 110, 20});
    CSliderUI *slider = f.control;
    slider->SetValue(100);
    // The wheel at the maximum changes nothing but is still reported.
    deliver(slider, UIEVENT_SCROLLWHEEL, 50, 10, 0, 0);
    QCOMPARE(slider->GetValue(), 100);
    QCOMPARE(f.listener.types, Names({L"valuechanged"}));
    slider->SetAttribute(L"step", L"5");
    deliver(slider, UIEVENT_SCROLLWHEEL, 50, 10, 0, 1);
    // A last argument of 1 turns the wheel towards lower values, by the step of 5.
    QCOMPARE(slider->GetValue(), 95);

    // A drag moves the value silently and reports it when the button comes up, even where
    // the last move already put it.
    slider->SetValue(0);
    f.listener.types.clear();
    // At value 0 the thumb covers x 0 to 10, so x 5 grabs it in the middle.
    deliver(slider, UIEVENT_BUTTONDOWN, 5, 10);
    QVERIFY(slider->GetState() & UISTATE_CAPTURED);
    deliver(slider, UIEVENT_MOUSEMOVE, 55, 10);
    // The move to x 55 puts the thumb's centre there: 55 - 5 = 50.
    QCOMPARE(slider->GetValue(), 50);
    QVERIFY(f.listener.types.empty());
    deliver(slider, UIEVENT_BUTTONUP, 55, 10);
    QCOMPARE(f.listener.types, Names({L"valuechanged"}));
    QCOMPARE(slider->GetState() & UISTATE_CAPTURED, UINT(0));

    // A press beside the thumb takes nothing.
    deliver(slider, UIEVENT_BUTTONDOWN, 100, 10);
    // The thumb is now at 50 to 60, so x 100 misses it and no drag begins.
    QCOMPARE(slider->GetState() & UISTATE_CAPTURED, UINT(0));
}

QTEST_MAIN(tst_UICombo)
#include "tst_uicombo.moc"
