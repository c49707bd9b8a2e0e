// Renumbering the project's tables: which tables each rule collects, the number texts written
// into open and closed tables, templates read from the template folder or fetched from the
// service double, and the counters sent to it.
#include "CllTestTable.h"
#include "DocumentServiceDouble.h"
#include "DocumentStore.h"
#include "EditBench.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKReNumberWidget.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"
#include "YDKUtils.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace editbench;

namespace {

// The numbering cell of every fixture table: column 3, row 2 of sheet 0.
const int kColumn = 3;
// Column and row are both 1-based while the sheet index is 0-based, so the cell lies inside the 6
// by 6 sheet of document() and away from the heading at column 1, row 1.
const int kRow = 2;
// A type of -1 makes a configuration without a numbering record.
const int kNoRecord = -1;

// Builds the table configuration that decides how a table is numbered. The y attribute takes the
// column and x the row, so type 1 gives y=3, x=2, type=1; swapping the two would point the record
// at another cell.
QByteArray numberConfig(int type)
{
    // An empty fragment leaves the number element out altogether, which differs from a record of
    // type 0: type 0 replaces the whole text, no record means the table is not numbered.
    if (type == kNoRecord)
        return configXml(QString());
    return configXml(QStringLiteral("<number y=\"%1\" x=\"%2\" type=\"%3\"/>").arg(kColumn).arg(kRow).arg(type));
}

// Makes the workbook bytes of a table or template. The heading in cell (1, 1) is there so that a
// test can see that renumbering rewrites the numbering cell and keeps the rest.
QByteArray document(const QString &numberText)
{
    CellWorkbook book;
    book.sheets[0].resize(6, 6);
    book.sheets[0].cell(kColumn, kRow).text = numberText;
    book.sheets[0].cell(1, 1).text = QStringLiteral("表头");
    return CellDocument::save(book);
}

// The file's bytes of a template whose numbering record has the type.
QByteArray templateFileBytes(int type, const QString &scratch)
{
    // The table writer works on a path, so the bytes take a detour through a scratch file. An
    // empty result means that the file could not be written or read back.
    const QString path = scratch + QStringLiteral("/template.ydk");
    QByteArray bytes;
    if (!writeTableFile(document(QString()), numberConfig(type), path) || !readFileBytes(path, bytes))
        return {};
    // The scratch file goes once its bytes are read, so the caller holds the only copy and hands
    // it to the service double.
    QFile::remove(path);
    return bytes;
}

} // namespace

// Each test builds a small project tree with folder() and table(), selects an item and calls
// applyRenumber(start, rule). Rule 1 numbers the tables below the current item, rule 2 the tables
// that share its template. The results are then read from three places that must agree: the files
// on disk, the counter in the tree item, and the counter calls that reached the service double.
class tst_Renumber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void widgetEmitsRuleAndStart_data();
    void widgetEmitsRuleAndStart();
    void numberTexts_data();
    void numberTexts();
    void numberCellTypes_data();
    void numberCellTypes();
    void subtreeRuleOnTableCollectsNothing();
    void subtreeRuleWalksSubtreeWithSkipList();
    void templateRuleMatchesIgnoringCase();
    void freshlyDownloadedTemplate_data();
    void freshlyDownloadedTemplate();
    void failedTemplateDownload_data();
    void failedTemplateDownload();
    void openTableSavedThroughTab();
    void relationRowDuringRenumbering();
    void loadFailureEndsRun();
    void failedWriteBackKeepsTable();
    void dialog_data();
    void dialog();

private:
    // A null parent makes a top-level item. The template id starts empty; a test that needs a
    // folder with a template sets it afterwards.
    QTreeWidgetItem *folder(QTreeWidgetItem *parent, const QString &name, int treeType = 1);
    // A closed table with the number text under the template, its item below parent and its
    // entry in the store.
    QTreeWidgetItem *table(
        QTreeWidgetItem *parent, const QString &id, const QString &templateId, const QString &numberText, int type);
    // Its QVERIFY returns from this helper only: on failure the test is marked failed, yet its
    // remaining lines still run.
    void writeTemplate(const QString &templateId, int type);
    // The working copy of a table and, in the function after it, the copy queued for upload. Both
    // carry the same file name in different folders, and the tests compare one with the other.
    QString editFile(const QString &id) const { return m_bench->project->editPath() + id + QStringLiteral(".ydk"); }
    QString cacheFile(const QString &id) const { return m_bench->project->cachePath() + id + QStringLiteral(".ydk"); }
    // The number text the table will show when opened next (its queued copy, else its file).
    QString numberOf(const QString &id) const
    {
        const QString cache = cacheFile(id);
        return clltest::savedCellText(QFile::exists(cache) ? cache : editFile(id), kColumn, kRow);
    }
    // The service's counter of each table, by id; the order of the changeCounter calls.
    int serviceCounter(const QString &id) { return m_store->table(id)->counter; }
    // Entries have the form id=counter, for example a1=1, in the order in which the double
    // received the calls, so one comparison checks the tables, their numbers and their order.
    QStringList counterCalls();
    int callsTo(const QString &pathEnd);

    // One server serves the whole run, while the store behind it is new for each test; init()
    // therefore installs the store again and clears the recorded calls.
    ServiceDouble m_double;
    std::unique_ptr<Bench> m_bench;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKMessageBoxScript> m_messages;
    // Both items belong to the bench's tree and die with it, so they are valid only between init()
    // and cleanup().
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_division = nullptr;
};

// A failure here makes Qt Test skip the test functions, since none of them can do without the
// service.
void tst_Renumber::initTestCase()
{
    QVERIFY(m_double.start());
}

// The order matters: the environment points to the double and to a temp folder of this bench, and
// the store and the first tree items exist, before makeEdit() creates the edit under test.
void tst_Renumber::init()
{
    m_bench = std::make_unique<Bench>();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    // The folder is made before TMPDIR names it, as temporary files cannot be created in a folder
    // that does not exist. failedWriteBackKeepsTable() uses the same variable to make saving fail.
    QVERIFY(QDir().mkpath(m_bench->dir.path() + QStringLiteral("/tmp")));
    qputenv("TMPDIR", QFile::encodeName(m_bench->dir.path() + QStringLiteral("/tmp")));
    m_store = std::make_unique<DocumentStore>();
    DocumentStore::Project project;
    // table() enters its tables under this same project id, p1; the two must stay equal.
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    m_store->addProject(project);
    m_store->install(m_double.document());
    // The double outlives the tests, so calls left from the previous one would otherwise be
    // counted in callsTo() and counterCalls().
    m_double.document().clearCalls();
    // The first top-level item and its children stand for the project's own nodes.
    m_root = folder(nullptr, QStringLiteral("施工资料"));
    m_division = folder(m_root, QStringLiteral("主体结构"));
    m_bench->makeEdit();
    // Collects the texts of message boxes shown from here on; cleanup() checks them after the
    // test.
    m_messages = std::make_unique<YDKMessageBoxScript>();
}

// Tears down in dependency order and compares the messages last. A failing QCOMPARE returns at
// once, so placed earlier it would leave the bench, the store and TMPDIR behind for the next test.
void tst_Renumber::cleanup()
{
    // The texts are copied first because the object that holds them is destroyed in the next step.
    const QStringList messages = m_messages->texts();
    m_messages.reset();
    m_bench.reset();
    // What the edit sent and the double has not read yet is answered before its store goes.
    m_double.serveArrived();
    m_store.reset();
    qunsetenv("TMPDIR");
    // The tree went with the bench, so these pointers would dangle until the next init() sets
    // them.
    m_root = m_division = nullptr;
    // Only the failed download shows a message.
    if (QTest::currentTestFunction() != QByteArray("failedTemplateDownload"))
        QCOMPARE(messages, QStringList());
}

// Fills the roles that mark an item as a folder. The tree type matters to the dialog, which offers
// the template rule for type 1 but not for types 3 and 4.
QTreeWidgetItem *tst_Renumber::folder(QTreeWidgetItem *parent, const QString &name, int treeType)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_bench->tree.get());
    item->setText(0, name);
    item->setData(0, IsTableRole, false);
    item->setData(0, TemplateIdRole, QString());
    item->setData(0, TreeTypeRole, treeType);
    return item;
}

// Sets up one table in the three places the renumbering touches: its file, its tree item and its
// store entry. The type goes into the table's own configuration, apart from the one given to
// writeTemplate(), so a test has to pass matching types itself. Returns null, with no item added,
// if the file cannot be written.
QTreeWidgetItem *tst_Renumber::table(
    QTreeWidgetItem *parent, const QString &id, const QString &templateId, const QString &numberText, int type)
{
    if (!writeTableFile(document(numberText), numberConfig(type), editFile(id)))
        return nullptr;
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, id);
    item->setData(0, IsTableRole, true);
    item->setData(0, TableIdRole, id);
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TreeTypeRole, 1);
    // Zero stands for not numbered yet: the tests start at 1 or higher, so a table that still
    // shows 0 was passed over.
    item->setData(0, TableCounterRole, 0);
    // serviceCounter() dereferences the store's entry without a check, so a table must be
    // registered here before its counter is asked for.
    DocumentStore::Table entry;
    entry.id = id;
    entry.projectId = QStringLiteral("p1");
    entry.templateId = templateId;
    m_store->addTable(entry);
    return item;
}

void tst_Renumber::writeTemplate(const QString &templateId, int type)
{
    // The file goes to the path where the project looks for this template, which spares the
    // renumbering a download. Its numbering cell is empty; only the record in its configuration
    // counts.
    const QString path = m_bench->project->projectData()->templateFilePath(templateId);
    QVERIFY(writeTableFile(document(QString()), numberConfig(type), path));
}

QStringList tst_Renumber::counterCalls()
{
    QStringList calls;
    for (const DocumentCall &call : m_double.document().calls()) {
        if (call.request.path.endsWith("changeCounter"))
            calls.append(call.request.queryValue(QStringLiteral("table_id")) + QLatin1Char('=')
                + call.request.queryValue(QStringLiteral("counter")));
    }
    return calls;
}

// Matches the end of the request path, so the base address and any prefix before the call's name
// play no part.
int tst_Renumber::callsTo(const QString &pathEnd)
{
    int n = 0;
    for (const DocumentCall &call : m_double.document().calls())
        n += call.request.path.endsWith(pathEnd.toLatin1()) ? 1 : 0;
    return n;
}

// The second row takes the highest number the box accepts, which shows that the limit itself
// passes through unchanged.
void tst_Renumber::widgetEmitsRuleAndStart_data()
{
    QTest::addColumn<bool>("typeRule");
    QTest::addColumn<int>("start");
    QTest::newRow("subtree from 1") << false << 1;
    QTest::newRow("template from 65535") << true << 65535;
}

// Checks the defaults of the widget, then that OK emits confirm with the start number and the
// rule, followed by accept, while cancel stays silent.
void tst_Renumber::widgetEmitsRuleAndStart()
{
    QFETCH(bool, typeRule);
    QFETCH(int, start);
    YDKReNumberWidget widget;
    QCOMPARE(widget.size(), QSize(480, 210));
    QVERIFY(widget.subtreeRuleButton()->isChecked());
    QCOMPARE(widget.startBox()->value(), 1);
    QCOMPARE(widget.startBox()->minimum(), 1);
    QCOMPARE(widget.startBox()->maximum(), 65535);
    QSignalSpy confirm(&widget, &YDKReNumberWidget::confirm);
    QSignalSpy accept(&widget, &YDKReNumberWidget::accept);
    QSignalSpy cancel(&widget, &YDKReNumberWidget::cancel);
    // The subtree rule is checked from the beginning, so only the other rule needs a click's worth
    // of setup.
    if (typeRule)
        widget.typeRuleButton()->setChecked(true);
    widget.startBox()->setValue(start);

    widget.onOkBtnClicked();

    QCOMPARE(confirm.size(), 1);
    // The second argument is 1 for the subtree and 2 for the template, the same rule numbers that
    // applyRenumber() takes.
    QCOMPARE(confirm.at(0), (QVariantList {start, typeRule ? 2 : 1}));
    QCOMPARE(accept.size(), 1);
    QCOMPARE(cancel.size(), 0);
    widget.onCancelBtnClicked();
    QCOMPARE(cancel.size(), 1);
}

// Numbers are padded with zeros to three digits and never cut: 99 gives 099, the next is 100, and
// 1234 keeps its four digits.
void tst_Renumber::numberTexts_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("from 1") << 1 << QStringList {"001", "002", "003"};
    QTest::newRow("from 99") << 99 << QStringList {"099", "100", "101"};
    QTest::newRow("from 1234") << 1234 << QStringList {"1234", "1235", "1236"};
}

// Follows three closed tables of one folder through the whole run and checks every place where
// their number is kept.
void tst_Renumber::numberTexts()
{
    QFETCH(int, start);
    QFETCH(QStringList, texts);
    writeTemplate(QStringLiteral("tpl"), 0);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    QList<QTreeWidgetItem *> items;
    for (const char *id : {"a", "b", "c"})
        items.append(table(lots, QLatin1String(id), QStringLiteral("tpl"), QStringLiteral("旧"), 0));
    // The current item is where the subtree rule starts, so the folder is selected rather than one
    // of its tables.
    m_bench->tree->setCurrentItem(lots);

    m_bench->edit->applyRenumber(start, 1);

    for (int i = 0; i < 3; ++i) {
        const QString id = items.at(i)->data(0, TableIdRole).toString();
        // A closed table waits in the upload queue, and its Edit copy shows the same number.
        QCOMPARE(clltest::savedCellText(cacheFile(id), kColumn, kRow), texts.at(i));
        // Byte equality is stricter than equal numbers: the working copy and the queued copy must
        // be the same file content.
        QCOMPARE(contents(editFile(id)), contents(cacheFile(id)));
        QCOMPARE(clltest::savedCellText(cacheFile(id), 1, 1), QStringLiteral("表头"));
        // Tables are numbered in tree order without gaps. With a start of 99 the third table, i =
        // 2, has the counter 101 both in its item and at the service.
        QCOMPARE(items.at(i)->data(0, TableCounterRole).toInt(), start + i);
        QCOMPARE(serviceCounter(id), start + i);
    }
    QCOMPARE(counterCalls(),
        (QStringList {QStringLiteral("a=%1").arg(start), QStringLiteral("b=%1").arg(start + 1),
            QStringLiteral("c=%1").arg(start + 2)}));
    // Looking the table up again restores its Edit copy from the queue.
    QCOMPARE(YDKProjectManager::instance()->tableFilePath(m_bench->project.get(), QStringLiteral("a")),
        editFile(QStringLiteral("a")));
    QCOMPARE(clltest::savedCellText(editFile(QStringLiteral("a")), kColumn, kRow), texts.at(0));
    QVERIFY(m_bench->records.isEmpty());
}

// Types 1 and 2 replace just the digits after a final hyphen: with 7, XX-2019-015 becomes
// XX-2019-007. A text that does not end in a hyphen and digits stays as it is. Type 0 ignores the
// old text and writes 007.
void tst_Renumber::numberCellTypes_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("type 1, trailing digits") << "XX-2019-015" << 1 << "XX-2019-007";
    QTest::newRow("type 2, trailing digits") << "XX-2019-015" << 2 << "XX-2019-007";
    QTest::newRow("type 1, no trailing hyphen") << "XX-2019A" << 1 << "XX-2019A";
    QTest::newRow("type 1, hyphen without digits") << "XX-2019-" << 1 << "XX-2019-";
    QTest::newRow("type 1, digits without hyphen") << "XX2019" << 1 << "XX2019";
    QTest::newRow("type 0 replaces all") << "XX-2019-015" << 0 << "007";
}

void tst_Renumber::numberCellTypes()
{
    QFETCH(QString, cell);
    QFETCH(int, type);
    QFETCH(QString, expected);
    writeTemplate(QStringLiteral("tpl"), type);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    table(lots, QStringLiteral("t"), QStringLiteral("tpl"), cell, type);
    m_bench->tree->setCurrentItem(lots);

    m_bench->edit->applyRenumber(7, 1);

    QCOMPARE(numberOf(QStringLiteral("t")), expected);
    // The counter is set even where the text could not change: XX-2019A keeps its text, yet the
    // service holds 7 for that table.
    QCOMPARE(serviceCounter(QStringLiteral("t")), 7);
}

// With a table as the current item there is nothing below it, so rule 1 collects neither the table
// itself nor its sibling, and the call ends without a write or a counter.
void tst_Renumber::subtreeRuleOnTableCollectsNothing()
{
    writeTemplate(QStringLiteral("tpl"), 0);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    QTreeWidgetItem *first = table(lots, QStringLiteral("a"), QStringLiteral("tpl"), QStringLiteral("001"), 0);
    table(lots, QStringLiteral("b"), QStringLiteral("tpl"), QStringLiteral("002"), 0);
    // The whole file is kept for comparison, as a check of the number alone would miss a rewrite
    // with the same text.
    const QByteArray before = contents(editFile(QStringLiteral("b")));
    m_bench->tree->setCurrentItem(first);

    m_bench->edit->applyRenumber(5, 1);

    QCOMPARE(contents(editFile(QStringLiteral("b"))), before);
    QVERIFY(counterCalls().isEmpty());
    QCOMPARE(first->data(0, TableCounterRole).toInt(), 0);
}

// Puts the cases of the walk into one tree: a template without a record, a broken file, a nested
// folder, an empty numbering cell and a table outside the subtree.
void tst_Renumber::subtreeRuleWalksSubtreeWithSkipList()
{
    writeTemplate(QStringLiteral("A"), 0);
    writeTemplate(QStringLiteral("N"), kNoRecord);
    writeTemplate(QStringLiteral("B"), 1);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    table(lots, QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("x"), 0);
    // Template N has no numbering record: its id goes on the skipped list, so the second of
    // its tables is never loaded (this one would not load).
    table(lots, QStringLiteral("n1"), QStringLiteral("N"), QStringLiteral("x"), kNoRecord);
    table(lots, QStringLiteral("n2"), QStringLiteral("N"), QStringLiteral("x"), kNoRecord);
    // Replaces the good file that table() wrote with bytes that are no workbook. Loading it would
    // throw, as in loadFailureEndsRun(), so a run that ends normally shows it was left alone.
    QVERIFY(writeTableFile(QByteArray("not a workbook"), numberConfig(0), editFile(QStringLiteral("n2"))));
    // The table right after a skipped one is still examined.
    table(lots, QStringLiteral("a2"), QStringLiteral("A"), QStringLiteral("x"), 0);
    // The nested folder has another tree type than its parent, and its tables are still reached.
    QTreeWidgetItem *inner = folder(lots, QStringLiteral("一层"), 3);
    // Template B numbers only tables whose numbering cell holds something.
    table(inner, QStringLiteral("b-empty"), QStringLiteral("B"), QString(), 1);
    table(inner, QStringLiteral("b-full"), QStringLiteral("B"), QStringLiteral("B-001"), 1);
    // After the subtree: not numbered.
    table(m_division, QStringLiteral("after"), QStringLiteral("A"), QStringLiteral("x"), 0);
    m_bench->tree->setCurrentItem(lots);

    m_bench->edit->applyRenumber(1, 1);

    // Tables that are passed over use up no number: n1, n2 and b-empty lie between the numbered
    // ones, and the counters still run 1, 2, 3.
    QCOMPARE(counterCalls(), (QStringList {"a1=1", "a2=2", "b-full=3"}));
    QCOMPARE(numberOf(QStringLiteral("a1")), QStringLiteral("001"));
    QCOMPARE(numberOf(QStringLiteral("a2")), QStringLiteral("002"));
    QCOMPARE(numberOf(QStringLiteral("b-full")), QStringLiteral("B-003"));
    QCOMPARE(numberOf(QStringLiteral("b-empty")), QString());
    QCOMPARE(numberOf(QStringLiteral("n1")), QStringLiteral("x"));
    QCOMPARE(numberOf(QStringLiteral("after")), QStringLiteral("x"));
    QVERIFY(QFile::exists(editFile(QStringLiteral("after"))));
}

// Rule 2 searches the project's tree and not just the folder of the current item, and compares
// template ids without regard to case.
void tst_Renumber::templateRuleMatchesIgnoringCase()
{
    writeTemplate(QStringLiteral("Tpl-A"), 0);
    writeTemplate(QStringLiteral("tpl-b"), 0);
    QTreeWidgetItem *first = folder(m_division, QStringLiteral("钢筋"));
    QTreeWidgetItem *second = folder(m_division, QStringLiteral("模板"));
    table(first, QStringLiteral("t1"), QStringLiteral("TPL-a"), QStringLiteral("x"), 0);
    table(first, QStringLiteral("other"), QStringLiteral("tpl-b"), QStringLiteral("x"), 0);
    // The current item spells the id exactly as the template was written, so its file is found
    // even where file names are case-sensitive. The other two tables match by the id alone.
    QTreeWidgetItem *current = table(second, QStringLiteral("t2"), QStringLiteral("Tpl-A"), QStringLiteral("x"), 0);
    table(second, QStringLiteral("t3"), QStringLiteral("tpl-a"), QStringLiteral("x"), 0);
    // A second top-level item does not make the walk loop.
    folder(nullptr, QStringLiteral("其他"));
    m_bench->tree->setCurrentItem(current);

    m_bench->edit->applyRenumber(10, 2);

    // Numbering starts at the first match in the tree, not at the current item: t1, in the folder
    // before, gets 10 and the selected t2 gets 11.
    QCOMPARE(counterCalls(), (QStringList {"t1=10", "t2=11", "t3=12"}));
    QCOMPARE(numberOf(QStringLiteral("t2")), QStringLiteral("011"));
    QCOMPARE(numberOf(QStringLiteral("other")), QStringLiteral("x"));
    // The template of the current item was read from the template folder: no download.
    QCOMPARE(callsTo(QStringLiteral("modeltable/downloadTable")), 0);
}

void tst_Renumber::freshlyDownloadedTemplate_data()
{
    QTest::addColumn<int>("rule");
    QTest::newRow("subtree") << 1;
    QTest::newRow("template") << 2;
}

// The template exists only at the service when the run starts. It must be fetched, used in the
// same run and kept in the template folder.
void tst_Renumber::freshlyDownloadedTemplate()
{
    QFETCH(int, rule);
    m_store->setTemplateFile(QStringLiteral("fresh"), templateFileBytes(0, m_bench->dir.path()));
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    QTreeWidgetItem *first = table(lots, QStringLiteral("f1"), QStringLiteral("fresh"), QStringLiteral("x"), 0);
    table(lots, QStringLiteral("f2"), QStringLiteral("fresh"), QStringLiteral("x"), 0);
    // Rule 1 needs a folder to walk, rule 2 a table whose template it can take.
    m_bench->tree->setCurrentItem(rule == 1 ? lots : first);

    m_bench->edit->applyRenumber(1, rule);

    QCOMPARE(counterCalls(), (QStringList {"f1=1", "f2=2"}));
    QCOMPARE(numberOf(QStringLiteral("f1")), QStringLiteral("001"));
    // Two tables share the template, but one download has to do for both.
    QCOMPARE(callsTo(QStringLiteral("modeltable/downloadTable")), 1);
    QVERIFY(QFile::exists(m_bench->project->projectData()->templateFilePath(QStringLiteral("fresh"))));
}

void tst_Renumber::failedTemplateDownload_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("numbered");
    // Under the subtree rule each table is decided by its own numbering cell.
    QTest::newRow("subtree") << 1 << QStringList {"m-full=1"};
    // This rule hangs on the current item's template, so without it no table is collected at all.
    QTest::newRow("template") << 2 << QStringList();
}

// The store is never given a file for the template id used here, which makes the download fail
// under both rules.
void tst_Renumber::failedTemplateDownload()
{
    QFETCH(int, rule);
    QFETCH(QStringList, numbered);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    // The two tables differ only in their numbering cell: under the subtree rule the empty one is
    // left out and the filled one becomes number 1.
    QTreeWidgetItem *first = table(lots, QStringLiteral("m-empty"), QStringLiteral("missing"), QString(), 1);
    table(lots, QStringLiteral("m-full"), QStringLiteral("missing"), QStringLiteral("M-009"), 1);
    m_bench->tree->setCurrentItem(rule == 1 ? lots : first);

    m_bench->edit->applyRenumber(1, rule);

    // Reported once for the template, not once per table.
    QCOMPARE(m_messages->texts(), QStringList {kTextDownloadFailed});
    QCOMPARE(callsTo(QStringLiteral("modeltable/downloadTable")), 1);
    QCOMPARE(counterCalls(), numbered);
    // From M-009 the subtree rule makes M-001, by type 1 in the table's own configuration; the
    // template rule leaves the text untouched.
    QCOMPARE(numberOf(QStringLiteral("m-full")), rule == 1 ? QStringLiteral("M-001") : QStringLiteral("M-009"));
}

// Numbers an open and a closed table in one run. The open one has to change in its control as well
// as on disk, or the user would go on seeing the old number.
void tst_Renumber::openTableSavedThroughTab()
{
    writeTemplate(QStringLiteral("tpl"), 1);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    table(lots, QStringLiteral("closed"), QStringLiteral("tpl"), QStringLiteral("C-050"), 1);
    table(lots, QStringLiteral("open"), QStringLiteral("tpl"), QStringLiteral("O-050"), 1);
    QVERIFY(m_bench->container->openTable(editFile(QStringLiteral("open")), QStringLiteral("open")) >= 0);
    QAxWidget *ocx = m_bench->container->getTabInfoList().at(0).ocx;
    m_bench->tree->setCurrentItem(lots);

    m_bench->edit->applyRenumber(3, 1);

    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", kColumn, kRow, 0).toString(), QStringLiteral("O-004"));
    // The tab must not count as modified afterwards, since the new number has already been saved.
    QVERIFY(!m_bench->container->getTabInfoList().at(0).modified);
    // Saved through the tab: its file and the queued copy both hold the number.
    QCOMPARE(clltest::savedCellText(editFile(QStringLiteral("open")), kColumn, kRow), QStringLiteral("O-004"));
    QCOMPARE(clltest::savedCellText(cacheFile(QStringLiteral("open")), kColumn, kRow), QStringLiteral("O-004"));
    QCOMPARE(clltest::savedCellText(editFile(QStringLiteral("closed")), kColumn, kRow), QStringLiteral("C-003"));
    QCOMPARE(clltest::savedCellText(cacheFile(QStringLiteral("closed")), kColumn, kRow), QStringLiteral("C-003"));
    // Open and closed tables share one sequence in tree order: from 3, closed gets 3 and open gets
    // 4.
    QCOMPARE(counterCalls(), (QStringList {"closed=3", "open=4"}));
}

// The relation row of an open table switches to its closed partners while they are renumbered
// and right after, before any upload pass: each one is there, with its number as far as given.
void tst_Renumber::relationRowDuringRenumbering()
{
    writeTemplate(QStringLiteral("tpl"), 0);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    for (const char *id : {"a", "b", "c"})
        table(lots, QLatin1String(id), QStringLiteral("tpl"), QStringLiteral("旧"), 0);
    const QString shown = QStringLiteral("shown");
    // This table is written directly, without a tree item or a numbering record, so the run below
    // does not collect it; it only supplies the tab with the relation row.
    QVERIFY(writeTableFile(document(QStringLiteral("旧")), numberConfig(kNoRecord), editFile(shown)));
    QStringList relations {shown, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QVERIFY(m_bench->container->openTable(editFile(shown), shown, &relations) >= 0);
    m_bench->container->resize(900, 600);
    m_bench->container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bench->container.get(), 10000));
    m_bench->tree->setCurrentItem(lots);
    // The button of the relation row captioned with the table's name.
    const auto relationButton = [this](const QString &id) -> QPushButton * {
        // Looks the button up afresh on each call, because a pointer kept from before a switch may
        // belong to a row that has since been replaced.
        for (QPushButton *button : m_bench->container->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text() == id)
                return button;
        }
        return nullptr;
    };
    const auto shownNumber = [this] {
        QAxWidget *ocx = m_bench->container->getCurrentOcx();
        return ocx ? ocx->dynamicCall("GetCellString(int, int, int)", kColumn, kRow, 0).toString() : QString();
    };
    // Each counter call waits for the service: a click lands there, after the table before it
    // was written and before the next one is.
    QStringList seen;
    int clicks = 0;
    QTimer clicker;
    // Clicks a, b and c in turn: clicks % 3 gives 0, 1, 2 and then 0 again. A missing button ends
    // the tick without counting, so the same table is tried at the next tick.
    connect(&clicker, &QTimer::timeout, this, [&] {
        const QString id = QStringList {"a", "b", "c"}.at(clicks % 3);
        QPushButton *button = relationButton(id);
        if (!button)
            return;
        ++clicks;
        QTest::mouseClick(button, Qt::LeftButton);
        // The click counts as a switch only if the current tab now shows the partner's own file;
        // otherwise the entry reads not shown, which the check after the run looks for.
        const bool switched = m_bench->container->getCurrentTabInfo().filePath == editFile(id);
        seen.append(id + QLatin1Char('=') + (switched ? shownNumber() : QStringLiteral("not shown")));
    });
    clicker.start(0);

    m_bench->edit->applyRenumber(1, 1);
    // Stopped before the checks, so that no further click changes the tab while the test itself
    // goes through the partners.
    clicker.stop();

    // As the clicks go round in order, three of them mean that each partner was opened at least
    // once during the run.
    QVERIFY2(clicks >= 3, qPrintable(seen.join(QLatin1Char(' '))));
    QCOMPARE(m_messages->texts(), QStringList());
    QVERIFY2(
        !seen.join(QLatin1Char(' ')).contains(QStringLiteral("not shown")), qPrintable(seen.join(QLatin1Char(' '))));
    // Right after, before the upload pass has run: every partner opens with its new number.
    const QStringList numbers {"001", "002", "003"};
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringList {"a", "b", "c"}.at(i);
        // The row is laid out anew at each switch; its buttons show once the events are through.
        QPushButton *button = nullptr;
        // The assignment inside the condition is repeated until a button is found, so the pointer
        // used for the click is the one from the last, successful lookup.
        QTRY_VERIFY_WITH_TIMEOUT((button = relationButton(id)), 10000);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_bench->container->getCurrentTabInfo().filePath, editFile(id));
        QCOMPARE(shownNumber(), numbers.at(i));
    }
    QCOMPARE(m_messages->texts(), QStringList());
}

// A table that cannot be loaded stops the run with an exception. What was finished before it
// stays, and what comes after it is not touched.
void tst_Renumber::loadFailureEndsRun()
{
    writeTemplate(QStringLiteral("tpl"), 0);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    QTreeWidgetItem *a = table(lots, QStringLiteral("a"), QStringLiteral("tpl"), QStringLiteral("x"), 0);
    QTreeWidgetItem *broken = table(lots, QStringLiteral("broken"), QStringLiteral("tpl"), QStringLiteral("x"), 0);
    QVERIFY(writeTableFile(QByteArray("not a workbook"), numberConfig(0), editFile(QStringLiteral("broken"))));
    QTreeWidgetItem *c = table(lots, QStringLiteral("c"), QStringLiteral("tpl"), QStringLiteral("x"), 0);
    m_bench->tree->setCurrentItem(lots);

    // Stays empty if nothing is thrown, so the comparison with the expected text also fails when
    // the exception is missing.
    QString message;
    try {
        m_bench->edit->applyRenumber(1, 1);
    } catch (const YDKException &e) {
        message = e.message();
    }

    QCOMPARE(message, kTextFileOpenFailed);
    QCOMPARE(numberOf(QStringLiteral("a")), QStringLiteral("001"));
    // Of the three tables only the first has its number, its item counter and its counter call;
    // the broken one took no number with it.
    QCOMPARE(a->data(0, TableCounterRole).toInt(), 1);
    QCOMPARE(broken->data(0, TableCounterRole).toInt(), 0);
    QCOMPARE(c->data(0, TableCounterRole).toInt(), 0);
    QCOMPARE(numberOf(QStringLiteral("c")), QStringLiteral("x"));
    QCOMPARE(counterCalls(), QStringList {"a=1"});
}

// Unlike a load failure, a failed save throws nothing here: the table keeps its old file, nothing
// is queued and no counter moves.
void tst_Renumber::failedWriteBackKeepsTable()
{
    writeTemplate(QStringLiteral("tpl"), 0);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"));
    QTreeWidgetItem *a = table(lots, QStringLiteral("a"), QStringLiteral("tpl"), QStringLiteral("x"), 0);
    const QByteArray before = contents(editFile(QStringLiteral("a")));
    m_bench->tree->setCurrentItem(lots);
    const QString temp = m_bench->dir.path() + QStringLiteral("/tmp/");
    // No private save file can be made: every save attempt fails.
    const QString blocked = temp + QStringLiteral("not-a-folder");
    QVERIFY(QDir().mkpath(temp));
    // The temporary QFile creates an empty file and closes it again. With TMPDIR naming a file in
    // place of a folder, no temporary file can be created inside it.
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    qputenv("TMPDIR", QFile::encodeName(blocked));
    // A guard is used because a failing check returns early; TMPDIR is put back in that case too.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", QFile::encodeName(temp)); });

    m_bench->edit->applyRenumber(1, 1);

    QCOMPARE(contents(editFile(QStringLiteral("a"))), before);
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("a"))));
    // The counter follows a successful write only, so that the tree and the service never claim a
    // number the file does not hold.
    QCOMPARE(a->data(0, TableCounterRole).toInt(), 0);
    QVERIFY(counterCalls().isEmpty());
}

// The typeRule column says whether the template rule can be chosen. It is expected for a type 1
// folder with a template id, and not when the id is empty or the type is 3 or 4.
void tst_Renumber::dialog_data()
{
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<int>("treeType");
    QTest::addColumn<bool>("typeRule");
    QTest::addColumn<QString>("button");
    QTest::newRow("template folder") << "tpl" << 1 << true << "确定";
    QTest::newRow("folder without template") << "" << 1 << false << "确定";
    QTest::newRow("user folder, type 3") << "tpl" << 3 << false << "确定";
    QTest::newRow("made folder, type 4") << "tpl" << 4 << false << "确定";
    QTest::newRow("cancelled") << "tpl" << 1 << true << "取消";
}

// Drives the real dialog from showing it to its closing, by OK or by cancel, and checks what the
// run did to the one table.
void tst_Renumber::dialog()
{
    QFETCH(QString, templateId);
    QFETCH(int, treeType);
    QFETCH(bool, typeRule);
    QFETCH(QString, button);
    const bool confirmed = button == QStringLiteral("确定");
    writeTemplate(QStringLiteral("tpl"), 0);
    QTreeWidgetItem *lots = folder(m_division, QStringLiteral("钢筋"), treeType);
    lots->setData(0, TemplateIdRole, templateId);
    table(lots, QStringLiteral("a"), QStringLiteral("tpl"), QStringLiteral("x"), 0);
    m_bench->tree->setCurrentItem(lots);
    bool seen = false;
    QString title;
    // showRenumberDialog() returns only after the dialog has closed, so the work on it is queued
    // beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        // A failed check in here leaves only the lambda. The flag seen then stays false, and the
        // check after the dialog catches it as well.
        QVERIFY(frame);
        auto *widget = frame->findChild<YDKReNumberWidget *>();
        QVERIFY(widget);
        seen = true;
        title = frame->titleWidget()->titleLabel()->text().trimmed();
        QVERIFY(frame->windowFlags() & Qt::Tool);
        QCOMPARE(widget->typeRuleButton()->isEnabled(), typeRule);
        widget->startBox()->setValue(41);
        // The numbering runs while the dialog is still up; then it closes.
        QSignalSpy accepted(widget, &YDKReNumberWidget::accept);
        // Runs during the click below, while this lambda is still active, so the spy it refers to
        // exists. At that moment the dialog must still be the active modal window and accept not
        // yet emitted.
        connect(widget, &YDKReNumberWidget::confirm, this, [&] {
            QVERIFY(QApplication::activeModalWidget() == frame);
            QCOMPARE(accepted.size(), 0);
        });
        // The button is found by its caption, so the same loop presses OK or cancel according to
        // the row.
        for (QPushButton *b : widget->findChildren<QPushButton *>()) {
            if (b->text() == button)
                b->click();
        }
    });
    // A dialog still open long after is closed, so the test fails instead of hanging; the timer
    // ends with the test.
    bool forced = false;
    QTimer ceiling;
    ceiling.setSingleShot(true);
    connect(&ceiling, &QTimer::timeout, this, [&forced] {
        // After 30 seconds any modal window still open is closed, which lets the blocked call
        // return; forced then turns the test red.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            forced = true;
            modal->close();
        }
    });
    ceiling.start(30000);

    m_bench->edit->showRenumberDialog();

    QVERIFY(seen);
    QVERIFY(!forced);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(title, QStringLiteral("重新编号"));
    // The 41 entered in the box is written as 041. Cancelling leaves the old text and sends no
    // counter, although the number had been entered.
    QCOMPARE(numberOf(QStringLiteral("a")), confirmed ? QStringLiteral("041") : QStringLiteral("x"));
    QCOMPARE(counterCalls(), confirmed ? QStringList {"a=41"} : QStringList());
}

QTEST_MAIN(tst_Renumber)
#include "tst_renumber.moc"
