// Writes a workbook as an XML spreadsheet 2003 file (the ".xls" other spreadsheet programs
// open): texts, numbers, merges, widths, heights, fonts, alignment, borders and fills.
// Pictures are left out.
#pragma once

#include <QString>

class CellWorkbook;

class CellExcelExport
{
public:
    // Replaces any existing file; false when it cannot be written.
    static bool write(const CellWorkbook &book, const QString &path);
};
