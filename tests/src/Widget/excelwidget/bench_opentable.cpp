// Opening a table without a tab page against the bare decode of the same file.
// Make a 10-sheet table first: scripts/make-templates --bench demo-tpl-01 10 /tmp/bench10.ydk
// Run: build/bin/bench_opentable /tmp/bench10.ydk
#include "BenchTiming.h"
#include "CellControl.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKExcelWidget.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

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
        out << "usage: bench_opentable TABLE.ydk (scripts/make-templates --bench demo-tpl-01 10 /tmp/bench10.ydk)\n";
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
    int sheets = 0;

    const Timing decode = measure(
        [&] {
            QByteArray d, c;
            readTableFile(path, d, c);
        },
        30);
    const Timing open = measure(
        [&] {
            QByteArray d, c;
            readTableFile(path, d, c);
            auto *ocx = new QAxWidget;
            auto *controller = new YDKCllWidget(&project, QStringLiteral("bench"), ocx, c, QStringLiteral("bench"));
            container.loadOcx(ocx, false, controller, d, false);
            sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
            delete controller;
            delete ocx;
        },
        30);
    // Where the time goes: the load with display settings alone (as a template: no margins, no
    // initialisation), the configuration's parse, and the initialisation.
    const Timing load = measure(
        [&] {
            QAxWidget ocx;
            container.loadOcx(&ocx, true, nullptr, document, false);
        },
        30);
    const Timing parse = measure(
        [&] { YDKCllWidget controller(&project, QStringLiteral("bench"), nullptr, config, QStringLiteral("bench")); },
        30);
    const Timing init = measure(
        [&] {
            QAxWidget ocx;
            container.loadOcx(&ocx, true, nullptr, document, false);
            YDKCllWidget controller(&project, QStringLiteral("bench"), &ocx, config, QStringLiteral("bench"));
            controller.init();
        },
        30);
    out << "table: " << path << ", " << sheets << " sheets, " << document.size() << " document bytes\n";
    out << QStringLiteral("bare decode (read, decipher, inflate): best %1 ms, median %2 ms\n")
               .arg(decode.best, 0, 'f', 2)
               .arg(decode.median, 0, 'f', 2);
    out << QStringLiteral(
        "open without a tab (decode, load, configuration, initialisation): best %1 ms, median %2 ms\n")
               .arg(open.best, 0, 'f', 2)
               .arg(open.median, 0, 'f', 2);
    out << QStringLiteral("  of which load and display settings %1 ms, configuration %2 ms; load + configuration + "
                          "initialisation %3 ms (medians)\n")
               .arg(load.median, 0, 'f', 2)
               .arg(parse.median, 0, 'f', 2)
               .arg(init.median, 0, 'f', 2);
    // On a shared machine the best runs say more about the work than the medians do.
    out << QStringLiteral("ratio (medians): %1, (best runs): %2 (goal: under 50 ms and at most 3x)\n")
               .arg(open.median / decode.median, 0, 'f', 2)
               .arg(open.best / decode.best, 0, 'f', 2);
    return 0;
}
