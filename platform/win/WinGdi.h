// Drawing with the Windows GDI's names on Qt images: device contexts of windows, paint
// sessions and memory, bitmaps and DIB sections (32-bit BGRA, premultiplied, top-down or
// bottom-up), pens, brushes, fonts, regions and clipping, copies, stretches, text at 96 dpi,
// and the "msimg32" entry points AlphaBlend and GradientFill, which a test can make absent.
#pragma once

#include "WinUser.h"

#include <functional>
#include <string>

class QBrush;
class QPainter;
class QRectF;

typedef void *HGDIOBJ;
struct HBITMAP__;
typedef HBITMAP__ *HBITMAP;
struct HPEN__;
typedef HPEN__ *HPEN;
struct HFONT__;
typedef HFONT__ *HFONT;
typedef void *FARPROC;

constexpr int OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8;
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int BLACKONWHITE = 1, COLORONCOLOR = 3, HALFTONE = 4;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
               DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400,
               DT_NOPREFIX = 0x800, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000,
               DT_WORD_ELLIPSIS = 0x40000;
constexpr int LOGPIXELSX = 88, LOGPIXELSY = 90, BITSPIXEL = 12, HORZRES = 8, VERTRES = 10;
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr int FW_NORMAL = 400, FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1, ANSI_CHARSET = 0, GB2312_CHARSET = 134;
constexpr ULONG_PTR GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1;
constexpr int LF_FACESIZE = 32;

struct LOGFONTW
{
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct ABC
{
    int abcA;
    UINT abcB;
    int abcC;
};

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    // Negative: top-down rows.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

typedef unsigned short COLOR16;
struct TRIVERTEX
{
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};

struct GRADIENT_RECT
{
    ULONG_PTR UpperLeft;
    ULONG_PTR LowerRight;
};

typedef BOOL (*AlphaBlendFunction)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
typedef BOOL (*GradientFillFunction)(HDC, TRIVERTEX *, ULONG_PTR, void *, ULONG_PTR, ULONG_PTR);

// Device contexts. A window's context draws on the window's pixels; BeginPaint's is clipped to
// what was invalid and validates it.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT *paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT *paint);
// A memory context starts with a 1×1 bitmap selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A negative level counts back from the latest save.
BOOL RestoreDC(HDC dc, int level);
int GetDeviceCaps(HDC dc, int index);

// Objects. Stock objects are never deleted; deleting a selected object fails.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 32 bits per pixel only; `bits` receives the pixel rows (BGRA, premultiplied), bottom-up
// unless the height is negative.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset);
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW *font);

// State.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int SetStretchBltMode(HDC dc, int mode);
BOOL MoveToEx(HDC dc, int x, int y, POINT *previous);

// Drawing.
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
int FillRect(HDC dc, const RECT *rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT *rect, HBRUSH brush);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count, const int *dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// Returns the text's height; with DT_CALCRECT only measures, into `rect`.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT *rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE *size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW *metrics);
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC *widths);

// Clipping, in device coordinates.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT *rect);

// Layered windows: the window takes the source's pixels (premultiplied) at its new place and size.
BOOL UpdateLayeredWindow(HWND window, HDC screen, POINT *position, SIZE *size, HDC source, POINT *sourcePosition,
    COLORREF key, BLENDFUNCTION *blend, DWORD flags);

// Libraries: "msimg32.dll" with AlphaBlend and GradientFill, and "msftedit.dll" with
// CreateTextServices (TextServices.h).
HMODULE LoadLibraryW(LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const char *name);

namespace platform {
namespace windows {
// Makes "msimg32" absent (LoadLibraryW fails), so the software stand-ins run.
void setMsimg32Available(bool available);
// A font with fixed metrics for layout tests: every character advances half the height and
// is drawn as a box; cells are the font's height (16 for height 0), ascent three quarters.
void useTestFont(bool on);
// Draws with Qt on a context's pixels, clipped as the context draws, for effects that have no
// GDI call (gradient, shadow and outline text). False for an unknown context.
bool paintWithQt(HDC dc, const std::function<void(QPainter &)> &paint);
// Writes text in a box with a brush, in the font `font` describes (boxes with the test font),
// placed by Qt alignment flags.
void writeTextInBox(QPainter &painter, const LOGFONTW &font, const QRectF &box, const QBrush &brush, int alignment,
    const std::wstring &text);
} // namespace windows
} // namespace platform

constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = 0;
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT *rect);
// Corners rounded with ellipses of `width` × `height`, as the system rounds window regions.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT *rect);
BOOL DeleteObject(HGDIOBJ object);
