// The page's record actions: asking for a technical disclosure of one sub-item and for the
// standards page of the current tree item's folder.
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProjTreeRole.h"
#include "RVNBaseUtils.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSelecteSubItemWidget.h"
#include "YDKServerManager.h"
#include "YDKTreeBuilders.h"

#include <QTreeWidgetItem>
#include <QVariant>

namespace {

const char kNationalStandard[] = "GB50300-2013";

} // namespace

void YDKProjWidget::connectRecordActions()
{
    if (m_disclosureAction)
        connect(m_disclosureAction, &QAction::triggered, this, &YDKProjWidget::disclosureTable);
    for (QAction *action : {m_standardAction.data(), m_toolStandardAction.data()}) {
        if (action)
            connect(action, &QAction::triggered, this, &YDKProjWidget::showStandard);
    }
}

QString YDKProjWidget::divisionTreePath() const
{
    return m_project->editPath() + QStringLiteral("projectWorkDivision%1StandardTree").arg(QStringLiteral("全国"))
        + QStringLiteral(".txt");
}

void YDKProjWidget::disclosureTable()
{
    const YDKProjectInfo info = m_project->projectData()->projectInfo();
    bool national = false;
    for (const YDKProjectRoot &root : info.roots)
        national |= root.node_name.contains(QLatin1String(kNationalStandard), Qt::CaseSensitive);
    if (!national) {
        YDKMessageBox::showInfo(QStringLiteral("没有分部-分项数据"), nullptr);
        return;
    }
    const QString treePath = divisionTreePath();
    if (!fileExists(treePath) && !YDKServerManager::instance()->downloadDivisionTree(treePath, 1, info.location)) {
        YDKMessageBox::showInfo(QStringLiteral("文件下载失败"), this);
        return;
    }
    YDKDialog dialog(true);
    dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
    dialog.setFixedSize(680, 590);
    auto *chooser = new YDKSelecteSubItemWidget(this);
    chooser->loadDivisionTree(treePath);
    dialog.setContentWidget(chooser);
    dialog.setTitle(QStringLiteral("选择分部-分项"));
    connect(chooser, &YDKSelecteSubItemWidget::closeWidget, &dialog, &QDialog::close);
    connect(chooser, &YDKSelecteSubItemWidget::signalBreakDown, this, &YDKProjWidget::doNewDisclosurTable);
    dialog.exec();
}

void YDKProjWidget::doNewDisclosurTable(const QString &division, const QString &subDivision, const QString &subItem)
{
    if (subItem.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("请选择分项"), nullptr);
        return;
    }
    const QString name = subItem + QStringLiteral("技术交底");
    if (hasItemNamed(m_treeItems, name)) {
        YDKMessageBox::showInfo(QStringLiteral("该表格的技术交底已经创建"), nullptr);
        return;
    }
    publishTopic(LumoTopics::CreateDisclosurTable, {name, m_disclosureTemplateId, subItem, division, subDivision});
}

void YDKProjWidget::showStandard()
{
    YDKEditRecords::writeFunction(QStringLiteral("规范说明"));
    const QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    const QTreeWidgetItem *parent = current ? current->parent() : nullptr;
    // The main window reads both values; without a folder it shows the standards dock without a page.
    if (parent)
        publishTopic(LumoTopics::ProjWidgetShowStandard, {true, parent->data(0, NodeNameRole).toString()});
    else
        publishTopic(LumoTopics::ProjWidgetShowStandard, {false, QString()});
}
