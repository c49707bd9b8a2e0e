// The cells a user fills, as Tab and Shift+Tab keep to them on every sheet: what the form leaves
// for the user, never a text the form itself holds nor a value the program computes.
#include "QAxWidget.h"
#include "YDKCllWidget.h"

#include "CellTextStates.h"

#include <QPoint>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// An input mode bit no lock uses ((mode & 5) == 5 locks): the form's own text, marked at the
// table's first opening, so that what a user types later into the form's blanks never reads as
// the form's own.
constexpr int kFormTextInput = 8;

bool locked(int input)
{
    return (input & 5) == 5;
}

struct SheetCells
{
    int rows = 0;
    int cols = 0;
    QVector<int> inputs;
};

// The ruled edges of every cell of the sheet; empty when no line rules any: such a sheet is no
// form, every cell of it takes input.
QVector<int> formLines(QAxWidget *control, int sheet, const SheetCells &cells)
{
    const QVector<int> edges
        = control->dynamicCall("GetCellEdges(int, int, int, int, int)", 1, 1, cells.cols, cells.rows, sheet)
              .value<QVector<int>>();
    if (edges.size() != cells.rows * cells.cols
        || std::all_of(edges.cbegin(), edges.cend(), [](int e) { return e == 0; }))
        return {};
    return edges;
}

SheetCells readInputs(QAxWidget *control, int sheet)
{
    SheetCells cells;
    cells.rows = control->dynamicCall("GetRows(int)", sheet).toInt() - 1;
    cells.cols = control->dynamicCall("GetCols(int)", sheet).toInt() - 1;
    if (cells.rows < 1 || cells.cols < 1)
        return cells;
    cells.inputs = control->dynamicCall("GetCellInputs(int, int, int, int, int)", 1, 1, cells.cols, cells.rows, sheet)
                       .value<QVector<int>>();
    return cells;
}

} // namespace

QHash<QPair<int, int>, bool> YDKCllWidget::configuredCells(int sheet) const
{
    YDKCllConfig &config = *m_cllConfig;
    QHash<QPair<int, int>, bool> cells;
    auto name = [&](int column, int row, int on, bool typed) {
        if (on != sheet || column < 1 || row < 1)
            return;
        // A cell the program computes stays its, whatever else names it.
        auto it = cells.find({column, row});
        if (it == cells.end())
            cells.insert({column, row}, typed);
        else if (!typed)
            *it = false;
    };
    // Every cell of one of the configuration's lists of single cells.
    auto nameAll = [&](int count, auto cellAt, bool typed) {
        for (int i = 0; i < count; ++i) {
            const auto &cell = (config.*cellAt)(i);
            name(cell.column, cell.row, cell.sheet, typed);
        }
    };
    auto nameSummaries = [&](int count, YDKCllConfig::SummaryInfo &(YDKCllConfig::*summaryAt)(int)) {
        for (int i = 0; i < count; ++i) {
            const YDKCllConfig::SummaryInfo &s = (config.*summaryAt)(i);
            name(s.firstColumn, s.firstRow, s.firstSheet, false);
            name(s.secondColumn, s.secondRow, s.secondSheet, false);
        }
    };
    QSet<int> readingRows;
    for (int i = 0; i < config.measuredCount(); ++i) {
        const MeasuredRecord &record = config.measuredAt(i);
        for (const YDKCllConfig::CellInfo &cell : record.randoms) {
            name(cell.column, cell.row, cell.sheet, true);
            if (cell.sheet == sheet)
                readingRows.insert(cell.row);
        }
        for (const YDKCllConfig::CellInfo &cell : record.selections)
            name(cell.column, cell.row, cell.sheet, true);
    }
    nameAll(config.fillingRuleCount(), &YDKCllConfig::fillingRuleAt, true);
    // The weekday follows the log's date.
    for (int i = 0; i < config.constructLogCount(); ++i) {
        const FillingRule &cell = config.constructLogAt(i);
        name(cell.column, cell.row, cell.sheet, cell.name != QLatin1String("DaysOfTheWeek"));
    }
    nameAll(config.inspectionLotUnitCount(), &YDKCllConfig::inspectionLotUnitAt, true);
    // The minimum count follows the capacity, the check record and result the values; so does
    // the inspected count of a row of readings, which the user types only where there are none.
    for (int i = 0; i < config.inspectionLotItemCount(); ++i) {
        const SamplingItem &item = config.inspectionLotItemAt(i);
        name(item.minimumColumn, item.minimumRow, item.sheet, false);
        name(item.actualColumn, item.actualRow, item.sheet, !readingRows.contains(item.actualRow));
        name(item.recordColumn, item.recordRow, item.sheet, false);
        name(item.resultColumn, item.resultRow, item.sheet, false);
    }
    nameAll(config.inspectionResultCount(), &YDKCllConfig::inspectionResultAt, false);
    // What summaries and ledgers take from other tables.
    nameSummaries(config.jypSummaryCount(), &YDKCllConfig::jypSummaryAt);
    nameSummaries(config.fxSummaryCount(), &YDKCllConfig::fxSummaryAt);
    nameAll(config.jypSummaryCellCount(), &YDKCllConfig::jypSummaryCellAt, false);
    nameAll(config.fxSummaryCellCount(), &YDKCllConfig::fxSummaryCellAt, false);
    for (int i = 0; i < config.countDisRowCount(); ++i) {
        const YDKCllConfig::CountDisRowInfo &line = config.countDisRowAt(i);
        for (int column : {line.indexColumn, line.constructSitColumn, line.testPiceNumberColumn, line.maintainWayColumn,
                 line.makerDateColumn, line.designStrangColumn, line.ageDaysColumn, line.actPressStrangColumn,
                 line.reachStrangColumn, line.docNumberColumn, line.stayArrayColumn, line.startDateColumn,
                 line.endDateColumn})
            name(column, line.row, 0, false);
    }
    // A request form's cells from its lot are locked while the lot gives them; released, they
    // are the user's.
    for (int i = 0; i < config.requestFormCount(); ++i) {
        const YDKCllConfig::RequestFormInfo &form = config.requestFormAt(i);
        name(form.jypFxnameColumn, form.jypFxnameRow, form.sheet, true);
        name(form.jypTableFxnameColumn, form.jypTableFxnameRow, form.sheet, true);
        name(form.jypFxJypColumn, form.jypFxJypRow, form.sheet, true);
    }
    nameAll(config.requestFillingCount(), &YDKCllConfig::requestFillingAt, true);
    nameAll(config.dateCellCount(), &YDKCllConfig::dateCellAt, true);
    nameAll(config.serialNumberCount(), &YDKCllConfig::serialNumberAt, true);
    nameAll(config.tableTitleCellCount(), &YDKCllConfig::tableTitleCellAt, true);
    for (int i = 0; i < config.tableTitleCount(); ++i) {
        const YDKCllConfig::YbjcInfo &title = config.tableTitleAt(i);
        name(title.projColumn, title.projRow, title.projSheet, true);
        name(title.siteColumn, title.siteRow, title.projSheet, true);
    }
    for (int i = 0; i < config.generalFillingCount(); ++i) {
        const YDKCllConfig::GeneralFillingInfo &row = config.generalFillingAt(i);
        name(row.indexColumn, row.indexRow, 0, true);
        name(row.contentColumn, row.contentRow, 0, true);
        name(row.creatorColumn, row.creatorRow, 0, true);
        name(row.createDateColumn, row.createDateRow, 0, true);
        name(row.fileNumberColumn, row.fileNumberRow, 0, true);
        name(row.memoColumn, row.memoRow, 0, true);
    }
    // A disclosure's pages are copies of its first: each has the summary and content cells.
    name(config.tcSummaryCell().column, config.tcSummaryCell().row, sheet, true);
    name(config.tcContentCell().column, config.tcContentCell().row, sheet, true);
    return cells;
}

void YDKCllWidget::markFormTexts()
{
    if (!m_control)
        return;
    const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();
    QVector<SheetCells> read;
    for (int s = 0; s < sheets; ++s) {
        read.append(readInputs(m_control, s));
        // Marked at an earlier opening: what stands in the form's blanks since is the user's.
        for (int input : qAsConst(read.last().inputs)) {
            if ((input & kFormTextInput) && !locked(input))
                return;
        }
    }
    for (int s = 0; s < sheets; ++s) {
        const SheetCells &cells = read.at(s);
        const int count = cells.rows * cells.cols;
        if (count == 0 || cells.inputs.size() != count || formLines(m_control, s, cells).isEmpty())
            continue;
        const QVector<int> states
            = m_control->dynamicCall("GetCellTextStates(int, int, int, int, int)", 1, 1, cells.cols, cells.rows, s)
                  .value<QVector<int>>();
        if (states.size() != count)
            continue;
        const QHash<QPair<int, int>, bool> named = configuredCells(s);
        for (int k = 0; k < count; ++k) {
            const int column = k % cells.cols + 1, row = k / cells.cols + 1;
            const int input = cells.inputs.at(k);
            if (!(states.at(k) & CellTextStates::NotEmpty) || locked(input) || named.contains({column, row}))
                continue;
            m_control->dynamicCall("SetCellInput(int, int, int, int)", column, row, s, input | kFormTextInput);
        }
    }
}

std::optional<QVariantList> YDKCllWidget::userCells(int sheet) const
{
    const SheetCells cells = readInputs(m_control, sheet);
    const int count = cells.rows * cells.cols;
    if (count == 0)
        return QVariantList();
    const QVector<int> types
        = m_control->dynamicCall("GetCellTypes(int, int, int, int, int)", 1, 1, cells.cols, cells.rows, sheet)
              .value<QVector<int>>();
    if (cells.inputs.size() != count || types.size() != count)
        return std::nullopt; // a control that cannot say: every cell takes input
    // The form is what its lines rule.
    const QVector<int> edges = formLines(m_control, sheet, cells);
    if (edges.isEmpty())
        return std::nullopt;
    const QHash<QPair<int, int>, bool> named = configuredCells(sheet);
    QVariantList stops;
    for (int k = 0; k < count; ++k) {
        const int column = k % cells.cols + 1, row = k / cells.cols + 1;
        const int input = cells.inputs.at(k);
        // Check cells are ticked, not typed into.
        if (types.at(k) == 4 || locked(input))
            continue;
        const auto it = named.constFind({column, row});
        const bool typed = it != named.cend()
            ? it.value()
            : !(input & kFormTextInput) && (edges.at(k) & (1 | 2)) == (1 | 2); // a blank of the ruled form
        if (typed)
            stops.append(QPoint(column, row));
    }
    return stops;
}
