#include "tst_projwidgetexcel.h"

#include <algorithm>
#include <tuple>

void tst_ProjWidgetExcel::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    qRegisterMetaType<QAxWidget *>();
    // Set once for all cases. Each record is kept as its function, with the sub-function after a
    // slash when there is one, so a plain quick print is the single entry 快速打印.
    YDKEditRecords::setWriter([this](const QString &, const QString &function, const QString &sub) {
        m_records.append(sub.isEmpty() ? function : function + QLatin1Char('/') + sub);
    });
}

void tst_ProjWidgetExcel::init()
{
    QVERIFY(m_fixture.setUp(m_double));
    m_page = std::make_unique<YDKProjWidget>(m_project.get());
    // The fixture makes its own table page; the window's own would answer the bus as well.
    delete m_page->excelGroup();
    m_tree = std::make_unique<QTreeWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    m_mainWindow = std::make_unique<FakeMainWindow>();
    YDKUserSession::current()->setMainWindow(m_mainWindow.get());

    // Print windows that tell what they were given.
    YDKProjWidgetExcel::PrintWindows windows;
    // Stands in for the quick print window. The list of linked files belongs to the receiver, so
    // it is copied into the record by value before it is deleted; a null list is not allowed here.
    windows.print
        = [this](const QString &path, const QString &cache, QAxWidget *control, QStringList *links, YDKExcelWidget *) {
              m_printArgs.append({QStringLiteral("print"), path, cache, QVariant::fromValue(control), *links});
              delete links;
              return new FakePanel;
          };
    // The outer frame is recorded as a plain QObject pointer so that it fits into a QVariant.
    windows.preview = [this](const QString &path, const QString &cache, QAxWidget *control, QWidget *frame) {
        m_printArgs.append({QStringLiteral("preview"), path, cache, QVariant::fromValue(control),
            QVariant::fromValue<QObject *>(frame)});
        return new FakePanel;
    };
    windows.nestPrint = [this](YDKProject *project, QAxWidget *control, const QString &path) {
        // The project is recorded as the result of a comparison with the fixture's own, so a case
        // only has to check for true.
        m_printArgs.append({QStringLiteral("nest"), path, QVariant::fromValue(control), project == m_project.get()});
        return new FakePanel;
    };
    YDKProjWidgetExcel::setPrintWindows(windows);
}

void tst_ProjWidgetExcel::cleanup()
{
    // The workspace's order: ribbon pages first, then the tabs, then the ribbon objects.
    m_ribbon.reset();
    {
        // Closing tabs can raise message boxes, for instance over edits a case left behind. The
        // script takes them while the container goes, so that no box waits for a user.
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_excel.reset();
    m_tree.reset();
    m_page.reset();
    m_mainWindow.reset();
    m_fixture.tearDown();
    m_records.clear();
    m_printArgs.clear();
}

void tst_ProjWidgetExcel::makeRibbon()
{
    m_ribbon = makeWorkspaceRibbon();
}

// Makes the object under test and returns a pointer that m_excel still owns; it ends with the next
// call or cleanup(). An existing ribbon is reused, so a case that wants a second, fresh set of
// pages resets m_ribbon first. On a repeated call the new object is built before the assignment
// destroys the old one, unless the case has reset m_excel itself.
YDKProjWidgetExcel *tst_ProjWidgetExcel::makeExcel(bool editable)
{
    if (!m_ribbon)
        makeRibbon();
    m_excel = std::make_unique<YDKProjWidgetExcel>(
        m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), m_ribbon.get(), editable, nullptr);
    return m_excel.get();
}

// Copies a template's document and configuration into the project's edit folder under the table's
// id. The result is the path of the new file, or an empty string when it could not be written.
QString tst_ProjWidgetExcel::writeTable(const QString &id, const QString &templateId)
{
    QByteArray document, config;
    readTableFile(kTemplates + QLatin1Char('/') + templateId + QStringLiteral(".ydk"), document, config);
    return writeTableFile(document, config, edited(id)) ? edited(id) : QString();
}

// Writes a table from a template, opens it as a tab and makes that tab current; null means that
// opening failed. The relations are taken by value because openTable() wants a pointer to a list
// it may use, and an empty list is passed as null.
QAxWidget *tst_ProjWidgetExcel::openCurrent(const QString &id, QStringList relations, const QString &templateId)
{
    // The tab count before opening is the index of the new tab, as tabs are added at the end: with
    // one tab open, the new one is at index 1.
    const int before = m_container->getTabInfoList().size();
    if (m_container->openTable(writeTable(id, templateId), id, relations.isEmpty() ? nullptr : &relations) < 0)
        return nullptr;
    m_container->setCurrentIndex(before);
    // Opening lists the table's attachments; the cases look only at what follows.
    m_double.document().clearCalls();
    return m_container->getCurrentOcx();
}

// Puts a text into column 2, row 2 of the first sheet and marks the tab that holds this control as
// modified. Writing through the control stands for a change without the edit flag in
// nestPrintWritesOnlyWhatChanged(), so the flag is set here by hand.
void tst_ProjWidgetExcel::editCell(QAxWidget *ocx, const QString &text)
{
    ocx->dynamicCall("SetCellString(int,int,int,QString)", 2, 2, 0, text);
    const int index = m_container->getTabInfoList().size() - 1;
    for (int i = 0; i <= index; ++i) {
        if (m_container->getTabInfoList().at(i).ocx == ocx)
            m_container->getTabInfoList()[i].modified = true;
    }
}

// Puts a table into the service double's store for project p1, with the id serving as its name
// too. Nothing is written to the edit folder.
void tst_ProjWidgetExcel::addStoreTable(const QString &id, const QString &relations)
{
    DocumentStore::Table table;
    table.id = id;
    table.projectId = QStringLiteral("p1");
    table.name = id;
    table.file = "stored";
    table.userRelations = relations;
    m_store->addTable(table);
}

// Adds a table item both to the tree, which owns it, and to the page's map, which makeExcel()
// hands to the object under test. Without a parent it becomes a top-level item.
QTreeWidgetItem *tst_ProjWidgetExcel::addTableItem(const QString &id, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *item = makeItem(id, id, QString(), 1, QStringLiteral("tpl-5"), true);
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    m_page->treeItems().insert(id, item);
    return item;
}

// Checks the page as built: groups, order, icons, button styles and the export menu, then that all
// actions start disabled, and last that the object survives the loss of its ribbon.
void tst_ProjWidgetExcel::tablePage()
{
    YDKProjWidgetExcel *excel = makeExcel();
    ribbon::RibbonPage *page = m_ribbon->page(2);
    QCOMPARE(page->groupCount(), 2);
    ribbon::RibbonGroup *group = page->group(0);
    QCOMPARE(groupTexts(group),
        QStringList({QStringLiteral("快速打印"), QStringLiteral("打印预览"), QStringLiteral("套打"),
            QStringLiteral("|"), QStringLiteral("导入"), QStringLiteral("导出")}));
    // The picture names run crosswise: the import action carries export.png and the export action
    // import.png. The third check makes sure that the comparison can tell the two pictures apart,
    // without which the first two would prove little.
    QVERIFY(sameIcon(excel->importAction()->icon(), QStringLiteral(":/res/Images/export.png")));
    QVERIFY(sameIcon(excel->exportAction()->icon(), QStringLiteral(":/res/Images/import.png")));
    QVERIFY(!sameIcon(excel->importAction()->icon(), QStringLiteral(":/res/Images/import.png")));
    for (QAction *a : {excel->quickPrintAction(), excel->previewAction(), excel->nestPrintAction(),
             excel->importAction(), excel->exportAction()}) {
        auto *button = qobject_cast<QToolButton *>(group->widgetForAction(a));
        QVERIFY2(button, qPrintable(a->text()));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    QCOMPARE(qobject_cast<QToolButton *>(group->widgetForAction(excel->exportAction()))->popupMode(),
        QToolButton::InstantPopup);

    QMenu *menu = excel->exportMenu();
    QCOMPARE(menu->width(), 130);
    QCOMPARE(menu->minimumWidth(), 130);
    QCOMPARE(menu->actions().size(), 3);
    // The first menu entry is a caption in the form of a widget action, so the formats start at
    // index 1. Their object names, excel and pdf, are checked apart from the visible texts.
    auto *caption = qobject_cast<QWidgetAction *>(menu->actions().at(0));
    QVERIFY(caption);
    auto *label = qobject_cast<QLabel *>(caption->defaultWidget());
    QCOMPARE(label->text(), QStringLiteral("导出格式"));
    QCOMPARE(label->height(), 24);
    QCOMPARE(menu->actions().at(1)->objectName(), QStringLiteral("excel"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Excel"));
    QCOMPARE(menu->actions().at(2)->objectName(), QStringLiteral("pdf"));
    QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("PDF"));

    QCOMPARE(groupTexts(page->group(1)), QStringList({QStringLiteral("分项汇总"), QStringLiteral("资料目录")}));

    // The start page's print group shows the same preview action and its own print action.
    ribbon::RibbonGroup *start = m_ribbon->page(0)->group(4);
    QCOMPARE(groupTexts(start), QStringList({QStringLiteral("打印")}));
    auto *previewButton = qobject_cast<QToolButton *>(start->widgetForAction(excel->previewAction()));
    QVERIFY(previewButton);
    // The same preview action has its text beside the icon here and under it on the table page:
    // the style belongs to the button in each group, not to the action.
    QCOMPARE(previewButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(qobject_cast<QToolButton *>(start->widgetForAction(excel->startPrintAction()))->toolButtonStyle(),
        Qt::ToolButtonTextBesideIcon);

    // Nothing is selected and no tab is open yet, so each of the eight actions has to start
    // disabled.
    for (QAction *a :
        {excel->quickPrintAction(), excel->previewAction(), excel->nestPrintAction(), excel->importAction(),
            excel->exportAction(), excel->summaryAction(), excel->catalogueAction(), excel->startPrintAction()})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));

    QSignalSpy shown(m_mainWindow.get(), &FakeMainWindow::showProjWnd);
    bool accept = true;
    emit page->activating(accept);
    QCOMPARE(shown.count(), 1);

    // The workspace clears the groups first: the object then lets go of its actions.
    m_ribbon.reset();
    // With the ribbon gone the accessor gives null. The two calls after it have no result to
    // check; they have to get by without the actions and not crash.
    QVERIFY(!excel->quickPrintAction());
    excel->setPrintActionsEnabled(true);
    excel->onCurrentItemChanged(nullptr, nullptr);
}

void tst_ProjWidgetExcel::enablingFromTree_data()
{
    QTest::addColumn<QStringList>("chain"); // tag:treeType from the top down to the current item
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("summaryText");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("catalogue");

    const QString sub = QStringLiteral("分项汇总"), div = QStringLiteral("分部汇总");
    // Under an F item the caption is 分部汇总, and the button is on when the current item lies two
    // levels below it. Items of type 3 do not count: F:1, :1, :3, :1 is three levels deep, less
    // one user folder, which leaves two.
    QTest::newRow("F two levels up") << QStringList {"F:1", ":1", ":1"} << true << div << true << false;
    QTest::newRow("F two levels up past a user folder")
        << QStringList {"F:1", ":1", ":3", ":1"} << true << div << true << false;
    QTest::newRow("F three levels up counting a user folder")
        << QStringList {"F:1", ":3", ":1", ":1"} << true << div << true << false;
    QTest::newRow("F one level up") << QStringList {"F:1", ":1"} << true << div << false << false;
    // G changes the caption just as F does, but the same depth of two leaves the button off.
    QTest::newRow("G two levels up") << QStringList {"G:1", ":1", ":1"} << true << div << false << false;
    // Under JYP_GB, in either case of letters, both buttons need an item with a template at depth
    // three or four. The rows for depths two and five mark the limits on both sides.
    QTest::newRow("lot three under JYP_GB")
        << QStringList {"JYP_GB:1", ":1", ":1", ":1"} << true << sub << true << true;
    QTest::newRow("lot four under jyp_gb")
        << QStringList {"jyp_gb:1", ":1", ":1", ":1", ":1"} << true << sub << true << true;
    QTest::newRow("lot two under JYP_GB") << QStringList {"JYP_GB:1", ":1", ":1"} << true << sub << false << false;
    QTest::newRow("lot five under JYP_GB")
        << QStringList {"JYP_GB:1", ":1", ":1", ":1", ":1", ":1"} << true << sub << false << false;
    // The same chain as lot three, but without a template id on the last item, which is enough to
    // keep both buttons off.
    QTest::newRow("folder three under JYP_GB")
        << QStringList {"JYP_GB:1", ":1", ":1", ":1"} << false << sub << false << false;
    QTest::newRow("JYP_GB itself") << QStringList {"JYP_GB:1"} << true << sub << false << false;
    // Under these two tags only the catalogue is offered. The row for Jyp_Db has no template, so
    // the template rule of JYP_GB does not apply there.
    QTest::newRow("under YBGCYSJL") << QStringList {"YBGCYSJL:1", ":1"} << true << sub << false << true;
    QTest::newRow("under Jyp_Db") << QStringList {"Jyp_Db:1", ":1", ":1"} << false << sub << false << true;
    QTest::newRow("nothing special") << QStringList {":1", ":1"} << true << sub << false << false;
}

void tst_ProjWidgetExcel::enablingFromTree()
{
    QFETCH(QStringList, chain);
    QFETCH(bool, withTemplate);
    YDKProjWidgetExcel *excel = makeExcel();
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *current = nullptr;
    for (int i = 0; i < chain.size(); ++i) {
        // Splits an entry into tag and tree type: "F:1" gives F and 1, ":3" an empty tag and 3.
        const QStringList parts = chain.at(i).split(QLatin1Char(':'));
        const bool last = i == chain.size() - 1;
        // Only the last item of the chain can carry a template id; its ancestors have none, so a
        // result cannot come from them.
        current = makeItem(QStringLiteral("n%1").arg(i), QStringLiteral("节点%1").arg(i), parts.at(0),
            parts.at(1).toInt(), last && withTemplate ? QStringLiteral("tpl") : QString());
        if (parent)
            parent->addChild(current);
        else
            m_tree->addTopLevelItem(current);
        parent = current;
    }
    // Selecting the item is all the case does: the object follows the tree's own signal, and the
    // captions and states are read straight afterwards.
    m_tree->setCurrentItem(current);
    QTEST(excel->summaryAction()->text(), "summaryText");
    QTEST(excel->summaryAction()->isEnabled(), "summary");
    QTEST(excel->catalogueAction()->isEnabled(), "catalogue");
}

void tst_ProjWidgetExcel::readOnlyAndRelabelBack()
{
    // An F item relabels; moving on to a lot table gives the sub-item caption back.
    YDKProjWidgetExcel *excel = makeExcel();
    QTreeWidgetItem *f = makeItem(QStringLiteral("f"), QStringLiteral("F"), QStringLiteral("F"));
    QTreeWidgetItem *gb = makeItem(QStringLiteral("gb"), QStringLiteral("GB"), QStringLiteral("JYP_GB"));
    m_tree->addTopLevelItems({f, gb});
    QTreeWidgetItem *underF = makeItem(QStringLiteral("a"), QStringLiteral("a"));
    f->addChild(underF);
    // This item lies two levels below F and has a template, the position at which the division
    // summary is on.
    underF->addChild(makeItem(QStringLiteral("b"), QStringLiteral("b"), QString(), 1, QStringLiteral("t")));
    QTreeWidgetItem *lot = gb;
    // Builds three levels below JYP_GB, with the template id only on the third, so that lot ends
    // as an item for which both buttons are on.
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *next = makeItem(
            QStringLiteral("l%1").arg(i), QStringLiteral("l"), QString(), 1, i == 2 ? QStringLiteral("t") : QString());
        lot->addChild(next);
        lot = next;
    }
    m_tree->setCurrentItem(underF->child(0));
    QCOMPARE(excel->summaryAction()->text(), QStringLiteral("分部汇总"));
    QVERIFY(excel->summaryAction()->isEnabled());
    m_tree->setCurrentItem(lot);
    QCOMPARE(excel->summaryAction()->text(), QStringLiteral("分项汇总"));
    QVERIFY(excel->summaryAction()->isEnabled());
    QVERIFY(excel->catalogueAction()->isEnabled());
    // Called directly with no current item, as when a selection is cleared: both buttons go off
    // whatever the previous item was.
    excel->onCurrentItemChanged(nullptr, lot);
    QVERIFY(!excel->summaryAction()->isEnabled());
    QVERIFY(!excel->catalogueAction()->isEnabled());

    // A read-only window enables neither, and its print actions stay off.
    m_ribbon.reset();
    m_excel.reset();
    excel = makeExcel(false);
    // The lot is still the tree's current item, and selecting it again would send no signal.
    // Clearing the selection first makes the next line a real change that the new object hears.
    m_tree->setCurrentItem(nullptr);
    m_tree->setCurrentItem(lot);
    QVERIFY(!excel->summaryAction()->isEnabled());
    QVERIFY(!excel->catalogueAction()->isEnabled());
    // In a read-only window the request to enable printing is ignored, while export, which changes
    // nothing in the project, can still be enabled.
    excel->setPrintActionsEnabled(true);
    QVERIFY(!excel->quickPrintAction()->isEnabled());
    excel->setExportEnabled(true);
    QVERIFY(excel->exportAction()->isEnabled());
}

// Covers quick print without a tab, with a table that has related tables, with the panel closing
// itself, and on the preview tab of an imported file.
void tst_ProjWidgetExcel::quickPrint()
{
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    for (QAction *a :
        {excel->quickPrintAction(), excel->previewAction(), excel->startPrintAction(), excel->nestPrintAction()})
        QVERIFY(a->isEnabled());

    // No tab: the four print actions go off, nothing opens.
    Modal modal = runModal([&] { excel->startPrintAction()->trigger(); });
    QVERIFY(!modal.seen);
    // The click is recorded although there was nothing to print, so the record is made before the
    // tab is looked for or regardless of the result.
    QCOMPARE(m_records, QStringList {QStringLiteral("快速打印")});
    for (QAction *a :
        {excel->quickPrintAction(), excel->previewAction(), excel->startPrintAction(), excel->nestPrintAction()})
        QVERIFY(!a->isEnabled());

    QAxWidget *ocx = openCurrent(QStringLiteral("t1"), {QStringLiteral("t1"), QStringLiteral("t2")});
    QVERIFY(ocx);
    // Called directly, since the attempt without a tab has switched the actions off and nothing
    // has enabled them again.
    modal = runModal([&] { excel->printCurPage(); });
    QVERIFY(modal.seen);
    QCOMPARE(modal.title, QStringLiteral("打印设置"));
    QVERIFY(modal.tool);
    QCOMPARE(modal.content, QStringLiteral("FakePanel"));
    QCOMPARE(m_printArgs.size(), 1);
    const QVariantList args = m_printArgs.at(0);
    QCOMPARE(args.at(1).toString(), edited(QStringLiteral("t1")));
    QCOMPARE(args.at(2).toString(), m_project->cachePath());
    QCOMPARE(args.at(3).value<QAxWidget *>(), ocx);
    // The related ids reach the print window as full paths in the edit folder, in the order given:
    // t1 and t2 become the files of both tables.
    QCOMPARE(args.at(4).toStringList(), QStringList({edited(QStringLiteral("t1")), edited(QStringLiteral("t2"))}));

    // The panel's own close ends the frame.
    modal = runModal(
        [&] { excel->printCurPage(); }, [](QWidget *frame) { emit frame->findChild<FakePanel *>()->closeWidget(); });
    QVERIFY(modal.seen);

    // An imported file's preview tab prints nothing.
    m_container->getTabInfoList()[0].isAttachmentPreview = true;
    m_printArgs.clear();
    // Holds one answer for each of the two calls that follow, as both quick print and preview
    // refuse the tab with a box of their own.
    YDKMessageBoxScript script({1024, 1024});
    excel->printCurPage();
    excel->printPreview();
    QCOMPARE(script.texts(), QStringList({QStringLiteral("导入文件不能打印！"), QStringLiteral("导入文件不能打印！")}));
    QVERIFY(!script.shown().at(0).cancelVisible);
    QVERIFY(m_printArgs.isEmpty());
}

void tst_ProjWidgetExcel::nestPrint()
{
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    // Without a tab no window opens and the action goes off, yet the click still leaves its
    // record. The list therefore holds two entries at the end, one for each attempt.
    Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); });
    QVERIFY(!modal.seen);
    QVERIFY(!excel->nestPrintAction()->isEnabled());
    QCOMPARE(m_records, QStringList {QStringLiteral("套打")});

    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    // Becomes null when the frame is destroyed. The check after the modal run thus shows that
    // Cancel ends the window for good and does not merely hide it.
    QPointer<QWidget> frame;
    modal = runModal([&] { excel->doNestPrint(); },
        [&frame](QWidget *f) {
            frame = f;
            f->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    QVERIFY(modal.seen);
    QCOMPARE(modal.title, QStringLiteral("套打"));
    QCOMPARE(modal.size, QSize(1020, 1000));
    const int desktop = QGuiApplication::primaryScreen()->virtualGeometry().width();
    // The window is 1020 wide and its left edge lies 1270 from the right end of the desktop, which
    // leaves 250 free beside it. On a desktop 1920 wide it starts at 650 and ends at 1670.
    QCOMPARE(modal.pos, QPoint(desktop - 1270, 10));
    QVERIFY(modal.tool);
    QVERIFY(!frame);
    QCOMPARE(m_printArgs.size(), 1);
    QCOMPARE(m_printArgs.at(0).at(1).toString(), edited(QStringLiteral("t1")));
    QCOMPARE(m_printArgs.at(0).at(2).value<QAxWidget *>(), ocx);
    QVERIFY(m_printArgs.at(0).at(3).toBool());
    QCOMPARE(m_records, QStringList({QStringLiteral("套打"), QStringLiteral("套打")}));
}

void tst_ProjWidgetExcel::preview_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<int>("width");
    QTest::newRow("portrait") << 0 << 900;
    QTest::newRow("landscape") << 1 << 1230;
}

void tst_ProjWidgetExcel::preview()
{
    QFETCH(int, orient);
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    Modal modal = runModal([&] { excel->printPreview(); });
    QVERIFY(!modal.seen);
    QVERIFY(!excel->previewAction()->isEnabled());

    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    // The width of the frame follows the orientation set in the control: 0 gives 900 and 1 gives
    // 1230, as listed in the data.
    ocx->dynamicCall("PrintSetOrient(int)", orient);
    // Makes sure that no active window is about when the height is expected to come from the
    // screen.
    QVERIFY(!QApplication::activeWindow());
    modal = runModal([&] { excel->printPreview(); });
    QVERIFY(modal.seen);
    QCOMPARE(modal.title, QStringLiteral("打印预览"));
    QTEST(modal.size.width(), "width");
    // The frame starts 20 below the top and is 40 lower than the available height, which leaves 20
    // free at the bottom as well.
    QCOMPARE(modal.size.height(), QGuiApplication::primaryScreen()->availableGeometry().height() - 40);
    QCOMPARE(modal.pos, QPoint(20, 20));
    QCOMPARE(m_printArgs.size(), 1);
    QCOMPARE(m_printArgs.at(0).at(2).toString(), m_project->cachePath());
    // Unlike quick print and 套打, a preview leaves no edit record.
    QVERIFY(m_records.isEmpty());

    // Inside a project window the window's height counts.
    QWidget window;
    window.resize(800, 700);
    m_excel.reset();
    m_ribbon.reset();
    makeRibbon();
    m_excel = std::make_unique<YDKProjWidgetExcel>(
        m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), m_ribbon.get(), true, &window);
    modal = runModal([&] { m_excel->printPreview(); });
    // The window is 700 high, and less the same 40 this gives 660.
    QCOMPARE(modal.size.height(), 660);
    // The object was given the address of the local window, so it is released while that window
    // still exists and not left for cleanup().
    m_excel.reset();
}

void tst_ProjWidgetExcel::realPrintWindows()
{
    // Puts the program's own dialogs in place of the fakes that init() set; the class name of each
    // frame's content then shows which dialog was made.
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    openCurrent(QStringLiteral("t1"));
    QCOMPARE(runModal([&] { excel->printCurPage(); }).content, QStringLiteral("YDKPrintDlg"));
    QCOMPARE(runModal([&] { excel->printPreview(); }).content, QStringLiteral("YDKPrintPreviewDlg"));
    QPointer<QWidget> frame;
    const Modal nest = runModal([&] { excel->doNestPrint(); },
        [&frame](QWidget *f) {
            frame = f;
            f->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    QCOMPARE(nest.content, QStringLiteral("YDKNestPrintDlg"));
    QVERIFY(!frame);
}

// 打印预览 clicked while a value is being typed into a cell (no Return): the page shows the
// value, and the cell holds it afterwards.
void tst_ProjWidgetExcel::previewWhileTypingShowsTheValue()
{
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    // As the tree enables it when a table is chosen.
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    QVERIFY(ocx);
    m_container->resize(1200, 900);
    // Mouse and key events need a visible view with laid-out cells, so the container is shown and
    // waited for before any cell is looked up.
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get(), 10000));
    auto *cell = static_cast<CellControl *>(ocx->controlObject());
    auto *view = qobject_cast<CellView *>(cell->view());
    QVERIFY(view);
    // The first empty cell of the form a user may type into.
    QPoint at;
    const CellSheet &s = cell->workbook().sheets[0];
    // Goes row by row and stops at the first hit. Cells count from 1, so a found position differs
    // from the null point (0,0), which can therefore stand for "not found yet".
    for (int r = 1; r <= s.rows && at.isNull(); ++r) {
        for (int c = 1; c <= s.cols && at.isNull(); ++c) {
            // The cell has to be empty, outside merged blocks, visible in the view and of input
            // type 0, so that typing into it works and its text is known beforehand.
            if (s.cell(c, r).text.isEmpty() && s.mergeAt(c, r) < 0 && !view->cellRect(c, r).isEmpty()
                && ocx->dynamicCall("GetCellInput(int, int, int)", c, r, 0).toInt() == 0)
                at = QPoint(c, r);
        }
    }
    QVERIFY(!at.isNull());
    // The preview's first page, and what its table holds at the cell.
    auto previewed = [&](QString *inCell) {
        // Stays a null image if the preview made no page, which the caller checks. The frame is
        // closed in either case, so the modal run comes to an end.
        QImage page;
        runModal([&] { excel->previewAction()->trigger(); },
            [&](QWidget *frame) {
                auto *preview = frame->findChild<YDKPrintPreviewDlg *>();
                if (preview && !preview->paperWidgets().isEmpty()
                    && !preview->paperWidgets().first()->pages().isEmpty()) {
                    page = preview->paperWidgets().first()->pages().first();
                    *inCell = preview->previewControl()
                                  ->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0)
                                  .toString();
                }
                frame->close();
            });
        return page;
    };
    QVERIFY(excel->previewAction()->isEnabled());
    QString before;
    // The reference picture, taken while the cell is still empty. Without it the case could not
    // tell that the typed value changed the page.
    const QImage untyped = previewed(&before);
    QVERIFY(!untyped.isNull());
    QCOMPARE(before, QString());

    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(at.x(), at.y()).center());
    // The first key opens the cell's editor and is already in it; the others go to the editor
    // itself, so 4 and 711 make 4711.
    QTest::keyClicks(view, QStringLiteral("4"));
    QVERIFY(view->editor()->isVisible());
    QTest::keyClicks(view->editor(), QStringLiteral("711"));
    // Confirms that the value is still only being typed when the preview is asked for.
    QVERIFY(cell->editorOpen());
    YDKMessageBoxScript quiet;
    QString typing;
    const QImage typed = previewed(&typing);
    QCOMPARE(typing, QStringLiteral("4711"));
    // Images of different size compare as unequal, so the sizes are checked first. Only then does
    // the inequality below speak for a changed content.
    QVERIFY(!typed.isNull() && typed.size() == untyped.size());
    QVERIFY(typed != untyped);
    QCOMPARE(quiet.texts(), QStringList());
    // The preview has closed the editor and taken its text over into the cell, which the next line
    // reads.
    QVERIFY(!cell->editorOpen());
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("4711"));
}

void tst_ProjWidgetExcel::nestPrintShowsTheTypedValue_data()
{
    QTest::addColumn<bool>("withReturn");
    QTest::newRow("still typing") << false;
    QTest::newRow("confirmed with Return") << true;
}

// 套打 opened after a reading of a lot was typed over (confirmed or still in the cell's editor):
// the window's copy holds the new value, and so does the paper once that cell is marked and
// printed; the reading the file held before is nowhere.
void tst_ProjWidgetExcel::nestPrintShowsTheTypedValue()
{
    QFETCH(bool, withReturn);
    registerWindowMakers();
    QTemporaryDir pdfs;
    QVERIFY(pdfs.isValid());
    // The folder is a setting of the control class, not of one control, so it has to be cleared
    // again once the window is gone.
    CellControl::setPrintPdfFolder(pdfs.path());
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("lot1"), {}, QStringLiteral("demo-tpl-01"));
    QVERIFY(ocx);
    // The first reading of the measured rows, written to the table's file as a save leaves it.
    const QPoint at(7, 10);
    ocx->dynamicCall("SetCellString(int,int,int,QString)", at.x(), at.y(), 0, QStringLiteral("1.01"));
    // Saving puts 1.01 into the file. If the print window read an outdated file, this is the value
    // that would turn up in its copy.
    QCOMPARE(m_container->saveTab(m_container->getCurrentIndex(), false), 1);
    m_container->resize(1400, 1000);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get(), 10000));
    auto *cell = static_cast<CellControl *>(ocx->controlObject());
    auto *view = qobject_cast<CellView *>(cell->view());
    QVERIFY(view);
    QVERIFY(!view->cellRect(at.x(), at.y()).isEmpty());

    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(at.x(), at.y()).center());
    QTest::keyClicks(view, QStringLiteral("1"));
    QVERIFY(view->editor()->isVisible());
    // The first key opened the editor with 1 in it, so these keys complete 1.04.
    QTest::keyClicks(view->editor(), QStringLiteral(".04"));
    if (withReturn) {
        QTest::keyClick(view->editor(), Qt::Key_Return);
        QCOMPARE(
            ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("1.04"));
    }
    // Return closes the editor and any other key leaves it open, which is what sets the two data
    // rows apart at the moment 套打 is triggered.
    QCOMPARE(cell->editorOpen(), !withReturn);

    YDKMessageBoxScript boxes;
    QString copied;
    bool marked = false;
    const Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); },
        [&](QWidget *frame) {
            auto *nest = frame->findChild<YDKNestPrintDlg *>();
            // Without a dialog or its control the frame is closed at once; the checks after the
            // run then fail, where otherwise the modal loop would go on.
            if (!nest || !nest->nestControl()) {
                frame->close();
                return;
            }
            copied = nest->nestControl()->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString();
            auto *copyView
                = qobject_cast<CellView *>(static_cast<CellControl *>(nest->nestControl()->controlObject())->view());
            if (copyView && QTest::qWaitForWindowExposed(frame, 10000)) {
                // A double click in the copy marks the cell for printing. The list of marks has to
                // hold just this one, as the paper is later checked for a single word.
                QTest::mouseDClick(copyView, Qt::LeftButton, {}, copyView->cellRect(at.x(), at.y()).center());
                marked = nest->markedCells() == QList<QPair<int, int>>({qMakePair(at.x(), at.y())});
                QTest::mouseClick(nest->okButton(), Qt::LeftButton);
            }
            nest->cancelButton()->click();
        });
    // Cleared before the results are checked, because a failing check returns from the function at
    // once and would skip it.
    CellControl::setPrintPdfFolder(QString());
    QVERIFY(modal.seen);
    QCOMPARE(modal.content, QStringLiteral("YDKNestPrintDlg"));
    QCOMPARE(copied, QStringLiteral("1.04"));
    QVERIFY(marked);
    const QStringList printed = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(printed.size(), 1);
    QProcess text;
    // The dash sends the text to standard output. The case depends on pdftotext being installed on
    // the machine.
    text.start(QStringLiteral("pdftotext"), {QDir(pdfs.path()).filePath(printed.first()), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000) && text.exitCode() == 0);
    // Split at white space, the whole paper has to give one word, 1.04. This shows at once that
    // the new value is printed and that neither the old reading nor an unmarked cell is.
    QCOMPARE(QString::fromUtf8(text.readAllStandardOutput())
                 .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
        QStringList {QStringLiteral("1.04")});
    // The tab shows the value it showed, and its file holds it too.
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("1.04"));
    QVERIFY(!m_container->getCurrentTabInfo().modified);
}

// 套打 on a tab whose edits cannot be written: the box says so and no window offers the file's
// older values for printing; the tab keeps its edits.
void tst_ProjWidgetExcel::nestPrintOfATableThatCannotBeSaved()
{
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("lot1"), {}, QStringLiteral("demo-tpl-01"));
    QVERIFY(ocx);
    // Sets the modified flag as well, so 套打 has something to save and runs into the failure
    // prepared below.
    editCell(ocx, QStringLiteral("1.04"));
    QByteArray before, config;
    QVERIFY(readTableFile(edited(QStringLiteral("lot1")), before, config));
    // From here saving in this control fails, until the last line of the case sets the value back
    // to 0, before cleanup() closes the tab.
    static_cast<CellControl *>(ocx->controlObject())->setFailingSaves(-1);
    YDKMessageBoxScript boxes;
    const Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); });
    QVERIFY(!modal.seen);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("表格保存失败")});
    QByteArray after;
    QVERIFY(readTableFile(edited(QStringLiteral("lot1")), after, config));
    // The failed attempt must not touch the file. The two lines after this one check the other
    // half: the tab is still modified and still holds 1.04.
    QCOMPARE(after, before);
    QVERIFY(m_container->getCurrentTabInfo().modified);
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("1.04"));
    static_cast<CellControl *>(ocx->controlObject())->setFailingSaves(0);
}

void tst_ProjWidgetExcel::nestPrintWritesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("obstacle");
    const QList<QPair<const char *, int>> obstacles {{"working folder", EditFolderObstacle::None},
        {"Edit folder read-only", EditFolderObstacle::ReadOnly},
        {"table file's disk full", EditFolderObstacle::DiskFull}};
    for (const auto &obstacle : obstacles) {
        // Three kinds of change with three states of the folder make nine rows, with names such as
        // "typed, Edit folder read-only". The last kind alters a cell but leaves the tab's flag
        // alone, so a decision based on the flag only would miss it.
        for (const char *change : {"unchanged", "typed", "changed without the edit flag"})
            QTest::addRow("%s, %s", change, obstacle.first) << change << obstacle.second;
    }
}

// 套打 writes the tab only when its file does not hold it, so a table unchanged since its last
// save is neither written nor sent (and prints from a folder it cannot write); a changed one is
// saved and sent by the next upload pass, or, when the save fails, neither printed nor sent.
void tst_ProjWidgetExcel::nestPrintWritesOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(int, obstacle);
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    QVERIFY(ocx);
    // The table as its last save left it (the fill at opening writes into a new table), and
    // that save uploaded.
    QCOMPARE(m_container->saveTab(m_container->getCurrentIndex(), false), 1);
    // The save has left a copy in the cache folder. Removing it stands for the finished upload,
    // and a copy found there later must come from 套打 itself.
    QVERIFY(QFile::remove(cached(QStringLiteral("t1"))));
    if (change == "typed")
        editCell(ocx, QStringLiteral("套打前"));
    else if (change != "unchanged")
        ocx->dynamicCall("SetCellString(int,int,int,QString)", 2, 2, 0, QStringLiteral("套打前"));
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Set up only now, since the save above still needs a folder it can write to.
    EditFolderObstacle blocked(EditFolderObstacle::Kind(obstacle), m_project->editPath(), m_project->cachePath());
    if (!blocked.isSet())
        QSKIP("an unwritable Edit folder needs mount rights");
    const QByteArray before = contents(edited(QStringLiteral("t1")));
    const QDateTime written = QFileInfo(edited(QStringLiteral("t1"))).lastModified();
    const bool changed = change != "unchanged";
    // Only a changed table has to be written, so only then does the obstacle matter: "typed" on a
    // full disk fails, while "unchanged" on the same disk still opens the window.
    const bool fails = changed && obstacle != EditFolderObstacle::None;
    m_double.document().clearCalls();
    YDKMessageBoxScript boxes;
    const Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); },
        [](QWidget *f) {
            if (auto *cancel = f->findChild<QPushButton *>(QStringLiteral("CancelButton")))
                cancel->click();
            else
                f->close();
        });
    QCOMPARE(modal.seen, !fails);
    QCOMPARE(boxes.texts().size(), fails ? 1 : 0);
    if (!changed) {
        QCOMPARE(contents(edited(QStringLiteral("t1"))), before);
        // Equal bytes alone would not rule out a rewrite with the same content; the unchanged time
        // of the file does.
        QCOMPARE(QFileInfo(edited(QStringLiteral("t1"))).lastModified(), written);
    } else if (!fails) {
        QByteArray document, config;
        QVERIFY(readTableFile(edited(QStringLiteral("t1")), document, config));
        CellWorkbook book;
        QVERIFY(CellDocument::load(document, &book));
        QCOMPARE(book.sheets[0].cell(2, 2).text, QStringLiteral("套打前"));
    }
    // The cached copy is what queues a table for upload, so it may exist only after a change that
    // was saved.
    QCOMPARE(QFile::exists(cached(QStringLiteral("t1"))), changed && !fails);
    // Runs one real upload pass against the service double and waits for its end. The calls were
    // cleared before printing, so the saves counted below stem from this case's 套打: one for a
    // saved change and none otherwise.
    YDKSynchronousExcelThread thread(m_project.get());
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 10000);
    int sent = 0;
    for (const DocumentCall &call : m_double.document().calls())
        sent += call.request.target.contains("table/saveTable") ? 1 : 0;
    QCOMPARE(sent, changed && !fails ? 1 : 0);
}

namespace {

// What a copy must keep for its print to be the tab's, named where it differs: each sheet's size,
// row heights and column widths, lines, merged blocks, cells (values, fonts, fills, alignment,
// pictures) and floating pictures, and the fonts and pictures the cells name.
QStringList printedDifferences(const CellWorkbook &tab, const CellWorkbook &copy)
{
    QStringList out;
    if (tab.fonts != copy.fonts || tab.defaultFont != copy.defaultFont || tab.defaultFontSize != copy.defaultFontSize)
        out << QStringLiteral("fonts");
    if (tab.pictures != copy.pictures)
        out << QStringLiteral("pictures");
    // Returns at once, because the loop below uses the same index for the sheets of both
    // workbooks.
    if (tab.sheets.size() != copy.sheets.size())
        return out << QStringLiteral("sheets %1 for %2").arg(copy.sheets.size()).arg(tab.sheets.size());
    // The order in which merged blocks are listed does not affect the print, so both lists are
    // sorted by their corners before they are compared.
    auto sorted = [](QVector<CellRange> blocks) {
        std::sort(blocks.begin(), blocks.end(), [](const CellRange &a, const CellRange &b) {
            return std::tie(a.r1, a.c1, a.r2, a.c2) < std::tie(b.r1, b.c1, b.r2, b.c2);
        });
        return blocks;
    };
    for (int k = 0; k < tab.sheets.size(); ++k) {
        const CellSheet &a = tab.sheets.at(k), &b = copy.sheets.at(k);
        const QString sheet = QStringLiteral("sheet %1: ").arg(k);
        // With different sizes the rest of the sheet is skipped: the cell loop runs to the limits
        // of the first sheet and could leave the second.
        if (a.rows != b.rows || a.cols != b.cols) {
            out << sheet + QStringLiteral("size");
            continue;
        }
        if (a.rowHeights != b.rowHeights || a.colWidths != b.colWidths)
            out << sheet + QStringLiteral("row heights or column widths");
        if (sorted(a.merges) != sorted(b.merges))
            out << sheet + QStringLiteral("%1 merged blocks for %2").arg(b.merges.size()).arg(a.merges.size());
        if (a.vEdges != b.vEdges || a.hEdges != b.hEdges)
            out << sheet + QStringLiteral("lines");
        if (a.floats != b.floats)
            out << sheet + QStringLiteral("floating pictures");
        int cells = 0;
        for (int r = 1; r <= a.rows; ++r) {
            for (int c = 1; c <= a.cols; ++c) {
                // The counter goes up only when two cells differ, and only the first three are
                // named. Ten differing cells give three entries, which is enough to fail and keeps
                // the message short.
                if (a.cell(c, r) != b.cell(c, r) && ++cells <= 3)
                    out << sheet + QStringLiteral("cell (%1,%2)").arg(c).arg(r);
            }
        }
    }
    return out;
}

CellWorkbook documentOf(QAxWidget *control)
{
    // Goes through the control's own buffer, so the workbook shows what the control holds at this
    // moment, including values that are in no file.
    CellWorkbook book;
    CellDocument::load(control->dynamicCall("SaveToBuffer()").toByteArray(), &book);
    return book;
}

} // namespace

void tst_ProjWidgetExcel::nestPrintAfterFirstOpeningShowsItsFills_data()
{
    QTest::addColumn<QString>("templateId");
    // Pads the number to two digits, giving demo-tpl-01 to demo-tpl-09, one row for each template.
    for (int k = 1; k <= 9; ++k) {
        const QString id = QStringLiteral("demo-tpl-%1").arg(k, 2, 10, QLatin1Char('0'));
        QTest::newRow(qPrintable(id)) << id;
    }
}

// 套打 right after a table's first opening in a project with a name, an address and units: what
// the opening filled in is in the tab but not in the file, which 套打 does not write for an
// unchanged tab. The window's copy holds every value the tab shows, cell by cell, and all else
// of the tab that prints (merged blocks, lines, fonts, fills, sizes, pictures), the paper
// holds the filled values once their cells are marked, and the table is neither written nor
// queued for the service.
void tst_ProjWidgetExcel::nestPrintAfterFirstOpeningShowsItsFills()
{
    QFETCH(QString, templateId);
    // The details have to be set before the table is opened, because the opening fills its cells
    // from them.
    YDKProjectDetails details = m_project->projectData()->projectDetails();
    details.projectName = QStringLiteral("演示住宅楼");
    details.projectAddress = QStringLiteral("北京丰台");
    details.constructionCompany = QStringList {QStringLiteral("城建一公司")};
    details.supervisorCompany = QStringList {QStringLiteral("建工监理")};
    details.buildingCompany = QStringList {QStringLiteral("置业公司")};
    details.designCompany = QStringList {QStringLiteral("设计一院")};
    details.surveyCompany = QStringList {QStringLiteral("勘察二院")};
    m_project->projectData()->setProjectDetails(details);
    registerWindowMakers();
    QTemporaryDir pdfs;
    QVERIFY(pdfs.isValid());
    CellControl::setPrintPdfFolder(pdfs.path());
    // Clears the folder on each way out, including the early return of a failed check. It is
    // declared after the temporary folder, so it runs before that folder is removed.
    auto restore = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    const QString id = QStringLiteral("t");
    QVERIFY(
        !writeTemplateCopy(kTemplates + QLatin1Char('/') + templateId + QStringLiteral(".ydk"), edited(id)).isEmpty());
    QVERIFY(m_container->openTable(edited(id), id) >= 0);
    m_container->setCurrentIndex(m_container->getTabInfoList().size() - 1);
    QAxWidget *ocx = m_container->getCurrentOcx();
    QVERIFY(ocx);
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Taken after the opening. The comparison at the end therefore covers only what 套打 does to the
    // file.
    const QByteArray before = contents(edited(id));
    const QDateTime written = QFileInfo(edited(id)).lastModified();

    // The cells the opening filled: the tab shows a value the file does not hold.
    QByteArray document, config;
    QVERIFY(readTableFile(edited(id), document, config));
    CellWorkbook file;
    QVERIFY(CellDocument::load(document, &file));
    const int shownSheet = ocx->dynamicCall("GetCurSheet()").toInt();
    QList<QPoint> filled;
    QStringList filledValues;
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets && s < file.sheets.size(); ++s) {
        const int rows = ocx->dynamicCall("GetRows(int)", s).toInt();
        const int cols = ocx->dynamicCall("GetCols(int)", s).toInt();
        // The loops stop before the numbers that GetRows and GetCols give, whereas the rows and
        // cols of a CellSheet are themselves valid indices.
        for (int r = 1; r < rows; ++r) {
            for (int c = 1; c < cols; ++c) {
                const QString shown = ocx->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
                // The control may have cells beyond the sheet in the file. These count as not held
                // by the file, and the check also keeps the lookup within its limits.
                const bool inFile = c <= file.sheets[s].cols && r <= file.sheets[s].rows;
                if (shown.trimmed().isEmpty() || (inFile && file.sheets[s].cell(c, r).text == shown))
                    continue;
                // Only the sheet on show is collected, because the marking below names a cell by
                // column and row without a sheet.
                if (s == shownSheet) {
                    filled.append(QPoint(c, r));
                    filledValues.append(shown);
                }
            }
        }
    }
    // Guards the premise: if the opening had filled in nothing, the later comparisons would pass
    // without showing anything.
    QVERIFY2(filledValues.contains(details.projectName), qPrintable(filledValues.join(QLatin1Char('|'))));

    // The template's merged blocks and lines, which the copy must keep.
    const CellWorkbook tab = documentOf(ocx);
    // At least one merged block and one line of a style above 1 must exist, or a copy that lost
    // them would compare as equal.
    QVERIFY(std::any_of(
        tab.sheets.cbegin(), tab.sheets.cend(), [](const CellSheet &sheet) { return !sheet.merges.isEmpty(); }));
    QVERIFY(std::any_of(tab.sheets.cbegin(), tab.sheets.cend(), [](const CellSheet &sheet) {
        return std::any_of(
            sheet.hEdges.cbegin(), sheet.hEdges.cend(), [](const CellBorder &edge) { return edge.style > 1; });
    }));

    YDKMessageBoxScript boxes;
    QStringList differing, printedDiffering;
    // Counts the compared cells, so that loops which never ran cannot pass for a perfect copy.
    int compared = 0;
    const Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); },
        [&](QWidget *frame) {
            auto *nest = frame->findChild<YDKNestPrintDlg *>();
            if (!nest || !nest->nestControl()) {
                frame->close();
                return;
            }
            QAxWidget *copy = nest->nestControl();
            // A different number of sheets is noted as a difference of its own; the loops then
            // follow the sheets of the tab.
            if (copy->dynamicCall("GetTotalSheets()").toInt() != sheets)
                differing << QStringLiteral("sheets %1").arg(copy->dynamicCall("GetTotalSheets()").toInt());
            for (int s = 0; s < sheets; ++s) {
                const int rows = ocx->dynamicCall("GetRows(int)", s).toInt();
                const int cols = ocx->dynamicCall("GetCols(int)", s).toInt();
                for (int r = 1; r < rows; ++r) {
                    for (int c = 1; c < cols; ++c) {
                        const QString shown = ocx->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
                        const QString copied = copy->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
                        ++compared;
                        if (copied != shown)
                            differing << QStringLiteral("sheet %1 (%2,%3): %4 for %5")
                                             .arg(s)
                                             .arg(c)
                                             .arg(r)
                                             .arg(copied, shown);
                    }
                }
            }
            // Compares the rest of what prints against the workbook taken from the tab before the
            // window opened, while the copy still exists.
            printedDiffering = printedDifferences(tab, documentOf(copy));
            // Marks each filled cell through the dialog's own handler, then prints and closes. No
            // real mouse events are used, so nothing has to be visible on the screen.
            for (const QPoint &p : qAsConst(filled))
                nest->mouseLeftClick(p.x(), p.y());
            nest->okClick();
            nest->cancelButton()->click();
        });
    QVERIFY(modal.seen);
    QCOMPARE(modal.content, QStringLiteral("YDKNestPrintDlg"));
    QVERIFY(compared > 0);
    QCOMPARE(differing.mid(0, 10), QStringList());
    QVERIFY2(printedDiffering.isEmpty(), qPrintable(printedDiffering.mid(0, 10).join(QStringLiteral("; "))));

    // The paper: every filled value whole, whatever lines the cell breaks it into.
    const QStringList printed = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(printed.size(), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QDir(pdfs.path()).filePath(printed.first()), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000) && text.exitCode() == 0);
    const QRegularExpression space(QStringLiteral("\\s+"));
    // White space is taken out of the paper's text and, below, out of each value, so a name that
    // the cell breaks over two lines is still found as one piece.
    const QString paper = QString::fromUtf8(text.readAllStandardOutput()).remove(space);
    QStringList missing;
    for (const QString &value : qAsConst(filledValues)) {
        if (!paper.contains(QString(value).remove(space)))
            missing << value;
    }
    QCOMPARE(missing, QStringList());

    // Nothing written, nothing queued.
    QCOMPARE(contents(edited(id)), before);
    // The same bytes with the same time mean that the file was not rewritten; the missing cached
    // copy in the next line means that no upload is waiting.
    QCOMPARE(QFileInfo(edited(id)).lastModified(), written);
    QVERIFY(!QFile::exists(cached(id)));
    QVERIFY(!m_container->getCurrentTabInfo().modified);
}

void tst_ProjWidgetExcel::newTableDialog()
{
    // The city's construction-log template is "施工日志".
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QFile ini(m_dir->path() + QStringLiteral("/ConstructLogConf.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Names and values are written in GBK, and the section ties the city 北京 to the log template
    // 施工日志. The project gets the same city below, so that the entry applies to it.
    ini.write("[mapTab1]\ncity=" + gbk->fromUnicode(QStringLiteral("北京"))
        + "\nlogFile=" + gbk->fromUnicode(QStringLiteral("施工日志")) + "\n");
    ini.close();
    YDKProjectDetails details;
    details.projectCity = QStringLiteral("北京");
    m_project->projectData()->setProjectDetails(details);

    QTreeWidgetItem *templ
        = makeItem(QStringLiteral("n1"), QStringLiteral("钢筋检验批"), QString(), 1, QStringLiteral("tpl-1"));
    QTreeWidgetItem *log
        = makeItem(QStringLiteral("n2"), QStringLiteral("施工日志"), QString(), 1, QStringLiteral("tpl-log"));
    m_tree->addTopLevelItems({templ, log});
    // The items go into the page's map as well as the tree: the map is what the object under test
    // is given besides the tree.
    m_page->treeItems().insert(QStringLiteral("n1"), templ);
    m_page->treeItems().insert(QStringLiteral("n2"), log);

    YDKProjWidgetExcel *excel = makeExcel();
    // Nothing is selected in the tree yet, so there is no template to make a table from and no
    // dialog opens.
    QVERIFY(!runModal([&] { excel->projNewExcel(); }).seen);
    m_tree->setCurrentItem(templ);
    const Modal modal = runModal([&] { excel->projNewExcel(); });
    QVERIFY(modal.seen);
    QCOMPARE(modal.objectName, QStringLiteral("newtable"));
    QCOMPARE(modal.title, QStringLiteral("新建表格"));
    QCOMPARE(modal.size, QSize(580, 550));
    QCOMPARE(modal.content, QStringLiteral("YDKNewTableFrm"));

    // The template is found although its id is written in other letters than in the tree. The next
    // two lines open no dialog: one id belongs to the item named like the city's log template, the
    // other to no item.
    QVERIFY(runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("TPL-1")); }).seen);
    QVERIFY(!runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("tpl-log")); }).seen);
    QVERIFY(!runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("tpl-none")); }).seen);
    // The same path taken from outside: a double click reported by the tab container reaches the
    // object through its signal.
    QVERIFY(runModal([&] { emit m_container->templateDClicked(QStringLiteral("tpl-1")); }).seen);

    // Resetting the ribbon makes makeExcel() build new pages. The read-only object then opens no
    // dialog, although the selected item and the template id are those that worked before.
    m_ribbon.reset();
    excel = makeExcel(false);
    QVERIFY(!runModal([&] { excel->projNewExcel(); }).seen);
    QVERIFY(!runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("tpl-1")); }).seen);
}

QTEST_MAIN(tst_ProjWidgetExcel)
