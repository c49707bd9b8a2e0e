// The skin framework's value types and delegates: inline/heap switching of strings, search and
// replace edges, array growth, map chains and enumeration, rectangle union, event firing.
#include "UIDelegate.h"
#include "UIGeometry.h"
#include "UIPtrArray.h"
#include "UIString.h"
#include "UIStringMap.h"

#include <QString>
#include <QtTest>

#include <cwchar>
#include <string>

using namespace DuiLib;

namespace {
// Checks the value types and delegates by driving small local objects and comparing what they
// report. The string helpers turn a CUIString into a QString, so that a failed comparison prints
// readable text, and find out where its characters are stored. A slot ending in _data supplies the
// rows for the slot of the same name. Recorder plays the event handlers and logs the order in
// which they are called. Each slot builds its own objects, so no slot depends on another having
// run.
QString str(const CUIString &s)
{
    return QString::fromWCharArray(s.GetData());
}

// Compares addresses: the text counts as inline when its first character lies within the
// sizeof(CUIString) bytes starting at &s. A pointer to the heap, or into another string object,
// gives false.
bool isInline(const CUIString &s)
{
    // The inline buffer sits inside the object itself.
    const auto *p = reinterpret_cast<const char *>(s.GetData());
    const auto *o = reinterpret_cast<const char *>(&s);
    return p >= o && p < o + sizeof(CUIString);
}

struct Recorder
{
    QStringList calls;
    // What b returns to the event source. Setting it to false makes Fire stop at b, which is how
    // eventSource shows that c is skipped.
    bool answerB = true;
    bool a(void *)
    {
        calls << "a";
        return true;
    }
    bool b(void *)
    {
        calls << "b";
        return answerB;
    }
    bool c(void *)
    {
        calls << "c";
        return true;
    }
};
} // namespace

class tst_UIValueTypes : public QObject
{
    Q_OBJECT
private slots:
    void stringStorage_data();
    void stringStorage();
    void stringNullTexts();
    void stringSearch();
    void stringParts();
    void stringReplace_data();
    void stringReplace();
    void stringFormatCuts();
    void stringAppendGrowsFromInline();
    void ptrArray();
    void stringMap();
    void stringMapMoveToFront();
    void rect();
    void eventSource();
};

// The rows sit on both sides of the switch: 62 characters are the longest text kept inside the
// object, and 63 already go to the heap.
void tst_UIValueTypes::stringStorage_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("inlineBuffer");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("62 characters") << 62 << true;
    QTest::newRow("63 characters") << 63 << false;
    QTest::newRow("300 characters") << 300 << false;
}

void tst_UIValueTypes::stringStorage()
{
    QFETCH(int, length);
    QFETCH(bool, inlineBuffer);
    const std::wstring text(size_t(length), L'x');
    CUIString s(text.c_str());
    QCOMPARE(s.GetLength(), length);
    QCOMPARE(isInline(s), inlineBuffer);
    // The copy is measured against its own address range, so a short copy that merely pointed into
    // s would be reported as not inline.
    CUIString copy(s);
    QCOMPARE(copy.GetLength(), length);
    QCOMPARE(isInline(copy), inlineBuffer);
    // A short text returns a heap string to the inline buffer.
    s = L"0123456789";
    QVERIFY(isInline(s));
    QCOMPARE(str(s), QString("0123456789"));
}

// A null text acts like an empty one: appending it changes nothing, and assigning it clears the
// string.
void tst_UIValueTypes::stringNullTexts()
{
    CUIString s(L"abc");
    s += static_cast<const wchar_t *>(nullptr);
    QCOMPARE(str(s), QString("abc"));
    QCOMPARE(str(s + static_cast<const wchar_t *>(nullptr)), QString("abc"));
    s = static_cast<const wchar_t *>(nullptr);
    QVERIFY(s.IsEmpty());
    // With a null source the count of 5 has no effect. With a real source the count cuts the text,
    // so 3 of "abcdef" leaves "abc".
    s.Assign(nullptr, 5);
    QVERIFY(s.IsEmpty());
    s.Assign(L"abcdef", 3);
    QCOMPARE(str(s), QString("abc"));
}

void tst_UIValueTypes::stringSearch()
{
    CUIString empty;
    QCOMPARE(empty.Find(L'a', 0), -1);
    CUIString s(L"abcabc");
    QCOMPARE(s.Find(L'b'), 1);
    // The start skips the b at 1. The result still counts from the beginning of the string, so it
    // is 4 and not 2.
    QCOMPARE(s.Find(L'b', 2), 4);
    QCOMPARE(s.Find(L'b', 6), -1);
    QCOMPARE(s.Find(L'b', -1), -1);
    // The match spans the two halves of the text: c at 2 and a at 3.
    QCOMPARE(s.Find(L"ca"), 2);
    QCOMPARE(s.Find(L"bc", 6), -1); // start at the length is allowed
    QCOMPARE(s.Find(L"bc", 7), -1);
    QCOMPARE(s.ReverseFind(L'a'), 3);
    QCOMPARE(s.ReverseFind(L'z'), -1);
    QVERIFY(s == L"abcabc");
    // The texts first differ at index 2, where c sorts before d, so the result is negative
    // although s is the longer one.
    QVERIFY(s.Compare(L"abd") < 0);
    QCOMPARE(s.CompareNoCase(L"ABCABC"), 0);
    // Changes s in place, so MakeLower below starts from "ABCABC" and has real work to do.
    s.MakeUpper();
    QCOMPARE(str(s), QString("ABCABC"));
    s.MakeLower();
    QCOMPARE(str(s), QString("abcabc"));
}

void tst_UIValueTypes::stringParts()
{
    const CUIString s(L"hello");
    QCOMPARE(str(s.Left(2)), QString("he"));
    // A negative count gives an empty text. QString treats null and empty as equal, so comparing
    // with QString() accepts either.
    QCOMPARE(str(s.Left(-3)), QString());
    QCOMPARE(str(s.Left(50)), QString("hello"));
    QCOMPARE(str(s.Mid(1, 3)), QString("ell"));
    QCOMPARE(str(s.Mid(3)), QString("lo"));
    // Counts are clamped to what is left: from index 3 of "hello" there are two characters,
    // whatever larger count is asked for. A start behind the end, such as 9, gives an empty text.
    QCOMPARE(str(s.Mid(3, 50)), QString("lo"));
    QCOMPARE(str(s.Mid(9, 2)), QString());
    QCOMPARE(str(s.Mid(2, 0)), QString());
    QCOMPARE(str(s.Right(2)), QString("lo"));
}

void tst_UIValueTypes::stringReplace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    // Each of the three letters becomes two, which gives six. A search that resumed inside the
    // inserted text would find a new "a" every time and not end.
    QTest::newRow("a by aa resumes after the insert") << "aaa"
                                                      << "a"
                                                      << "aa"
                                                      << "aaaaaa" << 3;
    QTest::newRow("absent") << "abc"
                            << "x"
                            << "y"
                            << "abc" << 0;
    QTest::newRow("removal") << "a-b-c"
                             << "-"
                             << ""
                             << "abc" << 2;
    // 40 characters fit into the object and 80 do not, so the storage has to change while the
    // replacement is under way.
    QTest::newRow("into the heap") << QString(40, 'x') << "x"
                                   << "yy" << QString(80, 'y') << 40;
}

void tst_UIValueTypes::stringReplace()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    CUIString s(text.toStdWString().c_str());
    QFETCH(QString, result);
    QFETCH(int, count);
    // The temporary wide strings live until the end of this statement, so both pointers stay valid
    // during the call.
    QCOMPARE(s.Replace(from.toStdWString().c_str(), to.toStdWString().c_str()), count);
    QCOMPARE(str(s), result);
}

void tst_UIValueTypes::stringFormatCuts()
{
    CUIString s;
    s.Format(L"%d-%ls", 42, L"x");
    QCOMPARE(str(s), QString("42-x"));
    const std::wstring longText(100, L'z');
    // The full result would have 102 characters. The cut at 63 keeps "<" and 62 of the z, and
    // drops the other 38 together with ">".
    s.Format(L"<%ls>", longText.c_str());
    QCOMPARE(s.GetLength(), 63);
    QCOMPARE(str(s), QString("<") + QString(62, 'z'));
}

void tst_UIValueTypes::stringAppendGrowsFromInline()
{
    CUIString s(std::wstring(60, L'a').c_str());
    // 60 characters plus two single ones reach 62, the inline limit. Three more make 65 and force
    // the move to the heap.
    s += L'b';
    s += L"b";
    QVERIFY(isInline(s));
    s += L"ccc";
    QVERIFY(!isInline(s));
    QCOMPARE(s.GetLength(), 65);
    // The source is the very buffer that has to grow, so its characters must survive the growth
    // until they are copied. 65 doubles to 130, and the last c ends up at index 129.
    s += s; // appending itself
    QCOMPARE(s.GetLength(), 130);
    QCOMPARE(s.GetAt(129), L'c');
}

void tst_UIValueTypes::ptrArray()
{
    CUIPtrArray a;
    QCOMPARE(a.GetCapacity(), 0);
    // Just the addresses serve as entries; the numbers themselves are not read.
    int items[30];
    QVERIFY(a.Add(&items[0]));
    QCOMPARE(a.GetCapacity(), 11);
    QVERIFY(!a.Remove(-1));
    QVERIFY(!a.Remove(a.GetSize()));
    for (int i = 1; i < 10; ++i)
        a.Add(&items[i]);
    QCOMPARE(a.GetCapacity(), 11);
    // Ten entries leave one of the 11 slots free, yet the array grows when that slot would be
    // filled, not one entry later.
    a.Add(&items[10]); // the eleventh element doubles the capacity
    QCOMPARE(a.GetCapacity(), 22);
    QVERIFY(a.InsertAt(0, &items[20]));
    // An index equal to the size appends. The size goes from 11 to 12 with the front insert and to
    // 13 here, so this entry lands at 12; one index further is refused.
    QVERIFY(a.InsertAt(a.GetSize(), &items[21]));
    QVERIFY(!a.InsertAt(a.GetSize() + 1, &items[22]));
    QVERIFY(!a.InsertAt(-1, &items[22]));
    QCOMPARE(a.GetSize(), 13);
    QCOMPARE(a.GetAt(0), static_cast<void *>(&items[20]));
    QCOMPARE(a.GetAt(1), static_cast<void *>(&items[0]));
    QCOMPARE(a.GetAt(13), nullptr);
    QCOMPARE(a.Find(&items[21]), 12);
    QVERIFY(a.Remove(0));
    QCOMPARE(a.Find(&items[21]), 11);
    QCOMPARE(a.Find(&items[25]), -1);
    const CUIPtrArray copy(a);
    QCOMPARE(copy.GetSize(), a.GetSize());
    QCOMPARE(copy.GetAt(5), a.GetAt(5));
    // Resize starts over instead of trimming: index 3 held &items[3] before and is null
    // afterwards.
    a.Resize(4);
    QCOMPARE(a.GetSize(), 4);
    QCOMPARE(a.GetAt(3), nullptr);
    a.Empty();
    QVERIFY(a.IsEmpty());
}

void tst_UIValueTypes::stringMap()
{
    int one = 1, two = 2;
    CUIStringMap map(5);
    QVERIFY(map.Insert(L"name", &one));
    // Insert refuses a key that is already there and keeps the old value. Set replaces the value
    // and returns the previous one, or null for a new key.
    QVERIFY(!map.Insert(L"name", &two));
    QCOMPARE(map.Find(L"name"), static_cast<void *>(&one));
    QCOMPARE(map.Find(L"Name"), nullptr); // case-sensitive
    QCOMPARE(map.Set(L"name", &two), static_cast<void *>(&one));
    QCOMPARE(map.Set(L"other", &one), nullptr);
    QCOMPARE(map.GetSize(), 2);
    QVERIFY(map.Remove(L"other"));
    QVERIFY(!map.Remove(L"other"));
    QCOMPARE(map.GetSize(), 1);
    // Changing the number of buckets drops the entries, so a caller has to fill the map again.
    map.Resize(16);
    QCOMPARE(map.GetSize(), 0);
    QCOMPARE(map.Find(L"name"), nullptr);
    map.Resize(0);
    QVERIFY(!map.Insert(L"x", &one)); // no buckets
    QCOMPARE(map.Find(L"x"), nullptr);
}

void tst_UIValueTypes::stringMapMoveToFront()
{
    // Five buckets become 16; keys "a", "q" and L"\x81" fall into one bucket (97, 113, 129 mod 16).
    CUIStringMap map(5);
    int v[3];
    map.Insert(L"a", &v[0]);
    map.Insert(L"q", &v[1]);
    map.Insert(L"\x81", &v[2]);
    // New entries go to the front of their chain, so the enumeration runs "\x81", "q", "a", the
    // reverse of the insertion.
    QCOMPARE(QString::fromWCharArray(map.GetAt(0)), QString(QChar(0x81)));
    QCOMPARE(QString::fromWCharArray(map.GetAt(2)), QString("a"));
    QCOMPARE(map.GetAt(3), nullptr);
    QCOMPARE(map.Find(L"a", false), static_cast<void *>(&v[0]));
    QCOMPARE(QString::fromWCharArray(map.GetAt(0)), QString(QChar(0x81)));
    // A plain Find moves its hit to the front, giving "a", "\x81", "q". The call with false above
    // left the order alone, so enumerating while searching needs that form.
    QCOMPARE(map.Find(L"a"), static_cast<void *>(&v[0]));
    QCOMPARE(QString::fromWCharArray(map.GetAt(0)), QString("a"));
    QCOMPARE(QString::fromWCharArray(map.GetAt(1)), QString(QChar(0x81)));
    QCOMPARE(QString::fromWCharArray(map.GetAt(2)), QString("q"));
    // The chain stays intact after the move.
    QVERIFY(map.Remove(L"\x81"));
    // "q" stood behind the removed entry, so it is found only if its predecessor was linked on to
    // it.
    QCOMPARE(map.Find(L"q"), static_cast<void *>(&v[1]));
    QCOMPARE(map.GetSize(), 2);
}

void tst_UIValueTypes::rect()
{
    CUIRect r;
    // The empty rectangle at the origin takes part in the union, so the result starts at 0,0 and
    // not at 10,10.
    r.Union(CUIRect(10, 10, 20, 20));
    QCOMPARE(r.left, 0);
    QCOMPARE(r.top, 0);
    QCOMPARE(r.right, 20);
    QCOMPARE(r.bottom, 20);
    CUIRect d(10, 20, 50, 60);
    // Each side moves inwards: 15 to 45 leaves a width of 30, and 22 to 58 a height of 36.
    // ResetOffset then keeps that size and moves the corner to the origin.
    d.Deflate(5, 2);
    QCOMPARE(d.GetWidth(), 30);
    QCOMPARE(d.GetHeight(), 36);
    d.ResetOffset();
    QCOMPARE(d.left, 0);
    QCOMPARE(d.right, 30);
    d.Offset(-3, 4);
    QCOMPARE(d.left, -3);
    QCOMPARE(d.bottom, 40);
    static_assert(sizeof(CUIRect) == 16 && sizeof(CUIPoint) == 8 && sizeof(CUISize) == 8, "system layouts");
}

void tst_UIValueTypes::eventSource()
{
    Recorder r;
    CUIEventSource source;
    QVERIFY(source.Fire(nullptr)); // empty
    source += MakeDelegate(&r, &Recorder::a);
    // A delegate with the same object and method is not added twice, so "a" appears once in the
    // calls below.
    source += MakeDelegate(&r, &Recorder::a);
    source += MakeDelegate(&r, &Recorder::b);
    source += MakeDelegate(&r, &Recorder::c);
    QVERIFY(source.HasDelegates());
    QVERIFY(source.Fire(nullptr));
    QCOMPARE(r.calls, QStringList({"a", "b", "c"}));
    r.calls.clear();
    r.answerB = false;
    QVERIFY(!source.Fire(nullptr));
    QCOMPARE(r.calls, QStringList({"a", "b"}));
    Recorder other;
    QVERIFY(!MakeDelegate(&r, &Recorder::a).SameTarget(MakeDelegate(&other, &Recorder::a)));
    // A freshly made delegate is enough for removal, because object and method are compared.
    // answerB is still false here, so the true result shows that b is really gone.
    source -= MakeDelegate(&r, &Recorder::b);
    r.calls.clear();
    QVERIFY(source.Fire(nullptr));
    QCOMPARE(r.calls, QStringList({"a", "c"}));
}

QTEST_GUILESS_MAIN(tst_UIValueTypes)
#include "tst_uivaluetypes.moc"
