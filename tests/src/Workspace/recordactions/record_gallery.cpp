// Shows the record actions for screenshots: record_gallery record | chooser. "record" builds the
// original-record table of a small inspection-batch table next to it; "chooser" opens the
// division chooser of a technical disclosure against the in-process service double.
#include "DocumentStore.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TableGallery.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKProjWidget.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

// Each row names its parent through jyp_pid, with 0 for a top row, and flood_type grows with the
// depth. 土方开挖 has id 3 and points to 2 (土方), which points to 1 (地基与基础), so its flood_type is 2.
const QByteArray kDivisionTree = R"({"state":"200","data":[
 {"id":1,"jyp_name":"地基与基础","jyp_pid":0,"flood_type":0},
 {"id":2,"jyp_name":"土方","jyp_pid":1,"flood_type":1},
 {"id":3,"jyp_name":"土方开挖","jyp_pid":2,"flood_type":2},
 {"id":4,"jyp_name":"土方回填","jyp_pid":2,"flood_type":2},
 {"id":5,"jyp_name":"主体结构","jyp_pid":0,"flood_type":0},
 {"id":6,"jyp_name":"混凝土结构","jyp_pid":5,"flood_type":1},
 {"id":7,"jyp_name":"钢筋","jyp_pid":6,"flood_type":2},
 {"id":8,"jyp_name":"模板","jyp_pid":6,"flood_type":2}
]})";

// In these elements y is the column and x is the row: the first actual cell, y='9' x='10', is
// filled by main() as column 9, row 10. Change these coordinates and the setCell() calls in main()
// together.
const char kConfig[]
    = "<config><inspectionlot><unit y='3' x='2' value='m3'/>"
      "<sampling><actual y='9' x='10'/><record y='1' x='10'/><orignal value='4-6-0-主控项目1'/></sampling>"
      "<sampling><actual y='9' x='11'/><record y='1' x='11'/><orignal value='4-6-0-一般项目1'/></sampling>"
      "</inspectionlot></config>";

void setCell(QAxWidget *control, int column, int row, const QString &text)
{
    control->dynamicCall("SetCellString(int, int, int, string)", column, row, 0, text);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gallery::setUpTables();
    const QString mode = gallery::modeArgument(QStringLiteral("record_gallery"), {"record", "chooser"});
    const bool chooser = mode == QLatin1String("chooser");

    ServiceDouble service;
    if (!service.start())
        return 1;
    // The address is read after start() and put in the environment before the page exists, so that
    // the page's requests find the double.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    YDKProjectInfo info;
    info.proName = QStringLiteral("示范工程");
    // The chooser opens only when a standard's name contains GB50300-2013, so this name has to
    // keep that text.
    info.roots.append(
        YDKProjectRoot {QStringLiteral("r"), QStringLiteral("GB50300-2013 建筑工程施工质量验收统一标准"), {}});
    gallery::ScratchProject scratch(info);
    YDKProject &project = *scratch.project;
    DocumentStore store;
    store.setDivisionTree(1, QStringLiteral("全国"), kDivisionTree);
    store.install(service.document());

    YDKProjWidget page(&project, nullptr, true, nullptr);
    page.resize(1280, 860);
    page.show();

    if (chooser) {
        // The dialog runs inside the call, so it is started from the event loop, once the page has
        // had time to paint.
        QTimer::singleShot(300, &page, [&page] { page.disclosureTable(); });
        return app.exec();
    }
    QByteArray document, config;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, config))
        return 1;
    const QString source = project.editPath() + QStringLiteral("src1.ydk");
    // The source gets the demo document with kConfig in place of its own configuration. The
    // unchanged template goes to the record template path, so tableRecord() needs no download.
    if (!writeTableFile(document, QByteArray(kConfig), source)
        || !QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), page.recordTemplatePath()))
        return 1;
    if (page.excelWidget()->openTable(source, QStringLiteral("钢筋安装检验批")) <= 0)
        return 1;
    page.excelWidget()->setCurrentIndex(0);
    QAxWidget *control = page.excelWidget()->getCurrentOcx();
    setCell(control, 3, 2, QStringLiteral("20m3"));
    // Row 10 gives 受力钢筋_品种规格 and one 同上 line for its count of 2; 设计要求 is not added to the text.
    // Row 11 gives 钢筋_间距[±10mm] and two 同上 lines for its count of 3.
    setCell(control, 4, 10, QStringLiteral("受力钢筋"));
    setCell(control, 5, 10, QStringLiteral("品种规格"));
    setCell(control, 7, 10, QStringLiteral("设计要求"));
    setCell(control, 9, 10, QStringLiteral("2"));
    setCell(control, 4, 11, QStringLiteral("钢筋"));
    setCell(control, 5, 11, QStringLiteral("间距"));
    setCell(control, 7, 11, QStringLiteral("±10mm"));
    setCell(control, 9, 11, QStringLiteral("3"));
    QTimer::singleShot(300, &page, [&page] { page.tableRecord(); });
    return app.exec();
}
