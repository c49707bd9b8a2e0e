#include "CustomWidget.h"

#include <QPainter>

CustomWidget::CustomWidget(const QPoint &, int width, int height, const QRectF &cell, QWidget *parent)
    : QWidget(parent)
    , m_cell(cell)
{
    resize(width, height);
    setWindowOpacity(0.1);
}

void CustomWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(QBrush(Qt::black, Qt::Dense5Pattern));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
    setWindowOpacity(0.1);
}
