// Paint time of the spreadsheet view: the visible part of a formatted 200 x 30 sheet, and the
// same window scrolled deep into a 5 000-row sheet (the cost must not grow with the sheet).
// Prints the best and the median of several paints in milliseconds, and while scrolling to
// fresh rows the worst paint beside the median. Then the shown window scrolled by the wheel, a
// notch (three rows) at a time into rows never painted: the time from the wheel event until
// the window holds the new picture, which moves what is drawn and paints the rows that come
// in. Exits with 1 when, at 1920x1080, the worst fresh full paint exceeds one 120 Hz frame
// (8 ms) or the worst wheel step exceeds 2 ms, so a regression shows.
// With --pictures [rounds [opening|first|repaint|wheel]] (and at the end of a full run): a 1920x1080 window whose every
// screen shows 200 pictured cells (lines drawn into cells, marks), each picture shrunk to its cell: the first paint,
// repaints and wheel steps, for comparing builds; it sets no limit. Before/after check of what the view draws:
// bench_cellview
// --dump DIR with one build writes the views it paints (the benchmark's sheets at several scroll positions, and a sheet
// of every kind of cell at several zooms) as pictures, bench_cellview --compare DIR with the other compares them pixel
// by pixel.
#include "CellControl.h"
#include "CellView.h"
#include "QAxWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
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

// Every kind of cell the painter tells apart: numbers, Chinese and Latin texts (kerned, ending
// in a space), texts that need shaping, wrapped and multi-line texts, bold, italic and underlined
// ones, check cells, texts overflowing to the right, left and both sides, fills, borders, merged
// blocks, and rows and columns of several sizes in every font of the table.
CellWorkbook varietyBook(int rows, int cols)
{
    CellWorkbook book;
    book.palette = {255, 14665873, 0xFFFFFF, 0x00C0FF};
    CellSheet sheet;
    sheet.resize(rows, cols);
    sheet.label = QStringLiteral("第1页");
    for (int c = 1; c <= cols; ++c)
        sheet.colWidths[c] = c % 5 == 0 ? 300 : c % 7 == 0 ? 120 : CellSheet::DefaultColWidth;
    for (int r = 1; r <= rows; ++r) {
        sheet.rowHeights[r] = r % 9 == 0 ? 110 : r % 4 == 0 ? 70 : CellSheet::DefaultRowHeight;
        for (int c = 1; c <= cols; ++c) {
            Cell &cell = sheet.cell(c, r);
            CellFormat &f = cell.format;
            f.font = (r + 2 * c) % 18 - 1;
            f.fontSize = 9 + (r * 3 + c) % 6;
            f.align = (r + c) % 3 == 0 ? 1 | 16 : (r + c) % 3 == 1 ? 4 | 32 : 2 | 8;
            switch ((r * 7 + c) % 13) {
            case 0: cell.text = QString::number(r * 0.75 + c * 1.5); break;
            case 1: cell.text = QStringLiteral("检验批 %1-%2").arg(r).arg(c); break;
            case 2: cell.text = QStringLiteral("AVATAR Wall %1 Ty").arg(r * c); break;
            case 3: cell.text = QStringLiteral("\u0643\u0644\u0645\u0629 %1").arg(r); break;
            case 4:
                cell.text = QStringLiteral("钢筋保护层厚度检查记录，共%1处，均符合设计要求。").arg(r);
                f.textStyle = 2;
                break;
            case 5: cell.text = QStringLiteral("第一行 %1\n第二行").arg(r); break;
            case 6:
                cell.text = QStringLiteral("加粗 Bold %1").arg(c);
                f.fontStyle = 2;
                break;
            case 7:
                cell.text = QStringLiteral("Italic fj %1").arg(r);
                f.fontStyle = 4;
                break;
            case 8:
                cell.text = QStringLiteral("下划线 %1").arg(r);
                f.fontStyle = 8;
                break;
            case 9:
                cell.type = 4;
                cell.number = r % 2;
                cell.hasNumber = true;
                break;
            case 10: cell.text = QStringLiteral("右对齐的很长很长的文本内容 %1 end ").arg(r); break;
            case 11: cell.text = QStringLiteral("C30混凝土 HRB400 居中的长文本 %1").arg(r); break;
            default: cell.text = QStringLiteral("℃ ±0.5 №%1（共2页）").arg(r);
            }
            if ((r * 7 + c) % 13 == 10)
                f.align = 4 | 32;
            if ((r * 7 + c) % 13 == 11)
                f.align = 2 | 32;
            f.backColor = (r + c) % 11 == 0 ? (r + c) % 4 : -1;
            if ((r + c) % 5 != 0)
                sheet.setEdge(CellSheet::Horizontal, c, r, {2 + (r + c) % 5, (r + c) % 7 == 0 ? 1 : -1});
            if ((r * c) % 4 != 0)
                sheet.setEdge(CellSheet::Vertical, c, r, {2 + (r * c) % 4, -1});
        }
    }
    for (int r = 2; r + 2 <= rows; r += 15) {
        sheet.merges.append({2, r, 3, r + 1});
        sheet.merges.append({6, r + 1, 8, r + 1});
    }
    book.sheets = {sheet};
    return book;
}

// The views the check compares, by name, painted one after another on the controls they use.
QVector<QPair<QString, QImage>> renderedViews()
{
    QVector<QPair<QString, QImage>> views;
    auto paint = [](QAxWidget &w) {
        auto *view = static_cast<CellView *>(static_cast<CellControl *>(w.controlObject())->view());
        QImage image(view->size(), QImage::Format_RGB32);
        QPainter p(&image);
        view->paintView(p);
        return image;
    };
    auto scrollTo = [](QAxWidget &w, int row) {
        static_cast<CellView *>(static_cast<CellControl *>(w.controlObject())->view())->verticalBar()->setValue(row);
    };
    auto show = [](QAxWidget &w, const CellWorkbook &book, const QSize &size) {
        static_cast<CellControl *>(w.controlObject())->setWorkbook(book);
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
    };
    for (const QSize &size : {QSize(1280, 800), QSize(1920, 1080)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        show(w, formattedBook(5000, 30), size);
        views.append({QStringLiteral("formatted-%1-top").arg(at), paint(w)});
        for (int row = 98; row < 4800; row += 97 * 7) {
            scrollTo(w, row);
            views.append({QStringLiteral("formatted-%1-row%2").arg(at).arg(row), paint(w)});
        }
        scrollTo(w, 98);
        views.append({QStringLiteral("formatted-%1-row98-again").arg(at), paint(w)});
    }
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    show(w, varietyBook(400, 30), QSize(1600, 1000));
    for (const double zoom : {1.0, 0.8, 1.5}) {
        w.dynamicCall("SetScreenScale(int, double)", 0, zoom);
        for (const int row : {1, 47, 230}) {
            scrollTo(w, row);
            views.append({QStringLiteral("variety-zoom%1-row%2").arg(zoom).arg(row), paint(w)});
        }
    }
    return views;
}

// Writes (dump) or compares (compare) the rendered views; 1 when any differs.
int checkViews(bool dump, const QString &folder)
{
    QDir dir(folder);
    if (dump && !dir.mkpath(QStringLiteral(".")))
        return 2;
    int differences = 0;
    for (const auto &[name, image] : renderedViews()) {
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        if (dump) {
            if (!image.save(path))
                return 2;
            continue;
        }
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (saved.isNull()) {
            std::printf("%s: nothing to compare with\n", qPrintable(name));
            return 2;
        }
        int differing = 0;
        QPoint first(-1, -1);
        if (saved.size() == image.size()) {
            for (int y = 0; y < image.height(); ++y) {
                const auto *a = reinterpret_cast<const QRgb *>(saved.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    if (a[x] != b[x] && differing++ == 0)
                        first = QPoint(x, y);
                }
            }
        } else {
            differing = -1;
        }
        if (differing == 0)
            std::printf("%s: same\n", qPrintable(name));
        else if (differing < 0)
            std::printf("%s: other size\n", qPrintable(name));
        else
            std::printf(
                "%s: %d pixels differ, the first at (%d, %d)\n", qPrintable(name), differing, first.x(), first.y());
        differences += differing != 0;
    }
    return differences == 0 ? 0 : 1;
}

// A full paint inside one 120 Hz frame; a wheel step, which paints only the rows it brings in,
// a fraction of one.
constexpr double kWorstScrollPaintMs = 8;
constexpr double kWorstWheelStepMs = 2;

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

// The parts of the view its paints cover.
class PaintWatch : public QObject
{
public:
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

struct WheelSteps
{
    QVector<double> ms; // sorted, one per step
    int paintedRows = 0; // pixel rows the last step painted
};

// The wheel over the shown window, one notch per step down from the top of a fresh control in
// each round; a step's time is its best over the rounds.
WheelSteps wheelSteps(const QSize &size, int steps, int rounds)
{
    WheelSteps result;
    result.ms.fill(1e9, steps);
    for (int round = 0; round < rounds; ++round) {
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        auto *cell = static_cast<CellControl *>(w.controlObject());
        cell->setWorkbook(formattedBook(5000, 30));
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
        auto *view = static_cast<CellView *>(cell->view());
        view->repaint();
        PaintWatch watch;
        view->installEventFilter(&watch);
        const QPointF at(view->width() / 2, view->height() / 2);
        for (int step = 0; step < steps; ++step) {
            watch.painted = QRegion();
            QWheelEvent wheel(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QElapsedTimer t;
            t.start();
            QApplication::sendEvent(view, &wheel);
            QCoreApplication::processEvents();
            result.ms[step] = std::min(result.ms[step], t.nsecsElapsed() / 1e6);
            result.paintedRows = watch.painted.boundingRect().height();
        }
        view->removeEventFilter(&watch);
    }
    std::sort(result.ms.begin(), result.ms.end());
    return result;
}

// A picture of lines drawn into a cell, twice the cell's size, different for every index.
QByteArray drawnLines(int index)
{
    QImage image(144, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 20, 160), 2));
        p.drawLine(QPointF(2, 38 - index % 37), QPointF(142, 2 + (index * 7) % 37));
        p.drawRect(QRectF(4 + index % 50, 4, 20, 12));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A form whose every row holds four pictured cells stretched to their cells, among texts: about
// 200 on a 1920x1080 screen, from a pool of 600 pictures, so scrolling brings in others.
CellWorkbook picturedBook(int rows)
{
    CellWorkbook book = formattedBook(rows, 30);
    for (int i = 0; i < 600; ++i)
        book.pictures.append(CellPicture {drawnLines(i), "png"});
    CellSheet &s = book.sheets[0];
    for (int r = 1; r <= rows; ++r) {
        for (int k = 0; k < 4; ++k) {
            Cell &cell = s.cell(4 + 5 * k, r);
            cell.picture = ((r - 1) * 4 + k) % 600;
            cell.pictureFit = 1;
        }
    }
    return book;
}

struct PictureTimes
{
    double firstPaint = 1e9; // best over the rounds
    double repaint = 0; // median
    QVector<double> wheel; // best per step over the rounds, sorted
    double opening = 1e9; // a fresh control's very first paint, texts and all; best over the rounds
};

// The very first paint of a control opened on the pictured form, as a table opens: every text
// laid out, every picture decoded and shown for the first time.
double openingPaint(const CellWorkbook &pictured, const QSize &size)
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->setWorkbook(pictured);
    w.resize(size);
    w.show(); // lays the control out; it paints only once events run
    auto *view = static_cast<CellView *>(cell->view());
    QImage image(view->size(), QImage::Format_RGB32);
    QPainter p(&image);
    QElapsedTimer t;
    t.start();
    view->paintView(p);
    return t.nsecsElapsed() / 1e6;
}

// Each round a fresh control: shown with a form without pictures, then given the pictured one,
// whose first paint is timed, then repainted, then scrolled by the wheel.
PictureTimes pictureTimes(const QSize &size, int rounds, int steps, bool repaint = true)
{
    PictureTimes result;
    result.wheel.fill(1e9, steps);
    const CellWorkbook pictured = picturedBook(1000);
    QVector<double> repaints;
    for (int round = 0; round < rounds; ++round) {
        result.opening = std::min(result.opening, openingPaint(pictured, size));
        if (steps == 0)
            continue;
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        auto *cell = static_cast<CellControl *>(w.controlObject());
        cell->setWorkbook(formattedBook(20, 30));
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
        auto *view = static_cast<CellView *>(cell->view());
        cell->setWorkbook(pictured);
        QImage image(view->size(), QImage::Format_RGB32);
        {
            QPainter p(&image);
            QElapsedTimer t;
            t.start();
            view->paintView(p);
            result.firstPaint = std::min(result.firstPaint, t.nsecsElapsed() / 1e6);
        }
        const Timing again = paintTimes(view, repaint ? 20 : 1);
        repaints << again.median;
        view->repaint();
        const QPointF at(view->width() / 2, view->height() / 2);
        for (int step = 0; step < steps; ++step) {
            QWheelEvent wheel(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QElapsedTimer t;
            t.start();
            QApplication::sendEvent(view, &wheel);
            QCoreApplication::processEvents();
            result.wheel[step] = std::min(result.wheel[step], t.nsecsElapsed() / 1e6);
        }
    }
    if (steps == 0)
        return result;
    std::sort(repaints.begin(), repaints.end());
    result.repaint = repaints[repaints.size() / 2];
    std::sort(result.wheel.begin(), result.wheel.end());
    return result;
}

// rounds: fresh controls measured (fewer for a run under callgrind); only: "opening" paints
// only the opened controls, "first" paints once and repaints once, "repaint" leaves the wheel
// out, "wheel" the repaints, so that instruction counts of each road can be told apart.
void printPictureTimes(int rounds = 5, const QString &only = QString())
{
    const PictureTimes t = pictureTimes(QSize(1920, 1080), rounds,
        only == QLatin1String("opening")                                         ? 0
            : only == QLatin1String("first") || only == QLatin1String("repaint") ? 1
                                                                                 : 100,
        only != QLatin1String("first") && only != QLatin1String("wheel"));
    std::printf("200 pictured cells a screen, 1920x1080 view: opening paint %.2f ms (best of %d)\n", t.opening, rounds);
    if (t.wheel.isEmpty())
        return;
    std::printf("200 pictured cells a screen, 1920x1080 view: first paint %.2f ms (best of %d), repaint %.2f ms "
                "(median), wheel notches median %.2f ms, worst %.2f ms (best of %d per step)\n",
        t.firstPaint, rounds, t.repaint, t.wheel[t.wheel.size() / 2], t.wheel.last(), rounds);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CellControl::registerControl();
    const QStringList args = app.arguments();
    if (args.size() == 3 && (args.at(1) == QLatin1String("--dump") || args.at(1) == QLatin1String("--compare")))
        return checkViews(args.at(1) == QLatin1String("--dump"), args.at(2));
    if (args.size() >= 2 && args.at(1) == QLatin1String("--pictures")) {
        printPictureTimes(args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5, args.value(3));
        return 0;
    }
    const QSize sizes[] = {QSize(1280, 800), QSize(1920, 1080)};
    bool worstTooSlow = false, wheelTooSlow = false;
    for (const QSize &size : sizes) {
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        auto *cell = static_cast<CellControl *>(w.controlObject());
        cell->setWorkbook(formattedBook(200, 30));
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
        auto *view = static_cast<CellView *>(cell->view());
        const Timing small = paintTimes(view, 30);
        std::printf("200 x 30 sheet, %dx%d view: best %.2f ms, median %.2f ms (limit %.0f)\n", size.width(),
            size.height(), small.best, small.median, kWorstScrollPaintMs);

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
        const WheelSteps wheel = wheelSteps(size, 150, 5);
        std::printf("5000 x 30 sheet, %dx%d window, wheel notches of three rows into fresh rows (best of 5 per "
                    "step, %d pixel rows painted): median %.2f ms, worst %.2f ms (limit %.0f)\n",
            size.width(), size.height(), wheel.paintedRows, wheel.ms[wheel.ms.size() / 2], wheel.ms.last(),
            kWorstWheelStepMs);
        if (size == QSize(1920, 1080) && wheel.ms.last() > kWorstWheelStepMs)
            wheelTooSlow = true;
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
    printPictureTimes();
    if (worstTooSlow)
        std::printf("FAIL: the worst paint while scrolling at 1920x1080 is above %.0f ms\n", kWorstScrollPaintMs);
    if (wheelTooSlow)
        std::printf("FAIL: the worst wheel step at 1920x1080 is above %.0f ms\n", kWorstWheelStepMs);
    return worstTooSlow || wheelTooSlow ? 1 : 0;
}
