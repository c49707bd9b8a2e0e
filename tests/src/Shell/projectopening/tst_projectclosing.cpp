// Closing the open project on every road, with and without unsaved or half-typed tables, and deleting it.
#include "tst_projectopening.h"

#include "YDKWriteFailureText.h"

#include <cerrno>
#include <unistd.h>

void tst_ProjectOpening::closingDestroysEverything()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QPointer<YDKProjWidget> page = m_window->projWidget();
    const QString readFile = m_window->currentProject()->readPath() + QStringLiteral("t.ydk");
    QFile f(readFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    m_window->doShowConstructLogWnd();
    m_window->doShowTestAccountWnd();
    m_window->actUser();
    m_window->doShowProjWorkWnd();
    QList<QPointer<QMdiSubWindow>> auxiliary {m_window->constructLogSubWindow(), m_window->testAccountSubWindow(),
        m_window->userCenterSubWindow(), m_window->projectWorksSubWindow()};
    for (const auto &sub : auxiliary)
        QVERIFY(sub);

    QMetaObject::invokeMethod(m_window.get(), "closeProject");
    QVERIFY(!page);
    for (const auto &sub : auxiliary)
        QVERIFY(!sub);
    QVERIFY(!m_window->currentProject());
    QVERIFY(!QFile::exists(readFile));
    QVERIFY(m_window->startupSubWindow());
    QVERIFY(m_window->startupSubWindow()->isMaximized());
    QVERIFY(qobject_cast<YDKStartupWidget *>(m_window->startupSubWindow()->widget()));
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 1);
    // The ribbon pages are the window's again.
    QCOMPARE(m_window->ribbonBar()->page(0)->groupCount(), 0);
}

void tst_ProjectOpening::closingReportsAFailedUpload()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    const QString file = m_window->currentProject()->editPath() + QStringLiteral("t-1.ydk");
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-02.ydk"), file));
    YDKExcelWidget *tabs = m_window->projWidget()->excelWidget();
    QVERIFY(tabs->openTable(file, QStringLiteral("原始记录")) > 0);
    tabs->setCurrentIndex(0);
    m_fixture.m_double.document().setRawReply(
        QStringLiteral("/api/v2/interface/table/saveTable"), QByteArrayLiteral(R"({"state":"500"})"));
    YDKMessageBoxScript script;

    // The table area's last upload fails while the project window goes: it says so.
    QMetaObject::invokeMethod(m_window.get(), "closeProject");
    QCOMPARE(script.texts(), QStringList {QStringLiteral("当前文件上传未成功")});
    QVERIFY(!m_window->currentProject());
    QVERIFY(m_window->startupSubWindow());
}

void tst_ProjectOpening::closeRoadsAskAfterFailedSave_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    const QList<QPair<const char *, int>> answers {
        {"save again", QMessageBox::Ok}, {"close without saving", QMessageBox::Discard}, {"stay", QMessageBox::Cancel}};
    for (const char *road :
        {"tab close button", "close project", "exit", "window close", "delete project", "window end"}) {
        for (const auto &answer : answers) {
            // The window's end cannot stay.
            if (QByteArray(road) != "window end" || answer.second != QMessageBox::Cancel)
                QTest::addRow("%s, %s", road, answer.first) << road << answer.second;
        }
    }
}

// Every road that closes a table's tab or the project asks after the table's save failed: the
// box appears, each answer does what it says, and what was typed after the failure is kept.
void tst_ProjectOpening::closeRoadsAskAfterFailedSave()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    const QString file = openWithTable(QStringLiteral("原始记录"));
    QVERIFY(!file.isEmpty());
    const QString queued = m_window->currentProject()->cachePath() + QStringLiteral("t-1.ydk");
    // The program folder outlives the rows.
    QFile::remove(file);
    QFile::remove(queued);
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-02.ydk"), file));
    YDKExcelWidget *tabs = m_window->projWidget()->excelWidget();
    QVERIFY(tabs->openTable(file, QStringLiteral("原始记录")) > 0);
    tabs->setCurrentIndex(0);
    QAxWidget *ocx = tabs->getTabInfoList().at(0).ocx;
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("失败前"));
    const QByteArray before = contents(file);
    QString id = QStringLiteral("p1");
    auto takeRoad = [&] {
        if (road == "tab close button") {
            auto *button = qobject_cast<QAbstractButton *>(
                tabs->tabWidget()->tabBar()->tabButton(tabs->findTab(file), QTabBar::RightSide));
            QVERIFY(button && button->isVisible());
            button->click();
        } else if (road == "close project") {
            QMetaObject::invokeMethod(m_window.get(), "closeProject");
        } else if (road == "exit") {
            m_window->openBackstage();
            QAction *exit = nullptr;
            for (QAction *action : m_window->backstageView()->findChildren<QAction *>()) {
                if (action->text() == QStringLiteral("退出"))
                    exit = action;
            }
            QVERIFY(exit);
            auto *button = qobject_cast<QAbstractButton *>(m_window->backstageView()->widgetForAction(exit));
            QVERIFY(button && button->isVisible());
            button->click();
        } else if (road == "window close") {
            m_window->close();
        } else if (road == "delete project") {
            emit m_window->openProjectPage()->signalDeleted(id);
        } else {
            m_window.reset();
        }
    };
    const bool tabRoad = road == "tab close button";
    auto closed = [&] { return tabRoad ? tabs->findTab(file) < 0 : (!m_window || !m_window->currentProject()); };
    // One save fails (all its attempts); the next one works.
    cellOf(ocx)->setFailingSaves(YDKTableSave::kAttempts);
    m_fixture.m_double.document().clearCalls();
    YDKMessageBoxScript script({answer});
    QByteArray expected = CellDocument::save(cellOf(ocx)->workbook());
    takeRoad();
    // Closing the project names the table.
    const QString choice = tabRoad ? kSaveChoice : kSaveChoice + QStringLiteral("\n原始记录");
    QCOMPARE(script.texts().value(0), choice);
    QCOMPARE(script.shown().first().buttons.size(), road == "window end" ? 2 : 3);

    if (answer == QMessageBox::Cancel) {
        QVERIFY(!closed());
        QVERIFY(m_window->isVisible());
        QCOMPARE(contents(file), before);
        QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("delProj")), 0);
        QVERIFY(!m_fixture.m_store->project(QStringLiteral("p1"))->deleted);
        // Typed after the failure; the next close saves it without asking.
        ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("失败后"));
        expected = CellDocument::save(cellOf(ocx)->workbook());
        takeRoad();
        QCOMPARE(script.texts().count(choice), 1);
    }
    QVERIFY(closed());
    if (answer == QMessageBox::Discard) {
        QCOMPARE(contents(file), before);
        QCOMPARE(m_fixture.m_store->table(QStringLiteral("t-1"))->file, QByteArray("old"));
    } else {
        QByteArray document, config;
        QVERIFY(readTableFile(file, document, config));
        QCOMPARE(document, expected);
        // The service's copy, or the queued one that the upload thread takes there.
        if (tabRoad)
            QCOMPARE(contents(queued), contents(file));
        else
            QCOMPARE(m_fixture.m_store->table(QStringLiteral("t-1"))->file, contents(file));
    }
    if (road == "delete project")
        QVERIFY(m_fixture.m_store->project(QStringLiteral("p1"))->deleted);
}

void tst_ProjectOpening::closingQuestionNamesTheCause_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("told"); // %1: the folder
    for (const char *road : {"window close", "close project"}) {
        QTest::addRow("temporary folder full, %s", road) << "temporary folder full" << road << savecause::kDiskFull;
        QTest::addRow("Edit folder read-only, %s", road) << "Edit folder read-only" << road << savecause::kReadOnly;
        QTest::addRow("table file's disk full, %s", road) << "table file's disk full" << road << savecause::kDiskFull;
        QTest::addRow("table file held, %s", road) << "table file held" << road << savecause::kHeld;
    }
}

// The question at the program's close names why the save failed and where, as the tab's own
// roads do; 不保存 then closes with nothing of the table sent or queued for sending.
void tst_ProjectOpening::closingQuestionNamesTheCause()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, road);
    QFETCH(QString, told);
    const QString file = openWithTable(QStringLiteral("原始记录"));
    QVERIFY(!file.isEmpty());
    YDKProject *project = m_window->currentProject();
    const QString cache = project->cachePath();
    for (const QString &name : QDir(cache).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(cache + name);
    QFile::remove(file);
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-02.ydk"), file));
    YDKExcelWidget *tabs = m_window->projWidget()->excelWidget();
    QVERIFY(tabs->openTable(file, QStringLiteral("原始记录")) > 0);
    tabs->setCurrentIndex(0);
    tabs->getTabInfoList().at(0).ocx->dynamicCall(
        "SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("不保存的值"));
    const QByteArray before = contents(file);

    std::unique_ptr<FullTemporaryFolder> temporary;
    std::unique_ptr<EditFolderObstacle> edit;
    bool held = false;
    auto release = qScopeGuard([&] {
        if (held)
            QProcess::execute(QStringLiteral("umount"), {file});
    });
    QString folder = QDir::cleanPath(project->editPath());
    if (obstacle == "temporary folder full") {
        temporary = std::make_unique<FullTemporaryFolder>();
        if (!temporary->isSet())
            QSKIP("a small file system needs mount rights");
        folder = YDKSaveTempFile::folder();
    } else if (obstacle == "table file held") {
        held = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), file, file}) == 0;
        if (!held)
            QSKIP("a held file needs mount rights");
    } else {
        edit = std::make_unique<EditFolderObstacle>(
            obstacle == "Edit folder read-only" ? EditFolderObstacle::ReadOnly : EditFolderObstacle::DiskFull,
            project->editPath(), cache);
        if (!edit->isSet())
            QSKIP("an unwritable Edit folder needs mount rights");
    }
    m_fixture.m_double.document().clearCalls();
    YDKMessageBoxScript script({QMessageBox::Discard});
    if (road == "window close")
        m_window->close();
    else
        QMetaObject::invokeMethod(m_window.get(), "closeProject");
    QCOMPARE(script.texts(), QStringList {kSaveChoice + QStringLiteral("\n原始记录\n") + told.arg(folder)});
    QVERIFY(!m_window->currentProject());
    QCOMPARE(callsContaining(QStringLiteral("table/saveTable")), 0);
    QCOMPARE(QDir(cache).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(contents(file), before);
}

void tst_ProjectOpening::closingAsksOnceAboutEveryUnsavedTable_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("save, the folder writable again") << int(QMessageBox::Ok);
    QTest::newRow("close without saving") << int(QMessageBox::Discard);
    QTest::newRow("stay") << int(QMessageBox::Cancel);
}

// Three tables edited while the project's folder cannot be written, and a log saved by 返回
// before that: closing asks once, naming the three (never the log), and each answer holds for
// all three.
void tst_ProjectOpening::closingAsksOnceAboutEveryUnsavedTable()
{
    QFETCH(int, answer);
    // Two tables of the project window and the log window's log hold edits; the fourth table
    // was saved when its tab was left and is current again at the close.
    const QStringList names {QStringLiteral("原始记录一"), QStringLiteral("隐蔽验收二"), QStringLiteral("2026-3-7"),
        QStringLiteral("已保存表")};
    const QStringList ids {
        QStringLiteral("t-1"), QStringLiteral("t-2"), QStringLiteral("t-log"), QStringLiteral("t-saved")};
    for (int i = 0; i < ids.size(); ++i) {
        DocumentStore::Table table;
        table.id = ids.at(i);
        table.projectId = QStringLiteral("p1");
        table.name = names.at(i);
        table.parentId = QStringLiteral("p1-lots");
        table.file = "old";
        m_fixture.m_store->addTable(table);
    }
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    YDKProject *project = m_window->currentProject();
    // Kept as text: the project goes with the close.
    const QString editPath = project->editPath();
    auto file = [&](int i) -> QString { return editPath + ids.at(i) + QStringLiteral(".ydk"); };
    for (int i = 0; i < ids.size(); ++i) {
        QFile::remove(file(i));
        QFile::remove(project->cachePath() + ids.at(i) + QStringLiteral(".ydk"));
        QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-02.ydk"), file(i)));
    }
    auto documentOf = [](const QString &path) {
        QByteArray document, config;
        return readTableFile(path, document, config) ? document : QByteArray();
    };
    // The log window's table area with its log, left by 返回.
    m_window->doShowConstructLogWnd();
    auto *logTables = new YDKExcelWidget(project, nullptr);
    logTables->setParent(m_window->constructLogSubWindow()->widget());
    QVERIFY(logTables->openTable(file(2), names.at(2)) > 0);
    logTables->setCurrentIndex(0);
    emit m_window->hideConstructLogWnd();

    YDKExcelWidget *tabs = m_window->projWidget()->excelWidget();
    auto tabOf = [&](int i) -> QAxWidget * { return tabs->getTabInfoList().at(tabs->findTab(file(i))).ocx; };
    for (int i : {3, 0, 1})
        QVERIFY(tabs->openTable(file(i), names.at(i)) > 0);
    tabs->setCurrentIndex(tabs->findTab(file(3)));
    QVERIFY(typeIntoCell(tabOf(3), QStringLiteral("已保存")));

    // The Edit folder and the upload queue inside it take no files: without write permission,
    // and (for a run with every permission) with each finished file refused before it replaces
    // its table, as a folder that cannot take a new entry refuses it.
    const QStringList folders {editPath, project->cachePath()};
    bool writable = true;
    auto setWritable = [&](bool value) {
        writable = value;
        const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (const QString &folder : folders)
            QFile::setPermissions(folder, value ? all : all & ~QFileDevice::WriteOwner);
    };
    YDKAtomicFile::setBeforeRenameHook(
        [&](const QString &temporaryPath) { return writable || !temporaryPath.startsWith(editPath); });
    auto restore = qScopeGuard([&] {
        setWritable(true);
        YDKAtomicFile::setBeforeRenameHook({});
        YDKMessageBox::setScriptHandler({});
    });
    QList<QByteArray> before, expected;
    const QString kSaveFailed = QStringLiteral("表格保存失败");
    QString cause;
    {
        // Left for the first table, the fourth is saved; then the folder stops taking files, and
        // each tab left for the next says its save failed and keeps its edits.
        YDKMessageBoxScript leaving;
        tabs->setCurrentIndex(tabs->findTab(file(0)));
        QVERIFY(!tabs->getTabInfoList().at(tabs->findTab(file(3))).modified);
        setWritable(false);
        // An ordinary user meets the lost write bit itself and is told its cause (worded as every
        // write failure is); root passes it and meets only the refused rename, which has none.
        const QString cache = QDir::cleanPath(project->cachePath());
        if (::access(QFile::encodeName(cache).constData(), W_OK) != 0)
            cause = QStringLiteral("\n%1\n%2")
                        .arg(YDKWriteFailureText::cause(cache, EACCES),
                            YDKWriteFailureText::advice(EACCES, QStringLiteral("再保存")));
        for (int i = 0; i < ids.size(); ++i)
            before << contents(file(i));
        QVERIFY(typeIntoCell(tabOf(0), names.at(0)));
        tabs->setCurrentIndex(tabs->findTab(file(1)));
        QVERIFY(typeIntoCell(tabOf(1), names.at(1)));
        tabs->setCurrentIndex(tabs->findTab(file(3)));
        QCOMPARE(leaving.texts(), (QStringList {kSaveFailed + cause, kSaveFailed + cause}));
    }
    // A change the log's edit flag does not see.
    QAxWidget *log = logTables->getTabInfoList().at(0).ocx;
    log->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("日志"));
    for (QAxWidget *ocx : {tabOf(0), tabOf(1), log})
        expected << CellDocument::save(cellOf(ocx)->workbook());
    const QByteArray savedTable = documentOf(file(3));

    m_fixture.m_double.document().clearCalls();
    QStringList asked;
    YDKMessageBox::setScriptHandler([&](YDKMessageBox &box) {
        asked << box.text();
        if (answer != QMessageBox::Cancel)
            setWritable(true);
        return answer;
    });
    QMetaObject::invokeMethod(m_window.get(), "closeProject");
    QCOMPARE(asked, QStringList(kSaveChoice + QStringLiteral("\n原始记录一\n隐蔽验收二\n2026-3-7") + cause));

    if (answer == QMessageBox::Cancel) {
        // Everything stays open with its edits; once the folder takes files the close saves all.
        QVERIFY(m_window->currentProject());
        for (int i : {0, 1})
            QVERIFY(tabs->getTabInfoList().at(tabs->findTab(file(i))).modified);
        setWritable(true);
        QMetaObject::invokeMethod(m_window.get(), "closeProject");
        QCOMPARE(asked.size(), 1);
    }
    QVERIFY(!m_window->currentProject());
    QCOMPARE(documentOf(file(3)), savedTable);
    for (int i = 0; i < 3; ++i) {
        if (answer == QMessageBox::Discard)
            QCOMPARE(contents(file(i)), before.at(i));
        else
            QCOMPARE(documentOf(file(i)), expected.at(i));
    }
    // Each window's current table goes up when its file holds it: the log only when saved.
    QCOMPARE(m_fixture.m_store->table(QStringLiteral("t-saved"))->file, contents(file(3)));
    QCOMPARE(m_fixture.m_store->table(QStringLiteral("t-log"))->file,
        answer == QMessageBox::Discard ? QByteArray("old") : contents(file(2)));
}

void tst_ProjectOpening::closingWhileTypingKeepsTheText_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("tableTemplate");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("said");
    const QPoint measured(7, 10), plain(2, 2);
    const QStringList none;
    const QStringList formulaRefused {
        QStringLiteral("表格中不能输入公式（以“=”开头的内容不会计算）。\n请直接填写结果，或去掉开头的“=”。")};
    QTest::newRow("title-bar close, a measured value") << "window close"
                                                       << "demo-tpl-01" << measured << "4711" << none;
    QTest::newRow("title-bar close, a typed formula kept as text")
        << "window close"
        << "demo-tpl-02" << plain << "=1+1" << formulaRefused;
    // The unit goes into the table's configuration as well, which is saved with the text.
    QTest::newRow("title-bar close, a construction company") << "window close"
                                                             << "demo-tpl-01" << QPoint(3, 4) << "旅程建工集团" << none;
    QTest::newRow("退出, a measured value") << "exit"
                                            << "demo-tpl-01" << measured << "4711" << none;
    QTest::newRow("close project, a measured value") << "close project"
                                                     << "demo-tpl-01" << measured << "4711" << none;
    QTest::newRow("window end, a measured value") << "window end"
                                                  << "demo-tpl-01" << measured << "4711" << none;
}

// A value typed with the keys into a cell and left in its editor (no Return) when the window is
// closed, by its title bar's close or another road that ends the project, is saved as Return
// would take it (a formula told in words and kept as text): the program started again shows it.
void tst_ProjectOpening::closingWhileTypingKeepsTheText()
{
    QFETCH(QString, road);
    QFETCH(QString, tableTemplate);
    QFETCH(QPoint, cell);
    QFETCH(QString, typed);
    QFETCH(QStringList, said);
    const QString file = openWithTable(QStringLiteral("检验批"));
    QVERIFY(!file.isEmpty());
    QFile::remove(file);
    QFile::remove(m_window->currentProject()->cachePath() + QStringLiteral("t-1.ydk"));
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/") + tableTemplate + QStringLiteral(".ydk"), file));
    YDKExcelWidget *tabs = m_window->projWidget()->excelWidget();
    QVERIFY(tabs->openTable(file, QStringLiteral("检验批")) > 0);
    tabs->setCurrentIndex(0);
    QAxWidget *ocx = tabs->getCurrentOcx();
    const QString before = ocx->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), 0).toString();
    QVERIFY(before != typed);

    // Clicked and typed into, key by key; the editor still holds the text.
    auto *view = qobject_cast<CellView *>(cellOf(ocx)->view());
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible() && !view->cellRect(cell.x(), cell.y()).isEmpty(), 10000);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(cell.x(), cell.y()).center());
    QCOMPARE(ocx->dynamicCall("GetCurrentCol()").toInt(), cell.x());
    QCOMPARE(ocx->dynamicCall("GetCurrentRow()").toInt(), cell.y());
    // Key by key, each with its character as a keyboard or an input method gives it.
    for (const QChar ch : typed) {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : view, &release);
    }
    QVERIFY(view->editor()->isVisible());
    QVERIFY(cellOf(ocx)->editorOpen());
    QCOMPARE(cellOf(ocx)->editorText(), typed);

    YDKMessageBoxScript script({kOk});
    if (road == "window close") {
        QVERIFY(m_window->close());
    } else if (road == "exit") {
        m_window->openBackstage();
        QAction *exit = nullptr;
        for (QAction *action : m_window->backstageView()->findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("退出"))
                exit = action;
        }
        QVERIFY(exit);
        auto *button = qobject_cast<QAbstractButton *>(m_window->backstageView()->widgetForAction(exit));
        QVERIFY(button && button->isVisible());
        button->click();
    } else if (road == "close project") {
        QMetaObject::invokeMethod(m_window.get(), "closeProject");
    } else {
        m_window.reset();
    }
    QVERIFY(!m_window || !m_window->currentProject());
    QCOMPARE(script.texts(), said);

    // Started again: a new window opens the project and the table.
    m_window = std::make_unique<YDKMainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 10000));
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    tabs = m_window->projWidget()->excelWidget();
    QVERIFY(tabs->openTable(file, QStringLiteral("检验批")) > 0);
    tabs->setCurrentIndex(tabs->findTab(file));
    QCOMPARE(
        tabs->getCurrentOcx()->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), 0).toString(), typed);
    // The service holds what the file holds; a filling cell's record in the configuration
    // names the text too.
    QCOMPARE(m_fixture.m_store->table(QStringLiteral("t-1"))->file, contents(file));
    QByteArray document, config;
    QVERIFY(readTableFile(file, document, config));
    QCOMPARE(config.contains(typed.toUtf8()), cell == QPoint(3, 4));
}

void tst_ProjectOpening::returnToBackstageClosesTheProject()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QVERIFY(!m_window->ribbonBar()->backstageCloseButton()->isHidden());

    m_window->returnToBackstage();
    QVERIFY(m_window->backstageView()->isVisible());
    QVERIFY(m_window->ribbonBar()->backstageCloseButton()->isHidden());
    QVERIFY(!m_window->currentProject());
    QVERIFY(m_window->startupSubWindow());
}

void tst_ProjectOpening::auxiliaryWindowsAndRibbon()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    ribbon::RibbonBar *bar = m_window->ribbonBar();
    QMdiSubWindow *project = m_window->projectSubWindow();

    for (int round = 0; round < 2; ++round) {
        m_window->doShowConstructLogWnd();
        QVERIFY(m_window->constructLogSubWindow()->isVisible());
        QVERIFY(project->isHidden());
        QVERIFY(bar->isMinimized());

        m_window->doShowProjWorkWnd();
        QVERIFY(m_window->projectWorksSubWindow()->isVisible());
        QVERIFY(project->isHidden());

        emit m_window->showTestAccountWnd();
        QVERIFY(m_window->testAccountSubWindow()->isMaximized());
        QVERIFY(m_window->constructLogSubWindow()->isHidden());
        QVERIFY(m_window->projectWorksSubWindow()->isHidden());
        QVERIFY(bar->isMinimized());

        m_window->actUser();
        QVERIFY(m_window->userCenterSubWindow()->isMaximized());
        QVERIFY(bar->isMinimized());

        emit m_window->hideConstructLogWnd();
        QVERIFY(project->isVisible());
        QVERIFY(project->isMaximized());
        QVERIFY(m_window->userCenterSubWindow()->isHidden());
        QVERIFY(!bar->isMinimized());
    }
    QCOMPARE(m_logWindows, 1);
    QCOMPARE(m_ledgerWindows, 1);
    QCOMPARE(m_userWindows, 1);
    QCOMPARE(m_fixture.records.last().at(1), QStringLiteral("项目流水"));

    // The editing ribbon's wish for the project window arrives after the 20 ms delay.
    m_window->doShowConstructLogWnd();
    emit m_window->showProjWnd();
    QVERIFY(project->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(project->isVisible(), 10000);

    // A new project gets its own windows.
    YDKProjectInfo other = infoOf(QStringLiteral("p2"));
    QCOMPARE(m_window->doOpenProject(other, false), 1);
    m_window->doShowConstructLogWnd();
    QCOMPARE(m_logWindows, 2);
}

void tst_ProjectOpening::userCentreBackShowsTheProject()
{
    // Without a project the start page comes back.
    m_window->actUser();
    auto *centre = qobject_cast<FakeUserCentre *>(m_window->userCenterSubWindow()->widget());
    QVERIFY(centre);
    emit centre->backFromUserWnd();
    QVERIFY(m_window->startupSubWindow()->isVisible());
    QVERIFY(m_window->userCenterSubWindow()->isHidden());
    QVERIFY(!m_window->ribbonBar()->isMinimized());

    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    m_window->userAction()->trigger();
    QVERIFY(m_window->projectSubWindow()->isHidden());
    centre = qobject_cast<FakeUserCentre *>(m_window->userCenterSubWindow()->widget());
    emit centre->backFromUserWnd();
    QVERIFY(m_window->projectSubWindow()->isVisible());
    QVERIFY(!m_window->ribbonBar()->isMinimized());
}

void tst_ProjectOpening::openProjectDialog()
{
    ModalCloser dialog;
    dialog.arm();
    m_window->openProject();
    QCOMPARE(dialog.seen, 1);
    QCOMPARE(dialog.title, QStringLiteral("打开工程"));
    QCOMPARE(dialog.size, QSize(1000, 700));

    m_fixture.reset({});
    YDKMessageBoxScript script;
    m_window->openProject();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("没有工程请先创建工程")});
}

void tst_ProjectOpening::deletingTheOpenProject_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("confirmed") << false;
    QTest::newRow("refused") << true;
}

void tst_ProjectOpening::deletingTheOpenProject()
{
    QFETCH(bool, refused);
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    if (refused) {
        m_fixture.m_double.document().setReply(BackstageFixture::apiPath("delProj"), QJsonObject {{"state", "500"}},
            DocumentServiceDouble::Encoding::Plain);
    }
    YDKMessageBoxScript script;
    QString id = QStringLiteral("p1");

    // Through the open-project page's signal, as the user deletes it there.
    emit m_window->openProjectPage()->signalDeleted(id);
    QVERIFY(!m_window->currentProject());
    QVERIFY(m_window->startupSubWindow()->isVisible());
    QCOMPARE(script.texts(), QStringList {refused ? QStringLiteral("删除失败") : QStringLiteral("当前工程已被删除")});
    QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("delProj")), 1);
    QCOMPARE(m_fixture.m_store->project(QStringLiteral("p1"))->deleted, !refused);

    // Another project's deletion shows nothing and returns the result.
    QString other = QStringLiteral("p2");
    QCOMPARE(m_window->doDelProject(other) == 1, !refused);
    QCOMPARE(script.texts().size(), 1);
}

void tst_ProjectOpening::deletingAllProjects_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deletions");
    QTest::newRow("OK") << kOk << 4;
    QTest::newRow("Cancel") << 0 << 0;
}

void tst_ProjectOpening::deletingAllProjects()
{
    QFETCH(int, answer);
    QFETCH(int, deletions);
    m_fixture.reset(
        {fixtureProject("a", "A"), fixtureProject("b", "B"), fixtureProject("c", "C"), fixtureProject("d", "D")});
    YDKMessageBoxScript script({answer});

    QMetaObject::invokeMethod(m_window.get(), "deleteAllProjAct");
    QCOMPARE(script.texts(), QStringList {QStringLiteral("是否删除所有工程?")});
    QStringList deleted;
    for (const DocumentCall &call : m_fixture.callsOf(BackstageFixture::apiPath("delProj")))
        deleted << call.request.formValue(QStringLiteral("projid"));
    deleted.sort();
    const QStringList all {"a", "b", "c", "d"};
    QCOMPARE(deleted, deletions ? all : QStringList());
}
