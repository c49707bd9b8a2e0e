// Data catalogues: one listing per group of concealed-works records, or one of the inspection
// lots of a sub-item, filed below the catalogue node ("ZLGLTYML").
#include "YDKProjWidgetExcel.h"

#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKExcelWidget.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKTreeBuilders.h"
#include "YDKWorkspaceShared.h"

#include <QApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

// Turns the tables around the current tree item into listing tables, choosing the branch by the
// tags of the item's ancestors. Both branches gather table items, ask catalogueNodeFor for the
// target node, open each table to read a row of four columns (sequence, name, date, number), then
// make folders below the node and a new table filled with the rows. Concealed-works rows are
// grouped by the first two parts of their number, with one table per usable group; inspection lots
// give at most one table. The target node is looked up before the tables are opened, so a run
// without one stops early.
const QString kNoUsableTables = QStringLiteral("当前节点下无可用表格!");
const QString kCatalogueTag = QStringLiteral("ZLGLTYML");
const QString kConcealedWorks = QStringLiteral("隐蔽工程");
const QString kLotRecords = QStringLiteral("检验批质量验收记录");

bool tagIs(const QTreeWidgetItem *item, const QString &tag)
{
    return item->data(0, SearchTagRole).toString().compare(tag, Qt::CaseInsensitive) == 0;
}

// The first run of digits as a number; -1 without digits.
int digitOrder(const QString &name)
{
    // Later digits are ignored: "03-12" gives 3. Without a match captured(1) is empty, which is
    // tested first so that strToInt is not handed an empty text.
    const QString digits = QRegularExpression(QStringLiteral("(\\d+)")).match(name).captured(1);
    return digits.isEmpty() ? -1 : strToInt(digits);
}

// A name without digits gets its one-based place among its siblings in front, in two digits.
QString numbered(QTreeWidgetItem *item, QTreeWidgetItem *parent)
{
    const QString name = nodeName(item);
    if (name.contains(QRegularExpression(QStringLiteral("\\d+"))))
        return name;
    // indexOfChild counts from zero, so the third child "土方" becomes "03土方". Two digits is a
    // minimum width; the hundredth child gets "100".
    return QStringLiteral("%1").arg(parent->indexOfChild(item) + 1, 2, 10, QLatin1Char('0')) + name;
}

} // namespace

void YDKProjWidgetExcel::onDataCatalogueAction()
{
    QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!current)
        return;
    const QList<QTreeWidgetItem *> ancestors = ancestorsOf(current);
    // The list runs from the nearest ancestor to the outermost, so counting down lets the
    // outermost tagged ancestor decide.
    for (int i = ancestors.size() - 1; i >= 0; --i) {
        if (tagIs(ancestors.at(i), kTableCodeYBGCYSJL)) {
            catalogueConcealedWorks(current);
            return;
        }
        if (tagIs(ancestors.at(i), kTableCodeJYP_GB)) {
            catalogueInspectionLots(current, true);
            return;
        }
    }
    // With neither tag above it, the item is treated as a lot of the local standard.
    catalogueInspectionLots(current, false);
}

void YDKProjWidgetExcel::catalogueConcealedWorks(QTreeWidgetItem *current)
{
    QString templateId;
    // Without a break the outermost match wins, which is the same ancestor that made
    // onDataCatalogueAction choose this branch.
    for (QTreeWidgetItem *up : ancestorsOf(current)) {
        if (tagIs(up, kTableCodeYBGCYSJL))
            templateId = up->data(0, TemplateIdRole).toString();
    }
    // The whole subtree counts.
    const QList<QTreeWidgetItem *> tables = tablesBelow(current, templateId, Qt::CaseSensitive);
    QTreeWidgetItem *catalogueNode = catalogueNodeFor(tables);
    if (!catalogueNode)
        return;
    QMap<QString, QList<QStringList>> groups;
    readConcealedWorksRows(tables, groups);
    // QMap walks its keys in text order, so group "1-10" is handled before "1-2".
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        createConcealedWorksCatalogue(catalogueNode, it.key(), groups);
}

void YDKProjWidgetExcel::catalogueInspectionLots(QTreeWidgetItem *current, bool national)
{
    const QString templateId = current->data(0, TemplateIdRole).toString();
    QList<QTreeWidgetItem *> tables;
    // Only direct children that share the current item's own template id count here, unlike the
    // concealed-works branch.
    for (int i = 0; i < current->childCount(); ++i) {
        QTreeWidgetItem *child = current->child(i);
        if (child->data(0, IsTableRole).toBool() && child->data(0, TemplateIdRole).toString() == templateId)
            tables.append(child);
    }
    QTreeWidgetItem *catalogueNode = catalogueNodeFor(tables);
    if (!catalogueNode)
        return;
    createInspectionLotCatalogue(readInspectionLotRows(tables), catalogueNode, current, national, ancestorsOf(current));
}

// Null means stop, for either of two reasons: there are no tables, which the user is told, or the
// tree has no catalogue node, which passes silently.
QTreeWidgetItem *YDKProjWidgetExcel::catalogueNodeFor(const QList<QTreeWidgetItem *> &tables)
{
    if (tables.isEmpty()) {
        YDKMessageBox::showInfo(kNoUsableTables, QApplication::activeWindow());
        return nullptr;
    }
    return m_treeItems ? findItemBySearchTag(*m_treeItems, kCatalogueTag) : nullptr;
}

namespace {

// Sequence number, date and number of the table's row; the name is the caller's.
QStringList rowFrame(const YDKProjWidgetExcel::TableReader &table, int index)
{
    // The table must have been through openForReading already, as its config is used here without
    // a check.
    YDKCllConfig &config = *table.config;
    QString date, number;
    if (config.dateCellCount() > 0) {
        const YDKCllConfig::CellInfo &cell = config.dateCellAt(0);
        date = table.text(cell.column, cell.row, cell.sheet);
    }
    if (config.requestFillingCount() > 0) {
        const YDKCllConfig::CellNumberInfo &cell = config.requestFillingAt(0);
        number = table.text(cell.column, cell.row, cell.sheet);
    }
    // The positions are fixed: callers write the name to index 1, and the concealed-works grouping
    // reads the number from index 3. A date or number the config has no cell for stays empty but
    // keeps its column.
    return {QString::number(index + 1), QString(), date, number};
}

} // namespace

QList<QStringList> YDKProjWidgetExcel::readConcealedWorksRows(
    const QList<QTreeWidgetItem *> &tables, QMap<QString, QList<QStringList>> &groups)
{
    QList<QStringList> rows;
    for (int i = 0; i < tables.size(); ++i) {
        const QString path
            = YDKProjectManager::instance()->tableFilePath(m_project, tables.at(i)->data(0, TableIdRole).toString());
        TableReader table;
        openForReading(path, table);
        QStringList row = rowFrame(table, i);
        if (table.config->tableTitleCount() > 0) {
            const YDKCllConfig::YbjcInfo &title = table.config->tableTitleAt(0);
            row[1] = table.text(title.projColumn, title.projRow, title.projSheet)
                + table.text(title.siteColumn, title.siteRow, title.projSheet);
        }
        rows.append(row);
        const QStringList parts = row.at(3).split(QLatin1Char('-'));
        // "01-02-003" goes to group "01-02". A number with no dash joins no group, so its table
        // appears in no catalogue. Sequence numbers were given across all tables, not per group.
        if (parts.size() > 1)
            groups[parts.at(0) + QLatin1Char('-') + parts.at(1)].append(row);
    }
    return rows;
}

QVector<QStringList> YDKProjWidgetExcel::readInspectionLotRows(const QList<QTreeWidgetItem *> &tables)
{
    QVector<QStringList> rows;
    rows.reserve(tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        const QString path
            = YDKProjectManager::instance()->tableFilePath(m_project, tables.at(i)->data(0, TableIdRole).toString());
        TableReader table;
        openForReading(path, table);
        YDKCllConfig &config = *table.config;
        QStringList row = rowFrame(table, i);
        // A configured title cell wins. Otherwise the name is built from the lot's sub-item:
        // "钢筋分项" becomes "钢筋检验批质量验收记录". With neither, the name starts empty.
        if (config.tableTitleCellCount() > 0) {
            const YDKCllConfig::CellInfo &cell = config.tableTitleCellAt(0);
            row[1] = table.text(cell.column, cell.row, cell.sheet);
        } else if (config.jypSummaryCount() > 0) {
            const YDKCllConfig::SummaryInfo &lot = config.jypSummaryAt(0);
            row[1] = table.text(lot.firstColumn, lot.firstRow, lot.firstSheet).remove(QStringLiteral("分项"))
                + kLotRecords;
        }
        // The site is appended to whatever name was found, and the break keeps a second rule of
        // that kind from adding another one.
        for (int r = 0; r < config.fillingRuleCount(); ++r) {
            const YDKCllConfig::FillingRuleInfo &rule = config.fillingRuleAt(r);
            if (rule.name == QLatin1String("construction-site")) {
                row[1] += table.text(rule.column, rule.row, rule.sheet);
                break;
            }
        }
        rows.append(row);
    }
    return rows;
}

void YDKProjWidgetExcel::createConcealedWorksCatalogue(
    QTreeWidgetItem *catalogueNode, const QString &key, const QMap<QString, QList<QStringList>> &groups)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    // A number that is not a whole number ends the whole run; catalogues made so far stay.
    const int divisionAt = strToInt(parts.value(0));
    const int subDivisionAt = strToInt(parts.value(1));
    // Without project data the tree is empty, so the range check below rejects every index.
    const YDKDivisionTree tree
        = m_project->projectData() ? m_project->projectData()->divisionTree() : YDKDivisionTree();
    // This has to come before std::next, because stepping an iterator past the end is undefined.
    // The index is a position counted from zero, so "01" selects the second division.
    if (divisionAt < 0 || divisionAt >= tree.size())
        return;
    const auto division = std::next(tree.cbegin(), divisionAt);
    const QString subDivision = division.value().value(subDivisionAt);
    if (division.key().isEmpty() || subDivision.isEmpty())
        return;
    // Names and order numbers pair up by position. The top folders carry 0 for concealed works, 1
    // for national lots and 2 for local ones; the lower levels use the digits in their names.
    QTreeWidgetItem *folder = ensureFolderPath(catalogueNode, {kConcealedWorks, division.key(), subDivision},
        {0, digitOrder(division.key()), digitOrder(subDivision)}, Qt::CaseSensitive);
    if (!folder)
        return;
    const QString name = division.key() + QLatin1Char('_') + subDivision + QLatin1Char('_') + kConcealedWorks
        + QStringLiteral("_(") + today() + QLatin1Char(')');
    createCatalogueTable(name, catalogueNode->data(0, TemplateIdRole).toString(),
        folder->data(0, NodeIdRole).toString(), groups.value(key));
}

void YDKProjWidgetExcel::createInspectionLotCatalogue(const QVector<QStringList> &rows, QTreeWidgetItem *catalogueNode,
    QTreeWidgetItem *current, bool national, const QList<QTreeWidgetItem *> &ancestors)
{
    const QString standard = national ? QStringLiteral("检验批(国标)") : QStringLiteral("检验批(地标)");
    QString division, subDivision;
    // Runs from the outermost ancestor inwards and overwrites, so the lot folder nearest to the
    // item decides. With the lot folder at index 2, index 1 is the division and index 0 the
    // sub-division.
    for (int k = ancestors.size() - 1; k >= 0; --k) {
        if (!nodeName(ancestors.at(k)).contains(kLotRecords))
            continue;
        // A lot folder right above the current item has no division and sub-division between.
        if (k < 2) {
            division.clear();
            subDivision.clear();
            continue;
        }
        division = numbered(ancestors.at(k - 1), ancestors.at(k));
        subDivision = numbered(ancestors.at(k - 2), ancestors.at(k - 1));
    }
    // Also reached when no ancestor is a lot folder; nothing is created then.
    if (division.isEmpty() || subDivision.isEmpty())
        return;
    QTreeWidgetItem *folder = ensureFolderPath(catalogueNode, {standard, division, subDivision},
        {national ? 1 : 2, digitOrder(division), digitOrder(subDivision)}, Qt::CaseSensitive);
    if (!folder)
        return;
    // Takes the first four characters of the item's name and the row count: "010203钢筋" with 17
    // rows gives "0102_(分项数17)_(" followed by the date and a closing bracket.
    const QString name = nodeName(current).left(4) + QStringLiteral("_(分项数") + QString::number(rows.size())
        + QStringLiteral(")_(") + today() + QLatin1Char(')');
    createCatalogueTable(
        name, catalogueNode->data(0, TemplateIdRole).toString(), folder->data(0, NodeIdRole).toString(), rows.toList());
}

void YDKProjWidgetExcel::createCatalogueTable(
    const QString &name, const QString &templateId, const QString &folderId, const QList<QStringList> &rows)
{
    // The callback holds rows by reference, so it may only run before this call returns; keeping
    // it for later would need a copy.
    createListingTable(name, templateId, folderId, QString(),
        [&rows](YDKCllWidget *controller) { controller->fillSummaryRows(rows); });
}
