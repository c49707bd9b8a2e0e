// The project tree of the workspace page against the service double: the items built from a
// project's directory tree, icons, keyboard search, depth stepping, the table filter, the
// context menus, user folders and moves by drag and drop.
#include "DocumentStore.h"
#include "ProjTreeRole.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>
#include <memory>

namespace {

// Checks the page's project tree against two fixed lists, from the items built out of them to
// menus, user folders and drops. init() puts the tables and user folders into the service double's
// store, openPage() builds the same ids into the project's data and a page on top, and the tests
// reach the items by id through item(). Edits and moves go through the page or the tree to the
// double, so their effect is checked on both sides. openPage() comes before the first use of the
// page; depthSteps() builds its own nodes instead.
struct Node
{
    const char *id;
    // "0" puts the node directly below the top-level item; otherwise this is the id of an earlier
    // entry.
    const char *parent;
    const char *name;
    // Empty for a plain folder. An imported file has is_user_import_file and its extension here,
    // and the extension picks its icon.
    const char *templateId;
    const char *tag;
    // 1 is a folder, 2 a template or an imported file, 3 a user folder that can be renamed,
    // deleted and moved, 4 another kind of folder.
    int treeType;
};

// Folders, templates and imported files of the fixture project, parents before children.
const Node kNodes[] = {
    {"f1", "0", "施工资料", "", "", 1},
    {"lots", "f1", "检验批质量验收记录", "", "", 1},
    {"lotTpl", "lots", "钢筋安装检验批", "tpl-lot", "", 2},
    {"oldLog", "f1", "旧日志", "tpl-oldlog", "xLogTable", 2},
    {"log", "f1", "施工日志", "tpl-log", "xLogTable", 2},
    {"rec", "f1", "原始记录", "tpl-rec", "", 2},
    {"discA", "f1", "交底甲", "tpl-da", "xDisclosur", 2},
    {"discB", "f1", "交底乙", "tpl-db", "xDisclosur", 2},
    {"f4", "f1", "资料目录", "", "", 4},
    {"diy", "f1", "我的文件夹", "tpl-x", "", 3},
    {"diyKid", "diy", "子文件夹", "", "", 3},
    {"diyGrand", "diyKid", "孙文件夹", "", "", 3},
    {"impPdf", "f1", "说明书", "is_user_import_file.pdf", "", 2},
    {"impPDF", "f1", "大写", "is_user_import_file.PDF", "", 2},
    {"impTxt", "f1", "记事", "is_user_import_file.txt", "", 2},
    {"impDoc", "f1", "方案", "is_user_import_file.doc", "", 2},
    {"target", "f1", "目标", "", "", 1},
};

// A table made in the project. Its parent is a node of kNodes: t-log lies below its template's
// node, the others directly below f1.
struct Table
{
    const char *id;
    const char *parent;
    const char *name;
    const char *templateId;
    // Serves as the order index and, with 10 added, as the table counter: t-rec has 2 and 12.
    int order;
    const char *tag; // tables made from a tagged template may carry its tag
};

// The names and tags are chosen in pairs. t-log and t-at both have "@@@" in the name but only
// t-log has the log tag, and t-imp has a table id but the template id of an imported file, so it
// is not treated as a table everywhere.
const Table kTables[] = {
    {"t-lot", "f1", "钢筋安装(一)", "tpl-lot", 1, ""},
    {"t-rec", "f1", "原始记录(一)", "tpl-rec", 2, ""},
    {"t-log", "log", "前缀@@@三月一日@@@尾", "tpl-log", 3, "xLogTable"},
    {"t-at", "f1", "甲@@@乙", "tpl-rec", 4, ""},
    {"t-imp", "f1", "附件表", "is_user_import_file.xlsx", 5, ""},
};

QStringList userFolderIds()
{
    return {QStringLiteral("diy"), QStringLiteral("diyKid"), QStringLiteral("diyGrand")};
}

// Compares the pixels drawn at size 16, since QIcon has no comparison of its own. Two icons that
// draw nothing would be equal too, so a caller checks separately that the expected image exists.
bool sameIcon(const QIcon &icon, const QString &path)
{
    return icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

} // namespace

class tst_ProjTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsItemsWithRoles();
    void specialNodes();
    void icons_data();
    void icons();
    void folderIcons();
    void keyboardSearch_data();
    void keyboardSearch();
    void depthSteps();
    void tableFilter();
    void tableFilterWithoutTables();
    void menus_data();
    void menus();
    void menuOpensBelowTheCursor();
    void doubleClickReportsBothClicks();
    void addFolder_data();
    void addFolder();
    void renameAndDeleteFolder();
    void folderFailuresChangeNothing_data();
    void folderFailuresChangeNothing();
    void dropTable();
    void dropFolderWithSubtree();
    void refusedDrops();

private:
    // With false the tables are left out of the page's tree, though the store still has them.
    void openPage(bool withTables = true);
    // Null for an id that is not in the page's map, which is how the tests see that a folder is
    // gone.
    QTreeWidgetItem *item(const char *id) const { return m_page->treeItems().value(QString::fromLatin1(id)); }
    QStringList ids(const QList<QTreeWidgetItem *> &items) const;

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    // Declared last and so destroyed first, before the fixture that holds its project.
    std::unique_ptr<YDKProjWidget> m_page;
};

void tst_ProjTree::initTestCase()
{
    // The double runs for the whole test program; only the store behind it is set up again for
    // each test.
    QVERIFY(m_double.start());
}

void tst_ProjTree::init()
{
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        for (const Table &t : kTables) {
            DocumentStore::Table table;
            table.id = QString::fromUtf8(t.id);
            table.projectId = QStringLiteral("p1");
            table.name = QString::fromUtf8(t.name);
            table.parentId = QString::fromUtf8(t.parent);
            store.addTable(table);
        }
        DocumentStore::Project *p = store.project(QStringLiteral("p1"));
        for (const Node &n : kNodes) {
            // Of the nodes only the user folders go into the stored project here. They keep the
            // order of kNodes, diy, diyKid, diyGrand, so diyKid is at index 1 in
            // renameAndDeleteFolder().
            if (n.treeType != 3)
                continue;
            DocumentStore::Node node;
            node.treeId = QString::fromUtf8(n.id);
            node.nodeName = QString::fromUtf8(n.name);
            node.parentId = QString::fromUtf8(n.parent);
            node.treeType = 3;
            p->userNodes.append(node);
        }
    }));
}

void tst_ProjTree::cleanup()
{
    // The page works on the fixture's project, so it goes before the fixture is torn down.
    m_page.reset();
    m_fixture.tearDown();
}

void tst_ProjTree::openPage(bool withTables)
{
    QList<YDKDirectoryTreeNodeInfo> nodes;
    int order = 0;
    for (const Node &n : kNodes) {
        YDKDirectoryTreeNodeInfo info;
        info.treeId = QString::fromUtf8(n.id);
        info.parentId = QString::fromUtf8(n.parent);
        info.nodeName = QString::fromUtf8(n.name);
        info.modelId = QString::fromUtf8(n.templateId);
        info.searchTag = QString::fromUtf8(n.tag);
        info.treeType = n.treeType;
        // Counts from 1 in the order of kNodes, so siblings come out in the order they are written
        // there.
        info.orderIndex = ++order;
        nodes.append(info);
    }
    YDKProjectData *data = m_fixture.project->projectData();
    // The nodes come first, because the tables name them as parents.
    data->buildDirectoryTree(nodes);
    QList<YDKDirectoryTreeNodeInfo> tables;
    for (const Table &t : kTables) {
        YDKDirectoryTreeNodeInfo info;
        // A table has its id in both fields; the nodes above leave the table id empty. The tree
        // type does not tell the two apart, since templates have 2 as well.
        info.treeId = info.tableId = QString::fromUtf8(t.id);
        info.parentId = QString::fromUtf8(t.parent);
        info.nodeName = info.tableName = QString::fromUtf8(t.name);
        info.modelId = QString::fromUtf8(t.templateId);
        info.searchTag = QString::fromUtf8(t.tag);
        info.orderIndex = t.order;
        info.treeType = 2;
        // Differs from the order index on purpose of the checks: t-lot has order 1 and counter 11,
        // so a mix-up of the two would show.
        info.tableCounter = 10 + t.order;
        info.visible = true;
        tables.append(info);
    }
    if (withTables)
        data->attachTables(&tables);
    // Made last: the page builds its items from the project's data as it is constructed, and the
    // tests use them straight after.
    m_page = std::make_unique<YDKProjWidget>(m_fixture.project.get());
}

QStringList tst_ProjTree::ids(const QList<QTreeWidgetItem *> &items) const
{
    QStringList result;
    for (QTreeWidgetItem *i : items)
        result.append(i ? i->data(0, NodeIdRole).toString() : QStringLiteral("<null>"));
    result.sort();
    return result;
}

void tst_ProjTree::buildsItemsWithRoles()
{
    openPage();
    YDKProjTreeWidget *tree = m_page->projectTree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("工程资料管理规程"));
    // Walks the roles as consecutive numbers, from NodeIdRole to TableCounterRole. The top-level
    // item has none of them and is not in the map either, so code that handles it gets invalid
    // values.
    for (int role = NodeIdRole; role <= TableCounterRole; ++role)
        QVERIFY(!top->data(0, role).isValid());
    QVERIFY(!m_page->treeItems().values().contains(top));
    // 17 nodes and 5 tables make 22 entries; the top-level item would be one too many.
    QCOMPARE(m_page->treeItems().size(), int(std::size(kNodes) + std::size(kTables)));

    for (QTreeWidgetItem *i : qAsConst(m_page->treeItems())) {
        const QString id = i->data(0, NodeIdRole).toString();
        QCOMPARE(i->treeWidget(), tree);
        // The roles up to SearchTagRole are set on each item, even where the value is empty. The
        // counter and the full "@@@" name are set only where they apply.
        for (int role = NodeIdRole; role <= SearchTagRole; ++role)
            QVERIFY2(i->data(0, role).isValid(), qPrintable(id));
        const bool table = i->data(0, IsTableRole).toBool();
        // t-imp is given counter 15 in openPage(), but it is no table by IsTableRole and so must
        // not carry it.
        QCOMPARE(i->data(0, TableCounterRole).isValid(), table);
        QCOMPARE(i->data(0, AtNameRole).isValid(), id == QLatin1String("t-log"));
    }
    QCOMPARE(item("t-lot")->data(0, TableCounterRole).toInt(), 11);
    QCOMPARE(item("t-imp")->data(0, IsTableRole).toBool(), false);
    QCOMPARE(item("diy")->data(0, TreeTypeRole).toInt(), 3);
    QCOMPARE(item("diyKid")->parent(), item("diy"));

    // Only construction-log tables show the part after "@@@".
    QCOMPARE(item("t-log")->text(0), QStringLiteral("三月一日"));
    QCOMPARE(item("t-log")->data(0, NodeNameRole).toString(), QStringLiteral("前缀@@@三月一日@@@尾"));
    QCOMPARE(item("t-log")->data(0, AtNameRole).toString(), QStringLiteral("前缀@@@三月一日@@@尾"));
    QCOMPARE(item("t-at")->text(0), QStringLiteral("甲@@@乙"));

    // Expanded to depth 1: the top-level item and its children.
    QVERIFY(top->isExpanded());
    QVERIFY(item("f1")->isExpanded());
    QVERIFY(!item("lots")->isExpanded());
}

void tst_ProjTree::specialNodes()
{
    openPage();
    // Where several nodes qualify, the last one met wins; a log table with the tag is no node for logs.
    QCOMPARE(m_page->logTemplateId(), QStringLiteral("tpl-log"));
    // oldLog and log both have the tag and log comes later. The table t-log has it too and is met
    // below log, but its id must not be taken.
    QCOMPARE(m_page->logNodeId(), QStringLiteral("log"));
    QCOMPARE(m_page->toolGroup()->logNodeId, QStringLiteral("log"));
    QCOMPARE(m_page->toolGroup()->logTemplateID(), QStringLiteral("tpl-log"));
    QCOMPARE(m_page->excelGroup()->logTemplateId(), QStringLiteral("tpl-log"));
    // Of the two disclosure templates discA and discB the later one counts.
    QCOMPARE(m_page->disclosureTemplateId(), QStringLiteral("tpl-db"));
}

void tst_ProjTree::icons_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("icon");
    const QString open = QStringLiteral(":/res/Icons/filefolderopen.png");
    const QString closed = QStringLiteral(":/res/Icons/filefolder.png");
    // The page opens expanded to depth 1, so f1 shows the open folder and lots, one level deeper,
    // the closed one.
    QTest::newRow("expanded folder") << "f1" << open;
    QTest::newRow("collapsed folder") << "lots" << closed;
    // The tree type decides before the template id: diy has tpl-x and is still drawn as a folder.
    QTest::newRow("folder kind 3 with a template id") << "diy" << closed;
    QTest::newRow("folder kind 4") << "f4" << closed;
    QTest::newRow("template") << "rec"
                              << ":/res/Icons/template.png";
    QTest::newRow("table") << "t-lot"
                           << ":/res/Icons/table.png";
    QTest::newRow("pdf") << "impPdf"
                         << ":/res/Icons/attFile/pdf.png";
    QTest::newRow("doc") << "impDoc"
                         << ":/res/Icons/attFile/docx.png";
    // The extension is compared as written, so .PDF is not listed and gets the template icon.
    QTest::newRow("PDF: case counts") << "impPDF"
                                      << ":/res/Icons/template.png";
    QTest::newRow("unlisted extension") << "impTxt"
                                        << ":/res/Icons/template.png";
    QTest::newRow("imported with a table id") << "t-imp"
                                              << ":/res/Icons/attFile/xlsx.png";
}

void tst_ProjTree::icons()
{
    QFETCH(QString, id);
    QFETCH(QString, icon);
    openPage();
    // A missing resource would draw nothing on both sides and pass the comparison below.
    QVERIFY(!QIcon(icon).pixmap(16).isNull());
    QVERIFY(sameIcon(item(id.toLatin1().constData())->icon(0), icon));
}

void tst_ProjTree::folderIcons()
{
    openPage();
    const QString open = QStringLiteral(":/res/Icons/filefolderopen.png");
    const QString closed = QStringLiteral(":/res/Icons/filefolder.png");
    // A plain folder and a user folder, both closed at first, so each of the two calls below is a
    // real change of state.
    for (const char *id : {"lots", "diy"}) {
        QTreeWidgetItem *folder = item(id);
        folder->setExpanded(true);
        QVERIFY2(sameIcon(folder->icon(0), open), id);
        folder->setExpanded(false);
        QVERIFY2(sameIcon(folder->icon(0), closed), id);
    }
    // A template keeps its icon.
    item("rec")->setExpanded(true);
    QVERIFY(sameIcon(item("rec")->icon(0), QStringLiteral(":/res/Icons/template.png")));
}

void tst_ProjTree::keyboardSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("current");
    // 钢筋 is in the names of both lotTpl and t-lot, and the template is expected. In the next row
    // t-lot and t-rec both match and t-lot is taken.
    QTest::newRow("template in a folder") << "钢筋"
                                          << "lotTpl";
    QTest::newRow("table") << "(一)"
                           << "t-lot";
    QTest::newRow("case-sensitive") << "Xyz"
                                    << "";
    // The text is the full name of f4, but folders are not searched, only templates and tables.
    QTest::newRow("only folder names") << "资料目录"
                                       << "";
    QTest::newRow("nowhere") << "没有"
                             << "";
}

void tst_ProjTree::keyboardSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, current);
    openPage();
    // In place before the search, since a miss opens a message box that the script has to answer.
    YDKMessageBoxScript script;
    m_page->projectTree()->keyboardSearch(text);
    QTreeWidgetItem *found = m_page->projectTree()->currentItem();
    if (current.isEmpty()) {
        QVERIFY(!found);
        QCOMPARE(script.texts(), QStringList {QStringLiteral("没有找到合适的模板或表格！")});
        return;
    }
    QVERIFY(script.texts().isEmpty());
    QVERIFY(found);
    QCOMPARE(found->data(0, NodeIdRole).toString(), current);
    // lots is closed when the page opens, so for lotTpl the search itself must have opened it.
    QVERIFY(found->parent()->isExpanded());
}

void tst_ProjTree::depthSteps()
{
    // Three levels below the top-level item: a, a/b, a/b/c.
    QList<YDKDirectoryTreeNodeInfo> nodes;
    // Each node is the only child of the one before, so following the first child visits all
    // levels.
    for (const auto &n : {std::make_pair("a", "0"), std::make_pair("b", "a"), std::make_pair("c", "b")}) {
        YDKDirectoryTreeNodeInfo info;
        info.treeId = info.nodeName = QString::fromLatin1(n.first);
        info.parentId = QString::fromLatin1(n.second);
        nodes.append(info);
    }
    m_fixture.project->projectData()->buildDirectoryTree(nodes);
    m_page = std::make_unique<YDKProjWidget>(m_fixture.project.get());
    YDKProjTreeWidget *tree = m_page->projectTree();
    QTreeWidgetItem *top = tree->topLevelItem(0);
    // The deepest level whose item is expanded, -1 when none is; the top-level item is level 0.
    const auto shown = [&] {
        int depth = -1;
        int level = 0;
        for (QTreeWidgetItem *i = top; i; i = i->childCount() ? i->child(0) : nullptr, ++level) {
            if (i->isExpanded())
                depth = level;
        }
        return depth;
    };
    QCOMPARE(shown(), 1);
    // Each pair is a step, true to expand and false to collapse, with the depth expected after it.
    // Expanding stops at 3, the level of c, and collapsing goes down to -1, with everything
    // closed. From there the next expansion leads to 1 and not to 0.
    const QList<QPair<bool, int>> steps {
        {true, 2}, {true, 3}, {true, 3}, {false, 2}, {false, 1}, {false, 0}, {false, -1}, {true, 1}, {true, 2}};
    int n = 0;
    for (const auto &step : steps) {
        if (step.first)
            m_page->doExpandToDepth();
        else
            m_page->doCollapseByDepth();
        QVERIFY2(shown() == step.second, qPrintable(QStringLiteral("step %1: depth %2").arg(n).arg(shown())));
        ++n;
    }
    // The depth counts from the top-level item as 0, so a is 1, b is 2 and c is 3; the top-level
    // item itself has no value.
    QCOMPARE(item("c")->data(0, DepthRole).toInt(), 3);
    QVERIFY(!top->data(0, DepthRole).isValid());
}

void tst_ProjTree::tableFilter()
{
    openPage();
    QToolButton *button = m_page->userTableButton();
    button->click();
    QVERIFY(button->isChecked());
    QVERIFY(!QIcon(QStringLiteral("://usertable_pressed.png")).pixmap(16).isNull());
    QVERIFY(sameIcon(button->icon(), QStringLiteral("://usertable_pressed.png")));
    QStringList visible;
    for (QTreeWidgetItem *i : qAsConst(m_page->treeItems())) {
        if (!i->isHidden())
            visible.append(i->data(0, NodeIdRole).toString());
    }
    visible.sort();
    // The four tables stay, and with them the nodes they hang below, f1 and log. t-imp is hidden
    // like the templates, because it is not a table by IsTableRole.
    QCOMPARE(visible, (QStringList {"f1", "log", "t-at", "t-log", "t-lot", "t-rec"}));
    // The filter opens log so that t-log can be seen; without it log is closed.
    QVERIFY(item("log")->isExpanded());

    button->click();
    QVERIFY(!button->isChecked());
    QVERIFY(sameIcon(button->icon(), QStringLiteral("://res/Icons/usertable.png")));
    for (QTreeWidgetItem *i : qAsConst(m_page->treeItems()))
        QVERIFY(!i->isHidden());
    // Switching the filter off leaves the tree as it was opened: f1 expanded, log closed.
    QVERIFY(item("f1")->isExpanded());
    QVERIFY(!item("log")->isExpanded());
}

void tst_ProjTree::tableFilterWithoutTables()
{
    openPage(false);
    m_page->userTableButton()->click();
    // With no table to keep a branch visible all nodes are hidden, but the top-level item is never
    // part of the filter.
    QVERIFY(!m_page->projectTree()->topLevelItem(0)->isHidden());
    for (QTreeWidgetItem *i : qAsConst(m_page->treeItems()))
        QVERIFY(i->isHidden());
}

void tst_ProjTree::menus_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("menu"); // index in treeMenus(), -1 none
    QTest::addColumn<bool>("atCursor");
    QTest::addColumn<QStringList>("entries"); // visible entries
    const QStringList table {"重命名", "删除", "快速复制"};
    const QStringList folder {"添加子文件夹"};
    QTest::newRow("top-level item") << "" << -1 << false << QStringList();
    // t-lot itself lies below f1. What ties it to the inspection folder in the data is its
    // template tpl-lot, whose node lotTpl is in lots.
    QTest::newRow("table below the inspection folder")
        << "t-lot" << 1 << false << QStringList {"创建工程报验单", "重命名", "删除", "快速复制"};
    QTest::newRow("table") << "t-rec" << 0 << false << table;
    QTest::newRow("construction-log table") << "t-log" << -1 << false << QStringList();
    QTest::newRow("construction-log template") << "log" << -1 << false << QStringList();
    QTest::newRow("imported file with a table id") << "t-imp" << 0 << false << table;
    // The same menu as for a table, but reported as one to open at the cursor.
    QTest::newRow("imported file") << "impPdf" << 0 << true << table;
    QTest::newRow("template") << "rec" << 2 << false << QStringList {"新建表格", "添加子文件夹"};
    QTest::newRow("folder") << "lots" << 3 << false << folder;
    QTest::newRow("folder kind 4") << "f4" << 3 << false << folder;
    // Menu 3 serves plain and user folders alike; the entries to rename and delete are shown only
    // for a user folder.
    QTest::newRow("user folder") << "diy" << 3 << false << QStringList {"添加子文件夹", "重命名节点", "删除节点"};
}

void tst_ProjTree::menus()
{
    QFETCH(QString, id);
    QFETCH(int, menu);
    QFETCH(bool, atCursor);
    QFETCH(QStringList, entries);
    openPage();
    QTreeWidgetItem *target = id.isEmpty() ? m_page->projectTree()->topLevelItem(0) : item(id.toLatin1().constData());
    // Starts as the opposite of what is expected, so the check passes only if contextMenuFor() has
    // set it.
    bool cursor = !atCursor;
    QMenu *chosen = m_page->contextMenuFor(target, &cursor);
    // indexOf() gives -1 for a null menu, which is how the rows without a menu are written.
    QCOMPARE(m_page->treeMenus().indexOf(chosen), menu);
    if (!chosen)
        return;
    QCOMPARE(cursor, atCursor);
    QStringList shown;
    for (QAction *action : chosen->actions()) {
        // A menu is shared by several kinds of node and hides what does not fit, so only the
        // visible entries are compared.
        if (action->isVisible())
            shown.append(action->text());
    }
    QCOMPARE(shown, entries);
}

void tst_ProjTree::doubleClickReportsBothClicks()
{
    // A quick double click must reach the page's click timer twice, or tables would open only
    // on two slow clicks.
    openPage();
    m_page->resize(900, 700);
    m_page->show();
    YDKProjTreeWidget *tree = m_page->projectTree();
    tree->scrollToItem(item("rec"));
    // Taken after the page is shown and the item scrolled to, since its rectangle depends on both.
    const QPoint at = tree->visualItemRect(item("rec")).center();
    // Only the tree's own reports count here; the table page would open the table.
    disconnect(tree, &QTreeWidget::itemClicked, m_page->excelGroup(), nullptr);
    YDKMessageBoxScript quiet;
    QList<QTreeWidgetItem *> clicks;
    connect(tree, &QTreeWidget::itemClicked, this, [&clicks](QTreeWidgetItem *clicked) { clicks.append(clicked); });
    // Sends the events straight to the viewport, so no real pointer or double-click interval is
    // involved. A release is sent with no button held, as Qt reports it.
    const auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // In a double click this event takes the place of the second press; the release after it must
    // still be reported as a click.
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    QCOMPARE(clicks, (QList<QTreeWidgetItem *> {item("rec"), item("rec")}));
}

void tst_ProjTree::menuOpensBelowTheCursor()
{
    openPage();
    m_page->resize(900, 700);
    m_page->show();
    YDKProjTreeWidget *tree = m_page->projectTree();
    QMenu *seen = nullptr;
    QPoint at;
    // projTreeContextMenu() does not return while its menu is open. The timer fires inside that
    // call, notes the menu and its place, and closes it so that the test can go on.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (seen) {
            at = seen->pos();
            seen->close();
        }
    });
    QCursor::setPos(QPoint(200, 200));
    // Read back, because the platform need not put the pointer exactly where it was asked to.
    const QPoint cursor = QCursor::pos();
    m_page->projTreeContextMenu(tree->visualItemRect(item("rec")).center());
    // Index 2 is the menu for a template, as in the "template" row of menus_data().
    QCOMPARE(seen, m_page->treeMenus().at(2));
    QCOMPARE(at.y(), cursor.y() + 15);

    // Empty space: no menu, nothing to wait for.
    seen = nullptr;
    m_page->projTreeContextMenu(QPoint(5, tree->viewport()->height() - 2));
    QVERIFY(!seen);
}

void tst_ProjTree::addFolder_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("lastOrder"); // -1: the parent has no children
    QTest::addColumn<int>("order");
    QTest::newRow("after a last child with 7") << "f1" << 7 << 8;
    QTest::newRow("no children") << "target" << -1 << 1;
}

void tst_ProjTree::addFolder()
{
    QFETCH(QString, parent);
    QFETCH(int, lastOrder);
    QFETCH(int, order);
    openPage();
    QTreeWidgetItem *p = item(parent.toLatin1().constData());
    // f1 has 17 children, so an order taken from their number would not give the expected 8; only
    // the last child's 7 plus 1 does.
    if (lastOrder >= 0)
        p->child(p->childCount() - 1)->setData(0, OrderIndexRole, lastOrder);
    // The new folder is made below the current item, so that must be set first.
    m_page->projectTree()->setCurrentItem(p);
    m_page->createCustomNodeName(QStringLiteral("新文件夹"));

    const DocumentStore::Project *stored = m_fixture.store->project(QStringLiteral("p1"));
    const DocumentStore::Node &node = stored->userNodes.last();
    QCOMPARE(node.nodeName, QStringLiteral("新文件夹"));
    QCOMPARE(node.parentId, parent);
    QCOMPARE(node.treeType, 3);
    QTreeWidgetItem *added = p->child(p->childCount() - 1);
    // The page files the new item under the id that the service has stored.
    QCOMPARE(m_page->treeItems().value(node.treeId), added);
    QCOMPARE(m_page->projectTree()->currentItem(), added);
    QCOMPARE(added->text(0), QStringLiteral("新文件夹"));
    QCOMPARE(added->data(0, OrderIndexRole).toInt(), order);
    QCOMPARE(added->data(0, TreeTypeRole).toInt(), 3);
    QCOMPARE(added->data(0, ParentIdRole).toString(), parent);
    QVERIFY(added->data(0, TemplateIdRole).toString().isEmpty());
}

void tst_ProjTree::renameAndDeleteFolder()
{
    openPage();
    YDKProjTreeWidget *tree = m_page->projectTree();
    tree->setCurrentItem(item("diyKid"));
    m_page->reNameCustomNodeName(QStringLiteral("改名"));
    QCOMPARE(item("diyKid")->text(0), QStringLiteral("改名"));
    QCOMPARE(item("diyKid")->data(0, NodeNameRole).toString(), QStringLiteral("改名"));
    QCOMPARE(m_fixture.store->project(QStringLiteral("p1"))->userNodes.at(1).nodeName, QStringLiteral("改名"));

    {
        // A folder with a sub-folder stays.
        YDKMessageBoxScript script;
        // diyKid is still the current item and holds diyGrand. It is refused before anything is
        // asked or sent, so the count of delTreeNode calls at the end stays at 1.
        m_page->deleteNode();
        QCOMPARE(script.texts(), QStringList {QStringLiteral("请先删除子节点")});
        QVERIFY(item("diyKid"));
    }
    {
        // Cancel keeps the folder; OK deletes it and its entry.
        tree->setCurrentItem(item("diyGrand"));
        // The answers are used in turn: the first deletion is cancelled, the second confirmed.
        YDKMessageBoxScript script({4194304, 1024});
        m_page->deleteNode();
        QVERIFY(item("diyGrand"));
        m_page->deleteNode();
        QCOMPARE(script.texts(), (QStringList {"确定删除此节点？", "确定删除此节点？"}));
        QVERIFY(!item("diyGrand"));
        QCOMPARE(item("diyKid")->childCount(), 0);
        QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("delTreeNode")), 1);
    }
}

void tst_ProjTree::folderFailuresChangeNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("operation"); // 0 add, 1 rename, 2 delete
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << "DiyTree/addTreeNode" << 0 << "文件夹创建失败";
    QTest::newRow("rename") << "DiyTree/editTreeNode" << 1 << "修改名称失败";
    QTest::newRow("delete") << "DiyTree/delTreeNode" << 2 << "删除失败";
}

void tst_ProjTree::folderFailuresChangeNothing()
{
    QFETCH(QString, path);
    QFETCH(int, operation);
    QFETCH(QString, message);
    openPage();
    // Replaces the double's answer for this one path, after the page was opened with the normal
    // ones.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/") + path, QJsonObject {{"state", "500"}},
        DocumentServiceDouble::Encoding::Plain);
    // diyGrand has no sub-folder, so the deletion gets as far as the service and is not stopped by
    // the check for children.
    QTreeWidgetItem *folder = item("diyGrand");
    m_page->projectTree()->setCurrentItem(folder);
    const QStringList before = m_page->treeItems().keys();
    YDKMessageBoxScript script({1024});
    if (operation == 0)
        m_page->createCustomNodeName(QStringLiteral("新"));
    else if (operation == 1)
        m_page->reNameCustomNodeName(QStringLiteral("新"));
    else
        m_page->deleteNode();
    // Deleting asks for confirmation first and then reports the failure, which makes two texts;
    // adding and renaming report only the failure. The last text fits all three.
    QCOMPARE(script.texts().last(), message);
    // An added or deleted folder would show in the ids, a rebuilt one in the pointer below, and a
    // renamed one in its text.
    QCOMPARE(m_page->treeItems().keys(), before);
    QCOMPARE(item("diyGrand"), folder);
    QCOMPARE(folder->parent(), item("diyKid"));
    QCOMPARE(folder->childCount(), 0);
    QCOMPARE(folder->text(0), QStringLiteral("孙文件夹"));
}

void tst_ProjTree::dropTable()
{
    openPage();
    YDKProjTreeWidget *tree = m_page->projectTree();
    QTreeWidgetItem *table = item("t-rec");
    // Onto another table: nothing.
    QVERIFY(!tree->moveNode(table, item("t-lot")));
    // Refused by the tree itself: the service is not asked.
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("table/changeParentNode")), 0);
    QCOMPARE(table->parent(), item("f1"));

    QVERIFY(tree->moveNode(table, item("target")));
    QCOMPARE(table->parent(), item("target"));
    // The item is moved, not made anew, so the map still points at it and its roles, such as the
    // counter 10 + 2 = 12, are kept.
    QCOMPARE(item("t-rec"), table);
    QCOMPARE(table->data(0, TableCounterRole).toInt(), 12);
    QCOMPARE(m_fixture.store->table(QStringLiteral("t-rec"))->parentId, QStringLiteral("target"));

    // A refused move leaves the table where it is.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/table/changeParentNode"),
        QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    // The first move has succeeded, so a failure must leave the table below target and not take it
    // back to f1.
    YDKMessageBoxScript script({1024});
    QVERIFY(!tree->moveNode(table, item("lots")));
    QCOMPARE(script.texts(), QStringList {QStringLiteral("移动失败")});
    QCOMPARE(table->parent(), item("target"));
}

void tst_ProjTree::dropFolderWithSubtree()
{
    openPage();
    YDKProjTreeWidget *tree = m_page->projectTree();
    QTreeWidgetItem *target = item("lots");
    // Gives the last child of lots the order 4, so the moved folder must be sent and stored with
    // 5.
    target->child(target->childCount() - 1)->setData(0, OrderIndexRole, 4);
    QTreeWidgetItem *folder = item("diy");
    QVERIFY(tree->moveNode(folder, target));

    const QList<DocumentCall> calls = m_double.document().calls();
    // The move is the last request made, and it carries the new order and the new parent.
    QCOMPARE(calls.last().request.queryValue(QStringLiteral("index")), QStringLiteral("5"));
    QCOMPARE(calls.last().request.queryValue(QStringLiteral("pid")), QStringLiteral("lots"));
    QCOMPARE(folder->parent(), target);
    QCOMPARE(folder->data(0, OrderIndexRole).toInt(), 5);
    // diyKid and diyGrand come along below diy, still as items of the same tree.
    QCOMPARE(item("diyGrand")->parent()->parent(), folder);
    QCOMPARE(item("diyGrand")->treeWidget(), tree);
}

void tst_ProjTree::refusedDrops()
{
    openPage();
    YDKProjTreeWidget *tree = m_page->projectTree();
    QTreeWidgetItem *folder = item("diy");
    // Four drops the tree turns down without a call: a folder onto itself, a folder into its own
    // grandchild, which would cut the branch off from the tree, a template, and a folder that is
    // not a user folder.
    QVERIFY(!tree->moveNode(folder, folder));
    QVERIFY(!tree->moveNode(folder, item("diyGrand")));
    QVERIFY(!tree->moveNode(item("rec"), item("target")));
    QVERIFY(!tree->moveNode(item("lots"), item("target")));
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("changeParentNode")), 0);
    QCOMPARE(folder->parent(), item("f1"));

    // A drag from another widget is not taken.
    m_page->show();
    // Marks t-rec as the item being dragged. Onto target it could be moved, as in dropTable(), so
    // what is left to refuse the drop is its source: an event built by hand, with no drag running,
    // has none.
    tree->setPressedItem(item("t-rec"));
    QMimeData mime;
    mime.setText(QStringLiteral("x"));
    QDropEvent drop(
        tree->visualItemRect(item("target")).center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(item("t-rec")->parent(), item("f1"));
}

QTEST_MAIN(tst_ProjTree)
#include "tst_projtree.moc"
