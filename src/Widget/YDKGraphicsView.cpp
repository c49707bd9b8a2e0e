#include "YDKGraphicsView.h"

#include <QMouseEvent>
#include <QPainter>

YDKGraphicsView::YDKGraphicsView(QObject *, QWidget *parent)
    : QWidget(parent)
{
    setWindowOpacity(0.4);
}

void YDKGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_current = QLine(event->pos(), event->pos());
}

void YDKGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_current.setP2(event->pos());
    update();
}

void YDKGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_current.setP2(event->pos());
    m_lines.append(m_current);
    update();
}

void YDKGraphicsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawLines(m_lines.toVector());
    if (m_dragging)
        painter.drawLine(m_current);
}
