/*
 * Opens YDKWeatherForecastDlg, its month history and its city page against a local service double
 * and compares what they show with computed texts. The double, the program folder override and one
 * project last for the whole run, while init puts a fresh, empty WeatherStore behind the double
 * before each test. A test therefore fills the store first, then builds a cache and a window on
 * the stack, and reads labels, cards, chart and cell dates back from the window. Expected values
 * derive from the current date and from the index that fillDays gives each day, so nothing depends
 * on the day of the run.
 */
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherCitySettingDlg.h"
#include "YDKWeatherCoord.h"
#include "YDKWeatherDlg.h"
#include "YDKWeatherForecastDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Set as the project's city in initTestCase, so a window opened with an empty city argument is
// expected to show this one.
const QString kCity = QStringLiteral("北京市");
// Used for the dates that cellDate and dateOfCell are compared with and for the date part of an
// observation's create_date; both sides are compared as strings, so the format has to match
// exactly.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString text(const QDate &date)
{
    return date.toString(kDateFormat);
}

// The short Chinese day name a user reads, written out here so that no locale of the machine
// can make the test agree with an English one.
QString chineseDay(const QDate &date)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. An invalid date
    // gives 0 and has no entry here, so callers pass valid dates only.
    static const char *const kNames[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    return QString::fromUtf8(kNames[date.dayOfWeek() - 1]);
}

// Title of a strip card for a day other than today, with two spaces between the parts: a Wednesday
// the 5th of March gives "周三  03月05日". Today's card reads 今天 instead.
QString cardTitle(const QDate &date)
{
    return chineseDay(date) + QStringLiteral("  ") + date.toString(QStringLiteral("MM月dd日"));
}

// The blank before the day name is the last character of the format string, so the day name is
// appended directly.
QString detailDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日 ")) + chineseDay(date);
}

QString cardText(QTableWidget *strip, int column, const char *name)
{
    QWidget *card = strip->cellWidget(0, column);
    QLabel *label = card ? card->findChild<QLabel *>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// findChild searches the whole widget tree below the window, not just direct children, so the
// object name has to be unique in the window for the answer to be definite.
QString labelText(const QWidget &window, const char *name)
{
    auto *label = window.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// One reading as the service would send it: the time is joined to the day by a blank, and the
// temperature stays text with its unit, such as "8.5摄氏度".
QJsonObject observation(const QDate &day, const char *time, const QString &temperature)
{
    const QString created = text(day) + QLatin1Char(' ') + QLatin1String(time);
    return {{"create_date", created}, {"temperature", temperature}};
}

} // namespace

// Qt Test runs initTestCase once, init before each test function and each data row, and
// cleanupTestCase once at the end. A slot ending in _data supplies the rows for the slot of the
// same name, which is why both have to be declared here.
class tst_WeatherForecast : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void opensOnProjectCityToday();
    void cityWithoutRecords();
    void chartReadings_data();
    void chartReadings();
    void stripDoubleClick_data();
    void stripDoubleClick();
    void monthHistory_data();
    void monthHistory();
    void historyShowsSixWholeWeeks();
    void historyCloseClosesWindow();
    void changeCity();
    void cityButtonSwitchesAndCloses();
    void dragging();

private:
    void fillDays(const QString &city, const QDate &from, const QDate &to);

    ServiceDouble m_double;
    // Serves as the program folder during the run; the directory and its content are removed when
    // this member is destroyed.
    QTemporaryDir m_folder;
    std::unique_ptr<WeatherStore> m_store;
    // Windows receive the raw pointer, so the project has to outlive them. They are locals of the
    // test functions, and the project is released only in cleanupTestCase.
    std::unique_ptr<YDKProject> m_project;
};

void tst_WeatherForecast::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, so none of them runs without a
    // working double.
    QVERIFY(m_double.start());
    // The double is started before its addresses are asked for, and the variables are set before
    // any project or window exists that could read them.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    platform::setProgramFolderOverride(m_folder.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    m_project.reset(new YDKProject(info));
    YDKProjectDetails details;
    details.projectCity = kCity;
    m_project->projectData()->setProjectDetails(details);
}

void tst_WeatherForecast::init()
{
    // What the last test asked and the double has not read yet is answered from that test's
    // store.
    m_double.serveArrived();
    m_store.reset(new WeatherStore);
    m_store->install(m_double.document(), m_double.weather());
    // A city list written by cityButtonSwitchesAndCloses must not reach another test. When there
    // is no such file, remove() just returns false.
    QFile::remove(YDKWeatherCitySettingDlg::cityFilePath());
}

void tst_WeatherForecast::cleanupTestCase()
{
    // As a member the project would otherwise live until the test object is destroyed, which is
    // after releaseInstance() has run.
    m_project.reset();
    platform::setProgramFolderOverride(QString());
    YDKServerManager::releaseInstance();
}

// Stores one record per day with both ends included; nothing is stored when from is later than to.
// The values follow from the day's distance n to from: n = 10 gives 晴, low 10 and high 20, while n
// = 11 gives 多云, 11 and 21.
void tst_WeatherForecast::fillDays(const QString &city, const QDate &from, const QDate &to)
{
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const int n = int(from.daysTo(day));
        m_store->setDay(city, day,
            {{"day_ph", n % 2 ? "多云" : "晴"}, {"low_temperature", QStringLiteral("%1摄氏度").arg(n)},
                {"high_temperature", QStringLiteral("%1摄氏度").arg(n + 10)}, {"day_wind_dir", "北风"},
                {"day_wind_power", "3级"}});
    }
}

void tst_WeatherForecast::opensOnProjectCityToday()
{
    const QDate today = QDate::currentDate();
    // Ten days on each side cover the six days of the strip, today - 3 to today + 2, and put today
    // at index 10.
    fillDays(kCity, today.addDays(-10), today.addDays(10));
    // Declared before the window, which is handed its address, so that it is destroyed after the
    // window.
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    QCOMPARE(window.objectName(), QStringLiteral("YDKWeatherForecastDlg"));
    // Masking with both flags and comparing with both checks that each one is set, while other
    // flags of the window are left out of the comparison.
    QCOMPARE(window.windowFlags() & (Qt::Window | Qt::FramelessWindowHint), Qt::Window | Qt::FramelessWindowHint);
    QCOMPARE(window.city(), kCity);
    QCOMPARE(labelText(window, "locationLabel"), kCity);

    QTableWidget *strip = window.daysStrip();
    QCOMPARE(strip->columnCount(), 6);
    for (int column = 0; column < 6; ++column) {
        // Column 3 is the centre of the strip: column 0 shows today - 3 and column 5 shows today +
        // 2.
        const QDate day = today.addDays(column - 3);
        QCOMPARE(window.cellDate(0, column), text(day));
        QCOMPARE(cardText(strip, column, "titleLabel"), column == 3 ? QStringLiteral("今天") : cardTitle(day));
        QVERIFY(!cardText(strip, column, "weatherLabel").isEmpty());
        // Only the end is compared, because the temperatures before it differ from card to card
        // while unit and wind power are the same on each filled day.
        QVERIFY(cardText(strip, column, "detailLabel").endsWith(QStringLiteral("℃ 3级")));
    }

    const int n = 10; // today's index in fillDays
    QCOMPARE(labelText(window, "tmpLabel"), QStringLiteral("%1~%2℃").arg(n).arg(n + 10));
    QCOMPARE(labelText(window, "weatherConditionLabel"), QStringLiteral("晴"));
    QCOMPARE(labelText(window, "windLabel"), QStringLiteral("北风:3级"));
    QCOMPARE(labelText(window, "dateLabel"), detailDate(today));
    // isHidden() and not isVisible(): the window is never shown in this test, so isVisible() would
    // be false for its children whatever their own state is.
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("bigWeatherIcon"))->isHidden());
    QCOMPARE(window.chart()->size(), QSize(800, 200));
}

// The store is empty and the city is passed explicitly, so the location label must follow the
// argument and not the project's city. The cards keep their dates but lose weather and detail
// text.
void tst_WeatherForecast::cityWithoutRecords()
{
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QStringLiteral("拉萨市"), QString());
    QCOMPARE(labelText(window, "locationLabel"), QStringLiteral("拉萨市"));
    for (int column = 0; column < 6; ++column) {
        QVERIFY(!cardText(window.daysStrip(), column, "titleLabel").isEmpty());
        QCOMPARE(cardText(window.daysStrip(), column, "weatherLabel"), QString());
        QCOMPARE(cardText(window.daysStrip(), column, "detailLabel"), QString());
    }
    QCOMPARE(labelText(window, "tmpLabel"), QString());
    QCOMPARE(labelText(window, "weatherConditionLabel"), QString());
    // Direction and power are both empty, and the separator between them remains.
    QCOMPARE(labelText(window, "windLabel"), QStringLiteral(":"));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("bigWeatherIcon"))->isHidden());
    QVERIFY(window.chart()->temperatures().isEmpty());
}

void tst_WeatherForecast::chartReadings_data()
{
    QTest::addColumn<QStringList>("times"); // observation times of today, with their readings
    QTest::addColumn<QStringList>("readings");
    // The rows fix two rules: only the readings of 02:00, 08:00, 14:00 and 20:00 count, so 05:00
    // is dropped, and the list ends at the first of these that is missing.
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("all four") << QStringList {"02:00:00", "08:00:00", "14:00:00", "20:00:00"}
                              << QStringList {"3摄氏度", "8.5摄氏度", "15摄氏度", "9摄氏度"}
                              << QList<double> {3, 8.5, 15, 9};
    QTest::newRow("morning") << QStringList {"02:00:00", "05:00:00", "08:00:00"}
                             << QStringList {"3摄氏度", "4摄氏度", "6摄氏度"} << QList<double> {3, 6};
    // 08:00 is missing, so only the 3 of 02:00 is expected; 15 and 9 must not slide into earlier
    // places.
    QTest::newRow("earlier slot missing") << QStringList {"02:00:00", "14:00:00", "20:00:00"}
                                          << QStringList {"3摄氏度", "15摄氏度", "9摄氏度"} << QList<double> {3};
    QTest::newRow("none") << QStringList() << QStringList() << QList<double>();
}

void tst_WeatherForecast::chartReadings()
{
    QFETCH(QStringList, times);
    QFETCH(QStringList, readings);
    QFETCH(QList<double>, expected);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < times.size(); ++i)
        m_store->addObservation(kCity, today, observation(today, times.at(i).toLatin1().constData(), readings.at(i)));
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    // The chart is read straight after construction with no wait, so the observations have to be
    // in the store before the window is built.
    QCOMPARE(window.chart()->temperatures(), expected);
}

void tst_WeatherForecast::stripDoubleClick_data()
{
    QTest::addColumn<int>("offset"); // days from today of the card double-clicked
    QTest::addColumn<bool>("centres");
    QTest::newRow("yesterday") << -1 << true;
    QTest::newRow("today + 2") << 2 << true;
    QTest::newRow("today + 3") << 3 << false;
}

void tst_WeatherForecast::stripDoubleClick()
{
    QFETCH(int, offset);
    QFETCH(bool, centres);
    const QDate today = QDate::currentDate();
    fillDays(kCity, today.addDays(-10), today.addDays(10));
    const QDate day = today.addDays(offset);
    // This is the only observation in the store, so a chart showing exactly {5} proves that the
    // chart moved to the clicked day.
    m_store->addObservation(kCity, day, observation(day, "02:00:00", "5摄氏度"));
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    // Today + 3 is first brought into the strip from today + 2.
    if (offset > 2)
        window.doCellDoubleClick(0, 5);
    // For today + 3 the strip is by now centred on today + 2 and runs from today - 1 to today + 4.
    // The clicked day's column is therefore searched for below and not computed from the offset.
    const QString before = window.cellDate(0, 3);
    int column = -1;
    for (int c = 0; c < 6; ++c) {
        if (window.cellDate(0, c) == text(day))
            column = c;
    }
    QVERIFY(column >= 0);
    window.doCellDoubleClick(0, column);

    // A refused day leaves the centre as it was just before the click, which is today + 2 in the
    // last row and not today.
    QCOMPARE(window.cellDate(0, 3), centres ? text(day) : before);
    if (centres) {
        QCOMPARE(window.cellDate(0, 5), text(day.addDays(2)));
        QCOMPARE(labelText(window, "dateLabel"), detailDate(day));
        QCOMPARE(window.chart()->temperatures(), QList<double> {5});
    }
}

void tst_WeatherForecast::monthHistory_data()
{
    const QDate today = QDate::currentDate();
    const QDate previous = today.addMonths(-1);
    QTest::addColumn<QDate>("target");
    QTest::addColumn<bool>("back"); // step to the previous month first
    QTest::addColumn<bool>("taken");
    QTest::newRow("today + 2") << today.addDays(2) << false << true;
    // Day 15 exists in each month, and only year and month are taken from previous, so the
    // shortening addMonths() does at a month's end has no effect.
    QTest::newRow("previous month") << QDate(previous.year(), previous.month(), 15) << true << true;
    QTest::newRow("today + 3") << today.addDays(3) << false << false;
}

void tst_WeatherForecast::monthHistory()
{
    QFETCH(QDate, target);
    QFETCH(bool, back);
    QFETCH(bool, taken);
    const QDate today = QDate::currentDate();
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.monthView(), 10000); // the background view of the start timer
    window.showWeatherHistory();
    YDKWeatherDlg *history = window.monthView();
    QVERIFY(history);
    QVERIFY(window.mainArea()->isHidden());
    QVERIFY(history->isVisible());
    if (back)
        history->beforeMonthClick();

    int row = -1, column = -1;
    // The inner break leaves one row only; the row < 0 condition then ends the outer loop at the
    // first match. With at most six cells before the 1st, today + 3 falls by cell 6 + 31 + 3 = 40
    // of the 42.
    for (int r = 0; r < 6 && row < 0; ++r) {
        for (int c = 0; c < 7; ++c) {
            if (history->dateOfCell(r, c) == text(target)) {
                row = r;
                column = c;
                break;
            }
        }
    }
    QVERIFY(row >= 0);
    // Emitting the table's own signal goes through the window's connections without needing the
    // pixel position of the cell.
    emit history->tableWidget()->cellDoubleClicked(row, column);
    // An accepted day closes the history, brings the main area back and centres the strip on it. A
    // refused one leaves the history open and the strip on today.
    QCOMPARE(window.mainArea()->isHidden(), !taken);
    QCOMPARE(history->isVisible(), !taken);
    QCOMPARE(window.cellDate(0, 3), text(taken ? target : today));
}

void tst_WeatherForecast::historyShowsSixWholeWeeks()
{
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    // The size the workspace gives the window.
    window.setFixedSize(956, 727);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    window.showWeatherHistory();
    QTableWidget *table = window.monthView()->tableWidget();
    QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), 10000);
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    QVERIFY(!table->verticalScrollBar()->isVisible());
    // Saturday and the sixth week are on screen whole.
    QVERIFY(table->viewport()->width() >= 7 * 134);
    // With the 956 by 727 window set above, seven columns need 938 pixels and six rows need 576.
    QVERIFY(table->viewport()->height() >= 6 * 96);
}

void tst_WeatherForecast::historyCloseClosesWindow()
{
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    window.show();
    window.showWeatherHistory();
    // The view is used right after showWeatherHistory() with no wait for the start timer, so that
    // call has to provide it. Its close button closes the whole window and does not lead back to
    // the main area.
    window.monthView()->closeButton()->click();
    QVERIFY(!window.isVisible());
}

void tst_WeatherForecast::changeCity()
{
    const QDate today = QDate::currentDate();
    fillDays(QStringLiteral("上海市"), today.addDays(-10), today.addDays(10));
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    // Column 0 is today - 3. Moving the strip away first makes the return to today after the city
    // change observable.
    window.doCellDoubleClick(0, 0);
    QCOMPARE(window.cellDate(0, 3), text(today.addDays(-3)));
    QTRY_VERIFY_WITH_TIMEOUT(window.monthView(), 10000);
    YDKWeatherDlg *before = window.monthView();
    // Becomes null when the old view is deleted, which a plain pointer could not tell.
    QPointer<YDKWeatherDlg> guard(before);

    window.doChangeCity(QStringLiteral("上海市"));
    QCOMPARE(window.city(), QStringLiteral("上海市"));
    QCOMPARE(labelText(window, "locationLabel"), QStringLiteral("上海市"));
    QCOMPARE(window.cellDate(0, 3), text(today));
    // Only 上海市 was filled, so this text can come from the new city's records alone.
    QCOMPARE(labelText(window, "windLabel"), QStringLiteral("北风:3级"));
    QVERIFY(window.monthView());
    // A new view may be allocated at the address of the deleted one, so an equal pointer is
    // accepted as long as the guard shows that the old object is gone.
    QVERIFY(window.monthView() != before || guard.isNull());
    QVERIFY(window.monthView()->isHidden());
    QVERIFY(cache.hasCity(QStringLiteral("上海市")));
}

void tst_WeatherForecast::cityButtonSwitchesAndCloses()
{
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    {
        // The inner scope destroys the QFile, which flushes and closes it, before the page is
        // built.
        QFile file(YDKWeatherCitySettingDlg::cityFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("B1B1BEA9CAD0") + ",\xC9\xCF\xBA\xA3\xCA\xD0"); // 北京市,上海市
    }
    YDKWeatherCitySettingDlg page(&window);
    page.show();
    QSignalSpy closed(&page, &YDKWeatherCitySettingDlg::closeWidget);
    QCOMPARE(page.cityButtons().size(), 2);
    page.cityButtons().at(1)->click();
    QCOMPARE(window.city(), QStringLiteral("上海市"));
    // One click has to switch the city and ask for closing exactly once.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!page.isVisible());
}

void tst_WeatherForecast::dragging()
{
    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(m_project.get(), &cache, QString(), QString());
    window.move(100, 100);
    // The filter is installed 20 ms + 100 ms after opening, by a 100 ms timer that stops once it
    // has: waited for, however late a busy machine runs the timers.
    const auto filterInstalled = [&window] {
        // findChildren() looks through the whole tree, so the timer is recognised by its interval,
        // its repeating mode and its having stopped.
        for (QTimer *timer : window.findChildren<QTimer *>()) {
            if (timer->interval() == 100 && !timer->isSingleShot() && !timer->isActive())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(filterInstalled(), 20000);
    const QPoint start = window.pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 40), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    // For a move event the first button argument is NoButton, and the held button is passed in the
    // second one. The pointer goes from (50, 40) to (80, 60), so the window has to shift by (30,
    // 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(80, 60), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    // No button is held any more, so this further move must leave the window where the drag ended.
    QMouseEvent after(QEvent::MouseMove, QPointF(120, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &after);
    QCOMPARE(window.pos(), start + QPoint(30, 20));
}

// QTEST_MAIN creates the application object the widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_WeatherForecast)
#include "tst_weatherforecast.moc"
