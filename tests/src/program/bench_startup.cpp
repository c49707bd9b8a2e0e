// Start-up time of YDK, logged in automatically at once by the local double: from the process
// start to the login window ("login window shown" of ydk.app), and from the accepted login to
// the first sight of the main window with its backstage ("main window shown"). Five runs; prints
// each, the medians, and a breakdown of where the time goes (loading the program and its
// libraries up to main, main to the login window, the login itself, the main window), in time
// and in the processor time the program reports on those lines, which other work on a busy
// machine stretches far less. Before each run it starts a bare toolkit window of the login
// window's size (bench_startupbare) the same way, so the line on the program's own share tells
// what the program adds to what any toolkit window costs on this machine.
// Usage: bench_startup [offscreen|xcb] (xcb uses $DISPLAY, e.g. under Xvfb). Under X11 the
// starts find what a desktop session gives them: the benchmark stays connected to the display
// (an X server left without clients resets, and the next start would wait while the server
// rebuilds its keyboard map), and without a session message bus it starts one of its own (else
// the toolkit's accessibility support has each start fork itself to look for a bus).
#include "ProgramFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kTimeoutMs = 20000;

// The lines a start of the program passes, in order, and the one line of the bare window.
const std::vector<const char *> kMarks {"main entered", "login window shown", "login accepted", "main window shown:"};
const std::vector<const char *> kBareMarks {"bare window shown"};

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

Start timeOneStart(
    const QString &program, const QProcessEnvironment &environment, const std::vector<const char *> &marks)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    QByteArray output;
    Start start;
    std::vector<qint64> &at = start.at;
    std::vector<int> found;
    while (timer.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning && at.size() < marks.size()) {
        // The double answers from this event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        process.waitForReadyRead(1);
        output += process.readAll();
        int where;
        while (at.size() < marks.size() && (where = output.indexOf(marks[at.size()])) >= 0) {
            at.push_back(timer.elapsed());
            found.push_back(where);
        }
    }
    // The last line may still be coming.
    process.waitForReadyRead(200);
    output += process.readAll();
    process.kill();
    process.waitForFinished(5000);
    if (at.size() < marks.size()) {
        at.clear();
        return start;
    }
    for (const int where : found)
        start.processor.push_back(processorAt(output, where));
    return start;
}

// A private session message bus for the runs; address() is empty when none could be started.
class SessionBus
{
public:
    SessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.start(
            daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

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
    std::vector<qint64> bare, cpuBare;
    QProcessEnvironment environment = fixture.environment(1, 0, platform);
    std::unique_ptr<SessionBus> bus;
    if (x11 && !environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))) {
        bus = std::make_unique<SessionBus>();
        if (!bus->address().isEmpty())
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
    }
    // The bare window with the toolkit settings the program makes for itself.
    QProcessEnvironment bareEnvironment = environment;
    if (!bareEnvironment.contains(QStringLiteral("QT_XCB_GL_INTEGRATION")))
        bareEnvironment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    for (int run = 0; run < kRuns; ++run) {
        const Start bareStart = timeOneStart(QStringLiteral(BARE_WINDOW_PROGRAM), bareEnvironment, kBareMarks);
        if (bareStart.at.empty()) {
            std::fprintf(stderr, "run %d: the bare window did not show\n", run + 1);
            return 1;
        }
        bare.push_back(bareStart.at[0]);
        cpuBare.push_back(bareStart.processor[0]);
        const Start start = timeOneStart(ProgramFixture::programFile(), environment, kMarks);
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
        std::printf("run %d: login window %lld ms, main window %lld ms after the login, %lld ms in all; bare window "
                    "%lld ms\n",
            run + 1, static_cast<long long>(at[1]), static_cast<long long>(at[3] - at[2]),
            static_cast<long long>(at[3]), static_cast<long long>(bare.back()));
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
    std::printf("bare toolkit window of the login window's size (medians): %lld ms, processor %lld ms; the program's "
                "own share to the login window: %lld ms, processor %lld ms\n",
        static_cast<long long>(median(bare)), static_cast<long long>(median(cpuBare)),
        static_cast<long long>(median(toLogin) - median(bare)),
        static_cast<long long>(median(cpuMain) + median(cpuLogin) - median(cpuBare)));
    std::printf("median start-up (%s): %lld ms\n", name, static_cast<long long>(median(total)));
    return 0;
}
