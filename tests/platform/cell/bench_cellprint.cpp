// Printing a long table to PDF: about 100 pages must take under 3 s. Reports pages per second
// and the time of counting the pages alone; exits with 1 when the print is too slow.
#include "CellControl.h"
#include "CellWorkbook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CellControl::setPrintPdfFolder(dir.path());
    // 46 rows of 53 tenths fill a portrait page: 4600 bordered rows of four columns.
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(4600, 4);
    book.palette = {0xCCFFCC};
    for (int c = 1; c <= 4; ++c)
        s.colWidths[c] = 410;
    for (int r = 1; r <= s.rows; ++r) {
        s.rowHeights[r] = 53;
        for (int c = 1; c <= 4; ++c) {
            Cell &cell = s.cell(c, r);
            cell.text = c == 1 ? QStringLiteral("检验批 %1").arg(r) : QString::number(r * c * 1.25);
            if (r % 5 == 0)
                cell.format.backColor = 0;
            s.setEdge(CellSheet::Vertical, c, r, {2, -1});
            s.setEdge(CellSheet::Horizontal, c, r, {2, -1});
        }
        s.setEdge(CellSheet::Vertical, 5, r, {2, -1});
    }
    book.print.header[1] = QStringLiteral("第&P页 共&S页");
    CellControl control(nullptr);
    control.setWorkbook(book);

    QVariantList args {0};
    control.invoke("PrintGetPages(int)", args); // the first call also brings formulas up to date
    QElapsedTimer t;
    t.start();
    const int pages = control.invoke("PrintGetPages(int)", args).toInt();
    const double countMs = t.nsecsElapsed() / 1e6;
    args = {0, 0};
    t.restart();
    const int printed = control.invoke("PrintSheet(int, int)", args).toInt();
    const double printS = t.nsecsElapsed() / 1e9;
    std::printf("%d pages: PrintGetPages %.2f ms, PrintSheet to PDF %.2f s (%.0f pages/s), %s\n", pages, countMs,
        printS, pages / printS, printed == 1 ? "printed" : "NOT printed");
    const bool slow = printS >= 3.0 || printed != 1;
    if (slow)
        std::printf("FAIL: printing about 100 pages must take under 3 s\n");
    return slow ? 1 : 0;
}
