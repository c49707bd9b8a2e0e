// Shows the table page and the project-information group for screenshots:
// projwidgetexcel_gallery table | start | info | delete. A ribbon main window with the program's
// pages and a project window, a small project tree beside its tab container with one table open;
// the mode picks the page shown and what is open on it (the export menu, the deletion question).
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "TableGallery.h"
#include "YDKExcelWidget.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using gallery::treeNode;

int main(int argc, char **argv)
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QApplication app(argc, argv);
    gallery::setUpTables();
    const QString mode
        = gallery::modeArgument(QStringLiteral("projwidgetexcel_gallery"), {"table", "start", "info", "delete"});
    gallery::ScratchProject scratch;
    YDKProject &project = *scratch.project;
    scratch.addTable(QStringLiteral("demo-tpl-01"), QStringLiteral("t-01"));

    ribbon::RibbonMainWindow window;
    ribbon::RibbonBar *bar = gallery::addProgramPages(window);

    // The project window adds the start page's groups and makes the ribbon objects itself.
    auto *page = new YDKProjWidget(&project, bar, true, &window);
    QTreeWidget *tree = page->projectTree();
    YDKExcelWidget *container = page->excelWidget();
    window.setCentralWidget(page);

    QTreeWidgetItem *root = treeNode(nullptr, QStringLiteral("root"), QStringLiteral("施工资料"));
    tree->addTopLevelItem(root);
    QTreeWidgetItem *lots
        = treeNode(root, QStringLiteral("gb"), QStringLiteral("检验批质量验收记录"), false, QStringLiteral("JYP_GB"));
    QTreeWidgetItem *division = treeNode(lots, QStringLiteral("d1"), QStringLiteral("主体结构"));
    QTreeWidgetItem *subItem = treeNode(division, QStringLiteral("s1"), QStringLiteral("钢筋"));
    QTreeWidgetItem *table = treeNode(subItem, QStringLiteral("t-01"), QStringLiteral("钢筋安装检验批(一)"), true);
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
