/*
 * Runs the main window against a temporary program folder and loopback service addresses, and
 * checks its updater start, pages, backstage, ribbon toggle, topics and help actions. Before each
 * test init() installs the record and shell-open hooks and logs a user in; the test then builds
 * its own YDKMainWindow, which finds that session ready. Results are read from the window itself
 * or from the lists the hooks fill. Afterwards cleanup() takes away the hooks, any fake updater
 * and the session, so nothing carries over to the next test.
 */
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProcessStart.h"
#include "ProgramFolder.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "ShellOpen.h"
#include "YDKConstants.h"
#include "YDKLinkProjectBackstagePage.h"
#include "YDKMainWindow.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// A slot with a matching _data slot runs once per row, with init() and cleanup() around every row,
// so rows cannot influence one another.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void updaterGetsItsCommandLine();
    void missingUpdaterChangesNothing();
    void pagesAndBackstageEntries();
    void backstageOpenAndClosed();
    void linkPageShownInTheBackstage();
    void toggleRule_data();
    void toggleRule();
    void toggleFollowsMinimization();
    void minimumSize();
    void loggedOutDisablesPages();
    void topicsTakeEffect_data();
    void topicsTakeEffect();
    void helpActionsRecordAndOpen_data();
    void helpActionsRecordAndOpen();
    void aboutRecordsAndOpensTheBox();

private:
    // May be called again within a test: it changes the current session in place and does not
    // touch a window that already exists.
    void logIn(int gender = 0, const QString &nick = QStringLiteral("小张"));
    QAction *helpAction(YDKMainWindow &window, const QString &text);

    QTemporaryDir m_dir;
    QList<QStringList> m_records;
    // Targets passed to the shell open, in order; the handler only notes them, so no browser
    // starts.
    QStringList m_opened;
};

void tst_MainWindow::initTestCase()
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    platform::setProgramFolderOverride(m_dir.path());
    // The program folder's registry defaults, so the standards request gets its dock.
    QVERIFY(QFile::copy(YDK_PROGRAM_FILES "/machine.registry", m_dir.filePath("machine.registry")));
    qputenv("YDK_UPDATE_SERVICE_URL", "http://127.0.0.1:1/update/");
    // The backstage pages ask for the project list when shown; nothing answers here.
    qputenv("YDK_DOCUMENT_SERVICE_URL", "http://127.0.0.1:1");
    // These three addresses are the expected links in helpActionsRecordAndOpen_data() and have to
    // be changed together with them.
    qputenv("YDK_FORUM_URL", "http://127.0.0.1:1/forum");
    qputenv("YDK_SUPPORT_CHAT_URL", "http://127.0.0.1:1/chat");
    qputenv("YDK_SUPPORT_GROUP_URL", "http://127.0.0.1:1/group");
}

void tst_MainWindow::init()
{
    m_records.clear();
    m_opened.clear();
    YDKPublicUserDataLogUtils::setRecordHook([this](const QStringList &values) { m_records.append(values); });
    platform::setShellOpenHandler([this](const QString &target) {
        m_opened.append(target);
        return true;
    });
    // Logged in before the test body runs, so the window is constructed with a user present.
    logIn();
}

void tst_MainWindow::cleanup()
{
    YDKPublicUserDataLogUtils::setRecordHook(nullptr);
    platform::setShellOpenHandler(nullptr);
    // Set by a single test but cleared after every one, so that a later window starts its updater
    // in the normal way again.
    platform::setDetachedStartHandler(nullptr);
    // Without this the script of updaterGetsItsCommandLine() would be started by windows in later
    // tests. When there is no such file, remove() just returns false.
    QFile::remove(m_dir.filePath("Hopvane"));
    YDKUserSession::releaseCurrent();
}

// The user name "zhang" is what usage records carry, while the nickname is what the user action
// shows. Gender 0 and 1 select the two portraits expected in topicsTakeEffect_data(). Marking the
// session as logged in comes last, once its data is complete.
void tst_MainWindow::logIn(int gender, const QString &nick)
{
    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("zhang"));
    session->setUserId(QStringLiteral("u-42"));
    YDKMemberInfo member;
    member.nickName = nick;
    member.gender = gender;
    session->setMemberInfo(member);
    session->markLoggedIn();
}

// Needs the exact label with its surrounding blanks, as in " 关于产品 "; the trimmed text finds
// nothing and gives nullptr.
QAction *tst_MainWindow::helpAction(YDKMainWindow &window, const QString &text)
{
    for (QAction *action : window.ribbonBar()->page(5)->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void tst_MainWindow::updaterGetsItsCommandLine()
{
    // The fake updater writes its arguments one a line, then renames the file into place.
    const QString out = m_dir.filePath("hopvane-args.txt");
    // Placed in the program folder under the name the window looks for, the same path that
    // missingUpdaterChangesNothing() checks.
    QFile script(m_dir.filePath("Hopvane"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8() + ".part\"\nmv \""
        + out.toUtf8() + ".part\" \"" + out.toUtf8() + "\"\n");
    // Closed before the window is built: the text must be on disk, and Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    // Constructing the window is enough to start the updater; it is not shown.
    YDKMainWindow window;
    // The updater is a separate process, so its result has to be waited for. Because the file gets
    // this name by a rename, it is complete as soon as it exists.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The last argument also ends in a newline, so the split leaves one empty string at the end.
    // Taking it off leaves the real arguments.
    QCOMPARE(args.takeLast(), QString());
    QCOMPARE(args.size(), 13);
    QCOMPARE(args.mid(0, 3), (QStringList {"-appid=5", "-areaid=28", "-login_name=zhang"}));
    // The network address and, below, the hardware address differ between machines, so just their
    // prefixes are checked. The remaining eleven of the 13 arguments are compared in full.
    QVERIFY(args.at(3).startsWith("-ip="));
    QCOMPARE(args.mid(4, 2), (QStringList {"-user_name=小张", "-version=1.0.4.65"}));
    QVERIFY(args.at(6).startsWith("-macid="));
    QCOMPARE(args.mid(7),
        (QStringList {"-productid=ydk", "-lockid=0", "-global_id=u-42",
            "-serverurl=http://127.0.0.1:1/update/autoUpdate", "-hide", "pause"}));
}

void tst_MainWindow::missingUpdaterChangesNothing()
{
    QString started;
    // Stands in for the process start and reports failure, so the window has to finish its
    // construction without an updater.
    platform::setDetachedStartHandler([&](const QString &program, const QStringList &) {
        started = program;
        return false;
    });
    YDKMainWindow window;
    QCOMPARE(started, m_dir.path() + "/Hopvane");
    QCOMPARE(window.windowTitle(), QStringLiteral("岚迪科云资料"));
    QCOMPARE(window.ribbonBar()->pageCount(), 6);
}

void tst_MainWindow::pagesAndBackstageEntries()
{
    YDKMainWindow window;
    QStringList titles;
    for (int i = 0; i < window.ribbonBar()->pageCount(); ++i)
        titles << window.ribbonBar()->page(i)->title();
    // The blanks around the titles are part of the expected text, and their number differs between
    // pages.
    QCOMPARE(
        titles, (QStringList {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   ", "帮助反馈"}));
    // The first five pages start without groups in a new window; the sixth, checked next, has its
    // content from the beginning.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(window.ribbonBar()->page(i)->groupCount(), 0);

    ribbon::RibbonPage *help = window.ribbonBar()->page(5);
    QCOMPARE(help->groupCount(), 2);
    QList<QStringList> groups;
    for (int g = 0; g < 2; ++g) {
        QCOMPARE(help->group(g)->title(), QStringLiteral(" "));
        QStringList texts;
        for (QAction *action : help->group(g)->findChildren<QAction *>())
            texts << action->text();
        groups << texts;
    }
    QCOMPARE(groups.at(0), (QStringList {"问题反馈", " 关于产品 "}));
    QCOMPARE(groups.at(1), (QStringList {"论坛", " 官方QQ ", " 官方QQ群 "}));

    QStringList entries;
    // Direct children only, so that actions belonging to the pages inside the backstage are not
    // counted as its entries.
    for (QAction *action : window.backstageView()->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        entries << action->text();
    QCOMPARE(entries, (QStringList {"新建", "工程", "关联", "退出"}));
    QCOMPARE(window.ribbonBar()->systemButton()->text(), QStringLiteral("工程"));
}

void tst_MainWindow::backstageOpenAndClosed()
{
    YDKMainWindow window;
    // Called before show(): the backstage is prepared on a hidden window and has to be there when
    // the window first appears, maximised.
    window.openBackstage();
    window.show();
    ribbon::RibbonBar *bar = window.ribbonBar();
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QVERIFY(window.backstageView()->isVisible());
    QVERIFY(bar->isMinimized());
    QVERIFY(!bar->quickAccessBar()->isEnabled());
    QVERIFY(!window.ribbonToggleAction()->isEnabled());
    // isHidden() asks whether the button itself was hidden, so the answer does not depend on
    // whether its parents are visible.
    QVERIFY(bar->backstageCloseButton()->isHidden());

    // Hiding the view is all the test does; the window has to notice it and undo what
    // openBackstage() changed in the ribbon.
    window.backstageView()->hide();
    QVERIFY(!window.backstageView()->isVisible());
    QVERIFY(!bar->isMinimized());
    QVERIFY(bar->quickAccessBar()->isEnabled());
    QVERIFY(window.ribbonToggleAction()->isEnabled());
    QVERIFY(!bar->backstageCloseButton()->isHidden());

    // The project window steps aside for the backstage and comes back maximised.
    QMdiSubWindow *project = window.mdiArea()->addSubWindow(new QWidget, Qt::FramelessWindowHint);
    // The window has to be told which sub window is the project; adding it to the MDI area alone
    // does not mark it.
    window.setProjectSubWindow(project);
    project->show();
    window.openBackstage();
    QVERIFY(project->isHidden());
    window.backstageView()->hide();
    QVERIFY(project->isVisible());
    QVERIFY(project->isMaximized());
}

void tst_MainWindow::linkPageShownInTheBackstage()
{
    YDKMainWindow window;
    window.openBackstage();
    window.show();
    QAction *link = nullptr;
    for (QAction *action : window.backstageView()->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->text() == QStringLiteral("关联"))
            link = action;
    }
    QVERIFY(link);
    // Choosing the entry must switch the page and leave the backstage open, as the next check
    // requires.
    link->trigger();
    QVERIFY(window.backstageView()->isVisible());
    // Searches the whole window recursively, so the page is found however deep it sits. Its
    // visibility then proves that it is the one shown.
    auto *page = window.findChild<YDKLinkProjectBackstagePage *>();
    QVERIFY(page);
    QVERIFY(page->isVisible());
}

// In every row the bar ends up restored only if it was minimised and the project window is
// visible; in the other cases it ends up minimised. The key and the resize follow the same rule,
// so a shown bar is minimised by a resize too.
void tst_MainWindow::toggleRule_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("projectVisible");
    QTest::addColumn<bool>("byResize");
    QTest::addColumn<bool>("expectMinimized");
    QTest::newRow("minimised, project shown: restores") << true << true << false << false;
    QTest::newRow("minimised, project hidden: stays") << true << false << false << true;
    QTest::newRow("shown, project shown: minimises") << false << true << false << true;
    QTest::newRow("shown, no project: minimises") << false << false << false << true;
    QTest::newRow("resize, minimised, project shown") << true << true << true << false;
    QTest::newRow("resize, shown") << false << true << true << true;
}

void tst_MainWindow::toggleRule()
{
    QFETCH(bool, minimized);
    QFETCH(bool, projectVisible);
    QFETCH(bool, byResize);
    QFETCH(bool, expectMinimized);
    YDKMainWindow window;
    // Taken out of the maximised state, so that resize() further down acts on an ordinary window.
    window.setWindowState(Qt::WindowNoState);
    window.show();
    // A shortcut reaches a window only while it is active, so Ctrl+F1 has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
    QMdiSubWindow *project = window.mdiArea()->addSubWindow(new QWidget, Qt::FramelessWindowHint);
    window.setProjectSubWindow(project);
    project->setVisible(projectVisible);
    // Set last: showing the window can bring resize events of its own, and these may change the
    // bar.
    window.ribbonBar()->setMinimized(minimized);

    if (byResize)
        window.resize(window.width() + 10, window.height() + 10);
    else
        QTest::keyClick(&window, Qt::Key_F1, Qt::ControlModifier);
    // Polls, because a size change can reach the window through the event loop after resize() has
    // returned.
    QTRY_COMPARE_WITH_TIMEOUT(window.ribbonBar()->isMinimized(), expectMinimized, 10000);
}

void tst_MainWindow::toggleFollowsMinimization()
{
    YDKMainWindow window;
    QAction *toggle = window.ribbonToggleAction();
    // Icons cannot be compared directly, so both are rendered at the same size and their pixels
    // compared.
    auto image = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    // The tip names what a click would do, not the present state: a shown bar offers to minimise.
    QCOMPARE(toggle->toolTip(), QStringLiteral("最小化工具栏"));
    // Changed on the bar itself and not through the action, so the action has to follow the bar's
    // state whoever changes it.
    window.ribbonBar()->setMinimized(true);
    QCOMPARE(toggle->toolTip(), QStringLiteral("最大化工具栏"));
    QCOMPARE(image(toggle->icon()), image(QIcon(":/res/Icons/ribbonMaximize.png")));
    window.ribbonBar()->setMinimized(false);
    QCOMPARE(toggle->toolTip(), QStringLiteral("最小化工具栏"));
    QCOMPARE(image(toggle->icon()), image(QIcon(":/res/Icons/ribbonMinimize.png")));
    // Guards the comparisons above: if both pictures were equal, or both failed to load as empty
    // images, those checks would pass without proving anything.
    QVERIFY(image(QIcon(":/res/Icons/ribbonMinimize.png")) != image(QIcon(":/res/Icons/ribbonMaximize.png")));
}

void tst_MainWindow::minimumSize()
{
    // Sixty per cent in each direction: 1920 * 0.6 = 1152 and 1040 * 0.6 = 624.
    QCOMPARE(YDKMainWindow::minimumSizeFor(QSize(1920, 1040)), QSize(1152, 624));
    YDKMainWindow window;
    QCOMPARE(window.minimumSize(),
        YDKMainWindow::minimumSizeFor(QGuiApplication::primaryScreen()->availableGeometry().size()));
}

void tst_MainWindow::loggedOutDisablesPages()
{
    YDKMainWindow window;
    YDKUserSession::current()->logout();
    // Called by name through the meta-object system. In the same thread the call is direct, so its
    // effect can be checked on the next line.
    QMetaObject::invokeMethod(&window, "updateActions");
    for (int i = 0; i < 6; ++i)
        QVERIFY(!window.ribbonBar()->page(i)->isEnabled());
    QCOMPARE(window.userAction()->iconText(), QStringLiteral("   登录   "));
    QCOMPARE(window.userAction()->toolTip(), QStringLiteral("   登录   "));

    // Logs into the session that was logged out, showing that the same window recovers without
    // being rebuilt.
    logIn();
    QMetaObject::invokeMethod(&window, "updateActions");
    QVERIFY(window.ribbonBar()->page(3)->isEnabled());
    QCOMPARE(window.userAction()->iconText(), QStringLiteral("小张"));
}

void tst_MainWindow::topicsTakeEffect_data()
{
    QTest::addColumn<QByteArray>("topic");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("portrait");
    const QString kTitle = QStringLiteral("岚迪科云资料");
    const QString man = QStringLiteral(":res/Images/m_headportrait.png");
    const QString woman = QStringLiteral(":res/Images/lw_headportrait.png");
    QTest::newRow("title") << QByteArray(LumoTopics::ChangeWindowTitle) << QVariantList {"工程甲"} << 0 << "工程甲"
                           << "小张" << man;
    // An empty list leaves the title that the window was built with.
    QTest::newRow("title, empty list") << QByteArray(LumoTopics::ChangeWindowTitle) << QVariantList {} << 0 << kTitle
                                       << "小张" << man;
    QTest::newRow("nickname, gender 1") << QByteArray(LumoTopics::RefreshNickName) << QVariantList {"新名"} << 1
                                        << kTitle << "新名" << woman;
    // Empty text and an empty list both fall back to the user name "zhang", not to the nickname
    // "小张" still held by the session.
    QTest::newRow("nickname, empty text")
        << QByteArray(LumoTopics::RefreshNickName) << QVariantList {""} << 0 << kTitle << "zhang" << man;
    QTest::newRow("nickname, empty list")
        << QByteArray(LumoTopics::RefreshNickName) << QVariantList {} << 0 << kTitle << "zhang" << man;
    // This topic is sent with two values in the dock tests; with one, title and user text have to
    // stay as they were.
    QTest::newRow("standard, short list")
        << QByteArray(LumoTopics::ProjWidgetShowStandard) << QVariantList {true} << 0 << kTitle << "小张" << man;
}

void tst_MainWindow::topicsTakeEffect()
{
    QFETCH(QByteArray, topic);
    QFETCH(QVariantList, values);
    QFETCH(int, gender);
    QFETCH(QString, title);
    QFETCH(QString, userText);
    QFETCH(QString, portrait);
    YDKMainWindow window;
    // The gender is changed after the window was built, so the new portrait can come only from
    // handling the topic.
    logIn(gender);
    publishTopic(topic, values);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.userAction()->iconText(), userText);
    // The portrait is compared just for the nickname rows. In the others the column merely fills
    // the row.
    if (topic == LumoTopics::RefreshNickName)
        QCOMPARE(window.userAction()->icon().pixmap(24).toImage(), QIcon(portrait).pixmap(24).toImage());
}

// The label, the recorded name and the link are separate columns because they differ: labels can
// carry blanks that the record omits, and the group's recorded name is shorter than its label.
void tst_MainWindow::helpActionsRecordAndOpen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("link");
    QTest::newRow("forum") << "论坛"
                           << "论坛"
                           << "http://127.0.0.1:1/forum";
    QTest::newRow("chat") << " 官方QQ "
                          << "官方QQ"
                          << "http://127.0.0.1:1/chat";
    QTest::newRow("chat group") << " 官方QQ群 "
                                << "QQ群"
                                << "http://127.0.0.1:1/group";
}

void tst_MainWindow::helpActionsRecordAndOpen()
{
    QFETCH(QString, action);
    QFETCH(QString, function);
    QFETCH(QString, link);
    YDKMainWindow window;
    helpAction(window, action)->trigger();
    // Comparing both complete lists shows that one click leaves one record and opens one address.
    QCOMPARE(m_records, (QList<QStringList> {{"zhang", function, "", "", "", "YDK", ""}}));
    QCOMPARE(m_opened, QStringList {link});
}

void tst_MainWindow::aboutRecordsAndOpensTheBox()
{
    YDKMainWindow window;
    window.show();
    QString boxVersion;
    // trigger() does not return while the box is open, so the check is queued beforehand and runs
    // in the box's own event loop. Closing the box there lets trigger() return.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // Inside the lambda a failure returns from the lambda only; the test body continues with
        // boxVersion still empty.
        QVERIFY(box);
        boxVersion = box->findChild<QLabel *>()->text();
        box->close();
    });
    helpAction(window, QStringLiteral(" 关于产品 "))->trigger();
    // The same version that updaterGetsItsCommandLine() expects after "-version=", so a new
    // version number changes both places.
    QCOMPARE(boxVersion, QStringLiteral("1.0.4.65"));
    QCOMPARE(m_records, (QList<QStringList> {{"zhang", "关于产品", "", "", "", "YDK", ""}}));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
