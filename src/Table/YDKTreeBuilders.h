// Builders of the workspace's item trees: directory items from a project's directory tree,
// lookups in the node map (node id -> item), and the division tree of a project work from the
// document service's JSON.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QStandardItemModel;
class QTreeWidgetItem;
class YDKDirectoryTreeNode;
struct YDKDirectoryTreeNodeInfo;

using YDKTreeItemMap = QHash<QString, QTreeWidgetItem *>;

// Sets the roles from node id to order index (256 to 263) from the node's record.
void setDirectoryNodeRoles(QTreeWidgetItem *item, const YDKDirectoryTreeNodeInfo &info);

// Adds an item per shown child of node under parent, recursively. Folders are always shown;
// tables of tree type 3 or 4, not-imported tables and imported files are not. With applyHidden,
// items of nodes that are not visible are hidden in their tree.
void directoryTreeToItems(QTreeWidgetItem *parent, const YDKDirectoryTreeNode *node, bool applyHidden);

// The lookups compare texts ignoring case and return the first match in the map's order.
QTreeWidgetItem *findTemplateItem(const YDKTreeItemMap &items, const QString &templateId);
QTreeWidgetItem *findTableItem(const YDKTreeItemMap &items, const QString &tableId);
bool hasItemNamed(const YDKTreeItemMap &items, const QString &name);
// The special node of a search tag: project tables, which share their template's tag, are
// never the answer.
QTreeWidgetItem *findItemBySearchTag(const YDKTreeItemMap &items, const QString &searchTag);

// The counter of a new table: the largest counter among the project's tables of the template
// (compared ignoring case) + 1; 1 when there is none.
int nextTableCounter(const YDKTreeItemMap &items, const QString &templateId);
// A new table item under parent, after its last child that is not a user folder (those stay at
// the end), entered in items under tableId.
QTreeWidgetItem *addTableItem(YDKTreeItemMap &items, QTreeWidgetItem *parent, const QString &parentId,
    const QString &tableId, const QString &name, const QString &templateId, int counter, int orderIndex);

// Fills model with the divisions of the JSON reply (parents before children), collects the
// names attached to a parent (flood type 2) as "A-B", and hands the order of the divisions to
// the division-order registry. A parse error or a state other than "200" changes nothing.
void divisionTreeToModel(QStandardItemModel *model, QHash<QString, QString> &attachedNames, const QByteArray &json);
// The names of such an attached text, in order: split where divisionTreeToModel joined them
// ("-") and at the "，", "." and "。" that texts of the service separate them with; empty parts
// give no name.
QStringList attachedNameList(const QString &text);
