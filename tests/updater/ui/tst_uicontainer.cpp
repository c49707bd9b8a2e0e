// Containers and scroll bars: the bar's parts at small and normal sizes, the thumb's length,
// dragging on the timer ticks, arrow repeat, "scroll" from a stand-alone bar, scroll bars after
// a layout, scrolling that leaves floating children, deferred deletion, selectable items and
// children painted inside the inset.
#include "DrawFixture.h"
#include "SkinFixture.h"
#include "UIContainer.h"
#include "UIScrollBar.h"
#include "WinGdi.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
// Leaves out the notifications that come from opening the window and moving the focus, so tests
// can compare the exact list of what a bar sends.
struct Listener : INotifyUI
{
    std::vector<std::wstring> types;
    void Notify(UINotify &msg) override
    {
        if (msg.sType != L"windowinit" && msg.sType != L"setfocus" && msg.sType != L"killfocus")
            types.push_back(msg.sType.GetData());
    }
};

// A window of 300 × 300 whose root box holds the given control at a fixed rectangle.
struct Fixture
{
    SkinWindow window;
    Box *root = new Box(L"root");
    Listener listener;

    Fixture()
    {
        // The window is placed at the screen's origin, so client and screen coordinates are the
        // same for the injected mouse input.
        window.Create(nullptr, L"container", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300);
        window.manager.AddNotifyListener(&listener);
        window.manager.SetRootControl(root);
    }
    // Members are destroyed after this body has run, so the listener and the manager still exist
    // while the window is being destroyed.
    ~Fixture() { DestroyWindow(hwnd()); }
    CWindowManagerUI &m() { return window.manager; }
    HWND hwnd() { return window.GetWindowHandle(); }
    // Updating the window paints it at once, so that callers can read the control's bounds and
    // parts as soon as this returns. The control is placed through its fixed origin and size, with
    // the rectangle given as edges and not as a width and height.
    template<typename C> C *add(C *control, RECT at)
    {
        root->Add(control);
        control->SetFixedOrigin(at.left, at.top);
        control->SetFixedWidth(at.right - at.left);
        control->SetFixedHeight(at.bottom - at.top);
        UpdateWindow(hwnd());
        return control;
    }
    // Mouse input as a user gives it (the window sits at the screen's origin).
    void move(int x, int y)
    {
        platform::windows::injectMouseMove(POINT {x, y});
        pump();
    }
    void press(int x, int y, bool down)
    {
        platform::windows::injectMouseButton(VK_LBUTTON, down, POINT {x, y});
        pump();
    }
    // One 50 ms tick of the bar's timer.
    void tick()
    {
        // The clock stands still between calls, so a timer can fire only here. Pumping afterwards
        // delivers what became due.
        platform::windows::advanceTestClock(50);
        pump();
    }
};

QString rectText(const RECT &r)
{
    return QString("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// A list item for the selectable-item search.
class Item : public CControlUI
{
public:
    // Answers to "ListItem" in addition to the kinds of a plain control, which is what sets it
    // apart from the other children in selectableItems.
    void *QueryKind(const wchar_t *kind) override
    {
        if (CUIString(kind) == L"ListItem")
            return this;
        return CControlUI::QueryKind(kind);
    }
};

// Counts destroyed controls. It must outlive every control whose OnDestroy points to it.
struct DestroyWatch
{
    int gone = 0;
    bool onDestroy(void *)
    {
        ++gone;
        return true;
    }
};
} // namespace

class tst_UIContainer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scrollBarParts_data();
    void scrollBarParts();
    void draggingChangesTheValueOnTicksOnly();
    void arrowStepsAtOnceAndRepeatsFromTheSixthTick();
    void standAloneBarAtZeroStillSendsScroll();
    void scrollBarsFollowTheNeededHeight();
    void scrollingLeavesFloatingChildren();
    void keysAndWheelScrollTheVerticalBar();
    void removedChildrenAreDeletedLater();
    void selectableItems_data();
    void selectableItems();
    void childrenArePaintedInsideTheInset();
    void hitTestsSkipChildrenOutsideTheContent();
};

void tst_UIContainer::initTestCase()
{
    platform::windows::useTestFont(true);
    // With the test clock on, repeat and drag timers advance by exact steps and not by the speed
    // of the machine.
    platform::windows::useTestClock(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UIContainer::cleanupTestCase()
{
    platform::windows::useTestClock(false);
}

// The bar is 16 thick and length is measured along it. Rectangles are written as left, top, right,
// bottom.
void tst_UIContainer::scrollBarParts_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("button1");
    QTest::addColumn<QString>("button2");
    QTest::addColumn<QString>("thumb");
    // Two buttons of 16 leave 40 - 32 = 8 pixels of track, too few for a thumb.
    QTest::newRow("track of 8: no thumb") << false << 40 << 100 << "0,0,16,16"
                                          << "0,24,16,40"
                                          << "0,0,0,0";
    // The two buttons do not fit at 16 each, so they share the length: 24 / 2 = 12.
    QTest::newRow("24 high: 12-pixel buttons") << false << 24 << 100 << "0,0,16,12"
                                               << "0,12,16,24"
                                               << "0,0,0,0";
    // Nothing can be scrolled, so the thumb fills the whole track of 232 - 32 = 200.
    QTest::newRow("range 0 fills the track") << false << 232 << 0 << "0,0,16,16"
                                             << "0,216,16,232"
                                             << "0,16,16,216";
    // The thumb starts after the first button and ends at 16 + 139 = 155, which leaves 61 of the
    // 200 pixels for it to move in.
    QTest::newRow("range 100: 139-pixel thumb") << false << 232 << 100 << "0,0,16,16"
                                                << "0,216,16,232"
                                                << "0,16,16,155";
    QTest::newRow("horizontal") << true << 232 << 100 << "0,0,16,16"
                                << "216,0,232,16"
                                << "16,0,155,16";
}

void tst_UIContainer::scrollBarParts()
{
    QFETCH(bool, horizontal);
    QFETCH(int, length);
    QFETCH(int, range);
    // The parts are worked out from direction, range and bounds alone, so the bar needs no window.
    CScrollBarUI bar;
    bar.SetHorizontal(horizontal);
    bar.SetRange(range);
    bar.SetBounds(horizontal ? RECT {0, 0, length, 16} : RECT {0, 0, 16, length});
    QTEST(rectText(bar.GetButton1Rect()), "button1");
    QTEST(rectText(bar.GetButton2Rect()), "button2");
    QTEST(rectText(bar.GetThumbRect()), "thumb");
}

// Mouse moves only note the position, and the timer tick turns it into a value. Listeners
// therefore hear about a fast drag once per tick and not once per move.
void tst_UIContainer::draggingChangesTheValueOnTicksOnly()
{
    Fixture f;
    CScrollBarUI *bar = f.add(new CScrollBarUI, RECT {0, 0, 16, 232});
    const RECT thumb = bar->GetThumbRect();
    QCOMPARE(thumb.bottom - thumb.top, LONG(139));
    // The thumb spans 16 to 155, so y 50 grabs it. The press itself already sends a first scroll.
    f.press(8, 50, true);
    QVERIFY(bar->GetThumbState() & UISTATE_CAPTURED);
    QCOMPARE(f.listener.types, (std::vector<std::wstring> {L"scroll"}));
    // 30 pixels of the 61 left to the thumb are 49 of the range 100.
    f.move(8, 80);
    QCOMPARE(bar->GetValue(), 0);
    f.tick();
    // 30 × 100 / 61 is 49.2, which is cut to 49.
    QCOMPARE(bar->GetValue(), 49);
    QCOMPARE(f.listener.types.size(), size_t(2));
    f.move(8, 200);
    QCOMPARE(bar->GetValue(), 49);
    f.tick();
    // The mouse is now 150 pixels below the press, far more than the 61 available, so the value
    // stops at the range's end.
    QCOMPARE(bar->GetValue(), 100);
    f.press(8, 200, false);
    QCOMPARE(bar->GetThumbState() & (UISTATE_CAPTURED | UISTATE_PUSHED), UINT(0));
    // The timer stopped with the release.
    const size_t sent = f.listener.types.size();
    f.tick();
    QCOMPARE(f.listener.types.size(), sent);
}

void tst_UIContainer::arrowStepsAtOnceAndRepeatsFromTheSixthTick()
{
    Fixture f;
    CScrollBarUI *bar = f.add(new CScrollBarUI, RECT {0, 0, 16, 232});
    // The second button covers 216 to 232, so y 224 presses it. The first step of 8 is taken by
    // the press, without waiting for a tick.
    f.press(8, 224, true);
    QCOMPARE(bar->GetValue(), 8);
    QVERIFY(bar->GetButton2State() & UISTATE_PUSHED);
    // Five ticks of 50 ms are the pause before the repeat. From the sixth on, each tick adds
    // another 8: 16, then 24.
    for (int i = 0; i < 5; ++i)
        f.tick();
    QCOMPARE(bar->GetValue(), 8);
    f.tick();
    QCOMPARE(bar->GetValue(), 16);
    f.tick();
    QCOMPARE(bar->GetValue(), 24);
    f.press(8, 224, false);
    QCOMPARE(bar->GetButton2State() & UISTATE_PUSHED, UINT(0));
    f.tick();
    // The release ends the repeat, so a further tick leaves the value alone.
    QCOMPARE(bar->GetValue(), 24);
}

void tst_UIContainer::standAloneBarAtZeroStillSendsScroll()
{
    Fixture f;
    CScrollBarUI *bar = f.add(new CScrollBarUI, RECT {0, 0, 16, 232});
    f.press(8, 4, true);
    // The value cannot go below 0, but a listener is told of the press all the same.
    QCOMPARE(bar->GetValue(), 0);
    QCOMPARE(f.listener.types, (std::vector<std::wstring> {L"scroll"}));
    f.press(8, 4, false);

    // A disabled bar takes no step, sends nothing and loses its part states.
    f.move(8, 224);
    // The hover is set up first so that disabling has a part state to clear.
    QVERIFY(bar->GetButton2State() & UISTATE_HOT);
    bar->SetEnabled(false);
    QCOMPARE(bar->GetButton2State(), UINT(0));
    f.press(8, 224, true);
    f.press(8, 224, false);
    QCOMPARE(bar->GetValue(), 0);
    // The one entry is the scroll from the first press, so the disabled bar has sent nothing.
    QCOMPARE(f.listener.types.size(), size_t(1));
}

void tst_UIContainer::scrollBarsFollowTheNeededHeight()
{
    CContainerUI c;
    c.EnableScrollBars(true, false);
    CScrollBarUI *bar = c.GetVerticalScrollBar();
    QVERIFY(bar);
    QCOMPARE(bar->GetOwnerContainer(), &c);
    // Hidden on purpose, so that being visible afterwards can only come from UpdateScrollBars.
    bar->SetVisible(false);
    c.SetBounds(RECT {0, 0, 100, 100});
    c.UpdateScrollBars(RECT {0, 0, 84, 100}, 0, 300);
    QVERIFY(bar->IsVisible());
    // Needed height minus content height: 300 - 100 = 200. The content is 84 wide because the bar
    // takes the remaining 16.
    QCOMPARE(bar->GetRange(), 200);
    c.UpdateScrollBars(RECT {0, 0, 84, 100}, 0, 250);
    QCOMPARE(rectText(bar->GetBounds()), QString("84,0,100,100"));
    QCOMPARE(bar->GetRange(), 150);
    c.SetScrollOffset(SIZE {0, 40});
    // Scrolling the container moves the bar along, so the two never disagree about the offset.
    QCOMPARE(bar->GetValue(), 40);
    // Exactly the content's height: hidden and back at 0.
    c.UpdateScrollBars(RECT {0, 0, 84, 100}, 0, 100);
    QVERIFY(!bar->IsVisible());
    QCOMPARE(bar->GetValue(), 0);
    QCOMPARE(bar->GetRange(), 0);
    // Switching both bars off removes them, so the pointer held in bar is not used after this.
    c.EnableScrollBars(false, false);
    QVERIFY(!c.GetVerticalScrollBar());
}

void tst_UIContainer::scrollingLeavesFloatingChildren()
{
    CContainerUI c;
    auto *flowing = new CControlUI;
    auto *floating = new CControlUI;
    floating->ApplyAttributeString(LR"(float="true" pos="5,5,25,25")");
    c.AddChild(flowing);
    c.AddChild(floating);
    c.EnableScrollBars(true, false);
    c.SetBounds(RECT {0, 0, 100, 100});
    QCOMPARE(rectText(floating->GetBounds()), QString("5,5,25,25"));
    // Gives the bar a range of 200, without which the offset of 30 would have nowhere to go.
    c.UpdateScrollBars(RECT {0, 0, 84, 100}, 0, 300);
    c.SetScrollOffset(SIZE {0, 30});
    // The flowing child keeps its size and moves up by 30, from 0..100 to -30..70. The floating
    // one stays at its pos.
    QCOMPARE(rectText(flowing->GetBounds()), QString("0,-30,100,70"));
    QCOMPARE(rectText(floating->GetBounds()), QString("5,5,25,25"));
}

void tst_UIContainer::keysAndWheelScrollTheVerticalBar()
{
    Fixture f;
    auto *c = f.add(new CContainerUI, RECT {0, 0, 100, 100});
    c->EnableScrollBars(true, false);
    // The range becomes 500 - 100 = 400, which is where the End key must stop.
    c->UpdateScrollBars(RECT {0, 0, 84, 100}, 0, 500);
    CScrollBarUI *bar = c->GetVerticalScrollBar();
    UIEvent key;
    key.Type = UIEVENT_KEYDOWN;
    key.chKey = VK_NEXT;
    c->HandleEvent(key);
    // Page down moves by one content height, 100.
    QCOMPARE(bar->GetValue(), 100);
    key.chKey = VK_END;
    c->HandleEvent(key);
    QCOMPARE(bar->GetValue(), 400);
    UIEvent wheel;
    wheel.Type = UIEVENT_SCROLLWHEEL;
    // A wParam of 0 turns the wheel up, so the value goes down from 400.
    wheel.wParam = 0;
    c->HandleEvent(wheel);
    // One wheel step is the default font's line height plus 8, so the expected value is taken from
    // the font and not written as a number.
    QCOMPARE(bar->GetValue(), 400 - (f.m().DefaultFontInfo()->tm.tmHeight + 8));
    key.chKey = VK_HOME;
    c->HandleEvent(key);
    QCOMPARE(bar->GetValue(), 0);
}

void tst_UIContainer::removedChildrenAreDeletedLater()
{
    Fixture f;
    auto *c = f.add(new CContainerUI, RECT {0, 0, 100, 100});
    DestroyWatch watch;
    auto *first = new CControlUI;
    auto *second = new CControlUI;
    first->OnDestroy += MakeDelegate(&watch, &DestroyWatch::onDestroy);
    second->OnDestroy += MakeDelegate(&watch, &DestroyWatch::onDestroy);
    QVERIFY(c->AddChild(first));
    QVERIFY(c->AddChild(second));
    QCOMPARE(first->GetWindowManager(), &f.m());
    QCOMPARE(first->GetParent(), static_cast<CControlUI *>(c));
    QVERIFY(c->RemoveChild(first));
    // RemoveChild only takes the child out of the list. The object lives on until messages are
    // pumped, so code that is still running in the child can finish.
    QCOMPARE(watch.gone, 0);
    QCOMPARE(c->GetChildCount(), 1);
    pump();
    QCOMPARE(watch.gone, 1);
    QVERIFY(!c->RemoveChild(first));
    // The container's end takes its children at once.
    f.root->children.pop_back();
    // The container was the last one added to the root, so taking off the last entry keeps the
    // root from touching it after this delete.
    delete c;
    // Counted without pumping: children still held are destroyed together with their container.
    QCOMPARE(watch.gone, 2);
}

void tst_UIContainer::selectableItems_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("found");
    // i: list item, d: disabled list item, c: plain control.
    QTest::newRow("none qualify, backwards from 99") << "ccddc" << 99 << false << -1;
    // From index 1 backwards there are only a plain control and a disabled item. The search then
    // turns forwards and finds the item at 2.
    QTest::newRow("backwards falls back to forwards") << "dcicc" << 1 << false << 2;
    // From index 1 it passes the disabled item and the plain control and stops at 3. Index 0 would
    // qualify but lies behind the start.
    QTest::newRow("forwards skips disabled") << "idci" << 1 << true << 3;
    QTest::newRow("no children") << "" << 0 << true << -1;
}

void tst_UIContainer::selectableItems()
{
    QFETCH(QString, children);
    CContainerUI c;
    for (QChar k : children) {
        CControlUI *child = k == 'c' ? new CControlUI : new Item;
        // Enabled is set for plain controls too, so they are passed over for their kind and not
        // for being disabled.
        child->SetEnabled(k != 'd');
        c.AddChild(child);
    }
    QFETCH(int, index);
    QFETCH(bool, forward);
    QTEST(c.FindSelectableItem(index, forward), "found");
}

// Container, child and floating child are blue, red and green, so one pixel tells which of them
// was painted last at that point.
void tst_UIContainer::childrenArePaintedInsideTheInset()
{
    CContainerUI c;
    c.ApplyAttributeString(LR"(bkcolor="#FF0000FF" inset="4,4,4,4")");
    auto *child = new CControlUI;
    child->SetBackColor(0xFFFF0000);
    auto *floating = new CControlUI;
    floating->ApplyAttributeString(LR"(float="true" pos="0,0,2,2" bkcolor="#FF00FF00")");
    c.AddChild(child);
    c.AddChild(floating);
    c.SetBounds(RECT {0, 0, 20, 20});
    // Larger than the container's 20 × 20, to leave pixels outside it to check.
    Canvas canvas(24, 24);
    c.Paint(canvas.dc, RECT {0, 0, 24, 24});
    // The floating child at 0..2 is painted although it lies within the inset of 4, which holds
    // back flowing children only.
    QCOMPARE(canvas.at(1, 1), qRgb(0, 255, 0));
    // x 2 is inside the inset, where the container's own background has to show.
    QCOMPARE(canvas.at(2, 10), qRgb(0, 0, 255));
    QCOMPARE(canvas.at(10, 10), qRgb(255, 0, 0));
    // Beyond the container's edge at 20 the canvas keeps its initial black.
    QCOMPARE(canvas.at(22, 22), qRgb(0, 0, 0));
}

void tst_UIContainer::hitTestsSkipChildrenOutsideTheContent()
{
    CContainerUI c;
    c.ApplyAttributeString(LR"(inset="0,0,0,0")");
    auto *child = new CControlUI;
    c.AddChild(child);
    c.EnableScrollBars(true, false);
    c.SetBounds(RECT {0, 0, 100, 100});
    // The content is now 84 wide, while the child's own bounds still reach to 100 and so run under
    // the bar.
    c.UpdateScrollBars(RECT {0, 0, 84, 100}, 0, 300);
    // Accepts whatever control it is offered, so the result shows which one the search reaches
    // first.
    auto finder = [](CControlUI *control, void *) -> CControlUI * { return control; };
    POINT inContent {10, 10};
    POINT onBar {90, 50};
    QCOMPARE(c.SearchControl(finder, &inContent, UIFIND_HITTEST), child);
    // x 90 lies within the child's bounds but outside the content, so the child is skipped and the
    // bar is found.
    QCOMPARE(c.SearchControl(finder, &onBar, UIFIND_HITTEST), static_cast<CControlUI *>(c.GetVerticalScrollBar()));
    c.SetChildHitTestEnabled(false);
    // With child hit tests off, the same point that found the child now gives the container
    // itself.
    QCOMPARE(c.SearchControl(finder, &inContent, UIFIND_HITTEST), static_cast<CControlUI *>(&c));
}

QTEST_GUILESS_MAIN(tst_UIContainer)
#include "tst_uicontainer.moc"
