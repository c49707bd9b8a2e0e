// Opening, closing and deleting projects, and the switching of the MDI area between the open
// project's window, the start page and the auxiliary windows.
#include "YDKMainWindow.h"

#include "LumoObserver.h"
#include "RVNBaseUtils.h"
#include "RVNException.h"
#include "RibbonBar.h"
#include "YDKContactMove.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKFolderProbe.h"
#include "YDKMessageBox.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKPositionReplacement.h"
#include "YDKProgressDialog.h"
#include "YDKProjWidget.h"
#include "YDKProjWorkWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKProjectOverview.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKStartupWidget.h"
#include "YDKUserSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

const int kAnswerOk = 1024;
const int kProjWndDelayMs = 20;

YDKMainWindow::ConstructionLogWindowMaker &constructionLogWindowMaker()
{
    static YDKMainWindow::ConstructionLogWindowMaker maker;
    return maker;
}

YDKMainWindow::UserCenterWindowMaker &userCenterWindowMaker()
{
    static YDKMainWindow::UserCenterWindowMaker maker;
    return maker;
}

void recordFunction(const QString &function)
{
    YDKPublicUserDataLogUtils::writeRecord(YDKUserSession::current()->getUserName(), function);
}

// The busy box of an opening: started on demand, stopped and deleted however the opening ends.
class OpeningProgress
{
public:
    explicit OpeningProgress(QWidget *parent)
        : m_dialog(new YDKProgressDialog(parent))
    {
    }
    ~OpeningProgress() { finish(); }
    void start() { emit m_dialog->start(); }
    void finish()
    {
        if (!m_dialog)
            return;
        emit m_dialog->stop();
        delete m_dialog;
        m_dialog = nullptr;
    }

private:
    YDKProgressDialog *m_dialog;
};

} // namespace

void YDKMainWindow::setConstructionLogWindowMaker(ConstructionLogWindowMaker maker)
{
    constructionLogWindowMaker() = std::move(maker);
}

void YDKMainWindow::setUserCenterWindowMaker(UserCenterWindowMaker maker)
{
    userCenterWindowMaker() = std::move(maker);
}

YDKProjWidget *YDKMainWindow::projWidget() const
{
    return m_projWidget;
}

QMdiSubWindow *YDKMainWindow::addFramelessSubWindow(QWidget *widget)
{
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
    return sub;
}

void YDKMainWindow::hideSubWindows(std::initializer_list<QMdiSubWindow *> subWindows)
{
    for (QMdiSubWindow *sub : subWindows) {
        if (sub)
            sub->hide();
    }
}

int YDKMainWindow::doOpenProject(YDKProjectInfo &projectInfo, bool isNew)
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    manager->setCurrentProjectId(projectInfo.proId);
    // A new project's node list is taken off the record here, so neither the record nor the
    // project made from it keeps a share; it is freed once the tree is built.
    QSharedPointer<QList<YDKDirectoryTreeNodeInfo>> nodes = projectInfo.treeNodes;
    projectInfo.treeNodes.reset();

    if (!isNew && m_project && m_project->projectData()
        && m_project->projectData()->projectInfo().proId == projectInfo.proId) {
        if (m_projSubWindow && m_projSubWindow->isHidden())
            doTimerShowProjWnd();
        return 1;
    }
    if (m_projSubWindow && !doCloseProject())
        return -1;

    OpeningProgress progress(this);
    if (isNew) {
        recordFunction(QStringLiteral("新建工程"));
        progress.start();
    } else {
        recordFunction(QStringLiteral("打开工程"));
        nodes.reset();
        if (YDKServerManager::instance()->checkProject(projectInfo.proId)) {
            const int answer = YDKMessageBox::showQuestion(QStringLiteral("有最新的模板库可以用了,是否更新?"), this);
            progress.start();
            if (answer == kAnswerOk)
                openTemplateLibraryUpdate(projectInfo.proId);
        } else {
            progress.start();
        }
        nodes.reset(manager->getProjectTree(projectInfo.proId));
    }
    if (!nodes) {
        progress.finish();
        YDKMessageBox::showInfo(QStringLiteral("打开工程失败"), nullptr);
        return -1;
    }
    QCoreApplication::processEvents();

    m_regionCode = projectInfo.location;
    m_disciplineCode = projectInfo.hy;
    projectInfo.userId = YDKUserSession::current()->getUserId();
    // The ids name the project's folders.
    if (!YDKProject::acceptsIds(projectInfo)) {
        progress.finish();
        YDKMessageBox::showInfo(QStringLiteral("打开工程失败"), nullptr);
        return -1;
    }

    m_project = new YDKProject(projectInfo);
    m_ownsProject = true;
    YDKProjectData *data = m_project->projectData();
    data->buildDirectoryTree(*nodes);
    YDKProjectDetails details;
    if (isNew) {
        details.projectName = projectInfo.proName;
        details.projectAddress = regionName(projectInfo.location);
    } else {
        details = manager->getProjDetails(projectInfo.proId);
    }
    data->setProjectDetails(details);
    YDKServerManager *server = YDKServerManager::instance();
    // A contact's move to another role that a stop cut short is finished before the list loads.
    if (!isNew)
        YDKContactMove::finishPending(projectInfo.proId);
    data->setContacts(server->getContactList(projectInfo.proId));
    if (!isNew) {
        std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> userNodes(server->getDiyTree(projectInfo.proId, 123));
        std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(
            server->getProjTables(projectInfo.proId, QStringLiteral("123")));
        data->attachUserNodes(userNodes.get());
        data->attachTables(tables.get());
    }
    nodes.reset();

    m_projWidget = new YDKProjWidget(m_project, ribbonBar(), true, this);
    m_projSubWindow = addFramelessSubWindow(m_projWidget);
    m_projSubWindow->showMaximized();
    progress.finish();
    // Said before the first table: otherwise every new table would seem to fail its download.
    if (!folderAcceptsFiles(m_project->editPath()) || !folderAcceptsFiles(m_project->cachePath()))
        YDKMessageBox::showInfo(
            QStringLiteral("无法写入程序文件夹：%1\n表格无法保存到本机，请检查文件夹的写入权限和磁盘空间。")
                .arg(m_project->projectPath()),
            this);

    // A save of the common positions that a stop cut short is finished with the next opening.
    if (!isNew) {
        const QString unfinished = YDKPositionReplacement::finishPending(projectInfo.proId).message;
        if (!unfinished.isEmpty())
            YDKMessageBox::showInfo(unfinished, this);
    }

    hideBackstage();
    if (m_startupSubWindow) {
        m_mdiArea->removeSubWindow(m_startupSubWindow);
        delete m_startupSubWindow.data();
    }
    ribbonBar()->setMinimized(false);

    if (isNew) {
        YDKDialog dialog(true);
        dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
        auto *overview = new YDKProjectOverview(m_project, this);
        dialog.setContentWidget(overview);
        dialog.setTitle(QStringLiteral("工程概况"));
        connect(overview, &YDKProjectOverview::closeWidget, &dialog, &QDialog::close);
        dialog.exec();
    }
    return 1;
}

void YDKMainWindow::openTemplateLibraryUpdate(const QString &projectId)
{
    if (!YDKServiceName::accept(projectId, "updateProject"))
        return;
    const QString folder = exePath() + QStringLiteral("Template/") + projectId + QLatin1Char('/');
    for (const QString &name : YDKServerManager::instance()->updateProject(projectId)) {
        // Names come from the service: one that would leave the project's folder is no template.
        if (!YDKServiceName::accept(name, "updateProject"))
            continue;
        const QString file = folder + name + QStringLiteral(".ydk");
        if (QFile::exists(file))
            QFile::remove(file);
    }
}

bool YDKMainWindow::doCloseProject()
{
    return closeOpenProject(true);
}

bool YDKMainWindow::closeOpenProject(bool mayStay)
{
    if (!m_projSubWindow)
        return true;
    // The tables' last saves come first, in every window of the project that holds tables, with
    // one question about all whose edits could not be saved: when the user chooses to stay, the
    // project stays open whole.
    QList<YDKExcelWidget *> containers;
    for (QMdiSubWindow *sub : {m_projSubWindow.data(), m_constructLogSubWindow.data(), m_projectWorksSubWindow.data(),
             m_userCenterSubWindow.data(), m_testAccountSubWindow.data()}) {
        if (sub)
            containers += sub->findChildren<YDKExcelWidget *>();
    }
    QStringList atStake;
    for (YDKExcelWidget *tables : qAsConst(containers))
        atStake += tables->saveBeforeClosing(true);
    if (!YDKExcelWidget::settleUnsavedAtClose(containers, atStake, mayStay, this))
        return false;
    for (YDKExcelWidget *tables : qAsConst(containers))
        tables->sendCurrentAtClose();
    if (m_project)
        YDKProjectManager::instance()->clearReadFolder(m_project);
    m_mdiArea->removeSubWindow(m_projSubWindow);
    for (QPointer<QMdiSubWindow> *member :
        {&m_constructLogSubWindow, &m_projectWorksSubWindow, &m_userCenterSubWindow, &m_testAccountSubWindow}) {
        if (QMdiSubWindow *sub = member->data()) {
            m_mdiArea->removeSubWindow(sub);
            // Deleted right here: a pending delete of its own would run again in the nested
            // loop of its table area's last upload, while it is being destroyed.
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            sub->close();
            delete member->data();
            *member = nullptr;
        }
    }
    // The page goes first, while its window is whole: its table area still saves and uploads
    // the current table and may have to say so.
    delete m_projWidget.data();
    m_projSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_projSubWindow->close();
    delete m_projSubWindow.data();
    m_projSubWindow = nullptr;
    if (m_ownsProject)
        delete m_project;
    m_project = nullptr;
    m_ownsProject = false;
    m_mdiArea->closeAllSubWindows();
    return true;
}

void YDKMainWindow::closeProject()
{
    if (doCloseProject())
        showStartupWindow();
}

void YDKMainWindow::showStartupWindow()
{
    if (!m_startupSubWindow)
        m_startupSubWindow = addFramelessSubWindow(new YDKStartupWidget);
    m_startupSubWindow->showMaximized();
}

int YDKMainWindow::doDelProject(QString &projectId)
{
    if (m_project && m_project->projectData() && m_project->projectData()->projectInfo().proId == projectId) {
        // The user stayed with a table that could not be saved: the project stays, here and on
        // the service.
        if (!doCloseProject())
            return -1;
        showStartupWindow();
        const int result = YDKProjectManager::instance()->deleteProject(projectId);
        // Only a deletion the service confirmed is reported as one.
        YDKMessageBox::showInfo(result == 1 ? QStringLiteral("当前工程已被删除") : QStringLiteral("删除失败"), this);
        return result;
    }
    return YDKProjectManager::instance()->deleteProject(projectId);
}

void YDKMainWindow::deleteAllProjAct()
{
    YDKProjectManager *manager = YDKProjectManager::instance();
    // The ids first: each deletion also takes its record off the manager's list.
    QStringList ids;
    if (YDKProjectInfoListPtr projects = manager->projectList()) {
        for (int i = 0; i < projects->count(); ++i)
            ids.append(projects->at(i)->proId);
    }
    if (YDKMessageBox::showQuestion(QStringLiteral("是否删除所有工程?"), this) != kAnswerOk)
        return;
    for (const QString &id : ids)
        manager->deleteProject(id);
}

void YDKMainWindow::openProject()
{
    QCoreApplication::processEvents();
    try {
        if (YDKUserSession::current()->getUserId().isEmpty())
            return;
        YDKProjectInfoListPtr projects = YDKProjectManager::instance()->projectList();
        if (!projects || projects->count() == 0) {
            YDKMessageBox::showInfo(QStringLiteral("没有工程请先创建工程"), this);
            return;
        }
        YDKDialog dialog(true);
        dialog.setFixedSize(1000, 700);
        dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
        auto *page = new YDKOpenProjectBackstagePage(this);
        dialog.setContentWidget(page);
        dialog.setTitle(QStringLiteral("打开工程"));
        connect(page, &YDKOpenProjectBackstagePage::signalOpened, this, &YDKMainWindow::hideBackstage);
        connect(page, &YDKOpenProjectBackstagePage::signalOpenProject, this, &YDKMainWindow::doOpenProject);
        connect(page, &YDKOpenProjectBackstagePage::widgetClose, &dialog, &QDialog::close);
        dialog.exec();
    } catch (const RVNException &e) {
        YDKMessageBox::showInfo(e.message(), this);
    }
}

void YDKMainWindow::doShowProjWnd()
{
    if (!m_projSubWindow || !m_projSubWindow->isHidden())
        return;
    if (!m_projWndTimer) {
        m_projWndTimer = new QTimer(this);
        m_projWndTimer->setInterval(kProjWndDelayMs);
        connect(m_projWndTimer, &QTimer::timeout, this, &YDKMainWindow::doTimerShowProjWnd);
    }
    m_projWndTimer->start();
}

void YDKMainWindow::doTimerShowProjWnd()
{
    if (m_projWndTimer && m_projWndTimer->isActive())
        m_projWndTimer->stop();
    hideSubWindows({m_userCenterSubWindow, m_projectWorksSubWindow, m_constructLogSubWindow});
    if (m_projSubWindow)
        m_projSubWindow->showMaximized();
    else
        showStartupWindow();
    ribbonBar()->setMinimized(false);
}

void YDKMainWindow::doHideConstructLogWnd()
{
    doTimerShowProjWnd();
    // The log window's own tabs switched the project page's record and standard actions off
    // over the shared bus; back on the page, its current table decides them again.
    if (m_projWidget && m_projWidget->excelWidget())
        m_projWidget->onExcelWidgetTabChanged(m_projWidget->excelWidget()->getCurrentIndex());
}

void YDKMainWindow::doShowConstructLogWnd()
{
    if (!m_constructLogSubWindow) {
        if (!constructionLogWindowMaker() || !m_projWidget)
            return;
        m_constructLogSubWindow
            = addFramelessSubWindow(constructionLogWindowMaker()(m_project, m_projWidget->toolGroup(), this));
    }
    hideSubWindows({m_projSubWindow, m_userCenterSubWindow, m_projectWorksSubWindow});
    m_constructLogSubWindow->showMaximized();
    ribbonBar()->setMinimized(true);
}

void YDKMainWindow::actUser()
{
    if (!m_userCenterSubWindow) {
        if (!userCenterWindowMaker())
            return;
        QWidget *page = userCenterWindowMaker()(this);
        connect(page, SIGNAL(backFromUserWnd()), this, SLOT(doTimerShowProjWnd()));
        m_userCenterSubWindow = addFramelessSubWindow(page);
    }
    hideSubWindows({m_projSubWindow, m_constructLogSubWindow, m_projectWorksSubWindow});
    m_userCenterSubWindow->showMaximized();
    ribbonBar()->setMinimized(true);
}

void YDKMainWindow::doShowProjWorkWnd()
{
    recordFunction(QStringLiteral("项目流水"));
    if (!m_project)
        return;
    if (!m_projectWorksSubWindow) {
        auto *page = new YDKProjWorkWidget(m_project, this);
        m_projectWorksSubWindow = addFramelessSubWindow(page);
        page->showMaximized();
    }
    hideSubWindows({m_projSubWindow});
    m_projectWorksSubWindow->showMaximized();
}

void YDKMainWindow::returnToBackstage()
{
    if (QToolButton *close = ribbonBar()->backstageCloseButton())
        close->hide();
    showBackstage();
    if (doCloseProject())
        showStartupWindow();
}
