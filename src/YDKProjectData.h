// Everything the program holds in memory about the open project: its list record, overview
// details, contacts and directory tree. Owned by YDKProject.
#pragma once

#include "GObjectList.h"
#include "YDKProjectRecords.h"

#include <QHash>
#include <QSharedPointer>

class YDKDirectoryTreeNode;

using YDKContactList = GObjectList<YDKContactInfo>;
using YDKContactListPtr = QSharedPointer<YDKContactList>;

class YDKProjectData
{
public:
    explicit YDKProjectData(const YDKProjectInfo &info);
    virtual ~YDKProjectData();
    YDKProjectData(const YDKProjectData &) = delete;
    YDKProjectData &operator=(const YDKProjectData &) = delete;

    YDKProjectInfo projectInfo() const { return m_info; }
    YDKProjectDetails projectDetails() const { return m_details; }
    void setProjectDetails(const YDKProjectDetails &details) { m_details = details; }
    // Null until a contact list was set; callers take null as an empty list.
    YDKContactListPtr contacts() const { return m_contacts; }
    void setContacts(const YDKContactListPtr &contacts) { m_contacts = contacts; }

    // Root of the directory tree; null before buildDirectoryTree.
    YDKDirectoryTreeNode *rootNode() const { return m_root; }

    // Replaces the tree with a root and the standard folders of the list. Placed entries are
    // removed from the list; entries whose parent never appears stay in it and are freed with
    // the list, not with the tree. Each top-level folder also becomes one of the project
    // record's roots.
    void buildDirectoryTree(QList<YDKDirectoryTreeNodeInfo> &nodes);
    // Hangs the user's own folders under their parents, in as many passes as it takes for a
    // folder listed before its parent. Placed entries are removed from the list. -1 for null.
    int attachUserNodes(QList<YDKDirectoryTreeNodeInfo> *nodes);
    // Hangs the tables into their folders, after the standard folders and before the trailing
    // run of user folders. A table whose folder is unknown is left out. -1 for null.
    int attachTables(const QList<YDKDirectoryTreeNodeInfo> *tables);

    // Lookups by treeId into the tree; the tree owns the nodes.
    YDKDirectoryTreeNode *directoryNode(const QString &treeId) const { return m_directoryNodes.value(treeId); }
    YDKDirectoryTreeNode *userFolder(const QString &treeId) const { return m_userFolders.value(treeId); }
    YDKDirectoryTreeNode *tableNode(const QString &treeId) const { return m_tableNodes.value(treeId); }

private:
    YDKProjectInfo m_info;
    YDKProjectDetails m_details;
    YDKContactListPtr m_contacts;
    YDKDirectoryTreeNode *m_root = nullptr;
    QHash<QString, YDKDirectoryTreeNode *> m_directoryNodes;
    QHash<QString, YDKDirectoryTreeNode *> m_tableNodes;
    QHash<QString, YDKDirectoryTreeNode *> m_userFolders;
};
