// The project window inside a ribbon main window: its start-page groups and own actions, the
// rules of the tab change, the bus topics, the upload tick, the wheel and find keys, and the
// ribbon it leaves behind.
#include "CellControl.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "TopicSink.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKSearchEdit.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTabWidget.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The slots address ribbon pages by their place in this list, for example 0 for the start page and
// 3 for the editing page, so a title put in the middle would shift every index after it.
const char *const kPages[] = {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   ", "帮助反馈"};

// Uses the id as the item's text as well, which lets the slots fill the node map with text(0) as
// the key. Only a table gets a table id. Without a parent the item belongs to nobody until it is
// added to a tree.
QTreeWidgetItem *treeNode(QTreeWidgetItem *parent, const QString &id, const QString &templateId, bool table, int type)
{
    auto *item = parent ? new QTreeWidgetItem(parent, QStringList {id}) : new QTreeWidgetItem(QStringList {id});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, id);
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TableIdRole, table ? id : QString());
    item->setData(0, IsTableRole, table);
    item->setData(0, TreeTypeRole, QString::number(type));
    return item;
}

// The search covers all descendants, so it can meet an action that only shares the text. Asking
// the group for the action's widget keeps those actually shown in it; null means there is none.
QAction *actionNamed(ribbon::RibbonGroup *group, const QString &text)
{
    for (QAction *action : group->findChildren<QAction *>()) {
        if (action->text() == text && group->widgetForAction(action))
            return action;
    }
    return nullptr;
}

} // namespace

// Runs the project window in a ribbon main window that is new for each slot. init() makes the
// project and the empty ribbon pages, makePage() puts the window under test in as central widget,
// and cleanup() takes them down in the opposite order. The program folder and the registered
// control are shared by all slots.
class tst_ProjWidgetPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startPageGroupsAndActions_data();
    void startPageGroupsAndActions();
    void destructionClearsTheRibbon();
    void tabChangeSavesThePreviousTab();
    void templateAtTheFrontSavesTheMovedTab();
    void tabKinds_data();
    void tabKinds();
    void templateTabSelectsItsTemplate();
    void tabChosenLeavesTheTreeUnderThePointer_data();
    void tabChosenLeavesTheTreeUnderThePointer();
    void uploadStartsOnlyWhileLoggedIn();
    void damagedQueuedCopyIsTold();
    void topics();
    void wheelClosesTreeMenus();
    void findKeyReachesTheShownPage();

private:
    YDKProjWidget *makePage(bool editable = true);
    QString copyTable(const QString &tableId, const char *templateName = "demo-tpl-01");
    void openTables(YDKProjWidget *page, int count);

    // The folder lasts for the whole run, so files written by one slot are still there in the
    // next; copyTable() allows for that. As the first member it is destroyed last, after the
    // window and the project.
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<ribbon::RibbonMainWindow> m_window;
};

void tst_ProjWidgetPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The override has to be in place before init() makes the first project, so that the project's
    // folders lie in the temporary one.
    platform::setProgramFolderOverride(m_dir.path());
    // Attachment lists of opened tables find no service.
    qputenv("YDK_DOCUMENT_SERVICE_URL", "http://127.0.0.1:1");
    // Done once and before any table is opened: the slots open real tables, and topics() casts a
    // table's control object to CellControl.
    CellControl::registerControl();
}

void tst_ProjWidgetPage::init()
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u");
    info.proId = QStringLiteral("p");
    info.proName = QStringLiteral("综合楼工程");
    m_project = std::make_unique<YDKProject>(info);
    m_window = std::make_unique<ribbon::RibbonMainWindow>();
    for (const char *title : kPages)
        m_window->ribbonBar()->addPage(QString::fromUtf8(title));
    // The help page gets a group that does not come from the project window.
    // destructionClearsTheRibbon() relies on it to show that only the window's own groups are
    // removed.
    m_window->ribbonBar()->page(5)->addGroup(QStringLiteral(" "));
}

void tst_ProjWidgetPage::cleanup()
{
    {
        // The closing table area uploads its current table; no service answers here.
        YDKMessageBoxScript quiet;
        // The page goes before the ribbon and the project because it was built on plain pointers
        // to both. It is deleted inside this block so that the script is still there to take any
        // message box the closing brings up.
        delete m_window->centralWidget();
    }
    m_window.reset();
    m_project.reset();
    // The session is global to the process. Without this, the login made in
    // uploadStartsOnlyWhileLoggedIn() would carry over into later slots.
    YDKUserSession::releaseCurrent();
}

// The main window takes ownership of its central widget, so the pointer returned is for use only;
// cleanup() reaches the page again through centralWidget().
YDKProjWidget *tst_ProjWidgetPage::makePage(bool editable)
{
    auto *page = new YDKProjWidget(m_project.get(), m_window->ribbonBar(), editable, nullptr);
    m_window->setCentralWidget(page);
    return page;
}

QString tst_ProjWidgetPage::copyTable(const QString &tableId, const char *templateName)
{
    const QString path = m_project->editPath() + tableId + QStringLiteral(".ydk");
    // QFile::copy() does not overwrite, and an earlier slot may have left a table of the same id
    // in the shared folder.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/") + QLatin1String(templateName) + QStringLiteral(".ydk"), path))
        return QString();
    return path;
}

// Opens tables t-0, t-1 and so on in tab order, so tab 2 shows t-2. A QVERIFY that fails here
// marks the slot as failed but returns only from this helper, and the slot itself runs on.
void tst_ProjWidgetPage::openTables(YDKProjWidget *page, int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(page->excelWidget()->openTable(copyTable(QStringLiteral("t-%1").arg(i)), QString::number(i)) > 0);
}

void tst_ProjWidgetPage::startPageGroupsAndActions_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << true;
    QTest::newRow("read-only") << false;
}

void tst_ProjWidgetPage::startPageGroupsAndActions()
{
    QFETCH(bool, editable);
    YDKProjWidget *page = makePage(editable);
    ribbon::RibbonBar *bar = m_window->ribbonBar();

    ribbon::RibbonPage *start = bar->page(0);
    // Only the first six groups are fixed by this slot, in number and order; more may follow them.
    QVERIFY(start->groupCount() >= 6);
    QStringList captions;
    for (int i = 0; i < 6; ++i)
        captions << start->group(i)->title();
    QCOMPARE(captions, (QStringList {"工程信息", "表格操作", "字体对齐", "表格设置", "打印查找", "工具"}));

    // These lines compare pointers: the action the page hands out must be the very one shown in
    // the group, not another with the same text. The tool group of the start page has its own
    // record and standard actions, separate from those on the table page.
    QCOMPARE(actionNamed(start->group(5), "原始记录表"), page->toolRecordAction());
    QCOMPARE(actionNamed(start->group(5), "规范说明"), page->toolStandardAction());
    QCOMPARE(actionNamed(start->group(4), "查找替换"), page->findAction());
    QCOMPARE(actionNamed(bar->page(3)->group(6), "查找替换"), page->editFindAction());
    QCOMPARE(actionNamed(bar->page(2)->group(1), "原始记录"), page->recordAction());
    QCOMPARE(actionNamed(bar->page(2)->group(1), "技术交底"), page->disclosureAction());
    QCOMPARE(actionNamed(bar->page(2)->group(1), "规范说明"), page->standardAction());
    QVERIFY(start->group(4)->isControlsGrouping());
    QVERIFY(start->group(4)->isControlsCentering());
    QCOMPARE(page->findAction()->shortcut(), QKeySequence(QKeySequence::Find));

    QCOMPARE(page->findAction()->isEnabled(), editable);
    QCOMPARE(page->editFindAction()->isEnabled(), editable);
    QCOMPARE(page->copyButton()->isEnabled(), editable);
    // Unlike the find actions and the copy button, this one is enabled on a read-only page too.
    QVERIFY(page->disclosureAction()->isEnabled());
    QCOMPARE(page->projectTree()->contextMenuPolicy(), editable ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // These four need two things at once: the topic must have switched them on and the page must
    // be editable. They start disabled, and on a read-only page the topic's true changes nothing.
    const QList<QAction *> records {
        page->recordAction(), page->toolRecordAction(), page->standardAction(), page->toolStandardAction()};
    for (QAction *action : records)
        QVERIFY(!action->isEnabled());
    publishTopic(LumoTopics::ExcelWidgetRecordEnable, {true});
    for (QAction *action : records)
        QCOMPARE(action->isEnabled(), editable);
    publishTopic(LumoTopics::ExcelWidgetRecordEnable, {false});
    for (QAction *action : records)
        QVERIFY(!action->isEnabled());
}

void tst_ProjWidgetPage::destructionClearsTheRibbon()
{
    YDKProjWidget *page = makePage();
    ribbon::RibbonBar *bar = m_window->ribbonBar();
    for (int i = 0; i < 4; ++i)
        QVERIFY2(bar->page(i)->groupCount() > 0, qPrintable(QString::number(i)));
    // QPointer turns null when its object is destroyed, so the check below proves that the action
    // itself is gone and not just taken out of its group.
    QPointer<QAction> find = page->findAction();
    delete page;
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bar->page(i)->groupCount(), 0);
    // The group added in init() is not the page's and must survive.
    QCOMPARE(bar->page(5)->groupCount(), 1);
    QVERIFY(!find);
    // The project outlives the page here. Had its data kept the pointer to the page's node map,
    // later users would read freed memory.
    QVERIFY(!m_project->projectData()->projectTreeItems());
}

void tst_ProjWidgetPage::tabChangeSavesThePreviousTab()
{
    YDKProjWidget *page = makePage();
    openTables(page, 6);
    YDKExcelWidget *tabs = page->excelWidget();
    // This makes 2 the index the page remembers as the one being left, and the next change has to
    // save that tab. The spy is created only afterwards, so a save caused by this first change is
    // not counted.
    tabs->setCurrentIndex(2);
    QCOMPARE(page->currentTabIndex(), 2);

    QSignalSpy saved(tabs, &YDKExcelWidget::saveFile);
    tabs->setCurrentIndex(5);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), tabs->getTabInfoList().at(2).filePath);
    // The save also leaves a copy of the table in the cache folder.
    QVERIFY(QFile::exists(m_project->cachePath() + QStringLiteral("t-2.ydk")));

    saved.clear();
    // The page already stands on tab 5, so the repeated notice leaves no tab behind and must save
    // nothing.
    page->onExcelWidgetTabChanged(5);
    QCOMPARE(saved.count(), 0);
}

// A template opens at the front and pushes the other tabs one place on. With t-0 to t-4 open and 3
// current, t-3 moves to index 4 and index 3 now holds t-2. Saving by the remembered index alone
// would therefore write the wrong table.
void tst_ProjWidgetPage::templateAtTheFrontSavesTheMovedTab()
{
    YDKProjWidget *page = makePage();
    openTables(page, 5);
    YDKExcelWidget *tabs = page->excelWidget();
    tabs->setCurrentIndex(3);

    QSignalSpy saved(tabs, &YDKExcelWidget::saveFile);
    QVERIFY(tabs->openTable(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), QStringLiteral("预"), nullptr,
                QString(), false, true)
        > 0);
    QVERIFY(tabs->getTabInfoList().at(0).isTemplate);
    page->onExcelWidgetTabChanged(0);
    // One save in total, counted from before the template was opened, so the change notice sent by
    // hand may not add a second one for the same table.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), m_project->editPath() + QStringLiteral("t-3.ydk"));

    // The template stays at the front: moving on saves nothing for it.
    saved.clear();
    page->onExcelWidgetTabChanged(2);
    QCOMPARE(saved.count(), 0);
}

// The columns say which actions stay enabled for each kind of tab. A read-only page keeps export
// alone, previews and templates lose everything, and the record actions need an inspection-batch
// table on an editable page.
void tst_ProjWidgetPage::tabKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("printing");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("records");
    QTest::newRow("inspection-batch table") << "lot" << true << true << true << true << true;
    QTest::newRow("inspection-batch table, read-only page") << "lot" << false << false << true << false << false;
    QTest::newRow("other table") << "plain" << true << true << true << true << false;
    QTest::newRow("attachment preview") << "preview" << true << false << false << false << false;
    QTest::newRow("template") << "template" << true << false << false << false << false;
}

void tst_ProjWidgetPage::tabKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, editable);
    QFETCH(bool, printing);
    QFETCH(bool, exporting);
    QFETCH(bool, editing);
    QFETCH(bool, records);
    YDKProjWidget *page = makePage(editable);
    QTreeWidgetItem *folder = treeNode(nullptr, QStringLiteral("f"), QString(), false, 1);
    page->projectTree()->addTopLevelItem(folder);
    page->treeItems().insert(QStringLiteral("f"), folder);
    // Both items carry the same template id although the tables opened below are copied from
    // different templates, so the tree's template id cannot explain why their record actions
    // differ.
    for (const char *id : {"t-lot", "t-plain"}) {
        QTreeWidgetItem *item = treeNode(folder, QLatin1String(id), QStringLiteral("demo-tpl-01"), true, 2);
        page->treeItems().insert(item->text(0), item);
    }
    YDKExcelWidget *tabs = page->excelWidget();
    if (kind == QLatin1String("template")) {
        QVERIFY(tabs->openTable(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), QStringLiteral("预"), nullptr,
                    QString(), false, true)
            > 0);
    } else {
        const QString id = kind == QLatin1String("plain") ? QStringLiteral("t-plain") : QStringLiteral("t-lot");
        QVERIFY(tabs->openTable(copyTable(id, kind == QLatin1String("plain") ? "demo-tpl-02" : "demo-tpl-01"), id) > 0);
        // The preview is an ordinary table whose tab entry is marked by hand. The list is changed
        // in place, and the page has to go by this mark alone.
        tabs->getTabInfoList()[0].isAttachmentPreview = kind == QLatin1String("preview");
    }
    // Record actions are asked for in every row, so a row that expects them disabled shows the tab
    // rule overriding the request. The tab notice is then sent by hand, because the preview mark
    // was set after the tab had opened.
    page->recordButtonEnable({true});
    page->onExcelWidgetTabChanged(0);

    YDKProjWidgetExcel *excel = page->excelGroup();
    QCOMPARE(excel->quickPrintAction()->isEnabled(), printing);
    QCOMPARE(excel->exportAction()->isEnabled(), exporting);
    QCOMPARE(page->recordAction()->isEnabled(), records);
    QCOMPARE(page->toolStandardAction()->isEnabled(), records);
    QCOMPARE(page->recordActionsEnabled(), records);
    QAction *copy = actionNamed(m_window->ribbonBar()->page(3)->group(0), QStringLiteral("复制"));
    QVERIFY(copy);
    QCOMPARE(copy->isEnabled(), editing);
    // A tab of a table makes the item of that table current, found through the tab's table name.
    // The template row has no such item and is left out.
    if (kind != QLatin1String("template"))
        QCOMPARE(page->projectTree()->currentItem(), page->treeItems().value(tabs->getTabInfoList().at(0).tableName));
}

void tst_ProjWidgetPage::templateTabSelectsItsTemplate()
{
    YDKProjWidget *page = makePage();
    QTreeWidgetItem *root = treeNode(nullptr, QStringLiteral("root"), QString(), false, 1);
    page->projectTree()->addTopLevelItem(root);
    QTreeWidgetItem *folder = treeNode(root, QStringLiteral("folder"), QString(), false, 1);
    // Same template id: a custom folder (type 3), a table, and the template item, in other case.
    QTreeWidgetItem *custom = treeNode(root, QStringLiteral("custom"), QStringLiteral("DEMO-TPL-01"), false, 3);
    QTreeWidgetItem *table = treeNode(folder, QStringLiteral("t-x"), QStringLiteral("demo-tpl-01"), true, 2);
    QTreeWidgetItem *templ = treeNode(folder, QStringLiteral("tpl"), QStringLiteral("Demo-Tpl-01"), false, 2);
    for (QTreeWidgetItem *item : {root, folder, custom, table, templ})
        page->treeItems().insert(item->text(0), item);
    // With everything folded first, the expanded root and folder below can only come from
    // selecting the template's item.
    page->projectTree()->collapseAll();

    YDKExcelWidget *tabs = page->excelWidget();
    QVERIFY(tabs->openTable(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), QStringLiteral("预"), nullptr,
                QString(), false, true)
        > 0);
    page->recordButtonEnable({true});
    page->onExcelWidgetTabChanged(0);
    QCOMPARE(page->projectTree()->currentItem(), templ);
    QVERIFY(root->isExpanded());
    QVERIFY(folder->isExpanded());
    // The request for record actions above does not help: on a template tab they stay disabled.
    QVERIFY(!page->recordAction()->isEnabled());
}

void tst_ProjWidgetPage::tabChosenLeavesTheTreeUnderThePointer_data()
{
    QTest::addColumn<bool>("pointerOverTree");
    QTest::newRow("pointer over the tree") << true;
    QTest::newRow("pointer over the table") << false;
}

// A tab chosen with the keyboard while the pointer rests on a row of the scrolled tree: the tree
// neither scrolls nor opens a folder, so the row under the pointer stays the one the user aims
// at; the tab's table becomes the current item. With the pointer elsewhere the tree shows it.
void tst_ProjWidgetPage::tabChosenLeavesTheTreeUnderThePointer()
{
    QFETCH(bool, pointerOverTree);
    YDKProjWidget *page = makePage();
    QTreeWidget *tree = page->projectTree();
    QList<QTreeWidgetItem *> tables;
    // Six folders of fifteen tables give t-0 to t-89. The first five folders are open, and t-89,
    // the table chosen later, lies in the folded sixth one.
    for (int f = 0; f < 6; ++f) {
        QTreeWidgetItem *folder = treeNode(nullptr, QStringLiteral("f%1").arg(f), QString(), false, 1);
        tree->addTopLevelItem(folder);
        page->treeItems().insert(folder->text(0), folder);
        for (int t = 0; t < 15; ++t) {
            QTreeWidgetItem *item
                = treeNode(folder, QStringLiteral("t-%1").arg(f * 15 + t), QStringLiteral("demo-tpl-02"), true, 2);
            page->treeItems().insert(item->text(0), item);
            tables << item;
        }
        // The folder is already in the tree at this point; an item outside a tree has no view in
        // which to be expanded.
        folder->setExpanded(f < 5);
    }
    YDKExcelWidget *tabs = page->excelWidget();
    // The first table and one in the folded folder at the end.
    for (QTreeWidgetItem *item : {tables.first(), tables.last()})
        QVERIFY(tabs->openTable(copyTable(item->text(0), "demo-tpl-02"), item->text(0)) > 0);
    tabs->setCurrentIndex(0);
    m_window->resize(1400, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 10000));
    QScrollBar *bar = tree->verticalScrollBar();
    // The scroll range is known only after the tree is laid out. Taken too early, the maximum
    // would be 0 and its half would leave the tree unscrolled.
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 10000);
    bar->setValue(bar->maximum() / 2);
    const QPoint aim(tree->viewport()->width() / 2, tree->viewport()->height() / 2);
    // The row under the aimed point is kept together with the scroll value, because opening a
    // folder could move rows even with the bar unchanged.
    QTreeWidgetItem *aimed = tree->itemAt(aim);
    QVERIFY(aimed);
    const int scrolled = bar->value();
    if (pointerOverTree)
        QTest::mouseMove(tree->viewport(), aim);
    else
        QTest::mouseMove(tabs->getCurrentOcx(), QPoint(40, 40));

    // The tab is changed from the keyboard so that the pointer stays where it was put; the page's
    // choice depends on that position.
    tabs->tabWidget()->setFocus();
    QTest::keyClick(tabs->tabWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->getCurrentIndex(), 1);
    // The current item changes in both rows. Left to itself, a tree view scrolls to a new current
    // item and opens its parents, which is just what must not happen under the pointer.
    QCOMPARE(tree->currentItem(), tables.last());
    if (pointerOverTree) {
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(tree->itemAt(aim), aimed);
        QVERIFY(!tables.last()->parent()->isExpanded());
    } else {
        QVERIFY(tables.last()->parent()->isExpanded());
        QVERIFY(tree->viewport()->rect().intersects(tree->visualItemRect(tables.last())));
    }
}

// The page's timer ticks all the time, logged in or not; the login is tested when a pass is about
// to start. The slot calls the tick's work once without a login and then lets the real timer do it
// with one.
void tst_ProjWidgetPage::uploadStartsOnlyWhileLoggedIn()
{
    YDKProjWidget *page = makePage();
    QCOMPARE(page->syncTimer()->interval(), 5000);
    QVERIFY(page->syncTimer()->isActive());
    QSignalSpy started(page->syncThread(), &QThread::started);

    // A pass starts within the call or never: a thread started is running, or finished, on return.
    page->synchronousExcelData();
    QVERIFY(!page->syncThread()->isRunning());
    QVERIFY(!page->syncThread()->isFinished());
    QCOMPARE(started.count(), 0);

    YDKUserSession::current()->setUserId(QStringLiteral("u"));
    YDKUserSession::current()->markLoggedIn();
    // The next tick of the timer starts a pass.
    page->syncTimer()->setInterval(20);
    page->syncTimer()->start();
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 10000);
    page->syncTimer()->stop();
}

// The upload pass sets a half-written queued copy aside; the page names the table to the user.
void tst_ProjWidgetPage::damagedQueuedCopyIsTold()
{
    YDKProjWidget *page = makePage();
    // With the timer stopped, the pass started below by hand is the only one.
    page->syncTimer()->stop();
    QTreeWidgetItem *table = treeNode(nullptr, QStringLiteral("t-x"), QStringLiteral("demo-tpl-01"), true, 2);
    // The name is made different from the id, since the message must call the table by its name.
    table->setData(0, NodeNameRole, QStringLiteral("钢筋检验批"));
    page->projectTree()->addTopLevelItem(table);
    page->treeItems().insert(QStringLiteral("t-x"), table);
    {
        // The file object lives in a block of its own, so it is closed and its bytes are written
        // out before the pass reads the copy.
        QFile file(m_project->cachePath() + QStringLiteral("t-x.ydk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x78\x9c half a table");
    }
    // The script has to exist before the thread starts, because the message can come at any moment
    // after that.
    YDKMessageBoxScript script({1024});
    page->syncThread()->start();
    const QString kept = m_project->cachePath() + QStringLiteral("t-x.ydk.damaged");
    // The pass runs in its own thread, so the text is waited for. Comparing the whole list also
    // rules out a second message.
    QTRY_COMPARE_WITH_TIMEOUT(script.texts(),
        QStringList {
            QStringLiteral("表格“钢筋检验批”待上传的副本已损坏，未上传，也未替换本地表格；损坏的副本已另存为：")
            + kept},
        10000);
    QVERIFY(QFile::exists(kept));
}

void tst_ProjWidgetPage::topics()
{
    TopicSink titles;
    // Subscribed before the page is made, since the title is published while the page is being
    // built and would otherwise be missed. Exactly one publication is expected.
    subscribeTopic(LumoTopics::ChangeWindowTitle, &titles, SLOT(take(QVariantList)));
    YDKProjWidget *page = makePage();
    QCOMPARE(titles.received, (QList<QVariantList> {{QStringLiteral("综合楼工程")}}));

    // A child of a window that is not shown never counts as visible, so the window is shown before
    // the panel is checked.
    m_window->show();
    QVERIFY(page->leftPanel()->isVisible());
    publishTopic(LumoTopics::ProjWidgetLeftHide, {true});
    QVERIFY(page->leftPanel()->isHidden());
    publishTopic(LumoTopics::ProjWidgetLeftHide, {false});
    QVERIFY(page->leftPanel()->isVisible());

    // The backstage's topic commits the cell being edited of the current table.
    openTables(page, 1);
    page->excelWidget()->setCurrentIndex(0);
    auto *cell = static_cast<CellControl *>(page->excelWidget()->getCurrentOcx()->controlObject());
    // The log is switched on just before the topic, and the loop then looks for the commit call
    // among whatever else the control was asked to do.
    cell->setCallLogEnabled(true);
    publishTopic(LumoTopics::MainWidowUpdateHBOcx, {});
    bool committed = false;
    for (const CellControl::CallRecord &call : cell->callLog())
        committed |= call.key == "saveedit()";
    QVERIFY(committed);
}

void tst_ProjWidgetPage::wheelClosesTreeMenus()
{
    YDKProjWidget *page = makePage();
    m_window->show();
    QMenu *menu = page->treeMenus().at(0);
    menu->addAction(QStringLiteral("x"));
    // popup() returns at once, unlike exec(), so the slot can go on while the menu is open.
    menu->popup(page->mapToGlobal(QPoint(10, 10)));
    QVERIFY(menu->isVisible());
    QWheelEvent wheel(QPointF(5, 5), QPointF(page->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // The filter is called directly through QObject, where it is public. True means the wheel
    // event is used up by closing the menu; the key event below must give false and pass on.
    QVERIFY(static_cast<QObject *>(page)->eventFilter(page, &wheel));
    QVERIFY(!menu->isVisible());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QVERIFY(!static_cast<QObject *>(page)->eventFilter(page, &key));
}

// Ctrl+F belongs to two find actions, one on the start page and one on the editing page, and only
// the one on the shown page may fire. Qt triggers neither action when two active shortcuts claim
// the same key, so the counts also show that there is no such clash.
void tst_ProjWidgetPage::findKeyReachesTheShownPage()
{
    YDKProjWidget *page = makePage();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 10000));
    QSignalSpy start(page->findAction(), &QAction::triggered);
    QSignalSpy editing(page->editFindAction(), &QAction::triggered);

    m_window->ribbonBar()->setCurrentPageIndex(0);
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(start.count(), 1);
    QCOMPARE(editing.count(), 0);

    // On page 3 the start page's count has to stay at 1 while the editing page's goes from 0 to 1.
    m_window->ribbonBar()->setCurrentPageIndex(3);
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(start.count(), 1);
    QCOMPARE(editing.count(), 1);
}

QTEST_MAIN(tst_ProjWidgetPage)
#include "tst_projwidgetpage.moc"
