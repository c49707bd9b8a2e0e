// The main window's web docks: the browser version read from the machine registry, the feedback
// dock (record first, encoded ticket, silent browser), the standards dock (page text prepared in
// place, the project-tree topic), docks taken out of the window by a newer one, and the main
// window's action and topic that reach them. Pages open through the captured shell open.
#include "BrowserControl.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"
#include "ShellOpen.h"
#include "YDKMainMenuWrapper.h"
#include "YDKMainWindow.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKUserSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Already percent-encoded: %3f, %3d and %26 stand for "?", "=" and "&". Written bare, its "&"
// would split the address into more query items than the two feedbackDock() counts.
const char kFeedbackReferer[] = "forum.php%3fmod%3dpost%26action%3dnewthread%26fid%3d40";

// Receives "projWidgetLeftHide" as the workspace page does.
class TreeHideListener : public QObject
{
    Q_OBJECT
public:
    // Subscribes on construction, so flags holds only what is published afterwards. Where a test
    // creates the listener decides which publications it sees.
    TreeHideListener() { subscribeTopic(LumoTopics::ProjWidgetLeftHide, this, SLOT(onHide(QVariantList))); }
    QList<bool> flags;
public slots:
    // Reads the first value without checking the size, so a publication of this topic must carry
    // at least one value.
    void onHide(const QVariantList &values) { flags.append(values.at(0).toBool()); }
};

// Gives the control behind a browser widget. A null browser and a control object of another type
// both come back as nullptr, so a test can verify the result in one step.
BrowserControl *control(QAxWidget *browser)
{
    return browser ? dynamic_cast<BrowserControl *>(browser->controlObject()) : nullptr;
}

// Compares both limits because the current width alone could match by chance of layout; equal
// minimum and maximum mean the user cannot change it.
bool isFixedWidth(QWidget *w, int width)
{
    return w->minimumWidth() == width && w->maximumWidth() == width;
}

} // namespace

// Drives YDKMainMenuWrapper against a real main window. The hooks set in init() collect usage
// records and opened addresses, and the tests compare whole lists, so an extra record or a second
// open fails as surely as a missing one.
class tst_MainMenuWrapper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionCheck_data();
    void versionCheck();
    void feedbackWithOldBrowserOnlyRecords();
    void feedbackDock();
    void feedbackHidesVisibleStandardDock();
    void standardPageText_data();
    void standardPageText();
    void standardWithOldBrowserTellsTheUser();
    void standardDockHidesTheProjectTree();
    void newDockTakesRegisteredDocksOut();
    void mainWindowReachesTheDocks();

private:
    // Writes the machine registry's two "Version" values; an invalid value leaves it out.
    void writeVersions(const QVariant &first, const QVariant &second = QVariant());

    // Serves as program folder and holds both registry files. It lives as long as the test object,
    // so the paths set once in initTestCase() stay valid for the whole run.
    QTemporaryDir m_dir;
    QList<QStringList> m_records;
    QStringList m_opened;
    // Built anew by init() and destroyed by cleanup(), so docks registered by one test cannot show
    // up in dockPanels() of the next.
    std::unique_ptr<YDKMainWindow> m_window;
};

void tst_MainMenuWrapper::initTestCase()
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    BrowserControl::registerControl();
    platform::setProgramFolderOverride(m_dir.path());
    qputenv("YDK_REGISTRY_FILE", m_dir.filePath("registry").toUtf8());
    // Loopback addresses, so no outside service is involved. The forum and document addresses
    // return in the expected strings below and must be changed together with them.
    qputenv("YDK_UPDATE_SERVICE_URL", "http://127.0.0.1:1/update/");
    qputenv("YDK_DOCUMENT_SERVICE_URL", "http://127.0.0.1:1/doc/");
    qputenv("YDK_FORUM_URL", "http://127.0.0.1:1/forum");
}

void tst_MainMenuWrapper::init()
{
    m_records.clear();
    m_opened.clear();
    // The defaults the build lays into the program folder; tests that need others overwrite them.
    QFile::remove(m_dir.filePath("machine.registry"));
    // QFile::copy() refuses to overwrite, so the file left by the previous test has to be removed
    // first or this check fails.
    QVERIFY(QFile::copy(YDK_PROGRAM_FILES "/machine.registry", m_dir.filePath("machine.registry")));
    YDKPublicUserDataLogUtils::setRecordHook([this](const QStringList &values) { m_records.append(values); });
    // Takes the place of the real shell open: the target is noted, nothing is launched, and the
    // caller is told that it worked.
    platform::setShellOpenHandler([this](const QString &target) {
        m_opened.append(target);
        return true;
    });
    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("zhang"));
    session->setUserId(QStringLiteral("u-42"));
    // Mixes "+", "&", "=", a blank and a non-ASCII character, the ones that change meaning or get
    // lost when a ticket is put into a query unencoded.
    session->setTicket(QStringLiteral("t+1&x=2 票"));
    session->markLoggedIn();
    m_window = std::make_unique<YDKMainWindow>();
    m_window->show();
    // A child widget counts as visible only when its window is shown, so the isVisible() checks on
    // docks depend on this wait.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 10000));
}

void tst_MainMenuWrapper::cleanup()
{
    // The window goes first, while the hooks and the session it was built with are still in place.
    m_window.reset();
    YDKPublicUserDataLogUtils::setRecordHook(nullptr);
    platform::setShellOpenHandler(nullptr);
    YDKUserSession::releaseCurrent();
}

// Replaces the whole file, so both keys come from the arguments alone. writeVersions("6") gives
// the first section the line "Version"=s:"6" and leaves the second section with a header but no
// value.
void tst_MainMenuWrapper::writeVersions(const QVariant &first, const QVariant &second)
{
    QFile file(m_dir.filePath("machine.registry"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "YDK registry 1\n";
    // Four backslashes here become two in the file, where a key path is written with its
    // backslashes doubled.
    const QPair<const char *, QVariant> keys[] = {
        {"SOFTWARE\\\\Microsoft\\\\Internet Explorer", first},
        {"SOFTWARE\\\\Wow6432Node\\\\Microsoft\\\\Internet Explorer", second},
    };
    for (const auto &key : keys) {
        text += QByteArray("[\"HKEY_LOCAL_MACHINE\\\\") + key.first + "\"]\n";
        // An unsigned number is written as d: and anything else valid as text. An invalid QVariant
        // has no type, so it falls through both branches and writes nothing.
        if (key.second.userType() == QMetaType::UInt)
            text += "\"Version\"=d:" + QByteArray::number(key.second.toUInt()) + "\n";
        else if (key.second.isValid())
            text += "\"Version\"=s:\"" + key.second.toString().toUtf8() + "\"\n";
    }
    // No explicit close is needed: the QFile destructor flushes and closes on return, before the
    // caller reads the versions.
    file.write(text);
}

void tst_MainMenuWrapper::versionCheck_data()
{
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<bool>("passes");
    // An invalid QVariant means the value is absent. That differs from QVariant(""), which is
    // written as empty text and so counts as found.
    const QVariant none;
    QTest::newRow("both missing") << none << none << false;
    // The expected results depend on the first character alone, and only 7, 8 and 9 pass.
    // "11.0.19041.0" starts with "1" and is therefore refused like version 1.
    QTest::newRow("11 reads as 1") << QVariant("11.0.19041.0") << none << false;
    QTest::newRow("1 whatever follows") << QVariant("1x") << QVariant("9") << false;
    QTest::newRow("6") << QVariant("6.0.2900") << none << false;
    QTest::newRow("7") << QVariant("7.0") << none << true;
    QTest::newRow("8") << QVariant("8.00.7601") << none << true;
    QTest::newRow("9") << QVariant("9") << none << true;
    QTest::newRow("first missing, second read") << none << QVariant("8") << true;
    QTest::newRow("first missing, second old") << none << QVariant("5.5") << false;
    // The second key is a fallback for a missing value, not for a low one: "6" in the first key
    // decides, although "9" in the second would pass.
    QTest::newRow("first found, second not read") << QVariant("6") << QVariant("9") << false;
    QTest::newRow("not a digit") << QVariant("v9") << none << false;
    QTest::newRow("empty text") << QVariant("") << QVariant("9") << false;
    // The unsigned literal selects the d: branch of writeVersions(), so this row covers a version
    // stored as a number instead of text.
    QTest::newRow("number value") << QVariant(9u) << none << true;
}

void tst_MainMenuWrapper::versionCheck()
{
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(bool, passes);
    writeVersions(first, second);
    QCOMPARE(YDKMainMenuWrapper::checkIEVersion(), passes);
}

void tst_MainMenuWrapper::feedbackWithOldBrowserOnlyRecords()
{
    // init() has already built the window with the default registry; the old version is in place
    // before the wrapper is created and used.
    writeVersions("6");
    YDKMainMenuWrapper wrapper(m_window.get());
    wrapper.onFeedbackIssues();
    // One record of seven fields: the user name, the function used, three empty fields, the
    // program and a last empty one. It is written although no dock follows.
    QCOMPARE(m_records, (QList<QStringList> {{"zhang", "问题反馈", "", "", "", "YDK", ""}}));
    QVERIFY(!wrapper.feedbackDock());
    QVERIFY(!wrapper.feedbackBrowser());
    QVERIFY(m_window->dockPanels().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void tst_MainMenuWrapper::feedbackDock()
{
    YDKMainMenuWrapper wrapper(m_window.get());
    wrapper.onFeedbackIssues();
    QCOMPARE(m_records.size(), 1);
    QDockWidget *dock = wrapper.feedbackDock();
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("问题反馈"));
    QCOMPARE(dock->parentWidget(), m_window.get());
    QCOMPARE(m_window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::RightDockWidgetArea);
    // Closable and nothing else: the dock can be neither moved nor floated, which fits the single
    // allowed area.
    QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable);
    QVERIFY(isFixedWidth(dock, 320));
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->widget(), wrapper.feedbackBrowser());
    QCOMPARE(m_window->dockPanels(), QList<QDockWidget *> {dock});
    BrowserControl *browser = control(wrapper.feedbackBrowser());
    QVERIFY(browser);
    QVERIFY(browser->isSilent());

    // The ticket is encoded, so "+", "&", "=" and blanks come back whole; the referer stays as written.
    const QString address = browser->locationUrl();
    // Comparing the whole list shows that exactly one address was opened and that it is the one
    // the control reports.
    QCOMPARE(m_opened, QStringList {address});
    QVERIFY(address.startsWith("http://127.0.0.1:1/forum/go.php?token="));
    QVERIFY(address.endsWith(QStringLiteral("&referer=") + kFeedbackReferer));
    // The query is split while still encoded. Decoded first, the "&" inside the ticket would act
    // as a separator and cut the token short.
    const QUrlQuery query(QUrl(address).query(QUrl::FullyEncoded));
    QCOMPARE(query.queryItemValue("token", QUrl::FullyDecoded), QStringLiteral("t+1&x=2 票"));
    QCOMPARE(query.queryItems().size(), 2);

    // Closed, then used again with a new ticket: the same dock and browser, loaded afresh.
    QAxWidget *firstBrowser = wrapper.feedbackBrowser();
    // Closing only hides the dock. The pointer stays valid, and the next call has to find this
    // same dock again.
    dock->close();
    QVERIFY(!dock->isVisible());
    YDKUserSession::current()->setTicket(QStringLiteral("second"));
    wrapper.onFeedbackIssues();
    QCOMPARE(m_records.size(), 2);
    QCOMPARE(wrapper.feedbackDock(), dock);
    QCOMPARE(wrapper.feedbackBrowser(), firstBrowser);
    QVERIFY(dock->isVisible());
    // Two navigations on one control show that the page was loaded again, not merely uncovered
    // with the old ticket in its address.
    QCOMPARE(browser->navigations().size(), 2);
    QCOMPARE(browser->locationUrl(),
        QStringLiteral("http://127.0.0.1:1/forum/go.php?token=second&referer=") + kFeedbackReferer);
    QCOMPARE(m_window->dockPanels(), QList<QDockWidget *> {dock});
}

void tst_MainMenuWrapper::feedbackHidesVisibleStandardDock()
{
    YDKMainMenuWrapper wrapper(m_window.get());
    QString page = QStringLiteral("a");
    wrapper.onStandardShow(page);
    QDockWidget *standard = wrapper.standardDock();
    QVERIFY(standard->isVisible());
    // Created after the standards dock is shown, so the true flags of that step are not recorded
    // and what follows comes from the feedback call.
    TreeHideListener listener;
    wrapper.onFeedbackIssues();
    QVERIFY(!standard->isVisible());
    QVERIFY(wrapper.feedbackDock()->isVisible());
    // The project tree comes back with the standards dock gone.
    QVERIFY(!listener.flags.isEmpty());
    QCOMPARE(listener.flags.last(), false);
    QVERIFY(!listener.flags.contains(true));
}

void tst_MainMenuWrapper::standardPageText_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("prepared");
    QTest::newRow("plain") << "规范说明/河北/建筑/GB50300.html"
                           << "规范说明/河北/建筑/GB50300.html";
    // Outer blanks and the tab go, "省" is dropped, and both dashes become underscores:
    // "GB-50300-2013" turns into "GB_50300_2013".
    QTest::newRow("blanks, dash, province") << "  规范说明/河北省/建筑/GB-50300-2013.html \t"
                                            << "规范说明/河北/建筑/GB_50300_2013.html";
    // Fixes the order of the steps. Trimming before removing "省" would leave " a_b"; trimming
    // afterwards also catches the blank that the removal brings to the front.
    QTest::newRow("blank uncovered by the province") << "省 a-b"
                                                     << "a_b";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_MainMenuWrapper::standardPageText()
{
    QFETCH(QString, page);
    QFETCH(QString, prepared);
    YDKMainMenuWrapper wrapper(m_window.get());
    // The slot takes the string by reference and rewrites it, so the next check looks at the
    // caller's own variable.
    wrapper.onStandardShow(page);
    QCOMPARE(page, prepared);
    const QString address = QStringLiteral("http://127.0.0.1:1/doc/resources/") + prepared;
    QCOMPARE(m_opened, QStringList {address});
    QDockWidget *dock = wrapper.standardDock();
    QCOMPARE(control(wrapper.standardBrowser())->locationUrl(), address);
    QCOMPARE(dock->windowTitle(), QStringLiteral("查看规范"));
    QCOMPARE(m_window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable);
    QVERIFY(isFixedWidth(dock, 540));
    QVERIFY(!control(wrapper.standardBrowser())->isSilent());
    // No record for standards.
    QVERIFY(m_records.isEmpty());
}

void tst_MainMenuWrapper::standardWithOldBrowserTellsTheUser()
{
    // With the first value absent the second is read, and "1" is refused.
    writeVersions(QVariant(), QVariant("1"));
    YDKMainMenuWrapper wrapper(m_window.get());
    TreeHideListener listener;
    QString title;
    QString text;
    // Starts as the window, not as null, so that the later comparison with nullptr can hold only
    // if a box was really seen and had no parent.
    QWidget *parent = m_window.get();
    // The message box blocks inside onStandardShow(), but its own event loop still runs this
    // timer. Polling finds the box whenever it appears, and the click on OK lets the call return.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(10);
    QString page = QStringLiteral(" 河北省-a ");
    wrapper.onStandardShow(page);
    poll.stop();
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(text, QStringLiteral("IE版本过低，请升级！"));
    QCOMPARE(parent, nullptr);
    QVERIFY(!wrapper.standardDock());
    QVERIFY(m_opened.isEmpty());
    QVERIFY(listener.flags.isEmpty());
    // The text is unchanged, blanks, dash and "省" included, so the version check comes before the
    // page text is prepared.
    QCOMPARE(page, QStringLiteral(" 河北省-a "));
}

void tst_MainMenuWrapper::standardDockHidesTheProjectTree()
{
    YDKMainMenuWrapper wrapper(m_window.get());
    TreeHideListener listener;
    QString page = QStringLiteral("a");
    // New: once from the dock's visibility, once at the end.
    wrapper.onStandardShow(page);
    QCOMPARE(listener.flags, (QList<bool> {true, true}));
    listener.flags.clear();
    // Closing changes the dock's visibility, and that alone publishes false and gives the tree
    // back.
    wrapper.standardDock()->close();
    QCOMPARE(listener.flags, QList<bool> {false});
    listener.flags.clear();
    // Shown again: visible once more, then the closing publication.
    wrapper.onStandardShow(page);
    QCOMPARE(listener.flags, (QList<bool> {true, true}));
    listener.flags.clear();
    // Already visible: only the closing publication.
    wrapper.onStandardShow(page);
    QCOMPARE(listener.flags, QList<bool> {true});
    listener.flags.clear();
    // Publishes its argument once, without any change to the dock, which is still visible here.
    wrapper.setprojTreeHide(false);
    QCOMPARE(listener.flags, QList<bool> {false});
}

void tst_MainMenuWrapper::newDockTakesRegisteredDocksOut()
{
    // As the main window keeps them: one wrapper for feedback, one for standards.
    auto feedback = std::make_unique<YDKMainMenuWrapper>(m_window.get());
    // Two wrappers share one window here, unlike in feedbackHidesVisibleStandardDock(), where both
    // docks belong to one wrapper.
    YDKMainMenuWrapper standards(m_window.get());
    feedback->onFeedbackIssues();
    QDockWidget *feedbackDock = feedback->feedbackDock();
    // A QPointer turns null when its object is destroyed, so the browser's end can be checked
    // after the wrapper is gone.
    QPointer<QAxWidget> feedbackBrowser = feedback->feedbackBrowser();
    QString page = QStringLiteral("a");
    standards.onStandardShow(page);
    QDockWidget *standardDock = standards.standardDock();

    // The other wrapper's dock is out of the window, hidden, alive and still registered.
    QCOMPARE(m_window->dockWidgetArea(feedbackDock), Qt::NoDockWidgetArea);
    QVERIFY(!feedbackDock->isVisible());
    QCOMPARE(m_window->dockPanels(), (QList<QDockWidget *> {feedbackDock, standardDock}));
    QCOMPARE(m_window->dockWidgetArea(standardDock), Qt::RightDockWidgetArea);

    // Its own slot brings it back to the right-hand side.
    feedback->onFeedbackIssues();
    QCOMPARE(m_window->dockWidgetArea(feedbackDock), Qt::RightDockWidgetArea);
    QVERIFY(feedbackDock->isVisible());
    // Bringing back a dock that already exists leaves the others alone; it was the creation of the
    // standards dock that took the feedback dock out.
    QVERIFY(standardDock->isVisible());

    // A wrapper takes its docks and browsers with it; the window's list forgets them.
    feedback.reset();
    QVERIFY(!feedbackBrowser);
    QCOMPARE(m_window->dockPanels(), QList<QDockWidget *> {standardDock});
    // removeDocks() takes the dock out of the window but keeps it registered, whereas destroying
    // the wrapper also clears the entry.
    standards.removeDocks();
    QCOMPARE(m_window->dockWidgetArea(standardDock), Qt::NoDockWidgetArea);
    QCOMPARE(m_window->dockPanels(), QList<QDockWidget *> {standardDock});
}

void tst_MainMenuWrapper::mainWindowReachesTheDocks()
{
    QAction *feedback = nullptr;
    // Pages are counted from zero, so 5 is the sixth and last page. findChildren() searches
    // recursively and so reaches the actions inside the page's groups.
    for (QAction *action : m_window->ribbonBar()->page(5)->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("问题反馈"))
            feedback = action;
    }
    QVERIFY(feedback);
    feedback->trigger();
    QCOMPARE(m_records.size(), 1);
    // Without an open project the standards request shows the empty page.
    publishTopic(LumoTopics::ProjWidgetShowStandard, {false, QStringLiteral("x")});
    const QList<QDockWidget *> docks = m_window->dockPanels();
    // A failed comparison ends the test here, so the indexed reads below cannot run past the list.
    QCOMPARE(docks.size(), 2);
    QCOMPARE(docks.at(0)->windowTitle(), QStringLiteral("问题反馈"));
    QCOMPARE(docks.at(1)->windowTitle(), QStringLiteral("查看规范"));
    // The standards dock was created second and took the feedback dock out, which stays in the
    // list but is hidden.
    QVERIFY(!docks.at(0)->isVisible());
    QVERIFY(docks.at(1)->isVisible());
    // The address ends after the folder: the "x" sent with the topic does not reach it.
    QCOMPARE(m_opened.last(), QStringLiteral("http://127.0.0.1:1/doc/resources/"));
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT classes
// are defined in this source file.
QTEST_MAIN(tst_MainMenuWrapper)
#include "tst_mainmenuwrapper.moc"
