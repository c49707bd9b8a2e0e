/*
 * Measures how much of a picture's dark ink survives in a rendered image, and gets such an image
 * from a PDF's first page through pdftoppm. Two pixel tests, one for the fill colour and one for
 * ink, underlie the lost-ink search and the fill box; the counter takes its test from the caller.
 * Failures come back as values: a null image with an explaining text, or an empty box.
 */
#include "OverlayInk.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace overlayink {

const QColor kFill(0xc0, 0xf0, 0xff);

// Each channel may differ by up to 23, so red passes from 169 to 215.
bool isFill(QRgb px)
{
    return qAbs(qRed(px) - kFill.red()) < 24 && qAbs(qGreen(px) - kFill.green()) < 24
        && qAbs(qBlue(px) - kFill.blue()) < 24;
}

// The fill colour's grey is about 225, so it never counts as ink.
bool isInk(QRgb px)
{
    return qAlpha(px) >= 128 && qGray(px) < 160;
}

int lostInk(const QImage &picture, const QImage &image, const QRectF &box, QStringList *where, int across)
{
    const double sx = box.width() / picture.width(), sy = box.height() / picture.height();
    int lost = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!isInk(picture.pixel(x, y)))
                continue;
            // At half scale with left 10 and across 0, x = 3 covers 11.5 to 12, hence column 11
            // only.
            const int x0 = int(std::floor(box.left() + x * sx)) - across,
                      x1 = std::max(x0, int(std::ceil(box.left() + (x + 1) * sx)) - 1 + across);
            // Vertically there is always one row of slack each way: at scale 1 and top 20, y = 5
            // searches rows 24 to 26.
            const int y0 = int(std::floor(box.top() + y * sy)) - 1, y1 = int(std::ceil(box.top() + (y + 1) * sy));
            bool shown = false;
            for (int iy = std::max(0, y0); iy <= std::min(image.height() - 1, y1) && !shown; ++iy) {
                for (int ix = std::max(0, x0); ix <= std::min(image.width() - 1, x1) && !shown; ++ix)
                    shown = isInk(image.pixel(ix, iy));
            }
            if (!shown) {
                // Only the first four losses are listed, but all are counted; where must not be
                // null once ink is lost.
                if (lost++ < 4)
                    *where << QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
    }
    return lost;
}

QRect fillBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the line as QRgb needs a 32-bit image, which pdfPage ensures by converting.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (isFill(line[x]))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int countIn(const QImage &image, const QRect &box, const std::function<bool(QRgb)> &what)
{
    int n = 0;
    // Clipping keeps pixel() inside the image; a null box counts nothing.
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y) {
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x)
            n += what(image.pixel(x, y));
    }
    return n;
}

bool hasPdftoppm()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

QImage pdfPage(const QString &pdf, QString &said)
{
    const QString base = pdf + QStringLiteral("-page");
    QProcess render;
    // Merged so that readAll also returns the tool's error output.
    render.setProcessChannelMode(QProcess::MergedChannels);
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"),
            QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    const bool finished = render.waitForFinished(60000);
    said = QStringLiteral("pdftoppm on %1: %2").arg(pdf, QString::fromLocal8Bit(render.readAll()));
    if (!finished) {
        said += QStringLiteral(" (not finished after 60 s)");
        return QImage();
    }
    if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
        said += QStringLiteral(" (exit code %1)").arg(render.exitCode());
        return QImage();
    }
    // With -singlefile the name gets no page number: a.pdf gives a.pdf-page.png.
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace overlayink
