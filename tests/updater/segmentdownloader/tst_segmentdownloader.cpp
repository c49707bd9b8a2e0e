/*
 * Runs CSegmentDownloader against a PackageDouble server and checks a download from three sides:
 * the bytes in a temporary file, the requests the server recorded, and the progress messages
 * posted to a thread. The usual path is to register a resource, create the file with makeTemp(),
 * hand segment() to ReceiveRange(), then compare the returned count, the completion flag,
 * readTemp() and progress(). The file must exist before segment() opens it. Server and folder are
 * new for each test and each data row, so request counts start from zero. Other cases cover the
 * size, date and text queries, and stopping a download from another thread.
 */
#include "CodePage.h"
#include "PackageDouble.h"
#include "SegmentDownloader.h"
#include "ThreadMessages.h"

#include <QtTest>

#include <future>

class tst_SegmentDownloader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rangeIsComplete();
    void bodyFromTheHeaderPacketFirst();
    void cutShort();
    void redirects_data();
    void redirects();
    void chunked_data();
    void chunked();
    void queries();
    void downloadText_data();
    void downloadText();
    void probeRange();
    void refusals_data();
    void refusals();
    void segmentAbove4GiB();
    void stopEndsThrottledReceive();
    void stoppedDownloaderFailsAtOnce();
    void tricklingTextEndsAtItsDeadline();

private:
    // A ".tmp" file of `size` bytes filled with '-'.
    QString makeTemp(qint64 size, char fill = '-');
    // Gives an empty array when the file can't be opened, so a comparison with expected bytes
    // fails rather than crashes.
    QByteArray readTemp() const;
    // With `start` and `end` both 0 the whole resource is asked for and no Range line is sent;
    // `fileSize` is then the known length, or -1 when the reply won't tell it.
    DOWNLOAD_SEGMENT segment(const QByteArray &path, qint64 start, qint64 end, qint64 fileSize = 0) const;
    // The (start, running total) pairs posted to this thread since the last call.
    QList<QPair<qint64, qint64>> progress();

    // Lives as long as the test object, unlike m_dir, because the environment variable set in
    // initTestCase() points into it for the whole run.
    QTemporaryDir m_registry;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<PackageDouble> m_server;
};

namespace {
std::wstring w(const QByteArray &text)
{
    return QString::fromLatin1(text).toStdWString();
}

PackageResource generatedResource(qint64 length)
{
    PackageResource resource;
    resource.length = length;
    return resource;
}
} // namespace

void tst_SegmentDownloader::initTestCase()
{
    qputenv("YDK_REGISTRY_FILE", (m_registry.path() + "/registry").toUtf8()); // no proxy
    platform::ThreadMessage message;
    platform::peekMessage(&message, platform::PM_NOREMOVE); // this thread receives progress
}

void tst_SegmentDownloader::init()
{
    m_dir.reset(new QTemporaryDir);
    m_server.reset(new PackageDouble);
    QVERIFY(m_server->start());
    // Throws away messages left by the previous test, so the next call to progress() sees only
    // this test's reports.
    progress();
}

void tst_SegmentDownloader::cleanup()
{
    // The server goes before its folder does: m_dir stays until the next init() replaces it, and a
    // resource may be served from a file in there.
    m_server.reset();
}

// An existing file is truncated first. The content is built in memory and its size narrowed to
// int, so this can't make files of several GiB; segmentAbove4GiB() starts from size 0 and resizes
// instead. An empty path is returned if the file can't be opened.
QString tst_SegmentDownloader::makeTemp(qint64 size, char fill)
{
    const QString path = m_dir->path() + "/setup.zip.tmp";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QByteArray(int(size), fill));
    return path;
}

QByteArray tst_SegmentDownloader::readTemp() const
{
    QFile file(m_dir->path() + "/setup.zip.tmp");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The open mode is OPEN_EXISTING, so makeTemp() has to come first. Progress is addressed to
// whichever thread calls this function, so a segment built inside a worker's lambda reports to
// that worker and not to the test thread.
DOWNLOAD_SEGMENT tst_SegmentDownloader::segment(const QByteArray &path, qint64 start, qint64 end, qint64 fileSize) const
{
    DOWNLOAD_SEGMENT s;
    s.url = w(m_server->url(path));
    s.file = std::make_shared<CFileHandle>();
    s.file->Open(QString(m_dir->path() + "/setup.zip.tmp").toStdWString(), CFileHandle::GENERIC_WRITE,
        CFileHandle::FILE_SHARE_WRITE, CFileHandle::OPEN_EXISTING);
    s.start = start;
    s.end = end;
    s.fileSize = fileSize;
    s.updateThreadId = platform::currentThreadId();
    return s;
}

// Empties the thread's queue, dropping messages of other kinds on the way. A second call in a row
// therefore gives an empty list; keep the result if it is needed twice.
QList<QPair<qint64, qint64>> tst_SegmentDownloader::progress()
{
    QList<QPair<qint64, qint64>> reports;
    platform::ThreadMessage message;
    while (platform::peekMessage(&message, platform::PM_REMOVE)) {
        if (message.message == WM_SEGMENT_PROGRESS)
            reports.append({qint64(message.wParam), message.lParam});
    }
    return reports;
}

void tst_SegmentDownloader::rangeIsComplete()
{
    m_server->addResource("/pkg", generatedResource(1000));
    makeTemp(1000);
    CSegmentDownloader downloader;
    bool complete = false;
    QCOMPARE(downloader.ReceiveRange(segment("/pkg", 0, 99), &complete), qint64(100));
    QVERIFY(complete);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).range, QByteArray("bytes=0-99"));
    // Range ends are inclusive: 0-99 is 100 bytes, and byte 100 onwards must still hold the
    // filler.
    QCOMPARE(readTemp(), PackageDouble::generated(0, 100) + QByteArray(900, '-'));
    const auto reports = progress();
    QVERIFY(!reports.isEmpty());
    // Only the last report is fixed, since the number of receives for an unpaused body can vary.
    QCOMPARE(reports.last(), qMakePair(qint64(0), qint64(100)));

    // A middle segment lands at its offset; progress carries its start and running totals.
    PackageResource paused = generatedResource(1000);
    // Pauses after 30 and 60 body bytes make the body arrive in three pieces of 30, 30 and 40
    // bytes, which gives the running totals 30, 60 and 100 below. The pause has to be long enough
    // for the pieces not to merge into one receive.
    paused.pauseAt = {30, 60};
    paused.pauseMs = 150;
    m_server->addResource("/paused", paused);
    CSegmentDownloader second;
    QCOMPARE(second.ReceiveRange(segment("/paused", 500, 599), &complete), qint64(100));
    QVERIFY(complete);
    QCOMPARE(readTemp().mid(500, 100), PackageDouble::generated(500, 100));
    QCOMPARE(readTemp().mid(600), QByteArray(400, '-'));
    const auto steps = progress();
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps, (QList<QPair<qint64, qint64>> {{500, 30}, {500, 60}, {500, 100}}));
}

void tst_SegmentDownloader::bodyFromTheHeaderPacketFirst()
{
    PackageResource resource = generatedResource(100);
    resource.pauseAt = {10}; // ten body bytes travel with the header
    resource.pauseMs = 150;
    m_server->addResource("/pkg", resource);
    makeTemp(100);
    CSegmentDownloader downloader;
    bool complete = false;
    // The length can't come from 0-0, so the 100 bytes expected are taken from fileSize.
    QCOMPARE(downloader.ReceiveRange(segment("/pkg", 0, 0, 100), &complete), qint64(100));
    QVERIFY(complete);
    QCOMPARE(m_server->requests().at(0).range, QByteArray()); // the whole resource, no Range line
    QCOMPARE(readTemp(), PackageDouble::generated(0, 100));
    const auto reports = progress();
    // The first report covers just the ten bytes that came along with the header; losing them
    // would shift the rest of the file. value(0) gives a default pair on an empty list, so a
    // missing report fails the comparison instead of asserting.
    QCOMPARE(reports.value(0), qMakePair(qint64(0), qint64(10)));
    QCOMPARE(reports.last(), qMakePair(qint64(0), qint64(100)));
}

void tst_SegmentDownloader::cutShort()
{
    PackageResource resource = generatedResource(100);
    resource.cutAfter = 60;
    m_server->addResource("/pkg", resource);
    makeTemp(100);
    CSegmentDownloader downloader;
    // Starts as true so that the check below proves ReceiveRange() cleared it. The return value
    // still counts the 60 bytes that were written before the connection ended.
    bool complete = true;
    QCOMPARE(downloader.ReceiveRange(segment("/pkg", 0, 99), &complete), qint64(60));
    QVERIFY(!complete);
    QCOMPARE(readTemp(), PackageDouble::generated(0, 60) + QByteArray(40, '-'));
}

void tst_SegmentDownloader::redirects_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<int>("requests");
    QTest::newRow("302 followed") << QByteArray("/old") << qint64(50) << 2;
    // Ten redirects, hop1 to hop10, plus the final request for /pkg make 11 requests, which is the
    // longest chain that still succeeds.
    QTest::newRow("302 chain of ten") << QByteArray("/hop1") << qint64(50) << 11;
    QTest::newRow("301 ends it") << QByteArray("/moved") << qint64(0) << 1;
    // The first request and ten followed redirects make 11, then the downloader gives up with
    // nothing written.
    QTest::newRow("endless 302 loop ends") << QByteArray("/loop") << qint64(0) << 11;
    // A Location without scheme and host isn't followed, so the server sees one request only.
    QTest::newRow("relative Location") << QByteArray("/relative") << qint64(0) << 1;
}

void tst_SegmentDownloader::redirects()
{
    QFETCH(QByteArray, path);
    QFETCH(qint64, written);
    QFETCH(int, requests);
    m_server->addResource("/pkg", generatedResource(100));
    m_server->addRedirect("/old", 302, m_server->url("/pkg"));
    // Links hop1 to hop2 and so on up to hop9 to hop10; hop10 is added separately because it leads
    // to the package.
    for (int i = 1; i < 10; ++i)
        m_server->addRedirect("/hop" + QByteArray::number(i), 302, m_server->url("/hop" + QByteArray::number(i + 1)));
    m_server->addRedirect("/hop10", 302, m_server->url("/pkg"));
    m_server->addRedirect("/moved", 301, m_server->url("/pkg"));
    m_server->addRedirect("/loop", 302, m_server->url("/loop"));
    m_server->addRedirect("/relative", 302, "/pkg");
    makeTemp(100);
    CSegmentDownloader downloader;
    bool complete = false;
    QCOMPARE(downloader.ReceiveRange(segment(path, 0, 49), &complete), written);
    // In these rows a download either succeeds in full or writes nothing, so the flag must agree
    // with the byte count.
    QCOMPARE(complete, written > 0);
    QCOMPARE(m_server->requests().size(), requests);
    // Every pass asks for the same range.
    for (const PackageRequest &request : m_server->requests())
        QCOMPARE(request.range, QByteArray("bytes=0-49"));
}

void tst_SegmentDownloader::chunked_data()
{
    QTest::addColumn<QList<qint64>>("chunks");
    QTest::addColumn<QList<qint64>>("pauses");
    QTest::addColumn<qint64>("length");
    // "20\r\n" + 32 bytes + "\r\n" is 38 bytes of the reply per chunk of 32.
    QTest::newRow("split at chunk edges") << QList<qint64> {32, 32} << QList<qint64> {38, 76} << qint64(100);
    // One byte past each chunk edge at 38 and 76, so the first digit of a size line arrives in one
    // receive and the rest of it in the next.
    QTest::newRow("split inside a size line") << QList<qint64> {32, 32} << QList<qint64> {39, 77} << qint64(100);
    // Byte 10 is 4 bytes of size line plus 6 of data; byte 37 is 4 + 32 + 1, which falls between
    // the CR and the LF that close the chunk.
    QTest::newRow("split inside data and CR LF") << QList<qint64> {32} << QList<qint64> {10, 37} << qint64(40);
    QTest::newRow("many small chunks") << QList<qint64> {1, 2, 3, 4, 5} << QList<qint64> {} << qint64(15);
    QTest::newRow("beyond one receive") << QList<qint64> {50000, 50000} << QList<qint64> {} << qint64(100000);
}

void tst_SegmentDownloader::chunked()
{
    QFETCH(QList<qint64>, chunks);
    QFETCH(QList<qint64>, pauses);
    QFETCH(qint64, length);
    PackageResource resource = generatedResource(length);
    resource.chunked = true;
    resource.chunkSizes = chunks;
    resource.pauseAt = pauses;
    resource.pauseMs = 30;
    m_server->addResource("/pkg", resource);
    // Made 50 bytes longer than the body on purpose: the filler at the end must be gone
    // afterwards, which shows that the file is shortened as well as written.
    makeTemp(length + 50);
    CSegmentDownloader downloader;
    bool complete = false;
    // A file size of -1 stands for an unknown length, so the end of the body has to come from the
    // chunk framing.
    QCOMPARE(downloader.ReceiveRange(segment("/pkg", 0, 0, -1), &complete), length);
    QVERIFY(complete);
    // The file takes the decoded length.
    QCOMPARE(readTemp(), PackageDouble::generated(0, length));
    QCOMPARE(progress().last().second, length);
}

void tst_SegmentDownloader::queries()
{
    // Larger than 4294967296, so a size kept in 32 bits anywhere on the way would come back wrong.
    m_server->addResource("/pkg", generatedResource(5000000000));
    PackageResource chunked = generatedResource(10);
    chunked.chunked = true;
    m_server->addResource("/chunked", chunked);
    m_server->addRedirect("/old", 302, m_server->url("/pkg"));
    CSegmentDownloader downloader;
    QCOMPARE(downloader.QueryFileSize(w(m_server->url("/pkg"))), qint64(5000000000));
    QCOMPARE(CSegmentDownloader::QueryFileSizeOnce(w(m_server->url("/old"))), qint64(5000000000));
    // The three outcomes differ: a positive size, -1 for a resource that exists but doesn't state
    // its length, and 0 for a failed query, including an https address.
    QCOMPARE(CSegmentDownloader::QueryFileSizeOnce(w(m_server->url("/chunked"))), qint64(-1));
    QCOMPARE(CSegmentDownloader::QueryFileSizeOnce(w(m_server->url("/missing"))), qint64(0));
    QCOMPARE(CSegmentDownloader::QueryFileSizeOnce(L"https://127.0.0.1/pkg"), qint64(0));
    const SYSTEMTIME date = CSegmentDownloader::QueryLastModifiedOnce(w(m_server->url("/old")));
    QCOMPARE((QList<int> {date.wYear, date.wMonth, date.wDay, date.wHour, date.wMinute, date.wSecond}),
        (QList<int> {1994, 11, 6, 8, 49, 37}));
    // A year of 0 marks a date query that failed.
    QCOMPARE(CSegmentDownloader::QueryLastModifiedOnce(w(m_server->url("/missing"))).wYear, quint16(0));
    QCOMPARE(m_server->requests().value(0).method, QByteArray("GET"));
    // The index counts the requests so far: one for /pkg, two for /old and its target, one each
    // for /chunked and /missing, and none for the https address. That fills 0 to 4, so 5 is the
    // first request of the date query.
    QCOMPARE(m_server->requests().value(5).method, QByteArray("HEAD"));
    // A range whose start is not below its end is refused before anything is sent.
    const int sent = m_server->requests().size();
    QVERIFY(!downloader.RequestRange(w(m_server->url("/pkg")), 5, 5));
    QVERIFY(!downloader.RequestRange(w(m_server->url("/pkg")), 9, 5));
    QCOMPARE(m_server->requests().size(), sent);
}

void tst_SegmentDownloader::downloadText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QList<qint64>>("pauses");
    QTest::addColumn<QByteArray>("text");
    const QByteArray chinese = QStringLiteral("<版本>2.0</版本>").toUtf8();
    // A pause at 0 sends the header without any body bytes, so the text has to come from a later
    // receive.
    QTest::newRow("header alone in the first packet")
        << QByteArray("<config/>") << QByteArray() << false << QList<qint64> {0} << QByteArray("<config/>");
    // The conversion depends on the charset in the Content-Type: the next row sends the same bytes
    // without one and expects them back unchanged.
    QTest::newRow("charset utf-8 becomes GBK")
        << chinese << QByteArray("text/xml; charset=UTF-8") << false << QList<qint64> {}
        << QByteArray::fromStdString(platform::wideToGbk(QStringLiteral("<版本>2.0</版本>").toStdWString()));
    QTest::newRow("no charset: bytes as received")
        << chinese << QByteArray("text/xml") << false << QList<qint64> {} << chinese;
    // Chunks hold 3 bytes, so the reply begins "3\r\nabc\r\n" and the pause at byte 5 falls after
    // "ab", inside the data of the first chunk.
    QTest::newRow("chunked") << QByteArray("abcdefgh") << QByteArray() << true << QList<qint64> {5}
                             << QByteArray("abcdefgh");
}

void tst_SegmentDownloader::downloadText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, chunked);
    QFETCH(QList<qint64>, pauses);
    QFETCH(QByteArray, text);
    QFile file(m_dir->path() + "/config.xml");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    // Closing flushes the body to disk before the server reads it through diskPath.
    file.close();
    PackageResource resource;
    resource.diskPath = file.fileName().toLocal8Bit();
    resource.contentType = contentType;
    resource.chunked = chunked;
    resource.chunkSizes = {3};
    resource.pauseAt = pauses;
    m_server->addResource("/config.xml", resource);
    CSegmentDownloader downloader;
    std::string received;
    QVERIFY(downloader.DownloadText(w(m_server->url("/config.xml")), &received));
    QCOMPARE(QByteArray::fromStdString(received), text);
}

void tst_SegmentDownloader::probeRange()
{
    m_server->addResource("/plain", generatedResource(10));
    PackageResource ranged = generatedResource(10);
    // Makes the server put a Content-Range on its reply to a request without a Range line. That
    // header is the difference between the two resources, so it is what the probe's answer rests
    // on.
    ranged.contentRangeOnPlain = true;
    m_server->addResource("/ranged", ranged);
    QVERIFY(!CSegmentDownloader::ProbeRangeOnce(w(m_server->url("/plain"))));
    QVERIFY(CSegmentDownloader::ProbeRangeOnce(w(m_server->url("/ranged"))));
    QVERIFY(!CSegmentDownloader::ProbeRangeOnce(w(m_server->url("/missing"))));
    for (const PackageRequest &request : m_server->requests())
        QCOMPARE(request.range, QByteArray()); // the probe carries no Range line
}

void tst_SegmentDownloader::refusals_data()
{
    QTest::addColumn<int>("kind"); // 0 a 200 to a range, 1 a chunked 206, 2 a Content-Encoding
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // A 200 reply starts at byte 0 of the resource. Writing it at offset 100 would put the wrong
    // bytes there, so the segment must be refused.
    QTest::newRow("200 to a segment above byte 0") << 0 << qint64(100) << qint64(199);
    QTest::newRow("chunked reply to a segment above byte 0") << 1 << qint64(100) << qint64(199);
    QTest::newRow("gzip body") << 2 << qint64(0) << qint64(99);
    // With 0 to 0 no range is asked for, yet an encoded body is refused here too, since its bytes
    // aren't those of the file.
    QTest::newRow("gzip body, whole file") << 2 << qint64(0) << qint64(0);
}

void tst_SegmentDownloader::refusals()
{
    QFETCH(int, kind);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    PackageResource resource = generatedResource(300);
    resource.ignoreRange = kind == 0;
    resource.chunked = kind == 1;
    resource.contentEncoding = kind == 2 ? "gzip" : "";
    m_server->addResource("/pkg", resource);
    makeTemp(300);
    CSegmentDownloader downloader;
    bool complete = true;
    // A refusal has to happen before the first write: the count is 0, the filler is intact and no
    // progress has been posted.
    QCOMPARE(downloader.ReceiveRange(segment("/pkg", start, end, 300), &complete), qint64(0));
    QVERIFY(!complete);
    QCOMPARE(readTemp(), QByteArray(300, '-'));
    QVERIFY(progress().isEmpty());
    // A segment from byte 0 takes the 200 and the chunked reply: their bytes belong there.
    if (kind != 2) {
        CSegmentDownloader first;
        // For kind 0 the server ignores the range and offers all 300 bytes, but the segment still
        // takes only its own 100.
        QCOMPARE(first.ReceiveRange(segment("/pkg", 0, 99, 300), &complete), qint64(100));
        QVERIFY(complete);
    }
}

void tst_SegmentDownloader::segmentAbove4GiB()
{
    const qint64 size = 5 * qint64(1024 * 1024 * 1024);
    // Above 2^32 = 4294967296. An offset cut to 32 bits would become 536870912 and the data would
    // land there instead.
    const qint64 start = 4831838208; // 4.5 GiB
    m_server->addResource("/big", generatedResource(size));
    const QString path = makeTemp(0);
    QVERIFY(QFile::resize(path, size)); // sparse
    CSegmentDownloader downloader;
    bool complete = false;
    QCOMPARE(downloader.ReceiveRange(segment("/big", start, start + 99, size), &complete), qint64(100));
    QVERIFY(complete);
    QCOMPARE(m_server->requests().at(0).range, QByteArray("bytes=4831838208-4831838307"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(start - 1));
    // Reads one byte before the segment and one after it, 102 in all; both must still be the zeros
    // of the resized file.
    QCOMPARE(file.read(102), QByteArray(1, '\0') + PackageDouble::generated(start, 100) + QByteArray(1, '\0'));
    const auto reports = progress();
    QCOMPARE(reports.last(), qMakePair(start, qint64(100)));
}

void tst_SegmentDownloader::stopEndsThrottledReceive()
{
    PackageResource resource = generatedResource(1000000);
    resource.bytesPerSecond = 4000;
    m_server->addResource("/slow", resource);
    makeTemp(1000000);
    CSegmentDownloader downloader;
    bool complete = true;
    // The lambda uses locals by reference. The future is declared after them, so it is destroyed
    // first and its destructor waits for the worker, even when a failed check leaves the function
    // early.
    std::future<std::int64_t> written = std::async(
        std::launch::async, [&] { return downloader.ReceiveRange(segment("/slow", 0, 999999), &complete); });
    // A time-out here is the wanted result: it shows the receive is still running when Stop() is
    // called.
    QCOMPARE(written.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(downloader.Stop());
    // Unstopped, the body takes 250 s, and the receive time-out is 20 s.
    QCOMPARE(written.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QVERIFY(timer.elapsed() < 10000);
    const qint64 count = qint64(written.get());
    // At 4000 bytes a second the 400 ms wait lets through about 1600 bytes. The upper limit of
    // 10000 equals 2.5 s of data, far from the full million.
    QVERIFY(count > 0 && count < 10000);
    // Read only after get() has returned, because until then the worker may still write to it.
    QVERIFY(!complete);
    QVERIFY(downloader.IsStopped());
    QCOMPARE(readTemp().left(int(count)), PackageDouble::generated(0, count));
}

void tst_SegmentDownloader::stoppedDownloaderFailsAtOnce()
{
    m_server->addResource("/pkg", generatedResource(10));
    CSegmentDownloader downloader;
    // Stop() returns false as there is nothing to close, but the downloader counts as stopped from
    // here on: the calls below fail without sending a request.
    QVERIFY(!downloader.Stop()); // no connection yet
    QCOMPARE(downloader.QueryFileSize(w(m_server->url("/pkg"))), qint64(0));
    std::string text = "kept";
    QVERIFY(!downloader.DownloadText(w(m_server->url("/pkg")), &text));
    // On this failure the caller's string keeps its old content.
    QCOMPARE(text, std::string("kept"));
    QVERIFY(m_server->requests().isEmpty());
}

void tst_SegmentDownloader::tricklingTextEndsAtItsDeadline()
{
    // A body of one byte a second: every receive gets data well within its own time-out, so
    // only the deadline of the whole download ends it.
    PackageResource trickle = generatedResource(200);
    trickle.bytesPerSecond = 1;
    m_server->addResource("/config.xml", trickle);
    CSegmentDownloader downloader;
    std::string text;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!downloader.DownloadText(w(m_server->url("/config.xml")), &text, 2500));
    // Without the deadline the body takes 200 s; five times the deadline leaves a busy machine room.
    QVERIFY2(timer.elapsed() < 5 * 2500, qPrintable(QString::number(timer.elapsed())));
    // At one byte a second, 2.5 s bring only two or three bytes of the 200.
    QVERIFY(text.size() < 10);
}

QTEST_GUILESS_MAIN(tst_SegmentDownloader)
#include "tst_segmentdownloader.moc"
