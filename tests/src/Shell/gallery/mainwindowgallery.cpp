// Shows the main window for screenshots: "backstage" (as after the login), "pages" (backstage
// closed, the help page current), "about" (the about box over the window), "standards" (a
// standards page in its dock beside the start page) and "feedback" (the feedback dock); the
// desktop's browser is not started.
#include "BrowserControl.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonStyle.h"
#include "ShellOpen.h"
#include "YDKAboutWidget.h"
#include "YDKMainMenuWrapper.h"
#include "YDKMainWindow.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    QApplication::setStyle(new ribbon::RibbonStyle);
    // No updater in a scratch folder.
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    // The registry defaults the build lays beside the program.
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/machine.registry"),
        dir.filePath(QStringLiteral("machine.registry")));
    BrowserControl::registerControl();
    platform::setShellOpenHandler([](const QString &) { return true; });
    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("zhangsan"));
    session->setUserId(QStringLiteral("u-1"));
    YDKMemberInfo member;
    member.nickName = QStringLiteral("张工");
    session->setMemberInfo(member);
    session->markLoggedIn();

    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("backstage");
    YDKMainWindow window;
    // Xvfb has no window manager to maximise the window.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    window.openBackstage();
    if (mode != QLatin1String("backstage")) {
        window.backstageView()->hide();
        window.ribbonBar()->setCurrentPageIndex(5);
    }
    if (mode == QLatin1String("about"))
        QTimer::singleShot(0, [&] { (new YDKAboutWidget(&window))->show(); });
    YDKMainMenuWrapper standards(&window);
    if (mode == QLatin1String("feedback")) {
        session->setTicket(QStringLiteral("ST-20261212-a+b&c"));
        standards.onFeedbackIssues();
    }
    if (mode == QLatin1String("standards")) {
        QString page = QStringLiteral(" 规范说明/河北省/建筑工程/GB50300-2013.html");
        standards.onStandardShow(page);
    }
    return app.exec();
}
