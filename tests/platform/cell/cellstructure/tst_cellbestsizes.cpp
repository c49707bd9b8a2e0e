// Best row heights and column widths: wrapped texts, blocks, the sheet measured, what is kept
// between asks, and the default measurer against the font metrics.
#include "CellControl.h"
#include "CellControlFixture.h"
#include "CellDocument.h"
#include "CellTextMeasurer.h"
#include "QAxWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

class tst_CellBestSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CellControl::registerControl(); }
    void bestSizes_data();
    void bestSizes();
    void bestSizesFollowMergeChanges();
    void longTextMeasuresLinesOnly();
    void rowBestHeightAskedAgainFollowsChanges();
    void rowBestHeightSumsNumbersAsTheMeasurerDoes();
    void printedValueTakesOneLine_data();
    void printedValueTakesOneLine();
    void defaultMeasurerMatchesFontMetrics();
    void defaultMeasurerFollowsChangedStrings();
};

namespace {

// Ten pixels per character; a line is the point size + 2 pixels high.
class FakeMeasurer : public CellTextMeasurer
{
public:
    int advance(const QString &, double, bool, bool, const QString &text) override { return 10 * text.size(); }
    int lineHeight(const QString &, double points, bool, bool) override { return int(points) + 2; }
};

} // namespace

void tst_CellBestSizes::bestSizes_data()
{
    QTest::addColumn<QString>("call"); // "row n" or "col n"
    QTest::addColumn<int>("expected");
    QTest::newRow("three lines of 12 pt") << "row 1" << 3 * 14 + 4;
    QTest::newRow("wrapped at the cell width in 20 pt") << "row 2" << 2 * 22 + 4;
    QTest::newRow("empty row: one default line") << "row 3" << 14 + 4;
    QTest::newRow("block within the row counts") << "row 4" << 4 * 14 + 4;
    // 144 px wide across both columns: 14 characters a line.
    QTest::newRow("block within the row wraps at its width") << "row 5" << 2 * 14 + 4;
    QTest::newRow("block over two rows is left out") << "row 6" << 14 + 4;
    // Rows 4 and 5 hold wider texts in blocks over two columns, which stay out.
    QTest::newRow("widest line of the column") << "col 1" << 50 + 4;
    QTest::newRow("block within the column counts") << "col 3" << 110 + 4;
}

void tst_CellBestSizes::bestSizes()
{
    QFETCH(QString, call);
    QFETCH(int, expected);
    FakeMeasurer fake;
    CellTextMeasurer::setCurrent(&fake);
    CellWorkbook book;
    book.sheets[0].resize(2, 2); // sheet 0 is current but not measured
    CellSheet s;
    s.resize(7, 3);
    s.cell(1, 1).text = QStringLiteral("abc");
    s.cell(2, 1).text = QStringLiteral("x\r\ny\rz");
    s.cell(1, 2).text = QStringLiteral("a\r\nabcde");
    s.cell(2, 2).text = QStringLiteral("abcdefghijkl"); // 72 px wide: 6 characters a line
    s.cell(2, 2).format.textStyle = 2;
    s.cell(2, 2).format.fontSize = 20;
    s.cell(1, 4).text = QStringLiteral("merged\r\n\r\n\r\ntext");
    s.merges.append({1, 4, 2, 4});
    s.cell(1, 5).text = QStringLiteral("abcdefghijklmnopqrst");
    s.cell(1, 5).format.textStyle = 2;
    s.merges.append({1, 5, 2, 5});
    s.cell(1, 6).text = QStringLiteral("a\r\nb\r\nc");
    s.merges.append({1, 6, 1, 7});
    s.cell(3, 6).text = QStringLiteral("elevenchars");
    s.merges.append({3, 6, 3, 7});
    book.sheets.append(s);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    // The most recent call naming a sheet chooses the sheet measured.
    w->dynamicCall("GetCellString(int, int, int)", 1, 1, 1);
    const int index = call.section(QLatin1Char(' '), 1).toInt();
    const int actual = call.startsWith(QLatin1String("row")) ? w->dynamicCall("GetRowBestHeight(int)", index).toInt()
                                                             : w->dynamicCall("GetColBestWidth(int)", index).toInt();
    // SetCurSheet resets the measured sheet to the current one.
    w->dynamicCall("SetCurSheet(int)", 0);
    const int onSheet0 = w->dynamicCall("GetColBestWidth(int)", 1).toInt();
    CellTextMeasurer::setCurrent(nullptr);
    QCOMPARE(actual, expected);
    QCOMPARE(onSheet0, 0);
}

// A long text in a narrow wrapped cell: the best height measures starts about as long as a line,
// a few for each line, never every shorter start of the whole rest (a 30,000-character cell then
// took minutes to open). Counted, and the lines are the greedy wrap's.
void tst_CellBestSizes::longTextMeasuresLinesOnly()
{
    class Counting : public FakeMeasurer
    {
    public:
        int advance(const QString &family, double points, bool bold, bool italic, const QString &text) override
        {
            ++calls;
            return FakeMeasurer::advance(family, points, bold, italic, text);
        }
        int calls = 0;
    } counting;
    CellTextMeasurer::setCurrent(&counting);
    const auto restore = qScopeGuard([] { CellTextMeasurer::setCurrent(nullptr); });
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(2, 2);
    // 72 px wide in 20 pt: 6 characters a line, as row 2 of bestSizes.
    s.cell(2, 2).text = QString(3000, QLatin1Char('x'));
    s.cell(2, 2).format.textStyle = 2;
    s.cell(2, 2).format.fontSize = 20;
    std::unique_ptr<QAxWidget> w(controlFor(book));
    w->dynamicCall("GetCellString(int, int, int)", 1, 1, 0);
    counting.calls = 0;
    QCOMPARE(w->dynamicCall("GetRowBestHeight(int)", 2).toInt(), 500 * 22 + 4);
    QVERIFY2(counting.calls <= 10 * 500, qPrintable(QString::number(counting.calls)));
}

// Best sizes keep which block holds each cell between calls. After every kind of change to the
// blocks or the sheets, each best size of every sheet is still the one a control given the
// same workbook afresh answers.
void tst_CellBestSizes::bestSizesFollowMergeChanges()
{
    FakeMeasurer fake;
    CellTextMeasurer::setCurrent(&fake);
    const auto restore = qScopeGuard([] { CellTextMeasurer::setCurrent(nullptr); });
    CellWorkbook book;
    book.sheets[0].resize(5, 4);
    CellSheet &s = book.sheets[0];
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 4; ++c)
            s.cell(c, r).text = QString(c + r, QLatin1Char('x')) + QStringLiteral("\r\n").repeated(c % 3);
    }
    s.merges.append({2, 2, 3, 2});
    CellSheet other = s;
    other.label = QStringLiteral("Sheet2");
    other.merges = {{1, 1, 1, 3}};
    book.sheets.append(other);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    QAxWidget &x = *w;
    auto sizes = [](QAxWidget &on) {
        QStringList all;
        for (int sheet = 0; sheet < on.dynamicCall("GetTotalSheets()").toInt(); ++sheet) {
            // Reading the size names the sheet measured.
            const int rows = on.dynamicCall("GetRows(int)", sheet).toInt() - 1;
            const int cols = on.dynamicCall("GetCols(int)", sheet).toInt() - 1;
            for (int r = 1; r <= rows; ++r)
                all << QString::number(on.dynamicCall("GetRowBestHeight(int)", r).toInt());
            for (int c = 1; c <= cols; ++c)
                all << QString::number(on.dynamicCall("GetColBestWidth(int)", c).toInt());
            all << QStringLiteral("|");
        }
        return all.join(QLatin1Char(' '));
    };
    CellWorkbook loaded = book;
    loaded.sheets[0].merges = {{1, 4, 4, 4}, {4, 1, 4, 3}};
    const QByteArray document = CellDocument::save(loaded);
    const QVector<QPair<const char *, std::function<void()>>> steps {
        {"merge a block over two columns", [&] { x.dynamicCall("MergeCells(int, int, int, int)", 1, 3, 2, 3); }},
        {"merge a block over two rows", [&] { x.dynamicCall("MergeCells(int, int, int, int)", 4, 4, 4, 5); }},
        {"merge over a block", [&] { x.dynamicCall("MergeCells(int, int, int, int)", 2, 2, 2, 4); }},
        {"unmerge", [&] { x.dynamicCall("UnMergeCells(int, int, int, int)", 2, 3, 2, 3); }},
        {"insert rows", [&] { x.dynamicCall("InsertRow2(int, int, int, int)", 2, 2, 0, 2); }},
        {"delete rows", [&] { x.dynamicCall("DeleteRow(int, int, int)", 1, 2, 0); }},
        {"insert columns", [&] { x.dynamicCall("InsertCol2(int, int, int, int)", 3, 1, 0, 0); }},
        {"delete columns", [&] { x.dynamicCall("DeleteCol(int, int, int)", 2, 1, 0); }},
        {"undo", [&] { x.dynamicCall("Undo()"); }},
        {"undo again", [&] { x.dynamicCall("Undo()"); }},
        {"redo", [&] { x.dynamicCall("Redo()"); }},
        {"copy a sheet over another", [&] { x.dynamicCall("CopySheet(int, int)", 0, 1); }},
        {"insert a sheet before", [&] { x.dynamicCall("InsertSheet(int, int)", 0, 1); }},
        {"delete the sheet before", [&] { x.dynamicCall("DeleteSheet(int, int)", 0, 1); }},
        {"load", [&] { x.dynamicCall("ReadFromBuffer(QVariant)", document); }},
    };
    x.dynamicCall("EnableUndo(int)", 1);
    QString before = sizes(x);
    QStringList unchanged;
    for (const auto &step : steps) {
        QCoreApplication::processEvents(); // one undo step each
        step.second();
        const QString after = sizes(x);
        std::unique_ptr<QAxWidget> fresh(controlFor(cellOf(w.get())->workbook()));
        QVERIFY2(after == sizes(*fresh), step.first);
        if (after == before)
            unchanged << QLatin1String(step.first);
        before = after;
    }
    QCOMPARE(unchanged.join(", "), QString());
}

// The default measurer sums cached character advances for numbers; whatever the route, its
// answers are the font metrics' own, for new texts and for texts it has measured before.
// Asked again for one row, as fitting a font does, the default measurer's best height keeps
// what it found for each cell and which columns it measured; after each change to the row's
// cells, widths or blocks it is still what a control given the same workbook afresh answers.
void tst_CellBestSizes::rowBestHeightAskedAgainFollowsChanges()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(3, 4);
    for (int c = 1; c <= 4; ++c) {
        s.cell(c, 2).text = c == 2 ? QStringLiteral("钢筋安装检验批质量验收记录").repeated(3) : QStringLiteral("合格");
        s.cell(c, 2).format.textStyle = 2;
    }
    std::unique_ptr<QAxWidget> w(controlFor(book));
    QAxWidget &x = *w;
    auto askTwice = [](QAxWidget &on) {
        on.dynamicCall("GetRowHeight(int, int, int)", 1, 2, 0); // names the sheet measured
        const int first = on.dynamicCall("GetRowBestHeight(int)", 2).toInt();
        const int second = on.dynamicCall("GetRowBestHeight(int)", 2).toInt();
        return first == second ? first : -1;
    };
    auto fresh = [&] {
        std::unique_ptr<QAxWidget> other(controlFor(cellOf(w.get())->workbook()));
        other->dynamicCall("GetRowHeight(int, int, int)", 1, 2, 0);
        return other->dynamicCall("GetRowBestHeight(int)", 2).toInt();
    };
    const QVector<QPair<const char *, std::function<void()>>> steps {
        {"narrow a column", [&] { x.dynamicCall("SetColWidth(int, int, int, int)", 1, 30, 2, 0); }},
        {"merge two cells of the row", [&] { x.dynamicCall("MergeCells(int, int, int, int)", 2, 2, 3, 2); }},
        {"larger font", [&] { x.dynamicCall("SetCellFontSize(int, int, int, double)", 2, 2, 0, 20.0); }},
        {"unmerge", [&] { x.dynamicCall("UnMergeCells(int, int, int, int)", 2, 2, 3, 2); }},
        {"longer text",
            [&] { x.dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QString(400, QLatin1Char('w'))); }},
        {"widen a column", [&] { x.dynamicCall("SetColWidth(int, int, int, int)", 1, 400, 2, 0); }},
    };
    int before = askTwice(x);
    QCOMPARE(before, fresh());
    for (const auto &step : steps) {
        step.second();
        const int after = askTwice(x);
        QVERIFY2(after == fresh(), step.first);
        QVERIFY2(after != before, step.first);
        before = after;
    }
}

// The row's best height sums the numbers of wrapped cells itself, from the default measurer's
// number advances; whether they fit or wrap, its answers are those of the measurer's own
// advances, as a measurer without number advances gives them.
void tst_CellBestSizes::rowBestHeightSumsNumbersAsTheMeasurerDoes()
{
    class Forwarding : public CellTextMeasurer
    {
    public:
        explicit Forwarding(CellTextMeasurer &to)
            : m_to(to)
        {
        }
        int advance(const QString &family, double points, bool bold, bool italic, const QString &text) override
        {
            return m_to.advance(family, points, bold, italic, text);
        }
        int lineHeight(const QString &family, double points, bool bold, bool italic) override
        {
            return m_to.lineHeight(family, points, bold, italic);
        }

    private:
        CellTextMeasurer &m_to;
    };
    QVERIFY(CellTextMeasurer::currentIsDefault());
    Forwarding forwarding(CellTextMeasurer::current());
    const auto restore = qScopeGuard([] { CellTextMeasurer::setCurrent(nullptr); });
    const QStringList texts {QStringLiteral("0"), QStringLiteral("12.5"), QStringLiteral("-0.75"),
        QStringLiteral("+98765.4321"), QStringLiteral("1111"), QStringLiteral("123456789012345678"),
        QStringLiteral("7.0-3.5"), QStringLiteral("1e+10"), QStringLiteral("12 mm")};
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(texts.size(), 1);
    for (int r = 1; r <= texts.size(); ++r) {
        s.cell(1, r).text = texts.at(r - 1);
        s.cell(1, r).format.textStyle = 2;
        s.cell(1, r).format.fontStyle = r % 2 ? 0 : 2;
    }
    std::unique_ptr<QAxWidget> w(controlFor(book));
    auto best = [&w](int row) {
        w->dynamicCall("GetRowHeight(int, int, int)", 1, row, 0); // names the sheet measured
        return w->dynamicCall("GetRowBestHeight(int)", row).toInt();
    };
    int fitting = 0, wrapped = 0;
    // Every width to a little under half a pixel, so each text's last width that wraps and
    // first that fits are both asked.
    for (int width = 0; width <= 250; ++width) {
        w->dynamicCall("SetColWidth(int, int, int, int)", 1, width, 1, 0);
        for (int r = 1; r <= texts.size(); ++r) {
            CellTextMeasurer::setCurrent(nullptr);
            const int summed = best(r);
            CellTextMeasurer::setCurrent(&forwarding);
            const int measured = best(r);
            QVERIFY2(summed == measured, qPrintable(QStringLiteral("%1 at width %2").arg(texts.at(r - 1)).arg(width)));
            const int oneLine
                = forwarding.lineHeight(book.fonts.value(book.defaultFont), book.defaultFontSize, r % 2 == 0, false)
                + 4;
            (summed == oneLine ? fitting : wrapped)++;
        }
    }
    // Both roads were taken: numbers that fit their column and numbers that wrap.
    QVERIFY(fitting > 0 && wrapped > 0);
}

void tst_CellBestSizes::printedValueTakesOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("printedLines");
    QTest::newRow("digits only") << "123456789012345678" << 1;
    // Not digits only: measured as a text, then held to one line as paper prints it.
    QTest::newRow("a code of the standards") << "GB50204-2015" << 1;
    QTest::newRow("a date") << "2026-12-14" << 1;
    QTest::newRow("words wrap") << "abcd efgh ijkl" << 3;
    QTest::newRow("a sentence wraps") << QStringLiteral("钢筋间距检验合格") << 2;
    // Wider than the cell even at the least size, the code cuts the sentence at the cell's edge
    // however high its row.
    QTest::newRow("a sentence around a code too wide for the cell")
        << QStringLiteral("按GB 502045020450204502045020450204检验") << 1;
}

// Paper never breaks a number, a date or a code: shrunk on its line or printed as "###", it
// asks no more row height than one line, in a wrapped cell too narrow for it; nor does a text
// paper cuts at the cell's edge. Words and sentences wrap.
void tst_CellBestSizes::printedValueTakesOneLine()
{
    QFETCH(QString, text);
    QFETCH(int, printedLines);
    FakeMeasurer fake;
    CellTextMeasurer::setCurrent(&fake);
    const auto restore = qScopeGuard([] { CellTextMeasurer::setCurrent(nullptr); });
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(1, 1);
    s.colWidths[1] = 150; // 57 px: five characters a line
    s.cell(1, 1).text = text;
    s.cell(1, 1).format.textStyle = 2;
    s.cell(1, 1).format.fontSize = 12;
    std::unique_ptr<QAxWidget> w(controlFor(book));
    w->dynamicCall("SetCurSheet(int)", 0);
    const int line = 12 + 2;
    // On screen the cell wraps it.
    QVERIFY(w->dynamicCall("GetRowBestHeight(int)", 1).toInt() > line + 4);
    QCOMPARE(cellOf(w.get())->printedBestHeight(1), printedLines * line + 4);
}

void tst_CellBestSizes::defaultMeasurerMatchesFontMetrics()
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QStringList texts {QStringLiteral("0"), QStringLiteral("12.5"), QStringLiteral("-0.75"),
        QStringLiteral("+98765.4321"), QStringLiteral("1111"), QStringLiteral("-"), QStringLiteral("7.0-3.5"),
        QStringLiteral("1e+10"), QStringLiteral("12 mm"), QStringLiteral("检验批 3")};
    CellTextMeasurer &m = CellTextMeasurer::current();
    QVERIFY(CellTextMeasurer::currentIsDefault());
    int summingFonts = 0;
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
             QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("宋体")}) {
        for (double points = 6; points <= 10.5; points += 0.5) {
            for (const bool bold : {false, true}) {
                QFont font(family);
                font.setPointSizeF(points);
                font.setBold(bold);
                const QFontMetricsF metrics(font, &device);
                for (int round = 0; round < 2; ++round) {
                    for (const QString &text : texts) {
                        QCOMPARE(m.advance(family, points, bold, false, text),
                            int(std::ceil(metrics.horizontalAdvance(text))));
                    }
                }
                // Where the font's numbers are summed, callers sum them to the same advances.
                const CellNumberAdvances *numbers = m.numberAdvances(family, points, bold, false);
                summingFonts += numbers != nullptr;
                for (const QString &text : numbers ? texts : QStringList()) {
                    const bool number = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
                        return CellNumberAdvances::indexOf(ch) >= 0;
                    });
                    qreal sum = -1;
                    QCOMPARE(numbers->sum(text, sum), number);
                    if (number)
                        QCOMPARE(int(std::ceil(sum)), int(std::ceil(metrics.horizontalAdvance(text))));
                }
            }
        }
    }
    QVERIFY(summingFonts > 0);
}

// The default measurer knows strings it measured lately by their data; a string changed in
// place afterwards, text or family, is measured as what it holds now.
void tst_CellBestSizes::defaultMeasurerFollowsChangedStrings()
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    auto expected = [&device](const QString &family, const QString &text) {
        QFont font(family);
        font.setPointSizeF(9);
        return int(std::ceil(QFontMetricsF(font, &device).horizontalAdvance(text)));
    };
    CellTextMeasurer &m = CellTextMeasurer::current();
    // Room to change in place: a measurer keeping only their addresses would be fooled.
    QString family = QStringLiteral("DejaVu Sans");
    family.reserve(32);
    QString text = QStringLiteral("1111");
    text.reserve(32);
    QCOMPARE(m.advance(family, 9, false, false, text), expected(family, text));
    text[0] = QLatin1Char('W');
    text.append(QLatin1Char('W'));
    QCOMPARE(m.advance(family, 9, false, false, text), expected(family, text));
    family.replace(QStringLiteral("Sans"), QStringLiteral("Serif"));
    QCOMPARE(m.advance(family, 9, false, false, text), expected(family, text));
    QVERIFY(expected(QStringLiteral("DejaVu Sans"), text) != expected(family, text));
}

QTEST_MAIN(tst_CellBestSizes)
#include "tst_cellbestsizes.moc"
