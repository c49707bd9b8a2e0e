// The document service's client: one synchronous operation per server call, all sharing one
// request frame (URL, token header, wait with time-out, decoding). GUI thread only.
#pragma once

#include "YDKConstants.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMultiMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "QMyAes.h"

class QNetworkAccessManager;

class YDKServerManager : public QObject
{
    Q_OBJECT
public:
    static YDKServerManager *instance();
    static void releaseInstance();

    // Base64 of the AES-128 ciphertext of a reply body, back to plain bytes; characters
    // outside the Base64 alphabet (line breaks) are skipped. Empty when it does not decrypt.
    QByteArray decryptResponse(const QByteArray &body);
    // The "servicecheckrole" header value, built afresh: Base64 of the enciphered token.
    QByteArray serviceCheckRoleHeader();

    // 1 the name may be used, 0 it exists (or the reply is unreadable), 2 the service could not
    // be reached, 3 the name is not valid.
    int checkName(const QString &userId, const QString &projName);

    // The project's common positions of one kind ("floor", "pipeline", "element") as kind ->
    // name, several names per kind; never null, empty on any failure.
    QSharedPointer<QMultiMap<QString, QString>> getPosition(const QString &projectId, const QString &kind);

private:
    explicit YDKServerManager(QObject *parent = nullptr);
    ~YDKServerManager() override;

    enum class Method { Get, Post };
    struct Request
    {
        Method method = Method::Get;
        QString url;
        QByteArray contentType = "application/x-www-form-urlencoded"; // empty: none
        bool withToken = true;
        QByteArray tokenHeader; // reused header; empty: built afresh
        QByteArray body;
        bool endsAtForcedLogout = false;
        bool fileTransfer = false;
    };
    struct Reply
    {
        int networkError = 0;
        QByteArray body;
    };

    // The URL text: the service's base URL and the filled path; args must be encoded already.
    static QString requestUrl(YDKService service, const QString &pathTemplate, const QStringList &args);
    // Sends, waits (user input held back) until the reply ends, fails, times out or a forced
    // logout quits a listening wait, and returns the error code and the body received.
    Reply send(const Request &request);
    // Writes "<logText> <code>" when the reply failed; true when it did.
    static bool networkFailed(const Reply &reply, const char *logText);
    // false for a body that is not JSON; a root that is no object reads as empty.
    static bool parseJson(const QByteArray &body, QJsonObject *root);
    // "state" as text converted to an integer: a JSON number or a missing key reads as 0.
    static int replyState(const QJsonObject &root);

    QNetworkAccessManager *m_manager;
    QMyAes m_aes;
};
