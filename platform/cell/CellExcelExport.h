// Writes a workbook as an Excel 97-2003 file (".xls": BIFF8 records in a compound document):
// every sheet under its label, texts as texts, numbers with their shown decimals, merges,
// widths, heights, hidden lines, fonts, alignment, borders, fills, pictures (as PNG) and the
// page setup.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CellWorkbook;

class CellExcelExport
{
public:
    // The file's bytes.
    static QByteArray bytes(const CellWorkbook &book);
    // Replaces any existing file as a whole; false when it cannot be written.
    static bool write(const CellWorkbook &book, const QString &path);
    // A sheet name the format accepts: no []:*?/\, no apostrophe at either end, 1 to 31
    // characters, unique without regard to case among `taken` (which it joins).
    static QString sheetName(const QString &label, QStringList &taken, int index);
};
