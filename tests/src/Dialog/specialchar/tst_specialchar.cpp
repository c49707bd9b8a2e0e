/*
 * Drives the special character picker against settings files from the test data folder: its
 * category list, its grid of ten columns, the preview and the signal that hands a character to the
 * program. The picker reads its categories from the program folder, so useFixture() has to point
 * that folder at a fixture before a picker is built. The override is global to the process, and
 * cleanup() takes it back after each run. The last test puts the picker into a frame and follows
 * closing from its button to the opener's.
 */
#include "ProgramFolder.h"
#include "YDKDialog.h"
#include "YDKSpecialCharDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Joins each row's cells into one string. A cell without an item adds nothing, so an untouched row
// reads as "" and a partly filled one is simply shorter.
QStringList gridRows(const QTableWidget *grid)
{
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QString text;
        for (int column = 0; column < grid->columnCount(); ++column) {
            if (const QTableWidgetItem *item = grid->item(row, column))
                text += item->text();
        }
        rows << text;
    }
    return rows;
}

// The name is a folder below the test data; a name with no such folder is allowed and stands for a
// program without settings.
void useFixture(const char *name)
{
    platform::setProgramFolderOverride(QStringLiteral(YDK_TEST_DATA "/") + QLatin1String(name));
}

} // namespace

class tst_SpecialChar : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void categoriesAndGrid_data();
    void categoriesAndGrid();
    void pickAndInsert();
    void withoutCategories_data();
    void withoutCategories();
    void closingFrameReenablesButton();
};

// Qt Test calls this after every test function and every data row, also when one fails, so a
// fixture cannot leak into the next.
void tst_SpecialChar::cleanup()
{
    platform::setProgramFolderOverride(QString());
}

void tst_SpecialChar::categoriesAndGrid_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("rows");
    // 21 characters fill the ten columns as 10 + 10 + 1. The first string is row 0, which stays
    // empty and is hidden, so the characters begin at row 1.
    QTest::newRow("21 characters in three runs") << 0 << QStringList {"", "①②③④⑤⑥⑦⑧⑨⑩", "ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ", "℃"};
    // The runs follow each other without a break: 5 and 7 make 12, so the first row takes the
    // whole first run and five of the second, and two are left.
    QTest::newRow("runs of 5 and 7") << 1 << QStringList {"", "αβγδε→←↑↓■", "□▲"};
    // The fixture has categories 0 and 1, so 2 is the first index past the end.
    QTest::newRow("outside the list empties the grid") << 2 << QStringList();
}

void tst_SpecialChar::categoriesAndGrid()
{
    QFETCH(int, category);
    QFETCH(QStringList, rows);
    useFixture("twoCategories");
    YDKSpecialCharDlg picker;
    QCOMPARE(picker.size(), QSize(529, 500));
    QCOMPARE(picker.categoryList()->count(), 2);
    QCOMPARE(picker.categoryList()->item(0)->text(), QStringLiteral("二十一个"));
    QCOMPARE(picker.categoryList()->item(1)->text(), QStringLiteral("五加七"));
    QCOMPARE(picker.categoryList()->currentRow(), 0);
    QCOMPARE(picker.characterGrid()->columnCount(), 10);

    picker.showCategory(category);
    QCOMPARE(gridRows(picker.characterGrid()), rows);
    if (!rows.isEmpty()) {
        QVERIFY(picker.characterGrid()->isRowHidden(0));
        QCOMPARE(picker.characterGrid()->item(1, 0)->textAlignment(), int(Qt::AlignCenter));
    }
}

void tst_SpecialChar::pickAndInsert()
{
    useFixture("twoCategories");
    YDKSpecialCharDlg picker;
    QSignalSpy inserted(&picker, &YDKSpecialCharDlg::speChar);
    QTableWidget *grid = picker.characterGrid();
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker, 10000));

    // A list click switches the category.
    const QRect second = picker.categoryList()->visualItemRect(picker.categoryList()->item(1));
    QTest::mouseClick(picker.categoryList()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("α"));

    // A single click previews, a double click inserts and the picker stays.
    const QRect cell = grid->visualItemRect(grid->item(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(picker.previewLabel()->text(), QStringLiteral("γ"));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(inserted.count(), 1);
    // takeFirst() also removes the signal from the spy, so the next count starts again from 0.
    QCOMPARE(inserted.takeFirst().at(0).toString(), QStringLiteral("γ"));

    picker.insertButton()->click();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.takeFirst().at(0).toString(), QStringLiteral("γ"));

    // An empty cell after the last character gives nothing.
    grid->setCurrentCell(2, 5);
    // The second category has just two characters in row 2, in columns 0 and 1, so column 5 is
    // blank. Both ways of inserting have to stay silent there.
    picker.onBtnInsertClicked(grid->model()->index(2, 5));
    picker.insertButton()->click();
    QCOMPARE(inserted.count(), 0);
    picker.onCellClicked(2, 5);
    QCOMPARE(picker.previewLabel()->text(), QString());

    // The grid showed the second category until now; this call brings back the first, and the next
    // one leaves it as it is.
    picker.onListOcxClicked(1, 1, 0);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("①"));
    picker.onListOcxClicked(0, 2, 0);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("①"));
}

void tst_SpecialChar::withoutCategories_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("no settings file") << "missing";
    QTest::newRow("empty Category group") << "emptyCategory";
}

void tst_SpecialChar::withoutCategories()
{
    QFETCH(QString, fixture);
    useFixture(fixture.toLatin1().constData());
    YDKSpecialCharDlg picker;
    QSignalSpy inserted(&picker, &YDKSpecialCharDlg::speChar);
    QCOMPARE(picker.categoryList()->count(), 0);
    QCOMPARE(picker.characterGrid()->rowCount(), 0);
    // With no category there is no current cell, so neither the button nor asking for category 0
    // may emit a character.
    picker.insertButton()->click();
    picker.showCategory(0);
    QCOMPARE(inserted.count(), 0);
}

void tst_SpecialChar::closingFrameReenablesButton()
{
    useFixture("twoCategories");
    QWidget opener;
    auto *button = new QPushButton(QStringLiteral("特殊字符"), &opener);
    opener.show();

    auto *frame = new YDKDialog(true);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setParent(&opener);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    frame->setTitle(QStringLiteral("特殊字符"));
    // The picker starts as a child of the opener, and setContentWidget() then takes it into the
    // frame.
    auto *picker = new YDKSpecialCharDlg(&opener);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    frame->setContentWidget(picker);
    connect(picker, &YDKSpecialCharDlg::closeWidget, frame, &QWidget::close);
    // The signal carries the new state as a bool, so it can drive setEnabled() directly.
    connect(picker, &YDKSpecialCharDlg::enableBtn, button, &QWidget::setEnabled);
    frame->show();
    // Disabled by hand, as an opener does while its picker is up, so that the last check proves
    // the closing enabled it again.
    button->setEnabled(false);

    QPointer<YDKDialog> guard(frame);
    picker->closeButton()->click();
    // The frame is deleted some time after it closes, through the event loop, so the pointer is
    // polled instead of checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    QVERIFY(button->isEnabled());
}

QTEST_MAIN(tst_SpecialChar)
#include "tst_specialchar.moc"
