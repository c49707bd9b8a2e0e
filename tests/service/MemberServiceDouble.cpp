/*
 * Registers one HTTP handler per member path, all leading to handle. That method checks a request
 * step by step, logs it in the call list whether it is accepted, rejected or held, and only then
 * runs the test's handler for the path. Handlers, fixed replies and silent paths are looked up at
 * each request, so a test may change them while the server runs. The enciphered paths need a key
 * generated beforehand.
 */
#include "MemberServiceDouble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QStringList &MemberServiceDouble::paths()
{
    static const QStringList all = {QStringLiteral("/api/ChangePassword"), QStringLiteral("/api/MemberInformation"),
        QStringLiteral("/api/LoginAndDataInter"), QStringLiteral("/api/GetMemberID"), QStringLiteral("/api/EditMember"),
        QStringLiteral("/api/LoginStatus")};
    return all;
}

bool MemberServiceDouble::isEncipheredPath(const QString &path)
{
    return path == QLatin1String("/api/ChangePassword") || path == QLatin1String("/api/MemberInformation")
        || path == QLatin1String("/api/LoginAndDataInter") || path == QLatin1String("/api/GetMemberID");
}

MemberServiceDouble::MemberServiceDouble(QObject *parent)
    : QObject(parent)
{
    for (const QString &path : paths()) {
        // The path is captured by copy, since the lambda outlives the loop.
        m_http.setHandler(path, [this, path](const DoubleHttpRequest &request) { return handle(path, request); });
    }
}

bool MemberServiceDouble::writePublicKey(const QString &filePath) const
{
    if (!m_key.isValid() || !QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray pem = m_key.publicKeyPem();
    return file.write(pem) == pem.size();
}

void MemberServiceDouble::setHandler(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void MemberServiceDouble::setReply(const QString &path, const QByteArray &json)
{
    setHandler(path, [json](const MemberCall &) { return json; });
}

void MemberServiceDouble::setSilent(const QString &path, bool silent)
{
    if (silent)
        m_silentPaths.insert(path);
    else
        m_silentPaths.remove(path);
}

DoubleHttpResponse MemberServiceDouble::handle(const QString &path, const DoubleHttpRequest &request)
{
    MemberCall call;
    call.request = request;
    // Tested before anything else, so a held call is logged as not authorized whatever it sent.
    if (m_silentPaths.contains(path)) {
        call.problem = QStringLiteral("held without an answer");
        m_calls.append(call);
        return DoubleHttpResponse::silent();
    }
    call.enciphered = isEncipheredPath(path);
    call.authorized = request.header("Authorization") == DoubleCrypto::basicAuthorization();

    // Logs the call with the fields filled so far, then answers with an empty body; envelopeOk is
    // still false here.
    auto reject = [&](int status, const QString &problem) {
        call.problem = problem;
        m_calls.append(call);
        return DoubleHttpResponse::withBody(QByteArray(), status);
    };
    if (!call.authorized)
        return reject(401, QStringLiteral("authorization"));
    if (request.method != "POST")
        return reject(400, QStringLiteral("method"));

    // Exactly "aesKey=<Base64>&param=<Base64>", read raw.
    const QByteArray body = request.body;
    // For "aesKey=QUJD&param=e30=" the "&" is at 11: the key is the 4 bytes from 7, and param
    // starts at 18, after the 7 bytes of "&param=".
    const int amp = body.indexOf('&');
    if (!body.startsWith("aesKey=") || amp < 0 || body.mid(amp + 1, 6) != "param=")
        return reject(400, QStringLiteral("form"));
    const QByteArray wrappedKey = body.mid(7, amp - 7);
    const QByteArray param = body.mid(amp + 7);
    // Strict decoding fails on a stray character, where the default would skip it. A
    // percent-escaped "+" or a further "&" field is therefore rejected.
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    const auto paramBytes = QByteArray::fromBase64Encoding(param, strict);
    if (!paramBytes)
        return reject(400, QStringLiteral("param is not Base64"));

    if (call.enciphered) {
        const auto keyBytes = QByteArray::fromBase64Encoding(wrappedKey, strict);
        // AES-256 needs a key of exactly 32 bytes.
        if (wrappedKey.isEmpty() || !keyBytes || !m_key.decrypt(*keyBytes, &call.aesKey) || call.aesKey.size() != 32) {
            return reject(400, QStringLiteral("envelope key"));
        }
        bool ok = false;
        call.json = DoubleCrypto::aesDecrypt(
            QStringLiteral("aes256"), call.aesKey, DoubleCrypto::envelopeIv(), *paramBytes, &ok);
        if (!ok)
            return reject(400, QStringLiteral("envelope body"));
    } else {
        if (!wrappedKey.isEmpty())
            return reject(400, QStringLiteral("key on a plain path"));
        call.json = *paramBytes;
    }
    call.envelopeOk = true;
    // Logged before the handler runs, so a handler that reads calls() finds its own call last.
    m_calls.append(call);

    const Handler handler = m_handlers.value(path);
    // Without a handler the 404 stands in the JSON only; the HTTP status stays 200.
    const QByteArray reply = handler ? handler(call) : QByteArray("{\"statusCode\":\"404\"}");
    if (call.enciphered) {
        // The client's own key enciphers the reply, so the client can open it with the key it
        // sent.
        return DoubleHttpResponse::withBody(
            DoubleCrypto::aesEncrypt(QStringLiteral("aes256"), call.aesKey, DoubleCrypto::envelopeIv(), reply)
                .toBase64());
    }
    return DoubleHttpResponse::withBody(reply.toBase64());
}
