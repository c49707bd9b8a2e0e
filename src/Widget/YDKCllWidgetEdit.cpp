// The end of a cell edit: the edit chain and the technical-disclosure step.
#include "YDKCllWidget.h"

#include "QAxWidget.h"
#include "RVNException.h"

#include <exception>
#include <optional>
#include <set>
#include <utility>

void YDKCllWidget::editFinish(QString &text, int &accept)
{
    if (accept == 0)
        return;
    // The control is in the middle of its event: whatever a handler throws is shown here, and
    // the control then commits what the text holds.
    std::optional<std::tuple<int, int, int>> edited;
    try {
        const int column = m_control->dynamicCall("GetCurrentCol()").toInt();
        const int row = m_control->dynamicCall("GetCurrentRow()").toInt();
        const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
        const QString oldText = m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
        if (oldText == text)
            return;
        edited = std::make_tuple(column, row, sheet);
        runEditChain(text, column, row, sheet);
        applyDisclosureEdit(oldText, text, column, row, sheet);
    } catch (const RVNException &e) {
        reportFailure(e.message());
    } catch (const std::exception &e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
    if (!edited)
        return;
    // What the chain wrote and the typed text the control stores next are no news to the
    // ChangesDone that follows.
    rememberChainTexts();
    if (m_chainShown.contains(*edited))
        m_chainShown.insert(*edited, text);
}

void YDKCllWidget::runEditChain(QString &text, int column, int row, int sheet)
{
    if (editFillingRuleCell(text, column, row, sheet))
        return;
    if (editLotCapacityCell(text, column, row, sheet))
        return;
    if (dispatchInspectionItemEdit(text, column, row, sheet))
        return;
    if (checkMeasuredInput(text, column, row, sheet))
        return;
    renumberSerialCells(text, column, row, sheet);
}

bool YDKCllWidget::editFillingRuleCell(QString &text, int column, int row, int sheet)
{
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule record = m_cllConfig->fillingRuleAt(i);
        if (record.column == column && record.row == row && record.sheet == sheet) {
            applyFillingEdit(record, text);
            m_fillingShown.insert({column, row, sheet}, text);
            return true;
        }
    }
    return false;
}

void YDKCllWidget::followUserAction(int replayed)
{
    try {
        applyCellChanges(replayed != 0);
    } catch (const RVNException &e) {
        reportFailure(e.message());
    } catch (const std::exception &e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
}

void YDKCllWidget::rememberFillingTexts()
{
    m_fillingShown.clear();
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule &record = m_cllConfig->fillingRuleAt(i);
        const std::tuple<int, int, int> cell {record.column, record.row, record.sheet};
        if (!m_fillingShown.contains(cell))
            m_fillingShown.insert(cell,
                m_control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet)
                    .toString());
    }
}

void YDKCllWidget::applyChangedFillingCells(bool replayed)
{
    // The first record of a cell is its edit's, as for a typed value.
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule record = m_cllConfig->fillingRuleAt(i); // the edit may change the lists
        const std::tuple<int, int, int> cell {record.column, record.row, record.sheet};
        if (seen.count(cell) > 0)
            continue;
        seen.insert(cell);
        QString text = m_control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet)
                           .toString();
        const auto shown = m_fillingShown.constFind(cell);
        if (shown != m_fillingShown.constEnd() && *shown == text)
            continue;
        m_fillingShown.insert(cell, text);
        // A value the record already keeps as the user's (a replace stores it so) needs no road.
        if (record.userChanged && record.value == text)
            continue;
        // Otherwise the record would write its old value back at the next load, and a new name
        // would never become the project's.
        if (replayed) {
            applyFillingText(record, text, false);
            followRegisteredUnit(record, text);
        } else
            applyFillingEdit(record, text);
    }
}

QVector<std::tuple<int, int, int>> YDKCllWidget::chainCells() const
{
    QVector<std::tuple<int, int, int>> cells;
    for (int i = 0; i < m_cllConfig->inspectionLotUnitCount(); ++i) {
        const YDKCllConfig::CellValueInfo &record = m_cllConfig->inspectionLotUnitAt(i);
        cells.append({record.column, record.row, record.sheet});
    }
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem &item = m_cllConfig->inspectionLotItemAt(i);
        cells.append({item.actualColumn, item.actualRow, item.sheet});
        cells.append({item.recordColumn, item.recordRow, item.sheet});
    }
    QMap<int, int> columns; // by sheet
    for (const YDKCllConfig::CellInfo &own : m_serialCells) {
        cells.append({own.column, own.row, own.sheet});
        // A numbered row takes nothing from its other cells.
        if (!m_control->dynamicCall("GetCellString(int, int, int)", own.column, own.row, own.sheet)
                 .toString()
                 .isEmpty())
            continue;
        if (!columns.contains(own.sheet))
            columns.insert(own.sheet, m_control->dynamicCall("GetCols(int)", own.sheet).toInt());
        for (int c = 1; c < columns.value(own.sheet); ++c) {
            if (c != own.column)
                cells.append({c, own.row, own.sheet});
        }
    }
    return cells;
}

void YDKCllWidget::rememberChainTexts()
{
    m_chainShown.clear();
    for (const auto &[column, row, sheet] : chainCells()) {
        m_chainShown.insert({column, row, sheet},
            m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString());
    }
}

bool YDKCllWidget::applyChangedChainCells(bool replayed)
{
    using Key = std::tuple<int, int, int>;
    // Typing reaches cells row by row, left to right.
    QMap<std::tuple<int, int, int>, std::pair<Key, QString>> changed; // by (sheet, row, column)
    for (auto it = m_chainShown.cbegin(); it != m_chainShown.cend(); ++it) {
        const auto [column, row, sheet] = it.key();
        const QString text = m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
        if (text != it.value())
            changed.insert({sheet, row, column}, {it.key(), text});
    }
    if (changed.isEmpty())
        return false;
    // An undo or redo brought back the cells the chain wrote along with the cell: running it
    // again would overwrite a count the user typed after it.
    if (replayed)
        return true;
    const QMap<Key, QString> shown = m_chainShown;
    std::set<Key> filling, measured;
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule &record = m_cllConfig->fillingRuleAt(i);
        filling.insert({record.column, record.row, record.sheet});
    }
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        for (const YDKCllConfig::CellInfo &cell : m_cllConfig->measuredAt(i).randoms)
            measured.insert({cell.column, cell.row, cell.sheet});
    }
    QString failure;
    for (const auto &[key, pasted] : qAsConst(changed)) {
        // Those cells take their own roads, before the chain's steps would reach them.
        if (filling.count(key) > 0 || measured.count(key) > 0)
            continue;
        const auto [column, row, sheet] = key;
        QString text = pasted;
        // The chain sees the cell as typing finds it: still holding its previous text.
        m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, shown.value(key));
        try {
            if (!editLotCapacityCell(text, column, row, sheet) && !dispatchInspectionItemEdit(text, column, row, sheet)
                && !text.isEmpty()) {
                // An emptied cell gives no row its number and takes none away: a clear empties.
                renumberSerialCells(text, column, row, sheet);
            }
        } catch (const RVNException &e) {
            // As after typing: the cell keeps what it got, the failure is said once.
            if (failure.isEmpty())
                failure = e.message();
        } catch (const std::exception &e) {
            if (failure.isEmpty())
                failure = QString::fromLocal8Bit(e.what());
        }
        m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
    }
    if (!failure.isEmpty())
        reportFailure(failure);
    return true;
}

bool YDKCllWidget::editLotCapacityCell(QString &text, int column, int row, int sheet)
{
    for (int i = 0; i < m_cllConfig->inspectionLotUnitCount(); ++i) {
        const YDKCllConfig::CellValueInfo record = m_cllConfig->inspectionLotUnitAt(i);
        if (record.column == column && record.row == row && record.sheet == sheet) {
            applyLotCapacity(record, text);
            return true;
        }
    }
    return false;
}

void YDKCllWidget::applyDisclosureEdit(const QString &oldText, QString &text, int column, int row, int sheet)
{
    const int startRow = m_cllConfig->tcContentCell().row;
    const int lastRow = disclosureLastRow(sheet);
    const int removedLength = oldText.size() - text.size();
    if (oldText.isEmpty() || !m_tableName.contains(QStringLiteral("技术交底")) || row < startRow || row > lastRow
        || removedLength <= 0)
        return;
    QString rest = oldText;
    rest.remove(text);
    const int removedHeight = cellFontHeight(column, row, sheet) * rest.split(QStringLiteral("\r\n")).size();
    // The line breaks stay: they are the user's, typed or pasted, and paper prints them.
    if (text.isEmpty() && row != disclosureLastRow(sheet)) {
        m_control->dynamicCall("DeleteRow(int, int, int)", row, 1, sheet);
        m_cllConfig->setContentEndRow(sheet, lastRow);
    }
    reflowDisclosureText(startRow, removedLength, row, text, column, sheet, removedHeight);
}
