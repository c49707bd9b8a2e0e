// The program's only top-level window: a ribbon main window with six pages, two title-bar
// actions (the user and the ribbon toggle), a system button whose backstage holds the pages for
// creating, opening and linking projects, and a central MDI area that shows the open project's
// pages as frameless, maximised sub-windows. Construction also starts the updater.
#pragma once

#include "RibbonMainWindow.h"
#include "YDKProjectRecords.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <memory>

class QDockWidget;
class QMdiArea;
class QTimer;
class YDKLinkProjectBackstagePage;
class YDKMainMenuWrapper;
class YDKNewProjectBackstagePage;
class YDKOpenProjectBackstagePage;
class YDKProject;
class YDKProjWidget;
class YDKProjWidgetTool;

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

    // The open project; null when none is open. doOpenProject makes and owns it; a project set
    // here from outside (tests, galleries) stays the caller's.
    void setOpenProject(YDKProject *project);
    YDKProject *currentProject() const { return m_project; }
    // The open project's workspace page; null when none is open.
    YDKProjWidget *projWidget() const;
    // The sub-window of the open project's workspace page; opening a project places it here.
    void setProjectSubWindow(QMdiSubWindow *subWindow) { m_projSubWindow = subWindow; }
    QMdiSubWindow *projectSubWindow() const { return m_projSubWindow; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QMdiSubWindow *projectWorksSubWindow() const { return m_projectWorksSubWindow; }
    QMdiSubWindow *startupSubWindow() const { return m_startupSubWindow; }
    QMdiSubWindow *constructLogSubWindow() const { return m_constructLogSubWindow; }
    QMdiSubWindow *userCenterSubWindow() const { return m_userCenterSubWindow; }
    int regionCode() const { return m_regionCode; }
    int disciplineCode() const { return m_disciplineCode; }

    // Shows the start page in the MDI area, making it on first use.
    void showStartupWindow();
    // After an account switch: the backstage without its close button, and no open project.
    // Invokable by name for the user centre, which sits above the shell.
    Q_INVOKABLE void returnToBackstage();
    // Deletes the templates the document service lists as changed for the project from
    // "Template/<project id>/"; they are fetched again when next needed.
    void openTemplateLibraryUpdate(const QString &projectId);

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

    // The construction-log window (site log, above the shell): made with the open project and
    // the project window's tools group. Without a maker the log does not open.
    using ConstructionLogWindowMaker
        = std::function<QWidget *(YDKProject *project, YDKProjWidgetTool *tool, QWidget *mainWindow)>;
    static void setConstructionLogWindowMaker(ConstructionLogWindowMaker maker);
    // The user centre (login, above the shell): a widget with the signal backFromUserWnd().
    // Without a maker the user action opens nothing.
    using UserCenterWindowMaker = std::function<QWidget *(QWidget *mainWindow)>;
    static void setUserCenterWindowMaker(UserCenterWindowMaker maker);

signals:
    // Brings the open project's window to the front.
    void showProjWnd();
    // Opens the test-ledger window of the open project.
    void showTestAccountWnd();
    // Show and leave the construction-log window.
    void showConstructLogWnd();
    void hideConstructLogWnd();

public slots:
    void newProject();
    // The open-project dialog over the user's project list.
    void openProject();

    // Opens the project of the record into the MDI area: 1 opened or already open, -1 not
    // opened (no project is open then). A new project's record carries its node list, which
    // the opening takes and frees.
    int doOpenProject(YDKProjectInfo &projectInfo, bool isNew);
    // Closes the open project with its page and auxiliary windows. False when a table's last
    // save failed and the user chose to stay: then nothing is closed.
    bool doCloseProject();
    // Deletes the project (closing it first when it is open) and returns the project manager's
    // result (1 deleted); -1 without asking the service when the open project stayed open.
    int doDelProject(QString &projectId);
    void closeProject();
    // Asks "是否删除所有工程?" and deletes every listed project once.
    void deleteAllProjAct();

    // The MDI switching: each shows its window maximised and hides the others it lists.
    void doShowProjWnd();
    void doTimerShowProjWnd();
    void doShowConstructLogWnd();
    void doHideConstructLogWnd();
    void doShowProjWorkWnd();
    // Makes the ledger window once and shows it maximised in place of the other sub-windows.
    void doShowTestAccountWnd();
    // The user centre.
    void actUser();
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
    // [nickname]; empty text or an empty list shows the user name.
    void refreshNickName(const QVariantList &nickName);
    void showQQ();
    void doAddQQGroup();
    void doGotoDiscuz();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startUpdater(const QString &ip, const QString &mac);
    void createTitleBarActions();
    void createBackstage();
    void createRibbonPages();
    void showUserOnAction();
    QIcon headPortrait() const;
    // Adds the widget as a frameless sub-window that is deleted on close.
    QMdiSubWindow *addFramelessSubWindow(QWidget *widget);
    void hideSubWindows(std::initializer_list<QMdiSubWindow *> subWindows);
    // doCloseProject; without mayStay a table whose last save fails offers no staying.
    bool closeOpenProject(bool mayStay);

    ribbon::RibbonStyle *m_ribbonStyle = nullptr;
    QAction *m_userAction = nullptr;
    QAction *m_ribbonToggleAction = nullptr;
    QPointer<QMdiSubWindow> m_projSubWindow;
    QMdiArea *m_mdiArea = nullptr;
    YDKProject *m_project = nullptr;
    // Whether m_project was made by doOpenProject (and is deleted on close).
    bool m_ownsProject = false;
    QPointer<YDKProjWidget> m_projWidget;
    QPointer<QMdiSubWindow> m_startupSubWindow;
    QTimer *m_projWndTimer = nullptr;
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
