// The service double's own cryptography, straight on QCA, so that it checks the client's
// helpers instead of sharing them. Holds what the real services know: the document service's
// key and vector, the member envelope's vector, the Basic account and the RSA private key.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtCrypto>

namespace DoubleCrypto {

QByteArray documentKey(); // 16 bytes
QByteArray documentIv(); // 16 bytes
QByteArray envelopeIv(); // 16 bytes
QByteArray basicAuthorization(); // the full "Basic ..." header value the service accepts

// AES-CBC-PKCS7: cipher "aes128" or "aes256". Sets *ok; the output is empty when not ok.
QByteArray aesEncrypt(
    const QString &cipher, const QByteArray &key, const QByteArray &iv, const QByteArray &data, bool *ok = nullptr);
QByteArray aesDecrypt(
    const QString &cipher, const QByteArray &key, const QByteArray &iv, const QByteArray &data, bool *ok = nullptr);

// Base64 of a body enciphered with AES-128 under the document service's key and vector.
QByteArray documentReply(const QByteArray &json);

class RsaKeyPair
{
public:
    // A fresh pair; 1024 bits keeps a test run quick.
    bool generate(int bits = 1024);
    bool isValid() const { return !m_private.isNull(); }
    QByteArray publicKeyPem() const;
    // PKCS#1 v1.5 decryption; false for a ciphertext the key does not open.
    bool decrypt(const QByteArray &cipher, QByteArray *plain) const;
    // For tests of the double itself: what a client with the public key would send.
    QByteArray encryptForTest(const QByteArray &plain) const;

private:
    QCA::PrivateKey m_private;
};

} // namespace DoubleCrypto
