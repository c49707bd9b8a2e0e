// Summary tables: the inspection lots of a sub-item folder, or the sub-item summaries of a
// division, gathered into a new table filed below the "F" or "G" folder.
#include "YDKProjWidgetExcel.h"

#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKTableRelations.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QDate>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

const QString kNoTables = QStringLiteral("此文件夹下没有表！");

// Looks at direct children only. A folder whose tables all lie in subfolders counts as having none
// here, although tablesBelow would find them.
bool hasDirectTable(const QTreeWidgetItem *folder)
{
    for (int i = 0; i < folder->childCount(); ++i) {
        if (folder->child(i)->data(0, IsTableRole).toBool())
            return true;
    }
    return false;
}

} // namespace

// The control takes column before row. A call that yields nothing gives an empty string, so an
// empty cell and a failed read look the same to the caller. The reader must have been through
// openForReading first.
QString YDKProjWidgetExcel::TableReader::text(int column, int row, int sheet) const
{
    return control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
}

// Points the reader at a table's control and configuration. An open tab is preferred, so edits not
// yet saved are read as shown; otherwise the file is loaded into a hidden table. The reader owns
// that hidden table but only borrows from a tab, so its pointers must not be kept beyond the
// reader or the tab.
void YDKProjWidgetExcel::openForReading(const QString &path, TableReader &reader)
{
    const int tab = m_excelWidget ? m_excelWidget->findTab(path) : -1;
    if (tab >= 0) {
        const YDKExcelTabInfo &info = m_excelWidget->getTabInfoList().at(tab);
        // A tab serves only if control, widget and configuration are all there. If one is missing,
        // the hidden table takes over.
        if (info.ocx && info.cllWidget && info.cllWidget->getCllConfig()) {
            reader.control = info.ocx;
            reader.config = info.cllWidget->getCllConfig().data();
            return;
        }
    }
    reader.hidden = std::make_unique<YDKHiddenTable>(m_project, path);
    reader.control = reader.hidden->control();
    reader.config = reader.hidden->config();
}

// Collects the tables of one template at every depth below item, item itself excluded, in the
// order the tree shows them. That order becomes the order of the rows in the summary.
QList<QTreeWidgetItem *> YDKProjWidgetExcel::tablesBelow(
    QTreeWidgetItem *item, const QString &templateId, Qt::CaseSensitivity cs)
{
    QList<QTreeWidgetItem *> found;
    QList<QTreeWidgetItem *> stack;
    // Children go onto the stack last to first, so the first is taken off first. With children A
    // (holding A1) and B the visit runs A, A1, B.
    for (int i = item->childCount() - 1; i >= 0; --i)
        stack.append(item->child(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem *next = stack.takeLast();
        if (next->data(0, IsTableRole).toBool()
            && next->data(0, TemplateIdRole).toString().compare(templateId, cs) == 0)
            found.append(next);
        // Tables are searched for children as well as folders, so a table hanging below another
        // table is found too.
        for (int i = next->childCount() - 1; i >= 0; --i)
            stack.append(next->child(i));
    }
    return found;
}

// Opens each matching table in turn and hands it to read. The reader lives for one round of the
// loop, so at most one hidden table is held at a time, and the callback must copy out what it
// needs. m_treeItems must not be null; both callers have returned by then if it is.
void YDKProjWidgetExcel::readTablesBelow(QTreeWidgetItem *folder, const QString &templateId,
    const std::function<void(QTreeWidgetItem *, const TableReader &)> &read)
{
    for (QTreeWidgetItem *item : tablesBelow(folder, templateId, Qt::CaseInsensitive)) {
        const QString tableId = item->data(0, TableIdRole).toString();
        const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableId);
        // One table unknown to the map ends the whole summary by exception. The callers create
        // folders and the new table only after reading, so nothing half-made is left behind.
        if (!m_treeItems->contains(tableId))
            throw YDKException(kTextDataError);
        TableReader table;
        openForReading(path, table);
        read(item, table);
    }
}

// Walks down the names one level at a time, using folders that exist and creating the rest, and
// returns the last one. An empty list returns parent itself. On null, folders created on the way
// remain and are found by name next time.
QTreeWidgetItem *YDKProjWidgetExcel::ensureFolderPath(
    QTreeWidgetItem *parent, const QStringList &names, const QList<int> &orders, Qt::CaseSensitivity cs)
{
    const QString projectId = m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
    bool creating = false;
    for (int level = 0; level < names.size(); ++level) {
        const QString &name = names.at(level);
        QTreeWidgetItem *found = nullptr;
        // Several folders of one name: the last one is used.
        for (int i = 0; !creating && i < parent->childCount(); ++i) {
            if (nodeName(parent->child(i)).compare(name, cs) == 0)
                found = parent->child(i);
        }
        if (!found) {
            // Everything below a folder just created has to be created as well, so the search is
            // switched off for the remaining levels.
            creating = true;
            const QString id
                = YDKServerManager::instance()->addTreeNode(name, parent->data(0, NodeIdRole).toString(), projectId, 4);
            // Nothing may be filed under a folder the service does not know.
            if (id.isEmpty()) {
                YDKMessageBox::showInfo(kFolderCreateFailed, this);
                return nullptr;
            }
            // A level without an entry in orders gets -1, which makes addFolderItem append it
            // after its siblings.
            found = addFolderItem(nullptr, parent, id, name, orders.value(level, -1));
            found->setData(0, TreeTypeRole, 4);
        }
        parent = found;
    }
    return parent;
}

void YDKProjWidgetExcel::onSummary()
{
    QTreeWidgetItem *folder = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!folder || !m_summary)
        return;
    YDKEditRecords::writeFunction(QStringLiteral("汇总"));
    if (!hasDirectTable(folder)) {
        YDKMessageBox::showInfo(kNoTables, parentWidget());
        return;
    }
    // The action's current caption chooses the kind of summary, so it must stay equal to one of
    // the two title constants. With any other caption nothing happens.
    const QString caption = m_summary->text();
    if (caption.compare(kSubItemSummaryTitle, Qt::CaseInsensitive) == 0)
        summarizeInspectionLots(folder);
    else if (caption.compare(kDivisionSummaryTitle, Qt::CaseInsensitive) == 0)
        summarizeSubItems(folder);
}

// Reads every inspection lot below the folder into rows first, then creates the target folders,
// and last the table. Without a folder tagged kCodeF it ends silently.
void YDKProjWidgetExcel::summarizeInspectionLots(QTreeWidgetItem *folder)
{
    QTreeWidgetItem *special = m_treeItems ? findItemBySearchTag(*m_treeItems, kCodeF) : nullptr;
    if (!special)
        return;
    QTreeWidgetItem *base = folder;
    // Folders of tree type 3 are skipped on the way up. The first node of another type supplies
    // the template id that picks the tables, and its parents supply the names of the target
    // folders.
    while (base->data(0, TreeTypeRole).toInt() == 3 && base->parent())
        base = base->parent();

    QList<QStringList> lots;
    readTablesBelow(
        folder, base->data(0, TemplateIdRole).toString(), [&lots](QTreeWidgetItem *item, const TableReader &table) {
            YDKCllConfig &config = *table.config;
            QStringList lot;
            lot.reserve(7);
            QString subItem, division;
            // Only the last configured entry counts. With none configured, both texts stay empty
            // and the lot still gets its row.
            if (const int n = config.jypSummaryCount()) {
                const YDKCllConfig::SummaryInfo &last = config.jypSummaryAt(n - 1);
                subItem = table.text(last.firstColumn, last.firstRow, last.firstSheet);
                division = table.text(last.secondColumn, last.secondRow, last.secondSheet);
            }
            QString capacity, site, result, supervisor;
            if (config.inspectionLotUnitCount() > 0) {
                const YDKCllConfig::CellValueInfo &unit = config.inspectionLotUnitAt(0);
                capacity = table.text(unit.column, unit.row, unit.sheet);
            }
            // The first matching rule wins here, while in the result loop below a later cell of
            // the same name replaces an earlier one.
            for (int i = 0; i < config.fillingRuleCount(); ++i) {
                const YDKCllConfig::FillingRuleInfo &rule = config.fillingRuleAt(i);
                if (rule.name == QLatin1String("construction-site")) {
                    site = table.text(rule.column, rule.row, rule.sheet);
                    break;
                }
            }
            for (int i = 0; i < config.inspectionResultCount(); ++i) {
                const YDKCllConfig::CellNumberInfo &cell = config.inspectionResultAt(i);
                if (cell.name == QLatin1String("constructtion-result"))
                    result = table.text(cell.column, cell.row, cell.sheet);
                else if (cell.name == QLatin1String("supervisor-result"))
                    supervisor = table.text(cell.column, cell.row, cell.sheet);
            }
            // The fields are passed on by position, so this order must match what
            // createInspectionLotSheets writes. The first field is also used for the new table's
            // name.
            lot << subItem << division << nodeName(item) << capacity << site << result << supervisor;
            lots.append(lot);
        });
    if (lots.isEmpty())
        return;
    // Folders only once there is something to file in them.
    QTreeWidgetItem *target = ensureFolderPath(special,
        {nodeName(base->parent() ? base->parent()->parent() : nullptr), nodeName(base->parent())}, {-1, -1},
        Qt::CaseInsensitive);
    if (!target)
        return;
    // Line breaks inside the cell would end up in the table name. The change is made in the row
    // itself, so the sheet gets the joined text as well.
    lots.first()[0].remove(QRegularExpression(QStringLiteral("[\r\n]")));
    // For a folder "0302Wall" with 12 lots whose first sub-item reads "Wall", the name starts
    // "0302_Wall_(批数12)_(" and ends with today's date and a bracket.
    const QString name = nodeName(folder).left(4) + QLatin1Char('_') + lots.first().at(0) + QStringLiteral("_(批数")
        + QString::number(lots.size()) + QStringLiteral(")_(") + today() + QLatin1Char(')');
    buildLotSummaryTable(
        name, special->data(0, TemplateIdRole).toString(), target->data(0, NodeIdRole).toString(), QString(), lots);
}

// Works like summarizeInspectionLots one level higher: its input is the tables made from the "F"
// template, and the new table uses the template of the "G" folder.
void YDKProjWidgetExcel::summarizeSubItems(QTreeWidgetItem *folder)
{
    QTreeWidgetItem *special = m_treeItems ? findItemBySearchTag(*m_treeItems, kCodeG) : nullptr;
    if (!special)
        return;
    QTreeWidgetItem *base = folder;
    while (base->data(0, TreeTypeRole).toInt() == 3 && base->parent())
        base = base->parent();
    // The sub-item summaries are the tables of the nearest "F" folder's template.
    QTreeWidgetItem *tagged = folder;
    // The climb starts at the folder itself, so a folder carrying the tag counts. If the root is
    // passed without a match, tagged is null and the summary ends without a message.
    while (tagged && tagged->data(0, SearchTagRole).toString().compare(kCodeF, Qt::CaseInsensitive) != 0)
        tagged = tagged->parent();
    if (!tagged)
        return;

    QList<QStringList> subItems;
    readTablesBelow(
        folder, tagged->data(0, TemplateIdRole).toString(), [&subItems](QTreeWidgetItem *, const TableReader &table) {
            YDKCllConfig &config = *table.config;
            QString subItem, division, number, result, conclusion;
            if (const int n = config.fxSummaryCount()) {
                const YDKCllConfig::SummaryInfo &last = config.fxSummaryAt(n - 1);
                result = table.text(last.firstColumn, last.firstRow, last.firstSheet);
                conclusion = table.text(last.secondColumn, last.secondRow, last.secondSheet);
            }
            // The cells are told apart by name, not by position in the configuration. A name that
            // is missing leaves its field empty, and one that occurs twice keeps the last value.
            for (int i = 0; i < config.jypSummaryCellCount(); ++i) {
                const YDKCllConfig::CellValueInfo &cell = config.jypSummaryCellAt(i);
                if (cell.name == QLatin1String("fxname"))
                    subItem = table.text(cell.column, cell.row, cell.sheet);
                else if (cell.name == QLatin1String("fbname"))
                    division = table.text(cell.column, cell.row, cell.sheet);
                else if (cell.name == QLatin1String("jypnumber"))
                    number = table.text(cell.column, cell.row, cell.sheet);
            }
            // Five fields by position, in the order createSummarySheets receives them. A table
            // with nothing configured still adds a row and counts towards the number in the name.
            subItems.append({subItem, division, number, result, conclusion});
        });
    if (subItems.isEmpty())
        return;
    // One folder level is enough here, named after the parent of base, where the lot summary nests
    // two.
    QTreeWidgetItem *target = ensureFolderPath(special, {nodeName(base->parent())}, {-1}, Qt::CaseInsensitive);
    if (!target)
        return;
    // A folder "0302Wall" with 5 tables gives a name starting "0302_(分项数5)_(", followed by today's
    // date and a bracket.
    const QString name = nodeName(folder).left(4) + QStringLiteral("_(分项数") + QString::number(subItems.size())
        + QStringLiteral(")_(") + today() + QLatin1Char(')');
    buildSubItemSummaryTable(
        name, special->data(0, TemplateIdRole).toString(), target->data(0, NodeIdRole).toString(), QString(), subItems);
}

// Shared last step of both summaries: creates the table from the template, opens it in a tab and
// lets fill write the rows through that tab's controller. fill runs before this method returns, or
// not at all.
void YDKProjWidgetExcel::createListingTable(const QString &name, const QString &templateId, const QString &folderId,
    const QString &hiddenText, const std::function<void(YDKCllWidget *)> &fill)
{
    // The folder is looked up by node id, which works for new folders because addFolderItem
    // registered them. If it is not found, the order index falls back to 0.
    QTreeWidgetItem *folder = m_treeItems ? m_treeItems->value(folderId) : nullptr;
    const int order = folder ? folder->data(0, OrderIndexRole).toInt() : 0;
    const QString id
        = createTableFromTemplate(name, folderId, templateId, templateId, order, hiddenText, QString(), true);
    if (id.isEmpty())
        return;
    // The rows can only be written through an open tab. Without the Excel widget, or if no tab is
    // found after opening, the table exists but stays unfilled, and its relation is saved all the
    // same.
    if (m_excelWidget) {
        const QString path = m_project->editPath() + id + QStringLiteral(".ydk");
        QStringList related {id};
        m_excelWidget->openTable(path, name, &related);
        const int tab = m_excelWidget->findTab(path);
        if (tab >= 0) {
            m_excelWidget->setCurrentIndex(tab);
            if (YDKCllWidget *controller = m_excelWidget->getTabInfoList().at(tab).cllWidget)
                fill(controller);
        }
    }
    // The table is recorded as related to itself alone, not to the tables it was gathered from.
    YDKTableRelations::save(id, {id}, this);
}

void YDKProjWidgetExcel::buildLotSummaryTable(const QString &name, const QString &templateId, const QString &folderId,
    const QString &hiddenText, QList<QStringList> lots)
{
    // Capturing by reference is enough because createListingTable calls the function before it
    // returns. lots is this method's own copy, so changes made while the sheets are built do not
    // reach the caller's list.
    createListingTable(name, templateId, folderId, hiddenText,
        [&lots](YDKCllWidget *controller) { controller->createInspectionLotSheets(lots); });
}

void YDKProjWidgetExcel::buildSubItemSummaryTable(const QString &name, const QString &templateId,
    const QString &folderId, const QString &hiddenText, QList<QStringList> subItems)
{
    // The same arrangement as for the lots: the captured list is a parameter held by value and
    // outlives the call.
    createListingTable(name, templateId, folderId, hiddenText,
        [&subItems](YDKCllWidget *controller) { controller->createSummarySheets(subItems); });
}
