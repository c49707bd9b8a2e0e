// The project tree's context menus and the user folders they add, rename and delete.
#include "YDKProjWidget.h"

#include "ProjTreeRole.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKImportedFile.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKRenameDlg.h"
#include "YDKServerManager.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

// The answer deleteNode requires from showQuestion; any other value leaves the folder alone.
const int kAnswerOk = 1024;
const int kMenuOffset = 15;

bool isFolderKind(int treeType)
{
    return treeType == kUserFolder || treeType == 4;
}

// Collects the stored names, not the shown texts, parent first. A null item gives an empty list,
// which contextMenuFor counts on when it has no template item.
QStringList ancestorNames(const QTreeWidgetItem *item)
{
    QStringList names;
    for (const QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        names.append(up->data(0, NodeNameRole).toString());
    return names;
}

// Drops each entry whose item is the given one or lies below it, found by climbing the parents. It
// follows the stored pointers, so it must run before any of those items is deleted. erase already
// returns the next position, so the iterator is advanced only when nothing was removed.
void forgetSubtree(YDKProjectTreeItems &items, QTreeWidgetItem *item)
{
    for (auto it = items.begin(); it != items.end();) {
        QTreeWidgetItem *up = it.value();
        while (up && up != item)
            up = up->parent();
        it = up ? items.erase(it) : it + 1;
    }
}

} // namespace

void YDKProjWidget::buildTreeMenus()
{
    // Entries whose handlers belong to the table page reach its slots by name.
    const auto excelEntry = [this](QMenu *menu, const QString &text, const char *slot) {
        QAction *action = menu->addAction(text);
        // The table page is the context object, so the connection ends with it. If m_excelGroup is
        // null while the menus are built, the entry appears but is connected to nothing. Slots are
        // named by string, so a renamed slot fails at run time, not at build time.
        if (YDKProjWidgetExcel *group = m_excelGroup)
            connect(action, &QAction::triggered, group, [group, slot] { QMetaObject::invokeMethod(group, slot); });
        return action;
    };
    const auto tableEntries = [this, excelEntry](QMenu *menu) {
        connect(menu->addAction(QStringLiteral("重命名")), &QAction::triggered, this, &YDKProjWidget::reNameNode);
        excelEntry(menu, QStringLiteral("删除"), "deleteTable");
        connect(menu->addAction(QStringLiteral("快速复制")), &QAction::triggered, this, &YDKProjWidget::copyTable);
    };

    m_tableMenu = new QMenu(this);
    tableEntries(m_tableMenu);
    m_inspectionTableMenu = new QMenu(this);
    excelEntry(m_inspectionTableMenu, QStringLiteral("创建工程报验单"), "createBydTable");
    tableEntries(m_inspectionTableMenu);

    m_templateMenu = new QMenu(this);
    excelEntry(m_templateMenu, QStringLiteral("新建表格"), "projNewExcel");
    connect(m_templateMenu->addAction(QStringLiteral("添加子文件夹")), &QAction::triggered, this,
        &YDKProjWidget::addCustomNode);

    m_folderMenu = new QMenu(this);
    connect(m_folderMenu->addAction(QStringLiteral("添加子文件夹")), &QAction::triggered, this,
        &YDKProjWidget::addCustomNode);
    // This action and the delete action are kept as members because contextMenuFor shows them only
    // for the user's own folders.
    m_renameFolderAction = m_folderMenu->addAction(QStringLiteral("重命名节点"));
    connect(m_renameFolderAction, &QAction::triggered, this, &YDKProjWidget::reNameCustomNode);
    m_deleteFolderAction = m_folderMenu->addAction(QStringLiteral("删除节点"));
    connect(m_deleteFolderAction, &QAction::triggered, this, &YDKProjWidget::deleteNode);
}

// Decides in order: no menu for a null or top-level item; a node with a table id is a table; one
// with a template id and no folder type is a template or an imported file; the rest are folders.
// Tables and the template of the construction log get no menu. Though const, it changes the
// actions of the shared folder menu, so call it right before showing the result.
QMenu *YDKProjWidget::contextMenuFor(QTreeWidgetItem *item, bool *atCursor) const
{
    if (atCursor)
        *atCursor = false;
    if (!item || !item->parent())
        return nullptr;
    const QString tableId = item->data(0, TableIdRole).toString();
    const QString templateId = item->data(0, TemplateIdRole).toString();
    const bool imported = YDKImportedFile::isImported(templateId);

    if (!tableId.isEmpty()) {
        if (templateId == m_logTemplateId)
            return nullptr;
        QTreeWidgetItem *templ = imported ? nullptr : findTemplateItem(m_treeItems, templateId);
        // An imported file skips the template lookup, so its ancestor list is empty and it gets
        // the plain table menu. For other tables the menu depends on where their template sits in
        // the tree, not on where the table itself sits.
        return ancestorNames(templ).contains(QStringLiteral("检验批质量验收记录")) ? m_inspectionTableMenu
                                                                                   : m_tableMenu;
    }
    const int treeType = item->data(0, TreeTypeRole).toInt();
    if (!templateId.isEmpty() && !isFolderKind(treeType)) {
        if (imported) {
            if (atCursor)
                *atCursor = true;
            return m_tableMenu;
        }
        return templateId == m_logTemplateId ? nullptr : m_templateMenu;
    }
    const bool userFolder = treeType == kUserFolder;
    m_renameFolderAction->setEnabled(userFolder);
    // Folders of other types still offer adding a subfolder, but not renaming or deletion.
    m_renameFolderAction->setVisible(userFolder);
    m_deleteFolderAction->setEnabled(userFolder);
    m_deleteFolderAction->setVisible(userFolder);
    return m_folderMenu;
}

void YDKProjWidget::projTreeContextMenu(const QPoint &pos)
{
    bool atCursor = false;
    // The menu is chosen by the row under pos, while this class's handlers act on the tree's
    // current item, so the two have to be the same row.
    QMenu *menu = contextMenuFor(m_projectTree ? m_projectTree->itemAt(pos) : nullptr, &atCursor);
    if (menu)
        menu->exec(QCursor::pos() + QPoint(0, atCursor ? 0 : kMenuOffset));
}

// The dialog lives on the stack and exec() blocks until it closes, so slot is called from inside
// exec(), before this method returns. A null slot leaves the name unreported.
void YDKProjWidget::runNameDialog(
    YDKRenameDlg *content, const QString &title, void (YDKProjWidget::*slot)(const QString &))
{
    YDKDialog dialog(true);
    // setParent sets the window flags anew, so the dialog's own flags are passed back along with
    // Qt::Tool to keep it a separate window.
    dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
    dialog.setContentWidget(content);
    dialog.setTitle(title);
    connect(content, &YDKRenameDlg::closeWidget, &dialog, &QDialog::close);
    if (slot)
        connect(content, &YDKRenameDlg::reName, this, slot);
    dialog.exec();
}

void YDKProjWidget::reNameNode()
{
    YDKEditRecords::writeFunction(QStringLiteral("重命名节点"));
    QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!item)
        return;
    runNameDialog(new YDKRenameDlg(item->text(0), m_project->projectData()->projectInfo().proId, true),
        QStringLiteral("重命名"), &YDKProjWidget::doReName);
}

void YDKProjWidget::addCustomNode()
{
    auto *content = new YDKRenameDlg(QString(), m_project->projectData()->projectInfo().proId, false, this);
    content->setFixedSize(390, 180);
    runNameDialog(content, QStringLiteral("输入节点名称"), &YDKProjWidget::createCustomNodeName);
}

void YDKProjWidget::reNameCustomNode()
{
    QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!item)
        return;
    auto *content = new YDKRenameDlg(
        item->data(0, NodeNameRole).toString(), m_project->projectData()->projectInfo().proId, false, this);
    content->setFixedSize(390, 180);
    runNameDialog(content, QStringLiteral("重命名"), &YDKProjWidget::reNameCustomNodeName);
}

// Asks the service first and adds the item only once an id is back, so a refusal leaves the tree
// unchanged. The new folder goes under the current item and then becomes current itself, so a
// second call without another selection nests one level deeper.
void YDKProjWidget::createCustomNodeName(const QString &name)
{
    QTreeWidgetItem *parent = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!parent)
        return;
    const QString parentId = parent->data(0, NodeIdRole).toString();
    const QString newId = YDKServerManager::instance()->addTreeNode(
        name, parentId, m_project->projectData()->projectInfo().proId, kUserFolder);
    // Without the service's id the folder could never be renamed, moved or deleted.
    if (newId.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("文件夹创建失败"), this);
        return;
    }
    const int n = parent->childCount();
    // The order continues from the last child: after 7 comes 8, and a first child gets 1. This
    // relies on the last child having the highest order.
    const int order = n == 0 ? 1 : parent->child(n - 1)->data(0, OrderIndexRole).toInt() + 1;
    auto *item = new QTreeWidgetItem;
    item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/filefolder.png")));
    item->setText(0, name);
    item->setData(0, NodeIdRole, newId);
    item->setData(0, NodeNameRole, name);
    item->setData(0, ParentIdRole, parentId);
    item->setData(0, IsTableRole, false);
    item->setData(0, OrderIndexRole, order);
    item->setData(0, TreeTypeRole, kUserFolder);
    parent->addChild(item);
    item->setHidden(false);
    // Registered like the built items, so the user-table filter and the icon refresh reach it.
    m_treeItems.insert(newId, item);
    m_projectTree->setCurrentItem(item);
}

void YDKProjWidget::reNameCustomNodeName(const QString &name)
{
    QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!item)
        return;
    // Only the answer 1 counts as success; otherwise the tree keeps the old name.
    if (YDKServerManager::instance()->editTreeNode(item->data(0, NodeIdRole).toString(), name) != 1) {
        YDKMessageBox::showInfo(kTextRenameFailed, this);
        return;
    }
    item->setData(0, NodeNameRole, name);
    item->setText(0, name);
}

void YDKProjWidget::deleteNode()
{
    QTreeWidgetItem *item = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!item || !item->parent())
        return;
    // childCount includes hidden rows, so a folder that looks empty under the user-table filter is
    // still refused.
    if (item->childCount() > 0) {
        YDKMessageBox::showInfo(QStringLiteral("请先删除子节点"), this);
        return;
    }
    if (YDKMessageBox::showQuestion(QStringLiteral("确定删除此节点？"), this) != kAnswerOk)
        return;
    YDKEditRecords::writeFunction(QStringLiteral("删除节点"));
    if (YDKServerManager::instance()->delTreeNode(item->data(0, NodeIdRole).toString()) != 1) {
        YDKMessageBox::showInfo(kTextDeleteFailed, this);
        return;
    }
    // References go before the item does: first the map entry, then the tree's pressed item, which
    // would otherwise dangle. removeChild only detaches, so the delete is what frees the item.
    forgetSubtree(m_treeItems, item);
    if (m_projectTree->pressedItem() == item)
        m_projectTree->setPressedItem(nullptr);
    item->parent()->removeChild(item);
    delete item;
}
