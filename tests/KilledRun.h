// A run of this test program in a process of its own, ended (SIGKILL) at a moment the caller
// chooses from what it printed so far: the tests that kill a program at a chosen moment of its
// writing and then read what it left.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

struct KilledRun
{
    QString output; // everything it printed, both streams
    bool started = false;
    bool killed = false; // ended by the kill, not by itself
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
};

// Starts this program with args, the variable name set to value in its environment, reads what
// it prints, and kills it as soon as kill (when given) answers true for the output so far. A run
// still going after timeoutMs is killed too, but not counted as killed.
inline KilledRun runKilled(const QStringList &args, const QString &name, const QString &value,
    const std::function<bool(const QString &)> &kill, int timeoutMs = 120000)
{
    KilledRun run;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted(10000)) {
        run.output = child.errorString();
        return run;
    }
    run.started = true;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(20);
        run.output += QString::fromUtf8(child.readAll());
        if (kill && kill(run.output)) {
            child.kill();
            run.killed = true;
            break;
        }
    }
    if (child.state() != QProcess::NotRunning)
        child.kill();
    child.waitForFinished(10000);
    run.output += QString::fromUtf8(child.readAll());
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    return run;
}
