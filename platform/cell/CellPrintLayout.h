// The one layout of a sheet on paper. Its steps fit a sheet to the printable area of its paper
// (columns widened for their texts, fonts shrunk on a sheet much wider than its page, columns
// and rows scaled to the page, what rounding leaves spread again, row height moved to the rows
// too low for their text); the print engine runs them on the control that prints, and layOut
// runs them on a copy of a sheet to say what paper prints: each row's printed height and each
// text's size and lines. Print, preview, the exports and the screen all take their rows and
// lines from here. Rows are first grown to what their texts ask, as opening a table grows them,
// so a sheet prints the same whatever its tab did before.
// Sizes in tenths of a millimetre (unit 0) or screen pixels (unit 1), as the control's size calls
// take them.
#pragma once

#include "CellPainter.h"

#include <QHash>
#include <QSize>
#include <QVector>

class AxControl;
class CellControl;
class CellWorkbook;

class CellPrintLayout
{
public:
    // Each size or font change goes to the control fitted and then, with the same values, to the
    // mirror (when it is another control): the engine fits a page control and its printing one
    // alike.
    void setMirror(AxControl *mirror) { m_mirror = mirror; }

    // Every step below on one sheet, in order, up to row rows: what a print does to it. Images
    // move with their cells only where moveImages is set.
    void fitSheet(AxControl *control, int sheet, int rows, bool moveImages);
    // Each row holding a text and no picture grown to the height its texts ask, as opening a table
    // grows it: a paste grows no row and the cursor only the rows it passes, so without this
    // step what a print gives a row would depend on what was done before in the session.
    void growRowsToTexts(AxControl *control, int sheet);
    // Columns widened for their texts, each measured on one line. The sheet grows no wider than
    // lets every value that stands whole at the least printed size still stand so. A text or a
    // value too long for one line of the page at that size widens nothing: no cell takes the page
    // from the others.
    void widenColumnsForText(AxControl *control, int sheet);
    // Every font of a sheet much wider than its page shrunk with it, by a little less than its
    // columns will be; a text that then overflows its cell shrinks there.
    void shrinkFontsToWidth(AxControl *control, int sheet);
    // What that step multiplies the sheet's fonts by as its columns are now (1: it keeps them).
    static double fontStep(AxControl *control, int sheet);
    // flags: FitColumns and/or FitRows; rows run from rowBeforeFirst + 1 to lastRow. Answers the
    // fitted width and height in pixels.
    enum FitFlag { FitRows = 1, FitColumns = 8 };
    QSize fitSheetToPage(AxControl *control, int sheet, int rowBeforeFirst, int lastRow, int flags, bool moveImages);
    // Both return the new total in pixels and leave what rounding freed as the column or row slack.
    int fitColumnsToPage(AxControl *control, int sheet);
    int fitRowsToPage(AxControl *control, int sheet, int rowBeforeFirst, int lastRow);
    void spreadColumnSlack(AxControl *control, int sheet);
    // Moves height from rows with room to spare to rows too low for their text. A text too long
    // for its page gives up the height over what the page leaves it, so every other row keeps the
    // height its own text needs; the long text shrinks into its cell and is cut at its edge.
    // A row grows only for a text that then prints whole: one paper still cuts keeps its row at
    // the height it has without it, and every other row where it is without it.
    void balanceRowHeights(AxControl *control, int sheet);
    // The balancing sets heights in pixels, whose rounding can leave the sheet a little longer
    // than its page, so a last row would print alone on a second page: a sheet longer or wider
    // than the printable area is shrunk to it once more.
    void keepSheetOnPage(AxControl *control, int sheet, int lastRow);
    static bool isRowBlank(AxControl *control, int row, int sheet);
    struct MergeRange
    {
        int col = 0, row = 0, firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
    };
    // The merged range holding the cell on the control's current sheet (the cell alone if none).
    static MergeRange getMergeRange(AxControl *control, int col, int row);
    static int printableWidth(AxControl *control);
    static int printableHeight(AxControl *control);

    int columnSlack() const { return m_columnSlack; }
    int rowSlack() const { return m_rowSlack; }
    void setSlacks(int column, int row)
    {
        m_columnSlack = column;
        m_rowSlack = row;
    }

    // What paper prints of a sheet of book, fitted as a print fits it, expressed at the sheet's own
    // scale (the printed page shrunk or grown so that its columns take the sheet's own width):
    // each row's height and each text's verdict, size and lines. Empty for a sheet not in book.
    static CellPaperLayout layOut(const CellWorkbook &book, int sheet);
    // A copy of book whose sheet is fitted as a print fits it: paper's columns, rows and fonts.
    static CellWorkbook fittedCopy(const CellWorkbook &book, int sheet);
    // Only the rows of layOut, from a copy of book whose sheet was fitted already (as a print
    // fits it): each row's printed height at the sheet's own scale, in tenths of a millimetre.
    // Empty when fitted is no fitted copy of that sheet.
    static QVector<int> printedRowHeights(const CellWorkbook &book, const CellWorkbook &fitted, int sheet);

private:
    // fittedCopy; ownScale, when given, receives what paper would multiply the sheet's font
    // sizes by at the sheet's own scale had no column been widened for a text: the font step of
    // the sheet as the book has it, and its width over the printable width.
    static CellWorkbook fitCopy(const CellWorkbook &book, int sheet, double *ownScale);
    void onBoth(AxControl *control, const char *signature, const QVariant &a, const QVariant &b, const QVariant &c,
        const QVariant &d);
    int fitLinesToPage(AxControl *control, int sheet, bool rows, int first, int last, int printable, int &slack);
    // What the height balancing reads of a row once: whether it holds a picture (and takes no
    // part) or no text, and the height its texts ask (-1: not read yet).
    struct RowFacts
    {
        bool read = false, picture = false, blank = false;
        int need = -1;
    };
    // One balancing of the row heights, the cells in cut (columns by row) asking one line at most;
    // answers the rows it grew short of what their texts ask.
    QVector<int> balanceOnce(
        AxControl *control, int sheet, const QHash<int, QVector<int>> &cut, QVector<RowFacts> &facts);
    // Adds to cut the texts of rows that paper does not print whole in the height they have;
    // false when there were none.
    static bool findCutTexts(
        const CellControl &control, int sheet, const QVector<int> &rows, QHash<int, QVector<int>> &cut);
    void distribute(AxControl *control, int sheet, bool rows, int unit, int first, int last, double amount);

    AxControl *m_mirror = nullptr;
    int m_columnSlack = 0;
    int m_rowSlack = 0;
    bool m_capped = false; // the last balancing capped rows over the page
};
