/*
 * Checks the metrics, sub-control rectangles and painted pixels of RVNScrollStyle without showing
 * a scroll bar. barOption() fills a style option by hand, paint() renders it into a transparent
 * image, and the tests read pixels back or compare rectangles with those of the base style. Qt
 * Test runs a slot once for each row of the _data slot that shares its name. The tests share no
 * state, since each builds its own style.
 */
#include "RVNScrollStyle.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QtTest>

namespace {

QStyleOptionSlider barOption(Qt::Orientation orientation, int minimum, int maximum, QSize size)
{
    QScrollBar bar(orientation);
    bar.resize(size);
    bar.setRange(minimum, maximum);
    QStyleOptionSlider option;
    // Takes the rectangle, palette and state from the bar, so the resize has to come first:
    // paint() sizes its image from this rectangle.
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = orientation;
    option.minimum = minimum;
    option.maximum = maximum;
    // The slider rests at the start of its travel. arrows() has to allow for that, because the
    // slider's extension then reaches into the start button.
    option.sliderPosition = minimum;
    option.sliderValue = minimum;
    option.singleStep = 1;
    option.pageStep = 10;
    option.upsideDown = false;
    if (orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    // Mouse away is the starting state; arrows() sets the flag again for its hovered rows.
    option.state &= ~QStyle::State_MouseOver;
    return option;
}

QImage paint(const RVNScrollStyle &style, const QStyleOptionSlider &option)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Clearing them to alpha 0 lets the tests tell what the
    // style painted from what it left alone.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, nullptr);
    return image;
}

} // namespace

class tst_ScrollStyle : public QObject
{
    Q_OBJECT
private slots:
    void minimumSliderLength_data();
    void minimumSliderLength();
    void grooveAndSliderExtended();
    void emptyRangeUnpainted();
    void sliderBand_data();
    void sliderBand();
    void otherMetricsPassThrough();
    void arrows_data();
    void arrows();
};

void tst_ScrollStyle::minimumSliderLength_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("length");
    QTest::newRow("compact") << true << 45;
    QTest::newRow("not compact") << false << 60;
}

void tst_ScrollStyle::minimumSliderLength()
{
    QFETCH(bool, compact);
    QFETCH(int, length);
    QObject owner;
    auto *style = new RVNScrollStyle(&owner, compact);
    QCOMPARE(style->parent(), &owner);
    QCOMPARE(style->pixelMetric(QStyle::PM_ScrollBarSliderMin), length);
}

void tst_ScrollStyle::grooveAndSliderExtended()
{
    RVNScrollStyle style(nullptr, false);
    QCommonStyle plain;
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QStyleOptionSlider option
            = barOption(orientation, 0, 100, orientation == Qt::Vertical ? QSize(20, 200) : QSize(200, 20));
        for (QStyle::SubControl part : {QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarSlider}) {
            const QRect base = style.baseStyle()->subControlRect(QStyle::CC_ScrollBar, &option, part, nullptr);
            const QRect grown = style.subControlRect(QStyle::CC_ScrollBar, &option, part, nullptr);
            // Parts grow along the bar only: a vertical part from y 20 to y 99 is expected from y
            // 12 to y 103, 12 pixels longer, with its left and right edges unchanged.
            if (orientation == Qt::Vertical)
                QCOMPARE(grown, base.adjusted(0, -8, 0, 4));
            else
                QCOMPARE(grown, base.adjusted(-8, 0, 4, 0));
        }
        const QRect addLine = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, nullptr);
        QCOMPARE(addLine,
            style.baseStyle()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, nullptr));
    }
}

void tst_ScrollStyle::emptyRangeUnpainted()
{
    RVNScrollStyle style;
    // Equal ends, 5 and 5, leave nothing to scroll, and then not even the white track may appear.
    // Using 5 rather than 0 ties this to the length of the range, not to a maximum of zero.
    const QImage image = paint(style, barOption(Qt::Vertical, 5, 5, QSize(20, 200)));
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
    }
}

void tst_ScrollStyle::sliderBand_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("colour");
    QTest::newRow("vertical idle") << Qt::Vertical << false << "#e8e8e8";
    QTest::newRow("vertical dragged") << Qt::Vertical << true << "#86b2e4";
    QTest::newRow("horizontal idle") << Qt::Horizontal << false << "#e8e8e8";
    QTest::newRow("horizontal hovered") << Qt::Horizontal << true << "#86b2e4";
}

void tst_ScrollStyle::sliderBand()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, active);
    QFETCH(QString, colour);
    RVNScrollStyle style;
    const bool vertical = orientation == Qt::Vertical;
    QStyleOptionSlider option = barOption(orientation, 0, 100, vertical ? QSize(24, 300) : QSize(300, 24));
    // The dragged and hovered rows reach the style the same way, through activeSubControls; the
    // state flags stay as barOption() left them.
    if (active)
        option.activeSubControls = QStyle::SC_ScrollBarSlider;
    const QImage image = paint(style, option);
    const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, nullptr);
    const QPoint mid = slider.center();
    // Vertical: 15 pixels wide from 4 pixels in; horizontal: 15 high from 3 pixels down.
    const int first = vertical ? 4 : 3;
    auto at
        = [&](int across) { return vertical ? image.pixelColor(across, mid.y()) : image.pixelColor(mid.x(), across); };
    // The samples lie just inside and just outside the band. On a vertical bar the band covers x 4
    // to 18, so 5 and 17 must have the slider's colour while 2 and 21 must be track. The bar is 24
    // pixels across, which keeps 21 inside the image.
    QCOMPARE(at(first + 1).name(), colour);
    QCOMPARE(at(first + 13).name(), colour);
    QCOMPARE(at(first - 2).name(), QStringLiteral("#ffffff")); // the white track
    QCOMPARE(at(first + 17).name(), QStringLiteral("#ffffff"));
}

void tst_ScrollStyle::otherMetricsPassThrough()
{
    RVNScrollStyle style;
    QCOMPARE(style.pixelMetric(QStyle::PM_ScrollBarExtent), style.baseStyle()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void tst_ScrollStyle::arrows_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("hoverArrows");
    QTest::addColumn<bool>("drawn");
    // With the mouse away the expected result follows the orientation: the vertical bar shows its
    // arrow, the horizontal one does not, even with hoverArrows set. With the mouse over,
    // hoverArrows decides for both.
    QTest::newRow("vertical, mouse away") << Qt::Vertical << false << false << true;
    QTest::newRow("vertical, mouse over") << Qt::Vertical << true << false << false;
    QTest::newRow("vertical, mouse over, hover arrows") << Qt::Vertical << true << true << true;
    QTest::newRow("horizontal, mouse away") << Qt::Horizontal << false << true << false;
    QTest::newRow("horizontal, mouse over") << Qt::Horizontal << true << false << false;
    QTest::newRow("horizontal, mouse over, hover arrows") << Qt::Horizontal << true << true << true;
}

void tst_ScrollStyle::arrows()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, hovered);
    QFETCH(bool, hoverArrows);
    QFETCH(bool, drawn);
    RVNScrollStyle style;
    style.hoverArrows = hoverArrows;
    const bool vertical = orientation == Qt::Vertical;
    QStyleOptionSlider option = barOption(orientation, 0, 100, vertical ? QSize(24, 300) : QSize(300, 24));
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    const QImage image = paint(style, option);
    const QRect subLine = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, nullptr);
    // Anything other than the white track and the slider (whose extension reaches into the
    // button) is the arrow image.
    bool arrowPixels = false;
    for (int y = subLine.top(); y <= subLine.bottom(); ++y) {
        for (int x = subLine.left(); x <= subLine.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // name() leaves out the alpha, so an unpainted pixel reads as #000000; the alpha test
            // below keeps it from counting as an arrow.
            const QString name = c.name();
            arrowPixels = arrowPixels
                || (c.alpha() > 0 && name != QLatin1String("#ffffff") && name != QLatin1String("#e8e8e8"));
        }
    }
    QCOMPARE(arrowPixels, drawn);
}

QTEST_MAIN(tst_ScrollStyle)
#include "tst_scrollstyle.moc"
