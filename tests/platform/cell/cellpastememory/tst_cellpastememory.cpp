// A paste that runs out of memory: refused with a box, never the end of the program. A process
// of its own: the limit on its address space then leaves the paste what the limit says, not what
// earlier work left free in the heap. The rows run from the least memory to the most.
#include "../PasteTarget.h"
#include "ResourceMeter.h"

#include <QClipboard>
#include <QtTest>

#include <sys/resource.h>

class tst_CellPasteMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CellControl::registerControl(); }
    void pasteOutOfMemoryIsRefused_data();
    void pasteOutOfMemoryIsRefused();
};

namespace {

// 100,000 rows of three cells.
QString rowsThatFit()
{
    QString clip;
    for (int r = 1; r <= 100000; ++r)
        clip += QStringLiteral("%1\t%1\t%1\r\n").arg(r);
    return clip;
}

// The process may take at most this much more address space while it lives; the limit before
// comes back with it.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroomMiB)
    {
        getrlimit(RLIMIT_AS, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = rlim_t(resourcemeter::statusKiB("VmSize:") + headroomMiB * 1024) * 1024;
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }
    bool set() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
};

} // namespace

void tst_CellPasteMemory::pasteOutOfMemoryIsRefused_data()
{
    QTest::addColumn<int>("headroomMiB"); // address space the paste may still take
    QTest::addColumn<bool>("refused"); // true: it must be refused; false: either way
    // The text is read, its 300,000 cells made, then written: memory runs out while they are
    // made, while they are written, or not at all.
    QTest::newRow("2 MiB, while the cells are made") << 2 << true;
    QTest::newRow("40 MiB, while they are written") << 40 << true;
    QTest::newRow("120 MiB") << 120 << false;
}

// Memory running out while a paste reads, makes or writes its cells: the paste is refused with a
// box, or lands whole; the program goes on, an earlier typed value and the undo history stay,
// and the same paste lands once there is memory again.
void tst_CellPasteMemory::pasteOutOfMemoryIsRefused()
{
    QFETCH(int, headroomMiB);
    QFETCH(bool, refused);
    if (resourcemeter::sanitized())
        QSKIP("a sanitizer reserves address space of its own");
    QStringList boxes;
    CellControl::setMessageRunner(
        [&boxes](const QString &title, const QString &text) { boxes << title + ": " + text; });
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    CellWorkbook book;
    book.sheets[0].resize(100005, 4);
    CellControl *cell = typedPasteTarget(w, book, {1, 1}, QStringLiteral("typed"));
    const CellWorkbook before = cell->workbook();
    const int undoDepth = cell->undoDepth();
    QGuiApplication::clipboard()->setText(rowsThatFit());
    cell->userClick(2, 3, 1);
    {
        AddressSpaceLimit limit(headroomMiB);
        QVERIFY(limit.set());
        cell->userPaste();
    }
    QTest::qWait(5);
    CellControl::setMessageRunner(nullptr);
    const QString lastRow = w.dynamicCall("GetCellString(int, int, int)", 4, 100002, 0).toString();
    if (refused || !boxes.isEmpty()) {
        QCOMPARE(boxes, QStringList {QStringLiteral("粘贴: 内存不足，没有粘贴。")});
        QVERIFY(cell->workbook() == before);
        QCOMPARE(cell->undoDepth(), undoDepth);
        cell->userPaste();
        QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 4, 100002, 0).toString(), QStringLiteral("100000"));
    } else {
        QCOMPARE(lastRow, QStringLiteral("100000"));
        QCOMPARE(cell->undoDepth(), undoDepth + 1);
    }
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 1, 1, 0).toString(), QStringLiteral("typed"));
}

QTEST_MAIN(tst_CellPasteMemory)
#include "tst_cellpastememory.moc"
