// What reaches the screen when a form is scrolled. A scroll moves the pixels already on screen
// and paints only the band that comes into view, so every label merged over several rows must be
// drawn the same wherever the view stands: laid out over its whole block, also where the block
// reaches past the view's edge. The test reads the window's pixels back from the X server after
// each kind of scroll and compares them with a full repaint at the same position, on the demo
// inspection lot (labels merged over up to twelve rows, in one or several lines) in windows of
// several sizes, and on a disclosure whose content row is taller than the window.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "TemplateLibrary.h"

#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

CellWorkbook demoForm(const QString &id)
{
    CellWorkbook book;
    for (const LibraryTemplate &t : buildTemplateLibrary()) {
        if (t.id == id)
            CellDocument::load(t.document, &book);
    }
    return book;
}

// The disclosure with 30 lines typed into its content row, which is taller than the window.
CellWorkbook disclosure()
{
    CellWorkbook book = demoForm(QStringLiteral("demo-tpl-07"));
    QStringList lines;
    for (int k = 1; k <= 30; ++k)
        lines << QStringLiteral("%1. 钢筋绑扎前核对规格、数量与间距").arg(k);
    book.sheets[0].cell(1, 7).text = lines.join(QStringLiteral("\r\n"));
    return book;
}

struct Window
{
    QWidget window;
    QAxWidget *ax;
    CellView *view;

    Window(const CellWorkbook &book, const QSize &size)
    {
        ax = new QAxWidget(QString::fromLatin1(CellControl::ClassId), &window);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(ax);
        static_cast<CellControl *>(ax->controlObject())->setWorkbook(book);
        view = static_cast<CellView *>(static_cast<CellControl *>(ax->controlObject())->view());
        ax->dynamicCall("ShowPageBreak(int)", 0);
        window.resize(size);
    }
    // The view's pixels as the X server holds them: what the user sees, not a fresh paint.
    QImage onScreen()
    {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(view->mapTo(&window, QPoint()), view->size()));
    }
    QImage repainted()
    {
        view->repaint();
        return onScreen();
    }
};

// Where two pictures differ: the count and the first; the pictures are kept for a look.
QString difference(const QImage &shown, const QImage &repainted, const QString &name)
{
    if (shown.size() != repainted.size())
        return QStringLiteral("other size");
    int count = 0;
    QPoint first;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(repainted.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (a[x] != b[x] && count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (!count)
        return QString();
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString kept = QDir::temp().filePath(QStringLiteral("cellviewscroll-") + file);
    shown.save(kept + QStringLiteral("-shown.png"));
    repainted.save(kept + QStringLiteral("-repainted.png"));
    return QStringLiteral("%1 pixels differ, the first at (%2, %3); see %4-*.png")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(kept);
}

void wheel(QWidget *view, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(view->width() / 2, view->height() / 2);
    QWheelEvent event(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

// Clicks a part of the vertical scroll bar (an arrow, the trough beside the handle) as the user does.
void clickBar(QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

QScrollBar *horizontalBar(CellView *view)
{
    for (QScrollBar *bar : view->findChildren<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->orientation() == Qt::Horizontal)
            return bar;
    }
    return nullptr;
}

} // namespace

class tst_CellViewScroll : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scrolledFormShowsAFullRepaint_data();
    void scrolledFormShowsAFullRepaint();
    void partlyShownLabelsDrawTheirPart_data();
    void partlyShownLabelsDrawTheirPart();
};

void tst_CellViewScroll::initTestCase()
{
    CellControl::registerControl();
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs under an X server (xvfb-run)");
}

void tst_CellViewScroll::scrolledFormShowsAFullRepaint_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("scroll");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("zoom");
    auto row = [](const char *name, const char *form, const char *scroll, int width = 1000, double zoom = 1) {
        QTest::newRow(name) << QString::fromLatin1(form) << QString::fromLatin1(scroll) << width << zoom;
    };
    row("wheel, a notch at a time", "lot", "wheel 1");
    row("wheel, two notches at once", "lot", "wheel 2");
    row("wheel, three notches at once", "lot", "wheel 3");
    row("wheel, four notches at once", "lot", "wheel 4");
    row("wheel, four notches before the window paints", "lot", "wheel 1 1 1 1");
    row("wheel sideways in a narrow window", "lot", "shift 1", 620);
    row("scroll bar arrow", "lot", "arrow");
    row("wheel at 150 %", "lot", "wheel 1", 1000, 1.5);
    row("scroll bar arrow at 80 %", "lot", "arrow", 1000, 0.8);
    row("scroll bar trough", "lot", "page");
    row("arrow keys", "lot", "key down");
    row("page keys", "lot", "key page");
    row("wheel through a row taller than the window", "disclosure", "wheel 1");
    row("scroll bar arrow through a row taller than the window", "disclosure", "arrow");
}

// Down the form to its end and back up, in windows of several heights: which labels cross the
// edge of the band a scroll brings in depends on the window's size.
void tst_CellViewScroll::scrolledFormShowsAFullRepaint()
{
    QFETCH(QString, form);
    QFETCH(QString, scroll);
    QFETCH(int, width);
    QFETCH(double, zoom);
    const CellWorkbook book = form == QLatin1String("lot") ? demoForm(QStringLiteral("demo-tpl-01")) : disclosure();
    QVERIFY(book.sheets.first().merges.size() > 3);
    const QStringList words = scroll.split(QLatin1Char(' '));
    const bool keys = words[0] == QLatin1String("key");
    // The keys scroll with the active cell, through a repaint of the whole view: two sizes do.
    const QVector<int> heights = keys ? QVector<int> {430, 604} : QVector<int> {430, 604, 691};
    for (const int height : heights) {
        Window w(book, QSize(width, height));
        w.ax->dynamicCall("SetScreenScale(int, double)", 0, zoom);
        w.window.show();
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window, 10000));
        CellView *view = w.view;
        view->setFocus();
        const bool sideways = words[0] == QLatin1String("shift");
        QScrollBar *bar = sideways ? horizontalBar(view) : view->verticalBar();
        QVERIFY(bar);
        QVERIFY2(bar->maximum() > bar->minimum(), "the form scrolls in this window");
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(4, 3).center());
        QCoreApplication::processEvents();
        w.repainted();
        int steps = 0, moves = 0;
        // The keys move the active cell, which scrolls the view at the edges: down the sheet and
        // back, pressed whether or not the view moves.
        const int presses = keys ? (words[1] == QLatin1String("page") ? 6 : 30) : 60;
        for (const int way : {1, -1}) {
            for (int k = 0; k < presses; ++k) {
                const int before = bar->value();
                if (words[0] == QLatin1String("wheel")) {
                    for (int n = 1; n < words.size(); ++n)
                        wheel(view, -way * words[n].toInt());
                } else if (sideways) {
                    wheel(view, -way * words[1].toInt(), Qt::ShiftModifier);
                } else if (words[0] == QLatin1String("arrow")) {
                    clickBar(bar, way > 0 ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
                } else if (words[0] == QLatin1String("page")) {
                    clickBar(bar, way > 0 ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
                } else if (words[1] == QLatin1String("down")) {
                    QTest::keyClick(view, way > 0 ? Qt::Key_Down : Qt::Key_Up);
                } else {
                    QTest::keyClick(view, way > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
                }
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                if (!keys && bar->value() == before)
                    break;
                moves += bar->value() != before;
                ++steps;
                const QString name = QStringLiteral("%1 %2x%3 %4 step %5")
                                         .arg(QString::fromLatin1(QTest::currentDataTag()))
                                         .arg(width)
                                         .arg(height)
                                         .arg(way > 0 ? QStringLiteral("down") : QStringLiteral("up"))
                                         .arg(k);
                const QImage shown = w.onScreen();
                const QString differs = difference(shown, w.repainted(), name);
                QVERIFY2(differs.isEmpty(), qPrintable(name + QStringLiteral(": ") + differs));
            }
        }
        QVERIFY2(steps >= 2 && moves >= 2, qPrintable(QStringLiteral("%1 moves in %2").arg(moves).arg(height)));
    }
}

void tst_CellViewScroll::partlyShownLabelsDrawTheirPart_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("sideways");
    // 一般项目, merged over rows 10 to 21 in the first column.
    QTest::newRow("label over twelve rows") << 1 << 10 << false;
    // 纵向受力钢筋、箍筋的混凝土保护层厚度, in several lines over rows 20 and 21.
    QTest::newRow("label in lines over two rows") << 2 << 20 << false;
    // The heading 实测值(mm) over columns 7 to 14, reaching past a narrow window's right edge.
    QTest::newRow("heading over eight columns") << 7 << 7 << true;
}

// A label whose block reaches past the view's edge shows the part of it that lies in the view,
// exactly as the view shows that part once it is scrolled into the middle: a full repaint there
// is what a scroll moves on screen.
void tst_CellViewScroll::partlyShownLabelsDrawTheirPart()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(bool, sideways);
    const CellWorkbook book = demoForm(QStringLiteral("demo-tpl-01"));
    const CellSheet &s = book.sheets.first();
    const int m = s.mergeAt(col, row);
    QVERIFY(m >= 0 && !s.cell(col, row).text.isEmpty());
    Window w(book, QSize(sideways ? 720 : 1000, 600));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window, 10000));
    CellView *view = w.view;
    QScrollBar *bar = sideways ? horizontalBar(view) : view->verticalBar();
    // The view's cells: below the heading row, beside the heading column, above the bars.
    const QRect cells(view->cellRect(1, 1).topLeft(), QPoint(view->verticalBar()->x() - 1, view->tabBar()->y() - 1));
    // The whole block where the view places it, also beyond its edges.
    const auto block = [&] {
        QVariantList v {s.merges[m].c1, s.merges[m].r1, 0, 0, 0, 0, true, true};
        w.ax->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", v);
        return QRect(QPoint(v[2].toInt(), v[3].toInt()), QPoint(v[4].toInt() - 1, v[5].toInt() - 1));
    };
    // Scrolled until the block's near edge lies well in the view and its far edge well beyond it.
    bool partly = false;
    for (int value = bar->minimum(); value <= bar->maximum() && !partly; ++value) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        const QRect b = block();
        partly = sideways
            ? b.left() > cells.left() + 20 && b.left() < cells.right() - 20 && b.right() > cells.right() + 10
            : b.top() > cells.top() + 20 && b.top() < cells.bottom() - 20 && b.bottom() > cells.bottom() + 10;
    }
    QVERIFY2(partly, "the block reaches past the view's edge at some position");
    const int at = bar->value();
    const QRect before = block();
    const QImage edge = w.repainted();
    // One line further at a time until the block lies in the view, each position painted whole.
    for (int value = at + 1; value <= bar->maximum(); ++value) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        const QRect now = block();
        const QImage inside = w.repainted();
        const QPoint moved = now.topLeft() - before.topLeft();
        // The part of the block shown at the edge, where it lies now.
        const QRect part = before.intersected(cells).translated(moved).intersected(cells);
        QVERIFY(!part.isEmpty());
        int differ = 0;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x)
                differ += edge.pixel(x - moved.x(), y - moved.y()) != inside.pixel(x, y);
        }
        if (differ) {
            const QString name = QStringLiteral("%1 scrolled %2 further").arg(QTest::currentDataTag()).arg(value - at);
            QFAIL(qPrintable(name + QStringLiteral(": %1 pixels of the block differ; ").arg(differ)
                + difference(edge, inside, name)));
        }
        if (cells.contains(now))
            break;
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    tst_CellViewScroll test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cellviewscroll.moc"
