#include "CellTextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <cmath>

namespace {

class FontMetricsMeasurer : public CellTextMeasurer
{
public:
    int advance(const QString &family, double points, bool bold, bool italic, const QString &text) override
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return fallbackAdvance(points, text);
        return int(std::ceil(QFontMetricsF(font(family, points, bold, italic), device()).horizontalAdvance(text)));
    }
    int lineHeight(const QString &family, double points, bool bold, bool italic) override
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return int(std::ceil(points * 96.0 / 72.0 * 1.2));
        return int(std::ceil(QFontMetricsF(font(family, points, bold, italic), device()).height()));
    }

private:
    static QFont font(const QString &family, double points, bool bold, bool italic)
    {
        QFont f(family);
        f.setPointSizeF(points > 0 ? points : 12);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
    // Fonts are measured for a 96 DPI device whatever the screen.
    static QPaintDevice *device()
    {
        static QImage image = [] {
            QImage i(1, 1, QImage::Format_ARGB32);
            i.setDotsPerMeterX(3780);
            i.setDotsPerMeterY(3780);
            return i;
        }();
        return &image;
    }
    // Without a GUI application there is no font database: an estimate of half an em per
    // character, a full em for wide (CJK) characters.
    static int fallbackAdvance(double points, const QString &text)
    {
        const double em = points * 96.0 / 72.0;
        double w = 0;
        for (const QChar ch : text)
            w += ch.unicode() >= 0x2e80 ? em : em / 2;
        return int(std::ceil(w));
    }
};

FontMetricsMeasurer defaultMeasurer;
CellTextMeasurer *installed = nullptr;

} // namespace

void CellTextMeasurer::setCurrent(CellTextMeasurer *measurer)
{
    installed = measurer;
}

CellTextMeasurer &CellTextMeasurer::current()
{
    return installed ? *installed : defaultMeasurer;
}
