// The backstage page for creating a project; the main window and the new-project dialog host it.
#pragma once

#include <QWidget>

struct YDKProjectInfo;

class YDKNewProjectBackstagePage : public QWidget
{
    Q_OBJECT
public:
    explicit YDKNewProjectBackstagePage(QWidget *parent = nullptr);

signals:
    // The project just created, and true (a new project).
    void signalCreateProject(YDKProjectInfo &projectInfo, bool isNew);
    // For the hosts; the page itself never emits them.
    void signalCreated();
    void widgetClose();
};
