// The look of an exported workbook's cells as an Excel 97-2003 file keeps it: fonts, the colour
// palette, number formats and the cell formats (XF records) that combine them with alignment,
// borders and fills. Cells ask for their format index while the sheets are written; the
// workbook's global part then writes every record they asked for.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVector>

class CellBiffStream;
class CellSheet;
class CellWorkbook;

class CellBiffStyles
{
public:
    // fills false: no cell has a fill.
    explicit CellBiffStyles(const CellWorkbook &book, bool fills = true);

    // How a cell's value fits its cell in a reader, which only shrinks a text it does not wrap.
    // wrap false: on one line, shrunk to fit as our screen and print shrink it (numbers and
    // values alone, which never wrap, and texts our print shrinks onto one line, which a reader
    // would break inside);
    // true: over lines at points (0: the cell's own size), the size our print shrinks it to.
    // shrink false (on one line only): at its size, never shrunk, so a number too wide for its
    // cell shows as "###" in a reader, as our print shows it. top: from the cell's top whatever
    // its own alignment, as our print starts a text it cuts, so a reader shows its beginning.
    struct Fit
    {
        bool wrap = false;
        double points = 0;
        bool shrink = true;
        bool top = false;
    };
    // The XF index of cell (c, r) shown with the number format code (empty: general).
    int cellFormat(const CellSheet &s, int c, int r, const QString &numberCode, Fit fit);
    // The XF index of a cell without content, fill, border or own font: such cells need no
    // record of their own.
    int plainFormat() const { return m_plain; }

    // FONT, FORMAT, XF, STYLE and PALETTE records, in the order the format wants them.
    void write(CellBiffStream &out) const;
    // The family the program prints family with on this machine: family itself where installed,
    // else what the program takes for it.
    static QString printedFamily(const QString &family);
    // The workbook's first font, whose digit a reader counts column widths in, and that digit's
    // width in pixels at 96 DPI.
    static QString baseFamily();
    static double digitPx();

private:
    int font(int nameIndex, double size, int style);
    int color(int paletteIndex);
    int numberFormat(const QString &code);

    const CellWorkbook &m_book;
    const bool m_fills;
    QStringList m_fontNames;
    QHash<int, QString> m_printedNames; // by the book's font index: the family named in the file
    QHash<quint64, int> m_fontOf; // by family index, size in twips and style: its record's index
    QVector<QByteArray> m_fonts; // FONT bodies, the default font first
    QHash<QByteArray, int> m_fontIndex;
    QVector<quint32> m_colors; // RGB of palette slots 8.., black first
    QHash<int, int> m_colorIndex; // workbook palette index -> slot
    QStringList m_formats; // custom number formats, from index 164
    QVector<QByteArray> m_xfs; // cell XF bodies, from index 16
    QHash<QByteArray, int> m_xfIndex;
    int m_plain = 0;
};
