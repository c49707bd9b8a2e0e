/*
 * Runs the ledger view's summary and assessment commands from stored entries to the finished
 * table. ledger() loads entries into a view on page 3, answerPreview() issues a command and
 * answers its preview dialog, and the resulting request reaches a FakeWorkspace. When that
 * workspace has a configuration, it builds a table and lets the creator fill it, so a test can
 * read the cells or print the table to PDF. init() has to run before ledger(), since it sets up
 * the template nodes, the workspace and the message script that the commands use.
 */
#include "../../Print/PrintCheck.h"
#include "../LedgerFixture.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "FontSubstitutions.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "QObserver.h"
#include "YDKAssessDisplay.h"
#include "YDKContextCreator.h"
#include "YDKCountDisplay.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"
#include "YDKTestAccountContextCreator.h"
#include "YDKTestAccountCtrl.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountView.h"
#include "YDKUserManager.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// Names of the template nodes in the project tree; a request must carry exactly one of these as
// its third value.
const QString kSummaryTemplate = QStringLiteral("混凝土汇总");
const QString kAssessmentTemplate = QStringLiteral("混凝土评定");

QString madeOn(const QString &date)
{
    return date + QLatin1String(" 00:00:00");
}

// The rows of a preview, each as its six texts joined by "|".
QStringList previewRows(const YDKTestAccountPreview *preview)
{
    QStringList rows;
    const QStandardItemModel *model = preview->previewModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->data(model->index(row, column)).toString();
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

struct PreviewSeen
{
    bool opened = false;
    QString windowTitle;
    QStringList rows;
    QPoint pos;
};

// Runs the command; the preview it opens is looked at, named and confirmed, or cancelled.
PreviewSeen answerPreview(const std::function<void()> &command, const QString &name, bool confirm)
{
    PreviewSeen seen;
    // The command blocks in the dialog's own event loop, so the dialog can only be answered by a
    // timer firing inside that loop. The timer is local: when the command returns without opening
    // a preview, it is destroyed, and the lambda's references never outlive their variables.
    QTimer look;
    look.setSingleShot(true);
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // When the timer fires, the active modal widget may be absent or of another type; the
        // timer is then started for another 10 ms.
        auto *preview = qobject_cast<YDKTestAccountPreview *>(QApplication::activeModalWidget());
        if (!preview) {
            look.start();
            return;
        }
        // Everything is copied before the click, because the click may end the dialog.
        seen.opened = true;
        seen.windowTitle = preview->windowTitle();
        seen.rows = previewRows(preview);
        seen.pos = preview->pos();
        preview->nameEdit()->setText(name);
        (confirm ? preview->okButton() : preview->cancelButton())->click();
    });
    look.start();
    // An exception from the command would pass straight through and lose what was seen, so
    // commands that may throw catch it inside the lambda.
    command();
    return seen;
}

// Stands in for the workspace: takes the request, makes the table from a template whose
// configuration is the given XML and fills it through the creator, as the table page does.
class FakeWorkspace : public QObserver
{
public:
    // Registered for the whole life of the object, so requests sent in that time arrive in
    // update(). The destructor has to detach it, or a later request could go to a dead object.
    FakeWorkspace() { attach(this); }
    ~FakeWorkspace() override { detach(this); }

    QList<QStringList> requests; // [type name of the first value, name, template]
    QByteArray configuration; // none: no table is made
    CellWorkbook form; // the template's sheets; without sheets, two blank ones
    // Stays null when no table was made, which is why the fill tests check it before they read
    // cells.
    std::unique_ptr<QAxWidget> control;
    QTemporaryDir folder;

    void update(const QVariantList &values) override
    {
        QStringList request {QString::fromLatin1(values.value(0).typeName())};
        for (int i = 1; i < values.size(); ++i)
            request << values.at(i).toString();
        requests << request;
        // The request is recorded before this guard, so the request tests can leave the
        // configuration null and still see what was sent. A table needs exactly three values, a
        // creator and a configuration.
        auto *creator = values.value(0).value<YDKContextCreator *>();
        if (values.size() != 3 || !creator || configuration.isNull())
            return;
        CellWorkbook book = form;
        // A default workbook has fewer than two sheets, so a test that sets no form gets two blank
        // sheets of 40 rows by 14 columns. That takes in row 20 and column 12, the farthest the
        // fill tests read.
        if (form.sheets.size() < 2) {
            book = CellWorkbook();
            book.sheets[0].resize(40, 14);
            CellSheet second;
            second.resize(40, 14);
            book.sheets.append(second);
        }
        // The table goes through a file and back, so the control loads the bytes written to
        // new.ydk, not the workbook in memory. printedCheck() later opens the same path.
        const QString path = folder.filePath(QStringLiteral("new.ydk"));
        QVERIFY(writeTableFile(CellDocument::save(book), configuration, path));
        QByteArray document;
        QByteArray xml;
        QVERIFY(readTableFile(path, document, xml));
        control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
        QCOMPARE(control->dynamicCall("ReadFromBuffer(QByteArray)", document).toInt(), 1);
        // The new table opens on its second sheet.
        control->dynamicCall("SetCurSheet(int)", 1);
        // An exception from create() passes out through update() to the command that sent the
        // request, as summaryFillStopsAtTheLastLine() expects.
        creator->create(path, control.get());
    }

    // Sheets count from 0, so the default 1 is the second sheet, where the table is. In a
    // configuration x is the row and y the column: an index element with x 4 and y 1 is read here
    // as cell(1, 4).
    QString cell(int column, int row, int sheet = 1) const
    {
        return control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
    }
};

// Summary lines at x 9, 4 and 6, listed out of order; line 6 has no report-number cell.
const QByteArray kSummaryConfig = R"(<config><countDis>
<index x="9" y="1"/>
<index x="4" y="1"/><startDate x="4" y="2"/><testPiceNumber x="4" y="3"/><reachStrang x="4" y="4"/>
<actPressStrang x="4" y="5"/><docNumber x="4" y="6"/><stayArray x="4" y="7"/><ageDays x="4" y="8"/>
<constructSit x="4" y="9"/><maintainWay x="4" y="10"/><designStrang x="4" y="11"/><makerDate x="4" y="12"/>
<index x="6" y="1"/><startDate x="6" y="2"/><constructSit x="6" y="9"/>
</countDis></config>)";

// Four strength cells, (10,2), (10,5), (11,2) and (12,2); the single cells on rows 3 and 4.
const QByteArray kAssessmentConfig = R"(<config><countDis>
<actPressStrang x="10" y="2"/><actPressStrang x="10" y="5"/><actPressStrang x="11" y="2"/><actPressStrang x="12" y="2"/>
<maintainWay x="3" y="2"/><designStrang x="3" y="6"/><startDate x="4" y="2"/><endDate x="4" y="6"/>
</countDis></config>)";

// A form as the project's templates lay it out: a small cover sheet, then the table on the
// second sheet with the given column widths (tenths of a millimetre), 8 mm rows and wrapped
// 10-point texts.
CellWorkbook ledgerForm(const QVector<int> &widths, int rows)
{
    CellWorkbook book;
    book.sheets[0].resize(2, 2);
    CellSheet form;
    form.resize(rows, widths.size());
    form.label = QStringLiteral("表");
    for (int c = 1; c <= widths.size(); ++c) {
        // Columns and rows count from 1 but the list from 0, hence c - 1. With the summary widths,
        // column 9 gets widths[8], which is 340 or 34 mm, for the part.
        form.colWidths[c] = widths[c - 1];
        for (int r = 1; r <= rows; ++r) {
            form.cell(c, r).format.textStyle = 2;
            form.cell(c, r).format.fontSize = 10;
        }
    }
    for (int r = 1; r <= rows; ++r)
        form.rowHeights[r] = 80;
    book.sheets.append(form);
    return book;
}

// Prints the table the workspace made through the print engine, as the table's tab prints it,
// and checks every printed sheet: texts whole inside their cells, one page each.
printcheck::Result printedCheck(FakeWorkspace &table, const QString &name)
{
    printcheck::Result total;
    const QString folder = table.folder.filePath(QStringLiteral("pdf"));
    // PDFs of an earlier print would be counted with the new ones, so the folder is removed and
    // made again.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // This is a static setting shared by all controls. It has to be in place before the engine
    // prints and is cleared afterwards, or later prints would land here too.
    CellControl::setPrintPdfFolder(folder);
    YDKPrintPreviewDlg engine(
        table.folder.filePath(QStringLiteral("new.ydk")), QString(), table.control.get(), nullptr);
    if (!engine.previewControl()) {
        total.faults << name + QStringLiteral(": the engine loaded nothing");
        return total;
    }
    const CellWorkbook printed = static_cast<CellControl *>(engine.previewControl()->controlObject())->workbook();
    engine.doPrint(false);
    CellControl::setPrintPdfFolder(QString());
    // Sorted by name, so that file s is paired with sheet s below.
    const QStringList files = QDir(folder).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name);
    if (files.size() != printed.sheets.size())
        total.faults << name + QStringLiteral(": %1 files for %2 sheets").arg(files.size()).arg(printed.sheets.size());
    // Renders to look at: the printed PDFs are kept in the folder this names.
    const QString keep = qEnvironmentVariable("YDK_PRINTCHECK_KEEP");
    // Stops at the shorter list. With 1 file for 2 sheets the difference is already a fault, and
    // only sheet 0 is checked.
    for (int s = 0; s < std::min(int(files.size()), int(printed.sheets.size())); ++s) {
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            // The comma is taken out of the name: sheet 1 of "summary, demo" is kept as
            // ledger-summary-demo-1.pdf. QFile::copy does not overwrite, so a copy kept by an
            // earlier run stays as it is.
            QFile::copy(folder + QLatin1Char('/') + files[s],
                keep
                    + QStringLiteral("/ledger-%1-%2.pdf")
                          .arg(QString(name).replace(QLatin1String(", "), QLatin1String("-")))
                          .arg(s + 1));
        }
        const printcheck::Result r
            = printcheck::checkSheet(printed, s, printcheck::readWords(folder + QLatin1Char('/') + files[s]), 1, 0.5,
                QStringLiteral("%1 sheet %2").arg(name).arg(s + 1));
        total.cells += r.cells;
        total.clipped += r.clipped;
        total.outside += r.outside;
        total.faults += r.faults;
    }
    return total;
}

} // namespace

// The view, the workspace and the message script live for one data row, while the service and the
// two tree nodes last for the whole run. A command test calls ledger(), issues the command through
// answerPreview(), then checks the messages, the requests or the table.
class tst_LedgerTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void previewLayout_data();
    void previewLayout();
    void previewName_data();
    void previewName();
    void summaryRequest_data();
    void summaryRequest();
    void assessmentRequest_data();
    void assessmentRequest();
    void summaryFill();
    void summaryFillStopsAtTheLastLine();
    void assessmentFill();
    void printedTablesHoldTheirTexts_data();
    void printedTablesHoldTheirTexts();

private:
    // Stores the entries (part -> extra fields) and checks those named; returns the view.
    YDKTestAccountView *ledger(
        const QList<QPair<QString, QHash<QString, QString>>> &entries, const QStringList &checked = {});
    int rowOf(const QString &part) const;

    LedgerService m_ledger;
    std::unique_ptr<YDKTestAccountView> m_view;
    std::unique_ptr<FakeWorkspace> m_workspace;
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
    QTreeWidgetItem m_summaryItem;
    QTreeWidgetItem m_assessmentItem;
    // Passed to the project data by address, so taking n1 out in summaryRequest() takes effect
    // without setting the items again. init() rebuilds the map for the next row.
    YDKProjectTreeItems m_items;
};

void tst_LedgerTables::initTestCase()
{
    QVERIFY(m_ledger.start());
    platform::registerFontSubstitutions();
    // update() makes its QAxWidget from the control's class id, so the control has to be
    // registered first.
    CellControl::registerControl();
    // A command finds its template by the tag and sends the node's name, so the two belong
    // together: countHNTFile leads to the summary template, assessHNTFile to the assessment
    // template.
    m_summaryItem.setData(0, SearchTagRole, QStringLiteral("countHNTFile"));
    m_summaryItem.setData(0, NodeNameRole, kSummaryTemplate);
    m_assessmentItem.setData(0, SearchTagRole, QStringLiteral("assessHNTFile"));
    m_assessmentItem.setData(0, NodeNameRole, kAssessmentTemplate);
}

void tst_LedgerTables::init()
{
    m_ledger.reset();
    m_items = {{"n1", &m_summaryItem}, {"n2", &m_assessmentItem}};
    m_ledger.project()->projectData()->setProjectTreeItems(&m_items);
    m_workspace = std::make_unique<FakeWorkspace>();
    m_boxes = std::make_unique<YDKMessageBoxScript>();
}

void tst_LedgerTables::cleanup()
{
    // The view goes first: it shows a model of the manager, which is released last, and its
    // commands look templates up in the tree items, which are detached in between.
    m_view.reset();
    m_workspace.reset();
    m_boxes.reset();
    m_ledger.project()->projectData()->setProjectTreeItems(nullptr);
    manager()->release();
}

void tst_LedgerTables::cleanupTestCase()
{
    m_ledger.stop();
    YDKUserManager::releaseInstance();
}

// The order matters: entries are stored, refresh() loads them, and only then is the view made and
// its rows checked. The entries are qualified ones because page 3 shows finished tests. m_view
// keeps ownership, so the returned pointer is good until cleanup() or the next call.
YDKTestAccountView *tst_LedgerTables::ledger(
    const QList<QPair<QString, QHash<QString, QString>>> &entries, const QStringList &checked)
{
    for (const auto &entry : entries)
        m_ledger.store().addLedgerEntry(
            kProject, ledgerEntry(kConcrete, entry.first, EntryState::Qualified, entry.second));
    m_ledger.refresh();
    m_view = std::make_unique<YDKTestAccountView>(m_ledger.project(), kConcrete);
    m_view->setProject(m_ledger.project());
    m_view->setPage(3);
    for (const QString &part : checked)
        m_view->model()->setData(m_view->model()->index(rowOf(part), Check), 1, Qt::CheckStateRole);
    return m_view.get();
}

// Row 0 holds the titles, so the search starts at 1. The first match wins, so parts within one
// test must differ. Needs m_view, and gives -1 for an unknown part.
int tst_LedgerTables::rowOf(const QString &part) const
{
    const YDKTestAccountModel *model = m_view->model();
    for (int row = 1; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, Part)).toString() == part)
            return row;
    }
    return -1;
}

// The previews differ in their texts and in the third column, which is the number of groups in the
// summary and the curing method in the assessment. 柱B therefore reads 3 in one and 同条件养护 in the
// other.
void tst_LedgerTables::previewLayout_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("summary") << true << QStringList {"试验台账汇总预览", "台账汇总预览表", "输入汇总表名称"}
                             << QStringList {"序号", "施工部位", "留置组数", "设计强度等级", "龄期", "强度代表值"}
                             << QStringList {"1|柱A|2|C30|60|35.1", "2|柱B|3|C35|60|38.0", "3|柱C|1|C30|60|31.2"};
    QTest::newRow("assessment") << false << QStringList {"试验台账评定预览", "台账评定预览表", "输入评定表名称"}
                                << QStringList {"序号", "施工部位", "养护方法", "设计强度等级", "龄期", "强度代表值"}
                                << QStringList {"1|柱A|标准养护|C30|60|35.1", "2|柱B|同条件养护|C35|60|38.0",
                                       "3|柱C|标准养护|C30|60|31.2"};
}

void tst_LedgerTables::previewLayout()
{
    QFETCH(bool, summary);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);
    // The expected age is 60 for a date this far back, so the result does not depend on the day
    // the test runs.
    const QString old = madeOn(QStringLiteral("2018-01-05"));
    // Fields left out take the defaults of ledgerEntry(): 柱A names neither strength nor curing and
    // is still expected with C30 and 标准养护.
    ledger({{"柱A", {{"group", "2"}, {"strength_code", "35.1"}, {"make_date", old}}},
        {"柱B",
            {{"group", "3"}, {"strength", "C35"}, {"yh", "同条件养护"}, {"strength_code", "38.0"}, {"make_date", old}}},
        {"柱C", {{"group", "1"}, {"strength_code", "31.2"}, {"make_date", old}}}});
    std::unique_ptr<YDKTestAccountPreview> preview;
    if (summary)
        preview = std::make_unique<YDKCountDisplay>(m_view.get());
    else
        preview = std::make_unique<YDKAssessDisplay>(m_view.get());
    for (const char *part : {"柱A", "柱B", "柱C"})
        preview->addRow(m_view->model()->index(rowOf(QString::fromUtf8(part)), Check));
    // An invalid index must add nothing; the comparison below still expects three rows.
    preview->addRow(QModelIndex());
    QCOMPARE(previewRows(preview.get()), rows);
    QCOMPARE(preview->windowTitle(), texts.at(0));
    QCOMPARE(preview->titleLabel()->text(), texts.at(1));
    QCOMPARE(preview->nameLabel()->text(), texts.at(2));
    QCOMPARE(preview->size(), QSize(532, 350));
    QStringList titles;
    QList<int> widths;
    for (int column = 0; column < 6; ++column) {
        titles << preview->previewModel()->headerData(column, Qt::Horizontal).toString();
        widths << preview->tableView()->columnWidth(column);
    }
    QCOMPARE(titles, columns);
    QCOMPARE(widths, (QList<int> {50, 150, 80, 100, 50, 80}));
    QCOMPARE(preview->nameEdit()->size(), QSize(256, 26));
}

// The messages column also decides the expected result: an empty list means that the name is
// accepted. A single blank counts as a name, so the text is not trimmed before it is tested.
void tst_LedgerTables::previewName_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("summary without a name") << true << "" << QStringList {"请输入汇总表名称"};
    QTest::newRow("assessment without a name") << false << "" << QStringList {"请输入评定表名称"};
    QTest::newRow("one blank") << true << " " << QStringList {};
    QTest::newRow("a name") << false << "评定一" << QStringList {};
}

void tst_LedgerTables::previewName()
{
    QFETCH(bool, summary);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    std::unique_ptr<YDKTestAccountPreview> preview;
    if (summary)
        preview = std::make_unique<YDKCountDisplay>();
    else
        preview = std::make_unique<YDKAssessDisplay>();
    preview->nameEdit()->setText(name);
    // No event loop is needed, as the click runs the slot at once. A refused dialog keeps its
    // initial result, which is not Accepted.
    preview->okButton()->click();
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(preview->result() == QDialog::Accepted, messages.isEmpty());
    QCOMPARE(preview->tableName(), messages.isEmpty() ? name : QString());
}

// Each row sets which entries are checked, whether the preview is confirmed and whether the tagged
// template is in the tree. With none checked the preview still opens, without rows, and a message
// takes the place of the request.
void tst_LedgerTables::summaryRequest_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QString>("error");
    const QStringList none;
    QTest::newRow("two checked") << QStringList {"柱A", "柱C"} << true << true << none
                                 << QStringList {"YDKTestAccountContextCreator*", "一月汇总", kSummaryTemplate} << "";
    QTest::newRow("none checked") << none << true << true << QStringList {"请选择要汇总的记录！"} << none << "";
    QTest::newRow("cancelled") << QStringList {"柱A"} << false << true << none << none << "";
    QTest::newRow("no template") << QStringList {"柱A"} << true << false << none << none
                                 << "当前地区暂时无法使用此功能";
}

void tst_LedgerTables::summaryRequest()
{
    QFETCH(QStringList, checked);
    QFETCH(bool, confirm);
    QFETCH(bool, tagged);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, request);
    QFETCH(QString, error);
    ledger({{"柱A", {}}, {"柱B", {}}, {"柱C", {}}}, checked);
    if (!tagged)
        m_items.remove(QStringLiteral("n1"));
    m_view->show();
    QString thrown;
    const PreviewSeen seen = answerPreview(
        [&] {
            try {
                m_view->button(QStringLiteral("countTest"))->click();
            } catch (const YDKException &e) {
                thrown = e.message();
            }
        },
        QStringLiteral("一月汇总"), confirm);
    QVERIFY(seen.opened);
    QCOMPARE(seen.windowTitle, QStringLiteral("试验台账汇总预览"));
    QCOMPARE(seen.rows.size(), checked.size());
    QCOMPARE(seen.pos, m_view->popupPosition());
    QCOMPARE(m_boxes->texts(), messages);
    // An empty expectation means that no request at all may arrive, not one with empty values.
    QCOMPARE(m_workspace->requests, request.isEmpty() ? QList<QStringList> {} : QList<QStringList> {request});
    QCOMPARE(thrown, error);
}

// previewed is the expected number of preview rows, or -1 when the command must refuse without
// opening a preview. 梁D is refused for C35 among C30 entries; 板E has the same strength as 柱A but
// another curing method.
void tst_LedgerTables::assessmentRequest_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("previewed");
    QTest::newRow("three alike") << QStringList {"柱A", "柱B", "柱C"} << QStringList {} << 3;
    QTest::newRow("a fourth of another strength")
        << QStringList {"柱A", "柱B", "柱C", "梁D"} << QStringList {"请选择相同的设计强度"} << -1;
    QTest::newRow("another curing") << QStringList {"柱A", "板E"} << QStringList {"请选择相同的养护方法"} << -1;
}

void tst_LedgerTables::assessmentRequest()
{
    QFETCH(QStringList, checked);
    QFETCH(QStringList, messages);
    QFETCH(int, previewed);
    ledger({{"柱A", {}}, {"柱B", {}}, {"柱C", {}}, {"梁D", {{"strength", "C35"}}}, {"板E", {{"yh", "同条件养护"}}}},
        checked);
    // A refused command returns at once, so the preview is never seen and opened stays false.
    const PreviewSeen seen = answerPreview([&] { m_view->ctrl()->onAssess(); }, QStringLiteral("评定一"), true);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(seen.opened, previewed > 0);
    if (previewed < 0) {
        QVERIFY(m_workspace->requests.isEmpty());
        return;
    }
    QCOMPARE(seen.rows.size(), previewed);
    for (int i = 0; i < previewed; ++i)
        QVERIFY2(seen.rows.at(i).startsWith(QString::number(i + 1) + "|"), qPrintable(seen.rows.at(i)));
    QCOMPARE(m_workspace->requests,
        (QList<QStringList> {{"YDKTestAccountContextCreator*", QStringLiteral("评定一"), kAssessmentTemplate}}));
}

// Two entries for three configured lines show that lines are taken in ascending row order, not in
// the XML's order of 9, 4, 6, and that the spare line stays blank.
void tst_LedgerTables::summaryFill()
{
    ledger({{"柱A",
                {{"make_date", madeOn("2018-01-05")}, {"no", "S-1"}, {"strength_code", "35.1"}, {"actStreng", "36"},
                    {"report_no", "R-1"}, {"group", "2"}}},
               {"柱B", {{"make_date", madeOn("2018-02-10")}, {"report_no", "R-2"}}}, {"柱C", {}}},
        {"柱A", "柱B"});
    m_workspace->configuration = kSummaryConfig;
    answerPreview([&] { m_view->ctrl()->onCount(); }, QStringLiteral("汇总"), true);
    FakeWorkspace &table = *m_workspace;
    QVERIFY(table.control);
    // Line 4 takes the first checked row, line 6 the second; line 9 stays empty.
    const int first = qMin(rowOf("柱A"), rowOf("柱B"));
    const bool aFirst = first == rowOf("柱A");
    QStringList line4;
    for (int column = 0; column <= 12; ++column)
        line4 << table.cell(column, 4);
    // Indexed by column; column 0 and the maker-date cell in column 12 stay empty. The stored
    // 2018-01-05 00:00:00 is written as 2018年01月05日.
    const QStringList expectedA {
        "", "1", "2018年01月05日", "S-1", "35.1", "36", "R-1", "2", "60", "柱A", "标准养护", "C30", ""};
    // Missing texts stay blank, but a missing group count is written as 0.
    const QStringList expectedB {"", "1", "2018年02月10日", "", "", "", "R-2", "0", "60", "柱B", "标准养护", "C30", ""};
    QCOMPARE(line4, aFirst ? expectedA : expectedB);
    QCOMPARE(table.cell(1, 6), QStringLiteral("2"));
    QCOMPARE(table.cell(9, 6), aFirst ? QStringLiteral("柱B") : QStringLiteral("柱A"));
    QCOMPARE(table.cell(2, 6), aFirst ? QStringLiteral("2018年02月10日") : QStringLiteral("2018年01月05日"));
    // Line 6 has no report-number cell: the report number is written nowhere on it.
    for (int column = 3; column <= 8; ++column)
        QCOMPARE(table.cell(column, 6), QString());
    QCOMPARE(table.cell(1, 9), QString());
    // The same cell on sheet 0 is empty, so the values did not go to the first sheet.
    QCOMPARE(table.cell(1, 4, 0), QString());
}

// Twelve checked entries meet ten configured lines, on rows 10 to 19. Ten are written, the
// eleventh raises the exception, and what was written before it stays in the table.
void tst_LedgerTables::summaryFillStopsAtTheLastLine()
{
    QList<QPair<QString, QHash<QString, QString>>> entries;
    QStringList parts;
    for (int i = 0; i < 12; ++i) {
        parts << QStringLiteral("部位%1").arg(i);
        entries.append({parts.last(), {}});
    }
    ledger(entries, parts);
    QByteArray config = "<config><countDis>";
    for (int line = 0; line < 10; ++line)
        config += QStringLiteral("<index x=\"%1\" y=\"1\"/>").arg(line + 10).toUtf8();
    m_workspace->configuration = config + "</countDis></config>";
    QString thrown;
    answerPreview(
        [&] {
            try {
                m_view->ctrl()->onCount();
            } catch (const YDKException &e) {
                thrown = e.message();
            }
        },
        QStringLiteral("汇总"), true);
    QCOMPARE(thrown, QStringLiteral("下标错误"));
    QStringList indexes;
    for (int line = 0; line < 11; ++line)
        indexes << m_workspace->cell(1, line + 10);
    QCOMPARE(indexes, (QStringList {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", ""}));
}

// Of the checked entries the earliest date, 2018-01-05, is on row 3 and the latest, 2018-03-02, on
// row 4, so the start of the range cannot simply come from the first checked row.
void tst_LedgerTables::assessmentFill()
{
    ledger(
        {// Stored first, so it is row 1: the earliest date, but not checked.
            {"柱D", {{"make_date", madeOn("2017-12-01")}, {"actStreng", "30.0"}}},
            {"柱C", {{"make_date", madeOn("2018-02-10")}, {"actStreng", "33.3"}}},
            {"柱B", {{"make_date", madeOn("2018-01-05")}, {"actStreng", "32.2"}}},
            {"柱A", {{"make_date", madeOn("2018-03-02")}, {"actStreng", "31.1"}}},
            // No making date: it takes no part in the range.
            {"柱E", {{"make_date", ""}, {"actStreng", "29.9"}}}},
        {"柱A", "柱B", "柱C", "柱E"});
    // Guards the setup: with the unchecked entry first and its date the earliest, taking it by
    // mistake would change both the strengths and the start date.
    QCOMPARE(rowOf("柱D"), 1);
    m_workspace->configuration = kAssessmentConfig;
    answerPreview([&] { m_view->ctrl()->onAssess(); }, QStringLiteral("评定"), true);
    FakeWorkspace &table = *m_workspace;
    QVERIFY(table.control);
    QCOMPARE((QList<int> {rowOf("柱C"), rowOf("柱B"), rowOf("柱A")}), (QList<int> {2, 3, 4}));
    // Rows 2, 3 and 4 in order into the strength cells.
    QCOMPARE(rowOf("柱E"), 5);
    // Strength cells are filled by row and then by column. 柱E still gives its 29.9, although it
    // has no date.
    QCOMPARE((QStringList {table.cell(2, 10), table.cell(5, 10), table.cell(2, 11), table.cell(2, 12)}),
        (QStringList {"33.3", "32.2", "31.1", "29.9"}));
    QCOMPARE(table.cell(2, 3), QStringLiteral("标准养护"));
    QCOMPARE(table.cell(6, 3), QStringLiteral("C30"));
    QCOMPARE(table.cell(2, 4), QDate(2018, 1, 5).toString(Qt::TextDate));
    QCOMPARE(table.cell(6, 4), QDate(2018, 3, 2).toString(Qt::TextDate));
}

void tst_LedgerTables::printedTablesHoldTheirTexts_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("longer");
    QTest::newRow("summary, demo") << true << false;
    QTest::newRow("summary, over-long") << true << true;
    QTest::newRow("assessment, demo") << false << false;
    QTest::newRow("assessment, over-long") << false << true;
}

// The summary and assessment tables print as records: every value the ledger wrote is whole
// inside its cell on the one page of its sheet, however long the entries' texts are.
void tst_LedgerTables::printedTablesHoldTheirTexts()
{
    QFETCH(bool, summary);
    QFETCH(bool, longer);
    // The number keeps the four parts distinct; with equal parts ledger() would find and check
    // only the first row.
    const QString part = longer
        ? QStringLiteral("地下二层至地上三层框架柱、剪力墙及梁板（A区1～5轴交B区6～12轴）后浇带部位%1")
        : QStringLiteral("柱%1");
    // All four entries share one curing text and the default strength, or the assessment would be
    // refused before its preview.
    const QString curing = longer ? QStringLiteral("同条件养护（逐日累计养护温度600℃·d）") : QStringLiteral("标准养护");
    QList<QPair<QString, QHash<QString, QString>>> entries;
    QStringList parts;
    // For i = 2 the entry gets the date 2026-03-05, the number S-2 and the actual strength 32.6.
    for (int i = 0; i < 4; ++i) {
        parts << part.arg(i + 1);
        entries.append({parts.last(),
            {{"make_date", madeOn(QStringLiteral("2026-0%1-05").arg(i + 1))}, {"no", QStringLiteral("S-%1").arg(i)},
                {"strength_code", "35.1"}, {"actStreng", QStringLiteral("3%1.6").arg(i)}, {"yh", curing},
                {"report_no",
                    longer ? QStringLiteral("BJ-HNT-2026-00012%1-复检-同条件").arg(i) : QStringLiteral("R-%1").arg(i)},
                {"group", "2"}}});
    }
    ledger(entries, parts);
    if (summary) {
        QByteArray config = "<config><countDis>";
        const char *fields[] = {"index", "startDate", "testPiceNumber", "reachStrang", "actPressStrang", "docNumber",
            "stayArray", "ageDays", "constructSit", "maintainWay", "designStrang"};
        // Six lines on rows 3 to 8, each with eleven fields in columns 1 to 11, matching the
        // eleven widths below. Four entries leave the last two lines blank.
        for (int line = 0; line < 6; ++line) {
            for (int f = 0; f < int(std::size(fields)); ++f)
                config += QStringLiteral("<%1 x=\"%2\" y=\"%3\"/>").arg(fields[f]).arg(line + 3).arg(f + 1).toUtf8();
        }
        m_workspace->configuration = config + "</countDis></config>";
        m_workspace->form = ledgerForm({80, 220, 130, 130, 130, 200, 100, 80, 340, 200, 130}, 10);
        answerPreview([&] { m_view->ctrl()->onCount(); }, QStringLiteral("汇总"), true);
    } else {
        m_workspace->configuration = kAssessmentConfig;
        // Six columns and 14 rows take in the farthest cells of the assessment configuration,
        // column 6 and row 12.
        m_workspace->form = ledgerForm({250, 300, 250, 250, 300, 300}, 14);
        answerPreview([&] { m_view->ctrl()->onAssess(); }, QStringLiteral("评定"), true);
    }
    QVERIFY(m_workspace->control);
    const printcheck::Result r = printedCheck(*m_workspace, QString::fromUtf8(QTest::currentDataTag()));
    qInfo().noquote() << QStringLiteral("%1: %2 cells checked, clipped %3, outside %4")
                             .arg(QString::fromUtf8(QTest::currentDataTag()))
                             .arg(r.cells)
                             .arg(r.clipped)
                             .arg(r.outside);
    // Without a lower bound, a print in which nothing was checked would pass. The assessment
    // configuration names eight cells, four strengths and four single values, and four entries can
    // fill them all.
    QVERIFY2(r.cells >= 8, qPrintable(QString::number(r.cells)));
    QVERIFY2(r.faults.isEmpty() && r.clipped == 0 && r.outside == 0, qPrintable(r.faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_LedgerTables)
#include "tst_ledgertables.moc"
