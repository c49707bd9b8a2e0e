// The drop-down option lists and background colours of conclusion cells, by the conclusion
// type number a table's filling configuration gives the cell.
#pragma once

#include <QString>

// The options in display order, each followed by "\n"; empty for an unknown type.
QString conclusionOptions(int type);
// The cell's background colour as the spreadsheet control's integer colour value.
int conclusionCellColor(int type);
