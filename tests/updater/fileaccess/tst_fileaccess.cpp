/*
 * Checks the file classes on real files in a temporary folder: CFileHandle with its open modes,
 * positions and deletion, CFileIO with its mode strings, and CMD5Checksum. A test prepares a file
 * with writeFile, works on it through the class under test, closes it and reads the result back
 * with readFile, which uses QFile and so does not depend on the tested code. Many cases fix what a
 * refused call leaves behind: the file on disk unchanged, and a closed object that answers with 0
 * or false.
 */
#include "FileHandle.h"
#include "FileIO.h"
#include "MD5Checksum.h"

#include <QtTest>

class tst_FileAccess : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void openFails_data();
    void openFails();
    void secondOpenKeepsFirstFile();
    void writeReadSeek();
    void setSize_data();
    void setSize();
    void closedHandle();
    void closeAndDelete();
    void fileIOModes_data();
    void fileIOModes();
    void digest_data();
    void digest();

private:
    QString path(const QString &name) const { return m_dir->path() + '/' + name; }
    // A failed QVERIFY here marks the test as failed but returns only from this helper, so the
    // caller goes on. The file is closed on return, so its bytes are written before the tested
    // class opens it.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker text tells a missing file from an empty one; the tables below expect it where a
    // failed open must not create anything.
    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Replacing or destroying the QTemporaryDir removes its folder with all the files in it.
    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {
std::wstring w(const QString &text)
{
    return text.toStdWString();
}

const unsigned readWrite = CFileHandle::GENERIC_READ | CFileHandle::GENERIC_WRITE;
const unsigned shared = CFileHandle::FILE_SHARE_READ | CFileHandle::FILE_SHARE_WRITE;
} // namespace

void tst_FileAccess::init()
{
    // Qt Test calls init() before every test function and every data row, so each row starts in an
    // empty folder.
    m_dir.reset(new QTemporaryDir);
}

// The "exists" column says whether the file is created first. In the last row even OPEN_ALWAYS
// fails, as it creates a file but not the folder above it.
void tst_FileAccess::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("disposition");
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty path") << "" << int(CFileHandle::OPEN_ALWAYS) << false;
    QTest::newRow("missing, must exist") << "missing" << int(CFileHandle::OPEN_EXISTING) << false;
    QTest::newRow("existing, must be new") << "there" << int(CFileHandle::CREATE_NEW) << true;
    QTest::newRow("missing folder") << "no/such.tmp" << int(CFileHandle::OPEN_ALWAYS) << false;
}

void tst_FileAccess::openFails()
{
    QFETCH(QString, name);
    QFETCH(int, disposition);
    QFETCH(bool, exists);
    if (exists)
        writeFile(name, "x");
    CFileHandle file;
    // An empty name is passed on directly, because path() would turn it into the folder's own path
    // and test something else.
    QVERIFY(!file.Open(
        name.isEmpty() ? std::wstring() : w(path(name)), readWrite, shared, CFileHandle::Disposition(disposition)));
    QVERIFY(!file.IsOpen());
    QCOMPARE(file.Read(nullptr, 1), qint64(0));
}

void tst_FileAccess::secondOpenKeepsFirstFile()
{
    CFileHandle file;
    QVERIFY(file.Open(w(path("first.tmp")), readWrite, shared, CFileHandle::CREATE_ALWAYS));
    // The refusal must come before the second file is created, and the first file must stay open
    // and writable.
    QVERIFY(!file.Open(w(path("second.tmp")), readWrite, shared, CFileHandle::CREATE_ALWAYS));
    QVERIFY(file.Write("abc", 3));
    file.Close();
    QCOMPARE(readFile("first.tmp"), QByteArray("abc"));
    QVERIFY(!QFileInfo::exists(path("second.tmp")));
}

void tst_FileAccess::writeReadSeek()
{
    CFileHandle file;
    QVERIFY(file.Open(w(path("a.tmp")), readWrite, shared, CFileHandle::OPEN_ALWAYS));
    QVERIFY(file.Write("0123456789", 10));
    // The positions follow from ten bytes: 4 from the start, 2 further is 6, and one before the
    // end is 9. A read of 16 from there gets just the last byte.
    QCOMPARE(file.Seek(CFileHandle::FILE_BEGIN, 4), qint64(4));
    QCOMPARE(file.Seek(CFileHandle::FILE_CURRENT, 2), qint64(6));
    QCOMPARE(file.Seek(CFileHandle::FILE_END, -1), qint64(9));
    char buffer[16] = {};
    QCOMPARE(file.Read(buffer, 16), qint64(1));
    QCOMPARE(buffer[0], '9');
    file.Rewind();
    QCOMPARE(file.Read(buffer, 3), qint64(3));
    QCOMPARE(QByteArray(buffer, 3), QByteArray("012"));
    // Writing from null or writing nothing is a failure, whereas reading 0 bytes simply returns 0.
    QVERIFY(!file.Write(nullptr, 3));
    QVERIFY(!file.Write("x", 0));
    QCOMPARE(file.Read(buffer, 0), qint64(0));
    // A second handle writes its own part of the same file at once.
    CFileHandle other;
    // The first handle is still open, so this relies on the sharing flags of both. OPEN_EXISTING
    // keeps the content, and the two bytes written at 8 turn "89" into "XY".
    QVERIFY(other.Open(w(path("a.tmp")), CFileHandle::GENERIC_WRITE, shared, CFileHandle::OPEN_EXISTING));
    QCOMPARE(other.Seek(CFileHandle::FILE_BEGIN, 8), qint64(8));
    QVERIFY(other.Write("XY", 2));
    other.Close();
    file.Close();
    QCOMPARE(readFile("a.tmp"), QByteArray("01234567XY"));
}

void tst_FileAccess::setSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("0 empties") << qint64(0) << QByteArray();
    QTest::newRow("shrinks") << qint64(2) << QByteArray("ab");
    // The length is given because the constructor would otherwise stop at the first zero byte and
    // yield "abc".
    QTest::newRow("grows with zeros") << qint64(6) << QByteArray("abc\0\0\0", 6);
}

void tst_FileAccess::setSize()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, content);
    writeFile("s.tmp", "abc");
    CFileHandle file;
    QVERIFY(file.Open(w(path("s.tmp")), readWrite, shared, CFileHandle::OPEN_EXISTING));
    QVERIFY(file.SetSize(size));
    QCOMPARE(file.Seek(CFileHandle::FILE_CURRENT, 0), size); // positioned at the new end
    file.Close();
    QCOMPARE(readFile("s.tmp"), content);
}

void tst_FileAccess::closedHandle()
{
    CFileHandle file;
    QVERIFY(!file.Write("x", 1));
    // A closed handle answers 0, which is also a valid position, so a caller cannot detect the
    // failure by this value alone.
    QCOMPARE(file.Seek(CFileHandle::FILE_BEGIN, 5), qint64(0));
    QVERIFY(!file.SetSize(5));
    QVERIFY(!file.Close());
    QVERIFY(file.Open(w(path("c.tmp")), readWrite, shared, CFileHandle::CREATE_NEW));
    QVERIFY(file.Close());
    QVERIFY(!file.Close());
}

void tst_FileAccess::closeAndDelete()
{
    CFileHandle file;
    QVERIFY(file.Open(w(path("d.tmp")), readWrite, shared, CFileHandle::CREATE_ALWAYS));
    // The handle must remember its path for this, as the call takes none. After it the handle is
    // closed, and a second call returns false.
    QVERIFY(file.CloseAndDelete());
    QVERIFY(!QFileInfo::exists(path("d.tmp")));
    QVERIFY(!file.IsOpen());
    // Gone already: nothing to delete, nothing changes.
    writeFile("other.tmp", "keep");
    QVERIFY(!file.CloseAndDelete());
    QCOMPARE(readFile("other.tmp"), QByteArray("keep"));
}

// Binary modes alone are accepted. The refused "w" must leave "old" in place, so the mode has to
// be checked before the file is emptied.
void tst_FileAccess::fileIOModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QByteArray>("after"); // the file's content after opening and closing
    QTest::newRow("r") << "r" << true << false << QByteArray("old");
    QTest::newRow("rb, missing") << "rb" << false << false << QByteArray("<missing>");
    QTest::newRow("rb") << "rb" << true << true << QByteArray("old");
    QTest::newRow("r+b, missing") << "r+b" << false << false << QByteArray("<missing>");
    QTest::newRow("r+b") << "r+b" << true << true << QByteArray("old");
    QTest::newRow("w+b empties") << "w+b" << true << true << QByteArray();
    QTest::newRow("wb creates") << "wb" << false << true << QByteArray();
    QTest::newRow("a+b keeps") << "a+b" << true << true << QByteArray("old");
    QTest::newRow("a+b creates") << "a+b" << false << true << QByteArray();
    QTest::newRow("text mode") << "w" << true << false << QByteArray("old");
}

void tst_FileAccess::fileIOModes()
{
    QFETCH(QString, mode);
    QFETCH(bool, exists);
    QFETCH(bool, opens);
    QFETCH(QByteArray, after);
    if (exists)
        writeFile("f.bin", "old");
    CFileIO file;
    QCOMPARE(file.Open(w(path("f.bin")), w(mode)), opens);
    QCOMPARE(file.IsOpen(), opens);
    char buffer[8];
    // Only the modes that start with r are sure to have the three bytes of "old" ahead of them;
    // "w+b" has emptied the file, and "a+b" is not checked for where it reads.
    if (opens && mode.startsWith('r'))
        QCOMPARE(file.Read(buffer, 8), qint64(3));
    file.Close();
    QCOMPARE(file.Read(buffer, 8), qint64(0));
    QCOMPARE(readFile("f.bin"), after);
}

// A missing file gives the same digest as an empty one, so the digest does not show that the file
// could not be read. The last row has 24581 bytes, which leaves 5 after three blocks of 8192.
void tst_FileAccess::digest_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("abc") << QByteArray("abc") << true;
    QTest::newRow("three blocks and a bit") << QByteArray(3 * 8192 + 5, 'q') << true;
}

void tst_FileAccess::digest()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    if (exists)
        writeFile("m.bin", content);
    CMD5Checksum checksum;
    const QByteArray expected = QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
    QCOMPARE(QByteArray::fromStdString(checksum.DigestFile(w(path("m.bin")))), expected);
    // The same object digests again from a fresh state.
    QCOMPARE(QByteArray::fromStdString(checksum.DigestFile(w(path("m.bin")))), expected);
}

QTEST_GUILESS_MAIN(tst_FileAccess)
#include "tst_fileaccess.moc"
