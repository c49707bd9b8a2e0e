// Deleting tables from the project tree, and closing them for the project-work pages.
#include "YDKProjWidgetExcel.h"

#include "ProjTreeRole.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKImportedFile.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTableRelations.h"
#include "YDKUtils.h"

#include <QFile>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// The service's relation list of a table without empty entries: an empty id names no table, and
// a list of only that must not be saved under it.
QStringList relatedTableIds(const QString &tableId)
{
    QStringList ids = YDKServerManager::instance()->getTableRelationsUsr(tableId);
    ids.removeAll(QString());
    return ids;
}

void forgetItems(YDKProjectTreeItems *treeItems, QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forgetItems(treeItems, item->child(i));
    const QString id = item->data(0, NodeIdRole).toString();
    if (treeItems->value(id) == item)
        treeItems->remove(id);
}

} // namespace

int YDKProjWidgetExcel::deleteTable()
{
    YDKEditRecords::writeFunction(QStringLiteral("删除表格"));
    return deleteTableOfItem(m_projectTree ? m_projectTree->currentItem() : nullptr, false);
}

int YDKProjWidgetExcel::deleteExcelOfItemFromTool(QTreeWidgetItem *item)
{
    return deleteTableOfItem(item, false);
}

int YDKProjWidgetExcel::deleteTableOfItem(QTreeWidgetItem *item, bool silent)
{
    if (!item)
        return -1;
    const QString templateId = item->data(0, TemplateIdRole).toString();
    const bool imported = YDKImportedFile::isImported(templateId);
    if (!silent) {
        const QString question = imported ? QStringLiteral("是否确定删除该文件") : QStringLiteral("是否确定删除该表");
        if (YDKMessageBox::showQuestion(question, parentWidget()) != QMessageBox::Ok)
            return -1;
    }
    const QString tableId = item->data(0, NodeIdRole).toString();
    if (tableId.isEmpty() && !imported)
        return -1;
    // Its files are named by the id: one that would reach outside the project deletes nothing.
    if (!tableId.isEmpty() && !YDKServiceName::accept(tableId, "deleteTable"))
        return -1;

    // The group's list changes only once the service has let the table go, so a refusal
    // leaves the group as it was.
    YDKServerManager *server = YDKServerManager::instance();
    QStringList others = relatedTableIds(tableId);
    others.removeOne(tableId);
    if (server->deleteTable(tableId) < 0)
        throw YDKException(kTextDeleteFailed);
    if (!others.isEmpty())
        YDKTableRelations::save(others.first(), others, parentWidget());

    if (m_excelWidget)
        m_excelWidget->closeTabByPath(editFile(tableId));
    QFile::remove(editFile(tableId));
    if (imported && !tableId.isEmpty()) {
        // The project's own copy of the file, and the preview that shows it; a name the rule
        // refuses names no copy.
        const QString copy = YDKImportedFile::copyPath(m_project, tableId, templateId, "deleteImportedFile");
        if (!copy.isEmpty()) {
            if (m_excelWidget)
                m_excelWidget->closeTabByPath(copy);
            QFile::remove(copy);
        }
    }
    // The map must not keep pointers to the items about to go.
    if (m_treeItems)
        forgetItems(m_treeItems, item);
    delete item;
    QFile::remove(m_project->cachePath() + tableId + QStringLiteral(".ydk"));
    return 1;
}

void YDKProjWidgetExcel::closeTableAndRelations(const QString &tableId)
{
    if (!m_excelWidget)
        return;
    m_excelWidget->closeTab(m_excelWidget->findTab(editFile(tableId)), true, false);
    for (const QString &related : relatedTableIds(tableId)) {
        if (m_excelWidget)
            m_excelWidget->closeTab(m_excelWidget->findTab(editFile(related)), true, false);
    }
}

void YDKProjWidgetExcel::doDelWorkExcelFromWork(const QVariantList &values)
{
    const QString tableId = values.value(0).toString();
    QTreeWidgetItem *item = findItemByTableId(tableId);
    closeTableAndRelations(tableId);
    if (item)
        deleteTableOfItem(item, true);
}

void YDKProjWidgetExcel::closeTableFromWork(const QVariantList &values)
{
    closeTableAndRelations(values.value(0).toString());
}
