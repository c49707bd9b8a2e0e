// The service double as a process, for scripts/run and the program's process tests.
// Usage: ydkdemoservice --data DIR [--program-folder DIR] [--free-ports] [--offer-update]
// Prints one line "ready document=URL weather=URL member=URL record=URL update=URL" once it
// listens.
#include "DemoService.h"
#include "StandardStreams.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // Started with them closed, a data file or a listening socket would take standard output and
    // get the "ready" line.
    platform::claimStandardStreams();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The data folder."), QStringLiteral("dir"));
    const QCommandLineOption program(QStringLiteral("program-folder"),
        QStringLiteral("Where the member service's public key goes."), QStringLiteral("dir"));
    const QCommandLineOption freePorts(QStringLiteral("free-ports"), QStringLiteral("Listen on free ports."));
    const QCommandLineOption offerUpdate(
        QStringLiteral("offer-update"), QStringLiteral("Offer a newer demo version to the updater."));
    parser.addOptions({data, program, freePorts, offerUpdate});
    parser.addHelpOption();
    parser.process(app);
    QTextStream err(stderr);
    if (!parser.isSet(data)) {
        err << "--data is required\n";
        return 2;
    }
    // Stopped by a signal: every change is already on disk, so ending at once loses nothing.
    for (int s : {SIGTERM, SIGINT})
        std::signal(s, [](int) { std::_Exit(0); });

    DemoService service;
    DemoService::Ports ports;
    if (parser.isSet(freePorts))
        ports = {0, 0, 0, 0, 0};
    QString error;
    if (!service.start(parser.value(data), ports, &error, parser.isSet(offerUpdate))) {
        err << error << '\n';
        return 1;
    }
    if (parser.isSet(program) && !service.writePublicKey(parser.value(program))) {
        err << "cannot write the public key into " << parser.value(program) << '\n';
        return 1;
    }
    QTextStream(stdout) << "ready document=" << service.documentUrl() << " weather=" << service.weatherUrl()
                        << " member=" << service.memberUrl() << " record=" << service.recordUrl()
                        << " update=" << service.updateUrl() << Qt::endl;
    return app.exec();
}
