// The user centre's switch-account page: logs in another account through the user manager and,
// once it is in, leaves the previous account's project behind (cached list, title, open
// project). A failed attempt leaves the previous account logged in.
#pragma once

#include "CZLUserPage.h"

#include <memory>

class YDKUserManager;
struct YDKChangeAccountPageForm;

class YDKChangeAccountPage : public CZLUserPage
{
    Q_OBJECT
public:
    explicit YDKChangeAccountPage(QWidget *parent = nullptr);
    ~YDKChangeAccountPage() override;

    // Shows the member's nickname (the login name without one) and portrait; clears the message.
    void loadData() override;

public slots:
    void changeUser();
    // The busy look while the login runs; the main window takes no input meanwhile.
    void changeWaiting(bool busy);
    // The new account is in: the main window goes back to its backstage without a project.
    void changeSuccess(const QString &guid);
    // Restores the previous account's login name, password and logged-in state.
    void changeFail(const QString &text);
    // Empties both fields; a message shown stays.
    void doCancel();

private:
    void showBusy(bool busy);

    std::unique_ptr<YDKChangeAccountPageForm> ui;
    YDKUserManager *m_users = nullptr;
    QString m_previousUserName;
    QString m_previousPassword;
};
