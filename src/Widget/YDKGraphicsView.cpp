#include "YDKGraphicsView.h"

#include "Line.h"

#include <QMouseEvent>
#include <QPainter>

YDKGraphicsView::YDKGraphicsView(QObject *, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    update();
}

YDKGraphicsView::~YDKGraphicsView() = default;

void YDKGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    auto line = std::make_unique<Line>();
    line->setStart(event->pos());
    line->setEnd(event->pos());
    m_currentLine = line.get();
    m_shapes.push_back(std::move(line));
    m_pressPoint = event->pos();
    m_finished = false;
    event->accept();
}

void YDKGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_currentLine || m_finished)
        return;
    m_currentLine->setEnd(event->pos());
    update();
}

void YDKGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_currentLine || m_finished)
        return;
    m_finished = true;
    m_lines.append(QLine(m_pressPoint, event->pos()));
}

void YDKGraphicsView::paintEvent(QPaintEvent *)
{
    // Four tenths strong over the cell, by the toolkit's own painting (see CustomWidget).
    QPainter painter(this);
    painter.setOpacity(0.4);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawRect(rect());
    for (const auto &shape : m_shapes)
        shape->draw(painter);
    if (m_currentLine)
        m_currentLine->draw(painter);
}
