// Tables made from templates against the service double, with templates made by our control:
// the request and its relation list, counters and tree items, mirror folders and their
// numbering, request forms filled from their main table, and the failures on the way.
#include "CellControl.h"
#include "CllTestTable.h"
#include "DocumentStore.h"
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ReadOnlyFolder.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKConstants.h"
#include "YDKContextCreator.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Folder compiled in as a macro. The cases read demo-tpl-02.ydk from it directly, to seed the
// project's template cache and to compare a saved table's configuration with the template's own.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
// Each id serves as key of a template file in the store and as template id of a node in the demo
// tree. Two cases spell out the file name demo-tpl-02.ydk, so a change of kRecord has to be
// followed in downloadFails and filledWithoutFormRecord.
const QString kLot = QStringLiteral("demo-tpl-01");
const QString kRecord = QStringLiteral("demo-tpl-02");
const QString kForm = QStringLiteral("demo-tpl-05");
const QString kLog = QStringLiteral("demo-tpl-08");

// Every non-empty text of the control's first sheet.
QStringList sheetTexts(QAxWidget *control)
{
    // The result is a fingerprint of the sheet's content: the texts in row order, without their
    // positions. The calls name the column before the row and the sheet index, 0, last.
    QStringList texts;
    const int columns = control->dynamicCall("GetCols(int)", 0).toInt();
    const int rows = control->dynamicCall("GetRows(int)", 0).toInt();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            texts << control->dynamicCall("GetCellString(int,int,int)", column, row, 0).toString();
    // A null QString compares equal to an empty one, so this one call drops the blank cells of
    // either kind.
    texts.removeAll(QString());
    return texts;
}

// Stands in for the real creator and only notes what it is handed. The control pointers are not
// owned; the cases compare them while the container still holds the tab.
class RecordingCreator : public YDKContextCreator
{
public:
    void create(const QString &filePath, QAxWidget *control) override { calls.append({filePath, control}); }
    QList<QPair<QString, QAxWidget *>> calls;
};

} // namespace

// QtTest runs the private slots as cases in the order they are declared, with init and cleanup
// around each case and each data row. The cases share one service double, while the project, the
// tree, the container and the table page are built anew each time. A case usually prepares nodes
// or replies, sends a request through excel(), then compares tree, store, files and message boxes.
class tst_TableCreation : public QObject
{
    Q_OBJECT

public slots:
    // Public on purpose: QtTest takes private slots for test cases. It keeps each answer published
    // on the bus, so that busRequest can count them and read the ids.
    void onNewTableId(const QVariantList &values) { m_answers.append(values); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void counters();
    void tableItem();
    void insertionPlace_data();
    void insertionPlace();
    void request();
    void relationGroupAnswer_data();
    void relationGroupAnswer();
    void mainTemplateRepeated();
    void newTableThatDoesNotOpen();
    void constructionLog();
    void busRequest();
    void downloadFails();
    void templateFolderReadOnly();
    void registrationRefused();
    void partnerRefusedAfterFirstMade();
    void nothingMade();
    void relatedFormWithoutMainTable();
    void mirrorPathOfTemplate_data();
    void mirrorPathOfTemplate();
    void mirrorPathOfTable();
    void mirrorFoldersNumbered();
    void mirrorFoldersShared();
    void digitsKeepName();
    void existingFolders();
    void folderCreationFails();
    void addFolderItemOrder();
    void filledForm();
    void filledFormEmptySubItem();
    void filledWithoutFormRecord();
    void filledReadBackFails();
    void filledWithoutMainItem();

private:
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &id, const QString &name,
        const QString &templateId = QString(), const QString &tag = QString(), int treeType = 1);
    YDKProjWidgetExcel *excel();
    // A table's file is named by its id in both folders. The edit folder holds the table made from
    // the template; the cache folder has a copy once the table was saved through the control,
    // which is how the filled cases tell the two apart.
    QString edited(const QString &id) const { return m_project->editPath() + id + QStringLiteral(".ydk"); }
    QString cached(const QString &id) const { return m_project->cachePath() + id + QStringLiteral(".ydk"); }
    int callsTo(const QString &pathEnd) { return WorkspaceFixture::callsTo(m_double, pathEnd); }
    QStringList childNames(QTreeWidgetItem *item) const;

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    // References to the fixture's own smart pointers, so the cases see whatever setUp last put
    // there. m_fixture has to stay declared above them, since members are initialised in the order
    // of declaration; the same holds for m_workspace and its three references.
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<QTemporaryDir> &m_dir = m_fixture.dir;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    WorkspaceTree m_workspace;
    std::unique_ptr<YDKProjWidget> &m_page = m_workspace.page;
    std::unique_ptr<QTreeWidget> &m_tree = m_workspace.tree;
    std::unique_ptr<YDKExcelWidget> &m_container = m_workspace.container;
    // Made by excel() on first use. It is given raw pointers to the project, tree, container and
    // item map, so it has to go before them, both in cleanup and by its place among the members.
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    QList<QVariantList> m_answers;
    // The demo tree: root / JYP_GB / 主体结构 / (地基, 砌体, 混凝土结构) / lot template; beside
    // the national tree the record, request-form and log templates.
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_gb = nullptr;
    QTreeWidgetItem *m_division = nullptr;
    QTreeWidgetItem *m_subDivision = nullptr;
    QTreeWidgetItem *m_lotNode = nullptr;
    QTreeWidgetItem *m_recordNode = nullptr;
    QTreeWidgetItem *m_formNode = nullptr;
    QTreeWidgetItem *m_logNode = nullptr;
};

void tst_TableCreation::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    // Registered so that the pointer type can travel as a signal argument, for instance into the
    // values a QSignalSpy records.
    qRegisterMetaType<QAxWidget *>();
    // Subscribed once for the whole run, not per case. That is why cleanup empties m_answers:
    // otherwise answers of an earlier case would count in a later one.
    subscribeTopic("ProjExcel/NewTableID", this, SLOT(onNewTableId(QVariantList)));
}

void tst_TableCreation::init()
{
    // The store gets the files of the four templates before the project is used, so that a
    // download of one of them can be answered.
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        for (const QString &id : {kLot, kRecord, kForm, kLog})
            store.setTemplateFile(id, WorkspaceTree::templateBytes(id));
    }));
    // Comes after the fixture, because the workspace is built on the project that the fixture just
    // made.
    m_workspace.setUp(m_project.get());
    // The cases build their own table page; the window's own would answer the bus as well.
    delete m_workspace.page->excelGroup();

    // The nodes are new for each case and data row. The pointers copied here hold only until
    // cleanup, so no case may carry one over to the next.
    const WorkspaceTree::DemoNodes demo = m_workspace.addDemoTree(kLot, kRecord, kForm, kLog);
    m_root = demo.root;
    m_gb = demo.gb;
    m_division = demo.division;
    m_subDivision = demo.subDivision;
    m_lotNode = demo.lot;
    m_recordNode = demo.record;
    m_formNode = demo.form;
    m_logNode = demo.log;
}

void tst_TableCreation::cleanup()
{
    // The order is the reverse of building: first the table page, which points into the tree,
    // container and project, then the workspace, then the fixture with the project.
    m_excel.reset();
    m_workspace.tearDown();
    m_fixture.tearDown();
    m_answers.clear();
}

QTreeWidgetItem *tst_TableCreation::node(QTreeWidgetItem *parent, const QString &id, const QString &name,
    const QString &templateId, const QString &tag, int treeType)
{
    return m_workspace.node(parent, id, name, templateId, tag, treeType);
}

// Builds the table page on the first call and returns the same one for the rest of the case, so
// settings such as the context creator or the log template id stay in force between calls. Cases
// that change the tree or the files beforehand can do so before the page exists.
YDKProjWidgetExcel *tst_TableCreation::excel()
{
    if (!m_excel) {
        m_excel = std::make_unique<YDKProjWidgetExcel>(
            m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), nullptr, true, nullptr);
    }
    return m_excel.get();
}

QStringList tst_TableCreation::childNames(QTreeWidgetItem *item) const
{
    // Reads the names from NodeNameRole rather than the shown text, since the former is what the
    // folder cases set and compare.
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names.append(item->child(i)->data(0, NodeNameRole).toString());
    return names;
}

// The next counter is the highest one among the template's tables plus one, not their number plus
// one: tables with 1 and 4 give 5, not 3. A template without tables starts at 1.
void tst_TableCreation::counters()
{
    YDKProjWidgetExcel *e = excel();
    QCOMPARE(e->nextTableCounter(kRecord), 1);
    for (int counter : {1, 4}) {
        // The node helper makes a plain node; the two roles set below turn it into a table with a
        // counter of its own.
        QTreeWidgetItem *t = node(m_recordNode, QStringLiteral("old%1").arg(counter), QStringLiteral("旧"), kRecord);
        t->setData(0, IsTableRole, true);
        t->setData(0, TableCounterRole, counter);
    }
    // A folder carrying the template id is no table of it.
    node(m_recordNode, QStringLiteral("f9"), QStringLiteral("夹"), kRecord)->setData(0, TableCounterRole, 9);
    QCOMPARE(e->nextTableCounter(kRecord), 5);
    QCOMPARE(e->nextTableCounter(kLot), 1);
    const QString id = e->createTableFromTemplate(
        QStringLiteral("记录"), QStringLiteral("n-record"), kRecord, kRecord, 7, QString(), QString(), false);
    // The counter that was foretold is the one used, the same in the tree item and on the service,
    // and it moves the next one on to 6.
    QCOMPARE(m_page->treeItems().value(id)->data(0, TableCounterRole).toInt(), 5);
    QCOMPARE(m_store->table(id)->counter, 5);
    QCOMPARE(e->nextTableCounter(kRecord), 6);
}

void tst_TableCreation::tableItem()
{
    YDKProjWidgetExcel *e = excel();
    const QString id = e->createTableFromTemplate(
        QStringLiteral("记录#1"), QStringLiteral("n-record"), kRecord, kRecord, 7, QString(), QString(), true);
    // 36 characters is the length of a UUID written with its hyphens but without braces.
    QCOMPARE(id.size(), 36);
    QTreeWidgetItem *item = m_page->treeItems().value(id);
    QVERIFY(item);
    QCOMPARE(item->parent(), m_recordNode);
    QCOMPARE(item->text(0), QStringLiteral("记录#1"));
    // QIcon has no comparison of its own, so both icons are drawn at the same size and compared as
    // images.
    QCOMPARE(item->icon(0).pixmap(16).toImage(), QIcon(QStringLiteral(":/res/Icons/table.png")).pixmap(16).toImage());
    QCOMPARE(item->data(0, NodeIdRole).toString(), id);
    QCOMPARE(item->data(0, NodeNameRole).toString(), QStringLiteral("记录#1"));
    QCOMPARE(item->data(0, TemplateIdRole).toString(), kRecord);
    QCOMPARE(item->data(0, TableIdRole).toString(), id);
    QCOMPARE(item->data(0, TableNameRole).toString(), QStringLiteral("记录#1"));
    QVERIFY(item->data(0, IsTableRole).toBool());
    QCOMPARE(item->data(0, ParentIdRole).toString(), QStringLiteral("n-record"));
    // Two different numbers: the item's order is its place among its siblings, 1 as the first
    // child, while the 7 passed in goes to the service as the order index checked below.
    QCOMPARE(item->data(0, OrderIndexRole).toInt(), 1);
    QVERIFY(!item->data(0, TreeTypeRole).isValid());
    // Registered under the template node with its order index, its file copied from the template.
    const DocumentStore::Table *stored = m_store->table(id);
    QVERIFY(stored);
    QCOMPARE(stored->name, QStringLiteral("记录#1"));
    QCOMPARE(stored->parentId, QStringLiteral("n-record"));
    QCOMPARE(stored->orderIndex, QStringLiteral("7"));
    QCOMPARE(stored->templateId, kRecord);
    // Byte for byte the template: a table that is merely made, without being filled, does not pass
    // through the control's save.
    QCOMPARE(stored->file, WorkspaceTree::templateBytes(kRecord));
    // The fetched template stays in the project's template folder. The cases that put a file at
    // this path beforehand rely on that place being looked at first.
    QVERIFY(QFile::exists(m_project->projectData()->templateFilePath(kRecord)));
    // Revealed: the new item is current.
    QCOMPARE(m_tree->currentItem(), item);
}

// A new table goes in front of the user folders (type 3) but behind tables and made folders (type
// 4). Its order is still the highest existing one plus one: children 1, 3, 3 have orders 1 to 3,
// so the table lands at index 1 with order 4. Order values therefore need not rise along the rows.
void tst_TableCreation::insertionPlace_data()
{
    QTest::addColumn<QList<int>>("childTypes"); // tree types of the existing children, orders 1, 2, ...
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("order");
    QTest::newRow("empty") << QList<int> {} << 0 << 1;
    QTest::newRow("after the last table") << QList<int> {1, 1} << 2 << 3;
    QTest::newRow("before user folders") << QList<int> {1, 3, 3} << 1 << 4;
    QTest::newRow("user folders only") << QList<int> {3, 3} << 0 << 3;
    QTest::newRow("made folders count") << QList<int> {4, 3} << 1 << 3;
}

void tst_TableCreation::insertionPlace()
{
    QFETCH(QList<int>, childTypes);
    // The children are appended in the row's order, so index and order of each follow from its
    // place in the list.
    for (int i = 0; i < childTypes.size(); ++i)
        node(m_recordNode, QStringLiteral("c%1").arg(i), QStringLiteral("子%1").arg(i), QString(), QString(),
            childTypes.at(i));
    const QString id = excel()->createTableFromTemplate(
        QStringLiteral("记录"), QStringLiteral("n-record"), kRecord, kRecord, 1, QString(), QString(), false);
    QTreeWidgetItem *item = m_page->treeItems().value(id);
    QTEST(m_recordNode->indexOfChild(item), "position");
    QTEST(item->data(0, OrderIndexRole).toInt(), "order");
}

// Follows a request with one related template. The list of related templates is changed by the
// call: the main template is put in front, and the ids come back joined by commas in that same
// order, so made.at(0) is the main table.
void tst_TableCreation::request()
{
    YDKProjWidgetExcel *e = excel();
    RecordingCreator creator;
    e->setContextCreator(&creator);
    QStringList related {kRecord};
    QString ids;
    e->doNewExcel(QStringLiteral("钢筋(一)"), kLot, related, ids);
    QCOMPARE(related, QStringList({kLot, kRecord}));
    const QStringList made = ids.split(QLatin1Char(','));
    QCOMPARE(made.size(), 2);
    QCOMPARE(m_page->treeItems().value(made.at(0))->parent(), m_lotNode);
    // The relation list is kept with the main table and names the whole group, the main table
    // included.
    QCOMPARE(m_store->table(made.at(0))->userRelations, ids);
    // The first table is open, current and handed to the creator.
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
    // The open tab knows the same group, as a list instead of joined text.
    QCOMPARE(m_container->getCurrentTabInfo().relationTables, made);
    QCOMPARE(creator.calls.size(), 1);
    QCOMPARE(creator.calls.at(0).first, edited(made.at(0)));
    QCOMPARE(creator.calls.at(0).second, m_container->getCurrentOcx());
    QCOMPARE(e->contextCreator(), &creator);
}

void tst_TableCreation::relationGroupAnswer_data()
{
    // The relation save's reply; empty: the store's own, which takes it.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("accepted") << QByteArray() << 200;
    // The refusal is in the body while the HTTP status still says success, so the status alone
    // cannot decide. The row after it covers the opposite case, a failing status.
    QTest::newRow("refused") << QByteArray("300") << 200;
    QTest::newRow("service error") << QByteArray("busy") << 500;
}

// The tables of a request are made and the first opens whatever the service says to their
// group; a group it did not take is said, and is not listed on the service.
void tst_TableCreation::relationGroupAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    // Only a non-empty reply replaces the store's answer. The accepted row leaves the double as it
    // is, so that the store really records the group.
    if (!reply.isEmpty())
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), reply, status);
    // Has to be in place before the request, so that a message box is answered by the script and
    // does not wait for a user. The texts it collects are compared afterwards; in the accepted row
    // there must be none.
    YDKMessageBoxScript script({1024});
    QStringList related {kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋(一)"), kLot, related, ids);
    const QStringList made = ids.split(QLatin1Char(','));
    QCOMPARE(made.size(), 2);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 1);
    // With a canned reply the store never takes the group, so its list stays empty although both
    // tables exist.
    QCOMPARE(m_store->table(made.at(0))->userRelations, reply.isEmpty() ? ids : QString());
    QCOMPARE(script.texts(),
        reply.isEmpty() ? QStringList() : QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    QVERIFY(m_store->table(made.at(1)));
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
}

// A new table that the control cannot read: the open fails with its error, the creator gets
// nothing, and the tab that was current keeps its control and stays current.
void tst_TableCreation::newTableThatDoesNotOpen()
{
    YDKProjWidgetExcel *e = excel();
    RecordingCreator creator;
    e->setContextCreator(&creator);
    QStringList none;
    QString first;
    // First a table that opens well, so there is a current tab with a control whose state can be
    // compared after the failure.
    e->doNewExcel(QStringLiteral("记录"), kRecord, none, first);
    QCOMPARE(creator.calls.size(), 1);
    QAxWidget *current = m_container->getCurrentOcx();
    // The texts are taken before the failure, because an unchanged pointer alone would not show
    // whether the failed load had wiped or replaced the sheet. The check that they are not empty
    // keeps the later comparison from passing on a blank sheet.
    const QStringList before = sheetTexts(current);
    QVERIFY(!before.isEmpty());

    // A damaged template in the project's cache is copied as it is.
    QFile damaged(m_project->projectData()->templateFilePath(kLot));
    // Written to the place where the project keeps the lot template, so the file is found there
    // and the good one is not fetched from the store.
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, '\x5a'));
    // Closing flushes the bytes to disk; the request below reads the file by its path.
    damaged.close();
    QStringList related;
    QString ids;
    // This failure leaves the call as an exception, unlike a failed download or registration,
    // which ends in a message box. A caller of doNewExcel has to be ready for both.
    QVERIFY_EXCEPTION_THROWN(e->doNewExcel(QStringLiteral("钢筋"), kLot, related, ids), YDKException);
    QCOMPARE(creator.calls.size(), 1);
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentOcx(), current);
    QCOMPARE(sheetTexts(current), before);
}

// The main template is also named as related. It is not dropped as a duplicate: two tables are
// made from the same template, and the ids given beforehand are replaced.
void tst_TableCreation::mainTemplateRepeated()
{
    QStringList related {kRecord};
    QString ids = QStringLiteral("given");
    excel()->doNewExcel(QStringLiteral("记录"), kRecord, related, ids);
    const QStringList made = ids.split(QLatin1Char(','));
    QCOMPARE(made.size(), 2);
    // The second is the main table of the relation list; the first is the one opened.
    QCOMPARE(m_store->table(made.at(1))->userRelations, ids);
    QVERIFY(m_store->table(made.at(0))->userRelations.isEmpty());
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
}

void tst_TableCreation::constructionLog()
{
    YDKProjWidgetExcel *e = excel();
    // The log template id must be known before the request, since it is what marks the request as
    // one for a construction log.
    e->setLogTemplateID(kLog);
    RecordingCreator creator;
    e->setContextCreator(&creator);
    QStringList related;
    QString ids;
    // The spy is connected before the request, because the signal comes while the request runs.
    QSignalSpy filled(m_container.get(), &YDKExcelWidget::openCllWidget);
    e->doNewExcelFromTool(QStringLiteral("2026-12-12"), kLog, related, ids, QStringLiteral("2026-12-12"));
    // The day's log was loaded and filled once without a tab.
    QCOMPARE(filled.count(), 1);
    // One table was made, so the joined ids are a single id and can be used as a key.
    QVERIFY(m_page->treeItems().value(ids));
    QVERIFY(QFile::exists(edited(ids)));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QVERIFY(creator.calls.isEmpty());
    // A log day does not reveal the new table.
    QVERIFY(m_tree->currentItem() != m_page->treeItems().value(ids));
}

// A request over the bus carries name, template id, related templates and a flag. An empty name or
// template id is ignored without an answer or an upload; otherwise the new ids are answered on the
// topic subscribed in initTestCase.
void tst_TableCreation::busRequest()
{
    // Called only to bring the page into being: init deleted the window's own, so without this
    // nobody would answer the bus.
    excel();
    publishTopic("ProjWorkEdit/newExcel", {QString(), kRecord, QStringList(), false});
    publishTopic("ProjWorkEdit/newExcel", {QStringLiteral("记录"), QString(), QStringList(), false});
    QVERIFY(m_answers.isEmpty());
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), 0);

    publishTopic("ProjWorkEdit/newExcel", {QStringLiteral("记录"), kRecord, QStringList(), false});
    QCOMPARE(m_answers.size(), 1);
    const QString id = m_answers.at(0).value(0).toString();
    QVERIFY(m_store->table(id));
    QCOMPARE(m_container->getTabInfoList().size(), 1);

    // With the flag set the table is made and answered but not opened: the answers grow to two
    // while the tab count stays at the one opened by the request before.
    publishTopic("ProjWorkEdit/newExcel", {QStringLiteral("记录二"), kRecord, QStringList(), true});
    QCOMPARE(m_answers.size(), 2);
    QCOMPARE(m_answers.at(1).size(), 1);
    QCOMPARE(m_container->getTabInfoList().size(), 1);
}

void tst_TableCreation::downloadFails()
{
    // The reply holds for the download path as a whole, whichever template is asked for. So the
    // record template has to come from disk, as copied below, for the first table to succeed.
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/modeltable/downloadTable"), "no", 404);
    // The record template is cached; the lot template is not and cannot be fetched.
    QVERIFY(QFile::copy(
        kTemplates + QStringLiteral("/demo-tpl-02.ydk"), m_project->projectData()->templateFilePath(kRecord)));
    YDKMessageBoxScript script({1024});
    QStringList related {kLot};
    QString ids = QStringLiteral("before");
    // The main template goes first, so the order is fixed: the record table is made from the
    // cached file, then the lot template fails.
    excel()->doNewExcel(QStringLiteral("记录"), kRecord, related, ids);
    // The record table was made before the lot template failed: the box says so.
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件下载失败\n已生成1张表格，其余表格未生成")});
    // On a partial failure ids still returns what was made. The next line uses it as a key, which
    // works only because it holds exactly one id.
    QVERIFY(ids != QStringLiteral("before"));
    QVERIFY(m_store->table(ids)); // the record table stays
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // One file for the one table; the failed template leaves nothing in the edit folder.
    QCOMPARE(QDir(m_project->editPath()).entryList(QDir::Files).size(), 1);
}

// The template arrives but cannot be kept: the box says the local folder failed, not the
// download.
void tst_TableCreation::templateFolderReadOnly()
{
    const QString folder = QFileInfo(m_project->projectData()->templateFilePath(kRecord)).absolutePath();
    // The folder must exist before it is closed, since neither a change of its rights nor a mount
    // over it could create it.
    QVERIFY(QDir().mkpath(folder));
    std::optional<ReadOnlyFolder> closed;
    bool mounted = false;
    // Set up before the mount and reading the flag by reference, so it acts only if the mount
    // succeeded. A failed QVERIFY returns from the function at once, and a mount left behind would
    // keep the temporary folder from being removed.
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute("umount", {folder});
    });
    // Two ways to close the folder: through its rights where modeStops() says they hold, else by
    // laying a read-only tmpfs over it, which refuses writes even to root. Where neither can be
    // done the case is skipped, not failed.
    if (ReadOnlyFolder::modeStops())
        QVERIFY(closed.emplace(folder).isSet());
    else if (!(mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", folder}) == 0))
        QSKIP("a read-only folder needs mount rights");
    YDKMessageBoxScript script({1024});
    QStringList related;
    QString ids;
    excel()->doNewExcel(QStringLiteral("记录"), kRecord, related, ids);
    QCOMPARE(script.texts(),
        QStringList {
            QStringLiteral("文件生成失败：无法写入文件夹 ") + folder + QStringLiteral("（文件夹只读，没有写入权限）")});
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // Shows that the service was asked for the template, so the failure lies in keeping it and not
    // in a request that was never sent.
    QVERIFY(callsTo(QStringLiteral("modeltable/downloadTable")) >= 1);
}

void tst_TableCreation::registrationRefused()
{
    YDKProjWidgetExcel *e = excel();
    // Made while the service still accepts. It is the stock that the refused request must leave as
    // it was: one file and one child node.
    const QString first = e->createTableFromTemplate(
        QStringLiteral("记录"), QStringLiteral("n-record"), kRecord, kRecord, 1, QString(), QString(), false);
    // Replaces the answer to uploads from here on; set any earlier, it would refuse the first
    // table too.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/table/uploadTable"), QJsonObject {{"state", "500"}},
        DocumentServiceDouble::Encoding::Aes128);
    YDKMessageBoxScript script({1024});
    QStringList related;
    QString ids;
    e->doNewExcel(QStringLiteral("记录"), kRecord, related, ids);
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件生成失败")});
    QVERIFY(ids.isEmpty());
    // The refused table leaves no trace: neither its file in the edit folder nor an item in the
    // tree remains, only those of the first table.
    QCOMPARE(QDir(m_project->editPath()).entryList(QDir::Files), QStringList {first + QStringLiteral(".ydk")});
    QCOMPARE(m_recordNode->childCount(), 1);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
}

// A lot table with its request form while the service goes away: the lot table is made, the
// form is refused, and the box says that one table was made.
void tst_TableCreation::partnerRefusedAfterFirstMade()
{
    YDKProjWidgetExcel *e = excel();
    // The new lot table is shown in the tree before its form is asked for.
    connect(m_tree.get(), &QTreeWidget::currentItemChanged, this, [this] {
        m_double.document().setReply(QStringLiteral("/api/v2/interface/table/uploadTable"),
            QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Aes128);
    });
    YDKMessageBoxScript script({1024});
    QStringList related {kForm};
    QString ids;
    e->doNewExcel(QStringLiteral("钢筋(一)"), kLot, related, ids);
    // Later changes of the current item no longer touch the double. The refusal itself stays set,
    // and the second request below needs it to fail at its first table.
    disconnect(m_tree.get(), &QTreeWidget::currentItemChanged, this, nullptr);

    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件生成失败\n已生成1张表格，其余表格未生成")});
    QTreeWidgetItem *lot = m_page->treeItems().value(ids);
    QVERIFY(lot);
    QCOMPARE(lot->parent(), m_lotNode);
    QVERIFY(m_store->table(ids));
    // The form's mirror folders may stand; no form table does.
    const auto tablesBelow = [](QTreeWidgetItem *node, const auto &self) -> int {
        int n = node->data(0, IsTableRole).toBool() ? 1 : 0;
        for (int i = 0; i < node->childCount(); ++i)
            n += self(node->child(i), self);
        return n;
    };
    QCOMPARE(tablesBelow(m_formNode, tablesBelow), 0);
    QCOMPARE(QDir(m_project->editPath()).entryList(QDir::Files), QStringList {ids + QStringLiteral(".ydk")});
    // A request that fails at its first table still says only what failed.
    QStringList none;
    // Nothing was made this time, so the box leaves out the sentence about the number of tables.
    QString noIds;
    e->doNewExcel(QStringLiteral("记录"), kRecord, none, noIds);
    QCOMPARE(script.texts().last(), QStringLiteral("文件生成失败"));
}

// Neither template has a node in the tree. The request ends without a single call to the service,
// and the ids given by the caller stay as they were.
void tst_TableCreation::nothingMade()
{
    QStringList related {QStringLiteral("no-node")};
    QString ids = QStringLiteral("given");
    excel()->doNewExcel(QStringLiteral("记录"), QStringLiteral("no-node-either"), related, ids);
    QCOMPARE(ids, QStringLiteral("given"));
    QVERIFY(m_double.document().calls().isEmpty());
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

void tst_TableCreation::relatedFormWithoutMainTable()
{
    // The main template has no node: the request form has nothing to be filled from.
    QStringList related {kForm, kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("记录"), QStringLiteral("no-node"), related, ids);
    // The form is passed over while the record template behind it in the list is still served. Its
    // table goes straight below the template node, since without a main table there is no path to
    // mirror.
    QCOMPARE(m_formNode->childCount(), 0);
    QCOMPARE(ids.split(QLatin1Char(',')).size(), 1);
    QCOMPARE(m_page->treeItems().value(ids)->parent(), m_recordNode);
    // No main table: no group to keep, and nothing to say about one.
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
}

// The mirror path is the pair of nodes right below the tagged one on the way to the main template.
// With the tag on n-gb that is n-div and n-sub3; with it on n-div only n-sub3 lies between, which
// is one too few, so both columns are empty. A related template that itself lies below the tagged
// node gets no mirror folders.
void tst_TableCreation::mirrorPathOfTemplate_data()
{
    QTest::addColumn<QString>("gbNode"); // which item carries JYP_GB
    QTest::addColumn<bool>("relatedUnderGb");
    QTest::addColumn<QString>("level1");
    QTest::addColumn<QString>("level2");
    QTest::newRow("great-grandparent") << "n-gb" << false << "n-div"
                                       << "n-sub3";
    QTest::newRow("grandparent") << "n-div" << false << ""
                                 << "";
    QTest::newRow("parent") << "n-sub3" << false << ""
                            << "";
    QTest::newRow("related below JYP_GB") << "n-gb" << true << ""
                                          << "";
    QTest::newRow("a tag too close is passed over") << "n-gb,n-sub3" << false << "n-div"
                                                    << "n-sub3";
}

void tst_TableCreation::mirrorPathOfTemplate()
{
    QFETCH(QString, gbNode);
    QFETCH(bool, relatedUnderGb);
    // Clears the tag that the demo tree brings along, so only the nodes named by the row carry
    // one.
    m_gb->setData(0, SearchTagRole, QString());
    for (const QString &id : gbNode.split(QLatin1Char(',')))
        m_page->treeItems().value(id)->setData(0, SearchTagRole, QStringLiteral("jyp_gb"));
    if (relatedUnderGb)
        node(m_division, QStringLiteral("n-under"), QStringLiteral("下"), QStringLiteral("tpl-under"));
    const auto path = excel()->mirrorPathOfTemplate(kLot, relatedUnderGb ? QStringLiteral("tpl-under") : kRecord);
    // A missing level is a null pointer and is turned into the empty text that the rows use for
    // it.
    QTEST(path.level1 ? path.level1->data(0, NodeIdRole).toString() : QString(), "level1");
    QTEST(path.level2 ? path.level2->data(0, NodeIdRole).toString() : QString(), "level2");
    // A template is never mirrored against itself.
    QVERIFY(!excel()->mirrorPathOfTemplate(kLot, kLot).found());
}

void tst_TableCreation::mirrorPathOfTable()
{
    QTreeWidgetItem *table = node(m_lotNode, QStringLiteral("t-main"), QStringLiteral("主表"), kLot);
    // The roles give the plain node what a made table carries. Its parent is the lot template
    // node, so the path is looked for above that node.
    table->setData(0, IsTableRole, true);
    table->setData(0, TableIdRole, QStringLiteral("t-main"));
    YDKProjWidgetExcel *e = excel();
    // The id is found although it is written in upper case here.
    auto path = e->mirrorPathOfTable(QStringLiteral("T-MAIN"));
    QCOMPARE(path.level1, m_division);
    QCOMPARE(path.level2, m_subDivision);
    // With two tagged ancestors the one nearer the top decides.
    m_subDivision->setData(0, SearchTagRole, QStringLiteral("JYP_GB"));
    m_root->setData(0, SearchTagRole, QStringLiteral("JYP_GB"));
    path = e->mirrorPathOfTable(QStringLiteral("t-main"));
    QCOMPARE(path.level1, m_gb);
    QCOMPARE(path.level2, m_division);
    // The top-level item one level above the main table's parent: too close for folders.
    m_root->setData(0, SearchTagRole, QString());
    m_gb->setData(0, SearchTagRole, QString());
    m_division->setData(0, SearchTagRole, QString());
    QVERIFY(!e->mirrorPathOfTable(QStringLiteral("t-main")).found());
    QVERIFY(!e->mirrorPathOfTable(QStringLiteral("t-none")).found());
}

// The folder number comes from the place of the mirrored node: the division is the first, giving
// 01; the concrete node is the third below it, giving 03, and the level-1 digits go in front,
// hence 0103. The numbers appear only in the tree, not in the names sent to the service.
void tst_TableCreation::mirrorFoldersNumbered()
{
    QStringList related {kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋(一)"), kLot, related, ids);
    const QString recordId = ids.split(QLatin1Char(',')).value(1);
    QCOMPARE(childNames(m_recordNode), QStringList {QStringLiteral("01主体结构")});
    QTreeWidgetItem *level1 = m_recordNode->child(0);
    QCOMPARE(level1->data(0, OrderIndexRole).toInt(), 1);
    QCOMPARE(level1->data(0, TreeTypeRole).toInt(), 4);
    QCOMPARE(level1->data(0, ParentIdRole).toString(), QStringLiteral("n-record"));
    QCOMPARE(childNames(level1), QStringList {QStringLiteral("0103混凝土结构")});
    QTreeWidgetItem *level2 = level1->child(0);
    QCOMPARE(level2->data(0, OrderIndexRole).toInt(), 3);
    QCOMPARE(m_page->treeItems().value(recordId)->parent(), level2);
    // The service keeps the plain names; the table is registered below the level-2 folder
    // with its order index.
    const DocumentStore::Project *p = m_store->project(QStringLiteral("p1"));
    QCOMPARE(p->userNodes.size(), 2);
    QCOMPARE(p->userNodes.at(0).nodeName, QStringLiteral("主体结构"));
    QCOMPARE(p->userNodes.at(0).parentId, QStringLiteral("n-record"));
    QCOMPARE(p->userNodes.at(1).nodeName, QStringLiteral("混凝土结构"));
    QCOMPARE(p->userNodes.at(1).parentId, level1->data(0, NodeIdRole).toString());
    QCOMPARE(m_store->table(recordId)->parentId, level2->data(0, NodeIdRole).toString());
    // The index registered for the table is that of its level-2 folder, 3, not its own place
    // inside the folder.
    QCOMPARE(m_store->table(recordId)->orderIndex, QStringLiteral("3"));
}

void tst_TableCreation::mirrorFoldersShared()
{
    // Two requests one after the other: the second finds the numbered folders of the first.
    for (int i = 0; i < 2; ++i) {
        QStringList related {kRecord};
        QString ids;
        excel()->doNewExcel(QStringLiteral("钢筋(%1)").arg(i), kLot, related, ids);
    }
    QCOMPARE(m_recordNode->childCount(), 1);
    QCOMPARE(m_recordNode->child(0)->childCount(), 1);
    QCOMPARE(m_recordNode->child(0)->child(0)->childCount(), 2);
    // Still two nodes on the service: the folders of the first request were used again, not
    // created a second time.
    QCOMPARE(m_store->project(QStringLiteral("p1"))->userNodes.size(), 2);
    // A plain-named pair loaded from the service is found as well.
    m_recordNode->child(0)->setData(0, NodeNameRole, QStringLiteral("主体结构"));
    m_recordNode->child(0)->child(0)->setData(0, NodeNameRole, QStringLiteral("混凝土结构"));
    QStringList related {kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋(3)"), kLot, related, ids);
    QCOMPARE(m_recordNode->child(0)->child(0)->childCount(), 3);
    QCOMPARE(m_store->project(QStringLiteral("p1"))->userNodes.size(), 2);
}

// A division name that already contains digits is taken over unchanged, and its digits become the
// folder's order: 12. The level-2 folder then joins them with its own two-digit place, 12 and 03,
// to 1203.
void tst_TableCreation::digitsKeepName()
{
    m_division->setData(0, NodeNameRole, QStringLiteral("第12分部"));
    m_subDivision->setData(0, NodeNameRole, QStringLiteral("混凝土"));
    QStringList related {kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋"), kLot, related, ids);
    QTreeWidgetItem *level1 = m_recordNode->child(0);
    QCOMPARE(level1->data(0, NodeNameRole).toString(), QStringLiteral("第12分部"));
    QCOMPARE(level1->data(0, OrderIndexRole).toInt(), 12);
    // The level-2 name takes the level-1 folder's digits in front.
    QCOMPARE(level1->child(0)->data(0, NodeNameRole).toString(), QStringLiteral("1203混凝土"));
}

void tst_TableCreation::existingFolders()
{
    // A loaded level-1 folder without its level-2 folder gets one, numbered without digits of
    // the plain level-1 name. A user folder of the right name counts for request forms only.
    QTreeWidgetItem *loaded
        = node(m_recordNode, QStringLiteral("d-loaded"), QStringLiteral("主体结构"), QString(), QString(), 4);
    QTreeWidgetItem *user
        = node(m_formNode, QStringLiteral("d-user"), QStringLiteral("主体结构"), QString(), QString(), 3);
    QTreeWidgetItem *recordUser
        = node(m_recordNode, QStringLiteral("d-user2"), QStringLiteral("主体结构"), QString(), QString(), 3);
    QStringList related {kRecord, kForm};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋"), kLot, related, ids);
    const QStringList made = ids.split(QLatin1Char(','));
    QCOMPARE(made.size(), 3);
    // The loaded level-1 name has no digits to pass on, so the new folder is called 03 and not
    // 0103.
    QCOMPARE(childNames(loaded), QStringList {QStringLiteral("03混凝土结构")});
    QCOMPARE(m_page->treeItems().value(made.at(1))->parent(), loaded->child(0));
    // The user folder below the record node is left empty, while the one of the same kind below
    // the form node takes the new level-2 folder.
    QCOMPARE(recordUser->childCount(), 0);
    QCOMPARE(childNames(user), QStringList {QStringLiteral("03混凝土结构")});
    QCOMPARE(m_page->treeItems().value(made.at(2))->parent(), user->child(0));
    // Two nodes, the level-2 folder of each branch; no level-1 folder had to be created.
    QCOMPARE(m_store->project(QStringLiteral("p1"))->userNodes.size(), 2);
}

void tst_TableCreation::folderCreationFails()
{
    // Only the creation of folders is refused. Uploads still work, so the main table, which needs
    // no folder, is made before the failure.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/DiyTree/addTreeNode"),
        QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    YDKMessageBoxScript script({1024});
    QStringList related {kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋"), kLot, related, ids);
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件夹创建失败\n已生成1张表格，其余表格未生成")});
    QCOMPARE(m_recordNode->childCount(), 0);
    // A refused folder brings no id, and no item may be entered in the map under an empty key.
    QVERIFY(!m_page->treeItems().contains(QString()));
    // The main table stays; no relation list, nothing opened.
    QCOMPARE(m_lotNode->childCount(), 1);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
    QCOMPARE(QDir(m_project->editPath()).entryList(QDir::Files).size(), 1);
}

// A folder with a given order goes behind the siblings of the same order: 5 into 3, 5, 7 lands at
// index 2. With -1 it goes to the end and takes the highest order plus one, here 8 at index 4
// after 3, 5, 5, 7. In an empty parent -1 gives 0.
void tst_TableCreation::addFolderItemOrder()
{
    YDKProjWidgetExcel *e = excel();
    QTreeWidgetItem parent;
    parent.setData(0, NodeIdRole, QStringLiteral("p"));
    for (int order : {3, 5, 7}) {
        auto *child = new QTreeWidgetItem(&parent);
        child->setData(0, OrderIndexRole, order);
    }
    QTreeWidgetItem *five = e->addFolderItem(nullptr, &parent, QStringLiteral("f5"), QStringLiteral("五"), 5);
    QCOMPARE(parent.indexOfChild(five), 2);
    QTreeWidgetItem *last = e->addFolderItem(nullptr, &parent, QStringLiteral("fx"), QStringLiteral("末"), -1);
    QCOMPARE(parent.indexOfChild(last), 4);
    QCOMPARE(last->data(0, OrderIndexRole).toInt(), 8);
    QCOMPARE(last->data(0, ParentIdRole).toString(), QStringLiteral("p"));
    // The new folder is entered in the shared item map as well, so later lookups by id find it.
    QCOMPARE(m_page->treeItems().value(QStringLiteral("f5")), five);
    QTreeWidgetItem empty;
    QCOMPARE(e->addFolderItem(nullptr, &empty, QStringLiteral("e"), QStringLiteral("空"), -1)
                 ->data(0, OrderIndexRole)
                 .toInt(),
        0);
}

void tst_TableCreation::filledForm()
{
    // The lot table's sub-item cell holds "钢筋分项工程"; the form gets it without "分项".
    QStringList related {kForm};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋(一)"), kLot, related, ids);
    const QStringList made = ids.split(QLatin1Char(','));
    QCOMPARE(made.size(), 2);
    const QString form = made.at(1);
    QCOMPARE(clltest::savedCellText(edited(made.at(0)), 14, 3), QStringLiteral("钢筋分项工程"));
    QCOMPARE(clltest::savedCellText(edited(form), 2, 5), QStringLiteral("钢筋工程"));
    // The title cell joins the main table's name and the shortened sub-item without a separator:
    // 钢筋(一) and 钢筋工程.
    QCOMPARE(clltest::savedCellText(edited(form), 2, 7), QStringLiteral("钢筋(一)钢筋工程"));
    QCOMPARE(clltest::savedCellText(edited(form), 2, 8), QStringLiteral("钢筋工程 检验批"));
    // The copy in the cache is already the filled one, so what waits there is not the bare
    // template.
    QCOMPARE(clltest::savedCellText(cached(form), 2, 5), QStringLiteral("钢筋工程"));
    QTreeWidgetItem *item = m_page->treeItems().value(form);
    QCOMPARE(item->parent()->data(0, NodeNameRole).toString(), QStringLiteral("0103混凝土结构"));
    // Order 0 for the only table in its mirror folder, where the row "empty" of insertionPlace
    // expects 1 for a table put straight under its template node.
    QCOMPARE(item->data(0, OrderIndexRole).toInt(), 0);
    QCOMPARE(m_store->table(ids.split(QLatin1Char(',')).at(0))->userRelations, ids);
}

void tst_TableCreation::filledFormEmptySubItem()
{
    // The text holds nothing but the word that is taken out and a line end. What remains is empty:
    // the sub-item cell stays blank, the title is the main table's name alone, and the last cell
    // keeps its leading space before 检验批.
    const QString id = excel()->createFilledTable(QStringLiteral("申请"), QStringLiteral("n-form"), kForm,
        QStringLiteral("t-none"), 1, QStringLiteral("主表"), QStringLiteral("分项\r\n"), false);
    QCOMPARE(clltest::savedCellText(edited(id), 2, 5), QString());
    QCOMPARE(clltest::savedCellText(edited(id), 2, 7), QStringLiteral("主表"));
    QCOMPARE(clltest::savedCellText(edited(id), 2, 8), QStringLiteral(" 检验批"));
}

// The record template is no request form, yet it can be made through the same call: the table is
// still loaded and saved, only its configuration part has to come out as it was.
void tst_TableCreation::filledWithoutFormRecord()
{
    const QString id = excel()->createFilledTable(QStringLiteral("记录"), QStringLiteral("n-record"), kRecord,
        QStringLiteral("t-none"), 1, QStringLiteral("主表"), QStringLiteral("S"), false);
    QVERIFY(!id.isEmpty());
    // Rewritten through the control's save: the upload queue has its copy.
    QVERIFY(QFile::exists(cached(id)));
    // The file is split into document and configuration, and only the latter is compared. The
    // document part has been through the control's save and need not match the template byte for
    // byte.
    QByteArray document, config, templDocument, templConfig;
    QVERIFY(readTableFile(edited(id), document, config));
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-02.ydk"), templDocument, templConfig));
    QCOMPARE(config, templConfig);
}

void tst_TableCreation::filledReadBackFails()
{
    const QString temp = m_dir->path() + QStringLiteral("/tmp/");
    // No private save file can be made: every save attempt fails.
    const QString blocked = temp + QStringLiteral("not-a-folder");
    QVERIFY(QDir().mkpath(temp));
    // Opening a temporary QFile creates an empty regular file and closes it at the end of the
    // statement. As TMPDIR then names a file and not a folder, nothing can be created below it.
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    qputenv("TMPDIR", QFile::encodeName(blocked));
    // Puts the variable back to the temporary folder of this case even when a check below returns
    // early; the setting belongs to the process and would otherwise spoil the later cases.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", QFile::encodeName(temp)); });
    YDKMessageBoxScript script({1024});
    const QString id = excel()->createFilledTable(QStringLiteral("申请"), QStringLiteral("n-form"), kForm,
        QStringLiteral("t-none"), 1, QStringLiteral("主表"), QStringLiteral("S"), false);
    QVERIFY(id.isEmpty());
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件生成失败")});
    const QStringList files = QDir(m_project->editPath()).entryList(QDir::Files);
    // The file copied from the template remains in the edit folder, but unfilled, as the empty
    // sub-item cell shows. Nothing reaches the cache, and the tree keeps no item for it.
    QCOMPARE(files.size(), 1);
    QCOMPARE(clltest::savedCellText(m_project->editPath() + files.at(0), 2, 5), QString());
    QVERIFY(QDir(m_project->cachePath()).entryList(QDir::Files).isEmpty());
    QCOMPARE(m_formNode->childCount(), 0);
}

void tst_TableCreation::filledWithoutMainItem()
{
    // No item for the main table: no mirror folders, the form goes below its template node.
    const QString id = excel()->createFilledTable(QStringLiteral("申请"), QStringLiteral("n-form"), kForm,
        QStringLiteral("t-unknown"), 1, QStringLiteral("主表"), QStringLiteral("S"), true);
    QCOMPARE(m_page->treeItems().value(id)->parent(), m_formNode);
    // No folder was asked of the service, which follows from the missing mirror path.
    QCOMPARE(m_store->project(QStringLiteral("p1"))->userNodes.size(), 0);
}

// Gives the run a QApplication, which the widgets need. The moc file is included right after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_TableCreation)
#include "tst_tablecreation.moc"
