// Shows the link-project page against the service double for screenshots: "page" (rows in
// every kind of state, the first with its link panel open) and "clerk" (the clerk-name dialog
// over the page).
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKLinkProjWidgetItem.h"
#include "YDKLinkProjectBackstagePage.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    ServiceDouble services;
    if (!services.start())
        return 1;
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), services.document().baseUrl().toLatin1());

    DocumentStore store;
    // One project for each state to be shown. The state goes unchanged into the binding's
    // operateType, except that -1 creates no binding.
    const struct
    {
        const char *id;
        const char *name;
        const char *discipline;
        const char *province;
        int state; // -1: no binding
    } projects[] = {
        {"p1", "滨江花园二期 3#楼", "建筑工程", "江苏省", -1},
        {"p2", "城南污水处理厂改造", "市政工程", "浙江省", 1},
        {"p3", "中心公园景观提升", "园林工程", "湖北省", 2},
        {"p4", "人防地下室 B 区", "人防工程", "河北省", 4},
        {"p5", "科技园 1#厂房机电安装", "安装工程", "广东省", 3},
    };
    int day = 0;
    for (const auto &p : projects) {
        DocumentStore::Project project;
        project.id = QLatin1String(p.id);
        // Must equal the user id given to the session below, or the projects belong to somebody
        // else.
        project.userId = QStringLiteral("u1");
        // The names hold Chinese text in UTF-8; QLatin1String, good enough for the ids, would turn
        // each byte into a character.
        project.name = QString::fromUtf8(p.name);
        project.discipline = QString::fromUtf8(p.discipline);
        project.province = QString::fromUtf8(p.province);
        project.created = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        // Each project is a day older than the one before, from 20 November for p1 to 16 November
        // for p5, so sorting by latest update keeps the order of the table.
        project.updated = QDateTime(QDate(2026, 11, 20 - day++), QTime(9, 0));
        store.addProject(project);
        if (p.state >= 0) {
            DocumentStore::Binding binding;
            binding.companyId = QStringLiteral("c1");
            binding.operateType = p.state;
            store.setBinding(project.id, binding);
        }
    }
    store.install(services.document());

    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("zhangsan"));
    session->setUserId(QStringLiteral("u1"));
    session->markLoggedIn();

    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("page");
    YDKLinkProjectBackstagePage page;
    page.setStyleSheet(QStringLiteral("YDKLinkProjectBackstagePage{background: white;}"));
    // A plain QWidget subclass doesn't paint a style sheet's background without this attribute.
    page.setAttribute(Qt::WA_StyledBackground);
    page.resize(1036, 760);
    page.show();
    YDKLinkProjWidgetItem *first = page.rowItem(0);
    // Clicking the apply button opens the row's link panel, which holds the account input filled
    // next.
    first->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
    first->findChild<QLineEdit *>(QStringLiteral("accountEdit"))->setText(QStringLiteral("qiye@example.com"));
    if (mode == QLatin1String("clerk")) {
        // inputClerkName() doesn't return until its dialog is answered, so it is started from the
        // event loop rather than before app.exec(). With the row as context, the call is dropped
        // if the row is destroyed first. The name entered isn't used.
        QTimer::singleShot(0, first, [first] {
            QString name;
            first->inputClerkName(&name);
        });
    }
    return app.exec();
}
