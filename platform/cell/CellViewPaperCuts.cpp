// The screen follows paper: a moment after the content or the sheet shown changed and the user
// paused, the print subsystem's fitter lays out a copy of the sheet as a print does, and the view
// shows each row at the height paper prints it, breaks each text into paper's lines at paper's
// size (both at the sheet's own scale and the zoom), marks the cells that print cut and shows
// "###" where paper prints it. A change that leaves the content as it was fitted (the program's
// handlers of a cursor move set row heights and lists they already have) fits nothing.
#include "CellView.h"

#include "CellControl.h"
#include "CellPainter.h"
#include "CellWorkbook.h"

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

CellView::PaperFitter &paperFitter()
{
    static CellView::PaperFitter fitter;
    return fitter;
}

// A fit costs about as much as preparing the sheet's print, some 10 ms for a thousand cells:
// sheets larger than this keep the screen's own fitting, so no edit of a long list waits for it.
constexpr qint64 MaxFittedCells = 10000;
// After the last change, key or click: typing on waits for no fit.
constexpr int FitDelayMs = 250;

} // namespace

void CellView::setPaperFitter(const PaperFitter &fitter)
{
    paperFitter() = fitter;
}

bool CellView::paperVerdictsCurrent() const
{
    return m_verdictSheet == m_control->m_cur && m_verdictGeneration == m_control->m_contentGeneration;
}

void CellView::schedulePaperVerdicts()
{
    if (!paperFitter() || paperVerdictsCurrent())
        return;
    // Every call of the program reaches here, reads too: only a change of the content or of the
    // sheet shown starts the pause again, or a program reading the control now and then (a
    // status line, a poll) would hold paper's fit off for good.
    const int sheet = m_control->m_cur;
    const quint64 generation = m_control->m_contentGeneration;
    if (m_paperTimer && m_paperTimer->isActive() && m_pauseSheet == sheet && m_pauseGeneration == generation)
        return;
    m_pauseSheet = sheet;
    m_pauseGeneration = generation;
    if (!m_paperTimer) {
        m_paperTimer = new QTimer(this);
        m_paperTimer->setSingleShot(true);
        connect(m_paperTimer, &QTimer::timeout, this, &CellView::refreshPaperVerdicts);
    }
    m_paperTimer->start(FitDelayMs);
}

void CellView::holdPaperVerdicts()
{
    if (m_paperTimer && m_paperTimer->isActive())
        m_paperTimer->start(FitDelayMs);
}

void CellView::refreshPaperVerdicts()
{
    static bool fitting = false; // the fitter's own controls show no view, but never twice at once
    if (fitting || !paperFitter() || !isVisible() || paperVerdictsCurrent())
        return;
    const int sheet = m_control->m_cur;
    const CellSheet &s = this->sheet();
    const quint64 generation = m_control->m_contentGeneration;
    if (qint64(s.rows) * s.cols > MaxFittedCells) {
        m_paperLayout = CellPaperLayout();
        m_verdictSheet = -1;
        m_fittedBook.reset();
        return;
    }
    if (m_editor && m_editor->isVisible()) {
        m_paperTimer->start(FitDelayMs); // the user is typing into a cell
        return;
    }
    const CellWorkbook &book = m_control->m_book;
    if (m_verdictSheet == sheet && m_fittedBook && *m_fittedBook == book) {
        m_verdictGeneration = generation;
        return;
    }
    fitting = true;
    CellPaperLayout layout = paperFitter()(book, sheet);
    fitting = false;
    // Paper gives a blank row's whole height to the texts around it when they lack more than the
    // blank rows spare; on screen such a row keeps its own, or a row the user just inserted to
    // type into vanishes a moment later and no click reaches it.
    if (layout.rowHeights.size() == s.rows + 1) {
        for (int r = 1; r <= s.rows; ++r) {
            if (!s.rowHidden[r] && tenthsToPx(layout.rowHeights[r]) == 0)
                layout.rowHeights[r] = s.rowHeights[r];
        }
    }
    // On the sheet it showed, the row the user looks at (or is about to click) stays where it
    // shows; the rest move. A sheet come back to shows as it was left.
    const int kept = m_verdictSheet == sheet || m_verdictSheet < 0 ? rowKeptInPlace() : 0;
    const int keptAt = kept > 0 ? rowY(kept) : 0;
    m_paperLayout = std::move(layout);
    m_verdictSheet = sheet;
    m_verdictGeneration = generation;
    if (m_fittedBook)
        *m_fittedBook = book;
    else
        m_fittedBook = std::make_unique<CellWorkbook>(book);
    m_linesValid = false; // the rows take paper's heights
    findTallRows();
    if (kept > 0)
        keepRowAt(kept, keptAt);
    syncVerticalBar();
    update();
}

int CellView::rowKeptInPlace() const
{
    computeLines();
    const QRect area = sheetArea();
    const int top = m_control->viewTop();
    if (area.contains(m_pointer) && m_pointer.y() >= top) {
        for (const Line &l : m_rows) {
            if (m_pointer.y() >= l.pos && m_pointer.y() < l.pos + l.size)
                return l.index;
        }
    }
    const int active = m_control->m_views[m_control->m_cur].row;
    for (const Line &l : m_rows) {
        if (l.index == active && l.pos >= top && l.pos <= area.bottom())
            return l.index;
    }
    return 0;
}

void CellView::keepRowAt(int row, int y)
{
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    const CellSheet &s = this->sheet();
    // Where the view's top lies in the sheet's pixels (unzoomed) to show the row's top at y.
    const int scrolled = shownRowTopPx(row) - int((y - m_control->viewTop()) / m_control->m_zoom + 0.5);
    int top = 0;
    int r = 1;
    for (; r < s.rows; ++r) {
        const int h = shownRowPx(r);
        if (h > 0 && top + h > scrolled)
            break;
        top += h;
    }
    v.topRow = r;
    v.topPx = std::max(0, std::min(scrolled - top, topPxLimit(r)));
    m_linesValid = false;
}

int CellView::shownRowPx(int row) const
{
    const CellSheet &s = sheet();
    if (row < 1 || row > s.rows || s.rowHidden[row])
        return 0;
    const QVector<int> &paper = m_paperLayout.rowHeights;
    // A layout made before rows came or went does not fit the sheet any more.
    if (m_verdictSheet == m_control->m_cur && paper.size() == s.rows + 1)
        return tenthsToPx(paper[row]);
    return tenthsToPx(s.rowHeights[row]);
}

int CellView::shownRowTopPx(int row) const
{
    const CellSheet &s = sheet();
    if (m_verdictSheet != m_control->m_cur || m_paperLayout.rowHeights.size() != s.rows + 1)
        return s.rowTopPx(row);
    int y = 0;
    for (int r = 1; r < row; ++r)
        y += shownRowPx(r);
    return y;
}

void CellView::paintUnseen()
{
    QImage scratch(size(), QImage::Format_RGB32);
    QPainter p(&scratch);
    paintView(p);
}

double CellView::shownTextPoints(int col, int row)
{
    return shownTextSizes().value(CellPainter::cellKey(col, row), 0);
}

QHash<quint64, double> CellView::shownTextSizes()
{
    QHash<quint64, double> sizes;
    m_painter->setShownSizes(&sizes);
    paintUnseen();
    m_painter->setShownSizes(nullptr);
    return sizes;
}

QHash<quint64, QStringList> CellView::shownLines()
{
    QHash<quint64, QStringList> lines;
    m_painter->setDrawnLines(&lines);
    paintUnseen();
    m_painter->setDrawnLines(nullptr);
    return lines;
}
