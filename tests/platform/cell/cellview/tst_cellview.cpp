// The control as the user meets it: real key presses and mouse clicks on the shown view raise
// the events with their arguments, API calls stay silent, read-only and locks bind the user
// only, undo restores the model exactly, and the picture matches the model. The in-cell
// editor's commits and cancels are in tst_cellvieweditor.cpp, Tab's stops in tst_cellviewtab.cpp.
#include "tst_cellview.h"

using namespace cellviewtest;

void tst_CellView::mouseRaisesItsEvents_data()
{
    // An action is a small script: an optional "mode0", a verb, then 1-based numbers with the
    // column before the row. "drag 1 1 2 3" runs from column 1, row 1 to column 2, row 3.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("events");

    // SelChanged names the cell left and then the cell entered, column first: 1,1,2,2 is the move
    // from (1, 1) to (2, 2). The last number of MouseLClick says what was hit: 1 a cell, 2 a row
    // heading, 3 a column heading, 4 the corner.
    QTest::newRow("click a cell") << "click 2 2" << QStringList {"SelChanged 1,1,2,2", "MouseLClick 2,2,1"};
    // The two events disagree on purpose. The cursor goes to (3, 3), the top-left of the merged
    // block, while MouseLClick reports (4, 4), the cell under the mouse.
    QTest::newRow("click inside a block") << "click 4 4" << QStringList {"SelChanged 1,1,3,3", "MouseLClick 4,4,1"};
    QTest::newRow("row heading") << "rowheading 3" << QStringList {"SelChanged 1,1,1,3", "MouseLClick 1,3,2"};
    QTest::newRow("column heading") << "colheading 2" << QStringList {"SelChanged 1,1,2,1", "MouseLClick 2,1,3"};
    // The active cell stays at (1, 1) while the selection grows, so SelChanged names the same cell
    // on both sides.
    QTest::newRow("corner selects all") << "corner" << QStringList {"SelChanged 1,1,1,1", "MouseLClick 1,1,4"};
    // The action sends a click and then a double click. Each brings a MouseLClick, but the second
    // finds the cell already active, so SelChanged comes once.
    QTest::newRow("double click raises its events, then edits")
        << "dclick 2 1"
        << QStringList {"SelChanged 1,1,2,1", "MouseLClick 2,1,1", "MouseLClick 2,1,1", "MouseDClick 2,1"};
    // The press lands on the cell that is already active and raises no SelChanged. The two moves,
    // to (2, 2) and to (2, 3), each change the range and raise one with the active cell unchanged.
    QTest::newRow("drag a selection") << "drag 1 1 2 3"
                                      << QStringList {"MouseLClick 1,1,1", "SelChanged 1,1,1,1", "SelChanged 1,1,1,1"};
    // Shift+click extends the selection from the active cell as Shift+arrows do: no click event.
    QTest::newRow("shift+click extends from the active cell")
        << "shiftclick 2 2 1 3" << QStringList {"SelChanged 1,1,2,2", "MouseLClick 2,2,1", "SelChanged 2,2,2,2"};
    QTest::newRow("shift+click takes in a block")
        << "shiftclick 2 2 4 4" << QStringList {"SelChanged 1,1,2,2", "MouseLClick 2,2,1", "SelChanged 2,2,2,2"};
    // A right click moves the cursor as a left click does, but raises MenuStart in place of
    // MouseLClick.
    QTest::newRow("right click shows no menu of its own")
        << "rclick 2 2" << QStringList {"SelChanged 1,1,2,2", "MenuStart 2,2,1"};
    // The toggle is reported after the click itself: first the check box event, then ChangeCell
    // with the sheet index as its last number, then one ChangesDone for the sheet.
    QTest::newRow("check box click toggles") << "click 5 5"
                                             << QStringList {"SelChanged 1,1,5,5", "MouseLClick 5,5,1",
                                                    "CheckCellChanged 5,5", "ChangeCell 5,5,0", "ChangesDone 0"};
    // With the select mode at 0 the click is still reported, but the missing SelChanged shows that
    // the cursor did not follow it.
    QTest::newRow("select mode 0 keeps the cursor") << "mode0 click 2 2" << QStringList {"MouseLClick 2,2,1"};
}

void tst_CellView::mouseRaisesItsEvents()
{
    QFETCH(QString, action);
    QFETCH(QStringList, events);
    Shown s(smallBook());
    const QStringList a = action.split(QLatin1Char(' '));
    // The index of the verb within the words, moved on by one when "mode0" stands in front, so the
    // numbers are found the same way in both cases.
    int at = 0;
    if (a[0] == QLatin1String("mode0")) {
        s.ax->dynamicCall("SetSelectMode(int,int)", 0, 0);
        at = 1;
    }
    // The k-th number after the verb. QStringList::value gives an empty string past the end and
    // toInt makes that 0, so verbs without numbers, such as "corner", need no check.
    auto n = [&](int k) { return a.value(at + k).toInt(); };
    const QString verb = a[at];
    QWidget *v = s.view;
    if (verb == QLatin1String("click")) {
        // A cell with a check box is clicked on the box itself, since that is what toggles it. An
        // empty rectangle means there is no box, and the click goes to the cell's usual point.
        const QRect box = s.view->checkBoxRect(n(1), n(2));
        QTest::mouseClick(v, Qt::LeftButton, {}, box.isEmpty() ? s.at(n(1), n(2)) : box.center());
    } else if (verb == QLatin1String("rowheading")) {
        // x = 10 falls in the strip of row headings left of the cells, and the y of a cell in
        // column 1 picks the row.
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(10, s.at(1, n(1)).y()));
    } else if (verb == QLatin1String("colheading")) {
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(s.at(n(1), 1).x(), 10));
    } else if (verb == QLatin1String("corner")) {
        // (5, 5) lies in both heading strips at once, which is the corner.
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (verb == QLatin1String("dclick")) {
        QTest::mouseClick(v, Qt::LeftButton, {}, s.at(n(1), n(2)));
        QTest::mouseDClick(v, Qt::LeftButton, {}, s.at(n(1), n(2)));
    } else if (verb == QLatin1String("rclick")) {
        QTest::mouseClick(v, Qt::RightButton, {}, s.at(n(1), n(2)));
    } else if (verb == QLatin1String("shiftclick")) {
        QTest::mouseClick(v, Qt::LeftButton, {}, s.at(n(1), n(2)));
        QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, s.at(n(3), n(4)));
        // The signature names its parameters int&, so dynamicCall writes the results back into
        // this list. They come as left, top, right, bottom.
        QVariantList range {0, 0, 0, 0};
        s.ax->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
        // A block the corner lands in is taken in whole.
        const QVariantList expected = n(3) == 4 ? QVariantList {2, 2, 4, 4} : QVariantList {1, 2, 2, 3};
        QCOMPARE(range, expected);
        // The active cell must still be the one the plain click chose, even where the range now
        // extends to its left.
        QCOMPARE(s.ax->dynamicCall("GetCurrentCol()").toInt(), n(1));
        QCOMPARE(s.ax->dynamicCall("GetCurrentRow()").toInt(), n(2));
    } else if (verb == QLatin1String("drag")) {
        QTest::mousePress(v, Qt::LeftButton, {}, s.at(n(1), n(2)));
        // QTest::mouseMove takes no button, so the move is built by hand: no button changed, the
        // left one held down. Without the held button the view would see a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, s.at(n(1) + 1, n(2) + 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        // The second move goes to the final cell. As both moves are sent directly, the number of
        // SelChanged events is fixed at two for "drag 1 1 2 3".
        QMouseEvent far(QEvent::MouseMove, s.at(n(3), n(4)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &far);
        QTest::mouseRelease(v, Qt::LeftButton, {}, s.at(n(3), n(4)));
        QVariantList range {0, 0, 0, 0};
        s.ax->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
        QCOMPARE(range, QVariantList({1, 1, 2, 3}));
    }
    // The list is compared whole, so an extra event or a changed order fails as much as a missing
    // one.
    QCOMPARE(s.seen, events);
    // Of all the actions, the double click alone may leave the in-cell editor open.
    QCOMPARE(s.view->editor()->isVisible(), verb == QLatin1String("dclick"));
}

void tst_CellView::keysMoveAndEdit_data()
{
    // Words are separated by spaces: key names, with modifiers written in front as in
    // "ShiftCtrlRight", or text to type such as "new".
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("events");
    // The range after the last key, as left, top, right, bottom. A lone active cell appears as the
    // same cell twice.
    QTest::addColumn<QVariantList>("selection");

    QTest::newRow("arrows") << "Right Down" << QStringList {"SelChanged 1,1,2,1", "SelChanged 2,1,2,2"}
                            << QVariantList {2, 2, 2, 2};
    // Extending leaves the active cell at (1, 1), so both events repeat it and only the range
    // shows the growth.
    QTest::newRow("shift extends") << "ShiftRight ShiftDown" << QStringList {"SelChanged 1,1,1,1", "SelChanged 1,1,1,1"}
                                   << QVariantList {1, 1, 2, 2};
    // The cursor enters the block at (3, 3). The next Down counts from the block's bottom row, 4,
    // and so lands on row 5 in a single press.
    QTest::newRow("into a block and out of it") << "Right Right Down Down Down"
                                                << QStringList {"SelChanged 1,1,2,1", "SelChanged 2,1,3,1",
                                                       "SelChanged 3,1,3,2", "SelChanged 3,2,3,3", "SelChanged 3,3,3,5"}
                                                << QVariantList {3, 5, 3, 5};
    QTest::newRow("Delete empties the active cell")
        << "Delete" << QStringList {"ChangeCell 1,1,0", "ChangesDone 0"} << QVariantList {1, 1, 1, 1};
    // Cells are reported row by row, left to right, and a single ChangesDone closes the whole
    // deletion.
    QTest::newRow("Delete empties the whole selection")
        << "ShiftRight ShiftDown Delete"
        << QStringList {"SelChanged 1,1,1,1", "SelChanged 1,1,1,1", "ChangeCell 1,1,0", "ChangeCell 2,1,0",
               "ChangeCell 1,2,0", "ChangeCell 2,2,0", "ChangesDone 0"}
        << QVariantList {1, 1, 2, 2};
    // Ctrl+Down twice reaches (1, 6), which is locked. With (2, 6) also selected the deletion is
    // refused as a whole: no ChangeCell appears for the unlocked neighbour. EditRefused ends with
    // the kind of edit, 3 for Delete.
    QTest::newRow("Delete over a locked cell is refused")
        << "CtrlDown CtrlDown ShiftRight Delete"
        << QStringList {"SelChanged 1,1,1,2", "SelChanged 1,2,1,6", "SelChanged 1,6,1,6", "EditRefused 1,6,0,3"}
        << QVariantList {1, 6, 2, 6};
    // Two separate edits follow each other. Both selected cells are emptied under the first
    // ChangesDone, then the selection shrinks to (1, 1), where the typed x is committed by Enter
    // under a second one, and the cursor moves down.
    QTest::newRow("Backspace empties the selection, then edits the active cell")
        << "ShiftRight Backspace x Enter"
        << QStringList {"SelChanged 1,1,1,1", "ChangeCell 1,1,0", "ChangeCell 2,1,0", "ChangesDone 0",
               "SelChanged 1,1,1,1", "EditFinish x,1", "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,1,2"}
        << QVariantList {1, 2, 1, 2};
    // Six presses give four events: from column 5 on, further presses do nothing and stay silent.
    QTest::newRow("arrows stop at the edge")
        << "Right Right Right Right Right Right"
        << QStringList {"SelChanged 1,1,2,1", "SelChanged 2,1,3,1", "SelChanged 3,1,4,1", "SelChanged 4,1,5,1"}
        << QVariantList {5, 1, 5, 1};
    // Tab asks the program for the cells its user types into (TabCells: the sheet, the cells, the
    // rows asked about) once per change of what the cells are, not at each press; none named here.
    QTest::newRow("Tab at the last column goes on to the next row")
        << "Tab Tab Tab Tab Tab"
        << QStringList {"TabCells 0,,1,6", "SelChanged 1,1,2,1", "SelChanged 2,1,3,1", "SelChanged 3,1,4,1",
               "SelChanged 4,1,5,1", "SelChanged 5,1,1,2"}
        << QVariantList {1, 2, 1, 2};
    // Tab in the editor commits first and moves afterwards, so the edit events precede the last
    // SelChanged. A newly typed value does not make the control ask for TabCells again.
    QTest::newRow("Tab from the editor in the last column")
        << "Tab Tab Tab Tab new Tab"
        << QStringList {"TabCells 0,,1,6", "SelChanged 1,1,2,1", "SelChanged 2,1,3,1", "SelChanged 3,1,4,1",
               "SelChanged 4,1,5,1", "EditFinish new,1", "ChangeCell 5,1,0", "ChangesDone 0", "SelChanged 5,1,1,2"}
        << QVariantList {1, 2, 1, 2};
    // Going back from (1, 1) wraps to (5, 6), the last column of the last row.
    QTest::newRow("Shift+Tab at the sheet's first cell goes round to its last")
        << "Backtab" << QStringList {"TabCells 0,,1,6", "SelChanged 1,1,5,6"} << QVariantList {5, 6, 5, 6};
    QTest::newRow("Shift+Tab at the first column goes back to the row above")
        << "Down Backtab" << QStringList {"SelChanged 1,1,1,2", "TabCells 0,,1,6", "SelChanged 1,2,5,1"}
        << QVariantList {5, 1, 5, 1};
    // The block (3, 3)-(4, 4) begins a row above: row 4 goes on past it, never up into it.
    QTest::newRow("Tab never climbs into a block from a row below its top")
        << "Down Down Down Right Tab"
        << QStringList {"SelChanged 1,1,1,2", "SelChanged 1,2,1,3", "SelChanged 1,3,1,4", "SelChanged 1,4,2,4",
               "TabCells 0,,1,6", "SelChanged 2,4,5,4"}
        << QVariantList {5, 4, 5, 4};
    // Tab from (2, 3) makes (3, 3) active, and the selection covers the whole block, which is why
    // the range reads 3,3 to 4,4.
    QTest::newRow("Tab enters a block at its top-left")
        << "Down Down Right Tab"
        << QStringList {"SelChanged 1,1,1,2", "SelChanged 1,2,1,3", "SelChanged 1,3,2,3", "TabCells 0,,1,6",
               "SelChanged 2,3,3,3"}
        << QVariantList {3, 3, 4, 4};
    // A locked cell takes no typing: Tab passes it by.
    QTest::newRow("Shift+Tab passes a locked cell by")
        << "Down Down Down Down Down Right Backtab"
        << QStringList {"SelChanged 1,1,1,2", "SelChanged 1,2,1,3", "SelChanged 1,3,1,4", "SelChanged 1,4,1,5",
               "SelChanged 1,5,1,6", "SelChanged 1,6,2,6", "TabCells 0,,1,6", "SelChanged 2,6,5,5"}
        << QVariantList {5, 5, 5, 5};
    // Columns 1 and 2 of row 1 are filled, so the first press stops at column 2. Nothing filled
    // lies beyond it, so the second goes to the last column.
    QTest::newRow("Ctrl+Right to the end of the run, then to the edge")
        << "CtrlRight CtrlRight" << QStringList {"SelChanged 1,1,2,1", "SelChanged 2,1,5,1"}
        << QVariantList {5, 1, 5, 1};
    // Rows 1 and 2 form the first run. The second press jumps the empty rows 3 to 5 to reach row
    // 6, and Ctrl+Up makes the same jump backwards to row 2.
    QTest::newRow("Ctrl+Down over empty cells to the next filled one, Ctrl+Up back")
        << "CtrlDown CtrlDown CtrlUp" << QStringList {"SelChanged 1,1,1,2", "SelChanged 1,2,1,6", "SelChanged 1,6,1,2"}
        << QVariantList {1, 2, 1, 2};
    QTest::newRow("Ctrl+Left at the first column stays") << "CtrlLeft" << QStringList() << QVariantList {1, 1, 1, 1};
    // The range follows the jump Ctrl+Right would make from (1, 1), to column 2 where the run
    // ends, while the active cell stays.
    QTest::newRow("Shift+Ctrl+Right extends to the edge")
        << "ShiftCtrlRight" << QStringList {"SelChanged 1,1,1,1"} << QVariantList {1, 1, 2, 1};
    QTest::newRow("End: the last filled cell of the row")
        << "End" << QStringList {"SelChanged 1,1,2,1"} << QVariantList {2, 1, 2, 1};
    // The target combines the last filled row with the last filled column, so the cell where they
    // cross can itself be empty, as (5, 6) is here.
    QTest::newRow("Ctrl+End: the last filled row and column, Ctrl+Home back")
        << "CtrlEnd CtrlHome" << QStringList {"SelChanged 1,1,5,6", "SelChanged 5,6,1,1"} << QVariantList {1, 1, 1, 1};
    // The cursor is first moved to (2, 1) so that an active cell reset to (1, 1) would be noticed.
    QTest::newRow("Ctrl+A selects every cell, the active one stays")
        << "Right CtrlA" << QStringList {"SelChanged 1,1,2,1", "SelChanged 2,1,2,1"} << QVariantList {1, 1, 5, 6};
}

void tst_CellView::keysMoveAndEdit()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, events);
    QFETCH(QVariantList, selection);
    Shown s(smallBook());
    s.keys(keys);
    QCOMPARE(s.seen, events);
    QVariantList range {0, 0, 0, 0};
    // The events alone cannot tell how far a Shift selection reaches, so the final range is read
    // from the control as well.
    s.ax->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    QCOMPARE(range, selection);
}

void tst_CellView::doubleClickEditsAtTheClick_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("where"); // where in the cell the double click lands
    QTest::addColumn<QString>("handler"); // what a MouseDClick handler does
    QTest::addColumn<QString>("after"); // the cell after typing "X" and Enter

    QTest::newRow("at the start of the text") << 1 << 2 << "left"
                                              << ""
                                              << "Xbelow";
    QTest::newRow("after the end of the text") << 1 << 2 << "right"
                                               << ""
                                               << "belowX";
    // With no text there is no caret position to choose, so the side clicked makes no difference.
    QTest::newRow("an empty cell") << 4 << 1 << "left"
                                   << ""
                                   << "X";
    // The handler claims the double click, so no editor opens on it. The X typed later starts a
    // new entry that replaces "below" instead of being inserted into it.
    QTest::newRow("a handler's pop-up keeps the double click") << 1 << 2 << "left"
                                                               << "popup"
                                                               << "X";
    // Only the handler's answer counts, not a window seen.
    QTest::newRow("a window shown by a handler that did not take it") << 1 << 2 << "left"
                                                                      << "window"
                                                                      << "Xbelow";
    // The handler opens the editor itself through StartEdit. The caret must still end up after the
    // text, giving "belowX".
    QTest::newRow("a handler's own editor") << 1 << 2 << "right"
                                            << "StartEdit"
                                            << "belowX";
    // Neither the double click nor the X typed afterwards gets into the cell, so its text is
    // unchanged.
    QTest::newRow("a locked cell opens nothing") << 1 << 6 << "left"
                                                 << ""
                                                 << "locked";
}

void tst_CellView::doubleClickEditsAtTheClick()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, where);
    QFETCH(QString, handler);
    QFETCH(QString, after);
    Shown s(smallBook());
    QWidget popup;
    // The handler runs inside the double click, before the control decides whether to open its
    // editor. That is what lets its answer count.
    QObject::connect(s.ax, &QAxWidget::MouseDClick, s.ax, [&](int c, int r) {
        if (handler == QLatin1String("popup")) {
            popup.show();
            // A QCOMPARE in a lambda returns from the lambda only. A failure here is recorded, but
            // the test body still runs on.
            QCOMPARE(s.ax->dynamicCall("TakeMouseDClick()").toInt(), 1);
        } else if (handler == QLatin1String("window")) {
            popup.show();
        } else if (handler == QLatin1String("StartEdit"))
            s.ax->dynamicCall("StartEdit(int, int)", c, r);
    });
    // Two pixels inside the cell's edge is close enough to fall before the first letter on the
    // left, and past the end of these short texts on the right.
    const QRect cell = s.view->cellRect(col, row);
    const QPoint at(where == QLatin1String("left") ? cell.left() + 2 : cell.right() - 2, cell.center().y());
    // A real double click begins with an ordinary click, which makes the cell active before the
    // second one arrives.
    QTest::mouseClick(s.view, Qt::LeftButton, {}, at);
    QTest::mouseDClick(s.view, Qt::LeftButton, {}, at);
    // The window shown by the handler may have taken the activation. It is closed and the focus
    // put back by hand, since the keys below go to whichever widget has it.
    if (popup.isVisible()) {
        popup.close();
        s.view->activateWindow();
        // Back to the table: to its editor where the control opened one.
        (s.view->editor()->isVisible() ? static_cast<QWidget *>(s.view->editor()) : s.view)->setFocus();
    }
    QCOMPARE(s.ax->dynamicCall("TakeMouseDClick()").toInt(), 0); // outside a double click
    // The target is asked for anew for each key: the X can open the editor and move the focus
    // there, and Return must then go to the editor.
    QTest::keyClick(s.focus(), 'X');
    QTest::keyClick(s.focus(), Qt::Key_Return);
    QCOMPARE(s.text(col, row), after);
}

void tst_CellView::typingNeverLandsInAPicture()
{
    CellDocumentBuilder b;
    // A sheet of 10 rows and 6 columns. The title goes into (1, 1), the cell that is active at the
    // start and would take stray typing.
    b.sheet(0, 10, 6).text(1, 1, 0, QStringLiteral("钢筋安装检验批质量验收记录"));
    const int pic = b.picture(
        cellviewfixture::png(QSize(60, 40), [](QPainter &p, const QSize &) { p.fillRect(0, 0, 60, 40, Qt::red); }),
        "png");
    // The picture hangs on column 2, row 3, shifted by 2 pixels each way and 60 by 40 in size. Its
    // height spans two rows of 20 pixels, so the cell under its centre need not be the one it
    // hangs on.
    b.floatImage(0, QStringLiteral("stamp"), pic, 2, 3, 60, 40, 2, 2);
    Shown s(b.workbook());
    const QPoint onStamp = s.view->floatImageRect(QStringLiteral("stamp")).center();

    // A click selects the stamp; keys then change no cell, the title active before included.
    QTest::mouseClick(s.view, Qt::LeftButton, {}, onStamp);
    QCOMPARE(s.view->selectedFloatImage(), QStringLiteral("stamp"));
    // Plain letters and input method text take different ways into a widget, so both are tried
    // while the stamp is selected.
    s.keys("abc ime:图 Enter");
    QCOMPARE(s.text(1, 1), QStringLiteral("钢筋安装检验批质量验收记录"));
    QVERIFY(!s.view->editor()->isVisible());

    // A double click goes to the cell beneath: the keys land there.
    QTest::mouseDClick(s.view, Qt::LeftButton, {}, onStamp);
    // The double click must also drop the image selection, or the keys that follow would still be
    // held back by the stamp.
    QVERIFY(s.view->selectedFloatImage().isEmpty());
    s.keys("ok Enter");
    QCOMPARE(s.text(1, 1), QStringLiteral("钢筋安装检验批质量验收记录"));
    QPoint beneath;
    // The cell under the stamp's centre is looked up from the painted geometry instead of being
    // written in, so the check holds for other row heights and column widths.
    for (int r = 1; r <= 10; ++r) {
        for (int c = 1; c <= 6; ++c) {
            if (s.view->cellRect(c, r).contains(onStamp))
                beneath = QPoint(c, r);
        }
    }
    // Cells count from 1, so a null point can mean only that no cell contained the centre.
    QVERIFY(!beneath.isNull());
    QCOMPARE(s.text(beneath.x(), beneath.y()), QStringLiteral("ok"));
}

void tst_CellView::sheetTabsAndTheirMenu()
{
    Shown s(smallBook());
    QTabBar *tabs = s.view->tabBar();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("二"));
    // Changing the sheet by its tab is reported like a click: the cursor of the sheet entered,
    // then MouseLClick with kind 5 for a tab.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(s.seen, QStringList({"SelChanged 1,1,1,1", "MouseLClick 1,1,5"}));
    QCOMPARE(s.ax->dynamicCall("GetCurSheet()").toInt(), 1);

    // Right click on a tab: the handlers' items make the menu, the chosen id comes back.
    s.seen.clear();
    // The handler fills the menu while MenuStart is being raised. The items must be added before
    // it returns, as the menu is run right after it.
    QObject::connect(s.ax, &QAxWidget::MenuStart, s.ax, [&](int, int, int kind) {
        if (kind == 5) {
            s.ax->dynamicCall("AddPopMenu(int, string, int)", 1050, QStringLiteral("前插表页"), 0);
            s.ax->dynamicCall("AddPopMenu(int, string, int)", 1053, QStringLiteral("删除表页"), 0);
        }
    });
    QObject::connect(s.ax, &QAxWidget::MenuCommand, s.ax, [&](int, int, int id) {
        // The new sheet goes in at the current one. The right click has made tab 0 current by
        // then, as the events below show.
        if (id == 1050)
            s.ax->dynamicCall("InsertSheet(int, int)", s.ax->dynamicCall("GetCurSheet()").toInt(), 1);
    });
    QStringList offered;
    // The runner takes the place of the pop-up menu: it records the offered texts and answers with
    // the id a user would have picked, so nothing waits for input.
    CellControl::setMenuRunner([&](const QVector<QPair<int, QString>> &items) {
        for (const auto &i : items)
            offered << i.second;
        return 1050;
    });
    // A right click on a tab that is not current switches to it first. That is why SelChanged and
    // MouseLClick come before MenuStart.
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(0).center());
    // The runner is static and refers to the local list above. It has to be removed before this
    // function ends, or a later menu would call into a dead reference.
    CellControl::setMenuRunner(nullptr);
    QCOMPARE(offered, QStringList({"前插表页", "删除表页"}));
    QCOMPARE(
        s.seen, QStringList({"SelChanged 1,1,1,1", "MouseLClick 1,1,5", "MenuStart 1,1,5", "MenuCommand 1,1,1050"}));
    // The tab bar catches up from the event loop, so the events are processed before its tabs are
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(tabs->count(), 3); // the tab bar follows the handler's new sheet
    QCOMPARE(tabs->currentIndex(), s.ax->dynamicCall("GetCurSheet()").toInt());
}

void tst_CellView::dropListPicking()
{
    Shown s(smallBook());
    // The drop button belongs to the active cell, so (5, 6) is made active first. The events of
    // that step are cleared to leave those of the picking alone.
    s.cell->userClick(5, 6, 1);
    s.seen.clear();
    const QRect button = s.view->dropButtonRect();
    QVERIFY(!button.isEmpty());
    QTest::mouseClick(s.view, Qt::LeftButton, {}, button.center());
    QListWidget *list = s.view->dropList();
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->count(), 2); // the trailing empty item is dropped
    // visualItemRect is in the coordinates of the list's viewport, so the click is sent to the
    // viewport and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QVERIFY(!list->isVisible());
    // A picked item is committed like typed text, with EditFinish before ChangeCell. The
    // MouseLClick in front comes from the press on the button.
    QCOMPARE(s.seen, QStringList({"MouseLClick 5,6,1", "EditFinish 乙,1", "ChangeCell 5,6,0", "ChangesDone 0"}));
    QCOMPARE(s.text(5, 6), QStringLiteral("乙"));
}

// Items wider than the cell show whole, and a click elsewhere or Escape closes the list
// without picking: the popup must not keep the window's clicks for itself.
void tst_CellView::dropListShowsItsItemsAndLetsGo()
{
    Shown s(smallBook());
    const QString longItem = QStringLiteral("北京示范建工集团有限公司第二分公司");
    // Items are separated by line breaks, and the break after the last one leaves an empty item at
    // the end.
    const QString items = longItem + QStringLiteral("\r\n") + longItem + QStringLiteral("二\r\n");
    s.ax->dynamicCall("SetDroplistCell(int, int, int, QString, int)", 5, 6, 0, items, 0);
    // Both ways of leaving run on the same view, so the second round also proves that a closed
    // list can be opened again.
    for (const QString &leave : {QStringLiteral("click"), QStringLiteral("Esc")}) {
        s.cell->userClick(5, 6, 1);
        s.seen.clear();
        s.view->openDropList();
        QListWidget *list = s.view->dropList();
        QVERIFY(list && list->isVisible());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(!list->verticalScrollBar()->isVisible());
        // Hidden scroll bars alone could mean clipped items, so each item's rectangle must also
        // lie inside the visible area.
        for (int i = 0; i < list->count(); ++i)
            QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(i))));
        // The click goes to the native window handle and not to a widget. It then passes through
        // Qt's popup handling as a real click does, which a click sent straight to the view would
        // skip.
        if (leave == QLatin1String("click"))
            QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, s.view->mapTo(&s.window, s.at(1, 2)));
        else
            QTest::keyClick(list, Qt::Key_Escape);
        // The list may close a little later from the event loop, so the check is repeated for up
        // to ten seconds before it fails.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 10000);
        // A popup that is hidden but still registered as active would go on taking the window's
        // input.
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!s.seen.join(QLatin1Char(';')).contains(QLatin1String("EditFinish")));
        QCOMPARE(s.text(5, 6), QString());
    }
}

void tst_CellView::apiCallsRaiseNoEvents()
{
    Shown s(smallBook());
    QAxWidget *ax = s.ax;
    ax->dynamicCall("MoveToCell(int, int)", 2, 2);
    ax->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("api"));
    ax->dynamicCall("Find(QString, int, int, int, int)", QStringLiteral("b1"), 1, 0, 0, 0);
    ax->dynamicCall("InsertRow2(int, int, int, int)", 3, 1, 0, 2);
    ax->dynamicCall("DeleteRow(int, int, int)", 3, 1, 0);
    ax->dynamicCall("SetCurSheet(int)", 1);
    ax->dynamicCall("SetCurSheet(int)", 0);
    ax->dynamicCall("SetCellDouble(int, int, int, double)", 5, 5, 0, 1.0);
    // Events that were merely queued by the calls above would be delivered here and show up in the
    // check for silence below.
    QCoreApplication::processEvents();
    // StartEdit opens the editor silently; the user's Enter (or SaveEdit) commits as usual.
    ax->dynamicCall("StartEdit(int, int)", 1, 1);
    QVERIFY(s.view->editor()->isVisible());
    QCOMPARE(s.view->editor()->toPlainText(), QStringLiteral("old"));
    QVERIFY(s.seen.isEmpty());
    // End puts the caret behind "old" before the x is typed, which makes the result "oldx"
    // wherever StartEdit left the caret.
    s.keys("End x");
    ax->dynamicCall("SaveEdit()");
    // Once the editor is open, SaveEdit raises the same three events as a commit by Enter,
    // although a program called it.
    QCOMPARE(s.seen, QStringList({"EditFinish oldx,1", "ChangeCell 1,1,0", "ChangesDone 0"}));
    QVERIFY(!s.view->editor()->isVisible());
    QCOMPARE(ax->dynamicCall("GetCurrentRow()").toInt(), 1); // SaveEdit does not move the cursor
}

void tst_CellView::readOnlyAndLocksBindOnlyTheUser()
{
    Shown s(smallBook());
    s.ax->setProperty("WorkbookReadonly", true);
    s.keys("x Enter");
    QCOMPARE(s.text(1, 1), QStringLiteral("old"));
    s.keys("Delete CtrlX");
    QCOMPARE(s.text(1, 1), QStringLiteral("old"));
    s.cell->userClick(5, 5, 1);
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.view->checkBoxRect(5, 5).center());
    QCOMPARE(s.ax->dynamicCall("GetCellDouble(int, int, int)", 5, 5, 0).toInt(), 0);
    s.cell->userClick(5, 6, 1);
    s.view->openDropList();
    // The list may never have been created, in which case dropList() is null, so the pointer is
    // tested before its visibility.
    QVERIFY(!s.view->dropList() || !s.view->dropList()->isVisible());
    // The checks are for edits, not for silence: clicks, cursor moves and refusals may still be
    // reported in a read-only workbook.
    QVERIFY(!s.seen.join(QLatin1Char(';')).contains(QLatin1String("EditFinish")));
    QVERIFY(!s.seen.join(QLatin1Char(';')).contains(QLatin1String("ChangeCell")));
    // The API still writes.
    s.ax->dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("api"));
    QCOMPARE(s.text(1, 1), QStringLiteral("api"));

    // A locked cell refuses the user while the rest of the sheet is open.
    s.ax->setProperty("WorkbookReadonly", false);
    s.cell->userClick(1, 6, 1);
    s.seen.clear();
    // Four keys give three refusals. The x and F2 both try to open the editor, kind 0, and Delete
    // is kind 3. Enter has no edit to commit, and row 6 is the last, so the cursor stays for the
    // keys after it.
    s.keys("x Enter F2 Delete");
    QCOMPARE(s.text(1, 6), QStringLiteral("locked"));
    // Each refusal is said, so the program can tell the user why; nothing else happens.
    QCOMPARE(s.seen, QStringList({"EditRefused 1,6,0,0", "EditRefused 1,6,0,0", "EditRefused 1,6,0,3"}));
    // The same locked cell takes the program's write without complaint.
    s.ax->dynamicCall("SetCellString(int, int, int, QString)", 1, 6, 0, QStringLiteral("api"));
    QCOMPARE(s.text(1, 6), QStringLiteral("api"));
}

void tst_CellView::floatingImagesDragResizeDelete()
{
    CellDocumentBuilder b;
    b.sheet(0, 20, 8);
    const int pic = b.picture(
        cellviewfixture::png(QSize(40, 30), [](QPainter &p, const QSize &) { p.fillRect(0, 0, 40, 30, Qt::red); }),
        "png");
    b.floatImage(0, QStringLiteral("stamp"), pic, 2, 2, 40, 30, 5, 5);
    // This image carries no offset, so it starts exactly at the corner of cell (5, 5).
    b.floatImage(0, QStringLiteral("fixed"), pic, 5, 5, 40, 30);
    Shown s(b.workbook());
    // Attribute 4 set to false is what pins this image. "stamp" keeps its default and serves as
    // the movable counterpart.
    s.ax->dynamicCall("SetFloatImageAttribute(int, QString, int, bool)", 0, QStringLiteral("fixed"), 4, false);
    s.ax->setProperty("WorkbookReadonly", true); // images stay movable (stamp previews)
    // Reads the position from the model by way of the int& parameters: left, top, width, height,
    // in sheet pixels without the headings. An image that does not exist gives zeros.
    auto pos = [&](const QString &name) {
        QVariantList v {0, name, 0, 0, 0, 0};
        s.ax->dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", v);
        return QRect(v[2].toInt(), v[3].toInt(), v[4].toInt(), v[5].toInt());
    };
    const QRect before = pos(QStringLiteral("stamp"));
    // Column 1 is 72 pixels wide and row 1 is 20 high, so an image hung on (2, 2) with offsets of
    // 5 starts at (77, 25).
    QCOMPARE(before, QRect(72 + 5, 20 + 5, 40, 30));

    QRect shown = s.view->floatImageRect(QStringLiteral("stamp"));
    QTest::mousePress(s.view, Qt::LeftButton, {}, shown.center());
    QMouseEvent move(QEvent::MouseMove, shown.center() + QPoint(30, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.view, &move);
    QTest::mouseRelease(s.view, Qt::LeftButton, {}, shown.center() + QPoint(30, 20));
    // The image moves by exactly the mouse's travel, from (77, 25) to (107, 45), and keeps its
    // size. It is gripped at the centre, well away from the resizing corner.
    QCOMPARE(pos(QStringLiteral("stamp")), before.translated(30, 20));
    QCOMPARE(s.view->selectedFloatImage(), QStringLiteral("stamp"));

    shown = s.view->floatImageRect(QStringLiteral("stamp"));
    // Two pixels inside the bottom-right corner is within the grip that resizes. The rectangle is
    // read again first because the image has just moved.
    const QPoint corner = shown.bottomRight() - QPoint(2, 2);
    QTest::mousePress(s.view, Qt::LeftButton, {}, corner);
    QMouseEvent grow(QEvent::MouseMove, corner + QPoint(10, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.view, &grow);
    QTest::mouseRelease(s.view, Qt::LeftButton, {}, corner + QPoint(10, 6));
    // The top-left stays where the drag put it, and the size grows by the mouse's travel: 40 + 10
    // wide and 30 + 6 high.
    QCOMPARE(pos(QStringLiteral("stamp")), QRect(before.topLeft() + QPoint(30, 20), QSize(50, 36)));
    QVERIFY(s.seen.isEmpty()); // images raise no events

    // A locked image lets the click through to its cell.
    const QRect fixed = pos(QStringLiteral("fixed"));
    QTest::mousePress(s.view, Qt::LeftButton, {}, s.view->floatImageRect(QStringLiteral("fixed")).center());
    // The 30 pixels would move a free image visibly, yet the end point is still inside column 5,
    // so the press remains a matter of one cell.
    QMouseEvent drag(QEvent::MouseMove, s.view->floatImageRect(QStringLiteral("fixed")).center() + QPoint(30, 0),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.view, &drag);
    QTest::mouseRelease(s.view, Qt::LeftButton, {}, s.view->floatImageRect(QStringLiteral("fixed")).center());
    QCOMPARE(pos(QStringLiteral("fixed")), fixed);
    QVERIFY(s.seen.join(QLatin1Char(';')).contains(QLatin1String("MouseLClick 5,5,1")));

    // Delete removes the selected image.
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.view->floatImageRect(QStringLiteral("stamp")).center());
    // The key goes to the selected image and not to the active cell, and it works although the
    // workbook is read-only.
    s.keys("Delete");
    QCOMPARE(pos(QStringLiteral("stamp")), QRect(0, 0, 0, 0));
    QCOMPARE(s.ax->dynamicCall("GetFirstFloatImage(int)", 0).toString(), QStringLiteral("fixed"));
}

void tst_CellView::undoRestoresTheModelExactly_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("user edit") << "edit";
    QTest::newRow("user paste") << "paste";
    QTest::newRow("user cut") << "cut";
    QTest::newRow("check toggle") << "toggle";
    QTest::newRow("row insert") << "insertrow";
    QTest::newRow("ribbon batch") << "batch";
    QTest::newRow("format dialog") << "dialog";
    QTest::newRow("image drag") << "image";
}

void tst_CellView::undoRestoresTheModelExactly()
{
    QFETCH(QString, step);
    // The book is extended before it is shown, so the image belongs to the starting state and not
    // to the undo history.
    CellWorkbook book = smallBook();
    CellFloatImage f;
    f.name = QStringLiteral("img");
    f.width = f.height = 20;
    book.sheets[0].floats.append(f);
    Shown s(book);
    s.ax->dynamicCall("EnableUndo(int)", 1);
    // Edits made while the document loads are not the user's to undo.
    s.ax->dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("load"));
    s.ax->dynamicCall("DiscardUndo()");
    QCOMPARE(s.cell->undoDepth(), 0);
    // Anything the loading left pending is finished here, so that it cannot become part of the
    // snapshot's later changes.
    QCoreApplication::processEvents();

    const CellWorkbook before = s.cell->workbook();
    if (step == QLatin1String("edit")) {
        s.keys("new Enter");
    } else if (step == QLatin1String("paste") || step == QLatin1String("cut")) {
        s.cell->userSelect(1, 1, 2, 2);
        if (step == QLatin1String("cut")) {
            s.keys("CtrlX");
        } else {
            s.keys("CtrlC");
            // The 2 by 2 copy goes to (2, 4)-(3, 5). Cell (3, 4) belongs to the merged block (3,
            // 3)-(4, 4), so the target cuts across a merge, a harder case for undo than plain
            // cells.
            s.cell->userClick(2, 4, 1);
            s.keys("CtrlV");
        }
    } else if (step == QLatin1String("toggle")) {
        // Four times Down and four times Right lead from (1, 1) along row 5 to the check box at
        // (5, 5), where Space toggles it.
        s.keys("Down Down Down Down Right Right Right Right Space");
    } else if (step == QLatin1String("insertrow")) {
        s.ax->dynamicCall("InsertRow2(int, int, int, int)", 2, 1, 0, 2);
    } else if (step == QLatin1String("batch")) {
        // Ten calls, two for each of five cells, made without returning to the event loop between
        // them. Together they must count as one step.
        for (int c = 1; c <= 5; ++c) {
            s.ax->dynamicCall("SetCellFontStyle(int, int, int, int)", c, 1, 0, 2);
            s.ax->dynamicCall("SetCellAlign(int, int, int, int)", c, 1, 0, 4);
        }
    } else if (step == QLatin1String("dialog")) {
        // The runner answers in place of the user: it changes the proposed format and border, and
        // returning true accepts them. It is removed again after the call because it is static.
        CellControl::setFormatDialogRunner([](CellControl::FormatDialog &d) {
            d.format.backColor = 0;
            d.border = 3;
            return true;
        });
        s.cell->userSelect(1, 1, 2, 2);
        s.ax->dynamicCall("CellPropertyDlg()");
        CellControl::setFormatDialogRunner(nullptr);
    } else if (step == QLatin1String("image")) {
        // The new place and the new size, 30 by 30 from 20 by 20, arrive in one call, so a single
        // undo has to bring back both.
        s.cell->userMoveFloatImage(QStringLiteral("img"), 100, 50, 30, 30);
    }
    QCoreApplication::processEvents();
    const CellWorkbook after = s.cell->workbook();
    // Without this check a step that did nothing would pass the undo comparison below.
    QVERIFY(after != before);
    QCOMPARE(s.cell->undoDepth(), 1); // one step, whatever it took
    s.ax->dynamicCall("Undo()");
    // The first comparison names the place that differs, for a readable failure. The second uses
    // the workbook's own equality and so does not depend on what the helper looks at.
    QCOMPARE(CellDocumentBuilder::firstDifference(s.cell->workbook(), before), QString());
    QVERIFY(s.cell->workbook() == before);
    s.ax->dynamicCall("Redo()");
    QCOMPARE(CellDocumentBuilder::firstDifference(s.cell->workbook(), after), QString());
    s.ax->dynamicCall("DiscardUndo()");
    QCOMPARE(s.cell->undoDepth(), 0);
    // With the history discarded, Undo answers 0 and must leave the redone state untouched.
    QCOMPARE(s.ax->dynamicCall("Undo()").toInt(), 0);
    QVERIFY(s.cell->workbook() == after);
}

void tst_CellView::clipboardMirrorsPlainText()
{
    Shown s(smallBook());
    s.cell->userSelect(1, 1, 2, 2);
    s.keys("CtrlC");
    // Cells are separated by tabs and rows by CR LF, with a CR LF after the last row as well.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("old\tb1\r\nbelow\tb2\r\n"));
    // Paste over a range holding a locked cell: refused whole, every time, so no part of the
    // block lands around the lock.
    s.cell->userClick(1, 5, 1);
    const CellWorkbook before = s.cell->workbook();
    for (int press = 0; press < 2; ++press) {
        s.seen.clear();
        s.keys("CtrlV");
        QCOMPARE(CellDocumentBuilder::firstDifference(s.cell->workbook(), before), QString());
        // The program is asked first, with the full target range, and the lock is reported after
        // that. The refusal names the locked cell itself, with kind 1 for a paste.
        QCOMPARE(s.seen, QStringList({"AllowPaste 1,5,2,6,1", "EditRefused 1,6,0,1"}));
    }
    // A refused paste must not leave an empty step behind, which would cost the user an Undo
    // without effect.
    QCOMPARE(s.cell->undoDepth(), 0);
    // Cut of a locked cell: refused, and the clipboard keeps what it held.
    s.cell->userSelect(1, 6, 2, 6);
    s.seen.clear();
    s.keys("CtrlX");
    QCOMPARE(CellDocumentBuilder::firstDifference(s.cell->workbook(), before), QString());
    // Kind 2 stands for a cut. No AllowPaste question belongs to it.
    QCOMPARE(s.seen, QStringList({"EditRefused 1,6,0,2"}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("old\tb1\r\nbelow\tb2\r\n"));
}

void tst_CellView::paintingMatchesTheModel()
{
    CellDocumentBuilder b;
    b.sheet(0, 10, 6);
    CellWorkbook &book = b.workbook();
    // Formats and borders refer to colours by their index in this palette, so 0 means red and 1
    // means blue below.
    book.palette = {0x0000FF, 0xFF0000}; // red, blue (0x00BBGGRR)
    CellSheet &sh = book.sheets[0];
    sh.cell(2, 2).format.backColor = 0;
    sh.setEdge(CellSheet::Horizontal, 3, 4, {4, 1}); // 3 px blue line on top of (3, 4)
    sh.rowHidden[5] = true;
    // The block takes in columns 4 to 5 and rows 6 to 7, and its fill comes from its top-left
    // cell.
    b.merge(0, 4, 6, 5, 7);
    sh.cell(4, 6).format.backColor = 1;
    Shown s(b.workbook());
    // The cursor is parked in the far corner so that its selection frame does not cover the pixels
    // sampled below.
    s.ax->dynamicCall("MoveToCell(int, int)", 6, 10);
    QImage image(s.view->size(), QImage::Format_RGB32);
    QPainter p(&image);
    s.view->paintView(p);
    p.end();

    auto color = [&](const QPoint &pt) { return image.pixelColor(pt); };
    QCOMPARE(color(s.at(2, 2)), QColor(Qt::red));
    QCOMPARE(color(s.at(1, 1)), QColor(Qt::white));
    // The border: 3 px blue across the top edge of (3, 4).
    const QRect c34 = s.view->cellRect(3, 4);
    // The line is centred on the boundary between rows 3 and 4, so one pixel above the cell is
    // inside it. Five pixels above is already the plain inside of row 3.
    QCOMPARE(color(QPoint(c34.center().x(), c34.top() - 1)), QColor(Qt::blue));
    QCOMPARE(color(QPoint(c34.center().x(), c34.top() - 5)), QColor(Qt::white));
    // A merged block is one fill without grid lines inside.
    const QRect block = s.view->cellRect(4, 6);
    QCOMPARE(block.size(), QSize(2 * 72, 2 * 20));
    QCOMPARE(color(block.center()), QColor(Qt::blue));
    // Row 5 is hidden: row 6 starts where row 5 would.
    QCOMPARE(s.view->cellRect(1, 6).top(), s.view->cellRect(1, 4).bottom() + 1);
    // The active cell sits inside the selection frame; headings carry the letters.
    const QRect active = s.view->cellRect(6, 10);
    QCOMPARE(color(QPoint(active.center().x(), active.bottom())), QColor(0x21, 0x73, 0x46));
    QCOMPARE(color(QPoint(2, 2)), QColor(0xf0, 0xf0, 0xf0));
    // A cell reached by the API inside a merged block (a find) is framed as the whole block.
    s.ax->dynamicCall("MoveToCell(int, int)", 5, 7);
    image.fill(Qt::white);
    p.begin(&image);
    s.view->paintView(p);
    p.end();
    QCOMPARE(color(QPoint(block.left() + 4, block.bottom())), QColor(0x21, 0x73, 0x46));
    QCOMPARE(color(QPoint(block.left() + 4, block.top())), QColor(0x21, 0x73, 0x46));

    // Headings hidden and no frame: cell (1, 1) starts at the widget's top-left (page views).
    s.ax->dynamicCall("SetRowHidden(int, int)", 0, 0);
    s.ax->dynamicCall("SetColHidden(int, int)", 0, 0);
    s.ax->setProperty("Border", 0);
    QCOMPARE(s.view->cellRect(1, 1).topLeft(), QPoint(0, 0));
}

// The view keeps laid-out texts and ages them as it scrolls. A view whose texts went through
// several generations, were taken over on the way back and then edited paints exactly as a
// fresh view of the same cells does.
// A stamp scanned on white paper, without transparency: its white box must not hide the values
// under it on screen, as it does not on paper.
void tst_CellView::floatingImagesLayDownOnlyTheirInk()
{
    CellDocumentBuilder b;
    b.sheet(0, 10, 6);
    CellWorkbook &book = b.workbook();
    book.palette = {0x0000FF}; // red
    book.sheets[0].cell(2, 2).format.backColor = 0;
    QImage scan(QSize(120, 60), QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter ink(&scan);
    // The ink is a 20 by 20 square starting at (50, 20), in the middle of the 120 by 60 scan. All
    // the rest is opaque white.
    ink.fillRect(QRect(50, 20, 20, 20), QColor(200, 0, 0));
    ink.end();
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // The scan is stored as a BMP made from an RGB32 image, so no transparency can reach the view
    // that way.
    scan.save(&buffer, "BMP");
    b.floatImage(0, QStringLiteral("seal"), b.picture(bmp, "bmp"), 1, 1, 120, 60, 30, 10);
    Shown s(b.workbook());
    QImage image(s.view->size(), QImage::Format_RGB32);
    QPainter p(&image);
    s.view->paintView(p);
    p.end();
    const QRect seal = s.view->floatImageRect(QStringLiteral("seal"));
    QVERIFY(seal.contains(s.at(2, 2)));
    // Trimming 50 pixels at the sides and 20 above and below leaves just the ink. The sampled
    // point must be under the stamp but outside that square, or it would say nothing about the
    // white.
    QVERIFY(!seal.adjusted(50, 20, -50, -20).contains(s.at(2, 2)));
    // The filled cell shows through the stamp's white; the stamp's ink covers what is under it.
    QCOMPARE(image.pixelColor(s.at(2, 2)), QColor(Qt::red));
    // (60, 30) is the middle of the ink, which covers 50 to 69 across and 20 to 39 down.
    QCOMPARE(image.pixelColor(seal.topLeft() + QPoint(60, 30)), QColor(200, 0, 0));
}

void tst_CellView::keptTextsPaintAsFreshOnes()
{
    CellWorkbook book;
    CellSheet sheet;
    sheet.resize(2000, 30);
    for (int r = 1; r <= 2000; ++r) {
        for (int c = 1; c <= 30; ++c) {
            Cell &cell = sheet.cell(c, r);
            // Neighbouring cells get different kinds of text: numbers, Chinese with digits, Latin
            // with letter pairs that kern, and Arabic that needs shaping. Each could go wrong
            // differently when a kept layout is reused.
            switch ((r + c) % 4) {
            case 0: cell.text = QString::number(r * 0.5 + c); break;
            case 1: cell.text = QStringLiteral("检验批 %1-%2").arg(r).arg(c); break;
            case 2: cell.text = QStringLiteral("Wall %1 AVA").arg(r * c); break;
            default: cell.text = QStringLiteral("\u0643\u0644\u0645\u0629 %1").arg(r); // shaped
            }
            // Sizes 9, 10 and 11 alternate by row, so a layout kept for a text in one size must
            // not serve the same text in another.
            cell.format.fontSize = 9 + r % 3;
        }
    }
    book.sheets = {sheet};
    auto show = [&book](QAxWidget &w) {
        static_cast<CellControl *>(w.controlObject())->setWorkbook(book);
        w.resize(1000, 700);
        w.show();
        QCoreApplication::processEvents();
    };
    // Scrolls so that the given row is the first one shown, then paints the view into an image of
    // its own size.
    auto paint = [](QAxWidget &w, int row) {
        auto *view = static_cast<CellView *>(static_cast<CellControl *>(w.controlObject())->view());
        view->verticalBar()->setValue(row);
        QImage image(view->size(), QImage::Format_RGB32);
        QPainter p(&image);
        view->paintView(p);
        return image;
    };
    // Hashes stand in for the images, so 80 full-size pictures for each of two views need not be
    // held in memory.
    auto hashOf = [](const QImage &image) { return qHashBits(image.constBits(), size_t(image.sizeInBytes())); };
    // About 26 000 texts on the way down: the kept ones age through two generations. Another
    // view paints the same rows upwards, so its generations end at other rows.
    QVector<int> rows;
    for (int row = 1; row < 2000; row += 25)
        rows << row;
    QAxWidget aged(QString::fromLatin1(CellControl::ClassId)), other(QString::fromLatin1(CellControl::ClassId));
    show(aged);
    show(other);
    QHash<int, uint> down, up;
    for (int row : qAsConst(rows))
        down.insert(row, hashOf(paint(aged, row)));
    // The same rows are painted in the opposite order, so equal hashes mean the picture does not
    // depend on what the view had laid out before.
    for (int k = rows.size() - 1; k >= 0; --k)
        up.insert(rows[k], hashOf(paint(other, rows[k])));
    for (int row : qAsConst(rows))
        QVERIFY2(down.value(row) == up.value(row), qPrintable(QStringLiteral("row %1").arg(row)));
    // On the way up, texts of the old generation are taken over.
    for (int row = 2000; row > 1; row -= 37)
        paint(aged, row);
    const QString edited = QStringLiteral("edited 编辑 1.5");
    // Row 101 is the second row shown when the view is scrolled to 100, so the edited cell is in
    // the picture compared below.
    aged.dynamicCall("SetCellString(int, int, int, QString)", 2, 101, 0, edited);
    const QImage agedImage = paint(aged, 100);

    QAxWidget fresh(QString::fromLatin1(CellControl::ClassId));
    show(fresh);
    fresh.dynamicCall("SetCellString(int, int, int, QString)", 2, 101, 0, edited);
    // Here the images themselves are compared, pixel by pixel. Row 300 then checks a stretch that
    // the edit did not touch.
    QVERIFY(paint(fresh, 100) == agedImage);
    QVERIFY(paint(fresh, 300) == paint(aged, 300));
}

void tst_CellView::cellRectFollowsScrollAndZoom()
{
    CellDocumentBuilder b;
    b.sheet(0, 5000, 40);
    Shown s(b.workbook());
    // Right and bottom come back as the first pixel outside the cell, while QRect counts its
    // corner as inside. Hence the 1 taken off: 112 becomes 111 for a cell 72 wide starting at 40.
    auto rect = [&](int c, int r) {
        QVariantList v {c, r, 0, 0, 0, 0, true, true};
        s.ax->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", v);
        return QRect(QPoint(v[2].toInt(), v[3].toInt()), QPoint(v[4].toInt() - 1, v[5].toInt() - 1));
    };
    // The headings take 40 pixels on the left and 20 at the top, and an unscaled cell measures 72
    // by 20.
    QCOMPARE(rect(1, 1), QRect(40, 20, 72, 20));
    // Dragging a selection below the view scrolls one row per move.
    QTest::mousePress(s.view, Qt::LeftButton, {}, s.at(1, 1));
    for (int k = 0; k < 5; ++k) {
        QMouseEvent below(
            QEvent::MouseMove, QPoint(60, s.view->height() + 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.view, &below);
    }
    QTest::mouseRelease(s.view, Qt::LeftButton, {}, QPoint(60, s.view->height() + 30));
    // The scroll value is the first row shown: it starts at 1, and five moves below the view bring
    // it to 6.
    QCOMPARE(s.view->verticalBar()->value(), 6);
    QVariantList range {0, 0, 0, 0};
    s.ax->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    QCOMPARE(range.value(0).toInt(), 1);
    // The range has to reach past the first row shown, and its last row must be one the view
    // really displays.
    QVERIFY(range.value(3).toInt() > 6 && s.view->cellRect(1, range.value(3).toInt()).isValid());
    s.view->verticalBar()->setValue(4000);
    // Row 4000 is at the top just below the heading, so row 4001 starts at 20 + 20, and column 2
    // starts behind the heading and one column.
    QCOMPARE(rect(2, 4001), QRect(40 + 72, 40, 72, 20));
    QCOMPARE(rect(2, 4001), s.view->cellRect(2, 4001));
    // Keyboard navigation scrolls the active cell into view.
    s.ax->dynamicCall("MoveToCell(int, int)", 3, 10);
    // The view stood near row 4000, so row 10 can be visible only if it scrolled back.
    QVERIFY(s.view->rect().contains(s.view->cellRect(3, 10)));
    s.ax->dynamicCall("SetScreenScale(int,double)", 0, 2.0);
    QCOMPARE(rect(3, 10).size(), QSize(144, 40));
    QCOMPARE(rect(3, 10), s.view->cellRect(3, 10));
}

void tst_CellView::formatDialogResult()
{
    CellControl::FormatDialog initial;
    initial.fonts = CellWorkbook::defaultFonts();
    initial.palette = {255, 0xFFFFFF};
    // The alignment holds two choices in one number: 4 is the horizontal part and 32 the vertical
    // one.
    initial.format.align = 4 | 32;
    initial.format.input = 5;
    {
        // Untouched, the dialog changes nothing: defaults stay defaults.
        CellPropertyDlg dlg(initial);
        const CellControl::FormatDialog out = dlg.result();
        QVERIFY(out.format == initial.format);
        QCOMPARE(out.border, 0);
    }
    // The dialogs here are never shown. The boxes are set directly and result() is read from them.
    CellPropertyDlg dlg(initial);
    dlg.boldBox()->setChecked(true);
    dlg.sizeBox()->setValue(10.5);
    // Entries are chosen by the value stored with them, not by position or label, so the order and
    // the wording of the list can change freely.
    dlg.horizontalBox()->setCurrentIndex(dlg.horizontalBox()->findData(2));
    dlg.borderBox()->setCurrentIndex(dlg.borderBox()->findData(2));
    dlg.backgroundBox()->setCurrentIndex(dlg.backgroundBox()->findData(0));
    dlg.wrapBox()->setChecked(true);
    dlg.lockBox()->setChecked(false);
    const CellControl::FormatDialog out = dlg.result();
    QCOMPARE(out.format.fontStyle, 2);
    QCOMPARE(out.format.fontSize, 10.5);
    // The font was not touched and keeps -1, the value for the default, although the size beside
    // it was set.
    QCOMPARE(out.format.font, -1);
    // Choosing 2 replaces the horizontal 4 and leaves the vertical 32 in place.
    QCOMPARE(out.format.align, 2 | 32);
    QCOMPARE(out.border, 2);
    QCOMPARE(out.format.backColor, 0);
    QCOMPARE(out.format.textStyle, 2);
    // Input started as 5, that is 4 + 1. Clearing the lock box takes away the 4 and must keep the
    // 1.
    QCOMPARE(out.format.input, 1);
}

void tst_CellView::formulaAndSortDialogs()
{
    // The braces matter: with round brackets this line would declare a function instead of a
    // dialog.
    FormulaWizard wizard {QString()};
    QCOMPARE(wizard.formulaEdit()->text(), QStringLiteral("="));
    wizard.functionList()->setCurrentRow(0);
    wizard.insertFunction();
    // The text goes in at the caret. The expected result shows that inserting the function left it
    // between the two brackets.
    wizard.formulaEdit()->insert(QStringLiteral("A1:A3"));
    QCOMPARE(wizard.formula(), QStringLiteral("=SUM(A1:A3)"));
    FormulaWizard bare(QStringLiteral("A1*2"));
    // A formula handed over without its equals sign gets one.
    QCOMPARE(bare.formula(), QStringLiteral("=A1*2"));

    SortStyleSheetDlg sort({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    sort.list()->setCurrentRow(2);
    // The moved entry stays the current one, so repeated calls carry it on: 0,1,2 becomes 0,2,1
    // and then 2,0,1.
    sort.moveCurrent(-1);
    sort.moveCurrent(-1);
    sort.moveCurrent(-1); // already first
    // The order lists the original indexes in their new sequence, so the third entry now comes
    // first.
    QCOMPARE(sort.order(), QVector<int>({2, 0, 1}));
}

QTEST_MAIN(tst_CellView)
