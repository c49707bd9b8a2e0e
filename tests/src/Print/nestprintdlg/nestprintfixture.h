// A table file of two sheets for the nest-print window. Sheet 1 ("记录", 4 x 4): a merged title
// over the first row, a merged pair (2, 3)-(3, 3), form borders round every cell and a text in
// every other cell, the last row and column included. Sheet 2 ("说明", 3 x 3): a merged pair and
// one print-hidden cell.
#pragma once

#include "CellDocument.h"
#include "CellDocumentBuilder.h"
#include "YDKTableFile.h"

namespace nestprintfixture {

inline CellWorkbook workbook()
{
    CellDocumentBuilder b;
    b.sheet(0, 4, 4, QStringLiteral("记录")).sheet(1, 3, 3, QStringLiteral("说明"));
    b.text(1, 1, 0, QStringLiteral("标题")).merge(0, 1, 1, 4, 1);
    b.text(2, 3, 0, QStringLiteral("merged23")).merge(0, 2, 3, 3, 3);
    for (int r = 2; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            if (r != 3 || c == 1 || c == 4)
                b.text(c, r, 0, QStringLiteral("c%1r%2").arg(c).arg(r));
        }
    }
    CellSheet &s = b.workbook().sheets[0];
    for (int c = 1; c <= 5; ++c) {
        for (int r = 1; r <= 5; ++r) {
            s.setEdge(CellSheet::Vertical, c, std::min(r, 4), {2, -1});
            s.setEdge(CellSheet::Horizontal, std::min(c, 4), r, {2, -1});
        }
    }
    for (int c = 1; c <= 4; ++c)
        s.colWidths[c] = 300;
    b.text(1, 1, 1, QStringLiteral("s2merged")).merge(1, 1, 1, 2, 1);
    b.text(2, 2, 1, QStringLiteral("s2hidden")).text(3, 3, 1, QStringLiteral("s2shown"));
    b.workbook().sheets[1].cell(2, 2).printHide = true;
    return b.workbook();
}

inline bool write(const QString &path)
{
    return writeTableFile(CellDocument::save(workbook()), QByteArray(), path);
}

} // namespace nestprintfixture
