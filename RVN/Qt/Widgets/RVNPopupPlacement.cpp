/*
 * Works out a pop-up's position and moves it there. place() is plain arithmetic on rectangles,
 * while the moveBeside() overloads feed it the pop-up's current size, the anchor and a screen
 * area. The pop-up must therefore have its final size before it is moved.
 */
#include "RVNPopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace RVNPopupPlacement {

QPoint place(const QSize &size, const QRect &anchor, const QRect &available)
{
    const int areaRight = available.x() + available.width();
    const int areaBottom = available.y() + available.height();
    int x = anchor.x();
    int y = anchor.y() + anchor.height();
    // With an area 1000 high from 0, an anchor at y 900 of height 30 and a pop-up 200 high, 1130
    // exceeds 1000 and 700 fits, so y becomes 700.
    if (y + size.height() > areaBottom && anchor.y() - size.height() >= available.y())
        y = anchor.y() - size.height();
    // Right and bottom first, so that the left and top edges win when the pop-up is too large.
    x = qMax(available.x(), qMin(x, areaRight - size.width()));
    y = qMax(available.y(), qMin(y, areaBottom - size.height()));
    return {x, y};
}

QRect globalRect(const QWidget *control)
{
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

QRect availableArea(const QRect &anchor, const QWidget *control)
{
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen && control)
        screen = control->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : anchor;
}

void moveBeside(QWidget *popup, const QRect &anchor, const QWidget *control)
{
    popup->move(place(popup->size(), anchor, availableArea(anchor, control)));
}

void moveBeside(QWidget *popup, const QWidget *control)
{
    moveBeside(popup, globalRect(control), control);
}

} // namespace RVNPopupPlacement
