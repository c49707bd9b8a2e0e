/*
 * Paints the fold arrows and keeps the parent handle's mouse state in step, so that a click can be
 * told from a drag. A change of direction renames the button and reloads its style sheet through
 * the virtual loadStyleSheet, which does nothing in this class.
 */
#include "RVNNetScapeSplitterButton.h"

#include "RVNNetScapeSplitterHandle.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

RVNNetScapeSplitterButton::RVNNetScapeSplitterButton(Qt::Orientation orientation, QWidget *parent)
    : QPushButton(parent)
    , m_orientation(orientation)
    , m_direction(orientation == Qt::Horizontal ? Left : Top)
{
}

RVNNetScapeSplitterButton::~RVNNetScapeSplitterButton() = default;

QString RVNNetScapeSplitterButton::directionName(int direction)
{
    switch (direction) {
    case Left: return QStringLiteral("left");
    case Right: return QStringLiteral("right");
    case Top: return QStringLiteral("top");
    default: return QStringLiteral("bottom");
    }
}

void RVNNetScapeSplitterButton::setDirection(int direction)
{
    m_direction = direction;
    // The name has to be set before the reload, because the sheet's rules select by it.
    setObjectName(directionName(direction));
    loadStyleSheet(m_styleSheetPath);
    update();
}

void RVNNetScapeSplitterButton::loadStyleSheet(const QString &) { }

void RVNNetScapeSplitterButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Clears a Released state left by an earlier drag, which resetIndexLength would otherwise
        // take as a sign not to resize.
        if (auto *handle = qobject_cast<RVNNetScapeSplitterHandle *>(parentWidget()))
            handle->setMouseState(RVNNetScapeSplitterHandle::Pressed);
    }
    QPushButton::mousePressEvent(e);
}

bool RVNNetScapeSplitterButton::hitButton(const QPoint &pos) const
{
    auto *handle = qobject_cast<RVNNetScapeSplitterHandle *>(parentWidget());
    // During a drag no position counts as a hit, so letting go of the mouse does not produce a
    // click.
    if (handle && handle->mouseState() == RVNNetScapeSplitterHandle::Dragged)
        return false;
    return QPushButton::hitButton(pos);
}

void RVNNetScapeSplitterButton::paintEvent(QPaintEvent *e)
{
    QPushButton::paintEvent(e);

    const int w = width();
    const int h = height();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPolygon first;
    QPolygon second;
    if (m_direction == Left || m_direction == Right) {
        // a is both the depth and half the height of a triangle. For a 10 by 120 button pointing
        // left, a is 6 and e is 6: base at x 8, tip at x 2, centres at y 108 and 12.
        const int a = w - 4;
        const int e = h / 20;
        const auto triangle = [&](int x, int y) {
            if (m_direction == Left)
                return QPolygon({QPoint(x, y + a), QPoint(x - a, y), QPoint(x, y - a)});
            return QPolygon({QPoint(x, y - a), QPoint(x + a, y), QPoint(x, y + a)});
        };
        const int x = m_direction == Left ? w - 2 : 2;
        first = triangle(x, h - a - e);
        second = triangle(x, e + a);
    } else {
        // For 120 by 10 pointing up, e is 6 and X is 4, so the first arrow runs from (6, 6) over
        // its tip (10, 2) to (14, 6).
        const int e = w / 20;
        const int X = h - 6;
        const int base = m_direction == Top ? h - 4 : 2;
        const int tip = m_direction == Top ? 2 : h - 4;
        first = QPolygon({QPoint(e, base), QPoint(e + X, tip), QPoint(e + 2 * X, base)});
        second = QPolygon({QPoint(w - e, base), QPoint(w - e - X, tip), QPoint(w - e - 2 * X, base)});
    }

    QPainter buttonPainter(this);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor arrowColor = palette().color(QPalette::ButtonText);
    p.setPen(arrowColor);
    p.setBrush(arrowColor);
    p.drawPolygon(first);
    p.drawPolygon(second);
    QPen dotted(Qt::black, buttonPainter.pen().widthF(), Qt::DotLine, buttonPainter.pen().capStyle(),
        buttonPainter.pen().joinStyle());
    // The dotted pen is set after the polygons so that their outlines stay solid.
    p.setPen(dotted);
    p.drawLine(first.boundingRect().center(), second.boundingRect().center());
    p.end();
    buttonPainter.drawImage(0, 0, image);
}
