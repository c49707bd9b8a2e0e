// The update description's addresses, its reading and the version decision, and the network
// check, against the update service double.
#include "DownloadLibrary.h"
#include "GLog.h"
#include "GUtil.h"
#include "NetworkCheck.h"
#include "UpdateConfig.h"
#include "UpdateServiceDouble.h"
#include "Util.h"

#include <QtTest>

using namespace hopvane;

// Checks address building, description parsing, version comparison and the network check, mostly
// by calling the functions on text made in memory. The encoding test, the network check and the
// offline case also start a local service double and look at the requests it recorded. The
// environment is set once, before the first test, while the log file is deleted before every test
// function and every data row. Assertions on the log therefore see the entries of the current row
// alone. Slots ending in _data fill the table that the slot of the same name then runs through row
// by row.
class tst_UpdateConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void serviceFormAddress();
    void addressEdges();
    void parse_data();
    void parse();
    void missingRequiredElementWarnsTwice();
    void zipWithoutZipMd5();
    void utf8Description_data();
    void utf8Description();
    void compareVersion_data();
    void compareVersion();
    void networkCheck_data();
    void networkCheck();
    void offlineMachine();

private:
    QByteArray log() const;
    // Lives as long as the test object, so the paths put into the environment stay valid until the
    // last test has run.
    QTemporaryDir m_documents;
};

namespace {
QString q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Baseline that each test copies and then alters. The user info is JSON with quotes, braces and
// commas, so the address tests have characters that must be percent-encoded. Tests that really
// connect replace the server address with the double's own.
UpdateParams serviceParams()
{
    UpdateParams params;
    params.appId = 5;
    params.areaId = 28;
    params.version = L"1.0.4.65";
    params.serverUrl = L"http://127.0.0.1:18623/autoUpdate";
    params.userInfo = L"{\"global_id\":\"\",\"ip\":\"\",\"lock_key\":\"0\",\"login_name\":\"\",\"mac_addr\":\"\","
                      L"\"product_key\":\"ydk\",\"user_name\":\"\"}";
    return params;
}

// The inner text goes in unescaped, so callers pass finished markup. The root name is a parameter
// because its spelling is itself under test.
QByteArray xml(const QByteArray &inner, const QByteArray &root = "AutoUpdate")
{
    return "<?xml version=\"1.0\"?><" + root + ">" + inner + "</" + root + ">";
}

// Leaves out URI, DownloadPath, DownloadType and CompareStrategy, so a row can add them or show
// what happens without them.
const QByteArray kCommon = "<ProductVersion>1.2</ProductVersion><ProductMainFile>YDK</ProductMainFile>";
const QByteArray kPack = "<PackFile><Version>1.2</Version><WebName>setup.exe</WebName><filemd5>ab</filemd5></PackFile>";
} // namespace

void tst_UpdateConfig::initTestCase()
{
    // Both variables point into the temporary folder and are set here, before a test calls into
    // the tested code.
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_documents.path().toUtf8());
    qputenv("YDK_REGISTRY_FILE", (m_documents.path() + "/registry").toUtf8());
    // The network check takes the environment's proxies; the double is reached directly.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

void tst_UpdateConfig::init()
{
    // The result is ignored because the file may not exist yet. Tests that count warnings would
    // also count those of earlier rows if the old log stayed.
    QFile::remove(QString::fromStdString(hopvane::logFilePath()));
}

// A log that can't be opened reads as empty. A check that something is absent therefore also
// passes when nothing was logged.
QByteArray tst_UpdateConfig::log() const
{
    QFile file(QString::fromStdString(hopvane::logFilePath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_UpdateConfig::serviceFormAddress()
{
    UpdateParams params = serviceParams();
    const QString url = q(buildConfigUrl(params));
    const QString prefix = "http://127.0.0.1:18623/autoUpdate/28/1-0-4-65?jsonstr=";
    QVERIFY2(url.startsWith(prefix), qPrintable(url));
    const QString encoded = url.mid(prefix.size());
    QVERIFY(!encoded.contains('"') && !encoded.contains('{') && !encoded.contains(','));
    // Decoding must give back the exact JSON, so nothing is lost or encoded twice. Latin-1 is
    // enough here because percent-encoded text is plain ASCII.
    QCOMPARE(QUrl::fromPercentEncoding(encoded.toLatin1()), q(params.userInfo));
    QCOMPARE(encoded, q(CUtil::URLEncode(params.userInfo)));
}

// A slash at the end of the server address isn't doubled, and an empty address gives a relative
// one with no leading slash. The plain form keeps the version's dots, has no area id and ends in
// config.xml.
void tst_UpdateConfig::addressEdges()
{
    UpdateParams params = serviceParams();
    params.serverUrl = L"http://h/autoUpdate/";
    QVERIFY(q(buildConfigUrl(params)).startsWith("http://h/autoUpdate/28/1-0-4-65?"));
    params.serverUrl.clear();
    QVERIFY(q(buildConfigUrl(params)).startsWith("28/1-0-4-65?jsonstr="));
    params.serverUrl = L"http://h/autoUpdate";
    QCOMPARE(q(buildPlainConfigUrl(params)), QString("http://h/autoUpdate/1.0.4.65/config.xml"));
    params.serverUrl = L"http://h/";
    QCOMPARE(q(buildPlainConfigUrl(params)), QString("http://h/1.0.4.65/config.xml"));
}

// Rows expected to fail leave the last three columns empty, since parse() returns before it reads
// them.
void tst_UpdateConfig::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("appId");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("downloadPath");
    QTest::addColumn<QString>("types"); // downloadType, compareStrategy

    const QByteArray uri = "<URI>http://p/packages/</URI>";
    const QByteArray path = "<DownloadPath>%TEMP%\\Prod</DownloadPath>";
    // With neither keyword element present the types come out as 1 and 2. The download folder is
    // DownloadPath, a slash and ProductVersion, with %TEMP% still unexpanded at this stage.
    QTest::newRow("service form") << xml(kCommon + uri + path + kPack) << 5 << "" << true << "http://p/packages/"
                                  << "%TEMP%\\Prod/1.2"
                                  << "1,2";
    QTest::newRow("lower-case root") << xml(kCommon + uri + path + kPack, "autoupdate") << 5 << "" << true
                                     << "http://p/packages/"
                                     << "%TEMP%\\Prod/1.2"
                                     << "1,2";
    // PACK gives download type 0 and All gives compare strategy 1, whatever their case.
    QTest::newRow("keywords in any case")
        << xml("<DownloadType>PACK</DownloadType><CompareStrategy>All</CompareStrategy>" + kCommon + uri + path + kPack)
        << 5 << "" << true << "http://p/packages/"
        << "%TEMP%\\Prod/1.2"
        << "0,1";
    // An unknown download type falls back to 1, the same as a missing one. The strategy "normal"
    // gives 0, which differs from the 2 of a missing element.
    QTest::newRow("other keyword") << xml(
        "<DownloadType>x</DownloadType><CompareStrategy>normal</CompareStrategy>" + kCommon + uri + path + kPack)
                                   << 5 << "" << true << "http://p/packages/"
                                   << "%TEMP%\\Prod/1.2"
                                   << "1,0";
    QTest::newRow("plain form derives the address") << xml(kCommon + "<DownloadPath>/d/</DownloadPath>" + kPack) << 0
                                                    << "" << true << "http://h/autoUpdate/1.0.4.65/"
                                                    << "/d/1.0.4.65"
                                                    << "1,2";
    // The description has no DownloadPath here, so the element isn't required once a save path is
    // given.
    QTest::newRow("save path replaces DownloadPath")
        << xml(kCommon + uri + kPack) << 5 << "/save" << true << "http://p/packages/"
        << "/save/1.2"
        << "1,2";
    QTest::newRow("wrong root") << xml(kCommon + uri + path + kPack, "Update") << 5 << "" << false << ""
                                << ""
                                << "";
    QTest::newRow("malformed") << QByteArray("<AutoUpdate><ProductVersion>1</AutoUpdate>") << 5 << "" << false << ""
                               << ""
                               << "";
    QTest::newRow("no PackFile") << xml(kCommon + uri + path) << 5 << "" << false << ""
                                 << ""
                                 << "";
    // Unlike the plain form with app id 0, a missing URI is an error here and no address is
    // derived.
    QTest::newRow("service form without URI") << xml(kCommon + path + kPack) << 5 << "" << false << ""
                                              << ""
                                              << "";
    // Holds everything except ProductVersion, so in the next three rows the version alone can
    // cause the refusal.
    const QByteArray tail = "<ProductMainFile>YDK</ProductMainFile>" + uri + path + kPack;
    // The version becomes the last part of the download folder, so ".." would lead to the parent
    // of the folder the description names.
    QTest::newRow("version that climbs up")
        << xml("<ProductVersion>..</ProductVersion>" + tail) << 5 << "" << false << QString() << QString() << QString();
    QTest::newRow("version with a separator") << xml("<ProductVersion>1.2/../../x</ProductVersion>" + tail) << 5 << ""
                                              << false << QString() << QString() << QString();
    QTest::newRow("version with a backslash") << xml("<ProductVersion>..\\x</ProductVersion>" + tail) << 5 << ""
                                              << false << QString() << QString() << QString();
    QTest::newRow("empty element is missing")
        << xml("<ProductVersion></ProductVersion><ProductMainFile>YDK</ProductMainFile>" + uri + path + kPack) << 5
        << "" << false << ""
        << ""
        << "";
}

void tst_UpdateConfig::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, appId);
    QFETCH(QString, savePath);
    QFETCH(bool, ok);
    UpdateParams params = serviceParams();
    params.appId = appId;
    // Has no slash at its end, so the row that derives its address also shows that one is put in.
    params.serverUrl = L"http://h/autoUpdate";
    params.savePath = savePath.toStdWString();
    UpdateConfig config;
    QCOMPARE(parseConfigXml(text.toStdString(), config, params), ok);
    // After a refusal the contents of config are left unchecked, so callers can't rely on them
    // from this test.
    if (!ok)
        return;
    QTEST(q(config.uri), "uri");
    QTEST(q(config.downloadPath), "downloadPath");
    QTEST(QString("%1,%2").arg(config.downloadType).arg(config.compareStrategy), "types");
    // These values come from kCommon and kPack, which every accepted row contains. ProductVersion
    // stays 1.2 even in the row whose folder is named after 1.0.4.65.
    QCOMPARE(q(config.productVersion), QString("1.2"));
    QCOMPARE(q(config.pack.webName), QString("setup.exe"));
    QCOMPARE(q(config.pack.fileMd5), QString("ab"));
    QVERIFY(config.pack.localName.empty());
}

// The description may leave "zipmd5" out: the zip is read, and nothing is warned about.
void tst_UpdateConfig::zipWithoutZipMd5()
{
    const QByteArray zipPack
        = "<PackFile><Version>1.2</Version><WebName>SETUP.ZIP</WebName><filemd5>ab</filemd5></PackFile>";
    UpdateConfig config;
    QVERIFY(parseConfigXml(
        xml(kCommon + "<URI>http://p/packages/</URI><DownloadPath>/d</DownloadPath>" + zipPack).toStdString(), config,
        serviceParams()));
    QCOMPARE(q(config.pack.webName), QString("SETUP.ZIP"));
    QCOMPARE(q(config.pack.fileMd5), QString("ab"));
    QVERIFY(config.pack.zipMd5.empty());
    QVERIFY(!log().contains("GLOG_WARNING"));
}

void tst_UpdateConfig::missingRequiredElementWarnsTwice()
{
    UpdateConfig config;
    // Both URI and DownloadPath are missing and the parameters hold no save path. The test fixes
    // the total at two warnings, with URI on a line of its own.
    QVERIFY(!parseConfigXml(xml(kCommon + kPack).toStdString(), config, serviceParams()));
    const QByteArray text = log();
    QCOMPARE(text.count("GLOG_WARNING"), 2);
    QVERIFY(text.contains("\r\nURI\r\n"));
}

void tst_UpdateConfig::utf8Description_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("charset=utf-8") << true;
    QTest::newRow("GBK without charset") << false;
}

void tst_UpdateConfig::utf8Description()
{
    // A UTF-8 reply is turned into the local code page before it is read; a GBK one is read as is.
    QFETCH(bool, utf8);
    UpdateServiceDouble service;
    QVERIFY(service.startAll());
    UpdateDescription content;
    content.productMainFile = QString::fromUtf8("资料程序");
    content.downloadPath = "/tmp/updates";
    content.zipMd5 = "0123";
    QByteArray body = service.description(content);
    // Turns the same description into local code page bytes, so both rows must end in the same
    // program name although the replies differ.
    if (!utf8)
        body = QByteArray::fromStdString(toNarrow(QString::fromUtf8(body).toStdWString()));
    // Area and version must match serviceParams(), because the address requested below is built
    // from those.
    service.setServiceDescription(28, "1.0.4.65", body, utf8);
    UpdateParams params = serviceParams();
    params.serverUrl = QString::fromLatin1(service.baseUrl()).toStdWString();
    std::string text;
    QVERIFY(GD_DownloadTextFile(buildConfigUrl(params), text));
    UpdateConfig config;
    QVERIFY(parseConfigXml(text, config, params));
    QCOMPARE(q(config.productMainFile), QString::fromUtf8("资料程序"));
    QCOMPARE(q(config.uri), QString::fromLatin1(service.packageUri()));
    const QList<UpdateRequest> requests = service.requests();
    // One download makes exactly one request, and the user info arrives there decoded to the
    // original JSON.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, QByteArray("/autoUpdate/28/1-0-4-65"));
    QCOMPARE(requests.first().jsonstr, q(params.userInfo));
}

// The last column says whether the remote version counts as newer than the local one, so equal
// versions give false.
void tst_UpdateConfig::compareVersion_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("newer");
    QTest::newRow("last part larger") << "1.0.4.65"
                                      << "1.0.4.66" << true;
    // The first differing part decides: 5 against 4 in third place settles it, and the local 65
    // behind it no longer matters.
    QTest::newRow("shorter but larger part") << "1.0.4.65"
                                             << "1.0.5" << true;
    QTest::newRow("earlier part smaller") << "1.0.5"
                                          << "1.0.4.99" << false;
    // When the shared parts are equal, the longer version wins even if its extra part is 0.
    // Missing parts aren't filled up with zeros, so 1.2 and 1.2.0 aren't equal.
    QTest::newRow("remote has more parts") << "1.2"
                                           << "1.2.0" << true;
    QTest::newRow("remote has fewer parts") << "1.2.0"
                                            << "1.2" << false;
    // As text "10" would sort before "9"; as numbers 10 is larger.
    QTest::newRow("numbers, not text") << "1.9"
                                       << "1.10" << true;
    QTest::newRow("numbers, not text, older") << "1.10"
                                              << "1.9" << false;
    QTest::newRow("equal") << "1.0.4.65"
                           << "1.0.4.65" << false;
    QTest::newRow("dot runs are one separator") << "1..2"
                                                << "1.3" << true;
    QTest::newRow("empty local") << ""
                                 << "1" << true;
}

void tst_UpdateConfig::compareVersion()
{
    QFETCH(QString, local);
    QFETCH(QString, remote);
    // The namespace is needed: inside this class the plain name finds the test slot, which takes
    // no arguments.
    QTEST(hopvane::compareVersion(local.toStdWString(), remote.toStdWString()), "newer");
}

// Expected entries are converted with toNarrow because the log is compared as raw bytes in the
// local code page.
void tst_UpdateConfig::networkCheck_data()
{
    QTest::addColumn<int>("status"); // 0: nobody listens
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("200") << 200 << true << QByteArray("GLOG\r\n") + toNarrow(L"检查网络正常").c_str();
    QTest::newRow("404") << 404 << false << QByteArray(toNarrow(L"HTTP请求失败").c_str());
    QTest::newRow("closed port") << 0 << false << QByteArray("!hConnect");
}

void tst_UpdateConfig::networkCheck()
{
    QFETCH(int, status);
    QFETCH(bool, reachable);
    QFETCH(QByteArray, entry);
    UpdateServiceDouble service;
    QVERIFY(service.startAll());
    service.setReachability(status);
    // Taken while the double is still running, since the closed port row stops it before the check
    // and needs the address it had.
    QByteArray url = service.baseUrl();
    if (status == 0)
        service.stop();
    QCOMPARE(checkNetworkState(QString::fromLatin1(url).toStdWString()), reachable);
    QVERIFY2(log().contains(entry), log().constData());
    // An error entry must appear exactly when the check fails, so a successful check may not log
    // one.
    QCOMPARE(log().contains("GLOG_ERROR"), !reachable);
    if (status != 0) {
        const QList<UpdateRequest> requests = service.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        // The check asks for the server address itself, without area, version or user info.
        QCOMPARE(requests.first().path, QByteArray("/autoUpdate"));
        QCOMPARE(requests.first().accept, QByteArray("*/*"));
    }
}

void tst_UpdateConfig::offlineMachine()
{
    UpdateServiceDouble service;
    QVERIFY(service.startAll());
    // Makes the machine count as offline while the double is up and would answer, so the failure
    // can come only from the connection state.
    setConnectionStateHook([] { return true; });
    const bool reachable = checkNetworkState(QString::fromLatin1(service.baseUrl()).toStdWString());
    // Reset before the first check of the result: a failing QVERIFY returns at once and would
    // leave the hook set for whatever runs next.
    setConnectionStateHook(nullptr);
    QVERIFY(!reachable);
    QVERIFY(log().contains("dwFlags & INTERNET_CONNECTION_OFFLINE"));
    // The offline state ends the check before anything is sent.
    QVERIFY(service.requests().isEmpty());
}

QTEST_GUILESS_MAIN(tst_UpdateConfig)
#include "tst_updateconfig.moc"
