/*
 * Checks where a popup goes relative to its control and the usable screen area. The table feeds
 * plain rectangles to the placement function, so screens of any layout can be tried without having
 * them. The last case places a real popup next to a control near the corner of the primary screen.
 * Both use the same helper to decide whether popup and control touch.
 */
#include "RVNPopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace {

// The pop-up touches its control: its top row right under the control's bottom row, or its
// bottom row right above the control's top row, with the columns overlapping.
bool besideControl(const QRect &popup, const QRect &control)
{
    // QRect::bottom() is the last row inside the rectangle, so touching means a difference of 1. A
    // control at y 300 with height 24 ends at row 323, and the popup starts at 324.
    const bool below = popup.top() == control.bottom() + 1;
    const bool above = popup.bottom() == control.top() - 1;
    const bool columns = popup.left() <= control.right() && popup.right() >= control.left();
    return (below || above) && columns;
}

} // namespace

class tst_PopupPlacement : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void movesBesideTheControlOnItsScreen();
};

void tst_PopupPlacement::place_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("beside");

    const QRect screen(0, 0, 1600, 1000);
    const QSize calendar(259, 266);
    QTest::newRow("middle: below, left edges aligned")
        << calendar << QRect(400, 300, 120, 24) << screen << QPoint(400, 324) << true;
    // Below, the popup would end at 924 + 266 = 1190, past the screen's 1000 rows. Above, it
    // starts at 900 - 266 = 634.
    QTest::newRow("near the bottom: above")
        << calendar << QRect(400, 900, 120, 24) << screen << QPoint(400, 634) << true;
    QTest::newRow("last row of the screen: above")
        << calendar << QRect(400, 976, 120, 24) << screen << QPoint(400, 710) << true;
    // The left edge is pulled back until the popup fits: 1600 - 259 = 1341. Its columns still
    // overlap those of the control.
    QTest::newRow("near the right edge: moved left, still below")
        << calendar << QRect(1500, 300, 90, 24) << screen << QPoint(1341, 324) << true;
    QTest::newRow("bottom right corner: above and moved left")
        << calendar << QRect(1500, 950, 90, 24) << screen << QPoint(1341, 684) << true;
    QTest::newRow("left of the screen: kept inside")
        << calendar << QRect(-40, 300, 90, 24) << screen << QPoint(0, 324) << true;
    QTest::newRow("panel at the top: below the control, under the panel")
        << calendar << QRect(10, 30, 120, 24) << QRect(0, 30, 1600, 970) << QPoint(10, 54) << true;
    QTest::newRow("second screen to the right")
        << calendar << QRect(3100, 900, 120, 24) << QRect(1600, 0, 1600, 1000) << QPoint(2941, 634) << true;
    // Screens can have negative coordinates. This one ends at row -1, and -76 + 266 would run past
    // it, so the popup goes to -100 - 266 = -366.
    QTest::newRow("second screen above, bottom edge")
        << calendar << QRect(700, -100, 120, 24) << QRect(0, -1000, 1600, 1000) << QPoint(700, -366) << true;
    QTest::newRow("list as wide as the control")
        << QSize(190, 150) << QRect(600, 500, 190, 30) << screen << QPoint(600, 530) << true;
    // No room either way: inside the screen is what counts; it overlaps the control.
    QTest::newRow("taller than the room above and below")
        << QSize(300, 700) << QRect(400, 480, 120, 24) << screen << QPoint(400, 300) << false;
    QTest::newRow("larger than the screen: top-left corner inside")
        << QSize(1700, 1100) << QRect(400, 300, 120, 24) << screen << QPoint(0, 0) << false;
}

void tst_PopupPlacement::place()
{
    QFETCH(QSize, size);
    QFETCH(QRect, control);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QFETCH(bool, beside);

    const QPoint corner = RVNPopupPlacement::place(size, control, available);
    QCOMPARE(corner, expected);
    const QRect popup(corner, size);
    // A popup that fits must lie wholly inside the area. A larger one can't, so only its top-left
    // corner has to.
    if (size.width() <= available.width() && size.height() <= available.height())
        QVERIFY2(available.contains(popup), qPrintable(QStringLiteral("off the screen")));
    else
        QVERIFY(available.contains(popup.topLeft()));
    QCOMPARE(besideControl(popup, control), beside);
}

void tst_PopupPlacement::movesBesideTheControlOnItsScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(300, 80);
    // Puts the control so close to the bottom right corner that a popup of 259 x 266 has to go
    // above it and move left.
    window.move(available.right() - 300, available.bottom() - 80);
    auto *control = new QWidget(&window);
    control->setGeometry(200, 50, 90, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

    QWidget popup(nullptr, Qt::Popup);
    popup.resize(259, 266);
    RVNPopupPlacement::moveBeside(&popup, control);
    // The control's position is read after the window is exposed, so the check still holds if the
    // window manager has moved the window.
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    QCOMPARE(RVNPopupPlacement::globalRect(control), controlRect);
    const QRect popupRect(popup.pos(), popup.size());
    QVERIFY(available.contains(popupRect));
    QVERIFY(besideControl(popupRect, controlRect));
}

QTEST_MAIN(tst_PopupPlacement)
#include "tst_popupplacement.moc"
