// The library's inspection-lot record: the check record, result and conclusion of every measured
// row say what its values and their marks say, after the first fill, a capacity entry, a refill
// and a typed value; an item passes when its pass rate reaches the rate it sets, and the count
// follows the values shown. Tab keeps to the cells a user fills, and a paste refused
// anywhere in its block says every refused cell at once.
#include "CellDocument.h"
#include "CellView.h"
#include "CllShownTable.h"
#include "CllTestTable.h"
#include "ProgramFolder.h"
#include "TurnEnd.h"
#include "WhenShown.h"
#include "YDKConclusionOptions.h"
#include "YDKMessageBox.h"

#include "CellExcelExport.h"
#include "XlrdRead.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace clltest;

// Reading order, so that a map of cells reads as the form does.
inline bool operator<(const QPoint &a, const QPoint &b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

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

// The pass rate the controller holds for the item deciding the row (the group row's first kind).
int requiredRate(const Table &t, int row)
{
    const QMap<QString, int> rates = t.controller->measuredPassRates();
    const int column = row == 21 ? 7 : 4;
    return rates.value(YDKCllConfig::measuredFormulaKey(row, column, 0), 100);
}

Table openLibraryTable()
{
    QByteArray document, configBytes;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, configBytes))
        return {};
    CellWorkbook book;
    if (!CellDocument::load(document, &book))
        return {};
    Table t = openTable(book, configBytes);
    t.controller->setRandomSeed(7);
    return t;
}

// Every measured item of the table at this pass rate, drawn again (the group with its first kind).
void refillAt(Table &t, int rate)
{
    t.controller->setMeasuredPassRate(rate, 0);
    for (int i = 0; i < t.cfg().measuredCount(); ++i) {
        const YDKCllConfig::MeasuredInfo record = t.cfg().measuredAt(i);
        t.controller->fillMeasuredItem(record, record.selections.isEmpty() ? 0 : 7, 20, 0);
    }
}

QStringList conclusionTexts()
{
    return conclusionOptions(33).split(QLatin1Char('\n'));
}

bool clickCell(CellView *view, QPoint cell)
{
    const QRect rect = view->cellRect(cell.x(), cell.y());
    if (!rect.isValid())
        return false;
    QTest::mouseClick(view, Qt::LeftButton, {}, rect.center());
    return true;
}

// Every cell's text, row by row.
QMap<QPoint, QString> allTexts(const Table &t)
{
    QMap<QPoint, QString> texts;
    const CellSheet &s = t.cell()->workbook().sheets[0];
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c)
            texts.insert(QPoint(c, r), s.cell(c, r).text);
    }
    return texts;
}

} // namespace

class tst_CllMeasuredCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsFollowValues_data();
    void countsFollowValues();
    void itemPassesAtItsRate_data();
    void itemPassesAtItsRate();
    void countFollowsClearedValues_data();
    void countFollowsClearedValues();
    void otherRoadsThanTypingKeepTheCounts_data();
    void otherRoadsThanTypingKeepTheCounts();
    void oneActionIsFollowedOnce_data();
    void oneActionIsFollowedOnce();
    void tabKeepsToTheCellsAUserFills_data();
    void tabKeepsToTheCellsAUserFills();
    void pasteRefusalNamesEveryRefusedCell();
    void pasteRefusalNamesEveryValue_data();
    void pasteRefusalNamesEveryValue();
    void longPasteRefusalScrolls();
    void readingWithSpacesIsStoredAsItsNumber_data();
    void readingWithSpacesIsStoredAsItsNumber();

private:
    // Checks every measured row against its values and marks; returns the rows below their pass
    // rate. With a capacity typed, a row states its minimum count as its sampling count.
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
        failingRows += passed * 100 < requiredRate(t, r.row) * inspected ? 1 : 0;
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
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    if (!capacity.isEmpty())
        t.cell()->userEdit(14, 4, capacity);
    if (!typed.isEmpty())
        t.cell()->userEdit(7, 10, typed);

    // Row 13 has pass rate 80 over eight cells: one failing value, whatever the draw.
    const int failingRows = verifyRows(t, !capacity.isEmpty());
    QVERIFY2(failingRows >= 0, qPrintable(QString::number(failingRows)));
    QVERIFY(t.text(16, 13) != QStringLiteral("100%"));
    if (typed == QStringLiteral("11"))
        QVERIFY(t.at(7, 10).picture >= 0);
    const QStringList conclusions = conclusionTexts();
    const QString expected
        = failingRows == 0 ? conclusions.at(0) : QString::number(failingRows) + conclusions.at(1).trimmed();
    QCOMPARE(t.text(4, 22), expected);

    // A refill keeps them in step, and so does the whole table at 100 %.
    for (int i = 0; i < t.cfg().measuredCount(); ++i) {
        const YDKCllConfig::MeasuredInfo record = t.cfg().measuredAt(i);
        if (record.selections.isEmpty())
            t.controller->fillMeasuredItem(record, 0, 0, 0);
    }
    QVERIFY(verifyRows(t, !capacity.isEmpty()) >= 0);
    refillAt(t, 100);
    QCOMPARE(verifyRows(t, !capacity.isEmpty()), 0);
    QCOMPARE(t.text(4, 22), conclusions.at(0));
}

void tst_CllMeasuredCounts::itemPassesAtItsRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("failing"); // of the eight values typed into row 13
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("lotFails");
    QTest::newRow("rate 80, none failing") << 80 << 0 << "100%" << false;
    QTest::newRow("rate 80, one failing: 87.5 % reaches it") << 80 << 1 << "87.5%" << false;
    QTest::newRow("rate 80, two failing: 75 % does not") << 80 << 2 << "75.0%" << true;
    QTest::newRow("rate 100, none failing") << 100 << 0 << "100%" << false;
    QTest::newRow("rate 100, one failing") << 100 << 1 << "87.5%" << true;
    QTest::newRow("rate 100, two failing") << 100 << 2 << "75.0%" << true;
}

// Every other row holds the share its rate allows; row 13 ([-5,5]) gets typed values.
void tst_CllMeasuredCounts::itemPassesAtItsRate()
{
    QFETCH(int, rate);
    QFETCH(int, failing);
    QFETCH(QString, result);
    QFETCH(bool, lotFails);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    refillAt(t, rate);
    for (int c = 7; c <= 14; ++c)
        t.cell()->userEdit(c, 13, c - 7 < failing ? QStringLiteral("9") : QStringLiteral("1"));

    QCOMPARE(t.text(6, 13), QStringLiteral("8"));
    QCOMPARE(t.text(15, 13), QStringLiteral("抽查 8处，合格 %1处").arg(8 - failing));
    QCOMPARE(t.text(16, 13), result);
    QCOMPARE(verifyRows(t, false), lotFails ? 1 : 0);
    const QStringList conclusions = conclusionTexts();
    QCOMPARE(t.text(4, 22), lotFails ? QStringLiteral("1") + conclusions.at(1).trimmed() : conclusions.at(0));
}

void tst_CllMeasuredCounts::countFollowsClearedValues_data()
{
    QTest::addColumn<QString>("stated"); // typed into the row's count cell first; empty: none
    QTest::addColumn<int>("cleared"); // values cleared from the right
    QTest::addColumn<bool>("block"); // as one selected block with Delete, not one by one
    QTest::addColumn<int>("count"); // 0: the row states no counts
    QTest::newRow("five of eight cleared") << QString() << 5 << false << 3;
    QTest::newRow("all but one cleared") << QString() << 7 << false << 1;
    QTest::newRow("a stated count above the row's cells stands") << "12" << 5 << false << 12;
    QTest::newRow("five of eight cleared as a block") << QString() << 5 << true << 3;
    QTest::newRow("all eight cleared one by one") << QString() << 8 << false << 0;
    QTest::newRow("all eight cleared as a block") << QString() << 8 << true << 0;
    QTest::newRow("a stated count stands over an empty row") << "12" << 8 << true << 12;
}

void tst_CllMeasuredCounts::countFollowsClearedValues()
{
    QFETCH(QString, stated);
    QFETCH(int, cleared);
    QFETCH(bool, block);
    QFETCH(int, count);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    refillAt(t, 100);
    QCOMPARE(t.text(6, 13), QStringLiteral("8"));
    if (!stated.isEmpty())
        t.cell()->userEdit(6, 13, stated);
    if (block) {
        t.cell()->userSelect(14, 13, 15 - cleared, 13);
        t.cell()->userClearSelection(false);
    } else {
        for (int k = 0; k < cleared; ++k)
            t.cell()->userEdit(14 - k, 13, QString());
    }

    if (count == 0) {
        // Neither the counts nor the rate of values no longer shown.
        QCOMPARE(t.text(6, 13), QString());
        QCOMPARE(t.text(15, 13), QStringLiteral("抽查 处，合格 处"));
        QCOMPARE(t.text(16, 13), QString());
        t.cell()->userEdit(14, 13, QStringLiteral("7"));
        QCOMPARE(t.text(6, 13), QStringLiteral("1"));
        QCOMPARE(t.text(15, 13), QStringLiteral("抽查 1处，合格 0处"));
        QVERIFY(!t.text(16, 13).isEmpty());
        return;
    }
    QCOMPARE(t.text(6, 13), QString::number(count));
    QCOMPARE(t.text(15, 13), QStringLiteral("抽查 %1处，合格 %1处").arg(count));
    QCOMPARE(t.text(16, 13), QStringLiteral("100%"));
    // A value typed back counts again.
    if (stated.isEmpty()) {
        t.cell()->userEdit(14, 13, QStringLiteral("2"));
        QCOMPARE(t.text(6, 13), QString::number(count + 1));
    }
}

void tst_CllMeasuredCounts::otherRoadsThanTypingKeepTheCounts_data()
{
    // Actions ("|"-separated): "clip TEXT" another program copies the text ("\\t", "\\n"),
    // "paste C R" and "select C1 R1 C2 R2" the user's, "cut", "copy", "undo", "redo" the user's keys,
    // "clear" the ribbon's command through the control's interface.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("cells"); // "C R text" expected afterwards
    QTest::addColumn<QStringList>("said"); // the boxes shown

    QTest::newRow("values from another program") << "clip 5\\t-20\\t10\\t11\\n0\\t25\\t-20\\t30\\n|paste 7 10"
                                                 << QStringList {"8 10 -20", "10 11 30"} << QStringList();
    QTest::newRow("a passing value over a failing one")
        << "clip 99\\n|paste 7 10|clip 1\\n|paste 7 10" << QStringList {"7 10 1"} << QStringList();
    QTest::newRow("cut") << "select 9 10 10 11|cut" << QStringList {"9 10 ", "10 11 "} << QStringList();
    QTest::newRow("cells with their marks copied to another row")
        << "clip 99\\t1\\n|paste 7 12|select 7 12 8 12|copy|paste 7 13" << QStringList {"7 13 99", "8 13 1"}
        << QStringList();
    QTest::newRow("clear through the interface")
        << "select 7 10 8 12|clear" << QStringList {"7 11 ", "8 12 "} << QStringList();
    QTest::newRow("undo of a paste") << "clip 99\\t98\\n|paste 7 15|undo" << QStringList {} << QStringList();
    QTest::newRow("redo of a paste") << "clip 99\\t98\\n|paste 7 15|undo|redo" << QStringList {"8 15 98"}
                                     << QStringList();
    // Refused whole, before any cell changes: the 4 beside the words stays out too, and one box
    // names each word, its cell and why.
    QTest::newRow("text that is no number")
        << "clip abc\\t4\\tx\\n|paste 7 13" << QStringList()
        << QStringList {QStringLiteral(
               "“abc”不能粘贴到第13行第7列：只能输入数字。\n“x”不能粘贴到第13行第9列：只能输入数字。\n没有粘贴。")};
}

void tst_CllMeasuredCounts::otherRoadsThanTypingKeepTheCounts()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, said);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    t.control->dynamicCall("EnableUndo(int)", 1);
    QVERIFY(turnend::ended(t.cell()));
    const QString before7 = t.text(7, 13), before8 = t.text(8, 13), before9 = t.text(9, 13);
    ShownMessages shown;
    for (const QString &action : actions.split(QLatin1Char('|'))) {
        const QString verb = action.section(QLatin1Char(' '), 0, 0);
        const QStringList n = action.section(QLatin1Char(' '), 1).split(QLatin1Char(' '));
        if (verb == QLatin1String("clip")) {
            QGuiApplication::clipboard()->setText(action.section(QLatin1Char(' '), 1)
                                                      .replace(QLatin1String("\\t"), QLatin1String("\t"))
                                                      .replace(QLatin1String("\\n"), QLatin1String("\r\n")));
        } else if (verb == QLatin1String("paste")) {
            t.cell()->userClick(n.at(0).toInt(), n.at(1).toInt(), 1);
            t.cell()->userPaste();
        } else if (verb == QLatin1String("select")) {
            t.cell()->userSelect(n.at(0).toInt(), n.at(1).toInt(), n.at(2).toInt(), n.at(3).toInt());
        } else if (verb == QLatin1String("cut")) {
            t.cell()->userCut();
        } else if (verb == QLatin1String("copy")) {
            t.cell()->userCopy();
        } else if (verb == QLatin1String("undo")) {
            t.cell()->userUndo();
        } else if (verb == QLatin1String("redo")) {
            t.cell()->userRedo();
        } else if (verb == QLatin1String("clear")) {
            t.control->dynamicCall("Clear(int)", 1);
            t.controller->applyCellChanges();
        } else {
            QFAIL(qPrintable(action));
        }
        QVERIFY(turnend::ended(t.cell())); // each action in a turn of its own, as a person's
    }
    for (const QString &expected : cells) {
        const QStringList c = expected.split(QLatin1Char(' '));
        QCOMPARE(t.text(c.at(0).toInt(), c.at(1).toInt()), c.value(2));
    }
    const int failingRows = verifyRows(t, false);
    QVERIFY2(failingRows >= 0, qPrintable(QString::number(failingRows)));
    QCOMPARE(shown.texts, said);
    if (!said.isEmpty()) {
        QCOMPARE(t.text(7, 13), before7);
        QCOMPARE(t.text(8, 13), before8);
        QCOMPARE(t.text(9, 13), before9);
    }
}

void tst_CllMeasuredCounts::oneActionIsFollowedOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("paste over every measured value") << "paste";
    QTest::newRow("Delete on every measured value") << "delete";
    QTest::newRow("cut") << "cut";
    QTest::newRow("undo of a paste") << "undo";
    QTest::newRow("redo of a paste") << "redo";
}

// An action over all 80 measured values of the form is checked and recounted once: one
// ChangesDone after its changes, and the controller's reads of the control grow with the cells,
// not with the cells times the changes.
void tst_CllMeasuredCounts::oneActionIsFollowedOnce()
{
    QFETCH(QString, action);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    t.control->dynamicCall("EnableUndo(int)", 1);
    int measured = 0;
    for (int i = 0; i < t.cfg().measuredCount(); ++i)
        measured += t.cfg().measuredAt(i).randoms.size();
    QVERIFY(measured >= 80);
    QString block;
    for (int r = 0; r < 10; ++r)
        block += QStringLiteral("1\t-1\t2\t-2\t3\t-3\t30\t-30\r\n");
    QGuiApplication::clipboard()->setText(block);
    auto paste = [&] {
        t.cell()->userClick(7, 10, 1);
        t.cell()->userPaste();
        QVERIFY(turnend::ended(t.cell()));
    };
    if (action == QLatin1String("undo") || action == QLatin1String("redo"))
        paste();
    if (action == QLatin1String("redo")) {
        t.cell()->userUndo();
        QVERIFY(turnend::ended(t.cell()));
    }
    if (action == QLatin1String("delete") || action == QLatin1String("cut"))
        t.cell()->userSelect(7, 10, 14, 19);

    t.cell()->clearCallLog();
    t.cell()->setCallLogEnabled(true);
    if (action == QLatin1String("paste"))
        paste();
    else if (action == QLatin1String("delete"))
        t.cell()->userClearSelection(false);
    else if (action == QLatin1String("cut"))
        t.cell()->userCut();
    else if (action == QLatin1String("undo"))
        t.cell()->userUndo();
    else
        t.cell()->userRedo();
    t.cell()->setCallLogEnabled(false);

    int changes = 0, done = 0, calls = 0;
    for (const CellControl::CallRecord &call : t.cell()->callLog()) {
        changes += call.event && call.signature.startsWith("ChangeCell");
        done += call.event && call.signature.startsWith("ChangesDone");
        calls += !call.event;
    }
    QVERIFY2(changes > 60, qPrintable(QString::number(changes)));
    QCOMPARE(done, 1);
    qInfo("%d changes, %d calls of the controller for %d measured cells", changes, calls, measured);
    // Each measured cell read and checked a few times over; one pass per change would be 80 times.
    QVERIFY2(
        calls < 12 * measured, qPrintable(QStringLiteral("%1 calls for %2 measured cells").arg(calls).arg(measured)));
    const int rows = verifyRows(t, false);
    if (action == QLatin1String("paste") || action == QLatin1String("redo"))
        QVERIFY2(rows >= 0, qPrintable(QString::number(rows)));
}

void tst_CllMeasuredCounts::tabKeepsToTheCellsAUserFills_data()
{
    QTest::addColumn<bool>("back"); // Shift+Tab after each value
    QTest::addColumn<QPoint>("start"); // the reading clicked first
    QTest::addColumn<QList<QPoint>>("landed"); // where the 14 values land, in typing order
    QTest::addColumn<QPoint>("then"); // the active cell after the last Tab

    auto run = [](int row, int from, int to) {
        QList<QPoint> cells;
        for (int c = from; from <= to ? c <= to : c >= to; c += from <= to ? 1 : -1)
            cells << QPoint(c, row);
        return cells;
    };
    // Past 锚固长度's last reading: on to 间距's first, never into 检查记录, 检查结果 or the merged
    // 一般项目 label that reaches down from row 10.
    QTest::newRow("Tab from 锚固长度's first reading")
        << false << QPoint(7, 14) << run(14, 7, 14) + run(15, 7, 12) << QPoint(13, 15);
    QTest::newRow("Shift+Tab from 间距's last reading")
        << true << QPoint(14, 15) << run(15, 14, 7) + run(14, 14, 9) << QPoint(8, 14);
    // Row 20 holds the check cells of the member kinds, ticked, not typed into: its blanks hold
    // nothing either. Row 21's counts follow its readings.
    QTest::newRow("Tab past 水平高差 and the member row")
        << false << QPoint(7, 19) << run(19, 7, 14) + run(21, 7, 12) << QPoint(13, 21);
}

// The 14 values of a person typing readings with Tab land in cells a user fills only: labels,
// tolerances and what the program writes stay, the counts following the values.
void tst_CllMeasuredCounts::tabKeepsToTheCellsAUserFills()
{
    QFETCH(bool, back);
    QFETCH(QPoint, start);
    QFETCH(QList<QPoint>, landed);
    QFETCH(QPoint, then);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    CellView *view = showTable(t);
    QVERIFY(view);
    const QMap<QPoint, QString> before = allTexts(t);
    QVERIFY(clickCell(view, start));
    ShownMessages shown;
    QStringList values;
    for (int k = 1; k <= 14; ++k) {
        values << QString::number(-k);
        // Key by key to what has the focus: the first opens the editor, the rest go into it.
        for (const QChar ch : values.last())
            QTest::keyClick(focused(view), ch.toLatin1());
        QTest::keyClick(focused(view), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QCOMPARE(
        QPoint(t.control->dynamicCall("GetCurrentCol()").toInt(), t.control->dynamicCall("GetCurrentRow()").toInt()),
        then);
    QMap<QPoint, QString> expected = before;
    QSet<int> rows;
    for (int k = 0; k < landed.size(); ++k) {
        expected[landed.at(k)] = values.at(k);
        rows << landed.at(k).y();
    }
    // What the program writes from the values: the inspected count, the check record, the result
    // and the construction conclusion.
    QMap<QPoint, QString> now = allTexts(t);
    for (int row : qAsConst(rows)) {
        for (int column : {6, 15, 16})
            expected[QPoint(column, row)] = now[QPoint(column, row)];
    }
    expected[QPoint(4, 22)] = now[QPoint(4, 22)];
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(now.value(it.key()) == it.value(),
            qPrintable(QStringLiteral("(%1, %2) holds “%3”, not “%4”")
                           .arg(it.key().x())
                           .arg(it.key().y())
                           .arg(now.value(it.key()), it.value())));
    }
    QCOMPARE(shown.texts, QStringList());
    const int failingRows = verifyRows(t, false);
    QVERIFY2(failingRows >= 0, qPrintable(QString::number(failingRows)));
    t.control->hide();
}

// A block another program copied, pasted with Ctrl+V over readings of which the user locked
// three: seven of its values would be refused, by a lock or as no number. Nothing lands, and one
// box names all seven in reading order, every time it is tried.
void tst_CllMeasuredCounts::pasteRefusalNamesEveryRefusedCell()
{
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    t.control->dynamicCall("EnableUndo(int)", 1);
    for (const QPoint &cell : {QPoint(7, 11), QPoint(8, 11), QPoint(9, 12)})
        t.control->dynamicCall("SetCellInput(int, int, int, int)", cell.x(), cell.y(), 0, 5);
    CellView *view = showTable(t);
    QVERIFY(view);
    QVERIFY(turnend::ended(t.cell())); // the load's own changes end with their turn
    const CellWorkbook before = t.cell()->workbook();
    const QMap<QPoint, QString> texts = allTexts(t);
    const int steps = t.cell()->undoDepth();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\t1\tb\t2\r\n3\t4\tc\t5\r\n6\td\t7\t8\r\n"));
    const QString said = QStringLiteral("“a”不能粘贴到第10行第7列：只能输入数字。\n"
                                        "“b”不能粘贴到第10行第9列：只能输入数字。\n"
                                        "“3”不能粘贴到第11行第7列：锁定的单元格，不能修改。\n"
                                        "“4”不能粘贴到第11行第8列：锁定的单元格，不能修改。\n"
                                        "“c”不能粘贴到第11行第9列：只能输入数字。\n"
                                        "“d”不能粘贴到第12行第8列：只能输入数字。\n"
                                        "“7”不能粘贴到第12行第9列：锁定的单元格，不能修改。\n"
                                        "没有粘贴。");
    ShownMessages shown;
    QVERIFY(clickCell(view, {7, 10}));
    QStringList expected;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        expected << said;
        QCOMPARE(shown.texts, expected);
    }
    QVERIFY(allTexts(t) == texts);
    QVERIFY(t.cell()->workbook() == before);
    QCOMPARE(t.cell()->undoDepth(), steps);
    t.control->hide();
}

void tst_CllMeasuredCounts::pasteRefusalNamesEveryValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("lines");
    const QString noNumber = QStringLiteral("“%1”不能粘贴到第10行第%2列：只能输入数字。");
    for (int n = 1; n <= 8; ++n) {
        QStringList values, lines;
        for (int k = 0; k < n; ++k) {
            values << QStringLiteral("x%1").arg(k + 1);
            lines << noNumber.arg(values.last()).arg(7 + k);
        }
        QTest::addRow("%d refused", n) << 7 << values << lines;
    }
    // Three readings left in the row: the values beyond them would land on the check record and
    // the result, which the readings' counts write over at once.
    const QString computed = QStringLiteral("“%1”不能粘贴到第10行第%2列：此处由实测值得出，不能填写。");
    QTest::newRow("four numbers, three readings left")
        << 12 << QStringList {"1", "2", "3", "4"} << QStringList {computed.arg(4).arg(15)};
    QTest::newRow("five numbers, three readings left")
        << 12 << QStringList {"1", "2", "3", "4", "5"}
        << QStringList {computed.arg(4).arg(15), computed.arg(5).arg(16)};
    QTest::newRow("a word among them, three readings left")
        << 12 << QStringList {"1", "x", "3", "4"} << QStringList {noNumber.arg("x").arg(13), computed.arg(4).arg(15)};
}

// A paste of one row of values over readings: nothing lands, and the box names every value that
// would not be placed, its cell and why, however many there are.
void tst_CllMeasuredCounts::pasteRefusalNamesEveryValue()
{
    QFETCH(int, column);
    QFETCH(QStringList, values);
    QFETCH(QStringList, lines);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    CellView *view = showTable(t);
    QVERIFY(view);
    QVERIFY(turnend::ended(t.cell())); // the load's own changes end with their turn
    const QMap<QPoint, QString> texts = allTexts(t);
    QGuiApplication::clipboard()->setText(values.join(QLatin1Char('\t')) + QStringLiteral("\r\n"));
    ShownMessages shown;
    QVERIFY(clickCell(view, {column, 10}));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(turnend::ended(t.cell()));
    QCOMPARE(shown.texts, QStringList {(lines + QStringList {QStringLiteral("没有粘贴。")}).join(QLatin1Char('\n'))});
    QVERIFY(allTexts(t) == texts);
    t.control->hide();
}

// Words pasted over every reading of the ten measured rows: the box the user meets names all 80
// refused cells, and its list scrolls rather than running off the screen.
void tst_CllMeasuredCounts::longPasteRefusalScrolls()
{
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    CellView *view = showTable(t);
    QVERIFY(view);
    QVERIFY(turnend::ended(t.cell())); // the load's own changes end with their turn
    const QMap<QPoint, QString> texts = allTexts(t);
    QStringList rows, lines;
    for (int r = 10; r <= 19; ++r) {
        QStringList values;
        for (int c = 7; c <= 14; ++c) {
            values << QStringLiteral("w%1-%2").arg(r).arg(c);
            lines << QStringLiteral("“%1”不能粘贴到第%2行第%3列：只能输入数字。").arg(values.last()).arg(r).arg(c);
        }
        rows << values.join(QLatin1Char('\t'));
    }
    lines << QStringLiteral("没有粘贴。");
    QGuiApplication::clipboard()->setText(rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QString shownText;
    bool scrolls = false;
    WhenShown box(WhenShown::modalWith<YDKMessageBox>(), [&](QWidget *w) {
        auto *area = w->findChild<QScrollArea *>(QStringLiteral("messageText"));
        QLabel *label = area ? qobject_cast<QLabel *>(area->widget()) : nullptr;
        if (label) {
            shownText = label->text();
            scrolls = area->verticalScrollBar()->maximum() > 0 && area->verticalScrollBar()->isVisible();
        }
        w->close();
    });
    QVERIFY(clickCell(view, {7, 10}));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(box.seen());
    QVERIFY(!box.forced());
    QCOMPARE(shownText, lines.join(QLatin1Char('\n')));
    QVERIFY(scrolls);
    QVERIFY(allTexts(t) == texts);
    t.control->hide();
}

void tst_CllMeasuredCounts::readingWithSpacesIsStoredAsItsNumber_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("number");
    const QList<std::tuple<const char *, QString, QString, double>> forms {
        {"space before", QStringLiteral(" 5"), QStringLiteral("5"), 5},
        {"space after", QStringLiteral("5 "), QStringLiteral("5"), 5},
        {"spaces round a decimal", QStringLiteral(" -5.0 "), QStringLiteral("-5.0"), -5},
        {"full-width spaces", QStringLiteral("\u30005\u3000"), QStringLiteral("5"), 5},
        {"no-break space", QStringLiteral("\u00a05.5"), QStringLiteral("5.5"), 5.5},
        {"no space", QStringLiteral("5"), QStringLiteral("5"), 5},
    };
    for (const char *road : {"typed", "pasted"}) {
        for (const auto &[name, text, stored, number] : forms)
            QTest::addRow("%s, %s", road, name) << road << text << stored << number;
    }
}

// A reading counts as a number with spaces round it (full-width and no-break ones too): typed or
// pasted, the cell stores that number, and the exported workbook holds a number there, as a
// reader of it finds, not a text among the row's numbers.
void tst_CllMeasuredCounts::readingWithSpacesIsStoredAsItsNumber()
{
    QFETCH(QString, road);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(double, number);
    Table t = openLibraryTable();
    QVERIFY(t.controller);
    CellView *view = showTable(t);
    QVERIFY(view);
    ShownMessages shown;
    QVERIFY(clickCell(view, {7, 10}));
    if (road == "typed") {
        // Key by key; what no key gives comes as an input method commits it.
        for (const QChar ch : text) {
            if (ch.unicode() < 128) {
                QTest::keyClick(focused(view), ch.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(ch);
                QApplication::sendEvent(focused(view), &commit);
            }
        }
        QTest::keyClick(focused(view), Qt::Key_Return);
    } else {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(shown.texts, QStringList());
    QCOMPARE(t.text(7, 10), stored);

    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        QSKIP("python3 is not installed");
    if (!xlrdread::installed(python))
        QSKIP("python3-xlrd is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readings.xls"));
    QVERIFY(CellExcelExport::write(t.cell()->workbook(), path));
    const xlrdread::Run xlrd = xlrdread::run(python, QStringLiteral(R"(
import sys, xlrd
cell = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell(9, 6)
print('number|%r' % cell.value if cell.ctype == xlrd.XL_CELL_NUMBER else 'text|%s' % cell.value)
)"),
        path);
    QVERIFY2(xlrd.ok, xlrd.error.constData());
    QCOMPARE(xlrd.output, QStringLiteral("number|%1").arg(number, 0, 'f', 1));
    t.control->hide();
}

QTEST_MAIN(tst_CllMeasuredCounts)
#include "tst_cllmeasuredcounts.moc"
