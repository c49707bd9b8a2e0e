// The drawing toolbox of skin controls: images in nine parts with per-pixel alpha, colour fills
// and gradients, lines and frames, plain and tagged text, colour shifts, the loading of skin
// images, and a guard that narrows a device context's clip for one painting step.
#pragma once

#include "UIString.h"
#include "WinGdi.h"

#include <string>

namespace DuiLib {

class CWindowManagerUI;

// A decoded image: a top-down 32-bit DIB section with premultiplied colours.
struct UIImageInfo
{
    HBITMAP hBitmap = nullptr;
    int nX = 0;
    int nY = 0;
    bool alphaChannel = false;
    CUIString sResType;
    DWORD dwMask = 0;
};

class CUIClip
{
public:
    CUIClip() = default;
    CUIClip(const CUIClip &) = delete;
    CUIClip &operator=(const CUIClip &) = delete;
    ~CUIClip();

    void SetRectClip(HDC dc, const RECT &rect);
    void SetRoundClip(HDC dc, const RECT &paint, const RECT &item, int width, int height);
    void SelectOuterClip(HDC dc);
    void SelectInnerClip(HDC dc);
    void Release();

private:
    void narrow(HDC dc, const RECT &rect, HRGN inner);

    RECT m_rcItem {0, 0, 0, 0};
    HDC m_hDC = nullptr;
    HRGN m_hRgn = nullptr;
    HRGN m_hOldRgn = nullptr;
};

class CUIPainter
{
public:
    // With a resource type, `name` is the resource number made with MAKEINTRESOURCEW.
    static UIImageInfo *LoadSkinImage(const wchar_t *name, const wchar_t *type, DWORD mask);
    static void FreeSkinImage(UIImageInfo *image);

    static void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT &dest, const RECT &paint, const RECT &source,
        const RECT &corners, bool alpha, BYTE fade = 255, bool hole = false, bool xTiled = false, bool yTiled = false);
    static bool DrawNamedImage(HDC dc, CWindowManagerUI *manager, const RECT &item, const RECT &paint,
        const wchar_t *name, const wchar_t *type, RECT dest, RECT source, const RECT &corners, DWORD mask, BYTE fade,
        bool hole, bool xTiled, bool yTiled);
    static bool DrawImageDescription(HDC dc, CWindowManagerUI *manager, const RECT &item, const RECT &paint,
        const wchar_t *description, const wchar_t *modifier = nullptr);

    static void FillColor(HDC dc, const RECT &rect, DWORD colour);
    static void FillGradient(HDC dc, const RECT &rect, DWORD first, DWORD second, bool vertical, int steps);
    static void DrawLine(HDC dc, const RECT &rect, int width, DWORD colour, int style = PS_SOLID);
    static void DrawFrame(HDC dc, const RECT &rect, int width, DWORD colour);
    static void DrawRoundFrame(HDC dc, const RECT &rect, int width, int cx, int cy, DWORD colour);
    static void DrawPlainText(
        HDC dc, CWindowManagerUI *manager, RECT &rect, const wchar_t *text, DWORD colour, int font, UINT style);
    static void DrawFormattedText(HDC dc, CWindowManagerUI *manager, RECT &rect, const wchar_t *text, DWORD colour,
        RECT *links, CUIString *linkTexts, int &linkCount, UINT style);
    static DWORD ShiftColorHsl(DWORD colour, short hue, short saturation, short lightness);
};

// A skin path as this system opens it: backslashes become slashes, in UTF-8.
std::string SkinFilePath(const wchar_t *path);

} // namespace DuiLib
