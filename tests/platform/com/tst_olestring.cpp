/*
 * Checks the string allocation calls and the GUID parser against fixed inputs, without needing a
 * window system. The string tests allocate, look at the length and the units, and free what they
 * got. The parser test runs once per row of its data table and looks at the parsed fields only
 * where the text is accepted.
 */
#include "ComBase.h"
#include "OleString.h"

#include <QtTest>

class tst_OleString : public QObject
{
    Q_OBJECT
private slots:
    void allocKeepsLengthAndZero();
    void embeddedZeroSurvives();
    void nullHandling();
    void guidParsing_data();
    void guidParsing();
};

void tst_OleString::allocKeepsLengthAndZero()
{
    const char16_t text[] = u"表格abc";
    BSTR s = SysAllocString(text);
    QVERIFY(s);
    QCOMPARE(SysStringLen(s), 5u);
    // The length of 5 leaves out the terminator, so index 5 is still readable and must hold zero.
    QCOMPARE(int(s[5]), 0);
    QCOMPARE(QString::fromUtf16(s, 5), QStringLiteral("表格abc"));
    SysFreeString(s);
}

void tst_OleString::embeddedZeroSurvives()
{
    // The explicit length carries the text past its zero: a scan for the terminator would stop at
    // 1, not 3.
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(text, 3);
    QCOMPARE(SysStringLen(s), 3u);
    QCOMPARE(int(s[2]), int(u'b'));
    SysFreeString(s);
}

void tst_OleString::nullHandling()
{
    QCOMPARE(SysAllocString(nullptr), BSTR(nullptr));
    QCOMPARE(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // With no source text the units must come back zeroed; they are unsigned, so a sum of 0 means
    // both are.
    BSTR zeros = SysAllocStringLen(nullptr, 2);
    QCOMPARE(int(zeros[0]) + int(zeros[1]), 0);
    SysFreeString(zeros);
}

void tst_OleString::guidParsing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("braced upper") << QByteArray("{01E85C96-0576-423C-AA35-4DE078412088}") << true;
    QTest::newRow("bare lower") << QByteArray("01e85c96-0576-423c-aa35-4de078412088") << true;
    QTest::newRow("missing brace") << QByteArray("{01E85C96-0576-423C-AA35-4DE078412088") << false;
    QTest::newRow("trailing text") << QByteArray("01E85C96-0576-423C-AA35-4DE078412088x") << false;
    QTest::newRow("bad digit") << QByteArray("01E85C9G-0576-423C-AA35-4DE078412088") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void tst_OleString::guidParsing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    GUID g {};
    QCOMPARE(guidFromString(text.constData(), &g), ok);
    if (ok) {
        QCOMPARE(g.Data1, 0x01E85C96u);
        QCOMPARE(g.Data2, quint16(0x0576));
        // The last eight bytes stand in the order of the text: AA opens the fourth group and 88
        // ends the fifth.
        QCOMPARE(g.Data4[0], quint8(0xAA));
        QCOMPARE(g.Data4[7], quint8(0x88));
    }
}

QTEST_GUILESS_MAIN(tst_OleString)
#include "tst_olestring.moc"
