// Opening a table without a tab page against the bare decode of the same file: the demo
// template, a full-size table of 10 sheets × 200 rows × 30 columns of filled cells, and any
// table files named on the command line.
// Run: build/bin/bench_opentable [TABLE.ydk ...]
// Before/after check of what an open leaves in the control and the configuration, over the demo
// library and the full-size table: bench_opentable --dump DIR with one build, then
// bench_opentable --compare DIR with the other. bench_opentable --write PATH writes the full-size
// table alone.
#include "BenchTiming.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "CellDocumentBuilder.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RealisticTable.h"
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
#include <memory>

namespace {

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
        const Timing decode = measure(
            [&] {
                QByteArray d, c;
                readTableFile(path, d, c);
            },
            30);
        // Closing a table is no part of opening it: each open's control and controller are
        // deleted after its time is taken.
        std::unique_ptr<QAxWidget> ocx;
        std::unique_ptr<YDKCllWidget> controller;
        auto close = [&] {
            controller.reset();
            ocx.reset();
        };
        const Timing open = measure(
            [&] {
                QByteArray d, c;
                readTableFile(path, d, c);
                ocx = std::make_unique<QAxWidget>();
                controller = std::make_unique<YDKCllWidget>(
                    &m_project, QStringLiteral("bench"), ocx.get(), c, QStringLiteral("bench"));
                m_container.loadOcx(ocx.get(), false, controller.get(), d, false);
                sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
            },
            30, close);
        // Where the time goes: the load with display settings alone (as a template: no margins, no
        // initialisation), the configuration's parse, and the initialisation.
        const Timing load = measure(
            [&] {
                ocx = std::make_unique<QAxWidget>();
                m_container.loadOcx(ocx.get(), true, nullptr, document, false);
            },
            30, close);
        const Timing parse = measure(
            [&] {
                YDKCllWidget controller(&m_project, QStringLiteral("bench"), nullptr, config, QStringLiteral("bench"));
            },
            30);
        const Timing init = measure(
            [&] {
                ocx = std::make_unique<QAxWidget>();
                m_container.loadOcx(ocx.get(), true, nullptr, document, false);
                controller = std::make_unique<YDKCllWidget>(
                    &m_project, QStringLiteral("bench"), ocx.get(), config, QStringLiteral("bench"));
                controller->init();
            },
            30, close);
        m_out << "table: " << path << ", " << sheets << " sheets, " << document.size() << " document bytes\n";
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
        m_out.flush();
        return true;
    }

private:
    QTextStream &m_out;
    YDKProjectInfo m_info;
    YDKProject m_project {m_info};
    YDKExcelWidget m_container {&m_project, nullptr};
};

// The demo library's tables and the full-size one, by name.
QList<QPair<QString, QString>> checkedTables(const QString &realisticPath)
{
    QList<QPair<QString, QString>> tables;
    const QDir library(QStringLiteral(YDK_TEMPLATE_DIR));
    for (const QFileInfo &file : library.entryInfoList({QStringLiteral("*.ydk")}, QDir::Files, QDir::Name))
        tables.append({file.completeBaseName(), file.filePath()});
    tables.append({QStringLiteral("realistic"), realisticPath});
    return tables;
}

// Writes (dump) or compares (compare) every checked table's opened document and configuration.
int check(Bench &bench, const QString &mode, const QString &folder, const QString &realisticPath, QTextStream &out)
{
    const bool dump = mode == QLatin1String("--dump");
    QDir dir(folder);
    if (dump && !dir.mkpath(QStringLiteral(".")))
        return 2;
    int differences = 0;
    for (const auto &[name, path] : checkedTables(realisticPath)) {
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
    // The demo template's tolerances and missing mark pictures would be logged at every open.
    QLoggingCategory::setFilterRules(QStringLiteral("ydk.*=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    CellControl::registerControl();

    const RealisticTable realistic = buildRealisticTable();
    const QString realisticPath = dir.filePath(QStringLiteral("realistic-10x200x30.ydk"));
    if (!writeTableFile(realistic.document, realistic.config, realisticPath)) {
        out << "cannot write " << realisticPath << '\n';
        return 2;
    }
    const QStringList args = app.arguments().mid(1);
    // The full-size table as a file, for builds whose benchmark only measures named tables.
    if (args.size() == 2 && args.at(0) == QLatin1String("--write"))
        return writeTableFile(realistic.document, realistic.config, args.at(1)) ? 0 : 2;
    Bench bench(out);
    if (args.size() == 2 && (args.at(0) == QLatin1String("--dump") || args.at(0) == QLatin1String("--compare")))
        return check(bench, args.at(0), args.at(1), realisticPath, out);

    QStringList tables {
        QDir(QStringLiteral(YDK_TEMPLATE_DIR)).filePath(QStringLiteral("demo-tpl-01.ydk")), realisticPath};
    tables += args;
    for (const QString &path : tables) {
        if (!bench.run(path))
            return 2;
    }
    return 0;
}
