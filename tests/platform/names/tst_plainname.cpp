/*
 * Runs one table of names through three string forms of the same rule, so a row that passes in
 * UTF-8 but fails in UTF-16 or wide form shows up at once. Each row pairs a name with the expected
 * answer, and rule() converts the QString for each overload. Input that no well-formed QString
 * could yield is tested apart, as raw literals in invalidEncodings().
 */
#include "PlainName.h"

#include <QString>
#include <QTest>

class tst_PlainName : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void invalidEncodings();
};

void tst_PlainName::rule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("service table id") << "6f1c2a9e-3b7d-4c11-9e0a-5d2f8b7c1a34" << true;
    QTest::newRow("template name") << QString::fromUtf8("检验批质量验收记录.vkp") << true;
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("leading dot") << ".hidden" << true;
    QTest::newRow("200 characters") << QString(200, QChar(0x6c34)) << true;
    // The limit counts code points: 199 letters plus one emoji make 200 and pass, though that is
    // 201 UTF-16 units and 203 UTF-8 bytes.
    QTest::newRow("astral character counts once") << QString(199, 'a') + QString::fromUcs4(U"\U0001F600") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent path") << "../x" << false;
    QTest::newRow("escape two folders") << "../../escaped-table" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("absolute") << "/etc/x" << false;
    QTest::newRow("backslash") << "\\x" << false;
    // Joined from pieces because a plain literal would end at the NUL. The explicit sizes in
    // rule() then carry the "b" behind it into the check.
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
    QTest::newRow("line break") << "a\nb" << false;
    QTest::newRow("DEL") << "a\x7f" << false;
    QTest::newRow("C1 control") << QString("a") + QChar(0x85) << false;
    QTest::newRow("201 characters") << QString(201, 'a') << false;
    QTest::newRow("300 characters") << QString(300, 'x') << false;
}

// The UTF-8, UTF-16 and wide forms of one name always get the same answer.
void tst_PlainName::rule()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    const QByteArray utf8 = name.toUtf8();
    QCOMPARE(names::isPlainName(std::string_view(utf8.constData(), utf8.size())), plain);
    QCOMPARE(
        names::isPlainName(std::u16string_view(reinterpret_cast<const char16_t *>(name.utf16()), name.size())), plain);
    QCOMPARE(names::isPlainName(name.toStdWString()), plain);
}

void tst_PlainName::invalidEncodings()
{
    using namespace std::string_view_literals;
    QVERIFY(!names::isPlainName("\xc0\xaf"sv)); // overlong "/"
    QVERIFY(!names::isPlainName("a\xc0\x80"sv)); // overlong NUL
    QVERIFY(!names::isPlainName("\xe6\xb0"sv)); // cut sequence
    QVERIFY(!names::isPlainName("\xff"sv)); // no lead byte
    QVERIFY(!names::isPlainName("\xed\xa0\x80"sv)); // encoded surrogate
    QVERIFY(!names::isPlainName(u"a\xd800"sv)); // unpaired high surrogate
    QVERIFY(!names::isPlainName(u"\xdc00"sv)); // lone low surrogate
    // 0x110000 is one past U+10FFFF, the last code point.
    QVERIFY(!names::isPlainName(std::wstring_view(L"\x110000", 1)));
}

// Needs no application object, since only strings are handled.
QTEST_APPLESS_MAIN(tst_PlainName)
#include "tst_plainname.moc"
