// The document service's request frame: the instance, the token header, sending and waiting,
// deciphering and reading replies. The operations live in one file per service area.
#include "YDKServerManager.h"
#include "YDKServicesLog.h"

#include "YDKConstants.h"
#include "YDKFileReplacer.h"
#include "YDKRequestToken.h"
#include "YDKSharedConstants.h"
#include "YDKUserSession.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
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

YDKServerManager::Request YDKServerManager::get(const QString &pathTemplate, const QStringList &args)
{
    Request request;
    request.url = requestUrl(YDKService::Document, pathTemplate, args);
    return request;
}

YDKServerManager::Request YDKServerManager::post(const QString &pathTemplate, const QStringList &args)
{
    Request request = get(pathTemplate, args);
    request.method = Method::Post;
    return request;
}

QNetworkRequest YDKServerManager::networkRequest(const Request &request)
{
    QNetworkRequest req(QUrl(request.url, QUrl::TolerantMode));
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (request.withToken) {
        req.setRawHeader(
            "servicecheckrole", request.tokenHeader.isEmpty() ? serviceCheckRoleHeader() : request.tokenHeader);
    }
    return req;
}

void YDKServerManager::sendWithoutWaiting(const Request &request)
{
    const QNetworkRequest req = networkRequest(request);
    QNetworkReply *reply = request.method == Method::Get ? m_manager->get(req) : m_manager->post(req, request.body);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

YDKServerManager::Reply YDKServerManager::send(const Request &request)
{
    const QNetworkRequest req = networkRequest(request);
    QNetworkReply *reply = request.method == Method::Get ? m_manager->get(req) : m_manager->post(req, request.body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    if (request.endsAtForcedLogout)
        connect(YDKUserSession::current(), &YDKUserSession::forceLogout, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const YDKNetworkTimeouts &limits = networkTimeouts();
    timer.start(request.fileTransfer ? limits.fileTransferMs : limits.jsonCallMs);
    if (!reply->isFinished())
        loop.exec(request.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    Reply out;
    out.networkError = reply->error();
    out.errorText = reply->errorString();
    if (out.networkError == QNetworkReply::NoError)
        out.body = reply->readAll();
    // A forced logout leaves the reply running; it must not outlive the operation. A reply
    // that already failed is over: aborting it would report its error a second time.
    disconnect(reply, nullptr, &loop, nullptr);
    if (!reply->isFinished() && out.networkError == QNetworkReply::NoError)
        reply->abort();
    delete reply;
    return out;
}

YDKServerManager::Reply YDKServerManager::call(
    const Request &request, Body body, const char *errorLog, const char *traceLog)
{
    Reply reply = send(request);
    if (!reply.reached()) {
        if (errorLog)
            qCDebug(lcServices).noquote() << QString::fromUtf8(errorLog) << reply.networkError;
        return reply;
    }
    if (body == Body::EncipheredJson)
        reply.body = decryptResponse(reply.body);
    if (traceLog)
        qCDebug(lcServices).noquote() << QString::fromUtf8(traceLog) << QString::fromUtf8(reply.body);
    if (body == Body::Bytes)
        return reply;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &reply.parseError);
    reply.json = reply.parseError.error == QJsonParseError::NoError;
    reply.root = doc.object();
    reply.state = reply.root.value(QLatin1String("state")).toString().toInt();
    return reply;
}

bool YDKServerManager::Reply::bareOk() const
{
    bool ok = false;
    return QString::fromUtf8(body).toInt(&ok) == 200 && ok;
}

QJsonArray YDKServerManager::Reply::data() const
{
    return confirmed() ? root.value(QLatin1String("data")).toArray() : QJsonArray();
}

int YDKServerManager::Reply::outcome() const
{
    if (!reached())
        return 0;
    if (!json)
        return -1;
    switch (state) {
    case 200: return 1;
    case 300: return 0;
    default: return -1;
    }
}

bool YDKServerManager::readUploadFile(const QString &filePath, QByteArray *bytes)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read %s: %s", qUtf8Printable(filePath), qUtf8Printable(file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

int YDKServerManager::replaceDownloadedFile(const QString &path, const QByteArray &bytes)
{
    switch (YDKFileReplacer::replace(path, bytes)) {
    case YDKFileReplacer::Replaced: return 1;
    case YDKFileReplacer::OldFileKept: return -2;
    case YDKFileReplacer::WriteFailed: break;
    }
    return -1;
}
