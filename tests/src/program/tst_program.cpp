// The program YDK as a process: offscreen, against the service double in this test process,
// with a scratch program folder, temporary folder and home, so nothing of the user's is touched.
#include "MemberAccounts.h"
#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
    void secondStartIsRefused();
    void killedInstanceDoesNotBlock();
    void closingTheLoginWindowEndsTheProgram_data();
    void closingTheLoginWindowEndsTheProgram();
    void autoLoginReachesTheMainWindowAndForcedLogoutShutsDown();

private:
    // Starts YDK; answer is the dialog seam's level.
    QProcess *start(int answer, int autoLoginDelay = 0);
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
            process->waitForFinished(5000);
        }
        delete process;
    }
    m_processes.clear();
    m_outputs.clear();
    m_fixture.reset();
}

QProcess *tst_Program::start(int answer, int autoLoginDelay)
{
    auto *process = new QProcess;
    m_processes.append(process);
    process->setProcessEnvironment(m_fixture->environment(answer, autoLoginDelay, QStringLiteral("offscreen")));
    process->setProcessChannelMode(QProcess::MergedChannels);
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

void tst_Program::secondStartIsRefused()
{
    QProcess *first = start(1, 600000);
    QVERIFY2(waitForOutput(first, kLoginMarker), qPrintable(output(first)));
    QProcess *second = start(1);
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The prompt box every exception and this refusal use, as it showed: our caption, the
    // toolkit's Chinese standard button.
    QVERIFY2(output(second).contains(
                 QStringLiteral("answered dialog: 提示 ") + kRefusal + QStringLiteral(" | buttons: 确定")),
        qPrintable(output(second)));
    QVERIFY(!output(second).contains(kLoginMarker));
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

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
