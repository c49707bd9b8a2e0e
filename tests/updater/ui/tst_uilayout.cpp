// Vertical, horizontal and tab layouts: where children go with padding, gaps and adjustable
// sizes, the separator drag with its thresholds, limits and translucent strip, and the tab
// pages' selection as pages come and go.
#include "ControlFixture.h"
#include "UIChildLayout.h"
#include "UILayout.h"
#include "UIScrollBar.h"
#include "UITileLayout.h"
#include "WindowSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
// A width or height of zero makes the control adjustable on that axis, so the layout chooses the
// size. The padding is given as left, top, right, bottom. The tests never delete the result
// themselves: they hand it to a layout with AddChild.
CControlUI *child(int width, int height, RECT padding = RECT {0, 0, 0, 0})
{
    auto *c = new CControlUI;
    c->SetFixedWidth(width);
    c->SetFixedHeight(height);
    c->SetPadding(padding);
    return c;
}

} // namespace

// Most of these tests set bounds on a layout that has no window, which is enough to place its
// children. Those that look at notifications, named controls or the held strip build a Fixture.
class tst_UILayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lastAdjustableChildGivesUpTheGaps();
    void verticalPaddingLiesInsideTheRectangle();
    void horizontalPlacesSideBySide();
    void horizontalScrollRangeWidensChildren();
    void separatorThresholds_data();
    void separatorThresholds();
    void dragStopsAtTheMinimumHeight();
    void stripShowsUntilRelease();
    void tabPagesFollowAddInsertRemove();
    void selectTabNotifies();
    void kinds();
    void tileRowsFollowTheItemWidth();
    void tileColumnsShareTheWidth();
    void tileCentresAndRowHeight();
    void tileFloatingTakesNoCell();
    void childLayoutBuildsItsFile_data();
    void childLayoutBuildsItsFile();
};

void tst_UILayout::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
}

void tst_UILayout::lastAdjustableChildGivesUpTheGaps()
{
    CVerticalLayoutUI v;
    v.SetChildPadding(10);
    CControlUI *fixed = child(0, 50);
    CControlUI *adjustable = child(0, 0);
    v.AddChild(fixed);
    v.AddChild(adjustable);
    v.SetBounds(RECT {0, 0, 100, 200});
    QCOMPARE(rect(fixed->GetBounds()), QRect(0, 0, 100, 50));
    // Kept as the skins expect it: 130, not 140.
    QCOMPARE(rect(adjustable->GetBounds()), QRect(0, 60, 100, 130));

    // Two adjustable children share what is left; the last one gives up both gaps again.
    CControlUI *third = child(0, 0);
    v.AddChild(third);
    v.SetBounds(RECT {0, 0, 100, 200});
    // The two gaps take 20 and the fixed child 50, leaving 130 of the 200, or 65 each. The last
    // child then loses the 20 of gaps a second time and gets 45. It runs from 135 to 180 and does
    // not reach the bottom edge.
    QCOMPARE(adjustable->GetHeight(), 65);
    QCOMPARE(third->GetHeight(), 45);
}

void tst_UILayout::verticalPaddingLiesInsideTheRectangle()
{
    CVerticalLayoutUI v;
    v.SetChildPadding(2);
    v.SetInset(RECT {4, 6, 4, 6});
    CControlUI *first = child(30, 20, RECT {7, 3, 0, 5});
    CControlUI *second = child(0, 10);
    second->SetMaxWidth(50);
    v.AddChild(first);
    v.AddChild(second);
    v.SetBounds(RECT {0, 0, 100, 100});
    const RECT a = first->GetBounds();
    // Left is 4 + 7 = 11 and top is 6 + 3 = 9. The right edge is 11 + 30 = 41. The bottom is 9 +
    // 20 + 5 = 34, so the lower padding is part of the child's rectangle and makes it 25 high.
    QCOMPARE((std::vector<LONG> {a.left, a.top, a.right, a.bottom}), (std::vector<LONG> {11, 9, 41, 34}));
    const RECT b = second->GetBounds();
    // The second child starts one gap below the first, at 34 + 2 = 36. The inset would allow it a
    // width of 92, but its maximum of 50 ends it at 54.
    QCOMPARE((std::vector<LONG> {b.left, b.top, b.right, b.bottom}), (std::vector<LONG> {4, 36, 54, 46}));
}

void tst_UILayout::horizontalPlacesSideBySide()
{
    CHorizontalLayoutUI h;
    h.SetChildPadding(5);
    CControlUI *first = child(20, 0, RECT {0, 2, 4, 3});
    CControlUI *second = child(0, 10);
    h.AddChild(first);
    h.AddChild(second);
    h.SetBounds(RECT {10, 10, 110, 40});
    const RECT a = first->GetBounds();
    // Along the row the right padding is inside the rectangle: 10 + 20 + 4 = 34. Across the row
    // the paddings shrink the child, from 10..40 to 12..37.
    QCOMPARE((std::vector<LONG> {a.left, a.top, a.right, a.bottom}), (std::vector<LONG> {10, 12, 34, 37}));
    // The second child starts at 34 + 5 = 39. After the first child and the gap 71 pixels are
    // left, and its width is 62. The missing 9 match the gap of 5 plus the first child's right
    // padding of 4.
    const RECT b = second->GetBounds();
    // 100 less 24 and the gap, less the fixed total again for the last adjustable child.
    QCOMPARE((std::vector<LONG> {b.left, b.top, b.right, b.bottom}), (std::vector<LONG> {39, 10, 101, 20}));
}

void tst_UILayout::horizontalScrollRangeWidensChildren()
{
    CVerticalLayoutUI v;
    v.EnableScrollBars(false, true);
    CScrollBarUI *bar = v.GetHorizontalScrollBar();
    QVERIFY(bar);
    // The bar is shown and given its range by hand, in place of content that is too wide. The
    // child then gets the layout's 100 plus the range of 70.
    bar->SetVisible(true);
    bar->SetRange(70);
    CControlUI *wide = child(0, 20);
    v.AddChild(wide);
    v.SetBounds(RECT {0, 0, 100, 100});
    QCOMPARE(wide->GetWidth(), 170);
}

void tst_UILayout::separatorThresholds_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("press");
    QTest::addColumn<QList<int>>("moves");
    // The expected edge is the one that carries the strip: the bottom or right for a positive
    // separator, the top or left for a negative one.
    QTest::addColumn<int>("edge");
    // The layout spans 0 to 100 on the dragged axis.
    QTest::newRow("vertical, inside the strip") << true << 6 << 97 << QList<int> {100, 105} << 100;
    // Up to 6 pixels past the edge nothing moves, which is why 105 changes nothing in the row
    // above and 107 does. The edge then moves by 7, the distance from the previous pointer
    // position at 100, and not by the 10 from the press at 97.
    QTest::newRow("vertical, beyond the strip") << true << 6 << 97 << QList<int> {100, 107} << 107;
    // The horizontal layout has no such dead zone outside its edge: a single pixel from 97 to 98
    // already moves it to 101. Going back from 97 to 93 takes it 4 to the left, to 96.
    QTest::newRow("horizontal, past the inner edge") << false << 6 << 97 << QList<int> {98} << 101;
    QTest::newRow("horizontal, back to the left") << false << 6 << 97 << QList<int> {95, 93} << 96;
    QTest::newRow("vertical top strip, within the size") << true << -6 << 2 << QList<int> {-5} << 0;
    // The same rule mirrored: -5 is within 6 of the top and changes nothing, then -10 moves the
    // edge by the 5 since the last position.
    QTest::newRow("vertical top strip, beyond the size") << true << -6 << 2 << QList<int> {-5, -10} << -5;
    // A press at 50 misses the strip and starts no drag, so even a move far outside changes
    // nothing.
    QTest::newRow("press outside the strip") << true << 6 << 50 << QList<int> {120} << 100;
}

void tst_UILayout::separatorThresholds()
{
    QFETCH(bool, vertical);
    QFETCH(int, separator);
    QFETCH(int, press);
    QFETCH(QList<int>, moves);
    CVerticalLayoutUI v;
    CHorizontalLayoutUI h;
    // The two layouts are different types, so the conditional needs one side cast to their common
    // base before it has a type at all.
    CSeparatedLayoutUI *layout = vertical ? static_cast<CSeparatedLayoutUI *>(&v) : &h;
    layout->SetAttribute(vertical ? L"sepheight" : L"sepwidth", QString::number(separator).toStdWString().c_str());
    // With this set the bounds change during the moves. Without it they would wait for the
    // release, as in stripShowsUntilRelease.
    layout->SetAttribute(L"sepimm", L"true");
    layout->SetBounds(RECT {0, 0, 100, 100});
    const auto at = [&](int p) { return vertical ? QPoint(50, p) : QPoint(p, 50); };
    deliver(layout, UIEVENT_BUTTONDOWN, at(press).x(), at(press).y());
    for (int p : moves)
        deliver(layout, UIEVENT_MOUSEMOVE, at(p).x(), at(p).y());
    deliver(layout, UIEVENT_BUTTONUP, at(moves.last()).x(), at(moves.last()).y());
    const RECT b = layout->GetBounds();
    const LONG edge = separator < 0 ? (vertical ? b.top : b.left) : (vertical ? b.bottom : b.right);
    QTEST(int(edge), "edge");
}

void tst_UILayout::dragStopsAtTheMinimumHeight()
{
    CVerticalLayoutUI v;
    v.ApplyAttributeString(LR"(sepheight="6" sepimm="true" minheight="40")");
    v.SetBounds(RECT {0, 0, 100, 100});
    deliver(&v, UIEVENT_BUTTONDOWN, 50, 97);
    // Moving 67 up from the press would put the bottom at 33, but the minimum height holds it at
    // 40. The fixed height is updated as well, so that a later layout pass has the dragged size to
    // work with.
    deliver(&v, UIEVENT_MOUSEMOVE, 50, 30);
    QCOMPARE(v.GetBounds().bottom, LONG(40));
    QCOMPARE(v.GetFixedHeight(), 40);
    deliver(&v, UIEVENT_MOUSEMOVE, 50, 20);
    QCOMPARE(v.GetBounds().bottom, LONG(40));
}

void tst_UILayout::stripShowsUntilRelease()
{
    Fixture<CVerticalLayoutUI> f(RECT {0, 0, 100, 100});
    CVerticalLayoutUI *v = f.control;
    v->SetAttribute(L"sepheight", L"6");
    // A layout asks for cursor handling once it has a separator. The kinds test checks that one
    // without a separator has no flags.
    QCOMPARE(v->GetBehaviourFlags(), UINT(UIFLAG_SETCURSOR));
    deliver(v, UIEVENT_BUTTONDOWN, 50, 97);
    deliver(v, UIEVENT_MOUSEMOVE, 50, 150);
    // Held: the layout keeps its size and a translucent strip marks the new edge, moved as far
    // as the pointer.
    QCOMPARE(v->GetBounds().bottom, LONG(100));
    // The pointer moved 53, from 97 to 150. The strip of 6 at the bottom edge, 94 to 100, is
    // therefore shown at 147 to 153, and on release the layout's bottom takes the strip's lower
    // end, 153.
    const RECT strip = v->GetSeparatorRect(true);
    QCOMPARE(rect(strip), QRect(0, 147, 100, 6));
    Canvas c(100, 200, qRgb(255, 255, 255));
    v->PaintAfterChildren(c.dc, RECT {0, 0, 100, 200});
    const QRgb dark = c.at(50, 150);
    // A middle grey is accepted over a wide range: it only has to prove that the white below shows
    // through, neither covered completely nor left as it was.
    QVERIFY(qRed(dark) > 40 && qRed(dark) < 160);
    QCOMPARE(c.at(50, 100), qRgb(255, 255, 255));
    deliver(v, UIEVENT_BUTTONUP, 50, 150);
    QCOMPARE(v->GetBounds().bottom, LONG(153));
    // A fresh white canvas is needed, since the first one still has the strip painted on it.
    Canvas after(100, 200, qRgb(255, 255, 255));
    v->PaintAfterChildren(after.dc, RECT {0, 0, 100, 200});
    QCOMPARE(after.at(50, 150), qRgb(255, 255, 255));
}

void tst_UILayout::tabPagesFollowAddInsertRemove()
{
    Fixture<CTabLayoutUI> f(RECT {0, 0, 200, 100});
    CTabLayoutUI *tab = f.control;
    CControlUI *hidden = child(0, 0);
    hidden->SetVisible(false);
    tab->AddChild(hidden);
    // A page that is invisible when added is not selected, so there is still no selection.
    QCOMPARE(tab->GetSelectedIndex(), -1);
    CControlUI *page1 = child(0, 0, RECT {5, 5, 5, 5});
    CControlUI *page2 = child(0, 0);
    tab->AddChild(page1);
    tab->AddChild(page2);
    // The first visible page becomes the selected one. Its index is 1 because the hidden child
    // keeps its place at 0. The page added after it is made invisible by the layout.
    QCOMPARE(tab->GetSelectedIndex(), 1);
    QVERIFY(page1->IsVisible() && !page2->IsVisible());
    tab->SetBounds(RECT {0, 0, 200, 100});
    QCOMPARE(rect(page1->GetBounds()), QRect(5, 5, 190, 90));

    CControlUI *front = child(0, 0);
    tab->InsertChild(front, 1);
    // Inserting before the selected page shifts its index from 1 to 2, so the same page stays on
    // show. The refused null child further down must not shift it again.
    QCOMPARE(tab->GetSelectedIndex(), 2);
    QVERIFY(!front->IsVisible());
    QVERIFY(!tab->InsertChild(nullptr, 0));
    QCOMPARE(tab->GetSelectedIndex(), 2);

    f.listener.types.clear();
    tab->RemoveChild(page1);
    // Removing the selected page falls back to index 0 and makes that page visible, even though it
    // was hidden when it was added. This change of selection sends no notification.
    QCOMPARE(tab->GetSelectedIndex(), 0);
    QVERIFY(hidden->IsVisible());
    QVERIFY(f.listener.types.empty());
    tab->RemoveAllChildren();
    QCOMPARE(tab->GetSelectedIndex(), -1);
}

void tst_UILayout::selectTabNotifies()
{
    Fixture<CTabLayoutUI> f(RECT {0, 0, 200, 100});
    CTabLayoutUI *tab = f.control;
    for (int i = 0; i < 3; ++i)
        tab->AddChild(child(0, 0));
    f.listener.types.clear();
    // Page 0 was selected as it was added. Selecting it again succeeds but sends nothing, while an
    // index outside 0 to 2 fails.
    QVERIFY(tab->SelectTab(0));
    QVERIFY(f.listener.types.empty());
    QVERIFY(!tab->SelectTab(3));
    QVERIFY(!tab->SelectTab(-1));
    tab->SetAttribute(L"selectedid", L"2");
    QCOMPARE(tab->GetSelectedIndex(), 2);
    // Exactly one notification is expected in total, so this also proves that the two refused
    // calls above sent none.
    QCOMPARE(f.listener.types, (std::vector<std::wstring> {L"tabselect"}));
    QCOMPARE(f.listener.wParams, (std::vector<WPARAM> {2}));
    QVERIFY(tab->GetChildAt(2)->IsVisible() && !tab->GetChildAt(0)->IsVisible());
}

void tst_UILayout::kinds()
{
    CVerticalLayoutUI v;
    CHorizontalLayoutUI h;
    CTabLayoutUI t;
    QCOMPARE(std::wstring(v.GetTypeName()), std::wstring(L"VerticalLayoutUI"));
    QCOMPARE(std::wstring(h.GetTypeName()), std::wstring(L"HorizontalLayoutUI"));
    QCOMPARE(std::wstring(t.GetTypeName()), std::wstring(L"TabLayoutUI"));
    // The type name ends in "UI" but the kind asked for does not. A layout answers to its own kind
    // and to Container, and gives null for a sibling's kind.
    QCOMPARE(v.QueryKind(L"VerticalLayout"), static_cast<void *>(&v));
    QCOMPARE(h.QueryKind(L"HorizontalLayout"), static_cast<void *>(&h));
    QCOMPARE(t.QueryKind(L"TabLayout"), static_cast<void *>(&t));
    QVERIFY(v.QueryKind(L"Container"));
    QCOMPARE(v.QueryKind(L"HorizontalLayout"), nullptr);
    QCOMPARE(v.GetBehaviourFlags(), UINT(0));
}

void tst_UILayout::tileRowsFollowTheItemWidth()
{
    CTileLayoutUI t;
    // The zero height leaves each row as high as its children, 30 here. The width alone sets the
    // columns: 300 / 100 gives 3, so child 4 lands in column 1 of row 1, at 100,30.
    t.SetAttribute(L"itemsize", L"100,0");
    std::vector<CControlUI *> children;
    for (int i = 0; i < 7; ++i)
        children.push_back(child(0, 30));
    for (CControlUI *c : children)
        t.AddChild(c);
    t.SetBounds(RECT {0, 0, 300, 400});
    // Three columns of 100: rows of 3, 3 and 1.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(rect(children[size_t(i)]->GetBounds()), QRect(i % 3 * 100, i / 3 * 30, 100, 30));
    // Narrower than one item: still one column.
    t.SetBounds(RECT {0, 0, 80, 400});
    // 80 / 100 would be no column at all. One is used instead, as wide as the layout, so the
    // second child moves down to the second row.
    QCOMPARE(rect(children[1]->GetBounds()), QRect(0, 30, 80, 30));
}

void tst_UILayout::tileColumnsShareTheWidth()
{
    CTileLayoutUI t;
    t.SetAttribute(L"columns", L"2");
    t.SetAttribute(L"columns", L"0");
    // A column count of zero is ignored and the earlier 2 stays. Each column then gets 300 / 2 =
    // 150, and the third child starts a new row.
    QCOMPARE(t.GetColumns(), 2);
    CControlUI *a = child(0, 20);
    CControlUI *b = child(0, 20);
    CControlUI *c = child(0, 20);
    t.AddChild(a);
    t.AddChild(b);
    t.AddChild(c);
    t.SetBounds(RECT {0, 0, 300, 100});
    QCOMPARE(rect(a->GetBounds()), QRect(0, 0, 150, 20));
    QCOMPARE(rect(b->GetBounds()), QRect(150, 0, 150, 20));
    QCOMPARE(rect(c->GetBounds()), QRect(0, 20, 150, 20));
}

void tst_UILayout::tileCentresAndRowHeight()
{
    CTileLayoutUI t;
    t.SetColumns(2);
    CControlUI *narrow = child(50, 20);
    CControlUI *tall = child(0, 40, RECT {0, 5, 0, 5});
    CControlUI *next = child(0, 10);
    t.AddChild(narrow);
    t.AddChild(tall);
    t.AddChild(next);
    // The cells are 150 wide and the row is 50 high. The 50 by 20 child is centred in its cell
    // both ways: (150 - 50) / 2 = 50 and (50 - 20) / 2 = 15.
    t.SetBounds(RECT {0, 0, 300, 200});
    // The row is as tall as its tallest child with that child's padding: 50.
    QCOMPARE(rect(narrow->GetBounds()), QRect(50, 15, 50, 20));
    QCOMPARE(rect(tall->GetBounds()), QRect(150, 7, 150, 40));
    QCOMPARE(next->GetBounds().top, LONG(50));
}

void tst_UILayout::tileFloatingTakesNoCell()
{
    CTileLayoutUI t;
    t.SetColumns(2);
    CControlUI *floating = child(40, 40);
    floating->SetFloat(true);
    floating->SetFixedOrigin(200, 100);
    CControlUI *first = child(0, 20);
    t.AddChild(floating);
    t.AddChild(first);
    t.SetBounds(RECT {0, 0, 300, 200});
    QCOMPARE(rect(floating->GetBounds()), QRect(200, 100, 40, 40));
    // The floating child was added first, yet this one gets the first cell. Floating children go
    // to their fixed origin with their own size and are not counted.
    QCOMPARE(rect(first->GetBounds()), QRect(0, 0, 150, 20));
    QVERIFY(t.QueryKind(L"TileLayout"));
}

void tst_UILayout::childLayoutBuildsItsFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("built");
    QTest::newRow("a skin file") << "part.xml" << true;
    QTest::newRow("a file that is not there") << "missing.xml" << false;
    QTest::newRow("no file") << "" << false;
}

void tst_UILayout::childLayoutBuildsItsFile()
{
    QFETCH(QString, file);
    QFETCH(bool, built);
    QTemporaryDir skin;
    QFile part(skin.filePath("part.xml"));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(R"(<?xml version="1.0" encoding="utf-8"?>
<Window><VerticalLayout name="part"><Label name="inside" text="from the part" height="20"/></VerticalLayout></Window>)");
    // Closing flushes the file, so its whole content is on disk before the layout reads it.
    part.close();
    CWindowManagerUI::SetResourceFolder(QString(QDir::toNativeSeparators(skin.path()) + "/").toStdWString().c_str());

    Fixture<CVerticalLayoutUI> f(RECT {0, 0, 200, 100});
    // This local variable hides the child() helper for the rest of the function.
    auto *child = new CChildLayoutUI;
    child->SetAttribute(L"xmlfile", file.toStdWString().c_str());
    // The tree is built when the layout joins the window, not when the attribute is read.
    QCOMPARE(child->GetChildCount(), 0);
    // AddChild succeeds in every row: a missing or unnamed file only leaves the layout empty.
    QVERIFY(f.control->AddChild(child));
    // The count is 1 because only the file's outer layout is a direct child. The label sits one
    // level deeper, and the window still finds it by name.
    QCOMPARE(child->GetChildCount(), built ? 1 : 0);
    QCOMPARE(f.m().FindControl(L"inside") != nullptr, built);
    if (built)
        QCOMPARE(f.m().FindControl(L"part")->GetParent(), static_cast<CControlUI *>(child));
    // Another file later changes nothing until the next initialisation.
    child->SetChildLayoutXml(L"missing.xml");
    QCOMPARE(child->GetChildCount(), built ? 1 : 0);
    // Not a container to those who ask.
    QVERIFY(child->QueryKind(L"ChildLayout"));
    QVERIFY(!child->QueryKind(L"Container"));
    QVERIFY(!child->QueryKind(L"IContainer"));
    // The resource folder belongs to the class and outlives this test, while the temporary
    // directory is deleted on return, so the path must not stay set.
    CWindowManagerUI::SetResourceFolder(L"");
}

QTEST_MAIN(tst_UILayout)
#include "tst_uilayout.moc"
