#include "ProgramFolder.h"
#include "RVNBaseUtils.h"
#include "RVNException.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_BaseUtils : public QObject
{
    Q_OBJECT
private slots:
    void pathParts_data();
    void pathParts();
    void excludeTrailing_data();
    void excludeTrailing();
    void programFolderOverride();
    void fileFunctions();
    void listFilesPatterns();
    void numbers_data();
    void numbers();
    void invalidNumbersThrow_data();
    void invalidNumbersThrow();
    void boolTexts();
    void formatText_data();
    void formatText();
    void lastDelimiterAndMid();
    void xmlEscape_data();
    void xmlEscape();
    void codecsAndBstr();
    void envAndGuid();
};

void tst_BaseUtils::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("noExt");
    QTest::addColumn<QString>("ext");
    QTest::newRow("mixed delimiters") << "D:\\a/b.txt"
                                      << "D:\\a/"
                                      << "b.txt"
                                      << "b"
                                      << ".txt";
    QTest::newRow("dot in folder") << "D:\\dir.old\\file"
                                   << "D:\\dir.old\\"
                                   << "file"
                                   << "file"
                                   << ".old\\file";
    QTest::newRow("trailing delimiter") << "D:\\dir\\"
                                        << "D:\\dir\\"
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("bare name") << "name"
                               << ""
                               << "name"
                               << "name"
                               << "";
    QTest::newRow("unix path") << "/tmp/x/a.b.ydk"
                               << "/tmp/x/"
                               << "a.b.ydk"
                               << "a.b"
                               << ".ydk";
}

void tst_BaseUtils::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, filePath);
    QFETCH(QString, fileName);
    QFETCH(QString, noExt);
    QFETCH(QString, ext);
    QCOMPARE(extractFilePath(path), filePath);
    QCOMPARE(extractFileName(path), fileName);
    QCOMPARE(extractFileNameNoExt(path), noExt);
    QCOMPARE(extractFileExt(path), ext);
}

void tst_BaseUtils::excludeTrailing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lone backslash") << "\\"
                                    << "\\";
    QTest::newRow("a backslash") << "a\\"
                                 << "a";
    QTest::newRow("a slash") << "a/"
                             << "a";
    QTest::newRow("only one dropped") << "a//"
                                      << "a/";
    QTest::newRow("no delimiter") << "abc"
                                  << "abc";
}

void tst_BaseUtils::excludeTrailing()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(excludeTrailingPathDelimiter(path), expected);
}

void tst_BaseUtils::programFolderOverride()
{
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    QCOMPARE(exeDir(), dir.path());
    QCOMPARE(exePath(), dir.path() + QLatin1Char('/'));
    QVERIFY(moduleFileName().startsWith(dir.path() + QLatin1Char('/')));
    QVERIFY(!isLibraryModule());
    platform::setProgramFolderOverride(QString());
    QCOMPARE(exeDir(), QCoreApplication::applicationDirPath());
}

void tst_BaseUtils::fileFunctions()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    QFile fa(a);
    QVERIFY(fa.open(QIODevice::WriteOnly));
    fa.write("source");
    fa.close();
    QFile fb(b);
    QVERIFY(fb.open(QIODevice::WriteOnly));
    fb.write("target");
    fb.close();

    QVERIFY(fileExists(a));
    QVERIFY(!fileExists(dir.path())); // a folder is not a file
    QVERIFY(!copyFile(a, b, true));
    QVERIFY(fb.open(QIODevice::ReadOnly));
    QCOMPARE(fb.readAll(), QByteArray("target"));
    fb.close();
    QVERIFY(copyFile(a, b, false));
    QVERIFY(fb.open(QIODevice::ReadOnly));
    QCOMPARE(fb.readAll(), QByteArray("source"));
    fb.close();

    QVERIFY(deleteFile(b));
    QVERIFY(!deleteFile(b));
    QVERIFY(!deleteFile(dir.path()));

    QVERIFY(!forceDirectories(QString()));
    QVERIFY(forceDirectories(dir.filePath(QStringLiteral("x/y/z/"))));
    QVERIFY(directoryExists(dir.filePath(QStringLiteral("x/y/z"))));
    QVERIFY(forceDirectories(dir.filePath(QStringLiteral("x/y"))));
    QVERIFY(!createDir(dir.filePath(QStringLiteral("p/q")))); // parent missing
    QVERIFY(createDir(dir.filePath(QStringLiteral("p"))));
    QVERIFY(!directoryExists(QString()));
    QCOMPARE(expandFileName(QStringLiteral("/tmp\\x")), QStringLiteral("/tmp/x"));
}

void tst_BaseUtils::listFilesPatterns()
{
    QTemporaryDir dir;
    for (const char *name : {"b.ydk", "A.txt", "noext", "c.YDK"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(QStringLiteral("sub.d"));

    QStringList all;
    listFiles(dir.path(), all);
    QCOMPARE(all, QStringList({"A.txt", "b.ydk", "c.YDK"})); // "*.*" needs a dot

    QStringList withFolders {QStringLiteral("kept")};
    listDirEntries(dir.path(), QStringList {QString()}, withFolders, true);
    QCOMPARE(withFolders, QStringList({"kept", "A.txt", "b.ydk", "c.YDK", "noext", "sub.d"}));
}

void tst_BaseUtils::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("int") << "42" << 42.0;
    QTest::newRow("negative") << "-7" << -7.0;
    QTest::newRow("float") << "0.5" << 0.5;
}

void tst_BaseUtils::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(strToFloat(text), value);
    if (value == int(value)) {
        QCOMPARE(strToInt(text), int(value));
        QCOMPARE(strToInt64(text), qint64(value));
    }
    QCOMPARE(floatToStr(0.1 + 0.2), QStringLiteral("0.3"));
    QCOMPARE(floatToStr(1e20), QStringLiteral("1e+20"));
    QCOMPARE(intToStr(-12), QStringLiteral("-12"));
    QCOMPARE(int64ToStr(Q_INT64_C(9000000000)), QStringLiteral("9000000000"));
}

void tst_BaseUtils::invalidNumbersThrow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFloat");
    QTest::addColumn<QString>("message");
    QTest::newRow("12a") << "12a" << false << "Invalid integer [12a]";
    QTest::newRow("empty int") << "" << false << "Invalid integer []";
    QTest::newRow("comma decimal") << "1,5" << true << "Illegal floating number [1,5]";
    QTest::newRow("empty float") << "" << true << "Illegal floating number []";
}

void tst_BaseUtils::invalidNumbersThrow()
{
    QFETCH(QString, text);
    QFETCH(bool, isFloat);
    QFETCH(QString, message);
    try {
        if (isFloat)
            strToFloat(text);
        else
            strToInt(text);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code(), -1);
    }
}

void tst_BaseUtils::boolTexts()
{
    QCOMPARE(boolToStr(true, false), QStringLiteral("1"));
    QCOMPARE(boolToStr(false, true), QStringLiteral("False"));
    QCOMPARE(boolToText(true), QStringLiteral("True"));
    QVERIFY(strToBool(QStringLiteral("true")));
    QVERIFY(strToBool(QStringLiteral("True")));
    QVERIFY(!strToBool(QStringLiteral("yes")));
    QVERIFY(!strToBool(QString()));
}

void tst_BaseUtils::formatText_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("placeholder first only") << "a %s b %s"
                                            << "X"
                                            << "%s"
                                            << "a X b %s";
    QTest::newRow("arg marker") << "a %2 %1 %1"
                                << "X"
                                << "%s"
                                << "a %2 X X";
    QTest::newRow("nothing to fill") << "plain"
                                     << "X"
                                     << "%s"
                                     << "plain%1";
}

void tst_BaseUtils::formatText()
{
    QFETCH(QString, templ);
    QFETCH(QString, value);
    QFETCH(QString, placeholder);
    QFETCH(QString, expected);
    if (QByteArray(QTest::currentDataTag()) == "nothing to fill")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QString::arg")));
    const QString got = ::formatText(templ, value, placeholder);
    if (QByteArray(QTest::currentDataTag()) == "nothing to fill")
        QCOMPARE(got, QStringLiteral("plain")); // QString::arg leaves it unchanged
    else
        QCOMPARE(got, expected);
    QCOMPARE(formatInt(QStringLiteral("n=%d"), 5), QStringLiteral("n=5"));
}

void tst_BaseUtils::lastDelimiterAndMid()
{
    QCOMPARE(lastDelimiter(QLatin1Char('/'), QStringLiteral("a/b/c"), 1), 3);
    QCOMPARE(lastDelimiter(QLatin1Char('/'), QStringLiteral("a/b/c"), 2), 1);
    QCOMPARE(lastDelimiter(QLatin1Char('/'), QStringLiteral("a/b/c"), 3), -1);
    QCOMPARE(lastDelimiter(QLatin1Char('/'), QString(), 1), -1);
    QCOMPARE(lastDelimiter(QLatin1Char('/'), QStringLiteral("//"), 2), 0);
    QCOMPARE(posOfChar(QLatin1Char('b'), QStringLiteral("abc")), 1);
    QCOMPARE(posOfChar(QLatin1Char('b'), QString()), -1);
    QCOMPARE(midStr(QStringLiteral("abcdef"), -3, 2), QStringLiteral("ab"));
    QCOMPARE(midStr(QStringLiteral("abcdef"), 2, 2147483647), QStringLiteral("cdef"));
}

void tst_BaseUtils::xmlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("specials") << "a<b & \"c\"" << false << "a&lt;b &amp; &quot;c&quot;";
    QTest::newRow("apostrophe gt") << "'>" << false << "&apos;&gt;";
    QTest::newRow("plain") << "纯文本 text" << false << "纯文本 text";
    QTest::newRow("breaks kept") << "a\r\nb" << false << "a\r\nb";
    QTest::newRow("breaks escaped") << "a\r\nb" << true << "a&#xD;&#xA;b";
}

void tst_BaseUtils::xmlEscape()
{
    QFETCH(QString, text);
    QFETCH(bool, lineBreaks);
    QFETCH(QString, expected);
    QCOMPARE(::xmlEscape(text, lineBreaks), expected);
}

void tst_BaseUtils::codecsAndBstr()
{
    const QString chinese = QStringLiteral("检验批");
    const QByteArray gbk = stringToGbk(chinese);
    QCOMPARE(gbk.size(), 6);
    QCOMPARE(gbkToString(gbk.constData()), chinese);
    QCOMPARE(utf8ToString(chinese.toUtf8().constData()), chinese);
    QCOMPARE(utf8ToString("abcdef", 3), QStringLiteral("abc"));
    QCOMPARE(bytesToString(chinese.toUtf8()), chinese);
    QCOMPARE(decodeBase64(encodeBase64("\x01\x02 ok")), QByteArray("\x01\x02 ok"));

    QCOMPARE(stringToBSTR(QString()), BSTR(nullptr));
    BSTR b = stringToBSTR(chinese);
    QCOMPARE(bstrToString(b), chinese);
    SysFreeString(b);
    QVERIFY(compareText(QStringLiteral("abc"), QStringLiteral("ABC")) == 0);
}

void tst_BaseUtils::envAndGuid()
{
    QCOMPARE(envValue(QStringLiteral("YDK_SURELY_UNSET_VARIABLE")), QStringLiteral("YDK_SURELY_UNSET_VARIABLE"));
    qputenv("YDK_TEST_VALUE", "值");
    QCOMPARE(envValue(QStringLiteral("YDK_TEST_VALUE")), QStringLiteral("值"));
    const QString guid = createGuidString();
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                .match(guid)
                .hasMatch());
    QVERIFY(guid != createGuidString());
}

QTEST_GUILESS_MAIN(tst_BaseUtils)
#include "tst_baseutils.moc"
