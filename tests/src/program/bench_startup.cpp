// Start-up time of YDK: from the process start to the first sight of the main window with its
// backstage (the "main window shown" line of ydk.app), logged in automatically at once by the
// local double. Five runs; prints each and the median. Usage: bench_startup [offscreen|xcb]
// (xcb uses $DISPLAY, e.g. under Xvfb).
#include "ProgramFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;
constexpr int kTimeoutMs = 20000;

// Milliseconds until the marker; -1 when it did not come.
qint64 timeOneStart(const ProgramFixture &fixture, const QString &platform)
{
    QProcess process;
    process.setProcessEnvironment(fixture.environment(1, 0, platform));
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(ProgramFixture::programFile(), QStringList());
    QByteArray output;
    qint64 elapsed = -1;
    while (timer.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning) {
        // The double answers from this event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForReadyRead(1);
        output += process.readAll();
        if (output.contains("main window shown:")) {
            elapsed = timer.elapsed();
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString platform = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("offscreen");
    ProgramFixture fixture;
    QString error;
    if (!fixture.setUp(&error) || !fixture.writeAutoLoginSettings()) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<qint64> times;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 ms = timeOneStart(fixture, platform);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: the main window did not show\n", run + 1);
            return 1;
        }
        std::printf("run %d: %lld ms\n", run + 1, static_cast<long long>(ms));
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median start-up (%s): %lld ms\n", qPrintable(platform), static_cast<long long>(times[kRuns / 2]));
    return 0;
}
