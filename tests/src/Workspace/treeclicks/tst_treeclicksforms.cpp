// Inspection request forms read from their lot on every road that opens, prints or copies them,
// and the cells that lot fills refusing edits with a word of why.
#include "tst_treeclicks.h"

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
    // Every cell but the request number (7, 2).
    const QRegularExpression ownNumber(QStringLiteral("^(?!7,2=)"));
    QStringList shown, searchRow;
    std::unique_ptr<QAxWidget> printed;
    if (road == QLatin1String("tree")) {
        doubleClick(item(made.at(1)));
        shown = cellTexts(m_container->getCurrentOcx());
    } else if (road == QLatin1String("content search")) {
        m_page->findInCurrentTable(item(made.at(1)), 1, 1, 1, 1, false, QStringLiteral("检验批"), false);
        QCOMPARE(m_page->excelWidget()->getCurrentFilePath(), edited(made.at(1)));
        searchRow = m_page->excelWidget()->getCurrentTabInfo().relationTables;
        shown = cellTexts(m_page->excelWidget()->getCurrentOcx());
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
        shown = cellTexts(m_container->getCurrentOcx());
    } else if (road == QLatin1String("quick copy")) {
        // The copy opened from the tree: a table of its own, with a request number of its own.
        const QString copy = m_page->copyTableItem(QStringLiteral("1号楼之二"), item(made.at(1)), QString());
        QVERIFY(!copy.isEmpty());
        doubleClick(item(copy));
        QCOMPARE(m_container->getCurrentFilePath(), edited(copy));
        shown = cellTexts(m_container->getCurrentOcx()).filter(ownNumber);
    } else if (road == QLatin1String("lot opened before")) {
        // The lot's open writes its sub-item into the form; the form opened later shows it.
        doubleClick(item(made.at(0)));
        closeTabs();
        doubleClick(item(made.at(1)));
        shown = cellTexts(m_container->getCurrentOcx());
    } else {
        printed = m_container->loadTableAsOpened(edited(made.at(1)), nullptr);
        shown = cellTexts(printed.get());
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
    QStringList fromTree = cellTexts(m_container->getCurrentOcx());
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

QStringList tst_TreeClicks::printedSheets(bool withRelated)
{
    QTemporaryDir pdfs;
    CellControl::setPrintPdfFolder(pdfs.path());
    const auto noPdfFolder = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
    {
        const QString current = m_container->getCurrentFilePath();
        YDKPrintDlg dialog(current, m_project->cacheFolderFor(current), m_container->getCurrentOcx(), nullptr);
        dialog.setLinkTableList(m_container->getRelationTablePaths(m_container->getCurrentIndex()));
        YDKExcelWidget *tabs = m_container.get();
        dialog.setLinkedTableLoader(
            [tabs](const QString &path, QByteArray *part) { return tabs->loadTableAsOpened(path, part); });
        dialog.findChild<QCheckBox *>(QStringLiteral("PrintCurrentPageCheckBox"))->setChecked(true);
        dialog.findChild<QCheckBox *>(QStringLiteral("LinkTableCheckBox"))->setChecked(withRelated);
        YDKMessageBoxScript boxes({1024, 1024});
        dialog.findChild<QPushButton *>(QStringLiteral("printButton"))->click();
    }
    QStringList sheets;
    for (const QString &name : QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QDir(pdfs.path()).filePath(name), QStringLiteral("-")});
        if (!text.waitForFinished(30000) || text.exitCode() != 0)
            return {QStringLiteral("pdftotext (poppler-utils) failed on ") + name};
        sheets << QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    }
    sheets.sort();
    return sheets;
}

// 创建工程报验单 on a lot whose request form exists opens the form in the lot's group, as the
// tree does: its relation row shows the lot, and a print with 关联表 puts the form's and the
// lot's sheets on paper once each.
void tst_TreeClicks::formMadeAgainOpensInItsLotsGroup()
{
    const QString lot = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    setSubItem(lot, QStringLiteral("砌体分项"));
    m_tree->setCurrentItem(item(lot));
    excel()->createBydTable();
    const QStringList group = m_store->table(lot)->userRelations.split(QLatin1Char(','));
    QCOMPARE(group.size(), 2);
    const QString form = group.at(1);
    // Each table's sheets printed on its own.
    closeTabs();
    QVERIFY(m_container->openTable(edited(lot), QStringLiteral("1号楼")) >= 0);
    const QStringList lotSheets = printedSheets(false);
    closeTabs();
    QVERIFY(m_container->openTable(edited(form), QStringLiteral("1号楼工程报验单")) >= 0);
    const QStringList formSheets = printedSheets(false);
    closeTabs();
    QVERIFY(!lotSheets.isEmpty() && !formSheets.isEmpty());

    m_tree->setCurrentItem(item(lot));
    excel()->createBydTable();
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QCOMPARE(m_container->getCurrentTabInfo().relationTables, group);
    QStringList row;
    for (QPushButton *button : relationButtons(m_container->tabWidget()->currentWidget()))
        row << button->text();
    QCOMPARE(row.size(), 2);
    QStringList both = lotSheets + formSheets;
    both.sort();
    QCOMPARE(printedSheets(true), both);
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
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get(), 10000));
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
    QTest::newRow("cut, 附件") << "cut" << 7;
    // Its other cells would take the rest: the 附件 line below, the cells under the merged block.
    QTest::newRow("2 × 2 block, 我方已完成") << "block paste" << 5;
}

// A lot's request form refuses an edit of the cells its lot fills, with real keys and mouse on
// the view: the first refusal of the opening says where the text comes from and where to change
// it; a second typing says nothing, a second Delete, Backspace or paste (which would otherwise
// seem to do nothing) says shortly that it was refused; the cell keeps its text and the table
// stays unchanged; a cell of the user's own next to it still takes typing without a word. Opened
// again, the form says it again.
void tst_TreeClicks::lockedCellSaysWhy()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    const QString form = made.at(1);
    m_container->setParent(nullptr);
    m_container->resize(1200, 800);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get(), 10000));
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
        else if (action == QLatin1String("cut"))
            QTest::keyClick(view(), Qt::Key_X, Qt::ControlModifier);
        else
            QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    };
    if (action == QLatin1String("block paste"))
        QApplication::clipboard()->setText(QStringLiteral("X1\tX2\nX3\tX4"));
    // Every cell of the form, those under merged blocks included.
    const auto everyCell = [this] {
        QAxWidget *ocx = m_container->getCurrentOcx();
        QStringList cells;
        const int rows = ocx->dynamicCall("GetRows(int)", 0).toInt();
        const int columns = ocx->dynamicCall("GetCols(int)", 0).toInt();
        for (int r = 1; r < rows; ++r) {
            for (int c = 1; c < columns; ++c)
                cells << ocx->dynamicCall("GetCellString(int,int,int)", c, r, 0).toString();
        }
        return cells;
    };

    for (int opening = 0; opening < 2; ++opening) {
        doubleClick(item(form));
        QCOMPARE(m_container->getCurrentFilePath(), edited(form));
        QVERIFY(view() && view()->isVisible());
        const QString before = text(row);
        QVERIFY(!before.isEmpty());
        const QStringList cellsBefore = everyCell();
        YDKMessageBoxScript boxes;
        act();
        QCOMPARE(boxes.texts().size(), 1);
        const QString said = boxes.texts().constFirst();
        QVERIFY2(
            said.contains(QStringLiteral("检验批")) && said.contains(QStringLiteral("分项工程名称")), qPrintable(said));
        QVERIFY(!view()->editor()->isVisible());
        act();
        const bool typed = action == QLatin1String("typing") || action == QLatin1String("F2")
            || action == QLatin1String("double click");
        QCOMPARE(boxes.texts().size(), typed ? 1 : 2);
        if (!typed) {
            const QString again = boxes.texts().constLast();
            QVERIFY2(again.contains(QStringLiteral("检验批")) && again.contains(QStringLiteral("没有"))
                    && again.size() < said.size(),
                qPrintable(again));
        }
        QCOMPARE(text(row), before);
        QCOMPARE(everyCell(), cellsBefore);
        QVERIFY(!m_container->getCurrentTabInfo().modified);
        // The review cell is the user's: typing there opens the editor, and nothing is said.
        QTest::mouseClick(view(), Qt::LeftButton, {}, view()->cellRect(2, 13).center());
        QTest::keyClick(view(), Qt::Key_A, {});
        QVERIFY(view()->editor()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(boxes.texts().size(), typed ? 1 : 2);
        QCOMPARE(m_container->closeTab(0, false, false), 1);
    }
    m_container->hide();
}

// The project tree as the service gives it back at the next start: a request form made with its
// lot sits below the request-form node in folders that repeat the lot's path, the folder of
// inspection-lot tables included. The form's own relation list names only the form.
QStringList tst_TreeClicks::lotWithFormAsRestarted(const QString &name)
{
    const QStringList made = lotWithForm(name);
    intoLotsMirror(made.at(1));
    // A session of its own: nothing of the making is remembered.
    m_excel.reset();
    return made;
}

void tst_TreeClicks::intoLotsMirror(const QString &formId)
{
    QTreeWidgetItem *sub = item(QStringLiteral("n-mirror-sub"));
    if (!sub) {
        // The service gives them the template id of the node they lie in.
        QTreeWidgetItem *lots = m_workspace.node(
            m_demo.form, QStringLiteral("n-mirror-lots"), QStringLiteral("检验批质量验收记录"), kForm, QString(), 4);
        sub = m_workspace.node(lots, QStringLiteral("n-mirror-sub"), QStringLiteral("混凝土结构"), kForm, QString(), 4);
    }
    QTreeWidgetItem *form = item(formId);
    form->parent()->removeChild(form);
    sub->addChild(form);
    form->setData(0, ParentIdRole, QStringLiteral("n-mirror-sub"));
}

QStringList tst_TreeClicks::cellTexts(QAxWidget *control)
{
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
}

QStringList tst_TreeClicks::shownCells(QAxWidget *control)
{
    // The request number (7, 2) is each table's own.
    return cellTexts(control).filter(QRegularExpression(QStringLiteral("^(?!7,2=)")));
}

void tst_TreeClicks::formAfterRestart_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("lotName"); // the lot's name in the later session
    QTest::addColumn<bool>("inLotTree"); // the form moved below the inspection-lot tree's folders
    for (const char *road : {"tree", "content search", "print", "quick copy"}) {
        QTest::newRow(road) << QString::fromLatin1(road) << QStringLiteral("1号楼") << false;
        // Renamed in an earlier session: the form still carries the old name.
        QTest::newRow(qPrintable(QStringLiteral("%1, lot renamed").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << QStringLiteral("八号楼") << false;
    }
    QTest::newRow("tree, lot renamed by appending") << "tree" << QStringLiteral("1号楼东区") << false;
    QTest::newRow("print, lot renamed by appending") << "print" << QStringLiteral("1号楼东区") << false;
    // A form is never a lot table, wherever it lies.
    QTest::newRow("tree, form in the lot tree") << "tree" << QStringLiteral("1号楼") << true;
    QTest::newRow("print, form in the lot tree") << "print" << QStringLiteral("八号楼") << true;
}

// After a restart the request form reads its lot's texts whichever road opens it, though the
// tree puts it below a folder named as the folder of inspection-lot tables, and whatever the
// lot was renamed to: compared cell by cell with the form shown through its lot's relation row.
void tst_TreeClicks::formAfterRestart()
{
    QFETCH(QString, road);
    QFETCH(QString, lotName);
    QFETCH(bool, inLotTree);
    const QStringList made = lotWithFormAsRestarted(QStringLiteral("1号楼"));
    item(made.at(0))->setData(0, NodeNameRole, lotName);
    if (inLotTree) {
        QTreeWidgetItem *form = item(made.at(1));
        form->parent()->removeChild(form);
        m_demo.subDivision->addChild(form);
    }
    // Other lot tables come first or later in the project; their groups do not hold the form.
    for (const QString &name : {QStringLiteral("0号楼"), QStringLiteral("9号楼")}) {
        const QString other = table(kLot, QStringLiteral("n-lot"), name);
        m_store->table(other)->userRelations = other;
    }
    setSubItem(made.at(0), QStringLiteral("砌体分项"));
    YDKExcelWidget *tabs = m_page->excelWidget();
    YDKProjWidgetExcel *group = m_page->excelGroup();
    QStringList shown;
    std::unique_ptr<QAxWidget> printed;
    if (road == QLatin1String("tree")) {
        group->onTreeItemDoubleClicked(item(made.at(1)));
        QCOMPARE(tabs->getCurrentFilePath(), edited(made.at(1)));
        shown = shownCells(tabs->getCurrentOcx());
    } else if (road == QLatin1String("content search")) {
        m_page->findInCurrentTable(item(made.at(1)), 1, 1, 1, 1, false, QStringLiteral("检验批"), false);
        QCOMPARE(tabs->getCurrentFilePath(), edited(made.at(1)));
        shown = shownCells(tabs->getCurrentOcx());
    } else if (road == QLatin1String("print")) {
        printed = tabs->loadTableAsOpened(edited(made.at(1)), nullptr);
        shown = shownCells(printed.get());
    } else {
        const QString copy = m_page->copyTableItem(QStringLiteral("1号楼之二"), item(made.at(1)), QString());
        QVERIFY(!copy.isEmpty());
        group->onTreeItemDoubleClicked(item(copy));
        QCOMPARE(tabs->getCurrentFilePath(), edited(copy));
        shown = shownCells(tabs->getCurrentOcx());
    }
    QVERIFY2(shown.contains(QStringLiteral("2,7=") + lotName + QStringLiteral("砌体")),
        qPrintable(shown.join(QLatin1Char('|'))));

    // The form through its lot's relation row, in yet another session.
    printed.reset();
    while (!tabs->getTabInfoList().isEmpty())
        tabs->closeTab(0, false, false);
    m_excel.reset();
    doubleClick(item(made.at(0)));
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(0)));
    relationButtons(m_container->tabWidget()->widget(0)).at(1)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_container->getCurrentFilePath(), edited(made.at(1)));
    QCOMPARE(shown, shownCells(m_container->getCurrentOcx()));
}

void tst_TreeClicks::formWithoutItsLot_data()
{
    QTest::addColumn<QString>("road");
    for (const char *road : {"tree", "content search", "print", "relation row"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

// A request form that no lot's group holds any more (its lot keeps a group without it) is
// never filled from itself: its file keeps its bytes and nothing waits for the upload, whatever
// road shows it, the relation row of another table's group included; it shows its saved texts
// and takes typing in them.
void tst_TreeClicks::formWithoutItsLot()
{
    QFETCH(QString, road);
    const QStringList made = lotWithFormAsRestarted(QStringLiteral("1号楼"));
    m_store->table(made.at(0))->userRelations = made.at(0);
    const QString form = made.at(1);
    const QString pending = m_project->cachePath() + form + QStringLiteral(".ydk");
    QFile::remove(pending);
    const QByteArray before = fileBytes(edited(form));
    const QString saved = clltest::savedCellText(edited(form), 2, 7);
    // As the making filled it from the lot.
    QVERIFY2(saved.startsWith(QStringLiteral("1号楼")) && saved.size() > 3, qPrintable(saved));

    YDKExcelWidget *tabs = m_page->excelWidget();
    std::unique_ptr<QAxWidget> printed;
    QAxWidget *shown = nullptr;
    if (road == QLatin1String("tree")) {
        m_page->excelGroup()->onTreeItemDoubleClicked(item(form));
        shown = tabs->getCurrentOcx();
    } else if (road == QLatin1String("content search")) {
        m_page->findInCurrentTable(item(form), 1, 1, 1, 1, false, QStringLiteral("检验批"), false);
        shown = tabs->getCurrentOcx();
    } else if (road == QLatin1String("relation row")) {
        // A record whose group holds the form, opened from the tree; the form through its row.
        const QString record = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
        m_store->table(record)->userRelations = record + QLatin1Char(',') + form;
        m_page->excelGroup()->onTreeItemDoubleClicked(item(record));
        QCOMPARE(tabs->getCurrentFilePath(), edited(record));
        relationButtons(tabs->tabWidget()->currentWidget()).at(1)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tabs->getCurrentFilePath(), edited(form));
        shown = tabs->getCurrentOcx();
    } else {
        printed = tabs->loadTableAsOpened(edited(form), nullptr);
        shown = printed.get();
    }
    QVERIFY(shown);
    QCOMPARE(shown->dynamicCall("GetCellString(int,int,int)", 2, 7, 0).toString(), saved);
    QCOMPARE(fileBytes(edited(form)), before);
    QVERIFY(!QFile::exists(pending));
    if (printed)
        return;

    // Typed into with real keys: the cell is the user's.
    QCOMPARE(tabs->getCurrentFilePath(), edited(form));
    m_page->resize(1400, 900);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), 10000));
    auto *view = static_cast<CellView *>(clltest::cellOf(tabs->getCurrentOcx())->view());
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
    YDKMessageBoxScript boxes;
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(2, 7).center());
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(view->editor()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(tabs->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, 7, 0).toString(), saved + "A");
    QVERIFY(boxes.texts().isEmpty());
    m_page->hide();
}

// After a restart the request form opened from the tree carries its lot's group (the service
// keeps it under the lot only), so its relation row and a print with its related tables take
// the lot along; yet with the lot's tab open, the form opens in a tab of its own.
void tst_TreeClicks::formOpensWithItsLotsGroup()
{
    const QStringList made = lotWithFormAsRestarted(QStringLiteral("1号楼"));
    item(made.at(0))->setData(0, NodeNameRole, QStringLiteral("八号楼"));
    YDKExcelWidget *tabs = m_page->excelWidget();
    m_page->excelGroup()->onTreeItemDoubleClicked(item(made.at(0)));
    QCOMPARE(tabs->getCurrentFilePath(), edited(made.at(0)));
    m_page->excelGroup()->onTreeItemDoubleClicked(item(made.at(1)));
    QCOMPARE(tabs->getTabInfoList().size(), 2);
    QCOMPARE(tabs->getCurrentFilePath(), edited(made.at(1)));
    QCOMPARE(tabs->getCurrentTabInfo().relationTables, made);
    QCOMPARE(*std::unique_ptr<QStringList>(tabs->getRelationTablePaths(tabs->getCurrentIndex())),
        QStringList({edited(made.at(0)), edited(made.at(1))}));
}

void tst_TreeClicks::formHeldByTwoLots_data()
{
    QTest::addColumn<QString>("formName");
    QTest::addColumn<bool>("namedAsSecond"); // the form carries the second lot's name
    QTest::newRow("named as neither lot") << QStringLiteral("报验单") << false;
    QTest::newRow("named as the second lot") << QStringLiteral("2号楼工程报验单") << true;
}

// Two lot tables whose groups on the service both hold one request form (its own list names
// neither): the form takes the same lot, shows the same texts and opens with the same relation
// row whether it opens first in a session or after both lots, in either order. The other lot
// renamed as the form comes first; and once the lot taken lets it go (its group read again when
// the lot opens), the form takes the other lot.
void tst_TreeClicks::formHeldByTwoLots()
{
    QFETCH(QString, formName);
    QFETCH(bool, namedAsSecond);
    const QString first = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    const QString second = table(kLot, QStringLiteral("n-lot"), QStringLiteral("2号楼"));
    const QString form = table(kForm, QStringLiteral("n-form"), formName);
    intoLotsMirror(form);
    m_store->table(first)->userRelations = first + QLatin1Char(',') + form;
    m_store->table(second)->userRelations = second + QLatin1Char(',') + form;
    setSubItem(first, QStringLiteral("砌体分项"));
    setSubItem(second, QStringLiteral("钢筋分项"));
    const auto lotShown = [this]() -> QString {
        const QString text
            = m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, 7, 0).toString();
        return text + QStringLiteral(" | ") + m_container->getCurrentTabInfo().relationTables.join(QLatin1Char(','));
    };
    const auto openedAfter = [&](const QStringList &lots) -> QString {
        // A session of its own.
        m_excel.reset();
        for (const QString &lot : lots) {
            doubleClick(item(lot));
            closeTabs();
        }
        doubleClick(item(form));
        const QString shown
            = m_container->getCurrentFilePath() == edited(form) ? lotShown() : QStringLiteral("the form did not open");
        closeTabs();
        return shown;
    };
    const QString alone = openedAfter({});
    const QString firstThenSecond = openedAfter({first, second});
    const QString secondThenFirst = openedAfter({second, first});
    QCOMPARE(firstThenSecond, alone);
    QCOMPARE(secondThenFirst, alone);
    QHash<QString, QString> subItems {{first, QStringLiteral("砌体")}, {second, QStringLiteral("钢筋")}};
    const auto textsOf = [&](const QString &lot) -> QString {
        return item(lot)->data(0, NodeNameRole).toString() + subItems.value(lot) + QStringLiteral(" | ") + lot
            + QLatin1Char(',') + form;
    };
    QVERIFY2(alone == textsOf(first) || alone == textsOf(second), qPrintable(alone));
    if (namedAsSecond)
        QCOMPARE(alone, textsOf(second));
    QString taken = alone == textsOf(first) ? first : second;
    QString other = taken == first ? second : first;

    // The other lot renamed as the form: it comes first now.
    if (!namedAsSecond) {
        item(other)->setData(0, NodeNameRole, formName);
        doubleClick(item(form));
        QCOMPARE(lotShown(), textsOf(other));
        closeTabs();
        std::swap(taken, other);
    }

    // The lot it took lets it go; its open reads that group again.
    m_store->table(taken)->userRelations = taken;
    doubleClick(item(taken));
    closeTabs();
    doubleClick(item(form));
    QCOMPARE(lotShown(), textsOf(other));
}

void tst_TreeClicks::loneFormReadsItsPlaceOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("copied alone") << "copied alone";
    QTest::newRow("its lot deleted") << "lot deleted";
}

// A request form that no lot's group holds asks the service, at its first open in a session,
// for its own list and the groups of the lot tables its place repeats (and of those named as
// it); lot tables of other sub-divisions and divisions are not read. The next open asks for its
// own list only.
void tst_TreeClicks::loneFormReadsItsPlaceOnly()
{
    QFETCH(QString, kind);
    const QStringList made = lotWithFormAsRestarted(QStringLiteral("1号楼"));
    // Lot tables beside its lot, and in another sub-division and another division.
    QStringList beside;
    for (const QString &name : {QStringLiteral("2号楼"), QStringLiteral("3号楼")})
        beside << table(kLot, QStringLiteral("n-lot"), name);
    QTreeWidgetItem *masonry = item(QStringLiteral("n-sub2"));
    QTreeWidgetItem *finishing
        = m_workspace.node(m_workspace.node(m_demo.gb, QStringLiteral("n-div2"), QStringLiteral("装饰装修")),
            QStringLiteral("n-sub4"), QStringLiteral("抹灰"));
    for (int i = 0; i < 6; ++i) {
        QTreeWidgetItem *folder = i % 2 ? masonry : finishing;
        const QString other = table(kLot, QStringLiteral("n-lot"), QStringLiteral("%1号楼").arg(10 + i));
        QTreeWidgetItem *lot = item(other);
        lot->parent()->removeChild(lot);
        folder->addChild(lot);
        lot->setData(0, ParentIdRole, folder->data(0, NodeIdRole));
    }
    QString form = made.at(1);
    int readable = 1 + beside.size();
    if (kind == QLatin1String("copied alone")) {
        form = m_page->copyTableItem(QStringLiteral("1号楼之二"), item(made.at(1)), QString());
        QVERIFY(!form.isEmpty());
        ++readable; // its original's lot
    } else {
        YDKMessageBoxScript boxes({1024});
        m_tree->setCurrentItem(item(made.at(0)));
        QCOMPARE(excel()->deleteTable(), 1);
        QVERIFY(!item(made.at(0)));
    }
    m_excel.reset();
    const int before = callsTo(QStringLiteral("getTableRelationsUsr"));
    doubleClick(item(form));
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QVERIFY(excel()->formWithoutLot(form));
    QCOMPARE(callsTo(QStringLiteral("getTableRelationsUsr")) - before, readable);
    closeTabs();
    doubleClick(item(form));
    QCOMPARE(callsTo(QStringLiteral("getTableRelationsUsr")) - before, readable + 1);
}

// A request form right below its template node (no folders of a lot's path) and named as no lot
// was made for a lot whose tables get no mirror folders: its first open reads the groups of
// those lot tables only, not of the lots whose tables get mirror folders.
void tst_TreeClicks::formBelowItsNodeReadsLotsWithoutMirrors()
{
    const QString form = table(kForm, QStringLiteral("n-form"), QStringLiteral("报验单"));
    QStringList lots;
    for (int i = 1; i <= 4; ++i)
        lots << table(kLot, QStringLiteral("n-lot"), QStringLiteral("%1号楼").arg(i));
    // The last two hang high enough in the standard's folder that their tables get no mirror
    // folders: right below the division, and right below the standard's folder.
    const QList<QTreeWidgetItem *> high {item(QStringLiteral("n-div")), m_demo.gb};
    for (int i = 0; i < high.size(); ++i) {
        QTreeWidgetItem *lot = item(lots.at(2 + i));
        lot->parent()->removeChild(lot);
        high.at(i)->addChild(lot);
        lot->setData(0, ParentIdRole, high.at(i)->data(0, NodeIdRole));
    }
    QCOMPARE(item(form)->parent(), m_demo.form);
    m_excel.reset();
    const int before = callsTo(QStringLiteral("getTableRelationsUsr"));
    doubleClick(item(form));
    QCOMPARE(m_container->getCurrentFilePath(), edited(form));
    QVERIFY(excel()->formWithoutLot(form));
    // Its own list, then the two high lots' groups.
    QCOMPARE(callsTo(QStringLiteral("getTableRelationsUsr")) - before, 1 + high.size());
}

// A form whose lot table's group did not hold it when read, opened again after the program sent
// that group with the form in it (a table of a work's group deleted, the rest kept under the
// lot): the group is read again and the form takes its lot.
void tst_TreeClicks::lotGroupReadAgainAfterSent()
{
    const QString record = table(kRecord, QStringLiteral("n-record"), QStringLiteral("记录"));
    const QString lot = table(kLot, QStringLiteral("n-lot"), QStringLiteral("1号楼"));
    const QString form = table(kForm, QStringLiteral("n-form"), QStringLiteral("报验单"));
    intoLotsMirror(form);
    m_store->table(record)->userRelations = QStringList({record, lot, form}).join(QLatin1Char(','));
    setSubItem(lot, QStringLiteral("砌体分项"));
    doubleClick(item(form));
    QVERIFY(excel()->formWithoutLot(form));
    QVERIFY(!m_container->getCurrentOcx()
                 ->dynamicCall("GetCellString(int,int,int)", 2, 7, 0)
                 .toString()
                 .contains(QStringLiteral("砌体")));
    closeTabs();

    YDKMessageBoxScript boxes({1024});
    m_tree->setCurrentItem(item(record));
    QCOMPARE(excel()->deleteTable(), 1);
    QCOMPARE(m_store->table(lot)->userRelations, lot + QLatin1Char(',') + form);
    doubleClick(item(form));
    QVERIFY(!excel()->formWithoutLot(form));
    QCOMPARE(m_container->getCurrentOcx()->dynamicCall("GetCellString(int,int,int)", 2, 7, 0).toString(),
        QStringLiteral("1号楼砌体"));
    QCOMPARE(m_container->getCurrentTabInfo().relationTables, QStringList({lot, form}));
}

// A click in the lot's relation row shows its request form; the keys typed next go to that form,
// not on through the window to the tree's search box.
void tst_TreeClicks::relationRowKeepsTheKeys()
{
    const QStringList made = lotWithForm(QStringLiteral("1号楼"));
    YDKExcelWidget *tabs = m_page->excelWidget();
    m_page->excelGroup()->onTreeItemDoubleClicked(item(made.at(0)));
    QCOMPARE(tabs->getCurrentFilePath(), edited(made.at(0)));
    m_page->resize(1400, 900);
    m_page->show();
    QApplication::setActiveWindow(m_page.get());
    QVERIFY(QTest::qWaitForWindowActive(m_page.get(), 10000));
    QPushButton *toForm = relationButtons(tabs->tabWidget()->currentWidget()).at(1);
    QTRY_VERIFY_WITH_TIMEOUT(toForm->isVisible(), 10000);
    YDKMessageBoxScript boxes;
    QTest::mouseClick(toForm, Qt::LeftButton);
    QCOMPARE(tabs->getCurrentFilePath(), edited(made.at(1)));
    auto *view = static_cast<CellView *>(clltest::cellOf(tabs->getCurrentOcx())->view());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(view), 10000);
    // Typed as a keyboard delivers it: the form's editor takes the key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QVERIFY(view->editor()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    m_page->hide();
}
