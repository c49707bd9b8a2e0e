// The construction-log window of the open project: one table per day, made from the project's
// construction-log template through the project window's tools group. The main window shows it
// as a sub-window of its own.
#pragma once

#include <QWidget>

class YDKProjWidgetTool;
class YDKProject;

class YDKConstructionLogDlg : public QWidget
{
    Q_OBJECT
public:
    // Neither the project nor the tools group is owned; both outlive the window.
    YDKConstructionLogDlg(YDKProject *project, YDKProjWidgetTool *tool, QWidget *parent = nullptr);
    ~YDKConstructionLogDlg() override;

    YDKProject *project() const { return m_project; }
    YDKProjWidgetTool *tool() const { return m_tool; }

private:
    YDKProject *m_project;
    YDKProjWidgetTool *m_tool;
};
