#include "YDKTableRelations.h"

#include "YDKMessageBox.h"
#include "YDKProjectLog.h"
#include "YDKServerManager.h"

const QString YDKTableRelations::kSaveFailedText = QStringLiteral("表格关联关系保存失败,请检查网络后重试");

bool YDKTableRelations::save(const QString &tableId, const QStringList &ids, QWidget *parent)
{
    if (YDKServerManager::instance()->saveTableRelationsUsr(tableId, ids) == 1)
        return true;
    qCWarning(lcProject) << "the service did not store the relation group of" << tableId << ids;
    YDKMessageBox::showInfo(kSaveFailedText, parent);
    return false;
}
