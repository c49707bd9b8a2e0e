/*
 * Checks the platform helpers for folders, code pages, the executable's path and network adapter
 * addresses. The folder checks feed environment variables and overrides to the helpers, the code
 * page checks convert text in both directions, and the adapter checks read a made-up folder tree
 * or an installed reader. Environment variables, overrides and the reader are shared by the whole
 * process, so a value left behind would reach the checks that run later.
 */
#include "AdapterAddresses.h"
#include "CodePage.h"
#include "ExecutableFile.h"
#include "SystemFolders.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// QTest finds the checks as private slots and runs them in the order declared. A slot ending in
// _data fills a table first, and the slot of the same name then runs once for each row.
class tst_PlatformSys : public QObject
{
    Q_OBJECT
private slots:
    void userDataFolder_data();
    void userDataFolder();
    void temporaryFolder_data();
    void temporaryFolder();
    void commonDocumentsFolder_data();
    void commonDocumentsFolder();
    void programDirectory_data();
    void programDirectory();
    void codePages_data();
    void codePages();
    void codePagesReplaceWhatTheyLack_data();
    void codePagesReplaceWhatTheyLack();
    void codePagesFromThreads();
    void executableFile();
    void adapterAddresses();
    void adapterAddressesMissingFolder();
    void adapterReaderSeam();
};

namespace {
// Callers pass whether value is non-empty as set, so an empty QByteArray in a test row stands for
// an absent variable, not for an empty one.
void setOrUnset(const char *name, const QByteArray &value, bool set)
{
    if (set)
        qputenv(name, value);
    else
        qunsetenv(name);
}
} // namespace

void tst_PlatformSys::userDataFolder_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    // XDG_DATA_HOME wins over HOME, and the result loses its trailing slash.
    QTest::newRow("XDG_DATA_HOME") << QByteArray("/d/data/") << QByteArray("/h") << QByteArray("/d/data");
    // "data" is not absolute, so HOME is used instead; its own trailing slash must not give
    // "/h//.local/share".
    QTest::newRow("relative XDG_DATA_HOME ignored")
        << QByteArray("data") << QByteArray("/h/") << QByteArray("/h/.local/share");
    QTest::newRow("no XDG_DATA_HOME") << QByteArray() << QByteArray("/h") << QByteArray("/h/.local/share");
    // With neither variable there is no fallback folder: the answer is an empty string.
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray();
}

void tst_PlatformSys::userDataFolder()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    setOrUnset("XDG_DATA_HOME", xdg, !xdg.isEmpty());
    setOrUnset("HOME", home, !home.isEmpty());
    const std::string folder = platform::userDataFolder();
    // Restored before the comparison, because a failing QCOMPARE returns from the slot at once and
    // would skip anything after it.
    setOrUnset("XDG_DATA_HOME", oldXdg, !oldXdg.isEmpty());
    setOrUnset("HOME", oldHome, !oldHome.isEmpty());
    QCOMPARE(QByteArray::fromStdString(folder), expected);
}

void tst_PlatformSys::temporaryFolder_data()
{
    QTest::addColumn<QByteArray>("tmpdir");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("unset") << QByteArray() << QByteArray("/tmp/");
    // Unlike the other folders checked here, this one ends in exactly one slash, added when
    // missing and not doubled when present.
    QTest::newRow("without slash") << QByteArray("/scratch") << QByteArray("/scratch/");
    QTest::newRow("with slash") << QByteArray("/scratch/") << QByteArray("/scratch/");
}

void tst_PlatformSys::temporaryFolder()
{
    QFETCH(QByteArray, tmpdir);
    QFETCH(QByteArray, expected);
    const QByteArray old = qgetenv("TMPDIR");
    setOrUnset("TMPDIR", tmpdir, !tmpdir.isEmpty());
    const std::string folder = platform::temporaryFolder();
    setOrUnset("TMPDIR", old, !old.isEmpty());
    QCOMPARE(QByteArray::fromStdString(folder), expected);
}

void tst_PlatformSys::commonDocumentsFolder_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("unset") << QByteArray() << QByteArray("/var/tmp");
    QTest::newRow("override") << QByteArray("/shared/docs/") << QByteArray("/shared/docs");
}

void tst_PlatformSys::commonDocumentsFolder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, expected);
    const QByteArray old = qgetenv("YDK_COMMON_DOCUMENTS_DIR");
    setOrUnset("YDK_COMMON_DOCUMENTS_DIR", variable, !variable.isEmpty());
    const std::string folder = platform::commonDocumentsFolder();
    setOrUnset("YDK_COMMON_DOCUMENTS_DIR", old, !old.isEmpty());
    QCOMPARE(QByteArray::fromStdString(folder), expected);
}

void tst_PlatformSys::programDirectory_data()
{
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("expected"); // "<exe>" is the test's own folder, "<cwd>" the current one
    QTest::newRow("executable's folder") << QByteArray() << QByteArray() << QByteArray("<exe>");
    QTest::newRow("environment") << QByteArray() << QByteArray("/opt/ydk/") << QByteArray("/opt/ydk");
    // A relative value is resolved against the current folder, where a relative XDG_DATA_HOME is
    // ignored.
    QTest::newRow("relative environment") << QByteArray() << QByteArray("scratch") << QByteArray("<cwd>/scratch");
    QTest::newRow("override wins") << QByteArray("/set/here") << QByteArray("/opt/ydk") << QByteArray("/set/here");
}

void tst_PlatformSys::programDirectory()
{
    QFETCH(QByteArray, override);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, expected);
    // The placeholders are filled in here because both paths are known only at run time.
    expected.replace(
        "<exe>", QFileInfo(QString::fromStdString(platform::executableFilePath())).absolutePath().toUtf8());
    expected.replace("<cwd>", QDir::currentPath().toUtf8());
    const QByteArray old = qgetenv("YDK_PROGRAM_DIR");
    setOrUnset("YDK_PROGRAM_DIR", variable, !variable.isEmpty());
    platform::setProgramDirectoryOverride(override.toStdString());
    const std::string folder = platform::programDirectory();
    // An empty string removes the override; otherwise "/set/here" would still win in later calls.
    platform::setProgramDirectoryOverride(std::string());
    setOrUnset("YDK_PROGRAM_DIR", old, !old.isEmpty());
    QCOMPARE(QByteArray::fromStdString(folder), expected);
}

void tst_PlatformSys::codePages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("setup.zip") << QByteArray("setup.zip");
    QTest::newRow("chinese") << QStringLiteral("检查网络正常")
                             << QByteArray("\xbc\xec\xb2\xe9\xcd\xf8\xc2\xe7\xd5\xfd\xb3\xa3");
    // The literal is split because a hex escape takes every hex digit after it: unsplit, "\xd0b"
    // would be read as one escape and the letter b would be lost.
    QTest::newRow("mixed") << QStringLiteral("a中b")
                           << QByteArray("a\xd6\xd0"
                                         "b");
}

// The wide string is the pivot: each row goes from it to GBK and UTF-8 and back again, so an error
// in one direction can't be hidden by the opposite error in the other.
void tst_PlatformSys::codePages()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    const std::wstring wide = text.toStdWString();
    QCOMPARE(QByteArray::fromStdString(platform::wideToGbk(wide)), gbk);
    QVERIFY(platform::gbkToWide(gbk.toStdString()) == wide);
    QCOMPARE(QByteArray::fromStdString(platform::wideToUtf8(wide)), text.toUtf8());
    QVERIFY(platform::utf8ToWide(text.toUtf8().toStdString()) == wide);
}

void tst_PlatformSys::codePagesReplaceWhatTheyLack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::newRow("character outside GBK") << QStringLiteral("a\u20A9b") << QByteArray("a?b");
    // The explicit length 5 keeps the NUL and "cd" in the input; without it the wstring itself
    // would end at "ab" and the row would prove nothing about the conversion.
    QTest::newRow("text ends at NUL") << QString::fromStdWString(std::wstring(L"ab\0cd", 5)) << QByteArray("ab");
}

void tst_PlatformSys::codePagesReplaceWhatTheyLack()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QCOMPARE(QByteArray::fromStdString(platform::wideToGbk(text.toStdWString())), gbk);
    // A lone lead byte and bad UTF-8 both read as the replacement character.
    QVERIFY(platform::gbkToWide("a\x81") == L"a\xFFFD");
    // 0xC3 announces a two-byte sequence, but "(" can't continue one. Only the lead byte is
    // replaced, and "(" is kept.
    QVERIFY(platform::utf8ToWide("a\xC3(") == L"a\xFFFD(");
}

void tst_PlatformSys::codePagesFromThreads()
{
    // Each call has its own converter: threads converting at once get whole, right texts.
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads only count mismatches, 2000 round trips in all; the verdict is left to the
        // test's own thread, since a QCOMPARE in here would return from the lambda only.
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 500; ++i) {
                if (platform::gbkToWide(platform::wideToGbk(L"检查网络正常")) != L"检查网络正常")
                    ++wrong;
            }
        });
    }
    // Joining comes before the count is read, and before wrong, which the lambdas hold by
    // reference, goes out of scope.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void tst_PlatformSys::executableFile()
{
    const QString real = QString::fromStdString(platform::executableFilePath());
    // Tied to the name of the built test program: renaming the target means changing this text.
    QCOMPARE(QFileInfo(real).fileName(), QStringLiteral("tst_platformsys"));
    QVERIFY(QFileInfo(real).isAbsolute());
    platform::setExecutableFilePathOverride("/opt/ydk/YDK");
    QCOMPARE(platform::executableFilePath(), std::string("/opt/ydk/YDK"));
    platform::setExecutableFilePathOverride(std::string());
    QCOMPARE(QString::fromStdString(platform::executableFilePath()), real);
}

void tst_PlatformSys::adapterAddresses()
{
    QTemporaryDir net;
    QVERIFY(net.isValid());
    struct Interface
    {
        const char *name, *index, *flags, *address;
    };
    // Only eth0 and eth1 are expected back. dummy0 has the same flags as they do but an all-zero
    // address, tun0 has no address, and ib0 has twenty bytes instead of six. loop9 has a usable
    // six-byte address, so that alone must not be enough to list it.
    const Interface interfaces[] = {
        {"lo", "1", "0x9", "00:00:00:00:00:00"},
        {"eth1", "12", "0x1003", "02:aa:bb:cc:dd:0f"},
        {"eth0", "2", "0x1003", "00:1a:2b:3c:4d:5e"},
        {"dummy0", "3", "0x1003", "00:00:00:00:00:00"},
        {"loop9", "4", "0x49", "11:22:33:44:55:66"},
        {"tun0", "5", "0x1091", ""},
        {"ib0", "6", "0x1003", "80:00:00:48:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01"},
    };
    for (const Interface &i : interfaces) {
        QVERIFY(QDir(net.path()).mkdir(QString::fromLatin1(i.name)));
        const QString folder = net.path() + '/' + QLatin1String(i.name) + '/';
        // One small file per value, each ending in a newline, as under /sys/class/net. Each QFile
        // closes at the end of its turn, so the text is on disk before the reader runs.
        for (auto [file, text] : {std::pair {"ifindex", i.index}, {"flags", i.flags}, {"address", i.address}}) {
            QFile f(folder + QLatin1String(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(text) + '\n');
        }
    }
    std::vector<platform::AdapterAddress> found;
    QVERIFY(platform::readAdapterAddressesFrom(net.path().toStdString(), found));
    // Ordered by ifindex as a number: eth0 with 2 comes before eth1 with 12, while a comparison as
    // text would put "12" first.
    const std::vector<platform::AdapterAddress> expected
        = {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0x0f}};
    QVERIFY(found == expected);
}

void tst_PlatformSys::adapterAddressesMissingFolder()
{
    // Starts with an entry so that the last check proves a failed read empties the list.
    std::vector<platform::AdapterAddress> found {{1, 2, 3, 4, 5, 6}};
    QVERIFY(!platform::readAdapterAddressesFrom("/nonexistent/net", found));
    QVERIFY(found.empty());
}

void tst_PlatformSys::adapterReaderSeam()
{
    std::vector<platform::AdapterAddress> found;
    platform::setAdapterAddressReader([](std::vector<platform::AdapterAddress> &list) {
        list.push_back({9, 8, 7, 6, 5, 4});
        return true;
    });
    QVERIFY(platform::readAdapterAddresses(found));
    QCOMPARE(found.size(), std::size_t(1));
    // A reader's false must come through as the result of readAdapterAddresses.
    platform::setAdapterAddressReader([](std::vector<platform::AdapterAddress> &) { return false; });
    QVERIFY(!platform::readAdapterAddresses(found));
    // An empty function brings back the built-in reader. What it finds depends on the machine, so
    // only its success is checked.
    platform::setAdapterAddressReader({});
    QVERIFY(platform::readAdapterAddresses(found)); // this machine's /sys/class/net
}

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_PlatformSys)
#include "tst_platformsys.moc"
