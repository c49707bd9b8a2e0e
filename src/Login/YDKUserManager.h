// The process-wide user manager: the logged-in user and the login machinery around it — the
// saved login settings, the login thread, the periodic login-status check and the forced
// logout. The state lower layers read (login name, ticket, user id, login state, member record,
// cities) is the session (YDKUserSession); the manager reads and writes it there and forwards
// its forced logout to it. Lives on the GUI thread.
#pragma once

#include "VKPModel.h"
#include "YDKUserSession.h"

#include <QObject>

class QNetworkReply;
class QTimer;
class QWidget;
class YDKLoginThread;
struct YDKLoginOutcome;

class YDKUserManager : public QObject
{
    Q_OBJECT
public:
    static YDKUserManager *instance();
    // Deletes the manager, which saves the login settings.
    static void releaseInstance();

    QString getUserName() const { return session()->getUserName(); }
    void setUserName(const QString &userName) { session()->setUserName(userName); }
    QString getPassword() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString getNickName() const { return m_nickName; }
    void setNickName(const QString &nickName) { m_nickName = nickName; }
    QString getTicket() const { return session()->getTicket(); }
    void setTicket(const QString &ticket) { session()->setTicket(ticket); }
    // The user id while logged in; throws YDKException("用户未登录") otherwise.
    QString getUserId() const { return session()->getUserId(); }
    void setUserId(const QString &userId) { session()->setUserId(userId); }
    bool isSavePassword() const { return m_savePassword; }
    void setSavePassword(bool save) { m_savePassword = save; }
    bool isAutoLogin() const { return m_autoLogin; }
    void setAutoLogin(bool autoLogin) { m_autoLogin = autoLogin; }

    bool isLogin() const { return session()->isLogin(); }
    void markLoggedIn() { session()->markLoggedIn(); }
    // Not logged in: the status check stops and the login thread takes a new attempt.
    void logout();

    // 0 failed, 1 authenticated by the login thread, 2 accepted by the login window.
    void setLoginResult(int result) { m_loginResult = result; }
    int getLoginResult() const { return m_loginResult; }

    YDKMemberInfo *memberInfo() { return session()->memberInfo(); }
    void setMemberInfo(const YDKMemberInfo &member) { session()->setMemberInfo(member); }

    QString getVersion() const;

    // 1 free, 0 taken, 2 unreachable, 3 not valid.
    int checkProjectName(const QString &userId, const QString &projectName)
    {
        return session()->checkProjectName(userId, projectName);
    }
    QStringList getCities(int province) const { return session()->getCities(province); }

    QObject *getMainWindow() const { return session()->getMainWindow(); }
    void setMainWindow(QObject *mainWindow) { session()->setMainWindow(mainWindow); }

    // Reads record 0 of the settings; an empty table gets one empty record.
    void loadLoginSetting();
    // Writes the five login fields into record 0 of the file as it is now (other fields of the
    // record stay) and saves it owner-only. The password is stored enciphered, and only while
    // remember-password is set.
    void saveLoginSetting();

    // The login-status check's interval: 300000 ms, or YDK_LOGIN_STATUS_INTERVAL_MS read when
    // the manager is made; tests set it here.
    void setStatusCheckInterval(int ms);
    int statusCheckInterval() const;
    bool isStatusCheckRunning() const;

    YDKLoginThread *loginThread() const { return m_loginThread; }

    void showAccountConflictDialog();
    // Closes the modal widgets (a bounded number of tries), the active window and the main
    // window, then ends the event loop with 0, even when another widget refuses to close. A main
    // window that refuses (the user stays with a table that could not be saved) keeps the
    // program running until it is closed.
    void quitApplication();

signals:
    void loginFail(const QString &text);
    void loging(bool busy);
    void loginSuccess(const QString &guid);
    // The account was used elsewhere; the session passes it on to the waits listening to it.
    void forceLogout();

public slots:
    void refreshUserStatus();
    void loginFailSlot(const QString &text);
    void logingSlot(bool busy);
    void loginSuccessSlot(const QString &guid);
    // Starts a login attempt with the login name and password set here.
    void refreshLoginStatus();
    void finishedSlot(QNetworkReply *reply);
    void initCity();

private slots:
    void storeOutcome(const YDKLoginOutcome &outcome);

private:
    YDKUserManager();
    ~YDKUserManager() override;

    static YDKUserSession *session() { return YDKUserSession::current(); }
    static QString settingsPath();
    static QString keyPath();
    VKPModel loadSettingsModel() const;
    QWidget *mainWidget() const;
    // The network box: true when the user asks to check again.
    bool askToRetry();

    VKPModel m_settings;
    QString m_nickName;
    QString m_password;
    bool m_savePassword = false;
    bool m_autoLogin = false;
    YDKLoginThread *m_loginThread = nullptr;
    QTimer *m_statusTimer = nullptr;
    int m_loginResult = 0;
};
