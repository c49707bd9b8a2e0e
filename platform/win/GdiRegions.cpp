/*
 * Implements GDI regions and the clipping of device contexts on top of QRegion. Region handles
 * name objects in the shared table, and calls look them up under its recursive lock. The clip
 * calls copy a region into the context's state, where a flag tells no clip apart from an empty
 * one. Results are reported as the system's region types, with RGN_ERROR for a handle that is not
 * found.
 */
#include "Gdi_p.h"

#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <memory>
#include <mutex>

namespace platform {
namespace windows {

namespace {
// The type follows the rectangles QRegion holds: none is null, one is simple, and more are
// complex, as for an L shape.
int regionType(const QRegion &region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// Width and height are those of the whole corner ellipse, so they are halved into radii: a width
// of 10 rounds with a radius of 5. The curve is flattened to a polygon with whole-number points
// before it becomes a region.
QRegion roundRegion(int left, int top, int right, int bottom, int width, int height)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), width / 2.0, height / 2.0);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

// Answers a copy that stays usable after the lock is released. An unknown handle gives an empty
// region, which callers cannot tell from a real empty one.
QRegion regionOf(HRGN handle)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    const Object *o = find(handle, Kind::Region);
    return o ? o->region : QRegion();
}

void deleteRegionHandle(HRGN region)
{
    DeleteObject(region);
}

} // namespace windows
} // namespace platform

namespace pw = platform::windows;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Region;
    // Without a positive extent the region stays empty, but the caller still gets a handle. Right
    // and bottom are exclusive: 10 to 20 covers columns 10 to 19.
    if (right > left && bottom > top)
        o->region = QRegion(left, top, right - left, bottom - top);
    return static_cast<HRGN>(pw::addObject(std::move(o)));
}

HRGN CreateRectRgnIndirect(const RECT *rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Region;
    if (right > left && bottom > top)
        o->region = pw::roundRegion(left, top, right, bottom, width, height);
    return static_cast<HRGN>(pw::addObject(std::move(o)));
}

// The result is computed in full before it is assigned, so the destination may also be one of the
// sources. An unknown mode leaves it unchanged.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Object *d = pw::find(destination, pw::Kind::Region);
    const pw::Object *a = pw::find(first, pw::Kind::Region);
    // A copy has no use for the second region, so its handle may be null; the first stands in to
    // pass the check below.
    const pw::Object *b = mode == RGN_COPY ? a : pw::find(second, pw::Kind::Region);
    if (!d || !a || !b)
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND: d->region = a->region.intersected(b->region); break;
    case RGN_OR: d->region = a->region.united(b->region); break;
    case RGN_XOR: d->region = a->region.xored(b->region); break;
    case RGN_DIFF: d->region = a->region.subtracted(b->region); break;
    case RGN_COPY: d->region = a->region; break;
    default: return RGN_ERROR;
    }
    return pw::regionType(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!o)
        return RGN_ERROR;
    o->region.translate(dx, dy);
    return pw::regionType(o->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    return o && o->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!o || !rect)
        return RGN_ERROR;
    // QRect's right and bottom are the last pixels inside, while a RECT's lie one past them.
    // Columns 10 to 19 give right() 19 and so a RECT right of 20.
    const QRect r = o->region.boundingRect();
    *rect = r.isEmpty() ? RECT {0, 0, 0, 0} : RECT {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return pw::regionType(o->region);
}

int SelectClipRgn(HDC dc, HRGN region)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return RGN_ERROR;
    // A null region removes the clip. With hasClip left true, the empty region would hide all
    // drawing instead.
    if (!region) {
        d->state.hasClip = false;
        d->state.clip = QRegion();
        return SIMPLEREGION;
    }
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!o)
        return RGN_ERROR;
    // The context keeps a copy; the caller still owns the region.
    d->state.hasClip = true;
    d->state.clip = o->region;
    return pw::regionType(o->region);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    // Replacing the clip is the one mode that accepts a null region, so it is passed on before the
    // lookup below, which requires one.
    if (mode == RGN_COPY)
        return SelectClipRgn(dc, region);
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!d || !o)
        return RGN_ERROR;
    // A context without a clip needs a finite region to start from, so a large square at the
    // origin stands for it. Excluding 0, 0, 10, 10 leaves that square without its corner. The work
    // is done on a local, so an unknown mode changes nothing.
    QRegion current = d->state.hasClip ? d->state.clip : QRegion(0, 0, 32768, 32768);
    switch (mode) {
    case RGN_AND: current &= o->region; break;
    case RGN_OR: current |= o->region; break;
    case RGN_XOR: current ^= o->region; break;
    case RGN_DIFF: current -= o->region; break;
    default: return RGN_ERROR;
    }
    d->state.hasClip = true;
    d->state.clip = current;
    return pw::regionType(current);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return RGN_ERROR;
    // Reversed edges are held to an empty rectangle, which clips everything away.
    const QRegion rect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    // hasClip must be read before it is set below; otherwise the first call would intersect with
    // an unset clip and always give an empty one.
    d->state.clip = d->state.hasClip ? d->state.clip.intersected(rect) : rect;
    d->state.hasClip = true;
    return pw::regionType(d->state.clip);
}

int GetClipBox(HDC dc, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    // Asks the target for its clip and not the state, where an unset clip is stored as an empty
    // region.
    pw::Target target(dc, false);
    if (!target.valid() || !rect)
        return RGN_ERROR;
    const QRegion clip = target.clip();
    const QRect r = clip.boundingRect();
    *rect = r.isEmpty() ? RECT {0, 0, 0, 0} : RECT {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return pw::regionType(clip);
}
