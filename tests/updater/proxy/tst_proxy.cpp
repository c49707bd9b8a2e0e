#include "Http.h"
#include "Proxy/proxy.h"
#include "RawSocketDoubles.h"
#include "Registry.h"
#include "SystemFolders.h"
#include "TraceLog.h"

#include <QtTest>

#include <sys/socket.h>

// QtTest feeds each row built by a slot ending in _data to the slot of the same name without that
// ending. It calls init and cleanup around each row, not once per table.
class tst_Proxy : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registrySettings_data();
    void registrySettings();
    void serverText_data();
    void serverText();
    void environment_data();
    void environment();
    void descrambling_data();
    void descrambling();
    void httpTunnel_data();
    void httpTunnel();
    void httpProxyRefuses();
    void socksTunnel_data();
    void socksTunnel();
    void socksWrongPassword();
    void socksLongUserRefused();
    void traceShowsNoPassword();

private:
    void setOptions(const QVariantMap &values);
    void setHttpProxyPort(quint16 port, const QByteArray &user = {}, const QByteArray &password = {}, int type = 0);

    // Holds the registry file and, in the trace test, the log folder. Resetting the pointer
    // deletes the previous directory with its contents.
    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {
const char *const kOptionsKey = "SOFTWARE\\Merrowind\\HRZ\\Options";
// The lower and upper case spellings are both honoured by the settings code, so both have to be
// cleared, or a proxy configured on the machine running the tests would change results.
const char *const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};

// The inverse of the descrambling: how a password is stored.
QByteArray scramble(const QByteArray &password, const QByteArray &key = kProxyPasswordKey)
{
    // The stored form has 100 bytes: shifted base64 from 0, its length at 60, the key length at 61
    // and the shifted key from 62, with 'x' as filler. The password "pw" becomes "cHc=", four
    // characters. At most 45 password bytes fit, since they encode to exactly 60 characters; one
    // more would run into the length bytes.
    const QByteArray encoded = password.toBase64();
    QByteArray stored(100, 'x');
    for (int i = 0; i < encoded.size(); ++i) {
        // Each character moves up by 1, or by 2 when the key bit for its position is set, so 'c'
        // is stored as 'd' or 'e'. Position 9 uses bit 1 of key byte 9, with the byte index
        // wrapped at the key's length.
        const bool bit = quint8(key.at(i % key.size())) & (1u << (i % 8));
        stored[i] = char(encoded.at(i) + 1 + (bit ? 1 : 0));
    }
    // Lengths are stored as letters counted from 'A': four characters give 'E', an empty password
    // gives 'A'.
    stored[60] = char('A' + encoded.size());
    stored[61] = char('A' + key.size());
    // The copy of the key lets the decoder notice a value made with another key. It must fit into
    // the 38 bytes from 62 on.
    for (int i = 0; i < key.size(); ++i)
        stored[62 + i] = char(key.at(i) + 1);
    return stored;
}

QString describe(const ProxyInfo &info)
{
    // One arg call fills in the four strings together, because chained calls would take a "%3"
    // inside a user name or password for a place to fill.
    return QStringLiteral("%1 %2:%3 user=%4 password=%5")
        .arg(info.type)
        .arg(QString::fromStdWString(info.server), QString::fromStdWString(info.port),
            QString::fromStdWString(info.user), QString::fromStdWString(info.password));
}

// One request through whatever the settings say; the status of its reply, or -1 when the
// connection failed.
int fetchThroughSettings(RawHttpDouble *server, const QString &host = "127.0.0.1")
{
    CHttp http;
    // A rejected URL gives -2, so a test that expects -1 for a refused connection cannot pass
    // because of a bad address.
    if (!http.SetUrl(QStringLiteral("http://%1:%2/a.zip").arg(host).arg(server->port()).toStdWString()))
        return -2;
    // No proxy is handed over here: CHttp picks up the stored settings by itself.
    if (!http.Open() || !http.GetClose())
        return -1;
    return http.ReadResponseHeader();
}
} // namespace

void tst_Proxy::init()
{
    m_dir.reset(new QTemporaryDir);
    // The new directory has no such file yet, so each test starts with nothing stored.
    qputenv("YDK_REGISTRY_FILE", (m_dir->path() + "/registry").toUtf8());
    for (const char *name : kProxyVariables)
        qunsetenv(name);
}

// Runs after a failed test as well, which is why the overrides are undone here and not at the end
// of the test that sets them.
void tst_Proxy::cleanup()
{
    for (const char *name : kProxyVariables)
        qunsetenv(name);
    platform::setProgramDirectoryOverride(std::string());
    CTraceLog::SetDebugOutput(nullptr);
}

void tst_Proxy::setOptions(const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        platform::RegistryValue value;
        // Text becomes a string value, anything else a 32-bit number. The type given in a table
        // matters: "3128" is stored as text, 2u as a number.
        if (it.value().type() == QVariant::String) {
            value.type = platform::RegistryType::String;
            value.string = it.value().toString().toStdString();
        } else {
            value.type = platform::RegistryType::Dword;
            value.dword = it.value().toUInt();
        }
        QCOMPARE(
            platform::registrySetValue(platform::RegistryRoot::CurrentUser, kOptionsKey, it.key().toStdString(), value),
            platform::REG_SUCCESS);
    }
}

// UseProxy 2 selects the stored settings. The type follows the registry's numbering, not that of
// ProxyInfo: 0 is HTTP and 1 is SOCKS here, while ProxyInfo has 1 and 2 for them.
void tst_Proxy::setHttpProxyPort(quint16 port, const QByteArray &user, const QByteArray &password, int type)
{
    // The scrambled bytes pass through QString and come out as UTF-8, which keeps one byte per
    // character only below 0x80. Shifted base64 stays in that range, as 'z' plus 2 is '|'.
    setOptions({{"UseProxy", 2u}, {"ProxyType", uint(type)}, {"ProxyServer", QStringLiteral("127.0.0.1")},
        {"ProxyPort", QString::number(port)}, {"ProxyUser", QString::fromLatin1(user)},
        {"ProxyPass", QString::fromLatin1(scramble(password))}});
}

void tst_Proxy::registrySettings_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QByteArray>("httpProxy"); // environment, for "UseProxy" 1
    QTest::addColumn<QString>("expected");
    // Shared by the rows that go through "with", so their results differ only through UseProxy,
    // ProxyType and the environment.
    const QVariantMap values {{"ProxyUser", "u"}, {"ProxyPass", QString::fromLatin1(scramble("pw"))},
        {"ProxyServer", "px"}, {"ProxyPort", "3128"}};
    auto with = [&values](const QVariantMap &more) {
        QVariantMap all = values;
        for (auto it = more.begin(); it != more.end(); ++it)
            all.insert(it.key(), it.value());
        return all;
    };
    QTest::newRow("nothing stored") << QVariantMap() << QByteArray() << "0 : user= password=";
    QTest::newRow("UseProxy 0") << with({{"UseProxy", 0u}, {"ProxyType", 0u}}) << QByteArray() << "0 : user= password=";
    // Without a usable ProxyType the type is 0, as with no proxy at all, yet server and account
    // are still filled in.
    QTest::newRow("UseProxy 2, ProxyType missing")
        << with({{"UseProxy", 2u}}) << QByteArray() << "0 px:3128 user=u password=pw";
    QTest::newRow("ProxyType all bits set")
        << with({{"UseProxy", 2u}, {"ProxyType", 0xFFFFFFFFu}}) << QByteArray() << "0 px:3128 user=u password=pw";
    QTest::newRow("ProxyType 0: HTTP") << with({{"UseProxy", 2u}, {"ProxyType", 0u}}) << QByteArray()
                                       << "1 px:3128 user=u password=pw";
    // UseProxy 7 selects the stored settings just as 2 does.
    QTest::newRow("ProxyType 4: SOCKS") << with({{"UseProxy", 7u}, {"ProxyType", 4u}}) << QByteArray()
                                        << "2 px:3128 user=u password=pw";
    // The stored server, account and ProxyType 4 are all passed over: the result is an HTTP proxy
    // taken from the environment, without a user.
    QTest::newRow("UseProxy 1: system settings") << with({{"UseProxy", 1u}, {"ProxyType", 4u}})
                                                 << QByteArray("http://sys:8080/") << "1 sys:8080 user= password=";
    QTest::newRow("UseProxy 1: system proxy without port")
        << with({{"UseProxy", 1u}}) << QByteArray("http://sys") << "1 sys:1080 user= password=";
    QTest::newRow("UseProxy 1 without system proxy")
        << with({{"UseProxy", 1u}}) << QByteArray() << "0 : user= password=";
}

void tst_Proxy::registrySettings()
{
    QFETCH(QVariantMap, options);
    QFETCH(QByteArray, httpProxy);
    QFETCH(QString, expected);
    setOptions(options);
    if (!httpProxy.isEmpty())
        qputenv("http_proxy", httpProxy);
    QCOMPARE(describe(readProxySettings()), expected);
}

// The text is either a single host:port or a list of protocol=host:port entries separated by
// semicolons. An http entry wins over a socks one; the ftp and https entries count for nothing.
void tst_Proxy::serverText_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain host:port") << true << "px:8080"
                                     << "1 px:8080 user= password=";
    QTest::newRow("plain, disabled") << false << "px:8080"
                                     << "0 : user= password=";
    QTest::newRow("http and socks") << true << "http=h1:1;socks=h2:2"
                                    << "1 h1:1 user= password=";
    // An http entry without a value does not hide the socks entry after it, and the closing
    // semicolon adds no entry.
    QTest::newRow("empty http entry") << true << "http=;socks=h2:2;"
                                      << "2 h2:2 user= password=";
    QTest::newRow("socks only") << true << "socks=h2:2"
                                << "2 h2:2 user= password=";
    QTest::newRow("other protocols only") << true << "ftp=h:1;https=h:2"
                                          << "0 : user= password=";
    // No port is filled in at this level, so a bare host means no proxy. The default of 1080 is
    // added earlier, when the environment is turned into such a text.
    QTest::newRow("no colon, no entries") << true << "proxyhost"
                                          << "0 : user= password=";
    QTest::newRow("plain without port") << true << "px:"
                                        << "0 : user= password=";
    QTest::newRow("empty") << true << ""
                           << "0 : user= password=";
}

void tst_Proxy::serverText()
{
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(proxyFromServerText(enabled, text.toStdWString())), expected);
}

void tst_Proxy::environment_data()
{
    QTest::addColumn<QByteArrayList>("variables"); // name=value
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QByteArrayList {} << ""
                          << "0 : user= password=";
    QTest::newRow("http_proxy") << QByteArrayList {"http_proxy=http://p:3128/"} << "http=p:3128;"
                                << "1 p:3128 user= password=";
    QTest::newRow("HTTP_PROXY without scheme") << QByteArrayList {"HTTP_PROXY=p:3128"} << "http=p:3128;"
                                               << "1 p:3128 user= password=";
    QTest::newRow("socks5") << QByteArrayList {"all_proxy=socks5://s:1080"} << "socks=s:1080;"
                            << "2 s:1080 user= password=";
    // The account in the URL is dropped, so user and password stay empty.
    QTest::newRow("socks5h with user") << QByteArrayList {"ALL_PROXY=socks5h://u:pw@s:1080"} << "socks=s:1080;"
                                       << "2 s:1080 user= password=";
    // With an http scheme all_proxy adds no entry, neither a socks nor an http one.
    QTest::newRow("all_proxy over http is not socks") << QByteArrayList {"all_proxy=http://p:1"} << ""
                                                      << "0 : user= password=";
    // A proxy named without a port listens on 1080, as curl takes it, never no proxy at all.
    QTest::newRow("http_proxy without port")
        << QByteArrayList {"http_proxy=http://proxy.example"} << "http=proxy.example:1080;"
        << "1 proxy.example:1080 user= password=";
    QTest::newRow("http_proxy without port, with path")
        << QByteArrayList {"http_proxy=http://proxy.example/"} << "http=proxy.example:1080;"
        << "1 proxy.example:1080 user= password=";
    QTest::newRow("HTTP_PROXY bare host") << QByteArrayList {"HTTP_PROXY=p"} << "http=p:1080;"
                                          << "1 p:1080 user= password=";
    QTest::newRow("http_proxy with user, without port") << QByteArrayList {"http_proxy=http://u:pw@p"} << "http=p:1080;"
                                                        << "1 p:1080 user= password=";
    QTest::newRow("http_proxy with an empty port") << QByteArrayList {"http_proxy=http://p:/"} << "http=p:1080;"
                                                   << "1 p:1080 user= password=";
    QTest::newRow("socks5 without port") << QByteArrayList {"all_proxy=socks5h://s"} << "socks=s:1080;"
                                         << "2 s:1080 user= password=";
    QTest::newRow("IPv4 address without port") << QByteArrayList {"http_proxy=http://10.0.0.1"} << "http=10.0.0.1:1080;"
                                               << "1 10.0.0.1:1080 user= password=";
    QTest::newRow("both: HTTP first") << QByteArrayList {"http_proxy=p:3128", "all_proxy=socks5://s:1080"}
                                      << "http=p:3128;socks=s:1080;"
                                      << "1 p:3128 user= password=";
}

void tst_Proxy::environment()
{
    QFETCH(QByteArrayList, variables);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    for (const QByteArray &variable : variables) {
        // Splits at the first '=' only, so the value itself may contain more of them.
        const int eq = variable.indexOf('=');
        qputenv(variable.left(eq).constData(), variable.mid(eq + 1));
    }
    QCOMPARE(QString::fromStdWString(systemProxyServerText()), text);
    QCOMPARE(describe(readSystemProxySettings()), expected);
}

// A damaged value decodes to an empty password, the same result as a stored empty one. Each
// damaged row changes one thing in a good value, so that it aims at a single check.
void tst_Proxy::descrambling_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("password");
    const QByteArray good = scramble("s3cret!");
    QTest::newRow("stored password") << good << QByteArray("s3cret!");
    QTest::newRow("45 bytes, the most there is room for") << scramble(QByteArray(45, 'p')) << QByteArray(45, 'p');
    QTest::newRow("empty password") << scramble("") << QByteArray();
    QTest::newRow("99 bytes") << good.left(99) << QByteArray();
    QTest::newRow("101 bytes") << good + 'x' << QByteArray();
    QByteArray wrongLength = good;
    // The row is wrong only as long as the real key does not have 12 characters.
    wrongLength[61] = 'A' + 12;
    QTest::newRow("wrong key length") << wrongLength << QByteArray();
    QByteArray wrongKey = good;
    // Position 70 is key character 8, counted from 62, so the key must have more than 8 characters
    // for this row to hit the copy and not the filler.
    wrongKey[70] = char(wrongKey[70] + 1);
    QTest::newRow("key echo differs") << wrongKey << QByteArray();
    QByteArray tooLong = good;
    // 61 is one more than the 60 places in front of the length byte.
    tooLong[60] = char('A' + 61);
    QTest::newRow("payload length beyond its room") << tooLong << QByteArray();
    QByteArray belowA = good;
    // '0' lies 17 below 'A', so the length comes out as -17.
    belowA[60] = '0';
    QTest::newRow("negative payload length") << belowA << QByteArray();
}

void tst_Proxy::descrambling()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, password);
    QCOMPARE(QByteArray::fromStdString(decodeProxyPassword(stored.toStdString(), kProxyPasswordKey)), password);
}

void tst_Proxy::httpTunnel_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("handshake"); // "<port>" stands for the server's port
    // A password without a user is not sent: the handshake has no authorization line.
    QTest::newRow("without user") << QByteArray() << QByteArray("ignored")
                                  << QByteArray("CONNECT 127.0.0.1:<port> HTTP/1.1\r\n\r\n");
    // The base64 text is "user:pa:ss". The colon in the password needs no escaping, since only the
    // first one separates the two parts.
    QTest::newRow("with user") << QByteArray("user") << QByteArray("pa:ss")
                               << QByteArray("CONNECT 127.0.0.1:<port> HTTP/1.1\r\nProxy-authorization: Basic "
                                             "dXNlcjpwYTpzcw==\r\n\r\n");
}

void tst_Proxy::httpTunnel()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, handshake);
    RawHttpDouble server;
    server.setReply({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    QVERIFY(server.start());
    HttpConnectProxyDouble proxy;
    QVERIFY(proxy.start());
    setHttpProxyPort(proxy.port(), user, password);
    QCOMPARE(fetchThroughSettings(&server), 200);
    // Comparing the whole list also proves that there was just one handshake. The server's port is
    // known only once it has started, hence the placeholder in the table.
    QCOMPARE(proxy.handshakes(), QList<QByteArray> {handshake.replace("<port>", QByteArray::number(server.port()))});
    // The request reaches the server through the tunnel unchanged.
    QVERIFY(server.waitForRequests(1));
    // The request line has the path alone, not the full URL that an HTTP proxy gets when there is
    // no tunnel.
    QVERIFY(server.requests().at(0).startsWith(
        "GET /a.zip HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n"));
}

void tst_Proxy::httpProxyRefuses()
{
    RawHttpDouble server;
    server.setReply({"HTTP/1.1 200 OK\r\n\r\n"});
    QVERIFY(server.start());
    HttpConnectProxyDouble proxy;
    proxy.setStatusLine("HTTP/1.1 407 Proxy Authentication Required");
    QVERIFY(proxy.start());
    setHttpProxyPort(proxy.port());
    QCOMPARE(fetchThroughSettings(&server), -1);
    // One handshake means no second try after the refusal, and no connection at the server means
    // no fallback to a direct one.
    QCOMPARE(proxy.handshakes().size(), 1);
    QCOMPARE(server.connectionCount(), 0);
}

void tst_Proxy::socksTunnel_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("handshake"); // "<pp>" stands for the server's port in two bytes
    // Greeting: version 5, one method offered, 0 for no login. Request: connect to an IPv4 address
    // (type 1), then the port. The length 15 is passed explicitly because the zero bytes would
    // otherwise end the text early; it counts "<pp>" as four characters.
    QTest::newRow("without user") << QByteArray() << QByteArray() << "127.0.0.1"
                                  << QByteArray("\x05\x01\x00"
                                                "\x05\x01\x00\x01\x7f\x00\x00\x01<pp>",
                                         15);
    // With a user two methods are offered, none and user/password. The login that follows puts a
    // length byte before each part: 4 for "user", 2 for "pw".
    QTest::newRow("with user") << QByteArray("user") << QByteArray("pw") << "127.0.0.1"
                               << QByteArray("\x05\x02\x00\x02"
                                             "\x01\x04user\x02pw"
                                             "\x05\x01\x00\x01\x7f\x00\x00\x01<pp>",
                                      25);
    // A host name goes to the proxy unresolved, as address type 3 with its length 9 in front.
    QTest::newRow("host name") << QByteArray() << QByteArray() << "localhost"
                               << QByteArray("\x05\x01\x00"
                                             "\x05\x01\x00\x03\x09localhost<pp>",
                                      21);
}

void tst_Proxy::socksTunnel()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QString, host);
    QFETCH(QByteArray, handshake);
    RawHttpDouble server;
    server.setReply({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
    QVERIFY(server.start());
    Socks5ProxyDouble proxy;
    proxy.setCredentials(user, password);
    QVERIFY(proxy.start());
    setHttpProxyPort(proxy.port(), user, password, 1);
    QCOMPARE(fetchThroughSettings(&server, host), 200);
    // The port travels high byte first: 8080 is 0x1F90 and is sent as 1F 90.
    const char port[2] = {char(server.port() >> 8), char(server.port() & 0xFF)};
    QCOMPARE(proxy.handshakes(), QList<QByteArray> {handshake.replace("<pp>", QByteArray(port, 2))});
    QVERIFY(server.waitForRequests(1));
}

void tst_Proxy::socksWrongPassword()
{
    RawHttpDouble server;
    server.setReply({"HTTP/1.1 200 OK\r\n\r\n"});
    QVERIFY(server.start());
    Socks5ProxyDouble proxy;
    proxy.setCredentials("user", "right");
    QVERIFY(proxy.start());
    setHttpProxyPort(proxy.port(), "user", "wrong", 1);
    // The tunnel has to fail at the login, before the proxy is asked to reach the server.
    QCOMPARE(fetchThroughSettings(&server), -1);
    QCOMPARE(server.connectionCount(), 0);
}

void tst_Proxy::socksLongUserRefused()
{
    Socks5ProxyDouble proxy;
    QVERIFY(proxy.start());
    ProxyInfo info;
    info.type = 2;
    info.server = L"127.0.0.1";
    info.port = std::to_wstring(proxy.port());
    // SOCKS5 gives each of these lengths a single byte, so 255 is the longest that can be sent and
    // 256 must be refused, not cut short.
    info.user = std::wstring(256, L'u');
    CHttp http;
    QVERIFY(http.SetUrl(L"http://127.0.0.1:9/a.zip"));
    // ConnectProxyServer is called directly here, without Open, so the socket has to be supplied
    // by hand.
    http.AttachSocket(::socket(AF_INET, SOCK_STREAM, 0));
    QVERIFY(!ConnectProxyServer(info, http, "127.0.0.1", 9));
    // Refused before anything went out: the proxy never saw a connection.
    QTest::qWait(50);
    QCOMPARE(proxy.connectionCount(), 0);
    // 255 characters are still allowed, so this refusal comes from the password and no longer from
    // the user.
    info.user = std::wstring(255, L'u');
    info.password = std::wstring(256, L'p');
    QVERIFY(!ConnectProxyServer(info, http, "127.0.0.1", 9));
    // With the account back in range, only the host name of 256 characters is left to refuse.
    info.password.clear();
    QVERIFY(!ConnectProxyServer(info, http, std::string(256, 'h'), 9));
    // Lets the event loop run, so that a connection made by mistake would be accepted and counted.
    QTest::qWait(50);
    QCOMPARE(proxy.connectionCount(), 0);
}

void tst_Proxy::traceShowsNoPassword()
{
    // The folder, the directory override and the trace level have to be in place before Init,
    // which starts the logging with them.
    QVERIFY(QDir(m_dir->path()).mkdir("log"));
    platform::setProgramDirectoryOverride(m_dir->path().toStdString());
    platform::RegistryValue level;
    level.type = platform::RegistryType::Dword;
    level.dword = 0;
    QCOMPARE(platform::registrySetValue(
                 platform::RegistryRoot::CurrentUser, "Software\\Merrowind\\HRZ\\Debug", "TraceLevel", level),
        platform::REG_SUCCESS);
    // Swallows the debug output of this test; cleanup takes the handler out again.
    CTraceLog::SetDebugOutput([](const std::string &) {});
    QVERIFY(CTraceLog::GetInstance().Init());

    RawHttpDouble server;
    server.setReply({"HTTP/1.1 200 OK\r\n\r\n"});
    QVERIFY(server.start());
    HttpConnectProxyDouble proxy;
    QVERIFY(proxy.start());
    setHttpProxyPort(proxy.port(), "user", "topsecret");
    QCOMPARE(fetchThroughSettings(&server), 200);

    const QStringList files = QDir(m_dir->path() + "/log").entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression("^\\d{14}\\.log$").match(files.at(0)).hasMatch());
    QFile file(m_dir->path() + "/log/" + files.at(0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString trace = QString::fromLatin1(file.readAll());
    // The user name appears in clear, the password only as three asterisks, whatever its length.
    const QString expected
        = QStringLiteral("ConnectProxyServer,ProxyData:type=1,username=user,password=***,ip=127.0.0.1,port=%1\r\n")
              .arg(proxy.port());
    // Anchored at both ends, so the log may hold this one entry and nothing else. The 273 is
    // matched literally: if the trace prints another number there, this test has to change with
    // it. The expected text is escaped because its asterisks and dots would act as pattern
    // characters.
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d:\\d{3} 0 Proxy\\\\proxy\\( 273 \\) "
                 + QRegularExpression::escape(expected) + "$")
                 .match(trace)
                 .hasMatch(),
        qPrintable(trace));
    QVERIFY(!trace.contains("topsecret"));

    // Tracing off again for the rest of this process.
    platform::registryDeleteValue(platform::RegistryRoot::CurrentUser, "Software\\Merrowind\\HRZ\\Debug", "TraceLevel");
    // Must follow the deletion, so that Init no longer finds a level.
    CTraceLog::GetInstance().Init();
}

QTEST_GUILESS_MAIN(tst_Proxy)
#include "tst_proxy.moc"
