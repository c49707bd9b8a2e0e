// Shows the main window for screenshots: "backstage" (as after the login), "pages" (backstage
// closed, the help page current) and "about" (the about box over the window).
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonStyle.h"
#include "YDKAboutWidget.h"
#include "YDKMainWindow.h"
#include "YDKUserSession.h"

#include <QApplication>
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
    return app.exec();
}
