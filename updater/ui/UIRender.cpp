/*
 * Draws the skin on GDI device contexts: images, fills, gradients, frames and text, with clips to
 * bound them. An image description is parsed by DrawImageDescription, each image it names goes to
 * DrawNamedImage, which asks the manager for the bitmap, and DrawBitmap splits that into corners,
 * edges and centre. LoadSkinImage makes bitmaps of 32 bits with premultiplied colours, the form
 * that blend and everything translucent here depend on. Colours come in with alpha in the top byte
 * and pass through gdiColour, which drops it, before they reach plain GDI calls. CUIClip narrows a
 * context's clip and puts the former clip box back when released.
 */
#include "UIRender.h"

#include "CodePage.h"
#include "UIManager.h"
#include "UIZip.h"
#include "WinResource.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <vector>

namespace DuiLib {

// Null gives an empty path. Backslashes become slashes before the text is turned into UTF-8, so
// skin files may be named with either.
std::string SkinFilePath(const wchar_t *path)
{
    std::wstring local(path ? path : L"");
    std::replace(local.begin(), local.end(), L'\\', L'/');
    return platform::wideToUtf8(local);
}

namespace {

// The two formats hold red and blue in opposite order: 0xFF102030 becomes the COLORREF 0x00302010.
// The alpha byte is lost, so callers have to deal with it themselves.
COLORREF gdiColour(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

bool intersects(const RECT &a, const RECT &b, RECT *out = nullptr)
{
    // Right and bottom are exclusive, so rectangles that merely touch do not intersect. The output
    // is written in either case and is an inside-out or empty rectangle when the result is false.
    RECT r {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (out)
        *out = r;
    return r.left < r.right && r.top < r.bottom;
}

// The msimg32 entry points, present only while the library is loaded in the process.
AlphaBlendFunction systemAlphaBlend()
{
    // GetModuleHandleW neither loads the library nor holds a reference to it, so the lookup is
    // repeated on each call and a null result sends the caller to its own drawing code.
    HMODULE module = GetModuleHandleW(L"msimg32.dll");
    return module ? reinterpret_cast<AlphaBlendFunction>(GetProcAddress(module, "AlphaBlend")) : nullptr;
}

GradientFillFunction systemGradientFill()
{
    HMODULE module = GetModuleHandleW(L"msimg32.dll");
    return module ? reinterpret_cast<GradientFillFunction>(GetProcAddress(module, "GradientFill")) : nullptr;
}

// The caller owns the bitmap and deletes it. The pixel pointer belongs to the bitmap and is dead
// once that is deleted.
HBITMAP createDib(int width, int height, BYTE **bits)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, so pixel i of the block is at column
    // i % width of row i / width, the order in which the decoded images are stored too.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(width * height * 4);
    void *pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits)
        *bits = static_cast<BYTE *>(pixels);
    return bitmap;
}

// Source-over of premultiplied colours with a constant opacity, in the same whole numbers as
// the system blend, so that both paths give the same pixels.
void softwareBlend(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, BYTE fade)
{
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return;
    // The source is first scaled to the destination size and the destination is copied beside it,
    // so the loop can pair the pixels one to one. The result is copied back in one step.
    BYTE *from = nullptr, *to = nullptr;
    HBITMAP sourceCopy = createDib(width, height, &from);
    HBITMAP destCopy = createDib(width, height, &to);
    HDC work = CreateCompatibleDC(dc);
    if (!sourceCopy || !destCopy || !work || !from || !to) {
        // Each of the three may have failed by itself, so each is tested before it is given back.
        if (sourceCopy)
            DeleteObject(sourceCopy);
        if (destCopy)
            DeleteObject(destCopy);
        if (work)
            DeleteDC(work);
        return;
    }
    HGDIOBJ old = SelectObject(work, sourceCopy);
    SetStretchBltMode(work, HALFTONE);
    StretchBlt(work, 0, 0, width, height, source, sx, sy, sw, sh, SRCCOPY);
    // Selecting the second bitmap takes the first one out of the context; its pixels are still
    // reached through the pointer.
    SelectObject(work, destCopy);
    BitBlt(work, 0, 0, width, height, dc, x, y, SRCCOPY);
    for (int i = 0; i < width * height; ++i) {
        const BYTE *s = from + i * 4;
        BYTE *d = to + i * 4;
        // The constant opacity scales the source alpha as well as its colours. With a fade of 128,
        // a source alpha of 200 and a channel of 100 over 80, sa is 100, the source adds 50, the
        // background keeps 80 * 155 / 255 = 48, and the result is 98.
        const int sa = s[3] * fade / 255;
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE(std::min(255, s[c] * fade / 255 + d[c] * (255 - sa) / 255));
        d[3] = BYTE(std::min(255, sa + d[3] * (255 - sa) / 255));
    }
    BitBlt(dc, x, y, width, height, work, 0, 0, SRCCOPY);
    // The old bitmap goes back in first, because a bitmap still selected into a context cannot be
    // deleted.
    SelectObject(work, old);
    DeleteDC(work);
    DeleteObject(sourceCopy);
    DeleteObject(destCopy);
}

void blend(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, BYTE fade)
{
    if (AlphaBlendFunction system = systemAlphaBlend()) {
        // AC_SRC_ALPHA takes the source as premultiplied; the fade is applied on top of each
        // pixel's own alpha.
        BLENDFUNCTION bf {AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
        system(dc, x, y, width, height, source, sx, sy, sw, sh, bf);
        return;
    }
    softwareBlend(dc, x, y, width, height, source, sx, sy, sw, sh, fade);
}

bool readFile(const wchar_t *path, std::vector<unsigned char> *bytes)
{
    std::ifstream in(SkinFilePath(path), std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, just like a missing one.
    return !bytes->empty();
}
} // namespace

// Images ------------------------------------------------------------------------------------

UIImageInfo *CUIPainter::LoadSkinImage(const wchar_t *name, const wchar_t *type, DWORD mask)
{
    // Looks for the bytes in the module's resources when a type is given, otherwise in the skin
    // folder or zip, and last of all under the name as a path of its own. The result is null when
    // nothing is found or decoded; otherwise the caller owns it and gives it to FreeSkinImage.
    // With a type the name may be a numeric resource id, which must not be read as text.
    if (!name)
        return nullptr;
    std::vector<unsigned char> bytes;
    if (type) {
        HMODULE module = CWindowManagerUI::GetResourceModule();
        if (HRSRC resource = FindResourceW(module, name, type)) {
            const DWORD size = SizeofResource(module, resource);
            const auto *data = static_cast<const unsigned char *>(LockResource(LoadResource(module, resource)));
            if (data && size)
                bytes.assign(data, data + size);
        }
    } else {
        // The lock is held from reading the folder and zip names until the entry is read, so other
        // holders of the lock cannot change the settings or use the shared archive in between.
        std::lock_guard<std::recursive_mutex> lock(CWindowManagerUI::ProcessLock());
        const CUIString folder = CWindowManagerUI::ResourceFolder();
        const CUIString zipName = CWindowManagerUI::ResourceZipName();
        if (zipName.IsEmpty()) {
            readFile((folder + name).GetData(), &bytes);
        } else {
            UISkinArchive *zip
                = CWindowManagerUI::IsResourceZipOpen() ? CWindowManagerUI::ResourceZipArchive() : nullptr;
            // Remembers whether the archive was opened just for this image; only then is it closed
            // below, while the manager's open archive stays open for others.
            const bool opened = !CWindowManagerUI::IsResourceZipOpen();
            if (opened)
                zip = OpenArchive(platform::utf8ToWide(SkinFilePath((folder + zipName).GetData())).c_str());
            // A failed read drops whatever was collected, so that the search goes on with the name
            // as a path.
            if (zip && !ReadArchiveEntry(zip, name, &bytes))
                bytes.clear();
            if (opened && zip)
                CloseArchive(zip);
        }
    }
    // A text name that the skin does not hold may still be a path of its own.
    if (bytes.empty() && !IS_INTRESOURCE(name))
        readFile(name, &bytes);
    if (bytes.empty())
        return nullptr;
    int width = 0, height = 0, channels = 0;
    // The final 4 asks stb_image for RGBA whatever the file holds, which is why the loop below
    // steps by four bytes.
    unsigned char *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
    bytes.clear();
    if (!pixels)
        return nullptr;
    BYTE *bits = nullptr;
    HBITMAP bitmap = createDib(width, height, &bits);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        stbi_image_free(pixels);
        return nullptr;
    }
    // Becomes true as soon as one pixel is not fully opaque or is masked out. DrawBitmap then
    // blends the image; without it the image can be copied straight.
    bool alpha = false;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char *p = pixels + i * 4;
        BYTE *d = bits + i * 4;
        const BYTE a = p[3];
        d[3] = a;
        // The decoder gives red first and the bitmap wants blue first, so the channels are
        // swapped. Colours under a partial alpha are premultiplied: red 200 with alpha 128 is
        // stored as 100.
        if (a == 255) {
            d[0] = p[2], d[1] = p[1], d[2] = p[0];
        } else {
            d[0] = BYTE(p[2] * a / 255), d[1] = BYTE(p[1] * a / 255), d[2] = BYTE(p[0] * a / 255);
            alpha = true;
        }
        // The comparison uses the pixel as stored, alpha included and after premultiplying. A mask
        // of 0 matches only pixels that are already all zero, so it changes nothing.
        const DWORD stored = DWORD(d[3]) << 24 | DWORD(d[2]) << 16 | DWORD(d[1]) << 8 | d[0];
        if (stored == mask) {
            std::memset(d, 0, 4);
            alpha = true;
        }
    }
    stbi_image_free(pixels);
    auto *image = new UIImageInfo;
    image->hBitmap = bitmap;
    image->nX = width;
    image->nY = height;
    image->alphaChannel = alpha;
    return image;
}

void CUIPainter::FreeSkinImage(UIImageInfo *image)
{
    if (!image)
        return;
    // The bitmap must not be selected into a device context at this point, or GDI will not delete
    // it.
    if (image->hBitmap)
        DeleteObject(image->hBitmap);
    delete image;
}

void CUIPainter::DrawBitmap(HDC dc, HBITMAP bitmap, const RECT &dest, const RECT &paint, const RECT &source,
    const RECT &corners, bool alpha, BYTE fade, bool hole, bool xTiled, bool yTiled)
{
    // Corners keep their size, edges stretch along their length and the centre is stretched or
    // tiled. With corners of 10, a source 30 wide and a destination 100 wide, source columns 10 to
    // 20 fill destination columns 10 to 90, while the outer tens are carried over unscaled.
    if (!dc || !bitmap)
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    // An opaque image at full fade needs no blending and takes the plain copies in the helper
    // below.
    const bool blended = alpha || fade != 255;
    const bool noCorners = corners.left == 0 && corners.top == 0 && corners.right == 0 && corners.bottom == 0;

    // Draws one piece. Empty pieces are skipped here, so the callers below need not care when the
    // corners use up the whole source or destination.
    auto part = [&](const RECT &to, const RECT &from) {
        const int w = to.right - to.left, h = to.bottom - to.top;
        const int sw = from.right - from.left, sh = from.bottom - from.top;
        RECT visible;
        if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !intersects(to, paint, &visible))
            return;
        if (blended) {
            // The whole piece is drawn here and in the stretched case, and cutting it to the paint
            // area is left to the context's clip.
            blend(dc, to.left, to.top, w, h, memory, from.left, from.top, sw, sh, fade);
        } else if (noCorners && w == sw && h == sh) {
            // Only the visible part is copied, with the source moved by the same amount: if the
            // piece starts at 10 and the visible part at 25, reading starts 15 pixels into the
            // source.
            BitBlt(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, memory,
                from.left + visible.left - to.left, from.top + visible.top - to.top, SRCCOPY);
        } else {
            StretchBlt(dc, to.left, to.top, w, h, memory, from.left, from.top, sw, sh, SRCCOPY);
        }
    };

    const RECT centre {
        dest.left + corners.left, dest.top + corners.top, dest.right - corners.right, dest.bottom - corners.bottom};
    const RECT centreSource {source.left + corners.left, source.top + corners.top, source.right - corners.right,
        source.bottom - corners.bottom};
    // With a hole the centre is left as it is and just the border pieces are drawn.
    if (!hole) {
        const int tileW = centreSource.right - centreSource.left, tileH = centreSource.bottom - centreSource.top;
        // The tile size must be above zero, since it is the step of the loops and a step of zero
        // would never end them.
        if (xTiled && yTiled && tileW > 0 && tileH > 0) {
            for (int y = centre.top; y < centre.bottom; y += tileH) {
                for (int x = centre.left; x < centre.right; x += tileW) {
                    // The last tile is cut in source and destination alike, so it is not squeezed:
                    // a centre 50 wide with a tile of 20 gets tiles of 20, 20 and 10.
                    const int w = std::min(tileW, int(centre.right - x)), h = std::min(tileH, int(centre.bottom - y));
                    part(RECT {x, y, x + w, y + h},
                        RECT {centreSource.left, centreSource.top, centreSource.left + w, centreSource.top + h});
                }
            }
        } else if (xTiled && tileW > 0) {
            // Tiled across only, so each tile is stretched to the full height of the centre.
            for (int x = centre.left; x < centre.right; x += tileW) {
                const int w = std::min(tileW, int(centre.right - x));
                part(RECT {x, centre.top, x + w, centre.bottom},
                    RECT {centreSource.left, centreSource.top, centreSource.left + w, centreSource.bottom});
            }
        } else if (yTiled && tileH > 0) {
            for (int y = centre.top; y < centre.bottom; y += tileH) {
                const int h = std::min(tileH, int(centre.bottom - y));
                part(RECT {centre.left, y, centre.right, y + h},
                    RECT {centreSource.left, centreSource.top, centreSource.right, centreSource.top + h});
            }
        } else {
            part(centre, centreSource);
        }
    }
    // Corners, then the edges between them.
    if (corners.left > 0 && corners.top > 0)
        part(RECT {dest.left, dest.top, centre.left, centre.top},
            RECT {source.left, source.top, centreSource.left, centreSource.top});
    if (corners.right > 0 && corners.top > 0)
        part(RECT {centre.right, dest.top, dest.right, centre.top},
            RECT {centreSource.right, source.top, source.right, centreSource.top});
    if (corners.left > 0 && corners.bottom > 0)
        part(RECT {dest.left, centre.bottom, centre.left, dest.bottom},
            RECT {source.left, centreSource.bottom, centreSource.left, source.bottom});
    if (corners.right > 0 && corners.bottom > 0)
        part(RECT {centre.right, centre.bottom, dest.right, dest.bottom},
            RECT {centreSource.right, centreSource.bottom, source.right, source.bottom});
    // Edges run between the corners and take their thickness from the corner sizes, so they scale
    // in one direction only.
    if (corners.top > 0)
        part(RECT {centre.left, dest.top, centre.right, centre.top},
            RECT {centreSource.left, source.top, centreSource.right, centreSource.top});
    if (corners.left > 0)
        part(RECT {dest.left, centre.top, centre.left, centre.bottom},
            RECT {source.left, centreSource.top, centreSource.left, centreSource.bottom});
    if (corners.right > 0)
        part(RECT {centre.right, centre.top, dest.right, centre.bottom},
            RECT {centreSource.right, centreSource.top, source.right, centreSource.bottom});
    if (corners.bottom > 0)
        part(RECT {centre.left, centre.bottom, centre.right, dest.bottom},
            RECT {centreSource.left, centreSource.bottom, centreSource.right, source.bottom});
    // A bitmap can be selected into only one memory context at a time, so it has to be let go
    // before the next drawing can use it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

bool CUIPainter::DrawNamedImage(HDC dc, CWindowManagerUI *manager, const RECT &item, const RECT &paint,
    const wchar_t *name, const wchar_t *type, RECT dest, RECT source, const RECT &corners, DWORD mask, BYTE fade,
    bool hole, bool xTiled, bool yTiled)
{
    if (!name || !*name || !manager)
        return false;
    // An empty type is passed on as null, which LoadSkinImage takes to mean a file rather than a
    // resource.
    UIImageInfo *image = manager->GetOrCacheImage(name, type && *type ? type : nullptr, mask);
    if (!image)
        return false;
    // An all-zero source stands for the whole image. Otherwise the right and bottom are held to
    // the image size, while the destination keeps its own size.
    if (source.left == 0 && source.top == 0 && source.right == 0 && source.bottom == 0)
        source = RECT {0, 0, image->nX, image->nY};
    source.right = std::min(source.right, LONG(image->nX));
    source.bottom = std::min(source.bottom, LONG(image->nY));
    if (intersects(dest, item) && intersects(dest, paint))
        DrawBitmap(dc, image->hBitmap, dest, paint, source, corners, image->alphaChannel, fade, hole, xTiled, yTiled);
    // True means that the image was found, not that it was drawn: one outside the item or the
    // paint area is skipped and still counts as a success.
    return true;
}

namespace {
// What has been read of a description so far. It carries over from one image to the next, so a
// later image in the same text keeps the earlier fade, corners and the rest unless it sets them
// again.
struct ImageState
{
    CUIString name;
    CUIString type;
    RECT dest;
    RECT source {0, 0, 0, 0};
    RECT corners {0, 0, 0, 0};
    DWORD mask = 0;
    BYTE fade = 255;
    bool hole = false;
    bool xTiled = false;
    bool yTiled = false;
};

// Four numbers, each followed by one separator of any kind.
RECT readRect(const wchar_t *text)
{
    // Numbers that are not there stay 0. Text that is no number reads as 0 too, and the step over
    // one character still moves the loop on.
    LONG v[4] = {0, 0, 0, 0};
    const wchar_t *p = text;
    for (int i = 0; i < 4 && *p; ++i) {
        wchar_t *end = nullptr;
        v[i] = LONG(std::wcstol(p, &end, 10));
        p = end;
        if (*p)
            ++p;
    }
    return RECT {v[0], v[1], v[2], v[3]};
}
} // namespace

bool CUIPainter::DrawImageDescription(HDC dc, CWindowManagerUI *manager, const RECT &item, const RECT &paint,
    const wchar_t *description, const wchar_t *modifier)
{
    // Reads pairs of the form key='value' into one state. A text without such pairs is taken whole
    // as the image name, because the name starts out as the description and the parser stops at
    // the missing equals sign. True says nothing about whether an image was found.
    if (!manager || !dc)
        return false;
    ImageState s;
    s.name = description;
    s.dest = item;
    auto draw = [&]() {
        DrawNamedImage(dc, manager, item, paint, s.name, s.type, s.dest, s.source, s.corners, s.mask, s.fade, s.hole,
            s.xTiled, s.yTiled);
    };
    // The modifier is read after the description into the same state, so its values win.
    // CProgressUI uses such attributes to set the filled part.
    for (const wchar_t *text : {description, modifier}) {
        if (!text)
            continue;
        // Counts the images named in this text. In file='a.png' file='b.png' the second file first
        // draws a.png, and b.png is drawn after the loops. The count starts again for the
        // modifier, so a single file named there replaces the pending image.
        int count = 0;
        const wchar_t *p = text;
        while (*p) {
            while (*p && *p <= L' ')
                ++p;
            CUIString key, value;
            while (*p && *p != L'=' && *p > L' ')
                key += *p++;
            while (*p && *p <= L' ')
                ++p;
            // A pair that is not well formed ends this text, but what was read before it stays in
            // force.
            if (*p++ != L'=')
                break;
            while (*p && *p <= L' ')
                ++p;
            if (*p++ != L'\'')
                break;
            while (*p && *p != L'\'')
                value += *p++;
            if (*p++ != L'\'')
                break;
            // An empty value is passed over and leaves the setting as it was.
            if (!value.IsEmpty()) {
                if (key == L"file" || key == L"res") {
                    if (count > 0)
                        draw();
                    s.name = value;
                    if (key == L"file")
                        ++count;
                } else if (key == L"restype") {
                    if (count > 0)
                        draw();
                    s.type = value;
                    ++count;
                } else if (key == L"dest") {
                    const RECT r = readRect(value);
                    // The rectangle is relative to the item, and its right and bottom are held
                    // inside it. For an item from 100 to 300, a left of 10 and a right of 250 give
                    // 110 to 300.
                    s.dest = RECT {item.left + r.left, item.top + r.top, std::min(item.left + r.right, item.right),
                        std::min(item.top + r.bottom, item.bottom)};
                } else if (key == L"source") {
                    s.source = readRect(value);
                } else if (key == L"corner") {
                    s.corners = readRect(value);
                } else if (key == L"mask") {
                    // The number is hexadecimal, with or without a leading #. It includes the
                    // alpha: six digits leave that at 0, which matches no opaque pixel, while
                    // ffff00ff matches opaque magenta.
                    const wchar_t *v = value.GetData();
                    if (*v == L'#')
                        ++v;
                    s.mask = DWORD(std::wcstoul(v, nullptr, 16));
                } else if (key == L"fade") {
                    s.fade = BYTE(std::wcstol(value, nullptr, 10));
                } else if (key == L"hole") {
                    // Just the exact text true switches it on; other text switches it off, also
                    // when an earlier pair had set it.
                    s.hole = value == L"true";
                } else if (key == L"xtiled") {
                    s.xTiled = value == L"true";
                } else if (key == L"ytiled") {
                    s.yTiled = value == L"true";
                }
            }
            // A space has to follow the closing quote directly. A tab or line break there ends the
            // text, although both are skipped elsewhere.
            if (*p != L' ')
                break;
            ++p;
        }
    }
    draw();
    return true;
}

// Fills and lines ---------------------------------------------------------------------------

void CUIPainter::FillColor(HDC dc, const RECT &rect, DWORD colour)
{
    const BYTE alpha = BYTE(colour >> 24);
    if (alpha == 0)
        return;
    // An opaque fill is done as an empty text with an opaque background, which needs no brush. The
    // context keeps the new background colour afterwards.
    if (alpha == 255) {
        SetBkColor(dc, gdiColour(colour));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
        return;
    }
    BYTE *bits = nullptr;
    HBITMAP pixel = createDib(1, 1, &bits);
    if (!pixel || !bits) {
        if (pixel)
            DeleteObject(pixel);
        return;
    }
    // Blends take premultiplied colours: a half-transparent red must not come out full red.
    bits[0] = BYTE((colour & 0xFF) * alpha / 255);
    // For the colour 0x80FF0000 the pixel holds blue 0, green 0, red 128 and alpha 128.
    bits[1] = BYTE(((colour >> 8) & 0xFF) * alpha / 255);
    bits[2] = BYTE(((colour >> 16) & 0xFF) * alpha / 255);
    bits[3] = alpha;
    // The single pixel is stretched over the whole rectangle; passing alpha as true forces the
    // blend.
    DrawBitmap(dc, pixel, rect, rect, RECT {0, 0, 1, 1}, RECT {0, 0, 0, 0}, true, 255);
    DeleteObject(pixel);
}

void CUIPainter::FillGradient(HDC dc, const RECT &rect, DWORD first, DWORD second, bool vertical, int steps)
{
    // One opacity, the average of both ends, holds for the whole area: ends of 255 and 0 give 127
    // throughout, not a fade.
    const int alpha = (int(first >> 24) + int(second >> 24)) / 2;
    if (alpha == 0)
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    HDC target = dc;
    RECT area = rect;
    HDC work = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // A translucent gradient is drawn opaque on a bitmap of its own, with its origin at 0, 0, and
    // blended over the target at the end. For an opaque one, work stays null and the drawing goes
    // straight to the target.
    if (alpha != 255) {
        work = CreateCompatibleDC(dc);
        bitmap = createDib(width, height, nullptr);
        if (!work || !bitmap) {
            if (work)
                DeleteDC(work);
            if (bitmap)
                DeleteObject(bitmap);
            return;
        }
        old = SelectObject(work, bitmap);
        target = work;
        area = RECT {0, 0, width, height};
    }
    if (GradientFillFunction system = systemGradientFill()) {
        TRIVERTEX v[2] {};
        v[0].x = area.left, v[0].y = area.top;
        // Vertices take 16 bits per channel, so the 8-bit values move to the upper byte.
        v[0].Red = COLOR16(((first >> 16) & 0xFF) << 8), v[0].Green = COLOR16(((first >> 8) & 0xFF) << 8);
        v[0].Blue = COLOR16((first & 0xFF) << 8), v[0].Alpha = 0xFF00;
        v[1].x = area.right, v[1].y = area.bottom;
        v[1].Red = COLOR16(((second >> 16) & 0xFF) << 8), v[1].Green = COLOR16(((second >> 8) & 0xFF) << 8);
        v[1].Blue = COLOR16((second & 0xFF) << 8), v[1].Alpha = 0xFF00;
        GRADIENT_RECT mesh {0, 1};
        system(target, v, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    } else {
        // The number of bands is the step count rounded down to a power of two, from 2 to 64, so
        // that shifts can do the divisions: 20 steps give k = 4 and 16 bands.
        const int k = steps >= 64 ? 6 : steps >= 32 ? 5 : steps >= 16 ? 4 : steps >= 8 ? 3 : steps >= 4 ? 2 : 1;
        const int count = 1 << k;
        const int size = vertical ? height : width;
        const int edge = vertical ? area.bottom : area.right;
        for (int i = 0; i < count; ++i) {
            // Bands are laid from the far edge back. Both limits are worked out from the full
            // size, so rounding leaves no gaps: with a size of 100 and 16 bands the first covers
            // the last 6 pixels, the next ends at 12, and the sixteenth ends at exactly 100.
            const int from = edge - (((i + 1) * size) >> k), to = edge - ((i * size) >> k);
            // Happens when there are more bands than pixels.
            if (from >= to)
                continue;
            auto channel = [&](int shift) {
                // The weights add up to the band count. With 16 bands from 0 to 160, the band at
                // the far edge gets 160 and the one at the near edge 10.
                return ((int((second >> shift) & 0xFF) * (count - i) + int((first >> shift) & 0xFF) * i) >> k);
            };
            RECT band = vertical ? RECT {area.left, from, area.right, to} : RECT {from, area.top, to, area.bottom};
            HBRUSH brush = CreateSolidBrush(RGB(channel(16), channel(8), channel(0)));
            if (!brush)
                continue;
            FillRect(target, &band, brush);
            DeleteObject(brush);
        }
    }
    if (work) {
        blend(dc, rect.left, rect.top, width, height, work, 0, 0, width, height, BYTE(alpha));
        // The bitmap must leave the context before either can be given back.
        SelectObject(work, old);
        DeleteDC(work);
        DeleteObject(bitmap);
    }
}

void CUIPainter::DrawLine(HDC dc, const RECT &rect, int width, DWORD colour, int style)
{
    // Runs from the rectangle's top left to its bottom right, so equal left and right values give
    // a vertical line. LineTo does not draw the end point itself, and the colour's alpha has no
    // effect.
    HPEN pen = CreatePen(style, width, gdiColour(colour));
    if (!pen)
        return;
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, rect.left, rect.top, nullptr);
    LineTo(dc, rect.right, rect.bottom);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void CUIPainter::DrawFrame(HDC dc, const RECT &rect, int width, DWORD colour)
{
    // PS_INSIDEFRAME keeps a thick pen within the rectangle instead of centring it on the border,
    // and the hollow brush leaves the inside untouched.
    HPEN pen = CreatePen(PS_INSIDEFRAME, width, gdiColour(colour));
    if (!pen)
        return;
    HGDIOBJ old = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void CUIPainter::DrawRoundFrame(HDC dc, const RECT &rect, int width, int cx, int cy, DWORD colour)
{
    HPEN pen = CreatePen(PS_INSIDEFRAME, width, gdiColour(colour));
    if (!pen)
        return;
    HGDIOBJ old = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    // The last two values are the full width and height of the corner ellipse, not its radii.
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, cx, cy);
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Text --------------------------------------------------------------------------------------

void CUIPainter::DrawPlainText(
    HDC dc, CWindowManagerUI *manager, RECT &rect, const wchar_t *text, DWORD colour, int font, UINT style)
{
    // The rectangle is a reference because DrawTextW writes the measured size into it when the
    // style holds DT_CALCRECT. Ampersands are drawn as they are.
    if (!text || !manager)
        return;
    COLORREF c = gdiColour(colour);
    // Pure black would be lost by the alpha repair of layered windows.
    if (c == 0)
        c = RGB(0, 0, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c);
    HGDIOBJ old = SelectObject(dc, manager->FontHandleAt(font));
    DrawTextW(dc, text, -1, &rect, style | DT_NOPREFIX);
    SelectObject(dc, old);
}

DWORD CUIPainter::ShiftColorHsl(DWORD colour, short hue, short saturation, short lightness)
{
    // A hue of 180 and 100 for the other two are the neutral settings: hue is an offset from 180
    // degrees, the others are percentages. Returning at once also spares the colour the rounding
    // of the way there and back.
    if (hue == 180 && saturation == 100 && lightness == 100)
        return colour;
    const double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0, b = ((colour >> 16) & 0xFF) / 255.0;
    const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
    double h = 0, s = 0, l = (maxC + minC) / 2;
    const double delta = maxC - minC;
    // For greys the difference is zero and cannot be divided by, so hue and saturation stay 0.
    if (delta > 0) {
        s = l > 0.5 ? delta / (2 - maxC - minC) : delta / (maxC + minC);
        if (maxC == r)
            h = (g - b) / delta + (g < b ? 6 : 0);
        else if (maxC == g)
            h = (b - r) / delta + 2;
        else
            h = (r - g) / delta + 4;
        h *= 60;
    }
    // For a hue setting of 0 to 360 the sum lies between -180 and 540, so one correction is
    // enough. A sum of exactly 0 becomes 360 and then 0 again.
    h += hue - 180;
    if (h <= 0)
        h += 360;
    if (h >= 360)
        h -= 360;
    // Settings above 100 can push the product past the top of the scale, so it is capped at 1.
    s = std::min(1.0, s * saturation / 100.0);
    l = std::min(1.0, l * lightness / 100.0);
    // Gives one channel from its place t on the colour circle: it rises from p to q, stays at q,
    // falls back and rests at p. The first two tests bring t back into range after the shift by a
    // third.
    auto toRgb = [](double p, double q, double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double nr = l, ng = l, nb = l;
    if (s > 0) {
        // For a lightness of 0.4, a saturation of 0.5 and a hue of 150 degrees, q is 0.6 and p is
        // 0.2, and the three channels come out as 0.2, 0.6 and 0.4.
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q, hh = h / 360;
        nr = toRgb(p, q, hh + 1.0 / 3), ng = toRgb(p, q, hh), nb = toRgb(p, q, hh - 1.0 / 3);
    }
    // The value is cut to a whole number, not rounded. The alpha byte is carried over unchanged.
    auto byte = [](double v) { return DWORD(std::max(0.0, std::min(255.0, v * 255))); };
    return (colour & 0xFF000000u) | byte(nr) | byte(ng) << 8 | byte(nb) << 16;
}

// Clips -------------------------------------------------------------------------------------

CUIClip::~CUIClip()
{
    // Touches the device context if a clip is still set, so the context has to outlive this object
    // or Release has to be called first.
    Release();
}

void CUIClip::narrow(HDC dc, const RECT &rect, HRGN inner)
{
    // An earlier clip is undone first; otherwise the box read below would be the narrowed one and
    // the outer clip would be lost. This object takes over the inner region and deletes it in
    // Release.
    Release();
    m_hDC = dc;
    m_rcItem = rect;
    RECT box;
    GetClipBox(dc, &box);
    m_hOldRgn = CreateRectRgnIndirect(&box);
    m_hRgn = inner;
    if (m_hOldRgn && m_hRgn) {
        // The new region is cut down to the saved box: with a box from 0 to 100, an inner region
        // from 50 to 150 leaves 50 to 100. If either region could not be made, the clip is not
        // narrowed.
        CombineRgn(m_hRgn, m_hRgn, m_hOldRgn, RGN_AND);
        SelectClipRgn(dc, m_hRgn);
    }
}

void CUIClip::SetRectClip(HDC dc, const RECT &rect)
{
    narrow(dc, rect, CreateRectRgnIndirect(&rect));
}

void CUIClip::SetRoundClip(HDC dc, const RECT &paint, const RECT &item, int width, int height)
{
    HRGN inner = CreateRectRgnIndirect(&paint);
    // The region leaves out its right and bottom border, so one is added to each to cover the item
    // fully.
    HRGN round = CreateRoundRectRgn(item.left, item.top, item.right + 1, item.bottom + 1, width, height);
    if (inner && round)
        CombineRgn(inner, inner, round, RGN_AND);
    // The rounded region is only an ingredient and is deleted here, while inner passes to narrow.
    if (round)
        DeleteObject(round);
    narrow(dc, item, inner);
}

void CUIClip::SelectOuterClip(HDC dc)
{
    // Lets a caller draw outside the narrowed area for a while. Both regions are kept, so
    // SelectInnerClip can bring the narrow clip back.
    if (m_hOldRgn)
        SelectClipRgn(dc, m_hOldRgn);
}

void CUIClip::SelectInnerClip(HDC dc)
{
    if (m_hRgn)
        SelectClipRgn(dc, m_hRgn);
}

void CUIClip::Release()
{
    // The old region is selected while its handle still exists. SelectClipRgn works with a copy,
    // so both handles can be deleted afterwards. Setting them to null makes a second call, such as
    // the destructor's, do nothing.
    if (m_hDC && m_hOldRgn)
        SelectClipRgn(m_hDC, m_hOldRgn);
    if (m_hRgn)
        DeleteObject(m_hRgn);
    if (m_hOldRgn)
        DeleteObject(m_hOldRgn);
    m_hRgn = m_hOldRgn = nullptr;
    m_hDC = nullptr;
}

} // namespace DuiLib
