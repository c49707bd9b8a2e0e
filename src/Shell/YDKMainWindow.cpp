/*
 * Builds the main window and switches it between the backstage, where projects are created, opened
 * and linked, and the workspace, where sub-windows of an MDI area show the open project. The
 * constructor sets up title bar, backstage, MDI area and ribbon pages, then subscribes to topics
 * that ask for a standards page, a new title or a new nickname. showBackstage and hideBackstage
 * switch between the two by hiding or showing sub-windows and minimising or restoring the ribbon.
 * The project pointer carries an ownership flag, and both closing the window and the exit action
 * first try to close the project.
 */
#include "YDKMainWindow.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProcessStart.h"
#include "RVNApplication.h"
#include "RVNBaseUtils.h"
#include "RibbonBackstagePage.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "ShellOpen.h"
#include "YDKAboutWidget.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelEdit.h"
#include "YDKLinkProjectBackstagePage.h"
#include "YDKMainMenuWrapper.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProject.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKRegion.h"
#include "YDKResources.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QScreen>

namespace {

// The toggle shows the action it offers, not the present state: the minimise icon and tip belong
// to an expanded ribbon, the maximise pair to a minimised one.
const QString kToggleMinimizeIcon = QStringLiteral(":/res/Icons/ribbonMinimize.png");
const QString kToggleMaximizeIcon = QStringLiteral(":/res/Icons/ribbonMaximize.png");
const QString kToggleMinimizeTip = QStringLiteral("最小化工具栏");
const QString kToggleMaximizeTip = QStringLiteral("最大化工具栏");
const QString kLoggedOutText = QStringLiteral("   登录   ");
const QString kProductIcon = QStringLiteral("://res/Images/YDK.png");

QString userName()
{
    return YDKUserSession::current()->getUserName();
}

// The nickname is optional; an empty one is replaced by the account name, so the title bar does
// not show a blank user.
QString nickNameOrUser()
{
    const QString nick = YDKUserSession::current()->memberInfo()->nickName;
    return nick.isEmpty() ? userName() : nick;
}

void record(const QString &function)
{
    YDKPublicUserDataLogUtils::writeRecord(userName(), function);
}

// Takes the first interface in the system's order, whatever its kind. The result is empty when
// there is no interface or when the first one has no hardware address.
QString firstMacAddress()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return interfaces.isEmpty() ? QString() : interfaces.first().hardwareAddress();
}

// Skips IPv6 addresses and takes the first IPv4 one in the system's order. When there is none, a
// fixed text is returned, so the updater's argument is not left empty.
QString firstIpv4Address()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QStringLiteral("192.168.0.0");
}

} // namespace

// The order of the steps matters in places: the system button must exist before createBackstage,
// and the title bar actions are made before the backstage, whose handlers use them.
YDKMainWindow::YDKMainWindow(QWidget *parent)
    : ribbon::RibbonMainWindow(parent)
{
    ensureYDKResources();
    const QString mac = firstMacAddress();
    setObjectName(QStringLiteral("RibbonMainWindow"));
    startUpdater(firstIpv4Address(), mac);
    setWindowState(Qt::WindowMaximized);
    setWindowIcon(QIcon(kProductIcon));

    QFont font = ribbonBar()->font();
    font.setPixelSize(12);
    font.setFamily(QStringLiteral("宋体"));
    ribbonBar()->setFont(font);
    setWindowTitle(QStringLiteral("岚迪科云资料"));

    // Null when the application runs with a style other than the ribbon's; the accent colour,
    // group titles and theme are then left alone.
    m_ribbonStyle = qobject_cast<ribbon::RibbonStyle *>(QApplication::style());
    if (m_ribbonStyle)
        m_ribbonStyle->setAccentColor(QColor(60, 96, 137, 255));

    // The editing ribbon of each project window records through us and shows the project page
    // when its page is chosen.
    YDKEditRecords::setWriter([](const QString &user, const QString &function, const QString &subAction) {
        YDKPublicUserDataLogUtils::writeRecord(user, function, subAction);
    });
    // The callback holds a pointer to this window, so the destructor has to withdraw it.
    YDKExcelEdit::setEditingPageActivation([this] { emit showProjWnd(); });

    createTitleBarActions();
    // createBackstage gives up without a system button, so this line has to come first.
    ribbonBar()->addSystemButton(QStringLiteral("工程"))->setToolButtonStyle(Qt::ToolButtonTextOnly);
    createBackstage();

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setLineWidth(1);
    m_mdiArea->setFrameShape(QFrame::NoFrame);
    m_mdiArea->setFrameShadow(QFrame::Plain);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &YDKMainWindow::onMDIChildActive);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        setMinimumSize(minimumSizeFor(screen->availableGeometry().size()));

    const QString fontFile = exeDir() + QStringLiteral("/YDK.ttf");
    // The font is registered from its path and then again from its bytes. Neither result is
    // checked, so a missing font file does not stop the window from opening.
    QFontDatabase::addApplicationFont(fontFile);
    QFile fontData(fontFile);
    if (fontData.open(QIODevice::ReadOnly))
        QFontDatabase::addApplicationFontFromData(fontData.readAll());

    ribbonBar()->setFrameThemeEnabled(true);
    if (m_ribbonStyle)
        m_ribbonStyle->setIsShowGroupTitle(false);
    ribbonBar()->setKeyTipsEnabled(false);
    if (m_ribbonStyle)
        m_ribbonStyle->setTheme(8);
    createRibbonPages();

    YDKUserSession::current()->setMainWindow(this);
    // SLOT turns the slot's name and parameter list into text that is matched at run time.
    // Renaming showStandard, changeWindowTitle or refreshNickName, or changing their parameters,
    // therefore gives no compile error here.
    subscribeTopic(LumoTopics::ProjWidgetShowStandard, this, SLOT(showStandard(QVariantList)));
    subscribeTopic(LumoTopics::ChangeWindowTitle, this, SLOT(changeWindowTitle(QVariantList)));
    subscribeTopic(LumoTopics::RefreshNickName, this, SLOT(refreshNickName(QVariantList)));
    // The window's own signals lead to its own slots, so code that holds the window can ask for a
    // page by emitting a signal, as the editing ribbon's callback does.
    connect(this, &YDKMainWindow::showProjWnd, this, &YDKMainWindow::doShowProjWnd);
    connect(this, &YDKMainWindow::showConstructLogWnd, this, &YDKMainWindow::doShowConstructLogWnd);
    connect(this, &YDKMainWindow::hideConstructLogWnd, this, &YDKMainWindow::doHideConstructLogWnd);
    connect(this, &YDKMainWindow::showTestAccountWnd, this, &YDKMainWindow::doShowTestAccountWnd);
}

YDKMainWindow::~YDKMainWindow()
{
    // The project's page clears the ribbon pages and must go before the project. Too late to
    // stay: a table whose last save fails is saved again or let go, as the user chooses.
    closeOpenProject(false);
    // Both callbacks are stored outside the window and outlive it. The first one captured this,
    // and calling it after destruction would reach a dead object.
    YDKExcelEdit::setEditingPageActivation(nullptr);
    YDKEditRecords::setWriter(nullptr);
    m_dockPanels.clear();
}

// Returns a new list without the entries that have become null, so the caller can remove docks
// from the window while walking through it.
QList<QDockWidget *> YDKMainWindow::dockPanels() const
{
    QList<QDockWidget *> panels;
    for (QDockWidget *dock : m_dockPanels) {
        if (dock)
            panels.append(dock);
    }
    return panels;
}

void YDKMainWindow::addDockPanel(QDockWidget *dock)
{
    m_dockPanels.append(dock);
}

// Three fifths of the available screen in each direction, multiplied before dividing to keep the
// integer result exact: 1920 x 1040 gives 1152 x 624.
QSize YDKMainWindow::minimumSizeFor(const QSize &available)
{
    return QSize(available.width() * 3 / 5, available.height() * 3 / 5);
}

void YDKMainWindow::startUpdater(const QString &ip, const QString &mac)
{
    YDKUserSession *session = YDKUserSession::current();
    // Built only after a login; should that ever not hold, the updater gets an empty id rather
    // than the window failing to open.
    const QString userId = session->isLogin() ? session->getUserId() : QString();
    // The names are easily confused: -login_name carries the account name, while -user_name
    // carries the nickname, which may be empty.
    const QStringList arguments {
        QStringLiteral("-appid=5"),
        QStringLiteral("-areaid=28"),
        QStringLiteral("-login_name=") + session->getUserName(),
        QStringLiteral("-ip=") + ip,
        QStringLiteral("-user_name=") + session->memberInfo()->nickName,
        QStringLiteral("-version=") + kProgramVersion,
        QStringLiteral("-macid=") + mac,
        QStringLiteral("-productid=ydk"),
        QStringLiteral("-lockid=0"),
        QStringLiteral("-global_id=") + userId,
        QStringLiteral("-serverurl=") + serviceBaseUrl(YDKService::Update) + QStringLiteral("/autoUpdate"),
        QStringLiteral("-hide"),
        QStringLiteral("pause"),
    };
    // A missing updater is no reason to hold the window back.
    platform::startDetached(exePath() + QStringLiteral("Hopvane"), arguments);
}

// Gender 0 selects the first picture; any other value selects the second, so no value is left
// without a portrait.
QIcon YDKMainWindow::headPortrait() const
{
    return QIcon(YDKUserSession::current()->memberInfo()->gender == 0
            ? QStringLiteral(":res/Images/m_headportrait.png")
            : QStringLiteral(":res/Images/lw_headportrait.png"));
}

void YDKMainWindow::createTitleBarActions()
{
    // Kept in a member because its text and icon change later, when the nickname, the portrait or
    // the login state does.
    m_userAction = ribbonBar()->addAction(headPortrait(), nickNameOrUser(), Qt::ToolButtonTextBesideIcon);
    connect(m_userAction, &QAction::triggered, this, &YDKMainWindow::actUser);

    m_ribbonToggleAction = ribbonBar()->addAction(QIcon(kToggleMinimizeIcon), QString(), Qt::ToolButtonIconOnly);
    m_ribbonToggleAction->setToolTip(kToggleMinimizeTip);
    m_ribbonToggleAction->setShortcut(QKeySequence(tr("Ctrl+F1")));
    connect(m_ribbonToggleAction, &QAction::triggered, this, &YDKMainWindow::maximizeToggle);
    // The icon and tip follow the ribbon's own signal and not the click, so they are also right
    // when the code minimises or restores the ribbon, as the backstage does.
    connect(ribbonBar(), &ribbon::RibbonBar::minimizationChanged, this, &YDKMainWindow::minimizationChanged);
}

void YDKMainWindow::createBackstage()
{
    if (!ribbonBar()->systemButton())
        return;
    m_backstageView = new ribbon::RibbonBackstageView(ribbonBar());
    // Stays hidden until hideBackstage first runs. Until then the user has no workspace to return
    // to by closing the backstage.
    ribbonBar()->backstageCloseButton()->hide();
    ribbonBar()->backstageCloseButton()->setIcon(QIcon(kProductIcon));
    connect(m_backstageView, &ribbon::RibbonBackstageView::aboutToShow, this, &YDKMainWindow::showBackstage);
    connect(m_backstageView, &ribbon::RibbonBackstageView::aboutToHide, this, &YDKMainWindow::hideBackstage);

    // Wraps a content widget in an otherwise empty backstage page and returns the action that
    // selects it. Setting the layout makes the frame the content's parent, in place of the main
    // window passed to its constructor.
    auto addFramed = [this](const QString &text, QWidget *content) {
        auto *frame = new ribbon::RibbonBackstagePage;
        QAction *action = m_backstageView->addPage(frame);
        action->setText(text);
        auto *layout = new QHBoxLayout;
        layout->addWidget(content);
        frame->setLayout(layout);
        return action;
    };
    m_newProjectPage = new YDKNewProjectBackstagePage(this);
    addFramed(QStringLiteral("新建"), m_newProjectPage);
    // A created project and one chosen from the list take the same way, through doOpenProject.
    connect(m_newProjectPage, &YDKNewProjectBackstagePage::signalCreateProject, this, &YDKMainWindow::doOpenProject);
    m_openProjectPage = new YDKOpenProjectBackstagePage(this);
    addFramed(QStringLiteral("工程"), m_openProjectPage);
    connect(m_openProjectPage, &YDKOpenProjectBackstagePage::signalOpenProject, this, &YDKMainWindow::doOpenProject);
    connect(m_openProjectPage, &YDKOpenProjectBackstagePage::signalDeleted, this, &YDKMainWindow::doDelProject);
    // Choosing "关联" shows its page; closing the backstage on it would hide the page at once.
    m_linkProjectPage = new YDKLinkProjectBackstagePage(this);
    addFramed(QStringLiteral("关联"), m_linkProjectPage);

    connect(m_backstageView->addAction(QStringLiteral("退出")), &QAction::triggered, this, &YDKMainWindow::exitProj);
    m_backstageView->setClosePrevented(true);
    // Attached last, when the view already has its pages and its exit action.
    ribbonBar()->systemButton()->setBackstage(m_backstageView);
}

// Adds the five working pages by title alone, without groups, and fills only the help page. The
// pages stand in the order of the list, and code that reaches them by index depends on it.
void YDKMainWindow::createRibbonPages()
{
    ribbon::RibbonBar *bar = ribbonBar();
    for (const char *title : {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   "})
        bar->addPage(QString::fromUtf8(title));
    ribbon::RibbonPage *help = bar->addPage(QStringLiteral("帮助反馈"));
    if (help) {
        auto add = [](ribbon::RibbonGroup *group, const QString &icon, const QString &text) {
            return group->addAction(
                QIcon(icon), text, Qt::ToolButtonTextUnderIcon, nullptr, QToolButton::MenuButtonPopup);
        };
        if (ribbon::RibbonGroup *group = help->addGroup(QStringLiteral(" "))) {
            // Made before the connection below, which needs it as the receiver. The window owns
            // it, so it is destroyed, along with its docks, before the base class deletes the
            // remaining children.
            m_feedbackWrapper = std::make_unique<YDKMainMenuWrapper>(this);
            connect(add(group, QStringLiteral(":/res/Icons/feedback.png"), QStringLiteral("问题反馈")),
                &QAction::triggered, m_feedbackWrapper.get(), &YDKMainMenuWrapper::onFeedbackIssues);
            connect(add(group, QStringLiteral(":/res/Icons/about.png"), QStringLiteral(" 关于产品 ")),
                &QAction::triggered, this, &YDKMainWindow::about);
        }
        if (ribbon::RibbonGroup *group = help->addGroup(QStringLiteral(" "))) {
            connect(add(group, QStringLiteral("://res/Images/discuz.png"), QStringLiteral("论坛")), &QAction::triggered,
                this, &YDKMainWindow::doGotoDiscuz);
            connect(add(group, QStringLiteral("://res/Images/qq.png"), QStringLiteral(" 官方QQ ")), &QAction::triggered,
                this, &YDKMainWindow::showQQ);
            connect(add(group, QStringLiteral("://res/Images/qqgroup.png"), QStringLiteral(" 官方QQ群 ")),
                &QAction::triggered, this, &YDKMainWindow::doAddQQGroup);
        }
    }
    bar->setFrameThemeEnabled(true);
}

void YDKMainWindow::openBackstage()
{
    if (m_backstageView)
        m_backstageView->show();
}

// Replaces the open project and may be given null. Passing the current project again changes
// nothing, which keeps it from being deleted while in use. The ownership flag is cleared here, so
// a caller that wants the window to delete the new project has to set the flag after this call.
void YDKMainWindow::setOpenProject(YDKProject *project)
{
    if (project == m_project)
        return;
    // The works page belongs to one project.
    if (m_projectWorksSubWindow)
        m_projectWorksSubWindow->close();
    if (m_ownsProject)
        delete m_project;
    m_ownsProject = false;
    m_project = project;
}

void YDKMainWindow::resizeEvent(QResizeEvent *)
{
    maximizeToggle();
}

void YDKMainWindow::closeEvent(QCloseEvent *event)
{
    // A table whose last save failed keeps the window open.
    if (!doCloseProject()) {
        // An ignored close event leaves the window open, and the startup window is not shown
        // either.
        event->ignore();
        return;
    }
    showStartupWindow();
    ribbon::RibbonMainWindow::closeEvent(event);
}

// Shows the startup window as long as no project page exists; with a project page the window
// simply reappears.
void YDKMainWindow::showEvent(QShowEvent *event)
{
    ribbon::RibbonMainWindow::showEvent(event);
    if (!m_projSubWindow)
        showStartupWindow();
}

// Replaces QMainWindow's handling, which would open a menu for showing and hiding the docks and
// tool bars.
void YDKMainWindow::contextMenuEvent(QContextMenuEvent *) { }

// Offers the new-project page in a modal dialog, apart from the copy in the backstage. The call
// returns once the dialog is closed, which the page can ask for itself through widgetClose.
void YDKMainWindow::newProject()
{
    auto *dialog = new YDKDialog(true);
    dialog->setFixedSize(972, 800);
    // setParent without flags would reset the window flags and turn the dialog into a plain child
    // widget, so its own flags are passed along, with Qt::Tool added.
    dialog->setParent(this, dialog->windowFlags() | Qt::Tool);
    auto *page = new YDKNewProjectBackstagePage(this);
    dialog->setContentWidget(page);
    connect(page, &YDKNewProjectBackstagePage::signalCreated, this, &YDKMainWindow::hideBackstage);
    connect(page, &YDKNewProjectBackstagePage::signalCreateProject, this, &YDKMainWindow::doOpenProject);
    connect(page, &YDKNewProjectBackstagePage::widgetClose, dialog, &QDialog::close);
    dialog->setTitle(QStringLiteral("新建工程"));
    dialog->exec();
    delete dialog;
}

// Expects a flag and a page name, in that order. With a false flag, a short list or no open
// project, the page text stays empty and the dock opens on the bare resources address.
void YDKMainWindow::showStandard(const QVariantList &variantList)
{
    // Made on first use and separate from the feedback wrapper, so each of the two holds its own
    // dock.
    if (!m_standardWrapper)
        m_standardWrapper = std::make_unique<YDKMainMenuWrapper>(this);
    QString page;
    // A short list is a publisher's mistake; it shows the empty page rather than reading past the end.
    if (variantList.size() >= 2 && variantList.at(0).toBool() && m_project) {
        // With the name "A-1" the text ends in "/A-1.html", which onStandardShow turns into
        // "/A_1.html". Giving arg all three values at once fills them in a single pass, so a
        // percent sign followed by a digit inside a name is not taken for a placeholder.
        page = QStringLiteral("规范说明/%1/%2/%3.html")
                   .arg(QStringLiteral("河北"), disciplineName(m_disciplineCode), variantList.at(1).toString());
    }
    m_standardWrapper->onStandardShow(page);
}

void YDKMainWindow::saveProject()
{
    if (!m_projSubWindow)
        return;
    if (m_project)
        m_project->save();
    showPromptMessage(QStringLiteral("保存成功"), this);
}

void YDKMainWindow::clearStatusBar() { }

void YDKMainWindow::refreshActionStatus() { }

void YDKMainWindow::onMDIChildActive() { }

void YDKMainWindow::pressButton()
{
    QMessageBox box(QMessageBox::Information, windowTitle(), QString(), QMessageBox::Ok, this);
    box.setInformativeText(QStringLiteral("Press button."));
    box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

// Runs when the backstage is about to show. It clears the workspace away and locks the ribbon
// controls; hideBackstage undoes this, so a control disabled here has to be enabled there.
void YDKMainWindow::showBackstage()
{
    if (m_projSubWindow) {
        // Published while the project page is still visible, before it is hidden in the next step.
        publishTopic(LumoTopics::MainWidowUpdateHBOcx, {});
        m_projSubWindow->hide();
    }
    if (m_backstageView && !m_backstageView->isVisible()) {
        m_backstageView->show();
        m_backstageView->adjustSize();
    }
    ribbonBar()->quickAccessBar()->setEnabled(false);
    // The toggle, with its shortcut, would otherwise let the user expand the ribbon while the
    // backstage is open.
    m_ribbonToggleAction->setEnabled(false);
    m_newProjectPage->setVisible(true);
    m_openProjectPage->setVisible(true);
    // hideBackstage brings back the project page alone; these three stay hidden until something
    // shows them again.
    for (QMdiSubWindow *sub :
        {m_userCenterSubWindow.data(), m_constructLogSubWindow.data(), m_projectWorksSubWindow.data()}) {
        if (sub)
            sub->hide();
    }
    ribbonBar()->setMinimized(true);
}

// The way back to the workspace: it enables the ribbon controls, restores the ribbon and shows the
// project page, if there is one, over the whole area.
void YDKMainWindow::hideBackstage()
{
    if (m_backstageView && m_backstageView->isVisible())
        m_backstageView->hide();
    ribbonBar()->quickAccessBar()->setEnabled(true);
    m_ribbonToggleAction->setEnabled(true);
    m_newProjectPage->setVisible(true);
    m_openProjectPage->setVisible(true);
    if (QToolButton *close = ribbonBar()->backstageCloseButton())
        close->show();
    ribbonBar()->setMinimized(false);
    if (m_projSubWindow) {
        // A sub-window maximised already (shown again from the project list) keeps that state,
        // so showing it maximised would not undo a new size: it fills the area as it is.
        if (!m_projSubWindow->isMaximized())
            m_projSubWindow->adjustSize();
        m_projSubWindow->showMaximized();
    }
    // The user's name or portrait may have changed in the meantime, so the title bar is read
    // afresh from the session.
    showUserOnAction();
}

void YDKMainWindow::showUserOnAction()
{
    if (!m_userAction)
        return;
    m_userAction->setIconText(nickNameOrUser());
    m_userAction->setIcon(headPortrait());
}

void YDKMainWindow::about()
{
    record(QStringLiteral("关于产品"));
    auto *box = new YDKAboutWidget(this);
    box->setWindowFlags(box->windowFlags() | Qt::Tool);
    box->exec();
}

void YDKMainWindow::openEnterPrise()
{
    platform::startDetached(QStringLiteral("C:/Merrowind/YDKEnterprise/YDKEnterprise/YDKEnterprise.exe"));
}

// Expands a minimised ribbon only if the project, the construction log or the works page is
// visible. In every other case the ribbon ends up minimised: an expanded one is folded, and a
// folded one stays so when just the user centre is showing.
void YDKMainWindow::maximizeToggle()
{
    if (ribbonBar()->isMinimized()) {
        for (QMdiSubWindow *sub :
            {m_projSubWindow.data(), m_constructLogSubWindow.data(), m_projectWorksSubWindow.data()}) {
            if (sub && sub->isVisible()) {
                ribbonBar()->setMaximized(true);
                return;
            }
        }
    }
    ribbonBar()->setMinimized(true);
}

// Called after the state has changed; minimised means that the next click expands, hence the
// maximise icon and tip.
void YDKMainWindow::minimizationChanged(bool minimized)
{
    m_ribbonToggleAction->setIcon(QIcon(minimized ? kToggleMaximizeIcon : kToggleMinimizeIcon));
    m_ribbonToggleAction->setToolTip(minimized ? kToggleMaximizeTip : kToggleMinimizeTip);
}

// Brings the controls in line with the login state. After a logout the ribbon pages, the quick
// access bar and the project page are disabled but not removed, so a new login can enable them
// again, and the user action shows the login text.
void YDKMainWindow::updateActions()
{
    const bool loggedIn = YDKUserSession::current()->isLogin();
    for (int i = 0; i < ribbonBar()->pageCount(); ++i)
        ribbonBar()->page(i)->setEnabled(loggedIn);
    ribbonBar()->quickAccessBar()->setEnabled(loggedIn);
    if (m_projSubWindow)
        m_projSubWindow->setEnabled(loggedIn);
    const QString text = loggedIn ? YDKUserSession::current()->memberInfo()->nickName : kLoggedOutText;
    m_userAction->setIconText(text);
    m_userAction->setToolTip(text);
}

void YDKMainWindow::aboutWeb()
{
    YDKAboutWidget::openMakerSite();
}

// Stops when the project cannot be closed, for instance because a table's last save failed, so
// that no work is lost by leaving.
void YDKMainWindow::exitProj()
{
    if (!doCloseProject())
        return;
    showStartupWindow();
    // close() sends a close event, so closeEvent goes through closing the project and showing the
    // startup window once more.
    close();
}

// Takes the title from the first entry; an empty list leaves the present title in place.
void YDKMainWindow::changeWindowTitle(const QVariantList &strWindowTitle)
{
    if (!strWindowTitle.isEmpty())
        setWindowTitle(strWindowTitle.first().toString());
}

// The name comes with the message, while the portrait is read from the session. An empty list or
// an empty name falls back to the account name.
void YDKMainWindow::refreshNickName(const QVariantList &nickName)
{
    if (!m_userAction)
        return;
    const QString text = nickName.isEmpty() ? QString() : nickName.first().toString();
    m_userAction->setIconText(text.isEmpty() ? userName() : text);
    m_userAction->setIcon(headPortrait());
}

// Like the two methods below, it records the use under the current user before handing the address
// to the system, so the record does not depend on whether the address opens.
void YDKMainWindow::showQQ()
{
    record(QStringLiteral("官方QQ"));
    platform::shellOpen(serviceBaseUrl(YDKService::SupportChat));
}

void YDKMainWindow::doAddQQGroup()
{
    record(QStringLiteral("QQ群"));
    platform::shellOpen(serviceBaseUrl(YDKService::SupportGroup));
}

void YDKMainWindow::doGotoDiscuz()
{
    record(QStringLiteral("论坛"));
    platform::shellOpen(serviceBaseUrl(YDKService::Forum));
}
