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

static void initCalendarResources()
{
    Q_INIT_RESOURCE(rvncalendar);
}

namespace {

const QString styleSheetPath = QStringLiteral(":/qsses/RVNDateTimeEditEx.qss");
// Years the year spin box accepts; others keep the shown year.
constexpr int firstEditableYear = 1752;
constexpr int lastEditableYear = 7999;

QTextCharFormat colourFormat(const QColor &text, const QColor &background)
{
    QTextCharFormat format;
    format.setForeground(QBrush(text, Qt::SolidPattern));
    format.setBackground(QBrush(background, Qt::SolidPattern));
    return format;
}

} // namespace

// --- private part ---------------------------------------------------------------------------

void RVNCalendarWidgetPrivate::buildNavigationBar()
{
    navBarBackground = new QWidget(q);
    navBarBackground->setProperty("RVNNavBackground", true);
    navBarBackground->setFixedSize(251, 28);
    navBarBackground->setObjectName(QStringLiteral("qt_calendar_navigationbar"));
    navBarBackground->setAutoFillBackground(true);
    navBarBackground->setBackgroundRole(QPalette::Highlight);

    prevMonth = new QPushButton(navBarBackground);
    nextMonth = new QPushButton(navBarBackground);
    for (QPushButton *b : {prevMonth, nextMonth}) {
        b->setFlat(true);
        b->setAutoRepeat(true);
    }
    refreshArrowIcons();

    monthCombo = new QComboBox(navBarBackground);
    monthCombo->setView(new QListView(monthCombo));
    monthCombo->setFixedSize(46, 20);
    monthCombo->view()->setFixedHeight(226);
    for (int month = 1; month <= 12; ++month)
        monthCombo->addItem(QString::number(month) + QStringLiteral("月"));

    yearButton = new RVNCalToolButton(navBarBackground);
    yearButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    yearButton->setAutoRaise(true);
    yearEdit = new QSpinBox(navBarBackground);
    yearEdit->setFrame(false);
    yearEdit->setFixedSize(48, 20);
    yearEdit->setMinimum(model->minimumDate().year());
    yearEdit->setMaximum(model->maximumDate().year());
    yearEdit->hide();
    yearText = new QLabel(QStringLiteral("年"), navBarBackground);
    yearButton->setProperty("RVNYearToolBtn", true);
    yearEdit->setProperty("RVNYearSpinBox", true);
    monthCombo->setProperty("RVNMonthComboBox", true);
    QFont bold = q->font();
    bold.setWeight(75);
    yearButton->setFont(bold);
    yearText->setFont(bold);
    spaceHolder = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);

    closeButton = new QPushButton(navBarBackground);
    closeButton->setStyleSheet(QStringLiteral("QPushButton{border-image: url(://res/Icons/user_closeon.png)}"));
    closeButton->setFixedSize(30, 30);

    auto *bar = new QHBoxLayout(navBarBackground);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(prevMonth);
    bar->addStretch();
    bar->addWidget(yearButton);
    bar->addWidget(yearText);
    bar->addItem(spaceHolder);
    bar->addWidget(monthCombo);
    bar->addStretch();
    bar->addWidget(nextMonth);
    bar->addWidget(closeButton);

    yearEdit->setFocusPolicy(Qt::StrongFocus);
    for (QWidget *w : std::initializer_list<QWidget *> {prevMonth, nextMonth, yearButton, monthCombo, yearText})
        w->setFocusPolicy(Qt::NoFocus);
    prevMonth->setObjectName(QStringLiteral("qt_calendar_prevmonth"));
    nextMonth->setObjectName(QStringLiteral("qt_calendar_nextmonth"));
    monthCombo->setObjectName(QStringLiteral("qt_calendar_monthComboBox"));
    yearButton->setObjectName(QStringLiteral("qt_calendar_yearbutton"));
    yearEdit->setObjectName(QStringLiteral("qt_calendar_yearedit"));
    yearText->setObjectName(QStringLiteral("qt_calendar_yearText"));

    const QDate date = model->date();
    showPage(date.year(), date.month());
}

QWidget *RVNCalendarWidgetPrivate::buildWeekdayHead()
{
    auto *head = new QWidget(q);
    head->setProperty("RVNCalendarHead", true);
    head->setFixedSize(226, 28);
    auto *layout = new QHBoxLayout(head);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // One character per weekday, in the order of the locale's week.
    QString labels;
    switch (q->locale().firstDayOfWeek()) {
    case Qt::Sunday: labels = QStringLiteral("日一二三四五六"); break;
    case Qt::Monday: labels = QStringLiteral("一二三四五六日"); break;
    default: break;
    }
    for (const QChar label : qAsConst(labels)) {
        auto *button = new QPushButton(QString(label), head);
        button->setEnabled(false);
        button->setProperty("RVNHeadBtn", true);
        button->setFixedSize(33, 30);
        button->setFlat(true);
        layout->addWidget(button);
    }
    return head;
}

void RVNCalendarWidgetPrivate::showPage(int year, int month)
{
    if (model->shownYear() == year && model->shownMonth() == month)
        return;
    model->showMonth(year, month);
    refreshNavigationBar();
    emit q->currentPageChanged(year, month);
    view->updateGeometry();
    cachedSizeHint = QSize();
    refreshSelection();
    refreshMonthArrows();
}

void RVNCalendarWidgetPrivate::refreshNavigationBar()
{
    monthCombo->setCurrentIndex(model->shownMonth() - 1);
    yearButton->setText(QString::number(model->shownYear()));
    yearEdit->setValue(model->shownYear());
}

void RVNCalendarWidgetPrivate::refreshMonthArrows()
{
    const QDate min = model->minimumDate();
    const QDate max = model->maximumDate();
    const int year = model->shownYear();
    const int month = model->shownMonth();
    prevMonth->setEnabled(!(year == min.year() && month == min.month()));
    nextMonth->setEnabled(!(year == max.year() && month == max.month()));
}

void RVNCalendarWidgetPrivate::refreshArrowIcons()
{
    // The same pictures in both layout directions.
    prevMonth->setIcon(QIcon(QStringLiteral(":/icons/arrowleft.png")));
    nextMonth->setIcon(QIcon(QStringLiteral(":/icons/arrowright.png")));
}

void RVNCalendarWidgetPrivate::refreshSelection()
{
    int row = -1;
    int column = -1;
    model->dateCell(model->date(), &row, &column);
    selection->clear();
    if (row != -1 && column != -1)
        selection->setCurrentIndex(model->index(row, column), QItemSelectionModel::SelectCurrent);
}

QDate RVNCalendarWidgetPrivate::currentCellDate() const
{
    const QModelIndex index = view->currentIndex();
    return model->cellDate(index.row(), index.column());
}

void RVNCalendarWidgetPrivate::moveToDate(const QDate &date)
{
    if (!date.isValid())
        return;
    const QDate target = qBound(model->minimumDate(), date, model->maximumDate());
    showPage(target.year(), target.month());
    int row = -1;
    int column = -1;
    model->dateCell(target, &row, &column);
    if (row != -1 && column != -1)
        selection->setCurrentIndex(model->index(row, column), QItemSelectionModel::NoUpdate);
}

void RVNCalendarWidgetPrivate::setNavigatorEnabled(bool enable)
{
    const bool enabled = navigator->widget() != nullptr;
    if (enable == enabled)
        return;
    if (enable) {
        navigator->setWidget(q);
        QObject::connect(navigator, &RVNCalendarTextNavigator::dateChanged, q,
            qOverload<const QDate &>(&RVNCalendarWidget::_q_slotChangeDate));
        QObject::connect(
            navigator, &RVNCalendarTextNavigator::editingFinished, q, &RVNCalendarWidget::_q_editingFinished);
        view->installEventFilter(navigator);
    } else {
        navigator->setWidget(nullptr);
        QObject::disconnect(navigator, nullptr, q, nullptr);
        view->removeEventFilter(navigator);
    }
}

void RVNCalendarWidgetPrivate::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    q->paintCell(painter, rect, date);
}

// --- widget ---------------------------------------------------------------------------------

RVNCalendarWidget::RVNCalendarWidget(const QDateTime &dateTime, QWidget *parent)
    : QWidget(parent)
    , d(new RVNCalendarWidgetPrivate(this))
{
    ensureRVNWidgetsResources();
    initCalendarResources();
    d->dateTime = dateTime;
    setFixedSize(251, 266);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    d->model = new RVNCalendarModel(dateTime.date(), this);
    QTextCharFormat red;
    red.setForeground(QBrush(Qt::red));
    d->model->setDayFormat(Qt::Saturday, red);
    d->model->setDayFormat(Qt::Sunday, red);
    d->view = new RVNCalendarView(this);
    d->view->setObjectName(QStringLiteral("qt_calendar_calendarview"));
    d->view->setModel(d->model);
    d->model->setView(d->view);
    d->view->setSelectionBehavior(QAbstractItemView::SelectItems);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    d->view->horizontalHeader()->setSectionsClickable(false);
    d->view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    d->view->verticalHeader()->setSectionsClickable(false);
    d->selection = d->view->selectionModel();

    d->buildNavigationBar();
    d->view->setFrameStyle(QFrame::NoFrame);
    d->delegate = new RVNCalendarDelegate(d.get(), this);
    d->view->setItemDelegate(d->delegate);
    d->refreshSelection();
    d->refreshNavigationBar();
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(d->view);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    setGridVisible(true);
    setVerticalHeaderFormat(NoVerticalHeader);
    setHorizontalHeaderFormat(NoHorizontalHeader);

    setWeekdayColors(QColor(QStringLiteral("#585858")), QColor(QStringLiteral("#fbfbfb")));
    setWeekendColors(QColor(QStringLiteral("#585858")), QColor(QStringLiteral("#efefef")));

    QTextCharFormat header;
    header.setFontWeight(75);
    header.setForeground(QBrush(QColor(QStringLiteral("#000000")), Qt::SolidPattern));
    d->model->setHeaderFormat(header);

    layout->setSpacing(0);
    layout->addWidget(d->navBarBackground);
    auto *frame = new QWidget(this);
    frame->setProperty("RVNCalendarWidget", true);
    frame->setFixedSize(251, 236);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    body->setProperty("RVNCalendarBody", true);
    body->setFixedSize(245, 233);
    frameLayout->addWidget(body);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 0, 8, 8);
    d->weekdayHead = d->buildWeekdayHead();
    bodyLayout->addWidget(d->weekdayHead);
    bodyLayout->addWidget(d->view);
    layout->addWidget(frame);

    d->navigator = new RVNCalendarTextNavigator(this);
    // Typing starts from the calendar's date, not from today's.
    d->navigator->setDate(d->model->date());
    setDateEditEnabled(true);

    setSelectedDate(dateTime.date());

    connect(d->view, &RVNCalendarView::showDate, this, &RVNCalendarWidget::_q_slotShowDate);
    connect(d->view, &RVNCalendarView::changeDate, this,
        qOverload<const QDate &, bool>(&RVNCalendarWidget::_q_slotChangeDate));
    connect(d->view, &RVNCalendarView::changeDate, this, &RVNCalendarWidget::_q_slotPassDateToEdit);
    connect(d->view, &RVNCalendarView::clicked, this, &RVNCalendarWidget::clicked);
    connect(d->view, &RVNCalendarView::editingFinished, this, &RVNCalendarWidget::_q_editingFinished);
    connect(d->prevMonth, &QPushButton::clicked, this, &RVNCalendarWidget::_q_prevMonthClicked);
    connect(d->nextMonth, &QPushButton::clicked, this, &RVNCalendarWidget::_q_nextMonthClicked);
    connect(d->yearButton, &QToolButton::clicked, this, &RVNCalendarWidget::_q_yearClicked);
    connect(d->monthCombo, qOverload<int>(&QComboBox::activated), this, &RVNCalendarWidget::_q_monthChanged);
    connect(d->yearEdit, &QSpinBox::editingFinished, this, &RVNCalendarWidget::_q_yearEditingFinished);
    connect(d->closeButton, &QPushButton::clicked, this, &QWidget::close);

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
    ensurePolished();
    if (d->cachedSizeHint.isValid())
        return d->cachedSizeHint;

    int rows = 7;
    int cols = 8;
    const int marginH = (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) * 2;
    int w = 0;
    int h = 0;
    int start = 1;
    const int end = 53;
    if (horizontalHeaderFormat() == NoHorizontalHeader) {
        --rows;
    } else {
        for (int i = 1; i <= 7; ++i) {
            const QFontMetrics fm(d->model->cellFormat(0, i).font());
            w = qMax(
                w, fm.horizontalAdvance(d->model->data(d->model->index(0, i), Qt::DisplayRole).toString()) + marginH);
            h = qMax(h, fm.height());
        }
    }
    if (verticalHeaderFormat() == NoVerticalHeader) {
        --cols;
    } else {
        const QFontMetrics fm(d->model->cellFormat(1, 0).font());
        for (int i = 1; i <= 52; ++i)
            w = qMax(w, fm.horizontalAdvance(QString::number(i)) + marginH);
    }
    const QFontMetrics fm(d->model->cellFormat(1, 1).font());
    for (int i = start; i <= end; ++i) {
        w = qMax(w, fm.horizontalAdvance(QString::number(i)) + marginH);
        h = qMax(h, fm.height());
    }
    if (d->view->showGrid()) {
        ++w;
        ++h;
    }
    w += 1;
    h = qMax(h, d->view->verticalHeader()->minimumSectionSize());
    w = qMax(w, d->view->horizontalHeader()->minimumSectionSize());

    QSize headerSize(0, 0);
    if (d->navBarVisible) {
        int headerH = d->navBarBackground->sizeHint().height();
        int headerW = d->prevMonth->sizeHint().width() + d->nextMonth->sizeHint().width();
        const QFontMetrics fmMonth(d->monthCombo->font());
        int monthW = 0;
        for (int i = 1; i < 12; ++i)
            monthW = qMax(monthW, fmMonth.boundingRect(QString::number(i) + QStringLiteral("月")).width());
        const QFontMetrics fmYear(d->yearButton->font());
        headerW += monthW + fmYear.boundingRect(QStringLiteral("5555")).width();
        headerSize = QSize(headerW, headerH);
    }
    d->cachedSizeHint = QSize(qMax(cols * w, headerSize.width()), rows * h + headerSize.height());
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
    if (!date.isValid() || d->model->minimumDate() == date)
        return;
    const QDate oldDate = d->model->date();
    d->model->setMinimumDate(date);
    d->yearEdit->setMinimum(d->model->minimumDate().year());
    d->yearEdit->setMaximum(d->model->maximumDate().year());
    d->refreshMonthArrows();
    const QDate newDate = d->model->date();
    if (oldDate != newDate) {
        d->refreshSelection();
        d->showPage(newDate.year(), newDate.month());
        d->navigator->setDate(newDate);
        emit selectionChanged();
    }
}

QDate RVNCalendarWidget::maximumDate() const
{
    return d->model->maximumDate();
}

void RVNCalendarWidget::setMaximumDate(const QDate &date)
{
    if (!date.isValid() || d->model->maximumDate() == date)
        return;
    const QDate oldDate = d->model->date();
    d->model->setMaximumDate(date);
    d->yearEdit->setMinimum(d->model->minimumDate().year());
    d->yearEdit->setMaximum(d->model->maximumDate().year());
    d->refreshMonthArrows();
    const QDate newDate = d->model->date();
    if (oldDate != newDate) {
        d->refreshSelection();
        d->showPage(newDate.year(), newDate.month());
        d->navigator->setDate(newDate);
        emit selectionChanged();
    }
}

void RVNCalendarWidget::setDateRange(const QDate &min, const QDate &max)
{
    if (d->model->minimumDate() == min && d->model->maximumDate() == max)
        return;
    if (!min.isValid() || !max.isValid())
        return;
    const QDate oldDate = d->model->date();
    d->model->setRange(min, max);
    d->yearEdit->setMinimum(d->model->minimumDate().year());
    d->yearEdit->setMaximum(d->model->maximumDate().year());
    d->refreshMonthArrows();
    const QDate newDate = d->model->date();
    if (oldDate != newDate) {
        d->refreshSelection();
        d->showPage(newDate.year(), newDate.month());
        d->navigator->setDate(newDate);
        emit selectionChanged();
    }
}

Qt::DayOfWeek RVNCalendarWidget::firstDayOfWeek() const
{
    return d->model->firstDay();
}

void RVNCalendarWidget::setFirstDayOfWeek(Qt::DayOfWeek dayOfWeek)
{
    d->model->setFirstColumnDay(dayOfWeek);
    d->cachedSizeHint = QSize();
    d->view->updateGeometry();
    d->refreshSelection();
}

bool RVNCalendarWidget::isGridVisible() const
{
    return d->view->showGrid();
}

void RVNCalendarWidget::setGridVisible(bool show)
{
    d->view->setShowGrid(show);
    d->cachedSizeHint = QSize();
    d->view->updateGeometry();
}

RVNCalendarWidget::SelectionMode RVNCalendarWidget::selectionMode() const
{
    return d->view->isReadOnly() ? NoSelection : SingleSelection;
}

void RVNCalendarWidget::setSelectionMode(SelectionMode mode)
{
    d->view->setReadOnly(mode == NoSelection);
    d->setNavigatorEnabled(isDateEditEnabled() && mode != NoSelection);
    d->refreshSelection();
}

RVNCalendarWidget::HorizontalHeaderFormat RVNCalendarWidget::horizontalHeaderFormat() const
{
    return HorizontalHeaderFormat(d->model->horizontalHeaderFormat());
}

void RVNCalendarWidget::setHorizontalHeaderFormat(HorizontalHeaderFormat format)
{
    if (d->model->horizontalHeaderFormat() == RVNCalendarModel::HeaderFormat(format))
        return;
    d->model->setHorizontalHeaderFormat(RVNCalendarModel::HeaderFormat(format));
    d->cachedSizeHint = QSize();
    d->view->updateGeometry();
    d->refreshSelection();
}

RVNCalendarWidget::VerticalHeaderFormat RVNCalendarWidget::verticalHeaderFormat() const
{
    return d->model->weekNumbersShown() ? ISOWeekNumbers : NoVerticalHeader;
}

void RVNCalendarWidget::setVerticalHeaderFormat(VerticalHeaderFormat format)
{
    d->model->setWeekNumbersShown(format == ISOWeekNumbers);
    d->cachedSizeHint = QSize();
    d->view->updateGeometry();
    d->refreshSelection();
}

bool RVNCalendarWidget::isNavigationBarVisible() const
{
    return d->navBarVisible;
}

void RVNCalendarWidget::setNavigationBarVisible(bool visible)
{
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
    d->setNavigatorEnabled(enable && selectionMode() != NoSelection);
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
    d->model->setDayFormat(Qt::Saturday, format);
    d->model->setDayFormat(Qt::Sunday, format);
    d->view->viewport()->update();
}

void RVNCalendarWidget::setSelectedDate(const QDate &date)
{
    if (!date.isValid())
        return;
    if (d->model->date() == date && date == d->currentCellDate())
        return;
    d->model->setDate(date);
    d->refreshSelection();
    const QDate newDate = d->model->date();
    d->showPage(newDate.year(), newDate.month());
    d->navigator->setDate(newDate);
    emit selectionChanged();
}

void RVNCalendarWidget::setCurrentPage(int year, int month)
{
    const QDate current = d->currentCellDate();
    const int day = qMin(current.isValid() ? current.day() : 1, QDate(year, month, 1).daysInMonth());
    d->showPage(year, month);
    int row = -1;
    int column = -1;
    d->model->dateCell(QDate(year, month, day), &row, &column);
    if (row != -1 && column != -1)
        d->selection->setCurrentIndex(d->model->index(row, column), QItemSelectionModel::NoUpdate);
}

void RVNCalendarWidget::showNextMonth()
{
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
    const QDate date = selectedDate();
    setCurrentPage(date.year(), date.month());
}

void RVNCalendarWidget::showToday()
{
    const QDate today = QDate::currentDate();
    setCurrentPage(today.year(), today.month());
}

void RVNCalendarWidget::dateTimeChanged(const QDateTime &dateTime)
{
    setSelectedDate(dateTime.date());
}

void RVNCalendarWidget::_q_slotShowDate(const QDate &date)
{
    d->moveToDate(date);
}

void RVNCalendarWidget::_q_slotChangeDate(const QDate &date)
{
    _q_slotChangeDate(date, true);
}

void RVNCalendarWidget::_q_slotChangeDate(const QDate &date, bool changeMonth)
{
    const QDate oldDate = d->model->date();
    d->model->setDate(date);
    const QDate newDate = d->model->date();
    if (changeMonth)
        d->showPage(newDate.year(), newDate.month());
    if (oldDate != newDate) {
        d->refreshSelection();
        d->navigator->setDate(newDate);
        emit selectionChanged();
    }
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
    d->moveToDate(d->currentCellDate().addMonths(-1));
}

void RVNCalendarWidget::_q_nextMonthClicked()
{
    d->moveToDate(d->currentCellDate().addMonths(1));
}

void RVNCalendarWidget::_q_monthChanged(int index)
{
    const QDate current = d->currentCellDate();
    d->moveToDate(current.addMonths(index + 1 - current.month()));
}

void RVNCalendarWidget::_q_yearClicked()
{
    // The spin box stands in for the year button while the year is typed.
    d->yearEdit->setGeometry(
        d->yearButton->x(), d->yearButton->y() + 4, d->yearEdit->sizeHint().width(), d->yearButton->height());
    d->spaceHolder->changeSize(d->yearButton->width(), 0);
    d->yearButton->hide();
    d->oldFocusPolicy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    d->yearEdit->show();
    qApp->installEventFilter(this);
    d->yearEdit->raise();
    d->yearEdit->selectAll();
    d->yearEdit->setFocus(Qt::MouseFocusReason);
    d->yearEdit->move(d->yearEdit->x() - 10, d->yearEdit->y());
    d->yearText->setGeometry(d->yearEdit->geometry().right() + 1, d->yearEdit->y() - 4, d->yearText->sizeHint().width(),
        d->yearText->height());
}

void RVNCalendarWidget::_q_yearEditingFinished()
{
    bool ok = false;
    int year = d->yearEdit->text().toInt(&ok, 10);
    if (!ok || year < firstEditableYear || year > lastEditableYear)
        year = d->model->shownYear();
    d->yearEdit->setValue(year);
    d->yearButton->setText(QString::number(year));
    d->yearEdit->hide();
    setFocusPolicy(d->oldFocusPolicy);
    qApp->removeEventFilter(this);
    d->spaceHolder->changeSize(0, 0);
    d->yearButton->show();
    const QDate current = d->currentCellDate();
    d->moveToDate(current.addYears(year - current.year()));
    setFocus();
}

bool RVNCalendarWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutDirectionChange: d->refreshArrowIcons(); Q_FALLTHROUGH();
    case QEvent::LocaleChange:
        d->model->setFirstColumnDay(locale().firstDayOfWeek());
        d->cachedSizeHint = QSize();
        d->refreshNavigationBar();
        d->view->updateGeometry();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
        d->cachedSizeHint = QSize();
        d->view->updateGeometry();
        break;
    default: break;
    }
    return QWidget::event(event);
}

bool RVNCalendarWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && d->yearEdit->hasFocus()) {
        QWidget *tlw = window();
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != tlw)
            return QWidget::eventFilter(watched, event);
        const QPoint mousePos = widget->mapTo(tlw, static_cast<QMouseEvent *>(event)->pos());
        const QRect geom(d->yearEdit->mapTo(tlw, QPoint(0, 0)), d->yearEdit->size());
        if (!geom.contains(mousePos)) {
            event->accept();
            _q_yearEditingFinished();
            setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RVNCalendarWidget::mousePressEvent(QMouseEvent *event)
{
    setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
    setFocus();
}

void RVNCalendarWidget::keyPressEvent(QKeyEvent *event)
{
    if (d->yearEdit->isVisible() && event->matches(QKeySequence::Cancel)) {
        d->yearEdit->setValue(yearShown());
        _q_yearEditingFinished();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RVNCalendarWidget::resizeEvent(QResizeEvent *event)
{
    if (d->yearEdit->isVisible() && event->size().width() != event->oldSize().width())
        _q_yearEditingFinished();
    QWidget::resizeEvent(event);
}
