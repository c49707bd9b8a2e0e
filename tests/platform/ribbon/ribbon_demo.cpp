// Shows a ribbon main window for screenshots: "editing" (grouped groups with a font box, a size
// box and drop-down push buttons), "large" (large buttons, an instant-popup menu open),
// "minimized", "backstage" (open on its second page) and "disabled" (every page disabled).
#include "FontSubstitutions.h"
#include "RibbonBackstagePage.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

using namespace ribbon;

namespace {

// A simple drawn icon: a rounded square of one colour with a letter.
QIcon drawnIcon(const QColor &color, const QString &letter)
{
    QIcon icon;
    // Draws both sizes separately, so that small and large buttons each get a sharp picture
    // instead of a scaled one.
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap has undefined contents, so the corners outside the rounded square must be
        // cleared first.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color);
        p.setPen(color.darker(130));
        // The half-pixel inset puts the one pixel wide outline on whole pixels: at size 16 the
        // rectangle runs from 1.5 to 14.5.
        p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
        QFont font = p.font();
        // Multiplies before dividing, since 5 / 8 alone is 0 in integers. The letter is 10 px high
        // at size 16 and 20 px at size 32.
        font.setPixelSize(size * 5 / 8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Adds four groups that between them cover plain, checkable, disabled and drop-down buttons as
// well as embedded widgets. The one markMenu is shared by four buttons, so it has to outlive the
// page's use of it.
void fillEditingPage(RibbonPage *page, QMenu *markMenu)
{
    const QColor blue(52, 120, 200), green(60, 160, 90), orange(230, 140, 40), red(200, 70, 60);
    RibbonGroup *clip = page->addGroup(QStringLiteral("剪贴板"));
    clip->addAction(drawnIcon(blue, QStringLiteral("粘")), QStringLiteral("粘贴"), Qt::ToolButtonTextUnderIcon);
    clip->addAction(drawnIcon(blue, QStringLiteral("剪")), QStringLiteral("剪切"), Qt::ToolButtonTextBesideIcon);
    clip->addAction(drawnIcon(blue, QStringLiteral("复")), QStringLiteral("复制"), Qt::ToolButtonTextBesideIcon);
    clip->addAction(drawnIcon(blue, QStringLiteral("刷")), QStringLiteral("格式刷"), Qt::ToolButtonTextBesideIcon);

    RibbonGroup *font = page->addGroup(QStringLiteral("字体"));
    font->setControlsGrouping(true);
    auto *fontBox = new QFontComboBox;
    fontBox->setCurrentFont(QFont(QStringLiteral("宋体")));
    fontBox->setFixedWidth(130);
    font->addWidget(fontBox);
    auto *sizeBox = new QSpinBox;
    sizeBox->setRange(6, 72);
    sizeBox->setValue(12);
    font->addWidget(sizeBox);
    // In a group with controls grouping the separator breaks the row: the font and size boxes
    // stand above, the icon buttons below.
    font->addSeparator();
    QAction *bold
        = font->addAction(drawnIcon(Qt::darkGray, QStringLiteral("B")), QStringLiteral("加粗"), Qt::ToolButtonIconOnly);
    bold->setCheckable(true);
    bold->setChecked(true);
    font->addAction(drawnIcon(Qt::darkGray, QStringLiteral("I")), QStringLiteral("倾斜"), Qt::ToolButtonIconOnly)
        ->setCheckable(true);
    font->addAction(drawnIcon(Qt::darkGray, QStringLiteral("U")), QStringLiteral("下划线"), Qt::ToolButtonIconOnly);
    font->addAction(drawnIcon(red, QStringLiteral("A")), QStringLiteral("字体颜色"), Qt::ToolButtonIconOnly, markMenu);

    RibbonGroup *align = page->addGroup(QStringLiteral("对齐方式"));
    align->setControlsGrouping(true);
    align->setControlsCentering(true);
    for (const QString &t : {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")})
        align->addAction(drawnIcon(green, t), t, Qt::ToolButtonIconOnly);
    align->addSeparator();
    auto *merge = new QPushButton(QStringLiteral("合并居中"));
    // QPushButton does not take ownership of its menu, which is why the same menu can serve the
    // action buttons as well.
    merge->setMenu(markMenu);
    merge->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; }"));
    align->addWidget(merge);
    QAction *wrap = align->addAction(
        drawnIcon(green, QStringLiteral("折")), QStringLiteral("自动换行"), Qt::ToolButtonTextBesideIcon);
    // Left disabled so that the greyed look of a small button is on view; the lock below does the
    // same for a large one.
    wrap->setEnabled(false);

    RibbonGroup *mark = page->addGroup(QStringLiteral("标记"));
    mark->addAction(
        drawnIcon(orange, QStringLiteral("标")), QStringLiteral("标记"), Qt::ToolButtonTextUnderIcon, markMenu);
    // With InstantPopup a click anywhere on the button opens the menu and does not trigger the
    // action.
    mark->addAction(drawnIcon(orange, QStringLiteral("线")), QStringLiteral("画线"), Qt::ToolButtonTextUnderIcon,
        markMenu, QToolButton::InstantPopup);
    QAction *lock = mark->addAction(
        drawnIcon(Qt::gray, QStringLiteral("锁")), QStringLiteral("锁定"), Qt::ToolButtonTextUnderIcon);
    lock->setEnabled(false);
}

// Hands the export action back through exportAction, which is written without a check and so must
// not be null. A second call with the same pointer replaces the first result.
void fillLargePage(RibbonPage *page, QMenu *exportMenu, QAction **exportAction)
{
    const QColor teal(30, 140, 150), purple(120, 80, 170);
    RibbonGroup *table = page->addGroup(QStringLiteral("表格"));
    table->addAction(drawnIcon(teal, QStringLiteral("新")), QStringLiteral("新建表格"), Qt::ToolButtonTextUnderIcon);
    table->addAction(drawnIcon(teal, QStringLiteral("存")), QStringLiteral("保存"), Qt::ToolButtonTextUnderIcon);
    *exportAction = table->addAction(drawnIcon(purple, QStringLiteral("导")), QStringLiteral("导出"),
        Qt::ToolButtonTextUnderIcon, exportMenu, QToolButton::InstantPopup);
    table->addSeparator();
    table->addAction(drawnIcon(purple, QStringLiteral("印")), QStringLiteral("打印预览"), Qt::ToolButtonTextUnderIcon);
    QAction *summary = table->addAction(
        drawnIcon(purple, QStringLiteral("汇")), QStringLiteral("汇总"), Qt::ToolButtonTextUnderIcon);
    // Starts from the application's default font and changes only the weight.
    summary->setFont([] {
        QFont f;
        f.setBold(true);
        return f;
    }());
    RibbonGroup *tools = page->addGroup(QStringLiteral("工具"));
    // Asks the installed style for its icons, so main() has to set the style before it fills the
    // pages.
    QStyle *style = QApplication::style();
    tools->addAction(style->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("查找替换"),
        Qt::ToolButtonTextUnderIcon);
    tools->addAction(
        style->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("计算器"), Qt::ToolButtonTextUnderIcon);
    tools->addAction(style->standardIcon(QStyle::SP_DirIcon), QStringLiteral("附件"), Qt::ToolButtonTextUnderIcon);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    // The application takes ownership in setStyle(); the pointer is kept only to set the colour
    // and theme afterwards.
    auto *style = new RibbonStyle;
    QApplication::setStyle(style);
    style->setAccentColor(QColor(60, 96, 137, 255));
    style->setTheme(8);
    // Argument 0 is the program itself. A word that matches none of the modes below still opens
    // the window, on its first page.
    const QString mode = app.arguments().value(1, QStringLiteral("editing"));

    RibbonMainWindow window;
    window.setWindowTitle(QStringLiteral("岚迪科云资料"));
    RibbonBar *bar = window.ribbonBar();
    // Works on a copy of the bar's font, so that only size and family change; setting it on the
    // bar hands it on to tabs, buttons and the backstage.
    QFont font = bar->font();
    font.setPixelSize(12);
    font.setFamily(QStringLiteral("宋体"));
    bar->setFont(font);

    bar->addAction(
        drawnIcon(QColor(90, 150, 220), QStringLiteral("用")), QStringLiteral("张三"), Qt::ToolButtonTextBesideIcon);
    QAction *toggle = bar->addAction(
        QApplication::style()->standardIcon(QStyle::SP_TitleBarShadeButton), QString(), Qt::ToolButtonIconOnly);
    // The action has no text, so the tooltip is its only description.
    toggle->setToolTip(QStringLiteral("最小化工具栏"));
    toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
    // Naming the bar as context ends the connection when the bar is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(toggle, &QAction::triggered, bar, [bar] { bar->setMinimized(!bar->isMinimized()); });
    bar->quickAccessBar()->addAction(
        QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存"));

    RibbonSystemButton *system = bar->addSystemButton(QStringLiteral("工程"));
    system->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *backstage = new RibbonBackstageView(bar);
    const QStringList captions {QStringLiteral("新建"), QStringLiteral("工程"), QStringLiteral("关联")};
    // Keeps the page entries in caption order, because "backstage" mode below triggers entry 1.
    QList<QAction *> pageActions;
    for (const QString &caption : captions) {
        auto *page = new RibbonBackstagePage;
        auto *layout = new QHBoxLayout(page);
        if (caption == captions.at(1)) {
            auto *list = new QListWidget;
            list->addItems(
                {QStringLiteral("城东小学教学楼"), QStringLiteral("滨江路桥梁改建"), QStringLiteral("高新区综合管廊")});
            layout->addWidget(list);
        } else {
            layout->addWidget(new QLabel(QStringLiteral("页面：") + caption));
        }
        pageActions.append(backstage->addPage(page));
        pageActions.last()->setText(caption);
    }
    QObject::connect(backstage->addAction(QStringLiteral("退出")), &QAction::triggered, &app, &QApplication::quit);
    // Escape and another click on the system button now leave the backstage open; the bar's close
    // button still closes it.
    backstage->setClosePrevented(true);
    system->setBackstage(backstage);

    auto *markMenu = new QMenu;
    markMenu->addAction(QStringLiteral("插入标记"));
    markMenu->addAction(QStringLiteral("清除标记"));
    auto *exportMenu = new QMenu;
    exportMenu->addAction(QStringLiteral("导出为PDF"));
    exportMenu->addAction(QStringLiteral("导出为Excel"));
    exportMenu->addAction(QStringLiteral("导出全部表格"));

    // The blanks are part of the titles and widen the tabs, since titles are measured as given.
    const QStringList titles {QStringLiteral("   开始   "), QStringLiteral("   工程信息  "),
        QStringLiteral("   表格   "), QStringLiteral("   编辑   "), QStringLiteral("   工具   "),
        QStringLiteral("帮助反馈")};
    for (const QString &title : titles)
        bar->addPage(title);
    QAction *exportAction = nullptr;
    // Page 0 gets both fillings, six groups in all. Page 2 must be filled last: "large" mode looks
    // for exportAction in page 2's first group, and the call for page 0 has stored a different
    // action in the same variable.
    fillEditingPage(bar->page(0), markMenu);
    fillLargePage(bar->page(0), exportMenu, &exportAction);
    fillEditingPage(bar->page(3), markMenu);
    fillLargePage(bar->page(2), exportMenu, &exportAction);

    auto *central = new QTextEdit;
    central->setPlainText(QStringLiteral("工程内容"));
    window.setCentralWidget(central);
    window.resize(1100, 560);

    if (mode == QLatin1String("editing")) {
        bar->setCurrentPageIndex(3);
    } else if (mode == QLatin1String("large")) {
        bar->setCurrentPageIndex(2);
        // Fires once the event loop runs and the window is up. The lambda copies exportAction, so
        // it has to hold its final value here. showMenu() does not return until the menu closes,
        // but its own event loop keeps the window painted.
        QTimer::singleShot(500, [bar, exportAction] {
            if (auto *button = qobject_cast<QToolButton *>(bar->page(2)->group(0)->widgetForAction(exportAction)))
                button->showMenu();
        });
    } else if (mode == QLatin1String("minimized")) {
        bar->setCurrentPageIndex(3);
        bar->setMinimized(true);
    } else if (mode == QLatin1String("backstage")) {
        // Comes before the window is shown; the backstage then appears together with it.
        backstage->show();
        // Triggering the entry switches to the page with the project list, just as a click on it
        // would.
        pageActions.at(1)->trigger();
    } else if (mode == QLatin1String("disabled")) {
        for (int i = 0; i < bar->pageCount(); ++i)
            bar->page(i)->setEnabled(false);
    } else if (mode == QLatin1String("scroll")) {
        // Replaces the 1100 px width set above while page 0 with its six groups stays current,
        // which leaves the page short of room.
        window.resize(560, 400);
    }
    // Shown only after the mode is applied, so the first frame is already the wanted one.
    window.show();
    return app.exec();
}
