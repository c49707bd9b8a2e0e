/*
 * Checks the parts of a calendar: the model that maps dates to cells, the view that turns keys,
 * wheel and mouse into signals, the validator that edits a typed date section by section, and the
 * navigator that shows such typing in a frame over a widget. The view only asks for a date through
 * its signals and nothing here connects them to the model, so each input starts from the date that
 * the test itself made current. Model and validator are mostly tested alone, and the view through
 * the Grid fixture. Tests that need a laid-out window show it and wait until it is exposed.
 */
#include "RVNCalendarDateValidator.h"
#include "RVNCalendarModel.h"
#include "RVNCalendarTextNavigator.h"
#include "RVNCalendarView.h"

#include <QFrame>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A model and view joined as the calendar joins them, without headers, on a shown window.
struct Grid
{
    // The window is built but not shown; tests that click cells call show themselves. Week numbers
    // and the header row are switched off so that cell (0, 0) is the first date.
    explicit Grid(const QDate &date)
        : model(date)
    {
        model.setWeekNumbersShown(false);
        model.setHorizontalHeaderFormat(RVNCalendarModel::NoHorizontalHeader);
        model.setFirstColumnDay(Qt::Monday);
        auto *layout = new QVBoxLayout(&window);
        view = new RVNCalendarView(&window);
        layout->addWidget(view);
        view->setModel(&model);
        // Model and view are linked both ways, as the model takes the palette for its cell formats
        // from the view.
        model.setView(view);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        window.resize(300, 250);
        // Comes last because it needs the selection model, which the view gets from setModel.
        makeCurrent(date);
    }
    // NoUpdate moves the current cell without selecting it. The date must lie within the 42 shown
    // days, since dateCell gives (-1, -1) otherwise.
    void makeCurrent(const QDate &date)
    {
        int row;
        int column;
        model.dateCell(date, &row, &column);
        view->selectionModel()->setCurrentIndex(model.index(row, column), QItemSelectionModel::NoUpdate);
    }
    // The result is in viewport coordinates, so the tests send their mouse and wheel events to the
    // viewport.
    QPoint cellCentre(const QDate &date) const
    {
        int row;
        int column;
        model.dateCell(date, &row, &column);
        return view->visualRect(model.index(row, column)).center();
    }

    QWidget window;
    RVNCalendarModel model;
    // Owned by the window as its child. Members are destroyed in reverse order, so the model goes
    // first, while the view still exists.
    RVNCalendarView *view;
};

// Feeds key events straight to the validator, with no widget in between.
void typeKeys(RVNCalendarDateValidator &validator, const QList<int> &keys)
{
    for (int key : keys) {
        // The Qt codes for the digit keys equal their character codes, so the key can be used as
        // its own text. Other keys, such as the arrows, carry an empty text.
        const QString text = key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(key)) : QString();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        validator.handleKeyEvent(&event);
    }
}

} // namespace

// The slots share no fixture; each test creates its own model, grid or validator, so their order
// does not matter.
class tst_RVNCalendarGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsAndDates_data();
    void cellsAndDates();
    void cellFormats();
    void rangeRules();
    void keysRequestDates_data();
    void keysRequestDates();
    void wheelTurnsPage();
    void mouseClicks_data();
    void mouseClicks();
    void readOnlyIgnoresInput();
    void typedDate_data();
    void typedDate();
    void navigatorFrame();
};

void tst_RVNCalendarGrid::cellsAndDates_data()
{
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<QDate>("page");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QDate>("firstCell");
    QTest::addColumn<QPoint>("firstOfMonth"); // (row, column)

    // A month that starts in the first column is moved down to the second row, so a full week of
    // the month before stays visible. June 2026 starts on a Monday, hence the first cell seven
    // days earlier, on 25 May.
    QTest::newRow("month starting on the first weekday column")
        << int(Qt::Monday) << QDate(2026, 6, 1) << false << QDate(2026, 5, 25) << QPoint(1, 0);
    QTest::newRow("Sunday first, Thursday start")
        << int(Qt::Sunday) << QDate(2024, 2, 1) << false << QDate(2024, 1, 28) << QPoint(0, 4);
    QTest::newRow("Saturday first, Saturday start")
        << int(Qt::Saturday) << QDate(2025, 11, 1) << false << QDate(2025, 10, 25) << QPoint(1, 0);
    QTest::newRow("Monday first, Friday start")
        << int(Qt::Monday) << QDate(2024, 3, 1) << false << QDate(2024, 2, 26) << QPoint(0, 4);
    // The same month as in the row above; the header row and the week number column each shift the
    // cell by one, from (0, 4) to (1, 5).
    QTest::newRow("with header row and week numbers")
        << int(Qt::Monday) << QDate(2024, 3, 1) << true << QDate(2024, 2, 26) << QPoint(1, 5);
}

void tst_RVNCalendarGrid::cellsAndDates()
{
    QFETCH(int, firstDay);
    QFETCH(QDate, page);
    QFETCH(bool, headers);
    QFETCH(QDate, firstCell);
    QFETCH(QPoint, firstOfMonth);

    RVNCalendarModel model(page);
    model.setFirstColumnDay(Qt::DayOfWeek(firstDay));
    // The model starts with both headers on, so the row with headers needs no setup.
    if (!headers) {
        model.setWeekNumbersShown(false);
        model.setHorizontalHeaderFormat(RVNCalendarModel::NoHorizontalHeader);
    }
    const int base = headers ? 1 : 0;
    QCOMPARE(model.rowCount(), base + 6);
    QCOMPARE(model.columnCount(), base + 7);
    QCOMPARE(model.cellDate(base, base), firstCell);
    // Six rows of seven days make 42 cells, so the last is 41 days after the first. The row below
    // it has no date.
    QCOMPARE(model.cellDate(base + 5, base + 6), firstCell.addDays(41));
    QCOMPARE(model.cellDate(base + 6, base), QDate());
    if (headers) {
        QCOMPARE(model.cellDate(0, 1), QDate());
        // The second week row is used, and its number must agree with the ISO week from QDate. For
        // 4 March 2024 that is 10.
        QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toInt(), firstCell.addDays(7).weekNumber());
    }

    int row;
    int column;
    model.dateCell(page, &row, &column);
    QCOMPARE(QPoint(row, column), firstOfMonth);
    QCOMPARE(model.data(model.index(row, column), Qt::DisplayRole).toInt(), 1);
    // One day before the first cell and one after the last both give (-1, -1), which pins the two
    // ends of the range.
    model.dateCell(firstCell.addDays(-1), &row, &column);
    QCOMPARE(QPoint(row, column), QPoint(-1, -1));
    model.dateCell(firstCell.addDays(42), &row, &column);
    QCOMPARE(QPoint(row, column), QPoint(-1, -1));
}

// Shows which format wins when several apply to a cell: being outside the range or the month beats
// the format set for the weekday.
void tst_RVNCalendarGrid::cellFormats()
{
    Grid grid(QDate(2024, 3, 20));
    RVNCalendarModel &model = grid.model;
    model.setMinimumDate(QDate(2024, 3, 15));
    QTextCharFormat saturday;
    saturday.setForeground(QBrush(Qt::red));
    model.setDayFormat(Qt::Saturday, saturday);
    const QPalette pal = grid.view->palette();

    const auto format = [&model](const QDate &date) {
        int row;
        int column;
        model.dateCell(date, &row, &column);
        return model.cellFormat(row, column);
    };
    const auto flags = [&model](const QDate &date) {
        int row;
        int column;
        model.dateCell(date, &row, &column);
        return model.flags(model.index(row, column));
    };
    // Before the minimum: window background, not selectable.
    QCOMPARE(format(QDate(2024, 3, 14)).background().color(), pal.color(QPalette::Inactive, QPalette::Window));
    QCOMPARE(flags(QDate(2024, 3, 14)), Qt::NoItemFlags);
    QVERIFY(flags(QDate(2024, 3, 15)) & Qt::ItemIsEnabled);
    // Another month's date is greyed out even on a Saturday.
    QCOMPARE(format(QDate(2024, 4, 6)).foreground().color(), pal.color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(format(QDate(2024, 3, 23)).foreground().color(), QColor(Qt::red));
    QCOMPARE(format(QDate(2024, 3, 22)).foreground().color(), pal.color(QPalette::Inactive, QPalette::Text));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

// The steps build on each other, since every call starts from the range and date left by the one
// before.
void tst_RVNCalendarGrid::rangeRules()
{
    RVNCalendarModel model(QDate(2024, 3, 10));
    QCOMPARE(model.minimumDate(), QDate::fromJulianDay(1));
    QCOMPARE(model.maximumDate(), QDate(7999, 12, 31));

    model.setMinimumDate(QDate());
    QCOMPARE(model.minimumDate(), QDate::fromJulianDay(1));
    // The current date, 10 March, lies after the new maximum and is pulled back to it.
    model.setMaximumDate(QDate(2024, 2, 1));
    QCOMPARE(model.date(), QDate(2024, 2, 1));
    // A minimum later than the maximum wins: the maximum moves up to 1 May and the date follows,
    // so the range never turns round.
    model.setMinimumDate(QDate(2024, 5, 1));
    QCOMPARE(model.maximumDate(), QDate(2024, 5, 1));
    QCOMPARE(model.date(), QDate(2024, 5, 1));

    // The ends are given in the wrong order and get swapped. The date was 1 May, which is now too
    // early, and moves to 1 June.
    model.setRange(QDate(2024, 12, 31), QDate(2024, 6, 1));
    QCOMPARE(model.minimumDate(), QDate(2024, 6, 1));
    QCOMPARE(model.maximumDate(), QDate(2024, 12, 31));
    QCOMPARE(model.date(), QDate(2024, 6, 1));
    model.setDate(QDate(2030, 1, 1));
    QCOMPARE(model.date(), QDate(2024, 12, 31));
}

// All rows start from 31 January 2024, a Wednesday. Home and End go to the ends of the month, not
// of the week row, and End still sends a signal although the date stays the same.
void tst_RVNCalendarGrid::keysRequestDates_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("up") << int(Qt::Key_Up) << QDate(2024, 1, 24);
    QTest::newRow("down") << int(Qt::Key_Down) << QDate(2024, 2, 7);
    QTest::newRow("left") << int(Qt::Key_Left) << QDate(2024, 1, 30);
    QTest::newRow("right") << int(Qt::Key_Right) << QDate(2024, 2, 1);
    QTest::newRow("home") << int(Qt::Key_Home) << QDate(2024, 1, 1);
    QTest::newRow("end") << int(Qt::Key_End) << QDate(2024, 1, 31);
    QTest::newRow("page up") << int(Qt::Key_PageUp) << QDate(2023, 12, 31);
    // February has no 31st, so the day is cut to the last one, the 29th in a leap year.
    QTest::newRow("page down, day kept within the month") << int(Qt::Key_PageDown) << QDate(2024, 2, 29);
}

void tst_RVNCalendarGrid::keysRequestDates()
{
    QFETCH(int, key);
    QFETCH(QDate, expected);

    Grid grid(QDate(2024, 1, 31));
    QSignalSpy changed(grid.view, &RVNCalendarView::changeDate);
    QTest::keyClick(grid.view, Qt::Key(key));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDate(), expected);
    QCOMPARE(changed.at(0).at(1).toBool(), true);

    QSignalSpy finished(grid.view, &RVNCalendarView::editingFinished);
    // Both the main Enter key and the one on the keypad must finish the editing, which makes two
    // signals.
    QTest::keyClick(grid.view, Qt::Key_Return);
    QTest::keyClick(grid.view, Qt::Key_Enter);
    QCOMPARE(finished.count(), 2);
}

void tst_RVNCalendarGrid::wheelTurnsPage()
{
    Grid grid(QDate(2024, 3, 31));
    QSignalSpy shown(grid.view, &RVNCalendarView::showDate);
    const QPoint pos = grid.cellCentre(QDate(2024, 3, 31));
    // One wheel notch is 120 units, so 240 turns two pages back, from 31 March to 31 January.
    QWheelEvent up(pos, grid.view->mapToGlobal(pos), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.view->viewport(), &up);
    QWheelEvent down(pos, grid.view->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.view->viewport(), &down);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(0).at(0).toDate(), QDate(2024, 1, 31));
    // The count starts from March again, because the view only reported January and nobody applied
    // it. From January the result would have been 29 February. April has 30 days, so the day is
    // cut.
    QCOMPARE(shown.at(1).at(0).toDate(), QDate(2024, 4, 30));
}

void tst_RVNCalendarGrid::mouseClicks_data()
{
    QTest::addColumn<QDate>("target");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("date inside the range") << QDate(2024, 3, 20) << true;
    QTest::newRow("date of the next month") << QDate(2024, 4, 2) << true;
    // 4 March is on the shown page but one day before the minimum set in the test, so its cell is
    // disabled and the click must cause no signal at all.
    QTest::newRow("date before the minimum") << QDate(2024, 3, 4) << false;
}

void tst_RVNCalendarGrid::mouseClicks()
{
    QFETCH(QDate, target);
    QFETCH(bool, accepted);

    Grid grid(QDate(2024, 3, 10));
    grid.model.setMinimumDate(QDate(2024, 3, 5));
    grid.window.show();
    // The cell rectangles depend on the final layout, so the click position is worked out only
    // once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&grid.window, 10000));
    QSignalSpy changed(grid.view, &RVNCalendarView::changeDate);
    QSignalSpy clicked(grid.view, &RVNCalendarView::clicked);

    QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {}, grid.cellCentre(target));
    QCOMPARE(clicked.count(), accepted ? 1 : 0);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(clicked.at(0).at(0).toDate(), target);
}

// Read-only blocks what would pick a date, by key or by mouse, but not paging.
void tst_RVNCalendarGrid::readOnlyIgnoresInput()
{
    Grid grid(QDate(2024, 3, 10));
    grid.view->setReadOnly(true);
    grid.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.window, 10000));
    QSignalSpy changed(grid.view, &RVNCalendarView::changeDate);
    QSignalSpy clicked(grid.view, &RVNCalendarView::clicked);
    QSignalSpy shown(grid.view, &RVNCalendarView::showDate);

    QTest::keyClick(grid.view, Qt::Key_Down);
    QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {}, grid.cellCentre(QDate(2024, 3, 20)));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(clicked.count(), 0);

    // The wheel still turns the page.
    const QPoint pos = grid.cellCentre(QDate(2024, 3, 10));
    QWheelEvent wheel(pos, grid.view->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.view->viewport(), &wheel);
    QCOMPARE(shown.count(), 1);
}

// In the expected text the bold part marks the section being edited. An untouched section is bold
// as a whole; after typing, only the digits entered so far are. The edited section is padded with
// zeros even where the format asks for none.
void tst_RVNCalendarGrid::typedDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("text");

    const QList<int> three1 = {Qt::Key_3, Qt::Key_1};
    QTest::newRow("3 and 1 complete the day and move on")
        << "dd.MM.yyyy" << QDate(2024, 1, 15) << three1 << QDate(2024, 1, 31) << "31.<b>01</b>.2024";
    // 45 is no day, so it is brought down to the last day of the month, and the section counts as
    // complete.
    QTest::newRow("4 and 5 give 31") << "dd.MM.yyyy" << QDate(2024, 1, 15) << QList<int> {Qt::Key_4, Qt::Key_5}
                                     << QDate(2024, 1, 31) << "31.<b>01</b>.2024";
    QTest::newRow("31 in February is its last day")
        << "dd.MM.yyyy" << QDate(2024, 2, 10) << three1 << QDate(2024, 2, 29) << "29.<b>02</b>.2024";
    QTest::newRow("one digit typed into the month")
        << "dd.MM.yyyy" << QDate(2024, 1, 15) << QList<int> {Qt::Key_3, Qt::Key_1, Qt::Key_1} << QDate(2024, 1, 31)
        << "31.0<b>1</b>.2024";
    // The typed 31 had already moved the editing on to the month. Backspace returns to the day and
    // removes the 1, which leaves the 3 and the date 3 January.
    QTest::newRow("backspace after a completed section goes back into it")
        << "dd.MM.yyyy" << QDate(2024, 1, 15) << QList<int> {Qt::Key_3, Qt::Key_1, Qt::Key_Backspace}
        << QDate(2024, 1, 3) << "0<b>3</b>.01.2024";
    // Stepping past the end of a section starts it again without touching the others: the day goes
    // from 31 to 1 and the month stays January.
    QTest::newRow("up wraps the day") << "d/M/yy" << QDate(2024, 1, 31) << QList<int> {Qt::Key_Up} << QDate(2024, 1, 1)
                                      << "<b>01</b>/1/24";
    QTest::newRow("down wraps the month")
        << "MM-dd" << QDate(2024, 1, 31) << QList<int> {Qt::Key_Down} << QDate(2024, 12, 31) << "<b>12</b>-31";
    QTest::newRow("year digits replace one by one")
        << "yyyy-MM-dd" << QDate(2024, 3, 5) << QList<int> {Qt::Key_1, Qt::Key_9, Qt::Key_9, Qt::Key_9}
        << QDate(1999, 3, 5) << "1999-<b>03</b>-05";
    QTest::newRow("right moves to the next section")
        << "yyyy-MM-dd" << QDate(2024, 3, 5) << QList<int> {Qt::Key_Right, Qt::Key_1, Qt::Key_2} << QDate(2024, 12, 5)
        << "2024-12-<b>05</b>";
    // The d in quotes is plain text between day and month. The single 9 leaves the day open for a
    // second digit, so only that digit is bold.
    QTest::newRow("quoted text is literal")
        << "d'd'M" << QDate(2024, 3, 5) << QList<int> {Qt::Key_9} << QDate(2024, 3, 9) << "0<b>9</b>d3";
}

void tst_RVNCalendarGrid::typedDate()
{
    QFETCH(QString, format);
    QFETCH(QDate, start);
    QFETCH(QList<int>, keys);
    QFETCH(QDate, expected);
    QFETCH(QString, text);

    RVNCalendarDateValidator validator;
    // The C locale keeps the result independent of the settings of the machine that runs the test.
    validator.setLocale(QLocale::c());
    validator.setFormat(format);
    validator.setInitialDate(start);
    typeKeys(validator, keys);
    QCOMPARE(validator.currentDate(), expected);
    QCOMPARE(validator.currentText(), text);
}

void tst_RVNCalendarGrid::navigatorFrame()
{
    Grid grid(QDate(2024, 1, 15));
    grid.window.setLocale(QLocale(QLocale::Chinese, QLocale::China)); // short format yyyy/M/d
    RVNCalendarTextNavigator navigator;
    navigator.setDate(QDate(2024, 1, 15));
    navigator.setWidget(&grid.window);
    // As an event filter on the view, the navigator sees each key before the view does and can
    // keep it for the entry.
    grid.view->installEventFilter(&navigator);
    grid.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.window, 10000));
    QSignalSpy changed(&navigator, &RVNCalendarTextNavigator::dateChanged);
    QSignalSpy finished(&navigator, &RVNCalendarTextNavigator::editingFinished);

    // Escape drops what was typed.
    QTest::keyClicks(grid.view, QStringLiteral("1999"));
    QVERIFY(navigator.entryFrame());
    QVERIFY(navigator.entryFrame()->isVisible());
    // Four digits complete the year, so the month is already the edited section and shown in two
    // digits, although the format has a single M.
    QCOMPARE(navigator.entryText(), QStringLiteral("1999/<b>01</b>/15"));
    QTest::keyClick(grid.view, Qt::Key_Escape);
    QVERIFY(!navigator.entryFrame());
    QCOMPARE(changed.count(), 0);

    // Enter applies it and finishes.
    QTest::keyClicks(grid.view, QStringLiteral("2023"));
    QTest::keyClick(grid.view, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    // The entry starts from the date of the navigator again, not from the 1999 that was dropped;
    // only the year differs from 15 January 2024.
    QCOMPARE(changed.at(0).at(0).toDate(), QDate(2023, 1, 15));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!navigator.entryFrame());

    // A pause applies it without finishing.
    navigator.setDateEditAcceptDelay(20);
    QTest::keyClicks(grid.view, QStringLiteral("2022"));
    QTRY_VERIFY_WITH_TIMEOUT(!navigator.entryFrame(), 10000);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toDate(), QDate(2022, 1, 15));
    // Still 1 from the Enter above: the pause reports the date but does not end the editing.
    QCOMPARE(finished.count(), 1);

    // Keys without printable text pass to the view while no frame is shown.
    QSignalSpy moved(grid.view, &RVNCalendarView::changeDate);
    grid.makeCurrent(QDate(2024, 1, 15));
    QTest::keyClick(grid.view, Qt::Key_Down);
    QCOMPARE(moved.count(), 1);
}

// The tests use widgets, so they need a full QApplication.
QTEST_MAIN(tst_RVNCalendarGrid)
#include "tst_calendargrid.moc"
