// Shows the tools group and the windows it and the table page open, for screenshots:
// projwidgettool_gallery tools | start | table | attach | import | export | partner. A ribbon main
// window with the program's pages and a project window with one table open; the mode picks the
// page shown and the window opened over it.
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "RibbonBar.h"
#include "RibbonMainWindow.h"
#include "RibbonStyle.h"
#include "YDKExcelWidget.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKResources.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &id, const QString &name, bool table = false)
{
    auto *item = new QTreeWidgetItem(parent, QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, TemplateIdRole, table ? QStringLiteral("demo-tpl-01") : QString());
    item->setData(0, TableIdRole, table ? id : QString());
    item->setData(0, IsTableRole, table);
    item->setIcon(
        0, QIcon(table ? QStringLiteral(":/res/Icons/table.png") : QStringLiteral(":/res/Icons/filefolder.png")));
    return item;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    ensureYDKResources();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    const QString mode = app.arguments().value(1, QStringLiteral("tools"));
    const QStringList modes {"tools", "start", "table", "attach", "import", "export", "partner"};
    if (!modes.contains(mode)) {
        QTextStream(stderr) << "usage: projwidgettool_gallery " << modes.join(QStringLiteral(" | ")) << "\n";
        return 2;
    }
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("gallery");
    info.proId = QStringLiteral("demo");
    YDKProject project(info);
    QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), project.editPath() + QStringLiteral("t-01.ydk"));

    ribbon::RibbonMainWindow window;
    ribbon::RibbonBar *bar = window.ribbonBar();
    for (const char *title : {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   ", "帮助反馈"})
        bar->addPage(QString::fromUtf8(title));
    auto *page = new YDKProjWidget(&project, bar, true, &window);
    window.setCentralWidget(page);
    QTreeWidget *tree = page->projectTree();
    QTreeWidgetItem *root = node(nullptr, QStringLiteral("root"), QStringLiteral("施工资料"));
    tree->addTopLevelItem(root);
    QTreeWidgetItem *folder = node(root, QStringLiteral("f1"), QStringLiteral("施工记录"));
    QTreeWidgetItem *table = node(folder, QStringLiteral("t-01"), QStringLiteral("钢筋安装检验批(一)"), true);
    for (QTreeWidgetItem *item : {root, folder, table})
        page->treeItems().insert(item->data(0, NodeIdRole).toString(), item);
    tree->expandAll();
    tree->setCurrentItem(folder);

    page->excelWidget()->openTable(
        project.editPath() + QStringLiteral("t-01.ydk"), QStringLiteral("钢筋安装检验批(一)"));
    page->excelWidget()->setCurrentIndex(0);
    page->excelGroup()->setExportEnabled(true);
    publishTopic(QByteArrayLiteral("ExcelWidget/AttEnable"), {true});
    bar->setCurrentPageIndex(mode == QLatin1String("tools") ? 4 : mode == QLatin1String("start") ? 0 : 2);
    window.resize(1280, 760);
    window.show();

    YDKProjWidgetTool *tool = page->toolGroup();
    YDKProjWidgetExcel *excel = page->excelGroup();
    QTimer::singleShot(800, &window, [&] {
        if (mode == QLatin1String("attach")) {
            tool->showAttachmentDialog();
        } else if (mode == QLatin1String("import")) {
            excel->showImportDialog();
        } else if (mode == QLatin1String("partner")) {
            tool->showPromotion();
        } else if (mode == QLatin1String("export")) {
            for (QAction *action : excel->exportMenu()->actions()) {
                if (action->objectName() == QLatin1String("excel"))
                    action->trigger();
            }
        }
    });
    return app.exec();
}
