// The program decodes its pictures from the resources while it starts; a picture opaque
// everywhere but stored with an alpha channel decodes several times slower than the same
// pixels stored without one.
#include "YDKResources.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

class tst_ResourcePictures : public QObject
{
    Q_OBJECT

private slots:
    void opaquePicturesCarryNoAlpha();
    void loginPicturesStoreRowsUnfiltered();
};

void tst_ResourcePictures::opaquePicturesCarryNoAlpha()
{
    // Icons are too small for their decode to matter.
    constexpr int kPicturePixels = 10000;
    ensureYDKResources();
    QStringList withAlpha;
    int pictures = 0;
    QDirIterator it(QStringLiteral(":/res"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        if (image.width() * image.height() < kPicturePixels)
            continue;
        ++pictures;
        if (!image.hasAlphaChannel())
            continue;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        bool opaque = true;
        for (int y = 0; opaque && y < argb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            opaque = std::all_of(line, line + argb.width(), [](QRgb p) { return qAlpha(p) == 255; });
        }
        if (opaque)
            withAlpha.append(path);
    }
    QVERIFY(pictures > 10);
    QVERIFY2(withAlpha.isEmpty(), qPrintable(withAlpha.join(QStringLiteral(", "))));
}

// The login window's background is decoded before the window shows. Its rows are stored as they
// are: undoing the predicting row filters an image editor picks costs more than the whole rest
// of its decode, and the file is no larger without them.
void tst_ResourcePictures::loginPicturesStoreRowsUnfiltered()
{
    ensureYDKResources();
    QFile file(QStringLiteral(":/res/Icons/login/logBackGround.png"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    QByteArray stream;
    quint32 width = 0, height = 0;
    int bytesPerPixel = 0;
    for (int at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, int(length));
        if (type == "IHDR") {
            width = qFromBigEndian<quint32>(data.constData());
            height = qFromBigEndian<quint32>(data.constData() + 4);
            QCOMPARE(int(data.at(8)), 8); // bits a channel
            bytesPerPixel = data.at(9) == 2 ? 3 : data.at(9) == 6 ? 4 : 0;
            QCOMPARE(int(data.at(12)), 0); // not interlaced
        } else if (type == "IDAT") {
            stream += data;
        }
        at += 12 + int(length);
    }
    QVERIFY(bytesPerPixel > 0);
    const int rowBytes = 1 + int(width) * bytesPerPixel;
    QByteArray sized(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(rowBytes) * height, sized.data());
    const QByteArray rows = qUncompress(sized + stream);
    QCOMPARE(rows.size(), rowBytes * int(height));
    for (quint32 y = 0; y < height; ++y)
        QVERIFY2(rows.at(int(y) * rowBytes) == 0, qPrintable(QStringLiteral("row %1 is filtered").arg(y)));
}

QTEST_GUILESS_MAIN(tst_ResourcePictures)
#include "tst_resourcepictures.moc"
