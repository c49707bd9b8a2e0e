// Paints one printed page of a sheet with QPainter on any paint device (printer, PDF, image):
// the paper fills the device. Page settings decide what reaches paper: lines 0 prints no cell
// border, single colour prints black text and lines without fills, print-hidden cells print
// nothing, and the view's grid, selection and page breaks never print.
#pragma once

#include "CellPaginator.h"
#include "CellPainter.h"

#include <QDateTime>
#include <QHash>
#include <QImage>

class QPainter;

class CellPageRenderer
{
public:
    // Both must outlive the renderer.
    CellPageRenderer(const CellWorkbook &book, const CellPaginator &pages);

    // page counts from 0 within the sheet; now fills "&D" and "&T".
    void paint(QPainter &p, int page, const QDateTime &now);
    // Texts too large for their cells print smaller (the default) or are cut at the cell's edge.
    void setFitTexts(bool fit) { m_painter.setFitTexts(fit); }
    // Tests only: the least size fitted texts shrink to, in points (6 unless set).
    void setTextFloor(double points) { m_painter.setTextFloor(points); }
    // Tests only: the lines each text printed is drawn in, by CellPainter::cellKey.
    void setDrawnLines(QHash<quint64, QStringList> *lines) { m_painter.setDrawnLines(lines); }
    // What "&N" prints: the table's name; without one, the sheet's label.
    void setTableName(const QString &name) { m_tableName = name; }

    // The cells of the sheet whose text will not print whole (cut at the cell's edge even at the
    // least printed size), row by row, each once; a device of resolution dpi prints them.
    struct CutCell
    {
        int col = 0, row = 0;
        QString text;
        bool hashed = false; // a value printed as "###"
    };
    QVector<CutCell> cutCells(int dpi);

    // A header or footer part with its codes replaced: "&P" page (from 1), "&S" pages of the
    // sheet, "&D" yyyy-MM-dd, "&T" HH:mm, "&N" the table's name (label), "&&" "&".
    static QString expand(const QString &text, int page, int pages, const QString &label, const QDateTime &now);

private:
    void paintHeadings(QPainter &p, int page);
    void paintMargins(QPainter &p, int page, const QDateTime &now);
    double colX(int page, int c) const;
    double rowY(int page, int r) const;

    const CellWorkbook &m_book;
    const CellPaginator &m_pages;
    bool m_lines = true, m_mono = false;
    QString m_tableName;
    QPointF m_origin; // top-left of the page's first cell
    CellPainter m_painter;
};
