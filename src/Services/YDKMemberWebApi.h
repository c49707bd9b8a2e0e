// The member service's client: login, login status, member record, edit, password change and
// account-id look-up. Each call sends one JSON body through a fresh CYDKHttps; failures show
// in the result only (nothing is thrown or logged). Safe to call from the login thread and the
// GUI thread at once.
#pragma once

#include "YDKLoginReply.h"
#include "YDKMemberInfo.h"

#include <QJsonObject>
#include <QString>
#include <QtCrypto>

#include <memory>

class CYDKHttps;

class YDKMemberWebApi
{
public:
    static YDKMemberWebApi *instance();
    // Deletes the latest transport with the client; it ends the crypto library's
    // initialisation last of all service objects.
    static void releaseInstance();

    YDKLoginReply loginAndDataInter(const QString &loginName, const QString &password);
    // 0 logged in, 1 the ticket is no longer valid, 2 no valid reply. Uses the user manager's
    // ticket and user name.
    int loginStatus();
    YDKMemberInfo memberInformation(const QString &ticket);
    bool editMember(const YDKMemberInfo &member, const QString &ticket);
    bool changePassword(const QString &loginName, const QString &oldPwd, const QString &newPwd);
    QString getMemberID(const QString &account);

private:
    YDKMemberWebApi();
    ~YDKMemberWebApi();

    // Sends the body (pairs already written as JSON) and returns the reply's object; an
    // empty object when the call failed or the reply was not JSON.
    QJsonObject call(const QString &path, const QString &body);

    // Keeps the crypto library up for the client's whole life, whichever thread calls.
    QCA::Initializer m_cryptoInit;
    // The GUI thread's latest transport; other threads' transports end with their call.
    std::unique_ptr<CYDKHttps> m_transport;
};
