/*
 * Checks the waiting box laid over a parent widget: it fills the parent while shown, takes the
 * place of siblings under the mouse, steps through its animation frames, and can be shown and
 * hidden by emitting its own signals. Each test builds its own parent and box, and shows the
 * parent first because a child is not visible until its parent is.
 */
#include "YDKCustomWaitingBox.h"

#include <QAbstractEventDispatcher>
#include <QPushButton>
#include <QTimerEvent>
#include <QtTest>

class tst_WaitingBox : public QObject
{
    Q_OBJECT
private slots:
    void coversParentOnResize();
    void blocksClicksToSiblings();
    void framesTurn();
    void signalsShowAndHide();
};

void tst_WaitingBox::coversParentOnResize()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *box = new YDKCustomWaitingBox(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, 10000));
    QVERIFY(!box->isVisible());

    box->show();
    QCOMPARE(box->geometry(), QRect(0, 0, 400, 300));
    parent.resize(640, 480);
    QCOMPARE(box->geometry(), QRect(0, 0, 640, 480));
    QCOMPARE(parent.size(), QSize(640, 480)); // the parent handles its own resize too

    box->hide();
    // A resize missed while hidden has to be caught up by show(), which is why the size is checked
    // again after it.
    parent.resize(500, 200);
    QCOMPARE(box->size(), QSize(640, 480)); // no longer following while hidden
    box->show();
    QCOMPARE(box->geometry(), QRect(0, 0, 500, 200));
}

void tst_WaitingBox::blocksClicksToSiblings()
{
    QWidget parent;
    parent.resize(300, 200);
    auto *button = new QPushButton(QStringLiteral("保存"), &parent);
    button->setGeometry(100, 80, 100, 30);
    QSignalSpy clicks(button, &QPushButton::clicked);
    auto *box = new YDKCustomWaitingBox(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, 10000));

    box->show();
    // The point (150, 95) lies in the middle of the button, and childAt() returns the topmost
    // visible child there, so the box must be stacked above its sibling.
    QCOMPARE(parent.childAt(150, 95), box);
    box->hide();
    QCOMPARE(parent.childAt(150, 95), button);
}

void tst_WaitingBox::framesTurn()
{
    QWidget parent;
    parent.resize(100, 100);
    auto *box = new YDKCustomWaitingBox(&parent);
    parent.show();
    box->show();
    QCOMPARE(box->frame(), 0);
    // Ticks are delivered by hand, so a loaded machine that coalesces timer events cannot make
    // the sequence look as if frames were skipped.
    const QList<QAbstractEventDispatcher::TimerInfo> timers
        = QAbstractEventDispatcher::instance()->registeredTimers(box);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().interval, 60);
    QList<int> seen;
    for (int i = 0; i < 13; ++i) {
        // Carries the id of the box's own registered timer, so a handler that compares ids accepts
        // it; sendEvent() returns after the tick is handled.
        QTimerEvent tick(timers.first().timerId);
        QCoreApplication::sendEvent(box, &tick);
        seen << box->frame();
    }
    // Frames shown run 1 … 11 and wrap to 1; frame 0 shows only before the first tick.
    QCOMPARE(seen.mid(0, 12), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}));
}

void tst_WaitingBox::signalsShowAndHide()
{
    QWidget parent;
    parent.resize(100, 100);
    auto *box = new YDKCustomWaitingBox(&parent);
    parent.show();
    emit box->start();
    QVERIFY(box->isVisible());
    emit box->end();
    QVERIFY(!box->isVisible());
}

QTEST_MAIN(tst_WaitingBox)
#include "tst_waitingbox.moc"
