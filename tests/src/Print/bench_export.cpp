// 导出 → PDF and 导出 → Excel as the workspace runs them (YDKPrintExport over the table's open
// control), against the direct workbook write and LibreOffice's conversion of the same table's
// workbook to PDF. Tables of forms of 40 rows × 10 columns, one printed page a sheet, and of the
// demo inspection-lot record filled with demo values, a form a sheet. Reports the
// median of three runs, wall clock and processor time (the office suite's as its children's),
// and the ratios the exports are judged by:
//   a 50-page PDF export against LibreOffice converting the workbook (at most 0.5),
//   a workbook of 2,000 rows against the direct write (at most 2),
//   100 against 50 sheets and 50 against 25 (at most 2.2 each).
// Exits with 1 when an export fails; the ratios are figures, not a verdict.
// "bench_export rows N" instead exports one table of N rows of that form, 14 columns wide and
// every fifth row blank, to a workbook, once, as the workspace does, and reports its wall clock,
// processor time and the process's peak memory (before the export, with the table loaded, and
// after it): run it in a process of its own.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellDocumentBuilder.h"
#include "DemoFill.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKPrintExport.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double childrenCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The median of runs of work, by wall clock; its processor time beside it.
Cost median(int runs, const std::function<bool()> &work, bool children = false)
{
    QVector<Cost> costs;
    for (int k = 0; k < runs; ++k) {
        const double cpu = children ? childrenCpuMs() : processCpuMs();
        QElapsedTimer t;
        t.start();
        if (!work())
            return Cost {-1, -1};
        costs.append({t.nsecsElapsed() / 1e6, (children ? childrenCpuMs() : processCpuMs()) - cpu});
    }
    std::sort(costs.begin(), costs.end(), [](const Cost &a, const Cost &b) { return a.wallMs < b.wallMs; });
    return costs[costs.size() / 2];
}

// cols columns (more than 10 are wider than the page: the print shrinks their fonts); every
// blankEvery-th row left blank, if given, for the rows beside it to take its height.
QByteArray formTable(int sheets, int rows, int cols = 10, int blankEvery = 0)
{
    CellDocumentBuilder builder;
    for (int s = 0; s < sheets; ++s) {
        builder.sheet(s, rows, cols);
        CellSheet &sheet = builder.workbook().sheets[s];
        for (int r = 1; r <= rows; ++r) {
            if (blankEvery > 0 && r % blankEvery == 0)
                continue;
            for (int c = 1; c <= cols; ++c) {
                sheet.cell(c, r).text = c == 1 ? QStringLiteral("检验批 %1").arg(r) : QString::number(r * c * 1.25);
                sheet.setEdge(CellSheet::Vertical, c, r, {2, -1});
                sheet.setEdge(CellSheet::Horizontal, c, r, {2, -1});
            }
        }
    }
    return builder.bytes();
}

struct Table
{
    QString path;
    std::unique_ptr<QAxWidget> control;
};

Table makeTable(const QString &folder, const QString &name, int sheets, int rows, int cols = 10, int blankEvery = 0)
{
    Table t;
    const QByteArray bytes = formTable(sheets, rows, cols, blankEvery);
    t.path = QDir(folder).filePath(name + QStringLiteral(".ydk"));
    if (!writeTableFile(bytes, QByteArrayLiteral("<config/>"), t.path))
        return Table();
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    t.control->dynamicCall("ReadFromBuffer(QVariant)", QVariant(bytes));
    t.control->dynamicCall("PrintSetTableName(QString)", name);
    return t;
}

// The demo inspection-lot record filled as users fill it, forms times, a sheet each.
Table makeDemoTable(const QString &folder, const QString &name, int forms)
{
    QByteArray document, config;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, config))
        return Table();
    QAxWidget form(QString::fromLatin1(CellControl::ClassId));
    form.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
    demofill::fill(static_cast<CellControl *>(form.controlObject()), config, demofill::Filling::Demo);
    CellWorkbook book = static_cast<CellControl *>(form.controlObject())->workbook();
    const CellSheet filled = book.sheets.value(0);
    book.sheets.clear();
    for (int k = 0; k < forms; ++k) {
        book.sheets.append(filled);
        book.sheets.last().label = QStringLiteral("检验批%1").arg(k + 1);
    }
    const QByteArray bytes = CellDocument::save(book);
    Table t;
    t.path = QDir(folder).filePath(name + QStringLiteral(".ydk"));
    if (!writeTableFile(bytes, config, t.path))
        return Table();
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    t.control->dynamicCall("ReadFromBuffer(QVariant)", QVariant(bytes));
    t.control->dynamicCall("PrintSetTableName(QString)", name);
    return t;
}

// LibreOffice converting the workbook the program writes of the table to PDF; -1 without it.
Cost officeConversion(Table &t, const QString &folder, int runs)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        return Cost {-1, -1};
    const QString workbook = QDir(folder).filePath(QFileInfo(t.path).completeBaseName() + QStringLiteral(".xls"));
    const QString profile = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString();
    t.control->dynamicCall("ExportExcelFile(string)", workbook);
    return median(
        runs,
        [&] {
            QProcess p;
            p.start(office,
                {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                    QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                    QDir(folder).filePath(QStringLiteral("office")), workbook});
            return p.waitForFinished(300000) && p.exitCode() == 0;
        },
        true);
}

bool exported(Table &t, const QString &target, YDKPrintExport::Format format)
{
    QString reason;
    if (YDKPrintExport::exportTable(t.control.get(), t.path, target, format, &reason) == 1)
        return true;
    std::printf("export failed: %s\n", qPrintable(reason));
    return false;
}

void report(const char *what, const Cost &c)
{
    std::printf("%-58s %8.0f ms wall %8.0f ms cpu\n", what, c.wallMs, c.cpuMs);
}

double peakMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// One table of rows rows exported to a workbook once.
int exportLargeTable(int rows)
{
    QTemporaryDir dir;
    Table t = makeTable(dir.path(), QStringLiteral("large"), 1, rows, 14, 5);
    if (!t.control)
        return 2;
    const double loaded = peakMb();
    const QString book = dir.filePath(QStringLiteral("large.xls"));
    const Cost cost = median(1, [&] { return exported(t, book, YDKPrintExport::Format::Workbook); });
    if (cost.wallMs < 0)
        return 1;
    std::printf("workbook export, %d rows: %.0f ms wall, %.0f ms cpu, peak %.0f MB (%.0f MB loaded), %lld bytes\n",
        rows, cost.wallMs, cost.cpuMs, peakMb(), loaded, QFileInfo(book).size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    if (argc == 3 && QByteArray(argv[1]) == "rows")
        return exportLargeTable(QByteArray(argv[2]).toInt());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    constexpr int runs = 3;

    Table t25 = makeTable(dir.path(), QStringLiteral("t25"), 25, 40);
    Table t50 = makeTable(dir.path(), QStringLiteral("t50"), 50, 40);
    Table t100 = makeTable(dir.path(), QStringLiteral("t100"), 100, 40);
    Table rows = makeTable(dir.path(), QStringLiteral("rows"), 1, 2000);
    if (!t25.control || !t50.control || !t100.control || !rows.control)
        return 2;

    const QString pdf = QDir(out).filePath(QStringLiteral("t.pdf"));
    const Cost pdf25 = median(runs, [&] { return exported(t25, pdf, YDKPrintExport::Format::Pdf); });
    const Cost pdf50 = median(runs, [&] { return exported(t50, pdf, YDKPrintExport::Format::Pdf); });
    const Cost pdf100 = median(runs, [&] { return exported(t100, pdf, YDKPrintExport::Format::Pdf); });

    const QString book = QDir(out).filePath(QStringLiteral("rows.xls"));
    const Cost bookExport = median(runs, [&] { return exported(rows, book, YDKPrintExport::Format::Workbook); });
    const Cost bookDirect
        = median(runs, [&] { return rows.control->dynamicCall("ExportExcelFile(string)", book).toInt() == 1; });
    if (pdf25.wallMs < 0 || pdf50.wallMs < 0 || pdf100.wallMs < 0 || bookExport.wallMs < 0 || bookDirect.wallMs < 0)
        return 1;

    report("PDF export, 25 sheets", pdf25);
    report("PDF export, 50 sheets (50 pages)", pdf50);
    report("PDF export, 100 sheets", pdf100);
    report("workbook export, 2,000 rows", bookExport);
    report("direct workbook write, 2,000 rows", bookDirect);

    // The office suite converts the workbooks of the 50-page tables, as the program writes them.
    Table demo = makeDemoTable(dir.path(), QStringLiteral("demo50"), 50);
    if (!demo.control)
        return 2;
    const Cost demoPdf = median(runs, [&] { return exported(demo, pdf, YDKPrintExport::Format::Pdf); });
    if (demoPdf.wallMs < 0)
        return 1;
    report("PDF export, 50 filled inspection-lot records", demoPdf);
    const Cost converted = officeConversion(t50, dir.path(), runs);
    const Cost demoConverted = officeConversion(demo, dir.path(), runs);
    if (converted.wallMs > 0) {
        report("LibreOffice converting the 50-sheet workbook to PDF", converted);
        report("LibreOffice converting the 50 records' workbook to PDF", demoConverted);
    } else {
        std::printf("LibreOffice is not installed: no conversion to compare with\n");
    }

    std::printf("\nratios (wall clock; processor time in brackets)\n");
    auto ratio = [](const char *what, const Cost &a, const Cost &b, double bound) {
        std::printf("%-58s %6.2f (%4.2f)  bound %.1f\n", what, a.wallMs / b.wallMs, a.cpuMs / b.cpuMs, bound);
    };
    if (converted.wallMs > 0) {
        ratio("50-page PDF export / LibreOffice conversion", pdf50, converted, 0.5);
        ratio("50 records: PDF export / LibreOffice conversion", demoPdf, demoConverted, 0.5);
    }
    ratio("2,000-row workbook export / direct write", bookExport, bookDirect, 2.0);
    ratio("100 sheets / 50 sheets", pdf100, pdf50, 2.2);
    ratio("50 sheets / 25 sheets", pdf50, pdf25, 2.2);
    return 0;
}
