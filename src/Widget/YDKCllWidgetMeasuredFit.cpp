// Fitting the random cells of a measured item after a fill: each cell's font to its column (in
// half points, lowered to no less than 6, raised to no more than 10), one size per row, columns
// widened where a text does not fit at 6, and such sheets fitted to the printable width. Each
// cell is measured alone in its column: its item's other cells and the column's other texts are
// empty meanwhile and written back afterwards.
#include "YDKCllFitFonts.h"
#include "YDKCllWidget.h"
#include "YDKSpreadsheetFit.h"

#include "QAxWidget.h"

#include <QHash>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>

namespace {

using Cell = YDKCllConfig::CellInfo;
using ColumnKey = QPair<int, int>; // column, sheet
using RowKey = QPair<int, int>; // row, sheet

ColumnKey columnOf(const Cell &cell)
{
    return qMakePair(cell.column, cell.sheet);
}

RowKey rowOf(const Cell &cell)
{
    return qMakePair(cell.row, cell.sheet);
}

} // namespace

// The working state of one fitting run. Random cells are addressed by their index in the record;
// a column's cells are the record indexes of its cells, in record order.
struct YDKCllWidget::MeasuredFitMaps
{
    struct Column
    {
        ColumnKey key;
        QVector<int> cells;
        // Rows of this column's cells now blank; a cell listed twice shares its row's state.
        QVarLengthArray<int, 16> blankRows;
        bool measured = false;
        // The column's other texts (labels of other rows), empty while its cells are measured:
        // the control measures a whole column, and a label wider than the column would shrink
        // every value below it to the floor although each fits at its own size.
        QVector<QPair<int, QString>> others;
    };
    QVector<Column> columns;
    QVector<int> columnOfCell;
    QVector<double> startSizes;
    QVector<QString> texts;
    QMap<ColumnKey, int> columnNeeds;
    QMap<RowKey, double> fittedSizes;
};

void YDKCllWidget::fitMeasuredItem(MeasuredRecord record)
{
    MeasuredFitMaps maps;
    collectMeasuredCells(record, maps);
    fitMeasuredColumns(record, maps);

    for (const Cell &cell : qAsConst(record.randoms)) {
        const auto need = maps.columnNeeds.find(columnOf(cell));
        if (need != maps.columnNeeds.end()) {
            m_control->dynamicCall("SetColWidth(int, int, int, int)", 1, *need, cell.column, cell.sheet);
            maps.columnNeeds.erase(need);
        }
        // A row whose cells all hold pictures was not measured: its cells keep their fonts.
        const auto size = maps.fittedSizes.constFind(rowOf(cell));
        if (size != maps.fittedSizes.constEnd())
            m_control->dynamicCall("SetCellFontSize(int, int, int, double)", cell.column, cell.row, cell.sheet, *size);
    }

    // Rows that ended at the floor widened their columns; the sheet's other columns make room.
    QMap<int, QList<int>> floorColumns;
    for (const Cell &cell : qAsConst(record.randoms)) {
        const auto size = maps.fittedSizes.constFind(rowOf(cell));
        if (size == maps.fittedSizes.constEnd() || *size != kFontFloor)
            continue;
        QList<int> &columns = floorColumns[cell.sheet];
        if (!columns.contains(cell.column))
            columns.append(cell.column);
    }
    for (auto it = floorColumns.cbegin(); it != floorColumns.cend(); ++it)
        fitColumnsToPage(m_control, it.key(), it.value());
}

void YDKCllWidget::collectMeasuredCells(const MeasuredRecord &record, MeasuredFitMaps &maps)
{
    const int defaultSize = m_control->dynamicCall("GetDefaultFontSize()").toInt();
    QHash<ColumnKey, int> columnIndex;
    const int count = record.randoms.size();
    maps.columnOfCell.reserve(count);
    maps.startSizes.reserve(count);
    maps.texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Cell &cell = record.randoms.at(i);
        const auto known = columnIndex.constFind(columnOf(cell));
        const int column = known != columnIndex.constEnd() ? *known : maps.columns.size();
        if (column == maps.columns.size()) {
            columnIndex.insert(columnOf(cell), column);
            maps.columns.append({columnOf(cell), {}, {}, false, {}});
        }
        maps.columns[column].cells.append(i);
        maps.columnOfCell.append(column);
        double size
            = m_control->dynamicCall("GetCellFontSize(int, int, int)", cell.column, cell.row, cell.sheet).toDouble();
        if (size == 0)
            size = defaultSize;
        maps.startSizes.append(size);
        maps.texts.append(
            m_control->dynamicCall("GetCellString(int, int, int)", cell.column, cell.row, cell.sheet).toString());
    }
}

void YDKCllWidget::fitMeasuredColumns(const MeasuredRecord &record, MeasuredFitMaps &maps)
{
    QAxWidget *x = m_control;
    auto setSize = [x](const Cell &cell, double size) {
        x->dynamicCall("SetCellFontSize(int, int, int, double)", cell.column, cell.row, cell.sheet, size);
    };
    auto bestWidth = [x](const Cell &cell) { return x->dynamicCall("GetColBestWidth(int)", cell.column).toInt(); };
    auto setText = [x](const Cell &cell, const QString &text) {
        x->dynamicCall("SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, text);
    };

    // While a cell is measured its column's other random cells are blank, so the best width is
    // this cell's. A cell is written only when it has to change between blank and its text.
    const QVector<Cell> &cells = record.randoms;
    for (int i = 0; i < cells.size(); ++i) {
        const Cell &cell = cells.at(i);
        // A failed query reads as 0, a picture: such a cell is not measured either.
        if (x->dynamicCall("GetCellImageIndex(int, int, int)", cell.column, cell.row, cell.sheet).toInt() >= 0)
            continue;
        double size = maps.startSizes.at(i);
        MeasuredFitMaps::Column &column = maps.columns[maps.columnOfCell.at(i)];
        if (!column.measured)
            isolateMeasuredColumn(record, column.cells, column.others);
        column.measured = true;
        for (const int k : qAsConst(column.cells)) {
            const Cell &other = cells.at(k);
            const bool blanked = other.row != cell.row;
            const auto at = std::find(column.blankRows.begin(), column.blankRows.end(), other.row);
            if (blanked == (at != column.blankRows.end()))
                continue;
            setText(other, blanked ? QString() : maps.texts.at(k));
            if (blanked)
                column.blankRows.append(other.row);
            else
                column.blankRows.erase(at);
        }
        // Reading the width names the sheet that the best width then measures.
        const int width = x->dynamicCall("GetColWidth(int, int, int)", 1, cell.column, cell.sheet).toInt();
        int best = bestWidth(cell);
        while (width < best && size > kFontFloor) {
            size -= kFontStep;
            setSize(cell, size);
            best = bestWidth(cell);
        }
        if (width >= best) {
            while (size < kFontCeiling) {
                size += kFontStep;
                setSize(cell, size);
                best = bestWidth(cell);
                if (width < best) {
                    size -= kFontStep;
                    setSize(cell, size);
                    best = bestWidth(cell);
                    break;
                }
            }
        }
        const int need = width >= best ? width : best;
        const auto stored = maps.columnNeeds.constFind(columnOf(cell));
        if (stored == maps.columnNeeds.constEnd() || *stored < need)
            maps.columnNeeds.insert(columnOf(cell), need);
        const auto fitted = maps.fittedSizes.constFind(rowOf(cell));
        if (fitted == maps.fittedSizes.constEnd() || *fitted > size)
            maps.fittedSizes.insert(rowOf(cell), size);
    }
    // Every random cell of a measured column is written back with its text, as measuring left it,
    // column by column in (column, sheet) order.
    QVector<const MeasuredFitMaps::Column *> measured;
    for (const MeasuredFitMaps::Column &column : qAsConst(maps.columns)) {
        if (column.measured)
            measured.append(&column);
    }
    std::sort(measured.begin(), measured.end(),
        [](const MeasuredFitMaps::Column *a, const MeasuredFitMaps::Column *b) { return a->key < b->key; });
    for (const MeasuredFitMaps::Column *column : qAsConst(measured)) {
        for (const int k : column->cells)
            setText(cells.at(k), maps.texts.at(k));
        for (const auto &other : column->others)
            writeUnlocked(column->key.first, other.first, column->key.second, other.second);
    }
}

void YDKCllWidget::isolateMeasuredColumn(
    const MeasuredRecord &record, const QVector<int> &cells, QVector<QPair<int, QString>> &others)
{
    const YDKCllConfig::CellInfo &first = record.randoms.at(cells.first());
    const int rows = m_control->dynamicCall("GetRows(int)", first.sheet).toInt();
    for (int r = 1; r <= rows; ++r) {
        if (std::any_of(cells.begin(), cells.end(), [&](int k) { return record.randoms.at(k).row == r; }))
            continue;
        const QString text
            = m_control->dynamicCall("GetCellString(int, int, int)", first.column, r, first.sheet).toString();
        if (text.isEmpty())
            continue;
        others.append({r, text});
        writeUnlocked(first.column, r, first.sheet, QString());
    }
}
