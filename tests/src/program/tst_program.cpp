// The program YDK as a process: offscreen, against the service double in this test process,
// with a scratch program folder, temporary folder and home, so nothing of the user's is touched.
#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "MemberAccounts.h"
#include "ServiceDouble.h"
#include "VKPEngineUtils.h"
#include "VKPRecord.h"
#include "VKPTable.h"
#include "YDKConstants.h"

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
    void initTestCase();
    void init();
    void cleanup();
    void secondStartIsRefused();
    void killedInstanceDoesNotBlock();
    void closingTheLoginWindowEndsTheProgram_data();
    void closingTheLoginWindowEndsTheProgram();
    void autoLoginReachesTheMainWindowAndForcedLogoutShutsDown();

private:
    // Starts YDK; answer is the dialog seam's level.
    QProcess *start(int answer, const QByteArray &autoLoginDelay = "0");
    // Waits, keeping the double answering, until the output holds the text.
    bool waitForOutput(QProcess *process, const QString &text);
    bool waitForEnd(QProcess *process);
    QString output(QProcess *process);
    void writeAutoLoginSettings();
    QString programFolder() const { return m_scratch->filePath(QStringLiteral("program")); }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<ServiceDouble> m_services;
    std::unique_ptr<DocumentStore> m_documents;
    std::unique_ptr<MemberAccounts> m_accounts;
    QList<QProcess *> m_processes;
    QHash<QProcess *, QString> m_outputs;
};

void tst_Program::initTestCase()
{
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY); // the test's own settings writes
}

void tst_Program::init()
{
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    for (const char *folder : {"program", "tmp", "home"})
        QVERIFY(QDir(m_scratch->path()).mkpath(QLatin1String(folder)));
    QVERIFY(QFile::link(VKP_ENGINE_LIBRARY, programFolder() + QStringLiteral("/libVKPEngine.so")));

    m_services = std::make_unique<ServiceDouble>();
    QVERIFY(m_services->start());
    QVERIFY(m_services->writePublicKey(programFolder()));
    m_documents = std::make_unique<DocumentStore>();
    QString error;
    QVERIFY2(demolibrary::install(*m_documents, QStringLiteral("demo-user"), demolibrary::defaultFolder(), &error),
        qPrintable(error));
    m_documents->install(m_services->document());
    m_accounts = std::make_unique<MemberAccounts>();
    m_accounts->addAccount({QStringLiteral("demo"), QStringLiteral("demo1234"), QString(),
        QJsonObject {{"globalId", "demo-user"}, {"nickName", QStringLiteral("演示用户")}}});
    m_accounts->install(m_services->member());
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
    m_accounts.reset();
    m_documents.reset();
    m_services.reset();
    m_scratch.reset();
}

QProcess *tst_Program::start(int answer, const QByteArray &autoLoginDelay)
{
    auto *process = new QProcess;
    m_processes.append(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false\nydk.app.debug=true"));
    env.insert(QStringLiteral("YDK_PROGRAM_DIR"), programFolder());
    // The single-instance guard keeps its lock and segment key files in the temporary folder.
    env.insert(QStringLiteral("TMPDIR"), m_scratch->filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("HOME"), m_scratch->filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch->filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_scratch->filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("YDK_DOCUMENT_SERVICE_URL"), m_services->document().baseUrl());
    env.insert(QStringLiteral("YDK_WEATHER_SERVICE_URL"), m_services->weather().baseUrl());
    env.insert(QStringLiteral("YDK_MEMBER_SERVICE_URL"), m_services->member().baseUrl());
    env.insert(QStringLiteral("YDK_RECORD_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/v1/do"));
    env.insert(QStringLiteral("YDK_UPDATE_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("YDK_LOGIN_STATUS_INTERVAL_MS"), QStringLiteral("300"));
    env.insert(QStringLiteral("YDK_AUTO_LOGIN_DELAY_MS"), QString::fromLatin1(autoLoginDelay));
    env.insert(QStringLiteral("YDK_ANSWER_DIALOGS"), QString::number(answer));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral(YDK_PROGRAM), QStringList());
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

void tst_Program::writeAutoLoginSettings()
{
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
    VKPRecord record = table.newRecord();
    record.setStringValue(kLoginFieldUserName, QStringLiteral("demo"));
    // A plain password from an older settings file is still accepted.
    record.setStringValue(kLoginFieldPassword, QStringLiteral("demo1234"));
    record.setBoolValue(kLoginFieldSavePassword, true);
    record.setBoolValue(kLoginFieldAutoLogin, true);
    table.append(record);
    QCOMPARE(model.saveToFile(programFolder() + QLatin1Char('/') + kLoginSettingsFile), S_OK);
}

void tst_Program::secondStartIsRefused()
{
    QProcess *first = start(1, "600000");
    QVERIFY2(waitForOutput(first, kLoginMarker), qPrintable(output(first)));
    QProcess *second = start(1);
    QVERIFY(waitForEnd(second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(output(second).contains(QStringLiteral("answered prompt: ") + kRefusal), qPrintable(output(second)));
    QVERIFY(!output(second).contains(kLoginMarker));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_Program::killedInstanceDoesNotBlock()
{
    QProcess *first = start(1, "600000");
    QVERIFY2(waitForOutput(first, kLoginMarker), qPrintable(output(first)));
    first->kill(); // SIGKILL: the guard gets no chance to clean up
    QVERIFY(waitForEnd(first));
    QProcess *second = start(1, "600000");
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
    QVERIFY(!QFile::exists(programFolder() + QLatin1Char('/') + kLoginSettingsFile));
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
    writeAutoLoginSettings();
    QProcess *process = start(1);
    QVERIFY2(waitForOutput(process, kMainWindowMarker), qPrintable(output(process)));
    QVERIFY(waitForOutput(process, QStringLiteral("organisation 岚迪科软件股份有限公司")));
    QVERIFY2(output(process).contains(QStringLiteral("main window shown: maximized true backstage open true "
                                                     "application 岚迪科施工资料管理软件")),
        qPrintable(output(process)));

    // A login elsewhere takes the account: the next status check ends the program.
    MemberAccounts::Account account = m_accounts->accounts().first();
    account.ticket = QStringLiteral("elsewhere");
    m_accounts->addAccount(account);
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
    QVERIFY(QFile::exists(programFolder() + QLatin1Char('/') + kLoginSettingsFile));
}

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
