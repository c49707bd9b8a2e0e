// Builds spreadsheet documents for fixtures and templates: sheets of given sizes, texts, numbers,
// check cells, formulas, drop lists, pictures and floating images, merges; anything else through
// workbook(). bytes() gives what ReadFromBuffer reads.
#pragma once

#include "CellWorkbook.h"

class CellDocumentBuilder
{
public:
    CellDocumentBuilder(); // one empty sheet, as a new control has

    // Sheet `index` (created, with default labels, up to it) resized to rows x cols; a non-empty
    // label replaces its label. Resizing clears the sheet.
    CellDocumentBuilder &sheet(int index, int rows, int cols, const QString &label = QString());
    CellDocumentBuilder &text(int col, int row, int sheet, const QString &text);
    CellDocumentBuilder &number(int col, int row, int sheet, double value);
    CellDocumentBuilder &formula(int col, int row, int sheet, const QString &formula);
    // A check cell (type 4) holding 0 or 1.
    CellDocumentBuilder &checkCell(int col, int row, int sheet, int value);
    CellDocumentBuilder &input(int col, int row, int sheet, int mode);
    CellDocumentBuilder &dropList(int col, int row, int sheet, const QString &items, int style = 6);
    CellDocumentBuilder &merge(int sheet, int c1, int r1, int c2, int r2);
    // Appends a picture (encoded image bytes and their format) and answers its index.
    int picture(const QByteArray &bytes, const QByteArray &format);
    CellDocumentBuilder &cellPicture(
        int col, int row, int sheet, int picture, int fit = 0, int hAlign = 0, int vAlign = 0);
    // A floating image at pixel offset (dx, dy) inside its anchor cell.
    CellDocumentBuilder &floatImage(
        int sheet, const QString &name, int picture, int col, int row, int width, int height, int dx = 0, int dy = 0);

    CellWorkbook &workbook() { return m_book; }
    QByteArray bytes() const;

    // The first place where two workbooks differ ("sheet 1 cell (2, 3) text"), or "" when equal;
    // for readable round-trip failures.
    static QString firstDifference(const CellWorkbook &a, const CellWorkbook &b);

private:
    Cell &cell(int col, int row, int sheet);
    CellWorkbook m_book;
};
