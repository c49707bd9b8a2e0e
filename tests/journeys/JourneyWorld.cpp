/*
 * Builds a closed-off surrounding for a journey from folders, environment variables and a demo
 * service process, then runs the program's own start-up and shutdown in it. open() has to succeed
 * first: it prepares the folders and variables, then starts the service, whose addresses also go
 * into the environment for the program. logIn, openMainWindow and quit all work through the one
 * m_startup. quit leaves the service running, so a journey can log in again against the same
 * service, while close() ends both.
 */
#include "JourneyWorld.h"

#include "DemoServiceProcess.h"
#include "JourneyBoxes.h"
#include "ProgramFolder.h"
#include "YDKLoginFrm.h"
#include "YDKMainWindow.h"
#include "YDKStartup.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace journey;

namespace {

// QFile::link does not replace an existing file, so an old link goes first, which lets prepare()
// run again over the same folder. Removing a link leaves its target alone, and a failed removal of
// an absent name does not matter.
bool link(const QString &target, const QString &name)
{
    QFile::remove(name);
    return QFile::link(target, name);
}

} // namespace

JourneyWorld::JourneyWorld()
    : m_startup(std::make_unique<YDKStartup>())
{
}

JourneyWorld::~JourneyWorld()
{
    close();
}

bool JourneyWorld::open()
{
    // The order counts: startService hands the program folder to the service, and the service
    // process inherits the environment that prepare() sets.
    if (!isValid() || !prepare() || !startService())
        return false;
    watchBoxes();
    return true;
}

void JourneyWorld::close()
{
    // The program ends first, so uploads made while its window is torn down still find the service
    // running.
    quit();
    stopService();
}

bool JourneyWorld::prepare()
{
    QDir root(m_root.path());
    for (const char *folder :
        {"home/.config", "home/.local/share", "home/.cache", "home/Documents", "tmp", "pdf", "program", "service"}) {
        if (!root.mkpath(QLatin1String(folder)))
            return false;
    }
    const QString home = homeFolder();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
    qputenv("YDK_PRINT_PDF_DIR", QFile::encodeName(pdfFolder()));
    qputenv("YDK_PROGRAM_DIR", QFile::encodeName(programFolder()));
    // A proxy named in the caller's environment could otherwise take the requests meant for the
    // demo service.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    platform::setProgramFolderOverride(programFolder());

    // What the program finds beside itself, as scripts/run links it.
    const QDir bin(QStringLiteral(YDK_BIN_DIR));
    QStringList names {QStringLiteral("libVKPEngine.so"), QStringLiteral("libPondrel.so"), QStringLiteral("Hopvane"),
        QStringLiteral("machine.registry"), QStringLiteral("Icons"), QStringLiteral("translations"),
        QStringLiteral("YDK.tte"), QStringLiteral("YDK.euf")};
    names += bin.entryList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QString &name : qAsConst(names)) {
        // A name absent from the build folder is skipped; only a link that cannot be made fails
        // the preparation.
        if (QFileInfo::exists(bin.filePath(name)) && !link(bin.filePath(name), QDir(programFolder()).filePath(name)))
            return false;
    }
    return true;
}

bool JourneyWorld::startService(bool offerUpdate)
{
    m_service = std::make_unique<QProcess>();
    QStringList arguments {QStringLiteral("--free-ports"), QStringLiteral("--data"), dataFolder(),
        QStringLiteral("--program-folder"), programFolder()};
    if (offerUpdate)
        arguments << QStringLiteral("--offer-update");
    DemoServiceUrls urls;
    // The ports are known only once the service runs, so the address variables are set after this
    // call and must be in place before the program starts. On failure m_service stays set, and
    // stopService can still clean it up.
    if (!startDemoService(*m_service, QStringLiteral(DEMO_SERVICE), arguments, urls))
        return false;
    qputenv("YDK_DOCUMENT_SERVICE_URL", urls.document.toUtf8());
    // The weather service is reached through a relay that counts the requests.
    m_weather = std::make_unique<CountingRelay>();
    if (!m_weather->start(QUrl(urls.weather))) {
        qWarning() << "the weather relay did not start";
        return false;
    }
    qputenv("YDK_WEATHER_SERVICE_URL", m_weather->url().toString().toUtf8());
    qputenv("YDK_MEMBER_SERVICE_URL", urls.member.toUtf8());
    qputenv("YDK_RECORD_SERVICE_URL", urls.record.toUtf8());
    // The program adds "/autoUpdate" itself.
    QString update = urls.update;
    // Cuts 11 characters, the length of "/autoUpdate", without looking at them, so the address has
    // to end in exactly that text.
    update.chop(int(qstrlen("/autoUpdate")));
    qputenv("YDK_UPDATE_SERVICE_URL", update.toUtf8());
    return true;
}

void JourneyWorld::stopService()
{
    // A null m_service means nothing was started or it is already stopped, so the destructor may
    // follow an explicit close().
    if (!m_service)
        return;
    m_service->terminate();
    // The service gets ten seconds to end by itself before it is killed.
    if (!m_service->waitForFinished(10000))
        m_service->kill();
    m_service.reset();
}

bool JourneyWorld::logIn(const QString &user, const QString &password)
{
    // A person at the login window that main runs: the name and password typed, then Return.
    ModalStep person([](QWidget *modal) { return qobject_cast<YDKLoginFrm *>(modal) != nullptr; },
        [user, password](QWidget *login) {
            if (!QTest::qWaitForWindowExposed(login, 10000))
                return QStringLiteral("the login window was not shown");
            QLineEdit *userEdit = nullptr;
            QLineEdit *passwordEdit = nullptr;
            for (QLineEdit *edit : login->findChildren<QLineEdit *>()) {
                // The echo mode tells the two fields apart: a visible edit that hides its text is
                // the password, any other visible one the name.
                if (edit->isVisible())
                    (edit->echoMode() == QLineEdit::Password ? passwordEdit : userEdit) = edit;
            }
            if (!userEdit || !passwordEdit)
                return QStringLiteral("the login window has no name and password fields");
            userEdit->selectAll();
            QTest::keyClicks(userEdit, user);
            passwordEdit->selectAll();
            QTest::keyClicks(passwordEdit, password);
            QTest::keyClick(passwordEdit, Qt::Key_Return);
            return QString();
        });
    if (!m_startup->begin())
        return false;
    // A login that does not go through leaves the window open: closed as a person gives up,
    // long after a starved machine would have let it through.
    QTimer giveUp;
    // The timer fires inside the login window's own event loop, while runLogin has not returned
    // yet. After two minutes it rejects the window only if the active modal is the login. Being
    // local, it cannot fire after logIn returns.
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto *login = qobject_cast<YDKLoginFrm *>(QApplication::activeModalWidget()))
            login->reject();
    });
    giveUp.start(120000);
    const bool loggedIn = m_startup->runLogin();
    // A typing error is only logged; the result is what runLogin reports.
    if (!person.error().isEmpty())
        qWarning().noquote() << person.error();
    return loggedIn;
}

bool JourneyWorld::refusesSecondStart()
{
    // The expected box is announced before begin(), which shows it. Both conditions must hold: a
    // refusal without a box, or with two, gives false. The first start has to be running already.
    ExpectedBoxes refusal({QStringLiteral("资料程序已经运行")});
    YDKStartup second;
    return !second.begin() && refusal.answered.size() == 1;
}

YDKMainWindow *JourneyWorld::openMainWindow()
{
    // The window is stored before the wait, so quit() hands it to end() even when it was not
    // exposed in time and the caller got null.
    m_window = m_startup->openMainWindow();
    return QTest::qWaitForWindowExposed(m_window, 10000) ? m_window.data() : nullptr;
}

void JourneyWorld::quit()
{
    // Events still queued for the windows go out first: a table's last upload runs its own
    // loop while the window is torn down, and must not deliver them to half-deleted widgets.
    QApplication::processEvents();
    m_startup->end(m_window.data());
    // Main's process ends here; a journey logs in again in the same process.
    YDKUserSession::releaseCurrent();
}

void JourneyWorld::shoot(QWidget *widget, const QString &name)
{
    // Pictures are taken only when YDK_JOURNEY_SHOTS names a folder, which is created if needed.
    // The name "j2-picked" becomes j2-picked.png.
    const QString folder = qEnvironmentVariable("YDK_JOURNEY_SHOTS");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
