// Replies past their size limit end their operation with its failure value instead of filling
// the memory; files are written as they arrive. A loopback server of the test's own streams
// the replies, so no copy of them is held in this process.
#include "ResourceMeter.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers each request with a prefix, then filler bytes up to the size, then a suffix; with or
// without a Content-Length header (without it the reply ends when the connection closes).
class StreamingServer
{
public:
    // size counts the whole body, prefix and suffix included; answer() fills only what is left
    // between them. The fields are set by position in braces, so their order is part of how the
    // tests use the type.
    struct Reply
    {
        QByteArray prefix, suffix;
        qint64 size = 0;
        bool announceLength = true;
    };

    StreamingServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind() lets the kernel pick a free one. getsockname() then reads
        // back the port that baseUrl() hands out.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StreamingServer()
    {
        // The flag is set before the listening socket is shut down: that makes a blocked accept()
        // fail, serve() returns and join() can finish. join() also waits for a reply still being
        // answered.
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    QByteArray baseUrl() const { return "http://127.0.0.1:" + QByteArray::number(m_port); }
    // The reply stays in force for later requests until the next call. The lock is needed because
    // answer() reads it on the server thread.
    void setReply(const Reply &reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = reply;
    }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            answer(client);
            ::close(client);
        }
    }
    void answer(int client)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, int(n));
        }
        Reply reply;
        {
            // The reply is copied under the lock and streamed without it, so a long transfer does
            // not hold up setReply().
            std::lock_guard<std::mutex> lock(m_mutex);
            reply = m_reply;
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        // Without this header only the closing connection marks the end of the body, so the client
        // cannot know the size beforehand and has to count what arrives.
        if (reply.announceLength)
            head += "Content-Length: " + QByteArray::number(reply.size) + "\r\n";
        head += "\r\n";
        if (!sendAll(client, head) || !sendAll(client, reply.prefix))
            return;
        // One block of 1 MiB is sent again and again through fromRawData(), which does not copy,
        // so even a 1 GiB reply costs this process about 1 MiB on the sending side.
        const QByteArray filler(1 << 20, 'x');
        // In fileReplies() the prefix has 17 bytes and the suffix 4, so size - 21 filler bytes go
        // between them.
        qint64 left = reply.size - reply.prefix.size() - reply.suffix.size();
        while (left > 0) {
            const int piece = int(qMin<qint64>(left, filler.size()));
            if (!sendAll(client, QByteArray::fromRawData(filler.constData(), piece)))
                return;
            left -= piece;
        }
        sendAll(client, reply.suffix);
        ::shutdown(client, SHUT_WR);
        // Reads until the client closes its side. Closing a socket with unread input can reset the
        // connection and lose the last bytes of the reply on their way.
        while (::recv(client, buffer, sizeof buffer, 0) > 0) { }
    }
    static bool sendAll(int client, const QByteArray &bytes)
    {
        qint64 sent = 0;
        while (sent < bytes.size()) {
            // send() may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
            // turns a connection dropped by the client, as expected for oversized replies, into an
            // error return instead of a SIGPIPE that would end the test process.
            const ssize_t n = ::send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    Reply m_reply;
    std::thread m_thread;
};

} // namespace

// Each test sets the server's one reply, calls the real client and compares its return value; the
// file tests also check peak memory and what is left in a temporary folder.
class tst_ReplyLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void jsonReplies_data();
    void jsonReplies();
    void fileReplies_data();
    void fileReplies();
    void tableFileReplies_data();
    void tableFileReplies();

private:
    QCA::Initializer m_init;
    std::unique_ptr<StreamingServer> m_server;
};

void tst_ReplyLimits::initTestCase()
{
    m_server = std::make_unique<StreamingServer>();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_server->baseUrl());
}

void tst_ReplyLimits::cleanupTestCase()
{
    // The managers go first: answer() drains a connection until the client closes it, and the
    // server's destructor waits for that thread.
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
    m_server.reset();
}

void tst_ReplyLimits::jsonReplies_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("result");
    // The limit itself is still allowed; one byte more fails, whether the length is known from the
    // header or only found by counting.
    QTest::newRow("at the limit") << kMaxJsonReplyBytes << true << 1;
    QTest::newRow("one byte over") << kMaxJsonReplyBytes + 1 << true << -1;
    QTest::newRow("one byte over, length not announced") << kMaxJsonReplyBytes + 1 << false << -1;
    QTest::newRow("1 GiB, length not announced") << (qint64(1) << 30) << false << -1;
}

void tst_ReplyLimits::jsonReplies()
{
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    QFETCH(int, result);
    // The filler lands inside the "pad" string, so the body is valid JSON at every size and only
    // the limit can make the call fail.
    m_server->setReply({R"({"state":"200","pad":")", R"("})", size, announced});
    QCOMPARE(YDKServerManager::instance()->changeCounter(QStringLiteral("t1"), 1), result);
}

void tst_ReplyLimits::fileReplies_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("result");
    QTest::newRow("at the limit") << kMaxFileReplyBytes << true << 1;
    QTest::newRow("one byte over") << kMaxFileReplyBytes + 1 << true << -1;
    QTest::newRow("one byte over, length not announced") << kMaxFileReplyBytes + 1 << false << -1;
}

// The largest file that is allowed arrives whole without the memory to hold it.
void tst_ReplyLimits::fileReplies()
{
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    QFETCH(int, result);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Rows that write the file need that much disk, and the tests running beside this one need
    // room too: filling the disk would fail them instead of this one.
    const qint64 written = announced && result != 1 ? 0 : size;
    // An oversized reply that announces its length is taken to need no disk, so written is 0 and
    // its row is not skipped here. The other rows need their size plus 4 GiB.
    const qint64 room = QStorageInfo(dir.path()).bytesAvailable();
    if (written > 0 && room < written + (qint64(4) << 30))
        QSKIP(qPrintable(QStringLiteral("needs %1 MiB of free disk, %2 MiB free").arg(written >> 20).arg(room >> 20)));
    m_server->setReply({"attachment start ", " end", size, announced});
    int got = 0;
    const resourcemeter::Measure used = resourcemeter::measure(
        [&] { got = YDKServerManager::instance()->downloadAcsoryFile("att1", "big.bin", folder); });
    QCOMPARE(got, result);
    // A negative peak means there is no figure to check; the result and the files are still
    // compared.
    if (used.peakMiB >= 0) {
        qInfo("peak resident size during the download: %lld MiB above the start", used.peakMiB);
        QVERIFY2(used.peakMiB < 300, qPrintable(QString::number(used.peakMiB)));
    }
    // Hidden files are listed too, so a temporary file with a leading dot would also count as left
    // behind.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (result == 1) {
        QCOMPARE(left, QStringList {QStringLiteral("big.bin")});
        QCOMPARE(QFileInfo(folder + "big.bin").size(), size);
        QFile file(folder + "big.bin");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The 17 bytes of the prefix and the 4 of the suffix show, with the size, that both ends
        // are in place without reading the whole file into memory.
        QCOMPARE(file.read(17), QByteArray("attachment start "));
        QVERIFY(file.seek(size - 4));
        QCOMPARE(file.read(4), QByteArray(" end"));
    } else {
        // Nothing half-written stays behind.
        QCOMPARE(left, QStringList());
    }
}

void tst_ReplyLimits::tableFileReplies_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("announced");
    for (bool table : {true, false}) {
        for (bool announced : {true, false}) {
            QTest::addRow("%s, length %s", table ? "table" : "template", announced ? "announced" : "not announced")
                << table << announced;
        }
    }
}

// Tables and templates are decoded in memory: their replies stop at 64 MiB while arriving.
void tst_ReplyLimits::tableFileReplies()
{
    QFETCH(bool, table);
    QFETCH(bool, announced);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    m_server->setReply({"table start ", " end", (qint64(1) << 30) - 1, announced});
    // The expected warning has to be registered before the call. The test fails if it does not
    // appear, so this also checks that the limit, and not some other error, ended the download.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^reply larger than %1 bytes: /api/v2/interface/").arg(kMaxTableFileBytes)));
    int got = 0;
    const resourcemeter::Measure used = resourcemeter::measure([&] {
        got = table ? YDKServerManager::instance()->downloadTable(QStringLiteral("t1"), folder, QString())
                    : YDKServerManager::instance()->downloadTemplate(QStringLiteral("m1"), folder + "m1.ydk");
    });
    // The two methods report failure differently: downloadTable() with -1, downloadTemplate() with
    // 0.
    QCOMPARE(got, table ? -1 : 0);
    if (used.peakMiB >= 0) {
        qInfo("peak resident size during the download: %lld MiB above the start", used.peakMiB);
        QVERIFY2(used.peakMiB < 200, qPrintable(QString::number(used.peakMiB)));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_ReplyLimits)
#include "tst_replylimits.moc"
