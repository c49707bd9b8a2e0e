// AES in CBC mode with PKCS#7 padding for the service clients: mode 0 is AES-256 (the member
// envelope), every other mode AES-128 (the document-service token and replies). Callers pass
// every key and vector; QCA must be initialised (QCA::Initializer) while it is used.
#pragma once

#include <QByteArray>
#include <QObject>

class QMyAes : public QObject
{
    Q_OBJECT
public:
    explicit QMyAes(QObject *parent = nullptr);

    // Returns the ciphertext, or empty bytes when the cipher is missing, the key does not fit
    // the mode or the cipher fails (each logged).
    QByteArray doAESEncrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv, int mode);
    // Returns the plain bytes, or empty bytes on a missing cipher, a wrong key length, a
    // ciphertext that is not whole blocks or a padding that does not check out.
    QByteArray doAESDecrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv, int mode);
};
