// The HTTP record uploader against the record service double: probe requests, what counts as
// uploaded, time-outs, and which addresses setUrl() takes.
#include "RecordServiceDouble.h"
#include "RecordUploader.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

namespace {
using Answer = RecordServiceDouble::Answer;
using Reply = RecordServiceDouble::Reply;

// A loopback port nobody listens on.
QByteArray closedPortUrl()
{
    // Listening without a port number lets the system pick a free one. The number is read before
    // close(), since serverPort() returns 0 once the server has stopped listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + QByteArray::number(port) + "/v1/do";
}
} // namespace

// QFETCH and addColumn() need the type known to the meta-type system. The macro specializes a Qt
// template, so it stands outside the anonymous namespace and ahead of the first use.
Q_DECLARE_METATYPE(RecordServiceDouble::Answer)

class tst_RecordUploader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void constructionProbesTheDefaultAddress_data();
    void constructionProbesTheDefaultAddress();
    void onlyTwoHundredsCountAsUploaded_data();
    void onlyTwoHundredsCountAsUploaded();
    void unreachableEndpointFailsWithinASecond();
    void setUrlRefusals_data();
    void setUrlRefusals();
    void uploadGoesToTheNewAddress();
};

void tst_RecordUploader::initTestCase()
{
    // Loopback traffic goes direct whatever proxy the machine names.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

void tst_RecordUploader::constructionProbesTheDefaultAddress_data()
{
    QTest::addColumn<bool>("withOverride");
    QTest::newRow("environment override") << true;
    QTest::newRow("built-in default") << false;
}

void tst_RecordUploader::constructionProbesTheDefaultAddress()
{
    QFETCH(bool, withOverride);
    RecordServiceDouble service;
    QVERIFY(service.isListening());
    // The variable is set only around the construction and removed straight after it, so the later
    // tests do not inherit an address from this one.
    if (withOverride)
        qputenv("YDK_RECORD_SERVICE_URL", service.url().toUtf8());
    else
        qunsetenv("YDK_RECORD_SERVICE_URL");
    RecordUploader uploader;
    qunsetenv("YDK_RECORD_SERVICE_URL");
    // This row checks the address alone: the double listens on a port of its own and cannot see
    // what goes to the built-in one.
    if (!withOverride) {
        QCOMPARE(QByteArray(uploader.url()), QByteArray("http://127.0.0.1:18624/v1/do"));
        return;
    }
    QCOMPARE(QByteArray(uploader.url()), service.url().toUtf8());
    const QList<DoubleHttpRequest> requests = service.requests();
    // One request in all: constructing the uploader probes once and sends no record.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].header("Content-Type"), QByteArray("text/plain;charset=utf-8"));
}

void tst_RecordUploader::onlyTwoHundredsCountAsUploaded_data()
{
    QTest::addColumn<Answer>("answer");
    // Read as a flag only: the test compares zero with zero and nonzero with nonzero, so upload()
    // may return any nonzero value for success.
    QTest::addColumn<int>("uploaded");
    QTest::newRow("200") << Answer {Reply::Status, 200} << 1;
    QTest::newRow("204") << Answer {Reply::Status, 204} << 1;
    QTest::newRow("404 keeps the record") << Answer {Reply::Status, 404} << 0;
    QTest::newRow("500 keeps the record") << Answer {Reply::Status, 500} << 0;
    // The status is 200 here too, so this row shows that a good status does not count when the
    // answer breaks off.
    QTest::newRow("dropped in the body") << Answer {Reply::Drop, 200} << 0;
}

void tst_RecordUploader::onlyTwoHundredsCountAsUploaded()
{
    QFETCH(Answer, answer);
    QFETCH(int, uploaded);
    RecordServiceDouble service;
    RecordUploader uploader;
    QCOMPARE(uploader.setUrl(service.url().toUtf8().constData()), 1);
    // The answer is queued after setUrl(), which sends a GET of its own to the new address, as
    // uploadGoesToTheNewAddress() counts. Here the answer is meant for the POST.
    service.queueAnswers({answer});
    const QByteArray record = "{\n   \"data_security_level\" : 0\n}\n";
    QCOMPARE(uploader.upload(record.constData()) != 0, uploaded != 0);
    const QList<DoubleHttpRequest> posts = service.posts();
    // Exactly one POST in each row, the failing ones included: upload() does not try again by
    // itself.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].body, record);
    QCOMPARE(posts[0].header("Content-Type"), QByteArray("text/plain;charset=utf-8"));
}

void tst_RecordUploader::unreachableEndpointFailsWithinASecond()
{
    RecordServiceDouble service;
    RecordUploader uploader;
    uploader.setUrl(service.url().toUtf8().constData());
    service.queueAnswers({{Reply::Silent, 0}});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(uploader.upload("{}"), 0);
    // The upload gives up after a second: a silent endpoint would hold it for good. Ten times
    // that leaves a busy machine room.
    QVERIFY2(timer.elapsed() < 10000, QByteArray::number(timer.elapsed()));

    // The second limit covers setUrl() and upload() together. setUrl() must return 1 although
    // nobody listens there: accepting an address does not depend on reaching it.
    timer.restart();
    QCOMPARE(uploader.setUrl(closedPortUrl().constData()), 1);
    QCOMPARE(uploader.upload("{}"), 0);
    QVERIFY2(timer.elapsed() < 10000, QByteArray::number(timer.elapsed()));
}

void tst_RecordUploader::setUrlRefusals_data()
{
    QTest::addColumn<QByteArray>("url");
    // A null QByteArray still gives a non-null constData(), pointing at an empty string, so the
    // null case needs a column of its own.
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("result");
    QTest::newRow("null") << QByteArray() << true << 0;
    QTest::newRow("1023 characters fit") << "http://127.0.0.1:1/" + QByteArray(1023 - 19, 'a') << false << 1;
    QTest::newRow("1024 characters") << "http://127.0.0.1:1/" + QByteArray(1024 - 19, 'a') << false << 0;
}

void tst_RecordUploader::setUrlRefusals()
{
    QFETCH(QByteArray, url);
    QFETCH(bool, isNull);
    QFETCH(int, result);
    RecordServiceDouble service;
    RecordUploader uploader;
    const QByteArray before = service.url().toUtf8();
    uploader.setUrl(before.constData());
    QCOMPARE(uploader.setUrl(isNull ? nullptr : url.constData()), result);
    // A refusal must leave the address as it was: url() is expected to give the earlier one, not
    // an empty or cut-off text.
    QCOMPARE(QByteArray(uploader.url()), result ? url : before);
    if (!result) {
        // The previous handle still serves the previous address.
        QVERIFY(uploader.upload("kept"));
        QCOMPARE(service.posts().size(), 1);
    }
}

void tst_RecordUploader::uploadGoesToTheNewAddress()
{
    RecordServiceDouble first;
    RecordServiceDouble second;
    RecordUploader uploader;
    uploader.setUrl(first.url().toUtf8().constData());
    QVERIFY(uploader.upload("one"));
    uploader.setUrl(second.url().toUtf8().constData());
    QVERIFY(uploader.upload("two"));
    QCOMPARE(first.posts().size(), 1);
    // Taking the new address sends it one GET; the upload that follows adds a POST but no further
    // GET.
    QCOMPARE(second.getCount(), 1);
    QCOMPARE(second.posts().size(), 1);
    QCOMPARE(second.posts()[0].body, QByteArray("two"));
    QCOMPARE(second.posts()[0].header("Content-Type"), QByteArray("text/plain;charset=utf-8"));
}

QTEST_GUILESS_MAIN(tst_RecordUploader)
#include "tst_recorduploader.moc"
