// The painting routines, each with the system's blend and gradient entry points and with the
// software stand-ins: image descriptions (bare names, corners, cut destinations, broken
// quotes, resource types drawing twice, masks), colour fills and gradients, plain and tagged
// text (colours, fonts, wrapping links, ellipsis, measuring) and the sources of skin images.
#include "DrawFixture.h"
#include "SkinFixture.h"
#include "UIRender.h"
#include "WinGdi.h"
#include "WinResource.h"
#include "WindowSetup.h"
#include "ZipFixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace skintest;

namespace {
// The setting belongs to no window or test row and stays in force until changed, which is why
// cleanup() turns the system routines on again.
void useSystemRoutines(bool on)
{
    platform::windows::setMsimg32Available(on);
    if (on)
        LoadLibraryW(L"msimg32.dll");
}

using ImagePtr = std::unique_ptr<UIImageInfo, void (*)(UIImageInfo *)>;
// The returned pointer owns the image and releases it through FreeSkinImage. A unique_ptr skips
// its deleter when it holds null, so a failed load can be wrapped too and tested like a bool.
ImagePtr load(const wchar_t *name, const wchar_t *type = nullptr, DWORD mask = 0)
{
    return ImagePtr(CUIPainter::LoadSkinImage(name, type, mask), CUIPainter::FreeSkinImage);
}

// Reads one pixel straight from the bitmap's memory. This needs a DIB section, as bmBits is null
// for other bitmaps, with 32 bits a pixel and the top row first. In an image 12 wide, pixel (2,1)
// starts at byte (12 + 2) * 4 = 56. The coordinates are not checked against the size.
QRgb pixelOf(const UIImageInfo &image, int x, int y)
{
    BITMAP info {};
    GetObjectW(image.hBitmap, sizeof(info), &info);
    QRgb p;
    std::memcpy(&p, static_cast<const BYTE *>(info.bmBits) + (y * info.bmWidth + x) * 4, 4);
    return p;
}
} // namespace

// Qt Test calls init() and cleanup() around every data row, so the system run and the software run
// of a test each get a new window and manager. The image files are written once and shared by all
// rows.
class tst_UIPainter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void bareNameFillsTheItem_data() { routines(); }
    void bareNameFillsTheItem();
    void cornersStayUnscaled_data() { routines(); }
    void cornersStayUnscaled();
    void destinationIsCutToTheItem_data() { routines(); }
    void destinationIsCutToTheItem();
    void missingClosingQuoteKeepsEarlierPairs_data() { routines(); }
    void missingClosingQuoteKeepsEarlierPairs();
    void resourceTypeDrawsTwice_data() { routines(); }
    void resourceTypeDrawsTwice();
    void maskMakesPixelsTransparent_data() { routines(); }
    void maskMakesPixelsTransparent();
    void fillColor_data();
    void fillColor();
    void gradientOfOpaqueAndClearIsHalfOpaque_data() { routines(); }
    void gradientOfOpaqueAndClearIsHalfOpaque();
    void gradientBandsRunFromFirstToSecond();
    void blackPlainTextIsAlmostBlack_data() { routines(); }
    void blackPlainTextIsAlmostBlack();
    void formattedColours_data();
    void formattedColours();
    void closingBoldPopsEvenWhenNothingWasPushed_data() { routines(); }
    void closingBoldPopsEvenWhenNothingWasPushed();
    void wrappingLinkGivesTwoRectangles_data() { routines(); }
    void wrappingLinkGivesTwoRectangles();
    void ellipsisEndsTheRun_data() { routines(); }
    void ellipsisEndsTheRun();
    void calcRectMeasuresWithoutDrawing_data() { routines(); }
    void calcRectMeasuresWithoutDrawing();
    void imageSources_data() { routines(); }
    void imageSources();
    void tiledCentre_data() { routines(); }
    void tiledCentre();

private:
    // Fills the table for tests that run once with each set of routines. It may be called only
    // from a _data slot, since Qt Test accepts columns and rows only there.
    void routines()
    {
        QTest::addColumn<bool>("system");
        QTest::newRow("msimg32") << true;
        QTest::newRow("software") << false;
    }
    // Has to come first in a test body, before anything is drawn. QFETCH looks the column up by
    // name in the current row, so the table must have a bool column called "system".
    void chooseRoutines()
    {
        QFETCH(bool, system);
        useSystemRoutines(system);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SkinWindow> m_window;
    // Usable only between init() and cleanup(), as m_window is null outside them.
    CWindowManagerUI &m() { return m_window->manager; }
};

void tst_UIPainter::initTestCase()
{
    // The pixel positions in the text tests depend on this font: its characters are plain boxes
    // that all advance by the same width, 5 pixels at size 10 and 15 at size 30.
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
    // 12 × 12: red 4-pixel corners, green edges, blue centre.
    QImage nine(12, 12, QImage::Format_ARGB32);
    nine.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Columns 0 to 3 and 8 to 11 count as edge, and rows likewise. Pixel (0,5) is on an
            // edge in x only and turns green, (0,0) in both and turns red, and (5,5) in neither
            // and stays blue.
            const bool edgeX = x < 4 || x >= 8, edgeY = y < 4 || y >= 8;
            if (edgeX && edgeY)
                nine.setPixel(x, y, qRgb(255, 0, 0));
            else if (edgeX || edgeY)
                nine.setPixel(x, y, qRgb(0, 255, 0));
        }
    QVERIFY(nine.save(m_dir.filePath("nine.png")));
    QImage solid(4, 4, QImage::Format_ARGB32);
    solid.fill(qRgb(200, 100, 50));
    QVERIFY(solid.save(m_dir.filePath("logo.png")));
    QImage half(2, 2, QImage::Format_ARGB32);
    half.fill(qRgba(255, 255, 255, 128));
    // The file name has no extension to tell the format from, so the format is named.
    QVERIFY(half.save(m_dir.filePath("101"), "PNG"));
    QImage masked(2, 1, QImage::Format_ARGB32);
    masked.setPixel(0, 0, qRgb(255, 0, 255));
    masked.setPixel(1, 0, qRgb(10, 20, 30));
    QVERIFY(masked.save(m_dir.filePath("masked.png")));
}

void tst_UIPainter::cleanupTestCase()
{
    useSystemRoutines(true);
}

void tst_UIPainter::init()
{
    // Set again for every row because cleanup() clears it.
    CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(m_dir.path()).toStdWString().c_str());
    m_window = std::make_unique<SkinWindow>();
    m_window->Create(nullptr, L"painter", WS_POPUP, 0, 0, 0, 50, 50);
}

void tst_UIPainter::cleanup()
{
    // The window goes before the object that handles its messages, and the handle can only be read
    // while that object exists.
    DestroyWindow(m_window->GetWindowHandle());
    m_window.reset();
    CWindowManagerUI::SetResourceFolder(L"");
    useSystemRoutines(true);
}

void tst_UIPainter::bareNameFillsTheItem()
{
    chooseRoutines();
    // A canvas made without a third argument starts as opaque black, which is what untouched
    // pixels are compared with.
    Canvas c(40, 40);
    const RECT item {5, 5, 25, 25};
    // A description without any key is taken as a file name, and the 4 × 4 image is stretched over
    // the 20 × 20 item. Right and bottom are exclusive, so 24 is the last painted column and 25 is
    // untouched.
    QVERIFY(CUIPainter::DrawImageDescription(c.dc, &m(), item, item, L"logo.png"));
    QCOMPARE(c.at(5, 5), qRgb(200, 100, 50));
    QCOMPARE(c.at(24, 24), qRgb(200, 100, 50));
    QCOMPARE(c.at(25, 25), qRgb(0, 0, 0));
    QCOMPARE(c.at(4, 10), qRgb(0, 0, 0));
}

void tst_UIPainter::cornersStayUnscaled()
{
    chooseRoutines();
    Canvas c(120, 40);
    const RECT item {0, 0, 100, 30};
    CUIPainter::DrawImageDescription(c.dc, &m(), item, item, L"file='nine.png' corner='4,4,4,4'");
    struct Probe
    {
        int x, y;
        QRgb colour;
    };
    // With 4-pixel corners on a 100 × 30 item the centre covers x 4 to 95 and y 4 to 25. The
    // probes sit close to these borders: (96,26) is the first pixel of the bottom right corner,
    // (94,25) is still centre, and (100,15) is outside the item.
    const Probe probes[] = {{0, 0, qRgb(255, 0, 0)}, {3, 3, qRgb(255, 0, 0)}, {96, 26, qRgb(255, 0, 0)},
        {99, 29, qRgb(255, 0, 0)}, {96, 0, qRgb(255, 0, 0)}, {50, 1, qRgb(0, 255, 0)}, {1, 15, qRgb(0, 255, 0)},
        {50, 28, qRgb(0, 255, 0)}, {98, 15, qRgb(0, 255, 0)}, {50, 15, qRgb(0, 0, 255)}, {5, 5, qRgb(0, 0, 255)},
        {94, 25, qRgb(0, 0, 255)}, {100, 15, qRgb(0, 0, 0)}};
    for (const Probe &p : probes)
        QVERIFY2(c.at(p.x, p.y) == p.colour,
            qPrintable(QString("at %1,%2: %3").arg(p.x).arg(p.y).arg(c.at(p.x, p.y), 8, 16)));
}

void tst_UIPainter::destinationIsCutToTheItem()
{
    chooseRoutines();
    Canvas c(100, 100);
    const RECT item {10, 10, 60, 40};
    // The destination counts from the item's corner, so it would run from 10 to 510 and is cut at
    // the item's right edge 60 and bottom edge 40.
    CUIPainter::DrawImageDescription(c.dc, &m(), item, RECT {0, 0, 100, 100}, L"file='logo.png' dest='0,0,500,500'");
    QCOMPARE(c.at(59, 39), qRgb(200, 100, 50));
    QCOMPARE(c.at(60, 39), qRgb(0, 0, 0));
    QCOMPARE(c.at(59, 40), qRgb(0, 0, 0));
    // A destination that starts inside the item.
    Canvas d(100, 100);
    // Added to the item's corner (10,10), this gives the rectangle from (30,15) to (40,25).
    CUIPainter::DrawImageDescription(d.dc, &m(), item, RECT {0, 0, 100, 100}, L"file='logo.png' dest='20,5,30,15'");
    QCOMPARE(d.at(30, 15), qRgb(200, 100, 50));
    QCOMPARE(d.at(29, 15), qRgb(0, 0, 0));
    QCOMPARE(d.at(40, 25), qRgb(0, 0, 0));
}

void tst_UIPainter::missingClosingQuoteKeepsEarlierPairs()
{
    chooseRoutines();
    Canvas c(40, 40);
    const RECT item {0, 0, 40, 40};
    CUIPainter::DrawImageDescription(c.dc, &m(), item, item, L"file='logo.png' dest='0,0,10,10' fade='10");
    // Drawn at the destination read before, without the unfinished fade.
    QCOMPARE(c.at(9, 9), qRgb(200, 100, 50));
    QCOMPARE(c.at(10, 10), qRgb(0, 0, 0));
}

void tst_UIPainter::resourceTypeDrawsTwice()
{
    chooseRoutines();
    // "101" is a file of the skin folder holding white at half opacity; the drawing at the end
    // with the type finds it in the cache under the same name.
    Canvas once(4, 4, 0), twice(4, 4, 0);
    const RECT item {0, 0, 4, 4};
    CUIPainter::DrawImageDescription(once.dc, &m(), item, item, L"file='101'");
    CUIPainter::DrawImageDescription(twice.dc, &m(), item, item, L"file='101' restype='PNG'");
    QCOMPARE(qAlpha(once.at(1, 1)), 128);
    // The second drawing lies over the first: its own alpha of 128 plus the 127/255 share of the
    // 128 below, which is 128 + 63 = 191.
    QCOMPARE(qAlpha(twice.at(1, 1)), 128 + 128 * 127 / 255);
}

void tst_UIPainter::maskMakesPixelsTransparent()
{
    chooseRoutines();
    ImagePtr plain = load(L"masked.png");
    QVERIFY(plain);
    QVERIFY(!plain->alphaChannel);
    ImagePtr masked = load(L"masked.png", nullptr, 0xFFFF00FF);
    QVERIFY(masked);
    QVERIFY(masked->alphaChannel);
    // The colour has to be cleared along with the alpha. Blending adds premultiplied colour as it
    // stands, so magenta left under alpha 0 would still show.
    QCOMPARE(pixelOf(*masked, 0, 0), QRgb(0));
    QCOMPARE(pixelOf(*masked, 1, 0), qRgb(10, 20, 30));

    Canvas c(2, 1, qRgb(0, 0, 90));
    const RECT item {0, 0, 2, 1};
    CUIPainter::DrawImageDescription(c.dc, &m(), item, item, L"file='masked.png' mask='#FFFF00FF'");
    QCOMPARE(c.at(0, 0), qRgb(0, 0, 90));
    QCOMPARE(c.at(1, 0), qRgb(10, 20, 30));
}

void tst_UIPainter::fillColor_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QRgb>("expected");
    for (bool system : {true, false}) {
        const char *name = system ? "msimg32" : "software";
        QTest::addRow("%s clear", name) << system << 0x00FF0000u << qRgb(255, 255, 255);
        QTest::addRow("%s opaque", name) << system << 0xFF102030u << qRgb(0x10, 0x20, 0x30);
        // Half red over white: red stays full, the others halve.
        QTest::addRow("%s half", name) << system << 0x80FF0000u << qRgb(255, 127, 127);
        // Alpha 0x80 is 128, so white keeps 255 * 127 / 255 = 127 in each channel and black adds
        // nothing.
        QTest::addRow("%s half black", name) << system << 0x80000000u << qRgb(127, 127, 127);
    }
}

void tst_UIPainter::fillColor()
{
    QFETCH(bool, system);
    QFETCH(uint, colour);
    QFETCH(QRgb, expected);
    useSystemRoutines(system);
    Canvas c(10, 10, qRgb(255, 255, 255));
    CUIPainter::FillColor(c.dc, RECT {2, 2, 8, 8}, colour);
    QCOMPARE(c.at(4, 4), expected);
    QCOMPARE(c.at(1, 1), qRgb(255, 255, 255));
    QCOMPARE(c.at(8, 8), qRgb(255, 255, 255));
}

void tst_UIPainter::gradientOfOpaqueAndClearIsHalfOpaque()
{
    chooseRoutines();
    Canvas c(20, 20, 0);
    CUIPainter::FillGradient(c.dc, RECT {0, 0, 20, 10}, 0xFFFFFFFF, 0x00FFFFFF, true, 16);
    // The alpha is the mean of 255 and 0, rounded down to 127, and it is the same in the first and
    // the last row instead of fading. The colour is premultiplied, so white reads 127 as well.
    QCOMPARE(c.at(5, 0), qRgba(127, 127, 127, 127));
    QCOMPARE(c.at(5, 9), qRgba(127, 127, 127, 127));
    QCOMPARE(c.at(5, 10), QRgb(0));
    // Both clear: nothing at all.
    CUIPainter::FillGradient(c.dc, RECT {0, 10, 20, 20}, 0x00FFFFFF, 0x00000000, true, 16);
    QCOMPARE(c.at(5, 15), QRgb(0));
}

void tst_UIPainter::gradientBandsRunFromFirstToSecond()
{
    // Four steps make four bands, counted from the bottom: the first colour at the top.
    useSystemRoutines(false);
    Canvas c(4, 40, 0);
    CUIPainter::FillGradient(c.dc, RECT {0, 0, 4, 40}, 0xFF000000, 0xFFFF0000, true, 4);
    QCOMPARE(c.at(0, 39), qRgb(255, 0, 0));
    QCOMPARE(c.at(0, 29), qRgb((255 * 3) >> 2, 0, 0));
    // The software bands are 10 rows high and hold 1/4, 2/4, 3/4 and 4/4 of the second colour. The
    // top band therefore starts at 63 and never shows the pure first colour, unlike the system
    // gradient below, which begins at black.
    QCOMPARE(c.at(0, 0), qRgb((255 * 1) >> 2, 0, 0));
    QCOMPARE(c.at(0, 9), c.at(0, 0));
    useSystemRoutines(true);
    Canvas s(4, 40, 0);
    CUIPainter::FillGradient(s.dc, RECT {0, 0, 4, 40}, 0xFF000000, 0xFFFF0000, true, 4);
    QCOMPARE(s.at(0, 0), qRgb(0, 0, 0));
    QVERIFY(qRed(s.at(0, 39)) > 240);
}

void tst_UIPainter::blackPlainTextIsAlmostBlack()
{
    chooseRoutines();
    Canvas c(60, 20, 0);
    RECT r {0, 0, 60, 20};
    // Were the ampersand taken as a mark, only two boxes would be drawn and the probe at x 14,
    // inside the third, would find the canvas untouched.
    CUIPainter::DrawPlainText(c.dc, &m(), r, L"A&B", 0xFF000000, -1, DT_SINGLELINE);
    // Boxes of the 12-pixel test font: the first covers x 1..4 from y 3.
    QCOMPARE(c.at(2, 5), qRgb(0, 0, 1));
    // The ampersand is drawn, not taken as an accelerator mark: three boxes.
    QCOMPARE(c.at(14, 5), qRgb(0, 0, 1));
    QCOMPARE(c.at(19, 5), QRgb(0));
}

void tst_UIPainter::formattedColours_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("colour");
    for (bool system : {true, false}) {
        const char *name = system ? "msimg32" : "software";
        QTest::addRow("%s braces", name) << system << "{c #FF0000}red{/c}" << qRgb(255, 0, 0);
        QTest::addRow("%s angles", name) << system << "<c 00FF00>green</c>" << qRgb(0, 255, 0);
        // 0xFFFF0000 is above 0x7FFFFFFF, the largest signed 32-bit number, and the low 24 bits of
        // that largest number are white. Eight digits with a leading FF therefore do not give red.
        QTest::addRow("%s above int range", name) << system << "<c #FFFF0000>white</c>" << qRgb(255, 255, 255);
        QTest::addRow("%s argument colour", name) << system << "plain" << qRgb(0, 0, 200);
    }
}

void tst_UIPainter::formattedColours()
{
    chooseRoutines();
    QFETCH(QString, text);
    QFETCH(QRgb, colour);
    Canvas c(100, 20, 0);
    RECT r {0, 0, 100, 20};
    // The count is passed by reference and says how many entries the two link arrays have room
    // for. It is zero here because both arrays are null.
    int links = 0;
    CUIPainter::DrawFormattedText(
        c.dc, &m(), r, text.toStdWString().c_str(), 0xFF0000C8, nullptr, nullptr, links, DT_SINGLELINE);
    QCOMPARE(c.at(2, 8), colour);
}

void tst_UIPainter::closingBoldPopsEvenWhenNothingWasPushed()
{
    chooseRoutines();
    m().SetBaseFont(L"Base", 10, true, false, false);
    m().RegisterFont(L"Big", 30, true, false, false);
    Canvas c(200, 40, 0);
    // DT_CALCRECT makes the call store the measured size in the rectangle instead of drawing, so
    // r.right ends up as the width of the text.
    auto width = [&](const wchar_t *text) {
        RECT r {0, 0, 200, 40};
        int links = 0;
        CUIPainter::DrawFormattedText(c.dc, &m(), r, text, 0xFF000000, nullptr, nullptr, links, DT_CALCRECT);
        return int(r.right);
    };
    // Font 0 advances 15 a character, the bold base font 5.
    QCOMPARE(width(L"<f 0>AB</f>C"), 35);
    // In the next measurement A and B take 15 each and C takes 5. If the closing tag popped
    // nothing, C would take 15 too and the width would be 45.
    const int fonts = m().FontCount();
    // "<b>" finds font 0 bold and pushes nothing; "</b>" still pops font 0.
    QCOMPARE(width(L"<f 0>A<b>B</b>C"), 35);
    QCOMPARE(m().FontCount(), fonts);
    // Over a regular font "<b>" pushes a bold one of the same size.
    m().SetBaseFont(L"Base", 10, false, false, false);
    QCOMPARE(width(L"A<b>B</b>C"), 15);
    // Measuring alone is enough to add the bold font to the manager, so the count grows by one.
    QCOMPARE(m().FontCount(), fonts + 1);
}

void tst_UIPainter::wrappingLinkGivesTwoRectangles()
{
    chooseRoutines();
    m().SetBaseFont(L"Base", 10, false, false, false);
    Canvas c(100, 60, 0);
    // At 5 pixels a character, 50 pixels hold ten. "aaaa bbbb " fills the first line and "cccc"
    // takes 20 pixels of the second, which gives the link rectangles checked below.
    RECT r {0, 0, 50, 60};
    RECT links[4] {};
    CUIString texts[4];
    int count = 4;
    CUIPainter::DrawFormattedText(
        c.dc, &m(), r, L"<a go>aaaa bbbb cccc</a> d", 0xFF000000, links, texts, count, DT_WORDBREAK);
    // The count goes in as the room in the arrays, 4, and comes back as the number of rectangles
    // filled. A link broken over two lines has its text stored once for each part.
    QCOMPARE(count, 2);
    QCOMPARE(std::wstring(texts[0]), std::wstring(L"go"));
    QCOMPARE(std::wstring(texts[1]), std::wstring(L"go"));
    QCOMPARE(links[0].left, LONG(0));
    QCOMPARE(links[0].right, LONG(50));
    QCOMPARE(links[0].top, LONG(0));
    QCOMPARE(links[1].top, links[0].bottom);
    QCOMPARE(links[1].left, LONG(0));
    QCOMPARE(links[1].right, LONG(20));
    // Link text takes the link colour.
    QCOMPARE(c.at(2, links[1].top + 5), qRgb(0, 0, 255));

    // With the mouse over the link both parts take the hover colour.
    SendMessageW(m_window->GetWindowHandle(), WM_MOUSEMOVE, 0, pointParam(5, links[1].top + 2));
    Canvas hover(100, 60, 0);
    RECT again {0, 0, 50, 60};
    CUIPainter::DrawFormattedText(
        hover.dc, &m(), again, L"<a go>aaaa bbbb cccc</a> d", 0xFF000000, links, texts, count, DT_WORDBREAK);
    // The mouse is over the second part, but the pixel read belongs to the first.
    QCOMPARE(hover.at(2, 5), qRgb(0xD3, 0x21, 0x5F));
}

void tst_UIPainter::ellipsisEndsTheRun()
{
    chooseRoutines();
    m().SetBaseFont(L"Base", 10, false, false, false);
    Canvas c(100, 20, 0);
    RECT r {0, 0, 52, 20};
    int links = 0;
    CUIPainter::DrawFormattedText(
        c.dc, &m(), r, L"abcdefghijkl", 0xFFFF0000, nullptr, nullptr, links, DT_SINGLELINE | DT_END_ELLIPSIS);
    // Ten characters would fit (50 pixels); two more are dropped and "..." follows at 40, so
    // its third dot lies at 51, where no eleventh character could stand.
    QCOMPARE(c.at(51, 4), qRgb(255, 0, 0));
    // Column 53 is past the rectangle's right edge at 52, so the dots must end before it.
    QCOMPARE(c.at(53, 4), QRgb(0));
    Canvas plain(100, 20, 0);
    RECT p {0, 0, 52, 20};
    CUIPainter::DrawFormattedText(
        plain.dc, &m(), p, L"abcdefghijkl", 0xFFFF0000, nullptr, nullptr, links, DT_SINGLELINE);
    // Without the ellipsis flag the ten characters end at 50 and the eleventh is left out, so
    // column 51 stays empty.
    QCOMPARE(plain.at(51, 4), QRgb(0));
}

void tst_UIPainter::calcRectMeasuresWithoutDrawing()
{
    chooseRoutines();
    m().SetBaseFont(L"Base", 10, false, false, false);
    Canvas c(100, 60, 0);
    RECT r {0, 0, 50, 60};
    int links = 0;
    CUIPainter::DrawFormattedText(
        c.dc, &m(), r, L"aaaa bbbb cccc", 0xFFFF0000, nullptr, nullptr, links, DT_WORDBREAK | DT_CALCRECT);
    // The right edge takes the width of the widest line, "aaaa bbbb " with 50 pixels, and the
    // bottom takes two lines of 10.
    QCOMPARE(r.right, LONG(50));
    QCOMPARE(r.bottom, LONG(20));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            QCOMPARE(c.at(x, y), QRgb(0));
    RECT one {0, 0, 200, 60};
    CUIPainter::DrawFormattedText(c.dc, &m(), one, L"abc<n>de", 0xFFFF0000, nullptr, nullptr, links, DT_CALCRECT);
    QCOMPARE(one.right, LONG(15));
    QCOMPARE(one.bottom, LONG(20));
    // A paragraph's spacing goes to the lines it starts.
    RECT paragraph {0, 0, 200, 60};
    CUIPainter::DrawFormattedText(
        c.dc, &m(), paragraph, L"ab<p 6>cd</p>ef", 0xFFFF0000, nullptr, nullptr, links, DT_CALCRECT);
    QCOMPARE(paragraph.bottom, LONG(10 + 16 + 10));
}

void tst_UIPainter::imageSources()
{
    chooseRoutines();
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 100, 50, 128));
    picture.setPixel(1, 0, qRgba(1, 2, 3, 255));
    const QByteArray bytes = png(picture);
    // Loaded bitmaps hold colours already multiplied by alpha: 200, 100 and 50 at alpha 128 become
    // 100, 50 and 25.
    const QRgb premultiplied = qRgba(200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 128);
    QFile file(m_dir.filePath("pic.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // From the skin folder.
    ImagePtr fromFile = load(L"pic.png");
    QVERIFY(fromFile);
    QCOMPARE(pixelOf(*fromFile, 0, 0), premultiplied);
    QCOMPARE(pixelOf(*fromFile, 1, 0), qRgb(1, 2, 3));
    QVERIFY(fromFile->alphaChannel);

    // From a numbered resource.
    platform::windows::registerResource(L"PNG", MAKEINTRESOURCEW(7), bytes.constData(), std::size_t(bytes.size()));
    CWindowManagerUI manager;
    // The name is the resource number written as text: "7" finds what was registered under
    // MAKEINTRESOURCEW(7). Unlike load(), this gives a plain pointer that the test does not free.
    UIImageInfo *fromResource = manager.CacheImage(L"7", L"PNG");
    QVERIFY(fromResource);
    QCOMPARE(std::wstring(fromResource->sResType), std::wstring(L"PNG"));
    QCOMPARE(pixelOf(*fromResource, 0, 0), premultiplied);
    QVERIFY(!manager.CacheImage(L"8", L"PNG"));
    platform::windows::registerResource(L"PNG", MAKEINTRESOURCEW(7), nullptr, 0);

    // From the skin zip, found without regard to case; a name it lacks is tried as a path.
    const QByteArray zip = makeZip(m_dir.filePath("skin.zip"), {{"img/Pic.png", bytes, true}});
    CWindowManagerUI::UseResourceZipFile(L"skin.zip", false);
    // The backslash and the different case still match the entry img/Pic.png.
    ImagePtr fromZip = load(L"IMG\\pic.png");
    QVERIFY(fromZip);
    QCOMPARE(pixelOf(*fromZip, 0, 0), premultiplied);
    // The skin folder holds a pic.png, but while an archive is in use it is not searched. The full
    // path in the next load does reach that same file.
    QVERIFY(!load(L"pic.png"));
    ImagePtr fromPath = load(QDir::toNativeSeparators(m_dir.filePath("pic.png")).toStdWString().c_str());
    QVERIFY(fromPath);
    CWindowManagerUI::UseResourceZipFile(L"skin.zip", true);
    QVERIFY(CWindowManagerUI::IsResourceZipOpen());
    QVERIFY(load(L"img/pic.png"));
    // cleanup() resets only the folder, so the archive is dropped here. It also has to happen
    // before junk.png is loaded, which would otherwise be looked for in the archive and fail for
    // the wrong reason.
    CWindowManagerUI::UseResourceZipFile(L"");

    // Bytes that are no image.
    QFile junk(m_dir.filePath("junk.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    QVERIFY(!load(L"junk.png"));
}

void tst_UIPainter::tiledCentre()
{
    chooseRoutines();
    // The 12-pixel image's centre (4 × 4, blue) tiled across a 30-pixel centre without scaling.
    Canvas c(40, 12);
    const RECT item {0, 0, 38, 12};
    CUIPainter::DrawImageDescription(c.dc, &m(), item, item, L"file='nine.png' corner='4,4,4,4' xtiled='true'");
    // The centre runs from x 4 to 33. Seven whole 4-pixel tiles cover 28 of its 30 pixels and the
    // eighth is cut to 2, so blue reaches 33 and the green edge starts at 34.
    QCOMPARE(c.at(4, 6), qRgb(0, 0, 255));
    QCOMPARE(c.at(33, 6), qRgb(0, 0, 255));
    QCOMPARE(c.at(34, 6), qRgb(0, 255, 0));
    // A hole leaves the centre alone.
    Canvas h(40, 12);
    CUIPainter::DrawImageDescription(h.dc, &m(), item, item, L"file='nine.png' corner='4,4,4,4' hole='true'");
    QCOMPARE(h.at(10, 6), qRgb(0, 0, 0));
    QCOMPARE(h.at(10, 1), qRgb(0, 255, 0));
}

QTEST_GUILESS_MAIN(tst_UIPainter)
#include "tst_uipainter.moc"
