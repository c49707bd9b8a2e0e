// The clipboard a person shares with other programs, and the record the measured rows keep: a
// block of values copied in another program (xclip, a process of its own) pasted into the
// inspection-lot table, a block copied in one table pasted into another, every road that changes
// measured values (cut, 清除单元格内容, Delete, 替换当前表, undo, redo) leaving marks and counts
// that agree with the values shown, one Ctrl+Z taking back one action, and blocks too large for
// the sheet or a cell refused aloud. Runs under an X server: the offscreen platform's clipboard
// is the process's own.
#include "tst_journeyclipboard.h"

void tst_JourneyClipboard::initTestCase()
{
    QVERIFY2(qgetenv("QT_QPA_PLATFORM") == "xcb", "needs an X server: the clipboard is shared with xclip there");
    QVERIFY(m_world.open());
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(m_world.openMainWindow());
    QVERIFY(openListedProject(m_world.window()));
}

void tst_JourneyClipboard::cleanup()
{
    verifyNoUnexpectedBoxes();
    if (!QTest::currentTestFailed())
        return;
    // A function that failed may leave a table changed (a row inserted, values typed): its steps
    // are taken back and its tabs closed, so the next function starts from the tables as saved
    // before it.
    YDKExcelWidget *tabs = m_world.window()->projWidget()->excelWidget();
    for (int tab = 0; tabs && tabs->getCurrentIndex() >= 0 && tab < 20; ++tab) {
        if (QAxWidget *control = tabs->getCurrentOcx()) {
            for (int step = 0; step < 1000 && control->dynamicCall("Undo()").toInt() == 1; ++step)
                endTurn();
        }
        if (!closeCurrentTab(m_world.window()))
            break;
    }
    static_cast<void>(takeUnexpectedBoxes());
}

void tst_JourneyClipboard::cleanupTestCase()
{
    m_world.close();
}

QAxWidget *tst_JourneyClipboard::lotTable()
{
    QAxWidget *control = openTable(m_world.window(), kLotTemplate);
    // Its first open fills the measured rows; what follows starts from a settled table with the
    // form's rows (none inserted and left).
    if (!control || !settled(control))
        return nullptr;
    const int rows = control->dynamicCall("GetRows(int)", 0).toInt();
    if (m_lotRows == 0)
        m_lotRows = rows;
    if (rows != m_lotRows) {
        qWarning("the form has %d rows, not its %d", rows, m_lotRows);
        return nullptr;
    }
    return control;
}

// A 3 × 4 block copied in another program lands on rows 10 to 12 from column 7: every value
// stands where it was copied, exactly the ones outside their row's tolerance are marked, and
// each row's check record and result count what it shows.
void tst_JourneyClipboard::blockFromAnotherProgramFillsMeasuredRows()
{
    QAxWidget *lot = lotTable();
    QVERIFY2(lot, "the inspection-lot table does not open");
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    QVERIFY(pasteMeasuredBlock(lot));
    const QStringList wrong = recordDisagreements(lot);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    // The block's own verdicts, beside the rows' counts: -20, 11; 25, 30; -10.5.
    QList<QPoint> marks;
    for (int r = 10; r <= 12; ++r) {
        for (int c = 7; c <= 10; ++c) {
            if (marked(lot, c, r))
                marks << QPoint(c, r);
        }
    }
    QCOMPARE(marks, (QList<QPoint> {{8, 10}, {10, 10}, {8, 11}, {10, 11}, {8, 12}}));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-pasted"));
}

// The values copied in the inspection-lot table go over the clipboard into another table's tab,
// pasted there with the ribbon's 粘贴.
void tst_JourneyClipboard::blockCopiedInOneTabPastesInAnother()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    QVERIFY(dragOverCells(lot, {7, 10}, {10, 12}));
    QVERIFY(pressKey(Qt::Key_C, Qt::ControlModifier));
    const QStringList copied = blockTexts(lot, {7, 10}, 4, 3);
    QTRY_VERIFY_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text().startsWith(copied.mid(0, 4).join(QLatin1Char('\t'))), 10000);

    QAxWidget *catalog = openTable(m_world.window(), kCatalogTemplate);
    QVERIFY2(catalog && catalog != lot, "the catalog table does not open in a tab of its own");
    const QPoint target = emptyBlock(catalog, 4, 3);
    QVERIFY2(target.x() >= 0, "the catalog has no 4 × 3 empty cells");
    // The ribbon's 粘贴 reads the same clipboard as Ctrl+V.
    QVERIFY(clickCell(catalog, target));
    QVERIFY(clickAction(m_world.window(), QStringLiteral("粘贴")));
    QCOMPARE(blockTexts(catalog, target, 4, 3), copied);
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-other-tab"));
    QVERIFY(closeCurrentTab(m_world.window()));
}

// Cut, 清除单元格内容 and Delete on blocks, 替换当前表 with a value outside its tolerance, then
// Ctrl+Z and Ctrl+Y: after each the marks and counts agree with the values shown.
void tst_JourneyClipboard::everyRoadKeepsTheRecord()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    // The block the first journey pasted, whether or not it ran before.
    if (blockTexts(lot, {7, 10}, 4, 3) != kMeasuredBlock)
        QVERIFY(pasteMeasuredBlock(lot));
    auto agrees = [lot](const char *after) {
        const QStringList wrong = recordDisagreements(lot);
        return wrong.isEmpty() ? QString() : QString::fromUtf8(after) + QLatin1Char('\n') + wrong.join('\n');
    };

    QVERIFY(dragOverCells(lot, {9, 10}, {10, 10}));
    QVERIFY(pressKey(Qt::Key_X, Qt::ControlModifier));
    QCOMPARE(blockTexts(lot, {9, 10}, 2, 1), QStringList({"", ""}));
    QVERIFY2(agrees("cut").isEmpty(), qPrintable(agrees("cut")));

    QVERIFY(dragOverCells(lot, {7, 11}, {8, 12}));
    QVERIFY(chooseFromContextMenu(view, view->cellRect(8, 12).center(), QStringLiteral("清除单元格内容")));
    QCOMPARE(blockTexts(lot, {7, 11}, 2, 2), QStringList({"", "", "", ""}));
    QVERIFY2(agrees("清除单元格内容").isEmpty(), qPrintable(agrees("清除单元格内容")));

    QVERIFY(dragOverCells(lot, {12, 13}, {13, 14}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QVERIFY2(agrees("Delete").isEmpty(), qPrintable(agrees("Delete")));

    // 8.765 stands only in (9, 12), inside ±10; replaced it becomes 28.765, outside.
    YDKFindWidget *find = openContentSearch(m_world.window());
    QVERIFY(find);
    const QList<QLineEdit *> edits = visibleLineEditsTopDown(find);
    QCOMPARE(edits.size(), 2);
    typeText(edits.at(0), QStringLiteral("8.765"));
    typeText(edits.at(1), QStringLiteral("28.765"));
    QAbstractButton *table = visibleButton(find, QStringLiteral("替换当前表"));
    QVERIFY(table && click(table));
    QTRY_COMPARE_WITH_TIMEOUT(text(lot, 9, 12), QStringLiteral("28.765"), 10000);
    QVERIFY(marked(lot, 9, 12));
    QVERIFY2(agrees("替换当前表").isEmpty(), qPrintable(agrees("替换当前表")));
    find->window()->close();

    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QCOMPARE(text(lot, 9, 12), QStringLiteral("8.765"));
    QVERIFY2(agrees("Ctrl+Z").isEmpty(), qPrintable(agrees("Ctrl+Z")));
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QCOMPARE(text(lot, 9, 12), QStringLiteral("28.765"));
    QVERIFY2(agrees("Ctrl+Y").isEmpty(), qPrintable(agrees("Ctrl+Y")));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-roads"));
}

// Each single action, then one Ctrl+Z: the table shows what it showed before that action, and
// the record still agrees with its values.
void tst_JourneyClipboard::oneCtrlZTakesBackOneAction()
{
    YDKMainWindow *window = m_world.window();
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto undoneBy = [&](const char *action, const std::function<bool()> &act) {
        if (!settled(lot))
            return QStringLiteral("the table does not settle before %1").arg(action);
        const CellTexts before = shownCells(lot);
        const int rows = lot->dynamicCall("GetRows(int)", 0).toInt();
        if (!act())
            return QStringLiteral("%1 could not be done").arg(action);
        const bool changed = QTest::qWaitFor(
            [&] { return shownCells(lot) != before || lot->dynamicCall("GetRows(int)", 0).toInt() != rows; }, 10000);
        if (!changed)
            return QStringLiteral("%1 changed nothing").arg(action);
        if (!pressOnTable(lot, Qt::Key_Z))
            return QStringLiteral("no Ctrl+Z after %1").arg(action);
        const QStringList undone = untilRight([&] {
            return shownCells(lot) == before ? QStringList() : QStringList {differences(shownCells(lot), before)};
        });
        if (!undone.isEmpty())
            return QStringLiteral("Ctrl+Z after %1:\n%2").arg(action, undone.join('\n'));
        if (lot->dynamicCall("GetRows(int)", 0).toInt() != rows)
            return QStringLiteral("Ctrl+Z after %1 left %2 rows").arg(action).arg(rows);
        const QStringList wrong = untilRight([&] { return recordDisagreements(lot); });
        return wrong.isEmpty() ? QString() : QStringLiteral("after %1:\n%2").arg(action, wrong.join('\n'));
    };
    QString failed;

    failed = undoneBy("typing", [&] { return typeIntoCell(lot, {7, 13}, QStringLiteral("1")); });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    failed = undoneBy("paste", [&] {
        return copyInAnotherProgram(QStringLiteral("4\t-40\r\n")) && clickCell(lot, {7, 15})
            && pressKey(Qt::Key_V, Qt::ControlModifier);
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    failed = undoneBy("生成随机数", [&] {
        QPushButton *random = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            random = button->text() == QStringLiteral("随机数") && button->isVisible() ? button : random;
        return random && chooseFromMenu(random, QStringLiteral("生成随机数"));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // A long text widens its column when the cursor comes to it; typing elsewhere afterwards
    // is the action, the widening no step of its own.
    // A long text in a narrow, wrapping cell: its row grows when the cursor comes to it. That
    // growing is no step of its own, whether the cursor comes after typing or before it.
    const QPoint longCell(4, 9);
    const int rowsBeforeInsert = lot->dynamicCall("GetRows(int)", 0).toInt();
    QVERIFY(typeIntoCell(
        lot, longCell, QStringLiteral("旅程：三层柱钢筋绑扎位置与间距说明，以现场复核为准，另附照片两张")));
    QVERIFY(settled(lot));
    const int height = lot->dynamicCall("GetRowHeight(int, int, int)", 1, longCell.y(), 0).toInt();
    failed = undoneBy("typing, then a cursor move over a fitted cell", [&] {
        if (!typeIntoCell(lot, {8, 13}, QStringLiteral("2")))
            return false;
        endTurn();
        return clickCell(lot, longCell)
            && QTest::qWaitFor(
                [&] { return lot->dynamicCall("GetRowHeight(int, int, int)", 1, longCell.y(), 0).toInt() > height; },
                10000);
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    failed = undoneBy("a cursor move over a fitted cell, then typing", [&] {
        if (!clickCell(lot, longCell))
            return false;
        endTurn();
        return typeIntoCell(lot, {8, 13}, QStringLiteral("2"));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // 插入行 within the measured rows, above the ±5 row 13: after Ctrl+Z and after Ctrl+Y a value
    // typed outside the tolerance is marked and counted in the row where the form has it.
    failed = undoneBy("插入行", [&] {
        return clickCell(lot, {13, 13}) && clickAction(window, QStringLiteral("插入行"));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    auto typedOutsideAgrees = [&](int row, int insertedRow) {
        if (!typeIntoCell(lot, {11, row}, QStringLiteral("9")))
            return QStringLiteral("9 not typed into row %1").arg(row);
        return untilRight([&] {
            QStringList wrong = recordDisagreements(lot, insertedRow);
            if (text(lot, 11, row) != QStringLiteral("9") || !marked(lot, 11, row))
                wrong.prepend(QStringLiteral("9 in row %1 stands unmarked").arg(row));
            return wrong;
        }).join('\n');
    };
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QCOMPARE(lot->dynamicCall("GetRows(int)", 0).toInt(), rowsBeforeInsert + 1);
    QVERIFY2(recordDisagreements(lot, 13).isEmpty(), qPrintable(recordDisagreements(lot, 13).join('\n')));
    failed = typedOutsideAgrees(14, 13);
    QVERIFY2(failed.isEmpty(), qPrintable("after Ctrl+Y: " + failed));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    // The ribbon's 撤销 takes the insert back as the key does.
    QVERIFY(clickAction(window, QStringLiteral("撤销")));
    QCOMPARE(lot->dynamicCall("GetRows(int)", 0).toInt(), rowsBeforeInsert);
    failed = typedOutsideAgrees(13, 0);
    QVERIFY2(failed.isEmpty(), qPrintable("after Ctrl+Z: " + failed));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));

    {
        ExpectedBoxes refusal({QStringLiteral("只能输入数字")});
        QVERIFY(!typeIntoCell(lot, {7, 13}, QStringLiteral("abc")));
        QTRY_COMPARE_WITH_TIMEOUT(refusal.answered.size(), 1, 10000);
        failed = undoneBy("typing after a refused input", [&] {
            return typeIntoCell(lot, {9, 13}, QStringLiteral("3"));
        });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    JourneyWorld::shoot(window, QStringLiteral("clipboard-undo"));
}

// 500 rows copied in another program, pasted from row 15 of the inspection-lot form: the
// sheet's rows below cannot take them, so a box says so and no cell changes; Ctrl+Z afterwards
// takes back what came before the paste, as the paste made no step.
void tst_JourneyClipboard::blockThatDoesNotFitIsRefused()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    // The control counts one row and one column more than the sheet has.
    const int rows = lot->dynamicCall("GetRows(int)", 0).toInt() - 1;
    const int columns = lot->dynamicCall("GetCols(int)", 0).toInt() - 1;
    QVERIFY2(rows < 500, qPrintable(QString::number(rows)));
    QString clip;
    for (int r = 1; r <= 500; ++r)
        clip += QStringLiteral("%1\t%2\r\n").arg(190 + r % 20).arg(200);
    QVERIFY(copyInAnotherProgram(clip));
    const QString earlier = text(lot, 11, 13);
    QVERIFY(typeIntoCell(lot, {11, 13}, QStringLiteral("1")));
    QVERIFY(settled(lot));
    const CellTexts before = shownCells(lot);

    const QPoint target(7, 15);
    {
        ExpectedBoxes refusal({QStringLiteral("没有粘贴")});
        QVERIFY(clickCell(lot, target));
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QTRY_COMPARE_WITH_TIMEOUT(refusal.answered.size(), 1, 10000);
        const QString says
            = QStringLiteral("要粘贴的内容有 500 行 2 列，从当前单元格到表页末尾只能放下 %1 行 %2 列，没有粘贴。")
                  .arg(rows - target.y() + 1)
                  .arg(columns - target.x() + 1);
        QVERIFY2(refusal.answered.first().contains(says), qPrintable(refusal.answered.first()));
    }
    QVERIFY(settled(lot));
    QVERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QCOMPARE(text(lot, 11, 13), earlier);
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-refused"));
}

// A measured row filled from another program's block, part of it selected with a click and a
// Shift+click and cleared with Delete: the check record and the rate count what is left, in the
// window and after the table was closed and opened again.
void tst_JourneyClipboard::shiftClickSelectionClearedIsRecounted()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    // Row 16 takes 180 to 220.
    QVERIFY(copyInAnotherProgram(QStringLiteral("190\t230\t200\t210\t175\t205\t199\t221\r\n")));
    QVERIFY(clickCell(lot, {7, 16}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, 8, 16), QStringLiteral("230"));
    QCOMPARE(text(lot, 15, 16), QStringLiteral("抽查 8处，合格 5处"));

    QVERIFY(shiftClickCells(lot, {8, 16}, {10, 16}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(blockTexts(lot, {7, 16}, 8, 1), QStringList({"190", "", "", "", "175", "205", "199", "221"}));
    // Left: 190, 175, 205, 199, 221; inside 180 to 220: 190, 205, 199.
    auto counted = [&](const char *when) {
        QStringList wrong = recordDisagreements(lot);
        if (text(lot, 15, 16) != QStringLiteral("抽查 5处，合格 3处"))
            wrong.prepend(QStringLiteral("row 16 reads %1").arg(text(lot, 15, 16)));
        return wrong.isEmpty() ? QString() : QString::fromUtf8(when) + QLatin1Char('\n') + wrong.join('\n');
    };
    QString failed = counted("Delete on a Shift+click selection");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-shift-click"));

    QVERIFY(closeCurrentTab(m_world.window()));
    lot = lotTable();
    QVERIFY(lot);
    QCOMPARE(blockTexts(lot, {7, 16}, 8, 1), QStringList({"190", "", "", "", "175", "205", "199", "221"}));
    failed = counted("after the table was opened again");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// A block of 3 rows and 3 columns whose second row holds a NUL character, copied in another
// program and pasted into empty cells of the catalog (its rows as tall as paper prints them, so
// the tab shows fewer of them): every cell arrives, the NUL left out.
void tst_JourneyClipboard::nulInsideABlockEndsNothing()
{
    QAxWidget *catalog = openTable(m_world.window(), kCatalogTemplate);
    QVERIFY(catalog);
    const QPoint target = emptyBlock(catalog, 3, 3);
    QVERIFY2(target.x() >= 0, "the catalog has no 3 × 3 empty cells");
    QStringList cells;
    QString clip;
    for (int r = 1; r <= 3; ++r) {
        const QStringList row {
            QStringLiteral("甲%1").arg(r), QStringLiteral("乙%1").arg(r), QStringLiteral("丙%1").arg(r)};
        cells << row;
        clip += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    clip.replace(QStringLiteral("乙2"), QStringLiteral("乙") + QChar(0) + QStringLiteral("2"));
    QVERIFY(copyInAnotherProgram(clip));
    QVERIFY(clickCell(catalog, target));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(blockTexts(catalog, target, 3, 3), cells);
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-nul"));
    QVERIFY(closeCurrentTab(m_world.window()));
}

// A measured row selected with the mouse (press, drag, release) and cleared with Delete: first
// part of its values, then all of them; then filled again and cleared by Shift+arrows and
// Backspace. The check record and result count what stays, also after the table is closed and
// opened again; a row without values states no counts.
void tst_JourneyClipboard::rowClearedByMouseDragIsRecounted()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const int row = 13; // tolerance ±5
    QVERIFY(copyInAnotherProgram(QStringLiteral("1\t2\t6\t-1\t0\t7\t3\t4\r\n")));
    QVERIFY(clickCell(lot, {7, row}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, 15, row), QStringLiteral("抽查 8处，合格 6处"));
    QCOMPARE(text(lot, 16, row), QStringLiteral("75.0%"));

    // Five of the eight: 7, 3 and 4 stay, 7 outside.
    QVERIFY(dragOverCells(lot, {7, row}, {11, row}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(blockTexts(lot, {7, row}, 8, 1), QStringList({"", "", "", "", "", "7", "3", "4"}));
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    QCOMPARE(text(lot, 15, row), QStringLiteral("抽查 3处，合格 2处"));

    // All eight, dragged from right to left.
    QVERIFY(dragOverCells(lot, {14, row}, {7, row}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(blockTexts(lot, {7, row}, 8, 1), QVector<QString>(8).toList());
    const QStringList emptied {QString(), QStringLiteral("抽查 处，合格 处"), QString()};
    QCOMPARE(rowVerdict(lot, row), emptied);
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));

    // The same row filled again and selected by the keyboard, Shift+Right from its first value,
    // then Backspace (whose editor Esc closes).
    QVERIFY(copyInAnotherProgram(QStringLiteral("1\t2\t6\t-1\t0\t7\t3\t4\r\n")));
    QVERIFY(clickCell(lot, {7, row}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, 15, row), QStringLiteral("抽查 8处，合格 6处"));
    QVERIFY(clickCell(lot, {7, row}));
    for (int k = 0; k < 7; ++k)
        QVERIFY(pressKey(Qt::Key_Right, Qt::ShiftModifier));
    QVERIFY(pressKey(Qt::Key_Backspace));
    QVERIFY(pressKey(Qt::Key_Escape));
    QCOMPARE(blockTexts(lot, {7, row}, 8, 1), QVector<QString>(8).toList());
    QCOMPARE(rowVerdict(lot, row), emptied);
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-row-cleared"));

    const CellTexts left = shownCells(lot);
    QVERIFY(closeCurrentTab(m_world.window()));
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(shownCells(lot) == left, qPrintable(differences(shownCells(lot), left)));
    QCOMPARE(rowVerdict(lot, row), emptied);
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
}

// Texts another program copied, pasted into the unit and signature cells of the inspection-lot
// form: 分包单位 and 分包单位项目负责人 (drop lists), 施工单位's value cell, 项目负责人.
// Each stays after a visit to the related table, after the table is closed and opened again, and
// in the printed PDF; the names become the project's as typed ones do.
void tst_JourneyClipboard::pastedUnitsAndSignersStay()
{
    YDKMainWindow *window = m_world.window();
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    struct Pasted
    {
        QPoint cell;
        QString text;
    };
    const QList<Pasted> pasted {{{3, 5}, QStringLiteral("旅程粘贴分包有限公司")},
        {{9, 5}, QStringLiteral("旅程粘贴分包负责人")}, {{3, 4}, QStringLiteral("旅程粘贴建工集团")},
        {{9, 4}, QStringLiteral("旅程粘贴负责人")}};
    QVERIFY2(dropItems(lot, {3, 5}).size() > 0 && dropItems(lot, {9, 5}).size() > 0, "分包单位 offers no list");
    for (const Pasted &p : pasted) {
        QVERIFY(copyInAnotherProgram(p.text));
        QVERIFY(clickCell(lot, p.cell));
        // 施工单位 with the ribbon's 粘贴, the others with Ctrl+V.
        if (p.cell == QPoint(3, 4))
            QVERIFY(clickAction(window, QStringLiteral("粘贴")));
        else
            QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(text(lot, p.cell.x(), p.cell.y()), p.text);
    }
    auto allStand = [&](QAxWidget *control) {
        QStringList wrong;
        for (const Pasted &p : pasted) {
            if (text(control, p.cell.x(), p.cell.y()) != p.text)
                wrong << QStringLiteral("(%1,%2) shows %3, not %4")
                             .arg(p.cell.x())
                             .arg(p.cell.y())
                             .arg(text(control, p.cell.x(), p.cell.y()), p.text);
        }
        return wrong.join('\n');
    };

    // The related table (the request form) and back.
    QVERIFY(openTable(window, QStringLiteral("demo-tpl-05")));
    lot = openTable(window, kLotTemplate);
    QVERIFY(lot);
    QVERIFY2(allStand(lot).isEmpty(), qPrintable("after the related table: " + allStand(lot)));

    QVERIFY(closeCurrentTab(window));
    // The table file's filling records hold what the cells show, so no load writes an old value
    // back.
    const QString tableId
        = tableItemOf(window->projWidget()->projectTree(), kLotTemplate)->data(0, TableIdRole).toString();
    QByteArray document, configBytes;
    QVERIFY(readTableFile(
        YDKProjectManager::instance()->tableFilePath(window->currentProject(), tableId), document, configBytes));
    YDKCllConfig saved(nullptr, configBytes, QString());
    for (const Pasted &p : pasted) {
        QString value = QStringLiteral("no filling record");
        for (int i = 0; i < saved.fillingRuleCount(); ++i) {
            const YDKCllConfig::FillingRuleInfo &record = saved.fillingRuleAt(i);
            if (record.column == p.cell.x() && record.row == p.cell.y() && record.sheet == 0)
                value = record.value;
        }
        QCOMPARE(value, p.text);
    }
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(allStand(lot).isEmpty(), qPrintable("after closing and opening: " + allStand(lot)));
    JourneyWorld::shoot(window, QStringLiteral("clipboard-units"));

    // Printed.
    const QString folder = m_world.pdfFolder();
    // The form's tolerance text in its narrow column prints cut, as the program says before it.
    ExpectedBoxes cutAtTheEdge({QStringLiteral("打印时会在单元格边缘截断")});
    const QStringList printed = printedPdfs(folder, [&] { return clickAction(window, QStringLiteral("打印")); });
    QVERIFY(!printed.isEmpty());
    QString printedText;
    for (const QString &name : printed)
        printedText += pdfText(QDir(folder).filePath(name));
    for (const Pasted &p : pasted)
        QVERIFY2(printedText.contains(p.text), qPrintable(p.text + " not printed: " + printedText));

    // The companies are the project's units, the people its contacts, as typed ones become.
    const YDKProjectDetails details = window->currentProject()->projectData()->projectDetails();
    QVERIFY2(
        details.subContractorCompany.contains(pasted.at(0).text), qPrintable(details.subContractorCompany.join('|')));
    QVERIFY2(
        details.constructionCompany.contains(pasted.at(2).text), qPrintable(details.constructionCompany.join('|')));
    const StoredService service(m_world.dataFolder());
    QVERIFY2(service.isValid(), qPrintable(service.error()));
    QStringList names;
    for (const auto &contact : service.contacts(window->currentProject()->projectData()->projectInfo().proId))
        names << contact.first;
    QVERIFY2(names.contains(pasted.at(1).text) && names.contains(pasted.at(3).text), qPrintable(names.join('|')));
}

// The lot's capacity copied in another program and pasted with Ctrl+V: every minimum and actual
// count, check record and result of the form is what typing the same number gives, and so it is
// after the table was closed and opened again.
void tst_JourneyClipboard::pastedCapacityCountsAsTyped()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const QPoint capacity(14, 4);
    const CellTexts before = shownCells(lot);
    QCOMPARE(typeKeysIntoCell(lot, capacity, QStringLiteral("37")), QStringLiteral("37t"));
    QVERIFY(settled(lot));
    const CellTexts typed = shownCells(lot);
    // More than the capacity cell changed: the counts follow it.
    int changed = 0;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        changed += before.value(it.key()) != it.value();
    QVERIFY2(changed > 5, qPrintable(differences(typed, before)));

    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_VERIFY2_WITH_TIMEOUT(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)), 10000);
    QVERIFY(copyInAnotherProgram(QStringLiteral("37")));
    QVERIFY(clickCell(lot, capacity));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QVERIFY2(shownCells(lot) == typed, qPrintable(differences(shownCells(lot), typed)));
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-capacity"));

    QVERIFY(closeCurrentTab(m_world.window()));
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(shownCells(lot) == typed, qPrintable("after opening again: " + differences(shownCells(lot), typed)));
}

YDK_JOURNEY_MAIN(tst_JourneyClipboard)
