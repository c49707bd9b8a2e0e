#include "CellView.h"

#include "CellControl.h"
#include "CellPaint.h"
#include "CellPainter.h"
#include "CellPropertyDlg.h"
#include "FormulaWizard.h"
#include "SortStyleSheetDlg.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

#include <limits>

namespace {

constexpr int DropButtonPx = 16;
constexpr int HandlePx = 7;

QString fromDisplay(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

} // namespace

CellView::CellView(CellControl *control)
    : m_control(control)
    , m_painter(new CellPainter(control->m_book, CellPainter::Screen))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled); // Chinese input starts an edit like typing
    // The pointer's row stays in place while paper's row heights arrive: the view follows it.
    setMouseTracking(true);
    setMinimumSize(1, 1);
}

CellView::~CellView() = default;

const CellSheet &CellView::sheet() const
{
    return m_control->m_book.sheets[m_control->m_cur];
}

void CellView::ensureChildren()
{
    if (m_vBar)
        return;
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_tabs = new QTabBar(this);
    m_editor = new QPlainTextEdit(this);
    for (QWidget *w : {static_cast<QWidget *>(m_vBar), static_cast<QWidget *>(m_hBar), static_cast<QWidget *>(m_tabs)})
        w->setFocusPolicy(Qt::NoFocus);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->installEventFilter(this);
    m_editor->hide();
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setTabChangesFocus(false);
    m_editor->document()->setDocumentMargin(1);
    m_editor->installEventFilter(this);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 2px solid #217346; background: white; }"));
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        m_control->userSetEditorText(fromDisplay(m_editor->toPlainText()));
        syncEditor();
    });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        const Placement before = placement();
        setTopFromBar(v);
        showScrolled(before);
        syncEditor();
    });
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        const Placement before = placement();
        m_control->m_views[m_control->m_cur].leftCol = v;
        showScrolled(before);
        syncEditor();
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_syncing || index < 0)
            return;
        m_selectedFloat.clear();
        m_control->userSwitchSheet(index);
        syncWidgets();
    });
}

void CellView::installBuiltInRunners()
{
    CellControl::setMenuRunner([](const QVector<QPair<int, QString>> &items) {
        QMenu menu(QApplication::activeWindow());
        for (const auto &item : items)
            menu.addAction(item.second)->setData(item.first);
        QAction *chosen = menu.exec(QCursor::pos());
        return chosen ? chosen->data().toInt() : -1;
    });
    CellControl::setFormatDialogRunner([](CellControl::FormatDialog &dialog) {
        CellPropertyDlg dlg(dialog, QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        dialog = dlg.result();
        return true;
    });
    CellControl::setFormulaDialogRunner([](QString &formula) {
        FormulaWizard dlg(formula, QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        formula = dlg.formula();
        return true;
    });
    CellControl::setMessageRunner([](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, QApplication::activeWindow());
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
    });
    CellControl::setSortDialogRunner([](const QStringList &labels, QVector<int> &order) {
        SortStyleSheetDlg dlg(labels, QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        order = dlg.order();
        return true;
    });
}

// --- Synchronisation with the model ----------------------------------------------------------------

void CellView::modelChanged()
{
    m_linesValid = false;
    if (!isVisible())
        return; // showEvent catches up; hidden controls stay cheap
    schedulePaperVerdicts();
    syncEditor();
    ensureActiveVisible();
    if (!m_updatePending) {
        m_updatePending = true;
        update();
    }
    if (!m_syncPending) {
        m_syncPending = true;
        QTimer::singleShot(0, this, [this] {
            m_syncPending = false;
            syncWidgets();
        });
    }
}

void CellView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureChildren();
    m_linesValid = false;
    syncWidgets();
    schedulePaperVerdicts();
}

void CellView::syncWidgets()
{
    ensureChildren();
    m_syncing = true;
    const CellWorkbook &book = m_control->m_book;
    QStringList labels;
    for (const CellSheet &s : book.sheets)
        labels << s.label;
    if (labels != m_tabLabels) {
        while (m_tabs->count() > 0)
            m_tabs->removeTab(m_tabs->count() - 1);
        for (const QString &l : labels)
            m_tabs->addTab(l);
        m_tabLabels = labels;
    }
    if (m_tabs->currentIndex() != m_control->m_cur)
        m_tabs->setCurrentIndex(m_control->m_cur);
    m_syncing = false;
    layoutChildren();
    syncEditor();
    ensureActiveVisible();
    update();
}

void CellView::layoutChildren()
{
    if (!m_vBar)
        return;
    m_syncing = true;
    const QRect inner = rect();
    const bool tabs = m_control->m_showTabs, hScroll = m_control->m_hScroll, vScroll = m_control->m_vScroll;
    const int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int bottomH = tabs ? std::max(barW, m_tabs->sizeHint().height()) : (hScroll ? barW : 0);
    const int right = inner.right() + 1 - (vScroll ? barW : 0);
    m_vBar->setVisible(vScroll);
    m_vBar->setGeometry(right, inner.top(), barW, inner.height() - bottomH);
    const int tabsW = tabs ? (hScroll ? std::min(m_tabs->sizeHint().width(), inner.width() / 2) : inner.width()) : 0;
    m_tabs->setVisible(tabs);
    m_tabs->setGeometry(inner.left(), inner.bottom() + 1 - bottomH, tabsW, bottomH);
    m_hBar->setVisible(hScroll);
    m_hBar->setGeometry(
        inner.left() + tabsW, inner.bottom() + 1 - bottomH, inner.width() - tabsW - (vScroll ? barW : 0), bottomH);
    const CellSheet &s = sheet();
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    findTallRows();
    m_linesValid = false;
    computeLines();
    syncVerticalBar();
    m_vBar->setPageStep(std::max(1, m_rows.size() - 1));
    m_hBar->setRange(1, std::max(1, s.cols));
    m_hBar->setPageStep(std::max(1, m_cols.size() - 1));
    m_hBar->setValue(v.leftCol);
    m_syncing = false;
}

void CellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_linesValid = false;
    if (m_vBar)
        layoutChildren();
    syncEditor();
}

void CellView::syncEditor()
{
    if (!m_editor)
        return;
    const CellControl &c = *m_control;
    const bool show = c.m_editorOpen && c.m_editorSheet == c.m_cur;
    if (!show) {
        if (m_editor->isVisible()) {
            if (m_editor->hasFocus())
                setFocus(Qt::OtherFocusReason);
            m_editor->hide();
        }
        return;
    }
    const CellSheet &s = sheet();
    if (!s.isCell(c.m_editorCol, c.m_editorRow))
        return;
    const int m = s.mergeAt(c.m_editorCol, c.m_editorRow);
    QRect r = blockRect(m >= 0 ? s.merges[m] : CellRange {c.m_editorCol, c.m_editorRow, c.m_editorCol, c.m_editorRow});
    r = r.adjusted(-2, -2, 1, 1);
    r.setWidth(std::max(r.width(), 80));
    r.setHeight(std::max(r.height(), 24));
    if (fromDisplay(m_editor->toPlainText()) != c.m_editorText || !m_editor->isVisible()) {
        m_syncing = true;
        const Cell &cell = s.cell(c.m_editorCol, c.m_editorRow);
        m_painter->setScale(m_control->m_zoom);
        m_editor->setFont(m_painter->cellFont(cell.format, this).font);
        if (fromDisplay(m_editor->toPlainText()) != c.m_editorText)
            m_editor->setPlainText(cellDisplayText(c.m_editorText));
        m_editor->moveCursor(QTextCursor::End);
        m_syncing = false;
    }
    // The editor grows to show every line and the longest one, within the sheet area.
    const QFontMetrics fm(m_editor->font());
    const QStringList lines = cellDisplayText(c.m_editorText).split(QLatin1Char('\n'));
    int longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, fm.horizontalAdvance(line));
    const QRect area = sheetArea();
    r.setWidth(std::max(r.width(), std::min(longest + 16, area.right() - r.left())));
    r.setHeight(std::max(r.height(), std::min(int(lines.size()) * fm.lineSpacing() + 14, area.bottom() - r.top())));
    m_editor->setGeometry(r);
    if (!m_editor->isVisible()) {
        m_editor->show();
        m_editor->setFocus(Qt::OtherFocusReason);
    }
}

void CellView::ensureActiveVisible()
{
    // Kept per sheet, so coming back to a sheet (its tab, an undo or a sort of the sheets) shows
    // it scrolled as it was left, even where paper's row heights arrived meanwhile and cut its
    // active cell; only a move of that cell brings it into view.
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    if (v.shownCol == v.col && v.shownRow == v.row)
        return;
    v.shownCol = v.col;
    v.shownRow = v.row;
    const CellSheet &s = sheet();
    if (!s.isCell(v.col, v.row) || !isVisible())
        return;
    const QRect area = sheetArea();
    const double zoom = m_control->m_zoom;
    const int oldTop = v.topRow, oldTopPx = v.topPx, oldLeft = v.leftCol;
    showActiveRow();
    auto fit = [zoom](int &first, int target, int available, auto sizeOf) {
        if (target < first) {
            first = target;
            return;
        }
        // Scroll down only as far as needed to show the whole target line.
        int used = 0;
        for (int i = target; i >= first; --i) {
            used += int(sizeOf(i) * zoom + 0.5);
            if (used > available) {
                first = std::min(target, i + 1);
                return;
            }
        }
    };
    fit(v.leftCol, v.col, area.right() + 1 - m_control->viewLeft(),
        [&s](int c) { return s.colHidden[c] ? 0 : tenthsToPx(s.colWidths[c]); });
    if (oldTop != v.topRow || oldTopPx != v.topPx || oldLeft != v.leftCol) {
        m_linesValid = false;
        if (m_vBar) {
            syncVerticalBar();
            m_syncing = true;
            m_hBar->setValue(v.leftCol);
            m_syncing = false;
        }
    }
}

// --- Geometry ----------------------------------------------------------------------------------------

QRect CellView::sheetArea() const
{
    QRect r = rect();
    if (m_vBar) {
        if (m_vBar->isVisibleTo(this))
            r.setRight(m_vBar->x() - 1);
        if (m_tabs->isVisibleTo(this) || m_hBar->isVisibleTo(this))
            r.setBottom(std::min(m_tabs->isVisibleTo(this) ? m_tabs->y() : r.bottom() + 1,
                            m_hBar->isVisibleTo(this) ? m_hBar->y() : r.bottom() + 1)
                - 1);
    }
    return r;
}

void CellView::computeLines() const
{
    if (m_linesValid)
        return;
    m_linesValid = true;
    const CellSheet &s = sheet();
    // A scroll position left beyond the end by deletions or undo comes back to the last line.
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    v.topRow = std::max(1, std::min(v.topRow, s.rows));
    v.leftCol = std::max(1, std::min(v.leftCol, s.cols));
    const QRect area = sheetArea();
    const double zoom = m_control->m_zoom;
    auto build = [zoom](QVector<Line> &out, int &shownPx, int first, int count, int origin, int end, auto sizeOf) {
        out.clear();
        int unzoomed = 0;
        for (int i = first; i <= count; ++i) {
            const int size = sizeOf(i);
            if (size <= 0)
                continue;
            const int pos = origin + int(unzoomed * zoom + 0.5);
            if (pos > end)
                break;
            unzoomed += size;
            out.append({i, pos, origin + int(unzoomed * zoom + 0.5) - pos});
        }
        shownPx = unzoomed;
    };
    build(m_cols, m_colsShownPx, v.leftCol, s.cols, m_control->viewLeft(), area.right(),
        [&s](int c) { return s.colHidden[c] ? 0 : tenthsToPx(s.colWidths[c]); });
    m_topPxShown = std::max(0, std::min(v.topPx, topPxLimit(v.topRow)));
    build(
        m_rows, m_rowsShownPx, v.topRow, s.rows, rowsOrigin(), area.bottom(), [this](int r) { return shownRowPx(r); });
}

int CellView::rowsOrigin() const
{
    return m_control->viewTop() - int(m_topPxShown * m_control->m_zoom + 0.5);
}

int CellView::scrolledPx(bool rows) const
{
    const CellSheet &s = sheet();
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    computeLines();
    return rows ? shownRowTopPx(v.topRow) + m_topPxShown : s.colLeftPx(v.leftCol);
}

// Left edge of a column in widget pixels, also beyond the view's edges: a merged block reaching
// past them is laid out over its whole extent, as a scroll that brings the rest in shows it.
int CellView::colX(int col) const
{
    computeLines();
    if (!m_cols.isEmpty() && col >= m_cols.first().index) {
        for (const Line &l : m_cols) {
            if (l.index >= col)
                return l.pos;
        }
        const CellSheet &s = sheet();
        int unzoomed = m_colsShownPx;
        for (int c = m_cols.last().index + 1; c < col && c <= s.cols; ++c)
            unzoomed += s.colHidden[c] ? 0 : tenthsToPx(s.colWidths[c]);
        return m_control->viewLeft() + int(unzoomed * m_control->m_zoom + 0.5);
    }
    const CellSheet &s = sheet();
    const int first = m_control->m_views[m_control->m_cur].leftCol;
    int unzoomed = 0;
    for (int c = std::max(col, 1); c < first && c <= s.cols; ++c)
        unzoomed += s.colHidden[c] ? 0 : tenthsToPx(s.colWidths[c]);
    return m_control->viewLeft() - int(unzoomed * m_control->m_zoom + 0.5);
}

int CellView::rowY(int row) const
{
    computeLines();
    if (!m_rows.isEmpty() && row >= m_rows.first().index) {
        for (const Line &l : m_rows) {
            if (l.index >= row)
                return l.pos;
        }
        const CellSheet &s = sheet();
        int unzoomed = m_rowsShownPx;
        for (int r = m_rows.last().index + 1; r < row && r <= s.rows; ++r)
            unzoomed += shownRowPx(r);
        return rowsOrigin() + int(unzoomed * m_control->m_zoom + 0.5);
    }
    const CellSheet &s = sheet();
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    int unzoomed = m_topPxShown;
    for (int r = std::max(row, 1); r < v.topRow && r <= s.rows; ++r)
        unzoomed += shownRowPx(r);
    return m_control->viewTop() - int(unzoomed * m_control->m_zoom + 0.5);
}

QRect CellView::blockRect(const CellRange &b) const
{
    return QRect(QPoint(colX(b.c1), rowY(b.r1)), QPoint(colX(b.c2 + 1) - 1, rowY(b.r2 + 1) - 1));
}

QRect CellView::cellRect(int col, int row) const
{
    const CellSheet &s = sheet();
    if (!s.isCell(col, row))
        return QRect();
    const int m = s.mergeAt(col, row);
    const QRect r = blockRect(
        m >= 0 && s.merges[m].c1 == col && s.merges[m].r1 == row ? s.merges[m] : CellRange {col, row, col, row});
    return r.intersected(sheetArea());
}

QRect CellView::floatRect(int index) const
{
    const CellSheet &s = sheet();
    const CellFloatImage &f = s.floats[index];
    QRect unzoomed(s.colLeftPx(f.anchorCol) + f.dx, shownRowTopPx(f.anchorRow) + f.dy, f.width, f.height);
    if ((m_draggingFloat || m_resizingFloat) && f.name == m_selectedFloat)
        unzoomed = m_dragNow;
    const double zoom = m_control->m_zoom;
    const QPoint origin = floatOrigin();
    return QRect(origin.x() + int(unzoomed.x() * zoom + 0.5), origin.y() + int(unzoomed.y() * zoom + 0.5),
        std::max(1, int(unzoomed.width() * zoom + 0.5)), std::max(1, int(unzoomed.height() * zoom + 0.5)));
}

// Where the sheet's top-left pixel lies for the floating images.
QPoint CellView::floatOrigin() const
{
    const double zoom = m_control->m_zoom;
    return QPoint(m_control->viewLeft() - int(scrolledPx(false) * zoom + 0.5),
        m_control->viewTop() - int(scrolledPx(true) * zoom + 0.5));
}

QRect CellView::floatImageRect(const QString &name) const
{
    const CellSheet &s = sheet();
    for (int k = 0; k < s.floats.size(); ++k) {
        if (s.floats[k].name == name)
            return floatRect(k);
    }
    return QRect();
}

int CellView::pictureScalings() const
{
    return m_painter->pictureScalings();
}

QRect CellView::dropButtonRect() const
{
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    const CellSheet &s = sheet();
    if (!s.isCell(v.col, v.row) || !s.cell(v.col, v.row).hasDropList || s.selectMode == 0)
        return QRect();
    const QRect cell = cellRect(v.col, v.row);
    if (cell.isEmpty())
        return QRect();
    const int h = std::min(cell.height(), 20);
    return QRect(cell.right() + 1 - DropButtonPx, cell.bottom() + 1 - h, DropButtonPx, h);
}

QRect CellView::checkBoxRect(int col, int row) const
{
    const CellSheet &s = sheet();
    if (!s.isCell(col, row) || s.cell(col, row).type != 4)
        return QRect();
    const int m = s.mergeAt(col, row);
    const QRect cell = blockRect(m >= 0 ? s.merges[m] : CellRange {col, row, col, row});
    return CellPainter::checkBoxOnScreen(cell);
}

CellView::Hit CellView::hitTest(const QPoint &pos, bool underFloats) const
{
    Hit hit;
    const QRect area = sheetArea();
    if (!area.contains(pos))
        return hit;
    const CellSheet &s = sheet();
    // Floating images the user may move lie on top; locked ones let clicks through.
    for (int k = underFloats ? -1 : s.floats.size() - 1; k >= 0; --k) {
        if (!s.floats[k].attributes.value(4, true))
            continue;
        const QRect r = floatRect(k);
        if (r.contains(pos)) {
            hit.floatName = s.floats[k].name;
            hit.floatHandle = s.floats[k].name == m_selectedFloat
                && QRect(r.bottomRight() - QPoint(HandlePx, HandlePx), QSize(HandlePx + 1, HandlePx + 1)).contains(pos);
            return hit;
        }
    }
    computeLines();
    const int left = m_control->viewLeft(), top = m_control->viewTop();
    auto find = [](const QVector<Line> &lines, int at) {
        for (const Line &l : lines) {
            if (at >= l.pos && at < l.pos + l.size)
                return l.index;
        }
        return 0;
    };
    const int col = pos.x() >= left ? find(m_cols, pos.x()) : 0;
    const int row = pos.y() >= top ? find(m_rows, pos.y()) : 0;
    if (pos.x() < left && pos.y() < top) {
        hit.kind = 4;
    } else if (pos.y() < top) {
        hit.kind = col > 0 ? 3 : 0;
    } else if (pos.x() < left) {
        hit.kind = row > 0 ? 2 : 0;
    } else {
        hit.kind = col > 0 && row > 0 ? 1 : 0;
    }
    hit.col = col;
    hit.row = row;
    return hit;
}

// --- Painting ----------------------------------------------------------------------------------------

CellView::Placement CellView::placement() const
{
    computeLines();
    Placement at {m_cols, m_rows, {}};
    for (int k = 0; k < sheet().floats.size(); ++k)
        at.floats.append(floatRect(k));
    return at;
}

// A scroll moves the pixels already drawn and paints only what comes into view, where the sheet
// moved as a whole: every line still shown by the same amount and size, along one axis, and the
// floating images with them. Otherwise (rounding at a zoom, page-break dashes out of step, the
// open editor, a repaint already due) the view is painted afresh.
void CellView::showScrolled(const Placement &before)
{
    m_linesValid = false;
    const Placement now = placement();
    constexpr int NoShift = std::numeric_limits<int>::min();
    auto shift = [](const QVector<Line> &was, const QVector<Line> &is) {
        int by = NoShift;
        for (int i = 0, j = 0; i < was.size() && j < is.size();) {
            if (was[i].index < is[j].index) {
                ++i;
            } else if (was[i].index > is[j].index) {
                ++j;
            } else {
                const int d = is[j].pos - was[i].pos;
                if (was[i].size != is[j].size || (by != NoShift && d != by))
                    return NoShift;
                by = d;
                ++i;
                ++j;
            }
        }
        return by;
    };
    const int dx = shift(before.cols, now.cols), dy = shift(before.rows, now.rows);
    if (dx == 0 && dy == 0 && before.floats == now.floats)
        return;
    // Images are placed from the sheet's pixel sizes, lines line by line: they may drift apart.
    const QRect area = sheetArea();
    const bool uniform = dx != NoShift && dy != NoShift; // every line moved alike, on both axes
    bool imagesMove = uniform && before.floats.size() == now.floats.size();
    for (int k = 0; imagesMove && k < now.floats.size(); ++k)
        imagesMove = (!before.floats[k].intersects(area) && !now.floats[k].intersects(area))
            || now.floats[k] == before.floats[k].translated(dx, dy);
    // The page breaks' dashes start at the view's edge, so they look the same moved only by
    // whole periods.
    const bool breaksMove = !m_control->m_pageBreak || (dx % PageBreakDashPx == 0 && dy % PageBreakDashPx == 0);
    if (!uniform || (dx != 0 && dy != 0) || !imagesMove || !breaksMove || m_updatePending
        || (m_editor && m_editor->isVisible())) {
        update();
        return;
    }
    // Rows move with their headings under the fixed heading row, columns with theirs beside
    // the fixed heading column; the frame stays where it is.
    QRect moved = dy != 0 ? QRect(QPoint(area.left(), m_control->viewTop()), area.bottomRight())
                          : QRect(QPoint(m_control->viewLeft(), area.top()), area.bottomRight());
    if (m_control->m_border)
        moved &= rect().adjusted(1, 1, -1, -1);
    scroll(dx, dy, moved);
}

// --- Painting ----------------------------------------------------------------------------------------

void CellView::paintEvent(QPaintEvent *event)
{
    m_updatePending = false;
    QPainter p(this);
    m_painter->dropOldTexts(OldTextsDroppedPerPaint);
    m_control->ensureFormulas();
    // A scroll bar that repaints has what lies under it painted too: the band a scroll brings in
    // and that strip are painted apart, not as the whole height they span together.
    const QRegion &region = event->region();
    if (region.rectCount() > 4) {
        paintPart(p, event->rect());
        return;
    }
    for (const QRect &r : region)
        paintPart(p, r);
}

void CellView::paintView(QPainter &p, const QRect &dirty)
{
    m_painter->dropOldTexts(OldTextsDroppedPerPaint);
    m_control->ensureFormulas();
    paintPart(p, dirty);
}

void CellView::paintPart(QPainter &p, const QRect &dirty)
{
    const CellSheet &s = sheet();
    QRect whole = p.device() ? QRect(0, 0, p.device()->width(), p.device()->height()) : rect();
    const QRect frame = whole;
    if (dirty.isValid())
        whole &= dirty;
    computeLines();
    const QRect area = sheetArea().intersected(whole);
    const int left = m_control->viewLeft(), top = m_control->viewTop();
    // The cells' white and the window's colour around them, each pixel filled once: a full
    // view's picture is larger than the processor's caches, and every pass over it costs.
    QRect cells, reach;
    if (!m_cols.isEmpty() && !m_rows.isEmpty()) {
        const QRect all(QPoint(left, top),
            QPoint(m_cols.last().pos + m_cols.last().size - 1, m_rows.last().pos + m_rows.last().size - 1));
        cells = all.intersected(area);
        // The thickest edge reaches a pixel past the sheet's last row and column, over the
        // window's colour: a part painted there alone draws it too.
        reach = all.adjusted(0, 0, 2, 2).intersected(area);
    }
    const QColor window = cellColor(quint32(m_control->m_wndBkColor));
    for (const QRect &r : QRegion(whole).subtracted(QRegion(cells)))
        p.fillRect(r, window);
    p.save();
    p.setClipRect(area);
    // Only the rows that reach the painted part, and one more on each side for what crosses
    // their edges (thick borders, glyphs reaching beyond their line).
    int firstRow = 0, lastRow = int(m_rows.size()) - 1;
    while (firstRow < lastRow && m_rows[firstRow].pos + m_rows[firstRow].size <= area.top())
        ++firstRow;
    while (lastRow > firstRow && m_rows[lastRow].pos > area.bottom())
        --lastRow;
    firstRow = std::max(0, firstRow - 1);
    lastRow = std::min(int(m_rows.size()) - 1, lastRow + 1);
    if (!m_cols.isEmpty() && !m_rows.isEmpty() && !reach.isEmpty()) {
        const int right = cells.right() + 1, bottom = cells.bottom() + 1;
        p.fillRect(cells, Qt::white);
        // The light view grid: one line per row and column, merged blocks paint over it.
        // One-pixel fills: stroking them as lines costs the raster engine several times more.
        if (s.showGrid) {
            const QColor grid(0xd4, 0xd4, 0xd4);
            for (const Line &c : qAsConst(m_cols))
                p.fillRect(QRect(c.pos + c.size - 1, cells.top(), 1, bottom - cells.top()), grid);
            for (int k = firstRow; k <= lastRow; ++k)
                p.fillRect(QRect(cells.left(), m_rows[k].pos + m_rows[k].size - 1, right - cells.left(), 1), grid);
        }
        CellGrid grid;
        grid.cols.reserve(m_cols.size());
        for (const Line &c : qAsConst(m_cols))
            grid.cols.append({c.index, double(c.pos), double(c.size)});
        grid.rows.reserve(lastRow - firstRow + 1);
        for (int k = firstRow; k <= lastRow; ++k)
            grid.rows.append({m_rows[k].index, double(m_rows[k].pos), double(m_rows[k].size)});
        grid.findBlocks(s);
        m_painter->setScale(m_control->m_zoom);
        m_painter->setPaperVerdicts(m_verdictSheet == m_control->m_cur ? &m_paperLayout.texts : nullptr);
        m_painter->paintCells(p, s, grid, [this](const CellRange &b) { return QRectF(blockRect(b)); });
        m_painter->setPaperVerdicts(nullptr);
        // An edge is drawn from the last pixel of the line before its own: where the last row or
        // column shown ends within the part painted, the one just past it draws its edges there
        // too, as it does once scrolled in, or a scroll would move a gap into the view.
        bool beyond = false;
        if (lastRow == m_rows.size() - 1 && m_rows.last().pos + m_rows.last().size - 1 <= area.bottom()) {
            int next = m_rows.last().index + 1;
            while (next <= s.rows && shownRowPx(next) <= 0)
                ++next;
            if (next <= s.rows) {
                grid.rows.append({next, double(rowY(next)), double(rowY(next + 1) - rowY(next))});
                beyond = true;
            }
        }
        int nextCol = m_cols.last().index + 1;
        while (nextCol <= s.cols && (s.colHidden[nextCol] || tenthsToPx(s.colWidths[nextCol]) <= 0))
            ++nextCol;
        if (nextCol <= s.cols && m_cols.last().pos + m_cols.last().size - 1 <= area.right()) {
            grid.cols.append({nextCol, double(colX(nextCol)), double(colX(nextCol + 1) - colX(nextCol))});
            beyond = true;
        }
        if (beyond)
            grid.findBlocks(s);
        m_painter->paintBorders(p, s, grid);
        if (m_control->m_pageBreak)
            paintPageBreaks(p);
    }
    // Floating images on top of the cells.
    for (int k = 0; k < s.floats.size(); ++k) {
        const QRect r = floatRect(k);
        if (!r.intersects(area))
            continue;
        const QImage &image = m_painter->floatPicture(s.floats[k].picture);
        if (!image.isNull())
            p.drawImage(r, image);
        if (s.floats[k].name == m_selectedFloat) {
            p.setPen(QPen(QColor(0x21, 0x73, 0x46), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.fillRect(QRect(r.bottomRight() - QPoint(HandlePx - 1, HandlePx - 1), QSize(HandlePx, HandlePx)),
                QColor(0x21, 0x73, 0x46));
        }
    }
    if (s.selectMode != 0)
        paintSelection(p);
    paintHeadings(p, area);
    p.restore();
    if (m_control->m_border) {
        p.setPen(QColor(0x9a, 0x9a, 0x9a));
        p.setBrush(Qt::NoBrush);
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void CellView::paintSelection(QPainter &p) const
{
    const CellSheet &s = sheet();
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    if (!s.isCell(v.col, v.row))
        return;
    const QRect area = sheetArea().adjusted(-4, -4, 4, 4);
    const int m = s.mergeAt(v.col, v.row);
    const QRect active = blockRect(m >= 0 ? s.merges[m] : CellRange {v.col, v.row, v.col, v.row});
    // A cell reached by the API (a find, MoveToCell) inside a merged block frames the whole block.
    const QRect sel = blockRect(v.selection).united(active).intersected(area.adjusted(-8, -8, 8, 8));
    // The selection is tinted except for the active cell, and framed as a whole.
    const QRegion tint = QRegion(sel).subtracted(QRegion(active));
    for (const QRect &r : tint)
        p.fillRect(r, QColor(0x21, 0x73, 0x46, 40));
    p.setPen(QPen(QColor(0x21, 0x73, 0x46), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sel.adjusted(0, 0, -1, -1));
    // The drop-list button of the active cell.
    const QRect button = dropButtonRect();
    if (!button.isEmpty()) {
        p.fillRect(button, QColor(0xf0, 0xf0, 0xf0));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(button.adjusted(0, 0, -1, -1));
        const QPoint c = button.center();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({QPoint(c.x() - 4, c.y() - 2), QPoint(c.x() + 4, c.y() - 2), QPoint(c.x(), c.y() + 2)}));
    }
}

void CellView::paintHeadings(QPainter &p, const QRect &dirty) const
{
    const bool rowHeading = m_control->m_headingRow, colHeading = m_control->m_headingCol;
    if (!rowHeading && !colHeading)
        return;
    const CellSheet &s = sheet();
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    const QRect area = sheetArea();
    const int left = m_control->viewLeft(), top = m_control->viewTop();
    // Labels only where they are painted: a scroll paints a band of the view.
    auto shows = [&dirty](const QRect &box) { return box.intersects(dirty); };
    const QColor face(0xf0, 0xf0, 0xf0), marked(0xd2, 0xd2, 0xd2), line(0xc0, 0xc0, 0xc0);
    QFont small = font();
    small.setPixelSize(12);
    p.setFont(small);
    const bool showSel = s.selectMode != 0;
    if (rowHeading && dirty.top() < top) {
        // The heading row holds the column letters.
        p.fillRect(QRect(area.left(), area.top(), area.width(), top - area.top()), face);
        // Marks, then lines, then labels, each with one pen: a label stays inside its own box, so
        // the only line it meets is its own right one, drawn before it either way.
        QVector<QLine> lines;
        lines.reserve(m_cols.size());
        for (const Line &c : qAsConst(m_cols)) {
            const QRect r(c.pos, area.top(), c.size, top - area.top());
            if (showSel && c.index >= v.selection.c1 && c.index <= v.selection.c2)
                p.fillRect(r, marked);
            lines.append(QLine(r.right(), r.top(), r.right(), r.bottom()));
        }
        p.setPen(line);
        p.drawLines(lines);
        p.setPen(Qt::black);
        for (const Line &c : qAsConst(m_cols)) {
            const QRect box(c.pos, area.top(), c.size, top - area.top());
            if (shows(box))
                m_painter->paintLabel(p, box, cellColumnName(c.index), small);
        }
        p.setPen(line);
        p.drawLine(area.left(), top - 1, area.right(), top - 1);
    }
    if (colHeading && dirty.left() < left) {
        const QRect column(area.left(), top, left - area.left(), area.bottom() + 1 - top);
        p.fillRect(column, face);
        // A tall row scrolled in part begins above the heading row.
        const bool clipped = !m_rows.isEmpty() && m_rows.first().pos < top;
        if (clipped) {
            p.save();
            p.setClipRect(column, Qt::IntersectClip);
        }
        QVector<QLine> lines;
        lines.reserve(m_rows.size());
        for (const Line &r : qAsConst(m_rows)) {
            const QRect rr(area.left(), r.pos, left - area.left(), r.size);
            if (showSel && r.index >= v.selection.r1 && r.index <= v.selection.r2)
                p.fillRect(rr, marked);
            lines.append(QLine(rr.left(), rr.bottom(), rr.right(), rr.bottom()));
        }
        p.setPen(line);
        p.drawLines(lines);
        p.setPen(Qt::black);
        for (const Line &r : qAsConst(m_rows)) {
            const QRect box(area.left(), r.pos, left - area.left(), r.size);
            if (shows(box))
                m_painter->paintLabel(p, box, QString::number(r.index), small);
        }
        if (clipped)
            p.restore();
        p.setPen(line);
        p.drawLine(left - 1, top, left - 1, area.bottom());
    }
    if (rowHeading && colHeading)
        p.fillRect(QRect(area.left(), area.top(), left - area.left() - 1, top - area.top() - 1), face);
}
