// The lock button says what its click does: over a selection whose every cell is locked it reads
// 解锁 and its click unlocks them all; over any other it reads 锁定 and its click locks them all,
// whichever cell the selection starts on. Demo tables whose cells are all locked, all open, or
// mixed with the first selected cell locked or open, selected with Ctrl+A or by a drag of the
// mouse, the button of each ribbon page clicked with the mouse.
#include "CellView.h"
#include "CllTestTable.h"
#include "EditBench.h"
#include "RibbonGroup.h"
#include "TemplateCopy.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QWindow>
#include <QtTest>

using namespace editbench;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

enum class Locks { All, None, MixedFirstLocked, MixedFirstOpen };

// The cells of the range (first column, first row, last column, last row) locked at the
// control, in reading order.
QVector<bool> lockedIn(QAxWidget *ocx, const QVariantList &range)
{
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    QVector<bool> locked;
    for (int r = range.value(1).toInt(); r <= range.value(3).toInt(); ++r) {
        for (int c = range.value(0).toInt(); c <= range.value(2).toInt(); ++c)
            locked << ((ocx->dynamicCall("GetCellInput(int, int, int)", c, r, sheet).toInt() & 5) == 5);
    }
    return locked;
}

QVariantList selection(QAxWidget *ocx)
{
    QVariantList range {0, 0, 0, 0};
    ocx->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    return range;
}

// The first cell of the selection, where the selection walk starts.
QPoint firstSelected(QAxWidget *ocx)
{
    QVariantList cell {0, 0};
    ocx->dynamicCall("GetFirstSelectedCell(int&, int&)", cell);
    return QPoint(cell.value(0).toInt(), cell.value(1).toInt());
}

CellView *viewOf(QAxWidget *ocx)
{
    return static_cast<CellView *>(cellOf(ocx)->view());
}

// Presses the mouse on one cell, moves it to another and lets go, as a user selects.
void drag(QAxWidget *ocx, QPoint from, QPoint to)
{
    CellView *view = viewOf(ocx);
    QWindow *window = view->window()->windowHandle();
    const auto at = [&](QPoint cell) {
        return window->mapFromGlobal(view->mapToGlobal(view->cellRect(cell.x(), cell.y()).center()));
    };
    QTest::mousePress(window, Qt::LeftButton, {}, at(from));
    QTest::mouseMove(window, at(to));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(to));
}

} // namespace

class tst_LockButton : public QObject
{
    Q_OBJECT
private slots:
    void buttonSaysWhatItsClickDoes_data();
    void buttonSaysWhatItsClickDoes();
};

void tst_LockButton::buttonSaysWhatItsClickDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("locks");
    QTest::addColumn<bool>("selectAll"); // Ctrl+A, else a drag over the form's first rows
    QTest::addColumn<bool>("startPage"); // the button of the start page, else of the editing page
    const QList<QPair<Locks, const char *>> states {{Locks::All, "every cell locked"}, {Locks::None, "no cell locked"},
        {Locks::MixedFirstLocked, "texts and the first cell locked"},
        {Locks::MixedFirstOpen, "texts locked, the first cell open"}};
    // Forms of different shapes: a lot with merged blocks, a fixed layout, a list, a log.
    for (const char *file : {"demo-tpl-01.ydk", "demo-tpl-02.ydk", "demo-tpl-06.ydk", "demo-tpl-08.ydk"}) {
        for (const auto &state : states) {
            for (bool selectAll : {true, false}) {
                const QString name = QStringLiteral("%1: %2, %3")
                                         .arg(QLatin1String(file), QString::fromUtf8(state.second),
                                             selectAll ? QStringLiteral("Ctrl+A") : QStringLiteral("dragged"));
                // The two buttons run one command: the start page's on half the rows.
                const bool startPage = selectAll == (state.first == Locks::All || state.first == Locks::None);
                QTest::newRow(qPrintable(name))
                    << QString::fromLatin1(file) << int(state.first) << selectAll << startPage;
            }
        }
    }
}

void tst_LockButton::buttonSaysWhatItsClickDoes()
{
    QFETCH(QString, file);
    QFETCH(int, locks);
    QFETCH(bool, selectAll);
    QFETCH(bool, startPage);
    const Locks state = Locks(locks);
    Bench b;
    b.makeEdit();
    const QString id = QStringLiteral("t");
    QVERIFY(!writeTemplateCopy(kTemplates + QLatin1Char('/') + file,
        b.project->editPath() + id + QStringLiteral(".ydk"), [&](CellWorkbook &book) {
            CellSheet &s = book.sheets.first();
            for (int r = 1; r <= s.rows; ++r) {
                for (int c = 1; c <= s.cols; ++c) {
                    const bool text = !s.cell(c, r).text.isEmpty();
                    bool locked = state == Locks::All || (state != Locks::None && text);
                    if (c == 1 && r == 1 && state == Locks::MixedFirstLocked)
                        locked = true;
                    if (c == 1 && r == 1 && state == Locks::MixedFirstOpen)
                        locked = false;
                    s.cell(c, r).format.input = locked ? 5 : 1;
                }
            }
        }).isEmpty());
    QVERIFY(b.container->openTable(b.project->editPath() + id + QStringLiteral(".ydk"), id) >= 0);
    b.container->setCurrentIndex(0);
    QAxWidget *ocx = b.container->getCurrentOcx();
    QVERIFY(ocx);
    b.container->resize(1400, 900);
    b.container->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.container.get(), 10000));
    b.ribbonBar->setCurrentPageIndex(startPage ? 0 : 3);
    b.ribbonBar->resize(1400, 160);
    b.ribbonBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.ribbonBar.get(), 10000));

    // The button as the user sees it: the ribbon's widget for the lock action of the page.
    QAction *action
        = startPage ? b.edit->startAction(QStringLiteral("锁定")) : b.edit->editAction(QStringLiteral("锁定"));
    QVERIFY(action);
    ribbon::RibbonPage *page = b.ribbonBar->page(b.ribbonBar->currentPageIndex());
    QAbstractButton *button = nullptr;
    for (int g = 0; g < page->groupCount() && !button; ++g)
        button = qobject_cast<QAbstractButton *>(page->group(g)->widgetForAction(action));
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), 10000);

    QApplication::setActiveWindow(b.container.get());
    viewOf(ocx)->setFocus();
    if (selectAll) {
        cellOf(ocx)->userClick(1, 1, 1);
        QTest::keyClick(viewOf(ocx), Qt::Key_A, Qt::ControlModifier);
    } else {
        const int lastCol = ocx->dynamicCall("GetCols(int)", 0).toInt() - 1;
        drag(ocx, QPoint(1, 1), QPoint(lastCol, 8));
    }
    QCoreApplication::processEvents();
    const QVariantList range = selection(ocx);
    QCOMPARE(firstSelected(ocx), QPoint(1, 1));
    const QVector<bool> before = lockedIn(ocx, range);
    QVERIFY(before.size() > 1);
    // The state the row names is what the table holds under the selection.
    const int lockedCount = int(std::count(before.cbegin(), before.cend(), true));
    switch (state) {
    case Locks::All: QCOMPARE(lockedCount, before.size()); break;
    case Locks::None: QCOMPARE(lockedCount, 0); break;
    case Locks::MixedFirstLocked:
    case Locks::MixedFirstOpen:
        QVERIFY(lockedCount > 0 && lockedCount < before.size());
        QCOMPARE(before.first(), state == Locks::MixedFirstLocked);
        break;
    }

    const bool allLocked = state == Locks::All;
    b.records.clear();
    QCOMPARE(button->text(), allLocked ? QStringLiteral("解锁") : QStringLiteral("锁定"));
    QCOMPARE(button->isChecked(), allLocked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    // 解锁 unlocked every cell, 锁定 locked every cell.
    QCOMPARE(lockedIn(ocx, range), QVector<bool>(before.size(), !allLocked));
    QCOMPARE(selection(ocx), range);
    // And the button now says what the next click does.
    QCOMPARE(button->text(), allLocked ? QStringLiteral("锁定") : QStringLiteral("解锁"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(lockedIn(ocx, range), QVector<bool>(before.size(), allLocked));
    QCOMPARE(button->text(), allLocked ? QStringLiteral("解锁") : QStringLiteral("锁定"));
    QCOMPARE(b.records, QStringList({QStringLiteral("锁定"), QStringLiteral("锁定")}));
}

QTEST_MAIN(tst_LockButton)
#include "tst_lockbutton.moc"
