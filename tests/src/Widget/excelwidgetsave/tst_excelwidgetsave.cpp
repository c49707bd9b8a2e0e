// Saving and closing tabs of the table container over real spreadsheet controls, the tab menu,
// and the final upload of the current table to the service double.
#include "tst_excelwidgetsave.h"

namespace {

// Lists plain files only, sorted by name, so results compare directly with literal lists.
// Subfolders and hidden files are left out, and a folder that does not exist gives an empty list
// just as an empty one does.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A control that reports every save as done but leaves an empty file behind.
class EmptySaveControl : public AxControl
{
public:
    // Opening the target for writing creates it with no bytes, and the returned 1 reports success.
    // The caller can therefore notice the failure only by looking at the file itself. Calls other
    // than SaveFile answer an invalid QVariant.
    QVariant invoke(const char *signature, QVariantList &args) override
    {
        if (QByteArray(signature).startsWith("SaveFile")) {
            ++saves;
            QFile file(args.value(0).toString());
            file.open(QIODevice::WriteOnly);
            return 1;
        }
        return QVariant();
    }
    // Static because the instance is made by the registered factory and the tests hold no pointer
    // to it. init() puts it back to zero, so a count covers one test row.
    static int saves;
};
int EmptySaveControl::saves = 0;

} // namespace

// Runs once, before any row. Both control classes must be registered before a QAxWidget is made
// from them: openTable needs the cell control, and failedSaves() creates a widget from
// kEmptySaveControl directly.
void tst_ExcelWidgetSave::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    QAxWidget::registerControl(kEmptySaveControl, [](QAxWidget *) { return new EmptySaveControl; });
    qRegisterMetaType<QAxWidget *>();
}

// Gives each test row its own folder, project and store, so files and uploads of one row cannot
// show up in the next. The folder has to exist before the environment variable and the program
// folder override can point into it.
void tst_ExcelWidgetSave::init()
{
    // Set again for each row because the "unreachable" case of finalUploadFailures() points this
    // variable at a port nobody listens on.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    // Replacing the pointer also removes the previous row's folder, since cleanup() leaves it in
    // place.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The control's temporary save files of this test only, whatever else saves meanwhile.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(m_dir->path() + QStringLiteral("/tmp")));
    platform::setProgramFolderOverride(m_dir->path());
    m_store = std::make_unique<DocumentStore>();
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    project.name = QStringLiteral("P");
    m_store->addProject(project);
    for (const char *id : {"t1", "t2", "t3", "t4"}) {
        DocumentStore::Table table;
        table.id = QLatin1String(id);
        table.projectId = project.id;
        table.name = table.id;
        // A marker for "never uploaded": tests that expect nothing to reach the service check that
        // stored("t1") is still exactly these bytes.
        table.file = "old";
        m_store->addTable(table);
    }
    // The tables are in the store by now. The call list is emptied right after, so a test starts
    // counting requests from zero.
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    m_project = std::make_unique<YDKProject>(testProjectInfo());
    EmptySaveControl::saves = 0;
}

// Undoes what a row may have changed, also after a failed check. The container goes before the
// project, because it was built on the raw pointer m_project.get(). The timeouts go back to their
// defaults since the "silent" upload case shortens one of them.
void tst_ExcelWidgetSave::cleanup()
{
    destroyContainer();
    networkTimeouts() = YDKNetworkTimeouts();
    m_project.reset();
    platform::setProgramFolderOverride(QString());
    qunsetenv("TMPDIR");
}

// Also serves tests that have already reset m_container themselves, so it must cope with there
// being no container left. The page is released last, after the container that was put on it.
void tst_ExcelWidgetSave::destroyContainer()
{
    closeQuietly(m_container);
    m_page.reset();
}

// Builds a table file by splitting a template into its document and configuration parts and
// writing both under the path of the given id. An empty result means that the write failed;
// openEdited() passes the result straight on to openTable.
QString tst_ExcelWidgetSave::writeTable(const QString &id, const QString &templ)
{
    QByteArray document, config;
    readTableFile(kTemplates + QLatin1Char('/') + templ + QStringLiteral(".ydk"), document, config);
    const QString path = edited(id);
    return writeTableFile(document, config, path) ? path : QString();
}

// Hands out the container held in m_container and makes a new one when there is none. That is why
// a test can call this again after m_container.reset() and go on with a fresh container.
YDKExcelWidget *tst_ExcelWidgetSave::container()
{
    return containerOnPage(m_project.get(), m_page, m_container);
}

// Opens a table and leaves it with one unsaved edit, returning its control, or nullptr if the open
// did not answer 1. Callers check the result with QVERIFY before using it.
QAxWidget *tst_ExcelWidgetSave::openEdited(const QString &id, const QString &text)
{
    YDKExcelWidget *w = container();
    if (w->openTable(writeTable(id), id) != 1)
        return nullptr;
    // The tab is found by its path instead of being taken as the last one, so the helper works
    // with other tabs already open.
    const int index = w->findTab(edited(id));
    QAxWidget *ocx = w->getTabInfoList().at(index).ocx;
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, text);
    // The flag is set by hand, so the tab counts as edited whatever the control reports about the
    // cell change above.
    w->getTabInfoList()[index].modified = true;
    return ocx;
}

void tst_ExcelWidgetSave::outOfRange_data()
{
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("offset"); // -1: index -1; 0: the tab count
    QTest::newRow("save -1") << false << -1;
    QTest::newRow("save count") << false << 0;
    QTest::newRow("close -1") << true << -1;
    QTest::newRow("close count") << true << 0;
}

// An index outside the tab list must be turned down with -1, a value apart from the 1 of a
// finished save and the 0 of a failed one, and must leave tabs, table files and queue alone.
void tst_ExcelWidgetSave::outOfRange()
{
    QFETCH(bool, close);
    QFETCH(int, offset);
    QVERIFY(openEdited(QStringLiteral("t1")));
    QVERIFY(openEdited(QStringLiteral("t2")));
    YDKExcelWidget *w = container();
    // Read after both opens, so anything written while opening and switching tabs is part of the
    // baseline and only the call under test can make a difference.
    const QByteArray before = contents(edited("t1")) + contents(edited("t2"));
    // With two tabs open the valid indexes are 0 and 1, so the "count" rows pass 2, the first
    // index past the end.
    const int index = offset < 0 ? -1 : w->getTabInfoList().size();
    QCOMPARE(close ? w->closeTab(index, true, false) : w->saveTab(index, true), -1);
    QCOMPARE(w->tabWidget()->count(), 2);
    QCOMPARE(w->getTabInfoList().size(), 2);
    QCOMPARE(contents(edited("t1")) + contents(edited("t2")), before);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
}

// Saves the same tab twice with different text. The second round shows that a save replaces both
// the table file and the queue copy left by the first, and that the modified flag is cleared
// again.
void tst_ExcelWidgetSave::saveWritesTableAndQueue()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"));
    QVERIFY(ocx);
    YDKExcelWidget *w = container();
    QSignalSpy saved(w, &YDKExcelWidget::saveFile);
    for (const QString &text : {QStringLiteral("第一次"), QStringLiteral("第二次")}) {
        ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, text);
        w->getTabInfoList()[0].modified = true;
        QCOMPARE(w->saveTab(0, false), 1);
        QByteArray document, config, expectedConfig;
        QVERIFY(readTableFile(edited("t1"), document, config));
        // The file's document part must equal what the control's workbook serialises to at this
        // moment, byte for byte. The configuration part is checked in the same way against the
        // tab's cllWidget.
        QCOMPARE(document, CellDocument::save(cellOf(ocx)->workbook()));
        w->getTabInfoList().at(0).cllWidget->getConfigBytes(expectedConfig);
        QCOMPARE(config, expectedConfig);
        QCOMPARE(contents(cached("t1")), contents(edited("t1")));
        QVERIFY(!w->getTabInfoList().at(0).modified);
        QCOMPARE(w->tabWidget()->count(), 1);
        // takeFirst also removes the signal from the spy, so the second round reads its own
        // emission and not the first one's.
        QCOMPARE(saved.takeFirst().value(0).toString(), edited("t1"));
        // The temporary document file goes with the save.
        QCOMPARE(QDir(YDKSaveTempFile::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    // Beyond equal bytes, the saved document must load back into a workbook equal to the one still
    // held by the control.
    CellWorkbook reloaded;
    QByteArray document, config;
    readTableFile(edited("t1"), document, config);
    QVERIFY(CellDocument::load(document, &reloaded));
    QVERIFY(reloaded == cellOf(ocx)->workbook());
}

// A document taken for a write on a worker that finishes late never replaces what a later save
// wrote: the table file and its queue copy keep the newer edits.
void tst_ExcelWidgetSave::lateWriteNeverReplacesNewerSave()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"));
    QVERIFY(ocx);
    YDKExcelWidget *w = container();
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("先取走的"));
    // Takes the document but does not write it yet, standing in for a worker that is slow to
    // finish. It holds the first text, while the save below writes the second.
    YDKTableSave::TakenDocument older;
    QVERIFY(YDKTableSave::takeDocument(ocx, older));
    QCOMPARE(older.bytes, CellDocument::save(cellOf(ocx)->workbook()));
    QByteArray config;
    w->getTabInfoList().at(0).cllWidget->getConfigBytes(config);
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("后保存的"));
    w->getTabInfoList()[0].modified = true;
    QCOMPARE(w->saveTab(0, false), 1);
    const QByteArray newer = contents(edited("t1"));
    // The outdated write still reports success, yet both files keep the bytes that saveTab put
    // there. A true result therefore means "nothing went wrong", not "these bytes are now on
    // disk".
    QVERIFY(YDKTableSave::writeFiles(older, config, edited("t1"), m_project->cachePath()));
    QCOMPARE(contents(edited("t1")), newer);
    QCOMPARE(contents(cached("t1")), newer);
    // A document taken after the save is written.
    YDKTableSave::TakenDocument latest;
    QVERIFY(YDKTableSave::takeDocument(ocx, latest));
    // Each taken document carries an order number that grows with every take. It tells an older
    // document from a newer one, however late its write happens.
    QVERIFY(latest.order > older.order);
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("最后的"));
    // Taken a second time into the same variable, after another edit. The bytes now differ from
    // what is on disk, so the comparison below can only hold if writeFiles really wrote them.
    QVERIFY(YDKTableSave::takeDocument(ocx, latest));
    QVERIFY(YDKTableSave::writeFiles(latest, config, edited("t1"), m_project->cachePath()));
    QByteArray document, part2;
    QVERIFY(readTableFile(edited("t1"), document, part2));
    QCOMPARE(document, latest.bytes);
    QCOMPARE(contents(cached("t1")), contents(edited("t1")));
}

// One failing attempt must not fail the save: the first SaveFile call fails, the second works, and
// saveTab answers 1 without the caller hearing of the retry.
void tst_ExcelWidgetSave::failedFirstAttempt()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"));
    QVERIFY(ocx);
    cellOf(ocx)->setFailingSaves(1);
    cellOf(ocx)->setCallLogEnabled(true);
    // Emptied just before the save, so the SaveFile calls found below all belong to its attempts.
    cellOf(ocx)->clearCallLog();
    QCOMPARE(container()->saveTab(0, false), 1);
    QStringList savedTo;
    for (const CellControl::CallRecord &call : cellOf(ocx)->callLog()) {
        if (call.key.startsWith("savefile"))
            savedTo << call.args.value(0).toString();
    }
    // A fresh private file per attempt, gone after the save.
    QCOMPARE(savedTo.size(), 2);
    QVERIFY(savedTo.at(0) != savedTo.at(1));
    for (const QString &path : qAsConst(savedTo)) {
        QCOMPARE(QFileInfo(path).absolutePath(), YDKSaveTempFile::folder());
        QVERIFY(!QFile::exists(path));
    }
    QByteArray document, config;
    QVERIFY(readTableFile(edited("t1"), document, config));
    QCOMPARE(document, CellDocument::save(cellOf(ocx)->workbook()));
}

// Two kinds of failing control times four ways to save or close make eight rows.
void tst_ExcelWidgetSave::failedSaves_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("operation");
    for (const char *control : {"always failing", "empty read-back"}) {
        for (const char *operation : {"saveTab", "saveTab and close", "close button", "quick close"})
            QTest::addRow("%s, %s", control, operation) << control << operation;
    }
}

// Whichever way a save fails, the table file, the queue copy, the tab and its modified flag must
// stay as they were, with no signal sent and no temporary file left. The two controls differ in
// how they fail: one reports the failure, the other claims success and leaves an empty file.
void tst_ExcelWidgetSave::failedSaves()
{
    QFETCH(QString, control);
    QFETCH(QString, operation);
    QAxWidget *ocx = openEdited(QStringLiteral("t1"));
    QVERIFY(ocx);
    YDKExcelWidget *w = container();
    // A queued copy of an earlier save, which a failed save must not replace either.
    QVERIFY(QFile::copy(edited("t1"), cached("t1")));
    const QByteArray table = contents(edited("t1"));
    std::unique_ptr<QAxWidget> emptySaver;
    int attempts = 0;
    if (control == "always failing") {
        // With -1 no attempt ever succeeds, unlike a positive number, which fails that many saves
        // and then lets the next one through.
        cellOf(ocx)->setFailingSaves(-1);
        cellOf(ocx)->setCallLogEnabled(true);
    } else {
        emptySaver = std::make_unique<QAxWidget>(kEmptySaveControl);
        w->getTabInfoList()[0].ocx = emptySaver.get();
    }
    // The container deletes its records' controls: give the tab its own back.
    const auto restore = qScopeGuard([&] {
        if (!w->getTabInfoList().isEmpty())
            w->getTabInfoList()[0].ocx = ocx;
    });
    QSignalSpy saved(w, &YDKExcelWidget::saveFile);
    QSignalSpy closed(w, &YDKExcelWidget::closeFile);
    // Given no answers, so a box that comes up is closed without a button being chosen.
    YDKMessageBoxScript boxes;
    int result = 0;
    if (operation == "saveTab")
        result = w->saveTab(0, false);
    else if (operation == "saveTab and close")
        result = w->saveTab(0, true);
    else if (operation == "close button")
        w->tabCloseRequested(0);
    else
        result = w->closeTab(0, false, true);
    // The close button road gives no return value, so result would only show its initial 0 there.
    if (operation != "close button")
        QCOMPARE(result, 0);
    if (control == "always failing") {
        for (const CellControl::CallRecord &call : cellOf(ocx)->callLog())
            attempts += call.key.startsWith("savefile") ? 1 : 0;
    } else {
        attempts = EmptySaveControl::saves;
    }
    // Both failures use up the same five attempts. An empty file after a reported success is
    // therefore retried just like a reported error.
    QCOMPARE(attempts, 5);
    QCOMPARE(contents(edited("t1")), table);
    QCOMPARE(contents(cached("t1")), table);
    // A close asks; the box closed without an answer keeps the tab.
    const bool closing = operation == "close button" || operation == "quick close";
    QCOMPARE(boxes.texts(), QStringList {closing ? kSaveChoice : kSaveFailed});
    QCOMPARE(w->tabWidget()->count(), 1);
    QCOMPARE(w->getTabInfoList().size(), 1);
    QVERIFY(w->getTabInfoList().at(0).modified);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(QDir(YDKSaveTempFile::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Two kinds of read-only tab times three ways to close make six rows.
void tst_ExcelWidgetSave::readOnlyTabsNeverWritten_data()
{
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<QString>("operation");
    for (bool isTemplate : {true, false}) {
        for (const char *operation : {"saveTab and close", "close button", "quick close"})
            QTest::addRow("%s, %s", isTemplate ? "template" : "imported", operation) << isTemplate << operation;
    }
}

// Closing a template or imported tab must succeed although nothing is written: the table file
// keeps its bytes, no queue copy appears and saveFile is not emitted, but the tab and its record
// are gone.
void tst_ExcelWidgetSave::readOnlyTabsNeverWritten()
{
    QFETCH(bool, isTemplate);
    QFETCH(QString, operation);
    YDKExcelWidget *w = container();
    const QString path = writeTable(QStringLiteral("t1"));
    const QByteArray before = contents(path);
    if (isTemplate) {
        QVERIFY(w->openTable(path, QStringLiteral("预"), nullptr, QString(), false, true) >= 1);
    } else {
        // The imported-file viewer's record, as it will make one.
        YDKExcelTabInfo info;
        // Only the path and the flag are filled in and no control is assigned, so saving or
        // closing this tab must be decided by the flag.
        info.filePath = path;
        info.importedFile = true;
        // The record list and the tab widget run in parallel by index, so the record and its page
        // have to be added together. Here both get index 0.
        w->getTabInfoList().append(info);
        w->tabWidget()->addTab(new QWidget, QStringLiteral("导入"));
    }
    QCOMPARE(w->getTabInfoList().size(), 1);
    QSignalSpy saved(w, &YDKExcelWidget::saveFile);
    if (operation == "saveTab and close")
        QCOMPARE(w->saveTab(0, true), 1);
    else if (operation == "close button")
        w->tabCloseRequested(0);
    else
        QCOMPARE(w->closeTab(0, false, true), 1);
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(w->tabWidget()->count(), 0);
    QVERIFY(w->getTabInfoList().isEmpty());
}

// The button on a modified tab saves first and closes afterwards, to the table file as well as the
// queue. As this was the last tab, noCllOpened must follow exactly once.
void tst_ExcelWidgetSave::closeButtonSaves()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("关前改"));
    QVERIFY(ocx);
    // Serialised before the close, because the control goes away with its tab and cannot be asked
    // afterwards.
    const QByteArray expected = CellDocument::save(cellOf(ocx)->workbook());
    YDKExcelWidget *w = container();
    QSignalSpy closed(w, &YDKExcelWidget::closeFile);
    QSignalSpy none(w, &YDKExcelWidget::noCllOpened);
    w->tabCloseRequested(0);
    QCOMPARE(w->tabWidget()->count(), 0);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(none.count(), 1);
    QByteArray document, config;
    QVERIFY(readTableFile(edited("t1"), document, config));
    QCOMPARE(document, expected);
    QCOMPARE(contents(cached("t1")), contents(edited("t1")));
}

// Closes three edited tabs and checks the order: closeAllFile comes first, then the tabs from last
// to first, and only when none is open are the two attachment folders emptied.
void tst_ExcelWidgetSave::closeAllTab()
{
    for (const char *id : {"t1", "t2", "t3"})
        QVERIFY(openEdited(QLatin1String(id)));
    YDKExcelWidget *w = container();
    const QString att = m_project->attFilePath();
    const QString orig = m_project->orignalPath();
    for (const QString &folder : {att, orig}) {
        QVERIFY(QDir(folder).mkpath(QStringLiteral("sub")));
        for (const QString &name : {QStringLiteral("a.doc"), QStringLiteral("b.pdf"), QStringLiteral("sub/c.txt")}) {
            // Folder and name are joined without a separator, so both project paths have to end in
            // one. Each folder ends up with two files at its top level and one in "sub".
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    QStringList events;
    connect(w, &YDKExcelWidget::closeAllFile, this, [&] { events << QStringLiteral("closeAllFile"); });
    connect(w, &YDKExcelWidget::closeFile, this, [&](const QString &path) {
        // Noting the bare table names in one list with closeAllFile lets a single comparison check
        // both which signals came and in what order.
        events << extractFileNameNoExt(path);
        // Nothing is emptied while a tab is still open.
        QCOMPARE(entries(att).size(), 2);
    });
    w->closeAllTab();
    QCOMPARE(events, (QStringList {"closeAllFile", "t3", "t2", "t1"}));
    QCOMPARE(w->tabWidget()->count(), 0);
    QVERIFY(!w->startupWidget()->isHidden());
    for (const QString &folder : {att, orig}) {
        QCOMPARE(entries(folder), QStringList());
        // Only files directly in the folder are removed; a subfolder and its contents survive.
        QCOMPARE(entries(folder + QStringLiteral("sub")), QStringList {"c.txt"});
    }
    // Quick-saved on the way out, queue copies included.
    QCOMPARE(entries(m_project->cachePath()), (QStringList {"t1.ydk", "t2.ydk", "t3.ydk"}));
    QCOMPARE(contents(cached("t2")), contents(edited("t2")));
}

// Closes every tab but the current one, t2. The closed tabs have nothing left to save, and the
// kept tab's pending edit must not be written as a side effect, so the four files stay the same
// and the queue stays empty.
void tst_ExcelWidgetSave::closeAllOtherPosFile()
{
    for (const char *id : {"t1", "t2", "t3", "t4"})
        QVERIFY(openEdited(QLatin1String(id)));
    YDKExcelWidget *w = container();
    QByteArray before;
    for (const char *id : {"t1", "t2", "t3", "t4"})
        before += contents(edited(QLatin1String(id)));
    w->setCurrentIndex(1);
    // They were saved when they stopped being current.
    for (int i = 0; i < w->getTabInfoList().size(); ++i)
        w->getTabInfoList()[i].modified = i == 1;
    w->closeAllOtherPosFile();
    QCOMPARE(w->tabWidget()->count(), 1);
    QCOMPARE(w->getTabInfoList().size(), 1);
    QCOMPARE(w->getCurrentFilePath(), edited("t2"));
    QByteArray after;
    for (const char *id : {"t1", "t2", "t3", "t4"})
        after += contents(edited(QLatin1String(id)));
    QCOMPARE(after, before);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
}

// With no tab there is no current table, so saving or closing it, or saving all, must do nothing:
// no signal, no message box and no queue file.
void tst_ExcelWidgetSave::saveCurPosFileWithoutTabs()
{
    YDKExcelWidget *w = container();
    QSignalSpy saved(w, &YDKExcelWidget::saveFile);
    YDKMessageBoxScript boxes;
    w->saveCurPosFile();
    w->closeCurPosFile();
    w->saveAllPosFile();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(entries(m_project->cachePath()), QStringList());
}

// Checks the menu's entries and their order, then triggers two of them to show that they are
// connected to the container.
void tst_ExcelWidgetSave::tabMenu()
{
    YDKExcelWidget *w = container();
    QVERIFY(w->tabMenu());
    QCOMPARE(w->tabMenu()->parent(), w);
    QStringList texts;
    for (QAction *action : w->tabMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList {"保存当前页", "关闭当前页", "-", "保存所有页", "关闭所有页", "关闭其它页"}));
    QCOMPARE(w->tabWidget()->tabBar()->contextMenuPolicy(), Qt::CustomContextMenu);

    // The entries reach their slots: 保存所有页 saves both tables, 关闭当前页 closes one.
    QVERIFY(openEdited(QStringLiteral("t1")));
    QVERIFY(openEdited(QStringLiteral("t2")));
    QSignalSpy all(w, &YDKExcelWidget::saveAllFile);
    // The separator takes index 2, so index 3 is 保存所有页 and index 1, used below, is 关闭当前页. Changing
    // the menu's order means changing these numbers too.
    w->tabMenu()->actions().at(3)->trigger();
    QCOMPARE(all.count(), 1);
    QCOMPARE(entries(m_project->cachePath()), (QStringList {"t1.ydk", "t2.ydk"}));
    w->tabMenu()->actions().at(1)->trigger();
    QCOMPARE(w->tabWidget()->count(), 1);
}

void tst_ExcelWidgetSave::rightClick_data()
{
    QTest::addColumn<bool>("onTab");
    QTest::addColumn<int>("current");
    QTest::newRow("on the second tab") << true << 1;
    QTest::newRow("beside the last tab") << false << 0;
}

// A right click on a tab makes it current before the menu opens; a click beside the tabs opens the
// menu and leaves the current tab alone. The first tab is made current beforehand, so a switch to
// the second is visible.
void tst_ExcelWidgetSave::rightClick()
{
    QFETCH(bool, onTab);
    QFETCH(int, current);
    QVERIFY(openEdited(QStringLiteral("t1")));
    QVERIFY(openEdited(QStringLiteral("t2")));
    YDKExcelWidget *w = container();
    w->resize(900, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 10000));
    w->setCurrentIndex(0);
    QTabBar *bar = w->tabWidget()->tabBar();
    const QRect last = bar->tabRect(1);
    // The second position is 20 pixels to the right of the last tab. The check below confirms that
    // it really hits no tab, or that the first one hits tab 1, before the click is trusted.
    const QPoint pos = onTab ? last.center() : QPoint(last.right() + 20, last.center().y());
    QVERIFY(onTab == (bar->tabAt(pos) == 1));
    bool shown = false;
    // sendEvent returns only when the handler is done, so this timer can fire in time only inside
    // the menu's own event loop. It notes that the menu is visible and then closes it; without the
    // close the test would hang there.
    QTimer::singleShot(0, w, [&] {
        shown = w->tabMenu()->isVisible();
        w->tabMenu()->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, bar->mapToGlobal(pos));
    QCoreApplication::sendEvent(bar, &event);
    QVERIFY(shown);
    QCOMPARE(w->getCurrentIndex(), current);
    QCOMPARE(w->tabWidget()->count(), 2);
}

// Switching to a related table reuses the tab, so its edits have to reach the disk before the new
// table takes their place. The second half checks that a failed save stops the switch.
void tst_ExcelWidgetSave::relationSwitchSavesFirst()
{
    QStringList relations {QStringLiteral("t1"), QStringLiteral("t2")};
    // The target of the switch must exist as a file before its button is clicked, and no tab opens
    // it here first.
    writeTable(QStringLiteral("t2"));
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("t1")), QStringLiteral("甲"), &relations), 1);
    QAxWidget *ocx = w->getTabInfoList().at(0).ocx;
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("换表前"));
    // Kept now, since after the click the tab shows another table.
    const QByteArray expected = CellDocument::save(cellOf(ocx)->workbook());
    QWidget *page = w->tabWidget()->widget(0);
    relationButtons(page).at(1)->click();
    QByteArray document, config;
    QVERIFY(readTableFile(edited("t1"), document, config));
    QCOMPARE(document, expected);
    QCOMPARE(w->getTabInfoList().at(0).filePath, edited("t2"));

    // A save that fails keeps the shown table and its edits.
    QAxWidget *second = w->getTabInfoList().at(0).ocx;
    cellOf(second)->setFailingSaves(-1);
    YDKMessageBoxScript boxes;
    // Tries to go back from t2 to t1 while t2 cannot be saved. The path and the control pointer
    // must both stay the same: even a reload of t2 would lose what was typed.
    relationButtons(w->tabWidget()->widget(0)).at(0)->click();
    QCOMPARE(boxes.texts(), QStringList {kSaveFailed});
    QCOMPARE(w->getTabInfoList().at(0).filePath, edited("t2"));
    QCOMPARE(w->getTabInfoList().at(0).ocx, second);
    // Lets saves work again, so that taking the container down in cleanup() does not run into the
    // same failure.
    cellOf(second)->setFailingSaves(0);
}

// Destroying the container saves the current table and posts it to the service in exactly one
// request. After a successful upload no queue copy remains, since nothing is left to deliver.
void tst_ExcelWidgetSave::finalUpload()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("最后一次"));
    QVERIFY(ocx);
    const QByteArray expected = CellDocument::save(cellOf(ocx)->workbook());
    // The open asked for the table's attachments; only the closing counts here.
    m_double.document().clearCalls();
    YDKMessageBoxScript boxes;
    m_container.reset();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_double.document().calls().size(), 1);
    const DocumentCall &call = m_double.document().calls().first();
    QCOMPARE(call.request.method, QByteArray("POST"));
    QCOMPARE(call.request.target, QByteArray("/api/v2/interface/table/saveTable?table_id=t1"));
    QCOMPARE(call.request.header("Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY2(call.tokenValid, qPrintable(call.token));
    // The request body is the table file as it lies on disk, so the service receives the same
    // two-part format that the editor reads.
    QCOMPARE(call.request.body, contents(edited("t1")));
    QByteArray document, config;
    QVERIFY(decodeTableFileBytes(stored("t1"), document, config));
    QCOMPARE(document, expected);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
}

void tst_ExcelWidgetSave::finalUploadFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused (state 300)") << "300";
    QTest::newRow("HTML page with 200") << "html";
    QTest::newRow("empty 200") << "empty";
    QTest::newRow("HTTP 500") << "500";
    QTest::newRow("unreachable") << "unreachable";
    QTest::newRow("silent") << "silent";
}

// Whatever goes wrong with the last upload, the user is told once, the service keeps its old table
// and the saved file waits in the queue. The second half lets the upload thread deliver it.
void tst_ExcelWidgetSave::finalUploadFailures()
{
    QFETCH(QString, failure);
    DocumentServiceDouble &service = m_double.document();
    if (failure == "300") {
        service.setRawReply(kSaveTablePath, R"({"state":"300"})");
    } else if (failure == "html") {
        service.setRawReply(kSaveTablePath, "<html><body>Service Unavailable</body></html>");
    } else if (failure == "empty") {
        service.setRawReply(kSaveTablePath, QByteArray());
    } else if (failure == "500") {
        // The body claims state 200 while the HTTP status is 500, so the status has to count as a
        // failure even with a good-looking body.
        service.setRawReply(kSaveTablePath, R"({"state":"200"})", 500);
    } else if (failure == "unreachable") {
        // Listening and closing again yields a port number that was free a moment ago, so a
        // connection to it is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
        closed.close();
        qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), url);
    } else {
        // 300 ms in place of the normal wait keeps the silent case well inside the 10 second limit
        // checked below.
        networkTimeouts().jsonCallMs = 300;
        service.setSilent(kSaveTablePath);
    }
    // Opened after the service was broken, so opening a table must succeed even when the service
    // cannot be reached at all.
    QVERIFY(openEdited(QStringLiteral("t1")));
    YDKMessageBoxScript boxes;
    QElapsedTimer clock;
    clock.start();
    m_container.reset();
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(boxes.texts(), QStringList {kUploadFailed});
    const QByteArray saved = contents(edited("t1"));
    QCOMPARE(contents(cached("t1")), saved);
    QCOMPARE(stored("t1"), QByteArray("old"));

    // The upload thread delivers the queued copy once the service is back.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.baseUrl().toLatin1());
    m_store->install(service);
    YDKSynchronousExcelThread thread(m_project.get());
    thread.start();
    // The thread must end by itself once the queue is empty. Waiting with a processed event loop,
    // instead of blocking, lets the service double answer from this thread meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 10000);
    QCOMPARE(stored("t1"), saved);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
}

void tst_ExcelWidgetSave::finalUploadNothingToSend()
{
    // No tab, then a template tab current: nothing is written or sent.
    YDKMessageBoxScript boxes;
    container();
    m_container.reset();
    const QString path = writeTable(QStringLiteral("t1"));
    const QByteArray before = contents(path);
    QVERIFY(container()->openTable(path, QStringLiteral("预"), nullptr, QString(), false, true) >= 1);
    m_double.document().clearCalls();
    m_container.reset();
    QCOMPARE(contents(path), before);
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(entries(m_project->cachePath()), QStringList());
}

// When the last save fails, uploading must not fall back on the file on disk, which lacks the
// latest edits. uploadCurrentFile answers false for "stay", and the tab keeps its modified flag.
void tst_ExcelWidgetSave::finalSaveFails()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("最后的修改"));
    QVERIFY(ocx);
    const QByteArray edit = contents(edited("t1"));
    // Puts an older queue copy in place, so the test can see that neither it nor the table file is
    // sent or changed.
    QVERIFY(QFile::copy(edited("t1"), cached("t1")));
    cellOf(ocx)->setFailingSaves(-1);
    m_double.document().clearCalls();
    YDKMessageBoxScript boxes({QMessageBox::Cancel});
    YDKExcelWidget *w = container();
    // A save failure, said as one: nothing goes up, least of all the older copy on disk.
    QVERIFY(!w->uploadCurrentFile());
    QCOMPARE(boxes.texts(), QStringList {kClosingChoiceT1});
    QCOMPARE(w->tabWidget()->count(), 1);
    QVERIFY(w->getTabInfoList().at(0).modified);
    QCOMPARE(contents(edited("t1")), edit);
    QCOMPARE(contents(cached("t1")), edit);
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(stored("t1"), QByteArray("old"));

    // What is typed after the failure is asked about again, at the next close and at the
    // container's end; there only saving again or letting go are offered.
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("失败后"));
    boxes.addAnswer(QMessageBox::Cancel);
    QVERIFY(!w->uploadCurrentFile());
    // An answer of 0 stands for a box closed without choosing a button. The container cannot stay
    // open at this point, so this third box is the last one and the unsaved edit is let go.
    boxes.addAnswer(0);
    m_container.reset();
    QCOMPARE(boxes.texts(), (QStringList {kClosingChoiceT1, kClosingChoiceT1, kClosingChoiceT1}));
    QCOMPARE(boxes.shown().at(1).buttons, kChoiceButtons);
    // The first two buttons, without the one for staying, because an object that is being
    // destroyed has nothing to go back to.
    QCOMPARE(boxes.shown().at(2).buttons, QStringList(kChoiceButtons.mid(0, 2)));
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(contents(edited("t1")), edit);
}

// Seven roads times three answers would be 21 rows; the two "container end" roads have no "stay",
// which leaves 19.
void tst_ExcelWidgetSave::closeAfterFailedSave_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    const QList<QPair<const char *, int>> answers {
        {"save again", QMessageBox::Ok}, {"close without saving", QMessageBox::Discard}, {"stay", QMessageBox::Cancel}};
    // "another tab current": the table whose save failed stopped being current before the end.
    for (const char *road : {"close button", "close all", "close others", "final upload",
             "final upload, another tab current", "container end", "container end, another tab current"}) {
        for (const auto &answer : answers) {
            // The container's end cannot stay.
            if (!QByteArray(road).startsWith("container end") || answer.second != QMessageBox::Cancel)
                QTest::addRow("%s, %s", road, answer.first) << road << answer.second;
        }
    }
}

// Every road that closes a tab or the container asks after a failed save, and each answer does
// what it says; nothing typed after the failure is lost.
void tst_ExcelWidgetSave::closeAfterFailedSave()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("失败前"));
    QVERIFY(ocx);
    YDKExcelWidget *w = container();
    // In these rows t1 is closed while t2 is the current tab. That decides further down whether
    // t1's file is expected in the queue or at the service.
    const bool otherCurrent = road == "close others" || road.endsWith("another tab current");
    if (otherCurrent) {
        // Its save failed when it stopped being current: it still holds its edits.
        QVERIFY(openEdited(QStringLiteral("t2")));
        w->setCurrentIndex(w->findTab(edited("t2")));
        // t2 gets nothing to save, so the one failing save and the one message box can only belong
        // to t1.
        w->getTabInfoList()[w->findTab(edited("t2"))].modified = false;
    }
    const QByteArray before = contents(edited("t1"));
    // Takes the road under test and can be called twice, as the "stay" rows do. Only the final
    // upload has an answer of its own; the other roads return true. After "container end" w points
    // to a deleted object, so the checks below use it only on tab roads and after "stay".
    auto close = [&] {
        if (road == "close button")
            w->tabCloseRequested(w->findTab(edited("t1")));
        else if (road == "close all")
            w->closeAllTab();
        else if (road == "close others")
            w->closeAllOtherPosFile();
        else if (road.startsWith("final upload"))
            return w->uploadCurrentFile();
        else
            m_container.reset();
        return true;
    };
    // One save fails (all its attempts); the next one works.
    cellOf(ocx)->setFailingSaves(YDKTableSave::kAttempts);
    m_double.document().clearCalls();
    YDKMessageBoxScript boxes({answer});
    // Taken before closing, while the control still exists. The "stay" rows take it again after
    // typing more.
    QByteArray expected = CellDocument::save(cellOf(ocx)->workbook());
    const bool result = close();
    const bool tabRoad = !road.startsWith("final upload") && !road.startsWith("container end");
    QCOMPARE(boxes.texts(), QStringList {tabRoad ? kSaveChoice : kClosingChoiceT1});
    QCOMPARE(boxes.shown().first().buttons,
        road.startsWith("container end") ? QStringList(kChoiceButtons.mid(0, 2)) : kChoiceButtons);

    // uploadCurrentFile answers false only for "stay"; saving again and discarding both let the
    // program go on closing.
    if (!tabRoad)
        QCOMPARE(result, answer != QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) {
        QVERIFY(w->findTab(edited("t1")) >= 0);
        QVERIFY(w->getTabInfoList().at(w->findTab(edited("t1"))).modified);
        QCOMPARE(contents(edited("t1")), before);
        // Typed after the failure, saved by the next close.
        ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("失败后"));
        expected = CellDocument::save(cellOf(ocx)->workbook());
        // No further answer is scripted, and the count of one box shows that none was needed: this
        // save works, so nothing is asked.
        QVERIFY(close());
        QCOMPARE(boxes.texts().size(), 1);
    }
    // Only the current table goes up at the end; one that is not current waits in the queue.
    int sentT1 = 0;
    for (const DocumentCall &call : m_double.document().calls())
        sentT1 += call.request.target.endsWith("table_id=t1") ? 1 : 0;
    // Discarding leaves the file as it was before the failed save and sends nothing. In the other
    // rows the file must hold the latest edits.
    if (answer == QMessageBox::Discard) {
        QCOMPARE(contents(edited("t1")), before);
        QCOMPARE(sentT1, 0);
    } else {
        QByteArray document, config;
        QVERIFY(readTableFile(edited("t1"), document, config));
        QCOMPARE(document, expected);
        // A closed tab, or a table that is not current at the end, leaves its copy in the queue. A
        // table that is current at the end goes straight to the service, so there the stored bytes
        // are compared.
        if (tabRoad || otherCurrent)
            QCOMPARE(contents(cached("t1")), contents(edited("t1")));
        else
            QCOMPARE(stored("t1"), contents(edited("t1")));
    }
    if (tabRoad)
        QCOMPARE(w->findTab(edited("t1")), -1);
}

// Closing a tab must free its control, its cllWidget and its page. The QPointers turn null when
// their objects are destroyed, so they can be checked without touching freed memory.
void tst_ExcelWidgetSave::closedTabIsFreed()
{
    QAxWidget *ocx = openEdited(QStringLiteral("t1"));
    QVERIFY(openEdited(QStringLiteral("t2")));
    YDKExcelWidget *w = container();
    const int index = w->findTab(edited("t1"));
    QPointer<QAxWidget> control(ocx);
    QPointer<QObject> controller(w->getTabInfoList().at(index).cllWidget);
    QPointer<QWidget> page(w->tabWidget()->widget(index));
    QVERIFY(controller && page);
    QCOMPARE(w->closeTab(index, false, false), 1);
    // Objects released with deleteLater are destroyed only when their deferred delete event is
    // handled. No event loop is running here, so those events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!control);
    QVERIFY(!controller);
    QVERIFY(!page);
    // The other tab is untouched and still saves.
    QCOMPARE(w->saveTab(w->findTab(edited("t2")), false), 1);
}

// Opens and closes one table 100 times and watches the resident memory, to catch anything a closed
// tab leaves behind.
void tst_ExcelWidgetSave::openCloseCyclesKeepMemory()
{
    YDKExcelWidget *w = container();
    const QString path = writeTable(QStringLiteral("t1"), QStringLiteral("demo-tpl-05"));
    qint64 afterWarmUp = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        QCOMPARE(w->openTable(path, QStringLiteral("t1")), 1);
        QCOMPARE(w->closeTab(w->findTab(path), false, false), 1);
        // Without this the closed pages would pile up until the test ends, and the growth would
        // look like a leak.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The first ten cycles are left out of the measurement, since caches and other one-time
        // allocations fill up during them.
        if (cycle == 10)
            afterWarmUp = resourcemeter::statusKiB("VmRSS:");
    }
    const qint64 growth = resourcemeter::statusKiB("VmRSS:") - afterWarmUp;
    // Logged before the sanitizer checks, so the figure shows up even in a run that is skipped.
    qInfo("resident size grew by %lld KiB over cycles 11 to 100", growth);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer keeps freed memory in quarantine");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The test for __has_feature sits in a nested #if, because a compiler without that macro could
    // not parse it in the same condition as the defined() check.
    QSKIP("the address sanitizer keeps freed memory in quarantine");
#endif
#endif
    // The limit is 10 MiB in KiB, 10240, over the 90 measured cycles: about 113 KiB per cycle.
    // Small noise passes, while a document kept on each close would soon add up.
    QVERIFY2(growth < 10 * 1024, qPrintable(QString::number(growth)));
}

QTEST_MAIN(tst_ExcelWidgetSave)
