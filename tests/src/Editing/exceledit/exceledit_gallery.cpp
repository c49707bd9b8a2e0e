// Shows the editing ribbon for screenshots: exceledit_gallery editing | start | cellmenu |
// sheetmenu | rename | random | drawline | deleteline | marks | symbols | picture | pictureframe | stamps |
// stamppreview | renumber | fonts. A ribbon main window with the program's pages and the start page's groups, two
// tables open in the tab container; the mode picks the page shown and what is open on it. The stamp modes lay five
// stamps into the stamp folder: the selection with one chosen and the mouse over another, or the preview of the chosen
// one.
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "TableGallery.h"
#include "YDKCellInsertImgWidget.h"
#include "YDKCustomComboBox.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKGraphicsView.h"
#include "YDKStampPreviewDlg.h"
#include "YDKStampSelectDlg.h"
#include "YDKWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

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

// Round red seals with their names, as users scan them, in the stamp folder.
void writeStamps()
{
    QDir().mkpath(stampFolder());
    const QStringList names {"公章", "技术负责人", "质检章", "监理章", "施工专用章"};
    for (int i = 0; i < names.size(); ++i) {
        QImage seal(240, 240, QImage::Format_RGB32);
        seal.fill(Qt::white);
        QPainter painter(&seal);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(200, 30, 30), 9));
        painter.drawEllipse(QRect(14, 14, 212, 212));
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(names.at(i).size() > 3 ? 30 : 40);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(seal.rect(), Qt::AlignCenter, names.at(i));
        painter.drawText(QRect(0, 40, 240, 60), Qt::AlignCenter, QStringLiteral("★"));
        painter.end();
        seal.save(stampFolder() + QStringLiteral("/seal%1.jpg").arg(i), "JPG");
    }
}

// The stamp selection: the second stamp chosen, the mouse over the third one. With preview,
// "确定" opens the preview of the chosen stamp over the current table.
void showStamps(YDKExcelEdit *edit, bool preview)
{
    QTimer::singleShot(700, edit, [preview] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = modal ? modal->findChild<YDKStampSelectDlg *>() : nullptr;
        if (!dialog || dialog->tiles().size() < 3)
            return;
        dialog->tiles().at(1)->click();
        if (preview) {
            dialog->confirmed();
            return;
        }
        // The pointer over the third tile; the enter event is sent too, as a pointer warped by
        // the program is not always reported back by the X server.
        QPushButton *hovered = dialog->tiles().at(2);
        const QPoint centre = hovered->rect().center();
        QCursor::setPos(hovered->mapToGlobal(centre));
        hovered->setAttribute(Qt::WA_UnderMouse);
        QEnterEvent enter(centre, hovered->mapTo(hovered->window(), centre), hovered->mapToGlobal(centre));
        QApplication::sendEvent(hovered, &enter);
    });
    edit->showStampDialog();
}

// The renumbering dialog for a table item of a lot folder.
void showRenumber(YDKExcelEdit *edit, QTreeWidget *tree)
{
    auto *root = new QTreeWidgetItem(tree, QStringList {QStringLiteral("施工资料")});
    auto *division = new QTreeWidgetItem(root, QStringList {QStringLiteral("主体结构")});
    auto *lots = new QTreeWidgetItem(division, QStringList {QStringLiteral("钢筋安装检验批")});
    auto *table = new QTreeWidgetItem(lots, QStringList {QStringLiteral("钢筋安装检验批质量验收记录")});
    table->setData(0, IsTableRole, true);
    table->setData(0, TemplateIdRole, QStringLiteral("demo-tpl-01"));
    table->setData(0, TableIdRole, QStringLiteral("demo-tpl-01"));
    table->setData(0, TreeTypeRole, 1);
    tree->setCurrentItem(table);
    edit->showRenumberDialog();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QApplication app(argc, argv);
    gallery::setUpTables();
    const QString mode = gallery::modeArgument(QStringLiteral("exceledit_gallery"),
        {"editing", "start", "cellmenu", "sheetmenu", "rename", "random", "drawline", "deleteline", "marks", "symbols",
            "picture", "pictureframe", "stamps", "stamppreview", "renumber", "fonts"});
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
    if (mode.startsWith(QLatin1String("stamp")))
        writeStamps();
    for (const char *id : {"demo-tpl-05", "demo-tpl-01"})
        scratch.addTable(QLatin1String(id), QLatin1String(id));

    ribbon::RibbonMainWindow window;
    ribbon::RibbonBar *bar = gallery::addProgramPages(window);
    for (const char *caption : {"工程信息", "表格操作", "字体对齐", "表格设置", "打印查找", "工具"})
        bar->page(0)->addGroup(QString::fromUtf8(caption));

    GalleryPage page;
    auto *container = new YDKExcelWidget(&project, &page);
    QTreeWidget tree;
    // In the program the editing ribbon belongs to the project page, whose style sheet names the
    // stamp dialogs' buttons; a hidden page of that kind stands in for it here.
    auto *stylePage = new YDKWidget(&window);
    stylePage->hide();
    const bool styled = mode.startsWith(QLatin1String("stamp")) || mode == QLatin1String("renumber");
    auto *edit
        = new YDKExcelEdit(&project, bar, &tree, container, true, styled ? static_cast<QWidget *>(stylePage) : &window);
    window.setCentralWidget(container);
    container->openTable(project.editPath() + QStringLiteral("demo-tpl-05.ydk"), QStringLiteral("检验批报验申请表"));
    container->openTable(
        project.editPath() + QStringLiteral("demo-tpl-01.ydk"), QStringLiteral("钢筋安装检验批质量验收记录"));
    // The preview centres the stamp on the sheet: the shorter request form shows it at once.
    container->setCurrentIndex(mode == QLatin1String("stamppreview") ? 0 : 1);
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
        else if (mode == QLatin1String("stamps") || mode == QLatin1String("stamppreview"))
            showStamps(edit, mode == QLatin1String("stamppreview"));
        else if (mode == QLatin1String("renumber"))
            showRenumber(edit, &tree);
        else if (mode == QLatin1String("fonts")) {
            // One cell in a long family name and a fractional size, as the font boxes mirror it.
            QAxWidget *ocx = container->getCurrentOcx();
            const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
            const int font = ocx->dynamicCall("FindFontIndex(QString, int)", QStringLiteral("DejaVu Sans"), 1).toInt();
            // The whole block, so a merged cell reads one font and one size.
            for (int col = 1; col <= 8; ++col) {
                for (int row = 1; row <= 8; ++row) {
                    ocx->dynamicCall("SetCellFont(int, int, int, int)", col, row, sheet, font);
                    ocx->dynamicCall("SetCellFontSize(int, int, int, double)", col, row, sheet, 10.5);
                }
            }
            cell->userSelect(2, 4, 2, 4);
            // And the size list open, whose two-digit sizes must not elide.
            const auto boxes = bar->findChildren<YDKCustomComboBox *>();
            for (YDKCustomComboBox *box : boxes) {
                if (box->isVisible() && box->isEditable()) {
                    box->showPopup();
                    break;
                }
            }
        } else
            cell->userSelect(2, 4, 5, 6);
    });
    return app.exec();
}
