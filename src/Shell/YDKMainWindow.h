// The program's only top-level window: a ribbon main window with six pages, two title-bar
// actions (the user and the ribbon toggle), a system button whose backstage holds the pages for
// creating, opening and linking projects, and a central MDI area that shows the open project's
// pages as frameless, maximised sub-windows. Construction also starts the updater.
#pragma once

#include "RibbonMainWindow.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>

class QDockWidget;
class QMdiArea;
class YDKLinkProjectBackstagePage;
class YDKMainMenuWrapper;
class YDKNewProjectBackstagePage;
class YDKOpenProjectBackstagePage;
class YDKProject;

namespace ribbon {
class RibbonBackstageView;
class RibbonStyle;
} // namespace ribbon

class YDKMainWindow : public ribbon::RibbonMainWindow
{
    Q_OBJECT

public:
    explicit YDKMainWindow(QWidget *parent = nullptr);
    ~YDKMainWindow() override;

    // Opens the backstage, as the window is first shown.
    void openBackstage();

    // The web panels the main-menu wrappers add; the window never touches the panels. A panel
    // deleted with its wrapper drops out of the list.
    QList<QDockWidget *> dockPanels() const;
    void addDockPanel(QDockWidget *dock);

    // The open project, borrowed; null when none is open. Opening a project sets it.
    void setOpenProject(YDKProject *project);
    YDKProject *openProject() const { return m_project; }
    // The sub-window of the open project's workspace page; opening a project places it here.
    void setProjectSubWindow(QMdiSubWindow *subWindow) { m_projSubWindow = subWindow; }
    QMdiSubWindow *projectSubWindow() const { return m_projSubWindow; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QMdiSubWindow *projectWorksSubWindow() const { return m_projectWorksSubWindow; }

    QAction *userAction() const { return m_userAction; }
    QAction *ribbonToggleAction() const { return m_ribbonToggleAction; }
    ribbon::RibbonBackstageView *backstageView() const { return m_backstageView; }
    YDKNewProjectBackstagePage *newProjectPage() const { return m_newProjectPage; }
    YDKOpenProjectBackstagePage *openProjectPage() const { return m_openProjectPage; }

    // A fifth of the available area kept off each side: 3/5 of width and height.
    static QSize minimumSizeFor(const QSize &available);

    // The test-ledger window: the ledger lives above the shell and registers how its window is
    // made (the project, the main window to live in). Without a maker the ledger does not open.
    using TestAccountWindowMaker = std::function<QWidget *(YDKProject *project, QWidget *mainWindow)>;
    static void setTestAccountWindowMaker(TestAccountWindowMaker maker);
    QMdiSubWindow *testAccountSubWindow() const { return m_testAccountSubWindow; }

signals:
    // Brings the open project's window to the front.
    void showProjWnd();
    // Opens the test-ledger window of the open project.
    void showTestAccountWnd();

public slots:
    void newProject();
    // [shown (bool), page name]: opens the standards page of the open project's discipline.
    void showStandard(const QVariantList &variantList);

private slots:
    void saveProject();
    void clearStatusBar();
    void refreshActionStatus();
    void pressButton();
    void showBackstage();
    void hideBackstage();
    void about();
    void openEnterPrise();
    void maximizeToggle();
    void minimizationChanged(bool minimized);
    void updateActions();
    void onMDIChildActive();
    void aboutWeb();
    void exitProj();
    // [title]; an empty list keeps the title.
    void changeWindowTitle(const QVariantList &strWindowTitle);
    void doShowProjWorkWnd();
    // [nickname]; empty text or an empty list shows the user name.
    void refreshNickName(const QVariantList &nickName);
    void showQQ();
    void doAddQQGroup();
    void doGotoDiscuz();
    // Makes the ledger window once and shows it maximised in place of the other sub-windows.
    void doShowTestAccountWnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void startUpdater(const QString &ip, const QString &mac);
    void createTitleBarActions();
    void createBackstage();
    void createRibbonPages();
    void showUserOnAction();
    QIcon headPortrait() const;

    ribbon::RibbonStyle *m_ribbonStyle = nullptr;
    QAction *m_userAction = nullptr;
    QAction *m_ribbonToggleAction = nullptr;
    QPointer<QMdiSubWindow> m_projSubWindow;
    QMdiArea *m_mdiArea = nullptr;
    YDKProject *m_project = nullptr;
    // Province and discipline codes of the open project; -1 while none is open.
    int m_regionCode = -1;
    int m_disciplineCode = -1;
    QList<QPointer<QDockWidget>> m_dockPanels;
    YDKNewProjectBackstagePage *m_newProjectPage = nullptr;
    YDKOpenProjectBackstagePage *m_openProjectPage = nullptr;
    YDKLinkProjectBackstagePage *m_linkProjectPage = nullptr;
    ribbon::RibbonBackstageView *m_backstageView = nullptr;
    QPointer<QMdiSubWindow> m_constructLogSubWindow;
    QPointer<QMdiSubWindow> m_userCenterSubWindow;
    QPointer<QMdiSubWindow> m_projectWorksSubWindow;
    QPointer<QMdiSubWindow> m_testAccountSubWindow;
    // One wrapper for the feedback action, one for every standards request (made on the first).
    std::unique_ptr<YDKMainMenuWrapper> m_feedbackWrapper;
    std::unique_ptr<YDKMainMenuWrapper> m_standardWrapper;
};
