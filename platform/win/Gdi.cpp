#include "WinGdi.h"
#include "WindowSystem_p.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace windows {
namespace {
enum class Kind { Region, Bitmap, Pen, Brush, Font };

struct Object
{
    Kind kind;
    bool stock = false;
    int selections = 0;
    // Region.
    QRegion region;
    // Bitmap: the pixels, and for DIB sections the caller's rows (bottom-up ones are synchronised
    // around every use; top-down ones are the image's own memory).
    QImage image;
    void *bits = nullptr;
    bool bottomUp = false;
    // Pen and brush.
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
    bool null = false;
    // Font.
    LOGFONTW logFont {};
};

struct DcState
{
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    bool hasClip = false;
    QRegion clip;
    POINT position {0, 0};
};

struct Dc
{
    HWND window = nullptr;
    bool memory = false;
    DcState state;
    std::vector<DcState> saved;
    // A paint session's region, which every clip is narrowed to.
    bool hasPaintClip = false;
    QRegion paintClip;
};

struct Objects
{
    std::recursive_mutex lock;
    std::map<std::uintptr_t, std::unique_ptr<Object>> all;
    std::map<std::uintptr_t, std::unique_ptr<Dc>> dcs;
    std::uintptr_t next = 0x20010;
    HGDIOBJ stock[20] = {};
    HGDIOBJ defaultBitmap = nullptr;
};

std::atomic<bool> msimg32Available {true};
std::atomic<bool> msimg32Loaded {false};
std::atomic<bool> testFont {false};

Objects &objects()
{
    static auto *o = new Objects;
    return *o;
}

std::uintptr_t nextHandle()
{
    Objects &o = objects();
    const std::uintptr_t handle = o.next;
    o.next += 4;
    return handle;
}

HGDIOBJ addObject(std::unique_ptr<Object> object)
{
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

void makeStock()
{
    Objects &o = objects();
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

QColor colourOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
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
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRect qrect(const RECT &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Bottom-up DIB rows into the image and back.
void pullRows(Object &bitmap)
{
    if (!bitmap.bottomUp || !bitmap.bits)
        return;
    const int rowBytes = bitmap.image.width() * 4;
    for (int y = 0; y < bitmap.image.height(); ++y)
        std::memcpy(bitmap.image.scanLine(y),
            static_cast<uchar *>(bitmap.bits) + size_t(bitmap.image.height() - 1 - y) * size_t(rowBytes),
            size_t(rowBytes));
}

void pushRows(Object &bitmap)
{
    if (!bitmap.bottomUp || !bitmap.bits)
        return;
    const int rowBytes = bitmap.image.width() * 4;
    for (int y = 0; y < bitmap.image.height(); ++y)
        std::memcpy(static_cast<uchar *>(bitmap.bits) + size_t(bitmap.image.height() - 1 - y) * size_t(rowBytes),
            bitmap.image.constScanLine(y), size_t(rowBytes));
}

// The pixels a context draws on, held for one drawing step: windows' surfaces under the window
// lock, bitmaps synchronised with their caller's rows.
class Target
{
public:
    Target(HDC handle, bool write = true)
        : m_windowLock(windowLock())
        , m_write(write)
    {
        m_dc = findDc(handle);
        if (!m_dc)
            return;
        if (m_dc->memory) {
            m_bitmap = find(m_dc->state.bitmap, Kind::Bitmap);
            if (m_bitmap) {
                pullRows(*m_bitmap);
                m_image = &m_bitmap->image;
            }
        } else if (Window *w = findWindow(m_dc->window)) {
            m_image = &windowSurface(*w);
        }
    }
    ~Target()
    {
        if (m_bitmap && m_write)
            pushRows(*m_bitmap);
        if (m_dc && !m_dc->memory && m_write)
            windowChanged(m_dc->window);
    }
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;

    bool valid() const { return m_image && !m_image->isNull(); }
    QImage &image() { return *m_image; }
    Dc &dc() { return *m_dc; }
    // The clip in device coordinates, with the paint session's region.
    QRegion clip() const
    {
        QRegion region(0, 0, m_image->width(), m_image->height());
        if (m_dc->state.hasClip)
            region &= m_dc->state.clip;
        if (m_dc->hasPaintClip)
            region &= m_dc->paintClip;
        return region;
    }
    void prepare(QPainter &painter)
    {
        painter.setClipRegion(clip());
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

private:
    std::lock_guard<std::recursive_mutex> m_windowLock;
    Dc *m_dc = nullptr;
    Object *m_bitmap = nullptr;
    QImage *m_image = nullptr;
    bool m_write;
};

// Font handling: the test font's fixed metrics, or Qt's for the named family.
struct FontMetrics
{
    int height;
    int ascent;
    int descent;
    int average;
    int maximum;
    int externalLeading;
};

// Boxes stand in for glyphs with the test font, and without a GUI application (Qt's fonts
// need one), so drawing text never fails.
bool boxGlyphs()
{
    return testFont || !qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

LOGFONTW fontOf(const Dc &dc)
{
    const Object *f = find(dc.state.font, Kind::Font);
    return f ? f->logFont : LOGFONTW {};
}

int testHeight(const LOGFONTW &lf)
{
    return lf.lfHeight == 0 ? 16 : std::abs(int(lf.lfHeight));
}

QFont qfontOf(const LOGFONTW &lf)
{
    QFont font(QString::fromWCharArray(lf.lfFaceName));
    // Negative heights are character heights, positive ones cell heights (less the leading).
    const int height = lf.lfHeight == 0 ? 12 : std::abs(int(lf.lfHeight));
    font.setPixelSize(lf.lfHeight > 0 ? std::max(1, height * 4 / 5) : height);
    font.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic);
    font.setUnderline(lf.lfUnderline);
    font.setStrikeOut(lf.lfStrikeOut);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

FontMetrics metricsOf(const LOGFONTW &lf)
{
    if (boxGlyphs()) {
        const int h = testHeight(lf);
        return FontMetrics {h, h - h / 4, h / 4, h / 2, h / 2, 0};
    }
    const QFontMetrics m(qfontOf(lf));
    return FontMetrics {
        m.height(), m.ascent(), m.descent(), m.averageCharWidth(), m.maxWidth(), m.leading() > 0 ? m.leading() : 0};
}

int advanceOf(const LOGFONTW &lf, const std::wstring &text)
{
    if (boxGlyphs())
        return int(text.size()) * (testHeight(lf) / 2);
    return QFontMetrics(qfontOf(lf)).horizontalAdvance(QString::fromWCharArray(text.data(), int(text.size())));
}

// Writes text with its cell's top-left corner at x, y (no background).
void writeText(QPainter &painter, const LOGFONTW &lf, COLORREF colour, int x, int y, const std::wstring &text)
{
    const FontMetrics m = metricsOf(lf);
    if (boxGlyphs()) {
        const int advance = m.height / 2;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!std::iswspace(wint_t(text[i])))
                painter.fillRect(
                    QRect(x + int(i) * advance + 1, y + m.height / 4, advance - 2, m.ascent - m.height / 4),
                    colourOf(colour));
        }
        return;
    }
    painter.setFont(qfontOf(lf));
    painter.setPen(colourOf(colour));
    painter.drawText(QPoint(x, y + m.ascent), QString::fromWCharArray(text.data(), int(text.size())));
}

// Sets one field of a context's state and answers the previous value (`failed` for an unknown
// context or a refused value).
template<typename T> T swapState(HDC dc, T DcState::*field, T value, T failed, bool accept = true)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    Dc *d = findDc(dc);
    if (!d || !accept)
        return failed;
    const T previous = d->state.*field;
    d->state.*field = value;
    return previous;
}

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
    if (memory)
        select(*dc, dc->state.bitmap, o.defaultBitmap);
    const std::uintptr_t handle = nextHandle();
    o.dcs[handle] = std::move(dc);
    return reinterpret_cast<HDC>(handle);
}

void releaseState(Dc &dc, DcState &state)
{
    select(dc, state.bitmap, nullptr);
    select(dc, state.pen, nullptr);
    select(dc, state.brush, nullptr);
    select(dc, state.font, nullptr);
}

// The pixels of a pen's outline of a rectangle, and of the interior it leaves, as regions.
void rectangleRegions(const Object &pen, int left, int top, int right, int bottom, QRegion *outline, QRegion *interior)
{
    const int width = pen.null ? 0 : std::max(1, pen.width);
    QRect outer(left, top, right - left, bottom - top);
    if (!(pen.style == PS_INSIDEFRAME) && width > 1) {
        // A wide pen's centre runs on the rectangle's edge.
        const int grow = (width - 1) / 2;
        outer.adjust(-grow, -grow, grow, grow);
    }
    const QRect inner = outer.adjusted(width, width, -width, -width);
    *interior = pen.null ? QRegion(QRect(left, top, right - left - 1, bottom - top - 1))
                         : QRegion(inner.isValid() ? inner : QRect());
    *outline = QRegion(outer).subtracted(*interior);
}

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

bool solidPen(const Object &pen)
{
    return pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME;
}

std::wstring textOf(LPCWSTR text, int count)
{
    if (!text)
        return std::wstring();
    if (count < 0)
        return std::wstring(text);
    return std::wstring(text, size_t(count));
}

// Cuts characters off the end and adds "..." until the line fits the width.
std::wstring withEllipsis(const LOGFONTW &lf, std::wstring line, int width)
{
    if (advanceOf(lf, line) <= width)
        return line;
    while (!line.empty() && advanceOf(lf, line + L"...") > width)
        line.pop_back();
    return line + L"...";
}

// Chinese and Japanese text has no blanks: a line may break after any ideograph, as the
// system's DrawText breaks it, but not before closing punctuation.
bool breaksAfter(wchar_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool staysWithPrevious(wchar_t c)
{
    return std::wcschr(L"\uFF0C\u3002\uFF01\uFF1F\u3001\uFF1B\uFF1A\uFF09\u300D\u300F\u201D\u2019", c) != nullptr
        && c != 0;
}

std::vector<std::wstring> layoutLines(const LOGFONTW &lf, const std::wstring &text, UINT format, int width)
{
    std::vector<std::wstring> paragraphs;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n')
                one += c;
        paragraphs.push_back(one);
    } else {
        std::wstring current;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                continue;
            if (text[i] == L'\n' || text[i] == L'\r') {
                paragraphs.push_back(current);
                current.clear();
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(current);
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        return paragraphs;
    std::vector<std::wstring> lines;
    for (const std::wstring &paragraph : paragraphs) {
        std::wstring line;
        size_t i = 0;
        while (i < paragraph.size()) {
            // The next word with the blanks before it.
            size_t end = i;
            while (end < paragraph.size() && paragraph[end] == L' ')
                ++end;
            while (end < paragraph.size() && paragraph[end] != L' ') {
                const bool ideograph = breaksAfter(paragraph[end]);
                ++end;
                if (end < paragraph.size() && staysWithPrevious(paragraph[end]))
                    continue;
                if (end < paragraph.size() && (ideograph || breaksAfter(paragraph[end])))
                    break;
            }
            const std::wstring word = paragraph.substr(i, end - i);
            if (!line.empty() && advanceOf(lf, line + word) > width) {
                lines.push_back(line);
                // Blanks at a break are dropped.
                size_t start = word.find_first_not_of(L' ');
                line = start == std::wstring::npos ? std::wstring() : word.substr(start);
            } else {
                line += word;
            }
            i = end;
        }
        lines.push_back(line);
    }
    return lines;
}

std::wstring stripPrefixes(const std::wstring &text)
{
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == L'&') {
            continue;
        }
        result += text[i];
    }
    return result;
}

void blendInto(QImage &destination, const QRegion &clip, const QRect &to, const QImage &source, const QRect &from,
    int constantAlpha, bool sourceAlpha, bool smooth)
{
    QImage part = source.copy(from);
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
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *d = reinterpret_cast<QRgb *>(destination.scanLine(y));
        const auto *s = reinterpret_cast<const QRgb *>(part.constScanLine(y - to.top()));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!clip.contains(QPoint(x, y)))
                continue;
            const QRgb sp = s[x - to.left()];
            const int sa = qAlpha(sp) * constantAlpha / 255;
            auto mix = [&](int sc, int dc) { return (sc * constantAlpha) / 255 + dc * (255 - sa) / 255; };
            const QRgb dp = d[x];
            d[x] = qRgba(std::min(255, mix(qRed(sp), qRed(dp))), std::min(255, mix(qGreen(sp), qGreen(dp))),
                std::min(255, mix(qBlue(sp), qBlue(dp))), std::min(255, sa + qAlpha(dp) * (255 - sa) / 255));
        }
    }
}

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
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return FALSE;
        const TRIVERTEX &a = vertices[rects[i].UpperLeft];
        const TRIVERTEX &b = vertices[rects[i].LowerRight];
        const QRect area = QRect(
            QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1))
                               .intersected(to.image().rect());
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        const int span = horizontal ? (b.x - a.x) : (b.y - a.y);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(to.image().scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!clip.contains(QPoint(x, y)))
                    continue;
                const int at = horizontal ? x - a.x : y - a.y;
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
    QImage part;
    {
        Target from(source, false);
        if (!from.valid())
            return FALSE;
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
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(x, y), part);
    return TRUE;
}
} // namespace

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

void setMsimg32Available(bool available)
{
    msimg32Available = available;
    if (!available)
        msimg32Loaded = false;
}

void useTestFont(bool on)
{
    testFont = on;
}

bool paintWithQt(HDC dc, const std::function<void(QPainter &)> &paint)
{
    std::lock_guard<std::recursive_mutex> lock(objects().lock);
    Target target(dc);
    if (!target.valid())
        return false;
    QPainter painter(&target.image());
    target.prepare(painter);
    paint(painter);
    return true;
}

void writeTextInBox(QPainter &painter, const LOGFONTW &font, const QRectF &box, const QBrush &brush, int alignment,
    const std::wstring &text)
{
    if (boxGlyphs()) {
        const FontMetrics m = metricsOf(font);
        const qreal width = advanceOf(font, text);
        qreal x = box.left();
        if (alignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        else if (alignment & Qt::AlignRight)
            x = box.right() - width;
        qreal y = box.top();
        if (alignment & Qt::AlignVCenter)
            y = box.top() + (box.height() - m.height) / 2;
        else if (alignment & Qt::AlignBottom)
            y = box.bottom() - m.height;
        const int advance = m.height / 2;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!std::iswspace(wint_t(text[i])))
                painter.fillRect(
                    QRectF(x + qreal(i) * advance + 1, y + m.height / 4, advance - 2, m.ascent - m.height / 4), brush);
        }
        return;
    }
    painter.setFont(qfontOf(font));
    painter.setPen(QPen(brush, 0));
    painter.drawText(box, alignment, QString::fromWCharArray(text.data(), int(text.size())));
}

HMODULE loadedModule(LPCWSTR name)
{
    std::wstring folded(name);
    for (wchar_t &c : folded)
        c = wchar_t(std::towlower(wint_t(c)));
    if ((folded == L"msimg32.dll" || folded == L"msimg32") && msimg32Loaded && msimg32Available)
        return reinterpret_cast<HMODULE>(std::uintptr_t(0x7a000000));
    return nullptr;
}

QImage windowImage(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(windowLock());
    Window *w = findWindow(handle);
    if (!w)
        return QImage();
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

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Region;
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

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Object *d = pw::find(destination, pw::Kind::Region);
    const pw::Object *a = pw::find(first, pw::Kind::Region);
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
    const QRect r = o->region.boundingRect();
    *rect = r.isEmpty() ? RECT {0, 0, 0, 0} : RECT {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return pw::regionType(o->region);
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Object *o = pw::find(object);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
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
        w->invalid = QRegion();
        w->erase = false;
    }
    const HDC dc = pw::newDc(window, false);
    {
        std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
        pw::Dc *d = pw::findDc(dc);
        d->hasPaintClip = true;
        d->paintClip = invalid;
    }
    *paint = PAINTSTRUCT {};
    paint->hdc = dc;
    const QRect bounds = invalid.boundingRect();
    paint->rcPaint = bounds.isEmpty() ? RECT {0, 0, 0, 0}
                                      : RECT {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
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
    const int index = level < 0 ? count + level : level - 1;
    if (index < 0 || index >= count)
        return FALSE;
    pw::releaseState(*d, d->state);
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

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Bitmap;
    o->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (o->image.isNull())
        return nullptr;
    o->image.fill(0);
    return static_cast<HBITMAP>(pw::addObject(std::move(o)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO *info, UINT, void **bits, HANDLE, DWORD)
{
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
    o->bottomUp = info->bmiHeader.biHeight > 0;
    o->bits = std::calloc(size_t(width) * size_t(height), 4);
    if (!o->bits)
        return nullptr;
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

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Pen;
    o->style = style;
    // Styled pens are one pixel wide, as the system draws them.
    o->width = (style >= PS_DASH && style <= PS_DASHDOTDOT) ? 1 : std::max(1, width);
    o->colour = colour;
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

HFONT CreateFontIndirectW(const LOGFONTW *font)
{
    if (!font)
        return nullptr;
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Font;
    o->logFont = *font;
    o->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return static_cast<HFONT>(pw::addObject(std::move(o)));
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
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
    return pw::swapState<int>(dc, &pw::DcState::backMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return pw::swapState<int>(dc, &pw::DcState::stretchMode, mode, 0);
}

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
    d.state.position = POINT {x, y};
    if (!pen || pen->null)
        return TRUE;
    QPainter painter(&target.image());
    target.prepare(painter);
    pw::applyPen(painter, *pen);
    // The end point is not drawn.
    const int dx = x - from.x, dy = y - from.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0)
        return TRUE;
    if (pen->width <= 1 && pw::solidPen(*pen)) {
        for (int i = 0; i < steps; ++i) {
            const int px = from.x + (dx * i + (dx >= 0 ? steps / 2 : -steps / 2)) / steps;
            const int py = from.y + (dy * i + (dy >= 0 ? steps / 2 : -steps / 2)) / steps;
            painter.fillRect(QRect(px, py, 1, 1), pw::colourOf(pen->colour));
        }
        return TRUE;
    }
    const QPointF last(from.x + dx * (steps - 1.0) / steps + 0.5, from.y + dy * (steps - 1.0) / steps + 0.5);
    painter.drawLine(QPointF(from.x + 0.5, from.y + 0.5), last);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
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

int FillRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    return pw::paintWithBrush(dc, rect, brush, [](const QRect &r) { return QRegion(r); });
}

int FrameRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    return pw::paintWithBrush(
        dc, rect, brush, [](const QRect &r) { return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1))); });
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

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count, const int *)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Target target(dc);
    if (!target.valid())
        return FALSE;
    pw::Dc &d = target.dc();
    const LOGFONTW lf = pw::fontOf(d);
    const std::wstring line = pw::textOf(text, text ? int(count) : 0);
    QPainter painter(&target.image());
    target.prepare(painter);
    if (rect && (options & ETO_OPAQUE))
        painter.fillRect(pw::qrect(*rect), pw::colourOf(d.state.backColour));
    if (rect && (options & ETO_CLIPPED))
        painter.setClipRegion(target.clip() & QRegion(pw::qrect(*rect)));
    if (line.empty())
        return TRUE;
    const pw::FontMetrics m = pw::metricsOf(lf);
    if (d.state.backMode == OPAQUE)
        painter.fillRect(QRect(x, y, pw::advanceOf(lf, line), m.height), pw::colourOf(d.state.backColour));
    pw::writeText(painter, lf, d.state.textColour, x, y, line);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(std::max(count, 0)), nullptr);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT *rect, UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    if (!rect)
        return 0;
    LOGFONTW lf;
    {
        const pw::Dc *d = pw::findDc(dc);
        if (!d)
            return 0;
        lf = pw::fontOf(*d);
    }
    std::wstring all = pw::textOf(text, count);
    if (!(format & DT_NOPREFIX))
        all = pw::stripPrefixes(all);
    const int width = rect->right - rect->left;
    std::vector<std::wstring> lines = pw::layoutLines(lf, all, format, width);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (std::wstring &line : lines)
            line = pw::withEllipsis(lf, line, width);
    const pw::FontMetrics m = pw::metricsOf(lf);
    const int lineHeight = m.height + m.externalLeading;
    const int textHeight = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::wstring &line : lines)
            widest = std::max(widest, pw::advanceOf(lf, line));
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || widest < width)
            rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    pw::Target target(dc);
    if (!target.valid())
        return 0;
    pw::Dc &d = target.dc();
    QPainter painter(&target.image());
    target.prepare(painter);
    const QRect box = pw::qrect(*rect);
    if (!(format & DT_NOCLIP))
        painter.setClipRegion(target.clip() & QRegion(box));
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const int top = y;
    for (const std::wstring &line : lines) {
        const int lineWidth = pw::advanceOf(lf, line);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        if (d.state.backMode == OPAQUE)
            painter.fillRect(QRect(x, y, lineWidth, m.height), pw::colourOf(d.state.backColour));
        pw::writeText(painter, lf, d.state.textColour, x, y, line);
        y += lineHeight;
    }
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - rect->top + textHeight : textHeight;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE *size)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    if (!d || !size || count < 0)
        return FALSE;
    const LOGFONTW lf = pw::fontOf(*d);
    *size = SIZE {pw::advanceOf(lf, pw::textOf(text, count)), pw::metricsOf(lf).height};
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW *metrics)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    if (!d || !metrics)
        return FALSE;
    const LOGFONTW lf = pw::fontOf(*d);
    const pw::FontMetrics m = pw::metricsOf(lf);
    *metrics = TEXTMETRICW {};
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.average;
    metrics->tmMaxCharWidth = m.maximum;
    metrics->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = L'?';
    metrics->tmBreakChar = L' ';
    metrics->tmItalic = lf.lfItalic;
    metrics->tmUnderlined = lf.lfUnderline;
    metrics->tmStruckOut = lf.lfStrikeOut;
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC *widths)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    if (!d || !widths || last < first)
        return FALSE;
    const LOGFONTW lf = pw::fontOf(*d);
    for (UINT c = first; c <= last; ++c) {
        if (pw::boxGlyphs()) {
            widths[c - first] = ABC {0, UINT(pw::testHeight(lf) / 2), 0};
            continue;
        }
        const QFontMetrics qm(pw::qfontOf(lf));
        const QChar ch {ushort(c)};
        const int a = qm.leftBearing(ch), cc = qm.rightBearing(ch);
        const int advance = qm.horizontalAdvance(ch);
        widths[c - first] = ABC {a, UINT(std::max(0, advance - a - cc)), cc};
    }
    return TRUE;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    if (!d)
        return RGN_ERROR;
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
    if (mode == RGN_COPY)
        return SelectClipRgn(dc, region);
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Dc *d = pw::findDc(dc);
    const pw::Object *o = pw::find(region, pw::Kind::Region);
    if (!d || !o)
        return RGN_ERROR;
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
    const QRegion rect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    d->state.clip = d->state.hasClip ? d->state.clip.intersected(rect) : rect;
    d->state.hasClip = true;
    return pw::regionType(d->state.clip);
}

int GetClipBox(HDC dc, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Target target(dc, false);
    if (!target.valid() || !rect)
        return RGN_ERROR;
    const QRegion clip = target.clip();
    const QRect r = clip.boundingRect();
    *rect = r.isEmpty() ? RECT {0, 0, 0, 0} : RECT {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return pw::regionType(clip);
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
        std::lock_guard<std::recursive_mutex> windows(pw::windowLock());
        pw::Window *w = pw::findWindow(window);
        if (!w)
            return FALSE;
        if (!pixels.isNull()) {
            QImage &surface = pw::windowSurface(*w);
            QPainter painter(&surface);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, pixels);
        }
        if (blend)
            w->alpha = blend->SourceConstantAlpha;
    }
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

BOOL FreeLibrary(HMODULE module)
{
    return module != nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char *name)
{
    if (!module || module != pw::loadedModule(L"msimg32.dll") || !name)
        return nullptr;
    if (std::strcmp(name, "AlphaBlend") == 0)
        return reinterpret_cast<FARPROC>(&pw::alphaBlendImpl);
    if (std::strcmp(name, "GradientFill") == 0)
        return reinterpret_cast<FARPROC>(&pw::gradientFillImpl);
    return nullptr;
}
