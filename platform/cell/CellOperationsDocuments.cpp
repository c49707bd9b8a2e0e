// Files and document settings.
#include "CellBiffSheet.h"
#include "CellDocument.h"
#include "CellExcelExport.h"
#include "CellOperations_p.h"
#include "CellPrintLayout.h"
#include "QAxWidget.h"

#include "YDKAtomicFile.h"

#include <QFile>

struct CellOperations::Documents
{
    static QVariant closeFile(CellControl &x, CellArgs &)
    {
        x.m_lastSaved.clear();
        return 1;
    }

    static QVariant readFromBuffer(CellControl &x, CellArgs &a)
    {
        CellWorkbook book;
        if (x.m_rejectReads || !CellDocument::load(a.bytes(0), &book))
            return -1;
        x.setWorkbook(std::move(book));
        return 1;
    }

    // (control): the document another spreadsheet control holds, taken over without a file:
    // what its save read back with ReadFromBuffer would give. -1 for anything but our control.
    static QVariant readFromControl(CellControl &x, CellArgs &a)
    {
        auto *host = qobject_cast<QAxWidget *>(a.at(0).value<QObject *>());
        auto *other = host ? dynamic_cast<CellControl *>(host->controlObject()) : nullptr;
        if (x.m_rejectReads || !other || other == &x)
            return -1;
        takeTypedText(*other);
        other->ensureFormulas();
        x.setWorkbook(CellWorkbook(other->m_book));
        return 1;
    }

    static QVariant saveFile(CellControl &x, CellArgs &a)
    {
        takeTypedText(x);
        if (x.m_failSaves != 0) {
            if (x.m_failSaves > 0)
                --x.m_failSaves;
            return 0;
        }
        x.ensureFormulas();
        const QByteArray bytes = CellDocument::save(x.m_book);
        // Too large to be read back: the save fails rather than leave a file that cannot open.
        if (bytes.isEmpty())
            return 0;
        // Whole or not at all, keeping what the file there may be (a private save file stays
        // the owner's); a refused write leaves why for the caller (YDKAtomicFile::lastFailure).
        const QString path = a.s(0);
        const QFileDevice::Permissions permissions
            = QFile::exists(path) ? QFile::permissions(path) : YDKAtomicFile::kNewFilePermissions;
        YDKAtomicFile::Writer file(path);
        file.skipFolderFlush(); // as the toolkit's save file did: the file flushed, its folder not
        if (!file.append(bytes.constData(), bytes.size()) || file.commit(permissions) != YDKAtomicFile::Result::Written)
            return 0;
        x.m_lastSaved = a.s(0);
        return 1;
    }

    // The document handed back in memory, the editor left open as it is (a save taken while the
    // user types). ([flags]) 1: with the text being typed as that cell's value; else the cells'
    // own.
    static QVariant saveToBuffer(CellControl &x, CellArgs &a)
    {
        if (x.m_failSaves != 0) {
            if (x.m_failSaves > 0)
                --x.m_failSaves;
            return QByteArray();
        }
        if (a.size() > 0 && (a.i(0) & 1) && x.m_editorOpen)
            return CellDocument::save(x.workbookWithEditorText());
        x.ensureFormulas();
        return CellDocument::save(x.m_book);
    }

    static QVariant exportExcelFile(CellControl &x, CellArgs &a)
    {
        takeTypedText(x);
        x.ensureFormulas();
        QVector<QSize> fits;
        for (const QVariant &fit : x.m_context->property(printFitPagesKey).toList())
            fits.append(fit.toSize());
        // Flag 1: without the cells' fills, which a print never shows. Flag 2: each sheet as paper
        // prints it (the sheet's print layout), the document keeping its own: paper's column
        // widths, row heights and font sizes, so a reader printing it at the sheet's own print
        // scale puts on its page what our print puts there, nothing smaller; taken from the
        // control given third, a copy of this one already fitted as a print fits it, else laid out
        // here.
        const int flags = a.size() < 2 ? 0 : a.i(1);
        if (!(flags & 2))
            return CellExcelExport::write(x.m_book, a.s(0), fits, !(flags & 1)) ? 1 : 0;
        auto *host = a.size() < 3 ? nullptr : qobject_cast<QAxWidget *>(a.at(2).value<QObject *>());
        const auto *fitted = host ? dynamic_cast<CellControl *>(host->controlObject()) : nullptr;
        CellWorkbook paper = fitted ? fitted->m_book : x.m_book;
        if (!fitted) {
            for (int s = 0; s < paper.sheets.size(); ++s)
                paper.sheets[s] = CellPrintLayout::fittedCopy(x.m_book, s).sheets[s];
        }
        CellWorkbook printed = x.m_book;
        for (int s = 0; s < printed.sheets.size() && s < paper.sheets.size(); ++s)
            takePaperSizes(printed.sheets[s], paper.sheets[s]);
        return CellExcelExport::write(printed, a.s(0), fits, !(flags & 1), &paper) ? 1 : 0;
    }

    // (sheet): the cells whose text ExportExcelFile cuts to the format's limit for a cell, each
    // as (column, row, text).
    static QVariant getExportCutCells(CellControl &x, CellArgs &a)
    {
        takeTypedText(x);
        QVariantList out;
        if (a.i(0) < 0 || a.i(0) >= x.m_book.sheets.size())
            return out;
        const CellSheet &s = x.m_book.sheets[a.i(0)];
        for (const QPoint &at : CellBiffSheet::cutTexts(s))
            out.append(QVariant(QVariantList {at.x(), at.y(), s.cell(at.x(), at.y()).text}));
        return out;
    }

    // Paper's column widths, row heights and font sizes into sheet, where paper holds the same
    // cells: paper's copy of them differs in their sizes alone, so its rows are shared, not
    // copied (a table of 100 000 rows is written without another copy of its cells).
    static void takePaperSizes(CellSheet &sheet, const CellSheet &paper)
    {
        if (paper.rows != sheet.rows || paper.cols != sheet.cols)
            return;
        sheet.colWidths = paper.colWidths;
        sheet.rowHeights = paper.rowHeights;
        sheet.cellRows = paper.cellRows;
    }

    static QVariant setProtectFormula(CellControl &x, CellArgs &a) { return store(x.m_book.protectFormula, a.b(0)); }
    static QVariant workbookReadonly(CellControl &x, CellArgs &) { return x.m_book.readOnly; }
    static QVariant setWorkbookReadonly(CellControl &x, CellArgs &a) { return store(x.m_book.readOnly, a.b(0)); }
};

CellOperations::Table CellOperations::documents()
{
    return {
        {"CloseFile", 0, Reads, &Documents::closeFile},
        {"ReadFromBuffer", 1, Reads, &Documents::readFromBuffer},
        {"ReadFromControl", 1, Reads, &Documents::readFromControl},
        {"SaveFile", 2, Reads, &Documents::saveFile},
        {"SaveToBuffer", 0, Reads, &Documents::saveToBuffer},
        {"SaveToBuffer", 1, Reads, &Documents::saveToBuffer},
        {"ExportExcelFile", 1, Reads, &Documents::exportExcelFile},
        {"ExportExcelFile", 2, Reads, &Documents::exportExcelFile},
        {"ExportExcelFile", 3, Reads, &Documents::exportExcelFile},
        {"GetExportCutCells", 1, Reads, &Documents::getExportCutCells},
        {"SetProtectFormula", 1, Changes, &Documents::setProtectFormula},
        {"SetWorkbookReadonly", 1, Changes, &Documents::setWorkbookReadonly},
        // The property: no value reads, one value writes.
        {"WorkbookReadonly", 0, Reads, &Documents::workbookReadonly},
        {"WorkbookReadonly", 1, Changes, &Documents::setWorkbookReadonly},
    };
}
