// Double of the document service (and, with the same frame, the weather service): checks the
// "servicecheckrole" token of every request, logs each call with its decoded token, and
// answers per path with scripted replies in plain JSON or Base64 of AES-128 JSON.
#pragma once

#include "DoubleHttpServer.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

struct DocumentCall
{
    DoubleHttpRequest request;
    bool tokenValid = false;
    QString token; // the decrypted token text, empty when it did not decrypt
};

class DocumentServiceDouble : public QObject
{
    Q_OBJECT
public:
    enum class Encoding { Plain, Aes128 };
    using Handler = std::function<DoubleHttpResponse(const DocumentCall &)>;

    explicit DocumentServiceDouble(QObject *parent = nullptr);

    bool listen(quint16 port = 0) { return m_http.listen(port); }
    QString baseUrl() const { return m_http.baseUrl(); }
    DoubleHttpServer &http() { return m_http; }

    // Requests without a valid token get 403 unless this is switched off.
    void setTokenRequired(bool required) { m_tokenRequired = required; }
    // Calls the service answers without a token (their clients send none).
    void setTokenFree(const QString &path) { m_tokenFreePaths.insert(path); }

    void setHandler(const QString &path, Handler handler);
    // Answers every request to the path with this object in the given encoding.
    void setReply(const QString &path, const QJsonObject &reply, Encoding encoding);
    // Answers with these exact bytes and HTTP status.
    void setRawReply(const QString &path, const QByteArray &body, int status = 200);
    // Holds every request to the path without answering.
    void setSilent(const QString &path);

    const QList<DocumentCall> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // "<key>_<counter stamp>_<hardware address or nothing>" with the service's key.
    static bool isWellFormedToken(const QString &token);
    static QByteArray encode(const QJsonObject &reply, Encoding encoding);

private:
    DocumentCall decode(const DoubleHttpRequest &request) const;

    DoubleHttpServer m_http;
    bool m_tokenRequired = true;
    QSet<QString> m_tokenFreePaths;
    QList<DocumentCall> m_calls;
};
