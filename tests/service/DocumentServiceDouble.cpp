/*
 * Wraps an HTTP double with the token check and call log that its paths share. A request is
 * decoded into a DocumentCall, logged, checked for its token and then handed to the handler of its
 * path. The reply setters are all built on setHandler(), so scripted replies pass the same check.
 */
#include "DocumentServiceDouble.h"

#include "DoubleCrypto.h"

#include <QJsonDocument>
#include <QRegularExpression>

DocumentServiceDouble::DocumentServiceDouble(QObject *parent)
    : QObject(parent)
{
    // Takes the paths that have no handler. The token is checked first, so a bad token gets 403
    // here and only an accepted call learns with 404 that the path is unknown.
    m_http.setFallback([this](const DoubleHttpRequest &request) {
        const DocumentCall call = decode(request);
        m_calls.append(call);
        if (m_tokenRequired && !call.tokenValid)
            return DoubleHttpResponse::withBody("{\"state\":\"403\"}", 403);
        return DoubleHttpResponse::withBody(QByteArray(), 404);
    });
}

DocumentCall DocumentServiceDouble::decode(const DoubleHttpRequest &request) const
{
    DocumentCall call;
    call.request = request;
    const QByteArray header = request.header("servicecheckrole");
    if (!header.isEmpty()) {
        bool ok = false;
        const QByteArray plain = DoubleCrypto::aesDecrypt(QStringLiteral("aes128"), DoubleCrypto::documentKey(),
            DoubleCrypto::documentIv(), QByteArray::fromBase64(header, QByteArray::AbortOnBase64DecodingErrors), &ok);
        // A text that decrypts but has the wrong shape is still kept in the call, with tokenValid
        // left false.
        if (ok) {
            call.token = QString::fromUtf8(plain);
            call.tokenValid = isWellFormedToken(call.token);
        }
    }
    return call;
}

// The stamp is digits, a dot and exactly six digits. The address is either left out, with the
// underscore before it kept, or has at least six hex pairs joined by colons.
bool DocumentServiceDouble::isWellFormedToken(const QString &token)
{
    static const QRegularExpression shape(
        QStringLiteral("^mavrotinqesk8352_[0-9]+\\.[0-9]{6}_([0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5,})?$"));
    return shape.match(token).hasMatch();
}

QByteArray DocumentServiceDouble::encode(const QJsonObject &reply, Encoding encoding)
{
    const QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    return encoding == Encoding::Aes128 ? DoubleCrypto::documentReply(json) : json;
}

void DocumentServiceDouble::setHandler(const QString &path, Handler handler)
{
    // The call is logged before the check, so refused calls appear in calls() too. The token-free
    // paths are looked up at request time, which lets setTokenFree() come after setHandler().
    m_http.setHandler(path, [this, path, handler](const DoubleHttpRequest &request) {
        const DocumentCall call = decode(request);
        m_calls.append(call);
        if (m_tokenRequired && !call.tokenValid && !m_tokenFreePaths.contains(path))
            return DoubleHttpResponse::withBody("{\"state\":\"403\"}", 403);
        return handler(call);
    });
}

void DocumentServiceDouble::setReply(const QString &path, const QJsonObject &reply, Encoding encoding)
{
    // Encoded once, so each request to the path gets the same bytes.
    const QByteArray body = encode(reply, encoding);
    setHandler(path, [body](const DocumentCall &) { return DoubleHttpResponse::withBody(body); });
}

void DocumentServiceDouble::setRawReply(const QString &path, const QByteArray &body, int status)
{
    setHandler(path, [body, status](const DocumentCall &) {
        DoubleHttpResponse r = DoubleHttpResponse::withBody(body, status);
        r.contentType = "text/html; charset=utf-8";
        return r;
    });
}

void DocumentServiceDouble::setSilent(const QString &path)
{
    setHandler(path, [](const DocumentCall &) { return DoubleHttpResponse::silent(); });
}
