#include "CellClipboard.h"

#include "CellClipboardXcb.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <atomic>

namespace CellClipboard {

namespace {

const QString kCellsFormat = QStringLiteral("application/x-ydk-cells");

struct Kept
{
    QByteArray token; // names the copy on the clipboard
    Block block;
};

std::atomic<qint64> s_scanned {0};
std::atomic<qint64> s_cells {0};

Kept &kept()
{
    static Kept k;
    return k;
}

QString quotedCell(const QString &text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('"');
    });
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One cell of a clipboard text where it stands: its characters [begin, end) (a quoted cell's
// without the quotes around them), how many characters it holds, and whether it ends its row.
struct TextCell
{
    int begin = 0, end = 0;
    int length = 0; // doubled quotes of a quoted cell count once, NUL characters not at all
    bool quoted = false;
    bool hasNul = false;
    bool endsRow = false;
};

// Walks a text cell by cell without making a string: rows end at "\r\n", "\n" or "\r", cells
// at tabs; a cell that starts with a quote is quoted when a quote that is not doubled closes it
// right before a tab, a line break or the end, else it is taken as it stands. A NUL character is
// no end of anything: other programs' texts may hold one, and it is dropped from the cell.
class TextCellReader
{
public:
    explicit TextCellReader(const QString &text)
        : m_text(text.constData())
        , m_n(text.size())
    {
    }
    TextCellReader(const TextCellReader &) = delete;
    TextCellReader &operator=(const TextCellReader &) = delete;
    // Each character up to where the reading stopped was looked at once; a quote that opened no
    // quoted cell was looked past as well (m_rescanned).
    ~TextCellReader()
    {
        s_scanned += m_i + m_rescanned;
        s_cells += m_cells;
    }

    bool next(TextCell &cell)
    {
        if (m_i >= m_n) {
            // A tab at the very end leaves one empty cell that ends the row.
            if (!m_rowOpen)
                return false;
            m_rowOpen = false;
            cell = TextCell();
            cell.begin = cell.end = m_n;
            cell.endsRow = true;
            return true;
        }
        cell = TextCell();
        if (m_text[m_i] == QLatin1Char('"') && quotedCell(cell))
            return endCell(cell, cell.end + 1);
        int k = m_i;
        int nuls = 0;
        for (; k < m_n && !isSeparator(m_text[k]); ++k)
            nuls += m_text[k].isNull();
        cell.begin = m_i;
        cell.end = k;
        cell.length = k - m_i - nuls;
        cell.hasNul = nuls > 0;
        return endCell(cell, k);
    }

    // The cell's characters as the paste puts them into a cell.
    QString value(const TextCell &cell)
    {
        ++m_cells;
        if (!cell.quoted && !cell.hasNul)
            return QString(m_text + cell.begin, cell.end - cell.begin);
        QString value;
        value.reserve(cell.length);
        for (int j = cell.begin; j < cell.end; ++j) {
            if (m_text[j].isNull())
                continue;
            value += m_text[j];
            if (cell.quoted && m_text[j] == QLatin1Char('"'))
                ++j; // the second of a doubled quote
        }
        return value;
    }

private:
    static bool isSeparator(QChar c)
    {
        return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }

    // From the quote at m_i: true with the cell filled in when the quoting holds.
    bool quotedCell(TextCell &cell)
    {
        int j = m_i + 1;
        int length = 0;
        int nuls = 0;
        while (j < m_n) {
            if (m_text[j] != QLatin1Char('"')) {
                nuls += m_text[j].isNull();
                ++length;
                ++j;
            } else if (j + 1 < m_n && m_text[j + 1] == QLatin1Char('"')) {
                ++length;
                j += 2;
            } else {
                break;
            }
        }
        if (j >= m_n || (j + 1 < m_n && !isSeparator(m_text[j + 1]))) {
            m_rescanned += j - m_i; // read again as a plain cell
            return false;
        }
        cell.begin = m_i + 1;
        cell.end = j; // the closing quote
        cell.length = length - nuls;
        cell.quoted = true;
        cell.hasNul = nuls > 0;
        return true;
    }

    // The cell ends at separator position at: past a tab the row goes on, past a line break
    // ("\r\n" as one) or at the end it is over.
    bool endCell(TextCell &cell, int at)
    {
        if (at >= m_n) {
            cell.endsRow = true;
            m_rowOpen = false;
            m_i = m_n;
        } else if (m_text[at] == QLatin1Char('\t')) {
            m_rowOpen = true;
            m_i = at + 1;
        } else {
            cell.endsRow = true;
            m_rowOpen = false;
            m_i = at + (m_text[at] == QLatin1Char('\r') && at + 1 < m_n && m_text[at + 1] == QLatin1Char('\n') ? 2 : 1);
        }
        return true;
    }

    const QChar *m_text;
    int m_n;
    int m_i = 0;
    bool m_rowOpen = false; // the last cell ended at a tab
    qint64 m_rescanned = 0;
    qint64 m_cells = 0;
};

QClipboard *systemClipboard()
{
    // Controls built without a GUI (documents checked off screen) keep their copies to themselves.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QString textOf(const QVector<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += quotedCell(row.at(c));
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

QVector<QStringList> parseText(const QString &text, int maxRows, int maxCols)
{
    QVector<QStringList> rows;
    QStringList row;
    TextCellReader reader(text);
    TextCell cell;
    while (rows.size() < maxRows && reader.next(cell)) {
        if (row.size() < maxCols)
            row << reader.value(cell);
        if (cell.endsRow) {
            rows << row;
            row.clear();
        }
    }
    return rows;
}

ReadWork readWork()
{
    return {s_scanned.load(), s_cells.load()};
}

TextSize measureText(const QString &text)
{
    TextSize size;
    TextCellReader reader(text);
    TextCell cell;
    int cols = 0;
    while (reader.next(cell)) {
        ++cols;
        size.longestCell = std::max(size.longestCell, cell.length);
        if (cell.endsRow) {
            ++size.rows;
            size.cols = std::max(size.cols, cols);
            cols = 0;
        }
    }
    return size;
}

Block::Unread ArrivingText::add(const QChar *from, int n)
{
    m_total += n;
    if (m_total > MaxTextLength)
        return Block::Unread::LongText;
    for (const QChar *c = from, *end = from + n; c != end; ++c) {
        const ushort u = c->unicode();
        if (u == '\t' || u == '\n' || u == '\r')
            m_run = 0;
        else if (u != '"' && u != 0 && ++m_run > MaxCellLength)
            return Block::Unread::LongCell;
    }
    return Block::Unread::No;
}

void put(const Block &block, const QString &text)
{
    static quint64 copies = 0;
    Kept &k = kept();
    k.block = block;
    k.token = QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(++copies);
    if (QClipboard *clipboard = systemClipboard()) {
        auto *data = new QMimeData;
        data->setData(kCellsFormat, k.token);
        data->setText(text);
        clipboard->setMimeData(data);
    }
}

bool take(Block &block)
{
    Kept &k = kept();
    QClipboard *clipboard = systemClipboard();
    if (!clipboard) {
        block = k.block;
        return block.rows > 0 && block.cols > 0;
    }
    // Measured only: a text far larger than the sheet makes no cell before it is refused.
    block = Block();
    // Another program's text under X comes from the X server itself, within one deadline and no
    // further than the bounds: Qt's own reading ends at a NUL character and waits for a silent
    // program without repainting. Qt is asked only for our own copy, or where X is not there.
    if (clipboard->ownsClipboard() || !readXcbText(block)) {
        const QMimeData *data = clipboard->mimeData();
        if (!data)
            return false;
        // Another program's copy offers no such format: it is not asked for.
        if (!k.token.isEmpty() && data->hasFormat(kCellsFormat) && data->data(kCellsFormat) == k.token) {
            block = k.block;
            return block.rows > 0 && block.cols > 0;
        }
        if (!data->hasText())
            return false;
        block.text = data->text();
    } else if (block.unread != Block::Unread::No) {
        return true;
    }
    const TextSize size = measureText(block.text);
    block.rows = size.rows;
    block.cols = size.cols;
    block.longestCell = size.longestCell;
    return block.rows > 0 && block.cols > 0;
}

QString refusal(const Block &block, int fitRows, int fitCols)
{
    switch (block.unread) {
    case Block::Unread::No: break;
    case Block::Unread::LongCell:
        return QStringLiteral("要粘贴的内容中有超过 %1 个字符的单元格，一个单元格最多 %1 个字符，没有粘贴。")
            .arg(MaxCellLength);
    case Block::Unread::LongText:
        return QStringLiteral("要粘贴的内容超过 %1 个字符，一次最多粘贴 %1 个字符，没有粘贴。").arg(MaxTextLength);
    case Block::Unread::NoAnswer: return QStringLiteral("复制这些内容的程序没有及时送来内容，没有粘贴。");
    }
    if (block.rows > fitRows || block.cols > fitCols) {
        return QStringLiteral("要粘贴的内容有 %1 行 %2 列，从当前单元格到表页末尾只能放下 %3 行 %4 列，没有粘贴。")
            .arg(block.rows)
            .arg(block.cols)
            .arg(std::max(0, fitRows))
            .arg(std::max(0, fitCols));
    }
    if (block.rich)
        return QString();
    if (block.longestCell > MaxCellLength) {
        return QStringLiteral("要粘贴的内容中有 %1 个字符的单元格，一个单元格最多 %2 个字符，没有粘贴。")
            .arg(block.longestCell)
            .arg(MaxCellLength);
    }
    if (block.text.size() > MaxTextLength)
        return QStringLiteral("要粘贴的内容有 %1 个字符，一次最多粘贴 %2 个字符，没有粘贴。")
            .arg(block.text.size())
            .arg(MaxTextLength);
    return QString();
}

void makeTextCells(Block &block)
{
    block.textRows = parseText(block.text, block.rows, block.cols);
}

} // namespace CellClipboard
