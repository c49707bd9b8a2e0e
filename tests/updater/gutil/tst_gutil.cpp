/*
 * Runs the updater's text, path, environment and MD5 helpers against tables of inputs and expected
 * results. Apart from toLowerInPlace, the tests come in pairs: the _data slot adds the rows, and
 * the slot it is named after fetches one row at a time, converts text with w() where the helper
 * takes wide strings, and compares. Tests that need files make them in a temporary folder of their
 * own, so no test depends on another having run. Expected MD5 values are written out or come from
 * QCryptographicHash, independently of the Md5 class.
 */
#include "GUtil.h"
#include "Md5.h"

#include <QtTest>

class tst_GUtil : public QObject
{
    Q_OBJECT
private slots:
    void endsAndStartsWith_data();
    void endsAndStartsWith();
    void extensionOf_data();
    void extensionOf();
    void replaceAll_data();
    void replaceAll();
    void toLowerInPlace();
    void narrowAndWide_data();
    void narrowAndWide();
    void makeDirsForFile_data();
    void makeDirsForFile();
    void expandEnvironment_data();
    void expandEnvironment();
    void md5Vectors_data();
    void md5Vectors();
    void fileMd5_data();
    void fileMd5();
    void md5Matches_data();
    void md5Matches();
};

namespace {
std::wstring w(const QString &text)
{
    return text.toStdWString();
}
} // namespace

void tst_GUtil::endsAndStartsWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("starts");
    QTest::newRow("abc / .zip") << "abc"
                                << ".zip" << false << false << false;
    QTest::newRow("SETUP.ZIP / .zip ignoring case") << "SETUP.ZIP"
                                                    << ".zip" << true << true << false;
    QTest::newRow("SETUP.ZIP / .zip with case") << "SETUP.ZIP"
                                                << ".zip" << false << false << false;
    QTest::newRow("empty text / slash") << ""
                                        << "/" << false << false << false;
    // An empty part counts as both the start and the end of a text.
    QTest::newRow("empty part") << "abc"
                                << "" << false << true << true;
    QTest::newRow("both") << "a.zip.a"
                          << "a" << false << true << true;
    QTest::newRow("Http prefix ignoring case") << "Http://x"
                                               << "hTTP" << true << false << true;
    // Here the text has 3 characters and the part 4, so the lengths must be compared first:
    // subtracting unsigned sizes would wrap around.
    QTest::newRow("text shorter than part") << "zip"
                                            << ".zip" << false << false << false;
}

void tst_GUtil::endsAndStartsWith()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, ends);
    QFETCH(bool, starts);
    QCOMPARE(hopvane::endsWith(w(text), w(part), ignoreCase), ends);
    QCOMPARE(hopvane::startsWith(w(text), w(part), ignoreCase), starts);
}

void tst_GUtil::extensionOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("file") << "D:\\pkg\\setup.zip"
                          << ".zip";
    // The extension starts at the last dot behind the last separator, and both kinds of slash
    // separate. The dot in a.b must therefore not yield .b\setup.
    QTest::newRow("dot in a folder name only") << "D:\\a.b\\setup"
                                               << "";
    QTest::newRow("dot in a folder name, slash") << "/a.b/setup"
                                                 << "";
    QTest::newRow("last dot wins") << "/x/setup.tar.gz"
                                   << ".gz";
    QTest::newRow("no dot") << "setup"
                            << "";
    QTest::newRow("trailing dot") << "setup."
                                  << ".";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_GUtil::extensionOf()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(QString::fromStdWString(hopvane::extensionOf(w(path))), extension);
}

void tst_GUtil::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("escaped blanks") << "a%20%20b"
                                    << "%20"
                                    << " "
                                    << "a  b";
    // The search has to go on behind the inserted text: each of the two letters becomes two, which
    // gives four. Searching the replacement again would never end.
    QTest::newRow("replacement holds the pattern") << "aa"
                                                   << "a"
                                                   << "aa"
                                                   << "aaaa";
    QTest::newRow("nothing found") << "abc"
                                   << "x"
                                   << "y"
                                   << "abc";
    // An empty pattern is found at each position without using up any text, so it has to leave the
    // text as it is.
    QTest::newRow("empty pattern") << "abc"
                                   << ""
                                   << "y"
                                   << "abc";
    QTest::newRow("to empty") << "a--b--"
                              << "--"
                              << ""
                              << "ab";
}

void tst_GUtil::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    std::wstring value = w(text);
    hopvane::replaceAll(value, w(from), w(to));
    QCOMPARE(QString::fromStdWString(value), expected);
}

void tst_GUtil::toLowerInPlace()
{
    // Ä and Ö have lower-case forms, so a conversion that follows Unicode or the locale would
    // change them and fail here.
    std::wstring text = L"SETUP.Zip ÄÖ中";
    hopvane::toLowerInPlace(text);
    QVERIFY(text == L"setup.zip ÄÖ中"); // letters A to Z only
}

void tst_GUtil::narrowAndWide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("narrow");
    QTest::newRow("chinese") << QStringLiteral("检查网络正常")
                             << QByteArray("\xbc\xec\xb2\xe9\xcd\xf8\xc2\xe7\xd5\xfd\xb3\xa3");
    // ASCII characters stay one byte each. A hex escape in a literal runs on through any hex
    // digits behind it, so it matters that \xc2 is followed by a backslash and not directly by the
    // letter a.
    QTest::newRow("path") << QStringLiteral("C:\\更新\\a.zip") << QByteArray("C:\\\xb8\xfc\xd0\xc2\\a.zip");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_GUtil::narrowAndWide()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, narrow);
    QCOMPARE(QByteArray::fromStdString(hopvane::toNarrow(w(text))), narrow);
    QCOMPARE(QString::fromStdWString(hopvane::toWide(narrow.toStdString())), text);
}

void tst_GUtil::makeDirsForFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("file in new folders") << "a/b/c/setup.zip" << QStringList {"a", "a/b", "a/b/c"};
    QTest::newRow("backslashes") << "x\\y\\setup.zip" << QStringList {"x", "x/y"};
    // What follows the last separator is taken as a file name and gets no folder. Here nothing
    // follows it, so g is made as well.
    QTest::newRow("folder path with trailing separator") << "f/g/" << QStringList {"f", "f/g"};
    QTest::newRow("chinese folder") << QStringLiteral("更新/setup.zip") << QStringList {QStringLiteral("更新")};
}

void tst_GUtil::makeDirsForFile()
{
    QFETCH(QString, relative);
    QFETCH(QStringList, folders);
    QTemporaryDir dir;
    const QString path = dir.path() + '/' + relative;
    hopvane::makeDirsForFile(w(path));
    // Folders are looked up with forward slashes, so the backslash row passes if y was made inside
    // x, and not if one folder got a backslash in its name.
    for (const QString &folder : folders)
        QVERIFY2(QFileInfo(dir.path() + '/' + folder).isDir(), qPrintable(folder));
    QVERIFY(!QFileInfo(path).isDir() || relative.endsWith('/'));
    // Again, with everything already there: nothing changes, nothing fails.
    hopvane::makeDirsForFileNarrow(path.toStdString());
    QVERIFY(!QFileInfo(path).isDir() || relative.endsWith('/'));
}

void tst_GUtil::expandEnvironment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << "%HOPVANE_T%\\x"
                         << "/tmp/h\\x";
    // The percent sign that closes the first name must not open the next one, or the second
    // variable would be left unexpanded.
    QTest::newRow("two") << "%HOPVANE_T%%HOPVANE_T%"
                         << "/tmp/h/tmp/h";
    QTest::newRow("unknown stays") << "a%HOPVANE_NONE%b"
                                   << "a%HOPVANE_NONE%b";
    QTest::newRow("lone percent") << "50%"
                                  << "50%";
    QTest::newRow("none") << "plain"
                          << "plain";
}

void tst_GUtil::expandEnvironment()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The rows rely on these two calls: one variable gets the value they expect, the other is
    // removed in case the surrounding environment defines it.
    qputenv("HOPVANE_T", "/tmp/h");
    qunsetenv("HOPVANE_NONE");
    QCOMPARE(QString::fromStdWString(hopvane::expandEnvironment(w(text))), expected);
}

void tst_GUtil::md5Vectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("digest");
    // RFC 1321's test suite, and lengths around the 56-byte padding edge.
    QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("80 digits") << QByteArray("1234567890").repeated(8)
                               << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
    // MD5 pads with at least one byte and an 8-byte length up to a multiple of 64. So 55 bytes
    // still fit one block (55 + 1 + 8 = 64) and 56 need a second; 63 to 65 cross the block edge
    // itself, and 1000 leaves 40 bytes after 15 blocks.
    for (int length : {55, 56, 63, 64, 65, 1000})
        QTest::addRow("%d bytes", length) << QByteArray(
            length, 'x') << QCryptographicHash::hash(QByteArray(length, 'x'), QCryptographicHash::Md5).toHex();
}

void tst_GUtil::md5Vectors()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, digest);
    Md5 whole;
    whole.update(data.constData(), std::size_t(data.size()));
    QCOMPARE(QByteArray::fromStdString(whole.hexDigest()), digest);
    // Fed in uneven pieces, the digest is the same.
    Md5 pieces;
    // As 7 doesn't divide 64, blocks fill up across calls: nine calls bring 63 bytes, the tenth
    // completes a block and carries 6 over. The last piece may be shorter, 3 bytes for the 80
    // digits. For empty data update isn't called at all, so hexDigest must work on a fresh object.
    for (int at = 0; at < data.size(); at += 7)
        pieces.update(data.constData() + at, std::size_t(qMin(7, data.size() - at)));
    QCOMPARE(QByteArray::fromStdString(pieces.hexDigest()), digest);
}

void tst_GUtil::fileMd5_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("digest");
    QTest::newRow("abc") << QByteArray("abc") << true << "900150983cd24fb0d6963f7d28e17f72";
    // A missing file gives the digest of empty input, so from this result alone a caller can't
    // tell it from an empty file.
    QTest::newRow("missing file") << QByteArray() << false << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("several pieces") << QByteArray(
        3000, 'z') << true << QString(QCryptographicHash::hash(QByteArray(3000, 'z'), QCryptographicHash::Md5).toHex());
}

void tst_GUtil::fileMd5()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(QString, digest);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/包.bin");
    // The inner block matters: file is closed at its end, which flushes the content before fileMd5
    // opens the path by itself.
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(QString::fromStdWString(hopvane::fileMd5(w(path))), digest);
}

void tst_GUtil::md5Matches_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower case") << "900150983cd24fb0d6963f7d28e17f72" << true;
    QTest::newRow("upper case") << "900150983CD24FB0D6963F7D28E17F72" << true;
    QTest::newRow("other") << "900150983cd24fb0d6963f7d28e17f73" << false;
    // An empty expected digest is a mismatch, not a request to skip the check.
    QTest::newRow("empty") << "" << false;
}

void tst_GUtil::md5Matches()
{
    QFETCH(QString, expected);
    QFETCH(bool, matches);
    QTemporaryDir dir;
    QFile file(dir.path() + "/abc");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // Closed by hand, because file stays in scope for its name below and bytes not yet flushed
    // would be missing from the digest.
    file.close();
    QCOMPARE(hopvane::md5Matches(w(file.fileName()), w(expected)), matches);
}

QTEST_GUILESS_MAIN(tst_GUtil)
#include "tst_gutil.moc"
