/*
 * Shows one city's weather history as a calendar of six weeks, with days of the neighbouring
 * months filling the first and last rows. The text of the month label is the only record of the
 * shown month: the arrow slots read it, change it and call loadMonth. loadMonth first has the
 * cache filled for a range around the month, then fillMonthTable builds one widget per cell from
 * that cache, so the order matters. m_cellDates remembers the date of each cell for later lookups.
 */
#include "YDKWeatherDlg.h"

#include "YDKResources.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherData.h"
#include "YDKWeatherIcons.h"
#include "YDKWeatherShared.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace sitelog;

namespace {

// Enough for the longest layout: a month of 31 days that starts on Sunday begins in row 1 and ends
// in row 5.
constexpr int kRows = 6;
constexpr int kWeekDays = 7;

const char kHeaderStyle[] = "QHeaderView::section {color:#8b96aa;font: 80 12pt '微软雅黑';background:#344d78;border: "
                            "0px solid #344d78;}";
const char kTableStyle[]
    = "QTableView::item {background:url(://res/Images/weather_bg1.png) center no-repeat;background-color:#344d78;}"
      "                                 QTableView::item:hover{border: 1px solid rgb(117, 146, 178);}"
      "                                 QTableView::item:selected{border: 1px solid rgb(117, 146, 178);}";

// The season picture is chosen by today's month, whatever month is shown.
QString seasonStyle(int month)
{
    // Kept for the months that no range below covers: November, December and January.
    const char *picture = "winter.png";
    if (month >= 2 && month <= 4)
        picture = "spring.png";
    else if (month >= 5 && month <= 8)
        picture = "summer.png";
    else if (month >= 9 && month <= 10)
        picture = "autumn.png";
    return QStringLiteral("QPushButton{border-image: url(:/res/Images/%1);                                   "
                          "color:white;font: 100 16pt '微软雅黑';width:631px;height:60px}")
        .arg(QLatin1String(picture));
}

QLabel *styledLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

QPushButton *styledButton(const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setStyleSheet(style);
    return button;
}

} // namespace

YDKWeatherDlg::YDKWeatherDlg(YDKProject *project, YDKWeatherCache *cache, const QString &city, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_cache(cache)
    , m_city(city)
{
    ensureYDKResources();
    const QDate today = QDate::currentDate();

    m_table = new QTableWidget(kRows, kWeekDays, this);
    m_table->setObjectName(QStringLiteral("dayTable"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->setVisible(false);
    for (int column = 0; column < kWeekDays; ++column)
        m_table->setColumnWidth(column, 134);
    for (int row = 0; row < kRows; ++row)
        m_table->setRowHeight(row, 96);
    m_table->setHorizontalHeaderLabels({QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
        QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")});
    m_table->horizontalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle));
    m_table->setStyleSheet(QString::fromUtf8(kTableStyle));
    // Below the six weeks, when the host gives the table more room, the table stays the window's colour.
    QPalette tablePalette = m_table->palette();
    tablePalette.setColor(QPalette::Base, QColor(52, 77, 120));
    m_table->setPalette(tablePalette);
    // So is the header beside Saturday when the table is wider than the seven columns.
    QPalette headerPalette = m_table->horizontalHeader()->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base})
        headerPalette.setColor(role, QColor(52, 77, 120));
    m_table->horizontalHeader()->setPalette(headerPalette);

    auto *header = new QWidget(this);
    header->setFixedHeight(110);

    auto *cityRow = new QHBoxLayout;
    cityRow->setContentsMargins(16, 8, 0, 0);
    cityRow->addWidget(styledButton(
        QStringLiteral("QPushButton{border-image: url(:/res/Images/location.png);width:28px;height:36px;}"), header));
    cityRow->addWidget(styledLabel(m_city, QStringLiteral("color:white;font: 75 22pt '微软雅黑';"), header));
    cityRow->addStretch();

    auto *monthSelector = new QWidget(header);
    monthSelector->setFixedSize(161, 36);
    monthSelector->setContentsMargins(20, 0, 0, 0);
    QPalette selectorPalette = monthSelector->palette();
    selectorPalette.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/res/Images/month_select_bg.png"))));
    monthSelector->setPalette(selectorPalette);
    // A plain QWidget paints its palette background only with this flag; without it the picture
    // set above would not appear.
    monthSelector->setAutoFillBackground(true);
    auto *before = styledButton(QStringLiteral("QPushButton{border: 0px;width: 10;height: 15;border-image: "
                                               "url(:/res/Images/beforemonth.png) no-repeat;}"),
        monthSelector);
    before->setObjectName(QStringLiteral("beforeMonth"));
    connect(before, &QPushButton::clicked, this, &YDKWeatherDlg::beforeMonthClick);
    m_monthLabel = styledLabel(QString(), QStringLiteral("font: 75 11pt '微软雅黑';color:#6db5ee;"), monthSelector);
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    // The label needs its text before the constructor ends, because comboboxChanged reads the
    // month back from it.
    setMonthLabel(today.year(), today.month());
    auto *next = styledButton(QStringLiteral("QPushButton{border: 0px;width: 10;height: 15;border-image: "
                                             "url(:/res/Images/nextmonth.png) no-repeat;}"),
        monthSelector);
    next->setObjectName(QStringLiteral("nextMonth"));
    connect(next, &QPushButton::clicked, this, &YDKWeatherDlg::nextMonthClick);
    auto *selectorLayout = new QHBoxLayout(monthSelector);
    selectorLayout->setContentsMargins(20, 0, 0, 0);
    selectorLayout->addWidget(before);
    selectorLayout->addWidget(m_monthLabel);
    selectorLayout->addWidget(next);
    selectorLayout->addStretch();

    auto *monthRow = new QHBoxLayout;
    monthRow->setContentsMargins(16, 5, 0, 5);
    monthRow->addWidget(monthSelector);

    auto *titleColumn = new QVBoxLayout;
    titleColumn->addLayout(cityRow);
    titleColumn->addLayout(monthRow);

    auto *season = styledButton(seasonStyle(today.month()), header);
    season->setObjectName(QStringLiteral("season"));

    m_closeButton = styledButton(QString::fromUtf8(kCloseStyle), header);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFixedSize(14, 14);
    auto *closeColumn = new QVBoxLayout;
    closeColumn->addWidget(m_closeButton);
    closeColumn->addStretch();

    auto *headerRow = new QHBoxLayout(header);
    headerRow->addLayout(titleColumn);
    headerRow->addStretch();
    headerRow->addWidget(season);
    headerRow->addLayout(closeColumn);

    auto *layout = new QVBoxLayout(this);
    // The six weeks of seven days take the whole width and height the forecast window gives
    // the month history: the style's margins around them would cost the sixth row and Saturday.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_table);

    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(52, 77, 120));
    setPalette(background);
    setAutoFillBackground(true);

    // Fills the table for the first time. It comes last because it needs the label, the table and
    // the city; the argument is not used.
    comboboxChanged(QString());
}

YDKWeatherDlg::~YDKWeatherDlg() = default;

void YDKWeatherDlg::getWeatherData(const QString &location, const QString &startDate, const QString &endDate)
{
    // The last argument is the end of the range that lies in the paging direction: the start when
    // going back (0), otherwise the end. Without a cache nothing is requested and the cells stay
    // without weather.
    if (m_cache)
        m_cache->fill(location, startDate, endDate, m_direction == 0 ? startDate : endDate);
}

QString YDKWeatherDlg::dateOfCell(int row, int column) const
{
    // The key has the form "row_column", as placeDay writes it. An unknown cell yields an empty
    // string, which splits into one part and so gives an empty result. The split needs kDateFormat
    // to put year, month and day in this order with "-" between them.
    const QStringList parts
        = m_cellDates.value(QString::number(row) + QLatin1Char('_') + QString::number(column)).split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QString();
    return QDate(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt()).toString(kDateFormat);
}

void YDKWeatherDlg::loadMonth(const QDate &date)
{
    // Only prev and next use the lowered day: 31 becomes 28 and 29 becomes 26. date keeps its own,
    // so the right cell gets selected.
    int day = date.day();
    // A day every month has, so the neighbouring months' dates are always valid.
    if (day > 28)
        day -= 3;
    // Number of cells before the 1st, as Qt counts Monday as 1 and Sunday as 7. A month starting
    // on Friday has 5; one starting on Sunday has 7, which gives the whole first row to the
    // previous month.
    const int lead = QDate(date.year(), date.month(), 1).dayOfWeek();
    const QDate prev = date.month() == 1 ? QDate(date.year() - 1, 12, day) : QDate(date.year(), date.month() - 1, day);
    const QDate next = date.month() == 12 ? QDate(date.year() + 1, 1, day) : QDate(date.year(), date.month() + 1, day);
    // The 20th is early enough for the leading days: at most seven are shown, so even after a
    // 28-day February they begin on the 22nd.
    const QString startDate = prev.toString(QStringLiteral("yyyy-MM")) + QLatin1String("-20");
    const QString endDate = next.toString(QStringLiteral("yyyy-MM")) + QLatin1String("-12");
    getWeatherData(m_city, startDate, endDate);
    fillMonthTable(date, prev, next, lead);
}

void YDKWeatherDlg::fillMonthTable(const QDate &date, const QDate &prev, const QDate &next, int lead)
{
    // The three loops below give each of the 42 cells a new widget and a new date, so m_cellDates
    // needs no clearing: its keys are overwritten.
    m_table->clearContents();
    const int days = date.daysInMonth();
    int lastRow = 0;
    int lastColumn = 0;
    for (int n = 1; n <= days; ++n) {
        const QDate day(date.year(), date.month(), n);
        // Sunday is 7 in Qt and 0 here, matching the header labels.
        const int column = day.dayOfWeek() % 7;
        int row;
        // Two cases, because a Sunday start leaves row 0 free. Otherwise row 0 takes the first 7 -
        // lead days: with lead 5 these are the 1st and 2nd, the 3rd gives (2 + 5 - 7) / 7 + 1 = 1,
        // and the 10th gives 2.
        if (lead == 7)
            row = (n - 1) / 7 + 1;
        else
            row = n - 1 < 7 - lead ? 0 : (n - 1 + lead - 7) / 7 + 1;
        placeDay(row, column, day, true);
        // Marks the requested day: the arrows ask for the 1st, while comboboxChanged can ask for
        // today's day.
        if (n == date.day())
            m_table->setCurrentCell(row, column);
        lastRow = row;
        lastColumn = column;
    }

    const int prevDays = prev.daysInMonth();
    // Counts up to the last day of the previous month: with 29 days and lead 5, columns 0 to 4 get
    // the 25th to the 29th.
    for (int b = 0; b < lead; ++b)
        placeDay(0, b, QDate(prev.year(), prev.month(), prevDays - lead + 1 + b), false);

    int n = 1;
    // Goes on in the cell after the last day. If that day was a Saturday, column starts at 7, so
    // the inner loop is skipped and the next row begins at 0.
    for (int row = lastRow, column = lastColumn + 1; row < kRows; ++row, column = 0) {
        for (; column < kWeekDays; ++column)
            placeDay(row, column, QDate(next.year(), next.month(), n++), true);
    }
}

void YDKWeatherDlg::placeDay(int row, int column, const QDate &date, bool current)
{
    // The table takes ownership of the widget and drops the one that was in the cell before.
    m_table->setCellWidget(row, column, createDayCell(date, current));
    m_cellDates.insert(QString::number(row) + QLatin1Char('_') + QString::number(column), date.toString(kDateFormat));
}

QWidget *YDKWeatherDlg::createDayCell(const QDate &date, bool current)
{
    const QString key = date.toString(kDateFormat);
    // With no cache the record is empty, so the weather text and the temperatures stay blank.
    const QVariantMap record = m_cache ? m_cache->record(m_city, key) : QVariantMap();
    const QString weather = record.value(QStringLiteral("day_ph")).toString();
    // The image loader finds the plain icon by its base name; the grey one has its own file.
    const QString icon = weatherIconPath(weather) + (current ? QString() : QStringLiteral("_ash.png"));
    const QString grey = current ? QStringLiteral("#878a96") : QStringLiteral("#878b87");

    auto *cell = new QWidget;
    auto *dateLabel = new QLabel(key, cell);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    dateLabel->hide();
    auto *dayLabel = styledLabel(QString::number(date.day()),
        QStringLiteral("font: 75 11pt '微软雅黑';color:%1;margin-left:35px;margin-top:5px;margin-bottom:0px;")
            .arg(current ? QStringLiteral("#5b8cbd") : QStringLiteral("#878b87")),
        cell);
    dayLabel->setObjectName(QStringLiteral("dayLabel"));
    auto *iconLabel = new QLabel(cell);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setFixedHeight(35);
    iconLabel->setPixmap(QPixmap(icon));
    auto *temperatureLabel
        = styledLabel(QString(), QStringLiteral("font: 75 9pt '微软雅黑';color:%1;").arg(grey), cell);
    temperatureLabel->setObjectName(QStringLiteral("temperatureLabel"));
    temperatureLabel->setAlignment(Qt::AlignCenter);
    const QString low = record.value(QStringLiteral("low_temperature")).toString();
    // Tests the low value alone; without it the label stays blank instead of showing a bare "~℃".
    if (!low.isEmpty()) {
        temperatureLabel->setText(weatherTemperatureText(low) + QLatin1Char('~')
            + weatherTemperatureText(record.value(QStringLiteral("high_temperature")).toString())
            + QStringLiteral("℃"));
    }
    auto *weatherLabel
        = styledLabel(weather, QStringLiteral("height:10px;font: 75 9pt '微软雅黑';color:%1;").arg(grey), cell);
    weatherLabel->setObjectName(QStringLiteral("weatherLabel"));
    weatherLabel->setAlignment(Qt::AlignCenter);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(dateLabel);
    numberRow->addWidget(dayLabel);
    numberRow->addStretch();

    auto *texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(temperatureLabel);
    texts->addWidget(weatherLabel);
    texts->addStretch();
    auto *weatherRow = new QHBoxLayout;
    weatherRow->setContentsMargins(0, -3, 0, 0);
    weatherRow->addStretch();
    weatherRow->addWidget(iconLabel);
    weatherRow->addLayout(texts);
    weatherRow->addStretch();

    auto *layout = new QVBoxLayout(cell);
    layout->addLayout(numberRow);
    layout->addLayout(weatherRow);
    layout->addStretch();

    if (!current) {
        // The second picture goes behind the whole cell, once: the children draw none.
        cell->setStyleSheet(
            QStringLiteral("background:url(://res/Images/weather_bg2.png) center no-repeat;background-color:#344d78"));
        // The cell's sheet has no selector, so it would apply to the children too; each one's own
        // sheet is extended to cancel the picture. This has to come after the labels exist and
        // have their styles, as findChildren sees just the present ones and the text is appended.
        for (QWidget *child : cell->findChildren<QWidget *>())
            child->setStyleSheet(child->styleSheet() + QLatin1String(";background:url() center no-repeat;"));
    }
    return cell;
}

int YDKWeatherDlg::labelYear() const
{
    // Relies on a year of exactly four digits at the start of the label.
    return m_monthLabel->text().left(4).toInt();
}

int YDKWeatherDlg::labelMonth() const
{
    const QString text = m_monthLabel->text();
    const int yearMark = text.indexOf(QStringLiteral("年"));
    // Takes what stands between the two marks. "2024年3月" has 7 characters with "年" at 4, so one
    // character from 5 is read; with month 12 there are 8 and two are read.
    return text.mid(yearMark + 1, text.size() - yearMark - 2).toInt();
}

void YDKWeatherDlg::setMonthLabel(int year, int month)
{
    // labelYear and labelMonth parse this text, so its form must not change without them.
    m_monthLabel->setText(QString::number(year) + QStringLiteral("年") + QString::number(month) + QStringLiteral("月"));
}

void YDKWeatherDlg::beforeMonthClick()
{
    // Set before loadMonth, because getWeatherData uses it to pick which end of the range to pass
    // on.
    m_direction = 0;
    const int year = labelYear();
    const int month = labelMonth();
    // January needs its own branch, since month 0 would make an invalid QDate.
    if (month == 1) {
        m_monthLabel->setText(QString::number(year - 1) + QStringLiteral("年12月"));
        loadMonth(QDate(year - 1, 12, 1));
    } else {
        setMonthLabel(year, month - 1);
        loadMonth(QDate(year, month - 1, 1));
    }
}

void YDKWeatherDlg::nextMonthClick()
{
    m_direction = 1;
    const int year = labelYear();
    const int month = labelMonth();
    // December goes to month 1 of the next year, as month 13 makes no valid QDate.
    if (month > 11) {
        m_monthLabel->setText(QString::number(year + 1) + QStringLiteral("年1月"));
        loadMonth(QDate(year + 1, 1, 1));
    } else {
        setMonthLabel(year, month + 1);
        loadMonth(QDate(year, month + 1, 1));
    }
}

void YDKWeatherDlg::comboboxChanged(const QString &)
{
    const QDate today = QDate::currentDate();
    const int year = labelYear();
    const int month = labelMonth();
    // Only the month number is compared, so the same month of another year also opens on today's
    // day, while a different month opens on the 1st.
    if (month != today.month()) {
        loadMonth(QDate(year, month, 1));
        return;
    }
    // The same month of another year can be shorter (29 February).
    const QDate first(year, month, 1);
    loadMonth(QDate(year, month, qMin(today.day(), first.daysInMonth())));
}

void YDKWeatherDlg::closeAllWidget()
{
    close();
    emit closeWidget();
}

void YDKWeatherDlg::cityComboboxChanged(const QString &) { }

void YDKWeatherDlg::tableWidgetItemClick(int row, int column)
{
    dateOfCell(row, column);
}
