// The library's inspection-lot record: the check record, result and conclusion of every measured
// row say what its values and their marks say, after the first fill, a capacity entry, a refill
// and a typed value.
#include "CellDocument.h"
#include "CllTestTable.h"
#include "ProgramFolder.h"
#include "YDKConclusionOptions.h"

#include <QtTest>
#include <cmath>

using namespace clltest;

namespace {

// Measured rows of the library table with their tolerance (the group row 21 with its first
// kind, which the first fill chooses).
struct Row
{
    int row;
    float low, high;
};
const Row kRows[] = {{10, -10, 10}, {11, -20, 20}, {12, -10, 10}, {13, -5, 5}, {14, -20, 0}, {15, -10, 10},
    {16, 180, 220}, {17, 0, 20}, {18, 0, 5}, {19, 0, 3}, {21, -10, 10}};

QString rateText(int passed, int inspected)
{
    const double rate = std::floor(double(passed) / inspected * 1000 + 0.5) / 10;
    return rate == 100 ? QStringLiteral("100%") : QString::number(rate, 'f', 1) + QLatin1Char('%');
}

} // namespace

class tst_CllMeasuredCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsFollowValues_data();
    void countsFollowValues();

private:
    // Checks every measured row against its values and marks; returns the failing rows. With a
    // capacity typed, a row states its minimum count as its sampling count.
    int verifyRows(const Table &t, bool stated);
};

void tst_CllMeasuredCounts::initTestCase()
{
    CellControl::registerControl();
    QVERIFY(QFile::exists(platform::programFolder() + QStringLiteral("/Icons/markTriangle.gif")));
}

int tst_CllMeasuredCounts::verifyRows(const Table &t, bool stated)
{
    int failingRows = 0;
    for (const Row &r : kRows) {
        int shown = 0, failing = 0;
        for (int c = 7; c <= 14; ++c) {
            const QString text = t.text(c, r.row);
            if (text.isEmpty())
                continue;
            ++shown;
            const float value = text.toFloat();
            const bool outside = value < r.low || value > r.high;
            failing += outside ? 1 : 0;
            // The mark says what the value says.
            if (outside != (t.at(c, r.row).picture >= 0))
                return -1000 - r.row;
        }
        if (shown == 0)
            return -2000 - r.row;
        const int inspected = std::max(shown, stated ? t.text(5, r.row).toInt() : 0);
        const int passed = inspected - failing;
        const QString where = QStringLiteral("row %1").arg(r.row);
        [&] {
            QCOMPARE(t.text(6, r.row), QString::number(inspected));
            QCOMPARE(t.text(15, r.row), QStringLiteral("抽查 %1处，合格 %2处").arg(inspected).arg(passed));
            QCOMPARE(t.text(16, r.row), rateText(passed, inspected));
        }();
        if (QTest::currentTestFailed()) {
            qWarning() << where;
            return -3000 - r.row;
        }
        failingRows += failing > 0 ? 1 : 0;
    }
    return failingRows;
}

void tst_CllMeasuredCounts::countsFollowValues_data()
{
    QTest::addColumn<QString>("capacity"); // empty: none typed
    QTest::addColumn<QString>("typed"); // a value typed into (7, 10) afterwards
    QTest::newRow("first fill") << QString() << QString();
    QTest::newRow("small lot: eight values stand against a minimum of 3") << "20" << QString();
    QTest::newRow("large lot: 12 points, eight shown") << "120" << QString();
    QTest::newRow("a failing value typed") << QString() << "11";
    QTest::newRow("a passing value typed") << "20"
                                           << "-10";
}

void tst_CllMeasuredCounts::countsFollowValues()
{
    QFETCH(QString, capacity);
    QFETCH(QString, typed);
    QByteArray document, configBytes;
    QVERIFY(readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, configBytes));
    CellWorkbook book;
    QVERIFY(CellDocument::load(document, &book));
    Table t = openTable(book, configBytes);
    QVERIFY(t.controller);
    t.controller->setRandomSeed(7);
    if (!capacity.isEmpty())
        t.cell()->userEdit(14, 4, capacity);
    if (!typed.isEmpty())
        t.cell()->userEdit(7, 10, typed);

    // Row 13 has pass rate 80 over eight cells: one failing value, whatever the draw.
    const int failingRows = verifyRows(t, !capacity.isEmpty());
    QVERIFY2(failingRows >= 1, qPrintable(QString::number(failingRows)));
    QVERIFY(t.text(16, 13) != QStringLiteral("100%"));
    if (typed == QStringLiteral("11"))
        QCOMPARE(t.text(16, 10), rateText(7, 8));
    const QStringList conclusions = conclusionOptions(33).split(QLatin1Char('\n'));
    QCOMPARE(t.text(4, 22), QString::number(failingRows) + conclusions.at(1).trimmed());

    // A refill keeps them in step, and so does the whole table at 100 %.
    for (int i = 0; i < t.cfg().measuredCount(); ++i) {
        const YDKCllConfig::MeasuredInfo record = t.cfg().measuredAt(i);
        if (record.selections.isEmpty())
            t.controller->fillMeasuredItem(record, 0, 0, 0);
    }
    QVERIFY(verifyRows(t, !capacity.isEmpty()) >= 1);
    t.controller->setMeasuredPassRate(100, 0);
    for (int i = 0; i < t.cfg().measuredCount(); ++i) {
        const YDKCllConfig::MeasuredInfo record = t.cfg().measuredAt(i);
        t.controller->fillMeasuredItem(record, record.selections.isEmpty() ? 0 : 7, 20, 0);
    }
    QCOMPARE(verifyRows(t, !capacity.isEmpty()), 0);
    QCOMPARE(t.text(4, 22), conclusions.at(0));
}

QTEST_MAIN(tst_CllMeasuredCounts)
#include "tst_cllmeasuredcounts.moc"
