// Mirror folders: a table made together with an inspection-lot table goes below its own
// template node into folders named after the lot table's division and sub-division.
#include "YDKProjWidgetExcel.h"

#include "ProjTreeRole.h"
#include "RVNBaseUtils.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKTreeBuilders.h"
#include "YDKWorkspaceShared.h"

#include <QRegularExpression>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

// Matches on the search tag and ignores case. Both mirror path lookups and templateUnderJypGb rely
// on this one test, so they agree on which nodes count.
bool isJypGb(const QTreeWidgetItem *item)
{
    return item->data(0, SearchTagRole).toString().compare(kTableCodeJYP_GB, Qt::CaseInsensitive) == 0;
}

// The first run of digits may stand anywhere in the text: "03Roof" gives "03", "Block 12 B" gives
// "12", and text without digits gives an empty string, which the callers read as "not numbered".
QString firstDigits(const QString &text)
{
    return QRegularExpression(QStringLiteral("\\d+")).match(text).captured(0);
}

QString twoDigits(int n)
{
    // Two is a minimum width, not a limit: 7 becomes "07", 12 stays "12" and 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int positionInParent(QTreeWidgetItem *item)
{
    // Counts from 1, because indexOfChild counts from 0. An item without a parent gives -1, the
    // value addFolderItem takes as "append at the end".
    return item->parent() ? item->parent()->indexOfChild(item) + 1 : -1;
}

// The tree text and order index of a level-1 folder.
QString level1Name(const QString &name, const YDKProjWidgetExcel::MirrorPath &path, int &order)
{
    const QString digits = firstDigits(name);
    // A name that brings its own number keeps its text, and that number also decides the order.
    if (!digits.isEmpty()) {
        order = strToInt(digits);
        return name;
    }
    // Otherwise the number comes from the folder's place in the original branch: "Roof" as third
    // child gets order 3 and the text "03Roof".
    if (path.level1) {
        order = positionInParent(path.level1);
        return twoDigits(order) + name;
    }
    order = -1;
    return name;
}

// The same for a level-2 folder below a level-1 folder whose text is parentName.
QString level2Name(
    const QString &name, const QString &parentName, const YDKProjWidgetExcel::MirrorPath &path, int &order)
{
    const QString digits = firstDigits(name);
    if (!digits.isEmpty()) {
        order = strToInt(digits);
        return name;
    }
    if (path.found()) {
        order = path.level1->indexOfChild(path.level2) + 1;
        // The parent's digits go in front, so the second folder "Wall" below "03Roof" becomes
        // "0302Wall" with order 2. Below a parent without digits it is just "02Wall".
        return firstDigits(parentName) + twoDigits(order) + name;
    }
    order = -1;
    return name;
}

} // namespace

// Finds the two folders to mirror by walking the main template's ancestors. The path stays empty
// when the template is the main one itself, when there is no tree map, or when the template
// already lies below a tagged node.
YDKProjWidgetExcel::MirrorPath YDKProjWidgetExcel::mirrorPathOfTemplate(
    const QString &mainTemplateId, const QString &templateId) const
{
    MirrorPath path;
    if (templateId == mainTemplateId || !m_treeItems)
        return path;
    const QList<QTreeWidgetItem *> chain = ancestorsOf(findTemplateItem(*m_treeItems, mainTemplateId));
    // The chain runs from the template's side up to the root, so k - 1 and k - 2 are the next two
    // levels down from the tagged node; stopping at 2 keeps both indexes valid. The loop goes on
    // after a match, so a tagged node nearer the template replaces one further up.
    for (int k = chain.size() - 1; k >= 2; --k) {
        if (isJypGb(chain.at(k)) && !templateUnderJypGb(templateId)) {
            path.level1 = chain.at(k - 1);
            path.level2 = chain.at(k - 2);
        }
    }
    return path;
}

// The same lookup starting from an existing table, but here the tagged node nearest the root
// decides alone.
YDKProjWidgetExcel::MirrorPath YDKProjWidgetExcel::mirrorPathOfTable(const QString &mainTableId) const
{
    MirrorPath path;
    if (!m_treeItems)
        return path;
    const QList<QTreeWidgetItem *> chain = ancestorsOf(findTableItem(*m_treeItems, mainTableId));
    for (int k = chain.size() - 1; k >= 0; --k) {
        if (!isJypGb(chain.at(k)))
            continue;
        // With fewer than two levels below the tagged node there is nothing to mirror, and the
        // path stays empty. The search ends either way.
        if (k >= 2) {
            path.level1 = chain.at(k - 1);
            path.level2 = chain.at(k - 2);
        }
        break;
    }
    return path;
}

// Finds or creates the two mirror folders below target and hands them back through level1 and
// level2. The path must be filled, since both its items are read at once. On false, level1 may
// already be set while level2 is still null, so callers have to go by the return value.
bool YDKProjWidgetExcel::mirrorFolders(
    QTreeWidgetItem *target, const MirrorPath &path, bool anyKind, QTreeWidgetItem *&level1, QTreeWidgetItem *&level2)
{
    const QString name1 = path.level1->data(0, NodeNameRole).toString();
    const QString name2 = path.level2->data(0, NodeNameRole).toString();
    const QString project = m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
    YDKServerManager *server = YDKServerManager::instance();
    int order1 = -1;
    const QString numbered1 = level1Name(name1, path, order1);
    // A folder made since the tree was loaded carries its numbered name; the service the plain one.
    const auto counts
        = [anyKind](QTreeWidgetItem *item) { return anyKind || item->data(0, TreeTypeRole).toInt() != 3; };
    // The service is asked first, with the plain name, and the tree item is made only once an id
    // came back. The numbered text exists only in the tree.
    const auto makeLevel2 = [&](QTreeWidgetItem *folder) {
        const QString id = server->addTreeNode(name2, folder->data(0, NodeIdRole).toString(), project, 4);
        if (id.isEmpty())
            return false;
        int order2 = -1;
        const QString text = level2Name(name2, folder->data(0, NodeNameRole).toString(), path, order2);
        level2 = addFolderItem(nullptr, folder, id, text, order2);
        return true;
    };

    level1 = nullptr;
    level2 = nullptr;
    for (int i = 0; i < target->childCount(); ++i) {
        QTreeWidgetItem *child = target->child(i);
        const QString childName = child->data(0, NodeNameRole).toString();
        if (!counts(child) || (childName != name1 && childName != numbered1))
            continue;
        level1 = child;
        int ignored = 0;
        // Three spellings count as the same folder. With "Roof" mirrored as "03Roof" and "Wall" in
        // second place, these are "Wall", "0302Wall" (digits from the child found) and "02Wall"
        // (digits from the plain name).
        const QStringList names2 {
            name2, level2Name(name2, childName, path, ignored), level2Name(name2, name1, path, ignored)};
        for (int j = 0; j < child->childCount(); ++j) {
            QTreeWidgetItem *grandChild = child->child(j);
            if (counts(grandChild) && names2.contains(grandChild->data(0, NodeNameRole).toString()))
                level2 = grandChild;
        }
        if (!level2 && !makeLevel2(child)) {
            YDKMessageBox::showInfo(creationFailureText(kFolderCreateFailed), this);
            return false;
        }
    }
    if (level1)
        return true;

    const QString id1 = server->addTreeNode(name1, target->data(0, NodeIdRole).toString(), project, 4);
    if (id1.isEmpty()) {
        YDKMessageBox::showInfo(creationFailureText(kFolderCreateFailed), this);
        return false;
    }
    // This folder stays even if the next step fails. A later call finds it by its numbered name
    // and then only has to add the second level.
    level1 = addFolderItem(nullptr, target, id1, numbered1, order1);
    if (!makeLevel2(level1)) {
        YDKMessageBox::showInfo(creationFailureText(kFolderCreateFailed), this);
        return false;
    }
    return true;
}

// Fills in a folder item, places it among its siblings and registers it. A null item makes a new
// one, which the parent then owns. An item passed in must not have a parent yet, because Qt does
// not insert a child that already has one.
QTreeWidgetItem *YDKProjWidgetExcel::addFolderItem(
    QTreeWidgetItem *item, QTreeWidgetItem *parent, QString nodeId, QString name, int orderIndex)
{
    if (!item)
        item = new QTreeWidgetItem(0);
    if (orderIndex == -1) {
        const int count = parent->childCount();
        // The new index is one above the last child's: after a last child with index 5 it is 6,
        // and in an empty folder it is 0.
        const int last = count ? parent->child(count - 1)->data(0, OrderIndexRole).toInt() : -1;
        item->setData(0, OrderIndexRole, last + 1);
        parent->addChild(item);
    } else {
        item->setData(0, OrderIndexRole, orderIndex);
        int position = parent->childCount();
        for (int i = 0; i < parent->childCount(); ++i) {
            // Inserts before the first sibling with a greater index, so equal ones keep their
            // place ahead of the new item: order 2 among 1, 2, 5 lands at position 2. This relies
            // on the siblings being sorted already.
            if (parent->child(i)->data(0, OrderIndexRole).toInt() > orderIndex) {
                position = i;
                break;
            }
        }
        parent->insertChild(position, item);
    }
    item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/filefolder.png")));
    item->setText(0, name);
    item->setData(0, NodeIdRole, nodeId);
    item->setData(0, NodeNameRole, name);
    item->setData(0, ParentIdRole, parent->data(0, NodeIdRole));
    item->setData(0, IsTableRole, false);
    item->setData(0, TreeTypeRole, 4);
    // Hiding is a matter of the view, so it can only be set once the item belongs to a tree
    // widget.
    if (item->treeWidget())
        item->setHidden(false);
    // Later lookups by node id, such as the one in createListingTable, find the folder only
    // through this entry.
    if (m_treeItems)
        m_treeItems->insert(nodeId, item);
    return item;
}

// Looks at the template's ancestors at any depth. Without a tree map the answer is false.
bool YDKProjWidgetExcel::templateUnderJypGb(const QString &templateId) const
{
    if (!m_treeItems)
        return false;
    for (QTreeWidgetItem *up : ancestorsOf(findTemplateItem(*m_treeItems, templateId))) {
        if (isJypGb(up))
            return true;
    }
    return false;
}
