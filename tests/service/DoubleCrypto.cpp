/*
 * Runs AES-CBC and RSA through QCA and supplies the fixed keys and vectors that go with them. Both
 * AES directions share one routine, which documentReply feeds with the document key and vector
 * before the result is put into Base64. An RsaKeyPair must be generated before its other methods
 * are of use. QCA has to be initialised before the cipher and key calls.
 */
#include "DoubleCrypto.h"

namespace DoubleCrypto {

QByteArray documentKey()
{
    return QByteArrayLiteral("mavrotinqesk8352");
}

QByteArray documentIv()
{
    return QByteArray(16, char(0x5a));
}

QByteArray envelopeIv()
{
    QByteArray iv(16, Qt::Uninitialized);
    // Stepping by 7 modulo 26 keeps each byte within 0x31 to 0x4A; byte 4, for example, is 0x31 +
    // 28 % 26 = 0x33.
    for (int i = 0; i < 16; ++i)
        iv[i] = char(0x31 + (i * 7) % 26);
    return iv;
}

QByteArray basicAuthorization()
{
    return "Basic " + QByteArrayLiteral("KVEP:7b1d94c28f06a35e9d4b72c01f8e6a3d").toBase64();
}

static QByteArray runAes(const QString &cipherName, QCA::Direction direction, const QByteArray &key,
    const QByteArray &iv, const QByteArray &data, bool *ok)
{
    const int keyLength = cipherName == QLatin1String("aes256") ? 32 : 16;
    bool done = false;
    QByteArray out;
    // A wrong key or vector length ends with *ok false and an empty result. cipher.ok() after
    // process() reports a failure such as bad padding on decryption.
    if (key.size() == keyLength && iv.size() == 16) {
        QCA::Cipher cipher(cipherName, QCA::Cipher::CBC, QCA::Cipher::PKCS7, direction, QCA::SymmetricKey(key),
            QCA::InitializationVector(iv));
        QCA::SecureArray result = cipher.process(QCA::MemoryRegion(data));
        done = cipher.ok();
        if (done)
            out = result.toByteArray();
    }
    if (ok)
        *ok = done;
    return out;
}

QByteArray aesEncrypt(
    const QString &cipher, const QByteArray &key, const QByteArray &iv, const QByteArray &data, bool *ok)
{
    return runAes(cipher, QCA::Encode, key, iv, data, ok);
}

QByteArray aesDecrypt(
    const QString &cipher, const QByteArray &key, const QByteArray &iv, const QByteArray &data, bool *ok)
{
    return runAes(cipher, QCA::Decode, key, iv, data, ok);
}

QByteArray documentReply(const QByteArray &json)
{
    return aesEncrypt(QStringLiteral("aes128"), documentKey(), documentIv(), json).toBase64();
}

bool RsaKeyPair::generate(int bits)
{
    QCA::KeyGenerator generator;
    m_private = generator.createRSA(bits);
    return !m_private.isNull();
}

QByteArray RsaKeyPair::publicKeyPem() const
{
    return m_private.toPublicKey().toPEM().toUtf8();
}

bool RsaKeyPair::decrypt(const QByteArray &cipher, QByteArray *plain) const
{
    if (m_private.isNull() || cipher.isEmpty())
        return false;
    // Copied because QCA's decrypt() isn't const, while this method is.
    QCA::PrivateKey key = m_private;
    QCA::SecureArray out;
    if (!key.decrypt(QCA::SecureArray(cipher), &out, QCA::EME_PKCS1v15))
        return false;
    *plain = out.toByteArray();
    return true;
}

QByteArray RsaKeyPair::encryptForTest(const QByteArray &plain) const
{
    QCA::PublicKey key = m_private.toPublicKey();
    // The padding takes 11 bytes, so a 1024-bit key holds at most 128 - 11 = 117 bytes of plain.
    return key.encrypt(QCA::SecureArray(plain), QCA::EME_PKCS1v15).toByteArray();
}

} // namespace DoubleCrypto
