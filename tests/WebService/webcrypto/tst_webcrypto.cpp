#include "DoubleCrypto.h"
#include "ProgramFolder.h"
#include "QMyAes.h"
#include "QMyRSA.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

namespace {

QLoggingCategory::CategoryFilter s_previousFilter = nullptr;

// The test environment turns debug output off; the helpers' failure texts are debug lines.
void enableDefaultDebug(QLoggingCategory *category)
{
    if (s_previousFilter)
        s_previousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0 || qstrncmp(category->categoryName(), "ydk.", 4) == 0)
        category->setEnabled(QtDebugMsg, true);
}

QByteArray key16()
{
    return QByteArrayLiteral("0123456789abcdef");
}
QByteArray key32()
{
    return QByteArrayLiteral("0123456789abcdef0123456789ABCDEF");
}
QByteArray iv16()
{
    return QByteArrayLiteral("fedcba9876543210");
}

} // namespace

class tst_WebCrypto : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aesRoundTrip_data();
    void aesRoundTrip();
    void aesModeSelection_data();
    void aesModeSelection();
    void aesBadInput_data();
    void aesBadInput();
    void aesOtherIvChangesFirstBlockOnly();
    void rsaKeyFile_data();
    void rsaKeyFile();
    void rsaEmptyPemKeepsKey();

private:
    QCA::Initializer m_init;
    QTemporaryDir m_dir;
};

void tst_WebCrypto::initTestCase()
{
    QVERIFY(QCA::isSupported("aes128-cbc-pkcs7"));
    QVERIFY(QCA::isSupported("aes256-cbc-pkcs7"));
    s_previousFilter = QLoggingCategory::installFilter(enableDefaultDebug);
    QVERIFY(m_dir.isValid());
}

void tst_WebCrypto::aesRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("cipherSize");
    QTest::newRow("aes128 empty") << 1 << QByteArray() << 16;
    QTest::newRow("aes256 empty") << 0 << QByteArray() << 16;
    QTest::newRow("aes128 13 bytes") << 1 << QByteArray("thirteen byte") << 16;
    QTest::newRow("aes128 one whole block") << 1 << QByteArray(16, 'x') << 32;
    QTest::newRow("aes256 Chinese text") << 0 << QStringLiteral("资料程序已经运行").toUtf8() << 32;
    QTest::newRow("aes256 1000 bytes") << 0 << QByteArray(1000, '\x7f') << 1008;
}

void tst_WebCrypto::aesRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, plain);
    QFETCH(int, cipherSize);
    const QByteArray key = mode == 0 ? key32() : key16();
    QMyAes aes;
    const QByteArray cipher = aes.doAESEncrypt(plain, key, iv16(), mode);
    QCOMPARE(cipher.size(), cipherSize);
    QCOMPARE(aes.doAESDecrypt(cipher, key, iv16(), mode), plain);
    // An independent implementation reads it the same way.
    bool ok = false;
    const QString name = mode == 0 ? QStringLiteral("aes256") : QStringLiteral("aes128");
    QCOMPARE(DoubleCrypto::aesDecrypt(name, key, iv16(), cipher, &ok), plain);
    QVERIFY(ok);
}

void tst_WebCrypto::aesModeSelection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("cipherName");
    QTest::newRow("0 is aes256") << 0 << "aes256";
    QTest::newRow("1 is aes128") << 1 << "aes128";
    QTest::newRow("2 is aes128") << 2 << "aes128";
    QTest::newRow("-1 is aes128") << -1 << "aes128";
}

void tst_WebCrypto::aesModeSelection()
{
    QFETCH(int, mode);
    QFETCH(QString, cipherName);
    const QByteArray key = cipherName == QLatin1String("aes256") ? key32() : key16();
    const QByteArray plain("mode selection");
    QMyAes aes;
    QCOMPARE(aes.doAESEncrypt(plain, key, iv16(), mode), DoubleCrypto::aesEncrypt(cipherName, key, iv16(), plain));
}

void tst_WebCrypto::aesBadInput_data()
{
    QTest::addColumn<bool>("encrypt");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");

    // One block of pure padding (sixteen 0x10); a vector whose last byte differs by one turns
    // the last plain byte into 0x11, which is no valid padding.
    QByteArray badIv = iv16();
    badIv[15] = char(badIv[15] ^ 0x01);
    const QByteArray padOnly = DoubleCrypto::aesEncrypt(QStringLiteral("aes128"), key16(), iv16(), QByteArray());
    QTest::newRow("bad padding") << false << padOnly << key16() << badIv << 1 << "Decryption failed !";
    QTest::newRow("not whole blocks") << false << QByteArray(15, 'a') << key16() << iv16() << 1
                                      << "Decryption failed !";
    QTest::newRow("aes256 with a 16-byte key")
        << true << QByteArray("x") << key16() << iv16() << 0 << "Encryption failed !";
    QTest::newRow("aes128 with a 32-byte key") << false << padOnly << key32() << iv16() << 1 << "Decryption failed !";
}

void tst_WebCrypto::aesBadInput()
{
    QFETCH(bool, encrypt);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(int, mode);
    QFETCH(QString, message);
    QMyAes aes;
    QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
    const QByteArray out = encrypt ? aes.doAESEncrypt(data, key, iv, mode) : aes.doAESDecrypt(data, key, iv, mode);
    QVERIFY(out.isEmpty());
}

void tst_WebCrypto::aesOtherIvChangesFirstBlockOnly()
{
    const QByteArray plain(48, 'p');
    QMyAes aes;
    const QByteArray cipher = aes.doAESEncrypt(plain, key16(), iv16(), 1);
    const QByteArray other = aes.doAESDecrypt(cipher, key16(), QByteArray(16, 'z'), 1);
    QCOMPARE(other.size(), plain.size());
    QVERIFY(other.left(16) != plain.left(16));
    QCOMPARE(other.mid(16), plain.mid(16));
}

void tst_WebCrypto::rsaKeyFile_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("no folder") << "none" << false;
    QTest::newRow("folder without file") << "folder" << false;
    QTest::newRow("text that is no key") << "garbage" << false;
    QTest::newRow("good key") << "good" << true;
}

void tst_WebCrypto::rsaKeyFile()
{
    QFETCH(QString, layout);
    QFETCH(bool, loaded);
    const QString program = m_dir.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(program));
    platform::setProgramFolderOverride(program);
    const QString keyFolder = program + QLatin1String("/public-key");
    const QString keyFile = keyFolder + QLatin1String("/rsa_public_key.pem");

    DoubleCrypto::RsaKeyPair pair;
    if (layout != QLatin1String("none"))
        QVERIFY(QDir().mkpath(keyFolder));
    if (layout == QLatin1String("garbage") || layout == QLatin1String("good")) {
        QVERIFY(pair.generate());
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(layout == QLatin1String("good") ? pair.publicKeyPem() : QByteArray("-----BEGIN NOTHING-----\n"));
    }

    QMyRSA rsa;
    QCOMPARE(rsa.loadPublicKeyFile(), loaded);
    const QByteArray envelopeKey(32, '\x21');
    const QByteArray cipher = rsa.encrypt(envelopeKey);
    if (loaded) {
        QCOMPARE(cipher.size(), 128);
        QByteArray plain;
        QVERIFY(pair.decrypt(cipher, &plain));
        QCOMPARE(plain, envelopeKey);
    } else {
        QVERIFY(cipher.isEmpty());
    }
    // Reading the key never creates anything.
    QCOMPARE(QFileInfo::exists(keyFolder), layout != QLatin1String("none"));
    QCOMPARE(QFileInfo::exists(keyFile), layout == QLatin1String("garbage") || layout == QLatin1String("good"));
    platform::setProgramFolderOverride(QString());
}

void tst_WebCrypto::rsaEmptyPemKeepsKey()
{
    DoubleCrypto::RsaKeyPair pair;
    QVERIFY(pair.generate());
    QMyRSA rsa;
    QVERIFY(rsa.setPublicKey(pair.publicKeyPem()));
    QVERIFY(!rsa.setPublicKey(QByteArray()));
    QByteArray plain;
    QVERIFY(pair.decrypt(rsa.encrypt("still the good key"), &plain));
    QCOMPARE(plain, QByteArray("still the good key"));
    // Text that is no key replaces it.
    QVERIFY(!rsa.setPublicKey("not a key"));
    QVERIFY(rsa.encrypt("x").isEmpty());
}

QTEST_GUILESS_MAIN(tst_WebCrypto)
#include "tst_webcrypto.moc"
