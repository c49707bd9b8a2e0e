// The process-wide user manager: the logged-in user and the login machinery around it. The
// state itself is the session (YDKUserSession) that the service clients and the project model
// read; the manager reads and writes it and forwards its forced logout to it.
#pragma once

#include "YDKUserSession.h"

#include <QObject>

class YDKUserManager : public QObject
{
    Q_OBJECT
public:
    static YDKUserManager *instance();
    static void releaseInstance();

    QString getUserName() const { return session()->getUserName(); }
    void setUserName(const QString &userName) { session()->setUserName(userName); }
    QString getTicket() const { return session()->getTicket(); }
    void setTicket(const QString &ticket) { session()->setTicket(ticket); }
    // The user id while logged in; throws YDKException("用户未登录") otherwise.
    QString getUserId() const { return session()->getUserId(); }
    void setUserId(const QString &userId) { session()->setUserId(userId); }

    bool isLogin() const { return session()->isLogin(); }
    void markLoggedIn() { session()->markLoggedIn(); }
    void logout() { session()->logout(); }

    YDKMemberInfo *memberInfo() { return session()->memberInfo(); }
    void setMemberInfo(const YDKMemberInfo &member) { session()->setMemberInfo(member); }

    // 1 free, 0 taken, 2 unreachable, 3 not valid.
    int checkProjectName(const QString &userId, const QString &projectName)
    {
        return session()->checkProjectName(userId, projectName);
    }
    QStringList getCities(int province) const { return session()->getCities(province); }

    QObject *getMainWindow() const { return session()->getMainWindow(); }
    void setMainWindow(QObject *mainWindow) { session()->setMainWindow(mainWindow); }

signals:
    // The account was used elsewhere; the session passes it on to the waits listening to it.
    void forceLogout();

private:
    YDKUserManager();
    ~YDKUserManager() override;

    static YDKUserSession *session() { return YDKUserSession::current(); }
};
