#include "CustomWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

CustomWidget::CustomWidget(const QPoint &, int width, int height, const QRectF &cell, QWidget *parent)
    : QWidget(parent)
    , m_cell(cell)
{
    resize(width, height);
    // The keyboard comes here once the shield is shown, for Esc.
    setFocusPolicy(Qt::StrongFocus);
    if (parent)
        parent->installEventFilter(this);
}

void CustomWidget::paintEvent(QPaintEvent *)
{
    // The veil a tenth strong, painted over the sheet by the toolkit itself: window opacity
    // would need a compositor, without which the pattern hid the whole sheet.
    QPainter painter(this);
    painter.setOpacity(0.1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(QBrush(Qt::black, Qt::Dense5Pattern));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
}

void CustomWidget::setDrawView(QWidget *view)
{
    m_view = view;
    m_dragging = false;
    m_missed = 0;
}

void CustomWidget::passToView(QMouseEvent *event, const QPoint &inView)
{
    QMouseEvent passed(event->type(), inView, m_view->mapTo(m_view->window(), inView), m_view->mapToGlobal(inView),
        event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(m_view, &passed);
}

// The control takes no clicks while lines are drawn: they stop here, but for a drag begun close
// to the drawing view, which draws there.
void CustomWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_view || !m_view->isVisible())
        return;
    const QRect near = m_view->geometry().adjusted(-NearCell, -NearCell, NearCell, NearCell);
    if (!near.contains(event->pos())) {
        ++m_missed;
        return;
    }
    const QPoint at = m_view->mapFrom(this, event->pos());
    m_dragging = true;
    passToView(event,
        QPoint(std::clamp(at.x(), 0, std::max(0, m_view->width() - 1)),
            std::clamp(at.y(), 0, std::max(0, m_view->height() - 1))));
}

void CustomWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    if (m_view)
        passToView(event, m_view->mapFrom(this, event->pos()));
}

// The second press of a double click, as the drawing view takes it too.
void CustomWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMouseEvent press(QEvent::MouseButtonPress, event->localPos(), event->windowPos(), event->screenPos(),
        event->button(), event->buttons(), event->modifiers());
    mousePressEvent(&press);
    event->accept();
}

void CustomWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_dragging && m_view)
        passToView(event, m_view->mapFrom(this, event->pos()));
}

// The sheet below takes no keys while lines are drawn (its editor would write into a cell the
// lines are not for); Esc leaves the line tool.
void CustomWidget::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        emit cancelRequested();
}

// The wheel scrolls the sheet below, and the drawing view follows its cell.
void CustomWidget::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

bool CustomWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Paint)) {
        if (event->type() == QEvent::Resize)
            resize(parentWidget()->size());
        // A scroll repaints the sheet; the view is moved after the paint, not during it.
        if (!m_told) {
            m_told = true;
            QTimer::singleShot(0, this, [this] {
                m_told = false;
                emit sheetChanged();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}
