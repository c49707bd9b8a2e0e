// The project-information commands of a project window's ribbon: the overview, the project-works
// window and the contact list, on the project-information page and again in the start page's
// first group. A read-only window keeps all of them disabled.
#pragma once

#include "YDKProjectData.h"

#include <QWidget>

#include <functional>

class QAction;
class YDKProject;

namespace ribbon {
class RibbonBar;
} // namespace ribbon

class YDKProjWidgetInfo : public QWidget
{
    Q_OBJECT
public:
    // The contact list lives in a library above this one; the program registers how its window
    // is made (a content widget with the signal closeWidget()). Without a maker it does not open.
    using ContactsMaker = std::function<QWidget *(YDKProject *project)>;
    static void setContactsMaker(const ContactsMaker &maker);

    // Pointers are not owned; the node map is not used.
    YDKProjWidgetInfo(YDKProject *project, YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable,
        QWidget *parent = nullptr);
    ~YDKProjWidgetInfo() override;

    void buildInfoGroups();

public slots:
    void showOverview();
    void showContacts();

private:
    // Adds the three actions to a group of page pageIndex; nothing without that group.
    void addActions(int pageIndex, int groupIndex);

    YDKProject *m_project;
    ribbon::RibbonBar *m_ribbonBar;
    bool m_editable;
};
