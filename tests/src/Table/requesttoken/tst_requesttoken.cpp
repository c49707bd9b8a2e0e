#include "YDKRequestToken.h"
#include "YDKSharedConstants.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <QtTest>

class tst_RequestToken : public QObject
{
    Q_OBJECT
private slots:
    void tokenShape();
    void tokensDiffer();
    void macAddressSkipsLoopbackAndZeros();
    void ivIsStable();
};

void tst_RequestToken::tokenShape()
{
    const QString token = QString::fromUtf8(serviceCheckRoleToken());
    QVERIFY(token.startsWith(kServerAesKey + QLatin1Char('_')));
    const QStringList parts = token.mid(kServerAesKey.size() + 1).split(QLatin1Char('_'));
    QCOMPARE(parts.size(), 2); // exactly two "_" after the key text
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{6}$")).match(parts.at(0)).hasMatch(),
        qPrintable(parts.at(0)));
    QCOMPARE(parts.at(1), macAddress());
}

void tst_RequestToken::tokensDiffer()
{
    const QByteArray first = serviceCheckRoleToken();
    // The next token is made once the stamp's clock has moved on.
    const QString stamp = counterStamp();
    QTRY_VERIFY_WITH_TIMEOUT(counterStamp() != stamp, 10000);
    const QByteArray second = serviceCheckRoleToken();
    QVERIFY(first != second);
    QVERIFY(counterStamp().toDouble() > 0);
}

void tst_RequestToken::macAddressSkipsLoopbackAndZeros()
{
    const QString address = macAddress();
    QString expected;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const QString hw = iface.hardwareAddress();
        if (iface.flags() & QNetworkInterface::IsLoopBack || hw.isEmpty()
            || QString(hw).remove(QLatin1Char(':')).remove(QLatin1Char('0')).isEmpty()) {
            continue;
        }
        expected = hw;
        break;
    }
    QCOMPARE(address, expected);
    QVERIFY(address != QLatin1String("00:00:00:00:00:00"));
    if (!address.isEmpty())
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2})+$")).match(address).hasMatch());
}

void tst_RequestToken::ivIsStable()
{
    const QByteArray iv = serverAesIv();
    QCOMPARE(iv.size(), 16);
    QCOMPARE(iv, serverAesIv());
    QCOMPARE(iv.count(iv.at(0)), 16); // one byte value repeated
}

QTEST_GUILESS_MAIN(tst_RequestToken)
#include "tst_requesttoken.moc"
