// Measured cells after the user: a typed value checked against its row's tolerance, new digits
// and pass rates for the selection or the whole table, the selection cells and type-4 cells that
// act as option buttons, and the first fill of a table whose measured cells were never filled.
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKNumberText.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "RVNException.h"

#include <QApplication>
#include <QPoint>
#include <QSet>

#include <algorithm>
#include <exception>
#include <set>

namespace {

bool sameCell(const YDKCllConfig::CellInfo &cell, int column, int row, int sheet)
{
    return cell.column == column && cell.row == row && cell.sheet == sheet;
}

// The readings of an original record: the 实测记录 columns of the two rows of each of the
// fifteen lines the workspace writes on every page (items in columns 2 and 3, 备注 after).
constexpr int kRecordFirstRow = 7;
constexpr int kRecordLastRow = 36;
constexpr int kRecordFirstColumn = 4;
constexpr int kRecordLastColumn = 15;

} // namespace

// ---- the typed value

std::optional<float> YDKCllWidget::measuredNumber(const QString &text)
{
    const QString reading = readingNumberText(text);
    return reading.isNull() ? std::nullopt : std::optional<float>(reading.toFloat());
}

QString YDKCllWidget::readingText(const QString &text)
{
    const QString reading = readingNumberText(text);
    return reading.isNull() ? text : reading;
}

QVector<YDKCllConfig::CellInfo> YDKCllWidget::plainReadingCells() const
{
    QVector<YDKCllConfig::CellInfo> cells;
    if (m_tableId.endsWith(kOriginalRecordTableId, Qt::CaseInsensitive)) {
        const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();
        for (int s = 0; s < sheets; ++s) {
            for (int r = kRecordFirstRow; r <= kRecordLastRow; ++r) {
                for (int c = kRecordFirstColumn; c <= kRecordLastColumn; ++c)
                    cells.append({QString(), c, r, s});
            }
        }
        return cells;
    }
    if (m_cllConfig->inspectionLotItemCount() == 0)
        return cells;
    QSet<QPair<int, int>> measuredRows; // (row, sheet)
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        for (const YDKCllConfig::CellInfo &cell : m_cllConfig->measuredAt(i).randoms)
            measuredRows.insert({cell.row, cell.sheet});
    }
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem &item = m_cllConfig->inspectionLotItemAt(i);
        if (item.recordRow != item.actualRow || measuredRows.contains({item.actualRow, item.sheet}))
            continue;
        for (int c = item.actualColumn + 1; c < item.recordColumn; ++c)
            cells.append({QString(), c, item.actualRow, item.sheet});
    }
    return cells;
}

void YDKCllWidget::refuseTypedReading(QString &text, int column, int row, int sheet)
{
    YDKMessageBox::showInfo(onlyNumbersText() + QLatin1Char('!'), QApplication::activeWindow());
    text = m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
    // The user types the value again: it must land in this cell, not replace the next one.
    m_control->dynamicCall("KeepEditCell()");
}

bool YDKCllWidget::checkMeasuredInput(QString &text, int column, int row, int sheet)
{
    bool found = false;
    // A check may change the configuration: the count is read again for every record.
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        const MeasuredRecord record = m_cllConfig->measuredAt(i);
        bool inRecord = false;
        checkMeasuredRecordInput(text, record, column, row, sheet, inRecord);
        // The control stores the text after this event: the counts are taken with it in place.
        if (inRecord)
            reconcileMeasuredCounts(record, {column, row, sheet, text});
        found = found || inRecord;
    }
    // Checked here: the change the control raises after storing it is no news.
    if (found)
        m_measuredShown.insert({column, row, sheet}, text);
    return found;
}

// ---- values that came by other roads than typing

void YDKCllWidget::rememberMeasuredTexts()
{
    m_measuredShown.clear();
    QVector<YDKCllConfig::CellInfo> cells = plainReadingCells();
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i)
        cells += m_cllConfig->measuredAt(i).randoms;
    for (const YDKCllConfig::CellInfo &cell : qAsConst(cells)) {
        m_measuredShown.insert({cell.column, cell.row, cell.sheet},
            m_control->dynamicCall("GetCellString(int, int, int)", cell.column, cell.row, cell.sheet).toString());
    }
}

bool YDKCllWidget::measuredIntervalAt(int column, int row, int sheet, MeasuredInterval &interval) const
{
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        const MeasuredRecord &record = m_cllConfig->measuredAt(i);
        const bool holds = std::any_of(record.randoms.cbegin(), record.randoms.cend(),
            [&](const YDKCllConfig::CellInfo &cell) { return sameCell(cell, column, row, sheet); });
        if (!holds)
            continue;
        for (const ToleranceItem &item : record.formulas) {
            if (item.row == row && item.sheet == sheet && measuredInterval(record, item, interval))
                return true;
        }
        return false;
    }
    return false;
}

void YDKCllWidget::applyCellChanges(bool replayed)
{
    applyChangedFillingCells(replayed);
    const bool chained = applyChangedChainCells(replayed);
    // The chain and the recounts write counts and records themselves: no news next time.
    if (checkChangedMeasuredCells() || chained)
        rememberChainTexts();
}

bool YDKCllWidget::checkChangedMeasuredCells()
{
    using Key = std::tuple<int, int, int>;
    QList<Key> changed;
    QMap<Key, QString> now;
    const QVector<YDKCllConfig::CellInfo> plainCells = plainReadingCells();
    std::set<Key> plain; // readings no record checks: no tolerance, no mark
    for (const YDKCllConfig::CellInfo &cell : plainCells)
        plain.insert({cell.column, cell.row, cell.sheet});
    QVector<YDKCllConfig::CellInfo> cells;
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i)
        cells += m_cllConfig->measuredAt(i).randoms;
    for (const YDKCllConfig::CellInfo &cell : cells + plainCells) {
        const Key key {cell.column, cell.row, cell.sheet};
        if (now.contains(key))
            continue;
        const QString text
            = m_control->dynamicCall("GetCellString(int, int, int)", cell.column, cell.row, cell.sheet).toString();
        now.insert(key, text);
        if (text != m_measuredShown.value(key))
            changed.append(key);
    }
    if (changed.isEmpty())
        return false;
    bool refused = false;
    for (const Key &key : qAsConst(changed)) {
        const auto [column, row, sheet] = key;
        QString text = now.value(key);
        const bool measured = plain.count(key) == 0;
        if (measured && measuredRefuses(text)) {
            // As typing it would be: the cell keeps what it showed, checked again (a pasted cell
            // may have brought a picture along).
            refused = true;
            text = m_measuredShown.value(key);
            m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
            now.insert(key, text);
        } else if (readingText(text) != text) {
            // As typing it would be: the number it counts as, never a text among numbers.
            text = readingText(text);
            m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
            now.insert(key, text);
        }
        if (!measured)
            continue;
        const std::optional<float> value = measuredNumber(text);
        MeasuredInterval interval;
        if (text.isEmpty()) {
            // No value, no mark: a cleared cell shows no failure.
            setTriangleMark(column, row, sheet, false);
        } else if (value && measuredIntervalAt(column, row, sheet, interval)) {
            const bool outside = !interval.contains(*value);
            // A failing value that came with its mark (a copied cell) keeps it; each new mark
            // adds the picture to the document's list.
            const bool marked
                = m_control->dynamicCall("GetCellImageIndex(int,int,int)", column, row, sheet).toInt() >= 0;
            if (!outside || !marked)
                setTriangleMark(column, row, sheet, outside);
        }
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        m_measuredShown.insert(it.key(), it.value());
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        const MeasuredRecord record = m_cllConfig->measuredAt(i);
        const bool touched
            = std::any_of(record.randoms.cbegin(), record.randoms.cend(), [&](const YDKCllConfig::CellInfo &cell) {
                  return changed.contains(Key {cell.column, cell.row, cell.sheet});
              });
        if (touched)
            reconcileMeasuredCounts(record);
    }
    if (refused)
        YDKMessageBox::showInfo(onlyNumbersText() + QLatin1Char('!'), QApplication::activeWindow());
    return true;
}

void YDKCllWidget::checkMeasuredRecordInput(
    QString &text, const MeasuredRecord &record, int column, int row, int sheet, bool &found)
{
    for (const YDKCllConfig::CellInfo &cell : record.randoms) {
        if (!sameCell(cell, column, row, sheet))
            continue;
        found = true;
        // Spaces around a number, or its full-width digits, would make the cell a text among
        // numbers in the workbook and its export: the cell stores the number it counts as.
        text = readingText(text);
        // An emptied cell holds no value to fail: a mark left on it would show a failure the
        // record does not count.
        if (text.isEmpty())
            setTriangleMark(column, row, sheet, false);
        else if (measuredRefuses(text))
            // Refused whether or not the row has a tolerance, as a paste of it is.
            refuseTypedReading(text, column, row, sheet);
        else
            checkMeasuredValue(text, record, column, row, sheet);
        return;
    }
}

void YDKCllWidget::checkMeasuredValue(QString &text, const MeasuredRecord &record, int column, int row, int sheet)
{
    // The first item of the row with a usable tolerance decides; its column does not matter.
    // A tolerance without a second bound gives no interval and is passed over like one that
    // does not evaluate.
    for (const ToleranceItem &item : record.formulas) {
        if (item.row != row || item.sheet != sheet)
            continue;
        MeasuredInterval interval;
        if (!measuredInterval(record, item, interval))
            continue;
        markOutOfRange(text, column, row, sheet, interval);
        return;
    }
}

void YDKCllWidget::markOutOfRange(QString &text, int column, int row, int sheet, const MeasuredInterval &interval)
{
    const std::optional<float> value = measuredNumber(text);
    if (!value) {
        refuseTypedReading(text, column, row, sheet);
        return;
    }
    setTriangleMark(column, row, sheet, !interval.contains(*value));
}

void YDKCllWidget::setTriangleMark(int column, int row, int sheet, bool outside)
{
    if (!outside) {
        m_control->dynamicCall("SetCellImage(int, int, int, int, int, int, int)", column, row, sheet, -1, 0, 0, 0);
        return;
    }
    const QString markPath = exePath() + QStringLiteral("Icons/markTriangle.gif");
    const int picture = m_control->dynamicCall("AddImage(string)", markPath).toInt();
    // A picture that did not load is no mark; the cell keeps what it showed.
    if (picture < 0) {
        qCWarning(lcWidget) << "no mark picture at" << markPath << "- the value stays unmarked";
        return;
    }
    m_control->dynamicCall("SetCellImage(int, int, int, int, int, int, int)", column, row, sheet, picture, 0, 2, 2);
}

// ---- digits and pass rates

QVector<YDKCllWidget::ToleranceItem> YDKCllWidget::collectScopeItems(int scope)
{
    QVector<ToleranceItem> items;
    const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
    if (scope != 1) {
        collectToleranceItems(items, scope, sheet, -1, -1);
        return items;
    }
    QList<QVariant> cell {0, 0};
    m_control->dynamicCall("GetFirstSelectedCell(int&, int&)", cell);
    int more = 0;
    do {
        collectToleranceItems(items, 1, sheet, cell.at(0).toInt(), cell.at(1).toInt());
        more = m_control->dynamicCall("GetNextSelectedCell(int&, int&)", cell).toInt();
    } while (more == 0);
    return items;
}

void YDKCllWidget::setMeasuredDigits(int digits, int scope)
{
    for (const ToleranceItem &item : collectScopeItems(scope)) {
        // Digits at -100 or less are the item's own and stay.
        if (item.digits <= -100)
            continue;
        m_cllConfig->setDigits(YDKCllConfig::measuredFormulaKey(item.row, item.column, item.sheet), digits);
    }
}

void YDKCllWidget::setMeasuredPassRate(int passRate, int scope)
{
    for (const ToleranceItem &item : collectScopeItems(scope)) {
        m_cllConfig->setPassRate(YDKCllConfig::measuredFormulaKey(item.row, item.column, item.sheet), passRate);
    }
}

void YDKCllWidget::collectToleranceItems(QVector<ToleranceItem> &items, int scope, int sheet, int /*column*/, int row)
{
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        const MeasuredRecord record = m_cllConfig->measuredAt(i);
        if (scope != 1)
            items += record.formulas;
        else if (record.selections.isEmpty())
            findItemOnRow(items, record, sheet, row);
        else
            collectGroupItemAt(items, record, sheet, row);
    }
}

void YDKCllWidget::findItemOnRow(QVector<ToleranceItem> &items, const MeasuredRecord &record, int sheet, int row)
{
    for (const ToleranceItem &item : record.formulas) {
        if (item.row == row && item.sheet == sheet) {
            items.append(item);
            return;
        }
    }
}

void YDKCllWidget::collectGroupItemAt(QVector<ToleranceItem> &items, const MeasuredRecord &record, int sheet, int row)
{
    for (const YDKCllConfig::CellInfo &selection : record.selections) {
        if (isCheckCellOn(selection.column, selection.row, selection.sheet)) {
            findGroupItemAt(items, record, sheet, selection.column, row);
            return;
        }
    }
}

void YDKCllWidget::findGroupItemAt(
    QVector<ToleranceItem> &items, const MeasuredRecord &record, int sheet, int column, int row)
{
    for (const ToleranceItem &item : record.formulas) {
        if (item.row == row && item.sheet == sheet && item.column == column) {
            items.append(item);
            return;
        }
    }
}

int YDKCllWidget::checkCellValue(int column, int row, int sheet) const
{
    // The control stores a check cell as a double; 0.6 counts as 1, as the user sees it.
    return qRound(m_control->dynamicCall("GetCellDouble(int, int, int)", column, row, sheet).toDouble());
}

bool YDKCllWidget::isCheckCellOn(int column, int row, int sheet) const
{
    return checkCellValue(column, row, sheet) == 1;
}

// ---- option cells

void YDKCllWidget::checkCellChanged(int column, int row)
{
    // The control is in the middle of its event: a failure is shown here and the event ends.
    try {
        const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
        // Only the first record's selection cells are options.
        if (m_cllConfig->measuredCount() > 0)
            checkMeasuredSelection(m_cllConfig->measuredAt(0), column, row, sheet);
        if (m_measuredCells.isEmpty())
            m_measuredCells = buildMeasuredCellIndex();
        const QList<QPair<int, int>> cells = m_measuredCells.value(qMakePair(row, sheet));
        if (cells.size() <= 1)
            return;
        if (checkCellValue(column, row, sheet) != 0)
            clearOtherCheckCells(cells, column, row, sheet);
        else
            m_control->dynamicCall("SetCellDouble(int, int, int, int)", column, row, sheet, 1);
    } catch (const RVNException &e) {
        reportFailure(e.message());
    } catch (const std::exception &e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
}

void YDKCllWidget::checkMeasuredSelection(MeasuredRecord record, int column, int row, int sheet)
{
    for (const YDKCllConfig::CellInfo &selection : qAsConst(record.selections)) {
        if (sameCell(selection, column, row, sheet)) {
            selectMeasuredOption(record, column, row, sheet);
            return;
        }
    }
}

void YDKCllWidget::selectMeasuredOption(MeasuredRecord record, int column, int row, int sheet)
{
    for (const YDKCllConfig::CellInfo &selection : qAsConst(record.selections)) {
        if (sameCell(selection, column, row, sheet)) {
            // Switched off by the user: the one option stays on, nothing is refilled.
            if (checkCellValue(column, row, sheet) != 0)
                fillMeasuredItem(record, column, row, sheet);
            else
                m_control->dynamicCall("SetCellDouble(int, int, int, int)", column, row, sheet, 1);
        } else {
            m_control->dynamicCall(
                "SetCellDouble(int, int, int, int)", selection.column, selection.row, selection.sheet, 0);
        }
    }
}

void YDKCllWidget::clearOtherCheckCells(const QList<QPair<int, int>> &cells, int column, int row, int sheet)
{
    for (const QPair<int, int> &cell : cells) {
        if (cell != qMakePair(column, row))
            m_control->dynamicCall("SetCellDouble(int, int, int, int)", cell.first, cell.second, sheet, 0);
    }
}

YDKCllWidget::MeasuredCellIndex YDKCllWidget::buildMeasuredCellIndex()
{
    MeasuredCellIndex index;
    if (m_cllConfig->inspectionLotItemCount() <= 0)
        return index;
    const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s) {
        const int rows = m_control->dynamicCall("GetRows(int)", s).toInt();
        const int columns = m_control->dynamicCall("GetCols(int)", s).toInt();
        for (int r = 0; r < rows; ++r)
            indexRowCheckCells(r, s, columns, index);
    }
    return index;
}

void YDKCllWidget::indexRowCheckCells(int row, int sheet, int columns, MeasuredCellIndex &index)
{
    for (int c = 0; c < columns; ++c) {
        if (m_control->dynamicCall("GetCellType(int, int, int)", c, row, sheet).toInt() == 4)
            index[qMakePair(row, sheet)].append(qMakePair(c, row));
    }
}

// ---- the first fill at load

void YDKCllWidget::initMeasuredItems()
{
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        const MeasuredRecord record = m_cllConfig->measuredAt(i);
        if (record.selections.isEmpty())
            initMeasuredRows(record);
        else
            initMeasuredGroup(record);
    }
}

void YDKCllWidget::initMeasuredRows(const MeasuredRecord &record)
{
    // One value anywhere means the record was filled before: it keeps what it holds.
    for (const YDKCllConfig::CellInfo &cell : record.randoms) {
        if (!m_control->dynamicCall("GetCellString(int, int, int)", cell.column, cell.row, cell.sheet)
                 .toString()
                 .isEmpty())
            return;
    }
    fillMeasuredItem(record, 0, 0, 0);
}

void YDKCllWidget::initMeasuredGroup(const MeasuredRecord &record)
{
    const YDKCllConfig::CellInfo *leftmost = nullptr;
    int leftmostColumn = 1000;
    for (const YDKCllConfig::CellInfo &selection : record.selections) {
        if (isCheckCellOn(selection.column, selection.row, selection.sheet))
            return;
        if (selection.column < leftmostColumn) {
            leftmostColumn = selection.column;
            leftmost = &selection;
        }
    }
    if (!leftmost)
        return;
    const YDKCllConfig::CellInfo chosen = *leftmost;
    m_control->dynamicCall("SetCellDouble(int, int, int, double)", chosen.column, chosen.row, chosen.sheet, 1.0);
    selectMeasuredOption(record, chosen.column, chosen.row, chosen.sheet);
}
