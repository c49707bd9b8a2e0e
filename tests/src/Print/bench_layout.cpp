// The print layout's roads: the screen following paper again after an edit (the demo
// inspection-lot record shown in its view, a value typed, until the view has paper's layout of
// the sheet again: the processor time of 20 such rounds, idle waits not counted), and the preview
// of 50 such records filled with demo values, a form a sheet (built, and built with every page
// painted). Reports the median of five runs of each; the figures are compared with another
// build's, never judged here.
#include "DemoFill.h"

#include "CellControl.h"
#include "CellView.h"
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    YDKPrintPaperFit::install();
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
