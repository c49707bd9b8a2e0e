#include "YDKStartup.h"

#include "BrowserControl.h"
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QMyAesWarmUp.h"
#include "RVNApplication.h"
#include "RVNBaseUtils.h"
#include "RVNLogging.h"
#include "RVNSingleInstance.h"
#include "RVNTranslations.h"
#include "RibbonBackstageView.h"
#include "RibbonStyle.h"
#include "UnpackCommit.h"
#include "YDKAppLog.h"
#include "YDKFontConfigWarmUp.h"
#include "YDKLoginFrm.h"
#include "YDKMainWindow.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKPositionManager.h"
#include "YDKProcessSeams.h"
#include "YDKProjectManager.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKResources.h"
#include "YDKSaveTempFile.h"
#include "YDKServerManager.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKUserManager.h"
#include "YDKWindowMakers.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QtCrypto>

#include <ctime>

namespace {

const QString kInstanceKey = QStringLiteral("49ABD688-71EE-4CB4-A558-9F7E8EC703EE");
const char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";
bool s_toolkitSettingMade = false;

template<typename Release> void releaseStep(const char *name, Release release)
{
    release();
    qCDebug(lcApp) << "released" << name;
}

} // namespace

struct YDKStartup::Application::Parts
{
    explicit Parts(int &argc, char **argv)
        : application(argc, argv)
    {
    }
    // In the order main needs them: the toolkit settings before anything reads the environment,
    // the font configuration read while the application object is made.
    struct ToolkitPrepared
    {
        ToolkitPrepared() { YDKStartup::prepareToolkit(); }
    } toolkit;
    YDKFontConfigWarmUp fontConfig;
    QCA::Initializer crypto;
    RVNApplication application;
};

YDKStartup::Application::Application(int &argc, char **argv)
    : d(std::make_unique<Parts>(argc, argv))
{
    d->fontConfig.wait();
    settleToolkit();
}

YDKStartup::Application::~Application() = default;

YDKStartup::YDKStartup() = default;

long YDKStartup::processorMs()
{
    return long(std::clock() * 1000.0 / CLOCKS_PER_SEC);
}

YDKStartup::~YDKStartup() = default;

void YDKStartup::prepareToolkit()
{
    if (qEnvironmentVariableIsSet(kGlIntegration))
        return;
    qputenv(kGlIntegration, "none");
    s_toolkitSettingMade = true;
}

void YDKStartup::settleToolkit()
{
    if (!s_toolkitSettingMade)
        return;
    s_toolkitSettingMade = false;
    // The X11 toolkit reads the setting when it first needs its OpenGL integration (at the first
    // window, or at this question) and keeps what it chose for the rest of the run.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(kGlIntegration);
}

void YDKStartup::setUpProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    rvn::installLogging();
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));
    platform::registerFontSubstitutions();
    // Tables show in the spreadsheet control, the feedback and standards docks in the
    // web-browser control; both are hosted by their class ids.
    CellControl::registerControl();
    // Without them the control's own menus and dialogs (cell format, formulas, sheet order)
    // would open nothing.
    CellView::installBuiltInRunners();
    BrowserControl::registerControl();
    seams::installFromEnvironment();
    // The main window sits below the ledger and makes its window through this registration.
    YDKTestAccountTabWidget::registerWithMainWindow();
    registerWindowMakers();
}

void YDKStartup::installTranslators()
{
    // The toolkit translator lives in the resources, which no widget may have registered yet
    // (the refusal of a second instance comes before any window); it also gives the prompt box
    // its "提示" caption.
    ensureYDKResources();
    m_program.reset();
    m_toolkit = std::make_unique<QTranslator>();
    m_toolkit->load(QStringLiteral(":/res/qt_zh_CN.qm"));
    QCoreApplication::installTranslator(m_toolkit.get());
    m_program = std::make_unique<RVNTranslations>();
    m_program->load(exePath() + QStringLiteral("translations"), QStringLiteral("TranslationsConfig.xml"));
    m_program->install();
}

void YDKStartup::removeLeftovers()
{
    YDKSaveTempFile::removeLeftovers();
    // An update the updater was killed while putting in place is finished or undone here too:
    // the updater may not run again for a long time.
    for (const hopvane::FolderRecovery &recovered : hopvane::recoverInterruptedCommits()) {
        const QString folder = QString::fromStdString(recovered.folder);
        if (recovered.reason.empty()) {
            if (recovered.outcome != hopvane::CommitRecovery::Nothing)
                qCDebug(lcApp).noquote() << hopvane::describe(recovered.outcome) << folder;
            continue;
        }
        // A folder left incomplete (or not the user's own) is for the user to clear: the updater
        // runs hidden and no later update goes into it, so only this box says so. Once shown it
        // is left, so the next start does not say it again.
        qCWarning(lcApp).noquote() << hopvane::describe(recovered.outcome) << folder;
        ensureYDKResources();
        YDKMessageBox::showInfo(QString::fromStdString(recovered.reason), nullptr);
        hopvane::leaveInterruptedCommit(recovered.folder);
    }
}

void YDKStartup::prepareMainWindow()
{
    installTranslators();
    QCoreApplication::setApplicationName(QStringLiteral("岚迪科施工资料管理软件"));
    QCoreApplication::setOrganizationName(QStringLiteral("岚迪科软件股份有限公司"));
    QApplication::setStyle(new ribbon::RibbonStyle);
}

YDKMainWindow *YDKStartup::showMainWindow()
{
    auto *window = new YDKMainWindow;
    window->openBackstage();
    window->showMaximized();
    // The start-up benchmark and the process tests time and check the first sight of the window.
    QTimer::singleShot(0, window, [window] {
        qCDebug(lcApp).noquote() << "main window shown: maximized" << window->isMaximized() << "backstage open"
                                 << (window->backstageView() && window->backstageView()->isVisible()) << "application"
                                 << QCoreApplication::applicationName() << "organisation"
                                 << QCoreApplication::organizationName() << "processor" << processorMs() << "ms";
    });
    return window;
}

void YDKStartup::release(YDKMainWindow *window)
{
    releaseStep("YDKMainWindow", [window] { delete window; });
    releaseStep("YDKUserManager", [] { YDKUserManager::releaseInstance(); });
    releaseStep("YDKProjectManager", [] { YDKProjectManager::release(); });
    releaseStep("YDKServerManager", [] { YDKServerManager::releaseInstance(); });
    releaseStep("YDKMemberWebApi", [] { YDKMemberWebApi::releaseInstance(); });
    releaseStep("YDKPublicUserDataLogUtils", [] { YDKPublicUserDataLogUtils::releaseInstance(); });
    releaseStep("YDKPositionManager", [] { YDKPositionManager::release(); });
}

bool YDKStartup::begin()
{
    m_instance = std::make_unique<RVNUniqueAppInstance>(kInstanceKey);
    setUpProcess();
    // The start-up benchmark splits the time to the login window and to the main window at
    // these lines.
    qCDebug(lcApp) << "main entered, processor" << processorMs() << "ms";
    if (m_instance->isRunning()) {
        m_instance.reset();
        installTranslators();
        showPromptMessage(QStringLiteral("资料程序已经运行"));
        return false;
    }
    // A run killed while saving leaves a table's plain document behind; only this instance
    // may take it away.
    removeLeftovers();
    return true;
}

bool YDKStartup::runLogin()
{
    {
        // The login window opens the saved password while it is built.
        QMyAesWarmUp cipherWarmUp;
        YDKLoginFrm login;
        seams::applyAutoLoginDelay(login);
        qCDebug(lcApp) << "showing the login window";
        QTimer::singleShot(
            0, &login, [] { qCDebug(lcApp) << "login window shown, processor" << processorMs() << "ms"; });
        login.exec();
    }
    // Closed without a login: nothing was built, so nothing is released or saved.
    if (YDKUserManager::instance()->getLoginResult() != kLoginAccepted)
        return false;
    qCDebug(lcApp) << "login accepted, processor" << processorMs() << "ms";
    return true;
}

YDKMainWindow *YDKStartup::openMainWindow()
{
    prepareMainWindow();
    return showMainWindow();
}

int YDKStartup::runMainWindow()
{
    QPointer<YDKMainWindow> window = openMainWindow();
    const int result = QApplication::exec();
    end(window.data());
    return result;
}

void YDKStartup::end(YDKMainWindow *window)
{
    release(window);
    m_instance.reset();
}
