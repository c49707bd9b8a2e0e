// Shows the editing ribbon for screenshots: exceledit_gallery editing | start | cellmenu |
// sheetmenu | rename | random | drawline | deleteline | marks | symbols | picture | pictureframe. A ribbon main window
// with the program's pages and the start page's groups, two tables open in the tab container; the mode picks the page
// shown and what is open on it.
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "TableGallery.h"
#include "YDKCellInsertImgWidget.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKGraphicsView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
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

QPushButton *buttonOf(ribbon::RibbonBar *bar, const QString &text)
{
    for (QPushButton *b : bar->page(3)->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The "画 线" menu with its style submenu open beside it.
void showDrawLineMenu(ribbon::RibbonBar *bar)
{
    QPushButton *button = buttonOf(bar, QStringLiteral("画 线"));
    QTimer::singleShot(400, button, [button] {
        QMenu *menu = button->menu();
        for (QAction *a : menu->actions()) {
            if (!a->menu())
                continue;
            menu->setActiveAction(a);
            a->menu()->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
            a->menu()->findChildren<QPushButton *>().value(3)->setChecked(true);
        }
    });
    button->showMenu();
}

// Deletion-line mode over a cell, two lines drawn.
void startDeletionLines(YDKExcelEdit *edit, YDKExcelWidget *container, CellControl *cell)
{
    cell->userSelect(4, 4, 4, 4);
    edit->onFrameDrawLine();
    YDKGraphicsView *view = container->drawView();
    if (!view)
        return;
    const auto drag = [view](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    };
    drag(QPoint(2, view->height() / 2), QPoint(view->width() - 3, view->height() / 2));
    drag(QPoint(2, 2), QPoint(view->width() - 3, view->height() - 3));
}

// The insert-picture panel; with the frame, its file dialog open over it.
void showPicturePanel(YDKExcelEdit *edit, bool frame)
{
    if (frame) {
        QTimer::singleShot(500, edit, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (auto *panel = modal->findChild<YDKCellInsertImgWidget *>())
                    panel->doPreviewFile();
            }
        });
    }
    edit->showInsertImageWidget();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QApplication app(argc, argv);
    gallery::setUpTables();
    const QString mode = gallery::modeArgument(QStringLiteral("exceledit_gallery"),
        {"editing", "start", "cellmenu", "sheetmenu", "rename", "random", "drawline", "deleteline", "marks", "symbols",
            "picture", "pictureframe"});
    gallery::ScratchProject scratch;
    YDKProject &project = *scratch.project;
    // The program-folder files beside this program: pictures, the picker's characters, the font.
    const QDir built(QCoreApplication::applicationDirPath());
    const QDir folder(scratch.dir.path());
    folder.mkpath(QStringLiteral("Icons"));
    for (const QString &name : built.entryList({"*.ini", "YDK.tte", "YDK.euf"}, QDir::Files))
        QFile::copy(built.filePath(name), folder.filePath(name));
    for (const QString &name : QDir(built.filePath(QStringLiteral("Icons"))).entryList(QDir::Files))
        QFile::copy(built.filePath(QStringLiteral("Icons/") + name), folder.filePath(QStringLiteral("Icons/") + name));
    qputenv("YDK_REGISTRY_FILE", folder.filePath(QStringLiteral("registry")).toUtf8());
    for (const char *id : {"demo-tpl-05", "demo-tpl-01"})
        scratch.addTable(QLatin1String(id), QLatin1String(id));

    ribbon::RibbonMainWindow window;
    ribbon::RibbonBar *bar = gallery::addProgramPages(window);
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
        else if (mode == QLatin1String("drawline"))
            showDrawLineMenu(bar);
        else if (mode == QLatin1String("marks"))
            buttonOf(bar, QStringLiteral("标记"))->showMenu();
        else if (mode == QLatin1String("deleteline"))
            startDeletionLines(edit, container, cell);
        else if (mode == QLatin1String("symbols"))
            edit->insertEudcSymbol();
        else if (mode == QLatin1String("picture") || mode == QLatin1String("pictureframe"))
            showPicturePanel(edit, mode == QLatin1String("pictureframe"));
        else
            cell->userSelect(2, 4, 5, 6);
    });
    return app.exec();
}
