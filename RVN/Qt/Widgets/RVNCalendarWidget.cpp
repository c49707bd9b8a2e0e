/*
 * Runs a month calendar on two separate dates: the selected date, kept in the model, and the
 * view's current cell, which browsing moves while the selection stays. Signals from the grid, the
 * navigation bar and the typing navigator reach the widget's slots, which change the model or the
 * page; showPage then brings the bar, the selection and the arrows into line. The model also holds
 * the range and the shown month, so the other parts are refreshed after it has changed. Size hints
 * are cached, and whatever alters the cells or the bar has to drop the cache. Construction follows
 * the dependencies: grid, bar, body, navigator, then the signal connections.
 */
#include "RVNCalendarWidget.h"

#include "RVNCalToolButton.h"
#include "RVNCalendarDelegate.h"
#include "RVNCalendarModel.h"
#include "RVNCalendarTextNavigator.h"
#include "RVNCalendarView.h"
#include "RVNCalendarWidget_p.h"
#include "RVNWidgetStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

// Stays outside the unnamed namespace below, because Q_INIT_RESOURCE declares an external function
// and does not work inside a namespace.
static void initCalendarResources()
{
    Q_INIT_RESOURCE(rvncalendar);
}

namespace {

const QString styleSheetPath = QStringLiteral(":/qsses/RVNDateTimeEditEx.qss");
// Shared by the panel, the navigation bar and the frame below it, so that their edges line up.
constexpr int calendarWidth = 251;
// Years the year spin box accepts; others keep the shown year.
constexpr int firstEditableYear = 1752;
// Both ends are accepted: 1752 and 7999 pass the test in endYearEdit, 1751 and 8000 do not.
constexpr int lastEditableYear = 7999;

// Takes a month from 1 to 12, not a combo box index. The size hint measures the same texts that
// the combo box shows.
QString monthItemText(int month)
{
    return QString::number(month) + QStringLiteral("月");
}

// Sets nothing but the two brushes; font properties stay unset in the returned format.
QTextCharFormat colourFormat(const QColor &text, const QColor &background)
{
    QTextCharFormat format;
    format.setForeground(QBrush(text, Qt::SolidPattern));
    format.setBackground(QBrush(background, Qt::SolidPattern));
    return format;
}

// The layout is installed on the owner, which then owns it, so the owner must not have a layout
// yet.
QHBoxLayout *tightRow(QWidget *owner)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

// --- building --------------------------------------------------------------------------------

void RVNCalendarWidgetPrivate::createGrid(const QDate &date)
{
    // The model comes first: the view shows it, and the navigation bar later reads its range and
    // date.
    model = new RVNCalendarModel(date, q);
    QTextCharFormat red;
    red.setForeground(QBrush(Qt::red));
    model->setDayFormat(Qt::Saturday, red);
    model->setDayFormat(Qt::Sunday, red);

    view = new RVNCalendarView(q);
    view->setObjectName(QStringLiteral("qt_calendar_calendarview"));
    view->setModel(model);
    // Model and view refer to each other, so this link can be made only once both exist.
    model->setView(view);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view divides itself among the days (RVNCalendarView::fitSections).
    for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()})
        header->setSectionsClickable(false);
    // Fetched after setModel, which gives the view a new selection model; a pointer taken earlier
    // would refer to the wrong one.
    selection = view->selectionModel();
}

void RVNCalendarWidgetPrivate::buildNavigationBar()
{
    // Needs createGrid to have run, since the year range and the first page come from the model,
    // and showPage at the end also uses the view and its selection.
    navBarBackground = new QWidget(q);
    navBarBackground->setObjectName(QStringLiteral("qt_calendar_navigationbar"));
    navBarBackground->setProperty("RVNNavBackground", true);
    navBarBackground->setFixedSize(calendarWidth, 28);
    navBarBackground->setAutoFillBackground(true);
    navBarBackground->setBackgroundRole(QPalette::Highlight);

    prevMonth = new QPushButton(navBarBackground);
    prevMonth->setObjectName(QStringLiteral("qt_calendar_prevmonth"));
    nextMonth = new QPushButton(navBarBackground);
    nextMonth->setObjectName(QStringLiteral("qt_calendar_nextmonth"));
    for (QPushButton *arrow : {prevMonth, nextMonth}) {
        arrow->setFlat(true);
        // Holding an arrow down keeps stepping through the months. Without a focus policy the
        // arrows leave the keyboard focus where it is.
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    refreshArrowIcons();

    monthCombo = new QComboBox(navBarBackground);
    monthCombo->setObjectName(QStringLiteral("qt_calendar_monthComboBox"));
    monthCombo->setProperty("RVNMonthComboBox", true);
    // Set before the fixed height below: setView replaces the combo box's list, and a height given
    // to the earlier one would be lost.
    monthCombo->setView(new QListView(monthCombo));
    monthCombo->setFixedSize(46, 20);
    monthCombo->view()->setFixedHeight(226);
    monthCombo->setFocusPolicy(Qt::NoFocus);
    // Items are added in month order, so the index is the month minus one. refreshNavigationBar
    // and _q_monthChanged both count on this.
    for (int month = 1; month <= 12; ++month)
        monthCombo->addItem(monthItemText(month));

    QFont bold = q->font();
    bold.setWeight(75);
    yearButton = new RVNCalToolButton(navBarBackground);
    yearButton->setObjectName(QStringLiteral("qt_calendar_yearbutton"));
    yearButton->setProperty("RVNYearToolBtn", true);
    yearButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    yearButton->setAutoRaise(true);
    yearButton->setFont(bold);
    yearButton->setFocusPolicy(Qt::NoFocus);

    yearEdit = new QSpinBox(navBarBackground);
    yearEdit->setObjectName(QStringLiteral("qt_calendar_yearedit"));
    yearEdit->setProperty("RVNYearSpinBox", true);
    yearEdit->setFrame(false);
    yearEdit->setFixedSize(48, 20);
    yearEdit->setRange(model->minimumDate().year(), model->maximumDate().year());
    // Unlike the other controls given a policy here, the spin box takes focus: it has to receive
    // typed digits, and pressOutsideYearEdit tests for its focus.
    yearEdit->setFocusPolicy(Qt::StrongFocus);
    // The spin box is not added to the row below, so the layout does not place it; beginYearEdit
    // positions it by hand.
    yearEdit->hide();

    yearText = new QLabel(QStringLiteral("年"), navBarBackground);
    yearText->setObjectName(QStringLiteral("qt_calendar_yearText"));
    yearText->setFont(bold);
    yearText->setFocusPolicy(Qt::NoFocus);
    // Empty for now. During year editing it takes the width of the hidden year button, so the
    // month combo box does not slide to the left.
    spaceHolder = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);

    closeButton = new QPushButton(navBarBackground);
    closeButton->setStyleSheet(QStringLiteral("QPushButton{border-image: url(://res/Icons/user_closeon.png)}"));
    closeButton->setFixedSize(30, 30);

    QHBoxLayout *bar = tightRow(navBarBackground);
    bar->addWidget(prevMonth);
    // This stretch and the one after the month combo box share the spare width, which keeps year
    // and month together between the arrows.
    bar->addStretch();
    bar->addWidget(yearButton);
    bar->addWidget(yearText);
    bar->addItem(spaceHolder);
    bar->addWidget(monthCombo);
    bar->addStretch();
    bar->addWidget(nextMonth);
    bar->addWidget(closeButton);

    // Comes last because showPage touches the arrows, the combo box and both year controls. If the
    // model is already on this month it returns at once, and the constructor's own
    // refreshNavigationBar call fills the bar.
    showPage(model->date().year(), model->date().month());
}

QWidget *RVNCalendarWidgetPrivate::buildWeekdayHead()
{
    auto *head = new QWidget(q);
    head->setProperty("RVNCalendarHead", true);
    head->setFixedSize(226, 28);
    QHBoxLayout *row = tightRow(head);

    // One character per weekday in the order of the locale's week; only weeks starting on
    // Sunday or Monday have a head.
    QString names;
    if (q->locale().firstDayOfWeek() == Qt::Sunday)
        names = QStringLiteral("日一二三四五六");
    else if (q->locale().firstDayOfWeek() == Qt::Monday)
        names = QStringLiteral("一二三四五六日");
    // Each of these characters is a single UTF-16 unit, so one QChar is one whole weekday name.
    // For a week starting on another day the string is empty and the head gets no labels.
    for (const QChar name : qAsConst(names)) {
        auto *label = new QPushButton(QString(name), head);
        label->setProperty("RVNHeadBtn", true);
        // Disabled, the button serves as a plain label: it takes neither clicks nor focus.
        label->setEnabled(false);
        label->setFlat(true);
        label->setFixedSize(33, 30);
        row->addWidget(label);
    }
    return head;
}

void RVNCalendarWidgetPrivate::assembleBody()
{
    // Expects the navigation bar and the view to be built already. The bar's 28 pixels and the
    // frame's 236 make 264 of the panel's 266.
    auto *column = new QVBoxLayout(q);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(navBarBackground);

    // A light-blue frame around a white, rounded body holding the weekday head and the grid.
    auto *frame = new QWidget(q);
    frame->setProperty("RVNCalendarWidget", true);
    frame->setFixedSize(calendarWidth, 236);
    auto *body = new QWidget(q);
    body->setProperty("RVNCalendarBody", true);
    // Smaller than the frame by 251 - 245 = 6 pixels across and 236 - 233 = 3 down, which is where
    // the frame's colour shows.
    body->setFixedSize(245, 233);
    tightRow(frame)->addWidget(body);

    auto *content = new QVBoxLayout(body);
    // The side margins leave 245 - 16 = 229 pixels across for the weekday head and the grid.
    content->setContentsMargins(8, 0, 8, 8);
    weekdayHead = buildWeekdayHead();
    content->addWidget(weekdayHead);
    // Adding the view to this layout also moves it from the calendar to the body as its parent
    // widget.
    content->addWidget(view);
    column->addWidget(frame);
}

void RVNCalendarWidgetPrivate::connectParts()
{
    using W = RVNCalendarWidget;
    QObject::connect(view, &RVNCalendarView::showDate, q, &W::_q_slotShowDate);
    // changeDate has two receivers, called in the order of connection: the model takes the new
    // date first, and passDateToEdit goes out afterwards. A listener that asks for selectedDate
    // then already gets the new one.
    QObject::connect(view, &RVNCalendarView::changeDate, q, qOverload<const QDate &, bool>(&W::_q_slotChangeDate));
    QObject::connect(view, &RVNCalendarView::changeDate, q, &W::_q_slotPassDateToEdit);
    QObject::connect(view, &RVNCalendarView::clicked, q, &W::clicked);
    QObject::connect(view, &RVNCalendarView::editingFinished, q, &W::_q_editingFinished);
    QObject::connect(prevMonth, &QPushButton::clicked, q, &W::_q_prevMonthClicked);
    QObject::connect(nextMonth, &QPushButton::clicked, q, &W::_q_nextMonthClicked);
    QObject::connect(yearButton, &QToolButton::clicked, q, &W::_q_yearClicked);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so
    // refreshNavigationBar can set the month without coming back here.
    QObject::connect(monthCombo, qOverload<int>(&QComboBox::activated), q, &W::_q_monthChanged);
    // A spin box emits editingFinished on Enter and on losing the focus, so both end the year
    // editing.
    QObject::connect(yearEdit, &QSpinBox::editingFinished, q, &W::_q_yearEditingFinished);
    QObject::connect(closeButton, &QPushButton::clicked, q, &QWidget::close);
}

// --- pages, current cell and selection -------------------------------------------------------

void RVNCalendarWidgetPrivate::showPage(int year, int month)
{
    // Asking for the page already shown does nothing and emits nothing, so callers need not
    // compare first.
    if (model->shownYear() == year && model->shownMonth() == month)
        return;
    // The model changes before the rest, because the refresh calls below read the shown year and
    // month from it.
    model->showMonth(year, month);
    refreshNavigationBar();
    // Listeners already get the new page from yearShown and monthShown, but the selection and the
    // arrows are refreshed only after they return.
    emit q->currentPageChanged(year, month);
    sizeHintChanged();
    // Puts the current cell on the selected date or, if that is not on the page, on none. A caller
    // that wants another current cell calls markCurrent after showPage, as moveToDate does.
    refreshSelection();
    refreshMonthArrows();
}

void RVNCalendarWidgetPrivate::refreshNavigationBar()
{
    const int year = model->shownYear();
    // Turns the month into a list index: March, 3, is index 2.
    monthCombo->setCurrentIndex(model->shownMonth() - 1);
    yearButton->setText(QString::number(year));
    yearEdit->setValue(year);
}

void RVNCalendarWidgetPrivate::refreshMonthArrows()
{
    // The arrows stop at the months of the range's ends; the month list keeps every month.
    const QDate shown(model->shownYear(), model->shownMonth(), 1);
    // Compares year and month and ignores the day. With a minimum of 10 March 2020, the page of
    // March 2020 already disables the back arrow.
    const auto sameMonth
        = [&shown](const QDate &date) { return date.year() == shown.year() && date.month() == shown.month(); };
    prevMonth->setEnabled(!sameMonth(model->minimumDate()));
    nextMonth->setEnabled(!sameMonth(model->maximumDate()));
}

void RVNCalendarWidgetPrivate::refreshArrowIcons()
{
    // The same pictures in both layout directions.
    prevMonth->setIcon(QIcon(QStringLiteral(":/icons/arrowleft.png")));
    nextMonth->setIcon(QIcon(QStringLiteral(":/icons/arrowright.png")));
}

void RVNCalendarWidgetPrivate::refreshSelection()
{
    int row;
    int column;
    // A negative row or column means that the date has no cell on the shown page.
    model->dateCell(model->date(), &row, &column);
    // Clearing drops the current index along with the selection. When the selected date is on
    // another page, no cell is current afterwards until markCurrent sets one.
    selection->clear();
    if (row >= 0 && column >= 0)
        selection->setCurrentIndex(model->index(row, column), QItemSelectionModel::SelectCurrent);
}

void RVNCalendarWidgetPrivate::markCurrent(const QDate &date)
{
    // Moves the current cell alone: NoUpdate leaves the selection as it is, so the two can lie on
    // different days. A date without a cell changes nothing.
    int row;
    int column;
    model->dateCell(date, &row, &column);
    if (row >= 0 && column >= 0)
        selection->setCurrentIndex(model->index(row, column), QItemSelectionModel::NoUpdate);
}

void RVNCalendarWidgetPrivate::moveToDate(const QDate &date)
{
    // Browsing ends up here, and the selected date is not touched. An invalid date, such as one
    // computed from a missing current cell, is ignored.
    if (!date.isValid())
        return;
    // A date outside the range goes to the nearer end: with a maximum of 10 March 2024, 15 March
    // becomes 10 March.
    const QDate target = qBound(model->minimumDate(), date, model->maximumDate());
    // The page goes first, since markCurrent finds cells on the shown page only and showPage
    // itself resets the current cell.
    showPage(target.year(), target.month());
    markCurrent(target);
}

QDate RVNCalendarWidgetPrivate::currentCellDate() const
{
    // With no current cell the index is invalid and row and column are both -1; setCurrentPage
    // therefore checks the resulting date before using it.
    const QModelIndex current = view->currentIndex();
    return model->cellDate(current.row(), current.column());
}

void RVNCalendarWidgetPrivate::selectionMoved()
{
    // Called once the model has its new date. The navigator is given that date too, so that typing
    // goes on from it.
    refreshSelection();
    navigator->setDate(model->date());
    emit q->selectionChanged();
}

void RVNCalendarWidgetPrivate::rangeChanged(const QDate &before)
{
    // The range is widened or narrowed before showPage can run, because a spin box forces setValue
    // into its present range and would show a wrong year.
    yearEdit->setRange(model->minimumDate().year(), model->maximumDate().year());
    refreshMonthArrows();
    const QDate date = model->date();
    // The argument is the selected date from before the change. If it still stands, the page stays
    // and no selectionChanged is emitted.
    if (date == before)
        return;
    showPage(date.year(), date.month());
    selectionMoved();
}

void RVNCalendarWidgetPrivate::setTypingEnabled(bool enable)
{
    // The navigator's widget doubles as the on/off state. Without this test a second switch-on
    // would connect the signals twice, and each typed date would be handled twice.
    if (enable == (navigator->widget() != nullptr))
        return;
    if (enable) {
        navigator->setWidget(q);
        QObject::connect(navigator, &RVNCalendarTextNavigator::dateChanged, q,
            qOverload<const QDate &>(&RVNCalendarWidget::_q_slotChangeDate));
        QObject::connect(
            navigator, &RVNCalendarTextNavigator::editingFinished, q, &RVNCalendarWidget::_q_editingFinished);
        // Keys go to the view, which is the calendar's focus proxy, so the navigator has to filter
        // the view to see them first.
        view->installEventFilter(navigator);
    } else {
        navigator->setWidget(nullptr);
        // Drops both connections made above, leaving none behind for the next switch-on.
        QObject::disconnect(navigator, nullptr, q, nullptr);
        view->removeEventFilter(navigator);
    }
}

// --- year editing ----------------------------------------------------------------------------

void RVNCalendarWidgetPrivate::beginYearEdit()
{
    // The spin box covers the year button, a little lower and further left; the spacer keeps
    // the button's room in the bar and the label "年" follows the spin box.
    const QRect button = yearButton->geometry();
    // The spacer changes before the button is hidden: hiding invalidates the bar's layout, which
    // then picks up the new width. The button's geometry was read before that for the same reason.
    spaceHolder->changeSize(button.width(), 0);
    yearButton->hide();
    // Kept for endYearEdit, which puts it back. Meanwhile the calendar does not take the focus
    // away from the spin box.
    oldFocusPolicy = q->focusPolicy();
    q->setFocusPolicy(Qt::NoFocus);
    // A button at (100, 2) puts the spin box at (90, 6). Its fixed size of 48 x 20 overrides the
    // width and height passed here.
    yearEdit->setGeometry(button.x() - 10, button.y() + 4, yearEdit->sizeHint().width(), button.height());
    yearEdit->show();
    // Any press elsewhere in the window ends the editing (see pressOutsideYearEdit).
    qApp->installEventFilter(q);
    yearEdit->raise();
    // With the old year selected, the first digit typed replaces it.
    yearEdit->selectAll();
    yearEdit->setFocus(Qt::MouseFocusReason);
    // Read back after placing, because the spin box keeps its fixed size. QRect::right() is the
    // last pixel inside, so the label starts one further on, and taking 4 off returns it to the
    // button's height.
    const QRect edit = yearEdit->geometry();
    yearText->setGeometry(edit.right() + 1, edit.y() - 4, yearText->sizeHint().width(), yearText->height());
}

void RVNCalendarWidgetPrivate::endYearEdit()
{
    // Reached by Enter, loss of focus, a press elsewhere, a change of width and the cancel key.
    // Text that is no number, or a year outside the accepted ones, falls back to the shown year,
    // so the page does not move.
    bool isNumber = false;
    int year = yearEdit->text().toInt(&isNumber, 10);
    if (!isNumber || year < firstEditableYear || year > lastEditableYear)
        year = model->shownYear();
    yearEdit->setValue(year);
    yearButton->setText(QString::number(year));
    yearEdit->hide();
    q->setFocusPolicy(oldFocusPolicy);
    // The filter sees the events of the whole application, so it is installed only while a year is
    // being edited.
    qApp->removeEventFilter(q);
    // The spacer shrinks before the button is shown again, since showing it makes the layout run
    // anew.
    spaceHolder->changeSize(0, 0);
    yearButton->show();
    // The current cell keeps its month and day as far as the new year has them: from 29 February
    // 2024, typing 2023 leads to 28 February 2023. moveToDate then clamps the result into the
    // range.
    const QDate current = currentCellDate();
    moveToDate(current.addYears(year - current.year()));
    q->setFocus();
}

bool RVNCalendarWidgetPrivate::pressOutsideYearEdit(QObject *watched, QEvent *event) const
{
    // The cheap tests come first, as this runs for each event in the application while editing.
    // The type test also makes the cast to QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonPress || !yearEdit->hasFocus())
        return false;
    // The watched object need not be a widget; for others the cast gives null and the press is
    // left alone, as are presses in other windows.
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *window = q->window();
    if (!widget || widget->window() != window)
        return false;
    // The position is relative to the widget pressed. Both it and the spin box are mapped to the
    // window, so that they can be compared.
    const QPoint press = widget->mapTo(window, static_cast<QMouseEvent *>(event)->pos());
    const QRect edit(yearEdit->mapTo(window, QPoint(0, 0)), yearEdit->size());
    return !edit.contains(press);
}

// --- size hint -------------------------------------------------------------------------------

QSize RVNCalendarWidgetPrivate::cellSizeHint() const
{
    // Every text a cell may show fits, with the focus frame's margin on both sides.
    const int margin = 2 * (q->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    QSize cell(0, 0);
    // Widens the cell to hold the text, and raises it to the font's height if asked. The cell only
    // ever grows, so the order of the measurements does not matter.
    const auto fit = [&cell, margin](const QFont &font, const QString &text, bool height) {
        const QFontMetrics metrics(font);
        cell.setWidth(qMax(cell.width(), metrics.horizontalAdvance(text) + margin));
        if (height)
            cell.setHeight(qMax(cell.height(), metrics.height()));
    };
    // When days start in row 1, row 0 holds the weekday names and they have to fit as well.
    if (model->firstRow() == 1) {
        for (int column = model->firstColumn(); column < model->columnCount(); ++column)
            fit(model->cellFormat(0, column).font(), model->data(model->index(0, column), Qt::DisplayRole).toString(),
                true);
    }
    // Week numbers count for the width alone; the height comes from the names and the days.
    if (model->weekNumbersShown()) {
        const QFont font = model->cellFormat(model->firstRow(), 0).font();
        for (int week = 1; week <= 52; ++week)
            fit(font, QString::number(week), false);
    }
    const QFont dayFont = model->cellFormat(1, 1).font();
    for (int number = 1; number <= 53; ++number)
        fit(dayFont, QString::number(number), true);

    // The grid line, and one pixel more across; never below the headers' smallest section.
    if (view->showGrid())
        cell += QSize(1, 1);
    // Texts needing 20 x 15 give 21 x 16 with the grid line and 22 x 16 here.
    cell.rwidth() += 1;
    return cell.expandedTo(
        QSize(view->horizontalHeader()->minimumSectionSize(), view->verticalHeader()->minimumSectionSize()));
}

QSize RVNCalendarWidgetPrivate::navigationBarSizeHint() const
{
    // The height is the bar's own; the width adds the two arrows, the widest month text measured
    // and room for a year of four digits.
    const QFontMetrics monthMetrics(monthCombo->font());
    int monthWidth = 0;
    for (int month = 1; month <= 11; ++month)
        monthWidth = qMax(monthWidth, monthMetrics.boundingRect(monthItemText(month)).width());
    const int yearWidth = QFontMetrics(yearButton->font()).boundingRect(QStringLiteral("5555")).width();
    const int arrows = prevMonth->sizeHint().width() + nextMonth->sizeHint().width();
    return QSize(arrows + monthWidth + yearWidth, navBarBackground->sizeHint().height());
}

void RVNCalendarWidgetPrivate::sizeHintChanged()
{
    // A default QSize is invalid, which minimumSizeHint takes as the sign to compute it again.
    cachedSizeHint = QSize();
    view->updateGeometry();
}

// --- widget ----------------------------------------------------------------------------------

RVNCalendarWidget::RVNCalendarWidget(const QDateTime &dateTime, QWidget *parent)
    : QWidget(parent)
    , d(new RVNCalendarWidgetPrivate(this))
{
    // The resources are registered before anything is built, because the arrow icons and the style
    // sheet are loaded from resource paths.
    ensureRVNWidgetsResources();
    initCalendarResources();
    d->dateTime = dateTime;
    setFixedSize(calendarWidth, 266);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    d->createGrid(dateTime.date());
    d->buildNavigationBar();
    d->view->setFrameStyle(QFrame::NoFrame);
    // Painting goes through the virtual paintCell, so a subclass can draw the days itself; the
    // base version hands the work back to the delegate.
    d->delegate = new RVNCalendarDelegate(
        d->model, [this](QPainter *painter, const QRect &rect, const QDate &date) { paintCell(painter, rect, date); },
        this);
    d->view->setItemDelegate(d->delegate);
    d->refreshSelection();
    d->refreshNavigationBar();
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the calendar lands in the grid, which is why setFocus on the calendar is
    // enough elsewhere.
    setFocusProxy(d->view);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // Six weeks of seven days, without week numbers or weekday names.
    setGridVisible(true);
    setVerticalHeaderFormat(NoVerticalHeader);
    setHorizontalHeaderFormat(NoHorizontalHeader);

    setWeekdayColors(QColor(QStringLiteral("#585858")), QColor(QStringLiteral("#fbfbfb")));
    setWeekendColors(QColor(QStringLiteral("#585858")), QColor(QStringLiteral("#efefef")));
    // Shows only if a header row or column is switched on again.
    QTextCharFormat header;
    header.setFontWeight(75);
    header.setForeground(QBrush(QColor(QStringLiteral("#000000")), Qt::SolidPattern));
    d->model->setHeaderFormat(header);

    d->assembleBody();

    // Has to exist before setDateEditEnabled, which attaches it, and before setSelectedDate, which
    // may pass it the new date.
    d->navigator = new RVNCalendarTextNavigator(this);
    // Typing starts from the calendar's date, not from today's.
    d->navigator->setDate(d->model->date());
    setDateEditEnabled(true);

    setSelectedDate(dateTime.date());
    // Connected after the setup, so none of the steps above runs the slots.
    d->connectParts();
    loadStyleSheet(this, styleSheetPath);
}

RVNCalendarWidget::~RVNCalendarWidget()
{
    // Destroyed while a year is typed: stop filtering before the private part goes.
    qApp->removeEventFilter(this);
}

QSize RVNCalendarWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize RVNCalendarWidget::minimumSizeHint() const
{
    // Applies the style and its fonts before they are measured; otherwise the cached size could
    // belong to other fonts.
    ensurePolished();
    if (!d->cachedSizeHint.isValid()) {
        const QSize cell = d->cellSizeHint();
        const QSize bar = d->navBarVisible ? d->navigationBarSizeHint() : QSize(0, 0);
        const int rows = d->model->rowCount();
        const int columns = d->model->columnCount();
        // With 7 columns of 30, 6 rows of 20 and a bar of 150 x 28 this gives max(210, 150) = 210
        // by 120 + 28 = 148.
        d->cachedSizeHint = QSize(qMax(columns * cell.width(), bar.width()), rows * cell.height() + bar.height());
    }
    return d->cachedSizeHint;
}

void RVNCalendarWidget::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    d->delegate->paintCell(painter, rect, date);
}

QDate RVNCalendarWidget::selectedDate() const
{
    return d->model->date();
}

int RVNCalendarWidget::yearShown() const
{
    return d->model->shownYear();
}

int RVNCalendarWidget::monthShown() const
{
    return d->model->shownMonth();
}

QDate RVNCalendarWidget::minimumDate() const
{
    return d->model->minimumDate();
}

void RVNCalendarWidget::setMinimumDate(const QDate &date)
{
    if (!date.isValid() || date == d->model->minimumDate())
        return;
    // Remembered because the model may have to move its date to fit the new limit; rangeChanged
    // compares the two.
    const QDate before = d->model->date();
    d->model->setMinimumDate(date);
    d->rangeChanged(before);
}

QDate RVNCalendarWidget::maximumDate() const
{
    return d->model->maximumDate();
}

void RVNCalendarWidget::setMaximumDate(const QDate &date)
{
    if (!date.isValid() || date == d->model->maximumDate())
        return;
    const QDate before = d->model->date();
    d->model->setMaximumDate(date);
    d->rangeChanged(before);
}

void RVNCalendarWidget::setDateRange(const QDate &min, const QDate &max)
{
    if (!min.isValid() || !max.isValid())
        return;
    if (min == d->model->minimumDate() && max == d->model->maximumDate())
        return;
    const QDate before = d->model->date();
    // Both ends change in one step, so the selection is adjusted and reported at most once.
    d->model->setRange(min, max);
    d->rangeChanged(before);
}

Qt::DayOfWeek RVNCalendarWidget::firstDayOfWeek() const
{
    return d->model->firstDay();
}

void RVNCalendarWidget::setFirstDayOfWeek(Qt::DayOfWeek dayOfWeek)
{
    // Another first day shifts the dates to other columns, so the selected date's cell has to be
    // looked up again.
    d->model->setFirstColumnDay(dayOfWeek);
    d->sizeHintChanged();
    d->refreshSelection();
}

bool RVNCalendarWidget::isGridVisible() const
{
    return d->view->showGrid();
}

void RVNCalendarWidget::setGridVisible(bool show)
{
    d->view->setShowGrid(show);
    d->sizeHintChanged();
}

RVNCalendarWidget::SelectionMode RVNCalendarWidget::selectionMode() const
{
    // The mode is not stored: it is the view's read-only flag.
    return d->view->isReadOnly() ? NoSelection : SingleSelection;
}

void RVNCalendarWidget::setSelectionMode(SelectionMode mode)
{
    d->view->setReadOnly(mode == NoSelection);
    // Typing needs both the stored wish and a mode that allows selecting. Because the wish is
    // kept, going back to SingleSelection switches typing on again.
    d->setTypingEnabled(d->dateEditEnabled && mode != NoSelection);
    d->refreshSelection();
}

RVNCalendarWidget::HorizontalHeaderFormat RVNCalendarWidget::horizontalHeaderFormat() const
{
    // The formats are converted by value here and in the setter, so this enum and the model's must
    // list them in the same order.
    return HorizontalHeaderFormat(d->model->horizontalHeaderFormat());
}

void RVNCalendarWidget::setHorizontalHeaderFormat(HorizontalHeaderFormat format)
{
    const auto modelFormat = RVNCalendarModel::HeaderFormat(format);
    if (d->model->horizontalHeaderFormat() == modelFormat)
        return;
    d->model->setHorizontalHeaderFormat(modelFormat);
    d->sizeHintChanged();
    // Switching the name row on or off moves the days by a row, so the selection is placed again.
    d->refreshSelection();
}

RVNCalendarWidget::VerticalHeaderFormat RVNCalendarWidget::verticalHeaderFormat() const
{
    return d->model->weekNumbersShown() ? ISOWeekNumbers : NoVerticalHeader;
}

void RVNCalendarWidget::setVerticalHeaderFormat(VerticalHeaderFormat format)
{
    // The week number column moves the days sideways, hence the new size and the new lookup of the
    // selected cell.
    d->model->setWeekNumbersShown(format == ISOWeekNumbers);
    d->sizeHintChanged();
    d->refreshSelection();
}

bool RVNCalendarWidget::isNavigationBarVisible() const
{
    return d->navBarVisible;
}

void RVNCalendarWidget::setNavigationBarVisible(bool visible)
{
    // Kept as a flag because a child widget does not count as visible while its parent is hidden,
    // which would leave the bar out of the size hint.
    d->navBarVisible = visible;
    d->cachedSizeHint = QSize();
    d->navBarBackground->setVisible(visible);
    updateGeometry();
}

bool RVNCalendarWidget::isDateEditEnabled() const
{
    return d->dateEditEnabled;
}

void RVNCalendarWidget::setDateEditEnabled(bool enable)
{
    if (d->dateEditEnabled == enable)
        return;
    d->dateEditEnabled = enable;
    d->setTypingEnabled(enable && selectionMode() != NoSelection);
}

int RVNCalendarWidget::dateEditAcceptDelay() const
{
    return d->navigator->dateEditAcceptDelay();
}

void RVNCalendarWidget::setDateEditAcceptDelay(int delay)
{
    d->navigator->setDateEditAcceptDelay(delay);
}

void RVNCalendarWidget::setWeekdayColors(const QColor &text, const QColor &background)
{
    const QTextCharFormat format = colourFormat(text, background);
    for (Qt::DayOfWeek day : {Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday})
        d->model->setDayFormat(day, format);
    d->view->viewport()->update();
}

void RVNCalendarWidget::setWeekendColors(const QColor &text, const QColor &background)
{
    const QTextCharFormat format = colourFormat(text, background);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        d->model->setDayFormat(day, format);
    d->view->viewport()->update();
}

void RVNCalendarWidget::setSelectedDate(const QDate &date)
{
    if (!date.isValid())
        return;
    // Selected and current already: nothing to move.
    if (date == d->model->date() && date == d->currentCellDate())
        return;
    d->model->setDate(date);
    // Read back, since the model may settle on a date other than the one asked for, and the page
    // has to follow what it holds.
    const QDate selected = d->model->date();
    d->showPage(selected.year(), selected.month());
    // Emits selectionChanged even if the selected date is the same and only the current cell had
    // wandered off.
    d->selectionMoved();
}

void RVNCalendarWidget::setCurrentPage(int year, int month)
{
    // The current day of the month stays, as far as the new month has it.
    const QDate current = d->currentCellDate();
    const QDate first(year, month, 1);
    // From 31 January to February 2023 this is min(31, 28) = 28; without a current cell it is day
    // 1. The month must be from 1 to 12, as an invalid first day has no days to count.
    const int day = qMin(current.isValid() ? current.day() : 1, first.daysInMonth());
    // The current date was read above because showPage resets the current cell. Unlike moveToDate,
    // this method does not clamp to the range.
    d->showPage(year, month);
    d->markCurrent(QDate(year, month, day));
}

void RVNCalendarWidget::showNextMonth()
{
    // Counting from the first day of the page avoids shortened months, and December runs over into
    // January of the next year.
    const QDate page = QDate(yearShown(), monthShown(), 1).addMonths(1);
    setCurrentPage(page.year(), page.month());
}

void RVNCalendarWidget::showPreviousMonth()
{
    const QDate page = QDate(yearShown(), monthShown(), 1).addMonths(-1);
    setCurrentPage(page.year(), page.month());
}

void RVNCalendarWidget::showNextYear()
{
    setCurrentPage(yearShown() + 1, monthShown());
}

void RVNCalendarWidget::showPreviousYear()
{
    setCurrentPage(yearShown() - 1, monthShown());
}

void RVNCalendarWidget::showSelectedDate()
{
    // Changes the page but carries over the current day: with 5 May current and 20 March selected,
    // March appears with the 20th selected and the 5th current.
    setCurrentPage(selectedDate().year(), selectedDate().month());
}

void RVNCalendarWidget::showToday()
{
    // Shows today's month and leaves the selected date alone.
    const QDate today = QDate::currentDate();
    setCurrentPage(today.year(), today.month());
}

void RVNCalendarWidget::dateTimeChanged(const QDateTime &dateTime)
{
    // Does not emit passDateToEdit, so a field that both feeds and follows the calendar is not
    // sent its own value back. An invalid date-time is ignored.
    setSelectedDate(dateTime.date());
}

void RVNCalendarWidget::_q_slotShowDate(const QDate &date)
{
    d->moveToDate(date);
}

void RVNCalendarWidget::_q_slotChangeDate(const QDate &date)
{
    // Dates typed through the navigator come in here and always bring their month into view.
    _q_slotChangeDate(date, true);
}

void RVNCalendarWidget::_q_slotChangeDate(const QDate &date, bool changeMonth)
{
    // Without changeMonth the page stays. selectionChanged is emitted only if the model's date
    // really differs afterwards, not for a repeated choice.
    const QDate before = d->model->date();
    d->model->setDate(date);
    const QDate selected = d->model->date();
    if (changeMonth)
        d->showPage(selected.year(), selected.month());
    if (selected != before)
        d->selectionMoved();
}

void RVNCalendarWidget::_q_slotPassDateToEdit(const QDate &date, bool)
{
    emit passDateToEdit(date);
}

void RVNCalendarWidget::_q_editingFinished()
{
    emit activated(d->model->date());
}

void RVNCalendarWidget::_q_prevMonthClicked()
{
    // Steps from the current cell, not from the selected date: 31 March 2023 leads to 28 February
    // 2023. Without a current cell the date is invalid and nothing moves.
    d->moveToDate(d->currentCellDate().addMonths(-1));
}

void RVNCalendarWidget::_q_nextMonthClicked()
{
    d->moveToDate(d->currentCellDate().addMonths(1));
}

void RVNCalendarWidget::_q_monthChanged(int index)
{
    const QDate current = d->currentCellDate();
    // Stays within the current cell's year: from 15 May, January has index 0 and gives 0 + 1 - 5 =
    // -4 months, that is 15 January.
    d->moveToDate(current.addMonths(index + 1 - current.month()));
}

void RVNCalendarWidget::_q_yearClicked()
{
    d->beginYearEdit();
}

void RVNCalendarWidget::_q_yearEditingFinished()
{
    d->endYearEdit();
}

bool RVNCalendarWidget::event(QEvent *event)
{
    switch (event->type()) {
    // A change of direction goes on into the locale case, so the first column, the bar and the
    // size are refreshed there too.
    case QEvent::LayoutDirectionChange: d->refreshArrowIcons(); Q_FALLTHROUGH();
    case QEvent::LocaleChange:
        // The locale's week start replaces a day set earlier through setFirstDayOfWeek.
        d->model->setFirstColumnDay(locale().firstDayOfWeek());
        d->refreshNavigationBar();
        d->sizeHintChanged();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    // Fonts and style metrics go into the cached size, so it is dropped before the base class
    // handles the event.
    case QEvent::StyleChange: d->sizeHintChanged(); break;
    default: break;
    }
    return QWidget::event(event);
}

bool RVNCalendarWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (d->pressOutsideYearEdit(watched, event)) {
        event->accept();
        _q_yearEditingFinished();
        // The press is used up: it ends the year editing and does not also reach the button or day
        // under the pointer.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RVNCalendarWidget::mousePressEvent(QMouseEvent *event)
{
    // If the calendar is shown as a popup, the press that closes it is not replayed to the widget
    // beneath.
    setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
    setFocus();
}

void RVNCalendarWidget::keyPressEvent(QKeyEvent *event)
{
    if (d->yearEdit->isVisible() && event->matches(QKeySequence::Cancel)) {
        // Restoring the shown year first makes endYearEdit read that year, so the typed one is
        // discarded.
        d->yearEdit->setValue(yearShown());
        _q_yearEditingFinished();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RVNCalendarWidget::resizeEvent(QResizeEvent *event)
{
    // The spin box was placed by hand and does not follow the bar's layout, so a new width ends
    // the editing. A change of height alone does not.
    if (d->yearEdit->isVisible() && event->size().width() != event->oldSize().width())
        _q_yearEditingFinished();
    QWidget::resizeEvent(event);
}
