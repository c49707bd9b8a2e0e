// Shows the personal-information page as a user sees it, for screenshots under a real X server:
// personalinfogallery view|edit — a partly filled profile, in view mode or in edit mode with the
// record read from an in-process member double.
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKPersonalInfoPage.h"
#include "YDKUserManager.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    const bool edit = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("edit");

    // The one source of the profile: the double's reply is built from it, and so are the fields
    // stored in the user manager further down, so both agree on what they share.
    QJsonObject member {{"id", "U42"}, {"nickName", "小王"}, {"phone", "13800000000"}, {"email", "wang@example.com"},
        {"areaName", "江苏省-南京市-鼓楼区"}, {"detailAddress", "中山路 1 号"}, {"name", "王小明"}, {"qq", "10001"},
        {"title", ""}, {"duties", "工程师"}, {"gender", 0}, {"age", 32}, {"workingYears", 8}, {"station", "资料员"}};
    // The double must be running and its key written into the scratch folder before the page asks
    // for anything; if either fails, the program ends with exit code 1 and no window.
    ServiceDouble services;
    if (!services.start() || !services.writePublicKey(folder.path()))
        return 1;
    // The address is known only once the double has started, and it has to be in the environment
    // before loadData and editPersonalInfo run.
    qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), services.member().baseUrl().toLatin1());
    services.member().setReply(QStringLiteral("/api/MemberInformation"),
        QJsonDocument(QJsonObject {{"statusCode", "200"}, {"member", member}}).toJson(QJsonDocument::Compact));

    YDKUserManager *users = YDKUserManager::instance();
    users->setUserName(QStringLiteral("wangxm"));
    users->setTicket(QStringLiteral("TK"));
    // Copies only part of the record. The qq, gender, age, workingYears and station values are
    // left out, so they exist only in the double's reply.
    YDKMemberInfo stored;
    stored.nickName = member.value("nickName").toString();
    stored.phone = member.value("phone").toString();
    stored.email = member.value("email").toString();
    stored.areaName = member.value("areaName").toString();
    stored.detailAddress = member.value("detailAddress").toString();
    stored.name = member.value("name").toString();
    stored.duties = member.value("duties").toString();
    users->setMemberInfo(stored);

    YDKPersonalInfoPage page;
    page.resize(1200, 942);
    page.loadData();
    page.move(0, 0);
    page.show();
    // Edit mode is entered last, on a page that is already loaded and shown.
    if (edit)
        page.editPersonalInfo();
    return app.exec();
}
