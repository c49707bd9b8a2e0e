// The spreadsheet's own document bytes: a magic tag, a format version and a zlib-compressed
// body with every workbook value and the pictures it uses. The same workbook always gives the
// same bytes; anything that is not a complete document of a known version is refused whole.
#pragma once

#include <QByteArray>

class CellWorkbook;

class CellDocument
{
public:
    static constexpr quint16 Version = 1;
    // The largest body (before compression) a document holds; it fits the table file's image.
    static constexpr quint32 MaxBody = 64u * 1024 * 1024;

    // Pictures no cell or floating image uses are left out and the rest renumbered in the
    // bytes only; the workbook itself is not changed. Empty for a workbook whose body would
    // pass MaxBody: such bytes could never be loaded again.
    static QByteArray save(const CellWorkbook &book);
    // False for empty, foreign, damaged, truncated or newer bytes, and for a body that claims
    // more than MaxBody; *book is then untouched. Inflating never passes the claimed size.
    static bool load(const QByteArray &bytes, CellWorkbook *book);
};
