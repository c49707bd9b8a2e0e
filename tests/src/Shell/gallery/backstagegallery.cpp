// Shows the main window's project pages against the service double, for screenshots:
// "projects" (the list, one row's copy area open), "empty" (a user without projects),
// "categories" (the new-project page) and "naming" (its name form after a category click).
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "RibbonBackstageView.h"
#include "RibbonStyle.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMainWindow.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProjWidgetItem.h"
#include "YDKUserSession.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The day is one of March 2026 and the update follows 20 days later, so day 12 gives an update on
// 1 April. The user id must equal the one set on the session in main().
DocumentStore::Project project(const char *id, const char *name, const char *province, const char *discipline, int day)
{
    DocumentStore::Project p;
    p.id = QLatin1String(id);
    p.userId = QStringLiteral("u-1");
    p.name = QString::fromUtf8(name);
    p.province = QString::fromUtf8(province);
    p.discipline = QString::fromUtf8(discipline);
    p.created = QDateTime(QDate(2026, 3, day), QTime(9, 0));
    p.updated = p.created.addDays(20);
    return p;
}

// Finds the page's action by its visible caption and triggers it. A caption that matches nothing
// leaves the page unchanged without a message.
void choosePage(YDKMainWindow &window, const QString &caption)
{
    for (QAction *action : window.backstageView()->findChildren<QAction *>()) {
        if (action->text() == caption)
            action->trigger();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    QApplication::setStyle(new ribbon::RibbonStyle);
    QTemporaryDir dir;
    // The folder is removed when main() returns, so nothing written there outlasts a run.
    platform::setProgramFolderOverride(dir.path());
    // Any word other than "projects" and "empty" leads to the new-project page; "naming" also
    // clicks a category there.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("projects");

    ServiceDouble services;
    if (!services.start())
        return 1;
    // Set before the session and the window exist, so they find the double's address whenever they
    // read the variable.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), services.document().baseUrl().toLatin1());
    DocumentStore store;
    // Only the projects are left out for "empty"; the template roots below are added in every
    // mode.
    if (mode != QLatin1String("empty")) {
        store.addProject(project("p1", "滨江花园 3# 楼", "河北省", "建筑工程", 2));
        store.addProject(project("p2", "城南污水处理厂", "山西省", "市政工程", 5));
        store.addProject(project("p3", "人民公园改造", "江苏省", "园林工程", 9));
        store.addProject(project("p4", "地下人防一期", "北京市", "人防工程", 12));
    }
    DocumentStore::TemplateRoot root;
    root.id = QStringLiteral("r1");
    root.name = QStringLiteral("建筑工程资料（河北）");
    root.discipline = QStringLiteral("建筑工程");
    root.province = QStringLiteral("河北省");
    root.date = QDate(2026, 1, 1);
    store.addTemplateRoot(root);
    // The same variable is filled again: the second root has its own id and name but keeps the
    // discipline, province and date of the first.
    root.id = QStringLiteral("r2");
    root.name = QStringLiteral("建筑节能分部");
    store.addTemplateRoot(root);
    store.install(services.document());

    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("zhangsan"));
    session->setUserId(QStringLiteral("u-1"));
    YDKMemberInfo member;
    member.nickName = QStringLiteral("张工");
    session->setMemberInfo(member);
    session->markLoggedIn();

    YDKMainWindow window;
    // Xvfb has no window manager to maximise the window.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    window.openBackstage();
    // Runs from the event loop, 300 ms after the window was shown. The captured references stay
    // valid because the locals of main() outlive app.exec().
    QTimer::singleShot(300, [&] {
        if (mode == QLatin1String("projects") || mode == QLatin1String("empty")) {
            choosePage(window, QStringLiteral("工程"));
            YDKOpenProjectBackstagePage *page = window.openProjectPage();
            // Row index 1 is used below, so at least two rows are needed.
            if (mode == QLatin1String("projects") && page->tableWidget()->rowCount() > 1) {
                const QModelIndex second = page->tableWidget()->model()->index(1, 0);
                // The row's buttons are brought up first, then the click opens the copy area, and
                // only then is the new name filled in.
                page->setButtonShow(second);
                YDKProjWidgetItem *item = page->rowWidget(1);
                item->copyButton()->click();
                item->textField()->setText(QStringLiteral("城南污水处理厂 二期"));
            }
        } else {
            choosePage(window, QStringLiteral("新建"));
            // at(0) requires at least one category button on the page.
            if (mode == QLatin1String("naming"))
                window.newProjectPage()->categoryButtons().at(0)->click();
        }
    });
    return app.exec();
}
