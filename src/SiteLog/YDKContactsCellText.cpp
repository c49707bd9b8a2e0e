#include "YDKContactsCellText.h"

#include "CellTextLines.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

// Pixels of the least size at the device's resolution: 6 pt.
double floorPixels(const QPaintDevice *device)
{
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    return std::ceil(6.0 * dpi / 72.0);
}

// Lines broken anywhere a piece does not fit: the last resort of a piece wider than its column
// at the least size.
QStringList breakAnywhere(const QString &text, double width, const QFontMetricsF &fm)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QChar ch : paragraph) {
            if (!line.isEmpty() && fm.horizontalAdvance(line + ch) > width) {
                lines << line;
                line.clear();
            }
            line += ch;
        }
        lines << line;
    }
    return lines;
}

} // namespace

YDKContactsCellText YDKContactsCellText::layOut(
    const QString &text, const QFont &font, double width, const QPaintDevice *device)
{
    YDKContactsCellText out;
    out.font = font;
    if (out.font.pixelSize() <= 0)
        out.font.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
    if (text.isEmpty())
        return out;
    const double least = std::min<double>(floorPixels(device), out.font.pixelSize());
    // A hair of slack: advances are rounded to the device's pixels.
    const double room = width + 0.01;
    for (;;) {
        const QFontMetricsF fm(out.font, const_cast<QPaintDevice *>(device));
        out.lineHeight = fm.height();
        if (celltext::wrapLines(
                text, room, [&fm](const QString &t) { return fm.horizontalAdvance(t); }, out.lines))
            return out;
        if (out.font.pixelSize() <= least) {
            out.lines = breakAnywhere(text, room, fm);
            return out;
        }
        out.font.setPixelSize(out.font.pixelSize() - 1);
    }
}

void YDKContactsCellText::draw(QPainter &painter, const QRectF &box) const
{
    if (lines.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    double y = box.top() + (box.height() - height()) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    }
    painter.restore();
}
