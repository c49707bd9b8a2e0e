// The member double's accounts for the local run and the program's process tests: a login
// with the right password issues a new ticket (the newest ticket is the account's only valid
// one, so an older session's status check answers "taken"), and member information, edits,
// password changes and member-id look-ups work on the stored member record. With a file, every
// change is written to it at once (atomically) and the accounts are read from it at start.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class MemberServiceDouble;

class MemberAccounts
{
public:
    struct Account
    {
        QString loginName;
        QString password;
        QString ticket; // the newest login's; empty before the first
        QJsonObject member; // "globalId", "nickName", "name", "gender", ...
    };

    // Reads the accounts of the file (none when it does not exist) and keeps writing there;
    // false when it exists but cannot be read as accounts.
    bool open(const QString &filePath);
    // Adds or replaces the account of that login name.
    void addAccount(const Account &account);
    const QList<Account> &accounts() const { return m_accounts; }

    // Answers the member paths from these accounts.
    void install(MemberServiceDouble &service);

private:
    Account *byLoginName(const QString &loginName);
    Account *byTicket(const QString &ticket);
    bool save() const;

    QByteArray login(const QJsonObject &request);
    QByteArray loginStatus(const QJsonObject &request);
    QByteArray memberInformation(const QJsonObject &request);
    QByteArray editMember(const QJsonObject &request);
    QByteArray changePassword(const QJsonObject &request);
    QByteArray memberId(const QJsonObject &request);

    QList<Account> m_accounts;
    QString m_filePath;
    int m_ticketCounter = 0;
};
