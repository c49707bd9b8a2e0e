// What running YDK as a process needs, shared by its process tests and its start-up benchmark:
// a scratch program folder, temporary folder and home (nothing of the user's is touched), the
// service double in this process with the demo account and project, and the program's
// environment pointing at them.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class DocumentStore;
class MemberAccounts;
class ServiceDouble;

class ProgramFixture
{
public:
    ProgramFixture();
    ~ProgramFixture();

    // Makes the folders and starts the double; false with a reason when something fails.
    bool setUp(QString *error);
    // answer: the dialog seam's level; autoLoginDelay: the countdown in ms.
    QProcessEnvironment environment(int answer, int autoLoginDelay, const QString &platform) const;
    // Settings that log the demo account in automatically; false when they cannot be written.
    bool writeAutoLoginSettings() const;

    QString programFolder() const { return m_scratch.filePath(QStringLiteral("program")); }
    QString settingsPath() const;
    MemberAccounts &accounts() { return *m_accounts; }

    static QString programFile();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<ServiceDouble> m_services;
    std::unique_ptr<DocumentStore> m_documents;
    std::unique_ptr<MemberAccounts> m_accounts;
};
