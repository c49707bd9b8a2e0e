#include "YDKServerManager.h"

#include "Login/YDKUserManager.h"
#include "YDKRequestToken.h"
#include "YDKSharedConstants.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
YDKServerManager *s_instance = nullptr;
constexpr int kAes128Mode = 1;
} // namespace

YDKServerManager *YDKServerManager::instance()
{
    if (!s_instance)
        s_instance = new YDKServerManager;
    return s_instance;
}

void YDKServerManager::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

YDKServerManager::YDKServerManager(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

YDKServerManager::~YDKServerManager() = default;

QByteArray YDKServerManager::decryptResponse(const QByteArray &body)
{
    const QByteArray bytes = QByteArray::fromBase64(body);
    const QByteArray plain = m_aes.doAESDecrypt(bytes, kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return QString::fromUtf8(plain).toUtf8();
}

QByteArray YDKServerManager::serviceCheckRoleHeader()
{
    const QByteArray cipher
        = m_aes.doAESEncrypt(serviceCheckRoleToken(), kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return cipher.toBase64();
}

QString YDKServerManager::requestUrl(YDKService service, const QString &pathTemplate, const QStringList &args)
{
    return serviceBaseUrl(service) + fillPathTemplate(pathTemplate, args);
}

YDKServerManager::Reply YDKServerManager::send(const Request &request)
{
    QNetworkRequest req(QUrl(request.url, QUrl::TolerantMode));
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (request.withToken) {
        req.setRawHeader(
            "servicecheckrole", request.tokenHeader.isEmpty() ? serviceCheckRoleHeader() : request.tokenHeader);
    }

    QNetworkReply *reply = request.method == Method::Get ? m_manager->get(req) : m_manager->post(req, request.body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    if (request.endsAtForcedLogout)
        connect(YDKUserManager::instance(), &YDKUserManager::forceLogout, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const YDKNetworkTimeouts &limits = networkTimeouts();
    timer.start(request.fileTransfer ? limits.fileTransferMs : limits.jsonCallMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    Reply out;
    out.networkError = reply->error();
    if (out.networkError == QNetworkReply::NoError)
        out.body = reply->readAll();
    // A forced logout leaves the reply running; it must not outlive the operation.
    disconnect(reply, nullptr, &loop, nullptr);
    if (!reply->isFinished())
        reply->abort();
    delete reply;
    return out;
}

bool YDKServerManager::networkFailed(const Reply &reply, const char *logText)
{
    if (reply.networkError == QNetworkReply::NoError)
        return false;
    if (logText)
        qDebug().noquote() << QString::fromUtf8(logText) << reply.networkError;
    return true;
}

bool YDKServerManager::parseJson(const QByteArray &body, QJsonObject *root)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *root = doc.object();
    return true;
}

int YDKServerManager::replyState(const QJsonObject &root)
{
    return root.value(QLatin1String("state")).toString().toInt();
}

int YDKServerManager::checkName(const QString &userId, const QString &projName)
{
    // The service knows "#" in a project name as "0x0023".
    auto escaped
        = [](QString text) { return encodeQueryValue(text.replace(QLatin1Char('#'), QLatin1String("0x0023"))); };
    Request request;
    request.url = requestUrl(YDKService::Document, kPathCheckName, {escaped(projName), escaped(userId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "checkName reply error::"))
        return 2;
    QJsonObject root;
    if (!parseJson(reply.body, &root))
        return 0;
    if (replyState(root) != 200)
        return 3;
    return root.value(QLatin1String("data")).toString() == QLatin1String("true") ? 1 : 0;
}

QSharedPointer<QMultiMap<QString, QString>> YDKServerManager::getPosition(const QString &projectId, const QString &kind)
{
    auto positions = QSharedPointer<QMultiMap<QString, QString>>::create();
    Request request;
    request.url
        = requestUrl(YDKService::Document, kPathGetPosition, {encodeQueryValue(projectId), encodeQueryValue(kind)});
    const Reply reply = send(request);
    if (networkFailed(reply, "getPosition reply error::"))
        return positions;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return positions;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    for (const QJsonValue &element : data) {
        const QJsonObject entry = element.toObject();
        positions->insert(
            entry.value(QLatin1String("floor")).toString(), entry.value(QLatin1String("name")).toString());
    }
    return positions;
}
