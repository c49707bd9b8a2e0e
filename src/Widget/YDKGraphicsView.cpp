#include "YDKGraphicsView.h"

#include "Line.h"

#include <QMouseEvent>
#include <QPainter>

YDKGraphicsView::YDKGraphicsView(QObject *, QWidget *parent)
    : QWidget(parent)
{
    setWindowOpacity(0.4);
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
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawRect(rect());
    for (const auto &shape : m_shapes)
        shape->draw(painter);
    if (m_currentLine)
        m_currentLine->draw(painter);
    setWindowOpacity(0.4);
}
