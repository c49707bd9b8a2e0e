/*
 * Turns a project record into its folder paths once, in the constructor, then creates those
 * folders and clears files left by interrupted writes. An id that fails the name rule ends the
 * constructor first, so the paths stay empty. The projectValues getters pass on what the owned
 * YDKProjectData holds.
 */
#include "YDKProject.h"

#include "RVNBaseUtils.h"
#include "YDKAtomicFile.h"
#include "YDKConstants.h"
#include "YDKProjectData.h"
#include "YDKServiceName.h"

namespace {

QString folder(const QString &parent, const QString &name)
{
    return parent + name + QLatin1Char('/');
}

} // namespace

bool YDKProject::acceptsIds(const YDKProjectInfo &info)
{
    return YDKServiceName::accept(info.userId, "YDKProject") && YDKServiceName::accept(info.proId, "YDKProject");
}

YDKProject::YDKProject(const YDKProjectInfo &info)
    : m_data(new YDKProjectData(info))
{
    if (!acceptsIds(info))
        return;
    // Later paths build on m_userPath and m_projectPath, so the order counts: ids "u1" and "p1"
    // give exePath() + kProjectsFolder + "/u1/p1/".
    m_userPath = folder(folder(exePath(), kProjectsFolder), info.userId);
    m_projectPath = folder(m_userPath, info.proId);
    m_readPath = folder(m_projectPath, kReadFolder);
    m_editPath = folder(m_projectPath, kEditFolder);
    m_cachePath = folder(m_projectPath, kEditCacheFolder);
    m_configPath = folder(m_projectPath, kConfigFolder);
    m_attFilePath = folder(m_projectPath, kAttachmentFolder);
    m_orignalPath = folder(m_projectPath, kOriginalFolder);
    for (const QString &path :
        {m_userPath, m_projectPath, m_readPath, m_editPath, m_cachePath, m_configPath, m_attFilePath, m_orignalPath}) {
        forceDirectories(path);
        // Writes that a crash or kill cut short before their rename leave files behind.
        YDKAtomicFile::removeLeftovers(path);
    }
    // Swept but not created here; templateFilePath() creates the template folder when it is
    // needed.
    YDKAtomicFile::removeLeftovers(m_data->templateFolderPath());
}

YDKProject::~YDKProject()
{
    delete m_data;
}

QString YDKProject::cacheFolderFor(const QString &tablePath) const
{
    // m_editPath ends in "/", so a sibling folder whose name merely starts alike does not match.
    return tablePath.startsWith(m_editPath) ? m_cachePath : QString();
}

YDKProjectInfo YDKProject::projectValuesInfo() const
{
    return m_data ? m_data->projectInfo() : YDKProjectInfo();
}

YDKProjectDetails YDKProject::projectValuesDetails() const
{
    return m_data ? m_data->projectDetails() : YDKProjectDetails();
}

YDKContactListPtr YDKProject::projectValuesContacts() const
{
    return m_data ? m_data->contacts() : YDKContactListPtr();
}
