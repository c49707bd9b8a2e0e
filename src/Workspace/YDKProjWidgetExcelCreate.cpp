// Tables from templates: the creation request with its relation list, one table per template,
// and the request forms filled from their main table.
#include "YDKProjWidgetExcel.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKContextCreator.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKFolderProbe.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKTableRelations.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

// The order index of the parent's last child; empty when it has none.
int lastChildOrder(QTreeWidgetItem *parent, int none)
{
    const int count = parent->childCount();
    // Only the last child is read, so the result is the highest index only while the siblings
    // stand in ascending order.
    return count ? parent->child(count - 1)->data(0, OrderIndexRole).toInt() : none;
}

} // namespace

// Passes an empty logDay, which lets the first table be revealed in the tree; with a day given,
// createTableFromTemplate skips that step.
void YDKProjWidgetExcel::doNewExcel(
    const QString &name, const QString &templateId, QStringList &relations, QString &tableIds)
{
    doNewExcel(name, templateId, relations, tableIds, QString());
}

void YDKProjWidgetExcel::doNewExcelFromTool(
    const QString &name, const QString &templateId, QStringList &relations, QString &tableIds, const QString &logDay)
{
    doNewExcel(name, templateId, relations, tableIds, logDay);
}

// tableIds changes meaning on the way: during the loop it holds the main table's id, which the
// request forms look up, and at the end it becomes the comma-joined ids of every table made. For
// template A with relations B and C, yielding ids 1, 2 and 3, it goes from "1" to "1,2,3". The
// caller's relations list is changed too, as A is put in front.
void YDKProjWidgetExcel::doNewExcel(
    const QString &name, const QString &templateId, QStringList &relations, QString &tableIds, const QString &logDay)
{
    // The main template must come first, since a request form later in the list needs the main
    // table's id.
    relations.prepend(templateId);
    QStringList created;
    QString firstId;
    m_tablesMade = 0;
    // The count is -1 outside a request. The guard restores that on each return and on a throw, so
    // later messages don't report this request's tables.
    const auto endRequest = qScopeGuard([this] { m_tablesMade = -1; });
    for (int i = 0; i < relations.size(); ++i) {
        const QString t = relations.at(i);
        QTreeWidgetItem *node = m_treeItems ? findTemplateItem(*m_treeItems, t) : nullptr;
        // A template without a node in the tree is skipped, and the rest of the request goes on.
        if (!node)
            continue;
        const QString nodeId = node->data(0, NodeIdRole).toString();
        const int orderIndex = node->data(0, OrderIndexRole).toInt();
        QTreeWidgetItem *tagged = m_treeItems->value(nodeId);
        QString made;
        try {
            // The main template is made plainly even when its own node carries the request form
            // tag, because it has no other table to be filled from.
            if (tagged && tagged->data(0, SearchTagRole).toString() == kRequestFormTag && t != templateId) {
                // A request form needs its main table; before that exists there is nothing to fill from.
                QTreeWidgetItem *mainItem = m_treeItems->value(tableIds);
                if (!mainItem)
                    continue;
                const QString mainId = mainItem->data(0, NodeIdRole).toString();
                const QString subItem = subItemNameOf(editFile(mainId));
                // Entry 0 is templateId and this branch excludes it, so i is at least 1 here and a
                // request form is never revealed.
                made = createFilledTable(
                    name, nodeId, t, mainId, orderIndex, mainItem->data(0, NodeNameRole).toString(), subItem, i == 0);
            } else {
                made = createTableFromTemplate(name, nodeId, t, templateId, orderIndex, QString(), logDay, i == 0);
                if (i == 0)
                    firstId = made;
            }
        } catch (const YDKException &e) {
            // The text is built while the guard's count still stands, so it can say how many
            // tables were made before the failure.
            throw YDKException(creationFailureText(e.message()));
        }
        // An empty id ends the whole request: later templates are not tried and no group is saved.
        if (made.isEmpty())
            return;
        if (t == templateId)
            tableIds = made;
        created.append(made);
        ++m_tablesMade;
    }
    // A request that made nothing has no group to save and nothing to open.
    if (created.isEmpty())
        return;
    // A refused group is said; the tables made stay and the first still opens. Without a main
    // table (its template has no node) there is no table to keep the group under.
    if (!tableIds.isEmpty()) {
        // The group is learned locally only after the save succeeded, so a refused group is not
        // remembered.
        if (YDKTableRelations::save(tableIds, created, this))
            learnLotGroup(tableIds, created);
    }
    // firstId stays empty when the main template has no node; the first related table is opened
    // instead.
    const QString path
        = YDKProjectManager::instance()->tableFilePath(m_project, firstId.isEmpty() ? created.first() : firstId);
    if (templateId != m_logTemplateId && m_excelWidget) {
        // openTable takes the list by pointer. Giving it a copy keeps created intact for the join
        // at the end.
        QStringList related = created;
        const int tab = m_excelWidget->openTable(path, name, &related) >= 0 ? m_excelWidget->findTab(path) : -1;
        if (tab >= 0)
            m_excelWidget->setCurrentIndex(tab);
        // The creator writes into the new table's control only; a table that did not open leaves
        // whichever tab is current untouched.
        if (m_contextCreator && tab >= 0 && m_excelWidget->getCurrentIndex() == tab)
            m_contextCreator->create(path, m_excelWidget->getCurrentOcx());
    }
    tableIds = created.join(QLatin1Char(','));
}

// values holds name, template id, related template ids and a close flag, in that order.
// QList::value returns an invalid QVariant past the end, so a missing flag reads as false and a
// missing name or template id stops here.
void YDKProjWidgetExcel::doNewExcelFromWork(const QVariantList &values)
{
    const QString name = values.value(0).toString();
    const QString templateId = values.value(1).toString();
    if (name.isEmpty() || templateId.isEmpty())
        return;
    QStringList related = values.value(2).toStringList();
    QString tableIds;
    doNewExcel(name, templateId, related, tableIds, QString());
    if (values.value(3).toBool() && m_excelWidget)
        m_excelWidget->closeTab(m_excelWidget->findTab(editFile(tableIds)), false, false);
    if (!tableIds.isEmpty())
        publishTopic(LumoTopics::ProjExcelNewTableID, {tableIds});
}

// Returns the new table's id, or an empty string when registration failed. The unnamed parameter
// is ignored.
QString YDKProjWidgetExcel::createTableFromTemplate(const QString &name, const QString &nodeId,
    const QString &templateId, QString mainTemplateId, int orderIndex, QString, QString logDay, bool reveal)
{
    // Only a related template looks for a mirror path derived from the main template; the main
    // table passes a default one.
    const MirrorPath mirror
        = templateId != mainTemplateId ? mirrorPathOfTemplate(mainTemplateId, templateId) : MirrorPath();
    NewTable table;
    if (!registerNewTable(name, nodeId, templateId, mainTemplateId, orderIndex, mirror, false, 0, table))
        return QString();
    QTreeWidgetItem *item
        = addTableItem(table.parent, table.parentId, table.id, name, templateId, table.counter, table.order);
    // A day's log is filled (weather, date) without a tab; its name carries the day.
    if (templateId == m_logTemplateId && !logDay.isEmpty() && m_excelWidget)
        m_excelWidget->openTableHidden(table.path, logDay);
    if (logDay.isEmpty() && reveal)
        revealTable(table.parent, item, table.path);
    return table.id;
}

// Order matters: the file is copied, its parent found, then the table uploaded. A failed placement
// or upload removes the local copy. No tree item is made for the table here; callers add it from
// the filled NewTable once this returns true.
bool YDKProjWidgetExcel::registerNewTable(const QString &name, const QString &nodeId, const QString &templateId,
    const QString &relation, int orderIndex, const MirrorPath &mirror, bool anyKind, int emptyOrder, NewTable &table)
{
    if (!copyTemplate(templateId, table.id, table.path))
        return false;
    QTreeWidgetItem *target = m_treeItems ? m_treeItems->value(nodeId) : nullptr;
    // orderIndex goes in by reference and may come back as the mirror folder's index, so the
    // upload below sends the index of the final parent, while table.order is the table's own place
    // among its siblings.
    if (!placeNewTable(target, nodeId, orderIndex, mirror, anyKind, table.parent, table.parentId)) {
        QFile::remove(table.path);
        return false;
    }
    // With a last child at 4 the table gets 5. Under an empty parent, emptyOrder 0 gives 1 and
    // emptyOrder -1 gives 0.
    table.order = lastChildOrder(table.parent, emptyOrder) + 1;
    table.counter = nextTableCounter(templateId);
    if (YDKServerManager::instance()->uploadNewExcel(table.id, name, templateId, projectIdOf(m_project), orderIndex,
            table.parentId, relation, table.counter, table.path, false)
        < 0) {
        QFile::remove(table.path);
        YDKMessageBox::showInfo(creationFailureText(kTextFileCreateFailed), this);
        return false;
    }
    return true;
}

// Registers first and fills afterwards, since the hidden table works on the copied file. Unlike
// createTableFromTemplate, it records the main table's id, not a template id, as the relation.
QString YDKProjWidgetExcel::createFilledTable(const QString &name, const QString &nodeId, const QString &templateId,
    const QString &mainTableId, int orderIndex, const QString &mainTableName, QString subItemName, bool reveal)
{
    NewTable created;
    if (!registerNewTable(
            name, nodeId, templateId, mainTableId, orderIndex, mirrorPathOfTable(mainTableId), true, -1, created))
        return QString();

    {
        // The inner block destroys the hidden table before the tree item is added and possibly
        // revealed.
        YDKHiddenTable table(m_project, created.path);
        fillRequestForm(table, mainTableName, subItemName);
        // The unfilled copy stays when the save cannot be read back.
        if (!table.writeBack()) {
            YDKMessageBox::showInfo(creationFailureText(kTextFileCreateFailed), this);
            return QString();
        }
    }
    QTreeWidgetItem *item
        = addTableItem(created.parent, created.parentId, created.id, name, templateId, created.counter, created.order);
    if (reveal)
        revealTable(created.parent, item, created.path);
    return created.id;
}

QString YDKProjWidgetExcel::creationFailureText(const QString &text) const
{
    // Covers both -1, outside a request, and 0, when the first table fails. With 2 tables made, a
    // second line naming that number is added.
    if (m_tablesMade <= 0)
        return text;
    return text + QStringLiteral("\n已生成%1张表格，其余表格未生成").arg(m_tablesMade);
}

int YDKProjWidgetExcel::nextTableCounter(const QString &templateId) const
{
    // The leading :: picks the free function; without it the name would resolve to this member.
    // Without a tree the count starts at 1.
    return m_treeItems ? ::nextTableCounter(*m_treeItems, templateId) : 1;
}

// Uses the project's local template file if present, otherwise downloads it to that same place
// first. tableId and path are set before any step can fail, so they mean something only when true
// is returned.
bool YDKProjWidgetExcel::copyTemplate(const QString &templateId, QString &tableId, QString &path)
{
    const QString templateFile = m_project->projectData()->templateFilePath(templateId);
    tableId = newTableId();
    path = editFile(tableId);
    if (fileExists(templateFile)) {
        // This failure throws instead of showing a message; doNewExcel catches it and adds the
        // count of tables made.
        if (!copyFile(templateFile, path, true))
            throw YDKException(kTextFileCreateFailed);
        return true;
    }
    YDKServerManager *server = YDKServerManager::instance();
    if (server->downloadTemplate(templateId, templateFile) < 1) {
        YDKMessageBox::showInfo(creationFailureText(server->downloadFailureText()), this);
        return false;
    }
    if (!copyFile(templateFile, path, true)) {
        YDKMessageBox::showInfo(creationFailureText(folderWriteFailedText(QFileInfo(path).absolutePath())), this);
        return false;
    }
    return true;
}

// The parent is the template's own node unless a mirror path was found; then it is the deepest
// mirrored folder, and parentId and orderIndex follow it. If mirrorFolders succeeds but yields no
// folder, the node itself remains the parent.
bool YDKProjWidgetExcel::placeNewTable(QTreeWidgetItem *target, const QString &nodeId, int &orderIndex,
    const MirrorPath &path, bool anyKind, QTreeWidgetItem *&parent, QString &parentId)
{
    if (!target)
        return false;
    parent = target;
    parentId = nodeId;
    if (!path.found())
        return true;
    QTreeWidgetItem *level1 = nullptr;
    QTreeWidgetItem *level2 = nullptr;
    if (!mirrorFolders(target, path, anyKind, level1, level2))
        return false;
    if (QTreeWidgetItem *folder = level2 ? level2 : level1) {
        parent = folder;
        parentId = folder->data(0, NodeIdRole).toString();
        orderIndex = folder->data(0, OrderIndexRole).toInt();
    }
    return true;
}

QTreeWidgetItem *YDKProjWidgetExcel::addTableItem(QTreeWidgetItem *parent, const QString &parentId,
    const QString &tableId, const QString &name, const QString &templateId, int counter, int orderIndex)
{
    // Needs m_treeItems. Both creation paths reach this only after registerNewTable found its
    // target there, and doNewDisclosureFile checks it at the start.
    return ::addTableItem(*m_treeItems, parent, parentId, tableId, name, templateId, counter, orderIndex);
}

void YDKProjWidgetExcel::revealTable(QTreeWidgetItem *parent, QTreeWidgetItem *item, const QString &path)
{
    // A parent that stayed hidden would keep the new item out of sight, even with its ancestors
    // shown and expanded.
    parent->setHidden(false);
    if (QTreeWidgetItem *grandParent = parent->parent()) {
        showItemAndAncestors(grandParent);
        expandAncestors(grandParent);
        grandParent->setExpanded(true);
    }
    // The item is selected only if it belongs to this tree; treeWidget() is null for an item
    // outside any tree.
    if (m_projectTree && item->treeWidget() == m_projectTree)
        m_projectTree->setCurrentItem(item);
    if (m_excelWidget)
        m_excelWidget->setCurrentTabByPath(path);
}
