// Technical disclosures: when a content line gets shorter, the sheets after it give up as many
// characters from their first line to the last line of the sheet before, emptied lines lose
// their row, and a picture at the top of a sheet moves back when the freed height allows.
#include "YDKCllWidget.h"

#include "QAxWidget.h"

#include <QFont>
#include <QFontMetrics>

int YDKCllWidget::cellFontHeight(int column, int row, int sheet)
{
    const double size = m_control->dynamicCall("GetCellFontSize(int, int, int)", column, row, sheet).toDouble();
    const int index = m_control->dynamicCall("GetCellFont(int, int, int)", column, row, sheet).toInt();
    const QString family = m_control->dynamicCall("GetFontName(int)", index).toString();
    QFont font(family);
    if (size > 0)
        font.setPointSizeF(size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return QFontMetrics(font).height();
}

void YDKCllWidget::reflowDisclosureText(
    int startRow, int removedLength, int row, QString &text, int column, int sheet, int removedHeight)
{
    auto cellText = [this, column](int r, int s) {
        return m_control->dynamicCall("GetCellString(int, int, int)", column, r, s).toString();
    };
    auto setCellText = [this, column](int r, int s, const QString &t) {
        m_control->dynamicCall("SetCellString(int, int, int, QString)", column, r, s, t);
    };
    const int sheets = m_control->dynamicCall("GetTotalSheets()").toInt();

    // A sheet whose predecessor has no content row to take its characters keeps them: moving
    // them would remove text without placing it anywhere (end rows of later sheets are lost
    // when a table is reloaded).
    QList<int> movingSheets;
    for (int j = sheet + 1; j < sheets; ++j) {
        const int target = j - 1;
        const int last = disclosureLastRow(target);
        if (last < startRow)
            continue;
        movingSheets.append(j);
        const QString chunk = cellText(startRow, j).left(removedLength);
        if (target == sheet && last == row)
            text += chunk;
        else
            setCellText(last, target, cellText(last, target) + chunk);
    }

    for (int j : movingSheets) {
        const QString rest = cellText(startRow, j).mid(removedLength);
        const int picture = m_control->dynamicCall("GetCellImageIndex(int, int, int)", column, startRow, j).toInt();
        if (picture < 0) {
            if (rest.isEmpty())
                m_control->dynamicCall("DeleteRow(int, int, int)", startRow, 1, j);
            else
                setCellText(startRow, j, rest);
            continue;
        }
        const int height = m_control->dynamicCall("GetRowHeight(int, int, int)", 1, startRow, j).toInt();
        if (removedHeight <= height)
            continue;
        const int previous = j - 1;
        const int last = disclosureLastRow(previous);
        m_control->dynamicCall("InsertRow2(int, int, int, int)", last + 1, 1, previous, 2);
        m_control->dynamicCall(
            "SetCellImage(int, int, int, int, int, int, int)", column, last + 1, previous, picture, 0, 0, 0);
        m_control->dynamicCall("DeleteRow(int, int, int)", startRow, 1, j);
    }
}
