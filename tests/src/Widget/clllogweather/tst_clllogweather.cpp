// A construction log of the library gets its date, weekday and weather from the double's two
// weather services when it is opened, and only when its date cell does not already hold it.
#include "CellControl.h"
#include "CellDocument.h"
#include "DemoLibrary.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"

#include <QtTest>
#include <memory>

namespace {

const QString kLogTemplate = QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-08.ydk");
// A Tuesday, which is why the tests expect the weekday 二.
const QDate kDay(2019, 3, 5);

// The cells a log record names, by record name.
struct Log
{
    // Declared before the controller, which holds a raw pointer to it: members are destroyed in
    // reverse order, so the controller goes first.
    std::unique_ptr<QAxWidget> control;
    std::unique_ptr<YDKCllWidget> controller;

    // Searches the controller's log records in order and returns the first match. An unknown name
    // gives a default record with an empty name, which a caller can test for.
    YDKCllConfig::FillingRuleInfo record(const QString &name) const
    {
        YDKCllConfig &config = *controller->getCllConfig();
        for (int i = 0; i < config.constructLogCount(); ++i)
            if (config.constructLogAt(i).name == name)
                return config.constructLogAt(i);
        return {};
    }
    // Reads the cell from the control rather than from the configuration, so a test sees what the
    // form itself holds after a fill.
    QString text(const QString &name) const
    {
        const auto r = record(name);
        return control->dynamicCall("GetCellString(int, int, int)", r.column, r.row, r.sheet).toString();
    }
    void setText(const QString &name, const QString &text) const
    {
        const auto r = record(name);
        control->dynamicCall("SetCellString(int, int, int, QString)", r.column, r.row, r.sheet, text);
    }
};

} // namespace

// One service double, one template and one project serve all tests, while the weather store is
// rebuilt and the recorded calls are cleared before each test and each data row.
class tst_CllLogWeather : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fillsTheLog();
    void dateCell_data();
    void dateCell();
    void writesNothing_data();
    void writesNothing();
    void demoData();

private:
    Log openLog(const QString &name);
    // Requests recorded by both services since init() cleared them. A complete fetch counts 2: one
    // for the day's weather and one for the hourly temperatures.
    int requests() { return m_double.document().calls().size() + m_double.weather().calls().size(); }

    ServiceDouble m_double;
    std::unique_ptr<WeatherStore> m_store;
    std::unique_ptr<YDKProject> m_project;
    QByteArray m_document;
    QByteArray m_config;
};

void tst_CllLogWeather::initTestCase()
{
    // The double has to run first, as its base URLs go into the environment variables below, and
    // those must be set before a log sends its first request.
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    CellControl::registerControl();
    // Read once and kept as bytes; openLog() parses them again for each log, so no test sees cells
    // another one changed.
    QVERIFY(readTableFile(kLogTemplate, m_document, m_config));
    YDKProjectInfo info;
    info.location = 31;
    m_project = std::make_unique<YDKProject>(info);
    YDKProjectDetails details;
    // The same city the store files its weather under; with another one the requests would ask for
    // a place without data.
    details.projectCity = demolibrary::city();
    m_project->projectData()->setProjectDetails(details);
}

void tst_CllLogWeather::init()
{
    m_store.reset(new WeatherStore);
    m_store->install(m_double.document(), m_double.weather());
    m_store->setDay(demolibrary::city(), kDay,
        {{"day_ph", "晴"}, {"night_ph", "多云"}, {"day_wind_power", "3级"}, {"day_wind_dir", "北风"},
            {"night_wind_power", "2级"}, {"night_wind_dir", "西北风"}, {"high_temperature", "9℃"},
            {"low_temperature", "-1℃"}});
    // Only 8 and 14 o'clock get an observation, so the cells for 2 and 20 stay empty. One
    // temperature carries a unit and the other does not, yet both must arrive as bare numbers, 6
    // and 8.
    m_store->addObservation(
        demolibrary::city(), kDay, {{"create_date", "2019-03-05 08:00:00"}, {"temperature", "6摄氏度"}});
    m_store->addObservation(demolibrary::city(), kDay, {{"create_date", "2019-03-05 14:00:00"}, {"temperature", "8"}});
    // Cleared last, so that requests() starts from 0 and counts only what the test itself sets
    // off.
    m_double.document().clearCalls();
    m_double.weather().clearCalls();
}

void tst_CllLogWeather::cleanupTestCase()
{
    // Freed here because the member would otherwise live on until the test object is destroyed,
    // after the server manager has been released.
    m_project.reset();
    YDKServerManager::releaseInstance();
}

// Builds a fresh control and controller for a log called name, the text from which the controller
// takes the date. If the template does not load, both pointers in the result are null.
Log tst_CllLogWeather::openLog(const QString &name)
{
    Log log;
    log.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    CellWorkbook book;
    if (!CellDocument::load(m_document, &book))
        return {};
    // The cells must be in the control before the controller is built on it, since the
    // configuration handed over next refers to cells of this workbook.
    static_cast<CellControl *>(log.control->controlObject())->setWorkbook(book);
    log.controller
        = std::make_unique<YDKCllWidget>(m_project.get(), QStringLiteral("log1"), log.control.get(), m_config, name);
    return log;
}

void tst_CllLogWeather::fillsTheLog()
{
    Log log = openLog(QStringLiteral("2019-03-05_施工日志"));
    QVERIFY(log.controller);
    // The store has no average temperature, so this value must survive the fill: a record without
    // an answer keeps what its cell holds.
    log.setText(QStringLiteral("AverageTemperature"), QStringLiteral("4.5"));
    log.controller->fillConstructLogWeather();

    const QList<QPair<QString, QString>> expected {{"ConstructLogDate", "2019-03-05"}, {"DaysOfTheWeek", "二"},
        {"DayWeather", "晴"}, {"NightWeather", "多云"}, {"DayWindPower", "3级"}, {"DayWindDirection", "北风"},
        {"NightWindPower", "2级"}, {"NightWindDirection", "西北风"}, {"MaxTemperature", "9℃"},
        {"MinTemperature", "-1℃"}, {"AverageTemperature", "4.5"}, {"Clock2Temperature", ""}, {"Clock8Temperature", "6"},
        {"Clock14Temperature", "8"}, {"Clock20Temperature", ""}};
    for (const auto &pair : expected) {
        // Without this check a missing record could pass unnoticed, because text() would read the
        // default record's position and some of the expected texts are empty.
        QVERIFY2(!log.record(pair.first).name.isEmpty(), qPrintable(pair.first));
        QCOMPARE(log.text(pair.first), pair.second);
    }

    // A single daily request is enough, with the log's day as both start and end of the range.
    QCOMPARE(m_double.document().calls().size(), 1);
    const DoubleHttpRequest daily = m_double.document().calls().first().request;
    QCOMPARE(QString::fromLatin1(daily.path), WeatherStore::kDailyPath);
    QCOMPARE(daily.queryValue("location"), demolibrary::city());
    QCOMPARE(daily.queryValue("startDate"), QStringLiteral("2019-03-05"));
    QCOMPARE(daily.queryValue("endDate"), QStringLiteral("2019-03-05"));
    QVERIFY(!daily.hasHeader("servicecheckrole"));
    QCOMPARE(m_double.weather().calls().size(), 1);
    const DoubleHttpRequest hourly = m_double.weather().calls().first().request;
    QCOMPARE(QString::fromLatin1(hourly.path), WeatherStore::kHourlyPath);
    QCOMPARE(hourly.queryValue("location"), demolibrary::city());
    QCOMPARE(hourly.queryValue("date"), QStringLiteral("2019-03-05"));
}

void tst_CllLogWeather::dateCell_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("the name's date: nothing sent") << "2019-03-05" << false;
    QTest::newRow("another date: fetched again") << "2019-03-04" << true;
}

void tst_CllLogWeather::dateCell()
{
    QFETCH(QString, held);
    QFETCH(bool, fetched);
    Log log = openLog(QStringLiteral("2019-03-05_施工日志"));
    log.setText(QStringLiteral("ConstructLogDate"), held);
    // The store never answers 雪, so the cell shows whether the fill wrote to it: 雪 stays when the
    // date cell already matches, 晴 replaces it after a fetch.
    log.setText(QStringLiteral("DayWeather"), QStringLiteral("雪"));
    log.controller->fillConstructLogWeather();
    QCOMPARE(requests(), fetched ? 2 : 0);
    QCOMPARE(log.text(QStringLiteral("ConstructLogDate")), fetched ? QStringLiteral("2019-03-05") : held);
    QCOMPARE(log.text(QStringLiteral("DayWeather")), fetched ? QStringLiteral("晴") : QStringLiteral("雪"));
}

void tst_CllLogWeather::writesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("dailyReply"); // empty: the store answers; "404": HTTP 404
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("date"); // what the date cell gets
    QTest::addColumn<QString>("weekday");
    QTest::newRow("no date before _") << "施工日志_1" << QByteArray() << 0 << QString() << QString();
    // Only two numbers before the underscore, so there is no day and nothing is sent.
    QTest::newRow("two parts") << "2019-03_施工日志" << QByteArray() << 0 << QString() << QString();
    // Three numbers, but February has no 30th: the parts must also form a real date.
    QTest::newRow("no real day") << "2019-02-30_施工日志" << QByteArray() << 0 << QString() << QString();
    QTest::newRow("not numbers") << "a-b-c_施工日志" << QByteArray() << 0 << QString() << QString();
    QTest::newRow("empty name") << "" << QByteArray() << 0 << QString() << QString();
    // The weather fails, the log still gets its own date and weekday.
    QTest::newRow("state 500") << "2019-03-05_施工日志" << QByteArray(R"({"state":"500"})") << 2 << "2019-03-05"
                               << "二";
    // Still 2 requests: a failed daily answer does not keep the hourly request from being sent.
    QTest::newRow("HTTP 404") << "2019-03-05_施工日志" << QByteArray("404") << 2 << "2019-03-05"
                              << "二";
    // Month and day without leading zeros are accepted, and the date cell gets them as written,
    // not as 2019-03-06. The store only knows 5 March, so the weather stays empty while the
    // weekday, Wednesday, is still worked out.
    QTest::newRow("day unknown to the service") << "2019-3-6_施工日志" << QByteArray() << 2 << "2019-3-6"
                                                << "三";
}

void tst_CllLogWeather::writesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, dailyReply);
    QFETCH(int, sent);
    QFETCH(QString, date);
    QFETCH(QString, weekday);
    // The bare text 404 is a marker of the data table, turned into an HTTP status here; other
    // non-empty replies are sent as the body. Either must be set before the fill below asks for
    // it.
    if (dailyReply == "404")
        m_double.document().setRawReply(WeatherStore::kDailyPath, "{}", 404);
    else if (!dailyReply.isEmpty())
        m_double.document().setRawReply(WeatherStore::kDailyPath, dailyReply);
    Log log = openLog(name);
    log.controller->fillConstructLogWeather();
    QCOMPARE(requests(), sent);
    QCOMPARE(log.text(QStringLiteral("ConstructLogDate")), date);
    QCOMPARE(log.text(QStringLiteral("DaysOfTheWeek")), weekday);
    // In the failing rows the hourly service still holds values for 8 and 14 o'clock on 5 March,
    // so the hour checked here is one it has nothing for.
    for (const char *record : {"DayWeather", "Clock2Temperature"})
        QCOMPARE(log.text(QString::fromLatin1(record)), QString());
}

void tst_CllLogWeather::demoData()
{
    // Takes the place of the store from init() for this test, so the demo library's own weather
    // answers the requests.
    WeatherStore store;
    demolibrary::installWeather(store);
    store.install(m_double.document(), m_double.weather());
    for (const QDate &day : demolibrary::weatherDates()) {
        // ISODate gives a form like 2019-03-05, the three parts the log name needs before its
        // underscore.
        Log log = openLog(day.toString(Qt::ISODate) + QStringLiteral("_施工日志"));
        log.controller->fillConstructLogWeather();
        QVERIFY(!log.text(QStringLiteral("DayWeather")).isEmpty());
        // The last of the four hourly cells, so each demo day must have an observation that late.
        QVERIFY(!log.text(QStringLiteral("Clock20Temperature")).isEmpty());
    }
}

QTEST_MAIN(tst_CllLogWeather)
#include "tst_clllogweather.moc"
