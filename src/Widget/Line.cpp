/*
 * Strokes the stored segment with whatever pen the caller's painter has set.
 */
#include "Line.h"

#include <QLine>
#include <QPainter>

void Line::draw(QPainter &painter)
{
    const QLine line(m_start, m_end);
    painter.drawLines(&line, 1);
}
