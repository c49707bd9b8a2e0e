// The backstage page listing the user's projects to open or delete.
#pragma once

#include "RibbonBackstagePage.h"

struct YDKProjectInfo;

class YDKOpenProjectBackstagePage : public ribbon::RibbonBackstagePage
{
    Q_OBJECT
public:
    explicit YDKOpenProjectBackstagePage(QWidget *parent = nullptr);

signals:
    // The chosen project, and false (not a new project).
    void signalOpenProject(YDKProjectInfo &projectInfo, bool isNew);
    // The id of a project whose deletion the user confirmed.
    void signalDeleted(QString &projectId);
    // For the hosts; the page itself never emits them.
    void signalOpened();
    void widgetClose();
};
