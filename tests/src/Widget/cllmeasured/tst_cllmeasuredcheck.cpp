// Measured cells after the user, over a real spreadsheet control with its events raised through
// the control's user-action simulators: typed values against their tolerance, digits and pass
// rates for the selection or the whole table, option cells, and the first fill at load.
#include "CellControl.h"
#include "CellDocument.h"
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKMessageBox.h"
#include "YDKTableFile.h"

#include <QPoint>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// The cast relies on the control having been created with CellControl::ClassId. Through it the
// tests reach the user-action simulators, which are not called through dynamicCall here.
CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

QByteArray config(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + body + QStringLiteral("</config>"))
        .toUtf8();
}

// The edit chain's step, callable on its own.
class Controller : public YDKCllWidget
{
public:
    using YDKCllWidget::checkMeasuredInput;
    using YDKCllWidget::YDKCllWidget;
};

// A control with two sheets of 16 rows and 26 columns and a controller over the configuration,
// its edit and check events connected as the initialisation connects them.
struct Table
{
    // The controller keeps a raw pointer to the control, and the control's signals are connected
    // to it. Declared second, it is destroyed first, and Qt then drops the connections before the
    // control goes.
    std::unique_ptr<QAxWidget> control;
    std::unique_ptr<Controller> controller;

    // The cells in checkCells become type 4, the type the option tests use for check cells. The
    // other cells keep their default type, which is enough where a test only writes a check value.
    explicit Table(const QByteArray &configBytes, const QList<QPoint> &checkCells = {})
    {
        control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
        CellWorkbook book;
        book.sheets[0].resize(16, 26);
        CellSheet second;
        second.resize(16, 26);
        book.sheets.append(second);
        // The types are written into the local workbook, so this has to come before it is handed
        // to the control.
        for (const QPoint &p : checkCells)
            book.sheets[0].cell(p.x(), p.y()).type = 4;
        cellOf(control.get())->setWorkbook(book);
        controller = std::make_unique<Controller>(
            nullptr, QStringLiteral("t"), control.get(), configBytes, QStringLiteral("表"));
        // With these connections an edit or toggle by the simulators runs the controller's own
        // handlers, and the tests need not call them.
        QObject::connect(control.get(), &QAxWidget::EditFinish, controller.get(), &YDKCllWidget::editFinish);
        QObject::connect(
            control.get(), &QAxWidget::CheckCellChanged, controller.get(), &YDKCllWidget::checkCellChanged);
    }
    CellControl *cells() const { return cellOf(control.get()); }
    // Looks at sheet 0 only. A negative index means that the cell shows no mark.
    int picture(int c, int r) const { return cells()->workbook().sheets[0].cell(c, r).picture; }
    QString text(int c, int r, int s = 0) const
    {
        return control->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
    }
    void setText(int c, int r, const QString &text) const
    {
        control->dynamicCall("SetCellString(int, int, int, QString)", c, r, 0, text);
    }
    int check(int c, int r) const { return control->dynamicCall("GetCellDouble(int, int, int)", c, r, 0).toInt(); }
    // Writes the value through the control's method and not as a user's toggle. Tests use it to
    // lay out the starting state; userToggleCheck makes the change under test.
    void setCheck(int c, int r, int on) const
    {
        control->dynamicCall("SetCellDouble(int, int, int, int)", c, r, 0, on);
    }
};

// The arguments are column first, while the attributes are y for the column and x for the row.
// Extra attributes must begin with a space, because they follow the data attribute directly.
QString formula(int column, int row, int sheet, const QString &data, const QString &extra = QString())
{
    // The last arg() fills %4 and %5 in one pass, so a percent sign in the tolerance cannot be
    // mistaken for the place of the extra attributes.
    return QStringLiteral("<formula y=\"%1\" x=\"%2\" sheet=\"%3\" data=\"%4\"%5/>")
        .arg(column)
        .arg(row)
        .arg(sheet)
        .arg(data.toHtmlEscaped(), extra);
}

QString cell(const char *tag, int column, int row, int sheet = 0)
{
    return QStringLiteral("<%1 y=\"%2\" x=\"%3\" sheet=\"%4\"/>")
        .arg(QLatin1String(tag))
        .arg(column)
        .arg(row)
        .arg(sheet);
}

} // namespace

// Most tests here go through the control's simulated user actions or the controller's
// initialisation, and so cover the way from the event to the cell. The fitting and the range of
// drawn values are left to the other test class.
class tst_CllMeasuredCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedValue_data();
    void typedValue();
    void emptiedCellEndsTheChain();
    void settings_data();
    void settings();
    void fullPassRateLeavesNoFailingValue();
    void optionCells_data();
    void optionCells();
    void firstFill_data();
    void firstFill();
    void libraryTableFilledOnce();
};

void tst_CllMeasuredCheck::initTestCase()
{
    CellControl::registerControl();
}

void tst_CllMeasuredCheck::typedValue_data()
{
    // Per record the tolerances of its items on row 2, in configuration order; every record holds
    // the random cell (3, 2).
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("texts"); // the cell's text after each edit
    QTest::addColumn<QList<bool>>("marked"); // a mark after each edit
    // The number of message boxes over all edits of the row, not per edit.
    QTest::addColumn<int>("refusals");

    using Records = QList<QStringList>;
    // 5 is the included bound and stays unmarked, 5.1 is marked, and 0 takes the mark away again.
    // A failing number is kept in the cell: the mark is its only consequence.
    QTest::newRow("[-5,5]: 5, 5.1, 0") << Records {{"[-5,5]"}} << QStringList {"5", "5.1", "0"}
                                       << QStringList {"5", "5.1", "0"} << QList<bool> {false, true, false} << 0;
    // The open low end excludes 0 itself, so it is marked, while the included 10 loses that mark.
    QTest::newRow("(0,10]: 0, 10") << Records {{"(0,10]"}} << QStringList {"0", "10"} << QStringList {"0", "10"}
                                   << QList<bool> {true, false} << 0;
    // The refused edit has to restore both the text and its mark, so the cell still reads as the
    // failing 5.1.
    QTest::newRow("not a number keeps text and mark") << Records {{"[-5,5]"}} << QStringList {"5.1", "abc"}
                                                      << QStringList {"5.1", "5.1"} << QList<bool> {true, true} << 1;
    // An empty cell has no reading to judge. It is accepted without a message, and the mark of the
    // 7 goes.
    QTest::newRow("emptied loses the mark")
        << Records {{"[-5,5]"}} << QStringList {"7", ""} << QStringList {"7", ""} << QList<bool> {true, false} << 0;
    // The empty tolerance passes the row on to the next item; the third never decides.
    QTest::newRow("first usable item decides") << Records {{"", "[0,1]", "[0,10]"}} << QStringList {"5", "0.5"}
                                               << QStringList {"5", "0.5"} << QList<bool> {true, false} << 0;
    // Without a tolerance a number is taken unmarked; words are refused all the same, as a paste
    // of them is.
    QTest::newRow("no usable item: a number unmarked, words refused")
        << Records {{""}} << QStringList {"99", "abc"} << QStringList {"99", "99"} << QList<bool> {false, false} << 1;
    // Words a number parser takes are no readings: they would count as failing points.
    for (const char *word : {"nan", "inf", "-inf", "infinity", "0x10"}) {
        // Each word follows a marked 5.1. If it were taken as a number the text would change, and
        // if the cell were treated as emptied the mark would go. Both stay, with one message.
        QTest::addRow("%s refused", word) << Records {{"[-5,5]"}} << QStringList {"5.1", QString::fromLatin1(word)}
                                          << QStringList {"5.1", "5.1"} << QList<bool> {true, true} << 1;
    }
    // Each record checks the cell in turn: the last one's verdict is what stays.
    QTest::newRow("two records, last outside")
        << Records {{"[0,10]"}, {"[0,1]"}} << QStringList {"5"} << QStringList {"5"} << QList<bool> {true} << 0;
    // The same tolerances as in the row before, in the other order: 5 fails [0,1] first and then
    // passes [0,10], so no mark remains.
    QTest::newRow("two records, last inside")
        << Records {{"[0,1]"}, {"[0,10]"}} << QStringList {"5"} << QStringList {"5"} << QList<bool> {false} << 0;
    // The refused text is put back before the second record looks: one message, and the old
    // value is checked again.
    QTest::newRow("two records, one refusal") << Records {{"[0,10]"}, {"[0,1]"}} << QStringList {"0.5", "abc"}
                                              << QStringList {"0.5", "0.5"} << QList<bool> {false, false} << 1;
}

void tst_CllMeasuredCheck::typedValue()
{
    QFETCH(QList<QStringList>, records);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, marked);
    QFETCH(int, refusals);
    QString body;
    for (const QStringList &tolerances : records) {
        body += QStringLiteral("<measured>");
        for (int i = 0; i < tolerances.size(); ++i) {
            // The items share row 2 and take columns 2, 3 and so on, so each has a key of its own.
            // They all list the same random cell, which leaves the choice of the deciding item to
            // their order and their tolerances.
            body += QStringLiteral("<item>") + formula(2 + i, 2, 0, tolerances.at(i)) + cell("random", 3, 2)
                + QStringLiteral("</item>");
        }
        body += QStringLiteral("</measured>");
    }
    Table t(config(body));
    // Has to exist before the first edit, as it stands in for the message boxes and collects their
    // texts for the comparison at the end.
    YDKMessageBoxScript script;
    for (int i = 0; i < typed.size(); ++i) {
        // The edits build on each other: a refused text is replaced by what the previous edit
        // left, which is why the rows begin with a number before they type a word.
        t.cells()->userEdit(3, 2, typed.at(i));
        QCOMPARE(t.text(3, 2), texts.at(i));
        QCOMPARE(t.picture(3, 2) >= 0, marked.at(i));
    }
    // Compares the whole list, so a second message for one refusal fails just as a missing one
    // does. With no refusals expected the list must be empty.
    QCOMPARE(script.texts(), QStringList(QVector<QString>(refusals, QStringLiteral("只能输入数字!")).toList()));
}

void tst_CllMeasuredCheck::emptiedCellEndsTheChain()
{
    Table t(config(QStringLiteral("<measured><item>") + formula(2, 2, 0, QStringLiteral("[0,1]")) + cell("random", 3, 2)
        + QStringLiteral("</item></measured>")));
    QString empty;
    // True means that the input was a measured cell's and is dealt with, so the later steps of the
    // edit chain are not needed. An emptied measured cell counts as dealt with too.
    QVERIFY(t.controller->checkMeasuredInput(empty, 3, 2, 0));
    QString text = QStringLiteral("5");
    // (4, 2) is on the tolerance's row but is not listed as a random cell. The answer is false,
    // and the 5 is not judged against [0,1]: the cell gets no mark.
    QVERIFY(!t.controller->checkMeasuredInput(text, 4, 2, 0));
    // Same column and row, but the random cell is on sheet 0. The sheet is part of the match.
    QVERIFY(!t.controller->checkMeasuredInput(text, 3, 2, 1));
    QCOMPARE(t.picture(4, 2), -1);
}

namespace {

// Items as "row,column,sheet" with digits and pass rate 10: a rows record on sheets 0 and 1
// (among them row 1/column 23 and row 12/column 3, whose digits run together, and one whose
// digits are fixed), and a group record whose check cells (6, 1) and (8, 1) choose column 6 or 8
// of row 3.
QByteArray settingsConfig()
{
    // Digits are filled in per item, before the text goes to formula(). The pass rate is 10
    // throughout, so a new rate shows up in any item.
    const QString settings = QStringLiteral(" digits=\"%1\" passrate=\"10\"");
    QString rows;
    // The tuples are row, column, sheet and digits, while formula() takes the column first, hence
    // the swapped indices below. The item with -100 is the one whose digits are expected to stay
    // as they are.
    for (const auto &item : {std::make_tuple(2, 2, 0, 1), std::make_tuple(2, 2, 1, 1), std::make_tuple(1, 23, 0, 1),
             std::make_tuple(12, 3, 0, 1), std::make_tuple(5, 2, 0, -100)}) {
        rows += QStringLiteral("<item>")
            + formula(std::get<1>(item), std::get<0>(item), std::get<2>(item), QStringLiteral("[0,10]"),
                settings.arg(std::get<3>(item)))
            + QStringLiteral("</item>");
    }
    const QString group = cell("selection", 6, 1) + cell("selection", 8, 1) + QStringLiteral("<item>")
        + formula(6, 3, 0, QStringLiteral("[0,10]"), settings.arg(1)) + QStringLiteral("</item><item>")
        + formula(8, 3, 0, QStringLiteral("[0,10]"), settings.arg(1)) + QStringLiteral("</item>");
    return config(QStringLiteral("<measured>") + rows + QStringLiteral("</measured><measured>") + group
        + QStringLiteral("</measured>"));
}

QMap<QString, int> formulaSettings(const QByteArray &configBytes, bool passRates)
{
    // Parses the given bytes afresh, so the result shows what a saved configuration holds and not
    // what a controller has in memory.
    YDKCllConfig parsed(nullptr, configBytes, QStringLiteral("表"));
    QMap<QString, int> values;
    for (int i = 0; i < parsed.measuredCount(); ++i) {
        for (const YDKCllConfig::MeasuredFormulaInfo &item : parsed.measuredAt(i).formulas) {
            // The key joins row, column and sheet with commas, as in "1,23,0" and "12,3,0".
            // Without separators both would read 1230, and one item would take the other's
            // settings.
            values.insert(YDKCllConfig::measuredFormulaKey(item.row, item.column, item.sheet),
                passRates ? item.passRate : item.digits);
        }
    }
    return values;
}

} // namespace

void tst_CllMeasuredCheck::settings_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QRect>("selection"); // on sheet 0; scope 1 only
    QTest::addColumn<int>("checkedColumn"); // the group's check cell at 1, -1 none
    QTest::addColumn<QStringList>("digitsSet"); // keys that take the new digits
    QTest::addColumn<QStringList>("passRatesSet"); // keys that take the new pass rate

    // Item (5, 2) is missing because its digits are fixed. It does take a new pass rate, so the
    // whole-table row adds it for that list alone.
    const QStringList all {"2,2,0", "2,2,1", "1,23,0", "12,3,0", "3,6,0", "3,8,0"};
    QTest::newRow("whole table") << 0 << QRect() << -1 << all << (all + QStringList {"5,2,0"});
    // The selection covers (3, 2) and (4, 2), not the tolerance cell at (2, 2): an item is found
    // by its row. The item on the same row of sheet 1 must stay out.
    QTest::newRow("two cells of one row")
        << 1 << QRect(3, 2, 2, 1) << -1 << QStringList {"2,2,0"} << QStringList {"2,2,0"};
    QTest::newRow("row 1 column 23") << 1 << QRect(23, 1, 1, 1) << -1 << QStringList {"1,23,0"}
                                     << QStringList {"1,23,0"};
    QTest::newRow("row 12 column 3") << 1 << QRect(3, 12, 1, 1) << -1 << QStringList {"12,3,0"}
                                     << QStringList {"12,3,0"};
    QTest::newRow("fixed digits") << 1 << QRect(2, 5, 1, 1) << -1 << QStringList() << QStringList {"5,2,0"};
    // The selected cells (6, 3) to (8, 3) take in both tolerance cells of the group, yet neither
    // item changes, since no check cell says which of them applies.
    QTest::newRow("group with every check cell off") << 1 << QRect(6, 3, 3, 1) << -1 << QStringList() << QStringList();
    // With column 8 on, only the item of that column takes the settings, although the selection
    // covers column 6 as well.
    QTest::newRow("group with column 8 on")
        << 1 << QRect(6, 3, 3, 1) << 8 << QStringList {"3,8,0"} << QStringList {"3,8,0"};
    // Rows 7 and 8 hold no item. The group's check cell at column 6 is on, which must not be
    // enough to change its item on row 3.
    QTest::newRow("row without items") << 1 << QRect(3, 7, 2, 2) << 6 << QStringList() << QStringList();
}

void tst_CllMeasuredCheck::settings()
{
    QFETCH(int, scope);
    QFETCH(QRect, selection);
    QFETCH(int, checkedColumn);
    QFETCH(QStringList, digitsSet);
    QFETCH(QStringList, passRatesSet);
    Table t(settingsConfig());
    if (checkedColumn >= 0)
        t.setCheck(checkedColumn, 1, 1);
    // A default QRect is not valid, so the whole-table row selects nothing. right() and bottom()
    // are inclusive: QRect(3, 2, 2, 1) gives columns 3 to 4 on row 2, which is what userSelect is
    // given.
    if (selection.isValid())
        t.cells()->userSelect(selection.left(), selection.top(), selection.right(), selection.bottom());
    // Kept as copies from before the change, since they are the expected values for the items
    // outside the scope.
    const QMap<QString, int> digitsBefore = t.controller->measuredDigits();
    const QMap<QString, int> passRatesBefore = t.controller->measuredPassRates();

    // 2 and 55 differ from all starting values (1 or -100 digits, rate 10), so each change and
    // each wrong change can be seen.
    t.controller->setMeasuredDigits(2, scope);
    t.controller->setMeasuredPassRate(55, scope);

    QByteArray saved;
    t.controller->getConfigBytes(saved);
    const QMap<QString, int> savedDigits = formulaSettings(saved, false);
    const QMap<QString, int> savedPassRates = formulaSettings(saved, true);
    // QMap keys come sorted, so the lists can be compared directly. The save must neither lose an
    // item nor add one.
    QCOMPARE(savedDigits.keys(), digitsBefore.keys());
    for (const QString &key : digitsBefore.keys()) {
        const int digits = digitsSet.contains(key) ? 2 : digitsBefore.value(key);
        const int passRate = passRatesSet.contains(key) ? 55 : passRatesBefore.value(key);
        // The controller's maps and the saved bytes are checked side by side: a setting that
        // reached only one of them would be lost at the next load or not used until then.
        QCOMPARE(t.controller->measuredDigits().value(key), digits);
        QCOMPARE(savedDigits.value(key), digits);
        QCOMPARE(t.controller->measuredPassRates().value(key), passRate);
        QCOMPARE(savedPassRates.value(key), passRate);
    }
}

void tst_CllMeasuredCheck::fullPassRateLeavesNoFailingValue()
{
    QString randoms;
    // Twenty random cells, columns 3 to 22. At the configured rate of 0 all of them would fail, so
    // a single passing value would already show a difference, and twenty leave no room for luck.
    for (int c = 3; c < 23; ++c)
        randoms += cell("random", c, 2);
    Table t(config(QStringLiteral("<measured><item>")
        + formula(2, 2, 0, QStringLiteral("[0,10]"), QStringLiteral(" digits=\"0\" passrate=\"0\"")) + randoms
        + QStringLiteral("</item></measured>")));
    // Scope 0 is the whole table, so no selection is needed.
    t.controller->setMeasuredPassRate(100, 0);
    // The record is fetched after the rate was set. A copy taken earlier would still carry the
    // rate of 0.
    t.controller->fillMeasuredItem(t.controller->getCllConfig()->measuredAt(0), 0, 0, 0);
    for (int c = 3; c < 23; ++c) {
        const int value = t.text(c, 2).toInt();
        QVERIFY2(value >= 0 && value <= 10, qPrintable(t.text(c, 2)));
        QCOMPARE(t.picture(c, 2), -1);
    }
}

namespace {

// The first record's check cells (4, 2), (6, 2), (8, 2) choose the tolerance of row 3 for the
// random cells (10, 3), (11, 3); the second record's (4, 6), (6, 6) choose that of row 7 for
// (10, 7). Row 12 has three cells of type 4, row 13 one.
const QList<QPoint> kCheckCells {{4, 2}, {6, 2}, {8, 2}, {4, 6}, {6, 6}, {2, 12}, {3, 12}, {4, 12}, {2, 13}};

QByteArray optionConfig(bool withSampling)
{
    // The three items list the same two cells, so the range of the values found there tells which
    // item was used.
    const QString randoms = cell("random", 10, 3) + cell("random", 11, 3);
    QString first = cell("selection", 4, 2) + cell("selection", 6, 2) + cell("selection", 8, 2);
    const char *tolerances[] = {"[0,10]", "[100,200]", "[1000,2000]"};
    for (int k = 0; k < 3; ++k) {
        // k runs over columns 4, 6 and 8, the columns of the check cells on row 2. This shared
        // column ties a check cell to its tolerance, and the ranges do not overlap.
        first += QStringLiteral("<item>") + formula(4 + 2 * k, 3, 0, QString::fromLatin1(tolerances[k])) + randoms
            + QStringLiteral("</item>");
    }
    const QString second = cell("selection", 4, 6) + cell("selection", 6, 6) + QStringLiteral("<item>")
        + formula(4, 7, 0, QStringLiteral("[0,10]")) + cell("random", 10, 7) + QStringLiteral("</item><item>")
        + formula(6, 7, 0, QStringLiteral("[100,200]")) + cell("random", 10, 7) + QStringLiteral("</item>");
    // The sampling cells lie on row 15, away from the cells under test. What matters is that they
    // are configured, because that switches on the exclusive behaviour of type 4 cells.
    const QString sampling
        = QStringLiteral("<inspectionlot><sampling><minimum y=\"20\" x=\"15\"/><actual y=\"21\" x=\"15\"/>"
                         "<record y=\"22\" x=\"15\"/><result y=\"23\" x=\"15\"/></sampling></inspectionlot>");
    return config((withSampling ? sampling : QString()) + QStringLiteral("<measured>") + first
        + QStringLiteral("</measured><measured>") + second + QStringLiteral("</measured>"));
}

} // namespace

void tst_CllMeasuredCheck::optionCells_data()
{
    QTest::addColumn<bool>("withSampling");
    QTest::addColumn<QList<QPoint>>("on"); // check cells at 1 before the toggle
    QTest::addColumn<QPoint>("toggled");
    QTest::addColumn<QList<QPoint>>("onAfter");
    QTest::addColumn<int>("filledLow"); // row 3's random cells lie in [low, 2 × low + ...]; -1: unchanged
    QTest::addColumn<int>("filledHigh");

    // Turning on (6, 2) clears (4, 2) and (8, 2), but (4, 6) belongs to the second record and
    // stays on. Row 3 is then filled from [100,200], the tolerance in column 6.
    QTest::newRow("first record: on clears its siblings and fills")
        << false << QList<QPoint> {{4, 2}, {8, 2}, {4, 6}} << QPoint(6, 2) << QList<QPoint> {{6, 2}, {4, 6}} << 100
        << 200;
    // Turning off the last option is undone. As the choice has not changed, the values on row 3
    // are kept and not drawn again.
    QTest::newRow("first record: the only one off comes back")
        << false << QList<QPoint> {{4, 2}} << QPoint(4, 2) << QList<QPoint> {{4, 2}} << -1 << -1;
    QTest::newRow("second record: no option behaviour")
        << false << QList<QPoint> {{4, 6}} << QPoint(6, 6) << QList<QPoint> {{4, 6}, {6, 6}} << -1 << -1;
    QTest::newRow("type 4 without sampling items: left alone")
        << false << QList<QPoint> {{2, 12}} << QPoint(3, 12) << QList<QPoint> {{2, 12}, {3, 12}} << -1 << -1;
    QTest::newRow("type 4 with sampling items: exclusive")
        << true << QList<QPoint> {{2, 12}, {4, 12}} << QPoint(3, 12) << QList<QPoint> {{3, 12}} << -1 << -1;
    QTest::newRow("type 4 with sampling items: cannot all be off")
        << true << QList<QPoint> {{2, 12}} << QPoint(2, 12) << QList<QPoint> {{2, 12}} << -1 << -1;
    // Row 13 has one check cell and so no other choice to fall back on. It may be turned off,
    // unlike the last one on row 12.
    QTest::newRow("type 4 with sampling items: a single one is left alone")
        << true << QList<QPoint> {{2, 13}} << QPoint(2, 13) << QList<QPoint>() << -1 << -1;
    QTest::newRow("with sampling items the first record still fills")
        << true << QList<QPoint> {{4, 2}} << QPoint(8, 2) << QList<QPoint> {{8, 2}} << 1000 << 2000;
}

void tst_CllMeasuredCheck::optionCells()
{
    QFETCH(bool, withSampling);
    QFETCH(QList<QPoint>, on);
    QFETCH(QPoint, toggled);
    QFETCH(QList<QPoint>, onAfter);
    QFETCH(int, filledLow);
    QFETCH(int, filledHigh);
    Table t(optionConfig(withSampling), kCheckCells);
    // All check cells are written, those off as well, so the starting state is complete before the
    // one toggle below.
    for (const QPoint &p : kCheckCells)
        t.setCheck(p.x(), p.y(), on.contains(p) ? 1 : 0);
    for (const QPoint &p : {QPoint(10, 3), QPoint(11, 3), QPoint(10, 7)})
        t.setText(p.x(), p.y(), QStringLiteral("old"));

    t.cells()->userToggleCheck(toggled.x(), toggled.y());

    for (const QPoint &p : kCheckCells)
        QCOMPARE(t.check(p.x(), p.y()), onAfter.contains(p) ? 1 : 0);
    for (const QPoint &p : {QPoint(10, 3), QPoint(11, 3)}) {
        if (filledLow < 0) {
            QCOMPARE(t.text(p.x(), p.y()), QStringLiteral("old"));
        } else {
            // "old" reads as 0 here, below the lowest expected bound of 100, so a cell that was
            // not filled fails the range check.
            const int value = t.text(p.x(), p.y()).toInt();
            QVERIFY2(value >= filledLow && value <= filledHigh, qPrintable(t.text(p.x(), p.y())));
        }
    }
    // Holds for each row of data, including the toggle in the second record: its random cell is
    // not filled from these events.
    QCOMPARE(t.text(10, 7), QStringLiteral("old"));
}

void tst_CllMeasuredCheck::firstFill_data()
{
    QTest::addColumn<QByteArray>("configBytes");
    QTest::addColumn<QList<QPoint>>("on"); // check cells at 1 before
    QTest::addColumn<QPoint>("held"); // a random cell holding "7" before; (-1, -1) none
    QTest::addColumn<QList<QPoint>>("onAfter");
    QTest::addColumn<int>("low"); // the random cells' range after; -1: unchanged
    QTest::addColumn<int>("high");

    const QString rowsRecord = QStringLiteral("<measured><item>") + formula(2, 2, 0, QStringLiteral("[100,200]"))
        + cell("random", 3, 2) + cell("random", 4, 2) + QStringLiteral("</item></measured>");
    // Check cells in columns 5 and 3 of row 1 choose the tolerance of row 2.
    const QString group = QStringLiteral("<measured>") + cell("selection", 5, 1) + cell("selection", 3, 1)
        + QStringLiteral("<item>") + formula(5, 2, 0, QStringLiteral("[0,10]")) + cell("random", 3, 2)
        + cell("random", 4, 2) + QStringLiteral("</item><item>") + formula(3, 2, 0, QStringLiteral("[100,200]"))
        + cell("random", 3, 2) + cell("random", 4, 2) + QStringLiteral("</item></measured>");
    const QPoint none(-1, -1);
    QTest::newRow("rows record never filled")
        << config(rowsRecord) << QList<QPoint>() << none << QList<QPoint>() << 100 << 200;
    // One value anywhere in the record is enough to count it as filled: (4, 2) keeps its 7 and (3,
    // 2) stays empty.
    QTest::newRow("rows record with a value")
        << config(rowsRecord) << QList<QPoint>() << QPoint(4, 2) << QList<QPoint>() << -1 << -1;
    // The configuration lists column 5 before column 3. Choosing column 3, with values from
    // [100,200], shows that the place on the sheet decides and not the order of the list.
    QTest::newRow("group without a check: leftmost chosen")
        << config(group) << QList<QPoint>() << none << QList<QPoint> {{3, 1}} << 100 << 200;
    // A check that is already on counts as a choice made earlier, so the record is left alone even
    // though its random cells are empty.
    QTest::newRow("group with a check") << config(group) << QList<QPoint> {{5, 1}} << none << QList<QPoint> {{5, 1}}
                                        << -1 << -1;
}

void tst_CllMeasuredCheck::firstFill()
{
    QFETCH(QByteArray, configBytes);
    QFETCH(QList<QPoint>, on);
    QFETCH(QPoint, held);
    QFETCH(QList<QPoint>, onAfter);
    QFETCH(int, low);
    QFETCH(int, high);
    Table t(configBytes, {{3, 1}, {5, 1}});
    for (const QPoint &p : on)
        t.setCheck(p.x(), p.y(), 1);
    if (held.x() >= 0)
        t.setText(held.x(), held.y(), QStringLiteral("7"));

    // Check cells and the held value are in place by now, since init() looks at them to decide
    // whether a record still needs its first fill.
    t.controller->init();

    for (const QPoint &p : {QPoint(3, 1), QPoint(5, 1)})
        QCOMPARE(t.check(p.x(), p.y()), onAfter.contains(p) ? 1 : 0);
    for (const QPoint &p : {QPoint(3, 2), QPoint(4, 2)}) {
        const QString text = t.text(p.x(), p.y());
        if (low < 0) {
            // Without a fill, the held cell keeps its 7 and the other random cell stays empty.
            // With none at (-1, -1), no cell matches and both must be empty.
            QCOMPARE(text, p == held ? QStringLiteral("7") : QString());
        } else {
            QVERIFY2(text.toInt() >= low && text.toInt() <= high, qPrintable(text));
        }
    }
}

void tst_CllMeasuredCheck::libraryTableFilledOnce()
{
    QByteArray document, configBytes;
    QVERIFY(readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, configBytes));
    QVector<YDKCllConfig::CellInfo> randoms;
    {
        YDKCllConfig parsed(nullptr, configBytes, QStringLiteral("表"));
        for (int i = 0; i < parsed.measuredCount(); ++i)
            randoms += parsed.measuredAt(i).randoms;
    }
    // Without random cells the comparisons below would pass on two empty lists.
    QVERIFY(!randoms.isEmpty());

    // Opens the document and its configuration as the tab container does, and answers the random
    // cells' texts with what a save writes.
    auto open = [&](const QByteArray &doc, const QByteArray &cfg, QByteArray &savedDoc, QByteArray &savedCfg) {
        // Control and controller live only for this call. The second opening therefore knows
        // nothing but the bytes the first one saved.
        QAxWidget control(QString::fromLatin1(CellControl::ClassId));
        CellWorkbook book;
        // A document that does not load gives an empty list, which the size check after the first
        // opening turns into a failure.
        if (!CellDocument::load(doc, &book))
            return QStringList();
        cellOf(&control)->setWorkbook(book);
        YDKCllWidget controller(nullptr, QStringLiteral("t"), &control, cfg, QStringLiteral("表"));
        controller.init();
        QStringList texts;
        for (const YDKCllConfig::CellInfo &c : qAsConst(randoms))
            texts << control.dynamicCall("GetCellString(int, int, int)", c.column, c.row, c.sheet).toString();
        // Saved after init() and after the texts were read, so the document holds the same first
        // values that are returned.
        savedDoc = CellDocument::save(cellOf(&control)->workbook());
        savedCfg.clear();
        controller.getConfigBytes(savedCfg);
        return texts;
    };
    QByteArray doc1, cfg1, doc2, cfg2;
    const QStringList first = open(document, configBytes, doc1, cfg1);
    QCOMPARE(first.size(), randoms.size());
    // Shows that the first opening left values in the table; otherwise two untouched openings
    // would agree as well.
    QVERIFY(std::any_of(first.cbegin(), first.cend(), [](const QString &t) { return !t.isEmpty(); }));
    // The values are random, so a second fill would be expected to draw others. Equal texts show
    // that the saved table is recognised as already filled.
    QCOMPARE(open(doc1, cfg1, doc2, cfg2), first);
}

QTEST_MAIN(tst_CllMeasuredCheck)
#include "tst_cllmeasuredcheck.moc"
