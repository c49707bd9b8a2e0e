// The skin XML reader: structure and attributes, entities, the three byte encodings, each error
// text, the 64-attribute cap, invalid nodes, and the 4 MiB limit from a file and a zip entry.
#include "UIManager.h"
#include "UIMarkup.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using namespace DuiLib;

namespace {
// Turns null into a visible text, because building a std::wstring from null is undefined and the
// tests must tell the null of an invalid node from the empty string a valid node gives for a bad
// index.
std::wstring str(const wchar_t *text)
{
    return text ? std::wstring(text) : std::wstring(L"<null>");
}

// Builds a well-formed one-element document of exactly size bytes by padding the attribute value.
// The head takes 11 bytes and the tail 3, so a size of 20 gives six x's. Below 14 the padding is
// empty and the result stays at 14 bytes.
QByteArray skinOfSize(int size)
{
    QByteArray bytes = "<Window a=\"";
    const QByteArray tail = "\"/>";
    bytes += QByteArray(size - bytes.size() - tail.size(), 'x');
    bytes += tail;
    return bytes;
}
} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data only fills the rows
// for the test it is named after. Q_OBJECT in a .cpp file is why the .moc file is included at the
// end.
class tst_UIMarkup : public QObject
{
    Q_OBJECT
private slots:
    void structureAndAttributes();
    void encodings_data();
    void encodings();
    void errors_data();
    void errors();
    void unclosedFirstElementLoads();
    void attributesAreCappedAt64();
    void invalidNodesAndIndexes();
    void sizeLimitFromFileAndZip();
};

void tst_UIMarkup::structureAndAttributes()
{
    CSkinMarkup m(L"<?xml version=\"1.0\"?>\n<!-- skin -->\n<Window size=\"468,138\" caption = \"0,0,0,30\">\n"
                  L"  <Font name=\"A &amp; B &lt;c&gt; &quot;q&quot; &apos;s&apos; &#65; &x\"/>\n"
                  L"  <VerticalLayout><Button name=\"ok\" text=\"\"/><Label/></VerticalLayout>\n"
                  L"</Window>");
    CSkinMarkupNode root = m.RootNode();
    QVERIFY(root.IsNodeValid());
    QCOMPARE(str(root.TagName()), std::wstring(L"Window"));
    QCOMPARE(root.AttributeTotal(), 2);
    QCOMPARE(str(root.AttributeNameAt(1)), std::wstring(L"caption"));
    QCOMPARE(str(root.AttributeValueAt(1)), std::wstring(L"0,0,0,30"));
    QVERIFY(!root.NextSibling().IsNodeValid());

    CSkinMarkupNode font = root.FirstChild();
    QCOMPARE(str(font.TagName()), std::wstring(L"Font"));
    // The five named entities are decoded, while the numeric reference &#65; and the unknown &x
    // stay in the value letter for letter.
    QCOMPARE(str(font.AttributeValueAt(0)), std::wstring(L"A & B <c> \"q\" 's' &#65; &x"));
    QVERIFY(!font.HasChildNodes());

    CSkinMarkupNode layout = font.NextSibling();
    QCOMPARE(str(layout.TagName()), std::wstring(L"VerticalLayout"));
    CSkinMarkupNode button = layout.FirstChild();
    QCOMPARE(str(button.TagName()), std::wstring(L"Button"));
    QCOMPARE(button.AttributeTotal(), 2);
    QCOMPARE(str(button.AttributeValueAt(1)), std::wstring(L""));
    QCOMPARE(str(button.NextSibling().TagName()), std::wstring(L"Label"));
    QVERIFY(!layout.HasAnyAttribute());

    // Room for five characters means four plus the terminator, so "0,0,0,30" is cut to "0,0,". The
    // cut copy still reports success; false means the name was not found, and names are matched
    // with regard to case.
    wchar_t buffer[5] = {};
    QVERIFY(root.CopyAttribute(L"caption", buffer, 5));
    QCOMPARE(std::wstring(buffer), std::wstring(L"0,0,"));
    QVERIFY(!root.CopyAttribute(L"Caption", buffer, 5));
}

// The ANSI literal is split after \xDF because a hex escape takes in all the hex digits that
// follow, and the next letter, e, is one.
void tst_UIMarkup::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    const QString text = QString::fromUtf8("<Label text=\"Größe 进度\"/>");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << int(CSkinMarkup::Utf8);
    QTest::newRow("utf-8") << text.toUtf8() << int(CSkinMarkup::Utf8);
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    // Each UTF-16 unit becomes two bytes, low byte first in le and high byte first in be: U+8FDB
    // is written DB 8F in one and 8F DB in the other.
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // Both UTF-16 rows pass the same encoding value, so the two-byte mark at the front is all that
    // tells the loader the byte order.
    QTest::newRow("utf-16 little-endian") << le << int(CSkinMarkup::Utf16);
    QTest::newRow("utf-16 big-endian") << be << int(CSkinMarkup::Utf16);
    // "Größe 进度" in the ANSI code page.
    QTest::newRow("ansi") << QByteArray("<Label text=\"Gr\xA8\xB9\xDF"
                                        "e \xBD\xF8\xB6\xC8\"/>")
                          << int(CSkinMarkup::Ansi);
}

void tst_UIMarkup::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    CSkinMarkup m;
    QVERIFY(
        m.LoadFromBytes(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), encoding));
    const std::wstring value = str(m.RootNode().AttributeValueAt(0));
    QCOMPARE(QString::fromStdWString(value).right(2), QString::fromUtf8("进度"));
    if (encoding != CSkinMarkup::Ansi)
        QCOMPARE(QString::fromStdWString(value), QString::fromUtf8("Größe 进度"));
}

void tst_UIMarkup::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("text before the element") << "hello <a/>"
                                             << "Expected start tag";
    QTest::newRow("name runs to the end") << "<abc"
                                          << "Error parsing element name";
    QTest::newRow("slash not closing") << "<a x=\"1\"/ >"
                                       << "Expected start-tag closing";
    // An inner element left open is an error, whereas the outermost one may lack its end tag, as
    // unclosedFirstElementLoads() shows.
    QTest::newRow("open child at the end") << "<a><b><c>text"
                                           << "Expected end-tag start";
    QTest::newRow("child closed by the parent's tag") << "<a><b></a>"
                                                      << "Unmatched closing tag";
    QTest::newRow("end tag not closed") << "<a></a <b/>"
                                        << "Unmatched closing tag";
    QTest::newRow("attribute without equals") << "<a x \"1\"/>"
                                              << "Error while parsing attributes";
    QTest::newRow("single quotes") << "<a x='1'/>"
                                   << "Expected attribute value";
    QTest::newRow("value runs to the end") << "<a x=\"1/>"
                                           << "Error while parsing attribute string";
}

void tst_UIMarkup::errors()
{
    QFETCH(QString, text);
    CSkinMarkup m;
    QVERIFY(!m.LoadFromText(text.toStdWString().c_str()));
    // QTEST compares with the error column of the current row, so the wording must match exactly.
    // After a failure the object hands out an invalid root, not the part parsed so far.
    QTEST(QString::fromWCharArray(m.LastError()), "error");
    QVERIFY(!m.IsValid());
    QVERIFY(!m.RootNode().IsNodeValid());
}

void tst_UIMarkup::unclosedFirstElementLoads()
{
    CSkinMarkup m;
    QVERIFY(m.LoadFromText(L"<Window><Label/><Button text=\"x\"></Button>"));
    QCOMPARE(str(m.RootNode().FirstChild().NextSibling().TagName()), std::wstring(L"Button"));
    // Nesting deep enough to exhaust the stack is refused instead.
    std::wstring deep;
    for (int i = 0; i < 100000; ++i)
        deep += L"<a>";
    QVERIFY(!m.LoadFromText(deep.c_str()));
}

void tst_UIMarkup::attributesAreCappedAt64()
{
    std::wstring text = L"<a";
    // Each value repeats the number in its name, so a value read back shows which attribute an
    // index reached. Of the 70, the first 64 are kept and the surplus does not make the load fail.
    for (int i = 0; i < 70; ++i)
        text += L" n" + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
    text += L"/>";
    CSkinMarkup m(text.c_str());
    CSkinMarkupNode node = m.RootNode();
    QCOMPARE(node.AttributeTotal(), 64);
    QCOMPARE(str(node.AttributeValueAt(63)), std::wstring(L"63"));
    QCOMPARE(str(node.AttributeNameAt(64)), std::wstring(L""));
}

void tst_UIMarkup::invalidNodesAndIndexes()
{
    CSkinMarkup m(L"<a x=\"1\"/>");
    CSkinMarkupNode node = m.RootNode();
    QCOMPARE(str(node.AttributeValueAt(-1)), std::wstring(L""));
    CSkinMarkupNode invalid = node.FirstChild();
    QVERIFY(!invalid.IsNodeValid());
    QCOMPARE(str(invalid.AttributeNameAt(0)), std::wstring(L"<null>"));
    QCOMPARE(str(invalid.TagName()), std::wstring(L"<null>"));
    QCOMPARE(invalid.AttributeTotal(), 0);
    wchar_t buffer[4];
    QVERIFY(!invalid.CopyAttribute(L"x", buffer, 4));
    QVERIFY(!CSkinMarkup(L"  ").RootNode().IsNodeValid());
}

void tst_UIMarkup::sizeLimitFromFileAndZip()
{
    QTemporaryDir dir;
    // The limit is inclusive: exactly MaxFileSize bytes load, and one byte more is refused.
    const int limit = int(CSkinMarkup::MaxFileSize);
    for (const auto &file :
        {std::pair<const char *, int> {"fits.xml", limit}, {"over.xml", limit + 1}, {"empty.xml", 0}}) {
        QFile f(dir.filePath(file.first));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Zero stands for the empty file, which skinOfSize() cannot make. The QFile closes at the
        // end of its round, so the bytes are written out before anything is loaded.
        f.write(file.second ? skinOfSize(file.second) : QByteArray());
    }
    skintest::makeZip(dir.filePath("skin.zip"),
        {{"fits.xml", skinOfSize(limit), true}, {"over.xml", skinOfSize(limit + 1), true}, {"bad.xml", "<a", false}});
    CWindowManagerUI::SetResourceFolder(QString(QDir::toNativeSeparators(dir.path()) + "/").toStdWString().c_str());

    struct Case
    {
        const wchar_t *name;
        bool ok;
        const wchar_t *error;
    };
    const Case cases[] = {{L"fits.xml", true, L""}, {L"over.xml", false, L"File too large"},
        {L"empty.xml", false, L"File is empty"}, {L"missing.xml", false, L"Error opening file"}};
    for (const Case &c : cases) {
        CSkinMarkup m;
        QCOMPARE(m.LoadFromSkinFile(c.name), c.ok);
        QCOMPARE(str(m.LastError()), std::wstring(c.error));
    }

    // Names are now looked up in the archive, as the different error for missing.xml shows.
    // FITS.xml finds fits.xml without regard to case, and the parse error of bad.xml shows that an
    // entry's content reaches the parser.
    CWindowManagerUI::UseResourceZipFile(L"skin.zip");
    const Case zipped[] = {{L"FITS.xml", true, L""}, {L"over.xml", false, L"File too large"},
        {L"missing.xml", false, L"Could not find ziped file"}, {L"bad.xml", false, L"Error parsing element name"}};
    for (const Case &c : zipped) {
        CSkinMarkup m;
        QCOMPARE(m.LoadFromSkinFile(c.name), c.ok);
        QCOMPARE(str(m.LastError()), std::wstring(c.error));
    }
    CWindowManagerUI::UseResourceZipFile(L"nothing.zip");
    CSkinMarkup m;
    // The folder still holds fits.xml, yet an archive that cannot be opened makes the load fail
    // instead of falling back to it.
    QVERIFY(!m.LoadFromSkinFile(L"fits.xml"));
    QCOMPARE(str(m.LastError()), std::wstring(L"Error opening zip file"));
    // Archive and folder are static settings that outlive this test, so they are set back after
    // the last load.
    CWindowManagerUI::UseResourceZipFile(L"");
    CWindowManagerUI::SetResourceFolder(L"");
}

QTEST_GUILESS_MAIN(tst_UIMarkup)
#include "tst_uimarkup.moc"
