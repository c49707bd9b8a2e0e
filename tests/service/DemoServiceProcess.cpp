#include "DemoServiceProcess.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QProcess>
#include <QRegularExpression>

bool startDemoService(QProcess &process, const QString &program, const QStringList &arguments, DemoServiceUrls &urls)
{
    process.start(program, arguments);
    // The double reads its demo data before it says it is ready: many times its quiet second on
    // a starved machine. Waited for while it runs, up to a ceiling that only catches a hang.
    QByteArray ready;
    QDeadlineTimer ceiling(120000);
    while (!ready.contains('\n') && !ceiling.hasExpired()) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
        ready += process.readAllStandardOutput();
    }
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
