/*
 * Drives the login window against an in-process member service and checks its saved settings,
 * check boxes, countdown, login outcomes, dragging and links. The service double lives for the
 * whole run, while init gives each test a new program folder, an empty call list and the accepting
 * reply, and cleanup releases the user manager and session again. A test prepares settings or
 * replies first, then builds the window, acts on it, and reads the outcome from the window, the
 * recorded calls or YDKUserManager. Replies arrive through the event loop, so login results are
 * polled with a time limit.
 */
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "ShellOpen.h"
#include "YDKClickLabel.h"
#include "YDKConstants.h"
#include "YDKLoginFrm.h"
#include "YDKLoginThread.h"
#include "YDKMemberWebApi.h"
#include "YDKUserManager.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kLoginPath = QStringLiteral("/api/LoginAndDataInter");
// The accepting answer that init installs before each test; a test that needs a refusal replaces
// it for itself alone.
const QByteArray kLoginOk = R"({"statusCode":"200","result":true,"ticket":"TK","member":{"globalId":"U1"}})";

// Delivers one mouse event synchronously, so its effect can be checked on the next line. The
// position is local to the target, and the global one is worked out from where the target stands
// at that moment. Moves pass NoButton as the button and the held ones in buttons, as Qt does.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class tst_LoginFrm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void savedSettingsShown_data();
    void savedSettingsShown();
    void checkBoxRules_data();
    void checkBoxRules();
    void countdown_data();
    void countdown();
    void autoLoginWithoutPassword();
    void startsBy_data();
    void startsBy();
    void busyOnlyClosable();
    void successSavesAndCloses();
    void failureShowsText();
    void closeLeavesResult();
    void dragging_data();
    void dragging();
    void links();

private:
    // Saves settings through a manager, then starts afresh so the window reads them.
    void saveSettings(const QString &name, const QString &password, bool remember, bool autoLogin);

    ServiceDouble m_double;
    // Held by pointer so that init can swap in a new folder; replacing it deletes the previous one
    // from disk.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_LoginFrm::initTestCase()
{
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
    // Gives the web links a fixed base, which the links test expects at the front of both
    // addresses.
    qputenv(serviceUrlVariable(YDKService::MemberSite).toLatin1().constData(), "http://127.0.0.1:1");
}

void tst_LoginFrm::init()
{
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    // The key has to be written again for every test, because each folder starts out empty.
    QVERIFY(m_double.writePublicKey(m_folder->path()));
    // Several tests wait for exactly one recorded call, so calls left from an earlier test would
    // upset the count.
    m_double.member().clearCalls();
    m_double.member().setReply(kLoginPath, kLoginOk);
}

void tst_LoginFrm::cleanup()
{
    // Undoes what busyOnlyClosable sets. The time-outs are restored only after the manager is
    // released, so its shortened limit still holds while a pending login ends. The folder override
    // goes last, so manager and session are released while the scratch folder is still in force.
    m_double.member().setSilent(kLoginPath, false);
    YDKUserManager::releaseInstance();
    networkTimeouts() = YDKNetworkTimeouts();
    YDKUserSession::releaseCurrent();
    platform::setProgramFolderOverride(QString());
}

void tst_LoginFrm::cleanupTestCase()
{
    YDKMemberWebApi::releaseInstance();
}

void tst_LoginFrm::saveSettings(const QString &name, const QString &password, bool remember, bool autoLogin)
{
    YDKUserManager *users = YDKUserManager::instance();
    users->setUserName(name);
    users->setPassword(password);
    users->setSavePassword(remember);
    users->setAutoLogin(autoLogin);
    // Both singletons must go: a surviving one would hand the window its values from memory
    // instead of the saved ones.
    YDKUserManager::releaseInstance();
    YDKUserSession::releaseCurrent();
}

void tst_LoginFrm::savedSettingsShown_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("nothing remembered") << false << false;
    QTest::newRow("password remembered") << true << false;
    QTest::newRow("auto-login") << true << true;
}

void tst_LoginFrm::savedSettingsShown()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    saveSettings(QStringLiteral("zhang"), QStringLiteral("pw"), remember, autoLogin);
    YDKLoginFrm frm;
    QCOMPARE(frm.edtUser->text(), QStringLiteral("zhang"));
    // Every row stores "pw", but it may come back only when remember is on; otherwise the field is
    // empty.
    QCOMPARE(frm.edtPass->text(), remember ? QStringLiteral("pw") : QString());
    QCOMPARE(frm.chkPasswd->isChecked(), remember);
    QCOMPARE(frm.chkAutoLogin->isChecked(), autoLogin);
    QCOMPARE(frm.autoLoginTimer()->isActive(), autoLogin);
    // Checked in all rows, so the two-second interval is set even when the countdown does not run.
    QCOMPARE(frm.autoLoginTimer()->interval(), 2000);
    QCOMPARE(frm.size(), QSize(590, 420));
}

void tst_LoginFrm::checkBoxRules_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QString>("click"); // "remember" or "auto"
    QTest::addColumn<bool>("rememberAfter");
    QTest::addColumn<bool>("autoAfter");
    QTest::newRow("checking auto-login checks remember") << false << false << "auto" << true << true;
    QTest::newRow("unchecking remember unchecks auto-login") << true << true << "remember" << false << false;
    QTest::newRow("checking remember alone") << false << false << "remember" << true << false;
    QTest::newRow("unchecking auto-login keeps remember") << true << true << "auto" << true << false;
}

void tst_LoginFrm::checkBoxRules()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    QFETCH(QString, click);
    QFETCH(bool, rememberAfter);
    QFETCH(bool, autoAfter);
    YDKLoginFrm frm;
    frm.chkPasswd->setChecked(remember);
    frm.chkAutoLogin->setChecked(autoLogin);
    (click == "auto" ? frm.chkAutoLogin : frm.chkPasswd)->click();
    QCOMPARE(frm.chkPasswd->isChecked(), rememberAfter);
    QCOMPARE(frm.chkAutoLogin->isChecked(), autoAfter);
    // A click on auto-login must reach the manager at once, without a login. For clicks on
    // remember only the boxes are checked.
    if (click == "auto")
        QCOMPARE(YDKUserManager::instance()->isAutoLogin(), autoAfter);
}

void tst_LoginFrm::countdown_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("running");
    QTest::newRow("login button stops it") << "button" << false;
    QTest::newRow("unchecking auto-login stops it") << "auto" << false;
    // Unchecking remember also clears the auto-login box, yet the countdown runs on: it is a click
    // on auto-login itself that stops it, not the state of the box.
    QTest::newRow("unchecking remember does not") << "remember" << true;
}

void tst_LoginFrm::countdown()
{
    QFETCH(QString, action);
    QFETCH(bool, running);
    saveSettings(QStringLiteral("zhang"), QStringLiteral("pw"), true, true);
    YDKLoginFrm frm;
    // Without this check the rows that expect a stopped timer would pass even if it had never
    // started.
    QVERIFY(frm.autoLoginTimer()->isActive());
    if (action == "button")
        emit frm.loginButton()->clicked();
    else
        (action == "auto" ? frm.chkAutoLogin : frm.chkPasswd)->click();
    QCOMPARE(frm.autoLoginTimer()->isActive(), running);
    if (!running)
        return;
    // When it fires, the login goes out with both flags as the boxes now show them: off.
    frm.autoLoginTimer()->setInterval(20);
    frm.autoLoginTimer()->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_double.member().calls().size(), 1, 10000);
    YDKUserManager *users = YDKUserManager::instance();
    QVERIFY(!users->isSavePassword());
    QVERIFY(!users->isAutoLogin());
    QTRY_VERIFY_WITH_TIMEOUT(!frm.isVisible() || users->getLoginResult() == 2, 10000);
}

void tst_LoginFrm::autoLoginWithoutPassword()
{
    // An empty password does not prevent the countdown; the refusal comes when the timer fires,
    // and no request is sent.
    saveSettings(QStringLiteral("zhang"), QString(), false, true);
    YDKLoginFrm frm;
    QVERIFY(frm.autoLoginTimer()->isActive());
    // The login starts after its 2 s delay; a busy machine may take longer to get there.
    QTRY_COMPARE_WITH_TIMEOUT(frm.lbl_error->text(), QStringLiteral("用户名和密码不能为空"), 10000);
    QVERIFY(m_double.member().calls().isEmpty());
    // The window is never shown here, so isVisible would be false regardless; isVisibleTo asks
    // whether the field would appear if the window did.
    QVERIFY(frm.edtUser->isVisibleTo(&frm));
}

void tst_LoginFrm::startsBy_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::newRow("Return in the name") << "name"
                                        << "zhang";
    QTest::newRow("Return in the password") << "password"
                                            << "zhang";
    QTest::newRow("button") << "button"
                            << "zhang";
    // Three blanks count as a name and reach the service untrimmed.
    QTest::newRow("blanks-only name is sent") << "button"
                                              << "   ";
}

void tst_LoginFrm::startsBy()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    YDKLoginFrm frm;
    frm.edtUser->setText(name);
    frm.edtPass->setText(QStringLiteral("pw"));
    if (how == "button")
        emit frm.loginButton()->clicked();
    else
        QTest::keyClick(how == "name" ? frm.edtUser : frm.edtPass, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_double.member().calls().size(), 1, 10000);
    const QJsonObject sent = QJsonDocument::fromJson(m_double.member().calls().at(0).json).object();
    QCOMPARE(sent.value(QLatin1String("loginName")).toString(), name);
}

void tst_LoginFrm::busyOnlyClosable()
{
    // The request is recorded but gets no answer, which keeps the window in its waiting look long
    // enough to inspect.
    m_double.member().setSilent(kLoginPath, true);
    // The held attempt ends by its time-out before the manager goes.
    networkTimeouts().jsonCallMs = 800;
    YDKLoginFrm frm;
    frm.show();
    frm.edtUser->setText(QStringLiteral("zhang"));
    frm.edtPass->setText(QStringLiteral("pw"));
    emit frm.loginButton()->clicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_double.member().calls().size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(frm.waitingArea()->isVisible(), 10000);
    QCOMPARE(frm.label->text(), QStringLiteral("Hi~  zhang"));
    QVERIFY(frm.label_1->isVisible());
    // The casts give the list a single element type, which the braced list needs because the
    // widgets differ in class.
    for (QWidget *w : {static_cast<QWidget *>(frm.loginButton()), static_cast<QWidget *>(frm.registerLink()),
             static_cast<QWidget *>(frm.findPassLink()), static_cast<QWidget *>(frm.edtUser),
             static_cast<QWidget *>(frm.edtPass), static_cast<QWidget *>(frm.chkPasswd),
             static_cast<QWidget *>(frm.chkAutoLogin)})
        QVERIFY(!w->isVisible());
    QVERIFY(!frm.loginButton()->isEnabled());
    QVERIFY(frm.closeButton()->isVisible());
    // Closing works while the login is still pending, and the login result stays 0, not the 2 of a
    // successful login.
    QTest::mouseClick(frm.closeButton(), Qt::LeftButton);
    QVERIFY(!frm.isVisible());
    QCOMPARE(YDKUserManager::instance()->getLoginResult(), 0);
}

void tst_LoginFrm::successSavesAndCloses()
{
    YDKLoginFrm frm;
    frm.show();
    frm.edtUser->setText(QStringLiteral("zhang"));
    frm.edtPass->setText(QStringLiteral("pw"));
    emit frm.loginButton()->clicked();
    // The window closes by itself on success, so its disappearance marks the end of the login;
    // only then are the results read.
    QTRY_VERIFY_WITH_TIMEOUT(!frm.isVisible(), 10000);
    YDKUserManager *users = YDKUserManager::instance();
    QCOMPARE(users->getLoginResult(), 2);
    QVERIFY(users->isLogin());
    // Saved even with remember-password off.
    QVERIFY(QFile::exists(m_folder->filePath(kLoginSettingsFile)));
}

void tst_LoginFrm::failureShowsText()
{
    // The call itself succeeds with status 200 and the refusal lies in result, so the message must
    // be shown exactly as the service words it.
    m_double.member().setReply(kLoginPath, R"({"statusCode":"200","result":false,"message":"密码错误"})");
    YDKLoginFrm frm;
    frm.show();
    frm.edtUser->setText(QStringLiteral("zhang"));
    frm.edtPass->setText(QStringLiteral("pw"));
    emit frm.loginButton()->clicked();
    QTRY_COMPARE_WITH_TIMEOUT(frm.lbl_error->text(), QStringLiteral("密码错误"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(frm.loginButton()->isVisible(), 10000);
    QVERIFY(frm.loginButton()->isEnabled());
    QVERIFY(!frm.waitingArea()->isVisible());
    // The typed password stays in place after a refusal.
    QCOMPARE(frm.edtPass->text(), QStringLiteral("pw"));
}

void tst_LoginFrm::closeLeavesResult()
{
    // 1 differs both from the 0 of an unfinished login and from the 2 of a success, so a close
    // that wrote either value would show up.
    YDKUserManager::instance()->setLoginResult(1);
    YDKLoginFrm frm;
    frm.show();
    QTest::mouseClick(frm.closeButton(), Qt::LeftButton);
    QVERIFY(!frm.isVisible());
    QCOMPARE(YDKUserManager::instance()->getLoginResult(), 1);
}

void tst_LoginFrm::dragging_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("banner, left button") << QPoint(100, 50) << int(Qt::LeftButton) << true;
    // The draggable banner ends at y = 152, counted from 0; the next row presses one pixel lower
    // and must not move the window.
    QTest::newRow("banner bottom edge") << QPoint(100, 152) << int(Qt::LeftButton) << true;
    QTest::newRow("below the banner") << QPoint(100, 153) << int(Qt::LeftButton) << false;
    QTest::newRow("banner, right button") << QPoint(100, 50) << int(Qt::RightButton) << false;
}

void tst_LoginFrm::dragging()
{
    QFETCH(QPoint, press);
    QFETCH(int, button);
    QFETCH(bool, moves);
    YDKLoginFrm frm;
    frm.move(200, 200);
    // Read back instead of assumed, so the comparison is against where the window really stands.
    const QPoint start = frm.pos();
    const auto b = Qt::MouseButton(button);
    sendMouse(&frm, QEvent::MouseButtonPress, press, b, b);
    // With the window at (200, 200), a press at (100, 50) and a move to (130, 70) shift it by (30,
    // 20) to (230, 220).
    sendMouse(&frm, QEvent::MouseMove, press + QPoint(30, 20), Qt::NoButton, b);
    QCOMPARE(frm.pos(), moves ? start + QPoint(30, 20) : start);
    sendMouse(&frm, QEvent::MouseButtonRelease, press + QPoint(30, 20), b, Qt::NoButton);
    // Released: moving no longer drags.
    sendMouse(&frm, QEvent::MouseMove, press + QPoint(60, 40), Qt::NoButton, b);
    QCOMPARE(frm.pos(), moves ? start + QPoint(30, 20) : start);
}

void tst_LoginFrm::links()
{
    QStringList opened;
    // Records each address instead of opening a browser, and returns true to report success.
    platform::setShellOpenHandler([&opened](const QString &target) {
        opened << target;
        return true;
    });
    YDKLoginFrm frm;
    emit frm.registerLink()->clicked();
    emit frm.findPassLink()->clicked();
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave a
    // handler that refers to the dead local list.
    platform::setShellOpenHandler(nullptr);
    QCOMPARE(opened,
        QStringList({"http://127.0.0.1:1/member/register.action?importproducts=KVEP",
            "http://127.0.0.1:1/losepwd/losePassWord.action"}));
}

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_LoginFrm)
#include "tst_loginfrm.moc"
