// Shows the tools group and the windows it and the table page open, for screenshots:
// projwidgettool_gallery tools | start | table | attach | import | export | partner. A ribbon main
// window with the program's pages and a project window with one table open; the mode picks the
// page shown and the window opened over it.
#include "LumoObserver.h"
#include "RibbonBar.h"
#include "RibbonMainWindow.h"
#include "RibbonStyle.h"
#include "TableGallery.h"
#include "YDKExcelWidget.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetTool.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

using gallery::treeNode;

// Puts the program's real project page into a ribbon window over a scratch project, with tree
// nodes made by hand. The page shown is chosen before the window appears; a single timer then
// opens the window that belongs to the mode. The modes tools, start and table match no branch in
// the timer, so they show just the page. The process stays in the event loop afterwards, leaving
// the picture on screen.
int main(int argc, char **argv)
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QApplication app(argc, argv);
    gallery::setUpTables();
    const QString mode = gallery::modeArgument(
        QStringLiteral("projwidgettool_gallery"), {"tools", "start", "table", "attach", "import", "export", "partner"});
    gallery::ScratchProject scratch;
    YDKProject &project = *scratch.project;
    scratch.addTable(QStringLiteral("demo-tpl-01"), QStringLiteral("t-01"));

    ribbon::RibbonMainWindow window;
    ribbon::RibbonBar *bar = gallery::addProgramPages(window);
    auto *page = new YDKProjWidget(&project, bar, true, &window);
    window.setCentralWidget(page);
    QTreeWidget *tree = page->projectTree();
    QTreeWidgetItem *root = treeNode(nullptr, QStringLiteral("root"), QStringLiteral("施工资料"));
    tree->addTopLevelItem(root);
    QTreeWidgetItem *folder = treeNode(root, QStringLiteral("f1"), QStringLiteral("施工记录"));
    QTreeWidgetItem *table = treeNode(folder, QStringLiteral("t-01"), QStringLiteral("钢筋安装检验批(一)"), true);
    // The tree and the page's node map are filled separately, so an item made here has to go into
    // both, under its node id.
    for (QTreeWidgetItem *item : {root, folder, table})
        page->treeItems().insert(item->data(0, NodeIdRole).toString(), item);
    tree->expandAll();
    tree->setCurrentItem(folder);

    page->excelWidget()->openTable(
        project.editPath() + QStringLiteral("t-01.ydk"), QStringLiteral("钢筋安装检验批(一)"));
    page->excelWidget()->setCurrentIndex(0);
    // QAction::trigger() does nothing on a disabled action, so export is switched on for the
    // export mode below.
    page->excelGroup()->setExportEnabled(true);
    publishTopic(QByteArrayLiteral("ExcelWidget/AttEnable"), {true});
    // Tools is page 4 and start is page 0; the other modes, table among them, fall through to page
    // 2.
    bar->setCurrentPageIndex(mode == QLatin1String("tools") ? 4 : mode == QLatin1String("start") ? 0 : 2);
    window.resize(1280, 760);
    window.show();

    YDKProjWidgetTool *tool = page->toolGroup();
    YDKProjWidgetExcel *excel = page->excelGroup();
    // The locals captured by reference outlive the callback, as main stays in exec() until the
    // end. Naming the window as context drops the call if the window goes first.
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
