// The daily weather records of every city asked for while one project window is open, shared by
// its weather windows so that dates already fetched cost no request. GUI thread only.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class YDKWeatherCache
{
public:
    // Date "yyyy-MM-dd" -> day record (a QVariantMap).
    using CityRecords = QMap<QString, QVariant>;

    // Makes sure the city has its records (created empty on first use, kept from then on, also
    // when its request fails); asks the daily request for startDate..endDate only when the
    // records lack a non-empty one for checkDate, and stores every date of the reply, replacing
    // records of the same date. Returns true when it asked the service.
    bool fill(const QString &location, const QString &startDate, const QString &endDate, const QString &checkDate);

    bool hasCity(const QString &location) const { return m_cities.contains(location); }
    // The city's records; empty for a city never asked for.
    CityRecords records(const QString &location) const { return m_cities.value(location); }
    // The day record of the city and date; empty when none is held.
    QVariantMap record(const QString &location, const QString &date) const;
    // Stores one record as a reply would.
    void insert(const QString &location, const QString &date, const QVariantMap &record);

private:
    QHash<QString, CityRecords> m_cities;
};
