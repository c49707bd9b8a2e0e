#include "YDKProgressDialog.h"

#include <QApplication>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class tst_ProgressDialog : public QObject
{
    Q_OBJECT
private slots:
    void startReturnsAtOnceAndBlocksInput();
    void stopWithoutStart();
    void frameAndPlacement();
};

void tst_ProgressDialog::startReturnsAtOnceAndBlocksInput()
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("新建"), &window);
    QSignalSpy clicks(button, &QPushButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

    auto *dialog = new YDKProgressDialog(&window);
    // No nested loop: start returns while the dialog shows, and the job runs now (a nested loop
    // would return only when the dialog stops, which nothing here asks for).
    emit dialog->start();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QCOMPARE(dialog->movie()->state(), QMovie::Running);

    // While it shows, the other window gets no mouse input (clicks go through the window system).
    const QPoint onButton = button->geometry().center();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    QCOMPARE(clicks.count(), 0);

    emit dialog->stop();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->movie()->state(), QMovie::NotRunning);
    QCOMPARE(dialog->parentWidget(), &window); // hidden, not deleted
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    QCOMPARE(clicks.count(), 1);
}

void tst_ProgressDialog::stopWithoutStart()
{
    YDKProgressDialog dialog(nullptr);
    emit dialog.stop();
    QVERIFY(!dialog.isVisible());
}

void tst_ProgressDialog::frameAndPlacement()
{
    YDKProgressDialog dialog(nullptr);
    QCOMPARE(dialog.size(), QSize(410, 210));
    QCOMPARE(dialog.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(dialog.movie()->isValid());
    QCOMPARE(dialog.movie()->frameRect().size(), QSize(410, 210));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QCOMPARE(dialog.pos(), QPoint((desktop.width() - 410) / 2, (desktop.height() - 210) / 2));
}

QTEST_MAIN(tst_ProgressDialog)
#include "tst_progressdialog.moc"
