/*
 * Turns short chained calls into styled cells of a builder's workbook and into configuration XML.
 * FormSheet keeps only a builder reference and a sheet index, so the builder has to outlive it;
 * put() and span() both end in style(), which applies one fixed format per Style. ConfigXml
 * appends elements to one string in call order, and attr() supplies the escaped attributes it
 * inserts as they are.
 */
#include "TemplateForm.h"

namespace templateform {

namespace {

const int kLeft = 1, kCentre = 4, kMiddle = 32;

void applyStyle(Cell &cell, Style style)
{
    // Title and Heading alone write fontStyle; the other styles leave the value the cell already
    // has.
    CellFormat &f = cell.format;
    f.textStyle = 2;
    switch (style) {
    case Style::Title:
        f.fontSize = 16;
        f.fontStyle = 2;
        f.align = kCentre | kMiddle;
        break;
    case Style::Heading:
        f.fontSize = 10.5;
        f.fontStyle = 2;
        f.align = kCentre | kMiddle;
        break;
    case Style::Label:
    case Style::Centre:
        f.fontSize = 10.5;
        f.align = kCentre | kMiddle;
        break;
    case Style::Body:
        f.fontSize = 10.5;
        f.align = kLeft | kMiddle;
        break;
    case Style::Small:
        f.fontSize = 9;
        f.align = kLeft | kMiddle;
        break;
    }
}

QString escaped(QString text)
{
    // The ampersand goes first: done last, it would turn the &lt; made from a < into &amp;lt;.
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

} // namespace

FormSheet::FormSheet(
    CellDocumentBuilder &builder, int sheet, const QVector<int> &colPx, int rows, const QString &label, int rowPx)
    : m_builder(builder)
    , m_sheet(sheet)
{
    builder.sheet(sheet, rows, colPx.size(), label);
    CellSheet &s = this->sheet();
    // Widths arrive from index 0 but columns count from 1, so colPx[0] becomes colWidths[1].
    for (int c = 0; c < colPx.size(); ++c)
        s.colWidths[c + 1] = pxToTenths(colPx.at(c));
    for (int r = 1; r <= rows; ++r)
        s.rowHeights[r] = pxToTenths(rowPx);
    s.showGrid = false;
}

CellSheet &FormSheet::sheet()
{
    return m_builder.workbook().sheets[m_sheet];
}

FormSheet &FormSheet::height(int row, int px)
{
    sheet().rowHeights[row] = pxToTenths(px);
    return *this;
}

FormSheet &FormSheet::style(int col, int row, Style style)
{
    applyStyle(sheet().cell(col, row), style);
    return *this;
}

FormSheet &FormSheet::put(int col, int row, const QString &text, Style style)
{
    // An empty text is not written, so a blank cell gets its style only and an earlier text stays.
    if (!text.isEmpty())
        m_builder.text(col, row, m_sheet, text);
    return this->style(col, row, style);
}

FormSheet &FormSheet::span(int c1, int r1, int c2, int r2, const QString &text, Style style)
{
    // A block of one cell needs no merge.
    if (c2 > c1 || r2 > r1)
        m_builder.merge(m_sheet, c1, r1, c2, r2);
    return put(c1, r1, text, style);
}

FormSheet &FormSheet::check(int col, int row, int value)
{
    m_builder.checkCell(col, row, m_sheet, value);
    return style(col, row, Style::Centre);
}

FormSheet &FormSheet::grid(int c1, int r1, int c2, int r2)
{
    CellSheet &s = sheet();
    const CellBorder thin {2, -1};
    const CellBorder thick {4, -1};
    // A vertical edge is keyed by the cell on its right, so the outline's right side is the left
    // edge of column c2 + 1: columns 1 to 16 need vertical edges 1 to 17. The horizontal loop
    // treats r2 + 1 likewise.
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2 + 1; ++c)
            s.setEdge(CellSheet::Vertical, c, r, c == c1 || c == c2 + 1 ? thick : thin);
    }
    for (int c = c1; c <= c2; ++c) {
        for (int r = r1; r <= r2 + 1; ++r)
            s.setEdge(CellSheet::Horizontal, c, r, r == r1 || r == r2 + 1 ? thick : thin);
    }
    return *this;
}

ConfigXml &ConfigXml::open(const QString &name, const QString &attributes)
{
    // Nothing checks the nesting: each open() needs its own close() with the same name before
    // bytes().
    m_body += QLatin1Char('<') + name + attributes + QLatin1String(">\n");
    return *this;
}

ConfigXml &ConfigXml::close(const QString &name)
{
    m_body += QLatin1String("</") + name + QLatin1String(">\n");
    return *this;
}

ConfigXml &ConfigXml::cell(const QString &name, int col, int row, int sheet, const QString &attributes)
{
    QString a = attr("y", col) + attr("x", row);
    if (sheet >= 0)
        a += attr("sheet", sheet);
    return element(name, a + attributes);
}

ConfigXml &ConfigXml::element(const QString &name, const QString &attributes)
{
    m_body += QLatin1Char('<') + name + attributes + QLatin1String("/>\n");
    return *this;
}

QByteArray ConfigXml::bytes() const
{
    return (
        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n") + m_body + QLatin1String("</config>\n"))
        .toUtf8();
}

QString attr(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + escaped(value) + QLatin1Char('"');
}

QString attr(const char *name, int value)
{
    return attr(name, QString::number(value));
}

} // namespace templateform
