// What the user's clicks and keys raise: the events, their order and arguments, and what read-only
// workbooks, locked cells and select mode 0 hold back.
#include "../PasteTarget.h"
#include "CellClipboard.h"
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "QAxWidget.h"
#include "ResourceMeter.h"

#include <QClipboard>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

// Drives the spreadsheet control as a user would and checks what the host program sees: events in
// order, cell texts, clipboard content, message boxes and undo steps. A test builds a workbook,
// loads it into a new QAxWidget, performs user actions on the CellControl behind it and reads
// results back through dynamicCall. Menus, dialogs and boxes are replaced by static runners on
// CellControl, installed before the action and cleared after it because several capture locals of
// the test. The clipboard is shared too, so tests put their own content there before pasting.
// Table-driven tests get their rows from the matching _data slot.
class tst_CellUserInput : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once before the tests; the class has to be registered before a
    // QAxWidget is created from ClassId.
    void initTestCase() { CellControl::registerControl(); }
    void actionsRaiseTheirEvents_data();
    void actionsRaiseTheirEvents();
    void callLogRecordsEventsBeforeAndAfter();
    void formatDialogChangesOnlyWhatTheUserChanged();
    void formulaWizardBypassesTheFormulaCheck();
    void sortDialogReordersSheets_data();
    void sortDialogReordersSheets();
    void clipboardTextComesBackAsCopied_data();
    void clipboardTextComesBackAsCopied();
    void pasteTakesOwnCellsOnlyWhileTheClipboardHoldsThem();
    void clipboardBounds_data();
    void clipboardBounds();
    void ownBlockThatDoesNotFitIsRefused();
    void undoStepIsOneUserChange_data();
    void undoStepIsOneUserChange();
};

// Each row replays its actions on the sheet built in actionsRaiseTheirEvents() and lists the
// complete event sequence, so an extra, missing or swapped event fails the row. Cells are written
// column first, then row, and the cursor starts at (1, 1).
void tst_CellUserInput::actionsRaiseTheirEvents_data()
{
    QTest::addColumn<QString>("actions"); // ";"-separated
    QTest::addColumn<QStringList>("events"); // generic signal names with their final arguments
    QTest::addColumn<QString>("check"); // "c r text" expected afterwards on sheet 0, or ""

    // SelChanged gives the cell the cursor leaves and then the one it enters, here (1, 1) to (4,
    // 1), and it comes before the click event.
    QTest::newRow("click a cell") << "click 4 1 1" << QStringList {"SelChanged 1,1,4,1", "MouseLClick 4,1,1"} << "";
    // Cells (2, 2) to (3, 3) are merged: the cursor goes to (2, 2), while the click event still
    // names the cell that was hit, (3, 3).
    QTest::newRow("click inside a block goes to its top-left")
        << "click 3 3 1" << QStringList {"SelChanged 1,1,2,2", "MouseLClick 3,3,1"} << "";
    // The cursor is already there, so no SelChanged is raised, but the click is still reported.
    QTest::newRow("click the active cell") << "click 1 1 1" << QStringList {"MouseLClick 1,1,1"} << "";
    // Column 0 stands for the row heading. Both events report column 1 of that row instead, and
    // the last argument, 2, tells a heading click from a cell click.
    QTest::newRow("row heading selects the row")
        << "click 0 3 2" << QStringList {"SelChanged 1,1,1,3", "MouseLClick 1,3,2"} << "";
    QTest::newRow("select mode 0 keeps the cursor")
        << "selectmode0; click 4 1 1" << QStringList {"MouseLClick 4,1,1"} << "";
    QTest::newRow("double click opens no editor")
        << "dclick 4 1" << QStringList {"SelChanged 1,1,4,1", "MouseLClick 4,1,1", "MouseDClick 4,1"} << "4 1 text";
    // The cursor move comes first, then the check event, then the general change event, and
    // ChangesDone closes the change. The cell goes from 0 to 1.
    QTest::newRow("toggle a check cell") << "toggle 4 4"
                                         << QStringList {"SelChanged 1,1,4,4", "CheckCellChanged 4,4",
                                                "ChangeCell 4,4,0", "ChangesDone 0"}
                                         << "4 4 1";
    // The empty list also means that the cursor does not move to the check cell.
    QTest::newRow("read-only blocks the toggle") << "readonly; toggle 4 4" << QStringList() << "4 4 0";
    // The item index counts from 0: the list is 甲, 乙, so index 1 picks 乙. Picking goes through
    // EditFinish like typed input.
    QTest::newRow("pick a drop-list item")
        << "pick 5 5 1" << QStringList {"SelChanged 1,1,5,5", "EditFinish 乙,1", "ChangeCell 5,5,0", "ChangesDone 0"}
        << "5 5 乙";
    // The cursor already stands on (1, 1), so the sequence starts with EditFinish. Enter moves
    // down to (1, 2) only after the change has been reported.
    QTest::newRow("type and press Enter")
        << "edit 1 1 new" << QStringList {"EditFinish new,1", "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,1,2"}
        << "1 1 new";
    // EditFinish is raised because an edit did end, but ChangeCell and ChangesDone are left out
    // since the text is equal. Enter still moves the cursor on.
    QTest::newRow("typing the same text changes nothing")
        << "edit 4 1 text" << QStringList {"SelChanged 1,1,4,1", "EditFinish text,1", "SelChanged 4,1,4,2"}
        << "4 1 text";
    // Delete clears the selection as 清除单元格内容 does: a change, not an edit.
    QTest::newRow("Delete empties the active cell")
        << "move 4 1; delete" << QStringList {"ChangeCell 4,1,0", "ChangesDone 0"} << "4 1 ";
    // A locked cell keeps its text; the refusal is said, so the program can tell the user why.
    QTest::newRow("Delete on a locked cell is refused")
        << "move 1 5; delete" << QStringList {"EditRefused 1,5,0,3"} << "1 5 locked";
    // The last argument of EditRefused tells the refused action apart: 0 for opening or finishing
    // an edit, 2 for a cut, 3 for clearing. The cursor does not move to the locked cell, so there
    // is no SelChanged.
    QTest::newRow("typing into a locked cell is refused")
        << "edit 1 5 x" << QStringList {"EditRefused 1,5,0,0"} << "1 5 locked";
    // The mouse events are raised as on a free cell; the refusal follows when the editor would
    // open.
    QTest::newRow("double click on a locked cell is refused")
        << "move 1 5; dclick 1 5" << QStringList {"MouseLClick 1,5,1", "MouseDClick 1,5", "EditRefused 1,5,0,0"}
        << "1 5 locked";
    // Clearing around the lock would leave only part of what the user meant to clear.
    QTest::newRow("Delete over free and locked cells changes none of them")
        << "select 4 1 1 5; delete" << QStringList {"SelChanged 1,1,4,1", "EditRefused 1,5,0,3"} << "4 1 text";
    // The selection runs from (4, 1) to (1, 5), that is columns 1 to 4 and rows 1 to 5. The
    // refusal names the locked cell, not the cell the cursor is on.
    QTest::newRow("Backspace over a locked cell opens no editor either")
        << "select 4 1 1 5; backspace" << QStringList {"SelChanged 1,1,4,1", "EditRefused 1,5,0,3"} << "4 1 text";
    QTest::newRow("cut over a locked cell is refused whole")
        << "select 4 1 1 5; cut" << QStringList {"SelChanged 1,1,4,1", "EditRefused 1,5,0,2"} << "4 1 text";
    // The range is passed by the caller and the selection is left alone, hence no SelChanged
    // before the refusal.
    QTest::newRow("the call CutRange over a locked cell is refused whole")
        << "cutrange 1 1 4 5" << QStringList {"EditRefused 1,5,0,2"} << "4 1 text";
    // The block covers columns 2 to 4 and rows 1 to 5. The locked cell (2, 5) holds nothing, so it
    // does not block the cut; the text at (4, 1) and the check cell at (4, 4) are the two cells
    // with content, and ChangesDone comes once for both.
    QTest::newRow("cut of free cells beside an empty locked one")
        << "select 4 1 2 5; cut"
        << QStringList {"SelChanged 1,1,4,1", "ChangeCell 4,1,0", "ChangeCell 4,4,0", "ChangesDone 0"} << "4 1 ";
    QTest::newRow("Delete on an empty locked cell changes nothing, says nothing")
        << "move 2 5; delete" << QStringList() << "2 5 ";
    // Read-only is decided before the lock: the same typing that raises EditRefused in a writable
    // workbook raises nothing here.
    QTest::newRow("read-only: typing into a locked cell says nothing")
        << "readonly; edit 1 5 x" << QStringList() << "1 5 locked";
    // SelChanged is raised although both positions read (1, 1), because the cursor now belongs to
    // another sheet. The click has kind 5, the sheet-tab kind.
    QTest::newRow("switch sheets by the tab bar")
        << "switch 1" << QStringList {"SelChanged 1,1,1,1", "MouseLClick 1,1,5"} << "";
    // The menu runner picks the last offered item, so MenuCommand carries 1051, with the cursor
    // cell (1, 1) in front of it.
    QTest::newRow("sheet-tab menu with a chosen item")
        << "rclick 0 0 5" << QStringList {"MenuStart 1,1,5", "MenuCommand 1,1,1051"} << "";
    // The MenuStart handler adds items here as well, but for kind 1 they lead to no menu, so no
    // MenuCommand follows. The right click moves the cursor first.
    QTest::newRow("cell menu collects no items")
        << "rclick 4 2 1" << QStringList {"SelChanged 1,1,4,2", "MenuStart 4,2,1"} << "";
}

// Replays the row's actions against a fresh control and compares the whole event list once they
// have all run. A word that matches no action fails the test, so a typing error in the table
// cannot pass as an action without events.
void tst_CellUserInput::actionsRaiseTheirEvents()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, events);
    QFETCH(QString, check);

    CellDocumentBuilder b;
    b.sheet(0, 5, 5).sheet(1, 2, 2);
    // These cells are what the table's coordinates refer to: a merged block, an unchecked check
    // cell and a drop list with two items.
    b.merge(0, 2, 2, 3, 3).checkCell(4, 4, 0, 0).dropList(5, 5, 0, QStringLiteral("甲\r\n乙\r\n"));
    // Input kind 5 is what locks a cell. One locked cell holds text and the other is empty,
    // because clearing and cutting treat the two differently.
    b.text(4, 1, 0, QStringLiteral("text")).text(1, 5, 0, QStringLiteral("locked")).input(1, 5, 0, 5).input(2, 5, 0, 5);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    // A failed load would make the later event comparisons meaningless, so the return value is
    // checked first.
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes()).toInt(), 1);
    auto *cell = static_cast<CellControl *>(w.controlObject());

    QStringList seen;
    // Connected after the load, so the list starts with the first action. The generic signal
    // delivers every event through one handler, which keeps their relative order; the arguments
    // arrive as a QVariantList behind the void pointer.
    connect(&w, &QAxWidget::signal, &w, [&](const QString &name, int, void *argv) {
        // The editor's own news has tests of its own (tst_cellview).
        if (name.startsWith(QLatin1String("EditChanged")))
            return;
        QStringList values;
        for (const QVariant &v : *static_cast<QVariantList *>(argv))
            values << v.toString();
        // Cuts the signature at the bracket and joins the arguments: SelChanged(int,int,int,int)
        // with 1, 1, 4, 1 becomes "SelChanged 1,1,4,1".
        seen << name.section(QLatin1Char('('), 0, 0) + QLatin1Char(' ') + values.join(QLatin1Char(','));
    });
    // Every right click offers two sheet-tab items; only kind 5 collects them.
    connect(&w, &QAxWidget::MenuStart, &w, [&w](int, int, int) {
        w.dynamicCall("AddPopMenu(int, string, int)", 1050, QStringLiteral("前插表页"), 0);
        w.dynamicCall("AddPopMenu(int, string, int)", 1051, QStringLiteral("后插表页"), 0);
    });
    QVector<QPair<int, QString>> offered;
    // Stands in for the popup menu, which would otherwise wait for a user. It keeps the offered
    // items and returns the id of the last one as the choice.
    CellControl::setMenuRunner([&offered](const QVector<QPair<int, QString>> &items) {
        offered = items;
        return items.last().first;
    });

    for (const QString &action : actions.split(QLatin1Char(';'))) {
        const QStringList a = action.trimmed().split(QLatin1Char(' '));
        // A missing or non-numeric word gives 0, so actions without arguments such as "delete"
        // need no special case. Words are split at blanks, so typed text in the table cannot
        // contain any.
        auto n = [&a](int i) { return a.value(i).toInt(); };
        if (a[0] == QLatin1String("click"))
            cell->userClick(n(1), n(2), n(3));
        else if (a[0] == QLatin1String("dclick"))
            cell->userDoubleClick(n(1), n(2));
        else if (a[0] == QLatin1String("rclick"))
            cell->userRightClick(n(1), n(2), n(3));
        else if (a[0] == QLatin1String("toggle"))
            cell->userToggleCheck(n(1), n(2));
        else if (a[0] == QLatin1String("pick"))
            cell->userPickDropItem(n(1), n(2), n(3));
        else if (a[0] == QLatin1String("edit"))
            cell->userEdit(n(1), n(2), a.value(3));
        else if (a[0] == QLatin1String("select"))
            cell->userSelect(n(1), n(2), n(3), n(4));
        else if (a[0] == QLatin1String("move"))
            w.dynamicCall("MoveToCell(int, int)", n(1), n(2));
        else if (a[0] == QLatin1String("delete"))
            cell->userClearSelection(false);
        else if (a[0] == QLatin1String("backspace"))
            cell->userClearSelection(true);
        else if (a[0] == QLatin1String("cut"))
            cell->userCut();
        else if (a[0] == QLatin1String("cutrange"))
            w.dynamicCall("CutRange(int, int, int, int)", n(1), n(2), n(3), n(4));
        else if (a[0] == QLatin1String("switch"))
            cell->userSwitchSheet(n(1));
        else if (a[0] == QLatin1String("readonly"))
            w.setProperty("WorkbookReadonly", true);
        else if (a[0] == QLatin1String("selectmode0"))
            w.dynamicCall("SetSelectMode(int,int)", 0, 0);
        else
            QFAIL(qPrintable(action));
    }
    // The runner is static and refers to the local list of items, so it is removed before the
    // comparisons below, which return from the function when they fail.
    CellControl::setMenuRunner(nullptr);
    QCOMPARE(seen, events);
    if (actions.contains(QLatin1String("rclick 0 0 5")))
        QCOMPARE(offered.size(), 2);
    // "4 1 " splits into three parts with an empty last one and so expects an empty cell, whereas
    // an empty string skips the check altogether.
    if (!check.isEmpty()) {
        const QStringList c = check.split(QLatin1Char(' '));
        QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", c[0].toInt(), c[1].toInt(), 0).toString(), c.value(2));
    }
}

// Checks the order in which calls and events are logged and that an event's arguments are kept
// both as raised and as the handler left them.
void tst_CellUserInput::callLogRecordsEventsBeforeAndAfter()
{
    CellDocumentBuilder b;
    b.sheet(0, 2, 2);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    auto *cell = static_cast<CellControl *>(w.controlObject());
    // Switched on after the load, so ReadFromBuffer is not among the expected records.
    cell->setCallLogEnabled(true);
    // The handler takes the text by reference, and what it leaves there is what the control
    // stores. It also makes a call of its own, to show how a nested call is logged.
    connect(&w, &QAxWidget::EditFinish, &w, [&w](QString &text, int &) {
        w.dynamicCall("GetCurrentRow()");
        text = text.trimmed();
    });
    cell->userEdit(1, 1, QStringLiteral(" padded "));
    QStringList order;
    for (const CellControl::CallRecord &r : cell->callLog())
        order << QString::fromLatin1(r.signature);
    // The handler's own call is logged inside the event, before the event's record closes.
    QCOMPARE(order,
        QStringList({"GetCurrentRow()", "EditFinish(QString&,int&)", "ChangeCell(int,int,int)", "ChangesDone(int)",
            "SelChanged(int,int,int,int)"}));
    // Index 0 is the handler's GetCurrentRow, so the EditFinish record is at 1. Its "before" holds
    // the text with blanks and its "args" the trimmed one.
    const CellControl::CallRecord &finish = cell->callLog().at(1);
    QVERIFY(finish.event);
    QCOMPARE(finish.before.value(0).toString(), QStringLiteral(" padded "));
    QCOMPARE(finish.args.value(0).toString(), QStringLiteral("padded"));
    QVERIFY(cell->unknownSignatures().isEmpty());
}

// Opens the format dialog three times over one selection: cancelled, accepted in a read-only
// workbook, and accepted in a writable one. Only the last may change cells, and only in the
// property the dialog altered.
void tst_CellUserInput::formatDialogChangesOnlyWhatTheUserChanged()
{
    CellDocumentBuilder b;
    b.sheet(0, 2, 4);
    // The two cells start with different alignments, so copying the whole format of the first over
    // the selection would show up as 4 instead of 1 in the second.
    b.workbook().sheets[0].cell(1, 1).format.align = 4;
    b.workbook().sheets[0].cell(2, 1).format.align = 1;
    // The third selected cell is locked, so the selection mixes free and locked cells.
    b.input(3, 1, 0, 5);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->userSelect(1, 1, 3, 1);
    QStringList changed;
    connect(&w, &QAxWidget::ChangeCell, &w,
        [&](int c, int r, int s) { changed << QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(s); });

    // Returning false is a cancelled dialog: no cell may report a change.
    CellControl::setFormatDialogRunner([](CellControl::FormatDialog &) { return false; });
    w.dynamicCall("CellPropertyDlg()");
    QVERIFY(changed.isEmpty());

    // Returning true accepts the dialog. This runner stays installed for both calls below, so the
    // read-only property is all that differs between them.
    CellControl::setFormatDialogRunner([](CellControl::FormatDialog &d) {
        d.format.fontStyle = 2;
        return true;
    });
    w.setProperty("WorkbookReadonly", true);
    w.dynamicCall("CellPropertyDlg()");
    QVERIFY(changed.isEmpty());
    w.setProperty("WorkbookReadonly", false);
    w.dynamicCall("CellPropertyDlg()");
    CellControl::setFormatDialogRunner(nullptr);
    QCOMPARE(changed, QStringList({"1,1,0", "2,1,0"})); // the locked cell is skipped
    QCOMPARE(w.dynamicCall("GetCellFontStyle(int, int, int)", 2, 1, 0).toInt(), 2);
    // The alignment was not touched in the dialog, so the second cell keeps its own 1 while taking
    // the new font style.
    QCOMPARE(w.dynamicCall("GetCellAlign(int, int, int)", 2, 1, 0).toInt(), 1);
    QCOMPARE(w.dynamicCall("GetCellFontStyle(int, int, int)", 3, 1, 0).toInt(), 0);
}

// A host can refuse typed formulas through AllowInputFormula. The wizard must store its formula
// without raising that event, even with a handler that would say no.
void tst_CellUserInput::formulaWizardBypassesTheFormulaCheck()
{
    CellDocumentBuilder b;
    b.sheet(0, 2, 2).number(1, 1, 0, 4);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    int asked = 0, changes = 0;
    // Sets the answer to 0 and counts the questions, so being asked at all fails the test,
    // whatever is done with the answer.
    connect(&w, &QAxWidget::AllowInputFormula, &w, [&](int, int, int &allow) {
        ++asked;
        allow = 0;
    });
    connect(&w, &QAxWidget::ChangeCell, &w, [&](int, int, int) { ++changes; });
    // Stands in for the wizard's dialog: the formula is handed back without a leading "=" and true
    // accepts it.
    CellControl::setFormulaDialogRunner([](QString &formula) {
        formula = QStringLiteral("A1*2");
        return true;
    });
    w.dynamicCall("FormulaWizard(int, int)", 2, 1);
    CellControl::setFormulaDialogRunner(nullptr);
    QCOMPARE(asked, 0);
    QCOMPARE(changes, 1);
    QCOMPARE(w.dynamicCall("IsFormulaCell(int, int, int)", 2, 1, 0).toInt(), 1);
    // Cell (1, 1) holds 4, so A1*2 shows as 8; the formula was not only stored but calculated.
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 2, 1, 0).toString(), QStringLiteral("8"));
}

void tst_CellUserInput::sortDialogReordersSheets_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("current");
    // Sheet "a" was current at index 0 and moves to index 2, so the current index has to follow
    // it.
    QTest::newRow("reversed") << QVector<int> {2, 1, 0} << QStringList {"c", "b", "a"} << 2;
    // Index 0 appears twice and 2 is absent; applying such an order would duplicate one sheet and
    // lose another.
    QTest::newRow("not a permutation is ignored") << QVector<int> {0, 0, 1} << QStringList {"a", "b", "c"} << 0;
    QTest::newRow("too short is ignored") << QVector<int> {1, 0} << QStringList {"a", "b", "c"} << 0;
}

// Lets the sort dialog return the row's order and checks the labels and the current sheet. An
// order that does not name each of the three sheets once must leave the workbook as it was.
void tst_CellUserInput::sortDialogReordersSheets()
{
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, labels);
    QFETCH(int, current);
    CellDocumentBuilder b;
    b.sheet(0, 1, 1, QStringLiteral("a")).sheet(1, 1, 1, QStringLiteral("b")).sheet(2, 1, 1, QStringLiteral("c"));
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    QStringList offered;
    // Receives the labels in their present order and replaces the proposed order with the row's.
    // It returns true even for bad orders, so the control itself has to turn them down.
    CellControl::setSortDialogRunner([&](const QStringList &l, QVector<int> &o) {
        offered = l;
        o = order;
        return true;
    });
    w.dynamicCall("SortStyleSheetDlg()");
    CellControl::setSortDialogRunner(nullptr);
    QCOMPARE(offered, QStringList({"a", "b", "c"}));
    QStringList now;
    for (int s = 0; s < 3; ++s)
        now << w.dynamicCall("GetSheetLabel(int)", s).toString();
    QCOMPARE(now, labels);
    QCOMPARE(w.dynamicCall("GetCurSheet()").toInt(), current); // sheet "a" stays current
}

// An empty "copied" means that the copy must equal the pasted text exactly. It is filled in where
// the control writes its own form: CRLF after each row, and quotes around a cell that contains
// one.
void tst_CellUserInput::clipboardTextComesBackAsCopied_data()
{
    QTest::addColumn<QString>("clip"); // what another program put on the clipboard
    QTest::addColumn<int>("columns"); // of the pasted block
    QTest::addColumn<QStringList>("cells"); // the first column's texts after the paste
    QTest::addColumn<QString>("copied"); // what a copy of the pasted block gives, when not clip

    QTest::newRow("tabs") << "a\tb\tc\r\nd\te\tf\r\n" << 3 << QStringList {"a", "d"} << QString();
    QTest::newRow("empty cells between tabs") << "\t\tx\r\ny\t\t\r\n" << 3 << QStringList {"", "y"} << QString();
    QTest::newRow("quoted tab and line break") << "\"a\tb\"\t\"two\r\nlines\"\r\nc\td\r\n"
                                               << 2 << QStringList {"a\tb", "c"} << QString();
    // Inside a quoted cell a doubled quote stands for one, so the first cell becomes say "hi". The
    // copy doubles and wraps it again, which gives back the same text.
    QTest::newRow("quoted quotes") << "\"say \"\"hi\"\"\"\t\"q\"\"x\"\r\n"
                                   << 2 << QStringList {"say \"hi\""} << QString();
    // A quote inside a cell that does not start with one is no quoting.
    QTest::newRow("a bare quote") << "5\"\t6\r\n" << 2 << QStringList {"5\""} << "\"5\"\"\"\t6\r\n";
    QTest::newRow("CJK") << "钢筋\t绑扎\r\n检验批\t合格\r\n" << 2 << QStringList {"钢筋", "检验批"} << QString();
    // Other programs end rows with "\n" and may leave out the last line break.
    QTest::newRow("LF rows without a trailing line break")
        << "1\t2\n3\t4" << 2 << QStringList {"1", "3"} << "1\t2\r\n3\t4\r\n";
    // The empty line is a row of its own and must not be dropped, or 3 would move up a row.
    QTest::newRow("a blank row") << "1\r\n\r\n3\r\n" << 1 << QStringList {"1", "", "3"} << QString();
    QString rows;
    QStringList firsts;
    // arg() replaces both %1 marks of a line, so row 7 reads "7", tab, "第7行".
    for (int r = 1; r <= 500; ++r) {
        rows += QStringLiteral("%1\t第%1行\r\n").arg(r);
        firsts << QString::number(r);
    }
    QTest::newRow("500 rows") << rows << 2 << firsts << QString();
}

// Text another program copied is pasted cell by cell; copying the pasted block gives the text.
void tst_CellUserInput::clipboardTextComesBackAsCopied()
{
    QFETCH(QString, clip);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    QFETCH(QString, copied);
    CellDocumentBuilder b;
    // The paste starts at column 2, row 3, so the 500-row case ends in row 502 and needs a sheet
    // this tall.
    b.sheet(0, 600, 8);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    auto *cell = static_cast<CellControl *>(w.controlObject());
    QGuiApplication::clipboard()->setText(clip);
    cell->userClick(2, 3, 1);
    cell->userPaste();
    for (int r = 0; r < cells.size(); ++r)
        QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 2, 3 + r, 0).toString(), cells.at(r));
    // Selects exactly the pasted block: 3 columns and 2 rows from (2, 3) end at (4, 4). A larger
    // selection would add empty cells to the copied text.
    cell->userSelect(2, 3, 2 + columns - 1, 3 + cells.size() - 1);
    cell->userCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.isEmpty() ? clip : copied);
}

// Copied cells keep their formats over the clipboard into another control; once another
// program copied, a paste takes that program's text and the cells keep their own formats.
void tst_CellUserInput::pasteTakesOwnCellsOnlyWhileTheClipboardHoldsThem()
{
    CellDocumentBuilder b;
    b.sheet(0, 5, 5);
    // A font style cannot travel as plain text, so finding it in the target proves that the cells
    // were taken over and not just their text.
    b.text(1, 1, 0, QStringLiteral("粗")).workbook().sheets[0].cell(1, 1).format.fontStyle = 2;
    QAxWidget from(QString::fromLatin1(CellControl::ClassId)), to(QString::fromLatin1(CellControl::ClassId));
    from.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    CellDocumentBuilder empty;
    empty.sheet(0, 5, 5);
    to.dynamicCall("ReadFromBuffer(QVariant)", empty.bytes());
    auto *source = static_cast<CellControl *>(from.controlObject());
    auto *target = static_cast<CellControl *>(to.controlObject());
    source->userSelect(1, 1, 1, 1);
    source->userCopy();
    // Copying also puts the plain text on the clipboard, for programs that cannot read the
    // control's own cells.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("粗\r\n"));
    target->userClick(2, 2, 1);
    target->userPaste();
    QCOMPARE(to.dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("粗"));
    QCOMPARE(to.dynamicCall("GetCellFontStyle(int, int, int)", 2, 2, 0).toInt(), 2);

    // Setting the text directly replaces the clipboard content as a copy in another program does.
    // The cells copied before must no longer be used, so the target keeps font style 0.
    QGuiApplication::clipboard()->setText(QStringLiteral("细\r\n"));
    target->userClick(3, 3, 1);
    target->userPaste();
    QCOMPARE(to.dynamicCall("GetCellString(int, int, int)", 3, 3, 0).toString(), QStringLiteral("细"));
    QCOMPARE(to.dynamicCall("GetCellFontStyle(int, int, int)", 3, 3, 0).toInt(), 0);
    // An empty clipboard pastes nothing.
    QGuiApplication::clipboard()->clear();
    // The handler is connected after the earlier pastes, so the list records just the paste from
    // the cleared clipboard.
    QStringList changed;
    connect(
        &to, &QAxWidget::ChangeCell, &to, [&](int c, int r, int) { changed << QStringLiteral("%1,%2").arg(c).arg(r); });
    target->userPaste();
    QVERIFY(changed.isEmpty());
}

namespace {

// Another program's clipboard texts, built only when their case runs.
QString hostileClip(const QString &name)
{
    // The sizes built here are quoted in the refusal texts of clipboardBounds_data(), so a change
    // in one has to be made in the other.
    QString clip;
    if (name == QLatin1String("tabs then lines")) {
        // 10,000 tabs separate 10,001 cells, and the line counts as a row, which gives 100,001
        // rows in all. The widest and the longest part of the text lie in different rows.
        clip = QString(10000, QLatin1Char('\t')) + QLatin1String("\r\n");
        for (int r = 0; r < 100000; ++r)
            clip += QLatin1String("1\t2\r\n");
    } else if (name == QLatin1String("million rows")) {
        // The numbers 0 to 999,999 have 5,888,890 digits and their line breaks add 2,000,000
        // characters, so the reserve covers the text without growing it.
        clip.reserve(8000000);
        for (int r = 0; r < 1000000; ++r)
            clip += QString::number(r) + QLatin1String("\r\n");
    } else if (name == QLatin1String("50 MB cell")) {
        clip = QString(50 * 1000 * 1000, QLatin1Char('x'));
    } else if (name == QLatin1String("cell of 32767") || name == QLatin1String("cell of 32768")) {
        // The length is read from the last five characters of the case name, so both cases share
        // this branch.
        clip = QString(name.right(5).toInt(), QChar(0x94A2)) + QLatin1String("\r\n"); // 钢
    } else if (name == QLatin1String("quoted cell of 32768")) {
        // After the opening quote and 32,766 letters come a doubled quote and the closing quote:
        // 32,770 characters in the text, but a cell of 32,767.
        clip = QLatin1Char('"') + QString(32766, QLatin1Char('a')) + QLatin1String("\"\"\"\tb\r\n");
    } else if (name == QLatin1String("520 long cells")) {
        // Each row has 32,767 letters and a two-character line break, so 520 rows make 520 *
        // 32,769 = 17,039,880 characters.
        const QString cell = QString(32767, QLatin1Char('y')) + QLatin1String("\r\n");
        clip.reserve(520 * cell.size());
        for (int r = 0; r < 520; ++r)
            clip += cell;
    } else if (name == QLatin1String("NUL inside")) {
        for (int r = 1; r <= 100; ++r)
            clip += QStringLiteral("%1\t第%1行\t%1号\r\n").arg(r);
        // Puts a NUL into the second cell of row 50, in the middle of the text, so code that stops
        // at a NUL would lose the rest of the block.
        clip.replace(QStringLiteral("第50行"), QStringLiteral("第50") + QChar(0) + QStringLiteral("行"));
    } else if (name == QLatin1String("100000 rows that fit")) {
        for (int r = 1; r <= 100000; ++r)
            clip += QStringLiteral("%1\t%1\t%1\r\n").arg(r);
    } else if (name == QLatin1String("500 rows")) {
        for (int r = 1; r <= 500; ++r)
            clip += QStringLiteral("%1\r\n").arg(r);
    }
    return clip;
}

} // namespace

// Each row names a text, a sheet size, a target cell and either the exact refusal or the cells to
// check. From the target to the edge there are sheetRows - y + 1 rows and sheetCols - x + 1
// columns: 30 - 15 + 1 = 16 and 14 - 2 + 1 = 13.
void tst_CellUserInput::clipboardBounds_data()
{
    QTest::addColumn<QString>("clip"); // hostileClip's name
    QTest::addColumn<int>("sheetRows");
    QTest::addColumn<int>("sheetCols");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<bool>("byCall"); // the ribbon's 粘贴 (the Paste call) instead of Ctrl+V
    QTest::addColumn<QString>("refusal"); // what the box says; "" for a paste that lands
    QTest::addColumn<QVector<QPoint>>("probes"); // cells (column, row) of the clip checked after a paste
    const QVector<QPoint> none;

    // A 30-row form with its first column taken, the target in row 15: 16 rows and 13 columns fit.
    QTest::newRow("a line of 10,000 tabs, then 100,000 short lines")
        << "tabs then lines" << 30 << 14 << QPoint(2, 15) << false
        << "要粘贴的内容有 100001 行 10001 列，从当前单元格到表页末尾只能放下 16 行 13 列，没有粘贴。" << none;
    QTest::newRow("1,000,000 rows")
        << "million rows" << 30 << 14 << QPoint(2, 15) << false
        << "要粘贴的内容有 1000000 行 1 列，从当前单元格到表页末尾只能放下 16 行 13 列，没有粘贴。" << none;
    // The Paste call has to refuse with the same box as the key does.
    QTest::newRow("500 rows into 30 by the call")
        << "500 rows" << 30 << 14 << QPoint(2, 15) << true
        << "要粘贴的内容有 500 行 1 列，从当前单元格到表页末尾只能放下 16 行 13 列，没有粘贴。" << none;
    // As a block this is one row and one column and would fit, so the refusal names the cell's
    // length instead.
    QTest::newRow("one 50 MB cell")
        << "50 MB cell" << 30 << 14 << QPoint(2, 15) << false
        << "要粘贴的内容中有 50000000 个字符的单元格，一个单元格最多 32767 个字符，没有粘贴。" << none;
    QTest::newRow("a cell of 32,767 characters lands")
        << "cell of 32767" << 30 << 14 << QPoint(2, 15) << false << QString() << QVector<QPoint> {{1, 1}};
    QTest::newRow("a cell of 32,768 characters")
        << "cell of 32768" << 30 << 14 << QPoint(2, 15) << false
        << "要粘贴的内容中有 32768 个字符的单元格，一个单元格最多 32767 个字符，没有粘贴。" << none;
    // Its doubled quote counts once: 32,766 letters and a quote are 32,767; the text is longer.
    QTest::newRow("a quoted cell with a doubled quote lands") << "quoted cell of 32768" << 30 << 14 << QPoint(2, 15)
                                                              << false << QString() << QVector<QPoint> {{1, 1}, {2, 1}};
    // Each cell fits, the whole does not: 17,039,880 characters.
    QTest::newRow("a text past the paste's bound")
        << "520 long cells" << 600 << 8 << QPoint(2, 3) << false
        << "要粘贴的内容有 17039880 个字符，一次最多粘贴 16777216 个字符，没有粘贴。" << none;
    // The probes are the cell with the NUL, its right neighbour, the start of the next row and the
    // last cell, so a text cut short at the NUL is noticed.
    QTest::newRow("a NUL inside a block: every cell arrives")
        << "NUL inside" << 600 << 8 << QPoint(2, 3) << false << QString()
        << QVector<QPoint> {{1, 1}, {2, 50}, {3, 50}, {1, 51}, {3, 100}};
    // Starting in row 3, the block ends in row 100,002 of 100,005 and fills columns 2 to 4, the
    // last column of the sheet.
    QTest::newRow("100,000 rows into a sheet that holds them")
        << "100000 rows that fit" << 100005 << 4 << QPoint(2, 3) << false << QString()
        << QVector<QPoint> {{1, 1}, {3, 50000}, {3, 100000}};
}

// Whatever another program left on the clipboard, a paste looks at its text once to measure it
// and once more to make the cells of a paste that fits, makes no cell of a text it refuses, and
// holds a bounded share of memory (counts, which a busy machine cannot move: a parse that runs
// twice or walks a row again for each cell shows in them); what does not fit from the target
// cell, or holds a cell longer than a spreadsheet cell, is refused with a box naming the sizes
// and changes nothing, the undo history included; a NUL character is dropped, never an end.
void tst_CellUserInput::clipboardBounds()
{
    QFETCH(QString, clip);
    QFETCH(int, sheetRows);
    QFETCH(int, sheetCols);
    QFETCH(QPoint, target);
    QFETCH(bool, byCall);
    QFETCH(QString, refusal);
    QFETCH(QVector<QPoint>, probes);
    QStringList boxes;
    // Collects title and text instead of showing a box, which would stop the test until someone
    // closed it.
    CellControl::setMessageRunner(
        [&boxes](const QString &title, const QString &text) { boxes << title + QLatin1String(": ") + text; });
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    CellWorkbook book;
    // resize() takes rows first, whereas cell() and the table's points take the column first.
    book.sheets[0].resize(sheetRows, sheetCols);
    for (int r = 1; r <= std::min(sheetRows, 40); ++r)
        book.sheets[0].cell(1, r).text = QStringLiteral("第%1行").arg(r);
    CellControl *cell = typedPasteTarget(w, book, {2, 2}, QStringLiteral("typed"));
    // Workbook and undo depth are noted after the typing, so the comparisons below cover the paste
    // alone.
    const CellWorkbook before = cell->workbook();
    const int undoDepth = cell->undoDepth();
    const QString text = hostileClip(clip);
    QGuiApplication::clipboard()->setText(text);
    cell->userClick(target.x(), target.y(), 1);

    // The work counters keep running totals, so the paste's share is the difference between two
    // readings. The click is done before this one.
    const CellClipboard::ReadWork workBefore = CellClipboard::readWork();
    const resourcemeter::Measure pasted = resourcemeter::measure([&] {
        if (byCall)
            w.dynamicCall("Paste(int, int, int, int, int)", target.x(), target.y(), 2, 1, 1);
        else
            cell->userPaste();
    });
    CellControl::setMessageRunner(nullptr);
    PEAK_BOUND(pasted, 150);
    // Both differences are taken before measureText() and parseText() run below, so the test's own
    // reading of the text cannot count as the paste's.
    const qint64 scanned = CellClipboard::readWork().scanned - workBefore.scanned;
    const qint64 made = CellClipboard::readWork().cells - workBefore.cells;
    const CellClipboard::TextSize size = CellClipboard::measureText(text);
    qInfo("%lld characters looked at, %lld cells made, of a text of %d characters in %d rows and %d columns", scanned,
        made, text.size(), size.rows, size.cols);
    // A refused text may be looked at once, for measuring, and one that lands twice, for measuring
    // and then for making cells.
    QVERIFY2(scanned <= (refusal.isEmpty() ? 2 : 1) * qint64(text.size()), qPrintable(QString::number(scanned)));
    // A paste that lands may make at most rows times columns cells; a refused one may make none.
    QVERIFY2(made <= (refusal.isEmpty() ? qint64(size.rows) * size.cols : 0), qPrintable(QString::number(made)));
    if (!refusal.isEmpty()) {
        QCOMPARE(boxes, QStringList {QStringLiteral("粘贴: ") + refusal});
        QVERIFY(cell->workbook() == before);
        QCOMPARE(cell->undoDepth(), undoDepth);
        // Undo must take back the typing at (2, 2) and leave it empty. Had the refused paste added
        // a step, the typed text would still be there.
        cell->userUndo(); // still the typing's step
        QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QString());
        return;
    }
    QCOMPARE(boxes, QStringList());
    const QVector<QStringList> rows = CellClipboard::parseText(hostileClip(clip));
    // Probes count from 1 within the clip, so (1, 1) is the target cell itself. With target (2,
    // 3), probe (3, 100) is the sheet's cell (4, 102).
    for (const QPoint &p : probes) {
        QString expected = rows.at(p.y() - 1).at(p.x() - 1);
        expected.remove(QChar(0));
        QCOMPARE(
            w.dynamicCall("GetCellString(int, int, int)", target.x() + p.x() - 1, target.y() + p.y() - 1, 0).toString(),
            expected);
    }
    // Row 50 of the clip lands in row 3 + 50 - 1 = 52 and its second cell in column 3. The text is
    // whole again there, with just the NUL gone.
    if (clip == QLatin1String("NUL inside")) {
        QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 3, 52, 0).toString(), QStringLiteral("第50行"));
        // Counts the filled cells of the whole block, 100 rows of 3, because the probes look at
        // five of them.
        int arrived = 0;
        for (int r = 0; r < 100; ++r) {
            for (int c = 0; c < 3; ++c)
                arrived += !w.dynamicCall("GetCellString(int, int, int)", 2 + c, 3 + r, 0).toString().isEmpty();
        }
        QCOMPARE(arrived, 300);
    }
    // The whole block is one step, however many cells it filled.
    QCOMPARE(cell->undoDepth(), undoDepth + 1);
}

// The control's own copy is held to the sheet's edge as another program's text is.
void tst_CellUserInput::ownBlockThatDoesNotFitIsRefused()
{
    QStringList boxes;
    CellControl::setMessageRunner([&boxes](const QString &, const QString &text) { boxes << text; });
    CellDocumentBuilder b;
    b.sheet(0, 10, 5).text(1, 1, 0, QStringLiteral("甲")).text(1, 4, 0, QStringLiteral("乙"));
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    auto *cell = static_cast<CellControl *>(w.controlObject());
    // Copies 4 rows and 2 columns, with 甲 in the first row and 乙 in the last.
    cell->userSelect(1, 1, 2, 4);
    cell->userCopy();
    const CellWorkbook before = cell->workbook();
    // Rows 8 to 10 remain here, one fewer than the block needs; the columns 4 and 5 would do.
    cell->userClick(4, 8, 1); // 3 rows and 2 columns left
    cell->userPaste();
    QCOMPARE(boxes,
        QStringList {QStringLiteral("要粘贴的内容有 4 行 2 列，从当前单元格到表页末尾只能放下 3 行 2 列，没有粘贴。")});
    QVERIFY(cell->workbook() == before);
    // Rows 7 to 10 hold the block exactly, which checks that the limit is not one row too strict.
    // The last copied row then lands in row 10, where 乙 is looked for below.
    cell->userClick(4, 7, 1); // exactly 4 rows and 2 columns
    cell->userPaste();
    CellControl::setMessageRunner(nullptr);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 4, 10, 0).toString(), QStringLiteral("乙"));
}

void tst_CellUserInput::undoStepIsOneUserChange_data()
{
    // Actions, ";"-separated, each in an event-loop turn of its own; then one undo. The texts of
    // cells (1, 1) and (2, 1) afterwards.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("typing") << "edit 1 1 a; edit 2 1 b" << QStringList {"a", ""};
    // The comma keeps both edits in one event-loop turn, so steps cannot be told apart by turns
    // alone.
    QTest::newRow("two edits in one turn are two steps") << "edit 1 1 a, edit 2 1 b" << QStringList {"a", ""};
    // The program widens the column of a cell the cursor comes to: no step of its own.
    QTest::newRow("fitting after a cursor move")
        << "fitonmove; edit 1 1 a; click 2 2; edit 2 1 b" << QStringList {"a", ""};
    // Nothing was typed after the first edit, so the undo must reach "a"; a step made by the
    // widening would be undone in its place.
    QTest::newRow("a cursor move after typing")
        << "fitonmove; edit 1 1 a; click 2 2; click 3 3" << QStringList {"", ""};
    // Sets column 3 to the width it already has. An undo step for that would use up the undo and
    // leave "a" standing.
    QTest::newRow("an API call that changed nothing") << "edit 1 1 a; samewidth" << QStringList {"", ""};
    // After the redo, typing b makes a new step, and undoing it returns to the redone "a".
    QTest::newRow("redo, then a new value") << "edit 1 1 a; undo; redo; edit 1 1 b" << QStringList {"a", ""};
    // A message box in a handler runs its own loop; the edits after it are steps of their own.
    QTest::newRow("after a refused input")
        << "edit 1 1 a; edit 2 1 x; edit 2 1 b; edit 1 1 c" << QStringList {"a", "b"};
    // Undoing the paste empties (2, 1) and leaves the typed source cell alone.
    QTest::newRow("paste") << "edit 1 1 a; copy 1 1; paste 2 1" << QStringList {"a", ""};
}

// Runs the row's actions turn by turn, undoes once and compares two cells. The texts show how much
// that one undo took back, and so where the last step began.
void tst_CellUserInput::undoStepIsOneUserChange()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, texts);
    CellDocumentBuilder b;
    b.sheet(0, 4, 4);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    w.dynamicCall("EnableUndo(int)", 1);
    auto *cell = static_cast<CellControl *>(w.controlObject());
    // Plays a host program that refuses "x": it waits in a nested event loop as a message box
    // does, then puts back the cell's present text. Events handled in that loop must not upset how
    // later edits are grouped into steps.
    connect(&w, &QAxWidget::EditFinish, &w, [&](QString &text, int &) {
        if (text != QLatin1String("x"))
            return;
        // The box of a refusal: a loop of its own, while the control waits in its event.
        QEventLoop box;
        QTimer::singleShot(60, &box, &QEventLoop::quit);
        box.exec();
        text = w.dynamicCall("GetCellString(int, int, int)", 2, 1, 0).toString();
    });
    // A semicolon ends a turn and a comma does not, so the inner loop runs its actions without
    // returning to the event loop.
    for (const QString &turn : actions.split(QLatin1Char(';'))) {
        for (const QString &action : turn.split(QLatin1Char(','))) {
            const QStringList a = action.trimmed().split(QLatin1Char(' '));
            auto n = [&a](int i) { return a.value(i).toInt(); };
            if (a[0] == QLatin1String("edit")) {
                cell->userEdit(n(1), n(2), a.value(3));
            } else if (a[0] == QLatin1String("click")) {
                cell->userClick(n(1), n(2), 1);
            } else if (a[0] == QLatin1String("undo")) {
                cell->userUndo();
            } else if (a[0] == QLatin1String("redo")) {
                cell->userRedo();
            } else if (a[0] == QLatin1String("copy")) {
                cell->userSelect(n(1), n(2), n(1), n(2));
                cell->userCopy();
            } else if (a[0] == QLatin1String("paste")) {
                cell->userClick(n(1), n(2), 1);
                cell->userPaste();
            } else if (a[0] == QLatin1String("samewidth")) {
                w.dynamicCall("SetColWidth(int, int, int, int)", 1,
                    w.dynamicCall("GetColWidth(int, int, int)", 1, 3, 0).toInt(), 3, 0);
            } else if (a[0] == QLatin1String("fitonmove")) {
                // Connected when the action is reached, so it acts on later cursor moves,
                // including the one Enter makes after an edit. Adding 5 makes each call a real
                // width change and not one that could be ignored as equal.
                connect(&w, &QAxWidget::SelChanged, &w, [&w](int, int, int column, int) {
                    w.dynamicCall("SetColWidth(int, int, int, int)", 1,
                        w.dynamicCall("GetColWidth(int, int, int)", 1, column, 0).toInt() + 5, column, 0);
                });
            } else {
                QFAIL(qPrintable(action));
            }
        }
        // Runs the event loop, so that work the control left for the end of the turn is done
        // before the next action.
        QTest::qWait(5);
    }
    QTest::qWait(100); // the last step ends with its turn
    cell->userUndo();
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 1, 1, 0).toString(), texts.at(0));
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 2, 1, 0).toString(), texts.at(1));
}

// Supplies main() with the application object that widgets and the clipboard need. The class is
// declared in this source file with Q_OBJECT, so its moc output is included below.
QTEST_MAIN(tst_CellUserInput)
#include "tst_celluserinput.moc"
