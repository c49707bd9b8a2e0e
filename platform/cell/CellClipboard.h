// The control's clipboard: the cells of the last copy, which a paste takes while the system
// clipboard still holds that copy, and the tab-separated text that other programs exchange.
#pragma once

#include "CellWorkbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <climits>

class QMimeData;

namespace CellClipboard {

// A spreadsheet cell holds at most this many characters; a longer one refuses the paste.
constexpr int MaxCellLength = 32767;
// A paste of text takes at most this many characters in all: the cells it makes, the undo copy
// and the checks that follow stay within a bounded share of memory.
constexpr int MaxTextLength = 16 * 1024 * 1024;

// A copied block: rows × cols cells, row by row, with the pictures their picture indexes name
// (another workbook gets them added to its own list).
struct Block
{
    int rows = 0, cols = 0;
    QVector<Cell> cells;
    QVector<CellPicture> pictures;
    // Cells of the block that came from text carry only their text: then cells stays empty and
    // the block is the text, measured (rows, cols, longest cell), its cells made only once the
    // paste is known to fit (textRows, each row as long as the text made it).
    bool rich = false;
    QString text;
    int longestCell = 0;
    QVector<QStringList> textRows;
    // Why another program's text was not read whole, which refuses the paste: what arrived (or
    // the size its sender announced) already held a cell or a text past the bounds, or the
    // sender did not send it in time.
    enum class Unread { No, LongCell, LongText, NoAnswer };
    Unread unread = Unread::No;

    // The text of cell (c, r) of a text block; rows shorter than the block give empty texts.
    QString textAt(int c, int r) const { return r < textRows.size() ? textRows.at(r).value(c) : QString(); }
};

// Rows ended by "\r\n", cells parted by tabs; a cell holding a tab, a line break or a quote is
// quoted, its quotes doubled, as spreadsheets write it.
QString textOf(const QVector<QStringList> &rows);
// The inverse: rows at "\r\n", "\n" or "\r", cells at tabs, a quoted cell kept whole; a
// trailing line break ends the last row and makes none. NUL characters are dropped. Only the
// first maxRows rows and their first maxCols cells are made.
QVector<QStringList> parseText(const QString &text, int maxRows = INT_MAX, int maxCols = INT_MAX);

// The size of the block a text makes, found without making any cell: its rows, its widest
// row's cells and its longest cell's characters (NUL characters not counted).
struct TextSize
{
    int rows = 0, cols = 0;
    int longestCell = 0;
};
TextSize measureText(const QString &text);

// What reading clipboard texts has cost in this process so far: the characters the reader looked
// at (measuring a text looks at each once, making its cells once more) and the cells it made.
// Tests judge a paste's work by these counts, which a busy machine cannot move.
struct ReadWork
{
    qint64 scanned = 0;
    qint64 cells = 0;
};
ReadWork readWork();

// Watches a text as it arrives, part by part, for what refusal() refuses however the rest goes:
// more characters than a paste takes, or a cell longer than a spreadsheet cell. A cell counts
// here only the characters between separators that are neither quotes nor NUL characters,
// never more than the cell will hold, so nothing that would be pasted is refused early.
class ArrivingText
{
public:
    // The characters that arrived since the last call.
    Block::Unread add(const QChar *from, int n);

private:
    qint64 m_total = 0;
    int m_run = 0;
};

// Puts the block on the system clipboard (as the control's own cells and as text) and keeps it
// for a paste in any control of this program.
void put(const Block &block, const QString &text);
// What a paste takes, read once from the clipboard: the kept block while the clipboard holds it,
// else the clipboard's text, measured but not yet made into cells; false when there is nothing
// to paste. Another program's text is read within one deadline and no further than the bounds.
bool take(Block &block);
// Why the block may not be pasted where fitRows rows and fitCols columns are left from the
// target cell to the sheet's last row and column (a message for the user), or "" when it may.
QString refusal(const Block &block, int fitRows, int fitCols);
// Makes the cells of a text block that passed refusal().
void makeTextCells(Block &block);

} // namespace CellClipboard
