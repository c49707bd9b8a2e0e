// The cells a user fills, as Tab and Shift+Tab keep to them on every sheet: what the form leaves
// for the user, never a text the form itself holds nor a value the program computes.
#include "QAxWidget.h"
#include "YDKCllWidget.h"

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// A mark of the cell's place above the input mode, which the control keeps through every change
// of the mode, never copies into a new row and never pastes: the form's own text, marked at the
// table's first opening, so that what a user types later into the form's blanks never reads as
// the form's own.
constexpr int kFormTextInput = 8;

bool locked(int input)
{
    return (input & 5) == 5;
}

// The rows of a sheet Tab asks about (first to last) as read: the read reaches down to the
// bottom of every block that starts in them, whose rows decide whether it is a bracket.
struct SheetCells
{
    int rows = 0;
    int cols = 0;
    int first = 1;
    int last = 0;
    int readLast = 0;
    QVector<int> inputs;

    int count() const { return (readLast - first + 1) * cols; }
    int index(int column, int row) const { return (row - first) * cols + column - 1; }
};

// The ruled edges of the cells read; empty when no line rules any cell of the sheet: such a
// sheet is no form, every cell of it takes input.
// known: whether lines rule the sheet anywhere, when that is known already; set when found out.
QVector<int> formLines(QAxWidget *control, int sheet, const SheetCells &cells, std::optional<bool> &known)
{
    auto read = [&](int first, int last) {
        return control->dynamicCall("GetCellEdges(int, int, int, int, int)", 1, first, cells.cols, last, sheet)
            .value<QVector<int>>();
    };
    auto bare = [](const QVector<int> &edges) {
        return std::all_of(edges.cbegin(), edges.cend(), [](int e) { return e == 0; });
    };
    const QVector<int> edges = read(cells.first, cells.readLast);
    if (edges.size() != cells.count())
        return {};
    // Known ruled, or known bare (and so these rows too): no need to look through them.
    if (known)
        return *known ? edges : QVector<int>();
    if (!bare(edges)) {
        known = true;
        return edges;
    }
    // Rows without a line belong to a form all the same when lines rule the sheet elsewhere.
    // Looked for from the rows read outwards, twice the rows each time, so a bare stretch beside
    // its form finds the form's lines at once rather than reading the sheet.
    for (int above = cells.first - 1, below = cells.readLast + 1, step = 64;
         !known && (above >= 1 || below <= cells.rows); step *= 2) {
        for (const bool up : {true, false}) {
            const int first = up ? qMax(1, above - step + 1) : below;
            const int last = up ? above : qMin(cells.rows, below + step - 1);
            if (known || first > last)
                continue;
            const QVector<int> other = read(first, last);
            if (other.size() == (last - first + 1) * cells.cols && !bare(other))
                known = true;
            (up ? above : below) = up ? first - 1 : last + 1;
        }
    }
    if (!known)
        known = false;
    return *known ? edges : QVector<int>();
}

// Which merged block holds each cell read, row by row (an index into blocks, or -1).
struct SheetBlocks
{
    QVector<QRect> blocks;
    QVector<int> owner;

    SheetBlocks(const QVector<QRect> &list, const SheetCells &cells)
        : blocks(list)
        , owner(cells.count(), -1)
    {
        for (int b = 0; b < blocks.size(); ++b) {
            const QRect &block = blocks.at(b);
            for (int r = qMax(cells.first, block.top()); r <= qMin(cells.readLast, block.bottom()); ++r) {
                for (int c = qMax(1, block.left()); c <= qMin(cells.cols, block.right()); ++c)
                    owner[cells.index(c, r)] = b;
            }
        }
    }
    // The block's top-left cell, or the cell itself.
    QPoint topLeft(int col, int row, const SheetCells &cells) const
    {
        const int b = owner.value(cells.index(col, row), -1);
        return b < 0 ? QPoint(col, row) : blocks.at(b).topLeft();
    }
};

} // namespace

QHash<QPair<int, int>, bool> YDKCllWidget::configuredCells(int sheet, int firstRow, int lastRow) const
{
    YDKCllConfig &config = *m_cllConfig;
    QHash<QPair<int, int>, bool> cells;
    auto name = [&](int column, int row, int on, bool typed) {
        if (on != sheet || column < 1 || row < 1 || row < firstRow || row > lastRow)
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
    // A summary's pages are copies of its first, its records a row each from the configured
    // cell down.
    auto nameSummaryRows = [&](int count, YDKCllConfig::CellValueInfo &(YDKCllConfig::*cellAt)(int), bool subItems) {
        for (int i = 0; i < count; ++i) {
            const YDKCllConfig::CellValueInfo &cell = (config.*cellAt)(i);
            for (int r = 0; r < summaryRowsOf(cell.name, subItems); ++r)
                name(cell.column, cell.row + r, sheet, false);
        }
    };
    nameSummaryRows(config.jypSummaryCellCount(), &YDKCllConfig::jypSummaryCellAt, false);
    nameSummaryRows(config.fxSummaryCellCount(), &YDKCllConfig::fxSummaryCellAt, true);
    // A ledger's and a listing's rows name no sheet: every page of the table has them.
    for (int i = 0; i < config.countDisRowCount(); ++i) {
        const YDKCllConfig::CountDisRowInfo &line = config.countDisRowAt(i);
        for (int column : {line.indexColumn, line.constructSitColumn, line.testPiceNumberColumn, line.maintainWayColumn,
                 line.makerDateColumn, line.designStrangColumn, line.ageDaysColumn, line.actPressStrangColumn,
                 line.reachStrangColumn, line.docNumberColumn, line.stayArrayColumn, line.startDateColumn,
                 line.endDateColumn})
            name(column, line.row, sheet, false);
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
        name(row.indexColumn, row.indexRow, sheet, true);
        name(row.contentColumn, row.contentRow, sheet, true);
        name(row.creatorColumn, row.creatorRow, sheet, true);
        name(row.createDateColumn, row.createDateRow, sheet, true);
        name(row.fileNumberColumn, row.fileNumberRow, sheet, true);
        name(row.memoColumn, row.memoRow, sheet, true);
    }
    // A disclosure's pages are copies of its first: each has the summary and content cells.
    name(config.tcSummaryCell().column, config.tcSummaryCell().row, sheet, true);
    name(config.tcContentCell().column, config.tcContentCell().row, sheet, true);
    return cells;
}

void YDKCllWidget::markFormTexts()
{
    if (!m_control || m_cllConfig->formTextsMarked())
        return;
    const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();
    // Marked at an earlier opening, before the configuration noted it: what stands in the form's
    // blanks since is the user's.
    bool markedBefore = false;
    for (int s = 0; s < sheets && !markedBefore; ++s)
        markedBefore = m_control->dynamicCall("CountCellMarks(int, int)", s, kFormTextInput).toInt() > 0;
    // Noted once for the table; without a configuration to note it in, a table is marked again at
    // every opening until one of its texts carries the mark.
    m_cllConfig->markFormTextsDone();
    if (markedBefore)
        return;
    for (int s = 0; s < sheets; ++s) {
        const QHash<QPair<int, int>, bool> named = configuredCells(s);
        QPolygon configured;
        configured.reserve(named.size());
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            configured.append(QPoint(it.key().first, it.key().second));
        m_control->dynamicCall("MarkTextCells(int, int, QVariant)", s, kFormTextInput, QVariant::fromValue(configured));
    }
}

std::optional<QPolygon> YDKCllWidget::userCells(int sheet, int firstRow, int lastRow) const
{
    SheetCells cells;
    cells.rows = m_control->dynamicCall("GetRows(int)", sheet).toInt() - 1;
    cells.cols = m_control->dynamicCall("GetCols(int)", sheet).toInt() - 1;
    cells.first = qMax(1, firstRow);
    cells.last = qMin(cells.rows, lastRow);
    if (cells.cols < 1 || cells.first > cells.last)
        return QPolygon();
    const QVector<QRect> blockList = m_control->dynamicCall("GetMergeRanges(int)", sheet).value<QVector<QRect>>();
    cells.readLast = cells.last;
    for (const QRect &block : blockList) {
        if (block.top() >= cells.first && block.top() <= cells.last)
            cells.readLast = qMax(cells.readLast, qMin(cells.rows, block.bottom()));
    }
    const int count = cells.count();
    cells.inputs
        = m_control
              ->dynamicCall("GetCellInputs(int, int, int, int, int)", 1, cells.first, cells.cols, cells.readLast, sheet)
              .value<QVector<int>>();
    const QVector<int> types
        = m_control
              ->dynamicCall("GetCellTypes(int, int, int, int, int)", 1, cells.first, cells.cols, cells.readLast, sheet)
              .value<QVector<int>>();
    if (cells.inputs.size() != count || types.size() != count)
        return std::nullopt; // a control that cannot say: every cell takes input
    // Rows whose every cell is locked or a check cell hold no stop, form or not: a long locked
    // stretch is passed over without reading its lines or the configuration.
    const int asked = (cells.last - cells.first + 1) * cells.cols;
    bool open = false;
    for (int k = 0; k < asked && !open; ++k)
        open = types.at(k) != 4 && !locked(cells.inputs.at(k));
    if (!open)
        return QPolygon();
    // The form is what its lines rule.
    const qulonglong changes = m_control->dynamicCall("GetChangeCount()").toULongLong();
    std::optional<bool> lined;
    if (m_sheetLined.sheet == sheet && m_sheetLined.changes == changes)
        lined = m_sheetLined.lined;
    const QVector<int> edges = formLines(m_control, sheet, cells, lined);
    if (lined)
        m_sheetLined = {sheet, changes, *lined};
    if (edges.isEmpty())
        return std::nullopt;
    const SheetBlocks blocks(blockList, cells);
    // A configured cell inside a block stands for the block, which Tab meets at its top-left:
    // 1 where the user types its value, 2 where the program computes it, by cell. A block whose
    // top-left is asked about lies within the rows read.
    QVector<qint8> named(count, 0);
    const QHash<QPair<int, int>, bool> configured = configuredCells(sheet, cells.first, cells.readLast);
    for (auto it = configured.cbegin(); it != configured.cend(); ++it) {
        if (it.key().first > cells.cols || it.key().second < cells.first || it.key().second > cells.readLast)
            continue;
        const QPoint at = blocks.topLeft(it.key().first, it.key().second, cells);
        if (at.y() < cells.first || at.y() > cells.last)
            continue;
        qint8 &state = named[cells.index(at.x(), at.y())];
        state = it.value() && state != 2 ? 1 : 2;
    }
    auto formText = [&](int k) { return (cells.inputs.at(k) & kFormTextInput) != 0; };
    // A row with check cells is one of choices: they are ticked, and its blanks hold nothing.
    // Looked at only for rows with a ruled blank: 0 not yet, 1 choices, 2 none.
    QVector<qint8> choices(cells.readLast - cells.first + 1, 0);
    auto choiceRow = [&](int row) {
        qint8 &known = choices[row - cells.first];
        if (known == 0) {
            const auto first = types.cbegin() + cells.index(1, row);
            known = std::find(first, first + cells.cols, 4) != first + cells.cols ? 1 : 2;
        }
        return known == 1;
    };
    // A blank block over several rows beside labels in each of them is the form's bracket.
    auto bracket = [&](int column, int row) {
        const int b = blocks.owner.at(cells.index(column, row));
        if (b < 0 || blocks.blocks.at(b).height() < 2)
            return false;
        const QRect &block = blocks.blocks.at(b);
        for (int r = block.top(); r <= qMin(cells.rows, block.bottom()); ++r) {
            bool label = false;
            for (int c = block.right() + 1; c <= cells.cols && !label; ++c)
                label = formText(cells.index(c, r));
            if (!label)
                return false;
        }
        return true;
    };
    QPolygon stops;
    for (int row = cells.first, k = 0; row <= cells.last; ++row) {
        for (int column = 1; column <= cells.cols; ++column, ++k) {
            // Check cells are ticked, not typed into; Tab meets a block at its top-left only.
            const int b = blocks.owner.at(k);
            if (types.at(k) == 4 || locked(cells.inputs.at(k))
                || (b >= 0 && blocks.blocks.at(b).topLeft() != QPoint(column, row)))
                continue;
            const bool typed = named.at(k) != 0
                ? named.at(k) == 1
                // a blank of the ruled form
                : !formText(k) && (edges.at(k) & (1 | 2)) == (1 | 2) && !choiceRow(row) && !bracket(column, row);
            if (typed)
                stops.append(QPoint(column, row));
        }
    }
    return stops;
}
