// Pre-order steps through the items of a tree widget, for the searches in the project tree.
// A walk stays inside the subtree of one top-level item: forward from its last item it comes
// back to the top-level item, backward from the top-level item it goes to its last item.
#pragma once

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

// The first child; else the next sibling or the next item after the parent's subtree; null
// for a top-level item without children.
QTreeWidgetItem *nextTreeItem(QTreeWidgetItem *item);
// The parent for a first child; else the last item of the previous sibling's subtree; for a
// top-level item the last item of its own subtree.
QTreeWidgetItem *previousTreeItem(QTreeWidgetItem *item);
// The deepest last descendant; the item itself when it has no children.
QTreeWidgetItem *lastDescendantItem(QTreeWidgetItem *item);
// The item after the item's subtree; a top-level item when the climb ends at one.
QTreeWidgetItem *nextSiblingOrUpItem(QTreeWidgetItem *item);

// The table items (IsTableRole) met in pre-order from the tree's first top-level item until the
// walk comes back to it, as every command over all tables of a project walks. The walk also
// ends at a top-level item it has already passed, so several top-level items cannot loop.
QList<QTreeWidgetItem *> projectTableItems(QTreeWidget *tree);
