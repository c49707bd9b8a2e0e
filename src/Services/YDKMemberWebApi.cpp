/*
 * Each operation builds a JSON object as text from pairs, passes it with its path to call() and
 * reads the object that comes back. The status inside that object decides whether the rest is
 * used: a failed call gives an empty object, whose status reads as 0, so transport errors and
 * refusals take the same path. The lock guards the instance pointer, while the kept transport is
 * replaced only by calls on the application's own thread.
 */
#include "YDKMemberWebApi.h"

#include "CYDKHttps.h"
#include "YDKUserSession.h"
#include "YDKWebEncoding.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QThread>
#include <QVariant>

namespace {

// The login thread may make the client first.
QMutex s_memberWebApiLock;
YDKMemberWebApi *s_memberWebApi = nullptr;

const QString kProductCode = QStringLiteral("KVEP");
const QString kMemberInfoFailed = QStringLiteral("系统异常,登陆账号失败");

// One "key":value pair; the value is written as a JSON string unless it is raw.
QString pair(const char *key, const QString &value)
{
    return QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":") + jsonString(value);
}

// The value goes in without quotes or escaping, so it must already be valid JSON, such as the
// digits of a number.
QString rawPair(const char *key, const QString &value)
{
    return QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":") + value;
}

QString object(const QStringList &pairs)
{
    return QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Only a JSON string counts here: "200" reads as 200, while a bare 200 or a missing key gives an
// empty string and so 0, which callers treat as failure.
int statusCode(const QJsonObject &root)
{
    return root.value(QLatin1String("statusCode")).toString().toInt();
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Going through QVariant accepts both 35 and "35", unlike statusCode(); a missing key or a text
// that is no number gives 0.
int integer(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toInt();
}

// The fields the login and the member-information replies share; the id key differs.
void readMember(const QJsonObject &m, const char *idKey, bool withStationAndQuarters, YDKMemberInfo *info)
{
    info->nickName = text(m, "nickName");
    info->id = text(m, idKey);
    info->phone = text(m, "phone");
    info->email = text(m, "email");
    info->areaName = text(m, "areaName");
    info->detailAddress = text(m, "detailAddress");
    info->name = text(m, "name");
    info->qq = text(m, "qq");
    info->duties = text(m, "duties");
    info->title = text(m, "title");
    info->identiyNo = text(m, "identiyNo");
    if (withStationAndQuarters) {
        info->quarters = text(m, "quarters");
        info->station = text(m, "station");
    }
    info->age = integer(m, "age");
    info->gender = integer(m, "gender");
    info->workingYears = integer(m, "workingYears");
}

} // namespace

YDKMemberWebApi *YDKMemberWebApi::instance()
{
    // Held across the test and the construction, so two threads arriving together cannot each make
    // a client.
    QMutexLocker lock(&s_memberWebApiLock);
    if (!s_memberWebApi)
        s_memberWebApi = new YDKMemberWebApi;
    return s_memberWebApi;
}

void YDKMemberWebApi::releaseInstance()
{
    // The lock covers the pointer, not calls in progress: a thread that obtained the client
    // earlier must have finished with it before this runs.
    QMutexLocker lock(&s_memberWebApiLock);
    delete s_memberWebApi;
    s_memberWebApi = nullptr;
}

YDKMemberWebApi::YDKMemberWebApi() = default;

YDKMemberWebApi::~YDKMemberWebApi() = default;

QJsonObject YDKMemberWebApi::call(const QString &path, const QString &body)
{
    // The new transport stays local until its call returns: a call started inside this one's
    // wait replaces only finished transports, never one still waiting. The replaced one goes
    // after its successor exists, so the crypto library stays initialised throughout.
    auto transport = std::make_unique<CYDKHttps>();
    const QByteArray reply = transport->request(path, body.toUtf8());
    // A transport made on another thread ends there, with its thread's network objects.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return QJsonDocument::fromJson(reply).object();
    m_transport = std::move(transport);
    // A reply whose top level is an array also ends as an empty object, so callers need no
    // separate test for it.
    return QJsonDocument::fromJson(reply).object();
}

YDKLoginReply YDKMemberWebApi::loginAndDataInter(const QString &loginName, const QString &password)
{
    const QJsonObject root = call(QStringLiteral("/api/LoginAndDataInter"),
        object({pair("loginName", loginName), pair("password", password), pair("pCode", kProductCode)}));
    YDKLoginReply reply;
    reply.message = text(root, "message");
    reply.statusCode = statusCode(root);
    // The message and status are already set, so a refused login still carries the server's
    // explanation, with result false and the ticket empty.
    if (reply.statusCode != 200)
        return reply;
    reply.result = root.value(QLatin1String("result")).toBool();
    reply.ticket = text(root, "ticket");
    if (root.contains(QLatin1String("member"))) {
        readMember(root.value(QLatin1String("member")).toObject(), "globalId", false, &reply.member);
        // readMember() sets neither result nor ticket; without these copies the record would say
        // false and hold no ticket even after a successful login.
        reply.member.result = reply.result;
        reply.member.ticket = reply.ticket;
        reply.member.errorMessage.clear();
    }
    return reply;
}

int YDKMemberWebApi::loginStatus()
{
    YDKUserSession *users = YDKUserSession::current();
    const QJsonObject root = call(QStringLiteral("/api/LoginStatus"),
        object({pair("ticket", users->getTicket()), pair("loginName", users->getUserName())}));
    // A missing reply and a refused status both give 2, which keeps "unknown" apart from a ticket
    // the service turned down (1).
    if (statusCode(root) != 200)
        return 2;
    // toBool() is true only for a JSON true; the string "true" or a missing key gives 1.
    return root.value(QLatin1String("result")).toBool() ? 0 : 1;
}

YDKMemberInfo YDKMemberWebApi::memberInformation(const QString &ticket)
{
    const QJsonObject root = call(QStringLiteral("/api/MemberInformation"), object({pair("ticket", ticket)}));
    YDKMemberInfo info;
    if (statusCode(root) != 200) {
        info.errorMessage = kMemberInfoFailed;
        return info;
    }
    info.result = root.value(QLatin1String("result")).toBool();
    info.ticket = text(root, "ticket");
    // Without a member object the caller still gets result and ticket, with the personal fields at
    // their defaults.
    if (root.contains(QLatin1String("member"))) {
        readMember(root.value(QLatin1String("member")).toObject(), "id", true, &info);
        info.errorMessage.clear();
    }
    return info;
}

bool YDKMemberWebApi::editMember(const YDKMemberInfo &member, const QString &ticket)
{
    // gender and age go out as strings, as in "age":"35", but workingYears as a bare number, as in
    // "workingYears":12. The record's id, areaName, identiyNo and quarters are not sent, so
    // changes to them do not reach the service.
    const QString body = object({
        pair("ticket", ticket),
        pair("name", member.name),
        pair("gender", QString::number(member.gender)),
        pair("age", QString::number(member.age)),
        pair("phone", member.phone),
        pair("qq", member.qq),
        pair("email", member.email),
        pair("title", member.title),
        pair("duties", member.duties),
        pair("station", member.station),
        pair("nickName", member.nickName),
        pair("detailAddress", member.detailAddress),
        rawPair("workingYears", QString::number(member.workingYears)),
    });
    return statusCode(call(QStringLiteral("/api/EditMember"), body)) == 200;
}

bool YDKMemberWebApi::changePassword(const QString &loginName, const QString &oldPwd, const QString &newPwd)
{
    const QString body = object({pair("loginName", loginName), pair("oldPwd", oldPwd), pair("newPwd", newPwd)});
    return statusCode(call(QStringLiteral("/api/ChangePassword"), body)) == 200;
}

QString YDKMemberWebApi::getMemberID(const QString &account)
{
    const QJsonObject root = call(QStringLiteral("/api/GetMemberID"), object({pair("parameter", account)}));
    // An empty id stands both for a failed look-up and for a reply that holds no id text.
    if (statusCode(root) != 200)
        return {};
    return text(root, "id");
}
