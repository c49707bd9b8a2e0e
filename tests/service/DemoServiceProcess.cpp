/*
 * Runs the double's program as a child process and turns the first line it prints into the five
 * service addresses.
 */
#include "DemoServiceProcess.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>

bool startDemoService(QProcess &process, const QString &program, const QStringList &arguments, DemoServiceUrls &urls)
{
    process.start(program, arguments);
    // Output may arrive in pieces, so it is gathered until a line end shows up. The ceiling holds
    // for each wait, and a wait also ends when the process exits.
    QByteArray ready;
    // Seeding the library takes seconds of its own on a starved machine: a ceiling, not a wait.
    while (!ready.contains('\n') && process.waitForReadyRead(60000))
        ready += process.readAllStandardOutput();
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("^ready document=(\\S+) weather=(\\S+) member=(\\S+) record=(\\S+) update=(\\S+)"))
                                          .match(QString::fromUtf8(ready));
    if (!m.hasMatch()) {
        qWarning() << "the service double did not start:" << ready << process.readAllStandardError();
        return false;
    }
    urls = {m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)};
    return true;
}
