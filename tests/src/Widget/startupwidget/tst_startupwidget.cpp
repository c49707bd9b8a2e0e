// The start page's carousel: automatic advance, a direct choice by dot, one chosen dot.
#include "YDKStartupWidget.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Counts the dots whose style sheet names the chosen image. The tests want 1 after a change: a dot
// left marked when another is chosen would give 2.
int chosenDots(const YDKStartupWidget &page)
{
    int n = 0;
    for (QPushButton *dot : page.dotButtons())
        n += dot->styleSheet().contains(QStringLiteral("startupwidget/选中.png")) ? 1 : 0;
    return n;
}

// Pictures count from 1 and the dots' list from 0, so picture 3 is looked up at index 2. The whole
// style sheet is compared, so a changed size or border fails here too.
bool dotChosen(const YDKStartupWidget &page, int picture)
{
    return page.dotButtons().at(picture - 1)->styleSheet()
        == QStringLiteral("QPushButton{border: 0px;width:16;height:16;border-image: "
                          "url(:/res/Images/startupwidget/选中.png)}");
}

} // namespace

class tst_StartupWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsAtFirstPicture();
    void advances_data();
    void advances();
    void dotChoice();
};

void tst_StartupWidget::startsAtFirstPicture()
{
    YDKStartupWidget page;
    QVERIFY(!page.parentWidget());
    QCOMPARE(page.currentPicture(), 1);
    QCOMPARE(page.dotButtons().size(), 4);
    QVERIFY(dotChosen(page, 1));
    QCOMPARE(chosenDots(page), 1);
    QVERIFY(page.switchTimer()->isActive());
    QCOMPARE(page.switchTimer()->interval(), 15000);
    // The picture is decoded when the page is painted, and then the one chosen last.
    const QLabel *label = page.findChild<QLabel *>();
    QVERIFY(label && label->pixmap(Qt::ReturnByValue).isNull());
    // Moves on to picture 2 while the page is still hidden, so the first paint has to show 2 and
    // not the starting picture.
    page.autoSwitchImg();
    QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(!label->pixmap(Qt::ReturnByValue).isNull(), 10000);
    // Both images are brought to one format because QImage's comparison also fails on differing
    // formats, even where the pixels look alike.
    const QImage second
        = QImage(QStringLiteral(":/res/Images/startupwidget/2.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32), second);
    // No events are processed between this click and the check, so on a shown page the label must
    // change within the click itself.
    page.dotButtons().at(0)->click();
    QVERIFY(label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32) != second);
}

void tst_StartupWidget::advances_data()
{
    QTest::addColumn<int>("timeouts");
    QTest::addColumn<int>("picture");
    QTest::newRow("one") << 1 << 2;
    QTest::newRow("three") << 3 << 4;
    // From picture 1, n steps over four pictures end at n % 4 + 1: 4 gives 1, 9 gives 2.
    QTest::newRow("four: back to the first") << 4 << 1;
    QTest::newRow("nine") << 9 << 2;
}

void tst_StartupWidget::advances()
{
    QFETCH(int, timeouts);
    QFETCH(int, picture);
    YDKStartupWidget page;
    for (int i = 0; i < timeouts; ++i) {
        page.autoSwitchImg();
        QCOMPARE(chosenDots(page), 1);
    }
    QCOMPARE(page.currentPicture(), picture);
    QVERIFY(dotChosen(page, picture));
}

void tst_StartupWidget::dotChoice()
{
    YDKStartupWidget page;
    page.dotButtons().at(2)->click();
    QCOMPARE(page.currentPicture(), 3);
    QVERIFY(dotChosen(page, 3));
    QCOMPARE(chosenDots(page), 1);
    // The advance must go on from the picture the click chose, 3 to 4; counting from the start
    // would give 2.
    page.autoSwitchImg();
    QCOMPARE(page.currentPicture(), 4);
    QVERIFY(dotChosen(page, 4));
    QCOMPARE(chosenDots(page), 1);
}

QTEST_MAIN(tst_StartupWidget)
#include "tst_startupwidget.moc"
