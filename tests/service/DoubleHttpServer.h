// A small HTTP/1.1 server on 127.0.0.1 for the service doubles: bodies by Content-Length,
// keep-alive unless the client asks to close, one handler per path, a log of every request
// as it arrived. Runs on the thread that owns it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;

struct DoubleHttpRequest
{
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    QByteArray path; // before "?", still percent-encoded
    QByteArray query; // after "?", raw
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // A query value percent-decoded as UTF-8; "+" stays "+".
    QString queryValue(const QString &key) const;
    // Every value of a key that occurs more than once, in query order.
    QStringList queryValues(const QString &key) const;
    bool hasQueryKey(const QString &key) const;
    // A value of a form-encoded body, read like a query value.
    QString formValue(const QString &key) const;
};

struct DoubleHttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    bool noAnswer = false; // keep the connection open and never answer
    int dropAfter = -1; // >= 0: announce the whole body, send this many bytes, then close

    static DoubleHttpResponse withBody(const QByteArray &body, int status = 200);
    static DoubleHttpResponse silent();
};

using DoubleHttpHandler = std::function<DoubleHttpResponse(const DoubleHttpRequest &)>;

class DoubleHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit DoubleHttpServer(QObject *parent = nullptr);
    ~DoubleHttpServer() override;

    // Listens on 127.0.0.1; port 0 takes an ephemeral one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Requests whose decoded path equals the path go to the handler; others to the fallback,
    // which answers 404 unless replaced.
    void setHandler(const QString &path, DoubleHttpHandler handler);
    void setFallback(DoubleHttpHandler handler);

    // Answers a request as if it had arrived, without logging it or signalling requestHandled
    // (the standalone double replays its stored changes through here).
    DoubleHttpResponse dispatch(const DoubleHttpRequest &request) const;

    // A slow service: every answer goes out this long after its request (0: at once).
    void setAnswerDelay(int milliseconds) { m_answerDelayMs = milliseconds; }

    // Answers at once, without the event loop, every request that has arrived whole and not
    // been read yet, on connections taken or still waiting to be taken. Between tests: a request
    // an earlier test's program sent (an upload its close gave up on) is answered from that
    // test's state, never later from the next test's.
    void serveArrived();

    const QList<DoubleHttpRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    static constexpr int kMaxHeaderBytes = 64 * 1024;
    static constexpr int kMaxBodyBytes = 64 * 1024 * 1024;

signals:
    void requestHandled(const DoubleHttpRequest &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const DoubleHttpResponse &response, bool close);

    QTcpServer *m_server;
    QHash<QString, DoubleHttpHandler> m_handlers;
    DoubleHttpHandler m_fallback;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_continued; // sockets told "100 Continue" for the request in progress
    QList<DoubleHttpRequest> m_requests;
    int m_answerDelayMs = 0;
};
