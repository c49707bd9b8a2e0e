// Paint time of the spreadsheet view: the visible part of a formatted 200 x 30 sheet, and the
// same window scrolled deep into a 5 000-row sheet (the cost must not grow with the sheet).
// Prints the best and the median of several paints in milliseconds, and while scrolling to
// fresh rows the worst paint beside the median; exits with 1 when that worst paint at
// 1920x1080 exceeds one 120 Hz frame (8 ms), so a regression shows.
#include "CellControl.h"
#include "CellView.h"
#include "QAxWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace {

CellWorkbook formattedBook(int rows, int cols)
{
    CellWorkbook book;
    book.palette = {255, 14665873, 0xFFFFFF};
    CellSheet sheet;
    sheet.resize(rows, cols);
    sheet.label = QStringLiteral("第1页");
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            Cell &cell = sheet.cell(c, r);
            if ((r + c) % 3 == 0) {
                cell.number = r * 0.25 + c;
                cell.hasNumber = true;
                cell.text = QString::number(cell.number);
            } else {
                cell.text = QStringLiteral("检验批 %1-%2").arg(r).arg(c);
            }
            cell.format.fontSize = 9 + (r % 4) * 0.5;
            cell.format.fontStyle = r % 6 == 0 ? 2 : 0;
            cell.format.align = (c % 2) ? 4 | 32 : 1 | 32;
            cell.format.textStyle = c == 5 ? 2 : 0;
            cell.format.backColor = r % 5 == 0 ? 1 : -1;
            sheet.setEdge(CellSheet::Horizontal, c, r, {r % 10 == 0 ? 4 : 2, -1});
            sheet.setEdge(CellSheet::Vertical, c, r, {c % 4 == 0 ? 5 : 2, -1});
        }
    }
    for (int r = 1; r < rows; r += 20)
        sheet.merges.append({1, r, 3, r + 1});
    book.sheets = {sheet};
    return book;
}

constexpr double kWorstScrollPaintMs = 8;

struct Timing
{
    double best, median;
};

Timing paintTimes(CellView *view, int runs)
{
    QImage image(view->size(), QImage::Format_RGB32);
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QPainter p(&image);
        QElapsedTimer t;
        t.start();
        view->paintView(p);
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return {ms.first(), ms[ms.size() / 2]};
}

// Scrolling: every paint shows rows never painted before. Each round uses a new control, so
// nothing is cached for those rows, and a frame's time is its best over the rounds: a busy
// machine stretches single paints, not the work a paint does. Sorted, one per frame.
QVector<double> freshScrollPaints(const QSize &size, int rounds)
{
    QVector<double> best;
    for (int round = 0; round < rounds; ++round) {
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        auto *cell = static_cast<CellControl *>(w.controlObject());
        cell->setWorkbook(formattedBook(5000, 30));
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
        auto *view = static_cast<CellView *>(cell->view());
        QImage image(view->size(), QImage::Format_RGB32);
        {
            QPainter p(&image);
            view->paintView(p); // the first paint of a control sets up its fonts
        }
        int frame = 0;
        for (int row = 98; row < 4800; row += 97, ++frame) {
            view->verticalBar()->setValue(row);
            QPainter p(&image);
            QElapsedTimer t;
            t.start();
            view->paintView(p);
            const double ms = t.nsecsElapsed() / 1e6;
            if (round == 0)
                best << ms;
            else
                best[frame] = std::min(best[frame], ms);
        }
    }
    std::sort(best.begin(), best.end());
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CellControl::registerControl();
    const QSize sizes[] = {QSize(1280, 800), QSize(1920, 1080)};
    bool worstTooSlow = false;
    for (const QSize &size : sizes) {
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        auto *cell = static_cast<CellControl *>(w.controlObject());
        cell->setWorkbook(formattedBook(200, 30));
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
        auto *view = static_cast<CellView *>(cell->view());
        const Timing small = paintTimes(view, 30);
        std::printf("200 x 30 sheet, %dx%d view: best %.2f ms, median %.2f ms (limit 8)\n", size.width(), size.height(),
            small.best, small.median);

        cell->setWorkbook(formattedBook(5000, 30));
        QCoreApplication::processEvents();
        const Timing top = paintTimes(view, 30);
        view->verticalBar()->setValue(4900);
        const Timing deep = paintTimes(view, 30);
        std::printf(
            "5000 x 30 sheet, %dx%d view: top best %.2f / median %.2f ms, row 4900 best %.2f / median %.2f ms\n",
            size.width(), size.height(), top.best, top.median, deep.best, deep.median);
        const QVector<double> ms = freshScrollPaints(size, 5);
        std::printf("5000 x 30 sheet, %dx%d view, scrolling to fresh rows (best of 5 per frame): median %.2f ms, "
                    "worst %.2f ms (limit %.0f)\n",
            size.width(), size.height(), ms[ms.size() / 2], ms.last(), kWorstScrollPaintMs);
        if (size == QSize(1920, 1080) && ms.last() > kWorstScrollPaintMs)
            worstTooSlow = true;
    }
    // Calls on a shown control: the view must not slow callers' per-cell loops down.
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    static_cast<CellControl *>(w.controlObject())->setWorkbook(formattedBook(200, 30));
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100000; ++i)
        w.dynamicCall("GetCellString(int, int, int)", 1 + i % 30, 1 + i % 200, 0);
    const double reads = t.nsecsElapsed() / 1e6;
    t.restart();
    for (int i = 0; i < 6000; ++i)
        w.dynamicCall("SetCellFontSize(int, int, int, double)", 1 + i % 30, 1 + i % 200, 0, 10.5);
    const double writes = t.nsecsElapsed() / 1e6;
    std::printf("shown control: 100000 GetCellString %.2f ms, 6000 SetCellFontSize %.2f ms\n", reads, writes);
    if (worstTooSlow)
        std::printf("FAIL: the worst paint while scrolling at 1920x1080 is above %.0f ms\n", kWorstScrollPaintMs);
    return worstTooSlow ? 1 : 0;
}
