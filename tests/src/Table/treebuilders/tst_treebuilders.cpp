/*
 * Qt Test cases for code that builds item trees and searches them. The directory cases build a
 * small node tree in memory, convert it with directoryTreeToItems and read the resulting items
 * back through their data roles. The lookup cases search hand-made hashes of items. The division
 * cases feed JSON text to divisionTreeToModel and check three outputs: the model, a hash of
 * attached names and the order table kept by the YDKDivsionOrderManager singleton. That singleton
 * outlives each test, so a test that depends on its content sets it first.
 */
#include "ProjTreeRole.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKDivsionOrderManager.h"
#include "YDKTreeBuilders.h"

#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds one node under parent and returns it, so that children can be hung below it in turn.
// Trees have to be built from the top down, because parentId is copied from the parent's info at
// this moment. An empty tableId makes the node a folder, and the table name is then left empty
// too.
YDKDirectoryTreeNode *addNode(YDKDirectoryTreeNode *parent, const QString &name, const QString &tableId = QString(),
    const QString &modelId = QString(), int treeType = 0, bool visible = true, bool notImported = false)
{
    auto *node = new YDKDirectoryTreeNode;
    YDKDirectoryTreeNodeInfo info;
    info.treeId = QStringLiteral("id-") + name;
    info.nodeName = name;
    info.parentId = parent->info().treeId;
    info.modelId = modelId;
    info.tableId = tableId;
    info.tableName = tableId.isEmpty() ? QString() : name + QStringLiteral(".ydk");
    // Read before appendChild, so numbering starts at 1: the first child sees a count of 0 and
    // gets 1, which directoryItems checks.
    info.orderIndex = parent->childCount() + 1;
    info.treeType = treeType;
    info.visible = visible;
    info.notImported = notImported;
    node->setInfo(info);
    parent->appendChild(node);
    return node;
}

QStringList childNames(const QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// Makes a loose item carrying just the roles that the lookup functions are tested on. treeType is
// a QVariant so that a case can store the text "3", the number 4 or no value. The caller owns the
// item.
QTreeWidgetItem *mapItem(const QString &templateId, const QString &tableId, const QString &name, bool isTable,
    const QVariant &treeType, const QString &searchTag = QString())
{
    auto *item = new QTreeWidgetItem;
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TableIdRole, tableId);
    item->setData(0, NodeNameRole, name);
    item->setData(0, IsTableRole, isTable);
    item->setData(0, TreeTypeRole, treeType);
    item->setData(0, SearchTagRole, searchTag);
    return item;
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data is not a test but fills
// the table of rows for the slot it is named after, which then runs once per row.
class tst_TreeBuilders : public QObject
{
    Q_OBJECT
private slots:
    void directoryItems();
    void hiddenNodes_data();
    void hiddenNodes();
    void missingParentOrNode();
    void lookups();
    void divisionTree();
    void divisionTreeRefused_data();
    void divisionTreeRefused();
};

// Folders of types 3 and 4 are kept, while tables of these types are dropped, as are the table
// marked notImported and the one whose model id starts with is_user_import_file. Of the five
// tables only t7 has none of these marks, so three of the seven top nodes are left out of the
// result..
void tst_TreeBuilders::directoryItems()
{
    YDKDirectoryTreeNode root;
    YDKDirectoryTreeNode *folder = addNode(&root, QStringLiteral("地基"), QString(), QStringLiteral("m1"), 3);
    addNode(folder, QStringLiteral("子目录"));
    addNode(&root, QStringLiteral("用户目录"), QString(), QString(), 4);
    addNode(&root, QStringLiteral("表3"), QStringLiteral("t3"), QStringLiteral("m3"), 3);
    addNode(&root, QStringLiteral("表4"), QStringLiteral("t4"), QStringLiteral("m4"), 4);
    addNode(&root, QStringLiteral("表模板"), QStringLiteral("t5"), QStringLiteral("m5"), 0, true, true);
    addNode(&root, QStringLiteral("导入"), QStringLiteral("t6"), QStringLiteral("is_user_import_file.pdf"));
    addNode(&root, QStringLiteral("旧表"), QStringLiteral("t7"), QStringLiteral("m7"));

    // The item lives on the stack and belongs to no widget; its destructor deletes the children
    // built below it.
    QTreeWidgetItem top;
    directoryTreeToItems(&top, &root, false);
    // Folders always show; tables show only when none of the exclusions applies.
    QCOMPARE(childNames(&top), QStringList({"地基", "用户目录", "旧表"}));

    const QTreeWidgetItem *item = top.child(0);
    QCOMPARE(item->data(0, NodeIdRole).toString(), QStringLiteral("id-地基"));
    QCOMPARE(item->data(0, NodeNameRole).toString(), QStringLiteral("地基"));
    QCOMPARE(item->data(0, TemplateIdRole).toString(), QStringLiteral("m1"));
    QCOMPARE(item->data(0, TableIdRole).toString(), QString());
    QCOMPARE(item->data(0, ParentIdRole).toString(), root.info().treeId);
    // The stored type is checked as well as the value, since toInt() would also accept the text
    // "1".
    QCOMPARE(item->data(0, OrderIndexRole).type(), QVariant::Int);
    QCOMPARE(item->data(0, OrderIndexRole).toInt(), 1);
    QCOMPARE(item->data(0, IsTableRole).toBool(), false);
    // 51 is 32 + 16 + 2 + 1: enabled, user checkable, editable and selectable. The drag and drop
    // flags of a default item are absent.
    QCOMPARE(int(item->flags()), 51);
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    QCOMPARE(childNames(item), QStringList({"子目录"}));

    const QTreeWidgetItem *plainFolder = top.child(1);
    QCOMPARE(plainFolder->flags(), QTreeWidgetItem().flags());
    // checkState() returns Unchecked even when nothing is stored, so the role itself is tested. An
    // item without a value there shows no check box.
    QVERIFY(!plainFolder->data(0, Qt::CheckStateRole).isValid());

    const QTreeWidgetItem *table = top.child(2);
    QCOMPARE(table->data(0, TableIdRole).toString(), QStringLiteral("t7"));
    QCOMPARE(table->data(0, TableNameRole).toString(), QStringLiteral("旧表.ydk"));
}

void tst_TreeBuilders::hiddenNodes_data()
{
    QTest::addColumn<bool>("applyHidden");
    QTest::addColumn<bool>("inTree");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("apply in a tree") << true << true << true;
    // Qt keeps the hidden state in the view, so an item outside a QTreeWidget reports false even
    // when hiding was asked for.
    QTest::newRow("apply outside a tree") << true << false << false;
    QTest::newRow("do not apply") << false << true << false;
}

void tst_TreeBuilders::hiddenNodes()
{
    QFETCH(bool, applyHidden);
    QFETCH(bool, inTree);
    QFETCH(bool, hidden);
    YDKDirectoryTreeNode root;
    addNode(&root, QStringLiteral("隐藏"), QString(), QString(), 0, false);
    addNode(&root, QStringLiteral("显示"), QString(), QString(), 0, true);
    QTreeWidget tree;
    // Allocated on the heap because addTopLevelItem hands ownership to the tree. When the item is
    // not added, the test deletes it at the end.
    auto *top = new QTreeWidgetItem;
    if (inTree)
        tree.addTopLevelItem(top);
    // Must follow the insertion into the tree, or hiding the children would have no effect.
    directoryTreeToItems(top, &root, applyHidden);
    QCOMPARE(top->childCount(), 2);
    QCOMPARE(top->child(0)->isHidden(), hidden);
    QCOMPARE(top->child(1)->isHidden(), false);
    if (!inTree)
        delete top;
}

// Either pointer may be null. The first call passes by returning at all, the second by leaving the
// given item without children.
void tst_TreeBuilders::missingParentOrNode()
{
    YDKDirectoryTreeNode root;
    addNode(&root, QStringLiteral("a"));
    directoryTreeToItems(nullptr, &root, true);
    QTreeWidgetItem top;
    directoryTreeToItems(&top, nullptr, true);
    QCOMPARE(top.childCount(), 0);
}

void tst_TreeBuilders::lookups()
{
    // A one-entry map per case keeps the hash order out of the answers.
    const std::unique_ptr<QTreeWidgetItem> folderType3(mapItem("M1", "", "f", false, QStringLiteral("3")));
    const std::unique_ptr<QTreeWidgetItem> folderType4(mapItem("M1", "", "f", false, 4));
    const std::unique_ptr<QTreeWidgetItem> table(mapItem("M1", "T1", "表", true, QVariant()));
    const std::unique_ptr<QTreeWidgetItem> templ(mapItem("M1", "", "模板", false, QStringLiteral("1"), "xLogTable"));

    // Asking for "m1" against a stored "M1" shows that case is ignored. Folders of type 3 or 4 are
    // refused whether the type is stored as text or number, and so is a table made from the
    // template.
    QCOMPARE(findTemplateItem({{"a", folderType3.get()}}, "m1"), nullptr);
    QCOMPARE(findTemplateItem({{"a", folderType4.get()}}, "m1"), nullptr);
    QCOMPARE(findTemplateItem({{"a", table.get()}}, "m1"), nullptr);
    QCOMPARE(findTemplateItem({{"a", templ.get()}}, "m1"), templ.get());
    QCOMPARE(findTemplateItem({{"a", templ.get()}}, "m2"), nullptr);
    QCOMPARE(findTemplateItem({}, "m1"), nullptr);

    QCOMPARE(findTableItem({{"a", templ.get()}, {"b", table.get()}}, "t1"), table.get());
    QCOMPARE(findTableItem({{"a", templ.get()}}, "t1"), nullptr);

    // The whole name has to match; a part of it is not enough.
    QVERIFY(hasItemNamed({{"a", templ.get()}}, QStringLiteral("模板")));
    QVERIFY(!hasItemNamed({{"a", templ.get()}}, QStringLiteral("模")));

    QCOMPARE(findItemBySearchTag({{"a", table.get()}, {"b", templ.get()}}, "XLOGTABLE"), templ.get());
    QCOMPARE(findItemBySearchTag({{"a", table.get()}}, "xLogTable"), nullptr);
    // A table made from the special template carries its tag; whichever the hash meets first,
    // the template is the answer.
    const std::unique_ptr<QTreeWidgetItem> taggedTable(mapItem("M1", "T2", "表", true, QVariant(), "F"));
    const std::unique_ptr<QTreeWidgetItem> summary(mapItem("M2", "", "汇总", false, QStringLiteral("1"), "F"));
    // Only the table's key changes between the passes, while the template stays under "m", to vary
    // where the two entries fall in the hash.
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("z")}) {
        QCOMPARE(findItemBySearchTag({{key, taggedTable.get()}, {"m", summary.get()}}, "f"), summary.get());
    }
    QCOMPARE(findItemBySearchTag({{"a", taggedTable.get()}}, "F"), nullptr);
}

// Ids and types may arrive as numbers or strings, and names lose surrounding blanks and line
// breaks. Records of flood_type 2 get no row: their names are joined under the parent id, so A and
// B with parent 12 become "A-B".
void tst_TreeBuilders::divisionTree()
{
    const QByteArray json = R"({"state":"200","data":[
        {"id":1,"jyp_name":" 地基与基础\n","jyp_pid":0,"flood_type":0},
        {"id":"2","jyp_name":"土方","jyp_pid":"1","flood_type":"1"},
        {"id":3,"jyp_name":"A","jyp_pid":12,"flood_type":2},
        {"id":4,"jyp_name":"B","jyp_pid":12,"flood_type":2},
        {"id":5,"jyp_name":"孤儿","jyp_pid":9,"flood_type":0},
        {"id":6,"jyp_name":"孤儿之子","jyp_pid":5,"flood_type":0},
        {"id":7,"jyp_name":"主体","jyp_pid":0,"flood_type":0},
        {"id":9,"jyp_name":"迟到的父","jyp_pid":0,"flood_type":0}
    ]})";
    QStandardItemModel model;
    // Filled beforehand to show that existing entries survive the call.
    QHash<QString, QString> attached {{"1", "旧"}};
    divisionTreeToModel(&model, attached, json);

    QCOMPARE(model.rowCount(), 3);
    const QStandardItem *top = model.item(0);
    QCOMPARE(top->text(), QStringLiteral("地基与基础"));
    QCOMPARE(top->data(DivisionIdRole).toString(), QStringLiteral("1"));
    QCOMPARE(top->data(NodeNameRole).toString(), QStringLiteral("地基与基础"));
    QCOMPARE(top->data(DivisionParentIdRole).toString(), QStringLiteral("0"));
    QCOMPARE(top->data(DivisionFloodTypeRole).toInt(), 0);
    QCOMPARE(top->rowCount(), 1);
    QCOMPARE(top->child(0)->text(), QStringLiteral("土方"));
    QCOMPARE(top->child(0)->data(DivisionFloodTypeRole).toInt(), 1);
    QCOMPARE(model.item(1)->text(), QStringLiteral("主体"));
    // A parent listed after its child comes too late: the child and its subtree stay out.
    QCOMPARE(model.item(2)->text(), QStringLiteral("迟到的父"));
    QCOMPARE(model.item(2)->rowCount(), 0);

    QCOMPARE(attached.value("12"), QStringLiteral("A-B"));
    QCOMPARE(attached.value("1"), QStringLiteral("旧"));

    const QHash<int, QString> order = YDKDivsionOrderManager::instance()->orderTable();
    // Keys are positions in the data array. Of eight records the two of flood_type 2, at 2 and 3,
    // are left out, which gives 6; the orphans count although the model has no row for them, so
    // the last record keeps key 7.
    QCOMPARE(order.size(), 6);
    QCOMPARE(order.value(0), QStringLiteral("地基与基础"));
    QCOMPARE(order.value(1), QStringLiteral("土方"));
    QVERIFY(!order.contains(2));
    QCOMPARE(order.value(7), QStringLiteral("迟到的父"));
}

// The state has to be the string "200"; the number 200 is refused even with good data beside it.
void tst_TreeBuilders::divisionTreeRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("state as a number") << QByteArray(R"({"state":200,"data":[{"id":1,"jyp_name":"x","jyp_pid":0}]})");
    QTest::newRow("state 500") << QByteArray(R"({"state":"500","data":[{"id":1,"jyp_name":"x","jyp_pid":0}]})");
    QTest::newRow("not JSON") << QByteArray("<html>");
    QTest::newRow("truncated") << QByteArray(R"({"state":"200","data":[{"id":1)");
}

void tst_TreeBuilders::divisionTreeRefused()
{
    QFETCH(QByteArray, json);
    const QHash<int, QString> before {{0, QStringLiteral("保留")}};
    // Seeds the singleton with a recognisable table, so that a refused reply which cleared or
    // replaced it would be noticed.
    YDKDivsionOrderManager::instance()->setOrderTable(before);
    QStandardItemModel model;
    QHash<QString, QString> attached;
    divisionTreeToModel(&model, attached, json);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(attached.isEmpty());
    QCOMPARE(YDKDivsionOrderManager::instance()->orderTable(), before);
}

// Creates a QApplication, which the QTreeWidget in hiddenNodes needs.
QTEST_MAIN(tst_TreeBuilders)
#include "tst_treebuilders.moc"
