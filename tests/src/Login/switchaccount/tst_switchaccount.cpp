// Switching the account from the user centre inside the real main window, against the service
// double: the main window goes back to its backstage without the previous account's project.
#include "../../Shell/backstagepages/BackstageFixture.h"

#include "CZLUserAccountPage.h"
#include "CZLUserPage.h"
#include "CellControl.h"
#include "ProcessStart.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonStyle.h"
#include "YDKLoginThread.h"
#include "YDKMainWindow.h"
#include "YDKUserManager.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Path under which both tests register the login reply; it has to equal the one the login
// requests, or the scripted reply is not used.
const QString kLoginPath = QStringLiteral("/api/LoginAndDataInter");

} // namespace

// Both tests start from a main window with one project open and differ only in the service's
// answer to the login. The user manager is a singleton, so cleanup() releases it to give the next
// test a new one.
class tst_SwitchAccount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void switchLeavesTheProject();
    void failedSwitchKeepsTheProject();

private:
    CZLUserAccountPage *openSwitchPage();
    void switchTo(const QString &account, const QString &password);

    BackstageFixture m_fixture;
    std::unique_ptr<YDKMainWindow> m_window;
};

void tst_SwitchAccount::initTestCase()
{
    // The environment is prepared before the first window is built, as the settings are of no use
    // to code that has already read them.
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
    QApplication::setStyle(new ribbon::RibbonStyle);
    QVERIFY(m_fixture.start());
    CellControl::registerControl();
    // Points the update service at the local machine, so that no update request reaches a real
    // server.
    qputenv("YDK_UPDATE_SERVICE_URL", "http://127.0.0.1:1/update/");
    // Reports a detached program start as successful without launching anything.
    platform::setDetachedStartHandler([](const QString &, const QStringList &) { return true; });
    // Makes the main window host the real user centre, the type openSwitchPage() casts to. The
    // maker is static, so cleanupTestCase() takes it back.
    YDKMainWindow::setUserCenterWindowMaker([](QWidget *parent) { return new CZLUserAccountPage(parent); });
}

void tst_SwitchAccount::init()
{
    // One project with a single root node is enough for the window to open it.
    DocumentStore::Project project = BackstageFixture::project(QStringLiteral("p1"), QStringLiteral("综合楼"));
    DocumentStore::Node root;
    root.treeId = QStringLiteral("p1-root");
    root.nodeName = QStringLiteral("施工资料");
    root.parentId = QStringLiteral("0");
    project.tree = {root};
    project.infos = {{QStringLiteral("projectName"), QStringLiteral("综合楼")}};
    // The manager reads the saved settings (an earlier case's account) first; the fixture's
    // account replaces them.
    YDKUserManager *users = YDKUserManager::instance();
    m_fixture.reset({project});
    // Set after the reset, so these values belong to the fixture's account and not to one read
    // from saved settings.
    users->setPassword(QStringLiteral("zhang-pw"));
    users->setTicket(QStringLiteral("TK"));
    m_window = std::make_unique<YDKMainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 10000));

    YDKProjectInfoListPtr projects = YDKProjectManager::instance()->projectList();
    // Guards the access to entry 0 below: the list may be null, and it must hold just the project
    // given above.
    QVERIFY(projects && projects->count() == 1);
    YDKProjectInfo info = *projects->at(0);
    // An open project is the starting point of both tests; without it, the check that the project
    // is gone after a switch would hold for no reason.
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QVERIFY(m_window->currentProject());
}

// The window goes first, then the login thread is waited for, and then the manager that hands it
// out is released. Destroying a QThread that is still running would end the program; wait()
// returns at once if it is not running.
void tst_SwitchAccount::cleanup()
{
    m_window.reset();
    YDKUserManager::instance()->loginThread()->wait();
    YDKUserManager::releaseInstance();
    m_fixture.finish();
}

void tst_SwitchAccount::cleanupTestCase()
{
    YDKMainWindow::setUserCenterWindowMaker(nullptr);
    platform::setDetachedStartHandler(nullptr);
    BackstageFixture::finishAll();
}

// Calls the table's click handler with row 2, the switch page, instead of sending mouse events,
// and returns the centre so that the caller can reach its pages.
CZLUserAccountPage *tst_SwitchAccount::openSwitchPage()
{
    m_window->actUser();
    auto *centre = qobject_cast<CZLUserAccountPage *>(m_window->userCenterSubWindow()->widget());
    Q_ASSERT(centre);
    centre->doClicked(centre->findChild<QTableWidget *>()->model()->index(2, 0));
    return centre;
}

void tst_SwitchAccount::switchTo(const QString &account, const QString &password)
{
    CZLUserAccountPage *centre = openSwitchPage();
    QWidget *page = centre->pages().at(2);
    QVERIFY(page->isVisible());
    page->findChild<QLineEdit *>(QStringLiteral("editUserName"))->setText(account);
    page->findChild<QLineEdit *>(QStringLiteral("editPassword"))->setText(password);
    // The spy exists before the click, so a thread that finishes quickly is still counted.
    QSignalSpy outcome(YDKUserManager::instance()->loginThread(), &QThread::finished);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnChange")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 10000);
    // The thread has posted its outcome: it is handled once the posted events run, and the
    // window, kept disabled while the login was busy, is enabled again.
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isEnabled(), 10000);
}

void tst_SwitchAccount::switchLeavesTheProject()
{
    m_fixture.m_double.member().setReply(kLoginPath,
        R"({"statusCode":"200","result":true,"ticket":"TK2","member":{"globalId":"u2","nickName":"小李"}})");
    const QString listPath = BackstageFixture::apiPath("getProjList");
    // Opening the window and the project may already have asked for the list, so the test compares
    // with the count at this point and not with a fixed number.
    const int listCalls = m_fixture.callsTo(listPath);
    switchTo(QStringLiteral("lisi"), QStringLiteral("li-pw"));

    QVERIFY(m_window->isEnabled());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("岚迪科云资料"));
    QVERIFY(m_window->backstageView()->isVisible());
    QVERIFY(m_window->ribbonBar()->backstageCloseButton()->isHidden());
    QVERIFY(!m_window->currentProject());
    QVERIFY(m_window->startupSubWindow());
    // isHidden() asks about the window's own state alone, whereas isVisible() would also depend on
    // its ancestors being shown.
    QVERIFY(!m_window->startupSubWindow()->isHidden());
    YDKUserManager *users = YDKUserManager::instance();
    QCOMPARE(users->getUserName(), QStringLiteral("lisi"));
    QCOMPARE(users->getUserId(), QStringLiteral("u2"));
    QVERIFY(users->isStatusCheckRunning());
    // The cached list was the previous account's: the next look asks the service again.
    YDKProjectManager::instance()->projectList();
    QCOMPARE(m_fixture.callsTo(listPath), listCalls + 1);
}

// The title is recorded first and compared as it was, so the test need not know how it is put
// together from the project.
void tst_SwitchAccount::failedSwitchKeepsTheProject()
{
    m_fixture.m_double.member().setReply(
        kLoginPath, R"({"statusCode":"200","result":false,"message":"用户名或密码错误"})");
    const QString title = m_window->windowTitle();
    switchTo(QStringLiteral("lisi"), QStringLiteral("bad"));

    QVERIFY(m_window->isEnabled());
    QVERIFY(m_window->currentProject());
    QCOMPARE(m_window->windowTitle(), title);
    YDKUserManager *users = YDKUserManager::instance();
    QCOMPARE(users->getUserName(), QStringLiteral("zhang"));
    QCOMPARE(users->getUserId(), QStringLiteral("u1"));
    QVERIFY(users->isLogin());
    // The user centre is still there after a refusal, and the service's own message is shown on
    // the switch page.
    QWidget *page = qobject_cast<CZLUserAccountPage *>(m_window->userCenterSubWindow()->widget())->pages().at(2);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lblErrTip"))->text(), QStringLiteral("用户名或密码错误"));
}

// The test class is declared in this source, so its moc output has to be included here as well.
QTEST_MAIN(tst_SwitchAccount)
#include "tst_switchaccount.moc"
