// The view's page-break lines come from the paginator that prints, so they match the pages.
#include "CellControl.h"
#include "CellPaginator.h"
#include "CellView.h"

#include <QPainter>

void CellView::paintPageBreaks(QPainter &p) const
{
    if (m_cols.isEmpty() || m_rows.isEmpty())
        return;
    const CellPaginator pages(m_control->m_book, m_control->m_cur);
    const int left = m_cols.first().pos, right = m_cols.last().pos + m_cols.last().size - 1;
    const int top = m_rows.first().pos, bottom = m_rows.last().pos + m_rows.last().size - 1;
    QVector<QLine> lines;
    // A page ends on the last pixel of its last line, where the grid is; the last page draws none.
    for (int k = 0; k + 1 < pages.colBands().size(); ++k) {
        const int c = pages.colBands()[k].last;
        if (c >= m_cols.first().index && c <= m_cols.last().index)
            lines.append(QLine(colX(c + 1) - 1, top, colX(c + 1) - 1, bottom));
    }
    for (int k = 0; k + 1 < pages.rowBands().size(); ++k) {
        const int r = pages.rowBands()[k].last;
        if (r >= m_rows.first().index && r <= m_rows.last().index)
            lines.append(QLine(left, rowY(r + 1) - 1, right, rowY(r + 1) - 1));
    }
    if (lines.isEmpty())
        return;
    // Dashes from each line's start at the view's edge, PageBreakDashPx long with their gap.
    p.setPen(QPen(QColor(0x1f, 0x4e, 0xc8), 1, Qt::DashLine));
    p.drawLines(lines);
}
