/*
 * Checks the daily and hourly weather requests of YDKServerManager, the YDKWeatherCache that asks
 * for daily weather when it has to, and the helpers that turn observations into displayed
 * temperatures. The client talks over HTTP to local service doubles, whose addresses initTestCase
 * puts into the environment before run() first asks for the client. init() installs a fresh
 * WeatherStore and empties the call and log records before a row, so counts start at zero. A row
 * fills the store or scripts a raw reply, then compares results as compact JSON text. The slot and
 * temperature text tests send no request.
 */
#include "DebugLog.h"
#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherData.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// An empty map becomes {} and an empty list [], so the two kinds of empty result stay distinct.
// JSON objects keep their keys sorted, so an expected text must name its members in key order,
// such as create_date before temperature.
QByteArray compact(const QVariant &value)
{
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

// Text that is not a JSON object gives an empty object, so an empty "held" column puts nothing
// into the cache.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

const QString kCity = QStringLiteral("北京市");

} // namespace

class tst_WeatherOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void requestFrames_data();
    void requestFrames();
    void replies_data();
    void replies();
    void networkErrors_data();
    void networkErrors();
    void cache_data();
    void cache();
    void readingSlots_data();
    void readingSlots();
    void temperatureText_data();
    void temperatureText();

private:
    // Daily weather comes from the document service and hourly observations from the weather
    // service. Passing !daily gives the double that must stay untouched.
    DocumentServiceDouble &serviceOf(bool daily) { return daily ? m_double.document() : m_double.weather(); }
    // Runs the daily or the hourly request and writes its result as compact JSON.
    QByteArray run(bool daily, const QString &location);

    ServiceDouble m_double;
    std::unique_ptr<WeatherStore> m_store;
};

void tst_WeatherOperations::initTestCase()
{
    QVERIFY(m_double.start());
    // Must run before the first YDKServerManager::instance() in run(), so that the client finds
    // the address of the double.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    DebugLog::install();
}

// Qt Test calls this before each data row, not just once per test function. Installing the store
// again also replaces scripted replies: the last cache row expects the store's answer although the
// row before it scripted "oops".
void tst_WeatherOperations::init()
{
    m_store.reset(new WeatherStore);
    m_store->install(m_double.document(), m_double.weather());
    m_double.document().clearCalls();
    m_double.weather().clearCalls();
    DebugLog::messages().clear();
}

void tst_WeatherOperations::cleanup()
{
    // networkErrors and cache shorten the JSON time-out to 300 ms; without this reset the short
    // limit would carry over into later tests.
    networkTimeouts() = YDKNetworkTimeouts();
}

void tst_WeatherOperations::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
}

// The dates are fixed: the daily range runs from 2026-02-20 to 2026-04-12 and the hourly request
// asks for 2026-03-12. Test records must lie on these dates to be found.
QByteArray tst_WeatherOperations::run(bool daily, const QString &location)
{
    YDKServerManager *client = YDKServerManager::instance();
    if (daily)
        return compact(client->getDailyWeather(location, QStringLiteral("2026-02-20"), QStringLiteral("2026-04-12")));
    return compact(client->getObserveWeather(location, QStringLiteral("2026-03-12")));
}

void tst_WeatherOperations::requestFrames_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QString>("location");
    for (const bool daily : {true, false}) {
        const char *kind = daily ? "daily" : "hourly";
        QTest::addRow("%s, city", kind) << daily << kCity;
        // addRow takes a printf format, hence the doubled percent sign. The characters in this
        // location would split or cut a query string if they were sent unescaped.
        QTest::addRow("%s, & # %% + and blank", kind) << daily << QStringLiteral("A&B#C 50%+市");
    }
}

void tst_WeatherOperations::requestFrames()
{
    QFETCH(bool, daily);
    QFETCH(QString, location);
    const QDate day(2026, 3, 12);
    // 2026-03-12 lies inside the daily range and is also the hourly date, so one day serves both
    // kinds of request.
    m_store->setDay(location, day, {{"day_ph", "晴"}});
    m_store->addObservation(location, day, {{"temperature", "5摄氏度"}, {"create_date", "2026-03-12 08:00:00"}});

    // run() is called twice here, the second time only if the first result was not "{}". That is
    // where the two calls expected below come from.
    QVERIFY(run(daily, location) != "{}" && run(daily, location) != "[]");
    QCOMPARE(serviceOf(!daily).calls().size(), 0);
    QCOMPARE(serviceOf(daily).calls().size(), 2);
    const DoubleHttpRequest &request = serviceOf(daily).calls().first().request;
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path,
        daily ? "/api/v1/interface/temperature/getAllTem" : "/api/v1/interface/weather/getObserveWeather");
    QVERIFY(!request.hasHeader("servicecheckrole"));
    QVERIFY(!request.hasHeader("Content-Type"));
    // The decoded value must equal the whole location. An unescaped "&" would end it after "A",
    // and a "+" could come back as a blank.
    QCOMPARE(request.queryValue(QStringLiteral("location")), location);
    if (daily) {
        QCOMPARE(request.queryValue(QStringLiteral("startDate")), QStringLiteral("2026-02-20"));
        QCOMPARE(request.queryValue(QStringLiteral("endDate")), QStringLiteral("2026-04-12"));
    } else {
        QCOMPARE(request.queryValue(QStringLiteral("date")), QStringLiteral("2026-03-12"));
    }
}

// A daily reply counts only if "state" is 200, an hourly one only if "status" is 200; both accept
// the code as text or as a number. The rows with the other member name show that the two are not
// interchangeable. A refused or unreadable daily reply gives {}, an hourly one [].
void tst_WeatherOperations::replies_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("result");
    const QByteArray days = R"({"2026-03-12":{"day_ph":"晴"}})";
    const QByteArray none = "{}";
    QTest::newRow("daily, state text") << true << R"({"state":"200","data":)" + days + "}" << days;
    QTest::newRow("daily, state number") << true << R"({"state":200,"data":)" + days + "}" << days;
    QTest::newRow("daily, status only") << true << R"({"status":"200","data":)" + days + "}" << none;
    QTest::newRow("daily, state 500") << true << R"({"state":"500","data":)" + days + "}" << none;
    QTest::newRow("daily, data missing") << true << QByteArray(R"({"state":"200"})") << none;
    QTest::newRow("daily, data a list") << true << QByteArray(R"({"state":"200","data":[1]})") << none;
    QTest::newRow("daily, array body") << true << R"([{"state":"200","data":)" + days + "}]" << none;
    QTest::newRow("daily, not JSON") << true << QByteArray("<html>busy</html>") << none;
    QTest::newRow("daily, empty body") << true << QByteArray() << none;

    const QByteArray observations = R"([{"create_date":"2026-03-12 02:00:00","temperature":"1摄氏度"}])";
    QTest::newRow("hourly, status text") << false << R"({"status":"200","data":)" + observations + "}" << observations;
    QTest::newRow("hourly, status number") << false << R"({"status":200,"data":)" + observations + "}" << observations;
    QTest::newRow("hourly, state only") << false << R"({"state":"200","data":)" + observations + "}"
                                        << QByteArray("[]");
    QTest::newRow("hourly, status 404") << false << R"({"status":"404","data":)" + observations + "}"
                                        << QByteArray("[]");
    QTest::newRow("hourly, array body") << false << observations << QByteArray("[]");
    QTest::newRow("hourly, not JSON") << false << QByteArray("status=200") << QByteArray("[]");
}

void tst_WeatherOperations::replies()
{
    QFETCH(bool, daily);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, result);
    serviceOf(daily).setRawReply(daily ? WeatherStore::kDailyPath : WeatherStore::kHourlyPath, body);
    QCOMPARE(run(daily, kCity), result);
    // A reply that arrives but cannot be used leaves no log line, unlike the transport failures in
    // networkErrors.
    QCOMPARE(DebugLog::messages(), QStringList());
}

void tst_WeatherOperations::networkErrors_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("line");
    for (const bool daily : {true, false}) {
        const char *kind = daily ? "daily" : "hourly";
        // The logged number is Qt's QNetworkReply error code, not the HTTP status: 500 is
        // InternalServerError, 401.
        QTest::addRow("%s, HTTP 500", kind) << daily << false << QStringLiteral("GetWeather reply error:: 401");
        // A time-out is logged as 5, OperationCanceledError, the code Qt reports for an aborted
        // request.
        QTest::addRow("%s, time-out", kind) << daily << true << QStringLiteral("GetWeather reply error:: 5");
    }
}

void tst_WeatherOperations::networkErrors()
{
    QFETCH(bool, daily);
    QFETCH(bool, silent);
    QFETCH(QString, line);
    const QString path = daily ? WeatherStore::kDailyPath : WeatherStore::kHourlyPath;
    // Keeps the silent rows short; cleanup() restores the default.
    networkTimeouts().jsonCallMs = 300;
    if (silent)
        serviceOf(daily).setSilent(path);
    else
        serviceOf(daily).setRawReply(path, R"({"state":"200","status":"200","data":{}})", 500);
    QCOMPARE(run(daily, kCity), daily ? QByteArray("{}") : QByteArray("[]"));
    // Exactly one line is expected, so a second message for the same failure would also fail the
    // row.
    QCOMPARE(DebugLog::messages(), QStringList {line});
}

// In these rows a fill asks the service if the record of 2026-04-12, the last day of the range, is
// missing or empty. Whatever the reply brings is merged into what is held, so asksAgain depends on
// whether that day has a non-empty record afterwards.
void tst_WeatherOperations::cache_data()
{
    QTest::addColumn<QByteArray>("held"); // date -> record, put into the cache first
    QTest::addColumn<QByteArray>("reply"); // the daily reply; empty: the store answers
    QTest::addColumn<bool>("asks"); // the first fill asks the service
    QTest::addColumn<QByteArray>("records"); // the city's records afterwards
    QTest::addColumn<bool>("asksAgain"); // the next fill for the same dates asks again

    const QByteArray none = "{}";
    QTest::newRow("first request fails") << QByteArray() << QByteArray("oops") << true << none << true;
    QTest::newRow("first request times out") << QByteArray() << QByteArray("silent") << true << none << true;
    QTest::newRow("empty data") << QByteArray() << QByteArray(R"({"state":"200","data":{}})") << true << none << true;
    QTest::newRow("later reply replaces the date")
        << QByteArray(R"({"2026-03-01":{"day_ph":"晴"}})")
        << QByteArray(R"({"state":"200","data":{"2026-03-01":{"day_ph":"阴"},"2026-04-12":{"day_ph":"雾"}}})") << true
        << QByteArray(R"({"2026-03-01":{"day_ph":"阴"},"2026-04-12":{"day_ph":"雾"}})") << false;
    // 2025-12-31 lies before the requested start, yet it is kept because the service sent it.
    QTest::newRow("dates outside the range kept")
        << QByteArray()
        << QByteArray(R"({"state":"200","data":{"2025-12-31":{"day_ph":"霾"},"2026-04-12":{"day_ph":"雾"}}})") << true
        << QByteArray(R"({"2025-12-31":{"day_ph":"霾"},"2026-04-12":{"day_ph":"雾"}})") << false;
    // The reply brings only 2026-03-02, so 2026-04-12 keeps its empty record and the next fill
    // asks again.
    QTest::newRow("empty record counts as missing")
        << QByteArray(R"({"2026-04-12":{}})") << QByteArray(R"({"state":"200","data":{"2026-03-02":{"day_ph":"晴"}}})")
        << true << QByteArray(R"({"2026-03-02":{"day_ph":"晴"},"2026-04-12":{}})") << true;
    QTest::newRow("held record, no request") << QByteArray(R"({"2026-04-12":{"day_ph":"晴"}})") << QByteArray("oops")
                                             << false << QByteArray(R"({"2026-04-12":{"day_ph":"晴"}})") << false;
    QTest::newRow("records of the store")
        << QByteArray() << QByteArray() << true << QByteArray(R"({"2026-04-12":{"day_ph":"小雨"}})") << false;
}

void tst_WeatherOperations::cache()
{
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, reply);
    QFETCH(bool, asks);
    QFETCH(QByteArray, records);
    QFETCH(bool, asksAgain);
    networkTimeouts().jsonCallMs = 300;
    // Seen only when the reply column is empty; a scripted or silent path takes the place of the
    // store's answer.
    m_store->setDay(kCity, QDate(2026, 4, 12), {{"day_ph", "小雨"}});
    if (reply == "silent")
        m_double.document().setSilent(WeatherStore::kDailyPath);
    else if (!reply.isEmpty())
        m_double.document().setRawReply(WeatherStore::kDailyPath, reply);

    YDKWeatherCache cache;
    const QJsonObject heldRecords = parsed(held);
    for (auto it = heldRecords.begin(); it != heldRecords.end(); ++it)
        cache.insert(kCity, it.key(), it.value().toObject().toVariantMap());
    const QString start = QStringLiteral("2026-02-20");
    const QString end = QStringLiteral("2026-04-12");

    // Start and end give the range; end is passed once more as the last argument.
    QCOMPARE(cache.fill(kCity, start, end, end), asks);
    // Holds for the failed rows too: after a fill the city is known even if it has no records.
    QVERIFY(cache.hasCity(kCity));
    QVERIFY(!cache.hasCity(QStringLiteral("上海市")));
    QCOMPARE(compact(cache.records(kCity)), records);
    QCOMPARE(m_double.document().calls().size(), asks ? 1 : 0);
    QCOMPARE(cache.fill(kCity, start, end, end), asksAgain);
    // The script stays in place for the second fill. A failing row therefore counts 1 + 1 = 2
    // calls, the store row 1 + 0 = 1 and the held record 0.
    QCOMPARE(m_double.document().calls().size(), int(asks) + int(asksAgain));
}

// Slots 0 to 3 stand for the hours 02, 08, 14 and 20. The minutes do not matter, so 02:30 falls
// into slot 0 while 03:00 falls into none. The hour is found after a blank, which is why the "T"
// form yields nothing.
void tst_WeatherOperations::readingSlots_data()
{
    QTest::addColumn<QByteArray>("observations");
    QTest::addColumn<QByteArray>("expected"); // slot -> displayed temperature
    QTest::newRow("02:30 in slot 0") << QByteArray(R"([{"create_date":"2026-03-12 02:30:00","temperature":"3摄氏度"}])")
                                     << QByteArray(R"({"0":"3"})");
    QTest::newRow("03:00 in none") << QByteArray(R"([{"create_date":"2026-03-12 03:00:00","temperature":"3摄氏度"}])")
                                   << QByteArray("{}");
    QTest::newRow("later of two for 08 wins")
        << QByteArray(R"([{"create_date":"2026-03-12 08:00:00","temperature":"5"},)"
                      R"({"create_date":"2026-03-12 08:59:00","temperature":"6.5摄氏度"}])")
        << QByteArray(R"({"1":"6.5"})");
    QTest::newRow("all four out of order")
        << QByteArray(R"([{"create_date":"2026-03-12 20:00:00","temperature":"-1摄氏度"},)"
                      R"({"create_date":"2026-03-12 14:00:00","temperature":"12摄氏度"},)"
                      R"({"create_date":"2026-03-12 08:00:00","temperature":"4摄氏度"},)"
                      R"({"create_date":"2026-03-12 02:00:00","temperature":"-3摄氏度"}])")
        << QByteArray(R"({"0":"-3","1":"4","2":"12","3":"-1"})");
    QTest::newRow("no blank before the hour")
        << QByteArray(R"([{"create_date":"2026-03-12T08:00","temperature":"4"}])") << QByteArray("{}");
    QTest::newRow("no create_date") << QByteArray(R"([{"temperature":"4"}])") << QByteArray("{}");
}

void tst_WeatherOperations::readingSlots()
{
    QFETCH(QByteArray, observations);
    QFETCH(QByteArray, expected);
    const QMap<int, QString> temperatures
        = weatherSlotTemperatures(QJsonDocument::fromJson(observations).array().toVariantList());
    QVariantMap bySlot;
    // JSON keys are text, so the slot numbers are converted before comparing.
    for (auto it = temperatures.cbegin(); it != temperatures.cend(); ++it)
        bySlot.insert(QString::number(it.key()), it.value());
    QCOMPARE(compact(bySlot), expected);
}

// The text is cut at the first "摄". "1摄2摄" thus gives "1", while "12℃" has no such character and
// stays whole.
void tst_WeatherOperations::temperatureText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unit cut") << QStringLiteral("12摄氏度") << QStringLiteral("12");
    QTest::newRow("first unit") << QStringLiteral("1摄2摄") << QStringLiteral("1");
    QTest::newRow("no unit") << QStringLiteral("12℃") << QStringLiteral("12℃");
    QTest::newRow("unit first") << QStringLiteral("摄氏度") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_WeatherOperations::temperatureText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Comparing QStrings does not tell null from empty, so the last two data rows accept either.
    QCOMPARE(weatherTemperatureText(text), shown);
}

// A QCoreApplication is enough for the network calls, so no display is needed. The moc include
// must follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_WeatherOperations)
#include "tst_weatheroperations.moc"
