// Shows the login window as a user sees it, for screenshots under a real X server:
// logingallery normal|busy — normal shows a failure text under the banner, busy the waiting look.
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "YDKLoginFrm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    // A scratch program folder: the gallery neither reads nor writes real settings.
    QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("normal");

    YDKLoginFrm frm;
    frm.edtUser->setText(QStringLiteral("zhangsan@example.com"));
    frm.edtPass->setText(QStringLiteral("password"));
    if (which == QLatin1String("busy"))
        frm.loging(true);
    else
        frm.loginFail(QStringLiteral("用户名或密码错误"));
    frm.move(40, 40);
    frm.show();
    return app.exec();
}
