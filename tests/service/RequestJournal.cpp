/*
 * Keeps requests in an append-only file, each as a four-byte length followed by a QDataStream
 * record that begins with a magic number. open() loads the whole records and leaves the file
 * positioned for append(), so it has to come first. replay() dispatches the loaded records to a
 * server, and follow() appends what the server handles afterwards.
 */
#include "RequestJournal.h"

#include "FileSync.h"

#include <QDataStream>

namespace {

constexpr quint32 kRecordMagic = 0x59444b4a; // "YDKJ"

QByteArray encodeRecord(const DoubleHttpRequest &r)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // decodeRecord() reads the fields in this same order; changing it makes existing files
    // unreadable.
    out << kRecordMagic << r.method << r.target << r.path << r.query << r.headers << r.body;
    return bytes;
}

bool decodeRecord(const QByteArray &bytes, DoubleHttpRequest *r)
{
    QDataStream in(bytes);
    quint32 magic = 0;
    in >> magic >> r->method >> r->target >> r->path >> r->query >> r->headers >> r->body;
    // atEnd() also rejects a record with bytes left over.
    return magic == kRecordMagic && in.status() == QDataStream::Ok && in.atEnd();
}

// The whole records at the start of the bytes; `good` is where they end.
QList<DoubleHttpRequest> decodeRecords(const QByteArray &all, qint64 *good)
{
    QList<DoubleHttpRequest> records;
    *good = 0;
    while (*good + 4 <= all.size()) {
        QDataStream lengthStream(all.mid(int(*good), 4));
        quint32 length = 0;
        lengthStream >> length;
        // With a 100-byte record, `good` moves to 104. If the file has 150 bytes and the next
        // length is also 100, 208 > 150 ends the loop and open() cuts the file to 104.
        if (*good + 4 + qint64(length) > all.size())
            break;
        DoubleHttpRequest request;
        // A bad record ends the reading, so those after it are left out too.
        if (!decodeRecord(all.mid(int(*good + 4), int(length)), &request))
            break;
        records.append(request);
        *good += 4 + length;
    }
    return records;
}

} // namespace

bool RequestJournal::open(const QString &filePath)
{
    m_file.setFileName(filePath);
    // ReadWrite creates a missing file, which then holds no records.
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray all = m_file.readAll();
    qint64 good = 0;
    m_records = decodeRecords(all, &good);
    if (good != all.size())
        m_file.resize(good);
    return m_file.seek(good);
}

QList<DoubleHttpRequest> RequestJournal::read(const QString &filePath)
{
    QFile file(filePath);
    qint64 good = 0;
    return file.open(QIODevice::ReadOnly) ? decodeRecords(file.readAll(), &good) : QList<DoubleHttpRequest>();
}

void RequestJournal::replay(const DoubleHttpServer &server) const
{
    for (const DoubleHttpRequest &request : m_records)
        server.dispatch(request);
}

void RequestJournal::follow(DoubleHttpServer &server)
{
    // The lambda uses this journal, so it must live as long as the server emits the signal.
    QObject::connect(&server, &DoubleHttpServer::requestHandled, &server, [this](const DoubleHttpRequest &request) {
        if (canChange(request))
            append(request);
    });
}

bool RequestJournal::append(const DoubleHttpRequest &request)
{
    const QByteArray record = encodeRecord(request);
    QByteArray framed;
    QDataStream(&framed, QIODevice::WriteOnly) << quint32(record.size());
    framed += record;
    if (m_file.write(framed) != framed.size() || !m_file.flush())
        return false;
    // flush() only hands Qt's buffer to the system, so the sync has to follow it.
    return platform::syncFileHandle(m_file.handle());
}

bool RequestJournal::canChange(const DoubleHttpRequest &request)
{
    // "/v1/GetItem" gives "getitem", which only reads. A trailing slash leaves an empty name,
    // which counts as a change.
    const QByteArray last = request.path.mid(request.path.lastIndexOf('/') + 1).toLower();
    for (const char *reading : {"get", "download", "check", "find"}) {
        if (last.startsWith(reading))
            return false;
    }
    return true;
}
