#include "DemoWeather.h"

#include <QCryptographicHash>
#include <QtMath>

namespace demoweather {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A stable number from the text: qHash is seeded per process, so it would change between runs.
quint32 stableHash(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) | (quint32(quint8(digest[2])) << 8)
        | quint32(quint8(digest[3]));
}

// 0 .. range-1, drawn for the city and date; `salt` separates the draws of one day.
int draw(const QString &location, const QDate &date, const char *salt, int range)
{
    return int(
        stableHash(location + QLatin1Char('|') + date.toString(Qt::ISODate) + QLatin1Char('|') + QLatin1String(salt))
        % quint32(range));
}

struct Temperatures
{
    int low;
    int high;
};

Temperatures temperatures(const QString &location, const QDate &date)
{
    // Coldest in mid January, warmest in mid July; each city a few degrees off the mean.
    const double season = -std::cos(2 * M_PI * (date.dayOfYear() - 15) / 365.25);
    const int cityOffset = int(stableHash(location) % 9) - 4;
    const int mean = qRound(13 + 14 * season) + cityOffset + draw(location, date, "mean", 7) - 3;
    const int spread = 6 + draw(location, date, "spread", 6);
    return {mean - spread / 2, mean + (spread + 1) / 2};
}

QString sky(const QString &location, const QDate &date, const char *salt, int high)
{
    static const char *const kDry[] = {"晴", "晴", "多云", "多云", "阴"};
    static const char *const kWarmWet[] = {"小雨", "阵雨", "雷阵雨", "中雨"};
    static const char *const kColdWet[] = {"小雪", "雨夹雪", "阵雪", "中雪"};
    // Three days in ten bring rain, or snow when the day stays near freezing.
    if (draw(location, date, salt, 10) < 3) {
        const int i = draw(location, date, "kind", 4);
        return u(high <= 2 ? kColdWet[i] : kWarmWet[i]);
    }
    return u(kDry[draw(location, date, salt, 5)]);
}

QString wind(const QString &location, const QDate &date, const char *salt)
{
    static const char *const kDirections[] = {"北风", "东北风", "东风", "东南风", "南风", "西南风", "西风", "西北风"};
    return u(kDirections[draw(location, date, salt, 8)]);
}

QString force(const QString &location, const QDate &date, const char *salt)
{
    return QString::number(1 + draw(location, date, salt, 4)) + u("级");
}

} // namespace

QJsonObject day(const QString &location, const QDate &date)
{
    const Temperatures t = temperatures(location, date);
    return {{"day_ph", sky(location, date, "day", t.high)}, {"night_ph", sky(location, date, "night", t.high)},
        {"day_wind_dir", wind(location, date, "day wind")}, {"day_wind_power", force(location, date, "day force")},
        {"night_wind_dir", wind(location, date, "night wind")},
        {"night_wind_power", force(location, date, "night force")},
        {"high_temperature", QString(QString::number(t.high) + u("摄氏度"))},
        {"low_temperature", QString(QString::number(t.low) + u("摄氏度"))}};
}

QJsonArray observations(const QString &location, const QDate &date)
{
    const Temperatures t = temperatures(location, date);
    const int spread = t.high - t.low;
    // Lowest before dawn, highest early in the afternoon.
    const int readings[] = {t.low, t.low + spread / 3, t.high, t.low + (2 * spread) / 3};
    const char *const hours[] = {"02", "08", "14", "20"};
    QJsonArray out;
    for (int i = 0; i < 4; ++i) {
        out.append(QJsonObject {
            {"create_date",
                QString(date.toString(Qt::ISODate) + QStringLiteral(" %1:00:00").arg(QLatin1String(hours[i])))},
            {"temperature", QString(QString::number(readings[i]) + u("摄氏度"))}});
    }
    return out;
}

double average(const QString &location, const QDate &date)
{
    const Temperatures t = temperatures(location, date);
    return (t.low + t.high) / 2.0;
}

} // namespace demoweather
