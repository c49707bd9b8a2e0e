// The user centre's first page: the member's name, nickname, phone and e-mail. The nickname is
// changed in place and the password in a panel that opens below it; both go to the member
// service. The user centre calls loadData to refresh it.
#pragma once

#include "CZLUserPage.h"

#include <memory>

struct YDKSubscriberDataPageForm;

class YDKSubscriberDataPage : public CZLUserPage
{
    Q_OBJECT
public:
    // Builds the page resting, without member data until loadData.
    explicit YDKSubscriberDataPage(QWidget *parent = nullptr);
    ~YDKSubscriberDataPage() override;

    // Fills the page from the user manager's record; overwrites the nickname field even while
    // the row is being edited, and changes neither the nickname row's nor the panel's state.
    void loadData() override;

public slots:
    void modNickName();
    void modPassword();
    void cancelModNick();
    // Reads the record fresh, sends it back with the typed nickname (as typed, possibly empty)
    // and, once accepted, stores it and spreads the new nickname.
    void okModNick();
    // Checks the three fields locally first; the member service decides on the current password.
    void okModPasswd();
    void cancelModPasswd();

private:
    std::unique_ptr<YDKSubscriberDataPageForm> ui;
};
