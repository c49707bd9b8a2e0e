/*
 * Lets a project tree be searched by typing and rearranged by dragging. A left press records the
 * item under the pointer; a drop that started in the same tree takes that record as the moved item
 * and the item under the drop as its new parent. The move is checked first, then sent to the
 * server, and the tree is relinked after the server agrees. Search runs depth first below the
 * first top-level item.
 */
#include "YDKProjTreeWidget.h"

#include "ProjTreeRole.h"
#include "YDKMessageBox.h"
#include "YDKServerManager.h"
#include "YDKWorkspaceShared.h"

#include <QApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>

using namespace workspace;

namespace {

// Gives the order index for an item appended below this one: 1 under a childless item, otherwise
// one more than the last child's index, so a last child at 4 gives 5. Earlier children are not
// looked at.
int lastChildOrder(const QTreeWidgetItem *item)
{
    const int n = item->childCount();
    return n == 0 ? 1 : item->child(n - 1)->data(0, OrderIndexRole).toInt() + 1;
}

// Climbs from item through its parents until root turns up. The item counts as part of its own
// subtree, so moveNode also refuses a drop of an item onto itself.
bool isInSubtree(const QTreeWidgetItem *item, const QTreeWidgetItem *root)
{
    for (; item; item = item->parent()) {
        if (item == root)
            return true;
    }
    return false;
}

} // namespace

YDKProjTreeWidget::YDKProjTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
}

YDKProjTreeWidget::~YDKProjTreeWidget() = default;

void YDKProjTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the recorded item alone. A press on empty space records null, which
    // moveNode later refuses.
    if (event->button() == Qt::LeftButton) {
        m_pressedItem = itemAt(event->pos());
        m_pressPos = event->pos();
    }
    QTreeWidget::mousePressEvent(event);
}

void YDKProjTreeWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Rebuilt as a plain press and sent through mousePressEvent, so the recorded item is refreshed
    // too. The base class's double-click handler is not called.
    QMouseEvent press(QEvent::MouseButtonPress, event->localPos(), event->windowPos(), event->screenPos(),
        event->button(), event->buttons(), event->modifiers(), event->source());
    mousePressEvent(&press);
}

void YDKProjTreeWidget::enterEvent(QEvent *event)
{
    // The tree itself takes no focus; typed keys reach its search through the scroll bar.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this)
        focus->clearFocus();
    setFocus(Qt::OtherFocusReason);
    verticalScrollBar()->setFocus(Qt::OtherFocusReason);
    QTreeWidget::enterEvent(event);
}

void YDKProjTreeWidget::keyboardSearch(const QString &search)
{
    QTreeWidgetItem *top = topLevelItem(0);
    if (top && searchChildren(top, search))
        return;
    YDKMessageBox::showSmallInfo(QStringLiteral("没有找到合适的模板或表格！"), this);
}

bool YDKProjTreeWidget::searchChildren(QTreeWidgetItem *item, const QString &text)
{
    // A match does not end the descent: the child's own subtree is still searched, and a hit there
    // becomes the current item instead. With "A1" above "A1-02", typing "A1" ends on "A1-02".
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        // Folders have no template id and never match.
        const bool match = !child->data(0, TemplateIdRole).toString().isEmpty()
            && child->data(0, NodeNameRole).toString().contains(text, Qt::CaseSensitive);
        if (match) {
            setCurrentItem(child);
            item->setExpanded(true);
        }
        if (searchChildren(child, text) || match)
            return true;
    }
    return false;
}

void YDKProjTreeWidget::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->setAccepted(false);
        return;
    }
    m_dropTarget = itemAt(event->pos());
    moveNode(m_pressedItem, m_dropTarget);
    // The move is done; Qt must not move or copy anything itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

bool YDKProjTreeWidget::moveNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    // A top-level item has no parent to be taken from, so it cannot be moved.
    if (!dragged || !target || !dragged->parent())
        return false;
    const bool folder = dragged->data(0, TreeTypeRole).toInt() == kUserFolder;
    const bool table = dragged->data(0, IsTableRole).toBool() && !target->data(0, IsTableRole).toBool();
    if (!folder && !table)
        return false;
    // A folder dropped into its own subtree would cut it off from the tree.
    if (isInSubtree(target, dragged))
        return false;

    const QString nodeId = dragged->data(0, NodeIdRole).toString();
    const QString targetId = target->data(0, NodeIdRole).toString();
    // Taken while the dragged item is still in place: a folder that is its parent's last child at
    // 3 and is dropped on that same parent gets 4.
    const int order = lastChildOrder(target);
    YDKServerManager *server = YDKServerManager::instance();
    const int result
        = folder ? server->changeDiyParent(nodeId, targetId, order) : server->changeTableParent(nodeId, targetId);
    if (result != 1) {
        YDKMessageBox::showInfo(QStringLiteral("移动失败"), this);
        return false;
    }
    // removeChild does not delete the item, it only unlinks it. Until addChild below, no tree owns
    // it, so no return may come between the two.
    dragged->parent()->removeChild(dragged);
    dragged->setData(0, ParentIdRole, targetId);
    if (folder)
        dragged->setData(0, OrderIndexRole, order);
    target->addChild(dragged);
    return true;
}
