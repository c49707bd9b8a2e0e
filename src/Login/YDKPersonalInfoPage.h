// The user centre's personal-information page: a view panel with the member's profile, an edit
// panel that reads the record fresh from the member service and saves it back, and a side
// panel rating how complete the profile is. The user centre calls loadData to refresh it.
#pragma once

#include "CZLUserPage.h"

#include <memory>

class QRegularExpressionValidator;
struct YDKPersonalInfoPageForm;

class YDKPersonalInfoPage : public CZLUserPage
{
    Q_OBJECT
public:
    // Builds the page in view mode; it shows no member data until loadData.
    explicit YDKPersonalInfoPage(QWidget *parent = nullptr);
    ~YDKPersonalInfoPage() override;

    // Refreshes the view and side panels from the user manager's record; never changes the
    // mode, so typed values in the edit panel survive.
    void loadData() override;

public slots:
    // Enters edit mode with a fresh record; falls back to view mode when it cannot be read.
    void editPersonalInfo();
    void cancelEdit();
    // Validates, saves, reads the record back and spreads the new nickname.
    void modPersonalInfo();
    // Matches the whole text against the page's e-mail pattern, which is empty: only an empty
    // text matches. Nothing calls it; the save checks the e-mail for blankness only.
    bool checkEmailFormat(const QString &text);

private:
    void refreshInfoIntegrity();
    void setIntegrityBackground();
    void showIntegrityPercent(int percent);
    void showViewMode();

    std::unique_ptr<YDKPersonalInfoPageForm> ui;
    qint32 completePercent = 0;
    bool basicInfoComplete = true;
    bool identityInfoComplete = true;
    // The real name of the record read on entering edit mode; the save sends it back unchanged
    // (the form has no name field, and the e-mail must not overwrite it).
    QString m_editedName;
    QRegularExpressionValidator *m_twoDigits = nullptr;
    QRegularExpressionValidator *m_phoneDigits = nullptr;
};
