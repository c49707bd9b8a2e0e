// Replacing cell texts over tables made with our control: the current cell, the current table
// and every table of the project, closed ones written back into Edit/Cache.
#include "AxControl.h"
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CllTestTable.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKFindWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTableFile.h"

#include "RVNCustomLineEdit.h"
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using clltest::cellOf;
using clltest::savedCellText;

namespace {

// Config without a filling rule: table() uses it by default, so loading such a table fills no cell
// from the project.
const QByteArray kConfig("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n</config>\n");

// One cell to place on sheet 0. The default for readOnly lets a test write {2, 2, text} for an
// ordinary cell.
struct CellSpec
{
    int col, row;
    QString text;
    bool readOnly = false;
};

// Gives empty bytes for a file that can't be opened, so an unchanged-bytes check only means
// something once the file is known to exist; the tests verify table() or writeTableFile() first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How often the call log holds a SetCellString on (col, row, sheet).
int writesTo(CellControl *cell, int col, int row, int sheet = 0)
{
    // Works only on a control created while call logging was on, as openTab() arranges, and counts
    // from the last clearCallLog(). An argument missing from the record reads as 0.
    int n = 0;
    for (const CellControl::CallRecord &call : cell->callLog()) {
        if (call.signature.startsWith("SetCellString") && call.args.value(0).toInt() == col
            && call.args.value(1).toInt() == row && call.args.value(2).toInt() == sheet)
            ++n;
    }
    return n;
}

} // namespace

// Each test builds table files in Edit with table(), runs YDKProjWidget::replace() and then checks
// three places: the cells of the open control, the file in Edit and the copy in Cache. The last
// argument of replace() picks the scope: 1 the current cell, 2 the current table, 3 the whole
// project. The argument before it allows read-only cells to be changed. init() gives every test a
// new fixture, page and root node, so no table carries over.
class tst_TableReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void currentCell_data();
    void currentCell();
    void currentTable();
    void readOnlyHitsInTable();
    void sameCellOnAnotherSheet();
    void allTables();
    void allTablesWithTemplateCurrent();
    void failingSaveLosesNothing();
    void projectNameKeptAfterRestart_data();
    void projectNameKeptAfterRestart();
    void findDialogReachesThePage();

private:
    // Returns nullptr when the file can't be written, which is why callers wrap it in QVERIFY.
    // Without a parent the node goes under m_root. The table is not opened.
    QTreeWidgetItem *table(const QString &id, const QList<CellSpec> &cells,
        const QString &templateId = QStringLiteral("tpl"), QTreeWidgetItem *parent = nullptr,
        const QByteArray &config = kConfig);
    // The Edit and Cache copies of a table share the file name and differ only by folder; the
    // Cache copy is the one waiting for upload.
    QString edited(const QString &id) const { return m_fixture.project->editPath() + id + QStringLiteral(".ydk"); }
    QString cached(const QString &id) const { return m_fixture.project->cachePath() + id + QStringLiteral(".ydk"); }
    // Opens the table in a tab made current; its control logs its calls.
    QAxWidget *openTab(const QString &id);

    // Members are destroyed in reverse order, so the page goes before the fixture whose project it
    // was given, and the fixture before the service double.
    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<YDKProjWidget> m_page;
    // Belongs to the tree of the current m_page, so it must not be used once that page is reset.
    QTreeWidgetItem *m_root = nullptr;
    // Handed to pageWithEmptyTree(), after which the tests read the texts of the message boxes
    // here.
    QStringList m_messages;
};

QTreeWidgetItem *tst_TableReplace::table(const QString &id, const QList<CellSpec> &cells, const QString &templateId,
    QTreeWidgetItem *parent, const QByteArray &config)
{
    CellDocumentBuilder b;
    b.sheet(0, 8, 6);
    // Sheet 1 stays empty; the cells below all go to sheet 0.
    b.sheet(1, 8, 6);
    for (const CellSpec &c : cells) {
        b.text(c.col, c.row, 0, c.text);
        if (c.readOnly)
            b.input(c.col, c.row, 0, 5);
    }
    if (!writeTableFile(b.bytes(), config, edited(id)))
        return nullptr;
    return WorkspaceFixture::addTableNode(m_page->projectTree(), m_page->treeItems(), parent ? parent : m_root, id,
        QStringLiteral("表") + id, templateId);
}

QAxWidget *tst_TableReplace::openTab(const QString &id)
{
    YDKExcelWidget *tabs = m_page->excelWidget();
    // The switch is static and affects every control created while it is on, so it is held only
    // around openTable() and turned off before the early return below.
    CellControl::setCallLogForNewControls(true);
    const int opened = tabs->openTable(edited(id), QStringLiteral("表") + id);
    CellControl::setCallLogForNewControls(false);
    if (opened < 1)
        return nullptr;
    // Needed so that getCurrentOcx() returns the control of this table and not that of another
    // tab.
    tabs->setCurrentTabByPath(edited(id));
    return tabs->getCurrentOcx();
}

void tst_TableReplace::initTestCase()
{
    // Tables go up to the service and come back from it.
    QVERIFY(m_double.start());
}

void tst_TableReplace::init()
{
    m_messages.clear();
    // Registered anew for each test, because two tests here put other factories in its place.
    CellControl::registerControl();
    QVERIFY(m_fixture.setUp(m_double));
    // The page takes a raw pointer to the project, so the fixture has to be set up first.
    m_page = pageWithEmptyTree(m_fixture.project.get(), m_messages);
    m_root = WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), nullptr, QStringLiteral("n-root"),
        QStringLiteral("施工资料"), QString(), QString(), 1);
}

void tst_TableReplace::cleanup()
{
    {
        // Lives only while the page is destroyed, so that boxes raised on closing are handled by
        // the script. The inner block ends it before the fixture is torn down.
        YDKMessageBoxScript quiet;
        m_page.reset();
    }
    m_fixture.tearDown();
    YDKMessageBox::setScriptHandler({});
    CellControl::registerControl();
}

void tst_TableReplace::refusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("templateTab");
    QTest::addColumn<QString>("message");
    QTest::newRow("cell, no tab") << 1 << false << "当前无打开的表！";
    QTest::newRow("table, no tab") << 2 << false << "当前无打开的表！";
    QTest::newRow("cell, template") << 1 << true << "模板和导入文件不能查找替换";
    QTest::newRow("table, template") << 2 << true << "模板和导入文件不能查找替换";
}

void tst_TableReplace::refusals()
{
    QFETCH(int, mode);
    QFETCH(bool, templateTab);
    QFETCH(QString, message);
    // The table holds the find text, so a replace that was not refused would show up in the tab or
    // in the file.
    QVERIFY(table(QStringLiteral("t1"), {{2, 2, QStringLiteral("钢筋")}}));
    YDKExcelWidget *tabs = m_page->excelWidget();
    if (templateTab) {
        // The final true opens the tab as a template, although the file itself is an ordinary
        // table of the project.
        QVERIFY(
            tabs->openTable(edited(QStringLiteral("t1")), QStringLiteral("模板"), nullptr, QString(), false, true) > 0);
        tabs->setCurrentIndex(0);
    }
    const QByteArray before = readAll(edited(QStringLiteral("t1")));
    // Read-only cells are allowed here, so the refusal can only come from the missing tab or the
    // template.
    m_page->replace(QStringLiteral("钢筋"), QStringLiteral("铁"), false, true, mode);
    // Comparing the whole list also proves that a refusal shows one box and no second one.
    QCOMPARE(m_messages, QStringList {message});
    if (templateTab)
        QCOMPARE(tabs->getCurrentOcx()->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(),
            QStringLiteral("钢筋"));
    QCOMPARE(readAll(edited(QStringLiteral("t1"))), before);
}

void tst_TableReplace::currentCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    // Replacing a by aa in abab gives aa b aa b: both hits change in one pass, and the inserted
    // letters are not searched again.
    QTest::newRow("hit") << "abab" << false << false << "aabaab" << QString();
    // In this mode the cell is written even when its text does not change, so the test expects one
    // write here too.
    QTest::newRow("no hit, written back") << "xyz" << false << false << "xyz" << QString();
    QTest::newRow("read-only with option") << "abab" << true << true << "aabaab" << QString();
    QTest::newRow("read-only without option") << "abab" << true << false << "abab"
                                              << "只读单元格无法替换,请勾选‘替换只读单元格’选项!";
}

void tst_TableReplace::currentCell()
{
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    QFETCH(bool, option);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    // The second cell also holds the find text and must keep it, which separates this mode from
    // the table mode.
    QVERIFY(table(QStringLiteral("t1"), {{3, 4, text, readOnly}, {5, 5, QStringLiteral("a")}}));
    QAxWidget *control = openTab(QStringLiteral("t1"));
    QVERIFY(control);
    control->dynamicCall("MoveToCell(int, int)", 3, 4);
    // Cleared after the cursor move, so the count below covers the replace alone.
    cellOf(control)->clearCallLog();
    m_page->replace(QStringLiteral("a"), QStringLiteral("aa"), false, option, 1);
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 3, 4, 0).toString(), expected);
    // A refusal must come before the write: with a message the log holds no SetCellString for the
    // cell, otherwise exactly one.
    QCOMPARE(writesTo(cellOf(control), 3, 4), message.isEmpty() ? 1 : 0);
    QCOMPARE(control->dynamicCall("GetCellInput(int, int, int)", 3, 4, 0).toInt(), readOnly ? 5 : 0);
    // Only the current cell: no search, the cursor stays.
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 5, 5, 0).toString(), QStringLiteral("a"));
    QCOMPARE(control->dynamicCall("GetCurrentCol()").toInt(), 3);
    QCOMPARE(control->dynamicCall("GetCurrentRow()").toInt(), 4);
}

// The replacement holds the find text again: each cell is written once all the same.
void tst_TableReplace::currentTable()
{
    QVERIFY(table(QStringLiteral("t1"),
        {{2, 2, QStringLiteral("abab")}, {4, 3, QStringLiteral("xa")}, {1, 6, QStringLiteral("bbb")}}));
    QAxWidget *control = openTab(QStringLiteral("t1"));
    QVERIFY(control);
    cellOf(control)->clearCallLog();
    m_page->replace(QStringLiteral("a"), QStringLiteral("aa"), true, false, 2);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("aabaab"));
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 4, 3, 0).toString(), QStringLiteral("xaa"));
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 1, 6, 0).toString(), QStringLiteral("bbb"));
    // After the write the cell reads aabaab and still matches a, so a search loop that did not
    // remember its hits would write it again.
    QCOMPARE(writesTo(cellOf(control), 2, 2), 1);
    QCOMPARE(writesTo(cellOf(control), 4, 3), 1);
    // A cell without a hit is not written at all, unlike in the current-cell mode.
    QCOMPARE(writesTo(cellOf(control), 1, 6), 0);
    // Nothing is saved by the replace itself.
    QCOMPARE(savedCellText(edited(QStringLiteral("t1")), 2, 2), QStringLiteral("abab"));
}

void tst_TableReplace::readOnlyHitsInTable()
{
    QVERIFY(table(QStringLiteral("t1"), {{2, 2, QStringLiteral("钢筋"), true}, {3, 3, QStringLiteral("钢筋")}}));
    QAxWidget *control = openTab(QStringLiteral("t1"));
    QVERIFY(control);
    // The read-only hit is skipped while the ordinary one changes, so one protected cell does not
    // stop the run.
    m_page->replace(QStringLiteral("钢筋"), QStringLiteral("铁"), false, false, 2);
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("钢筋"));
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 3, 3, 0).toString(), QStringLiteral("铁"));
    // With the option on, the remaining read-only hit is replaced too. Cell (3, 3) no longer holds
    // the find text by now.
    m_page->replace(QStringLiteral("钢筋"), QStringLiteral("铁"), false, true, 2);
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("铁"));
    QCOMPARE(control->dynamicCall("GetCellInput(int, int, int)", 2, 2, 0).toInt(), 5);
    // Skipping a read-only cell is silent in the table mode; only the current-cell mode reports
    // it.
    QVERIFY(m_messages.isEmpty());
}

namespace {

// A control whose search visits the same column and row on two sheets in turn.
class TwoSheetFind : public AxControl
{
public:
    // Answers by the start of the signature, so the parameter lists don't matter. Calls not named
    // here get an invalid QVariant.
    QVariant invoke(const char *signature, QVariantList &args) override
    {
        const QByteArray call(signature);
        // Every search reports success and moves on to the next hit. m_hit runs 0, 1, 2, so the
        // sheets are 0, 1, 0: the search never ends by itself, and the caller has to stop when it
        // comes back to a cell it has already visited.
        if (call.startsWith("Find("))
            return (++m_hit, 1);
        // Column and row are 2 for every hit, which leaves the sheet as the only difference
        // between the two cells.
        if (call.startsWith("GetCurrentCol") || call.startsWith("GetCurrentRow"))
            return 2;
        // Meaningful only after a Find: with the starting value -1 the remainder is -1 and no
        // index into texts.
        if (call.startsWith("GetCurSheet"))
            return m_hit % 2;
        if (call.startsWith("GetCellString"))
            return texts[args.value(2).toInt()];
        // Argument 2 is the sheet and argument 3 the new text. The text is stored, so a later
        // GetCellString sees the replacement.
        if (call.startsWith("SetCellString")) {
            texts[args.value(2).toInt()] = args.value(3).toString();
            ++writes;
        }
        // Zero means the cell is not read-only, so both hits may be changed with the option off.
        if (call.startsWith("GetCellInput"))
            return 0;
        return QVariant();
    }
    // The digit stays after the replace and shows which sheet a text came from.
    QString texts[2] = {QStringLiteral("a0"), QStringLiteral("a1")};
    int writes = 0;

private:
    int m_hit = -1;
};

} // namespace

void tst_TableReplace::sameCellOnAnotherSheet()
{
    // Has to be registered before setControl(), which creates the control from this factory.
    // cleanup() puts CellControl back.
    QAxWidget::registerControl(
        QStringLiteral("01E85C96-0576-423C-AA35-4DE078412088"), [](QAxWidget *) { return new TwoSheetFind; });
    QAxWidget control;
    control.setControl(QStringLiteral("01E85C96-0576-423C-AA35-4DE078412088"));
    // The cast holds because the factory above creates nothing but TwoSheetFind.
    auto *fake = static_cast<TwoSheetFind *>(control.controlObject());
    // The result is the number of replaced cells. If hits were told apart by column and row alone,
    // the second would pass for a repeat: the result would be 1 and a1 would stay.
    QCOMPARE(m_page->replaceInControl(&control, QStringLiteral("a"), QStringLiteral("b"), false), 2);
    QCOMPARE(fake->texts[0], QStringLiteral("b0"));
    QCOMPARE(fake->texts[1], QStringLiteral("b1"));
    QCOMPARE(fake->writes, 2);
}

// 施工资料 > closed (hit), open (hit), template node, imported file (hit), no hit, closed with a
// pending cache copy (hit), and a folder with a closed table (hit).
void tst_TableReplace::allTables()
{
    const QString steel = QStringLiteral("钢筋");
    // One cell with two hits and one read-only hit. The option is off in this test, so the file is
    // written back with the second cell unchanged.
    QVERIFY(table(QStringLiteral("closed"), {{2, 2, steel + steel}, {4, 4, steel, true}}));
    QVERIFY(table(QStringLiteral("open"), {{3, 3, steel}}));
    // The caption holds the find text but no table file is written for this node, so the walk has
    // to pass over it without an error.
    WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), m_root, QStringLiteral("tpl"),
        QStringLiteral("钢筋模板"), QStringLiteral("tpl"), QString(), 1);
    // This template id is what marks a table as an imported file. Its text matches, so only the
    // mark keeps it from being changed.
    QVERIFY(table(QStringLiteral("imp"), {{1, 1, steel}}, QStringLiteral("x_is_user_import_file")));
    QVERIFY(table(QStringLiteral("none"), {{1, 1, QStringLiteral("混凝土")}}));
    // Saved earlier and still waiting for upload: its queue copy is replaced by the change.
    QVERIFY(table(QStringLiteral("pending"), {{1, 1, steel + QStringLiteral("新")}}));
    QVERIFY(QFile::copy(edited(QStringLiteral("pending")), cached(QStringLiteral("pending"))));
    QTreeWidgetItem *folder = WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), m_root,
        QStringLiteral("n-folder"), QStringLiteral("文件夹"), QString(), QString(), 3);
    QVERIFY(table(QStringLiteral("deep"), {{6, 8, steel}}, QStringLiteral("tpl"), folder));
    QAxWidget *control = openTab(QStringLiteral("open"));
    QVERIFY(control);
    const QByteArray importedBefore = readAll(edited(QStringLiteral("imp")));
    const QByteArray noneBefore = readAll(edited(QStringLiteral("none")));
    // The walk starts at the current item and comes round to the tables before it.
    m_page->projectTree()->setCurrentItem(m_page->treeItems().value(QStringLiteral("none")));

    m_page->replace(steel, QStringLiteral("铁"), false, false, 3);
    QVERIFY(m_messages.isEmpty());

    // A changed closed table is left in Cache only; its Edit copy is gone, so a later opening
    // can't pick up the old text.
    for (const QString &id : {QStringLiteral("closed"), QStringLiteral("pending"), QStringLiteral("deep")}) {
        QVERIFY2(!QFile::exists(edited(id)), qPrintable(id));
        QVERIFY2(QFile::exists(cached(id)), qPrintable(id));
    }
    QCOMPARE(savedCellText(cached(QStringLiteral("closed")), 2, 2), QStringLiteral("铁铁"));
    QCOMPARE(savedCellText(cached(QStringLiteral("closed")), 4, 4), steel);
    QCOMPARE(savedCellText(cached(QStringLiteral("pending")), 1, 1), QStringLiteral("铁新"));
    QCOMPARE(savedCellText(cached(QStringLiteral("deep")), 6, 8), QStringLiteral("铁"));
    // The open table is changed in its tab and saved with its queue copy.
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 3, 3, 0).toString(), QStringLiteral("铁"));
    // Index 0 is the table opened above, the only tab at this point. The save must also clear its
    // modified mark.
    QVERIFY(!m_page->excelWidget()->getTabInfoList().at(0).modified);
    QCOMPARE(savedCellText(edited(QStringLiteral("open")), 3, 3), QStringLiteral("铁"));
    QCOMPARE(savedCellText(cached(QStringLiteral("open")), 3, 3), QStringLiteral("铁"));
    // Imported files and tables without a hit are left alone.
    QCOMPARE(readAll(edited(QStringLiteral("imp"))), importedBefore);
    QCOMPARE(readAll(edited(QStringLiteral("none"))), noneBefore);
    QVERIFY(!QFile::exists(cached(QStringLiteral("imp"))));
    QVERIFY(!QFile::exists(cached(QStringLiteral("none"))));

    // Opening a changed table shows the new text.
    YDKExcelWidget *tabs = m_page->excelWidget();
    m_page->projectTree()->setCurrentItem(m_page->treeItems().value(QStringLiteral("closed")));
    // The search starts at the current item and opens the table with the hit. The tab carries the
    // Edit path although the changed file was left in Cache.
    m_page->searchContent(false, QStringLiteral("铁"));
    QCOMPARE(tabs->getCurrentFilePath(), edited(QStringLiteral("closed")));
    QCOMPARE(
        tabs->getCurrentOcx()->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("铁铁"));
}

// The template test concerns the tab owning the control: with the preview current, the
// project's tables are still replaced in.
void tst_TableReplace::allTablesWithTemplateCurrent()
{
    QVERIFY(table(QStringLiteral("closed"), {{2, 2, QStringLiteral("钢筋")}}));
    QVERIFY(table(QStringLiteral("shown"), {{2, 2, QStringLiteral("钢筋")}}));
    YDKExcelWidget *tabs = m_page->excelWidget();
    const QString templatePath = m_fixture.project->editPath() + QStringLiteral("preview.ydk");
    // The preview is a copy with the same hit but no node in the tree, so the walk over the
    // project has no entry for it.
    QVERIFY(QFile::copy(edited(QStringLiteral("shown")), templatePath));
    QVERIFY(tabs->openTable(templatePath, QStringLiteral("模板"), nullptr, QString(), false, true) > 0);
    tabs->setCurrentIndex(0);
    m_page->replace(QStringLiteral("钢筋"), QStringLiteral("铁"), false, false, 3);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(savedCellText(cached(QStringLiteral("closed")), 2, 2), QStringLiteral("铁"));
    QCOMPARE(savedCellText(cached(QStringLiteral("shown")), 2, 2), QStringLiteral("铁"));
    // The template tab is untouched in the control as well as, below, in its file.
    QCOMPARE(
        tabs->getCurrentOcx()->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("钢筋"));
    QCOMPARE(savedCellText(templatePath, 2, 2), QStringLiteral("钢筋"));
}

void tst_TableReplace::failingSaveLosesNothing()
{
    QVERIFY(table(QStringLiteral("first"), {{2, 2, QStringLiteral("钢筋")}}));
    QVERIFY(table(QStringLiteral("second"), {{2, 2, QStringLiteral("钢筋")}}));
    {
        CellDocumentBuilder b;
        // The pending text differs from the one in Edit, so overwriting the queue copy with either
        // the old or the replaced table would change its bytes.
        b.sheet(0, 8, 6).text(2, 2, 0, QStringLiteral("钢筋待传"));
        QVERIFY(writeTableFile(b.bytes(), kConfig, cached(QStringLiteral("second"))));
    }
    const QByteArray pending = readAll(cached(QStringLiteral("second")));
    // No tab is open, so the replace has to create its own control, and that one comes from this
    // factory with failing saves.
    QAxWidget::registerControl(QStringLiteral("01E85C96-0576-423C-AA35-4DE078412088"), [](QAxWidget *host) {
        auto *cell = new CellControl(host);
        cell->setFailingSaves(-1);
        return cell;
    });
    // Makes second the first table of the walk, so the failure hits the table that has a pending
    // copy and first is never reached.
    m_page->projectTree()->setCurrentItem(m_page->treeItems().value(QStringLiteral("second")));
    QString error;
    // The failed save leaves replace() as an exception. Without one, error stays empty and the
    // comparison below fails.
    try {
        m_page->replace(QStringLiteral("钢筋"), QStringLiteral("铁"), false, false, 3);
    } catch (const YDKException &e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral("文件生成失败"));
    // The run ends at the first table: its Edit copy and its pending copy stay as they were.
    QCOMPARE(readAll(cached(QStringLiteral("second"))), pending);
    QVERIFY(QFile::exists(edited(QStringLiteral("second"))));
    QCOMPARE(savedCellText(edited(QStringLiteral("first")), 2, 2), QStringLiteral("钢筋"));
    QVERIFY(!QFile::exists(cached(QStringLiteral("first"))));
}

void tst_TableReplace::projectNameKeptAfterRestart_data()
{
    QTest::addColumn<bool>("fromService");
    // In the first case the reopened table comes from the files still on disk, in the second the
    // local copies are deleted and it has to come back from the service.
    QTest::newRow("same folder") << false;
    QTest::newRow("fetched from the double") << true;
}

// The project-name cell is filled from the project at every load; a text the user replaced
// there is theirs and stays, as in every other replaced cell.
void tst_TableReplace::projectNameKeptAfterRestart()
{
    QFETCH(bool, fromService);
    const QString name = QStringLiteral("综合楼");
    const QString renamed = QStringLiteral("综合大楼");
    // The rule ties the cell at column 2, row 2 to the project name. Cell (3, 3) gets the same
    // text without a rule and serves as the comparison.
    const QByteArray config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><fillingRule>"
                              "<project-name y=\"2\" x=\"2\"/></fillingRule></config>\n";
    // Used twice, since the project created after the restart needs the name set again before a
    // table is loaded.
    auto withDetails = [&name](YDKProject *project) {
        YDKProjectDetails details;
        details.projectName = name;
        project->projectData()->setProjectDetails(details);
    };
    withDetails(m_fixture.project.get());
    const QStringList ids {QStringLiteral("open"), QStringLiteral("closed")};
    for (const QString &id : ids) {
        QVERIFY(table(id, {{2, 2, name}, {3, 3, name}}, QStringLiteral("tpl"), nullptr, config));
        DocumentStore::Table stored;
        stored.id = id;
        stored.projectId = QStringLiteral("p1");
        stored.name = id;
        // The store starts with the bytes from before the replace, so the fetched case passes only
        // if the changed file was really uploaded.
        stored.file = readAll(edited(id));
        m_fixture.store->addTable(stored);
    }
    QAxWidget *control = openTab(QStringLiteral("open"));
    QVERIFY(control);
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), name);

    m_page->replace(name, renamed, false, false, 3);
    QVERIFY(m_messages.isEmpty());

    // The program ends: the open table goes up with the page, the others with the upload thread.
    {
        YDKMessageBoxScript quiet;
        // Must come before the upload thread starts, so that whatever the page hands over on
        // closing is already done.
        m_page.reset();
    }
    YDKSynchronousExcelThread upload(m_fixture.project.get());
    upload.start();
    QTRY_VERIFY_WITH_TIMEOUT(upload.isFinished(), 10000);
    // An empty Cache folder shows that the upload queue has been worked off.
    QCOMPARE(QDir(m_fixture.project->cachePath()).entryList(QDir::Files), QStringList());
    if (fromService) {
        for (const QString &id : ids) {
            QFile::remove(edited(id));
            QFile::remove(cached(id));
        }
    }
    // Copied by value, because the assignment that follows destroys the project it is read from.
    YDKProjectInfo info = m_fixture.project->projectData()->projectInfo();
    m_fixture.project = std::make_unique<YDKProject>(info);
    withDetails(m_fixture.project.get());
    m_fixture.store->install(m_double.document());
    m_page = pageWithEmptyTree(m_fixture.project.get(), m_messages);
    YDKExcelWidget *tabs = m_page->excelWidget();
    for (const QString &id : ids) {
        // Gives the Edit path in both cases; when the local copies are gone, the file has to be
        // fetched for it.
        const QString path = YDKProjectManager::instance()->tableFilePath(m_fixture.project.get(), id);
        QCOMPARE(path, edited(id));
        QVERIFY(tabs->openTable(path, id) > 0);
        QAxWidget *reopened = tabs->getTabInfoList().at(tabs->findTab(path)).ocx;
        // Loading would fill this cell with the old project name again if the replaced text were
        // not recognised as the user's own.
        QCOMPARE(reopened->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), renamed);
        QCOMPARE(reopened->dynamicCall("GetCellString(int, int, int)", 3, 3, 0).toString(), renamed);
    }
    QVERIFY(m_messages.isEmpty());
}

// The panel's buttons in the content scope: the search and the replace of the current table
// and, after the question, of all tables.
void tst_TableReplace::findDialogReachesThePage()
{
    // Two hits in t1 show that the table button goes past the cell the search stopped at; t2 is
    // never opened and tests the button for all tables.
    QVERIFY(table(QStringLiteral("t1"), {{2, 2, QStringLiteral("钢筋")}, {4, 5, QStringLiteral("钢筋")}}));
    QVERIFY(table(QStringLiteral("t2"), {{3, 3, QStringLiteral("钢筋")}}));
    m_page->findAndReplace();
    auto *panel = m_page->findDialog()->findChild<YDKFindWidget *>();
    QVERIFY(panel);
    // The content scope has to be chosen before searching, so that the buttons act on cell texts.
    panel->contentButton()->click();
    panel->findEdit()->setText(QStringLiteral("钢筋"));
    panel->replaceEdit()->setText(QStringLiteral("铁"));
    panel->findButton()->click();
    YDKExcelWidget *tabs = m_page->excelWidget();
    // No tab was open, so the search itself opened t1 and put the cursor on its first hit in
    // column 2.
    QCOMPARE(tabs->getCurrentFilePath(), edited(QStringLiteral("t1")));
    QAxWidget *control = tabs->getCurrentOcx();
    QCOMPARE(control->dynamicCall("GetCurrentCol()").toInt(), 2);
    panel->replaceTableButton()->click();
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 4, 5, 0).toString(), QStringLiteral("铁"));
    panel->replaceAllButton()->click();
    // The single message is the question asked before all tables are replaced; the search and the
    // table button raised none.
    QCOMPARE(m_messages.size(), 1);
    // The table was closed, so its new text is found in the Cache copy.
    QCOMPARE(savedCellText(cached(QStringLiteral("t2")), 3, 3), QStringLiteral("铁"));
    m_page->findDialog()->close();
}

QTEST_MAIN(tst_TableReplace)
#include "tst_tablereplace.moc"
