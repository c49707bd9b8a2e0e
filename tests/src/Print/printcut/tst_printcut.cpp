// A remark prints whole, or cut in the row it has without it: the demo lot and original record
// opened as the program opens them, readings and a long number pasted with real keys, and a
// remark of every length from 1 to 400 characters in a reading cell and a remark cell, printed to
// PDF and read back with pdftotext. Its row grows only where the remark then prints whole; cut, it
// leaves every row and every other text as they were without it. The workbook exported from the
// same sheets, printed by the office suite, shows the remark as paper does, at no less than 6 pt;
// the question before a print names cut texts, never a "###" value.
#include "../PrintCheck.h"

#include "../ShownTemplate.h"

#include "OfficeConversion.h"

#include "CellPrintLayout.h"
#include "CellPrinting.h"
#include "CellView.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKTableFile.h"

#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QtTest>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
// Remarks a user writes into a cell: 40 characters around a code no line may break, wider than a
// reading cell even at the least size; and words that break anywhere, so only the height can cut them.
const QString kRemark = QStringLiteral("钢筋间距及保护层厚度按GB 50204-2015检验，抽查10处，均符合设计要求");
const QString kWords = QStringLiteral("钢筋间距及保护层厚度均按设计要求逐项检验，各处绑扎牢固，无松动变形；");
// A long number pasted into the lot's 长、宽: paper widens its column for it.
const QString kLongNumber = QStringLiteral("1380000001956");
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0));

using Key = QPair<int, int>; // column, row

QString remarkOf(int length, const QString &base = kRemark)
{
    return base.repeated(length / base.size() + 1).left(length);
}

// What paper prints of sheet 0 of a fitted workbook: each text cell's printed text (squeezed), each
// cell's place on the first page and the largest size printed in it.
struct Paper
{
    CellWorkbook fitted;
    QHash<Key, QString> texts;
    QHash<Key, QRectF> rects; // points
    QHash<Key, double> sizes; // points
    QSet<Key> cut; // the cells the print reports as cut (and marks)
    QStringList faults; // the print checks'
};

Paper readPaper(const CellWorkbook &fitted, const QString &pdf)
{
    Paper out;
    out.fitted = fitted;
    const printcheck::PdfText words = printcheck::readWords(pdf);
    if (!words.ok) {
        out.faults << QStringLiteral("no text in ") + pdf;
        return out;
    }
    const printcheck::Result checked = printcheck::checkSheet(
        fitted, 0, words, -1, 0.5, QString(), nullptr, CellPainter::PaperFloorPoints, &out.texts, &out.rects);
    out.faults = checked.faults;
    for (const CellPageRenderer::CutCell &c : CellPrinting::cutCells(fitted, 0))
        out.cut.insert({c.col, c.row});
    auto home = [&](const QPointF &at) {
        for (auto it = out.rects.cbegin(); it != out.rects.cend(); ++it) {
            if (it.value().contains(at))
                return it.key();
        }
        return Key {0, 0};
    };
    for (const printcheck::SizedRun &run : printcheck::readFineSizes(pdf)) {
        const Key k = home(run.at);
        if (run.page == 0 && k.first != 0)
            out.sizes[k] = std::max(out.sizes.value(k), run.points);
    }
    return out;
}

} // namespace

class tst_PrintCut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void remarkWholeOrCutInItsRow_data();
    void remarkWholeOrCutInItsRow();
    void officePrintsWhatPaperPrints();
    void questionNamesCutTextsOnly();
    void workbookExportNamesTextsItCuts_data();
    void workbookExportNamesTextsItCuts();

private:
    // A sheet the remark goes into: a template opened as the program opens it, with what a user
    // entered first, and the reading cell the remark goes into.
    struct Sheet
    {
        QString name;
        CellWorkbook book;
        Key cell;
        Paper without; // paper without the remark
    };
    void open(const QString &templ);
    void paste(const QString &text, int column, int row);
    CellView *view() const { return static_cast<CellView *>(cellOf(m_container->getCurrentOcx())->view()); }
    Paper printCopy(const CellWorkbook &book, const QString &name, const QString &xls = QString());

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<showntemplate::Page> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    QString m_path;
    QVector<Sheet> m_sheets;
    // The workbooks remarkWholeOrCutInItsRow exported, for the office suite to print in one start,
    // with what paper printed of each.
    struct Exported
    {
        QString row, xls;
        Key cell;
        Paper paper;
    };
    QVector<Exported> m_exported;
};

void tst_PrintCut::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("YDK_PRINTCUT_KEEP"));
    YDKPrintPaperFit::install();
    m_project = makeOfflineProject(m_dir.path());
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024});

    struct Entry
    {
        QString name, templ;
        QVector<QPair<QString, Key>> cells; // the cells the remark goes into, by name
        QString readings;
        Key readingsAt;
        QString number;
        Key numberAt;
    };
    const QVector<QPair<QString, Key>> lotCells {
        {QStringLiteral("reading"), {7, 8}}, {QStringLiteral("检查记录"), {15, 8}}};
    const QVector<QPair<QString, Key>> recordCells {
        {QStringLiteral("reading"), {4, 7}}, {QStringLiteral("备注"), {16, 7}}};
    const QVector<Entry> entries {
        {QStringLiteral("lot"), QStringLiteral("demo-tpl-01"), lotCells, {}, {}, {}, {}},
        {QStringLiteral("lot, long number in 长、宽"), QStringLiteral("demo-tpl-01"), lotCells, {}, {}, kLongNumber,
            {7, 10}},
        {QStringLiteral("record"), QStringLiteral("demo-tpl-02"), recordCells, {}, {}, {}, {}},
        {QStringLiteral("record, 168 readings"), QStringLiteral("demo-tpl-02"), recordCells,
            showntemplate::readingsBlock(), {4, 7}, {}, {}},
        {QStringLiteral("record, 168 readings and a long number"), QStringLiteral("demo-tpl-02"), recordCells,
            showntemplate::readingsBlock(), {4, 7}, kLongNumber, {5, 8}},
    };
    for (const Entry &e : entries) {
        open(e.templ);
        if (!e.readings.isEmpty())
            paste(e.readings, e.readingsAt.first, e.readingsAt.second);
        if (!e.number.isEmpty())
            paste(e.number, e.numberAt.first, e.numberAt.second);
        if (QTest::currentTestFailed())
            return;
        for (const auto &cell : e.cells) {
            Sheet sheet;
            sheet.name = e.name + QStringLiteral(", ") + cell.first;
            sheet.book = cellOf(m_container->getCurrentOcx())->workbook();
            sheet.cell = cell.second;
            // The readings' paste filled the record's first reading.
            sheet.book.sheets[0].cell(cell.second.first, cell.second.second).text.clear();
            sheet.without = printCopy(sheet.book, QStringLiteral("without-%1").arg(m_sheets.size()));
            QVERIFY2(sheet.without.faults.isEmpty(), qPrintable(sheet.without.faults.join(QLatin1Char('\n'))));
            m_sheets.append(sheet);
        }
    }
    closeQuietly(m_container);
}

void tst_PrintCut::cleanupTestCase()
{
    if (m_container)
        closeQuietly(m_container);
}

void tst_PrintCut::open(const QString &templ)
{
    showntemplate::open(m_project.get(), kTemplates, templ, m_page, m_container, m_path);
}

void tst_PrintCut::paste(const QString &text, int column, int row)
{
    showntemplate::paste(m_container.get(), text, column, row);
}

// Fitted as a print fits it, printed to PDF and read back; the workbook 导出 writes of the same
// sheet, when xls is given.
Paper tst_PrintCut::printCopy(const CellWorkbook &book, const QString &name, const QString &xls)
{
    const CellWorkbook fitted = CellPrintLayout::fittedCopy(book, 0);
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    if (!CellPrinting::exportPdf(fitted, pdf, kNow)) {
        Paper none;
        none.faults << QStringLiteral("nothing printed");
        return none;
    }
    if (!xls.isEmpty()) {
        CellControl control(nullptr);
        control.setWorkbook(book);
        QVariantList args {xls, 3};
        if (control.invoke("ExportExcelFile(string,int)", args).toInt() != 1) {
            Paper none;
            none.faults << QStringLiteral("nothing exported");
            return none;
        }
    }
    return readPaper(fitted, pdf);
}

void tst_PrintCut::remarkWholeOrCutInItsRow_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("code"); // the remark with the code, else words only
    for (int s = 0; s < m_sheets.size(); ++s) {
        QVector<int> lengths {1, 5};
        for (int length = 10; length <= 400; length += 10)
            lengths << length;
        for (int length : lengths)
            for (bool code : {true, false})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2, %3").arg(m_sheets[s].name, code ? "code" : "words").arg(length)))
                    << s << length << code;
    }
}

// Whole: every character of it on paper. Cut: its beginning, as far as the row it has without it
// holds, reported and marked, and every row keeps its height and place and every other text its
// size, as without the remark.
void tst_PrintCut::remarkWholeOrCutInItsRow()
{
    QFETCH(int, sheet);
    QFETCH(int, length);
    QFETCH(bool, code);
    const Sheet &s = m_sheets[sheet];
    const Key k = s.cell;
    const QString remark = remarkOf(length, code ? kRemark : kWords);
    CellWorkbook book = s.book;
    book.sheets[0].cell(k.first, k.second).text = remark;
    // A few lengths of each sheet go on to the office suite.
    const bool exported = code && (length == 40 || length == 60 || length == 130 || length == 150 || length == 400);
    const QString name = QStringLiteral("sheet%1-%2-%3").arg(sheet).arg(length).arg(code);
    const QString xls = exported ? m_dir.filePath(name + QStringLiteral(".xls")) : QString();
    const Paper paper = printCopy(book, name, xls);
    const QString printed = paper.texts.value(k);
    if (exported)
        m_exported.append({QString::fromLatin1(QTest::currentDataTag()), xls, k, paper});
    if (printed == printcheck::squeezed(remark)) {
        // Its row took height from others: what they print there is the print checks' own
        // concern, the remark's cell is this one's.
        const QString own = QStringLiteral("(%1, %2)").arg(k.first).arg(k.second);
        QVERIFY2(
            std::none_of(paper.faults.cbegin(), paper.faults.cend(), [&](const QString &f) { return f.contains(own); }),
            qPrintable(paper.faults.join(QLatin1Char('\n'))));
        QVERIFY(!paper.cut.contains(k));
        return;
    }
    QVERIFY2(paper.faults.isEmpty(), qPrintable(paper.faults.join(QLatin1Char('\n'))));
    // Cut: reported, its beginning on one line.
    QVERIFY2(paper.cut.contains(k), qPrintable(printed));
    QVERIFY2(printcheck::printsCutAsItShould(printed, remark), qPrintable(printed));
    QStringList moved;
    for (auto it = s.without.rects.cbegin(); it != s.without.rects.cend(); ++it) {
        const QRectF was = it.value(), is = paper.rects.value(it.key());
        if (qAbs(was.top() - is.top()) >= 0.3 || qAbs(was.height() - is.height()) >= 0.3)
            moved << printcheck::movedLine(it.key(), was, is);
    }
    for (auto it = s.without.sizes.cbegin(); it != s.without.sizes.cend(); ++it) {
        if (qAbs(paper.sizes.value(it.key()) - it.value()) > 0.01)
            moved << QStringLiteral("(%1, %2) \"%3\": %4 pt -> %5 pt")
                         .arg(it.key().first)
                         .arg(it.key().second)
                         .arg(s.without.texts.value(it.key()).left(12))
                         .arg(it.value())
                         .arg(paper.sizes.value(it.key()));
    }
    QVERIFY(s.without.rects.size() > 50 && s.without.sizes.size() > 10);
    QVERIFY2(moved.isEmpty(),
        qPrintable(QStringLiteral("%1 printed as \"%2\"; ").arg(length).arg(printed) + moved.join(QLatin1Char('\n'))));
}

// The workbooks exported above, printed by the office suite in one start, at the scale paper
// was fitted at: the remark whole where paper prints it whole, else paper's beginning of it, at
// no less than the least size paper prints; "###" where paper has it.
void tst_PrintCut::officePrintsWhatPaperPrints()
{
    // Nothing to print is no pass: the sweep before runs in the same start and exports.
    QVERIFY2(!m_exported.isEmpty(), "remarkWholeOrCutInItsRow exported nothing (run it in the same start)");
    QStringList files;
    for (const Exported &e : qAsConst(m_exported))
        files << e.xls;
    const officeconversion::PdfBatch batch = officeconversion::printToPdf(m_dir.path(), files);
    if (!batch.run.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(batch.run.finished && batch.run.exitCode == 0, qPrintable(batch.run.said));
    QStringList faults, clipped;
    for (const Exported &e : qAsConst(m_exported)) {
        const QString pdf = batch.pdfOf(e.xls);
        const printcheck::PdfText words = printcheck::readWords(pdf);
        if (!words.ok) {
            faults << e.row + QStringLiteral(": nothing printed");
            continue;
        }
        // The suite's page shows the cells where paper shows them: its words are read into
        // paper's cells.
        QHash<Key, QString> office;
        printcheck::checkSheet(
            e.paper.fitted, 0, words, -1, 1.5, e.row, nullptr, CellPainter::PaperFloorPoints, &office);
        const QString remark = printcheck::squeezed(e.paper.fitted.sheets[0].cell(e.cell.first, e.cell.second).text);
        const QString onPaper = e.paper.texts.value(e.cell), there = office.value(e.cell);
        // Paper cuts a text before a code it cannot hold; the suite may hold it.
        QString head = onPaper;
        while (head.endsWith(QLatin1Char('#')))
            head.chop(1);
        const bool whole = onPaper == remark;
        if (whole && there != remark && remark.startsWith(there) && there.size() * 10 >= remark.size() * 9)
            clipped << QStringLiteral("%1: paper \"%2\", office \"%3\"").arg(e.row, onPaper, there);
        else if (whole ? there != remark : !(there.startsWith(head) && remark.startsWith(there)))
            faults << QStringLiteral("%1: paper \"%2\", office \"%3\"").arg(e.row, onPaper, there);
        double size = 0;
        for (const printcheck::SizedText &t : printcheck::readSizes(pdf)) {
            if (!onPaper.isEmpty() && printcheck::squeezed(t.text).startsWith(onPaper.left(2)))
                size = size > 0 ? std::min(size, t.points) : t.points;
        }
        if (size < CellPainter::PaperFloorPoints - 0.01)
            faults << QStringLiteral("%1: the remark printed at %2 pt").arg(e.row).arg(size);
        // A value shown as "###" alone in its cell; a text is never.
        bool hashedOnPaper = false;
        for (auto it = e.paper.texts.cbegin(); it != e.paper.texts.cend(); ++it)
            hashedOnPaper = hashedOnPaper
                || (it.value().startsWith(QStringLiteral("###"))
                    && it.value().count(QLatin1Char('#')) == it.value().size());
        bool hashedThere = false;
        for (const printcheck::Word &w : words.words)
            hashedThere = hashedThere
                || (w.text.startsWith(QStringLiteral("###")) && w.text.count(QLatin1Char('#')) == w.text.size());
        if (hashedOnPaper != hashedThere)
            faults
                << QStringLiteral("%1: \"###\" %2 in the office print").arg(e.row, hashedThere ? "shown" : "missing");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    if (!clipped.isEmpty())
        QEXPECT_FAIL(
            "", "the suite's lines of a long wrapped text come out taller than ours: it may clip the end", Continue);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

// A long number pasted into the lot's narrow 长、宽 prints "###", a long remark beside it is cut:
// 打印 and 导出 → PDF name the remark, and only it.
void tst_PrintCut::questionNamesCutTextsOnly()
{
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024, 1024, 1024});
    open(QStringLiteral("demo-tpl-01"));
    paste(QStringLiteral("13800000019\t12\t5\t6\t10\t87.5\t1234567.89\t13800000019"), 7, 10);
    paste(remarkOf(400), 7, 8);
    QAxWidget *source = m_container->getCurrentOcx();
    QStringList lines;
    int hashed = 0;
    {
        YDKPrintPreviewDlg engine(m_path, QString(), source, nullptr);
        QVERIFY(engine.previewControl());
        for (const QVariant &cut : engine.previewControl()->dynamicCall("GetPrintCutCells(int)", 0).toList())
            hashed += cut.toList().value(3).toBool();
        lines = engine.cutCellLines();
    }
    QVERIFY2(hashed > 0, "no value prints as \"###\"");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("第8行第7列：") + remarkOf(12)), qPrintable(lines.first()));
    YDKMessageBoxScript exportBoxes({int(QMessageBox::Cancel)});
    QCOMPARE(YDKPrintExport::exportTable(
                 source, m_path, m_dir.filePath(QStringLiteral("asked.pdf")), YDKPrintExport::Format::Pdf),
        YDKPrintExport::Cancelled);
    QCOMPARE(exportBoxes.texts().size(), 1);
    QCOMPARE(exportBoxes.texts().first().count(QStringLiteral("列：")), 1);
    QVERIFY2(exportBoxes.texts().first().contains(lines.first()), qPrintable(exportBoxes.texts().first()));
    closeQuietly(m_container);
}

void tst_PrintCut::workbookExportNamesTextsItCuts_data()
{
    QTest::addColumn<int>("length"); // of the remark pasted
    QTest::addColumn<int>("answer"); // to the question, if one is asked
    QTest::addColumn<bool>("asked");
    QTest::newRow("as long as a cell holds") << 32767 << int(QMessageBox::Cancel) << false;
    QTest::newRow("one character more, exported anyway") << 32768 << int(QMessageBox::Ok) << true;
    QTest::newRow("40 000 characters, gone back") << 40000 << int(QMessageBox::Cancel) << true;
}

// 导出 → Excel names a text longer than a workbook's cell holds before it writes anything, as 打印
// names a text it cuts: 确定 writes the workbook with the text's beginning, 取消 writes nothing.
void tst_PrintCut::workbookExportNamesTextsItCuts()
{
    QFETCH(int, length);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    open(QStringLiteral("demo-tpl-01"));
    // The clipboard takes at most one cell's text into a cell: the rest is pasted in the cell's
    // editor, after what the cell holds.
    const QString remark = remarkOf(length, kWords);
    paste(remark.left(30000), 7, 8);
    if (length > 30000) {
        CellView *shown = view();
        QTest::keyClick(shown, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != shown);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(remark.mid(30000));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            cellOf(m_container->getCurrentOcx())->workbook().sheets[0].cell(7, 8).text.size(), length, 10000);
    }
    QAxWidget *source = m_container->getCurrentOcx();
    const QString xls = m_dir.filePath(QStringLiteral("long-%1.xls").arg(length));
    YDKMessageBoxScript boxes({answer});
    const int done = YDKPrintExport::exportTable(source, m_path, xls, YDKPrintExport::Format::Workbook);
    closeQuietly(m_container);
    QCOMPARE(boxes.texts().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(boxes.texts().first().count(QStringLiteral("列：")), 1);
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("第8行第7列：") + kWords.left(12)),
            qPrintable(boxes.texts().first().left(300)));
    }
    const bool written = !asked || answer == int(QMessageBox::Ok);
    QCOMPARE(done, written ? 1 : YDKPrintExport::Cancelled);
    QCOMPARE(QFileInfo::exists(xls), written);
}

QTEST_MAIN(tst_PrintCut)
#include "tst_printcut.moc"
