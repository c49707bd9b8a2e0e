/*
 * Keeps day records by city and asks the service only when the day being checked has no usable
 * record.
 */
#include "YDKWeatherCache.h"

#include "YDKServerManager.h"

bool YDKWeatherCache::fill(
    const QString &location, const QString &startDate, const QString &endDate, const QString &checkDate)
{
    CityRecords &city = m_cities[location];
    // An empty record is what a failed day looks like: it counts as missing.
    if (!city.value(checkDate).toMap().isEmpty())
        return false;
    // Only checkDate decides: with a record for the 3rd, a range from the 1st to the 7th is not
    // requested even if other days are missing.
    const QVariantMap data = YDKServerManager::instance()->getDailyWeather(location, startDate, endDate);
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        city.insert(it.key(), it.value());
    return true;
}

QVariantMap YDKWeatherCache::record(const QString &location, const QString &date) const
{
    // Looking up with constFind adds no entry, so hasCity() stays false for a city never asked
    // for.
    const auto city = m_cities.constFind(location);
    return city == m_cities.cend() ? QVariantMap() : city->value(date).toMap();
}

void YDKWeatherCache::insert(const QString &location, const QString &date, const QVariantMap &record)
{
    m_cities[location].insert(date, record);
}
