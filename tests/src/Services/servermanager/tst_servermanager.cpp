/*
 * Runs the real YDKServerManager and YDKUserManager against a scripted HTTP service and checks the
 * returned values, the logged messages and the requests that arrived. A typical test sets the
 * reply for one path, calls the client and then reads the recorded calls. The tests share the
 * service double, the message log and the global time-outs, so init() empties the records and
 * cleanup() restores the time-outs around each row. The client finds the service through an
 * environment variable, which initTestCase() sets once the double is running.
 */
#include "DebugLog.h"
#include "DoubleCrypto.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QtTest>

namespace {

const QString kCheckNamePath = QStringLiteral("/api/v2/interface/proj/checkName");

} // namespace

class tst_ServerManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void checkNameResults_data();
    void checkNameResults();
    void tokenOnEveryRequest();
    void queryValuesEncoded_data();
    void queryValuesEncoded();
    void serviceNeverAnswers();
    void serviceDown();
    void decryptResponse_data();
    void decryptResponse();
    void userManagerSession();
    void positionsOfKind_data();
    void positionsOfKind();

private:
    QCA::Initializer m_init;
    // Declared after m_init and therefore destroyed before it, while QCA is still initialised.
    ServiceDouble m_double;
};

void tst_ServerManager::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    DebugLog::install();
}

void tst_ServerManager::init()
{
    // Qt Test calls init() before every data row. The tests compare the whole log and count calls
    // exactly, so one leftover entry would fail the next row.
    DebugLog::messages().clear();
    m_double.document().clearCalls();
}

void tst_ServerManager::cleanup()
{
    // Done here and not at the end of the test that shortens a time-out, because a failed check
    // returns from the test at once while cleanup() still runs.
    networkTimeouts() = YDKNetworkTimeouts();
}

void tst_ServerManager::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// The expected results are 1 for a free name, 0 for a taken name or a body that is not readable
// JSON, 2 for a failed request and 3 for JSON whose state is not the string "200".
void tst_ServerManager::checkNameResults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("log");
    const QStringList none;
    QTest::newRow("free") << 200 << QByteArray(R"({"state":"200","data":"true"})") << false << 1 << none;
    QTest::newRow("taken") << 200 << QByteArray(R"({"state":"200","data":"false"})") << false << 0 << none;
    // Only the lower-case string "true" counts as free. "True" and the JSON boolean true both give
    // 0, the same as a taken name.
    QTest::newRow("data True in capitals")
        << 200 << QByteArray(R"({"state":"200","data":"True"})") << false << 0 << none;
    QTest::newRow("data as JSON boolean") << 200 << QByteArray(R"({"state":"200","data":true})") << false << 0 << none;
    // The state is compared as a string, so the number 200 gives 3 although data says "true".
    QTest::newRow("state 200 as number") << 200 << QByteArray(R"({"state":200,"data":"true"})") << false << 3 << none;
    QTest::newRow("state 500") << 200 << QByteArray(R"({"state":"500","data":"true"})") << false << 3 << none;
    QTest::newRow("state missing") << 200 << QByteArray(R"({"data":"true"})") << false << 3 << none;
    QTest::newRow("root is an array") << 200 << QByteArray("[1,2]") << false << 3 << none;
    // Text that is not JSON gives 0, while the array above, which is JSON but has no state, gives
    // 3. Neither logs a message.
    QTest::newRow("HTML body") << 200 << QByteArray("<html><body>busy</body></html>") << false << 0 << none;
    QTest::newRow("empty body") << 200 << QByteArray() << false << 0 << none;
    // checkName() expects a plain reply: the enciphered form of a body that would give 1 ends as
    // 0, like other unreadable text.
    QTest::newRow("enciphered reply to a plain operation")
        << 200 << QByteArray(R"({"state":"200","data":"true"})") << true << 0 << none;
    // The body alone would give 1, but the HTTP status decides. The 401 in the message is Qt's
    // QNetworkReply::InternalServerError, not an HTTP status.
    QTest::newRow("HTTP 500") << 500 << QByteArray(R"({"state":"200","data":"true"})") << false << 2
                              << QStringList {"checkName reply error:: 401"};
}

void tst_ServerManager::checkNameResults()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, encrypted);
    QFETCH(int, result);
    QFETCH(QStringList, log);
    m_double.document().setRawReply(kCheckNamePath, encrypted ? DoubleCrypto::documentReply(body) : body, status);
    QCOMPARE(YDKServerManager::instance()->checkName(QStringLiteral("u1"), QStringLiteral("工程")), result);
    QCOMPARE(DebugLog::messages(), log);
    // One recorded call also shows that the client does not try again after a failure.
    QCOMPARE(m_double.document().calls().size(), 1);
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void tst_ServerManager::tokenOnEveryRequest()
{
    m_double.document().setReply(
        kCheckNamePath, QJsonObject {{"state", "200"}, {"data", "true"}}, DocumentServiceDouble::Encoding::Plain);
    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->checkName(QStringLiteral("u"), QStringLiteral("a")), 1);
    QCOMPARE(client->checkName(QStringLiteral("u"), QStringLiteral("b")), 1);
    const auto &calls = m_double.document().calls();
    QCOMPARE(calls.size(), 2);
    for (const DocumentCall &call : calls)
        QVERIFY2(call.tokenValid, qPrintable(call.token));
    // The raw headers and the tokens recorded by the double must both differ between the two
    // calls, so a token that is built once and reused would fail here even if it is valid.
    QVERIFY(calls.at(0).request.header("servicecheckrole") != calls.at(1).request.header("servicecheckrole"));
    QVERIFY(calls.at(0).token != calls.at(1).token);
}

void tst_ServerManager::queryValuesEncoded_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameOnServer");
    QTest::addColumn<QString>("userOnServer");
    QTest::newRow("plain") << "u1"
                           << "project"
                           << "project"
                           << "u1";
    // A hash is replaced by the text 0x0023 before it is sent, so "A#B#" arrives as
    // "A0x0023B0x0023". The characters in the rows below arrive unchanged.
    QTest::newRow("hash becomes 0x0023") << "u#1"
                                         << "A#B#"
                                         << "A0x0023B0x0023"
                                         << "u0x00231";
    // Sent without encoding, this name would end at the ampersand and add a second userid
    // parameter.
    QTest::newRow("ampersand and equals stay in the value") << "u"
                                                            << "a&userid=x"
                                                            << "a&userid=x"
                                                            << "u";
    QTest::newRow("plus and blank") << "u"
                                    << "a+b c"
                                    << "a+b c"
                                    << "u";
    // %2 looks like a QString::arg() placeholder and %23 like an encoded hash. Both have to arrive
    // as the text that was typed.
    QTest::newRow("percent and placeholder text") << "u"
                                                  << "%2 and %23"
                                                  << "%2 and %23"
                                                  << "u";
    QTest::newRow("Chinese") << "u" << QStringLiteral("住宅楼一期") << QStringLiteral("住宅楼一期") << "u";
}

void tst_ServerManager::queryValuesEncoded()
{
    QFETCH(QString, userId);
    QFETCH(QString, name);
    QFETCH(QString, nameOnServer);
    QFETCH(QString, userOnServer);
    m_double.document().setReply(
        kCheckNamePath, QJsonObject {{"state", "200"}, {"data", "true"}}, DocumentServiceDouble::Encoding::Plain);
    QCOMPARE(YDKServerManager::instance()->checkName(userId, name), 1);
    QCOMPARE(m_double.document().calls().size(), 1);
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.queryValue(QStringLiteral("projName")), nameOnServer);
    QCOMPARE(request.queryValue(QStringLiteral("userid")), userOnServer);
    QCOMPARE(request.queryValue(QStringLiteral("random")), QStringLiteral("123"));
    // These two checks look at the raw query: two ampersands mean exactly three parameters, with
    // random last. An ampersand from a value that was not encoded would raise the count.
    QVERIFY(request.query.endsWith("&random=123"));
    QCOMPARE(request.query.count('&'), 2);
}

void tst_ServerManager::serviceNeverAnswers()
{
    m_double.document().setSilent(kCheckNamePath);
    networkTimeouts().jsonCallMs = 300;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(YDKServerManager::instance()->checkName(QStringLiteral("u"), QStringLiteral("n")), 2);
    QVERIFY(clock.elapsed() < 10000); // the time-out set above, not a wait without end
    // 5 is QNetworkReply::OperationCanceledError: the request was cancelled when the 300 ms ran
    // out, and checkName() reports it as 2 like other failed requests.
    QCOMPARE(DebugLog::messages(), QStringList {"checkName reply error:: 5"});
}

void tst_ServerManager::serviceDown()
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), because a closed QTcpServer reports port 0.
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(probe.serverPort());
    probe.close();
    const QByteArray variable = serviceUrlVariable(YDKService::Document).toLatin1();
    qputenv(variable.constData(), url);
    // The result is kept and the address restored before anything is compared. A failed QCOMPARE
    // returns at once and would leave the later tests calling a dead port.
    const int result = YDKServerManager::instance()->checkName(QStringLiteral("u"), QStringLiteral("n"));
    qputenv(variable.constData(), m_double.document().baseUrl().toLatin1());
    QCOMPARE(result, 2);
    // 1 is QNetworkReply::ConnectionRefusedError.
    QCOMPARE(DebugLog::messages(), QStringList {"checkName reply error:: 1"});
}

void tst_ServerManager::decryptResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("plain");
    const QByteArray json = QStringLiteral(R"({"state":"200","data":"资料"})").toUtf8();
    const QByteArray encoded = DoubleCrypto::documentReply(json);
    QByteArray wrapped;
    // Breaks the text after every 10 characters, so 24 characters become pieces of 10, 10 and 4,
    // each followed by a line break. Decryption has to ignore the breaks.
    for (int i = 0; i < encoded.size(); i += 10)
        wrapped += encoded.mid(i, 10) + "\r\n";
    QTest::newRow("one line") << encoded << json;
    QTest::newRow("with line breaks") << wrapped << json;
    // Text that is not enciphered gives an empty result; it is not passed through. The comparison
    // does not tell a null QByteArray from an empty one.
    QTest::newRow("plain JSON") << json << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_ServerManager::decryptResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, plain);
    QCOMPARE(YDKServerManager::instance()->decryptResponse(body), plain);
}

void tst_ServerManager::userManagerSession()
{
    YDKUserManager *users = YDKUserManager::instance();
    QCOMPARE(users, YDKUserManager::instance());
    // Setting the id is not a login: getUserId() throws until markLoggedIn() is called, and throws
    // again after logout().
    users->setUserId(QStringLiteral("42"));
    try {
        users->getUserId();
        QFAIL("getUserId must throw before login");
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("用户未登录"));
        QCOMPARE(e.code(), -1);
    }
    users->markLoggedIn();
    QCOMPARE(users->getUserId(), QStringLiteral("42"));
    users->logout();
    QVERIFY_EXCEPTION_THROWN(users->getUserId(), YDKException);

    // The two ends differ: -1 gives a list with one empty string, 34 an empty list. first() is
    // therefore valid for -1 but not for 34.
    QCOMPARE(users->getCities(-1), QStringList {QString()});
    QCOMPARE(users->getCities(31), QStringList {QStringLiteral("北京市")});
    QCOMPARE(users->getCities(0).first(), QStringLiteral("石家庄市"));
    QVERIFY(users->getCities(34).isEmpty());

    // The name check goes to the document service unchanged.
    m_double.document().setReply(
        kCheckNamePath, QJsonObject {{"state", "200"}, {"data", "false"}}, DocumentServiceDouble::Encoding::Plain);
    // The user is logged out by now; the call still works because the id is passed in and not
    // taken from the session.
    QCOMPARE(users->checkProjectName(QStringLiteral("42"), QStringLiteral("name")), 0);
    QCOMPARE(m_double.document().calls().last().request.queryValue(QStringLiteral("userid")), QStringLiteral("42"));
}

void tst_ServerManager::positionsOfKind_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QStringList>("pairs"); // "kind=name" in the map's order
    // QMultiMap sorts by key and puts the latest value of equal keys first, hence element before
    // floor and 2层 before 1层. The element entry stays although the test asks for "floor", so the
    // client does not filter the reply by kind.
    QTest::newRow("two kinds, several names")
        << 200
        << QByteArray(R"({"state":"200","data":[{"floor":"floor","name":"1层"},{"floor":"floor","name":"2层"},)"
                      R"({"floor":"element","name":"柱"}]})")
        << true << QStringList {"element=柱", "floor=2层", "floor=1层"};
    QTest::newRow("empty data") << 200 << QByteArray(R"({"state":"200","data":[]})") << true << QStringList();
    QTest::newRow("state 500") << 200 << QByteArray(R"({"state":"500","data":[{"floor":"floor","name":"1层"}]})")
                               << true << QStringList();
    QTest::newRow("state as number") << 200 << QByteArray(R"({"state":200,"data":[{"floor":"floor","name":"1层"}]})")
                                     << true << QStringList();
    // The reverse of checkName(): this operation expects an enciphered reply, and a plain one
    // gives no entries.
    QTest::newRow("plain reply") << 200 << QByteArray(R"({"state":"200","data":[{"floor":"floor","name":"1层"}]})")
                                 << false << QStringList();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << true << QStringList();
    QTest::newRow("HTTP 500") << 500 << QByteArray(R"({"state":"200","data":[{"floor":"floor","name":"1层"}]})") << true
                              << QStringList();
}

void tst_ServerManager::positionsOfKind()
{
    QFETCH(int, status);
    QFETCH(QByteArray, json);
    QFETCH(bool, encrypted);
    QFETCH(QStringList, pairs);
    const QString path = QStringLiteral("/api/v2/interface/getPosition");
    m_double.document().setRawReply(path, encrypted ? DoubleCrypto::documentReply(json) : json, status);
    const auto positions = YDKServerManager::instance()->getPosition(QStringLiteral("p#1 &x"), QStringLiteral("floor"));
    // Each failure row expects an empty map, not a null pointer.
    QVERIFY(positions);
    QStringList got;
    for (auto it = positions->cbegin(); it != positions->cend(); ++it)
        got << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(got, pairs);
    QCOMPARE(m_double.document().calls().size(), 1);
    const DocumentCall &call = m_double.document().calls().first();
    QVERIFY(call.tokenValid);
    QCOMPARE(call.request.method, QByteArray("GET"));
    // Unlike in checkName(), the hash arrives as it is and is not turned into 0x0023.
    QCOMPARE(call.request.queryValue(QStringLiteral("proid")), QStringLiteral("p#1 &x"));
    QCOMPARE(call.request.queryValue(QStringLiteral("cj")), QStringLiteral("floor"));
    // Only the request error is counted, so other messages, such as one about an unreadable body,
    // do not matter here. It has to appear once for HTTP 500 and not at all for status 200.
    const QStringList errors = DebugLog::messages().filter(QStringLiteral("getPosition reply error::"));
    QCOMPARE(errors.size(), status == 200 ? 0 : 1);
}

QTEST_GUILESS_MAIN(tst_ServerManager)
#include "tst_servermanager.moc"
