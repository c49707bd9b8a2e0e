// Weather the local double makes up for any city and date, so every window and log of the local
// run has data: the same city and date always give the same values, temperatures follow the
// season, and every record carries all the keys the program reads.
#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace demoweather {

// The daily record: "day_ph", "night_ph", the winds and "high_temperature"/"low_temperature"
// (as the service writes them, "3摄氏度": the windows show the number before "摄").
QJsonObject day(const QString &location, const QDate &date);
// The four observations of the day (02, 08, 14 and 20 o'clock), in that order.
QJsonArray observations(const QString &location, const QDate &date);
// The day's mean temperature, as the period averages report it.
double average(const QString &location, const QDate &date);

} // namespace demoweather
