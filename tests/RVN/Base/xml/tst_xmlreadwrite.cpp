/*
 * Drives the XML document, node, reader and writer classes by loading small texts and comparing
 * the exact bytes, texts, error messages and positions that come back. Most tests are
 * table-driven: Qt Test runs the matching _data function first, then calls the test once for each
 * row. Documents come from newDocument, which fixes the options and layout before anything is
 * loaded, and saved turns a document into bytes through a memory buffer. Two tests also bound the
 * time and memory spent on very deep trees. The option numbers in the tables are bit sets, so 13
 * is 8 + 4 + 1 and 5 is 4 + 1.
 */
#include "CRVNXMLDocument.h"
#include "CRVNXMLNode.h"
#include "IRVNXMLDocumentPtr.h"
#include "IRVNXMLNodePtr.h"
#include "RVNException.h"
#include "RVNStream.h"
#include "RVNXMLReader.h"
#include "RVNXMLText.h"
#include "RVNXMLWriter.h"
#include "ResourceMeter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Formatting and the declaration can be switched off so that a table row can hold just the
// elements on one line.
IRVNXMLDocumentPtr newDocument(quint8 options = RVNXML_DEFAULT_OPTIONS, bool formatted = true, bool declaration = true)
{
    IRVNXMLDocumentPtr document;
    // The pointer starts without a document, so this call has to come before the setters below,
    // which go through it.
    document.createXMLDocument();
    document->setOptions(options);
    document->setFormatted(formatted);
    document->setWritesDeclaration(declaration);
    return document;
}

// Goes through saveToStream rather than a text getter, so callers see the encoded bytes, including
// line ends and the effect of the declared encoding.
QByteArray saved(const IRVNXMLDocumentPtr &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    document->saveToStream(&buffer);
    // Returned by value, so the bytes outlive the local buffer.
    return buffer.data();
}

} // namespace

// Each private slot is a test, except those ending in _data, which only fill the table for the
// slot of the same name. No state is kept between tests; each one builds its own documents.
class tst_XmlReadWrite : public QObject
{
    Q_OBJECT
private slots:
    void loadErrors_data();
    void loadErrors();
    void forgivingReading_data();
    void forgivingReading();
    void textRuns();
    void encodingSniffing_data();
    void encodingSniffing();
    void writerBytes_data();
    void writerBytes();
    void textOutputs();
    void lineBreakOptions_data();
    void lineBreakOptions();
    void unescape_data();
    void unescape();
    void findSubString_data();
    void findSubString();
    void deepNesting_data();
    void deepNesting();
    void deepTreesWrittenInLinearSize_data();
    void deepTreesWrittenInLinearSize();
    void nodeStreams();
    void files();
};

// The messages are compared in full, including the number at the end, which is the zero-based
// character offset of the tag that failed. A change of wording or of counting in the reader breaks
// these rows.
void tst_XmlReadWrite::loadErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("message");

    // The first closing tag ends the root at offset 4, so the second one, at 4 + 4 = 8, has
    // nothing left to close.
    QTest::newRow("closing tag after the root closed")
        << QByteArray("<a>x</a></a>") << 13 << "XML标识符不匹配，错误位置 8";
    QTest::newRow("closing tag first") << QByteArray("  </a>") << 13 << "XML标识符不匹配，错误位置 2";
    QTest::newRow("unclosed comment") << QByteArray("<a><!-- x </a>") << 13 << "XML标识符号不匹配，错误位置 3";
    QTest::newRow("unclosed cdata") << QByteArray("<a><![CDATA[ x </a>") << 13 << "XML 标识符号不匹配，错误位置 3";
    QTest::newRow("empty angle brackets") << QByteArray("<a><></a>") << 13 << "XML节点内容不能为空，错误位置 3";
    QTest::newRow("no closing bracket") << QByteArray("<a><b") << 13 << "XML标识符号不匹配，错误位置 3";
    // The quote opened after x= is never closed, so the greater-than signs count as quoted and the
    // tag has no end. The error names the start of that tag, 0.
    QTest::newRow("odd quotes up to the end") << QByteArray("<a x=\"1>2/>") << 13 << "XML标识符号不匹配，错误位置 0";
    // These two rows use options 0, under which comments and CDATA sections are kept as nodes. A
    // kept node needs an open element to hold it, and after the root has closed there is none.
    QTest::newRow("comment after the root closed") << QByteArray("<a/><!--c-->") << 0 << "节点内容非法，错误位置 4";
    QTest::newRow("cdata after the root closed")
        << QByteArray("<a/>\r\n<![CDATA[x]]>") << 0 << "节点内容非法，错误位置 6";
    // A greater-than sign inside quotes is turned into &gt; before the position is taken, which
    // adds three characters. The stray closing tag stands at offset 10 in the input and is
    // reported at 10 + 3 = 13.
    QTest::newRow("position counts inserted characters")
        << QByteArray("<a x=\">\"/></b></c>") << 13 << "XML标识符不匹配，错误位置 13";
}

// Checks both ways a failed load shows itself: loadFromStream throws an RVNException with code -1,
// while loadFromBytes returns false for the same bytes.
void tst_XmlReadWrite::loadErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(int, options);
    QFETCH(QString, message);

    IRVNXMLDocumentPtr document = newDocument(quint8(options));
    // Something must be loaded first, otherwise the isEmpty check after the failure would hold
    // even if the failed load had left the old content in place.
    QVERIFY(document->loadFromText(QStringLiteral("<old/>")));
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    try {
        document->loadFromStream(&buffer);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code(), -1);
    }
    QVERIFY(document->isEmpty());

    // The document is empty after the first failure, so it is filled again to give the second
    // failure something to clear.
    QVERIFY(document->loadFromText(QStringLiteral("<old/>")));
    QVERIFY(!document->loadFromBytes(text));
    QVERIFY(document->isEmpty());
}

// Inputs that are not well formed, or hold parts the options drop, yet load without an error. The
// expected bytes are written unformatted, where a single space stands in place of each line break
// and indent, hence the trailing space in the rows.
void tst_XmlReadWrite::forgivingReading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("no declaration") << QByteArray("<a/>") << 13 << QByteArray("<a/> ");
    // A closing tag ends the innermost open element whatever its name, so the c tag closes a here.
    QTest::newRow("closing names not matched") << QByteArray("<a><b/></c>") << 13 << QByteArray("<a> <b/> </a> ");
    QTest::newRow("unclosed root") << QByteArray("<a><b>t") << 13 << QByteArray("<a> <b>t</b> </a> ");
    // The name and attributes of the second element replace those of the first, while the children
    // add up: k is gone, j is there, and x is followed by y.
    QTest::newRow("second top-level element read into the first")
        << QByteArray("<a k=\"1\"><x/></a>\r\n<b j=\"2\"><y/></b>") << 13 << QByteArray("<b j=\"2\"> <x/> <y/> </b> ");
    // The reader must not end the tag at the quoted signs. They come back as &gt;, because that is
    // how they were stored on reading.
    QTest::newRow("greater-than inside double quotes")
        << QByteArray("<a x=\"1>2>3\" y=\"4\"/>") << 13 << QByteArray("<a x=\"1&gt;2&gt;3\" y=\"4\"/> ");
    // The value is written back in double quotes, so the double quotes inside it have to become
    // &quot; to keep the attribute whole.
    QTest::newRow("apostrophe-quoted value")
        << QByteArray("<a x='say \"hi\"'/>") << 13 << QByteArray("<a x=\"say &quot;hi&quot;\"/> ");
    QTest::newRow("text outside the root dropped") << QByteArray("junk<a>t</a>tail") << 13 << QByteArray("<a>t</a> ");
    QTest::newRow("declaration and doctype skipped")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE a><a/>") << 13 << QByteArray("<a/> ");
    QTest::newRow("blanks round the tag") << QByteArray("<a   x=\"1\"   />") << 13 << QByteArray("<a x=\"1\"/> ");
    QTest::newRow("comment dropped by default")
        << QByteArray("<a><!-- c --><b/></a>") << 13 << QByteArray("<a> <b/> </a> ");
    // Options 5 and 13 differ only in the bit worth 8, so that bit is what makes the reader drop
    // comments.
    QTest::newRow("comment kept with options 5")
        << QByteArray("<a><!-- c --><b/></a>") << 5 << QByteArray("<a> <!-- c --> <b/> </a> ");
    // The inner tag and the quoted greater-than sign must neither open an element nor be escaped,
    // as they lie inside the comment.
    QTest::newRow("comment content kept as written")
        << QByteArray("<a><!-- <b> \"x>y\" --></a>") << 0 << QByteArray("<a> <!-- <b> \"x>y\" --> </a> ");
    // Four dashes are the least that make a comment, two to open and two to close. With three, as
    // in the next row, the tag is skipped and leaves no node.
    QTest::newRow("shortest comment") << QByteArray("<a><!----></a>") << 0 << QByteArray("<a> <!----> </a> ");
    QTest::newRow("too short for a comment: skipped") << QByteArray("<a><!---></a>") << 0 << QByteArray("<a/> ");
    QTest::newRow("cdata dropped by default") << QByteArray("<a><![CDATA[x]]></a>") << 13 << QByteArray("<a/> ");
    QTest::newRow("cdata content kept as written")
        << QByteArray("<a><![CDATA[<x> & \"q>]]></a>") << 0 << QByteArray("<a> <![CDATA[<x> & \"q>]]> </a> ");
    // Input without any element is no error: the load returns true and the document writes
    // nothing.
    QTest::newRow("empty text") << QByteArray() << 13 << QByteArray();
    QTest::newRow("blanks only") << QByteArray(" \r\n\t") << 13 << QByteArray();
}

void tst_XmlReadWrite::forgivingReading()
{
    QFETCH(QByteArray, text);
    QFETCH(int, options);
    QFETCH(QByteArray, written);

    IRVNXMLDocumentPtr document = newDocument(quint8(options), false, false);
    QVERIFY(document->loadFromBytes(text));
    QCOMPARE(saved(document), written);
    // The version and encoding hold these values after each load here, including the rows that
    // have no declaration.
    QCOMPARE(document->version(), QStringLiteral("1.0"));
    QCOMPARE(document->encoding(), QStringLiteral("utf-8"));
}

// An element keeps only its last run of text. Each child that follows a run makes the next run
// replace it, so text before a child is lost once more text comes after it.
void tst_XmlReadWrite::textRuns()
{
    IRVNXMLDocumentPtr document = newDocument();
    QVERIFY(document->loadFromBytes("<r>\r\n    <c>leaf</c>\r\n    <d a=\"1\"/>\r\n</r>"));
    IRVNXMLNodePtr root = document.documentElement();
    // The root has three blank runs, and the first two end in four spaces of indent. Only the one
    // after d, a bare line break, is left.
    QCOMPARE(root->rawText(), QStringLiteral("\r\n"));
    QCOMPARE(root.childNode(QStringLiteral("c"))->rawText(), QStringLiteral("leaf"));
    QCOMPARE(root.childNode(QStringLiteral("d"))->rawText(), QString());

    QVERIFY(document->loadFromBytes("<a>x<b/>y&amp;</a>"));
    // The x before the child is gone. rawText gives the run as it stands in the source, and text
    // gives it with the references decoded.
    QCOMPARE(document.documentElement()->rawText(), QStringLiteral("y&amp;"));
    QCOMPARE(document.documentElement()->text(), QStringLiteral("y&"));
}

// Shows that the bytes are read as UTF-8 whatever the declaration says, and that the declared
// version and encoding are not taken over by the document.
void tst_XmlReadWrite::encodingSniffing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("text");

    QTest::newRow("mark then declaration")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><root>x</root>") << "root"
        << "x";
    // The three bytes of the mark must be removed alone. Taking more would damage the root tag, as
    // there is no declaration to absorb the loss.
    QTest::newRow("mark without declaration keeps the root tag") << QByteArray("\xEF\xBB\xBF<root>x</root>") << "root"
                                                                 << "x";
    QTest::newRow("declared GBK is read as UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><r>中文</r>") << "r"
        << "中文";
    QTest::newRow("blanks before a declared version")
        << QByteArray("\r\n\t <?xml version=\"2.0\" encoding=\"x\"?><r/>") << "r"
        << "";
    // The length is given because the constructor without one would stop at the NUL and never pass
    // on the rest. 9 is 4 + 1 + 4. If the reader went on past the NUL, b would be read into the
    // root and the name would no longer be a.
    QTest::newRow("bytes after a NUL are ignored") << QByteArray("<a/>\0<b/>", 9) << "a"
                                                   << "";
    QTest::newRow("invalid UTF-8 replaced") << QByteArray("<a>\xFF</a>") << "a" << QString(QChar(0xFFFD));
}

void tst_XmlReadWrite::encodingSniffing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, root);
    QFETCH(QString, text);

    IRVNXMLDocumentPtr document = newDocument();
    QVERIFY(document->loadFromBytes(bytes));
    QCOMPARE(document.documentElement().name(), root);
    QCOMPARE(document.documentElement()->text(), text);
    QCOMPARE(document->encoding(), QStringLiteral("utf-8"));
    QCOMPARE(document->version(), QStringLiteral("1.0"));
    // The written declaration is checked even for rows that declared GBK or version 2.0, so a load
    // followed by a save settles on utf-8 and 1.0.
    QVERIFY(saved(document).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<" + root.toUtf8()));
    QVERIFY(saved(document).contains(text.toUtf8()));
}

// A bare literal is stored by Qt Test as a QString, so the byte column needs QByteArray spelled
// out; otherwise the type would not match its column.
void tst_XmlReadWrite::writerBytes_data()
{
    // source: text loaded with the options, or "five lines" for the tree built by hand.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n");
    QTest::newRow("five lines") << "five lines" << 13 << true << "utf-8"
                                << "1.0" << declaration + "<r>\r\n    <c k=\"v\"/>\r\n    <d>t</d>\r\n</r>\r\n";
    QTest::newRow("empty document") << "" << 13 << true << "utf-8"
                                    << "1.0" << declaration;
    // An empty encoding leaves its attribute out of the declaration, whereas an empty version, in
    // the next row, is written as 1.0.
    QTest::newRow("no encoding") << "<a/>" << 13 << true << ""
                                 << "1.0" << QByteArray("<?xml version=\"1.0\" ?>\r\n<a/>\r\n");
    QTest::newRow("empty version") << "<a/>" << 13 << true << "utf-8"
                                   << "" << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<a/>\r\n");
    QTest::newRow("indent grows by four")
        << "<a><b><c x=\"1\">t</c></b></a>" << 13 << true << "utf-8"
        << "1.0" << declaration + "<a>\r\n    <b>\r\n        <c x=\"1\">t</c>\r\n    </b>\r\n</a>\r\n";
    // The declaration follows the same rule as the elements and ends in a space instead of a line
    // break.
    QTest::newRow("unformatted") << "<a><b><c>t</c></b></a>" << 13 << false << "utf-8"
                                 << "1.0"
                                 << QByteArray(
                                        "<?xml version=\"1.0\" encoding=\"utf-8\" ?> <a> <b> <c>t</c> </b> </a> ");
    QTest::newRow("comment on its own line") << "<a><!--c--><b/></a>" << 5 << true << "utf-8"
                                             << "1.0" << declaration + "<a>\r\n    <!--c-->\r\n    <b/>\r\n</a>\r\n";
    // The stored text already holds references. Escaping it again on writing would turn &amp; into
    // &amp;amp; and change the text with every save.
    QTest::newRow("stored text written as stored") << "<a>x &amp; &#xA; y</a>" << 13 << true << "utf-8"
                                                   << "1.0" << declaration + "<a>x &amp; &#xA; y</a>\r\n";
    // The bytes D6 D0 are the GBK form of the character. UTF-8 would give the three bytes E4 B8
    // AD.
    QTest::newRow("other encoding written in the local code page")
        << "<a>中</a>" << 13 << true << "GBK"
        << "1.0" << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\" ?>\r\n<a>\xD6\xD0</a>\r\n");
}

void tst_XmlReadWrite::writerBytes()
{
    QFETCH(QString, source);
    QFETCH(int, options);
    QFETCH(bool, formatted);
    QFETCH(QString, encoding);
    QFETCH(QString, version);
    QFETCH(QByteArray, expected);

    IRVNXMLDocumentPtr document = newDocument(quint8(options), formatted);
    // This value is a marker and not XML; the tree is made through createElement and addChild so
    // that the writer is also tested without the reader.
    if (source == QLatin1String("five lines")) {
        IRVNXMLNodePtr root(document->createElement(QStringLiteral("r")), false);
        IRVNXMLNodePtr(root->addChild(QStringLiteral("c")), false)
            .setAttribute(QStringLiteral("k"), QStringLiteral("v"));
        IRVNXMLNodePtr(root->addChild(QStringLiteral("d")), false)->setText(QStringLiteral("t"));
        IRVNXMLNodePtr(document->setDocumentElement(root.get()), false);
    } else {
        QVERIFY(document->loadFromText(source));
    }
    // Set after the load, so that nothing the load does to these two fields can reach the
    // comparison.
    document->setEncoding(encoding);
    document->setVersion(version);
    QCOMPARE(saved(document), expected);
}

// Compares the three text getters. xmlText and rawXml keep the references in element text, while
// xml decodes them there but leaves the attribute value escaped.
void tst_XmlReadWrite::textOutputs()
{
    IRVNXMLDocumentPtr document = newDocument();
    QVERIFY(document->loadFromText(QStringLiteral("<a k=\"&lt;\">中 &amp; x</a>")));
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n");
    QCOMPARE(document.xmlText(), declaration + QStringLiteral("<a k=\"&lt;\">中 &amp; x</a>\r\n"));
    QCOMPARE(document->rawXml(), document.xmlText());
    QCOMPARE(document->xml(), declaration + QStringLiteral("<a k=\"&lt;\">中 & x</a>\r\n"));

    // The texts come back readable whatever encoding the document declares.
    document->setEncoding(QStringLiteral("GBK"));
    QVERIFY(document.xmlText().contains(QStringLiteral("中 &amp; x")));
    QVERIFY(document->xml().contains(QStringLiteral("中 & x")));
}

// The bit worth 2 makes the writer turn a line feed into &#xA;, and the bit worth 1 makes the
// reader turn it back. 13 contains 1 but not 2, so it writes the line feed as it is.
void tst_XmlReadWrite::lineBreakOptions_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("default: raw line feed") << 13 << QByteArray("<e>a\nb</e>") << "a\nb";
    // Without the bit worth 1 the reference is not decoded, so the text comes back longer than it
    // was set.
    QTest::newRow("2 writes references") << 2 << QByteArray("<e>a&#xA;b</e>") << "a&#xA;b";
    QTest::newRow("2 and 1 read them back") << 3 << QByteArray("<e>a&#xA;b</e>") << "a\nb";
}

void tst_XmlReadWrite::lineBreakOptions()
{
    QFETCH(int, options);
    QFETCH(QByteArray, element);
    QFETCH(QString, readBack);

    IRVNXMLDocumentPtr document = newDocument(quint8(options));
    IRVNXMLNodePtr e(document->createElement(QStringLiteral("e")), false);
    e->setText(QStringLiteral("a\nb"));
    document->replaceDocumentElement(e.get());
    const QByteArray bytes = saved(document);
    QVERIFY2(bytes.contains(element), bytes.constData());

    // A second document with the same options does the reading, so the text can only have come
    // from the saved bytes.
    IRVNXMLDocumentPtr again = newDocument(quint8(options));
    QVERIFY(again->loadFromBytes(bytes));
    QCOMPARE(again.documentElement()->text(), readBack);
}

void tst_XmlReadWrite::unescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing to do") << "plain" << false << "plain";
    QTest::newRow("the five") << "&lt;&gt;&amp;&apos;&quot;" << false << "<>&'\"";
    // The result of one replacement must not be looked at again. &amp;quot; becomes &quot; and
    // stays so; replacing one reference kind after another over the whole text could go on to give
    // a plain quote.
    QTest::newRow("each reference decoded once") << "&amp;quot;" << false << "&quot;";
    QTest::newRow("decoded once, lt") << "&amp;lt;" << false << "&lt;";
    QTest::newRow("line breaks without the flag") << "a&#xA;b&#xd;" << false << "a&#xA;b&#xd;";
    // The hexadecimal digit is accepted in either case, and A and D give line feed and carriage
    // return.
    QTest::newRow("line breaks with the flag") << "a&#xA;b&#xa;c&#xD;d&#xd;" << true << "a\nb\nc\rd\r";
    QTest::newRow("unknown reference kept") << "&nbsp;&#65;" << true << "&nbsp;&#65;";
    // An ampersand that starts no known reference is copied, and the search goes on with the very
    // next character, so the &lt; straight after the first one is still found.
    QTest::newRow("lone ampersands") << "&&lt;&" << false << "&<&";
    QTest::newRow("cut reference at the end") << "a&am" << false << "a&am";
}

void tst_XmlReadWrite::unescape()
{
    QFETCH(QString, text);
    QFETCH(bool, lineBreaks);
    QFETCH(QString, expected);
    QCOMPARE(xmlUnescape(text, lineBreaks), expected);
}

void tst_XmlReadWrite::findSubString_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");

    // At index 0 two letters match and the third does not. The search must then try again from
    // index 1, not from where it stopped, or it would miss the match.
    QTest::newRow("overlapping start") << "aab"
                                       << "aaab" << 0 << 1;
    // An empty search text is never found, unlike with QString::indexOf, which would return 0
    // here.
    QTest::newRow("empty sub") << ""
                               << "aaab" << 0 << -1;
    QTest::newRow("from past the match") << "ab"
                                         << "abab" << 1 << 2;
    QTest::newRow("exactly fitting at the end") << "b"
                                                << "aaab" << 3 << 3;
    QTest::newRow("cannot fit") << "ab"
                                << "aaab" << 4 << -1;
    QTest::newRow("absent") << "x"
                            << "aaab" << 0 << -1;
}

void tst_XmlReadWrite::findSubString()
{
    QFETCH(QString, sub);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, expected);
    // The leading colons are needed because the test slot has the same name and would otherwise
    // hide the free function.
    QCOMPARE(::findSubString(sub, text, from), expected);
}

void tst_XmlReadWrite::deepNesting_data()
{
    QTest::addColumn<int>("depth");
    // The first two rows pin the exact edge: MaxDepth levels must load and one more must fail. The
    // larger rows show that the cost of refusing does not grow out of bounds with the input.
    QTest::newRow("at the bound") << RVNXMLReader::MaxDepth;
    QTest::newRow("one past the bound") << RVNXMLReader::MaxDepth + 1;
    QTest::newRow("20,000 levels") << 20000;
    QTest::newRow("1,000,000 levels") << 1000000;
}

// Nesting is read up to the bound; deeper text is refused where it passes the bound, at once,
// and the document keeps nothing of it.
void tst_XmlReadWrite::deepNesting()
{
    QFETCH(int, depth);
    QByteArray text;
    // Each level takes three characters to open and four to close, and the leaf text adds four.
    text.reserve(depth * 7 + 4);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "leaf";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    IRVNXMLDocumentPtr document = newDocument(RVNXML_DEFAULT_OPTIONS, false, false);
    QString message;
    // The exception is caught inside the lambda and only its message kept, so the measuring call
    // returns normally and the checks run afterwards in the test function itself.
    const auto load = [&] {
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        try {
            document->loadFromStream(&buffer);
        } catch (const RVNException &e) {
            message = e.message();
        }
    };
    // At most 130 ms (1,000,000 levels); a reader that recursed would crash, and one that read
    // past the bound before refusing would hold far more.
    RESOURCE_BOUNDS(resourcemeter::measure(load), 5000, 100);
    if (depth <= RVNXMLReader::MaxDepth) {
        QCOMPARE(message, QString());
        const QByteArray written = saved(document);
        QCOMPARE(written.count("</a>"), depth);
        QVERIFY(written.contains("<a> <a>leaf</a> </a> "));
    } else {
        // MaxDepth opening tags of three characters each come before the first one refused, which
        // gives its offset.
        QCOMPARE(message, QStringLiteral("XML节点嵌套层次过深，错误位置 %1").arg(RVNXMLReader::MaxDepth * 3));
        QVERIFY(document->isEmpty());
    }
}

void tst_XmlReadWrite::deepTreesWrittenInLinearSize_data()
{
    QTest::addColumn<bool>("formatted");
    QTest::newRow("formatted") << true;
    QTest::newRow("one line") << false;
}

// A tree built in code is not bounded by the reader: writing, copying and freeing one 20,000
// levels deep takes neither the call stack nor more than its size (indentation stops growing).
void tst_XmlReadWrite::deepTreesWrittenInLinearSize()
{
    QFETCH(bool, formatted);
    const int depth = 20000;
    IRVNXMLDocumentPtr document = newDocument(RVNXML_DEFAULT_OPTIONS, formatted, true);
    QVERIFY(document->loadFromText(QStringLiteral("<a/>")));
    IRVNXMLNodePtr node = document.documentElement();
    // Starts at 1 because the root loaded above is already the first level.
    for (int i = 1; i < depth; ++i)
        node = IRVNXMLNodePtr(node->addChild(QStringLiteral("a")), false);
    node.reset();
    QByteArray written;
    // About 70 ms; written by recursion it would crash, indented without bound it would hold more.
    RESOURCE_BOUNDS(resourcemeter::measure([&] { written = saved(document); }), 5000, 100);
    // The innermost element has no content and is written as a single self-closing tag, so there
    // is one closing tag fewer than there are levels.
    QCOMPARE(written.count("</a>"), depth - 1);
    const int widestIndent = RVNXMLWriter::MaxIndentLevels * 4;
    // Each level gives at most two lines, one to open and one to close, each with the widest
    // indent and up to 16 characters for tag and line end. With unbounded indentation the spaces
    // alone would come to about 4 x 20,000 x 20,000, or 1.6 billion.
    QVERIFY2(written.size() < depth * (widestIndent + 16) * 2, qPrintable(QString::number(written.size())));
    if (formatted) {
        // Indentation grows with the level up to its bound and stays there.
        QVERIFY(written.contains("\r\n" + QByteArray(widestIndent, ' ') + "<a>\r\n"));
        QVERIFY(!written.contains(QByteArray(widestIndent + 1, ' ')));
        QVERIFY(written.contains("\r\n        <a>\r\n            <a>\r\n"));
    }
    // The copy is made while the document still exists; then both trees are released in turn. No
    // check follows, as the failure looked for is a crash from copying or freeing by recursion.
    IRVNXMLNodePtr deep(document.documentElement()->cloneNode(true), false);
    document.reset();
    deep.reset();
}

// Loading into a node replaces its name, attributes and children in place, and its position under
// the parent stays as it was.
void tst_XmlReadWrite::nodeStreams()
{
    IRVNXMLDocumentPtr document = newDocument();
    QVERIFY(document->loadFromText(QStringLiteral("<p><n old=\"1\"><gone/></n><s/></p>")));
    IRVNXMLNodePtr parent = document.documentElement();
    IRVNXMLNodePtr node = parent.childNode(QStringLiteral("n"));

    QByteArray input("<x a=\"1\"><y>中</y></x><z b=\"2\"><w/></z>");
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    node->loadFromStream(&in);
    // The first start tag filled the node; a second top-level element read into it again
    // instead of escaping to the parent.
    QCOMPARE(node.name(), QStringLiteral("z"));
    QCOMPARE(node.attribute(QStringLiteral("b")), QStringLiteral("2"));
    QVERIFY(!node.hasAttribute(QStringLiteral("old")));
    // The y from the first element and the w from the second; the child named gone was cleared by
    // the load. The parent still has two children, the loaded node and s.
    QCOMPARE(node.childNodes().count(), 2);
    QCOMPARE(parent.childNodes().count(), 2);
    QCOMPARE(node.parent().get(), parent.get());

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    node->saveToStream(&out);
    // A node writes neither declaration nor line breaks, although the document it belongs to is
    // set to be formatted.
    QCOMPARE(out.data(), QByteArray("<z b=\"2\"><y>中</y><w/></z>"));
}

void tst_XmlReadWrite::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.xml"));

    IRVNXMLDocumentPtr document = newDocument();
    // A missing file raises no exception, and its name is not taken over by the document.
    document->loadFromFile(dir.filePath(QStringLiteral("missing.xml")));
    QVERIFY(document->isEmpty());
    QCOMPARE(document->fileName(), QString());

    QVERIFY(document->loadFromText(QStringLiteral("<cll><cell x=\"1\" y=\"2\"/></cll>")));
    document->saveToFile(path);
    // The folder does not exist, and the call must return without throwing, since an exception
    // here would end the test as failed.
    document->saveToFile(dir.filePath(QStringLiteral("no/such/folder/x.xml")));

    IRVNXMLDocumentPtr again = newDocument();
    again->loadFromFile(path);
    QCOMPARE(again->fileName(), path);
    QCOMPARE(again.xmlText(), document.xmlText());

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first closing tag ends a despite its name, so the second one has nothing to close and
    // the load throws.
    file.write("<a></b></c>");
    // Closing flushes the text to disk, which has to happen before the document opens the same
    // path.
    file.close();
    QVERIFY_EXCEPTION_THROWN(again->loadFromFile(path), RVNException);
    QVERIFY(again->isEmpty());
}

// Nothing here needs a window, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(tst_XmlReadWrite)
#include "tst_xmlreadwrite.moc"
