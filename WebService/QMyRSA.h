// The member service's RSA public key, read from "public-key/rsa_public_key.pem" in the program
// folder when the object is built, and PKCS#1 v1.5 encryption with it (the envelope key).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QtCrypto>

class QMyRSA : public QObject
{
    Q_OBJECT
public:
    explicit QMyRSA(QObject *parent = nullptr);
    ~QMyRSA() override;

    // Reads the key file (read-only: a missing file stays missing) and passes its bytes to
    // setPublicKey(); returns that result.
    bool loadPublicKeyFile();
    // Empty bytes keep the key held so far and give false; other bytes replace the key with
    // their PEM parse (a null key when it is no public key). True when the key is RSA.
    bool setPublicKey(const QByteArray &pem);
    // The ciphertext (one modulus long); empty when no RSA key is held.
    QByteArray encrypt(const QByteArray &data);

    static QString publicKeyFilePath();

private:
    QCA::PublicKey m_key;
};
