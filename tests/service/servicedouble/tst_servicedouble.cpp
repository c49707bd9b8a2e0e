// The double's own checks, driven by a raw client so that nothing of the product is involved.
#include "DoubleCrypto.h"
#include "ServiceDouble.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

struct RawReply
{
    int status = 0;
    QByteArray body;
};

// Sends one request and waits up to 10 seconds for its end. The wait runs the event loop, which
// the double needs too, since it answers on this same thread. A null body makes a GET; an empty
// but non-null one would still be a POST.
RawReply post(const QString &url, const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest request {QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Headers go out as raw bytes, so a test can send a malformed token or authorization just as
    // its row spells it.
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = body.isNull() ? manager.get(request) : manager.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(10000);
    RawReply out;
    // Without an HTTP answer the attribute is invalid and toInt() gives 0, which matches none of
    // the statuses the tests expect.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    delete reply;
    return out;
}

// Builds a header value the way the document double expects it: AES-128 under the shared key and
// vector, then Base64. The plain text is left to the caller, so rows can spoil its wording while
// the enciphering stays right.
QByteArray token(const QByteArray &plain)
{
    return DoubleCrypto::aesEncrypt(
        QStringLiteral("aes128"), DoubleCrypto::documentKey(), DoubleCrypto::documentIv(), plain)
        .toBase64();
}

} // namespace

class tst_ServiceDouble : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void documentToken_data();
    void documentToken();
    void documentReplyEncodings();
    void memberAuthorization_data();
    void memberAuthorization();
    void memberEnvelope_data();
    void memberEnvelope();
    void memberPlusStaysPlus();
    void keepAliveAndClose();
    void headerTooLarge();
    void arrivedRequestsServedOnAsk();

private:
    // One double serves all the tests, so replies, handlers and recorded calls outlive the test
    // that made them. That is why tests clear the calls before counting them and switch the
    // weather token check back on at their end.
    ServiceDouble m_double;
};

// Qt Test runs this before the other slots and their data functions, so those can rely on running
// services with known base URLs. Document and member must differ in base URL, or a request could
// reach the wrong one.
void tst_ServiceDouble::initTestCase()
{
    QVERIFY(m_double.start());
    QVERIFY(m_double.document().baseUrl().startsWith(QLatin1String("http://127.0.0.1:")));
    QVERIFY(m_double.document().baseUrl() != m_double.member().baseUrl());
    // Registered by path alone; documentToken asks for "/api/ping?a=1" and still expects this
    // reply.
    m_double.document().setReply(
        QStringLiteral("/api/ping"), QJsonObject {{"state", "200"}}, DocumentServiceDouble::Encoding::Plain);
}

void tst_ServiceDouble::documentToken_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("accepted");
    // The accepted plain text is a key text, an underscore, a number with six decimals, an
    // underscore and an address that may be empty. Each refused row departs from this in one
    // respect, so a failure points at the rule that broke.
    QTest::newRow("with hardware address") << token("mavrotinqesk8352_123456.789012_AA:BB:CC:DD:EE:0F") << true;
    QTest::newRow("without hardware address") << token("mavrotinqesk8352_5.000000_") << true;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("wrong key text") << token("mavrotinqesk8353_5.000000_") << false;
    QTest::newRow("no decimals") << token("mavrotinqesk8352_5_") << false;
    QTest::newRow("not enciphered") << QByteArray("mavrotinqesk8352_5.000000_").toBase64() << false;
    QTest::newRow("not Base64") << QByteArray("#####") << false;
    // The text and vector are those of the accepted row without an address, so only the key can
    // cause the refusal.
    QByteArray otherKey = DoubleCrypto::aesEncrypt(
        QStringLiteral("aes128"), "0000000000000000", DoubleCrypto::documentIv(), "mavrotinqesk8352_5.000000_");
    QTest::newRow("other key") << otherKey.toBase64() << false;
}

void tst_ServiceDouble::documentToken()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, accepted);
    m_double.document().clearCalls();
    QList<QPair<QByteArray, QByteArray>> headers;
    // The "missing" row must send no header at all, which is a different case from sending an
    // empty one.
    if (!header.isEmpty())
        headers.append({"servicecheckrole", header});
    const RawReply reply = post(m_double.document().baseUrl() + QLatin1String("/api/ping?a=1"), QByteArray(), headers);
    QCOMPARE(reply.status, accepted ? 200 : 403);
    // A refused request is recorded as well, with tokenValid false, so a test can look at what was
    // sent even after a 403.
    QCOMPARE(m_double.document().calls().size(), 1);
    const DocumentCall &call = m_double.document().calls().first();
    QCOMPARE(call.tokenValid, accepted);
    QCOMPARE(call.request.method, QByteArray("GET"));
    QCOMPARE(call.request.target, QByteArray("/api/ping?a=1"));
}

// Checks the encoder without any network. Objects are compared rather than bytes, so key order and
// spacing in the JSON do not matter, and the non-ASCII value shows that the text survives both
// encodings.
void tst_ServiceDouble::documentReplyEncodings()
{
    const QJsonObject object {{"state", "200"}, {"data", QStringLiteral("工程")}};
    const QByteArray plain = DocumentServiceDouble::encode(object, DocumentServiceDouble::Encoding::Plain);
    QCOMPARE(QJsonDocument::fromJson(plain).object(), object);
    const QByteArray aes = DocumentServiceDouble::encode(object, DocumentServiceDouble::Encoding::Aes128);
    bool ok = false;
    const QByteArray opened = DoubleCrypto::aesDecrypt(QStringLiteral("aes128"), DoubleCrypto::documentKey(),
        DoubleCrypto::documentIv(), QByteArray::fromBase64(aes), &ok);
    QVERIFY(ok);
    QCOMPARE(QJsonDocument::fromJson(opened).object(), object);
}

void tst_ServiceDouble::memberAuthorization_data()
{
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::newRow("right") << DoubleCrypto::basicAuthorization() << 200;
    QTest::newRow("missing") << QByteArray() << 401;
    QTest::newRow("wrong password") << "Basic " + QByteArray("KVEP:00000000000000000000000000000000").toBase64() << 401;
    QTest::newRow("lower-case scheme") << "basic " + QByteArray("KVEP:7b1d94c28f06a35e9d4b72c01f8e6a3d").toBase64()
                                       << 401;
}

void tst_ServiceDouble::memberAuthorization()
{
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    MemberServiceDouble &member = m_double.member();
    member.clearCalls();
    member.setReply(QStringLiteral("/api/LoginStatus"), "{\"statusCode\":\"200\"}");
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization});
    // With an empty aesKey the param is only Base64 of the JSON, not enciphered, and the reply
    // comes back the same way. The body is the same in every row, so the status depends on the
    // authorization alone.
    const QByteArray body = "aesKey=&param=" + QByteArray("{\"ticket\":\"t\"}").toBase64();
    const RawReply reply = post(member.baseUrl() + QLatin1String("/api/LoginStatus"), body, headers);
    QCOMPARE(reply.status, status);
    QCOMPARE(member.calls().size(), 1);
    QCOMPARE(member.calls().first().authorized, status == 200);
    if (status == 200)
        QCOMPARE(QByteArray::fromBase64(reply.body), QByteArray("{\"statusCode\":\"200\"}"));
}

void tst_ServiceDouble::memberEnvelope_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    // AES-256 takes a 32-byte key. It is wrapped with the member double's own key pair, so the
    // double can unwrap it, while param is enciphered under the bare key.
    const QByteArray key(32, '\x05');
    const QByteArray json("{\"parameter\":\"a\"}");
    const QByteArray wrapped = m_double.member().key().encryptForTest(key).toBase64();
    const QByteArray param
        = DoubleCrypto::aesEncrypt(QStringLiteral("aes256"), key, DoubleCrypto::envelopeIv(), json).toBase64();
    QTest::newRow("sound") << "aesKey=" + wrapped + "&param=" + param << true;
    QTest::newRow("empty key") << "aesKey=&param=" + param << false;
    // 128 letters are well-formed Base64 for 96 bytes, so the refusal cannot be put down to the
    // decoding.
    QTest::newRow("key wrapped for another") << "aesKey=" + QByteArray(128, 'A') + "&param=" + param << false;
    // Both fields are sound by themselves; they fail only together, because the wrapped key is not
    // the one param was enciphered with.
    QTest::newRow("param under another key") << "aesKey=" + wrapped + "&param="
            + DoubleCrypto::aesEncrypt(
                QStringLiteral("aes256"), QByteArray(32, '\x06'), DoubleCrypto::envelopeIv(), json)
                  .toBase64() << false;
    QTest::newRow("param not Base64") << "aesKey=" + wrapped + "&param=%%%" << false;
    // The order of the fields is part of the format: the same two values that pass in the "sound"
    // row are refused when param comes first.
    QTest::newRow("fields swapped") << "param=" + param + "&aesKey=" + wrapped << false;
    // The wrapping's padding is random, and a short key's Base64 may hold neither '+' nor '/':
    // wrap again until there is one to spoil.
    QByteArray spoilable = wrapped;
    for (int i = 0; i < 100 && !spoilable.contains('+') && !spoilable.contains('/'); ++i)
        spoilable = m_double.member().key().encryptForTest(key).toBase64();
    QTest::newRow("blank for plus") << "aesKey=" + spoilable.replace('+', ' ').replace('/', ' ') + "&param=" + param
                                    << false;
}

void tst_ServiceDouble::memberEnvelope()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    MemberServiceDouble &member = m_double.member();
    member.clearCalls();
    // The handler answers with the id only if the JSON was recovered byte for byte. A wrongly
    // opened param would give "{}" and fail the comparison below, even with status 200. It
    // captures nothing, so it may stay registered after this test.
    member.setHandler(QStringLiteral("/api/GetMemberID"), [](const MemberCall &call) {
        return call.json == "{\"parameter\":\"a\"}" ? QByteArray("{\"statusCode\":\"200\",\"id\":\"7\"}")
                                                    : QByteArray("{}");
    });
    const RawReply reply = post(member.baseUrl() + QLatin1String("/api/GetMemberID"), body,
        {{"Authorization", DoubleCrypto::basicAuthorization()}});
    QCOMPARE(reply.status, accepted ? 200 : 400);
    QCOMPARE(member.calls().size(), 1);
    const MemberCall &call = member.calls().first();
    QCOMPARE(call.envelopeOk, accepted);
    // Holds for the "empty key" row too, although memberPlusStaysPlus sends an empty aesKey to
    // another path and expects false. An empty key alone therefore does not make a call count as
    // plain.
    QVERIFY(call.enciphered);
    if (accepted) {
        bool ok = false;
        // The reply is enciphered under the key the caller sent, so it is opened with the key the
        // double recorded from the request.
        const QByteArray opened = DoubleCrypto::aesDecrypt(
            QStringLiteral("aes256"), call.aesKey, DoubleCrypto::envelopeIv(), QByteArray::fromBase64(reply.body), &ok);
        QVERIFY(ok);
        QCOMPARE(opened, QByteArray("{\"statusCode\":\"200\",\"id\":\"7\"}"));
    } else {
        // A refusal leaves its reason in the recorded call and sends the client nothing but the
        // status.
        QVERIFY(!call.problem.isEmpty());
        QVERIFY(reply.body.isEmpty());
    }
}

void tst_ServiceDouble::memberPlusStaysPlus()
{
    // "{>?}" encodes to Base64 with "+" and "/"; a form decoder would turn "+" into a blank.
    const QByteArray json("{\"ticket\":\">>>???\"}");
    // The bytes :"> become "OiI+" and the next three, >>?, become "Pj4/", so this param holds both
    // characters.
    const QByteArray param = json.toBase64();
    QVERIFY(param.contains('+') || param.contains('/'));
    MemberServiceDouble &member = m_double.member();
    member.clearCalls();
    member.setReply(QStringLiteral("/api/EditMember"), "{\"statusCode\":\"200\"}");
    const RawReply reply = post(member.baseUrl() + QLatin1String("/api/EditMember"), "aesKey=&param=" + param,
        {{"Authorization", DoubleCrypto::basicAuthorization()}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(member.calls().first().json, json);
    QVERIFY(!member.calls().first().enciphered);
}

void tst_ServiceDouble::keepAliveAndClose()
{
    // Two requests on one connection, the second asking to close.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_double.weather().http().port());
    QVERIFY(socket.waitForConnected(10000));
    m_double.weather().setTokenRequired(false);
    m_double.weather().setRawReply(QStringLiteral("/x"), "hello");
    // Both requests leave in one write, so the double has to find where the first ends and keep
    // the rest for the second. %E5%B7%A5 is the UTF-8 form of the character that queryValue must
    // return.
    socket.write("GET /x HTTP/1.1\r\nHost: a\r\n\r\n"
                 "POST /x?q=%E5%B7%A5 HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    // The double runs on this thread: wait with the event loop, not the socket.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    QCOMPARE(received.count("HTTP/1.1 200 OK"), 2);
    // The socket closes only after the second answer, so that answer ends the received bytes, with
    // its close header last before the five-byte body.
    QVERIFY(received.endsWith("Connection: close\r\n\r\nhello"));
    const auto &calls = m_double.weather().calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).request.body, QByteArray("abc"));
    QCOMPARE(calls.at(1).request.queryValue(QStringLiteral("q")), QStringLiteral("工"));
    m_double.weather().setTokenRequired(true);
}

void tst_ServiceDouble::headerTooLarge()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_double.weather().http().port());
    QVERIFY(socket.waitForConnected(10000));
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    // No blank line ends this header. The 20 bytes before the filler bring it to 30 over the
    // limit, so the double must refuse on size without waiting for the header's end.
    socket.write("GET /x HTTP/1.1\r\nX: " + QByteArray(DoubleHttpServer::kMaxHeaderBytes + 10, 'a'));
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(received.startsWith("HTTP/1.1 431"));
}

// A test's program may end while a request it sent lies unread at the double (a connection not
// taken yet, or a kept-alive one with a second request): asked between tests, the double answers
// both at once, with no turn of the event loop, so the next test's state never gets them.
void tst_ServiceDouble::arrivedRequestsServedOnAsk()
{
    DocumentServiceDouble &weather = m_double.weather();
    weather.setTokenRequired(false);
    weather.setRawReply(QStringLiteral("/x"), "hello");
    weather.clearCalls();
    // Each body used below is six bytes long, as Content-Length says, so one header text fits all
    // three.
    const QByteArray request = "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 6\r\n\r\n";

    // Kept alive after its first answer, so the double has taken it.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, weather.http().port());
    QVERIFY(kept.waitForConnected(10000));
    kept.write(request + "first!");
    QTRY_COMPARE_WITH_TIMEOUT(weather.calls().size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(kept.bytesAvailable() > 0, 10000);
    // From here on the event loop does not turn.
    QTcpSocket fresh;
    fresh.connectToHost(QHostAddress::LocalHost, weather.http().port());
    // The system completes the connection from the listening queue, so this succeeds before the
    // double has accepted it.
    QVERIFY(fresh.waitForConnected(10000));
    for (QTcpSocket *socket : {&kept, &fresh}) {
        socket->write(request + (socket == &kept ? "again!" : "fresh!"));
        // Serves this socket alone, unlike the event loop, so the bytes go out while the double
        // stays idle.
        QVERIFY(socket->waitForBytesWritten(10000));
        socket->disconnectFromHost();
    }
    // Still only the first request: neither of the new ones was served before the double was
    // asked.
    QCOMPARE(weather.calls().size(), 1);

    m_double.serveArrived();
    QStringList bodies;
    for (const DocumentCall &call : weather.calls())
        bodies << QString::fromLatin1(call.request.body);
    // The order in which the two connections are served is not fixed, so the bodies are sorted
    // before comparing.
    bodies.sort();
    QCOMPARE(bodies, (QStringList {QStringLiteral("again!"), QStringLiteral("first!"), QStringLiteral("fresh!")}));
    weather.setTokenRequired(true);
}

QTEST_GUILESS_MAIN(tst_ServiceDouble)
#include "tst_servicedouble.moc"
