// Pictures shrunk for the screen: a site photo drawn small in a cell keeps its colours however
// far it is shrunk, and the shrunk copies the painter keeps stay within their byte bound.
#include "CellPainter.h"
#include "CellWorkbook.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest>

class tst_CellShownPictures : public QObject
{
    Q_OBJECT

private slots:
    void shrunkKeepsItsColours_data();
    void shrunkKeepsItsColours();
    void keptCopiesStayWithinTheirBytes_data();
    void keptCopiesStayWithinTheirBytes();
};

namespace {

// A photo in four quadrants of full colours: red, green above, blue, white below. Every channel
// of some quadrant is 255, so every sum of the shrinking is as large as a box of its size makes it.
QImage quadrants(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2, halfHeight = size.height() / 2;
    QPainter p(&image);
    p.fillRect(0, 0, halfWidth, halfHeight, QColor(255, 0, 0));
    p.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, QColor(0, 255, 0));
    p.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, QColor(0, 0, 255));
    p.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight, Qt::white);
    return image;
}

// A workbook with the picture as its only one, as a file of it would hold it.
CellWorkbook bookWith(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    CellWorkbook book;
    book.pictures.append({bytes, "png"});
    return book;
}

QString colourText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

void tst_CellShownPictures::shrunkKeepsItsColours_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("cell");
    // Up to about 15 times a side each box is averaged here; beyond, the toolkit smooths.
    QTest::newRow("4 times a side") << QSize(800, 600) << QSize(200, 150);
    QTest::newRow("15 times a side") << QSize(4000, 3000) << QSize(266, 200);
    QTest::newRow("15.5 times a side, boxes of 256 pixels") << QSize(3100, 3100) << QSize(200, 200);
    QTest::newRow("16 times a side") << QSize(4000, 3000) << QSize(250, 187);
    QTest::newRow("17 times a side") << QSize(4080, 3060) << QSize(240, 180);
    QTest::newRow("site photo in a small cell, 100 times a side") << QSize(4000, 3000) << QSize(40, 30);
    QTest::newRow("site photo, 200 times a side") << QSize(4000, 3000) << QSize(20, 15);
    QTest::newRow("larger photo, 400 times a side") << QSize(8000, 6000) << QSize(20, 15);
    QTest::newRow("long strip") << QSize(8000, 200) << QSize(40, 8);
    QTest::newRow("shrunk in one direction only") << QSize(4000, 300) << QSize(20, 300);
}

// Each pixel of the shrunk picture whose part of the photo lies in one quadrant has that
// quadrant's colour; a sum that ran over into its neighbour's channel (or past 32 bits) shows
// as another colour.
void tst_CellShownPictures::shrunkKeepsItsColours()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, cell);
    const CellWorkbook book = bookWith(quadrants(photo));
    CellPainter painter(book, CellPainter::Screen);
    const QImage shown = painter.shownPicture(0, cell);
    QCOMPARE(shown.size(), cell);
    QCOMPARE(painter.pictureScalings(), 1);
    const QRgb colours[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
    int checked = 0;
    for (int y = 0; y < cell.height(); ++y) {
        // The photo's rows this pixel's row shows, one row of slack for the toolkit's smoothing.
        const qint64 top = qint64(y) * photo.height() / cell.height() - 1;
        const qint64 bottom = qint64(y + 1) * photo.height() / cell.height() + 1;
        const qint64 middleRow = photo.height() / 2;
        if (top < middleRow && bottom > middleRow)
            continue;
        for (int x = 0; x < cell.width(); ++x) {
            const qint64 left = qint64(x) * photo.width() / cell.width() - 1;
            const qint64 right = qint64(x + 1) * photo.width() / cell.width() + 1;
            const qint64 middleColumn = photo.width() / 2;
            if (left < middleColumn && right > middleColumn)
                continue;
            const QRgb expected = colours[bottom > middleRow][right > middleColumn];
            const QRgb got = shown.pixel(x, y);
            const bool near = qAbs(qRed(got) - qRed(expected)) <= 1 && qAbs(qGreen(got) - qGreen(expected)) <= 1
                && qAbs(qBlue(got) - qBlue(expected)) <= 1 && qAlpha(got) == 255;
            if (!near) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(colourText(got), colourText(expected))));
            }
            ++checked;
        }
    }
    // Most of the picture is judged: only the pixels on the quadrants' edges are left out.
    QVERIFY2(checked >= cell.width() * cell.height() / 2, qPrintable(QString::number(checked)));
}

void tst_CellShownPictures::keptCopiesStayWithinTheirBytes_data()
{
    QTest::addColumn<QSize>("photo");
    // The first shown size; each next one a pixel narrower, and after a hundred a pixel lower.
    QTest::addColumn<QSize>("first");
    QTest::addColumn<int>("sizes");
    // About 3 MB a copy: the bound holds five.
    QTest::newRow("photo in large cells") << QSize(2000, 1500) << QSize(1000, 750) << 12;
    // About 90 KB a copy: the bound holds about two hundred.
    QTest::newRow("photo in many small cells") << QSize(800, 600) << QSize(200, 150) << 1000;
    // One copy larger than the bound is kept while it is the one just made.
    QTest::newRow("one copy larger than the bound") << QSize(2800, 2000) << QSize(2600, 1900) << 4;
}

// Shown at one size after another, the painter keeps the copies most recently shown, never more
// bytes than its bound (but for the one just made, however large), and makes a copy it dropped
// again when it is shown again.
void tst_CellShownPictures::keptCopiesStayWithinTheirBytes()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, first);
    QFETCH(int, sizes);
    const CellWorkbook book = bookWith(quadrants(photo));
    CellPainter painter(book, CellPainter::Screen);
    qint64 made = 0; // bytes of all the copies made
    qint64 most = 0; // the most the painter kept at once
    for (int i = 0; i < sizes; ++i) {
        const QSize size(first.width() - i % 100, first.height() - i / 100);
        const qint64 bytes = painter.shownPicture(0, size).sizeInBytes();
        made += bytes;
        const qint64 kept = painter.shownPictureBytes();
        most = qMax(most, kept);
        QVERIFY2(kept <= CellPainter::ShownPictureBytes || kept == bytes,
            qPrintable(QStringLiteral("%1 bytes kept after %2 copies").arg(kept).arg(i + 1)));
        QVERIFY(kept >= bytes);
    }
    QCOMPARE(painter.pictureScalings(), sizes);
    // The copies together are well over the bound: it was the bound that held them.
    QVERIFY2(made > 2 * CellPainter::ShownPictureBytes, qPrintable(QString::number(made)));
    // And it kept what the bound allows, not one copy only.
    QVERIFY2(most >= CellPainter::ShownPictureBytes / 2, qPrintable(QString::number(most)));
    // The last copy is still kept; the first went and is made again.
    painter.shownPicture(0, QSize(first.width() - (sizes - 1) % 100, first.height() - (sizes - 1) / 100));
    QCOMPARE(painter.pictureScalings(), sizes);
    painter.shownPicture(0, first);
    QCOMPARE(painter.pictureScalings(), sizes + 1);
}

QTEST_MAIN(tst_CellShownPictures)
#include "tst_cellshownpictures.moc"
