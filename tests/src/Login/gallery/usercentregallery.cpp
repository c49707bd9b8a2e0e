// Shows the user centre as a user sees it, for screenshots under a real X server:
// usercentregallery data|nickname|password|personal|switch|waiting — the user-data page at rest,
// with the nickname being edited or the password panel open, the personal-information page, the
// switch page, and the switch page while a login waits for the service.
#include "CZLUserAccountPage.h"
#include "CZLUserPage.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "YDKLoginThread.h"
#include "YDKSubscriberDataPage.h"
#include "YDKUserManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("data");

    YDKUserManager *users = YDKUserManager::instance();
    users->setUserName(QStringLiteral("wangxm"));
    users->setPassword(QStringLiteral("pw"));
    users->markLoggedIn();
    YDKMemberInfo stored;
    stored.nickName = QStringLiteral("小王");
    stored.phone = QStringLiteral("13800000000");
    stored.email = QStringLiteral("wang@example.com");
    stored.detailAddress = QStringLiteral("中山路 1 号");
    stored.duties = QStringLiteral("工程师");
    users->setMemberInfo(stored);

    // The waiting case: a login that never hears back.
    static QSemaphore never;
    YDKLoginThread::setLoginCall([](const QString &, const QString &) {
        never.acquire();
        return YDKLoginReply();
    });

    CZLUserAccountPage centre;
    centre.resize(1400, 900);
    centre.move(0, 0);
    centre.show();
    auto *table = centre.findChild<QTableWidget *>();
    QWidget *data = centre.pages().at(0);
    if (which == QLatin1String("nickname")) {
        data->findChild<QPushButton *>(QStringLiteral("btnModNickName"))->click();
        data->findChild<QLineEdit *>(QStringLiteral("editNickName"))->setText(QStringLiteral("老王"));
    } else if (which == QLatin1String("password")) {
        data->findChild<QPushButton *>(QStringLiteral("btnModPassword"))->click();
        data->findChild<QLineEdit *>(QStringLiteral("editCurPasswd"))->setText(QStringLiteral("secret"));
    } else if (which == QLatin1String("personal")) {
        table->selectRow(1);
        centre.doClicked(table->model()->index(1, 0));
    } else if (which == QLatin1String("switch") || which == QLatin1String("waiting")) {
        table->selectRow(2);
        centre.doClicked(table->model()->index(2, 0));
        QWidget *page = centre.pages().at(2);
        page->findChild<QLineEdit *>(QStringLiteral("editUserName"))->setText(QStringLiteral("lisi"));
        page->findChild<QLineEdit *>(QStringLiteral("editPassword"))->setText(QStringLiteral("pw"));
        users->setMainWindow(&centre);
        if (which == QLatin1String("waiting"))
            page->findChild<QPushButton *>(QStringLiteral("btnChange"))->click();
    }
    const int result = app.exec();
    never.release();
    return result;
}
