// Technical disclosure tables against the service double, with the disclosure template made by
// our control: the template copy, counter, division folders in division order, the table item,
// the opened and filled table, the fetch-back past another account's link, and the runs that
// end early.
#include "../../../updater/downloadtask/OtherAccount.h"
#include "CellControl.h"
#include "DocumentStore.h"
#include "LumoObserver.h"
#include "PrivateFolder.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TestPictures.h"
#include "WorkspaceFixture.h"
#include "YDKCllWidget.h"
#include "YDKDivsionOrderManager.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// Drives the table page through whole runs of making a disclosure table and checks four places
// after each: the tree, the store behind the service double, the project's edit folder and the
// open tabs. Each case gets a fresh project, page and tree from init, with a disclosure folder
// that carries the template id; the case adds folders or changes the double's replies and then
// sends the request. The double records the calls it receives, so cases can also check what was
// asked and in which order. The table page is made on first use and cleanup takes the widgets down
// in a fixed order.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kDisclosure = QStringLiteral("demo-tpl-07");
const QString kSubItem = QStringLiteral("钢筋");
const QString kName = QStringLiteral("钢筋技术交底");

// Gives empty bytes when the file cannot be opened, so callers that depend on the content have to
// check for that.
QByteArray templateBytes(const QString &id)
{
    QFile file(kTemplates + QLatin1Char('/') + id + QStringLiteral(".ydk"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray jpeg(int height)
{
    return testpictures::jpeg(60, height);
}

// The disclosure template with its configuration changed by edit.
QByteArray templateWithConfig(const std::function<QString(QString)> &edit)
{
    // The edited template goes through a real file because readTableFile and writeTableFile work
    // on paths; the folder disappears with this function, after the bytes have been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ydk"));
    QFile file(path);
    // Empty bytes tell the caller that the template could not be prepared; nothingWritten checks
    // for them before it starts.
    if (!file.open(QIODevice::WriteOnly) || file.write(templateBytes(kDisclosure)) < 0)
        return {};
    // Closing flushes the bytes, which readTableFile then reads through the path and not through
    // this object.
    file.close();
    QByteArray document, config;
    readTableFile(path, document, config);
    // Only the configuration goes through edit; the document part is written back as it was read.
    writeTableFile(document, edit(QString::fromUtf8(config)).toUtf8(), path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// The test object is also the receiver of the bus topic for shifted rows, which is why it has a
// slot beside the cases.
class tst_DisclosureTable : public QObject
{
    Q_OBJECT

public slots:
    // Qt Test runs private slots without parameters as cases; this one is called by the bus
    // instead and keeps the messages in order of arrival.
    void onShift(const QVariantList &values) { m_shifts.append(values); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void created_data();
    void created();
    void counter();
    void foldersFound_data();
    void foldersFound();
    void divisionOrder();
    void tableItemPlace();
    void nothingWritten_data();
    void nothingWritten();
    void textMissing();
    void registrationRefused();
    void fetchBackFails();
    void fetchFolderCannotBeMade();
    void fetchBackPastLinkOfAnotherAccount();
    void noDisclosureFolder();
    void folderCreationFails();

private:
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &id, const QString &name,
        const QString &templateId = QString(), int treeType = 1, int order = -1);
    YDKProjWidgetExcel *excel();
    void request(const QString &division = QStringLiteral("主体结构"),
        const QString &subDivision = QStringLiteral("混凝土结构"), const QString &templateId = kDisclosure);
    // Column comes before row, as in the control's own calls, and sheets count from 0.
    QString cellText(int column, int row, int sheet) const;
    QStringList editFiles() const { return QDir(m_project->editPath()).entryList(QDir::Files); }
    QList<DoubleHttpRequest> requestsTo(const QString &pathEnd) const;

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    // These two are references to the fixture's own pointers, so they show whatever setUp puts
    // there for the current case. They never own anything.
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    std::unique_ptr<YDKProjWidget> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    // Both items belong to m_tree and are set anew by init; after cleanup they point at nothing
    // usable.
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_disclosure = nullptr;
    QList<QVariantList> m_shifts;
};

void tst_DisclosureTable::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    qRegisterMetaType<QAxWidget *>();
    // divisionOrder relies on these places: 主体结构 is second, so it belongs between the other two.
    YDKDivsionOrderManager::instance()->setOrderTable(
        {{1, QStringLiteral("地基与基础")}, {2, QStringLiteral("主体结构")}, {3, QStringLiteral("装饰装修")}});
    // Subscribed once for the whole run, so cleanup has to empty m_shifts or a case would see the
    // messages of the one before.
    subscribeTopic("ExcelWidget/updateIntelligentize", this, SLOT(onShift(QVariantList)));
}

void tst_DisclosureTable::init()
{
    // The store is filled inside setUp. The text has fields divided by ^, and its third field
    // holds two plain lines and one with the word picture; the picture itself is stored under the
    // key "1".
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        store.setTemplateFile(kDisclosure, templateBytes(kDisclosure));
        store.setDisclosure(
            kSubItem, QByteArray("1^钢筋工程^第一条\r\n第二条\r\n见图picture\r\n^"), {{QStringLiteral("1"), jpeg(40)}});
    }));
    m_page = std::make_unique<YDKProjWidget>(m_project.get());
    // The cases build their own table page; the window's own would answer the bus as well.
    delete m_page->excelGroup();
    m_tree = std::make_unique<QTreeWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    m_root = node(nullptr, QStringLiteral("n-root"), QStringLiteral("施工资料"));
    // Requests with the default template id end up below this folder, as it carries that id.
    m_disclosure = node(m_root, QStringLiteral("n-tc"), QStringLiteral("技术交底"), kDisclosure);
    m_disclosure->setData(0, SearchTagRole, QStringLiteral("xDisclosur"));
}

void tst_DisclosureTable::cleanup()
{
    {
        // Cases leave tables with unsaved content open, so the script stays in place while the
        // tabs are destroyed, to answer a message box if one comes up.
        YDKMessageBoxScript quiet;
        // The container is a child widget of the page. Were the page destroyed first, it would
        // delete the container too, and the unique_ptr would then delete it a second time.
        m_container.reset();
    }
    // The table page holds a pointer to the node map inside m_page, so it goes before the page
    // does.
    m_excel.reset();
    m_tree.reset();
    m_page.reset();
    m_fixture.tearDown();
    m_shifts.clear();
}

// Adds the item to m_tree and hands the page's node map along, so that items laid out by a case
// and items made by the table page are found in the same map.
QTreeWidgetItem *tst_DisclosureTable::node(
    QTreeWidgetItem *parent, const QString &id, const QString &name, const QString &templateId, int treeType, int order)
{
    return WorkspaceFixture::addNode(
        m_tree.get(), m_page->treeItems(), parent, id, name, templateId, QString(), treeType, order);
}

YDKProjWidgetExcel *tst_DisclosureTable::excel()
{
    // Made at the first call and kept until cleanup, so a case can lay out its tree beforehand. It
    // has no parent, which leaves the unique_ptr as its sole owner.
    if (!m_excel) {
        m_excel = std::make_unique<YDKProjWidgetExcel>(
            m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), nullptr, true, nullptr);
    }
    return m_excel.get();
}

void tst_DisclosureTable::request(const QString &division, const QString &subDivision, const QString &templateId)
{
    // The five values are table name, template id, sub-item, division and sub-division; the
    // sub-item is the key under which init stored the text.
    excel()->doNewDisclosureFile({kName, templateId, kSubItem, division, subDivision});
}

QString tst_DisclosureTable::cellText(int column, int row, int sheet) const
{
    // Without an open table the result is empty as well, so cases that expect an empty cell first
    // check that a file is open.
    QAxWidget *control = m_container->getCurrentOcx();
    return control ? control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString() : QString();
}

QList<DoubleHttpRequest> tst_DisclosureTable::requestsTo(const QString &pathEnd) const
{
    QList<DoubleHttpRequest> found;
    // The cast is needed because document() is not const; the calls are only read and the matching
    // requests copied out.
    for (const DocumentCall &call : const_cast<ServiceDouble &>(m_double).document().calls()) {
        if (call.request.path.endsWith(pathEnd.toLatin1()))
            found.append(call.request);
    }
    return found;
}

// Both rows must end in the same state: whether the template lies in the project already or comes
// from the double makes no difference to the checks.
void tst_DisclosureTable::created_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("template copied") << true;
    QTest::newRow("template downloaded") << false;
}

void tst_DisclosureTable::created()
{
    QFETCH(bool, cached);
    const QString templateFile = m_project->projectData()->templateFilePath(kDisclosure);
    // Without this copy the template folder lacks the file and it has to come from the store,
    // where init put it.
    if (cached)
        QVERIFY(QFile::copy(kTemplates + QStringLiteral("/demo-tpl-07.ydk"), templateFile));
    // Called for its effect alone: the table page must exist before the topic is published, or
    // nobody would answer it.
    excel();
    // No answers are given, as no message is expected; texts() would list those that came up.
    YDKMessageBoxScript script;
    // The project window's request reaches the table page over the bus.
    publishTopic("createDisclosurTable",
        {kName, kDisclosure, kSubItem, QStringLiteral("主体结构"), QStringLiteral("混凝土结构")});
    QVERIFY(script.texts().isEmpty());

    // Division and sub-division folders made on the service and in the tree.
    QCOMPARE(m_disclosure->childCount(), 1);
    QTreeWidgetItem *division = m_disclosure->child(0);
    QCOMPARE(division->text(0), QStringLiteral("主体结构"));
    QCOMPARE(division->data(0, TreeTypeRole).toInt(), 3);
    QCOMPARE(division->data(0, OrderIndexRole).toInt(), 1);
    QCOMPARE(division->data(0, ParentIdRole).toString(), QStringLiteral("n-tc"));
    QCOMPARE(division->childCount(), 1);
    QTreeWidgetItem *folder = division->child(0);
    QCOMPARE(folder->text(0), QStringLiteral("混凝土结构"));
    const QString folderId = folder->data(0, NodeIdRole).toString();
    QCOMPARE(m_page->treeItems().value(folderId), folder);
    const QList<DoubleHttpRequest> nodes = requestsTo(QStringLiteral("addTreeNode"));
    QCOMPARE(nodes.size(), 2);
    // The sub-division names the id of the division as its parent, so the division has to be
    // created first and its id read from the reply.
    QCOMPARE(nodes.at(1).queryValue(QStringLiteral("pid")), division->data(0, NodeIdRole).toString());
    QCOMPARE(nodes.at(1).queryValue(QStringLiteral("type")), QStringLiteral("3"));

    // The table item, registered below the sub-division folder.
    QCOMPARE(folder->childCount(), 1);
    QTreeWidgetItem *item = folder->child(0);
    const QString id = item->data(0, TableIdRole).toString();
    QCOMPARE(item->text(0), kName);
    QCOMPARE(item->data(0, TemplateIdRole).toString(), kDisclosure);
    QCOMPARE(item->data(0, ParentIdRole).toString(), folderId);
    QCOMPARE(item->data(0, OrderIndexRole).toInt(), 1);
    QCOMPARE(item->data(0, TableCounterRole).toInt(), 1);
    // The id given at registration serves three times: as key in the node map, as key in the store
    // and as the name of the local file.
    QCOMPARE(m_page->treeItems().value(id), item);
    const DocumentStore::Table *stored = m_store->table(id);
    QVERIFY(stored);
    QCOMPARE(stored->parentId, folderId);
    QCOMPARE(stored->counter, 1);
    // The service holds the bare template, since registration comes before the text is filled in.
    QCOMPARE(stored->file, templateBytes(kDisclosure));
    QCOMPARE(m_tree->currentItem(), item);

    // Open, current, filled from "tcContentPos" (1, 7): the text before the picture line in the
    // start cell, which holds all of it, on the one page; the picture in a row of its own below.
    const QString path = m_project->editPath() + id + QStringLiteral(".ydk");
    QCOMPARE(m_container->getCurrentFilePath(), path);
    QAxWidget *control = m_container->getCurrentOcx();
    QCOMPARE(control->dynamicCall("GetTotalSheets()").toInt(), 1);
    // Of the third field, 第一条 and 第二条 with their line ends stay in column 1, row 7; the line
    // 见图picture is left out and stands for the image.
    QCOMPARE(cellText(1, 7, 0), QStringLiteral("第一条\r\n第二条\r\n"));
    QVERIFY(QFile::exists(m_project->orignalPath() + QStringLiteral("TCFiles/河北省_1.jpg")));
    // An index of 0 or more means that the cell holds an image. Row 8 is the one directly below
    // the start row 7.
    QVERIFY(control->dynamicCall("GetCellImageIndex(int, int, int)", 1, 8, 0).toInt() >= 0);
    // The picture's rows were published for this table's configuration alone.
    const QString configName = m_container->getCurrentTabInfo().cllWidget->tableName();
    QVERIFY(!configName.isEmpty());
    // Compared as a whole list, so number and order count too: first row 8, then row 9, both with
    // the configuration name of this tab.
    QCOMPARE(m_shifts, QList<QVariantList>({{0, 3, 8, configName}, {0, 3, 9, configName}}));
    // Unsaved: the file is still the template's copy.
    QCOMPARE(editFiles(), QStringList {id + QStringLiteral(".ydk")});
    // Nothing stray: the template folder holds the template alone, the fetched copy is gone.
    QCOMPARE(QDir(m_project->projectData()->templateFolderPath()).entryList(QDir::Files),
        QStringList {kDisclosure + QStringLiteral(".ydk")});
    // One download is expected in either data row: the table is fetched back once after it has
    // been registered.
    QCOMPARE(requestsTo(QStringLiteral("interface/table/downloadTable")).size(), 1);
    QVERIFY(!QFile::exists(QDir::tempPath() + QLatin1Char('/') + id + QStringLiteral(".ydk")));
}

void tst_DisclosureTable::counter()
{
    QTreeWidgetItem *division = node(m_disclosure, QStringLiteral("d1"), QStringLiteral("主体结构"), QString(), 3);
    QTreeWidgetItem *folder = node(division, QStringLiteral("s1"), QStringLiteral("混凝土结构"), QString(), 3);
    QTreeWidgetItem *old = node(folder, QStringLiteral("old"), QStringLiteral("模板技术交底"), kDisclosure);
    // These roles are set by hand because node() has no parameters for them. With 4 as the
    // existing counter for this template, the new table must get 5.
    old->setData(0, IsTableRole, true);
    old->setData(0, TableCounterRole, 4);
    YDKMessageBoxScript script;
    request();
    QCOMPARE(folder->childCount(), 2);
    QCOMPARE(folder->child(1)->data(0, TableCounterRole).toInt(), 5);
    // The order is separate from the counter: the new table is the second child, so it gets 2
    // while its counter is 5.
    QCOMPARE(folder->child(1)->data(0, OrderIndexRole).toInt(), 2);
}

void tst_DisclosureTable::foldersFound_data()
{
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("subDivision");
    // 主体结构 is found inside 01主体结构分部 xABCx, and 混凝土 inside 混凝土结构 def.
    QTest::newRow("contained") << "主体结构"
                               << "混凝土";
    // The same two folders must match here through xABCx and def, whatever the case of the
    // letters.
    QTest::newRow("ignoring case") << "abc"
                                   << "DEF";
}

void tst_DisclosureTable::foldersFound()
{
    // The first folder in tree order whose name contains the text, at any depth.
    QTreeWidgetItem *first = node(m_disclosure, QStringLiteral("d1"), QStringLiteral("01主体结构分部 xABCx"));
    QTreeWidgetItem *folder = node(first, QStringLiteral("s1"), QStringLiteral("混凝土结构 def"));
    // This folder would match both division texts as well, but it stands after d1 and must not be
    // chosen.
    node(m_disclosure, QStringLiteral("d2"), QStringLiteral("主体结构 ABC"));
    QFETCH(QString, division);
    QFETCH(QString, subDivision);
    YDKMessageBoxScript script;
    request(division, subDivision);
    // With both folders found, none may be created and none moved on the service.
    QVERIFY(requestsTo(QStringLiteral("addTreeNode")).isEmpty());
    QVERIFY(requestsTo(QStringLiteral("changeParentNode")).isEmpty());
    QCOMPARE(folder->childCount(), 1);
    QCOMPARE(m_store->table(folder->child(0)->data(0, TableIdRole).toString())->parentId, QStringLiteral("s1"));
}

void tst_DisclosureTable::divisionOrder()
{
    // The orders 1 and 2 are those in the tree, without a gap. The new division takes 2, so the
    // service has to move d3 from 2 to 3.
    node(m_disclosure, QStringLiteral("d1"), QStringLiteral("地基与基础"), QString(), 3, 1);
    node(m_disclosure, QStringLiteral("d3"), QStringLiteral("装饰装修"), QString(), 3, 2);
    YDKMessageBoxScript script;
    request();
    QTreeWidgetItem *made = m_disclosure->child(1);
    QCOMPARE(made->text(0), QStringLiteral("主体结构"));
    QCOMPARE(made->data(0, OrderIndexRole).toInt(), 2);
    // The later division moves one place down on the service; its tree order stays.
    QCOMPARE(m_disclosure->child(2)->data(0, OrderIndexRole).toInt(), 2);
    const QList<DoubleHttpRequest> moves = requestsTo(QStringLiteral("changeParentNode"));
    // The later division is moved before the new one is placed, so index 2 is free when the new
    // division takes it.
    QCOMPARE(moves.size(), 3); // the later division, the new division, the new sub-division
    QCOMPARE(moves.at(0).queryValue(QStringLiteral("nodeid")), QStringLiteral("d3"));
    QCOMPARE(moves.at(0).queryValue(QStringLiteral("pid")), QStringLiteral("n-tc"));
    QCOMPARE(moves.at(0).queryValue(QStringLiteral("index")), QStringLiteral("3"));
    QCOMPARE(moves.at(1).queryValue(QStringLiteral("nodeid")), made->data(0, NodeIdRole).toString());
    QCOMPARE(moves.at(1).queryValue(QStringLiteral("index")), QStringLiteral("2"));
    // The new sub-division is the first child of its new parent and therefore gets index 1.
    QCOMPARE(moves.at(2).queryValue(QStringLiteral("index")), QStringLiteral("1"));
}

void tst_DisclosureTable::tableItemPlace()
{
    QTreeWidgetItem *division = node(m_disclosure, QStringLiteral("d1"), QStringLiteral("主体结构"), QString(), 3);
    QTreeWidgetItem *folder = node(division, QStringLiteral("s1"), QStringLiteral("混凝土结构"), QString(), 3);
    // The folder holds one plain entry followed by two of tree type 3; those two are the user
    // folders that have to stay at the end.
    node(folder, QStringLiteral("t1"), QStringLiteral("表"));
    node(folder, QStringLiteral("u1"), QStringLiteral("用户夹一"), QString(), 3);
    node(folder, QStringLiteral("u2"), QStringLiteral("用户夹二"), QString(), 3);
    YDKMessageBoxScript script;
    request();
    // Before the trailing user folders; the order follows the folder's last child.
    QCOMPARE(folder->child(1)->text(0), kName);
    // Place and order differ on purpose: the item stands at index 1, yet with three children there
    // before it, its order is 4.
    QCOMPARE(folder->child(1)->data(0, OrderIndexRole).toInt(), 4);
}

void tst_DisclosureTable::nothingWritten_data()
{
    QTest::addColumn<QByteArray>("templateFile");
    // The whole element is cut out. The option lets the dot match line breaks, without which an
    // element spread over several lines would stay.
    QTest::newRow("no tcContent") << templateWithConfig([](QString xml) {
        return xml.remove(QRegularExpression(
            QStringLiteral("<tcContent>.*</tcContent>"), QRegularExpression::DotMatchesEverythingOption));
    });
    // The start column stands in the attribute y, which is 1 for the start cell (1, 7). The word
    // boundary keeps the pattern from matching the end of a longer attribute name.
    QTest::newRow("start column 0") << templateWithConfig([](QString xml) {
        return xml.replace(
            QRegularExpression(QStringLiteral("(<tcContentPos[^>]*\\by=\")1\"")), QStringLiteral("\\g<1>0\""));
    });
}

void tst_DisclosureTable::nothingWritten()
{
    QFETCH(QByteArray, templateFile);
    // An empty file means that templateWithConfig could not prepare the template, and the rest
    // would then say nothing about the configuration.
    QVERIFY(!templateFile.isEmpty());
    // Takes the place of the template that init stored under the same id.
    m_store->setTemplateFile(kDisclosure, templateFile);
    YDKMessageBoxScript script;
    request();
    // Missing or unusable start data does not stop the table from being made and opened; it just
    // stays without text.
    QVERIFY(!m_container->getCurrentFilePath().isEmpty());
    QCOMPARE(m_container->getCurrentOcx()->dynamicCall("GetTotalSheets()").toInt(), 1);
    QVERIFY(cellText(1, 7, 0).isEmpty()); // the template's content cell, as it came
}

void tst_DisclosureTable::textMissing()
{
    // One answer for the one message that is expected.
    YDKMessageBoxScript script({1024});
    excel()->doNewDisclosureFile(
        {kName, kDisclosure, QStringLiteral("模板"), QStringLiteral("主体结构"), QStringLiteral("混凝土结构")});
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件下载失败")});
    // Created and open, without content.
    QVERIFY(!m_container->getCurrentFilePath().isEmpty());
    QVERIFY(cellText(1, 7, 0).isEmpty());
}

void tst_DisclosureTable::registrationRefused()
{
    // The upload is answered, but with a state that refuses it. By then the folders have been
    // made, and they stay.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/table/uploadTable"), QJsonObject {{"state", "500"}},
        DocumentServiceDouble::Encoding::Aes128);
    YDKMessageBoxScript script({1024});
    request();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件生成失败")});
    // A table that the service did not accept leaves no local file behind, in contrast to
    // fetchBackFails, where registration succeeded.
    QVERIFY(editFiles().isEmpty());
    QCOMPARE(m_disclosure->child(0)->child(0)->childCount(), 0);
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

void tst_DisclosureTable::fetchBackFails()
{
    // Registration works as usual here; only the later fetch of the registered table gets a 404.
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/downloadTable"), "no", 404);
    YDKMessageBoxScript script;
    request();
    QVERIFY(script.texts().isEmpty());
    // Registered, kept, not in the tree.
    QCOMPARE(m_store->tables().size(), 1);
    // The local file bears the id from the service, so it still belongs to the registered table
    // although no item or tab shows it.
    QCOMPARE(editFiles(), QStringList {m_store->tables().at(0).id + QStringLiteral(".ydk")});
    QCOMPARE(m_disclosure->child(0)->child(0)->childCount(), 0);
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

// No folder of the user's own can be had in the temporary folder (it is gone): the table is on the
// service already, so the user learns why it does not open; it stays registered and kept.
void tst_DisclosureTable::fetchFolderCannotBeMade()
{
    QTemporaryDir place;
    // The folder is named but never created, so nothing can be made below it.
    const QString missing = place.path() + QStringLiteral("/gone");
    // Restored straight after the request and before the checks, because a failing check leaves
    // the function at once. If the variable was unset it becomes empty, which Qt treats the same
    // way and falls back to its default folder.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(missing));
    YDKMessageBoxScript script({1024});
    request();
    qputenv("TMPDIR", oldTemp);
    QCOMPARE(script.texts().size(), 1);
    QVERIFY2(script.texts().at(0).contains(kName) && script.texts().at(0).contains(missing),
        qPrintable(script.texts().at(0)));
    QCOMPARE(m_store->tables().size(), 1);
    QCOMPARE(editFiles(), QStringList {m_store->tables().at(0).id + QStringLiteral(".ydk")});
    // The run has to stop before it asks for the download, as there is no place to put the result.
    QVERIFY(requestsTo(QStringLiteral("/interface/table/downloadTable")).isEmpty());
    QCOMPARE(m_disclosure->child(0)->child(0)->childCount(), 0);
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

// The temporary folder shared and sticky, as /tmp without TMPDIR: another account, seeing the
// table's id, puts a link to a read-only file of the user's at the name the fetched copy once
// took there. The table is made all the same, and neither the user's file nor their link is
// touched.
void tst_DisclosureTable::fetchBackPastLinkOfAnotherAccount()
{
    if (::geteuid() != 0)
        QSKIP("acting as another account needs root");
    using namespace otheraccount;
    QTemporaryDir place(
        reachableScratch(QStringLiteral("tst_disclosuretable"), QCoreApplication::applicationDirPath()));
    QVERIFY(place.isValid());
    const QString shared = makeSharedTemporary(place.path());
    QVERIFY(!shared.isEmpty());
    const QString usersFile = place.path() + QStringLiteral("/kept.ydk");
    QFile kept(usersFile);
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("the user's kept table") > 0);
    kept.close();
    QVERIFY(kept.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QString linkPath;
    bool planted = false;
    // The link is planted from inside the download handler because the table id, and with it the
    // file name, is not known before the table is registered.
    m_double.document().setHandler(
        QStringLiteral("/api/v2/interface/table/downloadTable"), [&](const DocumentCall &call) {
            const QString id = call.request.queryValue(QStringLiteral("table_id"));
            linkPath = shared + QLatin1Char('/') + id + QStringLiteral(".ydk");
            const QByteArray at = encoded(linkPath), target = encoded(usersFile);
            planted = asNobody([&] { return ::symlink(target.constData(), at.constData()) == 0; });
            // The handler replaces the double's own reply, so it has to serve the stored file
            // itself for the run to continue.
            DoubleHttpResponse reply = DoubleHttpResponse::withBody(m_store->table(id)->file);
            reply.contentType = "application/octet-stream";
            return reply;
        });
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", encoded(shared));
    YDKMessageBoxScript script;
    request();
    qputenv("TMPDIR", oldTemp);

    // Without the link in place the remaining checks would pass and prove nothing.
    QVERIFY(planted);
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(m_disclosure->child(0)->child(0)->childCount(), 1);
    QVERIFY(!m_container->getCurrentFilePath().isEmpty());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's kept table"));
    // The link must still be there and lead to the same file, neither replaced nor removed.
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), usersFile);
    // QDir::System makes the list include entries that are no plain files or folders, so that
    // nothing left behind is missed.
    QStringList entries = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // removeAll returns how many entries it took out: exactly one, the link. What remains must be
    // private folders.
    QCOMPARE(entries.removeAll(QFileInfo(linkPath).fileName()), 1);
    for (const QString &name : entries)
        QVERIFY2(platform::isPrivateFolder(shared + QLatin1Char('/') + name), qPrintable(name));
}

void tst_DisclosureTable::noDisclosureFolder()
{
    // The template can be had from the service, but no item in the tree carries its id; the run
    // ends silently and before anything is registered.
    m_store->setTemplateFile(QStringLiteral("demo-tpl-02"), templateBytes(QStringLiteral("demo-tpl-02")));
    YDKMessageBoxScript script;
    request(QStringLiteral("主体结构"), QStringLiteral("混凝土结构"), QStringLiteral("demo-tpl-02"));
    QVERIFY(script.texts().isEmpty());
    QVERIFY(editFiles().isEmpty());
    QVERIFY(requestsTo(QStringLiteral("uploadTable")).isEmpty());
}

void tst_DisclosureTable::folderCreationFails()
{
    // Refuses the first folder already. One message is expected in total, so the run does not go
    // on to the sub-division after the division failed.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/DiyTree/addTreeNode"),
        QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    YDKMessageBoxScript script({1024});
    request();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件夹创建失败")});
    QCOMPARE(m_disclosure->childCount(), 0);
    QVERIFY(editFiles().isEmpty());
    QVERIFY(requestsTo(QStringLiteral("uploadTable")).isEmpty());
    QVERIFY(requestsTo(QStringLiteral("changeParentNode")).isEmpty());
}

QTEST_MAIN(tst_DisclosureTable)
#include "tst_disclosuretable.moc"
