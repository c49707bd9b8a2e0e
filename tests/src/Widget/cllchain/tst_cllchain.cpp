// The cells whose typed value the controller follows beyond filling and measured cells: a lot's
// capacity, a sampling item's actual count and check record, a row's serial number and the other
// cells of a row still without one. A text that reaches them pasted from another program (Ctrl+V
// or the ribbon's paste), by a cut and paste or a Delete ends as the same text typed ends: the
// same texts in every cell, the same messages, the same saved configuration.
#include "CellControl.h"
#include "CllTestTable.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConclusionOptions.h"
#include "YDKMessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace clltest;

namespace {

constexpr int kRows = 12, kCols = 8;
// The lot's capacity cell, its one sampling item on row 3 (minimum, actual, record, result in
// columns 2 to 5), and serial numbers in column 1 of rows 6 to 11.
constexpr int kFirstSerialRow = 6, kSerialRows = 6;
// A plain cell holding the text a cut takes.
constexpr int kSourceCol = 8, kSourceRow = 12;

QByteArray chainConfig()
{
    QString serials;
    for (int k = 0; k < kSerialRows; ++k)
        serials += QStringLiteral("<SerialNumAct y=\"1\" x=\"%1\" sheet=\"0\"/>").arg(kFirstSerialRow + k);
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><inspectionlot>"
                           "<unit y=\"2\" x=\"1\" value=\"处\"/><sampling>"
                           "<minimum y=\"2\" x=\"3\" value=\"1\" min=\"0\" limit=\"0\" type=\"4\"/>"
                           "<actual y=\"3\" x=\"3\"/><record y=\"4\" x=\"3\" value=\"1\"/>"
                           "<result y=\"5\" x=\"3\" sheet=\"0\" value=\"32\" type=\"1\"/></sampling>"
                           "</inspectionlot><SerialNum>")
        + serials + QStringLiteral("</SerialNum></config>\n"))
        .toUtf8();
}

// A lot of 10 with its counts, rows 6 to 9 numbered 1 to 4 (row 9 holding `fourth`), rows 10
// and 11 not yet.
CellWorkbook chainBook(const QString &sourceText, const QString &fourth)
{
    CellWorkbook book = workbook(kRows, kCols, 1);
    CellSheet &s = book.sheets[0];
    s.cell(2, 1).text = QStringLiteral("10处");
    s.cell(2, 3).text = QStringLiteral("10");
    s.cell(3, 3).text = QStringLiteral("10");
    s.cell(4, 3).text = QStringLiteral("抽查 10处，合格 10处");
    s.cell(5, 3).text = QStringLiteral("100%");
    Cell &record = s.cell(4, 3);
    record.dropList = conclusionOptions(1);
    record.hasDropList = true;
    record.dropStyle = 6;
    Cell &result = s.cell(5, 3);
    result.dropList = conclusionOptions(32);
    result.hasDropList = true;
    result.dropStyle = 6;
    for (int k = 0; k < 3; ++k)
        s.cell(1, kFirstSerialRow + k).text = QString::number(k + 1);
    s.cell(1, kFirstSerialRow + 3).text = fourth;
    s.cell(kSourceCol, kSourceRow).text = sourceText;
    return book;
}

Table openChainTable(const QString &sourceText = QString(), const QString &fourth = QStringLiteral("4"))
{
    Table t = openTable(chainBook(sourceText, fourth), chainConfig());
    t.control->dynamicCall("EnableUndo(int)", 1);
    return t;
}

QStringList allTexts(const Table &t)
{
    QStringList texts;
    for (int r = 1; r <= kRows; ++r) {
        QStringList row;
        for (int c = 1; c <= kCols; ++c)
            row << t.text(c, r);
        texts << row.join(QLatin1Char('|'));
    }
    return texts;
}

QByteArray savedConfig(const Table &t)
{
    QByteArray xml;
    t.controller->getConfigBytes(xml);
    return xml;
}

} // namespace

class tst_CllChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pastedAsTyped_data();
    void pastedAsTyped();
    void undoKeepsWhatTheUserTyped();
    void failedRenumberingKeepsThePastedNumber();
    void lockedCellRefusedEveryTime_data();
    void lockedCellRefusedEveryTime();
};

void tst_CllChain::initTestCase()
{
    CellControl::registerControl();
}

void tst_CllChain::pastedAsTyped_data()
{
    QTest::addColumn<QString>("road"); // "paste" Ctrl+V, "ribbon" 粘贴, "cut" a cut cell pasted, "delete"
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts"); // typed down from the cell, one a row; pasted as one block
    QTest::addColumn<int>("checkColumn"); // a cell the typed road changes
    QTest::addColumn<int>("checkRow");
    QTest::addColumn<QString>("expected");

    struct Kind
    {
        const char *name;
        int column, row;
        QStringList texts;
        int checkColumn, checkRow;
        QString expected;
    };
    const QList<Kind> kinds {
        {"capacity: counts follow", 2, 1, {"12"}, 4, 3, QStringLiteral("抽查 12处，合格 12处")},
        {"capacity with its unit", 2, 1, {"8处"}, 3, 3, QStringLiteral("8")},
        {"capacity refused", 2, 1, {"12.5"}, 2, 1, QStringLiteral("10处")},
        {"capacity too long", 2, 1, {"1234567890"}, 2, 1, QStringLiteral("10处")},
        {"actual count below the minimum", 3, 3, {"9"}, 5, 3, QStringLiteral("×")},
        {"actual count no number", 3, 3, {"十二"}, 4, 3, QStringLiteral("抽查 10处，合格 10处")},
        {"check record", 4, 3, {"抽查 12处，合格 11处"}, 5, 3, QStringLiteral("91.7%")},
        {"check record below the minimum", 4, 3, {"抽查 8处，合格 8处"}, 5, 3, QStringLiteral("×")},
        {"serial number renumbers the following", 1, 6, {"10"}, 1, 9, QStringLiteral("13")},
        {"serial number no number", 1, 7, {"abc"}, 1, 7, QStringLiteral("2")},
        {"unnumbered row gets the next number", 3, 10, {"x"}, 1, 10, QStringLiteral("5")},
        {"two unnumbered rows, top first", 3, 10, {"x", "y"}, 1, 11, QStringLiteral("6")},
        {"block of serial numbers, top first", 1, 6, {"10", "20"}, 1, 9, QStringLiteral("22")},
    };
    for (const Kind &kind : kinds) {
        for (const char *road : {"paste", "ribbon", "cut"}) {
            if (QByteArray(road) == "cut" && kind.texts.size() > 1)
                continue;
            QTest::addRow("%s, %s", kind.name, road)
                << QString::fromLatin1(road) << kind.column << kind.row << kind.texts << kind.checkColumn
                << kind.checkRow << kind.expected;
        }
    }
    // Delete empties the cell as typing nothing into it does.
    QTest::newRow("capacity cleared, delete") << "delete" << 2 << 1 << QStringList {""} << 2 << 1 << QString();
    QTest::newRow("actual count cleared, delete")
        << "delete" << 3 << 3 << QStringList {""} << 4 << 3 << QStringLiteral("抽查 10处，合格 10处");
    QTest::newRow("check record cleared, delete") << "delete" << 4 << 3 << QStringList {""} << 5 << 3 << "100%";
}

void tst_CllChain::pastedAsTyped()
{
    QFETCH(QString, road);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    QFETCH(int, checkColumn);
    QFETCH(int, checkRow);
    QFETCH(QString, expected);

    QStringList typedMessages;
    Table typed = openChainTable();
    {
        ShownMessages shown;
        for (int k = 0; k < texts.size(); ++k)
            typed.cell()->userEdit(column, row + k, texts.at(k));
        typedMessages = shown.texts;
    }
    QCOMPARE(typed.text(checkColumn, checkRow), expected);

    Table other = openChainTable(road == QLatin1String("cut") ? texts.value(0) : QString());
    ShownMessages shown;
    CellControl *cell = other.cell();
    if (road == QLatin1String("delete")) {
        cell->userClick(column, row, 1);
        cell->userClearSelection(false);
    } else if (road == QLatin1String("cut")) {
        cell->userClick(kSourceCol, kSourceRow, 1);
        cell->userCut();
        cell->userClick(column, row, 1);
        cell->userPaste();
        // The cut cell is no cell of the form: only the target differs from typing.
        QCOMPARE(other.text(kSourceCol, kSourceRow), QString());
    } else {
        QGuiApplication::clipboard()->setText(texts.join(QStringLiteral("\r\n")));
        cell->userClick(column, row, 1);
        if (road == QLatin1String("paste")) {
            cell->userPaste();
        } else {
            other.control->dynamicCall("Paste(int, int, int, int, int)", column, row, 2, 1, 1);
            other.controller->applyCellChanges();
        }
    }
    // A capacity or count typing refuses is refused whole when pasted: the form stays as it was,
    // as typing leaves it, with the words typing gets, naming the value and its cell.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const bool refusedWhole = road != QLatin1String("delete")
        && (tag.startsWith(QLatin1String("capacity ")) || tag.startsWith(QLatin1String("actual count ")))
        && typed.text(column, row) != texts.value(0) && !typedMessages.isEmpty();
    if (refusedWhole) {
        QString why = typedMessages.value(0);
        if (why.endsWith(QLatin1Char('!')))
            why.chop(1);
        QCOMPARE(shown.texts,
            QStringList {QStringLiteral("“%1”不能粘贴到第%2行第%3列：%4。\n没有粘贴。")
                             .arg(texts.value(0))
                             .arg(row)
                             .arg(column)
                             .arg(why)});
    } else {
        QCOMPARE(shown.texts, typedMessages);
    }
    if (refusedWhole) {
        Table untouched = openChainTable(road == QLatin1String("cut") ? texts.value(0) : QString());
        if (road == QLatin1String("cut"))
            untouched.control->dynamicCall(
                "SetCellString(int, int, int, QString)", kSourceCol, kSourceRow, 0, QString());
        QCOMPARE(allTexts(other), allTexts(untouched));
        // Typing it left the form as it was too.
        QCOMPARE(allTexts(typed), allTexts(openChainTable()));
        return;
    }
    QCOMPARE(allTexts(other), allTexts(typed));
    QCOMPARE(savedConfig(other), savedConfig(typed));
    // Nothing is taken for the user's news twice: the next action finds the cells as they are.
    const QStringList after = allTexts(other);
    other.controller->applyCellChanges();
    QCOMPARE(allTexts(other), after);
}

void tst_CllChain::undoKeepsWhatTheUserTyped()
{
    // An undo brings back the counts the paste replaced, and what the user typed before the
    // paste stays what it was: the capacity's road does not run again over it.
    Table t = openChainTable();
    t.cell()->userEdit(3, 3, QStringLiteral("12"));
    QCOMPARE(t.text(4, 3), QStringLiteral("抽查 12处，合格 12处"));
    t.cell()->userEdit(5, 3, QStringLiteral("95%"));
    QTest::qWait(1); // the typed value's step ends with its turn
    const QStringList beforePaste = allTexts(t);

    QGuiApplication::clipboard()->setText(QStringLiteral("20"));
    t.cell()->userClick(2, 1, 1);
    t.cell()->userPaste();
    QCOMPARE(t.text(2, 1), QStringLiteral("20处"));
    QCOMPARE(t.text(3, 3), QStringLiteral("20"));
    QCOMPARE(t.text(5, 3), QStringLiteral("100%"));
    QTest::qWait(1);
    const QStringList afterPaste = allTexts(t);

    t.cell()->userUndo();
    QCOMPARE(allTexts(t), beforePaste);
    QTest::qWait(1);
    t.cell()->userRedo();
    QCOMPARE(allTexts(t), afterPaste);
    QTest::qWait(1);
    // The ribbon's undo follows the same way.
    t.control->dynamicCall("Undo()");
    t.controller->applyCellChanges(true); // as the ribbon\'s 撤销 tells it
    QCOMPARE(allTexts(t), beforePaste);
}

void tst_CllChain::failedRenumberingKeepsThePastedNumber()
{
    // A following number cell that holds no number stops the renumbering with its message; the
    // typed number stays, and so does the pasted one.
    const QString invalid = QStringLiteral("Invalid integer [x]");
    Table typed = openChainTable(QString(), QStringLiteral("x"));
    {
        ShownMessages shown;
        typed.cell()->userEdit(1, 6, QStringLiteral("10"));
        QCOMPARE(shown.texts, QStringList {invalid});
    }
    QCOMPARE(typed.text(1, 6), QStringLiteral("10"));
    QCOMPARE(typed.text(1, 7), QStringLiteral("2"));

    Table pasted = openChainTable(QString(), QStringLiteral("x"));
    ShownMessages shown;
    QGuiApplication::clipboard()->setText(QStringLiteral("10"));
    pasted.cell()->userClick(1, 6, 1);
    pasted.cell()->userPaste();
    QCOMPARE(shown.texts, QStringList {invalid});
    QCOMPARE(allTexts(pasted), allTexts(typed));
}

void tst_CllChain::lockedCellRefusedEveryTime_data()
{
    QTest::addColumn<QString>("road"); // "paste" Ctrl+V, "cut", "delete"
    QTest::addColumn<QString>("said");
    // A paste names the value the locked cell refused, and the cell.
    QTest::newRow("paste") << "paste"
                           << QStringLiteral("“y”不能粘贴到第%1行第%2列：锁定的单元格，不能修改。\n没有粘贴。")
                                  .arg(kSourceRow)
                                  .arg(kSourceCol);
    QTest::newRow("cut") << "cut" << QStringLiteral("所选区域中有锁定的单元格，不能修改，没有剪切。");
    QTest::newRow("delete") << "delete" << QStringLiteral("所选区域中有锁定的单元格，不能修改，没有清除。");
}

// A block over a locked cell of no request form is refused whole, and said each time the user
// tries again: a refusal left unsaid would look like a paste, cut or Delete that did nothing.
void tst_CllChain::lockedCellRefusedEveryTime()
{
    QFETCH(QString, road);
    QFETCH(QString, said);
    Table t = openChainTable(QStringLiteral("锁定的"));
    t.control->dynamicCall("SetCellInput(int, int, int, int)", kSourceCol, kSourceRow, 0, 5);
    const QStringList before = allTexts(t);
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ty"));
    ShownMessages shown;
    QStringList expected;
    for (int k = 0; k < 3; ++k) {
        if (road == QLatin1String("paste")) {
            t.cell()->userClick(kSourceCol - 1, kSourceRow, 1);
            t.cell()->userPaste();
        } else {
            t.cell()->userSelect(kSourceCol - 1, kSourceRow, kSourceCol, kSourceRow);
            if (road == QLatin1String("cut"))
                t.cell()->userCut();
            else
                t.cell()->userClearSelection(false);
        }
        expected << said;
        QCOMPARE(shown.texts, expected);
    }
    QCOMPARE(allTexts(t), before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x\ty"));
}

QTEST_MAIN(tst_CllChain)
#include "tst_cllchain.moc"
