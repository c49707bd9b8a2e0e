// Technical disclosure tables: made from the disclosure template for one sub-item, filed in
// division and sub-division folders below the disclosure folder, registered, opened and filled
// with the sub-item's prepared disclosure text.
#include "YDKProjWidgetExcel.h"

#include "PrivateFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKDivsionOrderManager.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKReadDisclosurFile.h"
#include "YDKServerManager.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"
#include "YDKWriteDisclosurOcx.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTreeWidgetItem>

using namespace workspace;

void YDKProjWidgetExcel::doNewDisclosureFile(const QVariantList &values)
{
    const QString name = values.value(0).toString();
    const QString templateId = values.value(1).toString();
    const QString subItem = values.value(2).toString();
    const QString division = values.value(3).toString();
    const QString subDivision = values.value(4).toString();
    if (!m_project || !m_project->projectData() || !m_treeItems)
        return;

    QString tableId, path;
    if (!copyTemplate(templateId, tableId, path))
        return;
    const int counter = nextTableCounter(templateId);

    // Until it is registered the copy is nobody's table: a run that ends before takes it away.
    QTreeWidgetItem *disclosure = findTemplateItem(*m_treeItems, templateId);
    if (!disclosure) {
        QFile::remove(path);
        return;
    }
    QTreeWidgetItem *divisionFolder = findInSubtreeByName(disclosure, division);
    if (!divisionFolder)
        divisionFolder = addDivisionFolder(disclosure, division);
    QTreeWidgetItem *folder = divisionFolder ? findInSubtreeByName(divisionFolder, subDivision) : nullptr;
    if (divisionFolder && !folder)
        folder = addDivisionFolder(divisionFolder, subDivision);
    if (!folder) {
        QFile::remove(path);
        YDKMessageBox::showInfo(kFolderCreateFailed, nullptr);
        return;
    }

    YDKServerManager *server = YDKServerManager::instance();
    const QString folderId = folder->data(0, NodeIdRole).toString();
    if (server->uploadNewExcel(tableId, name, templateId, projectIdOf(m_project),
            folder->data(0, OrderIndexRole).toInt(), folderId, QString(), counter, path, false)
        < 0) {
        QFile::remove(path);
        YDKMessageBox::showInfo(kTextFileCreateFailed, nullptr);
        return;
    }
    // The fetch-back only tells whether the service holds the table; the local file stays
    // the one just made, and the fetched copy goes at once. It lands in a folder of the user's
    // own: at its name in the shared temporary folder another account could read the table, or
    // stop the creation with a file or link of theirs.
    const QString fetchFolder = platform::privateTempFolder(QStringLiteral("ydk-fetch"));
    if (fetchFolder.isEmpty()) {
        // The table is on the service already: without a word the user would make it again.
        YDKMessageBox::showInfo(
            QStringLiteral("技术交底表“%1”已上传，但无法在临时文件夹 %2 中建立本程序的文件夹，"
                           "表格暂时无法打开。请检查这个文件夹的写入权限和磁盘空间，然后重新打开工程。")
                .arg(name, QDir::toNativeSeparators(platform::privateTempParent())),
            nullptr);
        return;
    }
    const int fetched = server->downloadTable(tableId, fetchFolder + QLatin1Char('/'), QString());
    QFile::remove(fetchFolder + QLatin1Char('/') + tableId + QStringLiteral(".ydk"));
    if (fetched != 1)
        return;

    const int count = folder->childCount();
    const int order = count ? folder->child(count - 1)->data(0, OrderIndexRole).toInt() + 1 : 1;
    QTreeWidgetItem *item = addTableItem(folder, folderId, tableId, name, templateId, counter, order);
    revealTable(folder, item, path);
    if (!m_excelWidget || m_excelWidget->openTable(path, name, nullptr, QString(), false, false, false) < 0)
        return;
    const int tab = m_excelWidget->findTab(path);
    m_excelWidget->setCurrentIndex(tab);
    const YDKExcelTabInfo info = m_excelWidget->getTabInfoList().value(tab);
    if (!info.cllWidget)
        return;
    const QSharedPointer<YDKCllConfig> config = info.cllWidget->getCllConfig();
    const YDKCllConfig::CellPos start = config->tcContentCell();

    YDKReadDisclosurFile reader(subItem, m_project->orignalPath());
    QAxWidget *control = m_excelWidget->getCurrentOcx();
    if (!control || start.column == -1 || start.column == 0)
        return;
    YDKWriteDisclosurOcx writer(control, info.cllWidget->tableName());
    writer.setStartCell(qMakePair(start.column, start.row));
    writer.setImagePaths(reader.imagePaths());
    if (!reader.content().isEmpty())
        writer.writeText(reader.content());
}

QTreeWidgetItem *YDKProjWidgetExcel::addDivisionFolder(QTreeWidgetItem *parent, const QString &name)
{
    YDKServerManager *server = YDKServerManager::instance();
    const QString parentId = parent->data(0, NodeIdRole).toString();
    const QString nodeId = server->addTreeNode(name, parentId, projectIdOf(m_project), kUserFolder);
    // A folder without a node id could never hold a registered table.
    if (nodeId.isEmpty())
        return nullptr;

    // The new folder goes after every sibling not ordered after it; those ordered after it
    // move one place down on the service (their tree order stays as it is).
    int position = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (YDKDivsionOrderManager::instance()->compare(child->text(0), name) <= 0) {
            ++position;
            continue;
        }
        server->changeDiyParent(child->data(0, NodeIdRole).toString(), child->data(0, ParentIdRole).toString(),
            child->data(0, OrderIndexRole).toInt() + 1);
    }

    auto *item = new QTreeWidgetItem(0);
    item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/filefolder.png")));
    item->setText(0, name);
    item->setData(0, NodeIdRole, nodeId);
    item->setData(0, NodeNameRole, name);
    item->setData(0, ParentIdRole, parentId);
    item->setData(0, IsTableRole, false);
    item->setData(0, OrderIndexRole, position + 1);
    item->setData(0, TreeTypeRole, kUserFolder);
    parent->insertChild(position, item);
    if (item->treeWidget())
        item->setHidden(false);
    m_treeItems->insert(nodeId, item);
    server->changeDiyParent(nodeId, parentId, position + 1);
    return item;
}
