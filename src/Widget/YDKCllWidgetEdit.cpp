// The end of a cell edit: the edit chain and the technical-disclosure step.
#include "YDKCllWidget.h"

#include "QAxWidget.h"
#include "RVNException.h"

#include <exception>
#include <set>

void YDKCllWidget::editFinish(QString &text, int &accept)
{
    if (accept == 0)
        return;
    // The control is in the middle of its event: whatever a handler throws is shown here, and
    // the control then commits what the text holds.
    try {
        const int column = m_control->dynamicCall("GetCurrentCol()").toInt();
        const int row = m_control->dynamicCall("GetCurrentRow()").toInt();
        const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
        const QString oldText = m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
        if (oldText == text)
            return;
        runEditChain(text, column, row, sheet);
        applyDisclosureEdit(oldText, text, column, row, sheet);
    } catch (const RVNException &e) {
        reportFailure(e.message());
    } catch (const std::exception &e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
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

void YDKCllWidget::followUserAction()
{
    try {
        applyCellChanges();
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

void YDKCllWidget::applyChangedFillingCells()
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
        applyFillingEdit(record, text);
    }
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
    text.remove(QStringLiteral("\r\n"));
    if (text.isEmpty() && row != disclosureLastRow(sheet)) {
        m_control->dynamicCall("DeleteRow(int, int, int)", row, 1, sheet);
        m_cllConfig->setContentEndRow(sheet, lastRow);
    }
    reflowDisclosureText(startRow, removedLength, row, text, column, sheet, removedHeight);
}
