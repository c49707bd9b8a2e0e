#include "YDKProjWidgetTool.h"

YDKProjWidgetTool::YDKProjWidgetTool(YDKProject *project, QTreeWidget *projectTree, YDKExcelWidget *excelWidget,
    YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_projectTree(projectTree)
    , m_ribbonBar(ribbonBar)
    , m_excelWidget(excelWidget)
    , m_treeItems(treeItems)
    , m_editable(editable)
{
}

YDKProjWidgetTool::~YDKProjWidgetTool() = default;

void YDKProjWidgetTool::setLogTemplateID(const QString &templateId)
{
    m_logTemplateId = templateId;
}
