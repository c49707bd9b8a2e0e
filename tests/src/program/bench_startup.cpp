// Start-up time of YDK, logged in automatically at once by the local double: from the process
// start to the login window ("login window shown" of ydk.app), and from the accepted login to
// the first sight of the main window with its backstage ("main window shown"). Five runs; prints
// each, the medians, and a breakdown of where the time goes (loading the program and its
// libraries up to main, main to the login window, the login itself, the main window), in time
// and in the processor time the program reports on those lines, which other work on a busy
// machine stretches far less.
// Usage: bench_startup [offscreen|xcb] (xcb uses $DISPLAY, e.g. under Xvfb). Under X11 the
// benchmark stays connected to the display while it runs, as a desktop session keeps it in use:
// an X server left without clients resets, and the next program's start would wait while the
// server rebuilds its keyboard map.
#include "ProgramFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kRuns = 5;
constexpr int kTimeoutMs = 20000;

// The lines a start passes, in order.
const std::array<const char *, 4> kMarks {"main entered", "login window shown", "login accepted", "main window shown:"};

struct Start
{
    std::vector<qint64> at; // milliseconds from the start to each mark; empty when one did not come
    std::vector<qint64> processor; // the program's processor time at each mark
};

// "… processor N ms" in the line of the mark at `from`.
qint64 processorAt(const QByteArray &output, int from)
{
    const int end = output.indexOf('\n', from);
    const QByteArray line = output.mid(from, end < 0 ? -1 : end - from);
    const int at = line.lastIndexOf("processor ");
    return at < 0 ? -1 : line.mid(at + 10).split(' ').value(0).toLongLong();
}

Start timeOneStart(const ProgramFixture &fixture, const QString &platform)
{
    QProcess process;
    process.setProcessEnvironment(fixture.environment(1, 0, platform));
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(ProgramFixture::programFile(), QStringList());
    QByteArray output;
    Start start;
    std::vector<qint64> &at = start.at;
    std::vector<int> found;
    while (timer.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning && at.size() < kMarks.size()) {
        // The double answers from this event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        process.waitForReadyRead(1);
        output += process.readAll();
        int where;
        while (at.size() < kMarks.size() && (where = output.indexOf(kMarks[at.size()])) >= 0) {
            at.push_back(timer.elapsed());
            found.push_back(where);
        }
    }
    // The last line may still be coming.
    process.waitForReadyRead(200);
    output += process.readAll();
    process.kill();
    process.waitForFinished(5000);
    if (at.size() < kMarks.size()) {
        at.clear();
        return start;
    }
    for (const int where : found)
        start.processor.push_back(processorAt(output, where));
    return start;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const bool x11 = argc > 1 && std::strcmp(argv[1], "xcb") == 0;
    if (x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    const std::unique_ptr<QCoreApplication> app(
        x11 ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    const QString platform = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("offscreen");
    ProgramFixture fixture;
    QString error;
    if (!fixture.setUp(&error) || !fixture.writeAutoLoginSettings()) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<qint64> toMain, toLogin, login, toWindow, total;
    std::vector<qint64> cpuMain, cpuLogin, cpuLoginDone, cpuWindow;
    for (int run = 0; run < kRuns; ++run) {
        const Start start = timeOneStart(fixture, platform);
        const std::vector<qint64> &at = start.at;
        if (at.empty()) {
            std::fprintf(stderr, "run %d: the main window did not show\n", run + 1);
            return 1;
        }
        toMain.push_back(at[0]);
        toLogin.push_back(at[1]);
        login.push_back(at[2] - at[1]);
        toWindow.push_back(at[3] - at[2]);
        total.push_back(at[3]);
        const std::vector<qint64> &cpu = start.processor;
        cpuMain.push_back(cpu[0]);
        cpuLogin.push_back(cpu[1] - cpu[0]);
        cpuLoginDone.push_back(cpu[2] - cpu[1]);
        cpuWindow.push_back(cpu[3] - cpu[2]);
        std::printf("run %d: login window %lld ms, main window %lld ms after the login, %lld ms in all\n", run + 1,
            static_cast<long long>(at[1]), static_cast<long long>(at[3] - at[2]), static_cast<long long>(at[3]));
    }
    const QByteArray platformName = platform.toLocal8Bit();
    const char *name = platformName.constData();
    std::printf("median to the login window (%s): %lld ms (goal: under 150 ms)\n", name,
        static_cast<long long>(median(toLogin)));
    std::printf("median from the login to the backstage (%s): %lld ms (goal: under 150 ms)\n", name,
        static_cast<long long>(median(toWindow)));
    std::printf("breakdown (medians): to main %lld ms, main to the login window %lld ms, login %lld ms, "
                "main window %lld ms\n",
        static_cast<long long>(median(toMain)), static_cast<long long>(median(toLogin) - median(toMain)),
        static_cast<long long>(median(login)), static_cast<long long>(median(toWindow)));
    std::printf("processor time of the program (medians): to main %lld ms, main to the login window %lld ms, "
                "login %lld ms, main window %lld ms\n",
        static_cast<long long>(median(cpuMain)), static_cast<long long>(median(cpuLogin)),
        static_cast<long long>(median(cpuLoginDone)), static_cast<long long>(median(cpuWindow)));
    std::printf("median start-up (%s): %lld ms\n", name, static_cast<long long>(median(total)));
    return 0;
}
