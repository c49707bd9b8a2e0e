/*
 * Fills one in-memory workbook through chainable setters, serializes it with bytes(), and
 * separately names the first place where two workbooks differ. Setters reach their target through
 * cell(), which throws std::out_of_range for a position that does not exist, so sheet() has to
 * create the sheet at a sufficient size first. Pictures likewise have to be added with picture()
 * before cellPicture() or floatImage() can use the returned index.
 */
#include "CellDocumentBuilder.h"

#include "CellDocument.h"
#include "CellFormula.h"

#include <stdexcept>

CellDocumentBuilder::CellDocumentBuilder() = default;

CellDocumentBuilder &CellDocumentBuilder::sheet(int index, int rows, int cols, const QString &label)
{
    // Fills any gap up to index: with one sheet present, index 2 appends two. Each sheet is
    // appended before the next label is requested, so the workbook can take the earlier labels
    // into account.
    while (m_book.sheets.size() <= index) {
        CellSheet s;
        s.label = m_book.uniqueSheetLabel();
        m_book.sheets.append(s);
    }
    CellSheet &s = m_book.sheets[index];
    s.resize(rows, cols);
    // An empty label keeps the current one, so a later call can resize a sheet without renaming
    // it.
    if (!label.isEmpty())
        s.label = label;
    return *this;
}

// The reference points into m_book, so don't hold it across a call that adds or resizes sheets.
Cell &CellDocumentBuilder::cell(int col, int row, int sheet)
{
    // A fixture addressing a cell it did not create is a mistake in the fixture.
    if (sheet < 0 || sheet >= m_book.sheets.size() || !m_book.sheets[sheet].isCell(col, row))
        throw std::out_of_range("cell outside the built sheet");
    return m_book.sheets[sheet].cell(col, row);
}

CellDocumentBuilder &CellDocumentBuilder::text(int col, int row, int sheet, const QString &text)
{
    Cell &c = cell(col, row, sheet);
    c.clearContent();
    c.text = text;
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::number(int col, int row, int sheet, double value)
{
    Cell &c = cell(col, row, sheet);
    c.clearContent();
    c.number = value;
    c.hasNumber = true;
    // The display text is derived from the value here, so text and number agree; firstDifference()
    // compares both.
    c.text = CellFormula::numberText(value);
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::formula(int col, int row, int sheet, const QString &formula)
{
    Cell &c = cell(col, row, sheet);
    c.clearContent();
    c.formula = formula;
    // Set the inputs before the formula: number() and text() don't recompute, so a later change to
    // an input stays unseen until the next formula() call on that sheet.
    CellFormula::recompute(m_book.sheets[sheet]);
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::checkCell(int col, int row, int sheet, int value)
{
    // Any nonzero value is stored as 1, so 5 becomes 1 and 0 stays 0.
    number(col, row, sheet, value ? 1 : 0);
    cell(col, row, sheet).type = 4;
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::input(int col, int row, int sheet, int mode)
{
    cell(col, row, sheet).format.input = mode;
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::dropList(int col, int row, int sheet, const QString &items, int style)
{
    Cell &c = cell(col, row, sheet);
    c.hasDropList = true;
    c.dropList = items;
    c.dropStyle = style;
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::merge(int sheet, int c1, int r1, int c2, int r2)
{
    // Called only for the bounds check: a bad corner throws before any merge is touched.
    cell(c1, r1, sheet);
    cell(c2, r2, sheet);
    CellSheet &s = m_book.sheets[sheet];
    const CellRange range {c1, r1, c2, r2};
    s.unmerge(range);
    s.merges.append(range);
    return *this;
}

// Equal bytes added twice get two indices. An index holds for this workbook only, since saving
// drops unused pictures: if 0 is unused, picture 1 becomes 0 in the bytes.
int CellDocumentBuilder::picture(const QByteArray &bytes, const QByteArray &format)
{
    m_book.pictures.append({bytes, format});
    return m_book.pictures.size() - 1;
}

CellDocumentBuilder &CellDocumentBuilder::cellPicture(
    int col, int row, int sheet, int picture, int fit, int hAlign, int vAlign)
{
    // Both checks come before the first write, so a failed call leaves the cell as it was.
    if (picture < 0 || picture >= m_book.pictures.size())
        throw std::out_of_range("no such picture");
    Cell &c = cell(col, row, sheet);
    c.picture = picture;
    c.pictureFit = fit;
    c.pictureHAlign = hAlign;
    c.pictureVAlign = vAlign;
    return *this;
}

CellDocumentBuilder &CellDocumentBuilder::floatImage(
    int sheet, const QString &name, int picture, int col, int row, int width, int height, int dx, int dy)
{
    if (picture < 0 || picture >= m_book.pictures.size())
        throw std::out_of_range("no such picture");
    // Checks the anchor cell, and with it the sheet index used below; offsets and size are taken
    // as given.
    cell(col, row, sheet);
    CellFloatImage f;
    f.name = name;
    f.picture = picture;
    f.anchorCol = col;
    f.anchorRow = row;
    f.dx = dx;
    f.dy = dy;
    f.width = width;
    f.height = height;
    m_book.sheets[sheet].floats.append(f);
    return *this;
}

QByteArray CellDocumentBuilder::bytes() const
{
    return CellDocument::save(m_book);
}

QString CellDocumentBuilder::firstDifference(const CellWorkbook &a, const CellWorkbook &b)
{
    if (a.defaultFontSize != b.defaultFontSize || a.defaultFont != b.defaultFont)
        return QStringLiteral("default font");
    if (a.fonts != b.fonts)
        return QStringLiteral("font table");
    if (a.palette != b.palette)
        return QStringLiteral("palette");
    // Order and unused entries count, so a workbook with an unused picture differs from its
    // reloaded copy here.
    if (a.pictures != b.pictures)
        return QStringLiteral("pictures");
    if (a.readOnly != b.readOnly || a.protectFormula != b.protectFormula)
        return QStringLiteral("workbook flags");
    if (!(a.print == b.print))
        return QStringLiteral("print settings");
    // Equal counts make b.sheets[i] valid in the loop; the size check below does the same for
    // y.cell().
    if (a.sheets.size() != b.sheets.size())
        return QStringLiteral("sheet count");
    for (int i = 0; i < a.sheets.size(); ++i) {
        const CellSheet &x = a.sheets[i], &y = b.sheets[i];
        const QString at = QStringLiteral("sheet %1 ").arg(i);
        if (x.label != y.label)
            return at + QStringLiteral("label");
        if (x.rows != y.rows || x.cols != y.cols)
            return at + QStringLiteral("size");
        if (x.rowHeights != y.rowHeights || x.rowHidden != y.rowHidden)
            return at + QStringLiteral("rows");
        if (x.colWidths != y.colWidths || x.colHidden != y.colHidden)
            return at + QStringLiteral("columns");
        for (int r = 1; r <= x.rows; ++r) {
            for (int c = 1; c <= x.cols; ++c) {
                const Cell &p = x.cell(c, r), &q = y.cell(c, r);
                const QString cell = at + QStringLiteral("cell (%1, %2) ").arg(c).arg(r);
                if (p.text != q.text || p.formula != q.formula || p.number != q.number || p.hasNumber != q.hasNumber)
                    return cell + QStringLiteral("content");
                if (p.format != q.format)
                    return cell + QStringLiteral("format");
                // Content and format already match here, so a mismatch must lie in the remaining
                // compared fields.
                if (p != q)
                    return cell + QStringLiteral("type, drop list, picture or flags");
            }
        }
        if (x.vEdges != y.vEdges || x.hEdges != y.hEdges)
            return at + QStringLiteral("borders");
        if (!(x.merges == y.merges))
            return at + QStringLiteral("merges");
        if (!(x.floats == y.floats))
            return at + QStringLiteral("floating images");
        if (x.showGrid != y.showGrid || x.selectMode != y.selectMode)
            return at + QStringLiteral("view flags");
    }
    // An empty string means no compared field differed.
    return QString();
}
