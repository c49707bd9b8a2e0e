// The updater's command line: the tokeniser, the rebuild from process arguments, the options
// and the user-information text (checked against jsoncpp's compact writer where they agree).
#include "CommandLine.h"
#include "GUtil.h"
#include "UpdateParams.h"

#include <QtTest>

#include <json/json.h>

using namespace hopvane;

// Checks the path from process arguments to parsed options in stages: joinArguments builds one
// line, CommandLine splits it into keys and values, and parseCommandLine and buildUserInfo look
// values up by key. Qt Test feeds each function the rows of its _data namesake. The tests share
// only the documents folder, which initTestCase must export before they run; each builds its own
// command line.
class tst_HopvaneOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tokens_data();
    void tokens();
    void rebuiltArgumentsKeepBlanks();
    void options_data();
    void options();
    void userInfoExample();
    void userInfoMatchesJsoncpp_data();
    void userInfoMatchesJsoncpp();
    void userInfoKeepsGbkBytes();

private:
    // Lives as long as the test object, so the exported path stays valid through the last test;
    // the folder is deleted afterwards.
    QTemporaryDir m_documents;
};

namespace {
// Joins the stored options as key=value with '|'. Nothing is escaped, and a bare key gets a
// trailing '=', so "-b" reads "-b=" in the expected strings.
QString dump(const CommandLine &line)
{
    QStringList parts;
    for (const auto &option : line.options())
        parts << QString::fromStdWString(option.first) + '=' + QString::fromStdWString(option.second);
    return parts.join('|');
}
} // namespace

void tst_HopvaneOptions::initTestCase()
{
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_documents.path().toUtf8());
}

void tst_HopvaneOptions::tokens_data()
{
    QTest::addColumn<QString>("line");
    // Counts tokens, not stored options: a repeated key adds to the count but not to the dump.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("options");
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("quoted blank") << "-version=\"1.0 beta\"" << 1 << "-version=1.0 beta";
    // The %20 turns into a blank without splitting the token, so the count stays 1.
    QTest::newRow("typed %20") << "-version=1.0%20beta" << 1 << "-version=1.0 beta";
    QTest::newRow("two %20") << "-v=a%20%20b" << 1 << "-v=a  b";
    QTest::newRow("quote mid-token") << "-p=a\" \"b" << 1 << "-p=a b";
    // Two tokens, one option: the later 7 is dropped and 5 stays.
    QTest::newRow("first wins") << "-appid=5 -appid=7" << 2 << "-appid=5";
    QTest::newRow("case-sensitive keys") << "-APPID=5 -appid=6" << 2 << "-APPID=5|-appid=6";
    QTest::newRow("blank runs and trailing blanks") << "-a=1   -b=2  " << 2 << "-a=1|-b=2";
    // A blank at the start yields an empty token, which is counted and stored under an empty key.
    // Extra blanks after a token, as in the row above, yield none.
    QTest::newRow("leading blank") << " -a=1" << 2 << "=|-a=1";
    QTest::newRow("blanks only") << "   " << 1 << "=";
    // With nothing before the '=', key and value are both empty: the x is lost.
    QTest::newRow("token starting with =") << "=x -b" << 2 << "=|-b=";
    QTest::newRow("second = stays in value") << "-s=a=b" << 1 << "-s=a=b";
    QTest::newRow("tab is no separator") << "-a=1\t-b=2" << 1 << "-a=1\t-b=2";
}

void tst_HopvaneOptions::tokens()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QFETCH(QString, options);
    const CommandLine commandLine(line.toStdWString());
    QCOMPARE(commandLine.count(), count);
    QCOMPARE(dump(commandLine), options);
}

void tst_HopvaneOptions::rebuiltArgumentsKeepBlanks()
{
    // What the main program passes, one argument per option, the last the bare key "pause".
    const char *argv[]
        = {"Hopvane", "-appid=5", "-user_name=张 三", "-serverurl=http://127.0.0.1:1/autoUpdate", "-hide", "pause"};
    // The program name is left out, so six entries give five tokens. Only the argument holding a
    // blank is quoted, key included; the tokeniser removes the quotes, so the key is still
    // -user_name.
    const std::wstring line = joinArguments(6, argv);
    QCOMPARE(QString::fromStdWString(line),
        QString("-appid=5 \"-user_name=张 三\" -serverurl=http://127.0.0.1:1/autoUpdate -hide pause"));
    const CommandLine commandLine(line);
    QCOMPARE(commandLine.count(), 5);
    QCOMPARE(QString::fromStdWString(commandLine.get(L"-user_name")), QString("张 三"));
    QVERIFY(commandLine.has(L"pause"));
    UpdateParams params;
    parseCommandLine(commandLine, params);
    QVERIFY(params.hide);
    QCOMPARE(params.appId, 5);
    QVERIFY(QString::fromStdWString(params.userInfo).contains("\"user_name\":\"张 三\""));
}

void tst_HopvaneOptions::options_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("appId");
    QTest::addColumn<int>("areaId");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QString>("savePath");
    QTest::newRow("defaults") << "-version=1" << 0 << 0 << false << "";
    QTest::newRow("no digits") << "-appid=x" << 0 << 0 << false << "";
    QTest::newRow("digits then letters") << "-appid=12abc -areaid=28" << 12 << 28 << false << "";
    // The quotes keep the blank inside the value; the number is then read past the blank and the
    // plus sign, giving 7.
    QTest::newRow("sign and blank") << "-appid=\" +7\" -areaid=-3" << 7 << -3 << false << "";
    QTest::newRow("upper-case key unknown") << "-APPID=5" << 0 << 0 << false << "";
    QTest::newRow("hide is presence only") << "-hide=no" << 0 << 0 << true << "";
    QTest::newRow("save") << "-save=/tmp/a%20b" << 0 << 0 << false << "/tmp/a b";
}

void tst_HopvaneOptions::options()
{
    QFETCH(QString, line);
    UpdateParams params;
    parseCommandLine(CommandLine(line.toStdWString()), params);
    QTEST(params.appId, "appId");
    QTEST(params.areaId, "areaId");
    // QTEST fetches the column by the type of its first argument, so the cast must match the bool
    // column.
    QTEST(bool(params.hide), "hide");
    QTEST(QString::fromStdWString(params.savePath), "savePath");
}

void tst_HopvaneOptions::userInfoExample()
{
    const CommandLine line(L"-productid=ydk -lockid=0");
    // All seven keys appear in alphabetical order, with an empty string where the option is
    // absent. Numbers stay strings: -lockid=0 gives "0".
    QCOMPARE(QString::fromStdWString(buildUserInfo(line)),
        QString("{\"global_id\":\"\",\"ip\":\"\",\"lock_key\":\"0\",\"login_name\":\"\",\"mac_addr\":\"\","
                "\"product_key\":\"ydk\",\"user_name\":\"\"}"));
}

void tst_HopvaneOptions::userInfoMatchesJsoncpp_data()
{
    // Values go into the line unquoted, so a row with a blank, a quote or %20 would be changed by
    // the tokeniser before reaching the writer.
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "ydk";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("control characters") << QString("a\tb\nc") + QChar(0x08) + QChar(0x0c) + "\r";
    QTest::newRow("slash stays") << "a/b";
}

void tst_HopvaneOptions::userInfoMatchesJsoncpp()
{
    // jsoncpp writes the same text for ASCII values: our writer in place of the design's.
    QFETCH(QString, value);
    CommandLine line((L"-ip=" + value.toStdWString()));
    const std::wstring ours = buildUserInfo(line);

    Json::Value object;
    // These keys match the options left off the line. Insertion order is irrelevant, since jsoncpp
    // keeps object members sorted.
    for (const char *key : {"global_id", "lock_key", "login_name", "mac_addr", "product_key", "user_name"})
        object[key] = "";
    object["ip"] = value.toStdString();
    Json::Value array(Json::arrayValue);
    array.append(object);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    // With empty indentation this is "[{...}]" without a final newline, so exactly two characters
    // must come off.
    std::string theirs = Json::writeString(builder, array);
    // The design cuts "[" and "]\n" off the array its compact writer gives.
    theirs = theirs.substr(1, theirs.size() - 2);
    QCOMPARE(QString::fromStdWString(ours), QString::fromStdString(theirs));
}

void tst_HopvaneOptions::userInfoKeepsGbkBytes()
{
    // GBK bytes pass through the writer unescaped and come back as the same characters.
    const std::wstring info = buildUserInfo(CommandLine(L"-user_name=张三 -login_name=\"li si\""));
    QVERIFY(QString::fromStdWString(info).contains("\"user_name\":\"张三\""));
    QVERIFY(QString::fromStdWString(info).contains("\"login_name\":\"li si\""));
    QVERIFY(toNarrow(info).find("\\u") == std::string::npos);
    // Other control characters as \u with four hex digits (upper case, where jsoncpp now writes
    // lower case: both read the same).
    const std::wstring control = buildUserInfo(CommandLine(std::wstring(L"-ip=a") + wchar_t(0x1f)));
    // 0x1f has no short JSON escape, unlike tab or newline, so it takes the four-digit form.
    QVERIFY(QString::fromStdWString(control).contains("\"ip\":\"a\\u001F\""));
}

QTEST_GUILESS_MAIN(tst_HopvaneOptions)
#include "tst_hopvaneoptions.moc"
