/*
 * Turns flat lists of directory entries into one node tree by matching each parentId against
 * folders already placed. buildDirectoryTree has to run first: it creates the root and fills
 * m_directoryNodes, where both attach methods look up parents. User folders join that hash too, so
 * a table can land in one if attachUserNodes ran before attachTables. Tables do not join it, so
 * nothing is ever hung under a table.
 */
#include "YDKProjectData.h"

#include "YDKDirectoryTreeNode.h"

namespace {

YDKDirectoryTreeNode *newNode(const YDKDirectoryTreeNodeInfo &info)
{
    auto *node = new YDKDirectoryTreeNode;
    node->setInfo(info);
    return node;
}

// "", "0" and "00" name the root; "abc" does not.
bool isTopLevel(const QString &parentId)
{
    if (parentId.isEmpty())
        return true;
    // toInt also returns 0 for text that is no number, so only ok tells "abc" from "0".
    bool ok = false;
    const int value = parentId.toInt(&ok);
    return ok && value == 0;
}

} // namespace

YDKProjectData::YDKProjectData(const YDKProjectInfo &info)
    : m_info(info)
{
}

YDKProjectData::~YDKProjectData()
{
    delete m_root;
}

void YDKProjectData::buildDirectoryTree(QList<YDKDirectoryTreeNodeInfo> &nodes)
{
    // The three hashes hold plain pointers into the old tree, so they are emptied together with
    // it; otherwise a lookup could return a freed node.
    delete m_root;
    m_directoryNodes.clear();
    m_tableNodes.clear();
    m_userFolders.clear();

    YDKDirectoryTreeNodeInfo rootInfo;
    rootInfo.nodeName = QStringLiteral("工程资料管理规程");
    rootInfo.iconPath = QStringLiteral(":/res/Icons/about.png");
    rootInfo.modelId = QStringLiteral("");
    rootInfo.visible = true;
    m_root = newNode(rootInfo);

    // Runs from the back so that removeAt shifts only entries already visited. info refers into
    // the list, so it must not be used after the removal.
    for (int i = nodes.size() - 1; i >= 0; --i) {
        const YDKDirectoryTreeNodeInfo &info = nodes.at(i);
        if (!isTopLevel(info.parentId))
            continue;
        YDKDirectoryTreeNode *node = newNode(info);
        m_root->appendChild(node);
        m_directoryNodes.insert(info.treeId, node);
        YDKProjectRoot root;
        root.node_name = info.nodeName;
        // The low byte of orderIndex becomes a one-character id: 65 gives "A", and so does 321,
        // which is 256 + 65.
        root.model_tree_id = QString(QChar(ushort(info.orderIndex & 0xff)));
        m_info.roots.append(root);
        nodes.removeAt(i);
    }

    // A child may come before its parent, so pass over the list until a pass places nothing:
    // what is left then has no parent in the tree and never will.
    bool placed = true;
    while (placed && !nodes.isEmpty()) {
        placed = false;
        for (int i = 0; i < nodes.size();) {
            YDKDirectoryTreeNode *parent = m_directoryNodes.value(nodes.at(i).parentId);
            if (!parent) {
                ++i;
                continue;
            }
            YDKDirectoryTreeNode *node = newNode(nodes.at(i));
            parent->appendChild(node);
            m_directoryNodes.insert(node->info().treeId, node);
            nodes.removeAt(i);
            placed = true;
        }
    }
    m_root->sortChildren();
}

int YDKProjectData::attachUserNodes(QList<YDKDirectoryTreeNodeInfo> *nodes)
{
    m_userFolders.clear();
    if (!nodes)
        return -1;
    bool placed = true;
    while (placed && !nodes->isEmpty()) {
        placed = false;
        for (int i = 0; i < nodes->size();) {
            YDKDirectoryTreeNode *parent = m_directoryNodes.value(nodes->at(i).parentId);
            if (!parent) {
                ++i;
                continue;
            }
            YDKDirectoryTreeNodeInfo info = nodes->at(i);
            // A user folder takes over its parent's modelId. Parents are placed first, so the
            // value passes down through nested user folders.
            info.modelId = parent->info().modelId;
            YDKDirectoryTreeNode *node = newNode(info);
            parent->appendChild(node);
            m_directoryNodes.insert(info.treeId, node);
            m_userFolders.insert(info.treeId, node);
            nodes->removeAt(i);
            placed = true;
        }
    }
    if (m_root)
        m_root->sortChildren();
    return 1;
}

int YDKProjectData::attachTables(const QList<YDKDirectoryTreeNodeInfo> *tables)
{
    m_tableNodes.clear();
    if (!tables)
        return -1;
    for (const YDKDirectoryTreeNodeInfo &entry : *tables) {
        YDKDirectoryTreeNode *parent = m_directoryNodes.value(entry.parentId);
        if (!parent)
            continue;
        YDKDirectoryTreeNodeInfo info = entry;
        info.notImported = !info.modelId.contains(QLatin1String("is_user_import_file"));
        // Tables go after the standard folders and earlier tables, before the trailing user folders.
        int position = 0;
        // With child types 1, 1, 3, 3 the scan stops at index 1 and position becomes 2. With no
        // children, or only type 3, position stays 0 and the table goes to the front.
        for (int i = parent->childCount() - 1; i >= 0; --i) {
            if (parent->child(i)->info().treeType != 3) {
                position = i + 1;
                break;
            }
        }
        YDKDirectoryTreeNode *node = newNode(info);
        parent->insertChild(position, node);
        m_tableNodes.insert(info.treeId, node);
    }
    return 1;
}
