#include "YDKPrintExport.h"

#include "QAxWidget.h"
#include "YDKPrintCutCells.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace YDKPrintExport {

int exportTable(QAxWidget *control, const QString &tablePath, const QString &target, Format format)
{
    if (!control || target.isEmpty())
        return 0;
    QByteArray document, config;
    if (!readTableFile(tablePath, document, config))
        return 0;
    // The engine prints from a table file; a private copy of what the tab shows keeps the table
    // file and its upload queue as they are.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString copy = folder.filePath(QFileInfo(tablePath).fileName());
    if (!YDKTableSave::save(control, config, copy, QString()))
        return 0;
    const QString name = control->dynamicCall("PrintGetTableName()").toString();

    YDKPrintPreviewDlg engine(copy, QString(), nullptr, nullptr);
    QAxWidget *fitted = engine.previewControl();
    if (!fitted)
        return 0;
    fitted->dynamicCall("PrintSetTableName(QString)", name);
    if (format == Format::Pdf) {
        if (!YDKPrintCutCells::askPrintAnyway(engine.cutCellLines(), control->window()))
            return Cancelled;
        return fitted->dynamicCall("ExportPdfFile(string,int,int,int)", target, 0, 0, 3).toInt();
    }

    // The workbook keeps the table's own widths, heights and fonts; its readers fit them as the
    // engine fitted the sheet: one page wide, as many tall as the print gives.
    std::unique_ptr<QAxWidget> book = YDKPrintPreviewDlg::loadTableControl(copy, nullptr);
    if (!book)
        return 0;
    book->dynamicCall("PrintSetTableName(QString)", name);
    const int sheets = fitted->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s) {
        const int pages = fitted->dynamicCall("PrintGetPages(int)", s).toInt();
        book->dynamicCall("PrintSetFitPages(int,int,int)", s, pages > 0 ? 1 : 0, pages);
    }
    return book->dynamicCall("ExportExcelFile(string)", target).toInt();
}

} // namespace YDKPrintExport
