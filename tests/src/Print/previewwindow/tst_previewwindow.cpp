// The print preview on a real X server, opened over a main window as the table page opens it:
// a frame of the screen's height holding the preview of a table longer than the frame. What the
// screen shows outside the frame must be the main window, untouched, before and after the pages
// are scrolled.
#include "../PrintFixture.h"

#include "YDKDialog.h"
#include "YDKPaperWidget.h"
#include "YDKPrintPreviewDlg.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace printfixture;

class tst_PreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingDrawnOutsideTheWindow();

private:
    FakeMeasurer m_measurer;
};

void tst_PreviewWindow::initTestCase()
{
    CellControl::registerControl();
    CellTextMeasurer::setCurrent(&m_measurer);
}

void tst_PreviewWindow::nothingDrawnOutsideTheWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: the screen is read back as the user sees it");
    const QColor mainColour(255, 0, 255);
    QWidget main;
    main.setAutoFillBackground(true);
    QPalette palette = main.palette();
    palette.setColor(QPalette::Window, mainColour);
    main.setPalette(palette);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    main.setGeometry(screen);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Three sheets, three papers: far longer than the frame.
    Table table(markedBook(3, 0, {}));
    QVERIFY(table.written());
    YDKDialog frame(false, &main);
    frame.setWindowFlags(frame.windowFlags() | Qt::Tool);
    auto *preview = new YDKPrintPreviewDlg(table.path(), table.cacheFolder(), table.source(), &frame);
    frame.setContentWidget(preview);
    frame.setTitle(QStringLiteral("打印预览"));
    frame.setGeometry(20, 20, 900, main.height() - 40);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    auto outsideDrawn = [&]() -> QString {
        QCoreApplication::processEvents();
        QTest::qWait(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QRect inside = frame.frameGeometry();
        int drawn = 0;
        QRect where;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2) {
                if (inside.contains(x, y))
                    continue;
                if (shot.pixelColor(x, y) != mainColour) {
                    ++drawn;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        return drawn == 0 ? QString()
                          : QStringLiteral("%1 pixels drawn outside %2 within %3")
                                .arg(drawn)
                                .arg(QStringLiteral("(%1,%2 %3×%4)")
                                         .arg(inside.x())
                                         .arg(inside.y())
                                         .arg(inside.width())
                                         .arg(inside.height()),
                                    QStringLiteral("(%1,%2 %3×%4)")
                                        .arg(where.x())
                                        .arg(where.y())
                                        .arg(where.width())
                                        .arg(where.height()));
    };
    QString drawn = outsideDrawn();
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));

    // The pages scrolled to their end, and the paper of every sheet shown on the way.
    auto *area = preview->findChild<QScrollArea *>();
    QVERIFY(area);
    for (int step = 0; step < 8; ++step) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() * (step + 1) / 8);
        drawn = outsideDrawn();
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    }
    for (YDKPaperWidget *paper : preview->paperWidgets())
        QVERIFY(!paper->pages().isEmpty());
}

QTEST_MAIN(tst_PreviewWindow)
#include "tst_previewwindow.moc"
