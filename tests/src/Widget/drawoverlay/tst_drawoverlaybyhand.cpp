// The line tool drawn by hand: real pointer and keys on the X server, under openbox.
#include "tst_drawoverlay.h"

#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "CustomWidget.h"
#include "OfficeConversion.h"
#include "OverlayInk.h"
#include "OverlayScreen.h"
#include "PrivateFolder.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "SmallFileSystem.h"
#include "TemporaryFolderAt.h"
#include "WindowManagerPlace.h"
#include "YDKExcelWidget.h"
#include "YDKGraphicsView.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <fcntl.h>

using namespace overlayink;
using namespace overlayscreen;
using namespace drawoverlay;

void tst_DrawOverlay::lineDrawnByHand_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("meanwhile"); // what moves the cell before or while the user draws
    QTest::newRow("top, one cell") << 7 << 10 << "";
    QTest::newRow("top, merged block") << 3 << 5 << "";
    QTest::newRow("bottom after scrolling, 监理单位验收结论") << 4 << 24 << "scrolled before";
    QTest::newRow("bottom, wheel turned while drawing") << 7 << 21 << "wheel while drawing";
    QTest::newRow("window moved while drawing") << 7 << 10 << "window moved";
}

// 画删除线 under openbox without a compositor, the lines dragged with the X server's pointer
// across the cell as the screen shows it: while drawing the sheet shows through the shield and
// the view lies over its cell; after 确定 the line is in the cell, on the screen where it was
// dragged, on paper and in the table opened again.
void tst_DrawOverlay::lineDrawnByHand()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, meanwhile);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: the screen is read back as the user sees it");
    openLot(column, row);
    const int fill = m_ocx
                         ->dynamicCall("FindColorIndex(int, int)",
                             int(qRgb(kFill.blue(), kFill.green(), kFill.red()) & 0xffffff), 1)
                         .toInt();
    m_ocx->dynamicCall("SetCellBackColor(int, int, int, int)", column, row, 0, fill);
    m_ocx->dynamicCall("SetCellString(int, int, int, QString)", column, row, 0, QString());
    // A window lower than the form, as a laptop shows it.
    QWidget *window = m_ocx->window();
    window->setGeometry(100, 60, 1000, 600);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->windowHandle() && window->windowHandle()->isExposed(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(shownAt(window), window->geometry().topLeft(), 10000);
    auto *cellView = qobject_cast<CellView *>(cellOf(m_ocx)->view());
    QVERIFY(cellView);
    const QPoint wheelAt = m_ocx->mapToGlobal(QPoint(m_ocx->width() / 2, m_ocx->height() / 3));
    // The wheel's notch down over the sheet, once the X server had it.
    auto wheelDown = [&] {
        const int before = cellView->verticalBar()->value();
        return xdo({QStringLiteral("mousemove"), at(wheelAt.x()), at(wheelAt.y()), QStringLiteral("click"),
                   QStringLiteral("5")})
            && QTest::qWaitFor([&] { return cellView->verticalBar()->value() != before; }, 10000);
    };
    // Laid out at the window's size.
    QTRY_VERIFY_WITH_TIMEOUT(m_ocx->height() < 600 && cellView->verticalBar()->maximum() > 0, 10000);
    const int sheetBottom = cellView->verticalBar()->geometry().bottom();
    if (meanwhile == QLatin1String("scrolled before") || meanwhile == QLatin1String("wheel while drawing")) {
        QVERIFY2(cellRect(column, row).bottom() > sheetBottom, "the cell shows without scrolling");
        for (int notch = 0; notch < 40 && cellRect(column, row).bottom() > sheetBottom - 40; ++notch)
            QVERIFY(wheelDown());
    }
    QVERIFY(cellRect(column, row).top() > 0 && cellRect(column, row).bottom() < sheetBottom);
    // The screen shows the sheet as the control draws it.
    const QRect sheet(m_ocx->mapToGlobal(QPoint(0, 0)), m_ocx->size());
    QImage before;
    QTRY_VERIFY_WITH_TIMEOUT(
        (before = screenAt(sheet),
            veilOver(m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32), before, QRect()).hidden == 0),
        10000);

    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    // The sheet shows through the shield: a veil darkens it a little, nothing covers it.
    Veil veil;
    QTRY_VERIFY2_WITH_TIMEOUT((veil = veilOver(before, screenAt(sheet), cellRect(column, row)),
                                  veil.dimmed * 5 > veil.outside && veil.hidden * 100 < veil.outside),
        qPrintable(QStringLiteral("of %1 pixels around the cell %2 dimmed, %3 hidden")
                       .arg(veil.outside)
                       .arg(veil.dimmed)
                       .arg(veil.hidden)),
        10000);
    if (qEnvironmentVariableIsSet("STRIKE_SHOTS")) {
        screenAt(QGuiApplication::primaryScreen()->geometry())
            .save(qEnvironmentVariable("STRIKE_SHOTS") + QStringLiteral("/overlay-%1-%2.png").arg(column).arg(row));
    }
    if (meanwhile == QLatin1String("wheel while drawing")) {
        QVERIFY(wheelDown());
    } else if (meanwhile == QLatin1String("window moved")) {
        window->move(window->pos() + QPoint(80, 50));
        QTRY_COMPARE_WITH_TIMEOUT(shownAt(window), window->geometry().topLeft(), 10000);
    }
    // The view lies over the cell where the screen shows it now.
    auto cellOnScreen = [&] {
        const QRect cell = cellRect(column, row);
        // The control's right and bottom lie just past the cell.
        return QRect(m_ocx->mapToGlobal(cell.topLeft()), cell.size() - QSize(1, 1));
    };
    YDKGraphicsView *view = m_container->drawView();
    QTRY_COMPARE_WITH_TIMEOUT(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()), cellOnScreen(), 10000);

    // Dragged across the cell as the screen shows it.
    const QRect cell = cellOnScreen();
    const int y = cell.center().y(), x1 = cell.left() + 4, x2 = cell.right() - 4;
    QVERIFY(xdo({QStringLiteral("mousemove"), at(x1), at(y), QStringLiteral("mousedown"), QStringLiteral("1"),
        QStringLiteral("mousemove"), at((x1 + x2) / 2), at(y), QStringLiteral("mousemove"), at(x2), at(y),
        QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(view->lines().size(), 1, 10000);
    QVERIFY(m_container->saveLine());

    // Kept: one pixel row of ink across the cell's picture.
    const QImage picture = cellPicture(column, row).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!picture.isNull());
    QVERIFY2(countIn(picture, picture.rect(), isInk) >= x2 - x1 - 2,
        qPrintable(QString::number(countIn(picture, picture.rect(), isInk))));
    // Shown where it was dragged.
    const QRect along(x1 + 2, y - 1, x2 - x1 - 4, 3);
    QTRY_VERIFY2_WITH_TIMEOUT(
        countIn(screenAt(along), QRect(QPoint(0, 0), along.size()), [](QRgb px) { return qGray(px) < 100; })
            >= along.width(),
        "the line does not show where it was dragged", 10000);

    // Printed.
    QTemporaryDir temp;
    QImage page;
    printFirstPage(temp, page);
    if (page.isNull())
        return; // failed or skipped there
    const QRect paper = fillBox(page);
    QVERIFY(paper.width() > 10 && paper.height() > 5);
    QStringList where;
    QVERIFY2(lostInk(picture, page, paper, &where, 1) == 0, qPrintable(where.join(' ')));

    // There after the program starts again and opens the table.
    QCOMPARE(m_container->saveTab(1, false), 1);
    {
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    QVERIFY(m_container->openTable(m_project->editPath() + QStringLiteral("lot.ydk"), QStringLiteral("乙")) > 0);
    m_ocx = m_container->getCurrentOcx();
    QVERIFY(m_ocx);
    QCOMPARE(cellPicture(column, row).convertToFormat(QImage::Format_ARGB32), picture);
}

void tst_DrawOverlay::showOnScreen(const QRect &geometry)
{
    QWidget *window = m_ocx->window();
    window->setGeometry(geometry);
    window->show();
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->windowHandle() && window->windowHandle()->isExposed(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(shownAt(window), window->geometry().topLeft(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window, 10000);
    const QRect sheet(m_ocx->mapToGlobal(QPoint(0, 0)), m_ocx->size());
    QTRY_VERIFY_WITH_TIMEOUT(
        veilOver(m_ocx->grab().toImage().convertToFormat(QImage::Format_RGB32), screenAt(sheet), QRect()).hidden == 0,
        10000);
}

void tst_DrawOverlay::dragBegunBesideTheCell_data()
{
    QTest::addColumn<QString>("side"); // where the drag begins, towards the cell's middle
    QTest::addColumn<int>("out"); // pixels beside the cell
    QTest::addColumn<bool>("draws");
    for (const char *side : {"left", "right", "above", "below"})
        QTest::addRow("%s, 4 px out", side) << side << 4 << true;
    QTest::newRow("left, 11 px out") << "left" << 11 << true;
    QTest::newRow("left, 40 px out: nothing drawn") << "left" << 40 << false;
    QTest::newRow("below, 40 px out: nothing drawn") << "below" << 40 << false;
}

// A drag with the X server's pointer begun on the veil a few pixels beside the cell draws in the
// cell from its edge, as one begun just inside; one begun far from it draws nothing, and 确定 then
// says so, keeps the cell as it was and the tool open.
void tst_DrawOverlay::dragBegunBesideTheCell()
{
    QFETCH(QString, side);
    QFETCH(int, out);
    QFETCH(bool, draws);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: the screen is read back as the user sees it");
    const int column = 7, row = 10;
    openLot(column, row);
    showOnScreen(QRect(100, 60, 1000, 600));
    if (QTest::currentTestFailed())
        return;
    const int picture = m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, 0).toInt();
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    YDKGraphicsView *view = m_container->drawView();
    const QRect cell(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QPoint mid = cell.center();
    QPoint start, end;
    if (side == QLatin1String("left")) {
        start = QPoint(cell.left() - out, mid.y());
        end = QPoint(cell.left() + cell.width() * 3 / 4, mid.y());
    } else if (side == QLatin1String("right")) {
        start = QPoint(cell.right() + out, mid.y());
        end = QPoint(cell.left() + cell.width() / 4, mid.y());
    } else if (side == QLatin1String("above")) {
        start = QPoint(mid.x(), cell.top() - out);
        end = QPoint(mid.x(), cell.top() + cell.height() * 3 / 4);
    } else {
        start = QPoint(mid.x(), cell.bottom() + out);
        end = QPoint(mid.x(), cell.top() + cell.height() / 4);
    }
    QVERIFY(xdo({QStringLiteral("mousemove"), at(start.x()), at(start.y()), QStringLiteral("mousedown"),
        QStringLiteral("1"), QStringLiteral("mousemove"), at((start.x() + end.x()) / 2), at((start.y() + end.y()) / 2),
        QStringLiteral("mousemove"), at(end.x()), at(end.y()), QStringLiteral("mouseup"), QStringLiteral("1")}));
    if (!draws) {
        QTRY_COMPARE_WITH_TIMEOUT(m_container->shield()->missedPresses(), 1, 10000);
        QVERIFY(view->lines().isEmpty());
        YDKMessageBoxScript boxes;
        QVERIFY(!m_container->saveLine());
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("没有画进单元格")),
            qPrintable(boxes.texts().constFirst()));
        QVERIFY(m_container->isDrawing() && m_container->drawView());
        QCOMPARE(m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, 0).toInt(), picture);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(view->lines().size(), 1, 10000);
    // From the nearest point of the cell to where the pointer was let go.
    const QPoint from = view->mapFromGlobal(start);
    const QLine line = view->lines().constFirst();
    QCOMPARE(
        line.p1(), QPoint(std::clamp(from.x(), 0, view->width() - 1), std::clamp(from.y(), 0, view->height() - 1)));
    QCOMPARE(line.p2(), view->mapFromGlobal(end));
    QVERIFY(m_container->saveLine());
    const QImage stored = cellPicture(column, row).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!stored.isNull());
    const int length = std::max(std::abs(line.dx()), std::abs(line.dy()));
    QVERIFY2(countIn(stored, stored.rect(), isInk) >= length - 2,
        qPrintable(QStringLiteral("%1 inked of %2").arg(countIn(stored, stored.rect(), isInk)).arg(length)));
}

// Esc from the X server's keyboard leaves the line tool as 取消 does: the lines go unsaved, the
// overlay goes, and the keyboard is the sheet's again.
void tst_DrawOverlay::escapeLeavesTheLineTool()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: the screen is read back as the user sees it");
    showOnScreen(QRect(100, 60, 1000, 600));
    if (QTest::currentTestFailed())
        return;
    QSignalSpy asked(m_container.get(), &YDKExcelWidget::drawCancelRequested);
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    draw(QLine(2, 2, 12, 2));
    QWidget *sheet = m_container->shield()->parentWidget();
    QVERIFY(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_container->shield() && !m_container->drawView(), 10000);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(m_ocx->dynamicCall("GetCellImageIndex(int,int,int)", 3, 4, 0).toInt(), -1);
    QCOMPARE(QApplication::focusWidget(), sheet);
    const int column = m_ocx->dynamicCall("GetCurrentCol()").toInt();
    QVERIFY(xdo({QStringLiteral("key"), QStringLiteral("Right")}));
    QTRY_VERIFY_WITH_TIMEOUT(m_ocx->dynamicCall("GetCurrentCol()").toInt() > column, 10000);
}

// The drawing view over a reading lets its digits show through, lighter, on the screen: the
// sheet is seen through both the shield and the view.
void tst_DrawOverlay::cellShowsThroughTheView()
{
    const int column = 7, row = 10;
    openLot(column, row);
    QVERIFY(!m_ocx->dynamicCall("GetCellString(int, int, int)", column, row, 0).toString().isEmpty());
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    QWidget *window = m_ocx->window();
    // What the user sees there: the X server's screen, or the window as the toolkit paints it.
    auto shown = [&](const QRect &global) {
        return x11 ? screenAt(global)
                   : window->grab(QRect(window->mapFromGlobal(global.topLeft()), global.size()))
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
    };
    if (x11) {
        showOnScreen(QRect(100, 60, 1000, 600));
        if (QTest::currentTestFailed())
            return;
    }
    int left = 0, top = 0, right = 0, bottom = 0, c = 0, r = 0;
    QVERIFY(m_container->currentCellRect(c, r, left, top, right, bottom));
    const QRect cell(m_ocx->mapToGlobal(QPoint(left, top)), QSize(right - left, bottom - top));
    const QImage before = shown(cell);
    m_container->showDrawOverlay();
    QCOMPARE(QRect(m_container->drawView()->mapToGlobal(QPoint(0, 0)), m_container->drawView()->size()), cell);
    // Inside the view's red edge: each pixel of the digits lightened, and still darker than the
    // ground.
    const QRect inside = QRect(QPoint(0, 0), cell.size()).adjusted(2, 2, -2, -2);
    int digits = 0, lost = 0, unveiled = 0;
    auto showThrough = [&] {
        const QImage after = shown(cell);
        digits = lost = unveiled = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int was = qGray(before.pixel(x, y)), is = qGray(after.pixel(x, y));
                if (was >= 100)
                    continue;
                ++digits;
                lost += is >= 170;
                unveiled += is < was + 20;
            }
        }
        return digits >= 10 && lost == 0 && unveiled == 0;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(showThrough(),
        qPrintable(QStringLiteral("of %1 pixels of the digits %2 hidden, %3 not under the view")
                       .arg(digits)
                       .arg(lost)
                       .arg(unveiled)),
        10000);
}

// The window made larger while lines are drawn: the veil covers the sheet it shows now, the
// part newly shown included, and the view still lies over its cell.
void tst_DrawOverlay::veilFollowsAResizedWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: the screen is read back as the user sees it");
    const int column = 7, row = 10;
    openLot(column, row);
    const QRect small(100, 60, 900, 500), large(100, 60, 1250, 800);
    // The sheet as the larger window shows it, without the overlay.
    showOnScreen(large);
    if (QTest::currentTestFailed())
        return;
    const QRect sheet(m_ocx->mapToGlobal(QPoint(0, 0)), m_ocx->size());
    const QImage before = screenAt(sheet);
    showOnScreen(small);
    if (QTest::currentTestFailed())
        return;
    const QSize shownSmall = m_ocx->size();
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    QWidget *window = m_ocx->window();
    window->setGeometry(large);
    QTRY_COMPARE_WITH_TIMEOUT(QRect(m_ocx->mapToGlobal(QPoint(0, 0)), m_ocx->size()), sheet, 10000);
    // Below and beside what the smaller window showed.
    const QRegion strips = QRegion(QRect(QPoint(0, 0), sheet.size())) - QRegion(QRect(QPoint(0, 0), shownSmall));
    QVERIFY(!strips.isEmpty());
    Veil veil;
    auto veiled = [&] {
        const QImage after = screenAt(sheet);
        veil = Veil();
        for (const QRect &strip : strips) {
            const Veil part = veilOver(before.copy(strip), after.copy(strip), QRect());
            veil.dimmed += part.dimmed;
            veil.hidden += part.hidden;
            veil.outside += part.outside;
        }
        return veil.outside > 0 && veil.dimmed * 5 > veil.outside && veil.hidden * 100 < veil.outside;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(veiled(),
        qPrintable(QStringLiteral("of %1 pixels newly shown %2 dimmed, %3 hidden")
                       .arg(veil.outside)
                       .arg(veil.dimmed)
                       .arg(veil.hidden)),
        10000);
    const QRect cell = cellRect(column, row);
    YDKGraphicsView *view = m_container->drawView();
    QTRY_COMPARE_WITH_TIMEOUT(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()),
        QRect(m_ocx->mapToGlobal(cell.topLeft()), cell.size() - QSize(1, 1)), 10000);
}
