// The print layout's roads: the screen following paper again after an edit (the demo
// inspection-lot record shown in its view, a value typed, until the view has paper's layout of
// the sheet again: the processor time of 20 such rounds, idle waits not counted), and the preview
// of 50 such records filled with demo values, a form a sheet (built, and built with every page
// painted). Reports the median of five runs of each; the figures are compared with another
// build's, never judged here. "bench_layout cut" instead fits, as a print fits it, a one-page form
// of 60 rows holding 10 and 100 remarks too long for any height the page can give their rows
// (every third row blank), and reports the median processor time of five such first fits, and of
// five layouts of it as the screen asks paper's.
#include "DemoFill.h"

#include "CellControl.h"
#include "CellPrintLayout.h"
#include "CellView.h"
#include "CellWorkbook.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKPaperWidget.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double processorMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 60 rows of 8 columns filling one page, readings in its cells and count remarks that paper cuts.
// Each run's texts are its own, so that no measure kept from an earlier run makes a fit a second one.
CellWorkbook cutRemarksForm(int count, int run)
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(60, 8);
    for (int c = 1; c <= 8; ++c)
        s.colWidths[c] = 220;
    for (int r = 1; r <= 60; ++r)
        s.rowHeights[r] = 46;
    const QString remark
        = QStringLiteral("钢筋间距及保护层厚度均按设计要求逐项检验，各处绑扎牢固，无松动变形；").repeated(4);
    int placed = 0;
    for (int r = 1; r <= 60; ++r) {
        if (r % 3 == 0)
            continue;
        for (int c = 1; c <= 8; ++c) {
            Cell &cell = s.cell(c, r);
            // The remarks spread over the rows, a reading in every other cell.
            if (placed < count && (r * 8 + c) % std::max(1, 320 / std::max(count, 1)) == 0) {
                cell.text = QStringLiteral("%1-%2：").arg(run).arg(++placed) + remark;
                cell.format.textStyle = 2;
            } else {
                cell.text = QString::number(r * c * 1.25 + run * 1000);
            }
        }
    }
    return book;
}

int fitCutRemarks()
{
    for (int count : {10, 100}) {
        QVector<double> fits, layouts;
        for (int run = 0; run < 5; ++run) {
            const CellWorkbook book = cutRemarksForm(count, count * 10 + run);
            double start = processorMs();
            const CellWorkbook fitted = CellPrintLayout::fittedCopy(book, 0);
            fits.append(processorMs() - start);
            start = processorMs();
            const CellPaperLayout paper = CellPrintLayout::layOut(book, 0);
            layouts.append(processorMs() - start);
            if (fitted.sheets.size() != 1 || paper.rowHeights.isEmpty())
                return 1;
        }
        std::printf("first fit of a form with %d cut remarks: median %.1f ms, its paper layout %.1f ms of processor "
                    "time\n",
            count, median(fits), median(layouts));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    YDKPrintPaperFit::install();
    if (argc == 2 && QByteArray(argv[1]) == "cut")
        return fitCutRemarks();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Edit/Cache"));
    QByteArray document, config;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, config))
        return 2;

    // Refits of the shown record.
    QVector<double> refits;
    {
        QAxWidget shown(QString::fromLatin1(CellControl::ClassId));
        shown.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
        auto *cells = static_cast<CellControl *>(shown.controlObject());
        demofill::fill(cells, config, demofill::Filling::Demo);
        auto *view = qobject_cast<CellView *>(cells->view());
        shown.resize(1400, 1000);
        shown.show();
        if (!QTest::qWaitFor([view] { return view->paperVerdictsCurrent(); }, 60000))
            return 3;
        for (int run = 0; run < 5; ++run) {
            const double start = processorMs();
            for (int k = 0; k < 20; ++k) {
                cells->userEdit(7, 12, QString::number(run * 20 + k + 1));
                if (!QTest::qWaitFor([view] { return view->paperVerdictsCurrent(); }, 60000))
                    return 3;
            }
            refits.append(processorMs() - start);
        }
    }

    // The preview of 50 records.
    const QString path = dir.path() + QStringLiteral("/Edit/t1.ydk");
    if (!writeTableFile(document, config, path))
        return 2;
    QAxWidget source(QString::fromLatin1(CellControl::ClassId));
    source.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
    auto *cells = static_cast<CellControl *>(source.controlObject());
    demofill::fill(cells, config, demofill::Filling::Demo);
    CellWorkbook book = cells->workbook();
    while (book.sheets.size() < 50) {
        book.sheets.append(book.sheets[0]);
        book.sheets.last().label = QStringLiteral("%1").arg(book.sheets.size());
    }
    cells->setWorkbook(book);
    QVector<double> built, painted;
    int pages = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        YDKPrintPreviewDlg preview(path, dir.path() + QStringLiteral("/Edit/Cache/"), &source, nullptr);
        built.append(t.nsecsElapsed() / 1e6);
        pages = preview.totalPages();
        for (YDKPaperWidget *paper : preview.paperWidgets())
            paper->pages();
        painted.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("20 refits of the shown lot record after an edit: median %.0f ms of processor time\n", median(refits));
    std::printf("preview of 50 lot records (%d pages): median %.0f ms built, %.0f ms with every page painted\n", pages,
        median(built), median(painted));
    return 0;
}
