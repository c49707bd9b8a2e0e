// The screen and paper's fit of the sheet: the fit follows changes of the content only, never a
// cursor move, a text shows at the size paper prints it where that reads well, and paper's row
// heights arriving move no sheet the user comes back to.
#include "cellviewshown.h"

#include "CellPainter.h"
#include "CellWorkbook.h"

#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace cellviewtest;

class tst_CellViewPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CellControl::registerControl(); }
    void cursorMovesFitNothing_data();
    void cursorMovesFitNothing();
    void textsShowAtPaperSize_data();
    void textsShowAtPaperSize();
    void programReadingHoldsNoFit();
    void sheetComesBackAsItWasLeft_data();
    void sheetComesBackAsItWasLeft();
    void rowsStayWhereTheUserSeesThem_data();
    void rowsStayWhereTheUserSeesThem();
    void insertedRowShowsWhenPaperTakesItsHeight_data();
    void insertedRowShowsWhenPaperTakesItsHeight();
};

void tst_CellViewPaper::cursorMovesFitNothing_data()
{
    QTest::addColumn<bool>("handler");
    QTest::newRow("no handler") << false;
    // As the program's handlers do: the list of a cell set again, as it was, at every move.
    QTest::newRow("handler sets what is there") << true;
}

void tst_CellViewPaper::cursorMovesFitNothing()
{
    QFETCH(bool, handler);
    int fits = 0;
    CellView::setPaperFitter([&fits](const CellWorkbook &, int) {
        ++fits;
        return QHash<quint64, CellPainter::PaperText> {};
    });
    {
        Shown shown(smallBook());
        if (handler) {
            const Cell listed = shown.cell->workbook().sheets[0].cell(5, 6);
            QObject::connect(shown.ax, &QAxWidget::SelChanged, shown.ax, [&shown, listed] {
                shown.ax->dynamicCall(
                    "SetDroplistCell(int, int, int, QString, int)", 5, 6, 0, listed.dropList, listed.dropStyle);
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        QCOMPARE(fits, 1);
        for (int round = 0; round < 3; ++round)
            shown.keys(QStringLiteral("Right Right Down Down Down Down Left Up Right Down Left Left Up Up"));
        // A fit only runs while the verdicts are not current and leaves them current: once they
        // are, any fit the moves started has run.
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        QCOMPARE(fits, 1);
        // A real change is fitted, once the user pauses.
        shown.keys(QStringLiteral("Up Up Up Up Left Left Left Left new Enter"));
        QCOMPARE(shown.text(1, 1), QStringLiteral("new"));
        QTRY_COMPARE_WITH_TIMEOUT(fits, 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
    }
    CellView::setPaperFitter({});
}

void tst_CellViewPaper::textsShowAtPaperSize_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<double>("paper"); // points paper prints the text at, the print's scale taken out
    QTest::addColumn<double>("shown"); // 0: the size the screen gives the text on its own
    QTest::newRow("paper prints smaller") << 1.0 << int(CellPainter::PrintsWhole) << 7.5 << 7.5;
    QTest::newRow("zoomed in") << 2.0 << int(CellPainter::PrintsWhole) << 7.5 << 15.0;
    QTest::newRow("cut on paper, legible") << 1.0 << int(CellPainter::PrintsCut) << 6.5 << 6.5;
    QTest::newRow("at the legible floor") << 1.0 << int(CellPainter::PrintsWhole) << 6.0 << 6.0;
    QTest::newRow("under the legible floor") << 1.0 << int(CellPainter::PrintsWhole) << 5.5 << 0.0;
    QTest::newRow("zoomed out under the floor") << 0.75 << int(CellPainter::PrintsWhole) << 7.5 << 0.0;
    QTest::newRow("paper's size not known") << 1.0 << int(CellPainter::PrintsWhole) << 0.0 << 0.0;
}

// The text of a cell is drawn at paper's size, at the zoom, where that reads well; elsewhere at
// the size the screen gives it on its own.
void tst_CellViewPaper::textsShowAtPaperSize()
{
    QFETCH(double, zoom);
    QFETCH(int, verdict);
    QFETCH(double, paper);
    QFETCH(double, shown);
    const CellWorkbook book = smallBook();
    // The size cell (1, 1) shows at with paper's size of its text given as points.
    auto shownWith = [&](double points) -> double {
        CellView::setPaperFitter([verdict, points](const CellWorkbook &, int) {
            QHash<quint64, CellPainter::PaperText> texts;
            texts.insert(CellPainter::cellKey(1, 1), {verdict, points, {}, 0, 0, {}});
            return texts;
        });
        Shown screen(book);
        screen.ax->dynamicCall("SetScreenScale(int, double)", 0, zoom);
        screen.view->update();
        const bool fitted = QTest::qWaitFor([&screen] { return screen.view->paperVerdictsCurrent(); }, 10000);
        const double at = fitted ? screen.view->shownTextPoints(1, 1) : -1;
        CellView::setPaperFitter({});
        return at;
    };
    const double own = shownWith(0);
    QVERIFY(own > paper * zoom); // the screen's own size is not paper's
    QCOMPARE(shownWith(paper), shown > 0 ? shown : own);
}

// A program reading the control all the time (each call reaches the view) leaves the screen to
// follow paper a moment after the last change all the same.
void tst_CellViewPaper::programReadingHoldsNoFit()
{
    int fits = 0;
    CellView::setPaperFitter([&fits](const CellWorkbook &, int) {
        ++fits;
        return QHash<quint64, CellPainter::PaperText> {};
    });
    {
        Shown shown(smallBook());
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        shown.ax->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("new"));
        QVERIFY(!shown.view->paperVerdictsCurrent());
        int reads = 0;
        const bool fitted = QTest::qWaitFor(
            [&] {
                for (int k = 0; k < 3; ++k, ++reads)
                    shown.ax->dynamicCall("GetCurrentRow()");
                return shown.view->paperVerdictsCurrent();
            },
            10000);
        QVERIFY2(fitted, qPrintable(QStringLiteral("no fit after %1 reads").arg(reads)));
        QCOMPARE(fits, 2);
    }
    CellView::setPaperFitter({});
}

void tst_CellViewPaper::sheetComesBackAsItWasLeft_data()
{
    QTest::addColumn<QString>("away");
    QTest::newRow("tab clicked away and back") << QStringLiteral("tab");
    QTest::newRow("sheets sorted and taken back") << QStringLiteral("sort");
    QTest::newRow("sheet deleted and taken back") << QStringLiteral("delete");
}

// The active cell shown at the sheet's own row heights; paper prints the rows twice as tall and
// its heights arrive after the user paused, the cell staying where it showed. Leaving the sheet
// and coming back (its tab, a sort taken back, its deletion taken back) shows it scrolled as the
// user left it, the same cell active.
void tst_CellViewPaper::sheetComesBackAsItWasLeft()
{
    QFETCH(QString, away);
    CellDocumentBuilder b;
    b.sheet(0, 60, 5, QStringLiteral("表")).sheet(1, 3, 3, QStringLiteral("二"));
    Shown shown(b.workbook());
    shown.ax->dynamicCall("EnableUndo(int)", 1);
    QScrollBar *rows = nullptr;
    for (QScrollBar *bar : shown.view->findChildren<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->orientation() == Qt::Vertical)
            rows = bar;
    }
    QVERIFY(rows);
    // Down past the last row shown: the view scrolls just far enough to show it whole.
    const int top = rows->value();
    int row = 1;
    while (row < 60 && rows->value() == top) {
        shown.keys(QStringLiteral("Down"));
        ++row;
    }
    QVERIFY(rows->value() > top);
    const QRect before = shown.view->cellRect(1, row);
    int fits = 0;
    CellView::setPaperFitter([&fits](const CellWorkbook &book, int sheet) {
        ++fits;
        CellPaperLayout layout;
        layout.rowHeights = book.sheets[sheet].rowHeights;
        for (int &h : layout.rowHeights)
            h *= 2;
        return layout;
    });
    CellControl::setSortDialogRunner([](const QStringList &, QVector<int> &order) {
        std::reverse(order.begin(), order.end());
        return true;
    });
    // A change elsewhere has paper fit the sheet shown; the active cell's top stays.
    shown.ax->dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 1, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
    QCOMPARE(fits, 1);
    const QRect cell = shown.view->cellRect(1, row);
    QCOMPARE(cell.top(), before.top());
    const int scrolled = rows->value();

    QTabBar *tabs = shown.view->tabBar();
    if (away == QLatin1String("sort")) {
        shown.ax->dynamicCall("SortStyleSheetDlg()");
        QCOMPARE(shown.ax->dynamicCall("GetCurSheet()").toInt(), 1);
        QTest::keyClick(shown.focus(), Qt::Key_Z, Qt::ControlModifier);
    } else if (away == QLatin1String("delete")) {
        // As the sheet tabs' 删除表页 does; its taking back leaves the user on the sheet they
        // were on, and the sheet's tab brings it.
        QVERIFY(shown.ax->dynamicCall("DeleteSheet(int, int)", 0, 1).toBool());
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 1, 10000); // the tabs follow in the next turn
        QTest::keyClick(shown.focus(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, 10000);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    } else {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(shown.ax->dynamicCall("GetCurSheet()").toInt(), 1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    }
    QCOMPARE(shown.ax->dynamicCall("GetCurSheet()").toInt(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("表"));
    QCOMPARE(shown.ax->dynamicCall("GetCurrentRow()").toInt(), row);
    QCOMPARE(rows->value(), scrolled);
    // Paper's heights back for the sheet, the cell stands where it stood.
    QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
    QCOMPARE(rows->value(), scrolled);
    QCOMPARE(shown.view->cellRect(1, row), cell);
    CellView::setPaperFitter({});
    CellControl::setSortDialogRunner({});
}

void tst_CellViewPaper::rowsStayWhereTheUserSeesThem_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("active"); // the active cell's row
    QTest::addColumn<int>("pointer"); // the row the pointer rests on; 0: the pointer is away
    QTest::addColumn<int>("kept"); // the row whose top stays; 0: none, the view does not scroll
    QTest::newRow("pointer over a row below the active cell") << 1.0 << 3 << 14 << 14;
    QTest::newRow("pointer over the active cell") << 1.0 << 12 << 12 << 12;
    QTest::newRow("pointer away, the active cell") << 1.0 << 12 << 0 << 12;
    QTest::newRow("pointer away, the active cell, zoomed in") << 1.5 << 9 << 0 << 9;
    QTest::newRow("pointer away, the active cell out of view") << 1.0 << 1 << 0 << 0;
}

// The user pauses over the sheet after a change; paper's row heights arrive, the rows above
// taller than the sheet's own. The row under the pointer (else the active cell's) stays where it
// showed, so a click there lands where the user aimed; with neither in view nothing scrolls.
void tst_CellViewPaper::rowsStayWhereTheUserSeesThem()
{
    QFETCH(double, zoom);
    QFETCH(int, active);
    QFETCH(int, pointer);
    QFETCH(int, kept);
    CellDocumentBuilder b;
    b.sheet(0, 80, 5, QStringLiteral("表"));
    int fits = 0;
    // Paper first as the screen shows the rows, then three times as tall for the first ten.
    CellView::setPaperFitter([&fits](const CellWorkbook &book, int sheet) {
        CellPaperLayout layout;
        layout.rowHeights = book.sheets[sheet].rowHeights;
        for (int r = 1; r <= 10 && fits > 0 && r < layout.rowHeights.size(); ++r)
            layout.rowHeights[r] *= 3;
        ++fits;
        return layout;
    });
    {
        Shown shown(b.workbook());
        shown.ax->dynamicCall("SetScreenScale(int, double)", 0, zoom);
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        QCOMPARE(fits, 1);
        QWindow *window = shown.window.windowHandle();
        auto inWindow = [&](int row) { return window->mapFromGlobal(shown.view->mapToGlobal(shown.at(2, row))); };
        if (kept > 0) {
            QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(active));
        } else {
            // The wheel scrolls on past the active cell (row 1).
            for (int k = 0; k < 3; ++k) {
                const QPoint middle = shown.view->rect().center();
                QWheelEvent wheel(middle, shown.view->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(shown.view, &wheel);
            }
            QVERIFY(shown.view->cellRect(2, active).isEmpty());
        }
        QCOMPARE(shown.ax->dynamicCall("GetCurrentRow()").toInt(), active);
        if (pointer > 0)
            QTest::mouseMove(window, inWindow(pointer));
        else
            QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2)); // over the line edit
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        const int scrolled = shown.view->verticalBar()->value();
        const QRect aimed = kept > 0 ? shown.view->cellRect(2, kept) : QRect();
        QVERIFY(kept == 0 || !aimed.isEmpty());

        // A change, then paper's heights after the pause.
        shown.ax->dynamicCall("SetCellString(int, int, int, QString)", 5, 70, 0, QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        QCOMPARE(fits, 2);
        if (kept == 0) {
            QCOMPARE(shown.view->verticalBar()->value(), scrolled);
        } else {
            // To the pixel, but for the zoom's rounding.
            const int moved = shown.view->cellRect(2, kept).top() - aimed.top();
            QVERIFY2(std::abs(moved) <= (zoom == 1.0 ? 0 : 1), qPrintable(QString::number(moved)));
            // A click where the user aimed lands in that row.
            QTest::mouseClick(
                window, Qt::LeftButton, {}, window->mapFromGlobal(shown.view->mapToGlobal(aimed.center())));
            QCOMPARE(shown.ax->dynamicCall("GetCurrentRow()").toInt(), kept);
        }
    }
    CellView::setPaperFitter({});
}

void tst_CellViewPaper::insertedRowShowsWhenPaperTakesItsHeight_data()
{
    QTest::addColumn<int>("at"); // where the row goes in
    QTest::addColumn<int>("mode"); // 2: with the neighbour's format and height
    QTest::newRow("between texts, the neighbour's height") << 4 << 2;
    QTest::newRow("between texts, a plain row") << 4 << 0;
    QTest::newRow("first row") << 1 << 2;
    QTest::newRow("after the last") << 9 << 2;
}

// Every row holds a text paper finds too low; a blank row gives paper its whole height. The row
// the user inserts to type into stays on screen at its own height when paper's heights come, and
// a click on it lands there.
void tst_CellViewPaper::insertedRowShowsWhenPaperTakesItsHeight()
{
    QFETCH(int, at);
    QFETCH(int, mode);
    CellDocumentBuilder b;
    b.sheet(0, 8, 3, QStringLiteral("表"));
    for (int r = 1; r <= 8; ++r)
        b.text(1, r, 0, QStringLiteral("第%1行").arg(r));
    CellView::setPaperFitter([](const CellWorkbook &book, int sheet) {
        const CellSheet &s = book.sheets[sheet];
        CellPaperLayout layout;
        layout.rowHeights = s.rowHeights;
        for (int r = 1; r <= s.rows; ++r) {
            bool blank = true;
            for (int c = 1; c <= s.cols && blank; ++c)
                blank = s.cell(c, r).text.isEmpty();
            layout.rowHeights[r] = blank ? 1 : s.rowHeights[r] + 20;
        }
        return layout;
    });
    {
        Shown shown(b.workbook());
        shown.ax->dynamicCall("SetRowHeight(int, int, int, int)", 1, 30, at > 1 ? at - 1 : at, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        QVERIFY(shown.ax->dynamicCall("InsertRow2(int, int, int, int)", at, 1, 0, mode).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(shown.view->paperVerdictsCurrent(), 10000);
        const int height = shown.ax->dynamicCall("GetRowHeight(int, int, int)", 1, at, 0).toInt();
        QVERIFY(height > 0);
        const QRect inserted = shown.view->cellRect(2, at);
        QCOMPARE(inserted.height(), height);
        // Its neighbours take paper's height still.
        QVERIFY(shown.view->cellRect(2, at == 1 ? 2 : at - 1).height()
            > shown.ax->dynamicCall("GetRowHeight(int, int, int)", 1, at == 1 ? 2 : at - 1, 0).toInt());
        QTest::mouseClick(shown.view, Qt::LeftButton, {}, inserted.center());
        QCOMPARE(shown.ax->dynamicCall("GetCurrentRow()").toInt(), at);
    }
    CellView::setPaperFitter({});
}

QTEST_MAIN(tst_CellViewPaper)
#include "tst_cellviewpaper.moc"
