/*
 * Keeps a list of accounts and answers the member paths from it. install gives the service one
 * handler per path; each parses the call's JSON, finds its account by login name, ticket or
 * contact field, and returns reply JSON. login issues the ticket that loginStatus,
 * memberInformation and editMember later compare with. Methods that change an account pass the
 * whole list to save, which writes it once open has set a path.
 */
#include "MemberAccounts.h"

#include "MemberServiceDouble.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

namespace {

// A missing key or a value that is not a string reads as empty text, so callers need no separate
// check for presence.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

QByteArray reply(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray status(const char *code, bool result, const QString &message = QString())
{
    QJsonObject object {{"statusCode", QLatin1String(code)}, {"result", result}};
    if (!message.isEmpty())
        object.insert(QStringLiteral("message"), message);
    return reply(object);
}

// The fields an edit may change, as the client sends them (numbers as text).
const char *const kEditableTexts[]
    = {"name", "phone", "qq", "email", "title", "duties", "station", "nickName", "detailAddress"};
const char *const kEditableNumbers[] = {"gender", "age", "workingYears"};

} // namespace

bool MemberAccounts::open(const QString &filePath)
{
    m_filePath = filePath;
    QFile file(filePath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // Cleared only after the file has parsed, so a failed open leaves the accounts already in
    // memory as they were.
    m_accounts.clear();
    for (const QJsonValue &value : document.object().value(QLatin1String("accounts")).toArray()) {
        const QJsonObject a = value.toObject();
        m_accounts.append({text(a, "loginName"), text(a, "password"), text(a, "ticket"),
            a.value(QLatin1String("member")).toObject()});
    }
    return true;
}

bool MemberAccounts::save() const
{
    // Without a file the accounts live in memory only, and that counts as success.
    if (m_filePath.isEmpty())
        return true;
    QJsonArray accounts;
    for (const Account &a : m_accounts) {
        accounts.append(QJsonObject {
            {"loginName", a.loginName}, {"password", a.password}, {"ticket", a.ticket}, {"member", a.member}});
    }
    // QSaveFile replaces the target only in commit(), which also reports an earlier failed write,
    // so the old file survives an error.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject {{"accounts", accounts}}).toJson());
    return file.commit();
}

void MemberAccounts::addAccount(const Account &account)
{
    if (Account *existing = byLoginName(account.loginName))
        *existing = account;
    else
        m_accounts.append(account);
    save();
}

// The pointer goes into m_accounts and is good only until the list next grows or is cleared.
MemberAccounts::Account *MemberAccounts::byLoginName(const QString &loginName)
{
    for (Account &a : m_accounts) {
        if (!loginName.isEmpty() && a.loginName == loginName)
            return &a;
    }
    return nullptr;
}

MemberAccounts::Account *MemberAccounts::byTicket(const QString &ticket)
{
    // An account that has not logged in can hold an empty ticket; without the emptiness test a
    // request with no ticket would match it.
    for (Account &a : m_accounts) {
        if (!ticket.isEmpty() && a.ticket == ticket)
            return &a;
    }
    return nullptr;
}

void MemberAccounts::install(MemberServiceDouble &service)
{
    using Handler = QByteArray (MemberAccounts::*)(const QJsonObject &);
    const QList<QPair<const char *, Handler>> paths {
        {"/api/LoginAndDataInter", &MemberAccounts::login},
        {"/api/LoginStatus", &MemberAccounts::loginStatus},
        {"/api/MemberInformation", &MemberAccounts::memberInformation},
        {"/api/EditMember", &MemberAccounts::editMember},
        {"/api/ChangePassword", &MemberAccounts::changePassword},
        {"/api/GetMemberID", &MemberAccounts::memberId},
    };
    for (const auto &path : paths) {
        const Handler handler = path.second;
        // The handler captures this object, which must outlive its use by the service. Text that
        // is no JSON object parses to an empty one, so its fields count as missing.
        service.setHandler(QLatin1String(path.first), [this, handler](const MemberCall &call) {
            return (this->*handler)(QJsonDocument::fromJson(call.json).object());
        });
    }
}

QByteArray MemberAccounts::login(const QJsonObject &request)
{
    Account *account = byLoginName(text(request, "loginName"));
    if (!account || account->password != text(request, "password"))
        return status("200", false, QStringLiteral("用户名或密码错误"));
    // Unique across restarts, so a ticket of an earlier run never counts as the newest.
    account->ticket = QStringLiteral("T%1-%2")
                          .arg(++m_ticketCounter)
                          .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    save();
    return reply(QJsonObject {
        {"statusCode", "200"}, {"result", true}, {"ticket", account->ticket}, {"member", account->member}});
}

// For a known account, result tells whether the ticket is still the newest: after a second login
// the first ticket gives 200 with false. An unknown login name gives 500.
QByteArray MemberAccounts::loginStatus(const QJsonObject &request)
{
    const Account *account = byLoginName(text(request, "loginName"));
    if (!account)
        return status("500", false);
    return status("200", account->ticket == text(request, "ticket"));
}

QByteArray MemberAccounts::memberInformation(const QJsonObject &request)
{
    const Account *account = byTicket(text(request, "ticket"));
    if (!account)
        return status("200", false, QStringLiteral("票据无效"));
    // A copy takes the extra id, so the stored record is not changed by a look-up.
    QJsonObject member = account->member;
    member.insert(QStringLiteral("id"), member.value(QLatin1String("globalId")));
    return reply(
        QJsonObject {{"statusCode", "200"}, {"result", true}, {"ticket", account->ticket}, {"member", member}});
}

QByteArray MemberAccounts::editMember(const QJsonObject &request)
{
    Account *account = byTicket(text(request, "ticket"));
    if (!account)
        return status("500", false);
    // Each listed field is overwritten on each edit: one the client leaves out becomes empty text,
    // or 0 for a number. Other keys, such as globalId, stay.
    for (const char *key : kEditableTexts)
        account->member.insert(QLatin1String(key), text(request, key));
    // Going through QVariant takes both "35" and 35 and stores the number 35; text that is no
    // number becomes 0.
    for (const char *key : kEditableNumbers)
        account->member.insert(QLatin1String(key), request.value(QLatin1String(key)).toVariant().toInt());
    save();
    return status("200", true);
}

QByteArray MemberAccounts::changePassword(const QJsonObject &request)
{
    Account *account = byLoginName(text(request, "loginName"));
    // An empty new password gets the same answer as a wrong old one.
    if (!account || account->password != text(request, "oldPwd") || text(request, "newPwd").isEmpty())
        return status("500", false, QStringLiteral("原密码错误"));
    account->password = text(request, "newPwd");
    save();
    return status("200", true);
}

QByteArray MemberAccounts::memberId(const QJsonObject &request)
{
    const QString wanted = text(request, "parameter");
    for (const Account &a : qAsConst(m_accounts)) {
        if (a.loginName == wanted || text(a.member, "phone") == wanted || text(a.member, "email") == wanted)
            return reply(QJsonObject {{"statusCode", "200"}, {"id", text(a.member, "globalId")}});
    }
    return status("500", false);
}
