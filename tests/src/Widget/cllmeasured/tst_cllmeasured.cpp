// Random measured values over a real spreadsheet control: the drawn values' range and digits
// over many seeded draws, failing values by pass rate with their marks, group fills, and the
// fitting of the filled cells with a deterministic text measurer.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellTextMeasurer.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "YDKCllWidget.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using RandomCell = YDKCllConfig::CellInfo;
using Interval = YDKCllWidget::MeasuredInterval;

// The cast is unchecked, so it holds only for a QAxWidget built with CellControl::ClassId, as
// Table builds it. It gives the tests the control's own workbook beside the dynamicCall interface
// the controller's users see.
CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

QByteArray config(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + body + QStringLiteral("</config>"))
        .toUtf8();
}

// A control with two sheets of 8 rows and 12 columns and a controller over the configuration.
struct Table
{
    // The controller gets a raw pointer to the control. Members are destroyed in reverse order of
    // declaration, so keeping the control first means the controller goes before the control it
    // points to.
    std::unique_ptr<QAxWidget> control;
    std::unique_ptr<YDKCllWidget> controller;

    // The default argument is a configuration without records, for tests that build their
    // MeasuredRecord by hand. The workbook is set before the controller is built, so the
    // controller starts over a control that already has both sheets at their size.
    explicit Table(const QByteArray &configBytes = config(QString()))
    {
        control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
        CellWorkbook book;
        book.sheets[0].resize(8, 12);
        CellSheet second;
        second.resize(8, 12);
        book.sheets.append(second);
        cellOf(control.get())->setWorkbook(book);
        controller = std::make_unique<YDKCllWidget>(
            nullptr, QStringLiteral("t"), control.get(), configBytes, QStringLiteral("表"));
    }
    const CellWorkbook &book() const { return cellOf(control.get())->workbook(); }
    const Cell &cell(int c, int r, int s = 0) const { return book().sheets[s].cell(c, r); }
    QString text(int c, int r, int s = 0) const
    {
        return control->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
    }
    void setText(int c, int r, const QString &text, int s = 0) const
    {
        control->dynamicCall("SetCellString(int, int, int, QString)", c, r, s, text);
    }
    // The record is returned by value and read from the controller's configuration at each call,
    // so a test can hand it to a fill without holding a reference into the configuration.
    YDKCllWidget::MeasuredRecord record(int i = 0) const { return controller->getCllConfig()->measuredAt(i); }
};

// Every text at the digits from first to last (in steps of the last digit; tens for -1).
QStringList texts(double first, double last, int digits)
{
    QStringList all;
    // Digits 1, 2 and 3 scale by 10, 100 and 1000. Both 0 and -1 keep whole numbers, and -1
    // differs only in its step of 10.
    const int scale = digits == 1 ? 10 : digits == 2 ? 100 : digits == 3 ? 1000 : 1;
    const int step = digits == -1 ? 10 : 1;
    // Counting in whole steps keeps rounding errors from adding up. texts(-0.04, 0.04, 2) runs v
    // from -4 to 4 and gives nine texts, the middle one "0.00" without a minus sign because v is
    // an integer zero. texts(-30, -10, -1) gives "-30", "-20" and "-10".
    for (qint64 v = qRound64(first * scale); v <= qRound64(last * scale); v += step)
        all << QString::number(double(v) / scale, 'f', qMax(0, digits));
    return all;
}

bool inside(float v, const Interval &i)
{
    return (i.lowInclusive ? i.low <= v : i.low < v) && (i.highInclusive ? v <= i.high : v < i.high);
}

QRegularExpression digitsPattern(int digits)
{
    // Tens (-1) and whole numbers share one pattern. That a tens value ends in 0 is checked apart,
    // in passRate.
    if (digits <= 0)
        return QRegularExpression(QStringLiteral("^-?\\d+$"));
    return QRegularExpression(QStringLiteral("^-?\\d+\\.\\d{%1}$").arg(digits));
}

// One measured row record: the item's tolerance cell at (2, 2), random cells (3..2+n, 2), listed
// once or more, and one random cell on row 3 that no item covers.
QByteArray rowRecord(const QString &tolerance, int digits, int passRate, int cells, int listed = 1)
{
    // In the configuration y is the column and x the row, the reverse of the usual reading. With
    // three cells the list covers (3, 2), (4, 2) and (5, 2). With listed at 2 the whole run is
    // repeated, so the same cells appear twice.
    QString randoms;
    for (int n = 0; n < listed; ++n) {
        for (int c = 3; c < 3 + cells; ++c)
            randoms += QStringLiteral("<random y=\"%1\" x=\"2\"/>").arg(c);
    }
    // The arg() calls run one after the other, so a tolerance must not hold a percent sign
    // followed by a digit: a later call would take it for a placeholder. The escaping keeps the
    // tolerance valid inside the attribute.
    return config(QStringLiteral("<measured><item><formula y=\"2\" x=\"2\" data=\"%1\" digits=\"%2\" passrate=\"%3\"/>"
                                 "%4<random y=\"3\" x=\"3\"/></item></measured>")
                      .arg(tolerance.toHtmlEscaped())
                      .arg(digits)
                      .arg(passRate)
                      .arg(randoms));
}

// A character is 1 px wide per point of its size; the control adds a 4 px margin.
class FakeMeasurer : public CellTextMeasurer
{
public:
    // The product is cut to whole pixels: five characters at 7.5 give int(37.5) = 37, and 41 with
    // the margin, too wide for a 40 px column. At 7 they give 35, and 39 with the margin, which
    // fits. The expected sizes in fitting_data rest on this arithmetic.
    int advance(const QString &, double points, bool, bool, const QString &text) override
    {
        return int(points * text.size());
    }
    int lineHeight(const QString &, double points, bool, bool) override { return int(points) + 2; }
};

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name, which QtTest runs
// once per row. A Table is built inside the test body, so no cell, mark or seed passes from one
// row to the next.
class tst_CllMeasured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnValues_data();
    void drawnValues();
    void interval_data();
    void interval();
    void passRate_data();
    void passRate();
    void refillClearsMarks();
    void missingMarkLeavesValuesUnmarked();
    void itemsThatCannotBeFilled_data();
    void itemsThatCannotBeFilled();
    void groupFill_data();
    void groupFill();
    void fitting_data();
    void fitting();
    void pageFitting_data();
    void pageFitting();
};

void tst_CllMeasured::initTestCase()
{
    // Must come before the first Table, whose QAxWidget asks for the control by its ClassId.
    CellControl::registerControl();
    // The mark the build lays beside the test, as beside the program.
    QVERIFY(QFile::exists(platform::programFolder() + QStringLiteral("/Icons/markTriangle.gif")));
}

void tst_CllMeasured::drawnValues_data()
{
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    QTest::addColumn<bool>("lowInclusive");
    QTest::addColumn<bool>("highInclusive");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QStringList>("expected"); // every text that may be drawn, each drawn at least once

    QTest::newRow("[0,10] whole") << 0.f << 10.f << true << true << 0 << texts(0, 10, 0);
    QTest::newRow("(0,10)") << 0.f << 10.f << false << false << 0 << texts(1, 9, 0);
    QTest::newRow("[0,10)") << 0.f << 10.f << true << false << 0 << texts(0, 9, 0);
    QTest::newRow("(0,10]") << 0.f << 10.f << false << true << 0 << texts(1, 10, 0);
    QTest::newRow("[-5,5] one decimal") << -5.f << 5.f << true << true << 1 << texts(-5, 5, 1);
    QTest::newRow("[1.5,2.5] one decimal") << 1.5f << 2.5f << true << true << 1 << texts(1.5, 2.5, 1);
    // Both bounds are whole steps at two decimals but excluded, so the nine texts from "-0.04" to
    // "0.04" remain. Zero has to come out as "0.00"; a "-0.00" would be an extra text and fail the
    // comparison.
    QTest::newRow("(-0.05,0.05) two decimals") << -0.05f << 0.05f << false << false << 2 << texts(-0.04, 0.04, 2);
    QTest::newRow("[0,1] three decimals") << 0.f << 1.f << true << true << 3 << texts(0, 1, 3);
    QTest::newRow("tens [0,100]") << 0.f << 100.f << true << true << -1 << texts(0, 100, -1);
    QTest::newRow("tens (0,100)") << 0.f << 100.f << false << false << -1 << texts(10, 90, -1);
    QTest::newRow("tens [-30,-10]") << -30.f << -10.f << true << true << -1 << texts(-30, -10, -1);
    // A range across zero at tens has five values: -20, -10, 0, 10 and 20. Zero must be drawn as
    // "0", like the others without decimals.
    QTest::newRow("tens [-20,20]") << -20.f << 20.f << true << true << -1 << texts(-20, 20, -1);
    // Rounding to the nearest ten would leave [13,27]: the one ten inside it is kept.
    QTest::newRow("tens [13,27]") << 13.f << 27.f << true << true << -1 << QStringList {"20"};
    // Bounds that are not whole at the digits round inwards, never towards zero.
    QTest::newRow("[0.5,3] whole") << 0.5f << 3.f << true << true << 0 << texts(1, 3, 0);
    QTest::newRow("[-3,-0.5] whole") << -3.f << -0.5f << true << true << 0 << texts(-3, -1, 0);
    QTest::newRow("[0,0.5) whole") << 0.f << 0.5f << true << false << 0 << QStringList {"0"};
    // 0.7 in single precision is 0.69999999: still a whole step at one decimal.
    QTest::newRow("[0,0.7] one decimal") << 0.f << 0.7f << true << true << 1 << texts(0, 0.7, 1);
    // The open low bound has to drop 0.7 although the float lies just below it. Taken literally,
    // 0.7 would be greater than 0.69999999 and would count as inside, so the first text expected
    // is "0.8".
    QTest::newRow("(0.7,1.1] one decimal") << 0.7f << 1.1f << false << true << 1 << texts(0.8, 1.1, 1);
    // Nothing to draw: an empty text, without a remainder by zero.
    QTest::newRow("(5,5)") << 5.f << 5.f << false << false << 0 << QStringList {""};
    QTest::newRow("(0,1) whole") << 0.f << 1.f << false << false << 0 << QStringList {""};
    QTest::newRow("(0,0.5) whole") << 0.f << 0.5f << false << false << 0 << QStringList {""};
    QTest::newRow("low above high") << 10.f << 0.f << true << true << 1 << QStringList {""};
    // No multiple of ten lies between 1 and 9. The result is the empty text, not a value rounded
    // to 0 or 10 outside the range.
    QTest::newRow("tens [1,9]") << 1.f << 9.f << true << true << -1 << QStringList {""};
    QTest::newRow("[5,5] whole") << 5.f << 5.f << true << true << 0 << QStringList {"5"};
}

void tst_CllMeasured::drawnValues()
{
    QFETCH(float, low);
    QFETCH(float, high);
    QFETCH(bool, lowInclusive);
    QFETCH(bool, highInclusive);
    QFETCH(int, digits);
    QFETCH(QStringList, expected);
    Table t;
    // A fixed seed makes the run repeatable, so a text missing from the set points to the drawing
    // and not to chance.
    t.controller->setRandomSeed(20260);
    QSet<QString> drawn;
    // The set has to be complete, not just free of strays. The widest row has 1001 texts, so 20000
    // draws give each about 20 chances if they are spread evenly, and a text left out by luck is
    // very unlikely.
    for (int i = 0; i < 20000; ++i)
        drawn << t.controller->getRandomValue(low, high, lowInclusive, highInclusive, digits);
    QStringList sorted = drawn.values();
    // QSet has no defined order, so both lists are sorted as strings. The order is not numeric,
    // which does not matter as long as both sides use the same one.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(sorted, expected);
}

void tst_CllMeasured::interval_data()
{
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    QTest::addColumn<bool>("lowInclusive");
    QTest::addColumn<bool>("highInclusive");

    // h = 200 and w = 5 are the record's variables.
    QTest::newRow("percent of a variable") << "[-{h}*1%,{h}*1%]" << true << -2.f << 2.f << true << true;
    // 1‰ of 200 is 0.2, so the variable, the per mille sign and the open low end are all covered
    // by one row.
    QTest::newRow("per mille, open low") << "(0,{h}*1‰]" << true << 0.f << 0.2f << false << true;
    QTest::newRow("spaces, open high") << "[ -{w} , {w} )" << true << -5.f << 5.f << true << false;
    QTest::newRow("arithmetic") << "[{h}-20,{h}+20]" << true << 180.f << 220.f << true << true;
    // When the interval is refused, the four columns after false are fillers that the test does
    // not compare.
    QTest::newRow("unknown variable") << "[-{q},{q}]" << false << 0.f << 0.f << false << false;
    QTest::newRow("not a range") << "±5" << false << 0.f << 0.f << false << false;
}

void tst_CllMeasured::interval()
{
    QFETCH(QString, tolerance);
    QFETCH(bool, valid);
    YDKCllWidget::MeasuredRecord record;
    YDKCllConfig::MeasuredValueInfo h, w;
    h.name = QStringLiteral("h");
    h.data = 200;
    w.name = QStringLiteral("w");
    w.data = 5;
    record.values << h << w;
    YDKCllWidget::ToleranceItem item;
    item.data = tolerance;
    Interval interval;
    // measuredInterval needs no control or controller: the variables come from the record and the
    // expression from the item. Its return value tells whether the tolerance could be read, and
    // the interval is looked at only if it could.
    QCOMPARE(YDKCllWidget::measuredInterval(record, item, interval), valid);
    if (!valid)
        return;
    QTEST(interval.low, "low");
    QTEST(interval.high, "high");
    QTEST(interval.lowInclusive, "lowInclusive");
    QTEST(interval.highInclusive, "highInclusive");
}

void tst_CllMeasured::passRate_data()
{
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("passRate");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("listed"); // how often the record lists each cell
    QTest::addColumn<int>("failing");
    QTest::addColumn<float>("farthest"); // no failing value lies beyond this mirror of the far bound

    // Where no value fails, farthest is not used, so 0 stands in the last column. Elsewhere it is
    // the bound moved out by the interval's own width: for [-5,5] that is 5 + 10 = 15.
    QTest::newRow("100: none") << "[-5,5]" << 1 << 100 << 5 << 1 << 0 << 0.f;
    // 10% of 5 cells is half a cell, and no cell may fail. The share of failing cells is not
    // rounded up.
    QTest::newRow("90 of 5: none") << "[-5,5]" << 1 << 90 << 5 << 1 << 0 << 0.f;
    QTest::newRow("80 of 5: one") << "[-5,5]" << 1 << 80 << 5 << 1 << 1 << 15.f;
    QTest::newRow("0 of 4: all") << "[-5,5]" << 1 << 0 << 4 << 1 << 4 << 15.f;
    // With one bound at 0 all failing values lie beyond the other bound. For [0,5] they lie above
    // 5 and reach 5 + 5 = 10 at most.
    QTest::newRow("low 0: all above") << "[0,5]" << 0 << 0 << 8 << 1 << 8 << 10.f;
    QTest::newRow("high 0: all below") << "[-20,0]" << 2 << 50 << 8 << 1 << 4 << -40.f;
    // At tens the limit is one step wider than the bound plus the width: 100 + 100 + 10 = 210.
    QTest::newRow("tens [0,100]") << "[0,100]" << -1 << 0 << 8 << 1 << 8 << 210.f;
    QTest::newRow("open ends") << "(-3,3)" << 0 << 0 << 6 << 1 << 6 << 9.f;
    // A rate above 100 would make the failing share negative, -50% of 5 cells. It has to act like
    // 100.
    QTest::newRow("rate above 100: none") << "[-5,5]" << 1 << 150 << 5 << 1 << 0 << 0.f;
    // A group lists its row's cells for each of its items.
    QTest::newRow("cells listed twice: 90 of 8, none") << "[-5,5]" << 1 << 90 << 8 << 2 << 0 << 0.f;
    // Each cell counts once however often it is listed: 25% of 8 is 2. Counting the 16 entries
    // would give 4 failing values. In the row before, 10% of 8 gives none, while 10% of 16 would
    // be 1.6 and give at least one.
    QTest::newRow("cells listed twice: 75 of 8, two") << "[-5,5]" << 1 << 75 << 8 << 2 << 2 << 15.f;
    // A rate of -50 would ask for 150% of 4 cells, that is 6 failing values. The number is held to
    // the 4 cells there are.
    QTest::newRow("negative rate: all, once each") << "[-5,5]" << 1 << -50 << 4 << 1 << 4 << 15.f;
}

void tst_CllMeasured::passRate()
{
    QFETCH(QString, tolerance);
    QFETCH(int, digits);
    QFETCH(int, passRate);
    QFETCH(int, cells);
    QFETCH(int, listed);
    QFETCH(int, failing);
    QFETCH(float, farthest);
    Table t(rowRecord(tolerance, digits, passRate, cells, listed));
    Interval interval;
    QVERIFY(YDKCllWidget::measuredInterval(t.record(), t.record().formulas.first(), interval));
    const QRegularExpression pattern = digitsPattern(digits);
    // The same table is filled 25 times. Each fill therefore meets the values and marks of the one
    // before, and a cell that now passes must have lost an older mark.
    for (quint32 seed = 1; seed <= 25; ++seed) {
        t.controller->setRandomSeed(seed);
        // The record has no selection cells, so the position arguments choose nothing here and are
        // left at 0. In groupFill they carry the check cell.
        t.controller->fillMeasuredItem(t.record(), 0, 0, 0);
        int outside = 0, above = 0;
        for (int c = 3; c < 3 + cells; ++c) {
            const QString text = t.text(c, 2);
            QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
            const float v = text.toFloat();
            const bool marked = t.cell(c, 2).picture >= 0;
            // The check works both ways: a failing value needs a mark, and a passing value must
            // not have one.
            QCOMPARE(marked, !inside(v, interval));
            if (inside(v, interval))
                continue;
            // The picture this fill added, centred.
            const Cell &mark = t.cell(c, 2);
            // The failing cells of one fill share a single picture, the last in the workbook's
            // list. An index left from an earlier seed would be lower and fail here.
            QCOMPARE(mark.picture, t.book().pictures.size() - 1);
            QCOMPARE(QList<int>({mark.pictureFit, mark.pictureHAlign, mark.pictureVAlign}), QList<int>({0, 2, 2}));
            ++outside;
            // A value equal to an excluded high bound would be outside without counting as above,
            // and the count of values above would then come out short.
            if (v > interval.high) {
                ++above;
                QVERIFY2(v <= qAbs(farthest), qPrintable(text));
            } else {
                QVERIFY2(v >= -qAbs(farthest), qPrintable(text));
            }
            // Only [0,100] is run at tens, so the nearest failing value is the next ten above 100,
            // which is 110.
            if (digits == -1)
                QVERIFY2(text.toInt() % 10 == 0 && v >= 110, qPrintable(text));
        }
        QCOMPARE(outside, failing);
        // Above first when neither bound is 0, then below, alternating.
        const int expectedAbove = interval.low == 0 ? failing : interval.high == 0 ? 0 : (failing + 1) / 2;
        // For [-5,5] one failing value gives (1 + 1) / 2 = 1 above, two give 1 above and 1 below,
        // and four give 2 and 2. For [0,5] all 8 lie above, and for [-20,0] none.
        QCOMPARE(above, expectedAbove);
        // The cell no item covers is never written.
        QCOMPARE(t.text(3, 3), QString());
    }
    // One mark picture per fill with failing values; none otherwise. The saved document keeps
    // only the one the cells show.
    QCOMPARE(t.book().pictures.size(), failing > 0 ? 25 : 0);
    CellWorkbook saved;
    QVERIFY(CellDocument::load(CellDocument::save(t.book()), &saved));
    // Each of the 25 fills appended a picture and the older ones stayed in the list. Loading what
    // was saved shows that the pictures no cell refers to are dropped.
    QCOMPARE(saved.pictures.size(), failing > 0 ? 1 : 0);
}

void tst_CllMeasured::refillClearsMarks()
{
    Table t(rowRecord(QStringLiteral("[-5,5]"), 1, 100, 4));
    CellWorkbook book = t.book();
    // The bytes are no real image. Only the index matters, as the test looks at which cells refer
    // to a picture and not at how it is drawn.
    book.pictures.append(CellPicture {QByteArray("x"), QByteArray("png")});
    book.sheets[0].cell(4, 2).picture = 0;
    cellOf(t.control.get())->setWorkbook(book);
    t.controller->fillMeasuredItem(t.record(), 0, 0, 0);
    for (int c = 3; c < 7; ++c) {
        QCOMPARE(t.cell(c, 2).picture, -1);
        QCOMPARE(t.cell(c, 2).format.textStyle, 1);
        QVERIFY(!t.text(c, 2).isEmpty());
    }
    // The refill takes the reference off the cell but leaves the picture in the workbook's list.
    // With a pass rate of 100 no new mark is added, so the count stays at 1.
    QCOMPARE(t.book().pictures.size(), 1);
}

void tst_CllMeasured::missingMarkLeavesValuesUnmarked()
{
    QTemporaryDir empty;
    platform::setProgramFolderOverride(empty.path());
    Table t(rowRecord(QStringLiteral("[-5,5]"), 0, 0, 3));
    // The expected warning has to be announced before the fill that raises it. QtTest also fails
    // the test if an announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("markTriangle.gif")));
    t.controller->fillMeasuredItem(t.record(), 0, 0, 0);
    // The override is lifted before the checks. A failing check returns from the function at once
    // and would otherwise leave later tests looking for the mark in the temporary folder.
    platform::setProgramFolderOverride(QString());
    for (int c = 3; c < 6; ++c) {
        QVERIFY(qAbs(t.text(c, 2).toInt()) > 5);
        QCOMPARE(t.cell(c, 2).picture, -1);
    }
    QCOMPARE(t.book().pictures.size(), 0);
}

void tst_CllMeasured::itemsThatCannotBeFilled_data()
{
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<int>("digits");
    QTest::newRow("(5,5)") << "(5,5)" << 0;
    QTest::newRow("(0,0.5) whole") << "(0,0.5)" << 0;
    QTest::newRow("low above high") << "[10,0]" << 1;
    // No multiple of ten lies from 11 to 19, so nothing can be drawn although the tolerance itself
    // reads well.
    QTest::newRow("tens without a ten") << "[11,19]" << -1;
    QTest::newRow("no range") << "[-5,5" << 0;
}

void tst_CllMeasured::itemsThatCannotBeFilled()
{
    QFETCH(QString, tolerance);
    QFETCH(int, digits);
    // The pass rate is 0, so every value would have to fail. Even then nothing is written when the
    // tolerance offers no passing value.
    Table t(rowRecord(tolerance, digits, 0, 3));
    for (int c = 3; c < 6; ++c) {
        // The old text and the size of 8 are there to show a change: a fill would replace the
        // text, and the fitting would raise 8 to 10, as the first row of fitting_data shows.
        t.setText(c, 2, QStringLiteral("old"));
        t.control->dynamicCall("SetCellFontSize(int, int, int, double)", c, 2, 0, 8.0);
    }
    t.controller->fillMeasuredItem(t.record(), 0, 0, 0);
    for (int c = 3; c < 6; ++c) {
        QCOMPARE(t.text(c, 2), QStringLiteral("old"));
        QCOMPARE(t.cell(c, 2).format.fontSize, 8.0);
        QCOMPARE(t.cell(c, 2).picture, -1);
    }
}

void tst_CllMeasured::groupFill_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("sheet");
    // The tolerance's row is the row that gets values. The other random cells of the record are
    // emptied, so one choice leaves one filled row.
    QTest::addColumn<int>("filledRow"); // 0: nothing changes
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");

    QTest::newRow("column 4") << 4 << 0 << 3 << 0.f << 10.f;
    QTest::newRow("column 6") << 6 << 0 << 4 << 100.f << 200.f;
    QTest::newRow("column without items") << 5 << 0 << 0 << 0.f << 0.f;
    // The selection cells carry no sheet attribute and are taken on sheet 0. The same column and
    // row on sheet 1 must not match.
    QTest::newRow("other sheet") << 4 << 1 << 0 << 0.f << 0.f;
}

void tst_CllMeasured::groupFill()
{
    QFETCH(int, column);
    QFETCH(int, sheet);
    QFETCH(int, filledRow);
    QFETCH(float, low);
    QFETCH(float, high);
    // Check cells in columns 4 and 6 of row 2 choose the tolerance of rows 3 or 4; rows 3 to 5
    // hold the values.
    Table t(config(QStringLiteral(
        "<measured><selection y=\"4\" x=\"2\"/><selection y=\"6\" x=\"2\"/>"
        "<item><formula y=\"4\" x=\"3\" data=\"[0,10]\" digits=\"0\" passrate=\"100\"/>"
        "<random y=\"7\" x=\"3\"/><random y=\"8\" x=\"3\"/></item>"
        "<item><formula y=\"6\" x=\"4\" data=\"[100,200]\" digits=\"0\" passrate=\"100\"/>"
        "<random y=\"7\" x=\"4\"/><random y=\"8\" x=\"4\"/><random y=\"7\" x=\"5\"/></item></measured>")));
    for (int r = 3; r <= 5; ++r) {
        for (int c = 7; c <= 8; ++c) {
            t.setText(c, r, QStringLiteral("old"));
            t.control->dynamicCall("SetCellFontSize(int, int, int, double)", c, r, 0, 8.0);
        }
    }
    // The position of the check cell chooses the item. No check cell is turned on in this table,
    // so the fill goes by the arguments and not by the cells' values.
    t.controller->fillMeasuredItem(t.record(), column, 2, sheet);
    for (int r = 3; r <= 5; ++r) {
        for (int c = 7; c <= 8; ++c) {
            const QString text = t.text(c, r);
            if (filledRow == 0 || (r == 5 && c == 8)) {
                // Nothing written, nothing fitted; (8, 5) is no random cell.
                QCOMPARE(text, QStringLiteral("old"));
                QCOMPARE(t.cell(c, r).format.fontSize, 8.0);
            } else if (r == filledRow) {
                QVERIFY2(text.toInt() >= low && text.toInt() <= high, qPrintable(text));
            } else {
                // Random cells off the chosen row are emptied. That includes (7, 5), which the
                // second item lists although its tolerance is on row 4, so it is empty for column
                // 6 as well.
                QCOMPARE(text, QString());
            }
        }
    }
}

void tst_CllMeasured::fitting_data()
{
    // Cells: "column,row,size,text[,pic]" separated by ";", all random cells of one record on
    // sheet 0. Columns are 40 px wide; a text needs size × characters + 4 px.
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QList<double>>("sizes"); // font sizes afterwards, in cell order
    QTest::addColumn<QList<int>>("widths"); // px of columns 2 to 4 afterwards
    QTest::addColumn<QString>("labels"); // "column,row,text" of other texts, separated by ";"

    const QList<int> unchanged {40, 40, 40};
    QTest::newRow("8 raised to 10") << "2,2,8,ab" << QList<double> {10} << unchanged << QString();
    QTest::newRow("12 kept") << "2,2,12,ab" << QList<double> {12} << unchanged << QString();
    // Sizes below 10 go up in half points to the first that is at least 10: 9.7 becomes 10.2, not
    // 10. The fraction of the starting size is kept in both directions.
    QTest::newRow("9.7 raised to 10.2") << "2,2,9.7,ab" << QList<double> {10.2} << unchanged << QString();
    // 5 × 7 + 4 = 39 fits, 7.5 does not.
    QTest::newRow("lowered until it fits") << "2,2,12,abcde" << QList<double> {7} << unchanged << QString();
    // "ab" would fit at 12, as 24 + 4 = 28. Its neighbour has to go down to 7, and the row takes
    // the smaller size for both.
    QTest::newRow("row unified to its smallest")
        << "2,2,12,ab;3,2,12,abcde" << QList<double> {7, 7} << unchanged << QString();
    // 8 × 6 + 4 = 52: at the floor, the column widened to the best width at 6.
    QTest::newRow("floor widens the column")
        << "2,2,12,abcdefgh" << QList<double> {6} << QList<int> {52, 40, 40} << QString();
    // Measured alone, "ab" keeps 10; with its neighbour's text it would have gone to 6.
    QTest::newRow("cells of a column measured apart")
        << "2,2,10,abcdefgh;2,3,10,ab" << QList<double> {6, 10} << QList<int> {52, 40, 40} << QString();
    // The picture cell is blanked while (2, 3) is measured and takes row 2's size from (3, 2).
    QTest::newRow("picture cell sized with its row")
        << "2,2,12,abcdefghijkl,pic;2,3,12,ab;3,2,8,ab" << QList<double> {10, 12, 10} << unchanged << QString();
    // With a picture in each cell of the row there is no size to take from a neighbour, so 9 and
    // 11 stay and the long texts do not widen the columns.
    QTest::newRow("row of pictures keeps its fonts")
        << "2,2,9,abcdefghijkl,pic;3,2,11,abcdefghijkl,pic" << QList<double> {9, 11} << unchanged << QString();
    // From 6.3 the size first rises to 10.3 and then falls by halves. Eight characters do not fit
    // at 6.3 either, so one more step leads to 5.8, below 6, where it stops. int(5.8 × 8) = 46,
    // and 46 + 4 gives the width of 50.
    QTest::newRow("6.3 ends at 5.8") << "2,2,6.3,abcdefgh" << QList<double> {5.8} << QList<int> {50, 40, 40}
                                     << QString();
    // A label of another row wider than the column (as the lot's "板、墙、壳" under its values)
    // leaves the values at the size they fit at, and the column and the label as they are.
    QTest::newRow("wider label of another row")
        << "2,2,10,ab;3,2,10,ab" << QList<double> {10, 10} << unchanged << "2,6,abcdefghijkl";
}

void tst_CllMeasured::fitting()
{
    QFETCH(QString, cells);
    QFETCH(QList<double>, sizes);
    QFETCH(QList<int>, widths);
    QFETCH(QString, labels);
    FakeMeasurer fake;
    // The measurer is set for the whole program and not for one control. It has to be in place
    // before the fitting and must be taken back before the local object ends.
    CellTextMeasurer::setCurrent(&fake);
    Table t;
    for (int c = 1; c <= 12; ++c)
        t.control->dynamicCall("SetColWidth(int, int, int, int)", 1, 40, c, 0);
    QList<QStringList> others;
    for (const QString &label : labels.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        others << label.split(QLatin1Char(','));
        t.setText(others.last()[0].toInt(), others.last()[1].toInt(), others.last()[2]);
    }
    YDKCllWidget::MeasuredRecord record;
    QList<QStringList> parsed;
    for (const QString &cellText : cells.split(QLatin1Char(';'))) {
        const QStringList f = cellText.split(QLatin1Char(','));
        parsed << f;
        RandomCell cell;
        cell.column = f[0].toInt();
        cell.row = f[1].toInt();
        record.randoms << cell;
        t.setText(cell.column, cell.row, f[3]);
        t.control->dynamicCall("SetCellFontSize(int, int, int, double)", cell.column, cell.row, 0, f[2].toDouble());
        if (f.size() > 4) {
            // The copy is taken after the text and size were written, so setting the changed
            // workbook back keeps them. The picture cells of a row of data share picture 0.
            CellWorkbook book = t.book();
            if (book.pictures.isEmpty())
                book.pictures.append(CellPicture {QByteArray("x"), QByteArray("png")});
            book.sheets[0].cell(cell.column, cell.row).picture = 0;
            cellOf(t.control.get())->setWorkbook(book);
        }
    }
    // The record holds random cells only, without formulas or selections. The fitting needs
    // nothing but their places and what the control shows there.
    t.controller->fitMeasuredItem(record);
    // Reset before the first check, since a failing one returns early and would leave the program
    // with a pointer to a measurer that no longer exists.
    CellTextMeasurer::setCurrent(nullptr);
    QList<double> actualSizes;
    for (const QStringList &f : parsed) {
        actualSizes << t.cell(f[0].toInt(), f[1].toInt()).format.fontSize;
        // Picture cells are blanked while others are measured, so the texts are compared too: each
        // must be back after the fitting.
        QCOMPARE(t.text(f[0].toInt(), f[1].toInt()), f[3]);
    }
    QList<int> actualWidths;
    for (int c = 2; c <= 4; ++c)
        actualWidths << t.control->dynamicCall("GetColWidth(int, int, int)", 1, c, 0).toInt();
    QCOMPARE(actualSizes, sizes);
    QCOMPARE(actualWidths, widths);
    for (const QStringList &label : qAsConst(others))
        QCOMPARE(t.text(label[0].toInt(), label[1].toInt()), label[2]);
}

void tst_CllMeasured::pageFitting_data()
{
    // A size of 0 is no font size. It tells the test to write the short "ab" at 10, which fits
    // without being lowered.
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("narrowed");
    QTest::newRow("row at 6: page fitted") << 12.0 << true;
    // 6.3 falls past 6 to 5.8, while 12 comes down in halves to exactly 6. Only a row that ends at
    // exactly 6 has its page fitted.
    QTest::newRow("row at 5.8: not") << 6.3 << false;
    QTest::newRow("text fits: not") << 0.0 << false;
}

void tst_CllMeasured::pageFitting()
{
    QFETCH(double, size);
    QFETCH(bool, narrowed);
    FakeMeasurer fake;
    CellTextMeasurer::setCurrent(&fake);
    // A sheet wider than the page; the random cells on sheet 1 sit in columns 3 and 5.
    Table t;
    for (int c = 1; c <= 12; ++c) {
        t.control->dynamicCall("SetColWidth(int, int, int, int)", 1, 40, c, 1);
        t.control->dynamicCall("SetColWidth(int, int, int, int)", 1, 40, c, 0);
    }
    // The 600 px column, held in use by a text on row 8, is what makes the sheet too wide. It is
    // no random column, so the page fitting may narrow it.
    t.control->dynamicCall("SetColWidth(int, int, int, int)", 1, 600, 1, 1);
    t.setText(1, 8, QStringLiteral("wide"), 1);
    YDKCllWidget::MeasuredRecord record;
    for (int c : {3, 5}) {
        RandomCell cell;
        cell.column = c;
        cell.row = 2;
        cell.sheet = 1;
        record.randoms << cell;
        t.setText(c, 2, size > 0 ? QStringLiteral("abcdefgh") : QStringLiteral("ab"), 1);
        t.control->dynamicCall("SetCellFontSize(int, int, int, double)", c, 2, 1, size > 0 ? size : 10.0);
    }
    const int before = t.control->dynamicCall("GetColWidth(int, int, int)", 1, 1, 1).toInt();
    // The fitting works on sheet 1 while sheet 0 is the current one. The last check shows that the
    // current sheet is the same afterwards.
    t.control->dynamicCall("SetCurSheet(int)", 0);
    t.controller->fitMeasuredItem(record);
    CellTextMeasurer::setCurrent(nullptr);
    const int after = t.control->dynamicCall("GetColWidth(int, int, int)", 1, 1, 1).toInt();
    // The width of column 1 is the sign of the page fitting: it shrinks when the page was fitted
    // and stays otherwise.
    QCOMPARE(after < before, narrowed);
    // The kept columns keep the width the fitting gave them; sheet 0 is untouched.
    const int kept = t.control->dynamicCall("GetColWidth(int, int, int)", 1, 3, 1).toInt();
    QCOMPARE(t.control->dynamicCall("GetColWidth(int, int, int)", 1, 5, 1).toInt(), kept);
    QVERIFY(kept >= 40);
    QCOMPARE(t.control->dynamicCall("GetColWidth(int, int, int)", 1, 1, 0).toInt(), 40);
    QCOMPARE(t.control->dynamicCall("GetCurSheet()").toInt(), 0);
}

QTEST_MAIN(tst_CllMeasured)
#include "tst_cllmeasured.moc"
