// Sheet initialisation at load: the request-form number and the per-sheet scan.
#include "YDKCllWidget.h"

#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QStringList>
#include <QTreeWidgetItem>
#include <QVector>

namespace {

// Whether a text holds "\r\r". Cell texts are mostly empty or short and hold no carriage return.
bool hasDoubledReturn(const QString &text)
{
    const QChar *c = text.constData(), *end = c + text.size();
    for (; c != end; ++c) {
        if (c->unicode() == '\r' && c + 1 != end && c[1].unicode() == '\r')
            return true;
    }
    return false;
}

} // namespace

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
    // The sheet is read with one call of each kind instead of three calls per cell. A control
    // without batch reads answers nothing, and the cells are read one by one.
    const int width = columns - 1;
    const int cells = width * (rows - 1);
    const QStringList texts
        = m_control->dynamicCall("GetCellStrings(int, int, int, int, int)", 1, 1, width, rows - 1, sheet)
              .toStringList();
    const QVector<int> types
        = m_control->dynamicCall("GetCellTypes(int, int, int, int, int)", 1, 1, width, rows - 1, sheet)
              .value<QVector<int>>();
    const QVector<int> pictures
        = m_control->dynamicCall("GetCellImageIndexes(int, int, int, int, int)", 1, 1, width, rows - 1, sheet)
              .value<QVector<int>>();
    // A rewritten text may change formula results read in advance: from then on, cell by cell.
    bool batched = texts.size() == cells && types.size() == cells && pictures.size() == cells;
    for (int r = 1; r < rows; ++r) {
        bool hasText = false; // a row without text keeps its height
        bool hasPicture = false;
        for (int c = 1; c < columns; ++c) {
            const int k = (r - 1) * width + (c - 1);
            const int picture = batched ? pictures.at(k)
                                        : m_control->dynamicCall("GetCellImageIndex(int,int,int)", c, r, sheet).toInt();
            if (picture >= 0)
                hasPicture = true;
            const int type
                = batched ? types.at(k) : m_control->dynamicCall("GetCellType(int, int, int)", c, r, sheet).toInt();
            if (type == 4)
                continue;
            QString single;
            const QString &read = batched
                ? texts.at(k)
                : (single = m_control->dynamicCall("GetCellString(int, int, int)", c, r, sheet).toString());
            // Writing an unchanged cell back would turn its formula or number into plain text.
            if (hasDoubledReturn(read)) {
                QString text = read;
                text.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
                const bool locked = m_control->dynamicCall("GetCellInput(int, int, int)", c, r, sheet).toInt() == 5;
                if (locked)
                    m_control->dynamicCall("SetCellInput(int, int, int, int)", c, r, sheet, 0);
                m_control->dynamicCall("SetCellString(int, int, int, QString)", c, r, sheet, text);
                if (locked)
                    m_control->dynamicCall("SetCellInput(int, int, int, int)", c, r, sheet, 5);
                batched = false;
                hasText = true;
            } else if (!read.isEmpty()) {
                hasText = true;
            }
        }
        if (!hasText || hasPicture)
            continue;
        const int best = m_control->dynamicCall("GetRowBestHeight(int)", r).toInt();
        const int height = m_control->dynamicCall("GetRowHeight(int, int, int)", 1, r, sheet).toInt();
        if (height < best)
            m_control->dynamicCall("SetRowHeight(int, int, int, int)", 1, best, r, sheet);
    }
}
