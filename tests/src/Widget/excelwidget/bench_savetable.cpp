// Saving an open table (control document → table file and its upload-queue copy, each
// replaced in one step) against the floor: encoding the same two parts and writing them once
// in one step.
// Make a 10-sheet table first: scripts/make-templates --bench demo-tpl-01 10 /tmp/bench10.ydk
// Run: build/bin/bench_savetable /tmp/bench10.ydk
#include "BenchTiming.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKExcelWidget.h"
#include "YDKProject.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString path = app.arguments().value(1);
    QByteArray document, config;
    if (path.isEmpty() || !readTableFile(path, document, config)) {
        out << "usage: bench_savetable TABLE.ydk (scripts/make-templates --bench demo-tpl-01 10 /tmp/bench10.ydk)\n";
        return 2;
    }
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    CellControl::registerControl();
    YDKProjectInfo info;
    info.userId = QStringLiteral("bench");
    info.proId = QStringLiteral("bench");
    YDKProject project(info);
    YDKExcelWidget container(&project, nullptr);
    QAxWidget ocx;
    YDKCllWidget controller(&project, QStringLiteral("bench"), &ocx, config, QStringLiteral("bench"));
    container.loadOcx(&ocx, false, &controller, document, false);
    const QString table = project.editPath() + QStringLiteral("bench.ydk");
    const CellWorkbook &book = static_cast<CellControl *>(ocx.controlObject())->workbook();

    const Timing floor = measure(
        [&] {
            QByteArray part2;
            controller.getConfigBytes(part2);
            writeTableFile(CellDocument::save(book), part2, table);
        },
        30);
    bool ok = true;
    const Timing save = measure(
        [&] {
            QByteArray part2;
            controller.getConfigBytes(part2);
            ok = YDKTableSave::save(&ocx, part2, table, project.cachePath()) && ok;
        },
        30);
    // The log's timed saves: the interface thread only takes the document and the
    // configuration; the worker packs and writes them.
    const Timing taken = measure(
        [&] {
            QByteArray part2;
            controller.getConfigBytes(part2);
            YDKTableSave::TakenDocument document;
            ok = YDKTableSave::takeDocument(&ocx, document) && ok;
        },
        30);
    out << "table: " << path << ", " << ocx.dynamicCall("GetTotalSheets()").toInt() << " sheets, " << document.size()
        << " document bytes" << (ok ? "" : ", A SAVE FAILED") << "\n";
    out << QStringLiteral("floor (encode both parts, one atomic write): best %1 ms, median %2 ms\n")
               .arg(floor.best, 0, 'f', 2)
               .arg(floor.median, 0, 'f', 2);
    out << QStringLiteral("save (control save, read back, table file and queue copy): best %1 ms, median %2 ms\n")
               .arg(save.best, 0, 'f', 2)
               .arg(save.median, 0, 'f', 2);
    out << QStringLiteral("save, interface thread's part when the worker writes (document and configuration taken): "
                          "best %1 ms, median %2 ms, processor median %3 ms (whole save: %4 ms)\n")
               .arg(taken.best, 0, 'f', 2)
               .arg(taken.median, 0, 'f', 2)
               .arg(taken.cpuMedian, 0, 'f', 2)
               .arg(save.cpuMedian, 0, 'f', 2);
    out << QStringLiteral("ratio (medians): %1 (goal: under 50 ms and at most 3x)\n")
               .arg(save.median / floor.median, 0, 'f', 2);
    return 0;
}
