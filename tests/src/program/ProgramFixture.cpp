/*
 * Builds the surroundings in which YDK runs as a child process while its services answer from this
 * one. setUp() comes first: it fills the scratch folder, starts the double and attaches the demo
 * data to it. environment() then turns the running double's addresses and the scratch paths into
 * variables for the child, and writeAutoLoginSettings() optionally leaves a login that the child
 * finds in its program folder. The double answers from this process, so a caller has to keep its
 * event loop turning while the child runs.
 */
#include "ProgramFixture.h"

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
#include <QFileInfo>

ProgramFixture::ProgramFixture() = default;

// Defined here because the header only forward-declares the types its unique_ptr members delete.
ProgramFixture::~ProgramFixture() = default;

QString ProgramFixture::programFile()
{
    return QStringLiteral(YDK_PROGRAM);
}

QString ProgramFixture::settingsPath() const
{
    return programFolder() + QLatin1Char('/') + kLoginSettingsFile;
}

// Works once per object: on a second call the link names already exist, and QFile::link does not
// replace them.
bool ProgramFixture::setUp(QString *error)
{
    // The fixture's own settings writes load the data engine from here.
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
    if (!m_scratch.isValid()) {
        *error = QStringLiteral("no scratch folder");
        return false;
    }
    // The links below need the program folder to exist already.
    for (const char *folder : {"program", "tmp", "home"})
        QDir(m_scratch.path()).mkpath(QLatin1String(folder));
    if (!QFile::link(VKP_ENGINE_LIBRARY, programFolder() + QStringLiteral("/libVKPEngine.so"))) {
        *error = QStringLiteral("cannot link the data engine");
        return false;
    }
    // The program's translations, as the build lays them beside the program.
    const QString translations
        = QFileInfo(QStringLiteral(YDK_PROGRAM)).absolutePath() + QStringLiteral("/translations");
    if (!QFile::link(translations, programFolder() + QStringLiteral("/translations"))) {
        *error = QStringLiteral("cannot link the translations");
        return false;
    }
    m_services = std::make_unique<ServiceDouble>();
    // The key is written only once the double has started; either failure gives the same message.
    if (!m_services->start() || !m_services->writePublicKey(programFolder())) {
        *error = QStringLiteral("the service double did not start");
        return false;
    }
    m_documents = std::make_unique<DocumentStore>();
    // Receives error itself, so no message is set here.
    if (!demolibrary::install(*m_documents, QStringLiteral("demo-user"), demolibrary::defaultFolder(), error))
        return false;
    m_documents->install(m_services->document());
    m_accounts = std::make_unique<MemberAccounts>();
    // The globalId is the user the library was installed for above, which ties the demo documents
    // to this login.
    m_accounts->addAccount({QStringLiteral("demo"), QStringLiteral("demo1234"), QString(),
        QJsonObject {{"globalId", "demo-user"}, {"nickName", QStringLiteral("演示用户")}}});
    m_accounts->install(m_services->member());
    return true;
}

// Needs a successful setUp(), since it reads the services' addresses. The variables go into a copy
// of the system environment, so this process keeps its own.
QProcessEnvironment ProgramFixture::environment(int answer, int autoLoginDelay, const QString &platform) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Later rules win: debug output is off except for ydk.app, whose lines the tests and the
    // benchmark wait for.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false\nydk.app.debug=true"));
    env.insert(QStringLiteral("YDK_PROGRAM_DIR"), programFolder());
    // The single-instance guard keeps its lock and segment key files in the temporary folder.
    env.insert(QStringLiteral("TMPDIR"), m_scratch.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("HOME"), m_scratch.filePath(QStringLiteral("home")));
    // Set besides HOME because values inherited from the user's session would take precedence over
    // it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_scratch.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("YDK_DOCUMENT_SERVICE_URL"), m_services->document().baseUrl());
    env.insert(QStringLiteral("YDK_WEATHER_SERVICE_URL"), m_services->weather().baseUrl());
    env.insert(QStringLiteral("YDK_MEMBER_SERVICE_URL"), m_services->member().baseUrl());
    // Nothing listens there: records stay in the recorder's store, no updater is asked.
    env.insert(QStringLiteral("YDK_RECORD_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/v1/do"));
    env.insert(QStringLiteral("YDK_UPDATE_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    // Short, so that a login taken over elsewhere is noticed well within a test's waiting time.
    env.insert(QStringLiteral("YDK_LOGIN_STATUS_INTERVAL_MS"), QStringLiteral("300"));
    // 0 logs in at once; the tests pass 600000, ten minutes, to hold the program at its login
    // window.
    env.insert(QStringLiteral("YDK_AUTO_LOGIN_DELAY_MS"), QString::number(autoLoginDelay));
    env.insert(QStringLiteral("YDK_ANSWER_DIALOGS"), QString::number(answer));
    return env;
}

// Call it after setUp(), which names the engine library and makes the folder. The user name and
// password must match the account added there, or the automatic login is refused.
bool ProgramFixture::writeAutoLoginSettings() const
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
    return model.saveToFile(settingsPath()) == S_OK;
}
