/*
 * Checks a list of strings with attached objects: its order, lookup, line splitting, GBK files and
 * change hooks. setText() and the load functions cut text into lines, text() joins them again with
 * the line break, and saveToFile() writes that joined text as GBK. Once a list is sorted it
 * decides positions itself, so calls that name a position are refused. Two kinds of RVNException
 * are told apart by code: 0 for an operation the list does not allow, -1 for an index outside it.
 * Failed loads and saves leave the list or the old file as it was.
 */
#include "GStringObjectList.h"
#include "RVNBaseUtils.h"
#include "RVNException.h"
#include "SmallFileSystem.h"
#include "YDKAtomicFile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reads through the public count() and string(), so a whole list can be compared in one step and a
// mismatch in order shows as well as one in content.
QStringList strings(const GStringObjectList &list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.string(i);
    return result;
}

// Counts the hooks, to check that bulk operations notify once and balance on exceptions.
class CountingList : public GStringObjectList
{
public:
    int changingCalls = 0;
    int changedCalls = 0;
    void changing() override { ++changingCalls; }
    void changed() override { ++changedCalls; }
};
} // namespace

class tst_StringObjectList : public QObject
{
    Q_OBJECT
private slots:
    void unsortedKeepsOrderAndClampsInsert();
    void sortedAdd_data();
    void sortedAdd();
    void sortedRefusesPositionChanges_data();
    void sortedRefusesPositionChanges();
    void findReportsFirstOrMet();
    void indexOutOfBounds_data();
    void indexOutOfBounds();
    void sortBothDirections();
    void setText_data();
    void setText();
    void textEndsWithLineBreak();
    void indexOfNameAndObjects();
    void pointerSizedObjects();
    void gbkRoundTrip();
    void loadStreamFromPositionAndMissingFile();
    void refusingDiskKeepsTheFile_data();
    void refusingDiskKeepsTheFile();
    void bulkOperationsBalanceHooks();
};

// A position outside an unsorted list is clamped instead of refused: -5 becomes the front and 99
// the end. This holds for insert only; reading or setting at a bad index throws, as
// indexOutOfBounds() shows.
void tst_StringObjectList::unsortedKeepsOrderAndClampsInsert()
{
    GStringObjectList list;
    QCOMPARE(list.add(QStringLiteral("b")), 0);
    QCOMPARE(list.add(QStringLiteral("a")), 1);
    list.insert(-5, QStringLiteral("first"));
    list.insert(99, QStringLiteral("last"));
    QCOMPARE(strings(list), (QStringList {"first", "b", "a", "last"}));
    list.exchange(0, 3);
    QCOMPARE(strings(list), (QStringList {"last", "b", "a", "first"}));
    list.removeAt(1);
    QCOMPARE(strings(list), (QStringList {"last", "a", "first"}));
    QCOMPARE(list.size(), 3);
}

// A duplicates value of 2 makes add() throw on an equal string, and 1 lets it in. What counts as
// equal follows the case setting: "Key" and "KEY" clash while case is ignored, but are two strings
// when it matters.
void tst_StringObjectList::sortedAdd_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error");
    // By character code "B" (66) would come before "a" (97); the expected order holds only because
    // case is ignored.
    QTest::newRow("ignoring case") << QStringList {"B", "a", "D"} << 0 << false << QStringList {"a", "B", "D"}
                                   << QString();
    QTest::newRow("duplicate refused") << QStringList {"a", "a"} << 2 << false << QStringList {"a"}
                                       << QStringLiteral("String list does not allow duplicates");
    QTest::newRow("duplicate by case refused") << QStringList {"Key", "KEY"} << 2 << false << QStringList {"Key"}
                                               << QStringLiteral("String list does not allow duplicates");
    // With case sensitive order "KEY" comes first, since "E" (69) is lower than "e" (101).
    QTest::newRow("case differs, case sensitive")
        << QStringList {"Key", "KEY"} << 2 << true << QStringList {"KEY", "Key"} << QString();
    QTest::newRow("duplicate accepted") << QStringList {"b", "a", "b"} << 1 << false << QStringList {"a", "b", "b"}
                                        << QString();
}

void tst_StringObjectList::sortedAdd()
{
    QFETCH(QStringList, input);
    QFETCH(int, duplicates);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    GStringObjectList list;
    list.setSorted(true);
    list.setDuplicates(duplicates);
    list.setCaseSensitive(caseSensitive);
    QString raised;
    // A start value that no exception here carries, so the 0 checked at the end must come from the
    // caught exception.
    int code = 99;
    for (const QString &s : input) {
        // The try is inside the loop so that a refused string does not stop the later ones from
        // being added. If several were refused, the last message would be the one compared.
        try {
            list.add(s);
        } catch (const RVNException &e) {
            raised = e.message();
            code = e.code();
        }
    }
    QCOMPARE(strings(list), expected);
    QCOMPARE(raised, error);
    if (!error.isEmpty())
        QCOMPARE(code, 0);
}

void tst_StringObjectList::sortedRefusesPositionChanges_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("insert") << 0;
    QTest::newRow("insertObject") << 1;
    QTest::newRow("setString") << 2;
    QTest::newRow("exchange") << 3;
    QTest::newRow("swap") << 4;
    QTest::newRow("appendItem") << 5;
    QTest::newRow("appendItems") << 6;
}

void tst_StringObjectList::sortedRefusesPositionChanges()
{
    QFETCH(int, operation);
    GStringObjectList list;
    list.add(QStringLiteral("b"));
    list.add(QStringLiteral("a"));
    // Turning sorting on reorders what is already there, so the list holds "a", "b" before the
    // operation is tried.
    list.setSorted(true);
    GStringObjectItem item {QStringLiteral("z"), 0};
    try {
        switch (operation) {
        case 0: list.insert(0, QStringLiteral("x")); break;
        case 1: list.insertObject(0, QStringLiteral("x"), 1); break;
        case 2: list.setString(0, QStringLiteral("x")); break;
        case 3: list.exchange(0, 1); break;
        case 4: list.swap(0, 1); break;
        case 5: list.appendItem(&item); break;
        case 6: list.appendItems({&item}); break;
        }
        // Reached only when the operation came back without throwing.
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Operation not allowed on sorted list"));
        QCOMPARE(e.code(), 0);
    }
    // The refusal has to come before any change: neither a new string nor a swapped pair may be
    // left behind.
    QCOMPARE(strings(list), (QStringList {"a", "b"}));
}

// find() sets index on a miss too: it is then the place where the string would keep the order. In
// a, b, b, b, b, c, d the missing "bb" belongs at 5, before "c", and "z" at 7, which equals the
// count and is not a valid item index.
void tst_StringObjectList::findReportsFirstOrMet()
{
    GStringObjectList list;
    list.setSorted(true);
    list.setDuplicates(GStringObjectList::DupAccept);
    for (const char *s : {"a", "b", "b", "b", "b", "c", "d"})
        list.addObject(QString::fromLatin1(s), 1);
    int index = -1;
    QVERIFY(list.find(QStringLiteral("B"), index));
    QCOMPARE(index, 1); // duplicates accepted: the first equal string
    QVERIFY(!list.find(QStringLiteral("bb"), index));
    QCOMPARE(index, 5); // the insertion point
    QVERIFY(!list.find(QStringLiteral("0"), index));
    QCOMPARE(index, 0);
    QVERIFY(!list.find(QStringLiteral("z"), index));
    QCOMPARE(index, 7);

    // Otherwise the first equal string the search meets, and a new equal goes before it.
    list.setDuplicates(GStringObjectList::DupIgnore);
    QVERIFY(list.find(QStringLiteral("b"), index));
    QCOMPARE(list.string(index), QStringLiteral("b"));
    const int at = list.addObject(QStringLiteral("b"), 2);
    QCOMPARE(at, index);
    QCOMPARE(list.object(at + 1), GStringObject(1));
}

// The list has three lines, so 0 to 2 are valid. The rows cover the first index past the end,
// indexes further out and a negative one, for reading as well as setting.
void tst_StringObjectList::indexOutOfBounds_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("index");
    QTest::newRow("object 5 of 3") << 0 << 5;
    QTest::newRow("setObject -1") << 1 << -1;
    QTest::newRow("string 3 of 3") << 2 << 3;
    QTest::newRow("item 4") << 3 << 4;
    QTest::newRow("setString 7") << 4 << 7;
}

void tst_StringObjectList::indexOutOfBounds()
{
    QFETCH(int, operation);
    QFETCH(int, index);
    GStringObjectList list;
    list.setText(QStringLiteral("a\nb\nc"));
    try {
        switch (operation) {
        case 0: list.object(index); break;
        case 1: list.setObject(index, 1); break;
        case 2: list.string(index); break;
        case 3: list.item(index); break;
        case 4: list.setString(index, QStringLiteral("x")); break;
        }
        QFAIL("no exception");
    } catch (const RVNException &e) {
        // The message repeats the offending index, so the expected text is built for each row.
        QCOMPARE(e.message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        QCOMPARE(e.code(), -1);
    }
}

void tst_StringObjectList::sortBothDirections()
{
    GStringObjectList list;
    list.setText(QStringLiteral("c\na\nb"));
    list.setSorted(true);
    QCOMPARE(strings(list), (QStringList {"a", "b", "c"}));

    GStringObjectList big;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        // 7919 % 200 is 119, which shares no factor with 200, so the 200 products give each number
        // from 0 to 199 once, in a scattered order: 0, 119, 38 and so on. Padding to three digits
        // makes string order the same as number order.
        const QString s = QStringLiteral("%1").arg((i * 7919) % 200, 3, 10, QLatin1Char('0'));
        big.add(s);
        expected << s;
    }
    std::sort(expected.begin(), expected.end(), std::greater<QString>());
    // The list is not in sorted mode here; sort() orders it once, descending for false. The second
    // call then starts from exactly reversed input.
    big.sort(false);
    QCOMPARE(strings(big), expected);
    std::reverse(expected.begin(), expected.end());
    big.sort(true);
    QCOMPARE(strings(big), expected);
}

// A carriage return followed by a line feed is one break, while the opposite order is two, which
// leaves an empty line between them. A break at the very end adds no empty line, and empty text
// gives no lines at all.
void tst_StringObjectList::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mixed line breaks") << QStringLiteral("a\r\nb\rc\nd") << QStringList {"a", "b", "c", "d"};
    QTest::newRow("final break") << QStringLiteral("a\r\n") << QStringList {"a"};
    QTest::newRow("empty line") << QStringLiteral("a\n\nb") << QStringList {"a", "", "b"};
    QTest::newRow("line feed then carriage return") << QStringLiteral("a\n\rb") << QStringList {"a", "", "b"};
    QTest::newRow("empty text") << QString() << QStringList {};
    // The length is passed explicitly because the text contains NUL characters, at which a search
    // for the terminator would stop.
    QTest::newRow("NUL ends a line") << QString::fromUtf16(u"a\0b", 3) << QStringList {"a", "b"};
    QTest::newRow("NUL at the end") << QString::fromUtf16(u"a\r\nb\0", 5) << QStringList {"a", "b"};
    QTest::newRow("only NULs") << QString::fromUtf16(u"\0\0", 2) << QStringList {"", ""};
}

void tst_StringObjectList::setText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    GStringObjectList list;
    // An item already present shows that setText() replaces the content and does not append to it.
    // The returned number is the count of lines.
    list.add(QStringLiteral("old"));
    QCOMPARE(list.setText(text), lines.size());
    QCOMPARE(strings(list), lines);
}

// text() puts the line break after each line, the last one included, so the result is longer than
// a plain join. The kind of break in the input is not remembered: "a\rb" comes back with the
// list's own break, CR LF until it is changed.
void tst_StringObjectList::textEndsWithLineBreak()
{
    GStringObjectList list;
    list.setText(QStringLiteral("a\rb"));
    QCOMPARE(list.text(), QStringLiteral("a\r\nb\r\n"));
    list.setLineBreak(QStringLiteral("\n"));
    QCOMPARE(list.text(), QStringLiteral("a\nb\n"));
    QCOMPARE(list.lineBreak(), QStringLiteral("\n"));
}

void tst_StringObjectList::indexOfNameAndObjects()
{
    GStringObjectList list;
    list.setText(QStringLiteral("keyless\nkey=1\nKEY=2\nother:Key"));
    QCOMPARE(list.indexOfName(QStringLiteral("Key")), 1);
    // With "=" as separator "other:Key" has no name part, so it cannot match. After the switch to
    // ":" the same line is found at index 3.
    QCOMPARE(list.indexOfName(QStringLiteral("other")), -1);
    list.setNameValueSeparator(QLatin1Char(':'));
    QCOMPARE(list.indexOfName(QStringLiteral("OTHER")), 3);
    // Names are matched ignoring case, but here indexOf() compares the whole string exactly, so
    // "key=2" does not find "KEY=2".
    QCOMPARE(list.indexOf(QStringLiteral("KEY=2")), 2);
    QCOMPARE(list.indexOf(QStringLiteral("key=2")), -1);
    list.setObject(2, 42);
    QCOMPARE(list.indexOfObject(42), 2);
    QCOMPARE(list.indexOfObject(7), -1);
}

// The pointer travels through the list as an integer, so GStringObject must be as wide as a
// pointer; a narrower type would cut off the upper half on a 64-bit system. The unique_ptr stays
// the owner throughout, and reading it after clear() shows that the list did not delete the
// string.
void tst_StringObjectList::pointerSizedObjects()
{
    // The engine cache keeps object pointers in the list; they must come back whole.
    auto owned = std::make_unique<QString>(QStringLiteral("engine"));
    GStringObjectList list;
    list.setSorted(true);
    list.addObject(QStringLiteral("/opt/x/libVKPEngine.so"), reinterpret_cast<GStringObject>(owned.get()));
    int index = -1;
    QVERIFY(list.find(QStringLiteral("/OPT/X/LIBVKPENGINE.SO"), index));
    QCOMPARE(reinterpret_cast<QString *>(list.object(index)), owned.get());
    list.clear(); // deletes the record, never the object
    QCOMPARE(*owned, QStringLiteral("engine"));
}

void tst_StringObjectList::gbkRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    GStringObjectList list;
    list.setText(QStringLiteral("工程名称=东湖小区\nplain\n检验批"));
    list.saveToFile(path);

    QFile file(path);
    // Opened without the Text flag, so the comparison sees the bytes as stored, CR LF included.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stringToGbk(QStringLiteral("工程名称=东湖小区\r\nplain\r\n检验批\r\n")));
    file.close();

    GStringObjectList loaded;
    loaded.loadFromFile(path);
    QCOMPARE(strings(loaded), (QStringList {"工程名称=东湖小区", "plain", "检验批"}));
    QCOMPARE(loaded.indexOfName(QStringLiteral("工程名称")), 0);

    // A folder cannot be replaced by a file: nothing happens.
    QVERIFY(!list.saveToFile(dir.path()));
    // A folder cannot be read as a list either. The load leaves the three strings in place instead
    // of clearing them first.
    loaded.loadFromFile(dir.path());
    QCOMPARE(loaded.count(), 3);
}

void tst_StringObjectList::loadStreamFromPositionAndMissingFile()
{
    QByteArray bytes = "skip\n" + stringToGbk(QStringLiteral("资料\nb"));
    // The NUL is appended as a single character because a string literal would end at it. It
    // separates "b" from "c" just as a line break would.
    bytes.append('\0').append("c\r\n");
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // "skip\n" is five bytes long, so loading starts right after it. Had loadFromStream() gone
    // back to the start, "skip" would appear as a first line.
    buffer.seek(5);
    GStringObjectList list;
    QCOMPARE(list.loadFromStream(&buffer), 3);
    QCOMPARE(strings(list), (QStringList {"资料", "b", "c"}));

    list.loadFromFile(QStringLiteral("/nonexistent/none.txt"));
    QCOMPARE(list.count(), 3);
}

// A save replaces the file whole or keeps it byte for byte, and says which: a full or read-only
// disk leaves the old bytes (and nothing beside them); with room again the new ones are whole.
void tst_StringObjectList::refusingDiskKeepsTheFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cause");
    QTest::newRow("full") << int(SmallFileSystem::Full) << int(YDKAtomicFile::Cause::NoSpace);
    QTest::newRow("read-only") << int(SmallFileSystem::ReadOnly) << int(YDKAtomicFile::Cause::NotWritable);
}

void tst_StringObjectList::refusingDiskKeepsTheFile()
{
    QFETCH(int, kind);
    QFETCH(int, cause);
    const QByteArray old = stringToGbk(QStringLiteral("UserName=张三\r\n"));
    // The disk starts with one file of known bytes. Mounting may not be permitted for the user who
    // runs the test, in which case the row is skipped, not failed.
    SmallFileSystem disk(SmallFileSystem::Kind(kind), {{QStringLiteral("list.txt"), old}});
    if (!disk.isMounted())
        QSKIP("a small file system needs mount rights");
    GStringObjectList list;
    // More than a block, so that a full disk refuses it whatever room the old file's block has.
    list.setText(QStringLiteral("工程名称=东湖小区\n") + QString(6000, QLatin1Char('x')));
    // Taken from text() before the save, so the final comparison covers the whole file, line
    // breaks and encoding included.
    const QByteArray saved = stringToGbk(list.text());

    // Clears what an earlier save may have left, so the cause checked below belongs to this one.
    YDKAtomicFile::clearLastFailure();
    QVERIFY(!list.saveToFile(disk.path(QStringLiteral("list.txt"))));
    // Compares the complete folder content, so a leftover temporary file would fail the test as
    // surely as a changed list.txt.
    QCOMPARE(disk.contents(), (QMap<QString, QByteArray> {{QStringLiteral("list.txt"), old}}));
    QCOMPARE(int(YDKAtomicFile::causeOf(YDKAtomicFile::lastFailure().errorNumber)), cause);

    // Only the obstacle of this row is removed. The same list is then saved again, which shows
    // that the refused save left it usable.
    QVERIFY(kind == SmallFileSystem::Full ? disk.makeRoom() : disk.makeWritable());
    QVERIFY(list.saveToFile(disk.path(QStringLiteral("list.txt"))));
    QCOMPARE(disk.contents(), (QMap<QString, QByteArray> {{QStringLiteral("list.txt"), saved}}));
}

void tst_StringObjectList::bulkOperationsBalanceHooks()
{
    CountingList list;
    list.setSorted(true);
    list.setDuplicates(GStringObjectList::DupError);
    list.setText(QStringLiteral("a\nb"));
    // The two counts are compared with each other, not with a fixed number: what matters is that
    // no changing() is left without its changed().
    QCOMPARE(list.changingCalls, list.changedCalls);

    GStringObjectList other;
    other.setText(QStringLiteral("c\na"));
    try {
        // "c" goes in before "a" is refused, so the call stops half way and what was already added
        // stays. The hooks must balance although the exception leaves addStrings() early.
        list.addStrings(other);
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("String list does not allow duplicates"));
    }
    QCOMPARE(strings(list), (QStringList {"a", "b", "c"}));
    QCOMPARE(list.changingCalls, list.changedCalls);

    list.setDuplicates(GStringObjectList::DupAccept);
    // The list is both source and target, so the strings to add must be settled before the first
    // insertion; otherwise the loop would meet its own additions. The result 6 is the new count,
    // not the 3 strings added.
    QCOMPARE(list.addStrings(list), 6);
    QCOMPARE(strings(list), (QStringList {"a", "a", "b", "b", "c", "c"}));
}

QTEST_GUILESS_MAIN(tst_StringObjectList)
#include "tst_stringobjectlist.moc"
