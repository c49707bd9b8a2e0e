// The three services a test or the local run talks to, each on its own port of 127.0.0.1:
// document, weather and member. Holds the crypto library's initialisation while it lives.
#pragma once

#include "DocumentServiceDouble.h"
#include "MemberServiceDouble.h"

#include <QtCrypto>

class ServiceDouble
{
public:
    ServiceDouble();

    // Listens on the given ports (0: ephemeral) and makes a fresh RSA key pair.
    bool start(quint16 documentPort = 0, quint16 weatherPort = 0, quint16 memberPort = 0);
    // Writes the member service's public key where the client reads it:
    // "<programFolder>/public-key/rsa_public_key.pem".
    bool writePublicKey(const QString &programFolder) const;

    // DoubleHttpServer::serveArrived for each of the three.
    void serveArrived();

    DocumentServiceDouble &document() { return m_document; }
    DocumentServiceDouble &weather() { return m_weather; }
    MemberServiceDouble &member() { return m_member; }

private:
    QCA::Initializer m_cryptoInit;
    DocumentServiceDouble m_document;
    DocumentServiceDouble m_weather;
    MemberServiceDouble m_member;
};
