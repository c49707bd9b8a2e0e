// The X server as the user meets it: its pointer moved and pressed by hand, and the screen read
// back as it shows the sheet under the drawing overlay.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace overlayscreen {

// The real pointer of the X server, moved and pressed as the user's hand does (xdotool), so the
// events reach whatever window the X server shows at that place.
bool xdo(const QStringList &arguments);

QString at(int value);

// What the X server shows in a rectangle of the screen, as the user sees it.
QImage screenAt(const QRect &global);

// How the screen around a cell compares with the screen before the overlay: how many pixels
// outside the cell the shield dims a little, and how many it changes beyond a veil.
struct Veil
{
    int dimmed = 0, hidden = 0, outside = 0;
};

Veil veilOver(const QImage &before, const QImage &after, const QRect &cell);

} // namespace overlayscreen
