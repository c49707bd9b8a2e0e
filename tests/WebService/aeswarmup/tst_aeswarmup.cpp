// The cipher warm-up loads QCA's providers on its own thread while the program goes on: ciphers
// used meanwhile must work (they wait for the providers). The test process uses QCA for nothing
// else, so the first cipher meets the providers still loading.
#include "QMyAes.h"
#include "QMyAesWarmUp.h"

#include <QtCrypto>
#include <QtTest>

class tst_AesWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void ciphersWorkWhileWarmingUp();
};

void tst_AesWarmUp::ciphersWorkWhileWarmingUp()
{
    QCA::Initializer init;
    const QByteArray key = QByteArrayLiteral("0123456789abcdef0123456789ABCDEF");
    const QByteArray iv = QByteArrayLiteral("fedcba9876543210");
    const QByteArray plain = QStringLiteral("资料程序已经运行").toUtf8();
    QMyAesWarmUp warmUp;
    QMyAes aes;
    // At once, as the login window does: the first cipher meets the warm-up half way.
    for (int i = 0; i < 20; ++i) {
        const QByteArray sealed = aes.doAESEncrypt(plain, key, iv, 0);
        QCOMPARE(sealed.size(), 32);
        QCOMPARE(aes.doAESDecrypt(sealed, key, iv, 0), plain);
    }
}

QTEST_GUILESS_MAIN(tst_AesWarmUp)
#include "tst_aeswarmup.moc"
