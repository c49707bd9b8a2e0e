/*
 * Computes each step of a tree walk from an item's place among its siblings, so the step functions
 * keep no state between calls. Forward goes down, then sideways, then climbs; backward is the
 * mirror image. projectTableItems() repeats the forward step and collects the flagged items.
 */
#include "YDKTreeItemWalkers.h"

#include "ProjTreeRole.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// Needs an item with a parent; the callers deal with top-level items first.
bool isLastChild(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    return parent->indexOfChild(item) == parent->childCount() - 1;
}

QTreeWidgetItem *nextSibling(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    return parent->child(parent->indexOfChild(item) + 1);
}

} // namespace

QTreeWidgetItem *nextTreeItem(QTreeWidgetItem *item)
{
    if (item->childCount() > 0)
        return item->child(0);
    if (!item->parent())
        return nullptr;
    if (!isLastChild(item))
        return nextSibling(item);
    return nextSiblingOrUpItem(item->parent());
}

QTreeWidgetItem *nextSiblingOrUpItem(QTreeWidgetItem *item)
{
    if (!item->parent())
        return item;
    QTreeWidgetItem *current = item;
    // Climbs only while the next item up has a parent too, as isLastChild() needs one. With R > A
    // > A1 > X, each an only child, the step from X starts here at A1, climbs to A, stops and
    // returns R.
    while (isLastChild(current) && current->parent()->parent())
        current = current->parent();
    if (isLastChild(current))
        return current->parent(); // the climb ended below a top-level item
    return nextSibling(current);
}

QTreeWidgetItem *previousTreeItem(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return lastDescendantItem(item);
    const int index = parent->indexOfChild(item);
    if (index == 0)
        return parent;
    return lastDescendantItem(parent->child(index - 1));
}

QTreeWidgetItem *lastDescendantItem(QTreeWidgetItem *item)
{
    while (item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    return item;
}

QList<QTreeWidgetItem *> projectTableItems(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> tables;
    QTreeWidgetItem *start = tree ? tree->topLevelItem(0) : nullptr;
    QSet<QTreeWidgetItem *> topLevels;
    for (QTreeWidgetItem *item = start; item;) {
        if (!item->parent())
            topLevels.insert(item);
        if (item->data(0, IsTableRole).toBool())
            tables.append(item);
        item = nextTreeItem(item);
        // A null item, from a childless top-level start, passes this test and ends the loop at its
        // own condition.
        if (item == start || (item && !item->parent() && topLevels.contains(item)))
            break;
    }
    return tables;
}
