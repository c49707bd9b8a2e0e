// What the user's clicks and keys raise: the events, their order and arguments, and what read-only
// workbooks, locked cells and select mode 0 hold back.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "QAxWidget.h"

#include <QtTest>

class tst_CellUserInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CellControl::registerControl(); }
    void actionsRaiseTheirEvents_data();
    void actionsRaiseTheirEvents();
    void callLogRecordsEventsBeforeAndAfter();
    void formatDialogChangesOnlyWhatTheUserChanged();
    void formulaWizardBypassesTheFormulaCheck();
    void sortDialogReordersSheets_data();
    void sortDialogReordersSheets();
};

void tst_CellUserInput::actionsRaiseTheirEvents_data()
{
    QTest::addColumn<QString>("actions"); // ";"-separated
    QTest::addColumn<QStringList>("events"); // generic signal names with their final arguments
    QTest::addColumn<QString>("check"); // "c r text" expected afterwards on sheet 0, or ""

    QTest::newRow("click a cell") << "click 4 1 1" << QStringList {"SelChanged 1,1,4,1", "MouseLClick 4,1,1"} << "";
    QTest::newRow("click inside a block goes to its top-left")
        << "click 3 3 1" << QStringList {"SelChanged 1,1,2,2", "MouseLClick 3,3,1"} << "";
    QTest::newRow("click the active cell") << "click 1 1 1" << QStringList {"MouseLClick 1,1,1"} << "";
    QTest::newRow("row heading selects the row")
        << "click 0 3 2" << QStringList {"SelChanged 1,1,1,3", "MouseLClick 1,3,2"} << "";
    QTest::newRow("select mode 0 keeps the cursor")
        << "selectmode0; click 4 1 1" << QStringList {"MouseLClick 4,1,1"} << "";
    QTest::newRow("double click opens no editor")
        << "dclick 4 1" << QStringList {"SelChanged 1,1,4,1", "MouseLClick 4,1,1", "MouseDClick 4,1"} << "4 1 text";
    QTest::newRow("toggle a check cell") << "toggle 4 4"
                                         << QStringList {"SelChanged 1,1,4,4", "CheckCellChanged 4,4",
                                                "ChangeCell 4,4,0"}
                                         << "4 4 1";
    QTest::newRow("read-only blocks the toggle") << "readonly; toggle 4 4" << QStringList() << "4 4 0";
    QTest::newRow("pick a drop-list item")
        << "pick 5 5 1" << QStringList {"SelChanged 1,1,5,5", "EditFinish 乙,1", "ChangeCell 5,5,0"} << "5 5 乙";
    QTest::newRow("type and press Enter")
        << "edit 1 1 new" << QStringList {"EditFinish new,1", "ChangeCell 1,1,0", "SelChanged 1,1,1,2"} << "1 1 new";
    QTest::newRow("typing the same text changes nothing")
        << "edit 4 1 text" << QStringList {"SelChanged 1,1,4,1", "EditFinish text,1", "SelChanged 4,1,4,2"}
        << "4 1 text";
    QTest::newRow("Delete empties the active cell")
        << "move 4 1; delete" << QStringList {"EditFinish ,1", "ChangeCell 4,1,0"} << "4 1 ";
    QTest::newRow("Delete on a locked cell does nothing") << "move 1 5; delete" << QStringList() << "1 5 locked";
    QTest::newRow("typing into a locked cell does nothing") << "edit 1 5 x" << QStringList() << "1 5 locked";
    QTest::newRow("switch sheets by the tab bar")
        << "switch 1" << QStringList {"SelChanged 1,1,1,1", "MouseLClick 1,1,5"} << "";
    QTest::newRow("sheet-tab menu with a chosen item")
        << "rclick 0 0 5" << QStringList {"MenuStart 1,1,5", "MenuCommand 1,1,1051"} << "";
    QTest::newRow("cell menu collects no items")
        << "rclick 4 2 1" << QStringList {"SelChanged 1,1,4,2", "MenuStart 4,2,1"} << "";
}

void tst_CellUserInput::actionsRaiseTheirEvents()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, events);
    QFETCH(QString, check);

    CellDocumentBuilder b;
    b.sheet(0, 5, 5).sheet(1, 2, 2);
    b.merge(0, 2, 2, 3, 3).checkCell(4, 4, 0, 0).dropList(5, 5, 0, QStringLiteral("甲\r\n乙\r\n"));
    b.text(4, 1, 0, QStringLiteral("text")).text(1, 5, 0, QStringLiteral("locked")).input(1, 5, 0, 5);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes()).toInt(), 1);
    auto *cell = static_cast<CellControl *>(w.controlObject());

    QStringList seen;
    connect(&w, &QAxWidget::signal, &w, [&](const QString &name, int, void *argv) {
        QStringList values;
        for (const QVariant &v : *static_cast<QVariantList *>(argv))
            values << v.toString();
        seen << name.section(QLatin1Char('('), 0, 0) + QLatin1Char(' ') + values.join(QLatin1Char(','));
    });
    // Every right click offers two sheet-tab items; only kind 5 collects them.
    connect(&w, &QAxWidget::MenuStart, &w, [&w](int, int, int) {
        w.dynamicCall("AddPopMenu(int, string, int)", 1050, QStringLiteral("前插表页"), 0);
        w.dynamicCall("AddPopMenu(int, string, int)", 1051, QStringLiteral("后插表页"), 0);
    });
    QVector<QPair<int, QString>> offered;
    CellControl::setMenuRunner([&offered](const QVector<QPair<int, QString>> &items) {
        offered = items;
        return items.last().first;
    });

    for (const QString &action : actions.split(QLatin1Char(';'))) {
        const QStringList a = action.trimmed().split(QLatin1Char(' '));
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
        else if (a[0] == QLatin1String("move"))
            w.dynamicCall("MoveToCell(int, int)", n(1), n(2));
        else if (a[0] == QLatin1String("delete"))
            cell->userDelete();
        else if (a[0] == QLatin1String("switch"))
            cell->userSwitchSheet(n(1));
        else if (a[0] == QLatin1String("readonly"))
            w.setProperty("WorkbookReadonly", true);
        else if (a[0] == QLatin1String("selectmode0"))
            w.dynamicCall("SetSelectMode(int,int)", 0, 0);
        else
            QFAIL(qPrintable(action));
    }
    CellControl::setMenuRunner(nullptr);
    QCOMPARE(seen, events);
    if (actions.contains(QLatin1String("rclick 0 0 5")))
        QCOMPARE(offered.size(), 2);
    if (!check.isEmpty()) {
        const QStringList c = check.split(QLatin1Char(' '));
        QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", c[0].toInt(), c[1].toInt(), 0).toString(), c.value(2));
    }
}

void tst_CellUserInput::callLogRecordsEventsBeforeAndAfter()
{
    CellDocumentBuilder b;
    b.sheet(0, 2, 2);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->setCallLogEnabled(true);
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
        QStringList({"GetCurrentRow()", "EditFinish(QString&,int&)", "ChangeCell(int,int,int)",
            "SelChanged(int,int,int,int)"}));
    const CellControl::CallRecord &finish = cell->callLog().at(1);
    QVERIFY(finish.event);
    QCOMPARE(finish.before.value(0).toString(), QStringLiteral(" padded "));
    QCOMPARE(finish.args.value(0).toString(), QStringLiteral("padded"));
    QVERIFY(cell->unknownSignatures().isEmpty());
}

void tst_CellUserInput::formatDialogChangesOnlyWhatTheUserChanged()
{
    CellDocumentBuilder b;
    b.sheet(0, 2, 4);
    b.workbook().sheets[0].cell(1, 1).format.align = 4;
    b.workbook().sheets[0].cell(2, 1).format.align = 1;
    b.input(3, 1, 0, 5);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->userSelect(1, 1, 3, 1);
    QStringList changed;
    connect(&w, &QAxWidget::ChangeCell, &w,
        [&](int c, int r, int s) { changed << QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(s); });

    CellControl::setFormatDialogRunner([](CellControl::FormatDialog &) { return false; });
    w.dynamicCall("CellPropertyDlg()");
    QVERIFY(changed.isEmpty());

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
    QCOMPARE(w.dynamicCall("GetCellAlign(int, int, int)", 2, 1, 0).toInt(), 1);
    QCOMPARE(w.dynamicCall("GetCellFontStyle(int, int, int)", 3, 1, 0).toInt(), 0);
}

void tst_CellUserInput::formulaWizardBypassesTheFormulaCheck()
{
    CellDocumentBuilder b;
    b.sheet(0, 2, 2).number(1, 1, 0, 4);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes());
    int asked = 0, changes = 0;
    connect(&w, &QAxWidget::AllowInputFormula, &w, [&](int, int, int &allow) {
        ++asked;
        allow = 0;
    });
    connect(&w, &QAxWidget::ChangeCell, &w, [&](int, int, int) { ++changes; });
    CellControl::setFormulaDialogRunner([](QString &formula) {
        formula = QStringLiteral("A1*2");
        return true;
    });
    w.dynamicCall("FormulaWizard(int, int)", 2, 1);
    CellControl::setFormulaDialogRunner(nullptr);
    QCOMPARE(asked, 0);
    QCOMPARE(changes, 1);
    QCOMPARE(w.dynamicCall("IsFormulaCell(int, int, int)", 2, 1, 0).toInt(), 1);
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 2, 1, 0).toString(), QStringLiteral("8"));
}

void tst_CellUserInput::sortDialogReordersSheets_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("current");
    QTest::newRow("reversed") << QVector<int> {2, 1, 0} << QStringList {"c", "b", "a"} << 2;
    QTest::newRow("not a permutation is ignored") << QVector<int> {0, 0, 1} << QStringList {"a", "b", "c"} << 0;
    QTest::newRow("too short is ignored") << QVector<int> {1, 0} << QStringList {"a", "b", "c"} << 0;
}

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

QTEST_MAIN(tst_CellUserInput)
#include "tst_celluserinput.moc"
