// The skin framework's rectangle, size and point, laid out like the system's RECT, SIZE and
// POINT so that they pass wherever those are expected.
#pragma once

#include "WinTypes.h"

namespace DuiLib {

// Adds no fields, which keeps the layout of SIZE. The default constructor sets zeros, where a
// plain SIZE could be left unset.
class CUISize : public SIZE
{
public:
    CUISize() { cx = cy = 0; }
    CUISize(const SIZE &source) { cx = source.cx, cy = source.cy; }
    CUISize(LONG width, LONG height) { cx = width, cy = height; }
};

class CUIPoint : public POINT
{
public:
    CUIPoint() { x = y = 0; }
    CUIPoint(const POINT &source) { x = source.x, y = source.y; }
    CUIPoint(LONG px, LONG py) { x = px, y = py; }
};

class CUIRect : public RECT
{
public:
    CUIRect() { left = top = right = bottom = 0; }
    CUIRect(const RECT &source) { left = source.left, top = source.top, right = source.right, bottom = source.bottom; }
    CUIRect(LONG l, LONG t, LONG r, LONG b) { left = l, top = t, right = r, bottom = b; }

    LONG GetWidth() const { return right - left; }
    LONG GetHeight() const { return bottom - top; }
    void Empty() { left = top = right = bottom = 0; }
    // True just for four zeros; an empty rectangle elsewhere, such as {5, 5, 5, 5}, is not null.
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Grows to enclose the other rectangle. Empty ones get no special treatment: joining {10, 10,
    // 20, 20} to a default rectangle gives {0, 0, 20, 20}.
    void Join(const RECT &other)
    {
        if (other.left < left)
            left = other.left;
        if (other.top < top)
            top = other.top;
        if (other.right > right)
            right = other.right;
        if (other.bottom > bottom)
            bottom = other.bottom;
    }
    void ResetOffset()
    {
        // The far edges must move first, while left and top still hold the offset: {10, 20, 110,
        // 70} becomes {0, 0, 100, 50}.
        right -= left, bottom -= top;
        left = top = 0;
    }
    void Offset(LONG dx, LONG dy) { left += dx, right += dx, top += dy, bottom += dy; }
    // Negative amounts enlarge. Nothing stops the edges from crossing: a width of 10 deflated by 6
    // becomes -2.
    void Deflate(LONG dx, LONG dy) { left += dx, right -= dx, top += dy, bottom -= dy; }
    void Union(const RECT &other) { Join(other); }
};

// Whether two rectangles share a pixel; an empty rectangle meets nothing.
inline bool RectsMeet(const RECT &a, const RECT &b)
{
    return (a.left > b.left ? a.left : b.left) < (a.right < b.right ? a.right : b.right)
        && (a.top > b.top ? a.top : b.top) < (a.bottom < b.bottom ? a.bottom : b.bottom);
}

} // namespace DuiLib
