#include "YDKProjectManager.h"

#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKDamagedTableFile.h"
#include "YDKException.h"
#include "YDKFolderProbe.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTableFile.h"
#include "YDKUserSession.h"
#include "YDKUtils.h"

#include <QMutexLocker>

namespace {

YDKProjectManager *s_instance = nullptr;

YDKProjectInfo *findProject(const YDKProjectInfoListPtr &projects, const QString &projId, int *index = nullptr)
{
    if (!projects)
        return nullptr;
    for (int i = 0; i < projects->count(); ++i) {
        if (projects->at(i)->proId == projId) {
            if (index)
                *index = i;
            return projects->at(i);
        }
    }
    return nullptr;
}

} // namespace

YDKProjectManager *YDKProjectManager::instance()
{
    if (!s_instance)
        s_instance = new YDKProjectManager;
    return s_instance;
}

void YDKProjectManager::release()
{
    if (!s_instance)
        return;
    s_instance->clearProjects();
    delete s_instance;
    s_instance = nullptr;
}

YDKProjectInfoListPtr YDKProjectManager::projectList()
{
    if (m_projects)
        return m_projects;
    const QString userId = YDKUserSession::current()->getUserId();
    bool loaded = false;
    YDKProjectInfoListPtr projects = YDKServerManager::instance()->getProjList(userId, &loaded);
    // An empty list from a failed load would hide the user's projects until the next account
    // switch; only a list the service delivered is kept.
    if (loaded)
        m_projects = projects;
    return projects;
}

void YDKProjectManager::clearProjects()
{
    // Holders of the list keep their records; they are freed with the last holder. The bindings
    // belong to the list: another account's projects must not be shown with these.
    m_projects.reset();
    m_bindings.clear();
}

QString YDKProjectManager::createProject(
    const YDKProjectInfo &info, QList<YDKDirectoryTreeNodeInfo> *nodes, const QString &modelTreeIds)
{
    projectList();
    QList<YDKDirectoryTreeNodeInfo> tree;
    const QString projId = YDKServerManager::instance()->createProject(info, nodes ? *nodes : tree, modelTreeIds);
    if (projId.isEmpty())
        return projId;
    if (m_projects) {
        auto *created = new YDKProjectInfo;
        created->location = info.location;
        created->hy = info.hy;
        created->city = info.city;
        created->userId = info.userId;
        created->proName = info.proName;
        created->createDateStr = info.createDateStr;
        created->update_date = info.update_date;
        created->infoState = info.infoState;
        created->infoType = info.infoType;
        created->infoFlag = info.infoFlag;
        created->proId = projId;
        m_projects->append(created);
    }
    m_bindings.insert(projId, YDKServerManager::instance()->checkProjBinded(projId));
    return projId;
}

int YDKProjectManager::copyProject(
    const QString &userId, const QString &projId, const QString &newName, bool toOtherAccount)
{
    const QString reply = YDKServerManager::instance()->copyProject(userId, projId, newName);
    const QStringList parts = reply.split(QLatin1Char('#'));
    const int result = parts.value(0).toInt();
    if (result != 1 || toOtherAccount || !m_projects)
        return result;
    // The id and name are known from the reply and the request, so the entry never shows
    // blank, even for a source that is not in the list.
    auto *copy = new YDKProjectInfo;
    copy->proId = parts.value(1);
    copy->proName = newName;
    copy->userId = userId;
    copy->createDateStr = QDateTime::currentDateTime();
    if (const YDKProjectInfo *source = findProject(m_projects, projId)) {
        copy->infoType = source->infoType;
        copy->city = source->city;
        copy->hy = source->hy;
        copy->location = source->location;
        copy->userId = source->userId;
    }
    m_projects->append(copy);
    return result;
}

int YDKProjectManager::deleteProject(const QString &projId)
{
    const int result = YDKServerManager::instance()->deleteProject(projId);
    if (result != 1)
        return result;
    int index = -1;
    if (YDKProjectInfo *project = findProject(m_projects, projId, &index)) {
        m_projects->erase(index);
        delete project;
        m_bindings.remove(projId);
    }
    return result;
}

bool YDKProjectManager::setProjectName(const QString &name)
{
    if (m_currentProjectId.isEmpty() || !m_projects)
        return false;
    bool changed = false;
    for (YDKProjectInfo *project : *m_projects) {
        if (project->proId == m_currentProjectId) {
            project->proName = name;
            changed = true;
        }
    }
    return changed;
}

void YDKProjectManager::fetchBindings()
{
    if (!m_projects)
        return;
    for (const YDKProjectInfo *project : *m_projects)
        m_bindings.insert(project->proId, YDKServerManager::instance()->checkProjBinded(project->proId));
}

YDKBindInfos YDKProjectManager::bindInfos()
{
    const YDKProjectInfoListPtr projects = projectList();
    if (!projects->isEmpty() && m_bindings.size() != projects->count())
        fetchBindings();
    return m_bindings;
}

void YDKProjectManager::refreshBindInfos()
{
    fetchBindings();
}

QList<YDKDirectoryTreeNodeInfo> *YDKProjectManager::getProjectTree(const QString &projId)
{
    return YDKServerManager::instance()->getProjectTree(projId);
}

YDKProjectRootList *YDKProjectManager::getProjRoot(const QString &province, const QString &discipline)
{
    return YDKServerManager::instance()->getProjRoot(province, discipline);
}

YDKProjectDetails YDKProjectManager::getProjDetails(const QString &projId, bool *loaded)
{
    return YDKServerManager::instance()->getProjDetails(projId, loaded);
}

QString YDKProjectManager::tableFilePath(YDKProject *project, const QString &tableId)
{
    if (!YDKServiceName::accept(tableId, "tableFilePath"))
        throw YDKException(kTextDownloadFailed);
    const QString fileName = tableId + kTableFileExtension;
    const QString editFile = project->editPath() + fileName;
    const QString readFile = project->readPath() + fileName;
    const QString cacheFile = project->cachePath() + fileName;
    {
        // An upload pass replacing the edit copy meanwhile must not leave it older than the cache.
        QMutexLocker copies(&tableCopiesMutex());
        // A queued copy that does not decode is the upload pass's to set aside; it must not
        // replace a working copy.
        QByteArray queued;
        if (readFileBytes(cacheFile, queued) && isTableFileBytes(queued)) {
            copyFile(cacheFile, editFile, true);
            return editFile;
        }
    }
    if (fileExists(editFile))
        return editFile;
    if (!fileExists(readFile)
        && YDKServerManager::instance()->downloadTable(tableId, project->readPath(), QString()) < 1)
        throw YDKException(YDKServerManager::instance()->downloadFailureText());
    // A working copy that cannot be made is the local folder's fault; said here, not later as
    // a table that does not open.
    if (!copyFile(readFile, editFile, true))
        throw YDKException(folderWriteFailedText(project->editPath()));
    return editFile;
}

void YDKProjectManager::clearReadFolder(YDKProject *project)
{
    const QString folder = project->readPath();
    QStringList names;
    listFiles(folder, names, QStringLiteral("*.*"));
    for (int i = names.size() - 1; i >= 0; --i)
        deleteFile(folder + names.at(i));
}
