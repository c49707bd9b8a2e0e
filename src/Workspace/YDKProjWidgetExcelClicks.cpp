// The project tree's mouse: single clicks show templates, a second click on the same item in
// time is its double click. Inspection request forms take the sub-item name of their lot table.
#include "YDKProjWidgetExcel.h"

#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "ShellOpen.h"
#include "YDKAtomicFile.h"
#include "YDKCellModes.h"
#include "YDKCllConfig.h"
#include "YDKDamagedTableFile.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKImportedFile.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKTableFile.h"
#include "YDKTableRelations.h"
#include "YDKTableRestore.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

using namespace workspace;

namespace {

const QString kLotFolderName = QStringLiteral("检验批质量验收记录");
const QString kLogNameSeparator = QStringLiteral("@@@");
const QRegularExpression kLogName(QRegularExpression::anchoredPattern(QStringLiteral(".*[@][@][@].*")));
// Imported pictures open in a tab; every other kind in the desktop's application. Compared as stored.
const QStringList kTabShown
    = {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
const QString kOpenedOffline
    = QStringLiteral("无法连接服务器：已打开表格的本地副本。关联表格和上传要等服务器恢复连接后才能使用。");
const QString kOfferServiceCopy
    = QStringLiteral("表格“%1”的本地文件已损坏，无法打开。\n是否取回服务器上最后保存的副本？损坏的文件会另存保留。");

bool isLotTreeTag(const QString &tag)
{
    return tag.compare(kTableCodeJYP_GB, Qt::CaseInsensitive) == 0
        || tag.compare(kTableCodeJYP_DB, Qt::CaseInsensitive) == 0;
}

// Whether the item lies below a folder of inspection-lot tables that belongs to an inspection-lot
// tree. A folder of that name elsewhere does not count: the request forms' own folders repeat
// their lot's path, that folder's name included.
bool inLotTreeFolder(const QTreeWidgetItem *item)
{
    bool belowLotFolder = false;
    for (const QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent()) {
        belowLotFolder = belowLotFolder || up->data(0, NodeNameRole).toString() == kLotFolderName;
        if (belowLotFolder && isLotTreeTag(up->data(0, SearchTagRole).toString()))
            return true;
    }
    return false;
}

// Whether a template node lies below the folder of inspection-lot tables.
bool belowLotFolder(const QTreeWidgetItem *node)
{
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent()) {
        if (up->data(0, NodeNameRole).toString() == kLotFolderName)
            return true;
    }
    return false;
}

// Whether the table item is an inspection-lot table, given the node of its template: below the
// folder of inspection-lot tables, by its template or its own place. A request form never is,
// wherever it lies (its folders may repeat its lot's path).
bool isLotTableOfNode(const QTreeWidgetItem *item, const QTreeWidgetItem *templateNode)
{
    if (!item || item->data(0, TableIdRole).toString().isEmpty())
        return false;
    if (templateNode && !item->data(0, TemplateIdRole).toString().isEmpty()
        && templateNode->data(0, SearchTagRole).toString() == kRequestFormTag)
        return false;
    return belowLotFolder(templateNode) || inLotTreeFolder(item);
}

// The folders a request form lies in below its template node (or the top, when it lies
// elsewhere): those made for it repeat its lot's path. Empty for a form right below its
// template node.
QStringList formFolderNames(const QTreeWidgetItem *form, const QTreeWidgetItem *templateNode)
{
    QStringList names;
    for (const QTreeWidgetItem *up = form ? form->parent() : nullptr; up && up != templateNode; up = up->parent())
        names.append(up->data(0, NodeNameRole).toString());
    return names;
}

// Whether a folder's name is the path's name, or that name behind the number a mirror folder
// made in this session carries (the service keeps the plain name).
bool mirrorsName(const QString &folder, const QString &name)
{
    if (folder == name)
        return true;
    int digits = 0;
    while (digits < folder.size() && folder.at(digits).isDigit())
        ++digits;
    return digits > 0 && folder.size() - digits == name.size() && folder.endsWith(name);
}

// Whether every folder name names a folder on the item's path.
bool pathHoldsFolders(const QTreeWidgetItem *item, const QStringList &folders)
{
    for (const QString &folder : folders) {
        bool found = false;
        for (const QTreeWidgetItem *up = item->parent(); up && !found; up = up->parent())
            found = mirrorsName(folder, up->data(0, NodeNameRole).toString());
        if (!found)
            return false;
    }
    return true;
}

// Whether tables made with the item get mirror folders: the uppermost national-standard
// ancestor lies above its grandparent.
bool hasMirrorPath(const QTreeWidgetItem *item)
{
    int depth = 0;
    int gbDepth = -1;
    for (const QTreeWidgetItem *up = item->parent(); up; up = up->parent(), ++depth) {
        if (up->data(0, SearchTagRole).toString().compare(kTableCodeJYP_GB, Qt::CaseInsensitive) == 0)
            gbDepth = depth;
    }
    return gbDepth >= 2;
}

// Whether the table's working file can be opened: true when it decodes (or cannot be read at
// all, which the open itself reports). A damaged one offers the service's last copy: true when
// the user took it and it replaced the file, false when declined or not fetched.
bool usableOrRestored(
    YDKProject *project, const QString &tableId, const QString &file, const QString &name, QWidget *parent)
{
    QByteArray bytes;
    if (!readFileBytes(file, bytes) || isTableFileBytes(bytes))
        return true;
    if (YDKMessageBox::showQuestion(kOfferServiceCopy.arg(name), parent) != QMessageBox::Ok)
        return false;
    QString failure;
    if (restoreTableFromService(project, tableId, &failure).isEmpty()) {
        YDKMessageBox::showInfo(failure, parent);
        return false;
    }
    return true;
}

bool isFolderKind(const QTreeWidgetItem *item)
{
    const int treeType = item->data(0, TreeTypeRole).toInt();
    return treeType == 3 || treeType == 4;
}

} // namespace

void YDKProjWidgetExcel::armClickTimer()
{
    stopTimer();
    m_clickTimer = new QTimer(this);
    connect(m_clickTimer, &QTimer::timeout, this, &YDKProjWidgetExcel::stopTimer);
    m_clickTimer->start(kClickInterval);
}

void YDKProjWidgetExcel::stopTimer()
{
    if (!m_clickTimer)
        return;
    m_clickTimer->stop();
    // It may be the timer whose timeout is being delivered.
    m_clickTimer->deleteLater();
    m_clickTimer = nullptr;
}

void YDKProjWidgetExcel::onTreeItemClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (m_import && m_editable)
        m_import->setEnabled(true);
    const QString id = item->data(0, NodeIdRole).toString();
    if (id == m_lastClickedNodeId) {
        if (m_clickTimer) {
            stopTimer();
            onTreeItemDoubleClicked(item);
        } else {
            armClickTimer();
        }
        return;
    }
    const QString templateId = item->data(0, TemplateIdRole).toString();
    const bool isTemplate = item->data(0, TableIdRole).toString().isEmpty() && !templateId.isEmpty()
        && !isFolderKind(item) && !YDKImportedFile::isImported(templateId);
    if (isTemplate && m_excelWidget) {
        const QString name = item->data(0, NodeNameRole).toString();
        const QList<YDKExcelTabInfo> &tabs = m_excelWidget->getTabInfoList();
        int templateTab = -1;
        for (int i = 0; i < tabs.size() && templateTab < 0; ++i) {
            if (tabs.at(i).isTemplate)
                templateTab = i;
        }
        const bool inTree = m_projectTree && item->treeWidget() == m_projectTree;
        QString path;
        bool shown = false;
        if (templateTab < 0) {
            if (!ensureTemplateFile(templateId, path))
                return;
            shown = m_excelWidget->openTable(path, name, nullptr, QString(), false, true, false) >= 0;
        } else {
            if (inTree)
                m_projectTree->setCurrentItem(item);
            if (!ensureTemplateFile(templateId, path))
                return;
            m_excelWidget->openTemplateTable(path, name, templateTab);
            shown = true;
        }
        const int tab = m_excelWidget->findTab(path);
        if (shown && tab >= 0)
            m_excelWidget->setCurrentIndex(tab);
        if (shown && inTree) {
            m_projectTree->setCurrentItem(item);
            m_projectTree->setFocus(Qt::OtherFocusReason);
        }
    }
    armClickTimer();
    m_lastClickedNodeId = id;
}

bool YDKProjWidgetExcel::ensureTemplateFile(const QString &templateId, QString &path)
{
    path = m_project->projectData()->templateFilePath(templateId);
    if (fileExists(path) || YDKServerManager::instance()->downloadTemplate(templateId, path) >= 1)
        return true;
    YDKMessageBox::showInfo(YDKServerManager::instance()->downloadFailureText(), this);
    stopTimer();
    return false;
}

QStringList YDKProjWidgetExcel::relationIdsOf(const QString &id)
{
    const QStringList answer = YDKServerManager::instance()->getTableRelationsUsr(id);
    QStringList ids;
    for (const QString &related : answer) {
        if (!related.isEmpty())
            ids.append(related);
    }
    // A table made alone has an empty list on the service; it is its own group then.
    if (ids.isEmpty() && !answer.isEmpty() && !id.isEmpty())
        ids.append(id);
    return ids;
}

bool YDKProjWidgetExcel::isRequestForm(const QTreeWidgetItem *item) const
{
    const QString templateId = item ? item->data(0, TemplateIdRole).toString() : QString();
    if (templateId.isEmpty() || !m_treeItems)
        return false;
    const QTreeWidgetItem *node = findTemplateItem(*m_treeItems, templateId);
    return node && node->data(0, SearchTagRole).toString() == kRequestFormTag;
}

QString YDKProjWidgetExcel::memberTablePath(const QString &tableId)
{
    const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableId);
    if (!m_treeItems || !m_treeItems->contains(tableId))
        throw YDKException(kTextDataError);
    return path;
}

QString YDKProjWidgetExcel::subItemNameOf(const QString &path)
{
    YDKHiddenTable table(m_project, path);
    if (table.config()->jypSummaryCount() < 1)
        return QString();
    const YDKCllConfig::SummaryInfo &lot = table.config()->jypSummaryAt(0);
    return table.control()
        ->dynamicCall("GetCellString(int, int, int)", lot.firstColumn, lot.firstRow, lot.firstSheet)
        .toString();
}

bool YDKProjWidgetExcel::fillRequestForm(YDKHiddenTable &form, const QString &mainTableName, QString subItemName)
{
    if (form.config()->requestFormCount() < 1)
        return false;
    subItemName.remove(QStringLiteral("分项"));
    subItemName.remove(QRegularExpression(QStringLiteral("[\r\n]")));
    const YDKCllConfig::RequestFormInfo &record = form.config()->requestFormAt(0);
    bool changed = false;
    const auto write = [&form, &record, &changed](int column, int row, const QString &text) {
        QAxWidget *control = form.control();
        changed = changed
            || control->dynamicCall("GetCellString(int, int, int)", column, row, record.sheet).toString() != text
            || control->dynamicCall("GetCellInput(int, int, int)", column, row, record.sheet).toInt() != kLocked;
        control->dynamicCall("SetCellString(int, int, int, QString)", column, row, record.sheet, text);
        control->dynamicCall("SetCellInput(int, int, int, int)", column, row, record.sheet, kLocked);
    };
    write(record.jypFxnameColumn, record.jypFxnameRow, subItemName);
    write(record.jypTableFxnameColumn, record.jypTableFxnameRow, mainTableName + subItemName);
    write(record.jypFxJypColumn, record.jypFxJypRow, subItemName + QStringLiteral(" 检验批"));
    return changed;
}

bool YDKProjWidgetExcel::refreshRequestForm(
    const QString &formPath, const QString &mainTableName, const QString &subItemName)
{
    YDKHiddenTable form(m_project, formPath);
    // A form that already holds its lot's texts is not written again (nor sent to the service).
    return !fillRequestForm(form, mainTableName, subItemName) || form.writeBack();
}

void YDKProjWidgetExcel::onTreeItemDoubleClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString templateId = item->data(0, TemplateIdRole).toString();
    const bool imported = YDKImportedFile::isImported(templateId);
    const QString id = item->data(0, imported ? NodeIdRole : TableIdRole).toString();
    QStringList relations = relationIdsOf(id);
    // The service could not be asked: the table opens alone from its local copy (or says that
    // it cannot be fetched); its relations wait for the service.
    const bool offline = relations.isEmpty() && !id.isEmpty();
    if (offline)
        relations.append(id);
    // A request form whose own list names no lot opens with its lot's group; that group's tabs
    // do not stand in for it, as its own list never named them.
    const QStringList group = offline || imported || id.isEmpty() ? relations : groupOfTable(item, id, relations);

    // An open table, or an open table of its group, only comes to the front. A related table's
    // tab stands in only when its relation row can switch to this table; a related table
    // opened on its own (an original record of the lot's name, say) would otherwise keep this
    // one from ever opening.
    if (m_excelWidget) {
        const QList<YDKExcelTabInfo> tabs = m_excelWidget->getTabInfoList();
        for (const QString &related : relations) {
            const int tab = m_excelWidget->findTab(editFile(related));
            if (tab < 0)
                continue;
            const bool own = related.compare(id, Qt::CaseInsensitive) == 0;
            if (own || tabs.value(tab).relationTables.contains(id, Qt::CaseInsensitive)) {
                m_excelWidget->setCurrentIndex(tab);
                return;
            }
        }
    }

    if (id.isEmpty()) {
        if (!templateId.isEmpty() && !isFolderKind(item)) {
            // Logs are made in the construction-log calendar.
            const QString logTemplate = m_projWidget ? m_projWidget->logTemplateId() : m_logTemplateId;
            if (templateId != logTemplate)
                showNewTableDialog(item);
            return;
        }
        const bool fold = item->treeWidget() && item->isExpanded();
        if (fold)
            item->setExpanded(false);
        else if (item->treeWidget())
            item->setExpanded(true);
        item->setIcon(0,
            QIcon(fold ? QStringLiteral(":/res/Icons/filefolder.png")
                       : QStringLiteral(":/res/Icons/filefolderopen.png")));
        return;
    }

    const QString name = item->data(0, NodeNameRole).toString();
    if (imported) {
        const QString extension = YDKImportedFile::extensionOfTemplateId(templateId).mid(1);
        const QString copy = YDKImportedFile::copyPath(m_project, id, templateId, "openImportedFile");
        if (copy.isEmpty()) {
            YDKMessageBox::showInfo(kTextFileOpenFailed, this);
            return;
        }
        // The import keeps the project's copy; only a file imported elsewhere is fetched. A
        // failed fetch is told in the program's own box, as a failed template download is.
        if (!fileExists(copy)) {
            try {
                // The copy appears whole or not at all: a half copy would open as a broken file.
                YDKAtomicFile::copy(YDKProjectManager::instance()->tableFilePath(m_project, id), copy);
            } catch (const YDKException &e) {
                YDKMessageBox::showInfo(e.message(), this);
                return;
            }
        }
        // Pictures show in a tab; every other kind opens in the desktop's application.
        if (!kTabShown.contains(extension, Qt::CaseSensitive)) {
            // Nothing would show otherwise: the user is told which file found no program.
            if (!platform::shellOpen(copy))
                YDKMessageBox::showInfo(
                    QStringLiteral("文件未打开：没有可以打开“%1”的程序").arg(name.isEmpty() ? item->text(0) : name),
                    this);
        } else if (m_excelWidget
            && m_excelWidget->openTable(copy, name, nullptr, templateId, false, false, true) >= 0) {
            // The preview shows the copy, so the tab is known by it.
            const int tab = m_excelWidget->findTab(copy);
            if (tab >= 0)
                m_excelWidget->setCurrentIndex(tab);
        }
        return;
    }

    openTableItem(item, id, group, offline, group == relations);
}

bool YDKProjWidgetExcel::openTableOfSearch(QTreeWidgetItem *item)
{
    const QString id = item ? item->data(0, TableIdRole).toString() : QString();
    if (id.isEmpty())
        return false;
    QStringList relations = relationIdsOf(id);
    const bool offline = relations.isEmpty();
    if (offline)
        relations.append(id);
    else
        relations = groupOfTable(item, id, relations);
    return openTableItem(item, id, relations, offline, false);
}

bool YDKProjWidgetExcel::isLotTable(const QTreeWidgetItem *item) const
{
    if (!item || !m_treeItems)
        return false;
    return isLotTableOfNode(item, findTemplateItem(*m_treeItems, item->data(0, TemplateIdRole).toString()));
}

void YDKProjWidgetExcel::watchTreeForLots()
{
    // A form's lot follows the names and places in the tree: an answer found before a table
    // was renamed, moved, added or removed is sought again.
    QAbstractItemModel *model = m_projectTree->model();
    const auto forget = [this] { m_lotOfForm.clear(); };
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &, const QModelIndex &, const QVector<int> &roles) {
            if (roles.isEmpty() || roles.contains(NodeNameRole) || roles.contains(TemplateIdRole)
                || roles.contains(TableIdRole) || roles.contains(SearchTagRole))
                m_lotOfForm.clear();
        });
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::modelReset, this, forget);
}

void YDKProjWidgetExcel::forgetLotGroupsIfSent()
{
    // A group the program sent may have replaced any group read before.
    if (m_lotGroupsAt == YDKTableRelations::sentGroups())
        return;
    m_lotGroups.clear();
    m_lotOfForm.clear();
    m_lotGroupsAt = YDKTableRelations::sentGroups();
}

void YDKProjWidgetExcel::learnLotGroup(const QString &lotId, const QStringList &group)
{
    if (!m_treeItems)
        return;
    forgetLotGroupsIfSent();
    auto known = m_lotGroups.find(lotId);
    if (known != m_lotGroups.end() && known.value() == group)
        return;
    // The forms' lots found so far may hang on it.
    m_lotOfForm.clear();
    m_lotGroups.insert(lotId, group);
}

QString YDKProjWidgetExcel::lotOfForm(const QString &formId, QStringList ownGroup)
{
    if (!m_treeItems)
        return QString();
    const QTreeWidgetItem *form = m_treeItems->value(formId);
    if (!isRequestForm(form))
        return QString();
    if (ownGroup.isEmpty())
        ownGroup = relationIdsOf(formId);
    for (const QString &related : ownGroup) {
        if (isLotTable(m_treeItems->value(related)))
            return related;
    }
    // The service keeps a group under its lot table only: the form's own list names no lot.
    // Its lot is the first of the lot tables that can hold it whose group does; the groups known
    // this session stand in for reads, so the answer does not hang on which lot opened last.
    forgetLotGroupsIfSent();
    const auto found = m_lotOfForm.constFind(formId);
    if (found != m_lotOfForm.constEnd() && (found.value().isEmpty() || m_treeItems->contains(found.value())))
        return found.value();
    bool answered = true;
    const QString lot = lotOfFormAmong(formId, lotsThatCanHold(form, formId), &answered);
    if (answered)
        m_lotOfForm.insert(formId, lot);
    return lot;
}

QStringList YDKProjWidgetExcel::lotsThatCanHold(const QTreeWidgetItem *form, const QString &formId) const
{
    // Named as the form (a form made with its lot, or by 创建工程报验单, carries the lot's name),
    // then those whose path the form's folders repeat; a form right below its template node was
    // made for a lot without mirror folders. A lot renamed since keeps its place.
    const QString name = form->data(0, NodeNameRole).toString();
    QString lotName = name;
    const QString formSuffix = QStringLiteral("工程报验单");
    if (lotName.endsWith(formSuffix))
        lotName.chop(formSuffix.size());
    QHash<QString, const QTreeWidgetItem *> templateNodes;
    const QString formTemplate = form->data(0, TemplateIdRole).toString();
    const QStringList folders = formFolderNames(
        form, templateNodes.insert(formTemplate, findTemplateItem(*m_treeItems, formTemplate)).value());
    QStringList named;
    QStringList mirrored;
    for (auto it = m_treeItems->cbegin(); it != m_treeItems->cend(); ++it) {
        const QTreeWidgetItem *candidate = it.value();
        if (!candidate || it.key() == formId || candidate->data(0, TableIdRole).toString().isEmpty())
            continue;
        const QString candidateName = candidate->data(0, NodeNameRole).toString();
        const bool byName = candidateName == name || candidateName == lotName;
        if (!byName && (folders.isEmpty() ? hasMirrorPath(candidate) : !pathHoldsFolders(candidate, folders)))
            continue;
        // Each template's node looked up once.
        const QString templateId = candidate->data(0, TemplateIdRole).toString();
        auto node = templateNodes.find(templateId);
        if (node == templateNodes.end())
            node = templateNodes.insert(templateId, findTemplateItem(*m_treeItems, templateId));
        // A template node may carry a table id of its own; it is no table.
        if (node.value() != candidate && isLotTableOfNode(candidate, node.value()))
            (byName ? named : mirrored).append(it.key());
    }
    std::sort(named.begin(), named.end());
    std::sort(mirrored.begin(), mirrored.end());
    return named + mirrored;
}

QString YDKProjWidgetExcel::lotOfFormAmong(const QString &formId, const QStringList &lots, bool *answered)
{
    for (const QString &lot : lots) {
        forgetLotGroupsIfSent();
        auto known = m_lotGroups.constFind(lot);
        QStringList group;
        if (known != m_lotGroups.constEnd()) {
            group = known.value();
        } else {
            group = relationIdsOf(lot);
            // The service did not answer: no other lot table would be answered either.
            if (group.isEmpty()) {
                *answered = false;
                return QString();
            }
            learnLotGroup(lot, group);
        }
        if (group.contains(formId))
            return lot;
    }
    return QString();
}

QStringList YDKProjWidgetExcel::groupOfTable(const QTreeWidgetItem *item, const QString &id, const QStringList &own)
{
    if (!m_treeItems || !isRequestForm(item))
        return own;
    for (const QString &related : own) {
        if (isLotTable(m_treeItems->value(related)))
            return own;
    }
    // A form whose own list names no lot belongs to its lot's group: its relation row and a
    // print with the related tables take the lot along.
    const QString lot = lotOfForm(id, own);
    const QStringList group = lot.isEmpty() ? QStringList() : m_lotGroups.value(lot);
    return group.contains(id) ? group : own;
}

void YDKProjWidgetExcel::refreshFormFromLot(
    const QTreeWidgetItem *form, const QString &id, const QStringList &relations)
{
    if (!isRequestForm(form) || !m_treeItems)
        return;
    const QString lot = lotOfForm(id, relations);
    const QTreeWidgetItem *lotItem = lot.isEmpty() ? nullptr : m_treeItems->value(lot);
    // Without its lot the form keeps what its file holds, and nothing is written.
    if (!lotItem) {
        m_formsWithoutLot.insert(id);
        return;
    }
    m_formsWithoutLot.remove(id);
    const QString subItem = subItemNameOf(YDKProjectManager::instance()->tableFilePath(m_project, lot));
    if (!m_treeItems->contains(id))
        throw YDKException(kTextDataError);
    refreshRequestForm(YDKProjectManager::instance()->tableFilePath(m_project, id),
        lotItem->data(0, NodeNameRole).toString(), subItem);
}

void YDKProjWidgetExcel::fillAsOpening(const QString &tableId)
{
    const QTreeWidgetItem *item = m_treeItems ? m_treeItems->value(tableId) : nullptr;
    if (!item || !isRequestForm(item) || (m_excelWidget && m_excelWidget->findTab(editFile(tableId)) >= 0))
        return;
    refreshFormFromLot(item, tableId, QStringList());
}

bool YDKProjWidgetExcel::openTableItem(
    QTreeWidgetItem *item, const QString &id, const QStringList &relations, bool offline, bool groupTabStandsIn)
{
    const QString name = item->data(0, NodeNameRole).toString();
    const QString templateId = item->data(0, TemplateIdRole).toString();
    // A request form takes the sub-item name of its lot table before it opens.
    refreshFormFromLot(item, id, relations);

    // A lot table passes its sub-item name to its request forms; then the table itself opens.
    const bool lotTable = isLotTable(item);
    // Offline, the list is the table alone, not its group.
    if (lotTable && !offline)
        learnLotGroup(id, relations);
    QString lotSubItem;
    bool subItemRead = false;
    bool selected = false;
    for (const QString &related : relations) {
        const QString file = memberTablePath(related);
        const QTreeWidgetItem *relatedItem = m_treeItems->value(related);
        QString relatedName = relatedItem->data(0, TableNameRole).toString();
        if (lotTable && isRequestForm(relatedItem)) {
            if (!subItemRead) {
                lotSubItem = subItemNameOf(YDKProjectManager::instance()->tableFilePath(m_project, id));
                subItemRead = true;
            }
            refreshRequestForm(file, name, lotSubItem);
        }
        bool atName = false;
        if (templateId == m_logTemplateId && kLogName.match(relatedName).hasMatch()) {
            relatedName = relatedName.mid(relatedName.indexOf(kLogNameSeparator) + kLogNameSeparator.size());
            atName = true;
        }
        if (selected || !m_excelWidget)
            continue;
        const int tab = m_excelWidget->findTab(file);
        const bool own = related == item->data(0, NodeIdRole).toString();
        // Only a tab that shows this table, or from the tree one of its group that can switch to it.
        if (tab >= 0
            && (own
                || (groupTabStandsIn
                    && m_excelWidget->getTabInfoList().value(tab).relationTables.contains(id, Qt::CaseInsensitive)))) {
            QStringList list = relations;
            m_excelWidget->setRelationList(&list);
            m_excelWidget->setCurrentIndex(tab);
            selected = true;
        } else if (own && usableOrRestored(m_project, related, file, relatedName, this)) {
            QStringList list = relations;
            if (m_excelWidget->openTable(file, relatedName, &list, QString(), atName, false, false) >= 0) {
                m_excelWidget->setCurrentIndex(m_excelWidget->findTab(file));
                selected = true;
                if (offline)
                    YDKMessageBox::showInfo(kOpenedOffline, this);
            }
        }
    }
    return selected;
}

void YDKProjWidgetExcel::createBydTable()
{
    QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!current || !m_treeItems)
        return;
    const QString itemName = current->data(0, NodeNameRole).toString();
    const QString sourceId = current->data(0, TableIdRole).toString();

    QTreeWidgetItem *formItem = nullptr;
    QString formId;
    const QStringList sourceGroup = YDKServerManager::instance()->getTableRelationsUsr(sourceId);
    if (!sourceGroup.isEmpty())
        learnLotGroup(sourceId, sourceGroup);
    for (const QString &related : sourceGroup) {
        QTreeWidgetItem *relatedItem = m_treeItems->value(related);
        if (relatedItem && isRequestForm(relatedItem)) {
            formItem = relatedItem;
            formId = related;
            break;
        }
    }

    if (formItem) {
        const QString formPath = YDKProjectManager::instance()->tableFilePath(m_project, formId);
        const int tab = m_excelWidget ? m_excelWidget->findTab(formPath) : -1;
        if (tab >= 0) {
            m_excelWidget->setCurrentIndex(tab);
            return;
        }
        const QString subItem = subItemNameOf(memberTablePath(sourceId));
        // A form whose save cannot be read back stays as it was and still opens.
        refreshRequestForm(formPath, itemName, subItem);
        // The form opens in its lot's group, as from the tree: its relation row shows the lot
        // and a print with the related tables takes the lot along.
        QStringList group = sourceGroup;
        if (m_excelWidget
            && m_excelWidget->openTable(
                   formPath, formItem->data(0, NodeNameRole).toString(), &group, QString(), false, false, false)
                >= 0)
            m_excelWidget->setCurrentIndex(m_excelWidget->findTab(formPath));
        if (formItem->treeWidget() == m_projectTree)
            m_projectTree->setCurrentItem(formItem);
        return;
    }

    QTreeWidgetItem *formNode = findItemBySearchTag(*m_treeItems, kRequestFormTag);
    if (!formNode)
        return;
    const QString subItem = subItemNameOf(memberTablePath(sourceId));
    const QString made = createFilledTable(itemName + QStringLiteral("工程报验单"),
        formNode->data(0, NodeIdRole).toString(), formNode->data(0, TemplateIdRole).toString(), sourceId,
        formNode->data(0, OrderIndexRole).toInt(), itemName, subItem, true);
    if (made.isEmpty())
        return;
    // The source stays first in its group: a list that was empty starts with the source itself.
    QStringList group = relationIdsOf(sourceId);
    if (group.isEmpty())
        group.append(sourceId);
    group.append(made);
    // A refused group may or may not be stored: it is read again when asked.
    if (YDKTableRelations::save(sourceId, group, this))
        learnLotGroup(sourceId, group);
}
