// What one cell click costs the editing ribbon on a 200-row, 30-column sheet full of text: the
// font, alignment and lock refresh over a 30-cell selection, then column fitting with its
// shrink scan over every row and row fitting. Run: build/bin/bench_cellclick
#include "BenchTiming.h"
#include "EditBench.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    editbench::Bench bench;
    CellControl::setCallLogForNewControls(false);
    bench.makeEdit();
    const int rows = 200, cols = 30;
    QAxWidget *ocx = bench.open(QStringLiteral("bench"), editbench::configXml(QString()), cols, rows);
    if (!ocx) {
        out << "the table did not open\n";
        return 1;
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            ocx->dynamicCall("SetCellString(int, int, int, QString)", c, r, 0, QStringLiteral("值%1-%2").arg(c).arg(r));
    }
    // Widen column 2 once, then shorten its text: every click now runs the shrink scan.
    ocx->dynamicCall(
        "SetCellString(int, int, int, QString)", 2, 5, 0, QStringLiteral("一段足以让这一列变宽的很长的文字"));
    bench.cell()->userSelect(2, 5, 2, 5);
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 5, 0, QStringLiteral("短"));
    bench.cell()->userSelect(2, 5, 7, 9);
    int selected = 0;
    QVariantList cell {0, 0};
    ocx->dynamicCall("GetFirstSelectedCell(int&, int&)", cell);
    do
        ++selected;
    while (ocx->dynamicCall("GetNextSelectedCell(int&, int&)", cell).toInt() == 0);

    // The calls of one click, to show the scans ran.
    bench.cell()->setCallLogEnabled(true);
    bench.cell()->clearCallLog();
    bench.edit->currentFontAndAlignChanged(2, 5, 1);
    const int calls = editbench::keysOf(bench.cell()->callLog()).size();
    const int shrinkScan = editbench::allArgsOf(bench.cell()->callLog(), "getcelltextstyle(int,int,int)").size();
    bench.cell()->setCallLogEnabled(false);

    const Timing click = measure([&] { bench.edit->currentFontAndAlignChanged(2, 5, 1); }, 50);
    out << QStringLiteral("cell click on %1 x %2 cells, %3 selected, %6 control calls (%7 text-style reads): best %4 "
                          "ms, median %5 ms (limit 10 ms)\n")
               .arg(rows)
               .arg(cols)
               .arg(selected)
               .arg(click.best, 0, 'f', 2)
               .arg(click.median, 0, 'f', 2)
               .arg(calls)
               .arg(shrinkScan);
    return click.median < 10 ? 0 : 1;
}
