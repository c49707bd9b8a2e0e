// The widgets of the user-data page, built and laid out in code: the header with the portrait,
// the security section with the nickname row and the password panel, the phone and e-mail
// sections, and the hang tag on the right. The widgets are children of the page.
#pragma once

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct YDKSubscriberDataPageForm
{
    void setupUi(QWidget *page);

    QLabel *label = nullptr; // head portrait
    QLabel *labelUserName = nullptr;

    QLineEdit *editNickName = nullptr;
    QPushButton *btnModNickName = nullptr;
    QPushButton *btnModNickOK = nullptr;
    QPushButton *btnModNickCancel = nullptr;

    QHBoxLayout *horizontalLayoutPwd = nullptr;
    QLabel *lblPasswd = nullptr;
    QLabel *lblPasswdValue = nullptr;
    QPushButton *btnModPassword = nullptr;

    QWidget *widgetModPwd = nullptr;
    QLineEdit *editCurPasswd = nullptr;
    QLineEdit *editNewPasswd = nullptr;
    QLineEdit *editAffirmPasswd = nullptr;
    QPushButton *btnModPasswdOK = nullptr;
    QPushButton *btnModPasswdCancel = nullptr;

    QLabel *labelPhoneNo = nullptr;
    QLabel *labelMailAddress = nullptr;
};
