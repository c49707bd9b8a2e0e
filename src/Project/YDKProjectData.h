// Everything the program holds in memory about the open project: its list record, overview
// details, contacts, directory tree, the project workspace's table of tree items and the
// division tree. Owned by YDKProject.
#pragma once

#include "GObjectList.h"
#include "YDKProjectRecords.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

class QTreeWidgetItem;
class YDKDirectoryTreeNode;

// Node id (a table's node id is its table id) -> the project tree's item.
using YDKProjectTreeItems = QHash<QString, QTreeWidgetItem *>;
// Division key ("01" + name) -> its sub-division labels ("01" + name, ...).
using YDKDivisionTree = QMap<QString, QStringList>;

class YDKProjectData
{
public:
    explicit YDKProjectData(const YDKProjectInfo &info);
    virtual ~YDKProjectData();
    YDKProjectData(const YDKProjectData &) = delete;
    YDKProjectData &operator=(const YDKProjectData &) = delete;

    YDKProjectInfo projectInfo() const { return m_info; }
    QString jsonText1() const { return m_jsonText1; }
    QString jsonText2() const { return m_jsonText2; }
    // The info's state as it stood when the project was opened.
    int stateCopy() const { return m_stateCopy; }
    YDKProjectDetails projectDetails() const { return m_details; }
    void setProjectDetails(const YDKProjectDetails &details) { m_details = details; }
    // Null until a contact list was set; callers take null as an empty list.
    YDKContactListPtr contacts() const { return m_contacts; }
    void setContacts(const YDKContactListPtr &contacts) { m_contacts = contacts; }
    // Companies (by tag) a table cell was bound to in this session: an undone edit that made one
    // leaves it to the tables that took it up since.
    void noteUnitTakenUp(const QString &tag) { m_unitsTakenUp.insert(tag); }
    bool unitTakenUp(const QString &tag) const { return m_unitsTakenUp.contains(tag); }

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
    // run of user folders. A table whose folder is unknown, or that was deleted (visible false),
    // is left out. -1 for null.
    int attachTables(const QList<YDKDirectoryTreeNodeInfo> *tables);

    // Lookups by treeId into the tree; the tree owns the nodes.
    YDKDirectoryTreeNode *directoryNode(const QString &treeId) const { return m_directoryNodes.value(treeId); }
    YDKDirectoryTreeNode *userFolder(const QString &treeId) const { return m_userFolders.value(treeId); }
    YDKDirectoryTreeNode *tableNode(const QString &treeId) const { return m_tableNodes.value(treeId); }

    // The project workspace's table of tree items; it stays the workspace's and must outlive
    // the open project. Null until registered.
    YDKProjectTreeItems *projectTreeItems() const { return m_treeItems; }
    void setProjectTreeItems(YDKProjectTreeItems *items) { m_treeItems = items; }

    // The divisions and sub-divisions of the project's province, from the division-tree file
    // in the edit folder, which is downloaded when missing. Kept once it holds more than the
    // root entry "00单位工程"; a failed download shows "文件下载失败" and returns what is kept.
    YDKDivisionTree divisionTree();
    // The division-tree file's path: <edit folder>projectWorkDivision<province>StandardTree.txt
    QString divisionTreeFilePath() const;
    // Parses a division-tree file's text; the root entry alone when it is not JSON or its
    // "state" is not "200".
    static YDKDivisionTree parseDivisionTree(const QByteArray &json);

    // <program folder>Template/<proId>/ (only built); empty when the project id does not pass
    // the name rule.
    QString templateFolderPath() const;
    // The template folder path + name + ".ydk"; creates the folder when it is missing. Empty
    // (nothing created) when the name or the project id does not pass the name rule.
    QString templateFilePath(const QString &templateName) const;

private:
    YDKProjectInfo m_info;
    YDKProjectDetails m_details;
    YDKContactListPtr m_contacts;
    QSet<QString> m_unitsTakenUp;
    YDKDirectoryTreeNode *m_root = nullptr;
    QHash<QString, YDKDirectoryTreeNode *> m_directoryNodes;
    QHash<QString, YDKDirectoryTreeNode *> m_tableNodes;
    QHash<QString, YDKDirectoryTreeNode *> m_userFolders;
    YDKProjectTreeItems *m_treeItems = nullptr;
    YDKDivisionTree m_divisionTree;
    // Carried with the project for the service's records; nothing reads them yet.
    QString m_jsonText1 = QStringLiteral("{\"data\":[]}");
    QString m_jsonText2 = QStringLiteral("{\"data\":[]}");
    int m_stateCopy;
};
