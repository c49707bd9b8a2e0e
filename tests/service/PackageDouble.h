// The update service's package host for the download library's tests, on 127.0.0.1: serves
// files from disk or generated content of any length (beyond 4 GiB too) in pieces, never a
// whole file in memory. Plain GETs with Content-Length, HEAD with Last-Modified, ranged GETs
// answered 206 with Content-Range, and on request: "Content-Range:" on a plain 200, 302 and
// 301 redirects, chunked replies with chosen chunk sizes, a cut after n body bytes, a throttle,
// a 200 to a ranged request, a Content-Encoding or Content-Type, and pauses at chosen points.
// Every request is logged with its Range line.
#pragma once

#include "RawSocketDoubles.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>

struct PackageResource
{
    QByteArray diskPath; // served from this file when set
    qint64 length = 0; // otherwise generated content of this length
    QByteArray lastModified = "Sun, 06 Nov 1994 08:49:37 GMT";
    bool contentRangeOnPlain = false; // "Content-Range:" on a plain 200 as well
    bool ignoreRange = false; // a ranged GET gets the whole resource with 200
    bool chunked = false; // GET replies use the chunked coding (206 for a range)
    QList<qint64> chunkSizes; // data bytes per chunk; what is left goes into one more chunk
    QByteArray contentEncoding; // sent as "Content-Encoding:" when set
    QByteArray contentType; // sent as "Content-Type:" when set
    qint64 cutAfter = -1; // the connection closes after this many body bytes
    qint64 bytesPerSecond = 0; // 0: as fast as possible
    // Sending pauses at these offsets counted from the end of the header (0: right after it),
    // chunk framing included, so a receive can end inside a size line.
    QList<qint64> pauseAt;
    int pauseMs = 40;
};

struct PackageRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray range; // the Range line's value, empty without one
};

class PackageDouble : public LoopbackSocketServer
{
public:
    ~PackageDouble() override;

    void addResource(const QByteArray &path, const PackageResource &resource);
    // Answers `path` with the status (302, 301, …) and this Location.
    void addRedirect(const QByteArray &path, int status, const QByteArray &location);
    QList<PackageRequest> requests();
    // Body bytes sent in answers to ranged requests (206), over all connections so far.
    qint64 rangedBodyBytesSent() const { return m_rangedBodySent; }
    QByteArray url(const QByteArray &path) const;

    // The generated content: a pattern that differs above 4 GiB from below.
    static char generatedByte(qint64 offset);
    static QByteArray generated(qint64 offset, qint64 length);

protected:
    void serve(int socket) override;

private:
    struct Redirect
    {
        int status;
        QByteArray location;
    };
    QHash<QByteArray, PackageResource> m_resources;
    QHash<QByteArray, Redirect> m_redirects;
    QList<PackageRequest> m_requests;
    std::atomic<qint64> m_rangedBodySent {0};
};
