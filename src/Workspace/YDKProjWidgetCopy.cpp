// Copies of tables (alone or with their relation group), renaming tables and their
// construction-site cell.
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKCellModes.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKCopyTableWidget.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKImportedFile.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKTableRelations.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QPoint>
#include <QRegularExpression>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

const QString kSeparator = QStringLiteral("@@@");

// A copy is a table of its own: its request number is its own counter, written as the
// controller writes a new table's, never the source's number carried over with the file.
// A copy the control cannot load keeps its file as it is.
void renumberCopy(YDKProject *project, const QString &path, int counter)
{
    try {
        YDKHiddenTable table(project, path);
        YDKCllConfig *config = table.config();
        const int count = config ? config->requestFillingCount() : 0;
        if (count == 0)
            return;
        const YDKCllConfig::CellNumberInfo record = config->requestFillingAt(count - 1);
        QAxWidget *control = table.control();
        if (record.number != 0
            || control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet)
                   .toString()
                   .isEmpty())
            return;
        if (counter < 100) {
            control->dynamicCall("SetCellNumType(int, int, int, int)", record.column, record.row, record.sheet, 7);
            control->dynamicCall("SetCellString(int, int, int, QString)", record.column, record.row, record.sheet,
                QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')));
        } else {
            control->dynamicCall("SetCellString(int, int, int, QString)", record.column, record.row, record.sheet,
                QString::number(counter));
        }
        table.writeBack();
    } catch (const YDKException &) {
    }
}

// A request form copied on its own belongs to no lot table, so no open fills its sub-item cells
// again: the copy keeps their texts, and the cells become the user's to edit. A copy that cannot
// be loaded keeps its file as it is.
void releaseLotCells(YDKProject *project, const QString &path)
{
    try {
        YDKHiddenTable table(project, path);
        YDKCllConfig *config = table.config();
        if (!config || config->requestFormCount() < 1)
            return;
        const YDKCllConfig::RequestFormInfo form = config->requestFormAt(0);
        QAxWidget *control = table.control();
        bool locked = false;
        for (const QPoint &cell :
            {QPoint(form.jypFxnameColumn, form.jypFxnameRow), QPoint(form.jypTableFxnameColumn, form.jypTableFxnameRow),
                QPoint(form.jypFxJypColumn, form.jypFxJypRow)}) {
            if (control->dynamicCall("GetCellInput(int, int, int)", cell.x(), cell.y(), form.sheet).toInt() != kLocked)
                continue;
            control->dynamicCall("SetCellInput(int, int, int, int)", cell.x(), cell.y(), form.sheet, 0);
            locked = true;
        }
        if (locked)
            table.writeBack();
    } catch (const YDKException &) {
    }
}

// The first "construction-site" filling rule; null when the configuration has none.
const YDKCllConfig::FillingRuleInfo *constructionSiteCell(YDKCllConfig &config)
{
    for (int i = 0; i < config.fillingRuleCount(); ++i) {
        const YDKCllConfig::FillingRuleInfo &rule = config.fillingRuleAt(i);
        if (rule.name.compare(QLatin1String("construction-site"), Qt::CaseInsensitive) == 0)
            return &rule;
    }
    return nullptr;
}

bool writeSiteCell(QAxWidget *control, YDKCllConfig *config, const QString &text)
{
    const YDKCllConfig::FillingRuleInfo *cell = config && control ? constructionSiteCell(*config) : nullptr;
    if (!cell)
        return false;
    control->dynamicCall("SetCellString(int, int, int, QString)", cell->column, cell->row, cell->sheet, text);
    return true;
}

} // namespace

int YDKProjWidget::nextTableCounter(const QString &templateId) const
{
    return ::nextTableCounter(m_treeItems, templateId);
}

void YDKProjWidget::copyTable()
{
    QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!item) {
        YDKMessageBox::showInfo(QStringLiteral("请选择一个表格进行复制"), this);
        return;
    }
    if (!item->data(0, IsTableRole).toBool()) {
        YDKMessageBox::showInfo(QStringLiteral("请选择表格进行复制"), this);
        return;
    }
    YDKDialog dialog(true);
    dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
    auto *form = new YDKCopyTableWidget(projectIdOf(m_project), item->data(0, NodeNameRole).toString());
    connect(form, &YDKCopyTableWidget::closeWidget, &dialog, &QDialog::close);
    connect(form, &YDKCopyTableWidget::okBtnClicked, this, &YDKProjWidget::doCopyTable);
    dialog.setContentWidget(form);
    dialog.setTitle(QStringLiteral("复制表格"));
    dialog.exec();
}

void YDKProjWidget::doCopyTable(const QString &name, bool copyRelated)
{
    if (copyRelated) {
        copyTableWithRelations(name);
        return;
    }
    if (QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr)
        copyTableItem(name, current, QString());
}

QString YDKProjWidget::copyTableItem(const QString &name, QTreeWidgetItem *source, const QString &relationText)
{
    if (!source)
        return QString();
    const QString sourceId = source->data(0, TableIdRole).toString();
    QString sourcePath = m_project->editPath() + sourceId + QStringLiteral(".ydk");
    const QString newId = newTableId();
    const QString newPath = m_project->editPath() + newId + QStringLiteral(".ydk");
    YDKExcelWidget *tabs = excelWidget();
    const int tab = tabs ? tabs->findTab(sourcePath) : -1;
    if (tab >= 0) {
        // Unsaved edits belong to the copy.
        tabs->saveTab(tab, false);
    } else {
        sourcePath = YDKProjectManager::instance()->tableFilePath(m_project, sourceId);
        // The copy carries what the source shows on every road (a request form its lot's texts).
        fillAsOpening(sourceId);
    }
    copyFile(sourcePath, newPath, false);

    const QString parentId = source->data(0, ParentIdRole).toString();
    QTreeWidgetItem *parent = m_treeItems.value(parentId);
    if (!parent)
        return QString();
    const int count = parent->childCount();
    const int order = count ? parent->child(count - 1)->data(0, OrderIndexRole).toInt() + 1 : 0;
    const QString templateId = source->data(0, TemplateIdRole).toString();
    const QString relation = relationText.isEmpty() ? newId : relationText;
    const int counter = nextTableCounter(templateId);
    renumberCopy(m_project, newPath, counter);
    // A request form copied alone, or first of its group: no lot table's group will hold the copy.
    const QTreeWidgetItem *templateNode = findTemplateItem(m_treeItems, templateId);
    if (relationText.isEmpty() && templateNode && templateNode->data(0, SearchTagRole).toString() == kRequestFormTag)
        releaseLotCells(m_project, newPath);
    // The copy is uploaded whole right below; nothing of it waits in Edit/Cache.
    deleteFile(m_project->cachePath() + newId + QStringLiteral(".ydk"));
    if (YDKServerManager::instance()->uploadNewExcel(newId, name, templateId, projectIdOf(m_project),
            parent->data(0, OrderIndexRole).toInt(), parentId, relation, counter, newPath, false)
        < 0) {
        deleteFile(newPath);
        throw YDKException(kTextFileCreateFailed);
    }
    addTableItem(m_treeItems, parent, parentId, newId, name, templateId, counter, order);
    return newId;
}

void YDKProjWidget::copyTableWithRelations(const QString &name)
{
    QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!current)
        return;
    const QStringList ids
        = YDKServerManager::instance()->getTableRelationsUsr(current->data(0, TableIdRole).toString());
    QString first;
    QStringList copies;
    for (const QString &id : ids) {
        QTreeWidgetItem *item = m_treeItems.value(id);
        if (!item)
            continue;
        const QString newId = copyTableItem(name, item, first);
        if (first.isEmpty())
            first = newId;
        if (!newId.isEmpty())
            copies.append(newId);
    }
    // A group of which nothing was copied has no list to keep.
    if (copies.isEmpty())
        return;
    YDKTableRelations::save(first, copies, this);
    if (QTreeWidgetItem *made = m_treeItems.value(first))
        m_projectTree->setCurrentItem(made);
}

void YDKProjWidget::doReName(const QString &name)
{
    QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!item)
        return;
    // A construction-log table keeps its stored prefix; the user edits only the visible part.
    QString prefix;
    const QString oldName = item->data(0, NodeNameRole).toString();
    if (item->data(0, TemplateIdRole).toString() == m_logTemplateId
        && QRegularExpression(QStringLiteral("^.*[@][@][@].*$")).match(oldName).hasMatch())
        prefix = oldName.left(oldName.indexOf(kSeparator)) + kSeparator;
    YDKEditRecords::writeFunction(QStringLiteral("重命名"));
    const QString id = item->data(0, NodeIdRole).toString();
    const QString stored = prefix + name;
    if (YDKServerManager::instance()->editTableName(id, stored) < 0)
        throw YDKException(QStringLiteral("修改名称失败"));
    // The service holds the name now: the tree shows it even when the cell cannot be rewritten.
    item->setText(0, name);
    item->setData(0, NodeNameRole, stored);
    item->setData(0, AtNameRole, stored);
    if (!item->data(0, IsTableRole).toBool())
        return;
    item->setData(0, TableNameRole, stored);
    if (YDKExcelWidget *tabs = excelWidget()) {
        const QString path = m_project->editPath() + id + QStringLiteral(".ydk");
        tabs->setTabTitle(path, name);
        // "&N" prints, and an export is named, after the name the table has now.
        const int tab = tabs->findTab(path);
        if (tab >= 0 && tabs->getTabInfoList().at(tab).ocx)
            tabs->getTabInfoList().at(tab).ocx->dynamicCall("PrintSetTableName(QString)", name);
    }
    if (!YDKImportedFile::isImported(item->data(0, TemplateIdRole).toString()))
        rewriteConstructionSite(id, name);
}

void YDKProjWidget::rewriteConstructionSite(const QString &tableId, const QString &text)
{
    YDKExcelWidget *tabs = excelWidget();
    const int tab = tabs ? tabs->findTab(m_project->editPath() + tableId + QStringLiteral(".ydk")) : -1;
    if (tab >= 0) {
        const YDKExcelTabInfo info = tabs->getTabInfoList().at(tab);
        if (info.cllWidget)
            writeSiteCell(info.ocx, info.cllWidget->getCllConfig().data(), text);
        return;
    }
    const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableId);
    YDKHiddenTable table(m_project, path);
    if (writeSiteCell(table.control(), table.config(), text))
        writeBackToCache(table, path);
}

void YDKProjWidget::updateConSiteFromWork(const QVariantList &values)
{
    const QString tableId = values.value(0).toString();
    rewriteConstructionSite(tableId, values.value(1).toString());
    if (YDKExcelWidget *tabs = excelWidget()) {
        const int tab = tabs->findTab(m_project->editPath() + tableId + QStringLiteral(".ydk"));
        if (tab >= 0)
            tabs->closeTab(tab, true, false);
    }
}
