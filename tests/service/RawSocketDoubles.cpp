/*
 * Runs small blocking TCP servers: one thread polls the listening socket, and each accepted
 * connection gets a thread that runs the subclass's serve() and then closes the socket. The raw
 * HTTP double sends scripted pieces, while the two proxies parse a handshake, connect to a local
 * port and pass both sockets to tunnel(). m_mutex guards the socket list, scripts and logs;
 * serve() copies its settings under the lock and does its socket I/O without it. Waits for input
 * go in short poll steps that look at m_stopping, so that stop() can join the threads.
 */
#include "RawSocketDoubles.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 10000; // only a hang: a client sends its request at once

bool isLocalHost(const QByteArray &host)
{
    return host == "127.0.0.1" || host == "localhost";
}
} // namespace

LoopbackSocketServer::~LoopbackSocketServer()
{
    // The derived part is already destroyed here, so a subclass must call stop() in its own
    // destructor while serve() can still run. This call then returns at once.
    stop();
}

// Serves one start and stop cycle per object: m_stopping is not set back, so an accept loop
// started after stop() would end immediately. On failure an opened listener stays in m_listener
// until stop() closes it.
bool LoopbackSocketServer::start(std::uint16_t port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (port != 0) {
        // A fixed port must be reusable at once after the previous run ended.
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    // getsockname() overwrites the address with the bound one, which is how m_port gets the real
    // number when port 0 let the system choose.
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void LoopbackSocketServer::stop()
{
    // A second call, such as the destructor's after an explicit stop(), does nothing.
    if (m_stopping.exchange(true))
        return;
    // Joined first: after this no connection is added, so m_handlers can be walked below without
    // the lock.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        // shutdown() wakes a handler blocked in recv() or send() but leaves the descriptor open;
        // the handler closes it itself.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int socket : m_openSockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    // The lock must be released by now, because each handler takes m_mutex to remove its socket
    // before it ends.
    for (std::thread &handler : m_handlers)
        handler.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void LoopbackSocketServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd wait = {m_listener, POLLIN, 0};
        // The 20 ms limit bounds how long stop() waits for this thread.
        if (::poll(&wait, 1, 20) != 1)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        ++m_connections;
        // Handlers that finish meanwhile change m_openSockets too. Their thread objects stay in
        // m_handlers until stop() joins them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openSockets.push_back(socket);
        m_handlers.emplace_back([this, socket] {
            serve(socket);
            // Removing and closing under one lock keeps stop() from shutting down a descriptor
            // number the system has already given to another socket.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_openSockets.erase(std::find(m_openSockets.begin(), m_openSockets.end(), socket));
            ::close(socket);
        });
    }
}

// On failure `bytes` keeps what did arrive, which the SOCKS log relies on. A length of 0 succeeds
// without waiting.
bool LoopbackSocketServer::readExactly(int socket, int length, QByteArray *bytes)
{
    bytes->clear();
    char buffer[4096];
    while (bytes->size() < length) {
        // In steps, so that a stop is not kept waiting; a peer silent that long is gone.
        pollfd wait = {socket, POLLIN, 0};
        // Started anew for each piece received, so it limits silence and not the total time: a
        // peer sending one byte every 9 seconds is not cut off.
        const QDeadlineTimer silence(kWaitMs);
        int ready = 0;
        while (ready == 0 && !m_stopping && !silence.hasExpired())
            ready = ::poll(&wait, 1, 50);
        if (ready != 1 || m_stopping)
            return false;
        // Never asks for more than is missing, so later bytes stay in the socket for the next
        // reader. For a length of 5000 the first call takes at most 4096 bytes, leaving 904 or
        // more.
        const ssize_t n = ::recv(socket, buffer, std::min<int>(length - bytes->size(), int(sizeof buffer)), 0);
        if (n <= 0)
            return false;
        bytes->append(buffer, int(n));
    }
    return true;
}

bool LoopbackSocketServer::readHeader(int socket, QByteArray *bytes)
{
    bytes->clear();
    QByteArray byte;
    // Reads byte by byte so that nothing after the blank line is consumed; in a proxy those bytes
    // belong to the tunnel.
    while (!bytes->endsWith("\r\n\r\n")) {
        if (bytes->size() > 64 * 1024 || !readExactly(socket, 1, &byte))
            return false;
        bytes->append(byte);
    }
    return true;
}

bool LoopbackSocketServer::sendAll(int socket, const QByteArray &bytes)
{
    int sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error result instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(socket, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += int(n);
    }
    return true;
}

void LoopbackSocketServer::tunnel(int client, int upstream)
{
    char buffer[16384];
    while (!m_stopping) {
        pollfd wait[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        const int ready = ::poll(wait, 2, 50);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        bool closed = false;
        for (int i = 0; i < 2 && !closed; ++i) {
            // Hang-ups and errors also go on to recv(), which first delivers remaining data and
            // then reports the end.
            if (!(wait[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(wait[i].fd, buffer, sizeof buffer, 0);
            // wait[1 - i] is the other side. fromRawData() does not copy, which works because
            // sendAll() is done before the buffer is filled again.
            if (n <= 0 || !sendAll(wait[1 - i].fd, QByteArray::fromRawData(buffer, int(n))))
                closed = true;
        }
        if (closed)
            break;
    }
}

// The caller owns the returned descriptor and must close it.
int LoopbackSocketServer::connectLocal(std::uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

RawHttpDouble::~RawHttpDouble()
{
    stop();
}

// A connection copies the reply once its header has been read, so a change affects only requests
// that complete later.
void RawHttpDouble::setReply(const QList<QByteArray> &pieces, int pauseMs, bool holdOpen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pieces = pieces;
    m_pauseMs = pauseMs;
    m_holdOpen = holdOpen;
}

QList<QByteArray> RawHttpDouble::requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// `count` is the total since the start, not the number of new requests, so it returns at once when
// enough are logged already.
bool RawHttpDouble::waitForRequests(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void RawHttpDouble::serve(int socket)
{
    QByteArray request;
    const bool complete = readHeader(socket, &request);
    QList<QByteArray> pieces;
    int pauseMs;
    bool holdOpen;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A header cut short is logged too, but a connection that sent nothing is not.
        if (!request.isEmpty())
            m_requests.append(request);
        pieces = m_pieces;
        pauseMs = m_pauseMs;
        holdOpen = m_holdOpen;
    }
    m_changed.notify_all();
    if (!complete)
        return;
    for (int i = 0; i < pieces.size(); ++i) {
        // The pause falls only between pieces: three pieces with 100 ms take about 200 ms.
        if (i > 0 && pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (!sendAll(socket, pieces.at(i)))
            return;
    }
    if (!holdOpen)
        return;
    // Until the client closes (or the double stops).
    char byte;
    while (!stopping()) {
        pollfd wait = {socket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, 50); // a step: nothing yet only loops again
        // Further bytes from the client are read and dropped; 0 or an error means it has gone.
        if (ready == 1 && ::recv(socket, &byte, 1, 0) <= 0)
            return;
    }
}

HttpConnectProxyDouble::~HttpConnectProxyDouble()
{
    stop();
}

void HttpConnectProxyDouble::setStatusLine(const QByteArray &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusLine = line;
}

QList<QByteArray> HttpConnectProxyDouble::handshakes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handshakes;
}

void HttpConnectProxyDouble::serve(int socket)
{
    QByteArray request;
    const bool complete = readHeader(socket, &request);
    QByteArray status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before any check, so refused and incomplete requests appear as well, even as an
        // empty entry.
        m_handshakes.append(request);
        status = m_statusLine;
    }
    if (!complete)
        return;
    // "CONNECT host:port HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const int colon = words.value(1).lastIndexOf(':');
    const QByteArray host = words.value(1).left(colon);
    const std::uint16_t port = std::uint16_t(words.value(1).mid(colon + 1).toUInt());
    if (words.value(0) != "CONNECT" || colon < 0 || !isLocalHost(host)) {
        sendAll(socket, "HTTP/1.1 400 Bad Request\r\n\r\n");
        return;
    }
    if (!status.startsWith("HTTP/1.1 200")) {
        sendAll(socket, status + "\r\n\r\n");
        return;
    }
    // Connects before answering, so the client sees the 200 line only when there is something to
    // tunnel to.
    const int upstream = connectLocal(port);
    if (upstream < 0) {
        sendAll(socket, "HTTP/1.1 502 Bad Gateway\r\n\r\n");
        return;
    }
    if (sendAll(socket, status + "\r\n\r\n"))
        tunnel(socket, upstream);
    ::close(upstream);
}

Socks5ProxyDouble::~Socks5ProxyDouble()
{
    stop();
}

void Socks5ProxyDouble::setCredentials(const QByteArray &user, const QByteArray &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_user = user;
    m_password = password;
}

QList<QByteArray> Socks5ProxyDouble::handshakes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handshakes;
}

void Socks5ProxyDouble::serve(int socket)
{
    QByteArray user, password;
    int index;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        user = m_user;
        password = m_password;
        // Reserves this connection's log entry, so that handshakes running in parallel do not mix
        // their bytes.
        index = m_handshakes.size();
        m_handshakes.append(QByteArray());
    }
    QByteArray received;
    // Logs after each step, failed ones included, so a broken handshake still shows what arrived.
    auto read = [&](int length, QByteArray *bytes) {
        const bool ok = readExactly(socket, length, bytes);
        received += *bytes;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handshakes[index] = received;
        return ok;
    };
    QByteArray bytes;
    if (!read(2, &bytes) || bytes.at(0) != 5)
        return;
    QByteArray methods;
    // The second greeting byte counts the methods offered. quint8 matters where char is signed:
    // 200 would otherwise become -56.
    if (!read(quint8(bytes.at(1)), &methods))
        return;
    // In SOCKS5, method 0 is no authentication and 2 is user name and password; the answer 0xff
    // means none is acceptable.
    const char wanted = user.isEmpty() ? 0 : 2;
    if (!methods.contains(wanted)) {
        sendAll(socket, QByteArray("\x05\xff", 2));
        return;
    }
    if (!sendAll(socket, QByteArray("\x05", 1) + wanted))
        return;
    if (wanted == 2) {
        QByteArray version, length, name, secret;
        // The first two bytes are the version (1) and the name's length, so the name "abc" with
        // the password "xy" arrives as 1, 3, "abc", 2, "xy".
        if (!read(2, &version) || version.at(0) != 1 || !read(quint8(version.at(1)), &name) || !read(1, &length)
            || !read(quint8(length.at(0)), &secret))
            return;
        const bool accepted = name == user && secret == password;
        sendAll(socket, QByteArray("\x01", 1) + (accepted ? '\x00' : '\x01'));
        if (!accepted)
            return;
    }
    QByteArray head, address, port;
    // Version, command, a reserved byte and the address type; only command 1 (CONNECT) is served.
    if (!read(4, &head) || head.at(0) != 5 || head.at(1) != 1)
        return;
    QByteArray host;
    if (head.at(3) == 1) {
        if (!read(4, &address))
            return;
        host = QByteArray::number(quint8(address[0])) + '.' + QByteArray::number(quint8(address[1])) + '.'
            + QByteArray::number(quint8(address[2])) + '.' + QByteArray::number(quint8(address[3]));
    } else if (head.at(3) == 3) {
        // Type 3 is a host name preceded by its length byte. Other types, such as IPv6, end the
        // connection without a reply.
        QByteArray length;
        if (!read(1, &length) || !read(quint8(length.at(0)), &host))
            return;
    } else {
        return;
    }
    if (!read(2, &port))
        return;
    // The port comes high byte first: 0x1f 0x90 is 31 * 256 + 144 = 8080.
    const int upstream = isLocalHost(host) ? connectLocal(std::uint16_t(quint8(port[0]) << 8 | quint8(port[1]))) : -1;
    if (upstream < 0) {
        // The explicit length is needed because the reply contains zero bytes, at which a plain
        // literal would end.
        sendAll(socket, QByteArray("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        return;
    }
    if (sendAll(socket, QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10)))
        tunnel(socket, upstream);
    ::close(upstream);
}
