/*
 * Turns a list of temperatures into a line chart with running averages below it. Positions come
 * from layoutFor, which depends just on the rectangle and the readings, and paintEvent draws them.
 * The axis and hour labels are drawn first and need no readings, so an empty list leaves them
 * alone on the widget. setTemperatures replaces the readings and repaints; no position is stored
 * between paints.
 */
#include "YDKWeatherCoord.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFirstX = 42;

int columnStep(const QRect &rect)
{
    // QRect::right() is left plus width minus one. For the fixed width of 880 this gives (879 -
    // 141) / 3 = 246, so the four columns stand at x = 42, 288, 534 and 780, with room at the
    // right for the legends.
    return (rect.right() - rect.left() - 141) / 3;
}

int chartHeight(const QRect &rect)
{
    return rect.bottom() - rect.top();
}

QPen pen(const QColor &colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QString YDKWeatherCoord::degreeText(double value)
{
    QString text = QString::number(value, 'f', 0);
    // A reading just below zero rounds to nothing; it reads 0°, not -0°.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text + QStringLiteral("°");
}

YDKWeatherCoord::YDKWeatherCoord(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(880, 200);
    setStyleSheet(QStringLiteral("background: transparent"));
}

void YDKWeatherCoord::setTemperatures(const QList<double> &temperatures)
{
    m_temperatures = temperatures;
    repaint();
}

YDKWeatherCoord::Layout YDKWeatherCoord::layoutFor(const QRect &rect, const QList<double> &temperatures)
{
    Layout layout;
    // minmax_element on an empty list returns the end iterator, which must not be dereferenced.
    if (temperatures.isEmpty())
        return layout;
    const int step = columnStep(rect);
    const int h = chartHeight(rect);
    const auto [low, high] = std::minmax_element(temperatures.cbegin(), temperatures.cend());
    const int min = int(*low);
    const int max = int(*high);
    // The lowest reading sits at h - 102 and the highest h - 135 above it. At height 200, h is
    // 199: readings 10, 18 and 26 get scale 64 / 16 = 4 and y = 97, 65 and 33. Equal whole degrees
    // would divide by zero, so they use 50 pixels a degree: 10.0 and 10.5 give y = 97 and 72.
    const double scale = min != max ? double(h - 135) / (max - min) : 50.0;
    double sum = 0;
    for (int i = 0; i < temperatures.size(); ++i) {
        const int x = kFirstX + i * step;
        layout.points.append(QPoint(x, int((h - 102) - (temperatures.at(i) - min) * scale)));
        sum += temperatures.at(i);
        layout.averages.append(QPoint(x, h - 63));
        // Mean of the readings so far: 10, 18 and 26 give 10, 14 and 18.
        layout.averageValues.append(sum / (i + 1));
    }
    return layout;
}

void YDKWeatherCoord::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("微软雅黑"), 14));
    const QRect area = rect();
    const int step = columnStep(area);
    const int h = chartHeight(area);
    const int axisY = h - 24;

    painter.setPen(pen(QColor(231, 231, 231), 2));
    painter.drawLine(kFirstX, axisY, kFirstX + 3 * step, axisY);
    const QStringList hours
        = {QStringLiteral("2时"), QStringLiteral("8时"), QStringLiteral("14时"), QStringLiteral("20时")};
    for (int i = 0; i < hours.size(); ++i) {
        const int x = kFirstX + i * step;
        painter.drawText(QRect(x - 21, axisY + 3, 42, 22), Qt::AlignHCenter | Qt::AlignTop, hours.at(i));
    }
    painter.drawLine(kFirstX, axisY, kFirstX, h - 102);

    const Layout layout = layoutFor(area, m_temperatures);
    if (layout.points.isEmpty())
        return;
    const QList<QPoint> &points = layout.points;

    painter.drawLine(QPoint(kFirstX, axisY), points.first());
    painter.setPen(pen(QColor(231, 231, 231), 1));
    for (int i = 0; i < points.size(); ++i) {
        const QPoint p = points.at(i);
        if (i + 1 < points.size()) {
            // Flat segments stay crisp; sloped ones are smoothed.
            painter.setRenderHint(QPainter::Antialiasing, p.y() != points.at(i + 1).y());
            painter.drawLine(p, points.at(i + 1));
        }
        painter.drawText(QRect(QPoint(p.x() - 20, p.y() - 33), QPoint(p.x() + 21, p.y() - 12)),
            Qt::AlignHCenter | Qt::AlignBottom, degreeText(m_temperatures.at(i)));
    }

    painter.setPen(pen(QColor(131, 151, 194), 0));
    painter.setBrush(QColor(242, 191, 107));
    painter.drawEllipse(points.first(), 10, 10);
    painter.setPen(pen(QColor(131, 151, 194), 5));
    for (int i = 1; i < points.size(); ++i)
        painter.drawEllipse(points.at(i), 8, 8);

    const QColor blue(108, 183, 235);
    painter.setPen(pen(blue, 1, Qt::DotLine));
    painter.setBrush(blue);
    const QList<QPoint> &averages = layout.averages;
    painter.drawLine(averages.first(), averages.last());
    for (const QPoint &a : averages)
        painter.drawEllipse(a, 6, 6);
    // The last value is left out here: its label goes to the left of its point, because the legend
    // takes the space to the right.
    for (int i = 0; i + 1 < averages.size(); ++i) {
        const QPoint a = averages.at(i);
        painter.drawText(QPoint(a.x() + 8, a.y() - 6), degreeText(layout.averageValues.at(i)));
    }
    const QPoint lastAverage = averages.last();
    painter.drawText(
        QRect(QPoint(lastAverage.x() - 46, lastAverage.y() - 22), QPoint(lastAverage.x() - 7, lastAverage.y() - 1)),
        Qt::AlignRight | Qt::AlignBottom, degreeText(layout.averageValues.last()));
    // Still drawn with the dotted pen. Starts at 1 because the first column already has its line
    // from the axis to the first point.
    for (int i = 1; i < points.size(); ++i)
        painter.drawLine(QPoint(points.at(i).x(), axisY), points.at(i));

    painter.drawText(lastAverage + QPoint(25, 6), QStringLiteral("平均温度"));
    painter.drawText(points.last() + QPoint(25, 6), QStringLiteral("温度"));
}
