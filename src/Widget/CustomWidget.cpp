#include "CustomWidget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

CustomWidget::CustomWidget(const QPoint &, int width, int height, const QRectF &cell, QWidget *parent)
    : QWidget(parent)
    , m_cell(cell)
{
    resize(width, height);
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

// The control takes no clicks while lines are drawn: they stop here.
void CustomWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CustomWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void CustomWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void CustomWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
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
