// The screen and paper's fit of the sheet: the fit follows changes of the content only, never a
// cursor move, and a text shows at the size paper prints it where that reads well.
#include "cellviewshown.h"

#include "CellPainter.h"
#include "CellWorkbook.h"

#include <QtTest>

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
        QTest::qWait(600); // well past the pause a fit waits for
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

QTEST_MAIN(tst_CellViewPaper)
#include "tst_cellviewpaper.moc"
