// The document controller across rows and sheets: generated inspection-lot and summary sheets,
// listings, running serial numbers and the reflow of technical disclosures. Edits go through the
// control's user-input simulators.
#include "CellControl.h"
#include "CellView.h"
#include "CllTestTable.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

using namespace clltest;

namespace {

// Drives the document controller through a real control and checks the cells it leaves behind.
// Each test builds a small workbook in memory and wraps the XML records that say which cell holds
// which value into a config; openTable joins the two to a controller. The test then either calls a
// generating method or simulates typing, pasting, clicks and keys, and reads the cells back sheet
// by sheet. Rows and columns count from 1, sheets from 0. Most checks also cover what must stay
// untouched, such as the row after the last entry, a footer or a neighbouring sheet.
QByteArray config(const QString &body)
{
    return (
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + body + QStringLiteral("</config>\n"))
        .toUtf8();
}

// Builds one position record. The attributes are crossed against the arguments: y carries the
// column and x the row, so element("fxname", 1, 3) gives y="1" x="3", which is column 1, row 3.
QString element(const QString &name, int column, int row, int sheet = 0)
{
    return QStringLiteral("<%1 y=\"%2\" x=\"%3\" sheet=\"%4\"/>").arg(name).arg(column).arg(row).arg(sheet);
}

// Lot i: sub-item, division, then "name i", "cap i", "site i", "res i", "con i".
QList<QStringList> lots(int count, const QString &subItem = QStringLiteral("钢筋分项XX"))
{
    QList<QStringList> list;
    for (int i = 0; i < count; ++i) {
        // The division contains a line break on purpose: lotSheets expects "主体结构" in the cell,
        // with the break gone. The numbered fields make every lot distinguishable, so a swapped or
        // repeated row shows up in the comparison.
        list << QStringList {subItem, QStringLiteral("主体\r\n结构"), QStringLiteral("name %1").arg(i),
            QStringLiteral("cap %1").arg(i), QStringLiteral("site %1").arg(i), QStringLiteral("res %1").arg(i),
            QStringLiteral("con %1").arg(i)};
    }
    return list;
}

// Serial-number cells in column 1, rows 4 to 9 of every sheet.
constexpr int kFirstSerialRow = 4;
// Rows 4 to 9 make six cells, so each sheet's number string in serialNumbers_data has six
// comma-separated parts, empty ones included.
constexpr int kSerialRows = 6;

// Disclosure content in column 1 from row 2; rows 2 to 5 are content on every sheet.
constexpr int kContentStart = 2;
// The last content row itself. The config and the end-row list hold the row after it, kContentLast
// + 1, which is 6.
constexpr int kContentLast = 5;

} // namespace

// Every test opens its own Table, so no workbook or controller state passes from one test to the
// next.
class tst_CllRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls a slot ending in _data first and then runs the slot of the same name once for
    // each row added there.
    void lotSheets_data();
    void lotSheets();
    void subItemName_data();
    void subItemName();
    void summarySheets_data();
    void summarySheets();
    void subDivisions_data();
    void subDivisions();
    void listingRows();
    void listingPasteEdge_data();
    void listingPasteEdge();
    void serialNumbers_data();
    void serialNumbers();
    void disclosureReflow_data();
    void disclosureReflow();
    void disclosurePicture_data();
    void disclosurePicture();
    void disclosureAfterReload();
    void disclosureTallRowOnScreen();
    void fontHeight();
};

// Runs once before all tests: the controls are created by class id, which works only after the
// class is registered.
void tst_CllRows::initTestCase()
{
    CellControl::registerControl();
}

void tst_CllRows::lotSheets_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rows"); // lot rows per sheet
    QTest::newRow("15 lots") << 15 << QList<int> {15};
    // A sheet takes 15 lots, in rows 3 to 17; the sixteenth opens a second sheet and starts again
    // at row 3.
    QTest::newRow("16 lots") << 16 << QList<int> {15, 1};
    QTest::newRow("31 lots") << 31 << QList<int> {15, 15, 1};
}

void tst_CllRows::lotSheets()
{
    QFETCH(int, count);
    // The number of entries is the expected number of sheets, and each entry the lots on that
    // sheet; they add up to count.
    QFETCH(QList<int>, rows);
    // Header in row 1; lot rows from row 3, the conclusion's record placed on sheet 2 and written
    // in other letter case.
    const QString section = QStringLiteral("<jyp-summary-filling>") + element("fxname", 1, 1) + element("FbName", 3, 1)
        + element("jypnumber", 5, 1) + element("jypname", 1, 3) + element("JypCapacity", 2, 3)
        + element("jypsite", 3, 3) + element("jypresult", 4, 3) + element("jypconclusion", 5, 3, 2)
        + element("jypother", 6, 3) + QStringLiteral("</jyp-summary-filling>");
    CellWorkbook book = workbook(20, 6, 1);
    book.sheets[0].label = QStringLiteral("汇总");
    Table t = openTable(book, config(section));
    // The book starts with a single sheet, so every further one counted below was made by this
    // call.
    t.controller->createInspectionLotSheets(lots(count));

    QCOMPARE(t.sheets(), rows.size());
    // Runs on across the sheets while k restarts on each: with 16 lots, sheet 1 has k = 0 but lot
    // = 15.
    int lot = 0;
    for (int s = 0; s < rows.size(); ++s) {
        // The sub-item "钢筋分项XX" is written without its last two characters.
        QCOMPARE(t.text(1, 1, s), QStringLiteral("钢筋分项"));
        QCOMPARE(t.text(3, 1, s), QStringLiteral("主体结构"));
        // Every sheet shows the total, not its own share: with 16 lots both sheets say 16.
        QCOMPARE(t.text(5, 1, s), QString::number(count));
        for (int k = 0; k < rows.at(s); ++k, ++lot) {
            const QStringList expected {QStringLiteral("name %1").arg(lot), QStringLiteral("cap %1").arg(lot),
                QStringLiteral("site %1").arg(lot), QStringLiteral("res %1").arg(lot),
                QStringLiteral("con %1").arg(lot)};
            QStringList actual;
            for (int c = 1; c <= 5; ++c)
                actual << t.text(c, 3 + k, s);
            QCOMPARE(actual, expected);
            // Column 6 has a record, jypother, but no lot field goes there, so it has to stay
            // empty.
            QCOMPARE(t.text(6, 3 + k, s), QString());
        }
        // The row after the sheet's last lot, for example row 4 on a sheet with one lot, shows
        // that nothing was written too far or left over from the copied sheet.
        QCOMPARE(t.text(1, 3 + rows.at(s), s), QString());
    }
}

void tst_CllRows::subItemName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("last two dropped") << "钢筋分项工程"
                                      << "钢筋分项";
    // Dropping two of two characters leaves nothing, and the empty name is still written to the
    // cell.
    QTest::newRow("two characters: empty") << "分项"
                                           << "";
    // A text shorter than two characters is not cut at all.
    QTest::newRow("one character stays") << "钢"
                                         << "钢";
    QTest::newRow("dropped before the line breaks go") << "钢筋\r\n分项工程"
                                                       << "钢筋分项";
}

void tst_CllRows::subItemName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    Table t = openTable(workbook(6, 4, 1),
        config(QStringLiteral("<jyp-summary-filling>") + element("fxname", 2, 2) + "</jyp-summary-filling>"));
    // The old text makes an empty result visible: for "分项" the cell must be cleared, and a write
    // skipped because the name is empty would leave "old" standing.
    t.setText(2, 2, 0, QStringLiteral("old"));
    t.controller->createInspectionLotSheets(lots(1, text));
    QCOMPARE(t.text(2, 2), name);
}

void tst_CllRows::summarySheets_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("8 sub-items") << 8 << QList<int> {8};
    // Eight sub-items fill rows 3 to 10 of a sheet; the ninth goes to row 3 of a new one.
    QTest::newRow("9 sub-items") << 9 << QList<int> {8, 1};
}

void tst_CllRows::summarySheets()
{
    QFETCH(int, count);
    QFETCH(QList<int>, rows);
    const QString section = QStringLiteral("<fx-summary-filling>") + element("Ffbname", 1, 1)
        + element("Fzfbprojnumber", 2, 1) + element("Ffxprojnumber", 3, 1) + element("Fzfbname", 1, 3)
        + element("Ffxname", 2, 3) + element("fjypnumber", 3, 3) + element("Fresult", 4, 3)
        + element("Fconclusion", 5, 3) + QStringLiteral("</fx-summary-filling>");
    Table t = openTable(workbook(12, 5, 1), config(section));
    QList<QStringList> items;
    for (int i = 0; i < count; ++i) {
        // The second field is a path of division and sub-division. "主体分部-子1子分部" is split into "主体"
        // for the header and "子1" for the row. i % 3 gives at most three different paths.
        items << QStringList {QStringLiteral("分项%1").arg(i), QStringLiteral("主体分部-子%1子分部").arg(i % 3),
            QString::number(i), QStringLiteral("合格"), QStringLiteral("结论%1").arg(i)};
    }
    t.controller->createSummarySheets(items);
    QCOMPARE(t.sheets(), rows.size());
    int item = 0;
    for (int s = 0; s < rows.size(); ++s) {
        QCOMPARE(t.text(1, 1, s), QStringLiteral("主体"));
        // Counts different sub-divisions over all items, not rows: nine items still give 3. The
        // count is the same on every sheet.
        QCOMPARE(t.text(2, 1, s), QString::number(std::min(count, 3)));
        QCOMPARE(t.text(3, 1, s), QString::number(count));
        for (int k = 0; k < rows.at(s); ++k, ++item) {
            const QStringList expected {QStringLiteral("子%1").arg(item % 3), QStringLiteral("分项%1").arg(item),
                QString::number(item), QStringLiteral("合格"), QStringLiteral("结论%1").arg(item)};
            QStringList actual;
            for (int c = 1; c <= 5; ++c)
                actual << t.text(c, 3 + k, s);
            QCOMPARE(actual, expected);
        }
        // Column 2 of the row after the last item must be empty, for example row 4 on a sheet with
        // one item.
        QCOMPARE(t.text(2, 3 + rows.at(s), s), QString());
    }
}

// Pins how a path is cut up. The division is the text before "分部", taken here from the first item.
// The sub-division is the text between the dash and "子分部"; a missing mark moves that edge to the
// start or the end of the path.
void tst_CllRows::subDivisions_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("names");
    // Three items keep three rows with Y, Y and Z, but the header counts only the two different
    // paths.
    QTest::newRow("repeated path counted once")
        << QStringList {"X分部-Y子分部", "X分部-Y子分部", "X分部-Z子分部"} << "X"
        << "2" << QStringList {"Y", "Y", "Z"};
    // The second path lies inside the first and is a sub-division of its own.
    QTest::newRow("path inside another") << QStringList {"土建分部-Y子分部", "建分部-Y子分部"} << "土建"
                                         << "2" << QStringList {"Y", "Y"};
    // The first "分部" is the one inside "子分部", so the division keeps the "子" and becomes "主体子",
    // while the sub-division ends before it.
    QTest::newRow("no dash: before the end") << QStringList {"主体子分部"} << "主体子"
                                             << "1" << QStringList {"主体"};
    QTest::newRow("no end: after the dash") << QStringList {"X分部-砌体"} << "X"
                                            << "1" << QStringList {"砌体"};
    QTest::newRow("neither: the whole path") << QStringList {"砌体结构"} << "砌体结构"
                                             << "1" << QStringList {"砌体结构"};
}

void tst_CllRows::subDivisions()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, division);
    QFETCH(QString, count);
    QFETCH(QStringList, names);
    const QString section = QStringLiteral("<fx-summary-filling>") + element("Ffbname", 1, 1)
        + element("Fzfbprojnumber", 2, 1) + element("Fzfbname", 1, 3) + QStringLiteral("</fx-summary-filling>");
    Table t = openTable(workbook(12, 5, 1), config(section));
    QList<QStringList> items;
    // Only the path matters here; the other fields are fillers and have no record in the config.
    for (const QString &path : paths)
        items << QStringList {QStringLiteral("分项"), path, QStringLiteral("1"), QString(), QString()};
    t.controller->createSummarySheets(items);
    QCOMPARE(t.text(1, 1), division);
    QCOMPARE(t.text(2, 1), count);
    QStringList actual;
    // One row per item from row 3, repeated names included.
    for (int k = 0; k < names.size(); ++k)
        actual << t.text(1, 3 + k);
    QCOMPARE(actual, names);
}

void tst_CllRows::listingRows()
{
    const QString section = QStringLiteral("<zlglGeneralFilling>") + element("index", 1, 4) + element("content", 2, 4)
        + element("creator", 3, 4) + element("createDate", 4, 4) + element("fileNumber", 5, 4) + element("memo", 6, 4)
        + QStringLiteral("</zlglGeneralFilling>");
    CellWorkbook book = workbook(30, 6, 1);
    // The creator and memo columns are filled beforehand, since a listing row has no value for
    // them and must leave them as they are.
    for (int r = 4; r < 24; ++r) {
        book.sheets[0].cell(3, r).text = QStringLiteral("keep");
        book.sheets[0].cell(6, r).text = QStringLiteral("keep");
    }
    QList<QStringList> rows;
    for (int i = 0; i < 20; ++i) {
        // Four fields for six records: index, content, date and file number go to columns 1, 2, 4
        // and 5.
        rows << QStringList {QString::number(i + 1), QStringLiteral("内容%1").arg(i),
            QStringLiteral("2024-01-%1").arg(i), QStringLiteral("F-%1").arg(i)};
    }
    Table t = openTable(book, config(section));
    t.controller->fillSummaryRows(rows);
    for (int i = 0; i < 20; ++i) {
        const QStringList actual {t.text(1, 4 + i), t.text(2, 4 + i), t.text(4, 4 + i), t.text(5, 4 + i)};
        QCOMPARE(actual, rows.at(i));
        QCOMPARE(t.text(3, 4 + i), QStringLiteral("keep"));
        QCOMPARE(t.text(6, 4 + i), QStringLiteral("keep"));
    }
    // Twenty rows from row 4 end at row 23, so row 24 must be untouched.
    QCOMPARE(t.text(1, 24), QString());

    // Without the section nothing is written.
    Table plain = openTable(book, config(QString()));
    // The snapshot is compared as a whole workbook, so a change in any compared part of it fails
    // the test, not just one in the listing columns.
    const CellWorkbook before = plain.cell()->workbook();
    plain.controller->fillSummaryRows(rows);
    QVERIFY(plain.cell()->workbook() == before);
}

void tst_CllRows::listingPasteEdge_data()
{
    // A block of entries pasted from a row of the catalogue whose entry rows are 4 to 23, its
    // footer on row 24: it may reach the last entry row, not a row past it or above the first.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("said"); // empty: pasted
    // Holds one placeholder, the number of pasted lines. Each refused case fills in its own count.
    const QString past = QStringLiteral("粘贴的内容有%1行，超出了表格第4至23行的登记行，没有粘贴。");
    QTest::newRow("first to last entry row") << 4 << 20 << QString();
    // Row 4 plus 21 lines reaches row 24, the footer, one row too far.
    QTest::newRow("first entry row to one past the last") << 4 << 21 << past.arg(21);
    QTest::newRow("the last entry row alone") << 23 << 1 << QString();
    QTest::newRow("the last entry row and one past it") << 23 << 2 << past.arg(2);
    // Starts at row 3 and ends at row 4. Touching a real entry row is not enough; a block that
    // starts above the first is refused whole.
    QTest::newRow("one row above the first into the entries") << 3 << 2 << past.arg(2);
}

void tst_CllRows::listingPasteEdge()
{
    QFETCH(int, from);
    QFETCH(int, lines);
    QFETCH(QString, said);
    const QString section = QStringLiteral("<zlglGeneralFilling>") + element("index", 1, 4) + element("content", 2, 4)
        + element("creator", 3, 4) + element("createDate", 4, 4) + element("fileNumber", 5, 4) + element("memo", 6, 4)
        + QStringLiteral("</zlglGeneralFilling>");
    CellWorkbook book = workbook(30, 6, 1);
    // Row 24 is made to look like a footer by a merge over columns 1 and 2 and a text. The entry
    // rows are expected to stop above it, at 23, although the sheet has 30 rows.
    book.sheets[0].merges.append({1, 24, 2, 24});
    book.sheets[0].cell(1, 24).text = QStringLiteral("部位");
    Table t = openTable(book, config(section));
    QCOMPARE(t.controller->listingEntryRows(), qMakePair(4, 23));
    QStringList block;
    for (int k = 1; k <= lines; ++k)
        block << QStringLiteral("%1\t资料%1").arg(k);
    QGuiApplication::clipboard()->setText(block.join(QStringLiteral("\r\n")));
    // Has to exist before the paste to collect the message it brings up.
    ShownMessages shown;
    t.cell()->userClick(1, from, 1);
    t.cell()->userPaste();
    // Compares the whole list: an accepted paste must bring up no message and a refused one
    // exactly one.
    QCOMPARE(shown.texts, said.isEmpty() ? QStringList() : QStringList {said});
    QCOMPARE(t.text(2, from), said.isEmpty() ? QStringLiteral("资料1") : QString());
    // The last line of the block. In a refused paste this cell and the first one are both empty,
    // so no part of the block was written. With a single line both checks read the same row.
    QCOMPARE(t.text(2, from + lines - 1), said.isEmpty() ? QStringLiteral("资料%1").arg(lines) : QString());
    QCOMPARE(t.text(1, 24), QStringLiteral("部位"));
}

void tst_CllRows::serialNumbers_data()
{
    // Each sheet: the number cells of rows 4 to 9, comma-separated. The edit: column (1 is the
    // number cell, 2 another cell of the row), row, sheet and the typed text.
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");

    // The old numbers 2 to 5 follow on from the old 1, so they follow on from the new 10 as 11 to
    // 14. The empty row 9 gets no number.
    QTest::newRow("10 typed renumbers the rows after")
        << QStringList {"1,2,3,4,5,"} << 1 << 4 << 0 << "10" << QStringList {"10,11,12,13,14,"} << "";
    // 7 does not follow 3, so the run stops there and 7 and 5 keep their values.
    QTest::newRow("run ends at a break") << QStringList {"1,2,3,7,5,"} << 1 << 4 << 0 << "10"
                                         << QStringList {"10,11,12,7,5,"} << "";
    QTest::newRow("empty rows skipped") << QStringList {"1,,2,,3,4"} << 1 << 4 << 0 << "10"
                                        << QStringList {"10,,11,,12,13"} << "";
    // Sheet 1 starts with 7, which follows the old 6 at the end of sheet 0, so it is part of the
    // run and goes on with 16.
    QTest::newRow("next sheet continues") << QStringList {"1,2,3,4,5,6", "7,8,,,,"} << 1 << 4 << 0 << "10"
                                          << QStringList {"10,11,12,13,14,15", "16,17,,,,"} << "";
    // The 1 on sheet 1 ends the run. Sheet 2 would fit after the old 6 with its 7, but is not
    // reached any more.
    QTest::newRow("next sheet starts again: no later sheet")
        << QStringList {"1,2,3,4,5,6", "1,2,,,,", "7,8,,,,"} << 1 << 4 << 0 << "10"
        << QStringList {"10,11,12,13,14,15", "1,2,,,,", "7,8,,,,"} << "";
    // The edit is in row 9, the last number cell of its sheet. The empty sheet 1 and sheet 2,
    // which starts at 4, are passed over, and sheet 3, which starts at 1, goes on from 20 with 21
    // and 22.
    QTest::newRow("nothing after: a sheet starting at 1 continues")
        << QStringList {"1,2,3,4,5,6", ",,,,,", "4,5,,,,", "1,2,,,,"} << 1 << 9 << 0 << "20"
        << QStringList {"1,2,3,4,5,20", ",,,,,", "4,5,,,,", "21,22,,,,"} << "";
    // Twelve sheets give an index of two digits that begins with 1. An edit on sheet 1 has to find
    // the cells of sheet 1 and leave the nines on sheet 11 alone.
    QStringList twelve;
    for (int s = 0; s < 12; ++s)
        twelve << QStringLiteral(",,,,,");
    twelve[1] = QStringLiteral("1,2,3,,,");
    twelve[11] = QStringLiteral("9,9,9,9,9,9");
    QStringList twelveAfter = twelve;
    twelveAfter[1] = QStringLiteral("5,6,7,,,");
    QTest::newRow("sheet 11 is not sheet 1") << twelve << 1 << 4 << 1 << "5" << twelveAfter << "";
    // Text that is no number is dropped without a message and the cell goes back to 1.
    QTest::newRow("letters keep the number")
        << QStringList {"1,2,3,,,"} << 1 << 4 << 0 << "abc" << QStringList {"1,2,3,,,"} << "";
    // Typing into row 6, which has no number yet, gives it the one after the 2 above, and the old
    // 3 and 4 move on to 4 and 5.
    QTest::newRow("other cell: inserted and shifted")
        << QStringList {"1,2,,3,4,"} << 2 << 6 << 0 << "x" << QStringList {"1,2,3,4,5,"} << "";
    QTest::newRow("other cell: 1 with nothing above")
        << QStringList {",,,,,", ",,,,,"} << 2 << 5 << 1 << "x" << QStringList {",,,,,", ",1,,,,"} << "";
    // Nothing stands above row 4 on sheet 1, so the last number of the sheet before it, 3, is
    // continued with 4.
    QTest::newRow("other cell: number from an earlier sheet")
        << QStringList {"1,2,3,,,", ",,,,,"} << 2 << 4 << 1 << "x" << QStringList {"1,2,3,,,", "4,,,,,"} << "";
    // The dash in row 6 is not a number; the search goes on up to the 2 in row 5 and gives 3.
    QTest::newRow("other cell: dash above skipped")
        << QStringList {"1,2,-,,,"} << 2 << 7 << 0 << "x" << QStringList {"1,2,-,3,,"} << "";
    // Row 5 already has its number, so editing another cell of it renumbers nothing.
    QTest::newRow("other cell of a numbered row")
        << QStringList {"1,2,3,,,"} << 2 << 5 << 0 << "x" << QStringList {"1,2,3,,,"} << "";
    QTest::newRow("row without a number cell")
        << QStringList {"1,2,3,,,"} << 1 << 2 << 0 << "7" << QStringList {"1,2,3,,,"} << "";
    // The typed 10 stays, but the x further down stops the renumbering before any row is changed:
    // the 2 and 3 ahead of it keep their values as well.
    QTest::newRow("no number among the following: nothing renumbered")
        << QStringList {"1,2,3,x,5,"} << 1 << 4 << 0 << "10" << QStringList {"10,2,3,x,5,"} << "Invalid integer [x]";
    QTest::newRow("no number among the following: own number stays")
        << QStringList {"1,,3,x,5,"} << 2 << 5 << 0 << "y" << QStringList {"1,2,3,x,5,"} << "Invalid integer [x]";
}

void tst_CllRows::serialNumbers()
{
    QFETCH(QStringList, sheets);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, sheet);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    QString records;
    // One workbook sheet for each string of the data row.
    CellWorkbook book = workbook(12, 3, sheets.size());
    for (int s = 0; s < sheets.size(); ++s) {
        const QStringList numbers = sheets.at(s).split(QLatin1Char(','));
        // split keeps empty parts, so "1,2,3,4,5," gives six entries with the last one empty.
        for (int k = 0; k < kSerialRows; ++k) {
            records += element(QStringLiteral("SerialNumAct"), 1, kFirstSerialRow + k, s);
            book.sheets[s].cell(1, kFirstSerialRow + k).text = numbers.value(k);
        }
    }
    Table t = openTable(book, config(QStringLiteral("<SerialNum>") + records + QStringLiteral("</SerialNum>")));
    ShownMessages shown;
    // userEdit takes no sheet and works on the current one, so the sheet has to be selected first.
    t.control->dynamicCall("SetCurSheet(int)", sheet);
    t.cell()->userEdit(column, row, typed);
    QStringList actual;
    for (int s = 0; s < sheets.size(); ++s) {
        QStringList numbers;
        for (int k = 0; k < kSerialRows; ++k)
            numbers << t.text(1, kFirstSerialRow + k, s);
        actual << numbers.join(QLatin1Char(','));
    }
    QCOMPARE(actual, expected);
    // An empty message stands for no message at all; any unexpected one fails the case.
    QCOMPARE(shown.texts, message.isEmpty() ? QStringList() : QStringList {message});
}

namespace {

// A disclosure of the given sheets, each "line|line|line|line" for content rows 2 to 5, with an
// end row recorded for every sheet; column 1, rows 1 to 8.
Table disclosure(const QStringList &sheets)
{
    CellWorkbook book = workbook(8, 2, sheets.size());
    for (int s = 0; s < sheets.size(); ++s) {
        const QStringList lines = sheets.at(s).split(QLatin1Char('|'));
        for (int k = 0; k < lines.size(); ++k)
            book.sheets[s].cell(1, kContentStart + k).text = lines.at(k);
        // The signature in row 8 marks the end of the form. Rows 6 and 7 stay empty between it and
        // the content.
        book.sheets[s].cell(1, 8).text = QStringLiteral("签字");
    }
    // The config gives the start row 2 and the end row 6 without a sheet; the loop below adds the
    // end rows of the later sheets.
    Table t = openTable(book,
        config(
            QStringLiteral("<tcContent><tcContentPos y=\"1\" x=\"%1\"/><tcContentEndPos y=\"1\" x=\"%2\"/></tcContent>")
                .arg(kContentStart)
                .arg(kContentLast + 1)),
        QStringLiteral("钢筋工程技术交底记录"));
    for (int s = 1; s < sheets.size(); ++s)
        t.cfg().tcContentEndRows().append({s, kContentLast + 1});
    return t;
}

// Every sheet's column 1 from the content start down to the signature row, "|"-joined, without
// the empty lines at the end.
QStringList contentOf(const Table &t)
{
    QStringList sheets;
    for (int s = 0; s < t.sheets(); ++s) {
        QStringList lines;
        // The signature row moves when the reflow inserts or deletes rows, so it is searched for
        // rather than taken as row 8. The limit of 12 ends the loop should the signature be gone.
        for (int r = kContentStart; t.text(1, r, s) != QStringLiteral("签字") && r < 12; ++r)
            lines << t.text(1, r, s);
        // Only the empty lines at the end are cut; one between two lines stays and shows as "||".
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        sheets << lines.join(QLatin1Char('|'));
    }
    return sheets;
}

} // namespace

// A shortened line frees room at the end of its sheet, and as many characters are taken from the
// start of the next sheet. That sheet then lacks them and draws from the one after it, and so on
// to the last.
void tst_CllRows::disclosureReflow_data()
{
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    const QStringList three {"aaaaa|bbbbb|ccccc|ddddd", "eeeee|fffff|ggggg|hhhhh", "iiiii|jjjjj|kkkkk|lllll"};
    // "bbbbb" to "bb" frees three characters: "eee" moves behind "ddddd", then "iii" behind
    // "hhhhh", and the last sheet just ends up shorter.
    QTest::newRow("three characters up, sheet by sheet")
        << three << 3 << 0 << "bb"
        << QStringList {"aaaaa|bb|ccccc|dddddeee", "ee|fffff|ggggg|hhhhhiii", "ii|jjjjj|kkkkk|lllll"};
    // The edited line is itself the last one, so "eee" is added to the typed "dd" and gives
    // "ddeee".
    QTest::newRow("last content line: appended to the edit")
        << three << 5 << 0 << "dd"
        << QStringList {"aaaaa|bbbbb|ccccc|ddeee", "ee|fffff|ggggg|hhhhhiii", "ii|jjjjj|kkkkk|lllll"};
    // Four characters are freed, so four of "iiiii" move up and one is left. Sheet 0 lies before
    // the edit and stays as it is.
    QTest::newRow("edit on sheet 1 touches sheets 1 and 2")
        << three << 2 << 1 << "e"
        << QStringList {"aaaaa|bbbbb|ccccc|ddddd", "e|fffff|ggggg|hhhhhiiii", "i|jjjjj|kkkkk|lllll"};
    // The three characters needed are the whole first line of sheet 1. Its row is removed, so
    // "fffff" becomes the first line instead of following an empty one.
    QTest::newRow("emptied first line loses its row") << QStringList {"aaaaa|bbbbb|ccccc|ddddd",
        "eee|fffff|ggggg|hhhhh"} << 3 << 0 << "bb" << QStringList {"aaaaa|bb|ccccc|dddddeee", "fffff|ggggg|hhhhh"};
    QTest::newRow("single sheet") << QStringList {"aaaaa|bbbbb|ccccc|ddddd"} << 3 << 0 << "bb"
                                  << QStringList {"aaaaa|bb|ccccc|ddddd"};
    // No sheet follows the last one, so the shortened line has nothing to draw on.
    QTest::newRow("last sheet") << three << 3 << 2 << "jj"
                                << QStringList {
                                       "aaaaa|bbbbb|ccccc|ddddd", "eeeee|fffff|ggggg|hhhhh", "iiiii|jj|kkkkk|lllll"};
}

void tst_CllRows::disclosureReflow()
{
    QFETCH(QStringList, sheets);
    QFETCH(int, row);
    QFETCH(int, sheet);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    Table t = disclosure(sheets);
    t.control->dynamicCall("SetCurSheet(int)", sheet);
    t.cell()->userEdit(1, row, typed);
    QCOMPARE(contentOf(t), expected);
    // The reflow's own row edits leave the recorded content ends alone.
    for (int s = 0; s < t.sheets(); ++s)
        QCOMPARE(t.controller->disclosureLastRow(s), kContentLast);
}

void tst_CllRows::disclosurePicture_data()
{
    QTest::addColumn<int>("height"); // px of the picture's row
    QTest::addColumn<bool>("moved");
    // The removed height is one line of the cell's font: more than 1 px, less than 400.
    QTest::newRow("removed height exceeds the row") << 1 << true;
    QTest::newRow("row taller than the removed height") << 400 << false;
}

// Sheet 1 starts with a picture instead of text. A picture cannot be split like a line, so it
// moves up whole if the freed height is enough for its row, and otherwise stays.
void tst_CllRows::disclosurePicture()
{
    QFETCH(int, height);
    QFETCH(bool, moved);
    Table t = disclosure({"aaaaa|bbbbb|ccccc|ddddd", "|fffff|ggggg|hhhhh"});
    CellWorkbook book = t.cell()->workbook();
    // The one picture has index 0, which the cell then refers to. The changed copy has to be set
    // back into the control to take effect.
    book.pictures.append(CellPicture {});
    book.sheets[1].cell(1, kContentStart).picture = 0;
    t.cell()->setWorkbook(book);
    t.control->dynamicCall("SetRowHeight(int, int, int, int)", 1, height, kContentStart, 1);
    // Shortens a line on sheet 0, which is current, and so frees the height that is held against
    // the picture's row on sheet 1.
    t.cell()->userEdit(1, 3, QStringLiteral("bb"));
    auto picture
        = [&](int r, int s) { return t.control->dynamicCall("GetCellImageIndex(int, int, int)", 1, r, s).toInt(); };
    if (moved) {
        // The picture gets a new row after the last content row, row 6, which pushes the signature
        // from row 8 to 9. Its old row on sheet 1 is removed, so "fffff" moves up to row 2.
        QCOMPARE(picture(kContentLast + 1, 0), 0);
        QCOMPARE(t.text(1, 9, 0), QStringLiteral("签字"));
        QCOMPARE(picture(kContentStart, 1), -1);
        QCOMPARE(t.text(1, kContentStart, 1), QStringLiteral("fffff"));
    } else {
        // Nothing may have moved in either direction: the picture is still on sheet 1, and row 6
        // of sheet 0 has neither picture nor text.
        QCOMPARE(picture(kContentStart, 1), 0);
        QCOMPARE(picture(kContentLast + 1, 0), -1);
        QCOMPARE(t.text(1, kContentLast + 1, 0), QString());
    }
}

void tst_CllRows::disclosureAfterReload()
{
    Table t = disclosure({"aaaaa|bbbbb|ccccc|ddddd", "eeeee|fffff|ggggg|hhhhh", "iiiii|jjjjj|kkkkk|lllll"});
    QByteArray xml;
    // Saves the config with the end rows of all three sheets as the controller holds them, so the
    // second table starts from saved data only.
    t.controller->getConfigBytes(xml);
    const CellWorkbook book = t.cell()->workbook();
    Table reloaded = openTable(book, xml, QStringLiteral("钢筋工程技术交底记录"));
    // Reduces the sheets to their sorted characters. Two results are equal when they hold the same
    // characters, wherever the reflow put them.
    auto characters = [](const QStringList &sheets) {
        QString all = sheets.join(QString());
        all.remove(QLatin1Char('|'));
        std::sort(all.begin(), all.end());
        return all;
    };
    const QString before = characters(contentOf(reloaded));
    reloaded.cell()->userEdit(1, 3, QStringLiteral("bb"));
    QString expected = before;
    // The edit turns "bbbbb" into "bb", so exactly three b may be missing. Anything else lost or
    // doubled by the reflow fails the comparison.
    for (int k = 0; k < 3; ++k)
        expected.remove(expected.indexOf(QLatin1Char('b')), 1);
    QCOMPARE(characters(contentOf(reloaded)), expected);
}

// A disclosure whose second content line is a row taller than the window, shown as the user
// meets it. The wheel moves through that row in steps; a Delete in it keeps the part shown and
// the wheel brings the form back; a shorter typed line (the reflow moves text up) leaves the
// form on screen.
void tst_CllRows::disclosureTallRowOnScreen()
{
    Table t = disclosure({"aaaaa|bbbbb|ccccc|ddddd"});
    CellWorkbook book = t.cell()->workbook();
    QStringList lines;
    for (int k = 1; k <= 80; ++k)
        lines << QStringLiteral("第%1行 钢筋绑扎交底内容").arg(k);
    Cell &tall = book.sheets[0].cell(1, 3);
    tall.text = lines.join(QStringLiteral("\r\n"));
    tall.format.align = 1 | 8; // left, top, as the writer fills it
    book.sheets[0].colWidths[1] = pxToTenths(300);
    // 80 lines of 20 px make a row of 1600 px, far more than the 450 px window can show at once.
    book.sheets[0].rowHeights[3] = pxToTenths(80 * 20);
    t.cell()->setWorkbook(book);
    t.control->resize(700, 450);
    t.control->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.control.get(), 10000));
    auto *view = static_cast<CellView *>(t.cell()->view());
    view->setFocus();
    QScrollBar *bar = view->verticalBar();
    // The part of the view where cells are drawn: it ends left of the scroll bar and above the tab
    // bar, if that is visible, so that neither is counted as text.
    const QRect area(view->cellRect(1, 1).topLeft() + QPoint(1, 1),
        QPoint(bar->x() - 1, view->tabBar()->isVisible() ? view->tabBar()->y() - 1 : view->height() - 1));
    const auto ink = [&] {
        const QImage shown = view->grab().toImage();
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Black text, not the selection's green frame.
                const QColor c = shown.pixelColor(x, y);
                // The comparison adds 1 for a pixel that is dark and whose green and red are close
                // together.
                dark += qGray(c.rgb()) < 128 && std::abs(c.green() - c.red()) < 40;
            }
        }
        return dark;
    };
    // The call returns the rectangle through the int& parameters, which come back in the list;
    // entry 3 is the top edge. It may lie above the window for a row that is scrolled partly out.
    const auto rowTop = [&t](int row) {
        QVariantList v {1, row, 0, 0, 0, 0, true, true};
        t.control->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", v);
        return v[3].toInt();
    };
    const auto wheel = [view](int notches) {
        const QPointF at(view->width() / 2, view->height() / 2);
        // One notch is 120 units of angle delta. A negative count scrolls down, a positive one up.
        QWheelEvent event(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
        QCoreApplication::processEvents();
    };

    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(1, 2).center());
    QTest::keyClick(view, Qt::Key_Down);
    QCoreApplication::processEvents();
    // The first notch brings the tall line to the top; the next ones move within it.
    wheel(-1);
    int top = rowTop(3);
    QVERIFY(top <= area.top());
    // Each notch has to move the row by 120 px and not jump to the next row, and text must still
    // be drawn. After notch 4 the row is 360 px higher than after the first.
    for (int notch = 2; notch <= 4; ++notch) {
        wheel(-1);
        QCOMPARE(rowTop(3), top - 120);
        top = rowTop(3);
        QVERIFY2(ink() > 2000, qPrintable(QStringLiteral("notch %1: %2 dark pixels").arg(notch).arg(ink())));
    }

    // Delete empties the tall line where it is shown: nothing of the form may show then, and
    // the wheel brings it back, step by step.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->cellRect(1, 3).center().x(), area.center().y()));
    const int value = bar->value();
    QTest::keyClick(view, Qt::Key_Delete);
    QCoreApplication::processEvents();
    QCOMPARE(t.text(1, 3), QString());
    // Neither the scroll position nor the row may move when the text goes: emptying the cell must
    // not shrink the row under the user.
    QCOMPARE(bar->value(), value);
    QCOMPARE(rowTop(3), top);
    int notches = 0;
    // Scrolls up until row 2 is visible, at most six notches. Each one has to lower the scroll
    // value, so a wheel that is stuck in the emptied row fails at once.
    while (!view->cellRect(1, 2).isValid() && notches < 6) {
        const int before = bar->value();
        wheel(1);
        ++notches;
        QVERIFY(bar->value() < before);
    }
    QVERIFY2(view->cellRect(1, 2).isValid(), qPrintable(QStringLiteral("%1 notches up").arg(notches)));
    // The threshold is far lower than the 2000 above because only a short line or two can show
    // here.
    QVERIFY(ink() > 50); // the line above it

    // A shorter line typed: the reflow moves the text up; the form stays on screen.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(1, 2).center());
    // Commits the text as an input method would, without single key presses. Return then goes to
    // whatever widget has the focus, since the typing may have moved it from the view to an
    // editor.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("aa"));
    QApplication::sendEvent(view, &typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(t.text(1, 2), QStringLiteral("aa"));
    // The edited line stays where it was shown, drawn.
    QVERIFY(view->cellRect(1, 2).isValid());
    QVERIFY(ink() > 10);
    t.control->hide();
}

namespace {

// Makes cellFontHeight callable from the test, fixed to sheet 0, and takes over the constructors
// of its base unchanged.
class HeightProbe : public YDKCllWidget
{
public:
    using YDKCllWidget::YDKCllWidget;
    int height(int column, int row) { return cellFontHeight(column, row, 0); }
};

} // namespace

void tst_CllRows::fontHeight()
{
    // Declared before the probe and so destroyed after it; the probe works on this control through
    // a plain pointer.
    auto control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    CellWorkbook book = workbook(3, 3, 1);
    book.sheets[0].cell(1, 1).format.fontSize = 8;
    book.sheets[0].cell(2, 1).format.fontSize = 24;
    cellOf(control.get())->setWorkbook(book);
    HeightProbe probe(nullptr, QStringLiteral("t"), control.get(), config(QString()), QStringLiteral("表"));
    const int small = probe.height(1, 1);
    const int large = probe.height(2, 1);
    const int plain = probe.height(3, 1); // the document's default size, 12
    QVERIFY(small > 0);
    // Checks only the order 8 < 12 < 24, as the pixel heights themselves depend on the fonts and
    // the screen of the machine.
    QVERIFY2(small < plain && plain < large, qPrintable(QStringLiteral("%1 %2 %3").arg(small).arg(plain).arg(large)));
}

// Supplies main with the application object that the widgets need. The moc file has to be included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_CllRows)
#include "tst_cllrows.moc"
