// The program: one instance, the login window first, then the ribbon main window; after its
// event loop the process-wide services are released in a fixed order.
#include "QMyAesWarmUp.h"
#include "RVNApplication.h"
#include "RVNBaseUtils.h"
#include "RVNSingleInstance.h"
#include "YDKAppLog.h"
#include "YDKFontConfigWarmUp.h"
#include "YDKLoginFrm.h"
#include "YDKMainWindow.h"
#include "YDKProcessSeams.h"
#include "YDKStartup.h"
#include "YDKUserManager.h"

#include <QPointer>
#include <QTimer>
#include <QtCrypto>

namespace {

const QString kInstanceKey = QStringLiteral("49ABD688-71EE-4CB4-A558-9F7E8EC703EE");

} // namespace

int main(int argc, char *argv[])
{
    YDKStartup::prepareToolkit();
    YDKFontConfigWarmUp fontConfig;
    // The crypto library stays initialised until the last service client is gone.
    QCA::Initializer cryptoInit;
    RVNApplication app(argc, argv);
    fontConfig.wait();
    YDKStartup::settleToolkit();
    RVNUniqueAppInstance instance(kInstanceKey);
    YDKStartup startup;
    startup.setUpProcess();
    // The start-up benchmark splits the time to the login window and to the main window at
    // these lines.
    qCDebug(lcApp) << "main entered, processor" << YDKStartup::processorMs() << "ms";

    if (instance.isRunning()) {
        startup.installTranslators();
        showPromptMessage(QStringLiteral("资料程序已经运行"));
        return 0;
    }
    // A run killed while saving leaves a table's plain document behind; only this instance
    // may take it away.
    startup.removeLeftovers();

    {
        // The login window opens the saved password while it is built.
        QMyAesWarmUp cipherWarmUp;
        YDKLoginFrm login;
        seams::applyAutoLoginDelay(login);
        qCDebug(lcApp) << "showing the login window";
        QTimer::singleShot(
            0, &login, [] { qCDebug(lcApp) << "login window shown, processor" << YDKStartup::processorMs() << "ms"; });
        login.exec();
    }
    // Closed without a login: nothing was built, so nothing is released or saved.
    if (YDKUserManager::instance()->getLoginResult() != YDKStartup::kLoginAccepted)
        return 0;
    qCDebug(lcApp) << "login accepted, processor" << YDKStartup::processorMs() << "ms";

    startup.prepareMainWindow();
    QPointer<YDKMainWindow> window = startup.showMainWindow();
    const int result = QApplication::exec();
    startup.release(window.data());
    return result;
}
