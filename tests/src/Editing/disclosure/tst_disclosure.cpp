// The disclosure text reader against the service double, and the writer on our spreadsheet
// control: pages, picture rows, the row-insert publications, formats and row heights.
#include "CellControl.h"
#include "DocumentServiceDouble.h"
#include "DocumentStore.h"
#include "LumoObserver.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TestPictures.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKReadDisclosurFile.h"
#include "YDKWriteDisclosurOcx.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Only the height varies, so a test can recognise a picture, or the row made for it, by that
// number.
QByteArray jpeg(int height)
{
    return testpictures::jpeg(40, height);
}

// Seven lines "l1".."l7", each ending with a line break.
QString sevenLines()
{
    // The break after "l7" matters: the writer leaves out a last piece that has no break behind
    // it.
    QString text;
    for (int i = 1; i <= 7; ++i)
        text += QStringLiteral("l%1").arg(i) + kLineBreak;
    return text;
}

} // namespace

// Reader tests fill m_store or the local folder and then construct a reader, which does its work
// in the constructor. Writer tests call makeControl(), then writer(), then writeText(), and read
// the result back from the control. init() and cleanup() give each test a new folder and store and
// drop its control and writer.
class tst_Disclosure : public QObject
{
    Q_OBJECT

public slots:
    // Connected by name through SLOT() in initTestCase(), so a changed name or signature still
    // compiles but leaves m_shifts empty.
    void onShift(const QVariantList &values) { m_shifts.append(values); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readFourFields();
    void readText_data();
    void readText();
    void presentFilesNotFetched();
    void downloadFails_data();
    void downloadFails();

    void pages();
    void lastPieceNeverWritten();
    void pictureLine();
    void pictureOnLastLineOfPage();
    void twoPictureLines();
    void format();
    void lowStartRowAndSurplusPictures();

private:
    // The reader is given the folder above with a trailing slash and puts its files in this
    // subfolder itself.
    QString tcFolder() const { return m_dir->path() + QStringLiteral("/TCFiles/"); }
    // A 30-row control, start cell (1, 5) of the given height; columns 1 to 3 of the start row
    // and of the row above are merged.
    void makeControl(int startHeight, int sheets = 1);
    // Needs makeControl() first. The returned object stays owned by m_writer and is gone after the
    // next call or cleanup().
    YDKWriteDisclosurOcx *writer(const QStringList &pictures = {});
    // Reads column 1, the first column of the merged start block; rows count from 1 and sheets
    // from 0.
    QString text(int row, int sheet = 0) const
    {
        return m_control->dynamicCall("GetCellString(int, int, int)", 1, row, sheet).toString();
    }
    int height(int row, int sheet = 0) const
    {
        return m_control->dynamicCall("GetRowHeight(int, int, int)", 1, row, sheet).toInt();
    }
    // Counts logged calls whose signature starts with the name. Logging is switched on at the end
    // of writer(), so the setup in makeControl() is not included.
    int calls(const char *name) const;

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QAxWidget> m_control;
    // Holds a raw pointer to m_control, so it is declared after it and is destroyed before it.
    std::unique_ptr<YDKWriteDisclosurOcx> m_writer;
    QList<QVariantList> m_shifts;
    QString m_picture; // a 30-pixel-high picture file
};

void tst_Disclosure::initTestCase()
{
    // The double must be running before its base URL is read for the environment variable below,
    // which directs the document service to it.
    QVERIFY(m_double.start());
    CellControl::registerControl();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    subscribeTopic("ExcelWidget/updateIntelligentize", this, SLOT(onShift(QVariantList)));
}

void tst_Disclosure::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // What the last test's control sent and the double has not read yet is answered from
    // that test's store.
    m_double.serveArrived();
    m_store = std::make_unique<DocumentStore>();
    m_store->install(m_double.document());
    // presentFilesNotFetched() expects an empty call list, so calls left from earlier tests have
    // to go.
    m_double.document().clearCalls();
    m_picture = m_dir->filePath(QStringLiteral("p30.jpg"));
    // The file is flushed and closed when it goes out of scope at the end of init(), before a test
    // hands its path to the writer.
    QFile file(m_picture);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg(30)) > 0);
}

void tst_Disclosure::cleanup()
{
    // The writer goes first because it was given the control's raw pointer.
    m_writer.reset();
    m_control.reset();
    m_shifts.clear();
}

void tst_Disclosure::readFourFields()
{
    // Four fields separated by "^": picture numbers "1 2", the summary, the content and an empty
    // last field. Each number becomes a file name, so 1 is stored as 河北省_1.jpg.
    m_store->setDisclosure(QStringLiteral("钢筋"), "1 2^摘要^第一行\r\n^",
        {{QStringLiteral("1"), jpeg(20)}, {QStringLiteral("2"), jpeg(20)}});
    YDKMessageBoxScript script;
    YDKReadDisclosurFile reader(QStringLiteral("钢筋"), m_dir->path() + QLatin1Char('/'));
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(reader.imagePaths(),
        QStringList({tcFolder() + QStringLiteral("河北省_1.jpg"), tcFolder() + QStringLiteral("河北省_2.jpg")}));
    QCOMPARE(reader.summary(), QStringLiteral("摘要"));
    // The last two fields joined again: the content keeps its "^".
    QCOMPARE(reader.content(), QStringLiteral("第一行\r\n^"));
    QVERIFY(QFile::exists(tcFolder() + QStringLiteral("河北省_钢筋.txt")));
    // Decoding the file shows that the picture's bytes arrived whole, not just that a file of that
    // name exists.
    QCOMPARE(QImage(reader.imagePaths().at(1)).height(), 20);
}

void tst_Disclosure::readText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("pictures"); // picture names of the paths, in order
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("content");
    // Only three fields: the reader then yields no summary and no content, and shows no message.
    QTest::newRow("three fields") << QByteArray("^摘要^内容") << QStringList() << QString() << QString();
    QTest::newRow("no pictures") << QByteArray("^摘要^内容^") << QStringList() << QStringLiteral("摘要")
                                 << QStringLiteral("内容^");
    // The explicit length 13 keeps the bytes after the NUL, where a plain C string would end. The
    // reader sees "^s^c^d", so the content is "c^d" and "tail^x" is dropped.
    QTest::newRow("NUL cuts the text") << QByteArray("^s^c^d\0tail^x", 13) << QStringList() << QStringLiteral("s")
                                       << QStringLiteral("c^d");
    // Without the NUL there are five fields, and everything after the second "^" is content,
    // further "^" included.
    QTest::newRow("no NUL reads it all") << QByteArray("^s^c^d tail^x") << QStringList() << QStringLiteral("s")
                                         << QStringLiteral("c^d tail^x");
    // "1  2" splits into "1", an empty number and "2", and the empty one still yields a path,
    // 河北省_.jpg. An empty first field, as in the rows above, yields none.
    QTest::newRow("two blanks: an empty number")
        << QByteArray("1  2^s^c^") << QStringList({"河北省_1.jpg", "河北省_.jpg", "河北省_2.jpg"})
        << QStringLiteral("s") << QStringLiteral("c^");
}

void tst_Disclosure::readText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, pictures);
    // A picture with an empty name is served as well, so that the path without a number can be
    // fetched in the two-blanks row.
    m_store->setDisclosure(QStringLiteral("模板"), bytes,
        {{QStringLiteral("1"), jpeg(10)}, {QString(), jpeg(10)}, {QStringLiteral("2"), jpeg(10)}});
    YDKMessageBoxScript script;
    YDKReadDisclosurFile reader(QStringLiteral("模板"), m_dir->path() + QLatin1Char('/'));
    QVERIFY(script.texts().isEmpty());
    QStringList paths;
    for (const QString &name : pictures)
        paths.append(tcFolder() + name);
    QCOMPARE(reader.imagePaths(), paths);
    for (const QString &path : paths)
        QVERIFY(QFile::exists(path));
    QTEST(reader.summary(), "summary");
    QTEST(reader.content(), "content");
}

void tst_Disclosure::presentFilesNotFetched()
{
    QVERIFY(QDir().mkpath(tcFolder()));
    for (const auto &file : {qMakePair(QStringLiteral("河北省_砌体.txt"), QByteArray("7^本地^内容^")),
             qMakePair(QStringLiteral("河北省_7.jpg"), jpeg(12))}) {
        // Each file is closed at the end of its loop pass, so both are complete on disk before the
        // reader looks for them.
        QFile f(tcFolder() + file.first);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file.second) > 0);
    }
    YDKReadDisclosurFile reader(QStringLiteral("砌体"), m_dir->path() + QLatin1Char('/'));
    QVERIFY(m_double.document().calls().isEmpty());
    QCOMPARE(reader.summary(), QStringLiteral("本地"));
    QCOMPARE(reader.imagePaths(), QStringList {tcFolder() + QStringLiteral("河北省_7.jpg")});
}

void tst_Disclosure::downloadFails_data()
{
    QTest::addColumn<bool>("textServed");
    QTest::addColumn<int>("picturesFound");
    QTest::newRow("text missing") << false << 0;
    // The text lists pictures 1 and 9 but only 1 is served. The path of picture 1 stays, while
    // summary and content remain empty although the text itself arrived.
    QTest::newRow("second picture missing") << true << 1;
}

void tst_Disclosure::downloadFails()
{
    QFETCH(bool, textServed);
    if (textServed)
        m_store->setDisclosure(QStringLiteral("钢筋"), "1 9^摘要^内容^", {{QStringLiteral("1"), jpeg(10)}});
    YDKMessageBoxScript script({1024});
    YDKReadDisclosurFile reader(QStringLiteral("钢筋"), m_dir->path() + QLatin1Char('/'));
    // One message for the whole read, whichever download failed.
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件下载失败")});
    QTEST(reader.imagePaths().size(), "picturesFound");
    QVERIFY(reader.summary().isEmpty());
    QVERIFY(reader.content().isEmpty());
    // The service's error reply did not become a file.
    QVERIFY(!QFile::exists(tcFolder() + QStringLiteral("河北省_9.jpg")));
}

void tst_Disclosure::makeControl(int startHeight, int sheets)
{
    m_control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    CellWorkbook book;
    // resize() takes rows before columns, while the control's calls below take the column first:
    // MergeCells(1, 5, 3, 5) joins columns 1 to 3 of row 5.
    book.sheets[0].resize(30, 6);
    static_cast<CellControl *>(m_control->controlObject())->setWorkbook(book);
    m_control->dynamicCall("MergeCells(int, int, int, int)", 1, 4, 3, 4);
    m_control->dynamicCall("MergeCells(int, int, int, int)", 1, 5, 3, 5);
    m_control->dynamicCall("SetRowHeight(int, int, int, int)", 1, startHeight, 5, 0);
    for (int s = 1; s < sheets; ++s)
        m_control->dynamicCall("InsertSheet(int, int)", s, 1);
}

YDKWriteDisclosurOcx *tst_Disclosure::writer(const QStringList &pictures)
{
    m_writer = std::make_unique<YDKWriteDisclosurOcx>(m_control.get(), QStringLiteral("t-1"));
    m_writer->setStartCell(qMakePair(1, 5));
    m_writer->setImagePaths(pictures);
    // Enabled last, so that calls() counts what writeText() does and not the setup.
    static_cast<CellControl *>(m_control->controlObject())->setCallLogEnabled(true);
    return m_writer.get();
}

int tst_Disclosure::calls(const char *name) const
{
    int n = 0;
    for (const CellControl::CallRecord &call : static_cast<CellControl *>(m_control->controlObject())->callLog()) {
        if (call.signature.startsWith(name))
            ++n;
    }
    return n;
}

void tst_Disclosure::pages()
{
    // A line counts 16, so a start row 48 high holds 48 / 16 = 3 lines, and seven lines need three
    // sheets of 3, 3 and 1.
    makeControl(48);
    YDKWriteDisclosurOcx *w = writer();
    w->writeText(sevenLines());
    QCOMPARE(w->linesPerPage(), 3);
    QCOMPARE(m_control->dynamicCall("GetTotalSheets()").toInt(), 3);
    QCOMPARE(text(5, 0), QStringLiteral("l1\r\nl2\r\nl3\r\n"));
    QCOMPARE(text(5, 1), QStringLiteral("l4\r\nl5\r\nl6\r\n"));
    QCOMPARE(text(5, 2), QStringLiteral("l7\r\n"));
    // Zero-based index of the sheet written last.
    QCOMPARE(w->sheet(), 2);
    // 16 per piece of the written text, a trailing break counting one more, plus 10.
    QCOMPARE(height(5, 0), 16 * 4 + 10);
    QCOMPARE(height(5, 1), 16 * 4 + 10);
    QCOMPARE(height(5, 2), 16 * 2 + 10);
    // Publications go with inserted rows, and plain text pages insert none.
    QVERIFY(m_shifts.isEmpty());
}

void tst_Disclosure::lastPieceNeverWritten()
{
    makeControl(160);
    // One break gives two pieces; "二" has no break after it and is dropped, so no second page is
    // needed either.
    writer()->writeText(QStringLiteral("一\r\n二"));
    QCOMPARE(text(5), QStringLiteral("一\r\n"));
    QCOMPARE(m_control->dynamicCall("GetTotalSheets()").toInt(), 1);
}

void tst_Disclosure::pictureLine()
{
    makeControl(160);
    // A line is taken for a picture line when it contains "picture", whatever stands around it,
    // and its own words are not written. Text before it stays in row 5, the picture gets inserted
    // row 6, and the rest goes to inserted row 7.
    writer({m_picture})->writeText(QStringLiteral("a\r\nb\r\n见图 picture 1\r\nc\r\n"));
    QCOMPARE(text(5), QStringLiteral("a\r\nb\r\n"));
    // The picture's row, locked, as high as the picture; then the text after it.
    QVERIFY(m_control->dynamicCall("GetCellImageIndex(int, int, int)", 1, 6, 0).toInt() >= 0);
    QCOMPARE(m_control->dynamicCall("GetCellInput(int, int, int)", 1, 6, 0).toInt(), 5);
    QCOMPARE(height(6), 30);
    QCOMPARE(text(7), QStringLiteral("c\r\n"));
    // The row for the following text must not inherit the lock of the picture row above it.
    QCOMPARE(m_control->dynamicCall("GetCellInput(int, int, int)", 1, 7, 0).toInt(), 0);
    QCOMPARE(height(7), 16 * 2 + 10);
    // One publication per inserted row, in order, carrying the sheet, the row and the table id
    // given to the writer.
    QCOMPARE(m_shifts, QList<QVariantList>({{0, 3, 6, QStringLiteral("t-1")}, {0, 3, 7, QStringLiteral("t-1")}}));
    // After each inserted row the start row's inner borders follow the block above it.
    QCOMPARE(calls("SetCellBorder"), 2 * 4);
    // The inserted rows span the start cell's columns.
    for (int row : {6, 7}) {
        // The last four entries are output arguments that the control fills in the list itself, so
        // it has to be a named variable; for row 6 they become 1, 6, 3, 6.
        QVariantList range {1, row, 0, 0, 0, 0};
        QCOMPARE(m_control->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", range).toInt(), 1);
        QCOMPARE(range.mid(2), QVariantList({1, row, 3, row}));
    }
}

void tst_Disclosure::pictureOnLastLineOfPage()
{
    // Height 32 gives two lines per page, which "a" and the picture line use up.
    makeControl(32);
    writer({m_picture})->writeText(QStringLiteral("a\r\npicture\r\nb\r\nc\r\n"));
    QCOMPARE(text(5), QStringLiteral("a\r\n"));
    QVERIFY(m_control->dynamicCall("GetCellImageIndex(int, int, int)", 1, 6, 0).toInt() >= 0);
    // No text row after the picture: one row inserted, one publication.
    QCOMPARE(calls("InsertRow2"), 1);
    QCOMPARE(m_shifts.size(), 1);
    QCOMPARE(height(6), 30);
    // The line after the picture opens the next page; nothing lands in the picture's cell.
    QCOMPARE(text(6), QString());
    QCOMPARE(text(5, 1), QStringLiteral("b\r\nc\r\n"));
}

void tst_Disclosure::twoPictureLines()
{
    makeControl(160);
    // Both lines fall on the same page and only the first becomes a picture; the second is written
    // as ordinary text, although a second picture was supplied.
    writer({m_picture, m_picture})->writeText(QStringLiteral("picture\r\npicture\r\nx\r\n"));
    QCOMPARE(calls("AddImage"), 1);
    QCOMPARE(text(5), QString());
    QCOMPARE(text(7), QStringLiteral("picture\r\nx\r\n"));
}

void tst_Disclosure::format()
{
    makeControl(160);
    // Vertical centre (0x10) with right alignment (4) on the start row.
    for (int c = 1; c <= 3; ++c)
        m_control->dynamicCall("SetCellAlign(int, int, int, int)", c, 5, 0, 0x10 + 4);
    // Column 4 lies just outside the merged columns 1 to 3 and serves as the control sample for
    // the last check.
    m_control->dynamicCall("SetCellFont(int, int, int, int)", 4, 5, 0, 3);
    writer()->writeText(QStringLiteral("a\r\n"));
    for (int c = 1; c <= 3; ++c) {
        QCOMPARE(m_control->dynamicCall("GetCellFont(int, int, int)", c, 5, 0).toInt(), 16);
        // Only the horizontal part changes, from 4 to 1; the vertical 0x10 set above has to
        // survive.
        QCOMPARE(m_control->dynamicCall("GetCellAlign(int, int, int)", c, 5, 0).toInt(), 0x10 + 1);
    }
    // Outside the start cell's block nothing changes.
    QCOMPARE(m_control->dynamicCall("GetCellFont(int, int, int)", 4, 5, 0).toInt(), 3);
}

void tst_Disclosure::lowStartRowAndSurplusPictures()
{
    makeControl(10);
    YDKWriteDisclosurOcx *w = writer();
    w->writeText(QStringLiteral("a\r\npicture\r\nb\r\n"));
    // A height of 10 is less than one line of 16, yet a page still takes one line; zero lines per
    // page would never get through the text.
    QCOMPARE(w->linesPerPage(), 1);
    QCOMPARE(m_control->dynamicCall("GetTotalSheets()").toInt(), 5);
    QCOMPARE(text(5, 0), QStringLiteral("a\r\n"));
    // The picture line without a picture got an empty one and the page's last row.
    QCOMPARE(calls("AddImage"), 1);
    // The word "picture" is not written as a substitute, even though no image was supplied for the
    // line.
    QCOMPARE(text(5, 1), QString());
    QCOMPARE(text(5, 2), QStringLiteral("b\r\n"));
}

QTEST_MAIN(tst_Disclosure)
#include "tst_disclosure.moc"
