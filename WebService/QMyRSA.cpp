/*
 * Loads a public key at construction and encrypts small blocks with it; a failed load still leaves
 * a usable object whose encrypt() answers empty bytes.
 */
#include "QMyRSA.h"

#include "ProgramFolder.h"

#include <QFile>

QMyRSA::QMyRSA(QObject *parent)
    : QObject(parent)
{
    loadPublicKeyFile();
}

QMyRSA::~QMyRSA() = default;

QString QMyRSA::publicKeyFilePath()
{
    return platform::programFolder() + QLatin1String("/public-key/rsa_public_key.pem");
}

bool QMyRSA::loadPublicKeyFile()
{
    QByteArray bytes;
    QFile file(publicKeyFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        file.close();
    }
    return setPublicKey(bytes);
}

bool QMyRSA::setPublicKey(const QByteArray &pem)
{
    if (pem.isEmpty())
        return false;
    // The key is replaced before it is judged, so a non-RSA key stays held and encrypt() has to
    // test the type again.
    m_key = QCA::PublicKey::fromPEM(QString::fromUtf8(pem));
    return !m_key.isNull() && m_key.isRSA();
}

QByteArray QMyRSA::encrypt(const QByteArray &data)
{
    if (m_key.isNull() || !m_key.isRSA() || !m_key.canEncrypt())
        return {};
    return m_key.encrypt(QCA::SecureArray(data), QCA::EME_PKCS1v15).toByteArray();
}
