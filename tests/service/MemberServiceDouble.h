// Double of the member service: checks the Basic authorization, opens the envelope of the
// enciphered paths with its RSA private key (the client's form body is read raw, so "+" stays
// "+"), hands the JSON to the path's handler and answers in the same envelope, or as plain
// Base64 on the plain paths. Wrong authorization: 401; broken form or envelope: 400.
#pragma once

#include "DoubleCrypto.h"
#include "DoubleHttpServer.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

struct MemberCall
{
    DoubleHttpRequest request;
    bool authorized = false;
    bool enciphered = false; // the path is one of the enveloped ones
    bool envelopeOk = false; // the form and, where enciphered, the envelope opened
    QString problem; // why it was rejected
    QByteArray aesKey; // the unwrapped envelope key
    QByteArray json; // the request JSON as the client sent it
};

class MemberServiceDouble : public QObject
{
    Q_OBJECT
public:
    // Returns the reply JSON; the double wraps it as the path requires.
    using Handler = std::function<QByteArray(const MemberCall &)>;

    explicit MemberServiceDouble(QObject *parent = nullptr);

    bool listen(quint16 port = 0) { return m_http.listen(port); }
    QString baseUrl() const { return m_http.baseUrl(); }
    DoubleHttpServer &http() { return m_http; }

    bool generateKey(int bits = 1024) { return m_key.generate(bits); }
    const DoubleCrypto::RsaKeyPair &key() const { return m_key; }
    // Writes the public key as PEM, creating the folder; false when it cannot.
    bool writePublicKey(const QString &filePath) const;

    void setHandler(const QString &path, Handler handler);
    void setReply(const QString &path, const QByteArray &json);
    // Holds every request to the path without answering, until switched off.
    void setSilent(const QString &path, bool silent);

    const QList<MemberCall> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    static bool isEncipheredPath(const QString &path);
    static const QStringList &paths();

private:
    DoubleHttpResponse handle(const QString &path, const DoubleHttpRequest &request);

    DoubleHttpServer m_http;
    DoubleCrypto::RsaKeyPair m_key;
    QHash<QString, Handler> m_handlers;
    QSet<QString> m_silentPaths;
    QList<MemberCall> m_calls;
};
