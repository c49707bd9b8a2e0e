// Summary tables and data catalogues against the service double, over tables made by our
// control: what is gathered, where it is filed, how it is named, what the new table receives,
// and the failures on the way.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CellWorkbook.h"
#include "DocumentStore.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNException.h"
#include "ServiceDouble.h"
#include "TemplateCopy.h"
#include "WorkspaceFixture.h"
#include "WorkspaceRibbon.h"
#include "WorkspaceTree.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// The cases grow a small workspace tree in init(), hang generated record tables on its folders,
// trigger the summary or catalogue action and then look at three places: the tree items, the store
// behind the service double and the cells of the tab that opened. Record tables come from
// recordDocument() and recordConfig(), whose cell positions have to agree, while the expected
// folder names follow from the tree and from divisionTreeJson(). init() and cleanup() rebuild
// everything around each case except the service double, which runs from initTestCase() on. A few
// cases call the gathering methods directly, because they expect an exception.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
// These three are the forms that new tables are made from. init() puts their bytes in the store
// under these ids, and the tagged nodes carry the same ids as their template.
const QString kSubItemSummary = QStringLiteral("demo-tpl-03");
const QString kDivisionSummary = QStringLiteral("demo-tpl-04");
const QString kCatalogue = QStringLiteral("demo-tpl-06");
// Generated record tables carry this id only so that it can be compared with the template of the
// folder they lie in. No form is stored under it in init().
const QString kLot = QStringLiteral("lot-tpl");
const QString kDemoLot = QStringLiteral("demo-tpl-01");
const QString kConcealed = QStringLiteral("ybgc-tpl");

// A record table's cells on row 1: sub-item (2), division (3), capacity (4), construction
// result (5), supervisor result (6), site (7), number (8), date (9), title (10), concealed
// project (11) and site (12). Row 2 holds an earlier "jyp-summary" record that must not count.
struct Record
{
    // Cases leave the trailing fields out: they start empty.
    QString subItem {}, division {}, capacity {}, result {}, supervisor {}, site {}, number {}, date {}, title {},
        project {}, place {};
};

// In these attributes y is the column and x the row, so the capacity (y=4, x=1) is cell (4, 1). Of
// the two "jyp-summary" records the later one points at row 1 and the earlier one at row 2: a
// summary takes the sub-item name from the later, while the catalogue of an untitled lot takes the
// earlier.
QByteArray recordConfig(bool title)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
<fillingRule><project-name y="13" x="1"/><construction-site y="7" x="1"/></fillingRule>
<number y="8" x="1" type="0"/>
<date><checkDate y="9" x="1"/></date>
<jyp-summary><fxname y="2" x="2"/><fbname y="3" x="2"/></jyp-summary>
<jyp-summary><fxname y="2" x="1"/><fbname y="3" x="1"/></jyp-summary>
<inspectionlot><unit y="4" x="1" value="t"/><constructtion-result y="5" x="1" value="33"/><supervisor-result y="6" x="1" value="34"/></inspectionlot>
<ybjc><ybjcProj y="11" x="1"/><ybjcSite y="12" x="1"/></ybjc>
)";
    // The whole element is left out for an untitled table, since it is the missing title that
    // sends the catalogue to the "jyp-summary" name instead.
    if (title)
        xml += R"(<tableTitle><title y="10" x="1"/></tableTitle>
)";
    return xml + "</config>\n";
}

QByteArray recordDocument(const Record &r)
{
    CellDocumentBuilder b;
    b.sheet(0, 4, 14);
    const QStringList texts {r.subItem, r.division, r.capacity, r.result, r.supervisor, r.site, r.number, r.date,
        r.title, r.project, r.place};
    // The list order is the column order: index 0 (sub-item) lands in column 2 and index 10
    // (place) in column 12. A field added in the middle shifts all later ones and needs the same
    // shift in recordConfig().
    for (int i = 0; i < texts.size(); ++i)
        b.text(i + 2, 1, 0, texts.at(i));
    b.text(2, 2, 0, QStringLiteral("旧分项")).text(3, 2, 0, QStringLiteral("旧分部"));
    return b.bytes();
}

// 00单位工程, 01地基与基础 (01土方 … 11防水), 02主体结构 (01混凝土结构), as the project reads it.
QByteArray divisionTreeJson()
{
    // Ids only link children to parents through "jyp_pid": the divisions are 1 and 2, the
    // sub-divisions of 1 get 10 to 20, and 50 belongs to 2. The cases depend on the order of the
    // entries, not on the ids.
    QJsonArray data;
    data.append(
        QJsonObject {{"id", 1}, {"jyp_name", QStringLiteral("地基与基础")}, {"jyp_pid", 0}, {"flood_type", "0"}});
    data.append(QJsonObject {{"id", 2}, {"jyp_name", QStringLiteral("主体结构")}, {"jyp_pid", 0}, {"flood_type", "0"}});
    // The place in this list decides the folder a record number leads to, counted from 0: "01-02"
    // is entry 2, which is 地基 and becomes 03地基, and "01-10" is the last entry, which becomes 11降水.
    // Reordering the list changes the expected names in the concealed-works cases.
    const char *subs[] = {"土方", "基坑", "地基", "桩基", "混凝土基础", "砌体基础", "钢结构基础", "型钢基础",
        "钢管基础", "地下防水", "降水"};
    int id = 10;
    for (const char *sub : subs)
        data.append(
            QJsonObject {{"id", id++}, {"jyp_name", QString::fromUtf8(sub)}, {"jyp_pid", 1}, {"flood_type", "1"}});
    data.append(
        QJsonObject {{"id", 50}, {"jyp_name", QStringLiteral("混凝土结构")}, {"jyp_pid", 2}, {"flood_type", "1"}});
    return QJsonDocument(QJsonObject {{"state", "200"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// Gives the smallest record that a concealed-works catalogue can place: the number alone chooses
// the division and sub-division folders, and the other cells stay empty.
Record numbered(const QString &number)
{
    Record r;
    r.number = number;
    return r;
}

// Generated table names end with this date in brackets, so the expected names are put together at
// run time.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init() before and cleanup() after
// each, so a case may retag or rename the shared nodes without undoing it. The helpers below the
// slots build tables, trigger the actions and read the results back.
class tst_TableSummaries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noDirectTable();
    void lotSummary();
    void userFolderInSubItem();
    void summaryGroupAnswer_data();
    void summaryGroupAnswer();
    void openTableCountsUnsaved();
    void nothingGatheredMakesNoFolders();
    void withoutSpecialFolderOrCurrentItem();
    void folderCreationFails();
    void tableOutsideMap();
    void closedTableUnreadable();
    void divisionSummary();
    void divisionWithoutSubItemFolder();

    void kindByTopmostTag();
    void concealedWorks();
    void concealedKeysInTextOrder();
    void concealedInvalidNumber();
    void lotCatalogue();
    void lotCatalogueNumberedDivision();
    void lotCatalogueLongerThanForm();
    void lotCatalogueTooClose();
    void catalogueWithoutTables();
    void catalogueWithoutNode();
    void catalogueTwiceSameDay();
    void demoLotsSummaryAndCatalogue();

private:
    // A tree type of 1 is the default here, 3 is used for folders a user added below a lot folder,
    // and 4 is what folders made by a summary carry. The node becomes a table only when the caller
    // also sets IsTableRole and TableIdRole.
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &id, const QString &name,
        const QString &templateId = QString(), const QString &tag = QString(), int treeType = 1);
    QTreeWidgetItem *table(
        QTreeWidgetItem *parent, const QString &id, const QString &templateId, const Record &r, bool title = false);
    YDKProjWidgetExcel *excel();
    void summarize(QTreeWidgetItem *folder, const QString &caption);
    void catalogue(QTreeWidgetItem *current);
    // The working file of a table is named after its table id. table() writes to this path, the
    // container opens it, and comparing it with the current tab's path shows which table is in
    // front.
    QString edited(const QString &id) const { return m_project->editPath() + id + QStringLiteral(".ydk"); }
    int callsTo(const QString &pathEnd) { return WorkspaceFixture::callsTo(m_double, pathEnd); }
    static QStringList childNames(QTreeWidgetItem *item);
    static QTreeWidgetItem *child(QTreeWidgetItem *item, const QString &name);
    // The current tab's text at (column, row) of sheet 0.
    QString tabText(int column, int row) const;
    // The differences between the current tab's cells and the expected texts ("column,row" →
    // text), one line each; empty when all match.
    QString tabDifferences(const QMap<QString, QString> &expected) const;

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    // The reference is bound to the smart pointer and not to the object in it, so it stays valid
    // while setUp() and tearDown() replace the object. m_fixture must be declared before it, since
    // members are initialised in declaration order.
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    WorkspaceTree m_ws;
    // The same binding as above, here to the pointers inside m_ws, which therefore has to be
    // declared first.
    std::unique_ptr<YDKProjWidget> &m_page = m_ws.page;
    std::unique_ptr<QTreeWidget> &m_tree = m_ws.tree;
    std::unique_ptr<YDKExcelWidget> &m_container = m_ws.container;
    std::unique_ptr<ribbon::RibbonBar> m_ribbon;
    // Built on first use by excel() with a raw pointer to the ribbon. It is declared after
    // m_ribbon, so it is destroyed before it.
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    // Holds function and sub-function of each edit record, joined into one string by the writer
    // set in initTestCase(). Cases compare the whole list, so cleanup() has to empty it.
    QStringList m_records;
    // root / F, G, ZLGLTYML; root / 检验批质量验收记录 (JYP_GB) / 地基与基础 / 土方 / 土方开挖检验批
    // (lot template); root / 隐蔽工程验收记录 (YBGCYSJL) / 钢筋隐蔽.
    QTreeWidgetItem *m_root = nullptr;
    // The item pointers are set anew by init() for each case and must not be kept across cases, as
    // the tree they belong to is set up again every time.
    QTreeWidgetItem *m_f = nullptr;
    QTreeWidgetItem *m_g = nullptr;
    QTreeWidgetItem *m_catalogueNode = nullptr;
    QTreeWidgetItem *m_gb = nullptr;
    QTreeWidgetItem *m_division = nullptr;
    QTreeWidgetItem *m_subDivision = nullptr;
    QTreeWidgetItem *m_lotFolder = nullptr;
    QTreeWidgetItem *m_concealed = nullptr;
    QTreeWidgetItem *m_concealedFolder = nullptr;
};

void tst_TableSummaries::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    // Queued connections can copy an argument only if its type is known to the meta-object system,
    // so the pointer type is registered once for the whole run.
    qRegisterMetaType<QAxWidget *>();
    // The writer is set once and captures this object, so records from all cases arrive in the
    // same m_records list.
    YDKEditRecords::setWriter(
        [this](const QString &, const QString &function, const QString &sub) { m_records.append(function + sub); });
}

// The steps depend on each other: the fixture provides the project, the project gives the path of
// the division tree file, and the workspace is set up on that project before any node can be added
// to its tree.
void tst_TableSummaries::init()
{
    // The callback fills the store with the three forms as part of the set-up, so a summary or
    // catalogue finds its template there from the start.
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        for (const QString &id : {kSubItemSummary, kDivisionSummary, kCatalogue})
            store.setTemplateFile(id, WorkspaceTree::templateBytes(id));
    }));
    const QString treeFile = m_project->projectData()->divisionTreeFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(treeFile).path()));
    QFile file(treeFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(divisionTreeJson());
    // Closed explicitly because the file object lives until the end of init(). Data still in its
    // buffer would not be on disk for a reader in the steps that follow.
    file.close();

    m_ws.setUp(m_project.get());

    m_root = node(nullptr, QStringLiteral("n-root"), QStringLiteral("施工资料"));
    // The tag is in lower case here and in upper case on the next node, and summaries are filed
    // under both.
    m_f = node(m_root, QStringLiteral("n-f"), QStringLiteral("分项汇总表"), kSubItemSummary, QStringLiteral("f"));
    m_g = node(m_root, QStringLiteral("n-g"), QStringLiteral("分部汇总表"), kDivisionSummary, QStringLiteral("G"));
    m_catalogueNode
        = node(m_root, QStringLiteral("n-zl"), QStringLiteral("资料目录"), kCatalogue, QStringLiteral("ZLGLTYML"));
    m_gb = node(
        m_root, QStringLiteral("n-gb"), QStringLiteral("检验批质量验收记录"), QString(), QStringLiteral("JYP_GB"));
    // This is the first child of the lot-records folder and has no digits in its name, which is
    // why lot catalogues file it as 01地基与基础. The node below it becomes 01土方 in the same way.
    m_division = node(m_gb, QStringLiteral("n-div"), QStringLiteral("地基与基础"));
    m_subDivision = node(m_division, QStringLiteral("n-sub"), QStringLiteral("土方"));
    m_lotFolder = node(m_subDivision, QStringLiteral("n-lot"), QStringLiteral("土方开挖检验批"), kLot);
    m_concealed = node(
        m_root, QStringLiteral("n-yb"), QStringLiteral("隐蔽工程验收记录"), kConcealed, QStringLiteral("YBGCYSJL"));
    m_concealedFolder = node(m_concealed, QStringLiteral("n-ybf"), QStringLiteral("钢筋隐蔽"));
}

void tst_TableSummaries::cleanup()
{
    m_ws.tearDown();
    // The widget was given a pointer to the ribbon, so it goes before the ribbon does. The fixture
    // with the project follows after both.
    m_excel.reset();
    m_ribbon.reset();
    m_fixture.tearDown();
    m_records.clear();
}

QTreeWidgetItem *tst_TableSummaries::node(QTreeWidgetItem *parent, const QString &id, const QString &name,
    const QString &templateId, const QString &tag, int treeType)
{
    return m_ws.node(parent, id, name, templateId, tag, treeType);
}

// Writes the file first and adds the node only if that worked. A null result therefore means that
// the tree is unchanged, and callers check it with QVERIFY. Node id and table id are the same, and
// the node is named "表" plus the id, which is the text a summary lists in its name column.
QTreeWidgetItem *tst_TableSummaries::table(
    QTreeWidgetItem *parent, const QString &id, const QString &templateId, const Record &r, bool title)
{
    if (!writeTableFile(recordDocument(r), recordConfig(title), edited(id)))
        return nullptr;
    QTreeWidgetItem *item = node(parent, id, QStringLiteral("表") + id, templateId);
    item->setData(0, IsTableRole, true);
    item->setData(0, TableIdRole, id);
    return item;
}

// Creates the widget on the first call and returns the same one until cleanup(). It receives the
// page's own item map by address, so nodes added or removed later are seen by it too.
YDKProjWidgetExcel *tst_TableSummaries::excel()
{
    if (!m_excel) {
        m_ribbon = makeWorkspaceRibbon();
        m_excel = std::make_unique<YDKProjWidgetExcel>(
            m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), m_ribbon.get(), true, nullptr);
    }
    return m_excel.get();
}

// The caption is what selects the kind of summary: the same lot folder gives a sub-item summary
// with "分项汇总" and nothing with "分部汇总".
void tst_TableSummaries::summarize(QTreeWidgetItem *folder, const QString &caption)
{
    YDKProjWidgetExcel *e = excel();
    m_tree->setCurrentItem(folder);
    e->summaryAction()->setText(caption);
    // A disabled QAction ignores trigger(), so the action is enabled by hand after the selection
    // has changed. Without this a case expecting no effect would pass for the wrong reason.
    e->summaryAction()->setEnabled(true);
    e->summaryAction()->trigger();
}

// Unlike summarize() this sets no caption, because the kind of catalogue follows from the tags
// above the current item.
void tst_TableSummaries::catalogue(QTreeWidgetItem *current)
{
    YDKProjWidgetExcel *e = excel();
    m_tree->setCurrentItem(current);
    e->catalogueAction()->setEnabled(true);
    e->catalogueAction()->trigger();
}

// A null item gives an empty list, the same as an item without children. The order is that of the
// tree, so comparisons check the placing as well as the names.
QStringList tst_TableSummaries::childNames(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i)
        names.append(item->child(i)->data(0, NodeNameRole).toString());
    return names;
}

// Returns the first child with exactly this name, or null. Null is also accepted as the parent, so
// calls can be nested along a path and a missing level shows up as one null at the end.
QTreeWidgetItem *tst_TableSummaries::child(QTreeWidgetItem *item, const QString &name)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->data(0, NodeNameRole).toString() == name)
            return item->child(i);
    }
    return nullptr;
}

// Arguments are column, then row, both as the control takes them. The result is an empty string
// for an empty cell and also when no tab is open.
QString tst_TableSummaries::tabText(int column, int row) const
{
    QAxWidget *control = m_container->getCurrentOcx();
    return control ? control->dynamicCall("GetCellString(int, int, int)", column, row, 0).toString() : QString();
}

// Collects all mismatches rather than stopping at the first, so one failing run shows the whole
// picture. A key such as "3,6" means column 3, row 6. Keys sort as text, which only affects the
// order of the lines.
QString tst_TableSummaries::tabDifferences(const QMap<QString, QString> &expected) const
{
    QString out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList place = it.key().split(QLatin1Char(','));
        const QString got = tabText(place.at(0).toInt(), place.at(1).toInt());
        if (got != it.value())
            out += QStringLiteral("(%1): \"%2\", expected \"%3\"\n").arg(it.key(), got, it.value());
    }
    return out;
}

// ---- summaries

void tst_TableSummaries::noDirectTable()
{
    // Tables deeper down do not count for the check.
    QTreeWidgetItem *user
        = node(m_lotFolder, QStringLiteral("n-user"), QStringLiteral("补充"), QString(), QString(), 3);
    QVERIFY(table(user, QStringLiteral("t1"), kLot, {}));
    // Created before the action runs. Its texts() then lists the messages the action showed, and
    // an empty list means that it stayed silent.
    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    QCOMPARE(script.texts(), QStringList {QStringLiteral("此文件夹下没有表！")});
    // The use of the command is recorded even though the summary was refused.
    QCOMPARE(m_records, QStringList {QStringLiteral("汇总")});
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 0);
    QCOMPARE(m_f->childCount(), 0);
}

// Four tables lie below the folder and three count. "other" has a different template and is left
// out, while t3 is taken although it lies one folder deeper and writes the template id in
// capitals. The capacities 100, 200 and 300 make it visible which table landed on which row.
void tst_TableSummaries::lotSummary()
{
    // An existing level reused ignoring case; the deeper one made (type 4 on the service).
    QTreeWidgetItem *existing
        = node(m_f, QStringLiteral("n-f-div"), QStringLiteral("地基与基础"), QString(), QString(), 4);
    m_division->setData(0, NodeNameRole, QStringLiteral("地基与基础"));
    // The line break in the sub-item cell must not reach the name of the new table, which is
    // checked further down as plain "土方开挖".
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), kLot,
        {QStringLiteral("土方\n开挖"), QStringLiteral("地基"), QStringLiteral("100"), QStringLiteral("合格"),
            QStringLiteral("同意"), QStringLiteral("A区")}));
    QVERIFY(table(m_lotFolder, QStringLiteral("t2"), kLot,
        {QStringLiteral("土方开挖"), QStringLiteral("地基"), QStringLiteral("200"), QString(), QString(),
            QStringLiteral("B区")}));
    QVERIFY(table(m_lotFolder, QStringLiteral("other"), QStringLiteral("other-tpl"), {}));
    QTreeWidgetItem *user
        = node(m_lotFolder, QStringLiteral("n-user"), QStringLiteral("补充"), QString(), QString(), 3);
    QVERIFY(
        table(user, QStringLiteral("t3"), QStringLiteral("LOT-TPL"), {QString(), QString(), QStringLiteral("300")}));

    // Earlier summaries carry their template's tag too; whatever order the map gives, the
    // folders go under the template, where a reopened project places them again.
    for (int i = 0; i < 20; ++i) {
        QTreeWidgetItem *earlier = node(m_root, QStringLiteral("old-summary-%1").arg(i), QStringLiteral("旧汇总"),
            kSubItemSummary, QStringLiteral("F"), 1);
        // Marking these nodes as tables is what sets them apart from the template node, as tag and
        // template id match it. Twenty of them make it unlikely that a lookup taking the first hit
        // in the map would find the right node by chance.
        earlier->setData(0, IsTableRole, true);
        earlier->setData(0, TableIdRole, earlier->data(0, NodeIdRole));
    }

    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    QVERIFY(script.texts().isEmpty());

    QCOMPARE(childNames(m_f), QStringList {QStringLiteral("地基与基础")});
    QCOMPARE(childNames(existing), QStringList {QStringLiteral("土方")});
    QTreeWidgetItem *made = existing->child(0);
    QCOMPARE(made->data(0, TreeTypeRole).toInt(), 4);
    // Only the 土方 level is new. A second call would mean that the existing 地基与基础 folder had been
    // made again.
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 1);
    const QList<DocumentStore::Node> &nodes = m_store->project(QStringLiteral("p1"))->userNodes;
    QCOMPARE(nodes.size(), 1);
    QCOMPARE(nodes.first().treeType, 4);
    QCOMPARE(nodes.first().parentId, QStringLiteral("n-f-div"));

    // The parts are the folder's name without "检验批", the sub-item name from the tables, the number
    // of tables gathered (t1, t2 and t3) and the date.
    const QString name = QStringLiteral("土方开挖_土方开挖_(批数3)_(") + today() + QLatin1Char(')');
    QCOMPARE(childNames(made), QStringList {name});
    const QString id = made->child(0)->data(0, TableIdRole).toString();
    QCOMPARE(m_store->table(id)->userRelations, id);
    // The entries reach the fill in order: name, capacity, site, result, conclusion.
    QCOMPARE(m_container->getCurrentFilePath(), edited(id));
    QCOMPARE(tabText(2, 3), QStringLiteral("地基"));
    // The form's list starts at row 6, so t1, t2 and t3 stand on rows 6, 7 and 8. The checks below
    // pick single cells from these rows.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tabText(2, 6 + i), QStringLiteral("表t%1").arg(i + 1));
    QCOMPARE(tabText(3, 6), QStringLiteral("100"));
    QCOMPARE(tabText(3, 8), QStringLiteral("300"));
    QCOMPARE(tabText(4, 7), QStringLiteral("B区"));
    QCOMPARE(tabText(5, 6), QStringLiteral("合格"));
    QCOMPARE(tabText(6, 6), QStringLiteral("同意"));
}

void tst_TableSummaries::userFolderInSubItem()
{
    // The sub-item folder's template and ancestors, but only the tables below the selection.
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), kLot, {QStringLiteral("外面")}));
    QTreeWidgetItem *user
        = node(m_lotFolder, QStringLiteral("n-user"), QStringLiteral("补充资料"), QString(), QString(), 3);
    // Only this table lies below the selection, so the name must carry its sub-item and a count of
    // 1. If t1 were gathered too, the count would be 2.
    QVERIFY(table(user, QStringLiteral("t2"), kLot, {QStringLiteral("里面分项")}));
    YDKMessageBoxScript script;
    summarize(user, QStringLiteral("分项汇总"));
    QTreeWidgetItem *folder = child(child(m_f, QStringLiteral("地基与基础")), QStringLiteral("土方"));
    QVERIFY(folder);
    QCOMPARE(
        childNames(folder), QStringList {QStringLiteral("补充资料_里面分项_(批数1)_(") + today() + QLatin1Char(')')});
}

void tst_TableSummaries::summaryGroupAnswer_data()
{
    // The relation save's reply; empty: the store's own, which takes it.
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("accepted") << QByteArray();
    QTest::newRow("refused") << QByteArray("500");
}

// A summary table is its own group on the service; one the service did not take is said. The
// table is made and filled all the same.
void tst_TableSummaries::summaryGroupAnswer()
{
    QFETCH(QByteArray, reply);
    QVERIFY(
        table(m_lotFolder, QStringLiteral("t1"), kLot, {QStringLiteral("土方开挖"), QString(), QStringLiteral("1")}));
    // An empty row leaves the double alone, so the store answers and records the relation. The
    // other row replaces the whole body for this one address with text that reports no success.
    if (!reply.isEmpty())
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), reply);
    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    QCOMPARE(script.texts(),
        reply.isEmpty() ? QStringList() : QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    QTreeWidgetItem *folder = child(child(m_f, QStringLiteral("地基与基础")), QStringLiteral("土方"));
    QVERIFY(folder);
    QCOMPARE(folder->childCount(), 1);
    const QString id = folder->child(0)->data(0, TableIdRole).toString();
    QVERIFY(m_store->table(id));
    // When the relation is refused the store keeps none for the table, yet the table itself exists
    // there and its tab is filled, as the checks around this show.
    QCOMPARE(m_store->table(id)->userRelations, reply.isEmpty() ? id : QString());
    QCOMPARE(m_container->getCurrentFilePath(), edited(id));
    QCOMPARE(tabText(3, 6), QStringLiteral("1"));
}

void tst_TableSummaries::openTableCountsUnsaved()
{
    QTreeWidgetItem *t1
        = table(m_lotFolder, QStringLiteral("t1"), kLot, {QStringLiteral("土方开挖"), QString(), QStringLiteral("1")});
    QVERIFY(t1);
    QVERIFY(m_container->openTable(edited(QStringLiteral("t1")), QStringLiteral("表t1")) >= 0);
    // Column 4, row 1 is the capacity. The change is made in the open tab only, so the file still
    // says 1 and the summary can show 999 only by reading the tab.
    m_container->getCurrentOcx()->dynamicCall("SetCellString(int, int, int, QString)", 4, 1, 0, QStringLiteral("999"));
    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    // The summary has become the current tab by now, so this is its first list row and not a cell
    // of t1.
    QCOMPARE(tabText(3, 6), QStringLiteral("999"));
}

void tst_TableSummaries::nothingGatheredMakesNoFolders()
{
    // A table directly in the folder passes the check that shows a message, but its template
    // differs from the folder's. Nothing is gathered, and the action ends silently before any
    // folder is made.
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), QStringLiteral("other-tpl"), {}));
    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 0);
    QCOMPARE(m_f->childCount(), 0);
}

void tst_TableSummaries::withoutSpecialFolderOrCurrentItem()
{
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), kLot, {}));
    YDKMessageBoxScript script;
    excel()->onSummary(); // no current item
    // The widget already exists at this point, so the case also shows that the tag is looked up
    // when the summary runs and not once at construction.
    m_f->setData(0, SearchTagRole, QString());
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 0);
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), 0);
}

void tst_TableSummaries::folderCreationFails()
{
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), kLot, {}));
    // The first missing level, 地基与基础 below the form's node, is the one that fails, and the summary
    // stops there without trying the next level or uploading a table.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/DiyTree/addTreeNode"),
        QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分项汇总"));
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件夹创建失败")});
    QCOMPARE(m_f->childCount(), 0);
    // A refused folder has no id, so it could only have entered the map under an empty key.
    QVERIFY(!m_page->treeItems().contains(QString()));
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), 0);
}

void tst_TableSummaries::tableOutsideMap()
{
    QTreeWidgetItem *t1 = table(m_lotFolder, QStringLiteral("t1"), kLot, {});
    // The item stays in the tree but can no longer be found in the map, neither under its old id
    // nor under the new one. The gathering meets it through the tree and has to report it.
    m_page->treeItems().remove(QStringLiteral("t1"));
    t1->setData(0, NodeIdRole, QStringLiteral("elsewhere"));
    YDKMessageBoxScript script;
    excel();
    m_tree->setCurrentItem(m_lotFolder);
    try {
        // Called directly and not through the action, because Qt does not support exceptions that
        // pass through a signal and slot connection.
        m_excel->summarizeInspectionLots(m_lotFolder);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("数据错误"));
    }
    QCOMPARE(m_f->childCount(), 0);
}

void tst_TableSummaries::closedTableUnreadable()
{
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), kLot, {}));
    // Only the document part is spoiled and the configuration stays valid. The table is not open
    // in a tab, so its cells have to come from this file.
    QVERIFY(writeTableFile(QByteArray("not a document"), recordConfig(false), edited(QStringLiteral("t1"))));
    YDKMessageBoxScript script;
    try {
        excel()->summarizeInspectionLots(m_lotFolder);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("文件打开失败"));
    }
    // Tables are read before folders are made, so a failure in reading leaves the tree as it was.
    QCOMPARE(m_f->childCount(), 0);
}

void tst_TableSummaries::divisionSummary()
{
    // Sub-item summaries below F / 地基与基础 / 土方, summarised into G / 地基与基础.
    QTreeWidgetItem *level1 = node(m_f, QStringLiteral("f1"), QStringLiteral("地基与基础"), QString(), QString(), 4);
    QTreeWidgetItem *level2 = node(level1, QStringLiteral("f2"), QStringLiteral("土方"), QString(), QString(), 4);
    const QString summaryTemplate = kTemplates + QStringLiteral("/demo-tpl-03.ydk");
    // Each list holds sub-item name, division, number of lots, result and conclusion, which the
    // loop writes to the cells where a sub-item summary keeps them. The division text is written
    // for completeness of the source table and is not checked in the result.
    const QList<QStringList> values {{QStringLiteral("土方开挖"), QStringLiteral("地基与基础分部-土方子分部"),
                                         QStringLiteral("3"), QStringLiteral("合格"), QStringLiteral("同意")},
        {QStringLiteral("土方回填"), QStringLiteral("地基与基础分部-土方子分部"), QStringLiteral("2"),
            QStringLiteral("合格"), QStringLiteral("验收")}};
    for (int i = 0; i < values.size(); ++i) {
        const QString id = QStringLiteral("s%1").arg(i + 1);
        const QStringList v = values.at(i);
        // The copy returns a text that is empty on failure, hence the negated check.
        QVERIFY(!writeTemplateCopy(summaryTemplate, edited(id), [&v](CellWorkbook &book) {
            book.sheets[0].cell(5, 3).text = v.at(0);
            book.sheets[0].cell(2, 3).text = v.at(1);
            book.sheets[0].cell(5, 2).text = v.at(2);
            book.sheets[0].cell(2, 22).text = v.at(3);
            book.sheets[0].cell(2, 24).text = v.at(4);
        }).isEmpty());
        QTreeWidgetItem *item = node(level2, id, QStringLiteral("汇总") + id, kSubItemSummary);
        item->setData(0, IsTableRole, true);
        item->setData(0, TableIdRole, id);
    }
    YDKMessageBoxScript script;
    // The selection is the inner 土方 folder. Its name begins the new table's name, while only the
    // level above it, 地基与基础, is made again as a folder below G.
    summarize(level2, QStringLiteral("分部汇总"));
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(childNames(m_g), QStringList {QStringLiteral("地基与基础")});
    QTreeWidgetItem *folder = m_g->child(0);
    QCOMPARE(childNames(folder), QStringList {QStringLiteral("土方_(分项数2)_(") + today() + QLatin1Char(')')});
    // This form's list starts at row 7, one lower than in the sub-item summary. Column 3 takes the
    // name, 4 the number of lots, 5 the result and 6 the conclusion.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(tabText(3, 7 + i), values.at(i).at(0));
        QCOMPARE(tabText(4, 7 + i), values.at(i).at(2));
        QCOMPARE(tabText(5, 7 + i), values.at(i).at(3));
        QCOMPARE(tabText(6, 7 + i), values.at(i).at(4));
    }
}

void tst_TableSummaries::divisionWithoutSubItemFolder()
{
    // No "F" item above the selection: nothing to match, silently.
    QVERIFY(table(m_lotFolder, QStringLiteral("t1"), kLot, {}));
    YDKMessageBoxScript script;
    summarize(m_lotFolder, QStringLiteral("分部汇总"));
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(m_g->childCount(), 0);
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 0);
}

// ---- catalogues

void tst_TableSummaries::kindByTopmostTag()
{
    // A JYP_GB folder below the concealed-works node: the concealed kind decides.
    QTreeWidgetItem *inner = node(
        m_concealedFolder, QStringLiteral("n-in"), QStringLiteral("检验批内"), kConcealed, QStringLiteral("JYP_GB"));
    QTreeWidgetItem *current = node(inner, QStringLiteral("n-cur"), QStringLiteral("当前"), kConcealed);
    QVERIFY(table(current, QStringLiteral("c1"), kConcealed, numbered(QStringLiteral("01-02-001"))));
    YDKMessageBoxScript script;
    catalogue(current);
    QCOMPARE(childNames(m_catalogueNode), QStringList {QStringLiteral("隐蔽工程")});

    // The other way round: a concealed-works tag below JYP_GB makes an inspection-lot catalogue.
    m_concealed->setData(0, SearchTagRole, QString());
    QTreeWidgetItem *tagged
        = node(m_lotFolder, QStringLiteral("n-t"), QStringLiteral("隐蔽"), kLot, QStringLiteral("YBGCYSJL"));
    QTreeWidgetItem *lots = node(tagged, QStringLiteral("n-l"), QStringLiteral("钢筋检验"), kLot);
    QVERIFY(table(lots, QStringLiteral("l1"), kLot, {}));
    catalogue(lots);
    QCOMPARE(childNames(m_catalogueNode), (QStringList {QStringLiteral("隐蔽工程"), QStringLiteral("检验批(国标)")}));
}

void tst_TableSummaries::concealedWorks()
{
    QTreeWidgetItem *deeper = nullptr;
    // The first two parts of a number form the key. The first two tables share 01-02 and go into
    // one catalogue, the third makes a second one for 01-03, "05" has no second part, and 09 is no
    // division of the tree. That leaves two catalogues.
    const QStringList numbers {QStringLiteral("01-02-001"), QStringLiteral("01-02-002"), QStringLiteral("01-03-001"),
        QStringLiteral("05"), QStringLiteral("09-01-001")};
    for (int i = 0; i < numbers.size(); ++i) {
        Record r;
        r.number = numbers.at(i);
        r.date = QStringLiteral("2024-05-0%1").arg(i + 1);
        r.project = QStringLiteral("工程%1").arg(i + 1);
        r.place = QStringLiteral("部位%1").arg(i + 1);
        // The third table lies one level deeper, after the first two in tree order.
        if (i == 2)
            deeper = node(m_concealedFolder, QStringLiteral("n-d"), QStringLiteral("子"));
        QVERIFY(table(i == 2 ? deeper : m_concealedFolder, QStringLiteral("c%1").arg(i + 1), kConcealed, r));
    }
    YDKMessageBoxScript script;
    catalogue(m_concealedFolder);
    QVERIFY(script.texts().isEmpty());

    // Positions in the division tree: 1 is 01地基与基础, its entries 2 and 3 are 03地基, 04桩基;
    // 09 lies outside the tree and makes nothing.
    QTreeWidgetItem *top = child(m_catalogueNode, QStringLiteral("隐蔽工程"));
    QVERIFY(top);
    QCOMPARE(top->data(0, OrderIndexRole).toInt(), 0);
    QCOMPARE(childNames(top), QStringList {QStringLiteral("01地基与基础")});
    QTreeWidgetItem *division = top->child(0);
    QCOMPARE(division->data(0, OrderIndexRole).toInt(), 1);
    QCOMPARE(childNames(division), (QStringList {QStringLiteral("03地基"), QStringLiteral("04桩基")}));
    QTreeWidgetItem *first = division->child(0);
    QCOMPARE(first->data(0, OrderIndexRole).toInt(), 3);
    QCOMPARE(
        childNames(first), QStringList {QStringLiteral("01地基与基础_03地基_隐蔽工程_(") + today() + QLatin1Char(')')});
    QCOMPARE(division->child(1)->childCount(), 1);
    // One upload for each catalogue made: 01-02 and 01-03. The tables numbered "05" and
    // "09-01-001" add none.
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), 2);

    // The last catalogue (01-03) is the current tab: its one row is table 3 of the list.
    QCOMPARE(tabText(1, 4), QStringLiteral("3"));
    QCOMPARE(tabText(2, 4), QStringLiteral("工程3部位3"));
    QCOMPARE(tabText(4, 4), QStringLiteral("2024-05-03"));
    QCOMPARE(tabText(5, 4), QStringLiteral("01-03-001"));
    QCOMPARE(tabText(1, 5), QString());
    // The first one holds rows 1 and 2.
    const QString firstId = first->child(0)->data(0, TableIdRole).toString();
    QCOMPARE(m_store->table(firstId)->userRelations, firstId);
    // The first catalogue is still open behind the second, so its tab is brought to the front
    // before its cells are read.
    m_container->setCurrentTabByPath(edited(firstId));
    QCOMPARE(tabText(1, 4), QStringLiteral("1"));
    QCOMPARE(tabText(1, 5), QStringLiteral("2"));
    QCOMPARE(tabText(5, 5), QStringLiteral("01-02-002"));
}

void tst_TableSummaries::concealedKeysInTextOrder()
{
    QVERIFY(table(m_concealedFolder, QStringLiteral("c1"), kConcealed, numbered(QStringLiteral("01-2-1"))));
    QVERIFY(table(m_concealedFolder, QStringLiteral("c2"), kConcealed, numbered(QStringLiteral("01-10-1"))));
    YDKMessageBoxScript script;
    catalogue(m_concealedFolder);
    // "01-10" sorts before "01-2": its sub-division folder (11降水) is made first.
    QTreeWidgetItem *division
        = child(child(m_catalogueNode, QStringLiteral("隐蔽工程")), QStringLiteral("01地基与基础"));
    QVERIFY(division);
    QStringList made;
    // The store's list shows the order in which folders were made, which the tree does not, since
    // its children are placed by order index. The two shared levels appear once, as the second key
    // reuses them.
    for (const DocumentStore::Node &n : m_store->project(QStringLiteral("p1"))->userNodes)
        made << n.nodeName;
    QCOMPARE(made,
        (QStringList {QStringLiteral("隐蔽工程"), QStringLiteral("01地基与基础"), QStringLiteral("11降水"),
            QStringLiteral("03地基")}));
}

void tst_TableSummaries::concealedInvalidNumber()
{
    // This table is first in the tree, but its key "ab-01" sorts after "01-02", so the valid
    // catalogue is complete before the text "ab" is read as a number and throws. Nothing is rolled
    // back.
    QVERIFY(table(m_concealedFolder, QStringLiteral("c1"), kConcealed, numbered(QStringLiteral("ab-01-1"))));
    QVERIFY(table(m_concealedFolder, QStringLiteral("c2"), kConcealed, numbered(QStringLiteral("01-02-1"))));
    YDKMessageBoxScript script;
    excel();
    try {
        m_excel->catalogueConcealedWorks(m_concealedFolder);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid integer [ab]"));
    }
    // "01-02" came first and stays.
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), 1);
}

// Three tables lie directly in the folder and are listed, on rows 4 to 6. The one in the deeper
// folder is not, which shows in the count in the name and in the empty row 7. This differs from
// concealed works, where deeper tables are gathered.
void tst_TableSummaries::lotCatalogue()
{
    QTreeWidgetItem *current = node(m_subDivision, QStringLiteral("n-mb"), QStringLiteral("模板安装工程"), kLot);
    Record titled;
    titled.site = QStringLiteral("一层");
    titled.number = QStringLiteral("N1");
    titled.date = QStringLiteral("2024-05-01");
    titled.title = QStringLiteral("模板安装检验批");
    QVERIFY(table(current, QStringLiteral("l1"), kLot, titled, true));
    // Without a title the first "jyp-summary" record names it (row 2, "旧分项").
    QVERIFY(table(current, QStringLiteral("l2"), kLot, {}));
    QVERIFY(table(current, QStringLiteral("l3"), kLot, {}));
    QTreeWidgetItem *deeper = node(current, QStringLiteral("n-deep"), QStringLiteral("更深"));
    QVERIFY(table(deeper, QStringLiteral("l4"), kLot, {}));
    YDKMessageBoxScript script;
    catalogue(current);
    QVERIFY(script.texts().isEmpty());

    QTreeWidgetItem *standard = child(m_catalogueNode, QStringLiteral("检验批(国标)"));
    QVERIFY(standard);
    QCOMPARE(standard->data(0, OrderIndexRole).toInt(), 1);
    QTreeWidgetItem *division = child(standard, QStringLiteral("01地基与基础"));
    QVERIFY(division);
    QTreeWidgetItem *sub = child(division, QStringLiteral("01土方"));
    QVERIFY(sub);
    // The ending "工程" is dropped from the folder's name, as "检验批" is in other cases, before the
    // count and date are added.
    QCOMPARE(childNames(sub), QStringList {QStringLiteral("模板安装_(分项数3)_(") + today() + QLatin1Char(')')});
    // The name column joins the title and the site: "模板安装检验批" and "一层".
    QCOMPARE(tabText(2, 4), QStringLiteral("模板安装检验批一层"));
    QCOMPARE(tabText(4, 4), QStringLiteral("2024-05-01"));
    QCOMPARE(tabText(5, 4), QStringLiteral("N1"));
    // The source is the row 2 name "旧分项": its "分项" gives way to "检验批质量验收记录". The site is empty, so
    // nothing follows.
    QCOMPARE(tabText(2, 5), QStringLiteral("旧检验批质量验收记录"));
    QCOMPARE(tabText(1, 6), QStringLiteral("3"));
    QCOMPARE(tabText(1, 7), QString());
}

void tst_TableSummaries::lotCatalogueLongerThanForm()
{
    // The form lists 20 tables on rows 4 to 23 above its footer (部位 / 整理人, in merged cells).
    QTreeWidgetItem *current = node(m_subDivision, QStringLiteral("n-mb"), QStringLiteral("模板安装工程"), kLot);
    // With 20 rows in the form, 25 tables need five more. These become rows 24 to 28, and the
    // footer moves from row 24 to row 29.
    for (int i = 1; i <= 25; ++i) {
        Record r;
        r.number = QStringLiteral("N%1").arg(i);
        r.date = QStringLiteral("2024-05-01");
        r.title = QStringLiteral("检验批%1").arg(i);
        QVERIFY(table(current, QStringLiteral("l%1").arg(i), kLot, r, true));
    }
    YDKMessageBoxScript script;
    catalogue(current);
    QVERIFY(script.texts().isEmpty());

    QAxWidget *control = m_container->getCurrentOcx();
    QVERIFY(control);
    // Merges, borders and row heights are read from the workbook of our own control, since the
    // tab's text calls do not show them. The cast relies on CellControl being the registered
    // control.
    const CellSheet &sheet = static_cast<CellControl *>(control->controlObject())->workbook().sheets[0];
    for (int i = 1; i <= 25; ++i) {
        QCOMPARE(tabText(1, 3 + i), QString::number(i));
        QCOMPARE(tabText(2, 3 + i), QStringLiteral("检验批%1").arg(i));
        QCOMPARE(tabText(5, 3 + i), QStringLiteral("N%1").arg(i));
    }
    // The footer follows the last row, whole, and the filling rule that writes it moved along.
    QCOMPARE(tabText(1, 29), QStringLiteral("部位"));
    QCOMPARE(tabText(4, 29), QStringLiteral("整理人"));
    // mergeAt() gives an index into the merges, or a negative number if the cell is not merged.
    // The footer's field must still span columns 5 and 6 after the move.
    const int footer = sheet.mergeAt(5, 29);
    QVERIFY(footer >= 0);
    QCOMPARE(sheet.merges[footer].c1, 5);
    QCOMPARE(sheet.merges[footer].c2, 6);
    QSharedPointer<YDKCllConfig> config = m_container->getTabInfoList().last().cllWidget->getCllConfig();
    bool director = false;
    for (int k = 0; k < config->fillingRuleCount(); ++k) {
        const YDKCllConfig::FillingRuleInfo &rule = config->fillingRuleAt(k);
        if (rule.name == QLatin1String("quality-director")) {
            QCOMPARE(rule.row, 29);
            director = true;
        }
    }
    // Without this flag the loop would also pass if the configuration had lost the rule
    // altogether.
    QVERIFY(director);

    // Rows 24 to 28 are made as the form's rows: every column a cell of its own, every border
    // of row 23, and its height.
    for (int r = 24; r <= 28; ++r) {
        QCOMPARE(sheet.rowHeights[r], sheet.rowHeights[23]);
        for (int c = 1; c <= 6; ++c) {
            QVERIFY2(sheet.mergeAt(c, r) < 0, qPrintable(QStringLiteral("(%1, %2) merged").arg(c).arg(r)));
            QCOMPARE(sheet.cell(c, r).format, sheet.cell(c, 23).format);
            // Horizontal edge r + 1 is the line below row r. It is compared with the line above
            // row 23, which lies between two list rows of the form.
            QCOMPARE(sheet.edge(CellSheet::Horizontal, c, r + 1), sheet.edge(CellSheet::Horizontal, c, 23));
        }
        // Six columns have seven vertical lines, counting the one at the right end. The style is
        // checked first, as two missing lines would otherwise compare as equal.
        for (int c = 1; c <= 7; ++c) {
            QVERIFY2(sheet.edge(CellSheet::Vertical, c, r).style > 1,
                qPrintable(QStringLiteral("no line left of (%1, %2)").arg(c).arg(r)));
            QCOMPARE(sheet.edge(CellSheet::Vertical, c, r), sheet.edge(CellSheet::Vertical, c, 23));
        }
    }
}

void tst_TableSummaries::lotCatalogueNumberedDivision()
{
    // Digits in a name keep it and give its order; without a JYP_GB ancestor: the local standard.
    m_gb->setData(0, SearchTagRole, QString());
    QTreeWidgetItem *division = node(m_gb, QStringLiteral("n-d2"), QStringLiteral("02主体结构"));
    // An empty folder that only takes the first place, so that the next one is second among its
    // siblings and becomes 02混凝土结构. In divisionTreeJson() the same name is the first entry, so the
    // number comes from the workspace tree and not from there.
    node(division, QStringLiteral("n-s0"), QStringLiteral("砌体"));
    QTreeWidgetItem *sub = node(division, QStringLiteral("n-s2"), QStringLiteral("混凝土结构"));
    QTreeWidgetItem *current = node(sub, QStringLiteral("n-c"), QStringLiteral("钢筋"), kLot);
    QVERIFY(table(current, QStringLiteral("l1"), kLot, {}));
    YDKMessageBoxScript script;
    catalogue(current);
    QTreeWidgetItem *standard = child(m_catalogueNode, QStringLiteral("检验批(地标)"));
    QVERIFY(standard);
    QCOMPARE(standard->data(0, OrderIndexRole).toInt(), 2);
    QTreeWidgetItem *made = child(standard, QStringLiteral("02主体结构"));
    QVERIFY(made);
    QCOMPARE(made->data(0, OrderIndexRole).toInt(), 2);
    QCOMPARE(childNames(made), QStringList {QStringLiteral("02混凝土结构")});
}

void tst_TableSummaries::lotCatalogueTooClose()
{
    // The lot-records folder is the grandparent: no division and sub-division, nothing made.
    QTreeWidgetItem *current = node(m_division, QStringLiteral("n-c"), QStringLiteral("钢筋"), kLot);
    QVERIFY(table(current, QStringLiteral("l1"), kLot, {}));
    YDKMessageBoxScript script;
    catalogue(current);
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(m_catalogueNode->childCount(), 0);
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 0);
}

void tst_TableSummaries::catalogueWithoutTables()
{
    YDKMessageBoxScript script;
    catalogue(m_lotFolder);
    catalogue(m_concealedFolder);
    // One message for each kind, so both ways report an empty folder and neither reports it twice.
    QCOMPARE(script.texts(),
        (QStringList {QStringLiteral("当前节点下无可用表格!"), QStringLiteral("当前节点下无可用表格!")}));
    QCOMPARE(m_catalogueNode->childCount(), 0);
}

void tst_TableSummaries::catalogueWithoutNode()
{
    m_catalogueNode->setData(0, SearchTagRole, QString());
    QVERIFY(table(m_lotFolder, QStringLiteral("l1"), kLot, {}));
    // The number is one that leads to a folder in other cases, so only the missing catalogue node
    // can explain that nothing is made.
    QVERIFY(table(m_concealedFolder, QStringLiteral("c1"), kConcealed, numbered(QStringLiteral("01-02-1"))));
    YDKMessageBoxScript script;
    catalogue(m_lotFolder);
    catalogue(m_concealedFolder);
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 0);
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), 0);
}

void tst_TableSummaries::catalogueTwiceSameDay()
{
    QVERIFY(table(m_lotFolder, QStringLiteral("l1"), kLot, {}));
    YDKMessageBoxScript script;
    catalogue(m_lotFolder);
    catalogue(m_lotFolder);
    QTreeWidgetItem *sub
        = child(child(child(m_catalogueNode, QStringLiteral("检验批(国标)")), QStringLiteral("01地基与基础")),
            QStringLiteral("01土方"));
    QVERIFY(sub);
    const QString name = QStringLiteral("土方开挖_(分项数1)_(") + today() + QLatin1Char(')');
    // The name holds no time of day, so both tables carry the same one and differ only by id. The
    // second run adds a table and does not replace the first.
    QCOMPARE(childNames(sub), (QStringList {name, name}));
    // The three folders for standard, division and sub-division come from the first run, and the
    // second run reuses them.
    QCOMPARE(callsTo(QStringLiteral("addTreeNode")), 3);
}

// The library's lot tables as a person leaves them: made from its template, named after their
// position, opened (the table writes its name as the lot's position and its checks from the
// values drawn) and a capacity typed. Their summary and catalogue list each lot as itself.
void tst_TableSummaries::demoLotsSummaryAndCatalogue()
{
    QTreeWidgetItem *folder = node(m_subDivision, QStringLiteral("n-demo"), QStringLiteral("钢筋安装检验批"), kDemoLot);
    const QStringList names {QStringLiteral("1层柱"), QStringLiteral("2层梁板"), QStringLiteral("3层柱")};
    YDKMessageBoxScript script;
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("demo-lot-%1").arg(i + 1);
        QFile file(edited(id));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(WorkspaceTree::templateBytes(kDemoLot)) > 0);
        file.close();
        QTreeWidgetItem *item = node(folder, id, names.at(i), kDemoLot);
        item->setData(0, IsTableRole, true);
        item->setData(0, TableIdRole, id);
        QVERIFY(m_container->openTable(edited(id), names.at(i)) >= 0);
        // The edit below goes to whichever tab is current, so the right one is selected and
        // confirmed first.
        m_container->setCurrentIndex(m_container->findTab(edited(id)));
        QCOMPARE(m_container->getCurrentFilePath(), edited(id));
        auto *cell = static_cast<CellControl *>(m_container->getCurrentOcx()->controlObject());
        // Cell (14, 4) takes the capacity: 20, 40 and 60 for the three lots. It is typed as a user
        // would type it, and the tabs stay open until the summary reads them.
        cell->userEdit(14, 4, QString::number(20 * (i + 1)));
    }

    summarize(folder, QStringLiteral("分项汇总"));
    const QString all = QStringLiteral("所查项目全部合格");
    QMap<QString, QString> summary {{"5,2", "3"}, {"2,3", "主体结构/混凝土结构"}, {"5,3", "钢筋分项"}};
    for (int i = 0; i < names.size(); ++i) {
        const QString row = QString::number(6 + i);
        summary.insert("2," + row, names.at(i));
        summary.insert("3," + row, QString::number(20 * (i + 1)) + QLatin1Char('t'));
        summary.insert("4," + row, names.at(i));
        summary.insert("5," + row, all);
        summary.insert("6," + row, QString());
    }
    // Three lots fill rows 6 to 8, so row 9 must still be empty.
    summary.insert("2,9", QString());
    QVERIFY2(tabDifferences(summary).isEmpty(), qPrintable(tabDifferences(summary)));

    catalogue(folder);
    // The empty cells are expected too: row 7 is the first row after the three lots, and nothing
    // may appear in column 2 of row 24.
    QMap<QString, QString> rows {{"2,24", QString()}, {"1,7", QString()}, {"2,7", QString()}};
    for (int i = 0; i < names.size(); ++i) {
        const QString row = QString::number(4 + i);
        rows.insert("1," + row, QString::number(i + 1));
        // Each entry ends with its own lot's position, so three tables made from one template
        // remain distinct in the catalogue.
        rows.insert("2," + row, QStringLiteral("钢筋工程检验批质量验收记录") + names.at(i));
    }
    QVERIFY2(tabDifferences(rows).isEmpty(), qPrintable(tabDifferences(rows)));
    QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
}

QTEST_MAIN(tst_TableSummaries)
#include "tst_tablesummaries.moc"
