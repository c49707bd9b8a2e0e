// The table page's import and export over a real ribbon, a tab container with a table made by
// our control and the service double: the checks before the dialogs, the dialogs, the uploaded
// files and their tree items, and the exported workbook and PDF file.
#include "CellControl.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonPage.h"
#include "ServiceDouble.h"
#include "ShellOpen.h"
#include "SmallFileSystem.h"
#include "WorkspaceFixture.h"
#include "XlrdRead.h"
#include "YDKAtomicFile.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKPrintExport.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"
#include "YDKUserSession.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

#include <array>
#include <functional>
#include <memory>

namespace {

// Comes from a macro that has to expand to a string literal, because QStringLiteral takes nothing
// else. The folder must hold demo-tpl-05.ydk, from which writeTable makes the tables the tests
// open.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// Handed to the user session in init, before the objects that may look for a main window are
// built. Its signal is declared but not emitted in these tests. Being a Q_OBJECT class inside a
// .cpp file, it needs the moc include at the end.
class FakeMainWindow : public QObject
{
    Q_OBJECT
signals:
    void showProjWnd();
};

// Values copied out of the dialog while it is open, so the tests can compare them after it has
// been closed. The defaults matter: seen stays false when no dialog appeared, and AnyFile differs
// from both modes the tests expect, so a dialog without a file chooser cannot pass for a right
// one.
struct Frame
{
    bool seen = false;
    QString title;
    QSize size;
    bool tool = false;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool typeRowHidden = false;
    bool nameRowHidden = false;
    QString acceptLabel;
};

// Runs fn; the first frame it opens is described, handed to inside (its file dialog) and closed.
Frame withFrame(const std::function<void()> &fn, const std::function<void(QFileDialog *)> &inside = {})
{
    Frame frame;
    // The callback writes into the local frame by reference, so it has to run before
    // withFirstFrame returns. When fn ends without opening a dialog, the callback does not run and
    // the caller gets a Frame with seen false.
    withFirstFrame(fn, [&](YDKDialog *dialog) {
        frame.seen = true;
        frame.title = dialog->titleWidget()->titleLabel()->text().trimmed();
        frame.size = dialog->size();
        frame.tool = dialog->windowFlags().testFlag(Qt::Tool);
        auto *files = dialog->findChild<QFileDialog *>();
        if (files) {
            frame.mode = files->fileMode();
            // These are the object names Qt gives the parts of its own widget-based file dialog; a
            // native dialog has no such children and the lookup would give null. isHidden tells
            // whether the row itself was hidden, whatever the visibility of the windows around it.
            frame.typeRowHidden = files->findChild<QWidget *>(QStringLiteral("fileTypeCombo"))->isHidden();
            frame.nameRowHidden = files->findChild<QWidget *>(QStringLiteral("fileNameEdit"))->isHidden();
            frame.acceptLabel = files->labelText(QFileDialog::Accept);
        }
        // Runs before the close below, while the file dialog still exists and can emit its
        // selection signal. A dialog without a QFileDialog is described by title, size and window
        // flag, then closed without calling inside.
        if (inside && files)
            inside(files);
        dialog->close();
    });
    return frame;
}

// For a table the one id serves as node id and table id. For other nodes TableIdRole holds a null
// string, which is still a valid QVariant; items made by a real import leave that role unset, and
// importFiles checks for exactly that difference.
QTreeWidgetItem *makeItem(const QString &id, const QString &name, bool table = false)
{
    auto *item = new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, TableIdRole, table ? id : QString());
    item->setData(0, TemplateIdRole, table ? QStringLiteral("tpl-5") : QString());
    item->setData(0, IsTableRole, table);
    return item;
}

// The print subsystem's export, as the program registers it.
void installExporter()
{
    // The exporter is one static setting shared by all tests. It is installed once in
    // initTestCase, and exportWithoutPrintEngine, which clears it, calls this function again when
    // it ends.
    YDKProjWidgetExcel::setTableExporter(
        [](QAxWidget *control, const QString &tablePath, const QString &target, bool pdf, QString *reason) {
            return YDKPrintExport::exportTable(control, tablePath, target,
                pdf ? YDKPrintExport::Format::Pdf : YDKPrintExport::Format::Workbook, reason);
        });
}

QString pdfText(const QString &path)
{
    QProcess text;
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF. If the
    // program cannot start or takes longer than 60 seconds, the result is a null string, so a
    // check that the text contains something fails rather than hangs.
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// What another reader of the workbook, python3-xlrd, prints for script (sys.argv[1] is the file),
// or what it said when it failed on the file.
struct XlrdOutput
{
    // Tells which of two things text holds: the script's output when true, the error output when
    // false. The tests check ok first and print text as the reason.
    bool ok = false;
    QString text;
};
XlrdOutput readWithXlrd(const QString &script, const QString &workbook)
{
    // The imports are put in front here, so a script can start straight away with its own
    // statements; one that imports the same modules again does no harm.
    const xlrdread::Run run
        = xlrdread::run(QStringLiteral("/usr/bin/python3"), QStringLiteral("import sys, xlrd; ") + script, workbook);
    return {run.ok, run.ok ? run.output : QString::fromLocal8Bit(run.error)};
}

} // namespace

// The service double is started once for the whole run, while the project, page, trees, container
// and ribbon are rebuilt by init and dropped by cleanup around each data row. Tests therefore
// count uploads, boxes and child items from a known start: one folder f1 holding one table t1.
class tst_TableTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void importRefused();
    void importDialog();
    void importFiles();
    void importTarget_data();
    void importTarget();
    void importSizeLimit();
    void importUploadRefused();
    void importCopyStoppedBeforeWhole();
    void importOpenDelete_data();
    void importOpenDelete();
    void importWithoutApplication();
    void exportRefused_data();
    void exportRefused();
    void exportFiles_data();
    void exportFiles();
    void exportNamedAfterTable_data();
    void exportNamedAfterTable();
    void exportAsksBeforeReplacing();
    void exportLongNameShortened_data();
    void exportLongNameShortened();
    void exportRenamedOpenTable();
    void exportFolderDialogStarts();
    void exportOriginalRecord();
    void exportedWorkbookWithoutMarkingFills();
    void exportFailed_data();
    void exportFailed();
    void exportWithoutPrintEngine();
    void exportToRefusingDisk_data();
    void exportToRefusingDisk();

private:
    QString writeTable(const QString &id, const QString &folder = QString());
    QString makeFile(const QString &name, qint64 size);
    QAxWidget *openCurrent(const QString &id, const QString &name);
    // Chooses the menu entry and the folder in the dialog it opens.
    Frame exportTo(const QString &entry, const QString &folder);

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<ribbon::RibbonBar> m_ribbon;
    std::unique_ptr<YDKProjWidget> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    std::unique_ptr<FakeMainWindow> m_mainWindow;
    // Borrowed pointers: m_tree owns these items and deletes them in cleanup. They are valid from
    // init to cleanup, and init sets them again for the next row.
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_folder = nullptr;
    QTreeWidgetItem *m_table = nullptr;
    // Filled by the edit record writer set in initTestCase and emptied in cleanup, so each test
    // sees its own records.
    QStringList m_records;
};

void tst_TableTransfer::initTestCase()
{
    QVERIFY(m_double.start());
    // Done before any test opens a table, since the tabs host this control; the tests later cast
    // the object inside the QAxWidget to CellControl to read its workbook and its call log.
    CellControl::registerControl();
    installExporter();
    // Keeps the function name, with "/" and the second part appended when there is one; the first
    // argument is ignored. An export leaves the plain entry "导出". The lambda captures this and
    // stays installed across tests, so it appends to the one m_records list.
    YDKEditRecords::setWriter([this](const QString &, const QString &function, const QString &sub) {
        m_records.append(sub.isEmpty() ? function : function + QLatin1Char('/') + sub);
    });
}

void tst_TableTransfer::init()
{
    // The store gets t1 under project p1, the same id as the table item added to the tree below,
    // so the service and the tree agree on the table. If setup fails, QVERIFY ends init and Qt
    // Test does not run the test function.
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        DocumentStore::Table table;
        table.id = QStringLiteral("t1");
        table.projectId = QStringLiteral("p1");
        table.file = "stored";
        store.addTable(table);
    }));
    m_page = std::make_unique<YDKProjWidget>(m_fixture.project.get());
    // The page comes with a group of its own. It is deleted, and the tests drive m_excel instead,
    // which is built below on the test's tree, container and ribbon.
    delete m_page->excelGroup();
    m_tree = std::make_unique<QTreeWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_fixture.project.get(), m_page.get());
    m_mainWindow = std::make_unique<FakeMainWindow>();
    // Set before m_excel is constructed, so the session already has a main window when the object
    // under test is built. The session gets a plain pointer; m_mainWindow keeps the ownership.
    YDKUserSession::current()->setMainWindow(m_mainWindow.get());
    m_ribbon = std::make_unique<ribbon::RibbonBar>();
    m_ribbon->addPage(QStringLiteral("开始"));
    for (const char *caption : {"工程信息", "表格", "编辑", "工具"})
        m_ribbon->addPage(QString::fromUtf8(caption));
    // m_excel gets the address of the page's treeItems map, not a map of its own, so page and
    // m_excel look at the same entries. The page must therefore outlive m_excel, which the order
    // in cleanup respects.
    m_excel = std::make_unique<YDKProjWidgetExcel>(
        m_fixture.project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), m_ribbon.get(), true, nullptr);

    // The tree has three levels: root P, folder 资料 and table 表一. The table is child 0 of the
    // folder, which is why a first imported file is looked for at child 1 and a count of 2 means
    // one import.
    m_root = makeItem(QStringLiteral("root"), QStringLiteral("P"));
    m_tree->addTopLevelItem(m_root);
    m_folder = makeItem(QStringLiteral("f1"), QStringLiteral("资料"));
    m_root->addChild(m_folder);
    m_table = makeItem(QStringLiteral("t1"), QStringLiteral("表一"), true);
    m_folder->addChild(m_table);
    // The map is keyed by node id and points to items that m_tree owns. Imported items do not get
    // an entry here, as importFiles checks.
    for (QTreeWidgetItem *item : {m_root, m_folder, m_table})
        m_page->treeItems().insert(item->data(0, NodeIdRole).toString(), item);
}

// Teardown follows the dependencies: the ribbon, container and m_excel go before the tree and the
// page they were built on, and the project goes after all of them because the page and container
// were constructed with it.
void tst_TableTransfer::cleanup()
{
    m_ribbon.reset();
    {
        // Tests leave unsaved edits in their tabs. With a message box script alive while the
        // container is destroyed, a question asked on closing is taken by the script instead of
        // waiting for a user and blocking the run.
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_excel.reset();
    m_tree.reset();
    m_page.reset();
    m_mainWindow.reset();
    m_fixture.tearDown();
    m_records.clear();
}

// Makes a real table file by writing the content of the demo template under a new name, so id "t1"
// becomes t1.ydk in the project's edit folder. The folder is joined to the id without a separator
// and must therefore end with one. Gives a null string when the file cannot be written.
QString tst_TableTransfer::writeTable(const QString &id, const QString &folder)
{
    QByteArray document, config;
    readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, config);
    const QString path = (folder.isEmpty() ? m_fixture.project->editPath() : folder) + id + QStringLiteral(".ydk");
    return writeTableFile(document, config, path) ? path : QString();
}

// Sets the length with resize instead of writing data, so even the file just above 10 MB is quick
// to make and has exactly the wanted size; its content is zeros. A null string means that the file
// could not be created, for instance because the name is not allowed on the disk.
QString tst_TableTransfer::makeFile(const QString &name, qint64 size)
{
    const QString path = m_fixture.dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return QString();
    return path;
}

// Opens a fresh copy of the demo table as a new tab and returns its control, or null when opening
// fails. The tab count taken before opening is the index of the new tab, as tabs are appended:
// with two tabs open it is 2, the third place.
QAxWidget *tst_TableTransfer::openCurrent(const QString &id, const QString &name)
{
    const int before = m_container->getTabInfoList().size();
    if (m_container->openTable(writeTable(id), name) < 0)
        return nullptr;
    m_container->setCurrentIndex(before);
    return m_container->getCurrentOcx();
}

Frame tst_TableTransfer::exportTo(const QString &entry, const QString &folder)
{
    // Entries are found by object name, "excel" or "pdf", not by caption. An unknown name gives a
    // Frame with seen false, the same as a refused export, so a test of a refusal has to check
    // something more, as exportRefused does with the edit record.
    QAction *action = nullptr;
    for (QAction *a : m_excel->exportMenu()->actions()) {
        if (a->objectName() == entry)
            action = a;
    }
    if (!action)
        return Frame();
    // Emitting fileSelected stands for the user accepting the folder, so the export runs inside
    // the dialog's callback. If the export is refused beforehand, no dialog opens and the folder
    // is not used.
    return withFrame(
        [action] { action->trigger(); }, [&folder](QFileDialog *files) { emit files->fileSelected(folder); });
}

void tst_TableTransfer::importRefused()
{
    // Without a current item the notice does not wait for the user.
    m_excel->importAction()->setEnabled(true);
    // The trigger returns while the notice is still open, so no message box script is used here;
    // the box is searched for among the visible top-level windows and closed by hand further down.
    m_excel->importAction()->trigger();
    YDKMessageBox *notice = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<YDKMessageBox *>(w); box && box->isVisible())
            notice = box;
    }
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("请选择要上传的目标节点！"));
    QVERIFY(!notice->isCancelVisible());
    notice->close();

    // The root is refused in showImportDialog, before a file dialog could open. This box does wait
    // for an answer, hence the script, which also records the parent it was shown over.
    m_tree->setCurrentItem(m_root);
    YDKMessageBoxScript boxes;
    m_excel->showImportDialog();
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("顶级节点下不能上传文件！")});
    QCOMPARE(boxes.shown().at(0).parent, m_excel.get());

    // Calls the second half of the import directly: doImportFilesSelected checks the target itself
    // and does not rely on the check made before the dialog.
    m_tree->setCurrentItem(nullptr);
    m_excel->doImportFilesSelected({makeFile(QStringLiteral("a.pdf"), 10)});
    QCOMPARE(boxes.texts().last(), QStringLiteral("请选择要上传的目标节点！"));
    // All three attempts end before anything reaches the service. They leave two edit records, so
    // an import is recorded even when it is then refused.
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 0);
    QCOMPARE(m_records, QStringList({QStringLiteral("导入"), QStringLiteral("导入")}));
}

void tst_TableTransfer::importDialog()
{
    m_tree->setCurrentItem(m_folder);
    const QString file = makeFile(QStringLiteral("图纸.pdf"), 100);
    // Emitting filesSelected runs the import from inside the open dialog, as a user's choice
    // would. The new child of the folder further down shows that the dialog is really connected to
    // the import and not just displayed.
    const Frame frame = withFrame(
        [this] { m_excel->showImportDialog(); }, [&file](QFileDialog *files) { emit files->filesSelected({file}); });
    QVERIFY(frame.seen);
    QCOMPARE(frame.title, QStringLiteral("导入"));
    QCOMPARE(frame.size, QSize(743, 599));
    QVERIFY(frame.tool);
    QCOMPARE(frame.mode, QFileDialog::ExistingFiles);
    // Import and export differ here: the import dialog hides the file type row but keeps the name
    // row, while the folder dialog of the export hides both.
    QVERIFY(frame.typeRowHidden);
    QVERIFY(!frame.nameRowHidden);
    QCOMPARE(m_folder->childCount(), 2);
    QCOMPARE(m_folder->child(1)->text(0), QStringLiteral("图纸.pdf"));
}

void tst_TableTransfer::importFiles()
{
    m_tree->setCurrentItem(m_folder);
    // The names cover a dot inside the base name, an extension in capitals and a third kind of
    // file. Only the part from the last dot counts as extension, so "报告.v2.pdf" gives ".pdf".
    const QStringList files {makeFile(QStringLiteral("报告.v2.pdf"), 10), makeFile(QStringLiteral("照片.PNG"), 10),
        makeFile(QStringLiteral("记录.docx"), 10)};
    YDKMessageBoxScript boxes;
    m_excel->doImportFilesSelected(files);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_folder->childCount(), 4);
    // Whole file names: two imports of one name with different kinds stay apart.
    const QStringList names {QStringLiteral("报告.v2.pdf"), QStringLiteral("照片.PNG"), QStringLiteral("记录.docx")};
    const QStringList extensions {QStringLiteral(".pdf"), QStringLiteral(".PNG"), QStringLiteral(".docx")};
    // An imported file is marked through its template id: a fixed prefix followed by the extension
    // with its dot, capitals kept, so "照片.PNG" gives "is_user_import_file.PNG". The same marker
    // must stand in the tree item and in the service's record.
    const QStringList markers {QStringLiteral("is_user_import_file.pdf"), QStringLiteral("is_user_import_file.PNG"),
        QStringLiteral("is_user_import_file.docx")};
    for (int i = 0; i < 3; ++i) {
        // Child 0 is the table from init, so import number i sits at i + 1, in the order in which
        // the files were passed.
        QTreeWidgetItem *item = m_folder->child(i + 1);
        const QString id = item->data(0, NodeIdRole).toString();
        QCOMPARE(item->text(0), names.at(i));
        QCOMPARE(item->data(0, NodeNameRole).toString(), names.at(i));
        QCOMPARE(item->data(0, TemplateIdRole).toString(), markers.at(i));
        QCOMPARE(item->data(0, IsTableRole).toBool(), false);
        QCOMPARE(item->data(0, TableCounterRole).toInt(), 0);
        QCOMPARE(item->data(0, ParentIdRole).toString(), QStringLiteral("f1"));
        // An imported file is no table: the table id and order roles are left unset, not set to
        // empty values. The node id is also the id under which the service stores the file.
        QVERIFY(!item->data(0, TableIdRole).isValid());
        QVERIFY(!item->data(0, OrderIndexRole).isValid());
        QVERIFY(!m_page->treeItems().contains(id));
        const DocumentStore::Table *stored = m_fixture.store->table(id);
        QVERIFY(stored);
        QCOMPARE(stored->templateId, markers.at(i));
        QCOMPARE(stored->parentId, QStringLiteral("f1"));
        QCOMPARE(stored->name, names.at(i));
        QCOMPARE(stored->file.size(), 10);
        // The project keeps its own copy, which the tree opens.
        QFile copy(m_fixture.project->editPath() + id + extensions.at(i));
        // The local copy is named after the node id plus the extension, not after the original
        // file, so two imports of equally named files do not collide. Its bytes are compared with
        // what the service received.
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), stored->file);
    }
    // Capitals get no icon: the comparison is exact.
    QVERIFY(!m_folder->child(1)->icon(0).isNull());
    // The .PNG file is the one that goes without an icon; .pdf and .docx in lower case get theirs.
    QVERIFY(m_folder->child(2)->icon(0).isNull());
    QVERIFY(!m_folder->child(3)->icon(0).isNull());
}

// The project's copy of an imported file stopped before it was whole, as a kill would stop it:
// nothing appears under an attachment's name (only the writer's leftover, which the next project
// opening clears), and the file is not imported.
void tst_TableTransfer::importCopyStoppedBeforeWhole()
{
    QDir edit(m_fixture.project->editPath());
    // Hidden files are listed too, because the writer's temporary file may have a hidden name and
    // would otherwise escape the comparison below.
    const QStringList before = edit.entryList(QDir::Files | QDir::Hidden);
    m_tree->setCurrentItem(m_folder);
    // Returning false makes the atomic writer stop after its temporary file is written and before
    // it is renamed to the final name. The hook is global, so the guard on the next line has to
    // clear it, or later tests could not write files either.
    YDKAtomicFile::setBeforeRenameHook([](const QString &) { return false; });
    const auto restore = qScopeGuard([] { YDKAtomicFile::setBeforeRenameHook({}); });
    YDKMessageBoxScript boxes({QMessageBox::Ok});

    m_excel->doImportFilesSelected({makeFile(QStringLiteral("图纸.pdf"), 4096)});
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件导入失败")});
    QCOMPARE(m_folder->childCount(), 1);
    // No upload was tried: the project's copy is made before the file is sent, so a failed copy
    // leaves nothing on the service that the tree does not know about.
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 0);
    // Subtracts the files that were there before. What remains must be one file, and its name must
    // be one the atomic writer recognises as temporary, not an id with ".pdf".
    QStringList added = edit.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : before)
        added.removeOne(name);
    QCOMPARE(added.size(), 1);
    QVERIFY2(YDKAtomicFile::isTemporaryName(added.first()), qPrintable(added.first()));
}

// Each row names the item that is current when the import starts. The expected result is the same
// for all three, so it is written in the test and not in the data.
void tst_TableTransfer::importTarget_data()
{
    QTest::addColumn<QString>("current");
    QTest::newRow("folder") << QStringLiteral("f1");
    QTest::newRow("table") << QStringLiteral("t1");
    QTest::newRow("imported file") << QStringLiteral("imported");
}

void tst_TableTransfer::importTarget()
{
    QFETCH(QString, current);
    // Built by hand to look like an earlier import: no table, but with the marker as template id.
    // It becomes child 1 of the folder, after the table.
    QTreeWidgetItem *imported = makeItem(QStringLiteral("imported"), QStringLiteral("旧文件"));
    imported->setData(0, TemplateIdRole, QStringLiteral("is_user_import_file.pdf"));
    m_folder->addChild(imported);
    m_tree->setCurrentItem(current == QLatin1String("t1") ? m_table
            : current == QLatin1String("f1")              ? m_folder
                                                          : imported);
    m_excel->doImportFilesSelected({makeFile(QStringLiteral("新.pdf"), 1)});
    // A table or an imported file cannot take children, so the new file goes into the folder
    // around it. Whatever was current, the folder ends with three children, the new one last, and
    // the table stays without any.
    QCOMPARE(m_folder->childCount(), 3);
    QCOMPARE(m_folder->child(2)->text(0), QStringLiteral("新.pdf"));
    QCOMPARE(m_table->childCount(), 0);
}

void tst_TableTransfer::importSizeLimit()
{
    m_tree->setCurrentItem(m_folder);
    // The limit is inclusive: 10485760 bytes, which is 10 * 1024 * 1024, still goes in, and one
    // byte more is refused. The third file is tiny and would pass alone; it shows what happens to
    // the files after a refused one.
    const QStringList files {makeFile(QStringLiteral("limit.pdf"), 10485760),
        makeFile(QStringLiteral("over.pdf"), 10485761), makeFile(QStringLiteral("after.pdf"), 1)};
    YDKMessageBoxScript boxes;
    m_excel->doImportFilesSelected(files);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("导入文件最大为10Mb！")});
    QCOMPARE(boxes.shown().at(0).parent, m_excel.get());
    // The refusal ends the whole batch. limit.pdf was already imported and stays, over.pdf is
    // refused, and after.pdf is not tried, so there is one upload, one new item and one box.
    QCOMPARE(m_folder->childCount(), 2);
    QCOMPARE(m_folder->child(1)->text(0), QStringLiteral("limit.pdf"));
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 1);
}

void tst_TableTransfer::importUploadRefused()
{
    m_tree->setCurrentItem(m_folder);
    // The service answers the upload with state 500, a failure reported in the reply itself and
    // not a broken connection.
    m_double.document().setReply(QStringLiteral("/api/v2/interface/table/uploadTable"), QJsonObject {{"state", "500"}},
        DocumentServiceDouble::Encoding::Aes128);
    YDKMessageBoxScript boxes;
    m_excel->doImportFilesSelected({makeFile(QStringLiteral("a.pdf"), 1), makeFile(QStringLiteral("b.pdf"), 1)});
    // The first refusal stops the batch: b.pdf is not sent, so there is one box and one call for
    // two files. The tree gains no item, since an item is added after the upload has succeeded.
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件导入失败")});
    QCOMPARE(m_folder->childCount(), 1);
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 1);
}

void tst_TableTransfer::importOpenDelete_data()
{
    QTest::addColumn<QString>("name");
    // Empty and null mean different things in this column. "" becomes an empty, non-null string
    // and says that the copy has no extension; QString() is null and says that the import fails.
    // The test tells them apart with isNull, so the literals must not be swapped.
    QTest::addColumn<QString>("extension"); // of the project's copy; null: the name is refused
    QTest::newRow("no extension") << "notes"
                                  << "";
    QTest::newRow("no extension, capital") << "Makefile"
                                           << "";
    QTest::newRow("two dots") << "备份.tar.gz"
                              << ".gz";
    // A dot at the very start does not begin an extension, so ".profile" is copied under the bare
    // node id, just like "notes".
    QTest::newRow("leading dot") << ".profile"
                                 << "";
    QTest::newRow("CJK extension") << "施工记录.文档"
                                   << ".文档";
    QTest::newRow("refused by the name rule") << "报告.p\\df" << QString();
}

// Every file name goes in, opens from the project's copy and goes out again without a trace.
void tst_TableTransfer::importOpenDelete()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    auto projectFiles = [this] {
        QStringList files;
        // Starts one level above the edit folder and walks all subfolders, hidden files included,
        // so anything left in a neighbouring folder of the project shows up too. The list is
        // sorted because the iterator promises no order.
        QDirIterator it(m_fixture.project->editPath() + QStringLiteral(".."), QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList before = projectFiles();
    m_tree->setCurrentItem(m_folder);
    QStringList opened;
    // Takes the place of the desktop's opener: it notes the path and reports success, so no real
    // program is started. It is a global setting, which is why the guard below resets it.
    platform::setShellOpenHandler([&opened](const QString &target) {
        opened << target;
        return true;
    });
    const auto restore = qScopeGuard([] { platform::setShellOpenHandler(nullptr); });
    // One answer is enough for either road: it confirms the failure box of a refused name, or the
    // question asked before deleting.
    YDKMessageBoxScript boxes({QMessageBox::Ok});

    m_excel->doImportFilesSelected({makeFile(name, 10)});
    if (extension.isNull()) {
        QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件导入失败")});
        QCOMPARE(m_folder->childCount(), 1);
        // A refused name is stopped before the upload and leaves no copy behind; the project
        // folder is exactly as it was.
        QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 0);
        QCOMPARE(projectFiles(), before);
        return;
    }
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_folder->childCount(), 2);
    QTreeWidgetItem *item = m_folder->child(1);
    QCOMPARE(item->text(0), name);
    const QString copy = m_fixture.project->editPath() + item->data(0, NodeIdRole).toString() + extension;
    QVERIFY2(QFile::exists(copy), qPrintable(copy));

    // A double click: two clicks within the click interval.
    m_excel->onTreeItemClicked(item);
    m_excel->onTreeItemClicked(item);
    // Two clicks open the file once, and from the project's copy. The check that nothing was
    // downloaded confirms that the service is not asked again for a file already at hand.
    QCOMPARE(opened, QStringList {copy});
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("downloadTable")), 0);

    // Returns the number of items deleted. The item has left the tree after this call, so the
    // pointer must not be used any more; the last check compares folders, not items.
    QCOMPARE(m_excel->deleteTableOfItem(item, false), 1);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("是否确定删除该文件")});
    QCOMPARE(m_folder->childCount(), 1);
    QCOMPARE(projectFiles(), before);
}

// A PDF on a desktop where no installed application opens PDF files: the box names the file.
void tst_TableTransfer::importWithoutApplication()
{
    // A desktop with no applications at all.
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    QHash<QByteArray, QByteArray> saved;
    // These four variables are where a Linux desktop looks for its application entries and file
    // associations. Each is pointed at a path inside the temporary folder that does not exist, so
    // no program for PDF files can be found, whatever is installed on the machine.
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        saved.insert(name, qgetenv(name));
        qputenv(name, QFile::encodeName(desktop.filePath(QString::fromLatin1(name))));
    }
    // qgetenv gives an empty value for an unset variable as well, so an empty one is removed
    // instead of being set to "". The guard is declared after the temporary folder and therefore
    // runs before the folder is deleted.
    const auto restore = qScopeGuard([&saved] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isEmpty())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    });
    m_tree->setCurrentItem(m_folder);
    m_excel->doImportFilesSelected({makeFile(QStringLiteral("基础图纸.pdf"), 10)});
    QCOMPARE(m_folder->childCount(), 2);
    // Created after the import, so the texts it collects come from the two clicks alone.
    YDKMessageBoxScript boxes({QMessageBox::Ok});

    // A double click: two clicks within the click interval.
    m_excel->onTreeItemClicked(m_folder->child(1));
    m_excel->onTreeItemClicked(m_folder->child(1));

    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件未打开：没有可以打开“基础图纸.pdf”的程序")});
    QVERIFY(m_container->getTabInfoList().isEmpty());
}

void tst_TableTransfer::exportRefused_data()
{
    QTest::addColumn<QString>("tab"); // none, template, preview
    QTest::addColumn<QString>("message");
    QTest::newRow("no tab") << "none" << QStringLiteral("请打开一张表进行导出");
    QTest::newRow("template tab") << "template" << QStringLiteral("模板不能导出");
    // An empty message means a silent refusal: no dialog and no box either.
    QTest::newRow("imported-file preview") << "preview" << QString();
}

void tst_TableTransfer::exportRefused()
{
    QFETCH(QString, tab);
    QFETCH(QString, message);
    if (tab != QLatin1String("none")) {
        QVERIFY(openCurrent(QStringLiteral("t1"), QStringLiteral("表一")));
        // Must be a reference: the flag has to change in the container's own list, where the
        // export reads it, and not in a copy.
        YDKExcelTabInfo &info = m_container->getTabInfoList()[0];
        (tab == QLatin1String("template") ? info.isTemplate : info.isAttachmentPreview) = true;
    }
    YDKMessageBoxScript boxes;
    const Frame frame = exportTo(QStringLiteral("excel"), m_fixture.dir->path());
    QVERIFY(!frame.seen);
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    // The format is still empty because the refusal comes before it is set; compare exportFailed,
    // where it is "xls" after an attempt. The record "导出" is written all the same, which also
    // proves that the menu entry was found and triggered.
    QCOMPARE(m_excel->exportFormat(), QString());
    QCOMPARE(m_records, QStringList {QStringLiteral("导出")});
}

void tst_TableTransfer::exportFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("head");
    // The table's name, each character no file name may hold as "-".
    // An Excel 97-2003 workbook is a compound document.
    QTest::newRow("Excel") << "excel" << QStringLiteral("A-B-C-D-E-F-G-H-I-.xls")
                           << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QTest::newRow("PDF") << "pdf" << QStringLiteral("A-B-C-D-E-F-G-H-I-.pdf") << QByteArray("%PDF");
}

void tst_TableTransfer::exportFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, head);
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"), QStringLiteral("A/B|C\\D:E*F?G<H>I\""));
    QVERIFY(ocx);
    // An edit the tab has not saved yet goes into the file.
    ocx->dynamicCall("SetCellString(int,int,int,QString)", 2, 2, 0, QStringLiteral("未保存的修改"));
    // The cast holds because the registered control is a CellControl. Logging is switched on after
    // the edit, so the log covers the export and not the preparation.
    auto *cell = static_cast<CellControl *>(ocx->controlObject());
    cell->setCallLogEnabled(true);
    const QString folder = m_fixture.dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));

    YDKMessageBoxScript boxes;
    const Frame frame = exportTo(entry, folder);
    QVERIFY(frame.seen);
    QCOMPARE(frame.title, QStringLiteral("导出"));
    QCOMPARE(frame.size, QSize(740, 599));
    QCOMPARE(frame.mode, QFileDialog::Directory);
    QVERIFY(frame.typeRowHidden);
    QVERIFY(frame.nameRowHidden);
    QCOMPARE(frame.acceptLabel, QStringLiteral("保存"));
    // One box in all: the success message with the full path. A new folder means that no question
    // about replacing comes first.
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("导出成功\n") + QDir(folder).filePath(fileName)});

    // Exactly one file, so no temporary or helper file stays beside the export.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {fileName});
    QFile file(folder + QLatin1Char('/') + fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith(head));
    if (entry == QLatin1String("excel")) {
        // The workbook keeps its texts in UTF-16.
        const QString edit = QStringLiteral("未保存的修改");
        // Searches the raw bytes for the text's UTF-16 units, two bytes per character. This finds
        // the text without a workbook reader, so the check also works where python3-xlrd is not
        // installed.
        QVERIFY(bytes.contains(QByteArray(reinterpret_cast<const char *>(edit.utf16()), edit.size() * 2)));
    } else {
        // The pages the print lays out, the unsaved edit on them; the tab's control itself
        // writes nothing.
        QVERIFY(pdfText(file.fileName()).contains(QStringLiteral("未保存的修改")));
        // The keys in the log begin with the method name in lower case. None may be the control's
        // own PDF export, because the PDF has to come from the print subsystem installed by
        // installExporter.
        for (const CellControl::CallRecord &call : cell->callLog())
            QVERIFY(!call.key.startsWith("exportpdffile"));
    }
}

void tst_TableTransfer::exportNamedAfterTable_data()
{
    QTest::addColumn<QStringList>("names"); // the open tables; the last one is exported
    const QString longName = QStringLiteral("钢筋安装工程检验批质量验收记录（主体结构）");
    QTest::newRow("short name, one tab") << QStringList {QStringLiteral("表一")};
    QTest::newRow("long name, one tab: caption shortened") << QStringList {longName};
    QStringList many;
    for (int k = 1; k <= 7; ++k)
        many << QStringLiteral("检验批报验申请表%1号楼主体结构").arg(k);
    // Seven tabs with equally long names, which differ in the number in the middle. That is the
    // part a shortened caption may lose, so file names taken from captions would clash.
    QTest::newRow("seven tabs: captions shortened further") << many;
    // The same first and last characters: shortened captions alike, files apart.
    QTest::newRow("names alike at both ends")
        << QStringList {QStringLiteral("钢筋安装工程检验批质量验收记录一二三四五六七八九十"),
               QStringLiteral("钢筋安装工程检验批质量验收记录十九八七六五四三二一")};
}

void tst_TableTransfer::exportNamedAfterTable()
{
    QFETCH(QStringList, names);
    for (int k = 0; k < names.size(); ++k)
        QVERIFY(openCurrent(QStringLiteral("t%1").arg(k + 1), names[k]));
    const QString folder = m_fixture.dir->filePath(QStringLiteral("named"));
    QVERIFY(QDir().mkpath(folder));
    YDKMessageBoxScript boxes;
    // Every open table in turn: each file bears its table's name, none is asked about.
    QStringList expected;
    for (int k = 0; k < names.size(); ++k) {
        // The export works on the current tab, so each one is brought to the front first. All
        // tables are opened beforehand, which means that the captions already have their final,
        // shortest form.
        m_container->setCurrentIndex(k);
        exportTo(QStringLiteral("excel"), folder);
        expected << names[k] + QStringLiteral(".xls");
    }
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    // One box per export, the success message. A second one would be the question about replacing,
    // a sign that two tables had been given the same file name.
    QCOMPARE(boxes.shown().size(), names.size());
    // Proves that the test has a point: the last caption really differs from the table's name, so
    // the file name cannot have come from the caption. One tab with a name of up to 12 characters
    // is left out, as its caption may show the name in full.
    if (names.size() > 1 || names[0].size() > 12)
        QVERIFY(m_container->tabWidget()->tabText(names.size() - 1).trimmed() != names.last());
}

void tst_TableTransfer::exportAsksBeforeReplacing()
{
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"), QStringLiteral("表一"));
    QVERIFY(ocx);
    const QString folder = m_fixture.dir->filePath(QStringLiteral("again"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("表一.xls"));
    // Gives an empty array when the file cannot be opened, so a missing file differs from any real
    // export.
    auto bytes = [&target] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        YDKMessageBoxScript boxes;
        exportTo(QStringLiteral("excel"), folder);
    }
    const QByteArray first = bytes();
    QVERIFY(!first.isEmpty());
    // Changes the table so that the second export must differ from the first. Without this edit
    // the test could not tell a replaced file from one left alone.
    ocx->dynamicCall("SetCellString(int,int,int,QString)", 2, 2, 0, QStringLiteral("第二次导出"));
    const QString question
        = QDir::toNativeSeparators(target) + QStringLiteral(" 已存在，是否替换？\n也可另存为：表一(2).xls");
    {
        // The script answers with the values behind the three buttons: 0 for 取消, Ok for 替换 and
        // Discard for 另存. After 取消 there is one box, the question, and the old bytes are still
        // there.
        YDKMessageBoxScript boxes({0}); // 取消
        exportTo(QStringLiteral("excel"), folder);
        QCOMPARE(boxes.texts(), QStringList {question});
        QCOMPARE(boxes.shown().first().buttons,
            (QStringList {QStringLiteral("替换"), QStringLiteral("另存"), QStringLiteral("取消")}));
        QCOMPARE(bytes(), first);
    }
    {
        YDKMessageBoxScript boxes({QMessageBox::Ok});
        exportTo(QStringLiteral("excel"), folder);
        QCOMPARE(boxes.texts(), QStringList({question, QStringLiteral("导出成功\n") + target}));
        QVERIFY(bytes() != first);
    }
    // A second table of the same name keeps the first one's file and takes the free name.
    QVERIFY(openCurrent(QStringLiteral("t2"), QStringLiteral("表一")));
    // The question for t2 reads the same as before, because 表一(2).xls is still free; the earlier
    // export replaced 表一.xls and did not use the offered name.
    const QString second = QDir(folder).filePath(QStringLiteral("表一(2).xls"));
    const QByteArray replaced = bytes();
    {
        YDKMessageBoxScript boxes({QMessageBox::Discard}); // 另存
        exportTo(QStringLiteral("excel"), folder);
        QCOMPARE(boxes.texts(), QStringList({question, QStringLiteral("导出成功\n") + second}));
        QCOMPARE(bytes(), replaced);
        QVERIFY(QFileInfo(second).size() > 0);
    }
    // The next one is offered the next free name.
    {
        YDKMessageBoxScript boxes({0});
        exportTo(QStringLiteral("excel"), folder);
        // Now both 表一.xls and 表一(2).xls exist, so the offer moves on to (3). Taking the part after
        // the label leaves the offered name alone; value(0) gives an empty string instead of
        // failing when no box was shown.
        QCOMPARE(boxes.texts().value(0).section(QStringLiteral("也可另存为："), 1), QStringLiteral("表一(3).xls"));
    }
    // Two files after all these exports: the cancelled ones wrote nothing. "(" sorts before ".",
    // so the numbered file comes first.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
        (QStringList {QStringLiteral("表一(2).xls"), QStringLiteral("表一.xls")}));
}

void tst_TableTransfer::exportLongNameShortened_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keptCharacters");
    // 104 characters of 3 bytes: 312 bytes, more than a file name may hold (255 bytes); 83 of
    // them (249 bytes) and the extension fit.
    QString chinese;
    // The phrase has 15 characters. Seven of them make 105, and the cut below leaves the 104 that
    // the byte counts above are based on.
    while (chinese.size() < 104)
        chinese += QStringLiteral("钢筋安装工程检验批质量验收记录");
    chinese.truncate(104);
    // 100 characters beyond the basic plane (U+20000 on), each two UTF-16 units and 4 bytes:
    // 62 of them (248 bytes) and the extension fit, and would with half of one more (3 bytes as
    // the replacement character): a cut inside a pair leaves a name that is not the table's.
    QString rare;
    for (uint k = 0; k < 100; ++k)
        rare += QString::fromUcs4(std::array<char32_t, 1> {char32_t(0x20000 + k)}.data(), 1);
    // Four bytes of other characters first (one unit each): 61 pairs after them fit.
    const QString mixed = QStringLiteral("表a") + rare;
    // The limit worked out with the extension: 83 characters are 249 bytes, with ".xls" 253; an
    // 84th would make 256, one above 255.
    QTest::newRow("Excel") << "excel"
                           << ".xls" << chinese << 83;
    QTest::newRow("PDF") << "pdf"
                         << ".pdf" << chinese << 83;
    QTest::newRow("Excel, characters of two units") << "excel"
                                                    << ".xls" << rare << 62;
    // 63 counts characters and not units: 表, a and 61 rare ones. That is 4 + 244 bytes, with
    // ".pdf" 252; another rare one would make 256. The two leading characters also shift the byte
    // positions, so a cut that works for the previous row by luck of alignment is caught here.
    QTest::newRow("PDF, characters of two units after others") << "pdf"
                                                               << ".pdf" << mixed << 63;
}

void tst_TableTransfer::exportLongNameShortened()
{
    QFETCH(QString, entry);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QFETCH(int, keptCharacters);
    QVERIFY(openCurrent(QStringLiteral("t1"), name));
    const QString folder = m_fixture.dir->filePath(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(folder));
    YDKMessageBoxScript boxes;
    exportTo(entry, folder);

    // Read back as the file system names the file: the first characters of the name, whole.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = files.first();
    QVERIFY2(file.toUtf8().size() <= 255, qPrintable(file));
    // Split into whole code points, so keptCharacters counts a surrogate pair as one. Cutting the
    // QString by units would give a different expected name for the rare characters.
    const QVector<uint> characters = name.toUcs4();
    const QString expected = QString::fromUcs4(characters.constData(), keptCharacters) + extension;
    QCOMPARE(file, expected);
    // The success box gains a second line when the name was cut, so the user learns why the file
    // is not called exactly like the table.
    QCOMPARE(boxes.texts(),
        QStringList {QStringLiteral("导出成功\n") + QDir(folder).filePath(file)
            + QStringLiteral("\n表格名称过长，文件名已缩短")});
}

void tst_TableTransfer::exportRenamedOpenTable()
{
    // The table, open in its tab, is renamed in the page's tree: the export bears the new name.
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"), QStringLiteral("表一"));
    QVERIFY(ocx);
    // A second item for t1, this time in the page's own project tree, where doReName works on the
    // current item. The insert below replaces the map's entry for t1, so the lookup by id finds
    // the renamed item; m_table in the test's tree keeps the old name.
    QTreeWidgetItem *item = makeItem(QStringLiteral("t1"), QStringLiteral("表一"), true);
    item->setData(0, TableNameRole, QStringLiteral("表一"));
    m_page->projectTree()->addTopLevelItem(item);
    m_page->treeItems().insert(QStringLiteral("t1"), item);
    m_page->projectTree()->setCurrentItem(item);
    m_page->doReName(QStringLiteral("表一（改）"));
    QCOMPARE(item->data(0, TableNameRole).toString(), QStringLiteral("表一（改）"));

    const QString folder = m_fixture.dir->filePath(QStringLiteral("renamed"));
    QVERIFY(QDir().mkpath(folder));
    YDKMessageBoxScript boxes;
    exportTo(QStringLiteral("pdf"), folder);
    // The tab was opened as 表一 and not reopened. The file name therefore comes from the table's
    // present name and not from the one given when the tab was opened.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("表一（改）.pdf")});
    QCOMPARE(boxes.texts(),
        QStringList {QStringLiteral("导出成功\n") + QDir(folder).filePath(QStringLiteral("表一（改）.pdf"))});
}

void tst_TableTransfer::exportFolderDialogStarts()
{
    QVERIFY(openCurrent(QStringLiteral("t1"), QStringLiteral("表一")));
    // Opens the export dialog, reads the folder it starts in and closes it without a choice. As
    // nothing is selected, asking does not change the remembered folder. It uses the PDF entry
    // although the first export goes to Excel, so the folder is shared by both formats.
    auto startFolder = [this] {
        QString start;
        QAction *pdf = nullptr;
        for (QAction *a : m_excel->exportMenu()->actions()) {
            if (a->objectName() == QLatin1String("pdf"))
                pdf = a;
        }
        withFrame(
            [pdf] { pdf->trigger(); }, [&start](QFileDialog *files) { start = files->directory().absolutePath(); });
        return start;
    };
    const QString folder = m_fixture.dir->filePath(QStringLiteral("last"));
    QVERIFY(QDir().mkpath(folder));
    {
        YDKMessageBoxScript boxes;
        exportTo(QStringLiteral("excel"), folder);
    }
    QCOMPARE(startFolder(), QDir(folder).absolutePath());
    // A folder that is gone: the documents folder (the home folder on a machine without one).
    QVERIFY(QDir(folder).removeRecursively());
    // The expected value is worked out in the same way on each machine: the standard documents
    // location if that folder exists, otherwise the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(startFolder(), QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

void tst_TableTransfer::exportOriginalRecord()
{
    // Written into the project's folder for original records and not the edit folder. No tree item
    // has the id t1originalRecordTable, so the file is named after the title passed to openTable.
    const QString record = writeTable(QStringLiteral("t1originalRecordTable"), m_fixture.project->orignalPath());
    QVERIFY(!record.isEmpty());
    QVERIFY(m_container->openTable(record, QStringLiteral("原始记录表")) >= 0);
    m_container->setCurrentIndex(0);
    const QString folder = m_fixture.dir->filePath(QStringLiteral("record"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("原始记录表.xls"));
    YDKMessageBoxScript boxes;
    exportTo(QStringLiteral("excel"), folder);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("导出成功\n") + target});
    // Checked after the export and its message box, so that part is still tested on a machine
    // without the reader; what is skipped is the look into the workbook.
    if (!xlrdread::installed(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3-xlrd is not installed");
    const XlrdOutput read = readWithXlrd(
        QStringLiteral("b = xlrd.open_workbook(sys.argv[1]); print(b.nsheets, b.sheet_by_index(0).nrows)"), target);
    // The script prints the number of sheets and the rows of the first sheet, separated by a
    // space. At least one sheet with at least one row shows that the file is a readable workbook
    // with content, not just an accepted one.
    QVERIFY2(read.ok, qPrintable(read.text));
    const QStringList counts = read.text.split(QLatin1Char(' '));
    QCOMPARE(counts.size(), 2);
    QVERIFY(counts[0].toInt() >= 1);
    QVERIFY(counts[1].toInt() > 0);
}

// The screen marks filled cells with a fill the print never shows: the exported workbook, read by
// another reader, has no cell fill, and the tab keeps its marks.
void tst_TableTransfer::exportedWorkbookWithoutMarkingFills()
{
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"), QStringLiteral("表一"));
    QVERIFY(ocx);
    // Cells store a colour as an index, so the colour value is first turned into one. The same
    // index is compared after the export to see that the tab's cell kept its mark.
    const int marked = ocx->dynamicCall("FindColorIndex(int, int)", 14665873, 1).toInt();
    ocx->dynamicCall("SetCellString(int,int,int,QString)", 2, 2, 0, QStringLiteral("已填写"));
    ocx->dynamicCall("SetCellBackColor(int, int, int, int)", 2, 2, 0, marked);
    const QString folder = m_fixture.dir->filePath(QStringLiteral("fills"));
    QVERIFY(QDir().mkpath(folder));
    {
        YDKMessageBoxScript boxes;
        exportTo(QStringLiteral("excel"), folder);
        QCOMPARE(boxes.texts(),
            QStringList {QStringLiteral("导出成功\n") + QDir(folder).filePath(QStringLiteral("表一.xls"))});
    }
    // Checked in the live control: the fills must be left out of the exported file without being
    // removed from the table on the screen.
    QCOMPARE(
        static_cast<CellControl *>(ocx->controlObject())->workbook().sheets[0].cell(2, 2).format.backColor, marked);
    if (!xlrdread::installed(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3-xlrd is not installed");
    // The reader counts rows and columns from 0, so its cell (1, 1) is the control's cell (2, 2).
    // formatting_info is needed to have the cell formats loaded at all. The sum counts cells whose
    // fill pattern is not 0, so "已填写 0" means that the text is there and no cell is filled.
    const XlrdOutput read = readWithXlrd(
        QStringLiteral(
            "import sys, xlrd; b = xlrd.open_workbook(sys.argv[1], formatting_info=True); s = b.sheet_by_index(0); "
            "print(s.cell_value(1, 1), sum(1 for r in range(s.nrows) for c in range(s.ncols) "
            "if b.xf_list[s.cell_xf_index(r, c)].background.fill_pattern != 0))"),
        QDir(folder).filePath(QStringLiteral("表一.xls")));
    QVERIFY2(read.ok, qPrintable(read.text));
    QCOMPARE(read.text, QStringLiteral("已填写 0"));
}

void tst_TableTransfer::exportFailed_data()
{
    QTest::addColumn<QString>("place"); // where the file would go
    QTest::addColumn<QString>("reason");
    // %1 stands for the path the box has to name: the folder itself in this row, the full file
    // path in the next one.
    QTest::newRow("missing folder") << "missing/folder" << QStringLiteral("文件夹不存在：%1");
    QTest::newRow("a folder where the file goes") << "taken" << QStringLiteral("文件无法写入：%1");
}

void tst_TableTransfer::exportFailed()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QVERIFY(openCurrent(QStringLiteral("t1"), QStringLiteral("表一")));
    const QString folder = m_fixture.dir->filePath(place);
    QString named = QDir::toNativeSeparators(folder);
    QList<int> answers;
    if (place == QLatin1String("taken")) {
        // Creates a folder called 表一.xls in the place of the file. The export takes the name as
        // already in use and asks about it, so this row needs one answer before it can fail at
        // writing.
        QVERIFY(QDir().mkpath(QDir(folder).filePath(QStringLiteral("表一.xls"))));
        named = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("表一.xls")));
        answers << QMessageBox::Ok; // replace it
    }
    YDKMessageBoxScript boxes(answers);
    exportTo(QStringLiteral("excel"), folder);
    // The last box is the one that counts, as the "taken" row shows the question first. With no
    // boxes the index is -1 and value gives an empty string, so the check below fails with a clear
    // message.
    const QString shown = boxes.texts().value(boxes.texts().size() - 1);
    QVERIFY2(shown.startsWith(QStringLiteral("导出未成功\n") + reason.arg(named)), qPrintable(shown));
    // Unlike a refusal, a failed export has got as far as setting its format.
    QCOMPARE(m_excel->exportFormat(), QStringLiteral("xls"));
}

void tst_TableTransfer::exportWithoutPrintEngine()
{
    // No other road: without the print engine nothing is written, and the box says why.
    YDKProjWidgetExcel::setTableExporter({});
    // The exporter is shared by all tests, so it is put back even when a check below fails and
    // returns early.
    auto restore = qScopeGuard([] { installExporter(); });
    QVERIFY(openCurrent(QStringLiteral("t1"), QStringLiteral("表一")));
    const QString folder = m_fixture.dir->filePath(QStringLiteral("none"));
    QVERIFY(QDir().mkpath(folder));
    YDKMessageBoxScript boxes;
    exportTo(QStringLiteral("pdf"), folder);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("导出未成功\n打印组件未加载")});
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void tst_TableTransfer::exportToRefusingDisk_data()
{
    QTest::addColumn<QString>("entry");
    // Passed as int and cast back in the test, which spares registering the enum with Qt's meta
    // type system for the data table.
    QTest::addColumn<int>("disk"); // SmallFileSystem::Kind
    QTest::addColumn<bool>("older"); // an earlier export of the name is there, and is replaced
    QTest::addColumn<QString>("told");
    const QString full
        = QStringLiteral("空间不足：文件夹 %1 所在的磁盘已满\n请清理该磁盘的空间后重新导出，或换一个文件夹导出。");
    const QString readOnly = QStringLiteral(
        "不能写入：文件夹 %1 只读或没有写入权限\n请取得该文件夹的写入权限后重新导出，或换一个文件夹导出。");
    // The four rows combine both formats, both causes and both starting states without testing
    // every combination.
    QTest::newRow("Excel, full") << "excel" << int(SmallFileSystem::Full) << false << full;
    QTest::newRow("PDF, full, over an earlier one") << "pdf" << int(SmallFileSystem::Full) << true << full;
    QTest::newRow("Excel, read-only, over an earlier one")
        << "excel" << int(SmallFileSystem::ReadOnly) << true << readOnly;
    QTest::newRow("PDF, read-only") << "pdf" << int(SmallFileSystem::ReadOnly) << false << readOnly;
}

// 导出 into a folder whose disk is full to its last block, or read-only: the box names the file,
// the folder, the cause and what to do; the folder keeps what it held (an earlier export
// untouched), with no new file, not even an empty one, and no temporary file.
void tst_TableTransfer::exportToRefusingDisk()
{
    QFETCH(QString, entry);
    QFETCH(int, disk);
    QFETCH(bool, older);
    QFETCH(QString, told);
    const QString name = QStringLiteral("表一") + (entry == QLatin1String("pdf") ? ".pdf" : ".xls");
    const QByteArray olderBytes("an earlier export");
    // Serves twice: it is the content the small disk starts with and the content it must have at
    // the end. With older false it is empty, and the folder has to stay empty.
    QMap<QString, QByteArray> before;
    if (older)
        before.insert(name, olderBytes);
    SmallFileSystem folder(SmallFileSystem::Kind(disk), before);
    // Mounting needs rights that an ordinary user may not have, so the test is skipped there
    // instead of reported as failed.
    if (!folder.isMounted())
        QSKIP("a small file system needs mount rights");
    QVERIFY(openCurrent(QStringLiteral("t1"), QStringLiteral("表一")));
    // An earlier export brings up the question about replacing first, and Ok agrees to it. The old
    // file must survive even so, because the write fails before anything is replaced.
    YDKMessageBoxScript boxes(older ? QList<int> {QMessageBox::Ok} : QList<int>()); // 替换
    exportTo(entry, folder.path());
    QVERIFY(!boxes.texts().isEmpty());
    // The two parts are filled in separately: the first %1 takes the file's path, the one inside
    // told takes the folder's. Joining them before calling arg would put the file's path into both
    // places.
    QCOMPARE(boxes.texts().constLast(),
        QStringLiteral("导出未成功\n文件无法写入：%1\n").arg(folder.path(name)) + told.arg(folder.path()));
    // Compares names and bytes in one go, so a changed old export, an empty new file or a leftover
    // temporary file would each make it fail.
    QCOMPARE(folder.contents(), before);
}

// Creates the application object and runs the private slots as tests. The moc file included after
// it is needed because both Q_OBJECT classes are defined in this .cpp file and not in a header.
QTEST_MAIN(tst_TableTransfer)
#include "tst_tabletransfer.moc"
