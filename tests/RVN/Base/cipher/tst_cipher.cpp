/*
 * Checks a DES block routine against known answers and a stream cipher built on it against fixture
 * files, then the output sizes and the refusal of bad input. The block tests call desKeySchedule
 * and desBlock directly; the stream tests go through run(), which takes and returns whole byte
 * arrays and uses FixtureKey. QtTest calls each slot ending in _data first and then runs the slot
 * of the same name once per row, so column names and types must match the QFETCH lines.
 */
#include "RVNCipher.h"
#include "RVNException.h"
#include "RVNStream.h"

#include <QFile>
#include <QtTest>

namespace {
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(YDK_TEST_DATA "/") + name);
    // An unreadable file aborts the whole run, so it can't pass for a fixture without bytes.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Key of the fixtures, generated with: openssl enc -des-ede-ecb -nopad -K <key> on the padded plain text.
const std::uint8_t FixtureKey[16]
    = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

// Exceptions from cipherStream pass through to the caller; the tests for bad input rely on that.
QByteArray run(const QByteArray &input, bool encipher)
{
    GBlockMemoryStream source(QIODevice::ReadWrite);
    source.write(input);
    // Writing leaves the position at the end, so both streams are rewound before they are read.
    source.seek(0);
    GBlockMemoryStream target(QIODevice::ReadWrite);
    cipherStream(&source, &target, FixtureKey, encipher);
    target.seek(0);
    return target.readAll();
}
} // namespace

class tst_Cipher : public QObject
{
    Q_OBJECT
private slots:
    void desKnownAnswers_data();
    void desKnownAnswers();
    void matchesIndependentTripleDes_data();
    void matchesIndependentTripleDes();
    void sizes_data();
    void sizes();
    void shortSourceThrows_data();
    void shortSourceThrows();
    void damagedFinalBlockThrows();
};

void tst_Cipher::desKnownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Published single-DES test vectors.
    QTest::newRow("textbook") << QByteArray::fromHex("133457799BBCDFF1") << QByteArray::fromHex("0123456789ABCDEF")
                              << QByteArray::fromHex("85E813540F0AB405");
    QTest::newRow("now is the time") << QByteArray::fromHex("0123456789ABCDEF")
                                     << QByteArray::fromHex("4E6F772069732074")
                                     << QByteArray::fromHex("3FA40E8A984D4815");
    QTest::newRow("variable plaintext 1")
        << QByteArray::fromHex("0101010101010101") << QByteArray::fromHex("8000000000000000")
        << QByteArray::fromHex("95F8A5E5DD31D900");
    QTest::newRow("variable key 1") << QByteArray::fromHex("8001010101010101")
                                    << QByteArray::fromHex("0000000000000000")
                                    << QByteArray::fromHex("95A8D72813DAA94D");
    // Differs from the "textbook" key only in the lowest bit of some bytes, such as 0x12 for 0x13,
    // so the same cipher text must result.
    QTest::newRow("parity ignored") << QByteArray::fromHex("123457799ABCDEF0")
                                    << QByteArray::fromHex("0123456789ABCDEF")
                                    << QByteArray::fromHex("85E813540F0AB405");
}

void tst_Cipher::desKnownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const auto *k = reinterpret_cast<const std::uint8_t *>(key.constData());
    DesKeySchedule enc, dec;
    // The direction is fixed when the schedule is built; desBlock takes no flag, hence two
    // schedules.
    desKeySchedule(k, &enc, true);
    desKeySchedule(k, &dec, false);
    QCOMPARE(int(enc.encrypt), 1);
    QCOMPARE(int(dec.encrypt), 0);

    // desBlock works in place. The non-const data() detaches this copy, so plain stays intact for
    // the last comparison.
    QByteArray block = plain;
    desBlock(&enc, reinterpret_cast<std::uint8_t *>(block.data()));
    QCOMPARE(block.toHex(), cipher.toHex());
    desBlock(&dec, reinterpret_cast<std::uint8_t *>(block.data()));
    QCOMPARE(block.toHex(), plain.toHex());
}

void tst_Cipher::matchesIndependentTripleDes_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"empty", "13-bytes", "16-bytes", "20-bytes-chinese"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Cipher::matchesIndependentTripleDes()
{
    QFETCH(QString, name);
    const QByteArray plain = fixture(name + QStringLiteral(".plain"));
    const QByteArray cipher = fixture(name + QStringLiteral(".cipher"));
    QCOMPARE(run(plain, true).toHex(), cipher.toHex());
    QCOMPARE(run(cipher, false), plain);
}

// The cipher size is (plainSize / 8 + 1) * 8: 13 bytes give 16, while 16 give 24, as whole blocks
// still gain a padding block.
void tst_Cipher::sizes_data()
{
    QTest::addColumn<int>("plainSize");
    QTest::addColumn<int>("cipherSize");
    QTest::newRow("0 bytes") << 0 << 8;
    QTest::newRow("7 bytes") << 7 << 8;
    QTest::newRow("8 bytes") << 8 << 16;
    QTest::newRow("13 bytes") << 13 << 16;
    QTest::newRow("16 bytes") << 16 << 24;
    QTest::newRow("20 bytes") << 20 << 24;
    QTest::newRow("one chunk of blocks") << 65536 << 65544;
    QTest::newRow("past a chunk") << 200003 << 200008;
}

void tst_Cipher::sizes()
{
    QFETCH(int, plainSize);
    QFETCH(int, cipherSize);
    QByteArray plain(plainSize, Qt::Uninitialized);
    // Adding i >> 8 keeps the pattern from repeating every 256 bytes: index 0 gives 0, index 256
    // gives 1.
    for (int i = 0; i < plainSize; ++i)
        plain[i] = char(i * 31 + (i >> 8));
    const QByteArray cipher = run(plain, true);
    QCOMPARE(cipher.size(), cipherSize);
    QCOMPARE(run(cipher, false), plain);
}

// Even empty plain text enciphers to 8 bytes, so a source of 0 to 7 bytes can't be a complete
// cipher text.
void tst_Cipher::shortSourceThrows_data()
{
    QTest::addColumn<int>("size");
    for (int n = 0; n < 8; ++n)
        QTest::addRow("%d bytes", n) << n;
}

void tst_Cipher::shortSourceThrows()
{
    QFETCH(int, size);
    try {
        run(QByteArray(size, 'x'), false);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QVERIFY(e.message().isEmpty());
        QCOMPARE(e.code(), -1);
    }
}

void tst_Cipher::damagedFinalBlockThrows()
{
    // 19 bytes: the last 3 are never read.
    QByteArray cipher = fixture(QStringLiteral("13-bytes.cipher")) + QByteArray("xyz");
    // An incomplete block after whole ones is ignored, whereas one standing alone throws.
    QCOMPARE(run(cipher, false), fixture(QStringLiteral("13-bytes.plain")));

    // A final block from another key deciphers to a count far above 7 (almost surely).
    QByteArray wrong = cipher.left(16);
    // Byte 12 lies in the second and last block (8 to 15), the one that holds the padding count.
    // The input is fixed, so the result is the same on each run.
    wrong[12] = char(wrong[12] ^ 0x40);
    QVERIFY_EXCEPTION_THROWN(run(wrong, false), RVNException);
}

QTEST_GUILESS_MAIN(tst_Cipher)
#include "tst_cipher.moc"
