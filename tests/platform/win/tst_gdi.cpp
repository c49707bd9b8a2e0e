// Drawing on Qt images with the GDI's calls, checked by pixel probes: DIB row order, blending,
// gradients, pens, rounded rectangles, clipping, stretching, text layout with the test font,
// paint sessions and layered windows.
#include "WinGdi.h"
#include "WindowSetup.h"

#include <QtTest>

#include <cstring>

namespace {
// A 32-bit DIB section selected into its own memory context.
struct Canvas
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    // Points into the bitmap's own memory, so it is valid only until the destructor deletes the
    // bitmap.
    quint32 *bits = nullptr;
    int width;
    int height;
    bool bottomUp;

    Canvas(int w, int h, bool bottomUpRows = false, quint32 fill = 0xFFFFFFFF)
        : width(w)
        , height(h)
        , bottomUp(bottomUpRows)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height asks for a top-down DIB, whose first row in memory is the top one. A
        // positive height stores the bottom row first.
        info.bmiHeader.biHeight = bottomUp ? h : -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *data = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &data, nullptr, 0);
        bits = static_cast<quint32 *>(data);
        // At 32 bits a pixel the rows need no padding, so the pixels lie back to back and one flat
        // loop reaches them all, alpha included.
        for (int i = 0; i < w * h; ++i)
            bits[i] = fill;
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // A bitmap must not be deleted while it is selected, so the context gets its first one
        // back before the deletes.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The pixel at x, y counted from the top, whatever the row order in memory.
    quint32 at(int x, int y) const { return bits[(bottomUp ? height - 1 - y : y) * width + x]; }
};

// Pixels are 0xAARRGGBB, so a shift of 24 picks alpha, 16 red, 8 green and 0 blue.
int channel(quint32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// Each byte is compared on its own, alpha included, because rounding may move the channels
// separately. 0xFFFF7F7F is near 0xFFFF8080 but not 0xFFFF8181, which is two steps away.
bool near(quint32 a, quint32 b, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    return true;
}

// Colours are compared as text so that a failed check prints them readably. Leading zeros are
// dropped: an untouched, fully transparent pixel reads "0".
QByteArray hex(quint32 pixel)
{
    return QByteArray::number(pixel, 16);
}

LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(w, m, wp, lp);
}

// The window class is registered on the first call only, since a second registration under the
// same name would fail. The caller owns the window and ends it with DestroyWindow.
HWND plainWindow(DWORD exStyle, int w, int h)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc {};
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = L"GdiTestWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(
        exStyle, L"GdiTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

HFONT makeFont(int height)
{
    LOGFONTW lf {};
    // A negative height asks for the character height instead of the cell height. The caller must
    // delete the font, after selecting another one into the context.
    lf.lfHeight = -height;
    return CreateFontIndirectW(&lf);
}

// These are pixels as they lie in memory. RGB() builds a COLORREF with red in the lowest byte, so
// these constants can't be used for pens or brushes.
constexpr quint32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
} // namespace

// The tests share two process-wide settings: the test font, on which the expected text sizes rest,
// and the switch for msimg32.dll, which each test that loads that library sets for itself.
class tst_Gdi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dibRowOrder();
    void alphaBlendPremultiplied_data();
    void alphaBlendPremultiplied();
    void gradients();
    void msimg32CanBeAbsent();
    void pens_data();
    void pens();
    void roundRectangle();
    void clipRegions();
    void stretchModes();
    void drawTextAlignment_data();
    void drawTextAlignment();
    void drawTextMeasures();
    void drawTextBreaksLongWords_data();
    void drawTextBreaksLongWords();
    void textMetricsOfTestFont();
    void saveAndRestore();
    void paintSessionIsClipped();
    void layeredWindowTakesPixels();
};

void tst_Gdi::initTestCase()
{
    // In this font the measured characters, ideographs too, take a cell half as wide as the font
    // is high: 8 for height 16, 10 for height 20.
    platform::windows::useTestFont(true);
}

void tst_Gdi::dibRowOrder()
{
    for (bool bottomUp : {false, true}) {
        // A row is 4 pixels, so index 0 starts the first row in memory and index 8 the third and
        // last.
        Canvas canvas(4, 3, bottomUp);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT top {0, 0, 4, 1};
        FillRect(canvas.dc, &top, red);
        DeleteObject(red);
        // Memory order: top-down rows start with the top, bottom-up ones with the bottom.
        QCOMPARE(hex(canvas.bits[bottomUp ? 8 : 0]), hex(kRed));
        QCOMPARE(hex(canvas.bits[bottomUp ? 0 : 8]), hex(kWhite));
        // Pixels written by the caller are read in the same order.
        canvas.bits[bottomUp ? 0 : 8] = kBlue; // bottom-left
        // The copy is top-down whichever way the source lies, so BitBlt has to turn bottom-up rows
        // over.
        Canvas copy(4, 3);
        BitBlt(copy.dc, 0, 0, 4, 3, canvas.dc, 0, 0, SRCCOPY);
        QCOMPARE(hex(copy.at(0, 2)), hex(kBlue));
        QCOMPARE(hex(copy.at(0, 0)), hex(kRed));
    }
}

void tst_Gdi::alphaBlendPremultiplied_data()
{
    QTest::addColumn<quint32>("source");
    QTest::addColumn<int>("constant");
    QTest::addColumn<bool>("sourceAlpha");
    QTest::addColumn<quint32>("expected");
    // Over white: result = source × c/255 + white × (1 − alpha × c/255/255).
    QTest::newRow("opaque red, constant 255") << 0xFFFF0000u << 255 << true << 0xFFFF0000u;
    // Red is 128 + 255 × (1 − 128/255) = 255. Green and blue get only the white part, 127 or 0x7F.
    QTest::newRow("half red premultiplied") << 0x80800000u << 255 << true << 0xFFFF7F7Fu;
    // The constant scales both colour and alpha: red gives 64 + 191 = 255, while green and blue
    // keep 191 or 0xBF.
    QTest::newRow("half red, constant 128") << 0x80800000u << 128 << true << 0xFFFFBFBFu;
    QTest::newRow("transparent source") << 0x00000000u << 200 << true << 0xFFFFFFFFu;
    // Without AC_SRC_ALPHA the zero alpha byte of the source is ignored and the constant alone
    // sets the mix, so green and blue become 255 × (1 − 128/255) = 127.
    QTest::newRow("no source alpha, constant 128") << 0x00FF0000u << 128 << false << 0xFFFF7F7Fu;
}

void tst_Gdi::alphaBlendPremultiplied()
{
    QFETCH(quint32, source);
    QFETCH(int, constant);
    QFETCH(bool, sourceAlpha);
    QFETCH(quint32, expected);
    // The switch comes before the load, because LoadLibraryW gives null while the library is set
    // as absent.
    platform::windows::setMsimg32Available(true);
    const HMODULE msimg32 = LoadLibraryW(L"msimg32.dll");
    QVERIFY(msimg32);
    auto blend = reinterpret_cast<AlphaBlendFunction>(GetProcAddress(msimg32, "AlphaBlend"));
    QVERIFY(blend);
    Canvas from(2, 2, false, source);
    // The 2 by 2 block covers (1, 1) to (2, 2), so the probes at (0, 0) and (3, 3) lie just
    // outside it and must stay white.
    Canvas to(4, 4);
    QVERIFY(blend(to.dc, 1, 1, 2, 2, from.dc, 0, 0, 2, 2,
        BLENDFUNCTION {AC_SRC_OVER, 0, BYTE(constant), BYTE(sourceAlpha ? AC_SRC_ALPHA : 0)}));
    QVERIFY2(near(to.at(1, 1), expected), hex(to.at(1, 1)));
    QCOMPARE(hex(to.at(0, 0)), hex(kWhite));
    QCOMPARE(hex(to.at(3, 3)), hex(kWhite));
}

void tst_Gdi::gradients()
{
    platform::windows::setMsimg32Available(true);
    auto fill = reinterpret_cast<GradientFillFunction>(GetProcAddress(LoadLibraryW(L"msimg32.dll"), "GradientFill"));
    QVERIFY(fill);
    for (ULONG_PTR mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        Canvas canvas(256, 256);
        // Colours here have 16 bits with the 8-bit value in the high byte, so 0xFF00 means 255.
        // Red and green run from 0 to 255 over 256 pixels while blue and alpha stay full, which
        // makes the red at position i about i.
        TRIVERTEX vertices[2] = {{0, 0, 0, 0, 0xFF00, 0xFF00}, {256, 256, 0xFF00, 0xFF00, 0xFF00, 0xFF00}};
        // The two numbers are indices into vertices: the upper left corner, then the lower right.
        GRADIENT_RECT rect {0, 1};
        QVERIFY(fill(canvas.dc, vertices, 2, &rect, 1, mode));
        for (int i : {0, 64, 128, 255}) {
            const quint32 probe = mode == GRADIENT_FILL_RECT_H ? canvas.at(i, 17) : canvas.at(17, i);
            // 255 × 255 / 256 is about 254 at the last pixel, hence the tolerance of one.
            QVERIFY2(std::abs(channel(probe, 16) - i) <= 1, hex(probe));
            QCOMPARE(channel(probe, 24), 255);
        }
        // Across the gradient the colour stays.
        const quint32 across = mode == GRADIENT_FILL_RECT_H ? canvas.at(100, 200) : canvas.at(200, 100);
        QVERIFY(std::abs(channel(across, 16) - 100) <= 1);
    }
}

void tst_Gdi::msimg32CanBeAbsent()
{
    // In a full run the earlier tests have loaded the library and not freed it, so switching it
    // off must also make its module handle disappear.
    platform::windows::setMsimg32Available(false);
    QVERIFY(!LoadLibraryW(L"msimg32.dll"));
    QVERIFY(!GetModuleHandleW(L"msimg32.dll"));
    QVERIFY(!GetProcAddress(nullptr, "AlphaBlend"));
    platform::windows::setMsimg32Available(true);
    QVERIFY(!GetModuleHandleW(L"msimg32.dll")); // not loaded yet
    // Module names match without regard to case, so a load in capitals is found under the
    // small-letter name.
    QVERIFY(LoadLibraryW(L"MSIMG32.DLL"));
    QVERIFY(GetModuleHandleW(L"msimg32.dll"));
    QVERIFY(!GetProcAddress(GetModuleHandleW(L"msimg32.dll"), "TransparentBlt"));
}

void tst_Gdi::pens_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("outsideX"); // the last pen pixel left of the rectangle's left edge (10), or 10
    QTest::addColumn<int>("firstBrushX");
    QTest::newRow("solid 1") << PS_SOLID << 1 << 10 << 11;
    // This pen grows inwards only: it covers x 10 to 12 and the brush starts at 13.
    QTest::newRow("inside frame 3") << PS_INSIDEFRAME << 3 << 10 << 13;
    // This pen covers x 9 to 11, one pixel to each side of the edge, and the brush starts at 12.
    QTest::newRow("solid 3 centred on the edge") << PS_SOLID << 3 << 9 << 12;
    // With -1 the probes for the pen are skipped, and x = 9, next to the first brush pixel, must
    // be white.
    QTest::newRow("null pen") << PS_NULL << 1 << -1 << 10;
}

void tst_Gdi::pens()
{
    QFETCH(int, style);
    QFETCH(int, width);
    QFETCH(int, outsideX);
    QFETCH(int, firstBrushX);
    Canvas canvas(40, 40);
    HPEN pen = CreatePen(style, width, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
    QVERIFY(Rectangle(canvas.dc, 10, 10, 30, 30));
    // Both objects leave the context before they are deleted, because DeleteObject refuses a pen
    // that is still selected, as saveAndRestore checks.
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    QVERIFY(DeleteObject(pen));
    QVERIFY(DeleteObject(brush));
    if (outsideX >= 0) {
        QCOMPARE(hex(canvas.at(outsideX, 20)), hex(kRed));
        QCOMPARE(hex(canvas.at(outsideX - 1, 20)), hex(kWhite));
    }
    QCOMPARE(hex(canvas.at(firstBrushX, 20)), hex(kBlue));
    QCOMPARE(hex(canvas.at(firstBrushX - 1, 20)), hex(outsideX >= 0 ? kRed : kWhite));
    QCOMPARE(hex(canvas.at(20, 20)), hex(kBlue));
    // The right and bottom edges are exclusive for a one-pixel pen.
    if (style == PS_SOLID && width == 1) {
        // The rectangle ends at 30, so the last pen pixel is 29.
        QCOMPARE(hex(canvas.at(29, 20)), hex(kRed));
        QCOMPARE(hex(canvas.at(30, 20)), hex(kWhite));
    }
}

void tst_Gdi::roundRectangle()
{
    Canvas canvas(40, 40);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    // A corner ellipse of 16 by 16 has a radius of 8. On the diagonal its curve passes about 8 ×
    // (1 − 0.707) = 2.3 pixels in from the corner, which leaves (0, 0) and (1, 1) uncovered.
    RoundRect(canvas.dc, 0, 0, 40, 40, 16, 16);
    QCOMPARE(hex(canvas.at(0, 0)), hex(kWhite)); // the corner is cut
    QCOMPARE(hex(canvas.at(1, 1)), hex(kWhite));
    QCOMPARE(hex(canvas.at(20, 0)), hex(kRed));
    QCOMPARE(hex(canvas.at(0, 20)), hex(kRed));
    QCOMPARE(hex(canvas.at(20, 20)), hex(kBlue));
    // The former pen and brush were not kept, so stock objects take their place to free ours for
    // deletion.
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
    // The region of the same shape leaves the same corner out.
    HRGN region = CreateRoundRectRgn(0, 0, 40, 40, 16, 16);
    QVERIFY(!PtInRegion(region, 0, 0));
    QVERIFY(PtInRegion(region, 20, 0));
    QVERIFY(PtInRegion(region, 20, 20));
    DeleteObject(region);
}

void tst_Gdi::clipRegions()
{
    Canvas canvas(20, 20);
    HRGN clip = CreateRectRgn(5, 5, 15, 15);
    HRGN hole = CreateRectRgn(8, 8, 10, 10);
    QCOMPARE(SelectClipRgn(canvas.dc, clip), SIMPLEREGION);
    QCOMPARE(ExtSelectClipRgn(canvas.dc, hole, RGN_DIFF), COMPLEXREGION);
    // The context works on its own copy of a clip region, so both handles can go while the clip
    // stays in force.
    DeleteObject(clip);
    DeleteObject(hole);
    RECT box;
    GetClipBox(canvas.dc, &box);
    // The box is the bounds of the region. The hole lies in the middle, so it makes the region
    // complex but doesn't shrink the box.
    QCOMPARE(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top), QRect(5, 5, 10, 10));
    RECT all {0, 0, 20, 20};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    QCOMPARE(hex(canvas.at(4, 4)), hex(kWhite));
    QCOMPARE(hex(canvas.at(5, 5)), hex(0xFF000000));
    QCOMPARE(hex(canvas.at(8, 8)), hex(kWhite));
    QCOMPARE(hex(canvas.at(14, 14)), hex(0xFF000000));
    QCOMPARE(hex(canvas.at(15, 15)), hex(kWhite));
    // A null region removes the clip. Without this step the new rectangle would be intersected
    // with the old clip, which starts at 5, and nothing would be left to paint.
    SelectClipRgn(canvas.dc, nullptr);
    IntersectClipRect(canvas.dc, 0, 0, 2, 2);
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    QCOMPARE(hex(canvas.at(1, 1)), hex(0xFF808080));
    QCOMPARE(hex(canvas.at(2, 2)), hex(kWhite));
}

void tst_Gdi::stretchModes()
{
    Canvas source(2, 1);
    source.bits[0] = 0xFF000000;
    source.bits[1] = 0xFFFFFFFF;
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        Canvas target(8, 1);
        SetStretchBltMode(target.dc, mode);
        QVERIFY(StretchBlt(target.dc, 0, 0, 8, 1, source.dc, 0, 0, 2, 1, SRCCOPY));
        QCOMPARE(hex(target.at(0, 0)), hex(0xFF000000));
        QCOMPARE(hex(target.at(7, 0)), hex(kWhite));
        // Each source pixel spreads over four target pixels, so x = 3 is the last one of the black
        // half. Plain copying keeps it black, while smoothing mixes in some of the white.
        const int middle = channel(target.at(3, 0), 0);
        if (mode == HALFTONE)
            QVERIFY2(middle > 0 && middle < 255, QByteArray::number(middle)); // smoothed
        else
            QCOMPARE(middle, 0);
    }
}

void tst_Gdi::drawTextAlignment_data()
{
    QTest::addColumn<uint>("format");
    QTest::addColumn<QPoint>("origin"); // the first character cell's top-left corner
    // Test font of height 16: cells 8 wide, 16 high; "abc" is 24 wide.
    QTest::newRow("left top") << uint(DT_SINGLELINE) << QPoint(0, 0);
    // (100 − 24) / 2 = 38 and (40 − 16) / 2 = 12.
    QTest::newRow("centre, vertical centre") << uint(DT_SINGLELINE | DT_CENTER | DT_VCENTER) << QPoint(38, 12);
    // 100 − 24 = 76 and 40 − 16 = 24.
    QTest::newRow("right bottom") << uint(DT_SINGLELINE | DT_RIGHT | DT_BOTTOM) << QPoint(76, 24);
}

void tst_Gdi::drawTextAlignment()
{
    QFETCH(uint, format);
    QFETCH(QPoint, origin);
    Canvas canvas(100, 40);
    HFONT font = makeFont(16);
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(255, 0, 0));
    RECT rect {0, 0, 100, 40};
    QCOMPARE(DrawTextW(canvas.dc, L"abc", -1, &rect, format) > 0, true);
    // Boxes fill each cell from x + 1 to x + 6 and from y + 4 to y + 11.
    QCOMPARE(hex(canvas.at(origin.x() + 1, origin.y() + 4)), hex(kRed));
    // The third cell starts at 16 and its box ends 6 further on, so x + 22 is the last red column
    // of "abc".
    QCOMPARE(hex(canvas.at(origin.x() + 22, origin.y() + 11)), hex(kRed));
    QCOMPARE(hex(canvas.at(origin.x() + 1, origin.y() + 3)), hex(kWhite));
    if (origin.x() > 0)
        QCOMPARE(hex(canvas.at(origin.x(), origin.y() + 4)), hex(kWhite));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

void tst_Gdi::drawTextMeasures()
{
    Canvas canvas(10, 10);
    HFONT font = makeFont(16);
    SelectObject(canvas.dc, font);
    struct Case
    {
        const wchar_t *text;
        UINT format;
        RECT in;
        RECT out;
    };
    // With 8 pixels a character, "one\ntwo three" without DT_WORDBREAK grows past its width of 10
    // to the longer line, 9 × 8 = 72. With 16 pixels a line holds two ideographs, but the comma
    // may not start one, so the character before it moves down too and three lines result, 48
    // high. The prefix sign in "&File" takes no room, giving 4 × 8 = 32, unless DT_NOPREFIX makes
    // it a plain character, giving 40.
    const Case cases[] = {
        {L"abc", DT_SINGLELINE, {5, 5, 200, 200}, {5, 5, 29, 21}},
        {L"aa bb cc", DT_WORDBREAK, {0, 0, 40, 0}, {0, 0, 40, 32}}, // "aa bb" fits 40, "cc" wraps
        {L"aa bb cc", DT_WORDBREAK, {0, 0, 100, 0}, {0, 0, 64, 16}},
        // Ideographs break anywhere, closing punctuation never starts a line.
        {L"\u4e2d\u6587\u5b57\u7b26\u4e32", DT_WORDBREAK, {0, 0, 24, 0}, {0, 0, 24, 32}},
        {L"\u597d\u7684\uff0c\u8c22\u8c22", DT_WORDBREAK, {0, 0, 16, 0}, {0, 0, 16, 48}},
        {L"one\ntwo three", 0, {0, 0, 10, 0}, {0, 0, 72, 32}},
        {L"abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 48, 0}, {0, 0, 48, 16}}, // "abc..."
        {L"&File", DT_SINGLELINE, {0, 0, 100, 0}, {0, 0, 32, 16}},
        {L"&File", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 100, 0}, {0, 0, 40, 16}},
    };
    for (const Case &c : cases) {
        // DrawTextW writes the measured size into the rectangle it is given, so it works on a copy
        // of the constant case.
        RECT r = c.in;
        const int height = DrawTextW(canvas.dc, c.text, -1, &r, c.format | DT_CALCRECT);
        const QString name = QString::fromWCharArray(c.text);
        QVERIFY2(r.right == c.out.right && r.bottom == c.out.bottom,
            qPrintable(name + QString(": %1,%2").arg(r.right).arg(r.bottom)));
        QCOMPARE(height, int(c.out.bottom - c.out.top));
    }
    QCOMPARE(hex(canvas.at(5, 5)), hex(kWhite)); // measuring draws nothing
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

void tst_Gdi::drawTextBreaksLongWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("lines"); // the drawn cells, x a character, '|' between lines
    // Test font of height 16: cells 8 wide.
    QTest::newRow("path breaks after its last slash that fits") << "/tmp/abc/defgh" << 48 << "xxxxx|xxxx|xxxxx";
    // Six cells fit, exactly up to the second backslash.
    QTest::newRow("backslashes too") << "C:\\ab\\cdefg" << 48 << "xxxxxx|xxxxx";
    QTest::newRow("no slash: after the last character that fits") << "abcdefghij" << 48 << "xxxxxx|xxxx";
    // The long word starts on a line of its own and breaks after its last slash that fits. The
    // rest, "abcdefg", has no slash, so six characters fill a line and one is left.
    QTest::newRow("long word after a short one") << "ab /tmp/abcdefg" << 48 << "xx|xxxxx|xxxxxx|x";
    // After the break behind the slash, "cdef gh" would need 7 cells where 5 fit, so normal
    // wrapping at the space takes over.
    QTest::newRow("the line goes on after the piece") << "ab/cdef gh" << 40 << "xxx|xxxx|xx";
    // Four cells fit, but the quote may not start the next line, so "d" goes down with it.
    QTest::newRow("closing quote stays with its character") << "abcd\u201Def" << 32 << "xxx|xxxx";
    // A line takes at least one character even when it is too wide, so the wrapping moves on.
    QTest::newRow("narrower than one character") << "ab" << 4 << "x|x";
    QTest::newRow("words that fit stay whole") << "aa bb cc" << 40 << "xx.xx|xx";
}

// The lines as drawn (without clipping, so a line too wide would show past the width) and as
// measured.
void tst_Gdi::drawTextBreaksLongWords()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    Canvas canvas(200, 100);
    HFONT font = makeFont(16);
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(255, 0, 0));
    const std::wstring wide = text.toStdWString();
    RECT rect {0, 0, width, 100};
    DrawTextW(canvas.dc, wide.c_str(), -1, &rect, DT_WORDBREAK | DT_NOCLIP);
    QStringList drawn;
    // One probe for each cell of 8 by 16, at x + 3 and y + 8. That point lies inside the box of a
    // drawn character, so it is red there and white for a space or an empty cell.
    for (int top = 0; top + 16 <= canvas.height; top += 16) {
        QString cells;
        for (int x = 0; x + 8 <= canvas.width; x += 8)
            cells += canvas.at(x + 3, top + 8) == kRed ? 'x' : '.';
        // Only trailing blanks are cut. A space inside a line stays as a dot, as in "xx.xx" for
        // "aa bb".
        while (cells.endsWith('.'))
            cells.chop(1);
        if (!cells.isEmpty())
            drawn << cells;
    }
    QTEST(drawn.join('|'), "lines");
    // Measuring must break the text just as drawing did: three drawn lines mean a height of 48.
    // The width must not grow either, even in the row where a single character is wider than the
    // rectangle.
    RECT measured {0, 0, width, 0};
    QCOMPARE(DrawTextW(canvas.dc, wide.c_str(), -1, &measured, DT_WORDBREAK | DT_CALCRECT), int(drawn.size()) * 16);
    QVERIFY(measured.right <= width);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

void tst_Gdi::textMetricsOfTestFont()
{
    Canvas canvas(10, 10);
    HFONT font = makeFont(20);
    SelectObject(canvas.dc, font);
    TEXTMETRICW tm;
    QVERIFY(GetTextMetricsW(canvas.dc, &tm));
    QCOMPARE(int(tm.tmHeight), 20);
    QCOMPARE(int(tm.tmAscent), 15);
    QCOMPARE(int(tm.tmAveCharWidth), 10);
    SIZE extent;
    QVERIFY(GetTextExtentPoint32W(canvas.dc, L"\u4e2d\u6587x", 3, &extent));
    // Three characters of 10 each, the two ideographs being no wider than the letter.
    QCOMPARE(int(extent.cx), 30);
    ABC abc[2];
    QVERIFY(GetCharABCWidthsW(canvas.dc, 'a', 'b', abc));
    // The array starts at the first character asked for, so index 1 is 'b'.
    QCOMPARE(int(abc[1].abcB), 10);
    // Opaque text fills its cells with the background colour.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    RECT all {0, 0, 10, 10};
    // A space draws no box, so the blue at (9, 9) can only come from the background.
    ExtTextOutW(canvas.dc, 0, 0, ETO_OPAQUE, &all, L" ", 1, nullptr);
    QCOMPARE(hex(canvas.at(9, 9)), hex(kBlue));
    LOGFONTW back {};
    QCOMPARE(GetObjectW(font, sizeof back, &back), int(sizeof back));
    // The height comes back as it was asked for, sign included.
    QCOMPARE(int(back.lfHeight), -20);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

void tst_Gdi::saveAndRestore()
{
    Canvas canvas(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const int level = SaveDC(canvas.dc);
    SelectObject(canvas.dc, pen);
    IntersectClipRect(canvas.dc, 0, 0, 1, 1);
    QVERIFY(!DeleteObject(pen)); // still selected
    QVERIFY(RestoreDC(canvas.dc, level));
    // Restoring puts the default pen back, which also releases ours, so the same DeleteObject call
    // succeeds below.
    QCOMPARE(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    RECT box;
    GetClipBox(canvas.dc, &box);
    QCOMPARE(int(box.right), 10);
    QVERIFY(DeleteObject(pen));
    // The only saved state has been used up, so there is none left to go back to.
    QVERIFY(!RestoreDC(canvas.dc, -1));
}

void tst_Gdi::paintSessionIsClipped()
{
    const HWND window = plainWindow(0, 50, 50);
    // Clears whatever update a newly shown window still has pending, so that the part invalidated
    // next is the whole update region.
    ValidateRect(window, nullptr);
    RECT part {10, 10, 20, 20};
    InvalidateRect(window, &part, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    QVERIFY(dc);
    QCOMPARE(QRect(ps.rcPaint.left, ps.rcPaint.top, 10, 10), QRect(10, 10, 10, 10));
    RECT all {0, 0, 50, 50};
    // The fill asks for the whole window, but the context from BeginPaint must let it through only
    // inside the update region.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &ps);
    QVERIFY(!GetUpdateRect(window, nullptr, FALSE));
    const QImage image = platform::windows::windowImage(window);
    QCOMPARE(image.size(), QSize(50, 50));
    QCOMPARE(hex(image.pixel(15, 15)), hex(0xFF000000));
    // This pixel lies outside the region and was never painted, so it is still fully transparent.
    QCOMPARE(hex(image.pixel(5, 5)), hex(0));
    DestroyWindow(window);
}

void tst_Gdi::layeredWindowTakesPixels()
{
    const HWND window = plainWindow(WS_EX_LAYERED, 10, 10);
    Canvas pixels(30, 20, false, 0x80400000); // half-transparent premultiplied red
    POINT at {100, 50};
    SIZE size {30, 20};
    POINT origin {0, 0};
    BLENDFUNCTION blend {AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
    // The window was created 10 by 10 at the origin. This call moves and resizes it together with
    // setting its pixels.
    QVERIFY(UpdateLayeredWindow(window, nullptr, &at, &size, pixels.dc, &origin, 0, &blend, ULW_ALPHA));
    RECT r;
    GetWindowRect(window, &r);
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QRect(100, 50, 30, 20));
    // The last pixel is stored just as it was given. The constant 200 is not multiplied in but
    // kept apart as the window's alpha.
    QCOMPARE(hex(platform::windows::windowImage(window).pixel(29, 19)), hex(0x80400000));
    QCOMPARE(platform::windows::windowAlpha(window), 200);
    DestroyWindow(window);
    const HWND plain = plainWindow(0, 10, 10);
    // The call must fail for a window created without WS_EX_LAYERED.
    QVERIFY(!UpdateLayeredWindow(plain, nullptr, &at, &size, pixels.dc, &origin, 0, &blend, ULW_ALPHA));
    DestroyWindow(plain);
}

QTEST_GUILESS_MAIN(tst_Gdi)
#include "tst_gdi.moc"
