/*
 * Drives a real ribbon window with simulated clicks and keys and checks geometry, visibility and
 * signal counts. Most tests build a Fixture, add groups or a backstage to its bar, act on them and
 * compare with values taken beforehand. Many checks follow directly on the change, so the layout
 * has to be up to date without a turn of the event loop; where a delay is allowed, the test waits
 * with a timeout. All tests share the one style installed by initTestCase(), so a test that
 * changes it leaves the change behind unless it sets it back.
 */
#include "RibbonBackstagePage.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "WhenShown.h"

#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStyleOptionToolButton>
#include <QtTest>

#include <memory>

using namespace ribbon;

namespace {

// A backstage page that counts the show events it gets.
class CountingPage : public RibbonBackstagePage
{
public:
    int shows = 0;

protected:
    // Counts first and then passes the event on, so the page behaves like an ordinary one.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return RibbonBackstagePage::event(e);
    }
};

// A main window with six pages, shown and active.
struct Fixture
{
    // Must stay declared before bar, whose initialiser reads it; members are initialised in
    // declaration order.
    std::unique_ptr<RibbonMainWindow> window = std::make_unique<RibbonMainWindow>();
    RibbonBar *bar = window->ribbonBar();

    Fixture()
    {
        for (const char *title : {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   ", "帮助反馈"})
            bar->addPage(QString::fromUtf8(title));
        window->setCentralWidget(new QLineEdit);
        window->resize(900, 500);
        window->show();
        // Asks for activation only; the window system may grant it later. Tests that depend on
        // shortcuts or pop-ups call active() first, which waits up to 10 seconds.
        QApplication::setActiveWindow(window.get());
    }
    bool active() { return QTest::qWaitForWindowActive(window.get(), 10000); }
    // Tabs have no widgets of their own here, so the click goes to the bar at the centre of the
    // tab's rectangle.
    void clickTab(int index) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center()); }
};

QIcon colourIcon(const QColor &color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Runs `check` on the pop-up menu that opens during `open`, then closes it.
bool openedMenu(const std::function<void()> &open)
{
    // Declared before the watcher whose callback writes to it, so it is destroyed after it.
    bool seen = false;
    // Has to be in place before open() runs: a tool button's menu blocks the click until the menu
    // closes, so only this callback can close it and let the test go on.
    WhenShown shown(WhenShown::popup(), [&seen](QWidget *popup) {
        seen = qobject_cast<QMenu *>(popup) != nullptr;
        popup->close();
    });
    open();
    // Gives a pop-up that opens with a delay time to appear. When none does, the result stays
    // false, which is what the rows without a menu expect.
    QTest::qWait(100);
    return seen;
}

} // namespace

class tst_Ribbon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookupsOutsideRangeGiveNull_data();
    void lookupsOutsideRangeGiveNull();
    void tabsShowTitlesAsGiven();
    void clearGroupsDeletesWhatGroupsOwn();
    void buttonFollowsItsAction();
    void hiddenActionTakesNoSpace();
    void menuModes_data();
    void menuModes();
    void ungroupedLayoutStacksSmallItems();
    void separatorDrawsLineOnlyWhenVisible();
    void groupedControlsSplitIntoTwoRows();
    void tabClickAsksThePage();
    void disabledPageTabDoesNothing();
    void shortcutsFollowTheCurrentPage();
    void minimizingKeepsTabRowAndWindowSize();
    void titleBarAndQuickAccessArea();
    void remembersSettingsWithoutLook();
    void fontReachesTabsButtonsAndBackstage();
    void groupTitlesFollowTheStyle();
    void widePageScrolls();
    void backstageShowsOnceAndCoversWindow();
    void backstageClosing();
    void backstageEntries();
};

void tst_Ribbon::initTestCase()
{
    // The application owns the style from here on. Tests fetch it again through
    // QApplication::style().
    QApplication::setStyle(new RibbonStyle);
}

// The same indexes are used for pages and for groups, as the test makes six of each: 0 and 5 are
// the ends of the range, -1 and 6 the first values outside it.
void tst_Ribbon::lookupsOutsideRangeGiveNull_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("found");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 5 << true;
    QTest::newRow("count") << 6 << false;
}

void tst_Ribbon::lookupsOutsideRangeGiveNull()
{
    QFETCH(int, index);
    QFETCH(bool, found);
    RibbonBar bar;
    for (int i = 0; i < 6; ++i) {
        RibbonPage *page = bar.addPage(QString::number(i));
        // Even groups get a blank title and odd ones a null title; both kinds must count as
        // groups.
        for (int g = 0; g < 6; ++g)
            page->addGroup(g % 2 ? QString() : QStringLiteral(" "));
    }
    QCOMPARE(bar.pageCount(), 6);
    QCOMPARE(bar.page(index) != nullptr, found);
    QCOMPARE(bar.page(0)->groupCount(), 6);
    QCOMPARE(bar.page(0)->group(index) != nullptr, found);
}

void tst_Ribbon::tabsShowTitlesAsGiven()
{
    Fixture f;
    // The blanks around the title must survive, not be trimmed away.
    QCOMPARE(f.bar->page(0)->title(), QStringLiteral("   开始   "));
    // Blanks widen the tab: the title is measured as given.
    QVERIFY(f.bar->tabRect(0).width()
        > f.bar->tabRect(5).width() - QFontMetrics(f.bar->font()).horizontalAdvance(QStringLiteral("帮助")));
    // QRect::right() is the last pixel inside, so tabs that touch still pass: one at 0 with width
    // 10 has right 9, and the next starts at 10.
    QVERIFY(f.bar->tabRect(0).right() < f.bar->tabRect(1).left());
    QCOMPARE(f.bar->currentPageIndex(), 0);
}

// Follows each object with a QPointer, which turns null when the object is deleted. Clearing the
// page must delete the groups, their buttons, the embedded widget and the actions made by the
// group, but not the menu handed in by the caller.
void tst_Ribbon::clearGroupsDeletesWhatGroupsOwn()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("文件"));
    auto *menu = new QMenu; // no parent: its owner deletes it
    QPointer<QAction> owned
        = group->addAction(colourIcon(Qt::red), QStringLiteral("打开"), Qt::ToolButtonTextUnderIcon, menu);
    QPointer<QWidget> button = group->widgetForAction(owned);
    QPointer<QWidget> box = new QSpinBox;
    QPointer<QAction> boxAction = group->addWidget(box);
    QPointer<QAction> separator = group->addSeparator();
    QPointer<RibbonGroup> guard = group;

    RibbonGroup *elsewhere = f.bar->page(3)->addGroup(QStringLiteral("预览"));
    // Puts the same action into a group on another page. When its owner deletes it, this second
    // button has to go too, although its own group lives on.
    elsewhere->addAction(owned, Qt::ToolButtonTextBesideIcon);
    QPointer<QWidget> shownElsewhere = elsewhere->widgetForAction(owned);
    QVERIFY(button && shownElsewhere);

    f.bar->page(0)->clearGroups();
    QCOMPARE(f.bar->page(0)->groupCount(), 0);
    QVERIFY(!f.bar->page(0)->group(0));
    QVERIFY(!guard);
    QVERIFY(!owned);
    QVERIFY(!button);
    QVERIFY(!box);
    QVERIFY(!boxAction);
    QVERIFY(!separator);
    // The pointer is null by now, so this also asks that a lookup for a null action gives null.
    QVERIFY(!elsewhere->widgetForAction(owned));
    // This button may be deleted later from the event loop, hence the wait instead of a plain
    // check.
    QTRY_VERIFY_WITH_TIMEOUT(!shownElsewhere, 10000);
    QCOMPARE(menu->actions().size(), 0); // still alive and usable
    delete menu;
}

// Changes the action step by step and reads the result from the button each time. The steps build
// on one another: the trigger count carries over, and the checkable state is taken back before the
// menu is tried.
void tst_Ribbon::buttonFollowsItsAction()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("编辑"));
    QAction *action = group->addAction(colourIcon(Qt::red), QStringLiteral("锁定"), Qt::ToolButtonTextUnderIcon);
    auto *button = qobject_cast<QToolButton *>(group->widgetForAction(action));
    QVERIFY(button);
    QSignalSpy triggered(action, &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);

    action->setEnabled(false);
    QVERIFY(!button->isEnabled());
    // A click on a disabled button must leave the count at 1.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    action->setEnabled(true);

    action->setCheckable(true);
    action->setChecked(true);
    QVERIFY(button->isCheckable() && button->isChecked());

    // The lock's icon and text swap.
    const QIcon unlocked = colourIcon(Qt::green);
    action->setIcon(unlocked);
    action->setText(QStringLiteral("解锁"));
    // Equal cache keys mean that the button holds the very icon that was set, not a redrawn copy.
    QCOMPARE(button->icon().cacheKey(), unlocked.cacheKey());
    QCOMPARE(button->text(), QStringLiteral("解锁"));
    // The icon text, once set, takes the place of the text on the button, so "解锁" gives way to
    // "汇总(3)".
    action->setIconText(QStringLiteral("汇总(3)"));
    QCOMPARE(button->text(), QStringLiteral("汇总(3)"));
    // The wider text must have been given room already; no events are processed between the change
    // and this check.
    QVERIFY(button->width() >= button->sizeHint().width());

    QFont font;
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    action->setFont(font);
    QVERIFY(button->font().bold() && button->font().italic() && button->font().underline());

    action->setToolTip(QStringLiteral("锁定表格"));
    QCOMPARE(button->toolTip(), QStringLiteral("锁定表格"));
    // A menu given to the action later opens from the button's arrow part.
    QVERIFY(f.active());
    QMenu menu;
    menu.addAction(QStringLiteral("a"));
    action->setMenu(&menu);
    action->setCheckable(false);
    // Clicks 4 px in from the bottom right corner, inside the arrow part.
    QVERIFY(openedMenu(
        [&] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() - 4)); }));
}

// Records the positions with all three buttons showing, hides the middle one and then shows it
// again. Both the group and its right-hand neighbour must close up and later return to exactly the
// recorded places.
void tst_Ribbon::hiddenActionTakesNoSpace()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("模式"));
    QAction *a = group->addAction(colourIcon(Qt::red), QStringLiteral("模式一"), Qt::ToolButtonTextUnderIcon);
    QAction *b = group->addAction(colourIcon(Qt::green), QStringLiteral("模式二"), Qt::ToolButtonTextUnderIcon);
    QAction *c = group->addAction(colourIcon(Qt::blue), QStringLiteral("模式三"), Qt::ToolButtonTextUnderIcon);
    RibbonGroup *next = f.bar->page(0)->addGroup(QStringLiteral("下一组"));
    QWidget *cButton = group->widgetForAction(c);
    const int cX = cButton->x();
    const int groupWidth = group->width();
    const int nextX = next->x();

    b->setVisible(false);
    QVERIFY(group->widgetForAction(b)->isHidden());
    // Right edge plus 3 means two free pixels: with a last pixel at 43, the next button starts at
    // 46 and 44 and 45 stay empty. The hidden button must not leave a second gap.
    QCOMPARE(cButton->x(), group->widgetForAction(a)->geometry().right() + 3);
    QVERIFY(cButton->x() < cX);
    QVERIFY(group->width() < groupWidth);
    // Neighbouring groups touch, with no pixel between them.
    QCOMPARE(next->x(), group->geometry().right() + 1);
    QVERIFY(next->x() < nextX);

    b->setVisible(true);
    QCOMPARE(cButton->x(), cX);
    QCOMPARE(next->x(), nextX);
}

// The pop-up mode travels as an int, and the test casts it back. The third row asks for split mode
// without a menu: the whole button must then act as a plain one.
void tst_Ribbon::menuModes_data()
{
    QTest::addColumn<bool>("withMenu");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("clickArrow");
    QTest::addColumn<bool>("triggers");
    QTest::addColumn<bool>("opensMenu");
    QTest::newRow("split button, main part") << true << int(QToolButton::MenuButtonPopup) << false << true << false;
    QTest::newRow("split button, arrow part") << true << int(QToolButton::MenuButtonPopup) << true << false << true;
    QTest::newRow("split mode without menu") << false << int(QToolButton::MenuButtonPopup) << false << true << false;
    QTest::newRow("instant pop-up") << true << int(QToolButton::InstantPopup) << false << false << true;
}

void tst_Ribbon::menuModes()
{
    QFETCH(bool, withMenu);
    QFETCH(int, mode);
    QFETCH(bool, clickArrow);
    QFETCH(bool, triggers);
    QFETCH(bool, opensMenu);
    Fixture f;
    QVERIFY(f.active());
    QMenu menu;
    menu.addAction(QStringLiteral("导出为PDF"));
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("表格"));
    QAction *action = group->addAction(colourIcon(Qt::red), QStringLiteral("导出"), Qt::ToolButtonTextUnderIcon,
        withMenu ? &menu : nullptr, QToolButton::ToolButtonPopupMode(mode));
    auto *button = qobject_cast<QToolButton *>(group->widgetForAction(action));
    QSignalSpy triggered(action, &QAction::triggered);
    // Fills in by hand the option a split button would pass, so that the style itself tells where
    // the arrow part lies and no offset has to be assumed.
    QStyleOptionToolButton opt;
    opt.initFrom(button);
    opt.rect = button->rect();
    opt.features = QStyleOptionToolButton::MenuButtonPopup;
    opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, button);
    // A third of the way in from the top left lies in the main part, away from the arrow.
    const QPoint at = clickArrow ? arrow.center() : QPoint(button->width() / 3, button->height() / 3);
    const bool opened = openedMenu([&] { QTest::mouseClick(button, Qt::LeftButton, {}, at); });
    QCOMPARE(opened, opensMenu);
    // Checked together with the pop-up, so that a click on the arrow that also triggers the action
    // fails.
    QCOMPARE(triggered.count(), triggers ? 1 : 0);
}

// Puts one large button before four small ones. Three small buttons fill a column from top to
// bottom, so the first three share an x and the fourth starts a new column to the right.
void tst_Ribbon::ungroupedLayoutStacksSmallItems()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("剪贴板"));
    QAction *large = group->addAction(colourIcon(Qt::red), QStringLiteral("粘贴"), Qt::ToolButtonTextUnderIcon);
    QList<QWidget *> small;
    for (int i = 0; i < 4; ++i)
        small << group->widgetForAction(
            group->addAction(colourIcon(Qt::blue), QString::number(i), Qt::ToolButtonTextBesideIcon));
    QWidget *largeButton = group->widgetForAction(large);
    // Large: a column of the group's full height with a 32 px icon; small: 16 px, three a column.
    QCOMPARE(qobject_cast<QToolButton *>(largeButton)->iconSize(), QSize(32, 32));
    QCOMPARE(qobject_cast<QToolButton *>(small.at(0))->iconSize(), QSize(16, 16));
    // A large button is at least as tall as the three small ones stacked beside it.
    QVERIFY(largeButton->height() >= 3 * small.at(0)->height());
    QCOMPARE(small.at(0)->x(), small.at(2)->x());
    QVERIFY(small.at(0)->y() < small.at(1)->y() && small.at(1)->y() < small.at(2)->y());
    QVERIFY(small.at(0)->x() > largeButton->geometry().right());
    QVERIFY(small.at(3)->x() > small.at(0)->geometry().right());
}

void tst_Ribbon::separatorDrawsLineOnlyWhenVisible()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("组"));
    QWidget *left = group->widgetForAction(
        group->addAction(colourIcon(Qt::red), QStringLiteral("左"), Qt::ToolButtonTextUnderIcon));
    QAction *separator = group->addSeparator();
    QWidget *right = group->widgetForAction(
        group->addAction(colourIcon(Qt::red), QStringLiteral("右"), Qt::ToolButtonTextUnderIcon));
    // Renders the group and walks one pixel row, level with the middle of the left button, through
    // the gap between the two buttons. A pixel with lightness below 235 out of 255 counts as the
    // line, so a theme with a darker group background would make this report a line where there is
    // none.
    auto lineBetween = [&] {
        const QImage image = group->grab().toImage();
        const int y = left->geometry().center().y();
        for (int x = left->geometry().right() + 1; x < right->x(); ++x) {
            if (image.pixelColor(x, y).lightness() < 235)
                return true;
        }
        return false;
    };
    QVERIFY(right->x() - left->geometry().right() > 4);
    QVERIFY(lineBetween());
    separator->setVisible(false);
    // Without the separator only the normal spacing is left: two free pixels give a difference of
    // 3, within the limit of 4.
    QVERIFY(right->x() - left->geometry().right() <= 4);
    QVERIFY(!lineBetween());
}

// The separator acts as a row break in a grouped group: the box stands in the upper row and the
// buttons in the lower one, both starting at the same x.
void tst_Ribbon::groupedControlsSplitIntoTwoRows()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("字体"));
    group->setControlsGrouping(true);
    QWidget *box = new QLineEdit;
    box->setFixedWidth(120);
    group->addWidget(box);
    QAction *separator = group->addSeparator();
    QList<QWidget *> buttons;
    for (const char *text : {"B", "I", "U"})
        buttons << group->widgetForAction(
            group->addAction(colourIcon(Qt::blue), QString::fromLatin1(text), Qt::ToolButtonIconOnly));
    QVERIFY(buttons.at(0)->y() > box->geometry().bottom());
    QCOMPARE(buttons.at(0)->x(), box->x());
    QCOMPARE(buttons.at(2)->y(), buttons.at(0)->y());

    // The three icon buttons are together narrower than the 120 px box, so centring moves their
    // row to the right.
    group->setControlsCentering(true);
    QVERIFY(buttons.at(0)->x() > box->x());

    // With the break hidden everything moves into one row, with box and buttons centred on the
    // same height.
    separator->setVisible(false);
    QCOMPARE(buttons.at(0)->geometry().center().y(), box->geometry().center().y());
    QVERIFY(buttons.at(0)->x() > box->geometry().right());
}

void tst_Ribbon::tabClickAsksThePage()
{
    Fixture f;
    QSignalSpy changed(f.bar, &RibbonBar::currentPageChanged);
    bool refuse = true;
    int asked = 0;
    // The page answers through the bool reference, so the bar has its answer as soon as the signal
    // returns. A refusal must leave the index unchanged and currentPageChanged unsent.
    QObject::connect(f.bar->page(2), &RibbonPage::activating, f.bar, [&](bool &accept) {
        ++asked;
        accept = !refuse;
    });
    f.clickTab(2);
    QCOMPARE(asked, 1);
    QCOMPARE(f.bar->currentPageIndex(), 0);
    QCOMPARE(changed.count(), 0);

    refuse = false;
    f.clickTab(2);
    QCOMPARE(f.bar->currentPageIndex(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    // Also on the current tab and while minimised, so a minimised window can ask for its page.
    f.clickTab(2);
    f.bar->setMinimized(true);
    f.clickTab(2);
    // Four clicks, four questions: one refused, one accepted, one on the current tab and one while
    // minimised. The last two do not change the page, so the change count stays at 1.
    QCOMPARE(asked, 4);
    QCOMPARE(changed.count(), 1);

    // A switch made by code does not ask the page, so asked stays at 4.
    f.bar->setCurrentPageIndex(4);
    QCOMPARE(asked, 4);
    QCOMPARE(f.bar->currentPageIndex(), 4);
    // Six pages have the indexes 0 to 5, so 6 is ignored and the current page stays.
    f.bar->setCurrentPageIndex(6);
    QCOMPARE(f.bar->currentPageIndex(), 4);
}

void tst_Ribbon::disabledPageTabDoesNothing()
{
    Fixture f;
    int asked = 0;
    // Only counts and leaves the answer alone. The last click still switches the page, so a page
    // is accepted unless a listener refuses.
    QObject::connect(f.bar->page(1), &RibbonPage::activating, f.bar, [&](bool &) { ++asked; });
    QAction *action
        = f.bar->page(1)->addGroup(QString())->addAction(QIcon(), QStringLiteral("a"), Qt::ToolButtonTextUnderIcon);
    f.bar->page(1)->setEnabled(false);
    f.clickTab(1);
    QCOMPARE(asked, 0);
    QCOMPARE(f.bar->currentPageIndex(), 0);
    // Disabling the page must also disable the buttons in its groups, although the action itself
    // was never disabled.
    QVERIFY(!f.bar->page(1)->group(0)->widgetForAction(action)->isEnabled());
    f.bar->page(1)->setEnabled(true);
    f.clickTab(1);
    QCOMPARE(f.bar->currentPageIndex(), 1);
}

// Gives two pages an action with the same key. Qt triggers neither of two enabled actions that
// claim one shortcut in the same window, so the bar has to keep only the current page's action
// reachable. The bar's own action must work on any page and also while minimised.
void tst_Ribbon::shortcutsFollowTheCurrentPage()
{
    Fixture f;
    QVERIFY(f.active());
    QAction *find0 = f.bar->page(0)->addGroup(QString())->addAction(
        QIcon(), QStringLiteral("查找替换"), Qt::ToolButtonTextUnderIcon);
    QAction *find3 = f.bar->page(3)->addGroup(QString())->addAction(
        QIcon(), QStringLiteral("查找替换"), Qt::ToolButtonTextUnderIcon);
    find0->setShortcut(QKeySequence::Find);
    find3->setShortcut(QKeySequence::Find);
    QAction *toggle = f.bar->addAction(QIcon(), QString(), Qt::ToolButtonIconOnly);
    toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
    QSignalSpy fired0(find0, &QAction::triggered);
    QSignalSpy fired3(find3, &QAction::triggered);
    QSignalSpy toggled(toggle, &QAction::triggered);
    // Keys go to the central widget, because shortcuts must work while the user is typing outside
    // the ribbon.
    QWidget *focus = f.window->centralWidget();
    focus->setFocus();

    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fired0.count(), 1);
    QCOMPARE(fired3.count(), 0);
    f.bar->setCurrentPageIndex(3);
    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fired0.count(), 1);
    QCOMPARE(fired3.count(), 1);

    f.bar->setMinimized(true);
    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    // The sum is still 2: a minimised bar shows no page, so neither action may fire.
    QCOMPARE(fired0.count() + fired3.count(), 2);
    QTest::keyClick(focus, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(toggled.count(), 1);
    f.bar->setMinimized(false);
    QTest::keyClick(focus, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(toggled.count(), 2);
}

void tst_Ribbon::minimizingKeepsTabRowAndWindowSize()
{
    Fixture f;
    QSignalSpy spy(f.bar, &RibbonBar::minimizationChanged);
    // Lets pending layout work finish, so that the sizes recorded next are final.
    QTest::qWait(20);
    const int restored = f.bar->height();
    const QSize windowSize = f.window->size();
    const QRect tab = f.bar->tabRect(3);

    f.bar->setMinimized(true);
    // The second call changes nothing and must not send the signal again.
    f.bar->setMinimized(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(f.bar->isMinimized());
    QVERIFY(f.bar->height() < restored);
    // The tab row has to stay fully visible, at its old place, when the page area folds away.
    QVERIFY(f.bar->height() >= tab.bottom());
    QCOMPARE(f.bar->tabRect(3), tab);
    QVERIFY(!f.bar->page(0)->isVisible());
    QTest::qWait(20);
    QCOMPARE(f.window->size(), windowSize);
    // The window's layout follows in the event loop, so this waits until the central widget has
    // moved up to the bar's new lower edge.
    QTRY_COMPARE_WITH_TIMEOUT(f.window->centralWidget()->y(), f.bar->height(), 10000);

    // The opposite of setMinimized(true): the signal carries false, and a repeat is silent here as
    // well.
    f.bar->setMaximized(true);
    f.bar->setMaximized(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(f.bar->height(), restored);
    QVERIFY(f.bar->page(0)->isVisible());
    QCOMPARE(f.window->size(), windowSize);
}

void tst_Ribbon::titleBarAndQuickAccessArea()
{
    Fixture f;
    QAction *user = f.bar->addAction(colourIcon(Qt::blue), QStringLiteral("张三"), Qt::ToolButtonTextBesideIcon);
    auto *button = qobject_cast<QToolButton *>(f.bar->widgetForAction(user));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("张三"));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(button->x() > f.bar->tabRect(5).right());
    // Leaves four free pixels at the bar's right end: at a width of 900 the button's last pixel is
    // 895.
    QCOMPARE(button->geometry().right(), f.bar->width() - 5);
    QSignalSpy triggered(user, &QAction::triggered);
    // Actions added to the bar itself sit in the tab row and so remain visible and clickable when
    // the pages are folded away.
    f.bar->setMinimized(true);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);

    RibbonQuickAccessBar *quick = f.bar->quickAccessBar();
    // The area exists from the start but stays hidden while empty. Its first action makes it
    // appear and pushes the tabs to the right.
    QVERIFY(quick && !quick->isVisible());
    const int firstTab = f.bar->tabRect(0).left();
    quick->addAction(colourIcon(Qt::red), QStringLiteral("保存"));
    QVERIFY(quick->isVisible());
    QVERIFY(f.bar->tabRect(0).left() > quick->geometry().right());
    QVERIFY(f.bar->tabRect(0).left() > firstTab);
    quick->setEnabled(false);
    QVERIFY(!quick->isEnabled());
}

void tst_Ribbon::remembersSettingsWithoutLook()
{
    RibbonBar bar;
    bar.setFrameThemeEnabled(true);
    bar.setKeyTipsEnabled(false);
    QVERIFY(bar.isFrameThemeEnabled());
    QVERIFY(!bar.isKeyTipsEnabled());
    auto *style = qobject_cast<RibbonStyle *>(QApplication::style());
    QVERIFY(style);
    // The style is shared by the whole application, so this theme and accent colour stay in force
    // for the tests that run later.
    style->setTheme(8);
    QCOMPARE(style->theme(), 8);
    style->setAccentColor(QColor(60, 96, 137));
    QCOMPARE(style->accentColor(), QColor(60, 96, 137));
    // Both are null on a fresh bar: the first comes with addSystemButton(), the second with the
    // first backstage view.
    QVERIFY(!bar.systemButton());
    QVERIFY(!bar.backstageCloseButton());
}

// Sets the bar's font twice, once while the backstage is hidden and once while it is open; its
// entries must follow in both cases.
void tst_Ribbon::fontReachesTabsButtonsAndBackstage()
{
    Fixture f;
    QAction *action = f.bar->page(0)
                          ->addGroup(QStringLiteral("组"))
                          ->addAction(QIcon(), QStringLiteral("按钮"), Qt::ToolButtonTextBesideIcon);
    auto *view = new RibbonBackstageView(f.bar);
    QAction *exit = view->addAction(QStringLiteral("退出"));
    const int tabWidth = f.bar->tabRect(0).width();
    QFont font = f.bar->font();
    font.setPixelSize(24);
    f.bar->setFont(font);
    QCOMPARE(f.bar->page(0)->group(0)->widgetForAction(action)->font().pixelSize(), 24);
    // Tab widths come from the font, so a larger one has to widen the tabs at once.
    QVERIFY(f.bar->tabRect(0).width() > tabWidth);
    view->show();
    QCOMPARE(view->widgetForAction(exit)->font().pixelSize(), 24);
    font.setPixelSize(14);
    f.bar->setFont(font);
    QCOMPARE(view->widgetForAction(exit)->font().pixelSize(), 14);
}

void tst_Ribbon::groupTitlesFollowTheStyle()
{
    Fixture f;
    RibbonGroup *group = f.bar->page(0)->addGroup(QStringLiteral("标题"));
    group->addAction(QIcon(), QStringLiteral("按钮"), Qt::ToolButtonTextUnderIcon);
    auto *style = qobject_cast<RibbonStyle *>(QApplication::style());
    const int withTitles = group->height();
    const int barWith = f.bar->height();
    style->setIsShowGroupTitle(false);
    QVERIFY(group->height() < withTitles);
    // The bar must lose exactly the height the groups lose, with no gap left below them.
    QCOMPARE(barWith - f.bar->height(), withTitles - group->height());
    // Needed for the later tests too, since the shared style would otherwise go on hiding the
    // titles.
    style->setIsShowGroupTitle(true);
    QCOMPARE(group->height(), withTitles);
    QCOMPARE(f.bar->height(), barWith);
    group->setTitle(QStringLiteral("一个很长很长很长很长很长很长的标题"));
    // A title longer than the group's buttons sets the group's width, so that it is not cut off.
    QVERIFY(group->width() > QFontMetrics(group->font()).horizontalAdvance(group->title()));
}

void tst_Ribbon::widePageScrolls()
{
    Fixture f;
    RibbonPage *page = f.bar->page(0);
    for (int g = 0; g < 20; ++g)
        page->addGroup(QString::number(g))
            ->addAction(QIcon(), QStringLiteral("一个宽按钮"), Qt::ToolButtonTextUnderIcon);
    f.window->resize(400, 300);
    // The new window size reaches the bar through events, so the scroll button is looked for only
    // after the bar has become narrow.
    QTRY_COMPARE_WITH_TIMEOUT(f.bar->width(), 400, 10000);
    QToolButton *right = nullptr;
    // The scroll button has no accessor, so it is recognised by its right arrow.
    for (QToolButton *b : f.bar->findChildren<QToolButton *>()) {
        if (b->arrowType() == Qt::RightArrow)
            right = b;
    }
    QVERIFY(right && right->isVisible());
    QCOMPARE(page->x(), 0);
    right->click();
    // Scrolling moves the whole page to the left, below x 0, rather than shrinking it.
    QVERIFY(page->x() < 0);
    QCOMPARE(page->group(19)->width(), page->group(0)->width()); // groups never collapse
}

void tst_Ribbon::backstageShowsOnceAndCoversWindow()
{
    Fixture f;
    RibbonSystemButton *system = f.bar->addSystemButton(QStringLiteral("工程"));
    QCOMPARE(f.bar->systemButton(), system);
    system->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *view = new RibbonBackstageView(f.bar);
    // Creating the view is enough to give the bar a close button; the view has not been shown yet.
    QVERIFY(f.bar->backstageCloseButton());
    auto *page = new CountingPage;
    view->addPage(page)->setText(QStringLiteral("工程"));
    system->setBackstage(view);
    QCOMPARE(system->backstage(), view);
    view->setClosePrevented(true);

    int shows = 0;
    // The listener shows the view from inside the signal, as code that prepares the backstage may
    // do. That inner call must complete the showing without a second signal, or the two would call
    // each other without end.
    QObject::connect(view, &RibbonBackstageView::aboutToShow, view, [&] {
        ++shows;
        QVERIFY(!view->isVisible());
        view->show(); // counts as done: no second aboutToShow
        view->adjustSize();
    });
    QVERIFY(!view->isVisible());
    QTest::mouseClick(system, Qt::LeftButton);
    QCOMPARE(shows, 1);
    QVERIFY(view->isVisible());
    // The view is a child that fills the window from its top left corner, covering the ribbon too.
    QCOMPARE(view->geometry(), f.window->rect());
    QVERIFY(view->mapTo(f.window.get(), QPoint(0, 0)) == QPoint(0, 0));
    // Showing a view that is already open sends no signal and gives the page no second show event.
    view->show();
    QCOMPARE(shows, 1);
    QCOMPARE(page->shows, 1);
    QVERIFY(page->isVisible());

    f.window->resize(700, 450);
    QTRY_COMPARE_WITH_TIMEOUT(view->geometry(), f.window->rect(), 10000);
    // A central widget set later does not cover it.
    f.window->setCentralWidget(new QLineEdit);
    QCOMPARE(f.window->childAt(f.window->width() / 2, f.window->height() / 2)->window(), f.window.get());
    // childAt() returns the deepest child at the point, so either the view itself or something
    // inside it counts as being on top.
    QVERIFY(view->isAncestorOf(f.window->childAt(f.window->width() / 2, f.window->height() / 2))
        || f.window->childAt(f.window->width() / 2, f.window->height() / 2) == view);
}

void tst_Ribbon::backstageClosing()
{
    Fixture f;
    RibbonSystemButton *system = f.bar->addSystemButton(QStringLiteral("工程"));
    auto *view = new RibbonBackstageView(f.bar);
    system->setBackstage(view);
    int hides = 0;
    // Hides the view from inside the signal; the count of 1 below shows that this does not send it
    // again.
    QObject::connect(view, &RibbonBackstageView::aboutToHide, view, [&] {
        ++hides;
        if (view->isVisible())
            view->hide(); // counts as done
    });

    view->show();
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->isVisible());
    QCOMPARE(hides, 1);

    // Blocks Escape and the system button but not the close button, so hides goes from 1 to 2 only
    // with that last click.
    view->setClosePrevented(true);
    view->show();
    QTest::keyClick(view, Qt::Key_Escape);
    system->click();
    QVERIFY(view->isVisible());
    QCOMPARE(hides, 1);

    QToolButton *close = f.bar->backstageCloseButton();
    QVERIFY(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!view->isVisible());
    QCOMPARE(hides, 2);
    // Hiding a view that is already hidden sends nothing.
    view->hide();
    QCOMPARE(hides, 2);

    // Shown before the window is, it appears with the window.
    Fixture later;
    later.window->hide();
    auto *early = new RibbonBackstageView(later.bar);
    early->show();
    // The view's own isVisible() reports that it has been opened even while its window is hidden.
    // The QWidget version called further down tells whether it is really on screen, which is so
    // only after the window is shown.
    QVERIFY(early->isVisible());
    later.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(later.window.get(), 10000));
    QVERIFY(early->QWidget::isVisible());
    QCOMPARE(early->geometry(), later.window->rect());
}

// Pages and plain actions share one column of entries. A click on a page entry switches to that
// page, while a click on an action only triggers it and leaves the current page showing.
void tst_Ribbon::backstageEntries()
{
    Fixture f;
    auto *view = new RibbonBackstageView(f.bar);
    auto *first = new CountingPage;
    auto *second = new CountingPage;
    QAction *firstEntry = view->addPage(first);
    QAction *secondEntry = view->addPage(second);
    firstEntry->setText(QStringLiteral("新建"));
    secondEntry->setText(QStringLiteral("工程"));
    QAction *exit = view->addAction(QStringLiteral("退出"));
    QCOMPARE(qobject_cast<QToolButton *>(view->widgetForAction(secondEntry))->text(), QStringLiteral("工程"));
    QSignalSpy secondTriggered(secondEntry, &QAction::triggered);
    QSignalSpy exitTriggered(exit, &QAction::triggered);
    view->show();
    // Entries in order: close button, pages, then actions.
    QVERIFY(view->widgetForAction(firstEntry)->y() < view->widgetForAction(secondEntry)->y());
    QVERIFY(view->widgetForAction(secondEntry)->y() < view->widgetForAction(exit)->y());
    QVERIFY(f.bar->backstageCloseButton()->y() < view->widgetForAction(firstEntry)->y());
    // Opening the view shows the first page without a click on its entry.
    QCOMPARE(first->shows, 1);
    QTest::mouseClick(view->widgetForAction(secondEntry), Qt::LeftButton);
    QCOMPARE(secondTriggered.count(), 1);
    QVERIFY(second->isVisible() && !first->isVisible());
    QCOMPARE(second->shows, 1);

    QTest::mouseClick(view->widgetForAction(exit), Qt::LeftButton);
    QCOMPARE(exitTriggered.count(), 1);
    QVERIFY(second->isVisible());

    // Reopened on the same page, the page is shown again.
    view->hide();
    view->show();
    // One show event came from the click and one from the reopening. The first page stays at 1,
    // because the view returns to the page last used and does not pass through the first.
    QCOMPARE(second->shows, 2);
    QCOMPARE(first->shows, 1);
}

// Creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(tst_Ribbon)
#include "tst_ribbon.moc"
