#include "WinGdi.h"
#include "WindowSystem_p.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace windows {
namespace {
enum class Kind { Region };

struct Object
{
    Kind kind;
    QRegion region;
};

struct Objects
{
    std::mutex lock;
    std::map<std::uintptr_t, std::unique_ptr<Object>> all;
    std::uintptr_t next = 0x20010;
};

Objects &objects()
{
    static auto *o = new Objects;
    return *o;
}

template<typename H>
H addObject(std::unique_ptr<Object> object)
{
    Objects &o = objects();
    std::lock_guard<std::mutex> lock(o.lock);
    const std::uintptr_t handle = o.next;
    o.next += 4;
    o.all[handle] = std::move(object);
    return reinterpret_cast<H>(handle);
}

// Hold the objects' lock while using the result.
Object *find(const void *handle, Kind kind)
{
    const auto found = objects().all.find(std::uintptr_t(handle));
    return found == objects().all.end() || found->second->kind != kind ? nullptr : found->second.get();
}

int regionType(const QRegion &region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRegion roundRegion(int left, int top, int right, int bottom, int width, int height)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), width / 2.0, height / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}
} // namespace

QRegion regionOf(HRGN handle)
{
    std::lock_guard<std::mutex> lock(objects().lock);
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
    if (right > left && bottom > top)
        o->region = QRegion(left, top, right - left, bottom - top);
    return pw::addObject<HRGN>(std::move(o));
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
    return pw::addObject<HRGN>(std::move(o));
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    std::lock_guard<std::mutex> lock(pw::objects().lock);
    pw::Object *d = pw::find(destination, pw::Kind::Region);
    const pw::Object *a = pw::find(first, pw::Kind::Region);
    const pw::Object *b = mode == RGN_COPY ? a : pw::find(second, pw::Kind::Region);
    if (!d || !a || !b)
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND:
        d->region = a->region.intersected(b->region);
        break;
    case RGN_OR:
        d->region = a->region.united(b->region);
        break;
    case RGN_XOR:
        d->region = a->region.xored(b->region);
        break;
    case RGN_DIFF:
        d->region = a->region.subtracted(b->region);
        break;
    case RGN_COPY:
        d->region = a->region;
        break;
    default:
        return RGN_ERROR;
    }
    return pw::regionType(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    std::lock_guard<std::mutex> lock(pw::objects().lock);
    pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!o)
        return RGN_ERROR;
    o->region.translate(dx, dy);
    return pw::regionType(o->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    std::lock_guard<std::mutex> lock(pw::objects().lock);
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    return o && o->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, RECT *rect)
{
    std::lock_guard<std::mutex> lock(pw::objects().lock);
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!o || !rect)
        return RGN_ERROR;
    const QRect r = o->region.boundingRect();
    *rect = r.isEmpty() ? RECT {0, 0, 0, 0} : RECT {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return pw::regionType(o->region);
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(pw::objects().lock);
    return pw::objects().all.erase(std::uintptr_t(object)) ? TRUE : FALSE;
}
