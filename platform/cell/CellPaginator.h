// The printed pages of one sheet under the workbook's print settings. Printing, the page count,
// the PDF export and the view's page-break lines all ask this one class, so they always agree.
// Sizes are tenths of a millimetre on paper: a sheet's own sizes times the print scale.
#pragma once

#include <QRectF>
#include <QVector>

class CellSheet;
class CellWorkbook;

class CellPaginator
{
public:
    // An index outside the workbook gives a paginator without pages.
    CellPaginator(const CellWorkbook &book, int sheet);

    // A run of visible rows or columns printed on one page; first and last are sheet indices.
    struct Band
    {
        int first = 0, last = 0;
        double size = 0;
    };

    const CellSheet *sheet() const { return m_sheet; }
    int pageCount() const { return int(m_colBands.size() * m_rowBands.size()); }
    // Pages run down, then across.
    const Band &colBand(int page) const { return m_colBands[page / m_rowBands.size()]; }
    const Band &rowBand(int page) const { return m_rowBands[page % m_rowBands.size()]; }
    const QVector<Band> &colBands() const { return m_colBands; }
    const QVector<Band> &rowBands() const { return m_rowBands; }

    // A4, swapped for landscape, and the paper inside the margins.
    QSizeF paper() const { return m_paper; }
    QRectF printable() const { return m_printable; }
    double scale() const { return m_scale; }
    // The repeated heading column (row numbers) and heading row (letters); 0 when not repeated.
    double headingWidth() const { return m_headingWidth; }
    double headingHeight() const { return m_headingHeight; }
    // Printed distance from the left edge of column 1 to the left edge of column c (top edge of
    // row r); hidden lines take no space. c and r run to cols + 1 and rows + 1.
    double colOffset(int c) const { return m_colOffsets.value(c); }
    double rowOffset(int r) const { return m_rowOffsets.value(r); }

private:
    const CellSheet *m_sheet = nullptr;
    QSizeF m_paper;
    QRectF m_printable;
    double m_scale = 1;
    double m_headingWidth = 0, m_headingHeight = 0;
    QVector<double> m_colOffsets, m_rowOffsets;
    QVector<Band> m_colBands, m_rowBands;
};
