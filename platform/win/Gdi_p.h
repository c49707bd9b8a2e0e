// What the drawing part's source files share: the object and device context tables, the
// drawing target that locks a context's pixels, and the conversions to Qt's types.
#pragma once

#include "WinGdi.h"
#include "WindowSystem_p.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace windows {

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

Objects &objects();

HGDIOBJ addObject(std::unique_ptr<Object> object);

// Hold the objects' lock while using the result.
Object *find(const void *handle);

Object *find(const void *handle, Kind kind);

Dc *findDc(HDC dc);

QColor colourOf(COLORREF c);

QRegion roundRegion(int left, int top, int right, int bottom, int width, int height);

QRect qrect(const RECT &r);

// Bottom-up DIB rows into the image and back.
void pullRows(Object &bitmap);

void pushRows(Object &bitmap);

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

} // namespace windows
} // namespace platform
