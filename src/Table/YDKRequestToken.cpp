#include "YDKRequestToken.h"

#include "YDKSharedConstants.h"

#include <QNetworkInterface>

#include <chrono>

QByteArray serviceCheckRoleToken()
{
    return (kServerAesKey + QLatin1Char('_') + counterStamp() + QLatin1Char('_') + macAddress()).toUtf8();
}

QString counterStamp()
{
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    const double micros = std::chrono::duration<double, std::micro>(sinceOrigin).count();
    return QString::number(micros, 'f', 6);
}

QString macAddress()
{
    // The loopback has an all-zero address on Linux; the token must name a real adapter.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = iface.hardwareAddress();
        QString digits = address;
        digits.remove(QLatin1Char(':'));
        if (digits.isEmpty() || digits.count(QLatin1Char('0')) == digits.size())
            continue;
        return address;
    }
    return {};
}

QByteArray serverAesIv()
{
    QByteArray iv;
    for (int i = 0; i < 16; ++i)
        iv.append(char(0x5a));
    return iv;
}
