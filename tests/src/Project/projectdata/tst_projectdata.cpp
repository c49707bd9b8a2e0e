/*
 * Checks how a flat list of folder entries becomes the tree held by YDKProjectData, and how user
 * folders and tables are then hung into it. The tests make entries with node(), hand the list to
 * buildDirectoryTree, attachUserNodes or attachTables, and compare the result as text from
 * render() or by looking nodes up by id. The first two calls take the entries they place out of
 * the caller's list, so what stays there is what found no parent; attachTables leaves its list as
 * it was. Tests that attach something build the standard tree first, because parents are looked up
 * in it.
 */
#include "YDKDirectoryTreeNode.h"
#include "YDKProjectData.h"

#include <QtTest>

namespace {

using NodeList = QList<YDKDirectoryTreeNodeInfo>;

// The id doubles as the name, so the text from render() and the ids used for lookups are the same
// strings. The default treeType 1 makes a standard folder; the tests pass 3 for user folders and 0
// for tables.
YDKDirectoryTreeNodeInfo node(const QString &id, const QString &parent, int order = 0, int treeType = 1)
{
    YDKDirectoryTreeNodeInfo info;
    info.treeId = id;
    info.nodeName = id;
    info.parentId = parent;
    info.orderIndex = order;
    info.treeType = treeType;
    return info;
}

// "a(b,c),d": names in display order, children in brackets.
QString render(const YDKDirectoryTreeNode *parent)
{
    // The given node itself is not printed, so calling this on the root starts with the top-level
    // folders, and a root without children gives an empty string.
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        const YDKDirectoryTreeNode *child = parent->child(i);
        QString text = child->info().nodeName;
        if (child->childCount() > 0)
            text += QLatin1Char('(') + render(child) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(','));
}

QStringList ids(const NodeList &list)
{
    QStringList out;
    for (const YDKDirectoryTreeNodeInfo &info : list)
        out << info.treeId;
    return out;
}

} // namespace

// Qt can only store a NodeList in a test data column when its element type is a known metatype;
// the list type then follows by itself.
Q_DECLARE_METATYPE(YDKDirectoryTreeNodeInfo)

class tst_ProjectData : public QObject
{
    Q_OBJECT
private slots:
    void buildDirectoryTree_data();
    void buildDirectoryTree();
    void rootAndProjectRoots();
    void orphanEndsAtOnce();
    void rebuildReplacesTree();
    void attachUserNodes();
    void attachTables_data();
    void attachTables();
};

void tst_ProjectData::buildDirectoryTree_data()
{
    QTest::addColumn<NodeList>("nodes");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("leftOver");
    QTest::newRow("empty list") << NodeList() << QString() << QStringList();
    // "0", "" and "00" all stand for the top level, and the orders 1, 2, 3 give b, a, c. "abc"
    // does not, although QString::toInt returns 0 for it too, so d finds no parent and stays in
    // the list.
    QTest::newRow("top-level parent ids") << NodeList {node("a", "0", 2), node("b", "", 1), node("c", "00", 3),
        node("d", "abc")} << "b,a,c" << QStringList {"d"};
    QTest::newRow("child listed before its parent")
        << NodeList {node("x", "a"), node("a", "0")} << "a(x)" << QStringList();
    // One pass from front to back would place only a, as c and b come before their parents. The
    // result must not depend on the order of the list.
    QTest::newRow("chain in reverse order")
        << NodeList {node("c", "b"), node("b", "a"), node("a", "0")} << "a(b(c))" << QStringList();
    QTest::newRow("siblings sorted by orderIndex") << NodeList {node("a", "0"), node("s3", "a", 3), node("s1", "a", 1),
        node("s2", "a", 2)} << "a(s1,s2,s3)" << QStringList();
    QTest::newRow("negative orderIndex first")
        << NodeList {node("a", "0", 5), node("b", "0", -1)} << "b,a" << QStringList();
    // o2's parent is in the list, but o1 itself hangs nowhere, so both stay behind, in their old
    // order.
    QTest::newRow("orphan and its child left out") << NodeList {node("o2", "o1"), node("a", "0"), node("o1", "gone"),
        node("k", "a")} << "a(k)" << QStringList {"o2", "o1"};
}

void tst_ProjectData::buildDirectoryTree()
{
    QFETCH(NodeList, nodes);
    QFETCH(QString, tree);
    QFETCH(QStringList, leftOver);
    // Braces are needed here: with round brackets the line would declare a function instead of an
    // object.
    YDKProjectData data {YDKProjectInfo()};
    data.buildDirectoryTree(nodes);
    QVERIFY(data.rootNode());
    QCOMPARE(render(data.rootNode()), tree);
    // The call has changed nodes: placed entries are gone from it and only the unplaced ones are
    // left to compare.
    QCOMPARE(ids(nodes), leftOver);
    for (const QString &id : leftOver)
        QVERIFY(!data.directoryNode(id));
}

void tst_ProjectData::rootAndProjectRoots()
{
    YDKProjectData data {YDKProjectInfo()};
    // There is no root before the first build; after one there is a root even for an empty list.
    QVERIFY(!data.rootNode());
    NodeList nodes {node("a", "0", 65), node("b", "0", 256 + 66), node("c", "a")};
    data.buildDirectoryTree(nodes);
    const YDKDirectoryTreeNodeInfo &root = data.rootNode()->info();
    QCOMPARE(root.nodeName, QStringLiteral("工程资料管理规程"));
    QCOMPARE(root.iconPath, QStringLiteral(":/res/Icons/about.png"));
    QVERIFY(root.visible);
    QVERIFY(root.modelId.isEmpty());
    // Top-level folders become the record's roots, from the last entry to the first.
    const QList<YDKProjectRoot> roots = data.projectInfo().roots;
    // Two roots for three entries: c sits under a and is not top-level. Entry b comes first
    // because the roots run backwards through the list.
    QCOMPARE(roots.size(), 2);
    QCOMPARE(roots.at(0).node_name, QStringLiteral("b"));
    QCOMPARE(roots.at(0).model_tree_id, QStringLiteral("B")); // low 8 bits of 322
    // orderIndex 65 is the character code of "A".
    QCOMPARE(roots.at(1).model_tree_id, QStringLiteral("A"));
    QVERIFY(roots.at(1).root_id_time.isNull());
    QCOMPARE(data.directoryNode("c")->info().nodeName, QStringLiteral("c"));
    // "0" is only the parent id of top-level entries; the root cannot be found under it.
    QVERIFY(!data.directoryNode("0"));
}

void tst_ProjectData::orphanEndsAtOnce()
{
    NodeList nodes {node("a", "0")};
    for (int i = 0; i < 200; ++i)
        nodes << node(QStringLiteral("o%1").arg(i), QStringLiteral("missing%1").arg(i));
    YDKProjectData data {YDKProjectInfo()};
    // A search that never ends is caught by the test's own time-out.
    data.buildDirectoryTree(nodes);
    // No pass can place any of the 200 orphans, so the build has to stop once a pass places
    // nothing; waiting for the list to become empty would loop for ever.
    QCOMPARE(nodes.size(), 200);
    QCOMPARE(render(data.rootNode()), QStringLiteral("a"));
}

void tst_ProjectData::rebuildReplacesTree()
{
    YDKProjectData data {YDKProjectInfo()};
    NodeList first {node("a", "0"), node("b", "a")};
    data.buildDirectoryTree(first);
    NodeList tables {node("t", "b", 0, 0)};
    // A table that is not visible counts as deleted and would not be put in the tree.
    tables[0].visible = true;
    QCOMPARE(data.attachTables(&tables), 1);
    QVERIFY(data.tableNode("t"));
    // A QPointer turns null when its object is destroyed, so the check after the second build
    // proves that the old tree was deleted and not just detached.
    QPointer<YDKDirectoryTreeNode> oldRoot = data.rootNode();
    NodeList second {node("z", "")};
    data.buildDirectoryTree(second);
    QVERIFY(oldRoot.isNull());
    QCOMPARE(render(data.rootNode()), QStringLiteral("z"));
    // The id lookups must be emptied along with the old tree, or they would hand out pointers to
    // destroyed nodes.
    QVERIFY(!data.directoryNode("a"));
    QVERIFY(!data.tableNode("t"));
}

void tst_ProjectData::attachUserNodes()
{
    YDKProjectData data {YDKProjectInfo()};
    NodeList standard {node("a", "0"), node("b", "a", 1)};
    // Only a has a model id. The user folders below it take it over, u1 directly and u2 through
    // u1.
    standard[0].modelId = QStringLiteral("m1");
    data.buildDirectoryTree(standard);
    QCOMPARE(data.attachUserNodes(nullptr), -1);

    // u2's parent comes later in the list: it is placed in a second pass.
    NodeList user {node("u2", "u1", 0, 3), node("u1", "a", 5, 3), node("u3", "missing", 0, 3), node("u0", "a", 0, 3)};
    // The result is 1 even though u3 has no parent and stays in the list; only a null list gives
    // -1.
    QCOMPARE(data.attachUserNodes(&user), 1);
    // User folders are sorted in among the standard ones by orderIndex: u0 has 0, b has 1 and u1
    // has 5.
    QCOMPARE(render(data.rootNode()), QStringLiteral("a(u0,b,u1(u2))"));
    QCOMPARE(ids(user), QStringList {"u3"});
    QCOMPARE(data.userFolder("u2")->info().modelId, QStringLiteral("m1"));
    QCOMPARE(data.userFolder("u1")->info().modelId, QStringLiteral("m1"));
    // A user folder is found through both lookups as the same node, while the standard folder b is
    // unknown to userFolder.
    QCOMPARE(data.directoryNode("u2"), data.userFolder("u2"));
    QVERIFY(!data.userFolder("b"));

    // Tables can go into user folders too.
    NodeList tables {node("t", "u1", 0, 0)};
    tables[0].visible = true;
    QCOMPARE(data.attachTables(&tables), 1);
    QCOMPARE(data.userFolder("u1")->child(0), data.tableNode("t"));
}

void tst_ProjectData::attachTables_data()
{
    QTest::addColumn<QList<int>>("childTypes");
    QTest::addColumn<QString>("tableParent");
    QTest::addColumn<QString>("modelId");
    QTest::addColumn<int>("position"); // -1: not in the tree
    QTest::addColumn<bool>("notImported");
    QTest::addColumn<bool>("deleted");
    // A table goes right behind the last child that is not a user folder. Here that is the child
    // at index 0, so the table gets position 1 and the two user folders move back.
    QTest::newRow("before the trailing user folders") << QList<int> {1, 3, 3} << "f"
                                                      << "m1" << 1 << true << false;
    QTest::newRow("every child a user folder") << QList<int> {3, 3} << "f"
                                               << "m1" << 0 << true << false;
    QTest::newRow("no children") << QList<int>() << "f"
                                 << "m1" << 0 << true << false;
    // The standard folder at index 1 decides, not the user folder before it, so the position is 2.
    QTest::newRow("user folder in the middle") << QList<int> {3, 1, 3} << "f"
                                               << "m1" << 2 << true << false;
    QTest::newRow("after an earlier table") << QList<int> {1, 0, 3} << "f"
                                            << "m1" << 2 << true << false;
    // The model id alone marks a table as imported by the user; its place is worked out as for
    // other tables.
    QTest::newRow("imported by the user") << QList<int> {1} << "f"
                                          << "x_is_user_import_file" << 1 << false << false;
    QTest::newRow("unknown folder") << QList<int> {1} << "nowhere"
                                    << "m1" << -1 << true << false;
    QTest::newRow("the root is no folder") << QList<int> {1} << "0"
                                           << "m1" << -1 << true << false;
    QTest::newRow("deleted on the service") << QList<int> {1} << "f"
                                            << "m1" << -1 << true << true;
}

void tst_ProjectData::attachTables()
{
    QFETCH(QList<int>, childTypes);
    QFETCH(QString, tableParent);
    QFETCH(QString, modelId);
    QFETCH(int, position);
    QFETCH(bool, notImported);
    QFETCH(bool, deleted);
    YDKProjectData data {YDKProjectInfo()};
    NodeList standard {node("f", "0")};
    // The loop index is used as orderIndex, so the children stand in the tree in the order of
    // childTypes.
    for (int i = 0; i < childTypes.size(); ++i)
        standard << node(QStringLiteral("c%1").arg(i), "f", i, childTypes.at(i));
    data.buildDirectoryTree(standard);
    QCOMPARE(data.attachTables(nullptr), -1);

    YDKDirectoryTreeNodeInfo table = node("t", tableParent, 99, 0);
    table.modelId = modelId;
    table.tableName = QStringLiteral("表格");
    table.visible = !deleted;
    const NodeList tables {table};
    // A table that is deleted or has no folder still gives 1, so the result does not tell whether
    // it was placed; tableNode does.
    QCOMPARE(data.attachTables(&tables), 1);
    QCOMPARE(tables.size(), 1);
    YDKDirectoryTreeNode *folder = data.directoryNode("f");
    if (position < 0) {
        QVERIFY(!data.tableNode("t"));
        QCOMPARE(folder->childCount(), childTypes.size());
        return;
    }
    YDKDirectoryTreeNode *placed = data.tableNode("t");
    QVERIFY(placed);
    QCOMPARE(folder->child(position), placed);
    QCOMPARE(placed->info().notImported, notImported);
    QCOMPARE(placed->info().tableName, QStringLiteral("表格"));
    // Tables are not sorted in: orderIndex 99 keeps its computed place.
    QCOMPARE(folder->childCount(), childTypes.size() + 1);
}

QTEST_GUILESS_MAIN(tst_ProjectData)
#include "tst_projectdata.moc"
