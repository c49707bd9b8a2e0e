// A relay in front of one service of the double that counts the requests passing through it, so
// a journey can tell whether the program asked the service again.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>

class CountingRelay : public QObject
{
public:
    // Listens on a free local port and forwards every connection to `target`'s host and port.
    bool start(const QUrl &target);
    // `target` with the relay's host and port in its place.
    QUrl url() const { return m_url; }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QUrl m_target;
    QUrl m_url;
    int m_requests = 0;
};
