// Fitting the filling cells at load: fonts lowered in half points down to 6, rows grown where
// a text does not fit even then.
#include "YDKCllFitFonts.h"
#include "YDKCllWidget.h"

#include "QAxWidget.h"

#include <algorithm>
#include <tuple>

namespace {

std::tuple<int, int, int> cellKey(const YDKCllConfig::FillingRuleInfo &record)
{
    return std::make_tuple(record.column, record.row, record.sheet);
}

QPair<int, int> rowKey(const YDKCllConfig::FillingRuleInfo &record)
{
    return qMakePair(record.row, record.sheet);
}

} // namespace

void YDKCllWidget::fitFillingCells()
{
    QAxWidget *x = m_control;
    auto setSize = [x](const FillingRule &r, double size) {
        x->dynamicCall("SetCellFontSize(int, int, int, double)", r.column, r.row, r.sheet, size);
    };
    auto bestHeight = [x](const FillingRule &r) { return x->dynamicCall("GetRowBestHeight(int)", r.row).toInt(); };

    const int defaultSize = x->dynamicCall("GetDefaultFontSize()").toInt();
    QMap<std::tuple<int, int, int>, double> startSizes;
    QMap<QPair<int, int>, QList<FillingRule>> rowCells;
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule record = m_cllConfig->fillingRuleAt(i);
        if (x->dynamicCall("GetCellImageIndex(int,int,int)", record.column, record.row, record.sheet).toInt() >= 0)
            continue;
        rowCells[rowKey(record)].append(record);
        double size
            = x->dynamicCall("GetCellFontSize(int, int, int)", record.column, record.row, record.sheet).toDouble();
        if (size == 0)
            size = defaultSize;
        startSizes.insert(cellKey(record), size);
    }

    // Each cell is measured with the row's other filling cells at the floor, so the row's need
    // is what this cell alone asks for. A row's needs depend on its own cells only, so its cells
    // go to the floor once and each is measured from its own size in turn.
    QMap<QPair<int, int>, int> rowNeeds;
    for (auto row = rowCells.cbegin(); row != rowCells.cend(); ++row) {
        for (const FillingRule &cell : *row)
            setSize(cell, kFontFloor);
        int rowNeed = 0;
        for (const FillingRule &record : *row) {
            double size = startSizes.value(cellKey(record), 0);
            setSize(record, size);
            const int height = x->dynamicCall("GetRowHeight(int, int, int)", 1, record.row, record.sheet).toInt();
            int best = bestHeight(record);
            while (height < best) {
                if (size <= kFontFloor)
                    break;
                size -= kFontStep;
                setSize(record, size);
                best = bestHeight(record);
            }
            rowNeed = std::max(rowNeed, height >= best ? height : best);
            setSize(record, kFontFloor);
        }
        rowNeeds.insert(row.key(), rowNeed);
        for (const FillingRule &cell : *row)
            setSize(cell, startSizes.value(cellKey(cell), 0));
    }

    applyFillingFit(startSizes, rowNeeds);
}

void YDKCllWidget::applyFillingFit(
    const QMap<std::tuple<int, int, int>, double> &startSizes, const QMap<QPair<int, int>, int> &rowNeeds)
{
    QAxWidget *x = m_control;
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule record = m_cllConfig->fillingRuleAt(i);
        const int need = rowNeeds.value(rowKey(record), 0);
        double size = startSizes.value(cellKey(record), 0);
        // The row height is read only to make this record's sheet the one the best height measures.
        x->dynamicCall("GetRowHeight(int, int, int)", 1, record.row, record.sheet);
        int best = x->dynamicCall("GetRowBestHeight(int)", record.row).toInt();
        while (best > need && size > kFontFloor) {
            size -= kFontStep;
            x->dynamicCall("SetCellFontSize(int, int, int, double)", record.column, record.row, record.sheet, size);
            best = x->dynamicCall("GetRowBestHeight(int)", record.row).toInt();
        }
        if (rowNeeds.contains(rowKey(record)))
            x->dynamicCall("SetRowHeight(int, int, int, int)", 1, need, record.row, record.sheet);
    }
}
