#include "YDKClickLabel.h"

#include <QMouseEvent>

YDKClickLabel::YDKClickLabel(QWidget *parent)
    : QLabel(parent)
{
}

void YDKClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

void YDKClickLabel::wheelEvent(QWheelEvent *event)
{
    emit leaveLabel();
    QLabel::wheelEvent(event);
}

void YDKClickLabel::enterEvent(QEvent *)
{
    QFont underlined = font();
    underlined.setUnderline(underlineOnHover);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    emit enterLabel();
}

void YDKClickLabel::leaveEvent(QEvent *event)
{
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
    emit leaveLabel();
    QLabel::leaveEvent(event);
}
