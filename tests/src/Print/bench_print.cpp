// Printing 100 filled record forms to PDF, as a print of a long lot series does: the demo
// inspection-lot record filled with demo values, one sheet per form, each sent with PrintSheet
// into the PDF route within one run, as the print engine sends a table's sheets, so the files are
// written side by side. Reports the best and the median of five runs, the time a sheet takes and
// the processor time a sheet costs over all threads, for the forms as filled and side by side for
// the same forms with bold cleared (what bold costs on paper); exits with 1 when the median of the
// 100 is not under 1 s or a file is missing or empty.
#include "DemoFill.h"

#include "CellControl.h"
#include "FontSubstitutions.h"
#include "PrintRoute.h"
#include "QAxWidget.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    QTemporaryDir dir;
    const QString pdfFolder = dir.path() + QStringLiteral("/pdf");
    CellControl::setPrintPdfFolder(pdfFolder);

    QByteArray document, config;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, config))
        return 2;
    QAxWidget form(QString::fromLatin1(CellControl::ClassId));
    form.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
    demofill::fill(static_cast<CellControl *>(form.controlObject()), config, demofill::Filling::Demo);
    const CellWorkbook filledBook = static_cast<CellControl *>(form.controlObject())->workbook();
    // One workbook of 100 filled forms, a sheet each.
    constexpr int Forms = 100;
    const auto formsOf = [&](bool regular) {
        CellWorkbook book = filledBook;
        CellSheet filled = book.sheets.value(0);
        if (regular) {
            for (QVector<Cell> &row : filled.cellRows)
                for (Cell &cell : row)
                    cell.format.fontStyle &= ~2;
        }
        book.sheets.clear();
        for (int k = 0; k < Forms; ++k) {
            book.sheets.append(filled);
            book.sheets.last().label = QStringLiteral("检验批%1").arg(k + 1);
        }
        return book;
    };

    bool slow = false;
    double processorPerSheet[2] = {0, 0};
    for (const bool regular : {false, true}) {
        QAxWidget control(QString::fromLatin1(CellControl::ClassId));
        static_cast<CellControl *>(control.controlObject())->setWorkbook(formsOf(regular));
        QVector<double> times;
        const std::clock_t processorStart = std::clock();
        for (int run = 0; run < 5; ++run) {
            QDir(pdfFolder).removeRecursively();
            QElapsedTimer t;
            t.start();
            {
                // As the print engine's run over a table's sheets: files written side by side.
                platform::PdfJobsInBackground sideBySide;
                for (int s = 0; s < Forms; ++s)
                    control.dynamicCall("PrintSheet(int, int)", 0, s);
            }
            times.append(t.nsecsElapsed() / 1e6);
            platform::takePrintedPdfs();
        }
        processorPerSheet[regular] = double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC / (5 * Forms);
        int files = 0;
        qint64 bytes = 0;
        for (const QFileInfo &file : QDir(pdfFolder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
            files += file.size() > 0 ? 1 : 0;
            bytes += file.size();
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("print of %d filled record forms to PDF%s (%d files, %.1f KB a file): best %.0f ms, median %.0f ms,"
                    " %.1f ms a sheet (processor %.1f ms a sheet)\n",
            Forms, regular ? ", bold cleared" : "", files, files ? bytes / 1024.0 / files : 0.0, times.first(), median,
            median / Forms, processorPerSheet[regular]);
        if (!regular)
            slow = median >= 1000.0 || files != Forms;
        else
            slow = slow || files != Forms;
    }
    std::printf("bold costs %.2fx the same forms with bold cleared (processor time a sheet)\n",
        processorPerSheet[0] / processorPerSheet[1]);
    if (slow)
        std::printf("FAIL: printing 100 filled record forms must take under 1 s\n");
    return slow ? 1 : 0;
}
