/*
 * Checks XML attributes at three levels: a single attribute, a collection of them, and the
 * attributes of a node in a document. Text goes in through setXml, setTagXml or loadFromBytes and
 * is compared with the stored, still escaped form (rawValue) or the readable one (value). The
 * later tests check that objects handed out by a node stay tied to it and outlive it, and that
 * reading time grows no faster than the text. Objects are reference counted, so ownership of each
 * returned pointer matters throughout.
 */
#include "CRVNXMLNodeAttribute.h"
#include "CRVNXMLNodeAttributes.h"
#include "GInterfacePtr.h"
#include "IRVNXMLDocumentPtr.h"
#include "RVNException.h"
#include "ResourceMeter.h"

#include <QtTest>

namespace {

using AttributesPtr = GInterfacePtr<IRVNXMLNodeAttributes>;
using AttributePtr = GInterfacePtr<IRVNXMLNodeAttribute>;

AttributesPtr newCollection(quint8 options = RVNXML_DEFAULT_OPTIONS)
{
    return AttributesPtr(new CRVNXMLNodeAttributes(options));
}

AttributePtr newAttribute(const QString &name, quint8 options = RVNXML_DEFAULT_OPTIONS)
{
    return AttributePtr(new CRVNXMLNodeAttribute(name, options));
}

// "name=stored value" pairs joined by ";".
QString dump(const AttributesPtr &attributes)
{
    QStringList result;
    for (int i = 0; i < attributes->count(); ++i) {
        // The false argument makes the pointer take over the reference that comes with the
        // returned object instead of adding another, which would leak it.
        AttributePtr attribute(attributes->item(i), false);
        result << attribute->name() + QLatin1Char('=') + attribute->rawValue();
    }
    return result.join(QLatin1Char(';'));
}

} // namespace

class tst_XmlAttributes : public QObject
{
    Q_OBJECT
private slots:
    void attributeListText_data();
    void attributeListText();
    void nameAndValueText_data();
    void nameAndValueText();
    void boolValues_data();
    void boolValues();
    void typedValues();
    void nameHash_data();
    void nameHash();
    void collectionOperations();
    void nodeAttributeShortcuts();
    void nodeAttributeObjectsStayShared();
    void manyAttributesReadInLinearTime_data();
    void manyAttributesReadInLinearTime();
};

void tst_XmlAttributes::attributeListText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The expected column is in the form dump() gives, so values appear as stored, entities
    // included.
    QTest::newRow("both quote kinds") << R"(a="1" b='2')"
                                      << "a=1;b=2";
    QTest::newRow("first occurrence wins") << R"(a="1" b='2' a="3")"
                                           << "a=1;b=2";
    QTest::newRow("equals inside value") << R"(a="x=y")"
                                         << "a=x=y";
    // Reading stops at the first piece that is not a complete name and value; what was read before
    // it is kept.
    QTest::newRow("name without value ends reading") << R"(a="1" b)"
                                                     << "a=1";
    QTest::newRow("blanks round the equals sign") << " a = \"1\"\t b=\"2\" \r\n"
                                                  << "a=1;b=2";
    QTest::newRow("line breaks between attributes") << "a=\"1\"\r\n    b=\"2\""
                                                    << "a=1;b=2";
    QTest::newRow("no equals sign") << "abc"
                                    << "";
    // An empty name stops the reading too, so the well-formed a="2" after it is lost.
    QTest::newRow("equals sign first") << R"(="1" a="2")"
                                       << "";
    QTest::newRow("unclosed value keeps earlier ones") << R"(a="1" b="2)"
                                                       << "a=1";
    // After the equals sign the reader goes on to the next quote, whatever lies between. Here it
    // skips 1 b= and gives "2" to a, so b never becomes an attribute.
    QTest::newRow("value taken from the next quotes") << "a=1 b=\"2\""
                                                      << "a=2";
    QTest::newRow("stored form kept") << R"(a="x&amp;y&lt;")"
                                      << "a=x&amp;y&lt;";
    QTest::newRow("empty value") << R"(a="")"
                                 << "a=";
    QTest::newRow("apostrophe in double quotes") << R"(a="it's" b="2")"
                                                 << "a=it's;b=2";
    // Values are written back in double quotes, so a double quote read from between apostrophes
    // has to be stored as &quot;.
    QTest::newRow("double quote in apostrophes") << R"(a='say "hi"')"
                                                 << "a=say &quot;hi&quot;";
    QTest::newRow("case matters") << R"(a="1" A="2")"
                                  << "a=1;A=2";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_XmlAttributes::attributeListText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    AttributesPtr attributes = newCollection();
    // Puts in an attribute that no row expects, which shows that setXml replaces the old content
    // even when the text yields nothing. The returned reference belongs to the caller, hence the
    // Release.
    attributes->attribute(QStringLiteral("old"))->Release();
    attributes->setXml(text);
    QCOMPARE(dump(attributes), expected);
}

void tst_XmlAttributes::nameAndValueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("blanks round the equals sign") << R"(x = "5")"
                                                  << "x"
                                                  << "5";
    QTest::newRow("no quotes") << "x=5"
                               << "x"
                               << "5";
    // Blanks are trimmed outside the quotes and again inside them, so " 7 " becomes 7.
    QTest::newRow("blanks inside the quotes") << "  y  =  \" 7 \"  "
                                              << "y"
                                              << "7";
    QTest::newRow("no equals sign: all name") << "x"
                                              << "x"
                                              << "";
    // The first equals sign stands between two quotes and is passed over. The split falls on the
    // second one, leaving a"="b as the name and c as the value.
    QTest::newRow("equals inside quotes is not the separator") << R"(a"="b=c)"
                                                               << "a\"=\"b"
                                                               << "c";
}

void tst_XmlAttributes::nameAndValueText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    AttributePtr attribute = newAttribute(QStringLiteral("old"));
    // The "no equals sign" row expects an empty value, so this old one must be cleared and not
    // merely left alone.
    attribute->setRawValue(QStringLiteral("old"));
    attribute->setXml(text);
    QCOMPARE(attribute->name(), name);
    QCOMPARE(attribute->rawValue(), value);
    // setXml changes the name, so the hash must be brought up to date with it.
    QCOMPARE(attribute->nameHash(), CRVNXMLNodeAttribute::computeNameHash(name));
}

void tst_XmlAttributes::boolValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("tRUE") << "tRUE" << true;
    QTest::newRow("T") << "T" << true;
    QTest::newRow("t alone") << "t" << true;
    // Numeric truth is not accepted: "1" reads as false, like an empty value, and no exception is
    // thrown.
    QTest::newRow("1") << "1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("False") << "False" << false;
}

void tst_XmlAttributes::boolValues()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    AttributePtr attribute = newAttribute(QStringLiteral("b"));
    attribute->setRawValue(stored);
    QCOMPARE(attribute->boolValue(), expected);
}

void tst_XmlAttributes::typedValues()
{
    AttributePtr attribute = newAttribute(QStringLiteral("v"));
    attribute->setBoolValue(true);
    QCOMPARE(attribute->rawValue(), QStringLiteral("True"));
    attribute->setBoolValue(false);
    QCOMPARE(attribute->rawValue(), QStringLiteral("False"));

    attribute->setIntValue(-12);
    QCOMPARE(attribute->intValue(), -12);
    // -9000000000 lies below the 32-bit minimum of -2147483648, so the same stored text reads as a
    // 64-bit value and is refused as an int.
    attribute->setInt64Value(Q_INT64_C(-9000000000));
    QCOMPARE(attribute->int64Value(), Q_INT64_C(-9000000000));
    QVERIFY_EXCEPTION_THROWN(attribute->intValue(), RVNException); // out of 32-bit range
    attribute->setFloatValue(0.1);
    // The number is stored in its short form, without the digits that show 0.1 is inexact in
    // binary.
    QCOMPARE(attribute->rawValue(), QStringLiteral("0.1"));
    QCOMPARE(attribute->floatValue(), 0.1);

    attribute->setRawValue(QStringLiteral("x1"));
    try {
        // QFAIL on the next line is reached only if no exception comes. The try block is used
        // instead of the macro above because the message and code are compared as well.
        attribute->intValue();
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid integer [x1]"));
        QCOMPARE(e.code(), -1);
    }
    try {
        attribute->floatValue();
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Illegal floating number [x1]"));
    }

    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string. The three bytes 00 01 FF make four base64 characters, AAH/.
    const QByteArray bytes("\x00\x01\xff", 3);
    attribute->setVariantValue(QVariant(bytes));
    QCOMPARE(attribute->rawValue(), QStringLiteral("AAH/"));
    QCOMPARE(attribute->variantValue().toByteArray(), bytes);

    // Escaping follows the option bits: 2 writes line-break references, 1 reads them back.
    const struct
    {
        quint8 options;
        const char *stored;
        const char *text;
    } rows[]
        = {{13, "a&quot;\n&amp;", "a\"\n&"}, {2, "a&quot;&#xA;&amp;", "a\"&#xA;&"}, {3, "a&quot;&#xA;&amp;", "a\"\n&"}};
    // 13 is 8 + 4 + 1 and lacks bit 2, so the line break is stored as it is. With 2 alone it is
    // stored as &#xA; and value() leaves the reference standing; with 3 it comes back as a line
    // break.
    for (const auto &row : rows) {
        AttributePtr a = newAttribute(QStringLiteral("t"), row.options);
        a->setText(QStringLiteral("a\"\n&"));
        QCOMPARE(a->rawValue(), QString::fromUtf8(row.stored));
        QCOMPARE(a->value(), QString::fromUtf8(row.text));
    }

    // The constructor keeps the name exactly as given, while setName trims blanks and tabs from
    // both ends.
    AttributePtr named = newAttribute(QStringLiteral(" raw "));
    QCOMPARE(named->name(), QStringLiteral(" raw "));
    named->setName(QStringLiteral("  Sheet \t"));
    QCOMPARE(named->nodeName(), QStringLiteral("Sheet"));
    QCOMPARE(named->nameHash(), 32756);
    // The raw value is taken as already escaped, so xml() must not escape its ampersand a second
    // time.
    named->setRawValue(QStringLiteral("a&amp;b"));
    QCOMPARE(named->xml(), QStringLiteral("Sheet=\"a&amp;b\""));
}

void tst_XmlAttributes::nameHash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hash");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("a") << "a" << 97;
    QTest::newRow("upper case folds") << "A" << 97;
    // The short rows fit shifting the running value left by two bits and OR-ing in the lower-case
    // letter: 97 becomes 388, and 388 | 98 is 486.
    QTest::newRow("two letters") << "ab" << 486;
    QTest::newRow("sheet") << "Sheet" << 32756;
    // 0xE9 is 233, which as a signed byte is 233 - 256 = -23. An unsigned char here would change
    // the hash.
    QTest::newRow("latin-1 byte is signed") << QString(QChar(0xE9)) << -23;
    QTest::newRow("beyond latin-1 counts 0") << QString(QChar(0x4E2D)) << 0;
    // These long names run past 32 bits and come out negative, so a hash must not be used as an
    // index as it is.
    QTest::newRow("long name wraps") << "ExcelWidgetConfiguration" << -15;
    QTest::newRow("shifts into the sign bit") << QString(18, QLatin1Char('z')) << -43;
}

void tst_XmlAttributes::nameHash()
{
    QFETCH(QString, name);
    QFETCH(int, hash);
    QCOMPARE(CRVNXMLNodeAttribute::computeNameHash(name), hash);
    QCOMPARE(newAttribute(name)->nameHash(), hash);
}

void tst_XmlAttributes::collectionOperations()
{
    AttributesPtr attributes = newCollection(3);
    QCOMPARE(attributes->xml(), QString());
    QVERIFY(!attributes->item(0));

    // attribute() adds the attribute when the name is absent; namedItem() below then finds that
    // same object.
    AttributePtr c(attributes->attribute(QStringLiteral("c")), false);
    c->setRawValue(QStringLiteral("a&amp;b"));
    QCOMPARE(attributes->xml(), QStringLiteral("c=\"a&amp;b\""));
    AttributePtr again(attributes->namedItem(QStringLiteral("c")), false);
    QCOMPARE(again.get(), c.get());
    c->setText(QStringLiteral("\n")); // the collection's options reached the attribute
    QCOMPARE(c->rawValue(), QStringLiteral("&#xA;"));

    // On a collection attributeNode() also creates what is missing, unlike the node's method of
    // that name, which returns null.
    AttributePtr(attributes->attributeNode(QStringLiteral("d")), false)->setRawValue(QStringLiteral("2"));
    QCOMPARE(attributes->xml(), QStringLiteral("c=\"&#xA;\" d=\"2\""));
    QCOMPARE(attributes->indexOf(QStringLiteral("d")), 1);
    // Names are compared with case although the hash folds it: "d" and "D" hash alike, so equal
    // hashes alone do not mean equal names.
    QCOMPARE(attributes->indexOf(QStringLiteral("D")), -1);
    QVERIFY(attributes->contains(QStringLiteral("c")));

    // Out of range: null and nothing, never a foreign exception.
    QVERIFY(!attributes->item(2));
    QVERIFY(!attributes->item(-1));
    // Both removals must be ignored, which the unchanged count of 2 confirms.
    attributes->removeAt(2);
    attributes->removeAt(-1);
    QCOMPARE(attributes->count(), 2);

    attributes->removeAt(0);
    QCOMPARE(dump(attributes), QStringLiteral("d=2"));
    QCOMPARE(c->rawValue(), QStringLiteral("&#xA;")); // still ours after removal
    attributes->clear();
    QCOMPARE(attributes->count(), 0);
}

void tst_XmlAttributes::nodeAttributeShortcuts()
{
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    IRVNXMLNodePtr node(document->createElement(QStringLiteral("n")), false);
    // Asking must not create the attribute: neither call here adds "a", so the default is still
    // returned below.
    QVERIFY(!node.hasAttribute(QStringLiteral("a")));
    QVERIFY(!node->attributeNode(QStringLiteral("a")));
    QCOMPARE(node.attribute(QStringLiteral("a"), QStringLiteral("dflt")), QStringLiteral("dflt"));

    // The shortcut takes readable text and escapes it, so x<y is stored as x&lt;y and reads back
    // unchanged.
    node.setAttribute(QStringLiteral("a"), QStringLiteral("x<y"));
    node.setAttributeInt(QStringLiteral("b"), 7);
    QCOMPARE(node.attribute(QStringLiteral("a"), QStringLiteral("dflt")), QStringLiteral("x<y"));
    QCOMPARE(node->tagXml(), QStringLiteral("<n a=\"x&lt;y\" b=\"7\">"));

    AttributePtr foreign(document->createAttribute(QStringLiteral("b")), false);
    foreign->setText(QStringLiteral("q&"));
    // The node does not adopt the object passed in. It already has a "b" with the value 7, which
    // takes over the new value, and the node's own object is returned.
    AttributePtr own(node->setAttributeNode(foreign.get()), false);
    QVERIFY(own.get() != foreign.get());
    QCOMPARE(own->rawValue(), QStringLiteral("q&amp;"));

    // Extra blanks, apostrophes and the closing slash are accepted on input but not kept: tagXml()
    // gives single blanks, double quotes and a plain end.
    node->setTagXml(QStringLiteral("  <m  k=\"1\"  j='2' />  "));
    QCOMPARE(node.name(), QStringLiteral("m"));
    QCOMPARE(node->tagXml(), QStringLiteral("<m k=\"1\" j=\"2\">"));
    // A tab does not end the element name, so everything up to the closing bracket becomes the
    // name and no attribute is read.
    node->setTagXml(QStringLiteral("<m\tk=\"1\">"));
    QCOMPARE(node.name(), QStringLiteral("m\tk=\"1\""));
    QVERIFY(!node.hasAttribute(QStringLiteral("k")));
    // Removing an absent name does nothing. An attribute set to a null string can be removed like
    // others, and the final tag shows no trace of it.
    node->removeAttribute(QStringLiteral("absent"));
    node.setAttribute(QStringLiteral("z"), QString());
    node->removeAttribute(QStringLiteral("z"));
    QCOMPARE(node->tagXml(), QStringLiteral("<m\tk=\"1\">"));
}

// A read node keeps plain name/value pairs; the objects handed out for them must still be the
// attributes themselves, in both directions, and outlive the node as the collection does.
void tst_XmlAttributes::nodeAttributeObjectsStayShared()
{
    // Both are declared outside the inner block so that they are still held when the document and
    // its nodes are released.
    AttributePtr a;
    AttributesPtr collection;
    {
        IRVNXMLDocumentPtr document;
        QVERIFY(document.loadXMLFromBytes("<r a=\"1\" b=\"2\"/>"));
        IRVNXMLNodePtr root = document.documentElement();
        a = AttributePtr(root->attributeNode(QStringLiteral("a")), false);
        QCOMPARE(a->rawValue(), QStringLiteral("1"));
        // A second request has to give the same object, not a fresh copy of the pair.
        AttributePtr same(root->attributeNode(QStringLiteral("a")), false);
        QCOMPARE(same.get(), a.get());

        root.setAttribute(QStringLiteral("a"), QStringLiteral("x"));
        QCOMPARE(a->rawValue(), QStringLiteral("x"));
        a->setText(QStringLiteral("y<"));
        QCOMPARE(root.attribute(QStringLiteral("a")), QStringLiteral("y<"));
        // Renaming through the object renames the node's attribute in place: c takes the position
        // of a, ahead of b.
        a->setName(QStringLiteral("c"));
        QVERIFY(!root.hasAttribute(QStringLiteral("a")));
        QCOMPARE(root->tagXml(), QStringLiteral("<r c=\"y&lt;\" b=\"2\">"));
        QVERIFY(document.xmlText().contains(QStringLiteral("<r c=\"y&lt;\" b=\"2\"/>")));

        collection = AttributesPtr(root->attributes(), false);
        // Index 1 is still b, as the rename kept the order. The collection and the node must hand
        // out one and the same object for it.
        AttributePtr b(collection->item(1), false);
        QCOMPARE(AttributePtr(root->attributeNode(QStringLiteral("b")), false).get(), b.get());
        root->removeAttribute(QStringLiteral("c"));
        QCOMPARE(collection->count(), 1);
        QCOMPARE(a->rawValue(), QStringLiteral("y&lt;")); // still ours after removal
        // Set on the node after the collection was handed out, yet it has to show up there, so the
        // two share one store.
        root.setAttribute(QStringLiteral("d"), QStringLiteral("4"));
    }
    // Node and document are gone; the collection still holds what the node had.
    QCOMPARE(collection->xml(), QStringLiteral("b=\"2\" d=\"4\""));
    // The collection must still accept new attributes without the node it came from.
    AttributePtr(collection->attribute(QStringLiteral("e")), false)->setRawValue(QStringLiteral("5"));
    QCOMPARE(dump(collection), QStringLiteral("b=2;d=4;e=5"));
}

void tst_XmlAttributes::manyAttributesReadInLinearTime_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct"); // names repeat after this many
    QTest::addColumn<bool>("angle"); // every value holds an unescaped ">"
    QTest::newRow("200,000 names") << 200000 << 200000 << false;
    QTest::newRow("100,000 names twice") << 200000 << 100000 << false;
    // The extreme case for duplicates: 199,999 of the values are dropped and one attribute
    // remains.
    QTest::newRow("one name 200,000 times") << 200000 << 1 << false;
    // An unescaped ">" inside quotes must not be taken for the end of the tag.
    QTest::newRow("200,000 values holding >") << 200000 << 200000 << true;
    // Around the point where the names taken go into a hash.
    QTest::newRow("17 names twice") << 34 << 17 << false;
    QTest::newRow("16 names twice") << 32 << 16 << false;
}

// An element with any number of attributes reads in time linear in its text; the first of a
// name wins, as it does for a few.
void tst_XmlAttributes::manyAttributesReadInLinearTime()
{
    QFETCH(int, count);
    QFETCH(int, distinct);
    QFETCH(bool, angle);
    QByteArray text("<e");
    // The longest piece, such as a199999="199999>" with its leading blank, has 18 characters, so
    // 20 for each attribute avoids regrowing the buffer.
    text.reserve(count * 20);
    // The value is the running number while the name repeats. With 17 names and 34 attributes a0
    // comes as 0 and later as 17, so a wrong winner shows in the value.
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i % distinct) + "=\"" + QByteArray::number(i) + (angle ? ">\"" : "\"");
    text += "/>";
    IRVNXMLDocumentPtr document;
    document.createXMLDocument();
    bool loaded = false;
    // About 0.4 s alone, two to five times that on a busy machine; a read slower than linear
    // takes minutes at this size.
    RESOURCE_BOUNDS(resourcemeter::measure([&] { loaded = document->loadFromBytes(text); }), 20000, 200);
    QVERIFY(loaded);
    IRVNXMLNodePtr element = document.documentElement();
    AttributesPtr attributes(element->attributes(), false);
    QCOMPARE(attributes->count(), distinct);
    // Samples the first, middle and last names: 0, 8 and 16 for 17 names. With one name all three
    // are a0. Index and value both equal the number in the name, as first occurrences keep their
    // order.
    for (int i : {0, distinct / 2, distinct - 1}) {
        const QString name = QStringLiteral("a%1").arg(i);
        QCOMPARE(attributes->indexOf(name), i);
        QCOMPARE(element.attribute(name), QString::number(i) + (angle ? QStringLiteral(">") : QString()));
    }
}

QTEST_GUILESS_MAIN(tst_XmlAttributes)
#include "tst_xmlattributes.moc"
