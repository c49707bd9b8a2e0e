// Transport of the member service: a POST of the form "aesKey=<wrapped key>&param=<Base64>"
// with Basic authorization. Listed paths travel in an envelope: the JSON is enciphered with a
// fresh AES-256 key that is RSA-wrapped with the service's public key, and the reply comes back
// under the same key. One transport per call; it must outlive its own wait.
#pragma once

#include "QMyAes.h"
#include "QMyRSA.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

class CYDKHttps : public QObject
{
    Q_OBJECT
public:
    CYDKHttps();
    ~CYDKHttps() override;

    // Sends the JSON body to the path; returns the decoded reply JSON, or empty bytes when the
    // call failed, timed out or the reply did not decode.
    QByteArray request(const QString &path, const QByteArray &data);
    // Posts the body with the authorization header and waits (user input held back, time-out
    // applies); the raw reply body whatever the HTTP status, empty after a time-out.
    QByteArray sendRequest(const QUrl &url, const QByteArray &body);

    static QString basicAuthorization(const QString &user, const QString &password);
    // 32 bytes from the system's secure generator, each in 0..63.
    static QByteArray randomAesKey();
    static QByteArray aesIv();
    static bool isEncryptedRequest(const QUrl &path);
    static bool isEncryptedResponse(const QUrl &path);

    void initNetwork();

private:
    QCA::Initializer m_cryptoInit;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QMyAes m_aes;
    QMyRSA m_rsa;
};
