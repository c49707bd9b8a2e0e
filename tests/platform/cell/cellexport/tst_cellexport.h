// The ".xls" export's tests: the test class its sources share (the file and what readers make of
// it in tst_cellexport.cpp, values shown whole or as "###" where paper shows them in
// tst_cellexportvalues.cpp) and their helpers.
#pragma once

#include "CellBiffSheet.h"
#include "CellBiffStyles.h"
#include "CellControl.h"
#include "CellExcelExport.h"
#include "CellPaginator.h"
#include "CellPainter.h"
#include "CellPrintLayout.h"
#include "CellTextLines.h"
#include "CellValueReading.h"
#include "CellWorkbook.h"
#include "OfficeConversion.h"
#include "OfficeFonts.h"
#include "TemplateLibrary.h"
#include "XlrdRead.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

#include <freexl.h>

#include <memory>

namespace cellexporttest {

inline QVariant call(CellControl &c, const char *signature, QVariantList args = {})
{
    return c.invoke(signature, args);
}

// What a reader must find in a cell: nothing, a text, or a number.
struct Expected
{
    enum Kind { Empty, Text, Number } kind = Empty;
    QString text;
    double number = 0;
};

// A text as the program writes a number it accepted: an optional minus, digits without a
// leading zero before further digits, at most one point with digits after it, at most 15 digits
// in all, and not a minus zero.
inline bool plainDecimal(const QString &t)
{
    int at = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, point = -1;
    bool nonZero = false;
    for (int i = at; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('.') && point < 0 && i > at) {
            point = i;
        } else if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            ++digits;
            nonZero = nonZero || t[i] != QLatin1Char('0');
        } else {
            return false;
        }
    }
    const int intDigits = (point < 0 ? t.size() : point) - at;
    if (digits == 0 || intDigits == 0 || point == t.size() - 1 || digits > 15)
        return false;
    if (intDigits > 1 && t[at] == QLatin1Char('0'))
        return false;
    return at == 0 || nonZero;
}

inline Expected expected(const CellSheet &s, int c, int r)
{
    Expected e;
    const int m = s.mergeAt(c, r);
    if (m >= 0 && !(s.merges[m].c1 == c && s.merges[m].r1 == r))
        return e; // covered by a merged block
    const Cell &cell = s.cell(c, r);
    if (cell.contentHidden)
        return e;
    if (cell.type == 4) {
        const double v = cell.hasNumber ? cell.number : cell.text.toDouble();
        return {Expected::Text, v != 0 ? QStringLiteral("\u2611") : QStringLiteral("\u2610"), 0};
    }
    if (cell.text.isEmpty())
        return e;
    bool numeric = false;
    const double parsed = cell.text.toDouble(&numeric);
    if (cell.hasNumber)
        return {Expected::Number, cell.text, cell.number};
    if (!cell.formula.isEmpty() && numeric)
        return {Expected::Number, cell.text, parsed};
    if (cell.format.numType != 7 && plainDecimal(cell.text))
        return {Expected::Number, cell.text, parsed};
    // Any other value alone goes as the number or date it spells, wherever it stands.
    cellvalue::Reading reading;
    if (celltext::isOneValue(cell.text) && cellvalue::read(cell.text, &reading)
        && (reading.date || cell.format.numType != 7))
        return {Expected::Number, cell.text, reading.number};
    QString text = cell.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return {Expected::Text, text.left(32767), 0};
}

inline QStringList exportedNames(const CellWorkbook &book)
{
    QStringList names;
    for (int s = 0; s < book.sheets.size(); ++s)
        CellExcelExport::sheetName(book.sheets[s].label, names, s);
    return names;
}

// A CSV file as the office suite writes it: comma, double quotes doubled inside quoted fields.
inline QVector<QStringList> parseCsv(const QString &text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (ch == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else if (ch != QLatin1Char('\r')) {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

// What the office suite's flat XML holds per sheet: merged blocks as (c1, r1, c2, r2) from 1,
// and the cells (column, row) its pictures are anchored in.
struct Fods
{
    QMap<QString, QVector<CellRange>> merges;
    QMap<QString, QVector<QPoint>> pictures;
};

inline Fods readFods(const QString &path)
{
    Fods fods;
    auto &out = fods.merges;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fods;
    QXmlStreamReader x(&f);
    QString sheet;
    int row = 0, col = 0, rowRepeat = 1, cellCol = 0;
    auto number = [&x](const char *attr) {
        const QString v = x.attributes().value(QStringLiteral("table:") + QLatin1String(attr)).toString();
        return v.isEmpty() ? 1 : v.toInt();
    };
    while (!x.atEnd()) {
        x.readNext();
        const QStringRef name = x.name();
        if (x.isStartElement() && x.qualifiedName() == QLatin1String("table:table")) {
            sheet = x.attributes().value(QStringLiteral("table:name")).toString();
            out[sheet];
            row = 1;
        } else if (x.isStartElement() && name == QLatin1String("table-row")) {
            rowRepeat = number("number-rows-repeated");
            col = 1;
        } else if (x.isEndElement() && name == QLatin1String("table-row")) {
            row += rowRepeat;
        } else if (x.isStartElement()
            && (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell"))) {
            const int across = number("number-columns-spanned"), down = number("number-rows-spanned");
            if (across > 1 || down > 1)
                out[sheet].append({col, row, col + across - 1, row + down - 1});
            cellCol = col;
            col += number("number-columns-repeated");
        } else if (x.isStartElement() && x.qualifiedName() == QLatin1String("draw:image")) {
            fods.pictures[sheet].append(QPoint(cellCol, row));
        }
    }
    return fods;
}

inline int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A form of values our screen and print shrink into their cells, for the readers to show whole.
CellWorkbook readerFitForm();

} // namespace cellexporttest

class tst_CellExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileIsACompoundWorkbook();
    void freexlReadsEveryCell_data();
    void freexlReadsEveryCell();
    void officeReadsTheSameTexts();
    void officeKeepsMergesAndPictures();
    void officePrintsAsManyPages();
    void officePrintsOnTheFittedPages();
    void officeShowsEveryValueWhole();
    void xlrdReadsNumbersAndCodes_data();
    void xlrdReadsNumbersAndCodes();
    void readersShowHashesWherePaperDoes_data();
    void readersShowHashesWherePaperDoes();
    void officePrintsHashesWherePaperDoes();
    void officeShowsACutTextsBeginning();
    void readersKeepEveryFormOneKind_data();
    void readersKeepEveryFormOneKind();
    void officePrintsEveryFormWholeOrHashed_data();
    void officePrintsEveryFormWholeOrHashed();
    void officeShowsEveryValueOnceWidened();
    void officePrintsNothingUnderTheLeastSize_data();
    void officePrintsNothingUnderTheLeastSize();
    void longestTextIsCutAtTheLimit();
    void largeWorkbookNeedsMoreThanOneFatMap();
    void sheetNames_data();
    void sheetNames();
    void headerCodes_data();
    void headerCodes();
    void unwritablePathAnswersZero();

private:
    struct Case
    {
        QString name;
        std::unique_ptr<CellControl> control;
        QString path;
    };
    void addCase(const QString &name, const CellWorkbook &book);
    Case *findCase(const QString &name);
    // The office suite's conversion of every exported case, and of the forms only one check
    // reads, to kind ("csv", "fods" or "pdf"): made once per kind, in one start of the suite.
    const officeconversion::Run &officeConverted(const QString &kind);
    // The folder the conversion to kind wrote to.
    QString convertedFolder(const QString &kind) const { return m_dir.filePath(QStringLiteral("office-") + kind); }
    // The path of name.xls, the workbook book() makes exported there on the first call; empty if
    // the export failed.
    QString exportedOnce(const QString &name, CellWorkbook (*book)());
    // The form of values paper prints as "###" and of values it prints whole, exported once.
    QString hashesForm();
    QString cutForm();
    // Every form of a value alone in a cell too narrow for it and in a wide one, exported once.
    QString formsForm();
    // The sweep of values in columns of every width, exported at paper's sizes.
    QString sweepForm();
    // The form of texts longer than a cell may hold, exported once.
    QString limitForm();

    QTemporaryDir m_dir;
    std::vector<Case> m_cases;
    QMap<QString, officeconversion::Run> m_converted;
};
