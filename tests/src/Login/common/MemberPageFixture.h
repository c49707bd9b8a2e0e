// The member double in-process with a scratch program folder, for the user-centre page tests:
// start it once per test case, sign the member in for each test, and read back what each member
// path received.
#pragma once

#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMemberInfo.h"
#include "YDKMemberWebApi.h"
#include "YDKUserManager.h"
#include "YDKUserSession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class MemberPageFixture
{
public:
    static inline const QString kInfoPath = QStringLiteral("/api/MemberInformation");
    static inline const QString kEditPath = QStringLiteral("/api/EditMember");
    static inline const QByteArray kFailed = R"({"statusCode":"500"})";
    static inline const QByteArray kAccepted = R"({"statusCode":"200"})";

    // The member-information reply that carries m.
    static QByteArray infoReply(const YDKMemberInfo &m)
    {
        const QJsonObject member {{"id", m.id}, {"nickName", m.nickName}, {"phone", m.phone}, {"email", m.email},
            {"areaName", m.areaName}, {"detailAddress", m.detailAddress}, {"name", m.name}, {"qq", m.qq},
            {"title", m.title}, {"duties", m.duties}, {"station", m.station}, {"gender", m.gender}, {"age", m.age},
            {"workingYears", m.workingYears}};
        return QJsonDocument(QJsonObject {{"statusCode", "200"}, {"member", member}}).toJson(QJsonDocument::Compact);
    }

    // The user "wangxm" logged in with the ticket "TK" and the stored member m.
    static YDKUserManager *signIn(const YDKMemberInfo &m)
    {
        YDKUserManager *users = YDKUserManager::instance();
        users->setUserName(QStringLiteral("wangxm"));
        users->setTicket(QStringLiteral("TK"));
        users->setMemberInfo(m);
        users->markLoggedIn();
        return users;
    }

    static void signOut()
    {
        YDKUserManager::releaseInstance();
        YDKUserSession::releaseCurrent();
    }

    // The data engine comes from the build (VKP_ENGINE_LIBRARY), the member service is the double.
    bool start()
    {
        qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
        if (!m_double.start() || !m_folder.isValid())
            return false;
        platform::setProgramFolderOverride(m_folder.path());
        qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
        return m_double.writePublicKey(m_folder.path());
    }

    void finish()
    {
        YDKMemberWebApi::releaseInstance();
        platform::setProgramFolderOverride(QString());
    }

    MemberServiceDouble &member() { return m_double.member(); }

    QList<MemberCall> callsTo(const QString &path)
    {
        QList<MemberCall> calls;
        for (const MemberCall &c : m_double.member().calls()) {
            if (c.request.path == path)
                calls.append(c);
        }
        return calls;
    }

    // The JSON of the last request to the path; empty when there was none.
    QJsonObject sentTo(const QString &path)
    {
        const QList<MemberCall> calls = callsTo(path);
        return calls.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(calls.last().json).object();
    }

private:
    ServiceDouble m_double;
    QTemporaryDir m_folder;
};
