// The program: one instance, the login window first, then the ribbon main window; after its
// event loop the process-wide services are released in a fixed order.
#include "BrowserControl.h"
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "RVNApplication.h"
#include "RVNBaseUtils.h"
#include "RVNLogging.h"
#include "RVNSingleInstance.h"
#include "RVNTranslations.h"
#include "RibbonBackstageView.h"
#include "RibbonStyle.h"
#include "YDKAppLog.h"
#include "YDKLoginFrm.h"
#include "YDKMainWindow.h"
#include "YDKMemberWebApi.h"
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

#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QtCrypto>

#include <ctime>
#include <memory>

namespace {

const QString kInstanceKey = QStringLiteral("49ABD688-71EE-4CB4-A558-9F7E8EC703EE");
// Successful login, as the login window reports it.
constexpr int kLoginAccepted = 2;

struct Translators
{
    std::unique_ptr<QTranslator> toolkit;
    std::unique_ptr<RVNTranslations> program;
};

// Missing files leave the program untranslated; nothing is reported.
void installTranslators(Translators &translators)
{
    // The toolkit translator lives in the resources, which no widget may have registered yet
    // (the refusal of a second instance comes before any window); it also gives the prompt box
    // its "提示" caption.
    ensureYDKResources();
    translators.toolkit = std::make_unique<QTranslator>();
    translators.toolkit->load(QStringLiteral(":/res/qt_zh_CN.qm"));
    QCoreApplication::installTranslator(translators.toolkit.get());
    translators.program = std::make_unique<RVNTranslations>();
    translators.program->load(exePath() + QStringLiteral("translations"), QStringLiteral("TranslationsConfig.xml"));
    translators.program->install();
}

// The process's processor time so far, for the start-up lines: unlike their arrival times it
// does not grow with other work on the machine.
long processorMs()
{
    return long(std::clock() * 1000.0 / CLOCKS_PER_SEC);
}

// Each step of the shut-down, traced so that its order can be checked from outside.
template<typename Release> void releaseStep(const char *name, Release release)
{
    release();
    qCDebug(lcApp) << "released" << name;
}

} // namespace

int main(int argc, char *argv[])
{
    rvn::installLogging();
    // The start-up benchmark splits the time to the login window and to the main window at
    // these lines.
    qCDebug(lcApp) << "main entered, processor" << processorMs() << "ms";
    // The crypto library stays initialised until the last service client is gone.
    QCA::Initializer cryptoInit;
    RVNApplication app(argc, argv);
    RVNUniqueAppInstance instance(kInstanceKey);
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

    Translators translators;
    if (instance.isRunning()) {
        installTranslators(translators);
        showPromptMessage(QStringLiteral("资料程序已经运行"));
        return 0;
    }
    // A run killed while saving leaves a table's plain document behind; only this instance
    // may take it away.
    YDKSaveTempFile::removeLeftovers();

    {
        YDKLoginFrm login;
        seams::applyAutoLoginDelay(login);
        qCDebug(lcApp) << "showing the login window";
        QTimer::singleShot(
            0, &login, [] { qCDebug(lcApp) << "login window shown, processor" << processorMs() << "ms"; });
        login.exec();
    }
    // Closed without a login: nothing was built, so nothing is released or saved.
    if (YDKUserManager::instance()->getLoginResult() != kLoginAccepted)
        return 0;
    qCDebug(lcApp) << "login accepted, processor" << processorMs() << "ms";

    installTranslators(translators);
    QCoreApplication::setApplicationName(QStringLiteral("岚迪科施工资料管理软件"));
    QCoreApplication::setOrganizationName(QStringLiteral("岚迪科软件股份有限公司"));
    QApplication::setStyle(new ribbon::RibbonStyle);

    QPointer<YDKMainWindow> window = new YDKMainWindow;
    window->openBackstage();
    window->showMaximized();
    // The start-up benchmark and the process tests time and check the first sight of the window.
    QTimer::singleShot(0, window, [w = window.data()] {
        qCDebug(lcApp).noquote() << "main window shown: maximized" << w->isMaximized() << "backstage open"
                                 << (w->backstageView() && w->backstageView()->isVisible()) << "application"
                                 << QCoreApplication::applicationName() << "organisation"
                                 << QCoreApplication::organizationName() << "processor" << processorMs() << "ms";
    });
    const int result = QApplication::exec();

    releaseStep("YDKMainWindow", [&window] { delete window.data(); });
    releaseStep("YDKUserManager", [] { YDKUserManager::releaseInstance(); });
    releaseStep("YDKProjectManager", [] { YDKProjectManager::release(); });
    releaseStep("YDKServerManager", [] { YDKServerManager::releaseInstance(); });
    releaseStep("YDKMemberWebApi", [] { YDKMemberWebApi::releaseInstance(); });
    releaseStep("YDKPublicUserDataLogUtils", [] { YDKPublicUserDataLogUtils::releaseInstance(); });
    releaseStep("YDKPositionManager", [] { YDKPositionManager::release(); });
    return result;
}
