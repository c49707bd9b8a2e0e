// Runs one login attempt against the member service off the GUI thread and reports it with
// three signals. The results the attempt gathers travel in outcomeReady(), emitted just before
// loginFail/loginSuccess, so the user manager stores them on its own thread; the thread
// itself writes nothing of the user manager.
#pragma once

#include "YDKLoginReply.h"

#include <QMetaType>
#include <QNetworkReply>
#include <QThread>

#include <atomic>
#include <functional>

// What an attempt leaves for the user manager to store.
struct YDKLoginOutcome
{
    int loginResult = -1; // -1 leaves the login result as it is
    bool authenticated = false; // then ticket and member hold the login's values
    QString ticket;
    YDKMemberInfo member;
};
Q_DECLARE_METATYPE(YDKLoginOutcome)

class YDKLoginThread : public QThread
{
    Q_OBJECT
public:
    explicit YDKLoginThread(QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void clearBusy() { m_busy = false; }

    // The login name and password the next attempt sends; set before start().
    void setCredentials(const QString &userName, const QString &password);

    // Test seam: replaces the member service's login call (null restores it). It runs on the
    // login thread and may throw.
    using LoginCall = std::function<YDKLoginReply(const QString &userName, const QString &password)>;
    static void setLoginCall(LoginCall call);

signals:
    void loginFail(const QString &text, int code);
    void loging(bool busy);
    void loginSuccess(const QString &guid);
    void outcomeReady(const YDKLoginOutcome &outcome);

public slots:
    void finishedSlot(QNetworkReply *reply);
    void loginErrorSlot(QNetworkReply::NetworkError code);

protected:
    void run() override;

private:
    void attempt();
    void fail(const QString &text, int code, int loginResult = -1);

    std::atomic<bool> m_busy {false};
    QString m_userName;
    QString m_password;
};
