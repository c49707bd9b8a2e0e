// Building the preview of a 10-sheet table of 40 rows × 10 columns (save, load, fit and lay out
// every sheet) must take under 1 s. Reports the best and the median of five builds, and of five
// builds whose every page is then painted, as scrolling through the window paints them; exits
// with 1 when the median build is too slow.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "QAxWidget.h"
#include "YDKPaperWidget.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CellControl::registerControl();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Edit/Cache"));
    const QString path = dir.path() + QStringLiteral("/Edit/t1.ydk");

    CellDocumentBuilder builder;
    for (int s = 0; s < 10; ++s) {
        builder.sheet(s, 40, 10);
        CellSheet &sheet = builder.workbook().sheets[s];
        for (int r = 1; r <= 40; ++r) {
            for (int c = 1; c <= 10; ++c) {
                sheet.cell(c, r).text = c == 1 ? QStringLiteral("检验批 %1").arg(r) : QString::number(r * c * 1.25);
                sheet.setEdge(CellSheet::Vertical, c, r, {2, -1});
                sheet.setEdge(CellSheet::Horizontal, c, r, {2, -1});
            }
        }
    }
    if (!writeTableFile(builder.bytes(), QByteArrayLiteral("<config/>"), path))
        return 2;
    QAxWidget source(QString::fromLatin1(CellControl::ClassId));
    source.dynamicCall("ReadFromBuffer(QVariant)", QVariant(builder.bytes()));

    QVector<double> times;
    int pages = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        YDKPrintPreviewDlg preview(path, dir.path() + QStringLiteral("/Edit/Cache/"), &source, nullptr);
        times.append(t.nsecsElapsed() / 1e6);
        pages = preview.totalPages();
    }
    QVector<double> painted;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        YDKPrintPreviewDlg preview(path, dir.path() + QStringLiteral("/Edit/Cache/"), &source, nullptr);
        for (YDKPaperWidget *paper : preview.paperWidgets())
            paper->pages();
        painted.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(painted.begin(), painted.end());
    const double median = times[times.size() / 2];
    std::printf(
        "preview of 10 sheets of 40 x 10 (%d pages): best %.0f ms, median %.0f ms\n", pages, times.first(), median);
    std::printf(
        "the same, every page painted: best %.0f ms, median %.0f ms\n", painted.first(), painted[painted.size() / 2]);
    const bool slow = median >= 1000.0;
    if (slow)
        std::printf("FAIL: building the preview must take under 1 s\n");
    return slow ? 1 : 0;
}
