// The closed lot table of the workspace benchmarks: ten sheets of 40 rows × 15 columns with
// texts, formats, borders and merges, and a configuration with filling, lot-summary, number and
// date records; and the median of a benchmark's runs.
#pragma once

#include "CellDocumentBuilder.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <algorithm>

// marker, when given, stands in one more cell of the first sheet.
inline QByteArray lotDocument(const QString &marker = QString())
{
    CellDocumentBuilder b;
    for (int s = 0; s < 10; ++s) {
        b.sheet(s, 40, 15);
        CellSheet &sheet = b.workbook().sheets[s];
        for (int r = 1; r <= 40; ++r) {
            for (int c = 1; c <= 15; ++c) {
                Cell &cell = sheet.cell(c, r);
                cell.text = c == 1 ? QStringLiteral("检验项目 %1").arg(r) : QString::number(r * c * 0.25);
                cell.format.fontSize = r == 1 ? 14 : 10.5;
                cell.format.fontStyle = r == 1 ? 2 : 0;
                cell.format.align = c == 1 ? 1 : 2 | 16;
                sheet.setEdge(CellSheet::Vertical, c, r, {2, -1});
                sheet.setEdge(CellSheet::Horizontal, c, r, {2, -1});
            }
        }
        for (int r = 2; r <= 38; r += 4)
            b.merge(s, 1, r, 2, r + 1);
        b.merge(s, 1, 1, 15, 1);
    }
    Cell &subItem = b.workbook().sheets[0].cell(3, 2);
    subItem.text = QStringLiteral("钢筋安装");
    if (!marker.isEmpty())
        b.workbook().sheets[0].cell(9, 33).text = marker;
    return b.bytes();
}

inline QByteArray lotConfig()
{
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
<fillingRule><project-name y="2" x="3"/><construction-site y="4" x="3"/></fillingRule>
<number y="14" x="2" type="0"/>
<date><constructionCheckDate y="14" x="38"/><supervisionCheckDate y="14" x="39"/></date>
<jyp-summary><fxname y="3" x="2"/><fbname y="5" x="2"/></jyp-summary>
<inspectionlot><unit y="6" x="2" value="t"/><constructtion-result y="4" x="36" value="33"/><supervisor-result y="4" x="37" value="34"/></inspectionlot>
</config>
)");
}

// The median of a benchmark's runs.
inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
