/*
 * Sends synthesized mouse, keyboard and input-method events to the program's windows and polls
 * their state until the effect shows. Mouse helpers go through click() or doubleClick(), which
 * first let reach() check that the point can be hit and then activate the window, so a covered or
 * disabled widget fails a step instead of being driven behind the screen. Higher steps (menus,
 * trees, ribbon actions, tabs, cells) find their target by text, object name or id and build on
 * those two. The waits run the event loop under a time limit, so a step that never completes comes
 * back as false, null or an empty result. The last functions read results back from sheets, table
 * files and PDFs.
 */
#include "JourneyHands.h"

#include "CellControl.h"
#include "CellView.h"
#include "JourneyCells.h"
#include "JourneyWorld.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonPage.h"
#include "YDKConstructionLogDlg.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKFindWidget.h"
#include "YDKMainWindow.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjectManager.h"
#include "YDKTabWidget.h"
#include "YDKTitleWidget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <QtTest>

#include <algorithm>

namespace journey {

namespace {

// Why a person could not click the widget at that point, or an empty text.
QString unreachable(QWidget *widget, QPoint at)
{
    if (!widget)
        return QStringLiteral("no widget");
    // Falls back to the "text" property when there is no object name, so that an unnamed button
    // can still be told apart in the message.
    const QString name = widget->metaObject()->className() + QStringLiteral(" \"")
        + (widget->objectName().isEmpty() ? widget->property("text").toString() : widget->objectName())
        + QLatin1Char('"');
    if (!widget->isVisible())
        return name + QStringLiteral(" is hidden");
    if (!widget->isEnabled())
        return name + QStringLiteral(" is disabled");
    QWidget *top = widget->window();
    if (!top->windowHandle() || !top->windowHandle()->isExposed())
        return name + QStringLiteral(" is in a window that is not shown");
    // A modal window takes every click outside itself and the windows it opened; pop-ups
    // (menus, calendars) take theirs wherever they show.
    QWidget *modal = QApplication::activeModalWidget();
    // The climb starts at the widget's own window and follows parents, so a dialog opened from the
    // modal window counts as inside it, while a window that does not descend from it is refused.
    bool inModal = !modal || top->windowType() == Qt::Popup;
    for (QWidget *up = top; up && !inModal; up = up->parentWidget())
        inModal = up == modal;
    if (!inModal)
        return name + QStringLiteral(" is behind the modal window ") + boxTitle(modal);
    if (!widget->rect().contains(at))
        return name + QStringLiteral(" is clicked outside itself");
    // childAt() gives the deepest child at the point. A hit on a descendant is accepted, such as a
    // label inside a button. No hit is fine only when the widget is the window itself, clicked on
    // its bare background.
    QWidget *hit = top->childAt(widget->mapTo(top, at));
    if (hit && hit != widget && !widget->isAncestorOf(hit))
        return name + QStringLiteral(" is covered by ") + hit->metaObject()->className() + QLatin1Char(' ')
            + hit->objectName();
    if (!hit && widget != top)
        return name + QStringLiteral(" lies outside its window");
    return QString();
}

// Fills in `at` for the caller, so the click that follows uses the same point that was checked.
// QPoint(0, 0) is null to Qt, so the top left pixel cannot be asked for: it turns into the centre.
bool reach(QWidget *widget, QPoint &at)
{
    if (widget && at.isNull())
        at = widget->rect().center();
    // A window just shown is seen once the window system has put it on the screen.
    if (widget && widget->isVisible() && widget->window()->windowHandle()
        && !widget->window()->windowHandle()->isExposed())
        static_cast<void>(QTest::qWaitForWindowExposed(widget->window(), 10000));
    const QString why = unreachable(widget, at);
    if (!why.isEmpty())
        qWarning().noquote() << "a person cannot click:" << why;
    return why.isEmpty();
}

// A click into a window that is not the active one makes it active, as the window manager does;
// the offscreen platform has none.
void activate(QWidget *top)
{
    if (top->windowType() != Qt::Popup && QApplication::activeWindow() != top) {
        QApplication::setActiveWindow(top);
        // Lets the activation and focus events arrive before the click, so handlers that react to
        // them have already run.
        QApplication::processEvents();
    }
}

} // namespace

void bringForward(QWidget *widget)
{
    activate(widget->window());
    // Needed besides the call in activate(), which does nothing when the window is already active.
    QApplication::processEvents();
}

// True means that the press and release were delivered, not that the program reacted; callers
// check the effect themselves.
bool click(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    if (!reach(widget, at))
        return false;
    activate(widget->window());
    QWindow *window = widget->window()->windowHandle();
    // The event goes to the native window rather than to the widget, so Qt picks the receiver by
    // position, as for real input. The point therefore has to be turned from widget into window
    // coordinates, by way of global ones.
    QTest::mouseClick(window, button, {}, window->mapFromGlobal(widget->mapToGlobal(at)));
    return true;
}

bool doubleClick(QWidget *widget, QPoint at)
{
    if (!reach(widget, at))
        return false;
    activate(widget->window());
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, window->mapFromGlobal(widget->mapToGlobal(at)));
    return true;
}

// A menu run with exec() keeps open() from returning until the menu closes, so the choice has to
// be made from inside its loop. The timer is started before open() and fires there every 20 ms
// until a menu shows. It captures locals by reference, which holds because the timer is itself a
// local and dies with them.
bool chooseMenuEntry(const std::function<bool()> &open, const QString &entry)
{
    bool chosen = false;
    QTimer menuWatch;
    menuWatch.setInterval(20);
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        // Another kind of pop-up gives null here, and the watch goes on.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // The first visible menu is looked at once only. The stopped timer also ends the wait
        // after open() when the entry is missing.
        menuWatch.stop();
        for (QAction *action : menu->actions()) {
            // The text must match exactly, including a mnemonic's ampersand: "&Open" is not found
            // as "Open".
            if (action->isVisible() && action->isEnabled() && action->text() == entry) {
                chosen = true;
                // Out of this timer: the entry may open windows with loops of their own.
                QTimer::singleShot(kOwnTimer, menu, [menu, action] {
                    // A menu that opens on a press shows while that button is still down, as it
                    // does for a person, who lets it go over the menu (which ignores that release).
                    for (Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton}) {
                        // qtestMouseButtons is Qt Test's own record of the buttons it holds down,
                        // so a release is sent only for one that is pressed.
                        if (QTestPrivate::qtestMouseButtons & held)
                            QTest::mouseRelease(menu->windowHandle(), held, {}, QPoint(2, 2));
                    }
                    click(menu, menu->actionGeometry(action).center());
                });
                return;
            }
        }
        qWarning().noquote() << "the menu offers no" << entry;
        // Closing the menu ends its loop; otherwise open() could stay blocked in it.
        menu->close();
    });
    menuWatch.start();
    const bool clicked = open();
    // The menu runs its own loop inside the click; a menu shown later is waited for a while.
    static_cast<void>(QTest::qWaitFor([&] { return chosen || !menuWatch.isActive(); }, 10000));
    menuWatch.stop();
    return clicked && chosen;
}

bool chooseFromContextMenu(QWidget *widget, QPoint at, const QString &entry)
{
    return chooseMenuEntry([widget, at] { return click(widget, at, Qt::RightButton); }, entry);
}

// Walks down one level per text, comparing column 0 and taking the first match. For {"A", "B"}, A
// is found at the top; B is then looked up below A, and only after that is A double-clicked if it
// is closed. The model must therefore already have B's row while A is closed. A null tree or an
// empty path gives false.
bool chooseInTree(QTreeView *tree, const QStringList &path)
{
    QAbstractItemModel *model = tree ? tree->model() : nullptr;
    QModelIndex parent;
    for (int level = 0; model && level < path.size(); ++level) {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            found = index.data().toString() == path.at(level) ? index : found;
        }
        if (!found.isValid()) {
            qWarning().noquote() << "the tree offers no" << path.mid(0, level + 1).join(QLatin1Char('>'));
            return false;
        }
        if (parent.isValid() && !tree->isExpanded(parent)) {
            // The parent may lie outside the viewport, where its rectangle could not be clicked.
            tree->scrollTo(parent);
            if (!doubleClick(tree->viewport(), tree->visualRect(parent).center()))
                return false;
            static_cast<void>(QTest::qWaitFor([&] { return tree->isExpanded(parent); }, 10000));
        }
        parent = found;
    }
    if (!parent.isValid())
        return false;
    tree->scrollTo(parent);
    // A successful click only proves that the viewport was hit; the current index proves that it
    // was this entry.
    return click(tree->viewport(), tree->visualRect(parent).center()) && tree->currentIndex() == parent;
}

QList<QAbstractButton *> subItemButtons(QWidget *root)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>(QStringLiteral("breakdown"))) {
        if (button->isVisible() && button->isCheckable())
            buttons << button;
    }
    // In reading order: rows top to bottom, left to right in a row.
    std::sort(buttons.begin(), buttons.end(), [root](QAbstractButton *a, QAbstractButton *b) {
        // The buttons may have different parents, so their positions are compared in root's
        // coordinates. A row means exactly the same y: (200,10), (10,40), (10,10) sort to (10,10),
        // (200,10), (10,40).
        const QPoint pa = a->mapTo(root, QPoint());
        const QPoint pb = b->mapTo(root, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return buttons;
}

QAbstractButton *visibleButton(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->isEnabled() && button->text().trimmed() == text)
            return button;
    }
    return nullptr;
}

QList<QLineEdit *> visibleLineEditsTopDown(QWidget *root)
{
    QList<QLineEdit *> edits;
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            edits << edit;
    }
    // Only y is compared and std::sort is not stable, so edits on the same row come in no fixed
    // order.
    std::sort(edits.begin(), edits.end(),
        [root](QLineEdit *a, QLineEdit *b) { return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y(); });
    return edits;
}

bool chooseInComboBox(QComboBox *box, const QString &text)
{
    // Aims 8 pixels from the right edge, where the arrow is, because a click further left in an
    // editable box would land in its line edit. A box of 120 by 24 is clicked at (112, 12).
    if (!box || !click(box, QPoint(box->width() - 8, box->height() / 2)))
        return false;
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 10000)) {
        qWarning().noquote() << "the list of" << box->objectName() << "does not show";
        return false;
    }
    const int row = box->findText(text);
    if (row < 0) {
        qWarning().noquote() << "the list offers no" << text;
        // An open list would take the next click meant for another widget.
        box->hidePopup();
        return false;
    }
    // findText() counts rows below the box's root index in its model column, so the index has to
    // be built from the same two.
    const QModelIndex index = box->model()->index(row, box->modelColumn(), box->rootModelIndex());
    list->scrollTo(index);
    return click(list->viewport(), list->visualRect(index).center())
        && QTest::qWaitFor([box, &text] { return box->currentText() == text; }, 10000);
}

// The event is sent directly to the widget and handled before the call returns. No key events are
// involved, so key handlers and shortcuts do not see this text; typeKeys() is the way to exercise
// those.
void typeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

YDKFindWidget *openContentSearch(QWidget *window)
{
    if (!clickAction(window, QStringLiteral("查找替换")))
        return nullptr;
    YDKFindWidget *find = nullptr;
    // The window is looked up again on each poll, since it may be created only after the click.
    if (!QTest::qWaitFor([&] { return (find = window->findChild<YDKFindWidget *>()) && find->isVisible(); }, 10000)) {
        qWarning().noquote() << "the find window does not show";
        return nullptr;
    }
    QRadioButton *content = nullptr;
    for (QRadioButton *radio : find->findChildren<QRadioButton *>())
        content = radio->text() == QStringLiteral("工程内容") ? radio : content;
    if (!content) {
        qWarning().noquote() << "the find window offers no 工程内容";
        return nullptr;
    }
    return click(content) ? find : nullptr;
}

// Goes through the tables of that object name and works on the first one that is visible and has
// an item in its top left cell; false when there is none.
bool nameNewTable(QWidget *modal, const QString &name)
{
    for (QTableWidget *names : modal->findChildren<QTableWidget *>(QStringLiteral("newlastTableList"))) {
        QTableWidgetItem *cell = names->item(0, 0);
        if (!cell || !names->isVisible())
            continue;
        names->setCurrentItem(cell);
        names->editItem(cell);
        // The editor the cell opened; the focus may sit elsewhere while a table opens.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // A focused line edit wins; only without one is the first visible line edit inside the
        // table taken.
        for (QLineEdit *edit : names->findChildren<QLineEdit *>())
            editor = editor ? editor : (edit->isVisible() ? edit : nullptr);
        if (!editor)
            return false;
        // The committed text replaces the selection, so a name already in the cell does not remain
        // in front of the new one.
        editor->selectAll();
        typeText(editor, name);
        // Enter commits the cell.
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegate commits on Enter through a queued call, so the cell still holds its
        // old text until events are processed.
        QApplication::processEvents();
        return cell->text() == name;
    }
    return false;
}

void typeKeys(const QString &text)
{
    for (const QChar ch : text) {
        // The focus is read again for each character and once more before the release, because a
        // key press can open an editor that takes the focus. The rest must then go to that editor.
        // Without any focus the remaining characters are dropped.
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return;
        // The key code is 0 and only the event's text carries the character, so this suits
        // receivers that read text(), not those that test key().
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focus, &press);
        if ((focus = QApplication::focusWidget())) {
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(focus, &release);
        }
        QApplication::processEvents();
    }
}

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus) {
        qWarning() << "no widget has the keyboard focus for" << key;
        return false;
    }
    QTest::keyClick(focus, key, modifiers);
    return true;
}

// Several actions may share the text. Disabled ones and those whose button stays hidden are noted
// as reasons and the search goes on; the first button that is visible in the end decides the
// result.
bool clickAction(QWidget *window, const QString &text)
{
    QStringList reasons;
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text().trimmed() != text)
            continue;
        if (!action->isEnabled()) {
            reasons << QStringLiteral("disabled");
            continue;
        }
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->defaultAction() != action)
                continue;
            // On a ribbon page not shown at the moment: its tab first, as a person chooses it.
            auto *bar = window->findChild<ribbon::RibbonBar *>();
            // Clicks the tab of the page that contains the button and stops once the button shows.
            for (int page = 0; bar && !button->isVisible() && page < bar->pageCount(); ++page) {
                if (bar->page(page)->isAncestorOf(button) && bar->isVisible())
                    click(bar, bar->tabRect(page).center());
            }
            // Beyond the window's edge: the ribbon's arrows scroll the page, as a person scrolls it.
            for (int step = 0;
                 bar && button->isVisible() && step < 20 && !unreachable(button, button->rect().center()).isEmpty();
                 ++step) {
                // The half of the bar in which the button's centre lies, or beyond which it lies,
                // picks the arrow. In a bar 800 wide, a centre at 950 is right of 400 and takes
                // the right arrow, one at -30 the left. The limit of 20 steps ends the loop when
                // scrolling never uncovers the button.
                const bool right = button->mapTo(bar, button->rect().center()).x() > bar->width() / 2;
                QToolButton *arrow = nullptr;
                for (QToolButton *candidate : bar->findChildren<QToolButton *>()) {
                    if (candidate->isVisible() && candidate->arrowType() == (right ? Qt::RightArrow : Qt::LeftArrow))
                        arrow = candidate;
                }
                if (!arrow || !click(arrow))
                    break;
            }
            if (button->isVisible())
                return click(button);
            reasons << QStringLiteral("its button is hidden");
        }
    }
    qWarning().noquote() << "no visible button carries" << text << reasons;
    return false;
}

QStringList sheetTexts(QAxWidget *control)
{
    // QMap gives its values in key order and the keys are "sheet/column/row", so the texts run
    // down one column after the other, not along the rows. Equal texts are all kept.
    return sheetCells(control, 0).values();
}

QAxWidget *visibleControl(QWidget *parent)
{
    // isVisible() also requires every parent to be shown, so a control on a background tab is
    // passed over.
    for (QAxWidget *control : parent->findChildren<QAxWidget *>()) {
        if (control->isVisible())
            return control;
    }
    return nullptr;
}

QTreeWidgetItem *tableItemOf(QTreeWidget *tree, const QString &templateId)
{
    // The template id alone is not enough: an item that carries it without a table id is skipped.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, TemplateIdRole).toString() == templateId
            && !(*it)->data(0, TableIdRole).toString().isEmpty())
            return *it;
    }
    return nullptr;
}

YDKConstructionLogDlg *openConstructionLog(YDKMainWindow *window)
{
    if (!clickAction(window, QStringLiteral("施工日志")))
        return nullptr;
    YDKConstructionLogDlg *log = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            QWidget *sub = window->constructLogSubWindow();
            log = sub && sub->isVisible() ? sub->findChild<YDKConstructionLogDlg *>() : nullptr;
            return log && visibleControl(log);
        },
        10000);
    // The log may be found while its control never shows, so the result of the wait decides and
    // not the pointer.
    return shown ? log : nullptr;
}

bool leaveConstructionLog(YDKMainWindow *window, YDKConstructionLogDlg *log)
{
    auto *back = log->findChild<QPushButton *>(QStringLiteral("backMainPushButton"));
    if (!click(back))
        return false;
    // The log gives way once its write is done: then the project page shows, and the ribbon it
    // brings back lays itself out.
    if (!QTest::qWaitFor([window] { return window->projWidget() && window->projWidget()->isVisible(); }, 10000))
        return false;
    QApplication::processEvents();
    return true;
}

bool openListedProject(YDKMainWindow *window)
{
    QAction *projects = nullptr;
    for (QAction *action : window->backstageView()->findChildren<QAction *>())
        projects = action->text() == QStringLiteral("工程") ? action : projects;
    QWidget *button = projects ? window->backstageView()->widgetForAction(projects) : nullptr;
    if (!button || !button->isVisible())
        return false;
    if (!click(button))
        return false;
    if (!QTest::qWaitFor(
            [window] { return window->openProjectPage() && window->openProjectPage()->isVisible(); }, 10000))
        return false;
    QTableWidget *rows = nullptr;
    // The page can show before its list is filled, so a visible table with at least one row is
    // waited for.
    const bool listed = QTest::qWaitFor(
        [&] {
            for (QTableWidget *table : window->openProjectPage()->findChildren<QTableWidget *>())
                rows = table->isVisible() && table->rowCount() > 0 ? table : rows;
            return rows != nullptr;
        },
        10000);
    if (!listed)
        return false;
    // visualRect() is in the viewport's coordinates, so both clicks go to the viewport and not to
    // the table.
    const QPoint at = rows->visualRect(rows->model()->index(0, 0)).center();
    if (!click(rows->viewport(), at) || !doubleClick(rows->viewport(), at))
        return false;
    return QTest::qWaitFor(
        [window] { return window->currentProject() && window->projWidget() && window->projWidget()->isVisible(); },
        15000);
}

QAxWidget *openTable(YDKMainWindow *window, const QString &templateId)
{
    YDKProjWidget *page = window->projWidget();
    YDKProjTreeWidget *tree = page->projectTree();
    QTreeWidgetItem *item = tableItemOf(tree, templateId);
    if (!item)
        return nullptr;
    // An item below a closed parent has an empty rectangle, which leaves nothing to aim the double
    // click at.
    YDKProjWidget::expandAncestors(item);
    tree->scrollToItem(item);
    if (!doubleClick(tree->viewport(), tree->visualItemRect(item).center()))
        return nullptr;
    YDKExcelWidget *tabs = page->excelWidget();
    const QString tableId = item->data(0, TableIdRole).toString();
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const int current = tabs ? tabs->getCurrentIndex() : -1;
        // The table that was open before may stay current for a while. Its path lacks this table
        // id, so its control is not returned by mistake.
        if (current >= 0 && tabs->getCurrentTabInfo().filePath.contains(tableId) && tabs->getCurrentOcx()
            && tabs->getCurrentOcx()->isVisible())
            return tabs->getCurrentOcx();
        QTest::qWait(20);
    }
    return nullptr;
}

QPoint emptyPlainCell(QAxWidget *control, QPoint after)
{
    // The casts are unchecked: the control's object must be a CellControl whose view is a
    // CellView.
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    const int columns = control->dynamicCall("GetCols(int)", sheet).toInt();
    const int rows = control->dynamicCall("GetRows(int)", sheet).toInt();
    for (int row = after.y(); row < rows; ++row) {
        // Only the first row starts behind `after`; later rows start at column 0. After (3, 2)
        // come (4, 2), (5, 2) and so on, then (0, 3). The default (-1, 0) starts at (0, 0).
        for (int column = row == after.y() ? after.x() + 1 : 0; column < columns; ++column) {
            if (control->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt() == 0
                && control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString().isEmpty()
                && view->rect().contains(view->cellRect(column, row)) && view->cellRect(column, row).width() > 20)
                return {column, row};
        }
    }
    return {-1, -1};
}

QPoint typeIntoEmptyCell(QAxWidget *control, const QString &text, QPoint after)
{
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    // Each refused cell is the start of the next search, so no cell is tried twice and the loop
    // ends at (-1, -1).
    for (QPoint cell = emptyPlainCell(control, after); cell.x() >= 0; cell = emptyPlainCell(control, cell)) {
        if (!click(view, view->cellRect(cell.x(), cell.y()).center()))
            return {-1, -1};
        if (control->dynamicCall("GetCurrentCol()").toInt() != cell.x()
            || control->dynamicCall("GetCurrentRow()").toInt() != cell.y())
            continue;
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(focus, &event);
        // The focus is read again because the committed text may have opened an editor, which then
        // has to get the Enter.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return);
        if (control->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), sheet).toString() == text)
            return cell;
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "the cell did not take the text" << cell;
    }
    return {-1, -1};
}

bool closeCurrentTab(YDKMainWindow *window)
{
    YDKExcelWidget *tabs = window->projWidget()->excelWidget();
    const int index = tabs ? tabs->getCurrentIndex() : -1;
    if (index < 0)
        return false;
    const int before = tabs->tabWidget()->count();
    // A tab without a button on its right side gives null, which click() reports and refuses.
    QWidget *close = tabs->tabWidget()->tabBar()->tabButton(index, QTabBar::RightSide);
    if (!click(close))
        return false;
    QDeadlineTimer deadline(15000);
    // The tab may go only after the click has returned, so the drop in the count is waited for.
    while (tabs->tabWidget()->count() >= before && !deadline.hasExpired())
        QTest::qWait(20);
    return tabs->tabWidget()->count() < before;
}

QStringList fileTexts(YDKProject *project, const QString &tableId)
{
    return fileCells(project, YDKProjectManager::instance()->tableFilePath(project, tableId)).values();
}

QStringList pdfFiles(const QString &folder)
{
    // QDir matches name filters without regard to case by default, so "A.PDF" is listed too. A
    // missing folder gives an empty list.
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

QStringList printedPdfs(
    const QString &folder, const std::function<bool()> &press, const std::function<void(QWidget *)> &fill)
{
    const QStringList before = pdfFiles(folder);
    // Both answers are set up before press(), since a modal window can keep press() from returning
    // until it is answered.
    ExpectedBoxes printedTo({folder});
    ModalAnswer print(QStringLiteral("打印设置"), QStringLiteral("打印"), fill);
    if (!press() || !QTest::qWaitFor([&] { return print.seen(); }, 10000))
        return {};
    QStringList added;
    const bool printed = QTest::qWaitFor(
        [&] {
            // The list is rebuilt on each poll, or a name would be added again every time. With
            // a.pdf there before and a.pdf and b.pdf now, it holds b.pdf; a file overwritten under
            // its old name does not count.
            added.clear();
            for (const QString &name : pdfFiles(folder)) {
                if (!before.contains(name))
                    added.append(name);
            }
            // Both the new file and the one answered box are required, in whichever order they
            // come.
            return !added.isEmpty() && printedTo.answered.size() == 1;
        },
        15000);
    return printed ? added : QStringList();
}

QString pdfText(const QString &path)
{
    QProcess reader;
    // The final "-" sends the text to standard output. When the tool cannot be started, the wait
    // fails and the text is empty.
    reader.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(30000))
        return QString();
    // A text to look for in the result must have its blanks removed as well: "A 1" on one line and
    // "B" on the next become "A1B".
    return QString::fromUtf8(reader.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

QStringList pdfFonts(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdffonts"), {path});
    if (!reader.waitForFinished(30000))
        return {};
    QStringList fonts;
    // Two heading lines, then one font a line, its name first ("ABCDEF+Name").
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QString name = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        // Takes what follows the last plus sign, or the whole name when there is none. The line
        // end at the close of the output leaves an empty last line, which the check drops.
        if (!name.isEmpty())
            fonts << name.section(QLatin1Char('+'), -1);
    }
    // Has to come after the prefixes are gone: "ABCDEF+Name" and "GHIJKL+Name" are two subsets of
    // one font and count once.
    fonts.removeDuplicates();
    fonts.sort();
    return fonts;
}

} // namespace journey
