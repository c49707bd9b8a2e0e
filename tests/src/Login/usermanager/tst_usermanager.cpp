/*
 * Runs the user manager and its login thread against a service double in this process and a
 * temporary program folder, and checks signals, stored settings and the way the program quits.
 * Before each test the folder is made anew; after it the manager and the session are released, so
 * the next test builds its own from disk. Login tests go through attempt(), which waits for the
 * outcome. Quit tests start their action from a timer inside QApplication::exec(), because a quit
 * asked for before the loop runs would have no effect.
 */
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "VKPEngineUtils.h"
#include "VKPRecord.h"
#include "VKPTable.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKException.h"
#include "YDKLoginThread.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKProjectRecords.h"
#include "YDKServerManager.h"
#include "YDKTitleWidget.h"
#include "YDKUserManager.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

const QString kLoginPath = QStringLiteral("/api/LoginAndDataInter");
const QString kStatusPath = QStringLiteral("/api/LoginStatus");

// Only the ticket varies. The member is fixed, so tests can compare with U42 and 小王 whichever
// ticket they choose.
QByteArray loginOk(const QString &ticket = QStringLiteral("TK1"))
{
    return QStringLiteral(R"({"statusCode":"200","result":true,"ticket":"%1",)"
                          R"("member":{"globalId":"U42","nickName":"小王"}})")
        .arg(ticket)
        .toUtf8();
}

// Turns the manager's status answers into service replies: 0 is still logged in, 2 is a failed
// request, and every other value, 1 in these tests, gives result false, the account conflict.
QByteArray statusReply(int answer)
{
    if (answer == 2)
        return R"({"statusCode":"500"})";
    return answer == 0 ? R"({"statusCode":"200","result":true})" : R"({"statusCode":"200","result":false})";
}

// True when none of the six group and other bits is set and the owner can both read and write.
// Mode 0600 passes and 0640 fails through ReadGroup; owner execute is not looked at.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions p = QFile::permissions(path);
    return !(p & others) && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner);
}

// A plain copy of the settings file's first record. The defaults are what readSettings() returns
// for a file without records, so a test needs to set only the fields it cares about.
struct SavedRecord
{
    bool exists = false;
    int records = 0;
    QString userName;
    QString password;
    bool savePassword = false;
    bool autoLogin = false;
    QString userId;
    int standard = 0;
};

// A dialog that will not close: quitApplication must not wait for it.
class StubbornDialog : public QDialog
{
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// A main window whose table could not be saved: the user stays with it while refuse is set.
class StayingWindow : public QWidget
{
public:
    bool refuse = true;
    // Counts accepted closes as well as refused ones, so one refusal followed by one accepted
    // close gives 2.
    int closeAttempts = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeAttempts;
        if (refuse)
            event->ignore();
    }
};

} // namespace

class tst_UserManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startWithoutSettings_data();
    void startWithoutSettings();
    void rememberedPassword_data();
    void rememberedPassword();
    void oldPlainPasswordIsEnciphered();
    void missingOrWrongKey_data();
    void missingOrWrongKey();
    void otherFieldsSurviveSave();

    void loginFailures_data();
    void loginFailures();
    void loginSuccessStoresFirst();
    void exceptionInAttempt();
    void userIdNeedsLogin_data();
    void userIdNeedsLogin();
    void logingFalseStillLogsIn();

    void statusIntervals();
    void statusStillLoggedIn();
    void statusNetworkRetry();
    void statusNetworkCancelQuits();
    void accountConflict_data();
    void accountConflict();
    void conflictEndsProjectCreation();
    void quitDespiteStubbornDialog();
    void quitWaitsForAMainWindowThatStays();
    void citiesOfNoProvince();

private:
    void writeSettings(const SavedRecord &r, bool withRecord = true);
    SavedRecord readSettings();
    // Built from the current folder at each call, so it is valid only once init() has run and it
    // follows the folder from test to test.
    QString settingsPath() const { return m_folder->filePath(kLoginSettingsFile); }
    // Starts an attempt and waits for the manager's passed-on failure or success.
    void attempt(const QString &name, const QString &password);
    // Closes the next modal dialog as soon as it shows, remembering what it showed.
    void closeNextModal(bool viaButton);

    // One double serves the whole run. init() clears only its recorded calls; replies, handlers
    // and silence set by a test stay until they are set again.
    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Copied from the dialog while it is still open, because the tests compare these values after
    // the event loop has ended.
    QString m_shownTitle;
    QString m_shownText;
    QSize m_shownSize;
};

void tst_UserManager::initTestCase()
{
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
    // In the program the main window stays open behind the boxes; here nothing else would keep
    // the event loop from ending as the last box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The double must be running before its base URLs are put into the environment below, and both
    // must precede the first test that contacts a service.
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_UserManager::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that folder from
    // disk, so no settings or key file passes from one test to the next.
    m_folder.reset(new QTemporaryDir);
    // Must come before the first YDKUserManager::instance() of a test, since the manager takes its
    // remembered settings from this folder.
    platform::setProgramFolderOverride(m_folder->path());
    QVERIFY(m_double.writePublicKey(m_folder->path()));
    m_double.member().clearCalls();
    m_double.document().clearCalls();
    m_shownTitle.clear();
    m_shownText.clear();
}

// QtTest calls this after a failed test too, so overrides are undone even when a check returned
// early.
void tst_UserManager::cleanup()
{
    // A null call brings back the ordinary login through the member service, as exceptionInAttempt
    // relies on.
    YDKLoginThread::setLoginCall(nullptr);
    networkTimeouts() = YDKNetworkTimeouts();
    // Releasing the manager writes the settings file, so this has to happen while the folder
    // override still points to the temporary folder.
    YDKUserManager::releaseInstance();
    YDKUserSession::releaseCurrent();
    platform::setProgramFolderOverride(QString());
}

void tst_UserManager::cleanupTestCase()
{
    // These two outlive the single tests, unlike the manager and the session, and are released
    // once at the end.
    YDKMemberWebApi::releaseInstance();
    YDKServerManager::releaseInstance();
}

// Builds a fresh model and saves it over the settings file, so fields not set in r end up with
// their defaults. With withRecord false the file holds the table but no record. A failed QCOMPARE
// here marks the test as failed but returns only from this helper.
void tst_UserManager::writeSettings(const SavedRecord &r, bool withRecord)
{
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
    if (withRecord) {
        VKPRecord record = table.newRecord();
        record.setStringValue(kLoginFieldUserName, r.userName);
        record.setStringValue(kLoginFieldPassword, r.password);
        record.setBoolValue(kLoginFieldSavePassword, r.savePassword);
        record.setBoolValue(kLoginFieldAutoLogin, r.autoLogin);
        record.setStringValue(kLoginFieldUserId, r.userId);
        record.setIntValue(kLoginFieldStandard, r.standard);
        table.append(record);
    }
    QCOMPARE(model.saveToFile(settingsPath()), S_OK);
}

// Loads the file into a model of its own, so the result shows what is on disk and not what the
// manager holds in memory. Only record 0 is copied; records tells whether there were more.
SavedRecord tst_UserManager::readSettings()
{
    SavedRecord r;
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    r.exists = model.loadFromFile(settingsPath()) == S_OK;
    VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
    r.records = table.recordCount();
    if (r.records > 0) {
        const VKPRecord record = table.record(0);
        r.userName = record.stringValue(kLoginFieldUserName);
        r.password = record.stringValue(kLoginFieldPassword);
        r.savePassword = record.boolValue(kLoginFieldSavePassword);
        r.autoLogin = record.boolValue(kLoginFieldAutoLogin);
        r.userId = record.stringValue(kLoginFieldUserId);
        r.standard = record.intValue(kLoginFieldStandard);
    }
    return r;
}

void tst_UserManager::attempt(const QString &name, const QString &password)
{
    YDKUserManager *users = YDKUserManager::instance();
    // Both spies exist before the attempt starts, so a failure reported at once, such as an empty
    // name, is counted as well.
    QSignalSpy failed(users, &YDKUserManager::loginFail);
    QSignalSpy succeeded(users, &YDKUserManager::loginSuccess);
    users->setUserName(name);
    users->setPassword(password);
    users->refreshLoginStatus();
    // The wait runs the event loop, which lets signals from the login thread arrive. Either
    // outcome ends it; the caller decides which one was right.
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() + succeeded.count() == 1, 10000);
    // The signal can arrive before the thread has ended. Waiting for the end lets the caller start
    // another attempt or release the manager.
    QTRY_VERIFY_WITH_TIMEOUT(users->loginThread()->isFinished(), 10000);
}

// Call this before the action that opens the dialog: a modal dialog blocks its caller, and only a
// timer running in the dialog's own event loop can reach it. The poll repeats every 5 ms until the
// active modal widget is a YDKDialog.
void tst_UserManager::closeNextModal(bool viaButton)
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, viaButton] {
        auto *dialog = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The deletion waits until control is back in the event loop, so the captured values stay
        // valid for the rest of this lambda. Stopping the timer at once keeps it from firing again
        // while the dialog closes.
        poll->deleteLater();
        poll->stop();
        m_shownTitle = dialog->titleWidget()->titleLabel()->text();
        // The label is found by object name; a dialog without it leaves m_shownText as it was.
        if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("conflictText")))
            m_shownText = text->text();
        m_shownSize = dialog->size();
        if (viaButton) {
            const auto buttons = dialog->findChildren<QPushButton *>();
            for (QPushButton *b : buttons) {
                if (b->text() == QStringLiteral("确定"))
                    b->click();
            }
        } else {
            dialog->close();
        }
    });
    poll->start(5);
}

void tst_UserManager::startWithoutSettings_data()
{
    QTest::addColumn<bool>("file");
    QTest::newRow("no file") << false;
    QTest::newRow("empty table") << true;
}

void tst_UserManager::startWithoutSettings()
{
    QFETCH(bool, file);
    if (file)
        writeSettings({}, false);
    YDKUserManager *users = YDKUserManager::instance();
    QVERIFY(users->getUserName().isEmpty());
    QVERIFY(users->getPassword().isEmpty());
    QVERIFY(!users->isSavePassword());
    QVERIFY(!users->isAutoLogin());
    QCOMPARE(users->getLoginResult(), 0);
    QVERIFY(!users->isLogin());
    // The one new record is what the first save writes.
    YDKUserManager::releaseInstance();
    // No test step saved anything: releasing the manager wrote the file, also in the row where
    // none existed.
    const SavedRecord saved = readSettings();
    QCOMPARE(saved.records, 1);
    QVERIFY(saved.userName.isEmpty());
}

void tst_UserManager::rememberedPassword_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("password");
    QTest::newRow("remembered") << true << QStringLiteral("pw-1");
    QTest::newRow("remembered with quotes, backslash and Chinese") << true << QStringLiteral("a\"b\\c密码");
    QTest::newRow("not remembered") << false << QStringLiteral("pw-1");
}

void tst_UserManager::rememberedPassword()
{
    QFETCH(bool, remember);
    QFETCH(QString, password);
    QString sent;
    // The handler takes the password out of the request as the service receives it, which shows
    // that quotes, backslashes and Chinese characters survive the way there.
    m_double.member().setHandler(kLoginPath, [&sent](const MemberCall &call) {
        sent = QJsonDocument::fromJson(call.json).object().value(QLatin1String("password")).toString();
        return loginOk();
    });
    YDKUserManager *users = YDKUserManager::instance();
    users->setSavePassword(remember);
    attempt(QStringLiteral("zhang"), password);
    QCOMPARE(sent, password);
    QVERIFY(users->isLogin());
    users->saveLoginSetting();

    const SavedRecord saved = readSettings();
    QCOMPARE(saved.userName, QStringLiteral("zhang"));
    QCOMPARE(saved.savePassword, remember);
    QCOMPARE(saved.userId, QStringLiteral("U42"));
    // Holds for both kinds of row: a remembered password is stored in another form, and one that
    // is not remembered is stored as empty text, which the next check tells apart.
    QVERIFY(!saved.password.contains(password));
    QCOMPARE(saved.password.isEmpty(), !remember);
    QVERIFY(ownerOnly(settingsPath()));
    if (remember)
        QVERIFY(ownerOnly(m_folder->filePath("UserInfo.key")));

    // The next start shows what was remembered.
    YDKUserManager::releaseInstance();
    // The session goes as well, so what the new manager shows can only come from the file.
    YDKUserSession::releaseCurrent();
    users = YDKUserManager::instance();
    QCOMPARE(users->getUserName(), QStringLiteral("zhang"));
    QCOMPARE(users->isSavePassword(), remember);
    QCOMPARE(users->getPassword(), remember ? password : QString());
}

// A settings file may hold a password in plain text. The manager hands it out as it stands, and
// the next save after a login replaces it with another form.
void tst_UserManager::oldPlainPasswordIsEnciphered()
{
    SavedRecord old;
    old.userName = QStringLiteral("li");
    old.password = QStringLiteral("plain-pw");
    old.savePassword = true;
    writeSettings(old);
    m_double.member().setReply(kLoginPath, loginOk());
    YDKUserManager *users = YDKUserManager::instance();
    QCOMPARE(users->getPassword(), QStringLiteral("plain-pw"));
    attempt(users->getUserName(), users->getPassword());
    QVERIFY(users->isLogin());
    users->saveLoginSetting();
    const SavedRecord saved = readSettings();
    QVERIFY(!saved.password.isEmpty());
    QVERIFY(saved.password != QStringLiteral("plain-pw"));
}

void tst_UserManager::missingOrWrongKey_data()
{
    // Null and empty differ here: QByteArray() is null and leaves the key file removed, while the
    // other rows write their bytes as the new key file.
    QTest::addColumn<QByteArray>("key"); // null: no key file
    QTest::newRow("no key") << QByteArray();
    QTest::newRow("other key") << QByteArray(32, 'k');
    QTest::newRow("short key") << QByteArray("abc");
}

void tst_UserManager::missingOrWrongKey()
{
    QFETCH(QByteArray, key);
    YDKUserManager *users = YDKUserManager::instance();
    users->setUserName(QStringLiteral("wang"));
    users->setPassword(QStringLiteral("secret"));
    users->setSavePassword(true);
    users->saveLoginSetting();
    // Release first, then change the key: the release saves the settings, and the key has to be
    // changed after that last save and before the next manager reads the file.
    YDKUserManager::releaseInstance();
    const QString keyFile = m_folder->filePath("UserInfo.key");
    QVERIFY(QFile::remove(keyFile));
    if (!key.isNull()) {
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(key);
    }
    users = YDKUserManager::instance();
    QCOMPARE(users->getUserName(), QStringLiteral("wang"));
    // An unusable key costs only the password; the user name is still read and nothing is thrown.
    QVERIFY(users->getPassword().isEmpty());
}

// The manager loads its settings before the file gets standard 7, so a save that wrote back only
// the loaded state would lose it. After the save both the 7 and the new name must be there.
void tst_UserManager::otherFieldsSurviveSave()
{
    // The work editor writes "standard" into the same file after the manager loaded it.
    YDKUserManager *users = YDKUserManager::instance();
    SavedRecord editor;
    editor.standard = 7;
    writeSettings(editor);
    users->setUserName(QStringLiteral("zhao"));
    users->saveLoginSetting();
    const SavedRecord saved = readSettings();
    QCOMPARE(saved.standard, 7);
    QCOMPARE(saved.userName, QStringLiteral("zhao"));
}

void tst_UserManager::loginFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reply"); // empty: the service never answers
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // Starting at 9 separates a result that was set to 0 from one that was left alone. The
    // refused, status 500 and time-out rows set it; the empty input and member record rows leave
    // it at 9.
    QTest::addColumn<int>("result"); // the login result afterwards; it starts at 9
    const QString connect = QStringLiteral("连接服务器失败");
    QTest::newRow("refused with message")
        << "u" << QByteArray(R"({"statusCode":"200","result":false,"message":"密码错误"})") << "密码错误" << 1 << 0;
    QTest::newRow("refused without message")
        << "u" << QByteArray(R"({"statusCode":"200","result":false})") << connect << 1 << 0;
    QTest::newRow("status 500") << "u" << QByteArray(R"({"statusCode":"500"})") << connect << 1 << 0;
    QTest::newRow("time-out") << "u" << QByteArray() << connect << 1 << 0;
    QTest::newRow("empty name") << "" << QByteArray() << "用户名或者密码不能为空" << 2 << 9;
    QTest::newRow("empty password") << "u" << QByteArray() << "用户名或者密码不能为空" << 3 << 9;
    QTest::newRow("member record with error") << "u" << QByteArray("member error") << "获取用户信息失败" << 5 << 9;
}

void tst_UserManager::loginFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(int, result);
    // The table has no password column, so this row is recognised by its tag.
    const QString password = QTest::currentDataTag() == QByteArray("empty password") ? QString() : "pw";
    // This marker is no service reply: it swaps the login call for one that succeeds but carries a
    // member record with an error text.
    if (reply == "member error") {
        YDKLoginThread::setLoginCall([](const QString &, const QString &) {
            YDKLoginReply r;
            r.result = true;
            r.statusCode = 200;
            r.member.errorMessage = QStringLiteral("bad record");
            return r;
        });
    } else if (reply.isEmpty()) {
        // The service stays silent and the call gives up after 300 ms, well inside the 10 s that
        // attempt() waits. The two empty input rows come through here too, but their codes 2 and 3
        // differ from the time-out's 1, so they cannot pass by timing out.
        m_double.member().setSilent(kLoginPath, true);
        networkTimeouts().jsonCallMs = 300;
    } else {
        m_double.member().setReply(kLoginPath, reply);
    }
    YDKUserManager *users = YDKUserManager::instance();
    users->setLoginResult(9);
    // The thread's own signal carries the code as its second argument; the manager's signal is
    // checked for the text.
    QSignalSpy codes(users->loginThread(), &YDKLoginThread::loginFail);
    QSignalSpy failed(users, &YDKUserManager::loginFail);
    attempt(name, password);
    // Lifted before the checks, since a failing check returns at once and the silence would stay
    // for later tests.
    m_double.member().setSilent(kLoginPath, false);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), text);
    QCOMPARE(codes.at(0).at(1).toInt(), code);
    QCOMPARE(users->getLoginResult(), result);
    QVERIFY(!users->isLogin());
    QVERIFY(!users->loginThread()->isBusy());
}

void tst_UserManager::loginSuccessStoresFirst()
{
    m_double.member().setReply(kLoginPath, loginOk(QStringLiteral("TK7")));
    YDKUserManager *users = YDKUserManager::instance();
    QStringList seen;
    // The slot records the manager's state at the moment of the signal. A receiver may therefore
    // rely on result, ticket, member and status timer being in place when loginSuccess arrives.
    connect(users, &YDKUserManager::loginSuccess, this, [&](const QString &guid) {
        seen << guid << QString::number(users->getLoginResult()) << users->getTicket() << users->getUserId()
             << users->getNickName() << users->memberInfo()->id << (users->isStatusCheckRunning() ? "timer" : "-");
    });
    attempt(QStringLiteral("u"), QStringLiteral("pw"));
    QCOMPARE(seen, QStringList({"GUID", "1", "TK7", "U42", "小王", "U42", "timer"}));
    QVERIFY(users->isLogin());
}

// An exception from the login call must end as an ordinary connection failure and leave the thread
// free, which the second attempt proves through the service.
void tst_UserManager::exceptionInAttempt()
{
    YDKLoginThread::setLoginCall(
        [](const QString &, const QString &) -> YDKLoginReply { throw std::runtime_error("broken"); });
    YDKUserManager *users = YDKUserManager::instance();
    QSignalSpy failed(users, &YDKUserManager::loginFail);
    attempt(QStringLiteral("u"), QStringLiteral("pw"));
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("连接服务器失败"));
    QVERIFY(!users->loginThread()->isBusy());
    // The next attempt runs.
    YDKLoginThread::setLoginCall(nullptr);
    m_double.member().setReply(kLoginPath, loginOk());
    attempt(QStringLiteral("u"), QStringLiteral("pw"));
    QVERIFY(users->isLogin());
}

void tst_UserManager::userIdNeedsLogin_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("not logged in") << 0;
    QTest::newRow("logging in") << 1;
}

void tst_UserManager::userIdNeedsLogin()
{
    QFETCH(int, state);
    YDKUserManager *users = YDKUserManager::instance();
    // Having a user id is not enough: getUserId() throws in both rows although one is stored.
    users->setUserId(QStringLiteral("U1"));
    if (state == 1)
        users->logingSlot(true);
    QVERIFY_EXCEPTION_THROWN(users->getUserId(), YDKException);
    // The macro above checks only the exception's type, so the call is repeated to read its
    // message.
    try {
        users->getUserId();
    } catch (const YDKException &e) {
        QCOMPARE(e.message(), QStringLiteral("用户未登录"));
    }
}

// Passing false also takes the logged-in state away, so isLogin() is false and getUserId() throws
// although markLoggedIn() came just before.
void tst_UserManager::logingFalseStillLogsIn()
{
    YDKUserManager *users = YDKUserManager::instance();
    users->markLoggedIn();
    users->logingSlot(false);
    QVERIFY(!users->isLogin());
    QVERIFY_EXCEPTION_THROWN(users->getUserId(), YDKException);
}

void tst_UserManager::statusIntervals()
{
    // The default is 300000 ms, five minutes.
    QCOMPARE(YDKUserManager::instance()->statusCheckInterval(), 300000);
    YDKUserManager::releaseInstance();
    qputenv("YDK_LOGIN_STATUS_INTERVAL_MS", "120");
    YDKUserManager *users = YDKUserManager::instance();
    // The variable is removed before the interval is read, so the 120 shows that the manager took
    // it while being created. A later setter call replaces it with 40.
    qunsetenv("YDK_LOGIN_STATUS_INTERVAL_MS");
    QCOMPARE(users->statusCheckInterval(), 120);
    users->setStatusCheckInterval(40);
    QCOMPARE(users->statusCheckInterval(), 40);
}

void tst_UserManager::statusStillLoggedIn()
{
    m_double.member().setReply(kStatusPath, statusReply(0));
    YDKUserManager *users = YDKUserManager::instance();
    users->setStatusCheckInterval(30);
    users->loginSuccessSlot(QStringLiteral("GUID"));
    // The timer keeps asking: each answer 0 starts it again.
    QTRY_VERIFY_WITH_TIMEOUT(m_double.member().calls().size() >= 3, 10000);
    QVERIFY(users->isStatusCheckRunning());
}

void tst_UserManager::statusNetworkRetry()
{
    // The first request fails and the second reports a valid login; once the list is empty every
    // further request gets 0.
    QList<int> answers {2, 0};
    m_double.member().setHandler(kStatusPath,
        [&answers](const MemberCall &) { return statusReply(answers.isEmpty() ? 0 : answers.takeFirst()); });
    // 1024 is the value of QMessageBox::Ok, the answer the script gives to the box.
    YDKMessageBoxScript boxes({1024});
    YDKUserManager *users = YDKUserManager::instance();
    // A minute is far longer than this test takes, so the second call cannot come from the timer.
    users->setStatusCheckInterval(60000);
    users->refreshUserStatus();
    // OK asked again at once, without waiting for the timer.
    QCOMPARE(m_double.member().calls().size(), 2);
    QCOMPARE(
        boxes.texts(), QStringList {QStringLiteral("您的网络存在问题，无法连接至服务器。\n请连接网络后，点击确认！")});
    QVERIFY(boxes.shown().at(0).cancelVisible);
    QVERIFY(users->isStatusCheckRunning());
}

void tst_UserManager::statusNetworkCancelQuits()
{
    m_double.member().setReply(kStatusPath, statusReply(2));
    // 4194304 is the value of QMessageBox::Cancel. It leads to a quit without a second request,
    // hence the one call counted below.
    YDKMessageBoxScript boxes({4194304});
    YDKUserManager *users = YDKUserManager::instance();
    QTimer::singleShot(0, users, &YDKUserManager::refreshUserStatus);
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(m_double.member().calls().size(), 1);
    QVERIFY(!users->isStatusCheckRunning());
}

void tst_UserManager::accountConflict_data()
{
    QTest::addColumn<bool>("viaButton");
    QTest::newRow("确定") << true;
    QTest::newRow("closed") << false;
}

void tst_UserManager::accountConflict()
{
    QFETCH(bool, viaButton);
    m_double.member().setReply(kStatusPath, statusReply(1));
    YDKUserManager *users = YDKUserManager::instance();
    users->setStatusCheckInterval(20);
    QSignalSpy logouts(users, &YDKUserManager::forceLogout);
    QElapsedTimer sinceLogout;
    // Stays -1 if no active single-shot timer is found, so a quit without a timer fails the
    // comparison with 500.
    int armedMs = -1;
    connect(users, &YDKUserManager::forceLogout, this, [&] {
        sinceLogout.start();
        // The quit is armed right after the logout: its timer is read as soon as it runs.
        QTimer::singleShot(0, this, [&] {
            for (QTimer *timer : users->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (timer->isActive() && timer->isSingleShot())
                    armedMs = timer->interval();
            }
        });
    });
    // Set up before the login, because the conflict dialog opens from the status timer while
    // exec() is running.
    closeNextModal(viaButton);
    users->loginSuccessSlot(QStringLiteral("GUID"));
    QCOMPARE(QApplication::exec(), 0);
    const qint64 waited = sinceLogout.elapsed();
    QCOMPARE(logouts.count(), 1);
    // Half a second after the logout, by the timer the program armed; a busy machine only makes
    // the wait longer.
    QCOMPARE(armedMs, 500);
    // Qt's coarse timers may fire up to 5 percent early, 475 ms for 500 ms; 450 leaves some room
    // below that.
    QVERIFY2(waited >= 450, QByteArray::number(waited));
    QCOMPARE(m_shownTitle.trimmed(), QStringLiteral("账号异常"));
    QCOMPARE(
        m_shownText, QStringLiteral("当前登录的用户已在别处登录，系统将退出。\n    为了您的信息安全，请修改密码！"));
    QCOMPARE(m_shownSize, QSize(500, 250));
    QVERIFY(!users->isStatusCheckRunning());
    // The conflict ends the checks: with an interval of 20 ms, a timer still running during the
    // half second would have added more calls.
    QCOMPARE(m_double.member().calls().size(), 1);
}

void tst_UserManager::conflictEndsProjectCreation()
{
    m_double.member().setReply(kStatusPath, statusReply(1));
    // The reply is held back, so createProject() stays waiting until something else ends it.
    m_double.document().setSilent(QStringLiteral("/api/v2/interface/proj/createProject"));
    YDKUserManager *users = YDKUserManager::instance();
    closeNextModal(true);
    // Tells a call that returned an empty id from one that never returned.
    QString created = QStringLiteral("unset");
    QElapsedTimer clock;
    QTimer::singleShot(0, this, [&] {
        // Check the status once the creation is waiting for the held reply.
        auto *check = new QTimer(this);
        connect(check, &QTimer::timeout, this, [this, check, users] {
            if (m_double.document().calls().isEmpty())
                return;
            // Stopped before the status check, which opens a modal dialog: its event loop would
            // otherwise fire this timer again and start a second check.
            check->deleteLater();
            check->stop();
            users->refreshUserStatus();
        });
        check->start(5);
        clock.start();
        QList<YDKDirectoryTreeNodeInfo> nodes;
        created = YDKServerManager::instance()->createProject(YDKProjectInfo(), nodes, QStringLiteral("t1"));
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(created.isEmpty());
    // Ended by the conflict, not by the call's 30 s time-out.
    QVERIFY(clock.elapsed() < 15000);
}

void tst_UserManager::quitDespiteStubbornDialog()
{
    YDKUserManager *users = YDKUserManager::instance();
    StubbornDialog stubborn;
    // exec() blocks inside this timer's slot, so the quit 50 ms later arrives while the dialog's
    // nested loop is running and has to end both loops.
    QTimer::singleShot(0, &stubborn, [&stubborn] { stubborn.exec(); });
    QTimer::singleShot(50, users, &YDKUserManager::quitApplication);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(stubborn.isVisible());
    // Hidden directly, because close() would be ignored by its closeEvent.
    stubborn.hide();
}

// After a forced logout the main window asks about a table whose save failed; when the user
// stays, the program goes on until that window is closed.
void tst_UserManager::quitWaitsForAMainWindowThatStays()
{
    YDKUserManager *users = YDKUserManager::instance();
    StayingWindow window;
    window.show();
    YDKUserSession::current()->setMainWindow(&window);
    bool stillRunning = false;
    // The quit makes the first close attempt, which the window refuses. At 300 ms it is still
    // visible, then refuse is lifted and the second attempt goes through, giving the 2 checked
    // below.
    QTimer::singleShot(0, users, &YDKUserManager::quitApplication);
    QTimer::singleShot(300, &window, [&] {
        stillRunning = window.isVisible();
        window.refuse = false;
        window.close();
        // The loop has to be ended by hand here, since quitting on the last closed window was
        // switched off in initTestCase().
        QCoreApplication::exit(0);
    });
    QCOMPARE(QApplication::exec(), 0);
    // The session must not keep a pointer to this local window. It is cleared before the checks,
    // because a failing one returns and destroys the window.
    YDKUserSession::current()->setMainWindow(nullptr);
    QVERIFY(stillRunning);
    QCOMPARE(window.closeAttempts, 2);
}

void tst_UserManager::citiesOfNoProvince()
{
    // An unknown province gives a list with one empty entry, not an empty list.
    QCOMPARE(YDKUserManager::instance()->getCities(-1), QStringList {QString()});
}

// Supplies main() with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(tst_UserManager)
#include "tst_usermanager.moc"
