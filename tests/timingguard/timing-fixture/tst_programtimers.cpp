// The fixed waits for a program's own timer that scripts/check-test-timing refuses whatever a row
// of README.md says (check-fixture.pl); read, never compiled.
#include "Widget.h"

#include <QtTest>

void waitsForTheProgram()
{
    // A fixed wait for a program's own timer, whatever a row says: a starved process returns
    // from it without having run the timer.
    QTest::qWait(Widget::kClickInterval + 200); // listed
    QTest::qWait(QApplication::doubleClickInterval() + 100); // listed
    // A fixed wait that a row calls a lower bound.
    QTest::qWait(2); // listed
    // As long as an interval the program arms, whatever a row says: the number it arms, the
    // constant it arms it with, or a local constant or variable holding either.
    QTest::qWait(250); // listed
    QThread::msleep(700); // listed
    QTimer::singleShot(900, &box, &QDialog::reject); // listed
    QTest::qWait(Widget::SaveDelayMs); // listed
    const int blink = 250;
    QTest::qWait(blink + 50); // listed
    int pause = 100;
    pause = widget.saveTimer()->interval();
    QTest::qWait(pause); // listed
    // A timer of the test's own armed as long as one of the program's.
    QTimer closeLater;
    closeLater.setSingleShot(true);
    closeLater.start(Widget::kClickInterval); // listed
    // Right after any timer is started, whatever a row says: one of a list, one found by name.
    const QList<QTimer *> timers = widget.findChildren<QTimer *>();
    timers.first()->start();
    QTest::qWait(310); // listed
    QTimer *blinker = widget.findChild<QTimer *>(QStringLiteral("blink"));
    blinker->start();
    QThread::msleep(40); // listed
    // 16. Events run for up to a time: a fixed wait, then a look; refused like any fixed wait
    // when as long as a program's timer, or called a lower bound.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100); // listed
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50); // listed
    loop.processEvents(QEventLoop::AllEvents, 30); // listed
    QCoreApplication::processEvents(QEventLoop::AllEvents, Widget::kClickInterval); // listed
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2); // listed
}
