// A lot's sheet whose edits run the lot's edit chain: a unit cell ("10处"), a construction
// company ("旧") and a sampling row (minimum, actual, record, result with their drop-downs), and
// the configuration that names them. The undo and redo tests replay edits over it.
#pragma once

#include "CellWorkbook.h"
#include "YDKConclusionOptions.h"

#include <QString>

#include <utility>

namespace lotwithsampling {

inline CellWorkbook book()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(8, 8);
    s.cell(2, 1).text = QStringLiteral("10处");
    s.cell(2, 2).text = QStringLiteral("旧");
    s.cell(2, 3).text = QStringLiteral("10");
    s.cell(3, 3).text = QStringLiteral("10");
    s.cell(4, 3).text = QStringLiteral("抽查 10处，合格 10处");
    s.cell(5, 3).text = QStringLiteral("100%");
    for (const auto &[column, type] : {std::pair {4, 1}, std::pair {5, 32}}) {
        Cell &options = s.cell(column, 3);
        options.dropList = conclusionOptions(type);
        options.hasDropList = true;
        options.dropStyle = 6;
    }
    return book;
}

// The elements inside the configuration's root.
inline QString configElements()
{
    return QStringLiteral(
        "<fillingRule><construction-company y=\"2\" x=\"2\" value=\"旧\" userChanged=\"1\"/></fillingRule>"
        "<inspectionlot><unit y=\"2\" x=\"1\" value=\"处\"/><sampling>"
        "<minimum y=\"2\" x=\"3\" value=\"1\" min=\"0\" limit=\"0\" type=\"4\"/>"
        "<actual y=\"3\" x=\"3\"/><record y=\"4\" x=\"3\" value=\"1\"/>"
        "<result y=\"5\" x=\"3\" sheet=\"0\" value=\"32\" type=\"1\"/></sampling></inspectionlot>");
}

} // namespace lotwithsampling
