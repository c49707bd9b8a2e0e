// How the spreadsheet's structure moves: row/column/sheet insertion and deletion carry texts,
// merges, pictures, floating images, drop lists and formula references with their cells; merges,
// selection walk, Find, formulas and the edit commit that follows the cell while handlers edit.
#include "CellControl.h"
#include "CellControlFixture.h"
#include "CellDocument.h"
#include "CellDocumentBuilder.h"
#include "CellView.h"
#include "QAxWidget.h"

#include <QImage>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

namespace {

// 6 x 6 cells reading "c,r"; block B2:C3; picture and floating image at D4; drop list at E5;
// a formula at F6.
CellWorkbook movingBook()
{
    // A default CellWorkbook already holds a sheet, so sheets[0] can be sized at once. The data
    // rows quote this book cell by cell, so moving anything here changes their expected strings.
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    // resize() takes rows before columns, while cell() and the merge corners take the column
    // first. The square 6 x 6 sheet would hide a swap; the oblong sheets of later tests would not.
    s.resize(6, 6);
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 6; ++c)
            s.cell(c, r).text = QStringLiteral("%1,%2").arg(c).arg(r);
    }
    // A range is left column, top row, right column, bottom row, here B2 to C3.
    s.merges.append({2, 2, 3, 3});
    CellPicture p;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The buffer writes straight into p.bytes, so the image has to be saved before p is appended
    // below: the list stores its own copy, and bytes written afterwards would not reach it.
    QBuffer buffer(&p.bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    p.format = "png";
    book.pictures.append(p);
    // The picture field is an index into book.pictures, and 0 is the picture just appended.
    // describe() takes a negative index as "no picture".
    s.cell(4, 4).picture = 0;
    // The floating image uses the same picture index as the cell at D4, so deleting row or column
    // 4 has to take away both the cell's picture and the float anchored there.
    CellFloatImage f;
    f.name = QStringLiteral("f");
    f.picture = 0;
    f.anchorCol = 4;
    f.anchorRow = 4;
    f.width = f.height = 4;
    s.floats.append(f);
    s.cell(5, 5).hasDropList = true;
    s.cell(5, 5).dropList = QStringLiteral("a\nb\n");
    // Three kinds of reference in one formula: A1 lies before most edits, D4 is the picture cell,
    // and B2:C3 covers the merged block, so it can grow, shrink or vanish. The formula's own cell
    // moves as well.
    s.cell(6, 6).formula = QStringLiteral("=A1+D4+SUM(B2:C3)");
    return book;
}

// Puts the structure of a sheet in one line that a test can compare whole. The order is fixed:
// merges in list order, then cells row by row, then floating images. The untouched movingBook()
// gives "merge=2,2-3,3 pic=4,4 drop=5,5 formula@6,6=A1+D4+SUM(B2:C3) float=4,4". Plain cell texts
// are left out, so callers check those separately.
QString describe(const CellSheet &s)
{
    QStringList parts;
    for (const CellRange &m : s.merges)
        parts << QStringLiteral("merge=%1,%2-%3,%4").arg(m.c1).arg(m.r1).arg(m.c2).arg(m.r2);
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            const Cell &cell = s.cell(c, r);
            if (cell.picture >= 0)
                parts << QStringLiteral("pic=%1,%2").arg(c).arg(r);
            if (cell.hasDropList)
                parts << QStringLiteral("drop=%1,%2").arg(c).arg(r);
            // The formula brings its own "=", which is why the pattern has none: F6 reads
            // "formula@6,6=A1+...".
            if (!cell.formula.isEmpty())
                parts << QStringLiteral("formula@%1,%2%3").arg(c).arg(r).arg(cell.formula);
        }
    }
    for (const CellFloatImage &f : s.floats)
        parts << QStringLiteral("float=%1,%2").arg(f.anchorCol).arg(f.anchorRow);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Each test builds a workbook, hands it to a control through controlFor(), drives it by
// dynamicCall() and then reads the result through the API or from the control's workbook(). Qt
// Test runs a slot once for each row of the slot of the same name ending in _data, so every row
// starts from a fresh control.
class tst_CellStructure : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the control class is registered before the
    // first widget asks for it by its class id.
    void initTestCase() { CellControl::registerControl(); }
    void linesMoveEverything_data();
    void linesMoveEverything();
    void bordersFollowTheirCells_data();
    void bordersFollowTheirCells();
    void insertThenDeleteTakesTheNewLine_data();
    void insertThenDeleteTakesTheNewLine();
    void insertedLinesCopyFormats_data();
    void insertedLinesCopyFormats();
    void blankRowsMoveAsWrittenRowsDo_data();
    void blankRowsMoveAsWrittenRowsDo();
    void sheetsInsertDeleteCopy();
    void merges();
    void insertedLineMovesOnlyTheBlocksItReaches_data();
    void insertedLineMovesOnlyTheBlocksItReaches();
    void selectionWalk();
    void find_data();
    void find();
    void formulas_data();
    void formulas();
    void editCommitFollowsTheCell_data();
    void editCommitFollowsTheCell();
    void undoStepsPerBatch();
    void undoRedoReplayLines_data();
    void undoRedoReplayLines();
    void undoRedoKeepTheUserOnTheirSheet_data();
    void undoRedoKeepTheUserOnTheirSheet();
    void startAndSaveEdit();
    void clipboardAndClearRefuseLockedCells();
    void paletteAndFonts();
};

// The signature decides both which call is made and how many arguments it gets. expected is a
// describe() line, and textAtD4 tells which original cell now stands at D4, since the texts began
// as their own coordinates.
void tst_CellStructure::linesMoveEverything_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("textAtD4");

    // Row 3 is the block's second row, so the block is cut and grows to rows 2 to 4, and the range
    // in the formula grows with it. D4 now shows "4,3" because the old row 3 moved down to row 4.
    QTest::newRow("insert a row inside the block")
        << QByteArray("InsertRow2(int, int, int, int)") << 3 << 1
        << "merge=2,2-3,4 pic=4,5 drop=5,6 formula@6,7=A1+D5+SUM(B2:C4) float=4,5"
        << "4,3";
    // Everything lies at or below row 1, so each row number rises by two: the block from 2-3 to
    // 4-5, D4 to D6, and the formula from F6 to F8. What stands at D4 came from row 2.
    QTest::newRow("insert two rows at the top")
        << QByteArray("InsertRow2(int, int, int, int)") << 1 << 2
        << "merge=2,4-3,5 pic=4,6 drop=5,7 formula@6,8=A3+D6+SUM(B4:C5) float=4,6"
        << "4,2";
    // Row 7 is one past the last of six, the furthest place an insert can go. Nothing lies behind
    // it, so nothing moves.
    QTest::newRow("append a row after the last")
        << QByteArray("InsertRow2(int, int, int, int)") << 7 << 1
        << "merge=2,2-3,3 pic=4,4 drop=5,5 formula@6,6=A1+D4+SUM(B2:C3) float=4,4"
        << "4,4";
    // The cell picture and the floating image go with their row, and the reference to D4 becomes
    // #REF! inside the formula while its other parts stay. Row 5 moves up, so D4 reads "4,5".
    QTest::newRow("delete the picture row")
        << QByteArray("DeleteRow(int, int, int)") << 4 << 1 << "merge=2,2-3,3 drop=5,4 formula@6,5=A1+#REF!+SUM(B2:C3)"
        << "4,5";
    // Losing one of its two rows only shrinks the range, from B2:C3 to B2:C2. #REF! is for a
    // reference that has nothing left.
    QTest::newRow("delete a row of the block")
        << QByteArray("DeleteRow(int, int, int)") << 3 << 1
        << "merge=2,2-3,2 pic=4,3 drop=5,4 formula@6,5=A1+D3+SUM(B2:C2) float=4,3"
        << "4,5";
    // Rows 2 and 3 are the whole block, so the merge disappears and the range, with no cell left,
    // turns into SUM(#REF!). D4 moves up by two to D2, and the old row 6 arrives at row 4.
    QTest::newRow("delete the whole block")
        << QByteArray("DeleteRow(int, int, int)") << 2 << 2 << "pic=4,2 drop=5,3 formula@6,4=A1+D2+SUM(#REF!) float=4,2"
        << "4,6";
    // Columns move the letters where rows move the digits: A1 becomes B1, D4 becomes E4 and B2:C3
    // becomes C2:D3.
    QTest::newRow("insert a column at the left")
        << QByteArray("InsertCol2(int, int, int, int)") << 1 << 1
        << "merge=3,2-4,3 pic=5,4 drop=6,5 formula@7,6=B1+E4+SUM(C2:D3) float=5,4"
        << "3,4";
    // The call is spelled Deletecol here and DeleteCol in other tests; both spellings have to
    // reach the column delete.
    QTest::newRow("delete the picture column")
        << QByteArray("Deletecol(int, int, int)") << 4 << 1 << "merge=2,2-3,3 drop=4,5 formula@5,6=A1+#REF!+SUM(B2:C3)"
        << "5,4";
    // The sheet ends at row 6, so a delete at row 7 has nothing to take and must leave every
    // position alone.
    QTest::newRow("delete beyond the last row")
        << QByteArray("DeleteRow(int, int, int)") << 7 << 1
        << "merge=2,2-3,3 pic=4,4 drop=5,5 formula@6,6=A1+D4+SUM(B2:C3) float=4,4"
        << "4,4";
}

void tst_CellStructure::linesMoveEverything()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, at);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QFETCH(QString, textAtD4);
    // controlFor() returns a widget made with new and without a parent. The unique_ptr owns it and
    // deletes it at the end of each data row, also when a QCOMPARE returns early.
    std::unique_ptr<QAxWidget> w(controlFor(movingBook()));
    // The insert calls take a fourth argument, the format mode, and the deletes do not. Mode 0
    // copies no formats, which keeps this test to positions only.
    if (signature.startsWith("Insert"))
        w->dynamicCall(signature.constData(), at, count, 0, 0);
    else
        w->dynamicCall(signature.constData(), at, count, 0);
    QCOMPARE(describe(cellOf(w.get())->workbook().sheets[0]), expected);
    // describe() leaves plain texts out, so this checks that the contents moved along with the
    // pictures, lists and merges.
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 4, 4, 0).toString(), textAtD4);
    // Whatever moved still saves and loads.
    QAxWidget again(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(again.dynamicCall("ReadFromBuffer(QVariant)", CellDocument::save(cellOf(w.get())->workbook())).toInt(), 1);
}

// An edge belongs to the sheet's grid, not to one cell: "V c,r" is the left side of cell c,r and
// "H c,r" its top. The bottom line of the box B2:C3 is therefore the top of row 4, stored as H2,4
// and H3,4, and its right line is V4,2 and V4,3.
void tst_CellStructure::bordersFollowTheirCells_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // The full box has inner lines too: three verticals on each of two rows and three horizontals
    // on each of two columns, twelve edges in all.
    const QString box = "V2,2 V3,2 V4,2 V2,3 V3,3 V4,3 H2,2 H3,2 H2,3 H3,3 H2,4 H3,4";
    // Row 4 is the row whose top is the bottom line of the box. Dropping that row together with
    // its top edges would open the box, so all twelve edges are expected to stay.
    QTest::newRow("delete the row below keeps the bottom line")
        << QByteArray("DeleteRow(int, int, int)") << 4 << 0 << box;
    // One row of cells remains, so the lines close around row 2 alone: its three verticals, its
    // top H2,2 and H3,2, and its bottom H2,3 and H3,3.
    QTest::newRow("delete the first row of the box")
        << QByteArray("DeleteRow(int, int, int)") << 2 << 0 << "V2,2 V3,2 V4,2 H2,2 H3,2 H2,3 H3,3";
    // The box lies wholly right of the deleted column, so each of its edges keeps its row and
    // loses one from its column.
    QTest::newRow("delete column 1") << QByteArray("Deletecol(int, int, int)") << 1 << 0
                                     << "V1,2 V2,2 V3,2 V1,3 V2,3 V3,3 H1,2 H2,2 H1,3 H2,3 H1,4 H2,4";
    // With mode 2 the new row 4 takes the lines of row 3 above it. The box becomes three rows high
    // and its bottom line moves to H2,5 and H3,5.
    QTest::newRow("insert a formatted row under the box")
        << QByteArray("InsertRow2(int, int, int, int)") << 4 << 2
        << "V2,2 V3,2 V4,2 V2,3 V3,3 V4,3 V2,4 V3,4 V4,4 H2,2 H3,2 H2,3 H3,3 H2,4 H3,4 H2,5 H3,5";
    // The same across: the new column 4 takes the lines of column 3, so the right line moves out
    // to V5 and the column gets tops and bottoms of its own, H4,2 to H4,4.
    QTest::newRow("insert a formatted column right of the box")
        << QByteArray("InsertCol2(int, int, int, int)") << 4 << 2
        << "V2,2 V3,2 V4,2 V5,2 V2,3 V3,3 V4,3 V5,3 H2,2 H3,2 H4,2 H2,3 H3,3 H4,3 H2,4 H3,4 H4,4";
}

void tst_CellStructure::bordersFollowTheirCells()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, at);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    CellWorkbook book;
    book.sheets[0].resize(4, 4);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    w->dynamicCall("DrawGridLine(int, int, int, int, int, int, int)", 2, 2, 3, 3, 1, 2, -1);
    // The third argument is the sheet. Only the inserts read mode from the data row; the deletes
    // have no such argument, so their rows carry a 0 that goes unused.
    if (signature.startsWith("Insert"))
        w->dynamicCall(signature.constData(), at, 1, 0, mode);
    else
        w->dynamicCall(signature.constData(), at, 1, 0);
    const CellSheet &s = cellOf(w.get())->workbook().sheets[0];
    QStringList lines;
    // There is one more vertical line than there are columns, hence cols + 1: the right side of
    // the last column is the left side of a column that does not exist. The horizontals below need
    // rows + 1 for the same reason.
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols + 1; ++c) {
            // Edges of style 1 or less are passed over, so the list holds just what DrawGridLine
            // drew. Verticals come first, then horizontals, each row by row, and the expected
            // strings are written in that order.
            if (s.edge(CellSheet::Vertical, c, r).style > 1)
                lines << QStringLiteral("V%1,%2").arg(c).arg(r);
        }
    }
    for (int r = 1; r <= s.rows + 1; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            if (s.edge(CellSheet::Horizontal, c, r).style > 1)
                lines << QStringLiteral("H%1,%2").arg(c).arg(r);
        }
    }
    QCOMPARE(lines.join(QLatin1Char(' ')), expected);
}

void tst_CellStructure::insertThenDeleteTakesTheNewLine_data()
{
    QTest::addColumn<bool>("rows");
    QTest::newRow("column") << false;
    QTest::newRow("row") << true;
}

// The ribbon inserts at the cursor and deletes at the cursor: the pair must leave the data as
// it was, whatever line the cursor is on.
void tst_CellStructure::insertThenDeleteTakesTheNewLine()
{
    QFETCH(bool, rows);
    // The numbers 1 to 4 run down column 1 when rows are tested and along row 1 when columns are,
    // so one body serves both and each line can be told by its number.
    CellWorkbook book;
    book.sheets[0].resize(4, 4);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    for (int i = 1; i <= 4; ++i)
        w->dynamicCall("SetCellString(int, int, int, QString)", rows ? 1 : i, rows ? i : 1, 0, QString::number(i));
    // The column comes first, so the cursor stands at the cell holding "2", in the line that will
    // be pushed aside.
    w->dynamicCall("MoveToCell(int, int)", rows ? 1 : 2, rows ? 2 : 1);
    const char *current = rows ? "GetCurrentRow()" : "GetCurrentCol()";
    QCOMPARE(w->dynamicCall(current).toInt(), 2);
    w->dynamicCall(rows ? "InsertRow2(int, int, int, int)" : "InsertCol2(int, int, int, int)", 2, 1, 0, 2);
    QCOMPARE(w->dynamicCall(current).toInt(), 2);
    // The selection is the new line's cell alone, not the data moved aside.
    QVariantList range {0, 0, 0, 0};
    // The zeros are room for the answers: the int& arguments are written back into the list as
    // left column, top row, right column, bottom row.
    w->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    QCOMPARE(range, rows ? QVariantList({1, 2, 1, 2}) : QVariantList({2, 1, 2, 1}));
    w->dynamicCall(
        rows ? "DeleteRow(int, int, int)" : "DeleteCol(int, int, int)", w->dynamicCall(current).toInt(), 1, 0);
    // All four numbers must be back in their own lines. A wrong line deleted would show as a gap
    // with a blank line left over.
    for (int i = 1; i <= 4; ++i) {
        const QVariant text = w->dynamicCall("GetCellString(int, int, int)", rows ? 1 : i, rows ? i : 1, 0);
        QCOMPARE(text.toString(), QString::number(i));
    }
}

// Before the insert, row 1 has alignment 8 and height 40, and row 2 has alignment 4 and height 30.
// The expected numbers tell which of the two the new row was modelled on.
void tst_CellStructure::insertedLinesCopyFormats_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expectedAlign");
    QTest::addColumn<int>("expectedHeight");
    QTest::newRow("copy from the row above") << 3 << 2 << 4 << 30;
    // No row stands above row 1, so the format comes from the row below, the old row 1, which is
    // row 2 after the insert.
    QTest::newRow("at row 1 copy from the row below") << 1 << 2 << 8 << 40;
    // Alignment 0 and height 20 are what a row has when nobody has set either.
    QTest::newRow("without copying") << 3 << 0 << 0 << 20;
}

void tst_CellStructure::insertedLinesCopyFormats()
{
    QFETCH(int, at);
    QFETCH(int, mode);
    QFETCH(int, expectedAlign);
    QFETCH(int, expectedHeight);
    CellWorkbook book;
    book.sheets[0].resize(4, 3);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    w->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("not copied"));
    w->dynamicCall("SetCellAlign(int, int, int, int)", 2, 2, 0, 4);
    w->dynamicCall("SetCellInput(int, int, int, int)", 2, 2, 0, 5);
    // The height is the second argument and the row the third, followed by the sheet; GetRowHeight
    // below has no height, so its row comes second.
    w->dynamicCall("SetRowHeight(int, int, int, int)", 1, 30, 2, 0);
    w->dynamicCall("SetCellAlign(int, int, int, int)", 2, 1, 0, 8);
    w->dynamicCall("SetRowHeight(int, int, int, int)", 1, 40, 1, 0);
    w->dynamicCall("InsertRow2(int, int, int, int)", at, 1, 0, mode);
    QCOMPARE(w->dynamicCall("GetCellAlign(int, int, int)", 2, at, 0).toInt(), expectedAlign);
    QCOMPARE(w->dynamicCall("GetRowHeight(int, int, int)", 1, at, 0).toInt(), expectedHeight);
    // Formats are copied and contents are not: the source row's text must not turn up in the new
    // row.
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 2, at, 0).toString(), QString());
    // The input setting travels with the format. Only cell 2,2 has one, so it shows up just when
    // the new row copies row 2; the copy taken at row 1 and the insert without formats both leave
    // 0.
    QCOMPARE(w->dynamicCall("GetCellInput(int, int, int)", 2, at, 0).toInt(), mode == 2 && at == 3 ? 5 : 0);
}

// A sheet keeps cells only for rows written to. Every structure edit gives the same sheet as
// on a copy whose every row was given its blank cells, and leaves blank rows without cells
// unless they take a format.
void tst_CellStructure::blankRowsMoveAsWrittenRowsDo_data()
{
    // These rows drive CellSheet directly, with no control around it. The edit names the method to
    // call; copyFormat matters to the inserts alone.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("copyFormat");
    // Row 3 above is written, so the two new rows take its format and need cells: 3 + 2 = 5 rows
    // with cells.
    QTest::newRow("rows inserted below a written row") << "insertRows" << 4 << 2 << true;
    // Row 7 above is part of a merged block but was never written, so there is no format to take
    // and the new rows stay without cells.
    QTest::newRow("rows inserted below a blank row") << "insertRows" << 8 << 2 << true;
    QTest::newRow("rows inserted without formats") << "insertRows" << 4 << 3 << false;
    QTest::newRow("rows inserted at the end") << "insertRows" << 13 << 1 << true;
    // Rows 2 to 5 include the written rows 3 and 5. Only the old row 10 is left with cells, now at
    // row 6.
    QTest::newRow("rows deleted across written ones") << "deleteRows" << 2 << 4 << false;
    QTest::newRow("columns inserted with formats") << "insertCols" << 3 << 2 << true;
    QTest::newRow("columns inserted at the end") << "insertCols" << 7 << 1 << true;
    // Columns 2 to 4 hold everything written in row 3, yet that row still counts as one with
    // cells, and the block A6:B7 shrinks to A6:A7.
    QTest::newRow("columns deleted") << "deleteCols" << 2 << 3 << false;
    QTest::newRow("last column deleted") << "deleteCols" << 6 << 1 << false;
}

void tst_CellStructure::blankRowsMoveAsWrittenRowsDo()
{
    QFETCH(QString, edit);
    QFETCH(int, at);
    QFETCH(int, count);
    QFETCH(bool, copyFormat);
    CellSheet sparse;
    sparse.resize(12, 6);
    // The formula in row 3 points at row 5, so a row edit between the two has to rewrite it even
    // where the rows around are blank.
    sparse.cell(2, 3).text = QStringLiteral("=B5");
    sparse.cell(2, 3).formula = QStringLiteral("=B5");
    sparse.cell(3, 3).format.align = 4;
    sparse.cell(5, 5).text = QStringLiteral("written");
    sparse.cell(1, 10).format.backColor = 2;
    sparse.merges.append({1, 6, 2, 7});
    const QVector<int> written {3, 5, 10};
    // rowCells() only looks and answers null for a row without cells, so asking does not spoil the
    // sheet. This also shows that the merge over rows 6 and 7 created none.
    for (int r = 1; r <= sparse.rows; ++r)
        QCOMPARE(sparse.rowCells(r) != nullptr, written.contains(r));
    CellSheet dense = sparse;
    // Called for its effect, with the result dropped: cell() on a sheet that can be changed gives
    // the row its cells if it has none yet.
    for (int r = 1; r <= dense.rows; ++r)
        dense.cell(1, r);
    // Equality must look at what the cells hold and not at whether a blank row has them; otherwise
    // the comparisons after the edit would mean nothing.
    QVERIFY(dense == sparse);

    const auto apply = [&](CellSheet &s) {
        if (edit == QLatin1String("insertRows"))
            s.insertRows(at, count, copyFormat);
        else if (edit == QLatin1String("deleteRows"))
            s.deleteRows(at, count);
        else if (edit == QLatin1String("insertCols"))
            s.insertCols(at, count, copyFormat);
        else
            s.deleteCols(at, count);
    };
    // Both copies go through the same edit, so any difference afterwards comes from how rows
    // without cells are handled.
    apply(sparse);
    apply(dense);
    CellWorkbook a, b;
    a.sheets = {sparse};
    b.sheets = {dense};
    // firstDifference() goes first because its text says where the two differ, while the plain
    // comparison after it can only fail with a bare false.
    QCOMPARE(CellDocumentBuilder::firstDifference(a, b), QString());
    QVERIFY(sparse == dense);
    // Only written rows, and new rows taking a written neighbour's format, have cells.
    int withCells = 0;
    for (int r = 1; r <= sparse.rows; ++r)
        withCells += sparse.rowCells(r) ? 1 : 0;
    // Of the inserts that copy formats, only the one at row 4 has a written row above it. Those at
    // rows 8 and 13 follow the blank rows 7 and 12.
    const bool takesFormat = edit == QLatin1String("insertRows") && copyFormat && at == 4;
    // The three written rows survive inserts and column edits; the row delete leaves one.
    // Inserting two rows at 4 with formats gives 3 + 2 = 5.
    const int expected = edit == QLatin1String("deleteRows") ? 1 : 3 + (takesFormat ? count : 0);
    QCOMPARE(withCells, expected);
}

void tst_CellStructure::sheetsInsertDeleteCopy()
{
    std::unique_ptr<QAxWidget> w(controlFor(movingBook()));
    QAxWidget &x = *w;
    x.dynamicCall("SetCurSheet(int)", 0);
    // Two sheets go in before index 0, so the sheet the user is on moves from index 0 to index 2.
    x.dynamicCall("InsertSheet(int, int)", 0, 2);
    // The current sheet follows its sheet; new sheets are 30 x 10 with unique labels.
    QCOMPARE(x.dynamicCall("GetTotalSheets()").toInt(), 3);
    QCOMPARE(x.dynamicCall("GetCurSheet()").toInt(), 2);
    // GetRows and GetCols answer one more than the sheet has: 31 for 30 rows, and 11 for 10
    // columns.
    QCOMPARE(x.dynamicCall("GetRows(int)", 0).toInt(), 31);
    QCOMPARE(x.dynamicCall("GetCols(int)", 1).toInt(), 11);
    QStringList labels;
    for (int s = 0; s < 3; ++s)
        labels << x.dynamicCall("GetSheetLabel(int)", s).toString();
    // removeDuplicates() returns how many entries it dropped, so 0 means the three labels all
    // differ.
    QCOMPARE(labels.removeDuplicates(), 0);
    // The copy takes everything but the label.
    x.dynamicCall("SetSheetLabel(int, string)", 0, QStringLiteral("copy"));
    // The target comes first and the source second: sheet 0 is overwritten with the contents of
    // sheet 2. The label was set beforehand to show that it outlives the copy.
    x.dynamicCall("CopySheet(int, int)", 0, 2);
    QCOMPARE(describe(cellOf(w.get())->workbook().sheets[0]), describe(cellOf(w.get())->workbook().sheets[2]));
    QCOMPARE(x.dynamicCall("GetSheetLabel(int)", 0).toString(), QStringLiteral("copy"));
    // Deleting the current sheet makes the sheet now at its index current; the last one stays.
    x.dynamicCall("DeleteSheet(int, int)", 2, 1);
    // The deleted sheet was both the current and the last one, so no sheet is left at index 2 and
    // the current index drops to 1.
    QCOMPARE(x.dynamicCall("GetCurSheet()").toInt(), 1);
    // Five are asked for and two exist. The delete takes one and stops, because a workbook keeps
    // at least one sheet.
    x.dynamicCall("DeleteSheet(int, int)", 0, 5);
    QCOMPARE(x.dynamicCall("GetTotalSheets()").toInt(), 1);
    x.dynamicCall("DeleteSheet(int, int)", 0, 1);
    QCOMPARE(x.dynamicCall("GetTotalSheets()").toInt(), 1);
    QCOMPARE(x.dynamicCall("GetCurSheet()").toInt(), 0);
}

void tst_CellStructure::merges()
{
    std::unique_ptr<QAxWidget> w(controlFor(movingBook()));
    QAxWidget &x = *w;
    // Asks for the block around a cell and returns five numbers: 1 or 0 for inside a block or not,
    // then the range. The call fills places 2 to 5 of v, so v.mid(2) must be read after it. A cell
    // outside any block answers 0 with its own position as both corners, as A1 does below.
    auto range = [&x](int c, int r) {
        QVariantList v {c, r, 0, 0, 0, 0};
        const int inside = x.dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", v).toInt();
        return QVariantList {inside} + v.mid(2);
    };
    QCOMPARE(range(3, 3), QVariantList({1, 2, 2, 3, 3}));
    QCOMPARE(range(1, 1), QVariantList({0, 1, 1, 1, 1}));
    x.dynamicCall("MergeCells(int, int, int, int)", 4, 4, 4, 4); // one cell: no block
    QCOMPARE(range(4, 4), QVariantList({0, 4, 4, 4, 4}));
    // An overlapping merge dissolves the old block first; given corners in any order.
    x.dynamicCall("MergeCells(int, int, int, int)", 4, 4, 3, 3);
    // B2 was in the old block but not in the new one, so it is a cell of its own again: dissolving
    // frees the whole old block, not just the overlap at C3.
    QCOMPARE(range(2, 2), QVariantList({0, 2, 2, 2, 2}));
    // The corners were given as 4,4 and 3,3 and come back sorted, top left first.
    QCOMPARE(range(4, 3), QVariantList({1, 3, 3, 4, 4}));
    // Hidden contents are kept and reappear.
    QCOMPARE(x.dynamicCall("GetCellString(int, int, int)", 4, 4, 0).toString(), QStringLiteral("4,4"));
    x.dynamicCall("UnMergeCells(int, int, int, int)", 3, 3, 4, 4);
    QCOMPARE(range(4, 4).first().toInt(), 0);
}

// The rule for an insert at line n: a block starting at n or later moves by one, a block starting
// before n and ending at n or later grows by one, and a block ending before n stays.
void tst_CellStructure::insertedLineMovesOnlyTheBlocksItReaches_data()
{
    // The blocks of an inspection form around row 9 / column 4: a label down column 1 over rows
    // 8 and 9, an item spanning columns 2 and 3 in row 8 and in row 9, a group label down column
    // 2 over rows 12 and 13, and the heading across columns 7 to 14 in row 7.
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("at");
    QTest::addColumn<QStringList>("blocks"); // afterwards, in the sheet's order
    // At row 9 the label over rows 8 to 9 is cut and becomes 8 to 10. The item in row 9 starts
    // there, so it moves to row 10 without growing; the item in row 8 and the heading in row 7
    // stay.
    QTest::newRow("row inside the label") << QByteArray("InsertRow2(int, int, int, int)") << 9
                                          << QStringList {"1,8-1,10", "2,8-3,8", "2,10-3,10", "2,13-2,14", "7,7-14,7"};
    // Row 8 is the label's first row, so the new row goes in above the label, which moves to rows
    // 9 to 10 at its old height.
    QTest::newRow("row on the label's first row")
        << QByteArray("InsertRow2(int, int, int, int)") << 8
        << QStringList {"1,9-1,10", "2,9-3,9", "2,10-3,10", "2,13-2,14", "7,7-14,7"};
    // Row 10 comes right after the last row of the label and of the second item. Touching a block
    // from behind must not stretch it; only the group label further down moves, to rows 13 and 14.
    QTest::newRow("row under every block above")
        << QByteArray("InsertRow2(int, int, int, int)") << 10
        << QStringList {"1,8-1,9", "2,8-3,8", "2,9-3,9", "2,13-2,14", "7,7-14,7"};
    QTest::newRow("row after the last line") << QByteArray("InsertRow2(int, int, int, int)") << 21
                                             << QStringList {"1,8-1,9", "2,8-3,8", "2,9-3,9", "2,12-2,13", "7,7-14,7"};
    QTest::newRow("column inside the heading")
        << QByteArray("InsertCol2(int, int, int, int)") << 8
        << QStringList {"1,8-1,9", "2,8-3,8", "2,9-3,9", "2,12-2,13", "7,7-15,7"};
    // The items end at column 3, so an insert at 4 leaves them as they are, while the heading from
    // column 7 moves to 8 through 15.
    QTest::newRow("column between two items") << QByteArray("InsertCol2(int, int, int, int)") << 4
                                              << QStringList {"1,8-1,9", "2,8-3,8", "2,9-3,9", "2,12-2,13", "8,7-15,7"};
    // Column 3 is the items' second column, so both grow to columns 2 to 4. The group label lies
    // in column 2 alone and is not touched.
    QTest::newRow("column inside the items") << QByteArray("InsertCol2(int, int, int, int)") << 3
                                             << QStringList {"1,8-1,9", "2,8-4,8", "2,9-4,9", "2,12-2,13", "8,7-15,7"};
}

// An inserted line grows only the blocks it cuts through; the blocks after it move on unchanged
// and those before it stay: a neighbour never widens.
void tst_CellStructure::insertedLineMovesOnlyTheBlocksItReaches()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, at);
    QFETCH(QStringList, blocks);
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(20, 16);
    s.merges = {{1, 8, 1, 9}, {2, 8, 3, 8}, {2, 9, 3, 9}, {2, 12, 2, 13}, {7, 7, 14, 7}};
    std::unique_ptr<QAxWidget> w(controlFor(book));
    // Mode 2 copies the neighbour's formats, which makes this the harder case: the new line must
    // look like its neighbour without joining the neighbour's blocks.
    QCOMPARE(w->dynamicCall(signature.constData(), at, 1, 0, 2).toInt(), 1);
    const CellSheet &after = cellOf(w.get())->workbook().sheets[0];
    QStringList shown;
    for (const CellRange &m : after.merges)
        shown << QStringLiteral("%1,%2-%3,%4").arg(m.c1).arg(m.r1).arg(m.c2).arg(m.r2);
    QCOMPARE(shown, blocks);
    // Every cell of the new line outside a block it cut through is a cell of its own.
    const bool rows = signature.startsWith("InsertRow");
    // Walks the new line from end to end: along the columns of an inserted row, or down the rows
    // of an inserted column.
    for (int k = 1; k <= (rows ? after.cols : after.rows); ++k) {
        const int c = rows ? k : at, r = rows ? at : k;
        QVariantList range {c, r, 0, 0, 0, 0};
        const bool inBlock = w->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", range).toInt() == 1;
        // A block that was cut now has the new line strictly inside it: the label over rows 8 to
        // 10 passes for row 9, as 8 < 9 < 10. A block that merely starts or ends on the new line
        // does not pass, and that is how a neighbour wrongly widened would look.
        const bool cut = std::any_of(after.merges.cbegin(), after.merges.cend(),
            [&](const CellRange &m) { return rows ? m.r1 < at && m.r2 > at : m.c1 < at && m.c2 > at; });
        if (inBlock)
            QVERIFY2(cut, qPrintable(QStringLiteral("cell %1,%2 joined a block").arg(c).arg(r)));
    }
}

void tst_CellStructure::selectionWalk()
{
    std::unique_ptr<QAxWidget> w(controlFor(movingBook()));
    // The selection B3:C4 touches block B2:C3 and grows to take all of it.
    cellOf(w.get())->userSelect(2, 3, 3, 4);
    QVariantList range {0, 0, 0, 0};
    // Growing is done in whole blocks: B3:C4 takes in row 2 because of the block and keeps row 4,
    // which gives B2:C4.
    w->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    QCOMPARE(range, QVariantList({2, 2, 3, 4}));
    QVariantList cell {0, 0};
    w->dynamicCall("GetFirstSelectedCell(int&, int&)", cell);
    QStringList visited {QStringLiteral("%1,%2").arg(cell[0].toInt()).arg(cell[1].toInt())};
    // An answer of 0 means another cell was written to the list, and 1 means the walk is over. The
    // same list is passed each time, so it always holds the cell visited last.
    while (w->dynamicCall("GetNextSelectedCell(int&, int&)", cell).toInt() == 0)
        visited << QStringLiteral("%1,%2").arg(cell[0].toInt()).arg(cell[1].toInt());
    // The walk goes row by row and does not skip the cells hidden under the block: 3,2 and 2,3 and
    // 3,3 are visited like any other.
    QCOMPARE(visited, QStringList({"2,2", "3,2", "2,3", "3,3", "2,4", "3,4"}));
    // Exhausted leaves the list as it was and keeps answering 1.
    QCOMPARE(cell, QVariantList({3, 4}));
    QCOMPARE(w->dynamicCall("GetNextSelectedCell(int&, int&)", cell).toInt(), 1);
}

// The sheet has "box" at 3,2, "the only one" at 4,4 and "x" at 2,5. Each hit becomes the cursor
// for the next search, so a list of hits is a path and not a set.
void tst_CellStructure::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("hits"); // successive answers: "c,r" or "-1"

    // A part of the text is enough, so "box" answers to "x". From A1 the search meets row 2, then
    // row 5, then wraps over the end back to row 2.
    QTest::newRow("down visits every hit and wraps") << "x" << 1 << "1,1" << QStringList {"3,2", "2,5", "3,2"};
    // Going up from 3,2 nothing is left above, so the search wraps to the bottom and finds 2,5
    // first.
    QTest::newRow("up goes backwards") << "x" << 0 << "3,2" << QStringList {"2,5", "3,2"};
    // The search starts behind the cursor, so its own cell comes up only after the full round.
    // With a single hit in the sheet the answer is the same cell every time.
    QTest::newRow("the cursor cell is found last") << "only" << 1 << "4,4" << QStringList {"4,4", "4,4"};
    // A miss answers -1 and must leave the cursor where it stood, which the test compares with the
    // starting cell.
    QTest::newRow("case matters") << "X" << 1 << "1,1" << QStringList {"-1"};
    QTest::newRow("hits on other sheets are not found") << "elsewhere" << 1 << "1,1" << QStringList {"-1"};
}

void tst_CellStructure::find()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(QString, from);
    QFETCH(QStringList, hits);
    CellWorkbook book;
    book.sheets[0].resize(5, 4);
    book.sheets[0].cell(3, 2).text = QStringLiteral("box");
    book.sheets[0].cell(2, 5).text = QStringLiteral("x");
    book.sheets[0].cell(4, 4).text = QStringLiteral("the only one");
    CellSheet other;
    other.resize(2, 2);
    other.cell(1, 1).text = QStringLiteral("elsewhere");
    book.sheets.append(other);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    // from is written column first, as "c,r", in the argument order of MoveToCell.
    w->dynamicCall("MoveToCell(int, int)", from.section(QLatin1Char(','), 0, 0).toInt(),
        from.section(QLatin1Char(','), 1, 1).toInt());
    for (const QString &hit : hits) {
        const int answer = w->dynamicCall("Find(QString, int, int, int, int)", text, direction, 0, 0, 0).toInt();
        const QString at = QStringLiteral("%1,%2")
                               .arg(w->dynamicCall("GetCurrentCol()").toInt())
                               .arg(w->dynamicCall("GetCurrentRow()").toInt());
        if (hit == QLatin1String("-1")) {
            QCOMPARE(answer, -1);
            QCOMPARE(at, from);
        } else {
            QCOMPARE(answer, 1);
            QCOMPARE(at, hit);
        }
    }
}

// The values behind the results: A1 is 2, B1 is 3, A2 is 2.5 written with spaces around it, B2 is
// 1, C2 is a word and C1 is =A1*B1, which is 6. The formula under test goes into D1.
void tst_CellStructure::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");
    // 2*3 is 6 and (4-6)/4 is -0.5, so 1 + 6 + 0.5 makes 7.5.
    QTest::newRow("arithmetic and precedence") << "=1+2*3-(4-6)/4"
                                               << "7.5";
    QTest::newRow("references") << "=A1*B1"
                                << "6";
    // A2 holds only a text, " 2.5 "; the spaces are ignored and it counts as a number.
    QTest::newRow("text numbers count") << "=A2+1"
                                        << "3.5";
    QTest::newRow("sum of a range") << "=SUM(A1:B2)"
                                    << "8.5";
    // The average of 2 and 3 is 2.5, the least of A1:B2 is 1, the greatest of A1 and B1 is 3, and
    // COUNT finds five numbers in A1:C2 because it leaves out the word in C2: 2.5 + 1 - 3 + 5 =
    // 5.5.
    QTest::newRow("average min max count") << "=AVERAGE(A1:B1)+MIN(A1:B2)-MAX(A1,B1)+COUNT(A1:C2)"
                                           << "5.5";
    QTest::newRow("round") << "=ROUND(2/3, 2)"
                           << "0.67";
    QTest::newRow("unknown function") << "=VLOOKUP(1)"
                                      << "#NAME?";
    QTest::newRow("syntax error") << "=1+"
                                  << "#NAME?";
    QTest::newRow("division by zero") << "=1/(A1-2)"
                                      << "#DIV/0!";
    QTest::newRow("reference to a formula cell") << "=C1+1"
                                                 << "7";
    // "=D1" in D1 would be a cell pointing at itself. The test body swaps it for "=E3", and E3
    // holds "=D1", so the cycle runs through two cells.
    QTest::newRow("cycle") << "=D1"
                           << "#VALUE!";
    QTest::newRow("deleted reference") << "=#REF!+1"
                                       << "#REF!";
    // The sheet has three rows, so the range is cut to what exists and the sum equals that of
    // A1:B2.
    QTest::newRow("range past the sheet takes what is there") << "=SUM(A1:B9999999)"
                                                              << "8.5";
    // 5000 open brackets must end in an error value, however deep the text asks the evaluation to
    // go.
    QTest::newRow("absurd nesting stops") << QString(
        QStringLiteral("=") + QString(5000, QLatin1Char('(')) + QStringLiteral("1") + QString(5000, QLatin1Char(')')))
                                          << "#VALUE!";
}

void tst_CellStructure::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, result);
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(3, 5);
    // A1 has a stored number as well as a text, while B1, A2 and B2 have a text only, so the
    // formulas read both kinds of cell.
    s.cell(1, 1).number = 2;
    s.cell(1, 1).hasNumber = true;
    s.cell(1, 1).text = QStringLiteral("2");
    s.cell(2, 1).text = QStringLiteral("3");
    s.cell(1, 2).text = QStringLiteral(" 2.5 ");
    s.cell(2, 2).text = QStringLiteral("1");
    s.cell(3, 2).text = QStringLiteral("words");
    s.cell(3, 1).formula = QStringLiteral("=A1*B1");
    s.cell(4, 1).formula = formula;
    s.cell(5, 3).formula = QStringLiteral("=D1");
    if (formula == QLatin1String("=D1"))
        s.cell(4, 1).formula = QStringLiteral("=E3");
    std::unique_ptr<QAxWidget> w(controlFor(book));
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 4, 1, 0).toString(), result);
    QCOMPARE(w->dynamicCall("IsFormulaCell(int, int, int)", 4, 1, 0).toInt(), 1);
    // Changes recompute; SetCellString never makes a formula.
    w->dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("=5"));
    // The text "=5" written over A1 stays a text. As such it is no number and counts as 0, so C1
    // falls from 6 to 0 * 3 = 0, which also shows that dependent cells are worked out again.
    QCOMPARE(w->dynamicCall("IsFormulaCell(int, int, int)", 1, 1, 0).toInt(), 0);
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 3, 1, 0).toString(), QStringLiteral("0"));
}

void tst_CellStructure::editCommitFollowsTheCell_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("expectedAt"); // "c,r=text" where the commit landed, or "-"
    QTest::addColumn<int>("changeEvents");
    QTest::newRow("plain commit") << "none"
                                  << "2,3=typed" << 1;
    QTest::newRow("handler rewrites the text") << "rewrite"
                                               << "2,3=rewritten" << 1;
    QTest::newRow("handler refuses") << "refuse"
                                     << "-" << 0;
    // The edit began in B3, and the new row pushes that cell to B4. The typed text has to land
    // there and not at the old coordinates.
    QTest::newRow("handler inserts a row above") << "insert above"
                                                 << "2,4=typed" << 1;
    // The cell being edited is gone by the time the handler returns, so nothing is written and no
    // change is reported.
    QTest::newRow("handler deletes the edited row") << "delete row"
                                                    << "-" << 0;
    // The handler's own write is an API call and raises no event, so the one ChangeCell belongs to
    // the commit.
    QTest::newRow("handler writes the cell; the commit wins") << "write cell"
                                                              << "2,3=typed" << 1;
}

void tst_CellStructure::editCommitFollowsTheCell()
{
    QFETCH(QString, handler);
    QFETCH(QString, expectedAt);
    QFETCH(int, changeEvents);
    CellWorkbook book;
    book.sheets[0].resize(5, 3);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    QAxWidget *x = w.get();
    QString seenOld;
    int seenCol = 0;
    // text and accept are references, so the handler can replace the typed text or refuse it. It
    // runs in the middle of the commit, and whatever it does to the sheet happens before the typed
    // text is stored.
    connect(x, &QAxWidget::EditFinish, x, [&](QString &text, int &accept) {
        // Read before the handler changes anything: at this moment the cell must still show its
        // old text and the cursor must still be on it.
        seenOld = x->dynamicCall("GetCellString(int, int, int)", 2, 3, 0).toString();
        seenCol = x->dynamicCall("GetCurrentCol()").toInt();
        if (handler == QLatin1String("rewrite"))
            text = QStringLiteral("rewritten");
        else if (handler == QLatin1String("refuse"))
            accept = 0;
        else if (handler == QLatin1String("insert above"))
            x->dynamicCall("InsertRow2(int, int, int, int)", 1, 1, 0, 2);
        else if (handler == QLatin1String("delete row"))
            x->dynamicCall("DeleteRow(int, int, int)", 3, 1, 0);
        else if (handler == QLatin1String("write cell"))
            x->dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("handler"));
    });
    QStringList generic;
    // The editor's own news (EditChanged) has tests of its own (tst_cellview).
    connect(x, &QAxWidget::signal, x, [&](const QString &name, int, void *) {
        if (!name.startsWith(QLatin1String("EditChanged")))
            generic << name;
    });
    // These calls come after both connections on purpose of the check below: had an API write or a
    // cursor move raised an event, generic would not be empty.
    x->dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("old"));
    x->dynamicCall("MoveToCell(int, int)", 2, 3);
    QVERIFY(generic.isEmpty()); // API calls raise nothing
    cellOf(x)->userEdit(2, 3, QStringLiteral("typed"));
    QCOMPARE(seenOld, QStringLiteral("old"));
    QCOMPARE(seenCol, 2);
    QCOMPARE(generic.count(QStringLiteral("ChangeCell(int,int,int)")), changeEvents);
    // The handler must be asked before the change is announced, so EditFinish comes first in every
    // case, also where no ChangeCell follows.
    QCOMPARE(generic.first(), QStringLiteral("EditFinish(QString&,int&)"));
    // After a refusal or a deleted row there is no cell to read the text from, so these cases end
    // with the event count.
    if (expectedAt == QLatin1String("-"))
        return;
    const int c = expectedAt.section(QLatin1Char(','), 0, 0).toInt();
    const int r = expectedAt.section(QLatin1Char(','), 1).section(QLatin1Char('='), 0, 0).toInt();
    QCOMPARE(
        x->dynamicCall("GetCellString(int, int, int)", c, r, 0).toString(), expectedAt.section(QLatin1Char('='), 1));
}

void tst_CellStructure::undoStepsPerBatch()
{
    CellWorkbook book;
    book.sheets[0].resize(3, 3);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    // Written before undo is switched on, so it makes no step; the last undo below must come back
    // to exactly this text.
    w->dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("before undo is on"));
    QCOMPARE(cellOf(w.get())->undoDepth(), 0);
    w->dynamicCall("EnableUndo(int)", 1);
    // One event-loop turn of calls is one step.
    w->dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("a"));
    w->dynamicCall("SetCellString(int, int, int, QString)", 2, 1, 0, QStringLiteral("b"));
    QCOMPARE(cellOf(w.get())->undoDepth(), 1);
    // Running the event loop closes the step. Without it the next write would join "a" and "b" and
    // the depth would stay at 1.
    QCoreApplication::processEvents();
    w->dynamicCall("SetCellString(int, int, int, QString)", 3, 1, 0, QStringLiteral("c"));
    QCOMPARE(cellOf(w.get())->undoDepth(), 2);
    w->dynamicCall("Undo()");
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 3, 1, 0).toString(), QString());
    // The second step held two writes and goes back as a whole, so A1 skips "a" and shows the text
    // from before undo was on.
    w->dynamicCall("Undo()");
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 1, 1, 0).toString(), QStringLiteral("before undo is on"));
    w->dynamicCall("Redo()");
    // B1 is the second write of the step, so finding "b" there shows that redo brings the whole
    // step back, not just its first call.
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 2, 1, 0).toString(), QStringLiteral("b"));
    w->dynamicCall("DiscardUndo()");
    QCOMPARE(cellOf(w.get())->undoDepth(), 0);
}

void tst_CellStructure::undoRedoReplayLines_data()
{
    // Calls, ";" between event-loop turns (steps); then the presses, each followed by the
    // LinesReplayed events it raised ("sheet/kind/at/undone", kind 1 row deleted, 2 column
    // deleted, 3 row inserted, 4 column inserted, 5 sheet inserted, 6 sheet deleted).
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QStringList>("presses");
    // The last press finds no step left to take back and raises nothing, which is written as a
    // bare "undo".
    QTest::newRow("row inserted") << "insrow 3 1 0"
                                  << QStringList {"undo 0/3/3/1", "redo 0/3/3/0", "undo 0/3/3/1", "undo"};
    QTest::newRow("column deleted on sheet 1") << "delcol 2 1 1" << QStringList {"undo 1/2/2/1", "redo 1/2/2/0"};
    // Undo runs against the order of the calls, so the column returns before the row goes; redo
    // runs in the original order.
    QTest::newRow("two lines of one step: taken back last first")
        << "insrow 2 1 0, delcol 1 1 0" << QStringList {"undo 0/2/1/1 0/3/2/1", "redo 0/3/2/0 0/2/1/0"};
    // Both events name row 2: after the first delete the old row 3 has moved up to row 2 and is
    // deleted there.
    QTest::newRow("a count of two is two lines") << "delrow 2 2 0" << QStringList {"undo 0/1/2/1 0/1/2/1"};
    // The sheet has four rows, so of the three asked for only row 4 was there to take, and a
    // single line is replayed.
    QTest::newRow("a delete reaching past the end counts what it took")
        << "delrow 4 3 0" << QStringList {"undo 0/1/4/1"};
    QTest::newRow("steps come back one by one")
        << "insrow 2 1 0; text; inscol 3 1 0"
        << QStringList {"undo 0/4/3/1", "undo", "undo 0/3/2/1", "redo 0/3/2/0", "redo", "redo 0/4/3/0"};
    // Row 9 is beyond the place after the last row, so the insert does nothing. The text written
    // in the same turn still makes a step, and undoing it reports no line.
    QTest::newRow("a refused insert is no line") << "insrow 9 1 0, text" << QStringList {"undo", "redo"};
    QTest::newRow("sheet inserted before the second")
        << "inssheet 1 1" << QStringList {"undo 1/5/1/1", "redo 1/5/1/0", "undo 1/5/1/1"};
    QTest::newRow("two sheets inserted are two edits") << "inssheet 0 2" << QStringList {"undo 0/5/0/1 0/5/0/1"};
    // With sheet 0 deleted, the second sheet becomes sheet 0 and loses its row under that index.
    // Undo has to go through the row first, while that number still means the same sheet.
    QTest::newRow("sheet deleted, then a row of the sheet that moved up")
        << "delsheet 0 1; delrow 2 1 0" << QStringList {"undo 0/1/2/1", "undo 0/6/0/1", "redo 0/6/0/0"};
    // Two sheets exist and five are asked for; one delete happens, so one event comes back.
    QTest::newRow("the last sheet is never deleted") << "delsheet 0 5, text" << QStringList {"undo 0/6/0/1"};
}

void tst_CellStructure::undoRedoReplayLines()
{
    QFETCH(QString, calls);
    QFETCH(QStringList, presses);
    CellWorkbook book;
    book.sheets[0].resize(4, 4);
    book.sheets.append(book.sheets[0]);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    CellControl *cell = cellOf(w.get());
    w->dynamicCall("EnableUndo(int)", 1);
    // Semicolons split the event-loop turns and commas the calls inside a turn. A word other than
    // the six commands writes "t" and the turn's text into A1: a change that moves no line.
    for (const QString &turn : calls.split(QLatin1Char(';'))) {
        for (const QString &call : turn.split(QLatin1Char(','))) {
            const QStringList a = call.trimmed().split(QLatin1Char(' '));
            // value() answers an empty string for a word that is not there, so the bare "text"
            // gives zeros here instead of reading past the list.
            const int at = a.value(1).toInt(), count = a.value(2).toInt(), sheet = a.value(3).toInt();
            if (a[0] == QLatin1String("insrow"))
                w->dynamicCall("InsertRow2(int, int, int, int)", at, count, sheet, 2);
            else if (a[0] == QLatin1String("inscol"))
                w->dynamicCall("InsertCol2(int, int, int, int)", at, count, sheet, 2);
            else if (a[0] == QLatin1String("delrow"))
                w->dynamicCall("DeleteRow(int, int, int)", at, count, sheet);
            else if (a[0] == QLatin1String("delcol"))
                w->dynamicCall("DeleteCol(int, int, int)", at, count, sheet);
            else if (a[0] == QLatin1String("inssheet"))
                w->dynamicCall("InsertSheet(int, int)", at, count);
            else if (a[0] == QLatin1String("delsheet"))
                w->dynamicCall("DeleteSheet(int, int)", at, count);
            else
                w->dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QString(QStringLiteral("t") + turn));
        }
        // Ends the turn, and with it the undo step.
        QCoreApplication::processEvents();
    }
    QStringList events;
    // Connected after the edits, so events holds only what the presses raise. LinesReplayed is
    // kept as its numbers and other events as their bare names; a ChangesDone whose first argument
    // is not 1 is kept as a sentence that no expected press contains.
    connect(w.get(), &QAxWidget::signal, w.get(), [&](const QString &name, int, void *argv) {
        const QVariantList &args = *static_cast<QVariantList *>(argv);
        if (name.startsWith(QLatin1String("LinesReplayed")))
            events << QStringLiteral("%1/%2/%3/%4")
                          .arg(args[0].toInt())
                          .arg(args[1].toInt())
                          .arg(args[2].toInt())
                          .arg(args[3].toInt());
        else if (name.startsWith(QLatin1String("ChangesDone")) && args.value(0).toInt() != 1)
            events << QStringLiteral("ChangesDone not said to replay history");
        else
            events << name.left(name.indexOf(QLatin1Char('(')));
    });
    for (const QString &press : presses) {
        events.clear();
        const bool undo = press.startsWith(QLatin1String("undo"));
        undo ? cell->userUndo() : cell->userRedo();
        // What follows the rows and columns hears of them before the cells they moved change.
        const int firstChange = events.indexOf(QStringLiteral("ChangeCell"));
        // One ChangesDone ends the changes, after the last of them.
        const int done = events.indexOf(QStringLiteral("ChangesDone"));
        // ChangesDone may come only when cells changed, and then as the very last event; indexOf()
        // gives -1 where an event is missing.
        QVERIFY(firstChange < 0 ? done < 0 : done == events.size() - 1);
        QStringList lines = events;
        lines.removeAll(QStringLiteral("ChangeCell"));
        lines.removeAll(QStringLiteral("ChangesDone"));
        // With the two change events taken out, only the replayed lines are left. Put behind the
        // word undo or redo they must read exactly like the data row, so an unexpected event fails
        // here too.
        QCOMPARE((QStringList {press.section(QLatin1Char(' '), 0, 0)} + lines).join(QLatin1Char(' ')), press);
        // All lines must come before the first ChangeCell. With one line replayed the events are
        // line, ChangeCell, ..., ChangesDone: the first change stands at index 1, which is the
        // number of lines.
        QVERIFY(firstChange < 0 || firstChange == lines.size());
    }
}

void tst_CellStructure::undoRedoKeepTheUserOnTheirSheet_data()
{
    // Sheets A, B, C; the user on B at C20, scrolled down. The sheet commands, ";" between
    // steps ("inssheet at", "delsheet at", "sort" followed by the former indexes in their new
    // order, "goto" a sheet); then each press with the sheet the user stands on after it.
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QStringList>("presses");
    // The new sheet pushes B from index 1 to 2 and the undo brings it back to 1. The presses name
    // labels because the index of B changes while the user stays put.
    QTest::newRow("inserted before, taken back") << "inssheet 1" << QStringList {"undo B", "redo B", "undo B"};
    QTest::newRow("inserted before the first, taken back") << "inssheet 0" << QStringList {"undo B", "redo B"};
    QTest::newRow("inserted after, taken back") << "inssheet 2" << QStringList {"undo B", "redo B"};
    // The order 1 2 0 makes the sheets B, C, A, so B goes from index 1 to 0 and back.
    QTest::newRow("sorted, taken back") << "sort 1 2 0" << QStringList {"undo B", "redo B", "undo B"};
    QTest::newRow("sorted the other way, taken back") << "sort 2 0 1" << QStringList {"undo B", "redo B"};
    QTest::newRow("another sheet deleted, made again")
        << "delsheet 0" << QStringList {"undo B", "redo B", "undo B", "redo B"};
    // After the insert the sheets are new, A, B, C, so index 3 is C. The first undo brings back C
    // behind the user, the second takes away the sheet in front.
    QTest::newRow("two steps taken back in turn")
        << "inssheet 0; delsheet 3" << QStringList {"undo B", "undo B", "redo B", "redo B"};
    // Where the user's sheet is the one the replay removes, the sheet that takes its place.
    QTest::newRow("standing on the inserted sheet") << "inssheet 1; goto 1" << QStringList {"undo B"};
    // The removed sheet was the last, so no sheet takes its index and the user lands on C, the new
    // last one.
    QTest::newRow("standing on the last, inserted sheet") << "inssheet 3; goto 3" << QStringList {"undo C"};
    // Deleting B puts the user on C. Undo makes B again but the user is on C by then and stays
    // there.
    QTest::newRow("own sheet deleted, taken back and made again") << "delsheet 1" << QStringList {"undo C", "redo C"};
}

void tst_CellStructure::undoRedoKeepTheUserOnTheirSheet()
{
    QFETCH(QString, commands);
    QFETCH(QStringList, presses);
    CellWorkbook book;
    book.sheets[0].resize(60, 8);
    book.sheets.append(book.sheets[0]);
    book.sheets.append(book.sheets[0]);
    for (int s = 0; s < 3; ++s)
        book.sheets[s].label = QString(QLatin1Char('A' + s));
    std::unique_ptr<QAxWidget> w(controlFor(book));
    CellControl *cell = cellOf(w.get());
    // The scroll position and the cell's place in the window depend on a laid-out view, so the
    // widget is given a size and shown before either is used.
    w->resize(600, 400);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), 10000));
    w->dynamicCall("EnableUndo(int)", 1);
    w->dynamicCall("SetCurSheet(int)", 1);
    w->dynamicCall("MoveToCell(int, int)", 3, 20);
    auto *view = static_cast<CellView *>(cell->view());
    view->verticalBar()->setValue(15);
    // Asks where cell C20 stands. The four zeros are filled by the call and mid(2, 4) takes just
    // those, so two places can be compared as lists.
    const auto placeOfC20 = [&] {
        QVariantList rect {3, 20, 0, 0, 0, 0, true, true};
        w->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", rect);
        return rect.mid(2, 4);
    };
    QCOMPARE(w->dynamicCall("GetCurrentRow()").toInt(), 20);
    // Taken after scrolling and before the first command; later presses that end on B must give
    // the same four numbers.
    const QVariantList shown = placeOfC20();
    QVERIFY(shown.at(1).toInt() < 150); // scrolled: row 20 stands near the top

    for (const QString &step : commands.split(QLatin1Char(';'))) {
        const QStringList a = step.trimmed().split(QLatin1Char(' '));
        if (a[0] == QLatin1String("inssheet"))
            w->dynamicCall("InsertSheet(int, int)", a[1].toInt(), 1);
        else if (a[0] == QLatin1String("delsheet"))
            w->dynamicCall("DeleteSheet(int, int)", a[1].toInt(), 1);
        else if (a[0] == QLatin1String("goto"))
            w->dynamicCall("SetCurSheet(int)", a[1].toInt());
        else if (a[0] == QLatin1String("sort")) {
            // Stands in for the sort dialog: it fills in the wanted order and returns true as if
            // the user had confirmed. a[0] is the command word, so the indexes start at a[1].
            CellControl::setSortDialogRunner([&](const QStringList &, QVector<int> &order) {
                order.clear();
                for (int k = 1; k < a.size(); ++k)
                    order << a[k].toInt();
                return true;
            });
            w->dynamicCall("SortStyleSheetDlg()");
            // The runner refers to this step's word list, which ends with the loop pass, so it has
            // to be taken away before then.
            CellControl::setSortDialogRunner(nullptr);
        }
        QCoreApplication::processEvents();
    }
    for (const QString &press : presses) {
        press.startsWith(QLatin1String("undo")) ? cell->userUndo() : cell->userRedo();
        const int sheet = w->dynamicCall("GetCurSheet()").toInt();
        const QString label = w->dynamicCall("GetSheetLabel(int)", sheet).toString();
        QCOMPARE(QStringLiteral("%1 %2").arg(press.section(QLatin1Char(' '), 0, 0), label), press);
        // The tab bar is given time to follow, since QTRY keeps the event loop running until the
        // value fits or ten seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(view->tabBar()->currentIndex(), sheet, 10000);
        // The cursor and the scroll position were set on B only, so there is nothing to compare on
        // another sheet.
        if (label != QLatin1String("B"))
            continue;
        // On B the user stands where they stood, the sheet scrolled as they left it.
        QCOMPARE(w->dynamicCall("GetCurrentCol()").toInt(), 3);
        QCOMPARE(w->dynamicCall("GetCurrentRow()").toInt(), 20);
        QCOMPARE(placeOfC20(), shown);
    }
}

void tst_CellStructure::startAndSaveEdit()
{
    CellWorkbook book;
    book.sheets[0].resize(3, 3);
    book.sheets[0].cell(2, 2).formula = QStringLiteral("=1+1");
    std::unique_ptr<QAxWidget> w(controlFor(book));
    QStringList events;
    connect(w.get(), &QAxWidget::signal, w.get(), [&](const QString &name, int, void *) {
        if (!name.startsWith(QLatin1String("EditChanged")))
            events << name;
    });
    // Starts at -1 so that it also tells whether the question was asked at all; the handler only
    // notes the proposed answer, and 1 means allowed.
    int allow = -1;
    connect(w.get(), &QAxWidget::AllowInputFormula, w.get(), [&](int, int, int &a) { allow = a; });
    QCOMPARE(w->dynamicCall("SaveEdit()").toInt(), 0); // no editor: nothing happens
    QVERIFY(events.isEmpty());
    // Opening the editor by call moves the cursor to the cell but raises no event, as with other
    // API calls.
    w->dynamicCall("StartEdit(int, int)", 2, 2);
    QVERIFY(events.isEmpty());
    QCOMPARE(w->dynamicCall("GetCurrentCol()").toInt(), 2);
    // The editor opened on the formula text; committing it unchanged asks whether formulas are
    // allowed, raises EditFinish and, with nothing changed, no ChangeCell.
    w->dynamicCall("SaveEdit()");
    QCOMPARE(allow, 1);
    QCOMPARE(events, QStringList({"AllowInputFormula(int,int,int&)", "EditFinish(QString&,int&)"}));
    QCOMPARE(w->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("2"));
    // A refused formula leaves the cell and raises no EditFinish.
    events.clear();
    // The first handler stays connected. Both get the same int& and Qt calls them in the order
    // they were connected, so the 0 set here is the last word.
    connect(w.get(), &QAxWidget::AllowInputFormula, w.get(), [](int, int, int &a) { a = 0; });
    w->dynamicCall("MoveToCell(int, int)", 1, 1);
    cellOf(w.get())->userEdit(1, 1, QStringLiteral("=5*5"));
    // The question comes before EditFinish, so a refusal ends the commit there and the second
    // event never comes.
    QCOMPARE(events, QStringList({"AllowInputFormula(int,int,int&)"}));
    QCOMPARE(w->dynamicCall("IsFormulaCell(int, int, int)", 1, 1, 0).toInt(), 0);
}

void tst_CellStructure::clipboardAndClearRefuseLockedCells()
{
    CellWorkbook book;
    book.sheets[0].resize(3, 3);
    std::unique_ptr<QAxWidget> w(controlFor(book));
    QAxWidget &x = *w;
    auto text = [&x](int c, int r) { return x.dynamicCall("GetCellString(int, int, int)", c, r, 0).toString(); };
    x.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("a"));
    x.dynamicCall("SetCellString(int, int, int, QString)", 2, 1, 0, QStringLiteral("locked"));
    x.dynamicCall("SetCellInput(int, int, int, int)", 2, 1, 0, 5);
    x.dynamicCall("SetCellAlign(int, int, int, int)", 1, 1, 0, 4);
    x.dynamicCall("SetCellInput(int, int, int, int)", 3, 3, 0, 7); // 7 AND 5 == 5: locked too
    // A block that holds a locked cell is not cut at all; the API wrote the locked text, cutting
    // is editing.
    x.dynamicCall("CutRange(int, int, int, int)", 1, 1, 2, 1);
    // A1 itself is free, but the range also holds the locked B1, so the cut is refused as a whole
    // and A1 keeps its text.
    QCOMPARE(text(1, 1), QStringLiteral("a"));
    QCOMPARE(text(2, 1), QStringLiteral("locked"));
    x.dynamicCall("CutRange(int, int, int, int)", 1, 1, 1, 1);
    QCOMPARE(text(1, 1), QString());
    x.dynamicCall("Paste(int, int, int, int, int)", 3, 3, 2, 1, 1);
    QCOMPARE(text(3, 3), QString()); // a locked target takes nothing
    // The refused paste above did not use up the cut cell. Here it arrives with its text and, as
    // the next check shows, its alignment 4.
    x.dynamicCall("Paste(int, int, int, int, int)", 2, 3, 2, 1, 1);
    QCOMPARE(text(2, 3), QStringLiteral("a"));
    QCOMPARE(x.dynamicCall("GetCellAlign(int, int, int)", 2, 3, 0).toInt(), 4);
    // Read-only: the editing commands do nothing, plain API writes still work.
    x.setProperty("WorkbookReadonly", true);
    // The cursor may still move in a read-only workbook, and the Clear calls here and further down
    // act on this cell.
    x.dynamicCall("MoveToCell(int, int)", 2, 3);
    x.dynamicCall("Clear(int)", 1 | 8);
    QCOMPARE(text(2, 3), QStringLiteral("a"));
    x.dynamicCall("Paste(int, int, int, int, int)", 1, 2, 2, 1, 1);
    QCOMPARE(text(1, 2), QString());
    x.setProperty("WorkbookReadonly", false);
    // The flags are separate: 8 clears the format and leaves the text, 1 clears the text. While
    // the workbook was read-only the two together did nothing.
    x.dynamicCall("Clear(int)", 8);
    QCOMPARE(text(2, 3), QStringLiteral("a"));
    QCOMPARE(x.dynamicCall("GetCellAlign(int, int, int)", 2, 3, 0).toInt(), 0);
    x.dynamicCall("Clear(int)", 1);
    QCOMPARE(text(2, 3), QString());
}

void tst_CellStructure::paletteAndFonts()
{
    std::unique_ptr<QAxWidget> w(controlFor(CellWorkbook()));
    QAxWidget &x = *w;
    // The second argument says whether a missing entry may be added. With 0 the call only looks
    // and answers -1; with 1 it appends, so the first two colours get indexes 0 and 1.
    QCOMPARE(x.dynamicCall("FindColorIndex(int, int)", 255, 0).toInt(), -1);
    QCOMPARE(x.dynamicCall("FindColorIndex(int, int)", 255, 1).toInt(), 0);
    QCOMPARE(x.dynamicCall("FindColorIndex(int, int)", 0xFFFFFF, 1).toInt(), 1);
    // The same lookup that failed at first now finds the colour at index 0, so the entry was
    // really stored.
    QCOMPARE(x.dynamicCall("FindColorIndex(int, int)", 255, 0).toInt(), 0);
    // Font names are matched without regard to case, and this font is in a new workbook's list
    // from the start.
    QCOMPARE(x.dynamicCall("FindFontIndex(QString, int)", QStringLiteral("ARIAL"), 0).toInt(), 0);
    QCOMPARE(x.dynamicCall("FindFontIndex(QString, int)", QStringLiteral("Noto Serif"), 0).toInt(), -1);
    // The new name gets index 17, so a fresh workbook has 17 fonts, numbered 0 to 16. Changing
    // that built-in list changes this number and the two checks after it.
    QCOMPARE(x.dynamicCall("FindFontIndex(QString, int)", QStringLiteral("Noto Serif"), 1).toInt(), 17);
    QCOMPARE(x.dynamicCall("GetFontName(int)", 17).toString(), QStringLiteral("Noto Serif"));
    QCOMPARE(x.dynamicCall("GetFontName(int)", 18).toString(), QString());
}

QTEST_MAIN(tst_CellStructure)
#include "tst_cellstructure.moc"
