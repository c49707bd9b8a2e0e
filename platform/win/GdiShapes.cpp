/*
 * Creates pens and brushes and draws lines, rectangles and rounded rectangles into a context's
 * image. A drawing call takes the object lock, opens a Target, finds the selected pen and brush in
 * the context's state, and lets the target prepare a QPainter. Solid outlines and fills are
 * painted as whole-pixel rectangles taken from regions, while dashed pens go through Qt's own
 * stroking. MoveToEx and LineTo share the current position kept in the state.
 */
#include "Gdi_p.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform {
namespace windows {

namespace {
// The pixels of a pen's outline of a rectangle, and of the interior it leaves, as regions.
void rectangleRegions(const Object &pen, int left, int top, int right, int bottom, QRegion *outline, QRegion *interior)
{
    const int width = pen.null ? 0 : std::max(1, pen.width);
    QRect outer(left, top, right - left, bottom - top);
    // A pen of width 3 on a rectangle from 10 to 30 grows it by 1 to 9 and 31, and the interior
    // runs from 12 to 28. PS_INSIDEFRAME does not grow, so there the interior runs from 13 to 27.
    if (!(pen.style == PS_INSIDEFRAME) && width > 1) {
        // A wide pen's centre runs on the rectangle's edge.
        const int grow = (width - 1) / 2;
        outer.adjust(-grow, -grow, grow, grow);
    }
    // When the pen is too wide to leave an interior, inner is not valid, and the outline takes the
    // whole outer rectangle. A null pen has no outline to draw, yet the interior ends one pixel
    // short at the right and bottom.
    const QRect inner = outer.adjusted(width, width, -width, -width);
    *interior = pen.null ? QRegion(QRect(left, top, right - left - 1, bottom - top - 1))
                         : QRegion(inner.isValid() ? inner : QRect());
    *outline = QRegion(outer).subtracted(*interior);
}

// Qt counts dash lengths in pen widths. Styled pens from CreatePen are one pixel wide, so the
// numbers here are pixels. Flat caps keep the dashes from growing into the gaps.
void applyPen(QPainter &painter, const Object &pen)
{
    QPen qpen(colourOf(pen.colour));
    qpen.setWidth(std::max(1, pen.width));
    qpen.setCapStyle(Qt::FlatCap);
    switch (pen.style) {
    case PS_DASH: qpen.setDashPattern({18, 6}); break;
    case PS_DOT: qpen.setDashPattern({3, 3}); break;
    case PS_DASHDOT: qpen.setDashPattern({9, 6, 3, 6}); break;
    case PS_DASHDOTDOT: qpen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
    }
    painter.setPen(pen.null ? QPen(Qt::NoPen) : qpen);
}

// Tells the pens that can be painted as filled pixels from those that need Qt's dashes.
bool solidPen(const Object &pen)
{
    return pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME;
}

} // namespace

// Runs the callback with the object lock held, and not at all when the context gives no valid
// target.
bool paintWithQt(HDC dc, const std::function<void(QPainter &)> &paint)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    Target target(dc);
    if (!target.valid())
        return false;
    // Declared after the target, so the painter ends first on return, then the target goes, and
    // the lock last.
    QPainter painter(&target.image());
    target.prepare(painter);
    paint(painter);
    return true;
}

} // namespace windows
} // namespace platform

namespace pw = platform::windows;

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Pen;
    o->style = style;
    // Styled pens are one pixel wide, as the system draws them.
    o->width = (style >= PS_DASH && style <= PS_DASHDOTDOT) ? 1 : std::max(1, width);
    o->colour = colour;
    // A null pen is a real object with this flag, so drawing calls can tell it from a pen that was
    // not found.
    o->null = style == PS_NULL;
    return static_cast<HPEN>(pw::addObject(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Brush;
    o->colour = colour;
    return static_cast<HBRUSH>(pw::addObject(std::move(o)));
}

// Hands back the old position, so that a caller can restore it later.
BOOL MoveToEx(HDC dc, int x, int y, POINT *previous)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return FALSE;
    if (previous)
        *previous = d->state.position;
    d->state.position = POINT {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Target target(dc);
    if (!target.valid())
        return FALSE;
    pw::Dc &d = target.dc();
    const pw::Object *pen = pw::find(d.state.pen, pw::Kind::Pen);
    const POINT from = d.state.position;
    // Moved before the pen is checked, so a null pen advances the position without drawing.
    d.state.position = POINT {x, y};
    if (!pen || pen->null)
        return TRUE;
    QPainter painter(&target.image());
    target.prepare(painter);
    pw::applyPen(painter, *pen);
    // The end point is not drawn.
    const int dx = x - from.x, dy = y - from.y;
    // One step for each pixel along the longer axis. No steps means no line, and the return below
    // also avoids dividing by zero.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0)
        return TRUE;
    if (pen->width <= 1 && pw::solidPen(*pen)) {
        // From 0, 0 to 4, 2 there are 4 steps, painting 0, 0 then 1, 1 then 2, 1 then 3, 2; the
        // end at 4, 2 is left out. Half the steps are added for rounding, with the sign of the
        // distance, because integer division cuts towards zero.
        for (int i = 0; i < steps; ++i) {
            const int px = from.x + (dx * i + (dx >= 0 ? steps / 2 : -steps / 2)) / steps;
            const int py = from.y + (dy * i + (dy >= 0 ? steps / 2 : -steps / 2)) / steps;
            painter.fillRect(QRect(px, py, 1, 1), pw::colourOf(pen->colour));
        }
        return TRUE;
    }
    // Stops one step short, since the end point belongs to the next line. From x 0 to 10 the
    // stroke runs from 0.5 to 9.5, through pixel centres.
    const QPointF last(from.x + dx * (steps - 1.0) / steps + 0.5, from.y + dy * (steps - 1.0) / steps + 0.5);
    painter.drawLine(QPointF(from.x + 0.5, from.y + 0.5), last);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    // Corners may come in any order; the region arithmetic below needs left before right and top
    // before bottom.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    pw::Target target(dc);
    if (!target.valid())
        return FALSE;
    const pw::Object *pen = pw::find(target.dc().state.pen, pw::Kind::Pen);
    const pw::Object *brush = pw::find(target.dc().state.brush, pw::Kind::Brush);
    if (!pen || !brush)
        return FALSE;
    QRegion outline, interior;
    // The outline is what the interior leaves of the outer rectangle, so a solid pen and the brush
    // do not paint the same pixel twice.
    pw::rectangleRegions(*pen, left, top, right, bottom, &outline, &interior);
    QPainter painter(&target.image());
    target.prepare(painter);
    if (!brush->null)
        for (const QRect &r : interior)
            painter.fillRect(r, pw::colourOf(brush->colour));
    if (!pen->null) {
        if (pw::solidPen(*pen)) {
            for (const QRect &r : outline)
                painter.fillRect(r, pw::colourOf(pen->colour));
        } else {
            pw::applyPen(painter, *pen);
            painter.setBrush(Qt::NoBrush);
            // The half-pixel offset puts the dashed line on pixel centres: 0 to 10 is stroked from
            // 0.5 to 9.5, inside the exclusive right edge.
            painter.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        }
    }
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Target target(dc);
    if (!target.valid())
        return FALSE;
    const pw::Object *pen = pw::find(target.dc().state.pen, pw::Kind::Pen);
    const pw::Object *brush = pw::find(target.dc().state.brush, pw::Kind::Brush);
    if (!pen || !brush)
        return FALSE;
    const int penWidth = pen->null ? 0 : pen->width;
    // Outline as the ring between the outer rounded shape and the one a pen width inside.
    const QRegion outer = pw::roundRegion(left, top, right, bottom, width, height);
    // The corner ellipse loses two pen widths, so its radius shrinks by one and the ring keeps an
    // even thickness: a corner width of 20 with a pen of 3 becomes 14, radius 10 becoming 7. With
    // a null pen the brush fills the whole shape.
    const QRegion inner = penWidth ? pw::roundRegion(left + penWidth, top + penWidth, right - penWidth,
                              bottom - penWidth, std::max(0, width - 2 * penWidth), std::max(0, height - 2 * penWidth))
                                   : outer;
    QPainter painter(&target.image());
    target.prepare(painter);
    if (!brush->null)
        for (const QRect &r : inner)
            painter.fillRect(r, pw::colourOf(brush->colour));
    if (penWidth)
        for (const QRect &r : outer.subtracted(inner))
            painter.fillRect(r, pw::colourOf(pen->colour));
    return TRUE;
}

namespace platform {
namespace windows {

namespace {
// Fills the region of a rectangle that `shape` gives with a brush, without the pen.
int paintWithBrush(HDC dc, const RECT *rect, HBRUSH brushHandle, QRegion (*shape)(const QRect &))
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    const Object *brush = find(brushHandle, Kind::Brush);
    if (!rect || !brush)
        return 0;
    Target target(dc);
    if (!target.valid())
        return 0;
    if (brush->null)
        return 1;
    QPainter painter(&target.image());
    target.prepare(painter);
    for (const QRect &part : shape(qrect(*rect)))
        painter.fillRect(part, colourOf(brush->colour));
    return 1;
}

} // namespace

} // namespace windows
} // namespace platform

namespace pw = platform::windows;

int FillRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    return pw::paintWithBrush(dc, rect, brush, [](const QRect &r) { return QRegion(r); });
}

// The frame is one pixel wide and lies inside the rectangle. For 10 by 10 the inner 8 by 8 is
// taken away, leaving 36 pixels; a rectangle at most two pixels wide or high is filled completely.
int FrameRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    return pw::paintWithBrush(
        dc, rect, brush, [](const QRect &r) { return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1))); });
}
