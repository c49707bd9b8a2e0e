/*
 * Checks the resume file that CDownloadTask keeps beside a partial download. The helpers build the
 * expected file by hand as a 4-byte count, 64 reserved bytes and 24 bytes for each record, with
 * little-endian numbers, so the format is pinned independently of the class. LoadCfg has to come
 * first: it opens the file, or creates it, and SaveCfg writes only while it is open. DeleteCfg
 * closes and removes it.
 */
#include "DownloadTask.h"

#include <QtEndian>
#include <QtTest>

class tst_ResumeFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void load_data();
    void load();
    void saveWritesExactBytes();
    void saveKeepsLongerTail();
    void saveWithoutOpenFile();
    void deleteCfg();

private:
    QString tempPath() const { return m_dir->path() + "/setup.zip.tmp"; }
    // Must match the name the task derives from its temporary path, because the tests read and
    // write the file behind its back.
    QString cfgPath() const { return tempPath() + ".cfg"; }
    QByteArray readCfg() const
    {
        QFile file(cfgPath());
        // The marker tells a missing file from an empty one, which matters for the row where
        // loading creates an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void writeCfg(const QByteArray &bytes)
    {
        QFile file(cfgPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {
QByteArray le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Three 64-bit numbers at offsets 0, 8 and 16.
QByteArray record(qint64 start, qint64 length, qint64 done)
{
    QByteArray bytes(24, '\0');
    qToLittleEndian(start, bytes.data());
    qToLittleEndian(length, bytes.data() + 8);
    qToLittleEndian(done, bytes.data() + 16);
    return bytes;
}

QByteArray header(qint32 count, char reserved = '\0')
{
    return le32(count) + QByteArray(64, reserved);
}

// No records give an empty string, which the rows with a failed load expect.
QString describe(const std::vector<SegmentRecord> &records)
{
    QStringList parts;
    for (const SegmentRecord &r : records)
        parts << QStringLiteral("{%1,%2,%3}").arg(r.start).arg(r.length).arg(r.done);
    return parts.join(' ');
}

constexpr qint64 MiB = 1024 * 1024;
} // namespace

void tst_ResumeFile::init()
{
    m_dir.reset(new QTemporaryDir);
}

void tst_ResumeFile::load_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("records");
    QTest::newRow("new file") << false << QByteArray() << false << 0 << "";
    QTest::newRow("68 bytes, count 0") << true << header(0) << false << 0 << "";
    // A failed load still leaves the count from the file in the header, here -3, but no records.
    QTest::newRow("negative count") << true << header(-3) + record(1, 2, 3) << false << -3 << "";
    QTest::newRow("short header") << true << le32(1) + QByteArray(6, '\0') << false << 1 << "";
    // Four records need 68 + 96 = 164 bytes and the file has 163. One missing byte rejects the
    // three whole records too.
    QTest::newRow("count 4, three whole records")
        << true << header(4) + record(0, 10, 1) + record(10, 10, 2) + record(20, 10, 3) + QByteArray(23, '\0') << false
        << 4 << "";
    QTest::newRow("two records, 5 MiB each")
        << true << header(2, 'r') + record(0, 5 * MiB, 5 * MiB) + record(5 * MiB, 5 * MiB, 1000) << true << 2
        << "{0,5242880,5242880} {5242880,5242880,1000}";
    // The values need 64 bits. A done count above the length is loaded as it stands.
    QTest::newRow("offsets beyond 4 GiB") << true << header(1) + record(5000000000, 6000000000, 7000000000) << true << 1
                                          << "{5000000000,6000000000,7000000000}";
}

void tst_ResumeFile::load()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(int, count);
    QFETCH(QString, records);
    if (exists)
        writeCfg(content);
    CDownloadTask task(tempPath().toStdWString());
    QCOMPARE(task.LoadCfg(), loaded);
    QCOMPARE(task.Header().count, count);
    QCOMPARE(describe(task.Records()), records);
    QVERIFY(QFileInfo::exists(cfgPath())); // created when missing
    QCOMPARE(readCfg(), content); // loading changes nothing
}

void tst_ResumeFile::saveWritesExactBytes()
{
    // Reserved bytes are written back as they were read.
    QByteArray reserved(64, '\0');
    // Gives 64 different values, 1 to 190, so a shifted or partly lost block would show.
    for (int i = 0; i < 64; ++i)
        reserved[i] = char(i * 3 + 1);
    writeCfg(le32(1) + reserved + record(0, 100, 0));
    CDownloadTask task(tempPath().toStdWString());
    QVERIFY(task.LoadCfg());
    // The count is set by hand along with the records, as the two are separate fields.
    task.Header().count = 2;
    task.Records() = {{0, 100, 40}, {5000000000, 200, 7}};
    QVERIFY(task.SaveCfg());
    const QByteArray expected = le32(2) + reserved + record(0, 100, 40) + record(5000000000, 200, 7);
    QCOMPARE(expected.size(), 68 + 24 * 2);
    QCOMPARE(readCfg(), expected);
    // What was saved loads again unchanged.
    CDownloadTask again(tempPath().toStdWString());
    QVERIFY(again.LoadCfg());
    QCOMPARE(describe(again.Records()), QString("{0,100,40} {5000000000,200,7}"));
}

void tst_ResumeFile::saveKeepsLongerTail()
{
    // Four records announced, three whole: a fresh split saves fewer records over the old bytes.
    const QByteArray old = header(4) + record(0, 10, 1) + record(10, 10, 2) + record(20, 10, 3) + QByteArray(23, 'z');
    writeCfg(old);
    CDownloadTask task(tempPath().toStdWString());
    // The load fails but leaves the file open, so the save below still reaches it.
    QVERIFY(!task.LoadCfg());
    task.Header().count = 2;
    task.Records() = {{0, 15, 0}, {15, 15, 0}};
    QVERIFY(task.SaveCfg());
    const QByteArray saved = readCfg();
    QCOMPARE(saved.size(), old.size()); // not truncated
    QCOMPARE(saved.left(68 + 48), header(2) + record(0, 15, 0) + record(15, 15, 0));
    // 163 old bytes minus 116 new ones leave a tail of 47. It does no harm on loading, since the
    // count of 2 says where the records end.
    QCOMPARE(saved.mid(68 + 48), old.mid(68 + 48));
    CDownloadTask again(tempPath().toStdWString());
    QVERIFY(again.LoadCfg());
    QCOMPARE(describe(again.Records()), QString("{0,15,0} {15,15,0}"));
}

void tst_ResumeFile::saveWithoutOpenFile()
{
    CDownloadTask task(tempPath().toStdWString());
    task.Header().count = 1;
    task.Records() = {{0, 1, 0}};
    // Without an earlier LoadCfg no file is open; saving then reports success but writes nothing.
    QVERIFY(task.SaveCfg());
    QVERIFY(!QFileInfo::exists(cfgPath()));
}

void tst_ResumeFile::deleteCfg()
{
    CDownloadTask task(tempPath().toStdWString());
    // False because the file is new, yet it now exists and is open.
    QVERIFY(!task.LoadCfg());
    QVERIFY(QFileInfo::exists(cfgPath()));
    task.DeleteCfg();
    QVERIFY(!QFileInfo::exists(cfgPath()));
    task.DeleteCfg(); // nothing left: no harm
    QVERIFY(task.SaveCfg()); // closed: saves nothing
    QVERIFY(!QFileInfo::exists(cfgPath()));
}

QTEST_GUILESS_MAIN(tst_ResumeFile)
#include "tst_resumefile.moc"
