// The skin framework's gallery on a real display: a window painted through our GDI calls
// (gradient, frames, text, an image with alpha, a rounded window region) with a layered window
// over it, the message box run modally from a worker thread, and a page of controls painted by
// the window manager with the painting routines in a normal and in a layered window, and a page
// of labels, progress bars, a text with links and a scrolled container; skin windows built from
// skin XML (skinwindows.cpp), one of them with a missing skin; a page of lists, a combo with
// its drop-down open, a slider, tiles, a child layout and a tree (listspage.cpp); and a page of
// inputs (edits, a rich edit, a date-time control, host controls, combo boxes) with the edit's window or the
// date picker open.
// Usage: skingallery [gallery|messagebox|painter|controls|skinwindow|skinfailure|lists|inputs|picker]
#include "../HostedControl.h"
#include "../SkinFixture.h"
#include "ClassRegistry.h"
#include "FontSubstitutions.h"
#include "UIActiveX.h"
#include "UIComboBox.h"
#include "UIContainer.h"
#include "UIDateTime.h"
#include "UIEdit.h"
#include "UILabel.h"
#include "UIListItem.h"
#include "UIProgress.h"
#include "UIRender.h"
#include "UIRichEdit.h"
#include "UIScrollBar.h"
#include "UIText.h"
#include "UIWindow.h"
#include "WinGdi.h"
#include "WindowPresenter.h"
#include "WindowSetup.h"
#include "listspage.h"
#include "skinwindows.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

using namespace DuiLib;
using namespace skintest;

namespace {
// Shows one scene, chosen by the first argument, and then runs a message loop; an unknown argument
// falls through to the plain gallery. The skin scenes share one pattern: write images into a
// temporary folder, make it the resource folder, create the window, fill a control tree and hand
// its root to the window's manager. That folder removes itself when it goes out of scope, so it
// has to outlive the loop. The plain gallery uses no controls: GalleryWindow draws with GDI in its
// paint handler and BadgeWindow supplies ready-made pixels.
HFONT makeFont(int height, bool bold)
{
    LOGFONTW lf {};
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(lf.lfFaceName, L"\u5fae\u8f6f\u96c5\u9ed1");
    return CreateFontIndirectW(&lf);
}

// A top-down 32-bit DIB section and its pixels.
HBITMAP makeDib(int width, int height, std::uint32_t **pixels)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height makes the bitmap top-down, so the pixel at (x, y) is pixels[y * width +
    // x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    // The pixel memory belongs to the bitmap: the pointer is valid until the caller deletes the
    // returned handle.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<std::uint32_t *>(bits);
    return bitmap;
}

// A premultiplied soft round spot.
HBITMAP makeSpot(int size, COLORREF colour)
{
    std::uint32_t *pixels = nullptr;
    HBITMAP bitmap = makeDib(size, size, &pixels);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the spot's centre, as a share of the radius: 0
            // in the middle, 1 at the rim.
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            // Alpha falls off with the square of the distance: d = 0.5 gives int(255 × 0.75) =
            // 191. From d = 1 outwards it is 0, since the formula would turn negative in the
            // corners.
            const int a = d >= 1 ? 0 : int(255 * (1 - d * d));
            // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by alpha. A red of
            // 230 at alpha 191 is stored as 230 × 191 / 255 = 172.
            pixels[y * size + x] = (std::uint32_t(a) << 24) | (std::uint32_t(GetRValue(colour) * a / 255) << 16)
                | (std::uint32_t(GetGValue(colour) * a / 255) << 8) | std::uint32_t(GetBValue(colour) * a / 255);
        }
    }
    return bitmap;
}

// A popup with no frame of its own: it cuts its own outline, stands in for the title bar in hit
// testing, and ends the thread's message loop when it is destroyed.
class GalleryWindow : public CWindowWnd
{
protected:
    LPCWSTR WindowClassName() const override { return L"SkinGalleryWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE: {
            RECT r;
            GetClientRect(GetWindowHandle(), &r);
            // The region leaves out its right and bottom edges, so one is added to keep the last
            // column and row. After SetWindowRgn the system owns the region, so it must not be
            // deleted here.
            SetWindowRgn(GetWindowHandle(), CreateRoundRectRgn(0, 0, r.right + 1, r.bottom + 1, 24, 24), TRUE);
            return 0;
        }
        case WM_NCHITTEST: {
            // The message carries screen coordinates. The signed macros matter on a monitor to the
            // left of or above the primary one, where they are negative.
            POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(GetWindowHandle(), &p);
            // Calling the top 48 pixels the caption lets the user drag the window by them; it is
            // the height of the gradient bar that paint draws.
            return p.y < 48 ? HTCAPTION : HTCLIENT;
        }
        case WM_PAINT: paint(); return 0;
        // Makes GetMessageW in main return 0, so closing this window ends the program.
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return CWindowWnd::HandleMessage(message, wParam, lParam);
        }
    }

private:
    void paint()
    {
        const HWND window = GetWindowHandle();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH back = CreateSolidBrush(RGB(245, 247, 250));
        FillRect(dc, &client, back);
        DeleteObject(back);
        // This finds a module only if it is already loaded, which is why main calls LoadLibraryW
        // for it at the start.
        const HMODULE msimg32 = GetModuleHandleW(L"msimg32.dll");
        auto gradient = reinterpret_cast<GradientFillFunction>(GetProcAddress(msimg32, "GradientFill"));
        auto blend = reinterpret_cast<AlphaBlendFunction>(GetProcAddress(msimg32, "AlphaBlend"));
        // Caption bar: a gradient left to right, then one top to bottom below it.
        TRIVERTEX bar[2] = {{0, 0, 0x2e00, 0x6e00, 0xbe00, 0xff00}, {client.right, 48, 0x6000, 0xb000, 0xe800, 0xff00}};
        // Joins vertex 0, the upper left corner, to vertex 1, the lower right; both gradients use
        // it. Vertex colours have 16 bits a channel with the usual value in the high byte, so
        // 0x2e00, 0x6e00, 0xbe00 is RGB(46, 110, 190).
        GRADIENT_RECT mesh {0, 1};
        gradient(dc, bar, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
        TRIVERTEX panel[2] = {{24, 72, 0xff00, 0xff00, 0xff00, 0xff00}, {344, 232, 0xd000, 0xe000, 0xf000, 0xff00}};
        gradient(dc, panel, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
        HFONT title = makeFont(18, true);
        HFONT body = makeFont(14, false);
        // The font that was selected before is kept, because title and body can be deleted only
        // once neither is selected in the context.
        HGDIOBJ oldFont = SelectObject(dc, title);
        // Without this, each text would be drawn on a filled box that hides the gradient behind
        // it.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT caption {20, 0, client.right - 20, 48};
        DrawTextW(dc, L"\u76ae\u80a4\u7a97\u53e3 Skin gallery", -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // Frames: inside-frame pens of three widths, and a rounded one.
        HBRUSH none = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        HGDIOBJ oldBrush = SelectObject(dc, none);
        const int widths[] = {1, 2, 4};
        for (int i = 0; i < 3; ++i) {
            // An inside-frame pen grows inwards, so the three frames have the same outer size
            // whatever their width.
            HPEN pen = CreatePen(PS_INSIDEFRAME, widths[i], RGB(46, 110, 190));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // Frames 100 wide at steps of 110 start at 24, 134 and 244; the last ends at 344, in
            // line with the panel above.
            Rectangle(dc, 24 + i * 110, 256, 124 + i * 110, 316);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        HPEN roundPen = CreatePen(PS_INSIDEFRAME, 2, RGB(220, 120, 40));
        HBRUSH roundFill = CreateSolidBrush(RGB(255, 240, 225));
        SelectObject(dc, roundPen);
        SelectObject(dc, roundFill);
        RoundRect(dc, 24, 336, 344, 396, 16, 16);
        // Selecting a stock pen takes roundPen out of the context, and the next line does the same
        // for roundFill, so that both can be deleted.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, oldBrush);
        DeleteObject(roundPen);
        DeleteObject(roundFill);
        // Text: alignments, word break and an ellipsis.
        SelectObject(dc, body);
        SetTextColor(dc, RGB(40, 40, 40));
        RECT left {36, 84, 332, 110}, centre {36, 110, 332, 136}, right {36, 136, 332, 162};
        DrawTextW(dc, L"\u5de6\u5bf9\u9f50 Left", -1, &left, DT_SINGLELINE | DT_VCENTER);
        DrawTextW(dc, L"\u5c45\u4e2d Centre", -1, &centre, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        DrawTextW(dc, L"\u53f3\u5bf9\u9f50 Right", -1, &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        RECT ellipsis {36, 170, 332, 196};
        DrawTextW(dc, L"A long line that does not fit in its box ends with an ellipsis", -1, &ellipsis,
            DT_SINGLELINE | DT_END_ELLIPSIS);
        RECT wrapped {40, 344, 330, 392};
        DrawTextW(
            dc, L"Word break: this text wraps inside the rounded frame at word ends.", -1, &wrapped, DT_WORDBREAK);
        for (int i = 0; i < 3; ++i) {
            // Repeats the frame's rectangle from the loop above, which centres each label in its
            // frame; change the two together.
            RECT label {24 + i * 110, 256, 124 + i * 110, 316};
            wchar_t text[16];
            std::swprintf(text, 16, L"%d px", widths[i]);
            DrawTextW(dc, text, -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        SelectObject(dc, oldFont);
        DeleteObject(title);
        DeleteObject(body);
        // An image with per-pixel alpha, blended whole and at half opacity.
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP spot = makeSpot(120, RGB(230, 60, 90));
        HGDIOBJ oldBitmap = SelectObject(memory, spot);
        // A constant alpha of 255 leaves the spot's own alpha as it is, while 128 in the next call
        // halves it. The two copies overlap from 450 to 500 across and 140 to 200 down, which
        // shows the blending of one over the other.
        blend(dc, 380, 80, 120, 120, memory, 0, 0, 120, 120, BLENDFUNCTION {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        blend(dc, 450, 140, 120, 120, memory, 0, 0, 120, 120, BLENDFUNCTION {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA});
        // The bitmap has to leave the memory context before either is deleted.
        SelectObject(memory, oldBitmap);
        DeleteObject(spot);
        DeleteDC(memory);
        EndPaint(GetWindowHandle(), &ps);
    }
};

// A layered window of its own pixels: a translucent badge over the gallery.
class BadgeWindow : public CWindowWnd
{
public:
    // Sets position, size and pixels in one call, so the window needs no paint handler and the
    // size it was created with does not matter. Calling it again replaces all three.
    void present(int x, int y)
    {
        const int width = 220, height = 120;
        HDC memory = CreateCompatibleDC(nullptr);
        std::uint32_t *pixels = nullptr;
        HBITMAP bitmap = makeDib(width, height, &pixels);
        // Fully transparent corners, a translucent dark body, an opaque edge.
        HRGN shape = CreateRoundRectRgn(0, 0, width, height, 30, 30);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                pixels[py * width + px] = PtInRegion(shape, px, py) ? 0xB0101828u : 0;
        // The region served only as a shape to test pixels against. It was never given to a
        // window, so it is deleted here.
        DeleteObject(shape);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HFONT font = makeFont(16, true);
        HGDIOBJ oldFont = SelectObject(memory, font);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, RGB(255, 255, 255));
        RECT text {0, 0, width, height};
        DrawTextW(memory, L"\u5206\u5c42\u7a97\u53e3 Layered", -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        SelectObject(memory, oldFont);
        DeleteObject(font);
        POINT at {x, y};
        SIZE size {width, height};
        POINT origin {0, 0};
        // The constant alpha scales every pixel's own alpha: the body's 0xB0, or 176, ends at
        // about 176 × 235 / 255 = 162. The body colour needs no multiplying, since its channels
        // 16, 24 and 40 are already below its alpha.
        BLENDFUNCTION blend {AC_SRC_OVER, 0, 235, AC_SRC_ALPHA};
        UpdateLayeredWindow(GetWindowHandle(), nullptr, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA);
        // UpdateLayeredWindow has taken its copy of the pixels, so the bitmap and the context can
        // go at once.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }

protected:
    LPCWSTR WindowClassName() const override { return L"SkinGalleryBadge"; }
};
// Skin images for the painter page: a rounded button face with soft edges and a small icon.
void writeSkinImages(const QString &folder)
{
    QImage face(40, 24, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, 24);
    shade.setColorAt(0, QColor(96, 168, 240));
    shade.setColorAt(1, QColor(36, 104, 196));
    p.setBrush(shade);
    p.setPen(QPen(QColor(20, 70, 150), 1));
    // The rounding ends at 0.5 + 7 = 7.5 pixels, inside the 8-pixel corners the pages ask for with
    // corner='8,8,8,8', so stretching the middle parts does not distort it.
    p.drawRoundedRect(QRectF(0.5, 0.5, 39, 23), 7, 7);
    p.end();
    face.save(folder + "/button.png");
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter q(&icon);
    q.setRenderHint(QPainter::Antialiasing);
    q.setBrush(QColor(240, 160, 30));
    q.setPen(Qt::NoPen);
    q.drawEllipse(QRectF(1, 1, 14, 14));
    q.end();
    icon.save(folder + "/icon.png");
}

// A control that paints what it is given after its background, image and border.
LoggingControl *place(Box *parent, int l, int t, int r, int b)
{
    // The parent box owns the control and deletes it; the returned pointer is for further setup.
    auto *c = parent->Add(new LoggingControl());
    c->Place(l, t, r, b);
    return c;
}

// Both painter windows are filled by this one function. The text callbacks keep a reference to the
// manager, so it must live as long as the controls can paint.
void fillPainterPage(CWindowManagerUI &m, Box *root, bool layered)
{
    // The layered page has a dark background and the normal one a light background, so the text
    // colour is switched with them.
    const DWORD ink = layered ? 0xFFE8ECF4 : 0xFF202020;
    m.SetBaseFont(L"\u5fae\u8f6f\u96c5\u9ed1", 14, false, false, false);
    // The first registered font gets index 0, used by the caption and by the <f 0> tag; the
    // buttons pass -1 for the base font.
    m.RegisterFont(L"\u5fae\u8f6f\u96c5\u9ed1", 18, true, false, false);
    // Colours are 0xAARRGGBB. The alpha of 0xE0 lets a little of the desktop show through the
    // layered window.
    root->SetBackColor(layered ? 0xE0203040 : 0xFFF5F7FA);
    if (layered) {
        root->SetBorderRound(28, 28);
        root->SetBorderColor(0xFF80C0FF);
        root->SetBorderSize(2);
    }
    // Inside the layered window's rounded corners.
    LoggingControl *caption = layered ? place(root, 14, 8, 426, 44) : place(root, 0, 0, 10000, 44);
    // In the normal window the caption's right edge of 10000 just runs past the 440-pixel window,
    // which cuts it off.
    caption->SetBackColor(0xFF2E6EBE);
    caption->SetBackColor2(0xFF60B0E8);
    caption->paintText = [&m](HDC dc, const RECT &r) {
        RECT text {r.left + 18, r.top, r.right, r.bottom};
        CUIPainter::DrawPlainText(
            dc, &m, text, L"\u76ae\u80a4\u7ed8\u5236 Painting routines", 0xFFFFFFFF, 0, DT_SINGLELINE | DT_VCENTER);
    };
    // Nine-part buttons at three sizes, and a tiled strip.
    const int sizes[][2] = {{70, 28}, {120, 36}, {170, 52}};
    // Left edge of the next button. It runs 20, then 20 + 70 + 16 = 106, then 106 + 120 + 16 =
    // 242, and the last button ends at 412.
    int x = 20;
    for (const auto &size : sizes) {
        LoggingControl *button = place(root, x, 60, x + size[0], 60 + size[1]);
        button->SetBackImage(L"file='button.png' corner='8,8,8,8'");
        button->paintText = [&m](HDC dc, const RECT &r) {
            RECT text = r;
            CUIPainter::DrawPlainText(
                dc, &m, text, L"\u786e\u5b9a OK", 0xFFFFFFFF, -1, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        };
        x += size[0] + 16;
    }
    LoggingControl *strip = place(root, 20, 128, 250, 152);
    strip->SetBackImage(L"file='button.png' corner='8,8,8,8' xtiled='true'");
    LoggingControl *icons = place(root, 270, 128, 420, 152);
    // The 16 × 16 target keeps the icon unscaled, with 4 pixels above and below it in the 24-pixel
    // strip.
    icons->SetBackImage(L"file='icon.png' dest='0,4,16,20'");
    // Gradients: two colours, three colours, and a half-transparent one.
    LoggingControl *two = place(root, 20, 168, 140, 228);
    two->SetBackColor(0xFFFFFFFF);
    two->SetBackColor2(0xFF3080D0);
    two->SetBorderColor(0xFF2E6EBE);
    two->SetBorderSize(1);
    LoggingControl *three = place(root, 156, 168, 276, 228);
    three->SetBackColor(0xFFE04050);
    three->SetBackColor2(0xFFF0D040);
    three->SetBackColor3(0xFF40B060);
    three->SetBorderColor(0xFF404040);
    three->SetBorderSize(2);
    three->SetBorderRound(14, 14);
    LoggingControl *glass = place(root, 292, 168, 420, 228);
    glass->SetBackColor(0x80FFFFFF);
    // Alpha goes from 0x80 to 0x20, about a half to an eighth, so the page's background shows
    // through more and more along the gradient.
    glass->SetBackColor2(0x203080D0);
    glass->SetBorderColor(0xFFDC7828);
    glass->SetBorderSizes(0, 0, 0, 3);
    // Formatted text with a link that wraps, colours, bold, a font, an image and an ellipsis.
    LoggingControl *text = place(root, 20, 244, 420, 330);
    text->SetBorderColor(0xFFB0B8C8);
    text->SetBorderSize(1);
    text->paintText = [&m, ink](HDC dc, const RECT &r) {
        RECT area {r.left + 8, r.top + 6, r.right - 8, r.bottom - 6};
        static RECT links[4];
        static CUIString texts[4];
        // Goes in as the room in both arrays, so it has to follow their length if that changes.
        int count = 4;
        CUIPainter::DrawFormattedText(dc, &m, area,
            L"<i icon.png 1 0> {c #C02020}\u7ea2\u8272 red{/c}, <b>bold</b>, <f 0>\u5927\u5b57</f> and "
            L"<a home>a link that is long enough to wrap onto the next line</a>; {u}underlined{/u}.",
            ink, links, texts, count, DT_WORDBREAK);
    };
    LoggingControl *cut = place(root, 20, 340, 420, 364);
    cut->paintText = [&m, ink](HDC dc, const RECT &r) {
        RECT area = r;
        // No room and null arrays: this text has no links to report.
        int none = 0;
        CUIPainter::DrawFormattedText(dc, &m, area,
            L"A single line with <b>tags</b> that does not fit in its box ends with an ellipsis", ink, nullptr, nullptr,
            none, DT_SINGLELINE | DT_END_ELLIPSIS);
    };
}
// A container whose one child is 400 × 300, scrolled by both bars.
class ScrollBox : public CContainerUI
{
public:
    void SetBounds(RECT rect) override
    {
        CControlUI::SetBounds(rect);
        RECT content = m_rcBounds;
        // A bar takes space from the content only while it is visible, so the child's position and
        // the scroll range follow the bars' present state.
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
            content.right -= m_pVerticalScrollBar->GetFixedWidth();
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
            content.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
        const SIZE offset = GetScrollOffset();
        // Scrolling moves the child the opposite way: an offset of (60, 50) puts its corner 60
        // pixels left of and 50 above the content area, while its size stays 400 × 300.
        if (CControlUI *child = GetChildAt(0))
            child->SetBounds(RECT {content.left - offset.cx, content.top - offset.cy, content.left - offset.cx + 400,
                content.top - offset.cy + 300});
        // The range is the part of the 400 pixels that does not fit. In a 200-pixel box it is 200,
        // and a visible vertical bar, which narrows the content, makes it larger by the bar's
        // width.
        if (m_pHorizontalScrollBar)
            m_pHorizontalScrollBar->SetRange(400 - (content.right - content.left));
        UpdateScrollBars(content, 400, 300);
    }
};

// Attributes are applied before the control joins the parent, and the float flag keeps it at its
// own rectangle. Callers may go on changing the returned control but must not add it a second
// time.
template<typename C> C *addFloating(CContainerUI *parent, const wchar_t *attributes)
{
    auto *control = new C;
    control->ApplyAttributeString(attributes);
    control->SetFloat(true);
    parent->AddChild(control);
    return control;
}

// The text with links and the scroll box have to stay the last two children added, in that order:
// main finds them by counting back from the end.
void fillControlsPage(CWindowManagerUI &m, CContainerUI *root)
{
    m.SetBaseFont(L"\u5fae\u8f6f\u96c5\u9ed1", 14, false, false, false);
    m.RegisterFont(L"\u5fae\u8f6f\u96c5\u9ed1", 22, true, false, false);
    root->ApplyAttributeString(LR"(bkcolor="#FFF5F7FA")");
    const wchar_t *aligns[][2] = {{L"left", L"pos=\"20,20,200,48\""}, {L"center", L"pos=\"20,52,200,80\""},
        {L"right", L"pos=\"20,84,200,112\""}, {L"top", L"pos=\"20,116,200,156\""},
        {L"bottom", L"pos=\"20,160,200,200\""}};
    // Each pair holds an alignment and the rectangle for it; the alignment also goes into the
    // label's text, so a wrong result is easy to spot.
    for (const auto &a : aligns) {
        CLabelUI *label = addFloating<CLabelUI>(root, a[1]);
        label->ApplyAttributeString(LR"(bordercolor="#FFB0B8C8" bordersize="1" textpadding="4,0,4,0")");
        label->SetAttribute(L"align", a[0]);
        label->SetText((std::wstring(L"\u5bf9\u9f50 align ") + a[0]).c_str());
    }
    addFloating<CLabelUI>(root,
        LR"(pos="20,204,200,232" enabled="false" disabledtextcolor="#FFA0A0A0" bordercolor="#FFD0D0D0" bordersize="1")")
        ->SetText(L"Disabled \u7981\u7528");
    addFloating<CLabelUI>(root,
        LR"(pos="220,20,560,70" font="0" enabledeffect="true" textcolor="#FF2E6EBE" textcolor1="#FFE04050" transtext="255" transtext1="255" gradientlength="30" rhaa="4")")
        ->SetText(L"Gradient \u6e10\u53d8");
    addFloating<CLabelUI>(root,
        LR"(pos="220,74,560,124" font="0" enabledeffect="true" textcolor="#FF202020" transtext="255" transtext1="255" enabledshadow="true" textshadowcolora="#FF808080" transshadow="160" transshadow1="160" shadowoffset="3,-135" rhaa="4")")
        ->SetText(L"Shadow \u9634\u5f71");
    addFloating<CLabelUI>(root,
        LR"(pos="220,128,560,178" font="0" enabledeffect="true" textcolor="#FFFFFFFF" transtext="255" transtext1="255" enabledstroke="true" strokecolor="#FF2E6EBE" rhaa="4")")
        ->SetText(L"Outline \u63cf\u8fb9");
    const int values[] = {0, 25, 60, 100};
    int y = 250;
    for (int v : values) {
        CProgressUI *bar = addFloating<CProgressUI>(root,
            LR"(bkcolor="#FFE0E4EA" bordercolor="#FF90A0B0" bordersize="1" foreimage="file='button.png' corner='8,8,8,8'" isstretchfore="true")");
        // The position is set in code because it changes per bar: y runs 250, 280, 310, 340, and
        // the last bar ends at 362, above the text that starts at 380.
        bar->SetFixedOrigin(20, y);
        bar->SetFixedWidth(300);
        bar->SetFixedHeight(22);
        bar->SetValue(v);
        bar->SetText((std::to_wstring(v) + L"%").c_str());
        y += 30;
    }
    CProgressUI *vertical = addFloating<CProgressUI>(root,
        LR"(pos="340,250,362,364" hor="false" value="70" bkcolor="#FFE0E4EA" foreimage="file='button.png' corner='8,8,8,8'" isstretchfore="true")");
    // Repeats the height already given by pos, 364 - 250 = 114, so the two have to be changed
    // together.
    vertical->SetFixedHeight(114);
    addFloating<CTextUI>(root,
        LR"(pos="20,380,380,450" showhtml="true" bordercolor="#FFB0B8C8" bordersize="1" text="Links: <a first>the first link</a>, <a second>the second link</a> and <a third>a third one that wraps onto the next line</a>.")");
    auto *scroll = new ScrollBox;
    scroll->ApplyAttributeString(
        LR"(pos="420,200,620,400" bordercolor="#FF90A0B0" bordersize="1" vscrollbar="true" hscrollbar="true")");
    scroll->SetFloat(true);
    root->AddChild(scroll);
    // While the bar is hidden, ScrollBox::SetBounds takes no width off the content for it.
    scroll->GetVerticalScrollBar()->SetVisible(false);
    auto *content = new CLabelUI;
    content->ApplyAttributeString(
        LR"(bkcolor="#FFFFFFFF" bkcolor2="#FF3080D0" bordercolor="#FFDC7828" bordersize="3" align="center" text="400 x 300 content, scrolled both ways")");
    // ScrollBox lays out child 0 and no other, so this label has to be the first one added.
    scroll->AddChild(content);
}
// Edits unfocused, focused and in password mode, a rich edit, a date-time control and the three
// host controls (the program's own test control, and a browser and Flash host with nothing
// registered for them).
// A five-state arrow strip (normal, hot, pushed, focused, disabled) of 20 × 20 each.
void writeArrowStrip(const QString &folder)
{
    // Five cells of 20 pixels make the width of 100, the same area that addComboBox names as the
    // arrow image's source.
    QImage strip(100, 20, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor faces[] = {QColor(225, 230, 238), QColor(190, 215, 245), QColor(120, 170, 230), QColor(205, 220, 240),
        QColor(235, 235, 235)};
    for (int i = 0; i < 5; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(faces[i]);
        p.drawRect(QRectF(i * 20, 0, 20, 20));
        // Cell 4 is the disabled state, so its arrow is grey.
        p.setBrush(i == 4 ? QColor(170, 170, 170) : QColor(40, 60, 90));
        // The arrow is centred in its cell: for i = 2 the cell spans 40 to 60 and the arrow 46 to
        // 54, with its tip at 50.
        p.drawPolygon(QPolygonF({QPointF(i * 20 + 6, 8), QPointF(i * 20 + 14, 8), QPointF(i * 20 + 10, 13)}));
    }
    p.end();
    strip.save(folder + "/arrows.png");
}

CComboBoxUI *addComboBox(CContainerUI *root, const wchar_t *attributes, int selected)
{
    CComboBoxUI *combo = addFloating<CComboBoxUI>(root, attributes);
    combo->ApplyAttributeString(
        LR"(bordercolor="#FF90A0B0" bordersize="1" textpadding="4,0,4,0" arrowimage="file='arrows.png' source='0,0,100,20'")");
    const wchar_t *names[] = {L"\u5317\u4eac Beijing", L"\u4e0a\u6d77 Shanghai", L"\u5e7f\u5dde Guangzhou"};
    for (const wchar_t *name : names) {
        auto *item = new CListLabelElementUI;
        item->SetText(name);
        combo->AddChild(item);
    }
    // Selected after the loop, because the index refers to items that have to exist by then.
    combo->SelectIndex(selected);
    return combo;
}

void fillInputsPage(CWindowManagerUI &m, CContainerUI *root)
{
    m.SetBaseFont(L"\u5fae\u8f6f\u96c5\u9ed1", 14, false, false, false);
    root->ApplyAttributeString(LR"(bkcolor="#FFF5F7FA")");
    const wchar_t *frame = LR"(bordercolor="#FF90A0B0" bordersize="1")";
    addFloating<CLabelUI>(root, LR"(pos="20,12,300,36")")->SetText(L"Edits \u7f16\u8f91\u6846");
    CEditUI *unfocused = addFloating<CEditUI>(root, LR"(pos="20,40,300,68")");
    unfocused->ApplyAttributeString(frame);
    unfocused->SetText(L"Unfocused \u672a\u805a\u7126");
    // main clicks at (60, 90) to open this edit, so its rectangle has to keep covering that point.
    CEditUI *focused = addFloating<CEditUI>(root, LR"(pos="20,76,300,104" text="Focused, all selected")");
    focused->ApplyAttributeString(frame);
    addFloating<CEditUI>(root, LR"(pos="20,112,300,140" password="true" text="secret")")->ApplyAttributeString(frame);
    addFloating<CLabelUI>(root, LR"(pos="20,152,300,176")")->SetText(L"Rich edit \u591a\u884c\u6587\u672c");
    auto *rich = new CRichEditUI;
    rich->ApplyAttributeString(
        LR"(pos="20,180,300,300" vscrollbar="true" bkcolor="#FFFFFFFF" bordercolor="#FF90A0B0" bordersize="1" textcolor="#FF203040" inset="4,4,4,4")");
    rich->SetFloat(true);
    root->AddChild(rich);
    rich->SetText(L"The rich edit keeps several lines of text.\nIt wraps long lines at the box's edge and "
                  L"scrolls when the text grows taller than the box.\n\u7b2c\u4e09\u884c\u3002");
    addFloating<CLabelUI>(root, LR"(pos="20,312,300,336")")->SetText(L"Date \u65e5\u671f");
    // In picker mode main clicks at (60, 354), inside this rectangle; move the two together.
    CDateTimeUI *date = addFloating<CDateTimeUI>(root, LR"(pos="20,340,200,368" textpadding="4,0,4,0")");
    date->ApplyAttributeString(frame);
    addFloating<CLabelUI>(root, LR"(pos="340,12,620,36")")->SetText(L"Host controls \u5bb9\u5668\u63a7\u4ef6");
    // The class is looked up by name, so main registers galleryFactory under kDrawableName before
    // it calls this function.
    addFloating<CActiveXUI>(root, LR"(pos="340,40,600,120" clsid="Test.Drawable")")->ApplyAttributeString(frame);
    // Nothing is registered for these two, so they paint nothing over the labels behind them.
    addFloating<CLabelUI>(root, LR"(pos="340,130,600,210" align="center" textcolor="#FF808080")")
        ->SetText(L"Web browser: not registered");
    addFloating<CWebBrowserUI>(root, LR"(pos="340,130,600,210" homepage="about:blank" autonavi="true")");
    addFloating<CLabelUI>(root, LR"(pos="340,220,600,300" align="center" textcolor="#FF808080")")
        ->SetText(L"Flash: not registered");
    addFloating<CFlashUI>(root, LR"(pos="340,220,600,300")");
    addFloating<CLabelUI>(root, LR"(pos="340,312,620,336")")->SetText(L"Combo boxes \u7ec4\u5408\u6846");
    addComboBox(root, LR"(pos="340,340,470,368")", 0);
    // Disabled, so that the last cell of the arrow strip is seen as well.
    addComboBox(root, LR"(pos="480,340,610,368" enabled="false")", 2);
}

// Registered by address, and its Release never deletes it, so a global that lives until the
// program ends fits.
Factory galleryFactory;
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    platform::registerFontSubstitutions();
    platform::windows::WindowPresenter presenter;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // GalleryWindow::paint looks this module up without loading it, so it has to be in the process
    // before the first paint.
    LoadLibraryW(L"msimg32.dll");

    if (mode == QLatin1String("skinwindow") || mode == QLatin1String("skinfailure"))
        return runSkinWindowGallery(mode == QLatin1String("skinfailure"));

    if (mode == QLatin1String("painter")) {
        // Declared before the windows and therefore destroyed after them, so the images stay on
        // disk while anything can still paint.
        QTemporaryDir skin;
        writeSkinImages(skin.path());
        CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(skin.path()).toStdWString().c_str());
        SkinWindow normal, layered;
        // The windows stand side by side: this one ends at 40 + 440 = 480 and the layered one
        // starts at 520.
        normal.Create(nullptr, L"Painting", WS_POPUP | WS_VISIBLE, 0, 40, 60, 440, 380);
        layered.Create(nullptr, L"Layered", WS_POPUP | WS_VISIBLE, 0, 520, 60, 440, 380);
        auto *normalRoot = new Box(), *layeredRoot = new Box();
        fillPainterPage(normal.manager, normalRoot, false);
        fillPainterPage(layered.manager, layeredRoot, true);
        // Switched on before the root is set, so the tree meets a manager that already paints in
        // layered mode.
        layered.manager.SetLayeredPainting(true);
        normal.manager.SetRootControl(normalRoot);
        layered.manager.SetRootControl(layeredRoot);
        CWindowManagerUI::MessageLoop();
        return 0;
    }

    if (mode == QLatin1String("controls")) {
        QTemporaryDir skin;
        writeSkinImages(skin.path());
        CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(skin.path()).toStdWString().c_str());
        SkinWindow window;
        window.Create(nullptr, L"Controls", WS_POPUP | WS_VISIBLE, 0, 40, 40, 640, 470);
        auto *root = new CContainerUI;
        fillControlsPage(window.manager, root);
        window.manager.SetRootControl(root);
        // Paints now instead of waiting for the loop, so layout has run and the links are known
        // when they are queried below.
        UpdateWindow(window.GetWindowHandle());
        // Scroll the container both ways, and hover the second link.
        if (auto *box = dynamic_cast<CContainerUI *>(root->GetChildAt(root->GetChildCount() - 1))) {
            box->SetScrollOffset(SIZE {60, 50});
        }
        if (auto *text = dynamic_cast<CTextUI *>(root->GetChildAt(root->GetChildCount() - 2))) {
            if (text->GetLinkCount() > 1) {
                const RECT link = text->GetLinkRect(1);
                // Link rectangles are relative to the window, which stands at (40, 40) on the
                // screen, so 40 is added to each coordinate; another 4 puts the pointer just
                // inside the link.
                platform::windows::injectMouseMove(POINT {40 + link.left + 4, 40 + link.top + 4});
            }
        }
        CWindowManagerUI::MessageLoop();
        return 0;
    }

    if (mode == QLatin1String("inputs") || mode == QLatin1String("picker")) {
        // Has to come before fillInputsPage, whose host control asks for this class by name.
        registerClassFactory(kDrawableId, kDrawableName, &galleryFactory);
        QTemporaryDir skin;
        writeArrowStrip(skin.path());
        CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(skin.path()).toStdWString().c_str());
        SkinWindow window;
        window.Create(nullptr, L"Inputs", WS_POPUP | WS_VISIBLE, 0, 40, 40, 640, 400);
        auto *root = new CContainerUI;
        fillInputsPage(window.manager, root);
        window.manager.SetRootControl(root);
        UpdateWindow(window.GetWindowHandle());
        // A click opens the focused edit's window (or the date picker) over it.
        const POINT at = mode == QLatin1String("picker") ? POINT {60, 354} : POINT {60, 90};
        // Adds the window's position to get screen coordinates: (60, 90) becomes (100, 130). Move,
        // press and release follow in the order of a real click, so the control is under the
        // pointer when the button goes down.
        platform::windows::injectMouseMove(POINT {40 + at.x, 40 + at.y});
        platform::windows::injectMouseButton(VK_LBUTTON, true, POINT {40 + at.x, 40 + at.y});
        platform::windows::injectMouseButton(VK_LBUTTON, false, POINT {40 + at.x, 40 + at.y});
        CWindowManagerUI::MessageLoop();
        return 0;
    }

    if (mode == QLatin1String("lists")) {
        QTemporaryDir skin;
        // Supplies button.png for the slider and the child layout; fillListsPage writes the page's
        // other images to the same folder.
        writeSkinImages(skin.path());
        CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(skin.path()).toStdWString().c_str());
        SkinWindow window;
        window.Create(nullptr, L"Lists", WS_POPUP | WS_VISIBLE, 0, 40, 40, 960, 520);
        auto *root = new CContainerUI;
        ListsPage page = fillListsPage(skin.path(), window.manager, root);
        window.manager.SetRootControl(root);
        // The states set next use the bounds of a row, so the window is painted first.
        UpdateWindow(window.GetWindowHandle());
        showListsPageStates(page);
        CWindowManagerUI::MessageLoop();
        return 0;
    }

    GalleryWindow gallery;
    // Created without WS_VISIBLE, so it is centred before it first appears.
    gallery.Create(nullptr, L"Skin gallery", WS_POPUP, 0, 0, 0, 620, 420);
    gallery.CenterWindow();
    gallery.ShowWindow();
    BadgeWindow badge;
    // Owned by the gallery, so it stays above it, and WS_EX_NOACTIVATE keeps a click from
    // activating it. The 10 × 10 size is replaced by present.
    badge.Create(gallery.GetWindowHandle(), L"", WS_POPUP, WS_EX_LAYERED | WS_EX_NOACTIVATE, 0, 0, 10, 10);
    RECT r;
    GetWindowRect(gallery.GetWindowHandle(), &r);
    // Screen position taken from the centred gallery. The badge of 220 × 120 reaches 380 + 220 =
    // 600 and 280 + 120 = 400, inside the 620 × 420 window.
    badge.present(r.left + 380, r.top + 280);
    // Shown after present has supplied the pixels, so it does not appear empty.
    badge.ShowWindow(true, false);

    std::thread worker;
    if (mode == QLatin1String("messagebox")) {
        const HWND owner = gallery.GetWindowHandle();
        // The box blocks only the worker, while this thread goes on to the loop below and keeps
        // serving the owner window. The handle is captured by value, so the thread does not touch
        // the gallery object.
        worker = std::thread([owner] {
            MessageBoxW(owner,
                L"\u66f4\u65b0\u5df2\u4e0b\u8f7d\u5b8c\u6210\uff0c\u662f\u5426\u7acb\u5373\u5b89\u88c5\uff1f The "
                L"update is ready.",
                L"Hopvane", MB_OK);
        });
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A std::thread destroyed while still joinable ends the program. In gallery mode no thread was
    // started, so there is nothing to join.
    if (worker.joinable())
        worker.join();
    return 0;
}
