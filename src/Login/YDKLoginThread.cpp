/*
 * Carries out one login attempt in run() and turns each ending into signals. attempt() checks the
 * credentials, marks the thread busy and asks the service through callMemberService(); a refusal
 * or error ends in fail(), a success in outcomeReady() followed by loginSuccess(). No
 * loging(false) is sent: loginFail or loginSuccess marks the end.
 */
#include "YDKLoginThread.h"

#include "YDKConstants.h"
#include "YDKLoginLog.h"
#include "YDKMemberWebApi.h"

namespace {

// Holds the one replacement call shared by all instances, empty until set. No lock guards it, so
// set it before a thread starts.
YDKLoginThread::LoginCall &loginCall()
{
    static YDKLoginThread::LoginCall call;
    return call;
}

YDKLoginReply callMemberService(const QString &userName, const QString &password)
{
    if (loginCall())
        return loginCall()(userName, password);
    return YDKMemberWebApi::instance()->loginAndDataInter(userName, password);
}

} // namespace

YDKLoginThread::YDKLoginThread(QObject *parent)
    : QThread(parent)
{
    // The signal is emitted on the login thread, and a queued delivery to another thread can only
    // copy a registered type.
    qRegisterMetaType<YDKLoginOutcome>();
}

void YDKLoginThread::setLoginCall(LoginCall call)
{
    loginCall() = std::move(call);
}

void YDKLoginThread::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

void YDKLoginThread::run()
{
    if (m_busy)
        return;
    // An attempt that throws must not leave the window busy or block the next attempt.
    try {
        attempt();
    } catch (...) {
        qCWarning(lcLogin) << "the login attempt failed with an exception";
        fail(kLoginConnectFailed, 1, 0);
    }
}

void YDKLoginThread::attempt()
{
    // Empty credentials end here, before the busy flag, loging(true) or any request. No login
    // result is passed, so the stored one stays as it is.
    if (m_userName.isEmpty()) {
        fail(kLoginEmptyCredentials, 2);
        return;
    }
    if (m_password.isEmpty()) {
        fail(kLoginEmptyCredentials, 3);
        return;
    }
    m_busy = true;
    emit loging(true);

    const YDKLoginReply reply = callMemberService(m_userName, m_password);
    if (!reply.result) {
        fail(reply.message.isEmpty() ? kLoginConnectFailed : reply.message, 1, 0);
        return;
    }
    // The login itself worked, but without member data it counts as failed, and the ticket is not
    // passed on.
    if (!reply.member.errorMessage.isEmpty()) {
        fail(kLoginMemberInfoFailed, 5);
        return;
    }
    YDKLoginOutcome outcome;
    outcome.loginResult = 1;
    outcome.authenticated = true;
    outcome.ticket = reply.ticket;
    outcome.member = reply.member;
    emit outcomeReady(outcome);
    emit loginSuccess(QStringLiteral("GUID"));
    m_busy = false;
}

// Clears the busy flag first, so a listener that asks isBusy() sees the attempt as over. The
// default loginResult of -1 skips outcomeReady(); 0 reports an unauthenticated outcome before the
// failure text.
void YDKLoginThread::fail(const QString &text, int code, int loginResult)
{
    m_busy = false;
    if (loginResult >= 0) {
        YDKLoginOutcome outcome;
        outcome.loginResult = loginResult;
        emit outcomeReady(outcome);
    }
    emit loginFail(text, code);
}

void YDKLoginThread::finishedSlot(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcLogin) << "error::" << reply->error();
        emit loginFail(kLoginConnectFailed, 1);
    } else {
        qCDebug(lcLogin) << "YDKLoginThread reply::" << QString::fromUtf8(reply->readAll());
        emit loginSuccess(QStringLiteral("GUID"));
    }
    m_busy = false;
    // Deferred deletion, because the reply may still be in the middle of emitting the signal that
    // led here.
    reply->deleteLater();
}

void YDKLoginThread::loginErrorSlot(QNetworkReply::NetworkError code)
{
    qCWarning(lcLogin) << "error::" << code;
    emit loginFail(kLoginConnectFailed, 1);
}
