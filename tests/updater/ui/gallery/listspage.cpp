// The gallery's page of lists: a list with a header, alternate rows, a selected and a hot row and
// links, a combo whose drop-down is open, a slider, a grid of tiles, a child layout built from a
// skin file and an expanded tree with check boxes.
#include "listspage.h"

#include "UIChildLayout.h"
#include "UICombo.h"
#include "UIListItem.h"
#include "UISlider.h"
#include "UITileLayout.h"
#include "UITreeView.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <string>

using namespace DuiLib;

namespace {
// Builds the page in two phases, because some of its states need controls that are already laid
// out. fillListsPage first writes the images and part.xml that the controls name in their
// attributes, then sets the fonts and adds each control to the root. It returns pointers to the
// three controls that showListsPageStates changes later, once the window has been painted. The
// caller must have made the same folder the resource folder and put button.png in it, since the
// slider and the child layout use that image too.
void writeListImages(const QString &folder)
{
    // Each drawing callback gets a painter on a transparent 16 × 16 image. The painter is ended
    // before saving, so that the drawing is complete in the file.
    const auto save = [&](const char *name, auto draw) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        image.save(folder + "/" + name);
    };
    save("open.png", [](QPainter &p) {
        p.setBrush(QColor(90, 90, 90));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{3, 5}, {13, 5}, {8, 11}}));
    });
    save("closed.png", [](QPainter &p) {
        p.setBrush(QColor(90, 90, 90));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{5, 3}, {11, 8}, {5, 13}}));
    });
    save("box.png", [](QPainter &p) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(110, 120, 140), 1));
        // A one-pixel pen centred on 2.5 covers exactly the pixels from 2 to 3, so the edges stay
        // sharp under antialiasing. The ticked box uses the same rectangle, so the outline does
        // not shift when the state changes.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
    });
    save("checked.png", [](QPainter &p) {
        p.setBrush(QColor(46, 110, 190));
        p.setPen(QPen(QColor(30, 80, 150), 1));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({{5, 8}, {7, 11}, {11, 5}}));
    });
    // The size equals the slider's thumbsize of 14,22, so the thumb is drawn unscaled.
    QImage thumb(14, 22, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter t(&thumb);
    t.setRenderHint(QPainter::Antialiasing);
    t.setBrush(QColor(250, 250, 252));
    t.setPen(QPen(QColor(46, 110, 190), 1.5));
    t.drawRoundedRect(QRectF(1, 1, 12, 20), 4, 4);
    t.end();
    thumb.save(folder + "/thumb.png");
}

// SetFloat(true) makes the control keep the rectangle in its pos attribute instead of being
// arranged by the parent. The returned control already belongs to the parent's children; callers
// may go on setting it up but must not add it again.
template<typename C> C *addFloating(CContainerUI *parent, const wchar_t *attributes)
{
    auto *control = new C;
    control->ApplyAttributeString(attributes);
    control->SetFloat(true);
    parent->AddChild(control);
    return control;
}

CListUI *addList(CContainerUI *root)
{
    auto *list = addFloating<CListUI>(root,
        LR"(pos="20,20,400,250" bordercolor="#FF90A0B0" bordersize="1" bkcolor="#FFFFFFFF" itemshowhtml="true" itemaltbk="true" itembkcolor="#FFF4F7FB" itemlinecolor="#FFE2E6EC" itemtextpadding="6,0,4,0" vscrollbar="true")");
    list->GetListHeader()->ApplyAttributeString(LR"(bkcolor="#FFE8ECF2" bkcolor2="#FFD6DCE6")");
    const wchar_t *titles[] = {L"\u540d\u79f0 Name", L"\u65e5\u671f Date", L"\u94fe\u63a5 Link"};
    // The widths add up to 378, the list's 380 pixels less its one-pixel border on each side.
    const int widths[] = {140, 100, 138};
    for (int i = 0; i < 3; ++i) {
        auto *column = new CListHeaderItemUI;
        column->SetFixedWidth(widths[i]);
        column->SetText(titles[i]);
        column->ApplyAttributeString(LR"(bordercolor="#FFB8C2D0" rightbordersize="1" font="0")");
        list->AddChild(column);
    }
    const wchar_t *names[] = {L"\u65bd\u5de5\u65e5\u5fd7 Site log", L"\u9690\u853d\u5de5\u7a0b Concealed works",
        L"\u6750\u6599\u8fdb\u573a Materials", L"\u6df7\u51dd\u571f Concrete", L"\u94a2\u7b4b Rebar",
        L"\u6a21\u677f Formwork", L"\u9632\u6c34 Waterproofing"};
    for (int i = 0; i < 7; ++i) {
        auto *row = new CListTextElementUI;
        row->SetFixedHeight(26);
        list->AddChild(row);
        row->SetColumnText(0, names[i]);
        // Counting from 10 keeps the number at two digits for all seven rows, 10 to 16, with no
        // padding needed.
        row->SetColumnText(1, (L"2026-12-" + std::to_wstring(10 + i)).c_str());
        // Even rows get two links and odd rows a dash. The tags are read as links because the list
        // sets itemshowhtml.
        row->SetColumnText(2, i % 2 == 0 ? L"<a open>\u6253\u5f00 open</a> <a share>share</a>" : L"\u2014");
    }
    // Row 1 is the selected one; showListsPageStates makes row 3 the hot one, so the two looks
    // appear on different rows.
    list->SelectIndex(1);
    return list;
}

CComboUI *addCombo(CContainerUI *root)
{
    auto *combo = addFloating<CComboUI>(root,
        LR"(pos="430,20,640,48" bkcolor="#FFFFFFFF" bordercolor="#FF90A0B0" bordersize="1" textpadding="6,0,6,0" itemtextpadding="6,0,0,0" dropboxsize="0,160")");
    const wchar_t *choices[] = {L"\u5317\u4eac Beijing", L"\u4e0a\u6d77 Shanghai", L"\u6210\u90fd Chengdu",
        L"\u5e7f\u5dde Guangzhou", L"\u897f\u5b89 Xi'an"};
    for (const wchar_t *choice : choices) {
        auto *item = new CListLabelElementUI;
        // Five items of 24 pixels need 120, which fits in the 160 given as the height in
        // dropboxsize.
        item->SetFixedHeight(24);
        item->SetText(choice);
        combo->AddChild(item);
    }
    // Indexes start at 0, so this picks the third choice, and the items have to be added first.
    combo->SelectIndex(2);
    return combo;
}

void addSlider(CContainerUI *root)
{
    // The track is 24 pixels high, 240 to 264, which leaves room for the 22-pixel thumb.
    auto *slider = addFloating<CSliderUI>(root,
        LR"(pos="430,240,740,264" bkcolor="#FFE0E4EA" foreimage="file='button.png' corner='8,8,8,8'" isstretchfore="true" thumbimage="file='thumb.png'" thumbsize="14,22" value="40")");
    slider->SetText(L"");
}

void addTiles(CContainerUI *root)
{
    auto *tiles = addFloating<CTileLayoutUI>(root,
        LR"(pos="430,280,740,500" itemsize="100,0" childpadding="6" bordercolor="#FF90A0B0" bordersize="1" inset="4,4,4,4")");
    const QColor colours[] = {QColor(46, 110, 190), QColor(220, 120, 40), QColor(60, 160, 90), QColor(190, 60, 70),
        QColor(120, 90, 180), QColor(40, 150, 160), QColor(150, 150, 40)};
    for (int i = 0; i < 7; ++i) {
        auto *tile = new CLabelUI;
        // Tiles 1 and 4, counted from 0, are 60 high and the others 44, so the page shows how the
        // layout copes with uneven heights.
        tile->SetFixedHeight(i % 3 == 1 ? 60 : 44);
        // rgba() yields 0xAARRGGBB with full alpha, the same form as the text colour below.
        tile->SetBackColor(colours[i].rgba());
        tile->SetTextColor(0xFFFFFFFF);
        tile->SetAttribute(L"align", L"center");
        tile->SetText((L"\u5757 tile " + std::to_wstring(i + 1)).c_str());
        tile->SetPadding(RECT {0, 0, 0, 6});
        tiles->AddChild(tile);
    }
}

void addChildLayout(const QString &folder, CContainerUI *root)
{
    // The file has to exist before the control that names it in xmlfile is created, hence the
    // order in this function.
    QFile part(folder + "/part.xml");
    if (part.open(QIODevice::WriteOnly))
        part.write(u8R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <VerticalLayout bkcolor="#FFFFFFFF" bordercolor="#FF90A0B0" bordersize="1" inset="10,8,10,8" childpadding="6">
    <Label text="子布局 Child layout" font="0" height="22" textcolor="#FF2E6EBE"/>
    <Label text="Built from part.xml" height="20" textcolor="#FF505A68"/>
    <HorizontalLayout height="28" childpadding="8">
      <Button text="确定 OK" width="66" bkcolor="#FF2E6EBE" textcolor="#FFFFFFFF"/>
      <Button text="取消 Cancel" width="86" bordercolor="#FF90A0B0" bordersize="1"/>
    </HorizontalLayout>
    <Progress height="14" value="65" bkcolor="#FFE0E4EA" foreimage="file='button.png' corner='8,8,8,8'" isstretchfore="true"/>
    <Control/>
  </VerticalLayout>
</Window>)");
    // Closing flushes the text to disk, so the child layout reads a complete file.
    part.close();
    // The layout is 180 wide; its insets of 10 on each side leave 160, exactly the two buttons of
    // 66 and 86 and the gap of 8 between them.
    addFloating<CChildLayoutUI>(root, LR"(pos="760,20,940,230" xmlfile="part.xml")");
}

// The node comes back without a parent; the caller has to add it to another node or to the tree.
CTreeNodeUI *treeNode(const wchar_t *text)
{
    auto *node = new CTreeNodeUI;
    node->SetAttribute(L"text", text);
    node->SetFixedHeight(22);
    node->GetFolderButton()->SetFixedWidth(18);
    // The dest rectangle is 16 × 16, so the arrow is not scaled. It sits centred, with 1 pixel on
    // each side of the 18-pixel button and 3 above and below in the 22-pixel row.
    node->GetFolderButton()->SetNormalImage(L"file='open.png' dest='1,3,17,19'");
    // The selected state shows the arrow that points right, the normal state the one that points
    // down.
    node->GetFolderButton()->SetSelectedImage(L"file='closed.png' dest='1,3,17,19'");
    node->GetCheckBox()->SetNormalImage(L"file='box.png' dest='1,3,17,19'");
    node->GetCheckBox()->SetSelectedImage(L"file='checked.png' dest='1,3,17,19'");
    node->GetItemButton()->SetAttribute(L"textpadding", L"4,0,0,0");
    return node;
}

CTreeViewUI *addTree(CContainerUI *root)
{
    auto *tree = addFloating<CTreeViewUI>(root,
        LR"(pos="20,270,400,500" bordercolor="#FF90A0B0" bordersize="1" bkcolor="#FFFFFFFF" visiblecheckbtn="true" itemselectedbkcolor="#FFC1E3FF")");
    CTreeNodeUI *project = treeNode(L"\u9879\u76ee Project");
    CTreeNodeUI *tables = treeNode(L"\u8868\u683c Tables");
    CTreeNodeUI *log = treeNode(L"\u65bd\u5de5\u65e5\u5fd7 Site log");
    CTreeNodeUI *works = treeNode(L"\u9690\u853d\u5de5\u7a0b Concealed works");
    CTreeNodeUI *photos = treeNode(L"\u7167\u7247 Photos");
    CTreeNodeUI *north = treeNode(L"\u5317\u5899 North wall");
    CTreeNodeUI *archive = treeNode(L"\u5f52\u6863 Archive");
    // Read depth first, the nodes are Project 0, Tables 1 and Site log 2. showListsPageStates
    // addresses rows 1 and 2 by number, so a node inserted ahead of them changes what it ticks and
    // selects.
    project->AddChild(tables);
    tables->AddChild(log);
    tables->AddChild(works);
    project->AddChild(photos);
    photos->AddChild(north);
    tree->AddNode(project);
    tree->AddNode(archive);
    return tree;
}
} // namespace

ListsPage fillListsPage(const QString &skinFolder, CWindowManagerUI &m, CContainerUI *root)
{
    writeListImages(skinFolder);
    m.SetBaseFont(L"\u5fae\u8f6f\u96c5\u9ed1", 13, false, false, false);
    // This bold font is the first one registered, the one that font="0" selects on the header and
    // in part.xml. Controls without a font attribute use the base font.
    m.RegisterFont(L"\u5fae\u8f6f\u96c5\u9ed1", 13, true, false, false);
    root->ApplyAttributeString(LR"(bkcolor="#FFF5F7FA")");
    ListsPage page;
    page.list = addList(root);
    page.combo = addCombo(root);
    addSlider(root);
    addTiles(root);
    addChildLayout(skinFolder, root);
    page.tree = addTree(root);
    return page;
}

void showListsPageStates(ListsPage &page)
{
    // A hot row under the mouse, a checked branch, and the combo's list open.
    if (CControlUI *row = page.list->GetChildAt(3)) {
        // The event goes straight to the row instead of through a real mouse move. The point is
        // taken from the row's bounds, so layout must have run by now.
        UIEvent enter;
        enter.Type = UIEVENT_MOUSEENTER;
        enter.ptMouse = POINT {row->GetBounds().left + 4, row->GetBounds().top + 4};
        row->HandleEvent(enter);
    }
    // QueryKind gives null for a row of another kind, and then neither the tick nor the selection
    // is made.
    if (auto *node = static_cast<CTreeNodeUI *>(page.tree->GetChildAt(1)->QueryKind(L"TreeNode"))) {
        node->GetCheckBox()->SetSelected(true);
        page.tree->SelectIndex(2);
    }
    page.combo->TriggerAction();
}
