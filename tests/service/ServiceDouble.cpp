/*
 * Brings up three services one after another and makes the member service's key pair, then passes
 * key writing and request serving on to them.
 */
#include "ServiceDouble.h"

ServiceDouble::ServiceDouble() = default;

bool ServiceDouble::start(quint16 documentPort, quint16 weatherPort, quint16 memberPort)
{
    // Stops at the first failure, so no key is made unless all three ports listen.
    return m_document.listen(documentPort) && m_weather.listen(weatherPort) && m_member.listen(memberPort)
        && m_member.generateKey();
}

bool ServiceDouble::writePublicKey(const QString &programFolder) const
{
    return m_member.writePublicKey(programFolder + QLatin1String("/public-key/rsa_public_key.pem"));
}

void ServiceDouble::serveArrived()
{
    for (DoubleHttpServer *http : {&m_document.http(), &m_weather.http(), &m_member.http()})
        http->serveArrived();
}
