// The document controller over a real spreadsheet control: filling rules at load (library
// templates and the demo project), the edit chain's disclosure step, the selection drop list,
// the request number, the sheet scan and the fitting of filling cells.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellTextMeasurer.h"
#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNException.h"
#include "ServiceDouble.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKPositionManager.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKUserManager.h"

#include <QPoint>
#include <QTreeWidgetItem>
#include <QtTest>
#include <memory>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// Wraps the given elements in the XML declaration and the config root, so tests write only the
// part they are about. The bytes are UTF-8, as the declaration says, which matters for the Chinese
// values.
QByteArray config(const QString &body)
{
    return (
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n") + body + QStringLiteral("</config>\n"))
        .toUtf8();
}

// The cast is unchecked: it holds only for a widget created with CellControl::ClassId after the
// control has been registered.
CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

// A document and its controller, as the tab container builds them.
struct Table
{
    // Members are destroyed in reverse order, so the controller goes first, while the control it
    // was given still exists. Keep this order.
    std::unique_ptr<QAxWidget> control;
    std::unique_ptr<YDKCllWidget> controller;

    const CellSheet &sheet(int s = 0) const { return cellOf(control.get())->workbook().sheets[s]; }
    // Arguments are column, row, sheet, in that order, as in the control's own calls. Reading
    // through GetCellString gives the text as the control reports it, not the raw cell field.
    QString text(int c, int r, int s = 0) const
    {
        return control->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
    }
    // The shared pointer is a temporary here, so the reference stays valid only while the
    // controller keeps its configuration.
    YDKCllConfig &cfg() const { return *controller->getCllConfig(); }
};

// Puts the workbook into the control first and then builds the controller on it, but does not call
// init. Each test does that itself, which lets it prepare more beforehand or, as in the fitting
// test, run a single step without the load.
Table openTable(YDKProject *project, const CellWorkbook &book, const QByteArray &configBytes,
    const QString &name = QStringLiteral("表"), const QString &id = QStringLiteral("t1"))
{
    Table t;
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    cellOf(t.control.get())->setWorkbook(book);
    t.controller = std::make_unique<YDKCllWidget>(project, id, t.control.get(), configBytes, name);
    return t;
}

// Sizes are given as rows, then columns, whereas cells are later addressed as column, then row.
// The first sheet comes with a default CellWorkbook and is only resized; further ones are appended
// with the same size.
CellWorkbook workbook(int rows, int cols, int sheets = 1)
{
    CellWorkbook book;
    book.sheets[0].resize(rows, cols);
    for (int s = 1; s < sheets; ++s) {
        CellSheet more;
        more.resize(rows, cols);
        book.sheets.append(more);
    }
    return book;
}

// Ten pixels per character; a line is the point size (rounded down) + 2 pixels high.
class FakeMeasurer : public CellTextMeasurer
{
public:
    // Font family, size and weight do not affect the width, so the line breaks of a text stay the
    // same while its font is lowered. An 18 character text is 180 pixels wide at any size.
    int advance(const QString &, double, bool, bool, const QString &text) override { return 10 * text.size(); }
    // The fraction is dropped: 6.5 and 6 points both give 8 pixels, 7 points give 9. The expected
    // sizes in the fitting test rest on this rounding.
    int lineHeight(const QString &, double points, bool, bool) override { return int(points) + 2; }
};

} // namespace

class tst_CllWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void templatesAtLoad_data();
    void templatesAtLoad();
    void storedValues_data();
    void storedValues();
    void caches();
    void constructionSiteDropList();
    void unchangedEditRunsNothing_data();
    void unchangedEditRunsNothing();
    void disclosureRows_data();
    void disclosureRows();
    void handlerFailureIsShown();
    void requestNumber_data();
    void requestNumber();
    void sheetScan();
    void fitting_data();
    void fitting();

private:
    // Gives a Table with null pointers if the template cannot be read or parsed, so callers check
    // the controller before they use it.
    Table openTemplate(const QString &id);

    // Declared first and so destroyed last, after the store that is installed on it and the
    // project whose data came from it.
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
};

// Prepares what the tests share: the running service, the demo library behind it, the registered
// control and the demo project. The service address is set before the server manager is first
// asked for anything, and the library is in the store before the store is installed.
void tst_CllWidget::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    m_store = std::make_unique<DocumentStore>();
    QString error;
    QVERIFY2(demolibrary::install(*m_store, QStringLiteral("demo-user"), demolibrary::defaultFolder(), &error),
        qPrintable(error));
    m_store->install(m_double.document());
    CellControl::registerControl();
    YDKProjectInfo info;
    info.location = 31;
    info.proId = demolibrary::projectId();
    m_project = std::make_unique<YDKProject>(info);
    YDKServerManager *client = YDKServerManager::instance();
    m_project->projectData()->setProjectDetails(client->getProjDetails(info.proId));
    m_project->projectData()->setContacts(client->getContactList(info.proId));
    // Contacts are held by pointer, and a null one would only show up later as cells without
    // options, so the load stops here instead.
    QVERIFY(m_project->projectData()->contacts());
}

void tst_CllWidget::cleanupTestCase()
{
    // The project is released while the managers still exist; the singletons follow.
    m_project.reset();
    YDKPositionManager::release();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

Table tst_CllWidget::openTemplate(const QString &id)
{
    QByteArray document, configBytes;
    if (!readTableFile(kTemplates + QLatin1Char('/') + id + QStringLiteral(".ydk"), document, configBytes))
        return {};
    CellWorkbook book;
    if (!CellDocument::load(document, &book))
        return {};
    // Only the disclosure template gets a table name of its own. The others use their id as the
    // name.
    const QString name = id == QLatin1String("demo-tpl-07") ? QStringLiteral("钢筋工程技术交底记录") : id;
    return openTable(m_project.get(), book, configBytes, name, id);
}

void tst_CllWidget::templatesAtLoad_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("request form") << "demo-tpl-05";
    QTest::newRow("disclosure") << "demo-tpl-07";
    QTest::newRow("catalogue") << "demo-tpl-06";
}

// Checks three things for each filling rule after init: the cell's drop list and format, the text
// shown in the cell, and the value in the saved configuration. The last is read from freshly
// written XML, so a value that reached only the sheet or only the memory would be noticed.
void tst_CllWidget::templatesAtLoad()
{
    QFETCH(QString, id);
    Table t = openTemplate(id);
    QVERIFY(t.controller);
    QVERIFY(t.cfg().fillingRuleCount() > 0);
    QCOMPARE(t.controller->init(), 1);
    // backColor holds an index into the control's colours, so the colour value is turned into its
    // index before cells are compared with it.
    const int filled = t.control->dynamicCall("FindColorIndex(int, int)", 14665873, 1).toInt();
    QByteArray xml;
    QCOMPARE(t.controller->getConfigBytes(xml), 1);
    YDKCllConfig saved(nullptr, xml, QString());
    for (int i = 0; i < t.cfg().fillingRuleCount(); ++i) {
        const YDKCllConfig::FillingRuleInfo &r = t.cfg().fillingRuleAt(i);
        const Cell &cell = t.sheet(r.sheet).cell(r.column, r.row);
        QCOMPARE(cell.dropList, r.dropList);
        // The drop style and the text style checked below belong to the filled state and apply to
        // every rule, whatever its name.
        QCOMPARE(cell.dropStyle, 6);
        // Template values are empty: every cell gets its first option, stored with the table.
        const QString first = r.dropList.section(QLatin1Char('\n'), 0, 0);
        // An empty first option is accepted for construction-site alone; its list is filled later,
        // on selection, as constructionSiteDropList shows.
        QVERIFY2(!first.isEmpty() || r.name == QLatin1String("construction-site"), qPrintable(r.name));
        QCOMPARE(t.text(r.column, r.row, r.sheet), first);
        QCOMPARE(cell.format.textStyle, 2);
        QCOMPARE(saved.fillingRuleAt(i).value, first);
        // The project name is the one filling cell that must not get the fill colour.
        if (r.name == QLatin1String("project-name"))
            QVERIFY(cell.format.backColor != filled);
        else
            QCOMPARE(cell.format.backColor, filled);
    }
    // Loading must leave the first sheet current, even when it has worked on others.
    QCOMPARE(t.control->dynamicCall("GetCurSheet()").toInt(), 0);
}

void tst_CllWidget::storedValues_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<QString>("expected"); // the cell's text after load
    QTest::addColumn<QString>("stored"); // the element's value in the saved XML

    // In these elements y is the column and x the row. With userChanged set, the element's own
    // value wins over the text in the document.
    QTest::newRow("user's value written") << "<quality-director y=\"2\" x=\"2\" value=\"张三\" userChanged=\"1\"/>"
                                          << "old"
                                          << "张三"
                                          << "张三";
    // Without userChanged the project's name replaces both the cell text and the stored value, so
    // 旧名 disappears from each.
    QTest::newRow("project name from the project") << "<project-name y=\"2\" x=\"2\" value=\"旧名\"/>"
                                                   << "old"
                                                   << "demo"
                                                   << "demo";
    // Typed or replaced by the user: never written over.
    QTest::newRow("project name of the user's own")
        << "<project-name y=\"2\" x=\"2\" value=\"我的名字\" userChanged=\"1\"/>"
        << "old"
        << "我的名字"
        << "我的名字";
    // Two changed contacts are tagged technical-director1 in the list below: the last wins.
    QTest::newRow("changed contacts, last wins") << "<technical-director1 y=\"2\" x=\"2\" value=\"旧\"/>"
                                                 << "old"
                                                 << "乙"
                                                 << "乙";
    // The only contact with this tag, 丁, is not marked as changed. The cell then keeps its text
    // and the element its stored value, and the two may differ.
    QTest::newRow("no changed contact keeps the document") << "<quality-director1 y=\"2\" x=\"2\" value=\"旧\"/>"
                                                           << "old"
                                                           << "old"
                                                           << "旧";
}

// Builds a small project of its own instead of the demo one, so the contact list and the project
// name are fully known. The rule sits on column 2, row 2, and is checked twice: in the cell and in
// the XML written afterwards.
void tst_CllWidget::storedValues()
{
    QFETCH(QString, element);
    QFETCH(QString, cellText);
    QFETCH(QString, expected);
    QFETCH(QString, stored);
    YDKProjectInfo info;
    info.proId = QStringLiteral("p-stored");
    YDKProject project(info);
    YDKProjectDetails details;
    details.projectName = QStringLiteral("demo");
    project.projectData()->setProjectDetails(details);
    YDKContactListPtr contacts(new YDKContactList);
    // The unchanged 丙 stands between the changed 甲 and 乙, so neither the first match nor an
    // unchanged one can pass for the right answer, 乙.
    const QList<std::tuple<QString, QString, bool>> people {{"technical-director1", "甲", true},
        {"technical-director1", "丙", false}, {"technical-director1", "乙", true}, {"quality-director1", "丁", false}};
    for (const auto &[tag, name, changed] : people) {
        auto *c = new YDKContactInfo;
        c->tagName = tag;
        c->contactName = name;
        c->isChanged = changed;
        contacts->append(c);
    }
    project.projectData()->setContacts(contacts);
    CellWorkbook book = workbook(3, 3);
    book.sheets[0].cell(2, 2).text = cellText;
    Table t = openTable(&project, book, config(QStringLiteral("<fillingRule>") + element + "</fillingRule>"));
    t.controller->init();
    QCOMPARE(t.text(2, 2), expected);
    QByteArray xml;
    t.controller->getConfigBytes(xml);
    YDKCllConfig saved(nullptr, xml, QString());
    QCOMPARE(saved.fillingRuleAt(0).value, stored);
}

void tst_CllWidget::caches()
{
    // Row 1 column 23 and row 12 column 3 would share "1230" as plain digits.
    const QByteArray bytes = config(QStringLiteral(
        "<measured><row><item><formula y=\"23\" x=\"1\" digits=\"1\" passrate=\"80\" data=\"[-5,5]\"/>"
        "<formula y=\"3\" x=\"12\" digits=\"2\" passrate=\"90\" data=\"[-5,5]\"/></item></row></measured>"
        "<SerialNum><SerialNumAct y=\"2\" x=\"12\"/><SerialNumAct y=\"4\" x=\"12\"/></SerialNum>"));
    // No project and no control are given and init is not called: the lookup tables must come from
    // the configuration bytes alone.
    YDKCllWidget controller(nullptr, QStringLiteral("t"), nullptr, bytes, QStringLiteral("表"));
    YDKCllConfig &cfg = *controller.getCllConfig();
    QVERIFY(cfg.measuredCount() > 0);
    const auto digits = controller.measuredDigits();
    const auto rates = controller.measuredPassRates();
    for (const auto &item : cfg.measuredAt(0).formulas) {
        // The key is built by the same function the controller's users call, from row, column and
        // sheet, so the test does not fix its spelling.
        const QString key = YDKCllConfig::measuredFormulaKey(item.row, item.column, item.sheet);
        QCOMPARE(digits.value(key), item.digits);
        QCOMPARE(rates.value(key), item.passRate);
    }
    // Two formulas must leave two entries. If their keys fell together, one would overwrite the
    // other and the size would be 1.
    QCOMPARE(digits.size(), cfg.measuredAt(0).formulas.size());
    const auto serials = controller.serialCells();
    // Serial cells are kept by sheet and row, here sheet 0 and row 12. Both cells of that row
    // share one entry, which holds column 4 and not 2.
    QCOMPARE(serials.keys(), QStringList {QStringLiteral("0_12")});
    QCOMPARE(serials.value(QStringLiteral("0_12")).column, 4);
}

// The drop list of this cell is rebuilt when the cell is selected, from the project's positions.
// The test selects the same coordinates on two sheets and expects the list to change only on the
// sheet the rule belongs to.
void tst_CllWidget::constructionSiteDropList()
{
    // The lot's position cell of the library's inspection-lot record.
    Table t = openTemplate(QStringLiteral("demo-tpl-01"));
    QVERIFY(t.controller);
    t.controller->init();
    int rule = -1;
    // Keeps the index of the last match and stays -1 if there is none, which the next check
    // catches.
    for (int i = 0; i < t.cfg().fillingRuleCount(); ++i)
        rule = t.cfg().fillingRuleAt(i).name == QLatin1String("construction-site") ? i : rule;
    QVERIFY(rule >= 0);
    const int column = t.cfg().fillingRuleAt(rule).column;
    const int row = t.cfg().fillingRuleAt(rule).row;
    QCOMPARE(QPoint(column, row), QPoint(14, 5));
    QVERIFY(YDKPositionManager::instance()->positionList(demolibrary::projectId(), true));
    QStringList positions;
    distinctLookupValues(demolibrary::projectId(), positions);
    // With no positions the expected list would be empty and the comparison at the end would prove
    // nothing.
    QVERIFY(!positions.isEmpty() && !positions.first().isEmpty());
    QString expected;
    // Each option ends with a carriage return and line feed, the last one too.
    for (const QString &p : positions)
        expected += p + QStringLiteral("\r\n");
    // A second sheet, a copy of the first, whose same cell must not change.
    t.control->dynamicCall("InsertSheet(int, int)", 1, 1);
    t.control->dynamicCall("CopySheet(int, int)", 1, 0);
    // The copy gets a recognisable list, so any rewrite of it would show.
    t.control->dynamicCall("SetDroplistCell(int, int, int, QString, int)", column, row, 1, QStringLiteral("x\n"), 1);
    t.control->dynamicCall("SetCurSheet(int)", 1);
    // The signal is emitted by hand and names no sheet. The controller has to take the current
    // sheet into account, which is why SetCurSheet comes before it.
    emit t.control->SelChanged(1, 1, column, row);
    QCOMPARE(t.sheet(1).cell(column, row).dropList, QStringLiteral("x\n"));
    // Selecting on the second sheet must not touch the first one either; it still has the list
    // from loading.
    QCOMPARE(t.sheet(0).cell(column, row).dropList, t.cfg().fillingRuleAt(rule).dropList);
    t.control->dynamicCall("SetCurSheet(int)", 0);
    emit t.control->SelChanged(1, 1, column, row);
    QCOMPARE(t.sheet(0).cell(column, row).dropList, expected);
    QCOMPARE(t.sheet(0).cell(column, row).dropStyle, 6);
}

namespace {

// Records which hooks of the edit chain ran.
class RecordingController : public YDKCllWidget
{
public:
    using YDKCllWidget::YDKCllWidget;
    // Names are added in the order the hooks run, so comparing the list checks the order as well.
    // It is not cleared between edits by itself.
    QStringList calls;

protected:
    void applyFillingEdit(const FillingRule &, QString &) override { calls << QStringLiteral("filling"); }
    // With false from here the chain goes on to the next hook, so one edit can record several
    // names.
    bool dispatchInspectionItemEdit(QString &, int, int, int) override
    {
        calls << QStringLiteral("inspection");
        return false;
    }
    bool renumberSerialCells(QString &, int, int, int) override
    {
        calls << QStringLiteral("serial");
        return false;
    }
    bool checkMeasuredInput(QString &text, int, int, int) override
    {
        calls << QStringLiteral("measured");
        // This text alone makes the hook throw, which lets a test drive the controller's error
        // handling through an ordinary edit.
        if (text == QLatin1String("bad"))
            throw RVNException(QStringLiteral("Invalid integer [bad]"));
        return false;
    }
    void reflowDisclosureText(int, int, int, QString &, int, int, int) override { calls << QStringLiteral("reflow"); }
};

} // namespace

void tst_CllWidget::unchangedEditRunsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("accept");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("same text") << "abc" << 1 << QStringList();
    QTest::newRow("refused") << "x" << 0 << QStringList();
    // The order matters: inspection items, then measured input, then serial numbers. Reflow does
    // not appear, as this plain workbook's configuration describes no disclosure content.
    QTest::newRow("other cell: whole chain") << "x" << 1 << QStringList {"inspection", "measured", "serial"};
}

// An edit that keeps the text, or that was refused, must run no hook. The second half makes a
// changed, accepted edit on the filling cell at column 2, row 2, and expects only the filling
// hook.
void tst_CllWidget::unchangedEditRunsNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, accept);
    QFETCH(QStringList, calls);
    auto control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    CellWorkbook book = workbook(5, 5);
    book.sheets[0].cell(3, 3).text = QStringLiteral("abc");
    cellOf(control.get())->setWorkbook(book);
    RecordingController c(nullptr, QStringLiteral("t"), control.get(),
        config(QStringLiteral("<fillingRule><quality-director y=\"2\" x=\"2\"/></fillingRule>")),
        QStringLiteral("技术交底"));
    c.init();
    // EditFinish carries the text and the accept flag but no position, so the edited cell is the
    // current one and must be set first.
    control->dynamicCall("MoveToCell(int, int)", 3, 3);
    emit control->EditFinish(typed, accept);
    // The list was not cleared after init, so this also shows that loading ran none of the hooks.
    QCOMPARE(c.calls, calls);
    // A filling cell ends the chain at its own step.
    c.calls.clear();
    control->dynamicCall("MoveToCell(int, int)", 2, 2);
    QString other = QStringLiteral("other");
    int yes = 1;
    emit control->EditFinish(other, yes);
    QCOMPARE(c.calls, QStringList {QStringLiteral("filling")});
}

void tst_CllWidget::disclosureRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("stored"); // the edited row's text afterwards ("-": row gone)
    // Row 7 has another content row below it, so it can go. Row 8 is the last of the content and
    // stays when cleared.
    QTest::newRow("cleared content row is deleted") << 7 << "" << true << "-";
    QTest::newRow("cleared last content row stays") << 8 << "" << false << "";
    // The user's line breaks are part of the text, typed or pasted, however long it was before.
    QTest::newRow("a shorter text keeps its line breaks") << 8 << "2. 钢筋\r\n加工" << false << "2. 钢筋\r\n加工";
    // Content starts at row 7, so an edit in row 4 changes neither the row count nor the end of
    // the content.
    QTest::newRow("above the content: no step") << 4 << "" << false << "";
}

// Extends the template to two content rows, 7 and 8, and then edits one cell as a user would. The
// row count, the text and the last content row must agree afterwards: deleting row 7 moves the end
// from 8 to 7, while the other edits leave it at 8.
void tst_CllWidget::disclosureRows()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, deleted);
    QFETCH(QString, stored);
    Table t = openTemplate(QStringLiteral("demo-tpl-07"));
    QVERIFY(t.controller);
    t.controller->init();
    // The template's content is its one tall start row, 7.
    QCOMPARE(t.controller->disclosureLastRow(0), 7);
    // A sheet can have no last content row; the second one answers with a negative number.
    QCOMPARE(t.controller->disclosureLastRow(1), -2);
    // Written content: a text row and, below it, a second content row (as a picture line leaves).
    t.control->dynamicCall("InsertRow2(int, int, int, int)", 8, 1, 0, 2);
    // The inserted row has to be entered in the configuration as well. The stored end is one past
    // the content: 9 here goes with a last row of 8.
    t.controller->getCllConfig()->setContentEndRow(0, 9);
    t.control->dynamicCall("SetCellString(int, int, int, QString)", 1, 7, 0, QStringLiteral("1. 钢筋进场"));
    t.control->dynamicCall(
        "SetCellString(int, int, int, QString)", 1, 8, 0, QStringLiteral("2. 钢筋加工前应清除表面油污"));
    const int rows = t.control->dynamicCall("GetRows(int)", 0).toInt();
    // Read before the edit, because after a deletion this text must have moved up into the edited
    // row.
    const QString below = t.text(1, row + 1);
    cellOf(t.control.get())->userEdit(1, row, typed);
    QCOMPARE(t.control->dynamicCall("GetRows(int)", 0).toInt(), deleted ? rows - 1 : rows);
    if (deleted) {
        QCOMPARE(t.text(1, row), below);
        QCOMPARE(t.controller->disclosureLastRow(0), 7);
    } else {
        QCOMPARE(t.text(1, row), stored);
        QCOMPARE(t.controller->disclosureLastRow(0), 8);
    }
}

// An exception thrown inside the edit chain must end in one message box with its text and must not
// pass through the control's event. The script handler answers the box, so the test does not wait
// for a user.
void tst_CllWidget::handlerFailureIsShown()
{
    QStringList shown;
    YDKMessageBox::setScriptHandler([&](YDKMessageBox &box) {
        shown << box.text();
        return 1;
    });
    auto control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    cellOf(control.get())->setWorkbook(workbook(4, 4));
    RecordingController c(nullptr, QStringLiteral("t"), control.get(), config(QString()), QStringLiteral("表"));
    c.init();
    cellOf(control.get())->userEdit(3, 3, QStringLiteral("bad"));
    // The handler refers to a local list, so it is removed before the comparisons, which leave the
    // function at once when they fail.
    YDKMessageBox::setScriptHandler(nullptr);
    QCOMPARE(shown, QStringList {QStringLiteral("Invalid integer [bad]")});
    // The control still finished its event and stored the text.
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", 3, 3, 0).toString(), QStringLiteral("bad"));
}

void tst_CllWidget::requestNumber_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("counter"); // -1: the table has no tree item
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected"); // text of (3, 2)
    QTest::addColumn<int>("numType");
    const QString one = QStringLiteral("<number><n1 y=\"3\" x=\"2\" type=\"0\"/></number>");
    // Counters below 100 are padded to three digits and the cell's number type becomes 7. From 100
    // on the digits are written as they are and the type is 0.
    QTest::newRow("7") << one << 7 << ""
                       << "007" << 7;
    QTest::newRow("99") << one << 99 << ""
                        << "099" << 7;
    QTest::newRow("100") << one << 100 << ""
                         << "100" << 0;
    QTest::newRow("1234") << one << 1234 << ""
                          << "1234" << 0;
    // Only a record of type 0 gets the number; with type 1 the cell is left alone, although the
    // counter is there.
    QTest::newRow("type 1") << "<number><n1 y=\"3\" x=\"2\" type=\"1\"/></number>" << 7 << ""
                            << "" << 0;
    // A cell that already has text keeps it, and its number type too, so a number once given is
    // not replaced.
    QTest::newRow("filled cell") << one << 7 << "A-1"
                                 << "A-1" << 0;
    QTest::newRow("no tree item") << one << -1 << ""
                                  << "" << 0;
    // The first record points to row 3 and the second to row 2, both in column 3. Only the second
    // is written.
    QTest::newRow("only the last record")
        << "<number><n1 y=\"3\" x=\"3\" type=\"0\"/><n2 y=\"3\" x=\"2\" type=\"0\"/></number>" << 7 << ""
        << "007" << 7;
}

// The counter comes from the project tree item stored under the table's id, t1, which is also
// openTable's default id. Every row checks column 3, row 2, and that row 3 below it stays empty.
void tst_CllWidget::requestNumber()
{
    QFETCH(QString, records);
    QFETCH(int, counter);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    QFETCH(int, numType);
    YDKProjectInfo info;
    info.proId = QStringLiteral("p-number");
    YDKProject project(info);
    QTreeWidgetItem item;
    item.setData(0, TableCounterRole, counter);
    YDKProjectTreeItems items;
    // A counter of -1 leaves the map without an entry, so the table has no tree item to read from.
    if (counter >= 0)
        items.insert(QStringLiteral("t1"), &item);
    // The project gets the address of a local map holding a local item. Both are declared before
    // the table and so outlive its controller.
    project.projectData()->setProjectTreeItems(&items);
    CellWorkbook book = workbook(4, 4);
    book.sheets[0].cell(3, 2).text = before;
    Table t = openTable(&project, book, config(records));
    t.controller->init();
    QCOMPARE(t.text(3, 2), expected);
    QCOMPARE(t.sheet().cell(3, 2).format.numType, numType);
    QCOMPARE(t.text(3, 3), QString());
}

// Loading scans the sheets for runs of carriage returns and for rows too low for their text. The
// cells are on the second sheet, which is not the current one. Runs of three or four returns
// shrink to two, a run of two stays, and rows only ever grow.
void tst_CllWidget::sheetScan()
{
    FakeMeasurer fake;
    CellTextMeasurer::setCurrent(&fake);
    // Long enough that the scan reads its rows in several calls.
    CellWorkbook book = workbook(20, 4, 2);
    CellSheet &s = book.sheets[1];
    s.cell(1, 1).text = QStringLiteral("a\r\r\r\rb");
    s.cell(2, 2).text = QStringLiteral("a\r\r\rb");
    // Rewriting the text must keep the cell's other format settings, so this one is checked again
    // afterwards.
    s.cell(2, 2).format.input = 5;
    s.cell(3, 2).text = QStringLiteral("c\r\r\r\rd");
    s.cell(2, 3).text = QStringLiteral("x\r\ry");
    s.cell(2, 3).type = 4;
    s.cell(2, 4).formula = QStringLiteral("=1+1");
    s.cell(2, 5).text = QStringLiteral("tall\r\ntall\r\ntall");
    // The picture belongs to a neighbouring cell, yet it keeps the whole row at 10 pixels although
    // the text needs more.
    s.cell(3, 5).picture = 0;
    book.pictures.append(CellPicture {});
    s.rowHeights[2] = 10;
    s.rowHeights[3] = 10;
    s.rowHeights[5] = 10;
    s.rowHeights[6] = 10; // empty: keeps its height
    s.rowHeights[4] = 400; // taller than its text: never lowered
    // After a rewritten text, the rest of the rows read with it and the rows after them.
    s.cell(4, 8).text = QStringLiteral("g\r\r\r\rh");
    s.cell(1, 9).text = QStringLiteral("e\r\r\r\rf");
    s.cell(3, 17).text = QStringLiteral("tall\r\ntall\r\ntall");
    // Row 12 has no text and must stay at 10, while row 17 must grow, which shows that rows read
    // later in the scan are measured too.
    s.rowHeights[12] = 10;
    s.rowHeights[17] = 10;
    // The controller is given no project, so the scan must work without one.
    Table t = openTable(nullptr, book, config(QString()));
    t.controller->init();
    // The fake is a local object and is taken out before the first comparison, which could
    // otherwise return and leave a dangling pointer behind.
    CellTextMeasurer::setCurrent(nullptr);
    const CellSheet &after = t.sheet(1);
    QCOMPARE(after.cell(1, 1).text, QStringLiteral("a\r\rb"));
    QCOMPARE(after.cell(2, 2).text, QStringLiteral("a\r\rb"));
    QCOMPARE(after.cell(2, 2).format.input, 5);
    QCOMPARE(after.cell(3, 2).text, QStringLiteral("c\r\rd"));
    QCOMPARE(after.cell(2, 3).text, QStringLiteral("x\r\ry"));
    QCOMPARE(after.cell(2, 4).formula, QStringLiteral("=1+1"));
    QVERIFY(after.rowHeights[2] > 10);
    // Row 3 holds only a cell of type 4 and keeps its height, while row 2 with ordinary text
    // grows.
    QCOMPARE(after.rowHeights[3], 10);
    QCOMPARE(after.rowHeights[4], 400);
    QCOMPARE(after.rowHeights[5], 10);
    QCOMPARE(after.rowHeights[6], 10);
    QCOMPARE(after.cell(4, 8).text, QStringLiteral("g\r\rh"));
    QCOMPARE(after.cell(1, 9).text, QStringLiteral("e\r\rf"));
    QCOMPARE(after.rowHeights[12], 10);
    QVERIFY(after.rowHeights[17] > 10);
    QCOMPARE(t.control->dynamicCall("GetCurSheet()").toInt(), 0);
}

void tst_CllWidget::fitting_data()
{
    // Cells: "column,row,sheet,size,text[,merge to column][,picture]" separated by ";". The fake
    // measurer: 10 px a character, a line the size (rounded down) + 2 px, 4 px margin; columns
    // are 72 px wide (6 characters a line), rows 20 px high.
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QList<double>>("sizes"); // font sizes afterwards, in cell order
    QTest::addColumn<QList<int>>("heights"); // px: rows 2 and 3 of sheet 0, then row 2 of sheet 1

    const QString three = QStringLiteral("abcdefghijklmnopqr"); // three lines
    // One line at 12 points needs 14 + 4 = 18 pixels and fits into 20.
    QTest::newRow("fits: nothing changes") << "2,2,0,12,ab" << QList<double> {12} << QList<int> {20, 20, 20};
    // 3 × 8 + 4 = 28 at 6.3, 3 × 7 + 4 = 25 at 5.8.
    QTest::newRow("6.3 lowered once") << "2,2,0,6.3," + three << QList<double> {5.8} << QList<int> {25, 20, 20};
    // At 6 points the font is not lowered further, so the row takes the missing height: three
    // lines of 8 plus 4 make 28.
    QTest::newRow("at the floor: row grows") << "2,2,0,6," + three << QList<double> {6} << QList<int> {28, 20, 20};
    QTest::newRow("picture cell skipped")
        << "2,2,0,12," + three + ",0,pic" << QList<double> {12} << QList<int> {20, 20, 20};
    // Measured down to 6, applied down to where the row's need (28 px) is met: 6.5.
    QTest::newRow("sheets separate") << "2,2,1,12," + three + ";2,2,0,12,ab" << QList<double> {6.5, 12}
                                     << QList<int> {20, 20, 28};
    // Each fits when measured with the other at 6; applying, the first goes to the floor while
    // the second still overflows, then the second goes down to 6.5 (2 × 8 + 4 = 20).
    QTest::newRow("two cells in a row") << "2,2,0,12,ab;3,2,0,12,abcdefghijkl" << QList<double> {6, 6.5}
                                        << QList<int> {20, 20, 20};
    // Twenty characters in a block over two columns (140 px) are two lines.
    QTest::newRow("merged one-row cell fitted")
        << "2,3,0,12,abcdefghijklmnopqrst,3" << QList<double> {6.5} << QList<int> {20, 20, 20};
}

// Turns each cell description into a workbook cell and a matching filling rule, runs only the
// fitting step, and reads back font sizes and row heights. Calling init as well would mix in the
// other steps of loading.
void tst_CllWidget::fitting()
{
    QFETCH(QString, cells);
    QFETCH(QList<double>, sizes);
    QFETCH(QList<int>, heights);
    FakeMeasurer fake;
    CellTextMeasurer::setCurrent(&fake);
    CellWorkbook book = workbook(4, 4, 2);
    QString rules;
    QList<QStringList> parsed;
    for (const QString &cellText : cells.split(QLatin1Char(';'))) {
        const QStringList f = cellText.split(QLatin1Char(','));
        parsed << f;
        const int c = f[0].toInt(), r = f[1].toInt(), s = f[2].toInt();
        Cell &cell = book.sheets[s].cell(c, r);
        cell.text = f[4];
        cell.format.fontSize = f[3].toDouble();
        // Since init is not called, the test sets the text style that loading gives to filling
        // cells.
        cell.format.textStyle = 2;
        if (f.size() > 5 && f[5].toInt() > 0)
            book.sheets[s].merges.append({c, r, f[5].toInt(), r});
        if (f.size() > 6) {
            cell.picture = 0;
            if (book.pictures.isEmpty())
                book.pictures.append(CellPicture {});
        }
        // The column goes into y and the row into x. Numbering the element names keeps them
        // distinct, and the free text is inserted last so that nothing in it can be taken for a
        // placeholder.
        rules += QStringLiteral("<quality-director%1 y=\"%2\" x=\"%3\" sheet=\"%4\" value=\"%5\"/>")
                     .arg(parsed.size())
                     .arg(c)
                     .arg(r)
                     .arg(s)
                     .arg(f[4]);
    }
    Table t = openTable(nullptr, book, config(QStringLiteral("<fillingRule>") + rules + "</fillingRule>"));
    t.controller->fitFillingCells();
    QList<double> actual;
    for (const QStringList &f : parsed)
        actual << t.sheet(f[2].toInt()).cell(f[0].toInt(), f[1].toInt()).format.fontSize;
    // Heights are read through the control, which is where the fitting step changed them.
    auto height = [&](int r, int s) { return t.control->dynamicCall("GetRowHeight(int, int, int)", 1, r, s).toInt(); };
    const QList<int> rows {height(2, 0), height(3, 0), height(2, 1)};
    CellTextMeasurer::setCurrent(nullptr);
    QCOMPARE(actual, sizes);
    QCOMPARE(rows, heights);
}

// The tests create widgets, so this main sets up a full QApplication.
QTEST_MAIN(tst_CllWidget)
#include "tst_cllwidget.moc"
