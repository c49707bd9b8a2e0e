// Our writer against the texts the operation records and the updater need, and against
// jsoncpp's own writers, which are why we have our own: they escape every byte from 0x80 up
// and write lower-case hex digits.
#include "JsonWriter.h"

#include <json/json.h>

#include <QtTest>

#include <limits>

// Lets QtTest store json::Value in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(json::Value)

namespace {

// Rebuilds the value as a jsoncpp tree, calling itself for nested objects. The tests use it both
// to feed jsoncpp's writer and to compare with what its reader parsed, so number types must match
// what the reader produces: jsoncpp's equality looks at the type as well, and an unsigned 0 would
// differ from a signed 0.
Json::Value toJsoncpp(const json::Value &value)
{
    switch (value.type()) {
    case json::Value::Type::Null: return Json::Value();
    case json::Value::Type::Bool: return Json::Value(value.boolValue());
    case json::Value::Type::Int: return Json::Value(Json::Int64(value.intValue()));
    case json::Value::Type::UInt:
        // A reader gives back a signed value where it fits; the written text is the same.
        if (value.uintValue() <= std::uint64_t(std::numeric_limits<Json::Int64>::max()))
            return Json::Value(Json::Int64(value.uintValue()));
        // Reached only above the signed maximum, for example by 9223372036854775808, which a
        // signed 64-bit value cannot hold.
        return Json::Value(Json::UInt64(value.uintValue()));
    case json::Value::Type::String: return Json::Value(value.text());
    case json::Value::Type::Object: {
        Json::Value object(Json::objectValue);
        for (const auto &member : value.members())
            object[member.first] = toJsoncpp(member.second);
        return object;
    }
    }
    // Every case above returns, so only a type without a case of its own gets here and becomes
    // null.
    return Json::Value();
}

// Takes the members in the order written, so a row can list them unsorted and show the order the
// writer puts them in.
json::Value object(std::initializer_list<std::pair<const char *, json::Value>> members)
{
    json::Value v = json::Value::object();
    for (const auto &member : members)
        v[member.first] = member.second;
    return v;
}

} // namespace

class tst_JsonWriter : public QObject
{
    Q_OBJECT
private slots:
    void styled_data();
    void styled();
    void compact_data();
    void compact();
};

void tst_JsonWriter::styled_data()
{
    QTest::addColumn<json::Value>("value");
    QTest::addColumn<QByteArray>("expected");
    // Whether jsoncpp's styled writer gives the very same bytes. False is checked too: a row
    // marked false fails if the two texts turn out equal.
    QTest::addColumn<bool>("jsoncppAgrees");

    QTest::newRow("empty object") << json::Value::object() << QByteArray("{}\n") << true;
    // Byte order puts upper case first: B (0x42) comes before a (0x61), although it is listed
    // last.
    QTest::newRow("keys in byte order") << object(
        {{"target_product", "t"}, {"login_name", "l"}, {"function_data", "d"}, {"a", "x"}, {"B", ""}})
                                        << QByteArray(
                                               "{\n   \"B\" : \"\",\n   \"a\" : \"x\",\n   \"function_data\" : \"d\",\n"
                                               "   \"login_name\" : \"l\",\n   \"target_product\" : \"t\"\n}\n")
                                        << true;
    // The escape of 0x01 has no hex letters, so the case of the digits cannot make the writers
    // differ here.
    QTest::newRow("quote backslash LF TAB 0x01")
        << object({{"f", "q\"b\\l\nt\t\x01"}}) << QByteArray("{\n   \"f\" : \"q\\\"b\\\\l\\nt\\t\\u0001\"\n}\n")
        << true;
    // 0x1F must come out as 001F in upper case, which is where jsoncpp differs; 0x7F and the slash
    // are copied unescaped.
    QTest::newRow("other control characters")
        << object({{"f", "\b\f\r\x1f\x7f/"}}) << QByteArray("{\n   \"f\" : \"\\b\\f\\r\\u001F\x7f/\"\n}\n") << false;
    QTest::newRow("UTF-8 kept") << object({{"function_name", "关于"}})
                                << QByteArray("{\n   \"function_name\" : \"关于\"\n}\n") << false;
    // Neither byte is valid here: 0xFF never occurs in UTF-8, and 0xC3 starts a two-byte sequence
    // that is cut off. Both must pass through unchanged.
    QTest::newRow("invalid UTF-8 kept") << object({{"k", "\xff\xc3"}}) << QByteArray("{\n   \"k\" : \"\xff\xc3\"\n}\n")
                                        << false;
    QTest::newRow("unsigned, signed, bool, null")
        << object({{"u", json::Value(0u)}, {"i", -7}, {"b", true}, {"n", json::Value()}})
        << QByteArray("{\n   \"b\" : true,\n   \"i\" : -7,\n   \"n\" : null,\n   \"u\" : 0\n}\n") << true;
    // Each level indents by three more spaces, but an empty object stays on one line as {}.
    QTest::newRow("nested object") << object({{"o", object({{"x", 1}, {"e", json::Value::object()}})}, {"p", "v"}})
                                   << QByteArray("{\n   \"o\" : {\n      \"e\" : {},\n      \"x\" : 1\n   },\n"
                                                 "   \"p\" : \"v\"\n}\n")
                                   << true;
    // This text goes into the next row as a plain string, so its escapes are escaped again: the
    // carriage return in mac_address is first written as \r and then as \\r. The line feed that
    // ends the styled text turns into the \n before the closing quote.
    const std::string inner = json::writeStyled(object({{"login_name", "u1"}, {"function_name", "关于"},
        {"target_product", "YDK"}, {"mac_address", "00-1A-2B-3C-4D-5E\r\n"}}));
    QTest::newRow("styled text inside a string")
        << object({{"do_data", inner}, {"data_security_level", json::Value(0u)}})
        << QByteArray("{\n   \"data_security_level\" : 0,\n   \"do_data\" : \"{\\n   "
                      "\\\"function_name\\\" : \\\"关于\\\",\\n   \\\"login_name\\\" : "
                      "\\\"u1\\\",\\n   \\\"mac_address\\\" : \\\"00-1A-2B-3C-4D-5E\\\\r\\\\n\\\","
                      "\\n   \\\"target_product\\\" : \\\"YDK\\\"\\n}\\n\"\n}\n")
        << false;
}

void tst_JsonWriter::styled()
{
    QFETCH(json::Value, value);
    QFETCH(QByteArray, expected);
    QFETCH(bool, jsoncppAgrees);

    const std::string text = json::writeStyled(value);
    QCOMPARE(QByteArray::fromStdString(text), expected);

    Json::StyledWriter theirs;
    // Compares the outcome of the comparison with the flag, so an unexpected match fails just as
    // an unexpected difference does.
    QCOMPARE(QByteArray::fromStdString(theirs.write(toJsoncpp(value))) == expected, jsoncppAgrees);

    // Whatever bytes we copy unchanged, a JSON reader gets the same value back.
    Json::Value parsed;
    Json::Reader reader;
    // Parses our own text, not jsoncpp's, so the rows where the two writers differ are also shown
    // to lose nothing.
    QVERIFY(reader.parse(text, parsed));
    QVERIFY(parsed == toJsoncpp(value));
}

void tst_JsonWriter::compact_data()
{
    QTest::addColumn<json::Value>("value");
    QTest::addColumn<QByteArray>("expected");

    // Unlike the styled text, the compact one ends without a line feed.
    QTest::newRow("empty object") << json::Value::object() << QByteArray("{}");
    QTest::newRow("user information") << object({{"user_name", ""}, {"product_key", "ydk"}, {"mac_addr", ""},
        {"login_name", ""}, {"lock_key", "0"}, {"ip", ""}, {"global_id", ""}})
                                      << QByteArray(
                                             "{\"global_id\":\"\",\"ip\":\"\",\"lock_key\":\"0\",\"login_name\":\"\","
                                             "\"mac_addr\":\"\",\"product_key\":\"ydk\",\"user_name\":\"\"}");
    // The string is a, backslash, quote, line feed; each of the last three gets one backslash
    // escape, also inside a nested object. The outer keys come out as n, o, z.
    QTest::newRow("nested, escaped, UTF-8") << object({{"o", object({{"k", "a\\\"\n"}})}, {"z", "张三"}, {"n", 5}})
                                            << QByteArray("{\"n\":5,\"o\":{\"k\":\"a\\\\\\\"\\n\"},\"z\":\"张三\"}");
}

// Has no comparison with a jsoncpp writer: the bytes are checked against the expected text only,
// and jsoncpp's reader then has to give the same value back.
void tst_JsonWriter::compact()
{
    QFETCH(json::Value, value);
    QFETCH(QByteArray, expected);

    const std::string text = json::writeCompact(value);
    QCOMPARE(QByteArray::fromStdString(text), expected);
    Json::Value parsed;
    QVERIFY(Json::Reader().parse(text, parsed));
    QVERIFY(parsed == toJsoncpp(value));
}

QTEST_GUILESS_MAIN(tst_JsonWriter)
#include "tst_jsonwriter.moc"
