// The table's records where its rows and sheets move: only the current table follows, and a
// measured row keeps its checks through sheet commands, their undo and redo, and a row inserted.
#include "tst_exceledit.h"

namespace {

// The record the workbook holds: every cell and the pictures its marks use. Row heights are left
// out: rows grow to their texts when the cursor comes to them, which is no change of the record.
bool sameRecord(const CellWorkbook &a, const CellWorkbook &b)
{
    if (a.sheets.size() != b.sheets.size() || !(a.pictures == b.pictures))
        return false;
    for (int s = 0; s < a.sheets.size(); ++s) {
        const CellSheet &x = a.sheets[s], &y = b.sheets[s];
        if (x.rows != y.rows || x.cols != y.cols)
            return false;
        for (int r = 1; r <= x.rows; ++r) {
            for (int c = 1; c <= x.cols; ++c) {
                if (x.cell(c, r) != y.cell(c, r))
                    return false;
            }
        }
    }
    return true;
}

// The first measured value of a record with a tolerance; row 0 when there is none.
YDKCllConfig::CellInfo firstCheckedValue(YDKCllConfig &config)
{
    for (int i = 0; i < config.measuredCount(); ++i) {
        if (!config.measuredAt(i).randoms.isEmpty() && !config.measuredAt(i).formulas.isEmpty())
            return config.measuredAt(i).randoms.first();
    }
    return {};
}

} // namespace

void tst_ExcelEdit::onlyCurrentTableShifts()
{
    makeEdit();
    openCurrent(QStringLiteral("other"), QStringLiteral("demo-tpl-01"), false);
    openCurrent(QStringLiteral("edited"), QStringLiteral("demo-tpl-01"), false);
    YDKCllConfig &other = *m_container->getTabInfoList().at(0).cllWidget->getCllConfig();
    YDKCllConfig &edited = *m_container->getTabInfoList().at(1).cllWidget->getCllConfig();
    // The first random-value cell of the lot's measured values.
    const auto firstRandom = [](YDKCllConfig &config) {
        for (int i = 0; i < config.measuredCount(); ++i) {
            if (!config.measuredAt(i).randoms.isEmpty())
                return config.measuredAt(i).randoms.first();
        }
        return YDKCllConfig::CellInfo {};
    };
    const YDKCllConfig::CellInfo before = firstRandom(edited);
    QVERIFY(before.row > 1);
    cell()->userSwitchSheet(before.sheet);
    cell()->userSelect(1, 1, 1, 1);
    m_edit->insertRow();
    QCOMPARE(firstRandom(edited).row, before.row + 1);
    QCOMPARE(firstRandom(other).row, before.row);
}

// A measured row of a form whose sheet moves: sheets inserted after and before it, sorted to the
// end, another sheet deleted, and each taken back and made again. The check still refuses a text,
// marks a value out of tolerance at the row's place of the moment, and a refused text changes
// nothing of the record (its pass rates and counts follow the sheet too).
void tst_ExcelEdit::measuredChecksFollowTheirSheet()
{
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/Icons")));
    QFile::copy(QStringLiteral(YDK_MARK_PICTURE), m_dir.path() + QStringLiteral("/Icons/markTriangle.gif"));
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("form"), QStringLiteral("demo-tpl-01"), false);
    YDKCllConfig &config = *m_container->getTabInfoList().at(0).cllWidget->getCllConfig();
    const YDKCllConfig::CellInfo value = firstCheckedValue(config);
    QVERIFY(value.row > 0);
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    const QString formLabel = ocx->dynamicCall("GetSheetLabel(int)", value.sheet).toString();
    // Each user action is an event of its own: the control's step ends with it.
    const auto act = [&](int command) {
        m_edit->onMenuCommandCell(0, 0, command);
        QCoreApplication::processEvents();
    };
    const auto checksHold = [&](int total, int expected) {
        QCOMPARE(ocx->dynamicCall("GetTotalSheets()").toInt(), total);
        int form = -1;
        for (int s = 0; s < total; ++s) {
            if (ocx->dynamicCall("GetSheetLabel(int)", s).toString() == formLabel)
                form = s;
        }
        QCOMPARE(form, expected);
        cell()->userSwitchSheet(form);
        const CellWorkbook before = cell()->workbook();
        const int steps = cell()->undoDepth();
        {
            YDKMessageBoxScript boxes({1024});
            cell()->userEdit(value.column, value.row, QStringLiteral("abc"));
            QCOMPARE(boxes.texts(), QStringList {QStringLiteral("只能输入数字!")});
        }
        QCoreApplication::processEvents();
        QVERIFY(sameRecord(cell()->workbook(), before));
        QCOMPARE(cell()->undoDepth(), steps);
        // Pasted from another program, refused the same way: the cell keeps its own value.
        QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
        cell()->userSelect(value.column, value.row, value.column, value.row);
        {
            YDKMessageBoxScript boxes({1024});
            cell()->userPaste();
            QCOMPARE(boxes.texts(),
                QStringList {QStringLiteral("“abc”不能粘贴到第%1行第%2列：只能输入数字。\n没有粘贴。")
                                 .arg(value.row)
                                 .arg(value.column)});
        }
        QCoreApplication::processEvents();
        QCOMPARE(cell()->workbook().sheets[form].cell(value.column, value.row).text,
            before.sheets[form].cell(value.column, value.row).text);
        QVERIFY(sameRecord(cell()->workbook(), before));
        QCOMPARE(cell()->undoDepth(), steps);
        cell()->userEdit(value.column, value.row, QStringLiteral("99999"));
        QCoreApplication::processEvents();
        QVERIFY(cell()->workbook().sheets[form].cell(value.column, value.row).picture >= 0);
        // Taken back, so that the next undo is the sheet command's.
        cell()->userUndo();
        QCoreApplication::processEvents();
        QVERIFY(sameRecord(cell()->workbook(), before));
    };

    checksHold(sheets, value.sheet);
    cell()->userSwitchSheet(value.sheet);
    cell()->userEdit(value.column, value.row, QStringLiteral("5"));
    QCoreApplication::processEvents();
    act(1051); // 后插表页
    act(1050); // 前插表页: the form moves one on
    // 表页排序: the form to the end.
    CellControl::setSortDialogRunner([&](const QStringList &labels, QVector<int> &order) {
        const int form = int(labels.indexOf(formLabel));
        order.removeAll(form);
        order.append(form);
        return true;
    });
    act(1055);
    CellControl::setSortDialogRunner(nullptr);
    // 删除表页 of the sheet now first, which is not the form.
    cell()->userSwitchSheet(0);
    QVERIFY(ocx->dynamicCall("GetSheetLabel(int)", 0).toString() != formLabel);
    act(1053);
    checksHold(sheets + 1, sheets);
    QVERIFY(!QTest::currentTestFailed());

    // Ctrl+Z takes the four commands back, Ctrl+Y makes them again.
    for (int k = 0; k < 8; ++k) {
        k < 4 ? cell()->userUndo() : cell()->userRedo();
        QCoreApplication::processEvents();
    }
    checksHold(sheets + 1, sheets);
    QVERIFY(!QTest::currentTestFailed());
    // And taken back one by one, the checks follow each (a typed value then ends the redo).
    const QList<QPair<int, int>> back {
        {sheets + 2, sheets + 1}, {sheets + 2, value.sheet + 1}, {sheets + 1, value.sheet}, {sheets, value.sheet}};
    for (const auto &[total, form] : back) {
        cell()->userUndo();
        QCoreApplication::processEvents();
        checksHold(total, form);
        QVERIFY(!QTest::currentTestFailed());
    }
}

// A measured value moved down by 插入行 and then overwritten by a paste of text: the paste is
// refused and the cell keeps its value, not what stood at its new place before.
void tst_ExcelEdit::refusedPasteKeepsMovedValue()
{
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("form"), QStringLiteral("demo-tpl-01"), false);
    YDKCllConfig &config = *m_container->getTabInfoList().at(0).cllWidget->getCllConfig();
    const YDKCllConfig::CellInfo value = firstCheckedValue(config);
    QVERIFY(value.row > 0);
    cell()->userSwitchSheet(value.sheet);
    cell()->userEdit(value.column, value.row, QStringLiteral("5"));
    cell()->userEdit(value.column, value.row + 1, QStringLiteral("7"));
    QCoreApplication::processEvents();
    cell()->userSelect(1, value.row, 1, value.row);
    m_edit->insertRow();
    QCoreApplication::processEvents();
    const auto text = [&](int row) {
        return ocx->dynamicCall("GetCellString(int, int, int)", value.column, row, value.sheet).toString();
    };
    QCOMPARE(text(value.row + 1), QStringLiteral("5"));
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    cell()->userSelect(value.column, value.row + 1, value.column, value.row + 1);
    {
        // The measured cell moved down with its row, and is named where it stands now.
        YDKMessageBoxScript boxes({1024});
        cell()->userPaste();
        QCOMPARE(boxes.texts(),
            QStringList {QStringLiteral("“abc”不能粘贴到第%1行第%2列：只能输入数字。\n没有粘贴。")
                             .arg(value.row + 1)
                             .arg(value.column)});
    }
    QCOMPARE(text(value.row + 1), QStringLiteral("5"));
}
