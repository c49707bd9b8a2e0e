// Lists and their items: selection and its notifications, the keys and the wheel, indexes kept in
// step as items come, move and go, header columns (the 32 limit, a hidden header, horizontal
// scrolling, dragging a column edge, "headerclick"), and how items paint, click, link and pass
// keys on to their list.
#include "ControlFixture.h"
#include "UIBuilder.h"
#include "UIListItem.h"
#include "UIScrollBar.h"
#include "WindowSetup.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
using Names = std::vector<std::wstring>;

template<typename Item = CListLabelElementUI> std::vector<Item *> addItems(CListUI *list, int count, int height = 20)
{
    std::vector<Item *> items;
    for (int i = 0; i < count; ++i) {
        auto *item = new Item;
        item->SetFixedHeight(height);
        item->SetText((L"item " + std::to_wstring(i)).c_str());
        list->AddChild(item);
        items.push_back(item);
    }
    return items;
}

std::vector<CListHeaderItemUI *> addColumns(CListUI *list, int count, int width)
{
    std::vector<CListHeaderItemUI *> columns;
    for (int i = 0; i < count; ++i) {
        auto *column = new CListHeaderItemUI;
        column->SetFixedWidth(width);
        list->AddChild(column);
        columns.push_back(column);
    }
    return columns;
}

// Lays the list out again over the whole fixture window.
void layOut(CListUI *list)
{
    list->SetBounds(RECT {0, 0, 300, 200});
}

// The list tags until the builder's own table knows them.
struct ListTags : IDialogBuilderCallback
{
    CControlUI *CreateCustomControl(const wchar_t *tag) override
    {
        const std::wstring t(tag);
        if (t == L"List")
            return new CListUI;
        if (t == L"ListHeader")
            return new CListHeaderUI;
        if (t == L"ListHeaderItem")
            return new CListHeaderItemUI;
        if (t == L"ListLabelElement")
            return new CListLabelElementUI;
        if (t == L"ListTextElement")
            return new CListTextElementUI;
        return nullptr;
    }
};

} // namespace

class tst_UIList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void selectionRules();
    void keyboard_data();
    void keyboard();
    void indexesFollowInsertMoveAndRemove();
    void headerColumns();
    void hiddenHeaderAndHorizontalScrolling();
    void wheelScrollsOrSelects();
    void headerClickAndColumnDrag();
    void alternateAndSelectedBackgrounds();
    void selectedImageLeavesOutTheLine();
    void selectionByAttributeClickAndHiding();
    void links_data();
    void links();
    void disabledItemsAndKeys();
    void builtThroughTheBuilderCallback();
    void textProviderFillsTheCells();

private:
    QTemporaryDir m_dir;
};

void tst_UIList::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
    QImage solid(8, 8, QImage::Format_ARGB32);
    solid.fill(qRgb(0, 0, 255));
    QVERIFY(solid.save(m_dir.filePath("selected.png")));
    CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(m_dir.path()).toStdWString().c_str());
}

void tst_UIList::selectionRules()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto items = addItems(list, 5);
    layOut(list);

    QVERIFY(list->SelectIndex(1));
    QCOMPARE(f.listener.types, Names({L"itemselect"}));
    QCOMPARE(f.listener.wParams.back(), WPARAM(1));
    QCOMPARE(f.listener.lParams.back(), LPARAM(-1));
    QVERIFY(items[1]->IsItemSelected());

    // The same index again: true, nothing sent.
    QVERIFY(list->SelectIndex(1));
    QCOMPARE(f.listener.types.size(), size_t(1));

    // A disabled item is refused, and the previous selection is gone as well.
    items[3]->SetEnabled(false);
    QVERIFY(!list->SelectIndex(3));
    QCOMPARE(list->GetSelectedIndex(), -1);
    QVERIFY(!items[1]->IsItemSelected());
    QCOMPARE(f.listener.types.size(), size_t(1));

    // Hidden items, controls that are no list items, and indexes outside are refused too.
    items[4]->SetVisible(false);
    QVERIFY(!list->SelectIndex(4));
    list->AddChild(new CControlUI);
    QVERIFY(!list->SelectIndex(5));
    QVERIFY(!list->SelectIndex(9));
    QCOMPARE(f.listener.types.size(), size_t(1));

    QVERIFY(list->SelectIndex(2));
    QCOMPARE(f.listener.lParams.back(), LPARAM(-1));
    QVERIFY(list->SelectIndex(0));
    QCOMPARE(f.listener.wParams.back(), WPARAM(0));
    QCOMPARE(f.listener.lParams.back(), LPARAM(2));
}

void tst_UIList::keyboard_data()
{
    QTest::addColumn<int>("disabled");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");
    QTest::newRow("down") << -1 << 1 << int(VK_DOWN) << 2;
    QTest::newRow("down skips a disabled item") << 2 << 1 << int(VK_DOWN) << 3;
    QTest::newRow("up skips a disabled item") << 2 << 3 << int(VK_UP) << 1;
    QTest::newRow("up from the first stays") << -1 << 0 << int(VK_UP) << 0;
    QTest::newRow("home with the first disabled") << 0 << 3 << int(VK_HOME) << 1;
    QTest::newRow("end with the last disabled") << 4 << 1 << int(VK_END) << 3;
    QTest::newRow("down from nothing") << -1 << -1 << int(VK_DOWN) << 0;
}

void tst_UIList::keyboard()
{
    QFETCH(int, disabled);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, selected);
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    auto items = addItems(f.control, 5);
    layOut(f.control);
    if (disabled >= 0)
        items[size_t(disabled)]->SetEnabled(false);
    f.control->SelectIndex(start);
    deliver(f.control, UIEVENT_KEYDOWN, 0, 0, wchar_t(key));
    QCOMPARE(f.control->GetSelectedIndex(), selected);
    // A selection made by a key takes the focus.
    if (selected != start)
        QCOMPARE(f.m().GetFocusedControl(), static_cast<CControlUI *>(items[size_t(selected)]));
}

void tst_UIList::indexesFollowInsertMoveAndRemove()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto items = addItems(list, 5);
    layOut(list);
    list->SelectIndex(2);

    // Inserting before the selection keeps the same item selected and renumbers.
    auto *first = new CListLabelElementUI;
    QVERIFY(list->InsertChild(first, 0));
    QCOMPARE(first->GetListIndex(), 0);
    QCOMPARE(list->GetSelectedIndex(), 3);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(items[size_t(i)]->GetListIndex(), i + 1);

    // Moving keeps the selected item selected under its new index.
    QVERIFY(list->MoveChildTo(items[2], 5));
    QCOMPARE(list->GetSelectedIndex(), 5);
    QCOMPARE(items[3]->GetListIndex(), 3);
    QCOMPARE(items[4]->GetListIndex(), 4);
    CListLabelElementUI stray;
    QVERIFY(!list->MoveChildTo(&stray, 0));

    // Removing the selected item selects its neighbour without the focus; the notification
    // reports no previous selection.
    items[4]->SetEnabled(false);
    f.listener.types.clear();
    f.listener.lParams.clear();
    CControlUI *focus = f.m().GetFocusedControl();
    QVERIFY(list->RemoveChild(items[2]));
    QCOMPARE(list->GetSelectedIndex(), 3);
    QVERIFY(items[3]->IsItemSelected());
    QCOMPARE(f.listener.types, Names({L"itemselect"}));
    QCOMPARE(f.listener.lParams, std::vector<LPARAM>({-1}));
    QCOMPARE(f.m().GetFocusedControl(), focus);

    // Removing an item before the selection shifts it down by one.
    QVERIFY(list->RemoveChildAt(0));
    QCOMPARE(list->GetSelectedIndex(), 2);
    QCOMPARE(items[0]->GetListIndex(), 0);
    QVERIFY(!list->RemoveChildAt(7));

    list->RemoveAllChildren();
    QCOMPARE(list->GetSelectedIndex(), -1);
    QCOMPARE(list->GetChildCount(), 0);
    pump();
}

void tst_UIList::headerColumns()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto columns = addColumns(list, 33, 50);
    QCOMPARE(list->GetListHeader()->GetChildCount(), 33);
    QCOMPARE(list->GetListSettings()->nColumns, 32);
    // Header items go to the header, not among the items.
    QCOMPARE(list->GetChildCount(), 0);
    addItems<CListTextElementUI>(list, 2);
    layOut(list);
    const RECT header = list->GetListHeader()->GetBounds();
    QVERIFY(header.bottom > header.top);
    QCOMPARE(rect(list->GetListSettings()->rcColumn[1]), QRect(50, 0, 50, header.bottom - header.top));
    QCOMPARE(list->GetListSettings()->rcColumn[31].left, LONG(31 * 50));
    // The body starts below the header.
    QCOMPARE(list->GetListBody()->GetBounds().top, header.bottom);

    // A header bar from a skin replaces the empty built-in one only.
    auto *other = new CListHeaderUI;
    list->AddChild(other);
    QVERIFY(list->GetListHeader() != other);
    QVERIFY(list->RemoveChild(other));
    pump();
}

void tst_UIList::hiddenHeaderAndHorizontalScrolling()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    addColumns(list, 4, 120);
    auto rows = addItems<CListTextElementUI>(list, 3);
    list->SetAttribute(L"header", L"hidden");
    layOut(list);
    const UIListSettings &s = *list->GetListSettings();
    // Laid out at height 0, the hidden header still gives the items their columns.
    QCOMPARE(rect(list->GetListHeader()->GetBounds()), QRect(0, 0, 300, 0));
    QCOMPARE(rect(s.rcColumn[2]), QRect(240, 0, 120, 0));
    QCOMPARE(list->GetListBody()->GetBounds().top, LONG(0));
    // Items are as wide as the columns together.
    QCOMPARE(rows[0]->GetWidth(), 480);

    list->EnableScrollBars(false, true);
    layOut(list);
    CScrollBarUI *bar = list->GetHorizontalScrollBar();
    QVERIFY(bar && bar->IsVisible());
    QCOMPARE(bar->GetRange(), 180);
    list->SetScrollOffset(SIZE {30, 0});
    QCOMPARE(s.rcColumn[0].left, LONG(-30));
    QCOMPARE(s.rcColumn[3].left, LONG(330));
    QCOMPARE(rows[1]->GetBounds().left, LONG(-30));
    // A new layout keeps the columns where the scrolling put them.
    layOut(list);
    QCOMPARE(s.rcColumn[0].left, LONG(-30));
    QVERIFY(!list->GetListHeader()->GetChildAt(0)->IsVisible());
}

void tst_UIList::wheelScrollsOrSelects()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto items = addItems(list, 20);
    list->EnableScrollBars(true, false);
    layOut(list);
    list->SelectIndex(0);

    // The wheel over an item reaches the list; without scroll-select it scrolls.
    deliver(items[3], UIEVENT_SCROLLWHEEL, 10, 70, 0, 1);
    QCOMPARE(list->GetSelectedIndex(), 0);
    QVERIFY(list->GetScrollOffset().cy > 0);

    list->SetAttribute(L"scrollselect", L"true");
    const LONG offset = list->GetScrollOffset().cy;
    deliver(items[3], UIEVENT_SCROLLWHEEL, 10, 70, 0, 1);
    QCOMPARE(list->GetSelectedIndex(), 1);
    deliver(items[3], UIEVENT_SCROLLWHEEL, 10, 70, 0, 0);
    QCOMPARE(list->GetSelectedIndex(), 0);
    // Item 0 lies above the view again: selecting it scrolls it back in.
    QVERIFY(list->GetScrollOffset().cy < offset || offset == 0);
}

void tst_UIList::headerClickAndColumnDrag()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto columns = addColumns(list, 2, 100);
    addItems<CListTextElementUI>(list, 1);
    layOut(list);
    CListHeaderItemUI *h = columns[0];
    const int y = h->GetBounds().top + 2;

    // Outside the grab area (the 4-pixel strip and 4 more inside it): a click.
    deliver(h, UIEVENT_BUTTONDOWN, 50, y);
    QCOMPARE(f.listener.types, Names({L"headerclick"}));
    QVERIFY(h->GetState() & UISTATE_PUSHED);
    deliver(h, UIEVENT_BUTTONUP, 50, y);
    QCOMPARE(h->GetState() & UISTATE_PUSHED, UINT(0));

    // Inside it: a drag that sends nothing and widens the column.
    deliver(h, UIEVENT_BUTTONDOWN, 93, y);
    QVERIFY(h->GetState() & UISTATE_CAPTURED);
    deliver(h, UIEVENT_MOUSEMOVE, 123, y);
    deliver(h, UIEVENT_BUTTONUP, 123, y);
    QCOMPARE(f.listener.types.size(), size_t(1));
    QCOMPARE(h->GetFixedWidth(), 130);
    layOut(list);
    QCOMPARE(list->GetListSettings()->rcColumn[1].left, LONG(130));

    // Never down to the minimum width (16).
    deliver(h, UIEVENT_BUTTONDOWN, 128, y);
    deliver(h, UIEVENT_MOUSEMOVE, 15, y);
    QCOMPARE(h->GetFixedWidth(), 17);
    layOut(list);
    deliver(h, UIEVENT_MOUSEMOVE, 14, y);
    QCOMPARE(h->GetFixedWidth(), 17);
    deliver(h, UIEVENT_BUTTONUP, 14, y);

    // A column that may not be dragged only clicks.
    h->SetAttribute(L"dragable", L"false");
    deliver(h, UIEVENT_BUTTONDOWN, 15, y);
    QCOMPARE(h->GetState() & UISTATE_CAPTURED, UINT(0));
    QCOMPARE(f.listener.types.size(), size_t(1));
}

void tst_UIList::alternateAndSelectedBackgrounds()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    list->ApplyAttributeString(LR"(itembkcolor="#FF00C000" itemaltbk="true" itemselectedbkcolor="#FFC00000")");
    auto items = addItems(list, 5);
    layOut(list);
    list->SelectIndex(3);
    Canvas canvas(300, 200);
    for (auto *item : items)
        item->Paint(canvas.dc, item->GetBounds());
    const auto colourOf = [&](int i) {
        const RECT r = items[size_t(i)]->GetBounds();
        return canvas.at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    QCOMPARE(colourOf(0), qRgb(0, 0xC0, 0));
    QCOMPARE(colourOf(1), qRgb(0, 0, 0));
    QCOMPARE(colourOf(2), qRgb(0, 0xC0, 0));
    QCOMPARE(colourOf(3), qRgb(0xC0, 0, 0));
    QCOMPARE(colourOf(4), qRgb(0, 0xC0, 0));
}

void tst_UIList::selectedImageLeavesOutTheLine()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    list->ApplyAttributeString(LR"(itemlinecolor="#FFFFFFFF" itemselectedbkcolor="#FFC00000")");
    auto items = addItems(list, 2);
    layOut(list);
    list->SelectIndex(0);
    const auto paint = [&](CListLabelElementUI *item, Canvas &canvas) { item->Paint(canvas.dc, item->GetBounds()); };
    const auto lineAt = [&](CListLabelElementUI *item, const Canvas &canvas) {
        const RECT r = item->GetBounds();
        return canvas.at(r.left + 10, r.bottom - 1) == qRgb(255, 255, 255);
    };
    {
        // Without a selected image: the selected colour and the line.
        Canvas canvas(300, 200);
        paint(items[0], canvas);
        paint(items[1], canvas);
        QVERIFY(lineAt(items[0], canvas));
        QVERIFY(lineAt(items[1], canvas));
        QCOMPARE(canvas.at(10, items[0]->GetBounds().top + 5), qRgb(0xC0, 0, 0));
    }
    list->SetAttribute(L"itemselectedimage", L"selected.png");
    DrawSpy spy;
    Canvas canvas(300, 200);
    paint(items[0], canvas);
    paint(items[1], canvas);
    QCOMPARE(spy.descriptions(), std::vector<std::wstring>({L"selected.png"}));
    QVERIFY(!lineAt(items[0], canvas));
    QVERIFY(lineAt(items[1], canvas));
    QCOMPARE(canvas.at(10, items[0]->GetBounds().top + 5), qRgb(0, 0, 255));
}

void tst_UIList::selectionByAttributeClickAndHiding()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto items = addItems(list, 4);
    layOut(list);

    // "selected" selects whatever its value says.
    items[1]->SetAttribute(L"selected", L"false");
    QVERIFY(items[1]->IsItemSelected());
    QCOMPARE(list->GetSelectedIndex(), 1);

    // Hiding the selected item leaves nothing selected and sends nothing.
    f.listener.types.clear();
    items[1]->SetVisible(false);
    QCOMPARE(list->GetSelectedIndex(), -1);
    QVERIFY(!items[1]->IsItemSelected());
    QVERIFY(f.listener.types.empty());

    // A right-button press clicks and selects, like a left one.
    const RECT r = items[2]->GetBounds();
    deliver(items[2], UIEVENT_RBUTTONDOWN, r.left + 5, r.top + 5);
    QCOMPARE(f.listener.types, Names({L"itemclick", L"itemselect"}));
    QCOMPARE(list->GetSelectedIndex(), 2);

    // Hot follows the mouse, and a disabled item takes neither hover nor a click.
    deliver(items[3], UIEVENT_MOUSEENTER, r.left + 5, r.top + 25);
    QVERIFY(items[3]->GetState() & UISTATE_HOT);
    items[3]->SetEnabled(false);
    QCOMPARE(items[3]->GetState(), UINT(0));
    QVERIFY(!items[3]->SetItemSelected(true));
    deliver(items[3], UIEVENT_BUTTONDOWN, r.left + 5, r.top + 25);
    QCOMPARE(list->GetSelectedIndex(), 2);
}

void tst_UIList::links_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("links");
    QTest::newRow("html off") << false << 0;
    QTest::newRow("nine links, html on") << true << 8;
}

void tst_UIList::links()
{
    QFETCH(bool, html);
    QFETCH(int, links);
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    addColumns(list, 3, 100);
    list->SetAttribute(L"itemshowhtml", html ? L"true" : L"false");
    auto rows = addItems<CListTextElementUI>(list, 1);
    CListTextElementUI *row = rows[0];
    for (int c = 0; c < 3; ++c) {
        std::wstring text;
        for (int k = 0; k < 3; ++k) {
            const std::wstring name = std::to_wstring(c * 3 + k);
            text += L"<a l" + name + L">" + name + L"</a> ";
        }
        row->SetColumnText(c, text.c_str());
    }
    layOut(list);
    Canvas canvas(300, 200);
    row->Paint(canvas.dc, row->GetBounds());
    QCOMPARE(row->GetLinkCount(), links);
    QCOMPARE(bool(row->GetBehaviourFlags() & UIFLAG_SETCURSOR), links > 0);
    if (links == 0)
        return;
    // The first eight links are kept, in order; a click on one sends "link" with its index.
    QCOMPARE(std::wstring(row->GetLinkText(7).GetData()), std::wstring(L"l7"));
    const RECT link = row->GetLinkRect(4);
    QVERIFY(link.left >= 100 && link.right <= 200);
    deliver(row, UIEVENT_BUTTONUP, link.left + 1, link.top + 1);
    QCOMPARE(f.listener.types, Names({L"link"}));
    QCOMPARE(f.listener.wParams.back(), WPARAM(4));
}

void tst_UIList::disabledItemsAndKeys()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    auto items = addItems(list, 3);
    layOut(list);

    // A double click activates an enabled item; on a disabled one it goes nowhere.
    deliver(items[0], UIEVENT_DBLCLICK, 5, 5);
    QCOMPARE(f.listener.types, Names({L"itemactivate"}));
    items[1]->SetEnabled(false);
    const int before = f.root->count(UIEVENT_DBLCLICK);
    deliver(items[1], UIEVENT_DBLCLICK, 5, 25);
    QCOMPARE(f.listener.types.size(), size_t(1));
    QCOMPARE(f.root->count(UIEVENT_DBLCLICK), before);

    // Keys other than Return on an item reach the list's navigation; Return on the list
    // activates the selected item.
    list->SelectIndex(0);
    deliver(items[0], UIEVENT_KEYDOWN, 0, 0, VK_DOWN);
    QCOMPARE(list->GetSelectedIndex(), 2);
    f.listener.types.clear();
    deliver(list, UIEVENT_KEYDOWN, 0, 0, VK_RETURN);
    QCOMPARE(f.listener.types, Names({L"itemactivate"}));
    // Return on a disabled item is the list's: it activates the selected item.
    deliver(items[1], UIEVENT_KEYDOWN, 0, 0, VK_RETURN);
    QCOMPARE(f.listener.types, Names({L"itemactivate", L"itemactivate"}));
}

void tst_UIList::builtThroughTheBuilderCallback()
{
    Fixture<CVerticalLayoutUI> f(RECT {0, 0, 300, 200});
    ListTags tags;
    CSkinBuilder builder;
    CControlUI *built = builder.BuildFrom(LR"(<Window><List header="hidden" itemtextcolor="#FF102030">
        <ListHeader><ListHeaderItem text="A" width="100"/><ListHeaderItem text="B" width="120"/></ListHeader>
        <ListTextElement/><ListLabelElement text="two" selected="false"/><ListLabelElement text="three"/>
        </List></Window>)",
        nullptr, &tags, &f.m(), nullptr);
    auto *list = built ? static_cast<CListUI *>(built->QueryKind(L"List")) : nullptr;
    QVERIFY(list);
    QVERIFY(f.control->AddChild(list));
    f.control->SetBounds(RECT {0, 0, 200, 100});
    // The skin's header bar took the place of the empty built-in one; the rest are items.
    QCOMPARE(list->GetListHeader()->GetChildCount(), 2);
    QVERIFY(!list->GetListHeader()->IsVisible());
    QCOMPARE(list->GetChildCount(), 3);
    QCOMPARE(list->GetSelectedIndex(), 1);
    QCOMPARE(static_cast<CListLabelElementUI *>(list->GetChildAt(2))->GetListIndex(), 2);
    const UIListSettings &s = *list->GetListSettings();
    QCOMPARE(s.nColumns, 2);
    QCOMPARE(s.rcColumn[1].left, LONG(100));
    QCOMPARE(s.dwTextColor, DWORD(0xFF102030));
}

void tst_UIList::textProviderFillsTheCells()
{
    Fixture<CListUI> f(RECT {0, 0, 300, 200});
    CListUI *list = f.control;
    addColumns(list, 3, 100);
    auto items = addItems<CListTextElementUI>(list, 2);
    // Two cells have text, of 2 and 6 characters; the items' own texts are not shown.
    struct Provider : IListTextProvider
    {
        QStringList asked;
        std::vector<CControlUI *> senders;
        CUIString GetCellText(CControlUI *control, int row, int column) override
        {
            asked << QString("%1,%2").arg(row).arg(column);
            senders.push_back(control);
            return row == 0 && column == 0 ? L"ab" : row == 1 && column == 2 ? L"abcdef" : L"";
        }
    } provider;
    list->SetTextProvider(&provider);
    QVERIFY(list->GetTextProvider() == &provider);
    layOut(list);

    Canvas canvas(300, 200, qRgba(255, 255, 255, 255));
    list->Paint(canvas.dc, RECT {0, 0, 300, 200});
    QCOMPARE(provider.asked, QStringList({"0,0", "0,1", "0,2", "1,0", "1,1", "1,2"}));
    QCOMPARE(
        provider.senders, (std::vector<CControlUI *> {items[0], items[0], items[0], items[1], items[1], items[1]}));
    // The width of the dark (text) pixels in each cell.
    const auto textWidth = [&](int row, int column) {
        const RECT item = items[size_t(row)]->GetBounds();
        int first = -1, last = -1;
        for (int x = column * 100; x < column * 100 + 100; ++x)
            for (int y = item.top; y < item.bottom; ++y)
                if (qGray(canvas.at(x, y)) < 100) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    };
    const int two = textWidth(0, 0), six = textWidth(1, 2);
    QVERIFY2(two > 0 && six > 2 * two, qPrintable(QString("%1 %2").arg(two).arg(six)));
    for (const QPoint &empty : {QPoint(0, 1), QPoint(0, 2), QPoint(1, 0), QPoint(1, 1)})
        QCOMPARE(textWidth(empty.x(), empty.y()), 0);
}

QTEST_MAIN(tst_UIList)
#include "tst_uilist.moc"
