// The skin builder: the tag table, fonts and default attributes, window settings applied before
// the root is installed, includes from files, texts and resources (and ones that include
// themselves), unknown tags and the callback, and controls that nothing could own.
#include "SkinFixture.h"
#include "UIBuilder.h"
#include "UIButton.h"
#include "UIContainer.h"
#include "UILabel.h"
#include "UILayout.h"
#include "UITreeView.h"
#include "WinResource.h"
#include "WindowSetup.h"

#include <QDir>
#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

using namespace skintest;

namespace {

// Builds control trees with CSkinBuilder from files, inline text and registered resources, then
// compares type names, control names and the manager's state with what the skin should give.
// initTestCase() sets up the resource folder and the numbered resources that the later tests load.
// BuildFrom() returns a tree that no window owns yet, so each test that gets one either installs
// it with SetRootControl(), which passes it to the manager, or deletes it. The helpers look at one
// level of a tree at a time, through the container interface.
std::wstring str(const wchar_t *text)
{
    return text ? std::wstring(text) : std::wstring(L"<null>");
}

// The type names of a container's children, in order.
std::vector<std::wstring> childTypes(CControlUI *control)
{
    std::vector<std::wstring> types;
    // A null control or one without the container interface leaves this null, and the list stays
    // empty. A test comparing the list then fails with a readable difference instead of crashing.
    auto *container = control ? static_cast<IContainerUI *>(control->QueryKind(L"IContainer")) : nullptr;
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        types.emplace_back(container->GetChildAt(i)->GetTypeName());
    return types;
}

// Searches the direct children only and returns the first match, or null when there is none.
// Unlike childTypes() it needs a non-null control.
CControlUI *childNamed(CControlUI *control, const wchar_t *name)
{
    auto *container = static_cast<IContainerUI *>(control->QueryKind(L"IContainer"));
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (container->GetChildAt(i)->GetName() == name)
            return container->GetChildAt(i);
    return nullptr;
}

struct Callback : IDialogBuilderCallback
{
    // Records each tag the builder asks about, in order, including those that are then declined.
    std::vector<std::wstring> asked;
    CControlUI *CreateCustomControl(const wchar_t *tag) override
    {
        asked.emplace_back(tag);
        // "Gauge" gets a container so that its children have somewhere to go; null declines the
        // tag. The new control becomes part of the built tree and is freed with it.
        return std::wcscmp(tag, L"Gauge") == 0 ? new CContainerUI : nullptr;
    }
};

// A window of 300 × 200 whose manager the builder feeds.
struct BuiltWindow
{
    SkinWindow window;
    // Created hidden and at a known size, so a test can tell whether the skin's size was applied
    // or the 300 × 200 was left alone.
    BuiltWindow() { window.Create(nullptr, L"builder", WS_POPUP, 0, 0, 0, 300, 200); }
    ~BuiltWindow() { DestroyWindow(window.GetWindowHandle()); }
    // Measures the whole window, not the client area, to match the size given to Create().
    SIZE size()
    {
        RECT r {};
        GetWindowRect(window.GetWindowHandle(), &r);
        return SIZE {r.right - r.left, r.bottom - r.top};
    }
};

// Loaded as a resource, so the include's "source" is a resource number too: 201 is kResourcePart,
// and count 2 gives two labels under the root.
const char kResourceSkin[] = "<Window><VerticalLayout name=\"root\"><Include source=\"201\" count=\"2\"/>"
                             "</VerticalLayout></Window>";
// Names its own number, 202, to form the shortest possible loop. The label after the include shows
// that building goes on once the loop is refused.
const char kResourceSelf[] = "<Window><VerticalLayout><Include source=\"202\"/><Label/></VerticalLayout></Window>";
// The outer element is only a wrapper: its children are placed where the include stands, and it
// yields no control itself.
const char kResourcePart[] = "<Part><Label text=\"\xe6\xa0\x87\xe7\xad\xbe\"/></Part>";
} // namespace

class tst_UIBuilder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tagTable_data();
    void tagTable();
    void fontsDefaultsAndWindowSettings();
    void topElementOtherThanWindow();
    void includeBuildsCountTimes_data();
    void includeBuildsCountTimes();
    void unknownTagsGoToTheCallback();
    void unownedControlsAreFreed();
    void treeNodes();
    void sourcesThatDoNotLoad_data();
    void sourcesThatDoNotLoad();
};

void tst_UIBuilder::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
    // File names in the tests, such as "include-part.xml", are looked up in this folder.
    CWindowManagerUI::SetResourceFolder(QString(QDir::toNativeSeparators(YDK_TEST_DATA) + "/").toStdWString().c_str());
    // Registered under the type "xml"; sourcesThatDoNotLoad() later asks for the same number under
    // another type. The lengths are counted in bytes.
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(200), kResourceSkin, std::strlen(kResourceSkin));
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(201), kResourcePart, std::strlen(kResourcePart));
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(202), kResourceSelf, std::strlen(kResourceSelf));
}

void tst_UIBuilder::cleanupTestCase()
{
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(200), nullptr, 0);
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(201), nullptr, 0);
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(202), nullptr, 0);
    // The folder belongs to the class and not to one manager, so it would otherwise outlive these
    // tests.
    CWindowManagerUI::SetResourceFolder(L"");
}

void tst_UIBuilder::tagTable_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("type");
    // An empty type means that no control is created. "button", "edit" and "Buttons" show that a
    // tag must match exactly, including its case. "Window" and "Include" are part of the skin
    // language but are not controls, so the table doesn't know them.
    const char *rows[][2] = {{"Control", "ControlUI"}, {"Label", "LabelUI"}, {"Progress", "ProgressUI"},
        {"Text", "TextUI"}, {"Button", "ButtonUI"}, {"Option", "OptionUI"}, {"CheckBox", "CheckBoxUI"},
        {"Container", "ContainerUI"}, {"ScrollBar", "ScrollBarUI"}, {"VerticalLayout", "VerticalLayoutUI"},
        {"HorizontalLayout", "HorizontalLayoutUI"}, {"TabLayout", "TabLayoutUI"}, {"Edit", "EditUI"},
        {"RichEdit", "RichEditUI"}, {"Combo", "ComboUI"}, {"Slider", "SliderUI"}, {"ChildLayout", "ChildLayoutUI"},
        {"TileLayout", "TileLayoutUI"}, {"List", "ListUI"}, {"ListHeader", "ListHeaderUI"},
        {"ListHeaderItem", "ListHeaderItemUI"}, {"ListLabelElement", "ListLabelElementUI"},
        {"ListTextElement", "ListTextElementUI"}, {"ListContainerElement", "ListContainerElementUI"},
        {"ActiveX", "ActiveXUI"}, {"WebBrowser", "WebBrowserUI"}, {"Flash", "Flash"}, {"TreeView", "TreeViewUI"},
        {"TreeNode", "TreeNodeUI"}, {"DateTime", "DateTimeUI"}, {"ComboBox", "ComboBoxUI"}, {"button", ""},
        {"Buttons", ""}, {"edit", ""}, {"Window", ""}, {"Include", ""}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1];
}

void tst_UIBuilder::tagTable()
{
    QFETCH(QString, tag);
    QFETCH(QString, type);
    const std::wstring wide = tag.toStdWString();
    CControlUI *control = CSkinBuilder::CreateControlForTag(wide.c_str());
    // A null control becomes an empty QString, which compares equal to the empty type in the rows.
    QCOMPARE(control ? QString::fromWCharArray(control->GetTypeName()) : QString(), type);
    // The control never had a parent or a manager, so the test must free it; for the rows without
    // a type this deletes null, which does nothing.
    delete control;
}

void tst_UIBuilder::fontsDefaultsAndWindowSettings()
{
    BuiltWindow w;
    CWindowManagerUI &m = w.window.manager;
    CSkinBuilder builder;
    CControlUI *root = builder.BuildFrom(L"window-resources.xml", nullptr, nullptr, &m);
    // Stops here with the builder's own message, since everything below needs the root.
    QVERIFY2(root, qPrintable(QString::fromWCharArray(builder.LastError())));
    // The size is applied while no root is installed, so the window takes it at once.
    QCOMPARE(w.size().cx, 468L);
    // The window was created as 300 × 200, so 468 × 138 can only have come from the skin.
    QCOMPARE(w.size().cy, 138L);
    QCOMPARE(m.GetInitialSize().cx, 468L);
    QCOMPARE(m.GetResizeBorder().left, 4L);
    QCOMPARE(m.GetCaptionArea().bottom, 30L);
    QCOMPARE(m.GetCornerSize().cx, 5L);
    QCOMPARE(m.GetMinimumSize().cy, 100L);
    QCOMPARE(m.DefaultTextColor(), DWORD(0xFF123456));
    QCOMPARE(m.SelectedBackColor(), DWORD(0xFFBAE4FF));

    // Fonts by index in document order; without "size" a font is 12.
    QCOMPARE(m.FontCount(), 2);
    QCOMPARE(m.FontInfoAt(0)->iSize, 12);
    QVERIFY(!m.FontInfoAt(0)->bBold);
    QCOMPARE(m.FontInfoAt(1)->iSize, 16);
    QVERIFY(m.FontInfoAt(1)->bBold);
    // The two fonts differ in size, 12 and 16, so 16 identifies the second one as the default.
    QCOMPARE(m.DefaultFontInfo()->iSize, 16);

    // The first Default of a tag wins; the element's own attribute overrides it.
    auto *plain = static_cast<CButtonUI *>(childNamed(root, L"plain"));
    auto *own = static_cast<CButtonUI *>(childNamed(root, L"own"));
    // Guards the reads below: childNamed() gives null when a name is missing. The casts above also
    // rely on both names belonging to buttons.
    QVERIFY(plain && own);
    QCOMPARE(plain->GetTextColor(), DWORD(0xFFFF0000));
    QCOMPARE(plain->GetFont(), 1);
    // "own" differs from "plain" in its text colour but still has font 1, so overriding one
    // attribute does not discard the others.
    QCOMPARE(own->GetTextColor(), DWORD(0xFF00FF00));
    QCOMPARE(own->GetFont(), 1);

    // Built controls are detached until the root is installed.
    QVERIFY(!root->GetWindowManager());
    QVERIFY(!plain->GetWindowManager());
    // Installing the root is what connects the tree to the manager: before it both controls had
    // none, and after it they can be found by name.
    QVERIFY(m.SetRootControl(root));
    QCOMPARE(m.FindControl(L"own"), own);
    QCOMPARE(own->GetParent(), root);
}

void tst_UIBuilder::topElementOtherThanWindow()
{
    BuiltWindow w;
    CWindowManagerUI &m = w.window.manager;
    CSkinBuilder builder;
    CControlUI *root = builder.BuildFrom(L"not-window.xml", nullptr, nullptr, &m);
    QVERIFY(root);
    QCOMPARE(str(root->GetTypeName()), std::wstring(L"HorizontalLayoutUI"));
    // Still the width the window was created with: window settings are not taken from a
    // description whose top element is not Window, although its font is registered just below.
    QCOMPARE(w.size().cx, 300L);
    QCOMPARE(m.GetCornerSize().cx, 0L);
    QCOMPARE(m.FontCount(), 1);
    QCOMPARE(m.FontInfoAt(0)->iSize, 14);
    auto *label = static_cast<CLabelUI *>(childNamed(root, L"caption"));
    QVERIFY(label);
    QCOMPARE(label->GetTextColor(), DWORD(0xFF336699));
    // Passes the tree to the manager, so it is not deleted here as "other" is below.
    m.SetRootControl(root);

    // Without a window the Window settings wait; resources still register.
    CWindowManagerUI bare;
    CSkinBuilder second;
    CControlUI *other = second.BuildFrom(L"window-resources.xml", nullptr, nullptr, &bare);
    QVERIFY(other);
    // The same file gave 468 when the manager had a window. Here the size stays 0 while both fonts
    // are still registered.
    QCOMPARE(bare.GetInitialSize().cx, 0L);
    QCOMPARE(bare.FontCount(), 2);
    // This tree is never installed in "bare", so it has to be freed by hand.
    delete other;
}

void tst_UIBuilder::includeBuildsCountTimes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("resource");
    QTest::addColumn<QStringList>("types");
    // The included part holds a button and an option. Three rounds give 3 × 2 = 6 controls, and
    // the label that follows the include is the seventh.
    const QStringList three {"ButtonUI", "OptionUI", "ButtonUI", "OptionUI", "ButtonUI", "OptionUI", "LabelUI"};
    QTest::newRow("file, count 3") << "include-three.xml" << false << three;
    // The source can be the description itself instead of a file name. Its angle brackets are
    // escaped because it sits inside an attribute.
    QTest::newRow("text, count 2") << "<Window><HorizontalLayout><Include source=\"&lt;P&gt;&lt;Text/&gt;&lt;/P&gt;\" "
                                      "count=\"2\"/></HorizontalLayout></Window>"
                                   << false << QStringList {"TextUI", "TextUI"};
    // Leaving out "count" means once.
    QTest::newRow("no count") << "<Window><HorizontalLayout><Include source=\"include-part.xml\"/>"
                                 "</HorizontalLayout></Window>"
                              << false << QStringList {"ButtonUI", "OptionUI"};
    // Without a source there is nothing to repeat, so the count has no effect and the root stays
    // empty.
    QTest::newRow("no source") << "<Window><HorizontalLayout><Include count=\"2\"/><Include/>"
                                  "</HorizontalLayout></Window>"
                               << false << QStringList {};
    // A file that can't be loaded costs only its own include: the label after it is still built,
    // and so is the root.
    QTest::newRow("missing file") << "<Window><HorizontalLayout><Include source=\"absent.xml\"/><Label/>"
                                     "</HorizontalLayout></Window>"
                                  << false << QStringList {"LabelUI"};
    // Loads kResourceSkin, which in turn includes 201 twice, so the expected types come from a
    // nested resource.
    QTest::newRow("resource numbers") << "200" << true << QStringList {"LabelUI", "LabelUI"};
    // A description that includes itself, directly or round a loop, is not included again.
    QTest::newRow("file including itself")
        << "include-self.xml" << false << QStringList {"LabelUI", "ButtonUI", "ButtonUI"};
    QTest::newRow("resource including itself") << "202" << true << QStringList {"LabelUI"};
}

void tst_UIBuilder::includeBuildsCountTimes()
{
    QFETCH(QString, source);
    QFETCH(bool, resource);
    QFETCH(QStringList, types);
    BuiltWindow w;
    CSkinBuilder builder;
    const std::wstring text = source.toStdWString();
    // For resource rows the source text is a number, turned into a resource name and looked up
    // under "xml"; otherwise the text is passed as a file name or as the skin itself.
    CControlUI *root = resource
        ? builder.BuildFrom(MAKEINTRESOURCEW(source.toInt()), L"xml", nullptr, &w.window.manager)
        : builder.BuildFrom(text.c_str(), nullptr, nullptr, &w.window.manager);
    QVERIFY(root);
    QStringList built;
    for (const std::wstring &t : childTypes(root))
        built << QString::fromStdWString(t);
    // Compared before the tree is installed, so the list shows what the builder itself produced.
    QCOMPARE(built, types);
    w.window.manager.SetRootControl(root);
    if (source == "include-three.xml") {
        // Every included option joined the one group once the tree is installed.
        CUIPtrArray *group = w.window.manager.OptionGroupMembers(L"included");
        QVERIFY(group);
        // One option for each of the three rounds; they share the group because the included part
        // names it.
        QCOMPARE(group->GetSize(), 3);
    }
}

void tst_UIBuilder::unknownTagsGoToTheCallback()
{
    // Without a callback an unknown tag goes with its children.
    {
        CSkinBuilder builder;
        // Passes neither a callback nor a manager, so building a tree must not depend on them.
        CControlUI *root = builder.BuildFrom(L"unknown-tag.xml");
        QVERIFY(root);
        // The button is all that is left of the root's children: the unknown tags are dropped, and
        // their children are not moved up in their place.
        QCOMPARE(childTypes(root), std::vector<std::wstring> {L"ButtonUI"});
        QCOMPARE(str(root->GetName()), std::wstring(L"root"));
        delete root;
    }
    // The callback is asked for unknown tags only and may build one; its children follow.
    Callback callback;
    CSkinBuilder builder;
    CControlUI *root = builder.BuildFrom(L"unknown-tag.xml", nullptr, &callback);
    QVERIFY(root);
    // The button was built without asking, and the two unknown tags were asked about in the order
    // they appear.
    QCOMPARE(callback.asked, (std::vector<std::wstring> {L"Gauge", L"Dial"}));
    // "Gauge" now has a container in its place, while "Dial", which the callback declined, is
    // missing as before.
    QCOMPARE(childTypes(root), (std::vector<std::wstring> {L"ContainerUI", L"ButtonUI"}));
    CControlUI *gauge = childNamed(root, L"gauge");
    QVERIFY(gauge);
    // The child went into the container the callback supplied, not into the root.
    QVERIFY(childNamed(gauge, L"insidegauge"));
    delete root;
}

void tst_UIBuilder::unownedControlsAreFreed()
{
    // The sanitizer build reports anything built here and not freed.
    BuiltWindow w;
    CWindowManagerUI &m = w.window.manager;
    {
        // A control at the top level after the first, and one included at the top level.
        CSkinBuilder builder;
        // With no parent given, one control can be returned and the rest have no owner. The
        // included controls come first but do not become the result; "a" does, and option "b" has
        // to be freed by the builder.
        CControlUI *first = builder.BuildFrom(L"<Window><Include source=\"include-part.xml\"/><Label name=\"a\"/>"
                                              "<Option name=\"b\" group=\"lost\"/></Window>",
            nullptr, nullptr, &m);
        QVERIFY(first);
        QCOMPARE(str(first->GetName()), std::wstring(L"a"));
        // The dropped option took its group membership with it.
        CUIPtrArray *lost = m.OptionGroupMembers(L"lost");
        // Either no group or an empty one will do. A remaining member would be a pointer to the
        // freed option.
        QVERIFY(!lost || lost->GetSize() == 0);
        CUIPtrArray *included = m.OptionGroupMembers(L"included");
        // The same holds for the options that came in through the top-level include.
        QVERIFY(!included || included->GetSize() == 0);
        delete first;
    }
    {
        // A child of a control without a container interface: that level yields nothing.
        CSkinBuilder builder;
        // The label can't hold the two buttons, so they are dropped, but it is still returned
        // itself.
        CControlUI *label = builder.BuildFrom(L"<Window><Label name=\"l\"><Button/><Button/></Label></Window>");
        QVERIFY(label);
        QCOMPARE(str(label->GetName()), std::wstring(L"l"));
        delete label;
    }
}

void tst_UIBuilder::treeNodes()
{
    BuiltWindow w;
    CWindowManagerUI &m = w.window.manager;
    {
        // Nodes inside a tree view are its top-level nodes, nodes inside a node its children; the
        // level's result is the layout, never a node.
        CSkinBuilder builder;
        CControlUI *root = builder.BuildFrom(L"<Window><VerticalLayout name=\"v\"><TreeView name=\"t\">"
                                             L"<TreeNode name=\"a\"><TreeNode name=\"a1\"/><TreeNode name=\"a2\"/>"
                                             L"</TreeNode><TreeNode name=\"b\"/></TreeView></VerticalLayout></Window>",
            nullptr, nullptr, &m);
        QVERIFY(root);
        QCOMPARE(str(root->GetName()), std::wstring(L"v"));
        auto *tree = static_cast<CTreeViewUI *>(childNamed(root, L"t"));
        QVERIFY(tree);
        std::vector<std::wstring> topLevel, names;
        // The tree view lists its nodes in one flat sequence, each node followed by its children:
        // a, a1, a2, b. The nesting is therefore read from the nodes and not from this loop.
        for (int i = 0; i < tree->GetChildCount(); ++i) {
            auto *node = static_cast<CTreeNodeUI *>(tree->GetChildAt(i)->QueryKind(L"TreeNode"));
            QVERIFY(node);
            names.emplace_back(node->GetName().GetData());
            // A node without a parent node is at the top level; a1 and a2 have one, which leaves a
            // and b.
            if (!node->GetParentNode())
                topLevel.emplace_back(node->GetName().GetData());
        }
        QCOMPARE(names, std::vector<std::wstring>({L"a", L"a1", L"a2", L"b"}));
        QCOMPARE(topLevel, std::vector<std::wstring>({L"a", L"b"}));
        auto *a = static_cast<CTreeNodeUI *>(tree->GetChildAt(0));
        // Counts the children of the node "a" itself, whereas the tree view above counts the whole
        // list of four.
        QCOMPARE(a->ChildNodeCount(), 2);
        QCOMPARE(str(a->ChildNodeAt(1)->GetName()), std::wstring(L"a2"));
        delete root;
    }
    {
        // A node in a plain layout leaves that level without a result.
        CSkinBuilder builder;
        // Passed to BuildFrom() as the parent. It stays the test's own, whatever the build
        // returns, and is deleted below.
        auto *layout = new CVerticalLayoutUI;
        CControlUI *result = builder.BuildFrom(
            L"<Window><Label name=\"l\"/><TreeNode name=\"n\"/></Window>", nullptr, nullptr, &m, layout);
        QVERIFY(!result);
        // The null result does not undo the level: the label before the node was already added to
        // the layout and stays there.
        QCOMPARE(childTypes(layout), std::vector<std::wstring>({L"LabelUI"}));
        delete layout;
    }
    {
        // Without any parent a node is skipped.
        CSkinBuilder builder;
        CControlUI *result
            = builder.BuildFrom(L"<Window><TreeNode/><Label name=\"l\"/></Window>", nullptr, nullptr, &m);
        QVERIFY(result);
        // Unlike the case above, where the node took the result away, a skipped node leaves the
        // label after it as the result.
        QCOMPARE(str(result->GetName()), std::wstring(L"l"));
        delete result;
    }
}

void tst_UIBuilder::sourcesThatDoNotLoad_data()
{
    QTest::addColumn<QString>("source");
    // 0 means that the row loads "source" as text; any other value is a resource number.
    QTest::addColumn<int>("resource");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "absent.xml" << 0 << "Error opening file";
    QTest::newRow("bad text") << "<Window><Label></Window>" << 0 << "Unmatched closing tag";
    // Number 999 is not registered. A resource that isn't found leaves the error text empty,
    // unlike a file that can't be opened.
    QTest::newRow("missing resource") << "" << 999 << "";
    // Number 200 exists, but under "xml", and the test asks for "png": type and number must both
    // match.
    QTest::newRow("resource of another type") << "" << 200 << "";
}

void tst_UIBuilder::sourcesThatDoNotLoad()
{
    QFETCH(QString, source);
    QFETCH(int, resource);
    QFETCH(QString, error);
    CSkinBuilder builder;
    const std::wstring text = source.toStdWString();
    CControlUI *built
        = resource ? builder.BuildFrom(MAKEINTRESOURCEW(resource), L"png") : builder.BuildFrom(text.c_str());
    QVERIFY(!built);
    // The builder keeps the message after the failed call, so it can be read once BuildFrom() has
    // returned null.
    QCOMPARE(QString::fromWCharArray(builder.LastError()), error);
}

QTEST_MAIN(tst_UIBuilder)
#include "tst_uibuilder.moc"
