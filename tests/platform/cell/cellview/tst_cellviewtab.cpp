// Tab and Shift+Tab as the user presses them: the cells the program names, when it is asked
// again, which rows it is asked about, and a cell set to what it already is changing nothing.
#include "tst_cellview.h"

#include <QPolygon>

using namespace cellviewtest;

void tst_CellView::tabKeepsToTheCellsTheProgramNames_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariantList>("named"); // QPoint (column, row) the handler answers TabCells with
    QTest::addColumn<QList<QPoint>>("visited"); // the active cell after each Tab or Shift+Tab

    const QVariantList named {QPoint(2, 1), QPoint(4, 1), QPoint(2, 2), QPoint(4, 4), QPoint(1, 6), QPoint(3, 6)};
    // (4, 4) lies in the block (3, 3)-(4, 4) but is not its top-left; (1, 6) is locked.
    QTest::newRow("on past a row's last one to the next row's first")
        << "Tab Tab Tab Tab" << named << QList<QPoint> {{2, 1}, {4, 1}, {2, 2}, {3, 6}};
    QTest::newRow("past the last one round to the first")
        << "Tab Tab Tab Tab Tab Tab" << named << QList<QPoint> {{2, 1}, {4, 1}, {2, 2}, {3, 6}, {2, 1}, {4, 1}};
    QTest::newRow("Shift+Tab back the same way, round from the first to the last")
        << "Tab Tab Tab Backtab Backtab Backtab Backtab" << named
        << QList<QPoint> {{2, 1}, {4, 1}, {2, 2}, {4, 1}, {2, 1}, {3, 6}, {2, 2}};
    QTest::newRow("a block's top-left named takes the block")
        << "Tab Tab" << QVariantList {QPoint(3, 3), QPoint(5, 1)} << QList<QPoint> {{3, 3}, {3, 3}};
    // Cells out of the sheet, in a hidden column or inside a block are no stops; the only stop
    // left, once reached, keeps the cursor.
    QTest::newRow("named cells out of reach")
        << "Tab Tab" << QVariantList {QPoint(9, 1), QPoint(2, 9), QPoint(5, 2), QPoint(4, 3), QPoint(2, 3)}
        << QList<QPoint> {{2, 3}, {2, 3}};
    QTest::newRow("an empty list names none: Tab stays")
        << "Tab Backtab" << QVariantList() << QList<QPoint> {{1, 1}, {1, 1}};
}

// A handler that names the cells its user types into keeps Tab and Shift+Tab to them, from the
// active cell wherever it is, as a protected sheet keeps them to its open cells.
void tst_CellView::tabKeepsToTheCellsTheProgramNames()
{
    QFETCH(QString, keys);
    QFETCH(QVariantList, named);
    QFETCH(QList<QPoint>, visited);
    CellWorkbook book = smallBook();
    book.sheets[0].colHidden[5] = true;
    Shown s(book);
    QObject::connect(s.ax, &QAxWidget::signal, s.ax, [&](const QString &name, int, void *argv) {
        if (name.startsWith(QLatin1String("TabCells(")))
            (*static_cast<QVariantList *>(argv))[1] = QVariant(named);
    });
    QList<QPoint> seen;
    for (const QString &key : keys.split(QLatin1Char(' '))) {
        s.keys(key);
        seen << QPoint(s.ax->dynamicCall("GetCurrentCol()").toInt(), s.ax->dynamicCall("GetCurrentRow()").toInt());
    }
    QCOMPARE(seen, visited);
}

void tst_CellView::tabAsksAgainOnceACellChangesKind_data()
{
    QTest::addColumn<QString>("change"); // made between two presses of Tab
    QTest::addColumn<bool>("asked"); // whether the second press asks the program again

    // Values typed, written, cleared or ticked leave the cells what they are: a press on a sheet
    // of any size then costs no question. Every other change may have made a stop or taken one.
    QTest::newRow("a value typed") << "type" << false;
    QTest::newRow("a value written by the program") << "SetCellString" << false;
    QTest::newRow("a number format written") << "SetCellNumType" << false;
    QTest::newRow("a value deleted") << "Delete" << false;
    QTest::newRow("a cell locked") << "SetCellInput" << true;
    QTest::newRow("the host's marks") << "MarkTextCells" << true;
    QTest::newRow("a row inserted") << "InsertRow2" << true;
    QTest::newRow("cells merged") << "MergeCells" << true;
    QTest::newRow("a line drawn") << "SetCellBorder" << true;
    QTest::newRow("a change taken back") << "undo" << true;
    QTest::newRow("a paste") << "paste" << true;
    QTest::newRow("another document") << "ReadFromBuffer" << true;
    QTest::newRow("another sheet") << "sheet" << true;
}

// The program's answer is kept while no cell changed what it is; a change of kind has it asked
// again at the next press, so a cell locked between two presses is passed by.
void tst_CellView::tabAsksAgainOnceACellChangesKind()
{
    QFETCH(QString, change);
    QFETCH(bool, asked);
    CellWorkbook book = smallBook();
    book.sheets.append(book.sheets.first());
    Shown s(book);
    int questions = 0;
    QVariantList named {QPoint(2, 1), QPoint(4, 1), QPoint(2, 2)};
    QObject::connect(s.ax, &QAxWidget::signal, s.ax, [&](const QString &name, int, void *argv) {
        if (name.startsWith(QLatin1String("TabCells("))) {
            ++questions;
            (*static_cast<QVariantList *>(argv))[1] = QVariant(named);
        }
    });
    s.ax->dynamicCall("EnableUndo(int)", 1);
    s.keys(QStringLiteral("Tab"));
    QCOMPARE(questions, 1);
    const QByteArray document = s.ax->dynamicCall("SaveToBuffer()").toByteArray();
    if (change == QLatin1String("type")) {
        s.keys(QStringLiteral("new"));
    } else if (change == QLatin1String("Delete")) {
        s.keys(QStringLiteral("Delete"));
    } else if (change == QLatin1String("undo")) {
        s.ax->dynamicCall("SetCellInput(int, int, int, int)", 3, 1, 0, 5);
        QCoreApplication::processEvents();
        s.keys(QStringLiteral("Tab"));
        questions = 1;
        QTest::keyClick(s.focus(), Qt::Key_Z, Qt::ControlModifier);
    } else if (change == QLatin1String("paste")) {
        s.keys(QStringLiteral("CtrlC CtrlV"));
    } else if (change == QLatin1String("sheet")) {
        s.ax->dynamicCall("SetCurSheet(int)", 1);
    } else if (change == QLatin1String("ReadFromBuffer")) {
        s.ax->dynamicCall("ReadFromBuffer(QVariant)", document);
    } else if (change == QLatin1String("MarkTextCells")) {
        s.ax->dynamicCall("MarkTextCells(int, int, QVariant)", 0, 8, QVariant::fromValue(QPolygon()));
    } else {
        const QMap<QString, QPair<const char *, QVariantList>> calls {
            {"SetCellString", {"SetCellString(int, int, int, QString)", {3, 1, 0, QStringLiteral("x")}}},
            {"SetCellNumType", {"SetCellNumType(int, int, int, int)", {3, 1, 0, 2}}},
            {"SetCellInput", {"SetCellInput(int, int, int, int)", {4, 1, 0, 5}}},
            {"InsertRow2", {"InsertRow2(int, int, int, int)", {6, 1, 0, 2}}},
            {"MergeCells", {"MergeCells(int, int, int, int)", {5, 5, 5, 6}}},
            {"SetCellBorder", {"SetCellBorder(int, int, int, int, int)", {3, 1, 0, 1, 2}}}};
        QVERIFY(calls.contains(change));
        const QVariantList a = calls.value(change).second;
        QCOMPARE(
            s.ax->dynamicCall(calls.value(change).first, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4))
                .toInt(),
            1);
    }
    s.keys(QStringLiteral("Tab"));
    QCOMPARE(questions, asked ? 2 : 1);
    // A cell locked since the last question is passed by.
    if (change == QLatin1String("SetCellInput")) {
        QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(2, 1));
        s.keys(QStringLiteral("Tab"));
        QCOMPARE(QPoint(s.ax->dynamicCall("GetCurrentCol()").toInt(), s.ax->dynamicCall("GetCurrentRow()").toInt()),
            QPoint(2, 2));
    }
}

void tst_CellView::settingACellToWhatItIsChangesNothing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("changes");

    const QString list = QStringLiteral("SetDroplistCell(int, int, int, QString, int)");
    const QString input = QStringLiteral("SetCellInput(int, int, int, int)");
    // (5, 6) holds the list 甲, 乙 in style 6; (1, 6) is locked (5); (2, 2) carries a host's mark.
    QTest::newRow("the drop list it has") << list << QVariantList {5, 6, 0, QStringLiteral("甲\r\n乙\r\n"), 6} << false;
    QTest::newRow("fewer items") << list << QVariantList {5, 6, 0, QStringLiteral("甲\r\n"), 6} << true;
    QTest::newRow("more items") << list << QVariantList {5, 6, 0, QStringLiteral("甲\r\n乙\r\n丙\r\n"), 6} << true;
    // As long as the list it has: only the items tell the lists apart.
    QTest::newRow("as many other items") << list << QVariantList {5, 6, 0, QStringLiteral("甲\r\n丙\r\n"), 6} << true;
    QTest::newRow("its items in another order")
        << list << QVariantList {5, 6, 0, QStringLiteral("乙\r\n甲\r\n"), 6} << true;
    QTest::newRow("its items in another style")
        << list << QVariantList {5, 6, 0, QStringLiteral("甲\r\n乙\r\n"), 1} << true;
    QTest::newRow("no items where there is no list") << list << QVariantList {4, 1, 0, QString(), 0} << true;
    QTest::newRow("the input mode it has") << input << QVariantList {1, 6, 0, 5} << false;
    QTest::newRow("another input mode") << input << QVariantList {1, 6, 0, 0} << true;
    QTest::newRow("the mode of a marked cell") << input << QVariantList {2, 2, 0, 0} << false;
}

// A cell set to what it already is (a drop list set again each time the cursor lands on it)
// is no change: none counted, no undo step, and Tab's stops stand.
void tst_CellView::settingACellToWhatItIsChangesNothing()
{
    QFETCH(QString, call);
    QFETCH(QVariantList, values);
    QFETCH(bool, changes);
    CellWorkbook book = smallBook();
    book.sheets[0].cell(2, 2).format.input |= 8;
    Shown s(book);
    int questions = 0;
    QObject::connect(s.ax, &QAxWidget::signal, s.ax, [&](const QString &name, int, void *argv) {
        if (name.startsWith(QLatin1String("TabCells("))) {
            ++questions;
            (*static_cast<QVariantList *>(argv))[1] = QVariantList {QPoint(2, 1), QPoint(4, 1), QPoint(2, 2)};
        }
    });
    s.ax->dynamicCall("EnableUndo(int)", 1);
    s.keys(QStringLiteral("Tab"));
    QCOMPARE(questions, 1);
    const qulonglong count = s.ax->dynamicCall("GetChangeCount()").toULongLong();
    QCOMPARE(s.ax->dynamicCall(call.toLatin1().constData(), values.value(0), values.value(1), values.value(2),
                     values.value(3), values.value(4))
                 .toInt(),
        1);
    QCOMPARE(s.ax->dynamicCall("GetChangeCount()").toULongLong() != count, changes);
    // The cell is what it was set to, changed or not.
    if (call.startsWith(QLatin1String("SetDroplistCell")))
        QCOMPARE(s.ax->dynamicCall(
                         "GetDroplistCellItemString(int, int, int)", values.value(0), values.value(1), values.value(2))
                     .toString(),
            values.value(3).toString());
    s.keys(QStringLiteral("Tab"));
    QCOMPARE(questions, changes ? 2 : 1);
    QCOMPARE(s.ax->dynamicCall("Undo()").toInt(), changes ? 1 : 0);
}

void tst_CellView::tabAsksAboutTheRowsItComesTo_data()
{
    QTest::addColumn<int>("rows"); // of a sheet of 3 columns
    QTest::addColumn<QVariantList>("named"); // the handler's answer, for the whole sheet whatever is asked
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<QPoint>>("visited"); // the active cell after each press
    QTest::addColumn<QStringList>("asked"); // the rows of each question, first-last
    // Cells the handler adds to each answer that lie outside the rows asked: no stops of those
    // rows, as its answer about them, once asked, says.
    QTest::addColumn<QVariantList>("stray");

    QVariantList column;
    for (int r = 1; r <= 1000; ++r)
        column << QPoint(2, r);
    const QVariantList far {QPoint(2, 1), QPoint(2, 900)};
    QTest::newRow("the first press asks about the run round the cursor")
        << 1000 << column << QPoint(1, 500) << "Tab" << QList<QPoint> {{2, 500}} << QStringList {"449-512"}
        << QVariantList();
    QTest::newRow("presses within the run ask nothing more")
        << 1000 << column << QPoint(1, 500) << "Tab Tab Tab" << QList<QPoint> {{2, 500}, {2, 501}, {2, 502}}
        << QStringList {"449-512"} << QVariantList();
    QTest::newRow("the next run once the cursor comes to it")
        << 1000 << column << QPoint(2, 512) << "Tab Backtab" << QList<QPoint> {{2, 513}, {2, 512}}
        << QStringList {"449-512", "513-640"} << QVariantList();
    // Never the rest of the sheet at once: a stop a few runs on costs those runs.
    QTest::newRow("a press that finds none asks twice the rows each time")
        << 1000 << far << QPoint(2, 1) << "Tab" << QList<QPoint> {{2, 900}}
        << QStringList {"1-64", "65-192", "193-448", "449-960"} << QVariantList();
    QTest::newRow("Shift+Tab asks the runs above, twice the rows each time")
        << 1000 << far << QPoint(2, 900) << "Backtab" << QList<QPoint> {{2, 1}}
        << QStringList {"897-960", "769-896", "513-768", "1-512"} << QVariantList();
    QTest::newRow("a stop two runs on asks no further")
        << 1000 << QVariantList {QPoint(2, 1), QPoint(2, 300)} << QPoint(2, 1) << "Tab" << QList<QPoint> {{2, 300}}
        << QStringList {"1-64", "65-192", "193-448"} << QVariantList();
    QTest::newRow("past the last stop round to the first")
        << 200 << QVariantList {QPoint(2, 10), QPoint(2, 150)} << QPoint(2, 150) << "Tab Tab"
        << QList<QPoint> {{2, 10}, {2, 150}} << QStringList {"129-192", "193-200", "1-128"} << QVariantList();
    QTest::newRow("no list: every cell, asked once")
        << 1000 << QVariantList() << QPoint(3, 700) << "Tab Tab" << QList<QPoint> {{1, 701}, {2, 701}}
        << QStringList {"641-704"} << QVariantList();
    // A handler that answers for the whole sheet whatever is asked may be wrong about the rows
    // it was not asked about: what it said of them stands only once they are asked.
    QTest::newRow("stops named outside the rows asked are left aside")
        << 1000 << far << QPoint(2, 1) << "Tab Tab" << QList<QPoint> {{2, 900}, {2, 1}}
        << QStringList {"1-64", "65-192", "193-448", "449-960", "961-1000"}
        << QVariantList {QPoint(3, 100), QPoint(1, 950), QPoint(3, 980)};
    QTest::newRow("Shift+Tab leaves them aside too")
        << 1000 << far << QPoint(2, 900) << "Backtab Backtab" << QList<QPoint> {{2, 1}, {2, 900}}
        << QStringList {"897-960", "769-896", "513-768", "1-512", "961-1000"}
        << QVariantList {QPoint(3, 600), QPoint(1, 950), QPoint(3, 980)};
}

// Tab asks the program only about the rows its search comes to, a run of them at a time round
// the cursor and more while it finds no stop: the first press after a change of a long sheet
// costs the rows near the cursor, and the stops are those of the whole sheet's answer.
void tst_CellView::tabAsksAboutTheRowsItComesTo()
{
    QFETCH(int, rows);
    QFETCH(QVariantList, named);
    QFETCH(QPoint, start);
    QFETCH(QString, keys);
    QFETCH(QList<QPoint>, visited);
    QFETCH(QStringList, asked);
    QFETCH(QVariantList, stray);
    CellWorkbook book;
    book.sheets[0].resize(rows, 3);
    Shown s(book);
    QStringList questions;
    QObject::connect(s.ax, &QAxWidget::signal, s.ax, [&](const QString &name, int, void *argv) {
        if (!name.startsWith(QLatin1String("TabCells(")))
            return;
        QVariantList &args = *static_cast<QVariantList *>(argv);
        const int first = args.value(2).toInt(), last = args.value(3).toInt();
        questions << QStringLiteral("%1-%2").arg(first).arg(last);
        QVariantList answer = named;
        for (const QVariant &cell : qAsConst(stray)) {
            if (cell.toPoint().y() < first || cell.toPoint().y() > last)
                answer << cell;
        }
        if (!answer.isEmpty())
            args[1] = answer;
    });
    QVERIFY(s.ax->dynamicCall("MoveToCell(int, int)", start.x(), start.y()).toInt() == 1);
    QList<QPoint> seen;
    for (const QString &key : keys.split(QLatin1Char(' '))) {
        s.keys(key);
        seen << QPoint(s.ax->dynamicCall("GetCurrentCol()").toInt(), s.ax->dynamicCall("GetCurrentRow()").toInt());
    }
    QCOMPARE(seen, visited);
    QCOMPARE(questions, asked);
}

void tst_CellView::tabCrossesRowsWithoutStopsByTheirRuns_data()
{
    QTest::addColumn<QVariantList>("named"); // of a sheet of 20,000 rows and 3 columns
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QPoint>("landed");

    const QVariantList ends {QPoint(2, 1), QPoint(2, 19990)};
    QTest::newRow("Tab down the sheet") << ends << QPoint(2, 1) << "Tab" << QPoint(2, 19990);
    QTest::newRow("Shift+Tab up the sheet") << ends << QPoint(2, 19990) << "Backtab" << QPoint(2, 1);
    const QVariantList top {QPoint(2, 30), QPoint(2, 40)};
    QTest::newRow("Tab from the last stop round to the first") << top << QPoint(2, 40) << "Tab" << QPoint(2, 30);
    QTest::newRow("Shift+Tab from the first stop round to the last")
        << top << QPoint(2, 30) << "Backtab" << QPoint(2, 40);
}

// The first press after a change that crosses a long stretch without stops asks about each row
// once, in few questions, and its search steps over the rows asked a run at a time, not a row at
// a time again after every question.
void tst_CellView::tabCrossesRowsWithoutStopsByTheirRuns()
{
    QFETCH(QVariantList, named);
    QFETCH(QPoint, start);
    QFETCH(QString, key);
    QFETCH(QPoint, landed);
    const int rows = 20000;
    CellWorkbook book;
    book.sheets[0].resize(rows, 3);
    Shown s(book);
    QVector<int> asked(rows + 1, 0);
    int questions = 0;
    QObject::connect(s.ax, &QAxWidget::signal, s.ax, [&](const QString &name, int, void *argv) {
        if (!name.startsWith(QLatin1String("TabCells(")))
            return;
        QVariantList &args = *static_cast<QVariantList *>(argv);
        ++questions;
        for (int r = args.value(2).toInt(); r <= args.value(3).toInt() && r <= rows; ++r)
            ++asked[r];
        args[1] = named;
    });
    QVERIFY(s.ax->dynamicCall("MoveToCell(int, int)", start.x(), start.y()).toInt() == 1);
    const qint64 steps = s.cell->tabSearchSteps();
    s.keys(key);
    QCOMPARE(
        QPoint(s.ax->dynamicCall("GetCurrentCol()").toInt(), s.ax->dynamicCall("GetCurrentRow()").toInt()), landed);
    QCOMPARE(*std::max_element(asked.cbegin() + 1, asked.cend()), 1);
    // Twice the rows each question: 64, 128, … up to the sheet's 20,000.
    QVERIFY2(questions <= 10, qPrintable(QString::number(questions)));
    const qint64 stepped = s.cell->tabSearchSteps() - steps;
    QVERIFY2(stepped <= rows / CellControl::TabRowsAsked * 4, qPrintable(QString::number(stepped)));
}
