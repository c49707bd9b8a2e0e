/*
 * Checks the frameless dialog frame from the outside: which band of it a point hits, its title
 * bar, its size and margins, and where it appears over an opener. Each _data() function fills a
 * table, and Qt Test runs the slot of the same name once per row, with QFETCH reading the row's
 * values by column name. Cases that depend on real window geometry show the dialog first, and
 * several wait for it to be exposed before they measure it or send it events. Dialogs are local to
 * their test, so the mouse cursor, which the drag test moves, is the one thing left changed
 * afterwards.
 */
#include "YDKDialog.h"
#include "YDKTitleWidget.h"
#include "YDKWidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using Hit = YDKShadowDialog::HitTest;
// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so the enum has to be
// declared to it before a column of Hit can exist. The macro must stand at global scope.
Q_DECLARE_METATYPE(YDKShadowDialog::HitTest)

class tst_DialogFrame : public QObject
{
    Q_OBJECT
private slots:
    void hitTestBands_data();
    void hitTestBands();
    void hitTestOverChildren();
    void titleWithTwoBlanks();
    void dialogHeight_data();
    void dialogHeight();
    void closeButtonRejects();
    void contentClosesFrame();
    void maximiseAndRestore();
    void fullSizePaintsWithoutShadow();
    void contentStyleSheet();
    void dragStopsAboveScreenBottom();
    void shownOverItsOpener_data();
    void shownOverItsOpener();
    void shownAgainAtItsContentsSize_data();
    void shownAgainAtItsContentsSize();
};

void tst_DialogFrame::hitTestBands_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<Hit>("hit");
    // A 300 x 200 frame with 5-pixel borders.
    QTest::newRow("column 0 is caption") << QPoint(0, 100) << false << Hit::HitCaption;
    // With a border of 5 the left band is x 1 to 4. On the right, 300 - 5 = 295 still counts as
    // caption and 296 to 299 hit, so each band is four pixels wide.
    QTest::newRow("x 1 left") << QPoint(1, 100) << false << Hit::HitLeft;
    QTest::newRow("x 4 left") << QPoint(4, 100) << false << Hit::HitLeft;
    QTest::newRow("x 5 caption") << QPoint(5, 100) << false << Hit::HitCaption;
    QTest::newRow("x w-5 caption") << QPoint(295, 100) << false << Hit::HitCaption;
    QTest::newRow("x w-4 right") << QPoint(296, 100) << false << Hit::HitRight;
    QTest::newRow("x w-1 right") << QPoint(299, 100) << false << Hit::HitRight;
    QTest::newRow("row 0 is caption") << QPoint(100, 0) << false << Hit::HitCaption;
    QTest::newRow("y 1 top") << QPoint(100, 1) << false << Hit::HitTop;
    QTest::newRow("y 4 top") << QPoint(100, 4) << false << Hit::HitTop;
    // The vertical bands follow the same arithmetic with height 200: 196 to 199 is the bottom
    // band.
    QTest::newRow("y h-4 bottom") << QPoint(100, 196) << false << Hit::HitBottom;
    QTest::newRow("y h-1 bottom") << QPoint(100, 199) << false << Hit::HitBottom;
    // A corner needs both coordinates inside their bands: (2, 2) is in the left and the top band
    // at once.
    QTest::newRow("top left") << QPoint(2, 2) << false << Hit::HitTopLeft;
    QTest::newRow("top right") << QPoint(297, 3) << false << Hit::HitTopRight;
    QTest::newRow("bottom left") << QPoint(1, 199) << false << Hit::HitBottomLeft;
    QTest::newRow("bottom right") << QPoint(299, 199) << false << Hit::HitBottomRight;
    // x 0 lies outside the left band, which starts at 1, so only the top band matches and no
    // corner is reported.
    QTest::newRow("corner at x 0 is only top") << QPoint(0, 2) << false << Hit::HitTop;
    QTest::newRow("middle") << QPoint(150, 100) << false << Hit::HitCaption;
    // The same point in a frame that is not maximised would be in the top left corner, so this row
    // shows that the flag switches the borders off.
    QTest::newRow("maximised edge is caption") << QPoint(1, 1) << true << Hit::HitCaption;
}

void tst_DialogFrame::hitTestBands()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, maximised);
    QFETCH(Hit, hit);
    QCOMPARE(YDKShadowDialog::hitTest(pos, QSize(300, 200), 5, false, maximised), hit);
    // The fourth argument overrides the rest: with it true every row has to give HitNone, the
    // border and the maximised rows included.
    QCOMPARE(YDKShadowDialog::hitTest(pos, QSize(300, 200), 5, true, maximised), Hit::HitNone);
}

void tst_DialogFrame::hitTestOverChildren()
{
    YDKDialog dialog(true);
    dialog.resize(400, 300);
    dialog.setTitle(QStringLiteral("部位设置"));
    auto *content = new QWidget;
    dialog.setContentWidget(content);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));

    YDKTitleWidget *title = dialog.titleWidget();
    // hitTest() takes positions in the dialog's own coordinates, so a child's centre has to be
    // mapped up to the dialog first.
    const QPoint onLabel = title->titleLabel()->mapTo(&dialog, title->titleLabel()->rect().center());
    QCOMPARE(dialog.hitTest(onLabel), Hit::HitNone);
    const QPoint onContent = content->mapTo(&dialog, content->rect().center());
    QCOMPARE(dialog.hitTest(onContent), Hit::HitNone);
    // The shadow band outside the layout belongs to the frame.
    QCOMPARE(dialog.hitTest(QPoint(2, 150)), Hit::HitLeft);
    // The dialog is 400 x 300, so y 298 falls in the bottom band of 296 to 299, while x 200 is far
    // from both sides.
    QCOMPARE(dialog.hitTest(QPoint(200, 298)), Hit::HitBottom);
}

void tst_DialogFrame::titleWithTwoBlanks()
{
    YDKDialog dialog(true);
    QString title = QStringLiteral("部位设置");
    dialog.setTitle(title);
    // The caller's own variable is compared here, not the label: setTitle() changes the string it
    // is handed, so code that uses its title again afterwards sees the two blanks too.
    QCOMPARE(title, QStringLiteral("  部位设置"));
    QCOMPARE(dialog.titleWidget()->titleLabel()->text(), QStringLiteral("  部位设置"));
    // The dialog is never shown, so isVisible() would be false for each of these children.
    // isHidden() tells apart the ones that were hidden explicitly.
    QVERIFY(!dialog.titleWidget()->titleLabel()->isHidden());
    QVERIFY(dialog.titleWidget()->button(0)->isHidden());
    QVERIFY(dialog.titleWidget()->button(1)->isHidden());
    QVERIFY(!dialog.titleWidget()->button(2)->isHidden());
    QCOMPARE(dialog.titleWidget()->button(2)->size(), QSize(34, 30));
    QCOMPARE(dialog.titleWidget()->button(2)->toolTip(), QStringLiteral("关闭"));
    // The mask keeps just the two flags of interest, so other window flags may change without
    // breaking the test.
    QCOMPARE(dialog.windowFlags() & (Qt::Window | Qt::FramelessWindowHint), Qt::Window | Qt::FramelessWindowHint);
}

void tst_DialogFrame::dialogHeight_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("height");
    // From a start height of 300 and a step of 40: 300 - 40 = 260, and 300 + 40 = 340 for the
    // other two rows.
    QTest::newRow("shrink") << -1 << 260;
    QTest::newRow("grow") << 1 << 340;
    QTest::newRow("any other direction grows") << 0 << 340;
}

void tst_DialogFrame::dialogHeight()
{
    QFETCH(int, direction);
    QFETCH(int, height);
    YDKDialog dialog(true);
    // A fixed height sets the minimum and the maximum both to 300. The update has to move both
    // limits, or the old one would hold the dialog at its former height; the checks below
    // therefore read all three values.
    dialog.setFixedHeight(300);
    dialog.updateDialogHeight(40, direction);
    QCOMPARE(dialog.height(), height);
    QCOMPARE(dialog.minimumHeight(), height);
    QCOMPARE(dialog.maximumHeight(), height);
}

void tst_DialogFrame::closeButtonRejects()
{
    YDKDialog dialog(true);
    dialog.resize(300, 200);
    // The click is queued before exec() blocks and runs inside its event loop. Clicked directly
    // here, the button would act before there was a run to end.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.titleWidget()->button(2)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void tst_DialogFrame::contentClosesFrame()
{
    // The opener's pattern: the content's closeWidget() closes the frame.
    QWidget opener;
    YDKDialog dialog(true);
    dialog.setParent(&opener);
    // setParent() with one argument drops the window-type flags, which would make the dialog a
    // plain child inside the opener. Qt::Tool contains Qt::Window, so adding it makes the dialog a
    // top-level window again, as isWindow() checks below.
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    auto *content = new YDKWidget;
    dialog.setContentWidget(content);
    // The content does not sit directly in the dialog: two widgets lie between them, so code that
    // climbs from a content widget to its frame takes three steps.
    QCOMPARE(content->parentWidget()->parentWidget()->parentWidget(), &dialog);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isWindow());
    dialog.close();
    QVERIFY(!dialog.isVisible());
    // Closing a visible QDialog goes through reject(), which emits finished(); the count shows
    // that it is emitted once, not twice.
    QCOMPARE(finished.count(), 1);
}

void tst_DialogFrame::maximiseAndRestore()
{
    YDKDialog dialog(true);
    dialog.setGeometry(50, 60, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    // Read back after exposure instead of reusing the numbers above, since a window manager may
    // have placed the window elsewhere.
    const QRect normal = dialog.geometry();
    dialog.showMaximize();
    QCOMPARE(dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(dialog.titleWidget()->button(1)->toolTip(), QStringLiteral("还原"));
    QVERIFY(dialog.titleWidget()->button(1)->styleSheet().contains(QLatin1String("restoreNormal")));
    // The same call toggles: the first one fills the available area, this one returns to the
    // geometry held before. The button's tool tip names what the next press would do.
    dialog.showMaximize();
    QCOMPARE(dialog.geometry(), normal);
    QCOMPARE(dialog.titleWidget()->button(1)->toolTip(), QStringLiteral("最大化"));
}

void tst_DialogFrame::fullSizePaintsWithoutShadow()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    YDKDialog dialog(true);
    dialog.resize(300, 200);
    // grab() renders the dialog without showing it and brings layout and painting up to date,
    // which is why the margins are read after it.
    const QImage normal = dialog.grab().toImage();
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(5, 3, 5, 5));
    // The body colour fills the inside, the title band is blue.
    QCOMPARE(normal.pixelColor(150, 150), QColor(0xf1, 0xf5, 0xf8));
    // y 10 lies below the top margin of 3 and inside the title band; the body sample at y 150 lies
    // well below it.
    QCOMPARE(normal.pixelColor(150, 10), QColor(0x4c, 0x74, 0xa2));

    // Only the size is set and showMaximize() is not called: being as large as the available area
    // is enough to take the margins away.
    dialog.resize(available.size());
    dialog.grab();
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

void tst_DialogFrame::contentStyleSheet()
{
    YDKWidget widget;
    // The selectors match by object name, so renaming a widget called pushButton or speTable loses
    // its styling without any error.
    QVERIFY(widget.styleSheet().contains(QLatin1String("QPushButton#pushButton")));
    QVERIFY(widget.styleSheet().contains(QLatin1String("QTableView#speTable")));
}

void tst_DialogFrame::dragStopsAboveScreenBottom()
{
    const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
    YDKDialog dialog(true);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    YDKTitleWidget *title = dialog.titleWidget();
    const QPoint press(40, 10);
    // The events are built by hand and sent straight to the title widget, so the drag does not
    // depend on the window system delivering a real press.
    QMouseEvent down(
        QEvent::MouseButtonPress, press, title->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &down);

    auto moveTo = [&](const QPoint &global) {
        // The real cursor moves along with the event, so the two positions agree whichever of them
        // the drag code reads.
        QCursor::setPos(global);
        QMouseEvent move(
            QEvent::MouseMove, title->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(title, &move);
    };
    moveTo(QPoint(300, 250));
    // The dialog's corner follows the cursor less the press position: (300, 250) - (40, 10) =
    // (260, 240).
    QCOMPARE(dialog.pos(), QPoint(300 - 40, 250 - 10));

    moveTo(QPoint(300, available + 40));
    // The target is 40 pixels past the available height, yet the dialog stops as if the cursor
    // were at that height, and the cursor is put back on the last row. With an available height of
    // 800, the dialog ends at y 790 and the cursor at 799.
    QCOMPARE(dialog.pos(), QPoint(300 - 40, available - 10));
    QCOMPARE(QCursor::pos().y(), available - 1);

    QMouseEvent up(
        QEvent::MouseButtonRelease, press, title->mapToGlobal(press), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &up);
    const QPoint before = dialog.pos();
    // moveTo() still reports the left button as held, so it is the release seen before that must
    // end the drag.
    moveTo(QPoint(500, 300));
    QCOMPARE(dialog.pos(), before); // released: no more dragging
}

void tst_DialogFrame::shownOverItsOpener_data()
{
    // Where the opener's window lies on the screen; a dialog centred over one half off the screen
    // would be too, and is kept at the screen's corner instead.
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<bool>("kept");
    QTest::newRow("in the middle") << QRect(100, 50, 600, 500) << false;
    // This opener's centre is near (-150, -50) from the screen's corner, so a dialog centred on it
    // would start above and to the left of the screen.
    QTest::newRow("half off the screen's corner") << QRect(-500, -300, 700, 500) << true;
}

// A frameless window has no frame of the window manager's to leave room for: it shows with its
// centre on its opener's, whether the opener's own frame is known yet or not (here it never is).
void tst_DialogFrame::shownOverItsOpener()
{
    QFETCH(QRect, opener);
    QFETCH(bool, kept);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(opener.translated(screen.topLeft()));
    window.show();
    YDKDialog dialog(true);
    // The form of setParent() with flags keeps the dialog a window in one step; the flags are read
    // before the call changes them.
    dialog.setParent(&window, dialog.windowFlags() | Qt::Tool);
    auto *content = new YDKWidget;
    content->setFixedSize(400, 300);
    dialog.setContentWidget(content);
    dialog.show();
    // Read right after show() with no waiting, so the position has to be settled by show() itself.
    const QRect shown = dialog.geometry();
    const QString where
        = QStringLiteral("shown at (%1,%2) %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
    // A distance of 1 is allowed in the centred case because QRect::center() rounds to whole
    // pixels.
    if (kept)
        QVERIFY2(shown.topLeft() == screen.topLeft(), qPrintable(where));
    else
        QVERIFY2((shown.center() - window.geometry().center()).manhattanLength() <= 1, qPrintable(where));
}

void tst_DialogFrame::shownAgainAtItsContentsSize_data()
{
    QTest::addColumn<bool>("whileShown");
    QTest::newRow("content shrank while the dialog showed") << true;
    QTest::newRow("content shrank while the dialog was closed") << false;
}

// Shown again after its content shrank, a dialog the program gave no size shows at its content's
// new size, as it did the first time, and over its opener again.
void tst_DialogFrame::shownAgainAtItsContentsSize()
{
    QFETCH(bool, whileShown);
    QWidget opener;
    opener.setGeometry(
        QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(50, 40), QSize(700, 500)));
    opener.show();
    YDKDialog dialog(true);
    dialog.setParent(&opener, dialog.windowFlags() | Qt::Tool);
    auto *content = new YDKWidget;
    content->setFixedSize(400, 300);
    dialog.setContentWidget(content);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    const QSize first = dialog.size();
    QCOMPARE(first, dialog.sizeHint());
    // The content goes from 400 x 300 to 200 x 100. What the frame adds around it stays the same,
    // so the whole dialog must lose exactly 200 in each direction.
    const QSize shrunk = first - QSize(200, 200);

    // A layout learns of a changed child through a posted event, so the size hint is polled until
    // it arrives instead of being read at once.
    if (whileShown) {
        content->setFixedSize(200, 100);
        // The frame keeps its size while it shows; its layout learns the smaller content.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.sizeHint(), shrunk, 10000);
        QCOMPARE(dialog.size(), first);
    }
    QTest::mouseClick(dialog.titleWidget()->button(2), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Here the content changes while nothing is on screen, so the next show() must work from the
    // new size and not from the one kept at closing.
    if (!whileShown)
        content->setFixedSize(200, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    QCOMPARE(dialog.size(), shrunk);
    QVERIFY((dialog.geometry().center() - opener.geometry().center()).manhattanLength() <= 1);
}

QTEST_MAIN(tst_DialogFrame)
#include "tst_dialogframe.moc"
