// Drawing with the Windows GDI's names on Qt images: device contexts of windows, paint
// sessions and memory, bitmaps and DIB sections (32-bit BGRA, premultiplied, top-down or
// bottom-up), pens, brushes, fonts, regions and clipping, copies, stretches, text at 96 dpi,
// and the "msimg32" entry points AlphaBlend and GradientFill, which a test can make absent.
#pragma once

#include "WinUser.h"

typedef void *HGDIOBJ;
struct HBITMAP__;
typedef HBITMAP__ *HBITMAP;
struct HPEN__;
typedef HPEN__ *HPEN;
struct HFONT__;
typedef HFONT__ *HFONT;
typedef void *FARPROC;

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
