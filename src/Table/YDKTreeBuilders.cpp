#include "YDKTreeBuilders.h"
#include "YDKTableLog.h"

#include "ProjTreeRole.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKDivsionOrderManager.h"
#include "YDKImportMark.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTreeWidget>

namespace {

bool isShown(const YDKDirectoryTreeNodeInfo &info)
{
    if (info.tableId.isEmpty())
        return true;
    return info.treeType != 3 && info.treeType != 4 && !info.notImported && !YDKImportMark::marks(info.modelId);
}

bool sameText(const QVariant &value, const QString &text)
{
    return value.toString().compare(text, Qt::CaseInsensitive) == 0;
}

QTreeWidgetItem *findByRole(const YDKTreeItemMap &items, int role, const QString &text)
{
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value() && sameText(it.value()->data(0, role), text))
            return it.value();
    }
    return nullptr;
}

int jsonInt(const QJsonValue &value)
{
    return value.isString() ? value.toString().toInt() : value.toInt();
}

} // namespace

void setDirectoryNodeRoles(QTreeWidgetItem *item, const YDKDirectoryTreeNodeInfo &info)
{
    item->setData(0, NodeIdRole, info.treeId);
    item->setData(0, NodeNameRole, info.nodeName);
    item->setData(0, TemplateIdRole, info.modelId);
    item->setData(0, TableIdRole, info.tableId);
    item->setData(0, TableNameRole, info.tableName);
    item->setData(0, IsTableRole, info.notImported);
    item->setData(0, ParentIdRole, info.parentId);
    item->setData(0, OrderIndexRole, info.orderIndex);
}

void directoryTreeToItems(QTreeWidgetItem *parent, const YDKDirectoryTreeNode *node, bool applyHidden)
{
    if (!parent || !node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        const YDKDirectoryTreeNode *child = node->child(i);
        const YDKDirectoryTreeNodeInfo &info = child->info();
        if (!isShown(info))
            continue;
        auto *item = new QTreeWidgetItem;
        if (!info.modelId.isEmpty()) {
            item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/template.png")));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/filefolder.png")));
        }
        item->setText(0, info.nodeName);
        setDirectoryNodeRoles(item, info);
        parent->addChild(item);
        if (applyHidden && item->treeWidget() && !info.visible)
            item->setHidden(true);
        directoryTreeToItems(item, child, applyHidden);
    }
}

QTreeWidgetItem *findTemplateItem(const YDKTreeItemMap &items, const QString &templateId)
{
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QTreeWidgetItem *item = it.value();
        if (!item || !sameText(item->data(0, TemplateIdRole), templateId))
            continue;
        const int treeType = item->data(0, TreeTypeRole).toString().toInt();
        if (!item->data(0, IsTableRole).toBool() && treeType != 3 && treeType != 4)
            return item;
    }
    return nullptr;
}

int nextTableCounter(const YDKTreeItemMap &items, const QString &templateId)
{
    int largest = 0;
    for (QTreeWidgetItem *item : items) {
        if (item && item->data(0, IsTableRole).toBool() && sameText(item->data(0, TemplateIdRole), templateId))
            largest = qMax(largest, item->data(0, TableCounterRole).toInt());
    }
    return largest + 1;
}

QTreeWidgetItem *addTableItem(YDKTreeItemMap &items, QTreeWidgetItem *parent, const QString &parentId,
    const QString &tableId, const QString &name, const QString &templateId, int counter, int orderIndex)
{
    auto *item = new QTreeWidgetItem(0);
    item->setText(0, name);
    item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/table.png")));
    item->setData(0, TableCounterRole, counter);
    item->setData(0, NodeIdRole, tableId);
    item->setData(0, NodeNameRole, name);
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TableIdRole, tableId);
    item->setData(0, TableNameRole, name);
    item->setData(0, IsTableRole, true);
    item->setData(0, ParentIdRole, parentId);
    item->setData(0, OrderIndexRole, orderIndex);
    int position = 0;
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        if (parent->child(i)->data(0, TreeTypeRole).toInt() != 3) {
            position = i + 1;
            break;
        }
    }
    parent->insertChild(position, item);
    if (item->treeWidget())
        item->setHidden(false);
    items.insert(tableId, item);
    return item;
}

QTreeWidgetItem *findTableItem(const YDKTreeItemMap &items, const QString &tableId)
{
    return findByRole(items, TableIdRole, tableId);
}

bool hasItemNamed(const YDKTreeItemMap &items, const QString &name)
{
    return findByRole(items, NodeNameRole, name) != nullptr;
}

QTreeWidgetItem *findItemBySearchTag(const YDKTreeItemMap &items, const QString &searchTag)
{
    // A project table carries the tag of its template too. Callers look for the special
    // template or folder to file under; a table found by the hash's order would take folders
    // the tree cannot place again when the project is reopened.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QTreeWidgetItem *item = it.value();
        if (item && !item->data(0, IsTableRole).toBool() && sameText(item->data(0, SearchTagRole), searchTag))
            return item;
    }
    return nullptr;
}

QStringList attachedNameList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[-，.。]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

void divisionTreeToModel(QStandardItemModel *model, QHash<QString, QString> &attachedNames, const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcTable).noquote() << QStringLiteral("获取分部树解析JSON错误:\r\n错误状态码：") + error.errorString();
        return;
    }
    const QJsonObject root = doc.object();
    // The service sends the state as text; a number reads as 0.
    if (root.value(QLatin1String("state")).toString().toInt() != 200)
        return;

    QHash<QString, QStandardItem *> itemsById;
    QHash<int, QString> order;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject entry = data.at(i).toObject();
        const QString id = QString::number(jsonInt(entry.value(QLatin1String("id"))));
        const QString name = entry.value(QLatin1String("jyp_name")).toString().trimmed().remove(QLatin1Char('\n'));
        const QString parentId = QString::number(jsonInt(entry.value(QLatin1String("jyp_pid"))));
        const int floodType = jsonInt(entry.value(QLatin1String("flood_type")));

        if (floodType == 2) {
            auto found = attachedNames.find(parentId);
            if (found == attachedNames.end())
                attachedNames.insert(parentId, name);
            else
                found.value() += QStringLiteral("-%1").arg(name);
        } else {
            auto *item = new QStandardItem(name);
            item->setData(id, DivisionIdRole);
            item->setData(name, NodeNameRole);
            item->setData(floodType, DivisionFloodTypeRole);
            item->setData(parentId, DivisionParentIdRole);
            if (QStandardItem *parent = itemsById.value(parentId))
                parent->appendRow(item);
            else if (model && parentId == QLatin1String("0"))
                model->appendRow(item);
            // An item attached nowhere still takes its children; they stay unseen with it.
            itemsById.insert(id, item);
            order.insert(i, name);
        }
        QCoreApplication::processEvents();
    }
    // Items attached nowhere belong to no model; deleting them takes their children along.
    QList<QStandardItem *> detached;
    for (QStandardItem *item : qAsConst(itemsById)) {
        if (!item->parent() && !item->model())
            detached.append(item);
    }
    qDeleteAll(detached);
    YDKDivsionOrderManager::instance()->setOrderTable(order);
}
