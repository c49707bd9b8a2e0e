// Texts that mix words, digits and codes, of lengths from 1 to 120, in the lot's reading and
// remark cells and in the original record with and without its readings and a long number
// beside, printed to PDF through the PDF route (many cells a page) and read back with pdftotext
// and pdftoppm. Each prints whole; or cut, with the red corner mark, and named in the question
// before a print; or, a number, date or code alone, as "###", unmarked and unnamed. No line of a
// text prints as "###", and a value alone never prints as a part of itself: every form a user
// types one in (ASCII and full-width digits and letters, signs, grouping, percent, exponent,
// dates and times) is swept over reading cells of many widths.
#include "../PrintCheck.h"

#include "../ShownTemplate.h"

#include "CellClipboard.h"
#include "CellControl.h"
#include "CellPrintLayout.h"
#include "CellPrinting.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "YDKMessageBox.h"
#include "YDKPrintCutCells.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"

#include <QClipboard>
#include <QMessageBox>
#include <QtTest>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0));
constexpr int kDpi = 150;

using Key = QPair<int, int>; // column, row

// What users write into reading and remark cells; each repeats to the length swept.
const QStringList kTexts {
    QStringLiteral("GB 50204-2015 第5.5.1条"),
    QStringLiteral("HRB400E 钢筋 Φ12@150"),
    QStringLiteral("于2026年12月14日抽检，合格"),
    QStringLiteral("送检编号 13800000019562 已复核"),
    QStringLiteral("HRB400E-2023-0158"),
    QStringLiteral("1380000001956"),
    QStringLiteral("2026-12-14"),
};
// 0 is the text as written; the others sample where a text stops fitting a reading cell (a few
// characters) or a remark cell (a few dozen), on one line or on two, up to 120.
const QVector<int> kReadingLengths {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 17, 20, 25, 30, 45, 60, 90, 120};
const QVector<int> kRemarkLengths {0, 5, 10, 15, 20, 25, 30, 40, 60, 120};

// A value alone in every form a user types it, and texts with words beside them (true: a value
// alone); the reading cells they go into are swept from narrow to wide.
const QVector<QPair<QString, bool>> kForms {
    {QStringLiteral("12.5"), true},
    {QStringLiteral("-12.5"), true},
    {QStringLiteral("+12.5"), true},
    {QStringLiteral("12345678.5"), true},
    {QStringLiteral("-1234567.25"), true},
    {QStringLiteral("1,234,567.5"), true},
    {QStringLiteral("1 234 567.5"), true},
    {QStringLiteral("1 000"), true},
    {QStringLiteral("12.5%"), true},
    {QStringLiteral("99.75 %"), true},
    {QStringLiteral("1.5e-3"), true},
    {QStringLiteral("-2.5E+07"), true},
    {QStringLiteral("１２．５"), true},
    {QStringLiteral("１２３４５６７８．５"), true},
    {QStringLiteral("－１２３４．５"), true},
    {QStringLiteral("＋１２．５"), true},
    {QStringLiteral("１，２３４，５６７"), true},
    {QStringLiteral("１２３\u3000４５６"), true},
    {QStringLiteral("１２．５％"), true},
    {QStringLiteral("１．５ｅ－３"), true},
    {QStringLiteral("2026-12-14"), true},
    {QStringLiteral("2026/12/14"), true},
    {QStringLiteral("2026年12月14日"), true},
    {QStringLiteral("２０２６年１２月１４日"), true},
    {QStringLiteral("12月14日"), true},
    {QStringLiteral("09:30"), true},
    {QStringLiteral("09:30:15"), true},
    {QStringLiteral("０９：３０"), true},
    {QStringLiteral("2026-12-14 09:30"), true},
    {QStringLiteral("2026-12-14 09:30:15"), true},
    {QStringLiteral("2026年12月14日 9:30"), true},
    {QStringLiteral("２０２６－１２－１４\u3000０９：３０"), true},
    {QStringLiteral("HRB400E-2023-0158"), true},
    {QStringLiteral("ＨＲＢ４００"), true},
    {QStringLiteral("ＨＲＢ４００Ｅ－２０２３－０１５８"), true},
    {QStringLiteral("BG-2026-12-0001"), true},
    {QStringLiteral("GB 50204-2015 第5.5.1条"), false},
    {QStringLiteral("HRB400E 钢筋 Φ12@150"), false},
    {QStringLiteral("第5.5.1条"), false},
    {QStringLiteral("±10/±5"), false},
    {QStringLiteral("Φ12钢筋"), false},
    {QStringLiteral("ＨＲＢ４００钢筋"), false},
    {QStringLiteral("２０２６－１２－１４ 抽检合格"), false},
    {QStringLiteral("5分"), false},
    {QStringLiteral("3号"), false},
    {QStringLiteral("12月"), false},
    {QStringLiteral("牌号 ＨＲＢ４００ 合格"), false},
};
// The reading columns' widths as shares of their sum, narrow to wide: the sheet keeps its width.
const QVector<double> kWidthShares {0.04, 0.06, 0.08, 0.1, 0.12, 0.15, 0.2, 0.25};

QString textOf(int combo, const QVector<int> &lengths)
{
    const QString &base = kTexts[combo % kTexts.size()];
    const int length = lengths[combo / kTexts.size()];
    return length == 0 ? base : base.repeated(length / base.size() + 1).left(length);
}

QImage rendered(const QString &pdf)
{
    return printcheck::firstPage(pdf, kDpi);
}

// Whether the cell (points) carries the red mark in its bottom right corner.
bool marked(const QImage &page, const QRectF &cell)
{
    const double side = std::min({4.0, cell.width() / 3, cell.height() / 2});
    const QRectF corner(cell.right() - side - 0.3, cell.bottom() - side - 0.3, side, side);
    const QRect px = QRectF(corner.topLeft() * kDpi / 72.0, corner.size() * kDpi / 72.0).toAlignedRect();
    int red = 0;
    for (int y = std::max(0, px.top()); y <= std::min(page.height() - 1, px.bottom()); ++y) {
        for (int x = std::max(0, px.left()); x <= std::min(page.width() - 1, px.right()); ++x) {
            const QRgb ink = page.pixel(x, y);
            red += qRed(ink) > 150 && qGreen(ink) < 110 && qBlue(ink) < 110;
        }
    }
    return red >= 3;
}

} // namespace

class tst_PrintTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeCutOrHashed_data();
    void wholeCutOrHashed();
    void valueAloneWholeOrHashed_data();
    void valueAloneWholeOrHashed();
    void normReferenceNamedBeforePrint_data();
    void normReferenceNamedBeforePrint();
    void longValueLeavesOtherTexts_data();
    void longValueLeavesOtherTexts();

private:
    // What paper made of the texts placed in a book: how many printed whole, cut and as "###",
    // and each cell that printed otherwise than it may.
    struct Outcome
    {
        int whole = 0, cut = 0, hashes = 0;
        QStringList faults;
    };
    Outcome printAndJudge(
        const CellWorkbook &book, const QHash<Key, QString> &placed, const QString &name, const QString &file) const;
    // A form as the program opens it, with what a user entered first, and the cells the texts go
    // into: reading cells and remark cells.
    struct Setup
    {
        QString name;
        CellWorkbook book;
        QVector<Key> readings, remarks;
    };
    void open(const QString &templ);
    void paste(const QString &text, int column, int row);
    CellView *view() const { return static_cast<CellView *>(cellOf(m_container->getCurrentOcx())->view()); }

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<showntemplate::Page> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    QString m_path;
    QVector<Setup> m_setups;
};

void tst_PrintTexts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("YDK_PRINTTEXTS_KEEP"));
    YDKPrintPaperFit::install();
    // The families the forms name fall back as they do in the program.
    platform::registerFontSubstitutions();
    m_project = makeOfflineProject(m_dir.path());
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024});

    Setup lot {QStringLiteral("lot"), {}, {}, {}};
    for (int r = 8; r <= 19; ++r) {
        for (int c = 7; c <= 14; ++c)
            lot.readings << Key {c, r};
        lot.remarks << Key {15, r};
    }
    // The results of the checks, as wide as the form.
    lot.remarks << Key {4, 22} << Key {4, 24};
    Setup record {QStringLiteral("record"), {}, {}, {}};
    for (int r = 7; r <= 20; ++r) {
        for (int c = 4; c <= 15; ++c)
            record.readings << Key {c, r};
    }
    for (int r = 7; r <= 35; r += 2)
        record.remarks << Key {16, r};
    // Every other line of readings keeps its readings, and a long number stands below the first.
    Setup filled {QStringLiteral("record, readings and a long number"), {}, {}, record.remarks};
    for (const Key &k : qAsConst(record.readings)) {
        if (k.second % 2 == 1)
            filled.readings << k;
    }

    open(QStringLiteral("demo-tpl-01"));
    lot.book = cellOf(m_container->getCurrentOcx())->workbook();
    open(QStringLiteral("demo-tpl-02"));
    record.book = cellOf(m_container->getCurrentOcx())->workbook();
    paste(showntemplate::readingsBlock(), 4, 7);
    paste(QStringLiteral("1380000001956"), 5, 8);
    filled.book = cellOf(m_container->getCurrentOcx())->workbook();
    m_setups << lot << record << filled;
    closeQuietly(m_container);
}

void tst_PrintTexts::cleanupTestCase()
{
    if (m_container)
        closeQuietly(m_container);
}

void tst_PrintTexts::open(const QString &templ)
{
    showntemplate::open(m_project.get(), kTemplates, templ, m_page, m_container, m_path);
}

void tst_PrintTexts::paste(const QString &text, int column, int row)
{
    showntemplate::paste(m_container.get(), text, column, row);
}

// One page per row, each of its cells holding a text at a length: every text of every length
// goes into some reading cell and some remark cell of each form. The first reading cell (the
// lot's first 实测值 of the main-control section, the record's first) holds a norm reference.
void tst_PrintTexts::wholeCutOrHashed_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("page");
    const int readingCombos = kTexts.size() * kReadingLengths.size();
    const int remarkCombos = kTexts.size() * kRemarkLengths.size();
    for (int s = 0; s < m_setups.size(); ++s) {
        const Setup &setup = m_setups[s];
        const int pages = std::max((readingCombos + setup.readings.size() - 1) / setup.readings.size(),
            (remarkCombos + setup.remarks.size() - 1) / setup.remarks.size());
        for (int page = 0; page < pages; ++page)
            QTest::newRow(qPrintable(QStringLiteral("%1, page %2").arg(setup.name).arg(page + 1))) << s << page;
    }
}

void tst_PrintTexts::wholeCutOrHashed()
{
    QFETCH(int, setup);
    QFETCH(int, page);
    const Setup &s = m_setups[setup];
    CellWorkbook book = s.book;
    QHash<Key, QString> placed;
    auto place = [&](const QVector<Key> &cells, const QVector<int> &lengths) {
        // Beyond the last text, cells take texts again from the first, so no cell is left empty.
        const int combos = kTexts.size() * lengths.size();
        for (int i = 0; i < cells.size(); ++i) {
            const QString text = textOf((page * cells.size() + i) % combos, lengths);
            book.sheets[0].cell(cells[i].first, cells[i].second).text = text;
            placed.insert(cells[i], text);
        }
    };
    place(s.readings, kReadingLengths);
    place(s.remarks, kRemarkLengths);
    const Outcome got = printAndJudge(book, placed, s.name, QStringLiteral("texts-%1-%2.pdf").arg(setup).arg(page));
    QVERIFY2(got.faults.isEmpty(), qPrintable(got.faults.join(QLatin1Char('\n'))));
    // Each page shows some of each outcome but "###", which short texts may not reach.
    QVERIFY2(got.whole > 0 && got.cut > 0, qPrintable(QStringLiteral("%1 whole, %2 cut").arg(got.whole).arg(got.cut)));
}

// Fitted and printed to PDF through the PDF route, read back: a text prints whole, or cut with
// the mark and named in the question; a value alone prints whole on one line, or as "###",
// unmarked and unnamed, never as a part of itself.
tst_PrintTexts::Outcome tst_PrintTexts::printAndJudge(
    const CellWorkbook &book, const QHash<Key, QString> &placed, const QString &name, const QString &file) const
{
    Outcome out;
    const CellWorkbook fitted = CellPrintLayout::fittedCopy(book, 0);
    const QString pdf = m_dir.filePath(file);
    if (!CellPrinting::exportPdf(fitted, pdf, kNow)) {
        out.faults << QStringLiteral("no PDF written: ") + pdf;
        return out;
    }
    const printcheck::PdfText words = printcheck::readWords(pdf);
    if (!words.ok) {
        out.faults << QStringLiteral("no text read from ") + pdf;
        return out;
    }
    QHash<Key, QString> printed;
    QHash<Key, QRectF> rects;
    // Two lines of Chinese at 6 pt can fill a low row exactly: pdftotext's boxes, the font's
    // whole height, then reach a few tenths of a point past the ink, and past the row.
    const printcheck::Result checked = printcheck::checkSheet(
        fitted, 0, words, -1, 1.0, name, nullptr, CellPainter::PaperFloorPoints, &printed, &rects);
    const QImage image = rendered(pdf);
    if (image.isNull()) {
        out.faults << QStringLiteral("pdftoppm drew nothing of ") + pdf;
        return out;
    }

    // The question the print asks, from the cells the print reports.
    QVariantList reported;
    QHash<Key, bool> hashed;
    for (const CellPageRenderer::CutCell &cut : CellPrinting::cutCells(fitted, 0)) {
        reported.append(QVariant(QVariantList {cut.col, cut.row, cut.text, cut.hashed}));
        hashed.insert({cut.col, cut.row}, cut.hashed);
    }
    const QString question
        = YDKPrintCutCells::lines(QStringLiteral("表"), QStringLiteral("表"), reported).join(QLatin1Char('\n'));

    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        const Key k = it.key();
        const QString &text = it.value();
        if (!rects.contains(k)) {
            out.faults << QStringLiteral("(%1, %2) not on the first page").arg(k.first).arg(k.second);
            continue;
        }
        const QString got = printed.value(k);
        const bool mark = marked(image, rects.value(k));
        const bool named = question.contains(QStringLiteral("第%1行第%2列：").arg(k.second).arg(k.first));
        QString fault;
        if (got == printcheck::squeezed(text)) {
            ++out.whole;
            if (hashed.contains(k) || mark || named)
                fault = QStringLiteral("printed whole but reported, marked or named");
        } else if (!got.isEmpty() && got.count(QLatin1Char('#')) == got.size()) {
            ++out.hashes;
            if (!printcheck::isValueAlone(text))
                fault = QStringLiteral("a text printed as \"###\"");
            else if (!hashed.value(k) || mark || named)
                fault = QStringLiteral("\"###\" not reported as such, or marked, or named");
        } else {
            ++out.cut;
            if (printcheck::isValueAlone(text))
                fault = QStringLiteral("a value alone printed as a part of itself");
            else if (got.contains(QLatin1Char('#')) || !printcheck::printsCutAsItShould(got, text))
                fault = QStringLiteral("cut wrongly");
            else if (!hashed.contains(k) || hashed.value(k))
                fault = QStringLiteral("cut but not reported as cut");
            else if (!mark)
                fault = QStringLiteral("cut without the mark");
            else if (!named)
                fault = QStringLiteral("cut but not named in the question");
        }
        if (!fault.isEmpty())
            out.faults << QStringLiteral("(%1, %2) \"%3\" printed \"%4\": %5")
                              .arg(k.first)
                              .arg(k.second)
                              .arg(text, got, fault);
    }
    // The print checks' own faults after these, which say most.
    out.faults += checked.faults;
    return out;
}

// Every form of a value alone and the texts beside them, one form a row in all the lot's reading
// cells, whose columns are swept from narrow to wide, and in its remark cell: a page a dozen forms.
void tst_PrintTexts::valueAloneWholeOrHashed_data()
{
    QTest::addColumn<int>("first"); // the page's first form
    const int rows = m_setups.value(0).remarks.size() - 2; // the lot's rows of readings
    QVERIFY(rows > 0);
    for (int first = 0; first < kForms.size(); first += rows)
        QTest::newRow(
            qPrintable(QStringLiteral("forms %1 to %2").arg(first + 1).arg(std::min<int>(kForms.size(), first + rows))))
            << first;
}

void tst_PrintTexts::valueAloneWholeOrHashed()
{
    QFETCH(int, first);
    const Setup &lot = m_setups[0];
    CellWorkbook book = lot.book;
    CellSheet &sheet = book.sheets[0];
    // The reading columns keep their sum between them, shared from narrow to wide.
    QVector<int> columns;
    for (const Key &k : lot.readings) {
        if (!columns.contains(k.first))
            columns << k.first;
    }
    QCOMPARE(columns.size(), kWidthShares.size());
    int sum = 0;
    for (int c : qAsConst(columns))
        sum += sheet.colWidths[c];
    for (int i = 0; i < columns.size(); ++i)
        sheet.colWidths[columns[i]] = qRound(sum * kWidthShares[i]);

    QHash<Key, QString> placed;
    QVector<int> rows;
    for (const Key &k : lot.readings) {
        if (!rows.contains(k.second))
            rows << k.second;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Past the last form, rows take forms again from the first, so no row is left empty.
        const QString text = kForms[(first + i) % kForms.size()].first;
        QCOMPARE(printcheck::isValueAlone(text), kForms[(first + i) % kForms.size()].second);
        for (const Key &k : lot.readings) {
            if (k.second == rows[i]) {
                sheet.cell(k.first, k.second).text = text;
                placed.insert(k, text);
            }
        }
        const Key remark {lot.remarks[i].first, rows[i]};
        QCOMPARE(lot.remarks[i].second, rows[i]);
        sheet.cell(remark.first, remark.second).text = text;
        placed.insert(remark, text);
    }
    const Outcome got = printAndJudge(book, placed, lot.name, QStringLiteral("forms-%1.pdf").arg(first));
    QVERIFY2(got.faults.isEmpty(), qPrintable(got.faults.join(QLatin1Char('\n'))));
    // The sweep reaches both ends: values whole in the wide cells, "###" in the narrow ones.
    QVERIFY2(got.whole > 0 && got.hashes > 0,
        qPrintable(QStringLiteral("%1 whole, %2 \"###\", %3 cut").arg(got.whole).arg(got.hashes).arg(got.cut)));
}

void tst_PrintTexts::normReferenceNamedBeforePrint_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("beside"); // pasted below the right of the cell first
    QTest::newRow("lot, first reading of the main-control section")
        << QStringLiteral("demo-tpl-01") << 7 << 8 << QString();
    QTest::newRow("record, first reading, a long number beside")
        << QStringLiteral("demo-tpl-02") << 4 << 7 << QStringLiteral("1380000001956");
}

// A norm reference pasted into a reading cell as a user pastes it: the print engine and 导出 →
// PDF name it before they print.
void tst_PrintTexts::normReferenceNamedBeforePrint()
{
    QFETCH(QString, templ);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, beside);
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024});
    open(templ);
    if (!beside.isEmpty())
        paste(beside, column + 1, row + 1);
    const QString norm = kTexts.first();
    paste(norm, column, row);
    QAxWidget *source = m_container->getCurrentOcx();
    QStringList lines;
    bool cut = false;
    {
        YDKPrintPreviewDlg engine(m_path, QString(), source, nullptr);
        QVERIFY(engine.previewControl());
        for (const QVariant &c : engine.previewControl()->dynamicCall("GetPrintCutCells(int)", 0).toList()) {
            const QVariantList cell = c.toList();
            if (cell.value(0).toInt() == column && cell.value(1).toInt() == row) {
                cut = true;
                QVERIFY2(!cell.value(3).toBool(), "a norm reference reported as \"###\"");
            }
        }
        lines = engine.cutCellLines();
    }
    // Too long for a reading cell even at the least size: paper cuts it.
    QVERIFY2(cut, "the norm reference is not reported");
    const QString named = QStringLiteral("第%1行第%2列：%3").arg(row).arg(column).arg(norm.left(12));
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(named); }),
        qPrintable(lines.join(QLatin1Char('\n'))));
    YDKMessageBoxScript exportBoxes({int(QMessageBox::Cancel)});
    QCOMPARE(YDKPrintExport::exportTable(
                 source, m_path, m_dir.filePath(QStringLiteral("norm.pdf")), YDKPrintExport::Format::Pdf),
        YDKPrintExport::Cancelled);
    QCOMPARE(exportBoxes.texts().size(), 1);
    QVERIFY2(exportBoxes.texts().first().contains(named), qPrintable(exportBoxes.texts().first()));
    closeQuietly(m_container);
}

void tst_PrintTexts::longValueLeavesOtherTexts_data()
{
    QTest::addColumn<bool>("exported"); // 导出 PDF, else 快速打印 to the PDF folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("named"); // cut and named in the question, else "###"
    for (const bool exported : {false, true}) {
        const char *road = exported ? "export" : "print";
        // Around where a number once took the other texts off the page (13 000 full-width digits,
        // 20 000 ASCII ones) and up to the most a cell takes.
        for (const int length : {1000, 11000, 13000, 20000, CellClipboard::MaxCellLength}) {
            QTest::addRow("%s, %d ASCII digits", road, length)
                << exported << QStringLiteral("1234567890").repeated(length / 10 + 1).left(length) << false;
            QTest::addRow("%s, %d full-width digits", road, length)
                << exported << QStringLiteral("１２３４５６７８９０").repeated(length / 10 + 1).left(length) << false;
        }
        QTest::addRow("%s, %d characters of words", road, CellClipboard::MaxCellLength)
            << exported << QStringLiteral("钢筋 HRB400E 合格，").repeated(3000).left(CellClipboard::MaxCellLength)
            << true;
    }
}

// One reading holding a value or a text of any length, pasted as a user pastes it, leaves every
// other text of the lot on the page: each word printed without it is printed with it. The long
// one prints "###" (a value alone) or its beginning, named in the question before the print.
void tst_PrintTexts::longValueLeavesOtherTexts()
{
    QFETCH(bool, exported);
    QFETCH(QString, text);
    QFETCH(bool, named);
    open(QStringLiteral("demo-tpl-01"));
    auto cleanup = qScopeGuard([this] { closeQuietly(m_container); });
    QAxWidget *source = m_container->getCurrentOcx();
    const Key at = m_setups[0].readings.first();
    QStringList questions;
    auto words = [&](const QString &name, QStringList &out) {
        questions.clear();
        const QString folder = m_dir.filePath(name);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        YDKMessageBoxScript boxes({int(QMessageBox::Ok), int(QMessageBox::Ok), int(QMessageBox::Ok)});
        if (exported) {
            QCOMPARE(YDKPrintExport::exportTable(
                         source, m_path, folder + QStringLiteral("/lot.pdf"), YDKPrintExport::Format::Pdf),
                1);
        } else {
            CellControl::setPrintPdfFolder(folder);
            auto unset = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
            YDKPrintPreviewDlg engine(m_path, QString(), source, nullptr);
            // What the question before the print names.
            questions = engine.cutCellLines();
            QStringList first {QStringLiteral("1")};
            engine.doPrintSheetList(first);
        }
        questions += boxes.texts();
        const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QCOMPARE(pdfs.size(), 1);
        QProcess read;
        read.start(QStringLiteral("pdftotext"), {QDir(folder).filePath(pdfs.first()), QStringLiteral("-")});
        QVERIFY(read.waitForFinished(60000) && read.exitCode() == 0);
        out = QString::fromUtf8(read.readAllStandardOutput())
                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    };
    QStringList before, after;
    words(QStringLiteral("before-%1").arg(QTest::currentDataTag()), before);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(before.size() > 100);
    paste(text, at.first, at.second);
    QCOMPARE(cellOf(source)->workbook().sheets[0].cell(at.first, at.second).text, text);
    words(QStringLiteral("after-%1").arg(QTest::currentDataTag()), after);
    QVERIFY(!QTest::currentTestFailed());
    QStringList missing;
    for (const QString &word : before) {
        if (!after.removeOne(word))
            missing << word;
    }
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("%1 of %2 words no longer printed: %3")
                       .arg(missing.size())
                       .arg(before.size())
                       .arg(missing.mid(0, 20).join(QLatin1Char(' ')))));
    const QString question = questions.join(QLatin1Char('\n'));
    const QString name = QStringLiteral("第%1行第%2列：").arg(at.second).arg(at.first);
    if (named) {
        QVERIFY2(question.contains(name + text.left(8)), qPrintable(question));
        QVERIFY2(!after.isEmpty() && text.startsWith(after.first()), qPrintable(after.mid(0, 3).join(' ')));
    } else {
        QVERIFY2(!question.contains(name), qPrintable(question));
        QCOMPARE(after, QStringList {QStringLiteral("###")});
    }
}

QTEST_MAIN(tst_PrintTexts)
#include "tst_printtexts.moc"
