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
    void paperShowsItsPagesOnly_data();
    void paperShowsItsPagesOnly();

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
    QVERIFY(QTest::qWaitForWindowExposed(&main, 10000));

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
    QVERIFY(QTest::qWaitForWindowExposed(&frame, 10000));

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

void tst_PreviewWindow::paperShowsItsPagesOnly_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("pictureScale"); // the pictures' width against the width asked, in %
    QTest::addColumn<int>("extraPictures"); // pictures beyond the pages counted
    QTest::newRow("one page, pictures as asked") << 1 << 100 << 0;
    QTest::newRow("three pages, pictures as asked") << 3 << 100 << 0;
    QTest::newRow("pictures larger than asked") << 2 << 300 << 0;
    QTest::newRow("pictures smaller than asked") << 2 << 40 << 0;
    QTest::newRow("more pictures than pages") << 2 << 100 << 2;
}

// The paper shows each page's picture exactly on its page, whatever the pictures hold (their
// size, their number): nothing of them on the frame, in the gaps between pages or beside them,
// as the paper is grabbed at its size and larger, and after a part of it was painted again.
void tst_PreviewWindow::paperShowsItsPagesOnly()
{
    QFETCH(int, pages);
    QFETCH(int, pictureScale);
    QFETCH(int, extraPictures);
    const QColor ink(200, 0, 0);
    YDKPaperWidget paper(1, nullptr);
    paper.setStyleSheet(QStringLiteral("border:2px solid #555;"));
    paper.setMinimumSize(300, 420);
    paper.setPageSource(pages, QSizeF(2100, 2970), [&](int width) {
        QVector<QImage> images;
        for (int n = 0; n < pages + extraPictures; ++n) {
            const int w = width * pictureScale / 100;
            QImage image(w, w * 297 / 210, QImage::Format_RGB32);
            image.fill(ink);
            images << image;
        }
        return images;
    });
    for (const QSize size : {paper.minimumSize(), paper.minimumSize() + QSize(160, 90)}) {
        paper.resize(size);
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper, 10000));
        paper.repaint(QRect(QPoint(0, 0), size / 2));
        const QImage shown = paper.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), size);
        QRegion onPages;
        for (int n = 0; n < pages; ++n)
            onPages += paper.pageRect(n);
        QVERIFY(!onPages.isEmpty());
        int inkOff = 0, blankOn = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const bool inked = QColor(shown.pixel(x, y)) == ink;
                const bool onPage = onPages.contains(QPoint(x, y));
                inkOff += inked && !onPage;
                blankOn += !inked && onPage;
            }
        }
        QVERIFY2(inkOff == 0, qPrintable(QStringLiteral("%1 pixels of ink off the pages").arg(inkOff)));
        QVERIFY2(blankOn == 0, qPrintable(QStringLiteral("%1 pixels of the pages blank").arg(blankOn)));
        for (int n = 0; n < pages; ++n)
            QVERIFY(QRect(QPoint(2, 2), size - QSize(4, 4)).contains(paper.pageRect(n)));
    }
}

QTEST_MAIN(tst_PreviewWindow)
#include "tst_previewwindow.moc"
