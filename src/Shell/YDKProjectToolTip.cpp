#include "YDKProjectToolTip.h"

#include "RVNException.h"
#include "YDKProjectManager.h"

#include <QCursor>
#include <QModelIndex>
#include <QToolTip>

QString projectToolTipText(const QModelIndex &index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return QString();
    YDKProjectManager *manager = YDKProjectManager::instance();
    YDKProjectInfoListPtr projects;
    try {
        projects = manager->projectList();
    } catch (const RVNException &) {
        // Nobody logged in any more: the rows are stale, they get no tip.
        return QString();
    }
    if (!projects || index.row() >= projects->count())
        return QString();
    const YDKProjectInfo *info = projects->at(index.row());
    const QString current = manager->currentProjectId();
    // The id as the list spells it: the open project's id may differ from it in case only.
    if (!current.isEmpty() && info->proId.compare(current, Qt::CaseInsensitive) == 0)
        return manager->getProjDetails(info->proId).projectName;
    return info->proName;
}

void showProjectToolTip(const QModelIndex &index)
{
    const QString text = projectToolTipText(index);
    if (!text.isEmpty())
        QToolTip::showText(QCursor::pos(), text);
}
