/*
 * Passes TCP bytes unchanged between a local port and the target, and counts HTTP requests by
 * looking for the version text of a request line in what the client sends. Each accepted socket
 * gets an upstream socket of its own, and the readyRead of either side writes to the other.
 */
#include "CountingRelay.h"

#include <QTcpSocket>

bool CountingRelay::start(const QUrl &target)
{
    m_target = target;
    if (!m_server.listen(QHostAddress::LocalHost))
        return false;
    m_url = target;
    m_url.setHost(QStringLiteral("127.0.0.1"));
    m_url.setPort(m_server.serverPort());
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            // As a child of the client, the upstream socket goes with it in the deleteLater below.
            auto *upstream = new QTcpSocket(client);
            upstream->connectToHost(m_target.host(), quint16(m_target.port()));
            connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                const QByteArray bytes = client->readAll();
                // One request line per request, also on a connection kept open.
                m_requests += bytes.count(" HTTP/1.");
                upstream->write(bytes);
            });
            connect(
                upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}
