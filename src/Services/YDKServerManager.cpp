// The document service's request frame: the instance, the token header, sending and waiting,
// deciphering and reading replies. The operations live in one file per service area.
#include "YDKServerManager.h"
#include "YDKServicesLog.h"

#include "YDKBusyCursor.h"
#include "YDKConstants.h"
#include "YDKFileReplacer.h"
#include "YDKFolderProbe.h"
#include "YDKRequestToken.h"
#include "YDKSharedConstants.h"
#include "YDKUserSession.h"
#include "YDKUtils.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {
YDKServerManager *s_serverManager = nullptr;
constexpr int kAes128Mode = 1;
} // namespace

YDKServerManager *YDKServerManager::instance()
{
    if (!s_serverManager)
        s_serverManager = new YDKServerManager;
    return s_serverManager;
}

void YDKServerManager::releaseInstance()
{
    delete s_serverManager;
    s_serverManager = nullptr;
}

YDKServerManager::YDKServerManager(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

YDKServerManager::~YDKServerManager() = default;

// The body is base64 text around the cipher bytes. The round trip through QString at the end
// leaves valid UTF-8, with undecodable bytes turned into replacement characters.
QByteArray YDKServerManager::decryptResponse(const QByteArray &body)
{
    const QByteArray bytes = QByteArray::fromBase64(body);
    const QByteArray plain = m_aes.doAESDecrypt(bytes, kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return QString::fromUtf8(plain).toUtf8();
}

// Raw cipher bytes may include line breaks or zeros, which a header value cannot carry, hence the
// base64 form.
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
    // Tolerant parsing encodes stray characters such as a space in the filled template, where
    // strict parsing would give an invalid URL.
    QNetworkRequest req(QUrl(request.url, QUrl::TolerantMode));
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    // A token header set in the request wins; otherwise a new one is enciphered for this request.
    if (request.withToken) {
        req.setRawHeader(
            "servicecheckrole", request.tokenHeader.isEmpty() ? serviceCheckRoleHeader() : request.tokenHeader);
    }
    return req;
}

// The reply deletes itself when it finishes, so neither its error nor its body reaches the caller.
// The time limit, size limit and sink that send() applies play no part here.
void YDKServerManager::sendWithoutWaiting(const Request &request)
{
    const QNetworkRequest req = networkRequest(request);
    QNetworkReply *reply = request.method == Method::Get ? m_manager->get(req) : m_manager->post(req, request.body);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// Waits in a nested event loop, so timers and other slots can run before this returns. The end of
// the reply, an error or, if requested, a forced logout quits the loop; the timer does so
// indirectly by aborting the reply. What the caller needs is copied into a Reply before the
// network object is deleted.
YDKServerManager::Reply YDKServerManager::send(const Request &request)
{
    // A local write failure from an earlier request would otherwise show up in
    // downloadFailureText() for this one.
    m_localWriteFailure.clear();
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
    // This bounds the whole wait, not the idle time: arriving data does not restart the timer.
    timer.start(request.fileTransfer ? limits.fileTransferMs : limits.jsonCallMs);

    // A reply past its limit is cut off instead of filling the memory; a file goes to its sink
    // as it arrives, so it never sits in memory whole.
    const qint64 limit = request.maxBytes > 0 ? request.maxBytes
        : request.fileTransfer                ? kMaxFileReplyBytes
                                              : kMaxJsonReplyBytes;
    bool tooLarge = false, sinkFailed = false;
    auto cutOff = [&](bool large) {
        (large ? tooLarge : sinkFailed) = true;
        // abort() also signals the end of the reply, which quits the loop; the flag set above
        // later tells this cut-off from a timeout or a network error.
        reply->abort();
    };
    // Without a sink the bytes stay in the reply and only their number is checked. With one,
    // pieces of up to 1 MiB are moved over, and the size is tested before the append, so the sink
    // never passes the limit: with a limit of 10 and 8 bytes stored, a piece of 2 is kept and a
    // piece of 3 ends the transfer.
    auto drain = [&] {
        if (tooLarge || sinkFailed)
            return;
        if (!request.sink) {
            if (reply->bytesAvailable() > limit)
                cutOff(true);
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(qint64(1) << 20);
            if (request.sink->size() + piece.size() > limit)
                return cutOff(true);
            if (!request.sink->append(piece.constData(), piece.size()))
                return cutOff(false);
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the transfer early; when the header is missing,
        // the count in drain() has to catch it.
        if (length.isValid() && length.toLongLong() > limit && !tooLarge)
            cutOff(true);
    });
    connect(reply, &QNetworkReply::readyRead, &loop, drain);
    // Qt stops reading from the network at this size until drain() takes bytes out. Without a sink
    // nothing empties the buffer during the wait, so a cap there would stall any larger reply.
    if (request.sink)
        reply->setReadBufferSize(qint64(4) << 20);
    // For a reply that is already finished, the loop would wait for a signal that has been sent
    // before.
    if (!reply->isFinished()) {
        std::optional<YDKBusyCursor> busy;
        if (!request.userInput)
            busy.emplace();
        // Unless the request allows user input, keys and clicks are held back, so the user cannot
        // start another operation during the wait.
        loop.exec(request.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    // Takes what arrived after the last readyRead. This can still set tooLarge or sinkFailed, so
    // both are read only after it.
    if (reply->error() == QNetworkReply::NoError)
        drain();

    Reply out;
    out.networkError = reply->error();
    out.errorText = reply->errorString();
    out.tooLarge = tooLarge;
    if (sinkFailed)
        noteLocalWriteFailure(*request.sink);
    if (tooLarge || sinkFailed) {
        qCWarning(lcServices).noquote() << (tooLarge ? "reply larger than" : "cannot store the reply of")
                                        << (tooLarge ? QString::number(limit) + " bytes:" : QString())
                                        << QUrl(request.url).path();
        // The last drain() may cut off a reply that had already finished without error; setting
        // one here keeps it from passing as a success.
        if (out.networkError == QNetworkReply::NoError)
            out.networkError = QNetworkReply::UnknownContentError;
    }
    if (out.networkError == QNetworkReply::NoError && !request.sink)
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
    // Deciphering comes first because both the trace log and the JSON parser need the plain text.
    if (body == Body::EncipheredJson)
        reply.body = decryptResponse(reply.body);
    if (traceLog)
        qCDebug(lcServices).noquote() << QString::fromUtf8(traceLog) << QString::fromUtf8(reply.body);
    // For Bytes the json, root and state members keep their initial values, so only the body is
    // meaningful.
    if (body == Body::Bytes)
        return reply;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &reply.parseError);
    reply.json = reply.parseError.error == QJsonParseError::NoError;
    reply.root = doc.object();
    // {"state":"200"} gives 200, while a number instead of a string, a missing key or a failed
    // parse gives 0.
    reply.state = reply.root.value(QLatin1String("state")).toString().toInt();
    return reply;
}

// The whole body must be the number: 200 passes, but "200 OK" or a JSON object fails the
// conversion.
bool YDKServerManager::Reply::bareOk() const
{
    bool ok = false;
    return QString::fromUtf8(body).toInt(&ok) == 200 && ok;
}

QJsonArray YDKServerManager::Reply::data() const
{
    // An unconfirmed reply looks the same as a confirmed one without entries; a caller that has to
    // tell them apart must ask confirmed() itself.
    return confirmed() ? root.value(QLatin1String("data")).toArray() : QJsonArray();
}

// A service that was not reached shares 0 with state 300, while a body that is not JSON or carries
// another state gives -1.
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

// On false *bytes is left as it was; an empty file counts as a success.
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
    YDKAtomicFile::Writer writer(path);
    writer.append(bytes.constData(), bytes.size());
    return replaceDownloadedFile(path, writer);
}

int YDKServerManager::replaceDownloadedFile(const QString &path, YDKAtomicFile::Writer &writer)
{
    const YDKFileReplacer::Result result = YDKFileReplacer::replace(path, writer);
    // Noted here because the number returned below says only that the file was not replaced, not
    // which folder or system error was behind it.
    if (result != YDKFileReplacer::Replaced)
        noteLocalWriteFailure(writer);
    switch (result) {
    case YDKFileReplacer::Replaced: return 1;
    case YDKFileReplacer::OldFileKept: return -2;
    case YDKFileReplacer::WriteFailed: break;
    }
    return -1;
}

void YDKServerManager::noteLocalWriteFailure(const YDKAtomicFile::Writer &writer)
{
    m_localWriteFailure = folderWriteFailedText(QFileInfo(writer.path()).absolutePath(), writer.errorNumber());
}

QString YDKServerManager::downloadFailureText() const
{
    // A local reason wins over the general text. It lasts until the next send() clears it, so read
    // it before starting another request.
    return m_localWriteFailure.isEmpty() ? kTextDownloadFailed : m_localWriteFailure;
}
