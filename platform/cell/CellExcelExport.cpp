#include "CellExcelExport.h"

#include "CellWorkbook.h"

#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace {

const QString Ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

QString colorText(const CellWorkbook &book, int index)
{
    if (index < 0 || index >= book.palette.size())
        return QString();
    const quint32 v = book.palette[index]; // 0x00BBGGRR
    return QStringLiteral("#%1%2%3")
        .arg(v & 0xff, 2, 16, QLatin1Char('0'))
        .arg((v >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((v >> 16) & 0xff, 2, 16, QLatin1Char('0'))
        .toUpper();
}

struct LineStyle
{
    const char *name;
    int weight;
};

LineStyle lineStyle(int style)
{
    switch (style) {
    case 3: return {"Continuous", 2};
    case 4: return {"Continuous", 3};
    case 5:
    case 6: return {"Dash", 1};
    case 9: return {"Dash", 2};
    case 7: return {"DashDot", 1};
    case 11: return {"DashDot", 2};
    case 8: return {"DashDotDot", 1};
    case 12: return {"DashDotDot", 2};
    case 10: return {"Dot", 1};
    default: return {"Continuous", 1};
    }
}

// Everything a cell's look needs, as one comparable text; also the style's XML.
QString styleXml(const CellWorkbook &book, const CellSheet &s, int c, int r)
{
    const Cell &cell = s.cell(c, r);
    const CellFormat &f = cell.format;
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("Alignment"));
    const int h = f.align & 7, v = f.align & 56;
    if (h == 1)
        w.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Left"));
    else if (h == 2)
        w.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Right"));
    else if (h == 4)
        w.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Center"));
    w.writeAttribute(QStringLiteral("ss:Vertical"),
        v == 8        ? QStringLiteral("Top")
            : v == 16 ? QStringLiteral("Bottom")
                      : QStringLiteral("Center"));
    if (f.textStyle == 2)
        w.writeAttribute(QStringLiteral("ss:WrapText"), QStringLiteral("1"));
    w.writeEndElement();
    const CellBorder edges[4] = {s.edge(CellSheet::Vertical, c, r), s.edge(CellSheet::Horizontal, c, r),
        s.edge(CellSheet::Vertical, c + 1, r), s.edge(CellSheet::Horizontal, c, r + 1)};
    const char *positions[4] = {"Left", "Top", "Right", "Bottom"};
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        if (edges[k].style <= 1)
            continue;
        if (!any)
            w.writeStartElement(QStringLiteral("Borders"));
        any = true;
        const LineStyle ls = lineStyle(edges[k].style);
        w.writeStartElement(QStringLiteral("Border"));
        w.writeAttribute(QStringLiteral("ss:Position"), QLatin1String(positions[k]));
        w.writeAttribute(QStringLiteral("ss:LineStyle"), QLatin1String(ls.name));
        w.writeAttribute(QStringLiteral("ss:Weight"), QString::number(ls.weight));
        const QString color = colorText(book, edges[k].color);
        if (!color.isEmpty())
            w.writeAttribute(QStringLiteral("ss:Color"), color);
        w.writeEndElement();
    }
    if (any)
        w.writeEndElement();
    w.writeStartElement(QStringLiteral("Font"));
    w.writeAttribute(QStringLiteral("ss:FontName"), book.fonts.value(f.font < 0 ? book.defaultFont : f.font));
    w.writeAttribute(QStringLiteral("ss:Size"), QString::number(f.fontSize > 0 ? f.fontSize : book.defaultFontSize));
    if (f.fontStyle & 2)
        w.writeAttribute(QStringLiteral("ss:Bold"), QStringLiteral("1"));
    if (f.fontStyle & 4)
        w.writeAttribute(QStringLiteral("ss:Italic"), QStringLiteral("1"));
    if (f.fontStyle & 8)
        w.writeAttribute(QStringLiteral("ss:Underline"), QStringLiteral("Single"));
    w.writeEndElement();
    const QString fill = colorText(book, f.backColor);
    if (!fill.isEmpty()) {
        w.writeStartElement(QStringLiteral("Interior"));
        w.writeAttribute(QStringLiteral("ss:Color"), fill);
        w.writeAttribute(QStringLiteral("ss:Pattern"), QStringLiteral("Solid"));
        w.writeEndElement();
    }
    return xml;
}

// Sheet names other programs accept: unique, non-empty, at most 31 characters, no []:*?/\.
QString sheetName(const QString &label, QSet<QString> &taken, int index)
{
    QString name = label;
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.trimmed().left(31);
    if (name.isEmpty())
        name = QStringLiteral("Sheet%1").arg(index + 1);
    QString unique = name;
    for (int n = 2; taken.contains(unique.toLower()); ++n)
        unique = name.left(27) + QStringLiteral("(%1)").arg(n);
    taken.insert(unique.toLower());
    return unique;
}

} // namespace

bool CellExcelExport::write(const CellWorkbook &book, const QString &path)
{
    // Styles first: every distinct cell look becomes one named style.
    QHash<QString, QString> styleIds;
    QStringList styleOrder;
    QVector<QVector<QString>> cellStyle(book.sheets.size());
    for (int si = 0; si < book.sheets.size(); ++si) {
        const CellSheet &s = book.sheets[si];
        cellStyle[si].resize(s.rows * s.cols);
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c) {
                const QString xml = styleXml(book, s, c, r);
                auto it = styleIds.find(xml);
                if (it == styleIds.end()) {
                    it = styleIds.insert(xml, QStringLiteral("s%1").arg(styleIds.size() + 1));
                    styleOrder.append(xml);
                }
                cellStyle[si][(r - 1) * s.cols + c - 1] = *it;
            }
        }
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    w.writeStartElement(QStringLiteral("Workbook"));
    w.writeDefaultNamespace(Ns);
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"), QStringLiteral("o"));
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"), QStringLiteral("x"));
    w.writeNamespace(Ns, QStringLiteral("ss"));
    w.writeStartElement(QStringLiteral("Styles"));
    for (const QString &xml : qAsConst(styleOrder)) {
        w.writeStartElement(QStringLiteral("Style"));
        w.writeAttribute(Ns, QStringLiteral("ID"), styleIds.value(xml));
        // The style's parts were written with the "ss:" prefix spelled out; re-emit them.
        QXmlStreamReader parts(QStringLiteral("<x xmlns:ss=\"%1\">%2</x>").arg(Ns, xml));
        parts.readNext();
        while (!parts.atEnd()) {
            parts.readNext();
            if (parts.isStartElement() && parts.name() != QLatin1String("x")) {
                w.writeStartElement(Ns, parts.name().toString());
                for (const QXmlStreamAttribute &at : parts.attributes())
                    w.writeAttribute(Ns, at.name().toString(), at.value().toString());
            } else if (parts.isEndElement() && parts.name() != QLatin1String("x")) {
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    QSet<QString> names;
    for (int si = 0; si < book.sheets.size(); ++si) {
        const CellSheet &s = book.sheets[si];
        w.writeStartElement(QStringLiteral("Worksheet"));
        w.writeAttribute(Ns, QStringLiteral("Name"), sheetName(s.label, names, si));
        w.writeStartElement(QStringLiteral("Table"));
        w.writeAttribute(Ns, QStringLiteral("ExpandedColumnCount"), QString::number(std::max(1, s.cols)));
        w.writeAttribute(Ns, QStringLiteral("ExpandedRowCount"), QString::number(std::max(1, s.rows)));
        // Sizes in points: one pixel at 96 DPI is 0.75 pt.
        for (int c = 1; c <= s.cols; ++c) {
            w.writeStartElement(QStringLiteral("Column"));
            w.writeAttribute(Ns, QStringLiteral("Width"), QString::number(tenthsToPx(s.colWidths[c]) * 0.75));
            if (s.colHidden[c])
                w.writeAttribute(Ns, QStringLiteral("Hidden"), QStringLiteral("1"));
            w.writeEndElement();
        }
        for (int r = 1; r <= s.rows; ++r) {
            w.writeStartElement(QStringLiteral("Row"));
            w.writeAttribute(Ns, QStringLiteral("Height"), QString::number(tenthsToPx(s.rowHeights[r]) * 0.75));
            if (s.rowHidden[r])
                w.writeAttribute(Ns, QStringLiteral("Hidden"), QStringLiteral("1"));
            bool skipped = false;
            for (int c = 1; c <= s.cols; ++c) {
                const int m = s.mergeAt(c, r);
                if (m >= 0 && !(s.merges[m].c1 == c && s.merges[m].r1 == r)) {
                    skipped = true; // covered by a merged block
                    continue;
                }
                const Cell &cell = s.cell(c, r);
                w.writeStartElement(QStringLiteral("Cell"));
                if (skipped)
                    w.writeAttribute(Ns, QStringLiteral("Index"), QString::number(c));
                skipped = false;
                w.writeAttribute(Ns, QStringLiteral("StyleID"), cellStyle[si][(r - 1) * s.cols + c - 1]);
                if (m >= 0) {
                    if (s.merges[m].c2 > c)
                        w.writeAttribute(Ns, QStringLiteral("MergeAcross"), QString::number(s.merges[m].c2 - c));
                    if (s.merges[m].r2 > r)
                        w.writeAttribute(Ns, QStringLiteral("MergeDown"), QString::number(s.merges[m].r2 - r));
                }
                if (!cell.text.isEmpty() && !cell.contentHidden) {
                    w.writeStartElement(QStringLiteral("Data"));
                    QString text = cell.text;
                    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                    bool number = cell.hasNumber;
                    if (!cell.formula.isEmpty())
                        text.toDouble(&number);
                    w.writeAttribute(
                        Ns, QStringLiteral("Type"), number ? QStringLiteral("Number") : QStringLiteral("String"));
                    w.writeCharacters(text);
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError() && file.commit();
}
