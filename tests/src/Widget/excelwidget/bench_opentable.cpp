// Opening a table without a tab page against the bare decode of the same file: the demo
// template, a full-size table of 10 sheets × 200 rows × 30 columns of filled cells, a heavy one
// of the same size (every cell filled in one of 17 fonts and four sizes, every border drawn,
// merged pairs every 20 rows, a third of the cells numbers), a ruled sheet of 5,000 rows × 30
// columns with texts in some cells, full-size tables of 100, 200 and 400 rows per sheet (whose
// cost per cell should not grow with the sheet), and any table files named on the command line.
// Each table's open is also reported as "case: open.<table>.<figure> <value> ms" lines.
// Run: build/bin/bench_opentable [--rounds N] [TABLE.ydk ...] (30 rounds of each measurement
// by default; one under valgrind, where callgrind counts one open of each table as a dump of
// its own).
// Before/after check of what an open leaves in the control and the configuration, over the demo
// library, the full-size and the heavy table: bench_opentable --dump DIR with one build, then
// bench_opentable --compare DIR with the other. bench_opentable --write PATH writes the full-size
// table alone.
#include "BenchTiming.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "CellDocumentBuilder.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RealisticTable.h"
#include "RuledSheet.h"
#include "TemplateForm.h"
#include "YDKCllWidget.h"
#include "YDKExcelWidget.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

// The heavy table: sheets of rows × cols cells, none of them blank.
RealisticTable buildHeavyTable(int sheets = 10, int rows = 200, int cols = 30)
{
    CellDocumentBuilder b;
    const QStringList fonts = CellWorkbook::defaultFonts();
    const double sizes[] = {9, 10.5, 12, 14};
    const QStringList items {QStringLiteral("受力钢筋的牌号、规格和数量"), QStringLiteral("绑扎钢筋网长、宽"),
        QStringLiteral("网眼尺寸"), QStringLiteral("纵向受力钢筋锚固长度"), QStringLiteral("保护层厚度(柱、梁)"),
        QStringLiteral("钢筋弯起点位置"), QStringLiteral("预埋件中心线位置"), QStringLiteral("合格"),
        QStringLiteral("符合设计要求"), QStringLiteral("见附图"), QStringLiteral("复查合格，已整改完毕")};
    templateform::ConfigXml x;
    x.open(QStringLiteral("fillingRule"));
    for (int s = 0; s < sheets; ++s) {
        b.sheet(s, rows, cols, QStringLiteral("Sheet%1").arg(s + 1));
        CellSheet &sheet = b.workbook().sheets[s];
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                Cell &cell = sheet.cell(c, r);
                if ((r + c) % 3 == 0) {
                    cell.number = r * 0.5 + c + s;
                    cell.hasNumber = true;
                    cell.text = QString::number(cell.number);
                } else {
                    cell.text = items.at((r * 7 + c * 3 + s) % items.size());
                }
                cell.format.font = (r + c + s) % fonts.size();
                cell.format.fontSize = sizes[(r + c) % 4];
                cell.format.align = c % 2 ? 4 | 32 : 1 | 32;
                sheet.setEdge(CellSheet::Horizontal, c, r, {2, -1});
                sheet.setEdge(CellSheet::Vertical, c, r, {2, -1});
            }
            sheet.setEdge(CellSheet::Vertical, cols + 1, r, {2, -1});
        }
        for (int c = 1; c <= cols; ++c)
            sheet.setEdge(CellSheet::Horizontal, c, rows + 1, {2, -1});
        for (int r = 20; r <= rows; r += 20) {
            for (int c = 1; c < cols; c += 2)
                b.merge(s, c, r, c + 1, r);
        }
        for (int k = 0; k < 6; ++k) {
            x.cell(QStringLiteral("quality-inspector"), 3 + k, 1, s,
                templateform::attr("value", QStringLiteral("某某工程建设监理咨询有限责任公司"))
                    + templateform::attr("userChanged", 1));
        }
    }
    x.close(QStringLiteral("fillingRule"));
    return {b.bytes(), x.bytes()};
}

struct Opened
{
    CellWorkbook book;
    QByteArray config;
    int sheets = 0;
};

class Bench
{
public:
    explicit Bench(QTextStream &out)
        : m_out(out)
    {
        m_info.userId = QStringLiteral("bench");
        m_info.proId = QStringLiteral("bench");
    }

    // Decode, load, configuration and initialisation of one table file, as the container opens it.
    Opened open(const QByteArray &document, const QByteArray &config)
    {
        Opened opened;
        auto *ocx = new QAxWidget;
        auto *controller = new YDKCllWidget(&m_project, QStringLiteral("bench"), ocx, config, QStringLiteral("bench"));
        controller->setRandomSeed(91); // measured values drawn at the open come out the same every time
        m_container.loadOcx(ocx, false, controller, document, false);
        opened.sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
        opened.book = static_cast<CellControl *>(ocx->controlObject())->workbook();
        controller->getConfigBytes(opened.config);
        delete controller;
        delete ocx;
        return opened;
    }

    bool run(const QString &path)
    {
        QByteArray document, config;
        if (!readTableFile(path, document, config)) {
            m_out << "cannot read " << path << '\n';
            return false;
        }
        int sheets = 0;
        // Closing a table is no part of opening it: each open's control and controller are
        // deleted after its time is taken.
        std::unique_ptr<QAxWidget> ocx;
        std::unique_ptr<YDKCllWidget> controller;
        auto close = [&] {
            controller.reset();
            ocx.reset();
        };
        const auto [decode, open] = measureAlternately(
            [&] {
                QByteArray d, c;
                readTableFile(path, d, c);
            },
            [&] { sheets = openFile(path, ocx, controller); }, m_rounds, close);
        // Where the time goes: the load with display settings alone (as a template: no margins, no
        // initialisation), the configuration's parse, and the initialisation.
        const Timing load = measure(
            [&] {
                ocx = std::make_unique<QAxWidget>();
                m_container.loadOcx(ocx.get(), true, nullptr, document, false);
            },
            m_rounds, close);
        const Timing parse = measure(
            [&] {
                YDKCllWidget controller(&m_project, QStringLiteral("bench"), nullptr, config, QStringLiteral("bench"));
            },
            m_rounds);
        const Timing init = measure(
            [&] {
                ocx = std::make_unique<QAxWidget>();
                m_container.loadOcx(ocx.get(), true, nullptr, document, false);
                controller = std::make_unique<YDKCllWidget>(
                    &m_project, QStringLiteral("bench"), ocx.get(), config, QStringLiteral("bench"));
                controller->init();
            },
            m_rounds, close);
        countInstructions(QStringLiteral("open.%1").arg(QFileInfo(path).completeBaseName()), [&] {
            openFile(path, ocx, controller);
            close();
        });
        const qint64 cells = cellCount(document);
        m_out << "table: " << path << ", " << sheets << " sheets, " << cells << " cells, " << document.size()
              << " document bytes\n";
        m_out << QStringLiteral("bare decode (read, decipher, inflate): best %1 ms, median %2 ms\n")
                     .arg(decode.best, 0, 'f', 2)
                     .arg(decode.median, 0, 'f', 2);
        m_out << QStringLiteral(
            "open without a tab (decode, load, configuration, initialisation): best %1 ms, median %2 ms\n")
                     .arg(open.best, 0, 'f', 2)
                     .arg(open.median, 0, 'f', 2);
        m_out << QStringLiteral("  of which load and display settings %1 ms, configuration %2 ms; load + "
                                "configuration + initialisation %3 ms (medians)\n")
                     .arg(load.median, 0, 'f', 2)
                     .arg(parse.median, 0, 'f', 2)
                     .arg(init.median, 0, 'f', 2);
        // On a shared machine the best runs say more about the work than the medians do.
        m_out << QStringLiteral("ratio (medians): %1, (best runs): %2 (goal: under 50 ms and at most 3x)\n")
                     .arg(open.median / decode.median, 0, 'f', 2)
                     .arg(open.best / decode.best, 0, 'f', 2);
        m_out << QStringLiteral("  processor time (medians): decode %1 ms, open %2 ms, ratio %3\n")
                     .arg(decode.cpuMedian, 0, 'f', 2)
                     .arg(open.cpuMedian, 0, 'f', 2)
                     .arg(open.cpuMedian / decode.cpuMedian, 0, 'f', 2);
        // Processor time: a busy machine stretches the wall time of single runs, not the work.
        m_out << QStringLiteral("  per cell (medians): open %1 us, decode %2 us; processor time: open %3 us\n")
                     .arg(cells > 0 ? open.median * 1000 / cells : 0, 0, 'f', 3)
                     .arg(cells > 0 ? decode.median * 1000 / cells : 0, 0, 'f', 3)
                     .arg(cells > 0 ? open.cpuMedian * 1000 / cells : 0, 0, 'f', 3);
        printCase(m_out, QStringLiteral("open.%1").arg(QFileInfo(path).completeBaseName()), open);
        m_out.flush();
        return true;
    }
    // The open's median processor time per cell of each table, in microseconds. The tables are
    // opened in turn, round after round, so that a change in the machine's load weighs on all alike.
    QVector<double> perCellInTurn(const QStringList &paths)
    {
        QVector<Samples> samples(paths.size());
        QVector<qint64> cells;
        for (const QString &path : paths) {
            QByteArray document, config;
            readTableFile(path, document, config);
            cells.append(cellCount(document));
        }
        std::unique_ptr<QAxWidget> ocx;
        std::unique_ptr<YDKCllWidget> controller;
        for (int r = 0; r < m_rounds; ++r) {
            for (int i = 0; i < paths.size(); ++i) {
                samples[i].take([&] { openFile(paths.at(i), ocx, controller); });
                controller.reset();
                ocx.reset();
            }
        }
        QVector<double> perCell;
        for (int i = 0; i < paths.size(); ++i)
            perCell.append(cells.at(i) > 0 ? samples[i].timing().cpuMedian * 1000 / cells.at(i) : 0);
        return perCell;
    }
    void setRounds(int rounds) { m_rounds = rounds; }

private:
    // Reads and opens a table file as the container does; returns its sheet count.
    int openFile(const QString &path, std::unique_ptr<QAxWidget> &ocx, std::unique_ptr<YDKCllWidget> &controller)
    {
        QByteArray d, c;
        readTableFile(path, d, c);
        ocx = std::make_unique<QAxWidget>();
        controller = std::make_unique<YDKCllWidget>(
            &m_project, QStringLiteral("bench"), ocx.get(), c, QStringLiteral("bench"));
        m_container.loadOcx(ocx.get(), false, controller.get(), d, false);
        return ocx->dynamicCall("GetTotalSheets()").toInt();
    }

    static qint64 cellCount(const QByteArray &document)
    {
        CellWorkbook book;
        qint64 cells = 0;
        if (CellDocument::load(document, &book)) {
            for (const CellSheet &sheet : book.sheets)
                cells += qint64(sheet.rows) * sheet.cols;
        }
        return cells;
    }

    QTextStream &m_out;
    YDKProjectInfo m_info;
    YDKProject m_project {m_info};
    YDKExcelWidget m_container {&m_project, nullptr};
    int m_rounds = 30;
};

// The demo library's tables, the full-size one and the heavy one, by name.
QList<QPair<QString, QString>> checkedTables(const QString &realisticPath, const QString &heavyPath)
{
    QList<QPair<QString, QString>> tables;
    const QDir library(QStringLiteral(YDK_TEMPLATE_DIR));
    for (const QFileInfo &file : library.entryInfoList({QStringLiteral("*.ydk")}, QDir::Files, QDir::Name))
        tables.append({file.completeBaseName(), file.filePath()});
    tables.append({QStringLiteral("realistic"), realisticPath});
    tables.append({QStringLiteral("heavy"), heavyPath});
    return tables;
}

// Writes (dump) or compares (compare) every checked table's opened document and configuration.
int check(Bench &bench, const QString &mode, const QString &folder, const QString &realisticPath,
    const QString &heavyPath, QTextStream &out)
{
    const bool dump = mode == QLatin1String("--dump");
    QDir dir(folder);
    if (dump && !dir.mkpath(QStringLiteral(".")))
        return 2;
    int differences = 0;
    for (const auto &[name, path] : checkedTables(realisticPath, heavyPath)) {
        QByteArray document, config;
        if (!readTableFile(path, document, config)) {
            out << name << ": cannot read " << path << '\n';
            return 2;
        }
        const Opened opened = bench.open(document, config);
        if (dump) {
            if (!writeTableFile(
                    CellDocument::save(opened.book), opened.config, dir.filePath(name + QStringLiteral(".ydk"))))
                return 2;
            out << name << ": written\n";
            continue;
        }
        QByteArray savedDocument, savedConfig;
        CellWorkbook saved;
        if (!readTableFile(dir.filePath(name + QStringLiteral(".ydk")), savedDocument, savedConfig)
            || !CellDocument::load(savedDocument, &saved)) {
            out << name << ": nothing to compare with\n";
            return 2;
        }
        QString difference = CellDocumentBuilder::firstDifference(saved, opened.book);
        if (difference.isEmpty() && saved != opened.book)
            difference = QStringLiteral("workbook");
        if (difference.isEmpty() && savedConfig != opened.config)
            difference = QStringLiteral("configuration");
        out << name << ": " << (difference.isEmpty() ? QStringLiteral("same") : difference) << '\n';
        differences += difference.isEmpty() ? 0 : 1;
    }
    return differences == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    prepareTableBenchmark(dir);

    const RealisticTable realistic = buildRealisticTable();
    const QString realisticPath = dir.filePath(QStringLiteral("realistic-10x200x30.ydk"));
    if (!writeTableFile(realistic.document, realistic.config, realisticPath)) {
        out << "cannot write " << realisticPath << '\n';
        return 2;
    }
    const QString heavyPath = dir.filePath(QStringLiteral("heavy-10x200x30.ydk"));
    const RealisticTable heavy = buildHeavyTable();
    if (!writeTableFile(heavy.document, heavy.config, heavyPath)) {
        out << "cannot write " << heavyPath << '\n';
        return 2;
    }
    const RuledSheet ruled = buildRuledSheet(5000, 30);
    const QString ruledPath = dir.filePath(QStringLiteral("ruled-5000x30.ydk"));
    if (!writeTableFile(ruled.document, ruled.config, ruledPath)) {
        out << "cannot write " << ruledPath << '\n';
        return 2;
    }
    QStringList args = app.arguments().mid(1);
    int rounds = 30;
    if (args.size() >= 2 && args.at(0) == QLatin1String("--rounds")) {
        rounds = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    if (underValgrind())
        rounds = 1;
    // The full-size table as a file, for builds whose benchmark only measures named tables.
    if (args.size() == 2 && args.at(0) == QLatin1String("--write"))
        return writeTableFile(realistic.document, realistic.config, args.at(1)) ? 0 : 2;
    Bench bench(out);
    bench.setRounds(rounds);
    if (args.size() == 2 && (args.at(0) == QLatin1String("--dump") || args.at(0) == QLatin1String("--compare")))
        return check(bench, args.at(0), args.at(1), realisticPath, heavyPath, out);

    QStringList tables {QDir(QStringLiteral(YDK_TEMPLATE_DIR)).filePath(QStringLiteral("demo-tpl-01.ydk")),
        realisticPath, heavyPath, ruledPath};
    tables += args;
    for (const QString &path : tables) {
        if (!bench.run(path))
            return 2;
    }
    // The same full-size table at growing sheet lengths: the cost per cell stays flat.
    QStringList lengths;
    for (const int rows : {100, 200, 400}) {
        const RealisticTable table = buildRealisticTable(10, rows, 30);
        const QString path = dir.filePath(QStringLiteral("lengths-10x%1x30.ydk").arg(rows));
        if (!writeTableFile(table.document, table.config, path) || !bench.run(path))
            return 2;
        lengths.append(path);
    }
    const QVector<double> perCell = bench.perCellInTurn(lengths);
    const auto [low, high] = std::minmax_element(perCell.cbegin(), perCell.cend());
    out << QStringLiteral("open's processor time per cell at 100, 200, 400 rows per sheet: %1, %2, %3 us; spread %4 % "
                          "(goal: at most 25 %)\n")
               .arg(perCell[0], 0, 'f', 3)
               .arg(perCell[1], 0, 'f', 3)
               .arg(perCell[2], 0, 'f', 3)
               .arg(*low > 0 ? (*high / *low - 1) * 100 : 0, 0, 'f', 1);
    return 0;
}
