// One sheet of an exported workbook as the records of an Excel 97-2003 worksheet: column
// widths, row heights, hidden lines, cells, pictures, merged blocks, the window and the page setup.
// The format holds at most 65536 rows and 256 columns; lines beyond them are left out.
#pragma once

#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class CellBiffDrawing;
class CellBiffStream;
class CellBiffStyles;
class CellSheet;
class CellWorkbook;

// The texts of every sheet, shared through the workbook's string table.
struct CellBiffStrings
{
    QStringList unique;
    QHash<QString, int> index;
    quint32 references = 0;
    int add(const QString &text);
};

namespace CellBiffSheet {

constexpr int MaxRows = 65536;
constexpr int MaxCols = 256;

// fit: the pages wide and tall the sheet's print is fitted to; not valid: the stored scale.
// paper: book fitted as the print fits it (may be null: then fitted here if a value asks).
void write(const CellWorkbook &book, int sheet, const QSize &fit, CellBiffStyles &styles, CellBiffStrings &strings,
    const CellBiffDrawing &drawing, CellBiffStream &out, const CellWorkbook *paper = nullptr);

// The cells of sheet s whose text the workbook cuts to the format's limit for a cell
// (CellBiffStream::MaxCellText characters, a line break counted as one), (column, row) from 1.
QVector<QPoint> cutTexts(const CellSheet &s);

// A header or footer part in the format's codes: page, pages, date, time and sheet name keep
// their meaning, any other "&" stays a plain character.
QString headerCodes(const QString &text);

} // namespace CellBiffSheet
