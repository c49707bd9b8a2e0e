/*
 * Gives the workspace's sources common lookups in the ribbon, the tree items and the project,
 * along with shared texts and a date format. Lookups that can miss answer with null or an empty
 * value, so their callers can chain them. isTableCandidate and addToolFlag instead use their
 * argument unchecked and need a real object.
 */
#include "YDKWorkspaceShared.h"

#include "ProjTreeRole.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKImportedFile.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QDate>
#include <QTreeWidgetItem>
#include <QWidget>

namespace workspace {

const QString kRequestFormTag = QStringLiteral("B");
const QString kFolderCreateFailed = QStringLiteral("文件夹创建失败");

ribbon::RibbonGroup *groupOf(ribbon::RibbonBar *bar, int pageIndex, int groupIndex)
{
    ribbon::RibbonPage *page = bar ? bar->page(pageIndex) : nullptr;
    return page ? page->group(groupIndex) : nullptr;
}

QString nodeName(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NodeNameRole).toString() : QString();
}

QList<QTreeWidgetItem *> ancestorsOf(const QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> chain;
    for (QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        chain.append(up);
    return chain;
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool isTableCandidate(const QTreeWidgetItem *item)
{
    return item->data(0, IsTableRole).toBool()
        && !YDKImportedFile::isImported(item->data(0, TemplateIdRole).toString());
}

QString projectIdOf(YDKProject *project)
{
    return project && project->projectData() ? project->projectData()->projectInfo().proId : QString();
}

// In Qt, setWindowFlags hides a widget that is already visible, so call this before showing it.
void addToolFlag(QWidget *w)
{
    w->setWindowFlags(w->windowFlags() | Qt::Tool);
}

} // namespace workspace
