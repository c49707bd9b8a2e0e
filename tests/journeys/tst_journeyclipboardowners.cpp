// Ctrl+V while another program owns the clipboard and sends too much, too slowly, nothing or no
// text: a program of the tests' own (ydkclipboardowner) owns it and tells how much of its text
// was taken. The judgements hold on a busy machine: bytes taken and memory grown, and a wall
// bound far above the reader's deadline.
#include "tst_journeyclipboard.h"

namespace {

// The owner program, started and owning the clipboard; it ends with this object. "xclip" and a
// text's arguments (see xclipText()) start xclip in its stead, as a person copies with it: it
// announces a large text without its size and sends it in parts of its own size.
class ClipboardOwner
{
public:
    explicit ClipboardOwner(const QStringList &arguments)
    {
        if (arguments.value(0) == QLatin1String("xclip")) {
            startXclip(xclipText(arguments.mid(1)));
            return;
        }
        m_process.start(QStringLiteral(CLIPBOARD_OWNER), arguments);
        m_owning = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "owning";
        // The program lets go of its own copy once X tells it another program took the clipboard.
        m_owning = m_owning && QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 10000);
    }

    // "cell <characters>": one cell of 'y'; "cells <columns> <text of each cell>...": rows of
    // cells as a spreadsheet copies them.
    static QByteArray xclipText(const QStringList &arguments)
    {
        if (arguments.value(0) == QLatin1String("cell"))
            return QByteArray(arguments.value(1).toInt(), 'y');
        const int columns = arguments.value(1).toInt();
        QByteArray text;
        for (int i = 2; i < arguments.size(); ++i) {
            text += arguments.at(i).toUtf8();
            text += (i - 1) % columns == 0 ? QByteArray("\r\n") : QByteArray("\t");
        }
        return text;
    }
    ~ClipboardOwner()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool owning() const { return m_owning; }

    // The bytes of its text the reader took so far.
    qint64 taken()
    {
        m_process.waitForReadyRead(50);
        m_said += m_process.readAllStandardOutput();
        qint64 most = 0;
        for (const QByteArray &line : m_said.split('\n')) {
            if (line.startsWith("taken "))
                most = std::max(most, line.mid(6).toLongLong());
        }
        return most;
    }

private:
    // xclip in the foreground (-quiet), so it ends with this object; it owns the clipboard once
    // the program's own copy is taken from it.
    void startXclip(const QByteArray &text)
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("ours"));
        if (!QTest::qWaitFor([&] { return clipboard->ownsClipboard(); }, 10000))
            return;
        m_process.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-i"});
        if (!m_process.waitForStarted())
            return;
        m_process.write(text);
        while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(10000)) { }
        m_process.closeWriteChannel();
        m_owning = QTest::qWaitFor([&] { return !clipboard->ownsClipboard(); }, 30000);
    }

    QProcess m_process;
    QByteArray m_said;
    bool m_owning = false;
};

// When a widget first painted after a repaint was asked for, by one clock.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
    {
        widget->installEventFilter(this);
        m_clock.start();
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && askedAt >= 0 && paintedAt < 0)
            paintedAt = m_clock.elapsed();
        return false;
    }
    qint64 now() const { return m_clock.elapsed(); }

    qint64 askedAt = -1;
    qint64 paintedAt = -1;

private:
    QElapsedTimer m_clock;
};

constexpr qint64 kPart = 64 * 1024;
constexpr qint64 kFullPart = 256 * 1024;

} // namespace

void tst_JourneyClipboard::hostileOwnerLeavesTheTypedValue_data()
{
    QTest::addColumn<QStringList>("owner"); // the owner program's arguments
    QTest::addColumn<QStringList>("refusals"); // the box's text, one of these; none: no box
    QTest::addColumn<qint64>("mostTaken"); // bytes of the owner's text the reader may take
    QTest::addColumn<int>("mostMiB"); // memory the program may grow by while it pastes

    const QString gib = QString::number(1024LL * 1024 * 1024);
    const QString longText
        = QStringLiteral("要粘贴的内容超过 16777216 个字符，一次最多粘贴 16777216 个字符，没有粘贴。");
    const QString silent = QStringLiteral("复制这些内容的程序没有及时送来内容，没有粘贴。");
    const QString longCell
        = QStringLiteral("要粘贴的内容中有超过 32767 个字符的单元格，一个单元格最多 32767 个字符，没有粘贴。");
    const QString part = QString::number(kPart);
    // Its size said at the start: nothing of it is read.
    QTest::newRow("1 GiB in parts at full speed, its size announced")
        << QStringList {"incr", gib, "rows", QString::number(kFullPart), "0", gib} << QStringList {longText}
        << qint64(0) << 20;
    // No size said: read up to the paste's bound (16 Mi characters, one byte each), then no more;
    // on a machine too busy to take that much in 2 s, up to the deadline.
    QTest::newRow("1 GiB in parts at full speed, no size announced")
        << QStringList {"incr", gib, "rows", QString::number(kFullPart), "0", "0"} << QStringList {longText, silent}
        << qint64(16 * 1024 * 1024 + 2 * kFullPart) << 100;
    // Twenty parts, one every 1.5 s: the read's deadline takes the first two at most.
    QTest::newRow("64 KiB parts every 1.5 s")
        << QStringList {"incr", QString::number(20 * kPart), "rows", part, "1500", QString::number(20 * kPart)}
        << QStringList {silent} << 2 * kPart << 20;
    QTest::newRow("answers TARGETS, never sends the text")
        << QStringList {"silent"} << QStringList {silent} << qint64(0) << 20;
    // Three short rows of cells, under a type that is no text: nothing to paste.
    QTest::newRow("a reply of type INTEGER") << QStringList {"integer"} << QStringList() << qint64(0) << 20;
    // Read to a little past the cell's bound: the part that crosses it, no other.
    QTest::newRow("one cell of 50 MB") << QStringList {"incr", "50000000", "cell", part, "0", "50000000"}
                                       << QStringList {longCell} << 32767 + kPart << 20;
    // xclip announces a text larger than its part (about 1 MiB) with an empty INCR property: no
    // size at all, only the parts tell. Read up to the first part, then refused.
    QTest::newRow("xclip, one cell of 2,000,000 characters")
        << QStringList {"xclip", "cell", "2000000"} << QStringList {longCell} << qint64(0) << 20;
    QTest::newRow("xclip, one cell of 50,000,000 characters")
        << QStringList {"xclip", "cell", "50000000"} << QStringList {longCell} << qint64(0) << 20;
}

// A value typed and not yet saved, then Ctrl+V in another cell while the hostile owner holds the
// clipboard: the keyboard is back by the reader's 2 s deadline with a box that says why nothing
// was pasted (or none for a clipboard without text), the window repaints while the reader waits,
// the program reads no more than the bounds need and grows with what arrived, never with what was
// announced; the typed value and every other cell stay.
void tst_JourneyClipboard::hostileOwnerLeavesTheTypedValue()
{
    QFETCH(QStringList, owner);
    QFETCH(QStringList, refusals);
    QFETCH(qint64, mostTaken);
    QFETCH(int, mostMiB);
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const QPoint typed(9, 16);
    const QString value = QStringLiteral("198");
    QCOMPARE(typeKeysIntoCell(lot, typed, value), value);
    const CellTexts before = shownCells(lot);

    ClipboardOwner clipboard(owner);
    QVERIFY2(clipboard.owning(), "the owner program does not own the clipboard");
    QVERIFY(clickCell(lot, {7, 15}));
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    PaintWatch paints(view);
    QTimer ask;
    ask.setSingleShot(true);
    QObject::connect(&ask, &QTimer::timeout, view, [&] {
        paints.askedAt = paints.now();
        view->update();
    });
    ExpectedBoxes boxes({QStringLiteral("没有粘贴")});
    QElapsedTimer wall;
    wall.start();
    // The repaint is asked at the first turn of the event loop after the key: inside the read.
    const resourcemeter::Measure pasted = resourcemeter::measure([&ask] {
        ask.start(0);
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    });
    const qint64 back = wall.elapsed();
    const qint64 returnedAt = paints.now();
    qInfo("keyboard back after %lld ms, %lld bytes taken, %lld MiB grown, %.0f ms of processor time", back,
        clipboard.taken(), pasted.peakMiB, pasted.elapsedMs);
    // The reader's deadline is 2 s; five times that on a busy machine. Without it a silent owner
    // holds the keyboard for good, and the slow one for 30 s.
    QVERIFY2(back < 10000, qPrintable(QString::number(back)));
    QVERIFY2(clipboard.taken() <= mostTaken, qPrintable(QString::number(clipboard.taken())));
    if (pasted.peakMiB >= 0)
        QVERIFY2(pasted.peakMiB < mostMiB, qPrintable(QString::number(pasted.peakMiB)));
    // A read that waits lets the window repaint: asked inside it, painted before the keyboard is back.
    if (back > 1000)
        QVERIFY2(paints.askedAt >= 0 && paints.paintedAt >= 0 && paints.paintedAt < returnedAt, "no repaint");
    if (refusals.isEmpty()) {
        // The paste is over: a box it asked for is shown from what it left pending, or never.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.answered, QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered.size(), 1, 10000);
        const QString box = boxes.answered.first();
        QVERIFY2(std::any_of(refusals.cbegin(), refusals.cend(), [&](const QString &r) { return box.contains(r); }),
            qPrintable(box));
    }
    QCOMPARE(text(lot, typed.x(), typed.y()), value);
    QVERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
}

// A text that fits, sent in parts that cut its characters apart, or in one property larger than
// the pieces it is read in: every cell lands whole, as another program copied it.
void tst_JourneyClipboard::textInPartsLandsWhole_data()
{
    QTest::addColumn<QStringList>("owner");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells"); // row by row
    QStringList rows;
    for (int r = 0; r < 5; ++r)
        rows << QStringLiteral("钢筋") << QStringLiteral("混凝土");
    // Five rows of "钢筋\t混凝土\r\n", 18 bytes each.
    QTest::newRow("five rows in parts of 16 bytes") << QStringList {"incr", "90", "han", "16", "0", "90"} << 2 << rows;
    // 1,500,000 bytes from xclip: announced by an empty INCR property, sent in its own parts of
    // about 1 MiB, larger than the pieces they are read in. NUL characters, dropped from the
    // cells, make the bulk: a table holding long cells opens slowly.
    QStringList cells;
    QStringList sent {"xclip", "cells", "1"};
    for (int i = 0; i < 3; ++i) {
        cells << QStringLiteral("钢筋%1").arg(i);
        sent << cells.last() + QString(500000, QChar(0));
    }
    QTest::newRow("xclip, 3 rows in parts") << sent << 1 << cells;
    // 90,000 bytes: read in pieces of 64 KiB, the second starting inside a character.
    QTest::newRow("a cell of 30,000 characters in one property")
        << QStringList {"text", "90000", "hancell"} << 1 << QStringList {QString(30000, QChar(0x94A2))};
}

void tst_JourneyClipboard::textInPartsLandsWhole()
{
    QFETCH(QStringList, owner);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    QAxWidget *catalog = openTable(m_world.window(), kCatalogTemplate);
    QVERIFY(catalog);
    const int rows = cells.size() / columns;
    const QPoint target = emptyBlock(catalog, columns, rows);
    QVERIFY2(target.x() >= 0, "the catalog has no empty block of that size");
    ClipboardOwner clipboard(owner);
    QVERIFY2(clipboard.owning(), "the owner program does not own the clipboard");
    QVERIFY(clickCell(catalog, target));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(blockTexts(catalog, target, columns, rows), cells);
    QVERIFY(closeCurrentTab(m_world.window()));
}
