// Zipped skins: lookups by name (case, slashes, length limit), reading stored and deflated
// entries into exact buffers, one memory archive serving many reads, damaged archives.
#include "CodePage.h"
#include "UIZip.h"
#include "ZipFixture.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace DuiLib;
using skintest::Item;
using skintest::makeZip;

namespace {
QByteArray text(const std::vector<unsigned char> &data)
{
    // Passing the size explicitly keeps zero bytes inside the data and needs no terminator.
    return QByteArray(reinterpret_cast<const char *>(data.data()), int(data.size()));
}
} // namespace

// QtTest runs initTestCase first and cleanupTestCase last, and calls each _data slot just before
// its test, so m_zip is already filled when the damaged rows are built from it. Several tests
// share m_archive, so none of them may close it.
class tst_UIZip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findByName_data();
    void findByName();
    void nameLengthLimit();
    void exactBufferMeansMoreData();
    void oneMemoryArchiveServesManyReads();
    void fileArchive();
    void entrySizeLimits();
    void damagedArchives_data();
    void damagedArchives();

private:
    QTemporaryDir m_dir;
    // The bytes m_archive was opened on. They stay a member, unchanged, until cleanupTestCase has
    // closed the archive.
    QByteArray m_zip;
    QByteArray m_content;
    UISkinArchive *m_archive = nullptr;
};

void tst_UIZip::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_content = QByteArray("<Window size=\"400,300\"><Label text=\"x\"/></Window>").repeated(40);
    // The position in this list is the index the lookups expect: skin.xml is 0, images/Button.png
    // is 1, the Chinese name is 2 and big.bin is 5. Inserting an entry shifts the numbers in
    // findByName_data and the count checked below.
    m_zip = makeZip(m_dir.filePath("skin.zip"),
        {{"skin.xml", m_content, true}, {"images/Button.png", "PNGDATA", false},
            {platform::wideToGbk(L"\u76ae\u80a4/\u6309\u94ae.png"), "chinese", true},
            {std::string(255, 'n'), "long", false}, {"empty.txt", "", false},
            {"big.bin", QByteArray(4 * 1024 * 1024 + 1, 'b'), true}});
    QVERIFY(!m_zip.isEmpty());
    m_archive = OpenArchive(m_zip.constData(), size_t(m_zip.size()));
    QVERIFY(m_archive);
    QCOMPARE(GetArchiveEntryCount(m_archive), 6);
}

void tst_UIZip::cleanupTestCase()
{
    CloseArchive(m_archive);
}

void tst_UIZip::findByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("as stored") << "images/Button.png" << 1;
    QTest::newRow("other case with backslashes") << "IMAGES\\button.PNG" << 1;
    // The archive holds this name as GBK bytes with a forward slash, while the lookup passes wide
    // characters with a backslash, so both conversions have to work together.
    QTest::newRow("wide name in the ANSI code page") << QString::fromWCharArray(L"\u76ae\u80a4\\\u6309\u94ae.png") << 2;
    QTest::newRow("absent") << "images/none.png" << -1;
    // A stored name that merely begins with the text asked for must not match.
    QTest::newRow("folder only") << "images" << -1;
}

void tst_UIZip::findByName()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    UISkinArchiveEntry entry;
    // A row with index -1 expects the lookup to fail, and entry is then not read.
    QCOMPARE(FindArchiveEntry(m_archive, name.toStdWString().c_str(), &entry), index >= 0);
    if (index >= 0)
        QCOMPARE(entry.index, index);
}

void tst_UIZip::nameLengthLimit()
{
    UISkinArchiveEntry entry;
    // The capital letters match the 255 small ones stored, so case is ignored right up to the
    // limit. Size 4 is the length of "long", which shows that the right entry was found.
    QVERIFY(FindArchiveEntry(m_archive, std::wstring(255, L'N').c_str(), &entry));
    QCOMPARE(entry.size, 4u);
    // Cutting this name to 255 characters would make it match the stored entry, so the lookup has
    // to refuse it instead of shortening it.
    QVERIFY(!FindArchiveEntry(m_archive, std::wstring(256, L'n').c_str(), &entry));
}

void tst_UIZip::exactBufferMeansMoreData()
{
    UISkinArchiveEntry entry;
    QVERIFY(FindArchiveEntry(m_archive, L"skin.xml", &entry));
    QCOMPARE(entry.size, quint64(m_content.size()));
    std::vector<char> buffer(size_t(entry.size));
    // A buffer of exactly entry.size bytes reports more data although the content is complete, as
    // the next comparison shows. A caller that sizes its buffer this way must not take that result
    // for a failed read.
    QCOMPARE(InflateArchiveEntry(m_archive, entry.index, buffer.data(), buffer.size()), UIARCHIVE_MORE_DATA);
    QCOMPARE(QByteArray(buffer.data(), int(buffer.size())), m_content);
    // With ten spare bytes the same entry ends inside the buffer, and the result becomes
    // UIARCHIVE_OK.
    buffer.assign(buffer.size() + 10, 0);
    QCOMPARE(InflateArchiveEntry(m_archive, entry.index, buffer.data(), buffer.size()), UIARCHIVE_OK);
    // The six entries have indexes 0 to 5, so 99 and -1 test both sides of the range.
    QCOMPARE(InflateArchiveEntry(m_archive, 99, buffer.data(), buffer.size()), UIARCHIVE_FAILED);
    QCOMPARE(InflateArchiveEntry(m_archive, -1, buffer.data(), buffer.size()), UIARCHIVE_FAILED);
}

void tst_UIZip::oneMemoryArchiveServesManyReads()
{
    // Windows read their markup and pictures in any order from the one open archive.
    for (int round = 0; round < 3; ++round) {
        // The vector is reused within a round, so each read must replace its content: appending
        // would leave PNGDATA in front of the markup. The order 1, 0, 2 also makes the archive go
        // back to an earlier entry.
        std::vector<unsigned char> data;
        QVERIFY(ReadArchiveEntry(m_archive, L"images\\button.png", &data));
        QCOMPARE(text(data), QByteArray("PNGDATA"));
        QVERIFY(ReadArchiveEntry(m_archive, L"Skin.XML", &data));
        QCOMPARE(text(data), m_content);
        QVERIFY(ReadArchiveEntry(m_archive, L"\u76ae\u80a4/\u6309\u94ae.PNG", &data));
        QCOMPARE(text(data), QByteArray("chinese"));
    }
}

void tst_UIZip::fileArchive()
{
    // Opens the file that makeZip wrote to the temporary folder, this time by path instead of from
    // memory.
    UISkinArchive *archive = OpenArchive(m_dir.filePath("skin.zip").toStdWString().c_str());
    QVERIFY(archive);
    std::vector<unsigned char> data;
    QVERIFY(ReadArchiveEntry(archive, L"skin.xml", &data));
    QCOMPARE(text(data), m_content);
    CloseArchive(archive);
    QVERIFY(!OpenArchive(m_dir.filePath("missing.zip").toStdWString().c_str()));
    QVERIFY(!OpenArchive(static_cast<const wchar_t *>(nullptr)));
}

void tst_UIZip::entrySizeLimits()
{
    std::vector<unsigned char> data {1, 2, 3};
    // An entry of zero bytes counts as a failed read, even though the archive contains it.
    QVERIFY(!ReadArchiveEntry(m_archive, L"empty.txt", &data));
    // At 4 * 1024 * 1024 + 1 = 4194305 bytes the entry is one byte over 4 MiB and has to be
    // refused.
    QVERIFY(!ReadArchiveEntry(m_archive, L"big.bin", &data));
    QCOMPARE(data.size(), size_t(3)); // untouched on failure
}

void tst_UIZip::damagedArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    QTest::newRow("not a zip") << QByteArray("hello, this is plain text, not an archive") << false;
    // A zip keeps its central directory at the end, so the first half alone has none.
    QTest::newRow("cut before the directory") << m_zip.left(m_zip.size() / 2) << false;
    QTest::newRow("one byte") << QByteArray("P") << false;
    // Writing through flipped detaches it from m_zip, so the shared archive keeps its intact
    // bytes. The data starts at 30 + 8 = 38, which puts offsets 40 to 59 inside it and leaves the
    // header and name alone.
    QByteArray flipped = m_zip;
    // The deflated markup starts after its 30-byte local header and 8-byte name.
    for (int i = 40; i < 60; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a);
    // The directory is intact, so opening succeeds and the damage shows only when the entry is
    // read.
    QTest::newRow("damaged entry data") << flipped << true;
}

void tst_UIZip::damagedArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    UISkinArchive *archive = OpenArchive(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(archive != nullptr, opens);
    // For rows that must not open, the comparison above was the whole test.
    if (!archive)
        return;
    std::vector<unsigned char> data;
    QVERIFY(!ReadArchiveEntry(archive, L"skin.xml", &data));
    // The other entries still read.
    QVERIFY(ReadArchiveEntry(archive, L"images/button.png", &data));
    CloseArchive(archive);
}

// These tests need no window system, so the main function creates only a core application.
QTEST_GUILESS_MAIN(tst_UIZip)
#include "tst_uizip.moc"
