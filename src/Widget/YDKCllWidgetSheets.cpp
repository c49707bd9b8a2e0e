// Sheet initialisation at load: the request-form number and the per-sheet scan.
#include "YDKCllWidget.h"

#include "CellTextStates.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QStringList>
#include <QTreeWidgetItem>
#include <QVector>
#include <algorithm>

void YDKCllWidget::fillRequestNumber()
{
    const int count = m_cllConfig->requestFillingCount();
    if (count == 0)
        return;
    const YDKCllConfig::CellNumberInfo record = m_cllConfig->requestFillingAt(count - 1);
    if (record.number != 0)
        return;
    if (!m_control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet)
             .toString()
             .isEmpty())
        return;
    // No tree item, no counter: a made-up number would be wrong, so the cell stays empty.
    const YDKProjectTreeItems *items
        = m_project && m_project->projectData() ? m_project->projectData()->projectTreeItems() : nullptr;
    const QTreeWidgetItem *item = items ? items->value(m_tableId) : nullptr;
    if (!item)
        return;
    const int counter = item->data(0, TableCounterRole).toInt();
    if (counter < 100) {
        m_control->dynamicCall("SetCellNumType(int, int, int, int)", record.column, record.row, record.sheet, 7);
        m_control->dynamicCall("SetCellString(int, int, int, QString)", record.column, record.row, record.sheet,
            QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')));
    } else {
        m_control->dynamicCall(
            "SetCellString(int, int, int, QString)", record.column, record.row, record.sheet, QString::number(counter));
    }
}

void YDKCllWidget::scanSheet(int sheet)
{
    m_control->dynamicCall("SetCurSheet(int)", sheet);
    const int rows = m_control->dynamicCall("GetRows(int)", sheet).toInt();
    const int columns = m_control->dynamicCall("GetCols(int)", sheet).toInt();
    if (rows <= 1 || columns <= 1)
        return;
    // The sheet is read a few rows per call, each call saying of every cell what the scan needs
    // (text or none, a doubled return, check cell, picture) instead of three calls per cell;
    // only texts that change are read. The rows' best heights are asked while their cells are
    // still in the processor's caches. A control without batch reads answers nothing, and the
    // cells are read one by one.
    const int width = columns - 1;
    constexpr int RowsPerRead = 8;
    QVector<int> states;
    bool batched = false;
    for (int r = 1; r < rows; ++r) {
        // A rewritten text may change formula results read in advance: the rest of those rows
        // are read cell by cell, and the next rows afresh.
        if ((r - 1) % RowsPerRead == 0) {
            const int count = std::min(RowsPerRead, rows - r);
            states = m_control
                         ->dynamicCall("GetCellTextStates(int, int, int, int, int)", 1, r, width, r + count - 1, sheet)
                         .value<QVector<int>>();
            batched = states.size() == width * count;
        }
        bool hasText = false; // a row without text keeps its height
        bool hasPicture = false;
        for (int c = 1; c < columns; ++c) {
            int state;
            QString read;
            if (batched) {
                state = states.at((r - 1) % RowsPerRead * width + (c - 1));
            } else {
                state = m_control->dynamicCall("GetCellImageIndex(int,int,int)", c, r, sheet).toInt() >= 0
                    ? CellTextStates::Picture
                    : 0;
                if (m_control->dynamicCall("GetCellType(int, int, int)", c, r, sheet).toInt() == 4) {
                    state |= CellTextStates::CheckCell;
                } else {
                    read = m_control->dynamicCall("GetCellString(int, int, int)", c, r, sheet).toString();
                    state |= CellTextStates::ofText(read);
                }
            }
            if (state & CellTextStates::Picture)
                hasPicture = true;
            if (state & CellTextStates::CheckCell)
                continue;
            // Writing an unchanged cell back would turn its formula or number into plain text.
            if (state & CellTextStates::DoubledReturn) {
                if (batched)
                    read = m_control->dynamicCall("GetCellString(int, int, int)", c, r, sheet).toString();
                read.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
                const bool locked = m_control->dynamicCall("GetCellInput(int, int, int)", c, r, sheet).toInt() == 5;
                if (locked)
                    m_control->dynamicCall("SetCellInput(int, int, int, int)", c, r, sheet, 0);
                m_control->dynamicCall("SetCellString(int, int, int, QString)", c, r, sheet, read);
                if (locked)
                    m_control->dynamicCall("SetCellInput(int, int, int, int)", c, r, sheet, 5);
                batched = false;
            }
            if (state & CellTextStates::NotEmpty)
                hasText = true;
        }
        if (!hasText || hasPicture)
            continue;
        const int best = m_control->dynamicCall("GetRowBestHeight(int)", r).toInt();
        const int height = m_control->dynamicCall("GetRowHeight(int, int, int)", 1, r, sheet).toInt();
        if (height < best)
            m_control->dynamicCall("SetRowHeight(int, int, int, int)", 1, best, r, sheet);
    }
}
