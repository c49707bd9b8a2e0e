// Writes a workbook as an Excel 97-2003 file (".xls": BIFF8 records in a compound document):
// every sheet under its label, texts as texts, numbers with their shown decimals, merges,
// widths, heights, hidden lines, fonts, alignment, borders, fills, pictures (as PNG) and the
// page setup.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class CellWorkbook;

class CellExcelExport
{
public:
    // The file's bytes. fits, by sheet: the pages wide and tall a reader's print is fitted to
    // (as the program's print fits the sheet); a sheet without one is fitted to the pages of the
    // workbook's own pagination. fills false leaves the cells' fills out, as a print without
    // colours shows them. paper: a copy of book fitted as the print fits it, whose cells say
    // which values paper prints as "###" (without one, each sheet is fitted here when it holds a
    // value that asks).
    static QByteArray bytes(const CellWorkbook &book, const QVector<QSize> &fits = {}, bool fills = true,
        const CellWorkbook *paper = nullptr);
    // Replaces any existing file as a whole; false when it cannot be written.
    static bool write(const CellWorkbook &book, const QString &path, const QVector<QSize> &fits = {}, bool fills = true,
        const CellWorkbook *paper = nullptr);
    // A sheet name the format accepts: no []:*?/\, no apostrophe at either end, 1 to 31
    // characters, unique without regard to case among `taken` (which it joins).
    static QString sheetName(const QString &label, QStringList &taken, int index);
};
