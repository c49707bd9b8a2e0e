/*
 * Copies the checked rows of the ledger model into a table control, at the cells named by the
 * table file's own configuration. create stores the file path and picks the filling by kind; both
 * fillings load the configuration from that path, so the path has to be set before they run. They
 * walk checkedRows, read the texts through shown and write through writeCell. The counter k is an
 * entry's place among the checked rows, not its row in the ledger.
 */
#include "YDKTestAccountContextCreator.h"

#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKProject.h"
#include "YDKTableFile.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountNames.h"
#include "YDKUtils.h"

#include <QDate>

#include <memory>

using namespace testaccount;

namespace {

// The configuration of the table file; an unreadable file gives an empty one, in which every
// line and cell lookup fails with "下标错误".
std::unique_ptr<YDKCllConfig> configurationOf(const QString &path, YDKProject *project)
{
    QByteArray document;
    QByteArray configuration;
    readTableFile(path, document, configuration);
    return std::make_unique<YDKCllConfig>(project, configuration, QString());
}

} // namespace

YDKTestAccountContextCreator::YDKTestAccountContextCreator(
    YDKProject *project, const QString &material, const QString &kind, YDKTestAccountModel *model)
    : m_model(model)
    , m_material(material)
    , m_kind(kind)
    , m_project(project)
{
}

void YDKTestAccountContextCreator::registerMetaType()
{
    qRegisterMetaType<YDKTestAccountContextCreator *>("YDKTestAccountContextCreator *");
    qRegisterMetaType<YDKContextCreator *>();
    // Qt accepts one converter per pair of types, and this runs for each table request, so a
    // repeated registration is skipped.
    if (!QMetaType::hasRegisteredConverterFunction<YDKTestAccountContextCreator *, YDKContextCreator *>())
        QMetaType::registerConverter<YDKTestAccountContextCreator *, YDKContextCreator *>();
}

void YDKTestAccountContextCreator::create(const QString &filePath, QAxWidget *control)
{
    m_filePath = filePath;
    if (m_kind == kSummary)
        fillSummary(control);
    else if (m_kind == kAssessment)
        fillAssessment(control);
}

QList<int> YDKTestAccountContextCreator::checkedRows() const
{
    QList<int> rows;
    // Row 0 is the title row and is passed over. A model already deleted gives an empty list.
    for (int row = 1; m_model && row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row, Check), Selected).toInt() == 1)
            rows << row;
    }
    return rows;
}

// Reads the display role, so the table gets the text the ledger shows and not the raw value. The
// model must still exist; the callers test that first.
QString YDKTestAccountContextCreator::shown(int row, int column) const
{
    return m_model->data(m_model->index(row, column)).toString();
}

void YDKTestAccountContextCreator::writeCell(QAxWidget *control, int row, int column, const QString &text)
{
    // The control expects the column before the row, the reverse of this method's parameters.
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    control->dynamicCall("SetCellString(int,int,int,QString)", column, row, sheet, text);
}

void YDKTestAccountContextCreator::fillSummary(QAxWidget *control)
{
    if (!control || !m_model)
        return;
    const std::unique_ptr<YDKCllConfig> config = configurationOf(m_filePath, m_project);
    int k = 0;
    for (int row : checkedRows()) {
        const YDKCllConfig::CountDisRowInfo line = config->countDisRowAt(k);
        const QPair<int, QString> fields[] = {
            {line.startDateColumn, chineseDate(shown(row, MakeDate))},
            {line.testPiceNumberColumn, shown(row, SpecimenNo)},
            {line.reachStrangColumn, shown(row, StrengthValue)},
            {line.actPressStrangColumn, shown(row, ActualStrength)},
            {line.docNumberColumn, shown(row, ReportNo)},
            {line.stayArrayColumn, shown(row, Groups)},
            {line.ageDaysColumn, shown(row, Age)},
            {line.constructSitColumn, shown(row, Part)},
            {line.maintainWayColumn, shown(row, Curing)},
            {line.designStrangColumn, shown(row, DesignStrength)},
            {line.indexColumn, QString::number(k + 1)},
        };
        for (const auto &field : fields) {
            // -1: the line has no cell for the field.
            if (field.first >= 0)
                writeCell(control, line.row, field.first, field.second);
        }
        ++k;
    }
}

void YDKTestAccountContextCreator::fillAssessment(QAxWidget *control)
{
    if (!control || !m_model)
        return;
    const std::unique_ptr<YDKCllConfig> config = configurationOf(m_filePath, m_project);
    const YDKCllConfig::CountDisLayout layout = config->countDisLayout();
    QString curing;
    QString strength;
    QDate earliest;
    QDate latest;
    int k = 0;
    for (int row : checkedRows()) {
        // Overwritten on each pass, so the last checked row decides. The assessment command
        // requires its entries to share both values, which makes any of them as good as another.
        curing = shown(row, Curing);
        strength = shown(row, DesignStrength);
        const YDKCllConfig::CellPos cell = config->actPressStrangCellAt(k);
        // A making date that does not read takes no part in the range.
        const QDate made = QDate::fromString(shown(row, MakeDate), QStringLiteral("yyyy-MM-dd"));
        // The first readable date sets both ends, and later ones only widen the range: the 5th,
        // 3rd and 9th of a month give the 3rd and the 9th.
        if (made.isValid()) {
            if (!earliest.isValid() || made < earliest)
                earliest = made;
            if (!latest.isValid() || made > latest)
                latest = made;
        }
        writeCell(control, cell.row, cell.column, shown(row, ActualStrength));
        ++k;
    }
    // These cells are written once, after the loop, because the range is known only then. Without
    // a readable making date both ends stay invalid and their texts are empty.
    const QPair<YDKCllConfig::CellPos, QString> singles[] = {
        {layout.maintainWay, curing},
        {layout.designStrang, strength},
        {layout.startDate, earliest.toString(Qt::TextDate)},
        {layout.endDate, latest.toString(Qt::TextDate)},
    };
    for (const auto &single : singles) {
        // (0, 0): the table names no cell for it.
        if (single.first.row != 0 || single.first.column != 0)
            writeCell(control, single.first.row, single.first.column, single.second);
    }
}
