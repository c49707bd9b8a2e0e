// Print settings (saved with the document, except the number of copies) and the print jobs.
#include "CellOperations_p.h"

#include "CellPaginator.h"
#include "CellPrinting.h"

struct CellOperations::Print
{
    // (side) 0 left, 1 top, 2 right, 3 bottom.
    static QVariant printGetMargin(CellControl &x, CellArgs &a)
    {
        const int k = a.i(0);
        return k >= 0 && k < 4 ? x.m_book.print.margins[k] : 0;
    }

    // (top, left, bottom, right) while the getter counts left, top, right, bottom.
    static QVariant printSetMargin(CellControl &x, CellArgs &a)
    {
        int *m = x.m_book.print.margins;
        m[1] = a.i(0);
        m[0] = a.i(1);
        m[3] = a.i(2);
        m[2] = a.i(3);
        return 1;
    }

    static QVariant printGetOrient(CellControl &x, CellArgs &) { return x.m_book.print.orient; }

    static QVariant printSetOrient(CellControl &x, CellArgs &a)
    {
        return store(x.m_book.print.orient, a.i(0) != 0 ? 1 : 0);
    }

    static QVariant printGetScale(CellControl &x, CellArgs &) { return x.m_book.print.scale; }

    static QVariant printSetScale(CellControl &x, CellArgs &a)
    {
        if (!(a.d(0) > 0))
            return 0;
        x.m_book.print.scale = a.d(0);
        return 1;
    }

    static QVariant printGetPrintArea(CellControl &x, CellArgs &a)
    {
        const int k = a.i(0);
        return k >= 0 && k < 4 ? x.m_book.print.area[k] : 0;
    }

    static QVariant printRange(CellControl &x, CellArgs &a)
    {
        for (int k = 0; k < 4; ++k)
            x.m_book.print.area[k] = a.i(k);
        return 1;
    }

    // 4 both headings repeat, 2 the row heading, 1 the column heading, 0 none.
    static QVariant getPrintLabel(CellControl &x, CellArgs &)
    {
        const CellPrintSettings &p = x.m_book.print;
        return p.labelCols && p.labelRows ? 4 : p.labelRows ? 2 : p.labelCols ? 1 : 0;
    }

    static QVariant printLabel(CellControl &x, CellArgs &a)
    {
        x.m_book.print.labelCols = a.i(0) != 0;
        x.m_book.print.labelRows = a.i(1) != 0;
        return 1;
    }

    // Headers and footers have a left, centre and right part; the getters join them with "|".
    static QString joined(const QString *parts)
    {
        return QStringList {parts[0], parts[1], parts[2]}.join(QLatin1Char(0x7c));
    }
    static QVariant setParts(QString *parts, CellArgs &a)
    {
        for (int k = 0; k < 3; ++k)
            parts[k] = a.s(k);
        return 1;
    }
    static QVariant printGetHeader(CellControl &x, CellArgs &) { return joined(x.m_book.print.header); }
    static QVariant printGetFooter(CellControl &x, CellArgs &) { return joined(x.m_book.print.footer); }
    static QVariant printSetHead(CellControl &x, CellArgs &a) { return setParts(x.m_book.print.header, a); }
    static QVariant printSetFoot(CellControl &x, CellArgs &a) { return setParts(x.m_book.print.footer, a); }

    static QVariant printGetHAlign(CellControl &x, CellArgs &) { return x.m_book.print.hCenter; }
    static QVariant printGetVAlign(CellControl &x, CellArgs &) { return x.m_book.print.vCenter; }

    // (horizontal, vertical): centred on the page when positive.
    static QVariant printSetAlign(CellControl &x, CellArgs &a)
    {
        x.m_book.print.hCenter = a.i(0) > 0 ? 1 : 0;
        x.m_book.print.vCenter = a.i(1) > 0 ? 1 : 0;
        return 1;
    }

    static QVariant printGetPageBreak(CellControl &x, CellArgs &) { return x.m_book.print.pageBreak; }

    static QVariant printPageBreak(CellControl &x, CellArgs &a) { return store(x.m_book.print.pageBreak, a.i(0)); }

    static QVariant printGetAdjustPageLen(CellControl &x, CellArgs &) { return x.m_book.print.adjustPageLen; }

    static QVariant printAdjustPageLen(CellControl &x, CellArgs &a)
    {
        return store(x.m_book.print.adjustPageLen, a.i(0));
    }

    static QVariant getMergeRangePrintAttr(CellControl &x, CellArgs &) { return x.m_book.print.mergeAttr; }

    static QVariant setMergeRangePrintAttr(CellControl &x, CellArgs &a)
    {
        return store(x.m_book.print.mergeAttr, a.i(1));
    }

    static QVariant printPara(CellControl &x, CellArgs &a)
    {
        for (int k = 0; k < 4; ++k)
            x.m_book.print.para[k] = a.i(k);
        return 1;
    }

    // (k): option k of PrintPara as set (0 grid lines, 1 single colour), so a page setup shows
    // the options the table prints with.
    static QVariant printGetPara(CellControl &x, CellArgs &a)
    {
        const int k = a.i(0);
        return k >= 0 && k < 4 ? x.m_book.print.para[k] : 0;
    }

    static QVariant printPara1(CellControl &x, CellArgs &a)
    {
        x.m_book.print.para1[0] = a.i(0);
        x.m_book.print.para1[1] = a.i(1);
        return 1;
    }

    // Kept by the control, not the document.
    static QVariant printSetPrintCopies(CellControl &x, CellArgs &a) { return store(x.m_copies, std::max(1, a.i(0))); }

    static QVariant getPrinter(CellControl &x, CellArgs &) { return x.m_book.print.printer; }

    static QVariant setPrinter(CellControl &x, CellArgs &a) { return store(x.m_book.print.printer, a.s(0)); }

    static QVariant printGetPages(CellControl &x, CellArgs &a)
    {
        x.ensureFormulas();
        return CellPaginator(x.m_book, a.i(0)).pageCount();
    }

    // (copies, sheet): one copy whatever the first value says.
    static QVariant printSheet(CellControl &x, CellArgs &a)
    {
        takeTypedText(x);
        x.ensureFormulas();
        return done(CellPrinting::printSheet(x.m_book, a.i(1), CellControl::now(), tableName(x)));
    }

    // (path, …): the three numbers change nothing; every sheet goes into the one file.
    static QVariant exportPdfFile(CellControl &x, CellArgs &a)
    {
        takeTypedText(x);
        x.ensureFormulas();
        return done(CellPrinting::exportPdf(x.m_book, a.s(0), CellControl::now(), tableName(x)));
    }

    // The table's name as the project shows it, for "&N"; kept by the control (on the object
    // that dies with it), not the document.
    static QString tableName(CellControl &x) { return x.m_context->property("tableName").toString(); }
    static QVariant printSetTableName(CellControl &x, CellArgs &a)
    {
        x.m_context->setProperty("tableName", a.s(0));
        return 1;
    }
    static QVariant printGetTableName(CellControl &x, CellArgs &) { return tableName(x); }

    // (sheet, pages wide, pages tall): what the print engine fitted the sheet to, for the page
    // setup of an exported workbook; 0 pages clears it. Kept by the control, not the document.
    static QVariant printSetFitPages(CellControl &x, CellArgs &a)
    {
        const int sheet = a.i(0);
        if (sheet < 0 || sheet >= x.m_book.sheets.size())
            return 0;
        QVariantList fits = x.m_context->property(printFitPagesKey).toList();
        while (fits.size() <= sheet)
            fits.append(QSize());
        fits[sheet] = a.i(1) > 0 && a.i(2) > 0 ? QSize(a.i(1), a.i(2)) : QSize();
        x.m_context->setProperty(printFitPagesKey, fits);
        return 1;
    }

    // (sheet): the cells whose text a print would cut, each as [column, row, text, "###"], row
    // by row; the last is true where a value prints as "###".
    static QVariant getPrintCutCells(CellControl &x, CellArgs &a)
    {
        x.ensureFormulas();
        QVariantList out;
        for (const CellPageRenderer::CutCell &cut : CellPrinting::cutCells(x.m_book, a.i(0)))
            out.append(QVariant(QVariantList {cut.col, cut.row, cut.text, cut.hashed}));
        return out;
    }

    // (sheet, page, width): the printed page as a picture of the paper, width pixels wide.
    static QVariant printPageImage(CellControl &x, CellArgs &a)
    {
        x.ensureFormulas();
        return CellPrinting::pageImage(x.m_book, a.i(0), a.i(1), a.i(2), CellControl::now(), tableName(x));
    }

    // (sheet, width): every printed page of the sheet, as PrintPageImage paints them, from one
    // pagination; a list of pictures.
    static QVariant printPageImages(CellControl &x, CellArgs &a)
    {
        x.ensureFormulas();
        QVariantList out;
        for (const QImage &image : CellPrinting::pageImages(x.m_book, a.i(0), a.i(1), CellControl::now(), tableName(x)))
            out.append(image);
        return out;
    }

    // (k): the paper the pages print on, 0 its width and 1 its height in tenths of a millimetre,
    // the orientation applied.
    static QVariant printGetPaperSize(CellControl &x, CellArgs &a)
    {
        const QSizeF paper = CellPrinting::paperSize(x.m_book);
        return qRound(a.i(0) == 0 ? paper.width() : paper.height());
    }

    static QVariant setCellPrintHide(CellControl &x, CellArgs &a)
    {
        return storeIn(addressed(x, a), &Cell::printHide, a.i(3) != 0);
    }
};

CellOperations::Table CellOperations::print()
{
    return {
        {"PrintGetMargin", 1, Reads, &Print::printGetMargin},
        {"PrintSetMargin", 4, Changes | ValuesOnly, &Print::printSetMargin},
        {"PrintGetOrient", 0, Reads, &Print::printGetOrient},
        {"PrintSetOrient", 1, Changes | ValuesOnly, &Print::printSetOrient},
        {"PrintGetScale", 0, Reads, &Print::printGetScale},
        {"PrintSetScale", 1, Changes | ValuesOnly, &Print::printSetScale},
        {"PrintGetPrintArea", 2, Reads, &Print::printGetPrintArea},
        {"PrintRange", 4, Changes | ValuesOnly, &Print::printRange},
        {"GetPrintLabel", 0, Reads, &Print::getPrintLabel},
        {"PrintLabel", 2, Changes | ValuesOnly, &Print::printLabel},
        {"PrintGetHeader", 0, Reads, &Print::printGetHeader},
        {"PrintGetFooter", 0, Reads, &Print::printGetFooter},
        {"PrintSetHead", 3, Changes | ValuesOnly, &Print::printSetHead},
        {"PrintSetFoot", 3, Changes | ValuesOnly, &Print::printSetFoot},
        {"PrintGetHAlign", 1, Reads, &Print::printGetHAlign},
        {"PrintGetVAlign", 1, Reads, &Print::printGetVAlign},
        {"PrintSetAlign", 2, Changes | ValuesOnly, &Print::printSetAlign},
        {"PrintGetPageBreak", 1, Reads, &Print::printGetPageBreak},
        {"PrintPageBreak", 1, Changes | ValuesOnly, &Print::printPageBreak},
        {"PrintGetAdjustPageLen", 1, Reads, &Print::printGetAdjustPageLen},
        {"PrintAdjustPageLen", 1, Changes | ValuesOnly, &Print::printAdjustPageLen},
        {"GetMergeRangePrintAttr", 1, Reads, &Print::getMergeRangePrintAttr},
        {"SetMergeRangePrintAttr", 2, Changes | ValuesOnly, &Print::setMergeRangePrintAttr},
        {"PrintPara", 4, Changes | ValuesOnly, &Print::printPara},
        {"PrintGetPara", 1, Reads, &Print::printGetPara},
        {"PrintPara1", 2, Changes | ValuesOnly, &Print::printPara1},
        {"PrintSetPrintCopies", 1, Reads, &Print::printSetPrintCopies},
        {"GetPrinter", 0, Reads, &Print::getPrinter},
        {"SetPrinter", 1, Changes | ValuesOnly, &Print::setPrinter},
        {"SetCellPrintHide", 4, Changes | ValuesOnly, &Print::setCellPrintHide},
        {"PrintGetPages", 1, Reads, &Print::printGetPages},
        {"PrintSheet", 2, Reads, &Print::printSheet},
        {"ExportPdfFile", 4, Reads, &Print::exportPdfFile},
        {"PrintSetTableName", 1, Reads, &Print::printSetTableName},
        {"PrintGetTableName", 0, Reads, &Print::printGetTableName},
        {"PrintSetFitPages", 3, Reads, &Print::printSetFitPages},
        {"GetPrintCutCells", 1, Reads, &Print::getPrintCutCells},
        {"PrintPageImage", 3, Reads, &Print::printPageImage},
        {"PrintPageImages", 2, Reads, &Print::printPageImages},
        {"PrintGetPaperSize", 1, Reads, &Print::printGetPaperSize},
    };
}
