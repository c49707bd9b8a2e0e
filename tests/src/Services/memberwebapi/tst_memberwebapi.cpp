/*
 * Runs the member client against a service double over local HTTP and checks both directions: the
 * exact request that goes out and the value made from each reply. initTestCase() prepares what all
 * tests share, namely the double, a program folder with the public key, the service address in the
 * environment and a logged-in user. A test then scripts a reply for a path, calls the client
 * singleton and compares. The double answers on the test's thread, so a call made there depends on
 * the client keeping events flowing while it waits. The last tests cover time-outs, nested calls
 * and a login on a second thread.
 */
#include "CYDKHttps.h"
#include "DoubleCrypto.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMemberWebApi.h"
#include "YDKUserManager.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The values travel through int columns of the data tables and are cast back before run() gets
// them.
enum Operation { Login, LoginStatus, MemberInformation, EditMember, ChangePassword, GetMemberID };

YDKMemberInfo sampleMember()
{
    YDKMemberInfo m;
    m.name = QStringLiteral("张三");
    m.gender = 1;
    m.age = 30;
    m.phone = QStringLiteral("13800000000");
    m.qq = QStringLiteral("10001");
    m.email = QStringLiteral("a@b.c");
    m.title = QStringLiteral("工程师");
    m.duties = QStringLiteral("资料员");
    m.station = QStringLiteral("技术");
    // The quotes must arrive escaped in the JSON and the ">>>" unchanged, as the "edit member" row
    // spells out.
    m.nickName = QStringLiteral("say \"hi\" >>>");
    m.detailAddress = QStringLiteral("路 1 号");
    m.workingYears = 0;
    return m;
}

// Runs one operation and returns a text form of its result.
QString run(Operation op)
{
    YDKMemberWebApi *api = YDKMemberWebApi::instance();
    switch (op) {
    case Login: {
        const YDKLoginReply r = api->loginAndDataInter(QStringLiteral("user"), QStringLiteral("pw"));
        return QString::number(r.statusCode);
    }
    // This call takes no ticket, so the "T1" and "user" expected in its request come from
    // YDKUserManager. The calls below pass "T2" and "T3", which shows that an argument is not
    // replaced by the stored ticket.
    case LoginStatus: return QString::number(api->loginStatus());
    case MemberInformation: return api->memberInformation(QStringLiteral("T2")).errorMessage;
    case EditMember: return api->editMember(sampleMember(), QStringLiteral("T3")) ? "true" : "false";
    case ChangePassword:
        return api->changePassword(QStringLiteral("user"), QStringLiteral("old"), QStringLiteral("new")) ? "true"
                                                                                                         : "false";
    case GetMemberID: return api->getMemberID(QStringLiteral("acct"));
    }
    return {};
}

} // namespace

class tst_MemberWebApi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void requestBodies_data();
    void requestBodies();
    void loginReplies_data();
    void loginReplies();
    void loginStatusReplies_data();
    void loginStatusReplies();
    void memberInformationReplies();
    void simpleReplies_data();
    void simpleReplies();
    void passwordWithSpecialCharacters();
    void missingKeyFile();
    void envelopeRules();
    void serviceNeverAnswers();
    void callInsideAnotherCallsWait();
    void loginOnItsOwnThread();

private:
    // Declared first, so QCA is ready before the double is built and is shut down only after the
    // double is gone.
    QCA::Initializer m_init;
    ServiceDouble m_double;
    // Holds the public key file that the client enciphers with; missingKeyFile() points the client
    // elsewhere for a while.
    QTemporaryDir m_programDir;
};

// The order matters: the double is started before its address is read, and folder, key, address
// and user are in place before the first client call.
void tst_MemberWebApi::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    QVERIFY(m_double.start());
    platform::setProgramFolderOverride(m_programDir.path());
    QVERIFY(m_double.writePublicKey(m_programDir.path()));
    qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
    // These two values reappear in the body expected from the "login status" row.
    YDKUserManager::instance()->setTicket(QStringLiteral("T1"));
    YDKUserManager::instance()->setUserName(QStringLiteral("user"));
}

// Several tests count the recorded calls, so those of the previous row have to go first.
void tst_MemberWebApi::init()
{
    m_double.member().clearCalls();
}

// Runs after failed tests too, so the 300 ms limit of serviceNeverAnswers() cannot reach a later
// test.
void tst_MemberWebApi::cleanup()
{
    networkTimeouts() = YDKNetworkTimeouts();
}

// The singletons are released here, while m_init still keeps QCA alive; the members of the test
// object are destroyed later.
void tst_MemberWebApi::cleanupTestCase()
{
    YDKMemberWebApi::releaseInstance();
    YDKUserManager::releaseInstance();
    platform::setProgramFolderOverride(QString());
}

// The JSON is compared as text, so field order and value types count. In "edit member", gender and
// age go out as the texts "1" and "30", but workingYears as the number 0.
void tst_MemberWebApi::requestBodies_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("enciphered");
    QTest::addColumn<QString>("json");
    QTest::newRow("login") << int(Login) << "/api/LoginAndDataInter" << true
                           << R"({"loginName":"user","password":"pw","pCode":"KVEP"})";
    QTest::newRow("login status") << int(LoginStatus) << "/api/LoginStatus" << false
                                  << R"({"ticket":"T1","loginName":"user"})";
    QTest::newRow("member information") << int(MemberInformation) << "/api/MemberInformation" << true
                                        << R"({"ticket":"T2"})";
    QTest::newRow("edit member")
        << int(EditMember) << "/api/EditMember" << false
        << QStringLiteral(R"({"ticket":"T3","name":"张三","gender":"1","age":"30","phone":"13800000000",)"
                          R"("qq":"10001","email":"a@b.c","title":"工程师","duties":"资料员","station":"技术",)"
                          R"("nickName":"say \"hi\" >>>","detailAddress":"路 1 号","workingYears":0})");
    QTest::newRow("change password") << int(ChangePassword) << "/api/ChangePassword" << true
                                     << R"({"loginName":"user","oldPwd":"old","newPwd":"new"})";
    QTest::newRow("member id") << int(GetMemberID) << "/api/GetMemberID" << true << R"({"parameter":"acct"})";
}

void tst_MemberWebApi::requestBodies()
{
    QFETCH(int, operation);
    QFETCH(QString, path);
    QFETCH(bool, enciphered);
    QFETCH(QString, json);
    // The result is ignored because no reply is scripted for this test; only the recorded request
    // matters.
    run(Operation(operation));
    const auto &calls = m_double.member().calls();
    // One operation makes one request, with no retry and no extra call.
    QCOMPARE(calls.size(), 1);
    const MemberCall &call = calls.first();
    QCOMPARE(QString::fromUtf8(call.request.path), path);
    QCOMPARE(call.request.method, QByteArray("POST"));
    QVERIFY(call.authorized);
    QCOMPARE(call.request.header("Authorization"), DoubleCrypto::basicAuthorization());
    // On failure this prints the double's own account of what was wrong with the envelope.
    QVERIFY2(call.envelopeOk, qPrintable(call.problem));
    QCOMPARE(call.enciphered, enciphered);
    QCOMPARE(QString::fromUtf8(call.json), json);
    QVERIFY(QJsonDocument::fromJson(call.json).isObject());
    if (enciphered) {
        // 32 bytes make an AES-256 key. The double can report it only after opening the first
        // field of the envelope.
        QCOMPARE(call.aesKey.size(), 32);
    } else {
        // The plain form goes raw: an empty first field, Base64 with "+" and "/" unchanged.
        QCOMPARE(call.request.body, "aesKey=&param=" + json.toUtf8().toBase64());
    }
}

// The status code must be text: "200" is read as 200, while the number 200 gives 0 and leaves the
// other fields empty, just as a reply that is not JSON does.
void tst_MemberWebApi::loginReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("memberId");
    // For a login the member's id comes from globalId, so "g1" wins over "i1". Age is accepted as
    // text and gender as a number.
    QTest::newRow("success with member") << QByteArray(
        R"({"statusCode":"200","result":true,"ticket":"TK","message":"ok",)"
        R"("member":{"globalId":"g1","id":"i1","nickName":"nick","age":"30","gender":2,)"
        R"("station":5,"quarters":"q","phone":"1"}})")
                                         << true << 200 << "TK"
                                         << "ok"
                                         << "g1";
    // The result flag and the ticket are read separately: without the flag, result stays false
    // although the ticket is taken.
    QTest::newRow("success without result flag")
        << QByteArray(R"({"statusCode":"200","ticket":"TK"})") << false << 200 << "TK"
        << ""
        << "";
    // With another status the message is kept for the user, but the ticket is dropped and the
    // reply's true result becomes false.
    QTest::newRow("status 500 with message")
        << QByteArray(R"({"statusCode":"500","result":true,"ticket":"TK","message":"密码错误"})") << false << 500 << ""
        << QStringLiteral("密码错误") << "";
    QTest::newRow("status as number") << QByteArray(R"({"statusCode":200,"result":true,"ticket":"TK"})") << false << 0
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("not JSON") << QByteArray("<html/>") << false << 0 << ""
                              << ""
                              << "";
}

void tst_MemberWebApi::loginReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, result);
    QFETCH(int, statusCode);
    QFETCH(QString, ticket);
    QFETCH(QString, message);
    QFETCH(QString, memberId);
    m_double.member().setReply(QStringLiteral("/api/LoginAndDataInter"), reply);
    const YDKLoginReply r
        = YDKMemberWebApi::instance()->loginAndDataInter(QStringLiteral("user"), QStringLiteral("pw"));
    QCOMPARE(r.result, result);
    QCOMPARE(r.statusCode, statusCode);
    QCOMPARE(r.ticket, ticket);
    QCOMPARE(r.message, message);
    QCOMPARE(r.member.id, memberId);
    // Only the row with a member object expects an id, so the other rows skip these checks.
    if (!memberId.isEmpty()) {
        QCOMPARE(r.member.nickName, QStringLiteral("nick"));
        QCOMPARE(r.member.age, 30);
        QCOMPARE(r.member.gender, 2);
        QCOMPARE(r.member.phone, QStringLiteral("1"));
        // The member object in the reply has neither of these fields; they are copied from the
        // outer level.
        QCOMPARE(r.member.result, true);
        QCOMPARE(r.member.ticket, QStringLiteral("TK"));
        // The station is the number 5 and so not read as text. The quarters are valid text, yet a
        // login leaves them empty, unlike memberInformation().
        QVERIFY(r.member.station.isEmpty());
        QVERIFY(r.member.quarters.isEmpty());
        QVERIFY(r.member.errorMessage.isEmpty());
    }
}

// The client returns 0 for logged in, 1 for a readable reply that does not say so and 2 for a
// reply it cannot use. The result must be a JSON true: the text "true" gives 1.
void tst_MemberWebApi::loginStatusReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("logged in") << QByteArray(R"({"statusCode":"200","result":true})") << 0;
    QTest::newRow("result false") << QByteArray(R"({"statusCode":"200","result":false})") << 1;
    QTest::newRow("result missing") << QByteArray(R"({"statusCode":"200"})") << 1;
    QTest::newRow("result as text") << QByteArray(R"({"statusCode":"200","result":"true"})") << 1;
    QTest::newRow("status as number") << QByteArray(R"({"statusCode":200,"result":true})") << 2;
    QTest::newRow("empty reply") << QByteArray() << 2;
}

void tst_MemberWebApi::loginStatusReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    m_double.member().setReply(QStringLiteral("/api/LoginStatus"), reply);
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), status);
}

// Sends three replies through one client: without a member, with a full member and with a refusal.
// Each call must build its result afresh, so the last one must show nothing of the ticket read
// before.
void tst_MemberWebApi::memberInformationReplies()
{
    const QString path = QStringLiteral("/api/MemberInformation");
    YDKMemberWebApi *api = YDKMemberWebApi::instance();

    // A missing member object is no error: the outer result and ticket are still taken, and the
    // member's fields stay empty.
    m_double.member().setReply(path, R"({"statusCode":"200","result":true,"ticket":"TK"})");
    YDKMemberInfo info = api->memberInformation(QStringLiteral("T"));
    QVERIFY(info.result);
    QCOMPARE(info.ticket, QStringLiteral("TK"));
    QVERIFY(info.errorMessage.isEmpty());
    QVERIFY(info.id.isEmpty());
    QVERIFY(info.nickName.isEmpty());

    // Here "id" is used and not globalId, the reverse of the login. Age comes as a number and
    // gender as text, and both are read.
    m_double.member().setReply(path,
        QStringLiteral(R"({"statusCode":"200","result":true,"ticket":"TK","member":{)"
                       R"("id":"i9","globalId":"g9","nickName":"n","email":"e","areaName":"河北省-石家庄市",)"
                       R"("detailAddress":"d","name":"nm","qq":"q","duties":"du","title":"ti",)"
                       R"("identiyNo":"id","quarters":"qu","station":"st","age":41,"gender":"1",)"
                       R"("workingYears":12,"phone":7}})")
            .toUtf8());
    info = api->memberInformation(QStringLiteral("T"));
    QCOMPARE(info.id, QStringLiteral("i9"));
    QCOMPARE(info.areaName, QStringLiteral("河北省-石家庄市"));
    QCOMPARE(info.identiyNo, QStringLiteral("id"));
    QCOMPARE(info.quarters, QStringLiteral("qu"));
    QCOMPARE(info.station, QStringLiteral("st"));
    QCOMPARE(info.age, 41);
    QCOMPARE(info.gender, 1);
    QCOMPARE(info.workingYears, 12);
    QVERIFY(info.phone.isEmpty()); // a number is no text
    QVERIFY(info.errorMessage.isEmpty());

    // On a refusal the error text is the client's own, not the "x" of the reply, and the true
    // result and the ticket are both dropped.
    m_double.member().setReply(path, R"({"statusCode":"401","result":true,"ticket":"TK","message":"x"})");
    info = api->memberInformation(QStringLiteral("T"));
    QCOMPARE(info.errorMessage, QStringLiteral("系统异常,登陆账号失败"));
    QVERIFY(!info.result);
    QVERIFY(info.ticket.isEmpty());
}

void tst_MemberWebApi::simpleReplies_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::newRow("edit accepted") << int(EditMember) << "/api/EditMember" << QByteArray(R"({"statusCode":"200"})")
                                   << "true";
    QTest::newRow("edit refused") << int(EditMember) << "/api/EditMember" << QByteArray(R"({"statusCode":"500"})")
                                  << "false";
    // Only the status text decides, so a false result beside "200" still counts as changed.
    QTest::newRow("password changed") << int(ChangePassword) << "/api/ChangePassword"
                                      << QByteArray(R"({"statusCode":"200","result":false})") << "true";
    QTest::newRow("password refused") << int(ChangePassword) << "/api/ChangePassword"
                                      << QByteArray(R"({"statusCode":200})") << "false";
    QTest::newRow("id found") << int(GetMemberID) << "/api/GetMemberID"
                              << QByteArray(R"({"statusCode":"200","id":"77"})") << "77";
    // An id sent as a number is not converted; the caller gets an empty text, the same as for an
    // id that was not found.
    QTest::newRow("id as number") << int(GetMemberID) << "/api/GetMemberID"
                                  << QByteArray(R"({"statusCode":"200","id":77})") << "";
    QTest::newRow("id not found") << int(GetMemberID) << "/api/GetMemberID"
                                  << QByteArray(R"({"statusCode":"404","id":"77"})") << "";
}

void tst_MemberWebApi::simpleReplies()
{
    QFETCH(int, operation);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    m_double.member().setReply(path, reply);
    QCOMPARE(run(Operation(operation)), result);
}

// The characters chosen have a meaning in JSON or in a form body, or lie outside ASCII. The
// handler compares them after the double has opened the envelope, so every layer of encoding has
// to be undone exactly.
void tst_MemberWebApi::passwordWithSpecialCharacters()
{
    const QString password = QStringLiteral("a\"b&c+d=密码\\");
    // The password is captured by value, so the handler does not depend on a local variable of
    // this function.
    m_double.member().setHandler(QStringLiteral("/api/LoginAndDataInter"), [password](const MemberCall &call) {
        const QJsonObject body = QJsonDocument::fromJson(call.json).object();
        const bool match = body.value(QLatin1String("password")).toString() == password
            && body.value(QLatin1String("loginName")).toString() == QStringLiteral("用户+1");
        // A mangled password would show up as status 401, which sets it apart from the 0 of an
        // unusable reply.
        return match ? QByteArray(R"({"statusCode":"200","result":true,"ticket":"TK"})")
                     : QByteArray(R"({"statusCode":"401","message":"bad"})");
    });
    const YDKLoginReply r = YDKMemberWebApi::instance()->loginAndDataInter(QStringLiteral("用户+1"), password);
    QCOMPARE(r.statusCode, 200);
    QVERIFY(r.result);
    QCOMPARE(r.ticket, QStringLiteral("TK"));
}

void tst_MemberWebApi::missingKeyFile()
{
    // A folder without a key file stands in for the program folder until the end of this test.
    QTemporaryDir empty;
    platform::setProgramFolderOverride(empty.path());
    m_double.member().setReply(QStringLiteral("/api/GetMemberID"), R"({"statusCode":"200","id":"1"})");
    m_double.member().setReply(QStringLiteral("/api/LoginStatus"), R"({"statusCode":"200","result":true})");
    // Enciphered calls still go out, and the service cannot open them.
    QCOMPARE(YDKMemberWebApi::instance()->getMemberID(QStringLiteral("a")), QString());
    QCOMPARE(m_double.member().calls().size(), 1);
    QVERIFY(!m_double.member().calls().first().envelopeOk);
    // The first field is empty because there is no public key to encipher the AES key with.
    QVERIFY(m_double.member().calls().first().request.body.startsWith("aesKey=&param="));
    // Plain calls work without the key.
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), 0);
    // The client must not create a key file of its own when it finds none.
    QVERIFY(!QFileInfo::exists(empty.path() + QLatin1String("/public-key")));
    // The empty folder is deleted on return, so the shared one has to be set again for the tests
    // that follow.
    platform::setProgramFolderOverride(m_programDir.path());
}

// Compares the client's static helpers with the double's own values. If both sides drifted apart,
// each enciphered call would fail with a far less direct message.
void tst_MemberWebApi::envelopeRules()
{
    const QByteArray key = CYDKHttps::randomAesKey();
    QCOMPARE(key.size(), 32);
    // Every byte of a key stays in the range 0 to 63, so a key of 32 bytes carries at most 192
    // random bits.
    for (char byte : key)
        QVERIFY(quint8(byte) < 64);
    QVERIFY(CYDKHttps::randomAesKey() != key);
    QCOMPARE(CYDKHttps::aesIv(), DoubleCrypto::envelopeIv());
    QCOMPARE(CYDKHttps::basicAuthorization(QStringLiteral("KVEP"), QStringLiteral("7b1d94c28f06a35e9d4b72c01f8e6a3d"))
                 .toLatin1(),
        DoubleCrypto::basicAuthorization());

    // The match is exact: another letter case, a trailing slash or a query turns encryption off.
    // Request and reply follow the same rule for every path here.
    const QList<QPair<QString, bool>> paths = {
        {"/api/GetMemberID", true},
        {"/api/getmemberid", false},
        {"/api/GetMemberID/", false},
        {"/api/GetMemberID?x=1", false},
        {"/api/LoginAndDataInter", true},
        {"/api/MemberInformation", true},
        {"/api/ChangePassword", true},
        {"/api/EditMember", false},
        {"/api/LoginStatus", false},
    };
    for (const auto &p : paths) {
        QCOMPARE(CYDKHttps::isEncryptedRequest(QUrl(p.first)), p.second);
        QCOMPARE(CYDKHttps::isEncryptedResponse(QUrl(p.first)), p.second);
    }
}

void tst_MemberWebApi::serviceNeverAnswers()
{
    m_double.member().setSilent(QStringLiteral("/api/LoginStatus"), true);
    // The limit is read through a reference to shared settings; cleanup() puts the defaults back.
    networkTimeouts().jsonCallMs = 300;
    QElapsedTimer clock;
    clock.start();
    const int status = YDKMemberWebApi::instance()->loginStatus();
    // Switched off before the comparisons, since a failing one would return and leave the path
    // silent for later tests.
    m_double.member().setSilent(QStringLiteral("/api/LoginStatus"), false);
    // A time-out gives the same 2 as an unreadable reply.
    QCOMPARE(status, 2);
    QVERIFY(clock.elapsed() < 10000); // the time-out set above, not a wait without end
}

void tst_MemberWebApi::callInsideAnotherCallsWait()
{
    // A timer that fires while the login waits starts a second call on the same client; the
    // login's transport must survive it and the login must still read its own reply.
    m_double.member().setReply(
        QStringLiteral("/api/LoginAndDataInter"), R"({"statusCode":"200","result":true,"ticket":"OUTER"})");
    m_double.member().setReply(QStringLiteral("/api/LoginStatus"), R"({"statusCode":"200","result":true})");
    // loginStatus() returns 0, 1 or 2 in these tests, so -1 still standing afterwards would mean
    // that the timer never fired during the login.
    int innerStatus = -1;
    // A zero timer fires as soon as events are processed, which first happens inside the login's
    // wait. The references stay valid because the login returns only after that wait.
    QTimer::singleShot(0, this, [&] { innerStatus = YDKMemberWebApi::instance()->loginStatus(); });
    const YDKLoginReply r
        = YDKMemberWebApi::instance()->loginAndDataInter(QStringLiteral("user"), QStringLiteral("pw"));
    QCOMPARE(innerStatus, 0);
    QCOMPARE(r.statusCode, 200);
    QCOMPARE(r.ticket, QStringLiteral("OUTER"));
    // One request each: the nested call must not make the login send its request again.
    QCOMPARE(m_double.member().calls().size(), 2);
}

void tst_MemberWebApi::loginOnItsOwnThread()
{
    // The login runs on the login thread; the calls after it, on this one, replace and delete
    // the login's transport after that thread has ended.
    m_double.member().setReply(
        QStringLiteral("/api/LoginAndDataInter"), R"({"statusCode":"200","result":true,"ticket":"THREAD"})");
    m_double.member().setReply(QStringLiteral("/api/LoginStatus"), R"({"statusCode":"200","result":true})");
    // Written by the login thread and read here only after that thread has finished, so it needs
    // no lock.
    YDKLoginReply reply;
    QThread *loginThread = QThread::create([&reply] {
        reply = YDKMemberWebApi::instance()->loginAndDataInter(QStringLiteral("user"), QStringLiteral("pw"));
    });
    loginThread->start();
    // The double answers on this thread, so keep its events flowing while the login waits.
    QTRY_VERIFY_WITH_TIMEOUT(loginThread->isFinished(), 10000);
    // A QThread may be deleted only once it has stopped, which the wait above has established.
    delete loginThread;
    QCOMPARE(reply.ticket, QStringLiteral("THREAD"));
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), 0);
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), 0);
}

// Starts the tests with a QCoreApplication, which gives the network code its event loop without
// needing a display.
QTEST_GUILESS_MAIN(tst_MemberWebApi)
#include "tst_memberwebapi.moc"
