// The in-cell editor as the user types into it: what it commits and cancels, the events it raises
// about what it holds, the document taken while typing, and the edit-finish handlers that rule
// the commit.
#include "tst_cellview.h"

using namespace cellviewtest;

void tst_CellView::typingAndTheEditor_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("a1"); // cell (1, 1) afterwards

    QTest::newRow("type and Enter") << "new Enter"
                                    << QStringList {"EditFinish new,1", "ChangeCell 1,1,0", "ChangesDone 0",
                                           "SelChanged 1,1,1,2"}
                                    << "new";
    QTest::newRow("Tab commits and moves right") << "new Tab"
                                                 << QStringList {"EditFinish new,1", "ChangeCell 1,1,0",
                                                        "ChangesDone 0", "TabCells 0,,1,6", "SelChanged 1,1,2,1"}
                                                 << "new";
    QTest::newRow("an arrow after typing commits")
        << "new Right" << QStringList {"EditFinish new,1", "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,2,1"}
        << "new";
    QTest::newRow("Esc cancels without events") << "new Esc" << QStringList() << "old";
    QTest::newRow("Alt+Enter breaks the line")
        << "ab AltEnter cd Enter"
        << QStringList {"EditFinish ab\r\ncd,1", "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,1,2"}
        << "ab\r\ncd";
    QTest::newRow("F2 edits the content, arrows stay in the text")
        << "F2 End Right x Enter"
        << QStringList {"EditFinish oldx,1", "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,1,2"} << "oldx";
    QTest::newRow("focus loss commits where it is")
        << "new Blur" << QStringList {"EditFinish new,1", "ChangeCell 1,1,0", "ChangesDone 0"} << "new";
    QTest::newRow("a click elsewhere commits first") << "new Click22"
                                                     << QStringList {"EditFinish new,1", "ChangeCell 1,1,0",
                                                            "ChangesDone 0", "SelChanged 1,1,2,2", "MouseLClick 2,2,1"}
                                                     << "new";
    QTest::newRow("the same text is no change")
        << "F2 Enter" << QStringList {"EditFinish old,1", "SelChanged 1,1,1,2"} << "old";
    QTest::newRow("composed Chinese input starts an edit")
        << "ime:检验 ime:批 Enter"
        << QStringList {"EditFinish 检验批,1", "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,1,2"} << "检验批";
    QTest::newRow("a typed formula asks first") << "=2*3 Enter"
                                                << QStringList {"AllowInputFormula 1,1,1", "EditFinish =2*3,1",
                                                       "ChangeCell 1,1,0", "ChangesDone 0", "SelChanged 1,1,1,2"}
                                                << "6";
}

void tst_CellView::typingAndTheEditor()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, events);
    QFETCH(QString, a1);
    Shown s(smallBook());
    s.keys(keys);
    QCOMPARE(s.seen, events);
    QCOMPARE(s.text(1, 1), a1);
    QVERIFY(!s.view->editor()->isVisible());
    QVERIFY(!s.cell->editorOpen());
}

void tst_CellView::editorSaysWhatItHolds_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("edits"); // EditChanged raised for cell (1, 1)

    QTest::newRow("each typed key, then the commit") << "new Enter" << 4;
    QTest::newRow("each typed key, then Esc") << "new Esc" << 4;
    QTest::newRow("F2 and moves in the text change nothing") << "F2 End Left Right x Enter" << 2;
    QTest::newRow("composed input: the editor opened, each piece committed") << "ime:检验 ime:批" << 3;
    QTest::newRow("Backspace") << "ab Backspace" << 3;
}

// Whatever changes what the open editor holds says so, once a change: a program keeping the
// typed text safe hears of every key and of the editor's closing.
void tst_CellView::editorSaysWhatItHolds()
{
    QFETCH(QString, keys);
    QFETCH(int, edits);
    Shown s(smallBook());
    s.keys(keys);
    QStringList expected;
    for (int k = 0; k < edits; ++k)
        expected << QStringLiteral("EditChanged 1,1,0");
    QCOMPARE(s.edits, expected);
}

// The document taken with the editor's text (SaveToBuffer(1)) holds what is being typed as the
// cell's value, read back by another control; the control itself keeps its cell, its editor,
// the editor's cursor and selection. Without the flag the document is the cells' own.
void tst_CellView::documentTakenWhileTyping()
{
    Shown s(smallBook());
    s.keys(QStringLiteral("typed ShiftHome"));
    QPlainTextEdit *editor = s.view->editor();
    QVERIFY(s.cell->editorOpen() && editor->hasFocus());
    const QTextCursor before = editor->textCursor();
    QCOMPARE(before.selectedText(), QStringLiteral("typed"));
    const QByteArray typed = s.ax->dynamicCall("SaveToBuffer(int)", 1).toByteArray();
    const QByteArray own = s.ax->dynamicCall("SaveToBuffer()").toByteArray();
    QVERIFY(s.cell->editorOpen() && editor->isVisible() && editor->hasFocus());
    QCOMPARE(editor->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(editor->textCursor().position(), before.position());
    QCOMPARE(editor->textCursor().anchor(), before.anchor());
    QCOMPARE(s.text(1, 1), QStringLiteral("old"));
    QCOMPARE(s.seen, QStringList());
    for (const auto &[bytes, expected] :
        {std::pair {typed, QStringLiteral("typed")}, std::pair {own, QStringLiteral("old")}}) {
        QAxWidget reader(QString::fromLatin1(CellControl::ClassId));
        QCOMPARE(reader.dynamicCall("ReadFromBuffer(QVariant)", bytes).toInt(), 1);
        QCOMPARE(reader.dynamicCall("GetCellString(int, int, int)", 1, 1, 0).toString(), expected);
        QCOMPARE(reader.dynamicCall("GetCellString(int, int, int)", 2, 1, 0).toString(), QStringLiteral("b1"));
    }
    // Typing goes on, and Enter commits all of it.
    s.keys(QStringLiteral("End ! Enter"));
    QCOMPARE(s.text(1, 1), QStringLiteral("typed!"));
}

void tst_CellView::editFinishHandlersRuleTheCommit_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("a2");
    QTest::addColumn<int>("changes");

    QTest::newRow("rewrites the text") << "upper"
                                       << "NEW"
                                       << "below" << 1;
    QTest::newRow("refuses the edit") << "refuse"
                                      << "old"
                                      << "below" << 0;
    QTest::newRow("empties the text") << "empty"
                                      << ""
                                      << "below" << 1;
    // The edited row went: nothing is stored, the row below moved up untouched.
    QTest::newRow("deletes the edited row") << "deleterow"
                                            << "below"
                                            << "" << 0;
    // The commit follows its cell down.
    QTest::newRow("inserts a row above") << "insertrow"
                                         << ""
                                         << "new" << 1;
    QTest::newRow("moves the focus away") << "focus"
                                          << "new"
                                          << "below" << 1;
    QTest::newRow("refused formula") << "noformula"
                                     << "old"
                                     << "below" << 0;
}

void tst_CellView::editFinishHandlersRuleTheCommit()
{
    QFETCH(QString, handler);
    QFETCH(QString, a1);
    QFETCH(QString, a2);
    QFETCH(int, changes);
    Shown s(smallBook());
    int finishes = 0, changed = 0;
    QObject::connect(s.ax, &QAxWidget::ChangeCell, s.ax, [&](int, int, int) { ++changed; });
    QObject::connect(s.ax, &QAxWidget::AllowInputFormula, s.ax, [&](int, int, int &allow) {
        if (handler == QLatin1String("noformula"))
            allow = 0;
    });
    QObject::connect(s.ax, &QAxWidget::EditFinish, s.ax, [&](QString &text, int &accept) {
        ++finishes;
        // The editor is closed and the cell still holds its old text during the event.
        QVERIFY(!s.view->editor()->isVisible());
        QCOMPARE(s.text(1, 1), QStringLiteral("old"));
        if (handler == QLatin1String("upper"))
            text = text.toUpper();
        else if (handler == QLatin1String("refuse"))
            accept = 0;
        else if (handler == QLatin1String("empty"))
            text.clear();
        else if (handler == QLatin1String("deleterow"))
            s.ax->dynamicCall("DeleteRow(int, int, int)", 1, 1, 0);
        else if (handler == QLatin1String("insertrow"))
            s.ax->dynamicCall("InsertRow2(int, int, int, int)", 1, 1, 0, 2);
        else if (handler == QLatin1String("focus"))
            s.other->setFocus(Qt::MouseFocusReason);
    });
    s.keys(handler == QLatin1String("noformula") ? QStringLiteral("=1 Enter") : QStringLiteral("new Enter"));
    QCOMPARE(finishes, handler == QLatin1String("noformula") ? 0 : 1);
    QCOMPARE(changed, changes);
    QCOMPARE(s.text(1, 1), a1);
    QCOMPARE(s.text(1, 2), a2);
}

void tst_CellView::refusedValueKeepsTheCursor_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QPoint>("next"); // where the key goes on to when the cell is not kept
    for (const bool kept : {true, false}) {
        const char *how = kept ? "kept" : "taken";
        QTest::addRow("%s, Enter", how) << "Enter" << kept << QPoint(1, 2);
        QTest::addRow("%s, Tab", how) << "Tab" << kept << QPoint(2, 1);
        QTest::addRow("%s, Down", how) << "Down" << kept << QPoint(1, 2);
    }
}

// A handler that refuses the value and keeps the cell: what it put into the text is stored, the
// key that committed moves nothing, and the value typed again lands in the same cell.
void tst_CellView::refusedValueKeepsTheCursor()
{
    QFETCH(QString, key);
    QFETCH(bool, kept);
    QFETCH(QPoint, next);
    Shown s(smallBook());
    auto at = [&s] {
        return QPoint(s.ax->dynamicCall("GetCurrentCol()").toInt(), s.ax->dynamicCall("GetCurrentRow()").toInt());
    };
    QCOMPARE(s.ax->dynamicCall("KeepEditCell()").toInt(), 0); // outside an edit
    int finishes = 0;
    QObject::connect(s.ax, &QAxWidget::EditFinish, s.ax, [&](QString &text, int &) {
        if (finishes++ > 0 || !kept)
            return;
        text = QStringLiteral("old");
        QCOMPARE(s.ax->dynamicCall("KeepEditCell()").toInt(), 1);
    });
    s.keys(QStringLiteral("bad ") + key);
    QCOMPARE(s.text(1, 1), kept ? QStringLiteral("old") : QStringLiteral("bad"));
    QCOMPARE(at(), kept ? QPoint(1, 1) : next);
    // Kept once: the next commit moves on again.
    s.keys(QStringLiteral("good ") + key);
    QCOMPARE(finishes, 2);
    QCOMPARE(s.text(1, 1), kept ? QStringLiteral("good") : QStringLiteral("bad"));
    QCOMPARE(s.text(next.x(), next.y()),
        kept ? (next == QPoint(1, 2) ? QStringLiteral("below") : QStringLiteral("b1")) : QStringLiteral("good"));
    QCOMPARE(at(), kept ? next : QPoint(1, 1) + 2 * (next - QPoint(1, 1)));
}
