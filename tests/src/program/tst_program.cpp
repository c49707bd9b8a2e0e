// The program YDK as a process: offscreen, against the service double in this test process,
// with a scratch program folder, temporary folder and home, so nothing of the user's is touched.
#include "CommitFixture.h"
#include "MemberAccounts.h"
#include "ProgramFixture.h"
#include "StandardStreamsSeen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kLoginMarker = QStringLiteral("showing the login window");
const QString kMainWindowMarker = QStringLiteral("main window shown:");
const QString kRefusal = QStringLiteral("资料程序已经运行");
constexpr int kTimeoutMs = 15000;

} // namespace

class tst_Program : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartIsRefused_data();
    void secondStartIsRefused();
    void killedInstanceDoesNotBlock();
    void closingTheLoginWindowEndsTheProgram_data();
    void closingTheLoginWindowEndsTheProgram();
    void autoLoginReachesTheMainWindowAndForcedLogoutShutsDown();
    void updateKilledWhilePutInPlaceEndsAtStart();
    void damagedUpdateIsSaidOnce();
    void updaterGetsNoFileOfTheProgram_data();
    void updaterGetsNoFileOfTheProgram();

private:
    // Starts YDK; answer is the dialog seam's level. A home other than the fixture's stands for
    // another user of the machine: own configuration, data and temporary folders. closedStreams:
    // started with these standard descriptors closed ("0,2"; its output is then not seen), none
    // when empty.
    QProcess *start(
        int answer, int autoLoginDelay = 0, const QString &home = QString(), const QByteArray &closedStreams = {});
    // Waits, keeping the double answering, until the output holds the text.
    bool waitForOutput(QProcess *process, const QString &text);
    bool waitForEnd(QProcess *process);
    QString output(QProcess *process);
    QString programFolder() const { return m_fixture->programFolder(); }

    std::unique_ptr<ProgramFixture> m_fixture;
    QList<QProcess *> m_processes;
    QHash<QProcess *, QString> m_outputs;
};

void tst_Program::init()
{
    m_fixture = std::make_unique<ProgramFixture>();
    QString error;
    QVERIFY2(m_fixture->setUp(&error), qPrintable(error));
}

void tst_Program::cleanup()
{
    for (QProcess *process : qAsConst(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        delete process;
    }
    m_processes.clear();
    m_outputs.clear();
    m_fixture.reset();
}

QProcess *tst_Program::start(int answer, int autoLoginDelay, const QString &home, const QByteArray &closedStreams)
{
    auto *process = new QProcess;
    m_processes.append(process);
    QProcessEnvironment env = m_fixture->environment(answer, autoLoginDelay, QStringLiteral("offscreen"));
    if (!home.isEmpty()) {
        for (const QString &folder :
            {QStringLiteral("/tmp"), QStringLiteral("/.config"), QStringLiteral("/.local/share")})
            QDir().mkpath(home + folder);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (!closedStreams.isEmpty())
        standardstreams::startClosed(*process, ProgramFixture::programFile(), {}, closedStreams);
    else
        process->start(ProgramFixture::programFile(), QStringList());
    return process;
}

QString tst_Program::output(QProcess *process)
{
    m_outputs[process] += QString::fromUtf8(process->readAll());
    return m_outputs.value(process);
}

bool tst_Program::waitForOutput(QProcess *process, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    while (!output(process).contains(text)) {
        if (timer.elapsed() > kTimeoutMs || process->state() == QProcess::NotRunning)
            return output(process).contains(text);
        QTest::qWait(20);
    }
    return true;
}

bool tst_Program::waitForEnd(QProcess *process)
{
    QElapsedTimer timer;
    timer.start();
    while (process->state() != QProcess::NotRunning && timer.elapsed() < kTimeoutMs)
        QTest::qWait(20);
    output(process);
    return process->state() == QProcess::NotRunning;
}

namespace {
// Every file below the folder with its size, time and contents' hash.
QStringList folderState(const QString &folder)
{
    QStringList state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray hash = file.open(QIODevice::ReadOnly)
            ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
            : QByteArray("unreadable");
        state.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(path)
                         .arg(it.fileInfo().size())
                         .arg(it.fileInfo().lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(hash)));
    }
    state.sort();
    return state;
}

// The old version in the folder, then the updater putting the new one in place killed between
// two moves.
bool updaterKilledBetweenMoves(const QTemporaryDir &work, const QString &documents, const QString &folder)
{
    using namespace committest;
    if (!QDir().mkpath(documents) || !QDir().mkpath(folder) || !writeListing(folder, oldVersion())
        || !packagetest::writeZip(work.filePath("new.zip"), newPackage()))
        return false;
    Helper helper {UNPACK_HELPER, documents};
    return helper.unpack(work.filePath("new.zip"), folder, "rename", kRenames / 2) && helper.killed;
}
} // namespace

// The program folder holds every user's projects, upload queue and saved login: a second start
// on it is refused whoever starts it, before it writes anything.
void tst_Program::secondStartIsRefused_data()
{
    QTest::addColumn<bool>("otherHome");
    QTest::newRow("same user") << false;
    QTest::newRow("another user's home, same program folder") << true;
}

void tst_Program::secondStartIsRefused()
{
    QFETCH(bool, otherHome);
    QProcess *first = start(1, 600000);
    QVERIFY2(waitForOutput(first, kLoginMarker), qPrintable(output(first)));
    QTemporaryDir home;
    const QStringList before = folderState(programFolder());
    QProcess *second = start(1, 0, otherHome ? home.path() : QString());
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The prompt box every exception and this refusal use, as it showed: our caption, the
    // toolkit's Chinese standard button.
    QVERIFY2(output(second).contains(
                 QStringLiteral("answered dialog: 提示 ") + kRefusal + QStringLiteral(" | buttons: 确定")),
        qPrintable(output(second)));
    QVERIFY(!output(second).contains(kLoginMarker));
    QCOMPARE(folderState(programFolder()), before);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_Program::killedInstanceDoesNotBlock()
{
    QProcess *first = start(1, 600000);
    QVERIFY2(waitForOutput(first, kLoginMarker), qPrintable(output(first)));
    first->kill(); // SIGKILL: the guard gets no chance to clean up
    QVERIFY(waitForEnd(first));
    QProcess *second = start(1, 600000);
    QVERIFY2(waitForOutput(second, kLoginMarker), qPrintable(output(second)));
    QVERIFY(!output(second).contains(kRefusal));
}

void tst_Program::closingTheLoginWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("withEngine");
    QTest::newRow("no engine library") << false;
    QTest::newRow("engine library beside the program") << true;
}

void tst_Program::closingTheLoginWindowEndsTheProgram()
{
    QFETCH(bool, withEngine);
    if (withEngine)
        QVERIFY(QFile::copy(FAKE_ENGINE, programFolder() + QStringLiteral("/libZVTEngine.so")));
    QProcess *process = start(2);
    QVERIFY(waitForEnd(process));
    const QString out = output(process);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY2(out.contains(kLoginMarker), qPrintable(out));
    QVERIFY(!out.contains(kMainWindowMarker));
    QVERIFY(!out.contains(QStringLiteral("released")));
    QVERIFY(!QFile::exists(m_fixture->settingsPath()));
    if (withEngine) {
        QVERIFY2(out.contains(QStringLiteral("ZVTngine OK!")), qPrintable(out));
        QVERIFY(out.indexOf(QStringLiteral("fake engine loaded")) < out.indexOf(kLoginMarker));
        QVERIFY(out.indexOf(QStringLiteral("fake engine unloaded")) > out.indexOf(kLoginMarker));
    } else {
        QVERIFY2(out.contains(QStringLiteral("libZVTEngine1.soEngine not Exist!")), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("fake engine")));
    }
}

void tst_Program::autoLoginReachesTheMainWindowAndForcedLogoutShutsDown()
{
    QVERIFY(m_fixture->writeAutoLoginSettings());
    QProcess *process = start(1);
    QVERIFY2(waitForOutput(process, kMainWindowMarker), qPrintable(output(process)));
    QVERIFY(waitForOutput(process, QStringLiteral("organisation 岚迪科软件股份有限公司")));
    QVERIFY2(output(process).contains(QStringLiteral("main window shown: maximized true backstage open true "
                                                     "application 岚迪科施工资料管理软件")),
        qPrintable(output(process)));

    // A login elsewhere takes the account: the next status check ends the program.
    MemberAccounts::Account account = m_fixture->accounts().accounts().first();
    account.ticket = QStringLiteral("elsewhere");
    m_fixture->accounts().addAccount(account);
    QVERIFY(waitForEnd(process));
    const QString out = output(process);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("当前登录的用户已在别处登录")), qPrintable(out));
    QStringList released;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QStringLiteral("released "));
        if (at >= 0)
            released << line.mid(at + 9).trimmed();
    }
    QCOMPARE(released,
        QStringList({"YDKMainWindow", "YDKUserManager", "YDKProjectManager", "YDKServerManager", "YDKMemberWebApi",
            "YDKPublicUserDataLogUtils", "YDKPositionManager"}));
    // The user session saved the login settings on its way out.
    QVERIFY(QFile::exists(m_fixture->settingsPath()));
}

// The updater killed between two moves of an update it put in place: the program's start ends
// the update before the login window, and every file is the new one.
void tst_Program::updateKilledWhilePutInPlaceEndsAtStart()
{
    using namespace committest;
    QTemporaryDir work;
    const QString documents = work.filePath("documents");
    const QString folder = work.filePath("updates/2.0");
    QVERIFY(updaterKilledBetweenMoves(work, documents, folder));
    QVERIFY(listing(folder) != newVersion());

    qputenv("YDK_COMMON_DOCUMENTS_DIR", QFile::encodeName(documents));
    auto unset = qScopeGuard([] { qunsetenv("YDK_COMMON_DOCUMENTS_DIR"); });
    QProcess *process = start(1, 600000);
    QVERIFY2(waitForOutput(process, kLoginMarker), qPrintable(output(process)));
    QVERIFY2(output(process).contains("interrupted update finished " + QDir(folder).canonicalPath()),
        qPrintable(output(process)));
    QCOMPARE(listing(folder), newVersion());
    QCOMPARE(QDir(registrations(documents)).entryList(QDir::Files), QStringList());
}

// The updater killed between two moves, then one byte of each copy of its record changed: the
// program's start says in a box which folder is incomplete, deletes nothing, and the next start
// says nothing more.
void tst_Program::damagedUpdateIsSaidOnce()
{
    using namespace committest;
    QTemporaryDir work;
    const QString documents = work.filePath("documents");
    const QString folder = work.filePath("updates/2.0");
    QVERIFY(updaterKilledBetweenMoves(work, documents, folder));
    QStringList copies {folder + "/.hopvane-commit"};
    for (const QString &name : QDir(registrations(documents)).entryList(QDir::Files))
        copies << registrations(documents) + '/' + name;
    QCOMPARE(copies.size(), 2);
    for (const QString &path : copies) {
        // The last digit of the copy's checksum.
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadWrite));
        QByteArray text = copy.readAll();
        QVERIFY(text.endsWith('\n'));
        const int digit = text.size() - 2;
        text[digit] = text.at(digit) == '0' ? '1' : '0';
        QVERIFY(copy.seek(0) && copy.write(text) == text.size());
    }
    const Listing damaged = listing(folder);

    qputenv("YDK_COMMON_DOCUMENTS_DIR", QFile::encodeName(documents));
    auto unset = qScopeGuard([] { qunsetenv("YDK_COMMON_DOCUMENTS_DIR"); });
    const auto boxes = [](const QString &out) {
        QStringList said;
        for (const QString &line : out.split('\n')) {
            if (line.contains("answered dialog:"))
                said << line;
        }
        return said;
    };
    QProcess *first = start(1, 600000);
    QVERIFY2(waitForOutput(first, kLoginMarker), qPrintable(output(first)));
    const QStringList said = boxes(output(first));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QDir(folder).canonicalPath()) && said.first().contains("不完整"),
        qPrintable(said.first()));
    QCOMPARE(listing(folder), damaged);
    first->kill();
    QVERIFY(waitForEnd(first));

    QProcess *second = start(1, 600000);
    QVERIFY2(waitForOutput(second, kLoginMarker), qPrintable(output(second)));
    QCOMPARE(boxes(output(second)), QStringList());
    QCOMPARE(listing(folder), damaged);
}

void tst_Program::updaterGetsNoFileOfTheProgram_data()
{
    QTest::addColumn<QByteArray>("closed");
    QTest::newRow("started with its input closed") << QByteArray("0");
    QTest::newRow("started with its output closed") << QByteArray("1");
    QTest::newRow("started with its error closed") << QByteArray("2");
    QTest::newRow("started with its streams closed") << QByteArray("0,1,2");
    QTest::newRow("started with its streams open") << QByteArray();
}

// The program started with standard streams closed (as some launchers and services start
// programs) has /dev/null at each closed one, not the first files it opened (its display
// connection, its event loop's descriptors), and the others as it was given them; the updater it
// starts after the login gets the program's standard streams as it began with them, never a file
// of the program's own.
void tst_Program::updaterGetsNoFileOfTheProgram()
{
    QFETCH(QByteArray, closed);
    const QString updater = programFolder() + QStringLiteral("/Hopvane");
    QVERIFY(QFile::copy(QStringLiteral(STREAMS_HELPER), updater));
    QVERIFY(m_fixture->writeAutoLoginSettings());
    QProcess *process = start(1, 0, QString(), closed);
    // The main window starts the updater as it opens.
    QTRY_VERIFY2_WITH_TIMEOUT(
        !standardstreams::reported(updater).isEmpty() || process->state() == QProcess::NotRunning, "", 120000);
    QCOMPARE(process->state(), QProcess::Running);
    QVERIFY(standardstreams::runs(process->processId(), ProgramFixture::programFile()));
    const QList<QByteArray> own = standardstreams::of(process->processId());
    QVERIFY2(standardstreams::nullWhereClosed(own, closed), own.join(' ').constData());
    QCOMPARE(standardstreams::reported(updater), own);
}

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
