#include "ProcessStart.h"
#include "ShellOpen.h"
#include "StandardStreamsSeen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_ProcessStart : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatCannotStart_data();
    void refusesWhatCannotStart();
    void passesEveryArgumentUnsplit();
    void handlerTakesTheStart();
    void startsClean_data();
    void startsClean();
    void closedStandardDescriptorsGetNull_data();
    void closedStandardDescriptorsGetNull();
    void ownFilesAtStandardDescriptorsGetNull_data();
    void ownFilesAtStandardDescriptorsGetNull();
    void startsInASessionOfItsOwn_data();
    void startsInASessionOfItsOwn();
    void applicationForFileType_data();
    void applicationForFileType();
    void targetBeginningWithADashIsAFile_data();
    void targetBeginningWithADashIsAFile();
};

static QString writeScript(const QString &path, const QByteArray &body, bool executable)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

// This program also plays the started installer and the program that starts it: a run with
// "--installer" or "--starter" as its first argument does only that (see main()).
namespace {

// The started installer: writes what it was given by its start (descriptors, signal
// dispositions and mask, session and group) into report, then, when a pipe name follows, waits
// for a line on it and answers in report + ".answer".
int installerMain(int argc, char **argv)
{
    // What the standard descriptors lead to, before any file of its own can take a closed one.
    QByteArray text;
    for (int fd = 0; fd <= 2; ++fd) {
        char target[512];
        const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        text += "fd" + QByteArray::number(fd) + ' ' + (length > 0 ? QByteArray(target, int(length)) : "closed") + '\n';
    }
    text += "fds";
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        while (dirent *entry = ::readdir(fds)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(fds))
                text += ' ' + QByteArray(entry->d_name);
        }
        ::closedir(fds);
    }
    text += '\n';
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigIgn:") || line.startsWith("SigBlk:"))
                text += line.simplified() + '\n';
        }
    }
    text += "pid " + QByteArray::number(::getpid()) + "\nsid " + QByteArray::number(::getsid(0)) + "\npgid "
        + QByteArray::number(::getpgrp()) + '\n';
    const QByteArray report = argv[2];
    QFile out(QString::fromLocal8Bit(report + ".part"));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return 1;
    out.close();
    if (::rename(QByteArray(report + ".part").constData(), report.constData()) != 0)
        return 1;
    if (argc > 3) {
        // Blocks until the test opens the pipe for writing: alive, it answers.
        QFile pipe(QString::fromLocal8Bit(argv[3]));
        if (!pipe.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray line = pipe.readLine();
        QFile answer(QString::fromLocal8Bit(report + ".answer"));
        if (!answer.open(QIODevice::WriteOnly) || answer.write(line) != line.size())
            return 1;
    }
    return 0;
}

// The starter: a process group of its own, the installer started through the real road, then
// waiting until the test kills its group.
int starterMain(char **argv)
{
    ::setpgid(0, 0);
    // Ended by the signals the test sends, whatever the test's own runner ignores.
    for (int signal : {SIGHUP, SIGTERM})
        std::signal(signal, SIG_DFL);
    QStringList arguments {QStringLiteral("--installer")};
    arguments << QString::fromLocal8Bit(argv[2]) << QString::fromLocal8Bit(argv[3]);
    if (!platform::startDetached(QString::fromLocal8Bit(argv[4]), arguments))
        return 1;
    for (;;)
        ::pause();
}

// Opens what kind names ("file", "socket", "pipe", "cloexec": a file with close-on-exec) at fd,
// a standard descriptor the starter closed, as its own work would when the number is the lowest
// free one; without close-on-exec unless asked. held names the file.
bool openAt(int fd, const QByteArray &kind, const QByteArray &held)
{
    int opened = -1;
    int other = -1; // the pipe's other end, kept open as the starter's work would
    if (kind == "file" || kind == "cloexec") {
        opened = ::open(held.constData(), O_RDWR | O_CREAT, 0600);
    } else if (kind == "socket") {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
            opened = pair[0];
            other = pair[1];
        }
    } else if (kind == "pipe") {
        int ends[2];
        if (::pipe(ends) == 0) {
            opened = fd == 0 ? ends[0] : ends[1];
            other = fd == 0 ? ends[1] : ends[0];
        }
    }
    if (opened < 0)
        return false;
    if (other == fd)
        other = ::fcntl(other, F_DUPFD, 3);
    if (opened != fd) {
        if (::dup2(opened, fd) != fd)
            return false;
        ::close(opened);
    }
    return kind != "cloexec" || ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// A starter whose standard descriptors named in argv[2] ("0,2") are closed, as a program
// started from a closed terminal or by a service has them: starts the program argv[4] and ends.
// A descriptor given as "1:file" (or socket, pipe, cloexec) is closed, then takes a file of the
// starter's own work (the file: argv[3]).
int closedStarterMain(char **argv)
{
    const QList<QByteArray> entries = QByteArray(argv[2]).split(',');
    for (const QByteArray &entry : entries)
        ::close(entry.split(':').first().toInt());
    for (const QByteArray &entry : entries) {
        const QList<QByteArray> parts = entry.split(':');
        if (parts.size() > 1 && !openAt(parts.first().toInt(), parts.at(1), argv[3]))
            return 2;
    }
    return platform::startDetached(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
}

// Sets environment variables for its lifetime; each is restored (or removed) when it ends.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    void set(const char *name, const QByteArray &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }

private:
    QHash<QByteArray, QByteArray> m_saved;
};

QMap<QByteArray, QByteArray> readReport(const QString &path)
{
    QMap<QByteArray, QByteArray> fields;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int space = line.indexOf(' ');
            if (space > 0)
                fields.insert(line.left(space), line.mid(space + 1).trimmed());
        }
    }
    return fields;
}

// The session and group of a process as /proc/<pid>/stat gives them.
QPair<qint64, qint64> sessionAndGroup(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray stat = file.readAll();
    // After the name in parentheses: state, parent, group, session.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 3 ? qMakePair(fields.at(3).toLongLong(), fields.at(2).toLongLong()) : qMakePair(-1LL, -1LL);
}

// Runs the closed starter, closedDescriptors closed ("0,2"), on a copy of streams_helper at
// installer, which reports into installer + ".streams". The helper claims nothing of its own, unlike this
// program, whose start would put /dev/null on what it found closed and so hide the starter's
// fault. False when the starter failed.
bool startFromClosedStarter(const QByteArray &closedDescriptors, const QString &installer)
{
    if (!QFile::copy(QStringLiteral(STREAMS_HELPER), installer))
        return false;
    QProcess starter;
    starter.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--closed-starter"), QString::fromLatin1(closedDescriptors),
            installer + QStringLiteral(".held"), installer});
    return starter.waitForFinished(20000) && starter.exitStatus() == QProcess::NormalExit && starter.exitCode() == 0;
}

} // namespace

void tst_ProcessStart::refusesWhatCannotStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << "Hopvane" << false;
    QTest::newRow("not executable") << "plain" << true;
    QTest::newRow("folder") << "." << false;
}

void tst_ProcessStart::refusesWhatCannotStart()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (create)
        writeScript(path, "exit 0\n", false);
    QVERIFY(!platform::startDetached(path, {QStringLiteral("-hide")}));
}

void tst_ProcessStart::passesEveryArgumentUnsplit()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QString script = writeScript(dir.filePath("fake"),
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8() + ".part\"; mv \"" + out.toUtf8()
            + ".part\" \"" + out.toUtf8() + "\"\n",
        true);
    const QStringList args {QStringLiteral("-user_name=张 三"), QString(), QStringLiteral("pause")};
    QVERIFY(platform::startDetached(script, args));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void tst_ProcessStart::handlerTakesTheStart()
{
    QString program;
    QStringList arguments;
    platform::setDetachedStartHandler([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return false;
    });
    QVERIFY(!platform::startDetached(QStringLiteral("/bin/true"), {QStringLiteral("x")}));
    platform::setDetachedStartHandler(nullptr);
    QCOMPARE(program, QStringLiteral("/bin/true"));
    QCOMPARE(arguments, QStringList {QStringLiteral("x")});
    QVERIFY(platform::startDetached(QStringLiteral("/bin/true")));
}

void tst_ProcessStart::startsClean_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("detached start") << "start";
    QTest::newRow("shell open of a file") << "file";
    QTest::newRow("shell open of a web address") << "address";
}

// What the program starts owes nothing to it: whatever descriptors the starter holds open (no
// close-on-exec), the signals it ignores or blocks on the starting thread, the installer, and the
// desktop's opener of a link or an attachment, begin with 0, 1 and 2 only, every signal at its
// default and none blocked.
void tst_ProcessStart::startsClean()
{
    QFETCH(QString, road);
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report"));
    ScopedEnvironment environment;
    QString target;
    if (road == QLatin1String("file")) {
        target = dir.filePath(QStringLiteral("记录 1.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("text\n") == 5);
        file.close();
        // An application for the file's type, so the shell open goes on to the opener.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data/applications")));
        writeScript(dir.filePath(QStringLiteral("data/applications/viewer.desktop")),
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=text/plain;\n", false);
        environment.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    } else if (road == QLatin1String("address")) {
        target = QStringLiteral("https://example.com/资料?id=1&name=a b");
    }
    if (!target.isEmpty()) {
        // The desktop's opener, first in PATH: it notes what it was asked to open and becomes the
        // reporting installer, which finds what the opener was given.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        writeScript(dir.filePath(QStringLiteral("bin/xdg-open")),
            "printf '%s' \"$1\" > \"" + QFile::encodeName(report) + ".target\"\nexec \""
                + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\" --installer \""
                + QFile::encodeName(report) + "\"\n",
            true);
        environment.set("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
    }
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    const int file
        = ::open(QFile::encodeName(dir.filePath(QStringLiteral("held"))).constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(file >= 0);
    const int high = ::dup2(file, 200);
    QCOMPARE(high, 200);
    const int ignored[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGPIPE, SIGTSTP, SIGTTOU};
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    struct sigaction before[sizeof ignored / sizeof *ignored];
    for (std::size_t i = 0; i < sizeof ignored / sizeof *ignored; ++i)
        ::sigaction(ignored[i], &ignore, &before[i]);
    sigset_t blocked, mask;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR2);
    ::sigaddset(&blocked, SIGALRM);
    ::sigaddset(&blocked, SIGCHLD);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);

    const bool started = target.isEmpty()
        ? platform::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("--installer"), report})
        : platform::shellOpen(target);

    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (std::size_t i = 0; i < sizeof ignored / sizeof *ignored; ++i)
        ::sigaction(ignored[i], &before[i], nullptr);
    for (int fd : {pipeEnds[0], pipeEnds[1], file, high})
        ::close(fd);
    QVERIFY(started);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    const QMap<QByteArray, QByteArray> seen = readReport(report);
    QCOMPARE(seen.value("fds"), QByteArray("0 1 2"));
    QCOMPARE(seen.value("SigIgn:"), QByteArray("0000000000000000"));
    QCOMPARE(seen.value("SigBlk:"), QByteArray("0000000000000000"));
    if (!target.isEmpty()) {
        // The opener was given the file or the address, whole, as one argument.
        QFile asked(report + QStringLiteral(".target"));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        const QUrl url = road == QLatin1String("file") ? QUrl::fromLocalFile(target) : QUrl(target);
        QCOMPARE(QUrl::fromEncoded(asked.readAll()), url);
    }
}

void tst_ProcessStart::closedStandardDescriptorsGetNull_data()
{
    QTest::addColumn<QByteArray>("closed");
    QTest::newRow("input") << QByteArray("0");
    QTest::newRow("output") << QByteArray("1");
    QTest::newRow("error") << QByteArray("2");
    QTest::newRow("input and output") << QByteArray("0,1");
    QTest::newRow("output and error") << QByteArray("1,2");
    QTest::newRow("all three") << QByteArray("0,1,2");
}

// A starter whose standard input, output or error is closed: the program it starts finds
// /dev/null there, never a file that happened to take the number (its output would go into it),
// and the others as the starter had them.
void tst_ProcessStart::closedStandardDescriptorsGetNull()
{
    QFETCH(QByteArray, closed);
    QTemporaryDir dir;
    const QString installer = dir.filePath(QStringLiteral("installer"));
    QVERIFY(startFromClosedStarter(closed, installer));
    QTRY_VERIFY_WITH_TIMEOUT(!standardstreams::reported(installer).isEmpty(), 20000);
    QCOMPARE(standardstreams::reportedDescriptors(installer), QByteArray("0 1 2"));
    for (int fd = 0; fd <= 2; ++fd) {
        const QByteArray at = standardstreams::reported(installer).at(fd);
        if (closed.split(',').contains(QByteArray::number(fd)))
            QCOMPARE(at, QByteArray("/dev/null"));
        else
            QVERIFY2(at.startsWith("pipe:"), at.constData()); // QProcess's channels
    }
}

void tst_ProcessStart::ownFilesAtStandardDescriptorsGetNull_data()
{
    QTest::addColumn<QByteArray>("starter"); // closed descriptors, and what the starter opened there
    QTest::newRow("file at input") << QByteArray("0:file");
    QTest::newRow("socket at output") << QByteArray("1:socket");
    QTest::newRow("pipe at error") << QByteArray("2:pipe");
    QTest::newRow("pipe at input") << QByteArray("0:pipe");
    QTest::newRow("file, socket and pipe") << QByteArray("0:file,1:socket,2:pipe");
    QTest::newRow("input closed, pipe at output") << QByteArray("0,1:pipe");
    QTest::newRow("close-on-exec file at output") << QByteArray("1:cloexec");
}

// A starter that closed a standard descriptor and whose own work then took the number (a log
// file, a connection, a pipe to a thread): the program it starts finds /dev/null there, never
// the starter's file as its input or output, and the others as the starter began with them.
void tst_ProcessStart::ownFilesAtStandardDescriptorsGetNull()
{
    QFETCH(QByteArray, starter);
    QTemporaryDir dir;
    const QString installer = dir.filePath(QStringLiteral("installer"));
    QVERIFY(startFromClosedStarter(starter, installer));
    QTRY_VERIFY_WITH_TIMEOUT(!standardstreams::reported(installer).isEmpty(), 20000);
    QCOMPARE(standardstreams::reportedDescriptors(installer), QByteArray("0 1 2"));
    QList<QByteArray> taken;
    for (const QByteArray &entry : starter.split(','))
        taken << entry.split(':').first();
    for (int fd = 0; fd <= 2; ++fd) {
        const QByteArray at = standardstreams::reported(installer).at(fd);
        if (taken.contains(QByteArray::number(fd)))
            QCOMPARE(at, QByteArray("/dev/null"));
        else
            QVERIFY2(at.startsWith("pipe:"), at.constData()); // QProcess's channels
    }
}

// The installer runs in a session and group of its own: a hang-up or kill of the starter's
// group (its terminal closing, the desktop ending it) does not reach it.
void tst_ProcessStart::startsInASessionOfItsOwn_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("hang-up") << int(SIGHUP);
    QTest::newRow("kill") << int(SIGKILL);
    QTest::newRow("terminate") << int(SIGTERM);
}

void tst_ProcessStart::startsInASessionOfItsOwn()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QProcess starter;
    starter.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--starter"), report, pipe, QCoreApplication::applicationFilePath()});
    QVERIFY(starter.waitForStarted(20000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    const QMap<QByteArray, QByteArray> seen = readReport(report);
    const qint64 installer = seen.value("pid").toLongLong();
    QVERIFY(installer > 0);
    const qint64 starterPid = starter.processId();
    // The starter leads its own group; the installer is in neither its session nor its group.
    QTRY_COMPARE_WITH_TIMEOUT(sessionAndGroup(starterPid).second, starterPid, 20000);
    const QPair<qint64, qint64> own = sessionAndGroup(installer);
    QCOMPARE(own, qMakePair(seen.value("sid").toLongLong(), seen.value("pgid").toLongLong()));
    QVERIFY(own.first != sessionAndGroup(starterPid).first);
    QVERIFY(own.second != starterPid);
    QVERIFY(own.first != ::getsid(0) && own.second != ::getpgrp());

    QCOMPARE(::killpg(pid_t(starterPid), signal), 0);
    QVERIFY(starter.waitForFinished(20000));
    QCOMPARE(starter.exitStatus(), QProcess::CrashExit);
    // Still there, it answers: the pipe opens only while the installer waits on it.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY2(writer >= 0, "the installer is gone");
    QCOMPARE(::write(writer, "ping\n", 5), ssize_t(5));
    ::close(writer);
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            QFile answer(report + QStringLiteral(".answer"));
            return answer.open(QIODevice::ReadOnly) ? answer.readAll() : QByteArray();
        }(),
        QByteArray("ping\n"), 20000);
}

// Which installed application would open a file: none for the type means the shell refuses
// the file at once instead of starting an opener that finds nothing.
void tst_ProcessStart::applicationForFileType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("desktopFile"); // "applications/<name>" below the data home: text
    QTest::addColumn<QString>("mimeApps"); // mimeapps.list of the configuration home
    QTest::addColumn<bool>("found");
    const QString viewer = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=%1;\n";
    QTest::newRow("no application") << "a.pdf" << QString() << QString() << false;
    QTest::newRow("application for the type") << "a.pdf" << viewer.arg("application/pdf") << QString() << true;
    QTest::newRow("application for another type") << "a.pdf" << viewer.arg("image/png") << QString() << false;
    QTest::newRow("deleted application") << "a.pdf" << viewer.arg("application/pdf") + "Hidden=true\n"
                                         << QString() << false;
    QTest::newRow("application for the parent type") << "main.c" << viewer.arg("text/plain") << QString() << true;
    QTest::newRow("added association") << "a.pdf" << QString()
                                       << "[Added Associations]\napplication/pdf=viewer.desktop;\n"
                                       << true;
}

void tst_ProcessStart::applicationForFileType()
{
    QFETCH(QString, file);
    QFETCH(QString, desktopFile);
    QFETCH(QString, mimeApps);
    QFETCH(bool, found);
    QTemporaryDir desktop;
    QHash<QByteArray, QByteArray> saved;
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        saved.insert(name, qgetenv(name));
        qputenv(name, QFile::encodeName(desktop.filePath(QString::fromLatin1(name))));
    }
    const auto write = [](const QString &path, const QString &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    };
    // The type of a file comes from the system's MIME database; only the applications differ.
    QVERIFY(QDir().mkpath(desktop.filePath("XDG_DATA_DIRS")));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), desktop.filePath("XDG_DATA_DIRS/mime")));
    if (!desktopFile.isEmpty())
        QVERIFY(write(desktop.filePath("XDG_DATA_HOME/applications/viewer.desktop"), desktopFile));
    if (!mimeApps.isEmpty())
        QVERIFY(write(desktop.filePath("XDG_CONFIG_HOME/mimeapps.list"), mimeApps));
    const QString path = desktop.filePath(file);
    QVERIFY(write(path, file.endsWith(".pdf") ? "%PDF-1.4\n" : "int main() {}\n"));

    const bool answer = platform::desktopHasApplicationFor(path);
    // Nothing is started for a file that no application takes.
    const bool opened = found ? false : platform::shellOpen(path);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (it.value().isEmpty())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
    QCOMPARE(answer, found);
    QVERIFY(!opened);
}

void tst_ProcessStart::targetBeginningWithADashIsAFile_data()
{
    QTest::addColumn<QString>("target"); // a name in the current folder
    QTest::addColumn<bool>("exists");
    QTest::newRow("a file named like an option") << QStringLiteral("-v.txt") << true;
    QTest::newRow("a missing file named like an option") << QStringLiteral("--help") << false;
    QTest::newRow("a file named like an option with a value") << QStringLiteral("--manual=记录.txt") << true;
}

// A target that begins with "-" (an attachment or a file the user picked) reaches the desktop's
// opener as that file's full address, one argument: never as one of the opener's options.
void tst_ProcessStart::targetBeginningWithADashIsAFile()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScopedEnvironment environment;
    const QString asked = dir.filePath(QStringLiteral("asked"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    // The opener notes each argument on a line of its own.
    writeScript(dir.filePath(QStringLiteral("bin/xdg-open")),
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(asked) + ".part\"\nmv \""
            + QFile::encodeName(asked) + ".part\" \"" + QFile::encodeName(asked) + "\"\n",
        true);
    environment.set("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data/applications")));
    writeScript(dir.filePath(QStringLiteral("data/applications/viewer.desktop")),
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=text/plain;\n", false);
    environment.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    if (exists) {
        QFile file(QDir(work).filePath(target));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("text\n") == 5);
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));
    const bool started = platform::shellOpen(target);
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(started);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(asked), 20000);
    QFile seen(asked);
    QVERIFY(seen.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = seen.readAll().split('\n');
    QCOMPARE(arguments.size(), 2); // one line and its end
    QCOMPARE(QUrl::fromEncoded(arguments.first()), QUrl::fromLocalFile(QDir(work).filePath(target)));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--installer") == 0)
        return installerMain(argc, argv);
    if (argc >= 5 && std::strcmp(argv[1], "--starter") == 0)
        return starterMain(argv);
    if (argc >= 5 && std::strcmp(argv[1], "--closed-starter") == 0)
        return closedStarterMain(argv);
    QCoreApplication app(argc, argv);
    tst_ProcessStart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_processstart.moc"
