/*
 * Takes each pixel as ink blended over white and solves for the ink, the smallest channel setting
 * the alpha.
 */
#include "CellPictureInk.h"

QImage cellPictureInk(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    QImage ink = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ink.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(ink.scanLine(y));
        for (int x = 0; x < ink.width(); ++x) {
            const QRgb px = line[x];
            const int light = qMin(qRed(px), qMin(qGreen(px), qBlue(px)));
            const int cover = 255 - light;
            // Pure white has to leave here, since cover is the divisor below.
            if (cover == 0) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            // An opaque (200, 100, 100) has cover 155 and becomes (164, 0, 0) at alpha 155.
            auto channel = [light, cover](int value) { return (value - light) * 255 / cover; };
            line[x] = qRgba(channel(qRed(px)), channel(qGreen(px)), channel(qBlue(px)), cover * qAlpha(px) / 255);
        }
    }
    return ink;
}
