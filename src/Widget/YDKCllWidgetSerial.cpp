// Running serial numbers: a number typed into a row's number cell renumbers the rows after it,
// and typing into an unnumbered row gives it the next number, on its sheet and the sheets that
// continue the numbering.
#include "YDKCllWidget.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"

#include <algorithm>

namespace {

using SerialCell = YDKCllConfig::CellInfo;

QString serialText(QAxWidget *x, const SerialCell &cell)
{
    return x->dynamicCall("GetCellString(int, int, int)", cell.column, cell.row, cell.sheet).toString();
}

} // namespace

bool YDKCllWidget::renumberSerialCells(QString &text, int column, int row, int sheet)
{
    const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();
    const QString previous = m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
    const auto found = m_serialCells.constFind(QStringLiteral("%1_%2").arg(sheet).arg(row));
    if (found == m_serialCells.constEnd())
        return false;
    const SerialCell own = *found;

    if (column == own.column) {
        bool ok = false;
        const int typed = text.toInt(&ok, 10);
        if (!ok) {
            // Not a number: the cell keeps what it had.
            text = previous;
            return false;
        }
        renumberRun(followingSerialCells(sheet, row, sheets), typed);
        return true;
    }

    if (!serialText(m_control, own).isEmpty())
        return false;
    // The nearest number above: on this sheet, else on the nearest earlier sheet that has one.
    int above = 0;
    bool foundAbove = false;
    for (int s = sheet; s >= 0 && !foundAbove; --s) {
        QList<SerialCell> cells;
        for (const SerialCell &cell : m_serialCells) {
            if (cell.sheet == s && (s != sheet || cell.row < row))
                cells.append(cell);
        }
        std::sort(cells.begin(), cells.end(), [](const SerialCell &a, const SerialCell &b) { return a.row > b.row; });
        for (const SerialCell &cell : cells) {
            above = serialText(m_control, cell).toInt(&foundAbove, 10);
            if (foundAbove)
                break;
        }
    }
    const int number = foundAbove ? above + 1 : 1;
    m_control->dynamicCall(
        "SetCellString(int, int, int, QString)", own.column, own.row, own.sheet, QString::number(number));
    renumberRun(followingSerialCells(sheet, row, sheets), number);
    return true;
}

QList<YDKCllConfig::CellInfo> YDKCllWidget::numberedSerialRows(int sheet, int afterRow) const
{
    QList<SerialCell> cells;
    for (const SerialCell &cell : m_serialCells) {
        if (cell.sheet == sheet && cell.row > afterRow && !serialText(m_control, cell).isEmpty())
            cells.append(cell);
    }
    std::sort(cells.begin(), cells.end(), [](const SerialCell &a, const SerialCell &b) { return a.row < b.row; });
    return cells;
}

QList<YDKCllConfig::CellInfo> YDKCllWidget::followingSerialCells(int sheet, int row, int sheets) const
{
    QList<SerialCell> following = numberedSerialRows(sheet, row);
    for (int s = sheet + 1; s < sheets; ++s) {
        const QList<SerialCell> cells = numberedSerialRows(s, -1);
        if (cells.isEmpty())
            continue;
        const int first = strToInt(serialText(m_control, cells.first()));
        if (following.isEmpty()) {
            // Nothing numbered after the edit yet: a sheet that starts again at 1 continues it.
            if (first == 1)
                following += cells;
            continue;
        }
        if (first != strToInt(serialText(m_control, following.last())) + 1)
            break;
        following += cells;
    }
    return following;
}

void YDKCllWidget::renumberRun(const QList<YDKCllConfig::CellInfo> &cells, int start)
{
    // The run is found before anything is written, so a cell that is no number stops the edit
    // with every following cell as it was.
    int length = cells.isEmpty() ? 0 : 1;
    if (!cells.isEmpty()) {
        int number = strToInt(serialText(m_control, cells.first()));
        for (; length < cells.size(); ++length) {
            const int next = strToInt(serialText(m_control, cells.at(length)));
            if (next != number + 1)
                break;
            number = next;
        }
    }
    for (int i = 0; i < length; ++i) {
        const SerialCell &cell = cells.at(i);
        m_control->dynamicCall(
            "SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, QString::number(start + i + 1));
    }
}
