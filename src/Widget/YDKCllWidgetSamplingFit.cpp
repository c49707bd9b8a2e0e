// Fitting the sampling cells of inspection lots after a capacity entry. The control measures a
// whole column, so each cell is measured with the other rows of its column emptied for the
// moment and written back from a snapshot taken at the start.
#include "YDKCllFitFonts.h"
#include "YDKCllWidget.h"

#include "QAxWidget.h"

#include <algorithm>

namespace {

// Leading argument of the width calls: pixels, the unit of the best width.
constexpr int kPixels = 1;
// Compared with an item's minimumType only, yet a match leaves out both the minimum and the actual
// cell of that item.
constexpr int kUnfittedRule = 1;
constexpr int kLockedInput = 5;

using SamplingItem = YDKCllConfig::SamplingInfo;

// Column and sheet together identify a physical column, so items that share one get the same key
// and are grouped and widened together.
QPair<int, int> minimumKey(const SamplingItem &item)
{
    return qMakePair(item.minimumColumn, item.sheet);
}

QPair<int, int> actualKey(const SamplingItem &item)
{
    return qMakePair(item.actualColumn, item.sheet);
}

int columnWidth(QAxWidget *x, int column, int sheet)
{
    return x->dynamicCall("GetColWidth(int, int, int)", kPixels, column, sheet).toInt();
}

int bestWidth(QAxWidget *x, int column)
{
    return x->dynamicCall("GetColBestWidth(int)", column).toInt();
}

void setFontSize(QAxWidget *x, int column, int row, int sheet, double size)
{
    x->dynamicCall("SetCellFontSize(int, int, int, double)", column, row, sheet, size);
}

} // namespace

// Writes a text whatever the cell's input state: state 5 is lifted to 0 for the write and put back
// afterwards, so emptying and restoring a column leaves its locks as they were.
void YDKCllWidget::writeUnlocked(int column, int row, int sheet, const QString &text)
{
    const bool locked
        = m_control->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt() == kLockedInput;
    if (locked)
        m_control->dynamicCall("SetCellInput(int, int, int, int)", column, row, sheet, 0);
    m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
    if (locked)
        m_control->dynamicCall("SetCellInput(int, int, int, int)", column, row, sheet, kLockedInput);
}

// Works in two passes: every item is measured and fitted on its own first, then applySamplingFit
// sets the final widths and one common font size per kind of cell.
void YDKCllWidget::fitSamplingColumns()
{
    SamplingGroups minimumGroups, actualGroups;
    SamplingTexts minimumTexts, actualTexts;
    // Must run before the loop, because isolateSamplingCells empties cells and this snapshot is
    // what they are written back from.
    collectSamplingColumns(minimumGroups, actualGroups, minimumTexts, actualTexts);
    const int defaultSize = m_control->dynamicCall("GetDefaultFontSize()").toInt();

    QMap<QPair<int, int>, int> minimumWidths, actualWidths;
    QList<double> minimumSizes, actualSizes;
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem item = m_cllConfig->inspectionLotItemAt(i);
        if (item.minimumType == kUnfittedRule)
            continue;
        // Column widths are not set until applySamplingFit, so items sharing a column are all
        // measured against the same starting width.
        int minimumWidth = columnWidth(m_control, item.minimumColumn, item.sheet);
        int actualWidth = columnWidth(m_control, item.actualColumn, item.sheet);
        auto sizeOf = [this, &item, defaultSize](int column, int row) {
            const double size
                = m_control->dynamicCall("GetCellFontSize(int, int, int)", column, row, item.sheet).toDouble();
            // A reported size of 0 is replaced by the control's default, so the fitting steps
            // start from a real size: 0 with a default of 10 gives 10.0.
            return size == 0 ? double(defaultSize) : size;
        };
        double minimumSize = sizeOf(item.minimumColumn, item.minimumRow);
        double actualSize = sizeOf(item.actualColumn, item.actualRow);
        const int rows = m_control->dynamicCall("GetRows(int)", item.sheet).toInt();

        // The order matters from here on: empty the other rows, measure, fit, restore. Only then
        // does the best width speak for this item's cell alone.
        isolateSamplingCells(rows, item);
        int minimumBest = bestWidth(m_control, item.minimumColumn);
        int actualBest = bestWidth(m_control, item.actualColumn);
        fitSamplingCellFont(SamplingCell::Minimum, minimumWidth, minimumBest, minimumSize, item, minimumGroups);
        fitSamplingCellFont(SamplingCell::Actual, actualWidth, actualBest, actualSize, item, actualGroups);
        // Still wider than the column: the text did not fit at the floor.
        minimumWidth = std::max(minimumWidth, minimumBest);
        actualWidth = std::max(actualWidth, actualBest);
        // Needed before the next item: if that one shares the column, its own cell is empty until
        // this call.
        restoreSamplingColumns(rows, item, minimumTexts, actualTexts);

        // A new key starts at 0, so the first width always enters; after that the widest wins.
        // Widths of 80 and 95 for one column leave 95.
        int &storedMinimum = minimumWidths[minimumKey(item)];
        storedMinimum = std::max(storedMinimum, minimumWidth);
        int &storedActual = actualWidths[actualKey(item)];
        storedActual = std::max(storedActual, actualWidth);
        minimumSizes.append(minimumSize);
        actualSizes.append(actualSize);
    }
    applySamplingFit(minimumWidths, actualWidths, minimumSizes, actualSizes);
}

void YDKCllWidget::collectSamplingColumns(SamplingGroups &minimumGroups, SamplingGroups &actualGroups,
    SamplingTexts &minimumTexts, SamplingTexts &actualTexts)
{
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem item = m_cllConfig->inspectionLotItemAt(i);
        minimumGroups[minimumKey(item)].append(item);
        actualGroups[actualKey(item)].append(item);
        const int rows = m_control->dynamicCall("GetRows(int)", item.sheet).toInt();
        auto keep = [this, &item](SamplingTexts &texts, int column, int row) {
            const auto cell = std::make_tuple(column, row, item.sheet);
            // Items sharing a column meet the same cells again; each cell is read from the control
            // just once.
            if (!texts.contains(cell))
                texts.insert(
                    cell, m_control->dynamicCall("GetCellString(int, int, int)", column, row, item.sheet).toString());
        };
        for (int r = 0; r < rows; ++r) {
            keep(minimumTexts, item.minimumColumn, r);
            keep(actualTexts, item.actualColumn, r);
        }
    }
}

void YDKCllWidget::isolateSamplingCells(int rows, const SamplingItem &item)
{
    for (int r = 0; r < rows; ++r) {
        if (r != item.minimumRow)
            writeUnlocked(item.minimumColumn, r, item.sheet, QString());
        if (r != item.actualRow)
            writeUnlocked(item.actualColumn, r, item.sheet, QString());
    }
}

// Shrinks the font until the text fits, then grows it as far as it still fits. The caller gets the
// last size and the best width measured at it through the references.
void YDKCllWidget::fitSamplingCellFont(
    SamplingCell kind, int width, int &best, double &size, const SamplingItem &item, const SamplingGroups &groups)
{
    const bool minimum = kind == SamplingCell::Minimum;
    const int column = minimum ? item.minimumColumn : item.actualColumn;
    const QList<SamplingItem> group = groups.value(qMakePair(column, item.sheet));
    // Items sharing the column follow along; their cells are empty now, so only this one counts.
    auto apply = [&](double s) {
        for (const SamplingItem &member : group) {
            if (minimum)
                setFontSize(m_control, member.minimumColumn, member.minimumRow, member.sheet, s);
            else
                setFontSize(m_control, member.actualColumn, member.actualRow, member.sheet, s);
        }
        // Measured again after each font change, since both loops decide by the new value.
        best = bestWidth(m_control, column);
    };
    // With a width of 80 and a best width of 95, the size drops step by step until the best width
    // is 80 or less, or the floor is reached.
    while (width < best && size > kFontFloor) {
        size -= kFontStep;
        apply(size);
    }
    // Leaves best above width, which is how the caller learns that the column has to be widened.
    if (width < best)
        return;
    while (size < kFontCeiling) {
        size += kFontStep;
        apply(size);
        if (width < best) {
            // The last step up was too wide. Applying the previous size also refreshes best, so
            // the caller does not widen the column for a size that was given up.
            size -= kFontStep;
            apply(size);
            return;
        }
    }
}

// Covers the same rows as the snapshot, so each lookup finds its text. The item's own cells are
// simply rewritten with the text they held.
void YDKCllWidget::restoreSamplingColumns(
    int rows, const SamplingItem &item, const SamplingTexts &minimumTexts, const SamplingTexts &actualTexts)
{
    for (int r = 0; r < rows; ++r) {
        writeUnlocked(
            item.minimumColumn, r, item.sheet, minimumTexts.value(std::make_tuple(item.minimumColumn, r, item.sheet)));
        writeUnlocked(
            item.actualColumn, r, item.sheet, actualTexts.value(std::make_tuple(item.actualColumn, r, item.sheet)));
    }
}

// The maps are taken by value because setWidthOnce uses them up as it goes.
void YDKCllWidget::applySamplingFit(QMap<QPair<int, int>, int> minimumWidths, QMap<QPair<int, int>, int> actualWidths,
    QList<double> minimumSizes, QList<double> actualSizes)
{
    // Each fitted item adds to both maps and both size lists, so this one test also keeps
    // min_element from being dereferenced on an empty list.
    if (minimumWidths.isEmpty())
        return;
    // The smallest fitted size serves all, so the cells look alike and none outgrows its column:
    // 10, 9 and 8 give 8.
    const double minimumSize = *std::min_element(minimumSizes.cbegin(), minimumSizes.cend());
    const double actualSize = *std::min_element(actualSizes.cbegin(), actualSizes.cend());
    auto setWidthOnce = [this](QMap<QPair<int, int>, int> &widths, QPair<int, int> key) {
        const auto found = widths.find(key);
        if (found == widths.end())
            return;
        m_control->dynamicCall("SetColWidth(int, int, int, int)", kPixels, *found, key.first, key.second);
        // Once erased, the key is not found for later items of the same column, and its width is
        // set a single time.
        widths.erase(found);
    };
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem item = m_cllConfig->inspectionLotItemAt(i);
        setWidthOnce(minimumWidths, minimumKey(item));
        setWidthOnce(actualWidths, actualKey(item));
        setFontSize(m_control, item.minimumColumn, item.minimumRow, item.sheet, minimumSize);
        setFontSize(m_control, item.actualColumn, item.actualRow, item.sheet, actualSize);
    }
}
