// Deleting tables from the tree and over the topic bus, and the project-information group.
#include "tst_projwidgetexcel.h"

// Each row pairs a template id with the question it must bring. The second id has the form
// is_user_import_file plus a file suffix, and that alone turns the question from one about a table
// into one about a file.
void tst_ProjWidgetExcel::deletionQuestion_data()
{
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<QString>("question");
    QTest::newRow("table") << "tpl-5"
                           << "是否确定删除该表";
    QTest::newRow("imported file") << "is_user_import_file.pdf"
                                   << "是否确定删除该文件";
}

// Walks a deletion that the user declines and checks that nothing has moved: no service call, the
// edited file on disk, the tab open, and the item both in the node map and in the tree.
void tst_ProjWidgetExcel::deletionQuestion()
{
    QFETCH(QString, templateId);
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    item->setData(0, TemplateIdRole, templateId);
    // deleteTable() takes no argument and works on the tree's current item, so the item has to be
    // made current first. The end of the slot shows the same call with no current item.
    m_tree->setCurrentItem(item);
    YDKProjWidgetExcel *excel = makeExcel();
    openCurrent(QStringLiteral("t1"));

    // The script answers the box in place of a user. With the answer given here deleteTable()
    // returns -1; the 1024 used in the other slots lets a deletion run and return 1.
    YDKMessageBoxScript cancel({4194304});
    QCOMPARE(excel->deleteTable(), -1);
    QTEST(cancel.texts().value(0), "question");
    QVERIFY(cancel.shown().at(0).cancelVisible);
    QCOMPARE(m_records, QStringList {QStringLiteral("删除表格")});
    // The whole call log has to be empty, not just the entries for delTable, so a relation save
    // sent before the answer would fail here too.
    QVERIFY(m_double.document().calls().isEmpty());
    QVERIFY(QFile::exists(edited(QStringLiteral("t1"))));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_page->treeItems().value(QStringLiteral("t1")), item);
    QCOMPARE(m_tree->topLevelItemCount(), 1);

    // Without a current item nothing is asked.
    m_tree->setCurrentItem(nullptr);
    QCOMPARE(excel->deleteTable(), -1);
    QCOMPARE(excel->deleteExcelOfItemFromTool(nullptr), -1);
    // The count is still the one from the declined deletion, so neither of the two calls above
    // opened a box.
    QCOMPARE(cancel.texts().size(), 1);
}

// The project's copy of an imported file goes with it, and so does the preview showing it.
void tst_ProjWidgetExcel::deletingAnImportedFile()
{
    // The suffix of the template id is also the suffix of the project's copy: id t1 with
    // is_user_import_file.png gives t1.png in the edit folder, the path built below.
    const QString templateId = QStringLiteral("is_user_import_file.png");
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    item->setData(0, TemplateIdRole, templateId);
    const QString copy = m_project->editPath() + QStringLiteral("t1.png");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(copy, "PNG"));
    YDKProjWidgetExcel *excel = makeExcel();
    // The tab gets a title that differs from the id, so closing it cannot depend on the title
    // being t1.
    QVERIFY(m_container->openTable(copy, QStringLiteral("照片.png"), nullptr, templateId, false, false, true) >= 0);
    QCOMPARE(m_container->getTabInfoList().size(), 1);

    YDKMessageBoxScript ok({1024});
    QCOMPARE(excel->deleteExcelOfItemFromTool(item), 1);
    QVERIFY(!QFile::exists(copy));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QVERIFY(!m_page->treeItems().contains(QStringLiteral("t1")));
}

// The relations column is the list stored with t1 before it is deleted. Taking t1 out of
// "t2,t1,t3" leaves "t2,t3", which one save must store with t2, the first table left. When nothing
// is left, no save is expected, and an empty firstOther skips the check of the stored list.
void tst_ProjWidgetExcel::deletionRelations_data()
{
    QTest::addColumn<QString>("relations");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QString>("firstOther");
    QTest::addColumn<QString>("firstOtherRelations");
    // The relation save's reply; empty: the store's own, which takes it.
    QTest::addColumn<QByteArray>("groupReply");
    QTest::newRow("sole member") << "t1" << 0 << ""
                                 << "" << QByteArray();
    QTest::newRow("no list") << "" << 0 << ""
                             << "" << QByteArray();
    QTest::newRow("main of three") << "t1,t2,t3" << 1 << "t2"
                                   << "t2,t3" << QByteArray();
    QTest::newRow("middle of three") << "t2,t1,t3" << 1 << "t2"
                                     << "t2,t3" << QByteArray();
    // The table is gone all the same; its group keeps naming it, and the user is told.
    QTest::newRow("main of three, group refused") << "t1,t2,t3" << 1 << "t2"
                                                  << "old" << QByteArray("500");
}

void tst_ProjWidgetExcel::deletionRelations()
{
    QFETCH(QString, relations);
    QFETCH(QString, firstOther);
    addStoreTable(QStringLiteral("t1"), relations);
    // The others start with a list no save would produce. After a successful save t2 reads
    // "t2,t3"; after a refused one it still reads "old", so a write and a missing write can be
    // told apart.
    addStoreTable(QStringLiteral("t2"), QStringLiteral("old"));
    addStoreTable(QStringLiteral("t3"), QStringLiteral("old"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    YDKProjWidgetExcel *excel = makeExcel();
    QFETCH(QByteArray, groupReply);
    if (!groupReply.isEmpty())
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), groupReply);
    YDKMessageBoxScript ok({1024});
    QCOMPARE(excel->deleteExcelOfItemFromTool(item), 1);
    // The texts are compared in order: the question comes first, and the notice about the
    // relations follows only when their save was refused. The deletion returns 1 in both cases.
    QStringList said {QStringLiteral("是否确定删除该表")};
    if (!groupReply.isEmpty())
        said << QStringLiteral("表格关联关系保存失败,请检查网络后重试");
    QCOMPARE(ok.texts(), said);
    // This entry point leaves no usage record, whereas deleteTable() adds one even when the user
    // declines.
    QVERIFY(m_records.isEmpty());
    QTEST(callsTo(QStringLiteral("saveTableRelationsUsr")), "saves");
    QVERIFY(m_store->table(QStringLiteral("t1"))->deleted);
    if (!firstOther.isEmpty())
        QTEST(m_store->table(firstOther)->userRelations, "firstOtherRelations");
}

// A refused delTable must stop the deletion before any local step. The exception leaves
// deleteTableOfItem(), and the relations, tab, both files, node map and tree have to be as they
// were; otherwise the project would lose a table that the service still has.
void tst_ProjWidgetExcel::refusedDeletion()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/delTable"), "500");
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    YDKProjWidgetExcel *excel = makeExcel();
    openCurrent(QStringLiteral("t1"));
    // The second copy is made by hand so that both folders hold a file whose survival can be
    // checked.
    QVERIFY(QFile::copy(edited(QStringLiteral("t1")), cached(QStringLiteral("t1"))));

    // The flag is set only by a YDKException with the expected message. A normal return or another
    // message leaves it false, and the check after the block fails.
    bool thrown = false;
    try {
        excel->deleteTableOfItem(item, true);
    } catch (const YDKException &e) {
        thrown = e.message() == QStringLiteral("删除失败");
    }
    QVERIFY(thrown);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
    QCOMPARE(m_store->table(QStringLiteral("t2"))->userRelations, QStringLiteral("t1,t2"));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QVERIFY(QFile::exists(edited(QStringLiteral("t1"))));
    QVERIFY(QFile::exists(cached(QStringLiteral("t1"))));
    QCOMPARE(m_page->treeItems().value(QStringLiteral("t1")), item);
    QCOMPARE(m_tree->topLevelItemCount(), 1);
}

void tst_ProjWidgetExcel::deletionRemovesEverything()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    // An imported file filed below the table, and a folder below that.
    QTreeWidgetItem *child = addTableItem(QStringLiteral("c1"), item);
    QTreeWidgetItem *grandChild = makeItem(QStringLiteral("g1"), QStringLiteral("g1"));
    child->addChild(grandChild);
    // makeItem() only builds the item, so the grandchild is entered in the node map by hand. Its
    // key must vanish with the deleted parent, since a key left behind would keep a pointer to an
    // item that is no longer in the tree.
    m_page->treeItems().insert(QStringLiteral("g1"), grandChild);
    QTreeWidgetItem *other = addTableItem(QStringLiteral("t9"));
    m_tree->setCurrentItem(item);
    YDKProjWidgetExcel *excel = makeExcel();
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    // The open table has unsaved work when it is deleted. If closing its tab wrote the table after
    // the files were removed, they would be back on disk and the two file checks below would fail.
    editCell(ocx, QStringLiteral("未保存"));
    QVERIFY(QFile::copy(edited(QStringLiteral("t1")), cached(QStringLiteral("t1"))));
    QSignalSpy closed(m_container.get(), &YDKExcelWidget::closeFile);

    YDKMessageBoxScript ok({1024});
    QCOMPARE(excel->deleteTable(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QVERIFY(!QFile::exists(edited(QStringLiteral("t1"))));
    QVERIFY(!QFile::exists(cached(QStringLiteral("t1"))));
    // One comparison covers t1, its child c1 and the grandchild g1: only the unrelated t9 may
    // remain.
    QCOMPARE(m_page->treeItems().keys(), QStringList {QStringLiteral("t9")});
    QCOMPARE(m_tree->topLevelItemCount(), 1);
    QCOMPARE(m_tree->topLevelItem(0), other);
    QVERIFY(m_store->table(QStringLiteral("t1"))->deleted);
}

// A deletion asked for over the bus runs without any question. It closes the tabs of the whole
// relation group but deletes only the table named in the topic.
void tst_ProjWidgetExcel::busDeletion()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    addTableItem(QStringLiteral("t1"));
    addTableItem(QStringLiteral("t2"));
    makeExcel();
    // t2 is edited first and then covered by t1, so its tab is not the current one when the topic
    // arrives, and its text must still reach the file.
    editCell(openCurrent(QStringLiteral("t2")), QStringLiteral("保存了"));
    editCell(openCurrent(QStringLiteral("t1")), QStringLiteral("也保存"));

    YDKMessageBoxScript none;
    publishTopic("ProjWorkEdit/delWork", {QStringLiteral("t1")});
    QVERIFY(none.texts().isEmpty());
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // The related table was saved before its tab closed, and stays.
    QCOMPARE(clltest::savedCellText(edited(QStringLiteral("t2")), 2, 2), QStringLiteral("保存了"));
    QVERIFY(!m_store->table(QStringLiteral("t2"))->deleted);
    QVERIFY(m_store->table(QStringLiteral("t1"))->deleted);
    QVERIFY(!QFile::exists(edited(QStringLiteral("t1"))));
    QCOMPARE(m_page->treeItems().keys(), QStringList {QStringLiteral("t2")});
    // The group "t1,t2" without t1 leaves t2 with a list that holds only itself.
    QCOMPARE(m_store->table(QStringLiteral("t2"))->userRelations, QStringLiteral("t2"));
}

// This topic closes the tabs of t1 and of t2, which t1's relations name, and deletes nothing. t2
// has no tree item and t3 belongs to no group, so only t3's tab may stay.
void tst_ProjWidgetExcel::busCloseOnly()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    addTableItem(QStringLiteral("t1"));
    makeExcel();
    editCell(openCurrent(QStringLiteral("t1")), QStringLiteral("关前保存"));
    openCurrent(QStringLiteral("t2"));
    openCurrent(QStringLiteral("t3"));

    publishTopic("ProjWorkEdit/closeBeforeTable", {QStringLiteral("t1")});
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getTabInfoList().at(0).tableName, QStringLiteral("t3"));
    QCOMPARE(clltest::savedCellText(edited(QStringLiteral("t1")), 2, 2), QStringLiteral("关前保存"));
    QVERIFY(!m_store->table(QStringLiteral("t1"))->deleted);
    QCOMPARE(callsTo(QStringLiteral("delTable")), 0);
    QVERIFY(m_page->treeItems().contains(QStringLiteral("t1")));
}

// The table is in the store but has no tree item. The tabs of its group still close, while neither
// the service nor the file on disk is touched.
void tst_ProjWidgetExcel::busUnknownId()
{
    addStoreTable(QStringLiteral("tx"), QStringLiteral("tx,t2"));
    makeExcel();
    openCurrent(QStringLiteral("tx"));
    openCurrent(QStringLiteral("t2"));
    publishTopic("ProjWorkEdit/delWork", {QStringLiteral("tx")});
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("delTable")), 0);
    QVERIFY(QFile::exists(edited(QStringLiteral("tx"))));
}

void tst_ProjWidgetExcel::projectInformation_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << true;
    QTest::newRow("read-only") << false;
}

void tst_ProjWidgetExcel::projectInformation()
{
    QFETCH(bool, editable);
    makeRibbon();
    YDKProjWidgetInfo info(m_project.get(), &m_page->treeItems(), m_ribbon.get(), editable);
    const QStringList texts {QStringLiteral("工程概况"), QStringLiteral("项目流水"), QStringLiteral("通讯录")};
    QCOMPARE(m_ribbon->page(1)->groupCount(), 1);
    // The same three actions stand on the project-information page and on the start page, so both
    // groups go through the same checks.
    for (ribbon::RibbonGroup *group : {m_ribbon->page(1)->group(0), m_ribbon->page(0)->group(0)}) {
        QCOMPARE(groupTexts(group), texts);
        for (QObject *child : group->children()) {
            if (auto *a = qobject_cast<QAction *>(child)) {
                QCOMPARE(a->isEnabled(), editable);
                QCOMPARE(qobject_cast<QToolButton *>(group->widgetForAction(a))->toolButtonStyle(),
                    Qt::ToolButtonTextUnderIcon);
            }
        }
    }
    QSignalSpy shown(m_mainWindow.get(), &FakeMainWindow::showProjWnd);
    bool accept = true;
    // The signal is emitted by hand in place of a click on the page's tab. It has to come out as
    // showProjWnd on the main window, exactly once.
    emit m_ribbon->page(1)->activating(accept);
    QCOMPARE(shown.count(), 1);
    // The start page's "项目流水" reaches the main window's project-works slot.
    for (QObject *child : m_ribbon->page(0)->group(0)->children()) {
        // A group has children other than actions, for which the cast gives null, so the pointer
        // is tested before its text is read.
        auto *a = qobject_cast<QAction *>(child);
        if (a && a->text() == texts.at(1))
            a->trigger();
    }
    QCOMPARE(m_mainWindow->worksShown, 1);
}

void tst_ProjWidgetExcel::projectInformationWindows()
{
    registerWindowMakers();
    makeRibbon();
    QWidget window;
    YDKProjWidgetInfo info(m_project.get(), &m_page->treeItems(), m_ribbon.get(), true, &window);
    // The window is modal and holds up the call that opens it. runModal() records the frame and
    // closes it, which lets showOverview() return.
    Modal modal = runModal([&] { info.showOverview(); });
    QCOMPARE(modal.title, QStringLiteral("工程概况"));
    QCOMPARE(modal.content, QStringLiteral("YDKProjectOverview"));
    QVERIFY(modal.tool);
    modal = runModal([&] { info.showContacts(); });
    QCOMPARE(modal.title, QStringLiteral("通讯录"));
    QCOMPARE(modal.content, QStringLiteral("YDKContactsDlg"));
    QCOMPARE(modal.size, QSize(900, 460));
    // The record of the first window is not its title: the window is called 工程概况 and the record
    // 工程信息. For the contacts both are the same.
    QCOMPARE(m_records, QStringList({QStringLiteral("工程信息"), QStringLiteral("通讯录")}));
}
