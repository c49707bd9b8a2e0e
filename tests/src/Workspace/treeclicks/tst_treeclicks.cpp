// Clicks and double clicks in the project tree and inspection request forms, against the
// service double with tables made from the demo templates by our control: the click timer,
// the template tab, what a double click opens, selects, folds or fills, and the forms made or
// refreshed for a lot table.
#include "CellControl.h"
#include "CellView.h"
#include "CllTestTable.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RelationButtons.h"
#include "ServiceDouble.h"
#include "ShellOpen.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKPrintDlg.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kLot = QStringLiteral("demo-tpl-01");
const QString kRecord = QStringLiteral("demo-tpl-02");
const QString kForm = QStringLiteral("demo-tpl-05");
const QString kLog = QStringLiteral("demo-tpl-08");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool sameIcon(const QIcon &icon, const QString &file)
{
    return icon.pixmap(16).toImage() == QIcon(file).pixmap(16).toImage();
}

// Captures what the desktop would open.
// What the shell's open hands to the desktop, as the desktop would get it.
class UrlCatcher
{
public:
    UrlCatcher()
    {
        platform::setShellOpenHandler([this](const QString &target) {
            urls.append(QUrl::fromLocalFile(target));
            return true;
        });
    }
    ~UrlCatcher() { platform::setShellOpenHandler(nullptr); }
    QList<QUrl> urls;
};

} // namespace

class tst_TreeClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickTimer();
    void clickPairs();
    void templateClick();
    void templateDownloadFails();
    void openTableOnlySelected();
    void groupTableSelected();
    void ownIdMissing();
    void templateDoubleClick();
    void folderToggles();
    void importedDocument();
    void importedPicture();
    void importedFromProjectCopy_data();
    void importedFromProjectCopy();
    void importedFileMissing();
    void lotTableFillsForm();
    void formRefreshedFromLot();
    void formSameOnEveryRoad_data();
    void formSameOnEveryRoad();
    void formPrintedWithItsLot();
    void typedIntoRequestForm_data();
    void typedIntoRequestForm();
    void lockedCellSaysWhy_data();
    void lockedCellSaysWhy();
    void relatedWithoutTemplateNode();
    void relatedWithoutItem();
    void newRequestForm_data();
    void newRequestForm();
    void requestFormGroupRefused();
    void requestFormFoundAgain();
    void requestFormOpen();
    void noRequestFormNode();
    void formWithoutRecord();
    void sourceNotInMap();
    void readBackFails();
    void noCurrentItem();
    void serviceUnreachable_data();
    void serviceUnreachable();
    void damagedLocalCopy_data();
    void damagedLocalCopy();
    void slowServiceShowsBusyCursor_data();
    void slowServiceShowsBusyCursor();

private:
    YDKProjWidgetExcel *excel();
    QString edited(const QString &id) const { return m_project->editPath() + id + QStringLiteral(".ydk"); }
    QTreeWidgetItem *item(const QString &id) { return m_page->treeItems().value(id); }
    // A table of the template below its node, alone in its group.
    QString table(const QString &templateId, const QString &nodeId, const QString &name);
    // A lot table whose request form was made with it: {lot, form}, no tab open.
    QStringList lotWithForm(const QString &name);
    void setSubItem(const QString &lotId, const QString &text);
    void doubleClick(QTreeWidgetItem *it);
    // Closes every tab without saving.
    void closeTabs();
    int callsTo(const QString &pathEnd) { return WorkspaceFixture::callsTo(m_double, pathEnd); }
    // Points the document service at a port nobody listens on (connection refused).
    void stopService();

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    WorkspaceTree m_workspace;
    std::unique_ptr<YDKProjWidget> &m_page = m_workspace.page;
    std::unique_ptr<QTreeWidget> &m_tree = m_workspace.tree;
    std::unique_ptr<YDKExcelWidget> &m_container = m_workspace.container;
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    WorkspaceTree::DemoNodes m_demo {};
};

void tst_TreeClicks::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    qRegisterMetaType<QAxWidget *>();
}

void tst_TreeClicks::init()
{
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        for (const QString &id : {kLot, kRecord, kForm, kLog})
            store.setTemplateFile(id, WorkspaceTree::templateBytes(id));
    }));
    m_workspace.setUp(m_project.get());
    m_demo = m_workspace.addDemoTree(kLot, kRecord, kForm, kLog);
}

void tst_TreeClicks::cleanup()
{
    m_excel.reset();
    m_workspace.tearDown();
    m_fixture.tearDown();
}

YDKProjWidgetExcel *tst_TreeClicks::excel()
{
    if (!m_excel) {
        m_excel = std::make_unique<YDKProjWidgetExcel>(
            m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), nullptr, true, m_page.get());
    }
    return m_excel.get();
}

QString tst_TreeClicks::table(const QString &templateId, const QString &nodeId, const QString &name)
{
    return excel()->createTableFromTemplate(name, nodeId, templateId, templateId, 1, QString(), QString(), false);
}

QStringList tst_TreeClicks::lotWithForm(const QString &name)
{
    QStringList related {kForm};
    QString ids;
    excel()->doNewExcel(name, kLot, related, ids);
    closeTabs();
    return ids.split(QLatin1Char(','));
}

void tst_TreeClicks::setSubItem(const QString &lotId, const QString &text)
{
    YDKHiddenTable lot(m_project.get(), edited(lotId));
    lot.control()->dynamicCall("SetCellString(int, int, int, QString)", 14, 3, 0, text);
    QVERIFY(lot.writeBack());
}

void tst_TreeClicks::doubleClick(QTreeWidgetItem *it)
{
    excel()->onTreeItemDoubleClicked(it);
}

void tst_TreeClicks::closeTabs()
{
    while (!m_container->getTabInfoList().isEmpty())
        m_container->closeTab(0, false, false);
}

void tst_TreeClicks::clickTimer()
{
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    YDKProjWidgetExcel *e = excel();
    // Further apart than the interval: two single clicks.
    e->onTreeItemClicked(item(id));
    QTest::qWait(YDKProjWidgetExcel::kClickInterval + 200);
    e->onTreeItemClicked(item(id));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // The second click armed the timer again: a third in time is the double click. The table's
    // relation list on the service is empty; it opens all the same.
    e->onTreeItemClicked(item(id));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentFilePath(), edited(id));
    // The import action follows any click.
    QVERIFY(!e->importAction() || e->importAction()->isEnabled());
}

void tst_TreeClicks::clickPairs()
{
    const QString a = table(kRecord, QStringLiteral("n-record"), QStringLiteral("甲"));
    const QString b = table(kRecord, QStringLiteral("n-record"), QStringLiteral("乙"));
    YDKProjWidgetExcel *e = excel();
    e->onTreeItemClicked(item(a));
    e->onTreeItemClicked(item(b));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    e->onTreeItemClicked(item(b));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentFilePath(), edited(b));
    // After the double click the timer is gone: the next click on b only arms it.
    e->onTreeItemClicked(item(b));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
}

void tst_TreeClicks::templateClick()
{
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
    m_tree->activateWindow();
    YDKProjWidgetExcel *e = excel();
    e->onTreeItemClicked(m_demo.record);
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    const YDKExcelTabInfo first = m_container->getTabInfoList().at(0);
    QVERIFY(first.isTemplate);
    QCOMPARE(first.filePath, m_project->projectData()->templateFilePath(kRecord));
    QCOMPARE(m_container->getCurrentIndex(), 0);
    QCOMPARE(m_tree->currentItem(), m_demo.record);
    QTRY_VERIFY(m_tree->hasFocus());

    // A second template goes into the same tab.
    m_tree->setCurrentItem(m_demo.root);
    e->onTreeItemClicked(m_demo.form);
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getTabInfoList().at(0).filePath, m_project->projectData()->templateFilePath(kForm));
    QCOMPARE(m_tree->currentItem(), m_demo.form);
    // Folders and tables show nothing on a single click.
    e->onTreeItemClicked(m_demo.division);
    QCOMPARE(m_container->getTabInfoList().at(0).filePath, m_project->projectData()->templateFilePath(kForm));
}

void tst_TreeClicks::templateDownloadFails()
{
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/modeltable/downloadTable"), "no", 404);
    YDKProjWidgetExcel *e = excel();
    YDKMessageBoxScript script({1024});
    e->onTreeItemClicked(item(id)); // arms the timer
    e->onTreeItemClicked(m_demo.form);
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件下载失败")});
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // The timer was dropped and the table stays the last clicked: clicking it again is no
    // double click.
    e->onTreeItemClicked(item(id));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // Nor is a click on the template after the failure.
    QStringList modals = framesDuring([&] { e->onTreeItemClicked(m_demo.form); });
    QVERIFY(modals.isEmpty());
    QCOMPARE(script.texts().size(), 2);
}

void tst_TreeClicks::openTableOnlySelected()
{
    const QString a = table(kRecord, QStringLiteral("n-record"), QStringLiteral("甲"));
    const QString b = table(kRecord, QStringLiteral("n-record"), QStringLiteral("乙"));
    QVERIFY(m_container->openTable(edited(a), QStringLiteral("甲")) >= 0);
    QVERIFY(m_container->openTable(edited(b), QStringLiteral("乙")) >= 0);
    m_container->setCurrentIndex(1);
    const int relationCalls = callsTo(QStringLiteral("getTableRelationsUsr"));
    doubleClick(item(a));
    QCOMPARE(m_container->getCurrentIndex(), 0);
    QCOMPARE(m_container->getTabInfoList().size(), 2);
    QCOMPARE(callsTo(QStringLiteral("getTableRelationsUsr")), relationCalls + 1);
}

void tst_TreeClicks::groupTableSelected()
{
    QStringList related {kRecord};
    QString ids;
    excel()->doNewExcel(QStringLiteral("钢筋"), kLot, related, ids);
    const QStringList made = ids.split(QLatin1Char(','));
    closeTabs();
    const QString other = table(kRecord, QStringLiteral("n-record"), QStringLiteral("另"));
    // The record table opened with the group's relation row, which can switch to the lot table:
    // that tab comes to the front.
    QStringList group = made;
    QVERIFY(m_container->openTable(edited(made.at(1)), QStringLiteral("钢筋"), &group) >= 0);
    QVERIFY(m_container->openTable(edited(other), QStringLiteral("另")) >= 0);
    m_container->setCurrentIndex(1);
    doubleClick(item(made.at(0)));
    QCOMPARE(m_container->getTabInfoList().size(), 2);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));

    // Opened on its own, under the lot's very name, it cannot show the lot table: the lot
    // table opens in a tab of its own, and a second double click finds that one.
    closeTabs();
    QVERIFY(m_container->openTable(edited(made.at(1)), QStringLiteral("钢筋")) >= 0);
    for (int round = 0; round < 2; ++round) {
        m_container->setCurrentIndex(0);
        doubleClick(item(made.at(0)));
        QCOMPARE(m_container->getTabInfoList().size(), 2);
        QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
    }
}

void tst_TreeClicks::ownIdMissing()
{
    const QString a = table(kRecord, QStringLiteral("n-record"), QStringLiteral("甲"));
    const QString b = table(kRecord, QStringLiteral("n-record"), QStringLiteral("乙"));
    m_store->table(a)->userRelations = b;
    doubleClick(item(a));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // Empty ids are passed over.
    m_store->table(a)->userRelations = QStringLiteral(",") + a + QStringLiteral(",");
    doubleClick(item(a));
    QCOMPARE(m_container->getCurrentFilePath(), edited(a));
}

void tst_TreeClicks::templateDoubleClick()
{
    m_page->setLogTemplateId(kLog);
    excel();
    QCOMPARE(framesDuring([this] { doubleClick(m_demo.log); }), QStringList());
    QCOMPARE(framesDuring([this] { doubleClick(m_demo.record); }), QStringList {QStringLiteral("newtable")});
}

void tst_TreeClicks::folderToggles()
{
    QVERIFY(!m_demo.division->isExpanded());
    doubleClick(m_demo.division);
    QVERIFY(m_demo.division->isExpanded());
    QVERIFY(sameIcon(m_demo.division->icon(0), QStringLiteral(":/res/Icons/filefolderopen.png")));
    doubleClick(m_demo.division);
    QVERIFY(!m_demo.division->isExpanded());
    QVERIFY(sameIcon(m_demo.division->icon(0), QStringLiteral(":/res/Icons/filefolder.png")));
    doubleClick(m_demo.division);
    QVERIFY(m_demo.division->isExpanded());
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

void tst_TreeClicks::importedDocument()
{
    QTreeWidgetItem *doc = m_workspace.node(m_demo.root, QStringLiteral("imp-doc"), QStringLiteral("说明"),
        QStringLiteral("is_user_import_file.docx"), QString(), 1);
    doc->setData(0, TableIdRole, QStringLiteral("imp-doc"));
    QFile file(edited(QStringLiteral("imp-doc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK word bytes");
    file.close();
    UrlCatcher catcher;
    doubleClick(doc);
    const QString copy = m_project->editPath() + QStringLiteral("imp-doc.docx");
    QCOMPARE(catcher.urls, QList<QUrl> {QUrl::fromLocalFile(copy)});
    QCOMPARE(fileBytes(copy), QByteArray("PK word bytes"));
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

void tst_TreeClicks::importedPicture()
{
    QTreeWidgetItem *pic = m_workspace.node(m_demo.root, QStringLiteral("imp-png"), QStringLiteral("照片"),
        QStringLiteral("is_user_import_file.png"), QString(), 1);
    pic->setData(0, TableIdRole, QStringLiteral("imp-png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(edited(QStringLiteral("imp-png")), "PNG"));
    UrlCatcher catcher;
    doubleClick(pic);
    QVERIFY(catcher.urls.isEmpty());
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QVERIFY(m_container->getTabInfoList().at(0).importedFile);
    QCOMPARE(m_container->getCurrentIndex(), 0);
    QVERIFY(QFile::exists(m_project->editPath() + QStringLiteral("imp-png.png")));
}

void tst_TreeClicks::importedFromProjectCopy_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("desktopOpens");
    QTest::newRow("pdf") << QStringLiteral("pdf") << true;
    QTest::newRow("png") << QStringLiteral("png") << false;
}

// An import leaves only the project's copy (the service hands back table files only): the file
// opens from it, with nothing to download.
void tst_TreeClicks::importedFromProjectCopy()
{
    QFETCH(QString, extension);
    QFETCH(bool, desktopOpens);
    const QString id = QStringLiteral("imp-only-copy");
    QTreeWidgetItem *file = m_workspace.node(
        m_demo.root, id, QStringLiteral("small"), QStringLiteral("is_user_import_file.") + extension, QString(), 1);
    file->setData(0, TableIdRole, id);
    const QString copy = m_project->editPath() + id + QLatin1Char('.') + extension;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(copy, "PNG"));
    const QByteArray bytes = fileBytes(copy);
    UrlCatcher catcher;
    YDKMessageBoxScript boxes;
    doubleClick(file);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(fileBytes(copy), bytes);
    if (desktopOpens) {
        QCOMPARE(catcher.urls, QList<QUrl> {QUrl::fromLocalFile(copy)});
        QVERIFY(m_container->getTabInfoList().isEmpty());
    } else {
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(m_container->getTabInfoList().size(), 1);
        QVERIFY(m_container->getTabInfoList().at(0).importedFile);
    }
}

// Neither the project nor the service has the file: the program's own box says so and nothing
// opens.
void tst_TreeClicks::importedFileMissing()
{
    const QString id = QStringLiteral("imp-nowhere");
    QTreeWidgetItem *file = m_workspace.node(
        m_demo.root, id, QStringLiteral("small"), QStringLiteral("is_user_import_file.pdf"), QString(), 1);
    file->setData(0, TableIdRole, id);
    UrlCatcher catcher;
    YDKMessageBoxScript boxes;
    doubleClick(file);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件下载失败")});
    QVERIFY(catcher.urls.isEmpty());
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QVERIFY(!QFile::exists(m_project->editPath() + id + QStringLiteral(".pdf")));
}

void tst_TreeClicks::lotTableFillsForm()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    setSubItem(made.at(0), QStringLiteral("模板分项\n"));
    doubleClick(item(made.at(0)));
    QCOMPARE(clltest::savedCellText(edited(made.at(1)), 2, 5), QStringLiteral("模板"));
    QCOMPARE(clltest::savedCellText(edited(made.at(1)), 2, 7), QStringLiteral("1号楼模板"));
    QCOMPARE(clltest::savedCellText(edited(made.at(1)), 2, 8), QStringLiteral("模板 检验批"));
    // The upload queue has the new form, so no older pending copy comes back over it.
    QCOMPARE(clltest::savedCellText(m_project->cachePath() + made.at(1) + QStringLiteral(".ydk"), 2, 5),
        QStringLiteral("模板"));
    // Only the lot table opens.
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
    QCOMPARE(m_container->getCurrentTabInfo().relationTables, made);
}

void tst_TreeClicks::formRefreshedFromLot()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    m_store->table(made.at(1))->userRelations = made.join(QLatin1Char(','));
    setSubItem(made.at(0), QStringLiteral("砌体分项"));
    doubleClick(item(made.at(1)));
    // The lot table's item name is the main table name.
    QCOMPARE(clltest::savedCellText(edited(made.at(1)), 2, 7), QStringLiteral("1号楼砌体"));
    QCOMPARE(clltest::savedCellText(edited(made.at(1)), 2, 8), QStringLiteral("砌体 检验批"));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
}

void tst_TreeClicks::formSameOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("formName"); // empty: as made with its lot, named as the lot
    for (const char *road :
        {"tree", "content search", "relation row", "print of related tables", "quick copy", "lot opened before"})
        QTest::newRow(road) << QString::fromLatin1(road) << QString();
    // 创建工程报验单 names a form after its lot.
    QTest::newRow("tree, form named by 创建工程报验单") << "tree" << QStringLiteral("1号楼工程报验单");
    QTest::newRow("quick copy, form named by 创建工程报验单") << "quick copy" << QStringLiteral("1号楼工程报验单");
}

// A request form whose lot table has a new sub-item shows the same cells whichever road reaches
// it: the tree's double click, the content search's hit, the lot table's relation row, the
// print dialog loading it without a tab, and the copy 快速复制 makes; each is compared cell by
// cell with the tree's open. The service keeps the group under the lot table only (the form's
// own list names just the form), as the program leaves it when it makes them.
void tst_TreeClicks::formSameOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(QString, formName);
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    QCOMPARE(m_store->table(made.at(1))->userRelations, QString());
    // Opened in a later session: nothing of the making is remembered.
    m_excel.reset();
    if (!formName.isEmpty())
        item(made.at(1))->setData(0, NodeNameRole, formName);
    setSubItem(made.at(0), QStringLiteral("砌体分项"));
    const auto cells = [](QAxWidget *control) {
        QStringList out;
        if (!control)
            return out;
        const int rows = control->dynamicCall("GetRows(int)", 0).toInt();
        const int cols = control->dynamicCall("GetCols(int)", 0).toInt();
        for (int r = 1; r < rows; ++r) {
            for (int c = 1; c < cols; ++c) {
                const QString text = control->dynamicCall("GetCellString(int,int,int)", c, r, 0).toString();
                if (!text.isEmpty())
                    out << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(text);
            }
        }
        return out;
    };
    // Every cell but the request number (7, 2).
    const QRegularExpression ownNumber(QStringLiteral("^(?!7,2=)"));
    QStringList shown, searchRow;
    std::unique_ptr<QAxWidget> printed;
    if (road == QLatin1String("tree")) {
        doubleClick(item(made.at(1)));
        shown = cells(m_container->getCurrentOcx());
    } else if (road == QLatin1String("content search")) {
        m_page->findInCurrentTable(item(made.at(1)), 1, 1, 1, 1, false, QStringLiteral("检验批"), false);
        QCOMPARE(m_page->excelWidget()->getCurrentFilePath(), edited(made.at(1)));
        searchRow = m_page->excelWidget()->getCurrentTabInfo().relationTables;
        shown = cells(m_page->excelWidget()->getCurrentOcx());
    } else if (road == QLatin1String("relation row")) {
        doubleClick(item(made.at(0)));
        // The lot table's open refreshed the form; a sub-item typed in the lot's tab afterwards
        // reaches the form only through the form's own filling.
        QAxWidget *lot = m_container->getCurrentOcx();
        QVERIFY(lot);
        lot->dynamicCall("SetCellString(int, int, int, QString)", 14, 3, 0, QStringLiteral("钢筋分项"));
        m_container->getTabInfoList()[0].modified = true;
        relationButtons(m_container->tabWidget()->widget(0)).at(1)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
        shown = cells(m_container->getCurrentOcx());
    } else if (road == QLatin1String("quick copy")) {
        // The copy opened from the tree: a table of its own, with a request number of its own.
        const QString copy = m_page->copyTableItem(QStringLiteral("1号楼之二"), item(made.at(1)), QString());
        QVERIFY(!copy.isEmpty());
        doubleClick(item(copy));
        QCOMPARE(m_container->getCurrentFilePath(), edited(copy));
        shown = cells(m_container->getCurrentOcx()).filter(ownNumber);
    } else if (road == QLatin1String("lot opened before")) {
        // The lot's open writes its sub-item into the form; the form opened later shows it.
        doubleClick(item(made.at(0)));
        closeTabs();
        doubleClick(item(made.at(1)));
        shown = cells(m_container->getCurrentOcx());
    } else {
        printed = m_container->loadTableAsOpened(edited(made.at(1)), nullptr);
        shown = cells(printed.get());
    }
    QVERIFY(!shown.isEmpty());
    const QString subItem = road == QLatin1String("relation row") ? QStringLiteral("钢筋") : QStringLiteral("砌体");
    const bool copied = road == QLatin1String("quick copy");
    QVERIFY2(shown.contains(QStringLiteral("2,7=1号楼") + subItem), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(shown.contains(QStringLiteral("2,8=") + subItem + QStringLiteral(" 检验批")),
        qPrintable(shown.join(QLatin1Char('|'))));

    // The same form opened from the tree now.
    printed.reset();
    closeTabs();
    while (!m_page->excelWidget()->getTabInfoList().isEmpty())
        m_page->excelWidget()->closeTab(0, false, false);
    doubleClick(item(made.at(1)));
    QStringList fromTree = cells(m_container->getCurrentOcx());
    if (copied)
        fromTree = fromTree.filter(ownNumber);
    QCOMPARE(shown, fromTree);
    // The search's relation row is the one the tree gives.
    if (road == QLatin1String("content search"))
        QCOMPARE(searchRow, m_container->getCurrentTabInfo().relationTables);

    // Once found, the lot is known: the next open asks the service for the form's own list only,
    // and a form that holds its lot's texts is not written again.
    closeTabs();
    const int relationCalls = callsTo(QStringLiteral("getTableRelationsUsr"));
    // A write leaves its copy for the upload in Edit/Cache.
    const QString pending = m_project->cachePath() + made.at(1) + QStringLiteral(".ydk");
    QFile::remove(pending);
    doubleClick(item(made.at(1)));
    QCOMPARE(callsTo(QStringLiteral("getTableRelationsUsr")), relationCalls + 1);
    QVERIFY(!QFile::exists(pending));
}

// 快速打印 of a lot table's tab with its related tables puts the request form on paper as the
// tree opens it, though the form was never opened since the lot's sub-item changed.
void tst_TreeClicks::formPrintedWithItsLot()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    m_excel.reset();
    setSubItem(made.at(0), QStringLiteral("砌体分项"));
    // The lot's tab as its making leaves it, with the group's relation row.
    QStringList relations = made;
    QCOMPARE(m_container->openTable(edited(made.at(0)), QStringLiteral("1号楼"), &relations), 1);
    QTemporaryDir pdfs;
    QVERIFY(pdfs.isValid());
    CellControl::setPrintPdfFolder(pdfs.path());
    const auto noPdfFolder = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
    {
        YDKPrintDlg dialog(m_container->getCurrentFilePath(), m_project->cacheFolderFor(edited(made.at(0))),
            m_container->getCurrentOcx(), nullptr);
        dialog.setLinkTableList(m_container->getRelationTablePaths(m_container->getCurrentIndex()));
        YDKExcelWidget *tabs = m_container.get();
        dialog.setLinkedTableLoader(
            [tabs](const QString &path, QByteArray *part) { return tabs->loadTableAsOpened(path, part); });
        dialog.findChild<QCheckBox *>(QStringLiteral("PrintCurrentPageCheckBox"))->setChecked(false);
        dialog.findChild<QCheckBox *>(QStringLiteral("LinkTableCheckBox"))->setChecked(true);
        YDKMessageBoxScript boxes({1024, 1024});
        dialog.findChild<QPushButton *>(QStringLiteral("printButton"))->click();
    }
    QString printed;
    for (const QString &name : QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QDir(pdfs.path()).filePath(name), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
        printed += QString::fromUtf8(text.readAllStandardOutput());
    }
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(!printed.isEmpty(), "pdftotext (poppler-utils) found no printed text");
    QVERIFY2(printed.contains(QStringLiteral("1号楼砌体")) && printed.contains(QStringLiteral("砌体检验批")),
        qPrintable(printed));

    // The form's cells from its lot, as the tree opens it, are on the paper.
    closeTabs();
    doubleClick(item(made.at(1)));
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
    for (int row : {5, 7, 8}) {
        QString shown = m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, row, 0).toString();
        QVERIFY(shown.contains(QStringLiteral("砌体")));
        shown.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(printed.contains(shown), qPrintable(shown + QStringLiteral(" not printed: ") + printed));
    }
}

void tst_TreeClicks::typedIntoRequestForm_data()
{
    QTest::addColumn<QString>("kind"); // made with its lot table, on its own, or copied alone from a lot's
    QTest::addColumn<int>("row"); // 我方已完成 (5) or the second 附件 line (7)
    QTest::newRow("lot's form, 我方已完成") << "lot's form" << 5;
    QTest::newRow("lot's form, 附件") << "lot's form" << 7;
    QTest::newRow("form alone, 我方已完成") << "form alone" << 5;
    QTest::newRow("form alone, 附件") << "form alone" << 7;
    QTest::newRow("lone copy of a lot's form, 我方已完成") << "lone copy" << 5;
    QTest::newRow("lone copy of a lot's form, 附件") << "lone copy" << 7;
}

// A user types into a cell of a request form that names the inspected sub-item, then closes the
// tab and opens the form again. A form of a lot table takes those cells from the lot at every
// open: the cell refuses the typing at once, and shows the lot's text before and after. A form
// of no lot keeps what was typed.
void tst_TreeClicks::typedIntoRequestForm()
{
    QFETCH(QString, kind);
    QFETCH(int, row);
    const bool ofALot = kind == QLatin1String("lot's form");
    QString form;
    if (kind == QLatin1String("form alone")) {
        form = table(kForm, QStringLiteral("n-form"), QStringLiteral("报验单"));
    } else {
        const QStringList made = lotWithForm(QStringLiteral("1号楼"));
        m_store->table(made.at(1))->userRelations = made.join(QLatin1Char(','));
        setSubItem(made.at(0), QStringLiteral("钢筋分项"));
        form = made.at(1);
        // A copy of its own keeps the lot's texts, but no lot fills it again: they are the user's.
        if (!ofALot) {
            doubleClick(item(form));
            closeTabs();
            form = m_page->copyTableItem(QStringLiteral("报验单之二"), item(form), QString());
            QVERIFY(!form.isEmpty());
        }
    }
    // The tabs in a window of their own, as the user sees them.
    m_container->setParent(nullptr);
    m_container->resize(1200, 800);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get()));
    const auto view = [this] {
        QAxWidget *ocx = m_container->getCurrentOcx();
        return ocx ? static_cast<CellView *>(clltest::cellOf(ocx)->view()) : nullptr;
    };
    doubleClick(item(form));
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QVERIFY(view() && view()->isVisible());
    const QString shown = m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, row, 0).toString();
    const bool filled = kind != QLatin1String("form alone");
    QCOMPARE(shown, filled ? (row == 5 ? QStringLiteral("钢筋") : QStringLiteral("1号楼钢筋")) : QString());

    const QString typed = QStringLiteral("钢筋、模板及混凝土工程，共计三十二个检验批的自检工作已完成");
    // A refusal says why (lockedCellSaysWhy); its box is answered here.
    YDKMessageBoxScript boxes;
    // Typed through the input method, as Chinese is typed.
    const auto type = [&view](const QString &text) {
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(view(), &composed);
    };
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->cellRect(2, row).center());
    type(typed);
    // Refused at once: no editor takes the typing.
    QCOMPARE(view()->editor()->isVisible(), !ofALot);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString kept = ofALot ? shown : typed;
    QCOMPARE(m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, row, 0).toString(), kept);

    QCOMPARE(m_container->closeTab(0, true, false), 1);
    QCOMPARE(clltest::savedCellText(edited(form), 2, row), kept);
    doubleClick(item(form));
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QCOMPARE(m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, row, 0).toString(), kept);
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->cellRect(2, row).center());
    type(QStringLiteral("另"));
    QCOMPARE(view()->editor()->isVisible(), !ofALot);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    m_container->hide();
}

void tst_TreeClicks::lockedCellSaysWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row"); // 我方已完成 (5), the 附件 lines (7, 8)
    QTest::newRow("typing, 我方已完成") << "typing" << 5;
    QTest::newRow("F2, 附件") << "F2" << 7;
    QTest::newRow("double click, 附件") << "double click" << 8;
    QTest::newRow("Delete, 我方已完成") << "Delete" << 5;
    QTest::newRow("Backspace, 附件") << "Backspace" << 7;
    QTest::newRow("paste, 我方已完成") << "paste" << 5;
}

// A lot's request form refuses an edit of the cells its lot fills, with real keys and mouse on
// the view: the first refusal of the opening says where the text comes from and where to change
// it, a second says nothing, the cell keeps its text and the table stays unchanged; a cell of the
// user's own next to it still takes typing without a word. Opened again, the form says it again.
void tst_TreeClicks::lockedCellSaysWhy()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QString form = made.at(1);
    m_container->setParent(nullptr);
    m_container->resize(1200, 800);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get()));
    const auto view = [this] {
        QAxWidget *ocx = m_container->getCurrentOcx();
        return ocx ? static_cast<CellView *>(clltest::cellOf(ocx)->view()) : nullptr;
    };
    const auto text = [this](int r) {
        return m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, r, 0).toString();
    };
    QApplication::clipboard()->setText(QStringLiteral("粘贴的文字"));
    const auto act = [&] {
        const QPoint at = view()->cellRect(2, row).center();
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
        if (action == QLatin1String("typing"))
            QTest::keyClick(view(), Qt::Key_A, {});
        else if (action == QLatin1String("F2"))
            QTest::keyClick(view(), Qt::Key_F2);
        else if (action == QLatin1String("double click"))
            QTest::mouseDClick(view(), Qt::LeftButton, {}, at);
        else if (action == QLatin1String("Delete"))
            QTest::keyClick(view(), Qt::Key_Delete);
        else if (action == QLatin1String("Backspace"))
            QTest::keyClick(view(), Qt::Key_Backspace);
        else
            QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    };

    for (int opening = 0; opening < 2; ++opening) {
        doubleClick(item(form));
        QCOMPARE(m_container->getCurrentFilePath(), edited(form));
        QVERIFY(view() && view()->isVisible());
        const QString before = text(row);
        QVERIFY(!before.isEmpty());
        YDKMessageBoxScript boxes;
        act();
        QCOMPARE(boxes.texts().size(), 1);
        const QString said = boxes.texts().constFirst();
        QVERIFY2(
            said.contains(QStringLiteral("检验批")) && said.contains(QStringLiteral("分项工程名称")), qPrintable(said));
        QVERIFY(!view()->editor()->isVisible());
        act();
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(text(row), before);
        QVERIFY(!m_container->getCurrentTabInfo().modified);
        // The review cell is the user's: typing there opens the editor, and nothing is said.
        QTest::mouseClick(view(), Qt::LeftButton, {}, view()->cellRect(2, 13).center());
        QTest::keyClick(view(), Qt::Key_A, {});
        QVERIFY(view()->editor()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(m_container->closeTab(0, false, false), 1);
    }
    m_container->hide();
}

void tst_TreeClicks::relatedWithoutTemplateNode()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QString orphan = table(kRecord, QStringLiteral("n-record"), QStringLiteral("孤"));
    item(orphan)->setData(0, TemplateIdRole, QStringLiteral("tpl-gone"));
    const QByteArray formBefore = fileBytes(edited(made.at(1)));
    // The orphan is neither a lot table nor a form, from either side.
    m_store->table(made.at(1))->userRelations = orphan + QLatin1Char(',') + made.at(1);
    doubleClick(item(made.at(1)));
    QCOMPARE(fileBytes(edited(made.at(1))), formBefore);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
    closeTabs();
    m_store->table(made.at(0))->userRelations = made.at(0) + QLatin1Char(',') + orphan;
    doubleClick(item(made.at(0)));
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
}

void tst_TreeClicks::relatedWithoutItem()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    m_page->treeItems().remove(made.at(1));
    try {
        doubleClick(item(made.at(0)));
        QFAIL("no exception");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("数据错误"));
    }
    // The lot table came first in its group and opened before the walk stopped.
    QCOMPARE(m_container->getTabInfoList().size(), 1);
}

void tst_TreeClicks::newRequestForm_data()
{
    QTest::addColumn<QString>("sourceTemplate");
    QTest::addColumn<QString>("subItem");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("sub-item with line break")
        << kLot << QStringLiteral("模板分项\r\n")
        << QStringList {QStringLiteral("模板"), QStringLiteral("1号楼模板"), QStringLiteral("模板 检验批")};
    QTest::newRow("no jyp-summary") << kRecord << QString()
                                    << QStringList {QString(), QStringLiteral("1号楼"), QStringLiteral(" 检验批")};
}

void tst_TreeClicks::newRequestForm()
{
    QFETCH(QString, sourceTemplate);
    QFETCH(QString, subItem);
    QFETCH(QStringList, cells);
    const QString source = table(sourceTemplate,
        sourceTemplate == kLot ? QStringLiteral("n-lot") : QStringLiteral("n-record"), QStringLiteral("1号楼"));
    if (!subItem.isEmpty())
        setSubItem(source, subItem);
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();

    QCOMPARE(m_store->table(source)->userRelations.split(QLatin1Char(',')).size(), 2);
    const QString form = m_store->table(source)->userRelations.split(QLatin1Char(',')).at(1);
    QCOMPARE(m_store->table(source)->userRelations.split(QLatin1Char(',')).at(0), source);
    QTreeWidgetItem *formItem = item(form);
    QVERIFY(formItem);
    QCOMPARE(formItem->data(0, NodeNameRole).toString(), QStringLiteral("1号楼工程报验单"));
    QCOMPARE(formItem->data(0, TemplateIdRole).toString(), kForm);
    QTreeWidgetItem *under = formItem;
    while (under && under != m_demo.form)
        under = under->parent();
    QCOMPARE(under, m_demo.form);
    QCOMPARE(m_tree->currentItem(), formItem);
    QCOMPARE(clltest::savedCellText(edited(form), 2, 5), cells.at(0));
    QCOMPARE(clltest::savedCellText(edited(form), 2, 7), cells.at(1));
    QCOMPARE(clltest::savedCellText(edited(form), 2, 8), cells.at(2));
}

// The form is made, but the service does not take the source's group with it: that is said,
// and the source's group on the service stays as it was.
void tst_TreeClicks::requestFormGroupRefused()
{
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    m_store->table(source)->userRelations = source;
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), "300");
    m_tree->setCurrentItem(item(source));
    YDKMessageBoxScript script;
    excel()->createBydTable();
    QCOMPARE(script.texts(), QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 1);
    QCOMPARE(m_store->table(source)->userRelations, source);
    QTreeWidgetItem *form = m_tree->currentItem();
    QCOMPARE(form->data(0, NodeNameRole).toString(), QStringLiteral("1号楼工程报验单"));
    QVERIFY(m_store->table(form->data(0, TableIdRole).toString()));
}

void tst_TreeClicks::requestFormFoundAgain()
{
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();
    const QString form = m_store->table(source)->userRelations.split(QLatin1Char(',')).value(1);
    const int uploads = callsTo(QStringLiteral("uploadTable"));
    const int formCount = m_page->treeItems().size();

    setSubItem(source, QStringLiteral("钢筋"));
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), uploads);
    QCOMPARE(m_page->treeItems().size(), formCount);
    QCOMPARE(m_store->table(source)->userRelations, source + QLatin1Char(',') + form);
    QCOMPARE(clltest::savedCellText(edited(form), 2, 7), QStringLiteral("1号楼钢筋"));
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QCOMPARE(m_tree->currentItem(), item(form));
}

void tst_TreeClicks::requestFormOpen()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QString other = table(kRecord, QStringLiteral("n-record"), QStringLiteral("另"));
    QVERIFY(m_container->openTable(edited(made.at(1)), QStringLiteral("单")) >= 0);
    QVERIFY(m_container->openTable(edited(other), QStringLiteral("另")) >= 0);
    m_container->setCurrentIndex(1);
    const QByteArray before = fileBytes(edited(made.at(1)));
    setSubItem(made.at(0), QStringLiteral("钢筋"));
    m_tree->setCurrentItem(item(made.at(0)));
    excel()->createBydTable();
    QCOMPARE(m_container->getCurrentIndex(), 0);
    QCOMPARE(fileBytes(edited(made.at(1))), before);
}

void tst_TreeClicks::noRequestFormNode()
{
    m_demo.form->setData(0, SearchTagRole, QString());
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    const int uploads = callsTo(QStringLiteral("uploadTable"));
    m_tree->setCurrentItem(item(source));
    YDKMessageBoxScript script({1024});
    excel()->createBydTable();
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), uploads);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
    QVERIFY(m_store->table(source)->userRelations.isEmpty());
}

void tst_TreeClicks::formWithoutRecord()
{
    // Record tables count as request forms here, but have no "byd-filling" record.
    m_demo.record->setData(0, SearchTagRole, QStringLiteral("B"));
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    const QString form = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    m_store->table(source)->userRelations = source + QLatin1Char(',') + form;
    QByteArray document, config, beforeDocument, beforeConfig;
    QVERIFY(readTableFile(edited(form), beforeDocument, beforeConfig));
    const QString caption = clltest::savedCellText(edited(form), 4, 5);
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();
    QVERIFY(readTableFile(edited(form), document, config));
    QCOMPARE(config, beforeConfig);
    QCOMPARE(clltest::savedCellText(edited(form), 4, 5), caption);
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
}

void tst_TreeClicks::sourceNotInMap()
{
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    m_tree->setCurrentItem(item(source));
    m_page->treeItems().remove(source);
    try {
        excel()->createBydTable();
        QFAIL("no exception");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("数据错误"));
    }
    QCOMPARE(m_demo.form->childCount(), 0);
}

void tst_TreeClicks::readBackFails()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QByteArray before = fileBytes(edited(made.at(1)));
    QFile::remove(m_project->cachePath() + made.at(1) + QStringLiteral(".ydk"));
    setSubItem(made.at(0), QStringLiteral("钢筋"));
    const QString temp = m_fixture.dir->path() + QStringLiteral("/tmp/");
    // No private save file can be made: every save attempt fails.
    const QString blocked = temp + QStringLiteral("not-a-folder");
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    qputenv("TMPDIR", QFile::encodeName(blocked));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", QFile::encodeName(temp)); });
    m_tree->setCurrentItem(item(made.at(0)));
    excel()->createBydTable();
    QCOMPARE(fileBytes(edited(made.at(1))), before);
    QVERIFY(!QFile::exists(m_project->cachePath() + made.at(1) + QStringLiteral(".ydk")));
    // The form opens as it was.
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
    // The double click's refresh leaves it alone too.
    closeTabs();
    doubleClick(item(made.at(0)));
    QCOMPARE(fileBytes(edited(made.at(1))), before);
}

void tst_TreeClicks::noCurrentItem()
{
    excel()->createBydTable();
    QVERIFY(m_double.document().calls().isEmpty());
}

void tst_TreeClicks::stopService()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
    closed.close();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), url);
}

void tst_TreeClicks::serviceUnreachable_data()
{
    QTest::addColumn<bool>("localCopy");
    QTest::newRow("local copy: it opens, the user is told") << true;
    QTest::newRow("no local copy: the failed fetch is told") << false;
}

// With the service gone, a table with a local copy opens alone; its relations wait.
void tst_TreeClicks::serviceUnreachable()
{
    QFETCH(bool, localCopy);
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    closeTabs();
    if (!localCopy) {
        QVERIFY(QFile::remove(edited(id)));
        QFile::remove(m_project->readPath() + id + QStringLiteral(".ydk"));
    }
    stopService();
    YDKMessageBoxScript script({1024});
    QElapsedTimer clock;
    clock.start();
    QString thrown;
    try {
        doubleClick(item(id));
    } catch (const YDKException &e) {
        thrown = e.message();
    }
    // Refused at once, not after the call's 30 s time-out.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    if (localCopy) {
        QCOMPARE(m_container->getTabInfoList().size(), 1);
        QCOMPARE(m_container->getCurrentFilePath(), edited(id));
        QCOMPARE(script.texts(),
            QStringList {
                QStringLiteral("无法连接服务器：已打开表格的本地副本。关联表格和上传要等服务器恢复连接后才能使用。")});
        QVERIFY(thrown.isEmpty());
    } else {
        QVERIFY(m_container->getTabInfoList().isEmpty());
        QCOMPARE(thrown, QStringLiteral("文件下载失败"));
    }
}

void tst_TreeClicks::damagedLocalCopy_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<bool>("opens");
    QTest::newRow("service's copy taken: it opens") << 1024 << true << true;
    QTest::newRow("declined: nothing changes") << 4194304 << true << false;
    QTest::newRow("service down: the failed fetch is told") << 1024 << false << false;
}

// A truncated working copy offers the service's last copy and keeps the damaged file aside.
void tst_TreeClicks::damagedLocalCopy()
{
    QFETCH(int, answer);
    QFETCH(bool, serviceUp);
    QFETCH(bool, opens);
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    closeTabs();
    const QByteArray good = m_store->table(id) ? m_store->table(id)->file : QByteArray();
    QVERIFY(!good.isEmpty());
    const QByteArray truncated = fileBytes(edited(id)).left(good.size() / 2);
    {
        QFile file(edited(id));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(truncated);
    }
    if (!serviceUp)
        stopService();
    YDKMessageBoxScript script({answer, 1024});
    doubleClick(item(id));

    const QString offer = QStringLiteral(
        "表格“记录”的本地文件已损坏，无法打开。\n是否取回服务器上最后保存的副本？损坏的文件会另存保留。");
    QCOMPARE(script.texts().value(0), offer);
    const QString kept = edited(id) + QStringLiteral(".damaged");
    if (opens) {
        QCOMPARE(script.texts().size(), 1);
        QCOMPARE(m_container->getTabInfoList().size(), 1);
        QCOMPARE(m_container->getCurrentFilePath(), edited(id));
        QCOMPARE(fileBytes(edited(id)), good);
        QCOMPARE(fileBytes(kept), truncated);
        return;
    }
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QCOMPARE(fileBytes(edited(id)), truncated);
    QVERIFY(!QFile::exists(kept));
    if (answer == 1024)
        QCOMPARE(script.texts().value(1), QStringLiteral("文件下载失败"));
    else
        QCOMPARE(script.texts().size(), 1);
}

void tst_TreeClicks::slowServiceShowsBusyCursor_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("5 s a request") << true;
    QTest::newRow("no answer within the time-out") << false;
}

// While a double click waits on a slow service with input held back, the cursor says so; it
// comes back when the wait ends.
void tst_TreeClicks::slowServiceShowsBusyCursor()
{
    QFETCH(bool, answers);
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    closeTabs();
    if (answers) {
        m_double.document().http().setAnswerDelay(5000);
    } else {
        m_double.document().setSilent(QStringLiteral("/api/v2/interface/table/getTableRelationsUsr"));
        networkTimeouts().jsonCallMs = 800;
    }
    auto restore = qScopeGuard([this] {
        networkTimeouts() = YDKNetworkTimeouts();
        m_double.document().http().setAnswerDelay(0);
    });
    QVERIFY(!QGuiApplication::overrideCursor());
    // Looked at from the wait's own event loop as long as it runs.
    int during = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (const QCursor *cursor = QGuiApplication::overrideCursor())
            during = cursor->shape();
    });
    look.start(5);
    YDKMessageBoxScript script({1024});
    QElapsedTimer clock;
    clock.start();
    doubleClick(item(id));
    QCOMPARE(during, int(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    // The wait stayed bounded, and the table opened from its local copy.
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    if (answers) {
        // A slow answer is still an answer: the relations came and there is nothing to tell.
        QVERIFY2(clock.elapsed() >= 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(script.texts(), QStringList());
    }
}

QTEST_MAIN(tst_TreeClicks)
#include "tst_treeclicks.moc"
