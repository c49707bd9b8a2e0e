/*
 * Checks the temperature chart in two ways: through the geometry and label text that layoutFor and
 * degreeText return, and through the pixels the painted widget leaves in an image. The pixel tests
 * draw the chart at 800 by 200 over black and look up exact colours, taking the positions to probe
 * from layoutFor for the same rectangle. The two sizes therefore have to change together.
 */
#include "YDKWeatherCoord.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QColor kAxis(231, 231, 231);
const QColor kMarkerFill(242, 191, 107);
const QColor kAverage(108, 183, 235);

// Only DrawChildren is passed, so the widget's own background is left out and untouched pixels
// stay black, which the empty-chart test relies on.
QImage render(const QList<double> &temperatures)
{
    YDKWeatherCoord chart;
    chart.setFixedSize(800, 200);
    chart.setTemperatures(temperatures);
    QImage image(800, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts exact matches only; antialiased edge pixels blended with black do not count.
int countColour(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    }
    return n;
}

} // namespace

class tst_WeatherCoord : public QObject
{
    Q_OBJECT
private slots:
    void points_data();
    void points();
    void emptyDrawsAxisOnly();
    void markersAndAverages_data();
    void markersAndAverages();
    void degreeLabels_data();
    void degreeLabels();
};

void tst_WeatherCoord::degreeLabels_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << QStringLiteral("12°");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0°");
    // Values that round to zero must lose their sign, so -0.4 gives "0°" and not "-0°".
    QTest::newRow("just below zero") << -0.4 << QStringLiteral("0°");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0°");
    QTest::newRow("below zero") << -3.0 << QStringLiteral("-3°");
    QTest::newRow("rounds down below zero") << -2.6 << QStringLiteral("-3°");
}

void tst_WeatherCoord::degreeLabels()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(YDKWeatherCoord::degreeText(value), expected);
}

void tst_WeatherCoord::points_data()
{
    QTest::addColumn<QList<double>>("temperatures");
    QTest::addColumn<QList<QPoint>>("expected");
    QTest::addColumn<QList<double>>("averages");
    QTest::newRow("none") << QList<double>() << QList<QPoint>() << QList<double>();
    // The lowest value sits at y 97 and the highest at 33, so 64 px span 16 degrees at 4 px each:
    // 12 lies at 97 - 8 * 4 = 65. The averages are running means, the third being (12 + 20 + 16) /
    // 3 = 16.
    QTest::newRow("12 20 16 4") << QList<double> {12, 20, 16, 4}
                                << QList<QPoint> {{42, 65}, {261, 33}, {480, 49}, {699, 97}}
                                << QList<double> {12, 16, 16, 13};
    // With no spread to divide by, the scale is 50 px per degree above the truncated minimum: 97 -
    // (12.5 - 12) * 50 = 72.
    QTest::newRow("four equal, scale 50")
        << QList<double> {12.5, 12.5, 12.5, 12.5} << QList<QPoint> {{42, 72}, {261, 72}, {480, 72}, {699, 72}}
        << QList<double> {12.5, 12.5, 12.5, 12.5};
    // The minimum -3.5 becomes -3, so 4 degrees share 64 px at 16 each, and -3.5 itself falls
    // below the base line: 97 + 0.5 * 16 = 105.
    QTest::newRow("below zero truncates towards zero")
        << QList<double> {-3.5, 1} << QList<QPoint> {{42, 105}, {261, 33}} << QList<double> {-3.5, -1.25};
    QTest::newRow("one reading") << QList<double> {7} << QList<QPoint> {{42, 97}} << QList<double> {7};
}

void tst_WeatherCoord::points()
{
    QFETCH(QList<double>, temperatures);
    QFETCH(QList<QPoint>, expected);
    QFETCH(QList<double>, averages);
    const YDKWeatherCoord::Layout layout = YDKWeatherCoord::layoutFor(QRect(0, 0, 800, 200), temperatures);
    QCOMPARE(layout.points, expected);
    QCOMPARE(layout.averageValues, averages);
    // Average markers share the x of their reading but stay in one row at y 136, whatever their
    // value.
    for (int i = 0; i < layout.averages.size(); ++i)
        QCOMPARE(layout.averages.at(i), QPoint(expected.at(i).x(), 136));
}

void tst_WeatherCoord::emptyDrawsAxisOnly()
{
    const QImage image = render({});
    // The axis from the first to the last column, the short line up at x = 42.
    QCOMPARE(image.pixelColor(42, 175), kAxis);
    QCOMPARE(image.pixelColor(699, 175), kAxis);
    QCOMPARE(image.pixelColor(42, 120), kAxis);
    QCOMPARE(image.pixelColor(42, 90), QColor(Qt::black));
    // Labels below the axis, nothing above the short line: no markers, no averages.
    QVERIFY(countColour(image.copy(0, 178, 800, 22), kAxis) > 0);
    QCOMPARE(countColour(image, kMarkerFill), 0);
    QCOMPARE(countColour(image, kAverage), 0);
}

void tst_WeatherCoord::markersAndAverages_data()
{
    QTest::addColumn<QList<double>>("temperatures");
    QTest::newRow("one") << QList<double> {7};
    QTest::newRow("four") << QList<double> {12, 20, 16, 4};
}

void tst_WeatherCoord::markersAndAverages()
{
    QFETCH(QList<double>, temperatures);
    const QImage image = render(temperatures);
    // Must use the size that render() gives the widget, or the points miss the drawn markers.
    const YDKWeatherCoord::Layout layout = YDKWeatherCoord::layoutFor(QRect(0, 0, 800, 200), temperatures);
    // The first point carries the large filled marker; its filling shows 9 px from the centre,
    // inside radius 10 but outside the others' radius 8 with their 5 px ring.
    const QPoint first = layout.points.first();
    QCOMPARE(image.pixelColor(first + QPoint(0, 0)), kMarkerFill);
    // At 7 px the large marker still shows its filling, while a smaller one shows its ring there;
    // the loop below expects the opposite result for the later points.
    QCOMPARE(image.pixelColor(first + QPoint(7, 0)), kMarkerFill);
    for (int i = 1; i < layout.points.size(); ++i)
        QVERIFY(image.pixelColor(layout.points.at(i) + QPoint(7, 0)) != kMarkerFill);
    for (const QPoint &average : layout.averages)
        QCOMPARE(image.pixelColor(average), kAverage);
    // Legends beside the last points, in the average row's blue.
    const QPoint last = layout.points.last();
    // The box starts 25 px right of the centre, clear of the marker itself, so the blue found here
    // can only come from the legend text.
    QVERIFY(countColour(image.copy(last.x() + 25, last.y() - 12, 40, 20), kAverage) > 0);
    QVERIFY(countColour(image.copy(layout.averages.last().x() + 25, 136 - 12, 70, 20), kAverage) > 0);
}

QTEST_MAIN(tst_WeatherCoord)
#include "tst_weathercoord.moc"
