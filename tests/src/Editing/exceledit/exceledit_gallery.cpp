// Shows the editing ribbon for screenshots: exceledit_gallery editing | start | cellmenu |
// sheetmenu | rename | random. A ribbon main window with the program's pages and the start page's groups,
// two tables open in the tab container; the mode picks the page shown and what is open on it.
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKProject.h"
#include "YDKResources.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

namespace {

class GalleryPage : public QWidget, public YDKExcelWidgetOwner
{
public:
    QString templateNameOfTable(const QString &tableId) const override { return tableId; }
    QString nodeNameById(const QString &id) const override { return id; }
    void recordButtonEnable(const QVariantList &) override { }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    ensureYDKResources();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    const QString mode = app.arguments().value(1, QStringLiteral("editing"));
    const QStringList modes {"editing", "start", "cellmenu", "sheetmenu", "rename", "random"};
    if (!modes.contains(mode)) {
        QTextStream(stderr) << "usage: exceledit_gallery " << modes.join(QStringLiteral(" | ")) << "\n";
        return 2;
    }
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("gallery");
    info.proId = QStringLiteral("demo");
    YDKProject project(info);
    for (const char *id : {"demo-tpl-05", "demo-tpl-01"})
        QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/") + id + QStringLiteral(".ydk"),
            project.editPath() + id + QStringLiteral(".ydk"));

    ribbon::RibbonMainWindow window;
    ribbon::RibbonBar *bar = window.ribbonBar();
    for (const char *title : {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   ", "帮助反馈"})
        bar->addPage(QString::fromUtf8(title));
    for (const char *caption : {"工程信息", "表格操作", "字体对齐", "表格设置", "打印查找", "工具"})
        bar->page(0)->addGroup(QString::fromUtf8(caption));

    GalleryPage page;
    auto *container = new YDKExcelWidget(&project, &page);
    QTreeWidget tree;
    auto *edit = new YDKExcelEdit(&project, bar, &tree, container, true, &window);
    window.setCentralWidget(container);
    container->openTable(project.editPath() + QStringLiteral("demo-tpl-05.ydk"), QStringLiteral("检验批报验申请表"));
    container->openTable(
        project.editPath() + QStringLiteral("demo-tpl-01.ydk"), QStringLiteral("钢筋安装检验批质量验收记录"));
    container->setCurrentIndex(1);
    bar->setCurrentPageIndex(mode == QLatin1String("start") ? 0 : 3);
    window.resize(1280, 760);
    window.show();

    auto *cell = static_cast<CellControl *>(container->getCurrentOcx()->controlObject());
    QTimer::singleShot(800, &window, [&, cell] {
        QCursor::setPos(window.mapToGlobal(QPoint(420, 380)));
        if (mode == QLatin1String("cellmenu"))
            cell->userRightClick(3, 6, 1);
        else if (mode == QLatin1String("sheetmenu"))
            cell->userRightClick(0, 0, 5);
        else if (mode == QLatin1String("rename"))
            edit->renameSheet();
        else if (mode == QLatin1String("random"))
            edit->showRandomNumberDialog();
        else
            cell->userSelect(2, 4, 5, 6);
    });
    return app.exec();
}
