// The program decodes its pictures from the resources while it starts; a picture opaque
// everywhere but stored with an alpha channel decodes several times slower than the same
// pixels stored without one.
#include "YDKResources.h"

#include <QDirIterator>
#include <QImage>
#include <QtTest>

#include <algorithm>

class tst_ResourcePictures : public QObject
{
    Q_OBJECT

private slots:
    void opaquePicturesCarryNoAlpha();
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

QTEST_GUILESS_MAIN(tst_ResourcePictures)
#include "tst_resourcepictures.moc"
