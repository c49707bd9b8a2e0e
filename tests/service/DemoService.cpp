/*
 * Brings the service doubles up in a fixed sequence: accounts and demo data are loaded first, then
 * the ports are opened, and last the handlers are attached and the stored document changes are
 * replayed through them. The two stores hold the served state in memory, while the data folder
 * holds what outlasts a run: the accounts, the document journal and the record log. start() stops
 * at the first step that fails and reports it through the error text.
 */
#include "DemoService.h"

#include "DemoLibrary.h"
#include "DemoUpdate.h"
#include "DocumentStore.h"
#include "WeatherStore.h"

#include <QDir>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

MemberAccounts::Account demoAccount()
{
    MemberAccounts::Account account;
    account.loginName = DemoService::demoLoginName();
    account.password = DemoService::demoPassword();
    account.member = QJsonObject {{"globalId", DemoService::demoUserId()}, {"nickName", QStringLiteral("演示用户")},
        {"name", QStringLiteral("王建国")}, {"gender", 0}, {"age", 35}, {"phone", QStringLiteral("13800000000")},
        {"email", QStringLiteral("demo@example.invalid")}, {"areaName", QStringLiteral("上海市-上海市")},
        {"duties", QStringLiteral("资料员")}, {"workingYears", 8}};
    return account;
}

} // namespace

DemoService::DemoService()
    : m_documents(std::make_unique<DocumentStore>())
    , m_weather(std::make_unique<WeatherStore>())
{
}

// Defined here, where the stores and the update double are complete types: the header only forward
// declares them, and unique_ptr needs the full type to delete its object.
DemoService::~DemoService() = default;

QString DemoService::demoLoginName()
{
    return QStringLiteral("demo");
}

QString DemoService::demoPassword()
{
    return QStringLiteral("demo1234");
}

QString DemoService::demoUserId()
{
    return QStringLiteral("demo-user");
}

// Empty until start() has got as far as creating the update double.
QString DemoService::updateUrl() const
{
    return m_update ? m_update->url() : QString();
}

bool DemoService::start(const QString &dataFolder, const Ports &ports, QString *error, bool offerUpdate)
{
    if (!QDir().mkpath(dataFolder))
        return fail(error, QStringLiteral("cannot create ") + dataFolder);
    if (!m_accounts.open(QDir(dataFolder).filePath(QStringLiteral("members.json"))))
        return fail(error, QStringLiteral("cannot read the accounts in ") + dataFolder);
    // Seeding depends on the accounts alone, so a folder that already has some keeps them
    // unchanged.
    if (m_accounts.accounts().isEmpty())
        m_accounts.addAccount(demoAccount());
    // install() receives the error pointer itself, so its own reason is passed on without going
    // through fail().
    if (!demolibrary::install(*m_documents, demoUserId(), demolibrary::defaultFolder(), error))
        return false;
    demolibrary::installTables(*m_documents);
    demolibrary::installWeather(*m_weather);
    m_weather->setMadeUpWeather(true);
    m_documents->setMadeUpTemperatures(true);
    if (!m_documentChanges.open(QDir(dataFolder).filePath(QStringLiteral("documents.journal"))))
        return fail(error, QStringLiteral("cannot open the document changes in ") + dataFolder);

    if (!m_services.start(ports.document, ports.weather, ports.member))
        return fail(error,
            QStringLiteral("a service port is taken (document %1, weather %2, member %3)")
                .arg(ports.document)
                .arg(ports.weather)
                .arg(ports.member));
    m_record = std::make_unique<RecordServiceDouble>(ports.record);
    if (!m_record->isListening())
        return fail(error, QStringLiteral("the record port %1 is taken").arg(ports.record));
    m_record->keepRecordsIn(QDir(dataFolder).filePath(QStringLiteral("records.log")));
    m_update = std::make_unique<DemoUpdate>();
    if (!m_update->start(ports.update, dataFolder, offerUpdate, error))
        return false;
    // The handlers have to be in place before the replay below, which sends the stored changes
    // through the same HTTP server.
    m_documents->install(m_services.document());
    m_documents->installWeather(m_services.weather());
    m_weather->install(m_services.document(), m_services.weather());
    m_accounts.install(m_services.member());
    // The demo data is made the same way every time, so the stored changes apply to it as before.
    m_documentChanges.replay(m_services.document().http());
    // Following starts after the replay, so that the replayed requests are not taken for new
    // changes.
    m_documentChanges.follow(m_services.document().http());
    return true;
}
