/*
 * Backs GDI bitmaps, blits, blending, gradients and layered windows with QImage pixels. Bitmaps
 * are stored as objects in a shared table; drawing calls take that table's recursive lock and
 * reach their pixels through Target. The blits share one routine that copies the source part
 * before it opens the destination. For two system libraries, loading answers a fixed handle, which
 * GetProcAddress trades for the address of a routine. Window pictures and layered updates also
 * take the window lock.
 */
#include "Gdi_p.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
namespace windows {

namespace {
std::atomic<bool> msimg32Available {true};

// LoadLibraryW sets this from msimg32Available. Both flags must hold before loadedModule answers
// the msimg32 handle.
std::atomic<bool> msimg32Loaded {false};

} // namespace

// Bottom-up DIB rows into the image and back.
void pullRows(Object &bitmap)
{
    // A top-down bitmap's image lies directly on the memory in bits, so there is nothing to copy.
    if (!bitmap.bottomUp || !bitmap.bits)
        return;
    // Pixels of four bytes need no row padding, so the rows in bits follow each other without a
    // gap. With three rows, image row 0 comes from memory row 2.
    const int rowBytes = bitmap.image.width() * 4;
    for (int y = 0; y < bitmap.image.height(); ++y)
        std::memcpy(bitmap.image.scanLine(y),
            static_cast<uchar *>(bitmap.bits) + size_t(bitmap.image.height() - 1 - y) * size_t(rowBytes),
            size_t(rowBytes));
}

// The reverse of pullRows. Drawing that is not pushed stays invisible in the caller's memory, and
// a later pullRows would overwrite it with the old rows.
void pushRows(Object &bitmap)
{
    if (!bitmap.bottomUp || !bitmap.bits)
        return;
    const int rowBytes = bitmap.image.width() * 4;
    for (int y = 0; y < bitmap.image.height(); ++y)
        std::memcpy(static_cast<uchar *>(bitmap.bits) + size_t(bitmap.image.height() - 1 - y) * size_t(rowBytes),
            bitmap.image.constScanLine(y), size_t(rowBytes));
}

namespace {
// Scales the source part to the target size, then mixes it pixel by pixel. Rows are read as QRgb,
// so both images must hold 32-bit pixels, already premultiplied when sourceAlpha is set.
void blendInto(QImage &destination, const QRegion &clip, const QRect &to, const QImage &source, const QRect &from,
    int constantAlpha, bool sourceAlpha, bool smooth)
{
    QImage part = source.copy(from);
    // Without per-pixel alpha the top byte has no meaning and may be 0. It is forced to 255, or
    // such pixels would add their colour without covering what lies beneath.
    if (!sourceAlpha) {
        part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < part.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    if (part.size() != to.size())
        part
            = part.scaled(to.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    // Premultiplied source-over with a constant opacity, in whole numbers as the system blends.
    const QRect area = to.intersected(destination.rect());
    // The area is cut to the image, but source rows count from the target's own top: a target at y
    // -5 starts with source row 5.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *d = reinterpret_cast<QRgb *>(destination.scanLine(y));
        const auto *s = reinterpret_cast<const QRgb *>(part.constScanLine(y - to.top()));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!clip.contains(QPoint(x, y)))
                continue;
            const QRgb sp = s[x - to.left()];
            // With constant alpha 128, an opaque source red of 200 over a destination red of 100
            // gives sa 128, then 200 * 128 / 255 = 100 plus 100 * 127 / 255 = 49, so 149. Each
            // division truncates.
            const int sa = qAlpha(sp) * constantAlpha / 255;
            auto mix = [&](int sc, int dc) { return (sc * constantAlpha) / 255 + dc * (255 - sa) / 255; };
            const QRgb dp = d[x];
            d[x] = qRgba(std::min(255, mix(qRed(sp), qRed(dp))), std::min(255, mix(qGreen(sp), qGreen(dp))),
                std::min(255, mix(qBlue(sp), qBlue(dp))), std::min(255, sa + qAlpha(dp) * (255 - sa) / 255));
        }
    }
}

// GetProcAddress hands this out as AlphaBlend. Unlike stretch, it refuses a source rectangle that
// leaves the source image, and sizes that are negative.
BOOL alphaBlendImpl(
    HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, BLENDFUNCTION blend)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    Target from(source, false);
    if (!from.valid() || !QRect(0, 0, from.image().width(), from.image().height()).contains(QRect(sx, sy, sw, sh)))
        return FALSE;
    const QImage sourceImage = from.image();
    Target to(dc);
    if (!to.valid())
        return FALSE;
    blendInto(to.image(), to.clip(), QRect(x, y, width, height), sourceImage, QRect(sx, sy, sw, sh),
        blend.SourceConstantAlpha, blend.AlphaFormat & AC_SRC_ALPHA, to.dc().state.stretchMode == HALFTONE);
    return TRUE;
}

// GetProcAddress hands this out as GradientFill. It takes the two rectangle modes and refuses
// others. Pixels are replaced, not blended with what is there.
BOOL gradientFillImpl(
    HDC dc, TRIVERTEX *vertices, ULONG_PTR vertexCount, void *mesh, ULONG_PTR meshCount, ULONG_PTR mode)
{
    if (!vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    Target to(dc);
    if (!to.valid())
        return FALSE;
    const QRegion clip = to.clip();
    auto *rects = static_cast<GRADIENT_RECT *>(mesh);
    for (ULONG_PTR i = 0; i < meshCount; ++i) {
        // A bad index ends the call, but rectangles before it in the mesh are already painted.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return FALSE;
        const TRIVERTEX &a = vertices[rects[i].UpperLeft];
        const TRIVERTEX &b = vertices[rects[i].LowerRight];
        // The corners may come in either order. Right and bottom edges are exclusive: x from 10 to
        // 20 fills columns 10 to 19.
        const QRect area = QRect(
            QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1))
                               .intersected(to.image().rect());
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        // The sign is kept on purpose: when a lies right of b, span and at are both negative and
        // their ratio still runs from a to b.
        const int span = horizontal ? (b.x - a.x) : (b.y - a.y);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(to.image().scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!clip.contains(QPoint(x, y)))
                    continue;
                const int at = horizontal ? x - a.x : y - a.y;
                // Vertex colours have 16 bits, of which the upper eight are kept. From 0 to 0xFF00
                // over a span of 10, at 5 gives 65280 * 5 / 10 = 32640, and 32640 >> 8 is 127. The
                // product needs 64 bits, as a wide span would overflow an int.
                auto channel = [&](COLOR16 from, COLOR16 till) {
                    const long long value = span ? (long long)(from) + ((long long)(till)-from) * at / span : from;
                    return int(value >> 8);
                };
                const int alpha = channel(a.Alpha, b.Alpha);
                row[x] = qRgba(channel(a.Red, b.Red) * alpha / 255, channel(a.Green, b.Green) * alpha / 255,
                    channel(a.Blue, b.Blue) * alpha / 255, alpha);
            }
        }
    }
    return TRUE;
}

BOOL stretch(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    if (width == 0 || height == 0 || sw == 0 || sh == 0)
        return FALSE;
    // The part is a copy, and the source target closes before the destination opens, so a blit
    // within one context reads pixels it has not yet overwritten.
    QImage part;
    {
        Target from(source, false);
        if (!from.valid())
            return FALSE;
        // Places outside the source image come back as transparent pixels, which then overwrite
        // the destination too.
        part = from.image().copy(QRect(sx, sy, sw, sh));
    }
    Target to(dc);
    if (!to.valid())
        return FALSE;
    if (part.size() != QSize(width, height))
        part = part.scaled(QSize(width, height), Qt::IgnoreAspectRatio,
            to.dc().state.stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    QPainter painter(&to.image());
    to.prepare(painter);
    // Copies alpha along with colour; the painter's default mode would blend instead.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(x, y), part);
    return TRUE;
}

} // namespace

void setMsimg32Available(bool available)
{
    msimg32Available = available;
    // Forgets the load as well, so once the library is available again its handle needs a new
    // LoadLibraryW call.
    if (!available)
        msimg32Loaded = false;
}

// Matches names in any case, with or without the extension. The name must not be null. The handles
// are plain numbers to compare, not addresses to read from.
HMODULE loadedModule(LPCWSTR name)
{
    std::wstring folded(name);
    for (wchar_t &c : folded)
        c = wchar_t(std::towlower(wint_t(c)));
    if ((folded == L"msimg32.dll" || folded == L"msimg32") && msimg32Loaded && msimg32Available)
        return reinterpret_cast<HMODULE>(std::uintptr_t(0x7a000000));
    if ((folded == L"msftedit.dll" || folded == L"msftedit") && textServicesPresent())
        return reinterpret_cast<HMODULE>(std::uintptr_t(0x7b000000));
    return nullptr;
}

// Draws the window and, by calling itself, its visible children. A hidden child takes its whole
// subtree with it. The lock is recursive, so the nested calls can take it again. An unknown handle
// gives a null image.
QImage windowImage(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(windowLock());
    Window *w = findWindow(handle);
    if (!w)
        return QImage();
    // A deep copy, so that painting the children does not mark the window's own surface.
    QImage image = windowSurface(*w).copy();
    QPainter painter(&image);
    // Children in creation order, each at its place in the parent.
    RECT parentRect;
    GetWindowRect(handle, &parentRect);
    for (HWND child = GetWindow(handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r;
        GetWindowRect(child, &r);
        painter.drawImage(QPoint(r.left - parentRect.left, r.top - parentRect.top), windowImage(child));
    }
    return image;
}

} // namespace windows
} // namespace platform

namespace pw = platform::windows;

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Bitmap;
    o->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (o->image.isNull())
        return nullptr;
    // QImage leaves new memory uninitialised; 0 is a transparent pixel.
    o->image.fill(0);
    return static_cast<HBITMAP>(pw::addObject(std::move(o)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO *info, UINT, void **bits, HANDLE, DWORD)
{
    // Cleared first, so that a failure below leaves the caller with null and not a stale pointer.
    if (bits)
        *bits = nullptr;
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB)
        return nullptr;
    const int width = info->bmiHeader.biWidth;
    const int height = std::abs(int(info->bmiHeader.biHeight));
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Bitmap;
    // A height of 100 means 100 rows with the last one first in memory; -100 means 100 rows from
    // the top down.
    o->bottomUp = info->bmiHeader.biHeight > 0;
    o->bits = std::calloc(size_t(width) * size_t(height), 4);
    if (!o->bits)
        return nullptr;
    // Bottom-up rows run against the image's order, so the image gets memory of its own, and
    // pullRows and pushRows carry pixels between the two.
    if (o->bottomUp) {
        o->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        o->image.fill(0);
    } else {
        // The caller's rows are the image's own memory.
        o->image = QImage(static_cast<uchar *>(o->bits), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    }
    if (bits)
        *bits = o->bits;
    return static_cast<HBITMAP>(pw::addObject(std::move(o)));
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    if (rop != SRCCOPY)
        return FALSE;
    return pw::stretch(dc, x, y, width, height, source, sx, sy, width, height);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (rop != SRCCOPY)
        return FALSE;
    return pw::stretch(dc, x, y, width, height, source, sx, sy, sw, sh);
}

BOOL UpdateLayeredWindow(HWND window, HDC, POINT *position, SIZE *size, HDC source, POINT *sourcePosition, COLORREF,
    BLENDFUNCTION *blend, DWORD)
{
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        return FALSE;
    RECT r;
    GetWindowRect(window, &r);
    const POINT at = position ? *position : POINT {r.left, r.top};
    const SIZE extent = size ? *size : SIZE {r.right - r.left, r.bottom - r.top};
    // Done before the locks below are taken, so that what SetWindowPos sets off does not run while
    // this call holds them.
    if (at.x != r.left || at.y != r.top || extent.cx != r.right - r.left || extent.cy != r.bottom - r.top)
        SetWindowPos(window, nullptr, at.x, at.y, extent.cx, extent.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    QImage pixels;
    if (source) {
        pw::Target from(source, false);
        if (!from.valid())
            return FALSE;
        const POINT s = sourcePosition ? *sourcePosition : POINT {0, 0};
        pixels = from.image().copy(QRect(s.x, s.y, extent.cx, extent.cy));
    }
    {
        // Taken after the object lock. Code that nests the two locks the other way round could
        // deadlock with this call.
        std::lock_guard<std::recursive_mutex> windows(pw::windowLock());
        pw::Window *w = pw::findWindow(window);
        if (!w)
            return FALSE;
        // Without a source the call still moves the window and sets its opacity.
        if (!pixels.isNull()) {
            QImage &surface = pw::windowSurface(*w);
            QPainter painter(&surface);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, pixels);
        }
        if (blend)
            w->alpha = blend->SourceConstantAlpha;
    }
    // The window lock is released by now; the object lock is still held.
    pw::windowChanged(window);
    return TRUE;
}

HMODULE LoadLibraryW(LPCWSTR name)
{
    if (!name)
        return nullptr;
    pw::msimg32Loaded = pw::msimg32Available.load();
    return pw::loadedModule(name);
}

// Unloads nothing, so the handle goes on resolving afterwards.
BOOL FreeLibrary(HMODULE module)
{
    return module != nullptr;
}

// Compares the handle with what loadedModule answers now, not when it was handed out: after
// setMsimg32Available(false) an old msimg32 handle gives null. An unknown name gives null too.
FARPROC GetProcAddress(HMODULE module, const char *name)
{
    if (module && name && module == pw::loadedModule(L"msftedit.dll"))
        return std::strcmp(name, "CreateTextServices") == 0 ? pw::textServicesEntry() : nullptr;
    if (!module || module != pw::loadedModule(L"msimg32.dll") || !name)
        return nullptr;
    if (std::strcmp(name, "AlphaBlend") == 0)
        return reinterpret_cast<FARPROC>(&pw::alphaBlendImpl);
    if (std::strcmp(name, "GradientFill") == 0)
        return reinterpret_cast<FARPROC>(&pw::gradientFillImpl);
    return nullptr;
}
