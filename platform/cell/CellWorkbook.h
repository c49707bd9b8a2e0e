// The spreadsheet's document: a workbook of sheets with their cells, formats, borders, merges,
// pictures and print settings. Plain values, so a copy is a snapshot (undo, clipboard, tests).
// Sizes are integer tenths of a millimetre; rows and columns count from 1 (0 is the heading).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// A cell's format: what inserting a row or column copies from its neighbour.
struct CellFormat
{
    int font = -1; // index into the font table; -1 = the document default font
    double fontSize = 0; // points; <= 0 = the document default size
    int fontStyle = 0; // bits 2 bold, 4 italic, 8 underline; others kept verbatim
    int align = 0; // horizontal bits 1/2/4, vertical bits 8/16/32; 0 = general
    int textStyle = 0; // 2 wrapped, 1 or 0 single line
    int numType = 0;
    int backColor = -1; // palette index; -1 = no fill
    // The low bits are the input mode ((input & 5) == 5 locks the cell for the user); the bits
    // above them are the host program's marks of the cell's place, which no change of the mode,
    // no new row or column copying a neighbour and no paste carries elsewhere or takes away.
    int input = 0;
    static constexpr int InputModeBits = 7;
    void setInputMode(int mode) { input = (input & ~InputModeBits) | (mode & InputModeBits); }

    bool operator==(const CellFormat &o) const;
    bool operator!=(const CellFormat &o) const { return !(*this == o); }
};

uint qHash(const CellFormat &f, uint seed = 0);

struct Cell
{
    // Containers value-initialise their cells, which would zero each whole cell before the
    // members take their own initial values; a constructor of its own skips the zeroing.
    Cell() noexcept { }

    // Flags side by side, without padding between them: a table's tens of thousands of cells
    // are allocated, loaded, scanned and freed at every open.
    CellFormat format;
    QString text; // verbatim; for formula cells the result text
    QString formula; // "=…" for a formula cell, else empty
    QString dropList;
    double number = 0;
    int type = 0; // 4 = check cell
    int dropStyle = 0;
    int picture = -1;
    int pictureFit = 0;
    int pictureHAlign = 0;
    int pictureVAlign = 0;
    bool hasNumber = false;
    bool hasDropList = false;
    bool contentHidden = false;
    bool printHide = false;

    bool operator==(const Cell &o) const;
    bool operator!=(const Cell &o) const { return !(*this == o); }
    void clearContent();
};

// One edge line. Style 0 (and 1) = no line; colour -1 = automatic black.
struct CellBorder
{
    int style = 0;
    int color = -1;
    bool operator==(const CellBorder &o) const { return style == o.style && color == o.color; }
};

struct CellRange
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    bool contains(int c, int r) const { return c >= c1 && c <= c2 && r >= r1 && r <= r2; }
    bool intersects(const CellRange &o) const { return c1 <= o.c2 && o.c1 <= c2 && r1 <= o.r2 && o.r1 <= r2; }
    bool operator==(const CellRange &o) const { return c1 == o.c1 && r1 == o.r1 && c2 == o.c2 && r2 == o.r2; }
};

// A picture floating over the sheet. It is anchored to a cell so it moves with row and column
// inserts; its position is the anchor's top-left plus (dx, dy), in pixels.
struct CellFloatImage
{
    QString name;
    int picture = -1;
    int anchorCol = 1, anchorRow = 1;
    int dx = 0, dy = 0;
    int width = 0, height = 0;
    QMap<int, bool> attributes; // 4 = the user may move and resize it (default true)

    bool operator==(const CellFloatImage &o) const;
};

struct CellPicture
{
    QByteArray bytes;
    QByteArray format; // "png", "gif", "bmp", … as read
    bool operator==(const CellPicture &o) const { return bytes == o.bytes && format == o.format; }
};

struct CellPrintSettings
{
    int margins[4] = {230, 250, 230, 250}; // left, top, right, bottom
    int orient = 0;
    double scale = 1.0;
    int area[4] = {0, 0, 0, 0};
    int labelCols = 0; // repeat the column heading row
    int labelRows = 0; // repeat the row heading column
    QString header[3];
    QString footer[3];
    int hCenter = 0, vCenter = 0;
    int pageBreak = 0, adjustPageLen = 0, mergeAttr = 0;
    int para[4] = {1, 1, 0, 0};
    int para1[2] = {0, 0};
    QString printer;

    bool operator==(const CellPrintSettings &o) const;
};

class CellSheet
{
public:
    // A vertical edge (c, r) is the left edge of cell (c, r), c = 1..cols + 1; a horizontal one
    // its top, r = 1..rows + 1. Keys order them as the document stores them.
    enum EdgeKind { Vertical = 0, Horizontal = 1 };
    static quint64 edgeKey(EdgeKind kind, int c, int r)
    {
        return (quint64(kind) << 62) | (quint64(quint32(r)) << 31) | quint64(quint32(c));
    }
    static EdgeKind edgeKind(quint64 key) { return EdgeKind(key >> 62); }
    static int edgeCol(quint64 key) { return int(key & 0x7fffffff); }
    static int edgeRow(quint64 key) { return int((key >> 31) & 0x7fffffff); }

    static constexpr int DefaultRowHeight = 53; // 20 px
    static constexpr int DefaultColWidth = 191; // 72 px

    QString label;
    int rows = 0, cols = 0;
    // Index 0 unused (headings have their own size); 1..rows / 1..cols.
    QVector<int> rowHeights {0};
    QVector<int> colWidths {0};
    QVector<bool> rowHidden {false};
    QVector<bool> colHidden {false};
    // Row r's cells at r - 1. A row the sheet leaves blank holds none and reads as blank cells
    // (one shared default); a row written to holds all cols of them, so a reference to a cell
    // stays valid until the sheet's structure changes.
    QVector<QVector<Cell>> cellRows;
    QVector<CellBorder> vEdges; // rows lines of cols + 1
    QVector<CellBorder> hEdges; // rows + 1 lines of cols
    QVector<CellRange> merges;
    QVector<CellFloatImage> floats; // creation order
    bool showGrid = true;
    int selectMode = 1;

    bool operator==(const CellSheet &o) const;

    void resize(int rowCount, int colCount);
    bool isCell(int c, int r) const { return c >= 1 && c <= cols && r >= 1 && r <= rows; }
    static const Cell &blankCell();
    // Writable: a blank row gets its cells first.
    Cell &cell(int c, int r)
    {
        QVector<Cell> &row = cellRows[r - 1];
        if (row.isEmpty())
            row.resize(cols);
        return row[c - 1];
    }
    const Cell &cell(int c, int r) const
    {
        const QVector<Cell> &row = cellRows.at(r - 1);
        return row.isEmpty() ? blankCell() : row.at(c - 1);
    }
    // Row r's cols cells, or null where the row is blank.
    const Cell *rowCells(int r) const
    {
        const QVector<Cell> &row = cellRows.at(r - 1);
        return row.isEmpty() ? nullptr : row.constData();
    }
    // Whether any cell of the sheet passes the test; blank rows are asked once.
    template<typename Test> bool anyCell(Test test) const
    {
        bool blankTested = false, blankPasses = false;
        for (const QVector<Cell> &row : cellRows) {
            if (row.isEmpty()) {
                if (!blankTested) {
                    blankTested = true;
                    blankPasses = cols > 0 && test(blankCell());
                }
                if (blankPasses)
                    return true;
                continue;
            }
            for (const Cell &cell : row) {
                if (test(cell))
                    return true;
            }
        }
        return false;
    }

    // The merged block containing the cell, or -1.
    int mergeAt(int c, int r) const;
    void unmerge(const CellRange &range); // dissolves every block meeting the range

    CellBorder edge(EdgeKind kind, int c, int r) const;
    void setEdge(EdgeKind kind, int c, int r, const CellBorder &b);

    // Structure edits; copyFormat = the new lines take formats and sizes of their neighbour.
    void insertRows(int at, int count, bool copyFormat);
    void deleteRows(int at, int count);
    void insertCols(int at, int count, bool copyFormat);
    void deleteCols(int at, int count);

    // Formulas follow rows or columns inserted (count > 0) or deleted (count < 0) at `at`.
    void shiftFormulas(bool rowsMoved, int at, int count);

    // Pixel offsets of the top-left of a cell from the top-left of cell (1, 1), 96 DPI.
    int colLeftPx(int c) const;
    int rowTopPx(int r) const;
    // The cell at a pixel offset (clamped into the sheet, at least (1, 1)), and the rest.
    void cellAtPx(int x, int y, int *c, int *r, int *dx, int *dy) const;
};

class CellWorkbook
{
public:
    static constexpr int DefaultFont = 16;
    static QStringList defaultFonts();

    CellWorkbook(); // one empty sheet, defaults
    bool operator==(const CellWorkbook &o) const;
    bool operator!=(const CellWorkbook &o) const { return !(*this == o); }

    QVector<CellSheet> sheets;
    int defaultFontSize = 12;
    int defaultFont = DefaultFont;
    QStringList fonts;
    QVector<quint32> palette;
    QVector<CellPicture> pictures;
    bool readOnly = false;
    bool protectFormula = false;
    CellPrintSettings print;

    // A label of the form "Sheet<n>" no sheet carries yet.
    QString uniqueSheetLabel() const;
};

// Size conversion at a fixed 96 DPI: tenths of a millimetre <-> pixels.
inline int tenthsToPx(int t)
{
    return int(t * 96.0 / 254.0 + (t >= 0 ? 0.5 : -0.5));
}
inline int pxToTenths(int p)
{
    return int(p * 254.0 / 96.0 + (p >= 0 ? 0.5 : -0.5));
}
