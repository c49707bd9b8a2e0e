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

YDKServerManager::Reply YDKServerManager::weatherCall(
    YDKService service, const QString &path, const QList<QPair<const char *, QString>> &query)
{
    Request request;
    request.url = requestUrl(service, path, {});
    QChar separator = QLatin1Char('?');
    for (const auto &pair : query) {
        request.url += separator + QLatin1String(pair.first) + QLatin1Char('=') + encodeQueryValue(pair.second);
        separator = QLatin1Char('&');
    }
    request.withToken = false;
    request.contentType.clear();
    return call(request, Body::Json, "GetWeather reply error::");
}

QVariantMap YDKServerManager::getDailyWeather(const QString &location, const QString &startDate, const QString &endDate)
{
    const Reply reply = weatherCall(YDKService::Document, kPathGetAllTemperatures,
        {{"location", location}, {"startDate", startDate}, {"endDate", endDate}});
    if (!reply.reached() || !reply.json || !isOk(reply.root, QLatin1String("state")))
        return {};
    return reply.root.value(QLatin1String("data")).toObject().toVariantMap();
}

QVariantList YDKServerManager::getObserveWeather(const QString &location, const QString &date)
{
    const Reply reply = weatherCall(YDKService::Weather, kPathObserveWeather, {{"location", location}, {"date", date}});
    if (!reply.reached() || !reply.json || !isOk(reply.root, QLatin1String("status")))
        return {};
    return reply.root.value(QLatin1String("data")).toArray().toVariantList();
}
