#include "YDKPaperWidget.h"

#include "YDKPrintPreviewDlg.h"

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

void YDKPaperWidget::setPages(const QVector<QImage> &pages)
{
    m_pages = pages;
    if (m_pages.size() > 1) {
        const QSize one = minimumSize();
        setMinimumHeight(m_pages.size() * one.height() + (m_pages.size() - 1) * kPageGap);
    }
    update();
}

QRect YDKPaperWidget::pageRect(int n) const
{
    if (n < 0 || n >= m_pages.size())
        return QRect();
    const QRect area = rect().adjusted(kPaperBorder, kPaperBorder, -kPaperBorder, -kPaperBorder);
    const int height = (area.height() - (m_pages.size() - 1) * kPageGap) / m_pages.size();
    const QRect slot(area.left(), area.top() + n * (height + kPageGap), area.width(), height);
    const QSize page = m_pages[n].size().scaled(slot.size(), Qt::KeepAspectRatio);
    return QRect(QPoint(slot.left() + (slot.width() - page.width()) / 2, slot.top()), page);
}

void YDKPaperWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int n = 0; n < m_pages.size(); ++n)
        p.drawImage(pageRect(n), m_pages[n]);
}
