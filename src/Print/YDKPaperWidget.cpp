/*
 * Shows the printed pages of one sheet stacked in a single framed widget and paints their pictures
 * late. setPageSource stores a renderer and makes room for the pages, pages() calls that renderer
 * once and keeps the images, and paintEvent draws each image where pageRectIn places it. A new
 * source or a changed zoom drops the kept images, so the next paint renders again. The source has
 * to be set before the first zoom other than 1, because that zoom takes the current minimum size
 * as 100 %.
 */
#include "YDKPaperWidget.h"

#include "YDKPrintPreviewDlg.h"

#include <QPaintEvent>
#include <QPainter>

YDKPaperWidget::YDKPaperWidget(int pageNumber, YDKPrintPreviewDlg *preview, QWidget *parent)
    : QFrame(parent)
    , m_pageNumber(pageNumber)
    , m_preview(preview)
{
    if (m_preview)
        connect(this, &YDKPaperWidget::enter, m_preview, &YDKPrintPreviewDlg::updatePageLabel);
}

YDKPaperWidget::~YDKPaperWidget() = default;

void YDKPaperWidget::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    emit enter(m_pageNumber);
}

namespace {

// The frame's border, and the room between two pages of one sheet.
constexpr int kPaperBorder = 2;
constexpr int kPageGap = 8;

} // namespace

void YDKPaperWidget::setPageSource(int count, const QSizeF &paper, PageRenderer render)
{
    m_count = std::max(count, 0);
    m_paper = paper;
    m_render = std::move(render);
    m_pages.clear();
    m_rendered = false;
    // Kept once taken, so a second source does not multiply a height that has already grown. With
    // 400 for one page, three pages need 3 * 400 + 2 * 8 = 1216.
    if (m_oneHeight == 0)
        m_oneHeight = minimumHeight();
    if (m_count > 1)
        setMinimumHeight(m_count * m_oneHeight + (m_count - 1) * kPageGap);
    update();
}

const QVector<QImage> &YDKPaperWidget::pages() const
{
    if (!m_rendered && m_render && m_count > 0) {
        // Painted at the size the pages take in the smallest paper, so they are not scaled up.
        const int width = pageRectIn(minimumSize(), 0).width();
        if (width > 0)
            m_pages = m_render(width);
        // Set even when nothing was painted, so repaints do not ask again until a new source or
        // zoom clears it.
        m_rendered = true;
    }
    return m_pages;
}

QRect YDKPaperWidget::pageRectIn(const QSize &size, int n) const
{
    if (n < 0 || n >= m_count || m_paper.isEmpty())
        return QRect();
    const QRect area = QRect(QPoint(0, 0), size).adjusted(kPaperBorder, kPaperBorder, -kPaperBorder, -kPaperBorder);
    // The gaps come off before the division: a widget 1216 high with 3 pages leaves (1212 - 16) /
    // 3 = 398 for each slot, and the slot of n = 1 starts at 2 + 406 = 408.
    const int height = (area.height() - (m_count - 1) * kPageGap) / m_count;
    const QRect slot(area.left(), area.top() + n * (height + kPageGap), area.width(), height);
    const QSize page = m_paper.scaled(slot.size(), Qt::KeepAspectRatio).toSize();
    return QRect(QPoint(slot.left() + (slot.width() - page.width()) / 2, slot.top()), page);
}

void YDKPaperWidget::setZoom(double zoom)
{
    if (m_natural.isEmpty()) {
        if (zoom == 1)
            return;
        m_natural = minimumSize();
    }
    const QSize size = (QSizeF(m_natural) * zoom).toSize();
    if (size == minimumSize() && size == maximumSize())
        return;
    setFixedSize(size);
    m_pages.clear();
    m_rendered = false;
    update();
}

QRect YDKPaperWidget::pageRect(int n) const
{
    return pageRectIn(size(), n);
}

void YDKPaperWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // Nothing reaches past the paper, whatever the page pictures hold.
    QPainter p(this);
    p.setClipRect(event->rect() & rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QVector<QImage> &shown = pages();
    for (int n = 0; n < shown.size(); ++n)
        p.drawImage(pageRect(n), shown[n]);
}
