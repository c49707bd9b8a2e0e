/*
 * Puts a label through clicks and hovering and counts the signals it emits. Hover events are sent
 * straight to the label, so its handlers have run by the next check. The steps build on each
 * other: the counts add up, and the underline set on entering must be gone at the end.
 */
#include "YDKClickLabel.h"

#include <QtTest>

class tst_ClickLabel : public QObject
{
    Q_OBJECT
private slots:
    void clicksAndHover_data();
    void clicksAndHover();
};

void tst_ClickLabel::clicksAndHover_data()
{
    QTest::addColumn<bool>("underlineOnHover");
    QTest::newRow("plain hover") << false;
    QTest::newRow("underlined hover") << true;
}

void tst_ClickLabel::clicksAndHover()
{
    QFETCH(bool, underlineOnHover);
    YDKClickLabel label;
    label.setText(QStringLiteral("忘记密码"));
    label.underlineOnHover = underlineOnHover;
    label.show();
    QSignalSpy clicked(&label, &YDKClickLabel::clicked);
    QSignalSpy entered(&label, &YDKClickLabel::enterLabel);
    QSignalSpy left(&label, &YDKClickLabel::leaveLabel);

    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    // Checked after both clicks, so the right button must have added nothing.
    QCOMPARE(clicked.count(), 1);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&label, &enter);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(label.font().underline(), underlineOnHover);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);

    // A wheel turn counts as leaving although the mouse stays over the label.
    QWheelEvent wheel(
        QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&label, &wheel);
    QCOMPARE(left.count(), 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    // The leave event counts again although the wheel turn has already signalled one.
    QCOMPARE(left.count(), 2);
    QVERIFY(!label.font().underline());
}

QTEST_MAIN(tst_ClickLabel)
#include "tst_clicklabel.moc"
