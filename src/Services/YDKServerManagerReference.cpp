// The reference material the services hand out: a region's division tree and the disclosure
// texts from the document service, a period's temperatures from the weather service.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKServiceName.h"
#include "YDKUtils.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QJsonDocument>

#include <algorithm>

using namespace YDKServerManagerPrivate;

namespace {
// The service's error replies are a line of JSON; a disclosure text this long is no error.
constexpr qint64 kMaxErrorReplyBytes = 64 * 1024;
} // namespace

bool YDKServerManager::downloadDivisionTree(const QString &filePath, int jypType, YDKRegion region)
{
    const QString location = jypType == 1 ? QStringLiteral("全国") : regionName(region);
    const Reply reply
        = call(get(kPathGetJyp, {QString::number(jypType), encodeQueryValue(location)}), Body::EncipheredJson);
    if (!reply.reached()) {
        qCDebug(lcServices).noquote() << reply.errorText;
        return false;
    }
    // Readers take the file for a valid tree: only a confirmed one may replace it.
    if (!reply.confirmed() || replaceDownloadedFile(filePath, reply.body) != 1)
        return false;
    qCDebug(lcServices).noquote() << "download file success!";
    return true;
}

int YDKServerManager::downloadTCFile(const QString &txtPath, const QString &folder)
{
    m_localWriteFailure.clear();
    if (!YDKServiceName::accept(txtPath, "downloadTCFile"))
        return -1;
    Request request = get(kPathDownloadTechnical, {encodeQueryValue(txtPath)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    YDKAtomicFile::Writer file(folder + txtPath);
    request.sink = &file;
    const Reply reply = call(request, Body::Bytes);
    if (!reply.reached()) {
        qCDebug(lcServices) << reply.networkError;
        return -1;
    }
    if (file.size() == 0)
        return -1;
    // The service's error reply must not become the disclosure text; the cached text stays.
    // Error replies are short: a long text is read no further.
    const QJsonDocument parsed
        = QJsonDocument::fromJson(file.size() <= kMaxErrorReplyBytes ? file.readBack() : QByteArray());
    if (parsed.isObject() && parsed.object().contains(QLatin1String("state"))
        && parsed.object().value(QLatin1String("state")).toVariant().toString() != QLatin1String("200")) {
        qWarning("The disclosure text %s came back as an error reply", qUtf8Printable(txtPath));
        return -1;
    }
    return replaceDownloadedFile(folder + txtPath, file);
}

QVector<double> YDKServerManager::getAvgTemplate(
    const QString &location, const QString &startDate, const QString &endDate)
{
    QVector<double> temperatures;
    Request request;
    request.url = requestUrl(YDKService::Weather, kPathPeriodWeatherAverage, {}) + QLatin1String("?location=")
        + encodeQueryValue(location) + QLatin1String("&startDate=") + encodeQueryValue(startDate)
        + QLatin1String("&endDate=") + encodeQueryValue(endDate);
    request.withToken = false;
    qCDebug(lcServices).noquote() << "get template url : " + request.url;
    const Reply reply = call(request, Body::Json);
    if (!reply.reached()) {
        qCDebug(lcServices).noquote() << "get template error :" << reply.networkError
                                      << reply.errorText + QLatin1String("\r\n");
        return temperatures;
    }
    qCDebug(lcServices).noquote() << "get template responce : " + QString::fromUtf8(reply.body);
    if (!reply.json) {
        qCDebug(lcServices).noquote() << "responce json error :" + reply.parseError.errorString();
        return temperatures;
    }
    // The state is not checked: temperatures count whenever "data" holds them.
    const QJsonObject data = reply.root.value(QLatin1String("data")).toObject();
    // Keys in text order: "yyyy-MM-dd" dates come in calendar order.
    QStringList days = data.keys();
    std::sort(days.begin(), days.end());
    for (const QString &day : qAsConst(days))
        temperatures.append(data.value(day).toObject().value(QLatin1String("temperature")).toDouble());
    return temperatures;
}
