// Clicks and double clicks in the project tree and inspection request forms, against the
// service double with tables made from the demo templates by our control: the click timer,
// the template tab, what a double click opens, selects, folds or fills, and the forms made or
// refreshed for a lot table.
#include "tst_treeclicks.h"

// Runs once, before the first test. The double started here stays up from test to test, and init
// hands it to the fixture anew each time.
void tst_TreeClicks::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    // A pointer type has to be registered before Qt can carry it through a queued signal or find
    // it by name.
    qRegisterMetaType<QAxWidget *>();
}

void tst_TreeClicks::init()
{
    // The four templates are put into the store before any table is made, since table() and
    // lotWithForm() build from these ids. A failed QVERIFY in init makes Qt Test skip the test
    // itself.
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        for (const QString &id : {kLot, kRecord, kForm, kLog})
            store.setTemplateFile(id, WorkspaceTree::templateBytes(id));
    }));
    // The workspace is built around the project, so it can only follow the fixture's setup.
    m_workspace.setUp(m_project.get());
    m_demo = m_workspace.addDemoTree(kLot, kRecord, kForm, kLog);
}

// Qt Test also calls this after a failed test, so the tests need not tidy up their tabs or tables
// themselves.
void tst_TreeClicks::cleanup()
{
    // The widget was given raw pointers to the project, tree, container and page, so it has to go
    // before the objects behind them are torn down.
    m_excel.reset();
    m_workspace.tearDown();
    m_fixture.tearDown();
}

// Made on first use and then kept until cleanup. The clicks of one test therefore reach the same
// object, and its click timer and last clicked item carry over from call to call.
YDKProjWidgetExcel *tst_TreeClicks::excel()
{
    if (!m_excel) {
        m_excel = std::make_unique<YDKProjWidgetExcel>(
            m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), nullptr, true, m_page.get());
    }
    return m_excel.get();
}

// Makes one table from a template below the given node and returns the new table's id, which the
// tests pass to item(), edited() and the store.
QString tst_TreeClicks::table(const QString &templateId, const QString &nodeId, const QString &name)
{
    return excel()->createTableFromTemplate(name, nodeId, templateId, templateId, 1, QString(), QString(), false);
}

// Makes a lot table together with its request form. The ids come back as one comma-separated
// string, "lot,form", so index 0 of the result is the lot table and index 1 the form. The tabs are
// closed so that later tab counts start from zero.
QStringList tst_TreeClicks::lotWithForm(const QString &name)
{
    QStringList related {kForm};
    QString ids;
    excel()->doNewExcel(name, kLot, related, ids);
    closeTabs();
    return ids.split(QLatin1Char(','));
}

// Changes the sub-item text in the lot table's saved file without opening a tab. The text is set
// in a hidden control first and reaches the file only through writeBack().
void tst_TreeClicks::setSubItem(const QString &lotId, const QString &text)
{
    YDKHiddenTable lot(m_project.get(), edited(lotId));
    lot.control()->dynamicCall("SetCellString(int, int, int, QString)", 14, 3, 0, text);
    QVERIFY(lot.writeBack());
}

// Calls the double-click handler directly, so no single click comes before it and the click timer
// plays no part.
void tst_TreeClicks::doubleClick(QTreeWidgetItem *it)
{
    excel()->onTreeItemDoubleClicked(it);
}

void tst_TreeClicks::closeTabs()
{
    // The first tab is closed each time because the remaining ones move down; counting an index
    // upwards would skip every second tab.
    while (!m_container->getTabInfoList().isEmpty())
        m_container->closeTab(0, false, false);
}

void tst_TreeClicks::clickTimer()
{
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    YDKProjWidgetExcel *e = excel();
    // Further apart than the interval: two single clicks. The interval has run out once the
    // program's own timer has said so, however late a busy machine lets it run.
    e->onTreeItemClicked(item(id));
    // The first click on a table opens nothing and only leaves a click pending.
    QVERIFY(e->isClickPending());
    QTRY_VERIFY_WITH_TIMEOUT(!e->isClickPending(), 10000);
    e->onTreeItemClicked(item(id));
    // The first click had run out, so the second counts as a new first click and still opens
    // nothing.
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // The second click armed the timer again: a third in time is the double click. The table's
    // relation list on the service is empty; it opens all the same.
    e->onTreeItemClicked(item(id));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getCurrentFilePath(), edited(id));
    // The import action follows any click.
    QVERIFY(!e->importAction() || e->importAction()->isEnabled());
}

// Two quick clicks make a double click only when they fall on the same table. The order here is a,
// b, b, b: the second click lands on another table and starts over, the third completes the pair
// on b, and the fourth begins a new pair.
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
    // The path tells which table opened: b, the one clicked twice, not a, whose click was still
    // recent.
    QCOMPARE(m_container->getCurrentFilePath(), edited(b));
    // After the double click the timer is gone: the next click on b only arms it.
    e->onTreeItemClicked(item(b));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
}

void tst_TreeClicks::templateClick()
{
    m_tree->show();
    // The window must really be on screen and active, or the tree could not take the keyboard
    // focus that is checked below.
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get(), 10000));
    m_tree->activateWindow();
    YDKProjWidgetExcel *e = excel();
    e->onTreeItemClicked(m_demo.record);
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    const YDKExcelTabInfo first = m_container->getTabInfoList().at(0);
    // A template needs just one click, with no timer to wait for, and its tab is marked as a
    // template.
    QVERIFY(first.isTemplate);
    QCOMPARE(first.filePath, m_project->projectData()->templateFilePath(kRecord));
    QCOMPARE(m_container->getCurrentIndex(), 0);
    QCOMPARE(m_tree->currentItem(), m_demo.record);
    // Focus changes arrive through window system events, so the check polls instead of looking
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->hasFocus(), 10000);

    // A second template goes into the same tab.
    m_tree->setCurrentItem(m_demo.root);
    e->onTreeItemClicked(m_demo.form);
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getTabInfoList().at(0).filePath, m_project->projectData()->templateFilePath(kForm));
    QCOMPARE(m_tree->currentItem(), m_demo.form);
    // Folders and tables show nothing on a single click.
    e->onTreeItemClicked(m_demo.division);
    // The folder click leaves the tab on the form template that was shown before it.
    QCOMPARE(m_container->getTabInfoList().at(0).filePath, m_project->projectData()->templateFilePath(kForm));
}

void tst_TreeClicks::templateDownloadFails()
{
    const QString id = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    // Set after the table is made, so that only the later template click meets the failing
    // download.
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/modeltable/downloadTable"), "no", 404);
    YDKProjWidgetExcel *e = excel();
    YDKMessageBoxScript script({1024});
    e->onTreeItemClicked(item(id)); // arms the timer
    e->onTreeItemClicked(m_demo.form);
    // The failed click shows exactly one box and, as checked next, leaves no empty tab behind.
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件下载失败")});
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // The timer was dropped and the table stays the last clicked: clicking it again is no
    // double click.
    e->onTreeItemClicked(item(id));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // Nor is a click on the template after the failure.
    QStringList modals = framesDuring([&] { e->onTreeItemClicked(m_demo.form); });
    QVERIFY(modals.isEmpty());
    // The click tried the download again and failed again, which gives the second box. Taken as a
    // double click it would have raised a dialog, and the list of modals would not be empty.
    QCOMPARE(script.texts().size(), 2);
}

void tst_TreeClicks::openTableOnlySelected()
{
    const QString a = table(kRecord, QStringLiteral("n-record"), QStringLiteral("甲"));
    const QString b = table(kRecord, QStringLiteral("n-record"), QStringLiteral("乙"));
    QVERIFY(m_container->openTable(edited(a), QStringLiteral("甲")) >= 0);
    QVERIFY(m_container->openTable(edited(b), QStringLiteral("乙")) >= 0);
    // The tab of b is brought to the front, so that landing on index 0 must be the work of the
    // double click on a.
    m_container->setCurrentIndex(1);
    const int relationCalls = callsTo(QStringLiteral("getTableRelationsUsr"));
    doubleClick(item(a));
    QCOMPARE(m_container->getCurrentIndex(), 0);
    QCOMPARE(m_container->getTabInfoList().size(), 2);
    // Finding the table already open saves a new tab but not the relation query: the service is
    // still asked once.
    QCOMPARE(callsTo(QStringLiteral("getTableRelationsUsr")), relationCalls + 1);
}

void tst_TreeClicks::groupTableSelected()
{
    // The ids come back lot table first and the related record table second, so below made.at(0)
    // is the lot table and made.at(1) the record.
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
    // The unrelated table is in front before the double click, so the switch to the record's tab
    // can be seen.
    m_container->setCurrentIndex(1);
    doubleClick(item(made.at(0)));
    QCOMPARE(m_container->getTabInfoList().size(), 2);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));

    // Opened on its own, under the lot's very name, it cannot show the lot table: the lot
    // table opens in a tab of its own, and a second double click finds that one.
    closeTabs();
    QVERIFY(m_container->openTable(edited(made.at(1)), QStringLiteral("钢筋")) >= 0);
    // The first round adds the lot table's tab next to the record's, making two. The second round
    // starts from the record's tab again and must end with the same two, not three.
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
    // The group on the service names only b. A list that is not empty but lacks the clicked
    // table's own id opens nothing, unlike the empty list in clickTimer, where the table opens.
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
    // The log template's id is set before the widget is made. The widget is then made outside
    // framesDuring, so that only frames raised by the double clicks are counted.
    m_page->setLogTemplateId(kLog);
    excel();
    QCOMPARE(framesDuring([this] { doubleClick(m_demo.log); }), QStringList());
    // The same double click asks for a new table on an ordinary template, while the log template
    // above raised no dialog.
    QCOMPARE(framesDuring([this] { doubleClick(m_demo.record); }), QStringList {QStringLiteral("newtable")});
}

// The folder's icon has to follow its state both ways. The third double click shows that a folder
// closed once can be opened again.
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
    // The node carries "is_user_import_file.docx" where other nodes name a template. That marks it
    // as an import and gives the extension for the copy that is opened.
    QTreeWidgetItem *doc = m_workspace.node(m_demo.root, QStringLiteral("imp-doc"), QStringLiteral("说明"),
        QStringLiteral("is_user_import_file.docx"), QString(), 1);
    doc->setData(0, TableIdRole, QStringLiteral("imp-doc"));
    QFile file(edited(QStringLiteral("imp-doc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK word bytes");
    // Closed before the double click, so that the bytes are on disk when the file is copied.
    file.close();
    // Catches the address meant for the desktop, so no outside program starts. It has to exist
    // before the double click.
    UrlCatcher catcher;
    doubleClick(doc);
    // The working file is copied to the table id plus the extension, here imp-doc.docx, and the
    // desktop gets that copy, since it picks a program by the file name.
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
    // The format is named outright, so the picture is written as PNG whatever the path ends in.
    QVERIFY(image.save(edited(QStringLiteral("imp-png")), "PNG"));
    UrlCatcher catcher;
    doubleClick(pic);
    // A picture is shown in a tab of the program itself and not handed to the desktop, yet the
    // copy with its real extension is still made.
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
    // Both rows write PNG data, the pdf row too, so the way of opening can depend only on the
    // extension and not on the content.
    QVERIFY(image.save(copy, "PNG"));
    const QByteArray bytes = fileBytes(copy);
    UrlCatcher catcher;
    YDKMessageBoxScript boxes;
    doubleClick(file);
    QCOMPARE(boxes.texts(), QStringList());
    // The copy is the only one there is, so opening it must not overwrite or empty it.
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
    // The failed fetch must leave no file under the final name, because a later double click would
    // take it for the project's copy.
    QVERIFY(!QFile::exists(m_project->editPath() + id + QStringLiteral(".pdf")));
}

void tst_TreeClicks::relatedWithoutTemplateNode()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QString orphan = table(kRecord, QStringLiteral("n-record"), QStringLiteral("孤"));
    // No template node has this id, so the program cannot tell from the tree what kind of table
    // the orphan is.
    item(orphan)->setData(0, TemplateIdRole, QStringLiteral("tpl-gone"));
    const QByteArray formBefore = fileBytes(edited(made.at(1)));
    // The orphan is neither a lot table nor a form, from either side.
    m_store->table(made.at(1))->userRelations = orphan + QLatin1Char(',') + made.at(1);
    doubleClick(item(made.at(1)));
    QCOMPARE(fileBytes(edited(made.at(1))), formBefore);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
    closeTabs();
    // Now from the lot table's side, where the orphan stands in the place of a form that would be
    // refreshed.
    m_store->table(made.at(0))->userRelations = made.at(0) + QLatin1Char(',') + orphan;
    doubleClick(item(made.at(0)));
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
}

void tst_TreeClicks::relatedWithoutItem()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    // Only the map entry goes; the service still lists the form in the lot table's group, so the
    // walk meets an id it cannot resolve.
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
    // The line break and the ending 分项 are dropped, so 模板分项 becomes 模板. The cells then hold 模板
    // alone, the table name with it as 1号楼模板, and it with a space and 检验批.
    QTest::newRow("sub-item with line break")
        << kLot << QStringLiteral("模板分项\r\n")
        << QStringList {QStringLiteral("模板"), QStringLiteral("1号楼模板"), QStringLiteral("模板 检验批")};
    // A record table has no sub-item to read. The first cell stays empty, the second holds just
    // the table name, and the third keeps its leading space.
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
    // Only the lot table row has text to write; the record table is left as it was made.
    if (!subItem.isEmpty())
        setSubItem(source, subItem);
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();

    // The group starts empty and ends as "source,form", with the source first. The form's id is
    // read from it for the checks below.
    QCOMPARE(m_store->table(source)->userRelations.split(QLatin1Char(',')).size(), 2);
    const QString form = m_store->table(source)->userRelations.split(QLatin1Char(',')).at(1);
    QCOMPARE(m_store->table(source)->userRelations.split(QLatin1Char(',')).at(0), source);
    QTreeWidgetItem *formItem = item(form);
    QVERIFY(formItem);
    QCOMPARE(formItem->data(0, NodeNameRole).toString(), QStringLiteral("1号楼工程报验单"));
    QCOMPARE(formItem->data(0, TemplateIdRole).toString(), kForm);
    QTreeWidgetItem *under = formItem;
    // The form may sit in a folder below its template node, so the parents are climbed. Outside
    // that branch the climb ends at null and the comparison fails.
    while (under && under != m_demo.form)
        under = under->parent();
    QCOMPARE(under, m_demo.form);
    QCOMPARE(m_tree->currentItem(), formItem);
    // The cells are read from the saved file, which shows that the filled form reached the disk
    // and not just an open tab.
    QCOMPARE(clltest::savedCellText(edited(form), 2, 5), cells.at(0));
    QCOMPARE(clltest::savedCellText(edited(form), 2, 7), cells.at(1));
    QCOMPARE(clltest::savedCellText(edited(form), 2, 8), cells.at(2));
}

// The form is made, but the service does not take the source's group with it: that is said,
// and the source's group on the service stays as it was.
void tst_TreeClicks::requestFormGroupRefused()
{
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    // The group starts with the source alone, so a form added despite the refusal would show as a
    // second id.
    m_store->table(source)->userRelations = source;
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), "300");
    m_tree->setCurrentItem(item(source));
    YDKMessageBoxScript script;
    excel()->createBydTable();
    QCOMPARE(script.texts(), QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    // One call means that the refused save is not tried again on its own.
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 1);
    QCOMPARE(m_store->table(source)->userRelations, source);
    QTreeWidgetItem *form = m_tree->currentItem();
    QCOMPARE(form->data(0, NodeNameRole).toString(), QStringLiteral("1号楼工程报验单"));
    // The form's own upload went through before the group was refused, so the service knows the
    // form although nothing links it to its source.
    QVERIFY(m_store->table(form->data(0, TableIdRole).toString()));
}

void tst_TreeClicks::requestFormFoundAgain()
{
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();
    // value(1) gives an empty string when the list is too short, so a missing form fails the later
    // checks instead of stopping the program.
    const QString form = m_store->table(source)->userRelations.split(QLatin1Char(',')).value(1);
    const int uploads = callsTo(QStringLiteral("uploadTable"));
    const int formCount = m_page->treeItems().size();

    // The sub-item is changed between the two calls, so a refreshed form can be told from one that
    // was merely found.
    setSubItem(source, QStringLiteral("钢筋"));
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), uploads);
    // The map counts every tree item, so an equal size means that neither a form nor a folder was
    // added.
    QCOMPARE(m_page->treeItems().size(), formCount);
    QCOMPARE(m_store->table(source)->userRelations, source + QLatin1Char(',') + form);
    // The existing form was filled again: 1号楼 and the new 钢筋 make 1号楼钢筋.
    QCOMPARE(clltest::savedCellText(edited(form), 2, 7), QStringLiteral("1号楼钢筋"));
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QCOMPARE(m_tree->currentItem(), item(form));
}

// A form that is open in a tab is brought to the front but not filled again, even though its
// source has changed. The unrelated table starts in front so that the switch shows.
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
    // The bytes match those taken before the sub-item was changed, so 钢筋 did not get into the open
    // form's file.
    QCOMPARE(fileBytes(edited(made.at(1))), before);
}

void tst_TreeClicks::noRequestFormNode()
{
    // Request forms are found by this tag on the template node. Without it there is no node to
    // make a form from.
    m_demo.form->setData(0, SearchTagRole, QString());
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    const int uploads = callsTo(QStringLiteral("uploadTable"));
    m_tree->setCurrentItem(item(source));
    YDKMessageBoxScript script({1024});
    excel()->createBydTable();
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("uploadTable")), uploads);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
    // The attempt ends silently: no box, no upload, and no group written for the source.
    QVERIFY(m_store->table(source)->userRelations.isEmpty());
}

void tst_TreeClicks::formWithoutRecord()
{
    // Record tables count as request forms here, but have no "byd-filling" record.
    m_demo.record->setData(0, SearchTagRole, QStringLiteral("B"));
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    const QString form = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    // The record table is put into the group by hand, so it is found as the existing form and no
    // new one is made.
    m_store->table(source)->userRelations = source + QLatin1Char(',') + form;
    QByteArray document, config, beforeDocument, beforeConfig;
    QVERIFY(readTableFile(edited(form), beforeDocument, beforeConfig));
    const QString caption = clltest::savedCellText(edited(form), 4, 5);
    m_tree->setCurrentItem(item(source));
    excel()->createBydTable();
    QVERIFY(readTableFile(edited(form), document, config));
    // The config part must match byte for byte. With no record saying where to fill, the refresh
    // has nothing to write, and the form simply opens.
    QCOMPARE(config, beforeConfig);
    QCOMPARE(clltest::savedCellText(edited(form), 4, 5), caption);
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
}

void tst_TreeClicks::sourceNotInMap()
{
    const QString source = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    m_tree->setCurrentItem(item(source));
    // The item is made current first and then taken out of the map, so the call starts from a
    // selected table that the map does not know.
    m_page->treeItems().remove(source);
    try {
        excel()->createBydTable();
        QFAIL("no exception");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("数据错误"));
    }
    // The error comes before any form is made, so nothing half finished is left in the tree.
    QCOMPARE(m_demo.form->childCount(), 0);
}

void tst_TreeClicks::readBackFails()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QByteArray before = fileBytes(edited(made.at(1)));
    // The cached copy is removed so that its absence at the end proves that the failed save wrote
    // none.
    QFile::remove(m_project->cachePath() + made.at(1) + QStringLiteral(".ydk"));
    // This save has to come before TMPDIR is spoiled, because it also writes a table file.
    setSubItem(made.at(0), QStringLiteral("钢筋"));
    const QString temp = m_fixture.dir->path() + QStringLiteral("/tmp/");
    // No private save file can be made: every save attempt fails.
    const QString blocked = temp + QStringLiteral("not-a-folder");
    QVERIFY(QDir().mkpath(temp));
    // Opening for writing creates a plain file of that name. A path below a file cannot exist, so
    // temporary files cannot be made there.
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    qputenv("TMPDIR", QFile::encodeName(blocked));
    // A failed check returns from the test early; the guard puts TMPDIR back even then, or later
    // tests could not save.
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
    // With nothing selected the service is not called at all, neither when the widget is made nor
    // by the request itself.
    QVERIFY(m_double.document().calls().isEmpty());
}

// Listening without a port lets the system choose a free one. Once closed, nobody answers there,
// so connections are refused at once instead of timing out. Only the address in the environment
// changes; the double itself keeps running.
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
        // The working copy must have been there, so its removal is checked. The read copy may not
        // exist, so the result of its removal is ignored.
        QVERIFY(QFile::remove(edited(id)));
        QFile::remove(m_project->readPath() + id + QStringLiteral(".ydk"));
    }
    // Only now, since making the table needed the service.
    stopService();
    YDKMessageBoxScript script({1024});
    QElapsedTimer clock;
    clock.start();
    QString thrown;
    // The exception is held back so that the time is checked in both rows, and its text is
    // compared afterwards.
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
        // Without a local copy the failure leaves the handler as an exception. With one it is only
        // a box, and nothing is thrown.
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
    // The first half of the file is kept: of 10000 bytes, the first 5000. The start still looks
    // like a table file, but the rest is gone.
    const QByteArray truncated = fileBytes(edited(id)).left(good.size() / 2);
    {
        // The block closes the file at its end, so the shortened bytes are on disk before the
        // double click reads them.
        QFile file(edited(id));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(truncated);
    }
    if (!serviceUp)
        stopService();
    // The first answer goes to the offer; the second is there for the failure box that follows
    // when the service is down.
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
        // The damaged bytes are kept beside the table while the service's copy takes its place.
        QCOMPARE(fileBytes(kept), truncated);
        return;
    }
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QCOMPARE(fileBytes(edited(id)), truncated);
    // The file is set aside only once a replacement has arrived. Declined or failed, the damaged
    // file stays where it was and no second one appears.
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
        // Set after the table was made, so the delay slows only the requests of the double click.
        m_double.document().http().setAnswerDelay(5000);
    } else {
        // Only the relation query goes unanswered. The limit is cut to 800 ms so that the row does
        // not wait for the normal time-out.
        m_double.document().setSilent(QStringLiteral("/api/v2/interface/table/getTableRelationsUsr"));
        networkTimeouts().jsonCallMs = 800;
    }
    // The limits and the delay outlive this test, so they are put back even when a check fails
    // early.
    auto restore = qScopeGuard([this] {
        networkTimeouts() = YDKNetworkTimeouts();
        m_double.document().http().setAnswerDelay(0);
    });
    // No cursor may be set beforehand, or the one seen during the wait would prove nothing.
    QVERIFY(!QGuiApplication::overrideCursor());
    // Looked at from the wait's own event loop as long as it runs.
    int during = -1;
    // The timer fires only while the double click runs an event loop. If it never does, or no
    // cursor is set, the value stays -1 and the check fails.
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

// Creates the application object that the tree, tabs and cursor need, then runs the test slots. A
// slot ending in _data supplies the rows for the test of the same name.
QTEST_MAIN(tst_TreeClicks)
