// The project page's find dialog and the searches behind it.
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKFindWidget.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKSearchEdit.h"
#include "YDKTreeItemWalkers.h"
#include "YDKWorkspaceShared.h"

#include <QTreeWidgetItem>

using namespace workspace;

namespace {

// Substring match on the name stored under NodeNameRole, ignoring case: "beam" finds "Main Beam
// 2".
bool nameMatches(const QTreeWidgetItem *item, const QString &text)
{
    return item->data(0, NodeNameRole).toString().contains(text, Qt::CaseInsensitive);
}
// The tree's current item; else the first top-level item, or its last item for an upward search.
QTreeWidgetItem *searchStart(QTreeWidget *tree, bool up)
{
    if (!tree)
        return nullptr;
    if (QTreeWidgetItem *current = tree->currentItem())
        return current;
    if (tree->topLevelItemCount() == 0)
        return nullptr;
    return up ? lastDescendantItem(tree->topLevelItem(0)) : tree->topLevelItem(0);
}

// The three parts are joined with no separator, so editPath() has to end with one. The search
// hands this path to findTab, openTable and setCurrentTabByPath alike, which is how an open tab is
// recognised as belonging to a tree item.
QString tablePath(const YDKProject *project, const QTreeWidgetItem *item)
{
    return project->editPath() + item->data(0, TableIdRole).toString() + QStringLiteral(".ydk");
}

// The column goes into x and the row into y. The other points in these searches follow the same
// order, as do the arguments of MoveToCell.
QPoint cursorOf(QAxWidget *control)
{
    return {control->dynamicCall("GetCurrentCol()").toInt(), control->dynamicCall("GetCurrentRow()").toInt()};
}

// Reading order: the row decides, and the column only breaks ties. Cell (5, 2) comes before (1, 3)
// because row 2 is above row 3, although its column is larger.
bool rowFirstLess(const QPoint &a, const QPoint &b)
{
    return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
}

// Steps downward from the hit the cursor stands on until the first collected hit comes round
// again; the first and the last hit in row-then-column order.
QList<QPoint> collectHits(QAxWidget *control, const QString &text)
{
    QList<QPoint> hits;
    // The call limit ends the loop even if the control never returns to the first hit.
    for (int calls = 0; calls < kMaxFindCalls; ++calls) {
        if (control->dynamicCall(kFind, text, 1, 0, 0, 0).toInt() < 1)
            break;
        hits.append(cursorOf(control));
        // A round trip A, B, C, A drops the repeated A. A table with a single hit yields A, A and
        // keeps one entry, which then serves as both first and last.
        if (hits.size() >= 2 && hits.last() == hits.first()) {
            hits.removeLast();
            break;
        }
    }
    if (hits.isEmpty())
        return {};
    // The collection starts wherever the cursor stood, so list order is not table order. Hits (3,
    // 5), (1, 9), (2, 2) give first (2, 2) and last (1, 9). A non-empty result therefore has
    // exactly two points, which searchContent tests for.
    QPoint first = hits.first();
    QPoint last = hits.first();
    for (const QPoint &p : hits) {
        if (rowFirstLess(p, first))
            first = p;
        if (rowFirstLess(last, p))
            last = p;
    }
    return {first, last};
}
} // namespace

void YDKProjWidget::findAndReplace()
{
    YDKEditRecords::writeFunction(QStringLiteral("查找替换"));
    // Opening the dialog again starts a fresh search, so a selected node that matches may count as
    // a hit once more.
    m_findStarted = false;
    if (!m_findDialog) {
        m_findDialog = new YDKDialog(true, nullptr);
        m_findDialog->setFixedSize(480, 252);
        // Closing deletes the dialog, and findDialogDestroyed then clears the pointer so that the
        // next call builds a new one. While it stays open, further calls only bring it forward.
        m_findDialog->setAttribute(Qt::WA_DeleteOnClose);
        // The flags are passed along because setParent with a parent alone would drop the window
        // flags and embed the dialog in the page. Reparenting also hides a widget, so show() has
        // to come afterwards.
        m_findDialog->setParent(this, m_findDialog->windowFlags() | Qt::Tool);
        m_findDialog->raise();
        m_findDialog->setTitle(QStringLiteral("查找和替换"));
        connect(m_findDialog, &QObject::destroyed, this, &YDKProjWidget::findDialogDestroyed);
        auto *panel = new YDKFindWidget(this);
        m_findDialog->setContentWidget(panel);
        connect(panel, &YDKFindWidget::findCatalog, this, &YDKProjWidget::findCatalog);
        connect(panel, &YDKFindWidget::findContent, this, &YDKProjWidget::findContent);
        connect(panel, &YDKFindWidget::replace, this, &YDKProjWidget::replace);
        connect(panel, &YDKFindWidget::updateHeight, m_findDialog, &YDKDialog::updateDialogHeight);
        connect(panel, &YDKFindWidget::findEditChanged, this, &YDKProjWidget::findFlagChanged);
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void YDKProjWidget::findDialogDestroyed()
{
    m_findDialog = nullptr;
}

// A changed search text makes the selected node eligible again; otherwise searchCatalog would step
// past it although it was never tested against the new text.
void YDKProjWidget::findFlagChanged(const QString &)
{
    m_findStarted = false;
}

void YDKProjWidget::findCatalog(bool up, const QString &text)
{
    searchCatalog(up, text);
}

void YDKProjWidget::findContent(bool up, const QString &text)
{
    searchContent(up, text);
}

void YDKProjWidget::replace(
    const QString &findText, const QString &replacement, bool up, bool replaceReadOnly, int mode)
{
    replaceInCurrentTable(findText, replacement, up, replaceReadOnly, mode);
}

void YDKProjWidget::treeItemSearch()
{
    // Every node's name contains the empty text: searching for it would only walk the selection.
    const QString text = m_searchEdit ? m_searchEdit->text() : QString();
    if (!text.isEmpty())
        searchCatalog(false, text);
}

void YDKProjWidget::searchCatalog(bool up, const QString &text)
{
    QTreeWidget *tree = projectTree();
    QTreeWidgetItem *start = searchStart(tree, up);
    const auto select = [tree](QTreeWidgetItem *item) {
        tree->setCurrentItem(item);
        expandAncestors(item);
        tree->scrollToItem(item);
    };
    if (start) {
        if (up) {
            // The start node is tested last, once the walk has come round to it.
            QTreeWidgetItem *item = previousTreeItem(start);
            // The walk ends on a match, on coming back to the start, or on running out of items.
            // In the last case item is null and the test after the loop fails.
            for (; item && item != start; item = previousTreeItem(item)) {
                if (nameMatches(item, text)) {
                    select(item);
                    return;
                }
            }
            if (item == start && nameMatches(start, text)) {
                select(start);
                return;
            }
        } else {
            // A selected match counts as the hit until a search has moved on from it.
            if (nameMatches(start, text) && start->isSelected() && !m_findStarted) {
                select(start);
                m_findStarted = true;
                return;
            }
            // The start node is not tested in this loop. If it is the only match and has already
            // counted as a hit, repeating the downward search ends in the message below.
            for (QTreeWidgetItem *item = nextTreeItem(start); item && item != start; item = nextTreeItem(item)) {
                if (nameMatches(item, text)) {
                    select(item);
                    m_findStarted = true;
                    return;
                }
            }
        }
    }
    // Reached as well when there is no tree or the tree is empty, since start is null then.
    YDKMessageBox::showInfo(QStringLiteral("没有找到符合条件的工程目录表"), this);
}

// Returns the first and last hit of one table, or an empty list without a hit. An open table is
// searched in its own tab, any other in a hidden control. The user's tab and cursor are put back,
// because findInCurrentTable continues from them.
QList<QPoint> YDKProjWidget::findInTableFile(QTreeWidgetItem *item, bool up, const QString &text)
{
    const QString tableId = item->data(0, TableIdRole).toString();
    const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableId);
    if (!m_treeItems.contains(tableId))
        YDKMessageBox::showInfo(QStringLiteral("数据错误"), this);
    YDKExcelWidget *tabs = excelWidget();
    const int tab = tabs ? tabs->findTab(path) : -1;
    const int direction = up ? 0 : 1;
    QList<QPoint> range;
    if (tab >= 0) {
        const int currentTab = tabs->getCurrentIndex();
        if (tab != currentTab)
            tabs->setCurrentIndex(tab);
        QAxWidget *control = tabs->getTabInfoList().value(tab).ocx;
        if (control) {
            // Both the search and collectHits move the cursor, so its position is taken
            // beforehand. Without the move back, the next step would start from the last collected
            // hit and skip others.
            const QPoint cursor = cursorOf(control);
            // This call, in the asked direction (0 up, 1 down), puts the cursor on some hit.
            // collectHits then goes round downward from there, whatever the direction.
            if (control->dynamicCall(kFind, text, direction, 0, 0, 0).toInt() >= 1) {
                range = collectHits(control, text);
                control->dynamicCall("MoveToCell(int, int)", cursor.x(), cursor.y());
            }
        }
        if (tabs->getCurrentIndex() != currentTab)
            tabs->setCurrentIndex(currentTab);
        return range;
    }
    try {
        YDKHiddenTable table(m_project, path);
        if (table.control()->dynamicCall(kFind, text, direction, 0, 0, 0).toInt() >= 1)
            range = collectHits(table.control(), text);
    } catch (const YDKException &) {
        // The failed table counts as having no hit, so searchContent goes on to the next item
        // after the message.
        YDKMessageBox::showInfo(QStringLiteral("文件打开失败"), this);
        return {};
    }
    return range;
}

// Moves the user to a hit in this item's table. Returns 1 when the cursor was placed, and 2 when
// the table has no further hit in this direction or no control, which sends searchContent on to
// the next item.
int YDKProjWidget::findInCurrentTable(QTreeWidgetItem *item, int firstCol, int firstRow, int lastCol, int lastRow,
    bool up, const QString &text, bool wrapped)
{
    // A table entered afresh is entered from its near end: the last hit going up, the first going
    // down.
    const QPoint target = up ? QPoint(lastCol, lastRow) : QPoint(firstCol, firstRow);
    const QString path = tablePath(m_project, item);
    YDKExcelWidget *tabs = excelWidget();
    if (!tabs)
        return 2;
    // The control is fetched at the moment of the move, because the current tab changes between
    // the creation of this helper and its use.
    const auto moveTo = [tabs](const QPoint &cell) {
        if (QAxWidget *control = tabs->getCurrentOcx())
            control->dynamicCall("MoveToCell(int, int)", cell.x(), cell.y());
    };
    const int tab = tabs->findTab(path);
    if (tab < 0) {
        // Opened as the tree opens it, so the table shows the same cells and relation row
        // whichever way the user reached it.
        if (YDKProjWidgetExcel *group = excelGroup())
            group->openTableOfSearch(item);
        else
            tabs->openTable(path, item->data(0, NodeNameRole).toString(), nullptr, QString(), false, false, false);
        tabs->setCurrentTabByPath(path);
        moveTo(target);
        return 1;
    }
    // Only the table already in front continues from its cursor. Another tab, or the start table
    // reached again after a full round, begins at the target hit.
    if (tab != tabs->getCurrentIndex() || wrapped) {
        tabs->setCurrentIndex(tab);
        moveTo(target);
        return 1;
    }
    QAxWidget *control = tabs->getCurrentOcx();
    if (!control)
        return 2;
    const QPoint before = cursorOf(control);
    control->dynamicCall(kFind, text, up ? 0 : 1, 0, 0, 0);
    const QPoint after = cursorOf(control);
    // The control's search runs on past the table's end; compared in row-then-column order, so a
    // hit behind the cursor in a later column is not taken for the next one.
    const bool passedEnd = up ? after == QPoint(lastCol, lastRow) && !rowFirstLess(QPoint(firstCol, firstRow), before)
                              : after == QPoint(firstCol, firstRow) && !rowFirstLess(before, QPoint(lastCol, lastRow));
    // With hits from (2, 3) to (2, 9) and the cursor on (2, 9), a downward search lands on (2, 3).
    // The cursor was not before the last hit, so this is a wrap: the cursor goes back and the
    // search leaves the table. From (1, 1) the same landing is a real hit.
    if (passedEnd) {
        control->dynamicCall("MoveToCell(int, int)", before.x(), before.y());
        return 2;
    }
    return 1;
}

// Walks the tree from the start item, one full round at most, and stops at the first table where
// findInCurrentTable places the cursor. The start table may be visited twice: first from its
// cursor onward, then after the round for the part on the other side.
void YDKProjWidget::searchContent(bool up, const QString &text)
{
    QTreeWidget *tree = projectTree();
    YDKExcelWidget *tabs = excelWidget();
    QTreeWidgetItem *start = searchStart(tree, up);
    bool wrapped = false;
    bool cursorKnown = false;
    QPoint startCursor;
    QList<QPoint> tail;
    QTreeWidgetItem *item = start;
    while (item && tabs) {
        if (isTableCandidate(item)) {
            const QList<QPoint> range = findInTableFile(item, up, text);
            if (range.size() == 2) {
                const int tab = tabs->findTab(tablePath(m_project, item));
                if (item == start && !cursorKnown && tab >= 0 && tab == tabs->getCurrentIndex()
                    && tabs->getCurrentOcx()) {
                    // Taken before findInCurrentTable can move the cursor, and only if the start
                    // table is the front tab. Without it there is no second visit to the start
                    // table.
                    startCursor = cursorOf(tabs->getCurrentOcx());
                    cursorKnown = true;
                }
                if (findInCurrentTable(item, range[0].x(), range[0].y(), range[1].x(), range[1].y(), up, text, wrapped)
                    == 1) {
                    tree->setCurrentItem(item);
                    return;
                }
            }
        }
        if (wrapped)
            break;
        item = up ? previousTreeItem(item) : nextTreeItem(item);
        wrapped = item == start;
        tail = wrapped && cursorKnown ? findInTableFile(start, up, text) : QList<QPoint>();
        if (!wrapped)
            continue;
        // Back at the start: only a hit on the other side of the start cursor is left.
        if (tail.isEmpty())
            break;
        // Going down from start cursor (1, 10), a first hit at (3, 4) lies before it and earns one
        // more pass, with wrapped set. A first hit at (3, 12) does not, and neither does one
        // exactly on the cursor.
        const bool before = up ? rowFirstLess(startCursor, tail[1]) : rowFirstLess(tail[0], startCursor);
        if (!before)
            break;
    }
    YDKMessageBox::showInfo(QStringLiteral("没有找到符合条件的表格内容！"), this);
}
