/*
 * Drives a month calendar through its child widgets, found by object name, and checks what a user
 * would see and which signals come out. Apart from the close-button test, which needs a popup with
 * an owner, each test builds a Calendar, acts on it and reads the result back through the widget,
 * the view and the model. The selected date, the shown page and the view's current cell are
 * separate states: paging moves the last two and leaves the selection alone. Tests that depend on
 * the default locale set it before the calendar is built.
 */
#include "RVNCalendarModel.h"
#include "RVNCalendarView.h"
#include "RVNCalendarWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Holds the widget by value and plain pointers to children that the widget owns, so the pointers
// are good only as long as the fixture lives.
struct Calendar
{
    // The date becomes both the selection and the shown page; the time of day is not read back by
    // these tests.
    explicit Calendar(const QDate &date)
        : widget(QDateTime(date, QTime(9, 30)))
    {
        // The view comes first because the model is reached through it. The names must match those
        // the widget sets, since findChild() gives null for a name it does not find.
        view = widget.findChild<RVNCalendarView *>(QStringLiteral("qt_calendar_calendarview"));
        model = qobject_cast<RVNCalendarModel *>(view->model());
        yearButton = widget.findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        yearEdit = widget.findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
        monthCombo = widget.findChild<QComboBox *>(QStringLiteral("qt_calendar_monthComboBox"));
        prevMonth = widget.findChild<QPushButton *>(QStringLiteral("qt_calendar_prevmonth"));
        nextMonth = widget.findChild<QPushButton *>(QStringLiteral("qt_calendar_nextmonth"));
    }
    bool show()
    {
        // Returns false if the window is not exposed within ten seconds, so callers wrap it in
        // QVERIFY. Tests that ask isVisible() or click into the grid need it, because a child
        // counts as visible only once its window is shown.
        widget.show();
        return QTest::qWaitForWindowExposed(&widget, 10000);
    }
    // The date under the view's current index, which can differ from selectedDate(): after paging
    // from 2024-01-31 to February it is 2024-02-29 while the selection is still 31 January.
    QDate currentDate() const
    {
        const QModelIndex index = view->currentIndex();
        return model->cellDate(index.row(), index.column());
    }
    // Joins the head buttons in the order findChildren() returns them, so a comparison checks
    // their order as well as their texts. Without such buttons the result is empty.
    QString headText() const
    {
        QString text;
        for (QPushButton *b : widget.findChildren<QPushButton *>()) {
            if (b->property("RVNHeadBtn").toBool())
                text += b->text();
        }
        return text;
    }

    RVNCalendarWidget widget;
    RVNCalendarView *view;
    RVNCalendarModel *model;
    QToolButton *yearButton;
    QSpinBox *yearEdit;
    QComboBox *monthCombo;
    QPushButton *prevMonth;
    QPushButton *nextMonth;
};

} // namespace

class tst_RVNCalendarWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test and each data row, also after a failure, so a locale set
    // by one test cannot reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void weekdayHeadFollowsLocale_data();
    void weekdayHeadFollowsLocale();
    void layoutAndTexts();
    void cellColours();
    void yearEditing_data();
    void yearEditing();
    void monthFromComboKeepsDayInMonth();
    void arrowsAtRangeEnds();
    void movesArePassedToEdit();
    void clickSelectsAndReports();
    void everyDayLiesInTheGrid();
    void closeButtonHidesPopup();
    void followsDateField();
    void yearEditingEndsOnEscape();
    void typedDateSelects();
    void noSelectionIgnoresInput();
    void monthTextFitsItsBox();
};

// The head is expected only for weeks starting on Sunday or Monday; the grid has to follow the
// locale in each row.
void tst_RVNCalendarWidget::weekdayHeadFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("firstDay");

    QTest::newRow("Sunday first") << QLocale(QLocale::English, QLocale::UnitedStates) << "日一二三四五六"
                                  << int(Qt::Sunday);
    QTest::newRow("Monday first") << QLocale(QLocale::German, QLocale::Germany) << "一二三四五六日" << int(Qt::Monday);
    QTest::newRow("Saturday first: no head, grid still from Saturday")
        << QLocale(QLocale::Persian, QLocale::Iran) << "" << int(Qt::Saturday);
}

void tst_RVNCalendarWidget::weekdayHeadFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, head);
    QFETCH(int, firstDay);

    // Checks the row itself: if Qt's locale data disagrees with firstDay, the failure shows here
    // and is not blamed on the widget.
    QCOMPARE(int(locale.firstDayOfWeek()), firstDay);
    QLocale::setDefault(locale);
    Calendar c(QDate(2024, 3, 14));
    QCOMPARE(c.headText(), head);
    QCOMPARE(int(c.widget.firstDayOfWeek()), firstDay);
    // Cell (0, 0) is the top left day, so its weekday shows where the grid starts even when there
    // is no head to read.
    QCOMPARE(int(c.model->cellDate(0, 0).dayOfWeek()), firstDay);
}

void tst_RVNCalendarWidget::layoutAndTexts()
{
    // The sizes below are read after showing, when the layouts have been applied.
    Calendar c(QDate(2024, 3, 14));
    QVERIFY(c.show());
    QCOMPARE(c.widget.size(), QSize(251, 266));
    QCOMPARE(c.widget.sizeHint(), c.widget.minimumSizeHint());
    QCOMPARE(c.widget.findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"))->size(), QSize(251, 28));
    QCOMPARE(c.monthCombo->size(), QSize(46, 20));
    QCOMPARE(c.monthCombo->count(), 12);
    QCOMPARE(c.monthCombo->itemText(0), QStringLiteral("1月"));
    QCOMPARE(c.monthCombo->itemText(11), QStringLiteral("12月"));
    // The combo index counts from 0 while months count from 1, so March is 2.
    QCOMPARE(c.monthCombo->currentIndex(), 2);
    QCOMPARE(c.yearButton->text(), QStringLiteral("2024"));
    // The year editor takes the place of the year button only while a year is being edited.
    QVERIFY(!c.yearEdit->isVisible());
    QCOMPARE(c.widget.findChild<QLabel *>(QStringLiteral("qt_calendar_yearText"))->text(), QStringLiteral("年"));
    // No week numbers and no weekday row: the grid is six weeks of seven days.
    QCOMPARE(c.model->rowCount(), 6);
    QCOMPARE(c.model->columnCount(), 7);
    QCOMPARE(c.widget.selectedDate(), QDate(2024, 3, 14));
    QVERIFY(!c.widget.styleSheet().isEmpty());
}

void tst_RVNCalendarWidget::cellColours()
{
    Calendar c(QDate(2024, 3, 14));
    // Goes from date to cell to colour. dateCell() is what fills row and column, so the date has
    // to lie on the shown page.
    const auto cell = [&c](const QDate &date, int role) {
        int row;
        int column;
        c.model->dateCell(date, &row, &column);
        return c.model->data(c.model->index(row, column), role).value<QColor>();
    };
    QCOMPARE(cell(QDate(2024, 3, 11), Qt::BackgroundRole), QColor(QStringLiteral("#fbfbfb"))); // Monday
    QCOMPARE(cell(QDate(2024, 3, 16), Qt::BackgroundRole), QColor(QStringLiteral("#efefef"))); // Saturday
    QCOMPARE(cell(QDate(2024, 3, 16), Qt::ForegroundRole), QColor(QStringLiteral("#585858")));
    QCOMPARE(cell(QDate(2024, 3, 17), Qt::ForegroundRole), QColor(QStringLiteral("#585858")));

    // The first colour is the text, the second the background. The same model has to answer with
    // them at once, without the calendar being built again.
    c.widget.setWeekendColors(Qt::red, Qt::yellow);
    QCOMPARE(cell(QDate(2024, 3, 17), Qt::ForegroundRole), QColor(Qt::red));
    QCOMPARE(cell(QDate(2024, 3, 17), Qt::BackgroundRole), QColor(Qt::yellow));
}

// "typed" is sent as key presses and "current" is the cell expected afterwards. The rows at 1751
// and 1752 lie on both sides of the lowest year accepted.
void tst_RVNCalendarWidget::yearEditing_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("current");

    QTest::newRow("1700 keeps the shown year") << QDate(2023, 3, 31) << "1700" << QDate(2023, 3, 31);
    QTest::newRow("1751 keeps the shown year") << QDate(2023, 3, 31) << "1751" << QDate(2023, 3, 31);
    QTest::newRow("1752 is the first year") << QDate(2023, 3, 31) << "1752" << QDate(1752, 3, 31);
    QTest::newRow("2024 shows the same month") << QDate(2023, 3, 31) << "2024" << QDate(2024, 3, 31);
    // February 2023 has no 29th, so the current day falls back to the 28th.
    QTest::newRow("the day kept where the month has it") << QDate(2024, 2, 29) << "2023" << QDate(2023, 2, 28);
}

// One editing round: a click swaps the button for the spin box, the digits are typed, and Return
// swaps them back and turns the page.
void tst_RVNCalendarWidget::yearEditing()
{
    QFETCH(QDate, start);
    QFETCH(QString, typed);
    QFETCH(QDate, current);

    Calendar c(start);
    QVERIFY(c.show());
    QTest::mouseClick(c.yearButton, Qt::LeftButton);
    QVERIFY(c.yearEdit->isVisible());
    QVERIFY(!c.yearButton->isVisible());

    // Nothing is selected or cleared here first, so the click on the button must leave the old
    // year ready to be overwritten by the first digit.
    QTest::keyClicks(c.yearEdit, typed);
    QTest::keyClick(c.yearEdit, Qt::Key_Return);
    QVERIFY(!c.yearEdit->isVisible());
    QVERIFY(c.yearButton->isVisible());
    QCOMPARE(c.widget.yearShown(), current.year());
    QCOMPARE(c.yearButton->text(), QString::number(current.year()));
    QCOMPARE(c.currentDate(), current);
    QCOMPARE(c.widget.selectedDate(), start); // paging does not select
}

void tst_RVNCalendarWidget::monthFromComboKeepsDayInMonth()
{
    Calendar c(QDate(2024, 1, 31));
    QSignalSpy paged(&c.widget, &RVNCalendarWidget::currentPageChanged);
    // Emitted by hand because activated() stands for a choice by the user; setting the index from
    // code would not send it.
    emit c.monthCombo->activated(1); // "2月"
    QCOMPARE(c.widget.monthShown(), 2);
    // 31 January has no counterpart in February, and 2024 is a leap year, so the current day
    // becomes the 29th.
    QCOMPARE(c.currentDate(), QDate(2024, 2, 29));
    QCOMPARE(c.widget.selectedDate(), QDate(2024, 1, 31));
    // One choice must report one page change, with the year before the month in the arguments.
    QCOMPARE(paged.count(), 1);
    QCOMPARE(paged.at(0), (QVariantList {2024, 2}));
}

void tst_RVNCalendarWidget::arrowsAtRangeEnds()
{
    Calendar c(QDate(2024, 3, 20));
    // The minimum lies inside the shown month. February is wholly out of range, so the back arrow
    // goes off although March remains partly usable.
    c.widget.setMinimumDate(QDate(2024, 3, 15));
    QVERIFY(!c.prevMonth->isEnabled());
    QVERIFY(c.nextMonth->isEnabled());
    // Every month stays in the list whatever the range.
    QCOMPARE(c.monthCombo->count(), 12);
    for (int i = 0; i < 12; ++i)
        QVERIFY(c.monthCombo->model()->flags(c.monthCombo->model()->index(i, 0)) & Qt::ItemIsEnabled);

    QTest::mouseClick(c.nextMonth, Qt::LeftButton);
    QCOMPARE(c.widget.monthShown(), 4);
    QVERIFY(c.prevMonth->isEnabled());

    // April is already on screen, so the arrow has to be updated by the new limit itself and not
    // only by a page change.
    c.widget.setMaximumDate(QDate(2024, 4, 30));
    QVERIFY(!c.nextMonth->isEnabled());
    // A month before the minimum is clamped to the minimum's page.
    emit c.monthCombo->activated(0);
    // January was asked for, but the first day allowed is 15 March, so both the page and the
    // current cell land there and not on the selected 20th.
    QCOMPARE(c.widget.monthShown(), 3);
    QCOMPARE(c.currentDate(), QDate(2024, 3, 15));
}

// The field is told the date asked for, while the selection stays within the range. From the 16th,
// the first Left gives 15 for both; the second passes on 14 but the selection stays at 15, so
// selectionChanged comes once for two moves.
void tst_RVNCalendarWidget::movesArePassedToEdit()
{
    Calendar c(QDate(2024, 3, 16));
    c.widget.setMinimumDate(QDate(2024, 3, 15));
    QSignalSpy passed(&c.widget, &RVNCalendarWidget::passDateToEdit);
    QSignalSpy selection(&c.widget, &RVNCalendarWidget::selectionChanged);

    QTest::keyClick(c.view, Qt::Key_Left);
    QTest::keyClick(c.view, Qt::Key_Left);
    QCOMPARE(passed.count(), 2);
    QCOMPARE(passed.at(0).at(0).toDate(), QDate(2024, 3, 15));
    QCOMPARE(passed.at(1).at(0).toDate(), QDate(2024, 3, 14)); // as requested, outside the range
    QCOMPARE(c.widget.selectedDate(), QDate(2024, 3, 15)); // the selection is clamped
    QCOMPARE(selection.count(), 1);

    // Page Down moves a month on from the clamped 15 March, not from the 14th that was passed on
    // last.
    QTest::keyClick(c.view, Qt::Key_PageDown);
    QCOMPARE(passed.last().at(0).toDate(), QDate(2024, 4, 15));
    QCOMPARE(c.widget.monthShown(), 4);

    // Created after the moves so that it counts the Return key alone.
    QSignalSpy activated(&c.widget, &RVNCalendarWidget::activated);
    QTest::keyClick(c.view, Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toDate(), QDate(2024, 4, 15));
}

void tst_RVNCalendarWidget::clickSelectsAndReports()
{
    Calendar c(QDate(2024, 3, 16));
    QVERIFY(c.show());
    QSignalSpy clicked(&c.widget, &RVNCalendarWidget::clicked);
    QSignalSpy passed(&c.widget, &RVNCalendarWidget::passDateToEdit);
    int row;
    int column;
    // The cell is looked up from the date, so the test does not depend on which weekday the grid
    // starts with.
    c.model->dateCell(QDate(2024, 3, 27), &row, &column);
    // Item views take mouse input on their viewport, and visualRect() is in viewport coordinates.
    QTest::mouseClick(c.view->viewport(), Qt::LeftButton, {}, c.view->visualRect(c.model->index(row, column)).center());
    QCOMPARE(c.widget.selectedDate(), QDate(2024, 3, 27));
    // A single click must give one report on each signal, not a second one through the change of
    // selection.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(passed.count(), 1);
    QCOMPARE(passed.at(0).at(0).toDate(), QDate(2024, 3, 27));
}

// The grid is divided among its seven days and six weeks within the view: the last column (a
// Sunday where weeks start on Monday) shows whole and is picked by a click like the others.
void tst_RVNCalendarWidget::everyDayLiesInTheGrid()
{
    Calendar c(QDate(2026, 12, 16));
    QVERIFY(c.show());
    const QRect grid = c.view->viewport()->rect();
    for (int row = 0; row < c.model->rowCount(); ++row) {
        for (int column = 0; column < c.model->columnCount(); ++column) {
            const QRect cell = c.view->visualRect(c.model->index(row, column));
            // QRect::contains() wants the whole cell inside and refuses a null rectangle, so a
            // cell that is cut off or has no place at all fails. The message names the cell and
            // both sizes.
            QVERIFY2(grid.contains(cell),
                qPrintable(QStringLiteral("cell %1,%2 at %3,%4 %5x%6 in %7x%8")
                               .arg(row)
                               .arg(column)
                               .arg(cell.x())
                               .arg(cell.y())
                               .arg(cell.width())
                               .arg(cell.height())
                               .arg(grid.width())
                               .arg(grid.height())));
        }
    }
    const int lastColumn = c.model->columnCount() - 1;
    // This is the 21st cell of the grid, so a few leading days of November still leave it in
    // December, which the next check confirms.
    const QDate last = c.model->cellDate(2, lastColumn);
    QCOMPARE(last.month(), 12);
    QTest::mouseClick(
        c.view->viewport(), Qt::LeftButton, {}, c.view->visualRect(c.model->index(2, lastColumn)).center());
    QCOMPARE(c.widget.selectedDate(), last);
}

void tst_RVNCalendarWidget::closeButtonHidesPopup()
{
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner, 10000));
    // The owner deletes the popup as its child, so it is created with new and never deleted here.
    auto *popup = new RVNCalendarWidget(QDateTime::currentDateTime(), &owner);
    // Set before show(), because changing the window flags hides a widget.
    popup->setWindowFlags(Qt::Popup);
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup, 10000));

    QPushButton *close = nullptr;
    // The button is recognised by the image named in its style sheet; if several matched, the last
    // would be taken.
    for (QPushButton *b : popup->findChildren<QPushButton *>()) {
        if (b->styleSheet().contains(QLatin1String("user_closeon.png")))
            close = b;
    }
    QVERIFY(close);
    QCOMPARE(close->size(), QSize(30, 30));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QVERIFY(owner.findChild<RVNCalendarWidget *>()); // hidden, not destroyed
}

void tst_RVNCalendarWidget::followsDateField()
{
    Calendar c(QDate(2024, 3, 16));
    // Year, month and day all differ from the start value, so each part of the display has to
    // move: July is page 7 and combo index 6.
    c.widget.dateTimeChanged(QDateTime(QDate(2025, 7, 4), QTime(8, 0)));
    QCOMPARE(c.widget.selectedDate(), QDate(2025, 7, 4));
    QCOMPARE(c.widget.yearShown(), 2025);
    QCOMPARE(c.widget.monthShown(), 7);
    QCOMPARE(c.monthCombo->currentIndex(), 6);
}

void tst_RVNCalendarWidget::yearEditingEndsOnEscape()
{
    Calendar c(QDate(2023, 3, 31));
    QVERIFY(c.show());
    QTest::mouseClick(c.yearButton, Qt::LeftButton);
    QTest::keyClicks(c.yearEdit, QStringLiteral("2030"));
    // The key goes to the calendar, not to the spin box. It must end the editing and drop the
    // typed 2030.
    QTest::keyClick(&c.widget, Qt::Key_Escape);
    QVERIFY(!c.yearEdit->isVisible());
    QCOMPARE(c.widget.yearShown(), 2023);
    // The editor's own value has to return to the shown year too, so that 2030 does not come back
    // the next time it opens.
    QCOMPARE(c.yearEdit->value(), 2023);
}

void tst_RVNCalendarWidget::typedDateSelects()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); // short format yyyy/M/d
    Calendar c(QDate(2024, 3, 16));
    QVERIFY(c.show());
    QSignalSpy activated(&c.widget, &RVNCalendarWidget::activated);
    // The format starts with the year, so four digits replace only that part and 16 March is kept.
    // Return then takes over the typed date.
    QTest::keyClicks(c.view, QStringLiteral("2021"));
    QTest::keyClick(c.view, Qt::Key_Return);
    QCOMPARE(c.widget.selectedDate(), QDate(2021, 3, 16));
    QCOMPARE(c.widget.yearShown(), 2021);
    QCOMPARE(activated.count(), 1);
}

void tst_RVNCalendarWidget::noSelectionIgnoresInput()
{
    Calendar c(QDate(2024, 3, 16));
    c.widget.setSelectionMode(RVNCalendarWidget::NoSelection);
    QVERIFY(c.show());
    QSignalSpy passed(&c.widget, &RVNCalendarWidget::passDateToEdit);
    // An arrow key and typed digits would each move the date in the other selection tests; here
    // neither may reach the field or the selection.
    QTest::keyClick(c.view, Qt::Key_Right);
    QTest::keyClicks(c.view, QStringLiteral("2021"));
    QCOMPARE(passed.count(), 0);
    QCOMPARE(c.widget.selectedDate(), QDate(2024, 3, 16));
    // No typed-entry frame: the only label is "年".
    QCOMPARE(c.widget.findChildren<QLabel *>().size(), 1);

    // The wheel still turns the page.
    const QPoint pos = c.view->viewport()->rect().center();
    // An angle delta of -120 is one notch towards the user, which turns one page forward, from
    // March to April.
    QWheelEvent wheel(pos, c.view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(c.view->viewport(), &wheel);
    QCOMPARE(c.widget.monthShown(), 4);
}

namespace {
// The rightmost column left of the arrow that holds dark text pixels, -1 for none.
int lastTextColumn(QComboBox *combo, int arrowLeft)
{
    // The grabbed image is in device pixels while arrowLeft is in widget coordinates, hence the
    // ratio on the way in and out. At a ratio of 2 and an arrow at 30 the scan starts at column
    // 59, and a hit there returns 29.
    const QImage image = combo->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // Runs from right to left, so the first dark pixel found is in the rightmost text column.
    for (int x = int(arrowLeft * ratio) - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 100)
                return int(x / ratio);
        }
    }
    return -1;
}
} // namespace

void tst_RVNCalendarWidget::monthTextFitsItsBox()
{
    // "12月" showed as "12)" in the 46-pixel month box: the box's padding clipped the last glyph.
    Calendar cal(QDate(2024, 12, 14));
    QVERIFY(cal.show());
    QComboBox *combo = cal.monthCombo;
    QStyleOptionComboBox option;
    // Only the style knows where the arrow sits. It is left out of the scan because its dark
    // pixels would pass for text.
    option.initFrom(combo);
    option.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    // Measures the same box twice, with and without "月"; the difference is how much of that glyph
    // is visible.
    const int withMonth = lastTextColumn(combo, arrow.left());
    combo->setItemText(11, QStringLiteral("12"));
    const int digitsOnly = lastTextColumn(combo, arrow.left());
    // Rules out the -1 for "no text", which would make the difference below too large.
    QVERIFY(digitsOnly > 0);
    // The whole of "月" shows after the digits, not its first stroke.
    const int glyph = QFontMetrics(combo->font()).horizontalAdvance(QStringLiteral("月"));
    // The drawn strokes are narrower than the glyph's advance, so two thirds is enough: an advance
    // of 12 asks for 8 columns.
    QVERIFY2(withMonth - digitsOnly >= glyph * 2 / 3,
        qPrintable(QStringLiteral("%1 %2 %3").arg(withMonth).arg(digitsOnly).arg(glyph)));
}

// Creates the QApplication that widgets need, then runs the slots. As the class is declared in a
// .cpp file, its moc output has to be included after it.
QTEST_MAIN(tst_RVNCalendarWidget)
#include "tst_calendarwidget.moc"
