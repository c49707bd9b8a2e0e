#include "CYDKHttps.h"
#include "YDKBusyCursor.h"

#include "YDKConstants.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kAes256Mode = 0;
const QString kBasicUser = QStringLiteral("KVEP");
const QString kBasicPassword = QStringLiteral("7b1d94c28f06a35e9d4b72c01f8e6a3d");

const QStringList &encryptedPaths()
{
    static const QStringList paths = {QStringLiteral("/api/ChangePassword"), QStringLiteral("/api/MemberInformation"),
        QStringLiteral("/api/LoginAndDataInter"), QStringLiteral("/api/GetMemberID")};
    return paths;
}

bool isListed(const QUrl &path)
{
    for (const QString &listed : encryptedPaths()) {
        if (path == QUrl(listed))
            return true;
    }
    return false;
}

} // namespace

CYDKHttps::CYDKHttps()
    : m_cryptoInit(QCA::Practical, 64)
{
    initNetwork();
}

CYDKHttps::~CYDKHttps()
{
    delete m_manager;
}

void CYDKHttps::initNetwork()
{
    // The service is plain HTTP; requests keep Qt's default TLS settings, with verification.
    m_manager = new QNetworkAccessManager;
}

QString CYDKHttps::basicAuthorization(const QString &user, const QString &password)
{
    return QStringLiteral("Basic ")
        + QString::fromLatin1((user + QLatin1Char(':') + password).toLocal8Bit().toBase64());
}

QByteArray CYDKHttps::randomAesKey()
{
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(generator->bounded(64));
    return key;
}

QByteArray CYDKHttps::aesIv()
{
    // Built from a rule rather than stored whole; the service builds the same bytes.
    QByteArray iv(16, Qt::Uninitialized);
    for (int i = 0; i < iv.size(); ++i)
        iv[i] = char(0x31 + (i * 7) % 26);
    return iv;
}

bool CYDKHttps::isEncryptedRequest(const QUrl &path)
{
    return isListed(path);
}

bool CYDKHttps::isEncryptedResponse(const QUrl &path)
{
    return isListed(path);
}

QByteArray CYDKHttps::request(const QString &path, const QByteArray &data)
{
    const QUrl url(serviceBaseUrl(YDKService::Member) + path, QUrl::TolerantMode);
    const QUrl pathUrl(path);
    QByteArray key;
    const QByteArray iv = aesIv();
    QByteArray wrappedKey;
    QByteArray param;
    if (isEncryptedRequest(pathUrl)) {
        key = randomAesKey();
        wrappedKey = m_rsa.encrypt(key).toBase64();
        param = m_aes.doAESEncrypt(data, key, iv, kAes256Mode).toBase64();
    } else {
        param = data.toBase64();
    }
    // The service reads the Base64 texts raw: no form encoding of "+", "/" or "=".
    const QByteArray form = "aesKey=" + wrappedKey + "&param=" + param;
    const QByteArray raw = sendRequest(url, form);
    if (isEncryptedResponse(pathUrl))
        return m_aes.doAESDecrypt(QByteArray::fromBase64(raw), key, iv, kAes256Mode);
    return QByteArray::fromBase64(raw);
}

QByteArray CYDKHttps::sendRequest(const QUrl &url, const QByteArray &body)
{
    QNetworkRequest req(url);
    req.setRawHeader("Authorization", basicAuthorization(kBasicUser, kBasicPassword).toLocal8Bit());
    // What Qt would send by default for a POST body, set so it does not warn.
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    m_reply = m_manager->post(req, body);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer.start(networkTimeouts().jsonCallMs);
    // User input stays queued: a caller's window cannot be closed under a running call.
    if (!reply->isFinished()) {
        YDKBusyCursor busy;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    // An HTTP error status still carries the service's answer; a time-out carries nothing.
    const QByteArray out = reply->isOpen() ? reply->readAll() : QByteArray();
    m_reply = nullptr;
    delete reply;
    return out;
}
