/*
 * Runs AES-CBC over a whole buffer in one pass, with encryption and decryption sharing one routine
 * that differs only in direction and log text. The mode picks the cipher, then support and key
 * length are checked before any data is touched. Each call builds its own cipher, so nothing
 * carries over between calls.
 */
#include "QMyAes.h"
#include "WebServiceLog.h"

#include <QDebug>
#include <QtCrypto>

namespace {

struct AesMode
{
    QString type;
    QString supportName;
    int keyLength;
};

AesMode aesMode(int mode)
{
    if (mode == 0)
        return {QStringLiteral("aes256"), QStringLiteral("aes256-cbc-pkcs7"), 32};
    return {QStringLiteral("aes128"), QStringLiteral("aes128-cbc-pkcs7"), 16};
}

QByteArray runCipher(
    const QByteArray &data, const QByteArray &key, const QByteArray &iv, int mode, QCA::Direction direction)
{
    const bool encode = direction == QCA::Encode;
    const AesMode m = aesMode(mode);
    // The support query takes the full name with chaining and padding, while the cipher below
    // takes the bare type and gets those two as arguments.
    if (!QCA::isSupported(m.supportName.toLatin1().constData())) {
        qCDebug(lcWebService).noquote() << (encode
                ? QStringLiteral("AES256 or AES128  CBC PKCS7 not supported - please check "
                                 "if qca-ossl plugininstalled correctly !")
                : QStringLiteral("AES256 or AES128 CBC PKCS7 not supported - please check if "
                                 "qca-ossl plugininstalled correctly !"));
        return {};
    }
    const QString failed = encode ? QStringLiteral("Encryption failed !") : QStringLiteral("Decryption failed !");
    // A key of the wrong size would make the provider pick another cipher or fail late.
    if (key.size() != m.keyLength) {
        qCDebug(lcWebService).noquote() << failed;
        return {};
    }
    QCA::Cipher cipher(
        m.type, QCA::Cipher::CBC, QCA::Cipher::PKCS7, direction, QCA::SymmetricKey(key), QCA::InitializationVector(iv));
    QCA::SecureArray out = cipher.update(QCA::MemoryRegion(data));
    // final() handles the last block: encrypting adds the padding, so 16 bytes in give 32 out, and
    // decrypting checks and strips it. The second ok() test covers both steps.
    if (cipher.ok())
        out += cipher.final();
    if (!cipher.ok()) {
        qCDebug(lcWebService).noquote() << failed;
        return {};
    }
    // Decrypting a block of nothing but padding also ends here with empty bytes, so an empty
    // result alone does not prove failure.
    return out.toByteArray();
}

} // namespace

QMyAes::QMyAes(QObject *parent)
    : QObject(parent)
{
}

QByteArray QMyAes::doAESEncrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv, int mode)
{
    return runCipher(data, key, iv, mode, QCA::Encode);
}

QByteArray QMyAes::doAESDecrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv, int mode)
{
    return runCipher(data, key, iv, mode, QCA::Decode);
}
