// Exporting a full-size table (10 sheets of 200 rows by 30 columns) as an Excel 97-2003 file
// must take no longer than printing it to PDF. Reports both times; exits with 1 when the export
// is slower.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellWorkbook.h"
#include "RealisticTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CellWorkbook book;
    if (!CellDocument::load(buildRealisticTable(10, 200, 30).document, &book)) {
        std::printf("FAIL: the table cannot be read\n");
        return 1;
    }
    CellControl control(nullptr);
    control.setWorkbook(book);
    QVariantList args {0};
    control.invoke("PrintGetPages(int)", args); // brings formulas up to date first

    // Best of three runs each, so a busy machine does not decide the outcome.
    double exportS = 1e9, printS = 1e9;
    const QString xls = dir.filePath(QStringLiteral("table.xls")), pdf = dir.filePath(QStringLiteral("table.pdf"));
    bool ok = true;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        args = {xls};
        ok = control.invoke("ExportExcelFile(string)", args).toInt() == 1 && ok;
        exportS = std::min(exportS, t.nsecsElapsed() / 1e9);
        t.restart();
        args = {pdf, 0, 0, 3};
        ok = control.invoke("ExportPdfFile(string, int, int, int)", args).toInt() == 1 && ok;
        printS = std::min(printS, t.nsecsElapsed() / 1e9);
    }
    std::printf("10 x 200 x 30 table: ExportExcelFile %.3f s (%lld bytes), ExportPdfFile %.3f s (%lld bytes)\n",
        exportS, QFileInfo(xls).size(), printS, QFileInfo(pdf).size());
    const bool slow = !ok || exportS > printS;
    if (slow)
        std::printf("FAIL: the export must succeed and take no longer than the print to PDF\n");
    return slow ? 1 : 0;
}
