#include "WeatherStore.h"

#include "DocumentServiceDouble.h"

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
}

const QString WeatherStore::kDailyPath = QStringLiteral("/api/v1/interface/temperature/getAllTem");
const QString WeatherStore::kHourlyPath = QStringLiteral("/api/v1/interface/weather/getObserveWeather");

void WeatherStore::setDay(const QString &location, const QDate &day, const QJsonObject &record)
{
    m_days[location].insert(day, record);
}

void WeatherStore::addObservation(const QString &location, const QDate &day, const QJsonObject &observation)
{
    m_observations[location][day].append(observation);
}

void WeatherStore::install(DocumentServiceDouble &document, DocumentServiceDouble &weather)
{
    document.setHandler(kDailyPath, [this](const DocumentCall &call) {
        return DoubleHttpResponse::withBody(DocumentServiceDouble::encode(daily(call.request), {}));
    });
    document.setTokenFree(kDailyPath);
    weather.setHandler(kHourlyPath, [this](const DocumentCall &call) {
        return DoubleHttpResponse::withBody(DocumentServiceDouble::encode(hourly(call.request), {}));
    });
    weather.setTokenFree(kHourlyPath);
}

QJsonObject WeatherStore::daily(const DoubleHttpRequest &r) const
{
    const QDate start = QDate::fromString(r.queryValue(QStringLiteral("startDate")), kDateFormat);
    const QDate end = QDate::fromString(r.queryValue(QStringLiteral("endDate")), kDateFormat);
    if (!start.isValid() || !end.isValid() || end < start)
        return {{"state", "500"}};
    QJsonObject data;
    const QMap<QDate, QJsonObject> days = m_days.value(r.queryValue(QStringLiteral("location")));
    for (auto it = days.lowerBound(start); it != days.cend() && it.key() <= end; ++it)
        data.insert(it.key().toString(kDateFormat), it.value());
    return {{"state", "200"}, {"data", data}};
}

QJsonObject WeatherStore::hourly(const DoubleHttpRequest &r) const
{
    const QDate day = QDate::fromString(r.queryValue(QStringLiteral("date")), kDateFormat);
    if (!day.isValid())
        return {{"status", "500"}};
    const QJsonArray observations = m_observations.value(r.queryValue(QStringLiteral("location"))).value(day);
    return {{"status", "200"}, {"data", observations}};
}
