/*
 * Checks how mouse events on the combo box's line edit open and close its list. Each event is sent
 * directly to the edit, then the list's visibility is polled, so an opening or closing that comes
 * later still counts. A row's presses act on one combo box, each starting from the state the last
 * one left.
 */
#include "YDKCustomComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QtTest>

class tst_CustomComboBox : public QObject
{
    Q_OBJECT
private slots:
    void pressesToggleList_data();
    void pressesToggleList();
    void doubleClickOpens();
};

void tst_CustomComboBox::pressesToggleList_data()
{
    QTest::addColumn<bool>("showFirst");
    QTest::addColumn<QList<bool>>("openAfterPress");
    // As built, the first press leaves the list closed and the second opens it. After setIsShow
    // the first press already opens it.
    QTest::newRow("as built") << false << QList<bool>({false, true, false, true});
    QTest::newRow("after setIsShow") << true << QList<bool>({true, false, true});
}

void tst_CustomComboBox::pressesToggleList()
{
    QFETCH(bool, showFirst);
    QFETCH(QList<bool>, openAfterPress);
    QWidget window;
    auto *combo = new YDKCustomComboBox(&window);
    combo->addItems({QStringLiteral("柱"), QStringLiteral("梁"), QStringLiteral("板")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    QVERIFY(!combo->lineEdit()->isEnabled());
    QVERIFY(combo->readOnly());
    if (showFirst)
        combo->setIsShow();
    for (bool open : openAfterPress) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The edit is disabled and would ignore the press itself, so the list must react all the
        // same.
        QCoreApplication::sendEvent(combo->lineEdit(), &press);
        QTRY_COMPARE_WITH_TIMEOUT(combo->view()->isVisible(), open, 10000);
    }
}

void tst_CustomComboBox::doubleClickOpens()
{
    QWidget window;
    auto *combo = new YDKCustomComboBox(&window);
    combo->addItem(QStringLiteral("柱"));
    window.show();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->lineEdit(), &twice);
    // Unlike a first single press, a double click opens a newly built box at once.
    QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), 10000);
    // The next press closes it again.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->lineEdit(), &press);
    QTRY_VERIFY_WITH_TIMEOUT(!combo->view()->isVisible(), 10000);
}

QTEST_MAIN(tst_CustomComboBox)
#include "tst_customcombobox.moc"
