// Shows one of the project setup dialogs as a user sees it, for screenshots under a real X
// server, with an in-process service double on 127.0.0.1 for the data they load:
// setupgallery name|overview|newtable|measure
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKMeasureSetting.h"
#include "YDKNewTableFrm.h"
#include "YDKPositionManager.h"
#include "YDKProjNameFrm.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectOverview.h"
#include "YDKRegion.h"
#include "YDKUserManager.h"

#include <QApplication>
#include <QTemporaryDir>

// Sets up the service data, the user and the project first, then builds the one chosen dialog and
// runs until its frame closes. All the data is prepared whichever dialog is asked for.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    // Without an argument the name dialog is shown; a word that matches none of the names tested
    // below ends up in the measure branch.
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("name");

    ServiceDouble services;
    if (!services.start())
        return 1;
    // Must follow start(), which makes the address available, and precede the dialogs that load
    // from the service.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), services.document().baseUrl().toLatin1());
    DocumentStore store;
    for (const char *name : {"建筑工程资料", "建筑节能资料", "安全资料"}) {
        DocumentStore::TemplateRoot root;
        root.id = QString::fromUtf8(name);
        root.name = QString::fromUtf8(name);
        // Discipline 0 and this province match info.hy and info.location below, so the templates
        // belong to the same kind of project.
        root.discipline = disciplineName(0);
        root.province = QStringLiteral("河北省");
        store.addTemplateRoot(root);
    }
    // Both calls fill m1, the id that YDKNewTableFrm is given below, and differ in their last
    // argument.
    store.setTemplateRelations(QStringLiteral("m1"),
        {{"r1", "钢筋原材料检验批质量验收记录"}, {"r2", "施工日志C1-1"}, {"r3", "监理通知单B1-1"},
            {"r6", "混凝土结构子分部工程钢筋连接接头及原材料进场检验批质量验收记录（一）"},
            {"r7", "工程竣工预验收及质量评估报告审查意见表B2-15"}},
        false);
    store.setTemplateRelations(
        QStringLiteral("m1"), {{"r4", "隐蔽工程验收记录"}, {"r5", "模板安装检验批质量验收记录"}}, true);
    store.install(services.document());
    YDKUserManager::instance()->setUserId(QStringLiteral("u1"));
    YDKUserManager::instance()->markLoggedIn();

    // The directory is removed when this object is destroyed. It is declared before the project
    // and the widgets, so it outlives them.
    QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    info.proName = QStringLiteral("住宅楼一期1#楼");
    info.hy = 0;
    // The project info stores the province as a code, whereas the details further down keep its
    // name.
    info.location = regionCode(QStringLiteral("河北省"));
    info.city = QStringLiteral("保定市");
    YDKProject project(info);
    YDKProjectDetails details;
    details.isEmpty = false;
    details.proId = info.proId;
    details.projectName = info.proName;
    details.projectAddress = QStringLiteral("河北省");
    details.projectCity = info.city;
    details.constructionArea = QStringLiteral("12000");
    details.constructionCompany = QStringList {"河北建工集团有限公司", "保定第二建筑公司"};
    details.supervisorCompany = QStringList {"华北工程监理有限公司"};
    project.projectData()->setProjectDetails(details);
    // The service needs its own record of the project under the same id, p1, because the positions
    // below refer to it.
    DocumentStore::Project stored;
    stored.id = info.proId;
    stored.userId = info.userId;
    stored.name = info.proName;
    store.addProject(stored);
    for (const char *name : {"1层", "2层", "屋面"}) {
        DocumentStore::Work position;
        position.id = QString::fromUtf8(name);
        position.projectId = info.proId;
        position.workPosition = QString::fromUtf8(name);
        // The text "null" in these fields marks a standalone position, one without a place in the
        // division levels.
        position.division = position.subDivision = position.breakDown = QStringLiteral("null");
        store.addWork(position);
    }

    YDKDialog frame(true);
    frame.move(150, 80);
    // Three measured values as XML, each a name with its data; only the measure dialog shows them,
    // through the controller.
    const QByteArray measured = "<config><measured><value name='a' data='0.5'/><value name='h' data='1.2'/>"
                                "<value name='L' data='3000'/></measured></config>";
    YDKCllWidget controller(&project, QStringLiteral("t1"), nullptr, measured, QStringLiteral("表"));
    if (which == QLatin1String("name")) {
        auto *content = new YDKProjNameFrm(nullptr, &info);
        frame.setContentWidget(content);
        frame.setTitle(QStringLiteral("新建工程"));
        // The template roots added to the store above are what this call can load, so the store
        // has to be installed by now.
        content->loadTemplates();
        content->focusName();
    } else if (which == QLatin1String("overview")) {
        auto *content = new YDKProjectOverview(&project);
        frame.setContentWidget(content);
        frame.setTitle(QStringLiteral("工程概况"));
        // Closing the frame closes the last window, which ends app.exec() and with it the program.
        QObject::connect(content, &YDKProjectOverview::closeWidget, &frame, &QWidget::close);
    } else if (which == QLatin1String("newtable")) {
        // Only this branch fixes the frame's size itself, before the content goes in.
        frame.setFixedSize(580, 550);
        auto *content = new YDKNewTableFrm(&project, QStringLiteral("m1"));
        frame.setContentWidget(content);
        frame.setTitle(QStringLiteral("新建表格"));
        QObject::connect(content, &YDKNewTableFrm::closeWidget, &frame, &QWidget::close);
    } else {
        auto *content = new YDKMeasureSetting(&controller);
        frame.setContentWidget(content);
        frame.setTitle(QStringLiteral("设置随机数"));
        QObject::connect(content, &YDKMeasureSetting::cancel, &frame, &QWidget::close);
    }
    frame.show();
    const int result = app.exec();
    // The registry is released while the service and the store still exist; both are destroyed
    // only when main returns.
    YDKPositionManager::release();
    return result;
}
