#include "RVNException.h"
#include "ResourceMeter.h"
#include "YDKAtomicFile.h"
#include "YDKSaveTempFile.h"
#include "YDKTableFile.h"
#include "ZeroDeflate.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace {
std::atomic<int> s_inflations {0};
std::atomic<qint64> s_inflatedBytes {0};
} // namespace

// Every inflation begins here (zlib's inflateInit2 macro): counted, then handed to zlib.
extern "C" int inflateInit2_(z_streamp stream, int windowBits, const char *version, int streamSize)
{
    using Init = int (*)(z_streamp, int, const char *, int);
    static const Init init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "inflateInit2_"));
    ++s_inflations;
    return init(stream, windowBits, version, streamSize);
}

// Every step of an inflation: the bytes it produced are counted.
extern "C" int inflate(z_streamp stream, int flush)
{
    using Inflate = int (*)(z_streamp, int);
    static const Inflate step = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
    const uLong before = stream->total_out;
    const int status = step(stream, flush);
    s_inflatedBytes += qint64(stream->total_out - before);
    return status;
}

namespace {
QByteArray randomBytes(QRandomGenerator &rng, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(rng.bounded(256));
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    readFileBytes(path, bytes);
    return bytes;
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A zlib stream of `mebibytes` MiB of zeros: the raw bomb between the zlib header and the
// Adler-32 of what it inflates to.
QByteArray zeroBomb(int mebibytes)
{
    const QByteArray chunk = zerodeflate::flushedMebibyte();
    const QByteArray mebibyte(zerodeflate::Mebibyte, '\0');
    const uLong one
        = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(mebibyte.constData()), uInt(mebibyte.size()));
    uLong sum = adler32(0, nullptr, 0);
    QByteArray stream("\x78\xda", 2);
    for (int i = 0; i < mebibytes; ++i) {
        stream += chunk;
        sum = adler32_combine(sum, one, mebibyte.size());
    }
    stream += zerodeflate::finalBlock();
    char trailer[4];
    qToBigEndian(quint32(sum), trailer);
    return stream + QByteArray(trailer, 4);
}

QByteArray imageWithHeader(quint32 off1, quint32 len1, quint32 off2, quint32 len2, int bodySize)
{
    QByteArray image(20 + bodySize, 'b');
    const quint32 words[5] = {1, off1, len1, off2, len2};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian(words[i], image.data() + 4 * i);
    return image;
}

// The child of killedBeforeRename: writes a table at path and is killed between its finished
// temporary file and the rename.
constexpr char kKilledWriter[] = "--write-killed-before-rename";

int writeKilledBeforeRename(const QString &path)
{
    YDKAtomicFile::setBeforeRenameHook([](const QString &) {
        ::kill(::getpid(), SIGKILL);
        return true;
    });
    writeTableFile("new part", "new config", path);
    return 0;
}
} // namespace

class tst_TableFile : public QObject
{
    Q_OBJECT
private slots:
    void emptyParts();
    void imageSizes_data();
    void imageSizes();
    void roundTripRandomParts();
    void formatWordIgnored();
    void damagedFilesLeaveOutputs_data();
    void damagedFilesLeaveOutputs();
    void failedWriteKeepsOldFile();
    void killedBeforeRename();
    void leftoversSpareNearNames_data();
    void leftoversSpareNearNames();
    void privateSaveFiles_data();
    void privateSaveFiles();
    void decipherOfShortDataThrows();
    void inflationBounded_data();
    void inflationBounded();
    void openInflatesOnce();
    void tooLargeImageNotWritten();
};

void tst_TableFile::emptyParts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ydk"));
    QVERIFY(writeTableFile(QByteArray(), QByteArray(), path));
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(quint8(bytes.at(0)), quint8(0x78));
    QCOMPARE(quint8(bytes.at(1)), quint8(0x9C));

    const QByteArray image = decompressAndDecipher(bytes.constData(), bytes.size());
    QCOMPARE(image, imageWithHeader(20, 0, 20, 0, 0));
    QCOMPARE(encipherAndCompress(image.constData(), image.size()), bytes);

    QByteArray p1("old1"), p2("old2");
    QVERIFY(readTableFile(path, p1, p2));
    QVERIFY(p1.isEmpty());
    QVERIFY(p2.isEmpty());
}

void tst_TableFile::imageSizes_data()
{
    QTest::addColumn<int>("len1");
    QTest::addColumn<int>("len2");
    QTest::addColumn<int>("cipherSize");
    QTest::newRow("empty image: 20 -> 24") << 0 << 0 << 24;
    QTest::newRow("multiple of 8 gains a block") << 1 << 3 << 32;
    QTest::newRow("13 bytes of parts") << 10 << 3 << 40;
}

void tst_TableFile::imageSizes()
{
    QFETCH(int, len1);
    QFETCH(int, len2);
    QFETCH(int, cipherSize);
    const QByteArray image = imageWithHeader(20, quint32(len1), quint32(20 + len1), quint32(len2), len1 + len2);
    const QByteArray file = encipherAndCompress(image.constData(), image.size());
    QByteArray cipher(cipherSize + 64, Qt::Uninitialized);
    uLongf outLen = uLongf(cipher.size());
    QCOMPARE(uncompress(reinterpret_cast<Bytef *>(cipher.data()), &outLen,
                 reinterpret_cast<const Bytef *>(file.constData()), uLong(file.size())),
        Z_OK);
    QCOMPARE(int(outLen), cipherSize);
    QCOMPARE(decompressAndDecipher(file.constData(), file.size()), image);
}

void tst_TableFile::roundTripRandomParts()
{
    QTemporaryDir dir;
    QRandomGenerator rng(20261212);
    for (int round = 0; round < 30; ++round) {
        const QByteArray part1 = randomBytes(rng, int(rng.bounded(round < 25 ? 4096 : 300000)));
        const QByteArray part2 = QStringLiteral("<?xml version=\"1.0\"?><cll 序号=\"%1\"/>").arg(round).toUtf8();
        const QString path = dir.filePath(QStringLiteral("%1.ydk").arg(round));
        QVERIFY(writeTableFile(part1, part2, path));
        QByteArray r1, r2;
        QVERIFY(readTableFile(path, r1, r2));
        QCOMPARE(r1, part1);
        QCOMPARE(r2, part2);
    }
}

void tst_TableFile::formatWordIgnored()
{
    QTemporaryDir dir;
    QByteArray image = imageWithHeader(20, 2, 22, 3, 5);
    image[0] = 7;
    image.replace(20, 5, "abXYZ");
    const QString path = dir.filePath(QStringLiteral("v7.ydk"));
    writeRaw(path, encipherAndCompress(image.constData(), image.size()));
    QByteArray p1, p2;
    QVERIFY(readTableFile(path, p1, p2));
    QCOMPARE(p1, QByteArray("ab"));
    QCOMPARE(p2, QByteArray("XYZ"));
}

void tst_TableFile::damagedFilesLeaveOutputs_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("createFile");

    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.ydk"));
    writeTableFile(QByteArray(5000, 'd'), QByteArray("<cll/>"), good);
    const QByteArray valid = fileBytes(good);
    auto sealed = [](const QByteArray &image) { return encipherAndCompress(image.constData(), image.size()); };
    QByteArray flipped = valid;
    flipped[valid.size() / 2] = char(flipped[valid.size() / 2] ^ 0x10);

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << true;
    QTest::newRow("trailer cut") << valid.left(valid.size() - 1) << true;
    QTest::newRow("bit flipped") << flipped << true;
    QTest::newRow("not zlib") << QByteArray("PK\x03\x04 something else entirely") << true;
    QTest::newRow("zlib of non-cipher") << qCompress(QByteArray(64, 'z')).mid(4) << true;
    QTest::newRow("image shorter than header") << sealed(QByteArray(12, '\1')) << true;
    QTest::newRow("part 1 past the end") << sealed(imageWithHeader(20, 1000, 20, 0, 10)) << true;
    QTest::newRow("part 2 offset huge") << sealed(imageWithHeader(20, 0, 0xFFFFFFF0u, 0x20, 10)) << true;
    QTest::newRow("lengths overflow 32 bits") << sealed(imageWithHeader(0xFFFFFFFFu, 2, 20, 0, 10)) << true;
}

void tst_TableFile::damagedFilesLeaveOutputs()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, createFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.ydk"));
    if (createFile)
        writeRaw(path, contents);
    QByteArray p1("keep1"), p2("keep2");
    QVERIFY(!readTableFile(path, p1, p2));
    QCOMPARE(p1, QByteArray("keep1"));
    QCOMPARE(p2, QByteArray("keep2"));
}

void tst_TableFile::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(!writeTableFile("a", "b", dir.filePath(QStringLiteral("no/such/folder/t.ydk"))));

    // A directory in the target's place cannot be replaced by the rename.
    const QString blocked = dir.filePath(QStringLiteral("blocked.ydk"));
    QVERIFY(QDir().mkdir(blocked));
    QVERIFY(!writeTableFile("a", "b", blocked));
    QVERIFY(QFileInfo(blocked).isDir());

    // An existing table stays intact when the new contents cannot be written: a file-size
    // limit makes the write fail midway, which binds root as well.
    const QString path = dir.filePath(QStringLiteral("keep.ydk"));
    QVERIFY(writeTableFile("old part", "old config", path));
    const QByteArray before = fileBytes(path);
    QRandomGenerator rng(7);
    const QByteArray incompressible = randomBytes(rng, 256 * 1024);
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeTableFile(incompressible, "new config", path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QCOMPARE(fileBytes(path), before);
    QByteArray p1, p2;
    QVERIFY(readTableFile(path, p1, p2));
    QCOMPARE(p2, QByteArray("old config"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("keep.ydk")});
}

// A process killed between its finished temporary file and the rename leaves that file; it
// carries our pattern, the table stays as it was, and the clean-up removes the leftover.
void tst_TableFile::killedBeforeRename()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t1.ydk"));
    QVERIFY(writeTableFile("old part", "old config", path));
    const QByteArray before = fileBytes(path);
    // The writer is this test run again, a program of its own: a fork of the threaded test could
    // stop on a lock another thread held at the fork.
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kKilledWriter), path});
    // A ceiling for a hang: the write takes milliseconds.
    if (!writer.waitForFinished(60000)) {
        writer.kill();
        writer.waitForFinished(10000);
        QFAIL("the writer did not end");
    }
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QCOMPARE(writer.exitCode(), SIGKILL);
    QCOMPARE(fileBytes(path), before);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(QStringLiteral("t1.ydk")));
    for (const QString &name : left)
        QCOMPARE(YDKAtomicFile::isTemporaryName(name), name != QLatin1String("t1.ydk"));

    QCOMPARE(YDKAtomicFile::removeLeftovers(dir.path()), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("t1.ydk")});
    QCOMPARE(fileBytes(path), before);
}

void tst_TableFile::leftoversSpareNearNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("marker inside a name") << QStringLiteral("notes.ydk-part-2.txt");
    QTest::newRow("not hidden") << QStringLiteral("t1.ydk.ydk-part-AbC123");
    QTest::newRow("more after the six marks") << QStringLiteral(".t1.ydk.ydk-part-AbC123.bak");
    QTest::newRow("five marks") << QStringLiteral(".t1.ydk.ydk-part-AbC12");
    QTest::newRow("a mark that is no letter or digit") << QStringLiteral(".t1.ydk.ydk-part-AbC12-");
    QTest::newRow("no name before the marker") << QStringLiteral(".ydk-part-AbC123");
}

// A user's file whose name is near the temporary-name pattern, beside the leftover of a write
// stopped before its rename: the clean-up removes the leftover only.
void tst_TableFile::leftoversSpareNearNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t1.ydk"));
    const QString near = dir.filePath(name);
    QVERIFY(writeTableFile("old part", "old config", path));
    QFile user(near);
    QVERIFY(user.open(QIODevice::WriteOnly) && user.write("the user's own") == 14);
    user.close();
    YDKAtomicFile::setBeforeRenameHook([](const QString &) { return false; });
    auto restore = qScopeGuard([] { YDKAtomicFile::setBeforeRenameHook({}); });
    QCOMPARE(YDKAtomicFile::write(path, "new bytes"), YDKAtomicFile::Result::WriteFailed);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    QCOMPARE(YDKAtomicFile::removeLeftovers(dir.path()), 1);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected {name, QStringLiteral("t1.ydk")};
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);
    QCOMPARE(fileBytes(near), QByteArray("the user's own"));
    QVERIFY(!YDKAtomicFile::isTemporaryName(name));
}

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void tst_TableFile::privateSaveFiles_data()
{
    QTest::addColumn<QString>("squatter");
    QTest::newRow("nothing in the way") << QString();
    QTest::newRow("a file at the old names") << "old files";
    QTest::newRow("a file at the new name") << "file";
    QTest::newRow("a folder open to others at the new name") << "open folder";
    QTest::newRow("a link at the new name") << "link";
}

// Whatever occupies the names in the temporary folder, each attempt gets a fresh file of the
// user's own (0600 in a 0700 folder), which goes with its object, and start-up clears leftovers.
void tst_TableFile::privateSaveFiles()
{
    QFETCH(QString, squatter);
    QTemporaryDir temp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString fixed = temp.path() + QStringLiteral("/ydk-save-") + QString::number(::getuid());
    QTemporaryDir elsewhere;
    if (squatter == "old files") {
        for (const char *name : {"/YDK", "/YDK1", "/YDK2", "/YDK3", "/YDK4"})
            QVERIFY(writeFile(temp.path() + name, "squatter"));
    } else if (squatter == "file") {
        QVERIFY(writeFile(fixed, "squatter"));
    } else if (squatter == "open folder") {
        QVERIFY(QDir().mkdir(fixed));
        QVERIFY(QFile::setPermissions(fixed, QFileDevice::Permissions(0x7777)));
    } else if (squatter == "link") {
        QVERIFY(QFile::link(elsewhere.path(), fixed));
    }

    QString folder, first;
    {
        const YDKSaveTempFile a(0), b(0), c(4);
        first = a.path();
        QVERIFY(!first.isEmpty());
        QVERIFY(a.path() != b.path() && b.path() != c.path());
        folder = QFileInfo(first).absolutePath();
        QCOMPARE(QFileInfo(c.path()).absolutePath(), folder);
        QVERIFY(folder.startsWith(temp.path() + QStringLiteral("/ydk-save-")));
        const QFileInfo dir(folder);
        QVERIFY(dir.isDir() && !dir.isSymLink());
        QCOMPARE(int(dir.permissions() & 0x0077), 0);
        QCOMPARE(int(QFileInfo(first).permissions() & 0x0077), 0);
        // The control replaces the file in one step; what it writes stays private.
        QSaveFile save(first);
        QVERIFY(save.open(QIODevice::WriteOnly));
        save.write("plain document");
        QVERIFY(save.commit());
        QCOMPARE(int(QFileInfo(first).permissions() & 0x0077), 0);
    }
    QVERIFY(!QFile::exists(first));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    if (squatter == "file")
        QCOMPARE(fileBytes(fixed), QByteArray("squatter"));

    // A run killed mid-save leaves files; the next start takes them, a live save's file stays.
    QVERIFY(writeFile(folder + QStringLiteral("/.ydksave0.ydk-part-AbC123"), "plain"));
    QVERIFY(writeFile(folder + QStringLiteral("/.ydksave0.ydk-part-AbC123.xYz789"), "half"));
    {
        const YDKSaveTempFile live(1);
        QCOMPARE(YDKSaveTempFile::removeLeftovers(), 2);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(live.path()).fileName()});
    }
    qputenv("TMPDIR", oldTmp);
}

void tst_TableFile::decipherOfShortDataThrows()
{
    const QByteArray tiny = qCompress(QByteArray(5, 'x')).mid(4);
    QVERIFY_EXCEPTION_THROWN(decompressAndDecipher(tiny.constData(), tiny.size()), RVNException);
}

void tst_TableFile::inflationBounded_data()
{
    QTest::addColumn<int>("mebibytes");
    QTest::newRow("1 MiB of zeros") << 1;
    QTest::newRow("just past the image bound") << int(kMaxTableImageSize >> 20) + 1;
    QTest::newRow("1 GiB of zeros") << 1024;
    QTest::newRow("8 GiB of zeros") << 8192;
}

// A small file that inflates without end is refused while it inflates: no more bytes than the
// bound are inflated (counted as zlib makes them, the work a load cannot move) or held. Anything
// the bound lets through still fails the cipher.
void tst_TableFile::inflationBounded()
{
    QFETCH(int, mebibytes);
    const QByteArray bomb = zeroBomb(mebibytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.ydk"));
    writeRaw(path, bomb);
    // The stream is sound: a reader without the bound would inflate all of it.
    QByteArray head(1 << 16, Qt::Uninitialized);
    uLongf headLength = uLongf(head.size());
    uLong sourceLength = uLong(bomb.size());
    QCOMPARE(uncompress2(reinterpret_cast<Bytef *>(head.data()), &headLength,
                 reinterpret_cast<const Bytef *>(bomb.constData()), &sourceLength),
        Z_BUF_ERROR);
    // What the bound lets inflate: the image, its padding to the cipher's blocks and the window
    // in which the bound is found.
    const qint64 allowed = qMin(qint64(mebibytes) << 20, kMaxTableImageSize + 8 + (1 << 20));
    qint64 inflated = 0;
    const auto counted = [&](auto work) {
        return [&inflated, work] {
            const qint64 before = s_inflatedBytes;
            work();
            inflated = s_inflatedBytes - before;
            qInfo("inflated %lld bytes", inflated);
        };
    };
    QByteArray p1("keep1"), p2("keep2");
    bool read = true;
    PEAK_BOUND(resourcemeter::measure(counted([&] { read = readTableFile(path, p1, p2); })), 100);
    QVERIFY2(inflated <= allowed, qPrintable(QString::number(inflated)));
    QVERIFY(!read);
    QCOMPARE(p1, QByteArray("keep1"));
    QCOMPARE(p2, QByteArray("keep2"));
    bool threw = false;
    const auto decode = [&] {
        try {
            decompressAndDecipher(bomb.constData(), bomb.size());
        } catch (const RVNException &) {
            threw = true;
        }
    };
    PEAK_BOUND(resourcemeter::measure(counted(decode)), 100);
    QVERIFY2(inflated <= allowed, qPrintable(QString::number(inflated)));
    QVERIFY(threw);
}

// Opening a table inflates its file once; the bound is checked while it inflates.
void tst_TableFile::openInflatesOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ydk"));
    QRandomGenerator rng(7);
    const QByteArray document = randomBytes(rng, 300 * 1024);
    QVERIFY(writeTableFile(document, QByteArray("<cll/>"), path));
    QByteArray p1, p2;
    s_inflations = 0;
    QVERIFY(readTableFile(path, p1, p2));
    QCOMPARE(s_inflations.load(), 1);
    QCOMPARE(p1, document);
    const QByteArray bytes = fileBytes(path);
    s_inflations = 0;
    QCOMPARE(decompressAndDecipher(bytes.constData(), bytes.size()).size(), 20 + document.size() + 6);
    QCOMPARE(s_inflations.load(), 1);
    s_inflations = 0;
    QVERIFY(!readTableFile(dir.filePath(QStringLiteral("missing.ydk")), p1, p2));
    QCOMPARE(s_inflations.load(), 0);
}

// What could not be read back is never written: the save fails and the old file stays.
void tst_TableFile::tooLargeImageNotWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ydk"));
    QVERIFY(writeTableFile(QByteArray("doc"), QByteArray("<cll/>"), path));
    const QByteArray before = fileBytes(path);
    const QByteArray config("<cll/>");
    const QByteArray document(int(kMaxTableImageSize) - 20 - config.size() + 1, 'd');
    QVERIFY(!writeTableFile(document, config, path));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("t.ydk")});
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kKilledWriter) == 0)
        return writeKilledBeforeRename(QFile::decodeName(argv[2]));
    // What QTEST_GUILESS_MAIN does.
    QTest::Internal::callInitMain<tst_TableFile>();
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_TableFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablefile.moc"
