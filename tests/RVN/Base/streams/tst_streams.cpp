/*
 * Checks the block-based memory stream and the zlib helpers against known bytes, against stock
 * zlib and against each other. sample() makes repeatable input, compressBytes() and
 * decompressBytes() run the helpers between two QBuffers, and stockUncompress() serves as an
 * independent reader of the compressed result. A test with a matching _data function runs once for
 * each row of that table. The damaged and bounded cases look both at the verdict returned and at
 * the bytes already written when inflation stopped.
 */
#include "RVNStream.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <zlib.h>

namespace {
// The size is also the random seed, so a test can rebuild its original by calling sample() again
// with the same size. damagedInputEnds() relies on this: its table function and its body each make
// the same 200000 bytes.
QByteArray sample(int size)
{
    // Text-like bytes: compressible, but not trivially.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(size);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + rng.bounded(12));
    return bytes;
}

// The result of compressStream() is handed out only when the caller passes status; a caller that
// leaves it out judges the returned bytes alone.
QByteArray compressBytes(const QByteArray &input, int *status = nullptr)
{
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    const int s = compressStream(&source, &target);
    if (status)
        *status = s;
    return target.data();
}

// The result of decompressStream() is dropped, so a failure shows only as bytes that differ from
// what the caller expects.
QByteArray decompressBytes(const QByteArray &input)
{
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    decompressStream(&source, &target);
    return target.data();
}

QByteArray stockUncompress(const QByteArray &compressed, int size)
{
    QByteArray out(size, Qt::Uninitialized);
    // outLen goes in as the room available and comes back as the number of bytes inflated, which
    // is why the array is resized afterwards. On an error a readable text is returned, so the
    // caller's comparison fails with the reason in its output.
    uLongf outLen = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &outLen,
            reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size()))
        != Z_OK)
        return QByteArray("stock zlib refused the stream");
    out.resize(int(outLen));
    return out;
}
} // namespace

class tst_Streams : public QObject
{
    Q_OBJECT
private slots:
    void blockCounts_data();
    void blockCounts();
    void seekAndPartialRead();
    void resetDiscards();
    void refusedOpenMode();
    void compressChunking_data();
    void compressChunking();
    void emptyStreams();
    void damagedInputEnds_data();
    void damagedInputEnds();
    void helpersPositionAtZero();
    void boundedInflation_data();
    void boundedInflation();
};

// The expected counts fit blocks of 3800 bytes where a write that lacks room adds shortage / 3800
// + 1 blocks. One write of 7600 gives 7600 / 3800 + 1 = 3. Two writes of 3800 give 2, because the
// first already leaves a spare block that the second fills exactly. Four writes of 1000 need a
// second block only at the fourth, which is 200 bytes short.
void tst_Streams::blockCounts_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<qint64>("size");
    QTest::newRow("7600 in one write") << QList<int> {7600} << qint64(3) << qint64(7600);
    QTest::newRow("3800 twice") << QList<int> {3800, 3800} << qint64(2) << qint64(7600);
    QTest::newRow("one byte") << QList<int> {1} << qint64(1) << qint64(1);
    QTest::newRow("exactly one block") << QList<int> {3800} << qint64(2) << qint64(3800);
    QTest::newRow("many small") << QList<int> {1000, 1000, 1000, 1000} << qint64(2) << qint64(4000);
}

void tst_Streams::blockCounts()
{
    QFETCH(QList<int>, writes);
    QFETCH(qint64, blocks);
    QFETCH(qint64, size);
    GBlockMemoryStream s(QIODevice::ReadWrite);
    QByteArray all;
    for (int n : writes) {
        // The seed grows with the bytes written so far, so equal write lengths still give
        // different chunks, and chunks stored in the wrong order would show in the final
        // comparison.
        const QByteArray chunk = sample(n + all.size()).right(n);
        QCOMPARE(s.write(chunk), qint64(n));
        all += chunk;
    }
    QCOMPARE(s.blockCount(), blocks);
    QCOMPARE(s.size(), size);
    // Writing leaves the position at the end, so without this seek readAll() would return nothing.
    QVERIFY(s.seek(0));
    QCOMPARE(s.readAll(), all);
}

void tst_Streams::seekAndPartialRead()
{
    GBlockMemoryStream s(QIODevice::ReadWrite);
    const QByteArray data = sample(7600);
    s.write(data);
    // Position 3800 is the first byte of the second block: index 1, offset 0.
    QVERIFY(s.seek(3800));
    QCOMPARE(s.currentBlock(), qint64(1));
    QCOMPARE(s.offsetInBlock(), qint64(0));
    // Only 7600 - 7595 = 5 bytes are left, so a request for 10 is cut short and is not an error.
    QVERIFY(s.seek(7595));
    char buffer[10];
    QCOMPARE(s.read(buffer, 10), qint64(5));
    QCOMPARE(QByteArray(buffer, 5), data.right(5));
    // Overwrite in the middle across a block boundary.
    QVERIFY(s.seek(3795));
    // The ten digits cover positions 3795 to 3804, five on each side of the block boundary at
    // 3800. The read below starts five bytes earlier and ends five later, to show that the
    // neighbours are untouched.
    s.write("0123456789");
    QVERIFY(s.seek(3790));
    QCOMPARE(s.read(20), data.mid(3790, 5) + "0123456789" + data.mid(3805, 5));
    QCOMPARE(s.size(), qint64(7600));
}

void tst_Streams::resetDiscards()
{
    GBlockMemoryStream s(QIODevice::ReadWrite);
    s.write(sample(5000));
    // Unlike QIODevice::reset(), which only seeks to the start, reset() here also drops the
    // content and its blocks. A read then gives 0, not -1, and canReadLine() still answers true.
    QVERIFY(s.reset());
    QCOMPARE(s.size(), qint64(0));
    QCOMPARE(s.pos(), qint64(0));
    QCOMPARE(s.blockCount(), qint64(0));
    char c;
    QCOMPARE(s.read(&c, 1), qint64(0));
    QVERIFY(s.canReadLine());
}

void tst_Streams::refusedOpenMode()
{
    // ignoreMessage() has to come before the call that warns, and the test fails if the warning
    // never arrives. Text and Unbuffered name neither reading nor writing, so open is refused,
    // whereas Append alone counts as writing.
    QTest::ignoreMessage(QtWarningMsg, "QBuffer::open: Buffer access not specified");
    GBlockMemoryStream s(QIODevice::Text);
    QVERIFY(!s.isOpen());
    QTest::ignoreMessage(QtWarningMsg, "QBuffer::open: Buffer access not specified");
    QVERIFY(!s.open(QIODevice::Unbuffered));
    GBlockMemoryStream appending(QIODevice::Append);
    QVERIFY(appending.isWritable());
}

// The sizes sit around multiples of 61440. 122881 is 2 * 61440 + 1, so two full chunks are
// followed by a single byte, and 300000 leaves a partial fifth chunk.
void tst_Streams::compressChunking_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("1 byte") << 1;
    QTest::newRow("61440: one chunk") << 61440;
    QTest::newRow("61441: chunk and one byte") << 61441;
    QTest::newRow("several chunks") << 300000;
    QTest::newRow("incompressible-sized") << 122881;
}

void tst_Streams::compressChunking()
{
    QFETCH(int, size);
    const QByteArray input = sample(size);
    int status = 0;
    const QByteArray compressed = compressBytes(input, &status);
    QCOMPARE(status, 1);
    // 0x78 0x9C is the zlib header for a 32 KB window and the default compression level.
    QCOMPARE(quint8(compressed.at(0)), quint8(0x78));
    QCOMPARE(quint8(compressed.at(1)), quint8(0x9C));
    QCOMPARE(stockUncompress(compressed, size), input);
    QCOMPARE(decompressBytes(compressed), input);
}

void tst_Streams::emptyStreams()
{
    // A value the helper is not expected to return, so the 0 checked below must have been set by
    // the call. Empty input gives no output at all, not even a zlib header.
    int status = -99;
    QCOMPARE(compressBytes(QByteArray(), &status), QByteArray());
    QCOMPARE(status, 0);
    QCOMPARE(decompressBytes(QByteArray()), QByteArray());
    QCOMPARE(compressToMemoryStream(nullptr), static_cast<GMemoryStream *>(nullptr));
    QCOMPARE(decompressToBlockStream(nullptr), static_cast<GBlockMemoryStream *>(nullptr));
}

void tst_Streams::damagedInputEnds_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("prefixOfOriginal");
    const QByteArray good = compressBytes(sample(200000));
    QByteArray flipped = good;
    // XOR with 0x55 inverts four bits of the middle byte. Inflation may produce wrong bytes before
    // it notices, so this row claims no prefix, whereas a mere cut leaves the bytes before it
    // correct.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    QTest::newRow("not zlib") << QByteArray("plain text, not a zlib stream") << true;
    QTest::newRow("truncated") << good.left(good.size() / 3) << true;
    // A zlib stream ends with a four-byte checksum. With two of those bytes gone the data may be
    // inflated in full, yet the stream must still be reported as incomplete.
    QTest::newRow("trailer cut") << good.left(good.size() - 2) << true;
    QTest::newRow("bit flipped") << flipped << false;
    QTest::newRow("header only") << good.left(2) << true;
}

void tst_Streams::damagedInputEnds()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, prefixOfOriginal);
    const QByteArray original = sample(200000);
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QVERIFY(!decompressStreamComplete(&source, &target)); // and it returned: no spin
    QVERIFY(target.data().size() <= original.size());
    if (prefixOfOriginal)
        QVERIFY(original.startsWith(target.data()));
}

// The first helper's result goes straight into the second without a seek, so a stream left at its
// end would inflate to nothing. 70000 bytes take more than one chunk of 61440. The caller owns
// both returned streams.
void tst_Streams::helpersPositionAtZero()
{
    const QByteArray input = sample(70000);
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    std::unique_ptr<GMemoryStream> compressed(compressToMemoryStream(&source));
    QCOMPARE(compressed->pos(), qint64(0));
    QVERIFY(compressed->isReadable() && compressed->isWritable());
    std::unique_ptr<GBlockMemoryStream> inflated(decompressToBlockStream(compressed.get()));
    QCOMPARE(inflated->pos(), qint64(0));
    QCOMPARE(inflated->readAll(), input);
}

void tst_Streams::boundedInflation_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("result"); // InflateResult
    // 200000 bytes inflate in windows of 61440: bounds inside, at and past a window's end.
    QTest::newRow("no bound") << 200000 << qint64(-1) << int(InflateResult::Complete);
    QTest::newRow("bound at the size") << 200000 << qint64(200000) << int(InflateResult::Complete);
    QTest::newRow("one byte short") << 200000 << qint64(199999) << int(InflateResult::TooLarge);
    // The bound is used up exactly when a window ends while more data follows, so a full window
    // alone must not pass for the end. The next row has the same bound with nothing behind it and
    // is Complete.
    QTest::newRow("bound at a window's end") << 200000 << qint64(61440) << int(InflateResult::TooLarge);
    QTest::newRow("size at a window's end") << 61440 << qint64(61440) << int(InflateResult::Complete);
    QTest::newRow("bound zero") << 1 << qint64(0) << int(InflateResult::TooLarge);
    // No bytes at all is an unfinished stream, not an empty one, even though the bound is kept.
    QTest::newRow("empty input, bound zero") << 0 << qint64(0) << int(InflateResult::Incomplete);
}

void tst_Streams::boundedInflation()
{
    QFETCH(int, size);
    QFETCH(qint64, bound);
    const QByteArray original = sample(size);
    QBuffer source;
    source.setData(size > 0 ? compressBytes(original) : QByteArray());
    source.open(QIODevice::ReadOnly);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QTEST(int(decompressStreamBounded(&source, &target, bound)), "result");
    // Never more than the bound is written, and what is written is the stream's start.
    QVERIFY(bound < 0 || target.data().size() <= bound);
    QVERIFY(original.startsWith(target.data()));
    // Only a bound that leaves room for the whole original promises all of it. For TooLarge the
    // exact number of bytes written is left open.
    if (bound < 0 || bound >= size)
        QCOMPARE(target.data(), original);
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it.
QTEST_GUILESS_MAIN(tst_Streams)
#include "tst_streams.moc"
