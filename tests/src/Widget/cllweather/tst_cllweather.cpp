#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
const QString kCity = QStringLiteral("北京市");
// The data rows and the expected JSON spell this day out as 2026-03-12, so a change here has to be
// made there too.
const QDate kDay(2026, 3, 12);
} // namespace

class tst_CllWeather : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void hourReadings_data();
    void hourReadings();
    void dailyData_data();
    void dailyData();

private:
    ServiceDouble m_double;
    std::unique_ptr<WeatherStore> m_store;
};

void tst_CllWeather::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
}

void tst_CllWeather::init()
{
    // Qt Test calls init before each data row, so observations added for one row cannot reach the
    // next.
    m_store.reset(new WeatherStore);
    m_store->install(m_double.document(), m_double.weather());
}

void tst_CllWeather::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

void tst_CllWeather::hourReadings_data()
{
    QTest::addColumn<QStringList>("observations"); // "create_date|temperature", in reply order
    QTest::addColumn<QString>("readings"); // "key=text" joined by ","
    // Expected keys are the slots 02, 08, 14 and 20. The unit is cut from -3摄氏度 to give -3, and
    // 7.5, which has none, passes through as it is.
    QTest::newRow("four slots, unit cut") << QStringList {"2026-03-12 02:00:00|-3摄氏度", "2026-03-12 08:00:00|4摄氏度",
        "2026-03-12 14:00:00|12摄氏度", "2026-03-12 20:00:00|7.5"}
                                          << "02=-3,08=4,14=12,20=7.5";
    QTest::newRow("02:30 in slot 02, 03:00 in none")
        << QStringList {"2026-03-12 02:30:00|1摄氏度", "2026-03-12 03:00:00|9摄氏度"} << "02=1";
    QTest::newRow("later of two for 08 wins")
        << QStringList {"2026-03-12 08:00:00|4摄氏度", "2026-03-12 08:30:00|5摄氏度"} << "08=5";
    QTest::newRow("missing slots absent") << QStringList {"2026-03-12 14:10:00|11"} << "14=11";
    QTest::newRow("no observations") << QStringList() << "";
}

void tst_CllWeather::hourReadings()
{
    QFETCH(QStringList, observations);
    QFETCH(QString, readings);
    for (const QString &observation : observations) {
        const QStringList parts = observation.split('|');
        m_store->addObservation(kCity, kDay, {{"create_date", parts.at(0)}, {"temperature", parts.at(1)}});
    }
    const QMap<QString, QString> result = YDKCllWidget::requestHourTmpInfo(kDay.toString(Qt::ISODate), kCity);
    QStringList pairs;
    // QMap iterates in key order, so the joined text does not depend on the order of the
    // observations.
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        pairs << it.key() + '=' + it.value();
    QCOMPARE(pairs.join(','), readings);
}

void tst_CllWeather::dailyData_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: the store answers
    QTest::addColumn<QByteArray>("data");
    // This must match compact JSON byte for byte: no spaces, and keys in sorted order.
    const QByteArray stored = R"({"2026-03-12":{"day_ph":"晴","high_temperature":"9摄氏度"}})";
    QTest::newRow("data object") << QByteArray() << stored;
    // The reply does carry a data object, so the empty result comes from the state alone.
    QTest::newRow("state 500") << QByteArray(R"({"state":"500","data":{"2026-03-12":{}}})") << QByteArray("{}");
    QTest::newRow("HTTP 404") << QByteArray("404") << QByteArray("{}");
}

void tst_CllWeather::dailyData()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, data);
    m_store->setDay(kCity, kDay, {{"day_ph", "晴"}, {"high_temperature", "9摄氏度"}});
    // The text 404 is a marker for the HTTP status and is not sent as a body.
    if (reply == "404")
        m_double.document().setRawReply(WeatherStore::kDailyPath, "{}", 404);
    else if (!reply.isEmpty())
        m_double.document().setRawReply(WeatherStore::kDailyPath, reply);
    const QVariantMap result = YDKCllWidget::getWeatherData(kCity, "2026-03-12", "2026-03-12");
    QCOMPARE(QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact), data);
}

QTEST_GUILESS_MAIN(tst_CllWeather)
#include "tst_cllweather.moc"
