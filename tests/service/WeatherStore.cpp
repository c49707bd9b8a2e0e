/*
 * Answers weather requests from records held in memory, filling gaps with made-up weather when
 * that is switched on. install() puts one handler on each of two services: daily() returns the
 * days of a range as an object keyed by date, hourly() one day's observations as an array. The
 * handlers read the store at request time, so records added after install() are served too.
 */
#include "WeatherStore.h"

#include "DemoWeather.h"
#include "DocumentServiceDouble.h"

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// The service reads dates with or without leading zeros ("2026-3-2" as "2026-03-02").
QDate parseDate(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-M-d"));
}
// A made-up range stays within a year, so a wild request cannot make a huge reply.
const int kMaxMadeUpDays = 366;
} // namespace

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

// Both handlers keep a pointer to this store, so it must live as long as they can be called.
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
    const QDate start = parseDate(r.queryValue(QStringLiteral("startDate")));
    const QDate end = parseDate(r.queryValue(QStringLiteral("endDate")));
    if (!start.isValid() || !end.isValid() || end < start)
        return {{"state", "500"}};
    QJsonObject data;
    const QString location = r.queryValue(QStringLiteral("location"));
    const QMap<QDate, QJsonObject> days = m_days.value(location);
    // The map is sorted by date: with 2, 5 and 9 March stored, a request for 3 to 8 March yields
    // the 5th alone.
    for (auto it = days.lowerBound(start); it != days.cend() && it.key() <= end; ++it)
        data.insert(it.key().toString(kDateFormat), it.value());
    // daysTo() counts steps, not days, so a range of 366 days (365 steps) is still filled; a
    // longer one gets its stored days only.
    if (m_madeUp && !location.isEmpty() && start.daysTo(end) < kMaxMadeUpDays) {
        for (QDate day = start; day <= end; day = day.addDays(1)) {
            if (!days.contains(day))
                data.insert(day.toString(kDateFormat), demoweather::day(location, day));
        }
    }
    return {{"state", "200"}, {"data", data}};
}

QJsonObject WeatherStore::hourly(const DoubleHttpRequest &r) const
{
    const QDate day = parseDate(r.queryValue(QStringLiteral("date")));
    // The code is named "status" in this reply but "state" in the daily one.
    if (!day.isValid())
        return {{"status", "500"}};
    const QString location = r.queryValue(QStringLiteral("location"));
    QJsonArray observations = m_observations.value(location).value(day);
    // A single stored observation is enough to keep made-up ones out of that day.
    if (observations.isEmpty() && m_madeUp && !location.isEmpty())
        observations = demoweather::observations(location, day);
    return {{"status", "200"}, {"data", observations}};
}
