// Shows the table page and the project-information group for screenshots:
// projwidgetexcel_gallery table | start | info | delete. A ribbon main window with the program's
// pages and a project window, a small project tree beside its tab container with one table open;
// the mode picks the page shown and what is open on it (the export menu, the deletion question).
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "YDKExcelWidget.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKResources.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *node(
    QTreeWidgetItem *parent, const QString &id, const QString &name, const QString &tag = QString(), bool table = false)
{
    auto *item = new QTreeWidgetItem(parent, QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, SearchTagRole, tag);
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
    const QString mode = app.arguments().value(1, QStringLiteral("table"));
    const QStringList modes {"table", "start", "info", "delete"};
    if (!modes.contains(mode)) {
        QTextStream(stderr) << "usage: projwidgetexcel_gallery " << modes.join(QStringLiteral(" | ")) << "\n";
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

    // The project window adds the start page's groups and makes the ribbon objects itself.
    auto *page = new YDKProjWidget(&project, bar, true, &window);
    QTreeWidget *tree = page->projectTree();
    YDKExcelWidget *container = page->excelWidget();
    window.setCentralWidget(page);

    QTreeWidgetItem *root = node(nullptr, QStringLiteral("root"), QStringLiteral("施工资料"));
    tree->addTopLevelItem(root);
    QTreeWidgetItem *lots
        = node(root, QStringLiteral("gb"), QStringLiteral("检验批质量验收记录"), QStringLiteral("JYP_GB"));
    QTreeWidgetItem *division = node(lots, QStringLiteral("d1"), QStringLiteral("主体结构"));
    QTreeWidgetItem *subItem = node(division, QStringLiteral("s1"), QStringLiteral("钢筋"));
    QTreeWidgetItem *table
        = node(subItem, QStringLiteral("t-01"), QStringLiteral("钢筋安装检验批(一)"), QString(), true);
    for (QTreeWidgetItem *item : {root, lots, division, subItem, table})
        page->treeItems().insert(item->data(0, NodeIdRole).toString(), item);
    tree->expandAll();

    YDKProjWidgetExcel *excel = page->excelGroup();
    container->openTable(project.editPath() + QStringLiteral("t-01.ydk"), QStringLiteral("钢筋安装检验批(一)"));
    container->setCurrentIndex(0);
    excel->setPrintActionsEnabled(true);
    excel->setExportEnabled(true);
    tree->setCurrentItem(table);
    bar->setCurrentPageIndex(mode == QLatin1String("table") ? 2 : mode == QLatin1String("info") ? 1 : 0);
    window.resize(1280, 760);
    window.show();

    QTimer::singleShot(800, &window, [&] {
        if (mode == QLatin1String("table")) {
            for (auto *button : window.findChildren<QToolButton *>()) {
                if (button->defaultAction() == excel->exportAction())
                    button->showMenu();
            }
        } else if (mode == QLatin1String("delete")) {
            excel->deleteTable();
        }
    });
    return app.exec();
}
