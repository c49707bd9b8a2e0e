/*
 * Checks the room RVNShadow makes for a shadow around a combo box's pop-up: margins are there
 * while it is shown and gone once it hides, so repeated showing must not change its size. A second
 * test shows and hides a plain widget without a true hasShadow property, whose size must stay put.
 */
#include "RVNShadow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLayout>
#include <QtTest>

class tst_Shadow : public QObject
{
    Q_OBJECT
private slots:
    void popupGrowsAroundList();
    void widgetWithoutPropertyUnchanged();
};

void tst_Shadow::popupGrowsAroundList()
{
    QWidget window;
    window.resize(400, 400);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(100, 50, 200, 25);
    for (int i = 0; i < 5; ++i)
        combo->addItem(QStringLiteral("第%1层").arg(i + 1));
    auto *shadow = new RVNShadow(combo);
    QCOMPARE(shadow->parent(), combo);
    shadow->attach();
    QVERIFY(!RVNShadow::systemShadowPending());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

    QWidget *popup = combo->view()->parentWidget();
    QVERIFY(popup->property("hasShadow").toBool());
    QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));

    combo->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 10000);
    const QSize shown = popup->size();
    QCOMPARE(popup->layout()->contentsMargins(), QMargins(8, 0, 8, 8));
    // The pop-up starts 8 pixels left of the combo box and its left margin is 8, so the list
    // itself lines up with the box.
    QCOMPARE(popup->geometry().left(), combo->mapToGlobal(QPoint(0, 0)).x() - 8);
    combo->hidePopup();
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 10000);
    // Hiding gives back what the margins took: 8 + 8 across and 0 + 8 down. Without that, the
    // second showing below would come out 16 pixels wider.
    QCOMPARE(popup->size(), shown - QSize(16, 8));
    QCOMPARE(popup->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

    // A second round trip balances the same way.
    combo->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 10000);
    QCOMPARE(popup->size().width() - 16, shown.width() - 16);
    combo->hidePopup();
}

void tst_Shadow::widgetWithoutPropertyUnchanged()
{
    QWidget widget;
    widget.resize(120, 80);
    auto *shadow = new RVNShadow(&widget);
    shadow->attach();
    widget.show();
    widget.hide();
    QCOMPARE(widget.size(), QSize(120, 80));
    widget.setProperty("hasShadow", false);
    widget.show();
    QCOMPARE(widget.size(), QSize(120, 80));
}

QTEST_MAIN(tst_Shadow)
#include "tst_shadow.moc"
