/*
 * Builds the frameless weather window and refills its views when the day or the city changes. The
 * constructor and centreOn run the same chain: observations go straight to the chart, then the
 * cache is filled, and only then are the strip and the day detail built, since those two read
 * records from the cache alone. All later loads use m_city, so it has to be set before centreOn
 * runs. The main area and the month view take turns in one outer layout. Building a month view
 * waits for its request, during which timer slots may run, so m_monthView is checked again
 * afterwards.
 */
#include "YDKWeatherForecastDlg.h"

#include "YDKDialog.h"
#include "YDKProject.h"
#include "YDKResources.h"
#include "YDKServerManager.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherCitySettingDlg.h"
#include "YDKWeatherCoord.h"
#include "YDKWeatherData.h"
#include "YDKWeatherDlg.h"
#include "YDKWeatherIcons.h"
#include "YDKWeatherShared.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace sitelog;

namespace {

// Tied to the offset of 3 in fillDaysStrip and to the days requestWeatherData asks for: six
// columns run from three days before the centre to two days after it.
constexpr int kStripColumns = 6;

// Day names as a Chinese user reads them ("周四"), whatever the machine's own locale.
QString chineseDate(const QDate &date, const QString &format)
{
    // Static, so the locale is constructed on the first call and reused for each later card and
    // label.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.toString(date, format);
}

const char kLocationStyle[] = "QPushButton{border-image: url(:/res/Images/location.png);}"
                              "QPushButton:hover{border-image: url(:/res/Images/location_hover.png);}";
const char kHistoryStyle[] = "QPushButton{border-image: url(:/res/Images/weather_month_bg.png);}"
                             "QPushButton:hover{border-image: url(:/res/Images/weather_month_hover.png);}";
// The right border draws the dividing lines between the cards, because fillDaysStrip turns the
// table's own grid off.
const char kStripStyle[] = "QTableWidget::item{border-right:1px solid #345a89; background-color: rgb(52, 73, 116);}";

// Writing and reading m_cellDates both go through this key, so the two cannot drift apart. Row 0,
// column 3 gives "0_3"; the underscore keeps cells 1,11 and 11,1 apart, which would otherwise both
// be "111".
QString cellKey(int row, int column)
{
    return QString::number(row) + QLatin1Char('_') + QString::number(column);
}

// The font text is placed before the closing semicolon, so a caller can append further
// declarations to it, as in "75 12pt '微软雅黑';margin-right:26px".
QLabel *whiteLabel(const QString &name, const QString &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color:white;font: %1;").arg(font));
    return label;
}

QLabel *cardLabel(const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

// "low~high℃" of a record; empty when it has no low temperature.
QString temperatureRange(const QVariantMap &record)
{
    // A missing key gives an invalid QVariant, whose text is empty, so an empty record ends here
    // as well. The high temperature is not tested.
    const QString low = record.value(QStringLiteral("low_temperature")).toString();
    if (low.isEmpty())
        return QString();
    return weatherTemperatureText(low) + QLatin1Char('~')
        + weatherTemperatureText(record.value(QStringLiteral("high_temperature")).toString()) + QStringLiteral("℃");
}

} // namespace

// The strip is centred on the given date, while the chart and the detail start with today. The
// signals are connected after the first fill, once the widgets they act on exist.
YDKWeatherForecastDlg::YDKWeatherForecastDlg(
    YDKProject *project, YDKWeatherCache *cache, const QString &city, const QString &date, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_project(project)
    , m_cache(cache)
{
    // Comes before buildForm, whose style sheets name images under :/res.
    ensureYDKResources();
    if (project && project->hasProjectValues())
        m_details = project->projectValuesDetails();
    buildForm();

    // Needs m_details, read above; without a project or its values the details stay at their
    // defaults, and so does the fallback city.
    m_city = city.isEmpty() ? m_details.projectCity : city;
    const QDate today = QDate::currentDate();
    // A non-empty date must follow kDateFormat. Any other text gives an invalid QDate, and the
    // dates derived from it come out as empty texts.
    const QDate centre = date.isEmpty() ? today : QDate::fromString(date, kDateFormat);

    m_chart = new YDKWeatherCoord(this);
    m_chart->setFixedSize(800, 200);
    // Finds the empty row buildForm left for the chart by its object name. The two names must stay
    // equal, as findChild returns null for an unknown name and the result is used unchecked.
    findChild<QHBoxLayout *>(QStringLiteral("hourTmpChart"))->addWidget(m_chart);

    updateHourChart(today.toString(kDateFormat), m_city);
    // Must precede the two calls below, which only look records up in the cache and fetch nothing
    // themselves.
    requestWeatherData(m_city, centre);
    fillDaysStrip(m_city, centre);
    showDayDetail(m_city, today.toString(kDateFormat));

    connect(this, &YDKWeatherForecastDlg::chageCity, this, &YDKWeatherForecastDlg::doChangeCity);
    connect(m_strip, &QTableWidget::cellDoubleClicked, this, &YDKWeatherForecastDlg::doCellDoubleClick);

    // The timer fires only when an event loop runs, so the constructor returns before the month
    // view, with its waiting request, is built. The slot stops the timer, which makes it a single
    // shot.
    m_startTimer = new QTimer(this);
    m_startTimer->setInterval(20);
    connect(m_startTimer, &QTimer::timeout, this, &YDKWeatherForecastDlg::doTimerCreateMonthHistoryWidget);
    m_startTimer->start();
}

YDKWeatherForecastDlg::~YDKWeatherForecastDlg()
{
    // The view is also a child of this window. Deleting it here removes it from the child list, so
    // the base class does not delete it again; a null pointer does nothing.
    delete m_monthView;
}

// Everything but the month view goes into m_mainArea. The month view is later added beside it in
// m_verticalLayout, so hiding one and showing the other switches the page.
void YDKWeatherForecastDlg::buildForm()
{
    setObjectName(QStringLiteral("YDKWeatherForecastDlg"));
    setWindowTitle(QStringLiteral("Form"));
    resize(880, 649);

    auto *gridLayout = new QGridLayout(this);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_verticalLayout = new QVBoxLayout;
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout->addLayout(m_verticalLayout, 0, 0);
    m_mainArea = new QWidget(this);
    m_mainArea->setObjectName(QStringLiteral("widget"));
    m_verticalLayout->addWidget(m_mainArea);

    auto *gridLayout2 = new QGridLayout(m_mainArea);
    gridLayout2->setContentsMargins(0, 0, 0, 0);
    auto *verticalLayout2 = new QVBoxLayout;
    gridLayout2->addLayout(verticalLayout2, 0, 0);

    // Header: location, history and close buttons.
    m_locationButton = new QPushButton(m_mainArea);
    m_locationButton->setObjectName(QStringLiteral("locationPushButton"));
    m_locationButton->setMinimumSize(28, 34);
    m_locationLabel = whiteLabel(QStringLiteral("locationLabel"), QStringLiteral("75 21pt '微软雅黑'"), m_mainArea);
    auto *horizontalLayout6 = new QHBoxLayout;
    horizontalLayout6->setContentsMargins(0, 18, 0, 0);
    horizontalLayout6->addWidget(m_locationButton);
    horizontalLayout6->addWidget(m_locationLabel);
    m_historyButton = new QPushButton(m_mainArea);
    m_historyButton->setObjectName(QStringLiteral("weatherHistoryPushButton"));
    m_historyButton->setMinimumSize(55, 28);
    m_closeButton = new QPushButton(m_mainArea);
    m_closeButton->setObjectName(QStringLiteral("closeDlgPushButton"));
    m_closeButton->setFixedSize(14, 14);
    auto *verticalLayout4 = new QVBoxLayout;
    verticalLayout4->setSpacing(6);
    verticalLayout4->setContentsMargins(20, 0, 0, 0);
    verticalLayout4->addWidget(m_closeButton);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setContentsMargins(26, 0, 10, 0);
    horizontalLayout->addLayout(horizontalLayout6);
    horizontalLayout->addStretch();
    horizontalLayout->addWidget(m_historyButton);
    horizontalLayout->addLayout(verticalLayout4);

    // Day detail: range, weather text and large icon; wind and date below.
    m_tmpLabel = whiteLabel(QStringLiteral("tmpLabel"), QStringLiteral("75 66pt '方正兰亭超细黑简体'"), m_mainArea);
    m_conditionLabel = whiteLabel(
        QStringLiteral("weatherConditionLabel"), QStringLiteral("75 16pt '微软雅黑';padding-top:30px"), m_mainArea);
    // A button without a click connection; showDayDetail sets its picture and size through a style
    // sheet.
    m_bigIcon = new QPushButton(m_mainArea);
    m_bigIcon->setObjectName(QStringLiteral("bigWeatherIcon"));
    auto *horizontalLayout4 = new QHBoxLayout;
    horizontalLayout4->setContentsMargins(10, 54, 0, 0);
    horizontalLayout4->addWidget(m_tmpLabel);
    horizontalLayout4->addWidget(m_conditionLabel);
    horizontalLayout4->addStretch();
    horizontalLayout4->addWidget(m_bigIcon);

    auto *windIcon = new QLabel(m_mainArea);
    windIcon->setObjectName(QStringLiteral("windIconLabel"));
    windIcon->setMinimumSize(23, 22);
    windIcon->setStyleSheet(QStringLiteral("border-image: url(:/res/Images/wind_icon.png);"));
    m_windLabel
        = whiteLabel(QStringLiteral("windLabel"), QStringLiteral("75 12pt '微软雅黑';margin-right:26px"), m_mainArea);
    auto *dateIcon = new QLabel(m_mainArea);
    dateIcon->setObjectName(QStringLiteral("dateIconLabel"));
    dateIcon->setFixedWidth(23);
    dateIcon->setMinimumHeight(22);
    dateIcon->setStyleSheet(QStringLiteral("border-image: url(:/res/Images/date_icon.png);"));
    m_dateLabel = whiteLabel(QStringLiteral("dateLabel"), QStringLiteral("75 12pt '微软雅黑'"), m_mainArea);
    auto *horizontalLayout5 = new QHBoxLayout;
    horizontalLayout5->setContentsMargins(36, 0, 0, 0);
    horizontalLayout5->addWidget(windIcon);
    horizontalLayout5->addWidget(m_windLabel);
    horizontalLayout5->addWidget(dateIcon);
    horizontalLayout5->addWidget(m_dateLabel);
    horizontalLayout5->addStretch();

    auto *verticalLayout5 = new QVBoxLayout;
    verticalLayout5->setContentsMargins(0, 0, 80, 0);
    verticalLayout5->addLayout(horizontalLayout4);
    verticalLayout5->addLayout(horizontalLayout5);

    auto *verticalLayout3 = new QVBoxLayout;
    verticalLayout3->addLayout(horizontalLayout);
    verticalLayout3->addLayout(verticalLayout5);
    auto *horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setContentsMargins(6, 6, 6, 6);
    horizontalLayout2->addLayout(verticalLayout3);
    verticalLayout2->addLayout(horizontalLayout2);

    // Left empty here; the constructor adds the chart once it has been created.
    auto *hourTmpChart = new QHBoxLayout;
    hourTmpChart->setObjectName(QStringLiteral("hourTmpChart"));
    hourTmpChart->setContentsMargins(0, 15, 0, 15);
    verticalLayout2->addLayout(hourTmpChart);

    m_strip = new QTableWidget(m_mainArea);
    m_strip->setObjectName(QStringLiteral("weatherInfoTableWidget"));
    m_strip->setLineWidth(1);
    // The six cards fill the window's width; a scroll bar would only cover their texts.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette stripPalette = m_strip->palette();
    stripPalette.setColor(QPalette::Base, QColor(52, 73, 116));
    stripPalette.setColor(QPalette::WindowText, QColor(52, 73, 116));
    m_strip->setPalette(stripPalette);
    m_strip->setStyleSheet(QStringLiteral("QTableWidget{background-color: rgb(52, 73, 116);border: 1px solid rgb(52, "
                                          "73, 116);}"));
    auto *weatherInfoHBox = new QHBoxLayout;
    weatherInfoHBox->setObjectName(QStringLiteral("weatherInfoHBox"));
    weatherInfoHBox->addWidget(m_strip);
    verticalLayout2->addLayout(weatherInfoHBox);

    // The QDialog selector keeps the background picture off the labels and buttons inside, which a
    // sheet without a selector would pass it on to.
    setStyleSheet(QStringLiteral("QDialog{background-image: url(:/res/Images/weather_forecast_bg.png)}"));
    m_locationButton->setStyleSheet(QString::fromUtf8(kLocationStyle));
    m_historyButton->setStyleSheet(QString::fromUtf8(kHistoryStyle));
    m_closeButton->setStyleSheet(QString::fromUtf8(kCloseStyle));
    connect(m_historyButton, &QPushButton::clicked, this, &YDKWeatherForecastDlg::showWeatherHistory);
    connect(m_locationButton, &QPushButton::clicked, this, &YDKWeatherForecastDlg::weatherCitySetting);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void YDKWeatherForecastDlg::requestWeatherData(const QString &location, const QDate &date)
{
    // Without a cache nothing is fetched, and the cards and the detail are built from empty
    // records.
    if (!m_cache)
        return;
    // For a centre of 10 May this asks for 6 to 12 May, with 6 May as the date checked in the
    // cache. The strip then shows 7 to 12 May, which lies inside that range.
    const QString startDate = date.addDays(-4).toString(kDateFormat);
    m_cache->fill(location, startDate, date.addDays(2).toString(kDateFormat), startDate);
}

// The date is a non-const reference handed on to the server call, so the caller must pass a
// variable of its own rather than a constant or a temporary.
void YDKWeatherForecastDlg::requestHourTmpInfo(QString &date, const QString &location)
{
    m_observations.clear();
    m_observations = YDKServerManager::instance()->getObserveWeather(location, date);
}

// QMap::value returns an empty text for an unknown key and, unlike operator[], adds no entry.
QString YDKWeatherForecastDlg::cellDate(int row, int column) const
{
    return m_cellDates.value(cellKey(row, column));
}

void YDKWeatherForecastDlg::fillDaysStrip(const QString &city, const QDate &date)
{
    m_strip->setRowCount(1);
    m_strip->setColumnCount(kStripColumns);
    m_strip->horizontalHeader()->setVisible(false);
    m_strip->verticalHeader()->setVisible(false);
    m_strip->setRowHeight(0, 228);
    m_strip->setShowGrid(false);
    m_strip->setFocusPolicy(Qt::NoFocus);
    // setStyleSheet replaces the whole sheet, so the present text is kept in front; without it the
    // table's background and border from buildForm would be lost.
    m_strip->setStyleSheet(m_strip->styleSheet() + QString::fromUtf8(kStripStyle));
    for (int column = 0; column < kStripColumns; ++column) {
        // Column 3 is the centre date. For 10 May, column 0 is 7 May and column 5 is 12 May.
        const QDate day = date.addDays(column - 3);
        m_strip->setColumnWidth(column, column < 4 ? 159 : 160);
        // The table takes ownership of the card, which is why createDayCard gives it no parent.
        // The date stored below under the same key replaces the one from the previous centre.
        m_strip->setCellWidget(0, column, createDayCard(day, city));
        m_cellDates.insert(cellKey(0, column), day.toString(kDateFormat));
    }
}

// Builds a card from the cache alone. A missing record still gives a card with its title, but with
// empty weather and temperature texts.
QWidget *YDKWeatherForecastDlg::createDayCard(const QDate &date, const QString &city)
{
    const QVariantMap record = m_cache ? m_cache->record(city, date.toString(kDateFormat)) : QVariantMap();
    const QString weather = record.value(QStringLiteral("day_ph")).toString();

    auto *card = new QWidget;
    auto *title = cardLabel(QStringLiteral("titleLabel"),
        QStringLiteral("margin-bottom:20px;height:10px;color:#5D99CB;font: 75 11pt '微软雅黑';"), card);
    // Compared with the real current date, not the strip's centre, so the "今天" card moves along
    // the strip, or is absent, when another day is centred.
    title->setText(
        date == QDate::currentDate() ? QStringLiteral("今天") : chineseDate(date, QStringLiteral("ddd  MM月dd日")));
    auto *icon = cardLabel(QStringLiteral("iconLabel"), QString(), card);
    icon->setMinimumSize(89, 64);
    // A picture that cannot be loaded gives a null pixmap and an empty label; the minimum size set
    // above still keeps its place, so the texts line up with the other cards.
    icon->setPixmap(QPixmap(weatherIconPath(weather) + QStringLiteral("_mid.png")));
    auto *weatherLabel = cardLabel(QStringLiteral("weatherLabel"),
        QStringLiteral("margin-top:10px;height:10px;color:#5D99CB;font: 80 18pt '微软雅黑';"), card);
    weatherLabel->setText(weather);
    auto *detail = cardLabel(
        QStringLiteral("detailLabel"), QStringLiteral("height:10px;color:#5D99CB;font: 75 13pt '微软雅黑';"), card);
    // Without a low temperature the whole line stays empty, the wind power included.
    const QString range = temperatureRange(record);
    if (!range.isEmpty())
        detail->setText(range + QLatin1Char(' ') + record.value(QStringLiteral("day_wind_power")).toString());

    auto *layout = new QVBoxLayout(card);
    layout->addWidget(title);
    layout->addWidget(icon);
    layout->addWidget(weatherLabel);
    layout->addWidget(detail);
    layout->addStretch();
    return card;
}

// Looks the day up in the cache without fetching it, so requestWeatherData has to run first for a
// day not yet held.
void YDKWeatherForecastDlg::showDayDetail(const QString &city, const QString &date)
{
    const QVariantMap record = m_cache ? m_cache->record(city, date) : QVariantMap();
    const QString weather = record.value(QStringLiteral("day_ph")).toString();
    m_tmpLabel->setText(temperatureRange(record));
    m_conditionLabel->setText(weather);

    const QString file = weatherIconPath(weather) + QStringLiteral("_big.png");
    const QPixmap picture(file);
    int width = 0;
    // The path is tested by itself because the file name is never empty: an empty path would still
    // give "_big.png". In either case the width stays 0 and the button is hidden.
    if (weatherIconPath(weather).isEmpty() || picture.isNull()) {
        m_bigIcon->hide();
    } else {
        m_bigIcon->show();
        width = picture.width();
    }
    // The width follows the picture while the height is fixed, so a picture 150 pixels wide gives
    // "width:150px; height:120px".
    m_bigIcon->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(%1) 0 0 0 0 stretch stretch; width:%2px; height:120px;}")
            .arg(file)
            .arg(width));

    // The colon is added unconditionally, so a day without a record shows just ":".
    m_windLabel->setText(record.value(QStringLiteral("day_wind_dir")).toString() + QLatin1Char(':')
        + record.value(QStringLiteral("day_wind_power")).toString());
    m_locationLabel->setText(city);
    m_dateLabel->setText(chineseDate(QDate::fromString(date, kDateFormat), QStringLiteral("yyyy年MM月dd日 ddd")));
}

void YDKWeatherForecastDlg::updateHourChart(const QString &date, const QString &city)
{
    // A copy, because requestHourTmpInfo takes its date by non-const reference.
    QString day = date;
    requestHourTmpInfo(day, city);
    const QMap<int, QString> bySlot = weatherSlotTemperatures(m_observations);
    // Only the leading run of filled slots: a value always stands at its own hour, and a
    // missing earlier reading is never drawn as an invented 0.
    QList<double> values;
    // With slots 0, 1 and 3 filled, the loop stops at 2 and the chart gets two values; with slot 0
    // missing it gets an empty list.
    for (int slot = 0; slot < 4 && bySlot.contains(slot); ++slot)
        values.append(bySlot.value(slot).toDouble());
    m_chart->setTemperatures(values);
}

// Does not check the date, so the callers refuse days beyond the forecast first. The cache is
// filled before the strip and the detail are rebuilt from it.
void YDKWeatherForecastDlg::centreOn(const QString &date)
{
    m_strip->clearContents();
    updateHourChart(date, m_city);
    const QDate day = QDate::fromString(date, kDateFormat);
    requestWeatherData(m_city, day);
    fillDaysStrip(m_city, day);
    showDayDetail(m_city, date);
}

// With today at 10 May, a double-click on 12 May is accepted and centres the strip there. It then
// runs to 14 May, and its cards for 13 and 14 May are refused here.
void YDKWeatherForecastDlg::doCellDoubleClick(int row, int column)
{
    const QString date = cellDate(row, column);
    // The service forecasts two days ahead; the "yyyy-MM-dd" texts compare as dates.
    if (date > QDate::currentDate().addDays(2).toString(kDateFormat))
        return;
    centreOn(date);
}

void YDKWeatherForecastDlg::doMonHistoryTableDC(int row, int column)
{
    if (!m_monthView)
        return;
    const QString date = m_monthView->dateOfCell(row, column);
    // The empty text needs its own test: it sorts before every date and would pass the limit.
    if (date.isEmpty() || date > QDate::currentDate().addDays(2).toString(kDateFormat))
        return;
    centreOn(date);
    // The view is taken out of the layout and hidden, not deleted, because this slot runs inside a
    // signal of the view's own table. A later dropMonthView deletes it.
    m_verticalLayout->removeWidget(m_monthView);
    m_monthView->hide();
    m_mainArea->show();
}

void YDKWeatherForecastDlg::doChangeCity(const QString &city)
{
    // Set first, since centreOn and the new month view both read m_city. The window goes back to
    // today, whichever day was centred before.
    m_city = city;
    centreOn(QDate::currentDate().toString(kDateFormat));
    doTimerCreateMonthHistoryWidget();
}

// Does nothing when there is no view, so it can be called twice in a row. Both pointers are
// cleared together because the table belongs to the view. Do not call it from a signal of the view
// itself.
void YDKWeatherForecastDlg::dropMonthView()
{
    if (!m_monthView)
        return;
    m_verticalLayout->removeWidget(m_monthView);
    m_monthView->hide();
    delete m_monthView;
    m_monthView = nullptr;
    m_monthTable = nullptr;
}

void YDKWeatherForecastDlg::showWeatherHistory()
{
    // A view built in the background is not reused; its use is that its month is already in the
    // shared cache when the new view loads.
    dropMonthView();
    m_mainArea->hide();
    // Kept in a local until it is built. If it were already in m_monthView, the second
    // dropMonthView below would delete it.
    auto *view = new YDKWeatherDlg(m_project, m_cache, m_city, this);
    // A background view the start timer built during the month's request is not needed.
    dropMonthView();
    m_monthView = view;
    m_monthTable = m_monthView->tableWidget();
    m_verticalLayout->addWidget(m_monthView);
    m_monthView->show();
    // Connected for each new view, as the connections end with the old one. Views built by the
    // timer slot get none. The month view's close button closes the whole forecast window.
    connect(m_monthTable, &QTableWidget::cellDoubleClicked, this, &YDKWeatherForecastDlg::doMonHistoryTableDC);
    connect(m_monthView->closeButton(), &QPushButton::clicked, this, &QWidget::close);
}

// Runs from the start timer and again after each city change, because a month view gets its city
// when it is built. isHidden stays false when only the parent window is hidden, so an opened
// history still counts as shown.
void YDKWeatherForecastDlg::doTimerCreateMonthHistoryWidget()
{
    // Stopped before the view is built: the timer repeats every 20 ms and could otherwise fire
    // again while the request is awaited.
    m_startTimer->stop();
    // A month history on show keeps serving its double-clicks; only a hidden view is replaced.
    if (!m_monthView || m_monthView->isHidden()) {
        dropMonthView();
        auto *view = new YDKWeatherDlg(m_project, m_cache, m_city, this);
        view->hide();
        // Building waits for the month's request; the history may have opened meanwhile.
        if (m_monthView) {
            // The view opened meanwhile wins; this one was not stored or put into the layout, so
            // deleting it is enough.
            delete view;
        } else {
            m_monthView = view;
            m_monthTable = view->tableWidget();
        }
    }

    // Created once, since a city change brings control here again; starting it later only restarts
    // the 100 ms wait.
    if (!m_filterTimer) {
        m_filterTimer = new QTimer(this);
        m_filterTimer->setInterval(100);
        connect(m_filterTimer, &QTimer::timeout, this, &YDKWeatherForecastDlg::doInsEventFilter);
    }
    m_filterTimer->start();
}

void YDKWeatherForecastDlg::doInsEventFilter()
{
    m_filterTimer->stop();
    // Installing twice would filter each event twice; once is enough.
    removeEventFilter(this);
    // The window filters its own events, including mouse events its child widgets leave unhandled
    // and pass up. Until this has run, the window cannot be dragged.
    installEventFilter(this);
}

void YDKWeatherForecastDlg::doClose()
{
    // Closes first and then emits closeWidget; the window's close buttons are connected to plain
    // close and do not emit it.
    close();
    emit closeWidget();
}

// Lets the user drag the window, which has no title bar. Events are observed and not swallowed:
// each one goes on to the base class.
bool YDKWeatherForecastDlg::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragging = true;
        m_pressPos = static_cast<QMouseEvent *>(event)->pos();
        break;
    case QEvent::MouseButtonRelease: m_dragging = false; break;
    case QEvent::MouseMove:
        // Positions are relative to the window. With the window at (100, 50), a press at (20, 10)
        // and a move to (25, 12) put it at (105, 52), so the pressed point is under the pointer
        // again and m_pressPos stays valid.
        if (m_dragging)
            move(pos() + static_cast<QMouseEvent *>(event)->pos() - m_pressPos);
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void YDKWeatherForecastDlg::weatherCitySetting()
{
    YDKDialog dialog(true, nullptr);
    dialog.setFixedSize(636, 380);
    // The flags are passed on because setParent without them would reset them and embed the dialog
    // in this window instead of keeping it a window of its own.
    dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
    dialog.setTitle(QStringLiteral("城市设置"));
    auto *page = new YDKWeatherCitySettingDlg(this);
    // exec below blocks until the dialog closes, so this connection lets the page end it.
    connect(page, &YDKWeatherCitySettingDlg::closeWidget, &dialog, &QDialog::close);
    dialog.setContentWidget(page);
    dialog.exec();
}
