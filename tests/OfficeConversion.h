// The office suite converting a test's files: one start converts a whole batch (a start costs far
// more than a file), in a profile of the test's own and in a process group of its own. A second
// suite started on a profile in use hands its files to the first and ends before they are
// converted, so tests side by side never share one. The group is killed whole when the conversion
// outlasts its ceiling, and when the test ends before it (a watchdog's abort, a kill): the suite
// runs its work in a child of the program started, which killing that program alone leaves behind.
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

namespace officeconversion {

// A conversion's ceiling: it only catches a suite that hangs. The longest batch took 96 s beside
// busy-machine.sh -h -d -o and a second office-suite test.
constexpr int CeilingMs = 600000;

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
    QDir().mkpath(outDir);
    GroupLeader p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/sh"),
        QStringList {QStringLiteral("-c"), QString::fromLatin1(guardScript()), QStringLiteral("office"), office,
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(profile).absolutePath()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir}
            + files);
    run.finished = p.waitForFinished(CeilingMs);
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

} // namespace officeconversion
