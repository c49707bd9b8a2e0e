// The control's clipboard: the cells of the last copy, which a paste takes while the system
// clipboard still holds that copy, and the tab-separated text that other programs exchange.
#pragma once

#include "CellWorkbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QMimeData;

namespace CellClipboard {

// A copied block: rows × cols cells, row by row, with the pictures their picture indexes name
// (another workbook gets them added to its own list).
struct Block
{
    int rows = 0, cols = 0;
    QVector<Cell> cells;
    QVector<CellPicture> pictures;
    // Cells of the block that came from text carry only their text.
    bool rich = false;
};

// Rows ended by "\r\n", cells parted by tabs; a cell holding a tab, a line break or a quote is
// quoted, its quotes doubled, as spreadsheets write it.
QString textOf(const QVector<QStringList> &rows);
// The inverse: rows at "\r\n", "\n" or "\r", cells at tabs, a quoted cell kept whole; a
// trailing line break ends the last row and makes none.
QVector<QStringList> parseText(const QString &text);

// Puts the block on the system clipboard (as the control's own cells and as text) and keeps it
// for a paste in any control of this program.
void put(const Block &block, const QString &text);
// What a paste takes: the kept block while the clipboard holds it, else the clipboard's text as
// a block of texts; false when there is nothing to paste.
bool take(Block &block);

} // namespace CellClipboard
