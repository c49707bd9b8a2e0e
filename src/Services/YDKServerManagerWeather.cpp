// The weather records the windows and the construction log show: a city's daily records from the
// document service and a day's hourly observations from the weather service.
#include "YDKServerManager.h"

#include "YDKWebEncoding.h"

namespace {

// "200" as text or as a JSON number.
bool isOk(const QJsonObject &root, QLatin1String key)
{
    return root.value(key).toVariant().toString() == QLatin1String("200");
}

} // namespace

QVariantMap YDKServerManager::getDailyWeather(const QString &location, const QString &startDate, const QString &endDate)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetAllTemperatures, {}) + QLatin1String("?location=")
        + encodeQueryValue(location) + QLatin1String("&startDate=") + encodeQueryValue(startDate)
        + QLatin1String("&endDate=") + encodeQueryValue(endDate);
    request.withToken = false;
    request.contentType.clear();
    const Reply reply = call(request, Body::Json, "GetWeather reply error::");
    if (!reply.reached() || !reply.json || !isOk(reply.root, QLatin1String("state")))
        return {};
    return reply.root.value(QLatin1String("data")).toObject().toVariantMap();
}

QVariantList YDKServerManager::getObserveWeather(const QString &location, const QString &date)
{
    Request request;
    request.url = requestUrl(YDKService::Weather, kPathObserveWeather, {}) + QLatin1String("?location=")
        + encodeQueryValue(location) + QLatin1String("&date=") + encodeQueryValue(date);
    request.withToken = false;
    request.contentType.clear();
    const Reply reply = call(request, Body::Json, "GetWeather reply error::");
    if (!reply.reached() || !reply.json || !isOk(reply.root, QLatin1String("status")))
        return {};
    return reply.root.value(QLatin1String("data")).toArray().toVariantList();
}
