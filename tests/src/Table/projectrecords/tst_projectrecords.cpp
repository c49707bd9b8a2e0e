/*
 * Checks the lookup tables, value records, owning list and directory tree of the YDK project
 * classes, with a Qt Test class that runs each check as its own slot. The name and code tables are
 * tested in both directions, including values just outside their range. The record checks pin down
 * default values and what a copy carries over. Ownership is observed through a global instance
 * counter, and the tree check builds children out of order, then sorts them.
 */
#include "GObjectList.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectRecords.h"
#include "YDKRegion.h"

#include <QtTest>

namespace {
int liveRecords = 0;
// Only the default constructor counts up, while every destruction counts down. An implicit copy
// would therefore leave the counter too low, so instances are handled by pointer.
struct Counted
{
    Counted() { ++liveRecords; }
    ~Counted() { --liveRecords; }
};
} // namespace

class tst_ProjectRecords : public QObject
{
    Q_OBJECT
private slots:
    void regionCodes_data();
    void regionCodes();
    void allProvincesRoundTrip();
    void disciplines();
    void cities();
    void nodeInfoCopyRule();
    void defaults();
    void objectListOwnership();
    void projectHoldsData();
    void exceptionCode();
    void treeNodeChildren();
};

// Qt Test pairs this with regionCodes() by the _data suffix and runs that slot once per row. The
// column names must match the QFETCH names there. Unknown and empty names both expect -1, since 0
// is a real code.
void tst_ProjectRecords::regionCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("Hubei after Tianjin") << "湖北省" << 33;
    QTest::newRow("first") << "河北省" << 0;
    QTest::newRow("Beijing") << "北京市" << 31;
    QTest::newRow("unknown") << "火星省" << -1;
    QTest::newRow("empty") << "" << -1;
}

void tst_ProjectRecords::regionCodes()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(regionCode(name), code);
}

void tst_ProjectRecords::allProvincesRoundTrip()
{
    QCOMPARE(provinceNames().size(), 34);
    // Going from code to name and back also proves that the 34 names are distinct: a duplicate
    // would return the same code for two inputs.
    for (int code = 0; code < 34; ++code)
        QCOMPARE(regionCode(regionName(code)), code);
    QVERIFY(regionName(34).isEmpty());
    QVERIFY(regionName(-1).isEmpty());
}

void tst_ProjectRecords::disciplines()
{
    QCOMPARE(disciplineCode(QStringLiteral("安装工程")), 6);
    QCOMPARE(disciplineCode(QStringLiteral("建筑工程")), 0);
    QCOMPARE(disciplineCode(QStringLiteral("其他")), -1);
    for (int code = 0; code < 7; ++code)
        QCOMPARE(disciplineCode(disciplineName(code)), code);
    QVERIFY(disciplineName(7).isEmpty());
}

void tst_ProjectRecords::cities()
{
    // The caller owns the returned map; the scoped pointer frees it even when a failed QCOMPARE
    // returns early.
    QScopedPointer<QMap<int, QStringList>> map(provinceCities());
    QCOMPARE(map->size(), 34);
    int total = 0;
    for (const QStringList &list : *map)
        total += list.size();
    QCOMPARE(total, 352); // the per-province counts, Hunan's repeated city included
    QCOMPARE(map->value(14).count(QStringLiteral("郴州市")), 2);
    QCOMPARE(map->value(33).first(), QStringLiteral("武汉市"));
    QCOMPARE(map->value(31), QStringList {QStringLiteral("北京市")});
}

void tst_ProjectRecords::nodeInfoCopyRule()
{
    YDKDirectoryTreeNodeInfo a;
    a.treeId = QStringLiteral("t1");
    a.nodeName = QStringLiteral("检验批");
    a.displayName = QStringLiteral("副本");
    a.orderIndex = 4;
    a.notImported = true;
    // Copying is not memberwise: displayName is replaced by nodeName, so "副本" becomes "检验批", while
    // orderIndex and notImported carry over. Construction, assignment and storage in a QList must
    // all agree on this.
    const YDKDirectoryTreeNodeInfo copy(a);
    QCOMPARE(copy.displayName, a.nodeName);
    QCOMPARE(copy.orderIndex, 4);
    QVERIFY(copy.notImported);
    YDKDirectoryTreeNodeInfo assigned;
    assigned = a;
    QCOMPARE(assigned.displayName, a.nodeName);
    QList<YDKDirectoryTreeNodeInfo> list;
    list.append(a);
    QCOMPARE(list.first().displayName, a.nodeName);
}

void tst_ProjectRecords::defaults()
{
    const YDKProjectDetails details;
    QVERIFY(details.isEmpty);
    QCOMPARE(details.structureType, QStringLiteral("框架结构"));
    QCOMPARE(details.baseType, QStringLiteral("满堂（筏板）基础"));
    // QString separates null from empty: projectAddress starts null, whereas projectName starts as
    // a non-null empty string. Code testing isNull() sees a difference here.
    QVERIFY(details.projectAddress.isNull());
    QVERIFY(!details.projectName.isNull() && details.projectName.isEmpty());
    const YDKProjectInfo info;
    QCOMPARE(info.infoState, 1);
    const YDKPosition position;
    QVERIFY(position.posState);
    QVERIFY(!YDKDirectoryTreeNodeInfo().visible);
    QCOMPARE(ProjBindInfo().operate_type, 0);
}

void tst_ProjectRecords::objectListOwnership()
{
    {
        GObjectList<Counted> owning;
        owning.append(new Counted);
        owning.append(new Counted);
        QCOMPARE(liveRecords, 2);
        Counted *first = owning.at(0);
        owning.erase(0); // erase hands the record back without deleting it
        QCOMPARE(owning.count(), 1);
        QCOMPARE(liveRecords, 2);
        // The erased record now belongs to the caller. The list's destructor frees only the one
        // still held, bringing the count from 2 to 0.
        delete first;
    }
    QCOMPARE(liveRecords, 0);
    Counted kept;
    {
        // With false the list does not own its items. It must not delete kept, which lives on the
        // stack, so the count stays 1 after the scope ends.
        GObjectList<Counted> borrowing(false);
        borrowing.append(&kept);
    }
    QCOMPARE(liveRecords, 1);
}

void tst_ProjectRecords::projectHoldsData()
{
    YDKProjectInfo info;
    info.proId = QStringLiteral("p1");
    info.location = 33;
    YDKProject project(info);
    YDKProjectData *data = project.projectData();
    QCOMPARE(data->projectInfo().proId, QStringLiteral("p1"));
    // The contact list pointer is null until setContacts() is called, so readers must check it
    // first.
    QVERIFY(data->contacts().isNull());
    auto contacts = YDKContactListPtr::create();
    contacts->append(new YDKContactInfo);
    data->setContacts(contacts);
    QCOMPARE(data->contacts()->count(), 1);
    YDKProjectDetails details;
    details.projectName = QStringLiteral("住宅楼");
    data->setProjectDetails(details);
    QCOMPARE(data->projectDetails().projectName, QStringLiteral("住宅楼"));
}

void tst_ProjectRecords::exceptionCode()
{
    try {
        throw YDKException(QStringLiteral("下标错误"));
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("下标错误"));
        QCOMPARE(e.code(), -1);
    }
}

void tst_ProjectRecords::treeNodeChildren()
{
    YDKDirectoryTreeNode root;
    auto make = [](int order, const char *name) {
        auto *node = new YDKDirectoryTreeNode;
        YDKDirectoryTreeNodeInfo info;
        info.orderIndex = order;
        info.nodeName = QString::fromLatin1(name);
        info.displayName = QStringLiteral("other");
        node->setInfo(info);
        return node;
    };
    QCOMPARE(root.appendChild(make(3, "c")), 0);
    QCOMPARE(root.appendChild(make(1, "a")), 1);
    // Index -1 appends and the new position is returned. After the five insertions the order is
    // first, c, a, b, end.
    QCOMPARE(root.insertChild(-1, make(2, "b")), 2);
    QCOMPARE(root.insertChild(0, make(0, "first")), 0);
    QCOMPARE(root.insertChild(4, make(5, "end")), 4); // index == count appends
    QCOMPARE(root.child(5), static_cast<YDKDirectoryTreeNode *>(nullptr));
    QCOMPARE(root.child(-1), static_cast<YDKDirectoryTreeNode *>(nullptr));
    // Before sorting, child(1) is c. Its own children go in as 9 then 8, so finding y first
    // afterwards shows that sortChildren() also sorts deeper levels.
    root.child(1)->appendChild(make(9, "z"));
    root.child(1)->appendChild(make(8, "y"));
    root.sortChildren();
    QStringList order;
    for (int i = 0; i < root.childCount(); ++i)
        order << root.child(i)->info().nodeName;
    QCOMPARE(order, QStringList({"first", "a", "b", "c", "end"}));
    YDKDirectoryTreeNode *c = root.child(3);
    // make() set displayName to "other", but the copy rule of the info record has replaced it with
    // the node name.
    QCOMPARE(c->info().displayName, QStringLiteral("c"));
    QCOMPARE(c->child(0)->info().nodeName, QStringLiteral("y"));
}

QTEST_GUILESS_MAIN(tst_ProjectRecords)
#include "tst_projectrecords.moc"
