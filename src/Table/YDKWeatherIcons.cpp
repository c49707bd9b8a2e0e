/*
 * Looks a weather name up in a fixed table and builds the start of a resource path from the file
 * name found beside it.
 */
#include "YDKWeatherIcons.h"

namespace {

// One table row. The two-digit code in front is part of the file name, so it has to agree with the
// icon resources.
struct WeatherIcon
{
    QString name;
    QString file;
};

// Code 05 (雷阵雨伴有冰雹) has icons but no weather name leads to it.
const WeatherIcon kIcons[] = {
    {QStringLiteral("晴"), QStringLiteral("00晴")},
    {QStringLiteral("多云"), QStringLiteral("01多云")},
    {QStringLiteral("阴"), QStringLiteral("02阴")},
    {QStringLiteral("阵雨"), QStringLiteral("03阵雨")},
    {QStringLiteral("雷阵雨"), QStringLiteral("04雷阵雨")},
    {QStringLiteral("雨夹雪"), QStringLiteral("06雨夹雪")},
    {QStringLiteral("小雨"), QStringLiteral("07小雨")},
    {QStringLiteral("中雨"), QStringLiteral("08中雨")},
    {QStringLiteral("大雨"), QStringLiteral("09大雨")},
    {QStringLiteral("暴雨"), QStringLiteral("10暴雨")},
    {QStringLiteral("大暴雨"), QStringLiteral("11大暴雨")},
    {QStringLiteral("特大暴雨"), QStringLiteral("12特大暴雨")},
    {QStringLiteral("阵雪"), QStringLiteral("13阵雪")},
    {QStringLiteral("小雪"), QStringLiteral("14小雪")},
    {QStringLiteral("中雪"), QStringLiteral("15中雪")},
    {QStringLiteral("大雪"), QStringLiteral("16大雪")},
    {QStringLiteral("暴雪"), QStringLiteral("17暴雪")},
    {QStringLiteral("雾"), QStringLiteral("18雾")},
    {QStringLiteral("冻雨"), QStringLiteral("19冻雨")},
    {QStringLiteral("沙尘暴"), QStringLiteral("20沙尘暴")},
    {QStringLiteral("小到中雨"), QStringLiteral("21小到中雨")},
    {QStringLiteral("中到大雨"), QStringLiteral("22中到大雨")},
    {QStringLiteral("大到暴雨"), QStringLiteral("23大到暴雨")},
    {QStringLiteral("暴雨到大暴雨"), QStringLiteral("24暴雨到大暴雨")},
    {QStringLiteral("大暴雨到特大暴雨"), QStringLiteral("25大暴雨到特大暴雨")},
    {QStringLiteral("小到中雪"), QStringLiteral("26小到中雪")},
    {QStringLiteral("中到大雪"), QStringLiteral("27中到大雪")},
    {QStringLiteral("大到暴雪"), QStringLiteral("28大到暴雪")},
    {QStringLiteral("浮尘"), QStringLiteral("29浮尘")},
    {QStringLiteral("扬沙"), QStringLiteral("30扬沙")},
    {QStringLiteral("强沙尘暴"), QStringLiteral("31强沙尘暴")},
    {QStringLiteral("霾"), QStringLiteral("32霾")},
};

} // namespace

QString weatherIconPath(const QString &name)
{
    for (const WeatherIcon &icon : kIcons) {
        // The whole name has to match, so 暴雨 does not stop at 大暴雨 and the order of the rows has no
        // effect on the result. 小雨 gives ":/res/Icons/weather/07小雨", to which the caller adds its
        // ending.
        if (icon.name == name)
            return QStringLiteral(":/res/Icons/weather/") + icon.file;
    }
    // Callers should test for the empty text before they append an ending, or they get a path made
    // of the ending alone.
    return QString();
}
