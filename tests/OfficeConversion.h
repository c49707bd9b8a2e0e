// The office suite converting a test's files: one start converts a whole batch (a start costs far
// more than a file), in a profile of the test's own and in a process group of its own. A second
// suite started on a profile in use hands its files to the first and ends before they are
// converted, so tests side by side never share one. The group is killed whole when the conversion
// outlasts its ceiling, and when the test ends before it (a watchdog's abort, a kill): the suite
// runs its work in a child of the program started, which killing that program alone leaves behind.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

namespace officeconversion {

// A conversion's ceiling only catches a suite that hangs: the longest batch took 7 s beside four
// builds, a busy loop per core, disk writers, two other conversions and the other office-suite
// tests (40 s while every start ran the suite's self-tests). It ends a hung suite, and says so,
// long before the test's own ceiling would end the test.
constexpr int CeilingMs = 240000;

struct Run
{
    bool installed = false; // false: no office suite on this machine
    bool finished = false; // ended by itself within the ceiling
    int exitCode = -1;
    QString said; // what it printed, both streams
};

// The suite's start script is the leader of a new session: its group is everything it started.
class GroupLeader : public QProcess
{
protected:
    void setupChildProcess() override { ::setsid(); }
};

// Kills the group when its standard input ends, which the test's end or the suite's own end
// closes: the first argument is the program, the rest its arguments.
inline const char *guardScript()
{
    return "exec 3<&0\n"
           "\"$@\" </dev/null 3<&- &\n"
           "office=$!\n"
           "(read -r line <&3; kill -KILL 0) </dev/null >/dev/null 2>&1 &\n"
           "exec 3<&-\n"
           "wait \"$office\"\n";
}

// Makes a new profile in the folder profile that records, as the last version of the suite it
// ran, one no install reaches. A suite that takes itself for new or upgraded first runs its
// drawing self-tests, nine tenths of a start's processor time, and a conversion never records the
// version it ran: every start would run them again.
inline void prepareProfile(const QString &profile)
{
    const QString settings = QDir(profile).filePath(QStringLiteral("user/registrymodifications.xcu"));
    if (QFileInfo::exists(settings) || !QDir().mkpath(QFileInfo(settings).path()))
        return;
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
               "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
               "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
               "oor:op=\"fuse\"><value>99.9</value></prop></item>\n"
               "</oor:items>\n");
}

// Converts files to format (a "--convert-to" argument) into outDir in one start of the suite,
// whose profile is kept in the folder profile (made on the first start, reused after).
inline Run convert(const QString &profile, const QString &format, const QString &outDir, const QStringList &files,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    Run run;
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        return run;
    run.installed = true;
    prepareProfile(profile);
    QDir().mkpath(outDir);
    GroupLeader p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/sh"),
        QStringList {QStringLiteral("-c"), QString::fromLatin1(guardScript()), QStringLiteral("office"), office,
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(profile).absolutePath()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir}
            + files);
    QElapsedTimer clock;
    clock.start();
    run.finished = p.waitForFinished(CeilingMs);
    // For the ceiling's table in tests/README.md.
    qInfo("the office suite converted %d files to %s in %.1f s", int(files.size()),
        qPrintable(format.section(':', 0, 0)), clock.elapsed() / 1000.0);
    if (!run.finished && p.processId() > 0) {
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.waitForFinished(30000);
    }
    run.exitCode = run.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.said = QString::fromLocal8Bit(p.readAll());
    if (!run.finished)
        run.said.prepend(
            QStringLiteral("the office suite did not end within %1 s and was killed; it said: ").arg(CeilingMs / 1000));
    return run;
}

// A batch printed to PDF: run as convert ran it, the prints in folder.
struct PdfBatch
{
    Run run;
    QString folder;
    // The print of file, by the suite's own naming.
    QString pdfOf(const QString &file) const
    {
        return QDir(folder).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
    }
};

// Prints files to PDF in one start, into the folder "office" of base with the profile
// "office-profile" beside it.
inline PdfBatch printToPdf(const QString &base, const QStringList &files)
{
    PdfBatch batch;
    batch.folder = QDir(base).filePath(QStringLiteral("office"));
    batch.run
        = convert(QDir(base).filePath(QStringLiteral("office-profile")), QStringLiteral("pdf"), batch.folder, files);
    return batch;
}

// The files as a recipient sees them after widening every column factor times: the suite saves
// each as its flat file, whose columns are widened, and prints those to PDF, each sheet fitted to
// its pages as before (a column wider than its page would be cut at the page's edge); the prints
// in the folder "widened" of base, named as printToPdf names them.
inline PdfBatch printWidened(const QString &base, const QStringList &files, double factor,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    PdfBatch batch;
    const QString profile = QDir(base).filePath(QStringLiteral("office-profile"));
    const QString flat = QDir(base).filePath(QStringLiteral("flat"));
    batch.run = convert(profile, QStringLiteral("fods"), flat, files, environment);
    if (!batch.run.installed || !batch.run.finished || batch.run.exitCode != 0)
        return batch;
    const QString wide = QDir(base).filePath(QStringLiteral("wide"));
    QDir().mkpath(wide);
    QStringList widened;
    static const QRegularExpression width(QStringLiteral("style:column-width=\"([0-9.]+)([a-z]+)\""));
    for (const QString &file : files) {
        const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".fods");
        QFile in(QDir(flat).filePath(name));
        if (!in.open(QIODevice::ReadOnly)) {
            batch.run.exitCode = -1;
            batch.run.said = QStringLiteral("no flat file of ") + file;
            return batch;
        }
        const QString text = QString::fromUtf8(in.readAll());
        QString out;
        int at = 0;
        for (auto it = width.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += text.midRef(at, m.capturedStart() - at);
            out += QStringLiteral("style:column-width=\"%1%2\"")
                       .arg(m.captured(1).toDouble() * factor, 0, 'f', 4)
                       .arg(m.captured(2));
            at = m.capturedEnd();
        }
        out += text.midRef(at);
        QFile written(QDir(wide).filePath(name));
        if (!written.open(QIODevice::WriteOnly) || written.write(out.toUtf8()) < 0) {
            batch.run.exitCode = -1;
            batch.run.said = QStringLiteral("cannot write ") + written.fileName();
            return batch;
        }
        widened << written.fileName();
    }
    batch.folder = QDir(base).filePath(QStringLiteral("widened"));
    batch.run = convert(profile, QStringLiteral("pdf"), batch.folder, widened, environment);
    return batch;
}

} // namespace officeconversion
