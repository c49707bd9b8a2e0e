/*
 * Turns a password into a storable text and back, with the key kept in a separate file. A sealed
 * text is the marker followed by the Base64 of the IV and the cipher, and the cipher covers kCheck
 * plus the UTF-8 password. Sealing creates a key when none can be read; opening only reads one, so
 * a text depends on the key file it was sealed with.
 */
#include "YDKSavedPassword.h"

#include "QMyAes.h"
#include "YDKLoginLog.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtCrypto>

namespace {

const QString kMarker = QStringLiteral("ydkaes1:");
// Leads the plain bytes, so a key that does not fit is told from one that does even when the
// padding happens to check out.
const QByteArray kCheck = QByteArrayLiteral("YDK1");
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kAes256Mode = 0;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator->bounded(256));
    return bytes;
}

// A file of any size other than 32 bytes counts as no key, just like one that cannot be opened.
QByteArray readKey(const QString &keyFile)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = file.readAll();
    return key.size() == kKeySize ? key : QByteArray();
}

QByteArray makeKey(const QString &keyFile)
{
    const QByteArray key = randomBytes(kKeySize);
    // QSaveFile replaces the target only in commit, so a failed write leaves an existing file as
    // it was. Write errors also surface there.
    QSaveFile file(keyFile);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcLogin) << "cannot create the password key" << keyFile << file.errorString();
        return {};
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key);
    if (!file.commit()) {
        qCWarning(lcLogin) << "cannot write the password key" << keyFile << file.errorString();
        return {};
    }
    QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace

bool YDKSavedPassword::isSealed(const QString &stored)
{
    return stored.startsWith(kMarker);
}

QString YDKSavedPassword::seal(const QString &password, const QString &keyFile)
{
    if (password.isEmpty())
        return {};
    QCA::Initializer cryptoInit;
    QByteArray key = readKey(keyFile);
    // Replacing an unusable key means that texts sealed under an earlier one no longer open.
    if (key.isEmpty())
        key = makeKey(keyFile);
    if (key.isEmpty())
        return {};
    // A new IV for each call makes the same password give different texts, so stored texts cannot
    // be compared for equality.
    const QByteArray iv = randomBytes(kIvSize);
    QMyAes aes;
    const QByteArray cipher = aes.doAESEncrypt(kCheck + password.toUtf8(), key, iv, kAes256Mode);
    if (cipher.isEmpty())
        return {};
    return kMarker + QString::fromLatin1(QByteArray(iv + cipher).toBase64());
}

QString YDKSavedPassword::open(const QString &stored, const QString &keyFile)
{
    if (!isSealed(stored))
        return stored;
    const QByteArray key = readKey(keyFile);
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1());
    // 16 bytes or fewer hold at most the IV and nothing to decrypt.
    if (key.isEmpty() || raw.size() <= kIvSize)
        return {};
    QCA::Initializer cryptoInit;
    QMyAes aes;
    const QByteArray plain = aes.doAESDecrypt(raw.mid(kIvSize), key, raw.left(kIvSize), kAes256Mode);
    if (!plain.startsWith(kCheck))
        return {};
    return QString::fromUtf8(plain.mid(kCheck.size()));
}
