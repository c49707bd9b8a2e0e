#include "CellClipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace CellClipboard {

namespace {

const QString kCellsFormat = QStringLiteral("application/x-ydk-cells");

struct Kept
{
    QByteArray token; // names the copy on the clipboard
    Block block;
};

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

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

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

QVector<QStringList> parseText(const QString &text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString cell;
    bool atStart = true; // at the start of a cell: after a tab or a line break, or the text's
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        if (atStart && ch == QLatin1Char('"')) {
            // A quoted cell ends at a quote that is not doubled, followed by a tab, a line break
            // or the end; anything else was no quoting and is taken as it stands.
            QString value;
            int j = i + 1;
            bool closed = false;
            while (j < n && !closed) {
                if (text.at(j) != QLatin1Char('"')) {
                    value += text.at(j++);
                } else if (j + 1 < n && text.at(j + 1) == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    j += 2;
                } else {
                    closed = true;
                    ++j;
                }
            }
            if (closed && (j == n || text.at(j) == QLatin1Char('\t') || isBreak(text.at(j)))) {
                cell = value;
                atStart = false;
                i = j;
                continue;
            }
        }
        if (ch == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            atStart = true;
            ++i;
        } else if (isBreak(ch)) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            atStart = true;
            i += ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n') ? 2 : 1;
        } else {
            cell += ch;
            atStart = false;
            ++i;
        }
    }
    // A trailing line break ended the last row; a text without one ends it here.
    if (!atStart || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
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
    const QVector<QStringList> rows = parseText(data->text());
    block = Block();
    block.rows = rows.size();
    for (const QStringList &row : rows)
        block.cols = std::max(block.cols, int(row.size()));
    if (block.rows == 0 || block.cols == 0)
        return false;
    block.cells.resize(block.rows * block.cols);
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            block.cells[r * block.cols + c].text = rows.at(r).at(c);
    }
    return true;
}

} // namespace CellClipboard
