// A straight line of the drawing view, from its start to its end point.
#pragma once

#include "_Shape.h"

#include <QPoint>

class Line : public _Shape
{
public:
    void setStart(const QPoint &p) { m_start = p; }
    void setEnd(const QPoint &p) { m_end = p; }
    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }

    void draw(QPainter &painter) override;

private:
    QPoint m_start;
    QPoint m_end;
};
