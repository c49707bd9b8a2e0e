#include "YDKProjWidget.h"

#include "ProjTreeRole.h"
#include "YDKProject.h"
#include "YDKTreeBuilders.h"
#include "YDKUserSession.h"

#include "LumoObserver.h"

#include <QTreeWidgetItem>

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
    QTreeWidgetItem *table = findTableItem(m_treeItems, tableId);
    if (!table)
        return QString();
    QTreeWidgetItem *templ = findTemplateItem(m_treeItems, table->data(0, TemplateIdRole).toString());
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

void YDKProjWidget::callMainWindow(const char *member)
{
    if (QObject *mainWindow = YDKUserSession::current()->getMainWindow())
        QMetaObject::invokeMethod(mainWindow, member);
}
