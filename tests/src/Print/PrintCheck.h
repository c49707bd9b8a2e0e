// Checks a printed sheet as a record: every word that pdftotext finds on a page lies inside the
// cell whose text it is, every cell's text is found whole unless the print reported it as cut
// (then what is printed is its beginning), no text is printed under the least readable size,
// marks leave their values readable, and the sheet prints on the pages intended. Cell rectangles
// come from the printed workbook's layout through the paginator that printing uses.
#pragma once

#include "CellPaginator.h"
#include "CellPaint.h"
#include "CellPainter.h"
#include "CellPrinting.h"
#include "CellValueReading.h"
#include "CellWorkbook.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTransform>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace printcheck {

struct Word
{
    QString text;
    QRectF box; // points, origin at the page's top left
    int page = 0;
};

struct PdfText
{
    bool ok = false;
    QSizeF pageSize; // points
    QVector<Word> words;
    int pages = 0;
};

// What a poppler tool writes to its standard output; empty when it fails.
inline QByteArray toolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// The PDF's first page at dpi, as pdftoppm draws it; null when it cannot.
inline QImage firstPage(const QString &pdf, int dpi)
{
    const QString base = pdf.chopped(4);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return QImage();
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The words of a PDF file with their boxes, as "pdftotext -bbox-layout" reports them.
inline PdfText readWords(const QString &pdf)
{
    PdfText out;
    const QByteArray text
        = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (text.isEmpty())
        return out;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++out.pages;
            out.pageSize
                = QSizeF(a.value(QLatin1String("width")).toDouble(), a.value(QLatin1String("height")).toDouble());
        } else if (xml.name() == QLatin1String("word")) {
            Word w;
            w.page = out.pages - 1;
            w.box
                = QRectF(QPointF(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble()),
                    QPointF(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble()));
            w.text = xml.readElementText();
            out.words.append(w);
        }
    }
    out.ok = !xml.hasError() && out.pages > 0;
    return out;
}

// A run of text with the size its font was printed at, as "pdftohtml -xml" reports it.
struct SizedText
{
    QString text;
    double points = 0;
    int page = 0;
};

// The texts of a PDF file with their font sizes; empty when the file cannot be read. pdftohtml
// writes whole sizes of its zoomed page and zooms threefold at most: sizes come to a third of a
// point.
inline QVector<SizedText> readSizes(const QString &pdf)
{
    QVector<SizedText> out;
    constexpr double Zoom = 3;
    QHash<QString, double> fonts;
    int page = -1;
    QXmlStreamReader xml(toolOutput(QStringLiteral("pdftohtml"),
        {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), QStringLiteral("-zoom"),
            QString::number(Zoom), pdf}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("fontspec")) {
            fonts.insert(a.value(QLatin1String("id")).toString(), a.value(QLatin1String("size")).toDouble() / Zoom);
        } else if (xml.name() == QLatin1String("text")) {
            SizedText t;
            t.points = fonts.value(a.value(QLatin1String("font")).toString());
            t.page = page;
            t.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!t.text.trimmed().isEmpty())
                out.append(t);
        }
    }
    return out;
}

// A run of glyphs a PDF page draws: where it starts (points, origin at the page's top left), its
// size and how many glyphs it draws.
struct SizedRun
{
    int page = 0;
    QPointF at;
    double points = 0;
    int glyphs = 0;
};

// The text runs of a PDF file our print writes, with their sizes to the hundredth of a point
// (pdftohtml rounds to a third): the page streams are inflated and their text operators followed
// through the graphics state. Pages are taken in the order the file holds their streams, which is
// the order our PDF writer writes them in; glyphs are two-byte codes.
inline QVector<SizedRun> readFineSizes(const QString &pdf)
{
    QVector<SizedRun> out;
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = file.readAll();
    double pageHeight = 842;
    const QRegularExpressionMatch box = QRegularExpression(
        QStringLiteral("/MediaBox\\s*\\[\\s*[-0-9.]+\\s+[-0-9.]+\\s+[-0-9.]+\\s+([-0-9.]+)\\s*\\]"))
                                            .match(QString::fromLatin1(bytes));
    if (box.hasMatch())
        pageHeight = box.captured(1).toDouble();
    int page = -1;
    for (int at = bytes.indexOf("stream"); at >= 0; at = bytes.indexOf("stream", at + 6)) {
        if (at >= 3 && bytes.mid(at - 3, 3) == "end")
            continue;
        int start = at + 6;
        if (bytes.mid(start, 2) == "\r\n")
            start += 2;
        else if (bytes.mid(start, 1) == "\n")
            start += 1;
        const int end = bytes.indexOf("endstream", start);
        if (end < 0)
            break;
        // qUncompress takes the inflated size first; it grows its buffer where that is short.
        QByteArray packed(4, 0);
        const quint32 guess = quint32(std::max(1024, (end - start) * 8));
        packed[0] = char(guess >> 24);
        packed[1] = char(guess >> 16);
        packed[2] = char(guess >> 8);
        packed[3] = char(guess);
        packed += bytes.mid(start, end - start);
        const QByteArray content = qUncompress(packed);
        if (!content.contains("BT") || !content.contains(" Tf"))
            continue;
        ++page;
        QVector<QTransform> stack;
        QTransform ctm, line, text;
        double fontSize = 0;
        QVector<double> numbers;
        int glyphs = 0; // in the strings among the operands
        const int n = content.size();
        for (int i = 0; i < n;) {
            const char c = content[i];
            if (std::isspace(uchar(c))) {
                ++i;
            } else if (c == '%') {
                while (i < n && content[i] != '\n' && content[i] != '\r')
                    ++i;
            } else if (c == '(') {
                int depth = 0;
                int bytesIn = 0;
                for (; i < n; ++i) {
                    if (content[i] == '\\') {
                        ++i;
                    } else if (content[i] == '(') {
                        ++depth;
                        continue;
                    } else if (content[i] == ')' && --depth == 0) {
                        ++i;
                        break;
                    }
                    ++bytesIn;
                }
                glyphs += bytesIn / 2;
            } else if (c == '<' && i + 1 < n && content[i + 1] == '<') {
                i += 2; // a dictionary: its contents are read on as tokens and dropped
                numbers.clear();
                glyphs = 0;
            } else if (c == '>' && i + 1 < n && content[i + 1] == '>') {
                i += 2;
                numbers.clear();
                glyphs = 0;
            } else if (c == '<') {
                const int close = content.indexOf('>', i);
                int digits = 0;
                for (int k = i + 1; k < close; ++k)
                    digits += std::isxdigit(uchar(content[k])) ? 1 : 0;
                glyphs += digits / 4;
                i = close < 0 ? n : close + 1;
            } else if (c == '[' || c == ']') {
                ++i;
            } else if (c == '/') {
                ++i;
                while (i < n && !std::isspace(uchar(content[i])) && !strchr("/[]()<>", content[i]))
                    ++i;
            } else if (std::isdigit(uchar(c)) || c == '-' || c == '+' || c == '.') {
                int k = i + 1;
                while (k < n && (std::isdigit(uchar(content[k])) || content[k] == '.'))
                    ++k;
                numbers.append(content.mid(i, k - i).toDouble());
                i = k;
            } else {
                int k = i;
                while (k < n && !std::isspace(uchar(content[k])) && !strchr("/[]()<>%", content[k]))
                    ++k;
                const QByteArray op = content.mid(i, std::max(1, k - i));
                i = std::max(k, i + 1);
                auto arg = [&](int j, int count) { return numbers.value(numbers.size() - count + j); };
                if (op == "q") {
                    stack.append(ctm);
                } else if (op == "Q") {
                    if (!stack.isEmpty())
                        ctm = stack.takeLast();
                } else if (op == "cm" && numbers.size() >= 6) {
                    ctm = QTransform(arg(0, 6), arg(1, 6), arg(2, 6), arg(3, 6), arg(4, 6), arg(5, 6)) * ctm;
                } else if (op == "BT") {
                    line = text = QTransform();
                } else if (op == "Tf" && !numbers.isEmpty()) {
                    fontSize = numbers.last();
                } else if (op == "Tm" && numbers.size() >= 6) {
                    line = text = QTransform(arg(0, 6), arg(1, 6), arg(2, 6), arg(3, 6), arg(4, 6), arg(5, 6));
                } else if ((op == "Td" || op == "TD") && numbers.size() >= 2) {
                    line = QTransform::fromTranslate(arg(0, 2), arg(1, 2)) * line;
                    text = line;
                } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
                    const QTransform m = text * ctm;
                    SizedRun run;
                    run.page = page;
                    const QPointF origin = m.map(QPointF(0, 0));
                    run.at = QPointF(origin.x(), pageHeight - origin.y());
                    run.points = fontSize * std::sqrt(std::abs(m.determinant()));
                    run.glyphs = glyphs;
                    if (glyphs > 0)
                        out.append(run);
                }
                numbers.clear();
                glyphs = 0;
            }
        }
    }
    return out;
}

struct Result
{
    int cells = 0; // text cells looked at
    int clipped = 0; // a word over its cell's edge, or a cell's text not found whole unreported
    int cut = 0; // cells printed cut at their edge, as reported
    int reported = 0; // cells the print reported it would cut
    int small = 0; // texts printed under the least readable size
    double smallest = 0; // points; 0 when nothing was printed
    int outside = 0; // a word drawn where no text cell is
    int overlapping = 0; // a mark over most of its value, away from where marks go
    int split = 0; // a number, date, code or Latin word broken across lines
    int pages = 0;
    QStringList faults;
};

inline bool isValueAlone(const QString &text);
inline QString asciiForms(const QString &text);

// The pieces of a cell's text a line must never break: numbers with their signs, decimals and
// units, dates, codes and Latin words, in ASCII or full-width forms; and a value alone whole
// ("1 000", "2026-12-14 09:30").
inline QStringList unbreakables(const QString &text)
{
    static const QRegularExpression piece(
        QStringLiteral("[0-9]+\\s*年\\s*[0-9]+\\s*月(\\s*[0-9]+\\s*日)?|[0-9]+\\s*月\\s*[0-9]+\\s*日"
                       "|[A-Za-z0-9±+\\-]*[A-Za-z0-9](?:[.\\-/:_][A-Za-z0-9]+)*(?:\\s?[%‰℃°])?"));
    QStringList out;
    // Read in ASCII forms, which keep every character's place: the pieces are cut from the text.
    for (auto it = piece.globalMatch(asciiForms(text)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() >= 2)
            out.append(text.mid(m.capturedStart(), m.capturedLength()));
    }
    if (isValueAlone(text))
        out.append(text.trimmed());
    return out;
}

inline QString squeezed(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        if (!ch.isSpace())
            out += ch;
    }
    return out;
}

// The least size the office suite prints a run of an exported workbook at, as the README says:
// 6 pt, and a number or a date our print holds whole at barely 6 pt down to 5.0 pt (the suite keeps
// more room around a number than our print). Sizes read to a third of a point; a run may hold the
// values of cells side by side.
inline double leastOfficePoints(const QString &run)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9.,%]*( +[-+]?[0-9][0-9.,%]*)*$"));
    if (number.match(run.trimmed()).hasMatch())
        return 4.99;
    cellvalue::Reading reading;
    const QStringList pieces = run.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool values = cellvalue::read(run, &reading)
        || (!pieces.isEmpty() && std::all_of(pieces.begin(), pieces.end(), [&](const QString &p) {
               return cellvalue::read(p, &reading);
           }));
    return values ? 4.99 : 5.99;
}

// A text as a reader takes its value: full-width forms as their ASCII ones, the ideographic space
// as a space and the minus sign as a hyphen.
inline QString asciiForms(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        out += u >= 0xff01 && u <= 0xff5e ? QChar(ushort(u - 0xfee0))
            : u == 0x3000                 ? QChar(QLatin1Char(' '))
            : u == 0x2212                 ? QChar(QLatin1Char('-'))
                                          : ch;
    }
    return out;
}

// Whether text is one value alone, which "###" may stand for: a number in ASCII or full-width
// digits (a sign, a decimal point, grouping by commas or by spaces, a percent sign or an
// exponent), a date, a time or a date with its time, or a code in ASCII or full-width letters
// without a space, a word or a list's slash.
inline bool isValueAlone(const QString &text)
{
    const QString t = asciiForms(text).trimmed();
    static const QRegularExpression number(QStringLiteral(
        "^[-+±]?([0-9]{1,3}(,[0-9]{3})+|[0-9]{1,3}( [0-9]{3})+|[0-9]+)?(\\.[0-9]*)?([eE][-+]?[0-9]+)?( ?[%‰])?$"));
    static const QRegularExpression when(QStringLiteral(
        "^(([0-9]+([-/.])[0-9]+\\3[0-9]+|[0-9]+ *年( *[0-9]+ *月( *[0-9]+ *[日号])?)?|[0-9]+ *月 *[0-9]+ *[日号])"
        "((T| +|(?<=[日号]) *)([0-9]{1,2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?|[0-9]+ *[时点] *[0-9]+ *分( *[0-9]+ *秒)?))?"
        "|[0-9]{1,2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?|[0-9]+ *[时点] *[0-9]+ *分( *[0-9]+ *秒)?)$"));
    static const QRegularExpression code(QStringLiteral("^[^\\s\\x{2e80}-\\x{d7af}\\x{f900}-\\x{ffef}]+$"));
    static const QRegularExpression list(QStringLiteral("/[-+±≤≥<>]"));
    if (!t.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return false;
    return number.match(t).hasMatch() || when.match(t).hasMatch()
        || (code.match(t).hasMatch() && !list.match(t).hasMatch());
}

// Whether got (squeezed) is what a cell cut at its edge may print of its text: its beginning, or
// "###" alone for a value alone (isValueAlone); never "###" within a text, and never a value's
// beginning, which reads as another value ("2026-1" for "2026-12-1"), unless the text begins
// with that value and has nothing else to show.
inline bool printsCutAsItShould(const QString &got, const QString &text)
{
    const QString want = squeezed(text);
    if (!got.isEmpty() && got.count(QLatin1Char('#')) == got.size() && !want.contains(got))
        return isValueAlone(text);
    if (got.isEmpty() || got.size() >= want.size() || !want.startsWith(got))
        return false;
    // Full-width digits and marks join as their ASCII forms do.
    const QString gotRead = asciiForms(got), wantRead = asciiForms(want);
    auto joins = [](QChar ch) { return ch.isDigit() || QStringLiteral(".-/:").contains(ch); };
    const QChar last = gotRead.back(), next = wantRead.at(got.size());
    const bool beforeLast = got.size() >= 2 && gotRead.at(got.size() - 2).isDigit();
    const bool insideValue = (last.isDigit() && joins(next)) || (joins(last) && beforeLast && next.isDigit());
    int first = 0; // the text's leading piece without spaces or Chinese characters
    const QString t = asciiForms(text).trimmed();
    while (first < t.size() && !t.at(first).isSpace() && t.at(first).unicode() < 0x2e80)
        ++first;
    return !insideValue || got.size() < first;
}

// Where a cell picture lies in its cell, as the painter places it on paper.
inline QRectF pictureBox(const QRectF &cell, const QSize &image, const Cell &c, double unit)
{
    const QRectF box = cell.adjusted(unit, unit, 0, 0);
    const QSizeF natural(image.width() * unit, image.height() * unit);
    QSizeF size;
    switch (c.pictureFit) {
    case 1: size = box.size(); break;
    case 3: size = natural.scaled(box.size(), Qt::KeepAspectRatio); break;
    case 4: size = natural; break;
    default:
        size = natural.width() > box.width() || natural.height() > box.height()
            ? natural.scaled(box.size(), Qt::KeepAspectRatio)
            : natural;
    }
    auto offset = [](double room, double used, int align) {
        return align == 2 ? (room - used) / 2 : align == 3 ? room - used : 0;
    };
    return QRectF(QPointF(box.left() + offset(box.width(), size.width(), c.pictureHAlign),
                      box.top() + offset(box.height(), size.height(), c.pictureVAlign)),
        size);
}

// Checks sheet `sheet` of the printed workbook against the PDF that printed it (that sheet
// alone). tolerance is in points. printed, when given, takes what each text cell printed
// (squeezed), by (column, row); rects, each cell's place on the first page in points. intendedPages < 0 takes any page
// count. sizes, when given, are the PDF's texts with their sizes (readSizes); none may be under floor points.
inline Result checkSheet(const CellWorkbook &book, int sheet, const PdfText &pdf, int intendedPages,
    double tolerance = 0.5, const QString &name = QString(), const QVector<SizedText> *sizes = nullptr,
    double floor = CellPainter::PaperFloorPoints, QHash<QPair<int, int>, QString> *printed = nullptr,
    QHash<QPair<int, int>, QRectF> *rects = nullptr)
{
    Result res;
    res.pages = pdf.pages;
    QSet<QPair<int, int>> reported;
    for (const CellPageRenderer::CutCell &cut : CellPrinting::cutCells(book, sheet))
        reported.insert({cut.col, cut.row});
    res.reported = reported.size();
    const CellPaginator pages(book, sheet);
    const CellSheet &s = book.sheets[sheet];
    const QString where = name.isEmpty() ? s.label : name;
    if (intendedPages >= 0 && pdf.pages != intendedPages)
        res.faults << QStringLiteral("%1: %2 pages printed, %3 intended").arg(where).arg(pdf.pages).arg(intendedPages);
    if (pdf.pages != pages.pageCount())
        res.faults << QStringLiteral("%1: %2 pages printed, the paginator counts %3")
                          .arg(where)
                          .arg(pdf.pages)
                          .arg(pages.pageCount());
    const double toPt = pdf.pageSize.width() / pages.paper().width();
    const CellPrintSettings &settings = book.print;

    struct TextCell
    {
        int c, r;
        QRectF rect; // points
        QString text;
        QVector<Word> words;
        QRectF mark; // points; empty without a cell picture
        bool markPlaced = true; // where marks go: natural size, centred both ways
    };
    for (int page = 0; page < std::min(pdf.pages, pages.pageCount()); ++page) {
        const CellPaginator::Band &cols = pages.colBand(page), &rows = pages.rowBand(page);
        const QRectF printable = pages.printable();
        const double hw = pages.headingWidth(), hh = pages.headingHeight();
        const QSizeF cellsSize(
            std::min(cols.size, printable.width() - hw), std::min(rows.size, printable.height() - hh));
        QPointF origin = printable.topLeft();
        if (settings.hCenter)
            origin.rx() += (printable.width() - hw - cellsSize.width()) / 2;
        if (settings.vCenter)
            origin.ry() += (printable.height() - hh - cellsSize.height()) / 2;
        origin += QPointF(hw, hh);
        const QRectF cellsArea(origin * toPt, cellsSize * toPt);
        auto x = [&](int c) { return (origin.x() + pages.colOffset(c) - pages.colOffset(cols.first)) * toPt; };
        auto y = [&](int r) { return (origin.y() + pages.rowOffset(r) - pages.rowOffset(rows.first)) * toPt; };

        QVector<TextCell> cells;
        for (int r = rows.first; r <= rows.last; ++r) {
            for (int c = cols.first; c <= cols.last; ++c) {
                if (s.rowHidden[r] || s.colHidden[c])
                    continue;
                const int m = s.mergeAt(c, r);
                if (m >= 0 && (s.merges[m].c1 != c || s.merges[m].r1 != r))
                    continue;
                const Cell &cell = s.cell(c, r);
                const CellRange block = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
                const QRectF rect(QPointF(x(block.c1), y(block.r1)), QPointF(x(block.c2 + 1), y(block.r2 + 1)));
                QRectF mark;
                bool placed = true;
                if (cell.picture >= 0) {
                    QImage image;
                    image.loadFromData(book.pictures.value(cell.picture).bytes);
                    mark = pictureBox(rect, image.size(), cell, pages.scale() * 254.0 / 96.0 * toPt);
                    placed = cell.pictureFit == 0 && cell.pictureHAlign == 2 && cell.pictureVAlign == 2;
                }
                if (rects && page == 0)
                    rects->insert({c, r}, rect);
                if (cell.text.isEmpty() || cell.contentHidden || cell.printHide || cell.type == 4)
                    continue;
                cells.append({c, r, rect, cellDisplayText(cell.text), {}, mark, placed});
            }
        }
        res.cells += cells.size();
        for (const Word &w : pdf.words) {
            if (w.page != page)
                continue;
            const QPointF centre = w.box.center();
            auto home
                = std::find_if(cells.begin(), cells.end(), [&](const TextCell &t) { return t.rect.contains(centre); });
            if (home == cells.end()) {
                // Headers and footers lie in the margins, outside every cell.
                if (cellsArea.contains(centre)) {
                    ++res.outside;
                    res.faults << QStringLiteral("%1: \"%2\" drawn outside every text cell").arg(where, w.text);
                }
                continue;
            }
            home->words.append(w);
            const QRectF allowed = home->rect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
            if (!allowed.contains(w.box)) {
                ++res.clipped;
                res.faults << QStringLiteral("%1: \"%2\" of (%3, %4) runs over its cell's edge")
                                  .arg(where, w.text)
                                  .arg(home->c)
                                  .arg(home->r);
            }
        }
        for (TextCell &t : cells) {
            // Reading order: lines top to bottom, words left to right within a line.
            std::stable_sort(t.words.begin(), t.words.end(), [](const Word &a, const Word &b) {
                const double line = std::min(a.box.height(), b.box.height()) / 2;
                if (std::abs(a.box.center().y() - b.box.center().y()) > line)
                    return a.box.center().y() < b.box.center().y();
                return a.box.left() < b.box.left();
            });
            QString joined;
            double area = 0, covered = 0;
            for (const Word &w : t.words) {
                joined += w.text;
                const QRectF under = w.box.intersected(t.mark);
                area += w.box.width() * w.box.height();
                covered += under.isValid() ? under.width() * under.height() : 0;
            }
            if (!t.mark.isEmpty() && !t.markPlaced && covered >= 0.25 * area && area > 0) {
                ++res.overlapping;
                res.faults
                    << QStringLiteral("%1: the picture of (%2, %3) covers its value").arg(where).arg(t.c).arg(t.r);
            }
            const bool cutReported = reported.contains({t.c, t.r});
            // The printed lines of the cell, each read left to right: every piece that must not
            // break lies within one of them.
            QStringList lines;
            double lineY = 0;
            for (int i = 0; i < t.words.size(); ++i) {
                const Word &w = t.words[i];
                if (i == 0 || std::abs(w.box.center().y() - lineY) > w.box.height() / 2) {
                    lines.append(QString());
                    lineY = w.box.center().y();
                }
                lines.last() += squeezed(w.text);
            }
            if (!cutReported) {
                for (const QString &piece : unbreakables(t.text)) {
                    const QString whole = squeezed(piece);
                    if (std::none_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(whole); })) {
                        ++res.split;
                        res.faults << QStringLiteral("%1: \"%2\" of (%3, %4) is broken across lines: %5")
                                          .arg(where, piece)
                                          .arg(t.c)
                                          .arg(t.r)
                                          .arg(lines.join(QStringLiteral(" / ")));
                    }
                }
            }
            const QString got = squeezed(joined), want = squeezed(t.text);
            if (printed)
                printed->insert({t.c, t.r}, got);
            if (got != want && cutReported && printsCutAsItShould(got, t.text)) {
                // Cut at its edge, as the print said it would be: its beginning is on paper.
                ++res.cut;
            } else if (got != want) {
                ++res.clipped;
                res.faults << QStringLiteral("%1: (%2, %3) prints \"%4\" for \"%5\"%6")
                                  .arg(where)
                                  .arg(t.c)
                                  .arg(t.r)
                                  .arg(got, want, cutReported ? QStringLiteral(" (reported cut)") : QString());
            } else if (cutReported) {
                res.faults
                    << QStringLiteral("%1: (%2, %3) reported cut but printed whole").arg(where).arg(t.c).arg(t.r);
            }
        }
    }
    if (sizes) {
        for (const SizedText &t : *sizes) {
            if (res.smallest == 0 || t.points < res.smallest)
                res.smallest = t.points;
            // Sizes come to a third of a point, cut down: a text at the floor comes to it
            // exactly, one a hair under it (5.95 pt) a third lower.
            if (t.points < floor - 0.01) {
                ++res.small;
                res.faults << QStringLiteral("%1: \"%2\" printed at %3 pt").arg(where, t.text).arg(t.points);
            }
        }
    }
    return res;
}

// A cell (column, row) that moved or changed height on paper from was to is, as a line of a
// failure message.
inline QString movedLine(const QPair<int, int> &cell, const QRectF &was, const QRectF &is)
{
    return QStringLiteral("(%1, %2): %3 pt high at %4 pt -> %5 pt at %6 pt")
        .arg(cell.first)
        .arg(cell.second)
        .arg(was.height())
        .arg(was.top())
        .arg(is.height())
        .arg(is.top());
}

} // namespace printcheck
