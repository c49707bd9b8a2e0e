/*
 * Checks CUtil's text conversions, URL escaping and path helpers against exact results. Each
 * function ending in _data fills a table, and Qt Test then runs the function of the same name
 * without that ending once per row, where QFETCH reads the columns by name and type. The tables
 * hold Qt strings; w() turns them into the wide strings CUtil takes and q() turns its results back
 * for comparison. No state passes from one row to the next.
 */
#include "Util.h"

#include <QtTest>

// Qt Test finds the tests and their tables through the private slots, so a new pair must be
// declared here with matching names. As the class lives in a .cpp file, the moc output has to be
// included at the end of it.
class tst_CUtil : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void urlEncode_data();
    void urlEncode();
    void urlDecode_data();
    void urlDecode();
    void urlEscape_data();
    void urlEscape();
    void fileNameFromUrl_data();
    void fileNameFromUrl();
    void directory_data();
    void directory();
    void workFilePaths_data();
    void workFilePaths();
};

namespace {
std::wstring w(const QString &text)
{
    return text.toStdWString();
}

// Comparing as QString lets a failed QCOMPARE print both texts.
QString q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}
} // namespace

void tst_CUtil::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");
    QTest::newRow("ascii") << "setup.zip" << QByteArray("setup.zip");
    // The narrow code page has to be a Chinese one: 中 is D6 D0 and 文 is CE C4, two bytes each,
    // against three each in UTF-8. The lengths differ, so a mix-up of the two encodings shows.
    QTest::newRow("chinese") << QStringLiteral("中文") << QByteArray("\xd6\xd0\xce\xc4");
    // QString() is null while the converted result may be merely empty; QCOMPARE treats the two as
    // equal.
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_CUtil::conversions()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);
    // The UTF-8 expectation comes from Qt rather than from CUtil, so an error in CUtil can't
    // cancel itself out.
    const std::string utf8 = text.toUtf8().toStdString();
    QCOMPARE(QByteArray::fromStdString(CUtil::UnicodeToANSI(w(text))), ansi);
    QCOMPARE(QByteArray::fromStdString(CUtil::TToANSI(w(text))), ansi);
    QCOMPARE(q(CUtil::ANSIToUnicode(ansi.toStdString())), text);
    QCOMPARE(q(CUtil::ANSIToT(ansi.toStdString())), text);
    QCOMPARE(CUtil::UnicodeToUTF8(w(text)), utf8);
    QCOMPARE(CUtil::TToUTF8(w(text)), utf8);
    QCOMPARE(q(CUtil::UTF8ToUnicode(utf8)), text);
    QCOMPARE(q(CUtil::UTF8ToT(utf8)), text);
    QCOMPARE(QByteArray::fromStdString(CUtil::UTF8ToANSI(utf8)), ansi);
    QCOMPARE(CUtil::ANSIToUTF8(ansi.toStdString()), utf8);
    // The T variants take and return wide strings here, so these two must hand the text back
    // unchanged.
    QCOMPARE(q(CUtil::TToUnicode(w(text))), text);
    QCOMPARE(q(CUtil::UnicodeToT(w(text))), text);
}

void tst_CUtil::urlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Scheme, port and slashes survive, so a whole address can be passed in. 中 is written as its
    // three UTF-8 bytes in lower-case hex.
    QTest::newRow("blank and chinese in the path")
        << QStringLiteral("http://h:8080/a b/中.zip") << "http://h:8080/a%20b/%e4%b8%ad.zip";
    // "=" and "&" are escaped, so the separators of a query do not survive the call.
    QTest::newRow("query punctuation") << "a=b&c"
                                       << "a%3db%26c";
    // "%" is left alone, which keeps an already encoded address from being encoded twice: %41
    // would otherwise become %2541.
    QTest::newRow("escapes pass through") << "%41"
                                          << "%41";
    QTest::newRow("kept marks") << "!'()*-./:_~"
                                << "!'()*-./:_~";
    QTest::newRow("escaped marks") << "\"@`#$+,;<>?[\\]^{|}"
                                   << "%22%40%60%23%24%2b%2c%3b%3c%3e%3f%5b%5c%5d%5e%7b%7c%7d";
    QTest::newRow("control and DEL") << QString::fromLatin1("\t\x7f") << "%09%7f";
    QTest::newRow("empty") << ""
                           << "";
    // It is the result that passes 64: 40 blanks grow to 120 characters.
    QTest::newRow("longer than 64") << QString(40, ' ') << QString("%20").repeated(40);
}

void tst_CUtil::urlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(q(CUtil::URLEncode(w(text))), expected);
}

void tst_CUtil::urlDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("either case") << "a%3Db%3db"
                                 << "a=b=b";
    // One malformed escape empties the whole result, even the valid "50" before it. URLNoEscape
    // differs: it keeps "50%" as it is.
    QTest::newRow("percent at the end") << "50%"
                                        << "";
    QTest::newRow("percent before other characters") << "%zz"
                                                     << "";
    // Bytes of the local code page are expected to decode here, although URLEncode writes the same
    // character in UTF-8 as %e4%b8%ad.
    QTest::newRow("local code page bytes") << "%d6%d0" << QStringLiteral("中");
    QTest::newRow("plain") << "abc"
                           << "abc";
}

void tst_CUtil::urlDecode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(q(CUtil::URLDecode(w(text))), expected);
}

void tst_CUtil::urlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("unescaped"); // URLNoEscape of `escaped`
    QTest::newRow("blank and tilde") << "Y Z~"
                                     << "Y%20Z~"
                                     << "Y Z~";
    QTest::newRow("tab") << "\t"
                         << "%09"
                         << "\t";
    QTest::newRow("kept marks") << "().!~*'-_"
                                << "().!~*'-_"
                                << "().!~*'-_";
    // Unlike URLEncode, URLEscape uses the local code page and upper-case hex, and it escapes the
    // slash, so it suits a single component rather than a whole address.
    QTest::newRow("chinese in the local code page") << QStringLiteral("中/") << "%D6%D0%2F" << QStringLiteral("中/");
}

void tst_CUtil::urlEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QFETCH(QString, unescaped);
    QCOMPARE(q(CUtil::URLEscape(w(text))), escaped);
    // Fed from the table's column, not from URLEscape's result, so matching errors in the two
    // functions can't hide each other.
    QCOMPARE(q(CUtil::URLNoEscape(w(escaped))), unescaped);
    // Either case of hex digits, and a lone "%" that is copied unchanged.
    QCOMPARE(q(CUtil::URLNoEscape(L"%41%42c")), QString("ABc"));
    QCOMPARE(q(CUtil::URLNoEscape(L"%4a%4A")), QString("JJ"));
    QCOMPARE(q(CUtil::URLNoEscape(L"50%")), QString("50%"));
    QCOMPARE(q(CUtil::URLNoEscape(L"%zz1")), QString("%zz1"));
}

void tst_CUtil::fileNameFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("file") << "http://h/pkg/setup.zip"
                          << "setup.zip";
    QTest::newRow("ends in slash") << "http://h/pkg/"
                                   << "";
    // Everything after the last slash counts as the name, query included; callers get
    // "get?f=a.zip", not "a.zip".
    QTest::newRow("query stays") << "http://h/get?f=a.zip"
                                 << "get?f=a.zip";
    // Without a slash the result is empty, not the input.
    QTest::newRow("no slash") << "setup.zip"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_CUtil::fileNameFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(q(CUtil::GetFileNameFromUrl(w(url))), name);
}

void tst_CUtil::directory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file") << "/var/tmp/setup.zip"
                          << "/var/tmp";
    // Cutting at the separator would leave nothing here, so the root is the one folder returned
    // with its slash.
    QTest::newRow("root keeps its separator") << "/setup.zip"
                                              << "/";
    QTest::newRow("backslashes") << "D:\\pkg\\setup.zip"
                                 << "D:\\pkg";
    QTest::newRow("bare name") << "setup.zip"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    // The separator counts: 1 + 258 is 259 characters, the longest path accepted. One more, in the
    // next row, gives an empty result instead of a shortened one.
    QTest::newRow("259 characters") << "/" + QString(258, 'a') << "/";
    QTest::newRow("260 characters") << "/" + QString(259, 'a') << "";
}

void tst_CUtil::directory()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(q(CUtil::GetDirectory(w(path))), folder);
}

void tst_CUtil::workFilePaths_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("tempPath");
    QTest::newRow("folder without separator") << "http://h/pkg/setup.zip"
                                              << "/var/tmp"
                                              << "/var/tmp/setup.zip.tmp";
    QTest::newRow("folder with separator") << "http://h/pkg/setup.zip"
                                           << "/var/tmp/"
                                           << "/var/tmp/setup.zip.tmp";
    // The limit applies to folder, separator and name before ".tmp" is added: 257 + 1 + 1 is 259,
    // and the result may be 263 long. With "xy" the sum is 260 and the result is empty.
    QTest::newRow("259 characters joined") << "http://h/x"
                                           << "/" + QString(256, 'a') << "/" + QString(256, 'a') + "/x.tmp";
    QTest::newRow("260 characters joined") << "http://h/xy"
                                           << "/" + QString(256, 'a') << "";
}

void tst_CUtil::workFilePaths()
{
    QFETCH(QString, url);
    QFETCH(QString, folder);
    QFETCH(QString, tempPath);
    QCOMPARE(q(CUtil::GetTempPathFromUrl(w(url), w(folder))), tempPath);
    const std::wstring real = L"/var/tmp/setup.zip";
    QCOMPARE(q(CUtil::GetTempPathW(real)), QString("/var/tmp/setup.zip.tmp"));
    // The suffixes stack: the .cfg path is built from the temporary path, not from the real one.
    QCOMPARE(q(CUtil::GetCfgPath(CUtil::GetTempPathW(real))), QString("/var/tmp/setup.zip.tmp.cfg"));
    QCOMPARE(q(CUtil::GetRealPathFromTempPath(CUtil::GetTempPathW(real))), q(real));
    QCOMPARE(q(CUtil::GetRealPathFromTempPath(real)), q(real)); // no ".tmp": unchanged
    QCOMPARE(q(CUtil::GetRealPathFromTempPath(L"")), QString());
}

// Creates a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_CUtil)
#include "tst_cutil.moc"
