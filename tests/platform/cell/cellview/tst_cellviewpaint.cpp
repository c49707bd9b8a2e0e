// What the view's window shows. Scrolling moves the pixels already drawn and paints only what
// comes into view: after every scroll the window must show what a full repaint of the same
// position shows (a stale moved pixel of a selection, a text running across a band's edge, a
// merged block or the fixed headings would differ). The test runs with a user font configuration
// that renders text in subpixel colours, as many desktops do: the window's glyphs then differ
// from a picture's, so the window is compared with itself. The headings' labels land where the
// painter's centred text does.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CellPainter.h"
#include "CellView.h"
#include "QAxWidget.h"
#include "cellviewfixture.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int kTallRowPx = 1600;

// The fixture's table, then rows of several heights (or all of the common one) with texts
// running into their empty neighbours (left, right, both ways), merged blocks over several rows,
// fills, thick and dashed edges and a floating image, far enough down and right to scroll
// through.
CellWorkbook longTable(bool evenRows)
{
    CellWorkbook book = cellviewfixture::table();
    CellSheet &s = book.sheets[0];
    const QVector<CellFloatImage> stamps = s.floats;
    s.resize(240, 24);
    // The stamp, and another one lower down that scrolls through the view.
    s.floats = stamps + stamps;
    s.floats[1].name = QStringLiteral("lower");
    s.floats[1].anchorCol = 3;
    s.floats[1].anchorRow = 21;
    for (int c = 11; c <= 24; ++c)
        s.colWidths[c] = pxToTenths(c % 3 == 0 ? 110 : 64);
    for (int r = 12; r <= 240; ++r) {
        s.rowHeights[r] = pxToTenths(evenRows ? 20 : r % 7 == 0 ? 47 : r % 5 == 0 ? 13 : 20);
        const int c = 2 + r % 9;
        Cell &cell = s.cell(c, r);
        cell.text = QStringLiteral("第%1行 检验批质量验收记录 AVATAR Wall").arg(r);
        cell.format.align = (r % 3 == 0 ? 1 : r % 3 == 1 ? 4 : 2) | 32;
        cell.format.fontSize = 9 + r % 4;
        s.cell(c + 5, r).text = QString::number(r * 1.25);
        if (r % 4 == 0)
            s.cell(12 + r % 5, r).format.backColor = 2;
        s.setEdge(CellSheet::Horizontal, c, r, {r % 2 ? 4 : 7, r % 3 == 0 ? 1 : -1});
        s.setEdge(CellSheet::Vertical, 14, r, {4, -1});
    }
    for (int r = 14; r + 3 <= 240; r += 11) {
        s.merges.append({13, r, 15, r + 2});
        s.cell(13, r).text = QStringLiteral("合并 %1").arg(r);
        s.cell(13, r).format.align = 2 | 16;
        s.cell(13, r).format.backColor = 0;
    }
    if (evenRows) {
        for (int r = 1; r <= 11; ++r)
            s.rowHeights[r] = pxToTenths(20);
    }
    return book;
}

// Row `row` as a disclosure's content row: taller than any window, its lines from top to bottom
// in the second column, a mark at its bottom in the third.
void makeTall(CellSheet &s, int row)
{
    s.rowHeights[row] = pxToTenths(kTallRowPx);
    QStringList lines;
    for (int k = 1; k * 20 < kTallRowPx; ++k)
        lines << QStringLiteral("第%1行 技术交底内容 AVATAR").arg(k);
    Cell &content = s.cell(2, row);
    content.text = lines.join(QStringLiteral("\r\n"));
    content.format.align = 1 | 8; // left, top
    content.format.textStyle = 2;
    Cell &end = s.cell(3, row);
    end.text = QStringLiteral("交底结束");
    end.format.align = 1 | 16; // left, bottom
}

// A shown control in a window, with the parts of the view each paint covered.
struct Window
{
    QWidget window;
    QAxWidget *ax;
    CellView *view;
    QRegion painted;

    explicit Window(const CellWorkbook &book)
    {
        ax = new QAxWidget(QString::fromLatin1(CellControl::ClassId), &window);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(37, 23, 11, 9);
        box->addWidget(ax);
        auto *cell = static_cast<CellControl *>(ax->controlObject());
        cell->setWorkbook(book);
        view = static_cast<CellView *>(cell->view());
        window.resize(900, 560);
    }
    QImage shown()
    {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(view->mapTo(&window, QPoint()), view->size()));
    }
    QPoint at(int c, int r) { return view->cellRect(c, r).center(); }
};

// Records the parts of a widget its paints cover.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QRegion &painted)
        : m_painted(painted)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion &m_painted;
};

void wheel(QWidget *view, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(view->width() / 2, view->height() / 2);
    QWheelEvent event(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

int area(const QRegion &region)
{
    int sum = 0;
    for (const QRect &r : region)
        sum += r.width() * r.height();
    return sum;
}

// Where two pictures differ: the count and the first.
QString difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("other size");
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] != pb[x] && count++ == 0)
                first = QPoint(x, y);
        }
    }
    return count ? QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(count).arg(first.x()).arg(first.y())
                 : QString();
}

// A form with four pictured cells a row, each its own picture of lines drawn into the cell at
// twice the cell's size, stretched to its cell.
CellWorkbook picturedForm(int rows)
{
    CellWorkbook book;
    CellSheet sheet;
    sheet.resize(rows, 20);
    for (int r = 1; r <= rows; ++r) {
        sheet.cell(1, r).text = QStringLiteral("第%1行").arg(r);
        for (int k = 0; k < 4; ++k) {
            QImage image(144, 40, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setPen(QPen(QColor(20, 20, 160), 2));
                p.drawLine(2, 38 - (r + k) % 30, 142, 2 + (r * 3 + k) % 30);
                p.drawRect(4 + r % 40, 4, 20, 12);
            }
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            Cell &cell = sheet.cell(2 + 4 * k, r);
            cell.picture = book.pictures.size();
            cell.pictureFit = 1;
            book.pictures.append({bytes, "png"});
        }
    }
    book.sheets = {sheet};
    return book;
}

} // namespace

class tst_CellViewPaint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CellControl::registerControl(); }
    void scrolledWindowShowsAFullRepaint_data();
    void scrolledWindowShowsAFullRepaint();
    void labelsDrawAsThePainter();
    void tallRowScrollsThrough();
    void picturesScaledOncePerSize();
};

void tst_CellViewPaint::scrolledWindowShowsAFullRepaint_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("bands"); // each step paints a band of the view, not all of it
    auto row = [](const char *name, const char *setup, const char *steps, bool bands) {
        QTest::newRow(name) << QString::fromLatin1(setup) << QString::fromLatin1(steps) << bands;
    };
    // Page breaks are shown unless a row hides them; their dashes move with the cells only by
    // whole dashes, as rows of 20 pixels three at a time do.
    row("rows by the wheel", "nobreaks", "down down up down fast down up", true);
    row("columns by the wheel", "nobreaks", "right right left right", true);
    row("rows of several heights, page breaks", "", "down down up down fast down up right left", false);
    row("even rows, page breaks", "even", "down down up fast up right", true);
    row("scroll bar arrow and page", "nobreaks", "arrow arrow page arrow", false);
    row("framed, without headings", "nobreaks frame bare", "down right up left", true);
    row("zoomed 80 %", "nobreaks zoom80", "down down up right", false);
    row("zoomed 150 %", "nobreaks zoom150", "down up right left", false);
    row("while editing", "nobreaks edit", "down up right", false);
    // The lines move by whole pixels while the floating images, placed from the sheet's pixel
    // sizes, move a pixel less: the view is painted afresh.
    row("floating images out of step with the lines", "even nobreaks zoom150 drift", "arrow arrow", false);
    // A row taller than the view is scrolled through in steps.
    row("within a row taller than the view", "nobreaks tall", "down down up down down arrow up", true);
}

void tst_CellViewPaint::scrolledWindowShowsAFullRepaint()
{
    QFETCH(QString, setup);
    QFETCH(QString, steps);
    QFETCH(bool, bands);
    const QStringList setups = setup.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CellWorkbook book = longTable(setups.contains(QLatin1String("even")));
    if (setups.contains(QLatin1String("drift"))) {
        // At 150 % a row of 21 pixels is 31.5: one above the view puts the images half a pixel
        // off the lines, and the first row shown, scrolled away, moves the lines by 32 and the
        // images by 31.
        book.sheets[0].rowHeights[1] = pxToTenths(21);
        book.sheets[0].rowHeights[9] = pxToTenths(21);
    }
    if (setups.contains(QLatin1String("tall")))
        makeTall(book.sheets[0], 15);
    Window w(book);
    for (const QString &s : setups) {
        if (s == QLatin1String("frame"))
            w.ax->setProperty("Border", 1);
        else if (s == QLatin1String("bare")) {
            w.ax->dynamicCall("SetRowHidden(int, int)", 0, 0);
            w.ax->dynamicCall("SetColHidden(int, int)", 0, 0);
        } else if (s.startsWith(QLatin1String("zoom")))
            w.ax->dynamicCall("SetScreenScale(int, double)", 0, s.mid(4).toInt() / 100.0);
        else if (s == QLatin1String("nobreaks"))
            w.ax->dynamicCall("ShowPageBreak(int)", 0);
    }
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window, 10000));
    CellView *view = w.view;
    // A selection from a cell down past the view's bottom, dragged as the user does.
    QTest::mousePress(view, Qt::LeftButton, {}, w.at(2, 3));
    QMouseEvent drag(QEvent::MouseMove, w.at(4, 14), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::mouseRelease(view, Qt::LeftButton, {}, w.at(4, 14));
    if (setups.contains(QLatin1String("edit"))) {
        QTest::keyClick(view, Qt::Key_X);
        QTRY_VERIFY_WITH_TIMEOUT(view->editor()->isVisible(), 10000);
    }
    // Scrolled down a little first, so the steps up move too.
    view->verticalBar()->setValue(9);
    QCoreApplication::processEvents();
    view->repaint();
    // The window's glyphs are drawn in subpixel colours, as the font configuration asks.
    const QImage start = w.shown();
    const QRect textCell = view->cellRect(2 + 13 % 9, 13);
    int coloured = 0;
    for (int y = textCell.top(); y <= textCell.bottom(); ++y) {
        for (int x = textCell.left(); x <= textCell.right(); ++x) {
            const QColor c = start.pixelColor(x, y);
            coloured += std::abs(c.red() - c.blue()) > 24;
        }
    }
    QVERIFY(coloured > 0);

    PaintWatch watch(w.painted);
    view->installEventFilter(&watch);
    QScrollBar *bar = view->verticalBar();
    int k = 0;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        const QString name = QStringLiteral("step %1 (%2)").arg(k++).arg(step);
        const int top = bar->value();
        w.painted = QRegion();
        if (step == QLatin1String("down"))
            wheel(view, -1);
        else if (step == QLatin1String("up"))
            wheel(view, 1);
        else if (step == QLatin1String("fast"))
            wheel(view, -3);
        else if (step == QLatin1String("right"))
            wheel(view, -3, Qt::ShiftModifier);
        else if (step == QLatin1String("left"))
            wheel(view, 3, Qt::ShiftModifier);
        else if (step == QLatin1String("arrow"))
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() / 2));
        else if (step == QLatin1String("page"))
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3 * bar->width()));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (step != QLatin1String("right") && step != QLatin1String("left"))
            QVERIFY2(bar->value() != top, qPrintable(name));
        QVERIFY2(!w.painted.isEmpty(), qPrintable(name));
        if (bands)
            QVERIFY2(area(w.painted) * 2 < view->width() * view->height(),
                qPrintable(name + QStringLiteral(": painted %1 pixels").arg(area(w.painted))));
        const QImage scrolled = w.shown();
        view->repaint();
        const QString differs = difference(scrolled, w.shown());
        QVERIFY2(differs.isEmpty(), qPrintable(name + QStringLiteral(": ") + differs));
    }
}

// The view's headings: each label laid out once and drawn by the view itself lands exactly where
// the painter's centred text would, and is cut at its box as the painter cuts it.
void tst_CellViewPaint::labelsDrawAsThePainter()
{
    CellWorkbook book;
    CellPainter painter(book, CellPainter::Screen);
    QFont font;
    font.setPixelSize(12);
    const QStringList labels = {QStringLiteral("A"), QStringLiteral("XFD"), QStringLiteral("7"), QStringLiteral("4812"),
        QStringLiteral("65535")};
    for (const QSize &box : {QSize(72, 20), QSize(41, 20), QSize(30, 7), QSize(9, 17), QSize(25, 13), QSize(73, 21)}) {
        for (const QString &label : labels) {
            const QRect r(QPoint(3, 4), box);
            QImage expected(90, 30, QImage::Format_RGB32);
            expected.fill(0xf0f0f0);
            {
                QPainter p(&expected);
                p.setFont(font);
                p.drawText(r, Qt::AlignCenter, label);
            }
            // Laid out afresh, then drawn again from what was kept.
            for (int time = 0; time < 2; ++time) {
                QImage actual(expected.size(), expected.format());
                actual.fill(0xf0f0f0);
                {
                    QPainter p(&actual);
                    painter.paintLabel(p, r, label, font);
                }
                QVERIFY2(actual == expected,
                    qPrintable(QStringLiteral("%1 in %2x%3").arg(label).arg(box.width()).arg(box.height())));
            }
        }
    }
}

// Dark pixels within a part of the view: the form's texts and lines, not a blank view.
int inkIn(const QImage &shown, const QRect &part)
{
    int ink = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            // Black text and lines, not the selection's green frame.
            const QColor c = shown.pixelColor(x, y);
            ink += qGray(c.rgb()) < 128 && std::abs(c.green() - c.red()) < 40;
        }
    }
    return ink;
}

// A disclosure's content row taller than the window: the wheel and the scroll bar move through
// it in steps, each showing more of its lines, down to its bottom; a Delete or a typed value in
// it leaves the part shown where it is; keys reach its top from above and its bottom from below.
void tst_CellViewPaint::tallRowScrollsThrough()
{
    CellWorkbook book = longTable(true);
    makeTall(book.sheets[0], 10);
    Window w(book);
    w.ax->dynamicCall("ShowPageBreak(int)", 0);
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window, 10000));
    CellView *view = w.view;
    view->setFocus();
    QScrollBar *bar = view->verticalBar();
    // The cells shown, below the heading row and beside the heading column.
    const QRect area(view->cellRect(1, 1).topLeft(),
        QPoint(bar->x() - 1, view->tabBar()->isVisible() ? view->tabBar()->y() - 1 : view->height() - 1));
    // Where row 10 begins now, above the view when scrolled past.
    const auto rowTop = [&w] {
        QVariantList v {2, 10, 0, 0, 0, 0, true, true};
        w.ax->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", v);
        return v[3].toInt();
    };
    const auto shownInk = [&] {
        view->repaint();
        return inkIn(w.shown(), area);
    };
    // Row 10 from the row above, by the keyboard: its top shows.
    QTest::mouseClick(view, Qt::LeftButton, {}, w.at(2, 9));
    QTest::keyClick(view, Qt::Key_Down);
    QCoreApplication::processEvents();
    QVERIFY(rowTop() >= area.top() && rowTop() < area.bottom());

    // The wheel: three steps a notch, each within the row until its bottom shows.
    int lastTop = rowTop();
    int notches = 0;
    while (rowTop() + kTallRowPx - 1 > area.bottom() && notches < 100) {
        const int value = bar->value();
        wheel(view, -1);
        QCoreApplication::processEvents();
        ++notches;
        const QString name = QStringLiteral("notch %1").arg(notches);
        QVERIFY2(bar->value() > value, qPrintable(name));
        const int top = rowTop();
        QVERIFY2(top < lastTop && lastTop - top <= 3 * 40,
            qPrintable(name + QStringLiteral(": row from %1 to %2").arg(lastTop).arg(top)));
        lastTop = top;
        QVERIFY2(shownInk() > 200, qPrintable(name + QStringLiteral(": blank")));
    }
    // Many steps, not a jump over the row; the notch that shows its bottom stops there.
    QVERIFY2(notches >= (kTallRowPx - area.height()) / 120, qPrintable(QString::number(notches)));
    QCOMPARE(rowTop() + kTallRowPx - 1, area.bottom());
    wheel(view, -1);
    QCoreApplication::processEvents();
    QVERIFY(rowTop() + kTallRowPx - 1 < area.top()); // on to the rows below

    // Back up: the first notch stops at the row's bottom again, the next goes on within it.
    wheel(view, 1);
    QCoreApplication::processEvents();
    QCOMPARE(rowTop() + kTallRowPx - 1, area.bottom());
    wheel(view, 1);
    QCoreApplication::processEvents();
    // A Delete in the row and a typed value leave the part shown as it is.
    const int scrolled = bar->value();
    const int shownTop = rowTop();
    QVERIFY(shownTop < area.top());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->cellRect(3, 10).center().x(), area.center().y()));
    QTest::keyClick(view, Qt::Key_Delete);
    QCoreApplication::processEvents();
    QCOMPARE(w.ax->dynamicCall("GetCellString(int,int,int)", 3, 10, 0).toString(), QString());
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(rowTop(), shownTop);
    QTest::keyClicks(view, QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(w.ax->dynamicCall("GetCellString(int,int,int)", 3, 10, 0).toString(), QStringLiteral("x"));
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(rowTop(), shownTop);
    QVERIFY(shownInk() > 200);

    // The scroll bar's arrow: one step within the row.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() / 2));
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), scrolled + 1);
    QCOMPARE(rowTop(), shownTop - 40);

    // Down the sheet and back up by the keyboard: the row shows its bottom from below.
    for (int k = 0; k < 40; ++k)
        QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(rowTop() + kTallRowPx - 1 < area.top());
    for (int k = 0; k < 40; ++k)
        QTest::keyClick(view, Qt::Key_Up);
    QCoreApplication::processEvents();
    QCOMPARE(rowTop() + kTallRowPx - 1, area.bottom());
    QVERIFY(shownInk() > 200);
}

// A screen of 200 pictured cells: each picture is scaled to its cell once, and neither a repaint
// nor a scroll away and back scales any again. A zoom scales each to its new size: the view then
// shows what a view opened at that zoom shows.
void tst_CellViewPaint::picturesScaledOncePerSize()
{
    const CellWorkbook book = picturedForm(200);
    auto paint = [](CellView *view) {
        QImage image(view->size(), QImage::Format_RGB32);
        QPainter p(&image);
        view->paintView(p);
        return image;
    };
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    static_cast<CellControl *>(w.controlObject())->setWorkbook(book);
    w.resize(1920, 1080);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 10000));
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(w.controlObject())->view());
    const auto shownPictures = [&] {
        int shown = 0;
        for (int r = 1; r <= 200; ++r) {
            for (int k = 0; k < 4; ++k)
                shown += !view->cellRect(2 + 4 * k, r).isEmpty();
        }
        return shown;
    };
    paint(view);
    const int first = view->pictureScalings();
    QVERIFY2(shownPictures() >= 200, qPrintable(QString::number(shownPictures())));
    QVERIFY2(first >= shownPictures(), qPrintable(QString::number(first)));

    const QImage top = paint(view);
    QCOMPARE(view->pictureScalings(), first);
    view->verticalBar()->setValue(60);
    paint(view);
    const int scrolled = view->pictureScalings();
    QVERIFY(scrolled > first);
    view->verticalBar()->setValue(0);
    const QString differs = difference(paint(view), top);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QCOMPARE(view->pictureScalings(), scrolled);

    w.dynamicCall("SetScreenScale(int, double)", 0, 1.5);
    const QImage zoomed = paint(view);
    QVERIFY2(view->pictureScalings() - scrolled >= shownPictures(),
        qPrintable(
            QStringLiteral("%1 scaled for %2 shown").arg(view->pictureScalings() - scrolled).arg(shownPictures())));
    QAxWidget fresh(QString::fromLatin1(CellControl::ClassId));
    static_cast<CellControl *>(fresh.controlObject())->setWorkbook(book);
    fresh.resize(1920, 1080);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh, 10000));
    fresh.dynamicCall("SetScreenScale(int, double)", 0, 1.5);
    const QString wrong
        = difference(zoomed, paint(static_cast<CellView *>(static_cast<CellControl *>(fresh.controlObject())->view())));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

int main(int argc, char **argv)
{
    // The user's font configuration, read when the application's fonts are first looked up:
    // subpixel colours on an ordinary horizontal RGB screen.
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("fontconfig")))
        return 2;
    QFile conf(home.filePath(QStringLiteral("fontconfig/fonts.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return 2;
    conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
               "  <match target=\"font\">\n"
               "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
               "    <edit name=\"rgba\" mode=\"assign\"><const>rgb</const></edit>\n"
               "  </match>\n</fontconfig>\n");
    conf.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    tst_CellViewPaint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cellviewpaint.moc"
