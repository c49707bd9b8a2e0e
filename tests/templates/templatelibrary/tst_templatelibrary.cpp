// The demo template library: the generator reproduces the committed files, every template
// reads, loads and fills against the demo project, the templates together cover every rule
// the document controller handles, and the double serves the library as its index says.
#include "CellControl.h"
#include "CellDocument.h"
#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TemplateLibrary.h"
#include "YDKCllConfig.h"
#include "YDKConclusionOptions.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKRangeFormula.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKUserManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// Checks the committed template files from three sides: as generator output, as tables and
// configurations that must agree with each other, and as what the service client gets back from a
// local double. The fixture starts the double, installs the library in its document store and
// builds the demo project through the client; the later tests share that setup. Each template is
// read from disk by load(), which pairs the parsed workbook with its configuration. The index file
// drives most loops, so its entries decide which templates are tested, and coverage_data() merges
// what they configure into one map that coverage() reads row by row.
const QString kDir = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kUser = QStringLiteral("demo-user");

// A file that cannot be opened gives the same empty array as an empty file, so callers see a
// missing file as a failed comparison or an empty index, not as an error of its own.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the index from disk on each call. A missing or malformed index yields an empty array, and
// loops over it would then pass without checking anything; the count of nine in templates_data()
// is what catches that.
QJsonArray indexEntries()
{
    return QJsonDocument::fromJson(fileBytes(kDir + QStringLiteral("/index.json")))
        .object()
        .value(QLatin1String("templates"))
        .toArray();
}

// One cell position taken from a configuration. The text in "what" only serves failure messages;
// the sheet counts from 0, as templates() compares it with the number of sheets and uses it as an
// index.
struct ConfiguredCell
{
    QString what;
    int column, row, sheet;
};

// Every cell the configuration names, with what names it.
QList<ConfiguredCell> configuredCells(YDKCllConfig &c)
{
    QList<ConfiguredCell> cells;
    auto add = [&cells](const QString &what, int column, int row, int sheet) {
        cells.append({what, column, row, sheet});
    };
    for (int i = 0; i < c.fillingRuleCount(); ++i)
        add(c.fillingRuleAt(i).name, c.fillingRuleAt(i).column, c.fillingRuleAt(i).row, c.fillingRuleAt(i).sheet);
    for (int i = 0; i < c.constructLogCount(); ++i)
        add(c.constructLogAt(i).name, c.constructLogAt(i).column, c.constructLogAt(i).row, c.constructLogAt(i).sheet);
    for (int i = 0; i < c.inspectionLotUnitCount(); ++i) {
        const auto &u = c.inspectionLotUnitAt(i);
        add(u.name, u.column, u.row, u.sheet);
    }
    // One lot item names four separate cells on the same sheet, so it adds four entries, each of
    // which must exist in the workbook.
    for (int i = 0; i < c.inspectionLotItemCount(); ++i) {
        const auto &s = c.inspectionLotItemAt(i);
        add(QStringLiteral("minimum"), s.minimumColumn, s.minimumRow, s.sheet);
        add(QStringLiteral("actual"), s.actualColumn, s.actualRow, s.sheet);
        add(QStringLiteral("record"), s.recordColumn, s.recordRow, s.sheet);
        add(QStringLiteral("result"), s.resultColumn, s.resultRow, s.sheet);
    }
    for (int i = 0; i < c.inspectionResultCount(); ++i)
        add(c.inspectionResultAt(i).name, c.inspectionResultAt(i).column, c.inspectionResultAt(i).row,
            c.inspectionResultAt(i).sheet);
    for (int i = 0; i < c.jypSummaryCount(); ++i) {
        const auto &s = c.jypSummaryAt(i);
        add(QStringLiteral("fxname"), s.firstColumn, s.firstRow, s.firstSheet);
        add(QStringLiteral("fbname"), s.secondColumn, s.secondRow, s.secondSheet);
    }
    for (int i = 0; i < c.fxSummaryCount(); ++i) {
        const auto &s = c.fxSummaryAt(i);
        add(QStringLiteral("result"), s.firstColumn, s.firstRow, s.firstSheet);
        add(QStringLiteral("conclusion"), s.secondColumn, s.secondRow, s.secondSheet);
    }
    for (int i = 0; i < c.jypSummaryCellCount(); ++i)
        add(c.jypSummaryCellAt(i).name, c.jypSummaryCellAt(i).column, c.jypSummaryCellAt(i).row,
            c.jypSummaryCellAt(i).sheet);
    for (int i = 0; i < c.fxSummaryCellCount(); ++i)
        add(c.fxSummaryCellAt(i).name, c.fxSummaryCellAt(i).column, c.fxSummaryCellAt(i).row,
            c.fxSummaryCellAt(i).sheet);
    // The first two positions are listed on sheet 0 and only the third uses the sheet stored in
    // the form, so moving the first two to another sheet in a template would need a change here as
    // well.
    for (int i = 0; i < c.requestFormCount(); ++i) {
        const auto &f = c.requestFormAt(i);
        add(QStringLiteral("jyp-fxname"), f.jypFxnameColumn, f.jypFxnameRow, 0);
        add(QStringLiteral("jyp-table-fxname"), f.jypTableFxnameColumn, f.jypTableFxnameRow, 0);
        add(QStringLiteral("jyp-fx-jyp"), f.jypFxJypColumn, f.jypFxJypRow, f.sheet);
    }
    for (int i = 0; i < c.requestFillingCount(); ++i)
        add(c.requestFillingAt(i).name, c.requestFillingAt(i).column, c.requestFillingAt(i).row,
            c.requestFillingAt(i).sheet);
    for (int i = 0; i < c.dateCellCount(); ++i)
        add(c.dateCellAt(i).name, c.dateCellAt(i).column, c.dateCellAt(i).row, c.dateCellAt(i).sheet);
    for (int i = 0; i < c.serialNumberCount(); ++i)
        add(c.serialNumberAt(i).name, c.serialNumberAt(i).column, c.serialNumberAt(i).row, c.serialNumberAt(i).sheet);
    for (int i = 0; i < c.generalFillingCount(); ++i) {
        const auto &g = c.generalFillingAt(i);
        add(QStringLiteral("index"), g.indexColumn, g.indexRow, 0);
        add(QStringLiteral("content"), g.contentColumn, g.contentRow, 0);
        add(QStringLiteral("creator"), g.creatorColumn, g.creatorRow, 0);
        add(QStringLiteral("createDate"), g.createDateColumn, g.createDateRow, 0);
        add(QStringLiteral("fileNumber"), g.fileNumberColumn, g.fileNumberRow, 0);
        add(QStringLiteral("memo"), g.memoColumn, g.memoRow, 0);
    }
    // A measured record holds three independent lists, and each entry carries its own sheet, so
    // the cells of one record may lie on different sheets.
    for (int i = 0; i < c.measuredCount(); ++i) {
        const auto &m = c.measuredAt(i);
        for (const auto &s : m.selections)
            add(QStringLiteral("selection"), s.column, s.row, s.sheet);
        for (const auto &f : m.formulas)
            add(QStringLiteral("formula"), f.column, f.row, f.sheet);
        for (const auto &r : m.randoms)
            add(QStringLiteral("random"), r.column, r.row, r.sheet);
    }
    // A content row of 0 or less counts as not configured, and then none of the tcContent cells
    // are listed. The end positions give only a row and a sheet, so column 1 stands in for the
    // column to have a real cell to check.
    if (c.tcContentCell().row > 0) {
        add(QStringLiteral("tcContentPos"), c.tcContentCell().column, c.tcContentCell().row, 0);
        add(QStringLiteral("tcSummaryPos"), c.tcSummaryCell().column, c.tcSummaryCell().row, 0);
        for (const auto &end : c.tcContentEndRows())
            add(QStringLiteral("tcContentEndPos"), 1, end.row, end.sheet);
    }
    return cells;
}

// The tolerance text as the controller evaluates it: blanks out, variables in, per cent and
// per mille as fractions.
QString prepared(QString data, const QVector<YDKCllConfig::MeasuredValueInfo> &values)
{
    // Blanks go first, so variable names are matched in text without any. With a variable H of
    // 2000, "{H} * 5 ‰" becomes "{H}*5‰", then "2000*5‰", and at last "2000*5/1000.0", which is
    // plain arithmetic for evaluateRangeFormula().
    data.remove(QLatin1Char(' '));
    for (const auto &v : values)
        data.replace(QLatin1Char('{') + v.name + QLatin1Char('}'), QString::number(double(v.data), 'g', 15));
    return data.replace(QStringLiteral("%"), QStringLiteral("/100.0"))
        .replace(QStringLiteral("‰"), QStringLiteral("/1000.0"));
}

// Whether some value with the given decimals (-1: tens) lies inside the interval text.
bool admitsValue(const QString &interval, int digits)
{
    // The shortest interval text is five characters, such as "[1,2]". Anything shorter, including
    // an empty result, has no two ends to read and admits nothing.
    if (interval.size() < 5)
        return false;
    const bool lowIn = interval.startsWith(QLatin1Char('['));
    const bool highIn = interval.endsWith(QLatin1Char(']'));
    const QStringList ends = interval.mid(1, interval.size() - 2).split(QLatin1Char(','));
    const double low = ends.value(0).toDouble(), high = ends.value(1).toDouble();
    // The step is the distance between neighbouring values with that many decimals: digits 2 gives
    // 0.01, digits 0 gives 1 and digits -1 gives 10.
    const double step = std::pow(10.0, -digits);
    // Finds the smallest multiple of the step that is not below the lower end; if that fails the
    // upper end, every larger one does too. The 1e-9 keeps a quotient that rounding left just
    // above a whole number from being pushed up a full step. For "[12,18]" with digits -1, 12/10
    // rounds up to 2, so v is 20 and the interval admits no value.
    double v = std::ceil(low / step - 1e-9) * step;
    // An open lower end excludes the end itself, so a candidate that sits on it moves one step up.
    // For "(2,3)" with digits 0, v goes from 2 to 3, which the open upper end then rejects;
    // "(2,3]" accepts it.
    if (!lowIn && std::abs(v - low) < step * 1e-6)
        v += step;
    // The margin is a millionth of a step, so rounding noise neither drops a value that equals a
    // closed end nor lets in one that equals an open end.
    return highIn ? v <= high + step * 1e-6 : v < high - step * 1e-6;
}

// A template's workbook and configuration, parsed from the same file. The configuration is built
// with a pointer to the fixture's project, so these objects are kept local to a test and are gone
// before cleanupTestCase() resets the project.
struct LoadedTemplate
{
    QString id, name;
    CellWorkbook book;
    std::unique_ptr<YDKCllConfig> config;
};

} // namespace

// Qt Test finds the private slots by name: initTestCase() runs before the tests and
// cleanupTestCase() after them, and a slot ending in _data supplies the rows for the slot it is
// named after. Renaming one of a pair without the other breaks that link.
class tst_TemplateLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void generatorReproducesTheLibrary();
    void benchmarkTable();
    void templates_data();
    void templates();
    void coverage_data();
    void coverage();

    void rootAndProject();
    void downloadsAndRelations();
    void noTemplateMakesAnEmptyOriginalRecord();
    void demoValues();

private:
    std::unique_ptr<LoadedTemplate> load(const QJsonObject &entry);

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
    // Maps a rule's description to whether some template configures it. It is filled by
    // coverage_data() and only read by coverage(), with the row's text as the key, so the two must
    // use the same strings.
    QMap<QString, bool> m_covered;
};

void tst_TemplateLibrary::initTestCase()
{
    // The double is started before its base URL is read, and the URL goes into the environment
    // before the first client call in this function, so that the client can reach the double.
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    m_store = std::make_unique<DocumentStore>();
    QString error;
    // The store is filled before it is attached to the document service, so the library is already
    // there when the requests below arrive. The same user name appears again in rootAndProject().
    QVERIFY2(demolibrary::install(*m_store, kUser, demolibrary::defaultFolder(), &error), qPrintable(error));
    m_store->install(m_double.document());
    CellControl::registerControl();

    // The demo project as the program holds it: details and contacts read through the client.
    YDKProjectInfo info;
    // These two numbers must stay in step with the demo library: rootAndProject() checks that
    // region 31 and discipline 0 translate to the province and discipline it declares.
    info.location = 31;
    info.hy = 0;
    info.proId = demolibrary::projectId();
    m_project = std::make_unique<YDKProject>(info);
    YDKServerManager *client = YDKServerManager::instance();
    m_project->projectData()->setProjectDetails(client->getProjDetails(info.proId));
    m_project->projectData()->setContacts(client->getContactList(info.proId));
    QVERIFY(m_project->projectData()->contacts());
}

// Tears down in reverse order of setup: the project, whose details and contacts came from the
// client, goes before the two shared instances are released.
void tst_TemplateLibrary::cleanupTestCase()
{
    m_project.reset();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// Two runs are compared with each other as well as with the committed files. This tells a
// generator whose output varies between runs apart from committed files that are merely out of
// date, which a new run of the script cures.
void tst_TemplateLibrary::generatorReproducesTheLibrary()
{
    QTemporaryDir first, second;
    QString error;
    QVERIFY2(writeTemplateLibrary(first.path(), &error), qPrintable(error));
    QVERIFY2(writeTemplateLibrary(second.path(), &error), qPrintable(error));
    const QStringList written = QDir(first.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written.size(), 10); // nine templates and the index
    // The README lies in the same folder but is not generated, so it is taken out before the lists
    // are compared. Comparing whole sorted name lists catches a stale committed file as well as a
    // missing one.
    QStringList committed = QDir(kDir).entryList(QDir::Files, QDir::Name);
    committed.removeOne(QStringLiteral("README.md"));
    QCOMPARE(committed, written);
    for (const QString &name : written) {
        const QByteArray bytes = fileBytes(first.filePath(name));
        QVERIFY2(bytes == fileBytes(second.filePath(name)), qPrintable(name + QStringLiteral(" differs between runs")));
        QVERIFY2(bytes == fileBytes(kDir + QLatin1Char('/') + name),
            qPrintable(name + QStringLiteral(" differs from the committed file: run scripts/make-templates")));
    }
}

// Reads the written table back, so the sheet count is taken from the loaded workbook and not from
// the writer's return value. The last two calls fix the failing inputs: an unknown template id and
// a sheet count of 0 must both return false.
void tst_TemplateLibrary::benchmarkTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ydk"));
    QString error;
    QVERIFY2(writeBenchmarkTable(QStringLiteral("demo-tpl-01"), 12, path, &error), qPrintable(error));
    QByteArray document, config;
    QVERIFY(readTableFile(path, document, config));
    CellWorkbook book;
    QVERIFY(CellDocument::load(document, &book));
    QCOMPARE(book.sheets.size(), 12);
    QVERIFY(!writeBenchmarkTable(QStringLiteral("no-such-template"), 2, path, &error));
    QVERIFY(!writeBenchmarkTable(QStringLiteral("demo-tpl-01"), 0, path, &error));
}

// Returns null if the file cannot be read, its document does not load or its configuration part is
// empty, so each caller must check the pointer before using it. The conditions run in that order
// because loading needs the bytes that reading supplies.
std::unique_ptr<LoadedTemplate> tst_TemplateLibrary::load(const QJsonObject &entry)
{
    auto t = std::make_unique<LoadedTemplate>();
    t->id = entry.value(QLatin1String("id")).toString();
    t->name = entry.value(QLatin1String("name")).toString();
    QByteArray document, config;
    if (!readTableFile(kDir + QLatin1Char('/') + entry.value(QLatin1String("file")).toString(), document, config)
        || !CellDocument::load(document, &t->book) || config.isEmpty()) {
        return nullptr;
    }
    t->config = std::make_unique<YDKCllConfig>(m_project.get(), config, t->name);
    return t;
}

// Makes one row per index entry, named by its id, so a failure points at the template. The count
// at the end must be raised when a template is added, along with the ten files expected in
// generatorReproducesTheLibrary().
void tst_TemplateLibrary::templates_data()
{
    QTest::addColumn<QJsonObject>("entry");
    for (const QJsonValue &entry : indexEntries())
        QTest::newRow(qPrintable(entry[QLatin1String("id")].toString())) << entry.toObject();
    QCOMPARE(indexEntries().size(), 9);
}

void tst_TemplateLibrary::templates()
{
    QFETCH(QJsonObject, entry);
    const auto t = load(entry);
    QVERIFY(t);

    // The control reads it as it comes from the service.
    QByteArray document, config;
    // load() keeps only the parsed workbook, so the file is read again to get the raw document
    // bytes that the control takes.
    QVERIFY(readTableFile(kDir + QLatin1Char('/') + entry.value(QLatin1String("file")).toString(), document, config));
    QAxWidget control(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(control.dynamicCall("ReadFromBuffer(QVariant)", document).toInt(), 1);
    QVERIFY(control.dynamicCall("GetTotalSheets()").toInt() >= 1);

    YDKCllConfig &c = *t->config;
    for (const ConfiguredCell &cell : configuredCells(c)) {
        const QString where
            = QStringLiteral("%1 at (%2, %3, %4)").arg(cell.what).arg(cell.column).arg(cell.row).arg(cell.sheet);
        // The sheet range must be checked first: on failure the macro leaves the test, so the at()
        // call on the next line never gets an index outside the list.
        QVERIFY2(cell.sheet >= 0 && cell.sheet < t->book.sheets.size(), qPrintable(where));
        QVERIFY2(t->book.sheets.at(cell.sheet).isCell(cell.column, cell.row), qPrintable(where));
    }
    for (int i = 0; i < c.fillingRuleCount(); ++i)
        QVERIFY2(!c.fillingRuleAt(i).dropList.isEmpty(), qPrintable(c.fillingRuleAt(i).name + " has no candidates"));

    // Checks that a cell which is to receive a value is neither part of a merge nor computed by a
    // formula. The macros return from the lambda, not from the test, so one bad cell is recorded
    // as a failure and the loops go on to the next. The sheet index needs no check, as the loop
    // over configuredCells() has already passed for these cells.
    auto single = [&t](int column, int row, int sheet, const char *what) {
        const QString where = QStringLiteral("%1 at (%2, %3)").arg(QLatin1String(what)).arg(column).arg(row);
        QVERIFY2(t->book.sheets.at(sheet).mergeAt(column, row) < 0, qPrintable(where + " is merged"));
        QVERIFY2(t->book.sheets.at(sheet).cell(column, row).formula.isEmpty(), qPrintable(where + " holds a formula"));
    };
    for (int i = 0; i < c.measuredCount(); ++i) {
        const auto &m = c.measuredAt(i);
        for (const auto &f : m.formulas) {
            // Follows a tolerance from its text to its use: the variables are filled in, the
            // formula becomes an interval, and that interval must contain at least one value with
            // the configured decimals. Without the last check a template could ask for a number
            // that cannot exist, such as a whole number in "(2,3)".
            const QString interval = evaluateRangeFormula(prepared(f.data, m.values));
            QVERIFY2(!interval.isEmpty(), qPrintable(f.data));
            QVERIFY2(f.digits >= -1 && f.digits <= 3, qPrintable(f.data));
            QVERIFY2(admitsValue(interval, f.digits), qPrintable(interval + QStringLiteral(" at %1").arg(f.digits)));
        }
        for (const auto &r : m.randoms)
            single(r.column, r.row, r.sheet, "random cell");
        for (const auto &s : m.selections)
            QCOMPARE(t->book.sheets.at(s.sheet).cell(s.column, s.row).type, 4);
    }
    for (int i = 0; i < c.inspectionLotItemCount(); ++i) {
        const auto &s = c.inspectionLotItemAt(i);
        single(s.minimumColumn, s.minimumRow, s.sheet, "minimum");
        single(s.actualColumn, s.actualRow, s.sheet, "actual");
        // The options come as one text with a line for each choice. Empty lines are skipped, so a
        // trailing line break does not count towards the minimum of four.
        const QStringList options = conclusionOptions(s.recordValue).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(options.size() >= 4, qPrintable(QStringLiteral("record options %1").arg(s.recordValue)));
        QVERIFY(!conclusionOptions(s.resultValue).isEmpty());
    }
}

// Does the real work of the coverage test: it loads every template once, gathers what they
// configure, and turns each required rule into a row. A template that fails to load ends the
// function before any row is made.
void tst_TemplateLibrary::coverage_data()
{
    // Everything the controller handles, as the templates together configure it.
    QMap<QString, bool> &f = m_covered;
    // These sets collect values across all templates and become flags only after the loop, since a
    // requirement such as five different units can be met by several templates together.
    QSet<int> numberTypes, ruleTypes, lineKinds, digits;
    QSet<QString> logNames, roleUnits;
    for (const QJsonValue &entry : indexEntries()) {
        const auto t = load(entry.toObject());
        QVERIFY(t);
        YDKCllConfig &c = *t->config;
        const QString xml = QString::fromUtf8(fileBytes(kDir + QStringLiteral("/index.json")));
        // Indexing the map creates the entry as false when it is new, and |= keeps it true once
        // one template has set it. A rule that no template configures therefore still gets a row,
        // and that row fails.
        f["date"] |= c.dateCellCount() > 0;
        for (int i = 0; i < c.requestFillingCount(); ++i)
            numberTypes << c.requestFillingAt(i).number;
        f["byd-filling"] |= c.requestFormCount() > 0;
        f["SerialNum"] |= c.serialNumberCount() > 0;
        for (int i = 0; i < c.fillingRuleCount(); ++i) {
            const QString key = c.fillingRuleAt(i).name;
            // Cuts trailing digits so that numbered keys can be told from plain ones. A key like
            // "design-company2" gives "design-company", which marks a unit key with digits because
            // the two differ; "design-company" itself is left unchanged and counts as the plain
            // form.
            const QString bare = QString(key).remove(QRegularExpression(QStringLiteral("\\d+$")));
            const bool unit = bare.endsWith(QLatin1String("-company"));
            f["fillingRule project keys"]
                |= key.startsWith(QLatin1String("project-")) && !bare.endsWith("manager") && !bare.endsWith("director");
            f["fillingRule unit key"] |= unit && bare == key;
            f["fillingRule unit key with digits"] |= unit && bare != key;
            f["fillingRule construction-site"] |= key == QLatin1String("construction-site");
            // What remains after these exclusions is taken as a role within a unit, and the text
            // before the first "-" or "_" names the unit. "design-manager2" adds "design", and so
            // does "design-manager", so several roles of one unit count once.
            if (!unit && key.contains(QLatin1String("-")) && !key.startsWith(QLatin1String("project-"))
                && key != QLatin1String("construction-site") && !key.contains(QLatin1String("type"))
                && !key.contains(QLatin1String("area")) && !key.contains(QLatin1String("permit")))
                roleUnits << bare.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
        }
        for (int i = 0; i < c.measuredCount(); ++i) {
            const auto &m = c.measuredAt(i);
            // Selections decide the kind: formulas without selections make a row record, while a
            // record with a selection is a group record whether or not it has formulas. One with
            // neither sets neither flag.
            f["measured row record"] |= m.selections.isEmpty() && !m.formulas.isEmpty();
            f["measured group record"] |= !m.selections.isEmpty();
            f["measured variable"] |= !m.values.isEmpty();
            for (const auto &formula : m.formulas) {
                digits << formula.digits;
                f["measured pass rate below 100"] |= formula.passRate < 100;
            }
        }
        f["inspectionlot capacity unit"] |= c.inspectionLotUnitCount() > 0 && !c.inspectionLotUnitAt(0).value.isEmpty();
        for (int i = 0; i < c.inspectionLotItemCount(); ++i) {
            ruleTypes << c.inspectionLotItemAt(i).minimumType;
            f["inspectionlot record and result cells"]
                |= c.inspectionLotItemAt(i).recordColumn > 0 && c.inspectionLotItemAt(i).resultColumn > 0;
        }
        for (int i = 0; i < c.samplingRecordCount(); ++i)
            lineKinds << c.samplingRecordAt(i).orignalMode;
        for (int i = 0; i < c.inspectionResultCount(); ++i) {
            f["inspectionlot construction result"]
                |= c.inspectionResultAt(i).name == QLatin1String("constructtion-result");
            f["inspectionlot supervisor result"] |= c.inspectionResultAt(i).name == QLatin1String("supervisor-result");
        }
        f["jyp-summary"] |= c.jypSummaryCount() > 0;
        f["jyp-summary-filling"] |= c.jypSummaryCellCount() > 0;
        f["fx-summary"] |= c.fxSummaryCount() > 0;
        f["fx-summary-filling"] |= c.fxSummaryCellCount() > 0;
        f["zlglGeneralFilling"] |= c.generalFillingCount() > 0;
        f["tcContent"] |= c.tcContentCell().row > 0 && !c.tcContentEndRows().isEmpty();
        for (int i = 0; i < c.constructLogCount(); ++i)
            logNames << c.constructLogAt(i).name;
        Q_UNUSED(xml)
    }
    f["number type 0"] = numberTypes.contains(0);
    f["number type 1"] = numberTypes.contains(1);
    f["fillingRule role keys of several units"] = roleUnits.size() >= 5;
    // Covers the same range of -1 to 3 that templates() accepts for a formula, with a row for each
    // number, so widening one range calls for widening the other.
    for (int d = -1; d <= 3; ++d)
        f[QStringLiteral("measured digits %1").arg(d)] = digits.contains(d);
    // Only the listed types are required. Any other type that a template uses is collected in the
    // set but gets no row.
    for (int type : {0, 2, 3, 4})
        f[QStringLiteral("inspectionlot rule type %1").arg(type)] = ruleTypes.contains(type);
    // The lot table's rows are lines of kinds 0 and 1; kinds 2 (a grid of headed columns) and 3
    // (formwork strength) fit none of them and would make garbled record lines, so their
    // fixtures stay with the record tests.
    for (int kind = 0; kind <= 1; ++kind)
        f[QStringLiteral("original-record line kind %1").arg(kind)] = lineKinds.contains(kind);
    const char *const logRecords[] = {"ConstructLogDate", "DaysOfTheWeek", "DayWeather", "NightWeather", "DayWindPower",
        "DayWindDirection", "NightWindPower", "NightWindDirection", "MaxTemperature", "MinTemperature",
        "AverageTemperature", "Clock2Temperature", "Clock8Temperature", "Clock14Temperature", "Clock20Temperature"};
    // Gives each record name its own row, so a failure tells which one is missing. The names are
    // compared exactly, including case.
    for (const char *name : logRecords)
        f[QStringLiteral("ConstructLog ") + QLatin1String(name)] = logNames.contains(QLatin1String(name));

    QTest::addColumn<QString>("rule");
    for (auto it = f.cbegin(); it != f.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// An unknown key reads as false from value(), so a row whose text does not match the map fails
// instead of passing.
void tst_TemplateLibrary::coverage()
{
    QFETCH(QString, rule);
    QVERIFY2(m_covered.value(rule), qPrintable(rule + QStringLiteral(": no template configures it")));
}

void tst_TemplateLibrary::rootAndProject()
{
    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(regionName(31), demolibrary::province());
    QCOMPARE(disciplineName(0), demolibrary::discipline());
    // The smart pointer takes ownership of the list that the client returns and frees it at the
    // end of the test.
    std::unique_ptr<YDKProjectRootList> roots(client->getProjRoot(demolibrary::province(), demolibrary::discipline()));
    QVERIFY(roots);
    QCOMPARE(roots->count(), 1);
    QCOMPARE(roots->at(0)->model_tree_id, demolibrary::rootId());

    YDKProjectInfo info;
    info.hy = 0;
    info.location = 31;
    info.userId = kUser;
    info.proName = QStringLiteral("新建演示工程#1");
    QList<YDKDirectoryTreeNodeInfo> nodes;
    // The client fills the node list through the reference and returns a text that must not be
    // empty; the rest of the test examines only those nodes.
    QVERIFY(!client->createProject(info, nodes, demolibrary::rootId()).isEmpty());
    QSet<QString> templateIds;
    QStringList tags;
    for (const YDKDirectoryTreeNodeInfo &node : nodes) {
        // Nodes without a template id are left out of the set. As it is a set, a template that
        // appears at several places in the tree counts once.
        if (!node.modelId.isEmpty())
            templateIds << node.modelId;
        if (!node.searchTag.isEmpty())
            tags << node.searchTag;
    }
    QSet<QString> expected;
    for (const QJsonValue &entry : indexEntries())
        expected << entry[QLatin1String("id")].toString();
    // Equality works both ways: a template that no node uses fails, and so does a node that refers
    // to an id outside the index.
    QCOMPARE(templateIds, expected);
    for (const char *tag :
        {"SGCL", "JYP_GB", "B", "F", "G", "ZLGLTYML", "xLogTable", "xDisclosur", "originalRecordTable"})
        QVERIFY2(tags.contains(QLatin1String(tag)), tag);
    // The project's top-level node names the national standard: the disclosure and the project
    // works read the divisions only then.
    QVERIFY(std::any_of(nodes.cbegin(), nodes.cend(), [](const YDKDirectoryTreeNodeInfo &n) {
        // A node counts as top-level if its parent id is either empty or "0", so both ways of
        // writing it are accepted.
        return (n.parentId.isEmpty() || n.parentId == QLatin1String("0"))
            && n.nodeName.contains(QLatin1String("GB50300-2013"));
    }));
    // The national-standard folder holds the inspection-lot folder the works dialog looks for.
    const auto standard = std::find_if(nodes.cbegin(), nodes.cend(),
        [](const YDKDirectoryTreeNodeInfo &n) { return n.searchTag == QLatin1String("JYP_GB"); });
    // This check must stay ahead of the next statement, which reads the tree id through the
    // iterator and may not do so at the end of the list.
    QVERIFY(standard != nodes.cend());
    QVERIFY(std::any_of(nodes.cbegin(), nodes.cend(), [&](const YDKDirectoryTreeNodeInfo &n) {
        return n.parentId == standard->treeId && n.nodeName == QStringLiteral("检验批质量验收记录");
    }));
}

void tst_TemplateLibrary::downloadsAndRelations()
{
    YDKServerManager *client = YDKServerManager::instance();
    QTemporaryDir dir;
    for (const QJsonValue &value : indexEntries()) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QLatin1String("id")).toString();
        const QString path = dir.filePath(id + QStringLiteral(".ydk"));
        QCOMPARE(client->downloadTemplate(id, path), 1);
        // Compares the download byte for byte with the committed file, so any change on the way
        // through the store or the client shows up, even one that would still load.
        QVERIFY2(fileBytes(path) == fileBytes(kDir + QLatin1Char('/') + entry.value(QLatin1String("file")).toString()),
            qPrintable(id));
        QStringList user, close;
        for (const QJsonValue &r : entry.value(QLatin1String("userRelations")).toArray())
            user << r.toString();
        for (const QJsonValue &r : entry.value(QLatin1String("closeRelations")).toArray())
            close << r.toString();
        // The related template ids are the keys of the returned maps. Both sides are sorted before
        // comparing, so the order in the index does not matter, but an id listed twice there would
        // fail because the client's side holds each key once.
        QStringList gotUser = client->getTemplateRelations(id).uniqueKeys();
        QStringList gotClose = client->getTemplateCloseRelations(id).uniqueKeys();
        user.sort();
        close.sort();
        QCOMPARE(gotUser, user);
        QCOMPARE(gotClose, close);
    }
}

// A table made with another one is a copy of its template, filled only with the project's values:
// the original record's template would stay an empty form in the tree. The "原始记录" command
// builds the filled record from the lot table instead.
void tst_TemplateLibrary::noTemplateMakesAnEmptyOriginalRecord()
{
    QString record;
    for (const QJsonValue &value : indexEntries()) {
        if (value[QLatin1String("searchTag")].toString() == QLatin1String("originalRecordTable"))
            record = value[QLatin1String("id")].toString();
    }
    // Fixes the id before it is searched for. If no entry had the tag, the text would stay empty
    // and the loop below would look for nothing meaningful.
    QCOMPARE(record, QStringLiteral("demo-tpl-02"));
    for (const QJsonValue &value : indexEntries()) {
        const QString id = value[QLatin1String("id")].toString();
        QVERIFY2(!YDKServerManager::instance()->getTemplateRelations(id).contains(record), qPrintable(id));
    }
    // The inspection lot still brings its request form.
    QCOMPARE(YDKServerManager::instance()->getTemplateRelations(QStringLiteral("demo-tpl-01")).uniqueKeys(),
        QStringList {QStringLiteral("demo-tpl-05")});
}

// Fixes how many units and contacts the demo project supplies. The construction side has two
// companies with a matching number of tags, while the other units have exactly one each; contacts
// and floor positions are lower limits, so more may be added.
void tst_TemplateLibrary::demoValues()
{
    const YDKProjectDetails details = YDKServerManager::instance()->getProjDetails(demolibrary::projectId());
    QVERIFY(!details.isEmpty);
    QCOMPARE(details.constructionCompany.size(), 2);
    QCOMPARE(details.constructionCompanyTag.size(), 2);
    for (const QStringList *units :
        {&details.subContractorCompany, &details.buildingCompany, &details.designCompany, &details.supervisorCompany,
            &details.surveyCompany, &details.experimentCompany, &details.qualitySupervisionCompany})
        QCOMPARE(units->size(), 1);
    const YDKContactListPtr contacts = YDKServerManager::instance()->getContactList(demolibrary::projectId());
    QVERIFY(contacts);
    QVERIFY(contacts->count() >= 19);
    QVERIFY(YDKServerManager::instance()->getPosition(demolibrary::projectId(), QStringLiteral("floor"))->size() >= 3);
}

// In a build with Qt Widgets this main function creates a QApplication, which the QAxWidget in
// templates() needs. The moc output is included after it because the test class is declared in
// this source file and not in a header.
QTEST_MAIN(tst_TemplateLibrary)
#include "tst_templatelibrary.moc"
