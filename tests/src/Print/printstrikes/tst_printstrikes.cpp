// Readings of every width in the lot's reading cells, each struck with the deletion line as a
// user strikes it (画删除线, a line dragged across the cell, 确定), printed to PDF through the PDF
// route and read back at 300 dpi: the line runs through the digits without a gap, so a struck
// reading never prints as a struck negative or with its line only at its ends. A value under the
// measured check's mark keeps every stroke of its digits on paper, as it does on screen.
#include "../PrintCheck.h"

#include "../ShownTemplate.h"

#include "CellPrintLayout.h"
#include "CellPrinting.h"
#include "YDKGraphicsView.h"
#include "YDKMessageBox.h"
#include "YDKPrintPaperFit.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0));
constexpr int kDpi = 300;

QImage rendered(const QString &pdf)
{
    return printcheck::firstPage(pdf, kDpi);
}

bool dark(QRgb px)
{
    return qGray(px) < 160;
}

// Points on the page to its pixels.
QPointF toPixels(const QPointF &points)
{
    return points * kDpi / 72.0;
}

} // namespace

class tst_PrintStrikes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void struckReadingPrintsStruck_data();
    void struckReadingPrintsStruck();
    void markedReadingKeepsItsDigits_data();
    void markedReadingKeepsItsDigits();

private:
    // The lot's first page through the PDF route: the page at kDpi, the words read back and each
    // cell's place in points.
    struct Printed
    {
        QImage page;
        printcheck::PdfText words;
        QHash<QPair<int, int>, QRectF> rects;
        QString said;
    };
    Printed print(const QString &name) const;
    QAxWidget *ocx() const { return m_container->getCurrentOcx(); }

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<showntemplate::Page> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    QString m_path;
};

void tst_PrintStrikes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    YDKPrintPaperFit::install();
    m_project = makeOfflineProject(m_dir.path());
    showntemplate::open(m_project.get(), kTemplates, QStringLiteral("demo-tpl-01"), m_page, m_container, m_path);
}

void tst_PrintStrikes::cleanupTestCase()
{
    if (m_container)
        closeQuietly(m_container);
}

tst_PrintStrikes::Printed tst_PrintStrikes::print(const QString &name) const
{
    Printed out;
    const CellWorkbook fitted = CellPrintLayout::fittedCopy(cellOf(ocx())->workbook(), 0);
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    if (!CellPrinting::exportPdf(fitted, pdf, kNow)) {
        out.said = QStringLiteral("no PDF written: ") + pdf;
        return out;
    }
    out.words = printcheck::readWords(pdf);
    if (!out.words.ok) {
        out.said = QStringLiteral("no text read from ") + pdf;
        return out;
    }
    printcheck::checkSheet(
        fitted, 0, out.words, -1, 1.0, name, nullptr, CellPainter::PaperFloorPoints, nullptr, &out.rects);
    out.page = rendered(pdf);
    if (out.page.isNull())
        out.said = QStringLiteral("pdftoppm drew nothing of ") + pdf;
    return out;
}

void tst_PrintStrikes::struckReadingPrintsStruck_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("slanted");
    // From one digit to a reading that fills its cell, in the first row of the main-control
    // readings; the longest in the narrowest of them prints smaller than the others.
    const QStringList readings {QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("5.8"),
        QStringLiteral("0.43"), QStringLiteral("1.19"), QStringLiteral("-2.80"), QStringLiteral("12.45"),
        QStringLiteral("-12.45"), QStringLiteral("123.4")};
    for (int i = 0; i < readings.size(); ++i)
        QTest::newRow(qPrintable(readings[i])) << readings[i] << 7 + i << 8 << false;
    // Drawn aslant, corner to corner, over readings of a later row.
    QTest::newRow("0.43 aslant") << QStringLiteral("0.43") << 7 << 10 << true;
    QTest::newRow("-2.80 aslant") << QStringLiteral("-2.80") << 8 << 10 << true;
}

// The line a user drags across a reading shows across its digits on screen, and prints so: along
// the line, every pixel column over the printed value has ink.
void tst_PrintStrikes::struckReadingPrintsStruck()
{
    QFETCH(QString, reading);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, slanted);
    showntemplate::paste(m_container.get(), reading, column, row);
    m_container->showDrawOverlay();
    m_container->setDrawing(true);
    YDKGraphicsView *view = m_container->drawView();
    QVERIFY(view);
    const QSize size = view->size();
    const QLine line = slanted ? QLine(2, 2, size.width() - 3, size.height() - 3)
                               : QLine(2, size.height() / 2, size.width() - 3, size.height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, line.p1());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, line.p2());
    int c = 0, r = 0, left = 0, top = 0, right = 0, bottom = 0;
    QVERIFY(m_container->currentCellRect(c, r, left, top, right, bottom));
    QVERIFY(m_container->saveLine());
    QVERIFY(ocx()->dynamicCall("GetCellImageIndex(int,int,int)", column, row, 0).toInt() >= 0);

    // The screen: the line runs through the digits from end to end.
    const QImage screen = ocx()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList unshown;
    for (int x = line.x1() + 1; x < line.x2(); ++x) {
        const int y = top + line.y1() + (line.y2() - line.y1()) * (x - line.x1()) / (line.x2() - line.x1());
        bool inked = false;
        for (int py = y - 1; py <= y + 1 && !inked; ++py)
            inked = screen.rect().contains(left + x, py) && dark(screen.pixel(left + x, py));
        if (!inked)
            unshown << QString::number(x);
    }
    QVERIFY2(unshown.isEmpty(), qPrintable(QStringLiteral("the screen shows no line at ") + unshown.join(',')));

    const Printed paper = print(QStringLiteral("struck-%1-%2").arg(column).arg(row));
    QVERIFY2(paper.said.isEmpty(), qPrintable(paper.said));
    const QRectF cell = paper.rects.value({column, row});
    QVERIFY(!cell.isEmpty());
    const auto value = std::find_if(paper.words.words.cbegin(), paper.words.words.cend(),
        [&](const printcheck::Word &w) { return w.page == 0 && cell.contains(w.box.center()); });
    QVERIFY2(value != paper.words.words.cend(), "the reading did not print");
    QCOMPARE(value->text, reading);

    // The picture is the drawing view less its grid pixels, stretched over the cell less one sheet
    // pixel at its left and top; the line runs where the drag went. A sheet pixel is far under a
    // point here, so the cell's own edges stand for the picture's.
    const QRectF box = QRectF(toPixels(cell.topLeft()), toPixels(cell.bottomRight()));
    const QSizeF picture(size.width() - 2, size.height() - 2);
    auto onPage = [&](const QPoint &at) {
        return QPointF(box.left() + (at.x() - 1 + 0.5) / picture.width() * box.width(),
            box.top() + (at.y() - 1 + 0.5) / picture.height() * box.height());
    };
    const QPointF from = onPage(line.p1()), to = onPage(line.p2());
    const double reach = box.height() / picture.height() + 3; // the line's width and the rounding
    const QRectF digits(toPixels(value->box.topLeft()), toPixels(value->box.bottomRight()));
    QStringList gaps;
    for (int x = int(std::ceil(digits.left())); x <= int(std::floor(digits.right())); ++x) {
        const double y = from.y() + (to.y() - from.y()) * (x - from.x()) / (to.x() - from.x());
        bool inked = false;
        for (int py = int(std::floor(y - reach)); py <= int(std::ceil(y + reach)) && !inked; ++py)
            inked = py >= 0 && py < paper.page.height() && dark(paper.page.pixel(x, py));
        if (!inked)
            gaps << QString::number(x - digits.left(), 'f', 0);
    }
    QVERIFY2(gaps.isEmpty(),
        qPrintable(QStringLiteral("the line has no ink over \"%1\" at %2 of its %3 pixel columns (from its left)")
                       .arg(reading)
                       .arg(gaps.join(QLatin1Char(',')))
                       .arg(int(digits.width()))));
}

void tst_PrintStrikes::markedReadingKeepsItsDigits_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // A short reading inside the mark, and readings as wide as the mark and wider.
    for (const auto &r : {qMakePair(QStringLiteral("5.8"), 7), qMakePair(QStringLiteral("12.45"), 8),
             qMakePair(QStringLiteral("-12.805"), 9), qMakePair(QStringLiteral("123.456"), 10)})
        QTest::newRow(qPrintable(r.first)) << r.first << r.second << 12;
}

// The measured check's mark of a value out of its tolerance lies under the value, on paper as on
// screen: every pixel of the value's digits printed without the mark prints as dark with it, and
// the mark shows around them.
void tst_PrintStrikes::markedReadingKeepsItsDigits()
{
    QFETCH(QString, reading);
    QFETCH(int, column);
    QFETCH(int, row);
    showntemplate::paste(m_container.get(), reading, column, row);
    // In colour, where the mark is red. Beside it a picture of the mark's size without ink, so
    // both pages are laid out alike and differ only by the mark's ink.
    ocx()->dynamicCall("PrintPara(int, int, int, int)", 1, 0, 0, 0);
    QImage blank(QStringLiteral(YDK_MARK_PICTURE));
    QVERIFY(!blank.isNull());
    blank = blank.convertToFormat(QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    const QString blankFile = m_dir.filePath(QStringLiteral("blank.png"));
    QVERIFY(blank.save(blankFile));
    auto setPicture = [&](const QString &file) {
        const int index = ocx()->dynamicCall("AddImage(string)", file).toInt();
        QVERIFY(index >= 0);
        // As the measured check sets its mark: at its own size, centred.
        ocx()->dynamicCall("SetCellImage(int, int, int, int, int, int, int)", column, row, 0, index, 0, 2, 2);
    };
    setPicture(blankFile);
    const Printed plain = print(QStringLiteral("unmarked-%1").arg(column));
    QVERIFY2(plain.said.isEmpty(), qPrintable(plain.said));
    setPicture(QStringLiteral(YDK_MARK_PICTURE));
    const Printed marked = print(QStringLiteral("marked-%1").arg(column));
    QVERIFY2(marked.said.isEmpty(), qPrintable(marked.said));
    const QRectF cell = marked.rects.value({column, row});
    QVERIFY(!cell.isEmpty());
    QCOMPARE(plain.rects.value({column, row}), cell);
    auto black = [](QRgb px) { return qRed(px) < 100 && qGreen(px) < 100 && qBlue(px) < 100; };
    auto red = [](QRgb px) { return qRed(px) > 150 && qGreen(px) < 120 && qBlue(px) < 120; };
    const QRect px
        = QRectF(toPixels(cell.topLeft()), toPixels(cell.bottomRight())).toAlignedRect().adjusted(2, 2, -2, -2);
    int digits = 0, lost = 0, markInk = 0;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            const QRgb before = plain.page.pixel(x, y), after = marked.page.pixel(x, y);
            digits += black(before);
            lost += black(before) && !black(after);
            markInk += !black(before) && red(after);
        }
    }
    QVERIFY2(digits > 20, qPrintable(QString::number(digits)));
    QVERIFY2(lost == 0,
        qPrintable(QStringLiteral("%1 of the %2 black pixels of \"%3\" lost under the mark")
                       .arg(lost)
                       .arg(digits)
                       .arg(reading)));
    QVERIFY2(markInk > 20, qPrintable(QStringLiteral("the mark printed %1 red pixels").arg(markInk)));
    // The value is still read back whole.
    const auto value = std::find_if(marked.words.words.cbegin(), marked.words.words.cend(),
        [&](const printcheck::Word &w) { return w.page == 0 && cell.contains(w.box.center()); });
    QVERIFY(value != marked.words.words.cend());
    QCOMPARE(value->text, reading);
}

QTEST_MAIN(tst_PrintStrikes)
#include "tst_printstrikes.moc"
