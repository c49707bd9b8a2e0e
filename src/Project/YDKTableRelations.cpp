/*
 * Hands a relation group to the service client, counts the attempt, and turns any result but 1
 * into a log line and a message box.
 */
#include "YDKTableRelations.h"

#include "YDKMessageBox.h"
#include "YDKProjectLog.h"
#include "YDKServerManager.h"

const QString YDKTableRelations::kSaveFailedText = QStringLiteral("表格关联关系保存失败,请检查网络后重试");

namespace {

int s_sentGroups = 0;

} // namespace

int YDKTableRelations::sentGroups()
{
    return s_sentGroups;
}

bool YDKTableRelations::save(const QString &tableId, const QStringList &ids, QWidget *parent)
{
    // Counted before the request, so the number has already changed if the call then fails.
    ++s_sentGroups;
    if (YDKServerManager::instance()->saveTableRelationsUsr(tableId, ids) == 1)
        return true;
    qCWarning(lcProject) << "the service did not store the relation group of" << tableId << ids;
    YDKMessageBox::showInfo(kSaveFailedText, parent);
    return false;
}
