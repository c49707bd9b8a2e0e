/*
 * Serves package downloads with faults a test can choose: redirects, ignored ranges, odd chunk
 * sizes, pauses, a throttle and an early cut. serve handles one request on a socket: it logs it,
 * copies the matching redirect or resource under the mutex, builds the header and takes the body
 * from a disk file or from a formula. ReplyWriter then sends header and body and applies the
 * pauses, throttle and cut. The mutex guards the tables and the log, and is not held while a reply
 * is sent.
 */
#include "PackageDouble.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The most body bytes serve reads or generates at a time, so a large package is not held in memory
// whole.
constexpr qint64 kPiece = 64 * 1024;

// Sends the reply's bytes with the resource's pauses, throttle and cut.
class ReplyWriter
{
public:
    // The resource is kept by reference and must outlive the writer. The throttle's clock starts
    // here.
    ReplyWriter(int socket, const PackageResource &resource, std::function<bool(int, const QByteArray &)> sendAll,
        std::function<bool()> stopping)
        : m_socket(socket)
        , m_resource(resource)
        , m_sendAll(std::move(sendAll))
        , m_stopping(std::move(stopping))
        , m_started(std::chrono::steady_clock::now())
    {
    }

    // The header goes out with the first body bytes, in one send, unless a pause comes first;
    // pauses and the cut count from its end.
    bool sendHeader(const QByteArray &bytes)
    {
        m_pending = bytes;
        if (!m_resource.pauseAt.contains(0))
            return true;
        if (!flush())
            return false;
        pauseIfDue();
        return true;
    }
    bool flush()
    {
        // Sends a header that no body byte has carried along yet; with nothing pending it succeeds
        // without a send.
        const QByteArray pending = m_pending;
        m_pending.clear();
        return pending.isEmpty() || m_sendAll(m_socket, pending);
    }
    // Chunk framing.
    bool send(const QByteArray &bytes) { return write(bytes, false); }
    // Body bytes sent are added to `counter` as well.
    void countBodyInto(std::atomic<qint64> *counter) { m_bodyCounter = counter; }
    // Body bytes; false once the cut is reached.
    bool sendBody(const QByteArray &bytes) { return write(bytes, true); }

private:
    void pauseIfDue()
    {
        // Matches exact positions only, which works because write ends a piece at each pause
        // position.
        if (m_resource.pauseAt.contains(m_sent))
            std::this_thread::sleep_for(std::chrono::milliseconds(m_resource.pauseMs));
    }

    // Sends in pieces that end at the next pause, the cut or the throttle's limit, whichever comes
    // first. Chunk framing moves the pause position, m_sent, but not m_bodySent, by which the cut
    // and the pace are measured.
    bool write(QByteArray bytes, bool body)
    {
        while (!bytes.isEmpty()) {
            if (m_stopping())
                return false;
            qint64 take = bytes.size();
            // Finds the nearest pause inside the piece, in whatever order the list is: with 250
            // bytes from 0 and pauses at 200 and 100, take becomes 200, then 100. A pause at
            // m_sent itself has already been made and must not shorten the piece to nothing.
            for (qint64 at : m_resource.pauseAt) {
                if (at > m_sent && at < m_sent + take)
                    take = at - m_sent;
            }
            if (body && m_resource.cutAfter >= 0)
                take = std::min(take, m_resource.cutAfter - m_bodySent);
            // Zero here means the cut is reached, as the bytes are not empty and a pause leaves at
            // least one.
            if (take <= 0)
                return false;
            // About a twentieth of a second's worth at a time keeps the flow even: 1000 bytes a
            // second go out in pieces of 50. The minimum of 1 matters for rates below 20, where a
            // piece of 0 would never shorten the rest.
            if (m_resource.bytesPerSecond > 0)
                take = std::min<qint64>(take, std::max<qint64>(1, m_resource.bytesPerSecond / 20));
            const QByteArray piece = m_pending + bytes.left(int(take));
            m_pending.clear();
            if (!m_sendAll(m_socket, piece))
                return false;
            m_sent += take;
            if (body) {
                m_bodySent += take;
                // Counted piece by piece after a successful send, so the total also grows during a
                // transfer.
                if (m_bodyCounter)
                    *m_bodyCounter += take;
            }
            bytes.remove(0, int(take));
            pauseIfDue();
            if (m_resource.bytesPerSecond > 0) {
                // The due time comes from the total sent, so delays do not add up: at 1000 bytes a
                // second, 500 body bytes are due 500 ms after the start. If a pause has already
                // used up that time, the sleep returns at once.
                const auto due = m_started + std::chrono::milliseconds(m_bodySent * 1000 / m_resource.bytesPerSecond);
                std::this_thread::sleep_until(due);
            }
        }
        return true;
    }

    int m_socket;
    const PackageResource &m_resource;
    std::function<bool(int, const QByteArray &)> m_sendAll;
    std::function<bool()> m_stopping;
    std::chrono::steady_clock::time_point m_started;
    QByteArray m_pending;
    std::atomic<qint64> *m_bodyCounter = nullptr;
    qint64 m_sent = 0; // after the header
    qint64 m_bodySent = 0;
};

// "bytes=a-b" or "bytes=a-"; false for anything else.
bool parseRange(const QByteArray &value, qint64 total, qint64 *first, qint64 *last)
{
    if (!value.startsWith("bytes="))
        return false;
    // "bytes=-500" fails on its empty first part, and "bytes=0-1,4-5" on splitting into three
    // parts.
    const QList<QByteArray> parts = value.mid(6).split('-');
    bool ok = false;
    *first = parts.value(0).toLongLong(&ok);
    if (!ok || parts.size() != 2)
        return false;
    *last = parts.at(1).isEmpty() ? total - 1 : parts.at(1).toLongLong(&ok);
    // "bytes=100-" of a 100-byte resource gives last 99, below first, and is refused; so is any
    // range of an empty resource.
    return ok && *first <= *last && *last < total;
}
} // namespace

PackageDouble::~PackageDouble()
{
    // Called here, while the tables and the mutex that serve uses still exist.
    stop();
}

void PackageDouble::addResource(const QByteArray &path, const PackageResource &resource)
{
    // Replaces an earlier resource of that path; a reply under way goes on with its own copy.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resources.insert(path, resource);
}

void PackageDouble::addRedirect(const QByteArray &path, int status, const QByteArray &location)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects.insert(path, Redirect {status, location});
}

QList<PackageRequest> PackageDouble::requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QByteArray PackageDouble::url(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port()) + path;
}

// Depends on the offset alone, so a range can be made or checked without the bytes before it.
// Folding in the higher bits keeps the pattern from repeating every 256 bytes: offset 0 gives 0,
// offset 256 gives 31.
char PackageDouble::generatedByte(qint64 offset)
{
    const quint64 x = quint64(offset);
    return char(((x ^ (x >> 8) ^ (x >> 16) ^ (x >> 32)) * 31 + (x >> 24)) & 0xFF);
}

QByteArray PackageDouble::generated(qint64 offset, qint64 length)
{
    QByteArray bytes(int(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[int(i)] = generatedByte(offset + i);
    return bytes;
}

void PackageDouble::serve(int socket)
{
    QByteArray header;
    if (!readHeader(socket, &header))
        return;
    const QList<QByteArray> lines = header.split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    PackageRequest request;
    request.method = words.value(0);
    request.target = words.value(1);
    for (const QByteArray &line : lines) {
        // Without a break the last Range header counts.
        if (line.toLower().startsWith("range:"))
            request.range = line.mid(6).trimmed();
    }
    PackageResource resource;
    bool known;
    Redirect redirect {0, QByteArray()};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(request);
        // Status 0 stands for no redirect. The lookup uses the target as sent, query included, and
        // a redirect wins over a resource of the same path.
        redirect = m_redirects.value(request.target, redirect);
        known = m_resources.contains(request.target);
        resource = m_resources.value(request.target);
    }
    auto sender = [this](int s, const QByteArray &bytes) { return sendAll(s, bytes); };
    if (redirect.status != 0) {
        sendAll(socket,
            "HTTP/1.1 " + QByteArray::number(redirect.status) + " Moved\r\nLocation: " + redirect.location
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    if (!known) {
        sendAll(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }

    // Stays -1 for generated content; body picks its source by this.
    int fd = -1;
    qint64 total = resource.length;
    if (!resource.diskPath.isEmpty()) {
        fd = ::open(resource.diskPath.constData(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0)
                ::close(fd);
            sendAll(socket, "HTTP/1.1 500 Unreadable\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        total = info.st_size;
    }
    auto body = [fd](qint64 offset, qint64 length) {
        if (fd < 0)
            return PackageDouble::generated(offset, length);
        QByteArray bytes(int(length), Qt::Uninitialized);
        const ssize_t n = ::pread(fd, bytes.data(), std::size_t(length), off_t(offset));
        bytes.truncate(n < 0 ? 0 : int(n));
        return bytes;
    };

    // The whole resource unless parseRange narrows it. An empty one gives last -1, hence
    // Content-Length 0 and no turn of the body loop.
    qint64 first = 0;
    qint64 last = total - 1;
    const bool ranged = !request.range.isEmpty() && !resource.ignoreRange && request.method == "GET";
    if (ranged && !parseRange(request.range, total, &first, &last)) {
        sendAll(socket,
            "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(total)
                + "\r\nContent-Length: 0\r\n\r\n");
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // A HEAD reply has no body to frame, so it states the length even for a chunked resource.
    const bool chunked = resource.chunked && request.method == "GET";
    QByteArray reply = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    reply += "Last-Modified: " + resource.lastModified + "\r\n";
    if (ranged || resource.contentRangeOnPlain)
        reply += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
            + QByteArray::number(total) + "\r\n";
    if (!resource.contentType.isEmpty())
        reply += "Content-Type: " + resource.contentType + "\r\n";
    if (!resource.contentEncoding.isEmpty())
        reply += "Content-Encoding: " + resource.contentEncoding + "\r\n";
    if (chunked)
        reply += "Transfer-Encoding: chunked\r\n";
    else
        reply += "Content-Length: " + QByteArray::number(last - first + 1) + "\r\n";
    reply += "Connection: close\r\n\r\n";

    ReplyWriter writer(socket, resource, sender, [this] { return stopping(); });
    if (ranged)
        writer.countBodyInto(&m_rangedBodySent);
    if (writer.sendHeader(reply) && request.method == "GET") {
        qint64 offset = first;
        int chunk = 0;
        while (offset <= last && !stopping()) {
            qint64 length = std::min(kPiece, last - offset + 1);
            if (chunked) {
                // Sizes listed are used in turn and the last chunk takes the rest: sizes 5 and 10
                // over 100 bytes give chunks of 5, 10 and 85, the last announced as hexadecimal
                // 55.
                length = chunk < resource.chunkSizes.size() ? std::min(resource.chunkSizes.at(chunk), last - offset + 1)
                                                            : last - offset + 1;
                ++chunk;
                if (!writer.send(QByteArray::number(length, 16) + "\r\n"))
                    break;
            }
            bool sent = true;
            for (qint64 at = 0; at < length && sent; at += kPiece)
                sent = writer.sendBody(body(offset + at, std::min(kPiece, length - at)));
            // A cut or failed send leaves the loop with offset still at or before last, so the
            // closing zero chunk below is withheld and the client can tell the body is incomplete.
            if (!sent || (chunked && !writer.send("\r\n")))
                break;
            offset += length;
        }
        if (chunked && offset > last)
            writer.send("0\r\n\r\n");
    }
    // The header is still pending after HEAD, an empty plain body or a cut at 0, and goes out
    // here.
    writer.flush();
    if (fd >= 0)
        ::close(fd);
}
