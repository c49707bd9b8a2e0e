#include "CellExcelExport.h"

#include "CellBiffDrawing.h"
#include "CellBiffSheet.h"
#include "CellBiffStream.h"
#include "CellBiffStyles.h"
#include "CellCompoundFile.h"
#include "CellLog.h"
#include "CellPaginator.h"
#include "CellWorkbook.h"
#include "YDKAtomicFile.h"

#include <QFileInfo>
#include <QVector>

namespace {

enum : quint16 {
    InterfaceHdr = 0x00E1,
    Mms = 0x00C1,
    InterfaceEnd = 0x00E2,
    WriteAccess = 0x005C,
    CodePage = 0x0042,
    Dsf = 0x0161,
    TabId = 0x013D,
    FnGroupCount = 0x009C,
    WindowProtect = 0x0019,
    Protect = 0x0012,
    Password = 0x0013,
    Prot4Rev = 0x01AF,
    Prot4RevPass = 0x01BC,
    Window1 = 0x003D,
    Backup = 0x0040,
    HideObj = 0x008D,
    DateMode = 0x0022,
    Precision = 0x000E,
    RefreshAll = 0x01B7,
    BookBool = 0x00DA,
    UseSelfs = 0x0160,
    BoundSheet = 0x0085,
    Country = 0x008C,
    SupBook = 0x01AE,
    ExternSheet = 0x0017,
    Name = 0x0018,
};

// The class id readers recognise an Excel workbook's storage by.
const char ExcelClassId[16] = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, char(0xC0), 0, 0, 0, 0, 0, 0, 0x46};

// Each sheet's print area is the block our own print covers. Without it a reader prints what it
// deems used, and a long single-line text, which our print shrinks into its cell, would add
// blank pages to the right.
void writePrintAreas(const CellWorkbook &book, CellBiffStream &out)
{
    QVector<int> sheets;
    QVector<CellRange> areas;
    for (int s = 0; s < book.sheets.size(); ++s) {
        const CellPaginator pages(book, s);
        if (pages.pageCount() == 0)
            continue;
        const CellRange area {pages.colBands().first().first, pages.rowBands().first().first,
            pages.colBands().last().last, pages.rowBands().last().last};
        if (area.c1 > CellBiffSheet::MaxCols || area.r1 > CellBiffSheet::MaxRows)
            continue;
        sheets.append(s);
        areas.append(area);
    }
    if (sheets.isEmpty())
        return;
    // The workbook refers to its own sheets through one entry per sheet.
    out.write(SupBook, CellBiffRecord().u16(book.sheets.size()).u16(0x0401));
    CellBiffRecord refs;
    refs.u16(book.sheets.size());
    for (int s = 0; s < book.sheets.size(); ++s)
        refs.u16(0).u16(s).u16(s);
    out.write(ExternSheet, refs);
    for (int k = 0; k < sheets.size(); ++k) {
        const CellRange &a = areas[k];
        CellBiffRecord name;
        name.u16(0x0020).u8(0).u8(1).u16(11).u16(0).u16(sheets[k] + 1).u32(0); // built-in, local to the sheet
        name.u8(0).u8(0x06); // the built-in name "Print_Area"
        name.u8(0x3B).u16(sheets[k]); // an absolute area on that sheet
        name.u16(a.r1 - 1).u16(std::min(a.r2, CellBiffSheet::MaxRows) - 1);
        name.u16(a.c1 - 1).u16(std::min(a.c2, CellBiffSheet::MaxCols) - 1);
        out.write(Name, name);
    }
}

} // namespace

QString CellExcelExport::sheetName(const QString &label, QStringList &taken, int index)
{
    QString name = label;
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    auto cut = [](QString text, int size) {
        if (text.size() > size) {
            text.truncate(size);
            if (text.at(text.size() - 1).isHighSurrogate())
                text.chop(1);
        }
        while (text.endsWith(QLatin1Char('\'')))
            text.chop(1);
        return text;
    };
    name = cut(name, 31);
    if (name.isEmpty())
        name = QStringLiteral("Sheet%1").arg(index + 1);
    QString unique = name;
    for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        unique = cut(name, 31 - suffix.size()) + suffix;
    }
    taken.append(unique);
    return unique;
}

QByteArray CellExcelExport::bytes(
    const CellWorkbook &book, const QVector<QSize> &fits, bool fills, const CellWorkbook *paper)
{
    CellBiffStyles styles(book, fills);
    CellBiffStrings strings;
    const CellBiffDrawing drawing(book);
    QVector<CellBiffStream> sheets(book.sheets.size());
    for (int s = 0; s < book.sheets.size(); ++s) {
        // Without a fit of the print's, the pages our own pagination makes: a reader whose
        // fonts and widths come out a little larger then shrinks the sheet instead of printing
        // its last column alone on further pages.
        QSize fit = fits.value(s);
        if (!fit.isValid() || fit.isEmpty()) {
            const CellPaginator pages(book, s);
            fit = pages.pageCount() > 0 ? QSize(pages.colBands().size(), pages.rowBands().size()) : QSize();
        }
        CellBiffSheet::write(book, s, fit, styles, strings, drawing, sheets[s], paper);
    }

    CellBiffStream g;
    g.writeBof(CellBiffStream::Globals);
    g.write(InterfaceHdr, CellBiffRecord().u16(1200));
    g.write(Mms, CellBiffRecord().u16(0));
    g.write(InterfaceEnd, CellBiffRecord());
    CellBiffRecord access;
    access.string(QStringLiteral("YDK"));
    g.write(WriteAccess, access.raw(QByteArray(112 - access.size(), ' ')));
    g.write(CodePage, CellBiffRecord().u16(1200)); // UTF-16
    g.write(Dsf, CellBiffRecord().u16(0));
    CellBiffRecord tabs;
    for (int s = 0; s < book.sheets.size(); ++s)
        tabs.u16(s + 1);
    g.write(TabId, tabs);
    g.write(FnGroupCount, CellBiffRecord().u16(14));
    g.write(WindowProtect, CellBiffRecord().u16(0));
    g.write(Protect, CellBiffRecord().u16(0));
    g.write(Password, CellBiffRecord().u16(0));
    g.write(Prot4Rev, CellBiffRecord().u16(0));
    g.write(Prot4RevPass, CellBiffRecord().u16(0));
    g.write(Window1, CellBiffRecord().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x38).u16(0).u16(0).u16(1).u16(600));
    g.write(Backup, CellBiffRecord().u16(0));
    g.write(HideObj, CellBiffRecord().u16(0));
    g.write(DateMode, CellBiffRecord().u16(0));
    g.write(Precision, CellBiffRecord().u16(1));
    g.write(RefreshAll, CellBiffRecord().u16(0));
    g.write(BookBool, CellBiffRecord().u16(0));
    styles.write(g);
    g.write(UseSelfs, CellBiffRecord().u16(1));
    QVector<int> positions;
    QStringList names;
    for (int s = 0; s < book.sheets.size(); ++s) {
        positions.append(g.pos() + 4);
        g.write(BoundSheet, CellBiffRecord().u32(0).u8(0).u8(0).shortString(sheetName(book.sheets[s].label, names, s)));
    }
    g.write(Country, CellBiffRecord().u16(1).u16(86));
    writePrintAreas(book, g);
    drawing.writeGroup(g);
    g.writeStrings(strings.unique, strings.references);
    g.writeEof();

    // Each sheet's entry names where its records start in the stream.
    QByteArray stream = g.bytes();
    quint32 at = quint32(stream.size());
    for (int s = 0; s < sheets.size(); ++s) {
        g.patch32(positions[s], at);
        at += quint32(sheets[s].bytes().size());
    }
    stream = g.bytes();
    for (const CellBiffStream &sheet : qAsConst(sheets))
        stream += sheet.bytes();
    return CellCompoundFile::build(
        {{QStringLiteral("Workbook"), stream}}, QByteArray(ExcelClassId, int(sizeof ExcelClassId)));
}

bool CellExcelExport::write(
    const CellWorkbook &book, const QString &path, const QVector<QSize> &fits, bool fills, const CellWorkbook *paper)
{
    // Under its name only whole, as every file written for the user, and into the folder judged
    // and held once, as a PDF export writes: its path may lead elsewhere by the time the file is
    // made or takes its name.
    const YDKAtomicFile::Folder folder = YDKAtomicFile::openNamedFileFolder(path);
    if (!folder.isOpen())
        return false;
    const QByteArray workbook = bytes(book, fits, fills, paper);
    YDKAtomicFile::Writer file(folder, QFileInfo(path).fileName());
    file.skipFolderFlush();
    return file.append(workbook.constData(), workbook.size()) && file.commit() == YDKAtomicFile::Result::Written;
}
