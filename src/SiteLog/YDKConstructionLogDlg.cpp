#include "YDKConstructionLogDlg.h"

YDKConstructionLogDlg::YDKConstructionLogDlg(YDKProject *project, YDKProjWidgetTool *tool, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_tool(tool)
{
}

YDKConstructionLogDlg::~YDKConstructionLogDlg() = default;
