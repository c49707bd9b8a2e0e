/*
 * Keeps drawing objects and device contexts in tables under number handles and implements the GDI
 * calls that create, select, save and delete them. A context refers to its pen, brush, font and
 * bitmap by handle, and each object counts how often it is selected, saved states included, so
 * that DeleteObject can refuse one in use. One recursive lock guards the tables; a found pointer
 * is valid only while it is held. BeginPaint and EndPaint tie a context to a window's invalid
 * region, which has a lock of its own.
 */
#include "Gdi_p.h"

#include <QRegion>

#include <cwchar>
#include <memory>
#include <mutex>

namespace platform {
namespace windows {

Objects &objects()
{
    // Allocated once and never deleted, so handles still work while static objects are destroyed
    // at exit.
    static auto *o = new Objects;
    return *o;
}

namespace {
std::uintptr_t nextHandle()
{
    Objects &o = objects();
    // Objects and contexts draw from the same counter, so no number names one of each. The caller
    // holds the lock.
    const std::uintptr_t handle = o.next;
    o.next += 4;
    return handle;
}

} // namespace

HGDIOBJ addObject(std::unique_ptr<Object> object)
{
    // The lock has to be recursive: makeStock comes here while newDc or GetStockObject already
    // holds it.
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    const std::uintptr_t handle = nextHandle();
    objects().all[handle] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(handle);
}

// Hold the objects' lock while using the result.
Object *find(const void *handle)
{
    const auto found = objects().all.find(std::uintptr_t(handle));
    return found == objects().all.end() ? nullptr : found->second.get();
}

Object *find(const void *handle, Kind kind)
{
    Object *o = find(handle);
    return o && o->kind == kind ? o : nullptr;
}

Dc *findDc(HDC dc)
{
    const auto found = objects().dcs.find(std::uintptr_t(dc));
    return found == objects().dcs.end() ? nullptr : found->second.get();
}

namespace {
void makeStock()
{
    Objects &o = objects();
    // The white brush, made first, doubles as the sign that the stock exists. The caller's lock
    // keeps other threads from seeing it half made.
    if (o.stock[WHITE_BRUSH])
        return;
    auto brush = [](COLORREF c, bool null) {
        auto b = std::make_unique<Object>();
        b->kind = Kind::Brush;
        b->stock = true;
        b->colour = c;
        b->null = null;
        return addObject(std::move(b));
    };
    auto pen = [](COLORREF c, bool null) {
        auto p = std::make_unique<Object>();
        p->kind = Kind::Pen;
        p->stock = true;
        p->colour = c;
        p->null = null;
        p->style = null ? PS_NULL : PS_SOLID;
        return addObject(std::move(p));
    };
    o.stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
    o.stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), false);
    o.stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), false);
    o.stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), false);
    o.stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
    o.stock[NULL_BRUSH] = brush(0, true);
    o.stock[WHITE_PEN] = pen(RGB(255, 255, 255), false);
    o.stock[BLACK_PEN] = pen(RGB(0, 0, 0), false);
    o.stock[NULL_PEN] = pen(0, true);
    for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        auto f = std::make_unique<Object>();
        f->kind = Kind::Font;
        f->stock = true;
        // A negative height asks for the height of the characters, not of the whole line cell.
        f->logFont.lfHeight = index == SYSTEM_FONT ? -16 : -12;
        f->logFont.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        std::wcscpy(f->logFont.lfFaceName, L"\u5b8b\u4f53");
        o.stock[index] = addObject(std::move(f));
    }
    auto bitmap = std::make_unique<Object>();
    bitmap->kind = Kind::Bitmap;
    bitmap->stock = true;
    bitmap->image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    bitmap->image.fill(0);
    o.defaultBitmap = addObject(std::move(bitmap));
}

} // namespace

QColor colourOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect qrect(const RECT &r)
{
    // RECT leaves out its right and bottom edge, so plain differences give the size: 10, 5, 30, 15
    // becomes 20 wide and 10 high.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

namespace {
// Sets one field of a context's state and answers the previous value (`failed` for an unknown
// context or a refused value).
template<typename T> T swapState(HDC dc, T DcState::*field, T value, T failed, bool accept = true)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    Dc *d = findDc(dc);
    // With `accept` false the field stays unchanged, which lets a caller check a value in the same
    // call.
    if (!d || !accept)
        return failed;
    const T previous = d->state.*field;
    d->state.*field = value;
    return previous;
}

// The one place where a slot changes hands, so that the selection counts stay right. Choosing the
// object already in the slot lowers and raises its count by one; a null object just empties the
// slot.
void select(Dc &, HGDIOBJ &slot, HGDIOBJ object)
{
    if (Object *old = find(slot))
        --old->selections;
    slot = object;
    if (Object *now = find(object))
        ++now->selections;
}

HDC newDc(HWND window, bool memory)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    makeStock();
    auto dc = std::make_unique<Dc>();
    dc->window = window;
    dc->memory = memory;
    Objects &o = objects();
    select(*dc, dc->state.pen, o.stock[BLACK_PEN]);
    select(*dc, dc->state.brush, o.stock[WHITE_BRUSH]);
    select(*dc, dc->state.font, o.stock[SYSTEM_FONT]);
    // Only a memory context starts with a bitmap; a window's context has none.
    if (memory)
        select(*dc, dc->state.bitmap, o.defaultBitmap);
    const std::uintptr_t handle = nextHandle();
    o.dcs[handle] = std::move(dc);
    return reinterpret_cast<HDC>(handle);
}

// Gives back the selections one state holds. Dropping a state without this would leave its objects
// counted as in use, and DeleteObject would refuse them for good.
void releaseState(Dc &dc, DcState &state)
{
    select(dc, state.bitmap, nullptr);
    select(dc, state.pen, nullptr);
    select(dc, state.brush, nullptr);
    select(dc, state.font, nullptr);
}

} // namespace

} // namespace windows
} // namespace platform

namespace pw = platform::windows;

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Object *o = pw::find(object);
    if (!o)
        return FALSE;
    // Stock objects are shared, so deleting one reports success and does nothing.
    if (o->stock)
        return TRUE;
    // Still selected in some context or saved state: the caller has to select something else or
    // delete the context first.
    if (o->selections > 0)
        return FALSE;
    if (o->bits)
        std::free(o->bits);
    o->image = QImage();
    pw::objects().all.erase(std::uintptr_t(object));
    return TRUE;
}

HDC GetDC(HWND window)
{
    if (window && !IsWindow(window))
        return nullptr;
    // Each call makes a new context with default pen, brush and font, to be given back with
    // ReleaseDC. A null window is allowed.
    return pw::newDc(window, false);
}

HDC GetWindowDC(HWND window)
{
    return GetDC(window);
}

int ReleaseDC(HWND, HDC dc)
{
    return DeleteDC(dc);
}

HDC BeginPaint(HWND window, PAINTSTRUCT *paint)
{
    if (!paint)
        return nullptr;
    QRegion invalid;
    bool erase;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::windowLock());
        pw::Window *w = pw::findWindow(window);
        if (!w)
            return nullptr;
        invalid = w->invalid;
        erase = w->erase;
        // The region is taken and cleared in one step under the window lock, so what is
        // invalidated during painting counts for the next paint. The lock is released before
        // WM_ERASEBKGND is sent, because the handler may call back into the window functions.
        w->invalid = QRegion();
        w->erase = false;
    }
    const HDC dc = pw::newDc(window, false);
    {
        std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
        pw::Dc *d = pw::findDc(dc);
        d->hasPaintClip = true;
        // Drawing is limited to the region that was invalid when painting began.
        d->paintClip = invalid;
    }
    *paint = PAINTSTRUCT {};
    paint->hdc = dc;
    const QRect bounds = invalid.boundingRect();
    // QRect's right() and bottom() are the last pixels inside, while RECT wants the edge after
    // them: x 10 and width 20 give right() 29 and an edge of 30.
    paint->rcPaint = bounds.isEmpty() ? RECT {0, 0, 0, 0}
                                      : RECT {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    // A handler that answers non-zero has erased the background; fErase stays set only when it
    // answers 0.
    paint->fErase = erase ? !SendMessageW(window, WM_ERASEBKGND, WPARAM(dc), 0) : FALSE;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT *paint)
{
    if (!paint)
        return FALSE;
    DeleteDC(paint->hdc);
    pw::windowChanged(window);
    return TRUE;
}

HDC CreateCompatibleDC(HDC)
{
    return pw::newDc(nullptr, true);
}

BOOL DeleteDC(HDC dc)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return FALSE;
    pw::releaseState(*d, d->state);
    // Saved states never restored hold selections of their own, which must be given back too.
    for (pw::DcState &saved : d->saved)
        pw::releaseState(*d, saved);
    pw::objects().dcs.erase(std::uintptr_t(dc));
    return TRUE;
}

int SaveDC(HDC dc)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return 0;
    pw::DcState copy = d->state;
    // The copy counts as a selection of its own, so an object cannot be deleted while a saved
    // state would bring it back.
    for (HGDIOBJ object : {copy.bitmap, copy.pen, copy.brush, copy.font})
        if (pw::Object *o = pw::find(object))
            ++o->selections;
    d->saved.push_back(copy);
    return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int level)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return FALSE;
    const int count = int(d->saved.size());
    // Negative levels count back from the newest, positive ones are the numbers SaveDC returned.
    // With 3 states saved, -1 gives index 2 and level 1 gives index 0.
    const int index = level < 0 ? count + level : level - 1;
    if (index < 0 || index >= count)
        return FALSE;
    pw::releaseState(*d, d->state);
    // The saved state moves into place with the selections SaveDC counted for it, so nothing is
    // counted again. The later states are released, and the resize drops the restored one without
    // releasing it, since the context now owns those selections.
    d->state = d->saved[size_t(index)];
    for (int i = count - 1; i > index; --i)
        pw::releaseState(*d, d->saved[size_t(i)]);
    d->saved.resize(size_t(index));
    return TRUE;
}

int GetDeviceCaps(HDC, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    default: return 0;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    pw::Object *o = pw::find(object);
    if (!d || !o)
        return nullptr;
    HGDIOBJ *slot = nullptr;
    switch (o->kind) {
    case pw::Kind::Region:
        SelectClipRgn(dc, static_cast<HRGN>(object));
        // A region is not kept in a slot; the answer is a region type, not a handle to select back
        // later.
        return reinterpret_cast<HGDIOBJ>(std::uintptr_t(SIMPLEREGION));
    case pw::Kind::Bitmap:
        if (!d->memory || (o->selections > 0 && d->state.bitmap != object))
            return nullptr;
        slot = &d->state.bitmap;
        break;
    case pw::Kind::Pen: slot = &d->state.pen; break;
    case pw::Kind::Brush: slot = &d->state.brush; break;
    case pw::Kind::Font: slot = &d->state.font; break;
    }
    // The previous object goes back to the caller, who selects it again when done, as textWidth
    // and paintOn do with the font.
    const HGDIOBJ previous = *slot;
    pw::select(*d, *slot, object);
    return previous;
}

HGDIOBJ GetStockObject(int index)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::makeStock();
    return index >= 0 && index < 20 ? pw::objects().stock[index] : nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_BITMAP: return d->state.bitmap;
    default: return nullptr;
    }
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Object *o = pw::find(object);
    if (!o)
        return 0;
    if (o->kind == pw::Kind::Bitmap) {
        // Without a buffer the answer is the size needed; a buffer that is too small gets nothing
        // and the answer is 0.
        if (!buffer)
            return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        *static_cast<BITMAP *>(buffer)
            = BITMAP {0, o->image.width(), o->image.height(), o->image.width() * 4, 1, 32, o->bits};
        return int(sizeof(BITMAP));
    }
    if (o->kind == pw::Kind::Font) {
        if (!buffer)
            return int(sizeof(LOGFONTW));
        if (size < int(sizeof(LOGFONTW)))
            return 0;
        *static_cast<LOGFONTW *>(buffer) = o->logFont;
        return int(sizeof(LOGFONTW));
    }
    return 0;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    // All bits set is the failure answer, since no RGB colour has that value; black, 0, is a valid
    // previous colour.
    return pw::swapState<COLORREF>(dc, &pw::DcState::textColour, colour, 0xFFFFFFFF);
}

COLORREF GetTextColor(HDC dc)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    return d ? d->state.textColour : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    return pw::swapState<COLORREF>(dc, &pw::DcState::backColour, colour, 0xFFFFFFFF);
}

int SetBkMode(HDC dc, int mode)
{
    // Any other mode is refused with 0 and the old one stays.
    return pw::swapState<int>(dc, &pw::DcState::backMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return pw::swapState<int>(dc, &pw::DcState::stretchMode, mode, 0);
}
