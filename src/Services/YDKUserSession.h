// Who is logged in (login name, ticket, user id, member record) and the login state, kept
// where the service clients and the project model can read it. The login subsystem's
// YDKUserManager keeps its state here and forwards its forced logout, so code below the login
// subsystem reads the same state and hears the same signal through current().
#pragma once

#include "YDKMemberInfo.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class YDKUserSession : public QObject
{
    Q_OBJECT
public:
    // The one session of the process, made on first use.
    static YDKUserSession *current();
    static void releaseCurrent();

    QString getUserName() const;
    void setUserName(const QString &userName);
    QString getTicket() const;
    void setTicket(const QString &ticket);
    // The user id while logged in; throws YDKException("用户未登录") otherwise.
    QString getUserId() const;
    void setUserId(const QString &userId);
    // The stored user id whatever the state, for the saved login settings.
    QString storedUserId() const { return m_userId; }

    bool isLogin() const;
    // An attempt is under way: the user id is not readable until it succeeds.
    void markLoggingIn();
    void markLoggedIn();
    void logout();

    YDKMemberInfo *memberInfo();
    void setMemberInfo(const YDKMemberInfo &member);

    // Forwards to the document service's name check: 1 free, 0 taken, 2 unreachable,
    // 3 not valid.
    int checkProjectName(const QString &userId, const QString &projectName);
    // The cities of a province code; one empty entry for a code below 0.
    QStringList getCities(int province) const;
    // Builds the province-to-cities map afresh.
    void initCity();

    // The program's main window, registered by the window itself; null before that and after
    // it was destroyed. Windows that ask for the project window signal through it.
    QObject *getMainWindow() const { return m_mainWindow; }
    void setMainWindow(QObject *mainWindow) { m_mainWindow = mainWindow; }

signals:
    // The account was used elsewhere; listening service waits end on it.
    void forceLogout();

private:
    YDKUserSession();
    ~YDKUserSession() override;

    enum LoginState { NotLoggedIn = 0, LoggingIn = 1, LoggedIn = 2 };

    QString m_userName;
    QString m_ticket;
    QString m_userId;
    int m_loginState = NotLoggedIn;
    std::unique_ptr<QMap<int, QStringList>> m_provinceCities;
    YDKMemberInfo m_member;
    QPointer<QObject> m_mainWindow;
};
