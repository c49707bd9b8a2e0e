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
        return QHash<quint64, int> {};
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

QTEST_MAIN(tst_CellViewPaper)
#include "tst_cellviewpaper.moc"
