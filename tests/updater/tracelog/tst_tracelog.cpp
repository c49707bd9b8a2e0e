/*
 * Checks which lines CTraceLog writes, and where, by comparing the log file with the lines caught
 * from its debugger output. Each test gets a new folder that serves as program directory and holds
 * the registry file. The trace level and the "log" folder have to be in place before Init() on the
 * shared instance, which reads the level and settles the file's path; HOPVANE_TRACE then sends
 * lines to both outputs. Other tests cover a missing folder, foreign files at the log's name,
 * overlong messages and two threads tracing at once.
 */
#include "Registry.h"
#include "SystemFolders.h"
#include "TraceLog.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_TraceLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void level_data();
    void level();
    void offWritesNothing();
    void lineToFileAndDebugger();
    void withoutLogFolder();
    void strangeFileAtLogName_data();
    void strangeFileAtLogName();
    void longMessageIsCut();
    void missingSourceName();
    void threadsWriteWholeLines();

private:
    QStringList debugLines();
    // The check inside returns from this helper only. After a failure the calling test carries on,
    // though it is marked as failed.
    void setTraceLevel(const platform::RegistryValue &value);

    QScopedPointer<QTemporaryDir> m_dir;
    // Guards m_debugLines: the output callback appends on whichever thread is tracing, while the
    // test thread reads.
    std::mutex m_linesMutex;
    QStringList m_debugLines;
};

namespace {
const char *const kDebugKey = "Software\\Merrowind\\HRZ\\Debug";

platform::RegistryValue dword(std::uint32_t value)
{
    platform::RegistryValue v;
    v.type = platform::RegistryType::Dword;
    v.dword = value;
    return v;
}

platform::RegistryValue text(const std::string &value)
{
    platform::RegistryValue v;
    v.type = platform::RegistryType::String;
    v.string = value;
    return v;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches a time such as "12:34:56:789 ", with the trailing space.
const QString kStamp = QStringLiteral("\\d\\d:\\d\\d:\\d\\d:\\d{3} ");
} // namespace

void tst_TraceLog::init()
{
    m_dir.reset(new QTemporaryDir);
    qputenv("YDK_REGISTRY_FILE", (m_dir->path() + "/registry").toUtf8());
    platform::setProgramDirectoryOverride(m_dir->path().toStdString());
    m_debugLines.clear();
    // The callback captures `this`, so cleanup() has to remove it before the test object goes
    // away.
    CTraceLog::SetDebugOutput([this](const std::string &line) {
        std::lock_guard<std::mutex> lock(m_linesMutex);
        m_debugLines.append(QString::fromStdString(line));
    });
}

void tst_TraceLog::cleanup()
{
    CTraceLog::SetDebugOutput(nullptr);
    platform::setProgramDirectoryOverride(std::string());
    // Tracing off again for whatever runs next in this process.
    CTraceLog::GetInstance().Init();
}

QStringList tst_TraceLog::debugLines()
{
    std::lock_guard<std::mutex> lock(m_linesMutex);
    return m_debugLines;
}

void tst_TraceLog::setTraceLevel(const platform::RegistryValue &value)
{
    QCOMPARE(platform::registrySetValue(platform::RegistryRoot::CurrentUser, kDebugKey, "TraceLevel", value),
        platform::REG_SUCCESS);
}

void tst_TraceLog::level_data()
{
    QTest::addColumn<int>("kind"); // 0 none, 1 DWORD, 2 text
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    QTest::newRow("absent") << 0 << 0 << -1;
    QTest::newRow("DWORD 0") << 1 << 0 << 0;
    QTest::newRow("DWORD 3") << 1 << 3 << 3;
    // 0xFFFFFFFF read as a signed int is -1, the same level as when no value is set.
    QTest::newRow("all bits set") << 1 << -1 << -1;
    // The text is "0", yet the level stays at -1 and doesn't become 0: only a DWORD counts.
    QTest::newRow("text value") << 2 << 0 << -1;
}

void tst_TraceLog::level()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(int, level);
    if (kind == 1)
        setTraceLevel(dword(std::uint32_t(value)));
    else if (kind == 2)
        setTraceLevel(text("0"));
    // A separate object, not the shared instance: its level is already known after construction,
    // without a call to Init().
    CTraceLog log;
    QCOMPARE(log.Level(), level);
    // The attempt leaves the key behind, even without a value.
    QCOMPARE(platform::registryOpenKey(platform::RegistryRoot::CurrentUser, kDebugKey), platform::REG_SUCCESS);
}

void tst_TraceLog::offWritesNothing()
{
    QVERIFY(QDir(m_dir->path()).mkdir("log"));
    // No TraceLevel has been set in this test's registry, so the level is -1 and the trace below
    // must reach neither output, even though the folder exists.
    CTraceLog::GetInstance().Init();
    HOPVANE_TRACE("DownloadTask", 177, "CreateTask() URL = %s\r\n", "http://h/a.zip");
    QVERIFY(debugLines().isEmpty());
    QVERIFY(QDir(m_dir->path() + "/log").isEmpty());
}

void tst_TraceLog::lineToFileAndDebugger()
{
    QVERIFY(QDir(m_dir->path()).mkdir("log"));
    setTraceLevel(dword(0));
    QVERIFY(CTraceLog::GetInstance().Init());
    const QString file = QString::fromStdString(CTraceLog::GetInstance().FilePath());
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(m_dir->path()) + "/log/\\d{14}\\.log$")
                 .match(file)
                 .hasMatch(),
        qPrintable(file));
    HOPVANE_TRACE("DownloadTask", 177, "CreateTask() URL = %s\r\n", "http://h/a.zip");
    // After the time come the level, the source name, the line number in spaced brackets and the
    // formatted message. The line break is part of the caller's format string.
    const QRegularExpression line(
        "^" + kStamp + "0 DownloadTask\\( 177 \\) CreateTask\\(\\) URL = http://h/a\\.zip\r\n$");
    const QString written = QString::fromLatin1(readAll(file));
    QVERIFY2(line.match(written).hasMatch(), qPrintable(written));
    QCOMPARE(debugLines(), QStringList {written});
}

void tst_TraceLog::withoutLogFolder()
{
    setTraceLevel(dword(0));
    // Init() reports failure and leaves the path empty when the folder is missing, but tracing
    // itself stays on and the debugger still gets the line.
    QVERIFY(!CTraceLog::GetInstance().Init());
    QVERIFY(CTraceLog::GetInstance().FilePath().empty());
    HOPVANE_TRACE("Http", 165, "%s\r\n", "only here");
    QCOMPARE(debugLines().size(), 1);
    QVERIFY(debugLines().at(0).endsWith("0 Http( 165 ) only here\r\n"));
    QVERIFY(!QFileInfo::exists(m_dir->path() + "/log")); // never created
}

void tst_TraceLog::strangeFileAtLogName_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("FIFO someone reads") << "FIFO read";
    QTest::newRow("another account's file open to all") << "theirs";
}

// The log folder is shared by every user of the program folder: what another put at the log's
// name first is neither written through, nor written into, nor waited on; the line still reaches
// the debugger.
void tst_TraceLog::strangeFileAtLogName()
{
    QFETCH(QString, planted);
    if (planted == "theirs" && ::geteuid() != 0)
        QSKIP("another account's file needs root");
    QVERIFY(QDir(m_dir->path()).mkdir("log"));
    setTraceLevel(dword(0));
    QVERIFY(CTraceLog::GetInstance().Init());
    const QString file = QString::fromStdString(CTraceLog::GetInstance().FilePath());
    const QString users = m_dir->path() + "/notes.txt";
    QFile notes(users);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes") > 0);
    notes.close();
    const QByteArray at = QFile::encodeName(file);
    // Init() has settled the path but not created the file, so the name is still free here.
    // Planting has to happen before the first trace.
    if (planted == "link")
        QVERIFY(QFile::link(users, file));
    else if (planted.startsWith("FIFO"))
        QVERIFY(::mkfifo(at.constData(), 0666) == 0);
    else
        QVERIFY(QFile::copy(users, file) && ::chown(at.constData(), 65534, 65534) == 0
            && ::chmod(at.constData(), 0666) == 0);
    // O_NONBLOCK lets the open return at once although nobody writes. With a reader present, even
    // a non-blocking open for writing succeeds on a FIFO, so this row covers a case that the plain
    // FIFO row can't.
    const int reader = planted == "FIFO read" ? ::open(at.constData(), O_RDONLY | O_NONBLOCK) : -1;
    QCOMPARE(reader >= 0, planted == "FIFO read");
    // On a thread of its own, so a wait on the FIFO shows as a failure rather than a hang.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done] {
        HOPVANE_TRACE("Http", 165, "%s\r\n", "past the name");
        *done = true;
    }).detach();
    QTRY_VERIFY_WITH_TIMEOUT(done->load(), 10000);
    QCOMPARE(debugLines().size(), 1);
    QCOMPARE(readAll(users), QByteArray("the user's notes"));
    if (planted == "theirs")
        QCOMPARE(readAll(file), QByteArray("the user's notes"));
    if (reader >= 0) {
        char buffer[64];
        // 0 means end of file. A writer still holding the FIFO open would make this read return -1
        // instead.
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0)); // no writer left, nothing written
        ::close(reader);
    }
}

void tst_TraceLog::longMessageIsCut()
{
    setTraceLevel(dword(0));
    CTraceLog::GetInstance().Init();
    const std::string message(1100, 'm');
    HOPVANE_TRACE("Http", 1, "%s", message.c_str());
    QCOMPARE(debugLines().size(), 1);
    const QString line = debugLines().at(0);
    // Of 1100 characters 1023 are kept. The ") " in front and the end of the line behind show that
    // it is exactly that many and that nothing is added after the cut.
    QVERIFY(line.endsWith("Http( 1 ) " + QString(1023, 'm')));
}

void tst_TraceLog::missingSourceName()
{
    setTraceLevel(dword(0));
    CTraceLog::GetInstance().Init();
    // Calls the two steps directly to pass a null source name: BeginLine() takes level, name and
    // line number, and its result goes to Print(). The name appears as "NULL".
    CTraceLog::Print(CTraceLog::GetInstance().BeginLine(3, nullptr, 5), "x\n");
    QCOMPARE(debugLines().size(), 1);
    QVERIFY(QRegularExpression("^" + kStamp + "3 NULL\\( 5 \\) x\n$").match(debugLines().at(0)).hasMatch());
}

void tst_TraceLog::threadsWriteWholeLines()
{
    QVERIFY(QDir(m_dir->path()).mkdir("log"));
    setTraceLevel(dword(0));
    QVERIFY(CTraceLog::GetInstance().Init());
    const int perThread = 300;
    std::vector<std::thread> threads;
    // Each thread repeats its own letter, so a line mixed from both would match neither a{200} nor
    // b{200} below.
    for (char name : {'a', 'b'}) {
        threads.emplace_back([name] {
            const std::string message(200, name);
            for (int i = 0; i < perThread; ++i)
                HOPVANE_TRACE("Thread", i, "%s\r\n", message.c_str());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const QList<QByteArray> lines = readAll(QString::fromStdString(CTraceLog::GetInstance().FilePath())).split('\n');
    // Each of the 600 lines ends in a line feed, so the split gives 601 parts, the last one empty.
    // The loop below stops before it.
    QCOMPARE(lines.size(), 2 * perThread + 1);
    const QRegularExpression whole("^" + kStamp + "0 Thread\\( \\d+ \\) (a{200}|b{200})\r$");
    for (int i = 0; i < 2 * perThread; ++i)
        QVERIFY2(whole.match(QString::fromLatin1(lines.at(i))).hasMatch(), lines.at(i).constData());
    QCOMPARE(debugLines().size(), 2 * perThread);
}

QTEST_GUILESS_MAIN(tst_TraceLog)
#include "tst_tracelog.moc"
