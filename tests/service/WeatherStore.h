// The weather records the double serves: daily records per city and date on the document
// service, hourly observations per city and day on the weather service, both without a token
// (their clients send none). A test scripts a failure by replacing one path's handler afterwards.
// With made-up weather switched on, every city and date without a stored record gets one.
#pragma once

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

class DocumentServiceDouble;
struct DoubleHttpRequest;

class WeatherStore
{
public:
    static const QString kDailyPath;
    static const QString kHourlyPath;

    // One day's record ("day_ph", "high_temperature", ...), replacing an earlier one.
    void setDay(const QString &location, const QDate &day, const QJsonObject &record);
    // Appends an observation ("temperature", "create_date") to the city's day.
    void addObservation(const QString &location, const QDate &day, const QJsonObject &observation);

    // Answers every city and date, making up what is not stored (see DemoWeather).
    void setMadeUpWeather(bool on) { m_madeUp = on; }

    void install(DocumentServiceDouble &document, DocumentServiceDouble &weather);

private:
    QJsonObject daily(const DoubleHttpRequest &request) const;
    QJsonObject hourly(const DoubleHttpRequest &request) const;

    QHash<QString, QMap<QDate, QJsonObject>> m_days; // by location
    QHash<QString, QMap<QDate, QJsonArray>> m_observations; // by location
    bool m_madeUp = false;
};
