// The project window's tree: building the items from the project's directory tree, folder icons,
// depth stepping and the user-table filter.
#include "YDKProjWidget.h"

#include "ProjTreeRole.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKImportedFile.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QIcon>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

const QString kFolderIcon = QStringLiteral(":/res/Icons/filefolder.png");
const QString kOpenFolderIcon = QStringLiteral(":/res/Icons/filefolderopen.png");
const QString kTemplateIcon = QStringLiteral(":/res/Icons/template.png");
const QString kLogSeparator = QStringLiteral("@@@");

// A node counts as a folder when it has no template id, and also when its type is 3 or 4 even
// though it has one. The icon choice, the table counter and updateFolderIcon all rely on this
// test.
bool isFolder(const QString &templateId, int treeType)
{
    return templateId.isEmpty() || treeType == 3 || treeType == 4;
}

// An imported file's icon by the extension its template id carries after the marker.
QString importedFileIcon(const QString &templateId)
{
    // The part between the first and second dot is taken, so an id "x.docx" gives ".docx". An id
    // without a dot gives just ".", which matches no row and ends at the template icon. The
    // comparison is case-sensitive, so ".PDF" ends there too.
    const QString extension = QLatin1Char('.') + templateId.split(QLatin1Char('.')).value(1);
    static const struct
    {
        const char *extension;
        const char *icon;
    } icons[] = {
        {".docx", "docx"},
        {".doc", "docx"},
        {".xlsx", "xlsx"},
        {".xls", "xlsx"},
        {".pdf", "pdf"},
        {".png", "dwg"},
        {".jpg", "dwg"},
        {".gif", "dwg"},
    };
    for (const auto &row : icons) {
        if (extension == QLatin1String(row.extension))
            return QStringLiteral(":/res/Icons/attFile/%1.png").arg(QLatin1String(row.icon));
    }
    return kTemplateIcon;
}

// The order of the tests decides: folders first, then nodes flagged notImported, and only then the
// imported-file check, so a notImported node never gets an icon by extension.
QString iconOf(const YDKDirectoryTreeNodeInfo &info)
{
    if (isFolder(info.modelId, info.treeType))
        return kFolderIcon;
    if (info.notImported)
        return QStringLiteral(":/res/Icons/table.png");
    if (YDKImportedFile::isImported(info.modelId))
        return importedFileIcon(info.modelId);
    return kTemplateIcon;
}

} // namespace

void YDKProjWidget::buildTrees()
{
    YDKDirectoryTreeNode *root = m_project && m_project->projectData() ? m_project->projectData()->rootNode() : nullptr;
    if (!root)
        return;

    // The special nodes; where several qualify the last one met wins.
    const QString disclosureFile = cityTcFile(m_project->projectData()->projectDetails().projectCity);
    // A depth-first walk with the list used as a stack: children are prepended from last to first,
    // so nodes are met in tree order, top to bottom.
    QList<const YDKDirectoryTreeNode *> pending {root};
    while (!pending.isEmpty()) {
        const YDKDirectoryTreeNode *node = pending.takeFirst();
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.prepend(node->child(i));
        if (node == root)
            continue;
        const YDKDirectoryTreeNodeInfo &info = node->info();
        // A table made from the log template may carry its tag; the logs hang below the template.
        if (info.searchTag == QLatin1String("xLogTable") && info.tableId.isEmpty()) {
            m_logTemplateId = info.modelId;
            m_logNodeId = info.treeId;
            if (m_toolGroup)
                m_toolGroup->logNodeId = m_logNodeId;
            emit createLogTemplateID(m_logTemplateId);
        }
        // The empty check keeps unnamed nodes from matching when there is no disclosure file name
        // for the city.
        if ((!disclosureFile.isEmpty() && info.nodeName == disclosureFile)
            || info.searchTag == QLatin1String("xDisclosur"))
            m_disclosureTemplateId = info.modelId;
    }

    // Items are built only after the walk, because buildTreeItems compares against
    // m_logTemplateId. The top item is not entered in m_treeItems, so code that loops over that
    // map has to treat it separately.
    auto *top = new QTreeWidgetItem;
    top->setText(0, root->info().nodeName);
    top->setIcon(0, QIcon(root->info().iconPath));
    m_projectTree->addTopLevelItem(top);
    buildTreeItems(top, root);

    m_projectTree->expandToDepth(1);
    top->setIcon(0, QIcon(kOpenFolderIcon));
    refreshFolderIcons();
}

void YDKProjWidget::buildTreeItems(QTreeWidgetItem *parent, const YDKDirectoryTreeNode *node)
{
    for (int i = 0; i < node->childCount(); ++i) {
        const YDKDirectoryTreeNode *child = node->child(i);
        const YDKDirectoryTreeNodeInfo &info = child->info();
        auto *item = new QTreeWidgetItem;
        item->setIcon(0, QIcon(iconOf(info)));
        const bool folder = isFolder(info.modelId, info.treeType);
        if (!folder && info.notImported)
            item->setData(0, TableCounterRole, info.tableCounter);
        if (info.notImported && info.modelId == m_logTemplateId) {
            // A construction-log table's name is "<prefix>@@@<shown name>".
            const bool prefixed = info.nodeName.contains(kLogSeparator);
            // "A@@@B" shows "B", while AtNameRole keeps the whole name.
            item->setText(0, prefixed ? info.nodeName.split(kLogSeparator).value(1) : info.nodeName);
            item->setData(0, AtNameRole, info.nodeName);
        } else {
            item->setText(0, info.nodeName);
        }
        setDirectoryNodeRoles(item, info);
        item->setData(0, SearchTagRole, info.searchTag);
        item->setData(0, TreeTypeRole, info.treeType);
        parent->addChild(item);
        m_treeItems.insert(info.treeId, item);
        buildTreeItems(item, child);
    }
}

void YDKProjWidget::updateFolderIcon(QTreeWidgetItem *item)
{
    if (!item || !isFolder(item->data(0, TemplateIdRole).toString(), item->data(0, TreeTypeRole).toInt()))
        return;
    item->setIcon(0, QIcon(item->isExpanded() ? kOpenFolderIcon : kFolderIcon));
}

void YDKProjWidget::refreshFolderIcons()
{
    for (QTreeWidgetItem *item : qAsConst(m_treeItems))
        updateFolderIcon(item);
    if (QTreeWidgetItem *top = m_projectTree ? m_projectTree->topLevelItem(0) : nullptr)
        top->setIcon(0, QIcon(top->isExpanded() ? kOpenFolderIcon : kFolderIcon));
}

// Counts recursively from the parent's stored DepthRole and keeps the largest value in m_maxDepth.
// The top item stores no role, so its children read 0 and get 1. With A below the top and B below
// A, the counts are 1, 1 and 2, which for A and B are the depths expandToDepth uses. A parent must
// be counted before its children.
void YDKProjWidget::countNodeDepth(QTreeWidgetItem &item)
{
    m_countedDepth = 1;
    if (QTreeWidgetItem *parent = item.parent()) {
        m_countedDepth = parent->data(0, DepthRole).toInt() + 1;
        item.setData(0, DepthRole, m_countedDepth);
    }
    if (m_countedDepth > m_maxDepth)
        m_maxDepth = m_countedDepth;
    for (int i = 0; i < item.childCount(); ++i)
        countNodeDepth(*item.child(i));
}

// After an expansion m_expandLevel is the next depth to open, but after a collapse it is the depth
// now shown; the two flags tell these cases apart. From level 2, expanding opens to 2 and leaves
// 3. Collapsing then takes off two and shows depth 1. Expanding again first adds one and opens to
// 2.
void YDKProjWidget::doExpandToDepth()
{
    QTreeWidgetItem *top = m_projectTree ? m_projectTree->topLevelItem(0) : nullptr;
    if (!top)
        return;
    // Counting gives at least 1, so 0 means the depth has not been counted yet.
    if (m_maxDepth == 0)
        countNodeDepth(*top);
    // Past the deepest level the counter stops growing, but the step still counts as an expansion,
    // so the next collapse takes off two: with a maximum of 3, level 4 becomes 2.
    if (m_expandLevel > m_maxDepth) {
        m_lastWasExpand = true;
        return;
    }
    if (m_lastWasCollapse) {
        ++m_expandLevel;
        m_lastWasCollapse = false;
    }
    m_projectTree->expandToDepth(m_expandLevel);
    ++m_expandLevel;
    m_lastWasExpand = true;
}

void YDKProjWidget::doCollapseByDepth()
{
    if (!m_projectTree)
        return;
    m_projectTree->collapseAll();
    if (m_expandLevel > 0) {
        --m_expandLevel;
        if (m_lastWasExpand) {
            --m_expandLevel;
            m_lastWasExpand = false;
        }
        m_projectTree->expandToDepth(m_expandLevel);
    }
    m_lastWasCollapse = true;
}

void YDKProjWidget::showUserTable()
{
    if (!m_projectTree)
        return;
    if (m_userTableButton->isChecked()) {
        m_userTableButton->setIcon(QIcon(QStringLiteral("://usertable_pressed.png")));
        // Hiding must finish before any table is revealed: in a single pass, an ancestor met later
        // would be hidden again together with the table below it.
        for (QTreeWidgetItem *item : qAsConst(m_treeItems))
            item->setHidden(true);
        for (QTreeWidgetItem *item : qAsConst(m_treeItems)) {
            if (!item->data(0, IsTableRole).toBool())
                continue;
            YDKProjWidgetExcel::showItemAndAncestors(item);
            if (item->parent())
                expandAncestors(item->parent());
        }
        return;
    }
    m_userTableButton->setIcon(QIcon(QStringLiteral("://res/Icons/usertable.png")));
    for (QTreeWidgetItem *item : qAsConst(m_treeItems))
        item->setHidden(false);
    m_projectTree->expandToDepth(1);
}
