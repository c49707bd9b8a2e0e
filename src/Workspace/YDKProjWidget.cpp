#include "YDKProjWidget.h"

#include "ProjTreeRole.h"
#include "YDKProject.h"

#include "LumoObserver.h"

#include <QTreeWidgetItem>

namespace {

QTreeWidgetItem *tableItemById(const YDKProjectTreeItems &items, const QString &tableId)
{
    for (QTreeWidgetItem *item : items) {
        if (item && item->data(0, TableIdRole).toString().compare(tableId, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// A template's own item: no table and no custom folder.
QTreeWidgetItem *templateItemById(const YDKProjectTreeItems &items, const QString &templateId)
{
    for (QTreeWidgetItem *item : items) {
        if (!item || item->data(0, IsTableRole).toBool())
            continue;
        const int type = item->data(0, TreeTypeRole).toInt();
        if (type == 3 || type == 4)
            continue;
        if (item->data(0, TemplateIdRole).toString().compare(templateId, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

} // namespace

YDKProjWidget::YDKProjWidget(YDKProject *project, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
{
    if (m_project && m_project->projectData())
        m_project->projectData()->setProjectTreeItems(&m_treeItems);
    subscribeTopic("ExcelWidget/recordEnable", this, SLOT(recordButtonEnable(QVariantList)));
}

YDKProjWidget::~YDKProjWidget()
{
    if (m_project && m_project->projectData() && m_project->projectData()->projectTreeItems() == &m_treeItems)
        m_project->projectData()->setProjectTreeItems(nullptr);
}

QString YDKProjWidget::templateNameOfTable(const QString &tableId) const
{
    QTreeWidgetItem *table = tableItemById(m_treeItems, tableId);
    if (!table)
        return QString();
    QTreeWidgetItem *templ = templateItemById(m_treeItems, table->data(0, TemplateIdRole).toString());
    return templ ? templ->text(0) : QString();
}

QString YDKProjWidget::nodeNameById(const QString &id) const
{
    for (QTreeWidgetItem *item : m_treeItems) {
        if (item && item->data(0, NodeIdRole).toString() == id)
            return item->data(0, NodeNameRole).toString();
    }
    return QString();
}

void YDKProjWidget::recordButtonEnable(const QVariantList &values)
{
    m_recordEnabled = values.value(0).toBool() && m_editable;
}
