// Doubles for the updater's socket-level HTTP client, on 127.0.0.1 only, each serving every
// connection on a thread of its own (the client under test blocks, so no event loop is needed):
// a raw HTTP server that logs the exact request bytes and answers scripted bytes, and an HTTP
// CONNECT and a SOCKS5 proxy that log their handshake bytes and then tunnel to a local port.
#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackSocketServer
{
public:
    LoopbackSocketServer() = default;
    virtual ~LoopbackSocketServer();
    LoopbackSocketServer(const LoopbackSocketServer &) = delete;
    LoopbackSocketServer &operator=(const LoopbackSocketServer &) = delete;

    // Listens on 127.0.0.1, on an ephemeral port when `port` is 0.
    bool start(std::uint16_t port = 0);
    // Ends every connection and joins the threads; the destructor calls it.
    void stop();
    std::uint16_t port() const { return m_port; }
    // Connections accepted so far.
    int connectionCount() const { return m_connections; }

protected:
    virtual void serve(int socket) = 0;
    bool stopping() const { return m_stopping; }
    // Waits for exactly `length` bytes; false when the peer closed, nothing came for 10 s or the
    // double stops.
    bool readExactly(int socket, int length, QByteArray *bytes);
    // Reads through the first blank line (at most 64 KiB).
    bool readHeader(int socket, QByteArray *bytes);
    bool sendAll(int socket, const QByteArray &bytes);
    // Copies bytes both ways until either side closes.
    void tunnel(int client, int upstream);
    // A connection to 127.0.0.1:port; -1 on failure.
    static int connectLocal(std::uint16_t port);

    std::mutex m_mutex;
    std::condition_variable m_changed;

private:
    void acceptLoop();

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping {false};
    std::atomic<int> m_connections {0};
    std::thread m_acceptThread;
    std::vector<std::thread> m_handlers;
    std::vector<int> m_openSockets;
};

class RawHttpDouble : public LoopbackSocketServer
{
public:
    ~RawHttpDouble() override;
    // The reply, sent in these pieces with a pause between them; then the connection closes,
    // or stays open until the client closes it when `holdOpen` is set.
    void setReply(const QList<QByteArray> &pieces, int pauseMs = 0, bool holdOpen = false);
    // Each request exactly as it arrived (through its blank line).
    QList<QByteArray> requests();
    bool waitForRequests(int count, int timeoutMs = 10000);

protected:
    void serve(int socket) override;

private:
    QList<QByteArray> m_pieces;
    int m_pauseMs = 0;
    bool m_holdOpen = false;
    QList<QByteArray> m_requests;
};

class HttpConnectProxyDouble : public LoopbackSocketServer
{
public:
    ~HttpConnectProxyDouble() override;
    // The status line answered to CONNECT; anything but 200 ends the connection after it.
    void setStatusLine(const QByteArray &line);
    // Every CONNECT request as received.
    QList<QByteArray> handshakes();

protected:
    void serve(int socket) override;

private:
    QByteArray m_statusLine = "HTTP/1.1 200 Connection established";
    QList<QByteArray> m_handshakes;
};

class Socks5ProxyDouble : public LoopbackSocketServer
{
public:
    ~Socks5ProxyDouble() override;
    // With a user, only the user name and password method is accepted, with these values.
    void setCredentials(const QByteArray &user, const QByteArray &password);
    // The bytes each client sent before the tunnel opened.
    QList<QByteArray> handshakes();

protected:
    void serve(int socket) override;

private:
    QByteArray m_user;
    QByteArray m_password;
    QList<QByteArray> m_handshakes;
};
