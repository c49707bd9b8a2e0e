// Shows the works page or the work editor with sample data from an in-process service double,
// for screenshots under a real X server:
//   projworks_gallery list      the works list with three works
//   projworks_gallery empty     the works list of a project without works
//   projworks_gallery editor    the editor of a work, its sub-item chosen
#include "../WorkFixture.h"

#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKProjWorkEdit.h"
#include "YDKProjWorkWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QJsonArray>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the list is shown. A word other than list or editor gives the page
    // without works, since just list fills the rows and just editor opens the editor.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("list");
    QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
    ServiceDouble service;
    if (!service.start())
        return 1;
    // The address is known once start() has succeeded, and it has to be in the environment before
    // a page or editor asks the service.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    DocumentStore store;
    store.install(service.document());
    // jyp_pid holds the parent's id, 0 for a top node: 土方 (2) hangs under 地基与基础 (1). The third
    // entry packs three sub-items into one name, parted by 。
    store.setDivisionTree(1, QStringLiteral("全国"),
        R"({"state":"200","data":[{"id":1,"jyp_name":"地基与基础","jyp_pid":0,"flood_type":0},
        {"id":2,"jyp_name":"土方","jyp_pid":1,"flood_type":1},{"id":3,"jyp_name":"土方开挖。土方回填。钢筋","jyp_pid":2,"flood_type":2},
        {"id":4,"jyp_name":"主体结构","jyp_pid":0,"flood_type":0},{"id":5,"jyp_name":"混凝土结构","jyp_pid":4,"flood_type":1}]})");
    QJsonArray works;
    if (mode == QLatin1String("list")) {
        // %23 is the percent-encoded #, so "1%23楼" reads 1#楼.
        const char *rows[][4] = {{"1", "地基与基础", "1%23楼 基础", "2024-03-05 08:00:00"},
            {"2", "主体结构", "2%23楼 三层", "2024-04-11 09:30:00"},
            {"3", "自定义", "地下车库", "2024-02-20 14:00:00"}};
        for (const auto &row : rows) {
            works.append(QJsonObject {{"id", row[0]}, {"pro_id", "p1"}, {"Division", row[1]}, {"SubDivision", "土方"},
                {"BreakDown", "土方开挖"}, {"WorkPosition", row[2]}, {"table_id", "null"}, {"RelationTables", ""},
                {"create_date", row[3]}, {"end_date", row[3]}});
        }
    }
    service.document().setReply(QStringLiteral("/api/v2/interface/proj/getProWorkList"),
        QJsonObject {{"state", "200"}, {"sum", QString::number(works.size())}, {"data", works}},
        DocumentServiceDouble::Encoding::Aes128);
    auto project = makeWorkProject({QStringLiteral("GB50300-2013 建筑工程施工质量验收统一标准"),
        QStringLiteral("建筑工程资料管理规程DB13(J)T 145-2015")});

    // Declared after the service, the store and the project, so the window is destroyed before
    // them.
    std::unique_ptr<QWidget> shown;
    if (mode == QLatin1String("editor")) {
        auto *editor = new YDKProjWorkEdit(project->project.get());
        // value(0) gives null when nothing matches; the editor is then shown without a selection.
        QStandardItem *division = editor->divisionModel()->findItems(QStringLiteral("地基与基础")).value(0);
        if (division && division->rowCount() > 0)
            editor->doItemClicked(division->child(0)->index());
        // The click goes to the fourth button, at index 3, hence the check for more than three.
        if (editor->subItemGroup() && editor->subItemGroup()->buttons().size() > 3)
            editor->subItemGroup()->buttons().at(3)->click();
        shown.reset(editor);
    } else {
        shown.reset(new YDKProjWorkWidget(project->project.get()));
        shown->resize(1280, 720);
    }
    shown->show();
    return app.exec();
}
