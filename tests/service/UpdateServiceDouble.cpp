/*
 * Answers each HTTP request from replies a test sets beforehand, looked up by path. serve() reads
 * the header, logs the request and picks the reply: the reachability status for the base address,
 * the stored entry for another path and, where that leaves a 404, the test's own function for a
 * service-form path. The setters, the log and the lookup share m_mutex, so replies can be changed
 * while requests are served. description() builds XML that a test can hand to the setters as a
 * body.
 */
#include "UpdateServiceDouble.h"

#include <QUrlQuery>

namespace {
// The text is HTML-escaped before it is encoded, so "a&b" goes out as "a&amp;b" and cannot break
// the XML around it. The name is written as given.
QByteArray element(const char *name, const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    return QByteArray("<") + name + '>' + text.toHtmlEscaped().toUtf8() + "</" + name + '>';
}

// HTTP clients go by the number, so other statuses share one filler phrase.
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    default: return "Status";
    }
}
} // namespace

UpdateServiceDouble::~UpdateServiceDouble()
{
    // Stops here because serve() uses m_replies and m_requests, which are already destroyed when
    // the base class destructor runs.
    stop();
}

bool UpdateServiceDouble::startAll(std::uint16_t port)
{
    // The package double comes up first, so its address can be given out as soon as this server
    // answers; if it fails, this server is not started.
    return m_packages.start() && start(port);
}

QByteArray UpdateServiceDouble::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(port()) + "/autoUpdate";
}

QByteArray UpdateServiceDouble::packageUri() const
{
    return m_packages.url("/packages/");
}

void UpdateServiceDouble::setReachability(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reachability = status;
}

void UpdateServiceDouble::setServiceDescription(
    int areaId, const QString &version, const QByteArray &body, bool utf8, int status)
{
    QString dashed = version;
    dashed.replace(QLatin1Char('.'), QLatin1Char('-'));
    const QByteArray path = "/autoUpdate/" + QByteArray::number(areaId) + '/' + dashed.toUtf8();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.insert(path, Reply {status, utf8 ? "text/xml; charset=utf-8" : "text/xml", body});
}

void UpdateServiceDouble::setPlainDescription(const QString &version, const QByteArray &body, bool utf8, int status)
{
    const QByteArray path = "/autoUpdate/" + version.toUtf8() + "/config.xml";
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.insert(path, Reply {status, utf8 ? "text/xml; charset=utf-8" : "text/xml", body});
}

// serve() calls the function with m_mutex held, so it must not call the setters or requests() of
// this double: the mutex is not recursive and would block for good.
void UpdateServiceDouble::setServiceAnswer(std::function<QByteArray(int, const QString &)> answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serviceAnswer = std::move(answer);
}

QByteArray UpdateServiceDouble::description(const UpdateDescription &content) const
{
    const QString uri = content.uri.isEmpty() ? QString::fromUtf8(packageUri()) : content.uri;
    const QByteArray root = content.rootName.toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n" + element("DownloadType", "pack") + '\n'
        + element("CompareStrategy", "normal") + '\n' + element("ProductVersion", content.productVersion) + '\n'
        + element("ProductMainFile", content.productMainFile) + '\n' + element("URI", uri) + '\n'
        + element("DownloadPath", content.downloadPath) + "\n<PackFile type=\"client\">"
        + element("Version", content.packVersion) + element("WebName", content.webName)
        + element("LocalName", content.localName) + element("filemd5", content.fileMd5)
        + element("zipmd5", content.zipMd5) + "</PackFile>\n</" + root + ">\n";
}

QList<UpdateRequest> UpdateServiceDouble::requests()
{
    // Hands out a copy taken under the lock, so the caller can walk through it while more requests
    // are logged.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void UpdateServiceDouble::serve(int socket)
{
    QByteArray header;
    // Without a readable header nothing is logged or sent.
    if (!readHeader(socket, &header))
        return;
    const QList<QByteArray> lines = header.split('\n');
    // "GET /a?x=1 HTTP/1.1" gives the method "GET" and the target "/a?x=1". value() returns an
    // empty array for an absent word, so a broken request line ends as a 404.
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    UpdateRequest request;
    request.method = words.value(0);
    request.target = words.value(1);
    const int question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    for (const QByteArray &line : lines) {
        // Header names are matched without regard to case, but the value is cut from the original
        // line to keep its own case; 7 and 11 are the lengths of "accept:" and "user-agent:".
        const QByteArray lower = line.toLower();
        if (lower.startsWith("accept:"))
            request.accept = line.mid(7).trimmed();
        else if (lower.startsWith("user-agent:"))
            request.userAgent = line.mid(11).trimmed();
    }
    if (question >= 0) {
        // "+" stays "+": the updater escapes blanks as "%20".
        QByteArray query = request.target.mid(question + 1);
        query.replace('+', "%2B");
        const QUrlQuery parsed(QString::fromLatin1(query));
        request.jsonstr = parsed.queryItemValue(QStringLiteral("jsonstr"), QUrl::FullyDecoded);
    }
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before the reply goes out, so a test that has its answer finds the request in
        // requests().
        m_requests.append(request);
        if (request.path == "/autoUpdate" || request.path == "/autoUpdate/")
            reply = Reply {m_reachability, "text/html", m_reachability == 200 ? "<html>update</html>" : ""};
        else
            reply = m_replies.value(request.path);
        // "/autoUpdate/<area>/<version with dashes>"
        const QList<QByteArray> parts = request.path.split('/');
        if (reply.status == 404 && m_serviceAnswer && parts.size() == 4 && parts[1] == "autoUpdate") {
            bool numeric = false;
            const int area = parts[2].toInt(&numeric);
            const QByteArray body
                = numeric ? m_serviceAnswer(area, QString::fromUtf8(parts[3]).replace('-', '.')) : QByteArray();
            if (!body.isEmpty())
                reply = Reply {200, "text/xml; charset=utf-8", body};
        }
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        bytes += "Content-Type: " + reply.contentType + "\r\n";
    const QByteArray body = reply.status == 200 ? reply.body : QByteArray();
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    // HEAD gets the headers a GET would get, Content-Length included, but no body.
    if (request.method != "HEAD")
        bytes += body;
    sendAll(socket, bytes);
}
