// A long ruled form for the table-area benchmarks: one sheet whose every cell is ruled round, a
// label at the head of each row and a fixed text in every seventh cell, the other cells blanks
// for the user, and a configuration naming a few header cells to fill.
#pragma once

#include "CellDocumentBuilder.h"
#include "TemplateForm.h"

#include <QByteArray>
#include <QString>

struct RuledSheet
{
    QByteArray document;
    QByteArray config;
};

inline RuledSheet buildRuledSheet(int rows, int cols)
{
    CellDocumentBuilder b;
    b.sheet(0, rows, cols, QStringLiteral("Sheet1"));
    CellSheet &sheet = b.workbook().sheets[0];
    const CellBorder thin {2, -1};
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            if (c == 1)
                sheet.cell(c, r).text = QStringLiteral("检查项目%1").arg(r);
            else if ((r * cols + c) % 7 == 0)
                sheet.cell(c, r).text = QStringLiteral("合格");
            sheet.setEdge(CellSheet::Horizontal, c, r, thin);
            sheet.setEdge(CellSheet::Vertical, c, r, thin);
        }
        sheet.setEdge(CellSheet::Vertical, cols + 1, r, thin);
    }
    for (int c = 1; c <= cols; ++c)
        sheet.setEdge(CellSheet::Horizontal, c, rows + 1, thin);
    templateform::ConfigXml x;
    x.open(QStringLiteral("fillingRule"));
    for (int c = 2; c <= 4; ++c)
        x.cell(QStringLiteral("quality-inspector"), c, 1, 0);
    x.close(QStringLiteral("fillingRule"));
    return {b.bytes(), x.bytes()};
}
