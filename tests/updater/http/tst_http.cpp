/*
 * Drives the HTTP client `CHttp` against local peers and pins what it sends, what it reads back
 * and how it ends. Where requests or connections matter, a `RawHttpDouble` server plays canned
 * pieces and records the request bytes; where only parsing matters, a socket pair hands the client
 * a finished reply without any server. The order of calls is the same throughout: `SetUrl` and
 * `Open` (or `AttachSocket`), a request if there is a server, `ReadResponseHeader`, and then the
 * header queries and the body. Many expectations record the client's exact behaviour, down to
 * letter case and blanks, so a change in its parsing shows up here as a failed row.
 */
#include "Http.h"
#include "RawSocketDoubles.h"

#include <QtTest>

#include <future>

#include <sys/socket.h>
#include <unistd.h>

// Qt Test runs each private slot as a test, except `initTestCase`, which runs once before them,
// and the `_data` slots, which fill the table for the slot of the same name. That test then runs
// once per row, with a new `CHttp` each time, so no row depends on the one before it.
class tst_Http : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void setUrl_data();
    void setUrl();
    void requestBytes_data();
    void requestBytes();
    void headerSplitOverReceives();
    void unusableHeaders_data();
    void unusableHeaders();
    void headerQueries_data();
    void headerQueries();
    void lastModified_data();
    void lastModified();
    void closeEndsBlockedReceive();
    void refusedConnection();

private:
    // Holds the path of the registry file for the whole run and is deleted with the test object.
    // No test here creates that file.
    QTemporaryDir m_dir;
};

namespace {
// A complete reply without a body, for tests that look at the request and only need the client to
// finish normally with 200.
const QByteArray kOkEmpty = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

// A CHttp reading `reply` from a connected socket pair; the other end is closed after writing.
void readFromPair(CHttp *http, const QByteArray &reply)
{
    // The check macros return from this helper only, so after a failure here the calling test
    // carries on with a client that has no socket; the failure is still recorded.
    int ends[2];
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    // The whole reply is written before anyone reads, which works only while it fits the socket's
    // buffer. A much larger reply would block here for good, as the reader is attached afterwards.
    QCOMPARE(::write(ends[1], reply.constData(), std::size_t(reply.size())), ssize_t(reply.size()));
    ::close(ends[1]);
    http->AttachSocket(ends[0]);
}

// Call it after `ReadResponseHeader`. A receive that completes the header may already have taken
// the start of the body, so `GetBody` has to come first and `ReceiveBlock` supplies what is still
// on the socket. Leaving out the first step would lose "hello" from "hello world" whenever it
// arrived together with the blank line.
QByteArray bodyOf(CHttp *http)
{
    QByteArray body;
    const HttpBlock first = http->GetBody();
    if (first.data)
        body.append(first.data, first.length);
    // A null or empty block ends the body; an error and a normal end look alike here, so callers
    // compare the bytes.
    for (HttpBlock block = http->ReceiveBlock(); block.data && block.length > 0; block = http->ReceiveBlock())
        body.append(block.data, block.length);
    return body;
}
} // namespace

void tst_Http::initTestCase()
{
    // No proxy options: connections go straight to the doubles.
    qputenv("YDK_REGISTRY_FILE", (m_dir.path() + "/registry").toUtf8());
}

void tst_Http::setUrl_data()
{
    // Rows that are not accepted carry an empty host and path and port 0 as fillers, which
    // `setUrl` does not compare.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("file with query") << "http://h.example/dir/file.zip?x=1" << true << "h.example" << 80
                                     << "/dir/file.zip?x=1";
    // The fragment is not cut off: "#b" stays part of the path.
    QTest::newRow("port and fragment") << "http://127.0.0.1:8080/a#b" << true << "127.0.0.1" << 8080 << "/a#b";
    // The scheme matches in either case, while the host keeps the case it was given.
    QTest::newRow("scheme in capitals") << "HTTP://H/a" << true << "H" << 80 << "/a";
    QTest::newRow("user part skipped") << "http://u:p@h/a" << true << "h" << 80 << "/a";
    // A path needs something after its first slash; a query alone does not make up for it, as the
    // next row shows.
    QTest::newRow("bare slash") << "http://h/" << false << "" << 0 << "";
    QTest::newRow("bare slash with query") << "http://h/?x=1" << false << "" << 0 << "";
    QTest::newRow("no path") << "http://h" << false << "" << 0 << "";
    QTest::newRow("https") << "https://h/a.zip" << false << "" << 0 << "";
    QTest::newRow("ftp") << "ftp://h/a.zip" << false << "" << 0 << "";
    QTest::newRow("no scheme") << "h/a.zip" << false << "" << 0 << "";
    QTest::newRow("empty host") << "http:///a.zip" << false << "" << 0 << "";
    // Ports 0 and 65536 lie just outside the valid range of 1 to 65535, one at each end.
    QTest::newRow("port 0") << "http://h:0/a" << false << "" << 0 << "";
    QTest::newRow("port too large") << "http://h:65536/a" << false << "" << 0 << "";
    QTest::newRow("port not a number") << "http://h:8x/a" << false << "" << 0 << "";
}

void tst_Http::setUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    CHttp http;
    QCOMPARE(http.SetUrl(url.toStdWString()), accepted);
    // A refused address leaves no parts worth comparing.
    if (!accepted)
        return;
    QCOMPARE(QString::fromStdString(http.Host()), host);
    QCOMPARE(int(http.Port()), port);
    QCOMPARE(QString::fromStdString(http.Path()), path);
}

void tst_Http::requestBytes_data()
{
    QTest::addColumn<int>("kind"); // 0 HEAD, 1 plain GET, 2 range GET
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QByteArray>("expected"); // "<port>" stands for the double's port
    // HEAD and plain GET share these lines, while the range GET below sends a different set in a
    // different order. The comparison is byte for byte, so reordering the client's fields fails
    // the rows.
    const QByteArray browser
        = "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:19.0) Gecko/20100101 Firefox/19.0\r\n"
          "Accept: */*\r\nAccept-Language: */*\r\nAccept-Encoding: */*\r\nConnection: close\r\n\r\n";
    QTest::newRow("HEAD") << 0 << qint64(0) << qint64(0)
                          << "HEAD /dir/file.zip?x=1 HTTP/1.1\r\nHost: 127.0.0.1:<port>\r\n" + browser;
    QTest::newRow("plain GET") << 1 << qint64(0) << qint64(0)
                               << "GET /dir/file.zip?x=1 HTTP/1.1\r\nHost: 127.0.0.1:<port>\r\n" + browser;
    const QByteArray rangeHead = "GET /dir/file.zip?x=1 HTTP/1.1\r\nHost: 127.0.0.1:<port>\r\n"
                                 "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                                 "Accept-Language: zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3\r\n"
                                 "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:17.0) Gecko/20100101 Firefox/17.0\r\n"
                                 "Accept-Encoding: deflate\r\n";
    const QByteArray rangeTail = "Connection: keep-alive\r\n\r\n";
    // A Range line is expected only when start is not negative and end is either above start or
    // -1. The pairs 0, 0 and 5, 5, an end below start and a negative start all produce a request
    // without it.
    QTest::newRow("0, 0: whole file") << 2 << qint64(0) << qint64(0) << rangeHead + rangeTail;
    QTest::newRow("100, 199") << 2 << qint64(100) << qint64(199) << rangeHead + "Range: bytes=100-199\r\n" + rangeTail;
    QTest::newRow("100, -1: open end") << 2 << qint64(100) << qint64(-1)
                                       << rangeHead + "Range: bytes=100-\r\n" + rangeTail;
    QTest::newRow("5, 5") << 2 << qint64(5) << qint64(5) << rangeHead + rangeTail;
    QTest::newRow("end below start") << 2 << qint64(10) << qint64(5) << rangeHead + rangeTail;
    QTest::newRow("negative start") << 2 << qint64(-1) << qint64(10) << rangeHead + rangeTail;
    // 5000000000 is above 4294967296, so an offset squeezed into 32 bits would come out as a
    // different number in the Range line.
    QTest::newRow("start above 4 GiB") << 2 << qint64(5000000000) << qint64(5000000099)
                                       << rangeHead + "Range: bytes=5000000000-5000000099\r\n" + rangeTail;
}

void tst_Http::requestBytes()
{
    QFETCH(int, kind);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QByteArray, expected);
    RawHttpDouble server;
    server.setReply({kOkEmpty});
    QVERIFY(server.start());
    CHttp http;
    QVERIFY(http.SetUrl(QStringLiteral("http://127.0.0.1:%1/dir/file.zip?x=1").arg(server.port()).toStdWString()));
    QVERIFY(http.Open());
    // `start` and `end` matter for kind 2 only; the other rows carry zeros.
    const bool sent = kind == 0 ? http.Head() : kind == 1 ? http.GetClose() : http.Get(start, end);
    QVERIFY(sent);
    QCOMPARE(http.ReadResponseHeader(), 200);
    // The double records requests on its own side, so the test waits for the first one before
    // reading the list. `value(0)` gives an empty array instead of an assertion if the list is
    // empty.
    QVERIFY(server.waitForRequests(1));
    QCOMPARE(server.requests().value(0), expected.replace("<port>", QByteArray::number(server.port())));
}

void tst_Http::headerSplitOverReceives()
{
    RawHttpDouble server;
    // The cuts fall inside the status code, inside a field name and inside the closing blank line,
    // so a client that parsed each receive by itself would miss all three. The fourth piece ends
    // the header and also brings "hello", the first 5 of the 11 body bytes.
    server.setReply({"HTTP/1.1 20", "0 OK\r\nContent-Le", "ngth: 11\r\n\r", "\nhello", " world"}, 30);
    QVERIFY(server.start());
    CHttp http;
    QVERIFY(http.SetUrl(QStringLiteral("http://localhost:%1/a.zip").arg(server.port()).toStdWString()));
    QVERIFY(http.Open());
    QVERIFY(http.GetClose());
    QCOMPARE(http.ReadResponseHeader(), 200);
    // The saved header is joined from four pieces and stops right after the blank line, without
    // the "hello" that came with it.
    QCOMPARE(
        QByteArray::fromStdString(http.SavedHeader()), QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n"));
    QCOMPARE(http.GetContentLength(), qint64(11));
    QCOMPARE(bodyOf(&http), QByteArray("hello world"));
}

void tst_Http::unusableHeaders_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::newRow("closed inside the header") << QList<QByteArray> {"HTTP/1.1 200 OK\r\nContent-"};
    QTest::newRow("closed at once") << QList<QByteArray> {};
    // This reply has its blank line but is only 14 bytes long: 10 for the status line and 4 for
    // the line ends.
    QTest::newRow("fewer than 16 bytes") << QList<QByteArray> {"HTTP/1.0 2\r\n\r\n"};
    // 17 bytes of status line and 71680 of filler make 71697, past the limit of 65536.
    QTest::newRow("no blank line within 64 KiB")
        << QList<QByteArray> {"HTTP/1.1 200 OK\r\n", QByteArray(70 * 1024, 'x')};
}

void tst_Http::unusableHeaders()
{
    QFETCH(QList<QByteArray>, pieces);
    RawHttpDouble server;
    // The last case keeps the connection open: only the size limit ends the reading.
    server.setReply(pieces, 0, pieces.size() == 2);
    QVERIFY(server.start());
    CHttp http;
    QVERIFY(http.SetUrl(QStringLiteral("http://127.0.0.1:%1/a.zip").arg(server.port()).toStdWString()));
    QVERIFY(http.Open());
    QVERIFY(http.Head());
    QElapsedTimer timer;
    timer.start();
    // Here 406 is the client's own answer for a header it could not use; the double sent no such
    // status. A server can send a real 406 too, as a row of `headerQueries` shows, so the number
    // alone does not tell the two apart.
    QCOMPARE(http.ReadResponseHeader(), 406);
    QVERIFY(timer.elapsed() < 10000); // the receive time-out is 20 s
    QCOMPARE(http.GetLocation(), std::wstring()); // no header was kept
    QVERIFY(!http.HasContentLength());
}

void tst_Http::headerQueries_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasLength");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("hasRange");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("utf8");
    // "invalid_location" is what `GetLocation` returns when a header was read but has no Location
    // field. It differs from the empty string returned when no header was kept.
    QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 42\r\n\r\n") << 200 << true << qint64(42)
                           << false << false << "invalid_location" << false;
    // The field name is matched with its case, so this length counts as absent: false and 0.
    QTest::newRow("lower-case field") << QByteArray("HTTP/1.1 200 OK\r\ncontent-length: 42\r\n\r\n") << 200 << false
                                      << qint64(0) << false << false << "invalid_location" << false;
    // The blank after the colon is part of the match; without it the field counts as absent.
    QTest::newRow("no blank after colon") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:42\r\n\r\n") << 200 << false
                                          << qint64(0) << false << false << "invalid_location" << false;
    // 3221225472 exceeds 2147483647, the largest signed 32-bit number, so the length has to be
    // carried in 64 bits.
    QTest::newRow("3 GiB") << QByteArray(
        "HTTP/1.1 206 Partial\r\nContent-Length: 3221225472\r\nContent-Range: bytes 0-1/2\r\n\r\n")
                           << 206 << true << qint64(3221225472) << false << true << "invalid_location" << false;
    // The field is present, so `HasContentLength` is true, but its value is too long to use and
    // the length is -1. An absent field gives 0 instead.
    QTest::newRow("value of 32 characters")
        << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray(32, '1') + "\r\n\r\n"
        << 200 << true << qint64(-1) << false << false << "invalid_location" << false;
    QTest::newRow("leading blanks, trailing text")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:   17 x\r\n\r\n") << 200 << true << qint64(17) << false
        << false << "invalid_location" << false;
    QTest::newRow("Chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n") << 200 << false
                             << qint64(0) << true << false << "invalid_location" << false;
    QTest::newRow("charset UTF-8") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\n\r\n")
                                   << 200 << false << qint64(0) << false << false << "invalid_location" << true;
    QTest::newRow("no charset") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n") << 200 << false
                                << qint64(0) << false << false << "invalid_location" << false;
    QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://h/b.zip\r\n\r\n") << 302 << false
                              << qint64(0) << false << false << "http://h/b.zip" << false;
    QTest::newRow("redirect without Location") << QByteArray("HTTP/1.1 302 Found\r\nServer: x\r\n\r\n") << 302 << false
                                               << qint64(0) << false << false << "invalid_location" << false;
    QTest::newRow("real 406") << QByteArray("HTTP/1.1 406 Not Acceptable\r\n\r\n") << 406 << false << qint64(0) << false
                              << false << "invalid_location" << false;
}

void tst_Http::headerQueries()
{
    QFETCH(QByteArray, header);
    QFETCH(int, status);
    QFETCH(bool, hasLength);
    QFETCH(qint64, length);
    QFETCH(bool, chunked);
    QFETCH(bool, hasRange);
    QFETCH(QString, location);
    QFETCH(bool, utf8);
    CHttp http;
    readFromPair(&http, header + "body");
    QCOMPARE(http.ReadResponseHeader(), status);
    QCOMPARE(http.HasContentLength(), hasLength);
    QCOMPARE(http.GetContentLength(), length);
    QCOMPARE(http.IsChunked(), chunked);
    QCOMPARE(http.HasContentRange(), hasRange);
    QCOMPARE(QString::fromStdWString(http.GetLocation()), location);
    QCOMPARE(http.IsUtf8Response(), utf8);
    // Header and body were written in one go before the client read, so `GetBody` alone is
    // expected to hold all four bytes; they must begin right after the blank line.
    const HttpBlock body = http.GetBody();
    QCOMPARE(QByteArray(body.data, body.length), QByteArray("body"));
}

void tst_Http::lastModified_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("date"); // year, month, day, hour, minute, second
    const QList<int> sunday {1994, 11, 6, 8, 49, 37};
    // A date that cannot be read gives zeros in every field, not an error.
    const QList<int> none {0, 0, 0, 0, 0, 0};
    QTest::newRow("RFC 1123") << "Sun, 06 Nov 1994 08:49:37 GMT" << sunday;
    QTest::newRow("RFC 850") << "Sunday, 06-Nov-94 08:49:37 GMT" << sunday;
    QTest::newRow("asctime") << "Sun Nov  6 08:49:37 1994" << sunday;
    QTest::newRow("month in capitals") << "Sun, 06 NOV 1994 08:49:37 GMT" << sunday;
    // An unknown month name becomes 13 while the other fields are still filled in, so a caller can
    // get a month outside 1 to 12.
    QTest::newRow("unknown month") << "Sun, 06 Foo 1994 08:49:37 GMT" << QList<int> {1994, 13, 6, 8, 49, 37};
    // Two-digit years turn at 50: 50 becomes 2050 and 51 becomes 1951. The weekday is not checked
    // against the date, since 6 November 2050 is a Sunday and the row says Monday.
    QTest::newRow("RFC 850, year 50") << "Monday, 06-Nov-50 08:49:37 GMT" << QList<int> {2050, 11, 6, 8, 49, 37};
    QTest::newRow("RFC 850, year 51") << "Monday, 06-Nov-51 08:49:37 GMT" << QList<int> {1951, 11, 6, 8, 49, 37};
    QTest::newRow("RFC 850 without comma") << "Sunday 06-Nov-94 08:49:37 GMT" << none;
    QTest::newRow("shorter than three") << "ab" << none;
}

void tst_Http::lastModified()
{
    QFETCH(QString, value);
    QFETCH(QList<int>, date);
    CHttp http;
    readFromPair(&http, "HTTP/1.1 200 OK\r\nLast-Modified: " + value.toLatin1() + "\r\n\r\n");
    QCOMPARE(http.ReadResponseHeader(), 200);
    const SYSTEMTIME t = http.GetLastModified();
    // The extra parentheses keep the commas in the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QList<int> {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}), date);
    // Both fields are unsigned, so their sum is 0 only when each is 0. The weekday therefore stays
    // 0 even for the rows that say Monday.
    QCOMPARE(int(t.wDayOfWeek) + int(t.wMilliseconds), 0);
}

void tst_Http::closeEndsBlockedReceive()
{
    RawHttpDouble server;
    server.setReply({}, 0, true); // never answers
    QVERIFY(server.start());
    CHttp http;
    QVERIFY(http.SetUrl(QStringLiteral("http://127.0.0.1:%1/a.zip").arg(server.port()).toStdWString()));
    QVERIFY(http.Open());
    QVERIFY(http.GetClose());
    // Once the request has arrived, the client has nothing left to do but wait for a reply that
    // never comes.
    QVERIFY(server.waitForRequests(1));
    QElapsedTimer timer;
    timer.start();
    // The read runs on a second thread so that this one can close the client under it. `status` is
    // declared after `http` and is destroyed first, and its destructor waits for the thread, so
    // the client outlives the read even when a check returns early.
    std::future<int> status = std::async(std::launch::async, [&http] { return http.ReadResponseHeader(); });
    // Still waiting after 200 ms shows that the read is really blocked; otherwise the close below
    // would prove nothing.
    QCOMPARE(status.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    QVERIFY(http.Close());
    QCOMPARE(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A read cut off by `Close` reports the same 406 as an unusable header.
    QCOMPARE(status.get(), 406);
    QVERIFY(timer.elapsed() < 10000); // the receive time-out is 20 s
    QVERIFY(http.IsClosed());
    QVERIFY(!http.Close()); // already closed
    QVERIFY(!http.Head());
}

void tst_Http::refusedConnection()
{
    quint16 port;
    {
        // The inner block destroys the double before the client connects. Its port number is kept,
        // and nothing is expected to listen there any more.
        RawHttpDouble server; // a port that was free a moment ago
        QVERIFY(server.start());
        port = server.port();
    }
    CHttp http;
    QVERIFY(http.SetUrl(QStringLiteral("http://127.0.0.1:%1/a.zip").arg(port).toStdWString()));
    QVERIFY(!http.Open());
    // Port 80 is valid, so the empty host is the reason for the refusal.
    QVERIFY(!http.Connect(std::string(), 80));
}

// The guiless main creates a `QCoreApplication`, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_Http)
#include "tst_http.moc"
