// Reading drawn lines back as pixels: where a line's ink shows in a picture, on the screen or on
// paper, and where the cell's fill lies.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

namespace overlayink {

// A light fill no line or text has: it shows where the cell lies on paper, and that the lines'
// ground lets it through.
extern const QColor kFill;

bool isFill(QRgb px);
bool isInk(QRgb px);

// The inked pixels of a picture stretched over box in image that have no dark pixel at their
// place there (one row of leeway up and down, none across): a pixel row scaled away shows here.
int lostInk(const QImage &picture, const QImage &image, const QRectF &box, QStringList *where, int across = 0);

// The bounding box of the fill's pixels in image.
QRect fillBox(const QImage &image);

int countIn(const QImage &image, const QRect &box, const std::function<bool(QRgb)> &what);

// Whether pdftoppm, which shows a PDF's page as paper does, is installed: judged by its presence,
// so a PDF it cannot read fails the test instead of skipping it.
bool hasPdftoppm();

// The first page of a PDF as pdftoppm shows it at 200 dpi, larger than the screen; null, with
// what the tool said in said, when it cannot show it.
QImage pdfPage(const QString &pdf, QString &said);

} // namespace overlayink
