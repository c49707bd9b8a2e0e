// The view blends its texts' glyphs into the picture itself: it must draw exactly what the
// painter would, pixel for pixel, on every painter it takes on, and leave to the painter (with
// nothing drawn) every painter it would draw differently on. Its headings' labels land where the
// painter's centred text does, and a window shows what the view paints.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CellGlyphBlit.h"
#include "CellPainter.h"
#include "CellView.h"
#include "QAxWidget.h"
#include "cellviewfixture.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

#include <random>

namespace {

// How a case's painter is set up before the glyphs are drawn.
enum Setup { Plain, Translated, Clipped, TranslatedAndClipped, RegionClip, Scaled, RedPen, HalfOpaque, Multiply };

void setUp(QPainter &p, Setup setup)
{
    switch (setup) {
    case Plain: break;
    case Translated: p.translate(7, -3); break;
    case Clipped: p.setClipRect(QRect(23, 11, 150, 41)); break;
    case TranslatedAndClipped:
        p.translate(-5, 4);
        p.setClipRect(QRect(40, 0, 90, 70));
        break;
    case RegionClip: p.setClipRegion(QRegion(10, 10, 60, 60) + QRegion(100, 30, 60, 60)); break;
    case Scaled: p.scale(1.5, 1.5); break;
    case RedPen: p.setPen(Qt::red); break;
    case HalfOpaque: p.setOpacity(0.5); break;
    case Multiply: p.setCompositionMode(QPainter::CompositionMode_Multiply); break;
    }
}

} // namespace

class tst_CellGlyphBlit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CellControl::registerControl(); }
    void drawsAsThePainter_data();
    void drawsAsThePainter();
    void labelsDrawAsThePainter();
    void windowShowsWhatTheViewPaints();
};

void tst_CellGlyphBlit::drawsAsThePainter_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("blitted");
    QTest::addColumn<QRect>("within"); // a rectangle the glyphs are kept in besides the clip
    const int rgb32 = QImage::Format_RGB32, premultiplied = QImage::Format_ARGB32_Premultiplied;
    const QColor white(Qt::white), fill(0xd9, 0xe1, 0xf2), clear(0, 0, 0, 0);
    QTest::newRow("white, small") << int(Plain) << rgb32 << white << 9.0 << false << true << QRect();
    QTest::newRow("white, bold") << int(Plain) << rgb32 << white << 10.5 << true << true << QRect();
    QTest::newRow("filled cell") << int(Plain) << rgb32 << fill << 12.0 << false << true << QRect();
    QTest::newRow("transparent picture") << int(Plain) << premultiplied << clear << 10.5 << false << true << QRect();
    QTest::newRow("translated") << int(Translated) << rgb32 << white << 14.0 << false << true << QRect();
    QTest::newRow("clipped") << int(Clipped) << rgb32 << fill << 10.5 << true << true << QRect();
    QTest::newRow("translated and clipped")
        << int(TranslatedAndClipped) << premultiplied << white << 9.0 << false << true << QRect();
    QTest::newRow("within a column") << int(Plain) << rgb32 << white << 10.5 << false << true << QRect(31, 5, 40, 60);
    QTest::newRow("translated and clipped, within a column")
        << int(TranslatedAndClipped) << rgb32 << fill << 9.0 << true << true << QRect(60, -8, 25, 50);
    QTest::newRow("region clip") << int(RegionClip) << rgb32 << white << 10.5 << false << false << QRect();
    QTest::newRow("scaled") << int(Scaled) << rgb32 << white << 10.5 << false << false << QRect();
    QTest::newRow("red pen") << int(RedPen) << rgb32 << white << 10.5 << false << false << QRect();
    QTest::newRow("half opaque") << int(HalfOpaque) << rgb32 << white << 10.5 << false << false << QRect();
    QTest::newRow("multiply") << int(Multiply) << rgb32 << white << 10.5 << false << false << QRect();
    QTest::newRow("other picture format")
        << int(Plain) << int(QImage::Format_RGB888) << white << 10.5 << false << false << QRect();
    QTest::newRow("huge font") << int(Plain) << rgb32 << white << 90.0 << false << false << QRect();
}

// Glyphs at fractional positions in every subpixel phase, overlapping one another, over text
// drawn before and reaching past the picture's and the clip's edges.
void tst_CellGlyphBlit::drawsAsThePainter()
{
    QFETCH(int, setup);
    QFETCH(int, format);
    QFETCH(QColor, ground);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, blitted);
    QFETCH(QRect, within);
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    const QVector<quint32> some = raw.glyphIndexesForString(QStringLiteral("检验批 AVATAR Wg 12.5-3,%/+() ±°"));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-20, 200), y(-10, 90);
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    for (int k = 0; k < 300; ++k) {
        glyphs << some[k % some.size()];
        positions << QPointF(x(random), y(random));
    }
    QImage expected(180, 80, QImage::Format(format));
    expected.fill(ground);
    {
        QPainter p(&expected);
        p.setFont(font);
        p.drawText(QPointF(3, 30), QStringLiteral("底 under"));
    }
    const QImage under = expected;
    QImage actual = expected;
    auto run = [&] {
        QGlyphRun r;
        r.setRawFont(raw);
        r.setGlyphIndexes(glyphs);
        r.setPositions(positions);
        return r;
    };
    {
        QPainter p(&expected);
        setUp(p, Setup(setup));
        if (within.isValid())
            p.setClipRect(within, Qt::IntersectClip);
        p.drawGlyphRun(QPointF(), run());
    }
    {
        QPainter p(&actual);
        setUp(p, Setup(setup));
        const QImage before = actual;
        const bool done
            = cellglyphs::blit(p, raw, glyphs.constData(), positions.constData(), glyphs.size(), QPointF(0, 0), within);
        QCOMPARE(done, blitted);
        if (!done) {
            QVERIFY(actual == before); // a refusal draws nothing
            if (within.isValid())
                p.setClipRect(within, Qt::IntersectClip);
            p.drawGlyphRun(QPointF(), run());
        }
    }
    QVERIFY(expected != under); // the glyphs left ink
    for (int py = 0; py < expected.height(); ++py) {
        for (int px = 0; px < expected.width(); ++px) {
            if (expected.pixel(px, py) != actual.pixel(px, py))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, the painter draws %4")
                                     .arg(px)
                                     .arg(py)
                                     .arg(actual.pixel(px, py), 8, 16)
                                     .arg(expected.pixel(px, py), 8, 16)));
        }
    }
}

// The view's headings: each label laid out once and drawn by the view itself lands exactly where
// the painter's centred text would, and is cut at its box as the painter cuts it.
void tst_CellGlyphBlit::labelsDrawAsThePainter()
{
    CellWorkbook book;
    CellPainter painter(book, CellPainter::Screen);
    QFont font;
    font.setPixelSize(12);
    const QStringList labels = {QStringLiteral("A"), QStringLiteral("XFD"), QStringLiteral("7"), QStringLiteral("4812"),
        QStringLiteral("65535")};
    for (const QSize &box : {QSize(72, 20), QSize(41, 20), QSize(30, 7), QSize(9, 17), QSize(25, 13), QSize(73, 21)}) {
        for (const QString &label : labels) {
            const QRect r(QPoint(3, 4), box);
            QImage expected(90, 30, QImage::Format_RGB32);
            expected.fill(0xf0f0f0);
            {
                QPainter p(&expected);
                p.setFont(font);
                p.drawText(r, Qt::AlignCenter, label);
            }
            // Laid out afresh, then drawn again from what was kept.
            for (int time = 0; time < 2; ++time) {
                QImage actual(expected.size(), expected.format());
                actual.fill(0xf0f0f0);
                {
                    QPainter p(&actual);
                    painter.paintLabel(p, r, label, font);
                }
                QVERIFY2(actual == expected,
                    qPrintable(QStringLiteral("%1 in %2x%3").arg(label).arg(box.width()).arg(box.height())));
            }
        }
    }
}

// The view in a window, away from the window's corner: what the window shows is what the view
// paints on a picture of its own.
void tst_CellGlyphBlit::windowShowsWhatTheViewPaints()
{
    QWidget window;
    auto *ax = new QAxWidget(QString::fromLatin1(CellControl::ClassId), &window);
    auto *box = new QVBoxLayout(&window);
    box->setContentsMargins(37, 23, 11, 9);
    box->addWidget(ax);
    auto *cell = static_cast<CellControl *>(ax->controlObject());
    cell->setWorkbook(cellviewfixture::table());
    auto *view = static_cast<CellView *>(cell->view());
    window.resize(900, 560);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->repaint();
    const QImage shown = window.screen()
                             ->grabWindow(window.winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32)
                             .copy(QRect(view->mapTo(&window, QPoint()), view->size()));
    QImage painted(view->size(), QImage::Format_RGB32);
    {
        QPainter p(&painted);
        view->paintView(p);
    }
    QCOMPARE(shown.size(), painted.size());
    // The view's scroll bars and sheet tabs are widgets of their own, over the cells' edges.
    QRegion compared(view->rect());
    for (const QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            compared -= child->geometry();
    }
    int differing = 0;
    for (const QRect &r : compared) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                differing += shown.pixel(x, y) != painted.pixel(x, y);
        }
    }
    QCOMPARE(differing, 0);
}

QTEST_MAIN(tst_CellGlyphBlit)
#include "tst_cellglyphblit.moc"
