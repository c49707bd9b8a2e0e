/*
 * Paints a popup's shadow from an event filter, without subclassing the popup. attach() installs
 * the filter; from then on Show enlarges the widget to make room, Paint fills that room with eight
 * nested lines, and Hide takes the room back. Events are passed on, so the widget's own painting
 * comes after the shadow.
 */
#include "RVNShadow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QPainter>

namespace {

// The window system draws no shadow of its own under the program's frameless popups here, so
// there is nothing to switch off; the flag only records that it was looked after.
bool s_systemShadowPending = true;

QColor lineColour(int i)
{
    switch (i) {
    case 0: return QColor(0xc0, 0xcc, 0xe5, 255);
    case 1: return QColor(0xe1, 0xe5, 0xed, 255);
    default: {
        static const int alphas[] = {0, 0, 90, 60, 30, 30, 15, 15};
        const int grey = 240 + 2 * i;
        return QColor(grey, grey, grey, alphas[i]);
    }
    }
}

bool hasShadow(QObject *object)
{
    const QVariant value = object->property("hasShadow");
    return value.isValid() && value.toBool();
}

} // namespace

RVNShadow::RVNShadow(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
}

bool RVNShadow::systemShadowPending()
{
    return s_systemShadowPending;
}

void RVNShadow::attach()
{
    if (!m_widget)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(m_widget.data())) {
        QWidget *popup = combo->view()->parentWidget();
        popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint);
        // Lets the half-transparent lines blend with whatever lies behind the popup.
        popup->setAttribute(Qt::WA_TranslucentBackground);
        popup->installEventFilter(this);
        popup->setProperty("hasShadow", true);
    } else {
        m_widget->installEventFilter(this);
    }
    s_systemShadowPending = false;
}

bool RVNShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !hasShadow(watched))
        return false;
    auto *w = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Paint: paintShadow(w); break;
    case QEvent::Show: showOrHide(w, true); break;
    case QEvent::Hide: showOrHide(w, false); break;
    default: break;
    }
    return false;
}

void RVNShadow::paintShadow(QWidget *w)
{
    QPainter painter(w);
    const QRect r = w->rect();
    for (int i = 0; i < 8; ++i) {
        painter.setPen(QPen(lineColour(i), 1));
        const int left = 7 - i;
        const int bottom = r.bottom() + i - 7;
        const int right = r.right() + i - 7;
        painter.drawLine(left, bottom, left, 0);
        painter.drawLine(left, bottom, right, bottom);
        painter.drawLine(right, bottom, right, 0);
    }
}

void RVNShadow::showOrHide(QWidget *w, bool show)
{
    if (show) {
        // Ignores a Show that arrives during the resizing and moving below, which would otherwise
        // add the room twice.
        if (!m_idle)
            return;
        m_idle = false;
        w->setFixedWidth(w->width() + 16);
        w->setFixedHeight(w->height() + 8);
        if (w->layout())
            w->layout()->setContentsMargins(8, 0, 8, 8);
        if (QWidget *parent = w->parentWidget()) {
            const int parentLeft = parent->mapToGlobal(QPoint(0, 0)).x();
            // Moves left by the shadow's width, so that the content, not the shadow, lines up with
            // the parent's left edge.
            w->move(parentLeft - 8, w->pos().y());
        }
        m_idle = true;
    } else {
        // Must mirror the amounts added on Show, or the fixed size would drift with repeated
        // opening.
        w->setFixedWidth(w->width() - 16);
        w->setFixedHeight(w->height() - 8);
        if (w->layout())
            w->layout()->setContentsMargins(0, 0, 0, 0);
    }
}
