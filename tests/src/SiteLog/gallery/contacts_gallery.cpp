// Shows the contacts windows as a user sees them, for screenshots under a real X server, with an
// in-process service double on 127.0.0.1: contacts_gallery editor|empty|preview|chooser|pdf
// ("pdf" prints the demo list through the PDF route and exits).
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKContactsDlg.h"
#include "YDKContactsPreviewChoosePrinterDlg.h"
#include "YDKContactsPreviewDlg.h"
#include "YDKDialog.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QJsonObject contact(int id, const char *type, const char *company, const char *name, const char *role, bool isDefault,
    const char *phone, const char *mail)
{
    return {{"cantactId", QStringLiteral("c%1").arg(id)}, {"comType", QString::fromUtf8(type)},
        {"company", QString::fromUtf8(company)}, {"contactName", QString::fromUtf8(name)}, {"isDefault", isDefault},
        {"position", QString::fromUtf8(role)}, {"phone", QString::fromUtf8(phone)}, {"memo", ""}, {"order_index", "0"},
        {"tagName", ""}, {"isChanged", false}, {"Mail", QString::fromUtf8(mail)}, {"QQ", "283746521"},
        {"isDel", false}};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("editor");

    ServiceDouble services;
    if (!services.start())
        return 1;
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), services.document().baseUrl().toLatin1());
    DocumentStore store;
    DocumentStore::Project p;
    p.id = QStringLiteral("p1");
    p.userId = QStringLiteral("u1");
    store.addProject(p);
    if (which != QLatin1String("empty")) {
        const int copies = which == QLatin1String("pdf") ? 6 : 1;
        int id = 0;
        for (int n = 0; n < copies; ++n) {
            store.addContact("p1",
                contact(++id, "施工单位", "河北建工集团有限公司", "张建国", "项目经理", true, "13903120001",
                    "zhangjianguo.pm@hebei-construction-group.com.cn"));
            store.addContact("p1",
                contact(++id, "施工单位", "河北建工集团有限公司", "李明", "项目技术负责人", false, "13903120002",
                    "liming@hbjg.cn"));
            store.addContact("p1",
                contact(++id, "施工单位", "河北建工集团有限公司", "王芳", "试验员", true, "13903120003",
                    "wangfang@hbjg.cn"));
            store.addContact("p1",
                contact(++id, "监理单位", "保定市建设监理有限公司", "赵强", "总监理工程师", true, "13803120004",
                    "zhaoqiang@bdjl.com"));
            store.addContact("p1",
                contact(++id, "建设单位", "保定安居置业有限公司", "孙丽", "(建设)项目负责人", true, "13703120005",
                    "sunli@anju.com"));
            store.addContact("p1",
                contact(++id, "设计单位", "河北省建筑设计研究院", "周伟", "(设计)项目负责人", false, "13603120006",
                    "zhouwei@hbsjy.cn"));
        }
    }
    store.install(services.document());

    QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    YDKProjectDetails details;
    details.constructionCompany = QStringList {"河北建工集团有限公司"};
    project.projectData()->setProjectDetails(details);
    project.projectData()->setContacts(YDKServerManager::instance()->getContactList(QStringLiteral("p1")));

    YDKContactsDlg editor(&project);
    if (which == QLatin1String("pdf")) {
        YDKContactsPreviewDlg preview(editor.contactsModel());
        preview.doPrint();
        return 0;
    }
    YDKDialog frame(false);
    if (which == QLatin1String("editor") || which == QLatin1String("empty")) {
        frame.setFixedSize(900, 460);
        frame.setTitle(QStringLiteral("通讯录"));
        frame.setContentWidget(new YDKContactsDlg(&project));
    } else if (which == QLatin1String("preview")) {
        frame.setFixedSize(595, 872);
        frame.setTitle(QStringLiteral("预览"));
        frame.setContentWidget(new YDKContactsPreviewDlg(editor.contactsModel()));
    } else {
        frame.setFixedSize(300, 200);
        frame.setTitle(QStringLiteral("选择打印机"));
        frame.setContentWidget(new YDKContactsPreviewChoosePrinterDlg);
    }
    frame.move(40, 40);
    frame.show();
    return app.exec();
}
