// The process-wide keeper of the logged-in user's project list: loads it once and keeps it in
// step with creating, copying and deleting projects, remembers the open project and each
// project's enterprise binding, and finds (or fetches) a table's working file. GUI thread only.
#pragma once

#include "YDKProjectRecords.h"

#include <QMap>
#include <QString>

class YDKProject;

using YDKBindInfos = QMap<QString, ProjBindInfo>; // project id -> binding

class YDKProjectManager
{
public:
    static YDKProjectManager *instance();
    // Drops the cached list and deletes the manager; nothing when there is none.
    static void release();

    // The cached list; loads it for the logged-in user first when none is cached (throws
    // YDKException "用户未登录" when nobody is logged in). A load that fails returns an empty
    // list that is not kept, so the next call asks the service again.
    YDKProjectInfoListPtr projectList();
    // Drops the cached list (an account switch); the current project id and bindings stay.
    void clearProjects();

    // The new project's id, empty on failure. The created project joins the cached list with
    // its binding. nodes (may be null) receives the new directory tree.
    QString createProject(
        const YDKProjectInfo &info, QList<YDKDirectoryTreeNodeInfo> *nodes, const QString &modelTreeIds);
    // 1 copied (2 the source is still being created, 3 the name exists, else failure). A copy
    // for the user's own account joins the cached list; one for another account does not.
    int copyProject(const QString &userId, const QString &projId, const QString &newName, bool toOtherAccount);
    // 1 deleted: the project leaves the cached list and the bindings. Other results change
    // nothing.
    int deleteProject(const QString &projId);
    // Renames the cached records of the current project; false when none is open or cached.
    bool setProjectName(const QString &name);
    void setCurrentProjectId(const QString &projId) { m_currentProjectId = projId; }
    QString currentProjectId() const { return m_currentProjectId; }

    // The binding of every listed project, asked of the service only while the map does not
    // hold one entry per project.
    YDKBindInfos bindInfos();
    // Asks the service again for every listed project's binding.
    void refreshBindInfos();
    // Keeps a binding the user just applied for, until the service is asked again.
    void setBindInfo(const QString &projId, const ProjBindInfo &info) { m_bindings.insert(projId, info); }

    // Forwarders to the document-service client; lists belong to the caller.
    QList<YDKDirectoryTreeNodeInfo> *getProjectTree(const QString &projId);
    YDKProjectRootList *getProjRoot(const QString &province, const QString &discipline);
    YDKProjectDetails getProjDetails(const QString &projId, bool *loaded = nullptr);

    // The table's working file in the project's edit folder: taken from the cache, else the
    // edit copy, else the read copy, which is downloaded first when missing. Throws
    // YDKException "文件下载失败" when the download fails.
    QString tableFilePath(YDKProject *project, const QString &tableId);
    // Deletes every file of the project's read folder (the project is being closed).
    void clearReadFolder(YDKProject *project);

private:
    YDKProjectManager() = default;
    virtual ~YDKProjectManager() = default;
    void fetchBindings();

    YDKProjectInfoListPtr m_projects;
    QString m_currentProjectId = QStringLiteral("");
    YDKBindInfos m_bindings;
};
