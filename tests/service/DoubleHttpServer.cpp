/*
 * Serves preset HTTP/1.x answers over loopback TCP and keeps a record of the requests. Bytes
 * arrive in onReadyRead, which gathers them per socket in m_buffers, cuts off complete requests,
 * passes each to dispatch and hands the result to respond. A socket's presence in m_buffers means
 * it is being read; taking it out is how a connection is held, delayed or closed. setHandler and
 * setFallback decide the answers, and serveArrived runs the same path for a caller that doesn't
 * wait for the event loop.
 */
#include "DoubleHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
    }
}

// Query pairs split raw at "&" and the first "="; only percent escapes are decoded.
QList<QPair<QString, QString>> queryPairs(const QByteArray &query)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray &part : query.split('&')) {
        // Splitting an empty query gives one empty part, and "a=1&&b=2" has one in the middle;
        // neither is a pair. "a=b=c" becomes a with "b=c", and "d" alone becomes d with an empty
        // value.
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return out;
}

} // namespace

QByteArray DoubleHttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool DoubleHttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first pair with this key wins, while queryValues returns all of them. A missing key and an
// empty value both look empty here; hasQueryKey tells them apart.
QString DoubleHttpRequest::queryValue(const QString &key) const
{
    for (const auto &p : queryPairs(query)) {
        if (p.first == key)
            return p.second;
    }
    return {};
}

QStringList DoubleHttpRequest::queryValues(const QString &key) const
{
    QStringList out;
    for (const auto &p : queryPairs(query)) {
        if (p.first == key)
            out.append(p.second);
    }
    return out;
}

QString DoubleHttpRequest::formValue(const QString &key) const
{
    for (const auto &p : queryPairs(body)) {
        if (p.first == key)
            return p.second;
    }
    return {};
}

bool DoubleHttpRequest::hasQueryKey(const QString &key) const
{
    for (const auto &p : queryPairs(query)) {
        if (p.first == key)
            return true;
    }
    return false;
}

DoubleHttpResponse DoubleHttpResponse::withBody(const QByteArray &body, int status)
{
    DoubleHttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

DoubleHttpResponse DoubleHttpResponse::silent()
{
    DoubleHttpResponse r;
    r.noAnswer = true;
    return r;
}

DoubleHttpServer::DoubleHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Set here so that dispatch has something to call for a path without a handler, even if
    // setFallback is never used.
    m_fallback = [](const DoubleHttpRequest &) { return DoubleHttpResponse::withBody(QByteArray(), 404); };
    connect(m_server, &QTcpServer::newConnection, this, &DoubleHttpServer::onNewConnection);
}

DoubleHttpServer::~DoubleHttpServer() = default;

bool DoubleHttpServer::listen(quint16 port)
{
    // Port 0 lets the system choose a free port, which port() and baseUrl() then report.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 DoubleHttpServer::port() const
{
    return m_server->serverPort();
}

QString DoubleHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

DoubleHttpResponse DoubleHttpServer::dispatch(const DoubleHttpRequest &request) const
{
    // Handlers are found by the exact decoded path, without the query: "/a%20b?x=1" looks up "/a
    // b".
    const QString decodedPath = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path));
    return m_handlers.value(decodedPath, m_fallback)(request);
}

void DoubleHttpServer::setHandler(const QString &path, DoubleHttpHandler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void DoubleHttpServer::setFallback(DoubleHttpHandler handler)
{
    m_fallback = std::move(handler);
}

void DoubleHttpServer::serveArrived()
{
    // Each round takes what the system has accepted; it stops when nothing more waits (or
    // nothing more can be taken, e.g. without a free descriptor).
    bool timedOut = false;
    for (int taken = -1; taken != m_buffers.size();) {
        taken = m_buffers.size();
        if (!m_server->waitForNewConnection(0, &timedOut) || timedOut)
            break;
    }
    // Reading a readable connection runs its readyRead (which answers) or, once the client
    // has gone, its disconnected handler.
    const QList<QTcpSocket *> sockets = m_buffers.keys();
    // A copy of the keys is walked because the handlers that run here change m_buffers. The
    // contains() test comes first, so a socket dropped in the meantime isn't touched.
    for (QTcpSocket *socket : sockets) {
        if (m_buffers.contains(socket) && socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(0);
    }
}

void DoubleHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_continued.remove(socket);
            socket->deleteLater();
        });
    }
}

void DoubleHttpServer::onReadyRead(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket))
        return; // held without an answer, or closing
    // This reference lasts only as long as the socket's entry, so each branch below that removes
    // the entry returns without using it again.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();

    // One read may hold several requests or part of one. The loop answers each complete request in
    // turn and leaves an incomplete one in the buffer, to be parsed again from its start on the
    // next read.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buffer.size() > kMaxHeaderBytes)
                respond(socket, DoubleHttpResponse::withBody(QByteArray(), 431), true);
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            respond(socket, DoubleHttpResponse::withBody(QByteArray(), 400), true);
            return;
        }
        DoubleHttpRequest request;
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (!request.header("Transfer-Encoding").isEmpty()) {
            respond(socket, DoubleHttpResponse::withBody(QByteArray(), 501), true);
            return;
        }
        bool ok = true;
        const QByteArray lengthText = request.header("Content-Length");
        const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        // The size is checked before int() narrows it. A length that isn't a number gives 400, one
        // above kMaxBodyBytes 413, and a missing header counts as 0.
        if (!ok || length < 0 || length > kMaxBodyBytes) {
            respond(socket, DoubleHttpResponse::withBody(QByteArray(), ok ? 413 : 400), true);
            return;
        }
        // The 4 is the length of the "\r\n\r\n" that ends the headers: with headerEnd 100 and a
        // body of 20 the request takes 124 bytes.
        const int total = headerEnd + 4 + int(length);
        if (buffer.size() < total) {
            // libcurl asks before sending a larger body; without the interim answer it waits.
            if (request.header("Expect").toLower() == "100-continue" && !m_continued.contains(socket)) {
                // The headers are parsed anew on each read until the body is complete, so this set
                // keeps the interim answer from being sent twice.
                m_continued.insert(socket);
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        m_continued.remove(socket);
        request.body = buffer.mid(headerEnd + 4, int(length));
        buffer.remove(0, total);

        const bool close = request.header("Connection").toLower() == "close"
            || (requestLine.at(2) == "HTTP/1.0" && request.header("Connection").toLower() != "keep-alive");
        // Recorded before dispatch, so a request that gets no answer is in the list as well.
        m_requests.append(request);
        const DoubleHttpResponse response = dispatch(request);
        emit requestHandled(request);
        if (response.noAnswer) {
            m_buffers.remove(socket); // the client waits for good; its time-out must end it
            return;
        }
        if (m_answerDelayMs > 0) {
            // The connection reads nothing more until its answer has gone out.
            const QByteArray rest = m_buffers.take(socket);
            // The client may leave during the delay and the socket be deleted, which the guard
            // shows as null.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(m_answerDelayMs, this, [this, guard, response, close, rest] {
                if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                    return;
                // The entry has to be back before onReadyRead, which ignores a socket without one.
                // That call is made by hand because readyRead for bytes that came during the delay
                // has already fired.
                m_buffers.insert(guard, rest);
                respond(guard, response, close);
                if (!close && response.dropAfter < 0)
                    onReadyRead(guard);
            });
            return;
        }
        respond(socket, response, close);
        if (close || response.dropAfter >= 0)
            return;
    }
}

void DoubleHttpServer::respond(QTcpSocket *socket, const DoubleHttpResponse &response, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    // The full body size is announced even when dropAfter cuts the body: with 100 bytes and
    // dropAfter 40 the client is promised 100, gets 40 and sees the connection end early. A
    // dropAfter of 0 sends the headers alone.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    if (response.dropAfter >= 0) {
        // A connection lost in the middle of the body.
        out += "\r\n" + response.body.left(response.dropAfter);
        socket->write(out);
        socket->flush();
        m_buffers.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    out += "\r\n" + response.body;
    socket->write(out);
    if (close) {
        // Removed first, so that later bytes from the client aren't read as another request.
        // disconnectFromHost() still sends what was written.
        m_buffers.remove(socket);
        socket->disconnectFromHost();
    }
}
